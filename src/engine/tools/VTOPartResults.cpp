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
#include "VTOResultSettings.h"
#include "VTONumeric.h"
#include <cmath>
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

// Rebuilds this result as a blend of a and b: colour and node-average indices are dropped and the
// ID comes from a. When either side has no data, the result stays without data and still counts as
// success. The data class does the blend itself. The AddRef/Release pair covers the new data
// object while it is used here, and it is attached only when blending succeeds.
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

// The data result is shared with the clone, not duplicated. The four line arrays are copied, and a
// length mismatch afterwards counts as a failed copy, so the half-made clone is deleted and null
// returned.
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

// ---------------------------------------------------------------------------
// Contour lines

namespace {

// A value counts as defined up to 2.99e38.
inline bool ContourDefined(float v) { return v <= 2.99e38f; }

// The levels of one computation: regular steps over the legend range, or
// the legend's level bounds sorted by cut value for a search.
struct ContourLevels {
    // True for evenly spaced levels computed from minimum and step; false when the legend's own
    // level bounds are used through cuts.
    bool regular = true;
    double minimum = 0.0;
    double step = 0.0;
    // Level indices run from 0 to count − 1. For regular levels, the cut at minimum + count·step,
    // which is the range maximum, is therefore never itself a level.
    int count = 0;
    std::vector<std::pair<float, float>> cuts;  // (cut value, line value), sorted by cut

    // For example, minimum 0 and step 10 give cuts 0, 10 and 20 for k = 0, 1 and 2.
    float Cut(int k) const { return float(minimum + double(k) * step); }
    // The first and last level whose cut value may lie in [lo, hi]; empty
    // (first > last) when none can.
    void Span(float lo, float hi, int* first, int* last) const {
        // Cuts are sorted by cut value, so lower_bound finds the first cut ≥ lo and upper_bound
        // the first cut > hi. Cuts equal to either bound are included.
        if (!regular) {
            auto b = std::lower_bound(cuts.begin(), cuts.end(), lo,
                                      [](const std::pair<float, float>& c, float v) { return c.first < v; });
            auto e = std::upper_bound(cuts.begin(), cuts.end(), hi,
                                      [](float v, const std::pair<float, float>& c) { return v < c.first; });
            *first = int(b - cuts.begin());
            *last = int(e - cuts.begin()) - 1;
            return;
        }
        // Reached when the step is not positive: the range maximum is not above its minimum, or
        // there is no legend.
        if (!(step > 0.0)) {
            // Every level lies on the minimum: one line is enough.
            *first = 0;
            *last = (lo <= Cut(0) && Cut(0) <= hi) ? 0 : -1;
            return;
        }
        // One level of slack on each side for rounding; the caller checks
        // the cut value itself.
        const double a = std::floor((double(lo) - minimum) / step) - 1.0;
        const double b = std::ceil((double(hi) - minimum) / step) + 1.0;
        *first = a < 0.0 ? 0 : (a > count ? count : int(a));
        *last = b >= count ? count - 1 : (b < -1.0 ? -1 : int(b));
    }
};

}  // namespace

