// The list of the shown model's parts, in the "Parts" dock: the tree ("Part
// Name") with a check box per part that shows the part's visibility, and the
// buttons "&Show", "H&ide", "Se&lect All" and "&Clear Selection". Visibility
// changes go through the display commands, which then bring the boxes in
// line with the parts (SyncCheckStates).
#pragma once

#include <QTreeWidgetItem>
#include <QWidget>

#include "VTOArray.h"

class QPushButton;
class QTreeWidget;

// A part of the list: its ID and name; the name with a check box in column 0.
class KDSPartTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSPartTreeWidgetItem(QTreeWidget* tree, int partId, const QString& partName);
    int GetPartID() const { return m_iPartID; }
    const QString& GetPartName() const { return m_partName; }

private:
    int m_iPartID;
    QString m_partName;
};

class KDSPartsWindow : public QWidget {
    Q_OBJECT

public:
    KDSPartsWindow();
    ~KDSPartsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }
    QPushButton* GetShowButton() const { return m_pShowButton; }
    QPushButton* GetHideButton() const { return m_pHideButton; }

    // Empties the list and fills it from the current frame set's parts.
    void Refill();
    // Every box from its part's visibility; an item whose part has no record
    // keeps its box.
    void SyncCheckStates();
    // The IDs of the selected parts in tree order; true when there is one.
    bool GetSelectedPartIDs(VTIntArray& ids) const;
    // Asks the display commands to make the item's part visible when its box
    // is unchecked, hidden when checked.
    void ApplyItemCheckState(QTreeWidgetItem* item);

public slots:
    void SlotSelectAllParts();
    void SlotDeselectAllParts();
    void SlotShowSelectedParts();
    void SlotHideSelectedParts();
    void SlotUpdatePartListButtons();
    void slot_OnItemActivated(QTreeWidgetItem* item, int column);
    void slot_OnItemChanged(QTreeWidgetItem* item, int column);

private:
    QTreeWidget* m_pTree;
    QPushButton* m_pSelectAllButton;
    QPushButton* m_pShowButton;
    QPushButton* m_pHideButton;
    QPushButton* m_pClearSelectionButton;
};
