// Element faces: face node lists and offsets, neighbours, searches by node
// and edge, and the outer surface as a face set.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ElementModels.h"
#include "VTOElementFaces.h"
#include "VTOGeometryMath.h"
#include "VTOIFSGeometry.h"

using elementmodels::Element;

namespace {

std::vector<int> Neighbours(const VTDataFEMElements& elements)
{
    std::vector<int> v;
    const VTIntArray* p = elements.GetNeighbours();
    for (int i = 0; p && i < p->GetNumItems(); i++) v.push_back((*p)[i]);
    return v;
}

// The node indices of every polygon of a face set.
std::vector<std::vector<int>> Polygons(const VTPartIFS& ifs)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < ifs.GetNumPolygons(); i++) {
        const int* p = ifs.GetPolygon(i);
        out.emplace_back(p, p + ifs.GetPolygonNumNodes(i));
    }
    return out;
}

// A tetrahedron [0 1 2 3] with a tetrahedron on each of its four faces.
std::vector<Element> EnclosedTetrahedron()
{
    return {{VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 3}},  // faces: 0 2 1 / 0 1 3 / 1 2 3 / 0 3 2
            {VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 4}},
            {VT_ELEMENT_TETRAHEDRON, {0, 1, 3, 5}},
            {VT_ELEMENT_TETRAHEDRON, {1, 2, 3, 6}},
            {VT_ELEMENT_TETRAHEDRON, {0, 3, 2, 7}}};
}

}  // namespace

TEST(VTElementFaces, TwoHexahedraShareOneFace)
{
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(2, 1, 1, &elements, &nodes);

    int neighbour = 7, face = 7;
    EXPECT_FALSE(elements.GetNeighbour(0, 3, &neighbour, &face));  // not computed yet
    EXPECT_EQ(neighbour, -1);
    EXPECT_EQ(face, -1);

    ASSERT_TRUE(elements.ComputeNeighbourInformation());
    // Face 3 of element 0 (x = 1) is face 5 of element 1.
    std::vector<int> expected(12, -1);
    expected[3] = 1;
    expected[6 + 5] = 0;
    EXPECT_EQ(Neighbours(elements), expected);
    EXPECT_EQ(elements.GetElementFaceStartIndex(1), 6);

    EXPECT_TRUE(elements.GetNeighbour(0, 3, &neighbour, &face));
    EXPECT_EQ(neighbour, 1);
    EXPECT_EQ(face, 5);
    EXPECT_TRUE(elements.GetNeighbour(1, 5, &neighbour, nullptr));
    EXPECT_EQ(neighbour, 0);
    EXPECT_TRUE(elements.GetNeighbour(1, 2, &neighbour, &face));
    EXPECT_EQ(neighbour, -1);
    EXPECT_EQ(face, -1);
}

TEST(VTElementFaces, ThreeTetrahedraOnOneFace)
{
    // Face 0 of each holds the nodes 0, 1, 2; the tetrahedra are inserted in
    // element order, so the bucket lists them last first.
    VTDataFEMElements elements;
    elementmodels::Fill(&elements, {{VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 3}},
                                    {VT_ELEMENT_TETRAHEDRON, {0, 2, 1, 4}},
                                    {VT_ELEMENT_TETRAHEDRON, {1, 0, 2, 5}}});
    ASSERT_TRUE(elements.ComputeNeighbourInformation());
    std::vector<int> expected(12, -1);
    expected[0] = 2;      // first names the last
    expected[4] = 2;      // second names the last
    expected[8] = 0;      // last names the first
    EXPECT_EQ(Neighbours(elements), expected);

    int neighbour, face;
    EXPECT_TRUE(elements.GetNeighbour(2, 0, &neighbour, &face));
    EXPECT_EQ(neighbour, 0);
    EXPECT_EQ(face, 0);
    EXPECT_TRUE(elements.GetNeighbour(1, 0, &neighbour, &face));
    EXPECT_EQ(neighbour, 2);
    EXPECT_EQ(face, -1);  // no face of element 2 names element 1
}

