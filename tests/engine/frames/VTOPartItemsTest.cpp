// Items of a drawable part: positions and values, the index mappings the
// scene writers use, picking with a ray, the highlight record and the item
// texts; and the frame's part picking and element search.
#include <gtest/gtest.h>

#include <cfloat>

#include "../data/ElementModels.h"
#include "ElementParts.h"
#include "VTOClipPlane.h"
#include "GLTestSupport.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTONodes.h"
#include "VTORenderContext.h"
#include "VTOShaderProgram.h"
#include "VTOLabels.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOElementTypeTable.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTODataSets.h"
#include "VTOPartitionerPlanes.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPick.h"
#include "VTOSelectionManager.h"
#include "VTOString.h"
#include "VTOViewSettings.h"

namespace {

using elementmodels::Element;

VTIntArray Ints(std::initializer_list<int> values) {
    VTIntArray a;
    for (int v : values) a.Add(v);
    return a;
}

std::vector<int> ToVector(const VTIntArray& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetNumItems(); ++i) v.push_back(a[i]);
    return v;
}

VTSelectItemKey Key(int index, VTubyte sub = VTSelectItemKey::NO_SUB_INDEX) {
    VTSelectItemKey key;
    key.Set(VTItemRef(), index, sub);
    return key;
}

// A frame set with one frame; parts are added by the tests. Each part gets
// its own attribute record (index = part index).
class PartItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTRefCountClass::AddRef(frameSet);
        frame = frameSet->CreateFrame();
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
    }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    // A part over the elements and nodes, its surface made from the elements.
    VTPart* AddPart(const std::vector<Element>& elementList, const std::vector<VTVector>& points) {
        VTPart* part = frameSet->CreatePart();
        part->SetPartRef(VTItemRef(-1, 1, 1, frame->GetNumParts() + 1));
        const int index = frame->AddPart(part);
        part->SetIndex(index);
        EXPECT_TRUE(frameSet->SetNumPartAttributes(index + 1));
        elementparts::FillPart(part, elementList, points);
        part->ComputeBoundingBoxes(true, true, true);
        return part;
    }
    // One unit quad in the plane z = z0, from (x0, 0) to (x0 + 1, 1).
    VTPart* AddQuad(float x0, float z0) {
        return AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                       {VTVector(x0, 0, z0), VTVector(x0 + 1, 0, z0), VTVector(x0 + 1, 1, z0), VTVector(x0, 1, z0)});
    }
    VTPart* AddCube() { return AddPart({{VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}}, elementmodels::UnitCubeNodes()); }

    static VTPickRay Ray(const VTVector& origin, const VTVector& direction, int kind = 2) {
        VTPickRay ray;
        ray.origin = origin;
        ray.direction = direction;
        ray.kind = kind;
        return ray;
    }

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Item queries

TEST_F(PartItemsTest, ItemPositionsByKind) {
    // The quad's nodes are 0 (0,0,0), 1 (1,0,0), 2 (1,1,0) and 3 (0,1,0), and it has one element
    // and one surface polygon, so only index 0 is in range for kinds 2 and 4.
    VTPart* part = AddQuad(0.0f, 0.0f);
    const VTVector offset(10, 10, 10);
    VTVector p;
    // The test expects kinds 3 and 7 to give no position for index 0 on this part, while kinds 1,
    // 2, 5 and 9 do.
    EXPECT_FALSE(part->GetItemPosition(3, Key(0), nullptr, &p)) << "polygon nodes have no position";
    EXPECT_FALSE(part->GetItemPosition(7, Key(0), nullptr, &p));

    // Kind 2 returns the polygon's centre, (0.5, 0.5, 0), even though an offset of (10, 10, 10) is
    // passed.
    ASSERT_TRUE(part->GetItemPosition(2, Key(0), &offset, &p));
    EXPECT_TRUE(p.IsEqual(VTVector(0.5f, 0.5f, 0.0f))) << "a polygon ignores the offset";
    // Kind 1 returns the node's coordinate plus the offset: node 2 at (1,1,0) plus (10,10,10)
    // gives (11,11,10).
    ASSERT_TRUE(part->GetItemPosition(1, Key(2), &offset, &p));
    EXPECT_TRUE(p.IsEqual(VTVector(11, 11, 10))) << "a node takes the offset";
    // An offset with FLT_MAX in every component is treated the same as a null offset, so node 2
    // comes back unchanged at (1,1,0).
    const VTVector undefined(FLT_MAX, FLT_MAX, FLT_MAX);
    ASSERT_TRUE(part->GetItemPosition(1, Key(2), &undefined, &p));
    EXPECT_TRUE(p.IsEqual(VTVector(1, 1, 0))) << "an undefined offset counts as none";

    // Indices from keys outside their arrays are false, never a read past.
    EXPECT_FALSE(part->GetItemPosition(1, Key(4), nullptr, &p));
    // Node index -1 is rejected, as is node 4 on the line above; the quad has nodes 0..3.
    EXPECT_FALSE(part->GetItemPosition(1, Key(-1), nullptr, &p));
    // Polygon 1 and element 1 (next line) do not exist, because the part has a single polygon and
    // a single element.
    EXPECT_FALSE(part->GetItemPosition(2, Key(1), nullptr, &p));
    EXPECT_FALSE(part->GetItemPosition(4, Key(1), nullptr, &p));
    // For kind 5 the sub index of the key is the element's local node. Local node 3 of element 0
    // is part node 3, at (0,1,0).
    EXPECT_FALSE(part->GetItemPosition(5, Key(0, 4), nullptr, &p)) << "a quad has local nodes 0..3";
    ASSERT_TRUE(part->GetItemPosition(5, Key(0, 3), nullptr, &p));
    EXPECT_TRUE(p.IsEqual(VTVector(0, 1, 0)));

    // Kind 9 without offset: the box centre, moved by the part matrix.
    VTMatrix4 move;
    // A translation of 5 along x moves the bounding box centre from (0.5,0.5,0) to (5.5,0.5,0).
    // Kind 9 with a null offset reports that moved centre.
    move.Translate(5.0f, 0.0f, 0.0f);
    part->SetTransformationMatrix(&move);
    ASSERT_TRUE(part->GetItemPosition(9, Key(0), nullptr, &p));
    EXPECT_TRUE(p.IsEqual(VTVector(5.5f, 0.5f, 0.0f)));
    VTVector local;
    // GetItemLocalPoint undoes the part matrix: the model point (6,1,0) minus the translation of 5
    // gives the local point (1,1,0).
    ASSERT_TRUE(part->GetItemLocalPoint(9, Key(0), VTVector(6, 1, 0), &local));
    EXPECT_TRUE(local.IsEqual(VTVector(1, 1, 0)));
    // Kind 1 gives no local point here. On failure the output is set to FLT_MAX, which the next
    // line checks on x.
    EXPECT_FALSE(part->GetItemLocalPoint(1, Key(0), VTVector(6, 1, 0), &local));
    EXPECT_EQ(local.x, FLT_MAX);
}

