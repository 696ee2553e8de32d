// The passes of the intersection-surface builder (VTOIntersectionSurface.h)
// and what they share; for its own source files only.
//
// GeneratePolygons (VTOIntersectionSurface.cpp) runs them in turn over
// ranges of elements that whichever thread is free takes in turn:
// - the side of every node, for planes and iso surfaces of node values
//   (NodeSides::Build, VTOIntersectionSurfaceSides.cpp);
// - the counting pass, which lists each range's cut elements with their cut
//   edges and counts their polygons and points (CountCutElements,
//   VTOIntersectionSurfaceCount.cpp);
// - the cutting of the listed elements into buffers sized by the counts,
//   together with the merge of coincident points in buckets of nodes, and
//   the numbering of the merged points into the outputs
//   (CutAndMergePolygons, VTOIntersectionSurfaceCutMerge.cpp).
// The iso volume's boundary is VTOIntersectionSurfaceBoundary.cpp; the
// builders of VTDataFEMPart on top of all this are
// VTOIntersectionSurfaceParts.cpp.
#pragma once

#include <cfloat>
#include <climits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"
#include "VTOGeometryMath.h"
#include "VTOIntersectionSurface.h"
#include "VTOParallel.h"
#include "VTOSurfaceIntersector.h"

namespace VTIntersectionSurface {

// Appends that grow by the array's own step; false when the array cannot grow.
inline bool Append(VTVectorArray& a, const VTVector& v) { return a.Set(a.GetNumItems(), v); }
inline bool Append(VTFloatArray& a, float v) { return a.Set(a.GetNumItems(), v); }
inline bool Append(VTIntArray& a, int v) { return a.Add(v); }
inline bool Append(VTUbyteArray& a, VTubyte v) { return a.Add(v); }

// ===========================================================================
// One element's polygon

// The number of vertices of an element's cut polygon for a mask of cut
// edges: the listed edges the element's type has, 0 when fewer than two (or
// for a type without edges).
inline int PolygonSize(const VTDataFEMElements& elements, int element, int edgeMask) {
    const int type = elements.GetElementType(element);
    if (type < 0 || type >= VT_NUM_ELEMENT_TYPES || !VTElementTypeTable[type].pEdges) return 0;
    const int numTypeEdges = VTElementTypeTable[type].iNumEdges;
    // A mask naming edges the type does not have (only a caller's mask can)
    // must not leave points of a polygon of fewer than two vertices behind.
    const int* row = VTSurfaceIntersector::GetCutEdgeRow(edgeMask);
    int numEdges = 0;
    for (int i = 0; i < VT_CUT_EDGE_COLUMNS && row[i] >= 0; i++)
        if (row[i] < numTypeEdges) numEdges++;
    return numEdges < 2 ? 0 : numEdges;
}

// Where AddElementPolygon puts a polygon: a chunk that grows as it fills.

// The cut polygon of an element with the given cut edges, through a sink
// (the chunk's in VTOIntersectionSurface.cpp, or the slices of the cutting
// pass): its vertex count, 0 when it has none, -1 when the sink is full.
template <class Sink>
int BuildElementPolygon(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, int element,
                        int edgeMask, Sink& sink) {
    if (PolygonSize(elements, element, edgeMask) < 2) return 0;
    const int type = elements.GetElementType(element);
    const VTElementTypeRecord& rec = VTElementTypeTable[type];
    const int start = elements.GetElementNodeStart(element);
    const int* nodes = elements.GetConnects().GetData() + start;
    const int mappingA = intersector.GetMappingA();
    const int mappingB = intersector.GetMappingB();
    const int* row = VTSurfaceIntersector::GetCutEdgeRow(edgeMask);

    const int firstConnect = sink.NumConnects();
    const int firstPoint = sink.NumPoints();
    VTVector normalSum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (int i = 0; i < VT_CUT_EDGE_COLUMNS && row[i] >= 0; i++) {
        const int edge = row[i];
        if (edge >= rec.iNumEdges) continue;
        int la = rec.pEdges[edge][0], lb = rec.pEdges[edge][1];
        int a = nodes[la], b = nodes[lb];
        int a0 = VTSurfaceIntersector::GetValueIndex(mappingA, a, element, start + la);
        int a1 = VTSurfaceIntersector::GetValueIndex(mappingA, b, element, start + lb);
        int b0 = VTSurfaceIntersector::GetValueIndex(mappingB, a, element, start + la);
        int b1 = VTSurfaceIntersector::GetValueIndex(mappingB, b, element, start + lb);
        // Every edge is evaluated from its lower node, so that the elements
        // sharing it compute the very same point.
        if (b < a) {
            int t;
            t = a, a = b, b = t;
            t = a0, a0 = a1, a1 = t;
            t = b0, b0 = b1, b1 = t;
        }
        VTVector position, vector, normal;
        float valueA = FLT_MAX, valueB = FLT_MAX, t = 0.0f;
        intersector.InterpolateOnEdge(a, b, a0, a1, b0, b1, &position, sink.WithScalar() ? &valueA : nullptr,
                                      sink.WithVector() ? &vector : nullptr, sink.WithSecond() ? &valueB : nullptr,
                                      &normal, &t);
        if (!sink.Add(position, t < 0.5f ? a : b, valueA, vector, valueB)) return -1;
        normalSum += normal;
        count++;
    }

    int* polygon = sink.Connects() + firstConnect;
    const VTVector* points = sink.Points();

    // A linear pyramid's cut points are put in order by their angle about
    // the first one, seen from the second.
    if (type == VT_ELEMENT_PYRAMID && count > 3) {
        const VTVector p0 = points[firstPoint];
        const VTVector d1 = points[firstPoint + 1] - p0;
        float angles[VT_CUT_EDGE_COLUMNS];
        int order[VT_CUT_EDGE_COLUMNS];
        for (int k = 1; k < count; k++) {
            angles[k] = k == 1 ? 0.0f : d1.GetAngle(points[polygon[k]] - p0);
            order[k] = polygon[k];
        }
        for (int k = 2; k < count; k++) {  // stable insertion sort, ascending
            const float angle = angles[k];
            const int item = order[k];
            int j = k - 1;
            while (j >= 1 && angles[j] > angle) {
                angles[j + 1] = angles[j];
                order[j + 1] = order[j];
                j--;
            }
            angles[j + 1] = angle;
            order[j + 1] = item;
        }
        for (int k = 1; k < count; k++) polygon[k] = order[k];
    }

    // Orientation along the interpolated normals.
    if (count > 2 && intersector.OrientPolygons()) {
        VTVector normal;
        VTComputeFaceNormal(polygon, count, points, &normal);
        if (normal.Dot(normalSum) < 0.0f) {
            for (int i = 0, j = count - 1; i < j; i++, j--) {
                const int t = polygon[i];
                polygon[i] = polygon[j];
                polygon[j] = t;
            }
        }
    }
    return count;
}

// ===========================================================================
// Node sides

// The side of every node, worked out once per node instead of once per
// element corner, for the intersectors whose side of a node depends on the
// node alone: planes, and iso surfaces of values per node. Null for others.
class NodeSides {
public:
    ~NodeSides() { VTMemFree(m_above); }
    // False when the table is wanted but cannot be allocated.
    bool Build(const VTSurfaceIntersector& intersector);
    bool Ready() const { return m_above != nullptr; }
    // The side of a node in a table of count nodes: a node outside it
    // (negative ones included) reads the extra byte, below.
    static unsigned Side(const VTubyte* above, unsigned count, int node) {
        return above[(unsigned)node < count ? (unsigned)node : count];
    }
    // The corner sides of an element as bits, for a fixed corner count.
    template <int N>
    unsigned Sides(const int* nodes) const {
        const unsigned count = (unsigned)m_count;
        const VTubyte* const above = m_above;
        unsigned sides = 0;
#pragma GCC unroll 8
        for (int i = 0; i < N; i++) sides |= Side(above, count, nodes[i]) << i;
        return sides;
    }
    // Whether an element of N corners may be cut: false when the table has
    // all its corners on one side (their sides add up to 0 or N), true when
    // they lie on both sides or a corner's node lies outside the table (such
    // an element is classified in full). A cheap test that most elements
    // fail, without the corners' bits; with SSE2 the nodes are checked
    // against the table four at a time, so that no corner needs a clamp.
    // Made once per range, so that what it reads stays in registers.
    class QuickTest {
    public:
        explicit QuickTest(const NodeSides& sides)
            : m_above(sides.m_above),
              m_count((unsigned)sides.m_count)
#ifdef __SSE2__
              ,
              m_lastNode(_mm_set1_epi32(sides.m_count - 1))
#endif
        {
        }
        template <int N>
        bool MaybeCut(const int* nodes) const {
            unsigned sum = 0;
#ifdef __SSE2__
            if (N == 4 || N == 8) {
                // A node is outside when it is above the last one or
                // negative: either sets the sign bit of its lane.
                const __m128i a = _mm_loadu_si128((const __m128i*)nodes);
                __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(a, m_lastNode), a);
                if (N == 8) {
                    const __m128i b = _mm_loadu_si128((const __m128i*)(nodes + 4));
                    outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(b, m_lastNode), b));
                }
                if (_mm_movemask_epi8(outside) & 0x8888) return true;
#pragma GCC unroll 8
                for (int i = 0; i < N; i++) sum += m_above[(unsigned)nodes[i]];
                return sum - 1u < (unsigned)(N - 1);
            }
#endif
#pragma GCC unroll 8
            for (int i = 0; i < N; i++) sum += Side(m_above, m_count, nodes[i]);
            return sum - 1u < (unsigned)(N - 1);
        }

    private:
        const VTubyte* m_above;
        unsigned m_count;
