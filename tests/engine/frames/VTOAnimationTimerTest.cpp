// The animation timer on a fake backend, and the view manager that owns it:
// periods, one timer at a time, the tick message, and re-arming after ticks.
#include <gtest/gtest.h>

#include "FakeTimerBackend.h"
#include "VTOAPIInstance.h"
#include "VTOAnimationControl.h"
#include "VTOAnimationTimer.h"
#include "VTOProperties.h"
#include "VTOSystem.h"
#include "VTOView.h"
#include "VTOViewManager.h"

namespace {

int g_window;  // stands for the registered target

// The FakeTimerBackend argument is the minimum period: a timer built while that backend is alive
// defaults to delay 20 and resolution 10, each raised to at least that minimum.
TEST(AnimationTimer, DefaultsAndPeriodsFollowTheMinimumPeriod) {
    vorntest::FakeTimerBackend backend(1);
    VTTimerControl timer;
    EXPECT_EQ(timer.GetDelay(), 20u);
    EXPECT_EQ(timer.GetResolution(), 10u);
    EXPECT_STREQ(timer.GetClassTag(), "VTTimerControl");
    // A value below the minimum makes the setter return false, yet the raised value is still
    // stored: 0 becomes 1 here.
    EXPECT_FALSE(timer.SetDelay(0));
    EXPECT_EQ(timer.GetDelay(), 1u);
    EXPECT_TRUE(timer.SetDelay(40));
    EXPECT_EQ(timer.GetDelay(), 40u);
    EXPECT_FALSE(timer.SetResolution(0));
    EXPECT_EQ(timer.GetResolution(), 1u);

    // With a minimum of 15, built while the first backend still lives, the default resolution 10
    // is raised to 15 but the delay 20 is left alone; SetDelay(14) stores 15 and returns false.
    vorntest::FakeTimerBackend coarse(15);
    VTTimerControl coarseTimer;
    EXPECT_EQ(coarseTimer.GetDelay(), 20u);
    EXPECT_EQ(coarseTimer.GetResolution(), 15u);
    EXPECT_FALSE(coarseTimer.SetDelay(14));
    EXPECT_EQ(coarseTimer.GetDelay(), 15u);
}

TEST(AnimationTimer, NothingStartsWithoutATarget) {
    vorntest::FakeTimerBackend backend;
    VTTimerControl timer;
    // Without SetWindow neither kind of start reaches the backend (setCalls stays 0) and the ID
    // stays 0; Stop on an idle timer reports success and kills nothing.
    EXPECT_FALSE(timer.StartOneShot());
    EXPECT_FALSE(timer.StartPeriodic());
    EXPECT_EQ(backend.setCalls, 0);
    EXPECT_EQ(timer.GetTimerID(), 0u);
    EXPECT_TRUE(timer.Stop());  // idle
    EXPECT_EQ(backend.killCalls, 0);
}

TEST(AnimationTimer, StartingTwiceLeavesOneTimer) {
    vorntest::FakeTimerBackend backend;
    {
        VTTimerControl timer;
        timer.SetWindow(&g_window);
        // A second start kills the first timer before setting a new one, so the backend holds
        // exactly one entry under a fresh ID; switching to periodic swaps that single entry the
        // same way.
        ASSERT_TRUE(timer.StartOneShot());
        const unsigned int first = timer.GetTimerID();
        ASSERT_TRUE(timer.StartOneShot());
        EXPECT_NE(timer.GetTimerID(), first);
        EXPECT_EQ(backend.timers.size(), 1u);
        EXPECT_EQ(backend.timers.count(first), 0u);
        // The default delay and resolution reach the backend unchanged.
        const auto& armed = backend.timers.begin()->second;
        EXPECT_EQ(armed.delay, 20u);
        EXPECT_EQ(armed.resolution, 10u);
        EXPECT_FALSE(armed.periodic);
        EXPECT_TRUE(timer.StartPeriodic());
        EXPECT_TRUE(backend.timers.begin()->second.periodic);
        EXPECT_EQ(backend.timers.size(), 1u);
    }
    // The destructor killed the running timer.
    EXPECT_TRUE(backend.timers.empty());
}

TEST(AnimationTimer, ATickPostsTheTickMessageToTheTarget) {
    vorntest::FakeTimerBackend backend;
    VTTimerControl timer;
    timer.SetWindow(&g_window);
    ASSERT_TRUE(timer.StartOneShot());
    // Fire runs the backend callback for that ID, which posts exactly one message to the window
    // with both parameters zero.
    ASSERT_TRUE(backend.Fire(timer.GetTimerID()));
    ASSERT_EQ(backend.posted.size(), 1u);
    EXPECT_EQ(backend.posted[0].target, &g_window);
    EXPECT_EQ(backend.posted[0].message, 5290u);
    EXPECT_EQ(backend.posted[0].message, 0x14AAu);
    EXPECT_EQ(backend.posted[0].wParam, 0u);
    EXPECT_EQ(backend.posted[0].lParam, 0);
    // The expired ID is killed at the next stop without harm.
    EXPECT_TRUE(timer.Stop());
    // Stop clears the ID to 0 even though the one-shot had already expired.
    EXPECT_EQ(timer.GetTimerID(), 0u);
}

TEST(AnimationTimer, AFailedStartOrAMissingBackendReportsFalse) {
    {
        vorntest::FakeTimerBackend backend;
        VTTimerControl timer;
        timer.SetWindow(&g_window);
        // failNext makes the next backend set fail; the start then reports false and leaves the ID
        // at 0.
        backend.failNext = true;
        EXPECT_FALSE(timer.StartOneShot());
        EXPECT_EQ(timer.GetTimerID(), 0u);
    }
    // With no backend alive the delay still defaults to 20, but a start fails and Stop reports
    // success as for an idle timer.
    VTTimerControl timer;  // no backend installed
    timer.SetWindow(&g_window);
    EXPECT_EQ(timer.GetDelay(), 20u);
    EXPECT_FALSE(timer.StartOneShot());
    EXPECT_TRUE(timer.Stop());
}

// The view manager arms the one-shot timer while some view animates and
// arms it again after each handled tick.
unsigned int g_timerNow = 0;
// Handed to VTTestSetTimeSource, so a test moves the engine's clock by changing g_timerNow.
unsigned int FakeTimerNow() { return g_timerNow; }

class ViewManagerTimer : public ::testing::Test {
protected:
    // Each test starts at time 1000; TearDown removes the source so later tests see the engine's
    // own clock again.
    void SetUp() override {
        VTTestSetTimeSource(&FakeTimerNow);
        g_timerNow = 1000;
    }
    void TearDown() override { VTTestSetTimeSource(nullptr); }

