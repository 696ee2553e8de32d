// The navigation cube: its viewport and what lies under the mouse, the
// animated turns to a face, corner, neighbour, roll and home (on a simulated
// clock), the target up vector, its drawing on an off-screen view and its
// property group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOPropertyClasses.h"
#include "VTOProperties.h"
#include "VTOSystem.h"
#include "VTOViewSettings.h"
#include "ViewTestSupport.h"

namespace navcubetest {

// The simulated clock: every read is one millisecond later.
unsigned int g_clock = 0;
// Each call adds one millisecond, so any loop that waits on time moves forward, and elapsed time
// counts the reads.
unsigned int ReadClock() { return ++g_clock; }

// One immediate redraw of a turn: the camera and zoom at that moment.
struct Step {
    // The look-at and zoom are read from the navigation handler at the redraw, and turning is the
    // cube's state at that moment. The time is the clock after its last read.
    VTLookAtSpec lookAt;
    float zoom;
    bool turning;
    unsigned int time;
};

class TurnRecorder : public VTViewInvalidateDelegate {
public:
    explicit TurnRecorder(VTView* view) : m_view(view) {}
    void Invalidate(bool immediate) override {
        // Deferred redraws are only counted. The hover test checks them through later.
        if (!immediate) {
            ++later;
            return;
        }
        const VTNavigationHandler* nav = m_view->GetNavigationHandler();
        // Each immediate redraw during a turn records one step, so the steps trace the animation
        // frame by frame.
        steps.push_back({nav->GetLookAt(), nav->GetZoomFactor(), m_view->GetNavigationCube()->IsTurning(), g_clock});
    }
    std::vector<Step> steps;
    int later = 0;

private:
    VTView* m_view;
};

// Near holds when the Euclidean distance is at most the tolerance, inclusive.
bool Near(const VTVector& a, const VTVector& b, float tolerance) { return (a - b).GetLength() <= tolerance; }

// The 800 x 600 view of the fixture with a model box from (0, 0, 0) to
// (4, 2, 2) and the cube switched on in its default place (top right).
class CubeTest : public vorntest::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        m_view.SetViewport(0, 0, kWidth, kHeight);
        // The frame set gets one extra reference here. TearDown releases it only after the view
        // has removed its frame sets.
        m_frameSet = vorntest::MakeFrameSet(vorntest::MakeBox(0, 0, 0, 4, 2, 2), 1);
        VTRefCountClass::AddRef(m_frameSet);
        ASSERT_GE(m_view.AddFrameSet(m_frameSet), 0);
        ASSERT_TRUE(m_view.SetCurrentFramePosition(VTFramePosition(0, 0)));
        Cube()->SetEnabled(true);
        m_view.SetInvalidateDelegate(&m_recorder);
        // The turn tests measure elapsed time from 1000. Every engine time read goes through
        // ReadClock from now on.
        g_clock = 1000;
        VTTestSetTimeSource(ReadClock);
    }
    void TearDown() override {
        // The time source and the delegate are undone first, so nothing left in the view reads the
        // simulated clock or records after this test.
        VTTestSetTimeSource(nullptr);
        m_view.SetInvalidateDelegate(nullptr);
        m_view.RemoveFrameSets(0);
        VTRefCountClass::Release(m_frameSet);
        ViewFixture::TearDown();
    }

    VTNavigationCube* Cube() { return m_view.GetNavigationCube(); }
    // The middle of the box (0, 0, 0)–(4, 2, 2).
    VTVector Centre() const { return VTVector(2, 1, 1); }
    // The box diagonal, √(16 + 4 + 4) ≈ 4.899. Turns end at twice it, about 9.80, from the centre.
    float Diagonal() const { return std::sqrt(24.0f); }
    void Look(const VTVector& eye, const VTVector& up) { LookAt(eye, Centre(), up); }
    void LookAt(const VTVector& eye, const VTVector& at, const VTVector& up) {
        ASSERT_TRUE(Nav()->SetLookAt(VTLookAtSpec(eye, at, up)));
    }

    // The widget position (y downwards) of the point (u, v) of the cube's
    // viewport, each from -1 to 1.
    void CubePoint(float u, float v, int* x, int* y) {
        int r[2], s[2];
        // r is the lower-left corner and s the size, in rows from the bottom. For u = 0 with s =
        // 125, x = r[0] + floor(62.5) = r[0] + 62. The y row is flipped to count from the top.
        ASSERT_TRUE(Cube()->GetViewportRect(r, s));
        *x = int(std::floor(float(r[0]) + 0.5f * float(s[0]) * (1.0f + u)));
        *y = kHeight - 1 - int(std::floor(float(r[1]) + 0.5f * float(s[1]) * (1.0f + v)));
    }
    // The middle of the pixels under which the part lies; false when none.
    bool FindPart(int part, int* x, int* y) {
        int r[2], s[2];
        // A cube without a viewport has no parts to find.
        if (!Cube()->GetViewportRect(r, s)) return false;
        long sx = 0, sy = 0, n = 0;
        // These are the widget rows, counted from the top, that cover the cube's viewport.
        for (int wy = kHeight - r[1] - s[1]; wy < kHeight - r[1]; ++wy)
            for (int wx = r[0]; wx < r[0] + s[0]; ++wx)
                if (Cube()->GetPartUnderMouse(wx, wy) == part) {
                    sx += wx;
                    sy += wy;
                    ++n;
                }
        if (n == 0) return false;
        *x = int(sx / n);
        *y = int(sy / n);
        // The mean position of a split or non-convex part can fall outside the part. In that case
        // the result is false.
        return Cube()->GetPartUnderMouse(*x, *y) == part;
    }

    VTFrameSet* m_frameSet = nullptr;
    TurnRecorder m_recorder{&m_view};
};

}  // namespace navcubetest

