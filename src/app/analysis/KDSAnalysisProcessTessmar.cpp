/*
 * Queues Tessmar's answers in Pelar's order: control, model, optional, result.
 */
#include "KDSAnalysisProcessTessmar.h"

void KDSAnalysisProcessTessmar::QueueStandardInput() {
    QueueFileAnswers(UnlessBlank(m_files.GetOptionalFileName()), m_files.GetResultFileName());
}
