// Annotations: texts of notes and distances, anchors, the manager's list
// operations, setters that clamp, and class-123 groups through the frame set.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "VTOAPIPropertyIDs.h"
#include "VTOAnnotation.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace annotationtest {

// Checks annotation text formatting, anchor placement, clamping setters and the annotation
// manager's list operations, mostly by applying class-123 property groups to a frame set's
// manager. Str turns a VTString into std::string and maps a null GetStr to an empty string, so
// comparisons never see a null pointer. Groups from NewGroup belong to the caller, which deletes
// each one after the manager has applied it. HeldFrameSet holds a reference to one frame set for
// one test. The last test writes groups through one frame set and applies them to a second one to
// show they read back.
std::string Str(const VTString& s) { return s.GetStr() ? s.GetStr() : ""; }

// A class-123 group for annotation `id` of `type`.
VTPropertyGroupAPI* NewGroup(int id, int type) {
    VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
    g->SetClassType(VT_CT_ANNOTATION);
    // User ID 1 carries the annotation ID and user ID 2 its type. User ID 0 is left for the parent
    // ID that GetAllPropertyGroups writes, as the prefix test shows with 6.
    g->SetUserID(1, id);
    g->SetUserID(2, type);
    return g;
}

// A frame set held for the test.
struct HeldFrameSet {
    // fs is set by its member initialiser before this body runs, so AddRef acts on a live frame
    // set. The destructor's Release pairs with it.
    HeldFrameSet() { VTRefCountClass::AddRef(fs); }
    ~HeldFrameSet() { VTRefCountClass::Release(fs); }
    VTFrameSet* fs = new VTFrameSet();
    VTAnnotationManager* Manager() const { return fs->GetAnnotationManager(); }
};

std::vector<int> IDs(const VTAnnotationManager* m) {
    std::vector<int> ids;
    // IDs come in the manager's storage order, not sorted; the lowest-free-ID test relies on this
    // to see {0, 2, 1}.
    for (int i = 0; i < m->GetNumAnnotations(); ++i) ids.push_back(m->GetAnnotation(i)->GetID());
    return ids;
}

}  // namespace annotationtest

using namespace annotationtest;

TEST(VTOAnnotation, NoteTexts) {
    VTAnnotationNote note;
    note.text = "Look here";
    EXPECT_EQ(Str(note.GetText(nullptr)), "Look here");

    note.noteType = VTAnnotationNote::NOTE_COORDINATES;
    note.anchor.type = VTAnnotationAnchor::ELEMENT_NODE;
    const std::string coord = Str(note.GetText(nullptr));
    // rfind from position 0 only matches at the start, so this checks the prefix. Even with a null
    // frame, three numbers follow the 12-character prefix.
    ASSERT_EQ(coord.rfind("Node coord: ", 0), 0u) << coord;
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(std::sscanf(coord.c_str() + 12, "%g %g %g", &x, &y, &z), 3) << coord;

    note.anchor.type = VTAnnotationAnchor::POINT_3D;
    note.anchor.position = VTVector(1, 2.5f, 3);
    // A 3D point prints its coordinates without trailing zeros, e.g. 2.5 rather than 2.500000.
    EXPECT_EQ(Str(note.GetText(nullptr)), "1 2.5 3");

    note.noteType = VTAnnotationNote::NOTE_SCALAR;
    // Scalar notes and the raw type 2 both yield N/A when no frame is given.
    EXPECT_EQ(Str(note.GetText(nullptr)), "N/A");
    note.noteType = 2;
    EXPECT_EQ(Str(note.GetText(nullptr)), "N/A");
}

TEST(VTOAnnotation, DistanceTexts) {
    struct Case {
        bool distance, components;
        const char* expected;
    };
    for (const Case& c : {Case{true, true, "5 <x: 3, y: 4, z: 0>"}, Case{true, false, "5"}, Case{false, false, ""},
                          Case{false, true, "<x: 3, y: 4, z: 0>"}}) {
        VTAnnotationDistance d;
        d.showDistance = c.distance;
        d.showComponents = c.components;
        // From (0,0,0) to (3,4,0) the length is sqrt(9 + 16) = 5 and the components are the
        // differences 3, 4, 0. Each flag adds its part, both together are separated by a space,
        // and with neither the text is empty.
        EXPECT_EQ(Str(d.GetText(nullptr, VTVector(0, 0, 0), VTVector(3, 4, 0))), c.expected);
    }
    VTAnnotationDistance d;
    // With default flags, an endpoint at FLT_MAX yields empty text rather than a number.
    EXPECT_EQ(Str(d.GetText(nullptr, VTVector(0, 0, 0), VTVector(FLT_MAX, 0, 0))), "");
}

