/*
 * Draws text with OpenGL in two ways. VTBitmapFont has FreeType rasterise a face that fontconfig
 * matches, and compiles each glyph into a display list holding one glBitmap call. VTPolygonFont
 * draws triangle glyphs scaled in model space. A bitmap font is bound to one render context: its
 * setters only mark it for rebuild, and Realize (which needs that context current) opens the face
 * and derives the metrics. GetGlyph then makes glyphs lazily, in pages, on first use. Measuring
 * and drawing both pass through EnsureRealized and GetGlyph, so measuring can compile lists too.
 * VTDrawTextOnBitmap opens a face per call and writes one line of text into a 3-byte-per-pixel
 * blue-green-red buffer.
 */
#include "VTOFont.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTORenderContext.h"
#include "VTOSystem.h"

namespace {

// The process's FreeType library, opened on first use (GUI thread only).
FT_Library FontLibrary() {
    static FT_Library library = nullptr;
    static bool tried = false;
    // A failed init is not retried: tried stays true, and every later call returns null.
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// The installed font that fontconfig matches for a family (Windows names
// resolve to metric-compatible families) at a pixel height; null when none.
// The caller destroys the pattern.
FcPattern* MatchFont(const VTString& family, int pixelHeight, bool bold, bool italic) {
    // The family goes in as a value: a name is never read as a pattern text.
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.GetStr()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The pattern asks for a scalable face without antialiasing, matching the one-bit rendering
    // that the glyphs get below.
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Config and default substitution fill in the pattern before matching; the match is a new
    // pattern, so the request is freed here either way.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// A glyph bitmap, one byte per pixel, row 0 at the bottom; the lower left
// pixel lies at (left, bottom) from the pen position.
struct PixelGrid {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    // No bounds check: callers keep 0 <= x < width and 0 <= y < height.
    bool Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] != 0; }
    void Set(int x, int y) { pixels[static_cast<size_t>(y) * width + x] = 1; }

    // Grows the grid to cover [x0, x1) x [y0, y1) as well.
    void Cover(int x0, int x1, int y0, int y1) {
        // An empty grid simply takes the requested rectangle; a rectangle with a negative extent
        // gives a zero-size grid.
        if (width == 0 || height == 0) {
            *this = PixelGrid();
            left = x0;
            bottom = y0;
            width = std::max(0, x1 - x0);
            height = std::max(0, y1 - y0);
            pixels.assign(static_cast<size_t>(width) * height, 0);
            return;
        }
        // The new grid is the union of both rectangles, with old pixels copied at their shifted
        // offset. Example: left 2, width 3 covering [0,4) gives left 0, width 5, and old pixel x=0
        // lands at x=2.
        const int nx0 = std::min(left, x0), nx1 = std::max(left + width, x1);
        const int ny0 = std::min(bottom, y0), ny1 = std::max(bottom + height, y1);
        PixelGrid grown;
        grown.left = nx0;
        grown.bottom = ny0;
        grown.width = nx1 - nx0;
        grown.height = ny1 - ny0;
        grown.pixels.assign(static_cast<size_t>(grown.width) * grown.height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y)) grown.Set(x + left - nx0, y + bottom - ny0);
        *this = grown;
    }

    // Turned a quarter counter-clockwise about the pen position.
    PixelGrid Rotated() const {
        PixelGrid r;
        // A cell at pen offset (X, Y) goes to (-Y-1, X). Example: left 1, bottom 0, width 2,
        // height 3 gives left -3, bottom 1, width 3, height 2.
        r.left = -(bottom + height);
        r.bottom = left;
        r.width = height;
        r.height = width;
        r.pixels.assign(pixels.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y)) r.Set(height - 1 - y, x);
        return r;
    }

    // glBitmap data: rows bottom first, each padded to 32 bits, MSB first.
    std::vector<GLubyte> Packed() const {
        // Rows are padded to 4 bytes to match the unpack alignment that MakeGlyph sets. Example:
        // width 10 gives a stride of 4, and width 33 a stride of 8.
        const size_t stride = static_cast<size_t>((width + 31) / 32) * 4;
        // The four spare bytes keep the buffer non-empty, so data() has storage even for a
        // zero-size grid.
        std::vector<GLubyte> bits(stride * static_cast<size_t>(height) + 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y)) bits[stride * y + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
        return bits;
    }
};

}  // namespace

// The realised face: what the system font is on the original platform.
struct VTBitmapFont::Face {
    // Owned; closed by ReleaseFace or on a failed Realize.
    FT_Face face = nullptr;
    // Comes from the match's FC_EMBOLDEN and is applied to each outline glyph in MakeGlyph.
    bool embolden = false;
    // Set only for a non-identity fontconfig matrix; matrix then holds it in 16.16 fixed point and
    // becomes the face transform.
    bool hasMatrix = false;
    FT_Matrix matrix{};
    int underlineTop = 0;  // row of the underline's top, from the baseline up
    // Zero means no underline; MakeGlyph draws none then.
    int underlineRows = 0;
};

