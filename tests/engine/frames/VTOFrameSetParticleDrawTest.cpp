// The frame set's drawing of its particle traces: the two groups by draw
// style, transient traces from every frame, points while navigating and the
// abort check, read back from the off-screen context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "VTODisplayTools.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOParticleTraceSettings.h"
#include "VTOToolManagers.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace framesetparticledrawtest {

// The view maps world coordinates from -2 to 2 onto the 64 pixels of each axis, so one world unit
// spans 16 pixels.
const int kSize = 64;
const float kOff = 0.01f;  // keeps lines and points off pixel borders

// Abort callback that asks to stop every time it is polled.
bool AbortAlways(const VTDrawAbortInfo*, void*) { return true; }

// Two frames share one frame set, drawn through an orthographic view of the square from -2 to 2.
// Frame 0 is current, and drawing starts neither navigating nor abortable.
class FrameSetParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame set is created by the member initializer below; this reference is released in
        // TearDown.
        VTRefCountClass::AddRef(frameSet);
        for (int k = 0; k < 2; ++k) {
            VTFrame* frame = new VTFrame();
            frame->SetFrameSet(frameSet);
            ASSERT_TRUE(frameSet->SetFrame(k, frame));
        }
        // Shifting both view bounds by kOff moves world positions away from pixel borders, so the
        // sampled pixels do not depend on rounding.
        ASSERT_TRUE(vorntest::DrawOrthographic(dc, gl, -2.0f - kOff, -2.0f - kOff, 2.0f - kOff, 2.0f - kOff));
        position.iFrameSetIndex = 0;
        position.iFrameIndex = 0;
        position.fParticleTime = 10.0f;
        info.animationPosition = &position;
        info.viewManager = &viewManager;
        info.view = nullptr;
        info.viewSettings = &viewSettings;
        info.navigating = 0;
        info.abortEnabled = 0;
        info.abortInfo = &abortInfo;
    }
    void TearDown() override {
        dc.ReleaseRenderContext();
        VTRefCountClass::Release(frameSet);
    }

    // A trace drawn with the style as points of size 3 or lines, no markers;
    // its path in frame k from x0 to x1 at height y.
    int AddTrace(int style, bool transient) {
        VTParticleTraceManager* manager = frameSet->GetParticleTraceManager();
        const int j = manager->Add(-1, false, false);
        EXPECT_GE(j, 0);
        manager->GetSettings(j)->SetTransient(transient);
        VTParticleTraceAttributes* a = manager->GetAttributes(j);
        a->SetDrawStyle(style);
        a->SetPointSize(3);
        a->SetShowStartPosition(false);
        a->SetIncremental(false);
        a->SetColor(VTColorUbyte(0, 255, 0));
        VTOArray<VTParticleTraceSettings*> list;
        manager->GetSettingsList(list);
        for (int k = 0; k < frameSet->GetNumFrames(); ++k) EXPECT_TRUE(frameSet->GetFrame(k)->SyncParticleTraces(&list));
        return j;
    }
    // Three evenly spaced points from x0 to x1 with times k, k + 0.5 and k + 1. For example,
    // SetPath(0, j, -1.5, 1.5, y) puts points at x = -1.5, 0 and 1.5.
    void SetPath(int k, int j, float x0, float x1, float y) {
        VTDisplayParticleTrace* trace = frameSet->GetFrame(k)->GetParticleTrace(j);
        ASSERT_NE(trace, nullptr);
        VTVectorArray points;
        VTFloatArray times;
        for (int i = 0; i < 3; ++i) {
            points.Set(i, VTVector(x0 + (x1 - x0) * 0.5f * float(i), y, 0.0f));
            times.Set(i, float(k) + 0.5f * float(i));
        }
        ASSERT_TRUE(trace->Set(points, &times, nullptr, nullptr));
    }
    bool Draw(bool secondGroup) {
        // Clears to black first, so any green pixel comes from this pass alone; glFinish makes the
        // pass complete before pixels are read.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const bool ok = frameSet->DrawParticleTraces(&dc, info, secondGroup);
        glFinish();
        return ok;
    }
    // Maps world to pixel. For example, x = -0.75 gives (-0.75 + 2 + 0.01) / 4 * 64 = 20.16, which
    // is pixel 20. A green channel above 100 counts as drawn.
    bool Lit(float x, float y) {
        const vorntest::RGB c =
            gl.Pixel(int((x + 2.0f + kOff) / 4.0f * kSize), int((y + 2.0f + kOff) / 4.0f * kSize));
        return c.g > 100;
    }

    VTFrameSet* frameSet = new VTFrameSet();
    vorntest::OffscreenGL gl{kSize, kSize};
    VTDrawContext dc;
    VTViewManager viewManager{nullptr};
    VTViewSettings viewSettings;
    VTDrawAbortInfo abortInfo = {1, nullptr, nullptr};
    VTFramePosition position;
    VTFrameDrawInfo info;
};

}  // namespace framesetparticledrawtest

