// Intersection surfaces and iso-volume boundaries: the element-level work and
// the builders of VTDataFEMPart on top of it.
//
// GeneratePolygons cuts all elements in passes over ranges of elements that
// the worker threads take in turn: the side of every node (for planes and
// iso surfaces of node values), then a counting pass that lists each range's
// cut elements with their cut edges, then the cutting of the listed elements
// into buffers sized by the counts (fetching each element's data some items
// ahead) together with the merge of coincident points in buckets of nodes,
// and last the numbering of the merged points. Besides the output it uses a
// byte per node for the sides, and keeps with the calling thread the cut
// buffers, the merge's buffers and the cut list (one item, 8 bytes, per 8
// elements: a byte per element, of which only the pages that ranges with cut
// elements write are touched).
#include "VTOIntersectionSurface.h"

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <typeinfo>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOElementTypeTable.h"
#include "VTOGeometryMath.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOSort.h"
#include "VTOSurfaceIntersector.h"
#include "VTOTrace.h"

namespace {

// Appends that grow by the array's own step; false when the array cannot grow.
inline bool Append(VTVectorArray& a, const VTVector& v) { return a.Set(a.GetNumItems(), v); }
inline bool Append(VTFloatArray& a, float v) { return a.Set(a.GetNumItems(), v); }
inline bool Append(VTIntArray& a, int v) { return a.Add(v); }
inline bool Append(VTUbyteArray& a, VTubyte v) { return a.Add(v); }

// Scalar mappings that carry one value per element or per element node;
// every other code is carried per point.
inline bool PerPoint(int mapping) { return mapping != 2 && mapping != 3; }

}  // namespace

// ===========================================================================
// VTIntersectionChunk

VTIntersectionChunk::VTIntersectionChunk() : scalars(nullptr), vectors(nullptr), seconds(nullptr) {}

VTIntersectionChunk::~VTIntersectionChunk()
{
    delete scalars;
    delete vectors;
    delete seconds;
}

bool VTIntersectionChunk::Size(int numPolygons, int numPoints, bool withScalar, bool withVector, bool withSecond)
{
    if (numPolygons < 1) numPolygons = 1;
    if (numPoints < 1) numPoints = 1;
    if (withScalar && !scalars && !(scalars = VTNew<VTFloatArray>())) return false;
    if (withVector && !vectors && !(vectors = VTNew<VTVectorArray>())) return false;
    if (withSecond && !seconds && !(seconds = VTNew<VTFloatArray>())) return false;
    bool ok = points.Alloc(numPoints, numPoints) && nearestNodes.Alloc(numPoints, numPoints) &&
              connects.Alloc(numPoints, numPoints) && polygonSizes.Alloc(numPolygons, numPolygons) &&
              polygonElements.Alloc(numPolygons, numPolygons);
    if (ok && scalars) ok = scalars->Alloc(numPoints, numPoints);
    if (ok && vectors) ok = vectors->Alloc(numPoints, numPoints);
    if (ok && seconds) ok = seconds->Alloc(numPoints, numPoints);
    return ok;
}

void VTIntersectionChunk::Empty()
{
    // Only the counts go; the storage (at least one item each once sized)
    // is reused by the next batch.
    auto empty = [](VTArray& a) {
        if (a.GetCapacity() > 0) a.Alloc(a.GetCapacity(), a.GetGrowBy(), false);
    };
    empty(points);
    empty(nearestNodes);
    empty(connects);
    empty(polygonSizes);
    empty(polygonElements);
    if (scalars) empty(*scalars);
    if (vectors) empty(*vectors);
    if (seconds) empty(*seconds);
}

namespace VTIntersectionSurface {

// ===========================================================================
// One element's polygon

namespace {

// The number of vertices of an element's cut polygon for a mask of cut
// edges: the listed edges the element's type has, 0 when fewer than two (or
// for a type without edges).
int PolygonSize(const VTDataFEMElements& elements, int element, int edgeMask)
{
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
class ChunkSink {
public:
    explicit ChunkSink(VTIntersectionChunk& chunk) : m_chunk(chunk) {}
    bool WithScalar() const { return m_chunk.scalars != nullptr; }
    bool WithVector() const { return m_chunk.vectors != nullptr; }
    bool WithSecond() const { return m_chunk.seconds != nullptr; }
    int NumPoints() const { return m_chunk.points.GetNumItems(); }
    int NumConnects() const { return m_chunk.connects.GetNumItems(); }
    int* Connects() { return m_chunk.connects.GetData(); }
    const VTVector* Points() const { return m_chunk.points.GetData(); }
    // A new point and the polygon vertex at it; false when an array cannot grow.
    bool Add(const VTVector& position, int nearestNode, float valueA, const VTVector& vector, float valueB) {
        const int point = m_chunk.points.GetNumItems();
        if (!Append(m_chunk.connects, point) || !Append(m_chunk.points, position) ||
            !Append(m_chunk.nearestNodes, nearestNode))
            return false;
        if (m_chunk.scalars && !Append(*m_chunk.scalars, valueA)) return false;
        if (m_chunk.vectors && !Append(*m_chunk.vectors, vector)) return false;
        if (m_chunk.seconds && !Append(*m_chunk.seconds, valueB)) return false;
        return true;
    }

private:
    VTIntersectionChunk& m_chunk;
};

// The cut polygon of an element with the given cut edges, through a sink
// (above, or the builder's slices below): its vertex count, 0 when it has
// none, -1 when the sink is full.
template <class Sink>
int BuildElementPolygon(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, int element,
                        int edgeMask, Sink& sink)
{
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

}  // namespace

int AddElementPolygon(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, int element,
                      int numCutEdges, int edgeMask, VTIntersectionChunk& chunk)
{
    if (numCutEdges < 2) return 0;
    ChunkSink sink(chunk);
    return BuildElementPolygon(elements, intersector, element, edgeMask, sink);
}

// ===========================================================================
// Polygons of all elements

namespace {

// How the output points merge: a cut point merges with the latest earlier
// output point of the same nearest node whose squared distance to it is
// within the tolerance. Points are found by a key, their node and the cell of
// a grid whose cells are a few times the largest distance that can pass that
// test, probing the neighbouring cells only for a point near a cell's side;
// so the search costs about the same for any input, also when every cut
// point is nearest to one node.
//
// Points of different nodes never merge, so the points are merged in
// buckets of nodes, one bucket per thread at a time, each bucket taking its
// points in their order in the output; each bucket's table lies in its own
// stretch of one slot array, planned before the threads start.
class MergeKeys {
public:
    // numNodes: nodes that have points (others are kept apart); tolerance:
    // the squared distance within which points merge.
    void Init(int numNodes, float tolerance) {
        // A tolerance that is not a number lets no point merge; an infinite
        // one lets every point merge with the latest of its node that is not
        // a not-a-number away, so all points of a node share one cell.
        m_numNodes = tolerance >= 0.0f ? numNodes : 0;
        m_tolerance = tolerance;
        m_oneCell = std::isinf(tolerance);
        // The largest coordinate difference of two points that pass the
        // test: the root of the tolerance, or what squares to zero in float.
        double reach = tolerance >= 0.0f && !m_oneCell ? std::sqrt((double)tolerance) : 0.0;
        if (reach < 0x1p-74) reach = 0x1p-74;
        m_invCell = 1.0 / (4.0 * 1.01 * reach);
    }

    // Whether a point of this node can merge at all: a node outside the
    // coordinates (a connectivity that does not fit them) has no key, nor
    // has a point with a coordinate that is not a number (never within any
    // tolerance of another) or, within a finite tolerance, a point at
    // infinity.
    bool Mergeable(int node, const VTVector& p) const {
        if (node < 0 || node >= m_numNodes) return false;
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return false;
        return m_oneCell || (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    bool Within(const VTVector& a, const VTVector& b) const { return a.GetSquaredDistance(b) <= m_tolerance; }

    // The cell of x and the neighbouring cells that points within the reach
    // of x can lie in; out[0] is x's own. Far from zero, where two different
    // floats are always farther apart than the reach, the value itself
    // stands for its cell.
    void Cells(float x, double* out, int& count) const {
        count = 1;
        if (m_oneCell) {
            out[0] = 0.0;
            return;
        }
        const double v = (double)x * m_invCell;
        if (!(std::fabs(v) <= 0x1p40)) {
            out[0] = v + 0.0;
            return;
        }
        const double c = std::floor(v) + 0.0;
        out[0] = c;
        const double frac = v - c;
        if (frac < 0.26) out[count++] = c - 1.0;
        if (frac > 0.74) out[count++] = c + 1.0;
    }
    // The four parts are multiplied independently (no chain of dependent
    // multiplications per key), then mixed so that the low bits, which pick
    // the slot, depend on all of them.
    static unsigned long long Hash(int node, const double* cell) {
        unsigned long long bits[3];
        std::memcpy(bits, cell, sizeof bits);
        auto rotate = [](unsigned long long v, int r) { return (v << r) | (v >> (64 - r)); };
        unsigned long long h = (unsigned long long)(unsigned)node * 0x9e3779b97f4a7c15ULL +
                               rotate(bits[0] * 0xff51afd7ed558ccdULL, 17) +
                               rotate(bits[1] * 0xc4ceb9fe1a85ec53ULL, 31) +
                               rotate(bits[2] * 0x94d049bb133111ebULL, 47);
        h ^= h >> 32;
        h *= 0xbf58476d1ce4e5b9ULL;
        return h ^ (h >> 29);
    }
    // The bucket of a node among 2^bits buckets (neighbouring node numbers
    // go to different buckets, so that a cut through a slab of numbers
    // spreads over all of them).
    static unsigned Bucket(int node, int bits) {
        return bits == 0 ? 0u : ((unsigned)node * 0x9e3779b1u) >> (32 - bits);
    }

private:
    int m_numNodes = 0;
    float m_tolerance = 0.0f;
    bool m_oneCell = false;
    double m_invCell = 1.0;
};

// A key (a node and a cell) and its latest point. Keys are told apart by
// their node and the 64-bit hash of node and cell: two keys that shared both
// would only share a chain, whose points still pass the node and distance
// tests one by one.
struct MergeSlot {
    unsigned long long hash;
    int node;
    int head;  // the latest point of the key, -1 for an empty slot
};

// One bucket's table: `capacity` slots (a power of two); the bucket puts at
// most half as many keys into it, so that a lookup always ends.
class BucketTable {
public:
    BucketTable(MergeSlot* slots, unsigned capacity) : m_slots(slots), m_mask(capacity - 1) {
        for (unsigned i = 0; i < capacity; i++) m_slots[i].head = -1;
    }
    // The slot of a key: the one holding it, or the empty one where it goes.
    MergeSlot& Lookup(int node, unsigned long long hash) const {
        unsigned slot = (unsigned)hash & m_mask;
        while (m_slots[slot].head >= 0 && (m_slots[slot].hash != hash || m_slots[slot].node != node))
            slot = (slot + 1) & m_mask;
        return m_slots[slot];
    }

private:
    MergeSlot* m_slots;
    unsigned m_mask;
};

// A run of cut polygons in buffers sized beforehand: every polygon vertex is
// a point of its own, and the connectivity lists the run's own points.
struct CutSlice {
    VTVector* points = nullptr;
    int* nearestNodes = nullptr;
    int* connects = nullptr;
    VTubyte* polygonSizes = nullptr;
    int* polygonElements = nullptr;
    float* scalars = nullptr;      // per point, or null
    VTVector* vectors = nullptr;   // per point, or null
    float* seconds = nullptr;      // per point, or null
    int numPoints = 0;
    int numPolygons = 0;
    int pointCapacity = 0;
};

// Where the builder's polygons go: a slice, never beyond its capacity.
class SliceSink {
public:
    explicit SliceSink(CutSlice& slice) : m_slice(slice) {}
    bool WithScalar() const { return m_slice.scalars != nullptr; }
    bool WithVector() const { return m_slice.vectors != nullptr; }
    bool WithSecond() const { return m_slice.seconds != nullptr; }
    int NumPoints() const { return m_slice.numPoints; }
    int NumConnects() const { return m_slice.numPoints; }
    int* Connects() { return m_slice.connects; }
    const VTVector* Points() const { return m_slice.points; }
    bool Add(const VTVector& position, int nearestNode, float valueA, const VTVector& vector, float valueB) {
        const int point = m_slice.numPoints;
        if (point >= m_slice.pointCapacity) return false;
        m_slice.points[point] = position;
        m_slice.nearestNodes[point] = nearestNode;
        m_slice.connects[point] = point;
        if (m_slice.scalars) m_slice.scalars[point] = valueA;
        if (m_slice.vectors) m_slice.vectors[point] = vector;
        if (m_slice.seconds) m_slice.seconds[point] = valueB;
        m_slice.numPoints = point + 1;
        return true;
    }

private:
    CutSlice& m_slice;
};

// A plane's side of a node (above when the dot product of its normal with
// the node's coordinates exceeds the plane's constant), for one node and for
// eight at a time. With SSE2 the eight take the same products and sums in
// the same order, so their sides are those of one node at a time.
struct PlaneSides {
    VTVector normal;
    float constant;
    const VTVector* coordinates;
    bool operator()(int node) const { return normal.Dot(coordinates[node]) > constant; }
    void Eight(int node, VTubyte* out) const {
#ifdef __SSE2__
        const __m128 nx = _mm_set1_ps(normal.x), ny = _mm_set1_ps(normal.y), nz = _mm_set1_ps(normal.z);
        const __m128 c = _mm_set1_ps(constant);
        __m128i above[2];
        for (int half = 0; half < 2; half++) {
            // Four nodes' coordinates, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3,
            // sorted into the x, y and z of the four.
            const float* f = &coordinates[node + 4 * half].x;
            const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), d = _mm_loadu_ps(f + 8);
            const __m128 x = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 3, 0)),
                                            _mm_shuffle_ps(b, d, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
            const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                            _mm_shuffle_ps(b, d, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 3, 0)), _MM_SHUFFLE(1, 0, 2, 0));
            const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, x), _mm_mul_ps(ny, y)), _mm_mul_ps(nz, z));
            above[half] = _mm_castps_si128(_mm_cmpgt_ps(dot, c));
        }
        // All ones or zero per node, packed to bytes of 1 or 0.
        const __m128i words = _mm_packs_epi32(above[0], above[1]);
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(1));
        _mm_storel_epi64((__m128i*)out, bytes);
