/*
 * Runs a dialog in which the user builds a Pelar analysis setup on three tabs (static, cyclic,
 * dynamic) from a header text, a control node with its DOF, and stacked step pages. The pages
 * report their state through Validated; that sets the check marks and lets UpdateButtons enable
 * Generate and Save together. BuildDefinition gathers the header, node and pages into a new
 * KDSPelarAnalysisDefinition. Generate turns it into control file text for the main window's Pelar
 * analysis control, Save writes it to a .pfs file, and Load reads such a file back into the fields
 * and pages. The pick button arms a mode in which SetPickedNode copies the current frame set's
 * master node into the node field once.
 */
#include "KDSPelarControlFileGeneratorDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "KDSAnalysisControl.h"
#include "KDSAnalysisHeading.h"
#include "KDSApplication.h"
#include "KDSControlFileTextGenerator.h"
#include "KDSDampRatio.h"
#include "KDSDialogService.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSQStringToVTString.h"
#include "KDSSetupDynDamping.h"
#include "KDSSetupDynDuration.h"
#include "KDSSetupDynLoadHist.h"
#include "KDSSetupDynTimeHist.h"
#include "KDSSetupLoadSteps.h"
#include "KDSSignalBlocker.h"
#include "KDSTimeHistories.h"
#include "KDSWizardHelp.h"