    // Gives the view's animation n frames.
    static void SetFrames(VTView& view, int n) {
        VTPropertyGroup group(0, 103);
        group.SetInt(3001, n);
        // ASSERT in a void helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(view.GetAnimationControl()->ApplyPropertyGroup(group));
    }
};

TEST_F(ViewManagerTimer, TheTimerRunsWhileAnyViewAnimates) {
    vorntest::FakeTimerBackend backend;
    VTViewManager manager(nullptr);
    VTView a(1), b(2);
    a.SetOwner(&manager);
    b.SetOwner(&manager);
    // AddView returns the new view's index, and -1 for null or for a view whose ID (2) is already
    // there.
    ASSERT_EQ(manager.AddView(&a), 0);
    ASSERT_EQ(manager.AddView(&b), 1);
    VTView duplicate(2);
    EXPECT_EQ(manager.AddView(&duplicate), -1);
    EXPECT_EQ(manager.AddView(nullptr), -1);

    auto* timer = new VTTimerControl;
    timer->SetWindow(&g_window);
    manager.SetTimerControl(timer);
    manager.SetTimerControl(timer);  // the same timer is kept
    EXPECT_EQ(manager.GetTimerControl(), timer);

    SetFrames(a, 3);
    SetFrames(b, 3);
    // Arming follows whether any view runs: the first start sets the timer, the second finds it
    // armed (setCalls stays 1), stopping a keeps it for b, stopping b kills it.
    EXPECT_TRUE(a.GetAnimationControl()->SetAnimationRunning(true));
    EXPECT_TRUE(manager.IsAnimationTimerArmed());
    EXPECT_EQ(backend.timers.size(), 1u);
    EXPECT_TRUE(b.GetAnimationControl()->SetAnimationRunning(true));
    EXPECT_EQ(backend.setCalls, 1);  // already armed
    EXPECT_TRUE(a.GetAnimationControl()->SetAnimationRunning(false));
    EXPECT_TRUE(manager.IsAnimationTimerArmed());
    EXPECT_TRUE(b.GetAnimationControl()->SetAnimationRunning(false));
    EXPECT_FALSE(manager.IsAnimationTimerArmed());
    EXPECT_TRUE(backend.timers.empty());

    // A view that leaves takes its animation with it.
    EXPECT_TRUE(a.GetAnimationControl()->SetAnimationRunning(true));
    // Removing the only running view disarms the timer; a second removal of the same view returns
    // false.
    EXPECT_TRUE(manager.RemoveView(&a));
    EXPECT_FALSE(manager.RemoveView(&a));
    EXPECT_FALSE(manager.IsAnimationTimerArmed());
    EXPECT_TRUE(backend.timers.empty());
    manager.RemoveView(&b);
}

// A one-shot cycle: firing empties the backend and posts the message; AnimationTick then steps the
// due views and sets the timer again while anything animates.
TEST_F(ViewManagerTimer, EachTickStepsTheDueViewsAndRearmsTheTimer) {
    vorntest::FakeTimerBackend backend;
    VTViewManager manager(nullptr);
    VTView view(1);
    view.SetOwner(&manager);
    ASSERT_EQ(manager.AddView(&view), 0);
    auto* timer = new VTTimerControl;
    timer->SetWindow(&g_window);
    manager.SetTimerControl(timer);

    SetFrames(view, 3);
    VTAnimationControl* control = view.GetAnimationControl();
    ASSERT_TRUE(control->SetCurrentAnimationFrame(0));
    ASSERT_TRUE(control->SetAnimationRunning(true));
    ASSERT_EQ(backend.timers.size(), 1u);

    // The timer fires; the tick arrives on the GUI thread as the message.
    ASSERT_TRUE(backend.Fire(timer->GetTimerID()));
    ASSERT_EQ(backend.posted.size(), 1u);
    EXPECT_TRUE(backend.timers.empty());
    g_timerNow += 10;
    // At 1010 no frame is due, so the tick returns false and the frame stays 0, yet the timer is
    // set again.
    EXPECT_FALSE(manager.AnimationTick());  // not due yet
    EXPECT_EQ(backend.timers.size(), 1u);   // armed again
    EXPECT_EQ(control->GetCurrentFrameIndex(), 0);

    ASSERT_TRUE(backend.Fire(timer->GetTimerID()));
    g_timerNow += 30;
    // At 1040 a frame is due: the index moves from 0 to 1 and the timer is set again.
    EXPECT_TRUE(manager.AnimationTick());
    EXPECT_EQ(control->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(backend.timers.size(), 1u);
    // Never more than one tick outstanding.
    ASSERT_TRUE(backend.Fire(timer->GetTimerID()));
    EXPECT_TRUE(backend.timers.empty());
    EXPECT_EQ(backend.posted.size(), 3u);

    // Once nothing runs, a tick steps nothing and leaves the backend empty.
    ASSERT_TRUE(control->SetAnimationRunning(false));
    g_timerNow += 100;
    EXPECT_FALSE(manager.AnimationTick());
    EXPECT_TRUE(backend.timers.empty());  // nothing animates: not re-armed
    manager.RemoveView(&view);
}

}  // namespace

namespace {

TEST(AnimationTimer, TheEngineInstanceHandsATimerForItsWindowToTheViewManager) {
    vorntest::FakeTimerBackend backend;
    VTDArireAPIInstance instance(1);
    ASSERT_TRUE(instance.Init());
    VTViewManager* manager = instance.GetDisplayManager()->GetViewManager();
    // A null window succeeds but leaves the view manager without a timer; a real window gives it a
    // timer bound to that window.
    EXPECT_TRUE(instance.SetTimerWindow(nullptr));
    EXPECT_EQ(manager->GetTimerControl(), nullptr);
    EXPECT_TRUE(instance.SetTimerWindow(&g_window));
    ASSERT_NE(manager->GetTimerControl(), nullptr);
    EXPECT_EQ(manager->GetTimerControl()->GetWindow(), &g_window);
}

}  // namespace