using namespace navcubetest;

// ---------------------------------------------------------------------------
// Geometry

TEST_F(CubeTest, ViewportRectanglePerAnchor) {
    m_view.SetViewport(0, 0, 300, 200);
    const struct {
        int anchor;
        bool exists;
        int x, y;
    } cases[] = {{0, true, 2, 73}, {1, true, 173, 73}, {2, true, 2, 2}, {3, true, 173, 2}, {4, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        Cube()->SetAnchor(c.anchor);
        int r[2] = {-1, -1}, s[2] = {-1, -1};
        ASSERT_EQ(Cube()->GetViewportRect(r, s), c.exists);
        if (!c.exists) {
            EXPECT_FALSE(Cube()->HitTest(150, 100));
            continue;
        }
        EXPECT_EQ(r[0], c.x);
        EXPECT_EQ(r[1], c.y);
        EXPECT_EQ(s[0], 125);
        EXPECT_EQ(s[1], 125);
        // The hit test counts widget rows from the top.
        EXPECT_TRUE(Cube()->HitTest(c.x, 200 - 1 - c.y));
        EXPECT_TRUE(Cube()->HitTest(c.x + 124, 200 - c.y - 125));
        // One pixel left of the corner, and one row below it, are both outside.
        EXPECT_FALSE(Cube()->HitTest(c.x - 1, 200 - 1 - c.y));
        EXPECT_FALSE(Cube()->HitTest(c.x, 200 - c.y));
    }
    // A cube larger than the view, or of no size, has no viewport.
    Cube()->SetAnchor(VTNavigationCube::ANCHOR_TOP_RIGHT);
    // 250 is more than the view's height of 200, so the viewport cannot fit.
    Cube()->SetViewportSize(250, 250);
    int r[2], s[2];
    EXPECT_FALSE(Cube()->GetViewportRect(r, s));
    Cube()->SetViewportSize(0, 125);
    EXPECT_FALSE(Cube()->GetViewportRect(r, s));
}

TEST_F(CubeTest, PartsOfAFaceUnderTheMouse) {
    // From +Z with +Y up: the +Z face fills the middle of the cube's viewport,
    // its edges about 33 pixels from the centre, the inner lines about 22.
    Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
    int x0, y0;
    CubePoint(0.0f, 0.0f, &x0, &y0);
    const struct {
        int dx, dy;  // widget pixels from the centre, y downwards
        int part;
    } cases[] = {{0, 0, 25},    {10, -10, 25}, {27, 0, 14},  {-27, 0, 16}, {0, -27, 15},
                 {0, 27, 13},   {27, -27, 7},  {-27, 27, 5}, {27, 27, 6},  {36, 36, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(Cube()->GetPartUnderMouse(x0 + c.dx, y0 + c.dy), c.part);
    }
    // A point in the view but outside the cube's square gives part 0.
    EXPECT_EQ(Cube()->GetPartUnderMouse(400, 300), 0) << "outside the cube's viewport";
    Cube()->SetEnabled(false);
    // A disabled cube reports no part, even at its centre.
    EXPECT_EQ(Cube()->GetPartUnderMouse(x0, y0), 0);
}

TEST_F(CubeTest, ArrowAndRollButtonsOnlyWhileLookingAlongAnAxis) {
    const struct {
        float u, v;
        int button;
    } buttons[] = {{-0.8f, 0.0f, 27}, {0.8f, 0.0f, 28},  {0.0f, 0.8f, 29},  {0.0f, -0.8f, 30},
                   {0.81f, 0.57f, 32}, {0.65f, 0.78f, 33}, {-0.86f, 0.88f, 31}};
    const struct {
        const char* camera;
        VTVector eye;
        VTVector up;
        bool aligned;
    } cameras[] = {
        {"along -Z, up +Y", Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0), true},
        {"along +X, up -Z", Centre() - VTVector(10, 0, 0), VTVector(0, 0, -1), true},
        {"along -Z, up turned by 0.05", Centre() + VTVector(0, 0, 10), VTVector(0.05f, 1, 0), false},
        {"oblique", Centre() + VTVector(5, -7, 3), VTVector(0, 0, 1), false},
    };
    for (const auto& camera : cameras) {
        SCOPED_TRACE(camera.camera);
        Look(camera.eye, camera.up);
        // Looking along an axis needs the up vector on an axis too. An up tilted by 0.05 breaks
        // it.
        EXPECT_EQ(Cube()->GetCurrentFace(nullptr), camera.aligned);
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button);
            int x, y;
            CubePoint(b.u, b.v, &x, &y);
            // Home is always shown, while the arrows and roll buttons are shown only when the
            // camera is aligned.
            const bool shown = camera.aligned || b.button == VTNavigationCube::PART_HOME;
            EXPECT_EQ(Cube()->GetButtonUnderMouse(x, y), shown ? b.button : 0);
            if (shown) {
                // A button that is shown is also what GetPartUnderMouse reports at that point.
                EXPECT_EQ(Cube()->GetPartUnderMouse(x, y), b.button);
            }
        }
    }
    // The face looked at follows the viewing direction.
    Look(Centre() - VTVector(10, 0, 0), VTVector(0, 0, -1));
    int face = -1;
    EXPECT_TRUE(Cube()->GetCurrentFace(&face));
    // The eye at -X looks along +X and reports face 1.
    EXPECT_EQ(face, 1);
}