#else
        bool sides[8];
        for (int b = 0; b < 8; b++) sides[b] = (*this)(node + b);
        for (int b = 0; b < 8; b++) out[b] = sides[b] ? 1 : 0;
#endif
    }
};

// The side of every node, worked out once per node instead of once per
// element corner, for the intersectors whose side of a node depends on the
// node alone: planes, and iso surfaces of values per node. Null for others.
class NodeSides {
public:
    ~NodeSides() { VTMemFree(m_above); }
    // False when the table is wanted but cannot be allocated.
    bool Build(const VTSurfaceIntersector& intersector) {
        const VTSurfaceIntersector* base = &intersector;
        if (typeid(*base) == typeid(VTPlaneIntersector)) {
            m_count = intersector.GetNumNodes();
        } else if (typeid(*base) == typeid(VTIsoSurfaceIntersector) && intersector.GetMappingA() == 1) {
            const VTFloatArray* iso = static_cast<const VTIsoSurfaceIntersector&>(intersector).GetIsoValues();
            m_count = iso ? iso->GetNumItems() : 0;
        } else {
            return true;
        }
        if (m_count < 1) return true;
        // One byte per node (0 below, 1 above): an element's corners then
        // cost a load each, no shifts and masks. One more byte, below,
        // stands for every node outside the table.
        m_above = (VTubyte*)VTMemAlloc((size_t)m_count + 1);
        if (!m_above) return false;
        m_above[m_count] = 0;
        if (typeid(*base) == typeid(VTPlaneIntersector)) {
            // The plane and the coordinates in locals: through the
            // intersector every node would reload them.
            const VTPlaneIntersector& plane = static_cast<const VTPlaneIntersector&>(intersector);
            Fill<true>(PlaneSides{plane.GetPlaneNormal(), plane.GetPlaneConstant(), plane.GetCoordinates()->GetData()});
        } else {
            const VTIsoSurfaceIntersector& iso = static_cast<const VTIsoSurfaceIntersector&>(intersector);
            Fill<false>([&iso](int node) { return iso.VTIsoSurfaceIntersector::IsNodeAbove(node, node, node); });
        }
        return true;
    }
    bool Ready() const { return m_above != nullptr; }
    // The side of every node in the table (isAbove(node) for each, called
    // without a virtual call per node; with Eight, isAbove.Eight(node, out)
    // for eight nodes at a time where it can).
    template <bool Eight, class IsAbove>
    void Fill(const IsAbove& isAbove) {
        // Ranges of 64 nodes at a time that whichever thread is free takes
        // in turn: a thread that starts late or is held up by the machine's
        // other work delays no fixed share.
        const int count = m_count;
        VTubyte* const above = m_above;
        const int parts = VTGetNumParallelParts(count);
        const int lines = (int)(((long long)count + 63) / 64);
        const int tasks = parts * 4 < lines ? parts * 4 : lines;
        VTRunParallelTasks(tasks, parts, [&isAbove, above, count, lines, tasks](int task) {
            // A copy of the test in a local: through the reference every
            // node would reload what it holds.
            const IsAbove test = isAbove;
            const long long lastNode = 64LL * VTParallelPartStart(lines, tasks, task + 1);
            const int last = lastNode < count ? (int)lastNode : count;
            // Eight sides are worked out before they are stored: a byte
            // store could alias the intersector's members and would make
            // every node reload them.
            for (int node = 64 * VTParallelPartStart(lines, tasks, task); node < last; node += 8) {
                const int end = last - node < 8 ? last - node : 8;
                if constexpr (Eight) {
                    if (end == 8) {
                        test.Eight(node, above + node);
                        continue;
                    }
                }
                bool sides[8];
                for (int b = 0; b < 8; b++)
                    sides[b] = b < end && test(node + b);
                for (int b = 0; b < end; b++) above[node + b] = sides[b] ? 1 : 0;
            }
        });
    }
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
    VTubyte* m_above = nullptr;
    int m_count = 0;
};

// The room kept buffers grow to: a quarter more than asked for (at most the
// largest count).
int Roomy(int n)
{
    const long long roomy = (long long)n + n / 4;
    return roomy > INT_MAX ? INT_MAX : (int)roomy;
}

// Makes the chunk's arrays hold at least the given counts (the value arrays
// only when asked for), with a quarter more when they grow; their counts
// are not used.
bool HoldAtLeast(VTIntersectionChunk& chunk, int numPolygons, int numPoints, bool withScalar, bool withVector,
                 bool withSecond)
{
    auto hold = [](VTArray& a, int n) {
        if (n < 1) n = 1;
        return a.GetCapacity() >= n || a.Alloc(Roomy(n));
    };
    if (withScalar && !chunk.scalars && !(chunk.scalars = VTNew<VTFloatArray>())) return false;
    if (withVector && !chunk.vectors && !(chunk.vectors = VTNew<VTVectorArray>())) return false;
    if (withSecond && !chunk.seconds && !(chunk.seconds = VTNew<VTFloatArray>())) return false;
    return hold(chunk.points, numPoints) && hold(chunk.nearestNodes, numPoints) && hold(chunk.connects, numPoints) &&
           hold(chunk.polygonSizes, numPolygons) && hold(chunk.polygonElements, numPolygons) &&
           (!withScalar || hold(*chunk.scalars, numPoints)) && (!withVector || hold(*chunk.vectors, numPoints)) &&
           (!withSecond || hold(*chunk.seconds, numPoints));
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

// Prefetches of what cutting a listed element reads, issued some items
// ahead of its cut in three steps: its start, then its connectivity (by the
// start, fetched by then), then the coordinates and the per-node values of
// the corners of its cut edges (by the connectivity). Cut elements lie far
// apart in memory, so without them each of these reads misses the cache in
// turn. Only what the cut reads anyway is read here: the start of a listed
// element and the corner nodes the counting pass classified; a node outside
// an array is not fetched.
class CutPrefetch {
public:
    CutPrefetch(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector)
        : m_elements(elements),
          m_starts(elements.GetElementStarts().GetData()),
          m_connects(elements.GetConnects().GetData()) {
        const VTVectorArray* coordinates = intersector.GetCoordinates();
        m_coordinates = coordinates ? coordinates->GetData() : nullptr;
        m_numCoordinates = coordinates ? (unsigned)coordinates->GetNumItems() : 0u;
        const VTFloatArray* valuesA = intersector.GetMappingA() == 1 ? intersector.GetValuesA() : nullptr;
        m_valuesA = valuesA ? valuesA->GetData() : nullptr;
        m_numValuesA = valuesA ? (unsigned)valuesA->GetNumItems() : 0u;
        // An iso surface reads its own values per node, which are often the
        // carried ones too.
        const VTSurfaceIntersector* base = &intersector;
        const VTFloatArray* iso = typeid(*base) == typeid(VTIsoSurfaceIntersector) && intersector.GetMappingA() == 1
                                      ? static_cast<const VTIsoSurfaceIntersector&>(intersector).GetIsoValues()
                                      : nullptr;
        if (iso == valuesA) iso = nullptr;
        m_iso = iso ? iso->GetData() : nullptr;
        m_numIso = iso ? (unsigned)iso->GetNumItems() : 0u;
    }
    void Start(int element) const { __builtin_prefetch(m_starts + element); }
    void Connectivity(int element) const {
        // The address only: a start outside the connectivity is not read.
        const uintptr_t first = (uintptr_t)m_connects + sizeof(int) * (uintptr_t)(unsigned)m_starts[element];
        __builtin_prefetch((const void*)first);
        __builtin_prefetch((const void*)(first + sizeof(int) * 7));
    }
    void Corners(int element, int edgeMask) const {
        const int type = m_elements.GetElementType(element);
        if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) return;
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        if (!rec.pEdges || rec.iNumCornerNodes <= 0) return;
        unsigned corners = 0;
        for (unsigned bits = (unsigned)edgeMask; bits; bits &= bits - 1) {
            const int edge = __builtin_ctz(bits);
            if (edge >= rec.iNumEdges) break;
            corners |= (1u << rec.pEdges[edge][0]) | (1u << rec.pEdges[edge][1]);
        }
        corners &= (1u << rec.iNumCornerNodes) - 1u;
        const int* nodes = m_connects + m_starts[element];
        for (; corners; corners &= corners - 1) {
            const unsigned node = (unsigned)nodes[__builtin_ctz(corners)];
            if (node < m_numCoordinates) __builtin_prefetch(m_coordinates + node);
            if (node < m_numValuesA) __builtin_prefetch(m_valuesA + node);
            if (node < m_numIso) __builtin_prefetch(m_iso + node);
        }
    }

private:
    const VTDataFEMElements& m_elements;
    const int* m_starts;
    const int* m_connects;
    const VTVector* m_coordinates;
    unsigned m_numCoordinates;
    const float* m_valuesA;
    unsigned m_numValuesA;
    const float* m_iso;
    unsigned m_numIso;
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
                                                  int* edgeMask)
{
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
                                                 int* edgeMask)
{
    if (ClassifyElement(elements, intersector, sides, flags, mask, value, element, edgeMask) < 2) return 0;
    const int count = PolygonSize(elements, element, *edgeMask);
    return count < 2 ? 0 : count;
}

}  // namespace

