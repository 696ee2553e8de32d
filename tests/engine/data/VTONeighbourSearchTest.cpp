// The neighbour search and the outer surface against the node-sum bucket
// search they replace (kept here as the reference), on models of every
// element type, with one and with several worker threads.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ElementModels.h"
#include "VTOElementFaces.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOSort.h"

using elementmodels::Element;

namespace {

// The former search: faces of volume elements hashed into n / 2 buckets by
// the sum of their nodes, compared pairwise within a bucket from its head.
std::vector<int> ReferenceNeighbours(const VTDataFEMElements& elements, std::vector<int>* faceStarts)
{
    const int numElements = elements.GetNumElements();
    const int numConnects = const_cast<VTDataFEMElements&>(elements).GetConnects().GetNumItems();
    const int* connects = const_cast<VTDataFEMElements&>(elements).GetConnects().GetData();
    auto record = [](int type) -> const VTElementTypeRecord& {
        return VTElementTypeTable[(unsigned)type < (unsigned)VT_NUM_ELEMENT_TYPES ? type : VT_ELEMENT_NULL];
    };
    std::vector<int> nb;
    faceStarts->assign(numElements, -1);
    for (int e = 0; e < numElements; e++) {
        const VTElementTypeRecord& rec = record(elements.GetElementType(e));
        if (rec.iNumFaces == 0) continue;
        (*faceStarts)[e] = (int)nb.size();
        for (int f = 0; f < rec.iNumFaces; f++) nb.push_back(-2 - e);
    }
    const int n = (int)nb.size();
    if (n < 1) return nb;
    const int numBuckets = n / 2 > 1 ? n / 2 : 1;
    VTHash hash;
    EXPECT_TRUE(hash.Init(n, numBuckets));
    auto nodesOf = [&](int e, int f, int* out) {
        const VTubyte* row = record(elements.GetElementType(e)).pFaces[f];
        const int* p = connects + elements.GetElementNodeStart(e);
        for (int k = 0; k < row[0]; k++) out[k] = p[row[1 + k]];
        return (int)row[0];
    };
    for (int e = 0; e < numElements; e++) {
        const VTElementTypeRecord& rec = record(elements.GetElementType(e));
        const int start = elements.GetElementNodeStart(e);
        if (!rec.bVolume || rec.iNumFaces == 0 || start < 0 || rec.iNumNodes > numConnects - start) continue;
        for (int f = 0; f < rec.iNumFaces; f++) {
            int v[8];
            const int m = nodesOf(e, f, v);
            long long sum = 0;
            for (int k = 0; k < m; k++) sum += v[k];
            int bucket = (int)(sum % numBuckets);
            if (bucket < 0) bucket += numBuckets;
            EXPECT_TRUE(hash.Insert(bucket, (*faceStarts)[e] + f));
        }
    }
    auto faceOf = [&](int g, int e) { return g - (*faceStarts)[e]; };
    for (int b = 0; b < numBuckets; b++) {
        const VTHashEntry* head = hash.GetBucket(b);
        if (!head) continue;
        if (!head->next) {
            nb[head->value] = -1;
            continue;
        }
        for (const VTHashEntry* p = head; p; p = p->next) {
            const int markP = nb[p->value];
            if (markP >= -1) continue;
            const int ep = -markP - 2;
            int vp[8], vq[8];
            const int np = nodesOf(ep, faceOf(p->value, ep), vp);
            for (const VTHashEntry* q = p->next; q; q = q->next) {
                const int markQ = nb[q->value];
                if (markQ >= -1 || markQ == markP) continue;
                const int eq = -markQ - 2;
                const int nq = nodesOf(eq, faceOf(q->value, eq), vq);
                if (!VTIsSameElementFace(vp, np, vq, nq)) continue;
                nb[p->value] = eq;
                nb[q->value] = ep;
            }
        }
    }
    for (int& v : nb)
        if (v < 0) v = -1;
    return nb;
}

// The outer faces by given neighbours, as the surface adds them.
std::vector<std::vector<int>> ReferenceSurface(const VTDataFEMElements& elements, const std::vector<int>& nb,
                                               const std::vector<int>& faceStarts)
{
    const int numElements = elements.GetNumElements();
    const int* connects = const_cast<VTDataFEMElements&>(elements).GetConnects().GetData();
    const int numConnects = const_cast<VTDataFEMElements&>(elements).GetConnects().GetNumItems();
    VTPartIFS ifs;
    EXPECT_TRUE(ifs.Allocate(64 * numElements + 64, 512 * numElements + 512, true, numElements, true, false, false));
    for (int e = 0; e < numElements; e++) {
        const int type = elements.GetElementType(e);
        if ((unsigned)type >= (unsigned)VT_NUM_ELEMENT_TYPES) continue;
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        const int start = elements.GetElementNodeStart(e);
        if (start < 0 || rec.iNumNodes > numConnects - start) continue;
        if (rec.iNumFaces == 0) {
            EXPECT_TRUE(VTAddElementSurfacePolygons(type, connects + start, &ifs, e, VT_NO_FACE, false));
            continue;
        }
        for (int f = 0; f < rec.iNumFaces; f++) {
            if (nb[faceStarts[e] + f] >= 0) continue;
            EXPECT_TRUE(VTAddElementSurfacePolygons(type, connects + start, &ifs, e, (VTubyte)f, false));
        }
    }
    std::vector<std::vector<int>> out;
    for (int i = 0; i < ifs.GetNumPolygons(); i++) {
        const int* p = ifs.GetPolygon(i);
        out.emplace_back(p, p + ifs.GetPolygonNumNodes(i));
    }
    return out;
}

std::vector<int> Copy(const VTIntArray* a)
{
    std::vector<int> v;
    for (int i = 0; a && i < a->GetNumItems(); i++) v.push_back((*a)[i]);
    return v;
}

// Runs the search and the surface with the given thread count and compares
// both with the reference.
void ExpectNeighboursAsReference(const std::vector<Element>& model, const char* what)
{
    VTDataFEMElements reference;
    elementmodels::Fill(&reference, model);
    std::vector<int> faceStarts;
    const std::vector<int> expected = ReferenceNeighbours(reference, &faceStarts);
    const std::vector<std::vector<int>> expectedSurface = ReferenceSurface(reference, expected, faceStarts);
    for (int threads : {1, 8}) {
        for (bool table : {false, true}) {
            VTSetNumWorkerThreads(threads);
            VTTestSetParallelMinimum(1);
            VTTestSetNeighbourFaceTable(table);
            VTDataFEMElements elements;
            elementmodels::Fill(&elements, model);
            ASSERT_TRUE(elements.ComputeNeighbourInformation()) << what;
            EXPECT_EQ(Copy(elements.GetNeighbours()), expected) << what << ", " << threads << " threads";
            EXPECT_EQ(Copy(elements.GetFaceStarts()), faceStarts) << what << ", " << threads << " threads";
            VTPartIFS ifs;
            ASSERT_TRUE(elements.CreateIFS(&ifs, nullptr, 0, 0, nullptr, true, false));
            std::vector<std::vector<int>> surface;
            for (int i = 0; i < ifs.GetNumPolygons(); i++) {
                const int* p = ifs.GetPolygon(i);
                surface.emplace_back(p, p + ifs.GetPolygonNumNodes(i));
            }
            EXPECT_EQ(surface, expectedSurface) << what << ", " << threads << " threads";
        }
    }
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
    VTTestSetNeighbourFaceTable(false);
}

// Elements of every type on a small pool of nodes (distinct nodes within an
// element), so that many faces are shared, some by three or more elements.
std::vector<Element> EveryTypeModel(unsigned seed, int perType, int poolSize, int firstNode)
{
    std::mt19937 rng(seed);
    std::vector<Element> model;
    for (int round = 0; round < perType; round++) {
        for (int type = 0; type < VT_NUM_ELEMENT_TYPES; type++) {
            const int count = VTElementTypeTable[type].iNumNodes;
            if (count == 0 || count > poolSize) continue;
            std::vector<int> pool(poolSize);
            for (int i = 0; i < poolSize; i++) pool[i] = firstNode + i;
            std::shuffle(pool.begin(), pool.end(), rng);
            model.push_back({type, std::vector<int>(pool.begin(), pool.begin() + count)});
        }
    }
    std::shuffle(model.begin(), model.end(), rng);
    return model;
}

}  // namespace

