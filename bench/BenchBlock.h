// The structured block of hexahedra that the benchmark programs time their
// algorithms on, a wall-clock helper and the process's resident memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VTOArray.h"
#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"
#include "VTONodes.h"

namespace vornbench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The times of a step's repeats: the tables give the median, the best beside it.
struct Timings {
    std::vector<double> seconds;
    void Add(double s) { seconds.push_back(s); }
    double Best() const { return seconds.empty() ? 0.0 : *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        if (seconds.empty()) return 0.0;
        std::vector<double> v(seconds);
        std::sort(v.begin(), v.end());
        const size_t k = v.size();
        return k % 2 ? v[k / 2] : 0.5 * (v[k / 2 - 1] + v[k / 2]);
    }
};

// Resident memory from /proc/self/status, in MB (field "VmRSS:" or "VmHWM:").
inline double StatusMB(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1.0;
    char line[256];
    double mb = -1.0;
    const size_t len = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, len) == 0) mb = std::atof(line + len) / 1024.0;
    std::fclose(f);
    return mb;
}

// Starts a new peak of the resident memory (Linux: clear_refs 5).
inline void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A block of nx * ny * nz hexahedra of edge length h, nodes numbered x fastest.
// `nodeValue` (optional) is called with each node's position and index.
template <class NodeValue>
bool MakeHexBlock(int nx, int ny, int nz, float h, VTDataFEMElements* elements, VTNodes* nodes, NodeValue nodeValue) {
    const int numNodes = (nx + 1) * (ny + 1) * (nz + 1);
    VTVectorArray* coords = new VTVectorArray;
    if (!coords->Alloc(numNodes, -1, true)) {
        delete coords;
        return false;
    }
    int index = 0;
    for (int k = 0; k <= nz; k++)
        for (int j = 0; j <= ny; j++)
            for (int i = 0; i <= nx; i++, index++) {
                const float x = i * h, y = j * h, z = k * h;
                coords->SetAt(index, x, y, z);
                nodeValue(index, x, y, z);
            }
    nodes->SetCoordinates(coords);
    nodes->ComputeBoundingBox();

    const int numElements = nx * ny * nz;
    if (!elements->Allocate(numElements, 8 * numElements, false, false, false, 0, true)) return false;
    elements->SetElementType(VT_ELEMENT_HEXAHEDRON);
    int* connects = elements->GetConnects().GetData();
    int* starts = elements->GetElementStarts().GetData();
    auto node = [&](int i, int j, int k) { return i + (nx + 1) * (j + (ny + 1) * k); };
    int e = 0;
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++, e++) {
                int* p = connects + 8 * e;
                starts[e] = 8 * e;
                p[0] = node(i, j, k);
                p[1] = node(i + 1, j, k);
                p[2] = node(i + 1, j + 1, k);
                p[3] = node(i, j + 1, k);
                p[4] = node(i, j, k + 1);
                p[5] = node(i + 1, j, k + 1);
                p[6] = node(i + 1, j + 1, k + 1);
                p[7] = node(i, j + 1, k + 1);
            }
    return true;
}

}  // namespace vornbench
