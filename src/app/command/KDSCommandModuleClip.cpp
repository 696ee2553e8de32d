#include "KDSCommandModuleClip.h"

KDSCommandModuleClip::KDSCommandModuleClip() { SetClassTag("KDSCommandModuleClip"); }

KDSCommandModuleClip::~KDSCommandModuleClip() {}

int KDSCommandModuleClip::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}

// --- placeholders: the calls are recorded until the module clips ------------------

int KDSCommandModuleClip::RecordPlaceholderCall(const char* side, const int p[2], const int q[2]) {
    VTString call;
    call.Format("%s %d %d %d %d", side, p[0], p[1], q[0], q[1]);
    m_placeholderCalls.Set(m_placeholderCalls.GetNumItems(), call);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleClip::ClipLeft(const int p[2], const int q[2]) { return RecordPlaceholderCall("left", p, q); }
int KDSCommandModuleClip::ClipRight(const int p[2], const int q[2]) { return RecordPlaceholderCall("right", p, q); }
int KDSCommandModuleClip::ClipTop(const int p[2], const int q[2]) { return RecordPlaceholderCall("top", p, q); }
int KDSCommandModuleClip::ClipBottom(const int p[2], const int q[2]) {
    return RecordPlaceholderCall("bottom", p, q);
}

int KDSCommandModuleClip::Remove(int elementId) {
    VTString call;
    call.Format("remove %d", elementId);
    m_placeholderCalls.Set(m_placeholderCalls.GetNumItems(), call);
    return VT_CMD_RESULT_DONE;
}
