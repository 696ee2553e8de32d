// The view's property groups: its settings as one group of class 101, and
// the whole view (settings, background, navigation, cube, animation, text
// items, lighting and embedded plots) as an ordered list of groups.
#include <cfloat>

#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataInterface.h"
#include "VTODatabase.h"
#include "VTODropShadow.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOLighting.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOPlot.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"

namespace {

#define VTO_VIEW_GROUPS_LOC(line) VTErrorLocation("VTOView", "ApplyAllPropertyGroups()", line)

// The records behind the class-101 properties.
VTViewSettings* Settings(VTView& v) { return v.GetSettings(); }
const VTViewSettings* Settings(const VTView& v) { return v.GetSettings(); }
VTInfoBox* InfoBox(VTView& v) { return v.GetSettings()->GetInfoBox(); }
const VTInfoBox* InfoBox(const VTView& v) { return v.GetSettings()->GetInfoBox(); }
VTRenderSettings* Render(VTView& v) { return v.GetSettings()->GetRenderSettings(); }
const VTRenderSettings* Render(const VTView& v) { return v.GetSettings()->GetRenderSettings(); }
VTDrawSettings* Draw(VTView& v) { return v.GetSettings()->GetDrawSettings(); }
const VTDrawSettings* Draw(const VTView& v) { return v.GetSettings()->GetDrawSettings(); }
VTAxisCross* Axis(VTView& v) { return v.GetSettings()->GetAxisCross(); }
const VTAxisCross* Axis(const VTView& v) { return v.GetSettings()->GetAxisCross(); }
VTFog* Fog(VTView& v) { return v.GetSettings()->GetFog(); }
const VTFog* Fog(const VTView& v) { return v.GetSettings()->GetFog(); }
VTViewLogo* Logo(VTView& v) { return v.GetSettings()->GetLogo(); }
const VTViewLogo* Logo(const VTView& v) { return v.GetSettings()->GetLogo(); }

// One property of class 101: how a value reaches the view and how the
// current one is written.
struct ViewProperty {
    int id;
    void (*apply)(VTView&, const VTPropertyValue&);
    bool (*write)(const VTView&, VTPropertyGroup&);
};

// In the order the group is written.
const ViewProperty kViewProperties[] = {
    {VT_PS_VS_VIEW_TITLE, [](VTView& v, const VTPropertyValue& p) { v.SetTitle(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_VIEW_TITLE, v.GetTitle()); }},
    {VT_PS_VS_VIEW_DESCRIPTION, [](VTView& v, const VTPropertyValue& p) { v.SetDescription(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_VIEW_DESCRIPTION, v.GetDescription()); }},
    {VT_PB_VS_PERSPECTIVE_PROJECTION,
     [](VTView& v, const VTPropertyValue& p) { v.SetPerspectiveProjection(p.GetBool(), false); },
     [](const VTView& v, VTPropertyGroup& g) {
         return g.SetBool(VT_PB_VS_PERSPECTIVE_PROJECTION, v.IsPerspectiveProjection());
     }},
    {VT_PB_VS_AUTO_CLIP, [](VTView& v, const VTPropertyValue& p) { v.SetAutoClip(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AUTO_CLIP, v.IsAutoClip()); }},
    // The clipping distances are applied together after the loop.
    {VT_PF_VS_CLIP_FRONT, nullptr,
     [](const VTView& v, VTPropertyGroup& g) {
         float n, f;
         v.GetClipPlanes(&n, &f);
         return g.SetFloat(VT_PF_VS_CLIP_FRONT, n);
     }},
    {VT_PF_VS_CLIP_BACK, nullptr,
     [](const VTView& v, VTPropertyGroup& g) {
         float n, f;
         v.GetClipPlanes(&n, &f);
         return g.SetFloat(VT_PF_VS_CLIP_BACK, f);
     }},
    {VT_PV_VS_MODEL_SCALE_FACTORS, [](VTView& v, const VTPropertyValue& p) { v.SetModelScaleFactors(p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) {
         return g.SetVector(VT_PV_VS_MODEL_SCALE_FACTORS, v.GetModelScaleFactors());
     }},
    {1002, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1002, Settings(v)->GetShowTitle()); }},
    {1009, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowDescription(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1009, Settings(v)->GetShowDescription()); }},
    {1010, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowLegend(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1010, Settings(v)->GetShowLegend()); }},
    {1011, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowRotationPoint(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1011, Settings(v)->GetShowRotationPoint()); }},
    {1012, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowStateInfo(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1012, Settings(v)->GetShowStateInfo()); }},
    {1007, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetStateInfoType(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1007, Settings(v)->GetStateInfoType()); }},
    {1019, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowFrameNumber(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1019, Settings(v)->GetShowFrameNumber()); }},
    {1013, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetMoveAsMode(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1013, Settings(v)->GetMoveAsMode()); }},
    {1014, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetViewFrustumCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1014, Settings(v)->GetViewFrustumCulling()); }},
    {1015, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetDistanceCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1015, Settings(v)->GetDistanceCulling()); }},
    {1016, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetPartPixelSizeCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1016, Settings(v)->GetPartPixelSizeCulling()); }},
    {1017, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetUsePartLOD(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1017, Settings(v)->GetUsePartLOD()); }},
    {1020, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1020, InfoBox(v)->GetShow()); }},
    {1021, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowApplicationName(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1021, InfoBox(v)->GetShowApplicationName()); }},
    {1022, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowViewTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1022, InfoBox(v)->GetShowViewTitle()); }},
    {1023, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowModelNames(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1023, InfoBox(v)->GetShowModelNames()); }},
    {1024, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowCustom1(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1024, InfoBox(v)->GetShowCustom1()); }},
    {1025, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowCustom2(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1025, InfoBox(v)->GetShowCustom2()); }},
    {1026, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowResultNames(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1026, InfoBox(v)->GetShowResultNames()); }},
    {1027, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowResultInfo(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1027, InfoBox(v)->GetShowResultInfo()); }},
    {1028, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetTransparent(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1028, InfoBox(v)->GetTransparent()); }},
    {1029, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetWidth(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1029, InfoBox(v)->GetWidth()); }},
    {1030, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetAutoWidth(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1030, InfoBox(v)->GetAutoWidth()); }},
    {1033, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText1(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1033, InfoBox(v)->GetCustomText1()); }},
    {1034, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText2(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1034, InfoBox(v)->GetCustomText2()); }},
    {1035, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetUserMode(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1035, InfoBox(v)->GetUserMode()); }},
    {1036, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetUserModeDateAndTime(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1036, InfoBox(v)->GetUserModeDateAndTime()); }},
    {1037, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowIDs(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1037, InfoBox(v)->GetShowIDs()); }},
    {1038, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowDatabaseName(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1038, InfoBox(v)->GetShowDatabaseName()); }},
    {1039, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowAnalysisTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1039, InfoBox(v)->GetShowAnalysisTitle()); }},
    {1901, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1901, InfoBox(v)->GetCustomText()); }},
    {1040, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetDithering(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1040, Render(v)->GetDithering()); }},
    {1041, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetUseZBuffer(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1041, Render(v)->GetUseZBuffer()); }},
    {1043, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetPolygonOffset(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1043, Render(v)->GetPolygonOffset()); }},
    {1046, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetDrawLinesOneAtATime(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1046, Render(v)->GetDrawLinesOneAtATime()); }},
    {1048, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetFastTransparency(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1048, Render(v)->GetFastTransparency()); }},
    {1049, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetByteNormals(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1049, Render(v)->GetByteNormals()); }},
    {1050, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetAutoDetectRenderer(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1050, Render(v)->GetAutoDetectRenderer()); }},
    {1060, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetSmoothLines(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1060, Draw(v)->GetSmoothLines()); }},
    {1061, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetSmoothPoints(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1061, Draw(v)->GetSmoothPoints()); }},
    {1062, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetMeshLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1062, Draw(v)->GetMeshLiftFactor()); }},
    {1063, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetVectorAndLabelLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1063, Draw(v)->GetVectorAndLabelLiftFactor()); }},
    {1067, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetVisualPriorityLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1067, Draw(v)->GetVisualPriorityLiftFactor()); }},
    {1064, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetMeshColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1064, Draw(v)->GetMeshColor()); }},
    {1065, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetOutlineMeshColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1065, Draw(v)->GetOutlineMeshColor()); }},
    {1066, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetTextColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1066, Draw(v)->GetTextColor()); }},
    {1068, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetHiddenLinesObscure(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1068, Draw(v)->GetHiddenLinesObscure()); }},
    {1080, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetShowFixedAxis(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1080, Axis(v)->GetShowFixedAxis()); }},
    {1081, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetShowOriginAxis(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1081, Axis(v)->GetShowOriginAxis()); }},
    {1102, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixedAxisDraw3D(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1102, Axis(v)->GetFixedAxisDraw3D()); }},
    {1103, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginAxisDraw3D(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1103, Axis(v)->GetOriginAxisDraw3D()); }},
    {1104, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DShaftRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1104, Axis(v)->GetFixed3DShaftRadius()); }},
    {1105, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DHeadRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1105, Axis(v)->GetFixed3DHeadRadius()); }},
    {1106, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DHeadLength(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1106, Axis(v)->GetFixed3DHeadLength()); }},
    {1107, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DShaftRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1107, Axis(v)->GetOrigin3DShaftRadius()); }},
    {1108, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DHeadRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1108, Axis(v)->GetOrigin3DHeadRadius()); }},
    {1109, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DHeadLength(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1109, Axis(v)->GetOrigin3DHeadLength()); }},
    {1082, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixedAnchor(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1082, Axis(v)->GetFixedAnchor()); }},
    {1083, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); Axis(v)->SetFixedAnchorOffset(p.GetInt(), y); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); return g.SetInt(1083, x); }},
    {1084, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); Axis(v)->SetFixedAnchorOffset(x, p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); return g.SetInt(1084, y); }},
    {1085, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); Axis(v)->SetFixedAxisSize(p.GetInt(), y); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); return g.SetInt(1085, x); }},
    {1086, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); Axis(v)->SetFixedAxisSize(x, p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); return g.SetInt(1086, y); }},
    {1087, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetDimInwardAxes(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1087, Axis(v)->GetDimInwardAxes()); }},
    {1088, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin(p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(1088, Axis(v)->GetOrigin()); }},
    {1089, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginAxisSize(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1089, Axis(v)->GetOriginAxisSize()); }},
    {1090, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginSphere(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1090, Axis(v)->GetOriginSphere()); }},
    {1110, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginMaxTicks(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1110, Axis(v)->GetOriginMaxTicks()); }},
    {1091, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(0, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(1091, Axis(v)->GetAxisDirection(0)); }},
    {1092, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(1, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(1092, Axis(v)->GetAxisDirection(1)); }},
    {1093, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(2, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(1093, Axis(v)->GetAxisDirection(2)); }},
    {1094, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(0, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1094, Axis(v)->GetAxisName(0)); }},
    {1095, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(1, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1095, Axis(v)->GetAxisName(1)); }},
    {1096, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(2, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(1096, Axis(v)->GetAxisName(2)); }},
    {1098, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(0, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1098, Axis(v)->GetAxisColor(0)); }},
    {1099, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(1, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1099, Axis(v)->GetAxisColor(1)); }},
    {1100, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(2, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1100, Axis(v)->GetAxisColor(2)); }},
    {1101, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetArrowSize(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1101, Axis(v)->GetArrowSize()); }},
    {1301, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetEnabled(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1301, Fog(v)->GetEnabled()); }},
    {1302, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetMode(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1302, Fog(v)->GetMode()); }},
    {1303, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearStart(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1303, Fog(v)->GetLinearStart()); }},
    {1304, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearRange(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1304, Fog(v)->GetLinearRange()); }},
    {1305, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearExtendsToBack(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1305, Fog(v)->GetLinearExtendsToBack()); }},
    {1306, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetDensity(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1306, Fog(v)->GetDensity()); }},
    {1307, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(1307, Fog(v)->GetColor()); }},
    {1308, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetUseBackgroundColor(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1308, Fog(v)->GetUseBackgroundColor()); }},
    {1401, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetShow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(1401, Logo(v)->GetShow()); }},
    {1402, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetImage(dynamic_cast<VTRGBImage*>(p.GetObject())); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetObject(1402, Logo(v)->GetImage()); }},
    {1403, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetPosition(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1403, Logo(v)->GetPosition()); }},
    {1404, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetXScale(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1404, Logo(v)->GetXScale()); }},
    {1405, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetYScale(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1405, Logo(v)->GetYScale()); }},
    {1406, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetXOffset(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1406, Logo(v)->GetXOffset()); }},
    {1407, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetYOffset(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(1407, Logo(v)->GetYOffset()); }},
    {1408, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetAlpha(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(1408, Logo(v)->GetAlpha()); }},
    {1501, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetEnabled(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(1501, d->IsEnabled()); }},
    {1502, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetType(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetInt(1502, d->GetType()); }},
    {1503, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetColor(1503, d->GetColor()); }},
    {1504, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetFixedDistance(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetFloat(1504, d->GetFixedDistance()); }},
    {1505, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetClipModel(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(1505, d->GetClipModel()); }},
    {1506, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetClipShadowModel(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(1506, d->GetClipShadowModel()); }},
    {1507, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetOverlayModelOnShadow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(1507, d->GetOverlayModelOnShadow()); }},
};