namespace {

// ShowMark shows one of these two pictures on a step's label and records which one is showing.
const char kCheckedPicture[] = ":/checked.png";
const char kUncheckedPicture[] = ":/unchecked.png";
// Used by both the save and the load file dialog; SlotSaveInput appends the extension itself when
// the name lacks it.
const char kSetupFilter[] = "Pelar Setup Files (*.pfs)";

// Every string in the dialog is translated under one context, the dialog's class name.
QString TrGenerator(const char* text) {
    return QCoreApplication::translate("KDSPelarControlFileGeneratorDialog", text);
}

// A step's row on a tab: the indicator label and, beside it, the widget
// that names the step.
QLabel* AddStepRow(QGroupBox* group, QGridLayout* grid, int row, const char* name, QWidget* text) {
    // Column 0 holds the indicator, fixed at 20 by 20 pixels with its pixmap scaled to fit. Column
    // 1 holds the widget naming the step, and that column stretches.
    QLabel* indicator = new QLabel(group);
    indicator->setObjectName(QString::fromLatin1(name));
    indicator->setFixedSize(20, 20);
    indicator->setScaledContents(true);
    grid->addWidget(indicator, row, 0);
    grid->addWidget(text, row, 1);
    return indicator;
}

// For a plain step, the translated text goes into an unwrapped label, which then takes column 1
// through the overload above.
QLabel* AddStepRow(QGroupBox* group, QGridLayout* grid, int row, const char* name, const char* text) {
    QLabel* label = new QLabel(TrGenerator(text), group);
    label->setWordWrap(false);
    return AddStepRow(group, grid, row, name, label);
}

QRadioButton* NewStepButton(QGroupBox* group, const char* name, const char* text) {
    QRadioButton* button = new QRadioButton(TrGenerator(text), group);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A tab with its "To do" group box.
QGroupBox* NewStepGroup(QTabWidget* tabs, QWidget** tab, const char* tabName, const char* tabTitle,
                        const char* groupName, const char* groupTitle, QGridLayout** grid) {
    *tab = new QWidget();
    (*tab)->setObjectName(QString::fromLatin1(tabName));
    QVBoxLayout* layout = new QVBoxLayout(*tab);
    QGroupBox* group = new QGroupBox(TrGenerator(groupTitle), *tab);
    group->setObjectName(QString::fromLatin1(groupName));
    *grid = new QGridLayout(group);
    (*grid)->setColumnStretch(1, 1);
    layout->addWidget(group);
    // The stretch under the group box keeps the group at the top of the tab.
    layout->addStretch();
    // Tabs get their index in call order: static 0, cyclic 1, dynamic 2. m_currentKind, KindPage
    // and GetCurrentAnalysisType all rely on that order.
    tabs->addTab(*tab, TrGenerator(tabTitle));
    return group;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* text) {
    QPushButton* button = new QPushButton(TrGenerator(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

namespace Ui {

void KDSPelarControlFileGeneratorDialog_base::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("KDSPelarControlFileGeneratorDialog"));
    dialog->setWindowTitle(TrGenerator("Pelar Control File Generator"));
    dialog->resize(591, 576);
    dialog->setSizeGripEnabled(true);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_pAnalysisTab = new QTabWidget(dialog);
    m_pAnalysisTab->setObjectName(QStringLiteral("m_pAnalysisTab"));
    QGridLayout* grid = nullptr;
    // The one grid pointer is overwritten by each NewStepGroup call, so each block of rows below
    // fills the grid of the tab made just before it.
    m_pBGStatic = NewStepGroup(m_pAnalysisTab, &tab1, "tab1", "Static", "m_pBGStatic", "To do : ", &grid);
    m_pLblStaticHeaderControl =
        AddStepRow(m_pBGStatic, grid, 0, "m_pLblStaticHeaderControl", "Header and control node");
    m_pLblStatic = AddStepRow(m_pBGStatic, grid, 1, "m_pLblStatic", "Static analysis setup");
    m_pBGCyclic = NewStepGroup(m_pAnalysisTab, &tab2, "tab2", "Cyclic", "m_pBGCyclic", "To do : ", &grid);
    m_pLblCyclicHeaderControl =
        AddStepRow(m_pBGCyclic, grid, 0, "m_pLblCyclicHeaderControl", "Header and control node");
    m_pLblCyclic = AddStepRow(m_pBGCyclic, grid, 1, "m_pLblCyclic", "Cyclic analysis setup");
    m_pBGDynamic = NewStepGroup(m_pAnalysisTab, &tab3, "tab3", "Dynamic", "m_pBGDynamic", "To do :", &grid);
    m_pLblSimLengthHeaderControl =
        AddStepRow(m_pBGDynamic, grid, 0, "m_pLblSimLengthHeaderControl", "Header and control node");
    m_rbDynDuration = NewStepButton(m_pBGDynamic, "m_rbDynDuration", "Simulation length");
    // The four radio buttons share the dynamic group box as their parent, so only one of them can
    // be checked. Simulation length starts checked, and ClearPages returns the group to it.
    m_rbDynDuration->setChecked(true);
    m_pLblSimLength = AddStepRow(m_pBGDynamic, grid, 1, "m_pLblSimLength", m_rbDynDuration);
    m_rbDynHistory = NewStepButton(m_pBGDynamic, "m_rbDynHistory", "Define time histories");
    m_pLblTimeHist = AddStepRow(m_pBGDynamic, grid, 2, "m_pLblTimeHist", m_rbDynHistory);
    m_rbDynLoad = NewStepButton(m_pBGDynamic, "m_rbDynLoad", "Assign loads to time histories");
    m_pLblLoadHist = AddStepRow(m_pBGDynamic, grid, 3, "m_pLblLoadHist", m_rbDynLoad);
    m_rbDynDamping = NewStepButton(m_pBGDynamic, "m_rbDynDamping", "Define damping");
    m_pLblDamping = AddStepRow(m_pBGDynamic, grid, 4, "m_pLblDamping", m_rbDynDamping);
    // The constructor later moves the tab widget back to index 0 to match m_currentKind.
    m_pAnalysisTab->setCurrentIndex(2);

    ButtonGroup1 = new QGroupBox(TrGenerator("Header "), dialog);
    ButtonGroup1->setObjectName(QStringLiteral("ButtonGroup1"));
    QVBoxLayout* headerLayout = new QVBoxLayout(ButtonGroup1);
    m_pLabelGeneralHelp = new QLabel(ButtonGroup1);
    m_pLabelGeneralHelp->setObjectName(QStringLiteral("m_pLabelGeneralHelp"));
    m_pLabelGeneralHelp->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabelGeneralHelp->setWordWrap(false);
    m_pEditHeader = new QTextEdit(ButtonGroup1);
    m_pEditHeader->setObjectName(QStringLiteral("m_pEditHeader"));
    // Only plain text is taken, because the heading is read back with toPlainText.
    m_pEditHeader->setAcceptRichText(false);
    // Tab moves on to the control node, as in the other fields.
    m_pEditHeader->setTabChangesFocus(true);
    headerLayout->addWidget(m_pLabelGeneralHelp);
    headerLayout->addWidget(m_pEditHeader);

    GroupBox8 = new QGroupBox(TrGenerator("Control node"), dialog);
    GroupBox8->setObjectName(QStringLiteral("GroupBox8"));
    QGridLayout* nodeGrid = new QGridLayout(GroupBox8);
    textLabel1 = new QLabel(TrGenerator("Node ID: "), GroupBox8);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    m_pEditNodeID = new QLineEdit(GroupBox8);
    m_pEditNodeID->setObjectName(QStringLiteral("m_pEditNodeID"));
    m_pBtnPick = new QPushButton(GroupBox8);
    m_pBtnPick->setObjectName(QStringLiteral("m_pBtnPick"));
    m_pBtnPick->setIcon(QIcon(QStringLiteral(":/pick.png")));
    m_pBtnPick->setToolTip(TrGenerator("Pick from model"));
    // The checked state is the picking mode that SlotPickNode copies. Turning off auto-default
    // keeps Return from pressing this button.
    m_pBtnPick->setCheckable(true);
    m_pBtnPick->setAutoDefault(false);
    textLabel2 = new QLabel(TrGenerator("DOF: "), GroupBox8);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    m_pCmbDOF = new QComboBox(GroupBox8);
    m_pCmbDOF->setObjectName(QStringLiteral("m_pCmbDOF"));
    // The DOFs 1 to 6 sit at indices 0 to 5, so LoadControlNode selects a DOF with index dof - 1.
    for (int dof = 1; dof <= 6; ++dof) m_pCmbDOF->addItem(QString::number(dof));
    nodeGrid->addWidget(textLabel1, 0, 0);
    nodeGrid->addWidget(m_pEditNodeID, 0, 1);
    nodeGrid->addWidget(m_pBtnPick, 0, 2);
    nodeGrid->addWidget(textLabel2, 1, 0);
    nodeGrid->addWidget(m_pCmbDOF, 1, 1);

    GroupBox5 = new QGroupBox(TrGenerator("Analysis setup"), dialog);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    QHBoxLayout* setupLayout = new QHBoxLayout(GroupBox5);
    m_pBtnSave = NewButton(GroupBox5, "m_pBtnSave", "Save...");
    m_pBtnLoad = NewButton(GroupBox5, "m_pBtnLoad", "Load...");
    setupLayout->addWidget(m_pBtnSave);
    setupLayout->addWidget(m_pBtnLoad);

    QHBoxLayout* buttonRow = new QHBoxLayout();
    m_pBtnCancel = NewButton(dialog, "m_pBtnCancel", "Cancel");
    m_pBtnGenerate = NewButton(dialog, "m_pBtnGenerate", "Generate");
    buttonRow->addWidget(m_pBtnCancel);
    buttonRow->addStretch();
    buttonRow->addWidget(m_pBtnGenerate);

    m_pGBWidgetContainer = new QGroupBox(TrGenerator("Analysis setup"), dialog);
    m_pGBWidgetContainer->setObjectName(QStringLiteral("m_pGBWidgetContainer"));
    QVBoxLayout* containerLayout = new QVBoxLayout(m_pGBWidgetContainer);
    m_pWStack = new QStackedWidget(m_pGBWidgetContainer);
    m_pWStack->setObjectName(QStringLiteral("m_pWStack"));
    containerLayout->addWidget(m_pWStack);

    gridLayout->addWidget(m_pAnalysisTab, 0, 0);
    gridLayout->addWidget(ButtonGroup1, 1, 0);
    gridLayout->addWidget(GroupBox8, 2, 0);
    // The expanding spacer in row 3 takes the spare height, which pushes the setup buttons and the
    // button row to the bottom.
    gridLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    gridLayout->addWidget(GroupBox5, 4, 0);
    gridLayout->addLayout(buttonRow, 5, 0, 1, 2);
    // The stacked pages fill column 1 across rows 0 to 4, and stretch 1 on that column gives them
    // all the spare width; the button row spans both columns below.
    gridLayout->addWidget(m_pGBWidgetContainer, 0, 1, 5, 1);
    gridLayout->setColumnStretch(1, 1);

    QWidget::setTabOrder(m_pAnalysisTab, m_pEditHeader);
    QWidget::setTabOrder(m_pEditHeader, m_pEditNodeID);
    QWidget::setTabOrder(m_pEditNodeID, m_pBtnPick);
    QWidget::setTabOrder(m_pBtnPick, m_pCmbDOF);
    QWidget::setTabOrder(m_pCmbDOF, m_pBtnSave);
    QWidget::setTabOrder(m_pBtnSave, m_pBtnLoad);
    QWidget::setTabOrder(m_pBtnLoad, m_pBtnCancel);
    QWidget::setTabOrder(m_pBtnCancel, m_pBtnGenerate);
}

}  // namespace Ui

KDSPelarControlFileGeneratorDialog::KDSPelarControlFileGeneratorDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_currentKind(0),
      m_lastValidatedStep(0),
      m_bPickingNode(false),
      m_pStaticPage(nullptr),
      m_pCyclicPage(nullptr),
      m_pSimLengthPage(nullptr),
      m_pTimeHistPage(nullptr),
      m_pLoadHistPage(nullptr),
      m_pDampingPage(nullptr) {
    // setupUi must run first, because it creates m_pWStack, which receives the pages below.
    setupUi(this);

    // Each page has the dialog as its Qt parent, so the pages are deleted with the dialog.
    m_pStaticPage = new KDSSetupStatic(this);
    m_pCyclicPage = new KDSSetupCyclic(this);
    m_pSimLengthPage = new KDSSetupDynDuration(this);
    m_pTimeHistPage = new KDSSetupDynTimeHist(this);
    m_pLoadHistPage = new KDSSetupDynLoadHist(this);
    m_pDampingPage = new KDSSetupDynDamping(this);
    for (QWidget* page : {static_cast<QWidget*>(m_pStaticPage), static_cast<QWidget*>(m_pCyclicPage),
                          static_cast<QWidget*>(m_pSimLengthPage), static_cast<QWidget*>(m_pTimeHistPage),
                          static_cast<QWidget*>(m_pLoadHistPage), static_cast<QWidget*>(m_pDampingPage)})
        m_pWStack->addWidget(page);

    // This runs before any connection is made below, so nothing the pages do while clearing
    // reaches the dialog's slots.
    ClearPages();

    {
        // setupUi left the tabs at index 2; moving to 0 here matches m_currentKind 0 and the
        // static page shown just below.
        KDSSignalBlocker blocker(m_pAnalysisTab);
        m_pAnalysisTab->setCurrentIndex(0);
    }
    m_currentKind = 0;
    m_pWStack->setCurrentWidget(m_pStaticPage);
    m_lastValidatedStep = 0;
    // Both buttons stay disabled until UpdateButtons finds a complete setup for the step validated
    // last.
    m_pBtnGenerate->setEnabled(false);
    m_pBtnSave->setEnabled(false);
    m_bPickingNode = false;
    m_lastSetupFile.clear();

    KDSApplication* application = KDSGetApplication();
    // The help label is filled only when there is an application and a wizard help that has a
    // GENERAL_INFO text that is not blank; otherwise the label stays empty.
    if (KDSWizardHelp* help = application ? application->GetWizardHelp() : nullptr) {
        VTString text;
        if (help->GetText("GENERAL_INFO", text) && !QString::fromLatin1(text.GetStr()).trimmed().isEmpty())
            m_pLabelGeneralHelp->setText(QString::fromLatin1(text.GetStr()));
    }

    connect(m_pAnalysisTab, SIGNAL(currentChanged(int)), this, SLOT(SlotAnalysisTabChanged(int)));
    // Choosing any dynamic step shows that step's page in the stack.
    for (QRadioButton* button : {m_rbDynDuration, m_rbDynHistory, m_rbDynLoad, m_rbDynDamping})
        connect(button, SIGNAL(clicked()), this, SLOT(slot_DynamicStepChanged()));
    // Each of the six pages reports its validity to SlotItemValidated, which sets that step's
    // mark.
    for (QWidget* page : {static_cast<QWidget*>(m_pStaticPage), static_cast<QWidget*>(m_pCyclicPage),
                          static_cast<QWidget*>(m_pSimLengthPage), static_cast<QWidget*>(m_pTimeHistPage),
                          static_cast<QWidget*>(m_pLoadHistPage), static_cast<QWidget*>(m_pDampingPage)})
        connect(page, SIGNAL(Validated(KDSWizardStep, VTbool)), this, SLOT(SlotItemValidated(KDSWizardStep, VTbool)));
    // The header editor and the node field both recheck the header; textChanged of QTextEdit
    // carries no argument, so it uses the overload without one.
    connect(m_pEditHeader, SIGNAL(textChanged()), this, SLOT(SlotHeaderChanged()));
    connect(m_pEditNodeID, SIGNAL(textChanged(const QString&)), this, SLOT(SlotHeaderChanged(const QString&)));
    // A loaded DOF outside 1 to 6 leaves the box without a choice; choosing
    // one makes the control node complete again.
    connect(m_pCmbDOF, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotHeaderChanged()));
    connect(m_pBtnSave, SIGNAL(clicked()), this, SLOT(SlotSaveInput()));
    connect(m_pBtnLoad, SIGNAL(clicked()), this, SLOT(SlotLoadInput()));
    connect(m_pBtnGenerate, SIGNAL(clicked()), this, SLOT(SlotGenerateControlFile()));
    connect(m_pBtnCancel, SIGNAL(clicked()), this, SLOT(close()));
    connect(m_pBtnPick, SIGNAL(clicked()), this, SLOT(SlotPickNode()));

    // Damping starts out checked. UpdateButtons never asks the damping page for rows, so a dynamic
    // setup is complete without damping.
    ShowMark(m_pLblDamping, true);
    for (QLabel* label : {m_pLblStatic, m_pLblCyclic, m_pLblSimLength, m_pLblTimeHist, m_pLblLoadHist,
                          m_pLblStaticHeaderControl, m_pLblCyclicHeaderControl, m_pLblSimLengthHeaderControl})
        ShowMark(label, false);
}

KDSPelarControlFileGeneratorDialog::~KDSPelarControlFileGeneratorDialog() {}

// A null label does nothing; StepIndicator returns null for steps it doesn't know.
void KDSPelarControlFileGeneratorDialog::ShowMark(QLabel* label, bool checked) {
    if (!label) return;
    const char* picture = checked ? kCheckedPicture : kUncheckedPicture;
    label->setPixmap(QPixmap(QString::fromLatin1(picture)));
    // The picture's name, for who asks which mark shows.
    label->setProperty("markPicture", QString::fromLatin1(picture));
}

// Maps a wizard step to its mark. The header-and-control marks are not here, because
// SlotHeaderChanged sets them; any other step gives null.
QLabel* KDSPelarControlFileGeneratorDialog::StepIndicator(int step) const {
    switch (step) {
        case StepCyclic: return m_pLblCyclic;
        case StepStatic: return m_pLblStatic;
        case StepDynDamping: return m_pLblDamping;
        case StepDynDuration: return m_pLblSimLength;
        case StepDynLoadHist: return m_pLblLoadHist;
        case StepDynTimeHist: return m_pLblTimeHist;
    }
    return nullptr;
}

// The kind is the tab index, and the dynamic kind shows the simulation-length page, its first
// step. Any other kind gives null, and callers then leave the stack as it is.
QWidget* KDSPelarControlFileGeneratorDialog::KindPage(int kind) const {
    switch (kind) {
        case 0: return m_pStaticPage;
        case 1: return m_pCyclicPage;
        case 2: return m_pSimLengthPage;
    }
    return nullptr;
}

// Empties all six pages whatever the current kind and selects the first dynamic step again. The
// header, node and DOF fields are left unchanged.
void KDSPelarControlFileGeneratorDialog::ClearPages() {
    m_pCyclicPage->Clear();
    m_pStaticPage->Clear();
    m_pDampingPage->Clear();
    m_pSimLengthPage->Clear();
    m_pLoadHistPage->Clear();
    m_pTimeHistPage->Clear();
    m_rbDynDuration->setChecked(true);
}

// The static and cyclic pages get fresh load cases. slot_DynamicStepChanged, which runs after the
// radio reset, would switch to the simulation-length page, so the current kind's page is shown
// again at the end.
void KDSPelarControlFileGeneratorDialog::Refresh() {
    ClearPages();
    m_pStaticPage->UpdateLoadCases();
    m_pCyclicPage->UpdateLoadCases();
    slot_DynamicStepChanged();
    if (QWidget* page = KindPage(m_currentKind)) m_pWStack->setCurrentWidget(page);
}

// Both the load-history page and the damping page are refreshed on every step change, whichever
// step is chosen. Only one radio can be checked, so exactly one branch shows its page.
void KDSPelarControlFileGeneratorDialog::slot_DynamicStepChanged() {
    m_pLoadHistPage->UpdateLists();
    m_pDampingPage->UpdateTimeHistories();
    if (m_rbDynDuration->isChecked())
        m_pWStack->setCurrentWidget(m_pSimLengthPage);
    else if (m_rbDynHistory->isChecked())
        m_pWStack->setCurrentWidget(m_pTimeHistPage);
    else if (m_rbDynLoad->isChecked())
        m_pWStack->setCurrentWidget(m_pLoadHistPage);
    else if (m_rbDynDamping->isChecked())
        m_pWStack->setCurrentWidget(m_pDampingPage);
}

// Resetting the tab with signals blocked, and matching the index here, keep this slot from running
// twice. Example: on the cyclic tab (1), clicking Dynamic asks "You have started to define a
// cyclic analysis"; "No" (answer 1) puts tab 1 back. Any other answer clears all pages and
// switches. The question is asked even when nothing has been entered yet.
void KDSPelarControlFileGeneratorDialog::SlotAnalysisTabChanged(int index) {
    if (index == m_currentKind) return;
    static const char* const kKindNames[] = {"static", "cyclic", "dynamic"};
    const char* kind = m_currentKind >= 0 && m_currentKind <= 2 ? kKindNames[m_currentKind] : "";
    const QString question = QStringLiteral("You have started to define a ") + QString::fromLatin1(kind) +
                             QStringLiteral(" analysis. \n Do you want to abort this?");
    const int answer = KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING, QStringLiteral("Abort?"),
                                                             question, QStringList() << "Yes" << "No", 0);
    if (answer == 1) {
        KDSSignalBlocker blocker(m_pAnalysisTab);
        m_pAnalysisTab->setCurrentIndex(m_currentKind);
        return;
    }
    ClearPages();
    ShowAnalysisPage(index);
}

// m_currentKind takes the index even when KindPage knows no page for it; the stack is then left
// unchanged.
void KDSPelarControlFileGeneratorDialog::ShowAnalysisPage(int index) {
    m_currentKind = index;
    if (QWidget* page = KindPage(index)) m_pWStack->setCurrentWidget(page);
}

// Remembers which step reported last, because UpdateButtons judges completeness only for the kind
// that step belongs to.
void KDSPelarControlFileGeneratorDialog::SlotItemValidated(KDSWizardStep step, VTbool valid) {
    m_lastValidatedStep = step;
    if (QLabel* indicator = StepIndicator(step)) ShowMark(indicator, valid);
    UpdateButtons();
}

// All three header-and-control marks show the same result, since the header, node and DOF are
// shared by every kind.
void KDSPelarControlFileGeneratorDialog::SlotHeaderChanged(const QString& text) {
    (void)text;
    const bool valid = IsHeaderValid();
    for (QLabel* label : {m_pLblStaticHeaderControl, m_pLblCyclicHeaderControl, m_pLblSimLengthHeaderControl})
        ShowMark(label, valid);
    UpdateButtons();
}

void KDSPelarControlFileGeneratorDialog::SlotHeaderChanged() { SlotHeaderChanged(QString()); }

// Index -1, which is left by a loaded DOF outside 1 to 6, gives 0, and IsHeaderValid treats 0 as
// no DOF. Otherwise the item text is parsed, so "3" gives 3.
int KDSPelarControlFileGeneratorDialog::GetControlDof() const {
    if (m_pCmbDOF->currentIndex() < 0) return 0;
    return KDSSetupPage::ParseInt(m_pCmbDOF->currentText());
}

// Needs a heading that is not empty (whitespace alone counts), a node field that is not empty and
// parses to a non-zero value, and a chosen DOF. A node "0" fails.
bool KDSPelarControlFileGeneratorDialog::IsHeaderValid() const {
    const QString node = m_pEditNodeID->text();
    return !m_pEditHeader->toPlainText().isEmpty() && !node.isEmpty() && KDSSetupPage::ParseInt(node) != 0 &&
           GetControlDof() != 0;
}

// Both buttons are disabled first and enabled together only when the kind of the last validated
// step is complete. For dynamic that takes simulation-length rows, a time history,
// load-versus-history rows and a valid header.
void KDSPelarControlFileGeneratorDialog::UpdateButtons() {
    m_pBtnGenerate->setEnabled(false);
    m_pBtnSave->setEnabled(false);
    bool complete = false;
    switch (m_lastValidatedStep) {
        case StepStatic: complete = m_pStaticPage->HasRows() && IsHeaderValid(); break;
        case StepCyclic: complete = m_pCyclicPage->HasRows() && IsHeaderValid(); break;
        case StepDynDamping:
        case StepDynDuration:
        case StepDynLoadHist:
        case StepDynTimeHist:
            complete = m_pSimLengthPage->HasRows() && m_pTimeHistPage->HasTimeHistory() &&
                       m_pLoadHistPage->HasRows() && IsHeaderValid();
            break;
        default: break;
    }
    if (!complete) return;
    m_pBtnGenerate->setEnabled(true);
    m_pBtnSave->setEnabled(true);
}

// The tab order and the type numbers differ: kind 1 (cyclic) gives TYPE_CYCLIC 3 and kind 2 gives
// TYPE_DYNAMIC 2.
int KDSPelarControlFileGeneratorDialog::GetCurrentAnalysisType() {
    switch (m_currentKind) {
        case 0: return KDSPelarAnalysisControlDef::TYPE_STATIC;
        case 1: return KDSPelarAnalysisControlDef::TYPE_CYCLIC;
        case 2: return KDSPelarAnalysisControlDef::TYPE_DYNAMIC;
    }
    return KDSPelarAnalysisControlDef::TYPE_NONE;
}

// Returns a new definition that the caller deletes, as both Generate and Save do. The heading and
// the module "Pelar" go in for every kind.
KDSPelarAnalysisDefinition* KDSPelarControlFileGeneratorDialog::BuildDefinition() {
    KDSPelarAnalysisDefinition* definition = new KDSPelarAnalysisDefinition;
    KDSPelarAnalysisControlDef* control = new KDSPelarAnalysisControlDef;
    const int nodeId = KDSSetupPage::ParseInt(m_pEditNodeID->text());
    KDSAnalysisHeading* heading = new KDSAnalysisHeading;
    heading->m_heading = KDSQStringToVTString(m_pEditHeader->toPlainText());
    control->m_analysisModule = "Pelar";
    // The static and cyclic pages share KDSSetupLoadSteps, so one path fills load definitions from
    // whichever page the kind selects.
    if (m_currentKind == 0 || m_currentKind == 1) {
        KDSSetupLoadSteps* page = m_currentKind == 0 ? static_cast<KDSSetupLoadSteps*>(m_pStaticPage)
                                                     : static_cast<KDSSetupLoadSteps*>(m_pCyclicPage);
        control->AddLoadDefinitions(page->GetLoadDefinitions());
        control->SetControlNode(nodeId);
        control->SetControlDof(GetControlDof());
        control->SetAnalysisType(GetCurrentAnalysisType());
        definition->SetControlDef(control);
        definition->SetHeading(heading);
        return definition;
    }
    // Any kind other than 0 or 1 takes the dynamic path and is always typed TYPE_DYNAMIC here.
    definition->SetHeading(heading);
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_DYNAMIC);
    control->SetControlNode(nodeId);
    control->SetControlDof(GetControlDof());
    control->SetSimLengths(m_pSimLengthPage->GetSimLengths());
    KDSTimeHistories* histories = new KDSTimeHistories;
    histories->SetTimeHistories(&m_pTimeHistPage->GetTimeHistories());
    definition->SetTimeHistories(histories);
    control->SetLoadVsHistories(m_pLoadHistPage->GetLoadHistories());
    definition->SetControlDef(control);
    definition->SetDampRatio(m_pDampingPage->GetDampRatio());
    return definition;
}