// ---------------------------------------------------------------------------
// VTBitmapFont

VTBitmapFont::VTBitmapFont()
    : m_faceName("Arial"),
      m_pointSize(8),
      m_flags(0),
      m_rotateVerticalGlyphs(true),
      m_ascent(0),
      m_descent(0),
      m_internalLeading(0),
      m_maxCharWidth(0),
      m_pRenderContext(nullptr),
      m_needsRebuild(true),
      m_pages{nullptr, nullptr},
      m_hasGlyphCache(false),
      m_face(nullptr),
      m_glyphStamp(0) {
    // The font starts marked for rebuild with no glyph cache, so the first measure or draw goes
    // through Realize.
    SetClassTag("VTBitmapFont");
}

VTBitmapFont::~VTBitmapFont() {
    // No context is made current here, so only the glyph pages are freed and no glDeleteLists is
    // issued.
    ReleaseGlyphs(false);
    ReleaseFace();
}

void VTBitmapFont::SetFaceName(const VTString& name) {
    // Names are cut to 31 characters before comparing, so a longer name that matches in its first
    // 31 characters causes no rebuild.
    VTString face = name.Left(31);
    if (face.Compare(m_faceName) != 0) {
        m_faceName = face;
        m_needsRebuild = true;
    }
}

bool VTBitmapFont::SetSize(int points) {
    // Out-of-range sizes keep the old size; an unchanged size still returns true, without a
    // rebuild.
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

void VTBitmapFont::SetRotateVerticalGlyphs(bool rotate) {
    if (rotate != m_rotateVerticalGlyphs) {
        m_rotateVerticalGlyphs = rotate;
        m_needsRebuild = true;
    }
}

VTRenderContext* VTBitmapFont::SetRenderContext(VTRenderContext* rc) {
    // The previous context's face and lists go first, so lists are never mixed across contexts.
    VTRenderContext* previous = ReleaseRenderContext();
    m_pRenderContext = rc;
    m_needsRebuild = true;
    return previous;
}

VTRenderContext* VTBitmapFont::ReleaseRenderContext() {
    VTRenderContext* previous = m_pRenderContext;
    if (m_pRenderContext) {
        ReleaseFace();
        // The font's context is made current only to delete its lists; afterwards the caller's
        // current context is restored, or released when none was current.
        VTRenderContext* current = VTGetCurrentRenderContext();
        if (m_pRenderContext->MakeCurrent()) {
            ReleaseGlyphs(true);
        } else {
            // Lists can only be deleted in their own context; when it cannot be made current, only
            // the page memory is freed.
            ReleaseGlyphs(false);
        }
        if (current) {
            if (current != VTGetCurrentRenderContext()) current->MakeCurrent();
        } else {
            VTReleaseCurrentRenderContext();
        }
    }
    m_pRenderContext = nullptr;
    m_needsRebuild = true;
    return previous;
}

void VTBitmapFont::ReleaseGlyphs(bool deleteLists) {
    // The stamp changes whenever lists are dropped or made, so a holder of an older stamp can tell
    // the glyph set changed.
    if (m_hasGlyphCache) ++m_glyphStamp;
    if (deleteLists && m_hasGlyphCache) glFlush();
    for (Glyph*& page : m_pages) {
        if (!page) continue;
        if (deleteLists)
            for (int i = 0; i < PAGE_SIZE; ++i)
                if (page[i].list >= 0) glDeleteLists(static_cast<GLuint>(page[i].list), 1);
        delete[] page;
        page = nullptr;
    }
    m_hasGlyphCache = false;
}

void VTBitmapFont::ReleaseFace() {
    if (!m_face) return;
    if (m_face->face) FT_Done_Face(m_face->face);
    delete m_face;
    m_face = nullptr;
}

bool VTBitmapFont::Realize() {
    // Realize deletes the old lists and compiles none itself, but it still requires the font's
    // context to be current; otherwise it fails and the font stays marked for rebuild.
    if (!m_pRenderContext || !m_pRenderContext->IsCurrent()) return false;
    ReleaseGlyphs(true);
    ReleaseFace();

    FT_Library library = FontLibrary();
    if (!library) return false;

    const unsigned styleBits = (m_flags & BOLD ? VT_FONT_BOLD : 0u) | (m_flags & ITALIC ? VT_FONT_ITALIC : 0u) |
                               (m_flags & UNDERLINE ? VT_FONT_UNDERLINE : 0u);
    // The point size goes in tenths of a point, e.g. 8 points as 80, and the descriptor gives the
    // face name, style and pixel height at DOTS_PER_INCH.
    const VTFontDesc desc = VTCreateFont(DOTS_PER_INCH, m_faceName.GetStr(), m_pointSize * 10, 0, styleBits);
    // The height is taken by its magnitude whatever its sign.
    const int pixelHeight = desc.height < 0 ? -desc.height : desc.height;
    if (pixelHeight < 1) return false;

    FcPattern* match = MatchFont(desc.faceName, pixelHeight, desc.IsBold(), desc.italic);
    if (!match) return false;

    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcMatrix* fcMatrix = nullptr;
    Face* face = VTNew<Face>();
    bool ok = face && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) face->embolden = embolden != 0;
        // Only a matrix other than identity is kept.
        if (FcPatternGetMatrix(match, FC_MATRIX, 0, &fcMatrix) == FcResultMatch && fcMatrix &&
            (fcMatrix->xy != 0.0 || fcMatrix->yx != 0.0 || fcMatrix->xx != 1.0 || fcMatrix->yy != 1.0)) {
            face->hasMatrix = true;
            // Fixed point 16.16: 1.0 becomes 65536 and 0.2 becomes 13107.
            face->matrix.xx = static_cast<FT_Fixed>(fcMatrix->xx * 65536.0);
            face->matrix.xy = static_cast<FT_Fixed>(fcMatrix->xy * 65536.0);
            face->matrix.yx = static_cast<FT_Fixed>(fcMatrix->yx * 65536.0);
            face->matrix.yy = static_cast<FT_Fixed>(fcMatrix->yy * 65536.0);
        }
        // The file path and index come from the match pattern, so the face must be opened before
        // that pattern is destroyed below.
        ok = FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face->face) == 0;
    }
    FcPatternDestroy(match);
    if (ok)
        ok = FT_IS_SCALABLE(face->face) && FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelHeight)) == 0;
    // On any failure the partly made face is freed; m_face is still null from ReleaseFace above,
    // and the rebuild flag stays set.
    if (!ok) {
        if (face && face->face) FT_Done_Face(face->face);
        delete face;
        return false;
    }
    // The transform holds for every later glyph load of this face.
    if (face->hasMatrix) FT_Set_Transform(face->face, &face->matrix, nullptr);
    m_face = face;

    // Text metrics as the original platform reports them: the cell is ascent
    // plus descent, and the part of it above the em height is the internal
    // leading.
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    // FreeType gives 26.6 fixed point, rounded up here: an ascender of 700 (10.94 px) becomes 11.
    const int cellAscent = static_cast<int>((metrics.ascender + 63) >> 6);
    const int cellDescent = static_cast<int>((-metrics.descender + 63) >> 6);
    // Example: cell ascent 11, cell descent 3 and pixel height 12 give leading 2, ascent 9 and
    // descent 3.
    m_internalLeading = std::max(0, cellAscent + cellDescent - pixelHeight);
    m_ascent = cellAscent - m_internalLeading;
    m_descent = cellDescent;
    m_maxCharWidth = static_cast<int>((metrics.max_advance + 63) >> 6);

    if (desc.underline) {
        // Underline position and thickness are scaled from font units to pixels.
        const double position = FT_MulFix(face->face->underline_position, metrics.y_scale) / 64.0;
        const double thickness = FT_MulFix(face->face->underline_thickness, metrics.y_scale) / 64.0;
        face->underlineRows = std::max(1, static_cast<int>(std::lround(thickness)));
        // The top row is the centre line plus half the thickness, kept at or below -1 so it lies
        // under the baseline. Example: position -1.6 and thickness 1.2 give 1 row with its top at
        // -1.
        face->underlineTop = static_cast<int>(std::floor(position + thickness / 2.0));
        if (face->underlineTop > -1) face->underlineTop = -1;
    }

    // No pages exist yet; GetGlyph makes them on demand.
    m_hasGlyphCache = true;
    m_needsRebuild = false;
    return true;
}