TEST(VTNeighbourSearch, EveryElementTypeAsTheFormerSearch)
{
    // Dense pools share many faces; the wider pool mostly single ones; node
    // numbers below zero and far apart take part as any others.
    ExpectNeighboursAsReference(EveryTypeModel(1, 12, 10, 0), "pool of 10");
    ExpectNeighboursAsReference(EveryTypeModel(2, 40, 24, -7), "pool of 24 from -7");
    ExpectNeighboursAsReference(EveryTypeModel(3, 30, 40, 1000000000), "pool far up");
}

TEST(VTNeighbourSearch, DegenerateAndRepeatedElementsAsTheFormerSearch)
{
    // Hexahedra collapsed into wedges sharing their collapsed faces, an
    // element listed three times, a tetrahedron repeating a node, and
    // elements between them.
    std::vector<Element> model = {
        {VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 2, 4, 5, 6, 6}},
        {VT_ELEMENT_HEXAHEDRON, {4, 5, 6, 6, 8, 9, 10, 10}},
        {VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 2, 4, 5, 6, 6}},
        {VT_ELEMENT_TETRAHEDRON, {20, 21, 22, 23}},
        {VT_ELEMENT_TETRAHEDRON, {20, 21, 22, 23}},
        {VT_ELEMENT_TETRAHEDRON, {20, 21, 22, 23}},
        {VT_ELEMENT_TETRAHEDRON, {20, 20, 22, 24}},
        {VT_ELEMENT_TETRAHEDRON, {24, 20, 22, 20}},
        {VT_ELEMENT_PENTAHEDRON, {0, 1, 2, 30, 31, 32}},
        {VT_ELEMENT_QUAD, {0, 1, 2, 3}},
        {VT_ELEMENT_PYRAMID, {4, 5, 6, 7, 40}},
        {VT_ELEMENT_PYRAMID, {4, 5, 6, 7, 41}},
    };
    ExpectNeighboursAsReference(model, "degenerate");
}