// On failure the generator's error is shown in a warning titled with the short application name.
// On success the main window shows its Pelar analysis control, which gets the name head.fem only
// when it has no file name yet, and then the text. The generator and the definition are deleted on
// both paths.
void KDSPelarControlFileGeneratorDialog::SlotGenerateControlFile() {
    KDSPelarAnalysisDefinition* definition = BuildDefinition();
    KDSControlFileTextGenerator* generator = new KDSControlFileTextGenerator;
    VTString text;
    if (!generator->GenerateControlFileText(*definition, text)) {
        VTError error;
        generator->GetError(error, false);
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING,
                                              QString::fromLatin1(KDSGetShortAppName().GetStr()),
                                              QString::fromLatin1(error.GetText(true, 0).GetStr()),
                                              QStringList() << QStringLiteral("OK"), 0);
    } else if (KDSMainWindow* mainWindow = KDSGetMainWindow()) {
        mainWindow->ShowPelarAnalysisControl();
        if (KDSAnalysisControl* control = mainWindow->GetPelarAnalysisControl()) {
            if (control->GetControlFileName().isEmpty())
                control->SetControlFileName(QStringLiteral("head.fem"), false, false, true);
            control->SetControlFileText(QString::fromLatin1(text.GetStr()));
        }
    }
    delete generator;
    delete definition;
}