TEST_F(CubeTest, HoverHighlightsThePartUnderTheMouse) {
    Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
    int x, y;
    CubePoint(0.0f, 0.0f, &x, &y);
    Cube()->MouseHover(x, y);
    // The first hover on a new part asks for one deferred redraw.
    EXPECT_EQ(Cube()->GetHighlightedPart(), 25);
    EXPECT_EQ(m_recorder.later, 1);
    Cube()->MouseHover(x + 1, y);
    EXPECT_EQ(m_recorder.later, 1) << "the same part asks for no redraw";
    Cube()->ClearHighlight();
    // A second clear with nothing highlighted asks for no redraw, so later reaches only 2.
    Cube()->ClearHighlight();
    EXPECT_EQ(Cube()->GetHighlightedPart(), 0);
    EXPECT_EQ(m_recorder.later, 2);
}

TEST_F(CubeTest, RotateDragBegunOnTheCubeTurnsAboutTheCubesRectangle) {
    // A horizontal drag of ten pixels through the middle of the cube: on the
    // cube it is ten pixels of a 125-pixel trackball centred there, a turn
    // about the screen's vertical axis; without the cube the same drag up in
    // the view's corner is a small part of the view's trackball.
    m_view.ResetView(false);
    float turn[2] = {0.0f, 0.0f};
    for (bool onCube : {true, false}) {
        SCOPED_TRACE(onCube);
        Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
        ASSERT_TRUE(m_view.Draw(true));
        Cube()->SetEnabled(onCube);
        int x, y;
        CubePoint(0.0f, 0.0f, &x, &y);
        ASSERT_TRUE(Nav()->StartNavigation(ROTATE, x - 5, y));
        Nav()->MouseMove(x + 5, y, false);
        Nav()->EndNavigation(false);
        const VTLookAtSpec after = Nav()->GetLookAt();
        // How far the drag turned the view direction away from -Z.
        turn[onCube ? 0 : 1] = after.GetDirection(true).GetAngle(VTVector(0, 0, -1));
        if (onCube) {
            EXPECT_GT(turn[0], 0.05f);
            // Up with no x part means the turn was about the screen's vertical and added no roll.
            EXPECT_LT(std::fabs(after.up.x), 0.01f) << "no roll";
        }
    }
    // The same 10 pixels turn the view more than three times as much on the cube's small
    // trackball.
    EXPECT_GT(turn[0], 3.0f * turn[1]);
}