TEST_F(PartItemsTest, ScalarValuesAndUnscaledNodeCoordinates) {
    VTPart* part = AddQuad(0.0f, 0.0f);
    float value = 0.0f;
    VTubyte interpolated = 0;
    // A part with no scalar result returns false for every kind, so the call fails before any
    // value is read.
    EXPECT_FALSE(part->GetItemScalarValue(1, Key(0), &value, &interpolated)) << "no scalar result";

    // Mapping 1 with four results gives one value per node: 0, 1.5, 3 and 4.5 for nodes 0..3.
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    data->SetMapping(1);
    data->SetNumResults(4, false);
    for (int i = 0; i < 4; ++i) data->SetValue(i, 1.5f * i);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetDataResult(data);
    part->SetPartScalarResult(result);
    // Polygons take no value. The call fails and also writes FLT_MAX to the output, as the next
    // line checks.
    EXPECT_FALSE(part->GetItemScalarValue(2, Key(0), &value, &interpolated));
    EXPECT_EQ(value, FLT_MAX) << "polygons carry no value";
    // Node 2 reads its own value directly, 1.5 * 2 = 3, and the interpolated flag stays 0.
    ASSERT_TRUE(part->GetItemScalarValue(1, Key(2), &value, &interpolated));
    EXPECT_FLOAT_EQ(value, 3.0f);
    EXPECT_EQ(interpolated, 0);
    // Element 0 averages its four node values: (0 + 1.5 + 3 + 4.5) / 4 = 2.25. Because the value
    // is derived from node values, the interpolated flag is set to 1.
    ASSERT_TRUE(part->GetItemScalarValue(4, Key(0), &value, &interpolated));
    EXPECT_FLOAT_EQ(value, 2.25f);
    EXPECT_EQ(interpolated, 1) << "an element value from node values is derived";
    // Element 3 does not exist, and local node 9 on the next line is beyond the quad's four nodes,
    // so both calls fail.
    EXPECT_FALSE(part->GetItemScalarValue(4, Key(3), &value, &interpolated));
    EXPECT_FALSE(part->GetItemScalarValue(5, Key(0, 9), &value, &interpolated));

    // Displacement scale 2: undisplayed gives u + (d - u) / 2.
    elementparts::Displace(part, {VTVector(0, 0, 4), VTVector(1, 0, 4), VTVector(1, 1, 4), VTVector(0, 1, 4)}, 2.0f);
    // Node 2 starts at (1,1,0) and is displaced to (1,1,4). With scale 2, the undisplayed
    // coordinate has z = 0 + (4 - 0) / 2 = 2, while the displayed one is the full (1,1,4).
    VTVector p;
    ASSERT_TRUE(part->GetNodeCoordinate(&p, 2, false));
    EXPECT_TRUE(p.IsEqual(VTVector(1, 1, 2)));
    ASSERT_TRUE(part->GetNodeCoordinate(&p, 2, true));
    EXPECT_TRUE(p.IsEqual(VTVector(1, 1, 4)));
    // Node 4 is past the quad's nodes 0..3, so the coordinate lookup fails rather than reading out
    // of range.
    EXPECT_FALSE(part->GetNodeCoordinate(&p, 4, true));
    // Once displacements are switched off in the part's attributes, even the displayed request
    // (true) returns the original coordinate (1,1,0).
    part->GetPartAttributes()->SetDisplacements(false);
    ASSERT_TRUE(part->GetNodeCoordinate(&p, 2, true));
    EXPECT_TRUE(p.IsEqual(VTVector(1, 1, 0)));
}

TEST_F(PartItemsTest, NodeElementAndPolygonQueriesCheckTheirIndices) {
    VTPart* part = AddQuad(0.0f, 0.0f);
    // Node 3 gives 4 when the second argument is true and -1 when it is false. Node 4 is out of
    // range and gives -1 either way.
    EXPECT_EQ(part->GetNodeID(3, true), 4);
    EXPECT_EQ(part->GetNodeID(3, false), -1);
    EXPECT_EQ(part->GetNodeID(4, true), -1);
    // Element 0 gives ID 1 with the flag true, and element 1, which does not exist, gives -1.
    EXPECT_EQ(part->GetElementID(0, true), 1);
    EXPECT_EQ(part->GetElementID(1, true), -1);
    // The only polygon, 0, comes from element 0. Polygon 5 does not exist and yields -1.
    EXPECT_EQ(part->GetPolygonElement(0), 0);
    EXPECT_EQ(part->GetPolygonElement(5), -1);
    // Polygon node 2 of polygon 0 maps to some element node. The test checks only that the result
    // is not negative. Polygon node 4 and polygon -1 both give -1.
    EXPECT_GE(part->GetElementNodeOfPolygonNode(0, 2), 0);
    EXPECT_EQ(part->GetElementNodeOfPolygonNode(0, 4), -1);
    EXPECT_EQ(part->GetElementNodeOfPolygonNode(-1, 0), -1);
    VTIntArray polygons;
    // The return value is the number of polygons listed for the element: 1 for element 0, and 0
    // for element 3, which does not exist.
    EXPECT_EQ(part->GetElementPolygons(0, &polygons), 1);
    EXPECT_EQ(part->GetElementPolygons(3, &polygons), 0);
}

TEST_F(PartItemsTest, BeamNodeMarkerIsAQuarterWayToTheCentroid) {
    // The beam runs from (0,0,0) to (4,0,0), so its centroid is (2,0,0). A quarter of the way from
    // node 0 toward it is (0.5,0,0). The eye point passed in is (0,0,10).
    VTPart* part = AddPart({{VT_ELEMENT_BEAM, {0, 1}}}, {VTVector(0, 0, 0), VTVector(4, 0, 0)});
    VTVector p;
    ASSERT_TRUE(part->GetElementNodeMarkerPosition(0, 0, VTVector(0, 0, 10), &p));
    EXPECT_TRUE(p.IsEqual(VTVector(0.5f, 0, 0)));
    // Local node 2 is past the beam's two nodes, so no marker position is produced.
    EXPECT_FALSE(part->GetElementNodeMarkerPosition(0, 2, VTVector(0, 0, 10), &p));
}

// ---------------------------------------------------------------------------
// Mappings