const ViewProperty* FindViewProperty(int id) {
    for (const ViewProperty& p : kViewProperties)
        if (p.id == id) return &p;
    return nullptr;
}

int UserID(const VTPropertyGroup& group, int index) {
    const VTPropertyGroupAPI* api = dynamic_cast<const VTPropertyGroupAPI*>(&group);
    return api && index < api->GetNumUserIDs() ? api->GetUserID(index) : -1;
}

// Appends a new group filled by `fill` to the list; false when it cannot be
// made, filled or added.
template <class Fill>
bool AppendGroup(VTPropertyGroup& list, Fill fill) {
    VTPropertyGroupAPI* group = VTNew<VTPropertyGroupAPI>();
    if (!group) return false;
    VTRefCountClass::AddRef(group);
    const bool ok = fill(group) && list.AddSubGroupAutoID(group);
    VTRefCountClass::Release(group);
    return ok;
}

}  // namespace

bool VTView::ApplyViewSettings(const VTPropertyGroup& group) {
    if (group.GetClassType() >= 500) return false;
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        const ViewProperty* property = value ? FindViewProperty(value->GetID()) : nullptr;
        if (property && property->apply) property->apply(*this, *value);
    }
    const VTPropertyValue* nearValue = group.FindProperty(VT_PF_VS_CLIP_FRONT);
    const VTPropertyValue* farValue = group.FindProperty(VT_PF_VS_CLIP_BACK);
    SetClipPlanes(nearValue ? nearValue->GetFloat() : FLT_MAX, farValue ? farValue->GetFloat() : FLT_MAX);
    return true;
}

