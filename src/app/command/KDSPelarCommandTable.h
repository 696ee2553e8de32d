// The command table of the catalogue of the analysis program's input
// commands: catalogue keywords are looked up like the application's own
// commands (case-sensitive, abbreviated word by word, full words preferred).
#pragma once

#include "VTOCommandTable.h"

class KDSCommandTableManager;

class KDSPelarCommandTable : public VTCommandTableBase {
public:
    KDSPelarCommandTable();
    ~KDSPelarCommandTable() override;

    // One item per catalogue command, category by category in order. False
    // when memory runs out.
    bool AddCatalogueCommands(const KDSCommandTableManager& manager);
};
