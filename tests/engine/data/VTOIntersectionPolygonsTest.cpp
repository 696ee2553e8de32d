// The element-level work of cut and iso surfaces and iso-volume boundaries.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "CutTestSupport.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTOIntersectionSurface.h"
#include "VTOSurfaceIntersector.h"

namespace {

using cuttest::HexBlock;
using cuttest::Plane;

struct PolygonArrays {
    VTVectorArray points;
    VTIntArray connects;
    VTUbyteArray sizes;
    VTIntArray polygonElements;
    VTFloatArray scalars;
    VTVectorArray vectors;
    VTFloatArray seconds;
};

bool GenerateInto(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, PolygonArrays& out,
              const VTUbyteArray* flags = nullptr, VTubyte mask = 0, VTubyte value = 0)
{
    return VTIntersectionSurface::GeneratePolygons(
        elements, intersector, flags, mask, value, out.points, out.connects, out.sizes, out.polygonElements,
        intersector.GetValuesA() ? &out.scalars : nullptr, intersector.GetVectors() ? &out.vectors : nullptr,
        intersector.GetValuesB() ? &out.seconds : nullptr);
}

TEST(VTIntersectionPolygons, PlaneThroughOneAndTwoHexahedra)
{
    struct Case {
        int nx;
        float x;  // plane x = const, normal along y... see below
        int polygons, points;
    };
    // A horizontal plane through the middle: one quad per element, shared
    // cut points merged.
    const Case cases[] = {{1, 0.5f, 1, 4}, {2, 0.5f, 2, 6}, {3, 0.5f, 3, 8}};
    for (const Case& c : cases) {
        HexBlock block(c.nx, 1, 1);
        VTDataFEMElements elements;
        cuttest::FillElements(elements, block.types, block.nodes);
        VTVectorArray coords;
        cuttest::SetPoints(coords, block.points);
        VTPlaneIntersector plane(Plane(VTVector(0, 0, c.x), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0,
                                 &coords, nullptr);
        PolygonArrays out;
        ASSERT_TRUE(GenerateInto(elements, plane, out));
        ASSERT_EQ(c.polygons, out.sizes.GetNumItems());
        EXPECT_EQ(c.points, out.points.GetNumItems());
        EXPECT_EQ(4 * c.polygons, out.connects.GetNumItems());
        for (int p = 0; p < c.polygons; p++) {
            EXPECT_EQ(4, out.sizes[p]);
            EXPECT_EQ(p, out.polygonElements[p]);
        }
        for (int i = 0; i < out.points.GetNumItems(); i++) EXPECT_FLOAT_EQ(0.5f, out.points[i].z);
        // Every polygon faces along the plane normal.
        for (int p = 0; p < c.polygons; p++) {
            const int* q = out.connects.GetData() + 4 * p;
            VTVector n = (out.points[q[1]] - out.points[q[0]]).Cross(out.points[q[2]] - out.points[q[0]]);
            EXPECT_GT(n.z, 0.0f) << "polygon " << p;
        }
    }
}

TEST(VTIntersectionPolygons, PlaneThatMissesGivesNothing)
{
    HexBlock block(2, 2, 2);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);
    VTPlaneIntersector plane(Plane(VTVector(0, 0, 5), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0, &coords,
                             nullptr);
    PolygonArrays out;
    ASSERT_TRUE(GenerateInto(elements, plane, out));
    EXPECT_EQ(0, out.sizes.GetNumItems());
    EXPECT_EQ(0, out.points.GetNumItems());
    // A plane through a face of the block counts that face as below: no cut.
    VTPlaneIntersector onFace(Plane(VTVector(0, 0, 2), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0, &coords,
                              nullptr);
    PolygonArrays out2;
    ASSERT_TRUE(GenerateInto(elements, onFace, out2));
    EXPECT_EQ(0, out2.sizes.GetNumItems());
}

TEST(VTIntersectionPolygons, CarriedValuesByMapping)
{
    HexBlock block(2, 1, 1);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);
    VTCutPlaneSettings settings = Plane(VTVector(0, 0, 0.25f), VTVector(0, 0, 1));

    // Per element: one value per polygon, the element's value.
    {
        VTFloatArray perElement;
        cuttest::SetFloats(perElement, {10, 20});
        VTPlaneIntersector s(settings, &perElement, 2, nullptr, nullptr, 0, &coords, nullptr);
        PolygonArrays out;
        ASSERT_TRUE(GenerateInto(elements, s, out));
        ASSERT_EQ(2, out.scalars.GetNumItems());
        EXPECT_FLOAT_EQ(10.0f, out.scalars[0]);
        EXPECT_FLOAT_EQ(20.0f, out.scalars[1]);
    }
    // Per element node: one value per polygon vertex, interpolated along the
    // element's own edge values.
    {
        VTFloatArray perCorner;
        std::vector<float> v;
        for (int e = 0; e < 2; e++)
            for (int i = 0; i < 8; i++) v.push_back(i < 4 ? 100.0f * (e + 1) : 100.0f * (e + 1) + 4.0f);
        cuttest::SetFloats(perCorner, v);
        VTPlaneIntersector s(settings, &perCorner, 3, nullptr, nullptr, 0, &coords, nullptr);
        PolygonArrays out;
        ASSERT_TRUE(GenerateInto(elements, s, out));
        ASSERT_EQ(8, out.scalars.GetNumItems());
        EXPECT_EQ(6, out.points.GetNumItems());
        for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(101.0f, out.scalars[i]);
        for (int i = 4; i < 8; i++) EXPECT_FLOAT_EQ(201.0f, out.scalars[i]);
    }
    // Per node, with a second scalar and vectors: one of each per merged point.
    {
        VTFloatArray perNode, second;
        VTVectorArray vectors;
        std::vector<float> a, b;
        std::vector<VTVector> vec;
        for (const VTVector& p : block.points) {
            a.push_back(p.z * 8.0f);
            b.push_back(p.x);
            vec.push_back(VTVector(0, 0, p.z * 4.0f));
        }
        cuttest::SetFloats(perNode, a);
        cuttest::SetFloats(second, b);
        cuttest::SetPoints(vectors, vec);
        VTPlaneIntersector s(settings, &perNode, 1, &vectors, &second, 1, &coords, nullptr);
        PolygonArrays out;
        ASSERT_TRUE(GenerateInto(elements, s, out));
        ASSERT_EQ(6, out.points.GetNumItems());
        ASSERT_EQ(6, out.scalars.GetNumItems());
        ASSERT_EQ(6, out.seconds.GetNumItems());
        ASSERT_EQ(6, out.vectors.GetNumItems());
        for (int i = 0; i < 6; i++) {
            EXPECT_FLOAT_EQ(2.0f, out.scalars[i]);
            EXPECT_FLOAT_EQ(out.points[i].x, out.seconds[i]);
            EXPECT_FLOAT_EQ(1.0f, out.vectors[i].z);
        }
    }
}

// More merged points than the output arrays and the merge hash start with:
// both grow, and every shared cut point is still found once.
TEST(VTIntersectionPolygons, MergeGrowsPastItsInitialCount)
{
    HexBlock block(30, 30, 1);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);
    VTPlaneIntersector plane(Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0,
                             &coords, nullptr);
    PolygonArrays out;
    ASSERT_TRUE(GenerateInto(elements, plane, out));
    // 900 elements: the outputs and the hash start with 4 * max(90, 10) = 360
    // points; the surface has 961.
    EXPECT_EQ(900, out.sizes.GetNumItems());
    EXPECT_EQ(31 * 31, out.points.GetNumItems());
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < out.points.GetNumItems(); i++)
        EXPECT_TRUE(seen.insert({(int)out.points[i].x, (int)out.points[i].y}).second);

