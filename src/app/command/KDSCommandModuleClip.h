// The clip command module: the built-in commands with IDs 88 to 93. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleClip : public KDSCommandModule {
public:
    KDSCommandModuleClip();
    ~KDSCommandModuleClip() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Clip the model on that side of the line through the window points p
    // and q, and redraw.
    int ClipLeft(const int p[2], const int q[2]);
    int ClipRight(const int p[2], const int q[2]);
    int ClipTop(const int p[2], const int q[2]);
    int ClipBottom(const int p[2], const int q[2]);
    // Clips the element with this ID away and reports it.
    int Remove(int elementId);

    // Placeholder: the calls made, as "left x y x y" or "remove id", until
    // the module clips.
    VTStringArray m_placeholderCalls;

private:
    int RecordPlaceholderCall(const char* side, const int p[2], const int q[2]);

public:
    // "clip showclipped", "clip showcomplement" and "clip reset", called
    // directly by the main window.
    int ShowClipped();
    int ShowComplement();
    int Reset();
};