bool GeneratePolygons(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector,
                      const VTUbyteArray* elementFlags, VTubyte mask, VTubyte value, VTVectorArray& points,
                      VTIntArray& connects, VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                      VTFloatArray* scalarOut, VTVectorArray* vectorOut, VTFloatArray* secondOut)
{
    const int n = elements.GetNumElements();
    if (n < 1) return true;

    // The outputs start empty, sized for the polygons once they are counted.
    auto size = [&](int numPolygons, int numPoints) {
        const int p = numPolygons > 16 ? numPolygons : 16;
        const int v = numPoints > 16 ? numPoints : 16;
        return points.Alloc(v, v) && connects.Alloc(v, v) && polygonSizes.Alloc(p, p) &&
               polygonElements.Alloc(p, p) && (!scalarOut || scalarOut->Alloc(v, v)) &&
               (!vectorOut || vectorOut->Alloc(v, v)) && (!secondOut || secondOut->Alloc(v, v));
    };

    // Without node coordinates no cut point can be placed: nothing is cut
    // (this is no allocation failure).
    const int numNodes = intersector.GetNumNodes();
    if (numNodes < 1) return size(0, 0);
    NodeSides sides;
    if (!sides.Build(intersector)) return false;
    const VTubyte* flags = (elementFlags && elementFlags->GetNumItems() >= n) ? elementFlags->GetData() : nullptr;

    // The cut buffers stay with the thread for its next cut (up to a size):
    // fresh memory costs a page fault per page on its first touch, on a
    // loaded machine more than the whole cut of a small model.
    thread_local std::unique_ptr<VTIntersectionChunk> kept;
    thread_local std::unique_ptr<MergeScratch> keptScratch;
    if (!kept) kept.reset(VTNew<VTIntersectionChunk>());
    if (!keptScratch) keptScratch.reset(VTNew<MergeScratch>());
    if (!kept || !keptScratch || !keptScratch->HoldCutItems(n)) return false;
    VTIntersectionChunk& cut = *kept;
    MergeScratch& scratch = *keptScratch;
    struct Trim {
        std::unique_ptr<VTIntersectionChunk>& chunk;
        std::unique_ptr<MergeScratch>& scratch;
        ~Trim() {
            if (chunk && chunk->points.GetCapacity() > (1 << 18)) {
                chunk.reset();
                scratch.reset();
            } else if (scratch && scratch->cutItemCapacity > (1 << 18)) {
                // The list of a model of millions of elements is not kept
                // either (a byte per element).
                scratch->FreeCutItems();
            }
        }
    } trim{kept, keptScratch};

    // Two passes over element ranges that whichever thread is free takes in
    // turn: the first counts the polygons and points of the cut elements and
    // lists them with their cut edges (in the range's room of the kept cut
    // list, see kListShare), the second cuts the listed elements (or, in a
    // range whose cut elements outgrew its room, every cut element of the
    // range again) into each range's own place in buffers sized by the
    // counts. Nothing is allocated while threads run. The points are then
    // merged and numbered (below) so that the result is the one of a single
    // thread. A range is whole blocks of 512 elements.
    const int kBlock = 512;
    const int blocks = (int)(((long long)n + kBlock - 1) / kBlock);
    const int parts = VTGetNumParallelParts(n);
    int tasks = n / 4096;
    if (tasks < parts * 4) tasks = parts * 4;
    if (tasks > 65536) tasks = 65536;
    if (tasks > blocks) tasks = blocks;
    auto taskStart = [&](int task) {
        const long long first = (long long)VTParallelPartStart(blocks, tasks, task) * kBlock;
        return first < n ? (int)first : n;
    };
    VTIntArray taskPolygons, taskPoints;
    if (!taskPolygons.Alloc(tasks + 1, -1, true) || !taskPoints.Alloc(tasks + 1, -1, true)) return false;
    CutItem* const cutItems = scratch.cutItems;

    // With the side table, most elements are dismissed by the sum of their
    // corners' sides, for the types of 4, 6 and 8 corners (per type: its
    // corner count for that test, 1 for a type classified in full, 0 for a
    // type that is never cut); only the others are classified in full.
    VTubyte quickTest[VT_NUM_ELEMENT_TYPES];
    for (int type = 0; type < VT_NUM_ELEMENT_TYPES; type++) {
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        const int corners = rec.iNumCornerNodes;
        quickTest[type] = corners <= 0 || !rec.pEdges ? 0 : corners == 4 || corners == 6 || corners == 8 ? corners : 1;
    }
    VTRunParallelTasks(tasks, parts, [&](int task) {
        const int first = taskStart(task), last = taskStart(task + 1);
        CutItem* const list = cutItems + first / kListShare;
        const int room = last / kListShare - first / kListShare;
        int numPolygons = 0, numPoints = 0;
        // Lists an element that passed the filter when it makes a polygon.
        auto take = [&](int e) {
            int edgeMask;
            const int count = CutPolygonSize(elements, intersector, sides, nullptr, 0, 0, e, &edgeMask);
            if (count == 0) return;
            if (numPolygons < room) {
                list[numPolygons].element = e;
                list[numPolygons].edgeMask = edgeMask;
            }
            numPolygons++;
            numPoints += count;
        };
        // What the loop reads in locals: through references, every store to
        // the list would make it reload them.
        const VTubyte* const filter = flags;
        const VTubyte filterMask = mask, filterValue = value;
        if (!sides.Ready()) {
            for (int e = first; e < last; e++)
                if (!filter || (filter[e] & filterMask) == filterValue) take(e);
        } else {
            const int* const starts = elements.GetElementStarts().GetData();
            const int* const connects = elements.GetConnects().GetData();
            const NodeSides::QuickTest test(sides);
            const VTubyte* const quick = quickTest;
            const VTDataFEMElements& els = elements;
            for (int e = first; e < last; e++) {
                if (filter && (filter[e] & filterMask) != filterValue) continue;
                const int type = els.GetElementType(e);
                const int corners = (unsigned)type < (unsigned)VT_NUM_ELEMENT_TYPES ? quick[type] : 0;
                if (__builtin_expect(corners == 8, 1)) {
                    if (!test.MaybeCut<8>(connects + starts[e])) continue;
                } else if (corners == 4) {
                    if (!test.MaybeCut<4>(connects + starts[e])) continue;
                } else if (corners == 6) {
                    if (!test.MaybeCut<6>(connects + starts[e])) continue;
                } else if (corners == 0) {
                    continue;
                }
                take(e);
            }
        }
        taskPolygons[task] = numPolygons;
        taskPoints[task] = numPoints;
    });

    // Each range's first polygon and point (the counts become the starts).
    long long totalPolygons = 0, totalPoints = 0;
    for (int task = 0; task <= tasks; task++) {
        const int polygonCount = task < tasks ? taskPolygons[task] : 0;
        const int pointCount = task < tasks ? taskPoints[task] : 0;
        taskPolygons[task] = (int)totalPolygons;
        taskPoints[task] = (int)totalPoints;
        totalPolygons += polygonCount;
        totalPoints += pointCount;
        if (totalPoints > INT_MAX) return false;
    }

    const bool withScalar = intersector.GetValuesA() && scalarOut;
    const bool withVector = intersector.GetVectors() && vectorOut;
    const bool withSecond = intersector.GetValuesB() && secondOut;
    if (totalPoints == 0) return size(0, 0);
    if (!HoldAtLeast(cut, (int)totalPolygons, (int)totalPoints, withScalar, withVector, withSecond) ||
        !scratch.HoldPoints((int)totalPoints))
        return false;
    VTBoundingBox box;
    intersector.GetBoundingBox(box);
    const float diagonal = box.IsValid() ? box.GetDiagonalLength() : 0.0f;
    const float tolerance = (diagonal * 1e-30f) * (diagonal * 1e-30f);
    MergeKeys keys;
    keys.Init(numNodes, tolerance);
    const int mappingA = intersector.GetMappingA();
    // Buckets of nodes that the merge splits the points into: enough that a
    // bucket's table stays in a core's cache (about 2,000 points each), and
    // with threads a few per thread, so that a bucket with many points
    // delays no fixed share.
    const long long wantedBuckets = parts > 1 && totalPoints / 2048 < 4 * parts ? 4 * parts : totalPoints / 2048;
    int bucketBits = 0;
    while ((1LL << bucketBits) < wantedBuckets && bucketBits < 6) bucketBits++;
    const int buckets = 1 << bucketBits;
    // Per range: where each bucket's points start in the order, and the
    // end of the last one (points that merge with nothing are left out).
    VTIntArray segmentArray, newCountArray;
    if (!segmentArray.Alloc(tasks * (buckets + 1), -1, true) || !newCountArray.Alloc(buckets * tasks + 1, -1, true))
        return false;

    VTVector* const cutPoints = cut.points.GetData();
    const int* const cutNodes = cut.nearestNodes.GetData();
    int* const cutConnects = cut.connects.GetData();
    int* const order = scratch.order.GetData();
    MergeVertex* const vertices = scratch.vertices;
    int* const target = scratch.target.GetData();
    int* const segments = segmentArray.GetData();
    int* const newCounts = newCountArray.GetData();

    // Each bucket's place in the merge's buffers, fixed before the threads
    // start: a stretch of results for half as many vertices again as a
    // bucket gets on average, and a table of slots (a power of two) above
    // that. A bucket with more vertices than that, or more keys than half
    // its slots, stops and is merged again afterwards in a place of its size
    // (all points nearest to a few nodes, say).
    const long long average = (totalPoints + buckets - 1) / buckets;
    const long long planned = average + average / 2 + 64;
    long long plannedSlots = 4;
    while (plannedSlots <= planned) plannedSlots *= 2;
    if (planned * buckets > INT_MAX || plannedSlots * buckets > INT_MAX) return false;
    VTIntArray resultStartArray;
    VTUbyteArray overflowArray;
    if (!resultStartArray.Alloc(tasks * buckets, -1, true) || !overflowArray.Alloc(buckets, -1, true) ||
        !scratch.HoldResults((int)(planned * buckets)) || !scratch.HoldSlots((size_t)(plannedSlots * buckets)))
        return false;
    // Per bucket, where each range's results start: a bucket writes only
    // its own stretch (one item per range), so that buckets merged side by
    // side write the same cache line only when there are few ranges.
    int* const resultStart = resultStartArray.GetData();
    VTubyte* const overflow = overflowArray.GetData();

    // Range states: 0 waiting, 1 cut, 2 not as counted (never for a
    // deterministic intersector: the cut fails).
    std::unique_ptr<std::atomic<int>[]> state(VTNewArray<std::atomic<int>>((size_t)tasks));
    if (!state) return false;
    for (int task = 0; task < tasks; task++) state[task].store(0, std::memory_order_relaxed);

    // A range is cut into its own place, then its polygon vertices are sorted
    // by bucket (a counting sort within the range, keeping their order within
    // each bucket). A vertex's point is at the range's first point plus its
    // connect.
    // How many items ahead the cut fetches each step (see CutPrefetch).
    const int kPrefetchStart = 12, kPrefetchConnectivity = 8, kPrefetchCorners = 4;
    auto cutRange = [&](int task) {
        const int point = taskPoints[task], polygon = taskPolygons[task];
        CutSlice s;
        s.points = cutPoints + point;
        s.nearestNodes = cut.nearestNodes.GetData() + point;
        s.connects = cutConnects + point;
        s.polygonSizes = cut.polygonSizes.GetData() + polygon;
        s.polygonElements = cut.polygonElements.GetData() + polygon;
        s.scalars = withScalar ? cut.scalars->GetData() + point : nullptr;
        s.vectors = withVector ? cut.vectors->GetData() + point : nullptr;
        s.seconds = withSecond ? cut.seconds->GetData() + point : nullptr;
        s.pointCapacity = taskPoints[task + 1] - point;
        SliceSink sink(s);
        const int first = taskStart(task), last = taskStart(task + 1);
        const CutItem* const list = cutItems + first / kListShare;
        const int numItems = taskPolygons[task + 1] - polygon;
        // One polygon into the slice; false when it does not fit the count.
        auto cutElement = [&](int e, int edgeMask) {
            const int count = BuildElementPolygon(elements, intersector, e, edgeMask, sink);
            if (count < 2) return false;
            s.polygonSizes[s.numPolygons] = (VTubyte)count;
            s.polygonElements[s.numPolygons++] = e;
            return true;
        };
        bool ok = true;
        if (numItems > last / kListShare - first / kListShare) {
            // More cut elements than the range's room: classified again (as
            // counted, so that an element that made no polygon then makes
            // none now).
            for (int e = first; ok && e < last; e++) {
                int edgeMask;
                if (CutPolygonSize(elements, intersector, sides, flags, mask, value, e, &edgeMask) == 0) continue;
                ok = s.numPolygons < numItems && cutElement(e, edgeMask);
            }
        } else {
            const CutPrefetch prefetch(elements, intersector);
            for (int i = 0; i < numItems && i < kPrefetchStart; i++) {
                prefetch.Start(list[i].element);
                if (i < kPrefetchConnectivity) prefetch.Connectivity(list[i].element);
            }
            for (int i = 0; ok && i < numItems; i++) {
                if (i + kPrefetchStart < numItems) prefetch.Start(list[i + kPrefetchStart].element);
                if (i + kPrefetchConnectivity < numItems)
                    prefetch.Connectivity(list[i + kPrefetchConnectivity].element);
                if (i + kPrefetchCorners < numItems)
                    prefetch.Corners(list[i + kPrefetchCorners].element, list[i + kPrefetchCorners].edgeMask);
                ok = cutElement(list[i].element, list[i].edgeMask);
            }
        }
        ok = ok && s.numPoints == s.pointCapacity && s.numPolygons == numItems;
        if (!ok) {
            state[task].store(2, std::memory_order_release);
            return;
        }
        int* const segment = segments + task * (buckets + 1);
        int counts[64 + 1] = {0};
        // target[] holds a vertex's bucket (as -1 - bucket) until the
        // numbering below; a vertex that merges with nothing is a point of
        // its own.
        int* const own = target + point;
        for (int i = 0; i < s.numPoints; i++) {
            const int d = point + s.connects[i];
            const int node = cutNodes[d];
            if (keys.Mergeable(node, cutPoints[d])) {
                const int b = (int)MergeKeys::Bucket(node, bucketBits);
                own[i] = -1 - b;
                counts[b]++;
            } else {
                own[i] = point + i;
            }
        }
        int start = point;
        for (int b = 0; b < buckets; b++) {
            segment[b] = start;
            start += counts[b];
            counts[b] = segment[b];
        }
        segment[buckets] = start;
        for (int i = 0; i < s.numPoints; i++) {
            if (own[i] < 0) {
                const int j = counts[-1 - own[i]]++;
                const int d = point + s.connects[i];
                order[j] = point + i;
                vertices[j].position = cutPoints[d];
                vertices[j].node = cutNodes[d];
            }
        }
        state[task].store(1, std::memory_order_release);
    };

    // A bucket merges its vertices in output order (range after range, each
    // once it is cut) and writes only to its own stretches: the results (per
    // vertex the first vertex of the point it merges with, itself for a new
    // point), the chains of the keys' points (in the order of the results)
    // and the vertices of the chained points. Vertices next to each other in
    // the output are in different buckets; written in that order, threads
    // would share cache lines. False when the bucket outgrows its place (or
    // a range failed).
    const int kMergeAhead = 3;
    auto mergeBucket = [&](int b, int result, int resultEnd, MergeSlot* slots, unsigned capacity) {
        int* const newCount = newCounts + b * tasks;
        int* const merged = scratch.merged.GetData();
        int* const chain = scratch.next.GetData();
        int* const chained = scratch.chained.GetData();
        const BucketTable table(slots, capacity);
        unsigned keysLeft = capacity / 2;
        for (int task = 0; task < tasks; task++) {
            int done;
            while ((done = state[task].load(std::memory_order_acquire)) == 0) std::this_thread::yield();
            if (done != 1) return false;
            // The bucket's vertices of a range some ranges ahead, when it is
            // cut already: another core wrote them, so their first read
            // would wait for that core's cache.
            const int ahead = task + kMergeAhead;
            if (ahead < tasks && state[ahead].load(std::memory_order_acquire) == 1) {
                const int* aheadSegment = segments + ahead * (buckets + 1);
                const int from = aheadSegment[b], to = aheadSegment[b + 1];
                if (from < to) {
                    __builtin_prefetch(vertices + from);
                    __builtin_prefetch(vertices + to - 1);
                    __builtin_prefetch(order + from);
                }
            }
            const int* segment = segments + task * (buckets + 1);
            if (result + (segment[b + 1] - segment[b]) > resultEnd) return false;
            resultStart[b * tasks + task] = result;
            int added = 0;
            for (int j = segment[b]; j < segment[b + 1]; j++, result++) {
                const VTVector p = vertices[j].position;
                const int node = vertices[j].node;
                double cells[3][3];
                int numCells[3];
                for (int c = 0; c < 3; c++) keys.Cells(p[c], cells[c], numCells[c]);
                const double ownCell[3] = {cells[0][0], cells[1][0], cells[2][0]};
                const unsigned long long ownHash = MergeKeys::Hash(node, ownCell);
                MergeSlot& ownSlot = table.Lookup(node, ownHash);
                int best = -1;
                for (int q = ownSlot.head; q > best; q = chain[q])
                    if (keys.Within(vertices[chained[q]].position, p)) {
                        best = q;
                        break;
                    }
                for (int x = 0; x < numCells[0]; x++)
                    for (int y = 0; y < numCells[1]; y++)
                        for (int z = 0; z < numCells[2]; z++) {
                            if (x == 0 && y == 0 && z == 0) continue;
                            const double cell[3] = {cells[0][x], cells[1][y], cells[2][z]};
                            for (int q = table.Lookup(node, MergeKeys::Hash(node, cell)).head; q > best; q = chain[q])
                                if (keys.Within(vertices[chained[q]].position, p)) {
                                    best = q;
                                    break;
                                }
                        }
                if (best >= 0) {
                    merged[result] = merged[best];
                    continue;
                }
                merged[result] = order[j];
                added++;
                if (ownSlot.head < 0) {
                    if (keysLeft == 0) return false;
                    keysLeft--;
                    ownSlot.node = node;
                    ownSlot.hash = ownHash;
                }
                chain[result] = ownSlot.head;
                chained[result] = j;
                ownSlot.head = result;
            }
            newCount[task] = added;
        }
        return true;
    };

    // One run: whichever thread is free cuts the next range; once every
    // range is taken, the threads take the buckets, which wait for ranges
    // still being cut (never for a range nobody runs).
    std::atomic<int> next{0};
    VTRunParallel(parts, [&](int) {
        for (int item = next++; item < tasks + buckets; item = next++) {
            if (item < tasks) {
                cutRange(item);
                continue;
            }
            const int b = item - tasks;
            overflow[b] = mergeBucket(b, (int)(b * planned), (int)((b + 1) * planned),
                                      scratch.slots + (size_t)b * (size_t)plannedSlots, (unsigned)plannedSlots)
                              ? 0
                              : 1;
        }
    });
    for (int task = 0; task < tasks; task++)
        if (state[task].load(std::memory_order_relaxed) != 1) return false;

    // The buckets that outgrew their place, merged again in places of their
    // size after the others' results.
    int numOverflows = 0;
    long long resultsEnd = planned * buckets, slotsNeeded = 0;
    VTIntArray redoArray;
    if (!redoArray.Alloc(buckets * 3, -1, true)) return false;
    int* const redo = redoArray.GetData();  // per bucket again: bucket, first result, slot capacity
    for (int b = 0; b < buckets; b++) {
        if (!overflow[b]) continue;
        long long count = 0;
        for (int task = 0; task < tasks; task++) {
            const int* segment = segments + task * (buckets + 1);
            count += segment[b + 1] - segment[b];
        }
        long long capacity = 4;
        while (capacity <= 2 * count) capacity *= 2;
        if (resultsEnd + count > INT_MAX || slotsNeeded + capacity > INT_MAX) return false;
        redo[3 * numOverflows] = b;
        redo[3 * numOverflows + 1] = (int)resultsEnd;
        redo[3 * numOverflows + 2] = (int)capacity;
        resultsEnd += count;
        slotsNeeded += capacity;
        numOverflows++;
    }
    if (numOverflows > 0) {
        if (!scratch.HoldResults((int)resultsEnd) || !scratch.HoldSlots((size_t)slotsNeeded)) return false;
        VTIntArray slotBase;
        if (!slotBase.Alloc(numOverflows, -1, true)) return false;
        for (int i = 0, base = 0; i < numOverflows; base += redo[3 * i + 2], i++) slotBase[i] = base;
        std::atomic<bool> redone{true};  // every bucket fits its place now
        VTRunParallelTasks(numOverflows, parts, [&](int i) {
            const int b = redo[3 * i], first = redo[3 * i + 1];
            const int end = i + 1 < numOverflows ? redo[3 * i + 4] : (int)resultsEnd;
            if (!mergeBucket(b, first, end, scratch.slots + slotBase[i], (unsigned)redo[3 * i + 2])) redone = false;
        });
        if (!redone) return false;
    }
    int* const merged = scratch.merged.GetData();

    // Each range's first output point: the new points of the ranges before
    // it, in both buckets and points of their own.
    VTIntArray newStartArray;
    if (!newStartArray.Alloc(tasks + 1, -1, true)) return false;
    int* const newStart = newStartArray.GetData();
    long long numNew = 0;
    for (int task = 0; task < tasks; task++) {
        newStart[task] = (int)numNew;
        const int* segment = segments + task * (buckets + 1);
        numNew += taskPoints[task + 1] - taskPoints[task] - (segment[buckets] - segment[0]);
        for (int b = 0; b < buckets; b++) numNew += newCounts[b * tasks + task];
    }
    newStart[tasks] = (int)numNew;

    // The outputs, sized for what they get: the merged points (and their
    // values), every polygon vertex, every polygon.
    const bool scalarPerPoint = withScalar && PerPoint(mappingA);
    const int numScalars =
        !withScalar ? 0 : scalarPerPoint ? (int)numNew : mappingA == 2 ? (int)totalPolygons : (int)totalPoints;
    auto exactly = [](VTArray* a, bool wanted, int count) {
        return !a || (wanted ? a->Alloc(count, count, true) : a->Alloc(16, 16));
    };
    if (!exactly(&points, true, (int)numNew) || !exactly(&connects, true, (int)totalPoints) ||
        !exactly(&polygonSizes, true, (int)totalPolygons) || !exactly(&polygonElements, true, (int)totalPolygons) ||
        !exactly(scalarOut, withScalar, numScalars) || !exactly(vectorOut, withVector, (int)numNew) ||
        !exactly(secondOut, withSecond, (int)numNew))
        return false;
    std::memcpy(polygonSizes.GetData(), cut.polygonSizes.GetData(), (size_t)totalPolygons);
    std::memcpy(polygonElements.GetData(), cut.polygonElements.GetData(), sizeof(int) * (size_t)totalPolygons);

    // The last run: each range numbers its new points in order (in order[],
    // which the buckets no longer need) and writes them out, then writes
    // its vertices' points; a vertex that merges with a point of an earlier
    // range waits until that range is numbered (it has been taken already:
    // ranges are taken in order).
    int* const number = order;
    std::unique_ptr<std::atomic<bool>[]> numbered(VTNewArray<std::atomic<bool>>((size_t)tasks));
    if (!numbered) return false;
    for (int task = 0; task < tasks; task++) numbered[task].store(false, std::memory_order_relaxed);
    VTVector* const outPoints = points.GetData();
    int* const outConnects = connects.GetData();
    float* const outScalars = withScalar ? scalarOut->GetData() : nullptr;
    VTVector* const outVectors = withVector ? vectorOut->GetData() : nullptr;
    float* const outSeconds = withSecond ? secondOut->GetData() : nullptr;
    const float* const cutScalars = withScalar ? cut.scalars->GetData() : nullptr;
    const VTVector* const cutVectors = withVector ? cut.vectors->GetData() : nullptr;
    const float* const cutSeconds = withSecond ? cut.seconds->GetData() : nullptr;
    VTRunParallelTasks(tasks, parts, [&](int task) {
        const int first = taskPoints[task], last = taskPoints[task + 1];
        const int* segment = segments + task * (buckets + 1);
        for (int b = 0; b < buckets; b++)
            for (int j = segment[b], result = resultStart[b * tasks + task]; j < segment[b + 1]; j++, result++)
                target[order[j]] = merged[result];
        int next = newStart[task];
        for (int k = first; k < last; k++) {
            if (target[k] != k) continue;
            const int d = first + cutConnects[k];
            number[k] = next;
            outPoints[next] = cutPoints[d];
            if (scalarPerPoint) outScalars[next] = cutScalars[d];
            if (outVectors) outVectors[next] = cutVectors[d];
            if (outSeconds) outSeconds[next] = cutSeconds[d];
            next++;
        }
        numbered[task].store(true, std::memory_order_release);
        for (int k = first; k < last; k++) {
            const int q = target[k];
            if (q < first) {
                int range = task - 1;
                while (taskPoints[range] > q) range--;
                while (!numbered[range].load(std::memory_order_acquire)) std::this_thread::yield();
            }
            outConnects[k] = number[q];
        }
        if (withScalar && mappingA == 2) {
            // One value per polygon, taken at its first vertex.
            int position = first;
            for (int polygon = taskPolygons[task]; polygon < taskPolygons[task + 1]; polygon++) {
                outScalars[polygon] = cutScalars[first + cutConnects[position]];
                position += cut.polygonSizes[polygon];
            }
        } else if (withScalar && !scalarPerPoint) {
            for (int k = first; k < last; k++) outScalars[k] = cutScalars[first + cutConnects[k]];
        }
    });
    return true;
}

