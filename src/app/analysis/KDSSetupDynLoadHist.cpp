/*
 * Builds the load-history page of a dynamic set-up: a load-combination identifier and a
 * time-history identifier, each an integer edit paired with a combo, plus an Assign button and a
 * two-column list of pairs. Choosing a combo item passes its text to TakeComboChoice for the
 * paired edit, and editing an identifier passes the text to SelectComboItemOfId for the paired
 * combo. Assign appends the two edits as a row; GetLoadHistories turns the rows into new
 * KDSLoadHistory records in the member m_carrier, and SetLoadHistories rebuilds the rows from
 * records. The constructor reports no state; an assign or a non-empty load reports the page valid
 * and Clear reports it invalid.
 */
#include "KDSSetupDynLoadHist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Ui {

void KDSSetupDynLoadHistPage::setupUi(QWidget* page) {
    vboxLayout = KDSSetupFormTop(page, "KDSSetupDynLoadHistPage", "Form4", &m_pLblHelp);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    textLabel1 = KDSNewSetupFormLabel(page, "textLabel1", "Load combination ID: ");
    m_pEditLoadID = KDSNewSetupFormEdit(page, "m_pEditLoadID");
    m_pCmbLoad = new QComboBox(page);
    m_pCmbLoad->setObjectName(QStringLiteral("m_pCmbLoad"));
    m_pCmbLoad->setEditable(false);
    textLabel2 = KDSNewSetupFormLabel(page, "textLabel2", "Time history ID: ");
    m_pEditTimeID = KDSNewSetupFormEdit(page, "m_pEditTimeID");
    m_pCmbTime = new QComboBox(page);
    m_pCmbTime->setObjectName(QStringLiteral("m_pCmbTime"));
    m_pCmbTime->setEditable(false);
    gridLayout->addWidget(textLabel1, 0, 0);
    gridLayout->addWidget(m_pEditLoadID, 0, 1);
    gridLayout->addWidget(m_pCmbLoad, 0, 2);
    gridLayout->addWidget(textLabel2, 1, 0);
    gridLayout->addWidget(m_pEditTimeID, 1, 1);
    gridLayout->addWidget(m_pCmbTime, 1, 2);
    gridLayout->setColumnStretch(1, 1);
    // Stretch factors 1 and 3 give each combo three times the spare width of its identifier edit.
    gridLayout->setColumnStretch(2, 3);
    vboxLayout->addLayout(gridLayout);

    m_pBtnAssign = KDSAddSetupButtonRow(page, vboxLayout, "buttonLayout", "Assign", &buttonLayout, &spacer);
    m_pBtnAssign->setObjectName(QStringLiteral("m_pBtnAssign"));

    m_pListLinked = new QTreeWidget(page);
    m_pListLinked->setObjectName(QStringLiteral("m_pListLinked"));
    m_pListLinked->setRootIsDecorated(false);
    vboxLayout->addWidget(m_pListLinked);
}

}  // namespace Ui

KDSSetupDynLoadHist::KDSSetupDynLoadHist(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupPage(parent, flags, StepDynLoadHist), m_pIdValidator(nullptr) {
    m_form.setupUi(this);
    ShowHelp(m_form.m_pLblHelp);

    // One validator, owned by the page, serves both identifier edits; with no range set it admits
    // any int.
    m_pIdValidator = new QIntValidator(this);
    m_form.m_pEditLoadID->setValidator(m_pIdValidator);
    m_form.m_pEditTimeID->setValidator(m_pIdValidator);

    QTreeWidget* list = m_form.m_pListLinked;
    QStringList headers;
    headers << QStringLiteral("Load case") << QStringLiteral("Time History");
    list->setColumnCount(headers.size());
    list->setHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column) list->resizeColumnToContents(column);
    list->clear();

    // Empty until the first GetLoadHistories.
    m_carrier.SetSize(0);

    connect(m_form.m_pBtnAssign, SIGNAL(clicked()), this, SLOT(SlotJoinTimeHist()));
    connect(m_form.m_pCmbLoad, SIGNAL(activated(const QString&)), this, SLOT(SlotLoadCmbChanged(const QString&)));
    // activated is sent only for a user's choice, so selecting an item from an edit's textChanged
    // slot does not write back into the edit.
    connect(m_form.m_pCmbTime, SIGNAL(activated(const QString&)), this, SLOT(SlotTimeCmbChanged(const QString&)));
    connect(m_form.m_pEditLoadID, SIGNAL(textChanged(const QString&)), this,
            SLOT(SlotLoadEditChanged(const QString&)));
    connect(m_form.m_pEditTimeID, SIGNAL(textChanged(const QString&)), this,
            SLOT(SlotTimeEditChanged(const QString&)));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(slot_CustomContextMenuRequested(const QPoint&)));
}

