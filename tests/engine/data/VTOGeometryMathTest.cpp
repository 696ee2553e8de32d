#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "VTOGeometryMath.h"

namespace {

::testing::AssertionResult Near(const VTVector& a, const VTVector& b, float tol = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

}  // namespace

TEST(VTGeometryMath, RayAndPlane) {
    VTVector hit;
    float t = 0.0f;
    // Parallel: no intersection.
    EXPECT_FALSE(VTRayPlaneIntersection(VTVector(0, 0, 1), VTVector(0, 0, 5), VTVector(0, 0, 0), VTVector(1, 0, 0),
                                        &hit, &t));
    // Direction of length 2: t counts in direction lengths.
    ASSERT_TRUE(VTRayPlaneIntersection(VTVector(0, 0, 1), VTVector(0, 0, 5), VTVector(1, 2, 0), VTVector(0, 0, 2),
                                       &hit, &t));
    EXPECT_FLOAT_EQ(t, 2.5f);
    EXPECT_TRUE(Near(hit, VTVector(1, 2, 5)));
    // Behind the origin: negative t, still an intersection.
    ASSERT_TRUE(VTRayPlaneIntersection(VTVector(0, 0, 1), VTVector(0, 0, -3), VTVector(0, 0, 0), VTVector(0, 0, 1),
                                       nullptr, &t));
    EXPECT_FLOAT_EQ(t, -3.0f);
}

TEST(VTGeometryMath, RayAndPolygon) {
    const VTVector coords[] = {VTVector(0, 0, 0), VTVector(2, 0, 0), VTVector(2, 2, 0), VTVector(0, 2, 0)};
    const int quad[] = {0, 1, 2, 3};
    VTVector hit;
    float t = 0.0f;
    ASSERT_TRUE(VTRayHitsPolygon(coords, quad, 4, VTVector(1.5f, 0.5f, 4), VTVector(0, 0, -1), &hit, &t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(Near(hit, VTVector(1.5f, 0.5f, 0)));
    // The second fan triangle (0, 2, 3) is hit as well.
    EXPECT_TRUE(VTRayHitsPolygon(coords, quad, 4, VTVector(0.2f, 1.8f, 4), VTVector(0, 0, -1), nullptr, nullptr));
    // Behind the origin, outside, or too few nodes: missed.
    EXPECT_FALSE(VTRayHitsPolygon(coords, quad, 4, VTVector(1, 1, 4), VTVector(0, 0, 1), &hit, &t));
    EXPECT_FALSE(VTRayHitsPolygon(coords, quad, 4, VTVector(3, 1, 4), VTVector(0, 0, -1), &hit, &t));
    EXPECT_FALSE(VTRayHitsPolygon(coords, quad, 2, VTVector(1, 1, 4), VTVector(0, 0, -1), &hit, &t));
    // The same polygon given as points.
    ASSERT_TRUE(VTRayHitsPolygonPoints(coords, 4, VTVector(0.2f, 1.8f, -1), VTVector(0, 0, 1), &hit, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FALSE(VTRayHitsPolygonPoints(coords, 4, VTVector(-0.2f, 1.8f, -1), VTVector(0, 0, 1), &hit, &t));
}

TEST(VTGeometryMath, PointOnSharedEdgeLiesInExactlyOnePolygon) {
    // Two triangles and two quads of one plane; the points sit on their
    // shared edges and corners.
    const VTVector coords[] = {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                               VTVector(2, 0, 0), VTVector(2, 1, 0)};
    const int triA[] = {0, 1, 2}, triB[] = {0, 2, 3};
    const int quadA[] = {0, 1, 2, 3}, quadB[] = {1, 4, 5, 2};
    const VTVector normal(0, 0, 1);
    const VTVector diagonal[] = {VTVector(0.5f, 0.5f, 0), VTVector(0.25f, 0.25f, 0), VTVector(0.9f, 0.9f, 0)};
    for (const VTVector& p : diagonal) {
        const int inside = VTPointInPolygon(normal, coords, triA, 3, p) + VTPointInPolygon(normal, coords, triB, 3, p);
        EXPECT_EQ(inside, 1) << p.x;
    }
    const VTVector shared[] = {VTVector(1, 0.5f, 0), VTVector(1, 0.1f, 0), VTVector(1, 0.99f, 0)};
    for (const VTVector& p : shared) {
        const int inside = VTPointInPolygon(normal, coords, quadA, 4, p) + VTPointInPolygon(normal, coords, quadB, 4, p);
        EXPECT_EQ(inside, 1) << p.y;
    }
    // An edge at the point's X counts as a crossing, so a point on a shared
    // edge belongs to the polygon on the left of it.
    EXPECT_TRUE(VTPointInPolygon(normal, coords, quadA, 4, VTVector(1, 0.5f, 0)));
    EXPECT_TRUE(VTPointInPolygon(normal, coords, triB, 3, VTVector(0.5f, 0.5f, 0)));
    // A polygon in another plane is projected along its dominant axis.
    const VTVector wall[] = {VTVector(0, 0, 0), VTVector(0, 2, 0), VTVector(0, 2, 2), VTVector(0, 0, 2)};
    const int w[] = {0, 1, 2, 3};
    EXPECT_TRUE(VTPointInPolygon(VTVector(-3, 0.1f, 0), wall, w, 4, VTVector(5, 1, 1)));
    EXPECT_FALSE(VTPointInPolygon(VTVector(-3, 0.1f, 0), wall, w, 4, VTVector(0, 3, 1)));
}

TEST(VTGeometryMath, RayAndSphere) {
    VTVector hit;
    float t = 0.0f;
    // Passing 1.5 from the centre: a radius of 1 misses; growth 0.01 at 100
    // units adds 1 to it.
    EXPECT_FALSE(VTRayHitsSphere(VTVector(100, 0, 0), 1.0f, VTVector(0, 1.5f, 0), VTVector(1, 0, 0), 0.0f, &hit, &t));
    EXPECT_TRUE(VTRayHitsSphere(VTVector(100, 0, 0), 1.0f, VTVector(0, 1.5f, 0), VTVector(1, 0, 0), 0.01f, nullptr,
                                nullptr));
    // Head on with a direction of length 2: the near point, t in direction lengths.
    ASSERT_TRUE(VTRayHitsSphere(VTVector(10, 0, 0), 1.0f, VTVector(0, 0, 0), VTVector(2, 0, 0), 0.0f, &hit, &t));
    EXPECT_TRUE(Near(hit, VTVector(9, 0, 0)));
    EXPECT_FLOAT_EQ(t, 4.5f);
}

TEST(VTGeometryMath, RayAndSegment) {
    VTVector sp, rp, hit;
    float s = 0.0f, t = 0.0f;
    // Segment along x at z = 1; ray down the z axis through x = 0.5.
    ASSERT_TRUE(VTClosestPointsSegmentRay(VTVector(0, 0, 1), VTVector(2, 0, 1), VTVector(0.5f, 0.1f, 5),
                                          VTVector(0, 0, -1), &sp, &rp, &s, &t));
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(Near(sp, VTVector(0.5f, 0, 1)));
    EXPECT_TRUE(Near(rp, VTVector(0.5f, 0.1f, 1)));
    // Parallel, zero segment, zero direction: no closest points.
    EXPECT_FALSE(VTClosestPointsSegmentRay(VTVector(0, 0, 1), VTVector(2, 0, 1), VTVector(0, 0, 0), VTVector(1, 0, 0),
                                           &sp, &rp, &s, &t));
    EXPECT_FALSE(VTClosestPointsSegmentRay(VTVector(0, 0, 1), VTVector(0, 0, 1), VTVector(0, 0, 0), VTVector(1, 0, 0),
                                           &sp, &rp, &s, &t));
    EXPECT_FALSE(VTClosestPointsSegmentRay(VTVector(0, 0, 1), VTVector(2, 0, 1), VTVector(0, 0, 0), VTVector(0, 0, 0),
                                           &sp, &rp, &s, &t));

    ASSERT_TRUE(VTRayHitsLineSegment(VTVector(0, 0, 1), VTVector(2, 0, 1), 0.2f, VTVector(0.5f, 0.1f, 5),
                                     VTVector(0, 0, -2), 0.0f, &hit, &t));
    EXPECT_TRUE(Near(hit, VTVector(0.5f, 0, 1)));
    EXPECT_FLOAT_EQ(t, 2.0f - 0.2f / 2.0f);
    // Too far for the tolerance, unless it grows with the distance.
    EXPECT_FALSE(VTRayHitsLineSegment(VTVector(0, 0, 1), VTVector(2, 0, 1), 0.05f, VTVector(0.5f, 0.1f, 5),
                                      VTVector(0, 0, -1), 0.0f, &hit, &t));
    EXPECT_TRUE(VTRayHitsLineSegment(VTVector(0, 0, 1), VTVector(2, 0, 1), 0.05f, VTVector(0.5f, 0.1f, 5),
                                     VTVector(0, 0, -1), 0.02f, &hit, &t));
    // Beyond the end: a miss even within the tolerance.
    EXPECT_FALSE(VTRayHitsLineSegment(VTVector(0, 0, 1), VTVector(2, 0, 1), 1.0f, VTVector(2.1f, 0, 5),
                                      VTVector(0, 0, -1), 0.0f, &hit, &t));
}

TEST(VTGeometryMath, PointOnSegment) {
    const VTVector a(1, 1, 1), b(3, 1, 1);
    struct Case {
        VTVector p;
        bool on;
    } cases[] = {
        {VTVector(1, 1, 1), true},       {VTVector(3, 1, 1), true},   {VTVector(2, 1, 1), true},
        {VTVector(3.000001f, 1, 1), true}, {VTVector(4, 1, 1), false}, {VTVector(0, 1, 1), false},
        {VTVector(2, 1.1f, 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(VTPointOnSegment(a, b, c.p), c.on) << c.p.x << " " << c.p.y;
    EXPECT_FALSE(VTPointOnSegment(a, a, VTVector(2, 1, 1)));  // zero segment
    EXPECT_TRUE(VTPointOnSegment(VTVector(0, 0, 0), VTVector(0, 0, 4), VTVector(0, 0, 1)));
}

TEST(VTGeometryMath, FaceAndTriangleNormals) {
    VTVector n;
    // Collinear nodes and faces of fewer than three nodes: (0, 0, 1).
    const VTVector line[] = {VTVector(0, 0, 0), VTVector(1, 1, 0), VTVector(2, 2, 0), VTVector(3, 3, 0)};
    VTComputeFaceNormal(nullptr, 4, line, &n);
    EXPECT_EQ(n, VTVector(0, 0, 1));
    const VTVector wall[] = {VTVector(0, 0, 0), VTVector(0, 1, 0), VTVector(0, 1, 1), VTVector(0, 0, 1)};
    VTComputeFaceNormal(nullptr, 2, wall, &n);
    EXPECT_EQ(n, VTVector(0, 0, 1));

    // Right-hand rule over the corner order, through node indices.
    const int order[] = {3, 2, 1, 0};
    VTComputeFaceNormal(nullptr, 4, wall, &n);
    EXPECT_TRUE(Near(n, VTVector(1, 0, 0)));
    VTComputeFaceNormal(order, 4, wall, &n);
    EXPECT_TRUE(Near(n, VTVector(-1, 0, 0)));

    // An eight-node face takes its corners only: a mid-side node out of the
    // plane does not tilt the normal.
    const VTVector quad8[] = {VTVector(0, 0, 0), VTVector(1, 0, 5), VTVector(2, 0, 0), VTVector(2, 1, 5),
                              VTVector(2, 2, 0), VTVector(1, 2, 5), VTVector(0, 2, 0), VTVector(0, 1, 5)};
    VTComputeFaceNormal(nullptr, 8, quad8, &n);
    EXPECT_TRUE(Near(n, VTVector(0, 0, 1)));

    // Undefined (FLT_MAX) nodes overflow the cross products: such a fan
    // triangle counts as degenerate instead of giving a NaN normal.
    const VTVector undefinedCorners[] = {VTVector(0, 0, 0), VTVector(FLT_MAX, 0, 0), VTVector(0, FLT_MAX, 0),
                                         VTVector(-1, 1, 0)};
    VTComputeFaceNormal(nullptr, 3, undefinedCorners, &n);
    EXPECT_EQ(n, VTVector(0, 0, 1));
    const int partly[] = {0, 3, 1, 2};  // the fan (0, 3, 1) is sound: its normal wins
    VTComputeFaceNormal(partly, 4, undefinedCorners, &n);
    EXPECT_TRUE(Near(n, VTVector(0, 0, -1)));

    const int tri[] = {0, 1, 3};
    EXPECT_TRUE(VTComputeTriangleNormal(tri, wall, &n, false));
    EXPECT_TRUE(Near(n, VTVector(1, 0, 0)));
    EXPECT_TRUE(VTComputeTriangleNormalFromPoints(VTVector(0, 0, 0), VTVector(2, 0, 0), VTVector(0, 3, 0), &n, false));
    EXPECT_TRUE(Near(n, VTVector(0, 0, 6)));
    EXPECT_TRUE(VTComputeTriangleNormalFromPoints(VTVector(0, 0, 0), VTVector(2, 0, 0), VTVector(0, 3, 0), &n, true));
    EXPECT_TRUE(Near(n, VTVector(0, 0, 1)));
    EXPECT_FALSE(VTComputeTriangleNormalFromPoints(VTVector(0, 0, 0), VTVector(1, 1, 1), VTVector(2, 2, 2), &n, true));
    EXPECT_EQ(n, VTVector(0, 0, 1));
}

TEST(VTGeometryMath, CentroidAndNearestItems) {
    const VTVector coords[] = {VTVector(0, 0, 0), VTVector(4, 0, 0), VTVector(4, 4, 0), VTVector(0, 4, 0)};
    const int poly[] = {3, 2, 1, 0};
    VTVector c;
    VTComputeCentroid(poly, 4, coords, &c, nullptr);
    EXPECT_TRUE(Near(c, VTVector(2, 2, 0)));
    const int map[] = {0, 0, 0, 2};  // node 3 -> point 2, the others -> point 0
    VTComputeCentroid(poly, 4, coords, &c, map);
    EXPECT_TRUE(Near(c, VTVector(1, 1, 0)));

    // The node index (not the corner position); a tie goes to the first.
    EXPECT_EQ(VTNearestPolygonNode(poly, 4, coords, VTVector(3.9f, 0.2f, 0)), 1);
    EXPECT_EQ(VTNearestPolygonNode(poly, 4, coords, VTVector(2, 0, 0)), 1);
    EXPECT_EQ(VTNearestPolygonNode(poly, 0, coords, VTVector(2, 0, 0)), -1);

    const int square[] = {0, 1, 2, 3};
    EXPECT_EQ(VTNearestPolygonEdge(square, 4, coords, VTVector(2, 0.1f, 0)), 0);
    EXPECT_EQ(VTNearestPolygonEdge(square, 4, coords, VTVector(3.8f, 2, 0)), 1);
    EXPECT_EQ(VTNearestPolygonEdge(square, 4, coords, VTVector(0.1f, 2, 0)), 3);  // the closing edge
    // At the corner between the closing edge and edge 0 the closing edge,
    // evaluated first, keeps the tie.
    EXPECT_EQ(VTNearestPolygonEdge(square, 4, coords, VTVector(-1, -1, 0)), 3);
}

TEST(VTGeometryMath, CompactPolygonNodes) {
    struct Case {
        std::vector<int> in;
        bool compact;
        std::vector<int> out;
    } cases[] = {
        {{1, 2, 2, 3, 1}, true, {1, 2, 3}},
        {{5, 5, 5}, true, {}},
        {{5, 5, 5}, false, {}},
        {{1, 2, 2}, false, {1, 2, 2}},
        {{1, 2, 2}, true, {1, 2}},
        {{4, 1, 1, 4}, true, {4, 1}},
        {{7}, true, {}},
        {{7}, false, {}},
        {{1, 2, 3, 4}, true, {1, 2, 3, 4}},
        {{1, 1, 2, 2, 3, 3}, true, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> out(c.in.size() + 1, -9);
        const int n = VTCompactPolygonNodes(c.in.data(), (int)c.in.size(), c.compact, out.data());
        out.resize(n);
        EXPECT_EQ(out, c.out) << c.in.size() << " compact " << c.compact;
        // In place gives the same.
        std::vector<int> inPlace = c.in;
        const int m = VTCompactPolygonNodes(inPlace.data(), (int)inPlace.size(), c.compact, inPlace.data());
        inPlace.resize(m);
        EXPECT_EQ(inPlace, c.out);
    }
}

TEST(VTGeometryMath, RemoveDuplicatedNodes) {
    // The second and third points coincide (within the fuzzy tolerance).
    const VTVector points[] = {VTVector(0, 0, 0), VTVector(1, 2, 3), VTVector(1, 2, 3.00001f)};
    int indices[] = {0, 1, 2, 2, 1};
    ASSERT_TRUE(VTRemoveDuplicatedNodes(indices, 5, points, 3));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], indices[2]);
    EXPECT_TRUE(indices[1] == 1 || indices[1] == 2);
    EXPECT_EQ(indices[3], indices[1]);
    EXPECT_EQ(indices[4], indices[1]);

    // Indices that address no point (outside input) are left alone.
    int outside[] = {-1, 3, 2, 1000};
    ASSERT_TRUE(VTRemoveDuplicatedNodes(outside, 4, points, 3));
    EXPECT_EQ(outside[0], -1);
    EXPECT_EQ(outside[1], 3);
    EXPECT_EQ(outside[3], 1000);
    EXPECT_TRUE(VTRemoveDuplicatedNodes(outside, 0, points, 3));
    EXPECT_TRUE(VTRemoveDuplicatedNodes(outside, 4, points, 0));

    // A grid with every point twice: each index ends on one representative
    // per position, in n log n.
    const int n = 100000;
    std::vector<VTVector> grid(2 * n);
    std::vector<int> idx(2 * n);
    for (int i = 0; i < n; i++) {
        grid[i] = VTVector((float)(i % 100), (float)(i / 100 % 100), (float)(i / 10000));
        grid[n + i] = grid[i];
        idx[i] = i;
        idx[n + i] = n + i;
    }
    ASSERT_TRUE(VTRemoveDuplicatedNodes(idx.data(), 2 * n, grid.data(), 2 * n));
    for (int i = 0; i < n; i++) {
        ASSERT_EQ(idx[i], idx[n + i]) << i;
        ASSERT_TRUE(idx[i] == i || idx[i] == n + i) << i;
    }
}

TEST(VTGeometryMath, RemoveDuplicatedNodesReportsAllocationFailure) {
    datatest::ConsoleCapture console;
    const VTVector points[] = {VTVector(1, 1, 1), VTVector(1, 1, 1)};
    int indices[] = {0, 1};
    for (int skip = 0; skip < 2; skip++) {
        console.Clear();
        {
            datatest::AllocFailures fail(1, skip);
            EXPECT_FALSE(VTRemoveDuplicatedNodes(indices, 2, points, 2));
        }
        EXPECT_TRUE(VTCheckOutOfMemory(true));
        EXPECT_EQ(indices[0], 0);
        EXPECT_EQ(indices[1], 1);
        EXPECT_NE(console.Text().find("VTRemoveDuplicatedNodes()"), std::string::npos);
        EXPECT_NE(console.Text().find("VTOGeometryMath"), std::string::npos);
    }
}
