// Drawing a view for two eyes: side by side, each eye rendered at half the
// view's width into its own texture and composed in the window.
#pragma once

#include "VTODefs.h"

class VTRenderContext;

// Side-by-side stereo of a view's draw context.
class VTSideBySideStereo {
public:
    VTSideBySideStereo();
    virtual ~VTSideBySideStereo();
    VTSideBySideStereo(const VTSideBySideStereo&) = delete;
    VTSideBySideStereo& operator=(const VTSideBySideStereo&) = delete;

    bool IsEnabled() const { return m_enabled; }
    // Whether rc can host side-by-side stereo.
    static bool IsSupported(VTRenderContext* rc);
    // On: false unless rc can host it; off: frees it (true).
    bool Enable(VTRenderContext* rc, bool on);
    // Deletes the eye textures and the framebuffer made in rc.
    void Free(VTRenderContext* rc);

protected:
    bool m_enabled;
};