#ifdef __SSE2__
        __m128i m_lastNode;
#endif
    };
    // As VTSurfaceIntersector::ClassifyElement, with the sides from the table
    // (a node outside it is below, as the intersectors answer). Inlined into
    // the counting pass (for the elements that pass the quick test) and the
    // cutting of a range cut again, where a call per element shows.
    [[gnu::always_inline]] int Classify(const VTDataFEMElements& elements, int element, int* edgeMaskOut) const {
        *edgeMaskOut = 0;
        const int type = elements.GetElementType(element);
        if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) return 0;
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        const int corners = rec.iNumCornerNodes;
        if (corners <= 0 || !rec.pEdges) return 0;
        const int* nodes = elements.GetConnects().GetData() + elements.GetElementNodeStart(element);
        unsigned above;
        switch (corners) {
            case 8: above = Sides<8>(nodes); break;
            case 4: above = Sides<4>(nodes); break;
            case 6: above = Sides<6>(nodes); break;
            default:
                above = 0;
                for (int i = 0; i < corners; i++) above |= Side(m_above, (unsigned)m_count, nodes[i]) << i;
        }
        if (above == 0 || above == (1u << corners) - 1u) return 0;
        int cut = 0, mask = 0;
        for (int k = 0; k < rec.iNumEdges; k++) {
            if (((above >> rec.pEdges[k][0]) ^ (above >> rec.pEdges[k][1])) & 1u) {
                mask |= 1 << k;
                cut++;
            }
        }
        *edgeMaskOut = mask;
        return cut;
    }

