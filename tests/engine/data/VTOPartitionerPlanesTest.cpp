#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "TestSupport.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOPartitionerPlanes.h"

namespace {

using datatest::ExpectNear;

VTPartitionPlane MakePlane(float a, float b, float c, float d, VTubyte sides, bool required = false, int id = -1)
{
    VTPartitionPlane p;
    p.SetPlane(VTPlane(a, b, c, d));
    p.SetSideFlags(sides);
    p.SetRequired(required);
    p.SetID(id);
    return p;
}

VTVectorArray Points(std::initializer_list<VTVector> list)
{
    VTVectorArray a;
    for (const VTVector& v : list) a.Set(a.GetNumItems(), v);
    return a;
}

// The unit cube [0,1]^3 as six planes accepting their positive side.
void AddUnitCube(VTPartitionerPlanes& set)
{
    set.AddPlane(MakePlane(1, 0, 0, 0, VT_PARTITION_SIDE_POSITIVE));
    set.AddPlane(MakePlane(-1, 0, 0, 1, VT_PARTITION_SIDE_POSITIVE));
    set.AddPlane(MakePlane(0, 1, 0, 0, VT_PARTITION_SIDE_POSITIVE));
    set.AddPlane(MakePlane(0, -1, 0, 1, VT_PARTITION_SIDE_POSITIVE));
    set.AddPlane(MakePlane(0, 0, 1, 0, VT_PARTITION_SIDE_POSITIVE));
    set.AddPlane(MakePlane(0, 0, -1, 1, VT_PARTITION_SIDE_POSITIVE));
}

TEST(VTPartitionerPlanes, ConstructionAndEmptySetRejectsEverything)
{
    VTPartitionPlane plane;
    EXPECT_EQ(-1, plane.GetID());
    EXPECT_EQ(0, plane.GetSideFlags());
    EXPECT_FALSE(plane.IsRequired());
    EXPECT_EQ(1.0f, plane.GetPlane().c);
    EXPECT_STREQ("VTPartitionPlan", plane.GetClassTag());

    VTPartitionerPlanes set;
    EXPECT_STREQ("VTPartitionerPl", set.GetClassTag());
    EXPECT_EQ(-1, set.GetRequiredCount());
    EXPECT_EQ(0, set.GetNumPlanes());
    VTVectorArray pts = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const int tri[3] = {0, 1, 2};
    EXPECT_FALSE(set.TestPoint(VTVector(0, 0, 0)));
    EXPECT_FALSE(set.TestPointSet(pts));
    EXPECT_FALSE(set.TestPolygon(pts, tri, 3));
    EXPECT_FALSE(set.TestPolygonEdges(pts, tri, 3));
    EXPECT_FALSE(set.ClipSegment(VTVector(0, 0, 0), VTVector(1, 1, 1), nullptr, nullptr));
    // The box test has nothing to reject with.
    EXPECT_TRUE(set.TestBox(VTBoundingBox(0, 0, 0, 1, 1, 1)));
}

TEST(VTPartitionerPlanes, PointSidesAgainstAcceptedBits)
{
    struct Case {
        float z;
        VTubyte sides;
        bool expected;
    };
    // Plane z = 0; a point exactly on it is accepted only with bit 2.
    const Case cases[] = {
        {1.0f, VT_PARTITION_SIDE_POSITIVE, true},  {1.0f, VT_PARTITION_SIDE_NEGATIVE, false},
        {-1.0f, VT_PARTITION_SIDE_NEGATIVE, true}, {-1.0f, VT_PARTITION_SIDE_POSITIVE, false},
        {0.0f, VT_PARTITION_SIDE_POSITIVE, false}, {0.0f, VT_PARTITION_SIDE_NEGATIVE, false},
        {0.0f, VT_PARTITION_SIDE_ON, true},        {1e-31f, VT_PARTITION_SIDE_ON, true},
        {1e-31f, VT_PARTITION_SIDE_POSITIVE, false}, {2e-30f, VT_PARTITION_SIDE_POSITIVE, true},
        {0.0f, 7, true},
    };
    for (const Case& c : cases) {
        VTPartitionerPlanes set;
        set.AddPlane(MakePlane(0, 0, 1, 0, c.sides));
        EXPECT_EQ(c.expected, set.TestPoint(VTVector(5, -3, c.z))) << "z " << c.z << " sides " << int(c.sides);
    }
}

TEST(VTPartitionerPlanes, PlaneCombination)
{
    const VTVector p(0.5f, 0.5f, 0.5f);
    // z > 0 accepts p, x > 1 rejects it.
    const VTPartitionPlane acceptA = MakePlane(0, 0, 1, 0, VT_PARTITION_SIDE_POSITIVE);
    const VTPartitionPlane rejectB = MakePlane(1, 0, 0, -1, VT_PARTITION_SIDE_POSITIVE);
    VTPartitionPlane rejectRequired = rejectB;
    rejectRequired.SetRequired(true);

    struct Case {
        const char* name;
        std::vector<VTPartitionPlane> planes;
        int required;
        bool expected;
    };
    const Case cases[] = {
        {"all accept, AND", {acceptA, acceptA}, -1, true},
        {"one rejects, AND", {acceptA, rejectB}, -1, false},
        {"one rejects, OR", {rejectB, acceptA}, 1, true},
        {"required rejects first, OR", {rejectRequired, acceptA}, 1, false},
        // Count reached before the required plane is looked at.
        {"optional A then required B, OR", {acceptA, rejectRequired}, 1, true},
        {"none accept, OR", {rejectB, rejectB}, 1, false},
        {"two of three", {acceptA, rejectB, acceptA}, 2, true},
        {"count above planes", {acceptA, acceptA}, 3, false},
    };
    for (const Case& c : cases) {
        VTPartitionerPlanes set;
        for (const VTPartitionPlane& plane : c.planes) set.AddPlane(plane);
        set.SetRequiredCount(c.required);
        EXPECT_EQ(c.expected, set.TestPoint(p)) << c.name;
        VTVectorArray one = Points({p});
        const int node = 0;
        EXPECT_EQ(c.expected, set.TestPolygon(one, &node, 1)) << c.name;
        EXPECT_EQ(c.expected, set.TestPointSet(one)) << c.name;
    }
}

TEST(VTPartitionerPlanes, PolygonAndPointSetSides)
{
    VTVectorArray pts = Points({{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {0, 0, -1}, {1, 1, 0}});
    const int above[3] = {0, 1, 2};
    const int straddle[3] = {0, 1, 3};
    const int touching[3] = {0, 1, 4};
    struct Case {
        const int* nodes;
        int n;
        VTubyte sides;
        bool expected;
    };
    const Case cases[] = {
        {above, 3, VT_PARTITION_SIDE_POSITIVE, true},    {above, 3, VT_PARTITION_SIDE_ON, false},
        {straddle, 3, VT_PARTITION_SIDE_ON, true},       {straddle, 3, VT_PARTITION_SIDE_POSITIVE, false},
        {straddle, 3, VT_PARTITION_SIDE_NEGATIVE, false}, {touching, 3, VT_PARTITION_SIDE_ON, true},
        {touching, 3, VT_PARTITION_SIDE_POSITIVE, false}, {above, 0, 7, false},
    };
    for (const Case& c : cases) {
        VTPartitionPlane plane = MakePlane(0, 0, 1, 0, c.sides);
        EXPECT_EQ(c.expected, plane.TestPolygon(pts, c.nodes, c.n));
        VTPartitionerPlanes set;
        set.AddPlane(plane);
        EXPECT_EQ(c.expected, set.TestPolygon(pts, c.nodes, c.n));
    }
    // A point set: all of the array; an empty array counts as negative.
    VTPartitionerPlanes set;
    set.AddPlane(MakePlane(0, 0, 1, 0, VT_PARTITION_SIDE_ON));
    EXPECT_TRUE(set.TestPointSet(pts));
    VTVectorArray empty;
    EXPECT_FALSE(set.TestPointSet(empty));
    set.GetPlane(0)->SetSideFlags(VT_PARTITION_SIDE_NEGATIVE);
    EXPECT_TRUE(set.TestPointSet(empty));
}

TEST(VTPartitionerPlanes, FrustumBoxesPointsAndCount)
{
    VTPartitionerPlanes set;
    VTMatrix4 identity;
    // A near distance of 0 changes nothing.
    set.AddPlane(MakePlane(1, 0, 0, 0, VT_PARTITION_SIDE_POSITIVE));
    EXPECT_FALSE(set.SetFrustum(VTFloatRect(-1, -1, 1, 1), 0.0f, 10.0f, identity));
    EXPECT_EQ(1, set.GetNumPlanes());
    EXPECT_EQ(-1, set.GetRequiredCount());
    set.RemoveAllPlanes();

    ASSERT_TRUE(set.SetFrustum(VTFloatRect(-1, -1, 1, 1), 1.0f, 10.0f, identity));
    ASSERT_EQ(6, set.GetNumPlanes());
    EXPECT_EQ(6, set.GetRequiredCount());
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(-1, set.GetPlane(i)->GetID());
        EXPECT_EQ(VT_PARTITION_SIDE_POSITIVE, set.GetPlane(i)->GetSideFlags());
        EXPECT_TRUE(set.GetPlane(i)->IsRequired());
    }
    // Inside, outside on each side, and on a frustum plane (outside).
    EXPECT_TRUE(set.TestPoint(VTVector(0, 0, -5)));
    EXPECT_FALSE(set.TestPoint(VTVector(0, 0, -0.5f)));  // before the near plane
    EXPECT_FALSE(set.TestPoint(VTVector(0, 0, -11)));    // past the far plane
    EXPECT_FALSE(set.TestPoint(VTVector(6, 0, -5)));
    EXPECT_FALSE(set.TestPoint(VTVector(-6, 0, -5)));
    EXPECT_FALSE(set.TestPoint(VTVector(0, 6, -5)));
    EXPECT_FALSE(set.TestPoint(VTVector(0, -6, -5)));
    EXPECT_FALSE(set.TestPoint(VTVector(0, 0, -1)));  // on the near plane

    // A box straddling a frustum plane may meet the region; a box behind the
    // near plane cannot.
    EXPECT_TRUE(set.TestBox(VTBoundingBox(4, -1, -6, 8, 1, -4)));
    EXPECT_TRUE(set.TestBox(VTBoundingBox(-1, -1, -5, 1, 1, -3)));
    EXPECT_FALSE(set.TestBox(VTBoundingBox(-1, -1, -0.9f, 1, 1, 2)));
    EXPECT_FALSE(set.TestBox(VTBoundingBox(7, -1, -6, 9, 1, -4)));
}

TEST(VTPartitionerPlanes, FrustumTransformsEveryPlaneByTheInverse)
{
    VTPartitionerPlanes set;
    set.AddPlane(MakePlane(1, 0, 0, 0, VT_PARTITION_SIDE_POSITIVE, false, 7));
    set.AddPlane(MakePlane(0, 1, 0, 0, VT_PARTITION_SIDE_POSITIVE, false, 8));
    // The model-view moves the model by -10 along z: model point (0, 0, 5)
    // lands in eye space at (0, 0, -5).
    VTMatrix4 modelView;
    modelView.Translate(0, 0, -10);
    ASSERT_TRUE(set.SetFrustum(VTFloatRect(-1, -1, 1, 1), 1.0f, 20.0f, modelView));
    ASSERT_EQ(8, set.GetNumPlanes());
    EXPECT_EQ(6, set.GetRequiredCount());
    EXPECT_EQ(7, set.GetPlane(0)->GetID());
    // The first two planes moved with the rest: x = 0 is still x = 0 under a
    // z translation, and y = 0 likewise; the near plane z_eye = -1 is now
    // z_model = 9.
    EXPECT_NEAR(0.0f, set.GetPlane(0)->GetPlane().d, 1e-5f);
    const VTPlane& nearPlane = set.GetPlane(6)->GetPlane();
    EXPECT_NEAR(0.0f, nearPlane.DistanceTo(VTVector(0.3f, 0.2f, 9.0f)), 1e-4f);
    EXPECT_TRUE(set.TestPoint(VTVector(0, 0, 5)));
    EXPECT_FALSE(set.TestPoint(VTVector(0, 0, 9.5f)));

    // Six of eight required: the first two may reject.
    EXPECT_TRUE(set.TestPoint(VTVector(-0.1f, -0.1f, 5)));

    // A translation that moves the planes shows that the first two were
    // transformed too.
    VTPartitionerPlanes shifted;
    shifted.AddPlane(MakePlane(1, 0, 0, 0, VT_PARTITION_SIDE_POSITIVE));
    VTMatrix4 m;
    m.Translate(-3, 0, 0);  // inverse moves by +3
    ASSERT_TRUE(shifted.SetFrustum(VTFloatRect(-1, -1, 1, 1), 1.0f, 20.0f, m));
    EXPECT_NEAR(3.0f, -shifted.GetPlane(0)->GetPlane().d / shifted.GetPlane(0)->GetPlane().a, 1e-5f);
}

TEST(VTPartitionerPlanes, ClipSegmentAgainstACube)
{
    VTPartitionerPlanes set;
    AddUnitCube(set);
    VTVector a, b;
    // Both ends outside, crossing the cube along x: the two crossing points.
    ASSERT_TRUE(set.ClipSegment(VTVector(-1, 0.5f, 0.5f), VTVector(2, 0.5f, 0.5f), &a, &b));
    ExpectNear(VTVector(0, 0.5f, 0.5f), a);
    ExpectNear(VTVector(1, 0.5f, 0.5f), b);
    // Both inside: the ends themselves.
    ASSERT_TRUE(set.ClipSegment(VTVector(0.2f, 0.2f, 0.2f), VTVector(0.8f, 0.7f, 0.6f), &a, &b));
    ExpectNear(VTVector(0.2f, 0.2f, 0.2f), a);
    ExpectNear(VTVector(0.8f, 0.7f, 0.6f), b);
    // One end inside: the end first, then the crossing point.
    ASSERT_TRUE(set.ClipSegment(VTVector(2, 0.5f, 0.5f), VTVector(0.5f, 0.5f, 0.5f), &a, &b));
    ExpectNear(VTVector(0.5f, 0.5f, 0.5f), a);
    ExpectNear(VTVector(1, 0.5f, 0.5f), b);
    // Missing the cube, and no outputs wanted.
    EXPECT_FALSE(set.ClipSegment(VTVector(-1, 2, 0.5f), VTVector(2, 2, 0.5f), &a, &b));
    EXPECT_TRUE(set.ClipSegment(VTVector(0.5f, 0.5f, -3), VTVector(0.5f, 0.5f, 3), nullptr, nullptr));

    // Polygon edges: the triangle straddles the cube's faces (on-plane side
    // is not accepted, so the polygon test fails first) ...
    VTVectorArray pts = Points({{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {0.5f, 3, 0.5f}});
    const int tri[3] = {0, 1, 2};
    EXPECT_FALSE(set.TestPolygonEdges(pts, tri, 3));
    // ... and passes once the planes accept polygons that cross them.
    for (int i = 0; i < set.GetNumPlanes(); i++)
        set.GetPlane(i)->SetSideFlags(VT_PARTITION_SIDE_POSITIVE | VT_PARTITION_SIDE_ON);
    EXPECT_TRUE(set.TestPolygonEdges(pts, tri, 3));
    VTVectorArray far = Points({{5, 5, 0.5f}, {6, 5, 0.5f}, {5, 6, 0.5f}});
    EXPECT_FALSE(set.TestPolygonEdges(far, tri, 3));
}

TEST(VTPartitionerPlanes, OffsetTransformCopyAndSlots)
{
    VTPartitionerPlanes set;
    // 2x >= 0, offset by 1 accepts x >= -1.
    set.AddPlane(MakePlane(2, 0, 0, 0, VT_PARTITION_SIDE_POSITIVE, true, 3));
    EXPECT_FALSE(set.TestPoint(VTVector(-0.5f, 0, 0)));
    set.OffsetPlanes(1.0f);
    EXPECT_TRUE(set.TestPoint(VTVector(-0.5f, 0, 0)));
    EXPECT_FALSE(set.TestPoint(VTVector(-1.5f, 0, 0)));

    VTMatrix4 m;
    m.Translate(5, 0, 0);
    set.Transform(m);
    EXPECT_FALSE(set.TestPoint(VTVector(3.5f, 0, 0)));
    EXPECT_TRUE(set.TestPoint(VTVector(4.5f, 0, 0)));

    set.SetRequiredCount(1);
    VTPartitionerPlanes* clone = set.Clone();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(1, clone->GetRequiredCount());
    ASSERT_EQ(1, clone->GetNumPlanes());
    EXPECT_EQ(3, clone->GetPlane(0)->GetID());
    EXPECT_TRUE(clone->GetPlane(0)->IsRequired());
    EXPECT_NE(set.GetPlane(0), clone->GetPlane(0));
    EXPECT_TRUE(clone->TestPoint(VTVector(4.5f, 0, 0)));
    delete clone;

    // Slots past the end are filled with planes that accept nothing.
    VTPartitionerPlanes slots;
    ASSERT_TRUE(slots.SetPlaneAt(2, MakePlane(0, 0, 1, 0, VT_PARTITION_SIDE_POSITIVE, false, 9)));
    ASSERT_EQ(3, slots.GetNumPlanes());
    EXPECT_EQ(0, slots.GetPlane(0)->GetSideFlags());
    EXPECT_EQ(9, slots.GetPlane(2)->GetID());
    ASSERT_TRUE(slots.SetPlaneAt(0, MakePlane(0, 0, 1, 0, VT_PARTITION_SIDE_POSITIVE, false, 4)));
    EXPECT_EQ(4, slots.GetPlane(0)->GetID());
    EXPECT_EQ(3, slots.GetNumPlanes());
    EXPECT_FALSE(slots.SetPlaneAt(-1, VTPartitionPlane()));
    EXPECT_EQ(nullptr, slots.GetPlane(3));
}

TEST(VTPartitionerPlanes, AddPlaneThatCannotGrowReportsAllocError)
{
    VTPartitionerPlanes set;
    vorntest::CaptureFd err(2);
    VTSetAllocFailed(false);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(-1, set.AddPlane(MakePlane(0, 0, 1, 0, 1)));
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(0, set.GetNumPlanes());
    // The storage of the array itself failing.
    VTTestSetAllocFailures(1, 1);
    EXPECT_EQ(-1, set.AddPlane(MakePlane(0, 0, 1, 0, 1)));
    VTTestSetAllocFailures(0);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(0, set.GetNumPlanes());
    EXPECT_NE(std::string::npos, err.Text().find("ALLOC ERROR"));
    EXPECT_EQ(0, set.AddPlane(MakePlane(0, 0, 1, 0, 1)));
}

}  // namespace
