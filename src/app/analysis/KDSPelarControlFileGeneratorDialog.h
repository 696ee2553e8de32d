// The set-up wizard of the first analysis program: a heading, a control node
// (typed or picked in the 3D view) with its DOF, and the steps of a static,
// cyclic or dynamic analysis on six wizard pages. Each page's Validated
// signal checks or unchecks the step's mark; Save and Generate are enabled
// only for a complete set-up. The set-up is saved to and loaded from ".pfs"
// files, and Generate puts the control-file text made by the companion
// library into the control editor of the analysis control dialog.
#pragma once

#include <QDialog>
#include <QString>

#include "KDSWizardStep.h"
#include "VTODefs.h"

class KDSPelarAnalysisDefinition;
class KDSSetupCyclic;
class KDSSetupDynDamping;
class KDSSetupDynDuration;
class KDSSetupDynLoadHist;
class KDSSetupDynTimeHist;
class KDSSetupStatic;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;

namespace Ui {

class KDSPelarControlFileGeneratorDialog_base {
public:
    QGridLayout* gridLayout;
    QTabWidget* m_pAnalysisTab;
    QWidget* tab1;
    QGroupBox* m_pBGStatic;
    QLabel* m_pLblStaticHeaderControl;
    QLabel* m_pLblStatic;
    QWidget* tab2;
    QGroupBox* m_pBGCyclic;
    QLabel* m_pLblCyclicHeaderControl;
    QLabel* m_pLblCyclic;
    QWidget* tab3;
    QGroupBox* m_pBGDynamic;
    QLabel* m_pLblSimLengthHeaderControl;
    QLabel* m_pLblSimLength;
    QRadioButton* m_rbDynDuration;
    QLabel* m_pLblTimeHist;
    QRadioButton* m_rbDynHistory;
    QLabel* m_pLblLoadHist;
    QRadioButton* m_rbDynLoad;
    QLabel* m_pLblDamping;
    QRadioButton* m_rbDynDamping;
    QGroupBox* ButtonGroup1;
    QLabel* m_pLabelGeneralHelp;
    QTextEdit* m_pEditHeader;
    QGroupBox* GroupBox8;
    QLabel* textLabel1;
    QLineEdit* m_pEditNodeID;
    QPushButton* m_pBtnPick;
    QLabel* textLabel2;
    QComboBox* m_pCmbDOF;
    QGroupBox* GroupBox5;
    QPushButton* m_pBtnSave;
    QPushButton* m_pBtnLoad;
    QPushButton* m_pBtnCancel;
    QPushButton* m_pBtnGenerate;
    QGroupBox* m_pGBWidgetContainer;
    QStackedWidget* m_pWStack;

    void setupUi(QDialog* dialog);
};

}  // namespace Ui

class KDSPelarControlFileGeneratorDialog : public QDialog, public Ui::KDSPelarControlFileGeneratorDialog_base {
    Q_OBJECT

public:
    explicit KDSPelarControlFileGeneratorDialog(QWidget* parent = nullptr);
    ~KDSPelarControlFileGeneratorDialog() override;

    // Clears and refills the pages, after opening and a document change.
    void Refresh();
    bool IsPickingNode() const { return m_bPickingNode; }
    // After a pick in the 3D view while picking: the picked node into the
    // node field; picking ends in every case.
    void SetPickedNode();

    KDSSetupDynTimeHist* GetTimeHistoryPage() const { return m_pTimeHistPage; }
    KDSSetupStatic* GetStaticPage() const { return m_pStaticPage; }
    KDSSetupCyclic* GetCyclicPage() const { return m_pCyclicPage; }
    KDSSetupDynDuration* GetSimLengthPage() const { return m_pSimLengthPage; }
    KDSSetupDynLoadHist* GetLoadHistoryPage() const { return m_pLoadHistPage; }
    KDSSetupDynDamping* GetDampingPage() const { return m_pDampingPage; }
    // 0 static, 1 cyclic, 2 dynamic.
    int GetCurrentKind() const { return m_currentKind; }
    int GetLastValidatedStep() const { return m_lastValidatedStep; }
    const QString& GetLastSetupFile() const { return m_lastSetupFile; }

public slots:
    void SlotAnalysisTabChanged(int index);
    void SlotItemValidated(KDSWizardStep step, VTbool valid);
    void SlotGenerateControlFile();
    void SlotSaveInput();
    void SlotLoadInput();
    void SlotHeaderChanged(const QString& text);
    void SlotHeaderChanged();
    void SlotPickNode();
    void slot_DynamicStepChanged();
    // The current kind as analysis type: 1 static, 3 cyclic, 2 dynamic.
    int GetCurrentAnalysisType();

protected:
    // Picking ends when the dialog is hidden.
    void hideEvent(QHideEvent* event) override;

private:
    void ClearPages();
    void ShowAnalysisPage(int index);
    // The page of a kind: static, cyclic, or the simulation-length page.
    QWidget* KindPage(int kind) const;
    bool IsHeaderValid() const;
    void UpdateButtons();
    // The indicator label of a step, null for no step.
    QLabel* StepIndicator(int step) const;
    static void ShowMark(QLabel* label, bool checked);
    // The set-up of the current kind, owned by the caller.
    KDSPelarAnalysisDefinition* BuildDefinition();
    void LoadHeading(const KDSPelarAnalysisDefinition& definition);
    void LoadControlNode(int nodeId, int dof);
    void LoadDynamicPages(const KDSPelarAnalysisDefinition& definition);
    // The chosen DOF; 0 when the box shows none.
    int GetControlDof() const;
    void ShowCritical(const char* title, const char* text);

    int m_currentKind;
    int m_lastValidatedStep;
    bool m_bPickingNode;
    QString m_lastSetupFile;
    KDSSetupStatic* m_pStaticPage;
    KDSSetupCyclic* m_pCyclicPage;
    KDSSetupDynDuration* m_pSimLengthPage;
    KDSSetupDynTimeHist* m_pTimeHistPage;
    KDSSetupDynLoadHist* m_pLoadHistPage;
    KDSSetupDynDamping* m_pDampingPage;
};
