// The cut-plane display object: plane coordinates, the regular grid with
// its interpolated values, centroid and resultant with their label, the
// label filter, ranges and picking of tool parts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "BoxFrameSet.h"
#include "VTODataResults.h"
#include "VTODisplayTools.h"
#include "VTOPartResults.h"
#include "VTOPick.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"

namespace displaycutplanetest {

// A flat part of quads in z = 0 over [0, w] x [0, h], one unit per quad,
// with the per-node scalar x + 10 y and the per-node vector (x, y, 0).
VTPart* FlatPart(int w, int h, int partID) {
    VTPart* part = new VTPart(2);
    part->SetPartRef(VTItemRef(0, 0, 0, partID));
    VTNodes* nodes = new VTNodes();
    VTDataPartScalarResult* scalar = new VTDataPartScalarResult();
    VTDataPartVectorResult* vector = new VTDataPartVectorResult();
    const int n = (w + 1) * (h + 1);
    scalar->SetNumResults(n, false);
    scalar->SetMapping(VT_MAPPING_NODE);
    vector->SetNumVectors(n, false);
    vector->SetMapping(VT_MAPPING_NODE);
    // Nodes are stored row by row, so node (i, j) has index j * (w + 1) + i; in a 10 x 4 part,
    // node (3, 2) is index 25 and its scalar is 3 + 20 = 23.
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i) {
            nodes->AddNode(VTVector(float(i), float(j), 0.0f));
            (*scalar->GetValueArray())[j * (w + 1) + i] = float(i) + 10.0f * float(j);
            (*vector->GetVectorArray())[j * (w + 1) + i] = VTVector(float(i), float(j), 0.0f);
        }
    // For a 2 x 1 part the scalar range is 0 to 12, the value at node (2, 1), as
    // RangesOnlyForMappedResults expects.
    scalar->UpdateRange();
    VTPartIFS* ifs = new VTPartIFS();
    // The part needs w * h polygons and four connects for each.
    ifs->GetIFS()->Allocate(w * h, 4 * w * h, true, 0, false, false, false);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int a = j * (w + 1) + i;
            // The corners run counterclockwise seen from +z; with w = 2 and a = 0 they are nodes
            // 0, 1, 4, 3, and the polygon's element index is j * w + i.
            const int quad[4] = {a, a + 1, a + w + 2, a + w + 1};
            ifs->GetIFS()->AddPolygon(quad, 4, j * w + i);
        }
    ifs->GetIFS()->ComputePolygonSizeCode();
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    part->SetPartIFS(ifs);
    VTPartScalarResult* ps = new VTPartScalarResult();
    // IDs 10 and 20 are the ones the fixture's cut-plane settings map, so the grid samples these
    // two results.
    ps->SetResultID(VTResultID(10, -1));
    ps->SetDataResult(scalar);
    part->SetPartScalarResult(ps);
    VTPartVectorResult* pv = new VTPartVectorResult();
    pv->SetResultID(VTResultID(20, -1));
    pv->SetDataResult(vector);
    part->AddVectorResult(pv);
    part->ComputeBoundingBoxes(true, true, true);
    return part;
}

VTBoundingBox Box(const VTVector& lo, const VTVector& hi) {
    VTBoundingBox box;
    box.min = lo;
    box.max = hi;
    box.dirty = 0;
    return box;
}

class DisplayCutPlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame set is built in the member initializer; this reference is dropped again in
        // TearDown.
        VTRefCountClass::AddRef(frameSet);
        frame = frameSet->CreateFrame();
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        // The cut-plane manager must hand out index 0 for the first plane, which the parts of
        // InFrame belong to.
        ASSERT_EQ(0, frameSet->GetCutPlaneManager()->Add(0, false));
        VTCutPlaneSettings settings;
        settings.SetNormal(VTVector(0, 0, 1));
        settings.SetMapScalarResultID(VTResultID(10, -1));
        settings.SetMapVectorResultID(VTResultID(20, -1));
        plane.CopySettings(settings);
        plane.SetFrame(frame);
    }
    void TearDown() override {
        // The plane holds the frame given in SetUp, so it is reset before the frame set that owns
        // that frame is released.
        plane.Reset();
        VTRefCountClass::Release(frameSet);
    }
    // A flat part of this frame's cut plane 0.
    VTPart* InFrame(VTPart* part) {
        part->SetFrame(frame);
        return part;
    }
    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTDisplayCutPlane plane;
};

