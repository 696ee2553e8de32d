// The export command module: the built-in commands with IDs 94 ("export
// vtf") and 95 ("export vtfx"), which write the loaded result data as a VTF
// file or as a VTFx archive. The main window's export dialogs call the two
// methods directly. Neither writes a command-log line.
#pragma once

#include "KDSCommandModule.h"
#include "VTOString.h"

class KDSCommandModuleExport : public KDSCommandModule {
public:
    enum { CMD_EXPORT_VTF = 94, CMD_EXPORT_VTFX = 95 };

    KDSCommandModuleExport();
    ~KDSCommandModuleExport() override;

    // "export vtf": the document's states of the step range (all states) or
    // the state on screen into a VTF file. An all-states export leaves the
    // frames at the first state they showed before.
    int ExportVtf(const VTString& path, bool allStates);
    // "export vtfx" with the file path, also called by the main window.
    int ExportVtfx(const VTString& path);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
