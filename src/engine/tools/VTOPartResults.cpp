// Per-part results: interpolation and scaling of their data, the displaced
// display nodes of a part's displacements.
#include "VTOPartResults.h"

#include <cfloat>

#include "VTODisplayNodes.h"

bool VTPartScalarResult::CreateInterpolatedResult(const VTPartScalarResult& a, const VTPartScalarResult& b, float t) {
    if (!a.GetDataResult() || !b.GetDataResult()) return false;
    VTDataPartScalarResult* data = VTNew<VTDataPartScalarResult>();
    if (!data) return VTAllocError("VTPartScalarResult::CreateInterpolatedResult()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(data);
    const bool ok = data->CreateInterpolatedResult(*a.GetDataResult(), *b.GetDataResult(), t);
    if (ok) {
        SetResultID(a.GetResultID());
        SetDataResult(data);
    }
    VTRefCountClass::Release(data);
    return ok;
}

bool VTPartScalarResult::CreateScaledResult(const VTPartScalarResult& source, float factor) {
    if (!source.GetDataResult()) return false;
    VTDataPartScalarResult* data = VTNew<VTDataPartScalarResult>();
    if (!data) return VTAllocError("VTPartScalarResult::CreateScaledResult()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(data);
    bool ok = data->Copy(*source.GetDataResult());
    if (ok) {
        VTFloatArray* values = data->GetValueArray();
        for (int i = 0; values && i < values->GetNumItems(); ++i)
            if (!VTValueRules::IsUndefined((*values)[i])) (*values)[i] *= factor;
        data->ClearNodeAverage();
        data->UpdateRange();
        SetResultID(source.GetResultID());
        SetDataResult(data);
    }
    VTRefCountClass::Release(data);
    return ok;
}

VTPartContourLines* VTPartContourLines::Clone() const {
    VTPartContourLines* copy = VTNew<VTPartContourLines>();
    if (!copy) return nullptr;
    copy->SetResultID(GetResultID());
    copy->SetDataResult(GetDataResult());
    return copy;
}

int VTPartVectorResult::GetMapping() const { return m_pDataResult ? m_pDataResult->GetMapping() : 99; }

bool VTPartVectorResult::CreateInterpolatedResult(const VTPartVectorResult& a, const VTPartVectorResult& b, float t) {
    if (!a.GetDataResult() || !b.GetDataResult()) return false;
    VTDataPartVectorResult* data = VTNew<VTDataPartVectorResult>();
    if (!data) return VTAllocError("VTPartVectorResult::CreateInterpolatedResult()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(data);
    const bool ok = data->CreateInterpolatedResult(*a.GetDataResult(), *b.GetDataResult(), t);
    if (ok) {
        SetResultID(a.GetResultID());
        SetDataResult(data);
    }
    VTRefCountClass::Release(data);
    return ok;
}

VTPartDisplacements::VTPartDisplacements() : m_iDisplacementID(-1), m_pData(nullptr), m_pDisplayNodes(nullptr) {
    SetClassTag("VTPartDisplacements");
}

VTPartDisplacements::~VTPartDisplacements() {
    VTRefCountClass::Release(m_pDisplayNodes);
    VTRefCountClass::Release(m_pData);
}

void VTPartDisplacements::SetDataDisplacements(VTDataPartDisplacements* data) {
    if (data == m_pData) return;
    VTRefCountClass::AddRef(data);
    VTRefCountClass::Release(m_pData);
    m_pData = data;
}

void VTPartDisplacements::SetDisplayNodes(VTDisplayNodes* nodes) {
    if (nodes == m_pDisplayNodes) return;
    VTRefCountClass::AddRef(nodes);
    VTRefCountClass::Release(m_pDisplayNodes);
    m_pDisplayNodes = nodes;
}

bool VTPartDisplacements::CreateInterpolated(const VTPartDisplacements& a, const VTPartDisplacements& b, float t) {
    m_iDisplacementID = a.m_iDisplacementID;
    const VTNodes* from = a.m_pDisplayNodes ? a.m_pDisplayNodes->GetNodes() : nullptr;
    const VTNodes* to = b.m_pDisplayNodes ? b.m_pDisplayNodes->GetNodes() : nullptr;
    if (!from || !to) {
        SetDisplayNodes(nullptr);
        return true;
    }
    const float scale = a.m_pData ? a.m_pData->GetScaleFactor() : 1.0f;
    return CreateInterpolatedDisplacements(*from, *to, t, scale);
}

bool VTPartDisplacements::CreateInterpolatedDisplacements(const VTNodes& undeformed, const VTNodes& displaced,
                                                          float factor, float scaleFactor) {
    (void)scaleFactor;  // the displaced coordinates carry their scale already
    const int n = undeformed.GetNumNodes();
    if (n != displaced.GetNumNodes() || !undeformed.GetCoordinates() || !displaced.GetCoordinates()) return false;
    VTNodes* nodes = VTNew<VTNodes>();
    if (!nodes) return VTAllocError("VTPartDisplacements::CreateInterpolatedDisplacements()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(nodes);
    bool ok = nodes->SetNumNodes(n);
    if (ok) {
        VTVectorArray& out = *nodes->GetCoordinates();
        const VTVectorArray& a = *undeformed.GetCoordinates();
        const VTVectorArray& b = *displaced.GetCoordinates();
        for (int i = 0; i < n; ++i) {
            // A coordinate undefined in either input stays undefined.
            if (a[i].IsUndefined() || b[i].IsUndefined())
                out[i].x = out[i].y = out[i].z = FLT_MAX;
            else
                out[i] = a[i] + (b[i] - a[i]) * factor;
        }
        nodes->ComputeBoundingBox();
        if (!m_pDisplayNodes) {
            VTDisplayNodes* display = VTNew<VTDisplayNodes>();
            if (display) SetDisplayNodes(display);
        }
        ok = m_pDisplayNodes != nullptr;
        if (ok) m_pDisplayNodes->SetNodes(nodes);
    }
    VTRefCountClass::Release(nodes);
    return ok ? true : VTAllocError("VTPartDisplacements::CreateInterpolatedDisplacements()", __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Item colours (the index computation is completed with the results on demand).

bool VTPartItemColors::ComputeItemColorIndices(VTPart*, VTColorLegend*, VTDatabase*) { return true; }