bool VTView::GetViewSettings(VTPropertyGroup& group) const {
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(&group)) {
        api->SetClassType(VT_CT_VIEW_SETTINGS);
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, m_iViewID);
    } else {
        group.SetClassType(VT_CT_VIEW_SETTINGS);
    }
    for (const ViewProperty& p : kViewProperties) p.write(*this, group);
    return true;
}

bool VTView::HasPlotData() const {
    VTFrameSet* frameSet = GetCurrentFrameSet();
    VTDatabase* database = frameSet ? frameSet->GetDatabase() : nullptr;
    VTDataInterface* data = database ? database->GetDataInterface() : nullptr;
    return data && data->GetNum2DPlots() > 0;
}

bool VTView::ApplyPlotGroup(const VTPropertyGroup& group) {
    const int plotID = UserID(group, 1);
    const int index = FindPlot(plotID);
    VTPlot* plot = index >= 0 ? GetPlot(index) : nullptr;
    if (!plot) {
        plot = VTNew<VTPlot>();
        if (!plot) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
        plot->SetID(plotID);
        VTRefCountClass::AddRef(plot);
        VTDisplayManager* display = m_pOwner ? m_pOwner->GetDisplayManager() : nullptr;
        VTPlotManager* manager = display ? display->GetPlotManager() : nullptr;
        const bool added = (!manager || manager->AddPlot(plot) >= 0) && AddPlot(plot) >= 0;
        VTRefCountClass::Release(plot);
        if (!added) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
    }
    VTPlotAxis* xAxis = plot->GetXAxis();
    VTPlotAxis* yAxis = plot->GetYAxis();
    VTFloatRange xRange, yRange;
    xAxis->GetRange(&xRange.min, &xRange.max);
    yAxis->GetRange(&yRange.min, &yRange.max);
    VTFloatRect rect = plot->GetRelativePlacement();
    bool relative = plot->IsRelativePlacement();
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* p = group.GetProperty(i);
        if (!p) continue;
        switch (p->GetID()) {
            case VT_PS_EP_TITLE: plot->SetTitle(p->GetString()); break;
            case VT_PS_EP_X_AXIS_TITLE: xAxis->m_title = p->GetString(); break;
            case VT_PS_EP_Y_AXIS_TITLE: yAxis->m_title = p->GetString(); break;
            case VT_PF_EP_X_MIN: xRange.min = p->GetFloat(); break;
            case VT_PF_EP_X_MAX: xRange.max = p->GetFloat(); break;
            case VT_PF_EP_Y_MIN: yRange.min = p->GetFloat(); break;
            case VT_PF_EP_Y_MAX: yRange.max = p->GetFloat(); break;
            case VT_PB_EP_SHOW_CURVE_LEGEND: plot->m_bShowLegend = p->GetBool(); break;
            case VT_PB_EP_SHOW_MARKER_LINES:
                plot->SetShowMarkerLines(p->GetBool());
                plot->m_bVerticalMarker = p->GetBool();
                break;
            case VT_PI_EP_BACKGROUND_ALPHA: plot->SetBackgroundAlpha(static_cast<VTubyte>(p->GetInt())); break;
            case VT_PB_EP_RELATIVE_PLACEMENT: relative = p->GetBool(); break;
            case VT_PF_EP_POS_BOTTOM: rect.y0 = p->GetFloat(); break;
            case VT_PF_EP_POS_LEFT: rect.x0 = p->GetFloat(); break;
            case VT_PF_EP_POS_TOP: rect.y1 = p->GetFloat(); break;
            case VT_PF_EP_POS_RIGHT: rect.x1 = p->GetFloat(); break;
            case VT_PC_EP_BACKGROUND_COLOR: plot->m_backgroundColor = p->GetColor(); break;
            case VT_PC_EP_TEXT_COLOR: plot->m_textColor = p->GetColor(); break;
            case VT_PC_EP_AXES_COLOR: plot->m_axesColor = p->GetColor(); break;
            case VT_PC_EP_AXES_TEXT_COLOR: plot->m_axesTextColor = p->GetColor(); break;
            case VT_PC_EP_AXES_GRIDLINES_COLOR: plot->m_gridColor = p->GetColor(); break;
            case VT_PC_EP_CURVELEGEND_BACKGROUND_COLOR: plot->m_legendBackgroundColor = p->GetColor(); break;
            case VT_PC_EP_CURVELEGEND_TEXT_COLOR: plot->m_legendTextColor = p->GetColor(); break;
            default: break;
        }
    }
    struct AxisRange {
        VTPlotAxis* axis;
        const VTFloatRange& range;
    };
    for (const AxisRange& a : {AxisRange{xAxis, xRange}, AxisRange{yAxis, yRange}}) {
        const bool invalid = a.range.IsInvalid() || a.range.min != a.range.min || a.range.max != a.range.max;
        a.axis->m_bAutoMin = a.axis->m_bAutoMax = invalid;
        a.axis->m_bNeedsUpdate = true;
        if (!invalid) a.axis->SetRange(a.range.min, a.range.max);
    }
    if (relative)
        plot->SetRelativePlacement(rect.x0, rect.y0, rect.x1, rect.y1);
    else
        plot->SetPixelPlacement(VTPlot::ToPixel(rect.x0), VTPlot::ToPixel(rect.y0), VTPlot::ToPixel(rect.x1),
                                VTPlot::ToPixel(rect.y1));
    return true;
}