private:
    // The side of every node in the table (isAbove(node) for each, called
    // without a virtual call per node; with Eight, isAbove.Eight(node, out)
    // for eight nodes at a time where it can).
    template <bool Eight, class IsAbove>
    void Fill(const IsAbove& isAbove);

    VTubyte* m_above = nullptr;
    int m_count = 0;
};

// ===========================================================================
// What the passes share

// The room kept buffers grow to: a quarter more than asked for (at most the
// largest count).
inline int Roomy(int n) {
    const long long roomy = (long long)n + n / 4;
    return roomy > INT_MAX ? INT_MAX : (int)roomy;
}

// A polygon vertex that can merge, in its bucket's order: its position and
// nearest node side by side, so that a bucket reads its vertices in one
// sweep.
struct MergeVertex {
    VTVector position;
    int node;
};

// A cut element as the counting pass found it: the element and its cut
// edges, so that the cutting pass neither scans all elements again nor
// classifies the cut ones a second time.
struct CutItem {
    int element;
    int edgeMask;
};

// The cut list has room for one item per this many elements: range
// [first, last) lists its cut elements from item first / kListShare on,
// as long as they fit into its room (last / kListShare - first /
// kListShare items; ranges are whole blocks of 512 elements, so rooms never
// overlap). A cut cuts far fewer elements than that; a range with more is
// scanned and classified again by the cutting pass.
const int kListShare = 8;

