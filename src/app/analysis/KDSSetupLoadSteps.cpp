/*
 * Builds the shared form of the static and cyclic load-step pages and runs their common logic in
 * KDSSetupLoadSteps. That class reaches the concrete form through m_pForm and the optional
 * displacement field through m_pEditDisp. Each subclass constructor must run setupUi and then
 * InitPage before any other member is called, since most members dereference m_pForm. A row holds
 * the typed text of the value fields, one column per field, and is parsed into a KDSLoadDefinition
 * only by GetLoadDefinitions. The ID field and the load-case combo follow each other in both
 * directions.
 */
#include "KDSSetupLoadSteps.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSGUIServices.h"

namespace Ui {

// Row 0 puts the ID field and the load-case combo side by side; the combo's column gets three
// times the stretch of the field's column.
void KDSSetupStaticPage::SetupLoadStepForm(QWidget* page, const char* formName, const char* title,
                                           QLabel** dispLabel, QLineEdit** dispEdit) {
    vboxLayout = KDSSetupFormTop(page, formName, title, &m_pLblHelp);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    TextLabel1 = KDSNewSetupFormLabel(page, "TextLabel1", "Load case ID:");
    m_pEditID = KDSNewSetupFormEdit(page, "m_pEditID");
    m_pCmbLoad = new QComboBox(page);
    m_pCmbLoad->setObjectName(QStringLiteral("m_pCmbLoad"));
    m_pCmbLoad->setEditable(false);
    TextLabel2 = KDSNewSetupFormLabel(page, "TextLabel2", "Load increment:");
    m_pEditFactor = KDSNewSetupFormEdit(page, "m_pEditFactor");
    TextLabel3 = KDSNewSetupFormLabel(page, "TextLabel3", "Max. load:");
    m_pEditLoad = KDSNewSetupFormEdit(page, "m_pEditLoad");
    gridLayout->addWidget(TextLabel1, 0, 0);
    gridLayout->addWidget(m_pEditID, 0, 1);
    gridLayout->addWidget(m_pCmbLoad, 0, 2);
    gridLayout->addWidget(TextLabel2, 1, 0);
    gridLayout->addWidget(m_pEditFactor, 1, 1);
    gridLayout->addWidget(TextLabel3, 2, 0);
    gridLayout->addWidget(m_pEditLoad, 2, 1);
    // The displacement row is built only when both out-pointers are given, which only the cyclic
    // form does.
    if (dispLabel && dispEdit) {
        *dispLabel = KDSNewSetupFormLabel(page, "TextLabel1_2", "Max. displacement:");
        *dispEdit = KDSNewSetupFormEdit(page, "m_pEditDisp");
        gridLayout->addWidget(*dispLabel, 3, 0);
        gridLayout->addWidget(*dispEdit, 3, 1);
    }
    gridLayout->setColumnStretch(1, 1);
    gridLayout->setColumnStretch(2, 3);
    vboxLayout->addLayout(gridLayout);

    m_pBtnAdd = KDSAddSetupButtonRow(page, vboxLayout, "hboxLayout", "Add to list", &hboxLayout, &spacer);

    m_pLVDefs = new QTreeWidget(page);
    m_pLVDefs->setObjectName(QStringLiteral("m_pLVDefs"));
    m_pLVDefs->setRootIsDecorated(false);
    vboxLayout->addWidget(m_pLVDefs);

    QWidget::setTabOrder(m_pEditID, m_pCmbLoad);
    QWidget::setTabOrder(m_pCmbLoad, m_pEditFactor);
    QWidget::setTabOrder(m_pEditFactor, m_pEditLoad);
    // When there is a displacement field, it goes between the maximum load and the add button in
    // the tab order.
    QWidget* beforeAdd = m_pEditLoad;
    if (dispEdit) {
        QWidget::setTabOrder(m_pEditLoad, *dispEdit);
        beforeAdd = *dispEdit;
    }
    QWidget::setTabOrder(beforeAdd, m_pBtnAdd);
    QWidget::setTabOrder(m_pBtnAdd, m_pLVDefs);
}

void KDSSetupStaticPage::setupUi(QWidget* page) {
    SetupLoadStepForm(page, "KDSSetupStaticPage", "Static Definition", nullptr, nullptr);
}

void KDSSetupCyclicPage::setupUi(QWidget* page) {
    SetupLoadStepForm(page, "KDSSetupCyclicPage", "Cyclic definition", &TextLabel1_2, &m_pEditDisp);
}

}  // namespace Ui

