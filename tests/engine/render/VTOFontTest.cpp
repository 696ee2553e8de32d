// Bitmap fonts (fontconfig and FreeType at 96 dots per inch) and the polygon
// font on the off-screen context, checked by measures and by the pixels they
// light.
#include "VTOFont.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTODrawContext.h"

namespace {

// kWidth is also the row stride of every picture vector: pixel (x, y) sits at index y * kWidth +
// x, with y counted from the bottom row as the glOrtho origin puts it.
const int kWidth = 160;
const int kHeight = 96;

// Lit pixels of a picture and their bounds.
struct Lit {
    int count = 0;
    // These start values let the first lit pixel replace all four bounds. An empty picture keeps
    // x1 and y1 at -1 and x0 and y0 at INT_MAX, so tests check count before trusting the bounds.
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_TRUE(m_gl.MakeCurrent());
        // SetAutoDelete(false) is set on the shared context before any font or draw context is
        // given it.
        m_gl.Context().SetAutoDelete(false);
        // One unit is one pixel, the origin at the lower left.
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With this viewport and projection, a vertex at (x, y) lands on pixel column x and row y.
        // Positions passed to DrawText therefore compare directly with the bounds from Bounds.
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A black clear and white ink mean that, with Picture's default background of 0, any pixel
        // touched by a glyph counts as lit.
        Clear(0.0f);
        glColor3f(1, 1, 1);
    }
    // Releasing the current context here keeps a test from leaving it current for the next one.
    void TearDown() override { VTReleaseCurrentRenderContext(); }

    static void Clear(float grey) {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The pixels that differ from the background.
    std::vector<bool> Picture(unsigned char background = 0) {
        // glFinish makes all queued drawing land before the pixels are read back.
        glFinish();
        const std::vector<unsigned char> rgb = m_gl.ReadPixels();
        std::vector<bool> on(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < on.size(); ++i)
            on[i] = rgb[3 * i] != background || rgb[3 * i + 1] != background || rgb[3 * i + 2] != background;
        return on;
    }
    static Lit Bounds(const std::vector<bool>& on) {
        Lit lit;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (on[static_cast<size_t>(y) * kWidth + x]) {
                    ++lit.count;
                    lit.x0 = std::min(lit.x0, x);
                    lit.x1 = std::max(lit.x1, x);
                    lit.y0 = std::min(lit.y0, y);
                    lit.y1 = std::max(lit.y1, y);
                }
        return lit;
    }
    // EXPECT rather than ASSERT is used because gtest's fatal assertions need a void function, and
    // Draw returns a Lit. The clear means the result holds only this text.
    Lit Draw(VTBitmapFont& font, const VTString& text, float x, float y) {
        Clear(0.0f);
        EXPECT_TRUE(font.DrawText(x, y, text));
        return Bounds(Picture());
    }

    vorntest::OffscreenGL m_gl{kWidth, kHeight};
};

}  // namespace

// ---------------------------------------------------------------------------
// Bitmap fonts

TEST_F(FontTest, SizeIsOneToHundredPoints) {
    const struct {
        int points;
        bool ok;
        int kept;
    } cases[] = {{0, false, 8}, {101, false, 8}, {-5, false, 8}, {100, true, 100}, {1, true, 1}};
    for (const auto& c : cases) {
        VTBitmapFont font;
        EXPECT_EQ(c.ok, font.SetSize(c.points)) << c.points;
        EXPECT_EQ(c.kept, font.GetSize()) << c.points;
    }
}

// Realising needs a current context. While it is released, every measure is 0 and NeedsRebuild
// stays true. Once the context is current again, the next measure realises the font without an
// explicit Realize call.
TEST_F(FontTest, MeasuringWithoutCurrentContextGivesZeroAndStaysUnrealised) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    VTReleaseCurrentRenderContext();
    EXPECT_EQ(0, font.GetTextWidth("abc"));
    EXPECT_EQ(0, font.GetTextHeight("abc"));
    int extent[2] = {-1, -1};
    font.GetTextExtent(extent, "abc");
    EXPECT_EQ(0, extent[0]);
    EXPECT_EQ(0, extent[1]);
    EXPECT_EQ(0, font.FitText("abc", 100, false, nullptr));
    EXPECT_TRUE(font.NeedsRebuild());

    ASSERT_TRUE(m_gl.MakeCurrent());
    EXPECT_GT(font.GetTextWidth("abc"), 0);
    EXPECT_FALSE(font.NeedsRebuild());
    // ReleaseRenderContext hands back the context the font held and marks the font for rebuilding
    // again.
    EXPECT_EQ(&m_gl.Context(), font.ReleaseRenderContext());
    EXPECT_TRUE(font.NeedsRebuild());
    // m_gl is still current here, so the 0 comes from the font having no render context, not from
    // a missing current context.
    EXPECT_EQ(0, font.GetTextWidth("abc"));  // no render context
}

