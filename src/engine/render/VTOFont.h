// Fonts of the engine: screen-aligned bitmap text drawn at the raster
// position (the draw context owns ten of them) and flat polygon text in model
// space.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTRenderContext;

class VTBitmapFont : public VTObject {
public:
    // Style flags, any combination.
    static const int BOLD = 0x10000000;
    static const int ITALIC = 0x20000000;
    static const int UNDERLINE = 0x40000000;
    static const int VERTICAL = 0x01000000;

    VTBitmapFont();
    ~VTBitmapFont() override;
    VTBitmapFont(const VTBitmapFont&) = delete;
    VTBitmapFont& operator=(const VTBitmapFont&) = delete;

    // Point size 1 to 100; false, changing nothing, outside that range.
    bool SetSize(int points);
    int GetSize() const { return m_pointSize; }
    void SetFlags(int flags);
    int GetFlags() const { return m_flags; }
    bool IsVertical() const { return (m_flags & VERTICAL) != 0; }

    // Gives up the old render context, takes rc and needs realising again;
    // returns the previous render context.
    VTRenderContext* SetRenderContext(VTRenderContext* rc);
    // Releases the glyphs made in the font's render context and forgets it;
    // returns the previous render context.
    VTRenderContext* ReleaseRenderContext();
    VTRenderContext* GetRenderContext() const { return m_pRenderContext; }

    // Draws the text at the current raster position; false when the font
    // cannot be realised or the text is blank.
    bool DrawTextAtRasterPos(const VTString& text);

protected:
    VTString m_faceName;
    int m_pointSize;
    int m_flags;
    VTRenderContext* m_pRenderContext;  // not owned
    bool m_needsRebuild;
};

class VTPolygonFont : public VTObject {
public:
    VTPolygonFont();
    ~VTPolygonFont() override;
    VTPolygonFont(const VTPolygonFont&) = delete;
    VTPolygonFont& operator=(const VTPolygonFont&) = delete;
};
