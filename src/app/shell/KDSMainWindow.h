// The program's one top-level window: the view widget in the centre, the
// actions in eight menus and six toolbars, the docks on the left and at the
// bottom, the recent files in the File menu, a title that follows the open
// file, and a geometry and layout kept in the settings between runs. A file
// dropped on it is opened like a recent file; a dropped script runs only
// after the user agreed.
//
// The window registers itself as the program's main window in the last step
// of its construction.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QPointer>

#include "KDSAnalysisControl.h"
#include "KDSCloudUploader.h"
#include "KDSCommandWindow.h"
#include "KDSGroupsWindow.h"
#include "KDSInfoWindow.h"
#include "KDSNodeSetsWindow.h"
#include "KDSPartsWindow.h"
#include "KDSResultsWindow.h"
#include "KDSPlotManager.h"
#include "KDSTextEditorWindow.h"
#include "VTOString.h"

class QAction;
class QDialog;
class QDockWidget;
class QMenu;
class QToolBar;
class KDSAPIViewWidget;
struct KDSActionSpec;
class KDSAnimationControlDialog;
class KDSAnimationExportAviDialog;
class KDSFringeRangeDialog;
class KDSClipDialog;
class KDSPelarControlFileGeneratorDialog;
class KDSScaleDisplacementDialog;

class KDSMainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum { RECENT_FILE_ACTION_COUNT = 5, VIEW_ID = 20 };

    KDSMainWindow();
    ~KDSMainWindow() override;

    KDSPlotManager& GetPlotManager() { return m_plotManager; }
    KDSAPIViewWidget* GetViewWidget() const { return m_pViewWidget; }

    // The actions, menus and toolbars, once, from the constructor.
    void CreateActions();
    // The docks of the left and bottom areas.
    void CreateDocks();
    // Applies the stored geometry and, when that succeeded, the stored dock
    // and toolbar layout; writes both.
    void RestoreLayout();
    void SaveLayout();
    // The title from the open file; the model-dependent dialogs refreshed.
    void RefreshTitleAndDialogs();
    // Runs the refresh slots of every toolbar's actions, once per toolbar.
    void RefreshAllToolbarActions();
    // Enlarges a dialog for a screen above 120 DPI: the factors say how much
    // of the extra scale each direction takes; the scale is capped at 2.
    void ScaleForDpi(QWidget* dialog, double widthFactor, double heightFactor);
    // The size ScaleForDpi gives a dialog of `size` at the logical DPI.
    static QSize ScaledForDpi(const QSize& size, int dpiX, int dpiY, double widthFactor, double heightFactor);

    // The dock and toolbar state taken at construction, before the stored
    // layout was applied.
    const QByteArray& GetDefaultLayoutState() const { return m_defaultLayoutState; }

    KDSResultsWindow* GetResultsWindow() const { return m_pResultsWindow; }
    KDSGroupsWindow* GetGroupsWindow() const { return m_pGroupsWindow; }
    KDSNodeSetsWindow* GetNodeSetsWindow() const { return m_pNodeSetsWindow; }
    KDSPartsWindow* GetPartsWindow() const { return m_pPartsWindow; }
    KDSCommandWindow* GetCommandWindow() const { return m_pCommandWindow; }
    KDSInfoWindow* GetInfoWindow() const { return m_pInfoWindow; }
    KDSTextEditorWindow* GetTextEditorWindow() const { return m_pTextEditorWindow; }
    KDSAnalysisControl* GetPelarAnalysisControl() const { return m_pPelarAnalysisControl; }
    KDSAnalysisControl* GetGorimAnalysisControl() const { return m_pGorimAnalysisControl; }
    KDSAnalysisControl* GetTessmarAnalysisControl() const { return m_pTessmarAnalysisControl; }
    KDSAnimationExportAviDialog* GetAnimationExportAviDialog() const { return m_pAnimationExportAviDialog; }

    // The parentless windows that closing deletes; the main window's
    // commands make them on first use.
    void SetTextEditorWindow(KDSTextEditorWindow* window);
    // Type 1 Pelar, 2 Tessmar, 3 Gorim.
    void SetAnalysisControl(int type, KDSAnalysisControl* dialog);

    // --- operations of the commands that other parts of the program call ---
    // Deletes the dialogs that hold data of the model (part attributes,
    // clip, mode shape, labels, element and node highlight, master-node
    // vector settings, verification, history, verification, material and
    // dynamic plots), so that each is made again from the next model.
    void DeleteModelDialogs();
    // Shows (true) or hides (false) the animation control dialog, made on
    // first use.
    void ShowAnimationControl(bool show);
    // The animation control dialog, made on first use and attached to the
    // current view.
    KDSAnimationControlDialog* AnimationControlDialog();
    // The animation control and scale dialogs; null until first used.
    KDSAnimationControlDialog* GetAnimationControlDialog() const;
    // The set-up wizard (which owns the wizard pages), null before it was
    // first opened.
    KDSPelarControlFileGeneratorDialog* GetControlFileGeneratorDialog() const;
    KDSScaleDisplacementDialog* GetScaleDisplacementDialog() const;
    void ShowMasterHistoryPlot();
    // Makes the vector settings dialog when there is none, loads the
    // settings of the results window's current result into it and shows it
    // when asked.
    void ShowMasterNodeVectorSettings(bool show);
    // The fringe range dialog; null until it is first used.
    KDSFringeRangeDialog* GetFringeRangeDialog() const;
    // The clip dialog; null until "&Clip..." made it or after a model change.
    KDSClipDialog* GetClipDialog() const;
    // A new utility run dialog for the utility at the index, deleted when
    // it closes.
    void ShowUtilityRunDialog(QWidget* parent, int utilityIndex);
    // Opens the file in a new page of the text editor window; false when it
    // cannot be opened.
    bool OpenInTextEditor(const VTString& path);
    // Asks for a text file and opens it in the editor; the chosen path goes
    // to `outPath` when given. False when nothing was opened.
    bool OpenTextFile(VTString* outPath = nullptr, const VTString* startFolder = nullptr);
    void ShowPelarAnalysisControl();
    void ShowGorimAnalysisControl();
    void ShowTessmarAnalysisControl();
    void ShowLabelsDialog();
    void ScaleForDpiFull(QWidget* widget, QWidget* dialog);

    // The dialogs made on first use, by class name ("KDSClipDialog"); null
    // when not made or deleted.
    QDialog* GetModelessDialog(const QString& className) const;
    KDSCloudUploader* GetCloudUploader() const { return m_pCloudUploader; }

    // An action by its text ("&Open Pelar Result File..."); null when none.
    QAction* GetAction(const QString& text) const;
    QMenu* GetFileMenu() const { return m_pFileMenu; }
    QAction* GetRecentFileSeparator() const { return m_pRecentFileSeparator; }
    QAction* GetRecentFileAction(int index) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    // Refresh slots, in the order in which they run when several are due.
    void SlotLoadViewAttributes_R();
    void SlotSaveViewAttributes_R();
    void SlotLoadLabels_R();
    void SlotLabelsDialog_R();
    void slot_SendToCloud_R();
    void slot_ExportToVTFx_R();
    void slot_ExportToVTF_R();
    void slot_ImageToClip_R();
    void slot_ImageToClipRubberband_R();
    void slot_RefreshDisplayAsActions();
    void slot_DisplayMesh_R();
    void slot_DisplayLegend_R();
    void slot_DisplayNavCube_R();
    void slot_ShowPartAttributesDialog_R();
    void slot_ShowElementNum_R();
    void slot_ShowNodeNum_R();
    void slot_ShowBoundaryConditions_R();
    void SlotHighlightElement_R();
    void SlotHighlightNode_R();
    void SlotVectors_R();
    void SlotVectorSettings_R();
    void slot_VerificationDialog_R();
    void slot_CreateVerificationPlot_R();
    void slot_AddDistanceMeasurement_R();
    void slot_DeleteAllDistanceMeasurements_R();
    void slot_Fringes_R();
    void slot_Displacement_R();
    void SlotStepRange_R();
    void slot_CreateDynamicPlot_R();
    void slot_CreateHistoryPlot_R();
    void slot_CreateMaterialPlot_R();
    void SlotRefreshModeShapeDialog();
    void SlotSaveAnimation_R();
    void SlotStopCommandLogging_R();
    void slot_RefreshRotateActions();
    void slot_Perspective_R();
    void slot_RubberbandZoom_R();
    void SlotSetRotationPoint_R();
    void SlotAutoRotationPoint_R();
    void SlotShowRotationPoint_R();
    void slot_ClipDialog_R();
    void slot_RefreshClipSideOfLine();
    void slot_ClipShowClipped_R();
    void slot_ClipShowComplement_R();
    void slot_ClipReset_R();
    void SlotRefreshAnimationControl();
    void SlotRefreshCommandWindow();

    // Menu slots: the refresh of the sending menu's actions; the File menu's
    // also rebuilds the recent-file entries.
    void SlotRefreshAnyMenu();
    void slot_RefreshFileMenu();

    // File menu.
    void slot_OpenRafFile();
    void slot_OpenFemFile();
    void SlotOpenTextFile();
    void SlotNewTextFile();
    void SlotLoadViewAttributes();
    void SlotSaveViewAttributes();
    void SlotPreferencesDialog();
    void SlotRunOneUtility();
    void SlotShowUtilities();
    void SlotLoadLabels();
    void SlotLabelsDialog();
    void slot_SendToCloud();
    void slot_ClearCloudUploadId();
    void slot_ExportToVTFx();
    void slot_ExportToVTF();
    void slot_ImageToClip();
    void slot_ImageToClipRubberband(bool on);
    void slot_OpenSomeRecentFile();
    // Edit menu.
    void slot_ClipDialog();
    void slot_ClipLeft();
    void slot_ClipRight();
    void slot_ClipTop();
    void slot_ClipBottom();
    void slot_ClipShowClipped();
    void slot_ClipShowComplement();
    void slot_ClipReset();
    // Display menu.
    void slot_DisplayAsSurface();
    void slot_DisplayAsLines();
    void slot_DisplayAsPoints();
    void slot_DisplayAsOutline();
    void slot_DisplayAsHiddenLines();
    void slot_DisplayMesh(bool on);
    void slot_DisplayLegend(bool on);
    void slot_DisplayNavCube(bool on);
    void slot_ShowPartAttributesDialog();
    // Verify menu.
    void slot_ShowNodeNum(bool on);
    void slot_ShowElementNum(bool on);
    void slot_ShowBoundaryConditions(bool on);
    void SlotHighlightNode();
    void SlotHighlightElement();
    void SlotVectors();
    void SlotVectorSettings();
    void SlotShowInfoDialog();
    void slot_VerificationDialog();
    void slot_CreateVerificationPlot();
    void slot_AddDistanceMeasurement(bool on);
    void slot_DeleteAllDistanceMeasurements();
    // Results menu.
    void slot_Fringes(bool on);
    void slot_FringeRangeBox();
    void slot_Displacement(bool on);
    void slot_ScaleDisplacementBox();
    void SlotStepRange();
    void SlotModeShapeDialog();
    void SlotAnimate();
    void SlotSaveAnimation();
    void slot_CreateDynamicPlot();
    void slot_CreateHistoryPlot();
    void slot_CreateMaterialPlot();
    void SlotStartCommandLogging();
    void SlotStopCommandLogging();
    void SlotRunCommandFile();
    // Analysis menu.
    void SlotPelarWiz();
    void SlotAnalysisControlPelar();
    void SlotAnalysisControlGorim();
    void SlotAnalysisControlTessmar();
    // Window menu.
    void SlotAnimationControl();
    void SlotCommandWindow();
    void slot_ResetWindowLayout();
    // Help menu.
    void SlotAboutBox();
    void SlotShowPelarManual();
    void SlotShowVornManual();
    // View toolbar.
    void slot_RubberbandZoom(bool on);
    void SlotZoomOut();
    void SlotZoomIn();
    void SlotFrame();
    void IsometricView();
    void ViewFromZ();
    void SlotSetRotationPoint(bool on);
    void SlotAutoRotationPoint();
    void SlotShowRotationPoint(bool on);
    // Navigate toolbar.
    void slot_RotateUp();
    void slot_RotateDown();
    void slot_RotateRight();
    void slot_RotateLeft();
    void slot_RotateCW();
    void slot_RotateCCW();
    void slot_Perspective(bool on);