// Cuts each polygon of the surface at every level. Each triangle and level that yields two points
// adds a two-point segment to lines and its line value to values. Polygons are split into a fan of
// triangles around their first vertex. Vertex values are indexed by connect position, positions by
// node. Returns false for a level count outside 1..MAX_CONTOUR_LEVELS and reports allocation
// failures; skipped polygons and triangles simply add nothing.
bool VTPartContourLines::CutLevels(const VTScalarSettings* scalarSettings, const VTColorLegend* legend,
                                   const VTPartIFS& surface, const VTVectorArray& positions,
                                   const VTFloatArray& vertexValues, VTVectorArray& lines, VTFloatArray& values,
                                   const VTUbyteArray* polygonFlags, VTubyte flagMask) {
    lines.Free();
    values.Free();
    const int numPolygons = surface.GetNumPolygons();
    if (!lines.Resize(2 * numPolygons, -1) || !values.Resize(numPolygons, -1))
        return VTAllocError("VTPartContourLines::ComputeContourLines()", __FILE__, __LINE__);

    ContourLevels levels;
    // Uses 17 levels when there are no settings. A negative count from the settings switches to
    // the legend's own levels when the legend is in level mode with more than one level: six
    // legend levels give five cuts.
    int n = scalarSettings ? scalarSettings->GetNumContourLevels() : 17;
    if (n < 0 && legend && legend->GetLegendMode() == VTColorLegend::MODE_LEVELS && legend->GetNumLevels() > 1) {
        n = legend->GetNumLevels() - 1;
        levels.regular = false;
    }
    // A zero count ends here, as does a negative count that could not be taken from the legend.
    if (n < 1 || n > MAX_CONTOUR_LEVELS) return false;
    const VTFloatRange range = legend ? legend->GetRange() : VTFloatRange();
    levels.minimum = legend ? range.min : 0.0;
    // The regular step is the range divided by n: a range of 0..100 with n = 4 gives step 25 and
    // cuts 0, 25, 50 and 75.
    levels.step = legend ? (double(range.max) - double(range.min)) / n : 0.0;
    // An infinite or NaN step from an extreme range falls back to 0, which means one level at the
    // minimum.
    if (!std::isfinite(levels.step)) levels.step = 0.0;
    levels.count = n;
    if (!levels.regular) {
        levels.cuts.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            const VTColorLegendLevel* level = legend->GetLevel(k);
            if (level) {
                const VTFloatRange& r = level->range;
                // Each level cuts at its upper bound and labels its line with a value 99% of the
                // way from its lower to its upper bound. A range of 10..20 gives cut 20 and line
                // value 19.9.
                levels.cuts.emplace_back(r.max, r.min + 0.99f * (r.max - r.min));
            } else {
                // A missing level falls back to the regular cut for its position, used both as cut
                // and as line value.
                levels.cuts.emplace_back(levels.Cut(k), levels.Cut(k));
            }
        }
        // Sorted so that Span can binary-search; the sort is stable so levels with equal cuts keep
        // their legend order.
        std::stable_sort(levels.cuts.begin(), levels.cuts.end(),
                         [](const std::pair<float, float>& a, const std::pair<float, float>& b) {
                             return a.first < b.first;
                         });
    }

    const int numVertices = vertexValues.GetNumItems();
    const int numFlags = polygonFlags ? polygonFlags->GetNumItems() : 0;
    const VTIntArray& connects = surface.GetConnects();
    const int numPositions = positions.GetNumItems();
    for (int p = 0; p < numPolygons; ++p) {
        // Skips polygons whose flag shares a bit with flagMask. Polygons past the end of the flag
        // array are never skipped.
        if (p < numFlags && ((*polygonFlags)[p] & flagMask)) continue;
        int start = 0, m = 0;
        // Also skips polygons with no range, fewer than three vertices, or vertices running past
        // the vertex values.
        if (!surface.GetPolygonRange(p, &start, &m) || m <= 2 || start + m > numVertices) continue;
        // Fan triangulation: a quad starting at s gives the triangles (s, s+1, s+2) and (s, s+2,
        // s+3).
        for (int j = 1; j <= m - 2; ++j) {
            const int corner[3] = {start, start + j, start + j + 1};
            float v[3];
            const VTVector* x[3];
            bool usable = true;
            for (int c = 0; c < 3 && usable; ++c) {
                v[c] = vertexValues[corner[c]];
                const int node = connects[corner[c]];
                // A triangle is usable only when all three values are defined and all three nodes
                // index into positions.
                usable = ContourDefined(v[c]) && node >= 0 && node < numPositions;
                x[c] = usable ? &positions[node] : nullptr;
            }
            if (!usable) continue;
            const float tmin = std::min(v[0], std::min(v[1], v[2]));
            const float tmax = std::max(v[0], std::max(v[1], v[2]));
            int first = 0, last = -1;
            // Only levels that may lie between the triangle's smallest and largest value are
            // tried.
            levels.Span(tmin, tmax, &first, &last);
            for (int k = first; k <= last; ++k) {
                const float cut = levels.regular ? levels.Cut(k) : levels.cuts[size_t(k)].first;
                const float lineValue = levels.regular ? cut : levels.cuts[size_t(k)].second;
                if (!(tmin <= cut && cut <= tmax)) continue;
                VTVector found[2];
                int numFound = 0;
                bool edgeSegment = false;
                for (int e = 0; e < 3 && !edgeSegment; ++e) {
                    const int a = e, b = (e + 1) % 3;
                    const float lo = std::min(v[a], v[b]);
                    const float hi = std::max(v[a], v[b]);
                    // Each edge holds the cut on the half-open interval [lower, higher). Take
                    // values 5, 0, 10 with cut 5: edge 0–1 (0..5) misses, edge 1–2 gives its
                    // midpoint, and edge 2–0 (5..10) gives vertex 0 itself.
                    if (!(lo <= cut && cut < hi)) continue;
                    // An edge whose two values are fuzzily equal lies on the level as a whole, so
                    // the whole edge becomes the segment and the search stops.
                    if (VTFuzzyEqual(lo, hi)) {
                        found[0] = *x[a];
                        found[1] = *x[b];
                        numFound = 2;
                        edgeSegment = true;
                    } else if (numFound < 2) {
                        // t = (cut − v[a]) / (v[b] − v[a]). For values 2 and 6 with cut 3, t =
                        // 0.25, a quarter of the way from x[a].
                        const float t = (cut - v[a]) / (v[b] - v[a]);
                        found[numFound++] = *x[a] + (*x[b] - *x[a]) * t;
                    }
                }
                // A triangle that yields fewer than two points adds no segment.
                if (numFound < 2) continue;
                const int s = values.GetNumItems();
                if (!lines.Set(2 * s, found[0]) || !lines.Set(2 * s + 1, found[1]) || !values.Set(s, lineValue))
                    return VTAllocError("VTPartContourLines::ComputeContourLines()", __FILE__, __LINE__);
            }
        }
    }
    lines.Resize(-1, -1);
    values.Resize(-1, -1);
    return true;
}

