// The misc command module: the built-in commands with IDs 96 to 101. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleMisc : public KDSCommandModule {
public:
    KDSCommandModuleMisc();
    ~KDSCommandModuleMisc() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
