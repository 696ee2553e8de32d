// The application's built-in command table: 101 commands, each owned by one
// of the ten command modules (IDs: File 1-6, Display 7-26, Navigation 27-53,
// Results 54-65, Animation 66-72, Plot 73-82, Set 83-87, Clip 88-93, Export
// 94-95, Misc 96-101). The two test commands are hidden from completion and
// listings but run when typed in full.
#pragma once

#include "VTOCommandTable.h"
#include "VTODefs.h"

// One built-in command as the program keeps it in read-only data.
struct KDSCommandRecord {
    int id;
    char keyword[52];
    int flags;
    VTubyte minParams;
    char syntax[201];
    char description[201];
    char help[501];
};

class KDSCommandTable : public VTCommandTableBase {
public:
    KDSCommandTable();
    ~KDSCommandTable() override;

    // Adds an item for each built-in record, in record order. False when
    // memory runs out.
    bool AddBuiltinCommands();

    // The built-in records and their number.
    static const KDSCommandRecord* GetBuiltinRecords(int* count);
};