TEST_F(FontTest, MetricsAtNinetySixDotsPerInch) {
    VTBitmapFont font;  // Arial 8 points: an em of 11 pixels
    font.SetRenderContext(&m_gl.Context());
    ASSERT_TRUE(font.Realize());
    EXPECT_GT(font.GetAscent(), 6);
    EXPECT_GT(font.GetDescent(), 1);
    // 8 points at 96 dots per inch is 8 * 96 / 72 = 10.67 pixels, which rounds to the 11 that
    // ascent plus descent must reach exactly.
    EXPECT_EQ(11, font.GetAscent() + font.GetDescent());
    EXPECT_GE(font.GetInternalLeading(), 0);
    EXPECT_GE(font.GetMaxCharWidth(), font.GetTextWidth("W"));
    EXPECT_EQ(font.GetAscent() + font.GetDescent(), font.GetTextHeight("x"));
    // Widths add per character, so no pair adjustment between a and b is expected.
    EXPECT_EQ(font.GetTextWidth("ab"), font.GetTextWidth("a") + font.GetTextWidth("b"));
    font.ReleaseRenderContext();
}

TEST_F(FontTest, BlankTextDrawsNothing) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    for (const char* text : {"", "   ", " \t\r\n"}) {
        Clear(0.0f);
        glRasterPos2f(10, 10);
        // The empty string and text made only of space, tab, CR and LF return false and light no
        // pixel. This form draws at the current raster position, which glRasterPos2f sets just
        // before.
        EXPECT_FALSE(font.DrawTextAtRasterPos(text)) << "'" << text << "'";
        EXPECT_EQ(0, Bounds(Picture()).count);
    }
    font.ReleaseRenderContext();
}

// Text drawn while a display list is being compiled: no glyph list can be
// started inside it, so the glyph is made on a later use; the stamp says a
// list compiled meanwhile lacks it, and changes again when the glyph is made.
TEST_F(FontTest, GlyphsAreNotMadeInsideAListBeingCompiled) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    ASSERT_TRUE(font.Realize());
    const Lit alone = Draw(font, "A", 10, 10);
    ASSERT_GT(alone.count, 0);
    // Stale GL errors are drained so that the check after glEndList sees only errors raised while
    // the list was compiled.
    while (glGetError() != GL_NO_ERROR) {
    }

    const unsigned before = font.GetGlyphStamp();
    const GLuint outer = glGenLists(1);
    ASSERT_NE(outer, 0u);
    glNewList(outer, GL_COMPILE);
    font.DrawText(10, 10, "B");
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // No GL error may come from drawing B inside GL_COMPILE, and the stamp must move, because B's
    // glyph could not be made there.
    EXPECT_NE(font.GetGlyphStamp(), before);
    glDeleteLists(outer, 1);

    // Outside the list the glyph is made and drawn.
    const unsigned outside = font.GetGlyphStamp();
    const Lit b = Draw(font, "B", 10, 10);
    EXPECT_GT(b.count, 0);
    // B was not made inside the list, so making it now changes the stamp a second time.
    EXPECT_NE(font.GetGlyphStamp(), outside);
    // Glyphs already made change nothing.
    const unsigned made = font.GetGlyphStamp();
    Draw(font, "AB", 10, 10);
    EXPECT_EQ(font.GetGlyphStamp(), made);
    font.ReleaseRenderContext();
    // Releasing the context also changes the stamp.
    EXPECT_NE(font.GetGlyphStamp(), made);
}

