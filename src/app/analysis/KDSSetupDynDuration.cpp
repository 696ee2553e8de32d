/*
 * Builds the simulation-length page of a dynamic set-up: three edits for real numbers, an Add
 * button and a three-column list. SlotAddToList checks that all three edits have text and that the
 * termination time is new, then AddRow stores the values as numbers and resorts the list by column
 * 0. SetSimLengths rebuilds the list from records and GetSimLengths turns each row into a new
 * KDSSimLength, both rounding through FormatReal and ParseReal so stored values match the shown
 * text. The member m_carrier is the list GetSimLengths returns; SetSimLengths, GetSimLengths and
 * Clear each empty it first. The page starts invalid, becomes valid on an add or a load, and turns
 * invalid on Clear.
 */
#include "KDSSetupDynDuration.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSGUIServices.h"
#include "VTOArray.h"

namespace Ui {

void KDSSetupDynDurationPage::setupUi(QWidget* page) {
    vboxLayout = KDSSetupFormTop(page, "KDSSetupDynDurationPage", "Form2", &m_pLblHelp);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    TextLabel2 = KDSNewSetupFormLabel(page, "TextLabel2", "Termination time:");
    m_pEditTermTime = KDSNewSetupFormEdit(page, "m_pEditTermTime");
    TextLabel3 = KDSNewSetupFormLabel(page, "TextLabel3", "Time increment:");
    m_pEditTimeInc = KDSNewSetupFormEdit(page, "m_pEditTimeInc");
    TextLabel4 = KDSNewSetupFormLabel(page, "TextLabel4", "Result save increment:");
    m_pEditSaveInc = KDSNewSetupFormEdit(page, "m_pEditSaveInc");
    gridLayout->addWidget(TextLabel2, 0, 0);
    gridLayout->addWidget(m_pEditTermTime, 0, 1);
    gridLayout->addWidget(TextLabel3, 1, 0);
    gridLayout->addWidget(m_pEditTimeInc, 1, 1);
    gridLayout->addWidget(TextLabel4, 2, 0);
    gridLayout->addWidget(m_pEditSaveInc, 2, 1);
    hboxLayout->addLayout(gridLayout);
    // The expanding spacer takes the spare width, so the edit grid keeps its natural width on the
    // left.
    gridSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout->addItem(gridSpacer);
    vboxLayout->addLayout(hboxLayout);

    m_pBtnAdd = KDSAddSetupButtonRow(page, vboxLayout, "buttonLayout", "Add to list", &buttonLayout, &spacer);

    m_pListTime = new QTreeWidget(page);
    m_pListTime->setObjectName(QStringLiteral("m_pListTime"));
    m_pListTime->setRootIsDecorated(false);
    vboxLayout->addWidget(m_pListTime);

    QWidget::setTabOrder(m_pEditTermTime, m_pEditTimeInc);
    QWidget::setTabOrder(m_pEditTimeInc, m_pEditSaveInc);
    QWidget::setTabOrder(m_pEditSaveInc, m_pBtnAdd);
    // Tab runs down the three edits, then to Add, then to the list, so a row can be typed and
    // added from the keyboard.
    QWidget::setTabOrder(m_pBtnAdd, m_pListTime);
}

}  // namespace Ui

KDSSetupDynDuration::KDSSetupDynDuration(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupPage(parent, flags, StepDynDuration), m_pRealValidator(nullptr) {
    m_form.setupUi(this);
    ShowHelp(m_form.m_pLblHelp);
    // No rows yet, so the page starts incomplete.
    EmitValidated(false);

    m_pRealValidator = new QDoubleValidator(this);
    m_form.m_pEditTermTime->setValidator(m_pRealValidator);
    m_form.m_pEditTimeInc->setValidator(m_pRealValidator);
    m_form.m_pEditSaveInc->setValidator(m_pRealValidator);
    for (QLineEdit* edit : {m_form.m_pEditTermTime, m_form.m_pEditTimeInc, m_form.m_pEditSaveInc})
        KDSFitNumberField(edit);

    m_carrier.SetSize(0);

    QTreeWidget* list = m_form.m_pListTime;
    QStringList headers;
    headers << QStringLiteral("Term. time") << QStringLiteral("Time inc.") << QStringLiteral("Save inc.");
    list->setColumnCount(headers.size());
    list->setHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column) list->resizeColumnToContents(column);
    // Header clicks can sort by any column, but each AddRow resorts by column 0.
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);

    connect(m_form.m_pBtnAdd, SIGNAL(clicked()), this, SLOT(SlotAddToList()));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(slot_CustomContextMenuRequested(const QPoint&)));
}

