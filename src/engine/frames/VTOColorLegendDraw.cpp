// Drawing of a colour legend: a vertical bar with its description above it,
// boxes for the undefined, above and below colours, value texts or level
// names beside it, tick marks and the filter range of the result. Everything
// is drawn in pixels inside the draw context's 2D projection. A legend drawn
// the same way twice in a row is kept as a display list of the render
// context and replayed while nothing it depends on changes.
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "VTOColorLegend.h"
#include "VTOContextObjectCache.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTORenderContext.h"
#include "VTONumeric.h"
#include "VTOResultSettings.h"
#include "VTOSystem.h"

namespace {

// Each box is drawn 16 px high but takes 20 px off the bar, so a 4 px gap separates a box from the
// bar or from the next box.
const float kBoxHeight = 16.0f;
const float kBoxStep = 20.0f;

// A null string, an empty one, or one made only of spaces, tabs, carriage returns and newlines
// counts as blank. Blank texts are never drawn, and blank level names make result levels show
// values instead.
bool IsBlank(const VTString& text) {
    const char* s = text.GetStr();
    if (!s) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Draws the four edges as a closed loop in the current colour, so it must be called outside any
// open glBegin/glEnd pair.
void OutlineRect(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Each call is its own glBegin/glEnd pair, so it cannot be used inside the open GL_QUADS batches
// below.
void Line(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

// Where ticks and texts stand beside the bar for the column of the legend.
struct TickLayout {
    float tickX0;
    float tickX1;
    float textX;
    int hAlign;
    // On the left side the ticks run from the bar's right edge outward by a quarter of its width,
    // and texts start half a width beyond it. For x0=10 and x1=30, w is 20, the ticks span 30..35
    // and the text anchor is 40. Otherwise the ticks span 5..10 and the anchor is 2, with
    // alignment code 3.
    TickLayout(const VTFloatRect& bar, bool onLeftSide) {
        const float w = bar.x1 - bar.x0;
        if (onLeftSide) {
            tickX0 = bar.x1;
            tickX1 = bar.x1 + 0.25f * w;
            textX = bar.x1 + 0.5f * w;
            hAlign = 1;
        } else {
            tickX0 = bar.x0 - 0.25f * w;
            tickX1 = bar.x0;
            textX = bar.x0 - 0.4f * w;
            hAlign = 3;
        }
    }
};

// Appends the raw bytes of the value. Two keys therefore match only when every byte matches:
// pointers compare by address, and floats compare by bit pattern.
template <class T>
void PutKey(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes before the characters, so "ab" followed by "c" gives a different key from "a"
// followed by "bc".
void PutKey(std::string& key, const VTString& text) {
    const int n = text.GetLength();
    PutKey(key, n);
    if (n > 0) key.append(text.GetStr(), size_t(n));
}

// Only the three channels go into the key; any alpha is appended separately by the caller.
void PutKey(std::string& key, const VTColorUbyte& c) {
    PutKey(key, c.red);
    PutKey(key, c.green);
    PutKey(key, c.blue);
}

// The legends drawn in one render context, each as the display list of its
// last drawing. A legend's entry holds the key of that drawing (the legend's
// content, the arguments, the font, and the context's cached state at the
// start) and, once the same key came twice in a row, the list and the
// cached state it leaves. The first drawing of a key is immediate: it also
// makes the glyphs and textures the list will call.
class VTLegendDrawLists : public VTContextObject {
public:
    // MAX_ENTRIES caps how many legends one context remembers at 16; Add evicts the oldest entry
    // when a seventeenth arrives.
    enum { TYPE_CODE = 8132, KEY = 0, MAX_ENTRIES = 16 };

    VTLegendDrawLists() : VTContextObject(KEY, VTString("LegendDrawLists")) {}
    ~VTLegendDrawLists() override {}

    // The lists are deleted while their context is current, else forgotten.
    void ReleaseContext(VTRenderContext* rc) override {
        if (rc && rc->IsCurrent())
            for (const Entry& entry : m_entries)
                if (entry.list != 0) glDeleteLists(entry.list, 1);
        // The entries are cleared in both cases, so no list name outlives the context it was made
        // in.
        m_entries.clear();
    }
    // The names of another context mean nothing in the new one.
    void AttachContext(VTRenderContext*) override { m_entries.clear(); }
    int GetType() const override { return TYPE_CODE; }

    // Counts only entries that hold a compiled list; a legend drawn just once has a key but no
    // list and is not counted.
    int GetNumLists() const {
        int n = 0;
        for (const Entry& entry : m_entries) n += entry.list != 0 ? 1 : 0;
        return n;
    }

    // Draw has three paths. The same key with a list replays the list. The same key without a list
    // is the second identical drawing in a row, so it is compiled. Any other key, or a new legend,
    // drops the old list, stores the new key and draws immediately. A legend is thus compiled only
    // on its second consecutive identical drawing.
    template <class DrawNow>
    bool Draw(VTDrawContext* dc, const VTColorLegend* legend, std::string& key, VTBitmapFont* font, DrawNow drawNow) {
        Entry* entry = Find(legend);
        if (entry && entry->key == key) {
            if (entry->list != 0) {
                glCallList(entry->list);
                // glCallList changes GL state behind the draw context's cache, so the cache is set
                // to the state recorded after compiling to keep it in step with GL.
                dc->SetCachedDrawState(entry->exitState);
                return entry->result;
            }
            return Compile(dc, *entry, font, drawNow);
        }
        if (!entry) entry = Add(legend);
        if (entry) {
            if (entry->list != 0) glDeleteLists(entry->list, 1);
            entry->list = 0;
            // Swapping hands the key over without copying it; the caller's string receives the
            // previous key, and the caller discards it.
            entry->key.swap(key);
        }
        return drawNow();
    }

private:
    // legend identifies a legend by address only; list 0 means no list is compiled; exitState and
    // result are valid only while list is nonzero.
    struct Entry {
        const VTColorLegend* legend;
        std::string key;
        GLuint list;
        VTDrawContext::CachedDrawState exitState;
        bool result;
    };

    // Linear search by address over at most MAX_ENTRIES entries.
    Entry* Find(const VTColorLegend* legend) {
        for (Entry& entry : m_entries)
            if (entry.legend == legend) return &entry;
        return nullptr;
    }

    // Eviction removes the front entry, which is the oldest one added, and deletes its list first
    // so the GL name is not leaked.
    Entry* Add(const VTColorLegend* legend) {
        if (m_entries.size() >= MAX_ENTRIES) {
            if (m_entries.front().list != 0) glDeleteLists(m_entries.front().list, 1);
            m_entries.erase(m_entries.begin());
        }
        Entry entry;
        entry.legend = legend;
        entry.list = 0;
        entry.exitState = VTDrawContext::CachedDrawState();
        entry.result = false;
        m_entries.push_back(entry);
        return &m_entries.back();
    }

    // Compiles the drawing without running it, then replays it from the
    // state it was compiled from. A drawing that could not be compiled whole
    // (no list, a list already being compiled, a glyph that had to be made
    // or released meanwhile) is drawn immediately instead.
    template <class DrawNow>
    bool Compile(VTDrawContext* dc, Entry& entry, VTBitmapFont* font, DrawNow drawNow) {
        // A nonzero GL_LIST_INDEX means a caller is already compiling a list. glNewList cannot
        // nest, so the drawing goes straight into the caller's list instead.
        GLint compiling = 0;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        if (compiling != 0) return drawNow();
        const GLuint list = glGenLists(1);
        if (list == 0) return drawNow();
        // GL_COMPILE executes nothing, yet the draw context updates its cache as if commands ran.
        // The state from before compiling is kept so that the cache can be put back to match the
        // unchanged GL state.
        const VTDrawContext::CachedDrawState entryState = dc->GetCachedDrawState();
        const unsigned glyphStamp = font ? font->GetGlyphStamp() : 0;
        glNewList(list, GL_COMPILE);
        const bool result = drawNow();
        glEndList();
        const VTDrawContext::CachedDrawState exitState = dc->GetCachedDrawState();
        dc->SetCachedDrawState(entryState);
        // A changed glyph stamp means the font made or released glyph lists during compilation,
        // which the list may refer to. Clearing the key makes the next drawing store a fresh key
        // and draw immediately, and the third one compiles again. Nothing was drawn under
        // GL_COMPILE, so this call draws now.
        if (font && font->GetGlyphStamp() != glyphStamp) {
            glDeleteLists(list, 1);
            entry.key.clear();
            return drawNow();
        }
        entry.list = list;
        entry.exitState = exitState;
        entry.result = result;
        // The list was only compiled, not executed, so it is called once here to actually put the
        // legend on screen.
        glCallList(list);
        dc->SetCachedDrawState(exitState);
        return result;
    }

    std::vector<Entry> m_entries;
};

}  // namespace

// Only looks up the context object and never creates one, so it returns 0 before the first
// cacheable legend is drawn.
int VTGetNumLegendDrawLists(const VTDrawContext* dc) {
    const VTLegendDrawLists* lists = VTFindContextObject<VTLegendDrawLists>(dc);
    return lists ? lists->GetNumLists() : 0;
}

// Appends, in a fixed order, every input of the drawing listed below as one byte string. Draw
// compares whole keys, so changing any one of these inputs forces a fresh immediate drawing.
void VTColorLegend::AppendDrawKey(std::string& key, VTDrawContext* dc, const float position[2], const float size[2],
                                  const VTScalarSettings* settings, const VTubyte* textColor, bool onLeftSide) const {
    PutKey(key, position[0]);
    PutKey(key, position[1]);
    PutKey(key, size[0]);
    PutKey(key, size[1]);
    for (int i = 0; i < 3; ++i) PutKey(key, textColor[i]);
    PutKey(key, onLeftSide);
    // The presence flag comes before the settings fields, so a null settings pointer never gives
    // the same bytes as a present one.
    PutKey(key, settings != nullptr);
    if (settings) {
        PutKey(key, settings->GetShowFilterRange());
        PutKey(key, settings->GetInvertedFiltering());
        PutKey(key, settings->GetVisibleRange().min);
        PutKey(key, settings->GetVisibleRange().max);
    }
    // The context: the legend font and its glyph lists, the number format,
    // the window's height, the texture the fringe colours come from, and
    // the cached state the drawing starts from.
    VTBitmapFont* font = dc->GetFont(0);
    PutKey(key, font);
    if (font) {
        PutKey(key, font->GetGlyphStamp());
        PutKey(key, font->GetFaceName());
        PutKey(key, font->GetSize());
        PutKey(key, font->GetFlags());
        PutKey(key, font->GetRotateVerticalGlyphs());
    }
    PutKey(key, dc->GetNumberFormat());
    // Only whether the viewport height is below 1 goes into the key, which matches the early
    // return in DrawTickMarks; the height itself is not keyed.
    PutKey(key, dc->GetViewport()[3] < 1);
    const VTFrameSetDisplayLists* lists = dc->GetCurrentFrameSetDisplayLists();
    PutKey(key, lists);
    if (lists) {
        VTDisplayListArray& textures = const_cast<VTFrameSetDisplayLists*>(lists)->GetLegendTextures();
        // An out-of-range handler index puts texture ID 0 and false into the key instead of
        // reading past the array.
        const bool has = m_handlerIndex >= 0 && m_handlerIndex < textures.GetNumLists();
        PutKey(key, has ? textures.GetID(m_handlerIndex) : 0u);
        PutKey(key, has && textures.IsDisplayListMode());
    }
    const VTDrawContext::CachedDrawState state = dc->GetCachedDrawState();
    PutKey(key, state.states);
    PutKey(key, state.pointSize);
    PutKey(key, state.lineWidth);
    PutKey(key, state.colorMaterialMode);
    PutKey(key, state.depthFunc);
    PutKey(key, state.lineStipple);
    PutKey(key, state.polygonStipple);
    PutKey(key, state.textureBound);
    PutKey(key, state.lastTextureName);
    PutKey(key, state.lastTextureIsList);

    // The legend.
    PutKey(key, m_kind);
    PutKey(key, m_legendMode);
    PutKey(key, m_range.min);
    PutKey(key, m_range.max);
    PutKey(key, m_numColors);
    PutKey(key, m_texturedFringes);
    PutKey(key, m_handlerIndex);
    PutKey(key, m_drawUndefined);
    PutKey(key, m_drawAboveBelow);
    PutKey(key, m_undefinedText);
    PutKey(key, m_aboveText);
    PutKey(key, m_belowText);
    PutKey(key, m_description);
    PutKey(key, m_undefinedColor);
    PutKey(key, m_belowColor);
    PutKey(key, m_aboveColor);
    PutKey(key, m_belowAlpha);
    PutKey(key, m_aboveAlpha);
    PutKey(key, m_maxDrawLevels);
    PutKey(key, m_maxTickMarks);
    PutKey(key, m_minTickTextDistance);
    PutKey(key, m_drawTickMarks);
    PutKey(key, m_logarithmic);
    PutKey(key, m_scaleFirstDegree);
    PutKey(key, m_scaleConstant);
    // The table entries drawn: the undefined, below and above boxes, the
    // first and the last step.
    const int ends[5] = {0, 1, 2, 3, m_numColors + 2};
    for (int i : ends) {
        PutKey(key, TableColor(i));
        float s = 0.0f, t = 0.0f;
        GetTexCoord(i, &s, &t);
        PutKey(key, s);
        PutKey(key, t);
        PutKey(key, m_pTexCoords[i]);
    }
    const int numLevels = GetNumLevels();
    PutKey(key, numLevels);
    for (int j = 0; j < numLevels; ++j) {
        const VTColorLegendLevel* level = GetLevel(j);
        // A presence flag is keyed for each level, so a null level gives different bytes from a
        // present one.
        PutKey(key, level != nullptr);
        if (!level) continue;
        PutKey(key, level->topColor);
        PutKey(key, level->topAlpha);
        PutKey(key, level->bottomColor);
        PutKey(key, level->bottomAlpha);
        PutKey(key, level->range.min);
        PutKey(key, level->range.max);
        PutKey(key, level->size);
        PutKey(key, level->levelID);
        PutKey(key, level->name);
    }
}

// Item-colour and part legends never get these boxes. Mode 1 always draws them and modes other
// than 1 and 2 never do. Mode 2 draws them only when the below colour differs from the first step
// (index 3) or the above colour differs from the last (index n+2). With n=5 those are entries 3
// and 7.
bool VTColorLegend::ShouldDrawAboveBelow() const {
    if (m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS) return false;
    if (m_drawAboveBelow == 1) return true;
    if (m_drawAboveBelow != 2) return false;
    if (!m_pColorTable || m_numColors < 1) return false;
    const VTColorUbyte& first = m_pColorTable[3];
    const VTColorUbyte& last = m_pColorTable[m_numColors + 2];
    return !(m_belowColor == first) || !(m_aboveColor == last);
}

// Goes through Draw rather than DrawImmediate, so drawings at the stored position and size are
// cached too.
bool VTColorLegend::DrawAtOwnPosition(VTDrawContext* dc, const VTScalarSettings* settings, const VTubyte* textColor,
                                      bool onLeftSide) {
    return Draw(dc, m_drawPosition, m_drawSize, settings, textColor, onLeftSide);
}

// The box is filled with one colour: one texture coordinate for the whole box with textured
// fringes, else the table colour at alpha 255. The outline is drawn untextured in the text colour.
// Text starts one ascent to the right of the box and is centred on its middle, so a box spanning y
// 100..116 puts it at y 108.
void VTColorLegend::DrawLevelBox(VTDrawContext* dc, const VTFloatRect& box, const VTubyte* textColor, int colorIndex,
                                 const VTString& text) {
    dc->BindFrameSetTexture(m_texturedFringes, m_handlerIndex);
    if (m_texturedFringes) {
        float s = 0.0f, t = 0.0f;
        GetTexCoord(colorIndex, &s, &t);
        glTexCoord2f(s, t);
    } else {
        SetGLColor(colorIndex, 255);
    }
    glRectf(box.x0, box.y0, box.x1, box.y1);
    dc->SetTexture2D(false);
    dc->SetColor3ub(textColor);
    OutlineRect(box.x0, box.y0, box.x1, box.y1);
    if (IsBlank(text)) return;
    VTBitmapFont* font = dc->GetFont(0);
    if (!font) return;
    font->DrawText(box.x1 + float(font->GetAscent()), box.y1 - (box.y1 - box.y0) * 0.5f, text, 1, 2, -1, nullptr,
                   false, m_textContrast);
}

void VTColorLegend::DrawTickMarks(VTDrawContext* dc, const VTFloatRect& bar, const VTubyte* textColor, float scale,
                                  bool onLeftSide) {
    const float min = m_range.min;
    const float max = m_range.max;
    const float L = max - min;
    // An empty or inverted range, or a NaN one, has no ticks, and the negated test also avoids
    // dividing by L below.
    if (!(L > 0.0f)) return;
    // The spacing u comes from VTNiceNumber applied to the range divided by the tick count, with
    // 10 used when m_maxTickMarks is not positive. c bounds how many steps each loop may take.
    const float u = VTNiceNumber(L / float(m_maxTickMarks > 0 ? m_maxTickMarks : 10));
    if (std::fabs(u) < 1e-30f) return;
    const int c = VTSafeDivInt(L, u);
    if (dc->GetViewport()[3] < 1) return;
    const float H = bar.y1 - bar.y0;
    VTBitmapFont* font = dc->GetFont(0);
    // Texts are lowered by half the scaled ascent so that they sit roughly centred on their tick.
    const float s = font ? float(font->GetAscent()) * scale * 0.5f : 0.0f;
    const TickLayout layout(bar, onLeftSide);
    dc->SetColor3ub(textColor);

    auto drawText = [&](float y, float value) {
        if (!font) return;
        VTString text;
        FormatValue(text, dc, value, VTString());
        font->DrawText(layout.textX, y - s, text, layout.hAlign, 3, -1, nullptr, false, m_textContrast);
    };
    // A tick gets its text only when its baseline lies more than m_minTickTextDistance above the
    // last drawn text (previous) and below upper. This keeps labels from crowding each other and
    // the end labels drawn last.
    float previous = bar.y0;
    float upper = bar.y1;
    auto tick = [&](float t) -> float {
        // Linear mapping: with min -50, max 50, bar.y0 100 and H 200, t=0 lands at y 200.
        const float y = bar.y0 + (t - min) / L * H;
        Line(layout.tickX0, y, layout.tickX1, y);
        const float baseline = y - s;
        if (m_minTickTextDistance < baseline - previous && m_minTickTextDistance < upper - baseline) {
            drawText(y, t);
            previous = baseline;
        }
        return y;
    };

    // For a range of one sign, ticks start at the first multiple of u at or above min, skip one
    // within 0.3u of min, and stop 0.3u short of max. With u=10, no inner tick comes within 3 of
    // either end.
    if ((min > 0.0f && max > 0.0f) || (min < 0.0f && max < 0.0f)) {
        float t = float(VTSafeDivInt(min, u)) * u;
        if (min > t) t += u;
        if (min + 0.3f * u > t) t += u;
        for (int k = 0; k < c && t < max - 0.3f * u; ++k, t += u) tick(t);
    } else {
        float t = 0.0f;
        float zeroY = bar.y0 + (0.0f - min) / L * H;
        for (int k = 0; k < c && std::fabs(t) < max - 0.2f * u; ++k, t += u) {
            const float y = tick(t);
            if (k == 0) zeroY = y;
        }
        const int kDown = VTSafeDivInt(std::fabs(min), u);
        t = -float(kDown) * u;
        if (min > t) t += u;
        if (min + 0.2f * u > t) t += u;
        // The negative ticks run upward from the lowest multiple and stop 0.2u below zero, so zero
        // is not drawn twice. The spacing test is reset to the bar's bottom and capped at zeroY,
        // which keeps negative labels clear of the zero label.
        previous = bar.y0;
        upper = zeroY;
        for (int k = 0; k < kDown && t < -0.2f * u; ++k, t += u) tick(t);
    }
    // The end ticks with the range's own values.
    Line(layout.tickX0, bar.y0, layout.tickX1, bar.y0);
    Line(layout.tickX0, bar.y1, layout.tickX1, bar.y1);
    drawText(bar.y0, min);
    drawText(bar.y1, max);
}

// Shades the part of the bar outside the visible range with 50% dark grey, or the part inside it
// when filtering is inverted. Magenta bars 2*scale px to each side mark every limit that lies
// within the legend range.
void VTColorLegend::DrawFilterRange(VTDrawContext* dc, const VTFloatRect& bar, const VTScalarSettings& settings,
                                    float scale) {
    if (!settings.GetShowFilterRange()) return;
    const float min = m_range.min;
    const float max = m_range.max;
    if (!(max - min > 0.0f)) return;
    const VTFloatRange& visible = settings.GetVisibleRange();
    const float H = bar.y1 - bar.y0;
    auto toY = [&](float v) {
        float y;
        // The logarithmic mapping needs both min and v positive. A log scale with v at most 0 maps
        // to the bottom, and one with min at most 0 falls back to the linear mapping. Linear
        // example: min 0, max 10, bar.y0 100, H 200, v 2.5 gives y 150.
        if (m_logarithmic && min > 0.0f && v > 0.0f) {
            const float lmin = std::log10(min), lmax = std::log10(max);
            y = lmax > lmin ? bar.y0 + H * (std::log10(v) - lmin) / (lmax - lmin) : bar.y0;
        } else if (m_logarithmic && v <= 0.0f) {
            y = bar.y0;
        } else {
            y = bar.y0 + H * (v - min) / (max - min);
        }
        if (y < bar.y0) y = bar.y0;
        if (y > bar.y1) y = bar.y1;
        return y;
    };
    const float ymin = toY(visible.min);
    const float ymax = toY(visible.max);
    dc->SetBlending(true);
    glColor4f(0.1f, 0.1f, 0.1f, 0.5f);
    if (settings.GetInvertedFiltering()) {
        glRectf(bar.x0, ymin, bar.x1, ymax);
    } else {
        glRectf(bar.x0, bar.y0, bar.x1, ymin);
        glRectf(bar.x0, ymax, bar.x1, bar.y1);
    }
    // Blending is switched off again before the markers, so they are drawn opaque.
    dc->SetBlending(false);
    glColor3ub(255, 0, 255);
    const float d = 2.0f * scale;
    if (visible.min >= min) {
        // Each marker is clipped to the bar, so a limit at an end shows only half its height.
        const float lo = ymin - d < bar.y0 ? bar.y0 : ymin - d;
        glRectf(bar.x0, lo, bar.x1, ymin + d);
    }
    if (visible.max <= max) {
        const float hi = ymax + d > bar.y1 ? bar.y1 : ymax + d;
        glRectf(bar.x0, ymax - d, bar.x1, hi);
    }
}

bool VTColorLegend::Draw(VTDrawContext* dc, const float position[2], const float size[2],
                         const VTScalarSettings* settings, const VTubyte* textColor, bool onLeftSide) {
    // These are the same guards as in DrawImmediate. A refused legend returns false before any key
    // is built or any context object is made.
    if (!dc || GetNumLevels() <= 0 || !m_pColorTable || !m_pTexCoords) return false;
    static const VTubyte kBlack[3] = {0, 0, 0};
    if (!textColor) textColor = kBlack;
    // Texts in contrast read the pixels under them, which a list cannot
    // keep; a derived legend's own drawing has inputs the key does not know.
    const bool cacheable = !m_textContrast && typeid(*this) == typeid(VTColorLegend) && dc->GetRenderContext();
    // The list store is created in the context on the first cacheable drawing; when there is none,
    // every drawing is immediate.
    VTLegendDrawLists* lists = cacheable ? VTGetOrAddContextObject<VTLegendDrawLists>(dc) : nullptr;
    if (!lists) return DrawImmediate(dc, position, size, settings, textColor, onLeftSide);
    std::string key;
    // The full key is built on every call, including replays, because only the whole key shows
    // that nothing has changed.
    AppendDrawKey(key, dc, position, size, settings, textColor, onLeftSide);
    return lists->Draw(dc, this, key, dc->GetFont(0),
                       [&] { return DrawImmediate(dc, position, size, settings, textColor, onLeftSide); });
}

// Layout runs from the top down: description lines, the undefined box, then the above box at the
// top and the below box at the bottom, and the bar fills the rest. For position (10,20), size
// (40,300) and two description lines of 15 px, the bar's top falls to 290. The undefined box is
// 274..290, leaving the top at 270. The above box is 254..270 and the below box 20..36, so the bar
// spans 40..250.
bool VTColorLegend::DrawImmediate(VTDrawContext* dc, const float position[2], const float size[2],
                                  const VTScalarSettings* settings, const VTubyte* textColor, bool onLeftSide) {
    if (!dc || GetNumLevels() <= 0 || !m_pColorTable || !m_pTexCoords) return false;
    static const VTubyte kBlack[3] = {0, 0, 0};
    if (!textColor) textColor = kBlack;
    const float x = position[0], y = position[1], w = size[0], h = size[1];
    VTFloatRect bar(x, y, x + w, y + h);

    // Depth testing and writing are off so the legend draws over the scene; both are set back to
    // true at the end, whatever they were before.
    dc->SetDepthTest(false);
    dc->SetDepthMask(false);
    dc->SetLighting(false);
    dc->SetLineSmooth(false);
    dc->SetSmoothShading(true);
    dc->SetLineWidth(1);

    VTBitmapFont* font = dc->GetFont(0);
    if (!IsBlank(m_description) && font) {
        dc->SetTexture2D(false);
        // Line spacing is the height of "X" plus 3 px.
        const float lineHeight = float(font->GetTextHeight(VTString("X")) + 3);
        dc->SetColor3ub(textColor);
        VTStringArray lines;
        int numLines = 0;
        const char* p = m_description.GetStr();
        // The description is split on '\n', and line k is drawn k line heights below the top. A
        // trailing newline adds no line, but "a\n\nb" counts an empty middle line, which still
        // moves the bar down.
        while (p && *p) {
            const char* e = p;
            while (*e && *e != '\n') ++e;
            const VTString line = VTString(p).Left(int(e - p));
            font->DrawText(onLeftSide ? x : x + w, y + h - float(numLines) * lineHeight, line, onLeftSide ? 1 : 3, 2,
                           -1, nullptr, true, m_textContrast);
            ++numLines;
            p = *e ? e + 1 : e;
        }
        bar.y1 -= float(numLines) * lineHeight;
    }

    if (m_texturedFringes) dc->SetTextureModulate(false);

    // Only result legends get the undefined box, drawn with table index 0.
    if (m_kind == KIND_RESULT && m_drawUndefined) {
        DrawLevelBox(dc, VTFloatRect(bar.x0, bar.y1 - kBoxHeight, bar.x1, bar.y1), textColor, 0, m_undefinedText);
        bar.y1 -= kBoxStep;
    }
    if (ShouldDrawAboveBelow()) {
        const VTFloatRect above(bar.x0, bar.y1 - kBoxHeight, bar.x1, bar.y1);
        const VTFloatRect below(bar.x0, bar.y0, bar.x1, bar.y0 + kBoxHeight);
        bar.y1 -= kBoxStep;
        bar.y0 += kBoxStep;
        // The above box uses table index 2 and the below box index 1.
        DrawLevelBox(dc, above, textColor, 2, m_aboveText);
        DrawLevelBox(dc, below, textColor, 1, m_belowText);
    }

    const float H = bar.y1 - bar.y0;
    const int n = m_numColors;
    if (m_legendMode == MODE_INTERPOLATED) {
        if (HasTransparency()) glColor3ub(0, 0, 0);
        // The textured bar is one quad. Its bottom uses s from m_pTexCoords[3] and its top the
        // coordinates of step n+2, so the texture supplies every colour in between.
        if (m_texturedFringes) {
            dc->BindFrameSetTexture(true, m_handlerIndex);
            float sTop = 0.0f, tTop = 0.0f;
            GetTexCoord(n + 2, &sTop, &tTop);
            glBegin(GL_QUADS);
            glTexCoord2f(m_pTexCoords[3], 0.0125f);
            glVertex2f(bar.x0, bar.y0);
            glVertex2f(bar.x1, bar.y0);
            glTexCoord2f(sTop, tTop);
            glVertex2f(bar.x1, bar.y1);
            glVertex2f(bar.x0, bar.y1);
            glEnd();
            dc->SetTexture2D(false);
        } else {
            const float L = m_range.max - m_range.min;
            glBegin(GL_QUADS);
            for (int j = 0; j < GetNumLevels(); ++j) {
                const VTColorLegendLevel* level = GetLevel(j);
                if (!level) continue;
                // Each level's range is mapped linearly onto the bar. When the legend range is
                // empty, each level spans the whole bar.
                const float yb = L > 0.0f ? bar.y0 + H * (level->range.min - m_range.min) / L : bar.y0;
                const float yt = L > 0.0f ? bar.y0 + H * (level->range.max - m_range.min) / L : bar.y1;
                glColor3ub(level->bottomColor.red, level->bottomColor.green, level->bottomColor.blue);
                glVertex2f(bar.x0, yb);
                glVertex2f(bar.x1, yb);
                glColor3ub(level->topColor.red, level->topColor.green, level->topColor.blue);
                glVertex2f(bar.x1, yt);
                glVertex2f(bar.x0, yt);
            }
            glEnd();
        }
        if (settings) DrawFilterRange(dc, bar, *settings, 1.0f);
        if (m_drawTickMarks) DrawTickMarks(dc, bar, textColor, 1.0f, onLeftSide);
    } else {
        const TickLayout layout(bar, onLeftSide);
        const bool listKind = m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS;
        const int total = GetNumLevels();
        // Item-colour and part lists show at most m_maxDrawLevels bands once there are that many
        // levels. With 50 levels and a limit of 20, 20 bands are drawn and the last is labelled
        // "... #50".
        const int dc_ = (listKind && m_maxDrawLevels > 0 && total >= m_maxDrawLevels) ? m_maxDrawLevels : total;
        const bool transparent = HasTransparency();
        // Transparent bands are blended over a black backing rectangle of the whole bar.
        if (transparent) {
            dc->SetBlending(true);
            glColor3ub(0, 0, 0);
            glRectf(bar.x0, bar.y0, bar.x1, bar.y1);
        }
        // Bands are sized by level size unless the scale is logarithmic or the total is not
        // positive, in which case they are equal. With H 200 and sizes 1 and 3 the bands are 50
        // and 150 px.
        const float T = GetTotalLevelSize(m_kind != KIND_RESULT);
        std::vector<float> bandTop;
        std::vector<float> bandBottom;
        float S = 0.0f;
        glBegin(GL_QUADS);
        for (int j = 0; j < dc_; ++j) {
            const VTColorLegendLevel* level = GetLevel(j);
            float yb, yt;
            if (m_logarithmic || !(T > 0.0f)) {
                yb = bar.y0 + H * float(j) / float(dc_);
                yt = bar.y0 + H * float(j + 1) / float(dc_);
            } else {
                const float sj = GetLevelSize(j);
                yb = bar.y0 + H * S / T;
                yt = bar.y0 + H * (S + sj) / T;
                S += sj;
            }
            // Band edges are stored even for null levels, so the label loop below can index them
            // by j.
            bandBottom.push_back(yb);
            bandTop.push_back(yt);
            if (!level) continue;
            glColor4f(level->bottomColor.red / 255.0f, level->bottomColor.green / 255.0f,
                      level->bottomColor.blue / 255.0f, level->bottomAlpha / 255.0f);
            glVertex2f(bar.x0, yb);
            glVertex2f(bar.x1, yb);
            glColor4f(level->topColor.red / 255.0f, level->topColor.green / 255.0f, level->topColor.blue / 255.0f,
                      level->topAlpha / 255.0f);
            glVertex2f(bar.x1, yt);
            glVertex2f(bar.x0, yt);
        }
        glEnd();
        if (transparent) dc->SetBlending(false);
        dc->SetColorMaterial(true);
        dc->SetColor3ub(textColor);
        auto text = [&](float ty, const VTString& t) {
            if (font) font->DrawText(layout.textX, ty, t, layout.hAlign, 2, -1, nullptr, false, m_textContrast);
        };
        Line(bar.x0, bar.y0, bar.x1, bar.y0);
        Line(layout.tickX0, bar.y0, layout.tickX1, bar.y0);
        const VTColorLegendLevel* first = GetLevel(0);
        // An unnamed first level of a result legend shows the range minimum at the bottom edge.
        // Unnamed result levels below it show their upper value at their top edge, using the
        // spacing test, except the last one, which is always labelled.
        if (m_kind == KIND_RESULT && first && IsBlank(first->name)) {
            VTString t;
            FormatValue(t, dc, m_range.min, VTString());
            text(bar.y0, t);
        }
        float lastTextY = bar.y0;
        for (int j = 0; j < dc_; ++j) {
            const VTColorLegendLevel* level = GetLevel(j);
            const float g = bandTop[size_t(j)];
            if (level) {
                if (m_kind == KIND_RESULT && IsBlank(level->name)) {
                    if ((m_minTickTextDistance < g - lastTextY && m_minTickTextDistance < bar.y1 - g) ||
                        j == dc_ - 1) {
                        VTString t;
                        FormatValue(t, dc, level->range.max, VTString());
                        text(g, t);
                        lastTextY = g;
                    }
                } else {
                    VTString t;
                    // Other levels are labelled at the middle of their band: the overflow marker
                    // on the last band of a cut list, else the name, or the level ID when the name
                    // is blank.
                    if (listKind && total > dc_ && j == dc_ - 1)
                        t = VTStringFormat("... #%d", total);
                    else if (IsBlank(level->name))
                        t = VTStringFormat("%d", level->levelID);
                    else
                        t = level->name;
                    text(0.5f * (bandBottom[size_t(j)] + g), t);
                }
            }
            // Every band top gets a separator and a tick, including the bands of null levels.
            Line(bar.x0, g, bar.x1, g);
            Line(layout.tickX0, g, layout.tickX1, g);
        }
        if (settings) DrawFilterRange(dc, bar, *settings, 1.0f);
    }

    dc->SetColor3ub(textColor);
    // Only the final bar is outlined, after the description and the boxes have taken their space
    // from it.
    OutlineRect(bar.x0, bar.y0, bar.x1, bar.y1);
    dc->SetDepthTest(true);
    dc->SetDepthMask(true);
    return true;
}
