/*
 * Builds and runs the dialog that turns one tree selection per axis into the eight numbers of a
 * history plot. setupUi lays out one tab per axis through SetupHistoryPlotAxisTab. The constructor
 * connects each axis' tree, ID edit and pick button to its slots, and FillPlotLists fills both
 * trees from the current project. Selecting a tree item calls UpdateAxisWidgets, which relabels
 * and refills the inputs for the item's kind and records that kind in m_iLastKind.
 * ValidateItemIdEdit and SetPickedItem read that recorded kind, not the tree's current item.
 * Update Plot and New Plot both go through CreateOrUpdatePlot, which validates the input, opens a
 * dock if asked, then calls SendPlotCommand.
 */
#include "KDSHistoryPlotDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModulePlot.h"
#include "KDSDialogService.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSPlotManager.h"
#include "KDSProject.h"
#include "KDSTreeWidgetItem.h"
#include "VTOFrameGenerator.h"

namespace {

// These kinds come from GetHistoryPlotItems and are stored in each tree item. The tree headings,
// the input setup, the ID checks, the picking and the validation all branch on them.
const int kKindNode = 1;
const int kKindElement = 2;
const int kKindGlobal = 3;
const int kKindIntegrationPoint = 7;

// The widgets of one axis' tab: the tree above the row of inputs.
void SetupHistoryPlotAxisTab(QWidget* tab, const char* suffix, QTreeWidget*& tree, QLabel*& idLabel,
                             QLineEdit*& idEdit, QLabel*& endLabel, QComboBox*& endCombo, QLabel*& dofLabel,
                             QComboBox*& dofCombo, QPushButton*& pickButton) {
    // Each widget's object name is its member name plus the suffix. For example, "m_pPlotList"
    // with "X" gives "m_pPlotListX", the field the caller passes in by reference.
    const QString s = QString::fromLatin1(suffix);
    QVBoxLayout* layout = new QVBoxLayout(tab);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    tree = new QTreeWidget(tab);
    tree->setObjectName("m_pPlotList" + s);
    layout->addWidget(tree);
    QHBoxLayout* row = new QHBoxLayout();
    row->setSpacing(6);
    idLabel = new QLabel(tab);
    idLabel->setObjectName("m_pTxtID" + s);
    row->addWidget(idLabel);
    idEdit = new QLineEdit(tab);
    idEdit->setObjectName("m_pEditID" + s);
    idEdit->setMinimumWidth(60);
    row->addWidget(idEdit, 1);
    endLabel = new QLabel(tab);
    endLabel->setObjectName("m_pTxtEnd" + s);
    endLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(endLabel);
    endCombo = new QComboBox(tab);
    endCombo->setObjectName("m_pCmbEnd" + s);
    row->addWidget(endCombo);
    dofLabel = new QLabel(tab);
    dofLabel->setObjectName("m_pTxtDOF" + s);
    dofLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(dofLabel);
    dofCombo = new QComboBox(tab);
    dofCombo->setObjectName("m_pCmbDOF" + s);
    row->addWidget(dofCombo);
    pickButton = new QPushButton(tab);
    pickButton->setObjectName("m_pBtnPick" + s);
    // The button is checkable, so PickClicked can read its down state as that axis' pick mode.
    pickButton->setCheckable(true);
    pickButton->setIcon(QIcon(QStringLiteral(":/pick.png")));
    row->addWidget(pickButton);
    layout->addLayout(row);
}

QPushButton* NewHistoryPlotButton(QDialog* dialog, const char* name) {
    QPushButton* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Every "<AXIS>" of the text replaced by the axis name.
QString ForAxis(const char* text, const QString& axisName) {
    // For example, "Please select a node for <AXIS> values.\n" with "Y-axis" gives "Please select
    // a node for Y-axis values.\n".
    return QString::fromLatin1(text).replace(QStringLiteral("<AXIS>"), axisName);
}

}  // namespace

void Ui_KDSHistoryPlotDialog_base::setupUi(QDialog* dialog) {
    // A name given before setupUi is kept; only an unnamed dialog gets this default.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSHistoryPlotDialog_base"));
    dialog->resize(396, 413);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);

