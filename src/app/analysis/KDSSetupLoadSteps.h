// The static and the cyclic load-step pages of the set-up wizard: rows of
// load definitions (load case, factor, maximum load and, on the cyclic page,
// maximum displacement) typed into fields and added to a list, read back
// into new load definitions for the set-up and filled from a loaded one.
// The two pages are one design; the cyclic page has the fourth value.
#pragma once

#include "KDSPelarAnalysisControlDef.h"
#include "KDSSetupPage.h"

class QComboBox;
class QDoubleValidator;
class QGridLayout;
class QHBoxLayout;
class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

namespace Ui {

// The static page's form; the cyclic form adds the maximum displacement.
class KDSSetupStaticPage {
public:
    QVBoxLayout* vboxLayout;
    QLabel* m_pLblHelp;
    QGridLayout* gridLayout;
    QLabel* TextLabel1;
    QLineEdit* m_pEditID;
    QComboBox* m_pCmbLoad;
    QLabel* TextLabel2;
    QLineEdit* m_pEditFactor;
    QLabel* TextLabel3;
    QLineEdit* m_pEditLoad;
    QHBoxLayout* hboxLayout;
    QSpacerItem* spacer;
    QPushButton* m_pBtnAdd;
    QTreeWidget* m_pLVDefs;

    void setupUi(QWidget* page);

protected:
    // The grid rows 0 to 2, and row 3 (maximum displacement) when asked.
    void SetupLoadStepForm(QWidget* page, const char* formName, const char* title, QLabel** dispLabel,
                           QLineEdit** dispEdit);
};

class KDSSetupCyclicPage : public KDSSetupStaticPage {
public:
    QLabel* TextLabel1_2;
    QLineEdit* m_pEditDisp;

    void setupUi(QWidget* page);
};

}  // namespace Ui

class KDSSetupLoadSteps : public KDSSetupPage {
    Q_OBJECT

public:
    ~KDSSetupLoadSteps() override;

    // Fills the list from the definitions, in their order (they stay with
    // the caller); false, with nothing emitted, for an empty list.
    bool SetLoadDefinitions(const KDSLoadDefinitionList& definitions);
    // One new definition per row, top to bottom, in the page's carrier; the
    // caller takes the records over (the carrier's previous entries are
    // dropped without being touched).
    KDSLoadDefinitionList& GetLoadDefinitions();
    // Empties the fields, the list and the carrier; the combo stays.
    void Clear();
    VTbool HasRows() const;
    // The load-case combo from the current document; the identifier field
    // then shows the first load case.
    void UpdateLoadCases();

public slots:
    void SlotAddToList();
    void SlotComboChanged(const QString& text);
    void SlotEditChanged(const QString& text);
    void SlotDeleteCurrentItem() override;

protected:
    KDSSetupLoadSteps(QWidget* parent, Qt::WindowFlags flags, KDSWizardStep step);
    // Takes the form's widgets (disp null on the static page) and runs the
    // page's initialisation.
    void InitPage(Ui::KDSSetupStaticPage& form, QLineEdit* disp);

    QWidget* GetRowList() const override;
    bool HasListRows() const override { return HasRows(); }

private:
    // The value fields in column order.
    int GetNumColumns() const { return m_pEditDisp ? 4 : 3; }
    QLineEdit* GetColumnEdit(int column) const;

    Ui::KDSSetupStaticPage* m_pForm;
    QLineEdit* m_pEditDisp;
    QDoubleValidator* m_pRealValidator;
    QIntValidator* m_pIdValidator;
    KDSLoadDefinitionList m_carrier;
};

class KDSSetupStatic : public KDSSetupLoadSteps {
    Q_OBJECT

public:
    explicit KDSSetupStatic(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    Ui::KDSSetupStaticPage m_form;
};

class KDSSetupCyclic : public KDSSetupLoadSteps {
    Q_OBJECT

public:
    explicit KDSSetupCyclic(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    Ui::KDSSetupCyclicPage m_form;
};
