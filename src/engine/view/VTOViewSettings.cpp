// The settings record of a view and its sub-records.
#include "VTOViewSettings.h"

#include "VTODropShadow.h"
#include "VTOImage.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOStereo.h"
#include "VTOView.h"

void VTViewSettingsRecord::Changed() {
    // Changes made before SetOwner mark nothing.
    if (m_pOwner) m_pOwner->SetViewChanged();
}

// ---------------------------------------------------------------------------
// Background

VTBackground::VTBackground()
    : m_iType(SINGLE),
      m_emptyViewColor(128, 128, 128),
      m_centerColor(0, 0, 0),
      m_topLeftColor(0, 0, 0),
      m_topRightColor(0, 0, 0),
      m_bottomLeftColor(0, 0, 0),
      m_bottomRightColor(0, 0, 0) {
    SetClassTag("VTBackground");
}

void VTBackground::SetColors(const VTColorUbyte& color) {
    // Each setter calls Changed, so one SetColors marks the view changed three times.
    SetCenterColor(color);
    SetTopColor(color);
    SetBottomColor(color);
}

void VTBackground::SetTopColor(const VTColorUbyte& color) {
    m_topLeftColor = color;
    m_topRightColor = color;
    Changed();
}

void VTBackground::SetBottomColor(const VTColorUbyte& color) {
    m_bottomLeftColor = color;
    m_bottomRightColor = color;
    Changed();
}

bool VTBackground::GetPropertyGroup(VTPropertyGroup* group, int viewID) const {
    if (!group) return false;
    // An API group also gets the view ID as its first user ID when it has user-ID slots; a plain
    // group only gets the class type. All seven values are written either way.
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(group)) {
        api->SetClassType(VT_CT_BACKGROUND);
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, viewID);
    } else {
        group->SetClassType(VT_CT_BACKGROUND);
    }
    group->SetInt(VT_PI_BG_TYPE, m_iType);
    group->SetColor(VT_PC_BG_EMPTY_VIEW_COLOR, m_emptyViewColor);
    group->SetColor(VT_PC_BG_CENTER_COLOR, m_centerColor);
    group->SetColor(VT_PC_BG_TOP_LEFT_COLOR, m_topLeftColor);
    group->SetColor(VT_PC_BG_TOP_RIGHT_COLOR, m_topRightColor);
    group->SetColor(VT_PC_BG_BOTTOM_LEFT_COLOR, m_bottomLeftColor);
    group->SetColor(VT_PC_BG_BOTTOM_RIGHT_COLOR, m_bottomRightColor);
    return true;
}

bool VTBackground::ApplyPropertyGroup(const VTPropertyGroup* group) {
    if (!group) return false;
    // Properties are applied in group order, so a repeated ID ends with its last value. Unknown
    // IDs and null entries are skipped.
    for (int i = 0; i < group->GetNumProperties(); ++i) {
        const VTPropertyValue* value = group->GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_BG_TYPE:
                // The type alone does not redraw the view.
                m_iType = value->GetInt();
                break;
            case VT_PC_BG_EMPTY_VIEW_COLOR:
                // Colours go through the setters, so each one marks the view changed, unlike the
                // type.
                SetEmptyViewColor(value->GetColor());
                break;
            case VT_PC_BG_CENTER_COLOR:
                SetCenterColor(value->GetColor());
                break;
            case VT_PC_BG_TOP_LEFT_COLOR:
                SetTopLeftColor(value->GetColor());
                break;
            case VT_PC_BG_TOP_RIGHT_COLOR:
                SetTopRightColor(value->GetColor());
                break;
            case VT_PC_BG_BOTTOM_LEFT_COLOR:
                SetBottomLeftColor(value->GetColor());
                break;
            case VT_PC_BG_BOTTOM_RIGHT_COLOR:
                SetBottomRightColor(value->GetColor());
                break;
            default:
                break;
        }
    }
    // True for any non-null group, even when no property matched.
    return true;
}

// ---------------------------------------------------------------------------
// Draw and render settings, fog

VTDrawSettings::VTDrawSettings()
    : m_bSmoothLines(false),
      m_bSmoothPoints(false),
      m_fMeshLiftFactor(1.0f),
      m_fVectorAndLabelLiftFactor(1.0f),
      m_fVisualPriorityLiftFactor(1.0f),
      m_meshColor(255, 255, 255),
      m_outlineMeshColor(255, 255, 255),
      m_textColor(255, 255, 255),
      m_bHiddenLinesObscure(false) {
    SetClassTag("VTDrawSettings");
}