bool VTView::ApplyPlotCurveGroup(const VTPropertyGroup& group) {
    const int index = FindPlot(UserID(group, 1));
    VTPlot* plot = index >= 0 ? GetPlot(index) : nullptr;
    if (!plot)
        return SetError(VTO_VIEW_GROUPS_LOC(__LINE__), 1007, "%s",
                        "An embedded 2D curve referes a 2D block that is not found");
    const int curveID = UserID(group, 2);
    VTPlotCurve* curve = plot->GetCurveByID(curveID);
    if (!curve) {
        curve = VTNew<VTPlotCurve>();
        if (!curve) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
        curve->SetID(curveID);
        if (plot->AddCurve(curve) < 0) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
    }
    int block = -1, xVariable = -1, yVariable = -1;
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* p = group.GetProperty(i);
        if (!p) continue;
        switch (p->GetID()) {
            case VT_PS_EC_NAME: curve->SetName(p->GetString()); break;
            case VT_PC_EC_LINE_COLOR: curve->SetLineColor(p->GetColor()); break;
            case VT_PI_EC_POINT_MARKER_TYPE: curve->SetMarkerType(p->GetInt()); break;
            case VT_PC_EC_POINT_MARKER_COLOR: curve->SetMarkerColor(p->GetColor()); break;
            case VT_PI_EC_2DPLOT_BLOCK_ID: block = p->GetInt(); break;
            case VT_PI_EC_2DPLOT_VARIABLE_IDX_X: xVariable = p->GetInt(); break;
            case VT_PI_EC_2DPLOT_VARIABLE_IDX_Y: yVariable = p->GetInt(); break;
            default: break;
        }
    }
    if (block < 0 || xVariable < 0 || yVariable < 0) return true;
    VTFrameSet* frameSet = GetCurrentFrameSet();
    VTDatabase* database = frameSet ? frameSet->GetDatabase() : nullptr;
    VTDataInterface* data = database ? database->GetDataInterface() : nullptr;
    const int plotIndex = data ? data->Get2DPlotIndex(block) : -1;
    if (plotIndex < 0) return true;
    VTFloatArray x, y;
    if (data->GetPlotValues(plotIndex, xVariable, yVariable, &x, &y)) {
        if (!curve->SetData(x, y)) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
        plot->UpdateRanges();
    }
    return true;
}

