/*
 * Builds and runs the application's main window: the 3D view in the centre, menus and toolbars
 * made from tables of action rows, and the docked side, command and info panes. CreateFileMenu and
 * NewActions register every action they create in m_actions under its menu text. The toolbars
 * reuse menu actions by looking them up there, so the menus must be built first. An action may
 * name a refresh slot, which KDSRunRefreshSlots runs when its menu is about to show or when
 * RefreshAllToolbarActions is called. The dock and toolbar layout is restored from the settings at
 * start, saved on close, and can be reset to the state the constructor built.
 */
#include "KDSMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <string>

#include "KDSAPIViewWidget.h"
#include "KDSActionTools.h"
#include "KDSAnimationExportAviDialog.h"
#include "KDSScaleDisplacementDialog.h"
#include "KDSApplication.h"
#include "KDSCloudUploader.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleFile.h"
#include "KDSCommandWindow.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSGroupsWindow.h"
#include "KDSInfoWindow.h"
#include "KDSNodeSetsWindow.h"
#include "KDSPartsWindow.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSFringeRangeDialog.h"
#include "KDSResultsWindow.h"
#include "KDSSettings.h"
#include "KDSUtilityInfo.h"
#include "VTOFile.h"

// The icons live in the application library's resources.
static void KDSInitResources() { Q_INIT_RESOURCE(vorn); }

namespace {

// The window that KDSGetMainWindow returns. It is set only at the end of the constructor and
// cleared by the destructor, so it is null while the window is being built.
KDSMainWindow* g_pMainWindow = nullptr;

// Settings keys for the window geometry and for the dock and toolbar state; SaveLayout writes them
// and RestoreLayout reads them.
const char* const kGeometryKey = "mainWinGeometry";
const char* const kLayoutKey = "dockAndTBLayout";

// Whether the text holds nothing but blanks, tabs and line ends.
bool IsBlank(const char* text) {
    // A null pointer and an empty string both count as blank, and so does a text made only of
    // spaces and tabs.
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

}  // namespace

KDSMainWindow* KDSGetMainWindow() { return g_pMainWindow; }

// Shows and raises the dock that holds the widget, so a tabbed dock comes to the front. Nothing
// happens for a null widget or for one whose parent is not a QDockWidget.
void KDSShowDockOf(QWidget* widget) {
    QDockWidget* dock = widget ? qobject_cast<QDockWidget*>(widget->parentWidget()) : nullptr;
    if (!dock) return;
    dock->show();
    dock->raise();
}

KDSMainWindow::KDSMainWindow()
    : QMainWindow(nullptr), m_plotManager(this), m_pAnimationExportAviDialog(nullptr), m_pViewWidget(nullptr) {
    // Loads the resources before any action looks up an icon by its ':/' path.
    KDSInitResources();

    QFrame* frame = new QFrame(this);
    QHBoxLayout* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(frame);

    m_pViewWidget = new KDSAPIViewWidget(frame);
    layout->addWidget(m_pViewWidget, 0);
    KDSApplication* application = KDSGetApplication();
    // Software OpenGL is requested only when an application exists and asks for it.
    m_pViewWidget->CreateRenderContext(true, application && application->UseSoftwareOpenGL(), false);
    m_pViewWidget->CreateView(VIEW_ID);

    m_pAnimationExportAviDialog = new KDSAnimationExportAviDialog(this);
    // Factors of 1.0 let both sides of the dialog grow by the full DPI scale; see ScaledForDpi.
    ScaleForDpi(m_pAnimationExportAviDialog, 1.0, 1.0);

    // The icons are drawn for 16 pixels (32 at double scale); the toolbars
    // show them at that size.
    setIconSize(QSize(16, 16));
    // CreateActions builds all menus before the toolbars, because the toolbars look up the menu
    // actions by their text.
    CreateActions();
    CreateDocks();
    // Sets the title from the current project, if there is one, and refreshes those dialogs that
    // already exist.
    RefreshTitleAndDialogs();
    setAcceptDrops(true);
    statusBar()->showMessage(QStringLiteral("Ready"));

    // Sizes the window to 80 percent of the primary screen's available area: an area of 1920 by
    // 1040 gives 1536 by 832. Without a primary screen the default size stays.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(static_cast<int>((area.right() - area.left() + 1) * 0.8),
               static_cast<int>((area.bottom() - area.top() + 1) * 0.8));
    }

    // Captures the layout as built, with the command and info docks hidden, before any saved state
    // is applied; Reset Window Layout returns to this state.
    m_defaultLayoutState = saveState(0);
    RestoreLayout();
    g_pMainWindow = this;
}

KDSMainWindow::~KDSMainWindow() {
    // The global pointer is cleared only if it still points to this window.
    if (g_pMainWindow == this) g_pMainWindow = nullptr;
    // The parentless windows the main window made go with it, also when it
    // was never closed.
    delete m_pTextEditorWindow.data();
    delete m_pPelarAnalysisControl.data();
    delete m_pTessmarAnalysisControl.data();
    delete m_pGorimAnalysisControl.data();
}

void KDSMainWindow::SetTextEditorWindow(KDSTextEditorWindow* window) { m_pTextEditorWindow = window; }

// Type 1 is the Pelar control, 2 the Tessmar control and 3 the Gorim control; any other type is
// ignored. The members are QPointers, so each reads null once its dialog is deleted.
void KDSMainWindow::SetAnalysisControl(int type, KDSAnalysisControl* dialog) {
    if (type == 1)
        m_pPelarAnalysisControl = dialog;
    else if (type == 2)
        m_pTessmarAnalysisControl = dialog;
    else if (type == 3)
        m_pGorimAnalysisControl = dialog;
}

// Returns null for an index outside 0 to RECENT_FILE_ACTION_COUNT - 1.
QAction* KDSMainWindow::GetRecentFileAction(int index) const {
    if (index < 0 || index >= RECENT_FILE_ACTION_COUNT) return nullptr;
    return m_apRecentFileActions[index];
}

// ---------------------------------------------------------------------------
// Actions, menus and toolbars

