// The main window's commands: what each action does and the refresh of each
// action's enabled and checked state.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "KDSAboutBox.h"
#include "KDSAPIViewWidget.h"
#include "KDSAnimationControlDialog.h"
#include "KDSAnimationExportAviDialog.h"
#include "KDSModeshapeDialog.h"
#include "KDSScaleDisplacementDialog.h"
#include "KDSStepRangeDialog.h"
#include "KDSApplication.h"
#include "KDSClipDialog.h"
#include "KDSCloudUploader.h"
#include "KDSVTFExportDialog.h"
#include "KDSElementHighlightDialog.h"
#include "KDSCommandHandler.h"
#include "KDSCommandWindow.h"
#include "KDSDialogService.h"
#include "KDSDynamicPlotDialog.h"
#include "KDSFrameSet.h"
#include "KDSFringeRangeDialog.h"
#include "KDSGUIServices.h"
#include "KDSHistoryPlotDialog.h"
#include "KDSLabelsDialog.h"
#include "KDSMainWindow.h"
#include "KDSMasterNodeVectorSettingsDialog.h"
#include "KDSMaterialPlotDialog.h"
#include "KDSNodeHighlightDialog.h"
#include "KDSPartAttributesDialog.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSPreferencesDialog.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSResultsWindow.h"
#include "KDSTextEditor.h"
#include "KDSUtilityInfo.h"
#include "KDSUtilityInfoDialog.h"
#include "KDSUtilityRunDialog.h"
#include "KDSVerificationDialog.h"
#include "KDSVerificationPlotDialog.h"
#include "KDSView.h"
#include "KDSWriteVTFxFile.h"
#include "VTOAnimationControl.h"
#include "VTOBoundingBox.h"
#include "VTOFile.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOViewSettings.h"