private:
    // The menus' actions; each adds its menu to the menu bar.
    void CreateFileMenu(const QString& productName);
    void CreateEditMenu();
    void CreateDisplayMenu();
    void CreateVerifyMenu();
    void CreateResultsMenu();
    void CreateAnalysisMenu();
    void CreateWindowMenu();
    void CreateHelpMenu();
    void CreateToolBars();

public:
    // A table of actions (the entries are known to the window's source only).
    struct ActionSpecList {
        const KDSActionSpec* items;
        size_t count;
    };

private:
    // The actions of a table, connected and with their refresh slots; a
    // null entry for each separator.
    QList<QAction*> NewActions(const ActionSpecList& rows);
    // A menu of the menu bar holding the table's actions.
    QMenu* AddMenu(const QString& title, const ActionSpecList& rows, bool refreshOnShow);
    QToolBar* AddToolBar(const QString& title, const char* objectName, const QList<QAction*>& actions);
    // A dock of the window, not yet added.
    QDockWidget* NewDock(const QString& title, const char* objectName, Qt::DockWidgetAreas allowedAreas);
    // Puts the content into the dock and adds the dock to the area.
    void AddDock(QDockWidget* dock, QWidget* content, Qt::DockWidgetArea area);
    // Opens a path through the application as a recent file.
    void OpenAsRecentFile(const QString& path);
    // The actions whose refresh slot is the one with this signature.
    QList<QAction*> ActionsOfRefreshSlot(const char* signature) const;
    // Runs a modal dialog through the dialog service and deletes it.
    void RunModalDialog(QDialog* dialog, double widthFactor, double heightFactor);
    // The text editor window, made on first use.
    KDSTextEditorWindow* TextEditorWindow();
    // Opens the analysis control of the type (1 Pelar, 2 Tessmar, 3 Gorim).
    void ShowAnalysisControl(QPointer<KDSAnalysisControl>& pointer, int type);
    // Sets the pick mode when on, else clears it when it is that mode.
    void SetPickMode(int mode, bool on);

    QByteArray m_defaultLayoutState;
    KDSPlotManager m_plotManager;
    QPointer<KDSCloudUploader> m_pCloudUploader;
    QPointer<KDSResultsWindow> m_pResultsWindow;
    QPointer<KDSGroupsWindow> m_pGroupsWindow;
    QPointer<KDSNodeSetsWindow> m_pNodeSetsWindow;
    QPointer<KDSPartsWindow> m_pPartsWindow;
    QPointer<KDSCommandWindow> m_pCommandWindow;
    QPointer<KDSTextEditorWindow> m_pTextEditorWindow;
    QPointer<KDSInfoWindow> m_pInfoWindow;
    // Dialogs made on first use by the window's commands (the analysis
    // controls without a parent).
    QPointer<QDialog> m_pHistoryPlotDialog;
    QPointer<QDialog> m_pPartAttributesDialog;
    QPointer<QDialog> m_pClipDialog;
    QPointer<QDialog> m_pMaterialPlotDialog;
    QPointer<QDialog> m_pVerificationPlotDialog;
    QPointer<QDialog> m_pModeshapeDialog;
    QPointer<QDialog> m_pDynamicPlotDialog;
    QPointer<QDialog> m_pScaleDisplacementDialog;
    QPointer<QDialog> m_pFringeRangeDialog;
    QPointer<QDialog> m_pVerificationDialog;
    QPointer<QDialog> m_pAnimationControlDialog;
    QPointer<KDSAnalysisControl> m_pPelarAnalysisControl;
    QPointer<KDSAnalysisControl> m_pGorimAnalysisControl;
    QPointer<KDSAnalysisControl> m_pTessmarAnalysisControl;
    QPointer<QDialog> m_pControlFileGeneratorDialog;
    QPointer<QDialog> m_pLabelsDialog;
    QPointer<QDialog> m_pElementHighlightDialog;
    QPointer<QDialog> m_pNodeHighlightDialog;
    QPointer<QDialog> m_pMasterNodeVectorSettingsDialog;
    KDSAnimationExportAviDialog* m_pAnimationExportAviDialog;

    KDSAPIViewWidget* m_pViewWidget;
    // Every action of the menus and toolbars by its text.
    QHash<QString, QPointer<QAction>> m_actions;
    QPointer<QAction> m_pPreferencesAction;
    QPointer<QAction> m_pAnimateAction;
    QPointer<QAction> m_pStartLoggingAction;
    QPointer<QAction> m_pRecentFileSeparator;
    QPointer<QAction> m_apRecentFileActions[RECENT_FILE_ACTION_COUNT];
    QPointer<QMenu> m_pFileMenu;
    QPointer<QMenu> m_pEditMenu;
    QPointer<QMenu> m_pDisplayMenu;
    QPointer<QMenu> m_pVerifyMenu;
    QPointer<QMenu> m_pResultsMenu;
    QPointer<QMenu> m_pAnalysisMenu;
    QPointer<QMenu> m_pWindowMenu;
    QPointer<QMenu> m_pHelpMenu;
    QPointer<QToolBar> m_pFileToolBar;
    QPointer<QToolBar> m_pMiscToolBar;
    QPointer<QToolBar> m_pDisplayToolBar;
    QPointer<QToolBar> m_pPlotToolBar;
    QPointer<QToolBar> m_pViewToolBar;
    QPointer<QToolBar> m_pNavigateToolBar;
};

// The program's main window; null when none exists.
KDSMainWindow* KDSGetMainWindow();
// Shows the dock that holds the widget and raises it above the docks tabbed
// with it.
void KDSShowDockOf(QWidget* widget);
