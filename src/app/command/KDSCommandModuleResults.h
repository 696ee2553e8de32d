// The results command module: the built-in commands with IDs 54 to 65. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleResults : public KDSCommandModule {
public:
    KDSCommandModuleResults();
    ~KDSCommandModuleResults() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // The fringe result by ID (below 0: none); the fringe range of the
    // current fringe result; the shown step (a state ID).
    int SelectFringe(int resultID);
    int SetFringeRange(float from, float to);
    int SetStep(int step);
};