TEST(VTOAnnotation, GroupsCreateUpdateAndRefuseUnknownTypes) {
    HeldFrameSet held;
    VTAnnotationManager* m = held.Manager();
    VTPropertyGroupAPI* g = NewGroup(3, VTAnnotation::TYPE_NOTE);
    g->SetString(VT_PS_AN_HYPERLINK, "http://a");
    g->SetString(VT_PS_AN_NOTE_TEXT, "hello");
    g->SetColor(VT_PC_AN_LABEL_BACKGROUND_COLOR, VTColorUbyte(255, 0, 51));
    ASSERT_TRUE(m->ApplyPropertyGroup(*g));
    // Applying the same group again updates annotation 3 in place instead of adding a second one.
    ASSERT_TRUE(m->ApplyPropertyGroup(*g));
    ASSERT_EQ(m->GetNumAnnotations(), 1);
    VTAnnotationNote* note = dynamic_cast<VTAnnotationNote*>(m->GetAnnotation(0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetID(), 3);
    EXPECT_EQ(Str(note->text), "hello");
    EXPECT_EQ(note->GetHyperlinks().GetNumItems(), 2);
    // 51 / 255 = 0.2, so the background colour lands in colors[1] as floats in 0..1.
    EXPECT_FLOAT_EQ(note->GetLabelStyle().colors[1][2], 0.2f);
    delete g;

    VTPropertyGroupAPI* four = NewGroup(8, 4);
    // Type 4 is refused and the list stays at one annotation.
    EXPECT_FALSE(m->ApplyPropertyGroup(*four));
    EXPECT_EQ(m->GetNumAnnotations(), 1);
    delete four;
}

TEST(VTOAnnotation, RemoveAnnotationsByTypeAndCategory) {
    struct Case {
        int type, category;
        std::vector<int> left;
    };
    // IDs 0..3: distance cat 7, note cat 7, distance cat 0, angle cat 0.
    for (const Case& c : {Case{2, -1, {1, 3}}, Case{0, 7, {2, 3}}, Case{-1, -1, {}}, Case{2, 7, {1, 2, 3}}}) {
        HeldFrameSet held;
        VTAnnotationManager* m = held.Manager();
        const int types[4] = {2, 1, 2, 5};
        const int categories[4] = {7, 7, 0, 0};
        for (int i = 0; i < 4; ++i) {
            VTPropertyGroupAPI* g = NewGroup(i, types[i]);
            g->SetInt(VT_PI_AN_CATEGORY_ID, categories[i]);
            ASSERT_TRUE(m->ApplyPropertyGroup(*g));
            delete g;
        }
        // -1 matches any type or category, and so does type 0: (0, 7) removes distance 0 and note
        // 1. (2, -1) removes distances 0 and 2, leaving {1, 3}, while (2, 7) removes only 0.
        m->RemoveAnnotations(c.type, c.category);
        EXPECT_EQ(IDs(m), c.left) << c.type << " " << c.category;
    }
}

TEST(VTOAnnotation, NewAnnotationsGetTheLowestFreeID) {
    HeldFrameSet held;
    VTAnnotationManager* m = held.Manager();
    for (int id : {0, 2}) {
        VTAnnotationLine* line = new VTAnnotationLine();
        line->SetID(id);
        m->AddAnnotation(line);
    }
    // IDs 0 and 2 are taken, so the new line gets ID 1. The returned 2 is its index, since it is
    // appended after the other two.
    ASSERT_EQ(m->AddAnnotation(new VTAnnotationLine()), 2);
    EXPECT_EQ(IDs(m), (std::vector<int>{0, 2, 1}));
}

TEST(VTOAnnotation, AnchorValidInOneFrameOnly) {
    HeldFrameSet held;
    VTFrame* first = held.fs->CreateFrame();
    VTFrame* second = held.fs->CreateFrame();
    ASSERT_TRUE(held.fs->SetFrame(0, first));
    ASSERT_TRUE(held.fs->SetFrame(1, second));
    first->SetFrameID(4);
    second->SetFrameID(5);
    VTAnnotationAnchor anchor;
    anchor.type = VTAnnotationAnchor::POINT_IN_FRAME;
    anchor.key.part.geometryID = 5;
    anchor.position = VTVector(1, 2, 3);
    const VTVector eye(0, 0, 10);
    // A frame-bound point is placed only in the frame whose frame ID equals the anchor's
    // geometryID (5 here), and there its position comes back unchanged.
    EXPECT_FLOAT_EQ(anchor.GetPosition(second, eye).y, 2.0f);
    // In any other frame, or with no frame, x is a value near FLT_MAX that marks the anchor as not
    // placeable.
    EXPECT_GT(anchor.GetPosition(first, eye).x, 2.99e38f);
    EXPECT_GT(anchor.GetPosition(nullptr, eye).x, 2.99e38f);
    anchor.type = VTAnnotationAnchor::POINT_3D;
    // A plain 3D point ignores the frame.
    EXPECT_FLOAT_EQ(anchor.GetPosition(first, eye).z, 3.0f);
}

TEST(VTOAnnotation, AngleSettersClamp) {
    struct Case {
        int width, expectedWidth;
        float arc, expectedArc;
    };
    for (const Case& c : {Case{0, 1, -3, 0}, Case{9, 5, 250, 100}, Case{3, 3, 50, 50}}) {
        VTAnnotationAngle angle;
        angle.SetLineWidth(c.width);
        angle.SetArcPosition(c.arc);
        // One setter drives both lineWidth and arcLineWidth. Widths clamp to 1..5 and arc
        // positions to 0..100, e.g. 9 becomes 5 and -3 becomes 0.
        EXPECT_EQ(angle.GetAttributes().lineWidth, c.expectedWidth);
        EXPECT_EQ(angle.GetAttributes().arcLineWidth, c.expectedWidth);
        EXPECT_FLOAT_EQ(angle.GetAttributes().arcRadius, c.expectedArc);
    }
}

TEST(VTOAnnotation, PrefixAndPostfixGoToTheirOwnProperties) {
    HeldFrameSet held;
    VTAnnotationManager* m = held.Manager();
    VTAnnotationDistance* distance = new VTAnnotationDistance();
    distance->SetPrefix("pre");
    distance->SetPostfix("post");
    m->AddAnnotation(distance);
    VTAnnotationAngle* angle = new VTAnnotationAngle();
    angle->SetPrefix("a<");
    angle->SetPostfix(">b");
    m->AddAnnotation(angle);

    VTPropertyGroupAPI parent;
    // The parent ID 6 is written into each subgroup's user ID 0, and the annotation type into user
    // ID 2.
    ASSERT_TRUE(m->GetAllPropertyGroups(parent, 6));
    ASSERT_EQ(parent.GetNumSubGroups(), 2);
    auto* d = dynamic_cast<VTPropertyGroupAPI*>(parent.GetSubGroup(0));
    auto* a = dynamic_cast<VTPropertyGroupAPI*>(parent.GetSubGroup(1));
    ASSERT_TRUE(d && a);
    EXPECT_EQ(d->GetUserID(0), 6);
    EXPECT_EQ(d->GetUserID(2), VTAnnotation::TYPE_DISTANCE);
    // Distances and angles keep their prefix and postfix under separate property IDs.
    EXPECT_EQ(Str(d->FindProperty(VT_PS_AN_DIST_PREFIX_STRING)->GetString()), "pre");
    EXPECT_EQ(Str(d->FindProperty(VT_PS_AN_DIST_POSTFIX_STRING)->GetString()), "post");
    EXPECT_EQ(Str(a->FindProperty(VT_PS_AN_ANGLE_PREFIX_STRING)->GetString()), "a<");
    EXPECT_EQ(Str(a->FindProperty(VT_PS_AN_ANGLE_POSTFIX_STRING)->GetString()), ">b");

    // The frame set writes them and a fresh one reads them back.
    VTPropertyGroupAPI all;
    ASSERT_TRUE(held.fs->GetAllPropertyGroups(all));
    HeldFrameSet copy;
    ASSERT_TRUE(copy.fs->ApplyAllPropertyGroups(all));
    ASSERT_EQ(copy.Manager()->GetNumAnnotations(), 2);
    auto* read = dynamic_cast<VTAnnotationAngle*>(copy.Manager()->GetAnnotation(1));
    ASSERT_NE(read, nullptr);
    // The postfix reads back as the angle's suffix, and the read angle has degrees off.
    EXPECT_EQ(Str(read->GetAttributes().suffix), ">b");
    EXPECT_FALSE(read->GetAttributes().degrees);
}