// The carrier's storage goes; its records belong to the set-up they were
// handed to.
KDSSetupDynLoadHist::~KDSSetupDynLoadHist() {}

QWidget* KDSSetupDynLoadHist::GetRowList() const { return m_form.m_pListLinked; }

VTbool KDSSetupDynLoadHist::HasRows() const { return m_form.m_pListLinked->topLevelItemCount() > 0; }

void KDSSetupDynLoadHist::UpdateLists() {
    FillTimeHistoryCombo(m_form.m_pCmbTime);
    FillLoadCaseCombo(m_form.m_pCmbLoad);
    // Fed the load combo's current text as if the user had chosen it, so the load identifier edit
    // picks up the refilled list; the time-history edit gets no such call.
    SlotLoadCmbChanged(m_form.m_pCmbLoad->currentText());
}

void KDSSetupDynLoadHist::SlotLoadCmbChanged(const QString& text) { TakeComboChoice(m_form.m_pEditLoadID, text); }

void KDSSetupDynLoadHist::SlotTimeCmbChanged(const QString& text) { TakeComboChoice(m_form.m_pEditTimeID, text); }

void KDSSetupDynLoadHist::SlotLoadEditChanged(const QString& text) { SelectComboItemOfId(m_form.m_pCmbLoad, text); }

void KDSSetupDynLoadHist::SlotTimeEditChanged(const QString& text) { SelectComboItemOfId(m_form.m_pCmbTime, text); }

void KDSSetupDynLoadHist::SlotJoinTimeHist() {
    const QString loadId = m_form.m_pEditLoadID->text();
    const QString timeId = m_form.m_pEditTimeID->text();
    // No row when either identifier is empty; the pair is not checked against the combos or the
    // existing rows, so each click adds a row.
    if (loadId.isEmpty() || timeId.isEmpty()) return;
    // Rows hold the texts as typed and stay in assign order, since this list has no sorting.
    m_form.m_pListLinked->addTopLevelItem(new QTreeWidgetItem(QStringList() << loadId << timeId));
    EmitValidated(true);
}

void KDSSetupDynLoadHist::SlotDeleteCurrentItem() {
    RemoveCurrentRow(m_form.m_pListLinked);
}

bool KDSSetupDynLoadHist::SetLoadHistories(const KDSLoadHistoryList& histories) {
    QTreeWidget* list = m_form.m_pListLinked;
    list->clear();
    // An empty set leaves the list empty, emits nothing and returns false, so the page keeps
    // whatever validity it last reported.
    if (histories.GetNumItems() == 0) return false;
    for (int i = 0; i < histories.GetNumItems(); ++i) {
        const KDSLoadHistory* history = histories.GetAt(i);
        if (!history) continue;
        list->addTopLevelItem(new QTreeWidgetItem(QStringList() << QString::number(history->m_loadCaseId)
                                                                << QString::number(history->m_timeHistoryId)));
    }
    EmitValidated(true);
    return true;
}

KDSLoadHistoryList& KDSSetupDynLoadHist::GetLoadHistories() {
    m_carrier.SetSize(0);
    QTreeWidget* list = m_form.m_pListLinked;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        // Column 1, the time-history identifier, is passed as the first constructor argument and
        // column 0, the load-case identifier, as the second.
        KDSLoadHistory* history = new KDSLoadHistory(ParseInt(item->text(1)), ParseInt(item->text(0)));
        // A negative result means Add did not keep the record, so it is deleted here.
        if (m_carrier.Add(history) < 0) delete history;
    }
    return m_carrier;
}

// The combos keep their contents; only the edits, the list and the carrier are emptied.
void KDSSetupDynLoadHist::Clear() {
    m_form.m_pEditLoadID->clear();
    m_form.m_pEditTimeID->clear();
    m_form.m_pListLinked->clear();
    m_carrier.SetSize(0);
    EmitValidated(false);
}