// The save dialog starts at the last file loaded.
void KDSPelarControlFileGeneratorDialog::SlotSaveInput() {
    QString name = KDSGetDialogService()->GetSaveFileName(this, TrGenerator("Save Analysis Setup"), m_lastSetupFile,
                                                          QString::fromLatin1(kSetupFilter));
    if (name.isEmpty()) return;
    // A name that ends in the extension in any case keeps it.
    if (!name.endsWith(QLatin1String(".pfs"), Qt::CaseInsensitive)) name += QLatin1String(".pfs");
    // Static or cyclic without load rows writes nothing and shows nothing; the dynamic kind has no
    // such check here.
    if (m_currentKind == 0 && !m_pStaticPage->HasRows()) return;
    if (m_currentKind == 1 && !m_pCyclicPage->HasRows()) return;
    KDSPelarAnalysisDefinition* definition = BuildDefinition();
    VTString error;
    if (!definition->WriteFile(KDSQPathToVTString(name), &error)) {
        // The user is told, rather than left to believe the set-up is saved.
        KDSGetDialogService()->ShowMessageBox(
            this, KDSDialogService::WARNING, QString::fromLatin1(KDSGetShortAppName().GetStr()),
            TrGenerator("The analysis setup could not be saved.\n") + QString::fromLatin1(error.GetStr()),
            QStringList() << QStringLiteral("OK"), 0);
    }
    delete definition;
}

