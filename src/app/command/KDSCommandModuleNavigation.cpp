#include "KDSCommandModuleNavigation.h"

KDSCommandModuleNavigation::KDSCommandModuleNavigation() { SetClassTag("KDSCommandModuleNavigation"); }

KDSCommandModuleNavigation::~KDSCommandModuleNavigation() {}

int KDSCommandModuleNavigation::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