TEST_F(FontTest, FitTextBreaksAfterTheLastSpaceThatFits) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    const struct {
        const char* text;
        const char* room;  // the characters whose width is the room
        bool wordBreak;
        int count;
        const char* fitted;
    } cases[] = {
        {"ab cd", "ab c", true, 3, "ab "}, {"ab cd", "ab c", false, 4, "ab c"},
        {" abc", " a", true, 2, " a"},     {"ab cd", "ab cd", true, 5, "ab cd"},
        {"abc", "", true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.room);
        // fitted starts non-empty, so the case with room 0 shows that FitText overwrites it with
        // an empty string.
        VTString fitted("unchanged");
        EXPECT_EQ(c.count, font.FitText(c.text, font.GetTextWidth(c.room), c.wordBreak, &fitted));
        EXPECT_STREQ(c.fitted, fitted.GetStr());
    }
    // Nothing fits: the fitted form draws nothing.
    EXPECT_FALSE(font.DrawTextFitted(5, 5, "abc", 1, false));
    // With word break, "abc def" in the width of "abc d" draws "abc " and succeeds.
    EXPECT_TRUE(font.DrawTextFitted(5, 5, "abc def", font.GetTextWidth("abc d"), true));
    font.ReleaseRenderContext();
}

TEST_F(FontTest, AlignedTextPlacesItsEnds) {
    VTBitmapFont font;
    ASSERT_TRUE(font.SetSize(12));
    font.SetRenderContext(&m_gl.Context());
    const VTString text("Hello");
    const int width = font.GetTextWidth(text);
    const Lit plain = Draw(font, text, 20, 30);
    ASSERT_GT(plain.count, 0);

    // From the shifts below: hAlign 3 moves the text left by its whole width and 2 by half of it.
    // vAlign 1 moves it down by the ascent and 4 up by the descent. Codes 0, 1 and 3 in the other
    // field leave it in place.
    const struct {
        int hAlign, vAlign;
        float dx, dy;  // where the plain text moves
    } cases[] = {
        {3, 0, -static_cast<float>(width), 0},
        {2, 3, -width * 0.5f, 0},
        {1, 1, 0, -static_cast<float>(font.GetAscent())},
        {0, 4, 0, static_cast<float>(font.GetDescent())},
    };
    for (const auto& c : cases) {
        // Each case is labelled hAlign * 10 + vAlign, so 23 means hAlign 2 with vAlign 3.
        SCOPED_TRACE(c.hAlign * 10 + c.vAlign);
        Clear(0.0f);
        ASSERT_TRUE(font.DrawText(20 + 60, 30 + 20, text, c.hAlign, c.vAlign, -1, nullptr, false, false));
        const Lit lit = Bounds(Picture());
        EXPECT_EQ(plain.count, lit.count);
        // The shift is floored. With a width of 31, centring gives dx = -15.5, which floors to
        // -16, so the text starts one whole pixel further left.
        EXPECT_EQ(plain.x0 + 60 + static_cast<int>(std::floor(c.dx)), lit.x0);
        EXPECT_EQ(plain.y0 + 20 + static_cast<int>(std::floor(c.dy)), lit.y0);
    }

    // Right-aligned at x: the text ends just before x.
    Clear(0.0f);
    ASSERT_TRUE(font.DrawText(120, 40, text, 3, 0, -1, nullptr, false, false));
    const Lit right = Bounds(Picture());
    EXPECT_LT(right.x1, 120);
    // The last lit column must fall in the three columns before 120, allowing for the space after
    // the final letter.
    EXPECT_GE(right.x1, 120 - 3);

    // Cut to a room: fewer pixels, nothing when no character fits.
    Clear(0.0f);
    ASSERT_TRUE(font.DrawText(20, 30, text, 1, 0, font.GetTextWidth("He"), nullptr, false, false));
    EXPECT_LT(Bounds(Picture()).count, plain.count);
    // A room of 0 fits no character, so the call fails instead of drawing an empty string.
    EXPECT_FALSE(font.DrawText(20, 30, text, 1, 0, 0, nullptr, false, false));
    font.ReleaseRenderContext();
}

