#include "KDSCommandModuleClip.h"

KDSCommandModuleClip::KDSCommandModuleClip() { SetClassTag("KDSCommandModuleClip"); }

KDSCommandModuleClip::~KDSCommandModuleClip() {}

int KDSCommandModuleClip::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
