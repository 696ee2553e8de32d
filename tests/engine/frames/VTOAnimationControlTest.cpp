// The animation control on a fake clock: frame delays and durations, the
// order of frames forwards and cycling, single steps, particle steps, the
// frames of a view, the total duration, the flipbook sizing and the
// property groups.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

#include "FakeFrameSource.h"
#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAnimationControl.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOSystem.h"
#include "VTOView.h"

namespace {

// The control reads time through the hook installed in SetUp, so tests advance this clock by hand;
// being unsigned, it can be made to wrap.
unsigned int g_now = 0;
unsigned int FakeNow() { return g_now; }

class AnimationControl : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting at 1000 keeps early timestamps away from zero. TearDown removes the hook so it
        // does not outlive the fixture.
        VTTestSetTimeSource(&FakeNow);
        g_now = 1000;
    }
    void TearDown() override { VTTestSetTimeSource(nullptr); }

    // Sets the count through a property group, the same path settings take, and asserts that it
    // took effect.
    static void SetFrameCount(VTAnimationControl& control, int n) {
        VTPropertyGroup group(0, VT_CT_ANIMATION_CONTROL);
        group.SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, n);
        ASSERT_TRUE(control.ApplyPropertyGroup(group));
        ASSERT_EQ(control.GetNumAnimationFrames(), n);
    }
    static void SetBool(VTAnimationControl& control, int id, bool value) {
        VTPropertyGroup group(0, VT_CT_ANIMATION_CONTROL);
        group.SetBool(id, value);
        ASSERT_TRUE(control.ApplyPropertyGroup(group));
    }

    // Ticks every `step` ms until `count` frame changes were seen; the frame
    // shown first and after each change.
    static std::vector<int> Play(VTAnimationControl& control, int count, unsigned int step = 40) {
        // The result holds count+1 entries when all changes are seen. The guard caps the loop at
        // 1000 ticks, so an animation that never changes frame ends the loop instead of hanging
        // it.
        std::vector<int> shown{control.GetCurrentFrameIndex()};
        for (int guard = 0; guard < 1000 && static_cast<int>(shown.size()) <= count; ++guard) {
            g_now += step;
            int index = -1;
            if (control.Tick(&index)) shown.push_back(index);
        }
        return shown;
    }

    VTAnimationControl m_control;
};

TEST_F(AnimationControl, TheDefaultDelayIsFortyMilliseconds) {
    SetFrameCount(m_control, 5);
    // Tick returns false while the animation is stopped. SetCurrentAnimationFrame restarts the
    // delay from now, and a second SetAnimationRunning(true) returns false because nothing
    // changed.
    EXPECT_FALSE(m_control.Tick(nullptr));  // not running
    ASSERT_TRUE(m_control.SetCurrentAnimationFrame(0));  // the last change is now
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    EXPECT_FALSE(m_control.SetAnimationRunning(true));
    int index = -1;
    g_now += 39;
    EXPECT_FALSE(m_control.Tick(&index));
    // Tick writes the current index even when no change is due.
    EXPECT_EQ(index, 0);
    g_now += 1;
    EXPECT_TRUE(m_control.Tick(&index));
    EXPECT_EQ(index, 1);
    // The delay counts from the step.
    g_now += 39;
    EXPECT_FALSE(m_control.Tick(&index));
    g_now += 1;
    EXPECT_TRUE(m_control.Tick(&index));
    EXPECT_EQ(index, 2);
}

TEST_F(AnimationControl, DurationsAreRoundedToWholeMilliseconds) {
    SetFrameCount(m_control, 3);
    m_control.GetAnimationFrame(0)->m_fDuration = 12.6f;
    m_control.GetAnimationFrame(1)->m_fDuration = 0.0f;
    ASSERT_TRUE(m_control.SetCurrentAnimationFrame(0));
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    // The duration 12.6 rounds to 13 ms: not due at 12, due at 13.
    g_now += 12;
    EXPECT_FALSE(m_control.Tick(nullptr));
    g_now += 1;
    EXPECT_TRUE(m_control.Tick(nullptr));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 1);
    // Duration 0: due on every tick, even at the same millisecond.
    EXPECT_TRUE(m_control.Tick(nullptr));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 2);
    // The last frame has no duration: the last-frame delay applies.
    g_now += 39;
    EXPECT_FALSE(m_control.Tick(nullptr));
}