TEST_F(PartItemsTest, BySizeMappingListsOthersThenTrianglesThenQuads) {
    // Surface order: quad, triangle, line, triangle.
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}},
                            {VT_ELEMENT_TRIANGLE, {1, 4, 2}},
                            {VT_ELEMENT_BEAM, {4, 5}},
                            {VT_ELEMENT_TRIANGLE, {4, 6, 5}}},
                           {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                            VTVector(2, 0, 0), VTVector(3, 0, 0), VTVector(3, 1, 0)});
    // Each of the four elements, including the beam, gives exactly one surface polygon.
    ASSERT_EQ(part->GetNumPolygons(), 4);
    VTIntArray map;
    // With by-size ordering the beam's line (element 2) comes first, then the triangles in surface
    // order (elements 1 and 3), then the quad (element 0): {2, 1, 3, 0}. Without it the mapping
    // follows surface order.
    ASSERT_TRUE(part->GetPolygonToElementMapping(&map, true, false));
    EXPECT_EQ(ToVector(map), (std::vector<int>{2, 1, 3, 0}));
    ASSERT_TRUE(part->GetPolygonToElementMapping(&map, false, false));
    EXPECT_EQ(ToVector(map), (std::vector<int>{0, 1, 2, 3}));
    // Element nodes are numbered consecutively: the quad is 0..3, the first triangle 4..6, the
    // beam 7..8 and the second triangle 9..11. Listing them in by-size order gives beam 7,8;
    // triangle 4,5,6; triangle 9,10,11; quad 0..3.
    ASSERT_TRUE(part->GetPolygonNodeToElementNodeMapping(&map, true, false));
    EXPECT_EQ(ToVector(map), (std::vector<int>{7, 8, 4, 5, 6, 9, 10, 11, 0, 1, 2, 3}));

    // Node 3 only belongs to the quad: hiding it leaves node 3 unused.
    part->SetPolygonFlagBits(0, VTPart::FLAG_INTERIOR, true);
    ASSERT_TRUE(part->GetPartNodeToPolygonNodeMapping(&map, false));
    EXPECT_EQ(ToVector(map), (std::vector<int>{-1, 0, 1, -1, 2, 3, 4}));
    // This is the inverse of the previous mapping: polygon node i maps to part node map[i]. The
    // hidden quad's nodes do not appear.
    ASSERT_TRUE(part->GetPolygonNodeToPartNodeMapping(&map, false, false));
    EXPECT_EQ(ToVector(map), (std::vector<int>{1, 2, 4, 5, 6}));
    // When the last argument is true, hidden polygons count, so every part node is used and the
    // mapping is the identity 0..6.
    ASSERT_TRUE(part->GetPolygonNodeToPartNodeMapping(&map, false, true));
    EXPECT_EQ(ToVector(map), (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << "hidden included";
}

TEST_F(PartItemsTest, OutlineNodesOfLaterPolygonsDoNotDependOnHiddenOnes) {
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {4, 5, 6, 7}}},
                           {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                            VTVector(2, 0, 0), VTVector(3, 0, 0), VTVector(3, 1, 0), VTVector(2, 1, 0)});
    // The outlines must be computed, leaving edge types on the surface, before GetUsedNodes is
    // called with its second argument true. The test then compares the numbers it gives for nodes
    // 4..7 before and after the first quad is hidden.
    ASSERT_TRUE(part->ComputeOutlines());
    ASSERT_NE(part->GetPartIFS()->GetEdgeTypes(), nullptr);
    VTIntArray before;
    VTIntArray after;
    ASSERT_TRUE(part->GetUsedNodes(&before, true, false));
    part->SetPolygonFlagBits(0, VTPart::FLAG_INVISIBLE, true);
    ASSERT_TRUE(part->GetUsedNodes(&after, true, false));
    // Hiding the first quad must not renumber the second quad's nodes. The first quad's nodes 0..3
    // become -1.
    for (int n = 4; n < 8; ++n) EXPECT_EQ(after[n], before[n]) << "node " << n;
    for (int n = 0; n < 4; ++n) EXPECT_EQ(after[n], -1) << "node " << n;
}

// ---------------------------------------------------------------------------
// Picking

TEST_F(PartItemsTest, PickHitsVisiblePartsInModelCoordinates) {
    VTPart* part = AddQuad(0.0f, 0.0f);
    VTPickResult result;
    // The ray straight down from (0.25,0.75,5) hits the quad at (0.25,0.75,0). The reported node
    // is 3 at (0,1,0), which is the nearest corner: about 0.35 away, against about 0.79 for nodes
    // 0 and 2.
    ASSERT_TRUE(part->Pick(Ray(VTVector(0.25f, 0.75f, 5), VTVector(0, 0, -1)), &result));
    ASSERT_EQ(result.GetNumItems(), 1);
    const VTPickItem* item = result.GetFirstItem();
    EXPECT_EQ(item->GetPolygon(), 0);
    EXPECT_EQ(item->GetElementIndex(), 0);
    EXPECT_EQ(item->GetNodeIndex(), 3);
    EXPECT_EQ(item->GetPartIndex(), 0);
    EXPECT_EQ(item->GetElementNode(), 3);
    EXPECT_TRUE(item->GetCoordinate().IsEqual(VTVector(0.25f, 0.75f, 0)));

    // Rotated a quarter turn about z: the hit point is in model coordinates.
    VTMatrix4 turn;
    // A quarter turn about z is applied. The expected hit point is transformed by the same matrix,
    // so the test does not depend on which way the rotation turns.
    turn.Rotate(0.0f, 0.0f, 1.0f, 1.5707963f);
    VTVector turned(0.25f, 0.75f, 0.0f);
    turned.Transform(turn);
    ASSERT_FALSE(turned.IsEqual(VTVector(0.25f, 0.75f, 0)));
    part->SetTransformationMatrix(&turn);
    // With the part turned, the original ray no longer meets the quad.
    EXPECT_FALSE(part->Pick(Ray(VTVector(0.25f, 0.75f, 5), VTVector(0, 0, -1)), &result));
    ASSERT_TRUE(part->Pick(Ray(VTVector(turned.x, turned.y, 5), VTVector(0, 0, -1)), &result));
    const VTVector picked = result.GetFirstItem()->GetCoordinate();
    EXPECT_NEAR(picked.x, turned.x, 1e-4f);
    EXPECT_NEAR(picked.y, turned.y, 1e-4f);
    EXPECT_NEAR(picked.z, 0.0f, 1e-4f);
    EXPECT_EQ(result.GetFirstItem()->GetGeometryID(), 1);

    // Invisible: false, and the result is emptied.
    part->GetPartAttributes()->SetVisible(false);
    VTBoundingBox before;
    part->GetLocalBoundingBox(&before, 0, true);
    EXPECT_FALSE(part->Pick(Ray(VTVector(turned.x, turned.y, 5), VTVector(0, 0, -1)), &result));
    VTBoundingBox after;
    part->GetLocalBoundingBox(&after, 0, true);
    EXPECT_TRUE(after.min == before.min && after.max == before.max && after.dirty == before.dirty);
    EXPECT_EQ(result.GetNumItems(), 0);
}