// ---------------------------------------------------------------------------
// Turns

TEST_F(CubeTest, ClickOnTheCentreOfPlusXLooksFromPlusX) {
    Look(Centre() + VTVector(10, -10, 5), VTVector(0, 0, 1));
    int x, y;
    ASSERT_TRUE(FindPart(21, &x, &y));
    ASSERT_TRUE(Cube()->OnClick(x, y));
    const VTLookAtSpec end = Nav()->GetLookAt();
    // The eye ends on +X, at 2 × √24 ≈ 9.80 from the centre.
    EXPECT_TRUE(Near(end.eye, Centre() + VTVector(2.0f * Diagonal(), 0, 0), 1e-3f * Diagonal()));
    EXPECT_TRUE(Near(end.GetDirection(true), VTVector(-1, 0, 0), 1e-5f));
    // The up vector +Z of the starting view is kept for the new face.
    EXPECT_TRUE(Near(end.up, VTVector(0, 0, 1), 1e-5f));
    ASSERT_FALSE(m_recorder.steps.empty());
    EXPECT_FALSE(Cube()->IsTurning());
    // The orbit is drawn step by step, with the arrows hidden meanwhile.
    int turning = 0;
    for (const Step& s : m_recorder.steps) turning += s.turning ? 1 : 0;
    // More than 10 recorded redraws show the cube still turning.
    EXPECT_GT(turning, 10);
    // The last redraw shows the finished state, with turning false.
    EXPECT_FALSE(m_recorder.steps.back().turning);
    // Every step looks at the model's centre once the camera has aimed.
    const Step& middle = m_recorder.steps[m_recorder.steps.size() / 2];
    // A step from the middle of the animation points at the centre within 0.01 radians.
    EXPECT_LT(middle.lookAt.GetDirection(true).GetAngle((Centre() - middle.lookAt.eye).GetNormalized()), 0.01f);
}

TEST_F(CubeTest, ClickOnTheCornerNearestPlusOnesLooksAlongMinusOnes) {
    Look(Centre() + VTVector(8, 5, 6), VTVector(0, 0, 1));
    int x, y;
    ASSERT_TRUE(FindPart(7, &x, &y));
    ASSERT_TRUE(Cube()->OnClick(x, y));
    const VTLookAtSpec end = Nav()->GetLookAt();
    // The corner view looks along (-1, -1, -1)/√3 towards the centre.
    EXPECT_TRUE(Near(end.GetDirection(true), VTVector(-1, -1, -1).GetNormalized(), 1e-5f));
    EXPECT_NEAR((end.eye - Centre()).GetLength(), 2.0f * Diagonal(), 1e-3f * Diagonal());
}

TEST_F(CubeTest, ZoomedInTurnsZoomOutAndBackIn) {
    for (float zoom : {4.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        m_recorder.steps.clear();
        Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
        Nav()->SetZoomFactor(zoom);
        int x, y;
        CubePoint(0.8f, 0.0f, &x, &y);  // the arrow to the right
        ASSERT_TRUE(Cube()->OnClick(x, y));
        ASSERT_FALSE(m_recorder.steps.empty());
        float least = 1e30f;
        for (const Step& s : m_recorder.steps) {
            least = std::min(least, s.zoom);
            if (s.turning) {
                // While turning, a zoom above 2 is held at 1.5, and a zoom of 2 is left as it is.
                EXPECT_FLOAT_EQ(s.zoom, zoom > 2.0f ? 1.5f : zoom);
            }
        }
        EXPECT_FLOAT_EQ(least, zoom > 2.0f ? 1.5f : zoom);
        // Once the turn is over, the starting zoom is back.
        EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), zoom);
        // The neighbour on the right: from +X.
        EXPECT_TRUE(Near(Nav()->GetLookAt().GetDirection(true), VTVector(-1, 0, 0), 1e-5f));
    }
}