void KDSMainWindow::CreateActions() {
    // The cloud product name is read once here and becomes part of the File menu texts.
    const QString productName = KDSCloudUploader::GetCloudProductName();
    // The menus are added to the menu bar in this call order. The toolbars come last because they
    // take existing actions from m_actions.
    CreateFileMenu(productName);
    CreateEditMenu();
    CreateDisplayMenu();
    CreateVerifyMenu();
    CreateResultsMenu();
    CreateAnalysisMenu();
    CreateWindowMenu();
    CreateHelpMenu();
    CreateToolBars();
}

void KDSMainWindow::CreateFileMenu(const QString& productName) {
    QAction* openRaf = KDSNewActionWithIconAndShortcut(this, "&Open Pelar Result File...", ":/fileopen.png",
                                                       "Open Pelar result file", QKeySequence("Ctrl+O"));
    openRaf->setObjectName("actionOpenRafFile");
    connect(openRaf, SIGNAL(triggered()), this, SLOT(slot_OpenRafFile()));
    QAction* openFem = KDSNewActionWithShortcut(this, "Open Pelar Mo&del File...", "Open Pelar model file",
                                                QKeySequence("Ctrl+Shift+O"));
    connect(openFem, SIGNAL(triggered()), this, SLOT(slot_OpenFemFile()));
    QAction* openText = KDSNewActionWithShortcut(this, "Open T&ext File...", "Open text file in editor",
                                                 QKeySequence("Ctrl+E"));
    connect(openText, SIGNAL(triggered()), this, SLOT(SlotOpenTextFile()));
    QAction* newText = KDSNewActionWithShortcut(this, "&New Text File...", "Create new text file in editor",
                                                QKeySequence("Ctrl+N"));
    connect(newText, SIGNAL(triggered()), this, SLOT(SlotNewTextFile()));
    QAction* loadView = KDSNewActionWithShortcut(this, "&Load View Attributes...", "Load view attributes",
                                                 QKeySequence("Ctrl+L"));
    connect(loadView, SIGNAL(triggered()), this, SLOT(SlotLoadViewAttributes()));
    // KDSRunRefreshSlots runs this refresh slot when the File menu is about to show; see
    // slot_RefreshFileMenu.
    KDSSetRefreshSlot(this, loadView, "SlotLoadViewAttributes_R()");
    QAction* saveView = KDSNewActionWithShortcut(this, "Save Vie&w Attributes...", "Save view attributes",
                                                 QKeySequence("Ctrl+W"));
    connect(saveView, SIGNAL(triggered()), this, SLOT(SlotSaveViewAttributes()));
    KDSSetRefreshSlot(this, saveView, "SlotSaveViewAttributes_R()");
    m_pPreferencesAction = KDSNewAction(this, "Preferen&ces...", "Show preferences dialog");
    connect(m_pPreferencesAction, SIGNAL(triggered()), this, SLOT(SlotPreferencesDialog()));
    QAction* loadLabels = KDSNewActionWithShortcut(this, "Read La&bels From File...", "Read labels from file",
                                                   QKeySequence("Ctrl+B"));
    connect(loadLabels, SIGNAL(triggered()), this, SLOT(SlotLoadLabels()));
    KDSSetRefreshSlot(this, loadLabels, "SlotLoadLabels_R()");
    QAction* labels = KDSNewAction(this, "L&abels...", "Show labels dialog");
    connect(labels, SIGNAL(triggered()), this, SLOT(SlotLabelsDialog()));
    KDSSetRefreshSlot(this, labels, "SlotLabelsDialog_R()");
    // The product name is part of these texts, so a lookup by text must include it.
    QAction* sendToCloud =
        KDSNewActionWithIcon(this, "Send to " + productName, ":/cloud.png", "Send to " + productName);
    connect(sendToCloud, SIGNAL(triggered()), this, SLOT(slot_SendToCloud()));
    KDSSetRefreshSlot(this, sendToCloud, "slot_SendToCloud_R()");
    QAction* clearUploadId =
        KDSNewAction(this, "Clear " + productName + " Upload ID", "Clear " + productName + " upload ID");
    connect(clearUploadId, SIGNAL(triggered()), this, SLOT(slot_ClearCloudUploadId()));
    QAction* exportVtfx = KDSNewAction(this, "Export to VTFx...", "Export to VTFx file");
    connect(exportVtfx, SIGNAL(triggered()), this, SLOT(slot_ExportToVTFx()));
    KDSSetRefreshSlot(this, exportVtfx, "slot_ExportToVTFx_R()");
    QAction* exportVtf = KDSNewAction(this, "Export to &ZEvavu Der...", "Export to ZEvavu Der");
    connect(exportVtf, SIGNAL(triggered()), this, SLOT(slot_ExportToVTF()));
    KDSSetRefreshSlot(this, exportVtf, "slot_ExportToVTF_R()");
    QAction* imageToClip =
        KDSNewActionWithIcon(this, "Copy I&mage To Clipboard", ":/imageToClip.png", "Copy image to clipboard");
    connect(imageToClip, SIGNAL(triggered()), this, SLOT(slot_ImageToClip()));
    KDSSetRefreshSlot(this, imageToClip, "slot_ImageToClip_R()");
    QAction* rubberbandToClip =
        KDSNewCheckableActionWithIcon(this, "Copy &Rubberband Image To Clipboard", ":/imageToClipRubberband.png",
                                      "Copy rubberband image to clipboard");
    rubberbandToClip->setObjectName("actionImageToClipRubberband");
    // The checkable rubberband action passes its new checked state to the slot.
    connect(rubberbandToClip, SIGNAL(triggered(bool)), this, SLOT(slot_ImageToClipRubberband(bool)));
    KDSSetRefreshSlot(this, rubberbandToClip, "slot_ImageToClipRubberband_R()");
    // A fixed number of hidden entries that slot_RefreshFileMenu fills with the recent files. Each
    // one triggers slot_OpenSomeRecentFile, which tells them apart through sender().
    for (int i = 0; i < RECENT_FILE_ACTION_COUNT; ++i) {
        m_apRecentFileActions[i] = new QAction(this);
        m_apRecentFileActions[i]->setVisible(false);
        connect(m_apRecentFileActions[i], SIGNAL(triggered()), this, SLOT(slot_OpenSomeRecentFile()));
    }
    QAction* exitAction =
        KDSNewActionWithIconAndShortcut(this, "&Xit Vorn", ":/exit.png", "Exit", QKeySequence("Alt+F4"));
    // Closes all top-level windows, which runs this window's closeEvent and so also saves the
    // layout.
    connect(exitAction, SIGNAL(triggered()), qApp, SLOT(closeAllWindows()));

    m_pFileMenu = menuBar()->addMenu("&File");
    // The File menu has its own refresh slot, because it must also update the recent file entries.
    connect(m_pFileMenu, SIGNAL(aboutToShow()), this, SLOT(slot_RefreshFileMenu()));
    m_pFileMenu->addAction(openRaf);
    m_pFileMenu->addAction(openFem);
    m_pFileMenu->addAction(openText);
    m_pFileMenu->addAction(newText);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(loadView);
    m_pFileMenu->addAction(saveView);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(m_pPreferencesAction);
    KDSApplication* application = KDSGetApplication();
    // Without an application, or with no utilities, neither the Run Utility submenu nor the
    // Utilities action is added.
    const int utilityCount = application ? application->GetUtilityCount() : 0;
    if (utilityCount > 0) {
        m_pFileMenu->addSeparator();
        QMenu* utilityMenu = m_pFileMenu->addMenu("Run &Utility");
        for (int i = 0; i < utilityCount; ++i) {
            const KDSUtilityInfo* info = application->GetUtilityInfo(i);
            // A missing utility info gives an entry with empty text. The index i is stored as the
            // action data so that SlotRunOneUtility can read it back.
            QAction* entry = new QAction(info ? QString::fromLatin1(info->m_programName.GetStr()) : QString(), this);
            entry->setData(i);
            connect(entry, SIGNAL(triggered()), this, SLOT(SlotRunOneUtility()));
            utilityMenu->addAction(entry);
        }
        QAction* utilities = KDSNewAction(this, "U&tilities...", "Show utilities dialog");
        connect(utilities, SIGNAL(triggered()), this, SLOT(SlotShowUtilities()));
        m_pFileMenu->addAction(utilities);
    }
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(loadLabels);
    m_pFileMenu->addAction(labels);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(sendToCloud);
    m_pFileMenu->addAction(clearUploadId);
    m_pFileMenu->addAction(exportVtfx);
    m_pFileMenu->addAction(exportVtf);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(imageToClip);
    m_pFileMenu->addAction(rubberbandToClip);
    // The separator above the recent files stays hidden until slot_RefreshFileMenu finds at least
    // one recent file.
    m_pRecentFileSeparator = m_pFileMenu->addSeparator();
    m_pRecentFileSeparator->setVisible(false);
    for (int i = 0; i < RECENT_FILE_ACTION_COUNT; ++i) m_pFileMenu->addAction(m_apRecentFileActions[i]);
    m_pFileMenu->addSeparator();
    m_pFileMenu->addAction(exitAction);

    // Registers the File menu actions under their texts, ampersands included, which is the key
    // that GetAction expects. The recent file and utility entries are not registered.
    for (QAction* action : {openRaf, openFem, openText, newText, loadView, saveView, m_pPreferencesAction.data(),
                            loadLabels, labels, sendToCloud, clearUploadId, exportVtfx, exportVtf, imageToClip,
                            rubberbandToClip, exitAction})
        m_actions.insert(action->text(), action);
}

