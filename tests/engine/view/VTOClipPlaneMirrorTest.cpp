// Clip planes (OpenGL plane numbering, pick-ray limits, groups), the mirror
// handler's copies and groups, set colours and the material record.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOClipPlane.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetSetAttributes.h"
#include "VTOMaterial.h"
#include "VTOMirrorHandler.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "ViewTestSupport.h"

namespace clipmirrortest {

// Checks clip planes against a live OpenGL context, along with the mirror handler's reflection
// matrices and property groups, palette colours and material loading. ClipGLTest extends the
// centred context fixture with helpers that read back clip-plane equations and switches. Another
// helper draws a full-view white quad under the manager's planes and counts its lit pixels. Its
// SetUp switches every OpenGL clip plane off, so state left by earlier tests cannot leak into the
// enabled-plane checks. The other tests work on clip-plane managers, mirror handlers and frame
// sets directly, holding frame sets with AddRef and Release and writing groups from one frame set
// to apply them to a fresh one.
class ClipGLTest : public vorntest::CentredContextTest {
protected:
    void SetUp() override {
        vorntest::CentredContextTest::SetUp();
        for (int i = 0; i < MaxPlanes(); ++i) glDisable(GLenum(GL_CLIP_PLANE0 + i));
    }

    static int MaxPlanes() {
        GLint n = 0;
        glGetIntegerv(GL_MAX_CLIP_PLANES, &n);
        return n;
    }
    static std::vector<double> Equation(int n) {
        std::vector<double> eq(4, 0.0);
        // Plane n is numbered from GL_CLIP_PLANE0. OpenGL returns the equation as doubles, so the
        // comparisons use double vectors.
        glGetClipPlane(GLenum(GL_CLIP_PLANE0 + n), eq.data());
        return eq;
    }
    static std::vector<bool> EnabledPlanes() {
        std::vector<bool> on;
        for (int i = 0; i < MaxPlanes(); ++i) on.push_back(glIsEnabled(GLenum(GL_CLIP_PLANE0 + i)) == GL_TRUE);
        return on;
    }
    // Adds a plane with the equation and switch; returns it.
    static VTClipPlane* Add(VTClipPlaneManager& m, int id, float a, float b, float c, float d, bool on) {
        // AddClipPlane returns the plane's index in the manager's list, not its ID; -1 asks for
        // the lowest free ID.
        const int index = m.AddClipPlane(id);
        VTClipPlane* plane = m.GetClipPlane(index);
        plane->SetEquation(a, b, c, d);
        plane->SetEnabled(on);
        return plane;
    }
    // Lit pixels of a white quad over the whole view, drawn under the planes.
    int LitPixelsOfQuad(const VTClipPlaneManager& m) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With lighting and depth test off the quad stays flat white, whatever the lights or depth
        // buffer hold.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        // Planes are switched on only around the quad and off again before the read, so the next
        // check starts with every plane disabled.
        m.EnableClipPlanes(&m_dc, true);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(-32, -32, 0);
        glVertex3f(32, -32, 0);
        glVertex3f(32, 32, 0);
        glVertex3f(-32, 32, 0);
        glEnd();
        m.EnableClipPlanes(&m_dc, false);
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        // Only red is checked: lit pixels are white and cleared ones black, so > 128 separates
        // them.
        for (int i = 0; i < kSize * kSize; ++i) lit += rgba[i * 4] > 128;
        return lit;
    }
};

VTVector Apply(const VTMatrix4& m, VTVector p) {
    p.Transform(m);
    return p;
}

}  // namespace clipmirrortest

using namespace clipmirrortest;