    TabWidget2 = new QTabWidget(dialog);
    TabWidget2->setObjectName(QStringLiteral("TabWidget2"));
    // Tabs are created without a parent; addTab below reparents them into the tab widget.
    tab1 = new QWidget();
    tab1->setObjectName(QStringLiteral("tab1"));
    SetupHistoryPlotAxisTab(tab1, "X", m_pPlotListX, m_pTxtIDX, m_pEditIDX, m_pTxtEndX, m_pCmbEndX, m_pTxtDOFX,
                            m_pCmbDOFX, m_pBtnPickX);
    TabWidget2->addTab(tab1, QString());
    tab2 = new QWidget();
    tab2->setObjectName(QStringLiteral("tab2"));
    SetupHistoryPlotAxisTab(tab2, "Y", m_pPlotListY, m_pTxtIDY, m_pEditIDY, m_pTxtEndY, m_pCmbEndY, m_pTxtDOFY,
                            m_pCmbDOFY, m_pBtnPickY);
    TabWidget2->addTab(tab2, QString());
    vboxLayout->addWidget(TabWidget2);

    buttonLayout = new QHBoxLayout();
    buttonLayout->setSpacing(6);
    m_pBtnApply = NewHistoryPlotButton(dialog, "m_pBtnApply");
    m_pBtnApply->setDefault(true);
    m_pBtnApply->setAutoDefault(true);
    m_pBtnApply->setAutoRepeat(true);
    m_pBtnApply->setFocusPolicy(Qt::StrongFocus);
    buttonLayout->addWidget(m_pBtnApply);
    m_pBtnCreate = NewHistoryPlotButton(dialog, "m_pBtnCreate");
    buttonLayout->addWidget(m_pBtnCreate);
    buttonLayout->addStretch();
    m_pBtnClose = NewHistoryPlotButton(dialog, "m_pBtnClose");
    buttonLayout->addWidget(m_pBtnClose);
    vboxLayout->addLayout(buttonLayout);

    // The tab order runs through the X tab's widgets, then the Y tab's, then the three buttons
    // from left to right.
    QWidget::setTabOrder(TabWidget2, m_pPlotListX);
    QWidget::setTabOrder(m_pPlotListX, m_pEditIDX);
    QWidget::setTabOrder(m_pEditIDX, m_pCmbEndX);
    QWidget::setTabOrder(m_pCmbEndX, m_pCmbDOFX);
    QWidget::setTabOrder(m_pCmbDOFX, m_pBtnPickX);
    QWidget::setTabOrder(m_pBtnPickX, m_pPlotListY);
    QWidget::setTabOrder(m_pPlotListY, m_pEditIDY);
    QWidget::setTabOrder(m_pEditIDY, m_pCmbEndY);
    QWidget::setTabOrder(m_pCmbEndY, m_pCmbDOFY);
    QWidget::setTabOrder(m_pCmbDOFY, m_pBtnPickY);
    QWidget::setTabOrder(m_pBtnPickY, m_pBtnApply);
    QWidget::setTabOrder(m_pBtnApply, m_pBtnCreate);
    QWidget::setTabOrder(m_pBtnCreate, m_pBtnClose);

    // Texts are set last, once every widget they touch exists.
    retranslateUi(dialog);
    TabWidget2->setCurrentIndex(0);
}

void Ui_KDSHistoryPlotDialog_base::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QStringLiteral("Create History Plot"));
    TabWidget2->setTabText(TabWidget2->indexOf(tab1), QStringLiteral("&X-Axis"));
    TabWidget2->setTabText(TabWidget2->indexOf(tab2), QStringLiteral("&Y-Axis"));
    // Both axes start with the same texts. UpdateAxisWidgets later replaces the ID, End and DOF
    // label texts for each item kind.
    for (QLabel* label : {m_pTxtIDX, m_pTxtIDY}) label->setText(QStringLiteral("Element ID"));
    for (QLabel* label : {m_pTxtEndX, m_pTxtEndY}) label->setText(QStringLiteral("End"));
    for (QLabel* label : {m_pTxtDOFX, m_pTxtDOFY}) label->setText(QStringLiteral("DOF"));
    for (QPushButton* button : {m_pBtnPickX, m_pBtnPickY}) {
        // The pick buttons show only their icon, and the tooltip carries the text.
        button->setText(QString());
        button->setToolTip(QStringLiteral("Pick from model"));
    }
    m_pBtnApply->setText(QStringLiteral("&Update Plot"));
    m_pBtnCreate->setText(QStringLiteral("&New Plot"));
    m_pBtnClose->setText(QStringLiteral("&Close"));
}