TEST(VTNeighbourSearch, BlocksAndCrowdedNodesAsTheFormerSearch)
{
    // A block of hexahedra with holes.
    {
        VTDataFEMElements elements;
        VTNodes nodes;
        elementmodels::HexBlock(9, 7, 5, &elements, &nodes, {3, 50, 51, 52, 100, 200});
        std::vector<Element> model;
        for (int e = 0; e < elements.GetNumElements(); e++) {
            const int* p = elements.GetElementNodes(e);
            model.push_back({VT_ELEMENT_HEXAHEDRON, std::vector<int>(p, p + 8)});
        }
        ExpectNeighboursAsReference(model, "block");
    }
    // 700 tetrahedra around one node: every face through it starts from the
    // same slot, which sends the search over to the mixed hash; pairs of
    // them share a face.
    {
        std::vector<Element> model;
        for (int t = 0; t < 700; t++) model.push_back({VT_ELEMENT_TETRAHEDRON, {0, 1 + 2 * t, 2 + 2 * t, 3 + 2 * t}});
        ExpectNeighboursAsReference(model, "fan");
    }
    // Node numbers all multiples of the former bucket count.
    {
        std::vector<Element> model;
        const int stride = 2 * 4 * 60;
        for (int t = 0; t < 60; t++)
            model.push_back(
                {VT_ELEMENT_TETRAHEDRON, {stride * t, stride * (t + 1), stride * (t + 2), stride * (t + 3)}});
        ExpectNeighboursAsReference(model, "multiples");
    }
}