bool VTView::ApplyAllPropertyGroups(const VTPropertyGroup& list) {
    const bool plotData = HasPlotData();
    const int numGroups = list.GetNumSubGroups();
    auto fail = [this](int line, const char* what) {
        return SetError(VTO_VIEW_GROUPS_LOC(line), 1300, "Error applying %s", what);
    };
    for (int i = 0; i < numGroups; ++i) {
        const VTPropertyGroup* group = list.GetSubGroup(i);
        if (!group) continue;
        const int type = group->GetClassType();
        switch (type) {
            case VT_CT_VIEW_SETTINGS:
                if (!ApplyViewSettings(*group)) return fail(__LINE__, "View settings");
                break;
            case VT_CT_BACKGROUND:
                if (!GetBackground()->ApplyPropertyGroup(group)) return fail(__LINE__, "Background settings");
                break;
            case VT_CT_NAVIGATION_SETUP:
                if (!m_pNavigationHandler || !m_pNavigationHandler->ApplyPropertyGroup(group))
                    return fail(__LINE__, "Navigation handler settings");
                break;
            case VT_CT_NAVIGATION_CUBE:
                if (!m_pNavigationCube || !m_pNavigationCube->ApplyPropertyGroup(group))
                    return fail(__LINE__, "Navigation Cube settings");
                break;
            case VT_CT_VIEW_TEXT: {
                if (!m_pTextManager) return fail(__LINE__, "View Text settings");
                VTViewTextItem* item = m_pTextManager->FindItem(UserID(*group, 1));
                if (!item) {
                    // A new item takes the lowest free ID, not the group's.
                    item = VTNew<VTViewTextItem>();
                    if (!item || m_pTextManager->AddItem(item) < 0) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
                }
                if (!item->ApplyPropertyGroup(group)) return fail(__LINE__, "View Text settings");
                break;
            }
            case VT_CT_LIGHTING: {
                const VTPropertyValue* typeValue = group->FindProperty(VT_PI_LT_LIGHT_CONFIG_TYPE);
                if (!typeValue) break;
                VTLightConfigBase* config = VTLightConfigBase::Create(typeValue->GetInt());
                if (!config) break;
                VTRefCountClass::AddRef(config);
                const bool ok = config->ApplyPropertyGroup(*group);
                if (ok) SetLightConfig(config);
                VTRefCountClass::Release(config);
                if (!ok) return fail(__LINE__, "light config settings");
                break;
            }
            case VT_CT_EMBEDDED_2D_PLOT:
                if (plotData && !ApplyPlotGroup(*group)) return false;
                break;
            default:
                if (type >= 500) ApplyViewSettings(*group);
                break;
        }
    }
    if (plotData)
        for (int i = 0; i < numGroups; ++i) {
            const VTPropertyGroup* group = list.GetSubGroup(i);
            if (group && group->GetClassType() == VT_CT_EMBEDDED_2D_PLOT_CURVE && !ApplyPlotCurveGroup(*group))
                return false;
        }
    if (!m_animationControl.ApplyAllPropertyGroups(list)) return fail(__LINE__, "Animation control settings");
    return true;
}

