/*
 * Builds the shared highlight form and runs its list. setupUi lays out the tree, the ID field and
 * the buttons; the constructor adds an integer validator and connects the buttons and the field. A
 * subclass fills the list through CollectItems, which turns a count and an ID array into the two
 * lists, and SetItems, which swaps in a new model, a sorting proxy and the selection connection.
 * Moving the current row copies its ID into the field, whose validity enables Highlight; with Auto
 * Highlight checked the move also highlights at once.
 */
#include "KDSItemHighlightDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "KDSIndexAndIdListModel.h"
#include "KDSWaitCursor.h"

namespace {

QString HighlightTr(const char* text) { return QCoreApplication::translate("KDSItemHighlightDialog_base", text); }

}  // namespace

void Ui_KDSItemHighlightDialog_base::setupUi(QDialog* dialog) {
    // A name set before setupUi is kept; only an unnamed dialog gets the form's name.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSItemHighlightDialog_base"));
    dialog->resize(328, 255);
    dialog->setSizeGripEnabled(true);
    dialog->setWindowTitle(HighlightTr("Highlight Item"));
    QHBoxLayout* layout = new QHBoxLayout(dialog);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pGBItems = new QGroupBox(HighlightTr("Items"), dialog);
    m_pGBItems->setObjectName(QStringLiteral("m_pGBItems"));
    QVBoxLayout* items = new QVBoxLayout(m_pGBItems);
    items->setSpacing(6);
    items->setContentsMargins(11, 11, 11, 11);
    m_pTreeView = new QTreeView(m_pGBItems);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    items->addWidget(m_pTreeView);
    layout->addWidget(m_pGBItems);

    QVBoxLayout* controls = new QVBoxLayout();
    controls->setSpacing(6);
    m_pLabelItemID = new QLabel(HighlightTr("Item ID :"), dialog);
    m_pLabelItemID->setObjectName(QStringLiteral("m_pLabelItemID"));
    m_pLabelItemID->setWordWrap(false);
    controls->addWidget(m_pLabelItemID);
    m_pEditItemID = new QLineEdit(dialog);
    m_pEditItemID->setObjectName(QStringLiteral("m_pEditItemID"));
    controls->addWidget(m_pEditItemID);
    m_pBtnHighlight = new QPushButton(HighlightTr("&Highlight"), dialog);
    m_pBtnHighlight->setObjectName(QStringLiteral("m_pBtnHighlight"));
    m_pBtnHighlight->setShortcut(QKeySequence(QStringLiteral("Alt+H")));
    // Highlight starts disabled; slot_UpdateFromItemIDText enables it once the field holds an
    // acceptable integer.
    m_pBtnHighlight->setEnabled(false);
    m_pBtnHighlight->setAutoDefault(false);
    // As the dialog's default button, Highlight is pressed by Enter in the ID field, but only
    // while it is enabled.
    m_pBtnHighlight->setDefault(true);
    controls->addWidget(m_pBtnHighlight);
    m_pBtnRemoveHighlight = new QPushButton(HighlightTr("&Remove Highlight"), dialog);
    m_pBtnRemoveHighlight->setObjectName(QStringLiteral("m_pBtnRemoveHighlight"));
    m_pBtnRemoveHighlight->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    controls->addWidget(m_pBtnRemoveHighlight);
    m_pCheckAuto = new QCheckBox(HighlightTr("&Auto Highlight"), dialog);
    m_pCheckAuto->setObjectName(QStringLiteral("m_pCheckAuto"));
    m_pCheckAuto->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    m_pCheckAuto->setChecked(false);
    controls->addWidget(m_pCheckAuto);
    controls->addStretch();
    m_pBtnClose = new QPushButton(HighlightTr("&Close"), dialog);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setShortcut(QKeySequence(QStringLiteral("Alt+C")));
    controls->addWidget(m_pBtnClose);
    layout->addLayout(controls);

    QWidget::setTabOrder(m_pEditItemID, m_pBtnHighlight);
    QWidget::setTabOrder(m_pBtnHighlight, m_pBtnRemoveHighlight);
    QWidget::setTabOrder(m_pBtnRemoveHighlight, m_pCheckAuto);
    QWidget::setTabOrder(m_pCheckAuto, m_pBtnClose);
    QWidget::setTabOrder(m_pBtnClose, m_pTreeView);
    // The chain starts at the ID field: typing goes there first.
    m_pEditItemID->setFocus();
}