TEST_F(CubeTest, ZoomOutRunsFromTheStartZoomDownwards) {
    Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
    Nav()->SetZoomFactor(4.0f);
    int x, y;
    CubePoint(0.0f, -0.8f, &x, &y);  // the arrow down
    ASSERT_TRUE(Cube()->OnClick(x, y));
    ASSERT_GT(m_recorder.steps.size(), 3u);
    // The first step has already zoomed out a little, between 3.5 and 4.
    EXPECT_LT(m_recorder.steps[0].zoom, 4.0f);
    EXPECT_GT(m_recorder.steps[0].zoom, 3.5f);
    // The loop stops at the first turning step, so only the zoom-out before the turn must not
    // increase.
    for (size_t i = 1; i < m_recorder.steps.size() && !m_recorder.steps[i].turning; ++i)
        EXPECT_LE(m_recorder.steps[i].zoom, m_recorder.steps[i - 1].zoom);
    // The arrow down ends looking along +Y, with the eye on the -Y side.
    EXPECT_TRUE(Near(Nav()->GetLookAt().GetDirection(true), VTVector(0, 1, 0), 1e-5f));
}

TEST_F(CubeTest, RollTurnsOnlyTheUpVectorAQuarterTurnInHalfASecond) {
    Look(Centre() + VTVector(0, 0, 10), VTVector(0, 1, 0));
    const VTVector eye = Nav()->GetLookAt().eye;
    int x, y;
    CubePoint(0.81f, 0.57f, &x, &y);
    ASSERT_EQ(Cube()->GetPartUnderMouse(x, y), VTNavigationCube::PART_ROLL_CLOCKWISE);
    const unsigned int start = g_clock;
    ASSERT_TRUE(Cube()->OnClick(x, y));
    // Each clock read is one millisecond, so this counts the reads during the roll.
    const unsigned int elapsed = g_clock - start;
    EXPECT_GE(elapsed, 500u);
    EXPECT_LE(elapsed, 520u);
    ASSERT_GT(m_recorder.steps.size(), 100u);
    for (const Step& s : m_recorder.steps) {
        // A roll keeps the eye and the view direction for every step.
        EXPECT_TRUE(Near(s.lookAt.eye, eye, 1e-4f));
        EXPECT_TRUE(Near(s.lookAt.GetDirection(true), VTVector(0, 0, -1), 1e-5f));
    }
    // A quarter turn of the up vector from +Y to -X.
    EXPECT_TRUE(Near(Nav()->GetLookAt().up, VTVector(-1, 0, 0), 1e-5f));

    // The other roll button turns the other way.
    CubePoint(0.65f, 0.78f, &x, &y);
    ASSERT_TRUE(Cube()->OnClick(x, y));
    // Two clicks the other way: -X goes to +Y, then +Y goes to +X.
    ASSERT_TRUE(Cube()->OnClick(x, y));
    EXPECT_TRUE(Near(Nav()->GetLookAt().up, VTVector(1, 0, 0), 1e-5f));
}

TEST_F(CubeTest, HomeEndsAtTheResetCameraWithoutZoomingBack) {
    Look(Centre() + VTVector(5, -7, 3), VTVector(0, 0, 1));
    Nav()->SetZoomFactor(4.0f);
    int x, y;
    CubePoint(-0.86f, 0.88f, &x, &y);
    ASSERT_EQ(Cube()->GetPartUnderMouse(x, y), VTNavigationCube::PART_HOME);
    ASSERT_TRUE(Cube()->OnClick(x, y));
    // The reset camera: from +Z at two diagonals, +Y up, zoom 1.
    const VTLookAtSpec end = Nav()->GetLookAt();
    // The reset camera sits at +Z, 2 × √24 from the centre.
    EXPECT_TRUE(Near(end.eye, Centre() + VTVector(0, 0, 2.0f * Diagonal()), 1e-3f * Diagonal()));
    EXPECT_TRUE(Near(end.GetDirection(true), VTVector(0, 0, -1), 1e-5f));
    EXPECT_TRUE(Near(end.up, VTVector(0, 1, 0), 1e-5f));
    // The zoom ends at 1, not at the starting 4.
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);
    ASSERT_FALSE(m_recorder.steps.empty());
    EXPECT_TRUE(Near(m_recorder.steps.front().lookAt.eye, Centre() + VTVector(5, -7, 3), 1e-3f))
        << "the camera stays until the turn moves it";
    for (size_t i = 1; i < m_recorder.steps.size(); ++i)
        EXPECT_LE(m_recorder.steps[i].zoom, m_recorder.steps[i - 1].zoom) << "no zoom back";
}

