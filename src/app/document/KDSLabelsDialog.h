// The labels dialog: the heading of every label group of the document, and
// buttons that show one group, add one to those shown or hide them all.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class KDSLabelManager;

class KDSLabelsDialog : public QDialog {
    Q_OBJECT
public:
    explicit KDSLabelsDialog(QWidget* parent = nullptr);
    ~KDSLabelsDialog() override;

    // Refills the list with the headings of the current label groups.
    void FillGroupList();

    QListWidget* m_pGroupList;
    QPushButton* m_pBtnShowLabels;
    QPushButton* m_pBtnAddLabels;
    QPushButton* m_pBtnClearLabels;
    QPushButton* m_pBtnClose;

public slots:
    void SlotSelectionChanged();
    void SlotShowLabels();
    void SlotAddLabels();
    void SlotClearLabels();

private:
    KDSLabelManager* GetLabelManager() const;
    int GetSelectedRow() const;
    void UpdateButtons();
    // Drops the view's 2D labels of hidden groups and redraws.
    void RefreshView();
};
