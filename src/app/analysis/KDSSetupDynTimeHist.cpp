/*
 * Keeps the page's own list of time histories and shows one of them at a time. The combo's entries
 * sit at the same positions as the histories, m_currentHistory is the 1-based position of the one
 * shown, and the table model and the plot both read from that history. New histories come from
 * "New ID" and points from the time and factor fields, while the name field writes straight into
 * the current history. Every programmatic change of the name field therefore runs under a signal
 * blocker, since its textChanged saves into whichever history is current. The table model must let
 * go of its history before the histories are replaced or cleared.
 */
#include "KDSSetupDynTimeHist.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include "KDSCurveData.h"
#include "KDSGUIServices.h"
#include "KDSPlotWidget.h"
#include "KDSQStringToVTString.h"
#include "KDSSignalBlocker.h"
#include "KDSTimeHistoryQMod.h"

namespace Ui {

// The left column (identifier, name, point fields, add button and table) takes one share of the
// width and the plot takes two.
void KDSSetupDynTimeHistPage::setupUi(QWidget* page) {
    vboxLayout = KDSSetupFormTop(page, "KDSSetupDynTimeHistPage", "Form3", &m_pLblHelp);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    leftLayout = new QVBoxLayout();
    leftLayout->setObjectName(QStringLiteral("leftLayout"));
    leftLayout->setSpacing(6);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    TextLabel1_3 = KDSNewSetupFormLabel(page, "TextLabel1_3", "History ID:");
    m_pCmbHistID = new QComboBox(page);
    m_pCmbHistID->setObjectName(QStringLiteral("m_pCmbHistID"));
    m_pBtnNew = new QPushButton(QStringLiteral("New ID"), page);
    m_pBtnNew->setObjectName(QStringLiteral("m_pBtnNew"));
    m_pBtnNew->setAutoDefault(false);
    TextLabel1_2_2 = KDSNewSetupFormLabel(page, "TextLabel1_2_2", "Name:");
    m_pEditName = KDSNewSetupFormEdit(page, "m_pEditName");
    line1 = new QFrame(page);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    TextLabel2_2 = KDSNewSetupFormLabel(page, "TextLabel2_2", "Time:");
    m_pEditTime = KDSNewSetupFormEdit(page, "m_pEditTime");
    TextLabel3_2 = KDSNewSetupFormLabel(page, "TextLabel3_2", "Scale factor:");
    m_pEditFactor = KDSNewSetupFormEdit(page, "m_pEditFactor");
    gridLayout->addWidget(TextLabel1_3, 0, 0);
    gridLayout->addWidget(m_pCmbHistID, 0, 1);
    gridLayout->addWidget(m_pBtnNew, 0, 2);
    gridLayout->addWidget(TextLabel1_2_2, 1, 0);
    gridLayout->addWidget(m_pEditName, 1, 1, 1, 2);
    gridLayout->addWidget(line1, 2, 0, 1, 3);
    gridLayout->addWidget(TextLabel2_2, 3, 0);
    gridLayout->addWidget(m_pEditTime, 3, 1, 1, 2);
    gridLayout->addWidget(TextLabel3_2, 4, 0);
    gridLayout->addWidget(m_pEditFactor, 4, 1, 1, 2);
    gridLayout->setColumnStretch(1, 1);
    leftLayout->addLayout(gridLayout);

    m_pBtnAdd = KDSAddSetupButtonRow(page, leftLayout, "buttonLayout", "Add point", &buttonLayout, &spacer);
    m_pBtnAdd->setDefault(true);

    tableView = new QTableView(page);
    tableView->setObjectName(QStringLiteral("tableView"));
    leftLayout->addWidget(tableView);
    hboxLayout->addLayout(leftLayout, 1);

    m_pPlot = new KDSPlotWidget(page);
    m_pPlot->setObjectName(QStringLiteral("m_pPlot"));
    m_pPlot->setMinimumSize(200, 200);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hboxLayout->addWidget(m_pPlot, 2);
    vboxLayout->addLayout(hboxLayout);

    QWidget::setTabOrder(m_pCmbHistID, m_pBtnNew);
    QWidget::setTabOrder(m_pBtnNew, m_pEditName);
    QWidget::setTabOrder(m_pEditName, m_pEditTime);
    QWidget::setTabOrder(m_pEditTime, m_pEditFactor);
    QWidget::setTabOrder(m_pEditFactor, m_pBtnAdd);
    QWidget::setTabOrder(m_pBtnAdd, tableView);
}

}  // namespace Ui