TEST_F(AnimationControl, FramesRunForwardsAndWrap) {
    SetFrameCount(m_control, 5);
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    // Play(6) returns seven entries; after the last frame a forward run wraps to 0 and counts a
    // pass. Direction 0 is forward.
    EXPECT_EQ(Play(m_control, 6), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(m_control.GetCurrentAnimationDirection(), 0);
    EXPECT_GE(m_control.GetPassCounter(), 1);
}

TEST_F(AnimationControl, CyclingTurnsAtBothEndsAndKeepsTheConfiguredDirection) {
    SetFrameCount(m_control, 5);
    SetBool(m_control, VT_PB_AC_CYCLE, true);
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    // With cycling, each end frame is shown once before turning (4 then 3, never 4 twice). The
    // current direction flips to 1, while the configured direction stays 0.
    EXPECT_EQ(Play(m_control, 5), (std::vector<int>{0, 1, 2, 3, 4, 3}));
    EXPECT_EQ(m_control.GetCurrentAnimationDirection(), 1);
    EXPECT_EQ(m_control.GetAnimationDirection(), 0);
    // Each Play starts from the frame already shown, so its first entry repeats the previous run's
    // last.
    EXPECT_EQ(Play(m_control, 4), (std::vector<int>{3, 2, 1, 0, 1}));
    EXPECT_EQ(m_control.GetCurrentAnimationDirection(), 0);
    EXPECT_EQ(m_control.GetAnimationDirection(), 0);

    // Switching cycling off returns to the configured direction.
    EXPECT_EQ(Play(m_control, 4), (std::vector<int>{1, 2, 3, 4, 3}));
    ASSERT_EQ(m_control.GetCurrentAnimationDirection(), 1);
    SetBool(m_control, VT_PB_AC_CYCLE, false);
    // Turning cycling off resets the current direction to the configured one at once, not at the
    // next end.
    EXPECT_EQ(m_control.GetCurrentAnimationDirection(), 0);
}

TEST_F(AnimationControl, BackwardsFromTheFirstFrameWrapsToTheLast) {
    SetFrameCount(m_control, 4);
    m_control.SetAnimationDirection(1);
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    // Direction 1 runs backwards, and from frame 0 it wraps to the last frame, 3.
    EXPECT_EQ(Play(m_control, 5), (std::vector<int>{0, 3, 2, 1, 0, 3}));
}

TEST_F(AnimationControl, TheDueTestHoldsAcrossTheClocksWrap) {
    SetFrameCount(m_control, 3);
    // 0xFFFFFFF0 is 16 ms below the wrap, so 0x17 (23) is 39 ms later and 0x18 is 40 ms later. The
    // due test must use the unsigned difference of times, not a comparison of raw values.
    g_now = 0xFFFFFFF0u;
    ASSERT_TRUE(m_control.SetCurrentAnimationFrame(0));
    ASSERT_TRUE(m_control.SetAnimationRunning(true));
    g_now = 0x17u;  // 39 ms later
    EXPECT_FALSE(m_control.Tick(nullptr));
    g_now = 0x18u;  // 40 ms later
    EXPECT_TRUE(m_control.Tick(nullptr));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 1);
}

TEST_F(AnimationControl, SingleStepsWrapWithoutBouncing) {
    EXPECT_FALSE(m_control.StepForward());  // no frames
    SetFrameCount(m_control, 5);
    SetBool(m_control, VT_PB_AC_CYCLE, true);
    // With cycling on, single steps still wrap instead of bouncing: back from 0 gives 4, forward
    // from 4 gives 0, and the current direction stays forward.
    EXPECT_TRUE(m_control.StepBackward());
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 4);
    EXPECT_TRUE(m_control.StepForward());
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 0);
    EXPECT_EQ(m_control.GetCurrentAnimationDirection(), 0);

    SetFrameCount(m_control, 1);
    m_control.SetCurrentAnimationFrame(0);
    EXPECT_FALSE(m_control.StepForward());  // nowhere to go
    EXPECT_FALSE(m_control.StepBackward());
}

