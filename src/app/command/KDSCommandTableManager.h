// The catalogue of the analysis program's input commands, read at start-up
// from "Vorn_Config.pfc" with the pick templates of "vorn_typnpick.pfc".
//
// Its readers are not written yet: they log their calls (KDSStandInLog),
// accept any file that can be opened and fail with the text a test sets.
#pragma once

#include "VTOString.h"

class KDSCommandTableManager {
public:
    KDSCommandTableManager();
    ~KDSCommandTableManager();
    KDSCommandTableManager(const KDSCommandTableManager&) = delete;
    KDSCommandTableManager& operator=(const KDSCommandTableManager&) = delete;

    // False, with the reason in `errorText` (may be null), when the file
    // cannot be read.
    bool ReadCommandFile(const VTString& path, VTString* errorText);
    // Needs the catalogue first.
    bool ReadTypeNPickFile(const VTString& path, VTString* errorText);
    // Empties the catalogue.
    void Clear();

    bool HasCommands() const { return m_bHasCommands; }
    bool HasTypeNPick() const { return m_bHasTypeNPick; }

private:
    bool m_bHasCommands;
    bool m_bHasTypeNPick;
};