// The page starts with no history and every field but "New ID" disabled, and it still reports
// itself valid.
KDSSetupDynTimeHist::KDSSetupDynTimeHist(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupPage(parent, flags, StepDynTimeHist), m_currentHistory(1), m_pModel(nullptr), m_pRealValidator(nullptr) {
    m_form.setupUi(this);
    ShowHelp(m_form.m_pLblHelp);
    m_histories.SetSize(0);
    m_currentHistory = 1;
    SetFieldsEnabled(false);
    EmitValidated(true);

    // One double validator serves both number fields.
    m_pRealValidator = new QDoubleValidator(this);
    m_form.m_pEditFactor->setValidator(m_pRealValidator);
    m_form.m_pEditTime->setValidator(m_pRealValidator);
    KDSFitNumberField(m_form.m_pEditFactor);
    KDSFitNumberField(m_form.m_pEditTime);

    // The model is parented to the page, so Qt deletes it with the page; it starts with no
    // history.
    m_pModel = new KDSTimeHistoryQMod();
    m_pModel->setParent(this);
    m_pModel->SetTimeHistory(nullptr);
    QTableView* table = m_form.tableView;
    table->setModel(m_pModel);
    table->setShowGrid(false);
    table->resizeColumnsToContents();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(18);
    table->verticalHeader()->hide();

    // Each reset of the model redraws the plot from the current history.
    connect(m_pModel, SIGNAL(modelReset()), this, SLOT(slot_DataChanged()));
    connect(m_form.m_pBtnAdd, SIGNAL(clicked()), this, SLOT(SlotAddToHistory()));
    connect(m_form.m_pBtnNew, SIGNAL(clicked()), this, SLOT(SlotNewTimeHistory()));
    // activated fires only on a user's choice, not on setCurrentIndex, so code that switches
    // histories itself calls SlotHistoryChanged directly.
    connect(m_form.m_pCmbHistID, SIGNAL(activated(int)), this, SLOT(SlotHistoryChanged(int)));
    // Every edit of the name is stored at once into the current history, which is why the code
    // sets the field only under signal blockers.
    connect(m_form.m_pEditName, SIGNAL(textChanged(const QString&)), this, SLOT(SlotSaveHistoryName(const QString&)));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(slot_CustomContextMenuRequested(const QPoint&)));
}

// The table model lets go of the history before the histories go.
KDSSetupDynTimeHist::~KDSSetupDynTimeHist() { m_pModel->SetTimeHistory(nullptr); }

// m_currentHistory is 1-based: with three histories, 3 gives GetAt(2), while 0, 4 or any value
// with an empty list gives null.
KDSTimeHistory* KDSSetupDynTimeHist::GetCurrentHistory() const {
    if (m_currentHistory < 1 || m_currentHistory > m_histories.GetNumItems()) return nullptr;
    return m_histories.GetAt(m_currentHistory - 1);
}

QWidget* KDSSetupDynTimeHist::GetRowList() const { return m_form.tableView; }

bool KDSSetupDynTimeHist::HasListRows() const { return m_pModel->rowCount() > 0; }

// Only the "New ID" button is left out, so it stays usable for starting the first history.
void KDSSetupDynTimeHist::SetFieldsEnabled(bool enabled) {
    m_form.m_pEditFactor->setEnabled(enabled);
    m_form.m_pEditTime->setEnabled(enabled);
    m_form.m_pEditName->setEnabled(enabled);
    m_form.m_pBtnAdd->setEnabled(enabled);
    m_form.m_pCmbHistID->setEnabled(enabled);
}

// When a history already holds the candidate, the candidate goes up by one and the scan starts
// over (i = -1 becomes 0). Example: with ids 2 and 3 the candidate starts at 3, which is taken,
// then becomes 4, which a full rescan finds free.
int KDSSetupDynTimeHist::GetNewHistoryId() const {
    int id = m_histories.GetNumItems() + 1;
    for (int i = 0; i < m_histories.GetNumItems(); ++i) {
        const KDSTimeHistory* history = m_histories.GetAt(i);
        if (history && history->m_id == id) {
            ++id;
            i = -1;
        }
    }
    return id;
}

// The first new history turns the fields on.
void KDSSetupDynTimeHist::SlotNewTimeHistory() {
    if (!m_form.m_pCmbHistID->isEnabled()) SetFieldsEnabled(true);
    KDSTimeHistory* history = new KDSTimeHistory;
    history->m_id = GetNewHistoryId();
    // A failed Add leaves the history unowned, so it is deleted here.
    if (m_histories.Add(history) < 0) {
        delete history;
        return;
    }
    // Appending keeps the combo's positions equal to the list's, so one index serves both.
    m_form.m_pCmbHistID->addItem(QString::number(history->m_id));
    const int index = m_histories.GetNumItems() - 1;
    // Called directly because setCurrentIndex does not emit activated; the call also saves the
    // name typed for the history being left.
    SlotHistoryChanged(index);
    m_form.m_pCmbHistID->setCurrentIndex(index);
}

void KDSSetupDynTimeHist::SlotHistoryChanged(int index) {
    // An out-of-range index, as from an empty combo, changes nothing.
    if (index < 0 || index >= m_histories.GetNumItems()) return;
    // The name in the field is saved into the history being left before the switch.
    if (KDSTimeHistory* leaving = GetCurrentHistory()) leaving->m_name = KDSQStringToVTString(m_form.m_pEditName->text());
    m_currentHistory = index + 1;
    KDSTimeHistory* history = GetCurrentHistory();
    {
        // Blocked so that loading the new name does not go through SlotSaveHistoryName.
        KDSSignalBlocker blocker(m_form.m_pEditName);
        m_form.m_pEditName->setText(QString::fromLatin1(history->m_name.GetStr()));
    }
    m_pModel->SetTimeHistory(history);
}

