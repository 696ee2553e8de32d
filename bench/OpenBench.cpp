// Opening a result file of the stand-in's format (text or binary form) to the
// first fringed state: a block of n x n x n hexahedra (its outer faces as the surface
// polygons) with displacements and one node scalar per step.
//   vorn_bench_open --write N STEPS PATH   writes the file
//   vorn_bench_open --write --binary N STEPS PATH
//                                          writes it in the binary form
//   vorn_bench_open PATH                   opens it, asks for the scalar's
//                                          range over every step (as the
//                                          fringe command does) and loads
//                                          state 1 with the scalar and the
//                                          displacements
//   vorn_bench_open --warm PATH            the same after one untimed open in
//                                          this process (as VTK's side is
//                                          timed), from a new resident peak;
//                                          OPENBENCH_LOOPS=K opens K times
//                                          (for a profiler) and prints the last
// The second form prints "open ms", "range ms", "state ms" and the process's peak
// memory; run it in a fresh process per figure (bench/compare_vtk.py --open).
// With --warm the line ends with the first, untimed open's total and peak.
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchBlock.h"
#include "KDSProject.h"
#include "VTOAlloc.h"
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

// The same block in the binary form: raw little-endian records after their
// keyword lines (docs/companion-result-format.md), the same values as the
// text form gives.
class RawWriter {
public:
    explicit RawWriter(FILE* f) : m_f(f) {}
    ~RawWriter() { Flush(); }
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        Flush();
        va_list args;
        va_start(args, format);
        std::vfprintf(m_f, format, args);
        va_end(args);
        std::fputc('\n', m_f);
    }
    void I32(int32_t v) { Put(&v, 4); }
    void F64(double v) { Put(&v, 8); }

private:
    void Put(const void* p, size_t n) {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are written as they lie in memory");
        const char* c = static_cast<const char*>(p);
        m_buffer.insert(m_buffer.end(), c, c + n);
        if (m_buffer.size() >= (1u << 20)) Flush();
    }
    void Flush() {
        if (!m_buffer.empty()) std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_f);
        m_buffer.clear();
    }
    FILE* m_f;
    std::vector<char> m_buffer;
};

// A value as the text form's "%.<digits>g" gives it, so that both forms hold
// the same numbers.
double Rounded(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return std::strtod(text, nullptr);
}

bool WriteBlockBinary(int n, int steps, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    {
        RawWriter w(f);
        const int p = n + 1;
        auto node = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
        auto element = [n](int i, int j, int k) { return 1 + i + n * (j + n * k); };
        w.Line("VORNBIN 1");
        w.Line("NODES %d", p * p * p);
        for (int k = 0; k < p; ++k)
            for (int j = 0; j < p; ++j)
                for (int i = 0; i < p; ++i) {
                    w.I32(node(i, j, k));
                    for (double c : {double(i), double(j), double(k), 0.0}) w.F64(c);
                }
        w.Line("ELEMENTS %d %d", n * n * n, 8 * n * n * n);
        for (int e = 1; e <= n * n * n; ++e) {
            for (int v : {e, 3, 8, 0, 0}) w.I32(v);  // SOLID, code 8, label flag 0, no position
            for (int c = 0; c < 3; ++c) w.F64(0.0);
        }
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    for (int id : {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                   node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                   node(i, j + 1, k + 1)})
                        w.I32(id);
        w.Line("PARTS 1");
        w.Line("1 0 200 200 200 1 1 Block");
        w.Line("POLYGONS %d", 6 * n * n);
        auto polygon = [&w](int e, std::initializer_list<int> ends) {
            w.I32(1);
            w.I32(e);
            for (int end : ends) w.I32(end);
        };
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                polygon(element(a, b, 0), {1, 4, 3, 2});
                polygon(element(a, b, n - 1), {5, 6, 7, 8});
                polygon(element(a, 0, b), {1, 2, 6, 5});
                polygon(element(a, n - 1, b), {4, 8, 7, 3});
                polygon(element(0, a, b), {1, 5, 8, 4});
                polygon(element(n - 1, a, b), {2, 3, 7, 6});
            }
        w.Line("RESULTS 1");
        w.Line("1 1 1 NODE 0 f");
        w.Line("STEPS %d", steps);
        for (int s = 1; s <= steps; ++s) {
            w.Line("STEP %d 1 %g Step %d", s, double(s), s);
            w.Line("DISPLACEMENTS %d", p * p * p);
            for (int k = 0; k < p; ++k)
                for (int j = 0; j < p; ++j)
                    for (int i = 0; i < p; ++i) {
                        w.F64(Rounded(0.001 * s * k, 5));
                        w.F64(0.0);
                        w.F64(Rounded(0.002 * s * i, 5));
                    }
            w.Line("VALUES 1 %d", p * p * p);
            for (int id = 1; id <= p * p * p; ++id) w.I32(id);
            for (int k = 0; k < p; ++k)
                for (int j = 0; j < p; ++j)
                    for (int i = 0; i < p; ++i) w.F64(Rounded(Field(i, j, k, n, s), 6));
        }
        w.Line("END");
    }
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


