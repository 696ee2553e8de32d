#include "KDSAnalysisProcessPelar.h"

void KDSAnalysisProcessPelar::QueueStandardInput() { QueueFileAnswers(); }