namespace {

// The work set: the set the clip commands build.
const int kWorkSetId = 2147483647;

KDSCommandHandler* Handler() { return KDSGetCommandHandler(); }

// Each module getter returns null when there is no command handler, so every command slot below
// tests the module before it calls it and then does nothing.
KDSCommandModuleDisplay* Display() { return Handler() ? Handler()->GetDisplayModule() : nullptr; }
KDSCommandModuleResults* Results() { return Handler() ? Handler()->GetResultsModule() : nullptr; }
KDSCommandModuleNavigation* Navigation() { return Handler() ? Handler()->GetNavigationModule() : nullptr; }
KDSCommandModuleClip* Clip() { return Handler() ? Handler()->GetClipModule() : nullptr; }
KDSCommandModuleFile* File() { return Handler() ? Handler()->GetFileModule() : nullptr; }
KDSCommandModuleExport* Export() { return Handler() ? Handler()->GetExportModule() : nullptr; }

// The display module's switches take a signed char flag: true gives 1 and false gives 0.
signed char OnOff(bool on) { return on ? 1 : 0; }

// A null, empty or whitespace-only path counts as blank: "  \t" is blank and " a" is not. The file
// slots stop on a blank path and treat it as nothing chosen.
bool IsBlankPath(const VTString& path) {
    for (const char* p = path.GetStr(); p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

// A chosen path for the engine: native separators, the file system's bytes.
VTString ChosenPath(const QString& path) { return KDSQPathToVTString(QDir::toNativeSeparators(path)); }

// The path with the extension (".pfa") when it has none of its own.
VTString WithExtension(const VTString& path, const char* extension) {
    // An extension already present is kept. For example, "run1" with ".pfa" becomes "run1.pfa",
    // while "run1.txt" stays as it is. The caller passes the leading dot.
    if (!VTGetExtension(path).IsEmpty()) return path;
    VTString result(path);
    result += extension;
    return result;
}

// The first entry of the current folder matching the pattern, sorted by
// name ignoring case; empty when none.
QString FirstFileOfCurrentFolder(const QString& pattern) {
    // The result is the name preselected in the open dialogs. An empty list gives an empty string,
    // so the dialog then opens with no preset name.
    const QStringList entries = QDir::current().entryList(QStringList() << pattern);
    return entries.isEmpty() ? QString() : entries.first();
}

// Conditions of the refresh slots.
bool HasDocument() { return KDSGetCurrentProject() != nullptr; }
// A current frame set counts as a model. HasDocument asks only for a project, so a project without
// a frame set passes HasDocument but fails HasModel.
bool HasModel() { return KDSGetCurrentFrameSet() != nullptr; }
// This asks the current view rather than the global current frame set, and it gives null when no
// view exists.
VTFrameSet* ShownFrameSet() {
    KDSView* view = KDSGetCurrentView();
    return view ? view->GetCurrentFrameSet() : nullptr;
}
// The result is also true when there is no view, so conditions that need a view pair this with
// ShownFrameSet.
bool AnimationStopped() {
    KDSView* view = KDSGetCurrentView();
    return !view || !view->GetAnimationControl()->IsAnimationRunning();
}
// The result is 0 without GUI services, and the pick-mode refreshes compare it against the PICK_
// constants.
int PickMode() {
    KDSGUIServices* services = KDSGetGUIServices();
    return services ? services->GetMousePickMode() : 0;
}
// The result is -1 without a frame set or generator. Tests for 1 or 2 then fail, while "!= 2"
// passes, which is why the clip-side refresh also needs ShownFrameSet.
int SetMode() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    return generator ? generator->GetSetMode() : -1;
}
// A linear scan of the generator's visible set IDs looks for the work set that the clip commands
// build. The result is false when there is no generator.
bool ShowsWorkSet() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    if (!generator) return false;
    VTIntArray ids;
    generator->GetVisibleSetIDs(ids);
    for (int i = 0; i < ids.GetNumItems(); ++i)
        if (ids[i] == kWorkSetId) return true;
    return false;
}
// Whether all parts share the boolean attribute and it is true.
bool AllPartsHave(VTFrameSet* frameSet, int propertyId) {
    // The && order reads `value` only when the common-attribute call succeeded, which per the
    // comment means all parts agree. Parts that differ therefore give false, the same as a shared
    // false.
    bool value = false;
    return frameSet && frameSet->GetCommonPartAttributeBool(propertyId, &value, -1, -1) && value;
}

// An empty list does nothing, so a refresh slot that no action names only finds no actions.
void SetEnabled(const QList<QAction*>& actions, bool enabled) {
    for (QAction* action : actions) action->setEnabled(enabled);
}
void SetChecked(const QList<QAction*>& actions, bool checked) {
    for (QAction* action : actions) action->setChecked(checked);
}

// The window's modeless dialog of its own class in `pointer`, made on first
// use (then handed to `made`, when given, and enlarged by the factors;
// negative: not enlarged); not shown.
template <class Dialog>
Dialog* OwnModelessDialog(KDSMainWindow* window, QPointer<QDialog>& pointer, double widthFactor, double heightFactor,
                          void (Dialog::*made)() = nullptr) {
    // The QPointer reads null once its dialog is deleted, for example by DeleteModelDialogs, so
    // the next call makes a fresh dialog. The `made` step and the scaling run only on that
    // creation, never on later calls.
    if (!pointer) {
        Dialog* dialog = new Dialog(window);
        pointer = dialog;
        if (made) (dialog->*made)();
        if (widthFactor >= 0.0) window->ScaleForDpi(dialog, widthFactor, heightFactor);
    }
    // The static_cast holds only while each QPointer is filled by this template with one and the
    // same Dialog class. In this file every pointer is used with a single class.
    return static_cast<Dialog*>(pointer.data());
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers of the commands

QList<QAction*> KDSMainWindow::ActionsOfRefreshSlot(const char* signature) const {
    // The slot's index is looked up by its signature, for example "slot_Fringes_R()", and matched
    // against each action's "myRefreshFunctionIdx" property. An unknown signature gives -1 and an
    // empty list.
    QList<QAction*> actions;
    const int index = metaObject()->indexOfSlot(signature);
    if (index < 0) return actions;
    for (const QPointer<QAction>& action : m_actions) {
        if (!action) continue;
        // An action without the property gives an invalid QVariant and is skipped. The contains
        // check lists each action once even when the hash holds it under several texts.
        const QVariant slot = action->property("myRefreshFunctionIdx");
        if (slot.isValid() && slot.toInt() == index && !actions.contains(action.data())) actions.append(action.data());
    }
    return actions;
}

// A negative factor skips the scaling (the about box passes -1). The dialog must be allocated on
// the heap, because it is deleted right after ExecDialog returns.
void KDSMainWindow::RunModalDialog(QDialog* dialog, double widthFactor, double heightFactor) {
    if (widthFactor >= 0.0) ScaleForDpi(dialog, widthFactor, heightFactor);
    KDSGetDialogService()->ExecDialog(dialog);
    delete dialog;
}

// A dialog matches by object name or by class name, so "KDSClipDialog" finds the clip dialog even
// without an object name. The first match in the list order wins. The analysis controls and the
// text editor are not searched.
QDialog* KDSMainWindow::GetModelessDialog(const QString& className) const {
    for (const QPointer<QDialog>* pointer :
         {&m_pHistoryPlotDialog, &m_pPartAttributesDialog, &m_pClipDialog, &m_pMaterialPlotDialog,
          &m_pVerificationPlotDialog, &m_pModeshapeDialog, &m_pDynamicPlotDialog, &m_pScaleDisplacementDialog,
          &m_pFringeRangeDialog, &m_pVerificationDialog, &m_pAnimationControlDialog, &m_pControlFileGeneratorDialog,
          &m_pLabelsDialog, &m_pElementHighlightDialog, &m_pNodeHighlightDialog, &m_pMasterNodeVectorSettingsDialog})
        if (*pointer && ((*pointer)->objectName() == className ||
                         QLatin1String((*pointer)->metaObject()->className()) == className))
            return pointer->data();
    return nullptr;
}

// Without GUI services neither setting nor clearing happens. Clearing goes through
// ClearPickModeIf, so unchecking one toggle leaves a different pick mode that is now active
// untouched.
void KDSMainWindow::SetPickMode(int mode, bool on) {
    KDSGUIServices* services = KDSGetGUIServices();
    if (!services) return;
    if (on)
        services->SetMousePickMode(mode);
    else
        services->ClearPickModeIf(mode);
}

// The editor has no parent. Once closing deletes it, the QPointer reads null and the next call
// makes a new window.
KDSTextEditorWindow* KDSMainWindow::TextEditorWindow() {
    if (!m_pTextEditorWindow) m_pTextEditorWindow = new KDSTextEditorWindow();
    return m_pTextEditorWindow;
}

// The type and the DPI scaling are applied only when the control is made. Later calls only show,
// activate and raise it, so an existing control keeps the type it was created with.
void KDSMainWindow::ShowAnalysisControl(QPointer<KDSAnalysisControl>& pointer, int type) {
    if (!pointer) {
        pointer = new KDSAnalysisControl();
        ScaleForDpi(pointer, 1.0, 1.0);
        pointer->SetAnalysisProgram(type);
    }
    pointer->show();
    pointer->activateWindow();
    pointer->raise();
}

// ---------------------------------------------------------------------------
// Operations for the rest of the program

void KDSMainWindow::DeleteModelDialogs() {
    // Deleting a null pointer does nothing, so dialogs that were never made are skipped. The
    // scale-displacement, fringe-range, animation-control and set-up wizard dialogs are not in
    // this list and survive a model change.
    for (QPointer<QDialog>* pointer :
         {&m_pPartAttributesDialog, &m_pClipDialog, &m_pModeshapeDialog, &m_pLabelsDialog,
          &m_pElementHighlightDialog, &m_pNodeHighlightDialog, &m_pMasterNodeVectorSettingsDialog,
          &m_pVerificationDialog, &m_pHistoryPlotDialog, &m_pVerificationPlotDialog, &m_pMaterialPlotDialog,
          &m_pDynamicPlotDialog}) {
        delete pointer->data();
        *pointer = nullptr;
    }
}

void KDSMainWindow::ShowAnimationControl(bool show) {
    // The animation commands call this: shown when an animation starts,
    // hidden when a single step is set; made on first use either way.
    AnimationControlDialog()->setVisible(show);
    // The refresh follows the visibility change, so the Window-menu entry's checked and enabled
    // states match the dialog at once.
    SlotRefreshAnimationControl();
}

// The result is null until AnimationControlDialog has made the dialog. The qobject_cast also
// yields null for any other class.
KDSAnimationControlDialog* KDSMainWindow::GetAnimationControlDialog() const {
    return qobject_cast<KDSAnimationControlDialog*>(m_pAnimationControlDialog.data());
}

// The flags give a title bar, a system menu and a close button only. The view is attached only
// when the dialog is made, and later calls hand back the existing dialog without attaching a new
// view.
KDSAnimationControlDialog* KDSMainWindow::AnimationControlDialog() {
    if (!m_pAnimationControlDialog) {
        KDSAnimationControlDialog* dialog = new KDSAnimationControlDialog(
            this, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        ScaleForDpi(dialog, 0.5, 0.5);
        m_pAnimationControlDialog = dialog;
        dialog->SetView(KDSGetCurrentView());
    }
    return qobject_cast<KDSAnimationControlDialog*>(m_pAnimationControlDialog.data());
}

void KDSMainWindow::ShowMasterHistoryPlot() {
    // Nothing happens when the plot manager has no master history plot; otherwise the dock holding
    // that plot is shown and raised.
    if (m_plotManager.GetMasterHistoryPlot()) KDSShowDockOf(m_plotManager.GetMasterHistoryPlot());
}

void KDSMainWindow::ShowMasterNodeVectorSettings(bool show) {
    KDSMasterNodeVectorSettingsDialog* dialog = OwnModelessDialog<KDSMasterNodeVectorSettingsDialog>(
        this, m_pMasterNodeVectorSettingsDialog, 1.0, 0.5);
    // The settings are reloaded on every call, even with show false, so an open dialog follows the
    // current frame set and result. The result ID is -1 when there is no results window.
    dialog->LoadSettings(KDSGetCurrentFrameSet(), m_pResultsWindow ? m_pResultsWindow->GetCurrentResultID() : -1);
    if (show) dialog->show();
}

KDSClipDialog* KDSMainWindow::GetClipDialog() const { return qobject_cast<KDSClipDialog*>(m_pClipDialog.data()); }

KDSFringeRangeDialog* KDSMainWindow::GetFringeRangeDialog() const {
    return qobject_cast<KDSFringeRangeDialog*>(m_pFringeRangeDialog.data());
}

void KDSMainWindow::ShowUtilityRunDialog(QWidget* parent, int utilityIndex) {
    KDSApplication* application = KDSGetApplication();
    // An index the application cannot resolve gives a null info and no dialog. Each valid call
    // makes a new dialog that deletes itself on close, so no pointer to it is kept.
    const KDSUtilityInfo* info = application ? application->GetUtilityInfo(utilityIndex) : nullptr;
    if (!info) return;
    KDSUtilityRunDialog* dialog = new KDSUtilityRunDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetUtility(*info);
    dialog->show();
}

bool KDSMainWindow::OpenInTextEditor(const VTString& path) {
    // The editor window is made before the file is tried, so a failed open still leaves a hidden
    // editor window that later calls reuse.
    KDSTextEditorWindow* editor = TextEditorWindow();
    if (!editor->OpenFile(path)) return false;
    editor->show();
    editor->raise();
    return true;
}

bool KDSMainWindow::OpenTextFile(VTString* outPath, const VTString* startFolder) {
    // A null start folder gives an empty folder, and the dialog service then picks its own.
    // `outPath` is written only after the file really opened.
    const QString folder = startFolder ? KDSVTPathToQString(*startFolder) : QString();
    const VTString path = ChosenPath(KDSGetDialogService()->GetOpenFileName(
        this, QStringLiteral("Open Text File"), folder, KDSTextEditor::GetFileFilter()));
    if (IsBlankPath(path)) return false;
    if (!OpenInTextEditor(path)) return false;
    if (outPath) *outPath = path;
    return true;
}

// The numbers passed match the types in the header: 1 for this control, 3 and 2 for the next two.
void KDSMainWindow::ShowPelarAnalysisControl() { ShowAnalysisControl(m_pPelarAnalysisControl, 1); }
void KDSMainWindow::ShowGorimAnalysisControl() { ShowAnalysisControl(m_pGorimAnalysisControl, 3); }
void KDSMainWindow::ShowTessmarAnalysisControl() { ShowAnalysisControl(m_pTessmarAnalysisControl, 2); }

void KDSMainWindow::ShowLabelsDialog() {
    // The dialog is made and scaled once. FillGroupList then runs on every show, so groups of a
    // newly loaded model appear.
    KDSLabelsDialog* dialog = OwnModelessDialog<KDSLabelsDialog>(this, m_pLabelsDialog, 1.0, 1.0);
    // The group list follows the model each time the dialog is shown.
    dialog->FillGroupList();
    dialog->show();
}

void KDSMainWindow::ScaleForDpiFull(QWidget* widget, QWidget* dialog) {
    (void)widget;
    ScaleForDpi(dialog, 1.0, 1.0);
}

// ---------------------------------------------------------------------------
// Command slots

void KDSMainWindow::slot_ClipShowClipped() {
    // Each command slot below forwards to one module of the command handler and silently does
    // nothing when that module is missing.
    if (Clip()) Clip()->ShowClipped();
}
void KDSMainWindow::slot_ClipShowComplement() {
    if (Clip()) Clip()->ShowComplement();
}
void KDSMainWindow::slot_ClipReset() {
    if (Clip()) Clip()->Reset();
}

void KDSMainWindow::slot_DisplayAsSurface() {
    // The third argument runs from 0 to 4 in the order that slot_RefreshDisplayAsActions checks
    // its entries: surface, lines, points, outline and hidden lines.
    if (Display()) Display()->SetPartsDisplayMode(0, -1, 0, 7);
}
void KDSMainWindow::slot_DisplayAsLines() {
    if (Display()) Display()->SetPartsDisplayMode(0, -1, 1, 8);
}
void KDSMainWindow::slot_DisplayAsPoints() {
    if (Display()) Display()->SetPartsDisplayMode(0, -1, 2, 9);
}
void KDSMainWindow::slot_DisplayAsOutline() {
    if (Display()) Display()->SetPartsDisplayMode(0, -1, 3, 10);
}
void KDSMainWindow::slot_DisplayAsHiddenLines() {
    if (Display()) Display()->SetPartsDisplayMode(0, -1, 4, 11);
}
void KDSMainWindow::slot_DisplayMesh(bool on) {
    // The checkable action's state arrives as `on` and is passed to the module as 1 or 0.
    if (Display()) Display()->Mesh(OnOff(on));
}
void KDSMainWindow::slot_DisplayLegend(bool on) {
    if (Display()) Display()->Legend(OnOff(on));
}
void KDSMainWindow::slot_ShowElementNum(bool on) {
    if (Display()) Display()->ElementNumbers(OnOff(on));
}
void KDSMainWindow::slot_ShowNodeNum(bool on) {
    if (Display()) Display()->NodeNumbers(OnOff(on));
}
void KDSMainWindow::slot_ShowBoundaryConditions(bool on) {
    if (Display()) Display()->BoundaryConditions(OnOff(on));
}
void KDSMainWindow::SlotVectors() {
    if (Results()) Results()->ShowVectors(255);
}
void KDSMainWindow::slot_Fringes(bool on) {
    if (Results()) Results()->ShowFringes(on ? 1 : 0);
}
void KDSMainWindow::slot_Displacement(bool on) {
    if (Results()) Results()->Displacements(on ? 1 : 0);
}
void KDSMainWindow::SlotAnimate() {
    if (Results()) Results()->Animate();
}
void KDSMainWindow::SlotZoomIn() {
    if (Navigation()) Navigation()->ZoomIn(-1.0);
}
void KDSMainWindow::SlotZoomOut() {
    if (Navigation()) Navigation()->ZoomOut(-1.0);
}
void KDSMainWindow::SlotFrame() {
    if (Navigation()) Navigation()->ZoomFrame();
}
void KDSMainWindow::IsometricView() {
    if (Navigation()) Navigation()->ViewIsometric1();
}
void KDSMainWindow::ViewFromZ() {
    if (Navigation()) Navigation()->ViewFromZ();
}
void KDSMainWindow::slot_RotateLeft() {
    if (Navigation()) Navigation()->RotateLeft(-1.0);
}
void KDSMainWindow::slot_RotateRight() {
    if (Navigation()) Navigation()->RotateRight(-1.0);
}
void KDSMainWindow::slot_RotateUp() {
    if (Navigation()) Navigation()->RotateUp(-1.0);
}
void KDSMainWindow::slot_RotateDown() {
    if (Navigation()) Navigation()->RotateDown(-1.0);
}
void KDSMainWindow::slot_RotateCW() {
    if (Navigation()) Navigation()->RotateClockwise(-1.0);
}
void KDSMainWindow::slot_RotateCCW() {
    if (Navigation()) Navigation()->RotateCounterClockwise(-1.0);
}
void KDSMainWindow::slot_Perspective(bool on) {
    // Both a current view and the navigation module are required, so with no view the toggle
    // changes nothing.
    if (!KDSGetCurrentView() || !Navigation()) return;
    if (on)
        Navigation()->PerspectiveOn();
    else
        Navigation()->PerspectiveOff();
}

// ---------------------------------------------------------------------------
// File-dialog slots

void KDSMainWindow::slot_OpenRafFile() {
    // The raw QString goes to the application; unlike the engine-bound slots, it is not converted
    // through ChosenPath. An empty result from the dialog means nothing was chosen.
    const QString path = KDSGetDialogService()->GetOpenFileName(this, QStringLiteral("Open Pelar Result File"),
                                                                QString(), QStringLiteral("Pelar files (*.raf)"));
    if (path.isEmpty()) return;
    if (KDSApplication* application = KDSGetApplication()) application->OpenResultFile(path);
}

void KDSMainWindow::slot_OpenFemFile() {
    const QString path = KDSGetDialogService()->GetOpenFileName(this, QStringLiteral("Open Pelar Model File"),
                                                                QString(), QStringLiteral("Model Files (*.fem *.std)"));
    if (path.isEmpty()) return;
    if (KDSApplication* application = KDSGetApplication()) application->OpenModelFile(path);
}

void KDSMainWindow::SlotLoadViewAttributes() {
    // The open dialog is preselected with the first .pfa file of the current folder, or nothing
    // when there is none.
    const VTString path = ChosenPath(KDSGetDialogService()->GetOpenFileName(
        this, QStringLiteral("Open Pelar Attribute File"), FirstFileOfCurrentFolder(QStringLiteral("*.pfa")),
        QStringLiteral("Pelar Attribute File (*.pfa)")));
    if (IsBlankPath(path) || !File()) return;
    File()->LoadViewAttributes(path);
}

void KDSMainWindow::SlotSaveViewAttributes() {
    // The suggested name is "pelar.pfa". A typed name without an extension gets one, for example
    // "run1" becomes "run1.pfa".
    const VTString path = ChosenPath(KDSGetDialogService()->GetSaveFileName(
        this, QStringLiteral("Save Pelar Attribute File"), QStringLiteral("pelar.pfa"),
        QStringLiteral("Pelar Attribute File (*.pfa)")));
    if (IsBlankPath(path) || !File()) return;
    File()->SaveViewAttributes(WithExtension(path, ".pfa"));
}

void KDSMainWindow::SlotLoadLabels() {
    const VTString path = ChosenPath(KDSGetDialogService()->GetOpenFileName(
        this, QStringLiteral("Open Pelar Label File"), FirstFileOfCurrentFolder(QStringLiteral("*.pfl")),
        QStringLiteral("Pelar Label File (*.pfl)")));
    if (IsBlankPath(path) || !File()) return;
    File()->LoadLabels(path);
}

void KDSMainWindow::slot_ExportToVTFx() {
    // The extension is added the same way as for the attribute file, so "case" is written as
    // "case.vtfx".
    const VTString path = ChosenPath(KDSGetDialogService()->GetSaveFileName(
        this, QStringLiteral("Export to VTFx File"), QStringLiteral("PelarExport.vtfx"),
        QStringLiteral("VTFx File (*.vtfx)")));
    if (IsBlankPath(path) || !Export()) return;
    Export()->ExportVtfx(WithExtension(path, ".vtfx"));
}

void KDSMainWindow::SlotStartCommandLogging() {
    KDSCommandHandler* handler = Handler();
    if (!handler) return;
    // The warning appears only when a log is already open. Only answer 0, the first button "Yes",
    // goes on; any other answer returns before a file is asked for.
    if (handler->IsCommandLogOpen()) {
        const int answer = KDSGetDialogService()->ShowMessageBox(
            this, KDSDialogService::WARNING, QStringLiteral("Warning"),
            QStringLiteral("You are logging commands to a file already.") +
                QStringLiteral("\nStarting logging to a new file will close the current log file.") +
                QStringLiteral("\n\nAre you sure you want to do this?"),
            QStringList() << "Yes" << "No", 1);
        if (answer != 0) return;
    }
    const VTString path = ChosenPath(KDSGetDialogService()->GetSaveFileName(
        this, QStringLiteral("Log to Pelar Script File"), QString(), QStringLiteral("Pelar Script Files (*.pff)")));
    if (IsBlankPath(path)) return;
    // A log file chosen without an extension gets ".pff". A failed start is reported in a critical
    // message box, and nothing else changes here.
    if (!handler->StartCommandLog(WithExtension(path, ".pff")))
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, QStringLiteral("Error"),
                                              QStringLiteral("Couldn't start logging to given filename."),
                                              QStringList(), 0);
}

void KDSMainWindow::SlotStopCommandLogging() {
    if (Handler()) Handler()->StopCommandLog();
}

void KDSMainWindow::SlotRunCommandFile() {
    const VTString path = ChosenPath(KDSGetDialogService()->GetOpenFileName(
        this, QStringLiteral("Run Pelar Script File"), QString(), QStringLiteral("Pelar Script Files (*.pff)")));
    // The script runs only when a non-blank path was chosen and a command handler exists.
    if (IsBlankPath(path) || !Handler()) return;
    Handler()->ExecuteCommandFile(path, 1);
}

void KDSMainWindow::SlotOpenTextFile() { OpenTextFile(nullptr, nullptr); }

// ---------------------------------------------------------------------------
// Dialog slots

void KDSMainWindow::SlotNewTextFile() {
    KDSTextEditorWindow* editor = TextEditorWindow();
    // NewFile is called on the editor that TextEditorWindow makes on first use, and the window is
    // then shown and raised.
    editor->NewFile();
    editor->show();
    editor->raise();
}

// The dialog is modal and is deleted once it closes, so each call builds a fresh preferences
// dialog.
void KDSMainWindow::SlotPreferencesDialog() { RunModalDialog(new KDSPreferencesDialog(this), 1.0, 0.5); }

void KDSMainWindow::SlotLabelsDialog() { ShowLabelsDialog(); }

void KDSMainWindow::slot_ExportToVTF() { RunModalDialog(new KDSVTFExportDialog(this), 1.0, 1.0); }

void KDSMainWindow::SlotShowUtilities() {
    RunModalDialog(new KDSUtilityInfoDialog(this), 1.0, 1.0);
}

void KDSMainWindow::SlotRunOneUtility() {
    // The utility index comes from the sending action's data. A call without a sending action, or
    // data that is not an integer (ok stays false), shows nothing.
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    bool ok = false;
    const int index = action->data().toInt(&ok);
    if (ok) ShowUtilityRunDialog(this, index);
}

void KDSMainWindow::slot_ClipDialog() {
    // The clip dialog is not DPI-scaled (the factors are -1). The keep-clip-side flag is switched
    // on, and the dialog and mode refreshed, only when the flag was off.
    OwnModelessDialog<KDSClipDialog>(this, m_pClipDialog, -1.0, -1.0)->show();
    KDSGUIServices* services = KDSGetGUIServices();
    if (services && !services->GetKeepClipSide()) {
        services->SetKeepClipSide(true);
        KDSGUIServices::RefreshClipDialogAndMode(services);
    }
}

void KDSMainWindow::slot_ShowPartAttributesDialog() {
    KDSPartAttributesDialog* dialog =
        OwnModelessDialog<KDSPartAttributesDialog>(this, m_pPartAttributesDialog, 0.5, 0.5);
    // The dialog is made once, but it receives the current frame set on every show, so it follows
    // model changes while it lives.
    dialog->SetFrameSet(KDSGetCurrentFrameSet());
    dialog->show();
}
void KDSMainWindow::SlotHighlightElement() {
    // CollectElementIDs runs only when the dialog is made. The IDs are therefore gathered from the
    // model current at that time, and again only after DeleteModelDialogs drops the dialog.
    OwnModelessDialog<KDSElementHighlightDialog>(this, m_pElementHighlightDialog, 1.0, 1.0,
                                                 &KDSElementHighlightDialog::CollectElementIDs)
        ->show();
}
void KDSMainWindow::SlotHighlightNode() {
    // As with elements, CollectNodeIDs runs once per dialog, when the dialog is first made.
    OwnModelessDialog<KDSNodeHighlightDialog>(this, m_pNodeHighlightDialog, 1.0, 1.0,
                                              &KDSNodeHighlightDialog::CollectNodeIDs)
        ->show();
}
void KDSMainWindow::SlotVectorSettings() { ShowMasterNodeVectorSettings(true); }
// The info window is a dock, so it is shown and raised rather than opened as a dialog.
void KDSMainWindow::SlotShowInfoDialog() { KDSShowDockOf(m_pInfoWindow); }
void KDSMainWindow::slot_VerificationDialog() {
    OwnModelessDialog<KDSVerificationDialog>(this, m_pVerificationDialog, 0.5, 0.5)->show();
}
void KDSMainWindow::slot_CreateVerificationPlot() {
    OwnModelessDialog<KDSVerificationPlotDialog>(this, m_pVerificationPlotDialog, 1.0, 1.0)->show();
}
void KDSMainWindow::slot_FringeRangeBox() {
    KDSFringeRangeDialog* dialog = OwnModelessDialog<KDSFringeRangeDialog>(this, m_pFringeRangeDialog, 0.5, 0.5);
    // The range is reloaded from the current fringe range on every show, not only when the dialog
    // is made.
    dialog->UpdateFromCurrentRange();
    dialog->show();
}
void KDSMainWindow::slot_ScaleDisplacementBox() {
    KDSScaleDisplacementDialog* dialog =
        OwnModelessDialog<KDSScaleDisplacementDialog>(this, m_pScaleDisplacementDialog, 1.0, 1.0);
    // The values are refreshed from the view on every show.
    dialog->UpdateFromView();
    dialog->show();
}
KDSScaleDisplacementDialog* KDSMainWindow::GetScaleDisplacementDialog() const {
    return qobject_cast<KDSScaleDisplacementDialog*>(m_pScaleDisplacementDialog.data());
}
void KDSMainWindow::SlotStepRange() {
    // Without a project the modal step-range dialog is not made at all.
    if (!KDSGetCurrentProject()) return;
    RunModalDialog(new KDSStepRangeDialog(this), 1.0, 0.5);
}
void KDSMainWindow::slot_CreateDynamicPlot() {
    OwnModelessDialog<KDSDynamicPlotDialog>(this, m_pDynamicPlotDialog, 1.0, 1.0)->show();
}
void KDSMainWindow::slot_CreateHistoryPlot() {
    OwnModelessDialog<KDSHistoryPlotDialog>(this, m_pHistoryPlotDialog, 0.5, 0.5)->show();
}
void KDSMainWindow::slot_CreateMaterialPlot() {
    OwnModelessDialog<KDSMaterialPlotDialog>(this, m_pMaterialPlotDialog, 1.0, 1.0)->show();
}
void KDSMainWindow::SlotModeShapeDialog() {
    OwnModelessDialog<KDSModeshapeDialog>(this, m_pModeshapeDialog, 1.0, 1.0)->show();
}

void KDSMainWindow::SlotSaveAnimation() {
    KDSView* view = KDSGetCurrentView();
    VTAnimationControl* control = view ? view->GetAnimationControl() : nullptr;
    // A running animation is paused while the modal export dialog is open and resumed afterwards.
    // When the export dialog pointer is null, nothing is shown, but the running state is still
    // restored.
    const bool wasRunning = control && control->IsAnimationRunning();
    if (wasRunning) control->SetAnimationRunning(false);
    if (m_pAnimationExportAviDialog) {
        m_pAnimationExportAviDialog->UpdateViewportSizeText();
        // The export dialog is not deleted after it runs; the window keeps it for the next export.
        KDSGetDialogService()->ExecDialog(m_pAnimationExportAviDialog);
    }
    if (wasRunning && control) control->SetAnimationRunning(true);
}

void KDSMainWindow::SlotPelarWiz() {
    KDSPelarControlFileGeneratorDialog* dialog =
        OwnModelessDialog<KDSPelarControlFileGeneratorDialog>(this, m_pControlFileGeneratorDialog, 1.0, 0.5);
    // Refresh runs on every show, so the wizard reflects the current state each time it is opened.
    dialog->Refresh();
    dialog->show();
}

KDSPelarControlFileGeneratorDialog* KDSMainWindow::GetControlFileGeneratorDialog() const {
    return qobject_cast<KDSPelarControlFileGeneratorDialog*>(m_pControlFileGeneratorDialog.data());
}
void KDSMainWindow::SlotAnalysisControlPelar() { ShowPelarAnalysisControl(); }
void KDSMainWindow::SlotAnalysisControlGorim() { ShowGorimAnalysisControl(); }
void KDSMainWindow::SlotAnalysisControlTessmar() { ShowTessmarAnalysisControl(); }

// The about box is run unscaled, the negative factors skip ScaleForDpi, and it is deleted after it
// closes.
void KDSMainWindow::SlotAboutBox() { RunModalDialog(new KDSAboutBox(this), -1.0, -1.0); }

// ---------------------------------------------------------------------------
// Interaction slots

void KDSMainWindow::slot_ClipLeft() {
    // This only records which side to keep. The clip itself is left to the GUI services.
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(KDSGUIServices::CLIP_LEFT);
}
void KDSMainWindow::slot_ClipRight() {
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(KDSGUIServices::CLIP_RIGHT);
}
void KDSMainWindow::slot_ClipTop() {
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(KDSGUIServices::CLIP_TOP);
}
void KDSMainWindow::slot_ClipBottom() {
    if (KDSGUIServices* services = KDSGetGUIServices()) services->SetPendingClipSide(KDSGUIServices::CLIP_BOTTOM);
}

void KDSMainWindow::slot_ImageToClip() {
    if (KDSApplication* application = KDSGetApplication()) application->CopyViewImageToClipboard(nullptr);
}

void KDSMainWindow::slot_ImageToClipRubberband(bool on) { SetPickMode(KDSGUIServices::PICK_RUBBERBAND_IMAGE, on); }
void KDSMainWindow::slot_RubberbandZoom(bool on) { SetPickMode(KDSGUIServices::PICK_RUBBERBAND_ZOOM, on); }
void KDSMainWindow::SlotSetRotationPoint(bool on) { SetPickMode(KDSGUIServices::PICK_ROTATION_POINT, on); }

void KDSMainWindow::slot_AddDistanceMeasurement(bool on) {
    // Turning the tool off also clears the second-pick mode, because after the first point the
    // active mode may already be PICK_MEASURE_SECOND.
    SetPickMode(KDSGUIServices::PICK_MEASURE_FIRST, on);
    if (!on) SetPickMode(KDSGUIServices::PICK_MEASURE_SECOND, false);
}

void KDSMainWindow::slot_DeleteAllDistanceMeasurements() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSView* view = KDSGetCurrentView();
    // Both a frame set and a view are needed. The view is redrawn even when the frame set has no
    // measurement list.
    if (!frameSet || !view) return;
    if (KDSMeasurementList* measurements = frameSet->GetMeasurements()) measurements->Clear();
    view->Redraw(false);
}

void KDSMainWindow::SlotAutoRotationPoint() {
    KDSView* view = KDSGetCurrentView();
    if (!view) return;
    VTBoundingBox box;
    // The rotation point is set to the center of the view's bounding box. When no box can be
    // computed, nothing changes and no redraw happens.
    if (!view->GetBoundingBox(&box, true, true, false)) return;
    if (VTNavigationHandler* handler = view->GetNavigationHandler()) handler->SetRotationPoint(box.GetCenter(), -1);
    view->Redraw(false);
}

void KDSMainWindow::SlotShowRotationPoint(bool on) {
    KDSView* view = KDSGetCurrentView();
    if (!view) return;
    // The flag goes into the view settings, and the redraw makes the change visible.
    view->GetSettings()->SetShowRotationPoint(on);
    view->Redraw(false);
}

void KDSMainWindow::slot_DisplayNavCube(bool on) {
    KDSView* view = KDSGetCurrentView();
    // Views without a navigation cube are left untouched.
    if (!view || !view->GetNavigationCube()) return;
    view->GetNavigationCube()->SetEnabled(on);
    view->Redraw(false);
}

// ---------------------------------------------------------------------------
// Window and help slots

void KDSMainWindow::SlotAnimationControl() {
    // Asked for: the dialog is made on first use, then shown or hidden.
    KDSAnimationControlDialog* dialog = AnimationControlDialog();
    // The same action toggles the dialog: the first call makes it hidden and then shows it.
    dialog->setVisible(!dialog->isVisible());
}

void KDSMainWindow::SlotCommandWindow() {
    // The command window's parent must be a dock. When it is not, or there is no command window,
    // the action does nothing.
    QDockWidget* dock = m_pCommandWindow ? qobject_cast<QDockWidget*>(m_pCommandWindow->parentWidget()) : nullptr;
    if (!dock) return;
    if (dock->isVisible()) {
        dock->hide();
        return;
    }
    dock->show();
    dock->raise();
    // Focus goes to the command window only when it is being shown, so typing reaches it at once.
    m_pCommandWindow->setFocus(Qt::OtherFocusReason);
}

// The stored upload ID is cleared, so the next send has to get an ID afresh.
void KDSMainWindow::slot_ClearCloudUploadId() { KDSCloudUploader::ClearUploadId(); }

void KDSMainWindow::slot_SendToCloud() {
    KDSProject* project = KDSGetCurrentProject();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSView* view = KDSGetCurrentView();
    // A project, a frame set and a view are all required, because the export below takes all
    // three.
    if (!project || !frameSet || !view) return;

    const QString productName = KDSCloudUploader::GetCloudProductName();
    QString serviceUrl;
    // The service URL is returned through the out-parameter.
    KDSCloudUploader::GetCloudURL(serviceUrl);
    const QString errorTitle = QStringLiteral("Error Sending to Cloud");
    // Secure-connection support is checked first, and the message shows the URL for a manual
    // upload.
    if (!KDSCloudUploader::IsSslSupported()) {
        KDSGetDialogService()->ShowMessageBox(
            this, KDSDialogService::CRITICAL, errorTitle,
            QStringLiteral("Cannot send file to ") + productName + QStringLiteral(".") +
                QStringLiteral("\nYour system does not support secure connections (HTTPS).") +
                QStringLiteral("\n\nPlease upload your file manually using ") + serviceUrl,
            QStringList(), 0);
        return;
    }

    // Nothing goes to an address that is not secure (plain http is for a
    // service on this machine only).
    if (!KDSCloudUploader::IsAllowedServiceUrl(serviceUrl)) {
        KDSGetDialogService()->ShowMessageBox(
            this, KDSDialogService::CRITICAL, errorTitle,
            QStringLiteral("Cannot send file to ") + productName + QStringLiteral(".") +
                QStringLiteral("\nThe address ") + serviceUrl + QStringLiteral(" is not a secure (https) address."),
            QStringList(), 0);
        return;
    }

    QString uploadId;
    // The dialog-parent argument lets GetUploadId involve the user. An empty ID stops the send
    // without a message.
    KDSCloudUploader::GetUploadId(uploadId, this);
    if (uploadId.isEmpty()) return;

    // The uploader is a child of the window held in a QPointer. While it exists,
    // slot_SendToCloud_R keeps the send action disabled, so only one upload runs at a time.
    m_pCloudUploader = new KDSCloudUploader(this, productName, serviceUrl, uploadId);
    m_pCloudUploader->ShowProgress(QStringLiteral("Preparing file for upload..."));

    // The archive goes into a folder only this user can enter, made under a
    // name no one else can take; the folder goes with the uploader, which
    // removes it once the reply is handled, or when it is deleted.
    std::unique_ptr<QTemporaryDir> folder(new QTemporaryDir(QDir::tempPath() + "/pelarCloudUpload.XXXXXX"));
    // An invalid temporary folder gives an empty export path, which takes the error branch below.
    const QString exportPath =
        folder->isValid() ? folder->filePath(QStringLiteral("pelarCloudUploadFile.vtfx")) : QString();
    // The folder is handed to the uploader before the export is tried, so deleting the uploader on
    // either failure also removes the folder.
    m_pCloudUploader->KeepUploadFolder(std::move(folder));
    if (exportPath.isEmpty() || !KDSWriteVTFxFile(ChosenPath(exportPath), project, frameSet, view)) {
        delete m_pCloudUploader.data();
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, errorTitle,
                                              QStringLiteral("Error while preparing file for cloud upload."),
                                              QStringList(), 0);
        return;
    }

