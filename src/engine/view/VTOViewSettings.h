// The settings record of a view and its sub-records: background, draw and
// render settings, the view-wide part-attribute override, fog, info box, axis
// cross and logo. The record also owns the view's stereo and drop-shadow
// objects.
//
// Every setter stores its value and marks the owning view changed (a new
// change stamp), unless noted; before the record knows its view nothing is
// marked.
#pragma once

#include "VTOAPIPropertyIDs.h"
#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTBitmapFont;
class VTDrawContext;
struct VTMatrix4;
class VTDropShadow;
class VTFrameSet;
class VTRGBImage;
class VTPropertyGroup;
class VTRenderContext;
class VTStereo;
class VTView;
class VTViewSettings;

// The base of the sub-records: the back pointer to the settings record.
class VTViewSettingsRecord : public VTObject {
public:
    VTViewSettingsRecord() : m_pOwner(nullptr) {}
    VTViewSettings* GetOwner() const { return m_pOwner; }
    void SetOwner(VTViewSettings* owner) { m_pOwner = owner; }

protected:
    // Marks the owning view changed when the record knows it.
    void Changed();

private:
    VTViewSettings* m_pOwner;
};

#define VTO_SETTING(Type, Name, member) \
    Type Get##Name() const { return member; } \
    void Set##Name(Type value) {            \
        member = value;                     \
        Changed();                          \
    }
#define VTO_SETTING_REF(Type, Name, member)  \
    const Type& Get##Name() const { return member; } \
    void Set##Name(const Type& value) {      \
        member = value;                      \
        Changed();                           \
    }

// The background of a view (property class 102).
class VTBackground : public VTViewSettingsRecord {
public:
    // Draws the colour gradient of types 1 to 4 over the whole viewport
    // (depth is cleared by the view before); types 0 and 5 draw nothing.
    void Draw(VTDrawContext* dc);
    // Background types.
    enum { SINGLE = 0, TOP_BOTTOM = 1, TOP_MIDDLE_BOTTOM = 2, CORNERS = 3, RADIAL = 4, IMAGE = 5 };

    VTBackground();
    ~VTBackground() override {}

    VTO_SETTING(int, Type, m_iType)
    VTO_SETTING_REF(VTColorUbyte, EmptyViewColor, m_emptyViewColor)
    VTO_SETTING_REF(VTColorUbyte, CenterColor, m_centerColor)
    VTO_SETTING_REF(VTColorUbyte, TopLeftColor, m_topLeftColor)
    VTO_SETTING_REF(VTColorUbyte, TopRightColor, m_topRightColor)
    VTO_SETTING_REF(VTColorUbyte, BottomLeftColor, m_bottomLeftColor)
    VTO_SETTING_REF(VTColorUbyte, BottomRightColor, m_bottomRightColor)

    bool IsSingleColor() const { return m_iType == SINGLE; }
    // Centre, top pair and bottom pair to one colour (not the empty-view colour).
    void SetColors(const VTColorUbyte& color);
    void SetTopColor(const VTColorUbyte& color);
    void SetBottomColor(const VTColorUbyte& color);

    bool GetPropertyGroup(VTPropertyGroup* group, int viewID) const;
    bool ApplyPropertyGroup(const VTPropertyGroup* group);

private:
    int m_iType;
    VTColorUbyte m_emptyViewColor;
    VTColorUbyte m_centerColor;
    VTColorUbyte m_topLeftColor;
    VTColorUbyte m_topRightColor;
    VTColorUbyte m_bottomLeftColor;
    VTColorUbyte m_bottomRightColor;
};

class VTDrawSettings : public VTViewSettingsRecord {
public:
    VTDrawSettings();
    ~VTDrawSettings() override {}

