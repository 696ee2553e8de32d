#include "KDSAnalysisControl.h"

#include <string>

#include "KDSStandInLog.h"

KDSAnalysisControl::KDSAnalysisControl() : QDialog(nullptr), m_analysisProgram(0) {}

void KDSAnalysisControl::TakeModelFileFromProject() {
    KDSStandInLog::Record("KDSAnalysisControl::TakeModelFileFromProject " + std::to_string(m_analysisProgram));
}

KDSAnalysisControl::~KDSAnalysisControl() {
    KDSStandInLog::Record("KDSAnalysisControl::~KDSAnalysisControl " + std::to_string(m_analysisProgram));
}