// The carrier's storage goes; its records belong to the set-up they were
// handed to.
KDSSetupDynDuration::~KDSSetupDynDuration() {}

QWidget* KDSSetupDynDuration::GetRowList() const { return m_form.m_pListTime; }

VTbool KDSSetupDynDuration::HasRows() const { return m_form.m_pListTime->topLevelItemCount() > 0; }

void KDSSetupDynDuration::AddRow(float terminationTime, float timeIncrement, float saveIncrement) {
    // The cells hold numbers, so that the list sorts them as numbers; the
    // view shows them with 6 significant digits.
    QTreeWidgetItem* item = new QTreeWidgetItem();
    item->setData(0, Qt::DisplayRole, terminationTime);
    item->setData(1, Qt::DisplayRole, timeIncrement);
    item->setData(2, Qt::DisplayRole, saveIncrement);
    QTreeWidget* list = m_form.m_pListTime;
    list->addTopLevelItem(item);
    // Restores termination-time order even if the user last sorted by another column.
    list->sortItems(0, Qt::AscendingOrder);
}

void KDSSetupDynDuration::SlotAddToList() {
    const QString termTime = m_form.m_pEditTermTime->text();
    const QString timeInc = m_form.m_pEditTimeInc->text();
    const QString saveInc = m_form.m_pEditSaveInc->text();
    // Nothing is added or emitted when any edit is empty, and the edits keep their text.
    if (termTime.isEmpty() || timeInc.isEmpty() || saveInc.isEmpty()) return;

    // Two rows never share a termination time.
    const float terminationTime = ParseReal(termTime);
    QTreeWidget* list = m_form.m_pListTime;
    VTFloatArray times;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        times.Set(row, list->topLevelItem(row)->data(0, Qt::DisplayRole).toFloat());
    // The column-0 values are gathered into a VTFloatArray and searched with FindFuzzy; a hit
    // drops the add silently, so with rows at 1 and 2, entering 2 again leaves the list unchanged.
    // The empty-array check skips the search before the first row.
    if (times.GetNumItems() > 0 && times.FindFuzzy(terminationTime) >= 0) return;

    AddRow(terminationTime, ParseReal(timeInc), ParseReal(saveInc));
    // AddRow has just added a row, so this check passes and each successful add reports the page
    // valid.
    if (HasRows()) EmitValidated(true);
}

void KDSSetupDynDuration::SlotDeleteCurrentItem() {
    RemoveCurrentRow(m_form.m_pListTime);
}

bool KDSSetupDynDuration::SetSimLengths(const KDSSimLengthList& lengths) {
    // Emptied together with the list, so no records from an earlier read stay in it.
    m_carrier.SetSize(0);
    m_form.m_pListTime->clear();
    for (int i = 0; i < lengths.GetNumItems(); ++i) {
        const KDSSimLength* length = lengths.GetAt(i);
        // Null entries are skipped without a row.
        if (!length) continue;
        // Through the text the row shows, so a stored value keeps 6
        // significant digits.
        AddRow(ParseReal(FormatReal(length->m_terminationTime)), ParseReal(FormatReal(length->m_timeIncrement)),
               ParseReal(FormatReal(length->m_resultSaveIncrement)));
    }
    EmitValidated(true);
    return true;
}

KDSSimLengthList& KDSSetupDynDuration::GetSimLengths() {
    // Each call empties the carrier first, so a second call replaces what the first returned; take
    // the records out before reading again.
    m_carrier.SetSize(0);
    QTreeWidget* list = m_form.m_pListTime;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        KDSSimLength* length = new KDSSimLength;
        // As the cells show them.
        length->m_terminationTime = ParseReal(FormatReal(item->data(0, Qt::DisplayRole).toFloat()));
        length->m_timeIncrement = ParseReal(FormatReal(item->data(1, Qt::DisplayRole).toFloat()));
        length->m_resultSaveIncrement = ParseReal(FormatReal(item->data(2, Qt::DisplayRole).toFloat()));
        // A negative result means Add did not keep the record, so it is deleted here rather than
        // lost.
        if (m_carrier.Add(length) < 0) delete length;
    }
    return m_carrier;
}

void KDSSetupDynDuration::Clear() {
    m_carrier.SetSize(0);
    m_form.m_pEditSaveInc->clear();
    m_form.m_pEditTermTime->clear();
    m_form.m_pEditTimeInc->clear();
    m_form.m_pListTime->clear();
    // With the list empty the page is incomplete until a row is added or a set-up loaded.
    EmitValidated(false);
}