    VTO_SETTING(bool, SmoothLines, m_bSmoothLines)
    VTO_SETTING(bool, SmoothPoints, m_bSmoothPoints)
    VTO_SETTING_REF(VTColorUbyte, MeshColor, m_meshColor)
    VTO_SETTING_REF(VTColorUbyte, OutlineMeshColor, m_outlineMeshColor)
    VTO_SETTING_REF(VTColorUbyte, TextColor, m_textColor)
    VTO_SETTING(bool, HiddenLinesObscure, m_bHiddenLinesObscure)

    // The lift factors: false, changing nothing, for a value equal to the
    // stored one within a relative 1e-5.
    float GetMeshLiftFactor() const { return m_fMeshLiftFactor; }
    bool SetMeshLiftFactor(float factor) { return SetFactor(m_fMeshLiftFactor, factor); }
    float GetVectorAndLabelLiftFactor() const { return m_fVectorAndLabelLiftFactor; }
    bool SetVectorAndLabelLiftFactor(float factor) { return SetFactor(m_fVectorAndLabelLiftFactor, factor); }
    float GetVisualPriorityLiftFactor() const { return m_fVisualPriorityLiftFactor; }
    bool SetVisualPriorityLiftFactor(float factor) { return SetFactor(m_fVisualPriorityLiftFactor, factor); }

private:
    bool SetFactor(float& member, float value);

    bool m_bSmoothLines;
    bool m_bSmoothPoints;
    float m_fMeshLiftFactor;
    float m_fVectorAndLabelLiftFactor;
    float m_fVisualPriorityLiftFactor;
    VTColorUbyte m_meshColor;
    VTColorUbyte m_outlineMeshColor;
    VTColorUbyte m_textColor;
    bool m_bHiddenLinesObscure;
};

class VTRenderSettings : public VTViewSettingsRecord {
public:
    VTRenderSettings();
    ~VTRenderSettings() override {}

    VTO_SETTING(bool, Dithering, m_bDithering)
    VTO_SETTING(bool, UseZBuffer, m_bUseZBuffer)
    VTO_SETTING(bool, FastTransparency, m_bFastTransparency)
    VTO_SETTING(bool, PolygonOffset, m_bPolygonOffset)
    VTO_SETTING(bool, ByteNormals, m_bByteNormals)
    VTO_SETTING(bool, DrawLinesOneAtATime, m_bDrawLinesOneAtATime)
    VTO_SETTING(bool, FinishBeforeSwap, m_bFinishBeforeSwap)
    VTO_SETTING(bool, DisplayListCaching, m_bDisplayListCaching)
    VTO_SETTING(bool, AutoDetectRenderer, m_bAutoDetectRenderer)
    // Part surfaces of triangles or quadrilaterals drawn from vertex buffer
    // objects where the context has them (on by default), in batches of
    // this many vertices.
    VTO_SETTING(bool, UseVertexBuffers, m_bUseVertexBuffers)
    VTO_SETTING(int, VertexBufferBatchSize, m_iVertexBufferBatchSize)

    // Dithering and the depth test from the flags.
    void Apply(VTDrawContext* dc) const;
    // Configures the driver workarounds for the renderer of the context
    // (current): reads its vendor and renderer strings.
    void DetectRenderer(VTRenderContext* rc);
    // The workarounds for a vendor and a renderer string (either may be
    // null), each rule a substring test without regard to letter case;
    // rules only switch settings on (finish before swap) or off (byte
    // normals), never back.
    void ApplyRendererStrings(const char* vendor, const char* renderer);

private:
    bool m_bDithering;
    bool m_bUseZBuffer;
    bool m_bFastTransparency;
    bool m_bPolygonOffset;
    bool m_bByteNormals;
    bool m_bDrawLinesOneAtATime;
    bool m_bFinishBeforeSwap;
    bool m_bDisplayListCaching;
    bool m_bAutoDetectRenderer;
    bool m_bUseVertexBuffers;
    int m_iVertexBufferBatchSize;
};

