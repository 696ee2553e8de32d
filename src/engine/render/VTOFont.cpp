#include "VTOFont.h"

// ---------------------------------------------------------------------------
// VTBitmapFont

VTBitmapFont::VTBitmapFont()
    : m_faceName("Arial"), m_pointSize(8), m_flags(0), m_pRenderContext(nullptr), m_needsRebuild(true) {
    SetClassTag("VTBitmapFont");
}

VTBitmapFont::~VTBitmapFont() {}

bool VTBitmapFont::SetSize(int points) {
    if (points < 1 || points > 100) return false;
    if (points != m_pointSize) {
        m_pointSize = points;
        m_needsRebuild = true;
    }
    return true;
}

void VTBitmapFont::SetFlags(int flags) {
    if (flags != m_flags) {
        m_flags = flags;
        m_needsRebuild = true;
    }
}

VTRenderContext* VTBitmapFont::SetRenderContext(VTRenderContext* rc) {
    VTRenderContext* previous = ReleaseRenderContext();
    m_pRenderContext = rc;
    m_needsRebuild = true;
    return previous;
}

VTRenderContext* VTBitmapFont::ReleaseRenderContext() {
    // No glyphs are made yet, so there is nothing to give back.
    VTRenderContext* previous = m_pRenderContext;
    m_pRenderContext = nullptr;
    m_needsRebuild = true;
    return previous;
}

bool VTBitmapFont::DrawTextAtRasterPos(const VTString& text) {
    (void)text;
    // Glyphs are not realised yet: nothing is drawn.
    return false;
}

// ---------------------------------------------------------------------------
// VTPolygonFont

VTPolygonFont::VTPolygonFont() { SetClassTag("VTPolygonFont"); }

VTPolygonFont::~VTPolygonFont() {}
