// The list of the shown model's parts, in the "Parts" dock. So far its
// widgets: the tree ("Part Name") and the buttons "&Show", "H&ide",
// "Se&lect All" and "&Clear Selection".
#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

class KDSPartsWindow : public QWidget {
    Q_OBJECT

public:
    KDSPartsWindow();
    ~KDSPartsWindow() override;

    QTreeWidget* GetTree() const { return m_pTree; }

private:
    QTreeWidget* m_pTree;
    QPushButton* m_pSelectAllButton;
    QPushButton* m_pShowButton;
    QPushButton* m_pHideButton;
    QPushButton* m_pClearSelectionButton;
};
