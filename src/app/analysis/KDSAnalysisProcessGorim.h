// The Gorim run: answers control, model, result and the KFX (optional) file,
// whose name loses its frame number.
#pragma once

#include "KDSAnalysisProcessPelar.h"

class KDSAnalysisProcessGorim : public KDSAnalysisProcessPelar {
public:
    explicit KDSAnalysisProcessGorim(QObject* parent) : KDSAnalysisProcessPelar(parent, 3) {}

    VTString GetProgramBaseName() const override { return VTString("gorim"); }
    // The base cut, then the KFX name is cut before the first digit among
    // its last four characters, and before an underscore fourth from its
    // end.
    bool SetFiles(const KDSAnalysisFileSet& files) override;
    void QueueStandardInput() override;
};