// A key (a node and a cell) and its latest point. Keys are told apart by
// their node and the 64-bit hash of node and cell: two keys that shared both
// would only share a chain, whose points still pass the node and distance
// tests one by one.
struct MergeSlot {
    unsigned long long hash;
    int node;
    int head;  // the latest point of the key, -1 for an empty slot
};

// The merge's buffers, kept with the cut buffers: per polygon vertex the
// first vertex of the point it merges with (target); per vertex in the
// ranges' bucket order the vertex itself (order, then its output point),
// its position and node; per vertex in the buckets' own order the merge's
// result, and for a new point the earlier point of its key (next) and its
// place in the ranges' order (chained); the buckets' slots. Also the
// counting pass's cut list (cutItems).
struct MergeScratch {
    ~MergeScratch() {
        VTMemFree(slots);
        VTMemFree(vertices);
        VTMemFree(cutItems);
    }
    // Each grows by Roomy.
    bool HoldPoints(int numPoints) {
        auto hold = [](VTIntArray& a, int n) { return a.GetCapacity() >= n || a.Alloc(Roomy(n)); };
        if (numPoints > vertexCapacity) {
            const int capacity = Roomy(numPoints);
            VTMemFree(vertices);
            vertices = (MergeVertex*)VTMemAlloc(sizeof(MergeVertex) * (size_t)capacity);
            vertexCapacity = vertices ? capacity : 0;
            if (!vertices) return false;
        }
        return hold(order, numPoints) && hold(target, numPoints);
    }
    // The buckets' results, keeping those there (a bucket merged again goes
    // after the others).
    bool HoldResults(int numResults) {
        auto hold = [](VTIntArray& a, int n) { return a.GetCapacity() >= n || a.Resize(Roomy(n), -1, false); };
        return hold(merged, numResults) && hold(next, numResults) && hold(chained, numResults);
    }
    bool HoldSlots(size_t numSlots) {
        if (numSlots <= slotCapacity) return true;
        const size_t capacity = numSlots + numSlots / 4;
        VTMemFree(slots);
        slots = (MergeSlot*)VTMemAlloc(sizeof(MergeSlot) * capacity);
        slotCapacity = slots ? capacity : 0;
        return slots != nullptr;
    }
    // The cut list: one item per kListShare elements (a byte per element),
    // allocated at its size (not by Roomy).
    bool HoldCutItems(int numElements) {
        const int numItems = numElements / kListShare + 1;
        if (numItems <= cutItemCapacity) return true;
        VTMemFree(cutItems);
        cutItems = (CutItem*)VTMemAlloc(sizeof(CutItem) * (size_t)numItems);
        cutItemCapacity = cutItems ? numItems : 0;
        return cutItems != nullptr;
    }
    void FreeCutItems() {
        VTMemFree(cutItems);
        cutItems = nullptr;
        cutItemCapacity = 0;
    }
    VTIntArray order, target, next, merged, chained;
    CutItem* cutItems = nullptr;
    int cutItemCapacity = 0;
    MergeVertex* vertices = nullptr;
    int vertexCapacity = 0;
    MergeSlot* slots = nullptr;
    size_t slotCapacity = 0;
};