// Drawn with the last argument true, the grey ink is replaced. It becomes black on the white
// background and white on both the black and the 0.3 grey backgrounds. Every non-background pixel
// must be exactly that ink, so blended pixels fail.
TEST_F(FontTest, AutoContrastDrawsBlackOverWhite) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    const struct {
        float background;
        unsigned char ink;
    } cases[] = {{1.0f, 0}, {0.0f, 255}, {0.3f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        Clear(c.background);
        glColor3f(0.5f, 0.5f, 0.5f);
        ASSERT_TRUE(font.DrawText(10, 10, "Wide", 1, 0, -1, nullptr, false, true));
        glFinish();
        const std::vector<unsigned char> rgb = m_gl.ReadPixels();
        // The text starts at (10, 10), so pixel (0, 0) always shows the background.
        const unsigned char bg = rgb[0];  // the lower left corner stays free
        int ink = 0, other = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            if (rgb[i] == bg && rgb[i + 1] == bg && rgb[i + 2] == bg) continue;
            if (rgb[i] == c.ink && rgb[i + 1] == c.ink && rgb[i + 2] == c.ink)
                ++ink;
            else
                ++other;
        }
        EXPECT_GT(ink, 10);
        EXPECT_EQ(0, other);
    }
    font.ReleaseRenderContext();
}

TEST_F(FontTest, ClampToWindowKeepsTheStartInside) {
    VTBitmapFont font;
    font.SetRenderContext(&m_gl.Context());
    Clear(0.0f);
    // Right-aligned at x = 2: would start left of the window.
    ASSERT_TRUE(font.DrawText(2, 2, "Wide text", 3, 1, -1, nullptr, true, false));
    const Lit lit = Bounds(Picture());
    EXPECT_GT(lit.count, 0);
    EXPECT_GE(lit.x0, 1);
    font.ReleaseRenderContext();
}

TEST_F(FontTest, BoldLightsMorePixelsThanPlain) {
    VTDrawContext dc;
    ASSERT_EQ(nullptr, dc.SetRenderContext(&m_gl.Context()));
    VTBitmapFont* plain = dc.GetFont(2);
    // Fonts 2 and 3 of the draw context are drawn with the same text; 3 is expected to light more
    // pixels.
    VTBitmapFont* bold = dc.GetFont(3);
    ASSERT_TRUE(plain && bold);
    const Lit a = Draw(*plain, "Bold text", 10, 30);
    const Lit b = Draw(*bold, "Bold text", 10, 30);
    EXPECT_GT(a.count, 0);
    EXPECT_GT(b.count, a.count);
    dc.ReleaseRenderContext();
}

TEST_F(FontTest, VerticalFontWithUprightGlyphsStacksFromTheTop) {
    VTBitmapFont font;
    font.SetSize(12);
    font.SetFlags(VTBitmapFont::VERTICAL);
    // With rotation off, each glyph stays upright and the glyphs stack vertically instead of
    // turning with the run.
    font.SetRotateVerticalGlyphs(false);
    font.SetRenderContext(&m_gl.Context());

    const float x = 60, y = 10;
    Clear(0.0f);
    ASSERT_TRUE(font.DrawText(x, y, "AB"));
    const std::vector<bool> ab = Picture();
    Clear(0.0f);
    ASSERT_TRUE(font.DrawText(x, y, "B"));
    const std::vector<bool> b = Picture();
    Clear(0.0f);
    ASSERT_TRUE(font.DrawText(x, y, "A"));
    const std::vector<bool> a = Picture();

    // "AB" is B at the start and A one B-height above it.
    const int step = font.GetTextHeight("B");
    ASSERT_GT(step, 0);
    // Vertical heights add per glyph: AB is exactly A's height plus B's.
    EXPECT_EQ(font.GetTextHeight("A") + step, font.GetTextHeight("AB"));
    std::vector<bool> expected(b);
    // The loop stops at rows that would be pushed past the top. The comparison is pixel-exact, so
    // any gap or overlap between the stacked glyphs fails it.
    for (int yy = 0; yy + step < kHeight; ++yy)
        for (int xx = 0; xx < kWidth; ++xx)
            if (a[static_cast<size_t>(yy) * kWidth + xx]) expected[static_cast<size_t>(yy + step) * kWidth + xx] = true;
    EXPECT_EQ(expected, ab);
    EXPECT_GT(Bounds(a).count, 0);
    EXPECT_GT(Bounds(ab).y1, Bounds(b).y1);
    font.ReleaseRenderContext();
}