KDSHistoryPlotDialog::KDSHistoryPlotDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bPickX(false),
      m_bPickY(false),
      m_iLastAxis(-1),
      m_pIdValidator(nullptr) {
    // Kind 0 matches none of the kind constants. Until an item is selected on an axis,
    // ValidateItemIdEdit therefore does nothing for it, and SetPickedItem fills nothing.
    m_iLastKind[0] = m_iLastKind[1] = 0;
    m_iLastDOFCount[0] = m_iLastDOFCount[1] = 0;
    setupUi(this);
    // This restores the position saved under the same key the destructor writes to.
    KDSRestoreWidgetPosition(this, QStringLiteral("historyplotdialog"), 200, 200);

    // One validator serves both ID edits. An empty edit is not acceptable input, and ValidateAxis
    // relies on that.
    m_pIdValidator = new QIntValidator(this);
    for (int axis = AXIS_X; axis <= AXIS_Y; ++axis) {
        const AxisWidgets widgets = Axis(axis);
        widgets.idEdit->setValidator(m_pIdValidator);
        widgets.tree->setHeaderLabels(QStringList(QStringLiteral("Available Plots")));
        widgets.tree->setRootIsDecorated(true);
        // The inputs stay disabled until a tree item is selected on the axis.
        SetInputsEnabled(widgets, false);
    }

    // IDs are checked against the project when editing finishes, not at every keystroke.
    connect(m_pEditIDX, SIGNAL(editingFinished()), this, SLOT(slot_ValidateItemIdEditX()));
    connect(m_pEditIDY, SIGNAL(editingFinished()), this, SLOT(slot_ValidateItemIdEditY()));
    connect(m_pPlotListX, SIGNAL(itemSelectionChanged()), this, SLOT(SlotUpdateWidgetsX()));
    connect(m_pPlotListY, SIGNAL(itemSelectionChanged()), this, SLOT(SlotUpdateWidgetsY()));
    connect(m_pBtnPickX, SIGNAL(clicked()), this, SLOT(SlotPickX()));
    connect(m_pBtnPickY, SIGNAL(clicked()), this, SLOT(SlotPickY()));
    connect(m_pBtnCreate, SIGNAL(clicked()), this, SLOT(SlotCreatePlot()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotUpdatePlot()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));

    FillPlotLists();
}

KDSHistoryPlotDialog::~KDSHistoryPlotDialog() { KDSSaveWidgetPosition(this, QStringLiteral("historyplotdialog")); }

// Any axis value other than AXIS_X gets the Y widgets.
KDSHistoryPlotDialog::AxisWidgets KDSHistoryPlotDialog::Axis(int axis) const {
    if (axis == AXIS_X)
        return {m_pPlotListX, m_pTxtIDX, m_pEditIDX, m_pTxtEndX, m_pCmbEndX, m_pTxtDOFX, m_pCmbDOFX, m_pBtnPickX};
    return {m_pPlotListY, m_pTxtIDY, m_pEditIDY, m_pTxtEndY, m_pCmbEndY, m_pTxtDOFY, m_pCmbDOFY, m_pBtnPickY};
}

KDSTreeWidgetItem* KDSHistoryPlotDialog::CurrentItem(int axis) const {
    // This is null when nothing is current or when the current item is not a KDSTreeWidgetItem.
    return dynamic_cast<KDSTreeWidgetItem*>(Axis(axis).tree->currentItem());
}

void KDSHistoryPlotDialog::SetInputsEnabled(const AxisWidgets& widgets, bool enabled) {
    // The pick button is left out, so picking stays available while the inputs are disabled.
    for (QWidget* widget : std::initializer_list<QWidget*>{widgets.idLabel, widgets.idEdit, widgets.endLabel,
                                                           widgets.endCombo, widgets.dofLabel, widgets.dofCombo})
        widget->setEnabled(enabled);
}

