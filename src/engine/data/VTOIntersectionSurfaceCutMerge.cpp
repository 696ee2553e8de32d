// Intersection surfaces: the cutting of the counted elements, the merge of
// their coincident points and the numbering of the merged points into the
// outputs (see VTOIntersectionSurfacePasses.h).
//
// Whichever thread is free cuts the next range into its own place in the
// kept buffers and sorts its polygon vertices by bucket of nodes; once every
// range is taken, the threads take the buckets, each merging its points in
// output order. A last run numbers the merged points range by range.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <typeinfo>

#include "VTOIntersectionSurfacePasses.h"

namespace VTIntersectionSurface {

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
        unsigned long long h =
            (unsigned long long)(unsigned)node * 0x9e3779b97f4a7c15ULL + rotate(bits[0] * 0xff51afd7ed558ccdULL, 17) +
            rotate(bits[1] * 0xc4ceb9fe1a85ec53ULL, 31) + rotate(bits[2] * 0x94d049bb133111ebULL, 47);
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
    float* scalars = nullptr;     // per point, or null
    VTVector* vectors = nullptr;  // per point, or null
    float* seconds = nullptr;     // per point, or null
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

// Scalar mappings that carry one value per element or per element node;
// every other code is carried per point.
inline bool PerPoint(int mapping) { return mapping != 2 && mapping != 3; }

// How many items ahead the cut fetches each step (see CutPrefetch).
const int kPrefetchStart = 12, kPrefetchConnectivity = 8, kPrefetchCorners = 4;
// How many ranges ahead a bucket fetches its vertices.
const int kMergeAhead = 3;

// The cutting, merging and numbering of one cut's counted elements, and
// what they share.
struct PolygonMerge {
    PolygonMerge(const CutRanges& ranges, VTIntersectionChunk& cut, MergeScratch& scratch, bool withScalar,
                 bool withVector, bool withSecond)
        : elements(ranges.elements),
          intersector(ranges.intersector),
          sides(ranges.sides),
          flags(ranges.flags),
          mask(ranges.mask),
          value(ranges.value),
          ranges(ranges),
          taskPolygons(ranges.polygons),
          taskPoints(ranges.points),
          tasks(ranges.tasks),
          parts(ranges.parts),
          cutItems(ranges.cutItems),
          cut(cut),
          scratch(scratch),
          withScalar(withScalar),
          withVector(withVector),
          withSecond(withSecond) {}

    // Sets up the merge's keys and buckets and each bucket's place; false
    // when an allocation fails.
    bool Plan();
    // Cuts every range and merges every bucket; false when a range does not
    // cut as counted or an allocation fails.
    bool Run();
    // Writes the merged points and the polygons to the outputs.
    bool Number(const PolygonOutputs& out);
    // The passes' parts: a range's cut, its vertices sorted by bucket, a
    // bucket's merge (in its place), the buckets that outgrew theirs.
    void CutRange(int task);
    void SortByBucket(int task, int point, const CutSlice& s);
    bool MergeBucket(int b, int result, int resultEnd, MergeSlot* slots, unsigned capacity);
    bool MergeOverflows();

    const VTDataFEMElements& elements;
    const VTSurfaceIntersector& intersector;
    const NodeSides& sides;
    const VTubyte* flags;
    VTubyte mask, value;
    const CutRanges& ranges;
    const VTIntArray& taskPolygons;
    const VTIntArray& taskPoints;
    const int tasks, parts;
    const CutItem* const cutItems;
    VTIntersectionChunk& cut;
    MergeScratch& scratch;
    const bool withScalar, withVector, withSecond;

