// Fonts of the engine: screen-aligned bitmap text drawn at the raster
// position (the draw context owns ten of them) and flat polygon text in model
// space.
//
// A bitmap font is a system font realised in its render context through
// fontconfig (the face is matched by family; Windows names such as "Arial"
// resolve to the installed metric-compatible family) and FreeType (glyphs
// rendered without anti-aliasing at 96 dots per inch). Each character code
// (the unsigned byte value, read as Latin-1) gets a display list with its
// glyph bitmap the first time it is drawn or measured.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VTOBoundingBox.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;
class VTRenderContext;

class VTBitmapFont : public VTObject {
public:
    // Style flags, any combination.
    static const int BOLD = 0x10000000;
    static const int ITALIC = 0x20000000;
    static const int UNDERLINE = 0x40000000;
    static const int VERTICAL = 0x01000000;

    // The resolution fonts are realised for.
    static const int DOTS_PER_INCH = 96;

    VTBitmapFont();
    // Frees the face and the glyph records; the display lists must have been
    // released with ReleaseRenderContext while the context was alive.
    ~VTBitmapFont() override;
    VTBitmapFont(const VTBitmapFont&) = delete;
    VTBitmapFont& operator=(const VTBitmapFont&) = delete;

    // At most 31 characters are kept.
    void SetFaceName(const VTString& name);
    const VTString& GetFaceName() const { return m_faceName; }
    // Point size 1 to 100; false, changing nothing, outside that range.
    bool SetSize(int points);
    int GetSize() const { return m_pointSize; }
    void SetFlags(int flags);
    int GetFlags() const { return m_flags; }
    bool IsVertical() const { return (m_flags & VERTICAL) != 0; }
    // Vertical fonts only: glyphs turned a quarter (true, the default) or
    // upright and stacked.
    void SetRotateVerticalGlyphs(bool rotate);
    bool GetRotateVerticalGlyphs() const { return m_rotateVerticalGlyphs; }

    // Gives up the old render context, takes rc and needs realising again;
    // returns the previous render context.
    VTRenderContext* SetRenderContext(VTRenderContext* rc);
    // Releases the glyphs made in the font's render context and forgets it;
    // returns the previous render context.
    VTRenderContext* ReleaseRenderContext();
    VTRenderContext* GetRenderContext() const { return m_pRenderContext; }

    // Matches and opens the face in the (current) render context; false when
    // the context is not current or no face can be had.
    bool Realize();
    bool NeedsRebuild() const { return m_needsRebuild; }
    // Changes whenever glyph display lists are made or released, and when a
    // glyph could not be made because a display list was being compiled: a
    // list that calls the glyphs' lists is valid while the stamp stays.
    unsigned GetGlyphStamp() const { return m_glyphStamp; }

    // Measures in pixels; 0 when the font cannot be realised.
    int GetTextWidth(const VTString& text);
    int GetTextHeight(const VTString& text);
    void GetTextExtent(int out[2], const VTString& text);
    int GetAscent() const { return m_ascent; }
    int GetDescent() const { return m_descent; }
    int GetInternalLeading() const { return m_internalLeading; }
    int GetMaxCharWidth() const { return m_maxCharWidth; }

    // How many leading characters of text fit into maxExtent pixels (width,
    // or height for vertical fonts); with wordBreak the count ends after the
    // last space that fits (a space at index 0 does not count). out, when
    // given, receives those characters.
    int FitText(const VTString& text, int maxExtent, bool wordBreak, VTString* out);

    // Draws the text at the current raster position; false when the font
    // cannot be realised or the text is blank.
    bool DrawTextAtRasterPos(const VTString& text);
    bool DrawText(float x, float y, const VTString& text);
    bool DrawTextFitted(float x, float y, const VTString& text, int maxExtent, bool wordBreak);
    // Aligned text. Horizontal fonts: hAlign 0/1 left, 2 centred, 3 right
    // end at x; vAlign 0/3 baseline, 1 top, 2 middle, 4 bottom of the
    // descenders at y. maxExtent -1 draws the whole text, else the text is cut
    // to fit. scale (two floats) or null; clampToWindow keeps a text that
    // would start left of or below the window inside it; autoContrast draws
    // in black or white, whichever stands out from the pixel at the start.
    bool DrawText(float x, float y, const VTString& text, int hAlign, int vAlign, int maxExtent, const float* scale,
                  bool clampToWindow, bool autoContrast);

private:
    struct Glyph {
        uint16_t width;
        uint16_t height;
        int32_t list;  // -1 not made yet, -2 no glyph for the code
    };
    enum { PAGE_SIZE = 128, NUM_PAGES = 2 };
    struct Face;

