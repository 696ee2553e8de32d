/*
 * Turns, zooms and aims the camera of the current view for the command IDs from CMD_ROTATE_RIGHT
 * to CMD_PERSPECTIVE_OFF. Prepare reads at most one float and captures it with the ID in a
 * closure; Run later dispatches by ID to one method per command. Stepped rotations and zooms fall
 * back on the current frame set's default angle and zoom factor, which the two set-default
 * commands change. Axis and octant views reset the camera and rebuild it while keeping the zoom.
 * Every change goes through the view's navigation handler, after which the view is redrawn and a
 * message printed.
 */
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

// A float value of pi, used only for the degree conversion.
constexpr float kPi = 3.1415927f;

// For example, 90 degrees gives about 1.5708 radians.
float ToRadians(float degrees) { return degrees * kPi / 180.0f; }

// A null view gives a null handler, which every caller checks before use.
VTNavigationHandler* Navigation(KDSView* view) { return view ? view->GetNavigationHandler() : nullptr; }

// Turns the model by the angle (degrees) about the screen axis: the
// navigation handler turns the camera, so the camera turns the other way.
void TurnModel(VTNavigationHandler* navigation, float degrees, int axis) {
    // A model turn of 30 degrees becomes RotateView(-0.5236) about the same axis.
    navigation->RotateView(-ToRadians(degrees), axis);
}

// Parallel within rounding: the cross product vanishes.
bool IsParallel(const VTVector& a, const VTVector& b) {
    // The tolerance scales with both lengths: for unit vectors the cross product must be at most
    // 1e-6 long, and a zero-length vector always counts as parallel.
    return a.Cross(b).GetLength() <= 1e-6f * a.GetLength() * b.GetLength();
}

}  // namespace

KDSCommandModuleNavigation::KDSCommandModuleNavigation() { SetClassTag("KDSCommandModuleNavigation"); }

KDSCommandModuleNavigation::~KDSCommandModuleNavigation() {}

KDSCommandModule::Action KDSCommandModuleNavigation::Prepare(VTCommandItem* item, VTParamParser* parser) {
    const int id = item->GetID();
    // The range check and the valued test below rely on the valued commands coming first in the ID
    // order, up to CMD_ROTATE_SET_DEFAULT.
    if (id < CMD_ROTATE_RIGHT || id > CMD_PERSPECTIVE_OFF) return Action();
    // -1 marks a value the user left out. Rotate and Zoom then use the frame set's default, while
    // the set-default commands leave the default unchanged.
    float value = -1.0f;
    // The rotations and zooms take a value, which the two defaults require.
    if (id <= CMD_ROTATE_SET_DEFAULT)
        parser->GetFirstParam(value, id == CMD_ZOOM_SET_DEFAULT || id == CMD_ROTATE_SET_DEFAULT
                                         ? VTParamParser::MODE_REQUIRED
                                         : VTParamParser::MODE_OPTIONAL);
    return [this, id, value] { return Run(id, value); };
}

