/*
 * Holds the helpers that the set-up pages share: builders for the form pieces (top layout with
 * help label, labels, edits and the add-button row), number formatting and parsing between list
 * text and values, and filling of the load-case and time-history combos with "id - name" items
 * linked to an ID field. KDSSetupPage also owns the row list's context menu. That menu deletes
 * through the virtual SlotDeleteCurrentItem and asks the subclass for GetRowList and HasListRows.
 * The class also manages the help label, which it fills from the wizard help for its step or
 * removes.
 */
#include "KDSSetupPage.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>

#include "KDSApplication.h"
#include "KDSMainWindow.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSSetupDynTimeHist.h"
#include "KDSProject.h"
#include "KDSWizardHelp.h"
#include "VTOArray.h"

// These are the keys under which ShowHelp looks up a step's text in the wizard help.
const char* KDSWizardStepHelpId(KDSWizardStep step) {
    switch (step) {
        case StepCyclic: return "CYCLIC_ANALYSIS";
        case StepStatic: return "STATIC_ANALYSIS";
        case StepDynDamping: return "DYNAMIC_DAMPING";
        case StepDynDuration: return "DYNAMIC_DURATION";
        case StepDynLoadHist: return "DYNAMIC_LOADHIST";
        case StepDynTimeHist: return "DYNAMIC_TIMEHIST";
    }
    return "";
}

QLabel* KDSNewSetupFormLabel(QWidget* page, const char* name, const char* text) {
    QLabel* label = new QLabel(QString::fromLatin1(text), page);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    return label;
}

QLineEdit* KDSNewSetupFormEdit(QWidget* page, const char* name) {
    QLineEdit* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QVBoxLayout* KDSSetupFormTop(QWidget* page, const char* formName, const char* title, QLabel** help) {
    // A name the page already has is kept.
    if (page->objectName().isEmpty()) page->setObjectName(QString::fromLatin1(formName));
    page->setWindowTitle(QString::fromLatin1(title));
    QVBoxLayout* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    *help = KDSNewSetupFormLabel(page, "m_pLblHelp", "(placeholder for text)");
    layout->addWidget(*help);
    return layout;
}

QPushButton* KDSAddSetupButtonRow(QWidget* page, QBoxLayout* parent, const char* rowName, const char* text,
                                  QHBoxLayout** row, QSpacerItem** spacer) {
    *row = new QHBoxLayout();
    (*row)->setObjectName(QString::fromLatin1(rowName));
    (*row)->setSpacing(6);
    *spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    (*row)->addItem(*spacer);
    QPushButton* button = new QPushButton(QString::fromLatin1(text), page);
    button->setObjectName(QStringLiteral("m_pBtnAdd"));
    (*row)->addWidget(button);
    parent->addLayout(*row);
    return button;
}

KDSSetupPage::KDSSetupPage(QWidget* parent, Qt::WindowFlags flags, KDSWizardStep step)
    : QWidget(parent, flags), m_step(step) {
    // Receivers and signal spies over queued connections need the types.
    qRegisterMetaType<KDSWizardStep>("KDSWizardStep");
    qRegisterMetaType<VTbool>("VTbool");
}

KDSSetupPage::~KDSSetupPage() {}

// %g keeps six significant digits: 0.25 gives "0.25", and 1234567.0f gives "1.23457e+06", which
// ParseReal reads back as 1234570.
QString KDSSetupPage::FormatReal(float value) { return QString::asprintf("%g", static_cast<double>(value)); }

// Surrounding spaces are ignored and base 10 is used; text that is not an int gives 0. For
// example, " 12 " gives 12, while "1.5" and "" both give 0.
int KDSSetupPage::ParseInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

float KDSSetupPage::ParseReal(const QString& text) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    return ok ? value : 0.0f;
}

// Takes the part before the first " - ": "12 - Dead load" gives "12", and text without the
// separator comes back whole.
QString KDSSetupPage::IdOfComboText(const QString& text) {
    const int separator = text.indexOf(QLatin1String(" - "));
    return separator < 0 ? text : text.left(separator);
}