// Cuts contour lines in up to two passes. The node pass uses the result's own values for node
// mapping, node averages otherwise, and fills the node lines. For element-node data with elements
// present, a second pass uses per-element-node values and fills the element-node lines. An empty
// surface is a success with nothing computed; missing data or positions is a failure.
bool VTPartContourLines::ComputeContourLines(const VTScalarSettings* scalarSettings, const VTColorLegend* legend,
                                             const VTPartIFS* surface, const VTVectorArray* nodePositions,
                                             const VTDataFEMElements* elements, const VTUbyteArray* polygonFlags,
                                             VTubyte flagMask) {
    if (!surface || surface->GetNumPolygons() < 1) return true;
    const int numConnects = surface->GetNumConnects();
    if (numConnects < 1 || !m_pDataResult || !nodePositions) return false;
    VTFloatArray vertexValues;
    if (!vertexValues.Resize(numConnects, -1, true))
        return VTAllocError("VTPartContourLines::ComputeContourLines()", __FILE__, __LINE__);
    const VTIntArray& connects = surface->GetConnects();
    // FLT_MAX marks a vertex with no value. ContourDefined treats it as undefined, so triangles
    // touching that vertex give no lines.
    for (int i = 0; i < numConnects; ++i) vertexValues[i] = FLT_MAX;

    bool ok = true;
    // Node pass: the own values of a per-node result, else the node average.
    const VTFloatArray* nodeValues = m_pDataResult->GetMapping() == VT_MAPPING_NODE
                                         ? m_pDataResult->GetValueArray()
                                         : m_pDataResult->GetNodeValues();
    if (nodeValues) {
        const int numValues = nodeValues->GetNumItems();
        for (int i = 0; i < numConnects; ++i) {
            const int node = connects[i];
            // A node outside the value array leaves its vertex undefined.
            if (node >= 0 && node < numValues) vertexValues[i] = (*nodeValues)[node];
        }
        ok = CutLevels(scalarSettings, legend, *surface, *nodePositions, vertexValues, m_nodeLines, m_nodeLineValues,
                       polygonFlags, flagMask);
    }

    // Element-node pass: vertices of polygons with a source element take the
    // element's value at that node.
    if (m_pDataResult->GetMapping() == VT_MAPPING_ELEMENT_NODE && elements) {
        // The element-node pass starts from the node-pass vertex values, so a vertex whose node is
        // not found in its element keeps that value, or stays undefined.
        const VTFloatArray* own = m_pDataResult->GetValueArray();
        const int numValues = own ? own->GetNumItems() : 0;
        const int numElements = elements->GetNumElements();
        const int numElementConnects = elements->GetNumElementNodes(-1);
        for (int p = 0; p < surface->GetNumPolygons(); ++p) {
            const int e = surface->GetPolygonElement(p);
            int start = 0, m = 0;
            if (e < 0 || e >= numElements || !surface->GetPolygonRange(p, &start, &m)) continue;
            const int* elementNodes = elements->GetElementNodes(e);
            const int elementStart = elements->GetElementNodeStart(e);
            const int count = elements->GetNumElementNodes(e);
            if (!elementNodes || elementStart < 0) continue;
            for (int k = 0; k < m; ++k) {
                for (int j = 0; j < count; ++j) {
                    // The value index is the element's start plus the node's place in the element:
                    // start 40 with the third node (j = 2) reads value 42. The sum is taken in 64
                    // bits, and the loop stops at the first index past the connect or value count.
                    const int64_t at = int64_t(elementStart) + j;
                    if (at >= numElementConnects || at >= numValues) break;
                    // When a node appears more than once in the element, the last match wins.
                    if (elementNodes[j] == connects[start + k]) vertexValues[start + k] = (*own)[int(at)];
                }
            }
        }
        // Success needs both passes to succeed; the element-node pass runs even when the node pass
        // failed.
        ok = CutLevels(scalarSettings, legend, *surface, *nodePositions, vertexValues, m_elementNodeLines,
                       m_elementNodeLineValues, polygonFlags, flagMask) && ok;
    }
    return ok;
}