// An ID inside the range but not listed here gives the not-mine result.
int KDSCommandModuleNavigation::Run(int id, float value) {
    switch (id) {
        case CMD_ROTATE_RIGHT: return RotateRight(value);
        case CMD_ROTATE_LEFT: return RotateLeft(value);
        case CMD_ROTATE_UP: return RotateUp(value);
        case CMD_ROTATE_DOWN: return RotateDown(value);
        case CMD_ROTATE_CLOCKWISE: return RotateClockwise(value);
        case CMD_ROTATE_COUNTER_CLOCKWISE: return RotateCounterClockwise(value);
        case CMD_ZOOM_IN: return ZoomIn(value);
        case CMD_ZOOM_OUT: return ZoomOut(value);
        case CMD_ZOOM_SET_DEFAULT: return SetDefaultZoomFactor(value);
        case CMD_ROTATE_SET_DEFAULT: return SetDefaultRotationAngle(value);
        case CMD_ZOOM_FRAME: return ZoomFrame();
        case CMD_VIEW_FROM_X: return ViewFromX();
        case CMD_VIEW_FROM_NEG_X: return ViewFromNegX();
        case CMD_VIEW_FROM_Y: return ViewFromY();
        case CMD_VIEW_FROM_NEG_Y: return ViewFromNegY();
        case CMD_VIEW_FROM_Z: return ViewFromZ();
        case CMD_VIEW_FROM_NEG_Z: return ViewFromNegZ();
        case CMD_VIEW_ISOMETRIC_1: return ViewIsometric1();
        case CMD_VIEW_ISOMETRIC_5: return ViewIsometric5();
        case CMD_VIEW_ISOMETRIC_4: return ViewIsometric4();
        case CMD_VIEW_ISOMETRIC_2: return ViewIsometric2();
        case CMD_VIEW_ISOMETRIC_8: return ViewIsometric8();
        case CMD_VIEW_ISOMETRIC_3: return ViewIsometric3();
        case CMD_VIEW_ISOMETRIC_6: return ViewIsometric6();
        case CMD_VIEW_ISOMETRIC_7: return ViewIsometric7();
        case CMD_PERSPECTIVE_ON: return PerspectiveOn();
        case CMD_PERSPECTIVE_OFF: return PerspectiveOff();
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
    // The frame set is needed for the default angle, so even an explicit angle fails without one.
    if (!frameSet) return PrintError("No frameset...");
    const float angle = degrees < 0.0f || !std::isfinite(degrees) ? frameSet->GetDefaultRotationAngle() : degrees;
    // Without a navigation handler nothing turns, yet the view is redrawn and the turn reported.
    if (VTNavigationHandler* navigation = Navigation(view)) TurnModel(navigation, sign * angle, axis);
    view->Redraw(true);
    return PrintMessage("Model rotated %g degrees %s", double(angle), name);
}

// Right and left turn about axis 0, up and down about axis 1, and the two in-plane turns about
// axis 2; the sign gives the direction.
int KDSCommandModuleNavigation::RotateRight(float degrees) {
    return Rotate(CMD_ROTATE_RIGHT, degrees, 1.0f, 0, "right");
}
int KDSCommandModuleNavigation::RotateLeft(float degrees) { return Rotate(CMD_ROTATE_LEFT, degrees, -1.0f, 0, "left"); }
int KDSCommandModuleNavigation::RotateUp(float degrees) { return Rotate(CMD_ROTATE_UP, degrees, 1.0f, 1, "up"); }
int KDSCommandModuleNavigation::RotateDown(float degrees) { return Rotate(CMD_ROTATE_DOWN, degrees, -1.0f, 1, "down"); }
// Clockwise is the negative turn about axis 2, counter clockwise the positive one.
int KDSCommandModuleNavigation::RotateClockwise(float degrees) {
    return Rotate(CMD_ROTATE_CLOCKWISE, degrees, -1.0f, 2, "clockwise");
}
int KDSCommandModuleNavigation::RotateCounterClockwise(float degrees) {
    return Rotate(CMD_ROTATE_COUNTER_CLOCKWISE, degrees, 1.0f, 2, "counter clockwise");
}

// Zero and non-finite factors are refused before the default is chosen, so -1 still reaches the
// default. A zoom of 2 with factor 1.5 becomes 3 when zooming in and about 1.333 when zooming out.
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

int KDSCommandModuleNavigation::ZoomIn(float factor) { return Zoom(CMD_ZOOM_IN, factor, true); }
int KDSCommandModuleNavigation::ZoomOut(float factor) { return Zoom(CMD_ZOOM_OUT, factor, false); }

// A factor at or below 0 leaves the default as is, and the message reports the default either way.
int KDSCommandModuleNavigation::SetDefaultZoomFactor(float factor) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ZOOM_SET_DEFAULT);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No frameset in current view");
    // A factor that is not above 0 (or not finite) keeps the default.
    if (factor > 0.0f && std::isfinite(factor)) frameSet->SetDefaultZoomFactor(factor);
    return PrintMessage("Default zoom factor is %g", double(frameSet->GetDefaultZoomFactor()));
}

int KDSCommandModuleNavigation::SetDefaultRotationAngle(float degrees) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ROTATE_SET_DEFAULT);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No frameset in current view");
    // The same rule as for the zoom factor: only a positive, finite angle replaces the default.
    if (degrees > 0.0f && std::isfinite(degrees)) frameSet->SetDefaultRotationAngle(degrees);
    return PrintMessage("Default rotation angle is %g", double(frameSet->GetDefaultRotationAngle()));
}