    // Across batches of 1000 elements too.
    HexBlock big(40, 40, 1);
    VTDataFEMElements bigElements;
    cuttest::FillElements(bigElements, big.types, big.nodes);
    cuttest::SetPoints(coords, big.points);
    VTPlaneIntersector plane2(Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0,
                              &coords, nullptr);
    PolygonArrays out2;
    ASSERT_TRUE(GenerateInto(bigElements, plane2, out2));
    EXPECT_EQ(1600, out2.sizes.GetNumItems());
    EXPECT_EQ(41 * 41, out2.points.GetNumItems());
}

TEST(VTIntersectionPolygons, ElementFilterAndSmallElements)
{
    // A hexahedron, a quad, a triangle, a beam and a tetrahedron.
    std::vector<VTVector> pts = cuttest::UnitCube();
    VTDataFEMElements elements;
    cuttest::FillElements(elements,
                          {VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_QUAD, VT_ELEMENT_TRIANGLE, VT_ELEMENT_BEAM,
                           VT_ELEMENT_TETRAHEDRON},
                          {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 5, 4}, {0, 1, 6}, {0, 4}, {0, 1, 3, 4}});
    VTVectorArray coords;
    cuttest::SetPoints(coords, pts);
    VTPlaneIntersector plane(Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0,
                             &coords, nullptr);
    PolygonArrays all;
    ASSERT_TRUE(GenerateInto(elements, plane, all));
    // The beam's single cut edge makes no polygon; segments of two points do.
    ASSERT_EQ(4, all.sizes.GetNumItems());
    EXPECT_EQ(4, all.sizes[0]);
    EXPECT_EQ(2, all.sizes[1]);
    EXPECT_EQ(2, all.sizes[2]);
    EXPECT_EQ(3, all.sizes[3]);
    EXPECT_EQ(4, all.polygonElements[3]);

    VTUbyteArray flags;
    for (VTubyte f : {1, 0, 1, 1, 3}) flags.Add(f);
    PolygonArrays filtered;
    ASSERT_TRUE(GenerateInto(elements, plane, filtered, &flags, 2, 2));
    ASSERT_EQ(1, filtered.sizes.GetNumItems());
    EXPECT_EQ(4, filtered.polygonElements[0]);
    PolygonArrays none;
    ASSERT_TRUE(GenerateInto(elements, plane, none, &flags, 4, 4));
    EXPECT_EQ(0, none.sizes.GetNumItems());

    // A mask that names edges the element does not have: edges past the
    // type's table add nothing, and a polygon of fewer than two vertices
    // leaves no point behind.
    struct MaskCase {
        int element, mask, vertices;
    };
    for (const MaskCase& c : {MaskCase{2, (1 << 0) | (1 << 5), 0}, MaskCase{2, (1 << 7) | (1 << 9), 0},
                              MaskCase{2, (1 << 0) | (1 << 1) | (1 << 5), 2}, MaskCase{3, 3, 0}}) {
        VTIntersectionChunk chunk;
        ASSERT_TRUE(chunk.Size(1, 1, false, false, false));
        EXPECT_EQ(c.vertices, VTIntersectionSurface::AddElementPolygon(elements, plane, c.element, 2, c.mask, chunk))
            << c.mask;
        EXPECT_EQ(c.vertices, chunk.points.GetNumItems()) << c.mask;
        EXPECT_EQ(c.vertices, chunk.connects.GetNumItems()) << c.mask;
    }
}

