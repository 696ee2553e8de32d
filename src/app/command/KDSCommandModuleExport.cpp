#include "KDSCommandModuleExport.h"

#include <string>

#include "KDSStandInLog.h"

KDSCommandModuleExport::KDSCommandModuleExport() { SetClassTag("KDSCommandModuleExport"); }

KDSCommandModuleExport::~KDSCommandModuleExport() {}

int KDSCommandModuleExport::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}

int KDSCommandModuleExport::ExportVtfx(const VTString& path) {
    // The scene-file writer is not in the program yet: the call is recorded
    // for the callers' tests and the user is told.
    KDSStandInLog::Record(std::string("KDSCommandModuleExport::ExportVtfx ") + path.GetStr());
    PrintError("Export to %s: VTFx export is not available yet.", path.GetStr());
    return VT_CMD_RESULT_NOT_AVAILABLE;
}
