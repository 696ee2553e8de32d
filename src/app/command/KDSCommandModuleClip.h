// The clip command module: the built-in commands with IDs 88 to 93 and the
// plane clipping of the clip dialog. The clipped model is the document's
// work set shown as the frame generator's only visible set; elements are
// taken from it one by one or by a plane through a line drawn in the window,
// put back, the last removal undone, and its complement shown.
#pragma once

#include "KDSCommandModule.h"

class KDSFrameSet;
class KDSProject;

class KDSCommandModuleClip : public KDSCommandModule {
public:
    enum {
        CMD_CLIP_ADD = 88,
        CMD_CLIP_REMOVE = 89,
        CMD_CLIP_UNDO_ELEMENT_REMOVE = 90,
        CMD_CLIP_RESET = 91,
        CMD_CLIP_SHOW_COMPLEMENT = 92,
        CMD_CLIP_SHOW_CLIPPED = 93
    };

    KDSCommandModuleClip();
    ~KDSCommandModuleClip() override;

    int Add(int elementId);
    int Remove(int elementId);
    int UndoElementRemove();
    int Reset();
    int ShowComplement();
    int ShowClipped();

    // Clip the model on that side of the line through the window points p
    // (x1, y1) and q (x2, y2), and redraw.
    int ClipLeft(const int p[2], const int q[2]);
    int ClipRight(const int p[2], const int q[2]);
    int ClipTop(const int p[2], const int q[2]);
    int ClipBottom(const int p[2], const int q[2]);
    // Directions: 0 top, 1 bottom, 2 left, 3 right.
    int ClipByRectangle(const int p[2], const int q[2], int direction);
    // Removes the elements of the current frame on the positive side of the
    // plane a x + b y + c z + d = 0 (or on it) from the clipped model.
    int PerformClipping(float a, float b, float c, float d);

private:
    // Fills the work set when the model is not clipped yet (with the shown
    // sets when asked and the set mode is 1); prints the error on failure.
    bool StartClipping(KDSProject* project, KDSFrameSet* frameSet, bool fromVisibleSets);
    // The work set as the only visible set, regenerated and redrawn.
    void ShowClippedModel(KDSFrameSet* frameSet);
    // Add (true) or remove one element by ID.
    int ChangeElement(int commandId, int elementId, bool add);
    int SwitchComplement(int commandId, bool complement);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
