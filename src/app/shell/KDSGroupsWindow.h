// The list of the open model's element groups, in the "Element Groups" dock:
// the tree ("Group ID", "Group Name") and the check box "Highlight selected
// groups". Its context menu shows or hides the selected groups, all groups or
// the complete model through the set commands; the selection is highlighted
// in the current frame set while the box is checked.
#pragma once

#include <QTreeWidgetItem>
#include <QWidget>

#include "VTOArray.h"

class QCheckBox;
class QContextMenuEvent;
class QItemSelection;
class QTreeWidget;

// An item of the groups list: the set ID in column 0, the name in column 1.
// Sorted by column 0 the IDs compare as numbers, so that 10 follows 9.
class KDSGroupsWindowTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSGroupsWindowTreeWidgetItem(QTreeWidget* tree, int id, const QString& name);
    int GetID() const { return m_iID; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int m_iID;
};

// The numeric order of the ID lists: `id` against the other item's column-0
// text read as a decimal integer (0 when it is not a number); the default
// text order when the tree is sorted by another column.
bool KDSLessByIdColumn(const QTreeWidgetItem& item, int id, const QTreeWidgetItem& other);

class KDSGroupsWindow : public QWidget {
    Q_OBJECT

public:
    KDSGroupsWindow();
    ~KDSGroupsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }
    QCheckBox* GetHighlightCheckBox() const { return m_pHighlightCheckBox; }

    // Empties the list and fills it from the open document's set infos.
    void Refill();
    // The IDs of the selected groups in tree order; true when there is one.
    bool GetSelectedGroupIDs(VTIntArray& ids) const;

public slots:
    void SlotShowSelected();
    void SlotHideSelected();
    void SlotShowAll();
    void SlotHideAll();
    void SlotShowModel();
    void SlotHighlightSelectedGroups();
    void slot_selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidget* m_pTree;
    QCheckBox* m_pHighlightCheckBox;
};
