// The list of the open model's node sets, in the "Node Sets" dock. So far its
// widgets: the tree ("Set ID", "Set Name") and the button "Clear Selection".
#pragma once

#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

class QPushButton;
class QTreeWidget;

class KDSNodeSetsWindow : public QWidget {
    Q_OBJECT

public:
    explicit KDSNodeSetsWindow(QWidget* parent);
    ~KDSNodeSetsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }

private:
    QPointer<QTreeWidget> m_pTree;
    QPushButton* m_pClearButton;
};
