// The navigation command module: the built-in commands with IDs 27 to 53. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleNavigation : public KDSCommandModule {
public:
    KDSCommandModuleNavigation();
    ~KDSCommandModuleNavigation() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Operations the main window's view actions call directly; a factor or
    // angle of -1 takes the module's default.
    int ZoomIn(double factor);
    int ZoomOut(double factor);
    int ZoomFrame();
    int ViewIsometric1();
    int ViewFromZ();
    int RotateLeft(double angle);
    int RotateRight(double angle);
    int RotateUp(double angle);
    int RotateDown(double angle);
    int RotateClockwise(double angle);
    int RotateCounterClockwise(double angle);
    int PerspectiveOn();
    int PerspectiveOff();
};