TEST_F(AnimationControl, FrameAndStepIndicesOutsideTheFramesAreRefused) {
    // Without frames any requested index becomes 0 and the call succeeds; with frames, indices
    // outside 0..count-1 are refused, including the extremes of int.
    EXPECT_TRUE(m_control.SetCurrentAnimationFrame(7));  // no frames: index 0
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 0);
    SetFrameCount(m_control, 3);
    for (int index : {-1, 3, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(m_control.SetCurrentAnimationFrame(index)) << index;
        EXPECT_FALSE(m_control.SetCurrentAnimationStep(index)) << index;
    }
    EXPECT_TRUE(m_control.SetCurrentAnimationFrame(2));
    EXPECT_EQ(m_control.GetCurrentFrame(), m_control.GetAnimationFrame(2));
    // Rewind goes to the first frame in the configured direction (0 forwards, the last, 2,
    // backwards) and returns false when already there.
    EXPECT_TRUE(m_control.Rewind());
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 0);
    m_control.SetAnimationDirection(1);
    EXPECT_TRUE(m_control.Rewind());
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 2);
    EXPECT_FALSE(m_control.Rewind());
}

TEST_F(AnimationControl, ParticleStepsCountPerFrameWithZeroCountingAsOne) {
    SetFrameCount(m_control, 3);
    m_control.GetAnimationFrame(0)->m_iNumParticleSteps = 0;
    m_control.GetAnimationFrame(1)->m_iNumParticleSteps = 1;
    m_control.GetAnimationFrame(2)->m_iNumParticleSteps = 4;
    // Without particle animation every frame is one step. With it, the per-frame counts are
    // summed, with 0 counted as 1: 1+1+4 = 6.
    EXPECT_EQ(m_control.GetNumAnimationSteps(), 3);
    SetBool(m_control, VT_PB_AC_PARTICLE_ANIMATION, true);
    EXPECT_EQ(m_control.GetNumAnimationSteps(), 6);

    // Frame 0 covers step 0, frame 1 step 1, and frame 2 steps 2..5, so step 5 is frame 2's
    // particle step 3 and step 1 is frame 1's particle step 0.
    EXPECT_TRUE(m_control.SetCurrentAnimationStep(5));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 2);
    EXPECT_EQ(m_control.GetCurrentParticleStep(), 3);
    EXPECT_EQ(m_control.GetCurrentAnimationStep(), 5);
    EXPECT_TRUE(m_control.SetCurrentAnimationStep(1));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 1);
    EXPECT_EQ(m_control.GetCurrentParticleStep(), 0);
    EXPECT_FALSE(m_control.SetCurrentAnimationStep(6));
    EXPECT_FALSE(m_control.SetCurrentAnimationStep(-1));

    // Counts from settings below 1 count as 1; the total does not overflow.
    m_control.GetAnimationFrame(0)->m_iNumParticleSteps = -50;
    m_control.GetAnimationFrame(1)->m_iNumParticleSteps = INT_MAX;
    m_control.GetAnimationFrame(2)->m_iNumParticleSteps = INT_MAX;
    // The -50 counts as 1, and 1+INT_MAX+INT_MAX saturates at INT_MAX. Frame 1 then covers steps 1
    // up to INT_MAX-1, so step INT_MAX-1 is its particle step INT_MAX-2.
    EXPECT_EQ(m_control.GetNumAnimationSteps(), INT_MAX);
    EXPECT_TRUE(m_control.SetCurrentAnimationStep(INT_MAX - 1));
    EXPECT_EQ(m_control.GetCurrentFrameIndex(), 1);
    EXPECT_EQ(m_control.GetCurrentParticleStep(), INT_MAX - 2);
}

TEST_F(AnimationControl, TheTotalDurationFollowsDelaysAndDurations) {
    SetFrameCount(m_control, 4);
    // Totals are in seconds: four frames at the default 40 ms make 0.16, and durations of
    // 100+200+300+400 ms make 1.0.
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 0.16f);
    const float durations[4] = {100, 200, 300, 400};
    for (int i = 0; i < 4; ++i) m_control.GetAnimationFrame(i)->m_fDuration = durations[i];
    m_control.SetFrameChangeDelay(40, false);  // recomputes
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 1.0f);
    m_control.GetAnimationFrame(3)->m_fDuration = -1.0f;
    m_control.SetFrameChangeDelay(10, true);
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 0.04f);
    SetFrameCount(m_control, 1);  // the frame left has its duration
    // The one frame left keeps its 100 ms duration, giving 0.1 s.
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 0.1f);
    m_control.GetAnimationFrame(0)->m_fDuration = -1.0f;
    m_control.SetFrameChangeDelay(10, true);
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 0.01f);
    SetFrameCount(m_control, 0);
    EXPECT_FLOAT_EQ(m_control.GetTotalDuration(), 0.0f);
}

