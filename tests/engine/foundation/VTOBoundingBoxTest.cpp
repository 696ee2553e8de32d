/*
 * Checks VTBoundingBox and VTPlane against hand-worked geometry. For boxes, it covers growing a
 * box from points, arrays, other boxes and indexed positions, then measuring, ray casting and
 * transforming it. For planes, it covers building, projecting, intersecting and transforming them.
 * The array form of Include is checked against the same points included one at a time, including
 * NaN coordinates and signed zeros, so any batched path must match the scalar one exactly. Tests
 * share only the constant unit box and the tolerance helper; each builds its own state, so they
 * need no order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "VTOArray.h"
#include "VTOBoundingBox.h"

namespace {

// Compares each component within a tolerance, because results from sqrt, rotation or projection
// can round away from the exact value. The default of 1e-6 suits values near 1.
void ExpectNear(const VTVector& actual, const VTVector& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Arguments are min x, y, z then max x, y, z, as the inflate and corner tests confirm: this box
// runs from the origin to (1,1,1).
const VTBoundingBox kUnitBox(0, 0, 0, 1, 1, 1);

}  // namespace

// --- bounding box --------------------------------------------------------------

TEST(VTOBoundingBox, ResetIncludeAndDirtyFlag) {
    // A default box is dirty and zero-sized at the origin, yet it still counts as valid. Only
    // Reset makes it empty.
    VTBoundingBox box;
    EXPECT_EQ(box.dirty, 1);
    EXPECT_EQ(box.min, VTVector(0, 0, 0));
    EXPECT_TRUE(box.IsValid());
    // After Reset the first Include sets both bounds to that point. Include returns true only when
    // a bound moved, so repeating the point returns false.
    box.Reset();
    EXPECT_FALSE(box.IsValid());
    EXPECT_TRUE(box.Include(VTVector(1, 2, 3)));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.min, VTVector(1, 2, 3));
    EXPECT_EQ(box.max, VTVector(1, 2, 3));
    EXPECT_EQ(box.GetRadius(), 0.0f);
    EXPECT_FALSE(box.Include(VTVector(1, 2, 3)));

    // An empty box changes nothing.
    VTBoundingBox empty;
    empty.Reset();
    // Including a reset box is a no-op returning false. Including (0,5,0)-(1,6,1) into the point
    // box at (1,2,3) stretches min to (0,2,0) and max to (1,6,3).
    EXPECT_FALSE(box.Include(empty));
    EXPECT_TRUE(box.Include(VTBoundingBox(0, 5, 0, 1, 6, 1)));
    EXPECT_EQ(box.min, VTVector(0, 2, 0));
    EXPECT_EQ(box.max, VTVector(1, 6, 3));

    // A copy is dirty; assignment copies the flag.
    box.dirty = 0;
    // Copy construction always sets dirty to 1, while operator== ignores the flag and assignment
    // carries it over.
    VTBoundingBox copy(box);
    EXPECT_EQ(copy.dirty, 1);
    EXPECT_TRUE(copy == box);
    copy = box;
    EXPECT_EQ(copy.dirty, 0);

    // Set grows the array as indices are written. Including the points moves the bounds but leaves
    // dirty at the 0 set above.
    VTVectorArray points;
    points.Set(0, VTVector(-1, 0, 0));
    points.Set(1, VTVector(0, 9, 0));
    EXPECT_TRUE(box.Include(points));
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.max.y, 9.0f);
    EXPECT_EQ(box.dirty, 0);

    // Only the listed indices are taken: index 1 (-7,0,0), then index 0 (5,5,5). Index 2 at
    // (100,100,100) is never read, so max.z becomes 5.
    const VTVector positions[] = {VTVector(5, 5, 5), VTVector(-7, 0, 0), VTVector(100, 100, 100)};
    const int indices[] = {1, 0};
    EXPECT_TRUE(box.Include(positions, indices, 2));
    EXPECT_EQ(box.min.x, -7.0f);
    EXPECT_EQ(box.max.z, 5.0f);
}

// An array is taken in runs of points: the box and the "changed" answer
// are those of the points taken one by one, for every length around the
// run's size, with NaN coordinates passed over and extremes in any place.
TEST(VTOBoundingBox, ArrayAgreesWithItsPointsOneByOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Lengths 0 to 13 cover empty, short and longer-than-one-run arrays. An extreme of -1 means no
    // point is far out, so nothing changes.
    for (int n = 0; n <= 13; ++n) {
        for (int extreme = -1; extreme < n; ++extreme) {
            SCOPED_TRACE("length " + std::to_string(n) + ", extreme at " + std::to_string(extreme));
            VTVectorArray points;
            for (int i = 0; i < n; ++i) {
                // Inside the start box, a NaN here and there, one point far out.
                VTVector p(0.5f * (i % 3), -0.25f * (i % 5), i % 4 == 1 ? nan : 0.1f * i);
                // The far-out point leaves the start box in x and y. For odd i its z is NaN, which
                // must be skipped while x and y still extend the box.
                if (i == extreme) p = VTVector(-40.0f - i, 30.0f + i, i % 2 ? nan : 50.0f);
                points.Set(i, p);
            }
            // The other generated points stay inside this box, so changed is true exactly when
            // extreme is at least 0.
            VTBoundingBox expected(-1, -2, -3, 2, 1, 3), box(expected);
            bool changed = false;
            // Include is evaluated before the OR, so it is never short-circuited and every point
            // reaches expected.
            for (int i = 0; i < n; ++i) changed = expected.Include(points[i]) || changed;
            EXPECT_EQ(box.Include(points), changed);
            EXPECT_EQ(box.min, expected.min);
            EXPECT_EQ(box.max, expected.max);
        }
    }
    // From the reset box, the points' own extent.
    VTVectorArray points;
    // Point i is (i,-i,0), except the last, whose z is -0.5. The extent is therefore min
    // (0,-8,-0.5) and max (8,0,0).
    for (int i = 0; i < 9; ++i) points.Set(i, VTVector(float(i), float(-i), i == 8 ? -0.5f : 0.0f));
    VTBoundingBox box;
    box.Reset();
    EXPECT_TRUE(box.Include(points));
    EXPECT_EQ(box.min, VTVector(0, -8, -0.5f));
    EXPECT_EQ(box.max, VTVector(8, 0, 0));
}

// Zeros of both signs compare equal: the array's box keeps, bit for bit,
// the zero of the first point that reached the bound, as the points taken
// one by one do, wherever the two zeros stand among the runs.
TEST(VTOBoundingBox, ArrayKeepsTheFirstZeroOfABound) {
    const int n = 11;
    for (int negative = 0; negative < n; ++negative)
        for (int positive = 0; positive < n; ++positive) {
            // The two positions must differ so each array holds one -0 and one +0.
            if (negative == positive) continue;
            SCOPED_TRACE("-0 at " + std::to_string(negative) + ", +0 at " + std::to_string(positive));
            VTVectorArray points;
            for (int i = 0; i < n; ++i) {
                // x: zero the least, y: zero the largest, z: zero both.
                const float zero = i == negative ? -0.0f : 0.0f;
                const bool atZero = i == negative || i == positive;
                // Other points have x above 1 and y below -1, so the zeros are the x minimum and
                // the y maximum. Every z is zero, so the first point sets both z bounds.
                points.Set(i, VTVector(atZero ? zero : 1.0f + i, atZero ? zero : -1.0f - i, atZero ? zero : 0.0f));
            }
            VTBoundingBox expected, box;
            expected.Reset();
            box.Reset();
            for (int i = 0; i < n; ++i) expected.Include(points[i]);
            box.Include(points);
            for (int c = 0; c < 3; ++c) {
                // signbit tells -0 from +0, which operator== cannot.
                EXPECT_EQ(std::signbit(box.min[c]), std::signbit(expected.min[c])) << "min " << c;
                EXPECT_EQ(std::signbit(box.max[c]), std::signbit(expected.max[c])) << "max " << c;
            }
        }
}

TEST(VTOBoundingBox, MeasuresExtentRadiusCentreAndContainment) {
    // Extent (1,3,2) gives a diagonal of sqrt(1+9+4) = sqrt(14), and the radius is half of that.
    VTBoundingBox box(0, 0, 0, 1, 3, 2);
    EXPECT_EQ(box.GetMaxExtent(), 3.0f);
    EXPECT_FLOAT_EQ(box.GetRadius(), 0.5f * std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(box.GetDiagonalLength(), std::sqrt(14.0f));
    EXPECT_EQ(box.GetCenter(), VTVector(0.5f, 1.5f, 1.0f));
    EXPECT_EQ(box.GetExtent(), VTVector(1, 3, 2));
    EXPECT_TRUE(box.Contains(VTVector(1, 1, 1)));  // on a face
    EXPECT_FALSE(box.Contains(VTVector(1.001f, 1, 1)));
    // Inflate(1) moves every bound outward by 1 on each axis.
    box.Inflate(1);
    EXPECT_EQ(box.min, VTVector(-1, -1, -1));
    EXPECT_EQ(box.max, VTVector(2, 4, 3));
    // Clear leaves max at the origin rather than at the empty-box value Reset uses.
    box.Clear();
    EXPECT_EQ(box.max, VTVector(0, 0, 0));
}

TEST(VTOBoundingBox, CornersAndFacesFollowTheirOrders) {
    VTBoundingBox box(0, 0, 0, 1, 2, 3);
    VTVector c[8];
    // GetCorners walks the z = min face as (0,0), (1,0), (1,2), (0,2), then the same four on the z
    // = max face.
    box.GetCorners(c);
    EXPECT_EQ(c[0], VTVector(0, 0, 0));
    EXPECT_EQ(c[2], VTVector(1, 2, 0));
    EXPECT_EQ(c[7], VTVector(0, 2, 3));
    const VTVector corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                 {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], corners[i]) << "C" << i;

    VTVector p[8];
    int faces[24];
    VTVector normals[6];
    // GetFaces fills 8 points, 24 indices (four per face) and 6 normals. Its points run around the
    // y = min side starting at z = max, then repeat at y = max.
    box.GetFaces(p, faces, normals);
    EXPECT_EQ(p[0], VTVector(0, 0, 3));
    EXPECT_EQ(p[2], VTVector(1, 0, 0));
    EXPECT_EQ(p[6], VTVector(1, 2, 0));
    const VTVector drawn[8] = {{0, 0, 3}, {1, 0, 3}, {1, 0, 0}, {0, 0, 0},
                               {0, 2, 3}, {1, 2, 3}, {1, 2, 0}, {0, 2, 0}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], drawn[i]) << "P" << i;
    // Every face's corners lie on the face's side of the box.
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            // Every indexed corner must lie strictly on its face normal's side of the centre. This
            // proves the normals point outward and the indices belong to their faces.
            const VTVector& corner = p[faces[4 * f + k]];
            VTVector centre = box.GetCenter();
            EXPECT_GT((corner - centre).Dot(normals[f]), 0.0f) << "face " << f;
        }
    }
    // Face 0 is the y = min face with normal -y; index 4 opens the second face.
    EXPECT_EQ(normals[0], VTVector(0, -1, 0));
    EXPECT_EQ(faces[4], 4);
    EXPECT_EQ(faces[23], 5);
}

TEST(VTOBoundingBox, SquaredDistanceAndClosestPoint) {
    struct Case {
        VTVector point;
        float squared;
        VTVector closest;
    };
    // Worked values: (3,0.5,0.5) is 2 past x = 1, giving 4. (-1,2,0.25) is 1 out in x and 1 out in
    // y, giving 2. (2,2,2) is 1 out on all three axes, giving 3. An inside point gives 0 and is
    // its own closest point.
    const Case cases[] = {
        {VTVector(3, 0.5f, 0.5f), 4.0f, VTVector(1, 0.5f, 0.5f)},
        {VTVector(0.5f, 0.5f, 0.5f), 0.0f, VTVector(0.5f, 0.5f, 0.5f)},
        {VTVector(-1, 2, 0.25f), 2.0f, VTVector(0, 1, 0.25f)},
        {VTVector(2, 2, 2), 3.0f, VTVector(1, 1, 1)},
    };
    for (const Case& c : cases) {
        // Preset to (9,9,9) so that an unwritten output would fail the comparison.
        VTVector closest(9, 9, 9);
        EXPECT_FLOAT_EQ(kUnitBox.GetSquaredDistance(c.point, &closest), c.squared);
        ExpectNear(closest, c.closest);
        EXPECT_FLOAT_EQ(kUnitBox.GetDistance(c.point), std::sqrt(c.squared));
    }
}

TEST(VTOBoundingBox, IntersectRayHitsMissesAndStartsInside) {
    struct Case {
        VTVector origin;
        VTVector direction;
        bool hits;
        float t;
        VTVector hit;
    };
    // t is measured in units of direction, not distance, so direction (2,0,0) reaches x = 0 from
    // -1 at t = 0.5. An inside origin gives t = 0. The slanted ray falls 2 in y to y = 1 at t = 2,
    // where x = 0.5 + 0.2 = 0.7.
    const Case cases[] = {
        {VTVector(-1, 0.5f, 0.5f), VTVector(1, 0, 0), true, 1.0f, VTVector(0, 0.5f, 0.5f)},
        {VTVector(-1, 0.5f, 0.5f), VTVector(-1, 0, 0), false, 0, VTVector()},
        {VTVector(0.5f, 0.5f, 0.5f), VTVector(0, 1, 0), true, 0.0f, VTVector(0.5f, 0.5f, 0.5f)},
        {VTVector(-1, 0.5f, 0.5f), VTVector(2, 0, 0), true, 0.5f, VTVector(0, 0.5f, 0.5f)},
        {VTVector(-1, 2, 0.5f), VTVector(1, 0, 0), false, 0, VTVector()},       // passes above
        {VTVector(-1, -1, 0.5f), VTVector(1, 1, 0), true, 1.0f, VTVector(0, 0, 0.5f)},  // through an edge
        {VTVector(0.5f, 3, 0.5f), VTVector(0.1f, -1, 0), true, 2.0f, VTVector(0.7f, 1, 0.5f)},
    };
    for (const Case& c : cases) {
        // Outputs start at values no case expects. On a miss they are not checked.
        float t = -5;
        VTVector hit(9, 9, 9);
        EXPECT_EQ(kUnitBox.IntersectRay(c.origin, c.direction, &t, &hit), c.hits);
        if (!c.hits) continue;
        EXPECT_FLOAT_EQ(t, c.t);
        ExpectNear(hit, c.hit);
    }
}

TEST(VTOBoundingBox, TransformTakesTheBoxOfTheCorners) {
    VTBoundingBox box(kUnitBox);
    box.dirty = 0;
    VTMatrix4 rotation;
    // A 45-degree turn about z spreads the cube's corners across sqrt(2) in x and y while z keeps
    // 1. Transform bounds the rotated corners and sets dirty.
    rotation.RotateTransposed(0, 0, 1, float(M_PI / 4));
    box.Transform(rotation);
    EXPECT_EQ(box.dirty, 1);
    VTVector extent = box.GetExtent();
    EXPECT_NEAR(extent.x, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(extent.y, std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(extent.z, 1.0f, 1e-6f);

    // Transforming an empty box changes nothing: dirty stays 0 and min stays at 1e30.
    VTBoundingBox empty;
    empty.Reset();
    empty.dirty = 0;
    empty.Transform(rotation);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.min, VTVector(1e30f, 1e30f, 1e30f));
    EXPECT_EQ(empty.dirty, 0);
}

TEST(VTOBoundingBox, PlaneDistanceRange) {
    VTPlane plane;
    // The first argument is the point and the second the normal, giving the plane z = 0.5 midway
    // through the unit box. Its corners lie from -0.5 to 0.5 away.
    plane.SetFromNormalAndPoint(VTVector(0, 0, 0.5f), VTVector(0, 0, 1));
    VTFloatRange range = kUnitBox.GetPlaneDistanceRange(plane);
    EXPECT_FLOAT_EQ(range.min, -0.5f);
    EXPECT_FLOAT_EQ(range.max, 0.5f);

    VTBoundingBox empty;
    empty.Reset();
    // An empty box, or a default plane with zero normal, gives an undefined range.
    EXPECT_TRUE(empty.GetPlaneDistanceRange(plane).IsUndefined());
    EXPECT_TRUE(kUnitBox.GetPlaneDistanceRange(VTPlane()).IsUndefined());
}

// --- plane ---------------------------------------------------------------------

TEST(VTOPlane, FromNormalAndPointDistanceAndFlip) {
    VTPlane plane;
    // Point (0,0,5) with normal (0,0,2) yields the normalised normal (0,0,1) and d = -5, i.e. z =
    // 5.
    ASSERT_TRUE(plane.SetFromNormalAndPoint(VTVector(0, 0, 5), VTVector(0, 0, 2)));
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.b, 0.0f);
    EXPECT_EQ(plane.c, 1.0f);
    EXPECT_EQ(plane.d, -5.0f);
    EXPECT_EQ(plane.DistanceTo(VTVector(0, 0, 7)), 2.0f);
    // Flip negates the plane, so the distance to z = 7 goes from 2 to -2 and the normal becomes
    // -z.
    plane.Flip();
    EXPECT_EQ(plane.DistanceTo(VTVector(0, 0, 7)), -2.0f);
    VTVector normal;
    ASSERT_TRUE(plane.GetNormal(normal));
    EXPECT_EQ(normal, VTVector(0, 0, -1));

    // A zero normal fails and leaves every coefficient at zero.
    EXPECT_FALSE(plane.SetFromNormalAndPoint(VTVector(1, 2, 3), VTVector(0, 0, 0)));
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.c, 0.0f);
    EXPECT_EQ(plane.d, 0.0f);
}

TEST(VTOPlane, FromPointsIncludingCollinearOnes) {
    VTPlane plane;
    plane.SetFromPoints(VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0));
    EXPECT_EQ(plane.c, 1.0f);
    EXPECT_EQ(plane.d, 0.0f);
    // The normal is the cross product of the edges (2,0,0) and (0,2,0), giving c = 4 and d = -12.
    // DistanceTo at z = 4 is 16 - 12 = 4, and the normalised distance is 1.
    plane.SetFromPoints(VTVector(0, 0, 3), VTVector(2, 0, 3), VTVector(0, 2, 3));
    EXPECT_EQ(plane.c, 4.0f);  // not normalised
    EXPECT_EQ(plane.DistanceTo(VTVector(0, 0, 4)), 4.0f);
    EXPECT_EQ(plane.NormalizedDistanceTo(VTVector(0, 0, 4)), 1.0f);

    // Collinear points give the zero plane. Its normalised distance is FLT_MAX and its nearest
    // point to the origin is the origin.
    plane.SetFromPoints(VTVector(0, 0, 0), VTVector(1, 1, 1), VTVector(2, 2, 2));
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.b, 0.0f);
    EXPECT_EQ(plane.c, 0.0f);
    EXPECT_EQ(plane.d, 0.0f);
    EXPECT_EQ(plane.NormalizedDistanceTo(VTVector(5, 6, 7)), FLT_MAX);
    VTVector nearest(9, 9, 9);
    plane.GetPointNearestOrigin(nearest);
    EXPECT_EQ(nearest, VTVector(0, 0, 0));
}

TEST(VTOPlane, ProjectionsOntoThePlane) {
    VTPlane plane(0, 0, 1, -2);  // z = 2
    VTVector nearest;
    plane.GetPointNearestOrigin(nearest);
    EXPECT_EQ(nearest, VTVector(0, 0, 2));

    VTVector out(9, 9, 9);
    // Projection drops the normal component: (3,4,7) lands at (3,4,2).
    ASSERT_TRUE(plane.ProjectPoint(VTVector(3, 4, 7), out));
    ExpectNear(out, VTVector(3, 4, 2));
    // On the normal through the nearest point: that point, and false.
    EXPECT_FALSE(plane.ProjectPoint(VTVector(0, 0, 3), out));
    EXPECT_EQ(out, VTVector(0, 0, 2));

    // Only the normal part of a direction is removed. A direction along the normal has nothing
    // left, so the call returns false and out is untouched.
    ASSERT_TRUE(plane.ProjectDirection(VTVector(2, 0, 5), out));
    ExpectNear(out, VTVector(2, 0, 0));
    out.Set(9, 9, 9);
    EXPECT_FALSE(plane.ProjectDirection(VTVector(0, 0, 5), out));
    EXPECT_EQ(out, VTVector(9, 9, 9));

    // With normal z the in-plane direction is x. For the plane 3x + 1 = 0 it is y.
    ASSERT_TRUE(plane.GetInPlaneDirection(out));
    ExpectNear(out, VTVector(1, 0, 0));
    ASSERT_TRUE(VTPlane(3, 0, 0, 1).GetInPlaneDirection(out));
    EXPECT_EQ(out, VTVector(0, 1, 0));
}

TEST(VTOPlane, IntersectionLineOfTwoPlanes) {
    VTPlane z0(0, 0, 1, 0);
    VTPlane x0(1, 0, 0, 0);
    VTVector point(9, 9, 9);
    VTVector direction;
    // z = 0 and x = 0 meet along the y axis, so the direction is ±y and the point has x = z = 0.
    ASSERT_TRUE(z0.GetIntersectionLine(x0, point, &direction));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
    EXPECT_EQ(std::fabs(direction.y), 1.0f);
    EXPECT_EQ(direction.x, 0.0f);
    EXPECT_EQ(direction.z, 0.0f);

    // Offset planes z = 2 and x = 3: the point lies on both.
    VTPlane z2(0, 0, 1, -2);
    VTPlane x3(1, 0, 0, -3);
    // Passing nullptr skips the direction output.
    ASSERT_TRUE(z2.GetIntersectionLine(x3, point, nullptr));
    EXPECT_FLOAT_EQ(z2.DistanceTo(point), 0.0f);
    EXPECT_FLOAT_EQ(x3.DistanceTo(point), 0.0f);

    // Planes meeting along z and along x use the other coordinate planes.
    VTPlane y1(0, 1, 0, -1);
    ASSERT_TRUE(x3.GetIntersectionLine(y1, point, &direction));
    ExpectNear(point, VTVector(3, 1, 0));
    EXPECT_EQ(std::fabs(direction.z), 1.0f);
    ASSERT_TRUE(y1.GetIntersectionLine(z2, point, &direction));
    ExpectNear(point, VTVector(0, 1, 2));
    EXPECT_EQ(std::fabs(direction.x), 1.0f);

    point.Set(9, 9, 9);
    // Parallel planes have no line; point keeps its preset value.
    EXPECT_FALSE(z0.GetIntersectionLine(z2, point, &direction));
    EXPECT_EQ(point, VTVector(9, 9, 9));
}

TEST(VTOPlane, TransformCarriesNormalAndPoint) {
    VTPlane plane(0, 0, 1, -2);  // z = 2
    VTMatrix4 m;
    // Translating z = 2 by 3 gives z = 5, hence d = -5.
    m.Translate(0, 0, 3);
    ASSERT_TRUE(plane.Transform(m));
    EXPECT_FLOAT_EQ(plane.c, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -5.0f);

    VTMatrix4 rotation;
    rotation.RotateTransposed(0, 1, 0, float(M_PI / 2));  // z onto x
    // The rotation then turns the normal onto x, making the plane x = 5.
    ASSERT_TRUE(plane.Transform(rotation));
    EXPECT_NEAR(plane.a, 1.0f, 1e-6f);
    EXPECT_NEAR(plane.c, 0.0f, 1e-6f);
    EXPECT_NEAR(plane.d, -5.0f, 1e-5f);

    VTPlane zero;
    // A default plane has a zero normal, and Transform refuses it.
    EXPECT_FALSE(zero.Transform(m));
}
