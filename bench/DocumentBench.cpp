// The document's lookups on card-file models of quadrilateral shells opened
// through the companion library: reading a label file that names every node
// (10^4 .. 4 x 10^5 nodes) and loading every element group as a set (1,000
// .. 16,000 groups on 10^5 elements, as "set show -1" does).
// vorn_bench_document [largest N].
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CompanionCardFile.h"
#include "KDSProject.h"
#include "VTOArray.h"
#include "VTODatabase.h"

using namespace vorncompanion;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// n x n quadrilaterals (nodes numbered x fastest, IDs from 1); `groups`
// element sets of consecutive elements.
CardModel Plate(int n, int groups) {
    // Builds n x n quadrilaterals on (n+1)^2 nodes spaced 0.1 apart; as in the card model's
    // element lists, corners are zero-based node positions while IDs start at 1.
    const int p = n + 1;
    CardModel model;
    model.nodes.reserve(static_cast<size_t>(p) * p);
    for (int j = 0; j < p; ++j)
        for (int i = 0; i < p; ++i) {
            CardNode node;
            node.id = 1 + i + p * j;
            node.x = 0.1 * i;
            node.y = 0.1 * j;
            model.nodes.push_back(node);
        }
    model.elements.reserve(static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            CardElement e;
            e.id = static_cast<int>(model.elements.size()) + 1;
            e.type = 24;
            // Corners run counterclockwise: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
            e.nodes = {i + p * j, i + 1 + p * j, i + 1 + p * (j + 1), i + p * (j + 1)};
            model.elements.push_back(std::move(e));
        }
    const int count = n * n;
    for (int g = 0; g < groups; ++g) {
        CardSet set;
        set.id = g + 1;
        set.type = kCardElementSet;
        set.name = "g" + std::to_string(g + 1);
        // Group g takes elements count*g/groups up to count*(g+1)/groups in 64-bit arithmetic, so
        // every element falls in exactly one group and sizes differ by at most one: with 99856
        // elements and 1000 groups, group 0 holds elements 0..98 and group 1 holds 99..198. With
        // zero groups no sets are made.
        for (long long e = static_cast<long long>(count) * g / groups; e < static_cast<long long>(count) * (g + 1) / groups;
             ++e)
            set.members.push_back(static_cast<int>(e));
        model.sets.push_back(std::move(set));
    }
    return model;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The file is closed even when fewer bytes were written, and the result is true only if both
    // the write and the close succeeded.
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// Opens the plate as a model file with its first state loaded.
bool Open(KDSProject& project, const std::string& folder, int n, int groups) {
    const std::string path = folder + "/plate.fem";
    // Each call rewrites plate.fem in the same folder, replacing the previous size's model.
    if (!WriteText(path, FormatCardFile(Plate(n, groups)))) return false;
    VTErrorBase errors;
    if (!project.OpenFem(path.c_str(), &errors)) return false;
    VTStateLoadRequest request;
    // The plate only counts as open once state 1 has loaded as well.
    return project.AddState(1, request, false, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 400000;
    // mkdtemp replaces the trailing Xs in place, which is why the pattern is a writable array; it
    // gives null when no folder could be made.
    char pattern[] = "/tmp/vorn-bench-document-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::string folder = made;

    std::printf("Label file naming every node\n%10s %12s %14s\n", "nodes", "load ms", "ns per label");
    // Edges of 99, 315 and 631 give 10^4, 99856 and 399424 nodes.
    for (int n : {99, 315, 631}) {
        const long long nodes = static_cast<long long>(n + 1) * (n + 1);
        // The same tenth of slack as the other benchmarks, so the default 400000 still runs the
        // 399424-node plate.
        if (nodes > largest * 11 / 10) break;
        KDSProject project;
        if (!Open(project, folder, n, 0)) {
            std::fprintf(stderr, "the plate of %lld nodes did not open\n", nodes);
            return 1;
        }
        std::string text = "BEGINLABEL\nHEADING every node\n";
        // One label line per node ID from 1 to the node count; the text is built and written
        // before the clock starts, so only LoadLabels is timed.
        for (long long id = 1; id <= nodes; ++id) text += "NODELABEL " + std::to_string(id) + " n\n";
        text += "ENDLABEL\n";
        const std::string labels = folder + "/every-node.pfl";
        if (!WriteText(labels, text)) return 1;
        const auto start = std::chrono::steady_clock::now();
        VTString error;
        bool invalid = false;
        // A load that reports the file as invalid counts as a failure even when the call itself
        // returns true.
        if (!project.LoadLabels(labels.c_str(), &error, &invalid) || invalid) {
            std::fprintf(stderr, "labels: %s\n", error.GetStr());
            return 1;
        }
        const double seconds = Seconds(start);
        std::printf("%10lld %12.1f %14.0f\n", nodes, seconds * 1e3, seconds * 1e9 / static_cast<double>(nodes));
        // The label file goes after each size so the folder can be removed at the end.
        std::remove(labels.c_str());
    }

    std::printf("\nEvery element group loaded as a set, 10^5 elements\n%10s %12s %14s\n", "groups", "sets ms",
                "us per group");
    // Each run uses a 316-edge plate, 99856 elements, split into the given number of groups.
    for (int groups : {1000, 4000, 16000}) {
        KDSProject project;
        if (!Open(project, folder, 316, groups)) {
            std::fprintf(stderr, "the plate with %d groups did not open\n", groups);
            return 1;
        }
        VTIntArray ids;
        // The set IDs the project assigned to the groups while opening are copied out before the
        // clock starts, so the timing covers AddSets alone.
        for (int g = 0; g < project.m_groupSetIds.GetNumItems(); ++g) ids.Add(project.m_groupSetIds[g]);
        const auto start = std::chrono::steady_clock::now();
        if (!project.AddSets(ids)) {
            std::fprintf(stderr, "the sets did not load\n");
            return 1;
        }
        const double seconds = Seconds(start);
        std::printf("%10d %12.1f %14.1f\n", groups, seconds * 1e3, seconds * 1e6 / groups);
    }
    std::remove((folder + "/plate.fem").c_str());
    // rmdir removes only an empty folder; both files written into it have been removed by this
    // point.
    rmdir(folder.c_str());
    return 0;
}
