// The Tessmar run: answers as Pelar, with its own program.
#pragma once

#include "KDSAnalysisProcess.h"

class KDSAnalysisProcessTessmar : public KDSAnalysisProcess {
public:
    explicit KDSAnalysisProcessTessmar(QObject* parent) : KDSAnalysisProcess(parent, 2) {}

    VTString GetProgramBaseName() const override { return VTString("tessmar"); }
    void QueueStandardInput() override;
};