void KDSHistoryPlotDialog::FillPlotLists() {
    // Both trees are rebuilt from scratch, so calling this again drops the old items.
    m_pPlotListX->clear();
    m_pPlotListY->clear();
    VTStringArray names;
    VTIntArray ids, kinds, dofCounts;
    KDSProject* project = KDSGetCurrentProject();
    // With no project or a failing query, the trees stay empty, but the inputs below are still
    // cleared.
    if (project && project->GetHistoryPlotItems(names, ids, kinds, dofCounts)) {
        const struct {
            int kind;
            const char* title;
        } headings[] = {{kKindGlobal, "Global"},
                        {kKindElement, "Element"},
                        {kKindNode, "Node"},
                        {kKindIntegrationPoint, "IP-Results"}};
        // Each tree gets its own new item objects, because a tree item belongs to only one tree.
        for (QTreeWidget* tree : {m_pPlotListX, m_pPlotListY}) {
            for (const auto& heading : headings) {
                bool present = false;
                // A heading is added only when at least one item has its kind. For example, kinds
                // {2, 2, 7} give "Element" with two children and "IP-Results" with one, and no
                // "Global" or "Node".
                for (int i = 0; i < kinds.GetNumItems(); ++i) present = present || kinds[i] == heading.kind;
                if (!present) continue;
                KDSTreeWidgetItem* head = new KDSTreeWidgetItem(QString::fromLatin1(heading.title), -1, true, -1, -1);
                tree->addTopLevelItem(head);
                // The four arrays are read in parallel: index i of names, ids, kinds and dofCounts
                // describes one item.
                for (int i = 0; i < kinds.GetNumItems(); ++i)
                    if (kinds[i] == heading.kind)
                        head->addChild(new KDSTreeWidgetItem(QString::fromLatin1(names[i].GetStr()), ids[i], false,
                                                             kinds[i], dofCounts[i]));
            }
        }
    }
    for (int axis = AXIS_X; axis <= AXIS_Y; ++axis) {
        const AxisWidgets widgets = Axis(axis);
        widgets.idEdit->clear();
        widgets.dofCombo->clear();
        widgets.endCombo->clear();
    }
}

void KDSHistoryPlotDialog::UpdateAxisWidgets(KDSTreeWidgetItem* item, int axis) {
    // Only AXIS_X and AXIS_Y are handled; any other axis value is ignored.
    if (!item || (axis != AXIS_X && axis != AXIS_Y)) return;
    const int kind = item->GetKind();
    const int dofCount = item->GetDOFCount();
    // Moving between items of one kind (and DOF count) keeps what was typed.
    if (axis == m_iLastAxis && kind == m_iLastKind[axis] &&
        (kind == kKindIntegrationPoint || dofCount == m_iLastDOFCount[axis]))
        return;
    // The axis is recorded here, so a selection on the other axis in between makes a same-kind
    // selection run the full setup again and clear what was typed.
    m_iLastAxis = axis;
    const AxisWidgets w = Axis(axis);
    // For every kind except integration points, the DOF list is rebuilt, even for an unknown kind.
    if (kind != kKindIntegrationPoint) w.dofCombo->clear();
    const bool known = kind == kKindNode || kind == kKindElement || kind == kKindGlobal || kind == kKindIntegrationPoint;
    // For the four known kinds, all inputs are cleared and enabled. A global item disables them
    // instead, since it takes no ID.
    if (known) {
        w.idEdit->clear();
        w.dofCombo->clear();
        w.endCombo->clear();
        SetInputsEnabled(w, kind != kKindGlobal);
    }
    switch (kind) {
        case kKindNode:
            w.idLabel->setText(QStringLiteral("Node ID:"));
            // Nodes use no end, so End is switched off again after SetInputsEnabled switched it
            // on.
            w.endLabel->setEnabled(false);
            w.endCombo->setEnabled(false);
            // The DOF list runs from 1 to the item's DOF count, with the first entry current. A
            // count of 6 gives "1" to "6" with "1" selected; a count of 0 leaves the list empty
            // and disabled.
            FillNumberCombo(1, dofCount, 0, w.dofCombo);
            break;
        case kKindElement:
            w.idLabel->setText(QStringLiteral("Element ID:"));
            // The End list stays empty until a validated ID or a pick fills it from the chosen
            // element.
            FillNumberCombo(1, dofCount, 0, w.dofCombo);
            break;
        case kKindGlobal:
            w.idLabel->setText(QStringLiteral("Global"));
            break;
        case kKindIntegrationPoint:
            // Sec and Pnt stay empty until an element ID is validated or picked.
            w.idLabel->setText(QStringLiteral("Element ID:"));
            break;
        default:
            break;
    }
    // For integration-point items, the End and DOF inputs stand for section and point.
    w.endLabel->setText(kind == kKindIntegrationPoint ? QStringLiteral("Sec") : QStringLiteral("End"));
    w.dofLabel->setText(kind == kKindIntegrationPoint ? QStringLiteral("Pnt") : QStringLiteral("DOF"));
    // These are recorded for the early return above and for ValidateItemIdEdit and SetPickedItem.
    m_iLastKind[axis] = kind;
    m_iLastDOFCount[axis] = dofCount;
}

