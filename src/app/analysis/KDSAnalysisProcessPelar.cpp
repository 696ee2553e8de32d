/*
 * Queues Pelar's answers: control, model, optional (blank sent empty), result.
 */
#include "KDSAnalysisProcessPelar.h"

void KDSAnalysisProcessPelar::QueueStandardInput() {
    QueueFileAnswers(UnlessBlank(m_files.GetOptionalFileName()), m_files.GetResultFileName());
}