// The view-wide override of the parts' draw style; 7 means none.
class VTViewPartAttributes : public VTViewSettingsRecord {
public:
    enum { NO_OVERRIDE = 7 };
    VTViewPartAttributes() : m_iDrawStyle(NO_OVERRIDE) { SetClassTag("VTViewPartAttributes"); }
    ~VTViewPartAttributes() override {}

    VTO_SETTING(int, DrawStyle, m_iDrawStyle)

private:
    int m_iDrawStyle;
};

class VTFog : public VTViewSettingsRecord {
public:
    // Sets the draw context's fog up for the back clipping distance and the
    // background (may be null); nothing unless fog is enabled.
    void Apply(VTDrawContext* dc, float farDistance, const VTBackground* background);
    // Where linear fog ends for the back clipping distance.
    float GetLinearEnd(float farDistance) const;
    enum { LINEAR = 0, EXP = 1, EXP2 = 2 };
    VTFog();
    ~VTFog() override {}

    VTO_SETTING(bool, Enabled, m_bEnabled)
    VTO_SETTING(int, Mode, m_iMode)
    VTO_SETTING(float, LinearStart, m_fLinearStart)
    VTO_SETTING(float, LinearRange, m_fLinearRange)
    VTO_SETTING(bool, LinearExtendsToBack, m_bLinearExtendsToBack)
    VTO_SETTING(float, Density, m_fDensity)
    VTO_SETTING_REF(VTColorUbyte, Color, m_color)
    VTO_SETTING(bool, UseBackgroundColor, m_bUseBackgroundColor)

private:
    bool m_bEnabled;
    int m_iMode;
    float m_fLinearStart;
    float m_fLinearRange;
    bool m_bLinearExtendsToBack;
    float m_fDensity;
    VTColorUbyte m_color;
    bool m_bUseBackgroundColor;
};

class VTInfoBox : public VTViewSettingsRecord {
public:
    // Rebuilds the texts from the view, the frame set (may be null) and its
    // frame at the index.
    void UpdateTexts(VTFrameSet* frameSet, int frameIndex);
    // Draws the box at the bottom right of the viewport; nothing when it
    // does not fit.
    void Draw(VTDrawContext* dc);
    // The box (x0, y0, x1, y1, pixels from the bottom left) and the inner box
    // for a viewport of width x height and the row height; false when the
    // box does not fit. Widths are measured in the draw context's font 0.
    bool ComputeLayout(int width, int height, int rowHeight, int box[4], int inner[4], VTDrawContext* dc) const;

    // Custom lines may start with "{{WRAP}}" or "{{WRAPn}}" (at most n lines).
    // True for a non-blank text with "{{WRAP" and a "}}" after it; limit is
    // the number between them, or -1 when that is blank or no number.
    static bool HasWrapTag(const VTString& text, int* limit);
    // The text after the tag's "}}"; a text without a tag unchanged.
    static VTString StripWrapTag(const VTString& text);
    // Splits a tagged text into lines narrower than widthLimit pixels; a
    // word broken inside ends its line with "-", the last allowed line ends
    // with "..." when text remains. Every line takes at least one character,
    // so a limit narrower than a character still ends. False, leaving lines
    // alone, for a text without a tag.
    static bool WrapText(const VTString& text, VTBitmapFont* font, int widthLimit, VTStringArray& lines);
    // The wrapped line count, at least 1.
    static int GetWrappedLineCount(const VTString& text, VTBitmapFont* font, int widthLimit);
    // The widest text of the array in the font; 0 when empty.
    static int GetMaxTextWidth(const VTStringArray& texts, VTBitmapFont* font);

    VTInfoBox();
    ~VTInfoBox() override {}

