// The export command module: the built-in commands with IDs 94 and 95. Its
// commands are not in place yet; it takes no command.
#pragma once

#include "KDSCommandModule.h"
#include "VTOString.h"

class KDSCommandModuleExport : public KDSCommandModule {
public:
    KDSCommandModuleExport();
    ~KDSCommandModuleExport() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // "export vtfx" with the file path, called directly by the main window.
    int ExportVtfx(const VTString& path);
};
