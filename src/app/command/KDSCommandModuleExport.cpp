#include "KDSCommandModuleExport.h"

KDSCommandModuleExport::KDSCommandModuleExport() { SetClassTag("KDSCommandModuleExport"); }

KDSCommandModuleExport::~KDSCommandModuleExport() {}

int KDSCommandModuleExport::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
