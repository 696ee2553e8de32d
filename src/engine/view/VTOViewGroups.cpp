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
#include "VTONewSubGroup.h"
#include "VTOPlot.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"

namespace {

// Every error raised in this file is located as ApplyAllPropertyGroups, whichever function raises
// it, with the line passed by the caller.
#define VTO_VIEW_GROUPS_LOC(line) VTErrorLocation("VTOView", "ApplyAllPropertyGroups()", line)

// The records behind the class-101 properties.
VTViewSettings* Settings(VTView& v) { return v.GetSettings(); }
// The const overloads serve the write functions of the table and the others serve the apply
// functions, so both reach the same nested records of the view's settings.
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
    // Matched against the ID of each incoming value by FindViewProperty, and written under the
    // same ID by the write function.
    int id;
    // Null for properties that are not applied one at a time. ApplyViewSettings checks for null
    // before calling.
    void (*apply)(VTView&, const VTPropertyValue&);
    // Returns whether the value could be set in the group. GetViewSettings ignores this result.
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
         // Both clip distances are fetched but only the front one is written. The back entry below
         // does the same and writes the back one.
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
    {VT_PB_VS_SHOW_TITLE, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_TITLE, Settings(v)->GetShowTitle()); }},
    {VT_PB_VS_SHOW_DESCRIPTION, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowDescription(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_DESCRIPTION, Settings(v)->GetShowDescription()); }},
    {VT_PB_VS_SHOW_LEGEND, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowLegend(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_LEGEND, Settings(v)->GetShowLegend()); }},
    {VT_PB_VS_SHOW_ROTATION_POINT, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowRotationPoint(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_ROTATION_POINT, Settings(v)->GetShowRotationPoint()); }},
    {VT_PB_VS_SHOW_STATE_INFO, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowStateInfo(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_STATE_INFO, Settings(v)->GetShowStateInfo()); }},
    {VT_PI_VS_STATE_INFO_TYPE, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetStateInfoType(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_STATE_INFO_TYPE, Settings(v)->GetStateInfoType()); }},
    {VT_PB_VS_SHOW_FRAME_NUMBER, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetShowFrameNumber(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_SHOW_FRAME_NUMBER, Settings(v)->GetShowFrameNumber()); }},
    {VT_PI_VS_MOVE_AS_MODE, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetMoveAsMode(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_MOVE_AS_MODE, Settings(v)->GetMoveAsMode()); }},
    {VT_PB_VS_VIEW_FRUSTUM_CULLING, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetViewFrustumCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_VIEW_FRUSTUM_CULLING, Settings(v)->GetViewFrustumCulling()); }},
    {VT_PB_VS_DISTANCE_CULLING, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetDistanceCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_DISTANCE_CULLING, Settings(v)->GetDistanceCulling()); }},
    {VT_PB_VS_PART_PIXEL_SIZE_CULLING, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetPartPixelSizeCulling(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_PART_PIXEL_SIZE_CULLING, Settings(v)->GetPartPixelSizeCulling()); }},
    {VT_PB_VS_USE_PART_LOD, [](VTView& v, const VTPropertyValue& p) { Settings(v)->SetUsePartLOD(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_USE_PART_LOD, Settings(v)->GetUsePartLOD()); }},
    {VT_PB_VS_IB_SHOW, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW, InfoBox(v)->GetShow()); }},
    {VT_PB_VS_IB_SHOW_APP_NAME, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowApplicationName(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_APP_NAME, InfoBox(v)->GetShowApplicationName()); }},
    {VT_PB_VS_IB_SHOW_VIEW_TITLE, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowViewTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_VIEW_TITLE, InfoBox(v)->GetShowViewTitle()); }},
    {VT_PB_VS_IB_SHOW_MODEL_NAMES, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowModelNames(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_MODEL_NAMES, InfoBox(v)->GetShowModelNames()); }},
    {VT_PB_VS_IB_SHOW_CUSTOM_1, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowCustom1(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_CUSTOM_1, InfoBox(v)->GetShowCustom1()); }},
    {VT_PB_VS_IB_SHOW_CUSTOM_2, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowCustom2(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_CUSTOM_2, InfoBox(v)->GetShowCustom2()); }},
    {VT_PB_VS_IB_SHOW_RESULT_NAMES, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowResultNames(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_RESULT_NAMES, InfoBox(v)->GetShowResultNames()); }},
    {VT_PB_VS_IB_SHOW_RESULT_INFO, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowResultInfo(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_RESULT_INFO, InfoBox(v)->GetShowResultInfo()); }},
    {VT_PB_VS_IB_TRANSPARENT, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetTransparent(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_TRANSPARENT, InfoBox(v)->GetTransparent()); }},
    {VT_PI_VS_IB_WIDTH, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetWidth(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_IB_WIDTH, InfoBox(v)->GetWidth()); }},
    {VT_PB_VS_IB_AUTO_WIDTH, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetAutoWidth(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_AUTO_WIDTH, InfoBox(v)->GetAutoWidth()); }},
    {VT_PS_VS_IB_CUSTOM_1, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText1(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_IB_CUSTOM_1, InfoBox(v)->GetCustomText1()); }},
    {VT_PS_VS_IB_CUSTOM_2, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText2(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_IB_CUSTOM_2, InfoBox(v)->GetCustomText2()); }},
    {VT_PB_VS_IB_USER_MODE, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetUserMode(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_USER_MODE, InfoBox(v)->GetUserMode()); }},
    {VT_PB_VS_IB_USER_MODE_D_AND_T, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetUserModeDateAndTime(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_USER_MODE_D_AND_T, InfoBox(v)->GetUserModeDateAndTime()); }},
    {VT_PB_VS_IB_SHOW_IDS, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowIDs(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_IDS, InfoBox(v)->GetShowIDs()); }},
    {VT_PB_VS_IB_SHOW_DATABASE_NAME, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowDatabaseName(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_DATABASE_NAME, InfoBox(v)->GetShowDatabaseName()); }},
    {VT_PB_VS_IB_SHOW_ANALYSIS_TITLE, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetShowAnalysisTitle(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_IB_SHOW_ANALYSIS_TITLE, InfoBox(v)->GetShowAnalysisTitle()); }},
    {VT_PS_VS_IB_CUSTOMTEXT, [](VTView& v, const VTPropertyValue& p) { InfoBox(v)->SetCustomText(p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_IB_CUSTOMTEXT, InfoBox(v)->GetCustomText()); }},
    {VT_PB_VS_RS_DITHERING, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetDithering(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_DITHERING, Render(v)->GetDithering()); }},
    {VT_PB_VS_RS_USE_ZBUFFER, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetUseZBuffer(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_USE_ZBUFFER, Render(v)->GetUseZBuffer()); }},
    {VT_PB_VS_RS_POLYGON_OFFSET, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetPolygonOffset(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_POLYGON_OFFSET, Render(v)->GetPolygonOffset()); }},
    {VT_PB_VS_RS_DRAW_LINES_OAAT, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetDrawLinesOneAtATime(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_DRAW_LINES_OAAT, Render(v)->GetDrawLinesOneAtATime()); }},
    {VT_PB_VS_RS_FAST_TRANSPARENT, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetFastTransparency(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_FAST_TRANSPARENT, Render(v)->GetFastTransparency()); }},
    {VT_PB_VS_RS_BYTE_NORMALS, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetByteNormals(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_BYTE_NORMALS, Render(v)->GetByteNormals()); }},
    {VT_PB_VS_RS_AUTO_DETECT_RENDERER, [](VTView& v, const VTPropertyValue& p) { Render(v)->SetAutoDetectRenderer(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_RS_AUTO_DETECT_RENDERER, Render(v)->GetAutoDetectRenderer()); }},
    {VT_PB_VS_DS_SMOOTH_LINES, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetSmoothLines(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_DS_SMOOTH_LINES, Draw(v)->GetSmoothLines()); }},
    {VT_PB_VS_DS_SMOOTH_POINTS, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetSmoothPoints(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_DS_SMOOTH_POINTS, Draw(v)->GetSmoothPoints()); }},
    {VT_PF_VS_DS_MESH_FACTOR, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetMeshLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_DS_MESH_FACTOR, Draw(v)->GetMeshLiftFactor()); }},
    {VT_PF_VS_DS_VEC_AND_LABEL_LIFT_F, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetVectorAndLabelLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_DS_VEC_AND_LABEL_LIFT_F, Draw(v)->GetVectorAndLabelLiftFactor()); }},
    {VT_PF_VS_DS_VISUAL_PRIORITY_F, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetVisualPriorityLiftFactor(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_DS_VISUAL_PRIORITY_F, Draw(v)->GetVisualPriorityLiftFactor()); }},
    {VT_PC_VS_DS_MESH_COLOR, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetMeshColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_DS_MESH_COLOR, Draw(v)->GetMeshColor()); }},
    {VT_PC_VS_DS_OUTLINE_MESH_COLOR, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetOutlineMeshColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_DS_OUTLINE_MESH_COLOR, Draw(v)->GetOutlineMeshColor()); }},
    {VT_PC_VS_DS_TEXT_COLOR, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetTextColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_DS_TEXT_COLOR, Draw(v)->GetTextColor()); }},
    {VT_PB_VS_DS_HIDDEN_LINE_OBSCURE, [](VTView& v, const VTPropertyValue& p) { Draw(v)->SetHiddenLinesObscure(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_DS_HIDDEN_LINE_OBSCURE, Draw(v)->GetHiddenLinesObscure()); }},
    {VT_PB_VS_AX_SHOW_FIXED, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetShowFixedAxis(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_SHOW_FIXED, Axis(v)->GetShowFixedAxis()); }},
    {VT_PB_VS_AX_SHOW_ORIGIN, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetShowOriginAxis(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_SHOW_ORIGIN, Axis(v)->GetShowOriginAxis()); }},
    {VT_PB_VS_AX_FIXED_DRAW_3D, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixedAxisDraw3D(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_FIXED_DRAW_3D, Axis(v)->GetFixedAxisDraw3D()); }},
    {VT_PB_VS_AX_ORIGIN_DRAW_3D, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginAxisDraw3D(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_ORIGIN_DRAW_3D, Axis(v)->GetOriginAxisDraw3D()); }},
    {VT_PF_VS_AX_FIXED3D_CYL_REL_RAD, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DShaftRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_FIXED3D_CYL_REL_RAD, Axis(v)->GetFixed3DShaftRadius()); }},
    {VT_PF_VS_AX_FIXED3D_CONE_REL_RAD, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DHeadRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_FIXED3D_CONE_REL_RAD, Axis(v)->GetFixed3DHeadRadius()); }},
    {VT_PF_VS_AX_FIXED3D_HEAD_REL_LEN, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixed3DHeadLength(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_FIXED3D_HEAD_REL_LEN, Axis(v)->GetFixed3DHeadLength()); }},
    {VT_PF_VS_AX_ORIGIN3D_CYL_REL_RAD, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DShaftRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_ORIGIN3D_CYL_REL_RAD, Axis(v)->GetOrigin3DShaftRadius()); }},
    {VT_PF_VS_AX_ORIGIN3D_CONE_REL_RAD, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DHeadRadius(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_ORIGIN3D_CONE_REL_RAD, Axis(v)->GetOrigin3DHeadRadius()); }},
    {VT_PF_VS_AX_ORIGIN3D_HEAD_REL_LEN, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin3DHeadLength(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_ORIGIN3D_HEAD_REL_LEN, Axis(v)->GetOrigin3DHeadLength()); }},
    {VT_PI_VS_AX_FIXED_ANCHOR, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetFixedAnchor(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_AX_FIXED_ANCHOR, Axis(v)->GetFixedAnchor()); }},
    {VT_PI_VS_AX_FIXED_ANCHOR_OFFSET_X, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); Axis(v)->SetFixedAnchorOffset(p.GetInt(), y); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); return g.SetInt(VT_PI_VS_AX_FIXED_ANCHOR_OFFSET_X, x); }},
    {VT_PI_VS_AX_FIXED_ANCHOR_OFFSET_Y, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); Axis(v)->SetFixedAnchorOffset(x, p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAnchorOffset(&x, &y); return g.SetInt(VT_PI_VS_AX_FIXED_ANCHOR_OFFSET_Y, y); }},
    {VT_PI_VS_AX_FIXED_ANCHOR_SIZE_X, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); Axis(v)->SetFixedAxisSize(p.GetInt(), y); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); return g.SetInt(VT_PI_VS_AX_FIXED_ANCHOR_SIZE_X, x); }},
    {VT_PI_VS_AX_FIXED_ANCHOR_SIZE_Y, [](VTView& v, const VTPropertyValue& p) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); Axis(v)->SetFixedAxisSize(x, p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { int x, y; Axis(v)->GetFixedAxisSize(&x, &y); return g.SetInt(VT_PI_VS_AX_FIXED_ANCHOR_SIZE_Y, y); }},
    {VT_PB_VS_AX_DIM_INWARD_AXIS, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetDimInwardAxes(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_DIM_INWARD_AXIS, Axis(v)->GetDimInwardAxes()); }},
    {VT_PV_VS_AX_ORIGIN, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOrigin(p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(VT_PV_VS_AX_ORIGIN, Axis(v)->GetOrigin()); }},
    {VT_PF_VS_AX_ORIGIN_AXIS_SIZE, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginAxisSize(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_ORIGIN_AXIS_SIZE, Axis(v)->GetOriginAxisSize()); }},
    {VT_PB_VS_AX_WITH_ORIGIN_SPHERE, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginSphere(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_AX_WITH_ORIGIN_SPHERE, Axis(v)->GetOriginSphere()); }},
    {VT_PI_VS_AX_ORIGIN_MAX_TICKS, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetOriginMaxTicks(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_AX_ORIGIN_MAX_TICKS, Axis(v)->GetOriginMaxTicks()); }},
    {VT_PV_VS_AX_X_AXIS, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(0, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(VT_PV_VS_AX_X_AXIS, Axis(v)->GetAxisDirection(0)); }},
    {VT_PV_VS_AX_Y_AXIS, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(1, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(VT_PV_VS_AX_Y_AXIS, Axis(v)->GetAxisDirection(1)); }},
    {VT_PV_VS_AX_Z_AXIS, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisDirection(2, p.GetVector()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetVector(VT_PV_VS_AX_Z_AXIS, Axis(v)->GetAxisDirection(2)); }},
    {VT_PS_VS_AX_X_AXIS_NAME, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(0, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_AX_X_AXIS_NAME, Axis(v)->GetAxisName(0)); }},
    {VT_PS_VS_AX_Y_AXIS_NAME, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(1, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_AX_Y_AXIS_NAME, Axis(v)->GetAxisName(1)); }},
    {VT_PS_VS_AX_Z_AXIS_NAME, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisName(2, p.GetString()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetString(VT_PS_VS_AX_Z_AXIS_NAME, Axis(v)->GetAxisName(2)); }},
    {VT_PC_VS_AX_X_AXIS_COLOR, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(0, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_AX_X_AXIS_COLOR, Axis(v)->GetAxisColor(0)); }},
    {VT_PC_VS_AX_Y_AXIS_COLOR, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(1, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_AX_Y_AXIS_COLOR, Axis(v)->GetAxisColor(1)); }},
    {VT_PC_VS_AX_Z_AXIS_COLOR, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetAxisColor(2, p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_AX_Z_AXIS_COLOR, Axis(v)->GetAxisColor(2)); }},
    {VT_PF_VS_AX_AXIS_ARROW_SIZE, [](VTView& v, const VTPropertyValue& p) { Axis(v)->SetArrowSize(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_AX_AXIS_ARROW_SIZE, Axis(v)->GetArrowSize()); }},
    {VT_PB_VS_FG_ENABLE_FOG, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetEnabled(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_FG_ENABLE_FOG, Fog(v)->GetEnabled()); }},
    {VT_PI_VS_FG_FOG_MODE, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetMode(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_FG_FOG_MODE, Fog(v)->GetMode()); }},
    {VT_PF_VS_FG_LIN_FOG_START, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearStart(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_FG_LIN_FOG_START, Fog(v)->GetLinearStart()); }},
    {VT_PF_VS_FG_LIN_FOG_RANGE, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearRange(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_FG_LIN_FOG_RANGE, Fog(v)->GetLinearRange()); }},
    {VT_PB_VS_FG_LIN_FOG_EXTENDS, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetLinearExtendsToBack(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_FG_LIN_FOG_EXTENDS, Fog(v)->GetLinearExtendsToBack()); }},
    {VT_PF_VS_FG_EXP_FOG_DENSITY, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetDensity(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_FG_EXP_FOG_DENSITY, Fog(v)->GetDensity()); }},
    {VT_PC_VS_FG_FOG_COLOR, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetColor(VT_PC_VS_FG_FOG_COLOR, Fog(v)->GetColor()); }},
    {VT_PB_VS_FG_FOG_COLOR_USE_BKGRD, [](VTView& v, const VTPropertyValue& p) { Fog(v)->SetUseBackgroundColor(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_FG_FOG_COLOR_USE_BKGRD, Fog(v)->GetUseBackgroundColor()); }},
    {VT_PB_VS_LO_LOGO_SHOW, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetShow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetBool(VT_PB_VS_LO_LOGO_SHOW, Logo(v)->GetShow()); }},
    {VT_PG_VS_LO_LOGO_IMAGE, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetImage(dynamic_cast<VTRGBImage*>(p.GetObject())); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetObject(VT_PG_VS_LO_LOGO_IMAGE, Logo(v)->GetImage()); }},
    {VT_PI_VS_LO_LOGO_POSITION, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetPosition(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_LO_LOGO_POSITION, Logo(v)->GetPosition()); }},
    {VT_PF_VS_LO_LOGO_XSCALE, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetXScale(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_LO_LOGO_XSCALE, Logo(v)->GetXScale()); }},
    {VT_PF_VS_LO_LOGO_YSCALE, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetYScale(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_LO_LOGO_YSCALE, Logo(v)->GetYScale()); }},
    {VT_PI_VS_LO_LOGO_XOFFSET, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetXOffset(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_LO_LOGO_XOFFSET, Logo(v)->GetXOffset()); }},
    {VT_PI_VS_LO_LOGO_YOFFSET, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetYOffset(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetInt(VT_PI_VS_LO_LOGO_YOFFSET, Logo(v)->GetYOffset()); }},
    {VT_PF_VS_LO_LOGO_ALPHA, [](VTView& v, const VTPropertyValue& p) { Logo(v)->SetAlpha(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { return g.SetFloat(VT_PF_VS_LO_LOGO_ALPHA, Logo(v)->GetAlpha()); }},
    {VT_PB_VS_SH_SHOW, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetEnabled(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(VT_PB_VS_SH_SHOW, d->IsEnabled()); }},
    {VT_PI_VS_SH_TYPE, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetType(p.GetInt()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetInt(VT_PI_VS_SH_TYPE, d->GetType()); }},
    {VT_PC_VS_SH_COLOR, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetColor(p.GetColor()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetColor(VT_PC_VS_SH_COLOR, d->GetColor()); }},
    {VT_PF_VS_SH_FIXED_DISTANCE, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetFixedDistance(p.GetFloat()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetFloat(VT_PF_VS_SH_FIXED_DISTANCE, d->GetFixedDistance()); }},
    {VT_PB_VS_SH_CLIP_MODEL, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetClipModel(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(VT_PB_VS_SH_CLIP_MODEL, d->GetClipModel()); }},
    {VT_PB_VS_SH_CLIP_SHADOWMODEL, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetClipShadowModel(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(VT_PB_VS_SH_CLIP_SHADOWMODEL, d->GetClipShadowModel()); }},
    {VT_PB_VS_SH_OVERLAY_MODEL_ON_SHADOW, [](VTView& v, const VTPropertyValue& p) { if (VTDropShadow* d = v.GetSettings()->GetDropShadow()) d->SetOverlayModelOnShadow(p.GetBool()); },
     [](const VTView& v, VTPropertyGroup& g) { const VTDropShadow* d = v.GetSettings()->GetDropShadow(); return !d || g.SetBool(VT_PB_VS_SH_OVERLAY_MODEL_ON_SHADOW, d->GetOverlayModelOnShadow()); }},
};

// Linear search of the table. It returns the first entry with the ID, or null for IDs not in the
// table, and ApplyViewSettings then ignores the value.
const ViewProperty* FindViewProperty(int id) {
    for (const ViewProperty& p : kViewProperties)
        if (p.id == id) return &p;
    return nullptr;
}

// Only groups of the API kind carry user IDs. Other groups, or an index at or past the number of
// IDs, give -1, and lookups such as FindPlot and FindItem then receive -1.
int UserID(const VTPropertyGroup& group, int index) {
    const VTPropertyGroupAPI* api = dynamic_cast<const VTPropertyGroupAPI*>(&group);
    return api && index < api->GetNumUserIDs() ? api->GetUserID(index) : -1;
}

}  // namespace

