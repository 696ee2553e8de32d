// The navigation command module: the built-in commands with IDs 27 to 53. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleNavigation : public KDSCommandModule {
public:
    KDSCommandModuleNavigation();
    ~KDSCommandModuleNavigation() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