TEST_F(FontTest, VerticalFontWithTurnedGlyphsRunsUpwards) {
    VTBitmapFont font;
    font.SetSize(12);
    font.SetFlags(VTBitmapFont::VERTICAL);
    font.SetRenderContext(&m_gl.Context());
    const Lit lit = Draw(font, "Wide", 60, 10);
    ASSERT_GT(lit.count, 0);
    // Taller than wide, drawn left of x (the tops of the letters point left).
    EXPECT_GT(lit.y1 - lit.y0, 2 * (lit.x1 - lit.x0));
    EXPECT_LE(lit.x1, 60 + font.GetDescent());
    EXPECT_GE(lit.y0, 10);
    // For vertical text, the width is one line's height, ascent plus descent, whatever the string.
    EXPECT_EQ(font.GetAscent() + font.GetDescent(), font.GetTextWidth("Wide"));
    const Lit horizontalWidth = Draw(font, "W", 60, 10);
    EXPECT_GT(horizontalWidth.count, 0);
    font.ReleaseRenderContext();
}

TEST_F(FontTest, UnderlineIsPartOfTheGlyphs) {
    VTBitmapFont plain, underlined;
    plain.SetSize(12);
    underlined.SetSize(12);
    underlined.SetFlags(VTBitmapFont::UNDERLINE);
    plain.SetRenderContext(&m_gl.Context());
    underlined.SetRenderContext(&m_gl.Context());
    const Lit a = Draw(plain, "ii", 20, 30);
    const Lit b = Draw(underlined, "ii", 20, 30);
    // The underline reaches below the baseline at 30, while plain "ii" has no pixel under it.
    EXPECT_LT(b.y0, 30);
    EXPECT_GE(a.y0, 30);
    // The line runs under the whole advance, also under the space.
    Clear(0.0f);
    ASSERT_TRUE(underlined.DrawText(20, 30, "i i"));
    const std::vector<bool> on = Picture();
    const int width = underlined.GetTextWidth("i i");
    // Row b.y0, the lowest lit row of underlined "ii", is taken as the underline. Every column
    // over the advance of "i i" must be lit there, the space included.
    for (int x = 20; x < 20 + width; ++x) EXPECT_TRUE(on[static_cast<size_t>(b.y0) * kWidth + x]) << x;
    plain.ReleaseRenderContext();
    underlined.ReleaseRenderContext();
}

TEST_F(FontTest, LatinOneCodesAreUnsignedBytes) {
    VTBitmapFont font;
    font.SetSize(12);
    font.SetRenderContext(&m_gl.Context());
    // e acute (0xE9) and the pound sign (0xA3) are in the face; 0x81 is not.
    EXPECT_GT(Draw(font, "\xe9", 20, 30).count, 0);
    EXPECT_GT(Draw(font, "\xa3", 20, 30).count, 0);
    // The accented letter takes the same advance as the plain e.
    EXPECT_EQ(font.GetTextWidth("e"), font.GetTextWidth("\xe9"));
    EXPECT_EQ(0, font.GetTextWidth("\x81"));
    // The literal is split because "\x81b" would be read as a single hex escape. A code with no
    // glyph adds no width between a and b.
    EXPECT_EQ(font.GetTextWidth("ab"), font.GetTextWidth("a\x81"
                                                         "b"));
    font.ReleaseRenderContext();
}

TEST_F(FontTest, FaceNamesAreFamiliesNeverPatterns) {
    VTBitmapFont reference, odd;
    reference.SetFaceName("no such family");
    odd.SetFaceName("x:file=/etc/passwd:pixelsize=60");
    reference.SetRenderContext(&m_gl.Context());
    odd.SetRenderContext(&m_gl.Context());
    ASSERT_TRUE(reference.Realize());
    ASSERT_TRUE(odd.Realize());
    // Both fall back to the default family at the font's own size.
    EXPECT_EQ(reference.GetTextWidth("Family"), odd.GetTextWidth("Family"));
    EXPECT_EQ(reference.GetAscent(), odd.GetAscent());
    // The name is kept as given, all 31 characters.
    EXPECT_EQ(31, odd.GetFaceName().GetLength());
    reference.ReleaseRenderContext();
    odd.ReleaseRenderContext();
}

