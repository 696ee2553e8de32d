// The table of a parsed VTF file: one list of blocks per block type (0..36),
// each sorted by ascending block ID, holding one reference on every block.
// Adding a block of a type and ID already listed replaces the old one.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOVTFParser.h"

class VTFBlockDB : public VTObject {
public:
    VTFBlockDB();
    ~VTFBlockDB() override;
    VTFBlockDB(const VTFBlockDB&) = delete;
    VTFBlockDB& operator=(const VTFBlockDB&) = delete;

    // Takes a reference and inserts the block in ID order; a listed block of
    // the same type and ID is released and removed (`replaced` tells). False
    // for a null block (or one of no listed type) and when the list cannot
    // grow.
    bool AddBlock(VTFBlock* block, bool* replaced = nullptr);
    // Position in the type's list; -1 when absent or for a negative ID.
    int FindBlockIndex(int type, int id) const;
    VTFBlock* FindBlock(int type, int id) const;
    // Null when the index lies outside the list.
    VTFBlock* GetBlock(int type, int index) const;
    int GetNumBlocks(int type) const;
    // The n-th block counting through the lists in type order.
    VTFBlock* GetBlockByIndex(int n) const;
    // The sorted insert position; -1 when the ID is listed.
    int FindInsertPos(int type, int id) const;
    // Releases every block and empties the lists.
    void RemoveAll();

private:
    static bool IsListedType(int type) { return type >= 0 && type < VTF_NUM_BLOCK_TYPES; }

    VTOArray<VTFBlock*> m_lists[VTF_NUM_BLOCK_TYPES];
};
