#include "KDSCommandModuleNavigation.h"

#include <cmath>

#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSView.h"
#include "VTOBoundingBox.h"
#include "VTOCommandItem.h"
#include "VTONavigationHandler.h"
#include "VTOParamParser.h"

namespace {

constexpr float kPi = 3.1415927f;

float ToRadians(float degrees) { return degrees * kPi / 180.0f; }

VTNavigationHandler* Navigation(KDSView* view) { return view ? view->GetNavigationHandler() : nullptr; }

// Turns the model by the angle (degrees) about the screen axis: the
// navigation handler turns the camera, so the camera turns the other way.
void TurnModel(VTNavigationHandler* navigation, float degrees, int axis) {
    navigation->RotateView(-ToRadians(degrees), axis);
}

// Parallel within rounding: the cross product vanishes.
bool IsParallel(const VTVector& a, const VTVector& b) {
    return a.Cross(b).GetLength() <= 1e-6f * a.GetLength() * b.GetLength();
}

}  // namespace

KDSCommandModuleNavigation::KDSCommandModuleNavigation() { SetClassTag("KDSCommandModuleNavigation"); }

KDSCommandModuleNavigation::~KDSCommandModuleNavigation() {}

int KDSCommandModuleNavigation::Execute(VTCommandItem* item, VTParamParser* parser) {
    if (!item || !parser) return VT_CMD_RESULT_NOT_MINE;
    const int id = item->GetID();
    if (id < 27 || id > 53) return VT_CMD_RESULT_NOT_MINE;
    float value = -1.0f;
    if (id <= 36)
        parser->GetFirstParam(value, id >= 35 ? VTParamParser::MODE_REQUIRED : VTParamParser::MODE_OPTIONAL);
    switch (id) {
        case 27: return RotateRight(value);
        case 28: return RotateLeft(value);
        case 29: return RotateUp(value);
        case 30: return RotateDown(value);
        case 31: return RotateClockwise(value);
        case 32: return RotateCounterClockwise(value);
        case 33: return ZoomIn(value);
        case 34: return ZoomOut(value);
        case 35: return SetDefaultZoomFactor(value);
        case 36: return SetDefaultRotationAngle(value);
        case 37: return ZoomFrame();
        case 38: return ViewFromX();
        case 39: return ViewFromNegX();
        case 40: return ViewFromY();
        case 41: return ViewFromNegY();
        case 42: return ViewFromZ();
        case 43: return ViewFromNegZ();
        case 44: return ViewIsometric1();
        case 45: return ViewIsometric5();
        case 46: return ViewIsometric4();
        case 47: return ViewIsometric2();
        case 48: return ViewIsometric8();
        case 49: return ViewIsometric3();
        case 50: return ViewIsometric6();
        case 51: return ViewIsometric7();
        case 52: return PerspectiveOn();
        case 53: return PerspectiveOff();
        default: break;
    }
    return VT_CMD_RESULT_NOT_MINE;
}

// --- rotation and zoom in steps ----------------------------------------------------------

int KDSCommandModuleNavigation::Rotate(int commandId, float degrees, float sign, int axis, const char* name) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSView* view = KDSGetCurrentView();
    KDSFrameSet* frameSet = view ? dynamic_cast<KDSFrameSet*>(view->GetCurrentFrameSet()) : nullptr;
    if (!frameSet) return PrintError("No frameset...");
    const float angle = degrees < 0.0f || !std::isfinite(degrees) ? frameSet->GetDefaultRotationAngle() : degrees;
    if (VTNavigationHandler* navigation = Navigation(view)) TurnModel(navigation, sign * angle, axis);
    view->Redraw(true);
    return PrintMessage("Model rotated %g degrees %s", double(angle), name);
}

