// Intersection surfaces and iso-volume boundaries: the cut buffers, one
// element's polygon, and GeneratePolygons, which runs the passes over all
// elements.
//
// GeneratePolygons cuts all elements in passes over ranges of elements that
// the worker threads take in turn (VTOIntersectionSurfacePasses.h): the
// side of every node (for planes and iso surfaces of node values), then a
// counting pass that lists each range's cut elements with their cut edges,
// then the cutting of the listed elements into buffers sized by the counts
// (fetching each element's data some items ahead) together with the merge
// of coincident points in buckets of nodes, and last the numbering of the
// merged points. Besides the output it uses a byte per node for the sides,
// and keeps with the calling thread the cut buffers, the merge's buffers and
// the cut list (one item, 8 bytes, per 8 elements: a byte per element, of
// which only the pages that ranges with cut elements write are touched).
#include <memory>

#include "VTOIntersectionSurfacePasses.h"

// ===========================================================================
// VTIntersectionChunk

VTIntersectionChunk::VTIntersectionChunk() : scalars(nullptr), vectors(nullptr), seconds(nullptr) {}

VTIntersectionChunk::~VTIntersectionChunk() {
    delete scalars;
    delete vectors;
    delete seconds;
}

bool VTIntersectionChunk::Size(int numPolygons, int numPoints, bool withScalar, bool withVector, bool withSecond) {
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

void VTIntersectionChunk::Empty() {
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

// Makes the chunk's arrays hold at least the given counts (the value arrays
// only when asked for), with a quarter more when they grow; their counts
// are not used.
bool HoldAtLeast(VTIntersectionChunk& chunk, int numPolygons, int numPoints, bool withScalar, bool withVector,
                 bool withSecond) {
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

}  // namespace

int AddElementPolygon(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, int element,
                      int numCutEdges, int edgeMask, VTIntersectionChunk& chunk) {
    if (numCutEdges < 2) return 0;
    ChunkSink sink(chunk);
    return BuildElementPolygon(elements, intersector, element, edgeMask, sink);
}

// ===========================================================================
// Polygons of all elements

bool GeneratePolygons(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector,
                      const VTUbyteArray* elementFlags, VTubyte mask, VTubyte value, VTVectorArray& points,
                      VTIntArray& connects, VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                      VTFloatArray* scalarOut, VTVectorArray* vectorOut, VTFloatArray* secondOut) {
    const int n = elements.GetNumElements();
    if (n < 1) return true;

    // The outputs start empty, sized for the polygons once they are counted.
    auto size = [&](int numPolygons, int numPoints) {
        const int p = numPolygons > 16 ? numPolygons : 16;
        const int v = numPoints > 16 ? numPoints : 16;
        return points.Alloc(v, v) && connects.Alloc(v, v) && polygonSizes.Alloc(p, p) && polygonElements.Alloc(p, p) &&
               (!scalarOut || scalarOut->Alloc(v, v)) && (!vectorOut || vectorOut->Alloc(v, v)) &&
               (!secondOut || secondOut->Alloc(v, v));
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
    // merged and numbered so that the result is the one of a single thread.
    CutRanges ranges(elements, intersector, sides, flags, mask, value, scratch.cutItems);
    if (!ranges.Plan() || !CountCutElements(ranges)) return false;

    const bool withScalar = intersector.GetValuesA() && scalarOut;
    const bool withVector = intersector.GetVectors() && vectorOut;
    const bool withSecond = intersector.GetValuesB() && secondOut;
    if (ranges.totalPoints == 0) return size(0, 0);
    if (!HoldAtLeast(cut, (int)ranges.totalPolygons, (int)ranges.totalPoints, withScalar, withVector, withSecond) ||
        !scratch.HoldPoints((int)ranges.totalPoints))
        return false;
    const PolygonOutputs out{points, connects, polygonSizes, polygonElements, scalarOut, vectorOut, secondOut};
    return CutAndMergePolygons(ranges, cut, scratch, withScalar, withVector, withSecond, out);
}

}  // namespace VTIntersectionSurface