bool VTView::GetAllPropertyGroups(VTPropertyGroup& list) const {
    const int id = m_iViewID;
    if (!AppendGroup(list, [this](VTPropertyGroupAPI* g) { return GetViewSettings(*g); })) return false;
    if (!AppendGroup(list, [this, id](VTPropertyGroupAPI* g) { return GetSettings()->GetBackground()->GetPropertyGroup(g, id); }))
        return false;
    if (!AppendGroup(list, [this, id](VTPropertyGroupAPI* g) {
            return m_pNavigationCube && m_pNavigationCube->GetPropertyGroup(g, id);
        }))
        return false;
    if (!AppendGroup(list, [this](VTPropertyGroupAPI* g) {
            return m_pNavigationHandler && m_pNavigationHandler->GetPropertyGroup(g);
        }))
        return false;
    if (!m_animationControl.AddPropertyGroups(&list)) return false;
    for (int i = 0; m_pTextManager && i < m_pTextManager->GetNumItems(); ++i) {
        const VTViewTextItem* item = m_pTextManager->GetItem(i);
        if (item && !AppendGroup(list, [item, id](VTPropertyGroupAPI* g) { return item->GetPropertyGroup(g, id); }))
            return false;
    }
    if (m_pLightConfig &&
        !AppendGroup(list, [this, id](VTPropertyGroupAPI* g) { return m_pLightConfig->GetPropertyGroup(g, id); }))
        return false;
    for (int i = 0; i < GetNumPlots(); ++i) {
        const VTPlot* plot = GetPlot(i);
        if (!plot) continue;
        const bool ok = AppendGroup(list, [plot, id](VTPropertyGroupAPI* g) {
            if (!g->SetClassType(VT_CT_EMBEDDED_2D_PLOT)) return false;
            g->SetUserID(0, id);
            g->SetUserID(1, plot->GetID());
            float xMin, xMax, yMin, yMax;
            plot->GetXAxis()->GetRange(&xMin, &xMax);
            plot->GetYAxis()->GetRange(&yMin, &yMax);
            g->SetString(VT_PS_EP_TITLE, plot->GetTitle());
            g->SetString(VT_PS_EP_X_AXIS_TITLE, plot->GetXAxis()->m_title);
            g->SetString(VT_PS_EP_Y_AXIS_TITLE, plot->GetYAxis()->m_title);
            g->SetFloat(VT_PF_EP_X_MIN, xMin);
            g->SetFloat(VT_PF_EP_X_MAX, xMax);
            g->SetFloat(VT_PF_EP_Y_MIN, yMin);
            g->SetFloat(VT_PF_EP_Y_MAX, yMax);
            g->SetBool(VT_PB_EP_SHOW_CURVE_LEGEND, plot->m_bShowLegend);
            g->SetBool(VT_PB_EP_SHOW_MARKER_LINES, plot->GetShowMarkerLines());
            g->SetInt(VT_PI_EP_BACKGROUND_ALPHA, plot->GetBackgroundAlpha());
            g->SetBool(VT_PB_EP_RELATIVE_PLACEMENT, plot->IsRelativePlacement());
            VTFloatRect rect = plot->GetRelativePlacement();
            if (!plot->IsRelativePlacement()) {
                const VTIntRect& r = plot->GetPixelPlacement();
                rect.Set(float(r.x0), float(r.y0), float(r.x1), float(r.y1));
            }
            g->SetFloat(VT_PF_EP_POS_BOTTOM, rect.y0);
            g->SetFloat(VT_PF_EP_POS_LEFT, rect.x0);
            g->SetFloat(VT_PF_EP_POS_TOP, rect.y1);
            g->SetFloat(VT_PF_EP_POS_RIGHT, rect.x1);
            g->SetColor(VT_PC_EP_BACKGROUND_COLOR, plot->m_backgroundColor);
            g->SetColor(VT_PC_EP_TEXT_COLOR, plot->m_textColor);
            g->SetColor(VT_PC_EP_AXES_COLOR, plot->m_axesColor);
            g->SetColor(VT_PC_EP_AXES_TEXT_COLOR, plot->m_axesTextColor);
            g->SetColor(VT_PC_EP_AXES_GRIDLINES_COLOR, plot->m_gridColor);
            g->SetColor(VT_PC_EP_CURVELEGEND_BACKGROUND_COLOR, plot->m_legendBackgroundColor);
            return g->SetColor(VT_PC_EP_CURVELEGEND_TEXT_COLOR, plot->m_legendTextColor);
        });
        if (!ok) return false;
        for (int c = 0; c < plot->GetNumCurves(); ++c) {
            const VTPlotCurve* curve = plot->GetCurve(c);
            const bool written = AppendGroup(list, [plot, curve, id](VTPropertyGroupAPI* g) {
                if (!g->SetClassType(VT_CT_EMBEDDED_2D_PLOT_CURVE)) return false;
                g->SetUserID(0, id);
                g->SetUserID(1, plot->GetID());
                g->SetUserID(2, curve->GetID());
                g->SetString(VT_PS_EC_NAME, curve->GetName());
                g->SetColor(VT_PC_EC_LINE_COLOR, curve->GetLineColor());
                g->SetInt(VT_PI_EC_POINT_MARKER_TYPE, curve->GetMarkerType());
                g->SetColor(VT_PC_EC_POINT_MARKER_COLOR, curve->GetMarkerColor());
                // The values stay with the data file: written curves do not
                // reload them.
                g->SetInt(VT_PI_EC_2DPLOT_BLOCK_ID, -1);
                g->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, -1);
                return g->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, -1);
            });
            if (!written) return false;
        }
    }
    return true;
}