// The title and the text are both translated before they are shown, with one OK button.
void KDSPelarControlFileGeneratorDialog::ShowCritical(const char* title, const char* text) {
    KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, TrGenerator(title), TrGenerator(text),
                                          QStringList() << QStringLiteral("OK"), 0);
}

// The name is remembered before any check, so even a file that fails to load becomes the starting
// point of the next save dialog.
void KDSPelarControlFileGeneratorDialog::SlotLoadInput() {
    const QString name = KDSGetDialogService()->GetOpenFileName(this, TrGenerator("Load Analysis Setup"), QString(),
                                                                QString::fromLatin1(kSetupFilter));
    if (name.isEmpty()) return;
    m_lastSetupFile = name;
    if (!QFileInfo::exists(name)) {
        ShowCritical("File doesn't exist", "The file you tried to load does not exist");
        return;
    }
    // The error text is discarded; a read failure gets only the fixed message.
    KDSPelarAnalysisDefinition definition;
    if (!definition.ReadFile(KDSQPathToVTString(name), nullptr)) {
        ShowCritical("Error reading file", "The file could not be read");
        return;
    }
    // The pages are cleared before the control check, so a file without analysis control still
    // leaves them empty, while the header and node keep their values.
    ClearPages();
    const KDSPelarAnalysisControlDef* control = definition.GetControlDef();
    if (!control) {
        ShowCritical("Error in file", "The file is missing critical information.");
        return;
    }
    LoadHeading(definition);
    LoadControlNode(control->GetControlNode(), control->GetControlDof());
    // These tab switches are not signal-blocked. When the file's kind differs from the current
    // one, SlotAnalysisTabChanged asks its question and, on Yes, clears the pages and sets
    // m_currentKind before the rows are filled in. Any other type leaves the tab as it was and the
    // pages cleared.
    switch (control->GetAnalysisType()) {
        case KDSPelarAnalysisControlDef::TYPE_STATIC:
            m_pAnalysisTab->setCurrentIndex(0);
            m_pWStack->setCurrentWidget(m_pStaticPage);
            m_pStaticPage->SetLoadDefinitions(control->GetLoadDefinitions());
            break;
        case KDSPelarAnalysisControlDef::TYPE_CYCLIC:
            m_pAnalysisTab->setCurrentIndex(1);
            m_pWStack->setCurrentWidget(m_pCyclicPage);
            m_pCyclicPage->SetLoadDefinitions(control->GetLoadDefinitions());
            break;
        case KDSPelarAnalysisControlDef::TYPE_DYNAMIC: LoadDynamicPages(definition); break;
        default: break;
    }
}

