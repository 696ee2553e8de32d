// The application's label drawer: the engine's look of a label, drawn with
// a temporary font style, and the box rectangle it reports.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "KDSLabelDrawer.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOLabels.h"

namespace labeldrawertest {

const int kLabelDrawerSize = 64;

// A 64 x 64 context seen with one model unit per pixel, cleared grey.
class LabelDrawerTest : public ::testing::Test {
protected:
    // Each step is asserted, so a test stops before drawing if the offscreen context cannot be
    // made current or the viewport and orthographic projection over 0..64 cannot be set; with both
    // spanning 64 units and 64 pixels, one model unit is one pixel.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kLabelDrawerSize, kLabelDrawerSize, 1));
        ASSERT_TRUE(m_dc.SetProjection(-20.0f, 20.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(0.0f, 0.0f, float(kLabelDrawerSize), float(kLabelDrawerSize)), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetDepthTest(true);
        Clear();
    }
    void TearDown() override { m_dc.ReleaseRenderContext(); }

    void Clear() {
        // The grey 60, 60, 60 matches neither the white text nor the box colour that Leftmost
        // looks for, so any match it finds is a pixel the drawer wrote.
        glClearColor(60 / 255.0f, 60 / 255.0f, 60 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The first column holding a pixel of the colour; -1 for none.
    int Leftmost(const vorntest::RGB& colour) {
        // The buffer is read as packed RGB, three bytes a pixel and rows of 64, so pixel (x, y) =
        // (23, 40) starts at byte 3 * (40 * 64 + 23) = 7749; scanning column by column makes the
        // first match the leftmost column.
        const std::vector<unsigned char> pixels = m_gl.ReadPixels();
        for (int x = 0; x < kLabelDrawerSize; ++x)
            for (int y = 0; y < kLabelDrawerSize; ++y) {
                const unsigned char* p = &pixels[3 * (size_t(y) * kLabelDrawerSize + size_t(x))];
                if (p[0] == colour.r && p[1] == colour.g && p[2] == colour.b) return x;
            }
        return -1;
    }

    vorntest::OffscreenGL m_gl{kLabelDrawerSize, kLabelDrawerSize};
    VTDrawContext m_dc;
};

// The position 20.5, 20.5 is the centre of pixel (20, 20) under this projection, which is why the
// box rectangle is expected to start at x0 = y0 = 20.
VTLabel WhiteLabel(const char* text, bool box, bool marker) {
    VTLabel label(text);
    label.SetPosition(VTVector(20.5f, 20.5f, 0.0f));
    label.SetLeaderMode(true);
    label.SetShowBox(box);
    label.SetShowMarker(marker);
    label.SetColor(0, 255, 255, 255, 255);
    return label;
}

}  // namespace labeldrawertest

using namespace labeldrawertest;

// Each pass uses a new drawer on a cleared buffer, so left[0] and left[1] record the first white
// column without and with the marker.
TEST_F(LabelDrawerTest, TextWithoutBoxStartsBesideTheMarker) {
    const vorntest::RGB white{255, 255, 255};
    int left[2] = {-1, -1};
    for (int marker = 0; marker < 2; ++marker) {
        Clear();
        KDSLabelDrawer drawer(&m_dc);
        ASSERT_TRUE(drawer.AddLabel(WhiteLabel("H", false, marker == 1)));
        std::vector<VTIntRect> rectangles;
        ASSERT_TRUE(drawer.DrawAll(&rectangles, nullptr));
        glFinish();
        ASSERT_EQ(rectangles.size(), 1u);
        // With the box off, DrawAll still reports one rectangle per label, but its x1 stays 0.
        EXPECT_EQ(rectangles[0].x1, 0) << "no box, no rectangle";
        left[marker] = Leftmost(white);
    }
    ASSERT_GE(left[0], 23) << "3 pixels right of the label";
    // Half the 3-pixel marker further.
    EXPECT_GE(left[1] - left[0], 1);
    EXPECT_LE(left[1] - left[0], 2);
}

TEST_F(LabelDrawerTest, BoxRectangleInTheTemporaryStyle) {
    VTBitmapFont* font = m_dc.GetFont(0);
    // The font's flags are saved so the test can show that DrawAll's temporary BOLD style is
    // undone afterwards.
    const int flags = font->GetFlags();
    KDSLabelDrawer drawer(&m_dc);
    VTLabel label = WhiteLabel("one\ntwo", true, true);
    ASSERT_TRUE(drawer.AddLabel(label));
    ASSERT_TRUE(drawer.AddLabel(label));
    std::vector<VTIntRect> rectangles;
    const int bold = VTBitmapFont::BOLD;
    ASSERT_TRUE(drawer.DrawAll(&rectangles, &bold));
    EXPECT_EQ(font->GetFlags(), flags) << "the font's own style is back";

    // The extent is measured in the same bold style the drawer used, then the flags are restored;
    // an extent of 8 by 10, for example, would give a box from 20 to 34 across and 20 to 46 up.
    font->SetFlags(bold);
    int extent[2];
    drawer.GetLabelExtent(extent, &m_dc, label);
    font->SetFlags(flags);
    ASSERT_EQ(rectangles.size(), 2u);
    // Left and bottom at the label's pixel, w + 6 wide and two lines + 6 high.
    EXPECT_EQ(rectangles[0].x0, 20);
    EXPECT_EQ(rectangles[0].y0, 20);
    EXPECT_EQ(rectangles[0].x1, 20 + extent[0] + 6);
    EXPECT_EQ(rectangles[0].y1, 20 + 2 * extent[1] + 6);
    EXPECT_EQ(rectangles[1].x1, rectangles[0].x1);

    // One label alone, the same.
    VTIntRect one;
    // DrawLabel on the drawer's stored copy must report the same box as the DrawAll call did.
    ASSERT_TRUE(drawer.DrawLabel(*drawer.GetLabel(0), &one, &bold));
    EXPECT_EQ(one.x1, rectangles[0].x1);
    EXPECT_EQ(one.y1, rectangles[0].y1);
}

TEST_F(LabelDrawerTest, ClipPlanesStayOnAndDoNotClipTheLabels) {
    // A plane that clips everything in front of x = 10 in eye space.
    const double plane[4] = {-1, 0, 0, 10};
    // With the identity model-view, the plane -x + 10 >= 0 keeps only x <= 10, so a label at 20.5
    // could only appear if the drawer does not let this plane clip it; the plane must also still
    // be enabled afterwards.
    glClipPlane(GL_CLIP_PLANE1, plane);
    glEnable(GL_CLIP_PLANE1);
    KDSLabelDrawer drawer(&m_dc);
    ASSERT_TRUE(drawer.AddLabel(WhiteLabel("H", true, true)));
    ASSERT_TRUE(drawer.DrawAll(nullptr, nullptr));
    glFinish();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE1));
    glDisable(GL_CLIP_PLANE1);
    // 255, 255, 204 is the box colour searched for; its first column must be at or right of the
    // label's pixel 20.
    EXPECT_GE(Leftmost(vorntest::RGB{255, 255, 204}), 20) << "the box is drawn";
}