// Groups with a class type of 500 or more are refused with false, before any property is applied.
bool VTView::ApplyViewSettings(const VTPropertyGroup& group) {
    if (group.GetClassType() >= 500) return false;
    // Values are applied in the group's own order, so when an ID occurs twice the later value
    // wins. Null values, unknown IDs and entries without an apply function are skipped.
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        const ViewProperty* property = value ? FindViewProperty(value->GetID()) : nullptr;
        if (property && property->apply) property->apply(*this, *value);
    }
    // The clip distances are applied together after all other values, and SetClipPlanes is called
    // even when the group has neither. A missing one is passed as FLT_MAX: a group with only a
    // front value of 0.5 gives SetClipPlanes(0.5, FLT_MAX).
    const VTPropertyValue* nearValue = group.FindProperty(VT_PF_VS_CLIP_FRONT);
    const VTPropertyValue* farValue = group.FindProperty(VT_PF_VS_CLIP_BACK);
    SetClipPlanes(nearValue ? nearValue->GetFloat() : FLT_MAX, farValue ? farValue->GetFloat() : FLT_MAX);
    return true;
}

// API groups get the settings class type and, if they have any user ID slot, the view ID in slot
// 0. Other groups get only the class type.
bool VTView::GetViewSettings(VTPropertyGroup& group) const {
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(&group)) {
        api->SetClassType(VT_CT_VIEW_SETTINGS);
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, m_iViewID);
    } else {
        group.SetClassType(VT_CT_VIEW_SETTINGS);
    }
    // Every table entry is written in table order. Failures of single writes are ignored, and the
    // method returns true.
    for (const ViewProperty& p : kViewProperties) p.write(*this, group);
    return true;
}