TEST_F(PartItemsTest, ActiveClipPlaneHidesTheFarSide) {
    // The near quad lies at z = 1 and the far quad at z = -1, both under the ray at (0.5, 0.5).
    VTPart* near = AddQuad(0.0f, 1.0f);
    VTPart* far = AddQuad(0.0f, -1.0f);
    (void)near;
    VTClipPlaneManager* clips = frameSet->GetClipPlaneManager();
    ASSERT_NE(clips, nullptr);
    VTPickResult result;
    const VTPickRay down = Ray(VTVector(0.5f, 0.5f, 5), VTVector(0, 0, -1));
    ASSERT_TRUE(far->Pick(down, &result)) << "no plane yet";
    const int index = clips->AddClipPlane(-1);
    ASSERT_GE(index, 0);
    clips->GetClipPlane(index)->SetEquation(0, 0, 1, 0);  // keeps z >= 0
    EXPECT_FALSE(far->Pick(down, &result));
    // The frame pick still succeeds, reporting part 0, the near quad above the plane.
    ASSERT_TRUE(frame->Pick(down, &result));
    EXPECT_EQ(result.GetFirstItem()->GetPartIndex(), 0);
    // Disabling the plane, without removing it, lets the far quad be picked again.
    clips->GetClipPlane(index)->SetEnabled(false);
    EXPECT_TRUE(far->Pick(down, &result));
}

TEST(ClipDistancesTest, PlaneLimitsTheRayOnOneSide) {
    VTClipPlaneManager clips;
    const int index = clips.AddClipPlane(-1);
    clips.GetClipPlane(index)->SetEquation(0, 0, 1, 0);
    VTPickRay ray;
    ray.origin = VTVector(0, 0, 5);
    ray.direction = VTVector(0, 0, -1);
    float farLimit = 1.0f, nearLimit = 1.0f;
    // The ray from z = 5 going down meets the plane z = 0 after 5 units, and that becomes the far
    // limit. There is no near limit, so nearLimit is FLT_MAX.
    EXPECT_TRUE(clips.GetClipDistances(ray, &farLimit, &nearLimit));
    EXPECT_FLOAT_EQ(farLimit, 5.0f);
    EXPECT_EQ(nearLimit, FLT_MAX);
    // This ray starts at z = -5 on the clipped side going up. The plane, 5 units away, becomes the
    // near limit, and the far limit passed in as 0 is left unchanged.
    ray.origin = VTVector(0, 0, -5);
    ray.direction = VTVector(0, 0, 1);
    farLimit = 0.0f;
    nearLimit = 1.0f;
    clips.GetClipDistances(ray, &farLimit, &nearLimit);
    EXPECT_EQ(farLimit, 0.0f) << "a limit passed in as 0 is not wanted";
    EXPECT_FLOAT_EQ(nearLimit, 5.0f);
    // A ray along x never meets the plane z = 0, so both limits come back as FLT_MAX.
    ray.direction = VTVector(1, 0, 0);
    farLimit = nearLimit = 1.0f;
    clips.GetClipDistances(ray, &farLimit, &nearLimit);
    EXPECT_EQ(farLimit, FLT_MAX) << "a parallel plane limits nothing";
    EXPECT_EQ(nearLimit, FLT_MAX);
}

TEST_F(PartItemsTest, FramePickModesChooseByDrawStyle) {
    // The OUTLINE quad is at z = 3 and the LINES quad at z = 2, both under the ray at x = 0.5. The
    // SURFACE quad spans x 5..6, so this ray misses it.
    VTPart* outline = AddQuad(0.0f, 3.0f);
    VTPart* lines = AddQuad(0.0f, 2.0f);
    VTPart* surface = AddQuad(5.0f, 0.0f);
    (void)surface;
    outline->GetPartAttributes()->SetDrawStyle(3);
    lines->GetPartAttributes()->SetDrawStyle(1);
    VTPickResult result;
    const VTVector origin(0.5f, 0.5f, 9);
    // Mode 3 considers only SURFACE parts, and the one surface part is off the ray, so the frame
    // pick fails.
    EXPECT_FALSE(frame->Pick(Ray(origin, VTVector(0, 0, -1), 3), &result)) << "mode 3: SURFACE parts only";
    ASSERT_TRUE(frame->Pick(Ray(origin, VTVector(0, 0, -1), 1), &result));
    EXPECT_EQ(result.GetFirstItem()->GetPartIndex(), 1) << "mode 1 then tries the LINES part, not OUTLINE";
    ASSERT_TRUE(frame->Pick(Ray(origin, VTVector(0, 0, -1), 0), &result));
    EXPECT_EQ(result.GetFirstItem()->GetPartIndex(), 0) << "mode 0: the OUTLINE part is nearer";
    // The picked item carries the ID of the frame that was picked.
    EXPECT_EQ(result.GetFirstItem()->GetFrameID(), frame->GetFrameID());
}

TEST_F(PartItemsTest, FindPartElementAtPointGivesTiesToTheEarlierPart) {
    // Two identical unit cubes overlap, so the point (0.5,0.5,0.5) lies inside element 0 of both
    // parts.
    AddCube();
    AddCube();
    int partIndex = -1, element = -1;
    VTubyte face = 0;
    ASSERT_TRUE(frame->FindPartElementAtPoint(VTVector(0.5f, 0.5f, 0.5f), &partIndex, &element, &face, nullptr,
                                              0.0f, false));
    EXPECT_EQ(partIndex, 0);
    EXPECT_EQ(element, 0);
    // Part 0 is listed in the exclusion array, so the search moves on to part 1.
    VTIntArray excluded = Ints({0});
    ASSERT_TRUE(frame->FindPartElementAtPoint(VTVector(0.5f, 0.5f, 0.5f), &partIndex, &element, &face, &excluded,
                                              0.0f, false));
    EXPECT_EQ(partIndex, 1);
    // A point outside both cubes returns false and resets partIndex to -1.
    EXPECT_FALSE(frame->FindPartElementAtPoint(VTVector(5, 5, 5), &partIndex, &element, &face, nullptr, 0.0f, false));
    EXPECT_EQ(partIndex, -1);
}

namespace {

// A region holding every point with x below the bound.
class LeftOf : public VTPartitionerPlanes {
public:
    // The plane -x + bound has its positive side where x < bound. With the ON side also flagged, a
    // point with x = bound counts as inside: for bound 1.5, x = 1.5 is kept and x = 2 is not.
    explicit LeftOf(float bound) {
        VTPartitionPlane plane;
        plane.SetPlane(-1.0f, 0.0f, 0.0f, bound);
        plane.SetSideFlags(VT_PARTITION_SIDE_POSITIVE | VT_PARTITION_SIDE_ON);
        AddPlane(plane);
    }
};

// The (part ID, element index) pairs of the set, in its order.
std::vector<std::pair<int, int>> Collected(const VTDataSet& set) {
    // The output keeps the set's item order, so comparing against a literal list checks the order
    // as well as the contents.
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < set.GetNumItems(); ++i) {
        const VTSelectItemKey key = set.GetItem(i);
        out.emplace_back(key.part.partID, key.itemIndex);
    }
    return out;
}

}  // namespace

