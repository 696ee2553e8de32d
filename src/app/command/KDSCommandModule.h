// The base of the application's ten command modules. The handler offers each
// found command to the modules in a fixed order; a module answers 32 for a
// command that is not its own.
#pragma once

#include "VTOCommandHandler.h"

class VTCommandItem;
class VTParamParser;

class KDSCommandModule : public VTCommandModuleBase {
public:
    KDSCommandModule();
    ~KDSCommandModule() override;

    // The result code of the command; 32 when the item is not this module's.
    virtual int Execute(VTCommandItem* item, VTParamParser* parser) = 0;
};