// A connectivity that names a node past the coordinates (bad input) is cut
// without reading outside any array.
TEST(VTIntersectionPolygons, NodesPastTheCoordinatesStayInside)
{
    VTVectorArray coords;
    cuttest::SetPoints(coords, cuttest::UnitCube());
    VTDataFEMElements elements;
    cuttest::FillElements(elements, {VT_ELEMENT_HEXAHEDRON}, {{0, 1, 2, 3, 4, 5, 6, 9}});
    for (const VTVector& normal : {VTVector(0, 0, 1), VTVector(1, 1, -2), VTVector(-1, -1, 2)}) {
        VTPlaneIntersector plane(Plane(VTVector(0.5f, 0.5f, 0.5f), normal), nullptr, 0, nullptr, nullptr, 0,
                                 &coords, nullptr);
        PolygonArrays out;
        ASSERT_TRUE(GenerateInto(elements, plane, out));
        EXPECT_EQ(1, out.sizes.GetNumItems());
    }
}

TEST(VTIntersectionPolygons, IsoSurfaceHexagonAndPyramidOrder)
{
    VTVectorArray coords;
    cuttest::SetPoints(coords, cuttest::UnitCube());
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(0.5f);
    // Corners 1, 2, 3, 5 above: one hexagon whose points follow edges
    // 1, 3, 9, 5, 6, 7 (the orientation may turn it round).
    VTDataFEMElements hex;
    cuttest::FillElements(hex, {VT_ELEMENT_HEXAHEDRON}, {{0, 1, 2, 3, 4, 5, 6, 7}});
    VTFloatArray values;
    cuttest::SetFloats(values, {0, 1, 1, 1, 0, 1, 0, 0});
    VTIsoSurfaceIntersector iso(settings, &values, &values, 1, nullptr, nullptr, 99, &coords, nullptr);
    VTIntersectionChunk chunk;
    ASSERT_TRUE(chunk.Size(1, 1, true, false, false));
    int mask = 0;
    int numCut = iso.ClassifyElement(hex, 0, &mask);
    ASSERT_EQ(6, VTIntersectionSurface::AddElementPolygon(hex, iso, 0, numCut, mask, chunk));
    ASSERT_EQ(6, chunk.points.GetNumItems());
    // Edge midpoints in table order: edge 1 (0-1), 3 (0-3), 9 (3-7), 5 (2-6), 6 (5-6), 7 (4-5).
    const std::vector<VTVector> expected = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 1, 0.5f},
                                            {1, 1, 0.5f}, {1, 0.5f, 1}, {0.5f, 0, 1}};
    for (int i = 0; i < 6; i++) EXPECT_EQ(expected[i], chunk.points[i]) << i;
    // The iso value itself is carried when the iso result is the scalar.
    for (int i = 0; i < 6; i++) EXPECT_EQ(0.5f, (*chunk.scalars)[i]);
    // The polygon faces towards increasing values: from the centre of the
    // low corners (0.25, 0.5, 0.75) towards that of the high ones
    // (0.75, 0.5, 0.25).
    const int* q = chunk.connects.GetData();
    VTVector newell(0, 0, 0);
    for (int i = 0; i < 6; i++) newell += chunk.points[q[i]].Cross(chunk.points[q[(i + 1) % 6]]);
    EXPECT_GT(newell.Dot(VTVector(1, 0, -1)), 0.0f);
    // The connectivity is a permutation of the six points.
    std::set<int> used(q, q + 6);
    EXPECT_EQ(6u, used.size());

    // A pyramid cut across its base and through its apex edges gives a convex
    // polygon once re-sorted by angle.
    std::vector<VTVector> pyr = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 2}};
    cuttest::SetPoints(coords, pyr);
    VTDataFEMElements pyramid;
    cuttest::FillElements(pyramid, {VT_ELEMENT_PYRAMID}, {{0, 1, 2, 3, 4}});
    VTFloatArray pv;
    cuttest::SetFloats(pv, {0, 0, 1, 1, 1});  // corners 2, 3, 4 above: mask 58
    VTIsoSurfaceIntersector pyrIso(settings, &pv, &pv, 1, nullptr, nullptr, 99, &coords, nullptr);
    VTIntersectionChunk pc;
    ASSERT_TRUE(pc.Size(1, 1, false, false, false));
    numCut = pyrIso.ClassifyElement(pyramid, 0, &mask);
    ASSERT_EQ(58, mask);
    ASSERT_EQ(4, VTIntersectionSurface::AddElementPolygon(pyramid, pyrIso, 0, numCut, mask, pc));
    // Convex: every consecutive turn has the same sense.
    const int* r = pc.connects.GetData();
    VTVector ref;
    for (int i = 0; i < 4; i++) {
        const VTVector& a = pc.points[r[i]];
        const VTVector& b = pc.points[r[(i + 1) % 4]];
        const VTVector& c = pc.points[r[(i + 2) % 4]];
        VTVector turn = (b - a).Cross(c - b);
        if (i == 0)
            ref = turn;
        else
            EXPECT_GT(turn.Dot(ref), 0.0f) << i;
    }
}

