// The plot command module: the built-in commands with IDs 73 to 82. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModulePlot : public KDSCommandModule {
public:
    KDSCommandModulePlot();
    ~KDSCommandModulePlot() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;
};