TEST(VTElementFaces, NeighboursOfABlockAndMixedTypes)
{
    const int nx = 4, ny = 3, nz = 3;
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(nx, ny, nz, &elements, &nodes);
    ASSERT_TRUE(elements.ComputeNeighbourInformation());
    // Hexahedron faces: 0 z-, 1 z+, 2 y-, 3 x+, 4 y+, 5 x-.
    const int di[6] = {0, 0, 0, 1, 0, -1}, dj[6] = {0, 0, -1, 0, 1, 0}, dk[6] = {-1, 1, 0, 0, 0, 0};
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++)
                for (int f = 0; f < 6; f++) {
                    const int e = i + nx * (j + ny * k);
                    const int ii = i + di[f], jj = j + dj[f], kk = k + dk[f];
                    const bool in = ii >= 0 && ii < nx && jj >= 0 && jj < ny && kk >= 0 && kk < nz;
                    int neighbour;
                    ASSERT_TRUE(elements.GetNeighbour(e, f, &neighbour));
                    ASSERT_EQ(neighbour, in ? ii + nx * (jj + ny * kk) : -1) << e << " face " << f;
                }

    // Shells are never matched, not even with a shell on the same nodes or
    // with a solid face; elements without faces have no face start.
    VTDataFEMElements mixed;
    elementmodels::Fill(&mixed, {{VT_ELEMENT_QUAD, {0, 1, 2, 3}},
                                 {VT_ELEMENT_BEAM, {0, 1}},
                                 {VT_ELEMENT_QUAD, {3, 2, 1, 0}},
                                 {VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}});
    ASSERT_TRUE(mixed.ComputeNeighbourInformation());
    EXPECT_EQ(Neighbours(mixed), std::vector<int>(8, -1));
    EXPECT_EQ(mixed.GetElementFaceStartIndex(0), 0);
    EXPECT_EQ(mixed.GetElementFaceStartIndex(1), -1);
    EXPECT_EQ(mixed.GetElementFaceStartIndex(2), 1);
    EXPECT_EQ(mixed.GetElementFaceStartIndex(3), 2);
    int neighbour = 7;
    EXPECT_TRUE(mixed.GetNeighbour(1, 0, &neighbour));
    EXPECT_EQ(neighbour, -1);

    // Beams only: the neighbour information exists but holds no face, so no
    // element has a face start.
    VTDataFEMElements beams;
    elementmodels::Fill(&beams, {{VT_ELEMENT_BEAM, {0, 1}}, {VT_ELEMENT_BEAM, {1, 2}}});
    ASSERT_TRUE(beams.ComputeNeighbourInformation());
    for (int e = 0; e < 2; e++) EXPECT_EQ(beams.GetElementFaceStartIndex(e), -1) << e;
    EXPECT_TRUE(beams.GetNeighbour(1, 0, &neighbour));
    EXPECT_EQ(neighbour, -1);
}

