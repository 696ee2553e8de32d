/*
 * Tests beam cross sections made by type code: how they lay out their values (two offsets, then
 * the shape values), name them, report extent, scale and build frames. It then draws sections and
 * the arrow, cone and tube primitives into a 60 x 60 off-screen orthographic picture and checks
 * whether pixels are lit at chosen model points. Separate tests cover the element expansion
 * manager: how it looks up each element's section, its defaults outside the table, its
 * single-expansion mode and its largest extent. Each drawing test calls Begin before it draws and
 * skips itself when no off-screen OpenGL context exists.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOArray.h"
#include "VTODrawPrimitives.h"
#include "VTOElementExpansion.h"

namespace {

// A 60 x 60 picture of the square -3..3 seen along -z (10 pixels per unit),
// white on black, lighting off.
class SectionPicture {
public:
    SectionPicture() : gl(60, 60) {}

    // Begin must run before each drawing, because it clears the picture and resets the matrices.
    // It returns false when the context could not be made.
    bool Begin() {
        if (!gl.IsValid()) return false;
        glViewport(0, 0, 60, 60);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3ub(255, 255, 255);
        return true;
    }
    // Lit pixels, row by row from the bottom.
    std::vector<bool> Mask() {
        // glFinish makes sure drawing has completed before the pixels are read.
        glFinish();
        std::vector<unsigned char> px = gl.ReadPixels();
        std::vector<bool> m(60 * 60);
        // A pixel counts as lit when its red byte, the first of three, is above 128.
        for (int i = 0; i < 60 * 60; i++) m[i] = px[3 * i] > 128;
        return m;
    }
    // Whether the pixel at model point (x, y) is lit.
    static bool At(const std::vector<bool>& m, float x, float y) {
        // Each model unit is 10 pixels. For example, x = 1.25 gives column floor(42.5) = 42. There
        // is no bounds check, so points must lie in [-3, 3).
        int px = int(std::floor((x + 3) * 10)), py = int(std::floor((y + 3) * 10));
        return m[py * 60 + px];
    }
    static std::vector<bool> MirrorX(const std::vector<bool>& m) {
        std::vector<bool> r(m.size());
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 60; x++) r[y * 60 + x] = m[y * 60 + 59 - x];
        return r;
    }
    static int Count(const std::vector<bool>& m) {
        int n = 0;
        for (bool b : m) n += b;
        return n;
    }

    vorntest::OffscreenGL gl;
};

VTFloatArray MakeFloats(std::initializer_list<float> v) {
    VTFloatArray a;
    int i = 0;
    // Fills consecutive items starting at index 0.
    for (float f : v) a.Set(i++, f);
    return a;
}

// Draws a section end-on: the member runs along +z through the origin and
// the orientation (0, 1, 0) puts the section's width along x and its height
// along y.
void DrawEndOn(const VTBeamCrossSection& s) {
    const VTVector o(0, 1, 0), zero(0, 0, 0);
    // The call draws a member one unit long, from z = -1 to z = 1, with zero offset vectors and a
    // scale of 1.
    s.DrawSegment(o, VTVector(0, 0, -1), VTVector(0, 0, 1), zero, zero, 1.0f, false, nullptr, 0, 0);
}

}  // namespace

TEST(VTBeamCrossSection, EverySectionHasItsValuesNamesAndExtent) {
    struct Case {
        int code;
        // numValues counts two offsets plus the shape values, so names has two fewer entries than
        // numValues.
        int numValues;  // with the two offsets
        std::vector<std::string> names;
        // GetExtent gives -1 for rows the test does not expect to report a size. Row 3 gives 0.5
        // for a diameter of 1, and row 1 gives 1.
        float extentOf1To9;  // GetExtent after SetValues(0, 0, 1, 2, 3, ...)
    } cases[] = {
        {0, 8, {"Height", "WidthTop", "ThicknessTop", "ThicknessWeb", "WidthBottom", "ThicknessBottom"}, -1},
        {1, 4, {"OuterDiameter", "Thickness"}, 1},
        {2, 7, {"Height", "Width", "ThicknessTop", "ThicknessWebs", "ThicknessBottom"}, -1},
        {3, 3, {"OuterDiameter"}, 0.5f},
        {4, 7, {"Height", "Width", "ThicknessWeb", "ThicknessFlange", "Orientation"}, -1},
        {5, 7, {"Height", "Width", "ThicknessWeb", "ThicknessFlange", "Orientation"}, -1},
        {6, 5, {"Height", "WidthTop", "WidthBottom"}, -1},
        {7, 10, {"Height", "ThicknessWeb", "WidthTop", "WidthTopPos", "ThicknessTop", "WidthBottom",
                 "WidthBottomPos", "ThicknessBottom"}, -1},
        {8, 4, {"OuterDiameter1", "OuterDiameter2"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<VTBeamCrossSection> s(VTBeamCrossSection::CreateByTypeCode(c.code));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetTypeCode(), c.code);
        EXPECT_EQ(s->GetDisabled(), 0);
        VTFloatArray set;
        set.Set(0, -0.5f);
        set.Set(1, 0.25f);
        // The set values are offsets -0.5 and 0.25, followed by 1, 2, 3 and so on for the shape
        // values.
        for (int i = 2; i < c.numValues; i++) set.Set(i, float(i - 1));
        // Too few values: refused, nothing changed.
        VTFloatArray shortSet;
        // This set is one value short. It is refused, and afterwards the offsets and all shape
        // values are still 0.
        for (int i = 0; i < c.numValues - 1; i++) shortSet.Set(i, 99.0f);
        EXPECT_FALSE(s->SetValues(shortSet));
        EXPECT_EQ(s->GetOffsetY(), 0.0f);
        VTFloatArray out;
        s->GetValues(&out);
        for (int i = 0; i < out.GetNumItems(); i++) EXPECT_EQ(out[i], 0.0f);

        ASSERT_TRUE(s->SetValues(set));
        EXPECT_FLOAT_EQ(s->GetExtent(), c.extentOf1To9);
        VTStringArray names;
        VTFloatArray values;
        // The existing "before" entry stays in place, and the names are appended after it: offsets
        // first, then the shape names.
        names.Set(0, "before");
        s->GetNamesAndValues(&names, &values);
        ASSERT_EQ(names.GetNumItems(), 1 + c.numValues);
        EXPECT_EQ(std::string(names[1].GetStr()), "OffsetY");
        EXPECT_EQ(std::string(names[2].GetStr()), "OffsetZ");
        for (size_t i = 0; i < c.names.size(); i++) EXPECT_EQ(std::string(names[3 + int(i)].GetStr()), c.names[i]);
        ASSERT_EQ(values.GetNumItems(), c.numValues);
        for (int i = 0; i < c.numValues; i++) EXPECT_EQ(values[i], set[i]) << i;
        s->GetValues(&out);
        // GetValues leaves out the two offsets, so it starts with the first shape value, 1.
        ASSERT_EQ(out.GetNumItems(), c.numValues - 2);
        EXPECT_EQ(out[0], 1.0f);
    }
    // The test expects null for type codes outside 0 to 8, checked here at -999 and 9.
    EXPECT_EQ(VTBeamCrossSection::CreateByTypeCode(-999), nullptr);
    EXPECT_EQ(VTBeamCrossSection::CreateByTypeCode(9), nullptr);
}

TEST(VTBeamCrossSection, ScalingAnLDoublesAllButTheOrientation) {
    VTBeamCrossSectionL l;
    // The values give offsets 0.5 and -1, height 4, width 3, thicknesses 0.5 and 0.25, and
    // orientation 1.9.
    ASSERT_TRUE(l.SetValues(MakeFloats({0.5f, -1, 4, 3, 0.5f, 0.25f, 1.9f})));
    EXPECT_EQ(l.GetOrientationCode(), 1);  // truncated
    // A scale of 2 doubles the four sizes to 8, 6, 1 and 0.5, and the offsets to 1 and -2. The
    // orientation code stays 1.
    l.Scale(2.0f);
    VTFloatArray v;
    l.GetValues(&v);
    ASSERT_EQ(v.GetNumItems(), 5);
    EXPECT_EQ(v[0], 8);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], 0.5f);
    EXPECT_EQ(v[4], 1);
    EXPECT_EQ(l.GetOffsetY(), 1);
    EXPECT_EQ(l.GetOffsetZ(), -2);
}

TEST(VTBeamCrossSection, PipeWithHalfDiameterWallIsSolid) {
    VTBeamCrossSectionPipe p;
    // With outer diameter 2 and wall thickness 1, the inner radius is 0 and the extent is 2.
    ASSERT_TRUE(p.SetValues(MakeFloats({0, 0, 2, 1})));
    EXPECT_EQ(p.GetInnerRadius(), 0.0f);
    EXPECT_EQ(p.GetExtent(), 2.0f);
}

TEST(VTBeamCrossSection, OrientationAlongTheMemberGivesAFlatSection) {
    VTBeamCrossSectionBox b;
    ASSERT_TRUE(b.SetValues(MakeFloats({0, 0, 2, 2, 0.2f, 0.2f, 0.2f})));
    const VTVector zero(0, 0, 0);
    // When the orientation runs along the member, both cross-section axes come out as zero
    // vectors.
    VTBeamCrossSection::Frame f = b.ComputeFrame(VTVector(1, 0, 0), VTVector(0, 0, 0), VTVector(5, 0, 0), zero, zero, 1);
    EXPECT_EQ(f.y, zero);
    EXPECT_EQ(f.z, zero);
    // The offsets move the member ends by the scaled offset vectors.
    f = b.ComputeFrame(VTVector(0, 1, 0), VTVector(0, 0, 0), VTVector(0, 0, 5), VTVector(1, 0, 0),
                       VTVector(0, 2, 0), 0.5f);
    // With scale 0.5, e1 = (0, 0, 0) + 0.5 * (1, 0, 0) and e2 = (0, 0, 5) + 0.5 * (0, 2, 0).
    EXPECT_EQ(f.e1, VTVector(0.5f, 0, 0));
    EXPECT_EQ(f.e2, VTVector(0, 1, 5));
}

TEST(VTBeamCrossSectionDrawing, CylinderOfDiameterTwoIsARadiusOneTube) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    VTBeamCrossSectionCylinder c;
    ASSERT_TRUE(c.SetValues(MakeFloats({5, 5, 2})));  // offsets are ignored
    // The extent is the radius, 1, for a diameter of 2.
    EXPECT_EQ(c.GetExtent(), 1.0f);
    const VTVector zero(0, 0, 0);
    c.DrawSegment(VTVector(0, 0, 1), VTVector(-2, 0, 0), VTVector(2, 0, 0), VTVector(0, 3, 0), zero, 1, true,
                  nullptr, 0, 0);
    // The tube runs along x from -2 to 2. It is lit at y = 0 and y = ±0.85 but not at ±1.1, and
    // not past x = 2.2.
    std::vector<bool> m = pic.Mask();
    EXPECT_TRUE(SectionPicture::At(m, 0, 0));
    EXPECT_TRUE(SectionPicture::At(m, 0, 0.85f));
    EXPECT_TRUE(SectionPicture::At(m, 0, -0.85f));
    EXPECT_FALSE(SectionPicture::At(m, 0, 1.1f));
    EXPECT_FALSE(SectionPicture::At(m, 0, -1.1f));
    EXPECT_FALSE(SectionPicture::At(m, 2.2f, 0));
}

TEST(VTBeamCrossSectionDrawing, LOrientationsAreMirrorImages) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    VTBeamCrossSectionL l;
    // Height 4, width 3, thicknesses 0.6 and 0.4, orientation code 1.
    ASSERT_TRUE(l.SetValues(MakeFloats({0, 0, 4, 3, 0.6f, 0.4f, 1})));
    DrawEndOn(l);
    std::vector<bool> one = pic.Mask();
    // Web on the +w side, flange at the bottom.
    EXPECT_TRUE(SectionPicture::At(one, 1.25f, 1.5f));
    EXPECT_FALSE(SectionPicture::At(one, -1.25f, 1.5f));
    EXPECT_TRUE(SectionPicture::At(one, -1.25f, -1.85f));
    ASSERT_TRUE(pic.Begin());
    ASSERT_TRUE(l.SetValues(MakeFloats({0, 0, 4, 3, 0.6f, 0.4f, 0})));
    DrawEndOn(l);
    std::vector<bool> zero = pic.Mask();
    EXPECT_GT(SectionPicture::Count(one), 100);
    // Orientation 0 draws a different picture, which is exactly the orientation 1 picture mirrored
    // about x = 0.
    EXPECT_NE(one, zero);
    EXPECT_EQ(SectionPicture::MirrorX(one), zero);
}

TEST(VTBeamCrossSectionDrawing, UnsymmetricIWithHalfPositionsIsCentred) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    VTBeamCrossSectionUnsymmetricI s;
    // Height 3, web 0.4, top flange width 2 at position 1, bottom flange width 4 at position 2,
    // both flanges 0.4 thick. Each position is half its width, so the picture is symmetric.
    ASSERT_TRUE(s.SetValues(MakeFloats({0, 0, 3, 0.4f, 2, 1, 0.4f, 4, 2, 0.4f})));
    DrawEndOn(s);
    std::vector<bool> m = pic.Mask();
    EXPECT_EQ(SectionPicture::MirrorX(m), m);
    // The bottom flange lies below the web's lower end, the top one inside.
    EXPECT_TRUE(SectionPicture::At(m, 1.8f, -1.75f));
    EXPECT_FALSE(SectionPicture::At(m, 1.8f, -1.45f));
    EXPECT_TRUE(SectionPicture::At(m, 0.9f, 1.25f));
    EXPECT_FALSE(SectionPicture::At(m, 0.9f, 1.55f));

    // Off-centre positions shift the flanges.
    ASSERT_TRUE(pic.Begin());
    // Setting the positions equal to the widths (2 and 4) moves the flanges off centre.
    ASSERT_TRUE(s.SetValues(MakeFloats({0, 0, 3, 0.4f, 2, 2, 0.4f, 4, 4, 0.4f})));
    DrawEndOn(s);
    m = pic.Mask();
    EXPECT_NE(SectionPicture::MirrorX(m), m);
    // Bottom flange from -(WidthBottom - WidthBottomPos) = 0 to 4.
    EXPECT_TRUE(SectionPicture::At(m, 2.5f, -1.75f));
    EXPECT_FALSE(SectionPicture::At(m, -0.5f, -1.75f));
}

TEST(VTBeamCrossSectionDrawing, OffsetsShiftTheSection) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    VTBeamCrossSectionBar bar;
    ASSERT_TRUE(bar.SetValues(MakeFloats({1, 0, 1, 1, 1})));  // a unit square moved to -1 in w
    DrawEndOn(bar);
    std::vector<bool> m = pic.Mask();
    // The unit square is lit around x = -1 and not at x = 0.25.
    EXPECT_TRUE(SectionPicture::At(m, -1, 0));
    EXPECT_FALSE(SectionPicture::At(m, 0.25f, 0));
}

TEST(VTDrawPrimitives, ArrowHeadsAndDegenerateInput) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    // Equal points or an unknown type draw nothing.
    VTDrawArrow3D(VTVector(1, 1, 0), VTVector(1, 1, 0), 1, 1);
    // Type 42 is the unknown type in this check.
    VTDrawArrow3D(VTVector(-2, 0, 0), VTVector(2, 0, 0), 1, 42);
    EXPECT_EQ(SectionPicture::Count(pic.Mask()), 0);
    // Type 1 at the tip, type 2 pointing back from it: both cover the head
    // region just behind the tip; size 2 doubles the head.
    for (int type : {1, 2, 3, 101, 102, 103, 999}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(pic.Begin());
        VTDrawArrow3D(VTVector(-2.5f, 0, 0), VTVector(2.5f, 0, 0), 2, type);
        std::vector<bool> m = pic.Mask();
        EXPECT_TRUE(SectionPicture::At(m, 1.0f, 0.05f));  // 0.2 x 2 x 5 = 2 units of head
        // Types 3 and 103 put a second head behind the first.
        const bool twoHeads = type == 3 || type == 103;
        EXPECT_EQ(SectionPicture::At(m, -0.5f, 0.05f), twoHeads);
        // Along this row, x = -1.7 stays dark and so does the point (0, 1) above the arrow, for
        // every type.
        EXPECT_FALSE(SectionPicture::At(m, -1.7f, 0.05f));
        EXPECT_FALSE(SectionPicture::At(m, 0.0f, 1.0f));
    }
    // Type 105: one line across the tip (the arrow tilted so that the line
    // does not run along the viewing direction).
    ASSERT_TRUE(pic.Begin());
    VTDrawArrow3D(VTVector(-1.95f, 0, -1), VTVector(2.05f, 0, 1), 2, 105);
    std::vector<bool> m = pic.Mask();
    // Only the tip line is drawn, so the head region at x = 1.0 stays dark. The line is lit at
    // (2.05, 0.45) but not at (2.05, 1.2).
    EXPECT_FALSE(SectionPicture::At(m, 1.0f, 0.05f));
    EXPECT_TRUE(SectionPicture::At(m, 2.05f, 0.45f));
    EXPECT_FALSE(SectionPicture::At(m, 2.05f, 1.2f));
}

TEST(VTDrawPrimitives, ConeAndTubeCoverTheirRadii) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    // The cone runs from x = -2 to x = 2. It is lit at (-1.8, 1.6) near the wide end. Near the
    // narrow end it is lit at height 0.3 but not at 1.0.
    VTDrawConeBetween(VTVector(-2, 0, 0), VTVector(2, 0, 0), 2, 0.5f, 10, true, nullptr, 0, 0, 0, 0);
    std::vector<bool> m = pic.Mask();
    EXPECT_TRUE(SectionPicture::At(m, -1.8f, 1.6f));
    EXPECT_FALSE(SectionPicture::At(m, 1.8f, 1.0f));
    EXPECT_TRUE(SectionPicture::At(m, 1.8f, 0.3f));
    // A tube seen end-on with ring caps: a ring.
    ASSERT_TRUE(pic.Begin());
    VTDrawTubeBetween(VTVector(0, 0, -1), VTVector(0, 0, 1), 2, 0.5f, false, 20, nullptr, 0, 0, VT_CAP_DISK,
                      VT_CAP_DISK);
    // The ring is lit at radius 1.7, and dark at (0.5, 0.5) and past radius 2.3.
    m = pic.Mask();
    EXPECT_TRUE(SectionPicture::At(m, 1.7f, 0));
    EXPECT_FALSE(SectionPicture::At(m, 0.5f, 0.5f));
    EXPECT_FALSE(SectionPicture::At(m, 2.3f, 0));
}

TEST(VTElementExpansionManager, LooksUpExpansionsWithinTheTable) {
    VTElementExpansionManager table(3);
    // SetNumItems(4) gives the table four elements.
    ASSERT_TRUE(table.SetNumItems(4, true));
    EXPECT_EQ(table.GetNumElements(), 4);
    VTBeamCrossSection* pipe = VTBeamCrossSection::CreateByTypeCode(1);
    EXPECT_EQ(table.AddExpansion(pipe), 0);
    // A null entry is still stored and takes position 1.
    EXPECT_EQ(table.AddExpansion(nullptr), 1);  // a type -999 entry
    table.SetExpansionIndex(0, 0);
    table.SetExpansionIndex(1, 1);
    table.SetExpansionIndex(2, 7);  // past the expansions
    // GetNumItems() counts both entries. GetNumItems(false) counts only the one that is not null.
    EXPECT_EQ(table.GetNumItems(), 2);
    EXPECT_EQ(table.GetNumItems(false), 1);
    EXPECT_EQ(table.GetAt(0), pipe);
    EXPECT_EQ(table.GetByID(0), pipe);
    // Element 1 points at the null entry and element 2 at index 7, so both give null.
    EXPECT_EQ(table.GetByID(1), nullptr);
    EXPECT_EQ(table.GetByID(2), nullptr);
    EXPECT_EQ(table.GetByID(3), nullptr);  // index -1
    EXPECT_EQ(table.GetByID(4), nullptr);  // element past the count
    EXPECT_EQ(table.GetByID(-1), nullptr);
    // The position of the element's entry in the expansions, -1 where no
    // entry is found; a null entry keeps its position.
    const int positions[] = {0, 1, -1, -1, -1};
    // Elements 0 and 1 give 0 and 1. Elements 2, 3 and 4 give -1: past the entries, unset, and
    // past the element count.
    for (int e = 0; e <= 4; ++e) EXPECT_EQ(table.GetExpansionIndex(e), positions[e]) << e;
    EXPECT_EQ(table.GetExpansionIndex(-1), -1);

    // Setters outside the table change nothing; getters give the default.
    table.SetOrientation(9, VTVector(1, 2, 3));
    table.SetOffsetVector(-1, 0, VTVector(1, 2, 3));
    table.SetExpansionIndex(4, 0);
    table.SetOrientation(3, VTVector(0, 0, 1));
    table.SetOffsetVector(3, 2, VTVector(4, 5, 6));
    EXPECT_EQ(*table.GetOrientation(3), VTVector(0, 0, 1));
    EXPECT_EQ(*table.GetOrientation(4), VTVector(0, 0, 0));
    EXPECT_EQ(*table.GetOffsetVector(3, 2), VTVector(4, 5, 6));
    // Offset slot 3 of element 3 and element 40 both give the zero vector.
    EXPECT_EQ(*table.GetOffsetVector(3, 3), VTVector(0, 0, 0));
    EXPECT_EQ(*table.GetOffsetVector(40, 0), VTVector(0, 0, 0));

    // Single-expansion mode: every element, also those with -1, uses the first.
    table.SetSingleExpansionFlag(1);
    // In this mode even element 3, whose index is -1, gets the first expansion.
    for (int e : {0, 1, 2, 3}) EXPECT_EQ(table.GetByID(e), pipe);
    for (int e : {0, 1, 2, 3}) EXPECT_EQ(table.GetExpansionIndex(e), 0);
    EXPECT_EQ(table.GetDistanceFlag(), 0);
    EXPECT_EQ(table.GetMeshFlag(), 0);
}

TEST(VTElementExpansionManager, LargestExtentSkipsDisabledSections) {
    VTElementExpansionManager table(0);
    ASSERT_TRUE(table.SetNumItems(2, true));
    // With no expansions, the largest extent is 0.
    EXPECT_EQ(table.GetMaxExtent(), 0.0f);
    VTBeamCrossSection* box = VTBeamCrossSection::CreateByTypeCode(2);
    VTBeamCrossSection* pipe = VTBeamCrossSection::CreateByTypeCode(1);
    VTBeamCrossSection* cyl = VTBeamCrossSection::CreateByTypeCode(3);
    ASSERT_TRUE(pipe->SetValues(MakeFloats({0, 0, 6, 1})));
    ASSERT_TRUE(cyl->SetValues(MakeFloats({0, 0, 4})));
    table.AddExpansion(box);
    table.AddExpansion(pipe);
    table.AddExpansion(cyl);
    // The pipe's extent is 6, the cylinder's is 2 (half its diameter of 4), and the box leaves the
    // maximum unchanged.
    EXPECT_EQ(table.GetMaxExtent(), 6.0f);
    pipe->SetDisabled(1);
    // A disabled pipe no longer counts, so the maximum falls to the cylinder's 2.
    EXPECT_EQ(table.GetMaxExtent(), 2.0f);
    EXPECT_EQ(*table.GetOffsetVector(0, 0), VTVector(0, 0, 0));  // no offset vectors at all
}

TEST(VTBeamCrossSectionDrawing, ThreeNodeBeamIsTwoSegmentsThroughItsNodes) {
    SectionPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    VTBeamCrossSectionBar bar;
    ASSERT_TRUE(bar.SetValues(MakeFloats({0, 0, 0.4f, 0.4f, 0.4f})));
    const VTVector zero(0, 0, 0);
    // A bend: along +x to the middle node, then along +y.
    bar.DrawThreeNodeBeam(VTVector(0, 0, 1), VTVector(-2, 0.05f, 0), VTVector(0.05f, 0.05f, 0),
                          VTVector(0.05f, 2, 0), zero, zero, zero, 1, false, nullptr, 0, 0, 0);
    std::vector<bool> m = pic.Mask();
    EXPECT_TRUE(SectionPicture::At(m, -1, 0.05f));
    // Both legs are lit. Points beyond the bend along +x, and off both legs, stay dark.
    EXPECT_TRUE(SectionPicture::At(m, 0.05f, 1));
    EXPECT_FALSE(SectionPicture::At(m, 1, 0.05f));
    EXPECT_FALSE(SectionPicture::At(m, -1, 1));
    EXPECT_FALSE(SectionPicture::At(m, 0.05f, -1));
}