TEST_F(PartItemsTest, RegionCollectsTheElementsOfEveryPartInModelCoordinates) {
    // Two unit quads per part, at x 0..1 and 2..3 in the part's coordinates.
    const std::vector<Element> quads = {{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {4, 5, 6, 7}}};
    const std::vector<VTVector> points = {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                                          VTVector(2, 0, 0), VTVector(3, 0, 0), VTVector(3, 1, 0), VTVector(2, 1, 0)};
    // Both parts share one geometry: a quad at x 0..1 and one at x 2..3. They differ only in their
    // IDs, 1 and 2.
    VTPart* plain = AddPart(quads, points);
    VTPart* moved = AddPart(quads, points);
    plain->GetFEMPart()->SetID(1);
    moved->GetFEMPart()->SetID(2);
    // The second part is drawn 2 to the left: its second quad lies at x 0..1.
    VTMatrix4 shift;
    // The moved part's quads are drawn at x -2..-1 and 0..1.
    shift.Translate(-2.0f, 0.0f, 0.0f);
    moved->SetTransformationMatrix(&shift);

    VTDataSet set;
    // With a bound of 1.5, the plain part's first quad is inside but its second quad (x 2..3) is
    // not. Both of the moved part's quads are inside, which gives {1,0}, {2,0}, {2,1}.
    ASSERT_TRUE(frame->CollectItemsInRegion(LeftOf(1.5f), &set));
    EXPECT_EQ(Collected(set), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {2, 1}}));

    // A part without data stops the collection; one without elements adds
    // nothing and does not.
    VTPart* empty = frameSet->CreatePart();
    // The empty part is added with no data part and no elements.
    empty->SetPartRef(VTItemRef(-1, 3, 1, 3));
    ASSERT_EQ(frame->AddPart(empty), 2);
    VTDataSet none;
    // The part with no data part makes both the frame's collection and its own collection return
    // false.
    EXPECT_FALSE(frame->CollectItemsInRegion(LeftOf(1.5f), &none));
    EXPECT_FALSE(empty->CollectItemsInRegion(LeftOf(1.5f), &none, true));
    // After a data part with no elements is attached, the frame collection succeeds and still
    // finds the same three items.
    empty->SetDataPart(new VTDataFEMPart());
    EXPECT_TRUE(frame->CollectItemsInRegion(LeftOf(1.5f), &none));
    EXPECT_EQ(none.GetNumItems(), 3);
}

TEST_F(PartItemsTest, RegionCollectsOnlyTheElementsOfTheShownSets) {
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}},
                           {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                            VTVector(2, 0, 0), VTVector(2, 1, 0)});
    // Element 0 belongs to a shown set (flag 4), element 1 does not; the
    // surface holds what the generator shows in each set mode. Without any
    // set flags (an empty surface) the elements count as in no shown set.
    const VTubyte setFlags[] = {4, 0};
    // Each row gives the generator's set mode, whether the part applies the set filter, whether
    // the surface is built with setFlags, and the element indices expected.
    struct Row {
        int setMode;
        bool withSetFilter;
        bool flagged;
        std::vector<int> elements;
    };
    // Mode 0 keeps both elements. Mode 1 keeps element 0, which carries flag 4. Mode 2 keeps
    // element 1. Turning the filter off keeps both. With an empty surface, mode 1 keeps none and
    // mode 2 keeps both.
    const Row rows[] = {{0, true, true, {0, 1}},   {1, true, true, {0}},     {2, true, true, {1}},
                        {1, false, true, {0, 1}},  {1, true, false, {}},     {2, true, false, {0, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "set mode " << row.setMode << ", filter " << row.withSetFilter
                                        << ", flagged " << row.flagged);
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        generator->SetSetMode(row.setMode);
        // Each row builds a fresh surface with the generator's current filter mask and value. In
        // unflagged rows it stays empty.
        VTPartIFS* surface = new VTPartIFS();
        if (row.flagged) {
            ASSERT_TRUE(part->GetFEMPart()->GetElements()->CreateIFS(surface, setFlags,
                                                                     generator->GetSetFilterMask(),
                                                                     generator->GetSetFilterValue(), nullptr, false,
                                                                     false));
        }
        part->SetPartIFS(surface);
        VTDataSet set;
        // A bound of 10 covers both quads, so only the set filter decides which elements are
        // collected.
        ASSERT_TRUE(part->CollectItemsInRegion(LeftOf(10.0f), &set, row.withSetFilter));
        std::vector<int> elements;
        for (int i = 0; i < set.GetNumItems(); ++i) elements.push_back(set.GetItem(i).itemIndex);
        EXPECT_EQ(elements, row.elements);
    }
}

// ---------------------------------------------------------------------------
// Highlight

TEST_F(PartItemsTest, HighlightAddsUniqueItemsAndMarksPolygons) {
    VTPart* part = AddCube();
    // Node indices 99 and -1 are outside the cube's nodes 0..7 and are skipped, so 2 are added.
    // Adding the same list again adds 0, because items already held are not added twice.
    const VTIntArray nodes = Ints({0, 3, 99, -1});
    EXPECT_EQ(part->AddHighlightItems(1, nodes, nullptr), 2) << "out-of-range items are skipped";
    EXPECT_EQ(part->AddHighlightItems(1, nodes, nullptr), 0);

    const VTIntArray twice = Ints({0, 0});
    const VTIntArray locals = Ints({1, 2});
    const VTIntArray eight = Ints({8});
    const VTIntArray two = Ints({2});
    // For kind 5, the pairs are element 0 with local node 1 and element 0 with local node 2. A
    // repeated element is accepted as long as the local node differs.
    EXPECT_EQ(part->AddHighlightItems(5, twice, &locals), 2);
    EXPECT_EQ(part->AddHighlightItems(5, twice, &locals), 0);
    // Local node 8 is rejected, and kind 5 without a local node array adds nothing.
    EXPECT_EQ(part->AddHighlightItems(5, Ints({0}), &eight), 0) << "a hexahedron has local nodes 0..7";
    EXPECT_EQ(part->AddHighlightItems(5, Ints({0}), nullptr), 0);

    // Highlighting nodes alone leaves the part's flag summary without the highlight bit.
    // Highlighting element 0 (kind 4) sets it, on the summary and on every polygon of the cube.
    EXPECT_EQ(part->GetFlagSummary() & VTPart::FLAG_HIGHLIGHT, 0);
    EXPECT_EQ(part->AddHighlightItems(4, Ints({0}), nullptr), 1);
    EXPECT_NE(part->GetFlagSummary() & VTPart::FLAG_HIGHLIGHT, 0);
    for (int p = 0; p < part->GetNumPolygons(); ++p)
        EXPECT_NE(part->GetPolygonFlag(p) & VTPart::FLAG_HIGHLIGHT, 0) << "polygon " << p;

    // Kind 3 highlights polygon node 5. The record lists its polygon as 1; with four nodes per
    // face, node 5 is the second node of polygon 1.
    EXPECT_EQ(part->AddHighlightItems(3, Ints({5}), nullptr), 1);
    ASSERT_NE(part->GetHighlightRecord(), nullptr);
    EXPECT_EQ(part->GetHighlightRecord()->polygonNodePolygons[0], 1);

    // Removing element 0 clears the highlight bit from the summary again.
    ASSERT_TRUE(part->RemoveHighlightItems(4, Ints({0}), nullptr));
    EXPECT_EQ(part->GetFlagSummary() & VTPart::FLAG_HIGHLIGHT, 0);
    // Removing element 0's local node 2 leaves only the pair with local node 1.
    ASSERT_TRUE(part->RemoveHighlightItems(5, Ints({0}), &two));
    EXPECT_EQ(part->GetHighlightRecord()->elementNodeElements.GetNumItems(), 1);
    EXPECT_EQ(part->GetHighlightRecord()->elementNodeLocalNodes[0], 1);
}

