// Cut and iso polygons against the former merge of cut points (a chained
// hash with one bucket per nearest node, kept here as the reference), with
// one and with several worker threads: the same points, polygons and values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "CutTestSupport.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTOIntersectionSurface.h"
#include "VTOParallel.h"
#include "VTOSort.h"
#include "VTOSurfaceIntersector.h"

namespace {

using cuttest::Plane;

struct MergedPolygons {
    std::vector<float> points;
    std::vector<int> connects;
    std::vector<int> sizes;
    std::vector<int> elements;
    std::vector<float> scalars;
    std::vector<float> vectors;
    std::vector<float> seconds;
    // Floats compare bit for bit (not-a-number values included).
    static bool Same(const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
    }
    bool operator==(const MergedPolygons& o) const {
        return Same(points, o.points) && connects == o.connects && sizes == o.sizes && elements == o.elements &&
               Same(scalars, o.scalars) && Same(vectors, o.vectors) && Same(seconds, o.seconds);
    }
};

std::vector<float> Floats(const VTVectorArray& a)
{
    std::vector<float> v;
    for (int i = 0; i < a.GetNumItems(); i++) v.insert(v.end(), {a[i].x, a[i].y, a[i].z});
    return v;
}
std::vector<float> Floats(const VTFloatArray& a)
{
    return std::vector<float>(a.GetData(), a.GetData() + a.GetNumItems());
}

// The elements that pass a filter of element flags (all without flags).
struct Filter {
    const VTUbyteArray* flags = nullptr;
    VTubyte mask = 0, value = 0;
    bool Passes(int element) const { return !flags || ((*flags)[element] & mask) == value; }
};

// The polygons of the builder under test.
MergedPolygons GenerateMerged(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector,
                              const Filter& filter)
{
    VTVectorArray points, vectors;
    VTIntArray connects, polygonElements;
    VTUbyteArray sizes;
    VTFloatArray scalars, seconds;
    EXPECT_TRUE(VTIntersectionSurface::GeneratePolygons(
        elements, intersector, filter.flags, filter.mask, filter.value, points, connects, sizes, polygonElements,
        intersector.GetValuesA() ? &scalars : nullptr, intersector.GetVectors() ? &vectors : nullptr,
        intersector.GetValuesB() ? &seconds : nullptr));
    MergedPolygons out;
    out.points = Floats(points);
    out.connects.assign(connects.GetData(), connects.GetData() + connects.GetNumItems());
    for (int i = 0; i < sizes.GetNumItems(); i++) out.sizes.push_back(sizes[i]);
    out.elements.assign(polygonElements.GetData(), polygonElements.GetData() + polygonElements.GetNumItems());
    out.scalars = Floats(scalars);
    out.vectors = Floats(vectors);
    out.seconds = Floats(seconds);
    return out;
}

// The former generation: batches of 1000 elements, each cut point looked
// up among the output points of its nearest node, latest first.
MergedPolygons Reference(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector,
                         const Filter& filter)
{
    MergedPolygons out;
    const int n = elements.GetNumElements();
    const int numNodes = intersector.GetNumNodes();
    VTHash hash;
    EXPECT_TRUE(hash.Init(16, numNodes));
    VTBoundingBox box;
    intersector.GetBoundingBox(box);
    const float diagonal = box.IsValid() ? box.GetDiagonalLength() : 0.0f;
    const float tolerance = (diagonal * 1e-30f) * (diagonal * 1e-30f);
    const int mapping = intersector.GetMappingA();
    const bool perPoint = mapping != 2 && mapping != 3;
    std::vector<VTVector> outPoints;
    const int batch = n < 1000 ? n : 1000;
    for (int first = 0; first < n; first += batch) {
        VTIntersectionChunk chunk;
        EXPECT_TRUE(chunk.Size(batch / 2, batch * 2, intersector.GetValuesA() != nullptr,
                               intersector.GetVectors() != nullptr, intersector.GetValuesB() != nullptr));
        for (int e = first; e < first + batch && e < n; e++) {
            if (!filter.Passes(e)) continue;
            int mask = 0;
            const int cut = intersector.ClassifyElement(elements, e, &mask);
            if (cut < 2) continue;
            const int count = VTIntersectionSurface::AddElementPolygon(elements, intersector, e, cut, mask, chunk);
            if (count > 1) {
                chunk.polygonSizes.Add((VTubyte)count);
                chunk.polygonElements.Add(e);
            }
        }
        for (int i = 0; i < chunk.connects.GetNumItems(); i++) {
            const int c = chunk.connects[i];
            const VTVector& p = chunk.points[c];
            const int bucket = chunk.nearestNodes[c];
            const bool hashed = bucket >= 0 && bucket < numNodes;
            int found = -1;
            for (const VTHashEntry* h = hashed ? hash.GetBucket(bucket) : nullptr; h; h = h->next)
                if (outPoints[h->value].GetSquaredDistance(p) <= tolerance) {
                    found = h->value;
                    break;
                }
            if (found < 0) {
                if (chunk.scalars && perPoint) out.scalars.push_back((*chunk.scalars)[c]);
                if (chunk.seconds) out.seconds.push_back((*chunk.seconds)[c]);
                if (chunk.vectors)
                    out.vectors.insert(out.vectors.end(),
                                       {(*chunk.vectors)[c].x, (*chunk.vectors)[c].y, (*chunk.vectors)[c].z});
                found = (int)outPoints.size();
                outPoints.push_back(p);
                out.points.insert(out.points.end(), {p.x, p.y, p.z});
                if (hashed) {
                    EXPECT_TRUE(hash.Insert(bucket, found));
                }
            }
            out.connects.push_back(found);
        }
        if (chunk.scalars && !perPoint) {
            int position = 0;
            for (int k = 0; k < chunk.polygonSizes.GetNumItems(); k++) {
                if (mapping == 2) out.scalars.push_back((*chunk.scalars)[chunk.connects[position]]);
                position += chunk.polygonSizes[k];
            }
            if (mapping == 3)
                for (int i = 0; i < chunk.connects.GetNumItems(); i++)
                    out.scalars.push_back((*chunk.scalars)[chunk.connects[i]]);
        }
        for (int k = 0; k < chunk.polygonSizes.GetNumItems(); k++) {
            out.sizes.push_back(chunk.polygonSizes[k]);
            out.elements.push_back(chunk.polygonElements[k]);
        }
    }
    return out;
}

void ExpectAsReference(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, const char* what,
                       int minPolygons, const Filter& filter = Filter())
{
    const MergedPolygons expected = Reference(elements, intersector, filter);
    EXPECT_GE((int)expected.sizes.size(), minPolygons) << what;
    for (int threads : {1, 8}) {
        VTSetNumWorkerThreads(threads);
        VTTestSetParallelMinimum(threads > 1 ? 1 : 0);
        const MergedPolygons out = GenerateMerged(elements, intersector, filter);
        EXPECT_EQ(out.points.size(), expected.points.size()) << what << ", " << threads << " threads";
        EXPECT_TRUE(out == expected) << what << ", " << threads << " threads";
    }
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
}

// A plane cut whose points are moved by a small amount that depends on the
// edge only, so that elements sharing an edge still agree, while points of
// neighbouring edges come within the merge tolerance of each other.
class JitteredPlane : public VTPlaneIntersector {
public:
    using VTPlaneIntersector::VTPlaneIntersector;
    float amount = 0.0f;
    void InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1, VTVector* positionOut,
                           float* valueAOut, VTVector* vectorOut, float* valueBOut, VTVector* normalOut,
                           float* tOut) const override {
        VTPlaneIntersector::InterpolateOnEdge(node0, node1, a0, a1, b0, b1, positionOut, valueAOut, vectorOut,
                                              valueBOut, normalOut, tOut);
        if (positionOut) {
            std::mt19937 rng((unsigned)(node0 * 7919 + node1));
            std::uniform_real_distribution<float> u(-amount, amount);
            positionOut->x += u(rng);
            positionOut->y += u(rng);
            positionOut->z += u(rng);
        }
    }
};

}  // namespace