// ---------------------------------------------------------------------------
// Iso-volume boundary

struct Boundary {
    VTVectorArray points;
    VTFloatArray colours;
    VTVectorArray vectors;
    VTIntArray elements;
};

TEST(VTIsoVolumeBoundary, ClippedTriangles)
{
    // A tetrahedron without neighbours: all four faces are outer faces.
    std::vector<VTVector> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    VTVectorArray coords;
    cuttest::SetPoints(coords, pts);
    VTDataFEMElements tet;
    cuttest::FillElements(tet, {VT_ELEMENT_TETRAHEDRON}, {{0, 1, 2, 3}});

    struct Case {
        const char* name;
        std::vector<float> values;
        float lo, hi;
        int triangles;
    };
    const Case cases[] = {
        {"all inside", {1, 2, 3, 4}, 0, 10, 4},
        {"empty range", {1, 2, 3, 4}, 20, 30, 0},
        {"all below", {1, 2, 3, 4}, 5, 6, 0},
        // Face 0 (0, 2, 1) has values (0, 10, 5): one inside, one above, one
        // below, three triangles; face 1 (0, 1, 3) (0, 5, 100) three; face 2
        // (1, 2, 3) (5, 10, 100) one; face 3 (0, 3, 2) (0, 100, 10) none
        // inside, both sides: two.
        {"mixed", {0, 5, 10, 100}, 2, 8, 9},
        // Two inside and one outside: two triangles per face.
        {"two inside", {3, 4, 5, 9}, 2, 8, 1 + 2 + 2 + 2},
    };
    for (const Case& c : cases) {
        VTFloatArray values;
        cuttest::SetFloats(values, c.values);
        Boundary b;
        bool ok = VTIntersectionSurface::ComputeIsoVolumeBoundary(tet, coords, 1, c.lo, c.hi, 1, &values, &values,
                                                                  nullptr, b.points, &b.colours, nullptr,
                                                                  b.elements);
        EXPECT_EQ(c.triangles > 0, ok) << c.name;
        EXPECT_EQ(3 * c.triangles, b.points.GetNumItems()) << c.name;
        EXPECT_EQ(c.triangles, b.elements.GetNumItems()) << c.name;
        ASSERT_EQ(3 * c.triangles, b.colours.GetNumItems()) << c.name;
        // Every colour (here the range values themselves) lies in the range.
        for (int i = 0; i < b.colours.GetNumItems(); i++) {
            EXPECT_GE(b.colours[i], c.lo - 1e-4f) << c.name;
            EXPECT_LE(b.colours[i], c.hi + 1e-4f) << c.name;
        }
    }

    // The triangle (0, 5, 10) of face 0 clipped to [2, 8]: three triangles
    // through the inside vertex 5 (node 1).
    VTFloatArray values;
    cuttest::SetFloats(values, {0, 5, 10, 100});
    Boundary b;
    ASSERT_TRUE(VTIntersectionSurface::ComputeIsoVolumeBoundary(tet, coords, 1, 2, 8, 1, &values, &values, nullptr,
                                                                b.points, &b.colours, nullptr, b.elements));
    for (int t = 0; t < 3; t++) {
        EXPECT_EQ(pts[1], b.points[3 * t]) << t;
        EXPECT_EQ(5.0f, b.colours[3 * t]) << t;
    }
    // The cut points of face 0 lie where the values are 2 and 8 along its edges.
    EXPECT_FLOAT_EQ(8.0f, b.colours[1]);  // E(I, U, max)
    EXPECT_FLOAT_EQ(8.0f, b.colours[2]);  // E(D, U, max)
    EXPECT_FLOAT_EQ(2.0f, b.colours[4]);  // E(D, U, min)
    EXPECT_FLOAT_EQ(2.0f, b.colours[7]);  // E(I, D, min)
}