// One open to the first fringed state: the document, the fringe's range over
// every step (as the fringe command asks for it) and state 1.
struct OpenFigures {
    double open = 0, range = 0, state = 0, peak = 0, openPeak = 0;
    int nodes = 0, elements = 0, steps = 0;
    VTFloatRange valueRange;
    double Total() const { return open + range + state; }
};

bool OpenOnce(const char* path, OpenFigures* figures) {
    const auto start = std::chrono::steady_clock::now();
    KDSProject project;
    VTErrorBase errors;
    if (!project.OpenRaf(path, &errors)) {
        std::fprintf(stderr, "%s did not open\n", path);
        return false;
    }
    figures->open = Seconds(start);
    figures->openPeak = PeakMegabytes();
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
    const auto rangeStart = std::chrono::steady_clock::now();
    figures->valueRange =
        scalars.GetNumItems() == 1 ? project.GetResultValuesRange(scalars.Get(0).resultID) : VTFloatRange();
    if (!figures->valueRange.IsValid()) {
        std::fprintf(stderr, "no range of the fringe\n");
        return false;
    }
    figures->range = Seconds(rangeStart);
    const auto stateStart = std::chrono::steady_clock::now();
    if (!project.AddState(1, request, false, nullptr)) {
        std::fprintf(stderr, "state 1 did not load\n");
        return false;
    }
    figures->state = Seconds(stateStart);
    figures->peak = PeakMegabytes();
    figures->nodes = project.GetNodeCount();
    figures->elements = project.GetElementCount();
    figures->steps = project.m_stepCount;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--write") == 0) return WriteBlock(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]) ? 0 : 1;
    if (argc == 6 && std::strcmp(argv[1], "--write") == 0 && std::strcmp(argv[2], "--binary") == 0)
        return WriteBlockBinary(std::atoi(argv[3]), std::atoi(argv[4]), argv[5]) ? 0 : 1;
    const bool warm = argc == 3 && std::strcmp(argv[1], "--warm") == 0;
    if (argc != 2 && !warm) {
        std::fprintf(stderr, "usage: vorn_bench_open --write [--binary] N STEPS PATH | vorn_bench_open [--warm] PATH\n");
        return 2;
    }
    // The heap as the program sets it up before it opens a file (at its
    // first rendering context).
    VTKeepHeapForVertexStreams();
    const char* path = argv[argc - 1];
    OpenFigures cold;
    if (!OpenOnce(path, &cold)) return 1;
    OpenFigures f = cold;
    if (warm) {
        // As VTK's side is timed: after one untimed run in the same process,
        // from a new resident peak.
        vornbench::ResetPeak();
        const char* loops = std::getenv("OPENBENCH_LOOPS");
        for (int i = 0, n = loops ? std::atoi(loops) : 1; i < n; ++i)
            if (!OpenOnce(path, &f)) return 1;
    }
    std::printf("open %.1f ms  range %.1f ms  state %.1f ms  total %.1f ms  peak %.0f MB  (open %.0f MB)  nodes %d"
                "  elements %d  steps %d  range %g %g",
                f.open * 1e3, f.range * 1e3, f.state * 1e3, f.Total() * 1e3, f.peak, f.openPeak, f.nodes,
                f.elements, f.steps, double(f.valueRange.min), double(f.valueRange.max));
    if (warm) std::printf("  cold total %.1f ms  cold peak %.0f MB", cold.Total() * 1e3, cold.peak);
    std::printf("\n");
    return 0;
}