// A normal along the x axis gives sinB of plus or minus one and cosB of zero; the loop then checks
// general normals too.
TEST(PlaneRotations, NormalsAlongXTakeTheSpecialCase) {
    const VTPlaneRotations minus = VTPlaneRotations::Make(VTVector(-1, 0, 0), VTVector(2, 0, 0), 0.0f);
    EXPECT_EQ(1.0f, minus.sinB);
    EXPECT_EQ(0.0f, minus.cosB);
    const VTPlaneRotations plus = VTPlaneRotations::Make(VTVector(1, 0, 0), VTVector(2, 0, 0), 0.0f);
    EXPECT_EQ(-1.0f, plus.sinB);
    // Both take the normal onto +z and back.
    for (const VTVector& n : {VTVector(-1, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(1, 2, -3)}) {
        const VTPlaneRotations r = VTPlaneRotations::Make(n, VTVector(0.5f, 0.5f, 0.5f), 0.3f);
        // The normal is made unit length first, so that ToPlane of origin plus normal lands
        // exactly on (0, 0, 1); (1, 2, -3) has length sqrt(14).
        const VTVector unit = n * (1.0f / n.GetLength());
        const VTVector z = r.ToPlane(r.origin + unit);
        EXPECT_NEAR(0.0f, z.x, 1e-5f);
        EXPECT_NEAR(0.0f, z.y, 1e-5f);
        EXPECT_NEAR(1.0f, z.z, 1e-5f);
        const VTVector back = r.ToModel(r.ToPlane(VTVector(3, -2, 7)));
        EXPECT_NEAR(3.0f, back.x, 1e-4f);
        EXPECT_NEAR(-2.0f, back.y, 1e-4f);
        EXPECT_NEAR(7.0f, back.z, 1e-4f);
    }
}

TEST_F(DisplayCutPlaneTest, PlaneMissingTheBoxGivesNoGrid) {
    // A box from z = 1 to 2 does not reach the plane z = 0, so no grid is made; a spacing of zero
    // is refused even when the box is cut.
    EXPECT_FALSE(plane.ComputeGrid(0.1f, true, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, 1), VTVector(10, 4, 2))));
    EXPECT_EQ(nullptr, plane.GetGrid());
    EXPECT_FALSE(plane.ComputeGrid(0.0f, false, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(10, 4, 1))));
}

TEST_F(DisplayCutPlaneTest, RelativeSpacingOnATenByFourSection) {
    ASSERT_GE(plane.AddPart(FlatPart(10, 4, 7)), 0);
    // A relative spacing of 0.1 on this section gives an absolute spacing of 1, as points 0 and 1
    // show; the offsets of 0.5 move the first point half a step in, and 10 / 1 + 1 gives 11
    // columns.
    ASSERT_TRUE(plane.ComputeGrid(0.1f, true, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(10, 4, 1))));
    const VTCutPlaneGrid* grid = plane.GetGrid();
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(11, grid->nI);
    EXPECT_EQ(5, grid->nJ);
    EXPECT_EQ(VTVector(0.5f, 0.5f, 0.0f), grid->points[0]);
    EXPECT_EQ(VTVector(1.5f, 0.5f, 0.0f), grid->points[1]);
    EXPECT_EQ(VTVector(0.5f, 1.5f, 0.0f), grid->points[11]);
    // Points inside the part carry its values; the last row and column lie
    // outside.
    ASSERT_NE(nullptr, grid->scalars);
    ASSERT_NE(nullptr, grid->vectors);
    EXPECT_EQ(1, grid->valid[0]);
    // At (0.5, 0.5) the scalar x + 10 y interpolates to 0.5 + 5.
    EXPECT_NEAR(0.5f + 5.0f, (*grid->scalars)[0], 1e-3f);
    EXPECT_NEAR(0.5f, (*grid->vectors)[0].x, 1e-3f);
    // Column 10 lies at x = 10.5 and row 4 at y = 4.5, both past the part's edge, so they are
    // invalid and their scalar is FLT_MAX.
    EXPECT_EQ(0, grid->valid[10]);
    EXPECT_EQ(0, grid->valid[4 * 11]);
    EXPECT_EQ(FLT_MAX, (*grid->scalars)[10]);
}