TEST(VTElementFaces, FaceNodesAndOffsets)
{
    std::vector<int> hex20(20), tet10(10);
    for (int i = 0; i < 20; i++) hex20[i] = 100 + i;
    for (int i = 0; i < 10; i++) tet10[i] = 200 + i;
    VTDataFEMElements elements;
    elementmodels::Fill(&elements, {{VT_ELEMENT_HEXAHEDRON_20, hex20}, {VT_ELEMENT_TETRAHEDRON_10, tet10}});

    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(1, 2), 48 + 12);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(0, 0), 0);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(0, 5), 40);

    VTIntArray starts;
    ASSERT_TRUE(elements.ComputeElementSurfaceNodeStartArray(&starts));
    ASSERT_EQ(starts.GetNumItems(), 72);
    const int expected[10] = {0, 8, 16, 24, 32, 40, 48, 54, 60, 66};
    for (int g = 0; g < 10; g++) EXPECT_EQ(starts[g], expected[g]) << g;

    // Face 2 of the Hexahedron_20: 0 8 1 17 5 12 4 16, mid-side nodes included.
    VTIntArray face(9, 9, 9);
    ASSERT_TRUE(elements.GetElementSurface(0, 2, &face));
    EXPECT_EQ(face, VTIntArray(100, 108, 101, 117, 105, 112, 104, 116));
    ASSERT_TRUE(elements.GetElementSurface(1, 3, &face));
    EXPECT_EQ(face, VTIntArray(200, 207, 203, 209, 202, 206));
    EXPECT_FALSE(elements.GetElementSurface(1, VT_NO_FACE, &face));
    EXPECT_EQ(face.GetNumItems(), 6);

    // With a common type the offset needs no walk over the elements.
    VTDataFEMElements common;
    ASSERT_TRUE(common.Allocate(3, 30, false, false, false, 0, true));
    common.SetElementType(VT_ELEMENT_TETRAHEDRON_10);
    EXPECT_EQ(common.GetElementSurfaceNodeOffset(2, 1), 2 * 24 + 6);

    VTDataFEMElements empty;
    VTIntArray untouched(5);
    EXPECT_TRUE(empty.ComputeElementSurfaceNodeStartArray(&untouched));
    EXPECT_EQ(untouched.GetNumItems(), 1);
}

TEST(VTElementFaces, SearchesByNodeAndEdge)
{
    // Two hexahedra with the nodes of a 2 x 1 x 1 block (i + 3 * (j + 2 * k)),
    // a beam, and a degenerate quad that lists node 1 twice.
    VTDataFEMElements more;
    elementmodels::Fill(&more, {{VT_ELEMENT_HEXAHEDRON, {0, 1, 4, 3, 6, 7, 10, 9}},
                                {VT_ELEMENT_HEXAHEDRON, {1, 2, 5, 4, 7, 8, 11, 10}},
                                {VT_ELEMENT_BEAM, {1, 4}},
                                {VT_ELEMENT_QUAD, {1, 1, 4, 3}}});
    struct NodeCase {
        int node;
        std::vector<int> elements;
    } nodeCases[] = {{1, {0, 1, 2, 3, 3}}, {0, {0}}, {11, {1}}, {99, {}}};
    for (const NodeCase& c : nodeCases) {
        VTIntArray found(77);  // appended to
        ASSERT_TRUE(more.FindElementsWithNode(c.node, &found));
        std::vector<int> v;
        for (int i = 1; i < found.GetNumItems(); i++) v.push_back(found[i]);
        EXPECT_EQ(found[0], 77);
        EXPECT_EQ(v, c.elements) << "node " << c.node;
    }
    struct EdgeCase {
        int a, b;
        std::vector<int> elements;
    } edgeCases[] = {
        {1, 4, {0, 1, 3}},  // shared by both hexahedra (once each) and the quad; the beam has no faces
        {4, 1, {0, 1, 3}},
        {0, 4, {}},         // a face diagonal
        {3, 0, {0}},        // also the closing edge of corner-face row 5
        {6, 7, {0}},
    };
    for (const EdgeCase& c : edgeCases) {
        VTIntArray found;
        ASSERT_TRUE(more.FindElementsWithEdge(c.a, c.b, &found));
        std::vector<int> v;
        for (int i = 0; i < found.GetNumItems(); i++) v.push_back(found[i]);
        EXPECT_EQ(v, c.elements) << c.a << "-" << c.b;
    }
}