TEST(VTIsoVolumeBoundary, ElementValuesColoursAndVectors)
{
    HexBlock block(2, 1, 1);
    VTDataFEMElements elements;
    cuttest::FillElements(elements, block.types, block.nodes);
    VTVectorArray coords;
    cuttest::SetPoints(coords, block.points);

    // Range per element: only element 1 is in range; without neighbour
    // information each of its six faces counts as outer, two triangles each.
    VTFloatArray perElement;
    cuttest::SetFloats(perElement, {1, 5});
    VTFloatArray colours;
    cuttest::SetFloats(colours, {7, 9});
    Boundary b;
    ASSERT_TRUE(VTIntersectionSurface::ComputeIsoVolumeBoundary(elements, coords, 2, 4, 6, 6, &perElement,
                                                                &colours, nullptr, b.points, &b.colours,
                                                                nullptr, b.elements));
    EXPECT_EQ(36, b.points.GetNumItems());
    ASSERT_EQ(12, b.colours.GetNumItems());  // mapping 6: one colour per triangle
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(9.0f, b.colours[i]);
        EXPECT_EQ(1, b.elements[i]);
    }

    // Per-node values with vectors: the cut points carry interpolated vectors.
    VTFloatArray perNode;
    VTVectorArray vectors;
    std::vector<float> v;
    std::vector<VTVector> vec;
    for (const VTVector& p : block.points) {
        v.push_back(p.x);
        vec.push_back(VTVector(p.x, 0, 0));
    }
    cuttest::SetFloats(perNode, v);
    cuttest::SetPoints(vectors, vec);
    Boundary c;
    ASSERT_TRUE(VTIntersectionSurface::ComputeIsoVolumeBoundary(elements, coords, 1, 0.5f, 1.5f, 1, &perNode,
                                                                &perNode, &vectors, c.points, &c.colours, &c.vectors,
                                                                c.elements));
    ASSERT_EQ(c.points.GetNumItems(), c.vectors.GetNumItems());
    ASSERT_EQ(c.points.GetNumItems(), c.colours.GetNumItems());
    for (int i = 0; i < c.points.GetNumItems(); i++) {
        EXPECT_GE(c.points[i].x, 0.5f - 1e-5f);
        EXPECT_LE(c.points[i].x, 1.5f + 1e-5f);
        EXPECT_FLOAT_EQ(c.points[i].x, c.vectors[i].x);
        EXPECT_FLOAT_EQ(c.points[i].x, c.colours[i]);
    }

    // Nothing to work with.
    Boundary d;
    EXPECT_FALSE(VTIntersectionSurface::ComputeIsoVolumeBoundary(elements, coords, 1, 0, 1, 1, nullptr, nullptr,
                                                                 nullptr, d.points, nullptr, nullptr, d.elements));
    VTDataFEMElements empty;
    EXPECT_FALSE(VTIntersectionSurface::ComputeIsoVolumeBoundary(empty, coords, 1, 0, 1, 1, &perNode, nullptr,
                                                                 nullptr, d.points, nullptr, nullptr, d.elements));
}

