// The view text items of a view: free text boxes placed relative to a
// corner, an edge or the centre of the view (property class 122), and the
// manager that owns and draws them. The view creates and deletes the manager.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDrawContext;
class VTPropertyGroup;
class VTView;

class VTViewTextItem {
public:
    // Position bases: 0 top left, 1 top centre, 2 top right, 3 middle left,
    // 4 centre, 5 middle right, 6 bottom left, 7 bottom centre, 8 bottom right.
    VTViewTextItem();

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // Reads the properties present (19001 to 19013); true.
    bool ApplyPropertyGroup(const VTPropertyGroup* group);
    // Writes class 122, user IDs view ID and item ID, and every property.
    bool GetPropertyGroup(VTPropertyGroup* group, int viewID) const;
    // The lower-left corner of a box of w x h at the item's base in a
    // viewport of width x height; (0, 0) for an unknown base.
    void GetAnchorPosition(const float boxSize[2], const int viewportSize[2], float out[2]) const;

    VTString m_text;
    int m_iID;
    // Stored and exchanged only: every item is drawn.
    bool m_bVisible;
    VTColorUbyte m_textColor;
    int m_iPositionBase;
    int m_iOffsetX;
    int m_iOffsetY;
    bool m_bDrawBackground;
    float m_backgroundColor[4];
    bool m_bDrawBorder;
    VTColorUbyte m_borderColor;
    int m_iTextMargin;
    int m_iLineSpacing;
    // The draw context's font number.
    int m_iFontType;
};

class VTViewTextManager : public VTObject, public VTErrorBase {
public:
    explicit VTViewTextManager(VTView* view = nullptr);
    ~VTViewTextManager() override;
    VTViewTextManager(const VTViewTextManager&) = delete;
    VTViewTextManager& operator=(const VTViewTextManager&) = delete;

    VTView* GetView() const { return m_pView; }

    // Takes ownership; an item without an ID (negative) gets the lowest free
    // one. The item's index, or -1 (the item deleted) when the array cannot
    // grow.
    int AddItem(VTViewTextItem* item);
    // The smallest ID >= 0 no item carries.
    int GetFreeItemID() const { return m_items.GetNextFreeID(); }
    // Deletes the items from the index on.
    bool DeleteItems(int first);
    int GetNumItems() const { return m_items.GetNumItems(); }
    VTViewTextItem* GetItem(int index) const;
    VTViewTextItem* FindItem(int id) const { return m_items.FindByID(id); }

    // Draws every item in pixel coordinates.
    bool Draw(VTDrawContext* dc);
    // Draws one item; false without its font.
    bool DrawItem(VTDrawContext* dc, const VTViewTextItem* item);
    // The box size (w, h) of the item in its font and its number of lines;
    // false without the font.
    bool GetBoxSize(VTDrawContext* dc, const VTViewTextItem* item, int size[2], int* numLines) const;

private:
    VTView* m_pView;
    VTViewTextItemIDArray m_items;
};