// ===========================================================================
// Iso-volume boundary

void InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                            const VTVectorArray& nodes, int element, int nodeA, int nodeB, float bound,
                            const VTFloatArray* colourValues, float* colourOut, const VTVectorArray* vectors,
                            VTVector* vectorOut)
{
    auto valueIndex = [&](int node) { return valueMapping == 1 ? node : valueMapping == 2 ? element : -1; };
    auto lookup = [&](const VTFloatArray* array, int node) {
        const int i = valueIndex(node);
        return (array && i >= 0 && i < array->GetNumItems()) ? (*array)[i] : FLT_MAX;
    };
    const float va = lookup(&values, nodeA);
    const float vb = lookup(&values, nodeB);
    // L is the end with the smaller value (b when equal), H the other.
    int lo = nodeB, hi = nodeA;
    float vl = vb, vh = va;
    if (va < vb) {
        lo = nodeA, hi = nodeB;
        vl = va, vh = vb;
    }
    const float t = (vh - vl > 0.0f) ? (bound - vl) / (vh - vl) : 1.0f;
    const VTVector& pl = nodes[lo];
    const VTVector& ph = nodes[hi];
    pointOut = pl + (ph - pl) * t;
    if (colourOut) {
        const float cl = lookup(colourValues, lo), ch = lookup(colourValues, hi);
        *colourOut = (cl >= FLT_MAX || ch >= FLT_MAX) ? FLT_MAX : cl + (ch - cl) * t;
    }
    if (vectorOut) {
        if (vectors && lo < vectors->GetNumItems() && hi < vectors->GetNumItems())
            *vectorOut = (*vectors)[lo] + ((*vectors)[hi] - (*vectors)[lo]) * t;
        else
            *vectorOut = VTUndefinedVector;
    }
}

