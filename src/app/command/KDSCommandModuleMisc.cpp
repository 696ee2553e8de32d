#include "KDSCommandModuleMisc.h"

KDSCommandModuleMisc::KDSCommandModuleMisc() { SetClassTag("KDSCommandModuleMisc"); }

KDSCommandModuleMisc::~KDSCommandModuleMisc() {}

int KDSCommandModuleMisc::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}

// --- placeholders: the calls are recorded until the module verifies ---------------

int KDSCommandModuleMisc::VerifyNode(int nodeId) {
    VTString call;
    call.Format("node %d", nodeId);
    m_placeholderCalls.Set(m_placeholderCalls.GetNumItems(), call);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleMisc::VerifyElement(int elementId) {
    VTString call;
    call.Format("element %d", elementId);
    m_placeholderCalls.Set(m_placeholderCalls.GetNumItems(), call);
    return VT_CMD_RESULT_DONE;
}
