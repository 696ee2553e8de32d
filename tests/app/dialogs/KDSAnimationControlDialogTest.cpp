// "Animation Control": slider, labels and buttons follow and drive the
// view's animation control; the dialog's own changes reach no slot.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "KDSAnimationControlDialog.h"
#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSMainWindow.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "VTOAnimationControl.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace animcontroltest {

// The sample with its first eigenmode animated: 2 x 10 + 1 frames.
struct AnimatedApp : WindowApp {
    // Each step short-circuits, so a failed open skips the command; 256 is the code these tests
    // take as success, and 21 is the 2 x 10 + 1 frames of the first mode.
    bool Animate() {
        return OpenSample() && Handler()->ExecuteCommand("results modeshape 1") == 256 &&
               view->GetAnimationControl()->GetNumAnimationFrames() == 21;
    }
    KDSAnimationControlDialog* Dialog() { return window->AnimationControlDialog(); }
    VTAnimationControl* Control() { return view->GetAnimationControl(); }
    // Zero-based, while the slider is one-based: a slider value of 12 is frame index 11, as the
    // test below checks.
    int CurrentFrame() { return Control()->GetCurrentFrameIndex(); }
};

}  // namespace animcontroltest

using animcontroltest::AnimatedApp;

TEST_F(ShellTest, AnimationControlWithoutAViewOrFrames) {
    WindowApp app;
    // Built on its own with no parent, apart from the window's dialog, so no view is bound until
    // SetView.
    KDSAnimationControlDialog dialog(nullptr, Qt::WindowTitleHint);
    EXPECT_EQ(dialog.windowTitle(), "Animation Control");
    EXPECT_EQ(dialog.objectName(), "KDSAnimationControlDialog");
    EXPECT_EQ(dialog.m_pMaxFPSSpinBox->minimum(), 1);
    EXPECT_EQ(dialog.m_pMaxFPSSpinBox->maximum(), 1000);
    // A null view and the app's view with no sample open, so no animation frames, must both leave
    // the slider disabled with the labels at 0 to 0.
    for (VTView* view : {static_cast<VTView*>(nullptr), static_cast<VTView*>(app.view)}) {
        dialog.SetView(view);
        EXPECT_FALSE(dialog.m_pSlider->isEnabled());
        EXPECT_EQ(dialog.m_pFirstFrameLabel->text(), "0");
        EXPECT_EQ(dialog.m_pLastFrameLabel->text(), "0");
        EXPECT_TRUE(dialog.m_pCurrentFrameLabel->text().isEmpty());
        // The buttons change nothing visible.
        for (QToolButton* button : {dialog.m_pAnimStepForwardButton, dialog.m_pAnimStopButton,
                                    dialog.m_pAnimPauseButton, dialog.m_pAnimStepBackwardButton})
            button->click();
        // The clicks left the label empty and the slider at 0, so none of them reached a frame.
        EXPECT_TRUE(dialog.m_pCurrentFrameLabel->text().isEmpty());
        EXPECT_EQ(dialog.m_pSlider->value(), 0);
    }
    // Each resource icon must load to a non-null 16 x 16 pixmap.
    for (const char* icon : {":/animplay.png", ":/animplaybackward.png", ":/animpause.png", ":/animstop.png",
                             ":/animstepforward.png", ":/animstepbackward.png"})
        EXPECT_FALSE(QIcon(QString::fromLatin1(icon)).pixmap(16, 16).isNull()) << icon;
}

