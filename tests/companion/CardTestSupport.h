// Card files for the tests: cards built field by field in the fixed layout,
// and a card model read and turned into delivered arrays.
#pragma once

#include <initializer_list>
#include <string>

#include "CompanionCardFile.h"

namespace cardtest {

// One card: the record name in columns 1 to 8 (blank for a continuation
// card), then each field right-justified in 16 columns, LF at the end.
inline std::string Card(const std::string& name, std::initializer_list<const char*> fields)
{
    std::string line = name;
    line.resize(8, ' ');
    for (const char* f : fields) {
        std::string field(f);
        if (field.size() < 16) field.insert(0, 16 - field.size(), ' ');
        line += field;
    }
    return line + "\n";
}
inline std::string More(std::initializer_list<const char*> fields) { return Card("", fields); }

// Nodes 1..n at the given coordinates, internal number = ID.
struct Point {
    int id;
    double x, y, z;
};
inline std::string Nodes(std::initializer_list<Point> points)
{
    std::string text;
    for (const Point& p : points) {
        const std::string id = std::to_string(p.id);
        text += Card("GNODE", {id.c_str(), id.c_str(), "6", "123456"});
        const std::string x = std::to_string(p.x), y = std::to_string(p.y), z = std::to_string(p.z);
        text += Card("GCOORD", {id.c_str(), x.c_str(), y.c_str(), z.c_str()});
    }
    return text;
}

// Element `id` (internal number the same) of `type` over the node numbers;
// four fields to a card.
inline std::string Element(int id, int type, std::initializer_list<int> nodes)
{
    std::string text = "GELMNT1 ";
    auto field = [](long long v) {
        std::string s = std::to_string(v);
        return std::string(16 - s.size(), ' ') + s;
    };
    int n = 0;
    for (long long v : {static_cast<long long>(id), static_cast<long long>(id), static_cast<long long>(type), 0LL}) {
        text += field(v);
        ++n;
    }
    for (int node : nodes) {
        if (n % 4 == 0) text += "\n        ";
        text += field(node);
        ++n;
    }
    return text + "\n";
}

// The unit cube's corners 1..8 (1-4 at z = 0 counter-clockwise, 5-8 above).
inline std::string CubeNodes(int first = 1, double x0 = 0)
{
    std::string text;
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        const std::string id = std::to_string(first + k);
        text += Card("GNODE", {id.c_str(), id.c_str(), "6", "123456"});
        const std::string x = std::to_string(c[k][0] + x0), y = std::to_string(c[k][1]), z = std::to_string(c[k][2]);
        text += Card("GCOORD", {id.c_str(), x.c_str(), y.c_str(), z.c_str()});
    }
    return text;
}

inline std::string End() { return Card("IEND", {"0"}); }

}  // namespace cardtest