    // The model name is the file's complete base name, so "/data/beam.v2.fem" gives "beam.v2". An
    // unset or empty name falls back to the fixed case name.
    QString modelName = QFileInfo(KDSVTPathToQString(project->GetFileName())).completeBaseName();
    if (project->GetFileName().IsEmpty() || modelName.isEmpty()) modelName = QStringLiteral("Pelar case");

    // On a failed start the uploader is deleted, and with it the prepared archive and folder.
    if (!m_pCloudUploader->Upload(exportPath, modelName)) {
        delete m_pCloudUploader.data();
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, errorTitle,
                                              QStringLiteral("Error while starting cloud upload."), QStringList(), 0);
        return;
    }
}

// ---------------------------------------------------------------------------
// Refresh slots

#define KDS_REFRESH_ENABLED(slot, condition) \
    void KDSMainWindow::slot() { SetEnabled(ActionsOfRefreshSlot(#slot "()"), (condition)); }

// Each line defines a refresh slot that only enables or disables its actions. The signature is the
// slot name plus "()", for example "SlotStepRange_R()", and must match the declared slot exactly,
// or the slot finds no actions.
KDS_REFRESH_ENABLED(SlotLoadViewAttributes_R, HasModel())
KDS_REFRESH_ENABLED(SlotSaveViewAttributes_R, HasModel())
KDS_REFRESH_ENABLED(SlotLoadLabels_R, HasModel())
KDS_REFRESH_ENABLED(SlotLabelsDialog_R, HasDocument() && KDSGetCurrentProject()->GetLabelManager())
KDS_REFRESH_ENABLED(slot_SendToCloud_R, HasModel() && !m_pCloudUploader)
KDS_REFRESH_ENABLED(slot_ExportToVTFx_R, HasModel())
KDS_REFRESH_ENABLED(slot_ExportToVTF_R, HasModel())
KDS_REFRESH_ENABLED(slot_ImageToClip_R, HasModel())
KDS_REFRESH_ENABLED(slot_ClipDialog_R, ShownFrameSet() && AnimationStopped())
KDS_REFRESH_ENABLED(slot_RefreshClipSideOfLine, ShownFrameSet() && AnimationStopped() && SetMode() != 2)
KDS_REFRESH_ENABLED(slot_ClipShowClipped_R, HasModel() && SetMode() == 2 && ShowsWorkSet())
KDS_REFRESH_ENABLED(slot_ClipShowComplement_R, HasModel() && SetMode() == 1 && ShowsWorkSet())
KDS_REFRESH_ENABLED(slot_ClipReset_R, HasDocument())
KDS_REFRESH_ENABLED(slot_ShowPartAttributesDialog_R, HasModel())
KDS_REFRESH_ENABLED(SlotHighlightElement_R, HasDocument())
KDS_REFRESH_ENABLED(SlotHighlightNode_R, HasDocument())
KDS_REFRESH_ENABLED(SlotVectorSettings_R,
                    HasModel() && m_pResultsWindow && m_pResultsWindow->GetCurrentResultID() >= 0)
KDS_REFRESH_ENABLED(slot_VerificationDialog_R, HasDocument())
KDS_REFRESH_ENABLED(slot_CreateVerificationPlot_R,
                    HasDocument() && KDSGetCurrentProject()->GetVerificationPlotItemCount() > 0)
KDS_REFRESH_ENABLED(slot_DeleteAllDistanceMeasurements_R,
                    HasModel() && KDSGetCurrentFrameSet()->GetMeasurements() &&
                        KDSGetCurrentFrameSet()->GetMeasurements()->GetCount() > 0)
KDS_REFRESH_ENABLED(SlotStepRange_R, HasDocument())
KDS_REFRESH_ENABLED(slot_CreateDynamicPlot_R, HasDocument() && KDSGetCurrentProject()->GetDynamicPlotItemCount() > 0)
KDS_REFRESH_ENABLED(slot_CreateHistoryPlot_R, HasDocument() && KDSGetCurrentProject()->GetHistoryPlotItemCount() > 0)
KDS_REFRESH_ENABLED(slot_CreateMaterialPlot_R,
                    HasDocument() && KDSGetCurrentProject()->GetMaterialPlotItemCount() > 0)
KDS_REFRESH_ENABLED(SlotRefreshModeShapeDialog, HasDocument() && KDSGetCurrentProject()->GetEigenPeriodCount() > 0)
KDS_REFRESH_ENABLED(SlotSaveAnimation_R,
                    KDSGetCurrentView() && KDSGetCurrentView()->GetAnimationControl()->GetNumAnimationFrames() > 1)
KDS_REFRESH_ENABLED(SlotStopCommandLogging_R, Handler() && Handler()->IsCommandLogOpen())
KDS_REFRESH_ENABLED(SlotAutoRotationPoint_R, HasModel())
KDS_REFRESH_ENABLED(slot_RefreshRotateActions, HasModel())

#undef KDS_REFRESH_ENABLED

// The checked state follows the pick mode.
#define KDS_REFRESH_PICK(slot, condition, mode)                 \
    void KDSMainWindow::slot() {                                \
        const QList<QAction*> actions = ActionsOfRefreshSlot(#slot "()"); \
        SetEnabled(actions, (condition));                       \
        SetChecked(actions, PickMode() == (mode));              \
    }

KDS_REFRESH_PICK(slot_ImageToClipRubberband_R, ShownFrameSet() && AnimationStopped(),
                 KDSGUIServices::PICK_RUBBERBAND_IMAGE)
KDS_REFRESH_PICK(slot_RubberbandZoom_R, ShownFrameSet() && AnimationStopped(), KDSGUIServices::PICK_RUBBERBAND_ZOOM)
KDS_REFRESH_PICK(SlotSetRotationPoint_R, HasModel(), KDSGUIServices::PICK_ROTATION_POINT)

#undef KDS_REFRESH_PICK

void KDSMainWindow::slot_AddDistanceMeasurement_R() {
    // The action stays checked through both picks of a measurement, the first point and the
    // second.
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_AddDistanceMeasurement_R()");
    SetEnabled(actions, HasModel());
    const int mode = PickMode();
    SetChecked(actions, mode == KDSGUIServices::PICK_MEASURE_FIRST || mode == KDSGUIServices::PICK_MEASURE_SECOND);
}

void KDSMainWindow::slot_RefreshDisplayAsActions() {
    // The checks are set by looking up each entry by its menu text, so a changed text silently
    // loses its check.
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_RefreshDisplayAsActions()");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    SetEnabled(actions, frameSet != nullptr);
    if (!frameSet) return;
    int style = -1;
    // Parts that differ in draw style give -1, and then no entry is checked. A style outside 0 to
    // 4 likewise checks none.
    if (!frameSet->GetCommonPartAttributeInt(VT_PI_PA_DRAW_STYLE, &style, -1, -1)) style = -1;
    const char* const texts[] = {"Show as &Surface", "Show as &Lines", "Show as &Points", "Show as &Outline",
                                 "Show as &Hidden Lines"};
    for (int i = 0; i < 5; ++i)
        if (QAction* action = GetAction(QString::fromLatin1(texts[i]))) action->setChecked(style == i);
}

void KDSMainWindow::slot_DisplayMesh_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_DisplayMesh_R()");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    SetEnabled(actions, frameSet != nullptr);
    // Without a frame set the checked state is left as it was; otherwise it is checked only when
    // all parts show the mesh.
    if (frameSet) SetChecked(actions, AllPartsHave(frameSet, VT_PB_PA_MESH));
}

void KDSMainWindow::slot_DisplayLegend_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_DisplayLegend_R()");
    SetEnabled(actions, HasModel());
    KDSView* view = KDSGetCurrentView();
    // Without a view the legend entry is unchecked.
    SetChecked(actions, view && view->GetSettings()->GetShowLegend());
}

void KDSMainWindow::slot_DisplayNavCube_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_DisplayNavCube_R()");
    SetEnabled(actions, HasModel());
    KDSView* view = KDSGetCurrentView();
    // The entry is checked only when the view has a navigation cube and that cube is enabled.
    SetChecked(actions, view && view->GetNavigationCube() && view->GetNavigationCube()->IsEnabled());
}

// The three display flags of the frame set check their entries; without a
// frame set the checked state stays as it was.
void KDSMainWindow::slot_ShowNodeNum_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_ShowNodeNum_R()");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    SetEnabled(actions, frameSet != nullptr);
    if (frameSet) SetChecked(actions, frameSet->GetShowMasterNodeNumbers());
}
void KDSMainWindow::slot_ShowElementNum_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_ShowElementNum_R()");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    SetEnabled(actions, frameSet != nullptr);
    if (frameSet) SetChecked(actions, frameSet->GetShowMasterElementNumbers());
}
void KDSMainWindow::slot_ShowBoundaryConditions_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_ShowBoundaryConditions_R()");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Boundary conditions must also exist in the project for the entry to be enabled.
    SetEnabled(actions, frameSet && HasDocument() && KDSGetCurrentProject()->GetBoundaryConditions());
    if (frameSet) SetChecked(actions, frameSet->GetShowBoundaryConditions());
}

