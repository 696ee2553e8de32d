// The clip command module: the built-in commands with IDs 88 to 93. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleClip : public KDSCommandModule {
public:
    KDSCommandModuleClip();
    ~KDSCommandModuleClip() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