// Each item is cut at " -" and compared; every match is made current, so with duplicates the last
// one wins, and no match leaves the selection as it was.
void KDSSetupPage::SelectComboItemOfId(QComboBox* combo, const QString& id) {
    for (int i = 0; i < combo->count(); ++i) {
        QString itemId = combo->itemText(i);
        const int separator = itemId.indexOf(QLatin1String(" -"));
        if (separator >= 0) itemId.truncate(separator);
        if (itemId == id) combo->setCurrentIndex(i);
    }
}

void KDSSetupPage::TakeComboChoice(QLineEdit* edit, const QString& itemText) {
    // An empty item text, as from an empty combo, leaves the field unchanged.
    if (itemText.isEmpty()) return;
    edit->setText(IdOfComboText(itemText));
}

void KDSSetupPage::FillLoadCaseCombo(QComboBox* combo) {
    // The combo is cleared first, so it stays empty without a project or load cases.
    combo->clear();
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return;
    const int count = project->GetLoadCaseCount();
    VTIntArray ids;
    VTStringArray names;
    if (count <= 0 || !project->GetLoadCaseIds(ids) || !project->GetLoadCaseNames(names)) return;
    // The loop is bounded by both the count and the number of ids read; a missing name leaves the
    // item as the id followed by " - ".
    for (int i = 0; i < count && i < ids.GetNumItems(); ++i) {
        const QString name = i < names.GetNumItems() ? QString::fromLatin1(names[i].GetStr()) : QString();
        combo->addItem(QString::number(ids[i]) + QLatin1String(" - ") + name);
    }
}

void KDSSetupPage::FillTimeHistoryCombo(QComboBox* combo) {
    combo->clear();
    // The histories are read from the time-history page of the main window's control-file
    // generator dialog; any missing link leaves the combo empty.
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    KDSPelarControlFileGeneratorDialog* dialog = mainWindow ? mainWindow->GetControlFileGeneratorDialog() : nullptr;
    const KDSSetupDynTimeHist* page = dialog ? dialog->GetTimeHistoryPage() : nullptr;
    if (!page) return;
    const KDSTimeHistoryList& histories = page->GetTimeHistories();
    for (int i = 0; i < histories.GetNumItems(); ++i) {
        const KDSTimeHistory* history = histories.GetAt(i);
        if (!history) continue;
        combo->addItem(QString::number(history->m_id) + QLatin1String(" - ") +
                       QString::fromLatin1(history->GetName().GetStr()));
    }
}

void KDSSetupPage::slot_CustomContextMenuRequested(const QPoint& position) {
    QWidget* list = GetRowList();
    if (!list) return;
    QMenu menu(this);
    QAction* action = menu.addAction(QStringLiteral("Delete line"));
    connect(action, SIGNAL(triggered()), this, SLOT(SlotDeleteCurrentItem()));
    action->setEnabled(HasListRows());
    // The position comes in the list's coordinates, and adding the list's position within the page
    // gives page coordinates for mapToGlobal. The action, enabled only when there are rows, runs
    // the subclass's SlotDeleteCurrentItem, and exec blocks until the menu closes.
    menu.exec(mapToGlobal(position + list->pos()));
}

void KDSSetupPage::RemoveCurrentRow(QTreeWidget* list) {
    QTreeWidgetItem* item = list->currentItem();
    // Only a top-level item is removed; no current item, or a child item, changes nothing.
    if (!item || item->parent()) return;
    delete list->takeTopLevelItem(list->indexOfTopLevelItem(item));
    // Removing the last row makes the page invalid.
    if (list->topLevelItemCount() == 0) EmitValidated(false);
}

// The label is taken by reference so that the form's own pointer is nulled when the label is
// deleted.
void KDSSetupPage::ShowHelp(QLabel*& label) {
    if (!label) return;
    KDSApplication* application = KDSGetApplication();
    KDSWizardHelp* help = application ? application->GetWizardHelp() : nullptr;
    VTString text;
    if (help && help->GetText(KDSWizardStepHelpId(m_step), text)) {
        // The text is set as plain text, so the help is not read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromLatin1(text.GetStr()));
        return;
    }
    // With no help text for the step the label is removed, and update repaints the page without
    // it.
    delete label;
    label = nullptr;
    update();
}