namespace {

// One point of an emitted triangle: a node of the face or a cut point.
struct BoundaryPoint {
    VTVector position;
    float colour;
    VTVector vector;
};

class BoundaryBuilder {
public:
    BoundaryBuilder(const VTVectorArray& nodes, int valueMapping, const VTFloatArray& rangeValues,
                    const VTFloatArray* colourValues, const VTVectorArray* vectors, float minimum, float maximum,
                    VTVectorArray& pointsOut, VTFloatArray* colourOut, VTVectorArray* vectorsOut,
                    VTIntArray& elementsOut)
        : m_nodes(nodes),
          m_mapping(valueMapping),
          m_values(rangeValues),
          m_colours(colourValues),
          m_vectors(vectors),
          m_min(minimum),
          m_max(maximum),
          m_points(pointsOut),
          m_colourOut(colourOut),
          m_vectorsOut(vectorsOut),
          m_elementsOut(elementsOut) {}

    float Value(const VTFloatArray* array, int element, int node) const {
        const int i = m_mapping == 1 ? node : m_mapping == 2 ? element : -1;
        return (array && i >= 0 && i < array->GetNumItems()) ? (*array)[i] : FLT_MAX;
    }
    bool Inside(float v) const { return m_min <= v && v <= m_max; }
    // The value of an element when the range values are per element.
    float ElementValue(int element) const {
        return element < m_values.GetNumItems() ? m_values[element] : FLT_MAX;
    }

    BoundaryPoint Node(int element, int node) const {
        BoundaryPoint p;
        p.position = m_nodes[node];
        p.colour = Value(m_colours, element, node);
        p.vector = (m_vectors && node < m_vectors->GetNumItems()) ? (*m_vectors)[node] : VTUndefinedVector;
        return p;
    }
    BoundaryPoint Cut(int element, int a, int b, float bound) const {
        BoundaryPoint p;
        InterpolateAtEdgeValue(p.position, m_mapping, m_values, m_nodes, element, a, b, bound, m_colours,
                               &p.colour, m_vectors, &p.vector);
        return p;
    }

    bool Emit(int element, const BoundaryPoint& p0, const BoundaryPoint& p1, const BoundaryPoint& p2) {
        const BoundaryPoint* corners[3] = {&p0, &p1, &p2};
        for (const BoundaryPoint* p : corners) {
            if (!Append(m_points, p->position)) return false;
            if (m_colourOut && m_colours && m_mapping != 6 && !Append(*m_colourOut, p->colour)) return false;
            if (m_vectorsOut && m_vectors && !Append(*m_vectorsOut, p->vector)) return false;
        }
        if (m_colourOut && m_colours && m_mapping == 6) {
            const float c = (element < m_colours->GetNumItems()) ? (*m_colours)[element] : FLT_MAX;
            if (!Append(*m_colourOut, c)) return false;
        }
        return Append(m_elementsOut, element);
    }

    // Clips the triangle of face nodes n[0..2] to the range.
    bool Clip(int element, const int n[3]) {
        int inside[3], above[3], below[3];
        int ni = 0, na = 0, nb = 0;
        for (int i = 0; i < 3; i++) {
            const float v = Value(&m_values, element, n[i]);
            if (v > m_max)
                above[na++] = n[i];
            else if (v < m_min)
                below[nb++] = n[i];
            else if (Inside(v))
                inside[ni++] = n[i];
            else
                above[na++] = n[i];  // NaN: outside
        }
        const float lo = m_min, hi = m_max;
        if (ni == 3) return Emit(element, Node(element, n[0]), Node(element, n[1]), Node(element, n[2]));
        if (ni == 2) {
            const int o = na ? above[0] : below[0];
            const float bound = na ? hi : lo;
            const BoundaryPoint i0 = Node(element, inside[0]), i1 = Node(element, inside[1]);
            const BoundaryPoint e0 = Cut(element, inside[0], o, bound), e1 = Cut(element, inside[1], o, bound);
            return Emit(element, i0, e0, e1) && Emit(element, i0, i1, e1);
        }
        if (ni == 1) {
            const BoundaryPoint i = Node(element, inside[0]);
            if (na == 2 || nb == 2) {
                const int* o = na == 2 ? above : below;
                const float bound = na == 2 ? hi : lo;
                return Emit(element, Cut(element, inside[0], o[0], bound), Cut(element, inside[0], o[1], bound), i);
            }
            const int u = above[0], d = below[0];
            const BoundaryPoint eIUmax = Cut(element, inside[0], u, hi);
            const BoundaryPoint eDUmax = Cut(element, d, u, hi);
            const BoundaryPoint eDUmin = Cut(element, d, u, lo);
            const BoundaryPoint eIDmin = Cut(element, inside[0], d, lo);
            return Emit(element, i, eIUmax, eDUmax) && Emit(element, i, eDUmin, eDUmax) &&
                   Emit(element, i, eIDmin, eDUmin);
        }
        if (na == 0 || nb == 0) return true;  // all on one side
        // Both above and below: G is the single vertex of its side.
        int g, r, s;
        if (nb == 1) {
            g = below[0], r = above[0], s = above[1];
        } else {
            g = above[0], r = below[0], s = below[1];
        }
        const BoundaryPoint gRmin = Cut(element, g, r, lo), gRmax = Cut(element, g, r, hi);
        const BoundaryPoint gSmin = Cut(element, g, s, lo), gSmax = Cut(element, g, s, hi);
        return Emit(element, gRmin, gRmax, gSmin) && Emit(element, gRmax, gSmax, gSmin);
    }

private:
    const VTVectorArray& m_nodes;
    int m_mapping;
    const VTFloatArray& m_values;
    const VTFloatArray* m_colours;
    const VTVectorArray* m_vectors;
    float m_min, m_max;
    VTVectorArray& m_points;
    VTFloatArray* m_colourOut;
    VTVectorArray* m_vectorsOut;
    VTIntArray& m_elementsOut;
};

}  // namespace