KDSItemHighlightDialog::KDSItemHighlightDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    m_ui.setupUi(this);
    // Accepts any int; QIntValidator rates an empty text or a lone sign as intermediate, so such
    // texts keep Highlight disabled.
    m_ui.m_pEditItemID->setValidator(new QIntValidator(INT_MIN, INT_MAX, m_ui.m_pEditItemID));
    connect(m_ui.m_pBtnHighlight, SIGNAL(clicked()), this, SLOT(slot_HighlightBtnClicked()));
    connect(m_ui.m_pBtnRemoveHighlight, SIGNAL(clicked()), this, SLOT(slot_RemoveHighlightBtnClicked()));
    connect(m_ui.m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
    // textChanged also fires for text set by code, from a row choice or from the clear in
    // SetItems, so the button state follows every change.
    connect(m_ui.m_pEditItemID, SIGNAL(textChanged(const QString&)), this, SLOT(slot_UpdateFromItemIDText()));
}

KDSItemHighlightDialog::~KDSItemHighlightDialog() {}

void KDSItemHighlightDialog::MakeItemLists(int count, const int* ids, int idLength, QList<int>* indices,
                                           QList<int>* idList) {
    indices->clear();
    idList->clear();
    // A null array lists nothing; otherwise the shorter of count and array length wins, e.g. a
    // count of 5 with 3 IDs gives indices 1, 2, 3 and those 3 IDs.
    const int n = ids ? std::min(count, idLength) : 0;
    for (int i = 0; i < n; ++i) {
        indices->append(i + 1);
        idList->append(ids[i]);
    }
}

void KDSItemHighlightDialog::CollectItems(int count, const int* ids, int idLength) {
    KDSWaitCursor wait;
    // A count of 0 or less returns before SetItems, leaving the shown list and the ID field
    // unchanged.
    if (count <= 0) return;
    QList<int> indices, idList;
    MakeItemLists(count, ids, idLength, &indices, &idList);
    SetItems(indices, idList);
}

void KDSItemHighlightDialog::SetItems(const QList<int>& indices, const QList<int>& ids) {
    // The old objects go through deleteLater rather than delete, since the tree still refers to
    // them until setModel below; on the first call both pointers are null.
    if (m_pProxyModel) m_pProxyModel->deleteLater();
    if (m_pListModel) m_pListModel->deleteLater();
    // setModel gives the tree a fresh selection model without deleting the old one, so the old one
    // is queued for deletion here.
    if (QItemSelectionModel* selection = m_ui.m_pTreeView->selectionModel()) selection->deleteLater();

    // Both new models are children of the dialog, so they live until they are replaced or the
    // dialog goes.
    m_pListModel = new KDSIndexAndIdListModel(indices, ids, this);
    m_pProxyModel = new QSortFilterProxyModel(this);
    m_pProxyModel->setSourceModel(m_pListModel);

    QTreeView* tree = m_ui.m_pTreeView;
    tree->setModel(m_pProxyModel);
    tree->setSortingEnabled(true);
    // The list opens in document order; header clicks can re-sort by either column later.
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setRootIsDecorated(false);
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
    // This connection must come after setModel, because the selection model it listens to is the
    // one setModel has just created.
    connect(tree->selectionModel(), SIGNAL(currentChanged(const QModelIndex&, const QModelIndex&)), this,
            SLOT(slot_UpdateFromCurrentSelection(QModelIndex, QModelIndex)));
    // Clearing fires textChanged, which disables Highlight again until a row is chosen or an ID
    // typed.
    m_ui.m_pEditItemID->clear();
}

int KDSItemHighlightDialog::GetItemID() const {
    bool ok = false;
    // Empty or partial text such as "-" does not parse and gives 0, the same value as an ID of 0.
    const int id = m_ui.m_pEditItemID->text().toInt(&ok, 10);
    return ok ? id : 0;
}

void KDSItemHighlightDialog::slot_HighlightBtnClicked() { HighlightItem(); }

void KDSItemHighlightDialog::slot_RemoveHighlightBtnClicked() { RemoveHighlight(); }

void KDSItemHighlightDialog::slot_UpdateFromItemIDText() {
    QString text = m_ui.m_pEditItemID->text();
    int position = 0;
    const QValidator* validator = m_ui.m_pEditItemID->validator();
    // validate takes a non-const text and position, hence the local copies; only Acceptable
    // enables the button, so empty or intermediate text keeps it off.
    m_ui.m_pBtnHighlight->setEnabled(validator && validator->validate(text, position) == QValidator::Acceptable);
}

void KDSItemHighlightDialog::slot_UpdateFromCurrentSelection(const QModelIndex& current, const QModelIndex&) {
    QAbstractItemModel* model = m_ui.m_pTreeView->model();
    if (!model) return;
    // current is an index of the tree's model, the proxy, and column 1 of its row holds the ID; an
    // invalid current has row -1, gives an invalid index, and the field keeps its text.
    const QModelIndex idIndex = model->index(current.row(), 1);
    if (idIndex.isValid()) m_ui.m_pEditItemID->setText(model->data(idIndex, Qt::DisplayRole).toString());
    // The field was written above, so the auto highlight uses the new row's ID; it runs even when
    // the row gave no ID.
    if (m_ui.m_pCheckAuto->isChecked()) HighlightItem();
}
