// Small element models for the face, query and search-tree tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTONodes.h"
#include "VTOTrace.h"

namespace elementmodels {

struct Element {
    int type;
    std::vector<int> nodes;
};

// An element set with one type per element, filled as the readers fill it.
inline void Fill(VTDataFEMElements* pElements, const std::vector<Element>& elements)
{
    int iConnects = 0;
    for (const Element& e : elements) iConnects += (int)e.nodes.size();
    ASSERT_TRUE(pElements->Allocate((int)elements.size(), iConnects, true, false, false, 0, true));
    int iStart = 0;
    for (int e = 0; e < (int)elements.size(); e++) {
        ASSERT_EQ((int)elements[e].nodes.size(), (int)VTElementTypeTable[elements[e].type].iNumNodes);
        ASSERT_TRUE(pElements->SetElementNodeStart(e, iStart));
        ASSERT_TRUE(pElements->SetElementType(e, elements[e].type));
        ASSERT_TRUE(pElements->SetElementNodes(e, elements[e].nodes.data()));
        iStart += (int)elements[e].nodes.size();
    }
}

inline void FillNodes(VTNodes* pNodes, const std::vector<VTVector>& points)
{
    for (const VTVector& p : points) ASSERT_GE(pNodes->AddNode(p), 0);
    pNodes->ComputeBoundingBox();
}

// Corners of the unit cube in hexahedron order.
inline std::vector<VTVector> UnitCubeNodes()
{
    return {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
            VTVector(0, 0, 1), VTVector(1, 0, 1), VTVector(1, 1, 1), VTVector(0, 1, 1)};
}

// A block of nx * ny * nz unit hexahedra from the origin; element
// i + nx * (j + ny * k) fills the cell (i, j, k). Cells listed in `holes`
// get no element (their nodes stay).
inline void HexBlock(int nx, int ny, int nz, VTDataFEMElements* pElements, VTNodes* pNodes,
                     const std::vector<int>& holes = {})
{
    std::vector<VTVector> points;
    for (int k = 0; k <= nz; k++)
        for (int j = 0; j <= ny; j++)
            for (int i = 0; i <= nx; i++) points.push_back(VTVector((float)i, (float)j, (float)k));
    FillNodes(pNodes, points);
    auto node = [&](int i, int j, int k) { return i + (nx + 1) * (j + (ny + 1) * k); };
    std::vector<Element> elements;
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++) {
                const int cell = i + nx * (j + ny * k);
                bool hole = false;
                for (int h : holes) hole = hole || h == cell;
                if (hole) continue;
                elements.push_back({VT_ELEMENT_HEXAHEDRON,
                                    {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                                     node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                                     node(i, j + 1, k + 1)}});
            }
    Fill(pElements, elements);
}

// Keeps the error blocks of failure tests off the console.
class QuietConsole {
public:
    QuietConsole() {
        VTGetConsoleSink(&m_sink, &m_userData);
        VTSetConsoleSink([](const char*, size_t, void*) {}, nullptr);
    }
    ~QuietConsole() { VTSetConsoleSink(m_sink, m_userData); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

private:
    VTConsoleSink m_sink = nullptr;
    void* m_userData = nullptr;
};

}  // namespace elementmodels
