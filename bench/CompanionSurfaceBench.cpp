// The companion library's card-file road on blocks of 10^4 .. 10^6 hexahedra:
// writing the card text, reading it, the exterior faces (a hash of sorted
// corner nodes) and the delivered arrays. vorn_bench_companion [largest N].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CompanionCardFile.h"

using namespace vorncompanion;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Builds a cube of n^3 hexahedra on (n+1)^3 nodes spaced 0.1 apart, numbered x fastest; each
// node's ID is its zero-based position plus one, while element corner lists hold the zero-based
// positions themselves.
CardModel Block(int n)
{
    const int p = n + 1;
    CardModel model;
    model.nodes.reserve(static_cast<size_t>(p) * p * p);
    for (int k = 0; k < p; ++k)
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) {
                CardNode node;
                // For n = 22 (p = 23), the node at i = 1, j = 2, k = 0 gets ID 1 + 1 + 23 * 2 =
                // 48.
                node.id = 1 + i + p * (j + p * k);
                node.x = 0.1 * i;
                node.y = 0.1 * j;
                node.z = 0.1 * k;
                model.nodes.push_back(node);
            }
    auto at = [&](int i, int j, int k) { return i + p * (j + p * k); };
    model.elements.reserve(static_cast<size_t>(n) * n * n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                CardElement e;
                e.id = static_cast<int>(model.elements.size()) + 1;
                e.type = 21;
                // Corners go round the bottom face, then round the top face in the same order, as
                // the lambda turns grid coordinates into node positions.
                e.nodes = {at(i, j, k),     at(i + 1, j, k),     at(i + 1, j + 1, k),     at(i, j + 1, k),
                           at(i, j, k + 1), at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
                model.elements.push_back(std::move(e));
            }
    return model;
}

}  // namespace

int main(int argc, char** argv)
{
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 1000000;
    std::printf("%10s %12s %12s %12s %12s %12s\n", "elements", "write ms", "read ms", "faces ms", "arrays ms",
                "faces ns/el");
    // Edges of 22, 46 and 100 give 10648, 97336 and 10^6 elements.
    for (int n : {22, 46, 100}) {
        const long long count = static_cast<long long>(n) * n * n;
        // The tenth of slack lets a request of 10000 still run the 10648-element cube (10000 * 11
        // / 10 = 11000), and the default 10^6 runs all three.
        if (count > largest * 11 / 10) break;
        const CardModel model = Block(n);
        auto start = std::chrono::steady_clock::now();
        const std::string text = FormatCardFile(model);
        const double write = Seconds(start);
        CardModel read;
        CompanionError error;
        start = std::chrono::steady_clock::now();
        // The parse reads back exactly the text just written, so its timing covers the same model;
        // a failure stops every remaining size.
        if (!ParseCardText(text.data(), text.size(), "block.fem", read, error)) {
            std::fprintf(stderr, "read failed: %s\n", error.text.c_str());
            return 1;
        }
        const double parse = Seconds(start);
        CompanionFileData data;
        std::string problem;
        start = std::chrono::steady_clock::now();
        // Fills data.file from the parsed model; the array step below reads data.file and fills
        // data.surface, so the two must run in this order.
        if (!BuildCardSurface(read, "block.fem", data.file, problem)) return 1;
        const double faces = Seconds(start);
        CompanionModel arrays;
        start = std::chrono::steady_clock::now();
        if (!BuildCompanionArrays(data.file, arrays, data.surface, problem)) return 1;
        const double build = Seconds(start);
        // The last column is faces time per element, so 5 ms over 97336 elements shows as about 51
        // ns.
        std::printf("%10lld %12.1f %12.1f %12.1f %12.1f %12.0f\n", count, write * 1e3, parse * 1e3, faces * 1e3,
                    build * 1e3, faces * 1e9 / static_cast<double>(count));
    }
    return 0;
}