TEST_F(AnimationControl, GroupsForFramesOutsideTheListOrNegativeCountsAreRefused) {
    VTPropertyGroup all(0, 0);
    VTPropertyGroupAPI* control = new VTPropertyGroupAPI;
    control->SetClassType(VT_CT_ANIMATION_CONTROL);
    control->SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, 5);
    ASSERT_TRUE(all.AddSubGroup(control));
    VTPropertyGroupAPI* frame = new VTPropertyGroupAPI;
    frame->SetClassType(VT_CT_ANIMATION_FRAME);
    frame->SetUserID(1, 9);
    frame->SetInt(VT_PI_AF_FRAME_INDEX, 2);
    ASSERT_TRUE(all.AddSubGroup(frame));
    // The frame group's second user ID selects the frame, and 9 is outside the five frames, so the
    // whole apply fails, although the control group's count of 5 has already been applied.
    EXPECT_FALSE(m_control.ApplyAllPropertyGroups(all));
    EXPECT_EQ(m_control.GetNumAnimationFrames(), 5);

    frame->SetUserID(1, 4);
    EXPECT_TRUE(m_control.ApplyAllPropertyGroups(all));
    // User ID 4 targets the last frame, which takes frame index 2.
    EXPECT_EQ(m_control.GetAnimationFrame(4)->m_iFrameIndex, 2);

    control->SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, -3);
    // A negative count is refused and the old count stays. The failure is recorded as an error
    // that GetError returns with its code and message.
    EXPECT_FALSE(m_control.ApplyAllPropertyGroups(all));
    EXPECT_EQ(m_control.GetNumAnimationFrames(), 5);
    VTError error;
    ASSERT_TRUE(m_control.GetError(error, true));
    EXPECT_EQ(error.GetCode(), 1001);
    EXPECT_STREQ(error.GetMessage().GetStr(), "Error applying Animation Control settings");

    // A count from a settings file never sizes an unbounded list.
    control->SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, VTAnimationControl::MAX_NUM_ANIMATION_FRAMES + 1);
    EXPECT_FALSE(m_control.ApplyAllPropertyGroups(all));
    EXPECT_EQ(m_control.GetNumAnimationFrames(), 5);
}

// A view with one frame set of five frames.
class AnimationOfView : public AnimationControl {
protected:
    void SetUp() override {
        AnimationControl::SetUp();
        m_frameSet = new VTFrameSet();
        // The fixture holds its own reference to the frame set. TearDown removes the frame set
        // from the view before releasing that reference.
        VTRefCountClass::AddRef(m_frameSet);
        vorntest::Generate(*m_frameSet, {}, 5);
        ASSERT_EQ(m_view.AddFrameSet(m_frameSet), 0);
        m_pControl = m_view.GetAnimationControl();
        // CreateDefaultAnimationFrames makes one animation frame per frame of the frame set.
        ASSERT_TRUE(m_pControl->CreateDefaultAnimationFrames());
    }
    void TearDown() override {
        m_view.RemoveFrameSets(0);
        VTRefCountClass::Release(m_frameSet);
        AnimationControl::TearDown();
    }

    // The view ID 7 reappears as the control group's first user ID.
    VTView m_view{7};
    VTFrameSet* m_frameSet = nullptr;
    VTAnimationControl* m_pControl = nullptr;
};