TEST(VTElementFaces, OuterSurfaceOfABlock)
{
    const int nx = 3, ny = 2, nz = 2;
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(nx, ny, nz, &elements, &nodes);

    VTPartIFS outer;
    ASSERT_TRUE(elements.CreateIFS(&outer, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(outer.GetNumPolygons(), 2 * (nx * ny + ny * nz + nz * nx));
    EXPECT_EQ(outer.GetNumConnects(), 4 * outer.GetNumPolygons());
    // Every polygon remembers its element and face, and every face is on the outside.
    for (int i = 0; i < outer.GetNumPolygons(); i++) {
        int neighbour;
        ASSERT_TRUE(elements.GetNeighbour(outer.GetPolygonElement(i), outer.GetPolygonElementFace(i), &neighbour));
        EXPECT_EQ(neighbour, -1);
    }
    // All elements of a 3 x 2 x 2 block touch the outside.
    for (int e = 0; e < elements.GetNumElements(); e++) EXPECT_EQ(outer.GetElementFlag(e), 0) << e;

    VTPartIFS all;
    ASSERT_TRUE(elements.CreateIFS(&all, nullptr, 0, 0, nullptr, false, false));
    EXPECT_EQ(all.GetNumPolygons(), 6 * nx * ny * nz);
}

TEST(VTElementFaces, ElementsBeyondTheConnectivityAreLeftOut)
{
    // Two hexahedra sharing a face; element 1 is then made to start where
    // its eight nodes would run past the end of the connectivity.
    for (const int start : {12, 1000, -3}) {
        SCOPED_TRACE(start);
        VTDataFEMElements elements;
        VTNodes nodes;
        elementmodels::HexBlock(2, 1, 1, &elements, &nodes);
        ASSERT_TRUE(elements.SetElementNodeStart(1, start));

        VTPartIFS outer;
        ASSERT_TRUE(elements.CreateIFS(&outer, nullptr, 0, 0, nullptr, true, false));
        EXPECT_EQ(Neighbours(elements), std::vector<int>(12, -1));
        EXPECT_EQ(outer.GetNumPolygons(), 6);
        for (int i = 0; i < outer.GetNumPolygons(); i++) EXPECT_EQ(outer.GetPolygonElement(i), 0);
        EXPECT_EQ(outer.GetElementFlag(0), 0);
        EXPECT_EQ(outer.GetElementFlag(1), 1);
    }
}

TEST(VTElementFaces, OuterSurfaceHonoursSelectionAndVisibility)
{
    VTDataFEMElements elements;
    elementmodels::Fill(&elements, EnclosedTetrahedron());
    auto emittedBy = [](const VTPartIFS& ifs, int element) {
        std::set<int> faces;
        for (int i = 0; i < ifs.GetNumPolygons(); i++)
            if (ifs.GetPolygonElement(i) == element) faces.insert(ifs.GetPolygonElementFace(i));
        return faces;
    };

    // All selected and present: the inner tetrahedron emits nothing and is
    // marked with bit 0; each outer one emits its three free faces.
    VTPartIFS ifs;
    ASSERT_TRUE(elements.CreateIFS(&ifs, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(ifs.GetNumPolygons(), 12);
    EXPECT_TRUE(emittedBy(ifs, 0).empty());
    EXPECT_EQ(ifs.GetElementFlag(0), 1);
    EXPECT_EQ(emittedBy(ifs, 1), std::set<int>({1, 2, 3}));

    // Element 2 hidden (visibility bit 0 clear): the face of element 0 that
    // it covered (face 1) shows. Bit 1 marks a non-zero visibility byte.
    const VTubyte visibility[5] = {1, 1, 0, 3, 1};
    VTPartIFS hidden;
    ASSERT_TRUE(elements.CreateIFS(&hidden, nullptr, 0, 0, visibility, true, false));
    EXPECT_EQ(emittedBy(hidden, 0), std::set<int>({1}));
    EXPECT_EQ(hidden.GetElementFlag(0), 2);
    EXPECT_EQ(hidden.GetElementFlag(2), 0);
    EXPECT_EQ(hidden.GetElementFlag(3), 2);

    // Element 3 not selected by the flags ((flag & 0x10) == 0): it emits
    // nothing, and element 0 shows the face they share (face 2). The
    // element's own flag byte is ORed in.
    const VTubyte flags[5] = {0x20, 0, 0, 0x10, 0};
    VTPartIFS filtered;
    ASSERT_TRUE(elements.CreateIFS(&filtered, flags, 0x10, 0, nullptr, true, false));
    EXPECT_EQ(emittedBy(filtered, 0), std::set<int>({2}));
    EXPECT_TRUE(emittedBy(filtered, 3).empty());
    EXPECT_EQ(filtered.GetElementFlag(0), 0x20);
    EXPECT_EQ(filtered.GetElementFlag(3), 0x11);
    EXPECT_EQ(filtered.GetNumPolygons(), 1 + 3 * 3);

    // Nothing selected: the face set is left as it was.
    const VTubyte none[5] = {1, 1, 1, 1, 1};
    VTPartIFS untouched;
    ASSERT_TRUE(elements.CreateIFS(&untouched, none, 1, 0, nullptr, true, false));
    EXPECT_EQ(untouched.GetNumPolygons(), 0);
    EXPECT_EQ(untouched.GetNumElementFlags(), 0);
}

TEST(VTElementFaces, OuterSurfaceOfShellsLinesAndSecondOrderElements)
{
    // Quads: nothing is ever hidden, even in outer-faces-only mode.
    VTDataFEMElements quads;
    elementmodels::Fill(&quads, {{VT_ELEMENT_QUAD, {0, 1, 4, 3}},
                                 {VT_ELEMENT_QUAD, {1, 2, 5, 4}},
                                 {VT_ELEMENT_QUAD, {4, 1, 0, 3}}});
    VTPartIFS shells;
    ASSERT_TRUE(quads.CreateIFS(&shells, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(Neighbours(quads), std::vector<int>(3, -1));
    ASSERT_EQ(shells.GetNumPolygons(), 3);
    EXPECT_EQ(Polygons(shells)[2], std::vector<int>({4, 1, 0, 3}));

    // Beam_3 in first-order mode: counted as two segments, added as one (0 2).
    VTDataFEMElements beams;
    elementmodels::Fill(&beams, {{VT_ELEMENT_BEAM_3, {0, 1, 2}}, {VT_ELEMENT_BEAM_3, {2, 3, 4}}});
    VTPartIFS lines;
    ASSERT_TRUE(beams.CreateIFS(&lines, nullptr, 0, 0, nullptr, true, true));
    ASSERT_EQ(lines.GetNumPolygons(), 2);
    EXPECT_EQ(Polygons(lines), std::vector<std::vector<int>>({{0, 2}, {2, 4}}));
    EXPECT_GE(lines.GetConnects().GetCapacity(), 8);
    EXPECT_EQ(lines.GetPolygonElementFace(0), VT_NO_FACE);
    VTPartIFS segments;
    ASSERT_TRUE(beams.CreateIFS(&segments, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(segments.GetNumPolygons(), 4);

    // Two Hexahedron_20 side by side: the shared face (8 nodes) is matched;
    // first-order mode gives one quad per remaining face, else six triangles.
    std::vector<int> a(20), b(20);
    for (int i = 0; i < 20; i++) a[i] = i;
    // b shares a's face 3 (1 9 2 18 6 13 5 17) as its face 5 (0 16 4 15 7 19 3 11).
    for (int i = 0; i < 20; i++) b[i] = 100 + i;
    b[0] = 1, b[16] = 9, b[4] = 2, b[15] = 18, b[7] = 6, b[19] = 13, b[3] = 5, b[11] = 17;
    VTDataFEMElements quadratic;
    elementmodels::Fill(&quadratic, {{VT_ELEMENT_HEXAHEDRON_20, a}, {VT_ELEMENT_HEXAHEDRON_20, b}});
    VTPartIFS first;
    ASSERT_TRUE(quadratic.CreateIFS(&first, nullptr, 0, 0, nullptr, true, true));
    EXPECT_EQ(first.GetNumPolygons(), 10);
    EXPECT_EQ(first.GetNumConnects(), 40);
    VTPartIFS second;
    ASSERT_TRUE(quadratic.CreateIFS(&second, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(second.GetNumPolygons(), 60);
}

TEST(VTElementFaces, FailedNeighbourSearchIsRetried)
{
    elementmodels::QuietConsole quiet;
    const std::vector<int> expected = {-1, -1, -1, 1, 2, -1, -1, -1, -1, -1, 3, 0,
                                       -1, -1, 0, 3, -1, -1, -1, -1, 1, -1, -1, 2};
    // Each allocation of the search in turn: a failure leaves no neighbour
    // information behind, and the next call computes it in full.
    bool bFailedOnce = false;
    for (int skip = 0; skip < 12; skip++) {
        VTDataFEMElements elements;
        VTNodes nodes;
        elementmodels::HexBlock(2, 2, 1, &elements, &nodes);
        VTTestSetAllocFailures(1, skip);
        const bool bOk = elements.ComputeNeighbourInformation();
        VTTestSetAllocFailures(0);
        VTCheckOutOfMemory(true);
        if (!bOk) {
            bFailedOnce = true;
            EXPECT_EQ(elements.GetNeighbours(), nullptr) << skip;
            EXPECT_EQ(elements.GetFaceStarts(), nullptr) << skip;
            ASSERT_TRUE(elements.ComputeNeighbourInformation());
        }
        EXPECT_EQ(Neighbours(elements), expected) << skip;
    }
    EXPECT_TRUE(bFailedOnce);

    // The surface reports the failed search and adds nothing.
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(2, 2, 1, &elements, &nodes);
    VTPartIFS ifs;
    VTTestSetAllocFailures(1, 0);
    EXPECT_FALSE(elements.CreateIFS(&ifs, nullptr, 0, 0, nullptr, true, false));
    VTTestSetAllocFailures(0);
    VTCheckOutOfMemory(true);
    EXPECT_EQ(ifs.GetNumPolygons(), 0);
    ASSERT_TRUE(elements.CreateIFS(&ifs, nullptr, 0, 0, nullptr, true, false));
    EXPECT_EQ(ifs.GetNumPolygons(), 16);
}

TEST(VTElementFaces, OuterSurfacePolygonsFaceOutward)
{
    // One element of each solid type; every emitted polygon, split or first
    // order, turns its right-hand normal away from the element's centre.
    struct Case {
        int type;
        std::vector<VTVector> points;
    };
    const Case cases[] = {
        {VT_ELEMENT_HEXAHEDRON, elementmodels::UnitCubeNodes()},
        {VT_ELEMENT_BRICK, elementmodels::UnitCubeNodes()},
        {VT_ELEMENT_TETRAHEDRON, {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1)}},
        {VT_ELEMENT_PENTAHEDRON,
         {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1), VTVector(1, 0, 1),
          VTVector(0, 1, 1)}},
        {VT_ELEMENT_PYRAMID,
         {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0), VTVector(0.5f, 0.5f, 1)}},
    };
    for (const Case& c : cases) {
        for (bool firstOrder : {false, true}) {
            VTDataFEMElements elements;
            std::vector<int> corners;
            for (size_t i = 0; i < c.points.size(); i++) corners.push_back((int)i);
            elementmodels::Fill(&elements, {{c.type, corners}});
            VTPartIFS ifs;
            ASSERT_TRUE(elements.CreateIFS(&ifs, nullptr, 0, 0, nullptr, true, firstOrder));
            ASSERT_GT(ifs.GetNumPolygons(), 0);
            VTVector centre;
            VTComputeCentroid(corners.data(), (int)corners.size(), c.points.data(), &centre, nullptr);
            for (int i = 0; i < ifs.GetNumPolygons(); i++) {
                VTVector normal, middle;
                VTComputeFaceNormal(ifs.GetPolygon(i), ifs.GetPolygonNumNodes(i), c.points.data(), &normal);
                VTComputeCentroid(ifs.GetPolygon(i), ifs.GetPolygonNumNodes(i), c.points.data(), &middle, nullptr);
                const float outward = normal.x * (middle.x - centre.x) + normal.y * (middle.y - centre.y) +
                                      normal.z * (middle.z - centre.z);
                EXPECT_GT(outward, 0.0f) << "type " << c.type << " first order " << firstOrder << " polygon " << i;
            }
        }
    }
}