    bool EnsureRealized();
    // The record of a code, its glyph made when the render context is current.
    const Glyph* GetGlyph(unsigned char code);
    void MakeGlyph(unsigned char code, Glyph* glyph);
    // Deletes the display lists (the render context must be current) and the
    // records.
    void ReleaseGlyphs(bool deleteLists);
    void ReleaseFace();

    VTString m_faceName;
    int m_pointSize;
    int m_flags;
    bool m_rotateVerticalGlyphs;
    int m_ascent;
    int m_descent;
    int m_internalLeading;
    int m_maxCharWidth;
    VTRenderContext* m_pRenderContext;  // not owned
    bool m_needsRebuild;
    Glyph* m_pages[NUM_PAGES];  // the glyph cache, null until realised
    bool m_hasGlyphCache;
    Face* m_face;  // owned; null until realised
    unsigned m_glyphStamp;
};

// The built-in polygon glyph table (printable ASCII, codes 33 to 126): for a
// code, the triangle count, the triangles (count x 3 vertices x, y, z) and the
// glyph's x, y and z ranges. False for codes outside the table.
bool VTGetPolygonGlyph(int code, int* triangleCount, const float** triangles, float xRange[2], float yRange[2],
                       float zRange[2]);
void VTGetPolygonGlyphCodeRange(int* first, int* last);

class VTPolygonFont : public VTObject {
public:
    struct Glyph {
        int code;
        int triangleCount;
        const float* triangles;  // into the built-in table, not owned
        VTBoundingBox box;
    };

    VTPolygonFont();
    ~VTPolygonFont() override;
    VTPolygonFont(const VTPolygonFont&) = delete;
    VTPolygonFont& operator=(const VTPolygonFont&) = delete;

    void Clear();
    // Reads the built-in table; false (and empty) when memory runs out.
    bool Load();
    bool IsLoaded() const { return m_loaded; }

    float GetScale() const { return m_scale; }
    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }
    float GetSpaceWidth() const { return m_spaceWidth; }
    float GetSpacing() const { return m_spacing; }
    int GetFirstCode() const { return m_firstCode; }
    // The glyph of a code, null when the font has none.
    const Glyph* GetGlyph(int code) const;

    // Width of the text drawn at the height (from the descender of g to the
    // top of M).
    float GetTextWidth(const VTString& text, float height) const;
    void GetTextExtent(VTVector& out, const VTString& text, float height) const;
    // Draws the text in the z = 0 plane from the origin with the current
    // transformation; with a positive maxWidth it stops before the first
    // glyph that would reach beyond it.
    void DrawText(VTDrawContext* dc, const VTString& text, float height, float maxWidth);
    // Draws the text in the plane through position spanned by direction
    // (along the text) and up.
    void DrawText3D(VTDrawContext* dc, const VTVector& position, const VTVector& direction, const VTVector& up,
                    const VTString& text, float height, float maxWidth);

private:
    bool m_loaded;
    Glyph** m_glyphs;  // one per code from the first code on; null entries
    int m_numGlyphs;
    int m_firstCode;
    float m_scale;
    float m_ascent;
    float m_descent;
    float m_spaceWidth;
    float m_spacing;
};

// Draws one line of text with the font matched for the face name at a pixel
// height into a 24-bit bitmap (rows bottom first, `stride` bytes apart, B, G,
// R), on an opaque background of its cell: at the top or the bottom of the
// bitmap, centred (placement 0), right-aligned (2) or left-aligned (else),
// not clipped to a rectangle but to the bitmap. False when there is nothing
// to draw or no font.
bool VTDrawTextOnBitmap(VTubyte* bits, int width, int height, size_t stride, const VTString& faceName,
                        int pixelHeight, const VTString& text, int placement, bool top, const VTColorUbyte& color,
                        const VTColorUbyte& background);