bool VTBitmapFont::EnsureRealized() {
    if (!m_needsRebuild && m_hasGlyphCache) return true;
    return Realize();
}

const VTBitmapFont::Glyph* VTBitmapFont::GetGlyph(unsigned char code) {
    // Codes fill the pages in order: page code / PAGE_SIZE, slot code % PAGE_SIZE.
    Glyph*& page = m_pages[code / PAGE_SIZE];
    if (!page) {
        page = VTNewArray<Glyph>(PAGE_SIZE);
        if (!page) return nullptr;
        // A list of -1 means not made yet and -2 means the face has no glyph; both draw nothing
        // and measure 0.
        for (int i = 0; i < PAGE_SIZE; ++i) page[i] = Glyph{0, 0, -1};
    }
    Glyph* glyph = &page[code % PAGE_SIZE];
    // Glyphs are compiled only while the font's context is current; otherwise the empty record is
    // returned and tried again on a later call.
    if (glyph->list == -1 && m_pRenderContext && m_pRenderContext->IsCurrent()) MakeGlyph(code, glyph);
    return glyph;
}

void VTBitmapFont::MakeGlyph(unsigned char code, Glyph* glyph) {
    if (!m_face || !m_face->face) return;
    // No list can be made while another one is being compiled: the glyph is
    // made on a later use, and the stamp tells the compiling list it lacks it.
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) {
        ++m_glyphStamp;
        return;
    }
    FT_Face face = m_face->face;
    const bool vertical = IsVertical();

    // A space of a vertical font takes the metrics of j and draws nothing.
    const bool blankSpace = vertical && code == ' ';
    // The 'j' metrics give a vertical blank a real height while its pixels stay unset below.
    const FT_ULong charCode = blankSpace ? 'j' : code;
    const FT_UInt index = FT_Get_Char_Index(face, charCode);
    // A missing glyph is marked -2 and never retried; a missing space instead gets a quarter-em
    // advance below.
    if (index == 0 && code != ' ') {
        glyph->list = -2;
        return;
    }

    PixelGrid grid;
    int advance = 0;
    if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = face->glyph;
        if (m_face->embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
        // A failed rendering is also marked -2 and never retried.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            glyph->list = -2;
            return;
        }
        // The advance is rounded to the nearest pixel: 450 in 26.6 becomes 7.
        advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bitmap = slot->bitmap;
        grid.left = slot->bitmap_left;
        // bitmap_top is the top row above the baseline, so top 9 with 12 rows gives bottom -3.
        grid.bottom = slot->bitmap_top - static_cast<int>(bitmap.rows);
        grid.width = static_cast<int>(bitmap.width);
        grid.height = static_cast<int>(bitmap.rows);
        grid.pixels.assign(static_cast<size_t>(grid.width) * grid.height, 0);
        if (!blankSpace && bitmap.buffer && bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // FreeType rows run top first; they are flipped so row 0 is the bottom one, as
            // glBitmap expects.
            for (int row = 0; row < grid.height; ++row) {
                const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                for (int x = 0; x < grid.width; ++x)
                    if (line[x / 8] & (0x80 >> (x % 8))) grid.Set(x, grid.height - 1 - row);
            }
        }
    } else if (code == ' ') {
        // Example: 13 pixels per em gives an advance of 3.
        advance = std::max(1, static_cast<int>(face->size->metrics.x_ppem) / 4);
    } else {
        glyph->list = -2;
        return;
    }
    // The grid grows to hold the underline rows across the advance; Cover uses at least width 1 so
    // a zero advance still gives a valid grid. Example: top -1 with 1 row fills y = -1.
    if (m_face->underlineRows > 0 && !blankSpace) {
        const int top = m_face->underlineTop + 1;
        grid.Cover(0, std::max(advance, 1), top - m_face->underlineRows, top);
        for (int y = top - m_face->underlineRows; y < top; ++y)
            for (int x = 0; x < advance; ++x) grid.Set(x - grid.left, y - grid.bottom);
    }

    // The caller's unpack alignment is saved and restored on both exits; 4 matches Packed's
    // padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    float xOrigin, yOrigin, xMove, yMove;
    int recordWidth, recordHeight;
    // glBitmap draws at the raster position minus the origin, so -left, -bottom put the bitmap at
    // the pen offset; the record spans the whole cell.
    if (!vertical) {
        xOrigin = static_cast<float>(-grid.left);
        yOrigin = static_cast<float>(-grid.bottom);
        xMove = static_cast<float>(advance);
        yMove = 0.0f;
        recordWidth = advance;
        recordHeight = m_ascent + m_internalLeading + m_descent;
    } else if (m_rotateVerticalGlyphs) {
        grid = grid.Rotated();
        xOrigin = static_cast<float>(-grid.left);
        yOrigin = static_cast<float>(-grid.bottom);
        xMove = 0.0f;
        yMove = static_cast<float>(advance);
        recordWidth = grid.width;
        recordHeight = advance;
    } else {
        // The gap between stacked glyphs is 5% of the cell, rounded, and at least 1: a cell of 12
        // gives 1 and a cell of 30 gives 2.
        const int gap = std::max(1, static_cast<int>((m_ascent + m_descent) * 0.05 + 0.5));
        // The bitmap is placed left of the raster position inside a maxCharWidth column. Example:
        // width 6 and column 10 give origin 7, so the bitmap spans x-7 to x-1.
        xOrigin = static_cast<float>(grid.width + (m_maxCharWidth - grid.width) / 2 - 1);
        yOrigin = 0.0f;
        xMove = 0.0f;
        yMove = static_cast<float>(grid.height + gap);
        recordWidth = grid.width;
        recordHeight = grid.height + gap;
    }
    const std::vector<GLubyte> bits = grid.Packed();
    const GLuint list = glGenLists(1);
    // The glyph stays -1 and is tried again on its next use.
    if (list == 0) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        return;  // tried again on the next use
    }
    glNewList(list, GL_COMPILE);
    glBitmap(grid.width, grid.height, xOrigin, yOrigin, xMove, yMove, bits.data());
    glEndList();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // The sizes are clamped to fit the 16-bit record.
    glyph->width = static_cast<uint16_t>(std::clamp(recordWidth, 0, 65535));
    glyph->height = static_cast<uint16_t>(std::clamp(recordHeight, 0, 65535));
    glyph->list = static_cast<int32_t>(list);
    ++m_glyphStamp;
}

