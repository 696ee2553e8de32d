#include "VTOSelectionManager.h"

#include "VTOAlloc.h"
#include "VTOFrameSet.h"
#include "VTOPick.h"

VTSelectionManager::VTSelectionManager(VTFrameSet* frameSet)
    : m_pFrameSet(frameSet), m_bDrawMarks(true), m_iMarkLineWidth(2), m_iLabelType(0), m_iUserPropertyNumber(0) {
    SetClassTag("VTSelectionManager");
}

VTSelectionManager::~VTSelectionManager() { m_apItems.SetSize(0); }

void VTSelectionManager::SetFrameSet(VTFrameSet* frameSet) {
    m_pFrameSet = frameSet;
    if (m_pFrameSet) m_pFrameSet->SetModified();
}

bool VTSelectionManager::Add(const VTSelectItem& item) {
    VTSelectItem* copy = VTNew<VTSelectItem>();
    if (!copy) return VTAllocError("VTSelectionManager::Add()", "VTOSelectionManager", __LINE__);
    copy->Assign(item);
    if (m_apItems.Add(copy) < 0) {
        delete copy;
        return false;
    }
    if (m_pFrameSet) m_pFrameSet->SetModified();
    return true;
}

void VTSelectionManager::Clear() {
    m_apItems.SetSize(0);
    if (m_pFrameSet) m_pFrameSet->SetModified();
}

void VTSelectionManager::AddPickResult(const VTPickResult& result) {
    if (result.GetNumItems() == 0) {
        Clear();
        return;
    }
    for (int i = 0; i < result.GetNumItems(); ++i) {
        const VTPickItem* item = result.GetItem(i);
        if (!item || !item->IsSelectable()) continue;
        if (!Add(*item)) return;
    }
    if (m_pFrameSet) m_pFrameSet->SetModified();
}
