// The file command module: the built-in commands with IDs 1 to 6. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleFile : public KDSCommandModule {
public:
    KDSCommandModuleFile();
    ~KDSCommandModuleFile() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
