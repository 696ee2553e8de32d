/*
 * Builds the "Material Model Plot" dialog: an element number field with a checkable pick button, a
 * combo of the element's local ends, and two lists of the six local force components, one per plot
 * axis. Pick mode is a flag that the pick button sets; SetPickedElement, called after a pick in
 * the view, fills the element and its ends only while that flag is set, then clears the flag and
 * unchecks the button. New Plot opens a plot dock and then sends the plot command; Update Plot
 * only sends the command. The command gets the project's first material plot id, the element id,
 * the 1-based end and the component numbers of the two current rows.
 */
#include "KDSMaterialPlotDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSPlotManager.h"
#include "KDSProject.h"
#include "VTOArray.h"

namespace {

// The constructor restores and the destructor saves the window position under this one key.
const char* const kMaterialPlotPositionName = "materialplotdialog";

QString TrMaterial(const char* text) { return QCoreApplication::translate("KDSMaterialPlotDialog", text); }

// Component n is at index n - 1, so FillLists and the initial rows depend on these six entries
// keeping this order.
const char* const kComponentNames[] = {"X force", "Y force", "Z force", "X moment", "Y moment", "Z moment"};

// A group box of one axis with its label and list, in column `column` of
// the grid.
QListWidget* MakeComponentBox(QWidget* parent, QGridLayout* grid, int column, const char* boxName, const char* title,
                              const char* labelName, const char* listName) {
    // The box is parented to the dialog but placed in the caller's grid, so the dialog owns it and
    // its children.
    QGroupBox* box = new QGroupBox(TrMaterial(title), parent);
    box->setObjectName(QLatin1String(boxName));
    QVBoxLayout* layout = new QVBoxLayout(box);
    // Both axis boxes get the same label text; only the box title tells them apart.
    QLabel* label = new QLabel(TrMaterial("Local Force Component"), box);
    label->setObjectName(QLatin1String(labelName));
    QListWidget* list = new QListWidget(box);
    list->setObjectName(QLatin1String(listName));
    layout->addWidget(label);
    layout->addWidget(list);
    grid->addWidget(box, 0, column);
    return list;
}

// Gives 0 when the list has no current item, or the item is not a KDSMaterialListWidgetItem; real
// components run from 1 to 6, so callers read 0 as "no choice".
int ComponentOfCurrentRow(const QListWidget* list) {
    const KDSMaterialListWidgetItem* item = dynamic_cast<const KDSMaterialListWidgetItem*>(list->currentItem());
    return item ? item->GetComponent() : 0;
}

}  // namespace

// A QListWidgetItem built with a list appends itself to that list, and the list owns and deletes
// it.
KDSMaterialListWidgetItem::KDSMaterialListWidgetItem(int component, const QString& name, QListWidget* list)
    : QListWidgetItem(name, list, QListWidgetItem::Type), m_component(component), m_name(name) {}

