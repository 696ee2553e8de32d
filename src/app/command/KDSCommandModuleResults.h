// The results command module: the built-in commands with IDs 54 to 65. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleResults : public KDSCommandModule {
public:
    KDSCommandModuleResults();
    ~KDSCommandModuleResults() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Operations the main window calls directly. On/off: 1 on, 0 off, 255
    // toggles.
    int ShowVectors(unsigned char onOff);
    int ShowFringes(unsigned char onOff);
    int Displacements(unsigned char onOff);
    int Animate();
};