bool ComputeIsoVolumeBoundary(const VTDataFEMElements& elements, const VTVectorArray& nodes, int rangeMode,
                              float minimum, float maximum, int valueMapping, const VTFloatArray* rangeValues,
                              const VTFloatArray* colourValues, const VTVectorArray* vectors,
                              VTVectorArray& pointsOut, VTFloatArray* colourOut, VTVectorArray* vectorsOut,
                              VTIntArray& elementsOut)
{
    const int n = elements.GetNumElements();
    if (n < 1 || !rangeValues) return pointsOut.GetNumItems() > 0;
    const int numConnects = elements.GetConnects().GetNumItems();
    if (numConnects < 3) return false;

    // A failed allocation is reported and leaves the outputs as they were,
    // so that a caller never takes a partial boundary for a whole one.
    const int firstPoint = pointsOut.GetNumItems();
    const int firstColour = colourOut ? colourOut->GetNumItems() : 0;
    const int firstVector = vectorsOut ? vectorsOut->GetNumItems() : 0;
    const int firstElement = elementsOut.GetNumItems();
    auto fail = [&](int line) {
        pointsOut.Remove(firstPoint, pointsOut.GetNumItems() - firstPoint);
        if (colourOut) colourOut->Remove(firstColour, colourOut->GetNumItems() - firstColour);
        if (vectorsOut) vectorsOut->Remove(firstVector, vectorsOut->GetNumItems() - firstVector);
        if (elementsOut.GetNumItems() > firstElement) elementsOut.Resize(firstElement, elementsOut.GetGrowBy(), true);
        return VTAllocError("VTDataFEMPart::ComputeIsoVolumeBoundary()", "VTODataFEMGeometry", line);
    };

    const int grow = numConnects > 3 ? numConnects : 3;
    if (!pointsOut.Resize(pointsOut.GetNumItems() + numConnects, grow, false)) return fail(__LINE__);
    if (colourOut && !colourOut->Resize(colourOut->GetNumItems() + numConnects, grow, false)) return fail(__LINE__);
    if (vectorsOut && !vectorsOut->Resize(vectorsOut->GetNumItems() + numConnects, grow, false))
        return fail(__LINE__);
    if (!elementsOut.Resize(elementsOut.GetNumItems() + numConnects / 3, grow / 3, false)) return fail(__LINE__);

    BoundaryBuilder builder(nodes, valueMapping, *rangeValues, colourValues, vectors, minimum, maximum, pointsOut,
                            colourOut, vectorsOut, elementsOut);
    const int numNodes = nodes.GetNumItems();
    const int* connects = elements.GetConnects().GetData();

    for (int e = 0; e < n; e++) {
        const int type = elements.GetElementType(e);
        if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) continue;
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        if (rec.iNumFaces <= 1 || !rec.pFaces) continue;
        const int* elementNodes = connects + elements.GetElementNodeStart(e);
        const bool rangeInside = rangeMode == 2 && builder.Inside(builder.ElementValue(e));
        if (rangeMode == 2 && !rangeInside) continue;

        for (int f = 0; f < rec.iNumFaces; f++) {
            // -1 for an outer face and without neighbour information.
            int neighbour = -1;
            elements.GetNeighbour(e, f, &neighbour);
            const int size = rec.pFaces[f][0];
            int face[8];
            bool valid = size >= 3;
            for (int j = 0; j < size; j++) {
                face[j] = elementNodes[rec.pFaces[f][1 + j]];
                if (face[j] < 0 || face[j] >= numNodes) valid = false;
            }
            if (!valid) continue;

            bool emitAll;
            if (rangeMode == 2) {
                if (neighbour >= 0 && neighbour < n && builder.Inside(builder.ElementValue(neighbour)))
                    continue;
                emitAll = true;
            } else {
                if (neighbour >= 0) continue;
                emitAll = true;
                for (int j = 0; j < size && emitAll; j++)
                    emitAll = builder.Inside(builder.Value(rangeValues, e, face[j]));
            }
            for (int j = 0; j + 2 < size; j++) {
                const int tri[3] = {face[0], face[j + 1], face[j + 2]};
                bool ok = emitAll ? builder.Emit(e, builder.Node(e, tri[0]), builder.Node(e, tri[1]),
                                                 builder.Node(e, tri[2]))
                                  : builder.Clip(e, tri);
                if (!ok) return fail(__LINE__);
            }
        }
    }
    return pointsOut.GetNumItems() > 0;
}

}  // namespace VTIntersectionSurface

// ===========================================================================
// The builders of VTDataFEMPart

namespace {

const char* const kGeometrySource = "VTODataFEMGeometry";

// The vertices of a polygon that the face set keeps, as its compacted add
// keeps them (repeats of the vertex before dropped, and a last vertex
// repeating the first): their count, 0 for a polygon refused (fewer than
// three left, or two of a polygon of more). Most polygons keep every vertex
// (`whole`); the others' are written to `compacted`.
inline int KeptVertices(const int* polygon, int size, int* compacted, bool& whole)
{
    bool repeats = size > 0 && polygon[size - 1] == polygon[0];
    for (int i = 1; i < size && !repeats; i++) repeats = polygon[i] == polygon[i - 1];
    whole = !repeats && size > 2;
    if (whole) return size;
    const int count = VTCompactPolygonNodes(polygon, size, true, compacted);
    return count > 2 || (count == 2 && size == 2) ? count : 0;
}

// The values of one compacted polygon's vertices that the compaction keeps
// (as above), copied to out when given: their count.
int KeptVertexValues(const float* values, const int* polygon, int size, float* out)
{
    int lastKept = -1, firstKept = -1, numKept = 0;
    bool keep[256];
    for (int i = 0; i < size; i++) {
        keep[i] = numKept == 0 || polygon[i] != polygon[lastKept];
        if (keep[i]) {
            if (numKept == 0) firstKept = i;
            lastKept = i;
            numKept++;
        }
    }
    if (numKept > 1 && polygon[lastKept] == polygon[firstKept]) {
        keep[lastKept] = false;
        numKept--;
    }
    if (out)
        for (int i = 0; i < size; i++)
            if (keep[i]) *out++ = values[i];
    return numKept;
}

// The face set's arrays from merged polygons: each polygon compacted as
// above and a refused one left out, with its source element; values carried
// per polygon (mapping 2) or per polygon vertex (3) follow, those of refused
// polygons and dropped vertices left out (a value array shorter than its
// polygons keeps what it has). The polygons are split into stretches on the
// threads: a first run counts what each stretch keeps, a second writes it
// at its place in new arrays, which replace the connects and the values.
// False when an allocation fails.
bool CompactPolygons(VTIntArray& connects, const VTUbyteArray& polygonSizes, const VTIntArray& polygonElements,
                     int valueMapping, VTFloatArray*& values, VTIntArray& startsOut, VTIntArray& elementsOut)
{
    const int numPolygons = polygonSizes.GetNumItems();
    const bool perPolygon = values && valueMapping == 2;
    const bool perVertex = values && valueMapping == 3;
    const int numValues = perPolygon || perVertex ? values->GetNumItems() : 0;
    // Each polygon costs a few loads and stores per vertex: worth a thread
    // for fewer items than the usual minimum.
    const int parts = VTGetNumParallelParts(4LL * connects.GetNumItems());
    int tasks = parts > 1 ? parts * 4 : 1;
    if (tasks > numPolygons) tasks = numPolygons > 0 ? numPolygons : 1;
    // Per stretch: its first polygon's first connect, then what it keeps
    // (polygons, connects, values), then where that goes.
    VTIntArray counts;
    if (!counts.Alloc(4 * (tasks + 1), -1, true)) return false;
    int* const firstConnect = counts.GetData();
    int* const keptPolygons = firstConnect + (tasks + 1);
    int* const keptConnects = keptPolygons + (tasks + 1);
    int* const keptValues = keptConnects + (tasks + 1);
    const VTubyte* const sizes = polygonSizes.GetData();
    auto stretch = [&](int task) { return VTParallelPartStart(numPolygons, tasks, task); };
    long long sum = 0;
    for (int task = 0, p = 0; task <= tasks; task++) {
        for (const int end = stretch(task); p < end; p++) sum += sizes[p];
        // The sizes must fit the connects (they always do for the cut's).
        if (sum > connects.GetNumItems()) return false;
        firstConnect[task] = (int)sum;
    }

    // Walks a stretch's polygons: keep(polygon, vertices, size, count, whole,
    // compacted, read) for each kept one, where read is the first of its
    // values (per polygon or per vertex).
    const int* const in = connects.GetData();
    auto walk = [&](int task, auto&& keep) {
        int offset = firstConnect[task];
        int compacted[256];
        for (int p = stretch(task); p < stretch(task + 1); p++) {
            const int size = sizes[p];
            bool whole;
            const int count = KeptVertices(in + offset, size, compacted, whole);
            if (count > 0) keep(p, in + offset, size, count, whole, compacted, perPolygon ? p : offset);
            offset += size;
        }
    };
    // The values a kept polygon keeps, copied to out when given: their count.
    auto keptValuesOf = [&](const int* polygon, int size, bool whole, int read, float* out) {
        if (perPolygon && read < numValues) {
            if (out) *out = values->GetData()[read];
            return 1;
        }
        if (!perVertex || (long long)read + size > numValues) return 0;
        const float* v = values->GetData() + read;
        if (!whole) return KeptVertexValues(v, polygon, size, out);
        if (out)
            for (int i = 0; i < size; i++) out[i] = v[i];
        return size;
    };
    auto run = [&](auto&& fn) { VTRunParallelTasks(tasks, parts, fn); };
    run([&](int task) {
        int polygons = 0, vertices = 0, kept = 0;
        walk(task, [&](int, const int* polygon, int size, int count, bool whole, const int*, int read) {
            polygons++;
            vertices += count;
            kept += keptValuesOf(polygon, size, whole, read, nullptr);
        });
        keptPolygons[task] = polygons;
        keptConnects[task] = vertices;
        keptValues[task] = kept;
    });
    // The counts become the starts (none exceeds what it is counted from).
    int polygons = 0, vertices = 0, kept = 0;
    for (int task = 0; task <= tasks; task++) {
        const int p = task < tasks ? keptPolygons[task] : 0, v = task < tasks ? keptConnects[task] : 0,
                  k = task < tasks ? keptValues[task] : 0;
        keptPolygons[task] = polygons;
        keptConnects[task] = vertices;
        keptValues[task] = kept;
        polygons += p;
        vertices += v;
        kept += k;
    }
    VTIntArray out;
    std::unique_ptr<VTFloatArray> outValues(perPolygon || perVertex ? VTNew<VTFloatArray>() : nullptr);
    if (!out.Alloc(vertices, -1, true) || !startsOut.Alloc(polygons, -1, true) ||
        !elementsOut.Alloc(polygons, -1, true) ||
        ((perPolygon || perVertex) && (!outValues || !outValues->Alloc(kept, -1, true))))
        return false;
    int* const outConnects = out.GetData();
    int* const outStarts = startsOut.GetData();
    int* const outElements = elementsOut.GetData();
    float* const outData = outValues ? outValues->GetData() : nullptr;
    const int* const elements = polygonElements.GetData();
    run([&](int task) {
        int polygon = keptPolygons[task], vertex = keptConnects[task], value = keptValues[task];
        walk(task, [&](int p, const int* source, int size, int count, bool whole, const int* compacted, int read) {
            outStarts[polygon] = vertex;
            outElements[polygon++] = elements[p];
            const int* from = whole ? source : compacted;
            for (int i = 0; i < count; i++) outConnects[vertex + i] = from[i];
            vertex += count;
            if (outData) value += keptValuesOf(source, size, whole, read, outData + value);
        });
    });
    connects.Attach(out.Detach(), vertices);
    if (outValues) {
        delete values;
        values = outValues.release();
    }
    return true;
}

// Makes room for extra more items in one step, so that appending many items
// one by one does not regrow the array by its small default step again and
// again (which would copy it over and over for large parts).
bool Reserve(VTArray& array, int extra)
{
    const int needed = array.GetNumItems() + extra;
    return needed <= array.GetCapacity() || array.Resize(needed, array.GetGrowBy(), false);
}

// The cached box of a node set when it is up to date, else null (the
// intersector then measures the coordinates itself).
const VTBoundingBox* CachedBox(const VTNodes& nodes, VTBoundingBox& box)
{
    if (!nodes.GetCachedBoundingBox(&box) || box.dirty) return nullptr;
    return &box;
}

}  // namespace