    MergeKeys keys;
    int mappingA = 0;
    int bucketBits = 0, buckets = 1;
    // Per range: where each bucket's points start in the order, and the
    // end of the last one (points that merge with nothing are left out).
    VTIntArray segmentArray, newCountArray;
    VTIntArray resultStartArray;
    VTUbyteArray overflowArray;
    long long planned = 0, plannedSlots = 0;
    VTVector* cutPoints = nullptr;
    const int* cutNodes = nullptr;
    int* cutConnects = nullptr;
    int* order = nullptr;
    MergeVertex* vertices = nullptr;
    int* target = nullptr;
    int* segments = nullptr;
    int* newCounts = nullptr;
    int* resultStart = nullptr;
    VTubyte* overflow = nullptr;
    std::unique_ptr<std::atomic<int>[]> state;
};

bool PolygonMerge::Plan() {
    const int numNodes = intersector.GetNumNodes();
    const long long totalPoints = ranges.totalPoints;
    VTBoundingBox box;
    intersector.GetBoundingBox(box);
    const float diagonal = box.IsValid() ? box.GetDiagonalLength() : 0.0f;
    const float tolerance = (diagonal * 1e-30f) * (diagonal * 1e-30f);
    keys.Init(numNodes, tolerance);
    mappingA = intersector.GetMappingA();
    // Buckets of nodes that the merge splits the points into: enough that a
    // bucket's table stays in a core's cache (about 2,000 points each), and
    // with threads a few per thread, so that a bucket with many points
    // delays no fixed share.
    const long long wantedBuckets = parts > 1 && totalPoints / 2048 < 4 * parts ? 4 * parts : totalPoints / 2048;
    bucketBits = 0;
    while ((1LL << bucketBits) < wantedBuckets && bucketBits < 6) bucketBits++;
    buckets = 1 << bucketBits;
    if (!segmentArray.Alloc(tasks * (buckets + 1), -1, true) || !newCountArray.Alloc(buckets * tasks + 1, -1, true))
        return false;

    cutPoints = cut.points.GetData();
    cutNodes = cut.nearestNodes.GetData();
    cutConnects = cut.connects.GetData();
    order = scratch.order.GetData();
    vertices = scratch.vertices;
    target = scratch.target.GetData();
    segments = segmentArray.GetData();
    newCounts = newCountArray.GetData();

    // Each bucket's place in the merge's buffers, fixed before the threads
    // start: a stretch of results for half as many vertices again as a
    // bucket gets on average, and a table of slots (a power of two) above
    // that. A bucket with more vertices than that, or more keys than half
    // its slots, stops and is merged again afterwards in a place of its size
    // (all points nearest to a few nodes, say).
    const long long average = (totalPoints + buckets - 1) / buckets;
    planned = average + average / 2 + 64;
    plannedSlots = 4;
    while (plannedSlots <= planned) plannedSlots *= 2;
    if (planned * buckets > INT_MAX || plannedSlots * buckets > INT_MAX) return false;
    if (!resultStartArray.Alloc(tasks * buckets, -1, true) || !overflowArray.Alloc(buckets, -1, true) ||
        !scratch.HoldResults((int)(planned * buckets)) || !scratch.HoldSlots((size_t)(plannedSlots * buckets)))
        return false;
    // Per bucket, where each range's results start: a bucket writes only
    // its own stretch (one item per range), so that buckets merged side by
    // side write the same cache line only when there are few ranges.
    resultStart = resultStartArray.GetData();
    overflow = overflowArray.GetData();

    // Range states: 0 waiting, 1 cut, 2 not as counted (never for a
    // deterministic intersector: the cut fails).
    state.reset(VTNewArray<std::atomic<int>>((size_t)tasks));
    if (!state) return false;
    for (int task = 0; task < tasks; task++) state[task].store(0, std::memory_order_relaxed);
    return true;
}

// A range is cut into its own place, then its polygon vertices are sorted
// by bucket (a counting sort within the range, keeping their order within
// each bucket). A vertex's point is at the range's first point plus its
// connect.
void PolygonMerge::CutRange(int task) {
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
    const int first = ranges.Start(task), last = ranges.Start(task + 1);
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
            if (i + kPrefetchConnectivity < numItems) prefetch.Connectivity(list[i + kPrefetchConnectivity].element);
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
    SortByBucket(task, point, s);
    state[task].store(1, std::memory_order_release);
}

void PolygonMerge::SortByBucket(int task, int point, const CutSlice& s) {
    int* const segment = segments + task * (buckets + 1);
    int counts[64 + 1] = {0};
    // target[] holds a vertex's bucket (as -1 - bucket) until the
    // numbering; a vertex that merges with nothing is a point of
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
}

// A bucket merges its vertices in output order (range after range, each
// once it is cut) and writes only to its own stretches: the results (per
// vertex the first vertex of the point it merges with, itself for a new
// point), the chains of the keys' points (in the order of the results)
// and the vertices of the chained points. Vertices next to each other in
// the output are in different buckets; written in that order, threads
// would share cache lines. False when the bucket outgrows its place (or
// a range failed).
bool PolygonMerge::MergeBucket(int b, int result, int resultEnd, MergeSlot* slots, unsigned capacity) {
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
}

bool PolygonMerge::Run() {
    // One run: whichever thread is free cuts the next range; once every
    // range is taken, the threads take the buckets, which wait for ranges
    // still being cut (never for a range nobody runs).
    std::atomic<int> next{0};
    VTRunParallel(parts, [&](int) {
        for (int item = next++; item < tasks + buckets; item = next++) {
            if (item < tasks) {
                CutRange(item);
                continue;
            }
            const int b = item - tasks;
            overflow[b] = MergeBucket(b, (int)(b * planned), (int)((b + 1) * planned),
                                      scratch.slots + (size_t)b * (size_t)plannedSlots, (unsigned)plannedSlots)
                              ? 0
                              : 1;
        }
    });
    for (int task = 0; task < tasks; task++)
        if (state[task].load(std::memory_order_relaxed) != 1) return false;
    return MergeOverflows();
}

// The buckets that outgrew their place, merged again in places of their
// size after the others' results.
bool PolygonMerge::MergeOverflows() {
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
            if (!MergeBucket(b, first, end, scratch.slots + slotBase[i], (unsigned)redo[3 * i + 2])) redone = false;
        });
        if (!redone) return false;
    }
    return true;
}

bool PolygonMerge::Number(const PolygonOutputs& out) {
    const long long totalPolygons = ranges.totalPolygons, totalPoints = ranges.totalPoints;
    VTVectorArray& points = out.points;
    VTIntArray& connects = out.connects;
    VTUbyteArray& polygonSizes = out.polygonSizes;
    VTIntArray& polygonElements = out.polygonElements;
    VTFloatArray* const scalarOut = out.scalars;
    VTVectorArray* const vectorOut = out.vectors;
    VTFloatArray* const secondOut = out.seconds;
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
    const int numScalars = !withScalar      ? 0
                           : scalarPerPoint ? (int)numNew
                           : mappingA == 2  ? (int)totalPolygons
                                            : (int)totalPoints;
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

}  // namespace

bool CutAndMergePolygons(const CutRanges& ranges, VTIntersectionChunk& cut, MergeScratch& scratch, bool withScalar,
                         bool withVector, bool withSecond, const PolygonOutputs& out) {
    PolygonMerge merge(ranges, cut, scratch, withScalar, withVector, withSecond);
    return merge.Plan() && merge.Run() && merge.Number(out);
}

}  // namespace VTIntersectionSurface
