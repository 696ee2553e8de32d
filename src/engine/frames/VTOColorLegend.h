// Colour legends: a legend turns a scalar value into a 16-bit colour index
// (0 undefined, 1 below the range, 2 above it, 3 + k the k-th of n steps
// from the range minimum to the maximum) and an index into an RGB colour or
// a coordinate in its 8-row colour texture. Result legends use 20000 steps;
// item-colour and part legends map level IDs to their levels. The frame set
// owns its legends through a VTColorLegendHandler.
#pragma once

#include <string>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDrawContext;
class VTIntArray;
class VTPropertyGroupAPI;
class VTRGBImage;
class VTScalarSettings;
struct VTFloatRect;

// The legends kept as display lists in dc's render context (for tests).
int VTGetNumLegendDrawLists(const VTDrawContext* dc);

// One level of a legend: a value range with a bottom colour at its minimum
// and a top colour at its maximum.
struct VTColorLegendLevel {
    VTColorUbyte topColor;
    VTubyte topAlpha;
    VTColorUbyte bottomColor;
    VTubyte bottomAlpha;
    VTFloatRange range;
    float size;  // relative height in the drawn bar; -1: the range length
    bool colorSpecified;
    int levelID;
    VTString name;

    VTColorLegendLevel();
    void SetDefaults();
    // Both colours (and alphas) at once; the colour is then specified.
    void SetColor(const VTColorUbyte& color, VTubyte alpha);

    // The level group (user IDs: frame-set ID, kind, result-ID pair, level
    // index).
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID, int kind, const VTResultID& resultID,
                          int levelIndex) const;
};

class VTColorLegend : public VTObject {
public:
    enum { KIND_RESULT = 0, KIND_ITEM_COLORS = 1, KIND_PARTS = 2 };
    enum { MODE_LEVELS = 0, MODE_INTERPOLATED = 1 };
    enum { NUM_COLORINGS = 15 };
    // Colour index k + 3 of a level must fit 16 bits.
    enum { MAX_NUM_LEVELS = 65532 };

    VTColorLegend();
    ~VTColorLegend() override;
    VTColorLegend(const VTColorLegend&) = delete;
    VTColorLegend& operator=(const VTColorLegend&) = delete;

    // --- settings --------------------------------------------------------

    virtual bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    virtual bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;
    // The legend group followed by one level group per level, added to
    // collection as sub-groups. False when a group cannot be made.
    bool GetAllPropertyGroups(VTPropertyGroupAPI& collection, int frameSetID) const;

    virtual void BuildDefaultColorPoints();
    virtual void GetColoringEndColors(int coloring, VTColorUbyte* top, VTColorUbyte* bottom) const;
    virtual void GetColoringEndAlphas(int coloring, VTubyte* top, VTubyte* bottom) const;
    // The colouring's colour at t (clamped to [0, 1]); nothing is written
    // for an unknown colouring.
    virtual void GetColoringColor(float t, VTColorUbyte* color, VTubyte* alpha) const;
    // "number unit": the value scaled by the legend's value scaling, in the
    // draw context's number format ("%g" without a draw context).
    virtual void FormatValue(VTString& out, const VTDrawContext* dc, float value, const VTString& unit) const;

    void ResetToDefaults();
    void SetKind(int kind);
    int GetLegendKind() const { return m_kind; }
    const VTResultID& GetResultID() const { return m_resultID; }
    void SetResultID(const VTResultID& id) { m_resultID = id; }
    void SetLegendMode(int mode);
    int GetLegendMode() const { return m_legendMode; }
    // False for a negative count or one above MAX_NUM_LEVELS (the levels
    // stay) and when the levels cannot be resized.
    bool SetNumLevels(int count, bool computeRanges);
    int GetNumLevels() const { return m_levels.GetNumItems(); }
    const VTColorLegendLevel* GetLevel(int i) const;
    VTColorLegendLevel* GetLevel(int i);
    int AddLevel(const VTColorLegendLevel& level);
    // False when the range does not change.
    bool SetRange(const VTFloatRange& range, bool rescaleLevels);
    const VTFloatRange& GetRange() const { return m_range; }
    bool SetNumLevelColors(int n);
    int GetNumLevelColors() const { return m_numColors; }
    bool AddColorPoint(float value, const VTColorUbyte& color, VTubyte alpha);
    void ComputeLevelRanges();
    bool AssignDefaultLevelColors(bool reverse, bool keepSpecified);
    bool FillColorTable();
    bool BuildTexture();
    bool Recompute();
    void FreeColorTables();
    // Loads the texture image into the bound 2D texture (a current context).
    bool UploadTexture();

