// The display command module: the built-in commands with IDs 7 to 26. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleDisplay : public KDSCommandModule {
public:
    KDSCommandModuleDisplay();
    ~KDSCommandModuleDisplay() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