TEST_F(DisplayCutPlaneTest, SharedEdgePointTakesTheFirstPolygon) {
    // Offsets 0 put grid points on the quads' shared edges; node values
    // differ per polygon only through the polygon nodes, so a point on the
    // edge x = 1 is valid and takes a value of that edge.
    ASSERT_GE(plane.AddPart(FlatPart(2, 1, 1)), 0);
    // With an absolute spacing of 1 and zero offsets, the points fall on the nodes at x = 0, 1, 2
    // and y = 0, 1, so each one is valid.
    ASSERT_TRUE(plane.ComputeGrid(1.0f, false, 0.0f, 0.0f, 0.0f, Box(VTVector(0, 0, -1), VTVector(2, 1, 1))));
    const VTCutPlaneGrid* grid = plane.GetGrid();
    ASSERT_EQ(3, grid->nI);
    for (int k = 0; k < grid->GetNumPoints(); ++k) EXPECT_EQ(1, grid->valid[k]) << k;
    // Point 1 is node (1, 0) with value 1, and point 4 is node (1, 1) with value 11.
    EXPECT_NEAR(1.0f, (*grid->scalars)[1], 1e-4f);
    EXPECT_NEAR(11.0f, (*grid->scalars)[4], 1e-4f);
    // Halfway up the shared edge x = 1 the two quads interpolate apart: the
    // left quad (the first polygon) gives about 5.83 from its corners 0, 1,
    // 11 and 10; the right one would give about 6.17.
    ASSERT_TRUE(plane.ComputeGrid(1.0f, false, 0.0f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(2, 1, 1))));
    grid = plane.GetGrid();
    ASSERT_EQ(VTVector(1.0f, 0.5f, 0.0f), grid->points[1]);
    ASSERT_EQ(1, grid->valid[1]);
    EXPECT_NEAR(5.833f, (*grid->scalars)[1], 1e-3f);
}

TEST_F(DisplayCutPlaneTest, NarrowSectionAndTinySpacing) {
    // A section narrower than the spacing: one grid line, finite points.
    ASSERT_GE(plane.AddPart(FlatPart(1, 1, 1)), 0);
    // A spacing of 5 on a 1 x 1 section still gives one point, half a step in at (2.5, 2.5); it
    // lies outside the part and is invalid.
    ASSERT_TRUE(plane.ComputeGrid(5.0f, false, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(1, 1, 1))));
    const VTCutPlaneGrid* grid = plane.GetGrid();
    ASSERT_EQ(1, grid->nI);
    ASSERT_EQ(1, grid->nJ);
    EXPECT_TRUE(std::isfinite(grid->points[0].x) && std::isfinite(grid->points[0].y));
    EXPECT_EQ(VTVector(2.5f, 2.5f, 0.0f), grid->points[0]);
    EXPECT_EQ(0, grid->valid[0]);
    // A relative spacing of 1e-6 would ask for 10^12 points: refused.
    EXPECT_FALSE(plane.ComputeGrid(1e-6f, true, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(1, 1, 1))));
    // A refused grid also drops the grid made by the call before it.
    EXPECT_EQ(nullptr, plane.GetGrid());
}

TEST_F(DisplayCutPlaneTest, HugeGridOffsetsFromAFileLeaveTheGridEmpty) {
    // Offsets are settings read from files: one far beyond the grid puts
    // every point outside the section, and the search of a polygon's grid
    // points stays within the grid.
    ASSERT_GE(plane.AddPart(FlatPart(10, 4, 7)), 0);
    const VTBoundingBox box = Box(VTVector(0, 0, -1), VTVector(10, 4, 1));
    for (float offset : {-3e9f, 3e9f, -1e30f, 1e30f}) {
        SCOPED_TRACE(offset);
        // The call still succeeds; only the validity of the points shows that none of them lies
        // inside the section.
        ASSERT_TRUE(plane.ComputeGrid(1.0f, false, offset, offset, 0.0f, box));
        const VTCutPlaneGrid* grid = plane.GetGrid();
        ASSERT_NE(nullptr, grid);
        for (int k = 0; k < grid->GetNumPoints(); ++k) EXPECT_EQ(0, grid->valid[k]);
    }
}

TEST_F(DisplayCutPlaneTest, ElementValuesAreReadThroughTheNodeAverageOnly) {
    VTPart* part = FlatPart(2, 1, 1);
    // Two values per element: far fewer than the nodes.
    VTDataPartScalarResult* element = part->GetPartScalarResult()->GetDataResult();
    // The part is left with two element values, and the scalar is now read per element.
    element->SetNumResults(2, false);
    element->SetMapping(VT_MAPPING_ELEMENT);
    ASSERT_GE(plane.AddPart(part), 0);
    ASSERT_TRUE(plane.ComputeGrid(1.0f, false, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(2, 1, 1))));
    // Without node values the point is still valid, being inside a polygon, but it gets no value.
    EXPECT_EQ(FLT_MAX, (*plane.GetGrid()->scalars)[0]);
    EXPECT_EQ(1, plane.GetGrid()->valid[0]);
    // All six nodes of the 2 x 1 part get the average 3, which the next grid reads.
    VTFloatArray* average = new VTFloatArray();
    for (int i = 0; i < 6; ++i) average->Set(i, 3.0f);
    element->SetNodeValues(average);
    ASSERT_TRUE(plane.ComputeGrid(1.0f, false, 0.5f, 0.5f, 0.0f, Box(VTVector(0, 0, -1), VTVector(2, 1, 1))));
    EXPECT_NEAR(3.0f, (*plane.GetGrid()->scalars)[0], 1e-5f);
}