TEST_F(PartItemsTest, WithoutDrawMarksPolygonsStayUnmarked) {
    VTPart* part = AddCube();
    // With draw marks off, items are still recorded (2 here), but no polygon flag is set, so the
    // summary stays 0.
    frameSet->GetSelectionManager()->SetDrawMarks(false);
    EXPECT_EQ(part->AddHighlightItems(2, Ints({0, 1}), nullptr), 2);
    EXPECT_EQ(part->GetFlagSummary(), 0);
}

TEST_F(PartItemsTest, ClearHighlightThenRemoveChangesNothing) {
    VTPart* part = AddCube();
    VTIntArray none;
    // Removing from a part that has no highlight record yet returns false.
    EXPECT_FALSE(part->RemoveHighlightItems(1, none, nullptr)) << "no record yet";
    part->AddHighlightItems(2, Ints({1}), nullptr);
    VTVectorArray points;
    // The two points differ by 0.000001 in z. Fuzzy comparison counts them as one coordinate.
    points.Set(0, VTVector(1, 2, 3));
    points.Set(1, VTVector(1, 2, 3.000001f));
    EXPECT_EQ(part->AddHighlight3DCoordinates(points), 1) << "fuzzy-equal points count once";
    // ClearHighlight keeps the record but empties its polygon and coordinate lists and clears the
    // polygon flags.
    part->ClearHighlight();
    EXPECT_EQ(part->GetFlagSummary(), 0);
    EXPECT_EQ(part->GetHighlightRecord()->polygons.GetNumItems(), 0);
    EXPECT_EQ(part->GetHighlightRecord()->coordinates.GetNumItems(), 0);
    // After the clear, removing node 1 reports true and sets no flag.
    EXPECT_TRUE(part->RemoveHighlightItems(2, Ints({1}), nullptr));
    EXPECT_EQ(part->GetFlagSummary(), 0);
}

// ---------------------------------------------------------------------------
// Texts

TEST(ItemLabelTest, NumberOrPartAndIndex) {
    // When the number is -1, the label is the part and index, both 1-based: part 0 becomes "1" and
    // index 4 becomes "#5". With a number of 17, the number is used alone.
    EXPECT_STREQ(VTFormatItemLabel(-1, 4, 0).GetStr(), "1:#5");
    EXPECT_STREQ(VTFormatItemLabel(17, 4, 0).GetStr(), "17");
}

TEST_F(PartItemsTest, LabelAndInfoTexts) {
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}},
                           {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0),
                            VTVector(2, 0, 0), VTVector(2, 1, 0)});
    VTDataFEMElements* elements = part->GetFEMPart()->GetElements();
    ASSERT_TRUE(elements->AddPropertyArray(Ints({10, 11})));
    ASSERT_TRUE(elements->AddPropertyArray(Ints({20, 21})));
    VTString text;
    // The first argument is the node index and the second the label type. Type 5 gives "N/A" for a
    // node, type 2 gives "1:#2" for node 1, and type 3 gives node 1's coordinates (1,0,0).
    part->GetNodeLabelText(1, 5, &text);
    EXPECT_STREQ(text.GetStr(), "N/A");
    part->GetNodeLabelText(1, 2, &text);
    EXPECT_STREQ(text.GetStr(), "1:#2");
    part->GetNodeLabelText(1, 3, &text);
    EXPECT_STREQ(text.GetStr(), "1 0 0");
    part->GetNodeLabelText(17, 1, &text);
    EXPECT_STREQ(text.GetStr(), "N/A") << "a node outside the part";
    // Type 5 reads the second property array, so element 1 gives 21. Type 6 would need a third
    // array, which does not exist.
    part->GetElementLabelText(1, 255, 5, &text);
    EXPECT_STREQ(text.GetStr(), "21");
    part->GetElementLabelText(1, 255, 6, &text);
    EXPECT_STREQ(text.GetStr(), "N/A") << "no third property array";
    part->GetElementLabelText(2, 255, 1, &text);
    EXPECT_STREQ(text.GetStr(), "N/A");
    // Type 3 gives the centre of element 1, whose corners are (1,0), (2,0), (2,1) and (1,1): that
    // is (1.5, 0.5, 0).
    part->GetElementLabelText(1, 255, 3, &text);
    EXPECT_STREQ(text.GetStr(), "1.5 0.5 0");

    // Polygon pick text: 1-based numbers and never a scalar suffix.
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    // Mapping 2 with two values gives one value per element: 0.5 for element 0 and 2.5 for element
    // 1.
    data->SetMapping(2);
    data->SetNumResults(2, false);
    data->SetValue(0, 0.5f);
    data->SetValue(1, 2.5f);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetDataResult(data);
    part->SetPartScalarResult(result);
    // Polygon 1 gives the prefix "P" followed by part 1, index #2. Polygon 2 does not exist, so
    // the call fails.
    ASSERT_TRUE(part->GetPolygonInfoText(1, 4, "P", "%g", &text));
    EXPECT_STREQ(text.GetStr(), "P1:#2");
    EXPECT_FALSE(part->GetPolygonInfoText(2, 4, "P", "%g", &text));

    // Scalar suffix: interpolated when derived from another mapping.
    text = "x";
    // Element 1's value 2.5, formatted with "%.1f", is appended on a new line after "Scl: ".
    ASSERT_TRUE(part->AppendScalarText(4, Key(1), "%.1f", &text));
    EXPECT_STREQ(text.GetStr(), "x\nScl: 2.5");
    text = "x";
    // The format "%s%n" is not used. The value is still appended, as 0.5, so the call succeeds.
    ASSERT_TRUE(part->AppendScalarText(4, Key(0), "%s%n", &text)) << "an unchecked format is not used";
    EXPECT_STREQ(text.GetStr(), "x\nScl: 0.5");
    // With per-node values 0..5, element 0 averages nodes 0..3: (0+1+2+3)/4 = 1.5. The text marks
    // the value as interpolated.
    VTDataPartScalarResult* nodeData = new VTDataPartScalarResult();
    nodeData->SetMapping(1);
    nodeData->SetNumResults(6, false);
    for (int i = 0; i < 6; ++i) nodeData->SetValue(i, static_cast<float>(i));
    result->SetDataResult(nodeData);
    text = "x";
    ASSERT_TRUE(part->AppendScalarText(4, Key(0), "%.1f", &text));
    EXPECT_STREQ(text.GetStr(), "x\nScl: 1.5 (interpolated)");

    VTVector at;
    // For element 0, the text is "E" followed by 20, element 0's entry in the second property
    // array.
    ASSERT_TRUE(part->GetElementInfoText(0, 3, 1, "E", "%g", VTVector(0, 0, 5), &text, &at));
    EXPECT_STREQ(text.GetStr(), "E20");
    // The text reads part 1, element #2, local node 3, all 1-based, from element 1 and local node
    // 2. Local node 4 is past the quad's nodes, so the call fails.
    ASSERT_TRUE(part->GetElementNodeInfoText(1, 2, 1, "", "%g", VTVector(0, 0, 5), &text, nullptr));
    EXPECT_STREQ(text.GetStr(), "1:#2.3") << "no element IDs: part and index";
    EXPECT_FALSE(part->GetElementNodeInfoText(1, 4, 1, "", "%g", VTVector(0, 0, 5), &text, nullptr));
}