// A file without a heading packet leaves the editor text unchanged.
void KDSPelarControlFileGeneratorDialog::LoadHeading(const KDSPelarAnalysisDefinition& definition) {
    if (const KDSAnalysisHeading* heading = definition.GetHeading())
        m_pEditHeader->setPlainText(QString::fromLatin1(heading->m_heading.GetStr()));
}

// The node is written as a number, so a stored 0 shows "0", which IsHeaderValid rejects. Example:
// DOF 4 selects index 3.
void KDSPelarControlFileGeneratorDialog::LoadControlNode(int nodeId, int dof) {
    m_pEditNodeID->setText(QString::number(nodeId));
    // A DOF outside 1 to 6 shows no choice, which keeps the control node
    // incomplete until the user chooses one: it never becomes DOF 0 unseen.
    m_pCmbDOF->setCurrentIndex(dof >= 1 && dof <= m_pCmbDOF->count() ? dof - 1 : -1);
}

// Only called when the control definition exists. With no time-histories packet that page stays
// cleared. The damp ratio is passed on as the definition returns it.
void KDSPelarControlFileGeneratorDialog::LoadDynamicPages(const KDSPelarAnalysisDefinition& definition) {
    const KDSPelarAnalysisControlDef* control = definition.GetControlDef();
    m_pAnalysisTab->setCurrentIndex(2);
    m_pWStack->setCurrentWidget(m_pSimLengthPage);
    m_pSimLengthPage->SetSimLengths(control->GetSimLengths());
    if (const KDSTimeHistories* histories = definition.GetTimeHistories())
        m_pTimeHistPage->SetTimeHistories(histories->GetTimeHistories());
    m_pLoadHistPage->SetLoadHistories(control->GetLoadVsHistories());
    m_pDampingPage->SetDampRatio(definition.GetDampRatio());
}

// The pick button's checked state arms or disarms picking; SetPickedNode acts only while it is
// armed.
void KDSPelarControlFileGeneratorDialog::SlotPickNode() { m_bPickingNode = m_pBtnPick->isChecked(); }

// Takes the current frame set's master node, for example 1024 gives "1024", only when one exists.
// Either way picking is disarmed and the button unchecked, so each arming gives at most one pick.
void KDSPelarControlFileGeneratorDialog::SetPickedNode() {
    if (!m_bPickingNode) return;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (frameSet && frameSet->HasMasterElement())
        m_pEditNodeID->setText(QString::asprintf("%d", frameSet->GetMasterNodeId()));
    m_bPickingNode = false;
    m_pBtnPick->setChecked(false);
}

// Hiding the dialog also ends picking, so SetPickedNode does nothing until the button is checked
// again.
void KDSPelarControlFileGeneratorDialog::hideEvent(QHideEvent* event) {
    m_bPickingNode = false;
    m_pBtnPick->setChecked(false);
    QDialog::hideEvent(event);
}