bool VTDrawSettings::SetFactor(float& member, float value) {
    // The return tells the caller whether anything was stored and marked changed.
    if (VTFuzzyEqual(member, value)) return false;
    member = value;
    Changed();
    return true;
}

VTRenderSettings::VTRenderSettings()
    : m_bDithering(true),
      m_bUseZBuffer(true),
      m_bFastTransparency(false),
      m_bPolygonOffset(false),
      m_bByteNormals(true),
      m_bDrawLinesOneAtATime(false),
      m_bFinishBeforeSwap(false),
      m_bDisplayListCaching(false),
      m_bAutoDetectRenderer(true),
      m_bUseVertexBuffers(true),
      m_iVertexBufferBatchSize(60000) {
    SetClassTag("VTRenderSettings");
}

VTFog::VTFog()
    : m_bEnabled(false),
      m_iMode(LINEAR),
      m_fLinearStart(0.0f),
      m_fLinearRange(1.0f),
      m_bLinearExtendsToBack(true),
      m_fDensity(0.35f),
      m_color(0, 0, 0),
      m_bUseBackgroundColor(true) {
    SetClassTag("VTFog");
}

// ---------------------------------------------------------------------------
// Info box

VTInfoBox::VTInfoBox()
    : m_bShow(true),
      m_bShowApplicationName(true),
      m_bShowViewTitle(true),
      m_bShowModelNames(true),
      m_bShowDatabaseName(true),
      m_bShowAnalysisTitle(true),
      m_bShowCustom1(false),
      m_bShowCustom2(false),
      m_bShowResultNames(true),
      m_bShowResultInfo(false),
      m_bShowIDs(false),
      m_bTransparent(true),
      m_iWidth(160),
      m_bAutoWidth(true),
      m_bUserMode(false),
      m_bUserModeDateAndTime(false),
      m_frameColor(50, 200, 255),
      m_headerColor(50, 200, 255),
      m_textColor(255, 255, 255) {
    SetClassTag("VTInfoBox");
    // The default background is blue with alpha 170 of 255.
    m_backgroundColor[0] = 0;
    m_backgroundColor[1] = 0;
    m_backgroundColor[2] = 200;
    m_backgroundColor[3] = 170;
}

void VTInfoBox::SetBackgroundColor(const VTubyte rgba[4]) {
    // The caller must supply four bytes; they are copied, not kept.
    for (int i = 0; i < 4; ++i) m_backgroundColor[i] = rgba[i];
    Changed();
}

bool VTInfoBox::SetCustomText(const VTString& text) {
    // For example, "a\n\nb" yields "a", "" and "b", and "a\n" yields "a" and "". An empty text
    // clears the lines, adds none and still returns true.
    m_customLines.Resize(0);
    bool ok = true;
    const char* s = text.GetStr();
    const int length = text.GetLength();
    if (length > 0) {
        int start = 0;
        for (int i = 0; i <= length; ++i) {
            if (i == length || s[i] == '\n') {
                VTString line;
                line.Set(s + start, i - start);
                // Setting index count appends. A failure stops the split and keeps the lines made
                // so far.
                if (!m_customLines.Set(m_customLines.GetNumItems(), line)) {
                    ok = false;
                    break;
                }
                start = i + 1;
            }
        }
    }
    // The view is marked changed even when the split failed part-way.
    Changed();
    return ok;
}

VTString VTInfoBox::GetCustomText() const { return m_customLines.Join("\n"); }

bool VTInfoBox::AddCustomLine(const VTString& line) {
    const bool ok = m_customLines.Set(m_customLines.GetNumItems(), line);
    Changed();
    return ok;
}

bool VTInfoBox::SetNumCustomLines(int count) {
    // A negative count is refused without marking the view changed.
    if (count < 0) return false;
    const bool ok = m_customLines.Resize(count, -1, true);
    Changed();
    return ok;
}

// ---------------------------------------------------------------------------
// Axis cross