TEST_F(CubeTest, ClickWithoutAModelChangesNothing) {
    m_view.RemoveFrameSets(0);
    LookAt(VTVector(0, 0, 10), VTVector(0, 0, 0), VTVector(0, 1, 0));
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    for (float u : {0.0f, 0.8f}) {
        int x, y;
        CubePoint(u, 0.0f, &x, &y);
        // The parts are still there without a model, but clicking them does nothing.
        ASSERT_NE(Cube()->GetPartUnderMouse(x, y), 0);
        EXPECT_FALSE(Cube()->OnClick(x, y));
    }
    // The navigation matrix is unchanged byte for byte.
    EXPECT_EQ(0, std::memcmp(before.m, Nav()->GetNavigationMatrix().m, sizeof(before.m)));
    EXPECT_TRUE(m_recorder.steps.empty());
    // Nothing under the mouse: false too.
    EXPECT_FALSE(Cube()->OnClick(400, 300));
}

TEST(VTONavigationCube, SnapToAxisAndTargetUp) {
    const struct {
        VTVector v, prefer, axis;
    } snaps[] = {
        {VTVector(0.2f, 0.9f, 0.1f), VTVector(0, 0, 1), VTVector(0, 1, 0)},
        {VTVector(0.5f, -0.5f, 0), VTVector(0, 0, 1), VTVector(1, 0, 0)},
        {VTVector(0.705f, 0.7f, 0), VTVector(0, 1, 0), VTVector(0, 1, 0)},
        {VTVector(-0.1f, 0, -0.9f), VTVector(1, 0, 0), VTVector(0, 0, -1)},
        {VTVector(0, -0.3f, 0.3f), VTVector(0, 0, 1), VTVector(0, 0, 1)},
        {VTVector(0, -0.3f, 0.1f), VTVector(0, 0, 1), VTVector(0, -1, 0)},
    };
    // SnapToAxis returns the signed axis of the largest component. A near tie goes to prefer when
    // prefer's component is one of the tied ones, as with 0.705 against 0.7. Otherwise an exact
    // tie goes to x before y, and a small prefer component is ignored, as with (0, -0.3, 0.1),
    // which gives -Y.
    for (const auto& c : snaps)
        EXPECT_EQ(VTNavigationCube::SnapToAxis(c.v, c.prefer), c.axis) << c.v.x << "," << c.v.y << "," << c.v.z;

    const struct {
        const char* what;
        VTVector look, up, dir, expected;
    } ups[] = {
        {"from +Z to +X", VTVector(0, 0, -1), VTVector(0, 1, 0), VTVector(1, 0, 0), VTVector(0, 1, 0)},
        {"from +X to +Z", VTVector(-1, 0, 0), VTVector(0, 0, 1), VTVector(0, 0, 1), VTVector(-1, 0, 0)},
        {"from -Y to +Z", VTVector(0, 1, 0), VTVector(0, 0, 1), VTVector(0, 0, 1), VTVector(0, 1, 0)},
        {"to the face +Z again", VTVector(0, 0, -1), VTVector(0, 1, 0), VTVector(0, 0, 1), VTVector(0, 1, 0)},
        {"up along the new view", VTVector(0, -0.8f, 0.6f), VTVector(0, 0.6f, 0.8f), VTVector(0, 0, 1),
         VTVector(0, 1, 0)},
    };
    for (const auto& c : ups) {
        SCOPED_TRACE(c.what);
        // The eye is placed at -10 times look from the origin, so the current view direction is
        // look.
        const VTLookAtSpec current(VTVector(0, 0, 0) - c.look * 10.0f, VTVector(0, 0, 0), c.up);
        const VTVector up = VTNavigationCube::ComputeTargetUp(c.dir, current);
        EXPECT_TRUE(Near(up, c.expected, 1e-5f)) << up.x << "," << up.y << "," << up.z;
    }
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(CubeTest, DrawnInItsCornerOnly) {
    VTBackground* background = m_view.GetBackground();
    background->SetType(VTBackground::SINGLE);
    background->SetColors(VTColorUbyte(255, 255, 255));
    // The fixed axis cross and the info box are hidden below, so any pixel that is not white is
    // the cube's.
    m_view.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
    // Nothing but the cube: the info box is hidden too.
    m_view.GetSettings()->GetInfoBox()->SetShow(false);
    m_view.ResetView(false);
    ASSERT_TRUE(m_view.Draw(true));
    const std::vector<unsigned char> pixels = m_gl.ReadPixels();
    auto isBackground = [&](int x, int y) {
        // Three bytes per pixel, in rows of kWidth.
        const unsigned char* p = &pixels[3 * (size_t(y) * kWidth + size_t(x))];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    // The cube's viewport: 125 x 125 at two pixels from the top right.
    const int x0 = kWidth - 2 - 125, y0 = kHeight - 2 - 125;
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool in = x >= x0 && x < x0 + 125 && y >= y0 && y < y0 + 125;
            if (!isBackground(x, y)) ++(in ? inside : outside);
        }
    // More than 2000 drawn pixels lie inside the square, and none lie outside it.
    EXPECT_GT(inside, 2000);
    EXPECT_EQ(outside, 0);

    // From +Z: the +Z face's blue in the middle, the arrow buttons in grey.
    const vorntest::RGB middle = m_gl.Pixel(x0 + 62, y0 + 62 + 18);
    EXPECT_GT(middle.b, middle.r);
    EXPECT_GT(middle.b, middle.g);
    const vorntest::RGB grey{128, 128, 128};
    // x0 + 109 is u ≈ 0.74 on the centre row. (11, 113) is near (-0.82, 0.81), where the home
    // button lies.
    EXPECT_EQ(m_gl.Pixel(x0 + 62 + 47, y0 + 62), grey) << "the right arrow's shaft";
    EXPECT_EQ(m_gl.Pixel(x0 + 11, y0 + 113), grey) << "the home button";

    // Not looking along an axis: no arrows, the home button stays.
    Look(Centre() + VTVector(0, 0, 10), VTVector(0.05f, 1, 0));
    ASSERT_TRUE(m_view.Draw(true));
    // Without alignment the arrow pixel shows the white background, while home stays grey.
    EXPECT_EQ(m_gl.Pixel(x0 + 62 + 47, y0 + 62), (vorntest::RGB{255, 255, 255}));
    EXPECT_EQ(m_gl.Pixel(x0 + 11, y0 + 113), grey);

    // Switched off: nothing.
    Cube()->SetEnabled(false);
    ASSERT_TRUE(m_view.Draw(true));
    // A disabled cube leaves even the centre white.
    EXPECT_EQ(m_gl.Pixel(x0 + 62, y0 + 62), (vorntest::RGB{255, 255, 255}));
}

TEST_F(CubeTest, OverlayColoursFollowTheBackground) {
    const struct {
        VTColorUbyte background;
        VTColorUbyte normal, highlight;
    } cases[] = {
        {VTColorUbyte(255, 255, 255), VTColorUbyte(128, 128, 128), VTColorUbyte(0, 0, 0)},
        {VTColorUbyte(0, 0, 0), VTColorUbyte(128, 128, 128), VTColorUbyte(255, 255, 255)},
        {VTColorUbyte(160, 160, 160), VTColorUbyte(255, 255, 255), VTColorUbyte(0, 0, 0)},
        {VTColorUbyte(100, 100, 100), VTColorUbyte(0, 0, 0), VTColorUbyte(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.background.red));
        // Anchors at the top read the top colour, the others the bottom one.
        m_view.GetBackground()->SetTopColor(c.background);
        // The other gradient colour is set to (255 - red, 0, 0), so reading the wrong end would
        // give different colours.
        m_view.GetBackground()->SetBottomColor(VTColorUbyte(255 - c.background.red, 0, 0));
        Cube()->SetAnchor(VTNavigationCube::ANCHOR_TOP_LEFT);
        VTColorUbyte normal, highlight;
        Cube()->GetOverlayColors(&normal, &highlight);
        // White gives grey with a black highlight, black gives grey with a white one, 160 gives
        // white with black, and 100 gives black with white.
        EXPECT_EQ(normal, c.normal);
        EXPECT_EQ(highlight, c.highlight);
        m_view.GetBackground()->SetBottomColor(c.background);
        m_view.GetBackground()->SetTopColor(VTColorUbyte(255 - c.background.red, 0, 0));
        Cube()->SetAnchor(VTNavigationCube::ANCHOR_BOTTOM_RIGHT);
        Cube()->GetOverlayColors(&normal, &highlight);
        EXPECT_EQ(normal, c.normal);
        EXPECT_EQ(highlight, c.highlight);
    }
}

TEST(VTONavigationCube, DefaultsAndPropertyGroupRoundTrip) {
    VTView view(3);
    VTNavigationCube* cube = view.GetNavigationCube();
    int x = 0, y = 0;
    cube->GetAnchorOffset(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    cube->GetViewportSize(&x, &y);
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 125);
    EXPECT_EQ(cube->GetAnchor(), VTNavigationCube::ANCHOR_TOP_RIGHT);
    EXPECT_FALSE(cube->IsEnabled());
    EXPECT_STREQ(cube->GetFaceName(6).GetStr(), "Neg Z");
    // Face index 7 is beyond the faces and reads "N/A".
    EXPECT_STREQ(cube->GetFaceName(7).GetStr(), "N/A");

    // Every property of class 127 set to something other than its default.
    VTRGBImage* image = new VTRGBImage();
    // The test's own reference, held so the count can be read while the group and the cube also
    // hold the image.
    VTRefCountClass::AddRef(image);
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_NAVIGATION_CUBE);
    group.SetBool(VT_PB_NC_ENABLE, true);
    group.SetInt(VT_PI_NC_ANCHOR, 3);
    group.SetInt(VT_PI_NC_ANCHOR_OFFSET_X, 7);
    group.SetInt(VT_PI_NC_ANCHOR_OFFSET_Y, 9);
    group.SetInt(VT_PI_NC_VIEWPORT_SIZE_X, 90);
    group.SetInt(VT_PI_NC_VIEWPORT_SIZE_Y, 80);
    for (int i = 0; i < 6; ++i) group.SetString(VT_PS_NC_POS_X_FACE_NAME + i, VTStringFormat("face %d", i));
    for (int i = 0; i < 3; ++i) group.SetColor(VT_PC_NC_X_FACE_COLOR + i, VTColorUbyte(VTubyte(i), 1, 2));
    group.SetBool(VT_PB_NC_SHOW_AXIS_CROSS, false);
    for (int i = 0; i < 3; ++i) group.SetColor(VT_PC_NC_X_AXIS_COLOR + i, VTColorUbyte(3, VTubyte(i), 4));
    group.SetFloat(VT_PF_NC_FONT_SIZE, 0.25f);
    for (int i = 0; i < 6; ++i) group.SetObject(VT_PG_NC_POS_X_IMAGE + i, i == 2 ? image : nullptr);
    group.SetBool(VT_PB_NC_SHOW_AXIS_LABELS, true);
    for (int i = 0; i < 3; ++i) group.SetString(VT_PS_NC_X_AXIS_LABEL + i, VTStringFormat("axis %d", i));
    // The count is 1 + 1 + 2 + 2 + 6 + 3 + 1 + 3 + 1 + 6 + 1 + 3 = 30, one for each property set
    // above.
    ASSERT_EQ(group.GetNumProperties(), 30);

    ASSERT_TRUE(cube->ApplyPropertyGroup(&group));
    EXPECT_EQ(cube->GetFaceImage(3), image);
    EXPECT_EQ(VTRefCountClass::GetRefCount(image), 3) << "the group and the cube hold it";
    VTPropertyGroupAPI back;
    ASSERT_TRUE(cube->GetPropertyGroup(&back, view.GetID()));
    EXPECT_EQ(back.GetClassType(), VT_CT_NAVIGATION_CUBE);
    ASSERT_EQ(back.GetNumProperties(), 30);
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* in = group.GetProperty(i);
        const VTPropertyValue* out = back.FindProperty(in->GetID());
        ASSERT_NE(out, nullptr) << in->GetID();
        // The comparison uses only operator!=, so equality is checked as "not different".
        EXPECT_FALSE(*in != *out) << in->GetID();
    }
    // The image goes when a group without one is applied.
    group.SetObject(VT_PG_NC_POS_Y_IMAGE, nullptr);
    ASSERT_TRUE(cube->ApplyPropertyGroup(&group));
    // Applying the group again with the image cleared removes it from the cube.
    EXPECT_EQ(cube->GetFaceImage(3), nullptr);
    VTRefCountClass::Release(image);
}