TEST(VTIntersectionMerge, BlockCutAndIsoAsTheFormerMerge)
{
    cuttest::HexBlock block(14, 12, 10);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);
    VTFloatArray field, second;
    VTVectorArray vectors;
    for (const VTVector& p : block.points) {
        field.Set(field.GetNumItems(), std::sin(0.3f * p.x) + std::cos(0.2f * p.y) + 0.01f * p.z * p.z);
        second.Set(second.GetNumItems(), p.x - p.z);
        vectors.Set(vectors.GetNumItems(), VTVector(p.y, p.z, p.x));
    }
    VTPlaneIntersector plane(Plane(VTVector(7, 6, 5), VTVector(0.3f, 0.4f, 1.0f)), &field, 1, &vectors, &second, 1,
                             &coords, nullptr);
    ExpectAsReference(elements, plane, "oblique plane", 100);
    // A plane through a layer of nodes: many cut points on nodes.
    VTPlaneIntersector layer(Plane(VTVector(0, 0, 4), VTVector(0, 0, 1)), &field, 1, nullptr, nullptr, 99, &coords,
                             nullptr);
    ExpectAsReference(elements, layer, "plane through nodes", 100);
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(1.2f);
    VTIsoSurfaceIntersector iso(settings, &field, &field, 1, &vectors, &second, 1, &coords, nullptr);
    ExpectAsReference(elements, iso, "iso surface", 100);
}

