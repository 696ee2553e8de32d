#include "KDSCommandModuleAnimation.h"

KDSCommandModuleAnimation::KDSCommandModuleAnimation() { SetClassTag("KDSCommandModuleAnimation"); }

KDSCommandModuleAnimation::~KDSCommandModuleAnimation() {}

int KDSCommandModuleAnimation::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
