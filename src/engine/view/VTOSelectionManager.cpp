/*
 * Keeps the selected items as copies in a list and mirrors each change onto the frame set. Add,
 * Remove and Clear switch highlights on or off through ApplyHighlight and ClearHighlights. Add
 * does this after the list changes, Remove and Clear before. Each change then calls MarkModified,
 * which flags the frame set when there is one. Checking, matching and highlighting all use the
 * current item type.
 */
#include "VTOSelectionManager.h"

#include "VTOAlloc.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOPick.h"
#include "VTOTrace.h"

VTSelectionManager::VTSelectionManager(VTFrameSet* frameSet)
    : m_iItemType(VT_ITEM_ELEMENT),
      m_pFrameSet(frameSet),
      m_bAddToSelection(false),
      m_bToggle(false),
      m_bHighlightParts(true),
      m_bDrawMarks(true),
      m_iMarkLineWidth(2),
      m_iLabelType(0),
      m_iUserPropertyNumber(0) {
    SetClassTag("VTSelectionManager");
}

VTSelectionManager::~VTSelectionManager() { Clear(); }

void VTSelectionManager::MarkModified() {
    if (m_pFrameSet) m_pFrameSet->SetModified();
}

void VTSelectionManager::SetFrameSet(VTFrameSet* frameSet) {
    m_pFrameSet = frameSet;
    MarkModified();
}

bool VTSelectionManager::Add(const VTSelectItem& item) {
    if (!item.IsValid(m_iItemType)) return false;
    const int found = Find(item, m_iItemType, 0);
    if (found >= 0) {
        // With toggle on, adding an item that is already selected deselects it. The result is
        // Remove's, which is true because the index was just found.
        if (m_bToggle) return Remove(found);
        m_apItems[found]->Assign(item);
        if (m_bHighlightParts) ApplyHighlight(found, true);
        MarkModified();
        return true;
    }
    VTSelectItem* copy = VTNew<VTSelectItem>();
    if (!copy) return VTAllocError("VTSelectionManager::Add()", "VTOSelectionManager", __LINE__);
    copy->Assign(item);
    // The old selection is cleared only after the copy exists, so a failed allocation leaves it
    // untouched. If appending then fails, the cleared selection stays empty.
    if (!m_bAddToSelection) Clear();
    const int index = m_apItems.Add(copy);
    if (index < 0) {
        delete copy;
        return false;
    }
    if (m_bHighlightParts) ApplyHighlight(index, true);
    MarkModified();
    return true;
}

void VTSelectionManager::AddPickResult(const VTPickResult& result) {
    if (result.GetNumItems() == 0) {
        if (!m_bAddToSelection) Clear();
        return;
    }
    // With add to selection off, each item not yet selected clears the selection before it is
    // appended. A result of several new items therefore leaves only the last of them selected.
    for (int i = 0; i < result.GetNumItems(); ++i) {
        const VTPickItem* item = result.GetItem(i);
        if (!item || !item->IsSelectable()) continue;
        // A failed Add ends the loop without the final MarkModified. Items added before it stay
        // selected.
        if (!Add(*item)) return;
    }
    MarkModified();
}

bool VTSelectionManager::Remove(int index) {
    if (!GetItem(index)) return false;
    if (m_bHighlightParts) ApplyHighlight(index, false);
    m_apItems.RemoveAt(index);
    MarkModified();
    return true;
}

void VTSelectionManager::Clear() {
    if (m_bHighlightParts) ClearHighlights();
    m_apItems.Clear();
    MarkModified();
}

int VTSelectionManager::Find(const VTSelectItem& item, int type, int start) const {
    if (!item.IsValid(type)) return -1;
    // A negative start is taken as 0, and a start past the end finds nothing.
    for (int i = start < 0 ? 0 : start; i < GetNumItems(); ++i) {
        const VTSelectItem* stored = m_apItems[i];
        if (stored && stored->Matches(item, type, false)) return i;
    }
    return -1;
}

bool VTSelectionManager::ApplyHighlight(int index, bool on) {
    const VTSelectItem* item = GetItem(index);
    if (!m_pFrameSet || !item) return false;
    // Tool parts (iso surfaces, cut planes, cut surfaces) show no highlight.
    if (item->GetPartType() != 0) return true;
    const int type = m_iItemType;
    const int n = item->GetIndex(type);
    // A 3D coordinate item is placed by its coordinate, so it is the only type that may lack an
    // index.
    if (type != VT_ITEM_3D_COORDINATE && n == -1) return false;
    // The sub-index stays -1 unless the type names a node, face or face node of an element.
    int s = -1;
    if (type == VT_ITEM_ELEMENT_NODE) s = item->GetElementNode();
    if (type == VT_ITEM_ELEMENT_FACE) s = item->GetElementFace();
    if (type == VT_ITEM_ELEMENT_FACE_NODE) s = item->GetElementFaceNode();

    VTOArray<VTPart*> parts;
    // Collects the parts across the frames that match the item's part index, geometry ID and part
    // ID, so the highlight reaches each of them.
    m_pFrameSet->GetPartsOfFrames(item->GetPartIndex(), VTItemRef(-1, -1, item->GetGeometryID(), item->GetPartID()),
                                  parts);
    // The item is passed as one-entry arrays of index, sub-index and coordinate, which is the form
    // the part highlight calls take.
    VTIntArray indices, subIndices;
    indices.Add(n);
    subIndices.Add(s);
    VTVectorArray points;
    points.Set(0, item->GetCoordinate());
    for (int i = 0; i < parts.GetNumItems(); ++i) {
        VTPart* part = parts[i];
        // Whole parts are highlighted by a flag, coordinates as points, and every other type as
        // indexed items with their sub-indices.
        if (type == VT_ITEM_PART)
            part->SetHighlighted(on ? 1 : 0);
        else if (type == VT_ITEM_3D_COORDINATE && on)
            part->AddHighlight3DCoordinates(points);
        else if (type == VT_ITEM_3D_COORDINATE)
            part->RemoveHighlight3DCoordinates(points);
        else if (on)
            part->AddHighlightItems(type, indices, &subIndices);
        else
            part->RemoveHighlightItems(type, indices, &subIndices);
    }
    MarkModified();
    return true;
}

void VTSelectionManager::ApplyAllHighlights() {
    // Highlights are only added here; ones already on the parts stay until ClearHighlights.
    for (int i = 0; i < GetNumItems(); ++i) ApplyHighlight(i, true);
}

void VTSelectionManager::ClearHighlights() {
    if (!m_pFrameSet) return;
    VTOArray<VTPart*> parts;
    // Index -1 with a default reference is used to reach the parts of the frames as a whole, not
    // only those of selected items.
    m_pFrameSet->GetPartsOfFrames(-1, VTItemRef(), parts);
    for (int i = 0; i < parts.GetNumItems(); ++i) parts[i]->ClearHighlight();
    MarkModified();
}

void VTSelectionManager::Dump() {
    VTTrace(">>>>VTSelectionManager-------------------------------------------");
    VTTrace("item type: %d", m_iItemType);
    VTTrace("#items:    %d", GetNumItems());
    for (int i = 0; i < GetNumItems(); ++i)
        if (m_apItems[i]) m_apItems[i]->Dump();
}
