/*
 * Maps scalar values, levels or items to colours for drawing. A legend holds levels, each a value
 * range with bottom and top colours and alphas; interpolated mode builds them from colour points
 * along the range, and level modes split the range evenly and give the levels palette colours.
 * Recompute turns the levels into a colour table, whose entries 0, 1 and 2 are the undefined,
 * below and above colours followed by sampled colours, and into an 8-row texture whose row 0
 * carries the level colours between below and above padding. GetColorIndex and GetTexCoord map
 * values onto those entries. Setters mark the legend for update, the handler recomputes marked
 * legends, and UploadTexture sends the texture to the current GL context.
 */
#include "VTOColorLegend.h"

#include <GL/gl.h>

#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTODrawContext.h"
#include "VTOImage.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

const VTColorUbyte kBlack(0, 0, 0);
const VTColorUbyte kWhite(255, 255, 255);
const VTColorUbyte kRed(255, 0, 0);
const VTColorUbyte kGreen(0, 255, 0);
const VTColorUbyte kBlue(0, 0, 255);
const VTColorUbyte kYellow(255, 255, 0);
const VTColorUbyte kCyan(0, 255, 255);

// GetColorIndex gives any value greater than this index 0, the undefined colour.
const float kUndefinedValue = 2.99e38f;

// The level palette of colouring 0: row c (1 .. 13) has c colours, bottom first.
const VTubyte kPalette[13][13][3] = {
    {{0, 0, 255}},
    {{0, 0, 255}, {255, 0, 0}},
    {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
    {{0, 0, 255}, {0, 255, 255}, {255, 255, 0}, {255, 0, 0}},
    {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}},
    {{0, 0, 255}, {0, 185, 255}, {0, 255, 255}, {0, 255, 0}, {255, 186, 0}, {255, 0, 0}},
    {{0, 0, 255}, {0, 185, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 186, 0}, {255, 0, 0}},
    {{0, 0, 255}, {0, 120, 255}, {0, 200, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 185, 0}, {255, 0, 0}},
    {{0, 0, 255},
     {0, 120, 255},
     {0, 200, 255},
     {0, 255, 255},
     {0, 255, 0},
     {255, 255, 0},
     {255, 200, 0},
     {255, 120, 0},
     {255, 0, 0}},
    {{0, 0, 255},
     {0, 100, 255},
     {0, 160, 255},
     {0, 210, 255},
     {0, 255, 255},
     {0, 255, 0},
     {255, 255, 0},
     {255, 200, 0},
     {255, 120, 0},
     {255, 0, 0}},
    {{0, 0, 255},
     {0, 100, 255},
     {0, 160, 255},
     {0, 210, 255},
     {0, 255, 255},
     {0, 255, 0},
     {255, 255, 0},
     {255, 210, 0},
     {255, 160, 0},
     {255, 100, 0},
     {255, 0, 0}},
    {{0, 0, 255},
     {0, 90, 255},
     {0, 140, 255},
     {0, 180, 255},
     {0, 220, 255},
     {0, 255, 255},
     {0, 255, 0},
     {255, 255, 0},
     {255, 210, 0},
     {255, 160, 0},
     {255, 100, 0},
     {255, 0, 0}},
    {{0, 0, 255},
     {0, 90, 255},
     {0, 140, 255},
     {0, 180, 255},
     {0, 220, 255},
     {0, 255, 255},
     {0, 255, 0},
     {255, 255, 0},
     {255, 220, 0},
     {255, 180, 0},
     {255, 140, 0},
     {255, 90, 0},
     {255, 0, 0}},
};

// These are the colour lists of colourings 11, 12 and 13. ListColor interpolates them end to end,
// and BuildDefaultColorPoints places one colour point per entry.
const VTubyte kList11[11][3] = {{0, 0, 0},       {16, 80, 79},    {27, 159, 155}, {96, 213, 87},
                                {170, 234, 37},  {240, 215, 16},  {255, 167, 0},  {255, 64, 17},
                                {252, 137, 125}, {255, 200, 200}, {255, 255, 255}};
const VTubyte kList12[12][3] = {{0, 0, 0},     {18, 0, 130},  {95, 0, 142},   {159, 0, 146},
                                {193, 6, 135}, {225, 48, 65}, {240, 86, 0},   {240, 126, 0},
                                {255, 166, 0}, {255, 205, 0}, {255, 237, 94}, {255, 255, 255}};
const VTubyte kList13[4][3] = {{0, 0, 0}, {218, 20, 5}, {210, 210, 30}, {218, 218, 218}};

// Clamps to 0..255 and truncates; NaN fails the first test and gives 0.
VTubyte ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return VTubyte(v);
}

VTColorUbyte Rgb(float r, float g, float b) { return VTColorUbyte(ToByte(r), ToByte(g), ToByte(b)); }

// Interpolates linearly along count colours (at least 2) at t in 0..1. With 11 colours and t =
// 0.35, m = 3.5, i = 3 and f = 0.5, which lands halfway between entries 3 and 4. A t at or above 1
// returns the last entry, and i is held in 0..count-2 so that i + 1 stays inside the list.
VTColorUbyte ListColor(const VTubyte (*list)[3], int count, float t) {
    if (t >= 1.0f) return VTColorUbyte(list[count - 1][0], list[count - 1][1], list[count - 1][2]);
    const float m = t * float(count - 1);
    int i = int(std::floor(m));
    if (i < 0) i = 0;
    if (i > count - 2) i = count - 2;
    const float f = m - float(i);
    return Rgb(list[i][0] + (list[i + 1][0] - list[i][0]) * f, list[i][1] + (list[i + 1][1] - list[i][1]) * f,
               list[i][2] + (list[i + 1][2] - list[i][2]) * f);
}

bool ReadBool(const VTPropertyValue* value) { return value->GetBool(); }

// Alpha properties arrive as ints; out-of-range ones are clamped rather than wrapped, so 300 gives
// 255.
VTubyte ClampByte(int v) { return VTubyte(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// ---------------------------------------------------------------------------
// Levels

VTColorLegendLevel::VTColorLegendLevel() { SetDefaults(); }

// A default level is opaque white and spans 0..1. Its size of -1 makes GetLevelSize fall back to
// the range length, and its ID is -1.
void VTColorLegendLevel::SetDefaults() {
    topColor = kWhite;
    topAlpha = 255;
    bottomColor = kWhite;
    bottomAlpha = 255;
    range.Set(0.0f, 1.0f);
    size = -1.0f;
    colorSpecified = false;
    levelID = -1;
    name = VTString();
}

// Gives both ends one colour and alpha and marks the colour as specified, which
// AssignDefaultLevelColors honours when keepSpecified is set.
void VTColorLegendLevel::SetColor(const VTColorUbyte& color, VTubyte alpha) {
    topColor = bottomColor = color;
    topAlpha = bottomAlpha = alpha;
    colorSpecified = true;
}

// Null entries and unknown IDs are skipped. When an ID appears twice, the later value wins.
bool VTColorLegendLevel::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PC_LL_TOP_COLOR: topColor = value->GetColor(); break;
            case VT_PC_LL_BOTTOM_COLOR: bottomColor = value->GetColor(); break;
            case VT_PF_LL_RANGE_MIN: range.min = value->GetFloat(); break;
            case VT_PF_LL_RANGE_MAX: range.max = value->GetFloat(); break;
            case VT_PF_LL_SIZE: size = value->GetFloat(); break;
            case VT_PB_LL_COLOR_SPECIFIED: colorSpecified = ReadBool(value); break;
            case VT_PI_LL_LEVEL_ID: levelID = value->GetInt(); break;
            case VT_PS_LL_LEVEL_NAME: name = value->GetString(); break;
            case VT_PI_LL_TOP_ALPHA: topAlpha = ClampByte(value->GetInt()); break;
            case VT_PI_LL_BOTTOM_ALPHA: bottomAlpha = ClampByte(value->GetInt()); break;
            default: break;
        }
    }
    // A level read from a group keeps its colours whatever 9506 said.
    colorSpecified = true;
    return true;
}