// ---------------------------------------------------------------------------
// Measuring

int VTBitmapFont::GetTextWidth(const VTString& text) {
    if (!EnsureRealized()) return 0;
    const int n = text.GetLength();
    const char* s = text.GetStr();
    // Rotated glyphs stack into a column one cell wide whatever the text; upright ones take the
    // widest of maxCharWidth and their glyphs.
    if (IsVertical()) {
        if (m_rotateVerticalGlyphs) return m_ascent + m_descent;
        int width = m_maxCharWidth;
        for (int i = 0; i < n; ++i) {
            const Glyph* g = GetGlyph(static_cast<unsigned char>(s[i]));
            if (g && g->width > width) width = g->width;
        }
        return width;
    }
    int width = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph* g = GetGlyph(static_cast<unsigned char>(s[i]));
        // Unmade or missing glyphs add 0, so a width measured while the context is not current can
        // fall short.
        if (g) width += g->width;
    }
    return width;
}

int VTBitmapFont::GetTextHeight(const VTString& text) {
    if (!EnsureRealized()) return 0;
    // The horizontal height is the cell without the internal leading.
    if (!IsVertical()) return m_ascent + m_descent;
    const int n = text.GetLength();
    const char* s = text.GetStr();
    int height = 0;
    for (int i = 0; i < n; ++i) {
        const Glyph* g = GetGlyph(static_cast<unsigned char>(s[i]));
        if (g) height += g->height;
    }
    return height;
}

