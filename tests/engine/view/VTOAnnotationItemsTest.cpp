// Annotations on the items of a drawn frame: element and element-node
// anchors, distances measured under the true displacement, picking of every
// kind; and clipping the view's current frame.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "../frames/ElementParts.h"
#include "VTOAnnotation.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOPartitionerPlanes.h"
#include "VTOPick.h"
#include "ViewTestSupport.h"

namespace annotationitemstest {

using elementmodels::Element;

// A null string maps to empty, so EXPECT_EQ can compare it.
std::string Text(const VTString& s) { return s.GetStr() ? s.GetStr() : ""; }

// Equal when every component is within 1e-5.
bool Near(const VTVector& a, const VTVector& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

std::string Show(const VTVector& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A key of part 1 in model 0 and state 0.
VTSelectItemKey PartKey(int index, int subIndex = VTSelectItemKey::NO_SUB_INDEX) {
    // The sub-index is narrowed to VTubyte, so only values up to 255 keep their meaning.
    VTSelectItemKey key;
    key.Set(VTItemRef(0, 0, 1, 1), index, VTubyte(subIndex));
    return key;
}

VTAnnotationAnchor ItemAnchor(int type, int index, int subIndex = VTSelectItemKey::NO_SUB_INDEX) {
    VTAnnotationAnchor anchor;
    anchor.type = type;
    anchor.key = PartKey(index, subIndex);
    return anchor;
}

VTAnnotationAnchor PointAnchor(const VTVector& p) {
    VTAnnotationAnchor anchor;
    anchor.type = VTAnnotationAnchor::POINT_3D;
    anchor.position = p;
    return anchor;
}

// A frame set with one frame holding one part (model 0, geometry 1, part 1)
// made of the elements over the points.
class AnnotatedFrame {
public:
    AnnotatedFrame(const std::vector<Element>& elements, const std::vector<VTVector>& points) {
        // The frame set is created at member initialisation. Its count is raised here and released
        // in the destructor.
        VTRefCountClass::AddRef(frameSet);
        frame = frameSet->CreateFrame();
        EXPECT_TRUE(frameSet->SetFrame(0, frame));
        part = frameSet->CreatePart();
        part->SetPartRef(VTItemRef(0, 0, 1, 1));
        // The part's index is the one AddPart returned. Part attributes are sized to index + 1 so
        // that index has an entry.
        const int index = frame->AddPart(part);
        part->SetIndex(index);
        EXPECT_TRUE(frameSet->SetNumPartAttributes(index + 1));
        elementparts::FillPart(part, elements, points);
        // Bounding boxes are computed only after the elements and points are filled in.
        part->ComputeBoundingBoxes(true, true, true);
    }
    ~AnnotatedFrame() { VTRefCountClass::Release(frameSet); }
    // Copying is deleted because each copy's destructor would release the same frame set again.
    AnnotatedFrame(const AnnotatedFrame&) = delete;
    AnnotatedFrame& operator=(const AnnotatedFrame&) = delete;

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTPart* part = nullptr;
};

std::vector<VTVector> UnitQuad() { return {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 1, 0), VTVector(0, 1, 0)}; }

}  // namespace annotationitemstest

using namespace annotationitemstest;

// The quad moved by x + 5 has corners (5,0,0) to (6,1,0) and centroid (5.5,0.5,0). Node 0 moves a
// quarter of the way to the centroid: (5.125, 0.125). Node 2 at (6,1) goes to (5.875, 0.875).
TEST(VTOAnnotationItems, ElementAnchorsSitAtTheCentroidAndElementNodesAQuarterTowardsIt) {
    const VTVector undefined(FLT_MAX, FLT_MAX, FLT_MAX);
    struct Case {
        const char* name;
        bool cube;
        VTAnnotationAnchor anchor;
        VTVector eye;
        VTVector expected;
    };
    // The quad lies at x + 5 under its part matrix; the cube stays put.
    const Case cases[] = {
        {"quad element", false, ItemAnchor(VTAnnotationAnchor::ELEMENT, 0), VTVector(0.5f, 0.5f, 10),
         VTVector(5.5f, 0.5f, 0)},
        {"quad element node 0", false, ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 0), VTVector(5.5f, 0.5f, 10),
         VTVector(5.125f, 0.125f, 0)},
        {"quad element node 2", false, ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 2), VTVector(5.5f, 0.5f, 10),
         VTVector(5.875f, 0.875f, 0)},
        {"no element 3", false, ItemAnchor(VTAnnotationAnchor::ELEMENT, 3), VTVector(0, 0, 10), undefined},
        {"no local node 7", false, ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 7), VTVector(0, 0, 10), undefined},
        {"cube element", true, ItemAnchor(VTAnnotationAnchor::ELEMENT, 0), VTVector(0, 0, 10),
         VTVector(0.5f, 0.5f, 0.5f)},
        // Node 0 towards the centre of its face nearest the eye.
        {"cube node 0 seen from below", true, ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 0),
         VTVector(0.5f, 0.5f, -10), VTVector(0.125f, 0.125f, 0)},
        {"cube node 0 seen from the left", true, ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 0),
         VTVector(-10, 0.5f, 0.5f), VTVector(0, 0.125f, 0.125f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both frames are rebuilt for every case, though only one is used.
        AnnotatedFrame quad({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}}, UnitQuad());
        AnnotatedFrame cube({{VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}}, elementmodels::UnitCubeNodes());
        VTMatrix4 move;
        move.Translate(5.0f, 0.0f, 0.0f);
        quad.part->SetTransformationMatrix(&move);
        VTFrame* frame = c.cube ? cube.frame : quad.frame;
        // For element nodes, the eye picks the face whose centre the node moves towards. From
        // below that is the z = 0 face of the cube, and from the left the x = 0 face.
        const VTVector p = c.anchor.GetPosition(frame, c.eye);
        // Undefined is detected as x above 2.99e38, since FLT_MAX is about 3.4e38.
        if (c.expected.x > 2.99e38f)
            EXPECT_GT(p.x, 2.99e38f) << Show(p);
        else
            EXPECT_TRUE(Near(p, c.expected)) << Show(p);
    }
}

