// The miscellaneous command module: the built-in commands with IDs 96 to
// 101. The verification texts of a node, an element or the model go to the
// main window's information dock; "quit" closes the program; "pchtest" and
// "sptest" are test commands.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleMisc : public KDSCommandModule {
public:
    enum {
        CMD_PCH_TEST = 96,
        CMD_SP_TEST = 97,
        CMD_VERIFY_NODE = 98,
        CMD_VERIFY_ELEMENT = 99,
        CMD_VERIFY_GENERAL = 100,
        CMD_QUIT = 101
    };

    KDSCommandModuleMisc();
    ~KDSCommandModuleMisc() override;

    // "close" closes the document, "pwd" prints the working folder (trimmed,
    // without regard to case).
    int SpTest(const VTString& parameter);
    int VerifyNode(int nodeId);
    int VerifyElement(int elementId);
    // The model's verification text of entry `textInfoId` at the first
    // shown state.
    int VerifyGeneral(int textInfoId, int elementId, int end, int nodeId, int dof, int groupId);
    int Quit();

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