// The five user IDs (frame set, kind, result, section, level index) are written only when the
// group has room for them. The property writes stop at the first one that fails, and the result is
// then false.
bool VTColorLegendLevel::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID, int kind,
                                          const VTResultID& resultID, int levelIndex) const {
    if (!group.SetClassType(VT_CT_COLOR_LEGEND_LEVEL)) return false;
    if (group.GetNumUserIDs() >= 5) {
        group.SetUserID(0, frameSetID);
        group.SetUserID(1, kind);
        group.SetUserID(2, resultID.resultID);
        group.SetUserID(3, resultID.sectionID);
        group.SetUserID(4, levelIndex);
    }
    return group.SetColor(VT_PC_LL_TOP_COLOR, topColor) && group.SetColor(VT_PC_LL_BOTTOM_COLOR, bottomColor) &&
           group.SetFloat(VT_PF_LL_RANGE_MIN, range.min) && group.SetFloat(VT_PF_LL_RANGE_MAX, range.max) &&
           group.SetFloat(VT_PF_LL_SIZE, size) && group.SetBool(VT_PB_LL_COLOR_SPECIFIED, colorSpecified) &&
           group.SetInt(VT_PI_LL_LEVEL_ID, levelID) && group.SetString(VT_PS_LL_LEVEL_NAME, name) &&
           group.SetInt(VT_PI_LL_TOP_ALPHA, topAlpha) && group.SetInt(VT_PI_LL_BOTTOM_ALPHA, bottomAlpha);
}

// ---------------------------------------------------------------------------
// Construction

VTColorLegend::VTColorLegend()
    : m_numInterpContourLevels(24),
      m_numColors(0),
      m_numTexels(0),
      m_numScalarColors(20000),
      m_maxTextureWidth(1024),
      m_pColorTable(nullptr),
      m_pTexCoords(nullptr),
      m_pTexture(nullptr),
      m_undefinedColor(150, 150, 150),
      m_belowColor(kBlue),
      m_aboveColor(kRed),
      m_aboveAlpha(255),
      m_belowAlpha(255),
      m_drawAboveBelow(2),
      m_drawUndefined(false),
      m_aboveText("Above"),
      m_belowText("Below"),
      m_undefinedText("Undefined"),
      m_textContrast(false),
      m_legendMode(MODE_INTERPOLATED),
      m_range(0.0f, 1.0f),
      m_texturedFringes(true),
      m_kind(KIND_RESULT),
      m_autoDescription(true),
      m_maxDrawLevels(25),
      m_maxTickMarks(10),
      m_displayMode(0),
      m_handlerIndex(-1),
      m_minTickTextDistance(15.0f),
      m_drawPosition{100.0f, 100.0f},
      m_drawSize{100.0f, 300.0f},
      m_autoPlacement(true),
      m_scaleFirstDegree(1.0f),
      m_scaleConstant(0.0f),
      m_drawTickMarks(true),
      m_needsUpdate(true),
      m_changed(true),
      m_logarithmic(false),
      m_coloring(0) {
    SetClassTag("VTColorLegend");
    // The texture starts as a 3-byte image that holds one reference from the legend; AllocTexture
    // swaps it for a 4-byte image once any alpha is below 255.
    m_pTexture = VTNew<VTRGBImage>();
    VTRefCountClass::AddRef(m_pTexture);
    // Builds the default colour points and a first table and texture.
    ResetToDefaults();
}

// Frees the table, the texture coordinates and the texture pixels, then drops the legend's
// reference to the texture.
VTColorLegend::~VTColorLegend() {
    FreeColorTables();
    VTRefCountClass::Release(m_pTexture);
    m_pTexture = nullptr;
}

// Resets colours, texts, mode, range, colouring and table sizes, but keeps placement, tick and
// description settings. The range and colouring are reset before BuildDefaultColorPoints, because
// that method places its points from both.
void VTColorLegend::ResetToDefaults() {
    m_undefinedColor = VTColorUbyte(150, 150, 150);
    m_belowColor = kBlue;
    m_aboveColor = kRed;
    m_aboveAlpha = m_belowAlpha = 255;
    m_drawAboveBelow = 2;
    m_drawUndefined = false;
    m_aboveText = "Above";
    m_belowText = "Below";
    m_undefinedText = "Undefined";
    m_textContrast = false;
    m_legendMode = MODE_INTERPOLATED;
    m_range.Set(0.0f, 1.0f);
    m_coloring = 0;
    m_logarithmic = false;
    BuildDefaultColorPoints();
    m_numScalarColors = 20000;
    m_maxTextureWidth = 1024;
    m_numInterpContourLevels = 24;
    m_kind = KIND_RESULT;
    m_resultID = VTResultID();
    Recompute();
}

// ---------------------------------------------------------------------------
// Levels

const VTColorLegendLevel* VTColorLegend::GetLevel(int i) const {
    // Null for any index outside the list.
    return (i >= 0 && i < m_levels.GetNumItems()) ? m_levels[i] : nullptr;
}

VTColorLegendLevel* VTColorLegend::GetLevel(int i) {
    return (i >= 0 && i < m_levels.GetNumItems()) ? m_levels[i] : nullptr;
}

// Growing appends fresh default levels. If an allocation fails, the list is cut back to its old
// count, and a count of 0 empties it.
bool VTColorLegend::ResizeLevels(int count) {
    const int old = m_levels.GetNumItems();
    if (count < 0) return false;
    if (!m_levels.SetSize(count)) return false;
    for (int i = old; i < count; ++i) {
        VTColorLegendLevel* level = VTNew<VTColorLegendLevel>();
        if (!level) {
            m_levels.SetSize(old);
            return VTAllocError("VTColorLegend::SetNumLevels()", "VTOColorLegend", __LINE__);
        }
        m_levels.SetAt(i, level);
    }
    return true;
}

// Stores a heap copy and deletes it again when the insert fails, so only inserted copies stay
// alive.
bool VTColorLegend::InsertLevel(int index, const VTColorLegendLevel& level) {
    VTColorLegendLevel* copy = VTNew<VTColorLegendLevel>(level);
    if (!copy) return VTAllocError("VTColorLegend::AddLevel()", "VTOColorLegend", __LINE__);
    if (!m_levels.InsertAt(index, copy)) {
        delete copy;
        return false;
    }
    return true;
}

// Refuses once MAX_NUM_LEVELS levels exist. Returns -1 on refusal or failure, else the new level's
// index.
int VTColorLegend::AddLevel(const VTColorLegendLevel& level) {
    const int index = m_levels.GetNumItems();
    if (index >= MAX_NUM_LEVELS) return -1;
    if (!InsertLevel(index, level)) return -1;
    MarkForUpdate(true);
    return index;
}

void VTColorLegend::SetKind(int kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    MarkForUpdate(true);
}

// Interpolated mode replaces the levels with the colouring's colour points, and
// BuildDefaultColorPoints does the update marking on that early return. Any other mode starts over
// with ten levels that split the range evenly and take default colours. Item and part legends
// first drop their texture pixels and table, then size both for those ten levels.
void VTColorLegend::SetLegendMode(int mode) {
    if (mode == m_legendMode) return;
    m_legendMode = mode;
    if (mode == MODE_INTERPOLATED) {
        BuildDefaultColorPoints();
        return;
    }
    const bool itemKind = m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS;
    if (itemKind) {
        if (m_pTexture) m_pTexture->Free();
        m_numTexels = 0;
        SetNumLevelColors(0);
    }
    DeleteLevels();
    MarkForUpdate(true);
    if (itemKind) {
        AllocTexture(10);
        SetNumLevelColors(10);
    }
    if (ResizeLevels(10)) {
        ComputeLevelRanges();
        AssignDefaultLevelColors(false, true);
    }
    MarkForUpdate(true);
}

bool VTColorLegend::SetNumLevels(int count, bool computeRanges) {
    // A level's colour index is its position + 3 in 16 bits.
    if (count < 0 || count > MAX_NUM_LEVELS) return false;
    // An unchanged count is a no-op unless the ranges are to be recomputed.
    if (count == m_levels.GetNumItems() && !computeRanges) return true;
    // Item and part legends need one texel and one table entry per level, so both are sized before
    // the levels are.
    if (m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS) {
        AllocTexture(count);
        SetNumLevelColors(count);
    }
    MarkForUpdate(true);
    if (!ResizeLevels(count)) return false;
    if (computeRanges) ComputeLevelRanges();
    // New levels get default colours, while levels with a specified colour keep theirs.
    AssignDefaultLevelColors(false, true);
    return true;
}

