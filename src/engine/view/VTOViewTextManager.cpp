/*
 * Holds the settings of text boxes drawn over a view, copies them to and from property groups, and
 * draws them in 2D pixel coordinates. The manager owns its items in an ID array. Draw puts the
 * draw context into 2D mode with depth test and lighting off, then draws each item in turn. For
 * each item, MeasureItem splits the text into lines and measures them in the item's font, and
 * BoxSize adds margins and line spacing. GetAnchorPosition places the box at one of nine bases,
 * and the item's offsets then shift it. GetBoxSize uses the same measuring path, so the sizes it
 * reports match the drawn boxes.
 */
#include "VTOViewTextManager.h"

#include <GL/gl.h>

#include "VTOAPIProperties.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOFont.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

VTViewTextItemIDArray::~VTViewTextItemIDArray() {}

// Defaults are base 2, an opaque background of (1, 1, 0), a black text colour, and both background
// and border drawn.
VTViewTextItem::VTViewTextItem()
    : m_text("N/A"),
      m_iID(-1),
      m_bVisible(true),
      m_textColor(0, 0, 0),
      m_iPositionBase(2),
      m_iOffsetX(0),
      m_iOffsetY(0),
      m_bDrawBackground(true),
      m_backgroundColor{1.0f, 1.0f, 0.0f, 1.0f},
      m_bDrawBorder(true),
      m_borderColor(255, 255, 255),
      m_iTextMargin(3),
      m_iLineSpacing(2),
      m_iFontType(2) {}

// Walks every property in the group, skipping null values and ignoring unknown IDs, so a partial
// group changes only the fields it carries; returns true for any non-null group.
bool VTViewTextItem::ApplyPropertyGroup(const VTPropertyGroup* group) {
    if (!group) return false;
    for (int i = 0; i < group->GetNumProperties(); ++i) {
        const VTPropertyValue* value = group->GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PS_VT_TEXT: {
                const VTString text = value->GetString();
                if (text.Compare(m_text) != 0) m_text = text;
                break;
            }
            case VT_PB_VT_VISIBLE: m_bVisible = value->GetBool(); break;
            case VT_PC_VT_TEXT_COLOR: m_textColor = value->GetColor(); break;
            case VT_PI_VT_POSITION_BASE: m_iPositionBase = value->GetInt(); break;
            case VT_PI_VT_POSITION_OFFSET_X: m_iOffsetX = value->GetInt(); break;
            case VT_PI_VT_POSITION_OFFSET_Y: m_iOffsetY = value->GetInt(); break;
            case VT_PB_VT_DRAW_BACKGROUND: m_bDrawBackground = value->GetBool(); break;
            // The float4 components map to the RGBA array in x, y, z, w order, the same order
            // GetPropertyGroup writes them back.
            case VT_PT_VT_BACKGROUND_COLOR: {
                const VTVector4 c = value->GetFloat4();
                m_backgroundColor[0] = c.x;
                m_backgroundColor[1] = c.y;
                m_backgroundColor[2] = c.z;
                m_backgroundColor[3] = c.w;
                break;
            }
            case VT_PB_VT_DRAW_BORDER: m_bDrawBorder = value->GetBool(); break;
            case VT_PC_VT_BORDER_COLOR: m_borderColor = value->GetColor(); break;
            case VT_PI_VT_FONT_TYPE: m_iFontType = value->GetInt(); break;
            case VT_PI_VT_TEXT_MARGIN: m_iTextMargin = value->GetInt(); break;
            case VT_PI_VT_LINE_SPACING: m_iLineSpacing = value->GetInt(); break;
            default: break;
        }
    }
    return true;
}