    VTO_SETTING(bool, Show, m_bShow)
    VTO_SETTING(bool, ShowApplicationName, m_bShowApplicationName)
    VTO_SETTING(bool, ShowViewTitle, m_bShowViewTitle)
    VTO_SETTING(bool, ShowModelNames, m_bShowModelNames)
    VTO_SETTING(bool, ShowDatabaseName, m_bShowDatabaseName)
    VTO_SETTING(bool, ShowAnalysisTitle, m_bShowAnalysisTitle)
    VTO_SETTING(bool, ShowCustom1, m_bShowCustom1)
    VTO_SETTING(bool, ShowCustom2, m_bShowCustom2)
    VTO_SETTING(bool, ShowResultNames, m_bShowResultNames)
    VTO_SETTING(bool, ShowResultInfo, m_bShowResultInfo)
    VTO_SETTING(bool, ShowIDs, m_bShowIDs)
    VTO_SETTING(bool, Transparent, m_bTransparent)
    VTO_SETTING(int, Width, m_iWidth)
    VTO_SETTING(bool, AutoWidth, m_bAutoWidth)
    VTO_SETTING_REF(VTString, ApplicationText, m_applicationText)
    VTO_SETTING_REF(VTString, ViewTitleText, m_viewTitleText)
    VTO_SETTING_REF(VTString, DatabaseNameText, m_databaseNameText)
    VTO_SETTING_REF(VTString, AnalysisTitleText, m_analysisTitleText)
    VTO_SETTING_REF(VTString, CustomText1, m_customText1)
    VTO_SETTING_REF(VTString, CustomText2, m_customText2)
    VTO_SETTING_REF(VTStringArray, ModelNames, m_modelNames)
    VTO_SETTING_REF(VTStringArray, ResultLabels, m_resultLabels)
    VTO_SETTING_REF(VTStringArray, ResultNames, m_resultNames)
    VTO_SETTING_REF(VTStringArray, ResultInfoTexts, m_resultInfoTexts)
    VTO_SETTING(bool, UserMode, m_bUserMode)
    VTO_SETTING(bool, UserModeDateAndTime, m_bUserModeDateAndTime)
    VTO_SETTING_REF(VTColorUbyte, FrameColor, m_frameColor)
    VTO_SETTING_REF(VTColorUbyte, HeaderColor, m_headerColor)
    VTO_SETTING_REF(VTColorUbyte, TextColor, m_textColor)

    // Red, green, blue and alpha bytes.
    const VTubyte* GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const VTubyte rgba[4]);

    // The custom lines (property 1901 joins them with "\n").
    const VTStringArray& GetCustomLines() const { return m_customLines; }
    int GetNumCustomLines() const { return m_customLines.GetNumItems(); }
    // Replaces the lines by the text split at every "\n" (blank lines kept);
    // an empty text gives no line. False when memory runs out.
    bool SetCustomText(const VTString& text);
    // The lines joined with "\n" between them.
    VTString GetCustomText() const;
    bool AddCustomLine(const VTString& line);
    bool SetNumCustomLines(int count);

private:
    bool m_bShow;
    bool m_bShowApplicationName;
    bool m_bShowViewTitle;
    bool m_bShowModelNames;
    bool m_bShowDatabaseName;
    bool m_bShowAnalysisTitle;
    bool m_bShowCustom1;
    bool m_bShowCustom2;
    bool m_bShowResultNames;
    bool m_bShowResultInfo;
    bool m_bShowIDs;
    bool m_bTransparent;
    int m_iWidth;
    bool m_bAutoWidth;
    VTString m_applicationText;
    VTString m_viewTitleText;
    VTString m_databaseNameText;
    VTString m_analysisTitleText;
    VTString m_customText1;
    VTString m_customText2;
    VTStringArray m_modelNames;
    VTStringArray m_resultLabels;
    VTStringArray m_resultNames;
    VTStringArray m_resultInfoTexts;
    VTStringArray m_customLines;
    bool m_bUserMode;
    bool m_bUserModeDateAndTime;
    VTubyte m_backgroundColor[4];
    VTColorUbyte m_frameColor;
    VTColorUbyte m_headerColor;
    VTColorUbyte m_textColor;
};