// Linear mode accumulates equal steps: range 0..10 with 4 levels gives 0-2.5, 2.5-5, 5-7.5 and
// 7.5-10. Log mode splits the exponents evenly: 1..1000 with 3 levels gives 1-10, 10-100 and
// 100-1000. It takes log10 of the minimum, which SetRange keeps at 1e-30 or above in log mode.
void VTColorLegend::ComputeLevelRanges() {
    const int c = m_levels.GetNumItems();
    if (c < 1) return;
    if (!m_logarithmic) {
        const float step = (m_range.max - m_range.min) / float(c);
        float lo = m_range.min;
        for (int i = 0; i < c; ++i) {
            m_levels[i]->range.Set(lo, lo + step);
            lo += step;
        }
    } else {
        const double lmin = std::log10(double(m_range.min));
        const double d = (std::log10(double(m_range.max)) - lmin) / double(c);
        for (int i = 0; i < c; ++i)
            m_levels[i]->range.Set(float(std::pow(10.0, i * d + lmin)), float(std::pow(10.0, (i + 1) * d + lmin)));
    }
    MarkForUpdate(true);
}

// A single level gets blue (colouring 0), red (colouring 1) or the colouring's colour at 0, and
// the below and above colours stay put. With more levels, reverse swaps the below and above
// colours and reads the colours from the other end. Up to 13 levels under colouring 0 or 1 take
// row c of kPalette, read backwards for colouring 1. Otherwise the colouring is sampled at
// j/(c-1); 5 levels sample 0, 0.25, 0.5, 0.75 and 1.
bool VTColorLegend::AssignDefaultLevelColors(bool reverse, bool keepSpecified) {
    const int c = m_levels.GetNumItems();
    if (c < 1) return false;
    if (c == 1) {
        VTColorUbyte color;
        VTubyte alpha = 255;
        if (m_coloring == 0)
            color = kBlue;
        else if (m_coloring == 1)
            color = kRed;
        else
            GetColoringColor(0.0f, &color, nullptr);
        m_levels[0]->SetColor(color, alpha);
        m_levels[0]->colorSpecified = false;
    } else {
        if (reverse) {
            VTColorUbyte t = m_belowColor;
            m_belowColor = m_aboveColor;
            m_aboveColor = t;
        }
        for (int i = 0; i < c; ++i) {
            VTColorLegendLevel* level = m_levels[i];
            // A skipped level still uses up its slot j, so the other levels get the same colours
            // they would get without it.
            if (keepSpecified && level->colorSpecified) continue;
            const int j = reverse ? c - 1 - i : i;
            VTColorUbyte color;
            VTubyte alpha = 255;
            if (c < 14 && (m_coloring == 0 || m_coloring == 1)) {
                const int k = m_coloring == 1 ? c - 1 - j : j;
                const VTubyte* p = kPalette[c - 1][k];
                color = VTColorUbyte(p[0], p[1], p[2]);
            } else {
                GetColoringColor(float(j) / float(c - 1), &color, &alpha);
            }
            level->SetColor(color, alpha);
            // Reassigned colours count as unspecified again, so a later call may overwrite them.
            level->colorSpecified = false;
        }
    }
    MarkForUpdate(false);
    return true;
}

// Values outside the legend range are refused. With no levels, a point at either end makes one
// level over the whole range, with the above or below colour at the other end. A point inside
// splits the range into two levels that meet in the point's colour. With levels present, every
// level whose bottom or top fuzzily equals the value takes the colour at that end, so two adjacent
// levels both change. The first level that holds the value strictly inside is split there, and the
// call returns.
bool VTColorLegend::AddColorPoint(float v, const VTColorUbyte& color, VTubyte alpha) {
    if (!m_range.Contains(v)) return false;
    const int c = m_levels.GetNumItems();
    if (c == 0) {
        VTColorLegendLevel level;
        level.colorSpecified = true;
        if (VTFuzzyEqual(v, m_range.min)) {
            level.range = m_range;
            level.bottomColor = color;
            level.bottomAlpha = alpha;
            level.topColor = m_aboveColor;
            level.topAlpha = m_aboveAlpha;
            if (!InsertLevel(0, level)) return false;
        } else if (VTFuzzyEqual(v, m_range.max)) {
            level.range = m_range;
            level.bottomColor = m_belowColor;
            level.bottomAlpha = m_belowAlpha;
            level.topColor = color;
            level.topAlpha = alpha;
            if (!InsertLevel(0, level)) return false;
        } else {
            level.range.Set(m_range.min, v);
            level.bottomColor = m_belowColor;
            level.bottomAlpha = m_belowAlpha;
            level.topColor = color;
            level.topAlpha = alpha;
            VTColorLegendLevel upper = level;
            upper.range.Set(v, m_range.max);
            upper.bottomColor = color;
            upper.bottomAlpha = alpha;
            upper.topColor = m_aboveColor;
            upper.topAlpha = m_aboveAlpha;
            if (!InsertLevel(0, level)) return false;
            if (!InsertLevel(1, upper)) return false;
        }
    } else {
        for (int i = 0; i < c; ++i) {
            VTColorLegendLevel* level = m_levels[i];
            if (VTFuzzyEqual(level->range.min, v)) {
                level->bottomColor = color;
                level->bottomAlpha = alpha;
                level->colorSpecified = true;
            } else if (VTFuzzyEqual(level->range.max, v)) {
                level->topColor = color;
                level->topAlpha = alpha;
                level->colorSpecified = true;
            } else if (level->range.Contains(v)) {
                VTColorLegendLevel upper = *level;
                upper.range.Set(v, level->range.max);
                upper.bottomColor = color;
                upper.bottomAlpha = alpha;
                upper.colorSpecified = true;
                level->range.max = v;
                level->topColor = color;
                level->topAlpha = alpha;
                level->colorSpecified = true;
                // The split part goes right after the level it came from, which keeps the levels
                // ordered by range.
                if (!InsertLevel(i + 1, upper)) return false;
                MarkForUpdate(false);
                return true;
            }
        }
    }
    MarkForUpdate(true);
    return true;
}

// Widens degenerate ranges: 0..0 becomes 0..1, 5..5 becomes 5..10 and -4..-4 becomes -4..-2. In
// log mode a minimum below 1e-30 is raised to 1e-30, or the range becomes 1e-10..1 when the
// maximum is below 1e-30 too. Returns false when the result equals the current range exactly.
bool VTColorLegend::SetRange(const VTFloatRange& r, bool rescale) {
    VTFloatRange range = r;
    if (VTFuzzyEqual(range.min, range.max)) {
        if (VTIsZero(range.min))
            range.Set(0.0f, 1.0f);
        else
            range.max = range.min > 0.0f ? 2.0f * range.min : 0.5f * range.min;
    }
    if (m_logarithmic && range.min < 1e-30f) {
        if (range.max < 1e-30f)
            range.Set(1e-10f, 1.0f);
        else
            range.min = 1e-30f;
    }
    if (range.min == m_range.min && range.max == m_range.max) return false;
    // Maps each level's ends linearly from the old range onto the new one. Going from 0..10 to
    // 0..100 turns a level of 2..5 into 20..50. With a zero-length old range the levels keep their
    // values.
    if (rescale) {
        const float oldLength = m_range.GetLength();
        const float newLength = range.GetLength();
        if (oldLength != 0.0f) {
            for (int i = 0; i < m_levels.GetNumItems(); ++i) {
                VTFloatRange& l = m_levels[i]->range;
                l.min = (l.min - m_range.min) / oldLength * newLength + range.min;
                l.max = (l.max - m_range.min) / oldLength * newLength + range.min;
            }
        }
    }
    m_range = range;
    // In log mode the levels are then split evenly again, replacing the rescaled ranges.
    if (m_logarithmic) ComputeLevelRanges();
    MarkForUpdate(true);
    return true;
}

