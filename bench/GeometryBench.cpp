// Times the geometry queries that grow with the model: the outer surface of a
// structured block of N hexahedra (neighbour search included), the building
// of the element search tree, and point location through the tree and through
// the element scan. One line per size; the cost per element should stay about
// the same from size to size.
//
// Usage: vorn_bench_geometry [largest N, default 1000000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "BenchBlock.h"

namespace {

using vornbench::Seconds;

bool RunSize(int nx, int ny, int nz, bool bWithScan)
{
    const int N = nx * ny * nz;
    VTDataFEMElements* pElements = new VTDataFEMElements;
    VTNodes* pNodes = new VTNodes;
    VTDataFEMPart* pPart = new VTDataFEMPart;
    VTRefCountClass::AddRef(pPart);
    pPart->SetElements(pElements);
    pPart->SetNodes(pNodes);
    if (!vornbench::MakeHexBlock(nx, ny, nz, 1.0f, pElements, pNodes, [](int, float, float, float) {})) {
        std::printf("N=%d: cannot allocate the block\n", N);
        VTRefCountClass::Release(pPart);
        return false;
    }

    // Outer surface, neighbour search included.
    auto t0 = std::chrono::steady_clock::now();
    VTPartIFS* pIFS = new VTPartIFS;
    VTRefCountClass::AddRef(pIFS);
    const bool bSurface = pElements->CreateIFS(pIFS, nullptr, 0, 0, nullptr, true, false);
    const double dSurface = Seconds(t0);
    const int iPolygons = pIFS->GetNumPolygons();
    VTRefCountClass::Release(pIFS);

    // Search tree, then one query per element at random points of the block.
    t0 = std::chrono::steady_clock::now();
    const bool bTree = pPart->CreateSearchTree(true);
    const double dTree = Seconds(t0);
    const VTAABBFEMPartElementsTree* pTree = pPart->GetSearchTree();

    const int iNumQueries = N;
    VTVectorArray points;
    points.Alloc(iNumQueries, -1, true);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> ux(0.0f, (float)nx), uy(0.0f, (float)ny), uz(0.0f, (float)nz);
    for (int i = 0; i < iNumQueries; i++) points.SetAt(i, ux(rng), uy(rng), uz(rng));

    t0 = std::chrono::steady_clock::now();
    int iFound = 0;
    for (int i = 0; bTree && pTree && i < iNumQueries; i++) {
        int e = -1;
        if (pTree->FindElementContainingPoint(points[i], &e)) iFound++;
    }
    const double dQueries = Seconds(t0);

    // The same number of queries at the element centres in element order:
    // the tree work is the same, the memory is walked in order.
    t0 = std::chrono::steady_clock::now();
    int iFoundOrdered = 0;
    for (int e = 0; bTree && pTree && e < N; e++) {
        VTVector centre;
        pElements->GetElementCentroid(e, *pNodes->GetCoordinates(), &centre);
        int iElement = -1;
        if (pTree->FindElementContainingPoint(centre, &iElement) && iElement == e) iFoundOrdered++;
    }
    const double dOrdered = Seconds(t0);

    // Tree work per query: candidate elements in the leaves and groups whose
    // boxes hold the point (a sample of the random points).
    long long iCandidates = 0;
    const int iSample = iNumQueries < 10000 ? iNumQueries : 10000;
    for (int i = 0; bTree && pTree && i < iSample; i++) {
        VTAABBTreeNodeList list;
        pTree->CollectLeavesContaining(points[i], pTree->GetRoot(), &list);
        for (int k = 0; k < list.GetNumItems(); k++) {
            const VTAABBTreeNode* pNode = list[k];
            iCandidates += pNode->GetKind() == VTAABBTreeNode::LEAF_GROUP
                               ? static_cast<const VTAABBTreeNodeLeafGroup*>(pNode)->m_elements.GetNumItems()
                               : 1;
        }
    }

    double dScan = -1.0;
    int iScanFound = 0;
    if (bWithScan) {
        t0 = std::chrono::steady_clock::now();
        VTIntArray located;
        if (pElements->LocateElements(points, nullptr, *pNodes, &located))
            for (int i = 0; i < located.GetNumItems(); i++) iScanFound += located[i] >= 0;
        dScan = Seconds(t0);
    }

    std::printf("N=%8d  surface %6.3f s (%d polygons%s)  tree build %6.3f s  %d queries: random %6.3f s (%d found), "
                "in element order %6.3f s (%d found), %.1f candidate elements per query",
                N, dSurface, iPolygons, bSurface ? "" : ", FAILED", dTree, iNumQueries, dQueries, iFound, dOrdered,
                iFoundOrdered, iSample > 0 ? (double)iCandidates / iSample : 0.0);
    if (bWithScan) std::printf("  locate all %6.3f s (%d found)", dScan, iScanFound);
    std::printf("\n");
    std::fflush(stdout);
    VTRefCountClass::Release(pPart);
    return bSurface && bTree;
}

}  // namespace

int main(int argc, char** argv)
{
    const long lLargest = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    struct Size {
        int nx, ny, nz;
    } sizes[] = {{25, 20, 20}, {50, 50, 40}, {100, 100, 100}};
    bool bOk = true;
    for (const Size& s : sizes) {
        if ((long)s.nx * s.ny * s.nz > lLargest) break;
        bOk = RunSize(s.nx, s.ny, s.nz, true) && bOk;
    }
    return bOk ? 0 : 1;
}