TEST_F(ClipGLTest, EnabledPlanesTakeOpenGLPlanesInListOrder) {
    VTClipPlaneManager m;
    Add(m, -1, 1, 0, 0, 1, true);   // P1
    Add(m, -1, 0, 1, 0, 2, false);  // P2
    Add(m, -1, 0, 0, 1, 3, true);   // P3
    // Enabled planes get consecutive OpenGL numbers in list order: P1 gets plane 0, P3 plane 1,
    // and the disabled P2 none.
    ASSERT_TRUE(m.EnableClipPlanes(&m_dc, true));
    EXPECT_EQ(Equation(0), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(Equation(1), (std::vector<double>{0, 0, 1, 3}));
    std::vector<bool> expected(MaxPlanes(), false);
    expected[0] = expected[1] = true;
    EXPECT_EQ(EnabledPlanes(), expected);

    // The disabled plane has no OpenGL plane: switching it changes nothing.
    EXPECT_FALSE(m.EnableClipPlane(&m_dc, 1, false));
    EXPECT_FALSE(m.EnableClipPlane(&m_dc, 7, false));
    EXPECT_EQ(EnabledPlanes(), expected);
    // P3 off and on again restores what the whole switch set.
    EXPECT_TRUE(m.EnableClipPlane(&m_dc, 2, false));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(m.EnableClipPlane(&m_dc, 2, true));
    EXPECT_EQ(EnabledPlanes(), expected);

    EXPECT_TRUE(m.EnableClipPlanes(&m_dc, false));
    EXPECT_EQ(EnabledPlanes(), std::vector<bool>(MaxPlanes(), false));
}

TEST_F(ClipGLTest, PlanesBeyondTheOpenGLMaximumAreIgnored) {
    VTClipPlaneManager m;
    const int max = MaxPlanes();
    ASSERT_GE(max, 6);
    for (int i = 0; i <= max; ++i) Add(m, -1, 1, 0, 0, float(i), true);
    // All max + 1 planes are enabled, so the free count max - (max + 1) is negative.
    EXPECT_LE(m.GetNumFreeClipPlanes(), -1);
    EXPECT_TRUE(m.EnableClipPlanes(&m_dc, true));
    EXPECT_EQ(EnabledPlanes(), std::vector<bool>(max, true));
    // Plane i carries d = i, so the last OpenGL plane holds the plane at index max - 1.
    EXPECT_EQ(Equation(max - 1)[3], double(max - 1));
    // The surplus plane has no number.
    EXPECT_FALSE(m.EnableClipPlane(&m_dc, max, true));
    EXPECT_TRUE(m.EnableClipPlanes(&m_dc, false));
}

TEST_F(ClipGLTest, NoEnabledPlaneChangesNoOpenGLState) {
    VTClipPlaneManager m;
    // An empty manager leaves every OpenGL plane free.
    EXPECT_EQ(m.GetNumFreeClipPlanes(), MaxPlanes());
    Add(m, -1, 1, 0, 0, 0, false);
    // A plane some other code switched on stays as it is.
    glEnable(GL_CLIP_PLANE0);
    // With no enabled plane, both switches return false and leave GL_CLIP_PLANE0 as the other code
    // set it.
    EXPECT_FALSE(m.EnableClipPlanes(&m_dc, true));
    EXPECT_FALSE(m.EnableClipPlanes(&m_dc, false));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    glDisable(GL_CLIP_PLANE0);
}

TEST_F(ClipGLTest, ANewPlaneClipsNothingAndAPlaneBlanksHalfAQuad) {
    VTClipPlaneManager m;
    ASSERT_EQ(m.AddClipPlane(-1), 0);
    const float* eq = m.GetClipPlane(0)->GetEquation();
    // A new plane starts enabled with the zero equation. Since 0x + 0y + 0z + 0 >= 0 holds
    // everywhere, the whole quad stays lit.
    EXPECT_EQ(std::vector<float>(eq, eq + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(m.GetClipPlane(0)->IsEnabled());
    EXPECT_EQ(LitPixelsOfQuad(m), kSize * kSize);
    // Keep x >= 0: the left half goes.
    m.GetClipPlane(0)->SetEquation(1, 0, 0, 0);
    // x >= 0 keeps the right half of the view: kSize * kSize / 2 pixels.
    EXPECT_EQ(LitPixelsOfQuad(m), kSize * kSize / 2);
}

TEST(VTOClipPlane, AddClipPlaneGivesTheLowestFreeID) {
    struct Case {
        std::vector<int> ids;
        int expected;
    };
    for (const Case& c : {Case{{0, 1, 3}, 2}, Case{{0, 1, 2}, 3}, Case{{}, 0}, Case{{4}, 0}}) {
        VTClipPlaneManager m;
        for (int id : c.ids) m.AddClipPlane(id);
        const int index = m.AddClipPlane(-1);
        // The new plane is appended, so its index is the count of planes before it. Its ID is the
        // lowest one not in use, e.g. 2 in {0, 1, 3} and 0 in {4}.
        ASSERT_EQ(index, int(c.ids.size()));
        EXPECT_EQ(m.GetClipPlane(index)->GetID(), c.expected);
    }
}

TEST(VTOClipPlane, ClipDistancesOfThePlaneZZero) {
    struct Case {
        VTVector origin, direction;
        float farIn, nearIn;
        float farOut, nearOut;
    };
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, -1}, 1, 1, 5, FLT_MAX},   // leaves the kept side at 5
        {{0, 0, -5}, {0, 0, 1}, 1, 1, FLT_MAX, 5},   // enters it at 5
        {{0, 0, 5}, {0, 0, -1}, 0, 0, 0, 0},         // limits not wanted
        {{0, 0, -5}, {0, 0, 1}, 0, 1, 0, 5},
        {{0, 0, 5}, {0, 0, -1}, 1, 0, 5, 0},
        {{0, 0, 5}, {1, 0, 0}, 1, 1, FLT_MAX, FLT_MAX},  // parallel
    };
    VTClipPlaneManager m;
    // The plane z = 0, keeping z >= 0.
    m.GetClipPlane(m.AddClipPlane(-1))->SetEquation(0, 0, 1, 0);
    for (const Case& c : cases) {
        VTPickRay ray;
        ray.origin = c.origin;
        ray.direction = c.direction;
        float farLimit = c.farIn, nearLimit = c.nearIn;
        // A limit passed in as 0 is not wanted and stays 0. A nonzero one becomes the ray distance
        // where the ray leaves the kept side (far) or enters it (near), or FLT_MAX when the plane
        // does not bound it. From z = 5 heading down, the ray leaves at 5, so far is 5 and near is
        // FLT_MAX; a ray parallel to the plane gets FLT_MAX for both.
        EXPECT_TRUE(m.GetClipDistances(ray, &farLimit, &nearLimit));
        EXPECT_FLOAT_EQ(farLimit, c.farOut);
        EXPECT_FLOAT_EQ(nearLimit, c.nearOut);
    }
}