// Passing the current range through SetRange applies the log-mode minimum clamp before the levels
// are split again for the new scale.
void VTColorLegend::SetLogarithmicMode(bool on) {
    if (on == m_logarithmic) return;
    m_logarithmic = on;
    SetRange(m_range, true);
    ComputeLevelRanges();
    MarkForUpdate(true);
}

// Interpolated legends rebuild their colour points, dropping any that were added. Level legends
// recolour only the levels without a specified colour.
void VTColorLegend::SetColoring(int coloring) {
    m_coloring = coloring;
    if (m_legendMode == MODE_INTERPOLATED)
        BuildDefaultColorPoints();
    else
        AssignDefaultLevelColors(false, true);
    MarkForUpdate(true);
}

// Clamped to 1..m_maxTextureWidth; BuildTexture uses it as the texel count in interpolated mode.
void VTColorLegend::SetNumInterpolatedContourLevels(int n) {
    if (n < 1) n = 1;
    if (n > m_maxTextureWidth) n = m_maxTextureWidth;
    m_numInterpContourLevels = n;
    MarkForUpdate(true);
}

void VTColorLegend::SetUndefinedColor(const VTColorUbyte& c) {
    m_undefinedColor = c;
    // Colour-only setters mark with false, as AssignDefaultLevelColors does; changes to levels,
    // ranges or sizes mark with true.
    MarkForUpdate(false);
}

void VTColorLegend::SetBelowColor(const VTColorUbyte& c, VTubyte alpha) {
    m_belowColor = c;
    m_belowAlpha = alpha;
    MarkForUpdate(false);
}

void VTColorLegend::SetAboveColor(const VTColorUbyte& c, VTubyte alpha) {
    m_aboveColor = c;
    m_aboveAlpha = alpha;
    MarkForUpdate(false);
}

// A positive explicit size wins, then the range length, then 1. Size -1 over range 2..5 gives 3,
// and an empty range gives 1. An index outside the list gives 0.
float VTColorLegend::GetLevelSize(int i) const {
    const VTColorLegendLevel* level = GetLevel(i);
    if (!level) return 0.0f;
    if (level->size > 0.0f) return level->size;
    if (level->range.GetLength() > 0.0f) return level->range.GetLength();
    return 1.0f;
}

float VTColorLegend::GetTotalLevelSize(bool limit) const {
    int c = m_levels.GetNumItems();
    // With limit set, only the first m_maxDrawLevels levels count, and none count when that value
    // is negative.
    if (limit && m_maxDrawLevels < c) c = m_maxDrawLevels < 0 ? 0 : m_maxDrawLevels;
    float total = 0.0f;
    for (int i = 0; i < c; ++i) total += GetLevelSize(i);
    return total;
}

// ---------------------------------------------------------------------------
// Colourings

void VTColorLegend::GetColoringColor(float t, VTColorUbyte* color, VTubyte* alpha) const {
    // Unknown colourings and a null colour leave the outputs untouched. t is clamped to 0..1 (NaN
    // goes to 0), and alpha is 255 for every colouring except 14.
    if (m_coloring < 0 || m_coloring >= NUM_COLORINGS || !color) return;
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    if (alpha) *alpha = 255;
    // Runs from blue at x = 0 through cyan, green and yellow to red at x = 1. Green rises along a
    // parabola to 255 at x = 0.35, blue falls to 0 by 0.5, red rises to 255 by 0.65, and green
    // then falls back along the mirrored parabola. At x = 0 the bracket is 0.1225 - 0.1225, so
    // green is 0.
    auto rainbow = [](float x, float& r, float& g, float& b) {
        if (x < 0.35f) {
            r = 0.0f;
            g = -255.0f * 8.163264f * ((x - 0.35f) * (x - 0.35f) - 0.1225f);
            b = 255.0f;
        } else if (x < 0.5f) {
            r = 0.0f;
            g = 255.0f;
            b = 255.0f * (1.0f - (x - 0.35f) / 0.15f);
        } else if (x < 0.65f) {
            r = 255.0f * (x - 0.5f) / 0.15f;
            g = 255.0f;
            b = 0.0f;
        } else {
            r = 255.0f;
            g = -255.0f * 8.163264f * ((x - 0.65f) * (x - 0.65f) - 0.1225f);
            b = 0.0f;
        }
    };
    float r = 0, g = 0, b = 0;
    switch (m_coloring) {
        case 0: rainbow(t, r, g, b); break;
        // Swapping the red and blue outputs runs this rainbow from red at the bottom to blue at
        // the top.
        case 1: rainbow(t, b, g, r); break;
        case 2: r = g = b = 255.0f * t; break;
        case 3: r = g = b = 255.0f * (1.0f - t); break;
        case 4: r = 255.0f * t, b = 255.0f * (1.0f - t); break;
        case 5: r = 255.0f * (1.0f - t), b = 255.0f * t; break;
        case 6: g = 255.0f * t, b = 255.0f * (1.0f - t); break;
        case 7: r = 255.0f, g = 255.0f * (1.0f - t); break;
        // Four quarters: cyan to blue, blue to red, red to yellow, yellow to white. At t = 0.375,
        // r = 1020 * 0.125 = 127.5 and b = 255 * 0.5 = 127.5, both stored as 127.
        case 8:
            if (t < 0.25f) {
                g = 255.0f * (1.0f - 4.0f * t), b = 255.0f;
            } else if (t < 0.5f) {
                r = 1020.0f * (t - 0.25f), b = 255.0f * (1.0f - 4.0f * (t - 0.25f));
            } else if (t < 0.75f) {
                r = 255.0f, g = 1020.0f * (t - 0.5f);
            } else {
                r = g = 255.0f, b = 1020.0f * (t - 0.75f);
            }
            break;
        case 9:
            if (t < 0.5f)
                r = 510.0f * t, g = 255.0f;
            else
                r = 255.0f, g = 255.0f * (1.0f - 2.0f * (t - 0.5f));
            break;
        case 10: r = 255.0f, g = 255.0f * t; break;
        // List colourings return before Rgb and leave alpha at 255.
        case 11: *color = ListColor(kList11, 11, t); return;
        case 12: *color = ListColor(kList12, 12, t); return;
        case 13: *color = ListColor(kList13, 4, t); return;
        // White throughout; only alpha varies, from 0 at the bottom to 255 at the top.
        case 14:
            r = g = b = 255.0f;
            if (alpha) *alpha = ToByte(255.0f * t);
            break;
        default: return;
    }
    *color = Rgb(r, g, b);
}

// Unknown colourings leave both outputs untouched, and a null output is skipped.
void VTColorLegend::GetColoringEndColors(int coloring, VTColorUbyte* top, VTColorUbyte* bottom) const {
    VTColorUbyte t = kRed, b = kBlue;
    switch (coloring) {
        case 0:
        case 4: t = kRed, b = kBlue; break;
        case 1:
        case 5: t = kBlue, b = kRed; break;
        case 2:
        case 11:
        case 12: t = kWhite, b = kBlack; break;
        case 3: t = kBlack, b = kWhite; break;
        case 6: t = kGreen, b = kBlue; break;
        case 7: t = kRed, b = kYellow; break;
        case 8: t = kWhite, b = kCyan; break;
        case 9: t = kRed, b = kGreen; break;
        case 10: t = kYellow, b = kRed; break;
        case 13: t = VTColorUbyte(218, 218, 218), b = kBlack; break;
        case 14: t = kWhite, b = kWhite; break;
        default: return;
    }
    if (top) *top = t;
    if (bottom) *bottom = b;
}

// Only colouring 14 has a transparent bottom.
void VTColorLegend::GetColoringEndAlphas(int coloring, VTubyte* top, VTubyte* bottom) const {
    if (top) *top = 255;
    if (bottom) *bottom = coloring == 14 ? 0 : 255;
}