// Every pointer stays null until InitPage.
KDSSetupLoadSteps::KDSSetupLoadSteps(QWidget* parent, Qt::WindowFlags flags, KDSWizardStep step)
    : KDSSetupPage(parent, flags, step),
      m_pForm(nullptr),
      m_pEditDisp(nullptr),
      m_pRealValidator(nullptr),
      m_pIdValidator(nullptr) {}

// The carrier's storage goes; its records belong to the set-up they were
// handed to.
KDSSetupLoadSteps::~KDSSetupLoadSteps() {}

void KDSSetupLoadSteps::InitPage(Ui::KDSSetupStaticPage& form, QLineEdit* disp) {
    m_pForm = &form;
    m_pEditDisp = disp;
    m_carrier.SetSize(0);

    QStringList headers;
    // The header count follows the field count, so each row's columns line up with GetColumnEdit.
    headers << QStringLiteral("Load case") << QStringLiteral("Factor") << QStringLiteral("Max load");
    if (m_pEditDisp) headers << QStringLiteral("Max displacement");
    QTreeWidget* list = form.m_pLVDefs;
    list->setColumnCount(headers.size());
    list->setHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column) list->resizeColumnToContents(column);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->clear();

    // ShowHelp deletes the help label and nulls form.m_pLblHelp when the help has no text for this
    // step.
    ShowHelp(form.m_pLblHelp);

    // One double validator serves all real-valued fields and an int validator serves the ID field;
    // both are parented to the page.
    m_pRealValidator = new QDoubleValidator(this);
    form.m_pEditFactor->setValidator(m_pRealValidator);
    form.m_pEditLoad->setValidator(m_pRealValidator);
    if (m_pEditDisp) m_pEditDisp->setValidator(m_pRealValidator);
    KDSFitNumberField(form.m_pEditFactor);
    KDSFitNumberField(form.m_pEditLoad);
    if (m_pEditDisp) KDSFitNumberField(m_pEditDisp);
    m_pIdValidator = new QIntValidator(this);
    form.m_pEditID->setValidator(m_pIdValidator);

    // The page starts invalid until a row is added or loaded.
    UpdateLoadCases();
    EmitValidated(false);

    // These are connected after the first UpdateLoadCases, so the ID written by that call does not
    // yet run SlotEditChanged.
    connect(form.m_pBtnAdd, SIGNAL(clicked()), this, SLOT(SlotAddToList()));
    // Choosing a load case copies its ID into the field, and typing an ID selects the matching
    // combo item. The selection is made with setCurrentIndex, which does not emit activated, so
    // the two slots do not call each other in turn.
    connect(form.m_pCmbLoad, SIGNAL(activated(const QString&)), this, SLOT(SlotComboChanged(const QString&)));
    connect(form.m_pEditID, SIGNAL(textChanged(const QString&)), this, SLOT(SlotEditChanged(const QString&)));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(slot_CustomContextMenuRequested(const QPoint&)));
}

QWidget* KDSSetupLoadSteps::GetRowList() const { return m_pForm ? m_pForm->m_pLVDefs : nullptr; }

// Column 3 exists only on the cyclic page; on the static page GetNumColumns stops the loops at
// column 2, so the default is not reached.
QLineEdit* KDSSetupLoadSteps::GetColumnEdit(int column) const {
    switch (column) {
        case 0: return m_pForm->m_pEditID;
        case 1: return m_pForm->m_pEditFactor;
        case 2: return m_pForm->m_pEditLoad;
        default: return m_pEditDisp;
    }
}

VTbool KDSSetupLoadSteps::HasRows() const { return m_pForm && m_pForm->m_pLVDefs->topLevelItemCount() > 0; }