TEST(VTOAnnotationItems, CoordinateNotesUseTheItemPosition) {
    AnnotatedFrame quad({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}}, UnitQuad());
    VTAnnotationNote note;
    note.noteType = VTAnnotationNote::NOTE_COORDINATES;
    note.anchor = ItemAnchor(VTAnnotationAnchor::ELEMENT_NODE, 0, 2);
    // The node anchor shows the untransformed coordinates of node 2, since this quad has no part
    // matrix. The element anchor shows the centroid, and a plain NODE anchor prints bare numbers.
    EXPECT_EQ(Text(note.GetText(quad.frame)), "Node coord: 1 1 0");
    note.anchor = ItemAnchor(VTAnnotationAnchor::ELEMENT, 0);
    EXPECT_EQ(Text(note.GetText(quad.frame)), "Elt. centroid: 0.5 0.5 0");
    note.anchor = ItemAnchor(VTAnnotationAnchor::NODE, 1);
    EXPECT_EQ(Text(note.GetText(quad.frame)), "1 0 0");
}

TEST(VTOAnnotationItems, DistancesAtNodesMeasureTheTrueDisplacement) {
    // Node 1 moves by (0, 0, 4); drawn with the scale factor 2 it shows at
    // (3, 0, 8), but the measured distance from the origin is 5.
    AnnotatedFrame quad({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                        {VTVector(0, 0, 0), VTVector(3, 0, 0), VTVector(3, 1, 0), VTVector(0, 1, 0)});
    // Node 1's drawn position is (3,0,8) at scale 2, so its true displacement is (0,0,4) and its
    // true position (3,0,4). That gives distance sqrt(9 + 16) = 5.
    elementparts::Displace(quad.part, {VTVector(0, 0, 0), VTVector(3, 0, 8), VTVector(3, 1, 0), VTVector(0, 1, 0)},
                           2.0f);
    const VTVector drawnEnd(3, 0, 8);
    struct Case {
        const char* name;
        VTAnnotationAnchor start, end;
        const char* expected;
    };
    // The point-only case keeps the drawn ends: sqrt(9 + 64) = sqrt(73), about 8.544.
    const Case cases[] = {
        {"node to node", ItemAnchor(VTAnnotationAnchor::NODE, 0), ItemAnchor(VTAnnotationAnchor::NODE, 1),
         "5 <x: 3, y: 0, z: 4>"},
        {"point to node", PointAnchor(VTVector(0, 0, 0)), ItemAnchor(VTAnnotationAnchor::NODE, 1),
         "5 <x: 3, y: 0, z: 4>"},
        {"points keep the drawn ends", PointAnchor(VTVector(0, 0, 0)), PointAnchor(drawnEnd),
         "8.544 <x: 3, y: 0, z: 8>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTAnnotationDistance distance;
        distance.start = c.start;
        distance.end = c.end;
        const VTVector s = distance.start.GetPosition(quad.frame, VTVector(0, 0, 10));
        const VTVector t = distance.end.GetPosition(quad.frame, VTVector(0, 0, 10));
        // Both ends resolve to drawn positions in every case. GetText alone replaces node ends by
        // their true positions and leaves point anchors as given.
        ASSERT_TRUE(Near(t, drawnEnd)) << "the drawing uses the scaled geometry " << Show(t);
        EXPECT_EQ(Text(distance.GetText(quad.frame, s, t)), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Picking: an orthographic view 100 units across, so a note's sphere has the
// radius 0.9 and a segment the tolerance 1.

namespace annotationitemstest {

class AnnotationViewTest : public vorntest::ViewFixture {
protected:
    void SetUp() override {
        vorntest::ViewFixture::SetUp();
        // Projection from -50 to 50 gives a world scale of exactly 1 at the origin, as asserted
        // next.
        ASSERT_TRUE(DC()->SetProjection(-100.0f, 100.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                        VTFloatRect(-50.0f, -50.0f, 50.0f, 50.0f), 1));
        ASSERT_FLOAT_EQ(DC()->GetWorldScaleAt(VTVector(0, 0, 0), 0.01f), 1.0f);
    }
    // A ray straight down -z through (x, y) with a direction of length 2.
    VTPickRay Down(float x, float y, bool withView = true) {
        // The ray starts at z = 10 and moves 2 units per step of the parameter, so it reaches z =
        // 0 at parameter 5.
        VTPickRay ray;
        ray.origin = VTVector(x, y, 10);
        ray.direction = VTVector(0, 0, -2);
        ray.view = withView ? &m_view : nullptr;
        return ray;
    }
    const VTVector m_eye{0, 0, 10};
};

}  // namespace annotationitemstest

TEST_F(AnnotationViewTest, NotesAreHitInsideTheirSphere) {
    VTAnnotationNote note;
    note.anchor = PointAnchor(VTVector(0, 0, 0));
    // Pre-set to 5 so the reset to -1 is visible.
    int item = 5;
    VTVector hit;
    float distance = 0.0f;
    ASSERT_TRUE(note.Pick(m_eye, nullptr, Down(0.5f, 0), &item, &hit, &distance));
    EXPECT_EQ(item, -1);
    // At x = 0.5 the sphere of radius 0.9 is entered at z = sqrt(0.56), about 0.748. The parameter
    // is (10 - 0.748) / 2, about 4.626.
    const float entry = std::sqrt(0.81f - 0.25f);
    EXPECT_TRUE(Near(hit, VTVector(0.5f, 0, entry))) << Show(hit);
    EXPECT_NEAR(distance, (10.0f - entry) / 2.0f, 1e-4f) << "the parameter is divided by the direction's length";

    // At 0.95 the ray passes outside the radius of 0.9. A miss sets item to -1, the hit to
    // undefined and the distance to 1e30.
    EXPECT_FALSE(note.Pick(m_eye, nullptr, Down(0.95f, 0), &item, &hit, &distance));
    EXPECT_EQ(item, -1);
    EXPECT_GT(hit.x, 2.99e38f);
    EXPECT_FLOAT_EQ(distance, 1e30f);

    // No view, or an anchor that does not resolve: no hit.
    EXPECT_FALSE(note.Pick(m_eye, nullptr, Down(0, 0, false), &item, &hit, &distance));
    EXPECT_FLOAT_EQ(distance, 1e30f);
    // A NODE anchor with no frame passed in does not resolve, so there is no hit.
    note.anchor.type = VTAnnotationAnchor::NODE;
    EXPECT_FALSE(note.Pick(m_eye, nullptr, Down(0, 0), &item, &hit, &distance));
}

TEST_F(AnnotationViewTest, LinesDistancesAndAnglesAreHitAlongStartToEnd) {
    VTAnnotationLine line;
    line.start = PointAnchor(VTVector(-10, 0, 0));
    line.end = PointAnchor(VTVector(10, 0, 0));
    VTAnnotationDistance distanceAnnotation;
    distanceAnnotation.start = line.start;
    distanceAnnotation.end = line.end;
    // The angle's vertex lies off the start-end segment.
    VTAnnotationAngle angle;
    angle.start = line.start;
    angle.center = PointAnchor(VTVector(0, 10, 0));
    angle.end = line.end;
    struct Case {
        float x, y;
        bool hit;
    };
    // The row at (0,10) sits on the angle's vertex. It still misses, because only the start-end
    // segment is picked.
    const Case cases[] = {{3, 0.9f, true}, {3, -0.9f, true}, {3, 1.1f, false}, {11.5f, 0, false}, {0, 10, false}};
    VTAnnotation* kinds[] = {&line, &distanceAnnotation, &angle};
    for (VTAnnotation* annotation : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(annotation->GetType()) + " at " + std::to_string(c.x) + ", " +
                         std::to_string(c.y));
            int item = 5;
            VTVector hit;
            float distance = 0.0f;
            EXPECT_EQ(annotation->Pick(m_eye, nullptr, Down(c.x, c.y), &item, &hit, &distance), c.hit);
            EXPECT_EQ(item, -1);
            if (c.hit) {
                // The hit is the nearest point on the segment, (x,0,0).
                EXPECT_TRUE(Near(hit, VTVector(c.x, 0, 0))) << Show(hit);
                // 5 is the parameter at which the ray reaches z = 0.
                EXPECT_LT(distance, 5.0f);
            } else {
                EXPECT_FLOAT_EQ(distance, 1e30f);
            }
        }
        int item = 0;
        VTVector hit;
        float distance = 0.0f;
        // Without a view, every kind fails to pick.
        EXPECT_FALSE(annotation->Pick(m_eye, nullptr, Down(3, 0, false), &item, &hit, &distance)) << "no view";
    }
}

// ---------------------------------------------------------------------------
// Clipping the current frame

TEST_F(AnnotationViewTest, ClipCurrentFrameNeedsACurrentFrame) {
    VTPartitionerPlanes planes;
    VTPartitionPlane plane;
    plane.SetPlane(1.0f, 0.0f, 0.0f, -0.5f);
    plane.SetSideFlags(VT_PARTITION_SIDE_NEGATIVE);
    // A single plane flagged for its negative side.
    planes.AddPlane(plane);
    // With no frame set on the view, clipping fails.
    EXPECT_FALSE(m_view.ClipCurrentFrame(planes, 0)) << "no frame set";

    // A box frame set built with argument 0. It is added at index 0 yet gives the view no current
    // frame.
    VTFrameSet* empty = vorntest::MakeFrameSet(vorntest::MakeBox(0, 0, 0, 1, 1, 1), 0);
    ASSERT_EQ(m_view.AddFrameSet(empty), 0);
    ASSERT_EQ(m_view.GetCurrentFrame(), nullptr);
    EXPECT_FALSE(m_view.ClipCurrentFrame(planes, 0)) << "a frame set without frames";
}