bool VTDataFEMPart::GenerateIntersectionPolygons(const VTSurfaceIntersector& intersector,
                                                 const VTUbyteArray* elementFlags, VTubyte flagMask,
                                                 VTubyte flagValue, VTVectorArray& points, VTIntArray& connects,
                                                 VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                                                 VTFloatArray* scalarOut, VTVectorArray* vectorOut,
                                                 VTFloatArray* secondOut) const
{
    if (!m_pElements) return true;
    return VTIntersectionSurface::GeneratePolygons(*m_pElements, intersector, elementFlags, flagMask, flagValue,
                                                   points, connects, polygonSizes, polygonElements, scalarOut,
                                                   vectorOut, secondOut);
}

int VTDataFEMPart::AddElementIntersectionPolygon(const VTSurfaceIntersector& intersector, int element,
                                                 int numCutEdges, int edgeMask, VTIntersectionChunk& chunk) const
{
    if (!m_pElements) return 0;
    return VTIntersectionSurface::AddElementPolygon(*m_pElements, intersector, element, numCutEdges, edgeMask,
                                                    chunk);
}

bool VTDataFEMPart::ComputeIsoVolumeBoundary(const VTNodes& nodes, int rangeMode, float minimum, float maximum,
                                             int valueMapping, const VTFloatArray* rangeValues,
                                             const VTFloatArray* colourValues, const VTVectorArray* vectors,
                                             VTVectorArray& pointsOut, VTFloatArray* colourOut,
                                             VTVectorArray* vectorsOut, VTIntArray& elementsOut) const
{
    const VTVectorArray* coordinates = nodes.GetCoordinates();
    if (!m_pElements || !coordinates) return pointsOut.GetNumItems() > 0;
    return VTIntersectionSurface::ComputeIsoVolumeBoundary(*m_pElements, *coordinates, rangeMode, minimum, maximum,
                                                           valueMapping, rangeValues, colourValues, vectors,
                                                           pointsOut, colourOut, vectorsOut, elementsOut);
}

void VTDataFEMPart::InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                                           const VTNodes& nodes, int element, int nodeA, int nodeB, float bound,
                                           const VTFloatArray* colourValues, float* colourOut,
                                           const VTVectorArray* vectors, VTVector* vectorOut) const
{
    const VTVectorArray* coordinates = nodes.GetCoordinates();
    if (!coordinates || nodeA < 0 || nodeB < 0 || nodeA >= coordinates->GetNumItems() ||
        nodeB >= coordinates->GetNumItems()) {
        pointOut = VTUndefinedVector;
        if (colourOut) *colourOut = FLT_MAX;
        if (vectorOut) *vectorOut = VTUndefinedVector;
        return;
    }
    VTIntersectionSurface::InterpolateAtEdgeValue(pointOut, valueMapping, values, *coordinates, element, nodeA, nodeB,
                                                  bound, colourValues, colourOut, vectors, vectorOut);
}

bool VTDataFEMPart::ComputeIntersectionSurface(VTPart* target, const VTSurfaceIntersector& intersector,
                                               const VTUbyteArray* elementFlags, VTubyte flagMask,
                                               VTubyte flagValue)
{
    if (!target) return false;
    VTTraceTimer timer("VTDataFEMPart::ComputeIntersectionSurface()");
    timer.Mark("starting");

    VTFloatArray* scalars = nullptr;
    VTFloatArray* seconds = nullptr;
    VTVectorArray* vectors = nullptr;
    VTVectorArray* points = nullptr;  // the part's nodes take it over
    VTIntArray connects;
    VTUbyteArray polygonSizes;
    VTIntArray polygonElements;
    VTPartIFS* partIFS = nullptr;
    VTNodes* nodes = nullptr;
    VTDisplayNodes* displayNodes = nullptr;
    VTDataPartScalarResult* scalarData = nullptr;
    VTDataPartScalarResult* secondData = nullptr;
    VTDataPartVectorResult* vectorData = nullptr;
    VTPartScalarResult* scalarResult = nullptr;
    VTPartContourLines* contourLines = nullptr;
    VTPartVectorResult* vectorResult = nullptr;
    const int mappingA = intersector.GetMappingA();

    auto fail = [&](int line) {
        delete points;
        delete scalars;
        delete seconds;
        delete vectors;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(nodes);
        VTRefCountClass::Release(displayNodes);
        VTRefCountClass::Release(scalarResult);
        VTRefCountClass::Release(contourLines);
        VTRefCountClass::Release(vectorResult);
        VTRefCountClass::Release(scalarData);
        VTRefCountClass::Release(secondData);
        VTRefCountClass::Release(vectorData);
        return VTAllocError("VTDataFEMPart::ComputeIntersectionSurface()", kGeometrySource, line);
    };

    if (!(points = VTNew<VTVectorArray>())) return fail(__LINE__);
    if (intersector.GetValuesA() && !(scalars = VTNew<VTFloatArray>())) return fail(__LINE__);
    if (intersector.GetValuesB() && !(seconds = VTNew<VTFloatArray>())) return fail(__LINE__);
    if (intersector.GetVectors() && !(vectors = VTNew<VTVectorArray>())) return fail(__LINE__);

    if (!GenerateIntersectionPolygons(intersector, elementFlags, flagMask, flagValue, *points, connects,
                                      polygonSizes, polygonElements, scalars, vectors, seconds))
        return fail(__LINE__);
    timer.PrintLapMs("find intersects and generate surface", true);

    const int numPolygons = polygonSizes.GetNumItems();
    if (numPolygons == 0) {
        delete points;
        delete scalars;
        delete seconds;
        delete vectors;
        return false;
    }

    // The face set takes over the compacted polygons.
    partIFS = VTNew<VTPartIFS>();
    nodes = VTNew<VTNodes>(false, false);
    std::unique_ptr<VTIntArray> starts(VTNew<VTIntArray>()), keptElements(VTNew<VTIntArray>());
    if (!partIFS || !nodes || !starts || !keptElements ||
        !CompactPolygons(connects, polygonSizes, polygonElements, mappingA, scalars, *starts, *keptElements))
        return fail(__LINE__);
    nodes->SetCoordinates(points);
    points = nullptr;
    partIFS->AdoptConnects(connects);
    partIFS->SetPolygonStartArray(starts.release());
    partIFS->SetPolygonElementArray(keptElements.release());
    if (!partIFS->ComputePolygonSizes()) return fail(__LINE__);
    VTIFS* ifs = partIFS->GetIFS();
    timer.PrintLapMs("copy nodes and build IFS", true);
    if (ifs->GetNumPolygons() == 0) {
        // Every polygon collapsed when its points merged: no surface either.
        delete scalars;
        delete seconds;
        delete vectors;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(nodes);
        return false;
    }

    displayNodes = VTNew<VTDisplayNodes>();
    if (!displayNodes) return fail(__LINE__);
    displayNodes->SetNodes(nodes);  // the display nodes hold it now
    nodes = nullptr;
    target->SetNodes(displayNodes);
    target->SetPartIFS(partIFS);
    VTDisplayNodes* held = displayNodes;
    displayNodes = nullptr;
    partIFS = nullptr;
    if (target->GetKind() == VT_INTERSECTOR_PLANE) {
        VTVector normal;
        intersector.GetNormal(normal);
        normal.Normalize();
        if (!held->SetConstantNormals(normal, target->GetNumPolygons())) return fail(__LINE__);
    } else {
        target->GetPartIFS()->ComputeNormals(held, false, nullptr, FLT_MAX);
    }

    if (scalars) {
        scalarData = VTNew<VTDataPartScalarResult>();
        scalarResult = VTNew<VTPartScalarResult>();
        if (!scalarData || !scalarResult) return fail(__LINE__);
        scalarData->SetValueArray(scalars);
        scalars = nullptr;
        scalarData->SetMapping(mappingA == 2 ? 6 : mappingA == 3 ? 7 : 1);
        scalarData->UpdateRange();
        scalarResult->SetResultID(intersector.GetResultIDA());
        scalarResult->SetDataResult(scalarData);
        scalarData = nullptr;
        target->SetPartScalarResult(scalarResult);
        scalarResult = nullptr;
    }
    if (seconds) {
        secondData = VTNew<VTDataPartScalarResult>();
        contourLines = VTNew<VTPartContourLines>();
        if (!secondData || !contourLines) return fail(__LINE__);
        secondData->SetValueArray(seconds);
        seconds = nullptr;
        secondData->SetMapping(1);
        secondData->UpdateRange();
        contourLines->SetResultID(intersector.GetResultIDB());
        contourLines->SetDataResult(secondData);
        secondData = nullptr;
        target->SetPartContourLines(contourLines);
        contourLines = nullptr;
    }
    if (vectors) {
        vectorData = VTNew<VTDataPartVectorResult>();
        vectorResult = VTNew<VTPartVectorResult>();
        if (!vectorData || !vectorResult) return fail(__LINE__);
        vectorData->SetVectorArray(vectors);
        vectors = nullptr;
        vectorData->SetMapping(1);
        vectorData->UpdateRange();
        vectorResult->SetResultID(intersector.GetResultIDVectors());
        vectorResult->SetDataResult(vectorData);
        vectorData = nullptr;
        if (target->AddVectorResult(vectorResult) < 0) return fail(__LINE__);
        vectorResult = nullptr;
    }
    timer.PrintElapsedMs("total");
    return true;
}