TEST(VTOClipPlane, GroupsReadOnlyWhatIsPresentAndWriteEverything) {
    VTClipPlane plane(3);
    plane.SetEquation(1, 2, 3, 4);
    plane.SetEnabled(false);
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_CLIPPING_SETTINGS);
    group.SetFloat(VT_PF_CS_PLANE_B, 9);
    EXPECT_TRUE(plane.ApplyPropertyGroup(group));
    const float* eq = plane.GetEquation();
    // Only B was present, so 9 replaces 2 while the other coefficients and the switch keep their
    // values.
    EXPECT_EQ(std::vector<float>(eq, eq + 4), (std::vector<float>{1, 9, 3, 4}));
    EXPECT_FALSE(plane.IsEnabled());
    group.SetBool(VT_PB_CS_ENABLE_PLANE, true);
    plane.ApplyPropertyGroup(group);
    EXPECT_TRUE(plane.IsEnabled());

    VTPropertyGroupAPI out;
    ASSERT_TRUE(plane.GetPropertyGroup(out, 5));
    EXPECT_EQ(out.GetClassType(), VT_CT_CLIPPING_SETTINGS);
    ASSERT_GE(out.GetNumUserIDs(), 2);
    // User ID 0 is the parent ID passed in, and user ID 1 the plane's own ID.
    EXPECT_EQ(out.GetUserID(0), 5);
    EXPECT_EQ(out.GetUserID(1), 3);
    // All five properties are written, although the group read in held only two.
    EXPECT_EQ(out.GetNumProperties(), 5);
    EXPECT_FLOAT_EQ(out.GetFloat(VT_PF_CS_PLANE_D, 0), 4.0f);
}

// --- mirroring --------------------------------------------------------------

TEST(VTOMirrorHandler, MirroredCopies) {
    VTMirrorHandler h;
    std::vector<int> mirrored;
    for (int n = 0; n < 10; ++n)
        if (h.IsMirroredCopy(n)) mirrored.push_back(n);
    // Mirrored copies come in pairs: every n with (n / 2) even, so 0, 1, 4, 5, 8, 9 but not 2, 3,
    // 6, 7.
    EXPECT_EQ(mirrored, (std::vector<int>{0, 1, 4, 5, 8, 9}));
    h.SetReflective(false);
    // With reflection off, no copy is mirrored.
    for (int n = 0; n < 10; ++n) EXPECT_FALSE(h.IsMirroredCopy(n));
}