// ---------------------------------------------------------------------------
// Polygon font

TEST_F(FontTest, PolygonGlyphTableFollowsTheBoxConventions) {
    int first = 0, last = 0;
    VTGetPolygonGlyphCodeRange(&first, &last);
    EXPECT_EQ(33, first);
    // Codes 33 to 126 have glyphs, 94 in all. Space, 127 and codes outside the byte range are
    // refused below.
    EXPECT_EQ(126, last);
    int count = 0;
    const float* tri = nullptr;
    float xr[2], yr[2], zr[2];
    for (int code : {-1, 0, 32, 127, 255, 1000})
        EXPECT_FALSE(VTGetPolygonGlyph(code, &count, &tri, xr, yr, zr)) << code;

    int total = 0;
    for (int code = 33; code <= 126; ++code) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(VTGetPolygonGlyph(code, &count, &tri, xr, yr, zr));
        ASSERT_GT(count, 0);
        total += count;
        EXPECT_EQ(0.0f, xr[0]);
        EXPECT_EQ(0.0f, zr[0]);
        // Every glyph box starts at x 0 and is flat in z.
        EXPECT_EQ(0.0f, zr[1]);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int t = 0; t < count; ++t) {
            // Each triangle is 9 floats: three vertices of x, y, z.
            const float* v = tri + 9 * t;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(0.0f, v[3 * k + 2]);
                minX = std::min(minX, v[3 * k]);
                maxX = std::max(maxX, v[3 * k]);
                minY = std::min(minY, v[3 * k + 1]);
                maxY = std::max(maxY, v[3 * k + 1]);
            }
            // Counter-clockwise: facing +z like the normal drawn with them.
            const float area = (v[3] - v[0]) * (v[7] - v[1]) - (v[6] - v[0]) * (v[4] - v[1]);
            EXPECT_GT(area, 0.0f);
        }
        // The stored box must match the vertex extremes within 2e-3.
        EXPECT_NEAR(xr[0], minX, 2e-3f);
        EXPECT_NEAR(xr[1], maxX, 2e-3f);
        EXPECT_NEAR(yr[0], minY, 2e-3f);
        EXPECT_NEAR(yr[1], maxY, 2e-3f);
    }
    // About 1480 triangles over the 94 glyphs, give or take 2.
    EXPECT_NEAR(1480, total, 2);
    ASSERT_TRUE(VTGetPolygonGlyph('M', &count, &tri, xr, yr, zr));
    EXPECT_FLOAT_EQ(0.0f, yr[0]);
    // M's top, 0.715820, and g's bottom, -0.210449, are the ascent and descent the metrics test
    // expects.
    EXPECT_FLOAT_EQ(0.715820f, yr[1]);
    ASSERT_TRUE(VTGetPolygonGlyph('g', &count, &tri, xr, yr, zr));
    EXPECT_FLOAT_EQ(-0.210449f, yr[0]);
}