// True only when the current frame set's database has a data interface that reports at least one
// 2D plot. Any missing link in that chain gives false.
bool VTView::HasPlotData() const {
    VTFrameSet* frameSet = GetCurrentFrameSet();
    VTDatabase* database = frameSet ? frameSet->GetDatabase() : nullptr;
    VTDataInterface* data = database ? database->GetDataInterface() : nullptr;
    return data && data->GetNum2DPlots() > 0;
}

// The plot is found by user ID 1. When none exists, a new plot with that ID is made and added
// first to the display's plot manager, if there is one, and then to the view.
bool VTView::ApplyPlotGroup(const VTPropertyGroup& group) {
    const int plotID = UserID(group, 1);
    const int index = FindPlot(plotID);
    VTPlot* plot = index >= 0 ? GetPlot(index) : nullptr;
    if (!plot) {
        plot = VTNew<VTPlot>();
        if (!plot) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
        plot->SetID(plotID);
        // The temporary reference keeps the new plot alive while the plot manager and the view add
        // it. After Release, the plot is held only by the references those adds took.
        VTRefCountClass::AddRef(plot);
        VTDisplayManager* display = m_pOwner ? m_pOwner->GetDisplayManager() : nullptr;
        VTPlotManager* manager = display ? display->GetPlotManager() : nullptr;
        // The view add is tried only when there is no plot manager or the manager accepted the
        // plot. Either failure is reported as an allocation error.
        const bool added = (!manager || manager->AddPlot(plot) >= 0) && AddPlot(plot) >= 0;
        VTRefCountClass::Release(plot);
        if (!added) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
    }
    // Ranges and placement start from the plot's present values, so properties missing from the
    // group leave them unchanged.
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
            // This one property sets both the marker line display and the vertical marker flag.
            case VT_PB_EP_SHOW_MARKER_LINES:
                plot->SetShowMarkerLines(p->GetBool());
                plot->m_bVerticalMarker = p->GetBool();
                break;
            // The integer is cast to an unsigned byte, so values outside 0 to 255 wrap: 256
            // becomes 0 and -1 becomes 255.
            case VT_PI_EP_BACKGROUND_ALPHA: plot->SetBackgroundAlpha(static_cast<VTubyte>(p->GetInt())); break;
            // The placement mode and the rectangle are only collected here and applied once after
            // the loop, so the order of properties in the group does not matter.
            case VT_PB_EP_RELATIVE_PLACEMENT: relative = p->GetBool(); break;
            // Bottom and top set y0 and y1, and left and right set x0 and x1, the same mapping
            // GetAllPropertyGroups writes.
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
    // Holds a reference to the local range variables, which stay alive for the whole loop below.
    struct AxisRange {
        VTPlotAxis* axis;
        const VTFloatRange& range;
    };
    for (const AxisRange& a : {AxisRange{xAxis, xRange}, AxisRange{yAxis, yRange}}) {
        // A range counts as invalid when IsInvalid says so or when either bound is NaN, the only
        // value not equal to itself. Invalid ranges switch automatic min and max on and keep the
        // axis range. Valid ranges switch them off and are set. Both axes are marked for update
        // either way.
        const bool invalid = a.range.IsInvalid() || a.range.min != a.range.min || a.range.max != a.range.max;
        a.axis->m_bAutoMin = a.axis->m_bAutoMax = invalid;
        a.axis->m_bNeedsUpdate = true;
        if (!invalid) a.axis->SetRange(a.range.min, a.range.max);
    }
    // Relative rectangles are used as they are. Pixel rectangles are converted corner by corner
    // with ToPixel.
    if (relative)
        plot->SetRelativePlacement(rect.x0, rect.y0, rect.x1, rect.y1);
    else
        plot->SetPixelPlacement(VTPlot::ToPixel(rect.x0), VTPlot::ToPixel(rect.y0), VTPlot::ToPixel(rect.x1),
                                VTPlot::ToPixel(rect.y1));
    return true;
}