// Clears the levels and adds colour points at percentages of the range through AddColorPoint. The
// 0 % point makes one level over the whole range, each inner point splits the level that holds it,
// and the 100 % point recolours the top of the last level, so n points give n - 1 levels. An
// unknown colouring leaves no levels.
void VTColorLegend::BuildDefaultColorPoints() {
    DeleteLevels();
    MarkForUpdate(true);
    const float lo = m_range.min, w = m_range.GetLength();
    auto point = [&](float percent, const VTColorUbyte& c, VTubyte a) {
        float v = lo + w * percent / 100.0f;
        // The end point is set to m_range.max itself rather than lo + w, so rounding cannot move
        // it off the end that AddColorPoint tests.
        if (percent >= 100.0f) v = m_range.max;
        AddColorPoint(v, c, a);
    };
    static const float kRainbowAt[7] = {0.0f, 12.5f, 35.0f, 50.0f, 65.0f, 87.5f, 100.0f};
    static const VTubyte kRainbow[7][3] = {{0, 0, 255},   {0, 128, 255}, {0, 255, 255}, {0, 255, 0},
                                           {255, 255, 0}, {255, 128, 0}, {255, 0, 0}};
    switch (m_coloring) {
        case 0:
        case 1:
            for (int i = 0; i < 7; ++i) {
                const VTubyte* p = kRainbow[m_coloring == 0 ? i : 6 - i];
                point(kRainbowAt[i], VTColorUbyte(p[0], p[1], p[2]), 255);
            }
            break;
        case 2: point(0, kBlack, 255), point(100, kWhite, 255); break;
        case 3: point(0, kWhite, 255), point(100, kBlack, 255); break;
        case 4: point(0, kBlue, 255), point(100, kRed, 255); break;
        case 5: point(0, kRed, 255), point(100, kBlue, 255); break;
        case 6: point(0, kBlue, 255), point(100, kGreen, 255); break;
        case 7: point(0, kYellow, 255), point(100, kRed, 255); break;
        case 8:
            point(0, kCyan, 255), point(25, kBlue, 255), point(50, kRed, 255), point(75, kYellow, 255);
            point(100, kWhite, 255);
            break;
        case 9: point(0, kGreen, 255), point(50, kYellow, 255), point(100, kRed, 255); break;
        case 10: point(0, kRed, 255), point(100, kYellow, 255); break;
        case 11:
        case 12:
        case 13: {
            const VTubyte(*list)[3] = m_coloring == 11 ? kList11 : m_coloring == 12 ? kList12 : kList13;
            const int count = m_coloring == 11 ? 11 : m_coloring == 12 ? 12 : 4;
            for (int i = 0; i < count; ++i)
                point(100.0f * float(i) / float(count - 1), VTColorUbyte(list[i][0], list[i][1], list[i][2]), 255);
            break;
        }
        case 14: point(0, kWhite, 0), point(100, kWhite, 255); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Colour table and texture

bool VTColorLegend::SetNumLevelColors(int n) {
    // The table holds n + 3 entries: 0 undefined, 1 below, 2 above, then n colours, with the
    // texture coordinates running in parallel. n = 0 frees both buffers.
    if (n < 0) n = 0;
    if (n == 0) {
        VTMemFree(m_pColorTable);
        VTMemFree(m_pTexCoords);
        m_pColorTable = nullptr;
        m_pTexCoords = nullptr;
        m_numColors = 0;
        MarkForUpdate(true);
        return true;
    }
    // An unchanged count with both buffers present is kept, contents included.
    if (n == m_numColors && m_pColorTable && m_pTexCoords) return true;
    VTMemFree(m_pColorTable);
    VTMemFree(m_pTexCoords);
    const size_t entries = size_t(n) + 3;
    m_pColorTable = static_cast<VTColorUbyte*>(VTMemAlloc(entries * sizeof(VTColorUbyte)));
    m_pTexCoords = static_cast<float*>(VTMemAlloc(entries * sizeof(float)));
    MarkForUpdate(true);
    // On failure both buffers are freed and the count drops to 0, so the table and coordinates are
    // either both present or both null.
    if (!m_pColorTable || !m_pTexCoords) {
        VTMemFree(m_pColorTable);
        VTMemFree(m_pTexCoords);
        m_pColorTable = nullptr;
        m_pTexCoords = nullptr;
        m_numColors = 0;
        return VTAllocError("VTColorLegend::SetNumLevelColors()", "VTOColorLegend", __LINE__);
    }
    m_numColors = n;
    // A fresh pair is filled with the undefined colour and s = 0.5 until the table and texture are
    // built.
    for (size_t i = 0; i < entries; ++i) {
        m_pColorTable[i] = m_undefinedColor;
        m_pTexCoords[i] = 0.5f;
    }
    return true;
}

// Frees the texture's pixels too, but keeps the texture object and the legend's reference to it.
void VTColorLegend::FreeColorTables() {
    VTMemFree(m_pColorTable);
    VTMemFree(m_pTexCoords);
    m_pColorTable = nullptr;
    m_pTexCoords = nullptr;
    m_numColors = 0;
    if (m_pTexture) m_pTexture->Free();
    MarkForUpdate(true);
}

// Takes the position within the level, clamped to 0..1, with an empty level using its bottom
// colour. Each channel is bottom + (top - bottom) * t, truncated. For a level of 0..10 with bottom
// 0, top 200 and v = 2.5, t = 0.25 and the channel is 50.
void VTColorLegend::InterpolateLevelColor(const VTColorLegendLevel& l, double v, VTColorUbyte* color,
                                          VTubyte* alpha) const {
    const double len = double(l.range.max) - double(l.range.min);
    double t = len > 0.0 ? (v - double(l.range.min)) / len : 0.0;
    if (!(t > 0.0)) t = 0.0;
    if (t > 1.0) t = 1.0;
    auto mix = [t](VTubyte bottom, VTubyte top) { return VTubyte(bottom + (double(top) - double(bottom)) * t); };
    color->red = mix(l.bottomColor.red, l.topColor.red);
    color->green = mix(l.bottomColor.green, l.topColor.green);
    color->blue = mix(l.bottomColor.blue, l.topColor.blue);
    if (alpha) *alpha = mix(l.bottomAlpha, l.topAlpha);
}

bool VTColorLegend::FillColorTable() {
    // Result legends sample the range in m_numScalarColors entries; other kinds get one entry per
    // level.
    const int n = m_kind == KIND_RESULT ? m_numScalarColors : m_levels.GetNumItems();
    if (!SetNumLevelColors(n) || !m_pColorTable) return false;
    m_pColorTable[0] = m_undefinedColor;
    m_pColorTable[1] = m_belowColor;
    m_pColorTable[2] = m_aboveColor;
    const int c = m_levels.GetNumItems();
    // With no levels, only the three fixed entries are set.
    if (c == 0) return true;
    // Entry 3 + k holds the colour at min + k * step, with step = (max - min)/(n - 1). Range 0..1
    // with 5 entries samples 0, 0.25, 0.5, 0.75 and 1.
    const double step = n < 2 ? 1.0 : (double(m_range.max) - double(m_range.min)) / double(n - 1);
    int l = 0;
    for (int k = 0; k < n; ++k) {
        const double v = double(m_range.min) + double(k) * step;
        while (v > double(m_levels[l]->range.max) && l + 1 < c) ++l;
        InterpolateLevelColor(*m_levels[l], v, &m_pColorTable[3 + k], nullptr);
    }
    return true;
}

// True when the above, below or any level end has an alpha below 255.
bool VTColorLegend::HasTransparency() const {
    if (m_aboveAlpha < 255 || m_belowAlpha < 255) return true;
    for (int i = 0; i < m_levels.GetNumItems(); ++i)
        if (m_levels[i]->topAlpha < 255 || m_levels[i]->bottomAlpha < 255) return true;
    return false;
}

// Clamps the texel count m to 1..m_maxTextureWidth. The width is m plus a 20 % margin, rounded by
// VTNextPowerOfTwo. m = 10 gives w = 12. m = 1024 with a maximum of 1024 gives w = 1228, which is
// too wide, so m becomes 819 and w becomes 1024. The image is 8 rows high.
bool VTColorLegend::AllocTexture(int m) {
    if (m < 1) m = 1;
    if (m > m_maxTextureWidth) m = m_maxTextureWidth;
    int w = m + int(0.2 * m);
    if (w > m_maxTextureWidth) {
        m = int(0.8 * m_maxTextureWidth);
        w = m_maxTextureWidth;
    }
    const int width = int(VTNextPowerOfTwo(unsigned(w)));
    const int bytes = HasTransparency() ? 4 : 3;
    // The image is replaced only when transparency changes its byte count. The new image carries
    // over the old change count so revisions keep rising, and it takes a reference before the old
    // image's reference is dropped.
    if (!m_pTexture || m_pTexture->GetBytesPerPixel() != bytes) {
        VTRGBImage* image = bytes == 4 ? VTNew<VTRGBAImage>() : VTNew<VTRGBImage>();
        if (!image) return VTAllocError("VTColorLegend::AllocTexture()", "VTOColorLegend", __LINE__);
        if (m_pTexture) image->SetChangeCount(m_pTexture->GetChangeCount());
        VTRefCountClass::AddRef(image);
        VTRefCountClass::Release(m_pTexture);
        m_pTexture = image;
    }
    m_numTexels = m;
    return m_pTexture->Alloc(width, 8, false);
}

// Spreads the n colour entries evenly over the m texels that start at texel first, as fractions of
// the width clamped to 0.01..0.99. With width 1024, m = 819 and first = 102, the first entry gets
// s = 102/1024 (about 0.0996) and the last gets (102 + 819)/1024 (about 0.899). The undefined
// entry sits at 0.5, below at 0.01 and above at 0.99.
void VTColorLegend::ComputeTexCoords(int first) {
    if (!m_pTexCoords || !m_pTexture || m_pTexture->GetWidth() < 1) return;
    const float width = float(m_pTexture->GetWidth());
    const float m = float(m_numTexels);
    const int n = m_numColors;
    for (int i = 3; i < n + 3; ++i) {
        const float r = n < 2 ? 0.5f : float(i - 3) / float(n - 1);
        float tc = m / width * r + float(first) / width;
        if (tc < 0.01f) tc = 0.01f;
        if (tc > 0.99f) tc = 0.99f;
        m_pTexCoords[i] = tc;
    }
    m_pTexCoords[0] = 0.5f;
    m_pTexCoords[1] = 0.01f;
    m_pTexCoords[2] = 0.99f;
}

bool VTColorLegend::BuildTexture() {
    // Without its colour table (a failed allocation) the legend writes nothing.
    if (!m_pColorTable || !m_pTexCoords) return false;
    // Interpolated legends use the contour level count, item and part legends one texel per level,
    // and result legends 80 % of the maximum width.
    int m;
    if (m_legendMode == MODE_INTERPOLATED)
        m = m_numInterpContourLevels;
    else if (m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS)
        m = m_levels.GetNumItems();
    else
        m = int(0.8 * m_maxTextureWidth);
    // One build is one revision, however many pixels it writes.
    const int revision = GetTextureRevision();
    if (!AllocTexture(m)) return false;
    // AllocTexture may clamp m, so the stored texel count is used from here on.
    m = m_numTexels;
    VTRGBImage& image = *m_pTexture;
    const int width = image.GetWidth();
    const bool rgba = image.GetBytesPerPixel() == 4;
    // Every row starts in the undefined colour; only row 0 gets the level colours and padding, so
    // GetTexCoord can read the undefined colour from the last row.
    image.Fill(m_undefinedColor);
    // Centres the run of m texels: width 1024 with m = 819 gives f = 102 and texels 102..920.
    const int f = (width - m) / 2;
    const int c = m_levels.GetNumItems();
    if (m_kind == KIND_ITEM_COLORS || m_kind == KIND_PARTS) {
        // Item and part legends write each level's top colour to one texel.
        for (int k = 0; k < m && k < c; ++k) image.SetPixel(f + k, 0, m_levels[k]->topColor);
    } else if (c > 0) {
        const double lmin = m_logarithmic ? std::log10(double(m_range.min)) : 0.0;
        const double lmax = m_logarithmic ? std::log10(double(m_range.max)) : 0.0;
        const double g = m < 2 ? 1.0 : (double(m_range.max) - double(m_range.min)) / double(m - 1);
        int l = 0;
        for (int k = 0; k < m; ++k) {
            // Log mode samples the exponents evenly, linear mode the values.
            const double v = m_logarithmic ? std::pow(10.0, lmin + k * (lmax - lmin) / m)
                                           : double(m_range.min) + double(k) * g;
            while (!m_levels[l]->range.Contains(float(v)) && l + 1 < c) ++l;
            VTColorUbyte color;
            VTubyte alpha = 255;
            InterpolateLevelColor(*m_levels[l], v, &color, &alpha);
            image.SetPixel(f + k, 0, color);
            if (rgba) image.SetAlpha(f + k, 0, alpha);
        }
    }
    // Copies the end texels of the run one step outward, then fills the rest of row 0 with the
    // below colour on the left and the above colour on the right.
    if (m > 0) {
        image.SetPixel(f - 1, 0, image.GetPixel(f, 0));
        image.SetAlpha(f - 1, 0, image.GetAlpha(f, 0));
        image.SetPixel(f + m, 0, image.GetPixel(f + m - 1, 0));
        image.SetAlpha(f + m, 0, image.GetAlpha(f + m - 1, 0));
    }
    for (int x = 0; x <= f - 2; ++x) {
        image.SetPixel(x, 0, m_belowColor);
        image.SetAlpha(x, 0, m_belowAlpha);
    }
    for (int x = f + m + 1; x < width; ++x) {
        image.SetPixel(x, 0, m_aboveColor);
        image.SetAlpha(x, 0, m_aboveAlpha);
    }
    ComputeTexCoords(f);
    image.SetChangeCount(revision + 1);
    return true;
}

bool VTColorLegend::Recompute() {
    // A level legend with no levels is left as it is and reports success without clearing the
    // update mark.
    if (m_legendMode != MODE_INTERPOLATED && m_levels.GetNumItems() < 1) return true;
    bool ok = FillColorTable();
    // Part legends get a table but no texture. The mark clears only when every step succeeds.
    if (ok && m_kind != KIND_PARTS) ok = BuildTexture();
    if (ok) m_needsUpdate = false;
    return ok;
}

int VTColorLegend::GetTextureRevision() const { return m_pTexture ? m_pTexture->GetChangeCount() : 0; }

// Needs the colour tables and texture pixel data.
bool VTColorLegend::IsTextureReady() const {
    return !HasNoColorTables() && m_pTexture && m_pTexture->GetData() && m_pTexture->GetDataSize() > 0;
}

// Needs a current GL context with the target texture bound to GL_TEXTURE_2D, since the texture is
// uploaded to whatever is bound there. When the driver's maximum size is below the texel count,
// the legend shrinks its maximum width, caps the contour levels to it and rebuilds the texture
// first.
bool VTColorLegend::UploadTexture() {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && maxSize < m_numTexels) {
        m_maxTextureWidth = maxSize;
        if (m_legendMode == MODE_INTERPOLATED && m_numInterpContourLevels > maxSize) m_numInterpContourLevels = maxSize;
        if (!BuildTexture()) return false;
    }
    if (!m_pTexture || !m_pTexture->GetData()) return false;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows of 3-byte texels are tightly packed, so the unpack alignment is set to 1 for the upload
    // and restored afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = m_pTexture->GetBytesPerPixel() == 4;
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? 4 : 3, m_pTexture->GetWidth(), m_pTexture->GetHeight(), 0,
                 rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, m_pTexture->GetData());
    // Modulate mode multiplies the texel by the current colour. Nearest filtering keeps each
    // sample on a single texel.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return true;
}