class VTAxisCross : public VTViewSettingsRecord {
public:
    // The viewport (x, y, width, height) of the fixed axis in a viewport of
    // width x height; false when the axis does not fit.
    bool GetFixedAxisViewport(int width, int height, int out[4]) const;
    // The colours of the three axes as drawn under the model-view rotation:
    // with dim-inward on, an axis pointing away from the viewer is darkened
    // (X and Y to 0.6, Z to 0.7).
    void GetDrawnAxisColors(const VTMatrix4& modelView, VTColorUbyte out[3]) const;
    // The floating axis cross in 3D at its origin, and the fixed one in 2D in
    // its corner, both with the text colour.
    void DrawOriginAxis(VTDrawContext* dc, VTView* view, const VTColorUbyte& textColor);
    void DrawFixedAxis(VTDrawContext* dc, VTView* view, const VTColorUbyte& textColor);
    // Anchors of the fixed axis.
    enum { TOP_LEFT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, BOTTOM_RIGHT = 3, CENTER = 4 };

    VTAxisCross();
    ~VTAxisCross() override {}

    VTO_SETTING(bool, ShowFixedAxis, m_bShowFixed)
    VTO_SETTING(bool, ShowOriginAxis, m_bShowOrigin)
    VTO_SETTING(bool, FixedAxisDraw3D, m_bFixedDraw3D)
    VTO_SETTING(bool, OriginAxisDraw3D, m_bOriginDraw3D)
    VTO_SETTING(float, Fixed3DShaftRadius, m_fFixed3DShaftRadius)
    VTO_SETTING(float, Fixed3DHeadRadius, m_fFixed3DHeadRadius)
    VTO_SETTING(float, Fixed3DHeadLength, m_fFixed3DHeadLength)
    VTO_SETTING(float, Origin3DShaftRadius, m_fOrigin3DShaftRadius)
    VTO_SETTING(float, Origin3DHeadRadius, m_fOrigin3DHeadRadius)
    VTO_SETTING(float, Origin3DHeadLength, m_fOrigin3DHeadLength)
    VTO_SETTING(int, FixedAnchor, m_iFixedAnchor)
    VTO_SETTING(bool, DimInwardAxes, m_bDimInwardAxes)
    VTO_SETTING_REF(VTVector, Origin, m_origin)
    VTO_SETTING(float, OriginAxisSize, m_fOriginAxisSize)
    VTO_SETTING(bool, OriginSphere, m_bOriginSphere)
    VTO_SETTING(int, OriginMaxTicks, m_iOriginMaxTicks)
    VTO_SETTING(float, ArrowSize, m_fArrowSize)

    void GetFixedAnchorOffset(int* x, int* y) const {
        if (x) *x = m_fixedAnchorOffset[0];
        if (y) *y = m_fixedAnchorOffset[1];
    }
    void SetFixedAnchorOffset(int x, int y);
    void GetFixedAxisSize(int* x, int* y) const {
        if (x) *x = m_fixedSize[0];
        if (y) *y = m_fixedSize[1];
    }
    void SetFixedAxisSize(int x, int y);

    // Axis 0, 1 or 2; the others are ignored (and read as axis 0).
    const VTVector& GetAxisDirection(int axis) const { return m_axes[Index(axis)]; }
    void SetAxisDirection(int axis, const VTVector& direction);
    const VTString& GetAxisName(int axis) const { return m_names[Index(axis)]; }
    void SetAxisName(int axis, const VTString& name);
    const VTColorUbyte& GetAxisColor(int axis) const { return m_colors[Index(axis)]; }
    void SetAxisColor(int axis, const VTColorUbyte& color);

private:
    static int Index(int axis) { return (axis >= 0 && axis < 3) ? axis : 0; }