bool VTViewTextItem::GetPropertyGroup(VTPropertyGroup* group, int viewID) const {
    if (!group) return false;
    // An API group's class sizes its user IDs (view ID, item ID).
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(group)) {
        // If an API group rejects the class, nothing is written and the call fails; user IDs are
        // set only as far as the group's count allows.
        if (!api->SetClassType(VT_CT_VIEW_TEXT)) return false;
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, viewID);
        if (api->GetNumUserIDs() > 1) api->SetUserID(1, m_iID);
    } else {
        group->SetClassType(VT_CT_VIEW_TEXT);
    }
    group->SetString(VT_PS_VT_TEXT, m_text);
    group->SetBool(VT_PB_VT_VISIBLE, m_bVisible);
    group->SetColor(VT_PC_VT_TEXT_COLOR, m_textColor);
    group->SetInt(VT_PI_VT_POSITION_BASE, m_iPositionBase);
    group->SetInt(VT_PI_VT_POSITION_OFFSET_X, m_iOffsetX);
    group->SetInt(VT_PI_VT_POSITION_OFFSET_Y, m_iOffsetY);
    group->SetBool(VT_PB_VT_DRAW_BACKGROUND, m_bDrawBackground);
    VTVector4 c;
    c.x = m_backgroundColor[0];
    c.y = m_backgroundColor[1];
    c.z = m_backgroundColor[2];
    c.w = m_backgroundColor[3];
    group->SetFloat4(VT_PT_VT_BACKGROUND_COLOR, c);
    group->SetBool(VT_PB_VT_DRAW_BORDER, m_bDrawBorder);
    group->SetColor(VT_PC_VT_BORDER_COLOR, m_borderColor);
    group->SetInt(VT_PI_VT_FONT_TYPE, m_iFontType);
    group->SetInt(VT_PI_VT_TEXT_MARGIN, m_iTextMargin);
    group->SetInt(VT_PI_VT_LINE_SPACING, m_iLineSpacing);
    return true;
}

// Rows come from base / 3 and columns from base % 3, with y growing upward, so row 0 sits at the
// top. Example: base 5 in an 800x600 viewport with a 100x40 box gives column 2, x = 700, and row
// 1, y = 300 - 20 = 280.
void VTViewTextItem::GetAnchorPosition(const float boxSize[2], const int viewportSize[2], float out[2]) const {
    out[0] = out[1] = 0.0f;
    const int base = m_iPositionBase;
    if (base < 0 || base > 8) return;
    const float w = boxSize[0], h = boxSize[1];
    const int W = viewportSize[0], H = viewportSize[1];
    switch (base % 3) {
        case 0: out[0] = 0.0f; break;
        // W / 2 is integer division, so an 801-pixel width centres on 400.
        case 1: out[0] = float(W / 2) - 0.5f * w; break;
        default: out[0] = float(W) - w; break;
    }
    switch (base / 3) {
        case 0: out[1] = float(H) - h; break;
        case 1: out[1] = float(H / 2) - 0.5f * h; break;
        default: out[1] = 0.0f; break;
    }
}

// --- manager --------------------------------------------------------------------------------

namespace {

// The lines of a text separated by line feeds; a final line feed adds no
// line and an empty text has none.
VTStringArray SplitLines(const VTString& text) {
    // Example: "a\n\nb" gives "a", "", "b", and "a\n" gives only "a".
    VTStringArray lines;
    const int length = text.GetLength();
    int start = 0;
    while (start < length) {
        int end = text.FindChar('\n', start);
        if (end < 0) end = length;
        lines.Set(lines.GetNumItems(), text.Mid(start, end - start));
        // Skipping past the line feed ends the loop when it is the last character.
        start = end + 1;
    }
    return lines;
}

}  // namespace

VTViewTextManager::VTViewTextManager(VTView* view) : m_pView(view) { SetClassTag("VTViewTextManager"); }

VTViewTextManager::~VTViewTextManager() { m_items.Clear(); }

// The ID is assigned before insertion so the stored item always carries one; after a -1 return the
// caller's pointer is deleted and must not be used.
int VTViewTextManager::AddItem(VTViewTextItem* item) {
    if (!item) return -1;
    if (item->GetID() < 0) item->SetID(GetFreeItemID());
    const int index = m_items.Add(item);
    if (index < 0) delete item;
    return index;
}

// A negative index is clamped to 0, so it removes every item; an index at or past the count
// changes nothing and succeeds.
bool VTViewTextManager::DeleteItems(int first) {
    if (first < 0) first = 0;
    if (first >= m_items.GetNumItems()) return true;
    return m_items.SetSize(first);
}

VTViewTextItem* VTViewTextManager::GetItem(int index) const {
    return (index >= 0 && index < m_items.GetNumItems()) ? m_items.GetAt(index) : nullptr;
}

// An empty manager returns before touching any context state.
bool VTViewTextManager::Draw(VTDrawContext* dc) {
    if (!dc) return false;
    if (m_items.GetNumItems() == 0) return true;
    dc->SetLighting(false);
    dc->SetLineWidth(1);
    dc->Begin2D();
    dc->SetDepthTest(false);
    for (int i = 0; i < m_items.GetNumItems(); ++i)
        if (const VTViewTextItem* item = m_items.GetAt(i)) DrawItem(dc, item);
    dc->End2D();
    // Depth test and lighting are restored after leaving 2D mode, and blending is switched off
    // because DrawItem may enable it for translucent backgrounds.
    dc->SetDepthTest(true);
    dc->SetLighting(true);
    dc->SetBlending(false);
    return true;
}