TEST_F(FontTest, PolygonFontMetrics) {
    VTPolygonFont font;
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(-1, font.GetFirstCode());
    // An unloaded font reports first code -1 and scale 1.
    EXPECT_EQ(1.0f, font.GetScale());
    ASSERT_TRUE(font.Load());
    EXPECT_TRUE(font.IsLoaded());
    // The scale makes the span from descent to ascent one unit: 1 / (0.715820 + 0.210449) = 1 /
    // 0.926269, about 1.0796.
    const float scale = 1.0f / (0.715820f + 0.210449f);
    EXPECT_NEAR(scale, font.GetScale(), 1e-5f);
    EXPECT_NEAR(0.715820f, font.GetAscent(), 1e-6f);
    EXPECT_NEAR(0.210449f, font.GetDescent(), 1e-6f);
    EXPECT_EQ(nullptr, font.GetGlyph(' '));
    EXPECT_EQ(nullptr, font.GetGlyph(127));
    ASSERT_NE(nullptr, font.GetGlyph('A'));

    const float advanceA = font.GetGlyph('A')->box.max.x;
    // In glyph units, "A A" is two A advances, 0.2 / scale for the space and 0.05 / scale twice.
    // That is then multiplied by scale and by height, so height 3 gives three times the height-1
    // width, and at height 1 it is 0.3 + 2 * advanceA * scale.
    const struct {
        const char* text;
        float height;
        float width;
    } cases[] = {
        {"A A", 1.0f, (2 * 0.05f / scale + 2 * advanceA + 0.2f / scale) * scale},
        {"A A", 3.0f, 3 * (2 * 0.05f / scale + 2 * advanceA + 0.2f / scale) * scale},
        {"A", 2.0f, 2 * advanceA * scale},
        {"", 1.0f, 0.0f},
        {"\x81", 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(c.width, font.GetTextWidth(c.text, c.height), 1e-5f);
    }
    VTVector extent;
    font.GetTextExtent(extent, "gM", 2.0f);
    // From g's descent to M's ascent is the full normalised span, so at height 2 the extent is
    // exactly 2 high.
    EXPECT_NEAR(2.0f, extent.y, 1e-5f);
    EXPECT_EQ(0.0f, extent.z);
    // Clear unloads the font, and glyph lookups then return null.
    font.Clear();
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(nullptr, font.GetGlyph('A'));
}

TEST_F(FontTest, PolygonTextStopsBeforeTheGlyphThatCrossesMaxWidth) {
    VTDrawContext dc;
    ASSERT_EQ(nullptr, dc.SetRenderContext(&m_gl.Context()));
    ASSERT_TRUE(dc.MakeCurrent());
    VTPolygonFont font;
    ASSERT_TRUE(font.Load());
    const float height = 40.0f;
    const float widthM = font.GetTextWidth("M", height);
    const float widthMM = font.GetTextWidth("MM", height);

    const struct {
        float maxWidth;
        float expectRight;  // right end of the lit pixels
    } cases[] = {
        {0.0f, widthMM},           {-1.0f, widthMM},
        {widthMM + 1.0f, widthMM}, {widthM + 5.0f, widthM},  // the second M would cross it
        {widthM * 0.5f, -1.0f},                              // not even the first fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxWidth);
        Clear(0.0f);
        glPushMatrix();
        // The translation puts the baseline at row 30 and the left end near column 10.
        glTranslatef(10, 30, 0);
        font.DrawText(&dc, "MM", height, c.maxWidth);
        glPopMatrix();
        const Lit lit = Bounds(Picture());
        if (c.expectRight < 0) {
            EXPECT_EQ(0, lit.count);
            continue;
        }
        ASSERT_GT(lit.count, 0);
        EXPECT_NEAR(10, lit.x0, 1.0);
        // x1 is the last lit column, so x1 + 1 is the right edge. The 1.5 tolerance covers
        // rasterisation at the edges.
        EXPECT_NEAR(10 + c.expectRight, lit.x1 + 1, 1.5);
        EXPECT_NEAR(30, lit.y0, 1.0);
        // The top lies ascent * height * scale above the baseline: 0.715820 * 40 * 1.0796 is about
        // 30.9 pixels.
        EXPECT_NEAR(30 + 0.715820f * height * font.GetScale(), lit.y1 + 1, 1.5);
    }
    // Normalisation is put back as the cache had it (unknown counts as off).
    EXPECT_EQ(0, dc.GetCachedNormalize());
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    dc.SetNormalize(true);
    font.DrawText(&dc, "M", height, 0.0f);
    // After SetNormalize(true), drawing leaves the cache at 1 and GL_NORMALIZE enabled.
    EXPECT_EQ(1, dc.GetCachedNormalize());
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));

    // Along a direction: drawn upwards when the text runs along +y.
    Clear(0.0f);
    // The run goes along +y from (80, 10), with the glyph tops pointing to -x. The direction has
    // length 2, yet the test expects a run only widthMM long, so only its direction counts. The
    // glyphs lie at or left of column 80.
    font.DrawText3D(&dc, VTVector(80, 10, 0), VTVector(0, 2, 0), VTVector(-1, 0, 0), "MM", height, 0.0f);
    const Lit turned = Bounds(Picture());
    ASSERT_GT(turned.count, 0);
    EXPECT_NEAR(10 + widthMM, turned.y1 + 1, 1.5);
    EXPECT_LE(turned.x1, 80);
    dc.ReleaseRenderContext();
}