KDSMaterialPlotDialog::KDSMaterialPlotDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bPickActive(false) {
    setObjectName(QStringLiteral("KDSMaterialPlotDialog_base"));
    setWindowTitle(TrMaterial("Material Model Plot"));
    resize(332, 286);
    QGridLayout* grid = new QGridLayout(this);

    QGroupBox* element = new QGroupBox(TrMaterial("Element and node"), this);
    element->setObjectName(QStringLiteral("GroupBox1"));
    QVBoxLayout* elementLayout = new QVBoxLayout(element);
    QHBoxLayout* first = new QHBoxLayout();
    QLabel* elementLabel = new QLabel(TrMaterial("Element number:"), element);
    elementLabel->setObjectName(QStringLiteral("TextLabel1"));
    m_pEditElement = new QLineEdit(element);
    m_pEditElement->setObjectName(QStringLiteral("m_pEditElement"));
    m_pBtnPick = new QPushButton(element);
    m_pBtnPick->setObjectName(QStringLiteral("m_pBtnPick"));
    // Checkable, so the button shows whether pick mode is on; SlotPick copies its checked state
    // into m_bPickActive.
    m_pBtnPick->setCheckable(true);
    m_pBtnPick->setIcon(QIcon(QStringLiteral(":/pick.png")));
    m_pBtnPick->setToolTip(TrMaterial("Pick Element from model"));
    first->addWidget(elementLabel);
    first->addWidget(m_pEditElement);
    first->addWidget(m_pBtnPick);
    first->addStretch();
    QHBoxLayout* second = new QHBoxLayout();
    QLabel* endLabel = new QLabel(TrMaterial("Local element node:"), element);
    endLabel->setObjectName(QStringLiteral("TextLabel2"));
    m_pCmbEnd = new QComboBox(element);
    m_pCmbEnd->setObjectName(QStringLiteral("m_pCmbEnd"));
    second->addWidget(endLabel);
    second->addWidget(m_pCmbEnd);
    second->addStretch();
    elementLayout->addLayout(first);
    elementLayout->addLayout(second);
    grid->addWidget(element, 0, 0);

    QVBoxLayout* buttons = new QVBoxLayout();
    m_pBtnCreate = new QPushButton(TrMaterial("New Plot"), this);
    m_pBtnCreate->setObjectName(QStringLiteral("m_pBtnCreate"));
    m_pBtnCreate->setToolTip(TrMaterial("Create a new plot"));
    m_pBtnApply = new QPushButton(TrMaterial("Update Plot"), this);
    m_pBtnApply->setObjectName(QStringLiteral("m_pBtnApply"));
    m_pBtnApply->setToolTip(TrMaterial("Update current Material model plot"));
    // Apply is the default button, so Enter updates the current plot.
    m_pBtnApply->setDefault(true);
    m_pBtnApply->setAutoDefault(true);
    // With auto-repeat, holding the button down sends the plot command repeatedly.
    m_pBtnApply->setAutoRepeat(true);
    m_pBtnApply->setFocusPolicy(Qt::StrongFocus);
    m_pBtnClose = new QPushButton(TrMaterial("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setToolTip(TrMaterial("Close this dialog"));
    buttons->addWidget(m_pBtnCreate);
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnClose);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 1);

    QGridLayout* axes = new QGridLayout();
    // The two axis boxes are built by one helper in columns 0 and 1 of a sub-grid, which spans
    // both columns of the main grid.
    m_pListHorizontal = MakeComponentBox(this, axes, 0, "GroupBox5", "Horizontal Axis", "label", "m_pListHorizontal");
    m_pListVertical = MakeComponentBox(this, axes, 1, "GroupBox5_2", "Vertical Axis", "label_2", "m_pListVertical");
    grid->addLayout(axes, 1, 0, 1, 2);

    setTabOrder(m_pEditElement, m_pBtnPick);
    setTabOrder(m_pBtnPick, m_pCmbEnd);
    setTabOrder(m_pCmbEnd, m_pListHorizontal);
    setTabOrder(m_pListHorizontal, m_pListVertical);
    setTabOrder(m_pListVertical, m_pBtnCreate);
    setTabOrder(m_pBtnCreate, m_pBtnApply);
    setTabOrder(m_pBtnApply, m_pBtnClose);

    // The window position is restored before the lists are filled; the lists already exist at this
    // point, which FillLists needs.
    KDSRestoreWidgetPosition(this, kMaterialPlotPositionName, 200, 200);
    FillLists();
    connect(m_pBtnPick, SIGNAL(clicked()), this, SLOT(SlotPick()));
    connect(m_pBtnCreate, SIGNAL(clicked()), this, SLOT(SlotCreate()));
    connect(m_pBtnApply, SIGNAL(clicked()), this, SLOT(SlotApply()));
    // close() passes through closeEvent, which turns pick mode off.
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(close()));
}

