// The view decorations of the settings record: background gradients and
// fog on pixels of an off-screen context, the renderer workaround table, the
// fixed and origin axis crosses, the logo, and the info box's layout,
// wrapping, drawing and texts.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOFont.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOImage.h"
#include "VTOLabels.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace viewitemstest {

using vorntest::RGB;

bool Near(const RGB& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// Texts drawn through the draw context with the colour last set.
struct DrawnText {
    std::string text;
    float x, y;
    VTColorUbyte color;
};

class TextRecordingDC : public VTDrawContext {
public:
    void SetColor3ub(const VTubyte* rgb) override {
        current = VTColorUbyte(rgb[0], rgb[1], rgb[2]);
        VTDrawContext::SetColor3ub(rgb);
    }
    bool DrawText2D(float x, float y, const VTString& text, int hAlign, int vAlign) override {
        texts.push_back({text.GetStr(), x, y, current});
        return VTDrawContext::DrawText2D(x, y, text, hAlign, vAlign);
    }
    using VTDrawContext::DrawText2D;
    const DrawnText* Find(const std::string& text) const {
        for (const DrawnText& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    VTColorUbyte current;
    std::vector<DrawnText> texts;
};

// A width x height off-screen context seen in pixel units (orthographic),
// cleared to black.
class ItemsGL : public ::testing::Test {
protected:
    ItemsGL(int width = 64, int height = 64) : m_gl(width, height) {}
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, m_gl.Width(), m_gl.Height(), 1));
        ASSERT_TRUE(m_dc.SetProjection(-40.0f, 40.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(0.0f, 0.0f, float(m_gl.Width()), float(m_gl.Height())), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetDefaultState();
        m_dc.SetModelRadius(32.0f);
        Clear(0, 0, 0);
    }
    void TearDown() override { m_dc.ReleaseRenderContext(); }
    void Clear(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    RGB At(int x, int y) { return m_gl.Pixel(x, y); }

    vorntest::OffscreenGL m_gl;
    TextRecordingDC m_dc;
};

}  // namespace viewitemstest

using namespace viewitemstest;

// --- background and fog -------------------------------------------------------------------

class BackgroundPixels : public ItemsGL {};

TEST_F(BackgroundPixels, GradientsPutEachColourWhereItsTypeSays) {
    const VTColorUbyte bl(250, 0, 0), br(0, 250, 0), tr(0, 0, 250), tl(250, 250, 0), c(0, 250, 250);
    VTBackground bg;
    bg.SetBottomLeftColor(bl);
    bg.SetBottomRightColor(br);
    bg.SetTopRightColor(tr);
    bg.SetTopLeftColor(tl);
    bg.SetCenterColor(c);
    const int tol = 12;

    // Type 2: bottom colour at the bottom edge, centre at mid height, top
    // (top-left) colour at the top, the same in every column.
    bg.SetType(VTBackground::TOP_MIDDLE_BOTTOM);
    bg.Draw(&m_dc);
    for (int x : {0, 31, 63}) {
        EXPECT_TRUE(Near(At(x, 0), 250, 0, 0, tol)) << x;
        EXPECT_TRUE(Near(At(x, 32), 0, 250, 250, tol)) << x;
        EXPECT_TRUE(Near(At(x, 63), 250, 250, 0, tol)) << x;
        EXPECT_TRUE(Near(At(x, 16), 125, 125, 125, tol)) << x;
    }

    // Type 1: bottom to top only.
    Clear(0, 0, 0);
    bg.SetType(VTBackground::TOP_BOTTOM);
    bg.Draw(&m_dc);
    for (int x : {0, 63}) {
        EXPECT_TRUE(Near(At(x, 0), 250, 0, 0, tol)) << x;
        EXPECT_TRUE(Near(At(x, 32), 250, 125, 0, tol)) << x;
        EXPECT_TRUE(Near(At(x, 63), 250, 250, 0, tol)) << x;
    }

    // Types 3 and 4: each corner colour at its corner; type 4 the centre
    // colour in the middle.
    for (int type : {VTBackground::CORNERS, VTBackground::RADIAL}) {
        Clear(0, 0, 0);
        bg.SetType(type);
        bg.Draw(&m_dc);
        EXPECT_TRUE(Near(At(0, 0), 250, 0, 0, tol)) << type;
        EXPECT_TRUE(Near(At(63, 0), 0, 250, 0, tol)) << type;
        EXPECT_TRUE(Near(At(63, 63), 0, 0, 250, tol)) << type;
        EXPECT_TRUE(Near(At(0, 63), 250, 250, 0, tol)) << type;
    }
    EXPECT_TRUE(Near(At(32, 32), 0, 250, 250, tol));
    // Depth test and writes are on again.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Type 5 draws nothing over what the buffer holds.
    Clear(0.0f, 0.0f, 1.0f);
    bg.SetType(VTBackground::IMAGE);
    bg.Draw(&m_dc);
    EXPECT_EQ(At(10, 10), (RGB{0, 0, 255}));
    EXPECT_EQ(At(32, 32), (RGB{0, 0, 255}));
}

TEST_F(BackgroundPixels, LinearFogEndsAtStartPlusRangeOrAtTheBackPlane) {
    struct Case {
        bool extends;
        float back;
        float end;
    };
    // start 10, range 5.
    const Case cases[] = {
        {false, 100.0f, 15.0f},  // no extension
        {true, 0.0f, 15.0f},     // extension without a back distance
        {true, 40.0f, 40.0f},    // up to the back plane
        {true, 4.0f, 10.0f},     // a back plane before the start ends at the start
    };
    for (const Case& c : cases) {
        VTFog fog;
        fog.SetEnabled(true);
        fog.SetMode(VTFog::LINEAR);
        fog.SetLinearStart(10.0f);
        fog.SetLinearRange(5.0f);
        fog.SetLinearExtendsToBack(c.extends);
        fog.Apply(&m_dc, c.back, nullptr);
        float end = 0.0f, start = 0.0f;
        glGetFloatv(GL_FOG_END, &end);
        glGetFloatv(GL_FOG_START, &start);
        EXPECT_FLOAT_EQ(end, c.end) << c.extends << " " << c.back;
        EXPECT_FLOAT_EQ(start, 10.0f);
        EXPECT_TRUE(glIsEnabled(GL_FOG));
    }
    // The background's centre colour with alpha 0 when asked for.
    VTFog fog;
    fog.SetEnabled(true);
    fog.SetUseBackgroundColor(true);
    VTBackground bg;
    bg.SetCenterColor(VTColorUbyte(255, 0, 51));
    fog.Apply(&m_dc, 0.0f, &bg);
    float color[4];
    glGetFloatv(GL_FOG_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[2], 0.2f);
    EXPECT_FLOAT_EQ(color[3], 0.0f);
    // Disabled fog changes nothing.
    m_dc.SetFog(false);
    VTFog off;
    off.Apply(&m_dc, 0.0f, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST(RendererWorkarounds, VendorAndRendererStringsWithoutRegardToCase) {
    struct Case {
        const char* vendor;
        const char* renderer;
        bool finish;
        bool byteNormals;
    };
    const Case cases[] = {
        {"NVIDIA Corporation", "GeForce Go 7400", true, true},
        {"nvidia corporation", "GEFORCE GO 7400/PCI/SSE2", true, true},
        {"NVIDIA Corporation", "GeForce 8800", false, true},
        {"ATI Technologies Inc.", "RADEON 9600", false, true},
        {"ATI Technologies Inc.", "Fire GL T2", false, false},
        {"3Dlabs", "Wildcat", false, false},
        {"S3 Incorporated", "ProSavage", false, false},
        {"Intergraph Corporation", "wcgdrv", false, false},
        {"Intergraph Corporation", "other", false, true},
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
        {nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        VTRenderSettings settings;
        settings.SetFinishBeforeSwap(false);
        settings.SetByteNormals(true);
        settings.ApplyRendererStrings(c.vendor, c.renderer);
        EXPECT_EQ(settings.GetFinishBeforeSwap(), c.finish) << (c.vendor ? c.vendor : "-");
        EXPECT_EQ(settings.GetByteNormals(), c.byteNormals) << (c.vendor ? c.vendor : "-");
    }
    // No rule switches anything back.
    VTRenderSettings on;
    on.SetFinishBeforeSwap(true);
    on.SetByteNormals(false);
    on.ApplyRendererStrings("ATI Technologies", "RADEON");
    EXPECT_TRUE(on.GetFinishBeforeSwap());
    EXPECT_FALSE(on.GetByteNormals());
}

// --- axis crosses --------------------------------------------------------------------------

TEST(AxisCrossLayout, FixedAxisViewportByAnchor) {
    struct Case {
        int anchor, width, height;
        bool fits;
        int x, y, w, h;
    };
    const Case cases[] = {
        {VTAxisCross::BOTTOM_LEFT, 300, 200, true, 0, 0, 180, 180},
        {VTAxisCross::TOP_LEFT, 300, 200, true, 0, 110, 180, 90},
        {VTAxisCross::TOP_RIGHT, 300, 200, true, 210, 110, 90, 90},
        {VTAxisCross::BOTTOM_RIGHT, 300, 200, true, 210, 0, 90, 180},
        {VTAxisCross::CENTER, 300, 200, true, 150, 100, 150, 100},
        {7, 300, 200, true, 0, 0, 180, 180},
        // Too narrow or too low for the axis size.
        {VTAxisCross::BOTTOM_LEFT, 80, 200, false, 0, 0, 0, 0},
        {VTAxisCross::BOTTOM_LEFT, 300, 60, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VTAxisCross axes;
        axes.SetFixedAnchor(c.anchor);
        axes.SetFixedAnchorOffset(45, 45);
        axes.SetFixedAxisSize(90, 90);
        int r[4] = {-1, -1, -1, -1};
        ASSERT_EQ(axes.GetFixedAxisViewport(c.width, c.height, r), c.fits) << c.anchor << " " << c.width;
        if (!c.fits) continue;
        EXPECT_EQ(r[0], c.x) << c.anchor;
        EXPECT_EQ(r[1], c.y) << c.anchor;
        EXPECT_EQ(r[2], c.w) << c.anchor;
        EXPECT_EQ(r[3], c.h) << c.anchor;
    }
}

TEST(AxisCrossLayout, AxesPointingAwayAreDimmed) {
    VTAxisCross axes;
    axes.SetAxisColor(0, VTColorUbyte(200, 100, 50));
    axes.SetAxisColor(1, VTColorUbyte(100, 200, 10));
    axes.SetAxisColor(2, VTColorUbyte(10, 100, 200));
    axes.SetDimInwardAxes(true);
    // Turned 180 degrees about x: Y and Z point away from the viewer... Y
    // lies in the screen, Z points away.
    VTMatrix4 aboutX;
    aboutX.SetIdentity();
    aboutX.m[5] = -1.0f;
    aboutX.m[10] = -1.0f;
    VTColorUbyte c[3];
    axes.GetDrawnAxisColors(aboutX, c);
    EXPECT_EQ(c[0], VTColorUbyte(200, 100, 50));
    EXPECT_EQ(c[1], VTColorUbyte(100, 200, 10));
    EXPECT_EQ(c[2], VTColorUbyte(7, 70, 140));  // 0.7
    // Turned 90 degrees about y: X points away.
    VTMatrix4 aboutY;
    aboutY.SetIdentity();
    aboutY.m[0] = 0.0f;
    aboutY.m[2] = -1.0f;
    aboutY.m[8] = 1.0f;
    aboutY.m[10] = 0.0f;
    axes.GetDrawnAxisColors(aboutY, c);
    EXPECT_EQ(c[0], VTColorUbyte(120, 60, 30));  // 0.6
    EXPECT_EQ(c[2], VTColorUbyte(10, 100, 200));
    // Without dimming every axis keeps its colour.
    axes.SetDimInwardAxes(false);
    axes.GetDrawnAxisColors(aboutX, c);
    EXPECT_EQ(c[2], VTColorUbyte(10, 100, 200));
}

class AxisCrossPixels : public ItemsGL {
protected:
    AxisCrossPixels() : ItemsGL(300, 200) {}
    int Count(int x0, int y0, int x1, int y1, const RGB& color) {
        const std::vector<unsigned char> px = m_gl.ReadPixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &px[(static_cast<size_t>(y) * m_gl.Width() + x) * 3];
                if (p[0] == color.r && p[1] == color.g && p[2] == color.b) ++n;
            }
        return n;
    }
};

TEST_F(AxisCrossPixels, TheFixedAxisStaysInItsSquare) {
    VTAxisCross axes;
    axes.SetShowFixedAxis(true);
    axes.SetFixedAxisDraw3D(false);
    axes.SetDimInwardAxes(false);
    axes.SetFixedAnchor(VTAxisCross::BOTTOM_LEFT);
    const RGB red{255, 0, 0}, green{0, 255, 0};
    axes.SetAxisColor(0, VTColorUbyte(255, 0, 0));
    axes.SetAxisColor(1, VTColorUbyte(0, 255, 0));
    axes.SetAxisColor(2, VTColorUbyte(0, 0, 255));
    axes.DrawFixedAxis(&m_dc, nullptr, VTColorUbyte(255, 255, 255));
    EXPECT_GT(Count(0, 0, 180, 180, red), 20);
    EXPECT_GT(Count(0, 0, 180, 180, green), 20);
    EXPECT_EQ(Count(180, 0, 300, 200, red), 0);
    EXPECT_EQ(Count(0, 180, 300, 200, green), 0);
    // The viewport is restored.
    EXPECT_EQ(m_dc.GetViewport()[2], 300);

    // In a view too narrow nothing is drawn.
    Clear(0, 0, 0);
    ASSERT_TRUE(m_dc.SetViewport(0, 0, 80, 200, 1));
    axes.DrawFixedAxis(&m_dc, nullptr, VTColorUbyte(255, 255, 255));
    EXPECT_EQ(Count(0, 0, 300, 200, red), 0);
}

TEST_F(AxisCrossPixels, TheOriginAxisDrawsAndClearsItsOwnLabels) {
    VTAxisCross axes;
    axes.SetShowOriginAxis(true);
    axes.SetOriginAxisDraw3D(false);
    axes.SetOriginSphere(false);
    axes.SetOriginMaxTicks(3);
    axes.SetOrigin(VTVector(20, 20, 0));
    axes.SetAxisColor(0, VTColorUbyte(255, 0, 0));
    m_dc.SetModelRadius(400.0f);  // axis length 0.2 x 400 = 80 pixels
    axes.DrawOriginAxis(&m_dc, nullptr, VTColorUbyte(255, 255, 255));
    EXPECT_EQ(m_dc.GetLabelDrawer()->GetNumLabels(), 0);
    // The X axis line runs 80 pixels to the right of the origin.
    EXPECT_GT(Count(25, 15, 95, 25, RGB{255, 0, 0}), 40);
    // Its name and ticks were drawn in the text colour.
    EXPECT_GT(Count(0, 0, 300, 200, RGB{255, 255, 255}), 10);
}

// The solid arrows of the 3D fixed axis are kept as display lists of the
// context. Replaying them gives the picture the immediate drawing gives, and a
// changed shape or colour shows in the very next picture.
TEST_F(AxisCrossPixels, SolidArrowListsDrawTheImmediatePictureAndFollowChanges) {
    VTAxisCross axes;
    axes.SetShowFixedAxis(true);
    axes.SetFixedAxisDraw3D(true);
    axes.SetDimInwardAxes(false);
    axes.SetFixedAnchor(VTAxisCross::BOTTOM_LEFT);
    axes.SetAxisColor(0, VTColorUbyte(255, 0, 0));
    axes.SetAxisColor(1, VTColorUbyte(0, 255, 0));
    axes.SetAxisColor(2, VTColorUbyte(0, 0, 255));
    const VTColorUbyte text(255, 255, 255);
    auto reddish = [this]() {
        const std::vector<unsigned char> px = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            if (px[i] > 60 && px[i + 1] < 30 && px[i + 2] < 30) ++n;
        return n;
    };

    axes.DrawFixedAxis(&m_dc, nullptr, text);
    EXPECT_EQ(VTGetNumSolidArrowLists(&m_dc), 3);
    const std::vector<unsigned char> first = m_gl.ReadPixels();
    const int redBefore = reddish();
    ASSERT_GT(redBefore, 20);

    // Drawn again from the lists: the same picture, no new list.
    Clear(0, 0, 0);
    axes.DrawFixedAxis(&m_dc, nullptr, text);
    EXPECT_EQ(VTGetNumSolidArrowLists(&m_dc), 3);
    EXPECT_TRUE(m_gl.ReadPixels() == first);

    // While another list is compiled the arrows are drawn immediately, and
    // the picture is the same.
    Clear(0, 0, 0);
    const GLuint outer = glGenLists(1);
    ASSERT_NE(outer, 0u);
    glNewList(outer, GL_COMPILE_AND_EXECUTE);
    axes.DrawFixedAxis(&m_dc, nullptr, text);
    glEndList();
    glDeleteLists(outer, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(m_gl.ReadPixels() == first);

    // A thicker shaft is a new shape: the next picture shows more red.
    Clear(0, 0, 0);
    axes.SetFixed3DShaftRadius(axes.GetFixed3DShaftRadius() * 3.0f);
    axes.DrawFixedAxis(&m_dc, nullptr, text);
    EXPECT_GT(reddish(), redBefore + 20);

    // A new colour is not baked into a list: no red is left.
    Clear(0, 0, 0);
    axes.SetAxisColor(0, VTColorUbyte(0, 255, 255));
    axes.DrawFixedAxis(&m_dc, nullptr, text);
    EXPECT_EQ(reddish(), 0);

    // Released with the context.
    m_dc.ReleaseRenderContext();
    EXPECT_EQ(VTGetNumSolidArrowLists(&m_dc), 0);
}

// --- logo ----------------------------------------------------------------------------------

class LogoPixels : public ItemsGL {
protected:
    LogoPixels() : ItemsGL(120, 100) {}
    void SetUp() override {
        ItemsGL::SetUp();
        m_image = new VTRGBImage();
        VTRefCountClass::AddRef(m_image);
        ASSERT_TRUE(m_image->Alloc(20, 10, true));
        m_image->Fill(VTColorUbyte(0, 255, 0));
        m_logo.SetShow(true);
        m_logo.SetImage(m_image);
        m_logo.SetXOffset(5);
        m_logo.SetYOffset(5);
    }
    void TearDown() override {
        m_logo.SetImage(nullptr);
        VTRefCountClass::Release(m_image);
        ItemsGL::TearDown();
    }
    VTRGBImage* m_image = nullptr;
    VTViewLogo m_logo;
};

TEST_F(LogoPixels, PositionsByPixelRegionAndBlendingByAlpha) {
    struct Case {
        int position;
        int x, y;  // a pixel inside the logo
        int ox, oy;  // a pixel outside it
    };
    const Case cases[] = {
        {VTViewLogo::TOP_LEFT, 10, 90, 10, 10},
        {VTViewLogo::BOTTOM_LEFT, 10, 10, 10, 90},
        {VTViewLogo::TOP_RIGHT, 110, 90, 10, 90},
        {VTViewLogo::BOTTOM_RIGHT, 110, 10, 110, 90},
        {VTViewLogo::WHOLE_VIEW, 60, 50, 119, 99},
    };
    for (const Case& c : cases) {
        Clear(0, 0, 0);
        m_logo.SetPosition(c.position);
        m_logo.Draw(&m_dc, nullptr);
        EXPECT_EQ(At(c.x, c.y), (RGB{0, 255, 0})) << c.position;
        EXPECT_EQ(At(c.ox, c.oy), (RGB{0, 0, 0})) << c.position;
    }
    int r[4];
    m_logo.SetPosition(VTViewLogo::TOP_RIGHT);
    m_logo.GetRect(120, 100, r);
    EXPECT_EQ(r[0], 95);
    EXPECT_EQ(r[1], 85);
    EXPECT_EQ(r[2], 115);
    EXPECT_EQ(r[3], 95);
    m_logo.SetPosition(9);
    m_logo.GetRect(120, 100, r);
    EXPECT_EQ(r[2], 0);

    // Alpha 0.5 over red mixes; the blending is switched off afterwards.
    m_logo.SetPosition(VTViewLogo::BOTTOM_LEFT);
    Clear(1, 0, 0);
    m_logo.SetAlpha(0.5f);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_TRUE(Near(At(10, 10), 128, 128, 0, 3));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Not shown: nothing.
    Clear(0, 0, 0);
    m_logo.SetShow(false);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_EQ(At(10, 10), (RGB{0, 0, 0}));
}

// The logo's texture is loaded once per render context and kept: drawn
// again it gives the same picture without a new texture name; a changed
// image (another image, new pixels, another size) shows in the very next
// picture; the texture goes with the context.
TEST_F(LogoPixels, TextureIsKeptPerContextAndFollowsTheImage) {
    m_logo.SetPosition(VTViewLogo::BOTTOM_LEFT);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_EQ(VTGetNumLogoTextures(&m_dc), 1);
    const std::vector<unsigned char> first = m_gl.ReadPixels();
    EXPECT_EQ(At(10, 10), (RGB{0, 255, 0}));

    // The texture object stays after the drawing, and drawing again takes
    // no other.
    auto textureNames = [] {
        std::vector<GLuint> names;
        for (GLuint name = 1; name < 64; ++name)
            if (glIsTexture(name)) names.push_back(name);
        return names;
    };
    const std::vector<GLuint> kept = textureNames();
    EXPECT_EQ(kept.size(), 1u);
    Clear(0, 0, 0);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_TRUE(m_gl.ReadPixels() == first);
    EXPECT_EQ(VTGetNumLogoTextures(&m_dc), 1);
    EXPECT_EQ(textureNames(), kept);

    struct Change {
        const char* what;
        std::function<void(VTRGBImage*)> apply;
        RGB inside;  // at (10, 10)
        RGB at;      // at (35, 10): inside only for the wider image
    };
    const Change changes[] = {
        {"filled", [](VTRGBImage* im) { im->Fill(VTColorUbyte(0, 0, 255)); }, RGB{0, 0, 255}, RGB{0, 0, 0}},
        {"every pixel set",
         [](VTRGBImage* im) {
             for (int y = 0; y < 10; ++y)
                 for (int x = 0; x < 20; ++x) im->SetPixel(x, y, VTColorUbyte(255, 0, 0));
         },
         RGB{255, 0, 0}, RGB{0, 0, 0}},
        {"wider",
         [](VTRGBImage* im) {
             ASSERT_TRUE(im->Alloc(40, 10, true));
             im->Fill(VTColorUbyte(255, 255, 0));
         },
         RGB{255, 255, 0}, RGB{255, 255, 0}},
        {"written through the data",
         [](VTRGBImage* im) {
             VTubyte* p = im->GetData();
             for (int i = 0; i < im->GetWidth() * im->GetHeight(); ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = 255;
             im->IncrementChangeCount();
         },
         RGB{255, 255, 255}, RGB{255, 255, 255}},
    };
    for (const Change& c : changes) {
        c.apply(m_image);
        Clear(0, 0, 0);
        m_logo.Draw(&m_dc, nullptr);
        EXPECT_EQ(At(10, 10), c.inside) << c.what;
        EXPECT_EQ(At(35, 10), c.at) << c.what;
        EXPECT_EQ(VTGetNumLogoTextures(&m_dc), 1) << c.what;
    }

    // Another image object.
    VTRGBImage* other = new VTRGBImage();
    VTRefCountClass::AddRef(other);
    ASSERT_TRUE(other->Alloc(20, 10, true));
    other->Fill(VTColorUbyte(0, 255, 255));
    m_logo.SetImage(other);
    VTRefCountClass::Release(other);
    Clear(0, 0, 0);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_EQ(At(10, 10), (RGB{0, 255, 255}));

    // Released with the context; a new context loads the image again.
    m_dc.ReleaseRenderContext();
    EXPECT_EQ(VTGetNumLogoTextures(&m_dc), 0);
    ASSERT_TRUE(m_gl.Context().MakeCurrent());
    EXPECT_TRUE(textureNames().empty());
    ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
    ASSERT_TRUE(m_dc.MakeCurrent());
    ASSERT_TRUE(m_dc.SetViewport(0, 0, m_gl.Width(), m_gl.Height(), 1));
    Clear(0, 0, 0);
    m_logo.Draw(&m_dc, nullptr);
    EXPECT_EQ(At(10, 10), (RGB{0, 255, 255}));
    EXPECT_EQ(VTGetNumLogoTextures(&m_dc), 1);
}

// --- info box ------------------------------------------------------------------------------

class InfoBoxText : public ItemsGL {
protected:
    InfoBoxText() : ItemsGL(600, 400) {}
    VTBitmapFont* Font() { return m_dc.GetFont(0); }
    static std::vector<std::string> Wrap(const char* text, VTBitmapFont* font, int width) {
        VTStringArray lines;
        EXPECT_TRUE(VTInfoBox::WrapText(text, font, width, lines));
        std::vector<std::string> out;
        for (int i = 0; i < lines.GetNumItems(); ++i) out.push_back(lines[i].GetStr());
        return out;
    }
};

TEST_F(InfoBoxText, WrapTagsAreFoundAndStripped) {
    int limit = 0;
    EXPECT_TRUE(VTInfoBox::HasWrapTag("{{WRAP3}}text", &limit));
    EXPECT_EQ(limit, 3);
    EXPECT_TRUE(VTInfoBox::HasWrapTag("{{WRAP}}text", &limit));
    EXPECT_EQ(limit, -1);
    EXPECT_TRUE(VTInfoBox::HasWrapTag("{{WRAPx}}text", &limit));
    EXPECT_EQ(limit, -1);
    EXPECT_FALSE(VTInfoBox::HasWrapTag("{{WRAP3 text", &limit));
    EXPECT_FALSE(VTInfoBox::HasWrapTag("  ", &limit));
    EXPECT_FALSE(VTInfoBox::HasWrapTag("plain", &limit));
    EXPECT_STREQ(VTInfoBox::StripWrapTag("ab{{WRAP2}}rest").GetStr(), "rest");
    EXPECT_STREQ(VTInfoBox::StripWrapTag("plain").GetStr(), "plain");
    VTStringArray lines;
    lines.Set(0, "kept");
    EXPECT_FALSE(VTInfoBox::WrapText("plain", Font(), 50, lines));
    EXPECT_EQ(lines.GetNumItems(), 1);
}

TEST_F(InfoBoxText, LongLinesWrapWithinTheWidth) {
    VTBitmapFont* font = Font();
    const char* words = "the quick brown fox jumps over the lazy dog and runs far away into the woods";
    const int width = font->GetTextWidth("the quick brown");

    // A limit of three lines: the third ends in "..." as text remains.
    const std::vector<std::string> three = Wrap((std::string("{{WRAP3}}") + words).c_str(), font, width);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].substr(three[2].size() - 3), "...");
    for (const std::string& line : three) EXPECT_LT(font->GetTextWidth(line.c_str()), width) << line;

    // Without a limit every character is kept, in lines narrower than the
    // width; lines broken between words end at the blank.
    const std::vector<std::string> all = Wrap((std::string("{{WRAP}}") + words).c_str(), font, width);
    ASSERT_GT(all.size(), 3u);
    std::string joined;
    for (const std::string& line : all) {
        EXPECT_LT(font->GetTextWidth(line.c_str()), width) << line;
        joined += line.back() == '-' ? line.substr(0, line.size() - 1) : line;
    }
    EXPECT_EQ(joined, words);
    EXPECT_EQ(VTInfoBox::GetWrappedLineCount((std::string("{{WRAP}}") + words).c_str(), font, width),
              int(all.size()));
    EXPECT_EQ(VTInfoBox::GetWrappedLineCount("plain", font, width), 1);

    // A word broken inside ends its line with "-" and goes on in the next.
    const std::vector<std::string> broken = Wrap("{{WRAP}}abcdefghijklmnopqrstuvwxyz", font, width / 2);
    ASSERT_GT(broken.size(), 1u);
    for (size_t i = 0; i + 1 < broken.size(); ++i) EXPECT_EQ(broken[i].back(), '-') << broken[i];
}

TEST_F(InfoBoxText, AWidthNarrowerThanOneCharacterStillEnds) {
    // Every line takes at least one character.
    EXPECT_EQ(Wrap("{{WRAP5}}abc", Font(), 1), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(Wrap("{{WRAP9}}a bc", Font(), 0), (std::vector<std::string>{"a", " ", "b", "c"}));
    EXPECT_EQ(Wrap("{{WRAP}}abcd", Font(), 1), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(InfoBoxText, TheBoxFitsOrIsLeftOut) {
    VTInfoBox box;
    box.SetAutoWidth(false);
    box.SetWidth(100);
    box.SetUserMode(true);
    box.SetShowApplicationName(false);
    for (int i = 0; i < 10; ++i) box.AddCustomLine("line");
    int outer[4], inner[4];
    // Narrower than twice the width.
    EXPECT_FALSE(box.ComputeLayout(199, 400, 10, outer, inner, &m_dc));
    ASSERT_TRUE(box.ComputeLayout(200, 400, 10, outer, inner, &m_dc));
    EXPECT_EQ(outer[2], 197);
    EXPECT_EQ(outer[0], 97);
    EXPECT_EQ(outer[1], 2);
    EXPECT_EQ(outer[3], 108);
    EXPECT_EQ(inner[0], 100);
    EXPECT_EQ(inner[2], 194);
    // Ten rows of 10 need more than half of 199.
    EXPECT_FALSE(box.ComputeLayout(400, 199, 10, outer, inner, &m_dc));
    EXPECT_TRUE(box.ComputeLayout(400, 200, 10, outer, inner, &m_dc));

    // Auto width grows the box to the widest line, and a tagged line adds
    // its extra wrapped lines.
    box.SetAutoWidth(true);
    box.SetNumCustomLines(0);
    box.AddCustomLine("a rather long line of text that is wider than one hundred pixels");
    ASSERT_TRUE(box.ComputeLayout(1000, 400, 10, outer, inner, &m_dc));
    EXPECT_EQ(outer[2] - outer[0], Font()->GetTextWidth(box.GetCustomLines()[0]) + 10);
    box.SetNumCustomLines(0);
    box.AddCustomLine("{{WRAP}}a rather long line of text that is wider than one hundred pixels");
    ASSERT_TRUE(box.ComputeLayout(1000, 400, 10, outer, inner, &m_dc));
    EXPECT_EQ(outer[2] - outer[0], 100);
    const int rows = VTInfoBox::GetWrappedLineCount(box.GetCustomLines()[0], Font(), inner[2] - inner[0]);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(outer[3], 10 * rows + 8);
}

TEST_F(InfoBoxText, UserModeHeaderLineAndEmptyRow) {
    VTInfoBox box;
    box.SetUserMode(true);
    box.SetUserModeDateAndTime(false);
    box.SetHeaderColor(VTColorUbyte(1, 2, 3));
    box.SetTextColor(VTColorUbyte(4, 5, 6));
    box.AddCustomLine("Head");
    box.AddCustomLine("one");
    box.AddCustomLine("two");
    const int step = Font()->GetTextHeight("A") + 1;

    box.SetShowApplicationName(true);
    box.Draw(&m_dc);
    const DrawnText* head = m_dc.Find("Head");
    const DrawnText* one = m_dc.Find("one");
    ASSERT_TRUE(head && one && m_dc.Find("two"));
    EXPECT_EQ(head->color, VTColorUbyte(1, 2, 3));
    EXPECT_EQ(one->color, VTColorUbyte(4, 5, 6));
    EXPECT_FLOAT_EQ(head->y - one->y, 2.0f * step);  // an empty row after the header
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    m_dc.texts.clear();
    box.SetShowApplicationName(false);
    box.Draw(&m_dc);
    head = m_dc.Find("Head");
    one = m_dc.Find("one");
    ASSERT_TRUE(head && one);
    EXPECT_EQ(head->color, VTColorUbyte(4, 5, 6));
    EXPECT_FLOAT_EQ(head->y - one->y, float(step));

    // A wrapped line is drawn in its pieces, the third ending in "...".
    m_dc.texts.clear();
    box.SetNumCustomLines(0);
    box.AddCustomLine("{{WRAP3}}one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                      "fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three");
    box.Draw(&m_dc);
    ASSERT_EQ(m_dc.texts.size(), 3u);
    EXPECT_EQ(m_dc.texts[2].text.substr(m_dc.texts[2].text.size() - 3), "...");

    // Too narrow a view: nothing.
    m_dc.texts.clear();
    ASSERT_TRUE(m_dc.SetViewport(0, 0, 200, 400, 1));
    box.Draw(&m_dc);
    EXPECT_TRUE(m_dc.texts.empty());
}

TEST_F(InfoBoxText, TheBoxIsFilledWithItsBackgroundColour) {
    VTInfoBox box;
    box.SetTransparent(false);
    const VTubyte blue[4] = {0, 0, 200, 255};
    box.SetBackgroundColor(blue);
    box.SetUserMode(true);
    box.AddCustomLine("Head");
    box.Draw(&m_dc);
    EXPECT_EQ(At(600 - 10, 4), (RGB{0, 0, 200}));
    EXPECT_EQ(At(10, 4), (RGB{0, 0, 0}));
}

TEST(InfoBoxTexts, AnUnknownFringeResultReadsQuestionMarks) {
    VTDArireAPIInstance instance{1};
    ASSERT_TRUE(instance.Init());
    VTDatabase* database = new VTDatabase();
    database->SetID(3);
    ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
    VTFrameSet* frameSet = new VTFrameSet();
    frameSet->SetID(11);
    ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    frameSet->GetFrameGenerator()->SetDatabaseID(3);
    frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
    frameSet->SetNumFrames(1);

    ASSERT_EQ(frameSet->GetNumFrames(), 1);
    ASSERT_EQ(frameSet->GetDatabase(), database);
    VTInfoBox box;
    box.UpdateTexts(frameSet, 0);
    ASSERT_EQ(box.GetResultNames().GetNumItems(), 1);
    EXPECT_STREQ(box.GetResultLabels()[0].GetStr(), "Frin:");
    EXPECT_STREQ(box.GetResultNames()[0].GetStr(), "???");
    EXPECT_STREQ(box.GetResultInfoTexts()[0].GetStr(), "");
    box.SetShowIDs(true);
    box.UpdateTexts(frameSet, 0);
    EXPECT_STREQ(box.GetResultNames()[0].GetStr(), "[5] ???");

    // A known result takes its name; no frame set empties the lists.
    VTDataResultInfo* info = new VTDataResultInfo();
    info->m_iID = 5;
    info->m_sName = "Stress";
    database->GetMetaData()->m_apScalarInfo.Add(info);
    box.SetShowIDs(false);
    box.UpdateTexts(frameSet, 0);
    EXPECT_STREQ(box.GetResultNames()[0].GetStr(), "Stress");
    box.UpdateTexts(nullptr, 0);
    EXPECT_EQ(box.GetResultNames().GetNumItems(), 0);
}