void KDSHistoryPlotDialog::FillNumberCombo(int first, int last, int index, QComboBox* combo) {
    if (!combo) return;
    combo->clear();
    // When last is below first, nothing is added. For example, (1, 0) leaves the combo empty and
    // disabled.
    for (int n = first; n <= last; ++n) combo->addItem(QString::number(n));
    combo->setEnabled(combo->count() > 0);
    // An index that does not exist leaves no entry current.
    combo->setCurrentIndex(combo->isEnabled() && index >= 0 && index < combo->count() ? index : -1);
}

void KDSHistoryPlotDialog::SlotUpdateWidgetsX() {
    // A selection that moves to nothing, or to an item that is not a KDSTreeWidgetItem, leaves the
    // inputs as they are.
    if (KDSTreeWidgetItem* item = CurrentItem(AXIS_X)) UpdateAxisWidgets(item, AXIS_X);
}

void KDSHistoryPlotDialog::SlotUpdateWidgetsY() {
    if (KDSTreeWidgetItem* item = CurrentItem(AXIS_Y)) UpdateAxisWidgets(item, AXIS_Y);
}

void KDSHistoryPlotDialog::slot_ValidateItemIdEditX() { ValidateItemIdEdit(AXIS_X); }
void KDSHistoryPlotDialog::slot_ValidateItemIdEditY() { ValidateItemIdEdit(AXIS_Y); }

void KDSHistoryPlotDialog::ValidateItemIdEdit(int axis) {
    const AxisWidgets w = Axis(axis);
    // This uses the kind recorded by the last setup, not the tree's current item.
    const int kind = m_iLastKind[axis];
    if (kind != kKindNode && kind != kKindElement && kind != kKindIntegrationPoint) return;
    // Text that is not a number gives 0, which is then looked up like any other ID.
    const int id = w.idEdit->text().toInt();
    KDSProject* project = KDSGetCurrentProject();
    if (kind == kKindNode) {
        // An ID the project does not know is erased, so ValidateAxis later reports the input as
        // missing.
        if (!project || project->GetNodeIndex(id) == -1) w.idEdit->clear();
        return;
    }
    const int index = project ? project->GetElementIndex(id) : -1;
    if (index == -1) {
        w.idEdit->clear();
        return;
    }
    // The current index is read before FillNumberCombo clears the list, so an end that still
    // exists stays chosen. For example, end 2 stays selected when the new element also has two
    // ends.
    if (kind == kKindElement) {
        int ends = 0;
        // A failing query leaves End empty and disabled.
        if (!project->GetElementEndCount(index, nullptr, &ends)) ends = 0;
        FillNumberCombo(1, ends, w.endCombo->currentIndex(), w.endCombo);
    } else {
        int sections = 0, points = 0;
        // Sections fill the End list and points fill the DOF list, and each keeps its previous
        // position when that position is still in range. A failing query empties both.
        if (!project->GetElementIntegrationInfo(index, &sections, &points)) sections = points = 0;
        FillNumberCombo(1, sections, w.endCombo->currentIndex(), w.endCombo);
        FillNumberCombo(1, points, w.dofCombo->currentIndex(), w.dofCombo);
    }
}

void KDSHistoryPlotDialog::SlotPickX() { PickClicked(AXIS_X); }
void KDSHistoryPlotDialog::SlotPickY() { PickClicked(AXIS_Y); }