// ---------------------------------------------------------------------------
// Colours for drawing

void VTColorLegend::GetColorIndex(const float* values, int numValues, const int* indices, int count,
                                  VTushort* out) const {
    // Writes count table indices for values[indices[i]], or values[i] when indices is null.
    // Missing, out-of-range, undefined and NaN values give 0, values below the range 1, values
    // above it 2, and the rest 3 + bucket. In linear mode l = (v - min)(n - 1)/(max - min) + 0.5:
    // with range 0..10 and n = 11, v = 4.6 gives l = 5.1 and index 8, and v = 10 gives l = 10.5
    // and index 13.
    if (count <= 0 || !out || numValues < 0) return;
    // With no values, every output is the undefined index 0.
    if (numValues == 0 || !values) {
        for (int i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    const int n = m_numColors;
    const float min = m_range.min, max = m_range.max;
    // A zero-length range gives a scale of 0, so every defined value lands on l = 0.5, the first
    // colour in linear mode.
    const float scale = (max - min > 0.0f) ? float(n - 1) / (max - min) : 0.0f;
    float lmin = 0.0f, lw = 1.0f;
    if (m_logarithmic) {
        lmin = std::log10(min);
        lw = std::log10(max) - lmin;
    }
    const float nf = float(n);
    for (int i = 0; i < count; ++i) {
        const int vi = indices ? indices[i] : i;
        if (vi < 0 || vi >= numValues) {
            out[i] = 0;
            continue;
        }
        const float v = values[vi];
        if (v > kUndefinedValue) {
            out[i] = 0;
            continue;
        }
        float l;
        if (!m_logarithmic) {
            l = (v - min) * scale + 0.5f;
        } else {
            // In log mode, zero and negative values count as below the range.
            if (v <= 0.0f) {
                out[i] = 1;
                continue;
            }
            l = (std::log10(v) - lmin) / lw * float(n - 1) + 0.5f;
        }
        // A NaN fails l == l and is given index 0.
        if (l < 0.0f)
            out[i] = 1;
        else if (l >= nf)
            out[i] = 2;
        else if (l == l)
            out[i] = VTushort(int(l) + 3);
        else
            out[i] = 0;
    }
}

VTushort VTColorLegend::GetValueColorIndex(float value) const {
    VTushort index = 0;
    GetColorIndex(&value, 1, nullptr, 1, &index);
    return index;
}

void VTColorLegend::SetGLColor(int index, VTubyte alpha) const {
    const VTColorUbyte& c = TableColor(index);
    glColor4ub(c.red, c.green, c.blue, alpha);
}

// Index 0, an index past the table, or a missing table gives the undefined colour. With textured
// fringes and pixels present, the colour is read from the texel at the entry's s in row 0, so it
// matches what the texture shows; s = 0.5 at width 1024 reads texel 512. Otherwise it comes from
// the table entry.
void VTColorLegend::GetIndexColor(int index, VTColorUbyte* out) const {
    if (!out) return;
    if (index <= 0 || index > m_numColors + 2 || !m_pColorTable) {
        *out = m_undefinedColor;
        return;
    }
    if (m_texturedFringes && m_pTexCoords && m_pTexture && m_pTexture->GetData()) {
        const int w = m_pTexture->GetWidth();
        *out = m_pTexture->GetPixel(int(float(w) * m_pTexCoords[index] + 0.5f), 0);
        return;
    }
    *out = m_pColorTable[index];
}

// Valid entries use t = 0.0125, which falls in row 0 of the 8-row texture where the colours are.
// Other indices get t = 0.9875, which falls in the last row where only the undefined fill remains,
// together with the undefined entry's s.
void VTColorLegend::GetTexCoord(int index, float* s, float* t) const {
    const bool inTable = m_pTexCoords && index > 0 && index <= m_numColors + 2;
    if (s) *s = inTable ? m_pTexCoords[index] : (m_pTexCoords ? m_pTexCoords[0] : 0.5f);
    if (t) *t = inTable ? 0.0125f : 0.9875f;
}

// With textured fringes the vertex gets a texture coordinate and the texture supplies its colour;
// otherwise it gets a GL colour from the table.
void VTColorLegend::SetVertexColor(float value, VTubyte alpha) const {
    const int index = GetValueColorIndex(value);
    if (m_texturedFringes) {
        float s, t;
        GetTexCoord(index, &s, &t);
        glTexCoord2f(s, t);
    } else {
        SetGLColor(index, alpha);
    }
}

// Level i is table entry i + 3. The first level with the ID wins, and 0 means no level has it.
int VTColorLegend::GetColorIndexOfLevelID(int levelID) const {
    for (int i = 0; i < m_levels.GetNumItems(); ++i)
        if (m_levels[i]->levelID == levelID) return i + 3;
    return 0;
}

// Stops at the first add that fails, leaving a partial list.
void VTColorLegend::GetLevelIDs(VTIntArray& out) const {
    out.Free();
    for (int i = 0; i < m_levels.GetNumItems(); ++i)
        if (!out.Add(m_levels[i]->levelID)) return;
}

// Takes the first level whose range holds the value; either output may be null.
bool VTColorLegend::FindLevel(float value, VTColorLegendLevel* level, int* index) const {
    for (int i = 0; i < m_levels.GetNumItems(); ++i) {
        if (!m_levels[i]->range.Contains(value)) continue;
        if (level) *level = *m_levels[i];
        if (index) *index = i;
        return true;
    }
    return false;
}

// The shown number is value * m_scaleFirstDegree + m_scaleConstant, followed by a space and the
// unit. Results near zero are set to exactly 0 before formatting. Without a draw context the
// format is %g.
void VTColorLegend::FormatValue(VTString& out, const VTDrawContext* dc, float value, const VTString& unit) const {
    float x = value * m_scaleFirstDegree + m_scaleConstant;
    if (VTIsZero(x)) x = 0.0f;
    const VTString format = dc ? dc->GetNumberFormat() : VTString("%g");
    out = VTDrawContext::FormatNumber(format, double(x));
    out += " ";
    out += unit;
}

// ---------------------------------------------------------------------------
// Property groups

bool VTColorLegend::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    // The mode is applied first and rebuilds the levels, so the level count, colouring and log
    // settings in the loop act on the new mode's levels. A group without a mode switches the
    // legend to levels mode.
    SetLegendMode(group.GetInt(VT_PI_CL_LEGEND_MODE, MODE_LEVELS));
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_CL_NUM_LEVELS:
                // Ignored outside levels mode.
                if (m_legendMode == MODE_LEVELS) SetNumLevels(value->GetInt(), true);
                break;
            case VT_PC_CL_UNDEFINED_COLOR: SetUndefinedColor(value->GetColor()); break;
            case VT_PI_CL_DRAW_ABOVE_BELOW_COLORS: m_drawAboveBelow = value->GetInt(); break;
            case VT_PB_CL_DRAW_UNDEFINED_COLOR: m_drawUndefined = ReadBool(value); break;
            case VT_PS_CL_ABOVE_COLOR_TEXT: m_aboveText = value->GetString(); break;
            case VT_PS_CL_BELOW_COLOR_TEXT: m_belowText = value->GetString(); break;
            case VT_PS_CL_UNDEFINED_COLOR_TEXT: m_undefinedText = value->GetString(); break;
            case VT_PB_CL_TEXTURED_FRINGES: m_texturedFringes = ReadBool(value); break;
            case VT_PS_CL_DESCRIPTION: m_description = value->GetString(); break;
            case VT_PB_CL_AUTO_DESCRIPTION: m_autoDescription = ReadBool(value); break;
            case VT_PI_CL_MAX_NUM_DRAW_LEVELS: m_maxDrawLevels = value->GetInt(); break;
            case VT_PI_CL_MAX_NUM_TICKMARKS:
                // Non-positive tick counts are ignored.
                if (value->GetInt() > 0) m_maxTickMarks = value->GetInt();
                break;
            case VT_PI_CL_DISPLAY_MODE: m_displayMode = value->GetInt(); break;
            case VT_PB_CL_AUTO_PLACEMENT: m_autoPlacement = ReadBool(value); break;
            case VT_PB_CL_DRAW_TICKMARKS: m_drawTickMarks = ReadBool(value); break;
            case VT_PF_CL_MIN_TICK_MARK_TEXT_DIST: m_minTickTextDistance = value->GetFloat(); break;
            case VT_PB_CL_DRAW_TEXT_CONTRAST_COLOR: m_textContrast = ReadBool(value); break;
            case VT_PB_CL_LOGARITHMIC_MODE: SetLogarithmicMode(ReadBool(value)); break;
            case VT_PI_CL_NUM_INTERP_CONT_LEVELS: SetNumInterpolatedContourLevels(value->GetInt()); break;
            case VT_PI_CL_LEGEND_COLORING: SetColoring(value->GetInt()); break;
            default: break;
        }
    }
    // A missing alpha keeps the current one; out-of-range ints are clamped.
    auto alphaOf = [&group](int id, VTubyte current) {
        return ClampByte(group.GetInt(id, current));
    };
    // The above and below colours, placement and scale are read after the loop, with the current
    // values as defaults.
    SetAboveColor(group.GetColor(VT_PC_CL_ABOVE_COLOR, m_aboveColor), alphaOf(VT_PI_CL_ABOVE_ALPHA, m_aboveAlpha));
    SetBelowColor(group.GetColor(VT_PC_CL_BELOW_COLOR, m_belowColor), alphaOf(VT_PI_CL_BELOW_ALPHA, m_belowAlpha));
    m_drawPosition[0] = group.GetFloat(VT_PF_CL_DRAW_POSITION_X, m_drawPosition[0]);
    m_drawPosition[1] = group.GetFloat(VT_PF_CL_DRAW_POSITION_Y, m_drawPosition[1]);
    m_drawSize[0] = group.GetFloat(VT_PF_CL_DRAW_SIZE_X, m_drawSize[0]);
    m_drawSize[1] = group.GetFloat(VT_PF_CL_DRAW_SIZE_Y, m_drawSize[1]);
    m_scaleConstant = group.GetFloat(VT_PF_CL_SCALE_CONSTANT_TERM, m_scaleConstant);
    m_scaleFirstDegree = group.GetFloat(VT_PF_CL_SCALE_FIRST_DEGREE_TERM, m_scaleFirstDegree);
    // The range goes last and rescales the levels onto it, including levels built in the loop.
    VTFloatRange range(group.GetFloat(VT_PF_CL_RANGE_MIN, m_range.min), group.GetFloat(VT_PF_CL_RANGE_MAX, m_range.max));
    SetRange(range, true);
    return true;
}