void KDSSetupDynTimeHist::SlotSaveHistoryName(const QString&) {
    KDSTimeHistory* history = GetCurrentHistory();
    if (history) history->m_name = KDSQStringToVTString(m_form.m_pEditName->text());
}

void KDSSetupDynTimeHist::SlotAddToHistory() {
    KDSTimeHistory* history = GetCurrentHistory();
    if (!history) return;
    const QString timeText = m_form.m_pEditTime->text();
    const QString factorText = m_form.m_pEditFactor->text();
    // Both fields must hold text; text that does not parse becomes 0 through ParseReal.
    if (timeText.isEmpty() || factorText.isEmpty()) return;
    const float time = ParseReal(timeText);
    VTFloatArray times;
    VTFloatArray factors;
    // A time that FindFuzzy matches among the history's existing points is not added again.
    if (history->GetPoints(times, factors) && times.GetNumItems() > 0 && times.FindFuzzy(time) >= 0) return;
    history->AddPoint(time, ParseReal(factorText));
    EmitValidated(true);
    // The time is selected and focused, ready for typing the next point.
    m_form.m_pEditTime->selectAll();
    m_form.m_pEditTime->setFocus();
    // Setting the same history again lets the model show the added point.
    m_pModel->SetTimeHistory(history);
}

void KDSSetupDynTimeHist::SlotDeleteCurrentItem() {
    // The row comes from the table's current index and is removed through the model from the
    // current history.
    const QModelIndex current = m_form.tableView->currentIndex();
    if (!current.isValid() || current.row() < 0 || !GetCurrentHistory()) return;
    m_pModel->RemoveRow(current.row());
    if (m_histories.GetNumItems() > 0)
        UpdatePlot();
    else
        EmitValidated(false);
}

void KDSSetupDynTimeHist::slot_DataChanged() { UpdatePlot(); }

void KDSSetupDynTimeHist::UpdatePlot() {
    KDSPlotWidget* plot = m_form.m_pPlot;
    // The plot is always given a curve; with no current history the curve is empty and the axes
    // get no titles or autoscaling.
    KDSCurveData curve;
    const KDSTimeHistory* history = GetCurrentHistory();
    if (history) {
        for (int i = 0; i < history->GetNumPoints(); ++i) curve.AddPoint(history->GetTime(i), history->GetFactor(i));
    }
    plot->AddCurve(curve);
    if (history) {
        plot->SetAxisTitles("Time", "Factor");
        plot->SetXAxisAutoScale();
        plot->SetYAxisAutoScale();
    }
    plot->Replot();
}

bool KDSSetupDynTimeHist::SetTimeHistories(const KDSTimeHistoryList& histories) {
    // An empty list returns before anything is touched.
    if (histories.GetNumItems() == 0) return false;
    // The model lets go of the current history before KDSReplaceByCopies replaces the histories it
    // points into.
    m_pModel->SetTimeHistory(nullptr);
    KDSReplaceByCopies(m_histories, histories);
    // The combo is rebuilt in list order, so item i stands for history i.
    m_form.m_pCmbHistID->clear();
    for (int i = 0; i < m_histories.GetNumItems(); ++i)
        m_form.m_pCmbHistID->addItem(QString::number(m_histories.GetAt(i)->m_id));
    m_currentHistory = 1;
    KDSTimeHistory* first = GetCurrentHistory();
    {
        // Blocked so that the loaded name is not stored back through SlotSaveHistoryName.
        KDSSignalBlocker blocker(m_form.m_pEditName);
        m_form.m_pEditName->setText(first ? QString::fromLatin1(first->m_name.GetStr()) : QString());
    }
    m_pModel->SetTimeHistory(first);
    if (!m_form.m_pCmbHistID->isEnabled()) SetFieldsEnabled(true);
    EmitValidated(true);
    return true;
}

void KDSSetupDynTimeHist::Clear() {
    // m_currentHistory goes back to 1, which with the emptied list gives no current history.
    m_currentHistory = 1;
    {
        KDSSignalBlocker blocker(m_form.m_pEditName);
        m_form.m_pCmbHistID->clear();
        m_form.m_pEditFactor->clear();
        m_form.m_pEditName->clear();
        m_form.m_pEditTime->clear();
    }
    SetFieldsEnabled(false);
    // The model is detached before the histories it may point into are deleted; the following
    // UpdatePlot then draws an empty curve.
    m_pModel->SetTimeHistory(nullptr);
    m_histories.Clear();
    UpdatePlot();
    EmitValidated(false);
}

// Only the first history counts: a later history with points after an empty first one still gives
// false.
VTbool KDSSetupDynTimeHist::HasTimeHistory() const {
    if (m_histories.GetNumItems() == 0 || !m_histories.GetAt(0)) return false;
    return m_histories.GetAt(0)->GetNumPoints() > 0;
}