int VTPartVectorResult::GetMapping() const { return m_pDataResult ? m_pDataResult->GetMapping() : 99; }

// Same pattern as the scalar blend, except that it also copies a's scale and has no colour indices
// to clear.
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

// Starts with no displacement ID and with no data or display nodes until they are set.
VTPartDisplacements::VTPartDisplacements() : m_iDisplacementID(-1), m_pData(nullptr), m_pDisplayNodes(nullptr) {
    SetClassTag("VTPartDisplacements");
}

VTPartDisplacements::~VTPartDisplacements() {
    VTRefCountClass::Release(m_pDisplayNodes);
    VTRefCountClass::Release(m_pData);
}

// Takes a reference on the new data before dropping the one on the old. Null clears it, and
// setting the current object does nothing.
void VTPartDisplacements::SetDataDisplacements(VTDataPartDisplacements* data) {
    if (data == m_pData) return;
    VTRefCountClass::AddRef(data);
    VTRefCountClass::Release(m_pData);
    m_pData = data;
}

// Same reference handling as SetDataDisplacements, applied to the display nodes.
void VTPartDisplacements::SetDisplayNodes(VTDisplayNodes* nodes) {
    if (nodes == m_pDisplayNodes) return;
    VTRefCountClass::AddRef(nodes);
    VTRefCountClass::Release(m_pDisplayNodes);
    m_pDisplayNodes = nodes;
}

// Blends the displayed node positions of a and b, not their displacement data. If either lacks
// display nodes, this result is cleared and the call still succeeds. The scale factor comes from
// a's data, or is 1 without it.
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

// Moves each node linearly from undeformed toward displaced by factor: (0,0,0) to (2,0,0) with
// factor 0.25 gives (0.5,0,0), and factor 1 reproduces displaced. Node counts must match and both
// coordinate arrays must exist, else the call returns false without a report. The new nodes go
// into the display nodes, created here if absent, and into fresh data displacements that record
// scaleFactor.
bool VTPartDisplacements::CreateInterpolatedDisplacements(const VTNodes& undeformed, const VTNodes& displaced,
                                                          float factor, float scaleFactor) {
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
        // The bounding box is computed only after every coordinate is written.
        nodes->ComputeBoundingBox();
        if (!m_pDisplayNodes) {
            VTDisplayNodes* display = VTNew<VTDisplayNodes>();
            if (display) SetDisplayNodes(display);
        }
        // The new positions get data displacements of their own that know
        // the scale factor they were made for, so that a new scale factor
        // reaches them as it reaches the states' displacements.
        VTDataPartDisplacements* data = VTNew<VTDataPartDisplacements>();
        // Missing display nodes or data counts as an allocation failure, and the unused data
        // object is deleted directly.
        ok = m_pDisplayNodes != nullptr && data != nullptr;
        if (ok) {
            m_pDisplayNodes->SetNodes(nodes);
            data->SetNodes(nodes);
            data->SetStoredScaleFactor(scaleFactor);
            SetDataDisplacements(data);
        } else {
            delete data;
        }
    }
    // Drops the local reference on nodes; on success they have been handed to the display nodes
    // and the data.
    VTRefCountClass::Release(nodes);
    return ok ? true : VTAllocError("VTPartDisplacements::CreateInterpolatedDisplacements()", __FILE__, __LINE__);
}