void KDSMainWindow::SlotVectors_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("SlotVectors_R()");
    SetEnabled(actions, HasModel());
    // The vectors entry is never left checked; it is enabled whenever there is a model.
    SetChecked(actions, false);
}

void KDSMainWindow::slot_Fringes_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_Fringes_R()");
    KDSProject* project = KDSGetCurrentProject();
    VTFrameSet* frameSet = ShownFrameSet();
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    // Fringes need a project with steps and a fringe result ID above 0. The checked state reads
    // only the first part's attributes.
    SetEnabled(actions, project && project->m_hasSteps && frameSet && generator &&
                            generator->GetFringeResultID().resultID > 0);
    const VTFrameSetPartAttributes* first = frameSet ? frameSet->GetPartAttributes(0) : nullptr;
    SetChecked(actions, first && first->GetDrawFringeColors());
}

void KDSMainWindow::slot_Displacement_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_Displacement_R()");
    KDSProject* project = KDSGetCurrentProject();
    VTFrameSet* frameSet = ShownFrameSet();
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    // Displacements need a displacement result ID above 0, and the entry is checked only when
    // every part shows displacements.
    SetEnabled(actions,
               project && project->m_hasSteps && frameSet && generator && generator->GetDisplacementResultID() > 0);
    SetChecked(actions, AllPartsHave(frameSet, VT_PB_PA_DISPLACEMENTS));
}