int KDSCommandModuleNavigation::RotateRight(float degrees) { return Rotate(27, degrees, 1.0f, 0, "right"); }
int KDSCommandModuleNavigation::RotateLeft(float degrees) { return Rotate(28, degrees, -1.0f, 0, "left"); }
int KDSCommandModuleNavigation::RotateUp(float degrees) { return Rotate(29, degrees, 1.0f, 1, "up"); }
int KDSCommandModuleNavigation::RotateDown(float degrees) { return Rotate(30, degrees, -1.0f, 1, "down"); }
int KDSCommandModuleNavigation::RotateClockwise(float degrees) { return Rotate(31, degrees, -1.0f, 2, "clockwise"); }
int KDSCommandModuleNavigation::RotateCounterClockwise(float degrees) {
    return Rotate(32, degrees, 1.0f, 2, "counter clockwise");
}

int KDSCommandModuleNavigation::Zoom(int commandId, float factor, bool in) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No frameset in current view");
    // A factor of 0 would make the zoom factor 0 or infinite.
    if (factor == 0.0f || !std::isfinite(factor))
        return PrintError("Illegal zoom factor %g. The factor must be above 0.", double(factor));
    const float used = factor < 0.0f ? frameSet->GetDefaultZoomFactor() : factor;
    KDSView* view = KDSGetCurrentView();
    if (VTNavigationHandler* navigation = Navigation(view)) {
        const float zoom = navigation->GetZoomFactor();
        navigation->SetZoomFactor(in ? zoom * used : zoom / used);
    }
    if (view) view->Redraw(true);
    return PrintMessage(in ? "Zoomed in with factor %f" : "Zoomed out with factor %f", double(used));
}

int KDSCommandModuleNavigation::ZoomIn(float factor) { return Zoom(33, factor, true); }
int KDSCommandModuleNavigation::ZoomOut(float factor) { return Zoom(34, factor, false); }

int KDSCommandModuleNavigation::SetDefaultZoomFactor(float factor) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(35);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No frameset in current view");
    // A factor that is not above 0 (or not finite) keeps the default.
    if (factor > 0.0f && std::isfinite(factor)) frameSet->SetDefaultZoomFactor(factor);
    return PrintMessage("Default zoom factor is %g", double(frameSet->GetDefaultZoomFactor()));
}

int KDSCommandModuleNavigation::SetDefaultRotationAngle(float degrees) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(36);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No frameset in current view");
    if (degrees > 0.0f && std::isfinite(degrees)) frameSet->SetDefaultRotationAngle(degrees);
    return PrintMessage("Default rotation angle is %g", double(frameSet->GetDefaultRotationAngle()));
}

int KDSCommandModuleNavigation::ZoomFrame() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(37);
    KDSView* view = KDSGetCurrentView();
    if (VTNavigationHandler* navigation = Navigation(view)) navigation->FitView(1.0f);
    if (view) view->Redraw(true);
    return PrintMessage("Zoomed to fit");
}

// --- standard views ---------------------------------------------------------------------

void KDSCommandModuleNavigation::SetAxisView(float a, float b, float c) {
    KDSView* view = KDSGetCurrentView();
    VTNavigationHandler* navigation = Navigation(view);
    if (!navigation) return;
    const float zoom = navigation->GetZoomFactor();
    view->ResetView(false);
    TurnModel(navigation, a, 1);
    TurnModel(navigation, b, 0);
    TurnModel(navigation, c, 2);
    navigation->SetZoomFactor(zoom);
    view->Redraw(true);
}