using framesetparticledrawtest::FrameSetParticleDrawTest;

// Style 4 traces are drawn only when the second group is asked for, and every other style only in
// the first. The comet shows as a single point at the path's middle vertex, not as a line through
// x = -0.75.
TEST_F(FrameSetParticleDrawTest, CometsDrawInTheSecondGroupOthersInTheFirst) {
    const int lines = AddTrace(1, false);
    const int comets = AddTrace(4, false);
    SetPath(0, lines, -1.5f, 1.5f, 0.5f);
    SetPath(0, comets, -1.5f, 1.5f, -0.5f);
    ASSERT_TRUE(Draw(false));
    EXPECT_TRUE(Lit(-0.75f, 0.5f));
    EXPECT_FALSE(Lit(0.0f, -0.5f));
    ASSERT_TRUE(Draw(true));
    EXPECT_FALSE(Lit(-0.75f, 0.5f));
    EXPECT_TRUE(Lit(0.0f, -0.5f));  // a point: comets without primitives
    EXPECT_FALSE(Lit(-0.75f, -0.5f));
}

// A transient trace is drawn from every frame while frame 0 is current, so both halves light up; a
// steady trace is drawn only from the current frame's half.
TEST_F(FrameSetParticleDrawTest, TransientTracesDrawFromEveryFrame) {
    struct Case {
        const char* what;
        bool transient;
        bool secondHalf;
    };
    const Case cases[] = {{"transient", true, true}, {"steady", false, false}};
    for (const Case& c : cases) {
        // Clearing the manager each round keeps the previous case's trace from being drawn as
        // well.
        frameSet->GetParticleTraceManager()->RemoveAll();
        const int j = AddTrace(1, c.transient);
        SetPath(0, j, -1.5f, 0.0f, 0.0f);
        SetPath(1, j, 0.0f, 1.5f, 0.0f);
        ASSERT_TRUE(Draw(false)) << c.what;
        EXPECT_TRUE(Lit(-0.75f, 0.0f)) << c.what;
        EXPECT_EQ(Lit(0.75f, 0.0f), c.secondHalf) << c.what;
    }
}

// Navigation alone still draws lines. Only navigating with move-as mode 1 reduces the trace to
// points, which leaves the vertex at -1.5 lit and the gap at -0.75 dark.
TEST_F(FrameSetParticleDrawTest, NavigatingWithAMoveAsModeDrawsPoints) {
    const int j = AddTrace(1, false);
    SetPath(0, j, -1.5f, 1.5f, 0.0f);
    struct Case {
        const char* what;
        bool navigating;
        int moveAs;
        bool line;
    };
    const Case cases[] = {{"still", false, 1, true}, {"navigating", true, 0, true}, {"moved as", true, 1, false}};
    for (const Case& c : cases) {
        info.navigating = c.navigating ? 1 : 0;
        viewSettings.SetMoveAsMode(c.moveAs);
        ASSERT_TRUE(Draw(false)) << c.what;
        EXPECT_TRUE(Lit(-1.5f, 0.0f)) << c.what;
        EXPECT_EQ(Lit(-0.75f, 0.0f), c.line) << c.what;
    }
}

// The callback is ignored until abortEnabled is set. After that the pass returns false and leaves
// the buffer empty.
TEST_F(FrameSetParticleDrawTest, AnAbortStopsThePass) {
    const int j = AddTrace(1, false);
    SetPath(0, j, -1.5f, 1.5f, 0.0f);
    viewManager.SetAbortCallback(framesetparticledrawtest::AbortAlways, nullptr);
    ASSERT_TRUE(Draw(false));  // not interruptible
    EXPECT_TRUE(Lit(-0.75f, 0.0f));
    info.abortEnabled = 1;
    EXPECT_FALSE(Draw(false));
    EXPECT_FALSE(Lit(-0.75f, 0.0f));
    // Clearing the callback keeps it from reaching anything drawn later with this view manager.
    viewManager.SetAbortCallback(nullptr, nullptr);
}