// --- colour indices of the fringe result ---------------------------------

int VTPartScalarResult::GetResultMapping() const { return m_pDataResult ? m_pDataResult->GetMapping() : 99; }

// An empty index array counts as having no indices.
const VTUshortArray* VTPartScalarResult::GetOwnColorIndices(const VTPartScalarResult* result) {
    return result && result->m_colorIndices.GetNumItems() > 0 ? &result->m_colorIndices : nullptr;
}

// Returns the own indices when the requested mapping is the result's own. For mapping 1, which
// UpdateFringeColors colours per node, the node-average indices stand in. Otherwise it returns
// null.
const VTUshortArray* VTPartScalarResult::GetColorIndices(const VTPartScalarResult* result, int mapping) {
    if (!result) return nullptr;
    if (mapping == result->GetResultMapping()) return GetOwnColorIndices(result);
    if (mapping == 1 && result->m_nodeAverageIndices.GetNumItems() > 0) return &result->m_nodeAverageIndices;
    return nullptr;
}

// Node colours come from the node averages first, then from the own indices of a result mapped per
// node.
const VTUshortArray* VTPartScalarResult::GetNodeColorIndices(const VTPartScalarResult* result) {
    if (!result) return nullptr;
    if (result->m_nodeAverageIndices.GetNumItems() > 0) return &result->m_nodeAverageIndices;
    return result->GetResultMapping() == 1 ? GetOwnColorIndices(result) : nullptr;
}

// An n below 1 frees the array and succeeds. An array already of length n is kept with its
// contents, so callers must overwrite every entry.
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

// Passes the whole value array and the caller's count to the legend, with no index list, to write
// count colour indices. Without a legend or values it returns false and leaves the old indices in
// place.
bool VTPartScalarResult::FillDirect(const VTColorLegend* legend, int count, const char* where) {
    const VTFloatArray* values = m_pDataResult ? m_pDataResult->GetValueArray() : nullptr;
    if (!legend || !values) return false;
    if (!SizeIndices(m_colorIndices, count, where)) return false;
    if (count < 1) return true;
    legend->GetColorIndex(values->GetData(), values->GetNumItems(), nullptr, count, m_colorIndices.GetData());
    return true;
}

// The three direct fills differ only in the count the caller supplies: nodes, polygons or polygon
// vertices.
bool VTPartScalarResult::UpdateNodeFringeColors(const VTColorLegend* legend, int nodeCount) {
    return FillDirect(legend, nodeCount, "VTPartScalarResult::UpdateNodeFringeColors()");
}

bool VTPartScalarResult::UpdatePolygonFringeColors(const VTColorLegend* legend, int polygonCount) {
    return FillDirect(legend, polygonCount, "VTPartScalarResult::UpdatePolygonFringeColors()");
}

bool VTPartScalarResult::UpdatePolygonNodeFringeColors(const VTColorLegend* legend, int vertexCount) {
    return FillDirect(legend, vertexCount, "VTPartScalarResult::UpdatePolygonNodeFringeColors()");
}

// Gives one index per polygon, taken from the value of the polygon's element. A polygon with a
// negative element gets colour 0. Missing input clears the indices and fails.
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
        // The element index is passed as a one-entry index list, so the legend reads only that
        // value.
        if (e >= 0) legend->GetColorIndex(values->GetData(), values->GetNumItems(), &e, 1, &index);
        m_colorIndices[p] = index;
    }
    return true;
}

// Looks up the colour of a single value by index; returns 0 for an index outside the values, or
// without a legend or data.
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
    // The end is summed in 64 bits so that a huge start and size cannot wrap past the check.
    return *start >= 0 && *size >= 0 && int64_t(*start) + *size <= surface.GetNumConnects();
}

// Position of node among the first n nodes of element e; -1 when absent.
int LocalNode(const VTDataFEMElements& elements, int e, int node) {
    // Searches only the element's own nodes; an element whose nodes overrun the connect array
    // gives -1.
    const int n = elements.GetNumElementNodes(e);
    const int start = elements.GetElementNodeStart(e);
    const VTIntArray& connects = elements.GetConnects();
    if (start < 0 || int64_t(start) + n > connects.GetNumItems()) return -1;
    for (int m = 0; m < n; ++m)
        if (connects[start + m] == node) return m;
    return -1;
}

}  // namespace