TEST_F(ShellTest, AnimationControlFollowsAndDrivesTheAnimation) {
    AnimatedApp app;
    ASSERT_TRUE(app.Animate());
    KDSAnimationControlDialog* dialog = app.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetView(), app.view);
    // The command's refresh reached the dialog: 1 to N, ticks at the ends.
    EXPECT_TRUE(dialog->m_pSlider->isEnabled());
    // The slider is one-based, 1 to 21; a tick interval of 20, which is maximum minus minimum,
    // puts ticks only at the two ends.
    EXPECT_EQ(dialog->m_pSlider->minimum(), 1);
    EXPECT_EQ(dialog->m_pSlider->maximum(), 21);
    EXPECT_EQ(dialog->m_pSlider->tickInterval(), 20);
    EXPECT_EQ(dialog->m_pFirstFrameLabel->text(), "1");
    EXPECT_EQ(dialog->m_pLastFrameLabel->text(), "21");

    // The slider stops the animation and makes its frame current.
    ASSERT_TRUE(app.Control()->IsAnimationRunning());
    // setValue emits valueChanged as a drag would; slider value 12 selects frame index 11.
    dialog->m_pSlider->setValue(12);
    EXPECT_FALSE(app.Control()->IsAnimationRunning());
    EXPECT_EQ(app.CurrentFrame(), 11);
    // The label pads the one-based frame number to four characters: "  12".
    EXPECT_EQ(dialog->m_pCurrentFrameLabel->text(), "  12");

    // Pause stays, Stop goes to the first frame; both halt.
    dialog->m_pAnimPlayButton->click();
    EXPECT_TRUE(app.Control()->IsAnimationRunning());
    // Direction 0 follows the play button, 1 the play-backward button below.
    EXPECT_EQ(app.Control()->GetAnimationDirection(), 0);
    // Pause halts on the current frame, index 11, where Stop below rewinds.
    dialog->m_pAnimPauseButton->click();
    EXPECT_FALSE(app.Control()->IsAnimationRunning());
    EXPECT_EQ(app.CurrentFrame(), 11);
    EXPECT_EQ(dialog->m_pCurrentFrameLabel->text(), "  12");
    dialog->m_pAnimPlayBackwardButton->click();
    EXPECT_TRUE(app.Control()->IsAnimationRunning());
    EXPECT_EQ(app.Control()->GetAnimationDirection(), 1);
    // Stop rewinds to index 0, so the slider reads 1 and the label "   1".
    dialog->m_pAnimStopButton->click();
    EXPECT_FALSE(app.Control()->IsAnimationRunning());
    EXPECT_EQ(app.CurrentFrame(), 0);
    EXPECT_EQ(dialog->m_pSlider->value(), 1);
    EXPECT_EQ(dialog->m_pCurrentFrameLabel->text(), "   1");

    // Stepping wraps both ways.
    dialog->m_pAnimStepBackwardButton->click();
    EXPECT_EQ(app.CurrentFrame(), 20);
    EXPECT_EQ(dialog->m_pCurrentFrameLabel->text(), "  21");
    // From index 20 a step forward wraps back to 0, slider value 1.
    dialog->m_pAnimStepForwardButton->click();
    EXPECT_EQ(app.CurrentFrame(), 0);
    EXPECT_EQ(dialog->m_pSlider->value(), 1);
    dialog->m_pAnimStepForwardButton->click();
    EXPECT_EQ(app.CurrentFrame(), 1);
    EXPECT_EQ(dialog->m_pCurrentFrameLabel->text(), "   2");
}