TEST(VTIsoVolumeBoundary, InterpolateAtEdgeValue)
{
    VTVectorArray coords;
    cuttest::SetPoints(coords, {{0, 0, 0}, {10, 0, 0}});
    VTFloatArray values, colours;
    cuttest::SetFloats(values, {8, 4});
    cuttest::SetFloats(colours, {100, 0});
    VTVectorArray vectors;
    cuttest::SetPoints(vectors, {{0, 0, 0}, {0, 0, 10}});
    VTVector p, vec;
    float colour = 0;
    // From the lower end (node 1, value 4) to the higher (node 0, value 8).
    VTIntersectionSurface::InterpolateAtEdgeValue(p, 1, values, coords, 0, 0, 1, 5, &colours, &colour, &vectors,
                                                  &vec);
    EXPECT_FLOAT_EQ(7.5f, p.x);
    EXPECT_FLOAT_EQ(25.0f, colour);
    EXPECT_FLOAT_EQ(7.5f, vec.z);
    // Equal values: t = 1 from b towards a, so the point is a.
    cuttest::SetFloats(values, {3, 3});
    VTIntersectionSurface::InterpolateAtEdgeValue(p, 1, values, coords, 0, 0, 1, 5, nullptr, nullptr, nullptr,
                                                  nullptr);
    EXPECT_FLOAT_EQ(0.0f, p.x);
}

}  // namespace