// The plot named by user ID 1 must already exist, otherwise error 1007 is raised. The curve named
// by user ID 2 is created with that ID when the plot has none.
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
    // The data source stays at -1 unless the group supplies it. Values are loaded only when block
    // and both variables are zero or more, so a curve group written by GetAllPropertyGroups, which
    // writes -1 for all three, restores the style but not the values.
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
    // The block ID is mapped to a 2D plot index through the data interface. An unknown block, or
    // no data interface, ends the call successfully with the curve's data unchanged.
    const int plotIndex = data ? data->Get2DPlotIndex(block) : -1;
    if (plotIndex < 0) return true;
    VTFloatArray x, y;
    // When the values cannot be read, the curve stays as it was and the call still succeeds. When
    // they are read, the curve takes them and the plot recomputes its ranges.
    if (data->GetPlotValues(plotIndex, xVariable, yVariable, &x, &y)) {
        if (!curve->SetData(x, y)) return SetAllocError(VTO_VIEW_GROUPS_LOC(__LINE__));
        plot->UpdateRanges();
    }
    return true;
}

// Whether plot data exists is decided once, before any group is applied. Without it, both plot
// groups and curve groups are skipped.
bool VTView::ApplyAllPropertyGroups(const VTPropertyGroup& list) {
    const bool plotData = HasPlotData();
    const int numGroups = list.GetNumSubGroups();
    // Raises error 1300 naming the part that failed, located at the caller's line.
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
                // A view without a navigation handler fails on a navigation group, just like a
                // rejected group. The cube case below works the same way.
                if (!m_pNavigationHandler || !m_pNavigationHandler->ApplyPropertyGroup(group))
                    return fail(__LINE__, "Navigation handler settings");
                break;
            case VT_CT_NAVIGATION_CUBE:
                if (!m_pNavigationCube || !m_pNavigationCube->ApplyPropertyGroup(group))
                    return fail(__LINE__, "Navigation Cube settings");
                break;
            case VT_CT_VIEW_TEXT: {
                if (!m_pTextManager) return fail(__LINE__, "View Text settings");
                // The item is looked up by user ID 1, and the same group is applied to either the
                // found item or the new one.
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
                // A lighting group without a configuration type, or with a type that Create does
                // not return a configuration for, is skipped without error.
                const VTPropertyValue* typeValue = group->FindProperty(VT_PI_LT_LIGHT_CONFIG_TYPE);
                if (!typeValue) break;
                VTLightConfigBase* config = VTLightConfigBase::Create(typeValue->GetInt());
                if (!config) break;
                // The reference keeps the new configuration alive while the group is applied. It
                // replaces the view's configuration only when applying succeeded, and the Release
                // afterwards leaves it held only by what SetLightConfig keeps.
                VTRefCountClass::AddRef(config);
                const bool ok = config->ApplyPropertyGroup(*group);
                if (ok) SetLightConfig(config);
                VTRefCountClass::Release(config);
                if (!ok) return fail(__LINE__, "light config settings");
                break;
            }
            case VT_CT_EMBEDDED_2D_PLOT:
                // A failing plot group returns false without the generic message, since
                // ApplyPlotGroup has already set its error.
                if (plotData && !ApplyPlotGroup(*group)) return false;
                break;
            default:
                // Class types of 500 or more go to ApplyViewSettings, which refuses them, and the
                // result is ignored. Other unknown types are skipped.
                if (type >= 500) ApplyViewSettings(*group);
                break;
        }
    }
    // Curves are applied in a second pass over the list, so each curve group finds plots created
    // in the first pass, wherever it stands in the list.
    if (plotData)
        for (int i = 0; i < numGroups; ++i) {
            const VTPropertyGroup* group = list.GetSubGroup(i);
            if (group && group->GetClassType() == VT_CT_EMBEDDED_2D_PLOT_CURVE && !ApplyPlotCurveGroup(*group))
                return false;
        }
    // The animation control reads its groups from the whole list after all view groups are
    // applied.
    if (!m_animationControl.ApplyAllPropertyGroups(list)) return fail(__LINE__, "Animation control settings");
    return true;
}