VTPart* VTDataFEMPart::CreateCutPlanePart(const VTCutPlaneSettings& settings, int scalarMapping, VTNodes* nodes,
                                          const VTUbyteArray* elementFlags, VTFloatArray* scalarValues,
                                          VTVectorArray* vectors, int secondMapping, VTFloatArray* secondValues)
{
    if (GetNumNodes() < 1 || !nodes || !nodes->GetCoordinates()) return nullptr;
    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(*nodes, box);
    VTPlaneIntersector* intersector = VTNew<VTPlaneIntersector>(settings, scalarValues, scalarMapping, vectors,
                                                                secondValues, secondMapping, nodes->GetCoordinates(),
                                                                cached);
    VTPart* part = VTNew<VTPart>((VTubyte)VT_INTERSECTOR_PLANE);
    if (!intersector || !part) {
        delete intersector;
        delete part;
        VTAllocError("VTDataFEMPart::CreateCutPlanePart()", kGeometrySource, __LINE__);
        return nullptr;
    }
    if (!ComputeIntersectionSurface(part, *intersector, elementFlags, settings.GetSetFilterMask(),
                                    settings.GetSetFilterValue())) {
        delete part;
        part = nullptr;
    }
    delete intersector;
    return part;
}

VTPart* VTDataFEMPart::CreateIsoSurfacePart(const VTIsoSurfaceSettings& settings, int scalarMapping, VTNodes* nodes,
                                            VTFloatArray* isoValues, const VTUbyteArray* elementFlags,
                                            VTFloatArray* scalarValues, VTVectorArray* vectors, int secondMapping,
                                            VTFloatArray* secondValues)
{
    if (GetNumNodes() < 1 || !nodes || !nodes->GetCoordinates() || !isoValues) return nullptr;
    if (!scalarValues) scalarValues = isoValues;
    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(*nodes, box);
    VTIsoSurfaceIntersector* intersector =
        VTNew<VTIsoSurfaceIntersector>(settings, isoValues, scalarValues, scalarMapping, vectors, secondValues,
                                       secondMapping, nodes->GetCoordinates(), cached);
    VTPart* part = VTNew<VTPart>((VTubyte)VT_INTERSECTOR_ISO_SURFACE);
    if (!intersector || !part) {
        delete intersector;
        delete part;
        VTAllocError("VTDataFEMPart::CreateIsoSurfacePart()", kGeometrySource, __LINE__);
        return nullptr;
    }
    if (!ComputeIntersectionSurface(part, *intersector, elementFlags, settings.GetSetFilterMask(),
                                    settings.GetSetFilterValue())) {
        delete part;
        part = nullptr;
    }
    delete intersector;
    return part;
}

VTPart* VTDataFEMPart::CreateIsoVolumePart(const VTIsoVolumeSettings& settings, int mode, int mapping, VTNodes& nodes,
                                           VTFloatArray* isoValues, const VTUbyteArray* elementFlags,
                                           VTFloatArray* mappedValues, VTVectorArray* vectors)
{
    VTVectorArray* coordinates = nodes.GetCoordinates();
    if (GetNumNodes() < 1 || !isoValues || !coordinates) return nullptr;

    VTResultID mappedID = settings.GetMapScalarResultID();
    if (mappedID.resultID == -1) mappedID = settings.GetIsoScalarResultID();
    const bool withScalars = mappedID.resultID != -1;
    const bool withVectors = settings.GetMapVectorResultID().resultID != -1;
    // The colours come from the mapped result, else from the iso result
    // itself (its pair stands in for the mapped one above).
    VTFloatArray* colours = mappedValues ? mappedValues : isoValues;

    VTIsoSurfaceSettings isoSettings;
    isoSettings.SetID(settings.GetID());
    isoSettings.SetIsoScalarResultID(settings.GetIsoScalarResultID());
    isoSettings.SetMapScalarResultID(mappedID);
    isoSettings.SetMapVectorResultID(settings.GetMapVectorResultID());
    isoSettings.SetSetFilter(settings.GetSetFilterMask(), settings.GetSetFilterValue());

    VTVectorArray gatheredPoints;
    VTIntArray gatheredConnects;
    VTIntArray* starts = VTNew<VTIntArray>();
    VTIntArray* polygonElements = VTNew<VTIntArray>();
    VTFloatArray* gatheredScalars = VTNew<VTFloatArray>();
    VTVectorArray* gatheredVectors = VTNew<VTVectorArray>();
    auto cleanup = [&]() {
        delete starts;
        delete polygonElements;
        delete gatheredScalars;
        delete gatheredVectors;
    };
    auto allocFailure = [&](int line) -> VTPart* {
        cleanup();
        VTAllocError("VTDataFEMPart::CreateIsoVolumePart()", kGeometrySource, line);
        return nullptr;
    };
    if (!starts || !polygonElements || !gatheredScalars || !gatheredVectors) return allocFailure(__LINE__);

    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(nodes, box);
    if (mode == 1) {
        const float bounds[2] = {settings.GetMinIsoValue(), settings.GetMaxIsoValue()};
        for (float bound : bounds) {
            isoSettings.SetIsoValue(bound);
            VTIsoSurfaceIntersector intersector(isoSettings, isoValues, colours, mapping, vectors, nullptr, 99,
                                                coordinates, cached);
            VTPart surface((VTubyte)VT_INTERSECTOR_ISO_SURFACE);
            if (!ComputeIntersectionSurface(&surface, intersector, elementFlags, isoSettings.GetSetFilterMask(),
                                            isoSettings.GetSetFilterValue()))
                continue;  // this bounding surface is left out
            const VTPartIFS* ifs = surface.GetPartIFS();
            const VTDisplayNodes* dn = surface.GetDisplayNodes();
            const VTVectorArray* surfacePoints = dn ? dn->GetNodeArray() : nullptr;
            if (!ifs || !surfacePoints) continue;
            const int pointOffset = gatheredPoints.GetNumItems();
            const int connectOffset = gatheredConnects.GetNumItems();
            if (!gatheredPoints.AddGrow(*surfacePoints)) return allocFailure(__LINE__);
            const VTIntArray& c = ifs->GetConnects();
            if (!Reserve(gatheredConnects, c.GetNumItems()) || !Reserve(*starts, ifs->GetNumPolygons()) ||
                !Reserve(*polygonElements, ifs->GetNumPolygons()))
                return allocFailure(__LINE__);
            for (int i = 0; i < c.GetNumItems(); i++)
                if (!gatheredConnects.Add(c[i] + pointOffset)) return allocFailure(__LINE__);
            for (int p = 0; p < ifs->GetNumPolygons(); p++) {
                if (!starts->Add(ifs->GetPolygonStart(p) + connectOffset) ||
                    !polygonElements->Add(ifs->GetPolygonElement(p)))
                    return allocFailure(__LINE__);
            }
            const VTDataPartScalarResult* sr = VTPartScalarResult::GetDataResult(surface.GetPartScalarResult());
            if (sr && sr->GetValueArray() && !gatheredScalars->AddGrow(*sr->GetValueArray()))
                return allocFailure(__LINE__);
            const VTDataPartVectorResult* vr =
                surface.GetNumVectorResults() > 0 ? VTPartVectorResult::GetDataResult(surface.GetVectorResult(0))
                                                  : nullptr;
            if (vr && vr->GetVectorArray() && !gatheredVectors->AddGrow(*vr->GetVectorArray()))
                return allocFailure(__LINE__);
        }
    }

    // The part's boundary inside the range, as separate triangles.
    VTVectorArray triPoints;
    VTFloatArray triColours;
    VTVectorArray triVectors;
    VTIntArray triElements;
    if (ComputeIsoVolumeBoundary(nodes, mode, settings.GetMinIsoValue(), settings.GetMaxIsoValue(), mapping,
                                 isoValues, colours, vectors, triPoints, &triColours, vectors ? &triVectors : nullptr,
                                 triElements)) {
        const int n = triPoints.GetNumItems();
        VTIntArray corners;
        if (!corners.SetSequence(n, 0)) return allocFailure(__LINE__);
        VTRemoveDuplicatedNodes(corners.GetData(), n, triPoints.GetData(), n);
        const int pointOffset = gatheredPoints.GetNumItems();
        const int connectOffset = gatheredConnects.GetNumItems();
        if (!gatheredPoints.AddGrow(triPoints)) return allocFailure(__LINE__);
        const int numTriangles = triElements.GetNumItems();
        if (!Reserve(gatheredConnects, n) || !Reserve(*starts, numTriangles) ||
            !Reserve(*polygonElements, numTriangles))
            return allocFailure(__LINE__);
        for (int i = 0; i < n; i++)
            if (!gatheredConnects.Add(corners[i] + pointOffset)) return allocFailure(__LINE__);
        for (int t = 0; t < triElements.GetNumItems(); t++) {
            if (!starts->Add(connectOffset + 3 * t) || !polygonElements->Add(triElements[t]))
                return allocFailure(__LINE__);
        }
        if (withScalars && !gatheredScalars->AddGrow(triColours)) return allocFailure(__LINE__);
        if (withVectors && vectors && !gatheredVectors->AddGrow(triVectors)) return allocFailure(__LINE__);
    }

    if (gatheredConnects.GetNumItems() == 0) {
        cleanup();
        return nullptr;
    }

    VTPart* part = VTNew<VTPart>((VTubyte)4);
    VTPartIFS* partIFS = VTNew<VTPartIFS>();
    VTNodes* partNodes = VTNew<VTNodes>(false, false);
    VTDisplayNodes* displayNodes = VTNew<VTDisplayNodes>();
    auto partFailure = [&](int line) -> VTPart* {
        delete part;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(partNodes);
        VTRefCountClass::Release(displayNodes);
        return allocFailure(line);
    };
    if (!part || !partIFS || !partNodes || !displayNodes || !partNodes->CopyCoordinates(gatheredPoints))
        return partFailure(__LINE__);

    if (withScalars && gatheredScalars->GetNumItems() > 0) {
        VTDataPartScalarResult* data = VTNew<VTDataPartScalarResult>();
        VTPartScalarResult* result = VTNew<VTPartScalarResult>();
        if (!data || !result) {
            VTRefCountClass::Release(data);
            VTRefCountClass::Release(result);
            return partFailure(__LINE__);
        }
        data->SetValueArray(gatheredScalars);
        gatheredScalars = nullptr;
        data->SetMapping(mapping);
        data->UpdateRange();
        result->SetResultID(mappedID);
        result->SetDataResult(data);
        part->SetPartScalarResult(result);
    }
    if (withVectors && gatheredVectors->GetNumItems() > 0) {
        VTDataPartVectorResult* data = VTNew<VTDataPartVectorResult>();
        VTPartVectorResult* result = VTNew<VTPartVectorResult>();
        if (!data || !result) {
            VTRefCountClass::Release(data);
            VTRefCountClass::Release(result);
            return partFailure(__LINE__);
        }
        data->SetVectorArray(gatheredVectors);
        gatheredVectors = nullptr;
        data->SetMapping(1);
        data->UpdateRange();
        result->SetResultID(settings.GetMapVectorResultID());
        result->SetDataResult(data);
        if (part->AddVectorResult(result) < 0) {
            VTRefCountClass::Release(result);
            return partFailure(__LINE__);
        }
    }

    partIFS->AdoptConnects(gatheredConnects);
    partIFS->SetPolygonStartArray(starts);
    starts = nullptr;
    partIFS->SetPolygonElementArray(polygonElements);
    polygonElements = nullptr;
    if (!partIFS->ComputePolygonSizes()) return partFailure(__LINE__);
    part->SetPartIFS(partIFS);
    partIFS = nullptr;
    displayNodes->SetNodes(partNodes);
    partNodes = nullptr;
    part->SetNodes(displayNodes);
    VTDisplayNodes* held = displayNodes;
    displayNodes = nullptr;
    part->GetPartIFS()->ComputeNormals(held, false, nullptr, FLT_MAX);
    cleanup();
    return part;
}