TEST_F(PartItemsTest, ItemLabelsAreQueuedByKindAndType) {
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                           {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0)});
    ASSERT_TRUE(part->GetFEMPart()->GetElements()->AddPropertyArray(Ints({42})));
    VTDrawContext dc;
    VTViewSettings view;
    VTLabelDrawer* queue = dc.GetLabelDrawer();
    ASSERT_NE(queue, nullptr);
    auto texts = [&]() {
        std::vector<std::string> out;
        for (int i = 0; i < queue->GetNumLabels(); ++i) out.push_back(queue->GetLabel(i)->GetText().GetStr());
        return out;
    };

    // Kind 2 with type 2 labels each node of polygon 0 with the prefix "n". Polygon 7 does not
    // exist and is skipped.
    ASSERT_TRUE(part->DrawItemLabels(&dc, 2, 2, 0, "n", Ints({0, 7}), nullptr, view));
    EXPECT_EQ(texts(), (std::vector<std::string>{"n1:#1", "n1:#2", "n1:#3", "n1:#4"}))
        << "type 2: each node of the polygon; the polygon outside the part is skipped";
    queue->ClearLabels();
    // Kind 2 with type 1 gives a single label for the polygon itself.
    ASSERT_TRUE(part->DrawItemLabels(&dc, 2, 1, 0, "", Ints({0}), nullptr, view));
    EXPECT_EQ(texts(), (std::vector<std::string>{"1:#1"}));
    queue->ClearLabels();
    // With type 3, the fourth argument picks the property array. Array 0 gives 42, and array 2
    // does not exist, so it queues nothing.
    ASSERT_TRUE(part->DrawItemLabels(&dc, 4, 3, 0, "U", Ints({0}), nullptr, view));
    ASSERT_TRUE(part->DrawItemLabels(&dc, 4, 3, 2, "U", Ints({0}), nullptr, view));
    EXPECT_EQ(texts(), (std::vector<std::string>{"U42"})) << "no third property array: no label";
    queue->ClearLabels();
    // Node 3 is labelled "1:#4" and node 9 is skipped. Kind 5 with no local node array queues
    // nothing.
    ASSERT_TRUE(part->DrawItemLabels(&dc, 1, 1, 0, "", Ints({3, 9}), nullptr, view));
    ASSERT_TRUE(part->DrawItemLabels(&dc, 5, 1, 0, "", Ints({0}), nullptr, view)) << "no local nodes: no label";
    EXPECT_EQ(texts(), (std::vector<std::string>{"1:#4"}));
    queue->ClearLabels();
    VTVectorArray points;
    points.Set(0, VTVector(1, 2.5f, 3));
    // A coordinate label is the prefix followed by the point in angle brackets.
    ASSERT_TRUE(part->DrawCoordinateLabels(&dc, 1, "P", points, view));
    EXPECT_EQ(texts(), (std::vector<std::string>{"P<1 2.5 3>"}));
}

// Two quads in the plane y = 0.05 side by side, seen from the front (x
// right, y up) on a 40 x 40 picture of -2..2 (coordinates chosen on pixel
// centres): their normals point up the picture.
TEST_F(PartItemsTest, NormalsAreDrawnPerPolygonOrPerNode) {
    vorntest::OffscreenGL gl(40, 40);
    ASSERT_TRUE(gl.IsValid());
    const float y = 0.05f;
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}},
                           {VTVector(-1.55f, y, 0), VTVector(0.05f, y, 0), VTVector(0.05f, y, -1),
                            VTVector(-1.55f, y, -1), VTVector(1.65f, y, 0), VTVector(1.65f, y, -1)});
    VTDisplayNodes* display = part->GetDisplayNodes();
    // Every node gets the normal (0,1,0), which points up the picture. Node 0's vertex normal is
    // then made undefined, and nodes 4 and 5 are turned to point along x.
    ASSERT_TRUE(display->SetConstantNormals(VTVector(0, 1, 0), 2));
    display->GetVertexNormals()->SetUndefined(0);
    display->GetVertexNormals()->Set(4, VTVector(1, 0, 0));
    display->GetVertexNormals()->Set(5, VTVector(1, 0, 0));
    VTDrawContext dc;
    dc.SetRenderContext(&gl.Context());
    dc.SetModelRadius(1.0f / 0.03f);  // normals of length 1

    // Depth testing is off so that nothing hides a normal. The state cache is invalidated because
    // the test changes OpenGL state directly, behind the draw context.
    auto render = [&]() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -2, 2, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        dc.InvalidateStateCache(true);
        EXPECT_TRUE(part->DrawNormals(&dc));
        glFinish();
    };
    // Pixel of model point (x, y): 10 pixels per unit from -2.
    auto lit = [&](float px, float py) {
        const vorntest::RGB p = gl.Pixel(static_cast<int>((px + 2) * 10), static_cast<int>((py + 2) * 10));
        return p.r > 200 && p.g > 200 && p.b > 200;
    };
    // up is y + 0.5, halfway along a normal of length 1 that starts at y = 0.05.
    const float up = y + 0.5f;

    // With flat shading there is one normal at each polygon's centre: x = (-1.55 + 0.05) / 2 =
    // -0.75 and x = (0.05 + 1.65) / 2 = 0.85. There is none at node 0's x of -1.55.
    part->GetPartAttributes()->SetSmooth(false);
    render();
    EXPECT_TRUE(lit(-0.75f, up)) << "first polygon's normal at its centre";
    EXPECT_TRUE(lit(0.85f, up));
    EXPECT_FALSE(lit(-1.55f, up));

    // With smooth shading the normals start at the nodes. At x = 1.65 the normals point along x,
    // so the pixel at (1.95, y), 0.3 along them, is lit, while the pixel above them is not.
    part->GetPartAttributes()->SetSmooth(true);
    render();
    EXPECT_TRUE(lit(-1.55f, up)) << "undefined vertex normal: the polygon normal";
    EXPECT_TRUE(lit(0.05f, up)) << "a normal per node";
    EXPECT_FALSE(lit(-0.75f, up)) << "no centre normals when smooth";
    EXPECT_FALSE(lit(1.65f, up)) << "nodes 4 and 5: normals along x";
    EXPECT_TRUE(lit(1.95f, y));

    // Highlighting polygon 0 removes the normals it draws. Node 1, at x = 0.05, is shared with
    // polygon 1 and keeps its normal.
    part->SetPolygonFlagBits(0, VTPart::FLAG_HIGHLIGHT, true);
    render();
    EXPECT_FALSE(lit(-1.55f, up)) << "highlighted polygons get no normals";
    EXPECT_TRUE(lit(0.05f, up)) << "the second polygon still has its own";
    dc.SetRenderContext(nullptr);
}