void KDSCommandModuleNavigation::SetViewDirection(const VTVector& direction) {
    KDSView* view = KDSGetCurrentView();
    VTNavigationHandler* navigation = Navigation(view);
    if (!navigation) return;
    const float zoom = navigation->GetZoomFactor();
    view->ResetView(false);
    VTVector along = direction;
    if (!along.Normalize()) along = VTVector(0.0f, 0.0f, 1.0f);

    VTBoundingBox box;
    VTVector centre(0.0f, 0.0f, 0.0f);
    if (view->GetBoundingBox(&box, true, true, true) && box.IsValid()) centre = box.GetCenter();
    VTVector eye, reference, up;
    if (!navigation->GetViewpoint(&eye, &reference, &up)) eye = centre + VTVector(0.0f, 0.0f, 1.0f);
    float distance = (eye - centre).GetLength();
    if (!(distance > 0.0f)) distance = 1.0f;

    VTVector newUp(0.0f, 0.0f, 1.0f);
    if (IsParallel(newUp, along)) newUp = VTVector(0.0f, 1.0f, 0.0f);
    if (IsParallel(newUp, along)) newUp = VTVector(1.0f, 0.0f, 0.0f);
    navigation->ApplyLookAt(centre + along * distance, centre, newUp);
    navigation->SetZoomFactor(zoom);
    navigation->SetRotationPoint(centre, 0);
    view->Redraw(true);
}

int KDSCommandModuleNavigation::AxisView(int commandId, float a, float b, float c, const char* message) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    SetAxisView(a, b, c);
    return PrintMessage("%s", message);
}

int KDSCommandModuleNavigation::ViewFromX() { return AxisView(38, 90, -90, 0, "Viewing model from x-axis"); }
int KDSCommandModuleNavigation::ViewFromNegX() {
    return AxisView(39, 0, 90, 90, "Viewing model from negative x-axis");
}
int KDSCommandModuleNavigation::ViewFromY() { return AxisView(40, -90, 0, -180, "Viewing model from y-axis"); }
int KDSCommandModuleNavigation::ViewFromNegY() { return AxisView(41, 90, 0, 0, "Viewing model from negative y-axis"); }
int KDSCommandModuleNavigation::ViewFromZ() { return AxisView(42, 0, 0, 0, "Viewing model from z-axis"); }
int KDSCommandModuleNavigation::ViewFromNegZ() {
    return AxisView(43, 180, 0, 0, "Viewing model from negative z-axis");
}

int KDSCommandModuleNavigation::OctantView(int commandId, const VTVector& direction, const char* ordinal) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    SetViewDirection(direction);
    return PrintMessage("Viewing model from %s octant", ordinal);
}

int KDSCommandModuleNavigation::ViewIsometric1() { return OctantView(44, VTVector(1, 1, 1), "1st"); }
int KDSCommandModuleNavigation::ViewIsometric2() { return OctantView(47, VTVector(-1, 1, 1), "2nd"); }
int KDSCommandModuleNavigation::ViewIsometric3() { return OctantView(49, VTVector(-1, -1, 1), "3rd"); }
int KDSCommandModuleNavigation::ViewIsometric4() { return OctantView(46, VTVector(1, -1, 1), "4th"); }
int KDSCommandModuleNavigation::ViewIsometric5() { return OctantView(45, VTVector(1, 1, -1), "5th"); }
int KDSCommandModuleNavigation::ViewIsometric6() { return OctantView(50, VTVector(-1, 1, -1), "6th"); }
int KDSCommandModuleNavigation::ViewIsometric7() { return OctantView(51, VTVector(-1, -1, -1), "7th"); }
int KDSCommandModuleNavigation::ViewIsometric8() { return OctantView(48, VTVector(1, -1, -1), "8th"); }

// --- projection -----------------------------------------------------------------------------

int KDSCommandModuleNavigation::Projection(int commandId, bool perspective) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSView* view = KDSGetCurrentView();
    if (VTNavigationHandler* navigation = Navigation(view)) {
        VTVector eye, reference, up;
        const bool known = navigation->GetViewpoint(&eye, &reference, &up);
        const float zoom = navigation->GetZoomFactor();
        view->SetPerspectiveProjection(perspective, false);
        if (known) navigation->ApplyLookAt(eye, reference, up);
        navigation->SetZoomFactor(zoom);
        view->Redraw(true);
    }
    return PrintMessage(perspective ? "Using perspective projection" : "Using parallell projection");
}

int KDSCommandModuleNavigation::PerspectiveOn() { return Projection(52, true); }
int KDSCommandModuleNavigation::PerspectiveOff() { return Projection(53, false); }
