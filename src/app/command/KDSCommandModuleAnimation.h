// The animation command module: the built-in commands with IDs 66 to 72.
// They drive the animation control of the current view: play forward or
// backward, pause, stop, single steps and the frame rate.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleAnimation : public KDSCommandModule {
public:
    enum {
        CMD_ANIM_PLAY = 66,
        CMD_ANIM_STOP = 67,
        CMD_ANIM_PAUSE = 68,
        CMD_ANIM_PLAY_BACKWARD = 69,
        CMD_ANIM_STEP_FORWARD = 70,
        CMD_ANIM_STEP_BACKWARD = 71,
        CMD_ANIM_MAX_FPS = 72
    };

    KDSCommandModuleAnimation();
    ~KDSCommandModuleAnimation() override;

    int Play();
    int Stop();
    int Pause();
    int PlayBackward();
    int StepForward();
    int StepBackward();
    // Frames per second; 0 stops the animation.
    int SetMaxFps(float framesPerSecond);
    // Prints "Internal error." as an error; 16.
    int InternalError();

private:
    int Start(int commandId, int direction);
    int StepOnce(int commandId, bool forward);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
