// The navigation command module: the built-in commands with IDs 27 to 53.
// Rotating and zooming the camera of the current view in fixed steps,
// fitting the model, standard views along the axes and from the eight
// octants, and the projection. The main window's view toolbar and menu call
// the same methods.
#pragma once

#include "KDSCommandModule.h"
#include "VTOVector.h"

class KDSCommandModuleNavigation : public KDSCommandModule {
public:
    enum {
        CMD_ROTATE_RIGHT = 27,
        CMD_ROTATE_LEFT = 28,
        CMD_ROTATE_UP = 29,
        CMD_ROTATE_DOWN = 30,
        CMD_ROTATE_CLOCKWISE = 31,
        CMD_ROTATE_COUNTER_CLOCKWISE = 32,
        CMD_ZOOM_IN = 33,
        CMD_ZOOM_OUT = 34,
        CMD_ZOOM_SET_DEFAULT = 35,
        CMD_ROTATE_SET_DEFAULT = 36,
        CMD_ZOOM_FRAME = 37,
        CMD_VIEW_FROM_X = 38,
        CMD_VIEW_FROM_NEG_X = 39,
        CMD_VIEW_FROM_Y = 40,
        CMD_VIEW_FROM_NEG_Y = 41,
        CMD_VIEW_FROM_Z = 42,
        CMD_VIEW_FROM_NEG_Z = 43,
        CMD_VIEW_ISOMETRIC_1 = 44,
        CMD_VIEW_ISOMETRIC_5 = 45,
        CMD_VIEW_ISOMETRIC_4 = 46,
        CMD_VIEW_ISOMETRIC_2 = 47,
        CMD_VIEW_ISOMETRIC_8 = 48,
        CMD_VIEW_ISOMETRIC_3 = 49,
        CMD_VIEW_ISOMETRIC_6 = 50,
        CMD_VIEW_ISOMETRIC_7 = 51,
        CMD_PERSPECTIVE_ON = 52,
        CMD_PERSPECTIVE_OFF = 53
    };

    KDSCommandModuleNavigation();
    ~KDSCommandModuleNavigation() override;

    // Degrees; a negative angle means the frame set's default.
    int RotateRight(float degrees);
    int RotateLeft(float degrees);
    int RotateUp(float degrees);
    int RotateDown(float degrees);
    int RotateClockwise(float degrees);
    int RotateCounterClockwise(float degrees);
    // A negative factor means the frame set's default.
    int ZoomIn(float factor);
    int ZoomOut(float factor);
    int SetDefaultZoomFactor(float factor);
    int SetDefaultRotationAngle(float degrees);
    int ZoomFrame();
    int ViewFromX();
    int ViewFromNegX();
    int ViewFromY();
    int ViewFromNegY();
    int ViewFromZ();
    int ViewFromNegZ();
    int ViewIsometric1();
    int ViewIsometric2();
    int ViewIsometric3();
    int ViewIsometric4();
    int ViewIsometric5();
    int ViewIsometric6();
    int ViewIsometric7();
    int ViewIsometric8();
    int PerspectiveOn();
    int PerspectiveOff();

    // Resets the camera and turns it a degrees about the screen's horizontal
    // axis, b about its vertical axis and c about the viewing axis; the zoom
    // factor stays.
    void SetAxisView(float a, float b, float c);
    // Looks at the centre of the model from the direction; the zoom factor stays.
    void SetViewDirection(const VTVector& direction);

private:
    int Rotate(int commandId, float degrees, float sign, int axis, const char* name);
    int Zoom(int commandId, float factor, bool in);
    int AxisView(int commandId, float a, float b, float c, const char* message);
    int OctantView(int commandId, const VTVector& direction, const char* ordinal);
    int Projection(int commandId, bool perspective);
    // The command `id` with its value (-1 when it takes none or none was given).
    int Run(int id, float value);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
