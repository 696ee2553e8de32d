// The block table, the block factory and the check of the table after the
// first pass.
#include "VTOVTFBlockDB.h"

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOVTFBlock.h"
#include "VTOVTFBlocks.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFParser", function, line); }

// Lists of this many blocks or more are not checked for duplicate IDs.
const int kLargestCheckedList = 49;

}  // namespace

VTFBlockDB::VTFBlockDB() { SetClassTag("VTFBlockDB"); }

// Releases the one reference the table holds on each listed block; a block that no one else holds
// is deleted then.
VTFBlockDB::~VTFBlockDB() { RemoveAll(); }

// Any type outside 0..VTF_NUM_BLOCK_TYPES-1 counts as an empty list, so GetBlock and both finders
// accept any type without indexing past m_lists.
int VTFBlockDB::GetNumBlocks(int type) const { return IsListedType(type) ? m_lists[type].GetNumItems() : 0; }

VTFBlock* VTFBlockDB::GetBlock(int type, int index) const {
    if (index < 0 || index >= GetNumBlocks(type)) return nullptr;
    return m_lists[type].GetAt(index);
}

VTFBlock* VTFBlockDB::FindBlock(int type, int id) const {
    const int index = FindBlockIndex(type, id);
    return index < 0 ? nullptr : m_lists[type].GetAt(index);
}

int VTFBlockDB::FindBlockIndex(int type, int id) const {
    const int count = GetNumBlocks(type);
    if (count == 0) return -1;
    const VTOArray<VTFBlock*>& list = m_lists[type];
    // IDs counted from 0 or from 1 without gaps are found at once; negative
    // IDs by the search like any other.
    if (id >= 0 && id < count && list.GetAt(id)->GetID() == id) return id;
    // The 1-based case, for example with IDs 1, 2, 3 and id 2: list[2] holds 3, but list[1] holds
    // 2, so index 1 comes back without a search.
    if (id > 0 && id <= count && list.GetAt(id - 1)->GetID() == id) return id - 1;
    // Otherwise a binary search over the sorted IDs ends with one candidate at low, which is
    // checked below. For example, with IDs 2, 5, 9 and id 9, middle 1 holds 5, low becomes 2, the
    // loop ends, and index 2 matches.
    int low = 0, high = count - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const int middleID = list.GetAt(middle)->GetID();
        if (middleID == id) return middle;
        if (id < middleID)
            high = middle - 1;
        else
            low = middle + 1;
    }
    if (low >= 0 && low < count && list.GetAt(low)->GetID() == id) return low;
    return -1;
}

int VTFBlockDB::FindInsertPos(int type, int id) const {
    const int count = GetNumBlocks(type);
    if (count == 0) return 0;
    const VTOArray<VTFBlock*>& list = m_lists[type];
    // Appends and prepends are answered without a search.
    if (id > list.GetAt(count - 1)->GetID()) return count;
    if (id < list.GetAt(0)->GetID()) return 0;
    int low = 0, high = count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int middleID = list.GetAt(middle)->GetID();
        if (middleID == id) return -1;
        if (id < middleID)
            high = middle - 1;
        else
            low = middle + 1;
    }
    // low is the first position whose ID is above `id`. For example, IDs 2, 5, 9 and id 6 go to
    // middle 1 (5, so low becomes 2), then middle 2 (9, so high becomes 1), and low 2 places the
    // block before 9.
    return low;
}

bool VTFBlockDB::AddBlock(VTFBlock* block, bool* replaced) {
    if (replaced) *replaced = false;
    if (!block || !IsListedType(block->GetBlockType())) return false;
    const int type = block->GetBlockType();
    VTOArray<VTFBlock*>& list = m_lists[type];
    // The reference is taken before anything is released, so re-adding the very block that is
    // listed leaves its count as it was instead of letting old->Release() delete it.
    block->AddRef();
    int position = FindInsertPos(type, block->GetID());
    // The ID is already listed, so the new block takes the old one's slot and the order is kept.
    // The old block is released only after it has left the list, and it is deleted if the table
    // held its last reference.
    if (position < 0) {
        position = FindBlockIndex(type, block->GetID());
        VTFBlock* old = list.GetAt(position);
        list.SetAt(position, block);
        old->Release();
        if (replaced) *replaced = true;
        return true;
    }
    // A failed insert gives back the reference just taken, so the block's count is as the caller
    // left it.
    if (!list.InsertAt(position, block)) {
        block->Release();
        return false;
    }
    return true;
}

// For example, if types 0 and 1 hold 2 and 3 blocks, n = 3 passes type 0 (n becomes 1) and returns
// type 1's block at index 1. The answer is null when n is at least the total.
VTFBlock* VTFBlockDB::GetBlockByIndex(int n) const {
    if (n < 0) return nullptr;
    for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type) {
        const int count = m_lists[type].GetNumItems();
        if (n < count) return m_lists[type].GetAt(n);
        n -= count;
    }
    return nullptr;
}