void KDSMainWindow::SlotShowRotationPoint_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("SlotShowRotationPoint_R()");
    SetEnabled(actions, HasModel());
    KDSView* view = KDSGetCurrentView();
    // Without a view the rotation-point entry is unchecked.
    SetChecked(actions, view && view->GetSettings()->GetShowRotationPoint());
}

void KDSMainWindow::slot_Perspective_R() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("slot_Perspective_R()");
    SetEnabled(actions, HasModel());
    // Without a view the perspective checked state stays as it was.
    if (KDSView* view = KDSGetCurrentView()) SetChecked(actions, view->IsPerspectiveProjection());
}

void KDSMainWindow::SlotRefreshAnimationControl() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("SlotRefreshAnimationControl()");
    KDSView* view = KDSGetCurrentView();
    // The entry stays disabled until the dialog exists and the view has more than one animation
    // frame, so before the first animation start it cannot be toggled.
    SetEnabled(actions, m_pAnimationControlDialog && view &&
                            view->GetAnimationControl()->GetNumAnimationFrames() > 1);
    SetChecked(actions, m_pAnimationControlDialog && m_pAnimationControlDialog->isVisible());
}

void KDSMainWindow::SlotRefreshCommandWindow() {
    const QList<QAction*> actions = ActionsOfRefreshSlot("SlotRefreshCommandWindow()");
    // Only the checked state is refreshed here; the enabled state is never changed. It is checked
    // exactly when the command window's dock is visible.
    QDockWidget* dock = m_pCommandWindow ? qobject_cast<QDockWidget*>(m_pCommandWindow->parentWidget()) : nullptr;
    SetChecked(actions, dock && dock->isVisible());
}
