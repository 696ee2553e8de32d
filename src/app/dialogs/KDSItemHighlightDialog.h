// The common part of the element and node highlight dialogs: a sortable list
// of all items of the document (running index and ID), an ID field and the
// buttons. Choosing a row writes its ID into the field; Highlight and Remove
// Highlight hand the ID to the display command module through the subclass,
// which marks the item in the frame set, redraws and reports.
#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSortFilterProxyModel>

#include "KDSIndexAndIdListModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The form of the highlight dialogs: its widgets by object name.
class Ui_KDSItemHighlightDialog_base {
public:
    QGroupBox* m_pGBItems;
    QTreeView* m_pTreeView;
    QLabel* m_pLabelItemID;
    QLineEdit* m_pEditItemID;
    QPushButton* m_pBtnHighlight;
    QPushButton* m_pBtnRemoveHighlight;
    QCheckBox* m_pCheckAuto;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
};

namespace Ui {
class KDSItemHighlightDialog_base : public Ui_KDSItemHighlightDialog_base {};
}  // namespace Ui

class KDSItemHighlightDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSItemHighlightDialog(QWidget* parent);
    ~KDSItemHighlightDialog() override;

    // Highlights the item whose ID stands in the ID field.
    virtual void HighlightItem() = 0;
    // Turns the highlight off.
    virtual void RemoveHighlight() = 0;

    // Replaces the list the tree shows (sorted by index, ascending) and
    // clears the ID field.
    void SetItems(const QList<int>& indices, const QList<int>& ids);

    // The lists of a document's items: 1, 2, ... and the IDs, for the
    // smaller of `count` and the ID array's length, so that a short array
    // is never read past. Nothing for a count of 0 or less.
    static void MakeItemLists(int count, const int* ids, int idLength, QList<int>* indices, QList<int>* idList);

    // The ID field's text as a base-10 integer; 0 when it is none.
    int GetItemID() const;

    // The list model and its sorting proxy; null until items are set.
    KDSIndexAndIdListModel* GetListModel() const { return m_pListModel; }
    QSortFilterProxyModel* GetProxyModel() const { return m_pProxyModel; }

public slots:
    void slot_HighlightBtnClicked();
    void slot_RemoveHighlightBtnClicked();
    void slot_UpdateFromItemIDText();
    void slot_UpdateFromCurrentSelection(const QModelIndex& current, const QModelIndex& previous);

protected:
    // Fills the list from a document's count and ID array, under the wait
    // cursor.
    void CollectItems(int count, const int* ids, int idLength);

    Ui::KDSItemHighlightDialog_base m_ui;

private:
    QPointer<KDSIndexAndIdListModel> m_pListModel;
    QPointer<QSortFilterProxyModel> m_pProxyModel;
};
