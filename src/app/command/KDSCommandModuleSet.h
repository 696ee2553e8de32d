// The set command module: the built-in commands with IDs 83 to 87. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleSet : public KDSCommandModule {
public:
    KDSCommandModuleSet();
    ~KDSCommandModuleSet() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
