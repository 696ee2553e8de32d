#include "VTODisplayTools.h"

#include <cfloat>

#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPick.h"

// ---------------------------------------------------------------------------
// VTDisplayToolParts

VTDisplayToolParts::VTDisplayToolParts() : m_iSettingsID(-1), m_iSettingsChangeCount(0) {
    SetClassTag("VTDisplayToolParts");
}

VTDisplayToolParts::~VTDisplayToolParts() { Reset(); }

void VTDisplayToolParts::Reset() {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) delete m_apParts[i];
    m_apParts.SetSize(0);
}

void VTDisplayToolParts::SetPartIndex(int index) {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->SetIndex(index);
}

int VTDisplayToolParts::AddPart(VTPart* part) {
    const int index = m_apParts.Add(part);
    if (index >= 0 && part) part->SetIndex(index);
    return index;
}

bool VTDisplayToolParts::GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTIndexedFloatRange own;
        if (VTGetPartScalarRange(m_apParts[i], id, &own, false)) {
            range->Include(own);
            any = true;
        }
    }
    return any;
}

bool VTDisplayToolParts::GetVectorRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTIndexedFloatRange own;
        if (VTGetPartVectorRange(m_apParts[i], id, &own)) {
            range->Include(own);
            any = true;
        }
    }
    return any;
}

bool VTDisplayToolParts::Pick(const VTPickRay& ray, VTPickResult* result) {
    (void)ray;
    (void)result;
    return false;
}

bool VTDisplayToolParts::Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating) {
    if (!dc) return false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->Draw(dc, viewSettings, navigating, true, 0);
    return true;
}

bool VTDisplayCutPlane::Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
                             const VTCutPlaneSettings*) {
    // The grid of a cut plane is drawn with the plane's grid settings by the
    // tools; the plane's parts draw as any tool parts.
    return VTDisplayToolParts::Draw(dc, viewSettings, navigating);
}
// ---------------------------------------------------------------------------
// Cut-plane grid (the grid itself is completed with the cut tools).

void VTDisplayCutPlane::Reset() { VTDisplayToolParts::Reset(); }

bool VTDisplayCutPlane::ComputeGrid(float, bool, float, float, float, const VTBoundingBox&) { return true; }