void KDSSetupLoadSteps::UpdateLoadCases() {
    FillLoadCaseCombo(m_pForm->m_pCmbLoad);
    // The field takes the ID of the combo's first item; an empty combo leaves the field as it was.
    SlotComboChanged(m_pForm->m_pCmbLoad->currentText());
}

void KDSSetupLoadSteps::SlotComboChanged(const QString& text) { TakeComboChoice(m_pForm->m_pEditID, text); }

void KDSSetupLoadSteps::SlotEditChanged(const QString& text) { SelectComboItemOfId(m_pForm->m_pCmbLoad, text); }

void KDSSetupLoadSteps::SlotAddToList() {
    QStringList cells;
    // Any empty field aborts the whole row, with nothing added and nothing emitted. Example: "5",
    // "0.1" and "2" on the static page give one row, which GetLoadDefinitions later reads as id 5,
    // increment 0.1 and maximum 2.
    for (int column = 0; column < GetNumColumns(); ++column) {
        const QString text = GetColumnEdit(column)->text();
        if (text.isEmpty()) return;
        cells << text;
    }
    QTreeWidget* list = m_pForm->m_pLVDefs;
    list->addTopLevelItem(new QTreeWidgetItem(cells));
    EmitValidated(true);
}

void KDSSetupLoadSteps::SlotDeleteCurrentItem() {
    RemoveCurrentRow(m_pForm->m_pLVDefs);
}

bool KDSSetupLoadSteps::SetLoadDefinitions(const KDSLoadDefinitionList& definitions) {
    QTreeWidget* list = m_pForm->m_pLVDefs;
    // The list and the carrier are emptied before the empty check, so an empty input still clears
    // the list.
    list->clear();
    m_carrier.SetSize(0);
    if (definitions.GetNumItems() == 0) return false;
    for (int i = 0; i < definitions.GetNumItems(); ++i) {
        const KDSLoadDefinition* definition = definitions.GetAt(i);
        // Null entries are skipped.
        if (!definition) continue;
        QStringList cells;
        // Reals go through FormatReal, so 0.1f is shown as "0.1".
        cells << QString::number(definition->m_loadCaseId) << FormatReal(definition->m_loadIncrement)
              << FormatReal(definition->m_maxLoad);
        if (m_pEditDisp) cells << FormatReal(definition->m_maxDisplacement);
        list->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    EmitValidated(true);
    return true;
}

KDSLoadDefinitionList& KDSSetupLoadSteps::GetLoadDefinitions() {
    // The carrier is reset without deleting its entries, which belong to whoever took them; each
    // call creates a new set of records.
    m_carrier.SetSize(0);
    QTreeWidget* list = m_pForm->m_pLVDefs;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        KDSLoadDefinition* definition = new KDSLoadDefinition;
        // Text that does not parse becomes 0; for example, an empty ID cell gives 0.
        definition->m_loadCaseId = ParseInt(item->text(0));
        definition->m_loadIncrement = ParseReal(item->text(1));
        definition->m_maxLoad = ParseReal(item->text(2));
        if (m_pEditDisp) definition->m_maxDisplacement = ParseReal(item->text(3));
        // A failed Add leaves the record unowned, so it is deleted.
        if (m_carrier.Add(definition) < 0) delete definition;
    }
    return m_carrier;
}

void KDSSetupLoadSteps::Clear() {
    m_carrier.SetSize(0);
    // The fields are cleared column by column; the combo keeps its load cases.
    for (int column = 0; column < GetNumColumns(); ++column) GetColumnEdit(column)->clear();
    m_pForm->m_pLVDefs->clear();
    EmitValidated(false);
}

KDSSetupStatic::KDSSetupStatic(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupLoadSteps(parent, flags, StepStatic) {
    // setupUi must come first, since InitPage reads the form's widgets.
    m_form.setupUi(this);
    InitPage(m_form, nullptr);
}

KDSSetupCyclic::KDSSetupCyclic(QWidget* parent, Qt::WindowFlags flags)
    : KDSSetupLoadSteps(parent, flags, StepCyclic) {
    m_form.setupUi(this);
    InitPage(m_form, m_form.m_pEditDisp);
}
