#include "KDSCommandModuleMisc.h"

KDSCommandModuleMisc::KDSCommandModuleMisc() { SetClassTag("KDSCommandModuleMisc"); }

KDSCommandModuleMisc::~KDSCommandModuleMisc() {}

int KDSCommandModuleMisc::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
