// Opening a result file of the stand-in's text format to the first fringed
// state: a block of n x n x n hexahedra (its outer faces as the surface
// polygons) with displacements and one node scalar per step.
//   vorn_bench_open --write N STEPS PATH   writes the file
//   vorn_bench_open PATH                   opens it, loads state 1 with the
//                                          scalar and the displacements
// The second form prints "open ms", "state ms" and the process's peak
// memory; run it in a fresh process per figure (bench/compare_vtk.py --open).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KDSProject.h"
#include "VTODatabaseMetaData.h"
#include "VTODatabase.h"
#include "VTOTypes.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The node field of the model benchmark, shifted by the step.
double Field(int i, int j, int k, int n, int step) {
    return std::sin(3.0 * i / n) + std::cos(2.0 * j / n) + (double(k) / n) * (double(k) / n) + 0.1 * step;
}

bool WriteBlock(int n, int steps, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const int p = n + 1;
    auto node = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
    auto element = [n](int i, int j, int k) { return 1 + i + n * (j + n * k); };
    std::fprintf(f, "VORNSTD 1\nNODES %d\n", p * p * p);
    for (int k = 0; k < p; ++k)
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) std::fprintf(f, "%d %d %d %d 0\n", node(i, j, k), i, j, k);
    std::fprintf(f, "ELEMENTS %d\n", n * n * n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                std::fprintf(f, "%d SOLID 8 %d %d %d %d %d %d %d %d 0\n", element(i, j, k), node(i, j, k),
                             node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k), node(i, j, k + 1),
                             node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1));
    std::fprintf(f, "PARTS 1\n1 0 200 200 200 1 1 Block\nPOLYGONS %d\n", 6 * n * n);
    // Element ends 1-4 bottom, 5-8 top, as the node order above.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            std::fprintf(f, "1 %d 1 4 3 2\n1 %d 5 6 7 8\n", element(a, b, 0), element(a, b, n - 1));
            std::fprintf(f, "1 %d 1 2 6 5\n1 %d 4 8 7 3\n", element(a, 0, b), element(a, n - 1, b));
            std::fprintf(f, "1 %d 1 5 8 4\n1 %d 2 3 7 6\n", element(0, a, b), element(n - 1, a, b));
        }
    std::fprintf(f, "RESULTS 1\n1 1 1 NODE 0 f\nSTEPS %d\n", steps);
    for (int s = 1; s <= steps; ++s) {
        std::fprintf(f, "STEP %d 1 %g Step %d\nDISPLACEMENTS %d\n", s, double(s), s, p * p * p);
        for (int k = 0; k < p; ++k)
            for (int j = 0; j < p; ++j)
                for (int i = 0; i < p; ++i)
                    std::fprintf(f, "%d %.5g 0 %.5g\n", node(i, j, k), 0.001 * s * k, 0.002 * s * i);
        std::fprintf(f, "VALUES 1 %d\n", p * p * p);
        for (int k = 0; k < p; ++k)
            for (int j = 0; j < p; ++j)
                for (int i = 0; i < p; ++i) std::fprintf(f, "%d %.6g\n", node(i, j, k), Field(i, j, k, n, s));
    }
    std::fprintf(f, "END\n");
    return std::fclose(f) == 0;
}

// The peak resident memory of this process image (VmHWM; getrusage's
// maximum would carry over the parent's across exec).
double PeakMegabytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1.0;
    char line[256];
    double kilobytes = -1.0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atof(line + 6);
    std::fclose(status);
    return kilobytes / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) return WriteBlock(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorn_bench_open --write N STEPS PATH | vorn_bench_open PATH\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    KDSProject project;
    VTErrorBase errors;
    if (!project.OpenRaf(argv[1], &errors)) {
        std::fprintf(stderr, "%s did not open\n", argv[1]);
        return 1;
    }
    const double open = Seconds(start);
    const double openPeak = PeakMegabytes();
    const VTDatabaseMetaData* meta = project.GetMetaData();
    VTResultIDArray scalars;
    for (int i = 0; meta && i < meta->m_apScalarInfo.GetNumItems(); ++i) {
        VTString line1, line2;
        const int id = meta->m_apScalarInfo.GetAt(i)->GetID();
        if (project.GetResultNames(id, line1, line2)) {
            scalars.Add(VTResultID(id, -1));
            break;
        }
    }
    VTIntArray displacements;
    displacements.Add(1);
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    request.pDisplacementIDs = &displacements;
    const auto stateStart = std::chrono::steady_clock::now();
    if (scalars.GetNumItems() != 1 || !project.AddState(1, request, false, nullptr)) {
        std::fprintf(stderr, "state 1 did not load\n");
        return 1;
    }
    const double state = Seconds(stateStart);
    std::printf("open %.1f ms  state %.1f ms  total %.1f ms  peak %.0f MB  (open %.0f MB)  nodes %d  elements %d"
                "  steps %d\n",
                open * 1e3, state * 1e3, (open + state) * 1e3, PeakMegabytes(), openPeak, project.GetNodeCount(),
                project.GetElementCount(), project.m_stepCount);
    return 0;
}