void VTFBlockDB::RemoveAll() {
    for (VTOArray<VTFBlock*>& list : m_lists) {
        for (int i = 0; i < list.GetNumItems(); ++i) list.GetAt(i)->Release();
        // The list is emptied after the releases, so it keeps no pointer to a block that Release
        // may have deleted.
        list.SetSize(0);
    }
}

// ---------------------------------------------------------------------------
// The factory and the check after the first pass (VTFParser)
// ---------------------------------------------------------------------------

VTFBlock* VTFParser::CreateBlock(int type, int id) {
    // Types with no case, such as 1 and 24, set error 1205 and give null. Cases 29 and 35 both
    // make a properties block, and each unused kind passes its own type number as the kind it
    // stands for.
    switch (type) {
        case 0: return VTNew<VTFNodeBlock>(this, id);
        case 2: return VTNew<VTFColorBlock>(this, id);
        case 3: return VTNew<VTFMaterialBlock>(this, id);
        case 4: return VTNew<VTFDescriptionBlock>(this, id);
        case 5: return VTNew<VTFIndexedFaceSetBlock>(this, id);
        case 6: return VTNew<VTFElementBlock>(this, id);
        case 7: return VTNew<VTFDArireGeometryBlock>(this, id);
        case 8: return VTNew<VTFResultBlock>(this, id);
        case 9: return VTNew<VTFDArireScalarBlock>(this, id);
        case 10: return VTNew<VTFDArireVectorBlock>(this, id);
        case 11: return VTNew<VTFDArireVisibilityBlock>(this, id);
        case 12: return VTNew<VTFTransformationBlock>(this, id);
        case 13: return VTNew<VTFViewpointBlock>(this, id);
        case 14: return VTNew<VTFDArireCommandBlock>(this, id);
        case 15: return VTNew<VTF2DPlotSeriesBlock>(this, id);
        // Read but not used: *SETTINGS and *ITEMS take fixed IDs.
        case 16: return VTNew<VTFUnknownBlock>(this, id, 16);
        case 17: return VTNew<VTFUnknownBlock>(this, 1002, 17);
        case 18: return VTNew<VTFUnknownBlock>(this, 1001, 18);
        case 19: return VTNew<VTFTextureBlock>(this, id);
        case 20: return VTNew<VTFUserBlock>(this, id);
        case 21: return VTNew<VTFInternalStringBlock>(this, id);
        case 22: return VTNew<VTFPositionResultBlock>(this, id);
        case 23: return VTNew<VTFDArirePositionResultBlock>(this, id);
        case 25: return VTNew<VTFTransformationResultBlock>(this, id);
        case 26: return VTNew<VTFDArireTransformationBlock>(this, id);
        case 27: return VTNew<VTFCrossections>(this, id);
        case 28: return VTNew<VTFDirections>(this, id);
        case 29:
        case 35: return VTNew<VTFPropertiesBlock>(this, id);
        case 30: return VTNew<VTFDArireStateInfoBlock>(this, id);
        case 31: return VTNew<VTFDArireDisplacementBlock>(this, id);
        case 32: return VTNew<VTFSetBlock>(this, id);
        case 33: return VTNew<VTF2DPlotDataBlock>(this, id);
        case 34: return VTNew<VTFElementPropertiesBlock>(this, id);
        default:
            SetError(Location("VTFParser::CreateBlock()", __LINE__), 1205, "%s", "");
            return nullptr;
    }
}

bool VTFParser::CheckBlockIDs() {
    for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type) {
        const int count = m_pBlockDB->GetNumBlocks(type);
        // Empty lists have nothing to compare, and longer lists are left unchecked.
        if (count < 1 || count > kLargestCheckedList) continue;
        VTIntArray ids;
        if (!ids.Alloc(count, -1, true)) return SetAllocError(Location("VTFParser::CheckBlockIDs()", __LINE__));
        for (int i = 0; i < count; ++i) ids[i] = m_pBlockDB->GetBlock(type, i)->GetID();
        // Sorting in ascending order puts equal IDs side by side, so one pass over neighbours
        // finds a duplicate. For example, IDs 4, 1, 4 sort to 1, 4, 4, and the error names ID 4
        // with the type's keyword.
        ids.Sort(true);
        for (int i = 1; i < count; ++i)
            if (ids[i] == ids[i - 1])
                return SetError(Location("VTFParser::CheckBlockIDs()", __LINE__), 1200,
                                "Duplicate block IDs found in %s blocks. ID: %d", VTFBlock::GetKeyword(type).GetStr(),
                                ids[i]);
    }
    // Noted for the reader; the file parses all the same.
    if (m_pBlockDB->GetNumBlocks(7) > 1)
        SetError(Location("VTFParser::CheckBlockIDs()", __LINE__), 1200,
                 "More than one *DARIREGEOMETRY block specified. A VTF file should only contain one *DARIREGEOMETRY "
                 "block with ID = 1.");
    // The answer is true even when the *DARIREGEOMETRY notice was set; only the duplicate and
    // allocation paths above end the check early.
    return true;
}
