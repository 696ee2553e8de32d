// The list of the open model's element groups, in the "Element Groups" dock.
// So far its widgets: the tree ("Group ID", "Group Name") and the check box
// "Highlight selected groups".
#pragma once

#include <QWidget>

class QCheckBox;
class QTreeWidget;

class KDSGroupsWindow : public QWidget {
    Q_OBJECT

public:
    KDSGroupsWindow();
    ~KDSGroupsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }

private:
    QTreeWidget* m_pTree;
    QCheckBox* m_pHighlightCheckBox;
};
