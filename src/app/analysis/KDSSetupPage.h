// What the pages of the set-up wizard share: the page's step and its
// Validated signal, the help label, the identifier fields with their combo
// boxes, the "Delete line" context menu and the number formats of fields and
// rows. Each page derives from it and holds its own form.
#pragma once

#include <QString>
#include <QWidget>

#include "KDSWizardStep.h"
#include "VTODefs.h"

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

// Widgets of the pages' forms: a label with its text (no word wrap) and a
// field, each with its object name.
QLabel* KDSNewSetupFormLabel(QWidget* page, const char* name, const char* text);
QLineEdit* KDSNewSetupFormEdit(QWidget* page, const char* name);
// A form's start: the page's object name and title, its top-level layout
// "vboxLayout" (spacing 6, margins 11) and the help label as its first
// widget, still showing the placeholder text.
QVBoxLayout* KDSSetupFormTop(QWidget* page, const char* formName, const char* title, QLabel** help);
// A row layout of the given name (spacing 6) added to the parent layout:
// an expanding spacer, then the button "m_pBtnAdd" with the text.
QPushButton* KDSAddSetupButtonRow(QWidget* page, QBoxLayout* parent, const char* rowName, const char* text,
                                  QHBoxLayout** row, QSpacerItem** spacer);

class KDSSetupPage : public QWidget {
    Q_OBJECT

public:
    KDSSetupPage(QWidget* parent, Qt::WindowFlags flags, KDSWizardStep step);
    ~KDSSetupPage() override;

    KDSWizardStep GetStep() const { return m_step; }

    // Real values as fields and rows show them ("%g").
    static QString FormatReal(float value);
    // Field and cell texts read back: base-10 integers and single-precision
    // reals; text that does not parse gives 0.
    static int ParseInt(const QString& text);
    static float ParseReal(const QString& text);

    // The identifier of a combo item's text: everything before the first
    // " - "; empty for an empty text.
    static QString IdOfComboText(const QString& text);
    // Makes current every item whose text before the first " -" is the
    // identifier, so the last such item wins; no match leaves the current
    // item. No activated() is emitted.
    static void SelectComboItemOfId(QComboBox* combo, const QString& id);
    // A picked item's identifier into the field; an empty text does nothing.
    static void TakeComboChoice(QLineEdit* edit, const QString& itemText);
    // The current document's load cases as items "<id> - <name>", in the
    // document's order; the combo is emptied first and stays empty without
    // a document.
    static void FillLoadCaseCombo(QComboBox* combo);
    // The time histories of the generator dialog's time-history page as
    // items "<id> - <name>", in the page's order; the combo is emptied first
    // and stays empty without the dialog.
    static void FillTimeHistoryCombo(QComboBox* combo);

signals:
    void Validated(KDSWizardStep step, VTbool valid = true);

public slots:
    // Removes the current row (or point) of the page's list.
    virtual void SlotDeleteCurrentItem() = 0;
    // The "Delete line" menu at the position, given in the list's
    // coordinates; the action is disabled while the list has no rows.
    void slot_CustomContextMenuRequested(const QPoint& position);

protected:
    // The widget whose context menu offers "Delete line", and whether it
    // holds rows.
    virtual QWidget* GetRowList() const = 0;
    virtual bool HasListRows() const = 0;

    // The page's help text in the label; without help or text for the page
    // the label is deleted (and the pointer nulled).
    void ShowHelp(QLabel*& label);
    void EmitValidated(bool valid) { emit Validated(m_step, valid); }
    // Removes the list's current top-level row; reports the step not valid
    // when the list is then empty. Nothing without a current row.
    void RemoveCurrentRow(QTreeWidget* list);

private:
    KDSWizardStep m_step;
};