// Marks of highlighted items in the text colour: a filled polygon, and a
// sphere marker held to half the model radius on a tiny model.
TEST_F(PartItemsTest, SelectionMarksDrawHighlightedPolygonsAndNodes) {
    vorntest::OffscreenGL gl(40, 40);
    ASSERT_TRUE(gl.IsValid());
    VTPart* part = AddPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}},
                           {VTVector(-1.5f, -1, 0), VTVector(0, -1, 0), VTVector(0, 1, 0), VTVector(-1.5f, 1, 0),
                            VTVector(1.5f, -1, 0), VTVector(1.5f, 1, 0)});
    VTDrawContext dc;
    dc.SetRenderContext(&gl.Context());
    VTViewSettings view;
    view.GetDrawSettings()->SetTextColor(VTColorUbyte(0, 255, 255));
    // With nothing highlighted, DrawSelectionMarks draws nothing and returns false.
    EXPECT_FALSE(part->DrawSelectionMarks(&dc, &view)) << "nothing highlighted";
    ASSERT_EQ(part->AddHighlightItems(2, Ints({1}), nullptr), 1);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    dc.InvalidateStateCache(true);
    ASSERT_TRUE(part->DrawSelectionMarks(&dc, &view));
    dc.SetLighting(false);
    glFinish();
    // Pixel (27, 20) is the model point (0.7, 0), inside the highlighted polygon 1 (x 0..1.5).
    // Pixel (12, 20) is (-0.8, 0), inside polygon 0.
    const vorntest::RGB inside = gl.Pixel(27, 20);
    // Lit without lights in this picture: the text colour at ambient strength.
    EXPECT_TRUE(inside.r == 0 && inside.g > 20 && inside.g == inside.b) << int(inside.r) << " " << int(inside.g);
    EXPECT_EQ(gl.Pixel(12, 20), (vorntest::RGB{0, 0, 0})) << "the first polygon is not highlighted";

    VTFloatRect window;
    window.x0 = -2;
    window.y0 = -2;
    window.x1 = 2;
    window.y1 = 2;
    // The projection spans the same -2..2 window as the picture, which gives the sphere marker a
    // scale to size against.
    ASSERT_TRUE(dc.SetProjection(-10, 10, 0, window, 1));
    dc.SetModelRadius(0.001f);
    // With a model radius of 0.001, the requested size of 0.005 is held to half the radius,
    // 0.0005. With a radius of 100, the call returns 0.02.
    EXPECT_FLOAT_EQ(dc.DrawSphereMarker(VTVector(0, 0, 0), 0.005f, 6, false), 0.0005f);
    dc.SetModelRadius(100.0f);
    EXPECT_FLOAT_EQ(dc.DrawSphereMarker(VTVector(0, 0, 0), 0.005f, 6, false), 0.02f);
    dc.SetRenderContext(nullptr);
}

namespace {

// A context that reports OpenGL 1.5 and is never current.
class OldContext : public VTRenderContext {
public:
    // The version string makes this context report OpenGL 1.5, below the 2.0 the shader program
    // needs.
    OldContext() { SetVersionFromString("1.5 Old"); }
    bool IsValid() const override { return true; }
    void Destroy() override {}
    bool MakeCurrent() override { return false; }
    void DoneCurrent() override {}
    bool IsCurrent() const override { return false; }
    void SwapBuffers(bool) override {}
    VTWindowHandle GetWindow() const override { return VTWindowHandle(); }
    VTDeviceContext* GetDeviceContext() const override { return nullptr; }
    bool IsWindowValid() const override { return false; }
};

}  // namespace

TEST_F(PartItemsTest, TransparentLegendProgramIsMadeOncePerContext) {
    VTPart* part = AddQuad(0.0f, 0.0f);
    const VTFrameSetPartAttributes& attributes = *part->GetPartAttributes();
    {
        OldContext old;
        VTDrawContext dc;
        dc.SetRenderContext(&old);
        // Both calls fail, and the second one does not build a program either, so no program with
        // ID 10001 is ever registered.
        EXPECT_FALSE(part->UseTransparentLegendShader(&dc, attributes));
        EXPECT_FALSE(part->UseTransparentLegendShader(&dc, attributes));
        ASSERT_NE(dc.GetShaderPrograms(), nullptr);
        EXPECT_EQ(dc.GetShaderPrograms()->GetByID(10001), nullptr) << "no program below OpenGL 2.0";
        dc.SetRenderContext(nullptr);
    }
    vorntest::OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.IsValid());
    // The rest of the test needs OpenGL 2.0, so it is skipped, not failed, on an older renderer.
    if (!gl.Context().IsVersionAtLeast(2, 0)) GTEST_SKIP() << "the test renderer is below OpenGL 2.0";
    VTDrawContext dc;
    dc.SetRenderContext(&gl.Context());
    // The draw context lets go of the test's context however the test ends.
    struct Release {
        VTDrawContext& dc;
        ~Release() { dc.SetRenderContext(nullptr); }
    } release{dc};
    ASSERT_TRUE(part->UseTransparentLegendShader(&dc, attributes));
    VTShaderProgram* program = dc.GetShaderPrograms()->GetByID(10001);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->GetName().GetStr(), "TransparentLegendShaderProgram");
    EXPECT_TRUE(program->IsAssembled());
    // The second call reuses the program it registered rather than building a new one with the
    // same ID.
    ASSERT_TRUE(part->UseTransparentLegendShader(&dc, attributes));
    EXPECT_EQ(dc.GetShaderPrograms()->GetByID(10001), program) << "the same program the second time";
    // EndUse is called so that the program is not left bound on the context after the test.
    program->EndUse(&gl.Context());
}
