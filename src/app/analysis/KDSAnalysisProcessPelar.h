// The Pelar run: answers control, model, optional and result.
#pragma once

#include "KDSAnalysisProcess.h"

class KDSAnalysisProcessPelar : public KDSAnalysisProcess {
public:
    explicit KDSAnalysisProcessPelar(QObject* parent) : KDSAnalysisProcess(parent, 1) {}

    VTString GetProgramBaseName() const override { return VTString("pelar"); }
    void QueueStandardInput() override;

protected:
    KDSAnalysisProcessPelar(QObject* parent, int programType) : KDSAnalysisProcess(parent, programType) {}
};
