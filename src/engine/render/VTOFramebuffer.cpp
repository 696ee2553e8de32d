#include "VTOFramebuffer.h"

namespace {
int g_uniqueIDCounter = 0;
}

int VTGetNextUniqueID() {
    // Wraps through unsigned arithmetic; stamps are compared for equality
    // and ordering of recent changes only.
    g_uniqueIDCounter = static_cast<int>(static_cast<unsigned int>(g_uniqueIDCounter) + 1u);
    return g_uniqueIDCounter;
}

// ---------------------------------------------------------------------------
// VTFlipbookAnimation

VTFlipbookAnimation::VTFlipbookAnimation() : m_enabled(false) {}

VTFlipbookAnimation::~VTFlipbookAnimation() {}

bool VTFlipbookAnimation::IsSupported(VTRenderContext* rc) {
    (void)rc;
    // No frames can be recorded yet.
    return false;
}

bool VTFlipbookAnimation::Enable(VTRenderContext* rc, bool on) {
    if (on) {
        if (!IsSupported(rc)) return false;
        m_enabled = true;
        return true;
    }
    Free(rc);
    return true;
}

void VTFlipbookAnimation::Free(VTRenderContext* rc) {
    (void)rc;
    m_enabled = false;
}
