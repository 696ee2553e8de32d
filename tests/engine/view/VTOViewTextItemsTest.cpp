// View text items: IDs, the boxes of one- and many-line texts in horizontal
// and vertical fonts, where they are placed and when they are left out; and
// the shared drawing primitives: point symbols, planes, solid arrows.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIProperties.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOFont.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOViewTextManager.h"

namespace viewtextitemstest {

using vorntest::RGB;

// One DrawText2D call: the string and the position it was drawn at.
struct PlacedText {
    std::string text;
    float x, y;
};

// Records each text placement, then forwards to the base class so the text is still drawn; the
// using-declaration keeps the other DrawText2D overloads visible, which the override would
// otherwise hide.
class PlacementRecordingDC : public VTDrawContext {
public:
    bool DrawText2D(float x, float y, const VTString& text, int hAlign, int vAlign) override {
        placed.push_back({text.GetStr(), x, y});
        return VTDrawContext::DrawText2D(x, y, text, hAlign, vAlign);
    }
    using VTDrawContext::DrawText2D;
    std::vector<PlacedText> placed;
};

class TextItemGL : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;
    // Viewport and orthographic rectangle both span 200 x 120, so one model unit is one pixel with
    // y up; depths from -40 to 40 are kept.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kWidth, kHeight, 1));
        ASSERT_TRUE(m_dc.SetProjection(-40.0f, 40.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(0.0f, 0.0f, float(kWidth), float(kHeight)), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetDefaultState();
        Clear(0, 0, 0);
    }
    // The draw context releases the offscreen context after each test.
    void TearDown() override { m_dc.ReleaseRenderContext(); }
    // Clears depth too, so a later primitive at z = 0 is never hidden by an earlier one.
    void Clear(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    RGB At(int x, int y) { return m_gl.Pixel(x, y); }
    // Pixels come as packed RGB triplets; the i + 2 bound stops at the last full triplet.
    int Count(const RGB& color) {
        const std::vector<unsigned char> px = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (px[i] == color.r && px[i + 1] == color.g && px[i + 2] == color.b) ++n;
        return n;
    }

    vorntest::OffscreenGL m_gl{kWidth, kHeight};
    // Declared after m_gl, so it is built once the offscreen context exists.
    PlacementRecordingDC m_dc;
};

}  // namespace viewtextitemstest

using namespace viewtextitemstest;

TEST(ViewTextManager, ItemsGetTheLowestFreeID) {
    VTViewTextManager manager;
    // The first item takes ID 0, the lowest free one.
    EXPECT_EQ(manager.AddItem(new VTViewTextItem()), 0);
    EXPECT_EQ(manager.GetItem(0)->GetID(), 0);
    VTViewTextItem* two = new VTViewTextItem();
    two->SetID(2);
    // An item with its own ID 2 keeps it; 1 is now the lowest free ID.
    EXPECT_EQ(manager.AddItem(two), 1);
    EXPECT_EQ(manager.GetFreeItemID(), 1);
    manager.AddItem(new VTViewTextItem());
    // The third item takes ID 1; with 0, 1 and 2 used, the next free ID is 3.
    EXPECT_EQ(manager.GetItem(2)->GetID(), 1);
    EXPECT_EQ(manager.GetFreeItemID(), 3);
    ASSERT_TRUE(manager.DeleteItems(1));
    EXPECT_EQ(manager.GetNumItems(), 1);
    // After the deletion one item remains and 1 is free again.
    EXPECT_EQ(manager.GetFreeItemID(), 1);
    VTViewTextItem* one = new VTViewTextItem();
    one->SetID(1);
    manager.AddItem(one);
    // Adding ID 1 leaves 2 as the lowest free ID, since the item with 2 is gone.
    EXPECT_EQ(manager.GetFreeItemID(), 2);
    EXPECT_EQ(manager.FindItem(1), one);
    // GetItem takes an index and returns nullptr past the end.
    EXPECT_EQ(manager.GetItem(5), nullptr);
}

TEST(ViewTextManager, PropertiesGoOutAndComeBack) {
    VTViewTextItem item;
    item.SetID(4);
    item.m_text = "A\nB";
    item.m_iPositionBase = 7;
    item.m_backgroundColor[3] = 0.5f;
    item.m_iFontType = 4;
    VTPropertyGroupAPI group;
    // Two user IDs must exist for GetPropertyGroup to fill: the first gets the passed 9, the
    // second the item's ID 4.
    ASSERT_TRUE(group.SetUserIDs(VTIntArray(0, 0)));
    ASSERT_TRUE(item.GetPropertyGroup(&group, 9));
    EXPECT_EQ(group.GetClassType(), VT_CT_VIEW_TEXT);
    EXPECT_EQ(group.GetUserID(0), 9);
    EXPECT_EQ(group.GetUserID(1), 4);
    EXPECT_EQ(group.GetNumProperties(), 13);
    VTViewTextItem copy;
    // A fresh item takes back text, base, background alpha and font from the 13 properties.
    ASSERT_TRUE(copy.ApplyPropertyGroup(&group));
    EXPECT_STREQ(copy.m_text.GetStr(), "A\nB");
    EXPECT_EQ(copy.m_iPositionBase, 7);
    EXPECT_FLOAT_EQ(copy.m_backgroundColor[3], 0.5f);
    EXPECT_EQ(copy.m_iFontType, 4);
}

// Bases 0 to 2 are the top row, 3 to 5 the middle, 6 to 8 the bottom, each left, centre, right; y
// grows upwards.
TEST(ViewTextManager, AnchorsByBase) {
    VTViewTextItem item;
    const float box[2] = {40.0f, 20.0f};
    const int viewport[2] = {201, 101};
    // Free space is 201 - 40 = 161 across and 101 - 20 = 81 up; the centred values halve these
    // with truncation, 80 and 40.
    const float expected[9][2] = {{0, 81},  {80, 81},  {161, 81}, {0, 40}, {80, 40},
                                  {161, 40}, {0, 0},   {80, 0},   {161, 0}};
    for (int base = 0; base < 9; ++base) {
        item.m_iPositionBase = base;
        float out[2];
        item.GetAnchorPosition(box, viewport, out);
        EXPECT_FLOAT_EQ(out[0], expected[base][0]) << base;
        EXPECT_FLOAT_EQ(out[1], expected[base][1]) << base;
    }
    // A base outside 0 to 8 places the box at (0, 0).
    item.m_iPositionBase = 9;
    float out[2] = {5, 5};
    item.GetAnchorPosition(box, viewport, out);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
}

TEST_F(TextItemGL, TwoLinesMakeOneBoxTwoLinesHighOrSideBySide) {
    VTViewTextManager manager;
    VTViewTextItem* item = new VTViewTextItem();
    item->m_text = "A\nB";
    item->m_iFontType = 2;
    // Base 6 is the bottom left corner; the offsets move the box 10 pixels right and up.
    item->m_iPositionBase = 6;
    item->m_iOffsetX = 10;
    item->m_iOffsetY = 10;
    manager.AddItem(item);
    int extent[2];
    m_dc.GetFont(2)->GetTextExtent(extent, "A");
    int size[2], lines = 0;
    ASSERT_TRUE(manager.GetBoxSize(&m_dc, item, size, &lines));
    EXPECT_EQ(lines, 2);
    // Two line heights plus 2 between the lines plus 6 of padding around them.
    EXPECT_EQ(size[1], 2 * extent[1] + 2 + 6);
    ASSERT_TRUE(manager.Draw(&m_dc));
    ASSERT_EQ(m_dc.placed.size(), 2u);
    EXPECT_FLOAT_EQ(m_dc.placed[0].x, m_dc.placed[1].x);
    // Both lines share x, and the first stands above the second by one line height plus the
    // 2-pixel gap.
    EXPECT_FLOAT_EQ(m_dc.placed[0].y - m_dc.placed[1].y, float(extent[1] + 2));
    // The default yellow background fills the box; the border is white.
    EXPECT_EQ(At(12, 12), (RGB{255, 255, 0}));
    // More white pixels than two box widths shows the outline runs along top and bottom.
    EXPECT_GT(Count(RGB{255, 255, 255}), 2 * size[0]);

    // In the vertical font the lines stand side by side.
    m_dc.placed.clear();
    // Font 4 sets lines side by side, so the padding and gap move to the width.
    item->m_iFontType = 4;
    m_dc.GetFont(4)->GetTextExtent(extent, "A");
    ASSERT_TRUE(manager.GetBoxSize(&m_dc, item, size, &lines));
    EXPECT_EQ(size[0], 2 * extent[0] + 2 + 6);
    ASSERT_TRUE(manager.Draw(&m_dc));
    ASSERT_EQ(m_dc.placed.size(), 2u);
    EXPECT_FLOAT_EQ(m_dc.placed[0].y, m_dc.placed[1].y);
    // Both lines share y, and the second stands right of the first by one width plus 2.
    EXPECT_FLOAT_EQ(m_dc.placed[1].x - m_dc.placed[0].x, float(extent[0] + 2));
    // A final line feed adds no line.
    item->m_text = "A\n";
    ASSERT_TRUE(manager.GetBoxSize(&m_dc, item, size, &lines));
    EXPECT_EQ(lines, 1);
}

TEST_F(TextItemGL, BoxesOutsideTheViewAreLeftOutButInvisibleOnesDrawn) {
    VTViewTextManager manager;
    VTViewTextItem* item = new VTViewTextItem();
    // Wider than the 200-pixel view: nothing is placed and no background is painted.
    item->m_text = "a text far wider than the two hundred pixels of this small view";
    item->m_iPositionBase = 2;
    manager.AddItem(item);
    ASSERT_TRUE(manager.Draw(&m_dc));
    EXPECT_TRUE(m_dc.placed.empty());
    EXPECT_EQ(Count(RGB{255, 255, 0}), 0);

    item->m_text = "short";
    item->m_iPositionBase = 0;
    // At base 0 an offset of -5 pushes the box past the left edge, so it is left out as well.
    item->m_iOffsetX = -5;
    ASSERT_TRUE(manager.Draw(&m_dc));
    EXPECT_TRUE(m_dc.placed.empty());

    item->m_iOffsetX = 0;
    // m_bVisible false does not stop the drawing: the text and over 50 background pixels appear.
    item->m_bVisible = false;
    ASSERT_TRUE(manager.Draw(&m_dc));
    ASSERT_EQ(m_dc.placed.size(), 1u);
    EXPECT_GT(Count(RGB{255, 255, 0}), 50);
    // Drawing leaves blending switched off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// --- primitives ----------------------------------------------------------------------------

TEST_F(TextItemGL, PointSymbolsAndLetterCodes) {
    struct Case {
        int type;
        const char* letters;
    };
    // Codes 100 to 125 are A to Z; from 126 two letters follow: 126 - 100 = 26 is AA, 52 is BA,
    // and 801 - 100 = 701 = 26 + 25 * 26 + 25 is ZZ. Codes outside 100 to 801 have no letters.
    const Case cases[] = {{100, "A"}, {125, "Z"}, {126, "AA"}, {127, "AB"}, {152, "BA"}, {801, "ZZ"},
                          {99, ""},   {802, ""},  {0, ""},     {11, ""}};
    for (const Case& c : cases) EXPECT_STREQ(VTDrawContext::GetPointSymbolLetters(c.type).GetStr(), c.letters);

    // Lighting off so the symbol shows its colour exactly.
    m_dc.SetLighting(false);
    VTPointSymbol symbol;
    symbol.size = 8;
    symbol.color = VTColorUbyte(0, 255, 0);
    // Types 0, 11 and 99 draw nothing.
    for (int type : {0, 11, 99}) {
        symbol.type = type;
        m_dc.DrawPointMarker(symbol, 50, 50, m_dc.GetFont(2));
        EXPECT_EQ(Count(RGB{0, 255, 0}), 0) << type;
    }
    // A filled square of 2 x (8 / 2) + 1 pixels a side.
    symbol.type = 1;
    m_dc.DrawPointMarker(symbol, 50, 50, m_dc.GetFont(2));
    // Size 8 gives a side of 2 * 4 + 1 = 9 pixels, so 81 pixels.
    EXPECT_EQ(Count(RGB{0, 255, 0}), 9 * 9);
    Clear(0, 0, 0);
    symbol.type = 126;
    m_dc.DrawPointMarker(symbol, 50, 50, m_dc.GetFont(2));
    // Type 126 is drawn with the letters AA.
    EXPECT_GT(Count(RGB{0, 255, 0}), 10);
}

TEST_F(TextItemGL, APlaneWithoutBackColourShowsTheFrontColourOnBothFaces) {
    // Lit by the ambient light alone the faces show their material exactly.
    const float ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // With every light off and white ambient light the lit colour equals the material colour.
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    const float front[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    Clear(1, 0, 0);
    const VTVector z(0, 0, 1);
    // A 40 x 40 plane around the pixel (100, 60) facing the viewer.
    m_dc.DrawPlane(VTVector(100, 60, 0), z, nullptr, 40, 40, false, 1.0f, front, true, nullptr, false);
    EXPECT_EQ(At(100, 60), (RGB{0, 255, 0}));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The back face (normal away from the viewer) in the same colour.
    Clear(1, 0, 0);
    m_dc.DrawPlane(VTVector(100, 60, 0), VTVector(0, 0, -1), nullptr, 40, 40, false, 1.0f, front, true, nullptr,
                   false);
    // Without a back colour the back face shows the front colour.
    EXPECT_EQ(At(100, 60), (RGB{0, 255, 0}));
    // A back colour of its own on the back face.
    const float back[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Clear(1, 0, 0);
    m_dc.DrawPlane(VTVector(100, 60, 0), VTVector(0, 0, -1), nullptr, 40, 40, false, 1.0f, front, true, back, false);
    EXPECT_EQ(At(100, 60), (RGB{0, 0, 255}));
    // A half-transparent front is blended, without depth writes when asked.
    Clear(1, 0, 0);
    const float half[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    // Half green over the red background blends to about (128, 128, 0).
    m_dc.DrawPlane(VTVector(100, 60, 0), z, nullptr, 40, 40, false, 1.0f, half, true, nullptr, true);
    const RGB mixed = At(100, 60);
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_NEAR(mixed.g, 128, 3);
    // Blending is switched off again and depth writes are back on after the plane.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // Not filled: its outline only.
    Clear(0, 0, 0);
    m_dc.DrawPlane(VTVector(100, 60, 0), z, nullptr, 40, 40, false, 1.0f, front, false, nullptr, false);
    // Unfilled, the centre keeps the black background while the green outline has over 100 pixels.
    EXPECT_EQ(At(100, 60), (RGB{0, 0, 0}));
    EXPECT_GT(Count(RGB{0, 255, 0}), 100);
}

TEST_F(TextItemGL, SolidArrowHeadOverTheGivenFraction) {
    m_dc.SetLighting(false);
    glColor3ub(255, 255, 255);
    // From x = 40 to 160 at y = 60: shaft radius 4, head over the last
    // quarter (x 130..160) with base radius 12.
    VTDrawSolidArrowBetween(VTVector(40, 60, 0), VTVector(160, 60, 0), 4.0f, 0.25f, 3.0f, 20, true, true);
    EXPECT_EQ(At(100, 60), (RGB{255, 255, 255}));
    EXPECT_EQ(At(100, 68), (RGB{0, 0, 0}));   // beside the shaft
    // 3 units into the head its radius is 12 * 27 / 30 = 10.8, more than the 8 off the axis.
    EXPECT_EQ(At(133, 68), (RGB{255, 255, 255}));  // inside the head's base
    // At x = 127 only the shaft of radius 4 is there, so 8 off the axis stays black.
    EXPECT_EQ(At(127, 68), (RGB{0, 0, 0}));   // just before the head
    EXPECT_EQ(At(165, 60), (RGB{0, 0, 0}));   // past the tip

    // Between two equal points neither an arrow nor a head is drawn.
    Clear(0, 0, 0);
    VTDrawSolidArrowBetween(VTVector(100, 60, 0), VTVector(100, 60, 0), 4.0f, 0.25f, 3.0f, 20, true, true);
    VTDrawArrow3D(VTVector(100, 60, 0), VTVector(100, 60, 0), 5.0f, 1);
    // Neither call draws anything for a zero-length segment.
    EXPECT_EQ(Count(RGB{255, 255, 255}), 0);
}

TEST_F(TextItemGL, LinesRectanglesDisksAndSpheres) {
    m_dc.SetLighting(false);
    glColor3ub(255, 255, 255);
    VTDrawCenteredRectAt(VTVector(100, 60, 0), 20, 10, true);
    // A filled 20 x 10 rectangle covers exactly 200 pixels.
    EXPECT_EQ(Count(RGB{255, 255, 255}), 20 * 10);
    Clear(0, 0, 0);
    // Half-pixel coordinates put the outline on pixel columns 10 and 30; column 20 inside stays
    // black.
    VTDrawRectOutline(10.5f, 10.5f, 30.5f, 20.5f);
    EXPECT_EQ(At(10, 15), (RGB{255, 255, 255}));
    EXPECT_EQ(At(20, 15), (RGB{0, 0, 0}));
    Clear(0, 0, 0);
    VTDrawLine(VTVector(10.5f, 5.5f, 0), VTVector(60.5f, 5.5f, 0));
    // From x 10.5 to 60.5 the line lights 50 pixels.
    EXPECT_EQ(Count(RGB{255, 255, 255}), 50);
    // A quarter of a disk: only the quadrant of the sweep.
    Clear(0, 0, 0);
    glPushMatrix();
    glTranslatef(100, 60, 0);
    // Radius 30, sweeping a quarter turn from angle 0: the lit point is up and right of the
    // centre, the dark one down and left.
    VTDrawPartialDisk(0.0f, 30.0f, 16, 1, 0.0f, 1.5707964f, true);
    glPopMatrix();
    EXPECT_EQ(At(110, 70), (RGB{255, 255, 255}));
    EXPECT_EQ(At(90, 50), (RGB{0, 0, 0}));
    Clear(0, 0, 0);
    VTDrawSphereAt(VTVector(100, 60, 0), 10.0f, 12, 12, true);
    // Radius 10: the centre is covered, 15 pixels above it is not.
    EXPECT_EQ(At(100, 60), (RGB{255, 255, 255}));
    EXPECT_EQ(At(100, 75), (RGB{0, 0, 0}));
}
