// Framebuffer objects, render buffers and the flipbook of a view's draw
// context; also the engine-wide unique-ID counter that views and frame sets
// stamp their changes with.
#pragma once

#include "VTODefs.h"

class VTRenderContext;

// A process-wide counter starting at 0; returns its incremented value, so the
// first ID is 1. Not guarded against concurrent use (GUI thread only).
int VTGetNextUniqueID();

// The frames of an animation recorded once into textures of a framebuffer
// object and replayed from them. Owned by the draw context of a view.
class VTFlipbookAnimation {
public:
    VTFlipbookAnimation();
    virtual ~VTFlipbookAnimation();
    VTFlipbookAnimation(const VTFlipbookAnimation&) = delete;
    VTFlipbookAnimation& operator=(const VTFlipbookAnimation&) = delete;

    // Whether rc can host a flipbook.
    static bool IsSupported(VTRenderContext* rc);
    // On: false unless rc can host it; off: frees it (true).
    bool Enable(VTRenderContext* rc, bool on);
    bool IsEnabled() const { return m_enabled; }
    // Deletes the frames and the framebuffer made in rc and switches the
    // flipbook off.
    void Free(VTRenderContext* rc);

protected:
    bool m_enabled;
};