TEST(VTIntersectionMerge, EveryElementTypeByElementAndElementNode)
{
    // Elements of every type on a shared pool of random points, cut with
    // values per element and per element node.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.0f, 10.0f);
    std::vector<VTVector> points;
    for (int i = 0; i < 60; i++) points.push_back(VTVector(u(rng), u(rng), u(rng)));
    std::vector<int> types;
    std::vector<std::vector<int>> nodes;
    for (int round = 0; round < 30; round++)
        for (int type = 0; type < VT_NUM_ELEMENT_TYPES; type++) {
            const int count = VTElementTypeTable[type].iNumNodes;
            if (count == 0) continue;
            std::vector<int> pool(60);
            for (int i = 0; i < 60; i++) pool[i] = i;
            std::shuffle(pool.begin(), pool.end(), rng);
            types.push_back(type);
            nodes.push_back(std::vector<int>(pool.begin(), pool.begin() + count));
        }
    VTDataFEMElements elements;
    cuttest::FillElements(elements, types, nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, points);
    VTFloatArray perElement, perElementNode;
    for (int e = 0; e < (int)types.size(); e++) perElement.Set(perElement.GetNumItems(), (float)e);
    for (int i = 0; i < elements.GetConnects().GetNumItems(); i++)
        perElementNode.Set(perElementNode.GetNumItems(), 0.5f * i);
    VTPlaneIntersector byElement(Plane(VTVector(5, 5, 5), VTVector(1, 0.2f, -0.3f)), &perElement, 2, nullptr,
                                 nullptr, 99, &coords, nullptr);
    ExpectAsReference(elements, byElement, "per element", 50);
    VTPlaneIntersector byElementNode(Plane(VTVector(4, 5, 6), VTVector(0, 1, 0)), &perElementNode, 3, nullptr,
                                     nullptr, 99, &coords, nullptr);
    ExpectAsReference(elements, byElementNode, "per element node", 50);
}

TEST(VTIntersectionMerge, PointsCrowdingOneNodeAndNearPoints)
{
    // Tetrahedra around node 0 cut close to it: every cut point is nearest
    // to node 0.
    {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), uz(0.2f, 1.0f);
        std::vector<VTVector> points = {VTVector(0, 0, 0)};
        std::vector<int> types;
        std::vector<std::vector<int>> nodes;
        for (int t = 0; t < 400; t++) {
            for (int c = 0; c < 3; c++) points.push_back(VTVector(u(rng), u(rng), uz(rng)));
            types.push_back(VT_ELEMENT_TETRAHEDRON);
            // Neighbouring tetrahedra share an edge from node 0.
            nodes.push_back({0, 1 + 3 * t, 2 + 3 * t, t > 0 ? 3 * t : 3});
        }
        VTDataFEMElements elements;
        cuttest::FillElements(elements, types, nodes);
        VTVectorArray coords;
        cuttest::SetPoints(coords, points);
        VTPlaneIntersector plane(Plane(VTVector(0, 0, 0.01f), VTVector(0, 0, 1)), nullptr, 1, nullptr, nullptr, 99,
                                 &coords, nullptr);
        ExpectAsReference(elements, plane, "fan", 400);
    }
    // A node box so large that points within about 1e-4 of each other merge,
    // around a small block whose cut points are jittered by up to that much:
    // points merge with neighbours in the same and in adjacent cells, and
    // with the latest of several candidates.
    for (float amount : {0.0f, 2e-5f, 6e-5f, 2e-4f}) {
        cuttest::HexBlock block(9, 8, 7);
        for (VTVector& p : block.points) p = p * 1e-3f;
        VTDataFEMElements elements;
        cuttest::FillElements(elements, block.types, block.nodes);
        VTVectorArray coords;
        cuttest::SetPoints(coords, block.points);
        const VTBoundingBox huge(-5e25f, -5e25f, -5e25f, 5e25f, 5e25f, 5e25f);
        VTFloatArray field;
        for (const VTVector& p : block.points) field.Set(field.GetNumItems(), p.x);
        JitteredPlane plane(Plane(VTVector(4e-3f, 4e-3f, 3e-3f), VTVector(0.2f, 0.1f, 1.0f)), &field, 1, nullptr,
                            nullptr, 99, &coords, &huge);
        plane.amount = amount;
        ExpectAsReference(elements, plane, "jittered", 50);
    }
}

