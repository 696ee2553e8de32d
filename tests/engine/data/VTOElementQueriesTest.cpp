// Element geometry queries: centroids, boxes, natural coordinates, the
// point-in-element test, the element search and point location.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "DataTestSupport.h"
#include "ElementModels.h"
#include "VTOBoundingBox.h"
#include "VTODataFEMGeometry.h"
#include "VTODataSets.h"
#include "VTOElementNodeTest.h"
#include "VTOElementQueries.h"

using datatest::ExpectNear;
using elementmodels::Element;

namespace {

struct Model {
    VTDataFEMElements elements;
    VTNodes nodes;
    Model(const std::vector<Element>& e, const std::vector<VTVector>& p) {
        elementmodels::Fill(&elements, e);
        elementmodels::FillNodes(&nodes, p);
    }
    const VTVectorArray& Coords() const { return *nodes.GetCoordinates(); }
};

const std::vector<int> kHexNodes = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

TEST(VTElementQueries, CentroidsAndBoxes)
{
    // Element 0: unit cube; element 1: a quad in the plane z = 3.
    std::vector<VTVector> p = elementmodels::UnitCubeNodes();
    p.push_back(VTVector(2, 2, 3));
    p.push_back(VTVector(4, 2, 3));
    p.push_back(VTVector(4, 6, 3));
    p.push_back(VTVector(2, 6, 3));
    Model m({{VT_ELEMENT_HEXAHEDRON, kHexNodes}, {VT_ELEMENT_QUAD, {8, 9, 10, 11}}}, p);

    VTVector c;
    m.elements.GetElementCentroid(0, m.Coords(), &c);
    ExpectNear(c, VTVector(0.5f, 0.5f, 0.5f));
    m.elements.GetElementCentroid(1, m.Coords(), &c);
    ExpectNear(c, VTVector(3, 4, 3));

    // Face 1 of the hexahedron is its top (z = 1); face 255 is the element.
    EXPECT_EQ(m.elements.GetElementSurfaceCentroid(0, 1, m.Coords(), &c, nullptr), 4);
    ExpectNear(c, VTVector(0.5f, 0.5f, 1.0f));
    const float fShrink = 0.5f;
    EXPECT_EQ(m.elements.GetElementSurfaceCentroid(0, 1, m.Coords(), &c, &fShrink), 4);
    ExpectNear(c, VTVector(0.5f, 0.5f, 0.75f));
    EXPECT_EQ(m.elements.GetElementSurfaceCentroid(0, VT_NO_FACE, m.Coords(), &c, nullptr), 0);
    ExpectNear(c, VTVector(0.5f, 0.5f, 0.5f));

    // The box widens; a negative element takes the whole connectivity.
    VTBoundingBox box;
    box.Reset();
    m.elements.GetElementBoundingBox(1, m.Coords(), &box);
    EXPECT_EQ(box.min, VTVector(2, 2, 3));
    EXPECT_EQ(box.max, VTVector(4, 6, 3));
    m.elements.GetElementBoundingBox(0, m.Coords(), &box);
    EXPECT_EQ(box.min, VTVector(0, 0, 0));
    box.Reset();
    m.elements.GetElementBoundingBox(-1, m.Coords(), &box);
    EXPECT_EQ(box.min, VTVector(0, 0, 0));
    EXPECT_EQ(box.max, VTVector(4, 6, 3));
}

TEST(VTElementQueries, SurfaceCentroidIncludesMidSideNodes)
{
    // A Tetrahedron_10 whose mid-side nodes are pulled off the edges: the
    // face centroid is the mean over all six face nodes.
    std::vector<VTVector> p = {VTVector(0, 0, 0), VTVector(6, 0, 0), VTVector(0, 6, 0), VTVector(0, 0, 6)};
    for (int i = 0; i < 6; i++) p.push_back(VTVector(1, 1, (float)i));
    Model m({{VT_ELEMENT_TETRAHEDRON_10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}, p);
    VTVector c;
    // Face 0: 0 6 2 5 1 4.
    EXPECT_EQ(m.elements.GetElementSurfaceCentroid(0, 0, m.Coords(), &c, nullptr), 6);
    ExpectNear(c, VTVector((0 + 1 + 0 + 1 + 6 + 1) / 6.0f, (0 + 1 + 6 + 1 + 0 + 1) / 6.0f, (0 + 2 + 0 + 1 + 0 + 0) / 6.0f));
}

TEST(VTElementQueries, PositionAtNaturalCoordinates)
{
    // Skewed corners so that a wrong corner or weight shows.
    const std::vector<VTVector> hex = {VTVector(0, 0, 0), VTVector(2, 0, 0), VTVector(2, 3, 0), VTVector(0, 3, 0),
                                       VTVector(0, 0, 4), VTVector(2, 0, 4), VTVector(2, 3, 5), VTVector(0, 3, 4)};
    const std::vector<VTVector> tet = {VTVector(1, 0, 0), VTVector(3, 0, 0), VTVector(1, 2, 0), VTVector(1, 0, 7)};
    const std::vector<VTVector> penta = {VTVector(0, 0, 0), VTVector(4, 0, 0), VTVector(0, 4, 0),
                                         VTVector(0, 0, 2), VTVector(4, 0, 2), VTVector(0, 4, 2)};
    const std::vector<VTVector> line = {VTVector(0, 0, 0), VTVector(2, 2, 0), VTVector(4, 0, 0)};
    const std::vector<VTVector> quad = {VTVector(0, 0, 0), VTVector(4, 0, 0), VTVector(4, 2, 0), VTVector(0, 2, 0)};
    const std::vector<VTVector> pyramid = {VTVector(5, 5, 5), VTVector(7, 5, 5), VTVector(7, 7, 5),
                                           VTVector(5, 7, 5), VTVector(6, 6, 6)};
    struct Case {
        int type;
        std::vector<VTVector> points;
        VTVector natural;
        VTVector expected;
    } cases[] = {
        {VT_ELEMENT_HEXAHEDRON, hex, VTVector(-1, -1, -1), hex[0]},
        {VT_ELEMENT_HEXAHEDRON, hex, VTVector(1, 1, 1), hex[6]},
        {VT_ELEMENT_HEXAHEDRON, hex, VTVector(-1, 1, 1), hex[7]},
        {VT_ELEMENT_HEXAHEDRON, hex, VTVector(1, -1, 1), hex[5]},
        {VT_ELEMENT_HEXAHEDRON, hex, VTVector(0, 0, 0), VTVector(1.0f, 1.5f, 17.0f / 8.0f)},
        {VT_ELEMENT_TETRAHEDRON, tet, VTVector(-1, -1, 1), tet[3]},
        {VT_ELEMENT_TETRAHEDRON, tet, VTVector(-1, -1, -1), tet[0]},
        {VT_ELEMENT_TETRAHEDRON, tet, VTVector(1, -1, -1), tet[1]},
        {VT_ELEMENT_TETRAHEDRON, tet, VTVector(1, 1, -1), tet[2]},
        {VT_ELEMENT_TETRAHEDRON, tet, VTVector(-1, 1, -1), tet[2]},
        {VT_ELEMENT_PENTAHEDRON, penta, VTVector(1, 1, -1), penta[2]},
        {VT_ELEMENT_PENTAHEDRON, penta, VTVector(-1, 1, -1), penta[2]},
        {VT_ELEMENT_PENTAHEDRON, penta, VTVector(1, -1, 1), penta[4]},
        {VT_ELEMENT_PENTAHEDRON, penta, VTVector(-1, 1, 1), penta[5]},
        {VT_ELEMENT_BEAM, line, VTVector(0.5f, 0, 0), VTVector(1.5f, 1.5f, 0)},
        {VT_ELEMENT_BEAM_3, line, VTVector(-1, 0, 0), line[0]},
        {VT_ELEMENT_BEAM_3, line, VTVector(0, 0, 0), line[1]},
        {VT_ELEMENT_BEAM_3, line, VTVector(0.5f, 0, 0), VTVector(3.0f, 1.5f, 0)},
        {VT_ELEMENT_TRIANGLE, line, VTVector(1, 1, 0), line[2]},
        {VT_ELEMENT_TRIANGLE, line, VTVector(1, -1, 0), line[1]},
        {VT_ELEMENT_QUAD, quad, VTVector(0.5f, 0, 0), VTVector(3, 1, 0)},
        {VT_ELEMENT_SHELL, quad, VTVector(-1, 1, 0), quad[3]},
        {VT_ELEMENT_PYRAMID, pyramid, VTVector(0.5f, -1, 2), VTVector(5.5f, 4, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.natural.x << " " << c.natural.y << " "
                                        << c.natural.z);
        std::vector<int> nodes(VTElementTypeTable[c.type].iNumNodes);
        for (int i = 0; i < (int)nodes.size(); i++) nodes[i] = i;
        Model m({{c.type, nodes}}, c.points);
        VTVector out;
        m.elements.GetPointAtNaturalCoordinates(0, c.natural, m.Coords(), &out);
        ExpectNear(out, c.expected);
    }
}

TEST(VTElementQueries, ScaledNaturalPointPullsCornersInwards)
{
    Model m({{VT_ELEMENT_HEXAHEDRON, kHexNodes}}, elementmodels::UnitCubeNodes());
    struct Case {
        VTVector natural;
        float factor;
        VTVector expected;  // in the unit cube: (natural + 1) / 2 after scaling
    } cases[] = {
        {VTVector(1, 0, 0), 0.0f, VTVector(0.875f, 0.5f, 0.5f)},     // 1 -> 0.75
        {VTVector(1, -1, 0.5f), 0.5f, VTVector(0.75f, 0.25f, 0.625f)},  // halved, nothing beyond 0.99
        {VTVector(0.995f, 0, 0), 0.0f, VTVector((0.995f * 0.75f + 1) / 2, 0.5f, 0.5f)},
        {VTVector(0.99f, 0, 0), 0.0f, VTVector((0.99f + 1) / 2, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        VTVector out;
        m.elements.GetScaledNaturalPoint(0, c.natural, m.Coords(), c.factor, &out);
        ExpectNear(out, c.expected);
    }
}

TEST(VTElementQueries, PointInElementTolerances)
{
    const std::vector<VTVector> cube = elementmodels::UnitCubeNodes();
    const int* hex = kHexNodes.data();
    struct Case {
        VTVector point;
        bool inside;
        int face;
    } cases[] = {
        {VTVector(0.5f, 0.5f, 0.5f), true, -1},
        {VTVector(1.000001f, 0.5f, 0.5f), true, 3},  // 1e-6 outside face 3 (x = 1)
        {VTVector(0.5f, 0.5f, -0.000001f), true, 0},
        {VTVector(0.5f, 1.000001f, 0.5f), true, 4},
        {VTVector(1.1f, 0.5f, 0.5f), false, 3},      // 0.1 outside
        {VTVector(0.5f, 0.5f, 1.1f), false, 1},
        {VTVector(0.999f, 0.001f, 0.5f), true, -1},
    };
    for (const Case& c : cases) {
        int face = 99;
        EXPECT_EQ(VTIsPointInElement(c.point, cube.data(), hex, 8, VT_ELEMENT_HEXAHEDRON, &face), c.inside)
            << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(face, c.face);
    }

    // Too few nodes leaves the face alone; types without faces or outside
    // the table are never inside.
    int face = 99;
    EXPECT_FALSE(VTIsPointInElement(VTVector(0.5f, 0.5f, 0.5f), cube.data(), hex, 2, VT_ELEMENT_HEXAHEDRON, &face));
    EXPECT_EQ(face, 99);
    EXPECT_FALSE(VTIsPointInElement(VTVector(0.5f, 0, 0), cube.data(), hex, 3, VT_ELEMENT_BEAM_3, &face));
    EXPECT_EQ(face, -1);
    EXPECT_FALSE(VTIsPointInElement(VTVector(0.5f, 0.5f, 0.5f), cube.data(), hex, 8, 23, &face));

    // A shell has one face: its inner side is below its plane.
    const int quad[4] = {0, 1, 2, 3};
    EXPECT_TRUE(VTIsPointInElement(VTVector(0.5f, 0.5f, -2.0f), cube.data(), quad, 4, VT_ELEMENT_QUAD, &face));
    EXPECT_FALSE(VTIsPointInElement(VTVector(0.5f, 0.5f, 0.5f), cube.data(), quad, 4, VT_ELEMENT_QUAD, &face));

    // A tetrahedron: the slanted face x + y + z = 1.
    const int tet[4] = {0, 1, 3, 4};
    EXPECT_TRUE(VTIsPointInElement(VTVector(0.2f, 0.2f, 0.2f), cube.data(), tet, 4, VT_ELEMENT_TETRAHEDRON, &face));
    EXPECT_FALSE(VTIsPointInElement(VTVector(0.4f, 0.4f, 0.4f), cube.data(), tet, 4, VT_ELEMENT_TETRAHEDRON, &face));
    EXPECT_EQ(face, 2);
}

TEST(VTElementQueries, MemberTestNeedsAVolumeElementAndItsBox)
{
    std::vector<VTVector> p = elementmodels::UnitCubeNodes();
    Model m({{VT_ELEMENT_HEXAHEDRON, kHexNodes}, {VT_ELEMENT_QUAD, {0, 1, 2, 3}}}, p);
    int face = 99;
    EXPECT_TRUE(m.elements.IsPointInElement(0, VTVector(0.5f, 0.5f, 0.5f), m.Coords(), &face));
    EXPECT_EQ(face, -1);
    // On the boundary: inside the box, on the plane of face 3.
    EXPECT_TRUE(m.elements.IsPointInElement(0, VTVector(1.0f, 0.5f, 0.5f), m.Coords(), &face));
    EXPECT_EQ(face, 3);
    // Just outside the box: no test at all.
    EXPECT_FALSE(m.elements.IsPointInElement(0, VTVector(1.000001f, 0.5f, 0.5f), m.Coords(), &face));
    EXPECT_EQ(face, -1);
    // A shell is never a volume to be inside of.
    EXPECT_FALSE(m.elements.IsPointInElement(1, VTVector(0.5f, 0.5f, 0.0f), m.Coords(), &face));
}

TEST(VTElementQueries, FindElementContainingPoint)
{
    // Two tetrahedra sharing no face: the corner tetrahedron of the unit cube
    // and one shifted by 5 along x.
    std::vector<VTVector> p = {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1),
                               VTVector(5, 0, 0), VTVector(6, 0, 0), VTVector(5, 1, 0), VTVector(5, 0, 1)};
    Model m({{VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 3}}, {VT_ELEMENT_TETRAHEDRON, {4, 5, 6, 7}}}, p);
    int element = 7, face = 7;
    float distance = -1;

    EXPECT_TRUE(m.elements.FindElementContainingPoint(VTVector(5.2f, 0.2f, 0.2f), m.Coords(), &element, &face, 0.0f,
                                                      &distance));
    EXPECT_EQ(element, 1);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(distance, 0.0f);

    // Just outside the slanted face (2) of element 1, inside its box.
    const VTVector near(5.34f, 0.34f, 0.34f);
    const float expected = (0.34f * 3 - 1) / std::sqrt(3.0f);
    EXPECT_TRUE(m.elements.FindElementContainingPoint(near, m.Coords(), &element, &face, 0.05f, &distance));
    EXPECT_EQ(element, 1);
    EXPECT_EQ(face, 2);
    EXPECT_NEAR(distance, expected, 1e-5f);

    // Tolerance 0: nothing; the distance says how near the best face was not.
    EXPECT_FALSE(m.elements.FindElementContainingPoint(near, m.Coords(), &element, &face, 0.0f, &distance));
    EXPECT_EQ(element, -1);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(distance, FLT_MAX);

    // Outside every box: no candidate, the distance is left alone.
    distance = -1;
    EXPECT_FALSE(m.elements.FindElementContainingPoint(VTVector(3, 0, 0), m.Coords(), &element, &face, 1.0f, &distance));
    EXPECT_EQ(distance, -1.0f);
    EXPECT_FALSE(m.elements.FindElementContainingPoint(VTVector(3, 0, 0), m.Coords(), &element, &face, 1.0f, nullptr));
}

TEST(VTElementQueries, LocateElementsMarksOutsideAndEmptyPoints)
{
    // A 3 x 1 x 1 block without its middle cell: the node box still covers it.
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(3, 1, 1, &elements, &nodes, {1});
    ASSERT_EQ(elements.GetNumElements(), 2);

    VTVectorArray points;
    points.Set(0, VTVector(0.5f, 0.5f, 0.5f));  // element 0
    points.Set(1, VTVector(1.5f, 0.5f, 0.5f));  // the hole: -1
    points.Set(2, VTVector(2.5f, 0.5f, 0.5f));  // element 1
    points.Set(3, VTVector(3.5f, 0.5f, 0.5f));  // outside the node box: -999
    points.Set(4, VTVector(1.0f, 0.5f, 0.5f));  // on the face of element 0
    VTIntArray result;
    ASSERT_TRUE(elements.LocateElements(points, nullptr, nodes, &result));
    ASSERT_EQ(result.GetNumItems(), 5);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(result[1], -1);
    EXPECT_EQ(result[2], 1);
    EXPECT_EQ(result[3], -999);
    EXPECT_EQ(result[4], 0);

    // With a matrix the points are moved first (and the input is left alone).
    VTMatrix4 shift;
    shift.m[12] = 2.0f;
    ASSERT_TRUE(elements.LocateElements(points, &shift, nodes, &result));
    EXPECT_EQ(result[0], 1);     // 2.5
    EXPECT_EQ(result[1], -999);  // 3.5
    EXPECT_EQ(points[0].x, 0.5f);
}

TEST(VTElementQueries, LocateElementsManyPointsFirstElementWins)
{
    // Enough points and elements for the spatial binning; each point off the
    // cell boundaries lies in exactly one cell of the block.
    const int nx = 6, ny = 5, nz = 4;
    VTDataFEMElements elements;
    VTNodes nodes;
    elementmodels::HexBlock(nx, ny, nz, &elements, &nodes, {7, 30});

    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> ux(-0.5f, nx + 0.5f), uy(0.0f, (float)ny), uz(0.0f, (float)nz);
    VTVectorArray points;
    for (int i = 0; i < 2000; i++) points.Set(i, VTVector(ux(rng), uy(rng), uz(rng)));
    // Points on shared faces and corners go to the first element holding them.
    points.Set(2000, VTVector(1.0f, 1.0f, 1.0f));
    points.Set(2001, VTVector(3.0f, 0.5f, 0.5f));
    VTIntArray result;
    ASSERT_TRUE(elements.LocateElements(points, nullptr, nodes, &result));

    auto elementOfCell = [&](int cell) {
        if (cell == 7 || cell == 30) return -1;
        return cell - (cell > 7) - (cell > 30);
    };
    for (int i = 0; i < 2000; i++) {
        const VTVector& q = points[i];
        int expected;
        if (q.x < 0.0f || q.x > (float)nx) {
            expected = -999;
        } else {
            const int ci = std::min((int)q.x, nx - 1), cj = std::min((int)q.y, ny - 1), ck = std::min((int)q.z, nz - 1);
            expected = elementOfCell(ci + nx * (cj + ny * ck));
        }
        ASSERT_EQ(result[i], expected) << i << ": " << q.x << " " << q.y << " " << q.z;
    }
    EXPECT_EQ(result[2000], 0);
    EXPECT_EQ(result[2001], 2);
}

namespace {

// Passes when every node lies left of a plane x = limit; counts its calls.
class LeftOf : public VTElementNodeTest {
public:
    explicit LeftOf(float limit) : m_limit(limit) {}
    bool TestNodes(const VTVectorArray& coords, const int* piNodes, int iNumNodes) override {
        calls.push_back(std::vector<int>(piNodes, piNodes + iNumNodes));
        for (int i = 0; i < iNumNodes; i++)
            if (coords[piNodes[i]].x >= m_limit) return false;
        return true;
    }
    std::vector<std::vector<int>> calls;

private:
    float m_limit;
};

std::vector<int> SelectedElements(const VTDataSet& set)
{
    std::vector<int> v;
    for (int i = 0; i < set.GetNumItems(); i++) v.push_back(set.GetItem(i).itemIndex);
    return v;
}

}  // namespace

TEST(VTElementQueries, SelectElementsFaceByFace)
{
    VTDataFEMPart* pPart = new VTDataFEMPart;
    VTRefCountClass::AddRef(pPart);
    pPart->SetID(5);
    VTDataSet set;
    LeftOf test(1.5f);
    EXPECT_FALSE(pPart->SelectElements(&test, &set, nullptr, 0, 0));  // no elements, no nodes

    // Three unit hexahedra along x and a quad on x = 2 .. 3.
    VTDataFEMElements* pElements = new VTDataFEMElements;
    VTNodes* pNodes = new VTNodes;
    pPart->SetElements(pElements);
    pPart->SetNodes(pNodes);
    elementmodels::HexBlock(3, 1, 1, pElements, pNodes);
    VTDataFEMElements* pMixed = new VTDataFEMElements;
    std::vector<Element> list;
    for (int e = 0; e < 3; e++) {
        const int* p = pElements->GetElementNodes(e);
        list.push_back({VT_ELEMENT_HEXAHEDRON, std::vector<int>(p, p + 8)});
    }
    list.push_back({VT_ELEMENT_QUAD, {2, 3, 11, 10}});
    elementmodels::Fill(pMixed, list);
    pPart->SetElements(pMixed);

    // Element 0 passes with its first face; element 1 only with face 5 (x = 1);
    // element 2 and the quad (tested once with all its nodes) fail.
    ASSERT_TRUE(pPart->SelectElements(&test, &set, nullptr, 0, 0));
    EXPECT_EQ(SelectedElements(set), std::vector<int>({0, 1}));
    EXPECT_EQ(set.GetItem(0).part.partID, 5);
    EXPECT_EQ(set.GetItem(0).part.geometryID, -1);
    ASSERT_EQ(test.calls.size(), 1u + 6u + 6u + 1u);
    EXPECT_EQ(test.calls[0], std::vector<int>({0, 4, 5, 1}));  // face 0 of element 0: 0 3 2 1
    EXPECT_EQ(test.calls.back(), std::vector<int>({2, 3, 11, 10}));

    // The flags leave element 0 out; the set keeps what it had (no duplicates).
    const VTubyte flags[4] = {1, 0, 0, 0};
    LeftOf wide(2.5f);
    ASSERT_TRUE(pPart->SelectElements(&wide, &set, flags, 1, 0));
    EXPECT_EQ(SelectedElements(set), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(wide.calls.size(), 1u + 6u + 1u);
    VTRefCountClass::Release(pPart);
}

TEST(VTElementQueries, SelectElementsPassesOverBrokenElements)
{
    // Element 1 names a node that does not exist, element 2 is moved to start
    // beyond the connectivity; only the sound element 0 reaches the test.
    VTDataFEMPart* pPart = new VTDataFEMPart;
    VTRefCountClass::AddRef(pPart);
    VTDataFEMElements* pElements = new VTDataFEMElements;
    VTNodes* pNodes = new VTNodes;
    pPart->SetElements(pElements);
    pPart->SetNodes(pNodes);
    elementmodels::Fill(pElements, {{VT_ELEMENT_TETRAHEDRON, {0, 1, 3, 4}},
                                    {VT_ELEMENT_QUAD, {0, 1, 2, 99}},
                                    {VT_ELEMENT_TETRAHEDRON, {0, 1, 3, 4}}});
    elementmodels::FillNodes(pNodes, elementmodels::UnitCubeNodes());
    ASSERT_TRUE(pElements->SetElementNodeStart(2, 6));

    VTDataSet set;
    LeftOf test(10.0f);
    ASSERT_TRUE(pPart->SelectElements(&test, &set, nullptr, 0, 0));
    EXPECT_EQ(SelectedElements(set), std::vector<int>({0}));
    EXPECT_EQ(test.calls.size(), 1u);
    VTRefCountClass::Release(pPart);
}

TEST(VTElementQueries, SearchesPassOverBrokenElements)
{
    // Element 1 names a node that does not exist; elements 0 and 2 are the
    // same sound tetrahedron.
    std::vector<VTVector> p = elementmodels::UnitCubeNodes();
    Model m({{VT_ELEMENT_TETRAHEDRON, {0, 1, 3, 4}},
             {VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 99}},
             {VT_ELEMENT_TETRAHEDRON, {0, 1, 3, 4}}},
            p);
    VTVectorArray points;
    points.Set(0, VTVector(0.1f, 0.1f, 0.1f));
    points.Set(1, VTVector(0.9f, 0.9f, 0.9f));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        int element, face;
        EXPECT_TRUE(m.elements.FindElementContainingPoint(points[0], m.Coords(), &element, &face, 0.1f, nullptr));
        EXPECT_EQ(element, 0);
        EXPECT_FALSE(m.elements.FindElementContainingPoint(points[1], m.Coords(), &element, &face, 0.0f, nullptr));
        VTIntArray result;
        ASSERT_TRUE(m.elements.LocateElements(points, nullptr, m.nodes, &result));
        EXPECT_EQ(result[0], 0);
        EXPECT_EQ(result[1], -1);
        // Second round: the last element starts far beyond the connectivity.
        ASSERT_TRUE(m.elements.SetElementNodeStart(2, 1000));
    }
}
