/*
 * Maps the begin keywords of a setup file to new packets of three kinds (analysis control, time
 * histories, damping ratio) and routes added packets to setters by their dynamic type. The getters
 * look packets up by type and the setters store them through SetPacket. Any other keyword or
 * packet kind goes to the base analysis definition.
 */
#include "KDSPelarAnalysisDefinition.h"

#include "KDSDampRatio.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSTimeHistories.h"

// A keyword matches only when Compare returns 0, so the text must equal a begin keyword exactly;
// every other keyword goes on to the base class.
KDSCommandPacket* KDSPelarAnalysisDefinition::CreatePacket(const VTString& keyword) const {
    if (keyword.Compare("BEGINANALYSISCONTROL") == 0) return new KDSPelarAnalysisControlDef;
    if (keyword.Compare("BEGINTIMEHISTORY") == 0) return new KDSTimeHistories;
    if (keyword.Compare("BEGINDAMPRATIO") == 0) return new KDSDampRatio;
    return KDSAnalysisDefinition::CreatePacket(keyword);
}

// The dynamic type is tested in the same order as the keywords in CreatePacket, so a packet made
// there returns to its own setter; a null packet or another kind fails every cast and reaches the
// base class.
bool KDSPelarAnalysisDefinition::AddPacket(KDSCommandPacket* packet) {
    if (KDSPelarAnalysisControlDef* controlDef = dynamic_cast<KDSPelarAnalysisControlDef*>(packet))
        return SetControlDef(controlDef);
    if (KDSTimeHistories* histories = dynamic_cast<KDSTimeHistories*>(packet)) return SetTimeHistories(histories);
    if (KDSDampRatio* dampRatio = dynamic_cast<KDSDampRatio*>(packet)) return SetDampRatio(dampRatio);
    return KDSAnalysisDefinition::AddPacket(packet);
}

KDSPelarAnalysisControlDef* KDSPelarAnalysisDefinition::GetControlDef() const {
    return FindPacket<KDSPelarAnalysisControlDef>();
}

KDSTimeHistories* KDSPelarAnalysisDefinition::GetTimeHistories() const { return FindPacket<KDSTimeHistories>(); }

KDSDampRatio* KDSPelarAnalysisDefinition::GetDampRatio() const { return FindPacket<KDSDampRatio>(); }

bool KDSPelarAnalysisDefinition::SetControlDef(KDSPelarAnalysisControlDef* controlDef) {
    return SetPacket(controlDef);
}

bool KDSPelarAnalysisDefinition::SetTimeHistories(KDSTimeHistories* histories) { return SetPacket(histories); }

bool KDSPelarAnalysisDefinition::SetDampRatio(KDSDampRatio* dampRatio) { return SetPacket(dampRatio); }