TEST(VTOMirrorHandler, MasterPlaneReflection) {
    VTMirrorHandler h;
    VTMatrix4 m;
    // No master plane has been set yet, so there is no matrix.
    EXPECT_FALSE(h.GetPlaneMirrorMatrix(&m));
    const float master[4] = {1, 0, 0, -2};
    h.SetMasterPlane(master);
    ASSERT_TRUE(h.GetPlaneMirrorMatrix(&m));
    // The master plane is x - 2 = 0. The origin lies 2 from it and lands 2 beyond it, at x = 4.
    const VTVector p = Apply(m, VTVector(0, 0, 0));
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST(VTOMirrorHandler, ThreePassesAboutTheDefaultPlanesGiveTheFourQuadrants) {
    VTMirrorHandler h;
    // Where (1, 2, 3) goes with each copy.
    const VTVector expected[3] = {{-1, 2, 3}, {1, 2, -3}, {-1, 2, -3}};
    for (int n = 0; n < 3; ++n) {
        VTMatrix4 m;
        // With the default planes, copy 0 negates x, copy 1 negates z and copy 2 both, e.g. (1, 2,
        // 3) goes to (-1, 2, -3).
        ASSERT_TRUE(h.GetRotationCopyMatrix(n, &m)) << n;
        const VTVector p = Apply(m, VTVector(1, 2, 3));
        EXPECT_NEAR(p.x, expected[n].x, 1e-4f) << n;
        EXPECT_NEAR(p.y, expected[n].y, 1e-4f) << n;
        EXPECT_NEAR(p.z, expected[n].z, 1e-4f) << n;
    }
}

TEST(VTOMirrorHandler, ParallelPlanesFailAtCopyTwo) {
    VTMirrorHandler h;
    const float plane2[4] = {1, 0, 0, -2};
    h.SetPlane2(plane2);
    VTMatrix4 m;
    EXPECT_TRUE(h.GetRotationCopyMatrix(0, &m));
    EXPECT_TRUE(h.GetRotationCopyMatrix(1, &m));
    // Plane 2 is now x = 2, parallel to the x = 0 plane that copy 0 reflects in. The combined copy
    // 2 fails while copies 0 and 1 still succeed.
    EXPECT_FALSE(h.GetRotationCopyMatrix(2, &m));
    const VTVector p = Apply(m, VTVector(1, 2, 3));
    // After the failure, m leaves (1, 2, 3) unmoved in x and z.
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST(VTOMirrorHandler, PassCountsFromFilesNeverOverflow) {
    struct Case {
        int passes;
        int copies;
    };
    VTMirrorHandler h;
    h.SetEnabled(true);
    for (const Case& c : {Case{-5, 1}, Case{INT_MIN, 1}, Case{0, 1}, Case{3, 4}, Case{INT_MAX, INT_MAX}}) {
        VTPropertyGroupAPI group;
        group.SetClassType(VT_CT_MIRROR_SETTINGS);
        // Odd pass counts go under VT_PI_MI_NUM_PASSES and even ones under 16003, so both IDs are
        // read. -5 % 2 is -1, which counts as odd.
        group.SetInt(c.passes % 2 ? VT_PI_MI_NUM_PASSES : 16003, c.passes);
        h.ApplyPropertyGroup(group);
        // Copies are passes + 1, e.g. 3 gives 4. Counts below 1 (-5, 0, INT_MIN) give 1 copy, and
        // INT_MAX stays INT_MAX instead of overflowing.
        EXPECT_EQ(h.GetNumCopies(), c.copies) << c.passes;
    }
}

TEST(VTOMirrorHandler, OlderNumberingWinsAndOrientationsAreRecomputed) {
    VTMirrorHandler h;
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_MIRROR_SETTINGS);
    // 16006 before or after 17006: the older number wins either way.
    group.SetFloat(16006, 0.0f);
    group.SetFloat(VT_PF_MI_PLANE_1_A, 3);
    group.SetFloat(VT_PF_MI_PLANE_1_B, 1);
    group.SetFloat(VT_PF_MI_PLANE_2_A, 5);
    group.SetFloat(16010, 7);
    ASSERT_TRUE(h.ApplyPropertyGroup(group));
    // 16006 gives plane 1's first coefficient as 0 over the 3 from PLANE_1_A, and 16010 gives
    // plane 2's as 7 over 5.
    EXPECT_FLOAT_EQ(h.GetPlane1()[0], 0.0f);
    EXPECT_FLOAT_EQ(h.GetPlane2()[0], 7.0f);
    // Plane 1 is now y = 0: its direction is x.
    EXPECT_FLOAT_EQ(h.GetOrientation1().x, 1.0f);
    EXPECT_FLOAT_EQ(h.GetOrientation1().y, 0.0f);
    EXPECT_FLOAT_EQ(h.GetOrientation1().z, 0.0f);
    // The plane x = 0 gets y.
    VTPropertyGroupAPI back;
    back.SetClassType(VT_CT_MIRROR_SETTINGS);
    back.SetFloat(VT_PF_MI_PLANE_1_A, 1);
    back.SetFloat(VT_PF_MI_PLANE_1_B, 0);
    h.ApplyPropertyGroup(back);
    EXPECT_FLOAT_EQ(h.GetOrientation1().y, 1.0f);
    // An orientation in the group replaces the computed one; later of a pair
    // wins.
    back.SetBool(VT_PB_MI_ENABLE_MIRRORING, true);
    back.SetBool(16001, false);
    back.SetVector(VT_PV_MI_ORIETATION_PLANE_1, VTVector(0, 0, 1));
    h.ApplyPropertyGroup(back);
    // ENABLE_MIRRORING is set true and then 16001 false; the later one wins, so mirroring is off.
    EXPECT_FALSE(h.IsEnabled());
    EXPECT_FLOAT_EQ(h.GetOrientation1().z, 1.0f);
}

TEST(VTOMirrorHandler, AWrittenGroupReproducesTheHandlerOnAFreshFrameSet) {
    VTFrameSet* source = new VTFrameSet();
    VTRefCountClass::AddRef(source);
    VTMirrorHandler* h = source->GetMirrorHandler();
    VTPropertyGroupAPI settings;
    settings.SetClassType(VT_CT_MIRROR_SETTINGS);
    settings.SetBool(VT_PB_MI_ENABLE_MIRRORING, true);
    settings.SetBool(VT_PB_MI_REFLECTIVE_SYMMETRY, false);
    settings.SetInt(VT_PI_MI_NUM_PASSES, 5);
    settings.SetBool(VT_PB_MI_SHOW_PLANE_2, true);
    settings.SetFloat(VT_PF_MI_PLANE_1_B, 2);
    settings.SetFloat(VT_PF_MI_MASTER_PLANE_C, 1);
    settings.SetFloat(VT_PF_MI_MASTER_PLANE_D, -3);
    settings.SetBool(VT_PB_MI_SHOW_MASTER_PLANE, true);
    settings.SetFloat(VT_PF_MI_ARROW_SIZE, 2.5f);
    settings.SetVector(VT_PV_MI_ORIETATION_PLANE_2, VTVector(0, 1, 0));
    ASSERT_TRUE(h->ApplyPropertyGroup(settings));

    VTPropertyGroupAPI collection;
    ASSERT_TRUE(source->GetAllPropertyGroups(collection));
    VTFrameSet* copy = new VTFrameSet();
    VTRefCountClass::AddRef(copy);
    ASSERT_TRUE(copy->ApplyAllPropertyGroups(collection));
    VTPropertyGroupAPI a, b;
    h->GetPropertyGroup(a, 0);
    copy->GetMirrorHandler()->GetPropertyGroup(b, 0);
    // The handler writes 21 properties, and the copy writes the same IDs in the same order with
    // equal values.
    ASSERT_EQ(a.GetNumProperties(), 21);
    ASSERT_EQ(a.GetNumProperties(), b.GetNumProperties());
    for (int i = 0; i < a.GetNumProperties(); ++i) {
        EXPECT_EQ(a.GetProperty(i)->GetID(), b.GetProperty(i)->GetID());
        EXPECT_FALSE(*a.GetProperty(i) != *b.GetProperty(i)) << a.GetProperty(i)->GetID();
    }
    // In the copy, 5 passes still give 6 copies.
    EXPECT_EQ(copy->GetMirrorHandler()->GetNumCopies(), 6);
    VTRefCountClass::Release(copy);
    VTRefCountClass::Release(source);
}

// --- clip planes through the frame set ---------------------------------------

TEST(VTOClipPlane, FrameSetGroupsCreateAndWriteOnePlaneEach) {
    VTFrameSet* fs = new VTFrameSet();
    VTRefCountClass::AddRef(fs);
    VTPropertyGroupAPI collection;
    for (int id : {4, 1}) {
        VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
        g->SetClassType(VT_CT_CLIPPING_SETTINGS);
        g->SetUserID(1, id);
        g->SetFloat(VT_PF_CS_PLANE_A, float(id));
        collection.AddSubGroupAutoID(g);
    }
    ASSERT_TRUE(fs->ApplyAllPropertyGroups(collection));
    VTClipPlaneManager* m = fs->GetClipPlaneManager();
    ASSERT_EQ(m->GetNumClipPlanes(), 2);
    // Planes are kept in the order their groups came, 4 before 1, and plane 1 got A = 1.
    EXPECT_EQ(m->GetClipPlane(0)->GetID(), 4);
    EXPECT_FLOAT_EQ(m->GetClipPlane(1)->GetEquation()[0], 1.0f);
    // Applied again: the same planes, no new ones.
    ASSERT_TRUE(fs->ApplyAllPropertyGroups(collection));
    EXPECT_EQ(m->GetNumClipPlanes(), 2);

    VTPropertyGroupAPI written;
    ASSERT_TRUE(fs->GetAllPropertyGroups(written));
    std::vector<int> planeIDs;
    for (int i = 0; i < written.GetNumSubGroups(); ++i) {
        auto* g = dynamic_cast<VTPropertyGroupAPI*>(written.GetSubGroup(i));
        if (g && g->GetClassType() == VT_CT_CLIPPING_SETTINGS) planeIDs.push_back(g->GetUserID(1));
    }
    // Written groups keep that order and carry the plane ID back in user ID 1.
    EXPECT_EQ(planeIDs, (std::vector<int>{4, 1}));

    // A negative plane ID fails.
    VTPropertyGroupAPI bad;
    VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
    g->SetClassType(VT_CT_CLIPPING_SETTINGS);
    g->SetUserID(1, -2);
    bad.AddSubGroupAutoID(g);
    EXPECT_FALSE(fs->ApplyAllPropertyGroups(bad));
    VTRefCountClass::Release(fs);
}

// --- set colours and materials ----------------------------------------------

TEST(VTOFrameSetSetAttributes, DefaultColoursWrapTheThirteenColourPalette) {
    struct Case {
        int index;
        VTColorUbyte rgb;
    };
    // The palette has 13 colours, so 13 wraps to index 0 (red) and 14 to 1 (green). -1 also gives
    // red, not index 12's grey.
    for (const Case& c : {Case{13, {255, 0, 0}}, Case{14, {0, 255, 0}}, Case{-1, {255, 0, 0}}, Case{12, {200, 200, 200}}}) {
        VTFrameSetSetAttributes a;
        a.SetDefaultColor(c.index);
        EXPECT_EQ(a.GetColor().red, c.rgb.red) << c.index;
        EXPECT_EQ(a.GetColor().green, c.rgb.green) << c.index;
        EXPECT_EQ(a.GetColor().blue, c.rgb.blue) << c.index;
    }
}

TEST_F(ClipGLTest, MaterialLoadsOneOrBothFaces) {
    auto read = [](GLenum face, GLenum what) {
        std::vector<float> v(4, -1.0f);
        glGetMaterialfv(face, what, v.data());
        return v;
    };
    // Something else on both faces first.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Grey goes on both faces first, so the checks show that Apply overwrote it.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);

    VTMaterial material;
    material.front.diffuse[3] = 0.25f;
    // SetColor turns 0..255 into floats, so 51 becomes 0.2. It fills ambient and diffuse colour on
    // both faces but keeps the diffuse alpha of 0.25 set above.
    material.SetColor(255, 0, 51);
    material.SetSpecularColor(0, 255, 0);
    EXPECT_FLOAT_EQ(material.back.ambient[2], 0.2f);
    EXPECT_FLOAT_EQ(material.front.diffuse[3], 0.25f);
    EXPECT_FLOAT_EQ(material.back.specular[1], 1.0f);

    material.back.diffuse[0] = 0.0f;  // ignored without different faces
    // Without differentFrontAndBack, the front values load onto both faces and replace the grey,
    // so the back shows the front's diffuse and its own 0 is unused.
    material.Apply();
    EXPECT_EQ(read(GL_FRONT, GL_DIFFUSE), (std::vector<float>{1.0f, 0.0f, 0.2f, 0.25f}));
    EXPECT_EQ(read(GL_BACK, GL_DIFFUSE), (std::vector<float>{1.0f, 0.0f, 0.2f, 0.25f}));
    EXPECT_EQ(read(GL_BACK, GL_SPECULAR), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));

    material.differentFrontAndBack = true;
    // With different faces, each side loads its own record: back diffuse red is now 0, while front
    // stays 1.
    material.Apply();
    EXPECT_FLOAT_EQ(read(GL_BACK, GL_DIFFUSE)[0], 0.0f);
    EXPECT_FLOAT_EQ(read(GL_FRONT, GL_DIFFUSE)[0], 1.0f);
}
