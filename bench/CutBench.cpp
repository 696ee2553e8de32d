// Times cut-plane and iso-surface extraction through a block of N hexahedra
// carrying a smooth scalar field: an oblique cut plane through the middle
// with the field carried per node, an iso surface of the field with the
// field itself carried, and the iso volume between two values of the field
// (its two bounding iso surfaces and the block's outer faces clipped to the
// range). One line per size; the cost per element should stay about the same
// from size to size.
//
// Usage: vorn_bench_cuts [largest N, default 1000000]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "BenchBlock.h"

namespace {

using vornbench::Seconds;

bool RunSize(int n)
{
    const int numElements = n * n * n;
    VTDataFEMElements* elements = new VTDataFEMElements;
    VTNodes* nodes = new VTNodes;
    VTDataFEMPart* part = new VTDataFEMPart;
    VTRefCountClass::AddRef(part);
    part->SetElements(elements);
    part->SetNodes(nodes);
    // A smooth field sampled at the nodes of a unit cube of n^3 hexahedra.
    VTFloatArray field;
    const int numNodes = (n + 1) * (n + 1) * (n + 1);
    const bool made = field.Alloc(numNodes, -1, true) &&
                      vornbench::MakeHexBlock(n, n, n, 1.0f / n, elements, nodes,
                                              [&field](int index, float x, float y, float z) {
                                                  field[index] = std::sin(3.0f * x) + std::cos(2.0f * y) + z * z;
                                              });
    if (!made) {
        std::printf("N=%d: cannot allocate the block\n", numElements);
        VTRefCountClass::Release(part);
        return false;
    }

    VTCutPlaneSettings plane;
    plane.SetPosition(VTVector(0.5f, 0.5f, 0.5f));
    plane.SetNormal(VTVector(0.3f, 0.4f, 1.0f));
    auto t0 = std::chrono::steady_clock::now();
    VTPart* cut = part->CreateCutPlanePart(plane, 1, nodes, nullptr, &field, nullptr, 0, nullptr);
    const double tCut = Seconds(t0);

    VTIsoSurfaceSettings iso;
    iso.SetIsoValue(1.2f);
    t0 = std::chrono::steady_clock::now();
    VTPart* surface = part->CreateIsoSurfacePart(iso, 1, nodes, &field, nullptr, nullptr, nullptr, 0, nullptr);
    const double tIso = Seconds(t0);

    // The iso volume needs the neighbours to find the outer faces; they are
    // computed once with the model, outside the timing.
    const bool neighbours = elements->ComputeNeighbourInformation();
    VTIsoVolumeSettings range;
    range.SetMinIsoValue(1.0f);
    range.SetMaxIsoValue(1.4f);
    range.SetIsoScalarResultID(VTResultID(1, 0));
    t0 = std::chrono::steady_clock::now();
    VTPart* volume = neighbours ? part->CreateIsoVolumePart(range, 1, 1, *nodes, &field, nullptr, nullptr, nullptr)
                                : nullptr;
    const double tVolume = Seconds(t0);

    std::printf("N=%8d  cut plane %8.3f s (%6.1f ns/elem, %7d polygons, %7d nodes)  "
                "iso surface %8.3f s (%6.1f ns/elem, %7d polygons, %7d nodes)  "
                "iso volume %8.3f s (%6.1f ns/elem, %7d polygons, %7d nodes)\n",
                numElements, tCut, 1e9 * tCut / numElements, cut ? cut->GetNumPolygons() : 0,
                cut ? cut->GetNumNodes() : 0, tIso, 1e9 * tIso / numElements,
                surface ? surface->GetNumPolygons() : 0, surface ? surface->GetNumNodes() : 0, tVolume,
                1e9 * tVolume / numElements, volume ? volume->GetNumPolygons() : 0,
                volume ? volume->GetNumNodes() : 0);
    const bool ok = cut && surface && volume;
    delete cut;
    delete surface;
    delete volume;
    VTRefCountClass::Release(part);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    long largest = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    if (largest < 1000) largest = 1000;
    // Cubes of about 10^3, 10^4, 10^5 and 10^6 elements, up to the largest.
    bool ok = true;
    for (int n : {10, 22, 46, 100, 215}) {
        if ((long)n * n * n > largest) break;
        ok = RunSize(n) && ok;
    }
    return ok ? 0 : 1;
}
