// The list of the model's node sets, in the "Node Sets" dock: the tree ("Set
// ID", "Set Name") and the button "Clear Selection". The selected sets are
// handed to the document's node-set list, whose nodes the frame set draws
// highlighted.
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include "VTOArray.h"

class QItemSelection;
class QPushButton;

// An item of the node-sets list: the ID in column 0, the name in column 1;
// sorted by ID as a number.
class KDSNodeSetsWindowTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSNodeSetsWindowTreeWidgetItem(QTreeWidget* tree, int id, const QString& name);
    int GetID() const { return m_iID; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int m_iID;
};

class KDSNodeSetsWindow : public QWidget {
    Q_OBJECT

public:
    explicit KDSNodeSetsWindow(QWidget* parent);
    ~KDSNodeSetsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }
    QPushButton* GetClearButton() const { return m_pClearButton; }

    // Empties the tree of a dock list (groups, node sets, parts, results).
    static void Clear(QTreeWidget* tree);
    // Empties the list and fills it from the document's node sets.
    void Refill();
    // The IDs of the selected sets in tree order.
    void GetSelectedSetIDs(VTIntArray& ids) const;
    // Hands the selected sets to the node-set list and redraws when they
    // changed.
    void HighlightSelectedSets();

public slots:
    void slot_SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void slot_ClearSelectionBnClicked();

private:
    QPointer<QTreeWidget> m_pTree;
    QPushButton* m_pClearButton;
};
