// The animation command module: the built-in commands with IDs 66 to 72. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleAnimation : public KDSCommandModule {
public:
    KDSCommandModuleAnimation();
    ~KDSCommandModuleAnimation() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