    bool IsMarkedForUpdate() const { return m_needsUpdate; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    static int GetDisplayMode(const VTColorLegend* legend) { return legend ? legend->m_displayMode : 2; }

    float GetLevelSize(int i) const;
    float GetTotalLevelSize(bool limit) const;

    void SetLogarithmicMode(bool on);
    bool IsLogarithmicMode() const { return m_logarithmic; }
    void SetColoring(int coloring);
    int GetColoring() const { return m_coloring; }
    void SetTexturedFringes(bool on) { m_texturedFringes = on; }
    // The textured-fringes flag: fringes take their colours from the
    // legend texture.
    bool IsActive() const { return m_texturedFringes; }
    // True unless both the colour table and the texture coordinates exist.
    bool HasNoColorTables() const { return !m_pColorTable || !m_pTexCoords; }
    // Both tables exist and the colour texture image has pixels.
    bool IsTextureReady() const;
    int GetNumInterpolatedContourLevels() const { return m_numInterpContourLevels; }
    // Clamped to 1 .. the maximum texture width.
    void SetNumInterpolatedContourLevels(int n);
    int GetMaxTextureWidth() const { return m_maxTextureWidth; }
    int GetNumTexels() const { return m_numTexels; }
    const VTColorUbyte& GetUndefinedColor() const { return m_undefinedColor; }
    const VTColorUbyte& GetBelowColor() const { return m_belowColor; }
    const VTColorUbyte& GetAboveColor() const { return m_aboveColor; }
    void SetUndefinedColor(const VTColorUbyte& c);
    void SetBelowColor(const VTColorUbyte& c, VTubyte alpha);
    void SetAboveColor(const VTColorUbyte& c, VTubyte alpha);
    const VTString& GetDescription() const { return m_description; }
    void SetName(const VTString& text) { m_description = text; }
    // Whether the frame generator writes the description (1) or not (0).
    int GetAutoDescription() const { return m_autoDescription ? 1 : 0; }
    void SetAutoDescription(bool on) { m_autoDescription = on; }
    int GetHandlerIndex() const { return m_handlerIndex; }
    void SetHandlerIndex(int index) { m_handlerIndex = index; }
    const VTRGBImage* GetTextureImage() const { return m_pTexture; }

    // --- drawing (inside the draw context's 2D projection) ----------------

    // The bar with its lower left corner at position and the size in
    // pixels, its description, boxes, texts, ticks and, with settings, the
    // filter range. onLeftSide: the legend stands in the window's left
    // column (texts right of the bar). False, drawing nothing, without
    // levels, colour table or texture coordinates.
    bool Draw(VTDrawContext* dc, const float position[2], const float size[2], const VTScalarSettings* settings,
              const VTubyte* textColor, bool onLeftSide);
    // The drawing of Draw without the context's display-list cache.
    bool DrawImmediate(VTDrawContext* dc, const float position[2], const float size[2],
                       const VTScalarSettings* settings, const VTubyte* textColor, bool onLeftSide);
    // Draw at the legend's own draw position and size.
    bool DrawAtOwnPosition(VTDrawContext* dc, const VTScalarSettings* settings, const VTubyte* textColor,
                           bool onLeftSide);
    // Ticks and value texts of interpolated mode.
    virtual void DrawTickMarks(VTDrawContext* dc, const VTFloatRect& bar, const VTubyte* textColor, float scale,
                               bool onLeftSide);
    void DrawLevelBox(VTDrawContext* dc, const VTFloatRect& box, const VTubyte* textColor, int colorIndex,
                      const VTString& text);
    bool ShouldDrawAboveBelow() const;
    void DrawFilterRange(VTDrawContext* dc, const VTFloatRect& bar, const VTScalarSettings& settings, float scale);

    // Placement and display.
    bool IsAutoPlaced() const { return m_autoPlacement; }
    void SetAutoPlacement(bool on) { m_autoPlacement = on; }
    int GetDisplayModeValue() const { return m_displayMode; }
    void SetDisplayMode(int mode) { m_displayMode = mode; }
    void SetDrawPosition(float x, float y) {
        m_drawPosition[0] = x;
        m_drawPosition[1] = y;
    }
    void SetDrawSize(float w, float h) {
        m_drawSize[0] = w;
        m_drawSize[1] = h;
    }
    bool GetDrawUndefined() const { return m_drawUndefined; }
    void SetDrawUndefined(bool on) { m_drawUndefined = on; }
    int GetDrawAboveBelowMode() const { return m_drawAboveBelow; }
    void SetDrawAboveBelowMode(int mode) { m_drawAboveBelow = mode; }
    int GetMaxNumDrawLevels() const { return m_maxDrawLevels; }
    int GetMaxNumTickMarks() const { return m_maxTickMarks; }
    void SetMaxNumTickMarks(int n) {
        if (n > 0) m_maxTickMarks = n;
    }
    float GetMinTickMarkTextDistance() const { return m_minTickTextDistance; }
    bool GetDrawTickMarks() const { return m_drawTickMarks; }
    void SetDrawTickMarks(bool on) { m_drawTickMarks = on; }
    // The flag the drawing at the legend's own position receives (the
    // legend stands in the left column); true from construction.
    bool GetDrawFlag() const { return m_onLeftSide; }
    bool IsEmpty() const { return GetNumLevels() <= 0; }

    // --- colours for drawing (no allocation) -----------------------------

    void GetColorIndex(const float* values, int numValues, const int* indices, int count, VTushort* out) const;
    VTushort GetValueColorIndex(float value) const;
    void SetGLColor(int index, VTubyte alpha) const;
    // The colour-table entry or the undefined colour for an index outside it.
    const VTColorUbyte& TableColor(int index) const {
        if (!m_pColorTable || index < 0 || index > m_numColors + 2) return m_undefinedColor;
        return m_pColorTable[index];
    }
    void GetIndexColor(int index, VTColorUbyte* out) const;
    void GetTexCoord(int index, float* s, float* t) const;
    // The tables behind TableColor and GetTexCoord (the texture's s of each
    // index): GetNumLevelColors() + 3 entries each, null when empty.
    const VTColorUbyte* GetColorTable() const { return m_pColorTable; }
    const float* GetTexCoordTable() const { return m_pTexCoords; }
    void SetVertexColor(float value, VTubyte alpha) const;
    static int GetLevelColorIndex(int level) { return level <= -1 ? 0 : level + 3; }
    int GetColorIndexOfLevelID(int levelID) const;
    void GetLevelIDs(VTIntArray& out) const;
    bool FindLevel(float value, VTColorLegendLevel* level, int* index) const;
    bool HasTransparency() const;
    int GetTextureIndex() const { return m_handlerIndex; }
    int GetTextureRevision() const;

protected:
    // The ramp of m texels: the texture m + m/5 wide rounded up to a power of
    // two (cut to the maximum width, m then 80 % of it).
    bool AllocTexture(int m);
    void ComputeTexCoords(int first);
    // Colour (and alpha) of level l at v.
    void InterpolateLevelColor(const VTColorLegendLevel& l, double v, VTColorUbyte* color, VTubyte* alpha) const;
    void MarkForUpdate(bool changed) {
        m_needsUpdate = true;
        if (changed) m_changed = true;
    }
    // Appends to key everything Draw's picture depends on besides the OpenGL
    // state: the legend's levels, colours, texts and ranges, the arguments,
    // the font and the number format.
    void AppendDrawKey(std::string& key, VTDrawContext* dc, const float position[2], const float size[2],
                       const VTScalarSettings* settings, const VTubyte* textColor, bool onLeftSide) const;
    // Empties the levels.
    void DeleteLevels() { m_levels.SetSize(0); }
    bool ResizeLevels(int count);
    bool InsertLevel(int index, const VTColorLegendLevel& level);

    VTAEX<VTColorLegendLevel*, VTANRC<VTColorLegendLevel*>, VTADP*, VTANP<VTColorLegendLevel*, VTADP*>> m_levels;
    int m_numInterpContourLevels;
    int m_numColors;
    int m_numTexels;
    int m_numScalarColors;
    int m_maxTextureWidth;
    VTColorUbyte* m_pColorTable;  // owned, m_numColors + 3 entries
    float* m_pTexCoords;          // owned, m_numColors + 3 entries
    VTRGBImage* m_pTexture;       // counted reference
    VTColorUbyte m_undefinedColor;
    VTColorUbyte m_belowColor;
    VTColorUbyte m_aboveColor;
    VTubyte m_aboveAlpha;
    VTubyte m_belowAlpha;
    int m_drawAboveBelow;
    bool m_drawUndefined;
    VTString m_aboveText;
    VTString m_belowText;
    VTString m_undefinedText;
    bool m_textContrast;
    int m_legendMode;
    VTFloatRange m_range;
    bool m_texturedFringes;
    int m_kind;
    VTResultID m_resultID;
    VTString m_description;
    bool m_autoDescription;
    int m_maxDrawLevels;
    int m_maxTickMarks;
    int m_displayMode;
    int m_handlerIndex;
    float m_minTickTextDistance;
    float m_drawPosition[2];
    float m_drawSize[2];
    bool m_autoPlacement;
    float m_scaleFirstDegree;
    float m_scaleConstant;
    bool m_drawTickMarks;
    bool m_needsUpdate;
    bool m_changed;
    bool m_logarithmic;
    int m_coloring;
    bool m_onLeftSide = true;
};

// The frame set's owning list of legends.
class VTColorLegendHandler : public VTObject {
public:
    VTColorLegendHandler();
    ~VTColorLegendHandler() override;
    VTColorLegendHandler(const VTColorLegendHandler&) = delete;
    VTColorLegendHandler& operator=(const VTColorLegendHandler&) = delete;

    // Takes ownership; the index (also stored as the legend's handler
    // index), or -1 when the list cannot grow (the legend stays the caller's).
    int AddLegend(VTColorLegend* legend);
    // The first legend of the kind and pair; null when none.
    VTColorLegend* GetLegend(int kind, const VTResultID& id) const;
    int GetNumLegends() const { return m_legends.GetNumItems(); }
    VTColorLegend* GetLegendAt(int i) const { return (i >= 0 && i < GetNumLegends()) ? m_legends[i] : nullptr; }
    // Rebuilds every marked legend that has its tables; true when any was marked.
    bool UpdateMarkedLegends();
    void DeleteAll() { m_legends.Clear(); }

private:
    VTAEX<VTColorLegend*, VTANRC<VTColorLegend*>, VTADP*, VTANP<VTColorLegend*, VTADP*>> m_legends;
};