// One action of a menu or toolbar table; a null text is a separator.
struct KDSActionSpec {
    // The menu text, with '&' marking the mnemonic; it is also the key under which NewActions
    // registers the action.
    const char* text;
    const char* tip;
    const char* icon;  // null: none
    // Whether the action is made checkable; this is independent of the connection kind.
    bool checkable;
    // 0: triggered() -> slot(); 1: triggered(bool) -> slot(bool);
    // 2: toggled(bool) -> slot(bool).
    int connection;
    const char* slot;          // name without arguments
    const char* refreshSlot;   // signature, or null
};

namespace {

using ActionSpec = KDSActionSpec;

// A row with a null text. NewActions turns it into a null entry, which AddMenu and AddToolBar then
// turn into a separator.
const ActionSpec kSeparator = {nullptr, nullptr, nullptr, false, 0, nullptr, nullptr};

// The four side clips share one refresh slot, so one call updates all of them.
const ActionSpec kEditActions[] = {
    {"&Clip...", "Clip Dialog", ":/clip.png", false, 0, "slot_ClipDialog", "slot_ClipDialog_R()"},
    kSeparator,
    {"Clip &Left", "Clip Left", nullptr, false, 0, "slot_ClipLeft", "slot_RefreshClipSideOfLine()"},
    {"Clip &Right", "Clip Right", nullptr, false, 0, "slot_ClipRight", "slot_RefreshClipSideOfLine()"},
    {"Clip &Top", "Clip Top", nullptr, false, 0, "slot_ClipTop", "slot_RefreshClipSideOfLine()"},
    {"Clip &Bottom", "Clip Bottom", nullptr, false, 0, "slot_ClipBottom", "slot_RefreshClipSideOfLine()"},
    kSeparator,
    {"&Show Clipped", "Show Clipped", nullptr, false, 0, "slot_ClipShowClipped", "slot_ClipShowClipped_R()"},
    {"Show Co&mplement", "Show Complement", nullptr, false, 0, "slot_ClipShowComplement",
     "slot_ClipShowComplement_R()"},
    kSeparator,
    {"Rese&t Clipping", "Reset Clipping", nullptr, false, 0, "slot_ClipReset", "slot_ClipReset_R()"},
};

// The five Show as actions are checkable but use connection 0, so their slots take no argument.
// All five share slot_RefreshDisplayAsActions.
const ActionSpec kDisplayActions[] = {
    {"Show as &Surface", "Show as surface", ":/surface.png", true, 0, "slot_DisplayAsSurface",
     "slot_RefreshDisplayAsActions()"},
    {"Show as &Lines", "Show as lines", ":/lines.png", true, 0, "slot_DisplayAsLines",
     "slot_RefreshDisplayAsActions()"},
    {"Show as &Points", "Show as points", ":/points.png", true, 0, "slot_DisplayAsPoints",
     "slot_RefreshDisplayAsActions()"},
    {"Show as &Outline", "Show as outline", ":/outline.png", true, 0, "slot_DisplayAsOutline",
     "slot_RefreshDisplayAsActions()"},
    {"Show as &Hidden Lines", "Show as hidden lines", ":/hiddenline.png", true, 0, "slot_DisplayAsHiddenLines",
     "slot_RefreshDisplayAsActions()"},
    {"&Mesh", "Toggle display of mesh", ":/mesh.png", true, 1, "slot_DisplayMesh", "slot_DisplayMesh_R()"},
    kSeparator,
    {"Show Le&gend", "Toggle display of legend", ":/legend.png", true, 1, "slot_DisplayLegend",
     "slot_DisplayLegend_R()"},
    {"Show &Navigation Cube", "Toggle display of navigation cube", nullptr, true, 1, "slot_DisplayNavCube",
     "slot_DisplayNavCube_R()"},
    kSeparator,
    {"Part &Attributes...", "Part attributes dialog", nullptr, false, 0, "slot_ShowPartAttributesDialog",
     "slot_ShowPartAttributesDialog_R()"},
};

// Info Window has no refresh slot, so opening the Verify menu leaves its state alone.
const ActionSpec kVerifyActions[] = {
    {"&Node Numbers", "Turn node numbers on or off", nullptr, true, 1, "slot_ShowNodeNum", "slot_ShowNodeNum_R()"},
    {"&Element Numbers", "Turn element numbers on or off", nullptr, true, 1, "slot_ShowElementNum",
     "slot_ShowElementNum_R()"},
    kSeparator,
    {"&Boundary Conditions", "Toggle display of boundary conditions", nullptr, true, 1,
     "slot_ShowBoundaryConditions", "slot_ShowBoundaryConditions_R()"},
    kSeparator,
    {"&Highlight Node...", "Highlight node", nullptr, false, 0, "SlotHighlightNode", "SlotHighlightNode_R()"},
    {"Highlight E&lement...", "Highlight element", nullptr, false, 0, "SlotHighlightElement",
     "SlotHighlightElement_R()"},
    kSeparator,
    {"Vec&tors", "Toggle display of vectors", ":/vectors.png", true, 0, "SlotVectors", "SlotVectors_R()"},
    {"Vector &Settings...", "Vector settings dialog", nullptr, false, 0, "SlotVectorSettings",
     "SlotVectorSettings_R()"},
    kSeparator,
    {"&Info Window...", "Show info window", nullptr, false, 0, "SlotShowInfoDialog", nullptr},
    kSeparator,
    {"&Verification...", "Verification", nullptr, false, 0, "slot_VerificationDialog", "slot_VerificationDialog_R()"},
    kSeparator,
    {"Verification &Plot..", "Verification plot", ":/verifyplot.png", false, 0, "slot_CreateVerificationPlot",
     "slot_CreateVerificationPlot_R()"},
    kSeparator,
    {"Add Distance Measurement", "Add distance measurement", ":/distMeasurementAdd.png", true, 1,
     "slot_AddDistanceMeasurement", "slot_AddDistanceMeasurement_R()"},
    {"Delete All Distance Measurements", "Delete all distance measurements", ":/distMeasurementDelete.png", false,
     0, "slot_DeleteAllDistanceMeasurements", "slot_DeleteAllDistanceMeasurements_R()"},
};

// CreateResultsMenu looks up Animate and Start Logging Plot Commands by these exact texts after
// the menu is built. Changing either text here means changing it there as well.
const ActionSpec kResultsActions[] = {
    {"&Fringes", "Toggle display of fringes", ":/fringes.png", true, 1, "slot_Fringes", "slot_Fringes_R()"},
    {"Fringe &Range...", "Set fringe range", nullptr, false, 0, "slot_FringeRangeBox", nullptr},
    kSeparator,
    {"&Displacements", "Displacements on/off", nullptr, true, 1, "slot_Displacement", "slot_Displacement_R()"},
    {"Displacement &Scaling...", "Set displacement scaling", nullptr, false, 0, "slot_ScaleDisplacementBox",
     nullptr},
    kSeparator,
    {"S&tep Range...", "Set step range", nullptr, false, 0, "SlotStepRange", "SlotStepRange_R()"},
    kSeparator,
    {"&Eigenmodes...", "Eigenmodes", ":/eigen.png", false, 0, "SlotModeShapeDialog", "SlotRefreshModeShapeDialog()"},
    kSeparator,
    {"&Animate", "Set up animation", ":/animation.png", false, 0, "SlotAnimate", nullptr},
    {"Sa&ve Animation to File...", "Save animation to file", nullptr, false, 0, "SlotSaveAnimation",
     "SlotSaveAnimation_R()"},
    kSeparator,
    {"D&ynamic Plot...", "Dynamic plot", ":/dynamicplot.png", false, 0, "slot_CreateDynamicPlot",
     "slot_CreateDynamicPlot_R()"},
    {"&History Plot...", "History plot", ":/historyplot.png", false, 0, "slot_CreateHistoryPlot",
     "slot_CreateHistoryPlot_R()"},
    {"&Material Plot...", "Material plot", ":/materialplot.png", false, 0, "slot_CreateMaterialPlot",
     "slot_CreateMaterialPlot_R()"},
    kSeparator,
    {"Start &Logging Plot Commands...", "Start logging plot commands", nullptr, false, 0, "SlotStartCommandLogging",
     nullptr},
    {"St&op Logging Plot Commands", "Stop logging plot commands", nullptr, false, 0, "SlotStopCommandLogging",
     "SlotStopCommandLogging_R()"},
    {"Ru&n Script File...", "Run script file", nullptr, false, 0, "SlotRunCommandFile", nullptr},
};

// None of these rows has a refresh slot, although the menu is still built with refresh on show.
const ActionSpec kAnalysisActions[] = {
    {"&Pelar Control File Generator...", "Pelar control file generator", nullptr, false, 0, "SlotPelarWiz", nullptr},
    kSeparator,
    {"Pelar Analysis &Control...", "Pelar analysis control", nullptr, false, 0, "SlotAnalysisControlPelar", nullptr},
    {"&Gorim Analysis Control...", "Gorim analysis control", nullptr, false, 0, "SlotAnalysisControlGorim", nullptr},
    {"&Tessmar Analysis Control...", "Tessmar analysis control", nullptr, false, 0, "SlotAnalysisControlTessmar",
     nullptr},
};

// The Misc Toolbar looks up Animation Control and Command Window by these texts.
const ActionSpec kWindowActions[] = {
    {"&Animation Control", "Animation control", ":/animcontrol.png", true, 0, "SlotAnimationControl",
     "SlotRefreshAnimationControl()"},
    {"&Command Window", "Command window", ":/commandwindow.png", true, 0, "SlotCommandWindow",
     "SlotRefreshCommandWindow()"},
    {"Reset Window Layout", "Reset layout of dock windows and tool bars", nullptr, false, 0, "slot_ResetWindowLayout",
     nullptr},
};

const ActionSpec kHelpActions[] = {
    {"&About...", "About Vorn", ":/about.png", false, 0, "SlotAboutBox", nullptr},
    {"&Pelar Input Commands...", "Pelar Input Commands", nullptr, false, 0, "SlotShowPelarManual", nullptr},
    {"&Graphical User Interface...", "Graphical User Interface", nullptr, false, 0, "SlotShowVornManual", nullptr},
};

// These rows are created only for the View Toolbar and belong to no menu. Connection 2 makes Zoom,
// Set Rotation Point and Show Rotation Point call their slots on toggled(bool), so the slot also
// runs when code changes the check state.
const ActionSpec kViewActions[] = {
    {"&Zoom", "Zoom using rubberband rectangle", ":/zoom.png", true, 2, "slot_RubberbandZoom",
     "slot_RubberbandZoom_R()"},
    {"Zoom &Out", "Zoom out", ":/zoomout.png", false, 0, "SlotZoomOut", nullptr},
    {"Zoom &In", "Zoom in", ":/zoomin.png", false, 0, "SlotZoomIn", nullptr},
    {"&Frame", "Zoom model to fit inside frame", ":/squareup.png", false, 0, "SlotFrame", nullptr},
    {"&Isometric View", "Isometric view", ":/iso.png", false, 0, "IsometricView", nullptr},
    {"&View from Z-axis", "View from z-axis", ":/xysquared.png", false, 0, "ViewFromZ", nullptr},
    kSeparator,
    {"Set &Rotation Point", "Set rotation point", ":/setrotpoint.png", true, 2, "SlotSetRotationPoint",
     "SlotSetRotationPoint_R()"},
    {"&Automatic Rotation Point", "Automatic rotation point", ":/autorotpoint.png", false, 0, "SlotAutoRotationPoint",
     "SlotAutoRotationPoint_R()"},
    {"&Show Rotation Point", "Show rotation point", ":/showrotpoint.png", true, 2, "SlotShowRotationPoint",
     "SlotShowRotationPoint_R()"},
};

// These rows are only for the Navigate Toolbar; the six rotations share one refresh slot.
const ActionSpec kNavigateActions[] = {
    {"Rotate &Up", "Rotate up", ":/rotateup.png", false, 0, "slot_RotateUp", "slot_RefreshRotateActions()"},
    {"Rotate &Down", "Rotate down", ":/rotatedown.png", false, 0, "slot_RotateDown", "slot_RefreshRotateActions()"},
    {"Rotate &Right", "Rotate right", ":/rotateright.png", false, 0, "slot_RotateRight",
     "slot_RefreshRotateActions()"},
    {"Rotate &Left", "Rotate left", ":/rotateleft.png", false, 0, "slot_RotateLeft", "slot_RefreshRotateActions()"},
    {"Rotate &Clockwise", "Rotate clockwise", ":/rotatecw.png", false, 0, "slot_RotateCW",
     "slot_RefreshRotateActions()"},
    {"Rotate C&ounter-clockwise", "Rotate counter-clockwise", ":/rotateccw.png", false, 0, "slot_RotateCCW",
     "slot_RefreshRotateActions()"},
    {"&Perspective", "Perspective", ":/perspective.png", true, 1, "slot_Perspective", "slot_Perspective_R()"},
};

}  // namespace