TEST(VTIntersectionMerge, PointsCrowdingSeveralNodesOverManyRanges)
{
    // Tetrahedra around a few hub nodes, cut close to them, over several
    // ranges of elements: the points of each hub fill a bucket of the merge
    // far beyond its share, so that several buckets are merged again, side
    // by side. The second half of the elements repeats the first, so that
    // its points merge with points of other ranges.
    for (int hubs : {2, 5}) {
        std::mt19937 rng(7 + hubs);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f), uz(0.2f, 1.0f);
        std::vector<VTVector> points;
        for (int h = 0; h < hubs; h++) points.push_back(VTVector(10.0f * h, 0, 0));
        std::vector<int> types;
        std::vector<std::vector<int>> nodes;
        const int half = 1600;
        std::vector<int> previous(hubs, -1);
        for (int t = 0; t < half; t++) {
            const int h = t % hubs;
            const int first = (int)points.size();
            for (int c = 0; c < 3; c++) points.push_back(VTVector(10.0f * h + u(rng), u(rng), uz(rng)));
            types.push_back(VT_ELEMENT_TETRAHEDRON);
            // Tetrahedra of one hub share an edge from it with the one before.
            nodes.push_back({h, first, first + 1, previous[h] >= 0 ? previous[h] : first + 2});
            previous[h] = first + 2;
        }
        for (int t = 0; t < half; t++) {
            types.push_back(types[t]);
            nodes.push_back(nodes[t]);
        }
        VTDataFEMElements elements;
        cuttest::FillElements(elements, types, nodes);
        VTVectorArray coords;
        cuttest::SetPoints(coords, points);
        VTPlaneIntersector plane(Plane(VTVector(0, 0, 0.01f), VTVector(0, 0, 1)), nullptr, 1, nullptr, nullptr, 99,
                                 &coords, nullptr);
        ExpectAsReference(elements, plane, hubs == 2 ? "two hubs" : "five hubs", 2 * half);
    }
}

TEST(VTIntersectionMerge, PointsNotANumberOrAtInfinity)
{
    // Nodes that are not a number or at infinity give cut points that merge
    // with nothing, as before; within a node box of infinite size every
    // point of a node merges with the latest one that is not a
    // not-a-number away.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool infiniteBox : {false, true}) {
        cuttest::HexBlock block(6, 5, 4);
        block.points[10].x = nan;
        block.points[40].y = inf;
        block.points[41].z = -inf;
        block.points[70] = VTVector(nan, nan, nan);
        VTDataFEMElements elements;
        cuttest::FillElements(elements, block.types, block.nodes);
        VTVectorArray coords;
        cuttest::SetPoints(coords, block.points);
        const VTBoundingBox box = infiniteBox ? VTBoundingBox(-inf, -inf, -inf, inf, inf, inf)
                                              : VTBoundingBox(0, 0, 0, 6, 5, 4);
        VTPlaneIntersector plane(Plane(VTVector(3, 2.5f, 2), VTVector(0.3f, 0.2f, 1.0f)), nullptr, 1, nullptr,
                                 nullptr, 99, &coords, &box);
        ExpectAsReference(elements, plane, infiniteBox ? "infinite box" : "finite box", 20);
    }
}

