// Colour legends drawn into an off-screen context and checked on the pixels:
// boxes, ticks, bands and the filter overlay.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <vector>

#include "GLTestSupport.h"
#include "VTOColorLegend.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOResultSettings.h"

namespace {

using vorntest::RGB;

const RGB kWhite{255, 255, 255};
const RGB kBlackPixel{0, 0, 0};

// A legend that remembers the values whose texts it formatted.
class RecordingLegend : public VTColorLegend {
public:
    void FormatValue(VTString& out, const VTDrawContext* dc, float value, const VTString& unit) const override {
        formatted.push_back(value);
        VTColorLegend::FormatValue(out, dc, value, unit);
    }
    mutable std::vector<float> formatted;
};

// A white 200 x 300 window in the 2D projection; the bar stands at
// (50, 40) with width 20 and height 200 unless a test says otherwise.
class LegendDrawing : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 300;
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        dc.SetRenderContext(&gl.Context());
        ASSERT_TRUE(dc.SetViewport(0, 0, kW, kH, 1));
        const VTubyte white[3] = {255, 255, 255};
        dc.ClearBuffers(white);
    }
    void TearDown() override { dc.SetRenderContext(nullptr); }

    static void Prepare(VTColorLegend& legend, float min, float max) {
        legend.SetTexturedFringes(false);
        legend.SetName("");
        legend.SetRange(VTFloatRange(min, max), true);
        ASSERT_TRUE(legend.Recompute());
    }

    bool Draw(VTColorLegend& legend, float height = 200.0f, const VTScalarSettings* settings = nullptr,
              bool immediate = false, const VTubyte* textColor = nullptr) {
        const float position[2] = {50.0f, 40.0f};
        const float size[2] = {20.0f, height};
        const VTubyte black[3] = {0, 0, 0};
        if (!textColor) textColor = black;
        dc.Begin2D();
        const bool ok = immediate ? legend.DrawImmediate(&dc, position, size, settings, textColor, true)
                                  : legend.Draw(&dc, position, size, settings, textColor, true);
        dc.End2D();
        glFinish();
        return ok;
    }

    // The picture of one drawing on a white window.
    std::vector<unsigned char> Picture(VTColorLegend& legend, float height = 200.0f,
                                       const VTScalarSettings* settings = nullptr, bool immediate = false,
                                       const VTubyte* textColor = nullptr) {
        const VTubyte white[3] = {255, 255, 255};
        dc.ClearBuffers(white);
        EXPECT_TRUE(Draw(legend, height, settings, immediate, textColor));
        return gl.ReadPixels();
    }

    // The centres of the dark runs of rows in one column between y0 and y1.
    std::vector<float> DarkRows(int x, int y0, int y1) {
        std::vector<float> centres;
        int start = -1;
        for (int y = y0; y <= y1 + 1; ++y) {
            const bool dark = y <= y1 && gl.Pixel(x, y) == kBlackPixel;
            if (dark && start < 0) start = y;
            if (!dark && start >= 0) {
                centres.push_back(0.5f * float(start + y - 1));
                start = -1;
            }
        }
        return centres;
    }

    vorntest::OffscreenGL gl{kW, kH};
    VTDrawContext dc;
};

void ExpectRows(const std::vector<float>& rows, const std::vector<float>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], expected[i], 1.0f) << i;
}

}  // namespace

TEST_F(LegendDrawing, AboveAndBelowBoxesOnlyWhenTheirColoursDiffer) {
    VTColorLegend plain;
    Prepare(plain, 0.0f, 1.0f);
    ASSERT_FALSE(plain.ShouldDrawAboveBelow());
    ASSERT_TRUE(Draw(plain));
    // The bar starts at the bottom: no gap above a below box.
    EXPECT_NE(gl.Pixel(60, 58), kWhite);
    EXPECT_NE(gl.Pixel(60, 48), RGB({0, 255, 0}));

    const VTubyte white[3] = {255, 255, 255};
    dc.ClearBuffers(white);
    VTColorLegend green;
    green.SetBelowColor(VTColorUbyte(0, 255, 0), 255);
    Prepare(green, 0.0f, 1.0f);
    ASSERT_TRUE(green.ShouldDrawAboveBelow());
    ASSERT_TRUE(Draw(green));
    EXPECT_EQ(gl.Pixel(60, 48), RGB({0, 255, 0}));  // below box, 40..56
    EXPECT_EQ(gl.Pixel(60, 58), kWhite);             // gap up to the bar at 60
    EXPECT_EQ(gl.Pixel(60, 232), RGB({255, 0, 0}));  // above box, 224..240
    EXPECT_EQ(gl.Pixel(60, 222), kWhite);            // gap down to the bar top at 220
}

