// The content of the "Results" dock: the tree of the result quantities of the
// open result file, built from the document's result metadata. The vector
// results come first, with check boxes that show which of them are drawn;
// the scalar results follow, the fringe result marked with an icon.
// Activating an entry (or ticking a vector box) goes through the results
// commands, whose refresh (FillTree) then shows the new state.
#pragma once

#include <QTreeWidgetItem>
#include <QWidget>

#include "VTOArray.h"

class QTreeWidget;
class VTDataResultInfoINPArray;

// An entry of the tree: a result or a group of the result menu.
class KDSResultTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSResultTreeWidgetItem(QTreeWidget* tree, int resultId, bool group, bool vector, const QString& name);
    KDSResultTreeWidgetItem(QTreeWidgetItem* parent, int resultId, bool group, bool vector, const QString& name);

    int GetResultID() const { return m_iResultID; }
    bool IsGroup() const { return m_bGroup; }
    bool IsVector() const { return m_bVector; }

private:
    int m_iResultID;
    bool m_bGroup;
    bool m_bVector;
};

class KDSResultsWindow : public QWidget {
    Q_OBJECT

public:
    KDSResultsWindow(QWidget* parent, Qt::WindowFlags flags);
    ~KDSResultsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }

    // Rebuilds the tree from the current document.
    void Refresh();
    // The check boxes and the fringe icon from the current frame set.
    void FillTree();
    // The id of the current item when it is a vector result the current
    // frame set draws; -1 otherwise.
    int GetCurrentResultID() const;
    // The first item in depth-first order with the id and vector flag.
    KDSResultTreeWidgetItem* FindItem(int resultId, bool vector) const;
    // Adds the entries of one half, down to the fourth level; the three
    // level lists are shared by both halves.
    void AddResultItems(const VTDataResultInfoINPArray& infos, VTIntArray& level1, VTIntArray& level2,
                        VTIntArray& level3, bool vector);
    // Selects the fringe result, or toggles the display of a vector result.
    void ActivateItem(QTreeWidgetItem* item);

public slots:
    void slot_OnItemActivated(QTreeWidgetItem* item, int column);
    void slot_OnItemChanged(QTreeWidgetItem* item, int column);
    void SlotResultChanged();

private:
    QTreeWidget* m_pTree;
};