void VTBitmapFont::GetTextExtent(int out[2], const VTString& text) {
    out[0] = 0;
    out[1] = 0;
    if (!EnsureRealized()) return;
    out[0] = GetTextWidth(text);
    out[1] = GetTextHeight(text);
}

int VTBitmapFont::FitText(const VTString& text, int maxExtent, bool wordBreak, VTString* out) {
    if (!EnsureRealized()) return 0;
    const int n = text.GetLength();
    const char* s = text.GetStr();
    const bool vertical = IsVertical();
    int sum = 0, count = 0, lastSpace = -1;
    for (; count < n; ++count) {
        const Glyph* g = GetGlyph(static_cast<unsigned char>(s[count]));
        const int extent = g ? (vertical ? g->height : g->width) : 0;
        if (sum + extent > maxExtent) break;
        sum += extent;
        // A space at index 0 never becomes the break point.
        if (s[count] == ' ' && count > 0) lastSpace = count;
    }
    // With wordBreak, a cut text ends after its last inner space. Example: "ab cdef" with 5-pixel
    // glyphs and maxExtent 22 stops at count 4, then cuts back to "ab ".
    if (wordBreak && count < n && lastSpace > 0) count = lastSpace + 1;
    if (out) *out = text.Left(count);
    return count;
}

// ---------------------------------------------------------------------------
// Drawing

bool VTBitmapFont::DrawTextAtRasterPos(const VTString& text) {
    // Blank text draws nothing and returns false.
    if (!EnsureRealized() || text.IsBlank()) return false;
    const int n = text.GetLength();
    const char* s = text.GetStr();
    // Upright vertical glyphs each move the pen up, so drawing them last to first leaves the first
    // character on top.
    const bool reversed = IsVertical() && !m_rotateVerticalGlyphs;
    for (int k = 0; k < n; ++k) {
        const int i = reversed ? n - 1 - k : k;
        const Glyph* g = GetGlyph(static_cast<unsigned char>(s[i]));
        if (g && g->list >= 0) glCallList(static_cast<GLuint>(g->list));
    }
    return true;
}

// The raster position is set even when realisation then fails.
bool VTBitmapFont::DrawText(float x, float y, const VTString& text) {
    glRasterPos2f(x, y);
    return DrawTextAtRasterPos(text);
}