TEST_F(AnimationOfView, DefaultFramesNameEveryFrameAndStepsMoveTheView) {
    ASSERT_EQ(m_pControl->GetNumAnimationFrames(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_pControl->GetAnimationFrame(i)->m_iFrameSetIndex, 0);
        EXPECT_EQ(m_pControl->GetAnimationFrame(i)->m_iFrameIndex, i);
        EXPECT_EQ(m_pControl->GetAnimationFrame(i)->m_iNumParticleSteps, 100);
    }
    // Setting the animation frame moves the view's current frame position with it.
    EXPECT_TRUE(m_pControl->SetCurrentAnimationFrame(3));
    EXPECT_EQ(m_view.GetCurrentFramePosition().iFrameSetIndex, 0);
    EXPECT_EQ(m_view.GetCurrentFramePosition().iFrameIndex, 3);
    EXPECT_TRUE(m_pControl->StepForward());
    EXPECT_EQ(m_view.GetCurrentFramePosition().iFrameIndex, 4);
    // A frame without particle traces shows no particle time.
    EXPECT_EQ(m_view.GetCurrentFramePosition().fParticleTime, FLT_MAX);
}

TEST_F(AnimationOfView, RemovingAllButOneFrameStopsTheAnimation) {
    ASSERT_TRUE(m_pControl->SetAnimationRunning(true));
    ASSERT_TRUE(m_pControl->SetCurrentAnimationFrame(3));
    // Fewer frames in the frame set: the frames beyond it go, and with them
    // the animation.
    vorntest::Generate(*m_frameSet, {}, 1);
    // Regenerating with one frame alone changes nothing in the control until the view updates its
    // current frame set; the update prunes the frames beyond it and resets the index to 0.
    m_view.UpdateCurrentFrameSet();
    EXPECT_EQ(m_pControl->GetNumAnimationFrames(), 1);
    EXPECT_FALSE(m_pControl->IsAnimationRunning());
    EXPECT_EQ(m_pControl->GetCurrentFrameIndex(), 0);
}

TEST_F(AnimationOfView, RemovingSomeFramesKeepsTheAnimationWithinTheList) {
    ASSERT_TRUE(m_pControl->SetAnimationRunning(true));
    ASSERT_TRUE(m_pControl->SetCurrentAnimationFrame(4));
    // Frame index 17 lies beyond the five frames and frame set index 3 beyond the view's one frame
    // set, so both entries are invalid and are removed.
    m_pControl->GetAnimationFrame(1)->m_iFrameIndex = 17;
    m_pControl->GetAnimationFrame(2)->m_iFrameSetIndex = 3;
    EXPECT_TRUE(m_pControl->RemoveInvalidAnimationFrames());
    EXPECT_EQ(m_pControl->GetNumAnimationFrames(), 3);
    EXPECT_TRUE(m_pControl->IsAnimationRunning());
    // The current entry was the last (frame index 4); after two removals before it, the same frame
    // sits at position 2.
    EXPECT_EQ(m_pControl->GetCurrentFrameIndex(), 2);
    EXPECT_EQ(m_pControl->GetAnimationFrame(2)->m_iFrameIndex, 4);
    ASSERT_TRUE(m_pControl->SetAnimationRunning(false));
}

TEST_F(AnimationOfView, FrameGroupsNameTheirFrameSetByID) {
    VTPropertyGroup parent(0, 0);
    ASSERT_TRUE(m_pControl->AddPropertyGroups(&parent));
    // One control group comes first, then one group per frame: 1+5 = 6, so subgroup 3 is frame 2,
    // whose second user ID is its position.
    ASSERT_EQ(parent.GetNumSubGroups(), 6);
    const auto* controlGroup = dynamic_cast<const VTPropertyGroupAPI*>(parent.GetSubGroup(0));
    ASSERT_NE(controlGroup, nullptr);
    EXPECT_EQ(controlGroup->GetClassType(), VT_CT_ANIMATION_CONTROL);
    EXPECT_EQ(controlGroup->GetUserID(0), 7);
    EXPECT_EQ(controlGroup->GetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, -1), 5);
    const auto* frameGroup = dynamic_cast<const VTPropertyGroupAPI*>(parent.GetSubGroup(3));
    ASSERT_NE(frameGroup, nullptr);
    EXPECT_EQ(frameGroup->GetClassType(), VT_CT_ANIMATION_FRAME);
    EXPECT_EQ(frameGroup->GetUserID(1), 2);
    EXPECT_EQ(frameGroup->GetInt(VT_PI_AF_FRAME_INDEX, -1), 2);
    EXPECT_EQ(frameGroup->GetInt(VT_PI_AF_FRAME_SET_ID, -1), m_frameSet->GetID());

    VTAnimationFrame frame;
    VTPropertyGroup unknown(0, VT_CT_ANIMATION_FRAME);
    unknown.SetInt(VT_PI_AF_FRAME_SET_ID, m_frameSet->GetID() + 1000);
    unknown.SetInt(VT_PI_AF_FRAME_SET_INDEX, 2);
    // A frame set ID the view does not know leaves the stored index 2 in force. A known ID
    // overrides the index with that frame set's position in the view, 0.
    EXPECT_TRUE(frame.ApplyPropertyGroup(&m_view, unknown));
    EXPECT_EQ(frame.m_iFrameSetIndex, 2);  // the unknown ID keeps the index

    VTPropertyGroup known(0, VT_CT_ANIMATION_FRAME);
    known.SetInt(VT_PI_AF_FRAME_SET_ID, m_frameSet->GetID());
    known.SetInt(VT_PI_AF_FRAME_SET_INDEX, 2);
    EXPECT_TRUE(frame.ApplyPropertyGroup(&m_view, known));
    EXPECT_EQ(frame.m_iFrameSetIndex, 0);

    // The groups bring a fresh control to the same state.
    VTAnimationControl copy;
    // The copy needs the view to resolve frame set IDs back to indices.
    copy.SetView(&m_view);
    EXPECT_TRUE(copy.ApplyAllPropertyGroups(parent));
    ASSERT_EQ(copy.GetNumAnimationFrames(), 5);
    EXPECT_EQ(copy.GetAnimationFrame(3)->m_iFrameIndex, 3);
}

