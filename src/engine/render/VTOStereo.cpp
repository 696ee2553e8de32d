#include "VTOStereo.h"

// ---------------------------------------------------------------------------
// VTSideBySideStereo

VTSideBySideStereo::VTSideBySideStereo() : m_enabled(false) {}

VTSideBySideStereo::~VTSideBySideStereo() {}

bool VTSideBySideStereo::IsSupported(VTRenderContext* rc) {
    (void)rc;
    // The eye textures cannot be made yet.
    return false;
}

bool VTSideBySideStereo::Enable(VTRenderContext* rc, bool on) {
    if (on) {
        if (!IsSupported(rc)) return false;
        m_enabled = true;
        return true;
    }
    Free(rc);
    return true;
}

void VTSideBySideStereo::Free(VTRenderContext* rc) {
    (void)rc;
    m_enabled = false;
}
