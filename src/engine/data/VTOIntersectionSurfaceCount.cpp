// Intersection surfaces: the counting pass, which finds each range's cut
// elements, lists them with their cut edges and counts their polygons and
// points (see VTOIntersectionSurfacePasses.h).
#include "VTOIntersectionSurfacePasses.h"

namespace VTIntersectionSurface {

namespace {

// Counts and lists the cut elements of one range. With the side table, most
// elements are dismissed by the sum of their corners' sides (quickTest, per
// type: its corner count for that test, 1 for a type classified in full, 0
// for a type that is never cut); only the others are classified in full.
void CountRange(CutRanges& ranges, const VTubyte* quickTest, int task) {
    const VTDataFEMElements& elements = ranges.elements;
    const VTSurfaceIntersector& intersector = ranges.intersector;
    const NodeSides& sides = ranges.sides;
    const int first = ranges.Start(task), last = ranges.Start(task + 1);
    CutItem* const list = ranges.cutItems + first / kListShare;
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
    const VTubyte* const filter = ranges.flags;
    const VTubyte filterMask = ranges.mask, filterValue = ranges.value;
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
    ranges.polygons[task] = numPolygons;
    ranges.points[task] = numPoints;
}

}  // namespace

bool CutRanges::Plan() {
    // Enough ranges that a thread held up by the machine's other work delays
    // no fixed share, each whole blocks of 512 elements.
    numElements = elements.GetNumElements();
    const int n = numElements;
    blocks = (int)(((long long)n + kBlock - 1) / kBlock);
    // An element costs the passes some tens of nanoseconds, several times
    // what the usual minimum counts an item at: from a few thousand elements
    // on a block is worth the threads.
    parts = VTGetNumParallelParts(8LL * n);
    tasks = n / 4096;
    if (tasks < parts * 4) tasks = parts * 4;
    if (tasks > 65536) tasks = 65536;
    if (tasks > blocks) tasks = blocks;
    return polygons.Alloc(tasks + 1, -1, true) && points.Alloc(tasks + 1, -1, true);
}

bool CountCutElements(CutRanges& ranges) {
    VTubyte quickTest[VT_NUM_ELEMENT_TYPES];
    for (int type = 0; type < VT_NUM_ELEMENT_TYPES; type++) {
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        const int corners = rec.iNumCornerNodes;
        quickTest[type] = corners <= 0 || !rec.pEdges ? 0 : corners == 4 || corners == 6 || corners == 8 ? corners : 1;
    }
    VTRunParallelTasks(ranges.tasks, ranges.parts,
                       [&ranges, &quickTest](int task) { CountRange(ranges, quickTest, task); });

    // Each range's first polygon and point (the counts become the starts).
    const int tasks = ranges.tasks;
    VTIntArray& taskPolygons = ranges.polygons;
    VTIntArray& taskPoints = ranges.points;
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
    ranges.totalPolygons = totalPolygons;
    ranges.totalPoints = totalPoints;
    return true;
}

}  // namespace VTIntersectionSurface