TEST_F(AnimationOfView, TheFlipbookIsSizedToTheStepsAndTheViewport) {
    vorntest::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.IsValid());
    m_view.SetRenderContext(&gl.Context());
    // The viewport, not the 64x64 context, sizes the flipbook.
    m_view.SetViewport(0, 0, 32, 16);
    VTDrawContext* dc = m_view.GetDrawContext();
    ASSERT_NE(dc, nullptr);
    VTFlipbookAnimation* flipbook = dc->GetFlipbookAnimation();
    ASSERT_NE(flipbook, nullptr);
    // Switched off: nothing to size.
    EXPECT_TRUE(m_pControl->UpdateFlipbookAnimation(true, true));
    EXPECT_EQ(flipbook->GetFrameCount(), 0);

    ASSERT_TRUE(flipbook->Enable(&gl.Context(), true));
    // Once enabled, a reset sizes the flipbook to the animation steps: five frames, with particle
    // animation off.
    EXPECT_TRUE(m_pControl->ResetFlipbookAnimation());
    EXPECT_EQ(flipbook->GetFrameCount(), 5);
    EXPECT_EQ(flipbook->GetWidth(), 32);
    EXPECT_EQ(flipbook->GetHeight(), 16);

    // A stored frame stays stored until the view or its frame set changes.
    const unsigned int stamp = m_view.GetChangeStamp() > m_frameSet->GetModifiedStamp()
                                   ? m_view.GetChangeStamp()
                                   : m_frameSet->GetModifiedStamp();
    ASSERT_TRUE(flipbook->BeginRecord(&gl.Context(), 2, stamp));
    ASSERT_TRUE(flipbook->EndRecord(&gl.Context(), false));
    EXPECT_TRUE(m_pControl->UpdateFlipbookAnimation(false, true));
    EXPECT_TRUE(flipbook->IsFrameStored(2, stamp));
    // SetChanged raises the view's stamp, so the next update drops the frame stored under the old
    // one.
    m_view.SetChanged();
    EXPECT_TRUE(m_pControl->UpdateFlipbookAnimation(false, true));
    EXPECT_FALSE(flipbook->IsFrameStored(2, 0));

    // Fewer frames: the count follows.
    VTPropertyGroup group(0, VT_CT_ANIMATION_CONTROL);
    group.SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, 3);
    // Changing the frame count through a property group resizes the flipbook and leaves it
    // enabled.
    ASSERT_TRUE(m_pControl->ApplyPropertyGroup(group));
    EXPECT_EQ(flipbook->GetFrameCount(), 3);
    EXPECT_TRUE(flipbook->IsEnabled());

    // The flipbook and render context are released while gl still exists, since gl is destroyed
    // when the test returns.
    flipbook->Free(&gl.Context());
    m_view.DetachRenderContext();
}

}  // namespace