TEST_F(LegendDrawing, UndefinedBoxOnlyForResultLegends) {
    VTColorLegend result;
    result.SetDrawUndefined(true);
    result.SetDrawAboveBelowMode(0);
    Prepare(result, 0.0f, 1.0f);
    ASSERT_TRUE(Draw(result));
    const RGB undefined{result.GetUndefinedColor().red, result.GetUndefinedColor().green,
                        result.GetUndefinedColor().blue};
    EXPECT_EQ(gl.Pixel(60, 232), undefined);  // 16 pixels at the top
    EXPECT_EQ(gl.Pixel(60, 222), kWhite);     // the bar is 20 pixels shorter
    EXPECT_NE(gl.Pixel(60, 218), kWhite);

    const VTubyte white[3] = {255, 255, 255};
    dc.ClearBuffers(white);
    VTColorLegend items;
    items.SetKind(VTColorLegend::KIND_ITEM_COLORS);
    items.SetLegendMode(VTColorLegend::MODE_LEVELS);
    ASSERT_TRUE(items.SetNumLevels(3, true));
    items.SetDrawUndefined(true);
    Prepare(items, 0.0f, 3.0f);
    ASSERT_TRUE(Draw(items));
    EXPECT_NE(gl.Pixel(60, 222), kWhite);
    EXPECT_NE(gl.Pixel(60, 232), undefined);
}

