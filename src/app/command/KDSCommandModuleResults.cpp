#include "KDSCommandModuleResults.h"

KDSCommandModuleResults::KDSCommandModuleResults() { SetClassTag("KDSCommandModuleResults"); }

KDSCommandModuleResults::~KDSCommandModuleResults() {}

int KDSCommandModuleResults::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
