/*
 * Keeps item keys in sorted, duplicate-free sets and keeps those sets in a manager that tracks
 * changes. Each set owns heap copies of its keys. Single keys are placed by binary search, and
 * every successful insert or removal raises the manager's change count. A reader fills a set in
 * bulk instead: SetNumItems, then SetItem for each slot in any order, then one Sort. The manager
 * hands out set IDs, and GetElementIndices uses the sort order to collect, from chosen element
 * sets, the element indices of one geometry part.
 */
#include "VTODataSets.h"

#include <utility>

#include "VTOAlloc.h"
#include "VTODataFEMGeometry.h"
#include "VTODatabase.h"

namespace {

// File name passed to VTAllocError when Insert cannot allocate a key copy.
const char* const kSourceFile = "VTODataSets";

// Quicksort on the key order with the middle item as pivot. The smaller side
// is sorted by recursion and the larger one in the loop, so the depth of the
// recursion stays logarithmic whatever the input.
void SortKeys(VTSelectItemKey** items, int lo, int hi) {
    // Each pass partitions [lo, hi] around the middle key, recurses into the shorter side and
    // loops on the longer one by moving lo or hi.
    while (lo < hi) {
        const VTSelectItemKey pivot = *items[lo + (hi - lo) / 2];
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (VTDataSet::IsBefore(*items[i], pivot)) ++i;
            while (VTDataSet::IsBefore(pivot, *items[j])) --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        }
        // Example: lo=0, hi=9 ending with j=2, i=4 gives sides of sizes 2 and 5, so [0,2] is
        // recursed and the loop goes on with lo=4.
        if (j - lo < hi - i) {
            if (lo < j) SortKeys(items, lo, j);
            lo = i;
        } else {
            if (i < hi) SortKeys(items, i, hi);
            hi = j;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// VTDataSet
// ---------------------------------------------------------------------------

VTDataSet::VTDataSet() : m_pManager(nullptr), m_iID(-1), m_iType(0), m_iReserved(0) {
    // ID -1 lets VTDataSetManager::AddSet give the set the next free ID.
    SetClassTag("VTDataSet");
}

// Deletes every owned key; the array itself goes with the member.
VTDataSet::~VTDataSet() { DeleteItemsFrom(0); }

// Lexicographic order: geometry ID first, then part ID, item index and sub-index. Example:
// (1,2,5,0) is before (1,3,0,0) because the part IDs decide.
bool VTDataSet::IsBefore(const VTSelectItemKey& a, const VTSelectItemKey& b) {
    if (a.part.geometryID != b.part.geometryID) return a.part.geometryID < b.part.geometryID;
    if (a.part.partID != b.part.partID) return a.part.partID < b.part.partID;
    if (a.itemIndex != b.itemIndex) return a.itemIndex < b.itemIndex;
    return a.subIndex < b.subIndex;
}

// Also compares the state and model IDs, which IsBefore leaves out.
bool VTDataSet::IsEqual(const VTSelectItemKey& a, const VTSelectItemKey& b) {
    return a.part.geometryID == b.part.geometryID && a.part.partID == b.part.partID &&
           a.part.stateID == b.part.stateID && a.part.modelID == b.part.modelID && a.itemIndex == b.itemIndex &&
           a.subIndex == b.subIndex;
}

// A set that was never added to a manager counts nothing.
void VTDataSet::RaiseChangeCount() {
    if (m_pManager) m_pManager->IncrementChangeCount();
}

// Keys below iFirst stay; each slot from iFirst on has its key deleted before the array is cut to
// iFirst entries.
void VTDataSet::DeleteItemsFrom(int iFirst) {
    int iCount = m_items.GetNumItems(true);
    for (int i = iFirst; i < iCount; ++i) delete m_items.GetAt(i);
    m_items.SetSize(iFirst);
}

// Changing the type drops every item and raises the change count; setting the same type keeps
// them.
void VTDataSet::SetType(int iType) {
    if (iType != m_iType) Clear();
    m_iType = iType;
}

// Bisection for the place of a new key; -1 when an equal key is present.
int VTDataSet::FindInsertPosition(const VTSelectItemKey& key) const {
    // Example with keys A<C<E: for D, mid=1 (C) sends lo to 2 and D is before E, so 2 is returned;
    // for F the loop ends at lo==hi==2 with E before F, giving 3; an empty set returns 0.
    int lo = 0;
    int hi = m_items.GetNumItems(true) - 1;
    while (hi >= lo) {
        if (lo == hi) {
            const VTSelectItemKey& item = *m_items.GetAt(lo);
            if (IsEqual(item, key)) return -1;
            return IsBefore(item, key) ? lo + 1 : lo;
        }
        int mid = (lo + hi) / 2;
        const VTSelectItemKey& item = *m_items.GetAt(mid);
        if (IsEqual(item, key)) return -1;
        if (IsBefore(key, item)) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
            // Because lo<hi here, mid<hi, so lo=mid+1 is still a valid index; returning early
            // saves the last steps when the key falls just before the next item.
            if (IsBefore(key, *m_items.GetAt(lo))) return lo;
        }
    }
    return lo;
}

// Binary search on the same order; -1 for an empty set or a key that is not present.
int VTDataSet::FindItem(const VTSelectItemKey& key) const {
    int lo = 0;
    int hi = m_items.GetNumItems(true) - 1;
    while (hi >= lo) {
        if (lo == hi) return IsEqual(*m_items.GetAt(lo), key) ? lo : -1;
        int mid = (lo + hi) / 2;
        const VTSelectItemKey& item = *m_items.GetAt(mid);
        if (IsEqual(item, key)) return mid;
        if (IsBefore(key, item)) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

// 1 when the key was inserted, 0 when it was present, -1 without memory.
int VTDataSet::Insert(const VTSelectItemKey& key) {
    // The key is copied to the heap only after the search shows it is new, so a duplicate costs no
    // allocation.
    int iPos = FindInsertPosition(key);
    if (iPos < 0) return 0;
    VTSelectItemKey* pKey = VTNew<VTSelectItemKey>(key);
    if (!pKey) {
        VTAllocError("VTDataSet::Add()", kSourceFile, __LINE__);
        return -1;
    }
    // If the array cannot grow, the copy is freed, so a failed insert leaves the set as it was.
    if (!m_items.InsertAt(iPos, pKey, 1)) {
        delete pKey;
        return -1;
    }
    RaiseChangeCount();
    return 1;
}

// False both for a key already present and for a failed allocation; Insert tells the two apart.
bool VTDataSet::Add(const VTSelectItemKey& key) { return Insert(key) > 0; }

bool VTDataSet::AddSet(const VTDataSet& other) {
    // Adding a set to itself changes nothing.
    if (&other == this) return true;
    int iCount = other.GetNumItems();
    for (int i = 0; i < iCount; ++i) {
        const VTSelectItemKey* pKey = other.m_items.GetAt(i);
        // Null slots in the other set are skipped; keys already present count as success.
        if (pKey && Insert(*pKey) < 0) return false;
    }
    return true;
}

bool VTDataSet::Remove(const VTSelectItemKey& key) {
    int iIndex = FindItem(key);
    if (iIndex < 0) return false;
    // RemoveAt deletes the key and raises the change count.
    RemoveAt(iIndex);
    return true;
}

void VTDataSet::RemoveAt(int iIndex) {
    // The key is deleted before its slot is removed from the array.
    delete m_items.GetAt(iIndex);
    m_items.RemoveAt(iIndex);
    RaiseChangeCount();
}

void VTDataSet::RemoveSet(const VTDataSet& other) {
    // Removing a set from itself empties it.
    if (&other == this) {
        Clear();
        return;
    }
    int iCount = other.GetNumItems();
    for (int i = 0; i < iCount; ++i) {
        const VTSelectItemKey* pKey = other.m_items.GetAt(i);
        // Each key of the other set is searched in this set, so the cost grows with the size of
        // the other set.
        if (pKey) Remove(*pKey);
    }
}

void VTDataSet::RemoveItemsIn(const VTDataSet& other) {
    if (&other == this) {
        Clear();
        return;
    }
    // Walks backward so that RemoveAt does not shift items still to be visited; each own item is
    // searched in the other set.
    for (int i = GetNumItems() - 1; i >= 0; --i) {
        if (other.FindItem(*m_items.GetAt(i)) >= 0) RemoveAt(i);
    }
}

// Always true, and it raises the change count even when the set was already empty.
bool VTDataSet::Clear() {
    DeleteItemsFrom(0);
    RaiseChangeCount();
    return true;
}

VTSelectItemKey VTDataSet::GetItem(int iIndex) const {
    const VTSelectItemKey* pKey = m_items.GetAt(iIndex);
    // An empty slot, such as one a reader left unfilled, reads as a default key.
    return pKey ? *pKey : VTSelectItemKey();
}

bool VTDataSet::SetNumItems(int iNumItems) {
    if (iNumItems < 0) return false;
    int iCount = m_items.GetNumItems(true);
    if (iNumItems < iCount) {
        // Shrinking deletes the keys beyond the new size; growing leaves the new slots for
        // SetItem.
        DeleteItemsFrom(iNumItems);
        return true;
    }
    return m_items.SetSize(iNumItems);
}

void VTDataSet::SetItem(int iIndex, VTSelectItemKey* pKey) {
    // Storing the same pointer again keeps it; any other old key is deleted. No change count is
    // raised and order is not kept, so Sort must follow.
    VTSelectItemKey* pOld = m_items.GetAt(iIndex);
    if (pOld != pKey) delete pOld;
    m_items.SetAt(iIndex, pKey);
}

void VTDataSet::Sort() {
    // Slots a reader left empty are dropped first, so that every item of a
    // sorted set is a key.
    int iCount = m_items.GetNumItems(true);
    // Compacts in place: [K1, null, K2] becomes [K1, K2] with size 2.
    int iKept = 0;
    for (int i = 0; i < iCount; ++i) {
        VTSelectItemKey* pKey = m_items.GetAt(i);
        if (pKey) m_items.SetAt(iKept++, pKey);
    }
    if (iKept < iCount) m_items.SetSize(iKept);
    if (iKept < 2) return;
    // Duplicate keys that a reader stored are not merged here.
    SortKeys(m_items.GetData(), 0, iKept - 1);
}

// ---------------------------------------------------------------------------
// VTDataSetManager
// ---------------------------------------------------------------------------

VTDataSetIPArray::~VTDataSetIPArray() {}

VTDataSetManager::VTDataSetManager(VTDatabase* pDatabase) : m_iChangeCount(0), m_pDatabase(pDatabase) {
    SetClassTag("VTDataSetManager");
    // Makes every set added to the array learn this manager through VTArrayParentLink, so its
    // changes raise this manager's count.
    m_sets.SetParent(this);
}

VTDataSetManager::~VTDataSetManager() {}

// Returns the set's index, or -1 for a null set, an ID already in use or a failed add; on -1 the
// caller still owns the set.
int VTDataSetManager::AddSet(VTDataSet* pSet) {
    if (!pSet) return -1;
    // A negative ID means the set has none yet and gets the next free one.
    if (pSet->GetID() < 0) {
        pSet->SetID(m_sets.GetNextFreeID());
    } else if (m_sets.FindByID(pSet->GetID())) {
        return -1;
    }
    int iIndex = m_sets.Add(pSet);
    if (iIndex < 0) return -1;
    ++m_iChangeCount;
    return iIndex;
}

VTDataSet* VTDataSetManager::GetSet(int ID) const { return m_sets.FindByID(ID); }

// Linear scan that skips empty slots; -1 when no set has the ID.
int VTDataSetManager::GetSetIndex(int ID) const {
    int iCount = m_sets.GetNumItems(true);
    for (int i = 0; i < iCount; ++i) {
        const VTDataSet* pSet = m_sets.GetAt(i);
        if (pSet && pSet->GetID() == ID) return i;
    }
    return -1;
}

void VTDataSetManager::GetSetIDs(VTIntArray& setIDs) const {
    // Appends to setIDs without clearing it first.
    int iCount = m_sets.GetNumItems(true);
    for (int i = 0; i < iCount; ++i) {
        const VTDataSet* pSet = m_sets.GetAt(i);
        if (pSet) setIDs.Add(pSet->GetID());
    }
}

bool VTDataSetManager::SetNumSets(int iNumSets) {
    if (iNumSets < 0) return false;
    // The change count rises even when resizing fails.
    bool bOk = m_sets.SetSize(iNumSets);
    ++m_iChangeCount;
    return bOk;
}

bool VTDataSetManager::RemoveSet(int ID) {
    if (!m_sets.RemoveByID(ID)) return false;
    ++m_iChangeCount;
    return true;
}

// Gathers, for one geometry part, the item indices held by the chosen element sets. Keys of other
// parts are skipped, and a set's scan stops once the part's keys are past. Returns false when the
// part is not loaded or memory runs out.
bool VTDataSetManager::GetElementIndices(const VTItemRef& partKey, const VTIntArray& setIDs,
                                         VTIntArray& elementIndices) const {
    // The part must exist in a loaded geometry of the database.
    const VTDataFEMGeometry* pGeometry = m_pDatabase ? m_pDatabase->FindGeometry(partKey.geometryID) : nullptr;
    // The part must exist in a geometry that some loaded model of the database uses.
    if (!pGeometry || !pGeometry->GetPartByID(partKey.partID)) return false;

    elementIndices.Free();

    int iNumSets = m_sets.GetNumItems(true);
    // The item total over every set is an upper bound on how many indices can be added.
    int iTotalItems = 0;
    for (int i = 0; i < iNumSets; ++i) {
        const VTDataSet* pSet = m_sets.GetAt(i);
        if (pSet) iTotalItems += pSet->GetNumItems();
    }
    // With no items in any set the result is empty and the call succeeds.
    if (iTotalItems == 0) return true;

    if (!elementIndices.Alloc(iTotalItems, -1, false)) return false;
    // A copy with fewer items than the source means the copy could not allocate.
    VTIntArray chosenIDs(setIDs);
    if (chosenIDs.GetNumItems() != setIDs.GetNumItems()) return false;
    // Sorted so that each set's ID can be looked up by BinarySearch.
    chosenIDs.Sort(false);

    for (int s = 0; s < iNumSets; ++s) {
        const VTDataSet* pSet = m_sets.GetAt(s);
        if (!pSet || pSet->GetType() != VTDataSet::ELEMENT_SET) continue;
        int iInsertPos = 0;
        // Sets whose IDs were not asked for are passed over; the insert position is not used.
        if (chosenIDs.BinarySearch(pSet->GetID(), 0, -1, &iInsertPos) < 0) continue;

        int iNumItems = pSet->GetNumItems();
        bool bInRange = false;
        for (int i = 0; i < iNumItems; ++i) {
            VTSelectItemKey key = pSet->GetItem(i);
            bool bSamePart = key.part.geometryID == partKey.geometryID && key.part.partID == partKey.partID;
            if (!bSamePart) {
                // Keys are sorted by geometry ID, then part ID, so one part's keys are contiguous.
                // Example: for part (1,2) in keys (1,1,…),(1,2,4),(1,2,9),(1,3,…) the scan skips
                // the first, takes 4 and 9, and stops at (1,3).
                if (bInRange) break;
                continue;
            }
            bInRange = true;
            // Negative item indices are not added; an element in two chosen sets is added twice.
            if (key.itemIndex >= 0) elementIndices.Add(key.itemIndex);
        }
    }
    return true;
}