// Writes one colour per surface vertex, walking polygon by polygon in connect order with a running
// position. Each vertex takes the element's value at its own node, found by LocalNode: element
// start 40 and local node 2 read value 42. Vertices without a fitting polygon, an element or a
// matching node get 0, and entries past the last polygon are zeroed.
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

// Gives one colour per polygon from the value of its element face, at the element's first face
// index plus the polygon's face number. Face 255, a face number past the element's faces, or a
// negative start gives 0.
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

// Writes one colour per surface vertex from element-face-node values. starts gives where each
// face's values begin, and the element type's face row lists the face's local nodes after its
// count in row[0]. A vertex's value is at base + q, where q is the position of its local node in
// the row: row {4, 0, 1, 5, 4} with local node 5 gives q = 2 and value base + 2.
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
    // With no polygons or vertices there is nothing to colour once the array is sized.
    if (surface->GetNumPolygons() < 1 || count < 1) return true;
    VTIntArray starts;
    // The per-face start array is rebuilt on every call, and a failure to build it is reported as
    // an allocation failure.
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
            // The face's entry must lie inside starts and the type must have face rows; otherwise
            // the polygon's vertices get 0.
            if (first >= 0 && first + f < starts.GetNumItems() && record.pFaces) {
                base = starts[first + f];
                row = record.pFaces[f];
            }
        }
        for (int v = 0; v < k && position < count; ++v, ++position) {
            VTushort color = 0;
            if (row) {
                const int m = LocalNode(*elements, e, connects[start + v]);
                // The search stops at the first position in the row holding the local node.
                for (int q = 0; m >= 0 && q < row[0]; ++q)
                    if (row[1 + q] == m) {
                        color = ColorOf(legend, base + q);
                        break;
                    }
            }
            m_colorIndices[position] = color;
        }
    }
    // Vertices beyond the last polygon walked get colour 0.
    for (; position < count; ++position) m_colorIndices[position] = 0;
    return true;
}

// Chooses the fill by the data's mapping, taking each count from the part or its surface.
// Iso-volume parts (kind 4) treat mappings 2 and 3 as per polygon and per polygon vertex; other
// parts look those up through their elements. Unknown mappings fail. Without data, the indices are
// cleared.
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

// Fills node-average colours only for a result that is not already per node and has node values.
// Otherwise it clears the average indices and returns false.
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
    // Mode 2 replaces the list with the sets not in it. When every set is listed, the remainder is
    // empty and every set is visited below.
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
    // IDs unknown to the manager are dropped. Positions are sorted and deduplicated, so sets are
    // visited in manager order however the list is ordered.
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

// Turns the claim marker back into 0 and leaves every other colour unchanged.
inline VTushort Unclaimed(VTushort c) { return c == kClaimedUndefined ? 0 : c; }

// Position of the ID among the legend's entries plus 3; 0 when absent.
VTushort LegendColorOf(const VTColorLegend& legend, int id) {
    // Legend entry k maps to colour k + 3, so the third entry (k = 2) gives 5. The first entry
    // with a matching ID wins.
    for (int k = 0; k < legend.GetNumLevels(); ++k)
        if (legend.GetLevel(k)->levelID == id) return static_cast<VTushort>(k + 3);
    return 0;
}

// Sizes the array to n entries, keeping it when it has that length.
bool SizeColors(VTUshortArray& array, int n) {
    // Unlike SizeIndices, it returns allocation failure without a report; an array already of
    // length n keeps its contents.
    if (array.GetNumItems() == n) return true;
    array.Free();
    return n < 1 || array.Alloc(n, -1, true);
}

