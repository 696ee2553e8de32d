// Times the colour-index rule that every fringe, cut plane and trace runs
// once per vertex: VTColorLegend::GetColorIndex over N values of a result
// legend (20000 colours), straight and through an index array (as parts look
// node values up per polygon vertex), in values per second.
//
// Usage: vorn_bench_legend [largest N, default 10000000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchBlock.h"
#include "VTOColorLegend.h"

namespace {

using vornbench::Seconds;

// Best of a few runs, in values per second.
template <class F>
double Rate(int n, F f) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const double s = Seconds(start);
        if (s < best) best = s;
    }
    return best > 0.0 ? double(n) / best : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    int largest = argc > 1 ? std::atoi(argv[1]) : 10000000;
    if (largest < 1000) largest = 1000;

    VTColorLegend legend;
    legend.SetRange(VTFloatRange(-1.0f, 1.0f), true);
    legend.Recompute();

    std::printf("%10s %16s %16s %14s\n", "N", "direct [1/s]", "indexed [1/s]", "checksum");
    for (int n = 1000000; n <= largest; n *= 10) {
        // Values over a little more than the range (some below and above,
        // every 97th undefined); the index array walks them in a scattered
        // order as polygon vertices do.
        std::vector<float> values(static_cast<size_t>(n));
        std::vector<int> indices(static_cast<size_t>(n));
        std::vector<VTushort> out(static_cast<size_t>(n));
        unsigned seed = 12345u;
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values[size_t(i)] = (i % 97 == 0) ? 3.4e38f : -1.1f + 2.2f * float(seed >> 8) / float(1u << 24);
            indices[size_t(i)] = int((size_t(i) * 7919u) % size_t(n));
        }
        const double direct =
            Rate(n, [&] { legend.GetColorIndex(values.data(), n, nullptr, n, out.data()); });
        unsigned long long sum = 0;
        for (VTushort v : out) sum += v;
        const double indexed =
            Rate(n, [&] { legend.GetColorIndex(values.data(), n, indices.data(), n, out.data()); });
        for (VTushort v : out) sum += v;
        std::printf("%10d %16.3e %16.3e %14llu\n", n, direct, indexed, sum);
    }
    return 0;
}
