/*
 * Maps each animation command ID to a deferred action in Prepare, reading only the frame-rate
 * parameter there, and runs that action against the current view's animation control. Play, play
 * backward and both single steps go through helpers that need an animation of more than one frame.
 * Stop and pause act on whatever current view exists and succeed without one. Each action opens a
 * command scope and records its own ID before doing anything else.
 */
#include "KDSCommandModuleAnimation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "KDSApplication.h"
#include "KDSGUIServices.h"
#include "KDSView.h"
#include "VTOAnimationControl.h"
#include "VTOCommandItem.h"
#include "VTOParamParser.h"

KDSCommandModuleAnimation::KDSCommandModuleAnimation() { SetClassTag("KDSCommandModuleAnimation"); }

KDSCommandModuleAnimation::~KDSCommandModuleAnimation() {}

KDSCommandModule::Action KDSCommandModuleAnimation::Prepare(VTCommandItem* item, VTParamParser* parser) {
    switch (item->GetID()) {
        case CMD_ANIM_PLAY: return [this] { return Play(); };
        case CMD_ANIM_STOP: return [this] { return Stop(); };
        case CMD_ANIM_PAUSE: return [this] { return Pause(); };
        case CMD_ANIM_PLAY_BACKWARD: return [this] { return PlayBackward(); };
        case CMD_ANIM_STEP_FORWARD: return [this] { return StepForward(); };
        case CMD_ANIM_STEP_BACKWARD: return [this] { return StepBackward(); };
        case CMD_ANIM_MAX_FPS: {
            float framesPerSecond = 20.0f;
            // Optional, so a missing rate keeps 20 frames per second.
            parser->GetFirstParam(framesPerSecond, VTParamParser::MODE_OPTIONAL);
            return [this, framesPerSecond] { return SetMaxFps(framesPerSecond); };
        }
        default: break;
    }
    return Action();
}

int KDSCommandModuleAnimation::InternalError() { return PrintError("Internal error."); }

namespace {

// The current view's animation control when it holds an animation (more
// than one animation frame); null otherwise.
VTAnimationControl* SetUpAnimation() {
    KDSView* view = KDSGetCurrentView();
    VTAnimationControl* control = view ? view->GetAnimationControl() : nullptr;
    // A single frame counts as no animation, so play and step refuse it with a message.
    return control && control->GetNumAnimationFrames() > 1 ? control : nullptr;
}

}  // namespace

int KDSCommandModuleAnimation::Start(int commandId, int direction) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    VTAnimationControl* control = SetUpAnimation();
    if (!control) return PrintError("No animation is set up.");
    // Direction 0 plays forward and 1 backward, as Play and PlayBackward pass them.
    control->SetAnimationDirection(direction);
    control->SetAnimationRunning(true);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleAnimation::Play() { return Start(CMD_ANIM_PLAY, 0); }

int KDSCommandModuleAnimation::PlayBackward() { return Start(CMD_ANIM_PLAY_BACKWARD, 1); }

int KDSCommandModuleAnimation::Stop() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ANIM_STOP);
    if (KDSView* view = KDSGetCurrentView()) {
        VTAnimationControl* control = view->GetAnimationControl();
        control->SetAnimationRunning(false);
        // Stopping, unlike pausing, rewinds to frame 0 when the control has any frame.
        if (control->GetNumAnimationFrames() > 0) control->SetCurrentAnimationFrame(0);
        view->Redraw(true);
    }
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleAnimation::Pause() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ANIM_PAUSE);
    if (KDSView* view = KDSGetCurrentView()) {
        view->GetAnimationControl()->SetAnimationRunning(false);
        view->Redraw(true);
    }
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleAnimation::StepOnce(int commandId, bool forward) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    VTAnimationControl* control = SetUpAnimation();
    if (!control) return PrintError("No animation is set up.");
    // A step halts a running animation first, so only the step itself moves the frame.
    control->SetAnimationRunning(false);
    if (forward) {
        control->StepForward();
    } else {
        control->StepBackward();
    }
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(true);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleAnimation::StepForward() { return StepOnce(CMD_ANIM_STEP_FORWARD, true); }

int KDSCommandModuleAnimation::StepBackward() { return StepOnce(CMD_ANIM_STEP_BACKWARD, false); }

int KDSCommandModuleAnimation::SetMaxFps(float framesPerSecond) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ANIM_MAX_FPS);
    // A rate that is not finite is refused like a negative one.
    if (!(framesPerSecond >= 0.0f) || !std::isfinite(framesPerSecond))
        return PrintError("Max FPS must be greater than or equal to 0.");
    // A zero rate stops the animation instead of dividing by it. Stop's scope is nested, so the
    // recorded ID stays the frame-rate command's, and the command answers Stop's result.
    if (std::fabs(framesPerSecond) < 1e-30f) return Stop();
    if (KDSView* view = KDSGetCurrentView())
        view->GetAnimationControl()->SetFrameChangeDelay(
            static_cast<int>(std::min(1000.0 / double(framesPerSecond), double(INT_MAX))), true);
    // The animation controls are refreshed even when there was no view to change.
    KDSGUIServices::RefreshAnimationControl(KDSGetGUIServices());
    return VT_CMD_RESULT_DONE;
}