TEST(VTIntersectionMerge, NodesOutsideTheCoordinatesAndFilteredElements)
{
    // Elements of 8, 6, 4 and other corner counts on random nodes of a small
    // pool, over many ranges: nearly every element is cut, and some have a
    // node outside the coordinates (negative, the node count itself, far
    // past it), which the cut takes as below. Cut by a plane and by an iso
    // surface of node values (both with a side per node), with and without a
    // filter of element flags.
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(0.0f, 10.0f);
    const int numPoints = 300;
    std::vector<VTVector> points;
    for (int i = 0; i < numPoints; i++) points.push_back(VTVector(u(rng), u(rng), u(rng)));
    const int kTypes[] = {VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_HEXAHEDRON_20,
                          VT_ELEMENT_PENTAHEDRON, VT_ELEMENT_TETRAHEDRON, VT_ELEMENT_QUAD,
                          VT_ELEMENT_PYRAMID, VT_ELEMENT_TRIANGLE, VT_ELEMENT_BEAM};
    const int kOutside[] = {-1, -1000000, numPoints, numPoints + 1, 1 << 30};
    std::vector<int> types;
    std::vector<std::vector<int>> nodes;
    VTUbyteArray flags;
    for (int e = 0; e < 6000; e++) {
        const int type = kTypes[rng() % (sizeof kTypes / sizeof kTypes[0])];
        std::vector<int> element;
        for (int i = 0; i < VTElementTypeTable[type].iNumNodes; i++)
            element.push_back(rng() % 40 == 0 ? kOutside[rng() % 5] : (int)(rng() % numPoints));
        types.push_back(type);
        nodes.push_back(element);
        flags.Add((VTubyte)(rng() % 4));
    }
    VTDataFEMElements elements;
    cuttest::FillElements(elements, types, nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, points);
    VTFloatArray field;
    for (const VTVector& p : points) field.Set(field.GetNumItems(), p.x + 0.5f * p.y - p.z);
    VTPlaneIntersector plane(Plane(VTVector(5, 5, 5), VTVector(0.2f, -0.3f, 1.0f)), &field, 1, nullptr, nullptr, 99,
                             &coords, nullptr);
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(2.0f);
    VTIsoSurfaceIntersector iso(settings, &field, &field, 1, nullptr, nullptr, 99, &coords, nullptr);
    const Filter odd{&flags, 1, 1};
    ExpectAsReference(elements, plane, "plane", 3000);
    ExpectAsReference(elements, plane, "plane, filtered", 1500, odd);
    ExpectAsReference(elements, iso, "iso surface", 3000);
    ExpectAsReference(elements, iso, "iso surface, filtered", 1500, odd);

    // A block of one common type (no type per element), some of whose
    // corners name nodes outside the coordinates.
    cuttest::HexBlock block(20, 18, 16);
    VTDataFEMElements common;
    const int numElements = (int)block.types.size();
    ASSERT_TRUE(common.Allocate(numElements, 8 * numElements, false, false, false, 0, true));
    common.SetElementType(VT_ELEMENT_HEXAHEDRON);
    for (int e = 0; e < numElements; e++) {
        std::vector<int> element = block.nodes[e];
        if (e % 97 == 5) element[e % 8] = kOutside[e % 5] == numPoints ? (int)block.points.size() : kOutside[e % 5];
        ASSERT_TRUE(common.SetElementNodeStart(e, 8 * e));
        ASSERT_TRUE(common.SetElementNodes(e, element.data()));
    }
    cuttest::SetPoints(coords, block.points);
    VTPlaneIntersector blockPlane(Plane(VTVector(10, 9, 8), VTVector(0.3f, 0.4f, 1.0f)), nullptr, 0, nullptr,
                                  nullptr, 99, &coords, nullptr);
    ExpectAsReference(common, blockPlane, "common type", 300);
}

TEST(VTIntersectionMerge, RangesWithAboutAsManyCutElementsAsTheirListRoom)
{
    // A slab of 4096 hexahedra that the plane cuts all through, of which a
    // filter passes the first few elements of each block of 512. A range
    // lists its cut elements in a room of one per eight elements and cuts
    // the range again element by element when they do not fit; with one
    // thread the ranges are two blocks (room 128), with eight threads one
    // block (room 64), and the counts lie just below, at and just above
    // both.
    cuttest::HexBlock block(64, 64, 1);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);
    VTFloatArray field;
    for (const VTVector& p : block.points) field.Set(field.GetNumItems(), p.x - 0.25f * p.y);
    const int kPassed[8] = {64, 65, 63, 65, 0, 127, 512, 1};
    VTUbyteArray flags;
    for (int e = 0; e < elements.GetNumElements(); e++) flags.Add(e % 512 < kPassed[e / 512] ? 1 : 0);
    const Filter passed{&flags, 1, 1};
    VTPlaneIntersector plane(Plane(VTVector(0, 0, 0.5f), VTVector(0.001f, 0.002f, 1)), &field, 1, nullptr, nullptr, 99,
                             &coords, nullptr);
    ExpectAsReference(elements, plane, "filtered slab", 64 + 65 + 63 + 65 + 127 + 512 + 1, passed);
}