bool VTBitmapFont::DrawTextFitted(float x, float y, const VTString& text, int maxExtent, bool wordBreak) {
    VTString fitted;
    if (FitText(text, maxExtent, wordBreak, &fitted) <= 0) return false;
    glRasterPos2f(x, y);
    return DrawTextAtRasterPos(fitted);
}

bool VTBitmapFont::DrawText(float x, float y, const VTString& text, int hAlign, int vAlign, int maxExtent,
                            const float* scale, bool clampToWindow, bool autoContrast) {
    // The scale applies only to the alignment offsets, not to the glyphs.
    const float sx = scale ? scale[0] : 1.0f;
    const float sy = scale ? scale[1] : 1.0f;
    VTString drawn = text;
    // A negative maxExtent means no fitting; when nothing fits, nothing is drawn.
    if (maxExtent >= 0) {
        if (FitText(text, maxExtent, false, &drawn) <= 0) return false;
    }
    int extent[2];
    GetTextExtent(extent, drawn);
    const float width = static_cast<float>(extent[0]);
    const float height = static_cast<float>(extent[1]);
    const float ascent = static_cast<float>(m_ascent);
    const float descent = static_cast<float>(m_descent);

    float px = x, py = y;
    if (!IsVertical()) {
        // hAlign 2 centres and 3 right-aligns the width on x; vAlign 1 and 2 lower the start by
        // the full or half ascent, and 4 raises it by the descent. Example: width 40 centred gives
        // x-20.
        if (hAlign == 2)
            px = x - width * 0.5f * sx;
        else if (hAlign == 3)
            px = x - width * sx;
        if (vAlign == 1)
            py = y - ascent * sy;
        else if (vAlign == 2)
            py = y - ascent * 0.5f * sy;
        else if (vAlign == 4)
            py = y + descent * sy;
    } else {
        // Vertical text offsets use the ascent when rotated and the text width when upright;
        // vAlign 1 and 2 lower the start by the full or half stacked height.
        const bool rotated = m_rotateVerticalGlyphs;
        if (hAlign == 1)
            px = x + (rotated ? ascent : width) * sx;
        else if (hAlign == 2)
            px = x + (rotated ? ascent : width) * 0.5f * sx;
        else if (hAlign == 3)
            px = rotated ? x - descent * sx : x;
        if (vAlign == 1)
            py = y - height * sy;
        else if (vAlign == 2)
            py = y - height * 0.5f * sy;
    }

    if (autoContrast) {
        GLfloat rgb[3] = {0.0f, 0.0f, 0.0f};
        // One pixel at the start is read back as the background. Example: yellow (1,1,0) has
        // luminance 0.93, so the text is drawn black.
        glReadPixels(static_cast<GLint>(px), static_cast<GLint>(py), 1, 1, GL_RGB, GL_FLOAT, rgb);
        const float luminance = 0.2125f * rgb[0] + 0.7154f * rgb[1] + 0.0721f * rgb[2];
        const float c = luminance > 0.5f ? 0.0f : 1.0f;
        glColor3f(c, c, c);
    }
    if (clampToWindow) {
        // Only a start pushed below zero by alignment from a non-negative anchor moves to 1: x 5,
        // right-aligned at width 40, gives -35 and then 1.
        if (px < 0.0f && x >= 0.0f) px = 1.0f;
        if (py < 0.0f && y >= 0.0f) py = 1.0f;
    }
    glRasterPos2f(px, py);
    return DrawTextAtRasterPos(drawn);
}

// ---------------------------------------------------------------------------
// VTPolygonFont

VTPolygonFont::VTPolygonFont()
    : m_loaded(false),
      m_glyphs(nullptr),
      m_numGlyphs(0),
      m_firstCode(-1),
      m_scale(1.0f),
      m_ascent(0.0f),
      m_descent(0.0f),
      m_spaceWidth(0.0f),
      m_spacing(0.0f) {
    SetClassTag("VTPolygonFont");
}

VTPolygonFont::~VTPolygonFont() { Clear(); }

void VTPolygonFont::Clear() {
    if (m_glyphs) {
        for (int i = 0; i < m_numGlyphs; ++i) delete m_glyphs[i];
        delete[] m_glyphs;
    }
    m_glyphs = nullptr;
    m_numGlyphs = 0;
    m_firstCode = -1;
    m_scale = 1.0f;
    m_ascent = m_descent = m_spaceWidth = m_spacing = 0.0f;
    m_loaded = false;
}