// The four user IDs are written only when the group has room for them. The writes stop at the
// first failure, which makes the result false.
bool VTColorLegend::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    if (!group.SetClassType(VT_CT_COLOR_LEGEND_SETTINGS)) return false;
    if (group.GetNumUserIDs() >= 4) {
        group.SetUserID(0, frameSetID);
        group.SetUserID(1, m_kind);
        group.SetUserID(2, m_resultID.resultID);
        group.SetUserID(3, m_resultID.sectionID);
    }
    bool ok = group.SetInt(VT_PI_CL_NUM_LEVELS, m_levels.GetNumItems());
    ok = ok && group.SetColor(VT_PC_CL_UNDEFINED_COLOR, m_undefinedColor);
    ok = ok && group.SetColor(VT_PC_CL_BELOW_COLOR, m_belowColor);
    ok = ok && group.SetColor(VT_PC_CL_ABOVE_COLOR, m_aboveColor);
    ok = ok && group.SetInt(VT_PI_CL_DRAW_ABOVE_BELOW_COLORS, m_drawAboveBelow);
    ok = ok && group.SetBool(VT_PB_CL_DRAW_UNDEFINED_COLOR, m_drawUndefined);
    ok = ok && group.SetString(VT_PS_CL_ABOVE_COLOR_TEXT, m_aboveText);
    ok = ok && group.SetString(VT_PS_CL_BELOW_COLOR_TEXT, m_belowText);
    ok = ok && group.SetString(VT_PS_CL_UNDEFINED_COLOR_TEXT, m_undefinedText);
    ok = ok && group.SetInt(VT_PI_CL_LEGEND_MODE, m_legendMode);
    ok = ok && group.SetFloat(VT_PF_CL_RANGE_MIN, m_range.min);
    ok = ok && group.SetFloat(VT_PF_CL_RANGE_MAX, m_range.max);
    ok = ok && group.SetBool(VT_PB_CL_TEXTURED_FRINGES, m_texturedFringes);
    ok = ok && group.SetString(VT_PS_CL_DESCRIPTION, m_description);
    ok = ok && group.SetBool(VT_PB_CL_AUTO_DESCRIPTION, m_autoDescription);
    ok = ok && group.SetInt(VT_PI_CL_MAX_NUM_DRAW_LEVELS, m_maxDrawLevels);
    ok = ok && group.SetInt(VT_PI_CL_MAX_NUM_TICKMARKS, m_maxTickMarks);
    ok = ok && group.SetFloat(VT_PF_CL_MIN_TICK_MARK_TEXT_DIST, m_minTickTextDistance);
    ok = ok && group.SetInt(VT_PI_CL_DISPLAY_MODE, m_displayMode);
    ok = ok && group.SetFloat(VT_PF_CL_DRAW_POSITION_X, m_drawPosition[0]);
    ok = ok && group.SetFloat(VT_PF_CL_DRAW_POSITION_Y, m_drawPosition[1]);
    ok = ok && group.SetFloat(VT_PF_CL_DRAW_SIZE_X, m_drawSize[0]);
    ok = ok && group.SetFloat(VT_PF_CL_DRAW_SIZE_Y, m_drawSize[1]);
    ok = ok && group.SetBool(VT_PB_CL_AUTO_PLACEMENT, m_autoPlacement);
    ok = ok && group.SetFloat(VT_PF_CL_SCALE_FIRST_DEGREE_TERM, m_scaleFirstDegree);
    ok = ok && group.SetFloat(VT_PF_CL_SCALE_CONSTANT_TERM, m_scaleConstant);
    ok = ok && group.SetBool(VT_PB_CL_DRAW_TICKMARKS, m_drawTickMarks);
    ok = ok && group.SetBool(VT_PB_CL_LOGARITHMIC_MODE, m_logarithmic);
    ok = ok && group.SetInt(VT_PI_CL_NUM_INTERP_CONT_LEVELS, m_numInterpContourLevels);
    ok = ok && group.SetInt(VT_PI_CL_LEGEND_COLORING, m_coloring);
    ok = ok && group.SetInt(VT_PI_CL_ABOVE_ALPHA, m_aboveAlpha);
    ok = ok && group.SetInt(VT_PI_CL_BELOW_ALPHA, m_belowAlpha);
    ok = ok && group.SetBool(VT_PB_CL_DRAW_TEXT_CONTRAST_COLOR, m_textContrast);
    return ok;
}