// Colours the items of every visited element set of the part through
// `colorOf` (a writable 16-bit slot for an element index or null).
template <class Slot>
void ColorBySets(VTPart* part, const VTColorLegend& legend, VTDatabase* database, Slot colorOf) {
    // Without a database or a set manager, nothing is coloured.
    const VTDataSetManager* sets = database ? database->GetDataSetManager() : nullptr;
    if (!sets) return;
    VTFrameSet* frameSet = part->GetFrameSet();
    std::vector<int> positions;
    VisitedSets(*sets, frameSet ? frameSet->GetFrameGenerator() : nullptr, positions);
    const VTItemRef& ref = part->GetPartRef();
    // Positions ascend, and a slot is written only while it is 0, so the first visited set holding
    // an element decides that element's colour.
    for (int position : positions) {
        const VTDataSet* set = sets->GetSetAt(position);
        // Only sets of type 4 take part.
        if (!set || set->GetType() != 4) continue;
        // A set missing from the legend still claims its elements.
        VTushort color = LegendColorOf(legend, set->GetID());
        if (color == 0) color = kClaimedUndefined;
        for (int i = 0; i < set->GetNumItems(); ++i) {
            const VTSelectItemKey key = set->GetItem(i);
            // Items that belong to other parts are ignored.
            if (key.part.geometryID != ref.geometryID || key.part.partID != ref.partID) continue;
            VTushort* slot = colorOf(key.itemIndex);
            if (slot && *slot == 0) *slot = color;
        }
    }
}

}  // namespace

// Colours polygons by their element. Element colours come either from sets or from one of the
// element property arrays mapped through the legend, and each polygon copies its element's colour,
// 0 without one. Missing part data or legend, no polygons, or an unusable property source all
// return true with nothing changed. A part without element data goes through
// ComputeItemColorIndicesIFS instead.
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
        // The property source ID must be 0, 1 or 2 and must have a property array.
        if (m_iSourceID < 0 || m_iSourceID > 2 || !(property = elements->GetPropertyArray(m_iSourceID))) return true;
    }
    if (!SizeColors(m_colorIndices, polygons) || !SizeColors(m_elementColorIndices, numElements))
        return VTAllocError(where, __FILE__, __LINE__);
    if (m_iSource == SOURCE_SETS) {
        // Cleared before the sets are visited, because ColorBySets writes only into slots that are
        // still 0.
        for (int e = 0; e < numElements; ++e) m_elementColorIndices[e] = 0;
        ColorBySets(part, *legend, database, [&](int e) -> VTushort* {
            return e >= 0 && e < numElements ? &m_elementColorIndices[e] : nullptr;
        });
        // Elements claimed by sets missing from the legend end up with colour 0.
        for (int e = 0; e < numElements; ++e) m_elementColorIndices[e] = Unclaimed(m_elementColorIndices[e]);
    } else if (m_iSource == SOURCE_USER_PROPERTY) {
        for (int e = 0; e < numElements; ++e)
            m_elementColorIndices[e] = e < property->GetNumItems() ? LegendColorOf(*legend, (*property)[e]) : 0;
    }
    for (int p = 0; p < polygons; ++p) {
        const int e = surface->GetPolygonElement(p);
        // A polygon whose element is negative or past the element colours gets 0.
        m_colorIndices[p] = e >= 0 && e < m_elementColorIndices.GetNumItems() ? m_elementColorIndices[e] : 0;
    }
    return true;
}

// Colours parts without element data. Only sets can colour them; user properties give nothing.
// Element colours are kept in sparse pages keyed by element index, and each polygon reads its
// element's colour from them.
bool VTPartItemColors::ComputeItemColorIndicesIFS(VTPart* part, VTColorLegend* legend, VTDatabase* database) {
    const VTPartIFS* surface = part ? part->GetPartIFS() : nullptr;
    const int polygons = surface ? surface->GetNumPolygons() : 0;
    if (polygons < 1 || m_iSource == SOURCE_USER_PROPERTY || !legend) return true;
    if (!SizeColors(m_colorIndices, polygons))
        return VTAllocError("VTPartItemColors::ComputeItemColorIndicesIFS()", __FILE__, __LINE__);
    m_elementColorIndices.Free();
    // Sparse per-element colours in pages made on first use.
    const int kPage = 8192;
    // Element 20000 lives in page 2 at slot 3616, since 20000 = 2·8192 + 3616. A page is filled
    // with zeros when first touched.
    std::map<int, std::vector<VTushort>> pages;
    if (m_iSource == SOURCE_SETS) {
        bool ok = true;
        ColorBySets(part, *legend, database, [&](int e) -> VTushort* {
            if (e < 0 || !ok) return nullptr;
            // An allocation failure makes every later request return null, and the whole call then
            // reports failure.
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
            // An element whose page was never made has colour 0.
            const auto it = pages.find(e / kPage);
            if (it != pages.end()) color = Unclaimed(it->second[e % kPage]);
        }
        m_colorIndices[p] = color;
    }
    return true;
}
