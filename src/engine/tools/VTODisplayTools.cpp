#include "VTODisplayTools.h"

#include <cfloat>

#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"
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

// ---------------------------------------------------------------------------
// VTDisplayParticleTrace

VTDisplayParticleTrace::VTDisplayParticleTrace() : m_iSettingsID(-1), m_iSettingsChangeCount(0) {
    SetClassTag("VTDisplayParticleTrace");
}

VTDisplayParticleTrace::~VTDisplayParticleTrace() {}

void VTDisplayParticleTrace::Reset() {
    m_points.Free();
    m_times.Free();
    m_scalars.Free();
    m_vectors.Free();
    m_velocities.Free();
    m_iTessellatedPoints = -1;
}

void VTDisplayParticleTrace::Reset(const VTParticleTraceSettings& settings, bool keepPoints) {
    SetSettingsIdentity(settings.GetID(), settings.GetChangeCount());
    if (!keepPoints) Reset();
}

bool VTDisplayParticleTrace::Configure(bool scalars, bool vectors, int maxPoints) {
    m_bScalars = scalars;
    m_bVectors = vectors;
    if (maxPoints < 1) return true;
    const int n = m_points.GetNumItems();
    if (maxPoints <= n) return true;
    return m_points.Resize(maxPoints, -1, false) && m_times.Resize(maxPoints, -1, false) &&
           m_scalars.Resize(maxPoints, -1, false) && m_vectors.Resize(maxPoints, -1, false) &&
           m_velocities.Resize(maxPoints, -1, false);
}

void VTDisplayParticleTrace::TrimPoints() {
    const int n = m_points.GetNumItems();
    m_points.Resize(n, -1, true);
    m_times.Resize(n, -1, true);
    m_scalars.Resize(n, -1, true);
    m_vectors.Resize(n, -1, true);
    m_velocities.Resize(n, -1, true);
}

bool VTDisplayParticleTrace::SetPointVelocity(int index, const VTVector& velocity) {
    if (index < 0 || index >= m_velocities.GetNumItems()) return false;
    m_velocities[index] = velocity;
    return true;
}

bool VTDisplayParticleTrace::NeedsTessellation(const VTParticleTraceAttributes*, float modelSize) const {
    return m_iTessellatedPoints != m_points.GetNumItems() || !(m_fTessellatedModelSize == modelSize);
}

bool VTDisplayParticleTrace::ComputeTessellatedGeometry(const VTParticleTraceAttributes*, float modelSize,
                                                        const VTColorLegend* legend, VTProgress*) {
    // The drawn geometry is made by the trace drawing; here the trace only
    // records what it was made for.
    m_pLegend = legend;
    m_fTessellatedModelSize = modelSize;
    m_iTessellatedPoints = m_points.GetNumItems();
    return true;
}

int VTDisplayParticleTrace::AddPoint(const VTVector& position) {
    const int index = m_points.GetNumItems();
    VTVector undefined;
    undefined.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    if (!m_points.Set(index, position) || !m_times.Set(index, FLT_MAX) || !m_scalars.Set(index, FLT_MAX) ||
        !m_vectors.Set(index, undefined) || !m_velocities.Set(index, undefined)) {
        m_points.Resize(index, -1, true);
        m_times.Resize(index, -1, true);
        m_scalars.Resize(index, -1, true);
        m_vectors.Resize(index, -1, true);
        m_velocities.Resize(index, -1, true);
        return -1;
    }
    return index;
}

bool VTDisplayParticleTrace::SetPointTime(int index, float time) {
    if (index < 0 || index >= m_times.GetNumItems()) return false;
    m_times[index] = time;
    return true;
}

bool VTDisplayParticleTrace::SetPointScalar(int index, float value) {
    if (index < 0 || index >= m_scalars.GetNumItems()) return false;
    m_scalars[index] = value;
    return true;
}

bool VTDisplayParticleTrace::SetPointVector(int index, const VTVector& vector) {
    if (index < 0 || index >= m_vectors.GetNumItems()) return false;
    m_vectors[index] = vector;
    return true;
}

bool VTDisplayParticleTrace::GetTimeRange(VTFloatRange* range) const {
    if (!range) return false;
    VTIndexedFloatRange own;
    for (int i = 0; i < m_times.GetNumItems(); ++i) own.Include(m_times[i], i);
    if (!own.IsValid()) return false;
    range->Set(own.min, own.max);
    return true;
}

bool VTDisplayParticleTrace::GetScalarRange(VTIndexedFloatRange* range) const {
    if (!range) return false;
    VTIndexedFloatRange own;
    for (int i = 0; i < m_scalars.GetNumItems(); ++i) own.Include(m_scalars[i], i);
    if (!own.IsValid()) return false;
    range->Include(own);
    return true;
}

bool VTDisplayParticleTrace::GetVectorRange(VTIndexedFloatRange* range) const {
    if (!range) return false;
    VTIndexedFloatRange own;
    for (int i = 0; i < m_vectors.GetNumItems(); ++i) {
        const VTVector& v = m_vectors[i];
        if (v.x > 2.99e38f || v.y > 2.99e38f || v.z > 2.99e38f) continue;
        own.Include(v.GetLength(), i);
    }
    if (!own.IsValid()) return false;
    range->Include(own);
    return true;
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
