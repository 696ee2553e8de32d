// The particle state, the method context, the base method's preparation and
// the trace settings' copies.
#include "VTOParticleTraceMethod.h"

#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"

void VTParticleState::Reset() {
    position = VTUndefinedVector;
    time = FLT_MAX;
    status = 0;
    traceVector = VTResultID();
    mapScalar = VTResultID();
    mapVector = VTResultID();
    partIndex = -1;
    element = -1;
    face = -1;
    velocity = VTUndefinedVector;
    scalar = FLT_MAX;
    vector = VTUndefinedVector;
}

void VTParticleState::SetFromSettings(const VTParticleTraceSettings& settings) {
    position = settings.GetStartPosition();
    traceVector = settings.GetTraceVectorID();
    mapScalar = settings.GetMapScalarResultID();
    mapVector = settings.GetMapVectorResultID();
}

void VTParticleTraceContext::Reset() {
    part = nullptr;
    elements = nullptr;
    nodes = nullptr;
    coordinates = nullptr;
    traceVectors = nullptr;
    mapScalars = nullptr;
    mapVectors = nullptr;
}

namespace {

// The per-node vectors of a part's vector result: its own when per node,
// else its node-averaged ones.
const VTVectorArray* NodeVectors(const VTPart* part, const VTResultID& id) {
    const VTPartVectorResult* result = part->GetVectorResult(id);
    const VTDataPartVectorResult* data = result ? result->GetDataResult() : nullptr;
    if (!data) return nullptr;
    return data->GetMapping() == 1 ? data->GetVectorArray() : data->GetNodeVectors();
}

}  // namespace

bool VTParticleTraceMethod::Prepare(const VTPart* part, const VTParticleState& start,
                                    VTParticleTraceContext* context) {
    if (!context) return false;
    context->Reset();
    if (!part) return false;
    context->part = part;
    context->nodes = part->GetCurrentNodes(nullptr);
    const VTDataFEMPart* data = part->GetFEMPart();
    context->elements = data ? data->GetElements() : nullptr;
    context->coordinates = context->nodes ? context->nodes->GetNodeArray() : nullptr;
    if (!context->nodes || !context->elements || !context->coordinates || !part->GetFrame()) return false;
    context->traceVectors = NodeVectors(part, start.traceVector);
    if (!context->traceVectors) return false;
    if (start.mapVector.resultID >= 0) context->mapVectors = NodeVectors(part, start.mapVector);
    if (start.mapScalar.resultID >= 0) {
        const VTPartScalarResult* scalar = part->GetPartScalarResult();
        const VTDataPartScalarResult* values = scalar ? scalar->GetDataResult() : nullptr;
        if (values && scalar->GetResultID() == start.mapScalar && values->GetMapping() == 1)
            context->mapScalars = values->GetValueArray();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Trace settings

VTParticleTraceSettings& VTParticleTraceSettings::operator=(const VTParticleTraceSettings& other) {
    if (this == &other) return *this;
    VTParticleTraceMethod* method = other.m_pMethod;
    VTRefCountClass::AddRef(method);
    VTRefCountClass::Release(m_pMethod);
    m_iID = other.m_iID;
    m_description = other.m_description;
    m_pMethod = method;
    m_startPosition = other.m_startPosition;
    m_startVelocity = other.m_startVelocity;
    m_fPointOnSurfaceThreshold = other.m_fPointOnSurfaceThreshold;
    m_bExtrapolateOutOfPart = other.m_bExtrapolateOutOfPart;
    m_iExtrapolateIterations = other.m_iExtrapolateIterations;
    m_fExtrapolateRatio = other.m_fExtrapolateRatio;
    m_bForward = other.m_bForward;
    m_bBackward = other.m_bBackward;
    m_iMaxNumPoints = other.m_iMaxNumPoints;
    m_fEndTime = other.m_fEndTime;
    m_traceVector = other.m_traceVector;
    m_mapScalar = other.m_mapScalar;
    m_mapVector = other.m_mapVector;
    m_bTransient = other.m_bTransient;
    m_iChangeCount = other.m_iChangeCount;
    return *this;
}

void VTParticleTraceSettings::SetMethod(VTParticleTraceMethod* method) {
    if (method == m_pMethod) return;
    VTRefCountClass::AddRef(method);
    VTRefCountClass::Release(m_pMethod);
    m_pMethod = method;
    m_iChangeCount++;
}

VTParticleTraceSettings* VTParticleTraceSettings::Clone(bool cloneMethod) const {
    VTParticleTraceSettings* copy = VTNew<VTParticleTraceSettings>();
    if (!copy) return nullptr;
    *copy = *this;
    if (cloneMethod && m_pMethod) {
        VTParticleTraceMethod* method = m_pMethod->Clone();
        if (!method) {
            delete copy;
            VTAllocError("VTParticleTraceSettings::Clone()", __FILE__, __LINE__);
            return nullptr;
        }
        VTRefCountClass::AddRef(method);
        VTRefCountClass::Release(copy->m_pMethod);
        copy->m_pMethod = method;
    }
    return copy;
}