// Writes, in this order, the view settings, background, navigation cube, navigation handler,
// animation groups, text items, light configuration, and then each plot followed by its curves.
// The first group that cannot be added ends the call with false.
bool VTView::GetAllPropertyGroups(VTPropertyGroup& list) const {
    const int id = m_iViewID;
    if (!VTAddNewSubGroup(list, [this](VTPropertyGroupAPI& g) { return GetViewSettings(g); })) return false;
    // The background, cube, text item and light groups receive the view ID, so they are tagged
    // with this view.
    if (!VTAddNewSubGroup(list, [this, id](VTPropertyGroupAPI& g) { return GetSettings()->GetBackground()->GetPropertyGroup(&g, id); }))
        return false;
    // A view without a navigation cube, or without a navigation handler below, makes the whole
    // call fail.
    if (!VTAddNewSubGroup(list, [this, id](VTPropertyGroupAPI& g) {
            return m_pNavigationCube && m_pNavigationCube->GetPropertyGroup(&g, id);
        }))
        return false;
    if (!VTAddNewSubGroup(list, [this](VTPropertyGroupAPI& g) {
            return m_pNavigationHandler && m_pNavigationHandler->GetPropertyGroup(&g);
        }))
        return false;
    if (!m_animationControl.AddPropertyGroups(&list)) return false;
    // The text manager is checked in the loop condition, so a view without one writes no text
    // groups. Null items are skipped.
    for (int i = 0; m_pTextManager && i < m_pTextManager->GetNumItems(); ++i) {
        const VTViewTextItem* item = m_pTextManager->GetItem(i);
        if (item && !VTAddNewSubGroup(list, [item, id](VTPropertyGroupAPI& g) { return item->GetPropertyGroup(&g, id); }))
            return false;
    }
    // The light configuration group is written only when a configuration is set.
    if (m_pLightConfig &&
        !VTAddNewSubGroup(list, [this, id](VTPropertyGroupAPI& g) { return m_pLightConfig->GetPropertyGroup(&g, id); }))
        return false;
    for (int i = 0; i < GetNumPlots(); ++i) {
        const VTPlot* plot = GetPlot(i);
        if (!plot) continue;
        // User ID 0 holds the view ID and user ID 1 the plot ID, which ApplyPlotGroup reads back
        // to find or create the plot.
        const bool ok = VTAddNewSubGroup(list, [plot, id](VTPropertyGroupAPI& g) {
            // The lambda's result depends only on setting the class type and on the last colour.
            // The other set calls are not checked.
            if (!g.SetClassType(VT_CT_EMBEDDED_2D_PLOT)) return false;
            g.SetUserID(0, id);
            g.SetUserID(1, plot->GetID());
            float xMin, xMax, yMin, yMax;
            plot->GetXAxis()->GetRange(&xMin, &xMax);
            plot->GetYAxis()->GetRange(&yMin, &yMax);
            g.SetString(VT_PS_EP_TITLE, plot->GetTitle());
            g.SetString(VT_PS_EP_X_AXIS_TITLE, plot->GetXAxis()->m_title);
            g.SetString(VT_PS_EP_Y_AXIS_TITLE, plot->GetYAxis()->m_title);
            g.SetFloat(VT_PF_EP_X_MIN, xMin);
            g.SetFloat(VT_PF_EP_X_MAX, xMax);
            g.SetFloat(VT_PF_EP_Y_MIN, yMin);
            g.SetFloat(VT_PF_EP_Y_MAX, yMax);
            g.SetBool(VT_PB_EP_SHOW_CURVE_LEGEND, plot->m_bShowLegend);
            g.SetBool(VT_PB_EP_SHOW_MARKER_LINES, plot->GetShowMarkerLines());
            g.SetInt(VT_PI_EP_BACKGROUND_ALPHA, plot->GetBackgroundAlpha());
            g.SetBool(VT_PB_EP_RELATIVE_PLACEMENT, plot->IsRelativePlacement());
            // Pixel placements are written as floats in the same four properties, with the
            // relative flag false. ApplyPlotGroup converts them back with ToPixel: a pixel
            // rectangle 10, 20, 310, 220 is written as 10.0, 20.0, 310.0 and 220.0.
            VTFloatRect rect = plot->GetRelativePlacement();
            if (!plot->IsRelativePlacement()) {
                const VTIntRect& r = plot->GetPixelPlacement();
                rect.Set(float(r.x0), float(r.y0), float(r.x1), float(r.y1));
            }
            g.SetFloat(VT_PF_EP_POS_BOTTOM, rect.y0);
            g.SetFloat(VT_PF_EP_POS_LEFT, rect.x0);
            g.SetFloat(VT_PF_EP_POS_TOP, rect.y1);
            g.SetFloat(VT_PF_EP_POS_RIGHT, rect.x1);
            g.SetColor(VT_PC_EP_BACKGROUND_COLOR, plot->m_backgroundColor);
            g.SetColor(VT_PC_EP_TEXT_COLOR, plot->m_textColor);
            g.SetColor(VT_PC_EP_AXES_COLOR, plot->m_axesColor);
            g.SetColor(VT_PC_EP_AXES_TEXT_COLOR, plot->m_axesTextColor);
            g.SetColor(VT_PC_EP_AXES_GRIDLINES_COLOR, plot->m_gridColor);
            g.SetColor(VT_PC_EP_CURVELEGEND_BACKGROUND_COLOR, plot->m_legendBackgroundColor);
            return g.SetColor(VT_PC_EP_CURVELEGEND_TEXT_COLOR, plot->m_legendTextColor);
        });
        if (!ok) return false;
        // Each plot's curve groups follow right after its plot group, in curve index order.
        for (int c = 0; c < plot->GetNumCurves(); ++c) {
            const VTPlotCurve* curve = plot->GetCurve(c);
            const bool written = VTAddNewSubGroup(list, [plot, curve, id](VTPropertyGroupAPI& g) {
                if (!g.SetClassType(VT_CT_EMBEDDED_2D_PLOT_CURVE)) return false;
                g.SetUserID(0, id);
                g.SetUserID(1, plot->GetID());
                // User ID 2 holds the curve ID, which ApplyPlotCurveGroup uses to find or create
                // the curve inside the plot named by user ID 1.
                g.SetUserID(2, curve->GetID());
                g.SetString(VT_PS_EC_NAME, curve->GetName());
                g.SetColor(VT_PC_EC_LINE_COLOR, curve->GetLineColor());
                g.SetInt(VT_PI_EC_POINT_MARKER_TYPE, curve->GetMarkerType());
                g.SetColor(VT_PC_EC_POINT_MARKER_COLOR, curve->GetMarkerColor());
                // The values stay with the data file: written curves do not
                // reload them.
                g.SetInt(VT_PI_EC_2DPLOT_BLOCK_ID, -1);
                g.SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, -1);
                return g.SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, -1);
            });
            if (!written) return false;
        }
    }
    return true;
}
