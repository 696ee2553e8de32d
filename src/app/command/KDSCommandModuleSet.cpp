#include "KDSCommandModuleSet.h"

KDSCommandModuleSet::KDSCommandModuleSet() { SetClassTag("KDSCommandModuleSet"); }

KDSCommandModuleSet::~KDSCommandModuleSet() {}

int KDSCommandModuleSet::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
