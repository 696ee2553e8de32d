// Data sets: named, sorted groups of model items (element sets from files and
// from the application's selections), and the database's manager of them.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDatabase;
class VTDataSetManager;

// A set of item keys, kept sorted by geometry ID, part ID, item index and
// sub-index and without duplicates, so that lookups and insertions are
// binary searches. The state and model IDs of a key are left -1 by sets and
// take no part in the order.
class VTDataSet : public VTObject {
public:
    enum { ELEMENT_SET = 4 };

    VTDataSet();
    ~VTDataSet() override;

    VTDataSet(const VTDataSet&) = delete;
    VTDataSet& operator=(const VTDataSet&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int ID) { m_iID = ID; }
    int GetType() const { return m_iType; }
    void SetType(int iType);

    VTDataSetManager* GetManager() const { return m_pManager; }
    void SetManager(VTDataSetManager* pManager) { m_pManager = pManager; }

    int GetNumItems() const { return m_items.GetNumItems(true); }

    bool Add(const VTSelectItemKey& key);
    // Adds every item of the other set; false when memory ran out (the items
    // added before stay).
    bool AddSet(const VTDataSet& other);
    bool Remove(const VTSelectItemKey& key);
    void RemoveAt(int iIndex);
    void RemoveSet(const VTDataSet& other);
    void RemoveItemsIn(const VTDataSet& other);
    bool Clear();

    VTSelectItemKey GetItem(int iIndex) const;
    int FindItem(const VTSelectItemKey& key) const;

    // Bulk filling by a reader: size the set, store owned keys in any order
    // (the set takes ownership of pKey), then sort once.
    bool SetNumItems(int iNumItems);
    void SetItem(int iIndex, VTSelectItemKey* pKey);
    void Sort();

    // Order of keys within a set.
    static bool IsBefore(const VTSelectItemKey& a, const VTSelectItemKey& b);
    static bool IsEqual(const VTSelectItemKey& a, const VTSelectItemKey& b);

private:
    int FindInsertPosition(const VTSelectItemKey& key) const;
    int Insert(const VTSelectItemKey& key);
    void DeleteItemsFrom(int iFirst);
    void RaiseChangeCount();

    // The owned keys; the set deletes them itself.
    class ItemArray : public VTOArray<VTSelectItemKey*, VTSelectItemKey*> {
    public:
        VTSelectItemKey** GetData() { return m_pData; }
        void SetAt(int iIndex, VTSelectItemKey* pKey) { m_pData[iIndex] = pKey; }
    };

    VTDataSetManager* m_pManager;
    ItemArray m_items;
    int m_iID;
    int m_iType;
    int m_iReserved;
};

// A set added to a manager's array learns its manager.
template <>
struct VTArrayParentLink<VTDataSet, VTDataSetManager> {
    static void Set(VTDataSet* pSet, VTDataSetManager* pManager) { pSet->SetManager(pManager); }
};

// The sets of one database by set ID, with a change count that rises with
// every change made through the set and manager operations.
class VTDataSetManager : public VTObject {
public:
    explicit VTDataSetManager(VTDatabase* pDatabase);
    ~VTDataSetManager() override;

    VTDataSetManager(const VTDataSetManager&) = delete;
    VTDataSetManager& operator=(const VTDataSetManager&) = delete;

    VTDatabase* GetDatabase() const { return m_pDatabase; }
    int GetChangeCount() const { return m_iChangeCount; }
    void IncrementChangeCount() { ++m_iChangeCount; }

    int AddSet(VTDataSet* pSet);
    int GetNumSets() const { return m_sets.GetNumItems(true); }
    VTDataSet* GetSetAt(int iIndex) const { return m_sets.GetAt(iIndex); }
    VTDataSet* GetSet(int ID) const;
    int GetSetIndex(int ID) const;
    void GetSetIDs(VTIntArray& setIDs) const;
    bool SetNumSets(int iNumSets);
    // Removes (deletes) the set with the ID; false when there is none.
    bool RemoveSet(int ID);

    // The element indices of the part (geometry ID and part ID of partKey)
    // that lie in the element sets with the given IDs, set by set.
    bool GetElementIndices(const VTItemRef& partKey, const VTIntArray& setIDs, VTIntArray& elementIndices) const;

private:
    VTDataSetIPArray m_sets;
    int m_iChangeCount;
    VTDatabase* m_pDatabase;
};