    bool m_bShowFixed;
    bool m_bShowOrigin;
    bool m_bFixedDraw3D;
    bool m_bOriginDraw3D;
    float m_fFixed3DShaftRadius;
    float m_fFixed3DHeadRadius;
    float m_fFixed3DHeadLength;
    float m_fOrigin3DShaftRadius;
    float m_fOrigin3DHeadRadius;
    float m_fOrigin3DHeadLength;
    int m_iFixedAnchor;
    int m_fixedAnchorOffset[2];
    int m_fixedSize[2];
    bool m_bDimInwardAxes;
    VTVector m_origin;
    float m_fOriginAxisSize;
    bool m_bOriginSphere;
    int m_iOriginMaxTicks;
    VTVector m_axes[3];
    VTString m_names[3];
    VTColorUbyte m_colors[3];
    float m_fArrowSize;
};

// The logo textures dc's render context keeps (for tests).
int VTGetNumLogoTextures(const VTDrawContext* dc);

// The logo drawn in a corner of the view (or over the whole view, behind the
// model). The image is held by a counted reference. Its texture is kept in
// the render context while the image, its change count and size stay (write
// pixels through GetData with IncrementChangeCount).
class VTViewLogo : public VTViewSettingsRecord {
public:
    // Draws the logo image as a textured quad; nothing unless shown with an
    // image.
    void Draw(VTDrawContext* dc, VTView* view);
    // The logo's rectangle (x0, y0, x1, y1) in a viewport of width x height.
    void GetRect(int width, int height, int out[4]) const;
    // Positions.
    enum { TOP_LEFT = 0, BOTTOM_LEFT = 1, TOP_RIGHT = 2, BOTTOM_RIGHT = 3, WHOLE_VIEW = 4 };

    VTViewLogo();
    ~VTViewLogo() override;
    VTViewLogo(const VTViewLogo&) = delete;
    VTViewLogo& operator=(const VTViewLogo&) = delete;

    VTO_SETTING(bool, Show, m_bShow)
    VTO_SETTING(int, Position, m_iPosition)
    VTO_SETTING(float, XScale, m_fXScale)
    VTO_SETTING(float, YScale, m_fYScale)
    VTO_SETTING(int, XOffset, m_iXOffset)
    VTO_SETTING(int, YOffset, m_iYOffset)
    float GetAlpha() const { return m_fAlpha; }
    // Stores only: the view is not marked changed.
    void SetAlpha(float alpha) { m_fAlpha = alpha; }

    // The logo image (an RGB image); the same image again changes nothing,
    // another releases the old one and keeps a reference to the new one.
    VTRGBImage* GetImage() const { return m_pImage; }
    void SetImage(VTRGBImage* image);

private:
    bool m_bShow;
    VTRGBImage* m_pImage;
    int m_iPosition;
    float m_fXScale;
    float m_fYScale;
    int m_iXOffset;
    int m_iYOffset;
    float m_fAlpha;
};

class VTViewSettings : public VTObject {
public:
    // State info types.
    enum { STATE_INFO_NONE = 0, STATE_INFO_AUTO = 1, STATE_INFO_REFERENCE_VALUE = 2, STATE_INFO_TEXT = 3,
           STATE_INFO_ALL = 4 };
    // Move-as modes.
    enum { MOVE_AS_NORMAL = 0, MOVE_AS_BOX = 1, MOVE_AS_POINTS = 2, MOVE_AS_LINES = 3, MOVE_AS_OUTLINE = 4 };

    VTViewSettings();
    ~VTViewSettings() override;
    VTViewSettings(const VTViewSettings&) = delete;
    VTViewSettings& operator=(const VTViewSettings&) = delete;

    VTView* GetView() const { return m_pView; }
    void SetView(VTView* view) { m_pView = view; }
    // Gives the view a new change stamp when the record knows its view.
    void SetViewChanged();