int KDSCommandModuleNavigation::ZoomFrame() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_ZOOM_FRAME);
    KDSView* view = KDSGetCurrentView();
    // FitView(1.0f) fits the scene without any frame-set check, and the message is printed even
    // with no view.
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
    // The turns go about axis 1, then 0, then 2, and this order matters because turns about
    // different axes do not commute. ViewFromX, for example, turns 90 about axis 1 and then -90
    // about axis 0.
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
    // A zero-length direction cannot be normalised and falls back to +z.
    if (!along.Normalize()) along = VTVector(0.0f, 0.0f, 1.0f);

    VTBoundingBox box;
    VTVector centre(0.0f, 0.0f, 0.0f);
    // The camera looks at the centre of the view's bounding box, or at the origin when no valid
    // box comes back.
    if (view->GetBoundingBox(&box, true, true, true) && box.IsValid()) centre = box.GetCenter();
    VTVector eye, reference, up;
    if (!navigation->GetViewpoint(&eye, &reference, &up)) eye = centre + VTVector(0.0f, 0.0f, 1.0f);
    // The distance from the reset eye to the centre is kept, so only the direction changes.
    // Without a viewpoint the eye is one unit above the centre and the distance is 1.
    float distance = (eye - centre).GetLength();
    // The negated test catches NaN as well as 0.
    if (!(distance > 0.0f)) distance = 1.0f;

    // Up is +z unless the view runs along z, then +y, then +x. Direction (0,0,-1) takes +y, and
    // the octant directions always keep +z.
    VTVector newUp(0.0f, 0.0f, 1.0f);
    if (IsParallel(newUp, along)) newUp = VTVector(0.0f, 1.0f, 0.0f);
    if (IsParallel(newUp, along)) newUp = VTVector(1.0f, 0.0f, 0.0f);
    navigation->ApplyLookAt(centre + along * distance, centre, newUp);
    navigation->SetZoomFactor(zoom);
    // The centre becomes the rotation point.
    navigation->SetRotationPoint(centre, 0);
    view->Redraw(true);
}

int KDSCommandModuleNavigation::AxisView(int commandId, float a, float b, float c, const char* message) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    // With no view or navigation handler SetAxisView returns at once, yet the message is still
    // printed.
    SetAxisView(a, b, c);
    return PrintMessage("%s", message);
}

int KDSCommandModuleNavigation::ViewFromX() {
    return AxisView(CMD_VIEW_FROM_X, 90, -90, 0, "Viewing model from x-axis");
}
int KDSCommandModuleNavigation::ViewFromNegX() {
    return AxisView(CMD_VIEW_FROM_NEG_X, 0, 90, 90, "Viewing model from negative x-axis");
}
int KDSCommandModuleNavigation::ViewFromY() {
    return AxisView(CMD_VIEW_FROM_Y, -90, 0, -180, "Viewing model from y-axis");
}
int KDSCommandModuleNavigation::ViewFromNegY() {
    return AxisView(CMD_VIEW_FROM_NEG_Y, 90, 0, 0, "Viewing model from negative y-axis");
}
int KDSCommandModuleNavigation::ViewFromZ() { return AxisView(CMD_VIEW_FROM_Z, 0, 0, 0, "Viewing model from z-axis"); }
int KDSCommandModuleNavigation::ViewFromNegZ() {
    return AxisView(CMD_VIEW_FROM_NEG_Z, 180, 0, 0, "Viewing model from negative z-axis");
}

int KDSCommandModuleNavigation::OctantView(int commandId, const VTVector& direction, const char* ordinal) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    SetViewDirection(direction);
    return PrintMessage("Viewing model from %s octant", ordinal);
}

// The octant number follows the signs of the direction. Octants 1 to 4 look from +z with (+,+),
// (-,+), (-,-), (+,-) in x and y, and 5 to 8 repeat that pattern from -z.
int KDSCommandModuleNavigation::ViewIsometric1() { return OctantView(CMD_VIEW_ISOMETRIC_1, VTVector(1, 1, 1), "1st"); }
int KDSCommandModuleNavigation::ViewIsometric2() { return OctantView(CMD_VIEW_ISOMETRIC_2, VTVector(-1, 1, 1), "2nd"); }
int KDSCommandModuleNavigation::ViewIsometric3() {
    return OctantView(CMD_VIEW_ISOMETRIC_3, VTVector(-1, -1, 1), "3rd");
}
int KDSCommandModuleNavigation::ViewIsometric4() { return OctantView(CMD_VIEW_ISOMETRIC_4, VTVector(1, -1, 1), "4th"); }
int KDSCommandModuleNavigation::ViewIsometric5() { return OctantView(CMD_VIEW_ISOMETRIC_5, VTVector(1, 1, -1), "5th"); }
int KDSCommandModuleNavigation::ViewIsometric6() {
    return OctantView(CMD_VIEW_ISOMETRIC_6, VTVector(-1, 1, -1), "6th");
}
int KDSCommandModuleNavigation::ViewIsometric7() {
    return OctantView(CMD_VIEW_ISOMETRIC_7, VTVector(-1, -1, -1), "7th");
}
int KDSCommandModuleNavigation::ViewIsometric8() {
    return OctantView(CMD_VIEW_ISOMETRIC_8, VTVector(1, -1, -1), "8th");
}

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
    // The message is printed even when the view has no navigation handler and nothing changed.
    return PrintMessage(perspective ? "Using perspective projection" : "Using parallell projection");
}

int KDSCommandModuleNavigation::PerspectiveOn() { return Projection(CMD_PERSPECTIVE_ON, true); }
int KDSCommandModuleNavigation::PerspectiveOff() { return Projection(CMD_PERSPECTIVE_OFF, false); }
