// Small models for the cut, iso and resampling tests: element sets filled
// element by element and blocks of hexahedra on a regular grid.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "VTOArray.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"
#include "VTOVector.h"

namespace cuttest {

// Fills an element set with elements of the given types and node lists.
inline void FillElements(VTDataFEMElements& elements, const std::vector<int>& types,
                         const std::vector<std::vector<int>>& nodes)
{
    int connects = 0;
    for (int t : types) connects += VTElementTypeTable[t].iNumNodes;
    ASSERT_TRUE(elements.Allocate((int)types.size(), connects, true, false, false, 0, false));
    int start = 0;
    for (int e = 0; e < (int)types.size(); e++) {
        ASSERT_TRUE(elements.SetElementNodeStart(e, start));
        ASSERT_TRUE(elements.SetElementType(e, types[e]));
        ASSERT_EQ((size_t)VTElementTypeTable[types[e]].iNumNodes, nodes[e].size());
        ASSERT_TRUE(elements.SetElementNodes(e, nodes[e].data()));
        start += VTElementTypeTable[types[e]].iNumNodes;
    }
    ASSERT_TRUE(elements.SetNumElements((int)types.size()));
}

inline VTVectorArray* NewPoints(const std::vector<VTVector>& points)
{
    VTVectorArray* a = new VTVectorArray;
    for (const VTVector& p : points) a->Set(a->GetNumItems(), p);
    return a;
}

inline void SetPoints(VTVectorArray& a, const std::vector<VTVector>& points)
{
    a.Resize(0);
    for (const VTVector& p : points) a.Set(a.GetNumItems(), p);
}

inline void SetFloats(VTFloatArray& a, const std::vector<float>& values)
{
    a.Resize(0);
    for (float v : values) a.Set(a.GetNumItems(), v);
}

// Settings of the plane through the point with the given normal.
inline VTCutPlaneSettings Plane(const VTVector& point, const VTVector& normal)
{
    VTCutPlaneSettings s;
    s.SetPosition(point);
    s.SetNormal(normal);
    return s;
}

// The corners of the unit cube in hexahedron order.
inline std::vector<VTVector> UnitCube()
{
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}

// A block of nx × ny × nz unit hexahedra: node (i, j, k) at index
// i + (nx + 1)·(j + (ny + 1)·k).
struct HexBlock {
    int nx, ny, nz;
    std::vector<VTVector> points;
    std::vector<int> types;
    std::vector<std::vector<int>> nodes;

    HexBlock(int x, int y, int z) : nx(x), ny(y), nz(z) {
        for (int k = 0; k <= nz; k++)
            for (int j = 0; j <= ny; j++)
                for (int i = 0; i <= nx; i++) points.push_back(VTVector((float)i, (float)j, (float)k));
        for (int k = 0; k < nz; k++)
            for (int j = 0; j < ny; j++)
                for (int i = 0; i < nx; i++) {
                    types.push_back(VT_ELEMENT_HEXAHEDRON);
                    nodes.push_back({Node(i, j, k), Node(i + 1, j, k), Node(i + 1, j + 1, k), Node(i, j + 1, k),
                                     Node(i, j, k + 1), Node(i + 1, j, k + 1), Node(i + 1, j + 1, k + 1),
                                     Node(i, j + 1, k + 1)});
                }
    }
    int Node(int i, int j, int k) const { return i + (nx + 1) * (j + (ny + 1) * k); }
    int NumNodes() const { return (int)points.size(); }
    int NumElements() const { return (int)types.size(); }
};

// A finite-element part of the given elements and points (nodes with their
// box).
struct FEMPart {
    VTDataFEMPart* part;
    VTNodes* nodes;

    FEMPart(const std::vector<int>& types, const std::vector<std::vector<int>>& elementNodes,
            const std::vector<VTVector>& points)
        : part(new VTDataFEMPart), nodes(new VTNodes) {
        VTRefCountClass::AddRef(part);
        VTDataFEMElements* elements = new VTDataFEMElements;
        cuttest::FillElements(*elements, types, elementNodes);
        part->SetElements(elements);
        VTVectorArray coords;
        cuttest::SetPoints(coords, points);
        nodes->CopyCoordinates(coords);
        nodes->ComputeBoundingBox();
        part->SetNodes(nodes);
    }
    ~FEMPart() { VTRefCountClass::Release(part); }
    FEMPart(const FEMPart&) = delete;
    FEMPart& operator=(const FEMPart&) = delete;
};

// A finite-element part made of a block of hexahedra.
struct BlockPart : FEMPart {
    HexBlock block;

    BlockPart(int nx, int ny, int nz) : BlockPart(HexBlock(nx, ny, nz)) {}

    VTFloatArray NodeField(float (*f)(const VTVector&)) const {
        VTFloatArray a;
        for (const VTVector& p : block.points) a.Set(a.GetNumItems(), f(p));
        return a;
    }

private:
    explicit BlockPart(HexBlock b) : FEMPart(b.types, b.nodes, b.points), block(std::move(b)) {}
};

}  // namespace cuttest