// Creates one action per row, in table order, with a null entry for each separator row, so the
// list can be laid out as a menu or as a toolbar. Each action is connected by building the SIGNAL
// and SLOT strings at run time, and is registered in m_actions under its text.
QList<QAction*> KDSMainWindow::NewActions(const ActionSpecList& rows) {
    QList<QAction*> actions;
    for (size_t i = 0; i < rows.count; ++i) {
        const ActionSpec& row = rows.items[i];
        if (!row.text) {
            actions.append(nullptr);
            continue;
        }
        const QString icon = row.icon ? QString::fromLatin1(row.icon) : QString();
        QAction* action = nullptr;
        if (row.checkable)
            action = row.icon ? KDSNewCheckableActionWithIcon(this, row.text, icon, row.tip)
                               : KDSNewCheckableAction(this, row.text, row.tip);
        else
            action = row.icon ? KDSNewActionWithIcon(this, row.text, icon, row.tip)
                               : KDSNewAction(this, row.text, row.tip);
        // The string forms of SIGNAL() and SLOT().
        const QByteArray slot =
            QByteArray("1") + row.slot + (row.connection == 0 ? QByteArray("()") : QByteArray("(bool)"));
        // Example: the Mesh row, with connection 1, connects triggered(bool) to
        // "1slot_DisplayMesh(bool)". A connection 0 row such as Clip Left connects triggered() to
        // "1slot_ClipLeft()".
        const char* signal =
            row.connection == 0 ? SIGNAL(triggered()) : row.connection == 1 ? SIGNAL(triggered(bool))
                                                                              : SIGNAL(toggled(bool));
        // The connection is resolved by name at run time, so the window must have a slot with
        // exactly that name and signature.
        connect(action, signal, this, slot.constData());
        if (row.refreshSlot) KDSSetRefreshSlot(this, action, row.refreshSlot);
        // Registered under the text with its ampersands, which is the key that GetAction and
        // CreateToolBars use.
        m_actions.insert(action->text(), action);
        actions.append(action);
    }
    return actions;
}