TEST_F(LegendDrawing, TickMarksInNiceSteps) {
    struct Case {
        float min, max;
        std::vector<float> ticks;
    };
    const Case cases[] = {
        {2.0f, 7.0f, {2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f}},
        {-3.0f, 5.0f, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {0.0f, 100.0f, {0.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f}},
        {0.0f, 1.0f, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        const VTubyte white[3] = {255, 255, 255};
        dc.ClearBuffers(white);
        RecordingLegend legend;
        legend.SetDrawAboveBelowMode(0);
        Prepare(legend, c.min, c.max);
        ASSERT_TRUE(Draw(legend));
        // Ticks run from the bar's right edge (70) a quarter width out.
        std::vector<float> expected;
        expected.push_back(40.0f);
        for (float t : c.ticks) {
            const float y = 40.0f + (t - c.min) / (c.max - c.min) * 200.0f;
            if (y > 41.5f) expected.push_back(y);
        }
        expected.push_back(240.0f);
        std::vector<float> rows = DarkRows(72, 35, 245);
        // A row centre may fall half a pixel below the exact line.
        for (float& r : rows) r += 0.5f;
        SCOPED_TRACE(testing::Message() << "range " << c.min << ".." << c.max);
        ExpectRows(rows, expected);
        // The end values are always written, last.
        ASSERT_GE(legend.formatted.size(), 2u);
        EXPECT_FLOAT_EQ(legend.formatted[legend.formatted.size() - 2], c.min);
        EXPECT_FLOAT_EQ(legend.formatted.back(), c.max);
    }
}

TEST_F(LegendDrawing, CrowdedTickTextsAreLeftOutButTheirTicksStay) {
    RecordingLegend legend;
    legend.SetDrawAboveBelowMode(0);
    Prepare(legend, 0.0f, 100.0f);
    ASSERT_TRUE(Draw(legend, 100.0f));  // ticks 10 pixels apart
    EXPECT_EQ(DarkRows(72, 35, 145).size(), 11u);
    ASSERT_GE(legend.formatted.size(), 3u);
    const std::vector<float> inner(legend.formatted.begin(), legend.formatted.end() - 2);
    EXPECT_LT(inner.size(), 9u);
    for (size_t i = 1; i < inner.size(); ++i) EXPECT_GT(inner[i] - inner[i - 1], 15.0f) << i;
}

TEST_F(LegendDrawing, LongPartLegendShowsTheMaximumOfBands) {
    VTColorLegend parts;
    parts.SetKind(VTColorLegend::KIND_PARTS);
    parts.SetLegendMode(VTColorLegend::MODE_LEVELS);
    ASSERT_TRUE(parts.SetNumLevels(30, true));
    for (int j = 0; j < 30; ++j) {
        VTColorLegendLevel* level = parts.GetLevel(j);
        level->SetColor(VTColorUbyte(VTubyte(j * 8), 100, 50), 255);
        level->colorSpecified = true;
        level->levelID = j + 1;
    }
    parts.SetTexturedFringes(false);
    parts.SetName("");
    ASSERT_TRUE(parts.Recompute());
    ASSERT_TRUE(Draw(parts, 250.0f));
    // 25 bands of 10 pixels: a tick at the bottom and at every band top.
    EXPECT_EQ(DarkRows(72, 35, 295).size(), 26u);
    EXPECT_EQ(gl.Pixel(60, 45), RGB({0, 100, 50}));
    EXPECT_EQ(gl.Pixel(60, 285), RGB({24 * 8, 100, 50}));
}

TEST_F(LegendDrawing, FilterOverlayShadesOutsideOrInsideTheVisibleRange) {
    VTScalarSettings settings;
    settings.SetShowFilterRange(true);
    settings.SetVisibleRange(0.25f, 0.75f);
    auto drawn = [&](bool inverted) {
        settings.SetInvertedFiltering(inverted);
        const VTubyte white[3] = {255, 255, 255};
        dc.ClearBuffers(white);
        VTColorLegend legend;
        legend.SetDrawAboveBelowMode(0);
        legend.SetDrawTickMarks(false);
        Prepare(legend, 0.0f, 1.0f);
        EXPECT_TRUE(Draw(legend, 200.0f, &settings));
        return std::vector<RGB>{gl.Pixel(60, 60), gl.Pixel(60, 140)};
    };
    VTColorLegend bare;
    bare.SetDrawAboveBelowMode(0);
    bare.SetDrawTickMarks(false);
    Prepare(bare, 0.0f, 1.0f);
    ASSERT_TRUE(Draw(bare));
    const RGB low = gl.Pixel(60, 60), middle = gl.Pixel(60, 140);

    const std::vector<RGB> normal = drawn(false);
    EXPECT_NE(normal[0], low);  // 0.1 is outside the visible range: shaded
    EXPECT_EQ(normal[1], middle);
    const std::vector<RGB> inverted = drawn(true);
    EXPECT_EQ(inverted[0], low);
    EXPECT_NE(inverted[1], middle);
    // The bounds are marked in magenta.
    EXPECT_EQ(gl.Pixel(60, 90), RGB({255, 0, 255}));
}

TEST_F(LegendDrawing, NothingWithoutLevelsOrTables) {
    VTColorLegend legend;
    legend.SetLegendMode(VTColorLegend::MODE_LEVELS);
    ASSERT_TRUE(legend.SetNumLevels(0, true));
    legend.SetTexturedFringes(false);
    EXPECT_FALSE(Draw(legend));
    EXPECT_EQ(gl.Pixel(60, 140), kWhite);
}

// --- the context's display lists ---------------------------------------------------------

namespace legendlisttest {

// The display lists of the test's context that exist now.
std::vector<GLuint> ExistingLists() {
    std::vector<GLuint> lists;
    for (GLuint name = 1; name < 4096; ++name)
        if (glIsList(name)) lists.push_back(name);
    return lists;
}

// The cached switches the legend's drawing touches tell OpenGL's own.
void ExpectCacheTellsOpenGL(VTDrawContext& dc, const char* what) {
    EXPECT_EQ(dc.GetCachedDepthTest() == 1, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE) << what;
    EXPECT_EQ(dc.GetCachedDepthMask() == 1, [] {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        return mask == GL_TRUE;
    }()) << what;
    EXPECT_EQ(dc.GetCachedTexture2D() == 1, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE) << what;
    EXPECT_EQ(dc.GetCachedBlending() == 1, glIsEnabled(GL_BLEND) == GL_TRUE) << what;
    EXPECT_EQ(dc.GetCachedLighting() == 1, glIsEnabled(GL_LIGHTING) == GL_TRUE) << what;
    EXPECT_EQ(dc.GetCachedLineSmooth() == 1, glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE) << what;
}

}  // namespace legendlisttest

// A legend drawn the same way a second time is compiled into a display list
// of the context and replayed from then on: every drawing gives the pixels of
// the immediate drawing, and the context's cached state still tells OpenGL's.
TEST_F(LegendDrawing, ReplayedListDrawsTheImmediatePicture) {
    VTScalarSettings filter;
    filter.SetShowFilterRange(true);
    filter.SetVisibleRange(0.5f, 2.0f);
    struct Case {
        const char* what;
        std::function<void(VTColorLegend&)> setup;
        const VTScalarSettings* settings;
    };
    const Case cases[] = {
        {"interpolated, ticks and a description",
         [](VTColorLegend& l) {
             Prepare(l, -1.0f, 3.0f);
             l.SetName("Stress\nMPa");
         },
         nullptr},
        {"above, below and undefined boxes",
         [](VTColorLegend& l) {
             l.SetDrawAboveBelowMode(1);
             l.SetDrawUndefined(true);
             l.SetBelowColor(VTColorUbyte(0, 255, 0), 255);
             l.SetAboveColor(VTColorUbyte(255, 0, 0), 255);
             Prepare(l, 0.0f, 100.0f);
         },
         nullptr},
        {"filter range", [](VTColorLegend& l) { Prepare(l, 0.0f, 3.0f); }, &filter},
        {"named levels",
         [](VTColorLegend& l) {
             l.SetKind(VTColorLegend::KIND_PARTS);
             l.SetLegendMode(VTColorLegend::MODE_LEVELS);
             ASSERT_TRUE(l.SetNumLevels(4, true));
             for (int i = 0; i < 4; ++i) {
                 l.GetLevel(i)->levelID = i + 1;
                 l.GetLevel(i)->name = VTStringFormat("Part %d", i + 1);
                 l.GetLevel(i)->SetColor(VTColorUbyte(VTubyte(60 * i), 100, 50), 255);
             }
             l.SetTexturedFringes(false);
             ASSERT_TRUE(l.Recompute());
         },
         nullptr},
    };
    // Every legend stays, so each keeps its own list.
    std::vector<std::unique_ptr<VTColorLegend>> legends;
    for (const Case& c : cases) {
        legends.push_back(std::make_unique<VTColorLegend>());
        VTColorLegend& legend = *legends.back();
        c.setup(legend);
        const std::vector<unsigned char> truth = Picture(legend, 200.0f, c.settings, true);
        const int before = VTGetNumLegendDrawLists(&dc);
        // Immediate the first time, compiled and replayed the second,
        // replayed after that.
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(Picture(legend, 200.0f, c.settings) == truth) << c.what << ", drawing " << k;
            legendlisttest::ExpectCacheTellsOpenGL(dc, c.what);
            EXPECT_EQ(VTGetNumLegendDrawLists(&dc), before + (k >= 1 ? 1 : 0)) << c.what << ", drawing " << k;
        }
    }
}

// Whatever the picture depends on, changed, shows in the very next drawing
// and in the list compiled from it.
TEST_F(LegendDrawing, ListFollowsEveryChangeOfWhatItShows) {
    VTColorLegend legend;
    legend.SetDrawAboveBelowMode(0);
    Prepare(legend, 0.0f, 1.0f);
    legend.SetName("Stress");
    VTScalarSettings settings;
    settings.SetShowFilterRange(true);
    settings.SetVisibleRange(0.2f, 0.8f);
    float height = 200.0f;
    VTubyte textColor[3] = {0, 0, 0};
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"range",
         [&] {
             legend.SetRange(VTFloatRange(0.0f, 10.0f), true);
             legend.Recompute();
         }},
        {"description", [&] { legend.SetName("Strain"); }},
        {"level colour",
         [&] {
             legend.GetLevel(0)->SetColor(VTColorUbyte(255, 0, 255), 255);
             legend.Recompute();
         }},
        {"tick marks", [&] { legend.SetMaxNumTickMarks(3); }},
        {"number format", [&] { dc.SetNumberFormat("%.3f"); }},
        {"tick marks off", [&] { legend.SetDrawTickMarks(false); }},
        {"filter range", [&] { settings.SetVisibleRange(0.5f, 0.9f); }},
        {"height", [&] { height = 150.0f; }},
        {"text colour", [&] { textColor[0] = 255; }},
        {"vertical font", [&] { dc.GetFont(0)->SetFlags(dc.GetFont(0)->GetFlags() | VTBitmapFont::VERTICAL); }},
        {"upright vertical glyphs", [&] { dc.GetFont(0)->SetRotateVerticalGlyphs(false); }},
    };
    for (const Change& c : changes) {
        // The first drawing may start from other cached state than the
        // later ones; by the third the list is there.
        Picture(legend, height, &settings, false, textColor);
        Picture(legend, height, &settings, false, textColor);
        const std::vector<unsigned char> old = Picture(legend, height, &settings, false, textColor);
        ASSERT_GE(VTGetNumLegendDrawLists(&dc), 1) << c.what;
        c.apply();
        // The very next drawing comes first: an immediate one would set the
        // font up anew, which the cached drawing may not see.
        const std::vector<unsigned char> next = Picture(legend, height, &settings, false, textColor);
        const std::vector<unsigned char> truth = Picture(legend, height, &settings, true, textColor);
        ASSERT_FALSE(truth == old) << c.what;
        EXPECT_TRUE(next == truth) << c.what << ", the next drawing";
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Picture(legend, height, &settings, false, textColor) == truth) << c.what << ", drawing " << k;
    }
}