namespace {

// The lines of an item, the widest line's width and the tallest line's
// height in the item's font; false without the font.
bool MeasureItem(VTDrawContext* dc, const VTViewTextItem* item, VTStringArray& lines, int* w, int* h) {
    // The widest and tallest values may come from different lines; every line is treated as the
    // tallest line's height.
    VTBitmapFont* font = (dc && item) ? dc->GetFont(item->m_iFontType) : nullptr;
    if (!font) return false;
    lines = SplitLines(item->m_text);
    *w = *h = 0;
    for (int i = 0; i < lines.GetNumItems(); ++i) {
        int extent[2];
        font->GetTextExtent(extent, lines[i]);
        if (extent[0] > *w) *w = extent[0];
        if (extent[1] > *h) *h = extent[1];
    }
    return true;
}

// The box of n lines of w x h.
void BoxSize(const VTViewTextItem* item, int n, int w, int h, int size[2]) {
    // Font type 4 lays lines side by side, while other fonts stack them. Example: 3 lines of 50x12
    // with margin 3 and spacing 2 give 56x46 stacked, or 160x18 for font type 4.
    const int m = 2 * item->m_iTextMargin;
    const int gaps = n > 1 ? (n - 1) * item->m_iLineSpacing : 0;
    if (item->m_iFontType == 4) {
        size[0] = n * w + gaps + m;
        size[1] = h + m;
    } else {
        size[0] = w + m;
        size[1] = n * h + gaps + m;
    }
}

}  // namespace

bool VTViewTextManager::GetBoxSize(VTDrawContext* dc, const VTViewTextItem* item, int size[2], int* numLines) const {
    VTStringArray lines;
    int w = 0, h = 0;
    if (!MeasureItem(dc, item, lines, &w, &h)) return false;
    BoxSize(item, lines.GetNumItems(), w, h, size);
    if (numLines) *numLines = lines.GetNumItems();
    return true;
}

bool VTViewTextManager::DrawItem(VTDrawContext* dc, const VTViewTextItem* item) {
    VTStringArray lines;
    int w = 0, h = 0, size[2];
    if (!MeasureItem(dc, item, lines, &w, &h)) return false;
    const int n = lines.GetNumItems();
    BoxSize(item, n, w, h, size);

    const float box[2] = {float(size[0]), float(size[1])};
    // Viewport entries 2 and 3 are used as the width and height.
    const int* viewport = dc->GetViewport();
    const int viewportSize[2] = {viewport[2], viewport[3]};
    float anchor[2];
    item->GetAnchorPosition(box, viewportSize, anchor);
    const float x = anchor[0] + float(item->m_iOffsetX);
    const float y = anchor[1] + float(item->m_iOffsetY);
    // A box that starts left of or below the view is left out.
    if (x < 0.0f || y < 0.0f) return true;
    // y is the bottom edge, so the top is y plus the box height.
    const float top = y + box[1];

    if (item->m_bDrawBackground) {
        // Blending is enabled only when alpha is not near 1; opaque backgrounds leave the blend
        // state as it was.
        if (!VTFuzzyEqual(item->m_backgroundColor[3], 1.0f)) {
            dc->SetBlending(true);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        dc->SetColor4f(item->m_backgroundColor);
        glRectf(x, y, x + box[0], top);
    }
    if (item->m_bDrawBorder) {
        dc->SetColor3ub(&item->m_borderColor.red);
        VTDrawRectOutline(x, y, x + box[0], top);
    }

    dc->SetColor3ub(&item->m_textColor.red);
    // The current font is saved and restored at the end so later drawing keeps its font.
    const int previousFont = dc->GetCurrentFont();
    dc->SetCurrentFont(item->m_iFontType);
    float tx = x + float(item->m_iTextMargin);
    // The first line starts one line height and one margin below the top. Later lines step down by
    // h plus spacing, or right by w plus spacing for font type 4, matching BoxSize.
    float ty = top - float(h) - float(item->m_iTextMargin);
    for (int i = 0; i < n; ++i) {
        dc->DrawText2D(tx, ty, lines[i], 1, 4);
        if (item->m_iFontType == 4)
            tx += float(w + item->m_iLineSpacing);
        else
            ty -= float(h + item->m_iLineSpacing);
    }
    dc->SetCurrentFont(previousFont);
    return true;
}
