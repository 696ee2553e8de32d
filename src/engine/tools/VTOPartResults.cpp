// Per-part results: interpolation and scaling of their data, the displaced
// display nodes of a part's displacements.
#include "VTOPartResults.h"

#include "VTOColorLegend.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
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
    copy->m_nodeLines = m_nodeLines;
    copy->m_nodeLineValues = m_nodeLineValues;
    copy->m_elementNodeLines = m_elementNodeLines;
    copy->m_elementNodeLineValues = m_elementNodeLineValues;
    if (copy->m_nodeLines.GetNumItems() != m_nodeLines.GetNumItems() ||
        copy->m_nodeLineValues.GetNumItems() != m_nodeLineValues.GetNumItems() ||
        copy->m_elementNodeLines.GetNumItems() != m_elementNodeLines.GetNumItems() ||
        copy->m_elementNodeLineValues.GetNumItems() != m_elementNodeLineValues.GetNumItems()) {
        delete copy;
        VTAllocError("VTPartContourLines::Clone()", __FILE__, __LINE__);
        return nullptr;
    }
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

// --- colour indices of the fringe result ---------------------------------

int VTPartScalarResult::GetResultMapping() const { return m_pDataResult ? m_pDataResult->GetMapping() : 99; }

const VTUshortArray* VTPartScalarResult::GetOwnColorIndices(const VTPartScalarResult* result) {
    return result && result->m_colorIndices.GetNumItems() > 0 ? &result->m_colorIndices : nullptr;
}

const VTUshortArray* VTPartScalarResult::GetColorIndices(const VTPartScalarResult* result, int mapping) {
    if (!result) return nullptr;
    if (mapping == result->GetResultMapping()) return GetOwnColorIndices(result);
    if (mapping == 1 && result->m_nodeAverageIndices.GetNumItems() > 0) return &result->m_nodeAverageIndices;
    return nullptr;
}

const VTUshortArray* VTPartScalarResult::GetNodeColorIndices(const VTPartScalarResult* result) {
    if (!result) return nullptr;
    if (result->m_nodeAverageIndices.GetNumItems() > 0) return &result->m_nodeAverageIndices;
    return result->GetResultMapping() == 1 ? GetOwnColorIndices(result) : nullptr;
}

bool VTPartScalarResult::SizeIndices(VTUshortArray& array, int n, const char* where) {
    if (n < 1) {
        array.Free();
        return true;
    }
    if (array.GetNumItems() == n) return true;
    array.Free();
    if (!array.Alloc(n, -1, true)) return VTAllocError(where, __FILE__, __LINE__);
    return true;
}

bool VTPartScalarResult::FillDirect(const VTColorLegend* legend, int count, const char* where) {
    const VTFloatArray* values = m_pDataResult ? m_pDataResult->GetValueArray() : nullptr;
    if (!legend || !values) return false;
    if (!SizeIndices(m_colorIndices, count, where)) return false;
    if (count < 1) return true;
    legend->GetColorIndex(values->GetData(), values->GetNumItems(), nullptr, count, m_colorIndices.GetData());
    return true;
}

bool VTPartScalarResult::UpdateNodeFringeColors(const VTColorLegend* legend, int nodeCount) {
    return FillDirect(legend, nodeCount, "VTPartScalarResult::UpdateNodeFringeColors()");
}

bool VTPartScalarResult::UpdatePolygonFringeColors(const VTColorLegend* legend, int polygonCount) {
    return FillDirect(legend, polygonCount, "VTPartScalarResult::UpdatePolygonFringeColors()");
}

bool VTPartScalarResult::UpdatePolygonNodeFringeColors(const VTColorLegend* legend, int vertexCount) {
    return FillDirect(legend, vertexCount, "VTPartScalarResult::UpdatePolygonNodeFringeColors()");
}

bool VTPartScalarResult::UpdateElementFringeColors(const VTColorLegend* legend, const VTIntArray* polygonElements) {
    const VTFloatArray* values = m_pDataResult ? m_pDataResult->GetValueArray() : nullptr;
    if (!polygonElements || !legend || !values) {
        m_colorIndices.Free();
        return false;
    }
    const int n = polygonElements->GetNumItems();
    if (!SizeIndices(m_colorIndices, n, "VTPartScalarResult::UpdateElementFringeColors()")) return false;
    for (int p = 0; p < n; ++p) {
        const int e = (*polygonElements)[p];
        VTushort index = 0;
        if (e >= 0) legend->GetColorIndex(values->GetData(), values->GetNumItems(), &e, 1, &index);
        m_colorIndices[p] = index;
    }
    return true;
}

bool VTPartScalarResult::UpdateFringeColors(const VTColorLegend* legend, const VTPart* part) {
    if (!m_pDataResult || !m_pDataResult->GetValueArray()) {
        m_colorIndices.Free();
        return false;
    }
    const VTPartIFS* surface = part ? part->GetPartIFS() : nullptr;
    if (!surface) return false;
    const int mapping = m_pDataResult->GetMapping();
    // Iso volumes carry their values per polygon and per polygon vertex.
    const bool isoVolume = part->GetKind() == 4;
    switch (mapping) {
        case 1:
            return UpdateNodeFringeColors(legend, part->GetNumNodes());
        case 2:
            if (isoVolume) return UpdatePolygonFringeColors(legend, surface->GetNumPolygons());
            return UpdateElementFringeColors(legend, surface->GetPolygonElementArray());
        case 3:
            if (isoVolume) return UpdatePolygonNodeFringeColors(legend, surface->GetNumConnects());
            return false;
        case 6:
            return UpdatePolygonFringeColors(legend, surface->GetNumPolygons());
        case 7:
            return UpdatePolygonNodeFringeColors(legend, surface->GetNumConnects());
        default:
            return false;
    }
}

bool VTPartScalarResult::UpdateNodeAverageResultColors(const VTColorLegend* legend, int nodeCount) {
    const VTFloatArray* nodeValues = m_pDataResult ? m_pDataResult->GetValues(1) : nullptr;
    if (!legend || !nodeValues || m_pDataResult->GetMapping() == 1) {
        m_nodeAverageIndices.Free();
        return false;
    }
    if (!SizeIndices(m_nodeAverageIndices, nodeCount, "VTPartScalarResult::UpdateNodeAverageResultColors()"))
        return false;
    if (nodeCount > 0)
        legend->GetColorIndex(nodeValues->GetData(), nodeValues->GetNumItems(), nullptr, nodeCount,
                              m_nodeAverageIndices.GetData());
    return true;
}
// ---------------------------------------------------------------------------
// Item colours (the index computation is completed with the results on demand).

bool VTPartItemColors::ComputeItemColorIndices(VTPart*, VTColorLegend*, VTDatabase*) { return true; }
