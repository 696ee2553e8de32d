// The selection of one frame set: the items the user has selected, with the
// settings of their marks and labels.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTFrameSet;
class VTPickResult;
class VTSelectItem;

class VTSelectionManager : public VTObject {
public:
    explicit VTSelectionManager(VTFrameSet* frameSet);
    // Clears the selection.
    ~VTSelectionManager() override;
    VTSelectionManager(const VTSelectionManager&) = delete;
    VTSelectionManager& operator=(const VTSelectionManager&) = delete;

    // Stores the frame set and marks it modified.
    void SetFrameSet(VTFrameSet* frameSet);
    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }

    int GetNumItems() const { return m_apItems.GetNumItems(); }
    VTSelectItem* GetItem(int index) const {
        return index >= 0 && index < m_apItems.GetNumItems() ? m_apItems[index] : nullptr;
    }
    // Appends a copy of the item; false when memory runs out.
    bool Add(const VTSelectItem& item);
    // Adds the selectable items of a pick result in order (stopping at the
    // first failure) and marks the frame set modified; an empty result
    // clears the selection.
    void AddPickResult(const VTPickResult& result);
    // Deletes every selected item and marks the frame set modified.
    void Clear();

    bool GetDrawMarks() const { return m_bDrawMarks; }
    int GetMarkLineWidth() const { return m_iMarkLineWidth; }
    int GetLabelType() const { return m_iLabelType; }
    int GetUserPropertyNumber() const { return m_iUserPropertyNumber; }
    const VTString& GetLabelPrefix() const { return m_labelPrefix; }
    void SetDrawMarks(bool on) { m_bDrawMarks = on; }
    void SetMarkLineWidth(int width) { m_iMarkLineWidth = width; }
    // 0 none, 1 own label, 2 node IDs of the item, 3 element user property,
    // 4 own label with the scalar value.
    void SetLabelType(int type) { m_iLabelType = type; }
    void SetUserPropertyNumber(int number) { m_iUserPropertyNumber = number; }
    void SetLabelPrefix(const VTString& prefix) { m_labelPrefix = prefix; }

private:
    VTFrameSet* m_pFrameSet;
    VTAEX<VTSelectItem*, VTANRC<VTSelectItem*>, VTADP*, VTANP<VTSelectItem*, VTADP*>> m_apItems;
    bool m_bDrawMarks;
    int m_iMarkLineWidth;
    int m_iLabelType;
    int m_iUserPropertyNumber;
    VTString m_labelPrefix;
};
