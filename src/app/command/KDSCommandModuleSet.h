// The set command module: the built-in commands with IDs 83 to 87. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleSet : public KDSCommandModule {
public:
    KDSCommandModuleSet();
    ~KDSCommandModuleSet() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Operations the main window and the groups window call directly; a set
    // ID of -1 means all sets.
    int Show(int setId);
    int Hide(int setId);
    int ShowSets(const VTIntArray& setIds);
    int HideSets(const VTIntArray& setIds);
    int EntireModel();
};
