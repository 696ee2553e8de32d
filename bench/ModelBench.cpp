// Times what opening a model and moving a cut through it cost: the neighbour
// search and the outer surface, a cut plane and an iso surface, on blocks of
// 10^4 .. 10^6 unit hexahedra carrying a smooth node field; and the two
// inputs that once made the searches quadratic: tetrahedra whose node
// numbers all fall into one bucket of a node-sum face table, and tetrahedra
// around one node cut close to it (every cut point nearest to that node).
//
// One line per case and step: milliseconds (median of the repeats), ns per
// element, the polygons made and their total area, the peak resident memory
// of the process so far and the best of the repeats. The cut plane and the
// iso surface run once untimed before their repeats (the neighbours and the
// outer surface are timed on a fresh model each repeat). The neighbour search also reports its own
// peak above the memory in use when it started, beside the connectivity.
//
// Usage: vorn_bench_model [--largest N] [--threads T] [--repeat R]
//                         [--block-only] [--no-collisions]
//        vorn_bench_model --cut-threads T1,T2,... [--largest N] [--repeat R]
// (VORN_THREADS sets the thread count as well.) With --cut-threads only the
// cut plane is timed, on each block once per thread count in every round
// (the counts interleaved, so a change of the machine's load falls on all of
// them, after one untimed round), one line per block and count: "cut plane,
// T threads", the median of the rounds with the best beside it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "VTOAlloc.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "BenchBlock.h"