TEST_F(DisplayCutPlaneTest, CentroidResultantAndTheirLabel) {
    // With no parts the centroid stays undefined, with FLT_MAX in x.
    plane.ComputeCentroid();
    EXPECT_EQ(FLT_MAX, plane.GetCentroid().x);
    ASSERT_GE(plane.AddPart(FlatPart(2, 2, 1)), 0);
    plane.ComputeCentroid();
    // The 2 x 2 part spans [0, 2] in x and y, so its centroid is (1, 1, 0).
    EXPECT_EQ(VTVector(1, 1, 0), plane.GetCentroid());
    plane.ComputeResultant(VTResultID(20, -1));
    // The nine node vectors (x, y, 0) add up in x to 3 * (0 + 1 + 2) = 9, and in y to 9 as well.
    EXPECT_EQ(VTVector(9, 9, 0), plane.GetResultant());
    // The label gives the length (5 for (3, 4, 0)), the components and the position, each with
    // three decimals.
    EXPECT_STREQ("5.000 [3.000, 4.000, 0.000]\nPosition: [0.000, 0.000, 0.000]",
                 VTDisplayCutPlane::GetResultantText(VTVector(3, 4, 0), VTVector(0, 0, 0)).GetStr());
}

TEST(GridLabels, FilterAndInvertedFiltering) {
    VTScalarSettings settings;
    // The visible range is [1, 2], and both of its ends count as inside.
    settings.SetVisibleRange(1.0f, 2.0f);
    struct Case {
        bool filter, inverted;
        float value;
        bool shown;
    } cases[] = {{false, false, 5.0f, true}, {true, false, 1.5f, true},  {true, false, 2.5f, false},
                 {true, false, 2.0f, true},  {true, true, 1.5f, false},  {true, true, 0.5f, true},
                 {true, true, 2.5f, true},   {false, false, FLT_MAX, false}};
    // With the filter off every value except FLT_MAX is shown; with it on only values in the range
    // are, and inverted filtering shows only values outside it.
    for (const Case& c : cases) {
        settings.SetFilter(c.filter);
        settings.SetInvertedFiltering(c.inverted);
        EXPECT_EQ(c.shown, VTDisplayCutPlane::IsGridLabelShown(c.value, &settings)) << c.value;
    }
}

TEST_F(DisplayCutPlaneTest, RangesOnlyForMappedResults) {
    ASSERT_GE(plane.AddPart(InFrame(FlatPart(2, 1, 1))), 0);
    plane.SetPartIndex(0);
    VTIndexedFloatRange range;
    range.Include(99.0f, 0);
    // The range already holds 99, yet an unmapped result ID leaves it invalid, so the call resets
    // it first.
    EXPECT_FALSE(plane.GetScalarRange(VTResultID(11, -1), &range));
    EXPECT_FALSE(range.IsValid());
    EXPECT_TRUE(plane.GetScalarRange(VTResultID(10, -1), &range));
    EXPECT_EQ(0.0f, range.min);
    EXPECT_EQ(12.0f, range.max);
    // ID 10 is a scalar result, so asking for it as a vector range fails.
    EXPECT_FALSE(plane.GetVectorRange(VTResultID(10, -1), &range));
}

TEST_F(DisplayCutPlaneTest, PickStampsThePartPositionAndID) {
    ASSERT_GE(plane.AddPart(InFrame(FlatPart(2, 1, 5))), 0);
    ASSERT_GE(plane.AddPart(InFrame(FlatPart(2, 1, 8))), 0);
    plane.SetPartIndex(0);
    VTPickRay ray;
    // The ray comes straight down through (0.5, 0.5); both parts cover that point, and keep-all
    // holds one hit for each.
    ray.origin = VTVector(0.5f, 0.5f, 10.0f);
    ray.direction = VTVector(0.0f, 0.0f, -1.0f);
    VTPickResult result;
    result.SetKeepAll(true);
    ASSERT_TRUE(plane.Pick(ray, &result));
    ASSERT_EQ(2, result.GetNumItems());
    // Each hit carries its part's index in the plane and the part ID given to FlatPart.
    EXPECT_EQ(0, result.GetItem(0)->GetPartIndex());
    EXPECT_EQ(5, result.GetItem(0)->GetPartID());
    EXPECT_EQ(1, result.GetItem(1)->GetPartIndex());
    EXPECT_EQ(8, result.GetItem(1)->GetPartID());
}

}  // namespace displaycutplanetest