bool VTPolygonFont::Load() {
    Clear();
    int first = 0, last = -1;
    // An empty range, including the untouched defaults 0 and -1, fails the load.
    VTGetPolygonGlyphCodeRange(&first, &last);
    const int n = last - first + 1;
    if (n <= 0) return false;
    m_glyphs = VTNewArray<Glyph*>(static_cast<size_t>(n));
    if (!m_glyphs) {
        Clear();
        return false;
    }
    m_numGlyphs = n;
    // Every slot is nulled first, so a Clear after a partial failure deletes only the glyphs
    // already made.
    for (int i = 0; i < n; ++i) m_glyphs[i] = nullptr;
    for (int i = 0; i < n; ++i) {
        int count = 0;
        const float* triangles = nullptr;
        float xr[2], yr[2], zr[2];
        // Codes without a glyph stay null, and GetGlyph returns null for them.
        if (!VTGetPolygonGlyph(first + i, &count, &triangles, xr, yr, zr)) continue;
        Glyph* glyph = VTNew<Glyph>();
        if (!glyph) {
            Clear();
            return false;
        }
        glyph->code = first + i;
        glyph->triangleCount = count;
        // The triangle pointer is stored as given, not copied.
        glyph->triangles = triangles;
        glyph->box.min = VTVector(xr[0], yr[0], zr[0]);
        glyph->box.max = VTVector(xr[1], yr[1], zr[1]);
        glyph->box.dirty = 0;
        m_glyphs[i] = glyph;
    }
    m_firstCode = first;

    // One unit of height is the y extent of 'g' and 'M' together. Example: M top 0.7 and g bottom
    // -0.2 give scale 1/0.9, ascent 0.7 and descent 0.2.
    const Glyph* g = GetGlyph('g');
    const Glyph* m = GetGlyph('M');
    VTBoundingBox merged;
    merged.Reset();
    if (g) merged.Include(g->box);
    if (m) merged.Include(m->box);
    const float extent = (g || m) ? merged.GetExtent().y : 0.0f;
    // A zero extent, or neither glyph present, leaves the scale at 1.
    m_scale = extent != 0.0f ? 1.0f / extent : 1.0f;
    m_ascent = m ? std::fabs(m->box.max.y) : 0.0f;
    m_descent = g ? std::fabs(g->box.min.y) : 0.0f;
    // Space and spacing are fixed fractions of a height unit: with scale 1/0.9 they are 0.18 and
    // 0.045.
    m_spaceWidth = 0.2f / m_scale;
    m_spacing = 0.05f / m_scale;
    m_loaded = true;
    return true;
}

const VTPolygonFont::Glyph* VTPolygonFont::GetGlyph(int code) const {
    // Out-of-range codes give null, like codes without a glyph.
    if (!m_glyphs || code < m_firstCode || code - m_firstCode >= m_numGlyphs) return nullptr;
    return m_glyphs[code - m_firstCode];
}

float VTPolygonFont::GetTextWidth(const VTString& text, float height) const {
    const int n = text.GetLength();
    if (n == 0) return 0.0f;
    const char* s = text.GetStr();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int code = static_cast<unsigned char>(s[i]);
        if (code == ' ') {
            sum += m_spaceWidth;
        } else if (const Glyph* g = GetGlyph(code)) {
            sum += g->box.max.x;
        }
    }
    // The spacing falls between each pair of characters, whether or not a glyph exists. Example:
    // two glyphs 0.6 wide, spacing 0.045, scale 1/0.9 and height 10 give 13.83.
    return (static_cast<float>(n - 1) * m_spacing + sum) * m_scale * height;
}

void VTPolygonFont::GetTextExtent(VTVector& out, const VTString& text, float height) const {
    out.x = GetTextWidth(text, height);
    // With both 'g' and 'M' present this equals height, e.g. 0.9 / 0.9 * height.
    out.y = (m_ascent + m_descent) * height * m_scale;
    out.z = 0.0f;
}

void VTPolygonFont::DrawText(VTDrawContext* dc, const VTString& text, float height, float maxWidth) {
    const int n = text.GetLength();
    const float s = height * m_scale;
    // A non-positive or NaN scale draws nothing.
    if (n == 0 || !(s > 0.0f)) return;

    // Normalisation goes through the draw context's cache; without one it is
    // set directly.
    const bool normalizeWasOn = dc ? dc->GetCachedNormalize() == 1 : glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    if (dc)
        dc->SetNormalize(true);
    else
        glEnable(GL_NORMALIZE);
    const GLfloat normal[3] = {0.0f, 0.0f, 1.0f};
    // One +z normal serves every triangle; normalisation keeps it unit length under the scale.
    glNormal3fv(normal);
    glPushMatrix();
    // The scale puts everything after it in glyph units, where maxWidth is compared as maxWidth /
    // s.
    glScalef(s, s, s);

    const char* str = text.GetStr();
    float w = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int code = static_cast<unsigned char>(str[i]);
        float advance;
        if (code == '\n') {
            // A newline returns the pen to the line start and moves one line down; w tracks the
            // pen on the current line.
            glTranslatef(-w, -(m_ascent + m_descent), 0.0f);
            w = 0.0f;
            continue;
        }
        if (code == ' ') {
            advance = m_spacing + m_spaceWidth;
        } else {
            const Glyph* g = GetGlyph(code);
            if (!g) continue;
            // The first glyph that would pass maxWidth stops the whole text, later lines included.
            if (maxWidth > 0.0f && w + g->box.max.x > maxWidth / s) break;
            glBegin(GL_TRIANGLES);
            const float* v = g->triangles;
            // Each triangle takes 3 vertices of 3 floats, read in order from the stored array.
            for (int k = 0; k < g->triangleCount * 3; ++k, v += 3) glVertex3fv(v);
            glEnd();
            advance = m_spacing + g->box.max.x;
        }
        glTranslatef(advance, 0.0f, 0.0f);
        w += advance;
    }

    glPopMatrix();
    if (dc)
        dc->SetNormalize(normalizeWasOn);
    else if (!normalizeWasOn)
        glDisable(GL_NORMALIZE);
}

