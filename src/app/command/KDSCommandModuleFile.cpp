#include "KDSCommandModuleFile.h"

KDSCommandModuleFile::KDSCommandModuleFile() { SetClassTag("KDSCommandModuleFile"); }

KDSCommandModuleFile::~KDSCommandModuleFile() {}

int KDSCommandModuleFile::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}