// The legend's group comes first, then one group per level carrying the level index as its last
// user ID. A group is deleted here only when it could not be filled or added; groups added before
// a failure stay in the collection.
bool VTColorLegend::GetAllPropertyGroups(VTPropertyGroupAPI& collection, int frameSetID) const {
    VTPropertyGroupAPI* legend = VTNew<VTPropertyGroupAPI>();
    if (!legend) return false;
    if (!GetPropertyGroup(*legend, frameSetID) || !collection.AddSubGroupAutoID(legend)) {
        delete legend;
        return false;
    }
    for (int i = 0; i < m_levels.GetNumItems(); ++i) {
        VTPropertyGroupAPI* level = VTNew<VTPropertyGroupAPI>();
        if (!level) return false;
        if (!m_levels[i]->GetPropertyGroup(*level, frameSetID, m_kind, m_resultID, i) ||
            !collection.AddSubGroupAutoID(level)) {
            delete level;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Handler

VTColorLegendHandler::VTColorLegendHandler() { SetClassTag("VTColorLegendHandler"); }

VTColorLegendHandler::~VTColorLegendHandler() { m_legends.Clear(); }

// Null is refused; the legend learns its index in the handler.
int VTColorLegendHandler::AddLegend(VTColorLegend* legend) {
    if (!legend) return -1;
    const int index = m_legends.Add(legend);
    legend->SetHandlerIndex(index);
    return index;
}

// Returns the first legend matching both kind and result ID, or null when none matches.
VTColorLegend* VTColorLegendHandler::GetLegend(int kind, const VTResultID& id) const {
    for (int i = 0; i < m_legends.GetNumItems(); ++i) {
        VTColorLegend* legend = m_legends[i];
        if (legend && legend->GetLegendKind() == kind && legend->GetResultID() == id) return legend;
    }
    return nullptr;
}

// Recomputes only the marked legends that already have colour tables. Returns true when any legend
// was marked, whether or not its recompute succeeded.
bool VTColorLegendHandler::UpdateMarkedLegends() {
    bool anyMarked = false;
    for (int i = 0; i < m_legends.GetNumItems(); ++i) {
        VTColorLegend* legend = m_legends[i];
        if (!legend || !legend->IsMarkedForUpdate()) continue;
        anyMarked = true;
        if (legend->GetNumLevelColors() > 0) legend->Recompute();
    }
    return anyMarked;
}