namespace {

using vornbench::ResetPeak;
using vornbench::Seconds;
using vornbench::StatusMB;
using vornbench::Timings;

double PolygonArea(const int* p, int n, const VTVectorArray& xyz) {
    double a = 0.0;
    for (int k = 1; k + 1 < n; k++) {
        const VTVector u = xyz[p[k]] - xyz[p[0]];
        const VTVector v = xyz[p[k + 1]] - xyz[p[0]];
        a += 0.5 * u.Cross(v).GetLength();
    }
    return a;
}

double IFSArea(const VTPartIFS* ifs, const VTVectorArray* xyz) {
    double a = 0.0;
    for (int i = 0; ifs && xyz && i < ifs->GetNumPolygons(); i++)
        a += PolygonArea(ifs->GetPolygon(i), ifs->GetPolygonNumNodes(i), *xyz);
    return a;
}

void Line(const char* what, int elements, const char* step, double seconds, double best, int polygons, double area) {
    std::printf("%-10s %9d  %-20s %10.3f ms %9.1f ns/elem %9d polygons  area %14.3f  peak RSS %8.1f MB  best %.3f ms\n",
                what, elements, step, 1e3 * seconds, 1e9 * seconds / elements, polygons, area, StatusMB("VmHWM:"),
                1e3 * best);
    std::fflush(stdout);
}

void Line(const char* what, int elements, const char* step, const Timings& t, int polygons, double area) {
    Line(what, elements, step, t.Median(), t.Best(), polygons, area);
}

struct Model {
    VTDataFEMElements* elements = new VTDataFEMElements;
    VTNodes* nodes = new VTNodes;
    VTDataFEMPart* part = new VTDataFEMPart;
    VTFloatArray field;
    Model() {
        VTRefCountClass::AddRef(part);
        part->SetElements(elements);
        part->SetNodes(nodes);
    }
    ~Model() { VTRefCountClass::Release(part); }
};

// A block of n^3 unit hexahedra with f = sin(3x/n) + cos(2y/n) + (z/n)^2.
std::unique_ptr<Model> MakeBlock(int n) {
    std::unique_ptr<Model> m(new Model);
    const int numNodes = (n + 1) * (n + 1) * (n + 1);
    VTFloatArray& field = m->field;
    const float s = 1.0f / n;
    if (!field.Alloc(numNodes, -1, true) ||
        !vornbench::MakeHexBlock(n, n, n, 1.0f, m->elements, m->nodes, [&field, s](int i, float x, float y, float z) {
            field[i] = std::sin(3.0f * x * s) + std::cos(2.0f * y * s) + (z * s) * (z * s);
        }))
        return nullptr;
    return m;
}

template <class Make, class Run>
Timings Time(int repeat, Make make, Run run) {
    Timings times;
    for (int r = 0; r < repeat; r++) {
        auto m = make();
        if (!m) return Timings();
        auto t0 = std::chrono::steady_clock::now();
        run(*m);
        times.Add(Seconds(t0));
    }
    return times;
}

bool RunBlock(int n, int repeat) {
    const int N = n * n * n;
    char what[32];
    std::snprintf(what, sizeof what, "block%d", n);
    auto make = [n]() { return MakeBlock(n); };

    // Neighbours, with the peak memory above the start of the search.
    double searchPeak = 0.0, connectivityMB = 0.0;
    bool ok = true;
    const Timings tNeighbours = Time(repeat, make, [&](Model& m) {
        connectivityMB = m.elements->GetConnects().GetNumItems() * 4.0 / (1024.0 * 1024.0);
        ResetPeak();
        const double before = StatusMB("VmRSS:");
        ok = m.elements->ComputeNeighbourInformation() && ok;
        searchPeak = StatusMB("VmHWM:") - before;
    });
    Line(what, N, "neighbours", tNeighbours, 0, 0.0);

    int polygons = 0;
    double area = 0.0;
    Timings tSurface;
    for (int r = 0; r < repeat; r++) {
        auto m = MakeBlock(n);
        if (!m || !m->elements->ComputeNeighbourInformation()) return false;
        VTPartIFS* ifs = new VTPartIFS;
        VTRefCountClass::AddRef(ifs);
        auto t0 = std::chrono::steady_clock::now();
        ok = m->elements->CreateIFS(ifs, nullptr, 0, 0, nullptr, true, false) && ok;
        tSurface.Add(Seconds(t0));
        polygons = ifs->GetNumPolygons();
        area = IFSArea(ifs, m->nodes->GetCoordinates());
        VTRefCountClass::Release(ifs);
    }
    Line(what, N, "outer surface", tSurface, polygons, area);
    Line(what, N, "neighbours+surface", tNeighbours.Median() + tSurface.Median(), tNeighbours.Best() + tSurface.Best(),
         polygons, area);

    auto m = MakeBlock(n);
    if (!m) return false;
    VTCutPlaneSettings plane;
    plane.SetPosition(VTVector(0.5f * n, 0.5f * n, 0.5f * n));
    plane.SetNormal(VTVector(0.3f, 0.4f, 1.0f));
    Timings tCut;
    for (int r = -1; r < repeat; r++) {  // the first run untimed
        auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<VTPart> cut(
            m->part->CreateCutPlanePart(plane, 1, m->nodes, nullptr, &m->field, nullptr, 0, nullptr));
        if (r >= 0) tCut.Add(Seconds(t0));
        ok = cut != nullptr && ok;
        polygons = cut ? cut->GetNumPolygons() : 0;
        area = cut ? IFSArea(cut->GetPartIFS(), cut->GetDisplayNodes()->GetNodeArray()) : 0.0;
    }
    Line(what, N, "cut plane", tCut, polygons, area);

    VTIsoSurfaceSettings iso;
    iso.SetIsoValue(1.2f);
    Timings tIso;
    for (int r = -1; r < repeat; r++) {  // the first run untimed
        auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<VTPart> surface(
            m->part->CreateIsoSurfacePart(iso, 1, m->nodes, &m->field, nullptr, nullptr, nullptr, 0, nullptr));
        if (r >= 0) tIso.Add(Seconds(t0));
        ok = surface != nullptr && ok;
        polygons = surface ? surface->GetNumPolygons() : 0;
        area = surface ? IFSArea(surface->GetPartIFS(), surface->GetDisplayNodes()->GetNodeArray()) : 0.0;
    }
    Line(what, N, "iso surface", tIso, polygons, area);
    std::printf("%-10s %9d  neighbour search peak %.1f MB above its start, connectivity %.1f MB\n", what, N, searchPeak,
                connectivityMB);
    return ok;
}

// The cut plane of each block with each thread count, the counts taking
// turns within every round after one untimed round; the median of the rounds
// per count, the best beside it.
bool RunCutThreads(long largest, int repeat, const std::vector<int>& threads) {
    bool ok = true;
    for (int n : {22, 46, 100}) {
        if ((long)n * n * n > largest) break;
        const int N = n * n * n;
        char what[32];
        std::snprintf(what, sizeof what, "block%d", n);
        auto m = MakeBlock(n);
        if (!m) return false;
        VTCutPlaneSettings plane;
        plane.SetPosition(VTVector(0.5f * n, 0.5f * n, 0.5f * n));
        plane.SetNormal(VTVector(0.3f, 0.4f, 1.0f));
        std::vector<Timings> times(threads.size());
        std::vector<int> polygons(threads.size(), 0);
        std::vector<double> area(threads.size(), 0.0);
        for (int r = -1; r < repeat; r++)
            for (size_t i = 0; i < threads.size(); i++) {
                VTSetNumWorkerThreads(threads[i]);
                auto t0 = std::chrono::steady_clock::now();
                std::unique_ptr<VTPart> cut(
                    m->part->CreateCutPlanePart(plane, 1, m->nodes, nullptr, &m->field, nullptr, 0, nullptr));
                if (r >= 0) times[i].Add(Seconds(t0));
                ok = cut != nullptr && ok;
                polygons[i] = cut ? cut->GetNumPolygons() : 0;
                area[i] = cut ? IFSArea(cut->GetPartIFS(), cut->GetDisplayNodes()->GetNodeArray()) : 0.0;
            }
        for (size_t i = 0; i < threads.size(); i++) {
            char step[48];
            std::snprintf(step, sizeof step, "cut plane, %d threads", threads[i]);
            Line(what, N, step, times[i], polygons[i], area[i]);
        }
    }
    return ok;
}

// The five tetrahedra of a hexahedron, mirrored on odd cells so that the
// diagonals of neighbouring cells agree.
const int kTetsEven[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {1, 4, 5, 6}, {3, 4, 6, 7}, {1, 3, 4, 6}};
const int kTetsOdd[5][4] = {{0, 1, 2, 5}, {0, 2, 3, 7}, {0, 4, 5, 7}, {2, 5, 6, 7}, {0, 2, 5, 7}};

// nx * ny * nz cells of five tetrahedra each whose node numbers are all
// multiples of the bucket count the node-sum face table used (half the
// number of faces). Only the connectivity is needed.
bool MakeTetFaceCollisions(int nx, int ny, int nz, VTDataFEMElements* elements) {
    const int numElements = 5 * nx * ny * nz;
    const int stride = (4 * numElements) / 2;
    if (!elements->Allocate(numElements, 4 * numElements, false, false, false, 0, true)) return false;
    elements->SetElementType(VT_ELEMENT_TETRAHEDRON);
    int* connects = elements->GetConnects().GetData();
    int* starts = elements->GetElementStarts().GetData();
    auto node = [&](int i, int j, int k) { return stride * (i + (nx + 1) * (j + (ny + 1) * k)); };
    int e = 0;
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++) {
                const int corner[8] = {
                    node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
                    node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
                const int(*tets)[4] = ((i + j + k) & 1) ? kTetsOdd : kTetsEven;
                for (int t = 0; t < 5; t++, e++) {
                    starts[e] = 4 * e;
                    for (int c = 0; c < 4; c++) connects[4 * e + c] = corner[tets[t][c]];
                }
            }
    return true;
}

bool RunTetFaces(int nx, int ny, int nz, int repeat) {
    const int N = 5 * nx * ny * nz;
    int matched = 0;
    bool ok = true;
    const Timings t = Time(
        repeat,
        [&]() {
            std::unique_ptr<Model> m(new Model);
            return MakeTetFaceCollisions(nx, ny, nz, m->elements) ? std::move(m) : nullptr;
        },
        [&](Model& m) {
            ok = m.elements->ComputeNeighbourInformation() && ok;
            matched = 0;
            const VTIntArray* nb = m.elements->GetNeighbours();
            for (int i = 0; nb && i < nb->GetNumItems(); i++) matched += (*nb)[i] >= 0;
        });
    Line("tet-faces", N, "neighbours", t, matched, 0.0);
    return ok;
}

// N tetrahedra sharing node 0 at the origin, their other nodes on the unit
// sphere above z = 0.2, cut by the plane z = 0.01: every cut point lies on
// an edge from node 0, nearest to it.
std::unique_ptr<Model> MakeTetFan(int N) {
    std::unique_ptr<Model> m(new Model);
    VTVectorArray* coords = new VTVectorArray;
    if (!coords->Alloc(1 + 3 * N, -1, true)) {
        delete coords;
        return nullptr;
    }
    coords->SetAt(0, 0.0f, 0.0f, 0.0f);
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), uz(0.2f, 1.0f);
    for (int i = 1; i <= 3 * N; i++) {
        const float z = uz(rng);
        const float a = 3.14159265f * u(rng);
        const float r = std::sqrt(1.0f - z * z);
        coords->SetAt(i, r * std::cos(a), r * std::sin(a), z);
    }
    m->nodes->SetCoordinates(coords);
    m->nodes->ComputeBoundingBox();
    if (!m->elements->Allocate(N, 4 * N, false, false, false, 0, true)) return nullptr;
    m->elements->SetElementType(VT_ELEMENT_TETRAHEDRON);
    int* connects = m->elements->GetConnects().GetData();
    int* starts = m->elements->GetElementStarts().GetData();
    for (int e = 0; e < N; e++) {
        starts[e] = 4 * e;
        connects[4 * e] = 0;
        for (int c = 1; c < 4; c++) connects[4 * e + c] = 3 * e + c;
    }
    return m;
}

