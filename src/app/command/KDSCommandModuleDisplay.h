// The display command module: the built-in commands with IDs 7 to 26. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleDisplay : public KDSCommandModule {
public:
    KDSCommandModuleDisplay();
    ~KDSCommandModuleDisplay() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Operations the main window and its docks call directly; each runs as
    // its command does when typed. On/off: 1 on, 0 off, -1 toggles.
    int SetPartsDisplayMode(int firstPart, int lastPart, int drawStyle, int commandId);
    int Mesh(signed char onOff);
    int Legend(signed char onOff);
    int ElementNumbers(signed char onOff);
    int NodeNumbers(signed char onOff);
    int BoundaryConditions(signed char onOff);
    int SetPartVisibility(int partId, signed char onOff);
    int SetPartsVisibility(const VTIntArray& partIds, signed char onOff);
};