void KDSHistoryPlotDialog::PickClicked(int axis) {
    bool& pick = axis == AXIS_X ? m_bPickX : m_bPickY;
    bool& otherPick = axis == AXIS_X ? m_bPickY : m_bPickX;
    // The flag follows the button's checked state, so a second click on a pressed button turns
    // picking off.
    pick = Axis(axis).pickButton->isChecked();
    // The two pick buttons exclude each other.
    if (pick) {
        otherPick = false;
        Axis(axis == AXIS_X ? AXIS_Y : AXIS_X).pickButton->setChecked(false);
    }
}

void KDSHistoryPlotDialog::SetPickedItem() {
    if (!IsPickActive()) return;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // A pick that hit nothing keeps the pick mode.
    if (!frameSet || !frameSet->HasMasterElement()) return;
    // PickClicked leaves at most one flag set, so X is filled only when its flag is set, and Y
    // otherwise.
    const int axis = m_bPickX ? AXIS_X : AXIS_Y;
    const AxisWidgets w = Axis(axis);
    // What gets filled depends on the kind recorded for that axis. A global or unset kind fills
    // nothing but still ends pick mode.
    switch (m_iLastKind[axis]) {
        case kKindElement:
            w.idEdit->setText(QString::number(frameSet->GetMasterElementId()));
            // Picked ends count from 1 and combo indexes from 0, hence the - 1. For example, end 2
            // of 2 gives entries "1" and "2" with index 1 current.
            FillNumberCombo(1, frameSet->GetPickedEndCount(), frameSet->GetPickedElementEnd() - 1, w.endCombo);
            break;
        case kKindNode:
            w.idEdit->setText(QString::number(frameSet->GetMasterNodeId()));
            break;
        case kKindIntegrationPoint:
            w.idEdit->setText(QString::number(frameSet->GetMasterElementId()));
            FillNumberCombo(1, frameSet->GetPickedSectionCount(), frameSet->GetPickedSection() - 1, w.endCombo);
            FillNumberCombo(1, frameSet->GetPickedPointCount(), frameSet->GetPickedPoint() - 1, w.dofCombo);
            break;
        default:
            break;
    }
    // One pick fills one axis; the pick button must be pressed again for another pick.
    EndPickMode();
}

void KDSHistoryPlotDialog::EndPickMode() {
    m_bPickX = m_bPickY = false;
    m_pBtnPickX->setChecked(false);
    m_pBtnPickY->setChecked(false);
}

void KDSHistoryPlotDialog::closeEvent(QCloseEvent* event) {
    // Closing drops any pending pick, so SetPickedItem ignores picks while the dialog is closed.
    EndPickMode();
    QDialog::closeEvent(event);
}

QString KDSHistoryPlotDialog::ValidateAxis(const KDSTreeWidgetItem* item, const QString& axisName,
                                           const QLineEdit* idEdit, const QComboBox* dofCombo,
                                           const QComboBox* endCombo) {
    const int kind = item->GetKind();
    // Kinds outside 1 to 7 count as nothing chosen for this axis.
    if (kind < 1 || kind > 7) return ForAxis("Please specify what to plot along the <AXIS>.\n", axisName);
    if (kind == kKindIntegrationPoint) {
        // An integration-point item needs an accepted ID plus a chosen section and point. Empty
        // lists mean no ID was validated yet, or the element has none.
        if (!idEdit->hasAcceptableInput() || dofCombo->currentText().isEmpty() || endCombo->currentText().isEmpty())
            return ForAxis("Please pick an element and select point and section for <AXIS> values.\n", axisName) +
                   QStringLiteral("Note that if 'Sec' and 'Pnt' are disabled then IP-results don't exist for the "
                                  "selected element.\n");
        return QString();
    }
    // Global items need no ID. Every other kind needs an acceptable ID: nodes get the node text,
    // and all remaining kinds get the element text.
    if (kind != kKindGlobal && !idEdit->hasAcceptableInput())
        return ForAxis(kind == kKindNode ? "Please select a node for <AXIS> values.\n"
                                         : "Please select an element for <AXIS> values.\n",
                       axisName);
    return QString();
}