// The lists go with the render context; legends of a derived class (whose
// own drawing the key cannot know) are drawn immediately every time.
TEST_F(LegendDrawing, ListsAreReleasedWithTheContextAndDerivedLegendsStayImmediate) {
    RecordingLegend recording;
    recording.SetDrawAboveBelowMode(0);
    Prepare(recording, 0.0f, 1.0f);
    Picture(recording);
    const size_t once = recording.formatted.size();
    ASSERT_GT(once, 0u);
    Picture(recording);
    Picture(recording);
    EXPECT_EQ(recording.formatted.size(), 3 * once);
    EXPECT_EQ(VTGetNumLegendDrawLists(&dc), 0);

    VTColorLegend legend;
    Prepare(legend, 0.0f, 1.0f);
    const std::vector<GLuint> without = legendlisttest::ExistingLists();
    Picture(legend);
    Picture(legend);
    EXPECT_EQ(VTGetNumLegendDrawLists(&dc), 1);
    EXPECT_GT(legendlisttest::ExistingLists().size(), without.size());
    dc.SetRenderContext(nullptr);
    EXPECT_EQ(VTGetNumLegendDrawLists(&dc), 0);
    ASSERT_TRUE(gl.MakeCurrent());
    EXPECT_TRUE(legendlisttest::ExistingLists().empty());
}

// A legend drawn while another display list is being compiled (its glyphs
// not made yet) is drawn immediately into that list, without an OpenGL
// error; drawn on its own afterwards it gives the immediate picture.
TEST_F(LegendDrawing, DrawnInsideAnotherListItMakesNoListOfItsOwn) {
    VTColorLegend legend;
    legend.SetDrawAboveBelowMode(0);
    Prepare(legend, 0.0f, 1.0f);
    legend.SetName("Qxz");
    while (glGetError() != GL_NO_ERROR) {
    }
    const GLuint outer = glGenLists(1);
    ASSERT_NE(outer, 0u);
    glNewList(outer, GL_COMPILE);
    Draw(legend);
    Draw(legend);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteLists(outer, 1);
    EXPECT_EQ(VTGetNumLegendDrawLists(&dc), 0);

    const std::vector<unsigned char> truth = Picture(legend, 200.0f, nullptr, true);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Picture(legend) == truth) << "drawing " << k;
    EXPECT_EQ(VTGetNumLegendDrawLists(&dc), 1);
}