    bool GetShowTitle() const { return m_bShowTitle; }
    void SetShowTitle(bool show) { Store(m_bShowTitle, show); }
    bool GetShowDescription() const { return m_bShowDescription; }
    void SetShowDescription(bool show) { Store(m_bShowDescription, show); }
    bool GetShowLegend() const { return m_bShowLegend; }
    void SetShowLegend(bool show) { Store(m_bShowLegend, show); }
    bool GetShowRotationPoint() const { return m_bShowRotationPoint; }
    void SetShowRotationPoint(bool show) { Store(m_bShowRotationPoint, show); }
    bool GetShowStateInfo() const { return m_bShowStateInfo; }
    void SetShowStateInfo(bool show) { Store(m_bShowStateInfo, show); }
    int GetStateInfoType() const { return m_iStateInfoType; }
    void SetStateInfoType(int type) { Store(m_iStateInfoType, type); }
    bool GetShowFrameNumber() const { return m_bShowFrameNumber; }
    void SetShowFrameNumber(bool show) { Store(m_bShowFrameNumber, show); }
    int GetMoveAsMode() const { return m_iMoveAsMode; }
    // Stores only: the view is not marked changed.
    void SetMoveAsMode(int mode) { m_iMoveAsMode = mode; }
    bool GetViewFrustumCulling() const { return m_bViewFrustumCulling; }
    void SetViewFrustumCulling(bool on) { Store(m_bViewFrustumCulling, on); }
    bool GetDistanceCulling() const { return m_bDistanceCulling; }
    void SetDistanceCulling(bool on) { Store(m_bDistanceCulling, on); }
    bool GetPartPixelSizeCulling() const { return m_bPartPixelSizeCulling; }
    void SetPartPixelSizeCulling(bool on) { Store(m_bPartPixelSizeCulling, on); }
    bool GetUsePartLOD() const { return m_bUsePartLOD; }
    void SetUsePartLOD(bool on) { Store(m_bUsePartLOD, on); }

    VTBackground* GetBackground() { return &m_background; }
    const VTBackground* GetBackground() const { return &m_background; }
    VTDrawSettings* GetDrawSettings() { return &m_drawSettings; }
    const VTDrawSettings* GetDrawSettings() const { return &m_drawSettings; }
    VTRenderSettings* GetRenderSettings() { return &m_renderSettings; }
    const VTRenderSettings* GetRenderSettings() const { return &m_renderSettings; }
    VTViewPartAttributes* GetPartAttributes() { return &m_partAttributes; }
    const VTViewPartAttributes* GetPartAttributes() const { return &m_partAttributes; }
    VTFog* GetFog() { return &m_fog; }
    const VTFog* GetFog() const { return &m_fog; }
    VTStereo* GetStereo() const { return m_pStereo; }
    VTInfoBox* GetInfoBox() { return &m_infoBox; }
    const VTInfoBox* GetInfoBox() const { return &m_infoBox; }
    VTAxisCross* GetAxisCross() { return &m_axisCross; }
    const VTAxisCross* GetAxisCross() const { return &m_axisCross; }
    VTViewLogo* GetLogo() { return &m_logo; }
    const VTViewLogo* GetLogo() const { return &m_logo; }
    VTDropShadow* GetDropShadow() const { return m_pDropShadow; }

private:
    template <class T>
    void Store(T& member, T value) {
        member = value;
        SetViewChanged();
    }

    VTView* m_pView;
    bool m_bShowTitle;
    bool m_bShowDescription;
    bool m_bShowLegend;
    bool m_bShowRotationPoint;
    bool m_bShowStateInfo;
    int m_iStateInfoType;
    bool m_bShowFrameNumber;
    int m_iMoveAsMode;
    bool m_bViewFrustumCulling;
    bool m_bDistanceCulling;
    bool m_bPartPixelSizeCulling;
    bool m_bUsePartLOD;
    VTBackground m_background;
    VTDrawSettings m_drawSettings;
    VTRenderSettings m_renderSettings;
    VTViewPartAttributes m_partAttributes;
    VTFog m_fog;
    VTStereo* m_pStereo;
    VTInfoBox m_infoBox;
    VTAxisCross m_axisCross;
    VTViewLogo m_logo;
    VTDropShadow* m_pDropShadow;
};

#undef VTO_SETTING
#undef VTO_SETTING_REF
