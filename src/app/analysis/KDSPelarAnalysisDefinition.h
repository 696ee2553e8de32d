// The analysis definition of the first analysis program: heading, analysis
// control, time histories and damping.
#pragma once

#include "KDSAnalysisDefinition.h"

class KDSDampRatio;
class KDSPelarAnalysisControlDef;
class KDSTimeHistories;

class KDSPelarAnalysisDefinition : public KDSAnalysisDefinition {
public:
    KDSCommandPacket* CreatePacket(const VTString& keyword) const override;
    bool AddPacket(KDSCommandPacket* packet) override;

    KDSPelarAnalysisControlDef* GetControlDef() const;
    KDSTimeHistories* GetTimeHistories() const;
    KDSDampRatio* GetDampRatio() const;
    // As SetHeading, for their kinds.
    bool SetControlDef(KDSPelarAnalysisControlDef* controlDef);
    bool SetTimeHistories(KDSTimeHistories* histories);
    bool SetDampRatio(KDSDampRatio* dampRatio);
};