VTAxisCross::VTAxisCross()
    : m_bShowFixed(true),
      m_bShowOrigin(false),
      m_bFixedDraw3D(true),
      m_bOriginDraw3D(true),
      m_fFixed3DShaftRadius(0.045f),
      m_fFixed3DHeadRadius(0.12f),
      m_fFixed3DHeadLength(0.2f),
      m_fOrigin3DShaftRadius(0.02f),
      m_fOrigin3DHeadRadius(0.06f),
      m_fOrigin3DHeadLength(0.15f),
      m_iFixedAnchor(BOTTOM_LEFT),
      m_bDimInwardAxes(true),
      m_origin(0.0f, 0.0f, 0.0f),
      m_fOriginAxisSize(0.2f),
      m_bOriginSphere(true),
      m_iOriginMaxTicks(3),
      m_fArrowSize(1.25f) {
    SetClassTag("VTAxisCross");
    m_fixedAnchorOffset[0] = m_fixedAnchorOffset[1] = 45;
    m_fixedSize[0] = m_fixedSize[1] = 90;
    // The default axes are the unit X, Y and Z directions, named x, y and z, with a reddish,
    // greenish and bluish colour.
    m_axes[0].Set(1.0f, 0.0f, 0.0f);
    m_axes[1].Set(0.0f, 1.0f, 0.0f);
    m_axes[2].Set(0.0f, 0.0f, 1.0f);
    m_names[0] = "x";
    m_names[1] = "y";
    m_names[2] = "z";
    m_colors[0] = VTColorUbyte(255, 75, 75);
    m_colors[1] = VTColorUbyte(75, 255, 75);
    m_colors[2] = VTColorUbyte(75, 75, 255);
}

void VTAxisCross::SetFixedAnchorOffset(int x, int y) {
    m_fixedAnchorOffset[0] = x;
    m_fixedAnchorOffset[1] = y;
    Changed();
}

void VTAxisCross::SetFixedAxisSize(int x, int y) {
    m_fixedSize[0] = x;
    m_fixedSize[1] = y;
    Changed();
}

void VTAxisCross::SetAxisDirection(int axis, const VTVector& direction) {
    // An out-of-range axis is ignored and nothing is marked changed, while the getters map such an
    // index to axis 0.
    if (axis < 0 || axis > 2) return;
    m_axes[axis] = direction;
    Changed();
}

void VTAxisCross::SetAxisName(int axis, const VTString& name) {
    if (axis < 0 || axis > 2) return;
    m_names[axis] = name;
    Changed();
}

void VTAxisCross::SetAxisColor(int axis, const VTColorUbyte& color) {
    if (axis < 0 || axis > 2) return;
    m_colors[axis] = color;
    Changed();
}

// ---------------------------------------------------------------------------
// Logo

VTViewLogo::VTViewLogo()
    : m_bShow(true),
      m_pImage(nullptr),
      m_iPosition(TOP_RIGHT),
      m_fXScale(1.0f),
      m_fYScale(1.0f),
      m_iXOffset(5),
      m_iYOffset(5),
      m_fAlpha(1.0f) {
    SetClassTag("VTViewLogo");
}

// Drops the logo's one counted reference to its image.
VTViewLogo::~VTViewLogo() { VTRefCountClass::Release(m_pImage); }

void VTViewLogo::SetImage(VTRGBImage* image) {
    // Without this check, releasing first could drop the last reference to the very image that is
    // then re-added.
    if (image == m_pImage) return;
    VTRefCountClass::Release(m_pImage);
    m_pImage = image;
    VTRefCountClass::AddRef(m_pImage);
    Changed();
}

// ---------------------------------------------------------------------------
// The settings record

VTViewSettings::VTViewSettings()
    : m_pView(nullptr),
      m_bShowTitle(false),
      m_bShowDescription(false),
      m_bShowLegend(true),
      m_bShowRotationPoint(false),
      m_bShowStateInfo(true),
      m_iStateInfoType(STATE_INFO_ALL),
      m_bShowFrameNumber(true),
      m_iMoveAsMode(MOVE_AS_NORMAL),
      m_bViewFrustumCulling(false),
      m_bDistanceCulling(false),
      m_bPartPixelSizeCulling(false),
      m_bUsePartLOD(false),
      m_pStereo(nullptr),
      m_pDropShadow(nullptr) {
    SetClassTag("VTViewSettings");
    // The stereo and drop-shadow objects are owned by the record and deleted in its destructor.
    // Their owner links are set only when they exist.
    m_pStereo = VTNew<VTStereo>();
    m_pDropShadow = VTNew<VTDropShadow>();
    // Each embedded sub-record points back here so its setters reach SetViewChanged. m_pView is
    // still null, so nothing is marked until SetView.
    m_background.SetOwner(this);
    m_drawSettings.SetOwner(this);
    m_renderSettings.SetOwner(this);
    m_partAttributes.SetOwner(this);
    m_fog.SetOwner(this);
    m_infoBox.SetOwner(this);
    m_axisCross.SetOwner(this);
    m_logo.SetOwner(this);
    if (m_pStereo) m_pStereo->SetOwner(this);
    if (m_pDropShadow) m_pDropShadow->SetOwner(this);
}

VTViewSettings::~VTViewSettings() {
    delete m_pStereo;
    delete m_pDropShadow;
}

void VTViewSettings::SetViewChanged() {
    if (m_pView) m_pView->SetChanged();
}