bool RunTetCut(int N, int repeat) {
    auto m = MakeTetFan(N);
    if (!m) return false;
    VTCutPlaneSettings plane;
    plane.SetPosition(VTVector(0.0f, 0.0f, 0.01f));
    plane.SetNormal(VTVector(0.0f, 0.0f, 1.0f));
    Timings times;
    int polygons = 0;
    double area = 0.0;
    for (int r = 0; r < repeat; r++) {
        auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<VTPart> cut(
            m->part->CreateCutPlanePart(plane, 0, m->nodes, nullptr, nullptr, nullptr, 0, nullptr));
        times.Add(Seconds(t0));
        polygons = cut ? cut->GetNumPolygons() : 0;
        area = cut ? IFSArea(cut->GetPartIFS(), cut->GetDisplayNodes()->GetNodeArray()) : 0.0;
    }
    Line("tet-cut", N, "cut plane", times, polygons, area);
    return polygons == N;
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program sets it up, so that scratch arrays are reused
    // from run to run as they are there.
    VTKeepHeapForVertexStreams();
    long largest = 1000000;
    int repeat = 3;
    bool collisions = true, blocks = true;
    std::vector<int> cutThreads;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--largest") && i + 1 < argc)
            largest = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
            VTSetNumWorkerThreads((int)std::strtol(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = (int)std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--cut-threads") && i + 1 < argc) {
            for (char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const long t = std::strtol(p, &end, 10);
                if (end == p || t < 1) {
                    std::fprintf(stderr, "--cut-threads: a list of thread counts such as 1,4,8\n");
                    return 2;
                }
                cutThreads.push_back((int)t);
                p = *end == ',' ? end + 1 : end;
            }
        } else if (!std::strcmp(argv[i], "--block-only"))
            collisions = false;
        else if (!std::strcmp(argv[i], "--no-collisions"))
            collisions = false;
        else if (!std::strcmp(argv[i], "--collisions-only"))
            blocks = false;
        else {
            std::fprintf(stderr,
                         "usage: %s [--largest N] [--threads T] [--repeat R] [--no-collisions] "
                         "[--collisions-only]\n       %s --cut-threads T1,T2,... [--largest N] [--repeat R]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (repeat < 1) repeat = 1;
    if (!cutThreads.empty()) {
        std::printf("cut plane, median (and best) of %d rounds after one untimed round, thread counts interleaved\n",
                    repeat);
        return RunCutThreads(largest, repeat, cutThreads) ? 0 : 1;
    }
    std::printf("threads %d, median (and best) of %d runs\n", VTGetNumWorkerThreads(), repeat);
    bool ok = true;
    if (blocks)
        for (int n : {22, 46, 100}) {
            if ((long)n * n * n > largest) break;
            ok = RunBlock(n, repeat) && ok;
        }
    if (collisions) {
        ok = RunTetFaces(20, 20, 10, repeat) && ok;  // 20,000 tetrahedra
        ok = RunTetFaces(20, 20, 20, repeat) && ok;  // 40,000
        ok = RunTetCut(20000, repeat) && ok;
        ok = RunTetCut(40000, repeat) && ok;
    }
    return ok ? 0 : 1;
}
