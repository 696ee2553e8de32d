#include "KDSCommandModuleDisplay.h"

KDSCommandModuleDisplay::KDSCommandModuleDisplay() { SetClassTag("KDSCommandModuleDisplay"); }

KDSCommandModuleDisplay::~KDSCommandModuleDisplay() {}

int KDSCommandModuleDisplay::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
