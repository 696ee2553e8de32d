// The selection of one frame set: the items the user has selected, kept as
// highlight items on the frame set's parts, with the settings of their marks
// and labels.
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

    // The item type (VT_ITEM_...) by which items are checked, matched and
    // highlighted; elements (4) by default.
    int GetItemType() const { return m_iItemType; }
    void SetItemType(int type) { m_iItemType = type; }
    // Off: a new item replaces the whole selection.
    bool GetAddToSelection() const { return m_bAddToSelection; }
    void SetAddToSelection(bool on) { m_bAddToSelection = on; }
    // On: adding an item that is already selected removes it.
    bool GetToggle() const { return m_bToggle; }
    void SetToggle(bool on) { m_bToggle = on; }
    // On: every change is mirrored as highlight items on the frame set's parts.
    bool GetHighlightParts() const { return m_bHighlightParts; }
    void SetHighlightParts(bool on) { m_bHighlightParts = on; }

    int GetNumItems() const { return m_apItems.GetNumItems(); }
    VTSelectItem* GetItem(int index) const {
        return index >= 0 && index < m_apItems.GetNumItems() ? m_apItems[index] : nullptr;
    }
    // Selects the item (a copy): false when it is not valid for the item
    // type. An item not yet selected is appended (replacing the selection
    // unless add to selection is on); one already selected is removed with
    // toggle on, else overwritten.
    bool Add(const VTSelectItem& item);
    // Adds the selectable items of a pick result in order (stopping at the
    // first failure) and marks the frame set modified; an empty result
    // clears the selection unless add to selection is on.
    void AddPickResult(const VTPickResult& result);
    // Removes the item at the index (its highlight first); false outside
    // the selection.
    bool Remove(int index);
    // Deletes every selected item (their highlights first) and marks the
    // frame set modified.
    void Clear();
    // The first selected item from start on that matches the item as a
    // pattern (its unset fields match anything) for the type; -1 when none
    // or when the item is not valid for the type.
    int Find(const VTSelectItem& item, int type, int start) const;

    // Puts the highlight of the item at the index on the matching parts of
    // the frame set, or takes it off. Items of other parts than normal ones
    // (cut planes, iso surfaces) are left alone (true). False without a frame
    // set, without the item or when it has no index for the item type.
    bool ApplyHighlight(int index, bool on);
    // The highlights of every item again (after the frames were rebuilt).
    void ApplyAllHighlights();
    // Takes every highlight item and part highlight off the frame set's parts.
    void ClearHighlights();

    // Whether the parts draw their highlight items (the show-selection switch).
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

    void Dump() override;

private:
    void MarkModified();

    int m_iItemType;
    VTFrameSet* m_pFrameSet;
    VTAEX<VTSelectItem*, VTANRC<VTSelectItem*>, VTADP*, VTANP<VTSelectItem*, VTADP*>> m_apItems;
    bool m_bAddToSelection;
    bool m_bToggle;
    bool m_bHighlightParts;
    bool m_bDrawMarks;
    int m_iMarkLineWidth;
    int m_iLabelType;
    int m_iUserPropertyNumber;
    VTString m_labelPrefix;
};
