// Per-part results: interpolation and scaling of their data, the displaced
// display nodes of a part's displacements.
#include "VTOPartResults.h"

#include "VTOColorLegend.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include <algorithm>
#include <cfloat>
#include <map>
#include <new>
#include <vector>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include <cstdint>

bool VTPartScalarResult::CreateInterpolatedResult(const VTPartScalarResult& a, const VTPartScalarResult& b, float t) {
    SetDataResult(nullptr);
    m_colorIndices.Free();
    m_nodeAverageIndices.Free();
    SetResultID(a.GetResultID());
    if (!a.GetDataResult() || !b.GetDataResult()) return true;
    VTDataPartScalarResult* data = VTNew<VTDataPartScalarResult>();
    if (!data) return VTAllocError("VTPartScalarResult::CreateInterpolatedResult()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(data);
    const bool ok = data->CreateInterpolatedResult(*a.GetDataResult(), *b.GetDataResult(), t);
    if (ok) SetDataResult(data);
    VTRefCountClass::Release(data);
    return ok;
}

bool VTPartScalarResult::CreateModeShapeResult(const VTPartScalarResult& source, float factor) {
    const VTDataPartScalarResult* sourceData = source.GetDataResult();
    if (!sourceData) return false;
    // factor x value as the interpolation from a zero copy to the source.
    VTPartScalarResult* zero = VTNew<VTPartScalarResult>();
    VTDataPartScalarResult* data = VTNew<VTDataPartScalarResult>();
    VTRefCountClass::AddRef(zero);
    VTRefCountClass::AddRef(data);
    bool ok = zero && data && data->Copy(*sourceData);
    if (ok) {
        data->SetAllValues(0.0f);
        if (VTFloatArray* nodeValues = data->GetNodeValues())
            for (int i = 0; i < nodeValues->GetNumItems(); ++i) (*nodeValues)[i] = 0.0f;
        VTIndexedFloatRange range;
        range.min = range.max = 0.0f;
        data->SetRange(range);
        data->SetMapping(sourceData->GetMapping());
        zero->SetResultID(source.GetResultID());
        zero->SetDataResult(data);
        ok = CreateInterpolatedResult(*zero, source, factor);
    } else {
        VTAllocError("VTPartScalarResult::CreateModeShapeResult()", __FILE__, __LINE__);
    }
    VTRefCountClass::Release(data);
    VTRefCountClass::Release(zero);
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
    SetDataResult(nullptr);
    SetResultID(a.GetResultID());
    m_fScale = a.m_fScale;
    if (!a.GetDataResult() || !b.GetDataResult()) return true;
    VTDataPartVectorResult* data = VTNew<VTDataPartVectorResult>();
    if (!data) return VTAllocError("VTPartVectorResult::CreateInterpolatedResult()", __FILE__, __LINE__);
    VTRefCountClass::AddRef(data);
    const bool ok = data->CreateInterpolatedResult(*a.GetDataResult(), *b.GetDataResult(), t);
    if (ok) SetDataResult(data);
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

bool VTPartDisplacements::CreateInterpolatedResult(const VTPartDisplacements& a, const VTPartDisplacements& b, float t) {
    m_iDisplacementID = a.m_iDisplacementID;
    const VTNodes* from = a.m_pDisplayNodes ? a.m_pDisplayNodes->GetNodes() : nullptr;
    const VTNodes* to = b.m_pDisplayNodes ? b.m_pDisplayNodes->GetNodes() : nullptr;
    if (!from || !to) {
        SetDisplayNodes(nullptr);
        SetDataDisplacements(nullptr);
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

VTushort VTPartScalarResult::ColorOf(const VTColorLegend* legend, int i) const {
    const VTFloatArray* values = m_pDataResult ? m_pDataResult->GetValueArray() : nullptr;
    if (!legend || !values || i < 0 || i >= values->GetNumItems()) return 0;
    VTushort index = 0;
    legend->GetColorIndex(values->GetData(), values->GetNumItems(), &i, 1, &index);
    return index;
}

namespace {

// The polygon starts of a surface that fit its connectivity: false when a
// polygon overruns it.
bool PolygonFits(const VTPartIFS& surface, int p, int* start, int* size) {
    *start = surface.GetPolygonStart(p);
    *size = surface.GetPolygonNumNodes(p);
    return *start >= 0 && *size >= 0 && int64_t(*start) + *size <= surface.GetNumConnects();
}

// Position of node among the first n nodes of element e; -1 when absent.
int LocalNode(const VTDataFEMElements& elements, int e, int node) {
    const int n = elements.GetNumElementNodes(e);
    const int start = elements.GetElementNodeStart(e);
    const VTIntArray& connects = elements.GetConnects();
    if (start < 0 || int64_t(start) + n > connects.GetNumItems()) return -1;
    for (int m = 0; m < n; ++m)
        if (connects[start + m] == node) return m;
    return -1;
}

}  // namespace

bool VTPartScalarResult::UpdateElementNodeFringeColors(const VTColorLegend* legend, const VTDataFEMElements* elements,
                                                       const VTPartIFS* surface) {
    const VTIntArray* polygonElements = surface ? surface->GetPolygonElementArray() : nullptr;
    if (!polygonElements || !elements || !legend || !m_pDataResult) {
        m_colorIndices.Free();
        return false;
    }
    const int count = surface->GetNumConnects();
    if (!SizeIndices(m_colorIndices, count, "VTPartScalarResult::UpdateElementNodeFringeColors()")) return false;
    if (count < 1) return true;
    const VTIntArray& connects = surface->GetConnects();
    const int numElements = elements->GetNumElements();
    int position = 0;
    for (int p = 0; p < surface->GetNumPolygons() && position < count; ++p) {
        int start = 0, k = 0;
        const bool fits = PolygonFits(*surface, p, &start, &k);
        const int e = p < polygonElements->GetNumItems() ? (*polygonElements)[p] : -1;
        for (int v = 0; v < k && position < count; ++v, ++position) {
            VTushort color = 0;
            if (fits && e >= 0 && e < numElements) {
                const int m = LocalNode(*elements, e, connects[start + v]);
                if (m >= 0) color = ColorOf(legend, elements->GetElementNodeStart(e) + m);
            }
            m_colorIndices[position] = color;
        }
    }
    for (; position < count; ++position) m_colorIndices[position] = 0;
    return true;
}

bool VTPartScalarResult::UpdateElementSurfaceFringeColors(const VTColorLegend* legend,
                                                          const VTDataFEMElements* elements,
                                                          const VTPartIFS* surface) {
    const VTIntArray* polygonElements = surface ? surface->GetPolygonElementArray() : nullptr;
    if (!polygonElements || !elements || !legend || !m_pDataResult) {
        m_colorIndices.Free();
        return false;
    }
    const int count = surface->GetNumPolygons();
    if (!SizeIndices(m_colorIndices, count, "VTPartScalarResult::UpdateElementSurfaceFringeColors()")) return false;
    const int numElements = elements->GetNumElements();
    for (int p = 0; p < count; ++p) {
        const int e = p < polygonElements->GetNumItems() ? (*polygonElements)[p] : -1;
        const int f = surface->GetPolygonElementFace(p);
        VTushort color = 0;
        if (e >= 0 && e < numElements && f != 255 && f < elements->GetNumElementFaces(e)) {
            const int first = elements->GetElementFaceStartIndex(e);
            if (first >= 0) color = ColorOf(legend, first + f);
        }
        m_colorIndices[p] = color;
    }
    return true;
}

bool VTPartScalarResult::UpdateElementSurfaceNodeFringeColors(const VTColorLegend* legend,
                                                              const VTDataFEMElements* elements,
                                                              const VTPartIFS* surface) {
    const char* const where = "VTPartScalarResult::UpdateElementSurfaceNodeFringeColors()";
    const VTIntArray* polygonElements = surface ? surface->GetPolygonElementArray() : nullptr;
    if (!polygonElements || !elements || !legend || !m_pDataResult) {
        m_colorIndices.Free();
        return false;
    }
    const int count = surface->GetNumConnects();
    if (!SizeIndices(m_colorIndices, count, where)) return false;
    if (surface->GetNumPolygons() < 1 || count < 1) return true;
    VTIntArray starts;
    if (!elements->ComputeElementSurfaceNodeStartArray(&starts)) return VTAllocError(where, __FILE__, __LINE__);
    const VTIntArray& connects = surface->GetConnects();
    const int numElements = elements->GetNumElements();
    int position = 0;
    for (int p = 0; p < surface->GetNumPolygons() && position < count; ++p) {
        int start = 0, k = 0;
        const bool fits = PolygonFits(*surface, p, &start, &k);
        const int e = p < polygonElements->GetNumItems() ? (*polygonElements)[p] : -1;
        const int f = surface->GetPolygonElementFace(p);
        int base = -1;
        const VTubyte* row = nullptr;
        if (fits && e >= 0 && e < numElements && f != 255 && f < elements->GetNumElementFaces(e)) {
            const int first = elements->GetElementFaceStartIndex(e);
            const int type = elements->GetElementType(e);
            const VTElementTypeRecord& record =
                VTElementTypeTable[(unsigned)type < (unsigned)VT_NUM_ELEMENT_TYPES ? type : VT_ELEMENT_NULL];
            if (first >= 0 && first + f < starts.GetNumItems() && record.pFaces) {
                base = starts[first + f];
                row = record.pFaces[f];
            }
        }
        for (int v = 0; v < k && position < count; ++v, ++position) {
            VTushort color = 0;
            if (row) {
                const int m = LocalNode(*elements, e, connects[start + v]);
                for (int q = 0; m >= 0 && q < row[0]; ++q)
                    if (row[1 + q] == m) {
                        color = ColorOf(legend, base + q);
                        break;
                    }
            }
            m_colorIndices[position] = color;
        }
    }
    for (; position < count; ++position) m_colorIndices[position] = 0;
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
    const VTDataFEMElements* elements = part->GetFEMPart() ? part->GetFEMPart()->GetElements() : nullptr;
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
            return UpdateElementNodeFringeColors(legend, elements, surface);
        case 4:
            return UpdateElementSurfaceFringeColors(legend, elements, surface);
        case 5:
            return UpdateElementSurfaceNodeFringeColors(legend, elements, surface);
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
// Item colours.

namespace {

// The set positions visited for the frame generator's set mode and visible
// sets: mode 2 takes every other set; an empty list or mode 0 every set.
void VisitedSets(const VTDataSetManager& sets, const VTFrameGenerator* generator, std::vector<int>& positions) {
    positions.clear();
    const int mode = generator ? generator->GetSetMode() : 0;
    VTIntArray ids;
    if (generator) ids = generator->GetVisibleSetIDList();
    if (mode == 2) {
        VTIntArray all, rest;
        sets.GetSetIDs(all);
        for (int i = 0; i < all.GetNumItems(); ++i) {
            bool visible = false;
            for (int j = 0; j < ids.GetNumItems() && !visible; ++j) visible = ids[j] == all[i];
            if (!visible) rest.Add(all[i]);
        }
        ids = rest;
    }
    if (mode != 0 && ids.GetNumItems() > 0) {
        for (int i = 0; i < ids.GetNumItems(); ++i) {
            const int position = sets.GetSetIndex(ids[i]);
            if (position >= 0) positions.push_back(position);
        }
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    } else {
        for (int i = 0; i < sets.GetNumSets(); ++i) positions.push_back(i);
    }
}

// Marks an element claimed by a set without a legend entry while the sets
// are visited; it reads 0 afterwards.
const VTushort kClaimedUndefined = 0xFFFF;

inline VTushort Unclaimed(VTushort c) { return c == kClaimedUndefined ? 0 : c; }

// Position of the ID among the legend's entries plus 3; 0 when absent.
VTushort LegendColorOf(const VTColorLegend& legend, int id) {
    for (int k = 0; k < legend.GetNumLevels(); ++k)
        if (legend.GetLevel(k)->levelID == id) return static_cast<VTushort>(k + 3);
    return 0;
}

// Sizes the array to n entries, keeping it when it has that length.
bool SizeColors(VTUshortArray& array, int n) {
    if (array.GetNumItems() == n) return true;
    array.Free();
    return n < 1 || array.Alloc(n, -1, true);
}

// Colours the items of every visited element set of the part through
// `colorOf` (a writable 16-bit slot for an element index or null).
template <class Slot>
void ColorBySets(VTPart* part, const VTColorLegend& legend, VTDatabase* database, Slot colorOf) {
    const VTDataSetManager* sets = database ? database->GetDataSetManager() : nullptr;
    if (!sets) return;
    VTFrameSet* frameSet = part->GetFrameSet();
    std::vector<int> positions;
    VisitedSets(*sets, frameSet ? frameSet->GetFrameGenerator() : nullptr, positions);
    const VTItemRef& ref = part->GetPartRef();
    for (int position : positions) {
        const VTDataSet* set = sets->GetSetAt(position);
        if (!set || set->GetType() != 4) continue;
        // A set missing from the legend still claims its elements.
        VTushort color = LegendColorOf(legend, set->GetID());
        if (color == 0) color = kClaimedUndefined;
        for (int i = 0; i < set->GetNumItems(); ++i) {
            const VTSelectItemKey key = set->GetItem(i);
            if (key.part.geometryID != ref.geometryID || key.part.partID != ref.partID) continue;
            VTushort* slot = colorOf(key.itemIndex);
            if (slot && *slot == 0) *slot = color;
        }
    }
}

}  // namespace

bool VTPartItemColors::ComputeItemColorIndices(VTPart* part, VTColorLegend* legend, VTDatabase* database) {
    const char* const where = "VTPartItemColors::ComputeItemColorIndices()";
    VTDataFEMPart* dataPart = part ? part->GetFEMPart() : nullptr;
    if (!dataPart || !legend) return true;
    const VTDataFEMElements* elements = dataPart->GetElements();
    if (!elements) return ComputeItemColorIndicesIFS(part, legend, database);
    const VTPartIFS* surface = part->GetPartIFS();
    const int polygons = surface ? surface->GetNumPolygons() : 0;
    if (polygons < 1) return true;
    const int numElements = elements->GetNumElements();
    const VTIntArray* property = nullptr;
    if (m_iSource == SOURCE_USER_PROPERTY) {
        if (m_iSourceID < 0 || m_iSourceID > 2 || !(property = elements->GetPropertyArray(m_iSourceID))) return true;
    }
    if (!SizeColors(m_colorIndices, polygons) || !SizeColors(m_elementColorIndices, numElements))
        return VTAllocError(where, __FILE__, __LINE__);
    if (m_iSource == SOURCE_SETS) {
        for (int e = 0; e < numElements; ++e) m_elementColorIndices[e] = 0;
        ColorBySets(part, *legend, database, [&](int e) -> VTushort* {
            return e >= 0 && e < numElements ? &m_elementColorIndices[e] : nullptr;
        });
        for (int e = 0; e < numElements; ++e) m_elementColorIndices[e] = Unclaimed(m_elementColorIndices[e]);
    } else if (m_iSource == SOURCE_USER_PROPERTY) {
        for (int e = 0; e < numElements; ++e)
            m_elementColorIndices[e] = e < property->GetNumItems() ? LegendColorOf(*legend, (*property)[e]) : 0;
    }
    for (int p = 0; p < polygons; ++p) {
        const int e = surface->GetPolygonElement(p);
        m_colorIndices[p] = e >= 0 && e < m_elementColorIndices.GetNumItems() ? m_elementColorIndices[e] : 0;
    }
    return true;
}

bool VTPartItemColors::ComputeItemColorIndicesIFS(VTPart* part, VTColorLegend* legend, VTDatabase* database) {
    const VTPartIFS* surface = part ? part->GetPartIFS() : nullptr;
    const int polygons = surface ? surface->GetNumPolygons() : 0;
    if (polygons < 1 || m_iSource == SOURCE_USER_PROPERTY || !legend) return true;
    if (!SizeColors(m_colorIndices, polygons))
        return VTAllocError("VTPartItemColors::ComputeItemColorIndicesIFS()", __FILE__, __LINE__);
    m_elementColorIndices.Free();
    // Sparse per-element colours in pages made on first use.
    const int kPage = 8192;
    std::map<int, std::vector<VTushort>> pages;
    if (m_iSource == SOURCE_SETS) {
        bool ok = true;
        ColorBySets(part, *legend, database, [&](int e) -> VTushort* {
            if (e < 0 || !ok) return nullptr;
            try {
                std::vector<VTushort>& page = pages[e / kPage];
                if (page.empty()) page.assign(kPage, 0);
                return &page[e % kPage];
            } catch (const std::bad_alloc&) {
                ok = false;
                return nullptr;
            }
        });
        if (!ok) return VTAllocError("VTPartItemColors::ComputeItemColorIndicesIFS()", __FILE__, __LINE__);
    }
    for (int p = 0; p < polygons; ++p) {
        const int e = surface->GetPolygonElement(p);
        VTushort color = 0;
        if (e >= 0) {
            const auto it = pages.find(e / kPage);
            if (it != pages.end()) color = Unclaimed(it->second[e % kPage]);
        }
        m_colorIndices[p] = color;
    }
    return true;
}