TEST_F(ShellTest, AnimationControlFrameRate) {
    AnimatedApp app;
    ASSERT_TRUE(app.Animate());
    KDSAnimationControlDialog* dialog = app.Dialog();
    const struct {
        int delay;
        int shown;
    } rates[] = {{0, 1}, {40, 25}, {33, 30}, {2000, 1}, {1, 1000}};
    for (const auto& rate : rates) {
        app.Control()->SetFrameChangeDelay(rate.delay, true);
        // The dialog reads the delay only when refreshed, so each change needs this call.
        dialog->UpdateFromView();
        EXPECT_EQ(dialog->m_pMaxFPSSpinBox->value(), rate.shown) << rate.delay;
    }
    // The rate entered becomes the delay of every frame; a refresh shows it.
    dialog->m_pMaxFPSSpinBox->setValue(30);
    EXPECT_EQ(app.Control()->GetFrameChangeDelay(), 33);
    EXPECT_EQ(app.Control()->GetFirstFrameDelay(), 33);
    EXPECT_EQ(app.Control()->GetLastFrameDelay(), 33);
    // The refresh turns 33 ms back into 1000 / 33 = 30, so the value round-trips.
    dialog->UpdateFromView();
    EXPECT_EQ(dialog->m_pMaxFPSSpinBox->value(), 30);
    // DelayOfFPS truncates: 1000 / 25 = 40, 1000 / 7 = 142.86 gives 142, 1000 / 1000 = 1.
    for (const auto& pair : {std::make_pair(25, 40), std::make_pair(7, 142), std::make_pair(1000, 1)})
        EXPECT_EQ(KDSAnimationControlDialog::DelayOfFPS(pair.first), pair.second);
}

TEST_F(ShellTest, AnimationControlOwnChangesReachNoSlotAndTicksMoveTheSlider) {
    AnimatedApp app;
    ASSERT_TRUE(app.Animate());
    KDSAnimationControlDialog* dialog = app.Dialog();
    // Both spies must stay at zero: the dialog's own updates of the slider and spin box may not
    // emit valueChanged, or they would feed back into the animation.
    QSignalSpy sliderSpy(dialog->m_pSlider, SIGNAL(valueChanged(int)));
    QSignalSpy rateSpy(dialog->m_pMaxFPSSpinBox, SIGNAL(valueChanged(int)));
    app.Control()->SetFrameChangeDelay(40, true);
    dialog->UpdateFromView();
    // Frame index 5 shows as slider value 6.
    app.Control()->SetCurrentAnimationFrame(5);
    dialog->UpdateCurrentFrame();
    EXPECT_EQ(dialog->m_pSlider->value(), 6);
    // The step moves the slider to 7, still without an emission.
    dialog->m_pAnimStepForwardButton->click();
    EXPECT_EQ(dialog->m_pSlider->value(), 7);
    EXPECT_EQ(sliderSpy.count(), 0);
    EXPECT_EQ(rateSpy.count(), 0);

    // A timer tick that moves the animation moves the slider.
    app.Control()->SetFrameChangeDelay(0, true);
    dialog->m_pAnimPlayButton->click();
    const int before = dialog->m_pSlider->value();
    // At most 50 ticks, stopping once the slider moves, so a stalled animation fails the test
    // instead of looping forever.
    for (int i = 0; i < 50 && dialog->m_pSlider->value() == before; ++i) app.holder.App().OnEngineTimer();
    EXPECT_NE(dialog->m_pSlider->value(), before);
    // The slider tracks the control one-based.
    EXPECT_EQ(dialog->m_pSlider->value(), app.CurrentFrame() + 1);
    EXPECT_EQ(sliderSpy.count(), 0);
}

TEST_F(ShellTest, AnimationControlShownByTheCommandsAndTheMenu) {
    AnimatedApp app;
    ASSERT_TRUE(app.OpenSample());
    // The animate command shows the dialog with the slider reaching the frame count.
    ASSERT_EQ(app.Handler()->ExecuteCommand("results animate"), 256);
    KDSAnimationControlDialog* dialog = app.window->GetAnimationControlDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_pSlider->maximum(), app.Control()->GetNumAnimationFrames());
    // A single step hides it; the menu toggle shows it again.
    ASSERT_EQ(app.Handler()->ExecuteCommand("results step 2"), 256);
    EXPECT_FALSE(dialog->isVisible());
    // The same slot toggles visibility, shown after a hide and hidden after a show.
    app.Invoke("SlotAnimationControl");
    EXPECT_TRUE(dialog->isVisible());
    app.Invoke("SlotAnimationControl");
    EXPECT_FALSE(dialog->isVisible());
}