// Creates the table's actions and a menu-bar menu that holds them in table order. With
// refreshOnShow, every opening of the menu runs the actions' refresh slots through
// SlotRefreshAnyMenu.
QMenu* KDSMainWindow::AddMenu(const QString& title, const ActionSpecList& rows, bool refreshOnShow) {
    const QList<QAction*> actions = NewActions(rows);
    QMenu* menu = menuBar()->addMenu(title);
    if (refreshOnShow) connect(menu, SIGNAL(aboutToShow()), this, SLOT(SlotRefreshAnyMenu()));
    for (QAction* action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    return menu;
}

// Pairs a table with its row count. The sizeof division gives the row count only when it is given
// the array itself, not a pointer to it.
#define KDS_SPECS(table) KDSMainWindow::ActionSpecList{table, sizeof(table) / sizeof(table[0])}

void KDSMainWindow::CreateEditMenu() { m_pEditMenu = AddMenu("&Edit", KDS_SPECS(kEditActions), true); }
void KDSMainWindow::CreateDisplayMenu() { m_pDisplayMenu = AddMenu("&Display", KDS_SPECS(kDisplayActions), true); }
void KDSMainWindow::CreateVerifyMenu() { m_pVerifyMenu = AddMenu("&Verify", KDS_SPECS(kVerifyActions), true); }
void KDSMainWindow::CreateResultsMenu() {
    m_pResultsMenu = AddMenu("&Results", KDS_SPECS(kResultsActions), true);
    // These lookups succeed only because AddMenu has already registered the Results actions.
    m_pAnimateAction = GetAction("&Animate");
    m_pStartLoggingAction = GetAction("Start &Logging Plot Commands...");
}
void KDSMainWindow::CreateAnalysisMenu() {
    m_pAnalysisMenu = AddMenu("&Analysis", KDS_SPECS(kAnalysisActions), true);
}
void KDSMainWindow::CreateWindowMenu() { m_pWindowMenu = AddMenu("&Window", KDS_SPECS(kWindowActions), true); }
// The Help menu has no refresh on show.
void KDSMainWindow::CreateHelpMenu() { m_pHelpMenu = AddMenu("&Help", KDS_SPECS(kHelpActions), false); }

// Returns null for a text that is not registered; the keys include the '&' mnemonic marks.
QAction* KDSMainWindow::GetAction(const QString& text) const { return m_actions.value(text); }

// Adds a toolbar and gives it an object name, which saveState and restoreState need in order to
// place it. A null entry becomes a separator.
QToolBar* KDSMainWindow::AddToolBar(const QString& title, const char* objectName, const QList<QAction*>& actions) {
    QToolBar* toolBar = addToolBar(title);
    toolBar->setObjectName(objectName);
    for (QAction* action : actions) {
        if (action)
            toolBar->addAction(action);
        else
            toolBar->addSeparator();
    }
    return toolBar;
}

// Relies on the menu actions already being registered: a text that GetAction does not find yields
// null, which then appears as a separator. A toolbar entry is the same action object as the menu
// entry, so their check and enabled states stay in step.
void KDSMainWindow::CreateToolBars() {
    m_pFileToolBar = AddToolBar("File Toolbar", "tbFile",
                                {GetAction("&Open Pelar Result File..."),
                                 GetAction("Copy &Rubberband Image To Clipboard")});
    m_pMiscToolBar = AddToolBar("Misc Toolbar", "tbMisc",
                                {GetAction("&Clip..."), GetAction("&Eigenmodes..."), GetAction("&Animate"), nullptr,
                                 GetAction("&Animation Control"), GetAction("&Command Window"), nullptr,
                                 GetAction("Add Distance Measurement"),
                                 GetAction("Delete All Distance Measurements")});
    m_pDisplayToolBar = AddToolBar("Display Toolbar", "tbDisplay",
                                   {GetAction("Show as &Surface"), GetAction("Show as &Lines"),
                                    GetAction("Show as &Points"), GetAction("Show as &Outline"),
                                    GetAction("Show as &Hidden Lines"), GetAction("&Mesh")});
    m_pPlotToolBar = AddToolBar("Plot Toolbar", "tbPlot",
                                {GetAction("Verification &Plot.."), nullptr, GetAction("&History Plot..."),
                                 GetAction("D&ynamic Plot..."), GetAction("&Material Plot...")});
    // The View and Navigate actions are created here from their tables and appear in no menu.
    m_pViewToolBar = AddToolBar("View Toolbar", "tbView", NewActions(KDS_SPECS(kViewActions)));
    m_pNavigateToolBar = AddToolBar("Navigate Toolbar", "tbNavigate", NewActions(KDS_SPECS(kNavigateActions)));
}

// ---------------------------------------------------------------------------
// Refresh of the actions' state

void KDSMainWindow::SlotRefreshAnyMenu() {
    // The menu is found through sender(), so the slot acts only when a menu's aboutToShow signal
    // calls it.
    QMenu* menu = qobject_cast<QMenu*>(sender());
    if (menu) KDSRunRefreshSlots(this, menu->actions());
}

void KDSMainWindow::slot_RefreshFileMenu() {
    // Runs the File menu's refresh slots first, then fills the recent file entries.
    if (m_pFileMenu) KDSRunRefreshSlots(this, m_pFileMenu->actions());

    KDSApplication* application = KDSGetApplication();
    const QStringList files = application ? application->GetRecentFiles() : QStringList();
    // Example: with three recent files, entries 1 to 3 show as "&1 ..." to "&3 ..." and the rest
    // are hidden. Files beyond RECENT_FILE_ACTION_COUNT are not shown.
    for (int i = 0; i < RECENT_FILE_ACTION_COUNT; ++i) {
        QAction* action = m_apRecentFileActions[i];
        if (!action) continue;
        if (i < files.size()) {
            const QString path = QDir::toNativeSeparators(files[i]);
            // The displayed text is shortened by VTAbbreviatePath with a limit of 40, while the
            // status tip keeps the full native path.
            const VTString shortPath = VTAbbreviatePath(KDSQPathToVTString(path), VTString(), 40);
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(KDSVTPathToQString(shortPath)));
            action->setStatusTip(QStringLiteral("Open the file: %1").arg(path));
            // The data keeps the path as listed, before the separator conversion, for
            // slot_OpenSomeRecentFile to open.
            action->setData(files[i]);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    // The separator shows exactly when there is at least one recent file.
    if (m_pRecentFileSeparator) m_pRecentFileSeparator->setVisible(!files.isEmpty());
}

// Runs the refresh slots of the actions on every QToolBar child. The View and Navigate actions
// belong to no menu, so this is the only code here that refreshes them.
void KDSMainWindow::RefreshAllToolbarActions() {
    for (QToolBar* toolBar : findChildren<QToolBar*>()) KDSRunRefreshSlots(this, toolBar->actions());
}

// ---------------------------------------------------------------------------
// Docks and layout

QDockWidget* KDSMainWindow::NewDock(const QString& title, const char* objectName, Qt::DockWidgetAreas allowedAreas) {
    // The object name lets saveState and restoreState recognise the dock.
    QDockWidget* dock = new QDockWidget(title, this);
    dock->setObjectName(objectName);
    dock->setAllowedAreas(allowedAreas);
    return dock;
}

void KDSMainWindow::AddDock(QDockWidget* dock, QWidget* content, Qt::DockWidgetArea area) {
    dock->setWidget(content);
    addDockWidget(area, dock);
}

void KDSMainWindow::CreateDocks() {
    // The bottom-left corner belongs to the left area, so the left docks run the full height. The
    // bottom-right corner belongs to the bottom area, so the command dock reaches the right edge.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    // The plot manager adds its master history plot dock before the side docks are created.
    m_plotManager.CreateMasterHistoryPlotDock();

    const Qt::DockWidgetAreas sides = Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;
    QDockWidget* results = NewDock("Results", "dockResultsWindow", sides);
    m_pResultsWindow = new KDSResultsWindow(results, Qt::WindowFlags());
    AddDock(results, m_pResultsWindow, Qt::LeftDockWidgetArea);

    QDockWidget* groups = NewDock("Element Groups", "dockElementGroupsWindow", sides);
    m_pGroupsWindow = new KDSGroupsWindow();
    AddDock(groups, m_pGroupsWindow, Qt::LeftDockWidgetArea);

    QDockWidget* nodeSets = NewDock("Node Sets", "dockNodeSetsWindow", sides);
    m_pNodeSetsWindow = new KDSNodeSetsWindow(nodeSets);
    AddDock(nodeSets, m_pNodeSetsWindow, Qt::LeftDockWidgetArea);

    QDockWidget* parts = NewDock("Parts", "dockPartsWindow", sides);
    m_pPartsWindow = new KDSPartsWindow();
    AddDock(parts, m_pPartsWindow, Qt::LeftDockWidgetArea);

    // Chaining the tabifications puts the four side docks into one tab group, and raising Results
    // brings it to the front.
    tabifyDockWidget(results, groups);
    tabifyDockWidget(groups, nodeSets);
    tabifyDockWidget(nodeSets, parts);
    results->raise();

    QDockWidget* command = NewDock("Command Window", "dockCommandWindow", Qt::BottomDockWidgetArea);
    // The dock is passed as the parent; AddDock then sets the window as the dock's content.
    m_pCommandWindow = new KDSCommandWindow(KDSGetCommandHandler(), command);
    // Messages go to the command window unless another receiver is installed.
    if (KDSGUIServices* services = KDSGetGUIServices())
        if (!services->GetOutput()) services->SetOutput(m_pCommandWindow);
    AddDock(command, m_pCommandWindow, Qt::BottomDockWidgetArea);
    // Hidden at start, so the default layout that the constructor captures has it hidden.
    command->hide();

    QDockWidget* info = NewDock("Verification Info Window", "dockVerificationInfoWindow", Qt::AllDockWidgetAreas);
    m_pInfoWindow = new KDSInfoWindow(info);
    AddDock(info, m_pInfoWindow, Qt::LeftDockWidgetArea);
    // The info dock also starts hidden; KDSShowDockOf can bring it to the front later.
    info->hide();
}

// Restores only when a geometry was saved and restoreGeometry accepts it; otherwise the dock and
// toolbar state is not restored either. Version 0 matches the version that SaveLayout and the
// constructor use.
void KDSMainWindow::RestoreLayout() {
    KDSSettings settings;
    const QVariant geometry = KDSSettingsGetVariant(settings, kGeometryKey, QVariant());
    if (!geometry.isValid() || !geometry.canConvert<QByteArray>()) return;
    if (!restoreGeometry(geometry.toByteArray())) return;
    const QVariant layout = KDSSettingsGetVariant(settings, kLayoutKey, QVariant());
    if (layout.isValid() && layout.canConvert<QByteArray>()) restoreState(layout.toByteArray(), 0);
}

// Called from closeEvent, so the layout is stored on every close.
void KDSMainWindow::SaveLayout() {
    KDSSettings settings;
    KDSSettingsSetVariant(settings, kGeometryKey, saveGeometry());
    KDSSettingsSetVariant(settings, kLayoutKey, saveState(0));
}

// Returns to the state captured in the constructor before RestoreLayout ran.
void KDSMainWindow::slot_ResetWindowLayout() { restoreState(m_defaultLayoutState, 0); }

// ---------------------------------------------------------------------------
// Title, closing, drops, DPI

void KDSMainWindow::RefreshTitleAndDialogs() {
    // With a project, the title is its file name, " - " and the long application name. Without a
    // project, or with a blank file name, the title is the long name alone.
    VTString fileName;
    if (KDSProject* project = KDSGetCurrentProject()) fileName = VTGetFileName(project->GetFileName(), true);
    const VTString longName = KDSGetLongAppName();
    if (IsBlank(fileName.GetStr())) {
        setWindowTitle(QString::fromLatin1(longName.GetStr()));
    } else {
        // The file name is a path: bytes in the file system's encoding.
        setWindowTitle(KDSVTPathToQString(fileName) + QStringLiteral(" - ") + QString::fromLatin1(longName.GetStr()));
    }
    // Then brings the existing dialogs in line with the current document: the AVI export field is
    // cleared, and the scale, fringe range and generator dialogs reread their values.
    if (m_pAnimationExportAviDialog) m_pAnimationExportAviDialog->ClearLineEdit();
    if (KDSScaleDisplacementDialog* scale = GetScaleDisplacementDialog()) scale->UpdateFromView();
    if (KDSFringeRangeDialog* fringeRange = GetFringeRangeDialog()) fringeRange->UpdateFromCurrentRange();
    if (KDSPelarControlFileGeneratorDialog* generator = GetControlFileGeneratorDialog()) generator->Refresh();
}

void KDSMainWindow::closeEvent(QCloseEvent* event) {
    // The editors are closed, the window deleted and the pointer cleared, so the destructor's
    // delete later finds null.
    if (m_pTextEditorWindow) {
        m_pTextEditorWindow->CloseAllEditors();
        delete m_pTextEditorWindow.data();
        m_pTextEditorWindow = nullptr;
    }
    // The three analysis controls are deleted and their QPointers cleared, for the same reason.
    for (QPointer<KDSAnalysisControl>* dialog :
         {&m_pPelarAnalysisControl, &m_pGorimAnalysisControl, &m_pTessmarAnalysisControl}) {
        delete dialog->data();
        *dialog = nullptr;
    }
    // Saves geometry and layout on each close, before the base class handles the event.
    SaveLayout();
    QMainWindow::closeEvent(event);
}

void KDSMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts only copy drags that carry URLs; all others are ignored, so no drop happens.
    if (event->proposedAction() == Qt::CopyAction && event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void KDSMainWindow::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) return;
    const QList<QUrl> urls = data->urls();
    // Only the first URL is used. An empty URL stops here, as does a URL that is not a local file,
    // since toLocalFile then gives an empty path.
    if (urls.isEmpty() || urls.first().isEmpty()) return;
    const QString path = QDir::toNativeSeparators(urls.first().toLocalFile());
    if (path.isEmpty()) return;

    // A script runs commands: it runs only when the user says so.
    if (KDSCommandModuleFile::IsScriptFileName(KDSQPathToVTString(path))) {
        const QString question =
            QStringLiteral("The dropped file '%1' is a script file. Run its commands?").arg(path);
        // Any answer other than the first button, Yes, returns without opening the file.
        const int choice = KDSGetDialogService()->ShowMessageBox(
            this, KDSDialogService::QUESTION, QString::fromLatin1(KDSGetShortAppName().GetStr()), question,
            QStringList() << "Yes" << "No", 1);
        if (choice != 0) return;
    }
    VTString text;
    text.Format("Trying to open dropped file: %s", KDSQPathToVTString(path).GetStr());
    // The attempt is reported through the GUI services before the file is opened.
    KDSGUIServices::PrintInfo(KDSGetGUIServices(), text);
    // Opens the file the same way a recent file entry does, through the application.
    OpenAsRecentFile(path);
}

void KDSMainWindow::OpenAsRecentFile(const QString& path) {
    // Without an application the request is dropped.
    if (KDSApplication* application = KDSGetApplication()) application->OpenFile(path);
}

void KDSMainWindow::slot_OpenSomeRecentFile() {
    // The triggering entry is found through sender(); its data holds the path that
    // slot_RefreshFileMenu stored.
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    OpenAsRecentFile(action->data().toString());
}

// The scale is the mean of the two DPIs divided by 96, capped at 2; at 1.25 or below the size is
// returned unchanged. Each factor sets how much of the extra scale its side gets. Example: 144 by
// 144 DPI gives 1.5, so a 400 by 300 size with factors 1.0 and 0.5 becomes 600 by 375; 120 by 120
// DPI leaves it as it is.
QSize KDSMainWindow::ScaledForDpi(const QSize& size, int dpiX, int dpiY, double widthFactor, double heightFactor) {
    double scale = (dpiX + dpiY) / 192.0;
    if (scale > 2.0)
        scale = 2.0;
    else if (scale <= 1.25)
        return size;
    return QSize(static_cast<int>(((scale - 1.0) * widthFactor + 1.0) * size.width()),
                 static_cast<int>(((scale - 1.0) * heightFactor + 1.0) * size.height()));
}

void KDSMainWindow::ScaleForDpi(QWidget* dialog, double widthFactor, double heightFactor) {
    if (!dialog) return;
    // Uses the main window's logical DPI for the dialog, and resizes it only when the computed
    // size differs.
    const QSize size = ScaledForDpi(dialog->size(), logicalDpiX(), logicalDpiY(), widthFactor, heightFactor);
    if (size != dialog->size()) dialog->resize(size);
}

// The manuals are shown through the application; without one, nothing happens.
void KDSMainWindow::SlotShowPelarManual() {
    if (KDSApplication* application = KDSGetApplication()) application->ShowPelarManual();
}

void KDSMainWindow::SlotShowVornManual() {
    if (KDSApplication* application = KDSGetApplication()) application->ShowVornManual();
}