bool KDSHistoryPlotDialog::ValidateInput(QString& message) const {
    message.clear();
    const KDSTreeWidgetItem* x = CurrentItem(AXIS_X);
    const KDSTreeWidgetItem* y = CurrentItem(AXIS_Y);
    // Messages are gathered for both axes, so every gap shows at once. For example, nothing chosen
    // on X and a node without an ID on Y give two lines.
    if (!x) message += QStringLiteral("Please specify what to plot along the X-axis.\n");
    if (!y) message += QStringLiteral("Please specify what to plot along the Y-axis.\n");
    if (x) message += ValidateAxis(x, QStringLiteral("X-axis"), m_pEditIDX, m_pCmbDOFX, m_pCmbEndX);
    if (y) message += ValidateAxis(y, QStringLiteral("Y-axis"), m_pEditIDY, m_pCmbDOFY, m_pCmbEndY);
    // Trimming drops the final newline, so a complete input leaves an empty message and returns
    // true.
    message = message.trimmed();
    return message.isEmpty();
}

void KDSHistoryPlotDialog::GetAxisValues(int axis, int values[4]) const {
    const KDSTreeWidgetItem* item = CurrentItem(axis);
    const AxisWidgets w = Axis(axis);
    const int kind = item ? item->GetKind() : -1;
    // A missing item gives plot ID -1, which makes SendPlotCommand send nothing.
    values[0] = item ? item->GetPlotID() : -1;
    // Global items carry ID -1. For the rest, an empty edit gives 0.
    values[1] = kind == kKindGlobal ? -1 : w.idEdit->text().toInt();
    // Indexes from 0 become numbers from 1: end index 1 sends 2, and an empty combo (index -1)
    // sends 0. Other kinds send -1.
    values[2] = (kind == kKindElement || kind == kKindIntegrationPoint) ? w.endCombo->currentIndex() + 1 : -1;
    // Integration-point items always send the point. Other items send a DOF only when they have a
    // positive DOF count, and -1 otherwise.
    if (kind == kKindIntegrationPoint)
        values[3] = w.dofCombo->currentIndex() + 1;
    else
        values[3] = item && item->GetDOFCount() > 0 ? w.dofCombo->currentIndex() + 1 : -1;
}

void KDSHistoryPlotDialog::SendPlotCommand() {
    int x[4], y[4];
    GetAxisValues(AXIS_X, x);
    GetAxisValues(AXIS_Y, y);
    // If either axis has no plot ID, nothing is sent and no step is announced.
    if (x[0] == -1 || y[0] == -1) return;
    KDSCommandHandler* handler = KDSGetCommandHandler();
    // Without a handler or plot module, no plot command is sent, but the step is still announced
    // below.
    if (handler && handler->GetPlotModule())
        handler->GetPlotModule()->CreateHistoryPlot(x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3]);
    // The plots' markers follow the one state shown; with several (an
    // animation) -1 leaves them where they are.
    int step = -1;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTIntArray states;
    if (frameSet && frameSet->GetFrameGenerator() && frameSet->GetFrameGenerator()->GetStateIDs(states) &&
        states.GetNumItems() == 1)
        step = states[0];
    KDSGUIServices::NotifyCurrentStep(KDSGetGUIServices(), step);
}

void KDSHistoryPlotDialog::CreateOrUpdatePlot(bool newPlot) {
    QString message;
    // Incomplete input shows the gathered reasons and sends nothing.
    if (!ValidateInput(message)) {
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::INFORMATION,
                                              QStringLiteral("Insufficient parameters for plotting"), message,
                                              QStringList(QStringLiteral("OK")), 0);
        return;
    }
    const KDSTreeWidgetItem* x = CurrentItem(AXIS_X);
    const KDSTreeWidgetItem* y = CurrentItem(AXIS_Y);
    // Even when validation passes, a selected item with plot ID -1 is not plotted.
    if (!x || !y || x->GetPlotID() == -1 || y->GetPlotID() == -1) return;
    // New Plot first opens a dock, which the manager makes the current history plot before the
    // command is sent. Update Plot skips this step.
    if (newPlot)
        if (KDSPlotManager* manager = KDSGetPlotManager()) manager->CreateHistoryPlotDock();
    SendPlotCommand();
}

void KDSHistoryPlotDialog::SlotCreatePlot() { CreateOrUpdatePlot(true); }
void KDSHistoryPlotDialog::SlotUpdatePlot() { CreateOrUpdatePlot(false); }