// The cut edges of an element that passes the filter, by the side table
// when there is one: their count (0 for an element that is not cut).
// Inlined where it runs for every element of a range (the counting pass
// without a side table, a range cut again), where a call per element shows.
[[gnu::always_inline]] inline int ClassifyElement(const VTDataFEMElements& elements,
                                                  const VTSurfaceIntersector& intersector, const NodeSides& sides,
                                                  const VTubyte* flags, VTubyte mask, VTubyte value, int element,
                                                  int* edgeMask) {
    *edgeMask = 0;
    if (flags && (flags[element] & mask) != value) return 0;
    return sides.Ready() ? sides.Classify(elements, element, edgeMask)
                         : intersector.ClassifyElement(elements, element, edgeMask);
}

// The vertex count of the cut polygon of an element that passes the filter
// (0 when it makes none) and its cut edges.
[[gnu::always_inline]] inline int CutPolygonSize(const VTDataFEMElements& elements,
                                                 const VTSurfaceIntersector& intersector, const NodeSides& sides,
                                                 const VTubyte* flags, VTubyte mask, VTubyte value, int element,
                                                 int* edgeMask) {
    if (ClassifyElement(elements, intersector, sides, flags, mask, value, element, edgeMask) < 2) return 0;
    const int count = PolygonSize(elements, element, *edgeMask);
    return count < 2 ? 0 : count;
}

// One cut's ranges of elements: whole blocks of 512 elements, as many as
// the threads take in turn; per range the polygons and points of its cut
// elements, counted by the counting pass and then turned into each range's
// first polygon and point (item tasks holds the totals).
struct CutRanges {
    CutRanges(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, const NodeSides& sides,
              const VTubyte* flags, VTubyte mask, VTubyte value, CutItem* cutItems)
        : elements(elements),
          intersector(intersector),
          sides(sides),
          flags(flags),
          mask(mask),
          value(value),
          cutItems(cutItems) {}
    // Splits the elements into ranges; false when the counts cannot be
    // allocated.
    bool Plan();
    // The first element of a range (the number of elements for tasks).
    int Start(int task) const {
        const long long first = (long long)VTParallelPartStart(blocks, tasks, task) * kBlock;
        return first < numElements ? (int)first : numElements;
    }

    static const int kBlock = 512;
    const VTDataFEMElements& elements;
    const VTSurfaceIntersector& intersector;
    const NodeSides& sides;
    const VTubyte* flags;  // the filter: (flags[e] & mask) == value, or none
    VTubyte mask, value;
    CutItem* cutItems;  // the kept cut list
    int numElements = 0;
    int blocks = 0;
    int parts = 1;        // threads
    int tasks = 0;        // ranges
    VTIntArray polygons;  // per range: its polygons, then its first polygon
    VTIntArray points;    // per range: its points, then its first point
    long long totalPolygons = 0, totalPoints = 0;
};

// The outputs of GeneratePolygons (the value arrays when asked for).
struct PolygonOutputs {
    VTVectorArray& points;
    VTIntArray& connects;
    VTUbyteArray& polygonSizes;
    VTIntArray& polygonElements;
    VTFloatArray* scalars;
    VTVectorArray* vectors;
    VTFloatArray* seconds;
};

// The counting pass: fills the ranges' counts and lists their cut elements
// (in each range's room of the cut list, see kListShare), then turns the
// counts into starts and totals. False when the points exceed the largest
// count.
bool CountCutElements(CutRanges& ranges);

// Cuts the counted elements into the chunk (sized for the totals), merges
// their coincident points with the scratch buffers (sized for the points)
// and writes the merged polygons to the outputs, with the values carried
// (withScalar and so on: the intersector has them and the output is given).
// False when an allocation fails or a range does not cut as counted.
bool CutAndMergePolygons(const CutRanges& ranges, VTIntersectionChunk& cut, MergeScratch& scratch, bool withScalar,
                         bool withVector, bool withSecond, const PolygonOutputs& out);

}  // namespace VTIntersectionSurface
