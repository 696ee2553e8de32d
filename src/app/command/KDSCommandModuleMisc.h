// The misc command module: the built-in commands with IDs 96 to 101. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"

class KDSCommandModuleMisc : public KDSCommandModule {
public:
    KDSCommandModuleMisc();
    ~KDSCommandModuleMisc() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // The verification information of a node or an element in the command
    // window.
    int VerifyNode(int nodeId);
    int VerifyElement(int elementId);

    // Placeholder: the calls made, as "node id" or "element id", until the
    // module verifies.
    VTStringArray m_placeholderCalls;
};