void VTPolygonFont::DrawText3D(VTDrawContext* dc, const VTVector& position, const VTVector& direction,
                               const VTVector& up, const VTString& text, float height, float maxWidth) {
    // Text runs along the direction, with up as the glyph y and their cross product as the glyph
    // normal.
    VTVector x = direction, y = up;
    x.Normalize();
    y.Normalize();
    const VTVector z = x.Cross(y);
    // The frame's axes as the matrix columns, the position as its origin.
    VTMatrix4 m;
    // The matrix is column-major as glMultMatrixf reads it: each axis is a column and the position
    // is the last.
    m[0] = x.x, m[1] = x.y, m[2] = x.z, m[3] = 0.0f;
    m[4] = y.x, m[5] = y.y, m[6] = y.z, m[7] = 0.0f;
    m[8] = z.x, m[9] = z.y, m[10] = z.z, m[11] = 0.0f;
    m[12] = position.x, m[13] = position.y, m[14] = position.z, m[15] = 1.0f;
    glPushMatrix();
    glMultMatrixf(&m[0]);
    DrawText(dc, text, height, maxWidth);
    glPopMatrix();
}

// ---------------------------------------------------------------------------
// Text on a bitmap

bool VTDrawTextOnBitmap(VTubyte* bits, int width, int height, size_t stride, const VTString& faceName,
                        int pixelHeight, const VTString& text, int placement, bool top, const VTColorUbyte& color,
                        const VTColorUbyte& background) {
    // Nothing is written for blank text, a bad size or a null buffer.
    if (!bits || width <= 0 || height <= 0 || pixelHeight < 1 || text.IsBlank()) return false;
    FT_Library library = FontLibrary();
    if (!library) return false;
    FcPattern* match = MatchFont(faceName, pixelHeight, false, false);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        ok = FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0;
    }
    FcPatternDestroy(match);
    // The face is closed on every exit that follows its opening.
    if (ok) ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) == 0;
    if (!ok) {
        if (face) FT_Done_Face(face);
        return false;
    }

    // One line: its width from the advances, its cell from the face.
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-metrics.descender + 63) >> 6);
    const char* characters = text.GetStr();
    int lineWidth = 0;
    // Characters that fail to load add nothing; advances are truncated to whole pixels.
    for (const char* c = characters; *c; ++c)
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT) == 0)
            lineWidth += static_cast<int>(face->glyph->advance.x >> 6);
    // Placement 0 centres, 2 right-aligns and any other value left-aligns; a line wider than the
    // bitmap starts at a negative x and is clipped by put.
    int x = placement == 0 ? (width - lineWidth) / 2 : placement == 2 ? width - lineWidth : 0;
    // Rows of the bitmap count from the bottom.
    const int baseline = top ? height - ascent : descent;

    // Pixels outside the bitmap are skipped; each pixel is three bytes, blue first, with rows
    // stride bytes apart.
    auto put = [&](int px, int py, const VTColorUbyte& c) {
        if (px < 0 || px >= width || py < 0 || py >= height) return;
        VTubyte* p = bits + static_cast<size_t>(py) * stride + static_cast<size_t>(px) * 3;
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
    };
    // The opaque background behind the line.
    for (int py = baseline - descent; py < baseline + ascent; ++py)
        for (int px = x; px < x + lineWidth; ++px) put(px, py, background);
    for (const char* c = characters; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column)
                if (line[column >> 3] & (0x80 >> (column & 7)))
                    put(x + glyph->bitmap_left + static_cast<int>(column),
                        baseline + glyph->bitmap_top - 1 - static_cast<int>(row), color);
        }
        // The pen moves by the truncated advance, the same as in the width measure.
        x += static_cast<int>(glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
    return true;
}
