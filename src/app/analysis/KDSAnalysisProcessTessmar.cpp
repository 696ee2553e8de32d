#include "KDSAnalysisProcessTessmar.h"

void KDSAnalysisProcessTessmar::QueueStandardInput() { QueueFileAnswers(); }