KDSMaterialPlotDialog::~KDSMaterialPlotDialog() { KDSSaveWidgetPosition(this, kMaterialPlotPositionName); }

void KDSMaterialPlotDialog::FillLists() {
    for (QListWidget* list : {m_pListHorizontal, m_pListVertical}) {
        // Clearing first keeps a repeated call from adding a second set of six rows.
        list->clear();
        for (int component = 1; component <= 6; ++component)
            new KDSMaterialListWidgetItem(component, TrMaterial(kComponentNames[component - 1]), list);
    }
    m_pListHorizontal->setCurrentRow(4);  // "Y moment"
    m_pListVertical->setCurrentRow(0);    // "X force"
}

// Only sets the flag; the picked element arrives later through SetPickedElement.
void KDSMaterialPlotDialog::SlotPick() { m_bPickActive = m_pBtnPick->isChecked(); }

void KDSMaterialPlotDialog::SetPickedElement() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // If there is no frame set or no master element, the fields stay as they are and pick mode
    // stays on for the next pick.
    if (!m_bPickActive || !frameSet || !frameSet->HasMasterElement()) return;
    m_pEditElement->setText(QString::number(frameSet->GetMasterElementId()));
    m_pCmbEnd->clear();
    // Adds one numbered entry per picked end; for example, two ends give "1" and "2".
    for (int end = 1; end <= frameSet->GetPickedEndCount(); ++end) m_pCmbEnd->addItem(QString::number(end));
    // With zero ends, the combo is disabled and empty; currentIndex is then -1, so the command
    // gets end 0.
    m_pCmbEnd->setEnabled(m_pCmbEnd->count() > 0);
    // The picked end is 1-based and the combo index is 0-based; for example, end 2 selects index
    // 1.
    if (m_pCmbEnd->count() > 0) m_pCmbEnd->setCurrentIndex(frameSet->GetPickedElementEnd() - 1);
    // A hit ends pick mode, so the next pick in the view leaves this dialog alone until the button
    // is checked again.
    m_bPickActive = false;
    m_pBtnPick->setChecked(false);
}

void KDSMaterialPlotDialog::SendPlotCommand() {
    KDSProject* project = KDSGetCurrentProject();
    KDSCommandHandler* handler = KDSGetCommandHandler();
    VTStringArray names;
    VTIntArray ids;
    // Without a project, ids stays empty and plotId becomes -1.
    if (project) project->GetMaterialPlotItems(names, ids);
    // A document without material-model items offers no plot to fill; the
    // command then reports the missing item.
    const int plotId = ids.GetNumItems() > 0 ? ids[0] : -1;
    const int xComponent = ComponentOfCurrentRow(m_pListHorizontal);
    const int yComponent = ComponentOfCurrentRow(m_pListVertical);
    // Nothing is sent unless both axes have a current component and a command handler exists.
    if (xComponent == 0 || yComponent == 0 || !handler) return;
    // Text that is not a base-10 integer converts to 0, and that 0 is sent as the element id.
    const int elementId = m_pEditElement->text().toInt(nullptr, 10);
    // The combo index becomes a 1-based end; index 0 gives end 1.
    handler->GetPlotModule()->CreateMaterialModelPlot(plotId, elementId, m_pCmbEnd->currentIndex() + 1, xComponent,
                                                      yComponent);
}

void KDSMaterialPlotDialog::SlotCreate() {
    // The dock is created only if a plot manager exists, but the command is sent in either case.
    if (KDSPlotManager* manager = KDSGetPlotManager()) manager->CreateMaterialPlotDock();
    SendPlotCommand();
}

void KDSMaterialPlotDialog::SlotApply() { SendPlotCommand(); }

void KDSMaterialPlotDialog::closeEvent(QCloseEvent* event) {
    // Leaving pick mode on close keeps later picks in the view from filling a hidden dialog.
    m_bPickActive = false;
    m_pBtnPick->setChecked(false);
    QDialog::closeEvent(event);
}
