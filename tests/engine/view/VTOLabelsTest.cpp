/*
 * Tests the label types and the draw context's label queue: style colour lookup and setters,
 * queueing copies through the part matrix, checked number formats, projection of anchors into the
 * window, occlusion against the depth buffer, text extents, and drawing with box, marker and
 * leader. The fixture maps one model unit to one pixel, so an anchor at (30.5, 8.5) lands in pixel
 * (30, 8). Occluding tests first draw black quads at z = 5, nearer the eye than labels at z = 0.
 * They then queue labels with AddLabel, draw them with DrawQueuedLabels and count pixels of the
 * expected colours.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <string>

#include "GLTestSupport.h"
#include "VTODrawContext.h"
#include "VTOLabels.h"

namespace {

const int kSize = 64;
// Colours the tests look for in the read pixels: the box fill, the marker and leader, the frame
// and text, and the clear colour. The clear colour differs from the other three, so a match proves
// that a label drew there.
const vorntest::RGB kBoxFill{255, 255, 204};
const vorntest::RGB kMagenta{255, 0, 255};
const vorntest::RGB kBlack{0, 0, 0};
const vorntest::RGB kGrey{60, 60, 60};

// A 64 x 64 off-screen context seen by a draw context with one model unit
// per pixel: orthographic over (0, 64) in x and y, the eye looking down -z,
// depths from z = 20 (near) to z = -20.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        // A successful SetRenderContext returns nullptr. MakeCurrent must follow before any GL
        // call in the test touches this context.
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 1));
        // Near and far at -20 and 20 with an orthographic view over (0, 0)–(64, 64): z = 0 lies
        // midway and gets window depth 0.5.
        ASSERT_TRUE(m_dc.SetProjection(-20.0f, 20.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(0.0f, 0.0f, float(kSize), float(kSize)), 1));
        m_dc.UpdateModelViewMatrix();
        // With lighting off, the quads take the colour from glColor3ub as it stands.
        m_dc.SetLighting(false);
        m_dc.SetDepthTest(true);
        m_dc.SetDepthFunc(GL_LESS);
        glClearColor(kGrey.r / 255.0f, kGrey.g / 255.0f, kGrey.b / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { m_dc.ReleaseRenderContext(); }

    // A black quad at depth z over x in [x0, x1], all y.
    void Quad(float x0, float x1, float z) {
        // Depth z = 5 is nearer the eye than the labels at z = 0, so under GL_LESS the quad hides
        // anything at z = 0 behind it.
        glColor3ub(0, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(x0, 0, z);
        glVertex3f(x1, 0, z);
        glVertex3f(x1, float(kSize), z);
        glVertex3f(x0, float(kSize), z);
        glEnd();
    }

    // Both bounds are inclusive, so Count(c, 30, 8, 30 + w + 6, …) covers w + 7 columns.
    int Count(const vorntest::RGB& colour, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (m_gl.Pixel(x, y) == colour) ++n;
        return n;
    }

    // The draw context's label drawer: AddLabel fills its queue and DrawQueuedLabels draws from
    // it.
    VTLabelDrawer& Drawer() { return *m_dc.GetLabelDrawer(); }

    vorntest::OffscreenGL m_gl{kSize, kSize};
    VTDrawContext m_dc;
};

}  // namespace

TEST(VTOLabels, StyleColoursAndLabelSetters) {
    VTLabelStyle style;
    style.colors[0][0] = 0.25f;
    // Indices 4, 7 and -1 fall outside the colour slots and give slot 0, as 0 itself does. Index 3
    // gives its own slot.
    for (int index : {0, 4, 7, -1}) EXPECT_EQ(style.GetColor(index), style.colors[0]) << index;
    EXPECT_EQ(style.GetColor(3), style.colors[3]);
    EXPECT_FLOAT_EQ(style.GetColor(1)[2], 0.8f);

    VTLabel label("x");
    const VTLabelStyle before = label.GetStyle();
    // Out-of-range slots 4 and -1 are ignored, so the colour array stays byte for byte as it was.
    label.SetColor(4, 10, 20, 30, 40);
    label.SetColor(-1, 10, 20, 30, 40);
    EXPECT_EQ(0, memcmp(&before.colors, &label.GetStyle().colors, sizeof(before.colors)));
    // Each byte is divided by 255: 255 gives 1.0 and 51 gives 0.2.
    label.SetColor(2, 255, 0, 51, 255);
    EXPECT_FLOAT_EQ(label.GetColor(2)[0], 1.0f);
    EXPECT_FLOAT_EQ(label.GetColor(2)[2], 0.2f);
    EXPECT_FALSE(label.HasLeaderPoint());
    label.SetLeaderPoint(VTVector(1, 2, 3));
    EXPECT_TRUE(label.HasLeaderPoint());

    VTLabel copy(label);
    EXPECT_STREQ(copy.GetText().GetStr(), "x");
    EXPECT_FLOAT_EQ(copy.GetColor(2)[2], 0.2f);
    // Reset empties the text, drops the leader point and zeroes the colours, so slot 2's blue
    // falls from 0.2 to 0.
    copy.Reset();
    EXPECT_TRUE(copy.GetText().IsEmpty());
    EXPECT_FALSE(copy.HasLeaderPoint());
    EXPECT_FLOAT_EQ(copy.GetColor(2)[2], 0.0f);
}

TEST(VTOLabels, QueueCopiesLabelsWithThePartMatrix) {
    VTDrawContext dc;
    VTLabel label("a");
    label.SetPosition(VTVector(1, 1, 1));
    label.SetLeaderPoint(VTVector(5, 5, 5));
    VTMatrix4 move;
    move.SetIdentity();
    // A translation of 10 in x and 20 in y, set through m[12] and m[13]. The label at (1, 1, 1) is
    // expected at (11, 21) once queued.
    move.m[12] = 10.0f;
    move.m[13] = 20.0f;
    dc.SetPartMatrix(&move);
    ASSERT_TRUE(dc.AddLabel(label));
    dc.SetPartMatrix(nullptr);
    ASSERT_TRUE(dc.AddLabel(label));
    // This change comes after queueing. The queue holds copies, so label 0 still reads "a".
    label.SetText("changed afterwards");

    VTLabelDrawer* drawer = dc.GetLabelDrawer();
    ASSERT_EQ(drawer->GetNumLabels(), 2);
    EXPECT_STREQ(drawer->GetLabel(0)->GetText().GetStr(), "a");
    EXPECT_FLOAT_EQ(drawer->GetLabel(0)->GetPosition().x, 11.0f);
    EXPECT_FLOAT_EQ(drawer->GetLabel(0)->GetPosition().y, 21.0f);
    // The part matrix moves the position only: the leader point stays at (5, 5, 5).
    EXPECT_FLOAT_EQ(drawer->GetLabel(0)->GetLeaderPoint().x, 5.0f);
    EXPECT_FLOAT_EQ(drawer->GetLabel(1)->GetPosition().x, 1.0f);
    // A queue index past the end gives nullptr rather than failing.
    EXPECT_EQ(drawer->GetLabel(2), nullptr);
    dc.ClearQueuedLabels();
    EXPECT_EQ(drawer->GetNumLabels(), 0);
}

TEST(VTOLabels, ValueLabelsUseTheCheckedNumberFormat) {
    const VTubyte rgb[3] = {255, 0, 51};
    const struct {
        const char* format;
        const VTubyte* colour;
        const char* text;
    } cases[] = {{"%g", nullptr, "2.5"}, {"%s", nullptr, "2.5"}, {"%n", rgb, "2.5"}, {"v=%.3f", rgb, "v=2.500"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        VTDrawContext dc;
        dc.SetNumberFormat(c.format);
        ASSERT_TRUE(dc.AddValueLabel(2.5f, VTVector(1, 2, 3), c.colour));
        const VTLabel* label = dc.GetLabelDrawer()->GetLabel(0);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->GetText().GetStr(), c.text);
        EXPECT_FLOAT_EQ(label->GetPosition().z, 3.0f);
        // Without a colour, slot 0 is black. With one, slot 0 holds the bytes over 255: 255 gives
        // 1.0 and 51 gives 0.2. Alpha is 1 in both cases.
        EXPECT_FLOAT_EQ(label->GetColor(0)[0], c.colour ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(label->GetColor(0)[2], c.colour ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(label->GetColor(0)[3], 1.0f);
    }
}

TEST_F(LabelTest, ProjectAnchorStaysInsideTheViewport) {
    const struct {
        float x, y;
        bool inside;
    } cases[] = {{32, 32, true},  {63.5f, 32, true}, {64, 32, false},   {32, 64, false},
                 {-0.5f, 32, false}, {32, -0.5f, false}, {0, 0, true}};
    for (const auto& c : cases) {
        VTVector window(-1, -1, -1);
        EXPECT_EQ(Drawer().ProjectAnchor(&m_dc, VTVector(c.x, c.y, 0), window), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_NEAR(window.x, c.x, 1e-3);
            EXPECT_NEAR(window.y, c.y, 1e-3);
            // z = 0 is midway between the planes at z = 20 and z = -20, so its window depth is
            // 0.5.
            EXPECT_NEAR(window.z, 0.5, 1e-5);
        }
    }
}

TEST_F(LabelTest, OcclusionTestSeesTheDepthBuffer) {
    Quad(0.0f, 32.0f, 5.0f);
    m_dc.SetDepthFunc(GL_LEQUAL);
    const struct {
        VTVector anchor;
        bool visible;
    } cases[] = {
        {VTVector(16.5f, 32.5f, 0.0f), false},   // behind the quad
        {VTVector(16.5f, 32.5f, 10.0f), true},   // in front of it
        {VTVector(48.5f, 32.5f, 0.0f), true},    // beside it
        {VTVector(48.5f, 0.5f, 0.0f), false},    // outermost row
        {VTVector(0.5f, 40.5f, 10.0f), false},   // outermost column
        {VTVector(48.5f, 62.5f, 0.0f), false},   // within 2 pixels of the top
        {VTVector(61.5f, 32.5f, 0.0f), true},    // just inside the right border
        {VTVector(62.5f, 32.5f, 0.0f), false},
    };
    for (const auto& c : cases) {
        VTVector window;
        // IsAnchorVisible takes the window position that ProjectAnchor fills, so the projection
        // must succeed first.
        ASSERT_TRUE(Drawer().ProjectAnchor(&m_dc, c.anchor, window));
        EXPECT_EQ(Drawer().IsAnchorVisible(&m_dc, c.anchor, window), c.visible)
            << c.anchor.x << "," << c.anchor.y << "," << c.anchor.z;
    }
}

TEST_F(LabelTest, ExtentOfOneAndSeveralLines) {
    VTBitmapFont* font = m_dc.GetFont(0);
    ASSERT_NE(font, nullptr);
    int wide[2], narrow[2];
    font->GetTextExtent(wide, "abcdefgh");
    font->GetTextExtent(narrow, "ab");
    ASSERT_GT(wide[0], narrow[0]);

    int out[2] = {-1, -1};
    Drawer().GetLabelExtent(out, &m_dc, VTLabel("ab\nabcdefgh"));
    // The two-line text measures as its widest line in width, and its height equals that of the
    // single line "abcdefgh".
    EXPECT_EQ(out[0], wide[0]);
    EXPECT_EQ(out[1], wide[1]);
    Drawer().GetLabelExtent(out, &m_dc, VTLabel("abcdefgh"));
    EXPECT_EQ(out[0], wide[0]);
    EXPECT_EQ(out[1], wide[1]);
    Drawer().GetLabelExtent(out, &m_dc, VTLabel(""));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);

    // The override style's font measures every label.
    VTLabelStyle big;
    big.font = 5;
    // The drawer is shared by the fixture, so the override is removed again with nullptr before
    // the test ends.
    ASSERT_TRUE(Drawer().SetOverrideStyle(&big));
    Drawer().GetLabelExtent(out, &m_dc, VTLabel("abcdefgh"));
    EXPECT_GT(out[0], wide[0]);
    ASSERT_TRUE(Drawer().SetOverrideStyle(nullptr));
}

TEST_F(LabelTest, DrawsVisibleLabelsWithBoxMarkerAndLeader) {
    // The quad covers x from 0 to 24 at z = 5. It hides the label at x = 8.5, while the one at x =
    // 30.5 lies in the open.
    Quad(0.0f, 24.0f, 5.0f);
    // Visible: in the open. Hidden: behind the quad. Leader: behind the
    // quad, but its leader point is in the open.
    VTLabel open("1");
    open.SetPosition(VTVector(30.5f, 8.5f, 0.0f));
    VTLabel hidden("2");
    hidden.SetPosition(VTVector(8.5f, 8.5f, 0.0f));
    VTLabel leader("3");
    leader.SetPosition(VTVector(8.5f, 40.5f, 0.0f));
    leader.SetLeaderPoint(VTVector(40.5f, 56.5f, 0.0f));
    ASSERT_TRUE(m_dc.AddLabel(open));
    ASSERT_TRUE(m_dc.AddLabel(hidden));
    ASSERT_TRUE(m_dc.AddLabel(leader));

    glEnable(GL_CLIP_PLANE2);
    // The plane keeps every point with x >= -1000, so nothing in view is clipped. The check is
    // that plane 2 is still enabled after drawing.
    const double plane[4] = {1, 0, 0, 1000};
    glClipPlane(GL_CLIP_PLANE2, plane);
    ASSERT_TRUE(m_dc.DrawQueuedLabels());
    glFinish();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE2));
    glDisable(GL_CLIP_PLANE2);
    // Drawing leaves the queue as it was, so all three labels are still there.
    EXPECT_EQ(Drawer().GetNumLabels(), 3);

    const VTLabel* q[3] = {Drawer().GetLabel(0), Drawer().GetLabel(1), Drawer().GetLabel(2)};
    EXPECT_TRUE(q[0]->IsVisible());
    EXPECT_FALSE(q[1]->IsVisible());
    EXPECT_TRUE(q[2]->IsVisible());

    int extent[2];
    Drawer().GetLabelExtent(extent, &m_dc, open);
    ASSERT_GT(extent[0], 0);
    // The open label: marker at its window position, light-yellow box with a
    // black frame up to x + w + 6, y + h + 6.
    EXPECT_EQ(m_gl.Pixel(30, 8), kMagenta);
    // The marker sits at the window pixel (30, 8). The fill reaches x + w + 4 and the frame lies
    // at x + w + 5, inside the box that ends at x + w + 6.
    EXPECT_EQ(m_gl.Pixel(30 + extent[0] + 4, 10), kBoxFill);
    EXPECT_EQ(m_gl.Pixel(30 + extent[0] + 5, 8 + extent[1] / 2 + 3), kBlack);
    EXPECT_GT(Count(kBoxFill, 30, 8, 30 + extent[0] + 6, 8 + extent[1] + 6), extent[0] * 2);
    EXPECT_GT(Count(kBlack, 32, 10, 30 + extent[0] + 4, 8 + extent[1] + 4), 2) << "black text in the box";
    // Nothing of the hidden label appears over the quad near it.
    EXPECT_EQ(Count(kBoxFill, 0, 0, 22, 30), 0);
    // The label with a leader: its box over the quad, and the magenta
    // leader line toward its leader point.
    EXPECT_GT(Count(kBoxFill, 8, 40, 8 + extent[0] + 6, 40 + extent[1] + 6), extent[0]);
    // The leader runs from (8, 40) to (40, 56) with slope 0.5, so it passes about (26, 49) and
    // (38, 55) inside this rectangle.
    EXPECT_GT(Count(kMagenta, 26, 48, 38, 56), 3);

    m_dc.ClearQueuedLabels();
    EXPECT_EQ(Drawer().GetNumLabels(), 0);
    // An empty queue still draws successfully.
    EXPECT_TRUE(m_dc.DrawQueuedLabels());
}

TEST_F(LabelTest, AlwaysVisibleLabelsAndLabelsWithoutBox) {
    // This quad covers the whole view in front of the label.
    Quad(0.0f, 64.0f, 5.0f);
    VTLabel label("4");
    label.SetPosition(VTVector(20.5f, 20.5f, 0.0f));
    // Leader mode keeps the label visible although the quad covers it.
    label.SetLeaderMode(true);
    label.SetShowBox(false);
    label.SetColor(0, 255, 255, 255, 255);
    ASSERT_TRUE(m_dc.AddLabel(label));
    ASSERT_TRUE(m_dc.DrawQueuedLabels());
    glFinish();
    EXPECT_TRUE(Drawer().GetLabel(0)->IsVisible());
    EXPECT_EQ(m_gl.Pixel(20, 20), kMagenta);
    // White text right of the marker, no box.
    EXPECT_GT(Count(vorntest::RGB{255, 255, 255}, 22, 10, 40, 30), 2);
    // With the box switched off, not one fill-coloured pixel appears anywhere.
    EXPECT_EQ(Count(kBoxFill, 0, 0, 63, 63), 0);
}

TEST_F(LabelTest, TextWithoutBoxStartsBesideTheMarker) {
    // White text on the grey clear colour, the label at x = 20: without a box
    // the text starts 3 pixels right of the label, and half the marker size
    // further when the marker is shown.
    auto leftmostText = [&](bool marker, int size) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        VTLabel label("H");
        label.SetPosition(VTVector(20.5f, 20.5f, 0.0f));
        label.SetLeaderMode(true);
        label.SetShowBox(false);
        label.SetShowMarker(marker);
        label.SetMarkerSize(size);
        label.SetColor(0, 255, 255, 255, 255);
        EXPECT_TRUE(m_dc.AddLabel(label));
        EXPECT_TRUE(m_dc.DrawQueuedLabels());
        // The queue is cleared after each draw, so the next call draws one label only.
        m_dc.ClearQueuedLabels();
        glFinish();
        // Scans columns from the left and returns the first one that holds any white pixel, or -1
        // if none does.
        for (int x = 0; x < kSize; ++x)
            if (Count(vorntest::RGB{255, 255, 255}, x, 0, x, kSize - 1) > 0) return x;
        return -1;
    };
    const int plain = leftmostText(false, 3);
    // Without a marker, text starts at least 3 pixels right of x = 20.
    ASSERT_GE(plain, 23);
    for (int size : {3, 9}) {
        SCOPED_TRACE(size);
        const int shifted = leftmostText(true, size) - plain;
        EXPECT_GE(shifted, size / 2);
        // Half the marker size, rounded either way: size 3 allows a shift of 1 or 2, and size 9 a
        // shift of 4 or 5.
        EXPECT_LE(shifted, (size + 1) / 2);
    }
}
