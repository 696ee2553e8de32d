// The document's element sets and the work set. An engine element of the
// surface geometry is one surface polygon; a set item names it by (geometry
// 1, part ID) and its element index within the part.
#include "KDSProject.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "VTODataFEMGeometry.h"
#include "VTODataInterface.h"
#include "VTODataSets.h"
#include "VTODatabaseMetaData.h"

// Expands at the call site so each error location records the line of its own check.
#define KDS_SETS_LOC(function) VTErrorLocation(__FILE__, function, __LINE__)

namespace {

// Adds the key unless the set holds it already; false only when memory runs
// out (the set's own Add also refuses a key it holds).
bool AddItem(VTDataSet& set, const VTSelectItemKey& key) { return set.FindItem(key) >= 0 || set.Add(key); }

// Part references use geometry 1, the surface geometry; the element index is within that part and
// has no sub-index.
VTSelectItemKey ElementKey(int partID, int elementIndex) {
    VTSelectItemKey key;
    key.Set(VTItemRef(-1, -1, 1, partID), elementIndex, VTSelectItemKey::NO_SUB_INDEX);
    return key;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading sets
// ---------------------------------------------------------------------------

bool KDSProject::AddSets(const VTIntArray& setIDs) {
    // Loads each listed set into the data set manager once. IDs already held or lacking a set info
    // are skipped silently, and the work set ID creates the work set instead of reading a set.
    const char* const function = "KDSProject::AddSets";
    VTDataSetManager* manager = GetDataSetManager();
    if (!manager) return SetAllocError(KDS_SETS_LOC(function));
    // The IDs of the sets held and of the set infos, gathered once: asked
    // for every group, the lists would be searched once per group.
    std::unordered_set<int> held, described;
    // Inserting into the hash sets can throw std::bad_alloc; it is caught and reported as an
    // allocation error.
    try {
        for (int i = 0; i < manager->GetNumSets(); ++i)
            if (const VTDataSet* set = manager->GetSetAt(i)) held.insert(set->GetID());
        for (int i = 0; m_pMetaData && i < m_pMetaData->m_apSetInfo.GetNumItems(); ++i)
            if (const VTDataSetInfo* info = m_pMetaData->m_apSetInfo.GetAt(i)) described.insert(info->GetID());
    } catch (const std::bad_alloc&) {
        return SetAllocError(KDS_SETS_LOC(function));
    }
    for (int i = 0; i < setIDs.GetNumItems(); ++i) {
        const int setID = setIDs[i];
        // Adding each loaded ID to `held` means an ID listed twice is loaded only once.
        if (held.count(setID)) continue;
        if (setID == WORK_SET_ID) {
            VTDataSet* workSet = nullptr;
            if (!FindOrCreateWorkSet(workSet, function)) return false;
            held.insert(setID);
            continue;
        }
        if (!described.count(setID)) continue;
        VTFEMSetSpec wanted;
        wanted.setID = setID;
        VTDataSet* set = GetSet(wanted);
        if (!set) return SetErrorKeepCode(KDS_SETS_LOC(function), "Error reading set. ID: %d.", setID);
        if (manager->AddSet(set) < 0) {
            // The manager refused the set, so it is still owned here and must be freed.
            delete set;
            return SetAllocError(KDS_SETS_LOC(function));
        }
        held.insert(setID);
        DebugMessage("Set loaded. ID: %d", setID);
    }
    return true;
}

// Builds an element set from the element group whose set ID matches: every element of the group
// contributes all of its surface polygons as element items.
VTDataSet* KDSProject::GetSet(const VTFEMSetSpec& wanted) {
    const char* const function = "KDSProject::GetSet";
    const int group = FindGroupOfSet(wanted.setID);
    if (group < 0) {
        SetError(KDS_SETS_LOC(function), 1004, "No element group has the set ID %d", wanted.setID);
        return nullptr;
    }
    // The polygon-to-part maps are made with the surface geometry.
    if (!FindGeometry(1)) {
        SetError(KDS_SETS_LOC(function), 1501, "The set %d needs the surface geometry, which is not loaded",
                 wanted.setID);
        return nullptr;
    }
    const KDSElementPolygons* map = GetElementPolygonMap();
    // A failure to build the polygon map is reported as an allocation error, the same as a failed
    // set allocation.
    VTDataSet* set = map ? VTNew<VTDataSet>() : nullptr;
    if (!set) {
        SetAllocError(KDS_SETS_LOC(function));
        return nullptr;
    }
    set->SetType(VTDataSet::ELEMENT_SET);
    set->SetID(wanted.setID);
    // Group member starts are 1-based and consecutive: starts {1, 4, 6} give group 1 the member
    // slots 3 and 4, ending just before the next group's start.
    const int first = m_groupMemberStart[group] - 1;
    const int last = m_groupMemberStart[group + 1] - 1;
    for (int k = first; k < last; ++k) {
        const int member = m_groupMembers[k];
        for (const int* p = map->Begin(member); p != map->End(member); ++p) {
            // Polygon part indices are 0-based, so one is added to form the part ID used in item
            // keys; AddItem drops a polygon already present.
            if (!AddItem(*set, ElementKey(m_polygonPart[*p] + 1, m_polygonPartElement[*p]))) {
                delete set;
                SetAllocError(KDS_SETS_LOC(function));
                return nullptr;
            }
        }
    }
    return set;
}

const KDSElementPolygons* KDSProject::GetElementPolygonMap() {
    // The map is built on the first call only; if building fails, null is returned and the next
    // call tries again.
    if (!m_elementPolygons.IsBuilt() && !m_elementPolygons.Build(m_polygonElements, m_polygonCount, m_elementCount))
        return nullptr;
    return &m_elementPolygons;
}

int KDSProject::FindGroupOfSet(int setID) const {
    // A negative return means no group carries that set ID, and every caller treats it that way.
    return m_groupSetIdIndex.Find(m_groupSetIds.GetData(), m_groupSetIds.GetNumItems(), setID);
}

// ---------------------------------------------------------------------------
// The work set
// ---------------------------------------------------------------------------

VTDataSet* KDSProject::CreateWorkSet() {
    const char* const function = "KDSProject::CreateWorkSet";
    VTDataSet* set = VTNew<VTDataSet>();
    if (!set) {
        SetAllocError(KDS_SETS_LOC(function));
        return nullptr;
    }
    set->SetType(VTDataSet::ELEMENT_SET);
    set->SetID(WORK_SET_ID);
    // Any fill failure is reported as an allocation error and the half-filled set is freed.
    if (!FillWorkSetWithAllElements(set)) {
        delete set;
        SetAllocError(KDS_SETS_LOC(function));
        return nullptr;
    }
    return set;
}

bool KDSProject::FindOrCreateWorkSet(VTDataSet*& workSet, const char* function) {
    VTDataSetManager* manager = GetDataSetManager();
    // A null manager gives a null work set and falls through to the allocation error below without
    // creating anything.
    workSet = manager ? manager->GetSet(WORK_SET_ID) : nullptr;
    if (workSet) return true;
    VTDataSet* created = manager ? CreateWorkSet() : nullptr;
    if (!created) return SetAllocError(KDS_SETS_LOC(function));
    // The new set is registered before it is returned, so later GetSet(WORK_SET_ID) calls find it
    // instead of creating another.
    if (manager->AddSet(created) < 0) {
        delete created;
        return SetAllocError(KDS_SETS_LOC(function));
    }
    workSet = created;
    return true;
}

bool KDSProject::FillWorkSetWithAllElements(VTDataSet* set) {
    const char* const function = "KDSProject::FillWorkSetWithAllElements";
    const VTDataFEMGeometry* geometry = FindGeometry(1);
    if (!geometry) return SetErrorText(KDS_SETS_LOC(function), 1501, VTString("The work set needs a loaded state"));
    if (!set) return false;
    // Every element of every surface part goes in, with indices 0 to count − 1 per part; null
    // parts are skipped.
    for (int i = 0; i < geometry->GetNumParts(); ++i) {
        const VTDataFEMPart* part = geometry->GetPart(i);
        if (!part) continue;
        const int count = part->GetNumElements();
        for (int k = 0; k < count; ++k)
            if (!AddItem(*set, ElementKey(part->GetID(), k))) return SetAllocError(KDS_SETS_LOC(function));
    }
    // With every element already in the set, there is nothing pending to add back, so the pending
    // element is cleared.
    m_pendingWorkSetElement = -1;
    return true;
}

bool KDSProject::FillWorkSet(const VTIntArray* setIDs) {
    const char* const function = "KDSProject::FillWorkSet";
    VTDataSet* workSet = nullptr;
    if (!FindOrCreateWorkSet(workSet, function)) return false;
    // Clearing first makes this a replacement: a null list means all elements, while a non-null
    // but empty list leaves the work set empty, because FillWorkSetFromSets returns true at once
    // on an empty list.
    workSet->Clear();
    return setIDs ? FillWorkSetFromSets(workSet, *setIDs) : FillWorkSetWithAllElements(workSet);
}

bool KDSProject::FillWorkSetFromSets(VTDataSet* set, const VTIntArray& setIDs) {
    const char* const function = "KDSProject::FillWorkSetFromSets";
    if (setIDs.GetNumItems() == 0) return true;
    // AddSets loads any listed set not yet held, so the lookup below only fails for IDs that have
    // no set info.
    if (!set || !AddSets(setIDs)) return false;
    VTDataSetManager* manager = GetDataSetManager();
    for (int i = 0; i < setIDs.GetNumItems(); ++i) {
        const VTDataSet* listed = manager->GetSet(setIDs[i]);
        if (!listed) return SetError(KDS_SETS_LOC(function), 1004, "There is no set with the ID %d", setIDs[i]);
        // Listing the work set itself is skipped, since uniting it with itself would add nothing.
        if (listed != set && !set->AddSet(*listed)) return SetAllocError(KDS_SETS_LOC(function));
    }
    return true;
}

bool KDSProject::AddSetsToWorkSet(const VTIntArray& setIDs) {
    const char* const function = "KDSProject::AddSetsToWorkSet";
    // An empty list returns false without recording an error.
    if (setIDs.GetNumItems() == 0) return false;
    VTDataSet* workSet = nullptr;
    return FindOrCreateWorkSet(workSet, function) && FillWorkSetFromSets(workSet, setIDs);
}

bool KDSProject::RemoveSetsFromWorkSet(const VTIntArray& setIDs) {
    const char* const function = "KDSProject::RemoveSetsFromWorkSet";
    if (setIDs.GetNumItems() == 0) return false;
    VTDataSet* workSet = nullptr;
    if (!FindOrCreateWorkSet(workSet, function) || !AddSets(setIDs)) return false;
    VTDataSetManager* manager = GetDataSetManager();
    for (int i = 0; i < setIDs.GetNumItems(); ++i) {
        const VTDataSet* listed = manager->GetSet(setIDs[i]);
        if (!listed) return SetError(KDS_SETS_LOC(function), 1004, "There is no set with the ID %d", setIDs[i]);
        // Removing the work set from itself is done as a clear.
        if (listed == workSet)
            workSet->Clear();
        else
            workSet->RemoveSet(*listed);
    }
    return true;
}

bool KDSProject::RemoveFromWorkSet(const VTDataSet& set) {
    VTDataSet* workSet = nullptr;
    if (!FindOrCreateWorkSet(workSet, "KDSProject::RemoveFromWorkSet")) return false;
    if (&set == workSet)
        workSet->Clear();
    else
        workSet->RemoveSet(set);
    return true;
}

// Adds or removes all polygons of the element with this 1-based number; the error location is
// labelled as AddToWorkSet. Removal ignores keys that are absent, and only additions can fail.
bool KDSProject::AddElementToSet(VTDataSet& set, int elementNumber, bool remove) {
    const KDSElementPolygons* map = GetElementPolygonMap();
    if (!map) return SetAllocError(KDS_SETS_LOC("KDSProject::AddToWorkSet"));
    for (const int* polygon = map->Begin(elementNumber); polygon != map->End(elementNumber); ++polygon) {
        const int p = *polygon;
        const VTSelectItemKey key = ElementKey(m_polygonPart[p] + 1, m_polygonPartElement[p]);
        if (remove)
            set.Remove(key);
        else if (!AddItem(set, key))
            return SetAllocError(KDS_SETS_LOC("KDSProject::AddToWorkSet"));
    }
    return true;
}

bool KDSProject::AddToWorkSet(int elementIndex) {
    const char* const function = "KDSProject::AddToWorkSet";
    if (elementIndex < 0 || elementIndex >= m_elementCount)
        return SetError(KDS_SETS_LOC(function), 1004, "Element index %d is outside the model (%d elements)",
                        elementIndex, m_elementCount);
    VTDataSet* workSet = nullptr;
    if (!FindOrCreateWorkSet(workSet, function)) return false;
    // The 0-based index is turned into the 1-based element number that the polygon map is keyed
    // by.
    return AddElementToSet(*workSet, elementIndex + 1, false);
}

bool KDSProject::RemoveFromWorkSet(int elementIndex) {
    const char* const function = "KDSProject::RemoveFromWorkSet";
    if (elementIndex < 0 || elementIndex >= m_elementCount)
        return SetError(KDS_SETS_LOC(function), 1004, "Element index %d is outside the model (%d elements)",
                        elementIndex, m_elementCount);
    VTDataSet* workSet = nullptr;
    if (!FindOrCreateWorkSet(workSet, function)) return false;
    // Removal is recorded as pending so AddPendingToWorkSet can put the element back once; the
    // result of the removal itself is not checked.
    AddElementToSet(*workSet, elementIndex + 1, true);
    m_pendingWorkSetElement = elementIndex;
    return true;
}

int KDSProject::AddPendingToWorkSet() {
    if (m_pendingWorkSetElement < 0) return -1;
    const int element = m_pendingWorkSetElement;
    // Cleared before re-adding, so a failed add is not retried on the next call.
    m_pendingWorkSetElement = -1;
    return AddToWorkSet(element) ? element : -1;
}

// ---------------------------------------------------------------------------
// Element lists of sets and selections
// ---------------------------------------------------------------------------

bool KDSProject::GetSetElementLists(VTIntArray& elements, const VTIntArray& setIDs) {
    const char* const function = "KDSProject::GetSetElementLists";
    // Concatenates the elements of each listed set's group; on any failure the list is freed, so
    // the caller never sees a partial list. An empty ID list returns false without an error.
    elements.Free();
    if (setIDs.GetNumItems() == 0) return false;
    VTIntArray members;
    for (int i = 0; i < setIDs.GetNumItems(); ++i) {
        const int group = FindGroupOfSet(setIDs[i]);
        if (group < 0) {
            elements.Free();
            return SetError(KDS_SETS_LOC(function), 1004, "No element group has the set ID %d", setIDs[i]);
        }
        if (!GetGroupElements(members, group) || !elements.AddGrow(members)) {
            elements.Free();
            return SetAllocError(KDS_SETS_LOC(function));
        }
    }
    return true;
}

bool KDSProject::GetSetPolygons(const VTIntArray& setIDs, VTIntArray& polygons) {
    const char* const function = "KDSProject::GetSetPolygons";
    polygons.Free();
    VTIntArray elements;
    if (!GetSetElementLists(elements, setIDs)) return false;
    const KDSElementPolygons* map = GetElementPolygonMap();
    if (!map) return SetAllocError(KDS_SETS_LOC(function));
    for (int i = 0; i < elements.GetNumItems(); ++i) {
        // The group elements are 0-based indices, so one is added to form the map's element
        // number.
        const int number = elements[i] + 1;
        for (const int* p = map->Begin(number); p != map->End(number); ++p)
            if (!polygons.Add(*p)) return SetAllocError(KDS_SETS_LOC(function));
    }
    return true;
}

bool KDSProject::GetPickedElementIds(VTDataSet& selection, VTIntArray* elements) {
    const char* const function = "KDSProject::GetPickedElementIds";
    VTIntArray recorded;
    std::vector<bool> seen;
    try {
        // Element numbers are 1-based, so the flags need one more slot than the element count and
        // slot 0 stays unused.
        seen.assign(static_cast<size_t>(m_elementCount) + 1, false);
    } catch (const std::bad_alloc&) {
        return SetAllocError(KDS_SETS_LOC(function));
    }
    // The element of each selected polygon; items outside the parts' polygon
    // runs are passed over.
    for (int i = 0; i < selection.GetNumItems(); ++i) {
        const VTSelectItemKey key = selection.GetItem(i);
        const int partID = key.part.partID;
        if (!m_partPolygonStart || partID < 1 || partID > m_partCount) continue;
        // Part polygon starts are 1-based and consecutive: starts {1, 5, 9} give part 2 the
        // positions 4 to 7 of m_partPolygons, so item index 2 reads position 6.
        const int start = m_partPolygonStart[partID - 1];
        const int count = m_partPolygonStart[partID] - start;
        if (key.itemIndex < 0 || key.itemIndex >= count) continue;
        // Stored polygon numbers are 1-based; a stored 0 becomes -1 and the item is skipped.
        const int polygon = m_partPolygons[start - 1 + key.itemIndex] - 1;
        if (polygon < 0) continue;
        // Polygon element data is stored in pairs, and the first of each pair is read here as the
        // polygon's 1-based element number.
        const int element = m_polygonElements[2 * polygon];
        if (element < 1 || element > m_elementCount || seen[static_cast<size_t>(element)]) continue;
        seen[static_cast<size_t>(element)] = true;
        if (!recorded.Add(element)) return SetAllocError(KDS_SETS_LOC(function));
    }
    for (int i = 0; i < recorded.GetNumItems(); ++i)
        if (!AddElementToSet(selection, recorded[i], false)) return false;
    // The output list is replaced only when something was picked; with no picks the caller's list
    // is left as it was. Entries are turned back into 0-based indices.
    if (elements && recorded.GetNumItems() > 0) {
        elements->Free();
        for (int i = 0; i < recorded.GetNumItems(); ++i)
            if (!elements->Add(recorded[i] - 1)) return SetAllocError(KDS_SETS_LOC(function));
    }
    return true;
}
