/*
 * Holds the pick and clip state that the view's mouse handling shares, and carries the engine's
 * output and load notifications to the main window, its dock trees, its plots and its dialogs. The
 * first instance constructed becomes the one KDSGetGUIServices returns. The static methods take
 * that pointer and return early when it, or the main window, is missing. Text goes to the
 * installed Output receiver, or to standard error when there is none, while boxes go through the
 * dialog service. Model loads call ClearBeforeModelLoad first, then RefreshAfterModelLoad or
 * RefreshAfterFailedLoad. Each of these ends by resetting the interaction state and refreshing the
 * title and toolbar. The free functions at the end store dialog positions and keep them on the
 * desktop, and handle colour buttons and number fields.
 */
#include "KDSGUIServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QLineEdit>
#include <QRegExp>
#include <QStatusBar>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <cstdio>

#include "KDSAnalysisControl.h"
#include "KDSAnimationControlDialog.h"
#include "KDSApplication.h"
#include "KDSClipDialog.h"
#include "KDSCommandHandler.h"
#include "KDSDialogService.h"
#include "KDSFrameSet.h"
#include "KDSFringeRangeDialog.h"
#include "KDSProject.h"
#include "KDSMainWindow.h"
#include "KDSMaterialPlotDialog.h"
#include "KDSPartsWindow.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSScaleDisplacementDialog.h"
#include "KDSHistoryPlot.h"
#include "KDSHistoryPlotDialog.h"
#include "KDSPlotManager.h"
#include "KDSResultsWindow.h"
#include "KDSSignalBlocker.h"
#include "KDSSettings.h"
#include "KDSTextEditor.h"
#include "KDSTextEditorWindow.h"
#include "KDSVerificationDialog.h"
#include "KDSVerificationPlotDialog.h"
#include "KDSView.h"
#include "VTOCommandHandler.h"
#include "VTOCommandItem.h"
#include "VTOObject.h"

namespace {

// Set by the first constructed instance and cleared only by that instance's destructor.
KDSGUIServices* g_pServices = nullptr;

// Fallback output when no receiver is installed; each text becomes one line on stderr.
void WriteLine(const char* text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

QString ShortName() { return QString::fromLatin1(KDSGetShortAppName().GetStr()); }

// Null when no command handler exists yet, so callers must check before clipping.
KDSCommandModuleClip* ClipModule() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetClipModule() : nullptr;
}

}  // namespace

KDSGUIServices* KDSGetGUIServices() { return g_pServices; }

// A receiver's error box becomes the application's critical box by default.
void KDSGUIServices::Output::ShowErrorBox(const char* text) { KDSGUIServices::ShowCriticalBox(QString::fromLatin1(text)); }

KDSGUIServices::KDSGUIServices()
    : m_pOutput(nullptr),
      m_iPendingClipSide(CLIP_NONE),
      m_bKeepClipSide(false),
      m_bVerifyNodeOnPick(false),
      m_bVerifyElementOnPick(false),
      m_iMousePickMode(PICK_NONE) {
    // A second instance does not replace the registered one.
    if (!g_pServices) g_pServices = this;
}

KDSGUIServices::~KDSGUIServices() {
    // Only the registered instance clears the pointer, so destroying another instance leaves it in
    // place.
    if (g_pServices == this) g_pServices = nullptr;
}

// --- interaction state -----------------------------------------------------------

void KDSGUIServices::ClearPickModeIf(int mode) {
    // Clears the mode only if the caller's mode is still the active one, so a mode set by someone
    // else in the meantime survives.
    if (m_iMousePickMode == mode) m_iMousePickMode = PICK_NONE;
}

void KDSGUIServices::ResetInteractionState() {
    m_iPendingClipSide = CLIP_NONE;
    m_bKeepClipSide = false;
    m_bVerifyNodeOnPick = false;
    m_bVerifyElementOnPick = false;
    m_iMousePickMode = PICK_NONE;
}

// Performs the clip side chosen earlier, using the two points of the dragged line.
bool KDSGUIServices::ApplyClipSide(const int p[2], const int q[2]) {
    KDSCommandModuleClip* clip = ClipModule();
    if (clip) {
        // With CLIP_NONE nothing is clipped, but the pending side is still handled as below.
        switch (m_iPendingClipSide) {
            case CLIP_LEFT:
                clip->ClipLeft(p, q);
                break;
            case CLIP_RIGHT:
                clip->ClipRight(p, q);
                break;
            case CLIP_TOP:
                clip->ClipTop(p, q);
                break;
            case CLIP_BOTTOM:
                clip->ClipBottom(p, q);
                break;
            default:
                break;
        }
    }
    // One clip per choice unless keep is set. For example, a pending CLIP_LEFT with keep off clips
    // once and then returns to CLIP_NONE, so the next drag does nothing. The function always
    // returns true.
    if (!m_bKeepClipSide) m_iPendingClipSide = CLIP_NONE;
    return true;
}

void KDSGUIServices::ForwardToClipModule(int elementId) {
    KDSCommandModuleClip* clip = ClipModule();
    if (clip) clip->Remove(elementId);
}

// --- output ----------------------------------------------------------------------

void KDSGUIServices::Print(KDSGUIServices* services, int kind, const VTString& text) {
    if (!services) return;
    Output* output = services->m_pOutput;
    const char* line = text.GetStr();
    // Kind 0 is a message, 1 a secondary message and 10 a warning. Any other kind is dropped
    // without output, even on stderr.
    switch (kind) {
        case 0:
            output ? output->PrintMessage(line) : WriteLine(line);
            break;
        case 1:
            output ? output->PrintSecondaryMessage(line) : WriteLine(line);
            break;
        case 10:
            output ? output->PrintWarning(line) : WriteLine(line);
            break;
        default:
            break;
    }
}

// Errors printed this way go through kind 10, the receiver's warning channel.
void KDSGUIServices::PrintError(KDSGUIServices* services, const VTString& text) { Print(services, 10, text); }

void KDSGUIServices::PrintInfo(KDSGUIServices* services, const VTString& text, bool showBox) {
    Print(services, 0, text);
    // The text is printed first, then optionally also shown as an information box.
    if (showBox) ShowInformationBox(services, text);
}

void KDSGUIServices::ShowInformationBox(KDSGUIServices* services, const VTString& text) {
    if (!services) return;
    KDSGetDialogService()->ShowMessageBox(KDSGetMainWindow(), KDSDialogService::INFORMATION, ShortName(),
                                          QString::fromLatin1(text.GetStr()), QStringList("OK"), 0);
}

void KDSGUIServices::ShowCriticalBox(const QString& text) {
    // A wait cursor shown around the failed operation must not hide the box.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    KDSGetDialogService()->ShowMessageBox(KDSGetMainWindow(), KDSDialogService::CRITICAL, ShortName() + " Error", text,
                                          QStringList("OK"), 0);
    QApplication::restoreOverrideCursor();
}

VTString KDSGUIServices::ComposeErrorText(const VTString& text, const VTString& details, const VTError* error,
                                          const VTCommandItem* command) {
    VTString message;
    // With a command, the text is prefixed by its keyword, as in "KEYWORD: text". The handler base
    // then appends the details and the error's own text.
    if (command)
        message.Format("%s: %s", command->GetKeyword().GetStr(), text.GetStr());
    else
        message = text;
    VTCommandHandlerBase::AppendErrorDetails(message, details, error);
    return message;
}

void KDSGUIServices::LogError(KDSGUIServices* services, const VTString& text, const VTString& details,
                              const VTError* error, const VTCommandItem* command) {
    if (!services) return;
    const VTString message = ComposeErrorText(text, details, error, command);
    // Full errors go to the receiver's error channel, unlike PrintError, which uses the warning
    // channel.
    if (services->m_pOutput)
        services->m_pOutput->PrintError(message.GetStr());
    else
        WriteLine(message.GetStr());
}

void KDSGUIServices::ShowErrorBox(KDSGUIServices* services, const VTString& text, const VTString& details,
                                  const VTError* error, const VTCommandItem* command) {
    // Without a receiver there is no window to show a box on.
    if (!services || !services->m_pOutput) return;
    const VTString message = ComposeErrorText(text, details, error, command);
    services->m_pOutput->ShowErrorBox(message.GetStr());
}

void KDSGUIServices::ReportErrorWithDetails(KDSGUIServices* services, const VTString& text, const VTString& details,
                                            const VTError* error, const VTCommandItem* command) {
    // Logs first so the text is on record even while the modal box is waiting.
    LogError(services, text, details, error, command);
    ShowErrorBox(services, text, details, error, command);
}

void KDSGUIServices::ReportError(KDSGUIServices* services, const VTString& text) {
    ReportErrorWithDetails(services, text, VTString(), nullptr, nullptr);
}

void KDSGUIServices::ShowStatusMessage(KDSGUIServices* services, const VTString& text) {
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    if (!services || !mainWindow) return;
    // The message stays until the next status message replaces it.
    mainWindow->statusBar()->showMessage(QString::fromLatin1(text.GetStr()));
}

// --- the GUI around documents and results ---------------------------------------

namespace {

// What every load step does so far: the interaction state goes back to its
// start, the title, dialogs and toolbar follow the document.
void ResetAndRefresh(KDSGUIServices* services) {
    if (!services) return;
    services->ResetInteractionState();
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    if (!mainWindow) return;
    // Interaction state is reset before the title and dialogs refresh, so they see no leftover
    // pick or clip mode.
    mainWindow->RefreshTitleAndDialogs();
    mainWindow->RefreshAllToolbarActions();
}

}  // namespace

void KDSGUIServices::ClearBeforeModelLoad(KDSGUIServices* services) {
    if (KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr) {
        // Model dialogs are deleted before the plots reset and the trees are emptied.
        mainWindow->DeleteModelDialogs();
        KDSPlotManager& plots = mainWindow->GetPlotManager();
        plots.ResetPlots();
        if (plots.GetMasterHistoryPlot()) plots.GetMasterHistoryPlot()->Clear();
        if (KDSResultsWindow* results = mainWindow->GetResultsWindow()) {
            // Quietly: the tree's items name results of the closing document.
            KDSSignalBlocker blocker(results->GetTree());
            // Emptying the results tree without the blocker would emit selection signals for items
            // that name results of the closing document.
            KDSNodeSetsWindow::Clear(results->GetTree());
        }
        if (mainWindow->GetGroupsWindow()) KDSNodeSetsWindow::Clear(mainWindow->GetGroupsWindow()->GetTree());
        if (mainWindow->GetNodeSetsWindow()) KDSNodeSetsWindow::Clear(mainWindow->GetNodeSetsWindow()->GetTree());
        if (mainWindow->GetPartsWindow()) KDSNodeSetsWindow::Clear(mainWindow->GetPartsWindow()->GetTree());
    }
    // Runs even when there is no main window, so the interaction state is always reset.
    ResetAndRefresh(services);
}

void KDSGUIServices::RefreshAfterModelLoad(KDSGUIServices* services) {
    if (KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr) {
        // Dialogs built for the previous model are dropped here too, because a load may come
        // without a preceding clear.
        mainWindow->DeleteModelDialogs();
        KDSPlotManager& plots = mainWindow->GetPlotManager();
        plots.ResetPlots();
        KDSProject* project = KDSGetCurrentProject();
        // The default control plot appears only for result files; model files leave the master
        // plot empty after the reset.
        if (project && project->IsResultFile() && plots.GetMasterHistoryPlot())
            plots.GetMasterHistoryPlot()->ShowDefaultControlPlot();
        if (mainWindow->GetResultsWindow()) mainWindow->GetResultsWindow()->Refresh();
        if (mainWindow->GetGroupsWindow()) mainWindow->GetGroupsWindow()->Refill();
        if (mainWindow->GetNodeSetsWindow()) mainWindow->GetNodeSetsWindow()->Refill();
        if (mainWindow->GetPartsWindow()) mainWindow->GetPartsWindow()->Refill();
        // Shown last, after every tree and plot has been filled for the new document.
        mainWindow->ShowMasterHistoryPlot();
    }
    ResetAndRefresh(services);
}

void KDSGUIServices::RefreshAfterFailedLoad(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    // After a failed load, only the master history plot is cleared. The trees keep whatever
    // ClearBeforeModelLoad left.
    if (mainWindow && mainWindow->GetPlotManager().GetMasterHistoryPlot())
        mainWindow->GetPlotManager().GetMasterHistoryPlot()->Clear();
    ResetAndRefresh(services);
}

// --- result dialogs and dock windows that follow the current state ------------

void KDSGUIServices::RefreshAnimationControl(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (!mainWindow) return;
    // The dialog reads from the view only if it exists. The main window's own refresh runs in
    // every case.
    if (KDSAnimationControlDialog* dialog = mainWindow->GetAnimationControlDialog()) dialog->UpdateFromView();
    mainWindow->SlotRefreshAnimationControl();
}

void KDSGUIServices::ShowAnimationControl(KDSGUIServices* services) {
    if (KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr) mainWindow->ShowAnimationControl(true);
}

void KDSGUIServices::RefreshDefaultControlPlot(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    KDSProject* project = KDSGetCurrentProject();
    if (!mainWindow || !project) return;
    KDSPlotManager& plots = mainWindow->GetPlotManager();
    // The default control plot is shown again for result files before every history plot
    // refreshes, including for model files.
    if (project->IsResultFile() && plots.GetMasterHistoryPlot()) plots.GetMasterHistoryPlot()->ShowDefaultControlPlot();
    plots.RefreshHistoryPlots();
}

void KDSGUIServices::NotifyCurrentStep(KDSGUIServices* services, int step) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (!mainWindow) return;
    // Passing false is meant to update the animation control without forcing it into view; the
    // plots then follow the new step.
    mainWindow->ShowAnimationControl(false);
    mainWindow->GetPlotManager().SetCurrentStep(step);
}

void KDSGUIServices::RefreshResultDialogs(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (!mainWindow) return;
    if (mainWindow->GetResultsWindow()) mainWindow->GetResultsWindow()->FillTree();
    // The results tree is rebuilt, then the fringe range dialog, if one exists, reads the current
    // range even while hidden, unlike RefreshFringeRangeDialog.
    if (KDSFringeRangeDialog* fringeRange = mainWindow->GetFringeRangeDialog()) fringeRange->UpdateFromCurrentRange();
    mainWindow->ShowMasterNodeVectorSettings(false);
}

void KDSGUIServices::RefreshFringeRangeDialog(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    KDSFringeRangeDialog* fringeRange = mainWindow ? mainWindow->GetFringeRangeDialog() : nullptr;
    // Hidden dialogs are skipped; they would need to read the range again when shown.
    if (fringeRange && fringeRange->isVisible()) fringeRange->UpdateFromCurrentRange();
}

void KDSGUIServices::RefreshVectorSettingsDialog(KDSGUIServices* services) {
    if (KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr) mainWindow->ShowMasterNodeVectorSettings(false);
}

void KDSGUIServices::RefreshScaleDisplacementDialog(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    KDSScaleDisplacementDialog* dialog = mainWindow ? mainWindow->GetScaleDisplacementDialog() : nullptr;
    if (dialog && dialog->isVisible()) dialog->UpdateFromView();
}

void KDSGUIServices::RefreshClipDialog(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (KDSClipDialog* dialog = mainWindow ? mainWindow->GetClipDialog() : nullptr) dialog->UpdateCaption();
}

void KDSGUIServices::RefreshClipDialogAndMode(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (KDSClipDialog* dialog = mainWindow ? mainWindow->GetClipDialog() : nullptr) dialog->Refresh();
}

void KDSGUIServices::RefreshPartsWindow(KDSGUIServices* services) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (mainWindow && mainWindow->GetPartsWindow()) mainWindow->GetPartsWindow()->SyncCheckStates();
}

// --- model, picks and editors ----------------------------------------------------

bool KDSGUIServices::GetVisibleElements(KDSGUIServices* services, VTIntArray& ids) {
    (void)services;
    // Emptied first, so a false return leaves an empty list.
    ids.Free();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSProject* project = KDSGetCurrentProject();
    if (!KDSGetCurrentView() || !frameSet || !project) return false;
    const VTIntArray& flags = frameSet->GetElementVisibility();
    for (int i = 0; i < flags.GetNumItems(); ++i)
        if (flags[i]) ids.Add(project->GetElementIdAt(i));
    return true;
}

namespace {

// The main window's dialog of that class while it exists and is shown.
template <class Dialog>
Dialog* ShownPickDialog(const char* className) {
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    // Dialogs are looked up by class name and then type-checked, so a name that maps to another
    // class gives null.
    Dialog* dialog = mainWindow ? qobject_cast<Dialog*>(mainWindow->GetModelessDialog(className)) : nullptr;
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

}  // namespace

bool KDSGUIServices::IsPickDialogActive(KDSGUIServices* services) {
    if (!services) return false;
    // Asked in the order of the hand-over in NotifyPick: history plot,
    // material plot, verification plot, verification, set-up wizard.
    const KDSHistoryPlotDialog* history = ShownPickDialog<KDSHistoryPlotDialog>("KDSHistoryPlotDialog");
    if (history && history->IsPickActive()) return true;
    const KDSMaterialPlotDialog* material = ShownPickDialog<KDSMaterialPlotDialog>("KDSMaterialPlotDialog");
    if (material && material->IsPickActive()) return true;
    const KDSVerificationPlotDialog* verificationPlot =
        ShownPickDialog<KDSVerificationPlotDialog>("KDSVerificationPlotDialog");
    if (verificationPlot && verificationPlot->IsPickActive()) return true;
    const KDSVerificationDialog* verification = ShownPickDialog<KDSVerificationDialog>("KDSVerificationDialog");
    if (verification && verification->IsPickActive()) return true;
    const KDSPelarControlFileGeneratorDialog* generator =
        ShownPickDialog<KDSPelarControlFileGeneratorDialog>("KDSPelarControlFileGeneratorDialog");
    // The set-up wizard reports its pick state through its own node-picking test instead of
    // IsPickActive.
    if (generator && generator->IsPickingNode()) return true;
    return false;
}

void KDSGUIServices::NotifyPick(KDSGUIServices* services) {
    if (!services || !KDSGetMainWindow()) return;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return;
    // The shown pick dialogs first, in the order history plot, material
    // plot, verification plot, verification, set-up wizard.
    if (KDSHistoryPlotDialog* history = ShownPickDialog<KDSHistoryPlotDialog>("KDSHistoryPlotDialog"))
        history->SetPickedItem();
    if (KDSMaterialPlotDialog* material = ShownPickDialog<KDSMaterialPlotDialog>("KDSMaterialPlotDialog"))
        material->SetPickedElement();
    if (KDSVerificationPlotDialog* plot = ShownPickDialog<KDSVerificationPlotDialog>("KDSVerificationPlotDialog"))
        plot->SetPickedNode();
    if (KDSVerificationDialog* verification = ShownPickDialog<KDSVerificationDialog>("KDSVerificationDialog"))
        verification->SetPickedItem();
    if (KDSPelarControlFileGeneratorDialog* generator =
            ShownPickDialog<KDSPelarControlFileGeneratorDialog>("KDSPelarControlFileGeneratorDialog"))
        generator->SetPickedNode();
    // Verification and editor insertion happen only when the frame set has a master element. Ids
    // of 0 or below are not verified.
    if (frameSet->HasMasterElement()) {
        KDSCommandHandler* handler = KDSGetCommandHandler();
        KDSCommandModuleMisc* misc = handler ? handler->GetMiscModule() : nullptr;
        if (misc && services->m_bVerifyNodeOnPick && frameSet->GetMasterNodeId() > 0)
            misc->VerifyNode(frameSet->GetMasterNodeId());
        if (misc && services->m_bVerifyElementOnPick && frameSet->GetMasterElementId() > 0)
            misc->VerifyElement(frameSet->GetMasterElementId());
        if (KDSTextEditor* editor = GetActiveEditor(services)) editor->InsertPickedItem(frameSet);
    }
    KDSView* view = KDSGetCurrentView();
    // Redraws after every pick so the view shows the new highlight.
    if (view) view->Redraw(false);
}

KDSTextEditor* KDSGUIServices::GetActiveEditor(KDSGUIServices* services) {
    // The Pelar analysis dialog's current editor while the dialog shows,
    // else the text editor window's shown page, when the window exists.
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (!mainWindow) return nullptr;
    KDSAnalysisControl* pelar = mainWindow->GetPelarAnalysisControl();
    // The Pelar analysis dialog takes precedence only while visible. The text editor window is
    // used even when hidden.
    if (pelar && pelar->isVisible()) return pelar->GetCurrentEditor();
    KDSTextEditorWindow* window = mainWindow->GetTextEditorWindow();
    return window ? window->GetCurrentEditor() : nullptr;
}

void KDSGUIServices::AddElementIdsToEditors(KDSGUIServices* services, const VTIntArray& ids) {
    KDSMainWindow* mainWindow = services ? KDSGetMainWindow() : nullptr;
    if (!mainWindow) return;
    // Each visible analysis dialog's current editor receives the ids, and then the text editor
    // window's editor does as well, so the same ids can land in several editors.
    for (KDSAnalysisControl* dialog : {mainWindow->GetPelarAnalysisControl(), mainWindow->GetGorimAnalysisControl(),
                                       mainWindow->GetTessmarAnalysisControl()})
        if (KDSTextEditor* editor = dialog && dialog->isVisible() ? dialog->GetCurrentEditor() : nullptr)
            editor->AddIds(ids);
    KDSTextEditorWindow* window = mainWindow->GetTextEditorWindow();
    if (KDSTextEditor* editor = window ? window->GetCurrentEditor() : nullptr) editor->AddIds(ids);
}

// --- dialog positions and small functions -----------------------------------------

void KDSSaveWidgetPosition(QWidget* widget, const QString& name) {
    if (!widget) return;
    std::unique_ptr<KDSSettings> settings = KDSInitSettings();
    // Keys take the form "widgetPositions/<name>_posx" and "_posy"; KDSRestoreWidgetPosition reads
    // the same keys.
    KDSSettingsSetInt(*settings, QString("widgetPositions/%1_posx").arg(name), widget->x());
    KDSSettingsSetInt(*settings, QString("widgetPositions/%1_posy").arg(name), widget->y());
}

void KDSRestoreWidgetPosition(QWidget* dialog, const QString& name, int defaultX, int defaultY) {
    if (!dialog) return;
    int x = defaultX;
    int y = defaultY;
    {
        std::unique_ptr<KDSSettings> settings = KDSInitSettings();
        x = KDSSettingsGetInt(*settings, QString("widgetPositions/%1_posx").arg(name), defaultX);
        y = KDSSettingsGetInt(*settings, QString("widgetPositions/%1_posy").arg(name), defaultY);
    }
    // Stored values are checked against the desktop, so a saved off-screen position falls back to
    // the defaults.
    KDSMoveWidgetOnScreen(dialog, x, y, defaultX, defaultY);
}

void KDSChooseWidgetPosition(int left, int top, int width, int height, int x, int y, int defaultX, int defaultY,
                             int* outX, int* outY) {
    // Wide arithmetic: stored positions come from a file.
    const long long l = left, t = top;
    *outX = (l <= x && x < l + width - 50) ? x : defaultX;
    *outY = (t <= y && y < t + height - 50) ? y : defaultY;
}

void KDSMoveWidgetOnScreen(QWidget* widget, int x, int y, int defaultX, int defaultY) {
    if (!widget) return;
    // Uses the whole virtual desktop's geometry, so any monitor's area can hold the position.
    const QRect desktop = QApplication::desktop()->geometry();
    int chosenX = defaultX;
    int chosenY = defaultY;
    KDSChooseWidgetPosition(desktop.left(), desktop.top(), desktop.width(), desktop.height(), x, y, defaultX,
                            defaultY, &chosenX, &chosenY);
    widget->move(chosenX, chosenY);
}

void KDSSetColorButton(QAbstractButton* button, const QColor& color) {
    if (!button) return;
    // The style sheet shows the colour, and the property keeps it for KDSGetColorButtonColor.
    button->setStyleSheet(QString("border: 1px solid #8f8f91; background-color: ") + color.name());
    button->setProperty("theColor", color);
}

QColor KDSGetColorButtonColor(const QAbstractButton* button) {
    if (!button) return QColor();
    const QVariant value = button->property("theColor");
    // An unset or wrong-typed property gives an invalid QColor, which callers can test with
    // isValid.
    if (!value.isValid() || !value.canConvert<QColor>()) return QColor();
    return value.value<QColor>();
}

QString KDSExtractFilterExtension(const QString& filter) {
    // Minimal matching stops the capture at the first space or closing parenthesis after "(*.".
    // For example, "Results (*.res *.dat)" gives "res", "Text (*.txt)" gives "txt", and a filter
    // without "(*." gives an empty string.
    QRegExp expression(".*\\(\\*\\.(.*)[ \\)]", Qt::CaseSensitive);
    expression.setMinimal(true);
    if (expression.indexIn(filter) < 0) return QString();
    return expression.cap(1);
}

// Uses printf's %g, six significant digits. For example, 0.0001 gives "0.0001" and 1234567 gives
// "1.23457e+06".
QString KDSFormatGeneral(double value) { return QString::fromLatin1(VTStringFormat("%g", value).GetStr()); }

void KDSFitNumberField(QLineEdit* edit) {
    // The text, the frame on either side and the field's own margins.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    // A wide %g-style sample sets the text width. The minimum width only ever grows, so a larger
    // one set earlier stays.
    const int width = edit->fontMetrics().horizontalAdvance(QStringLiteral("-1.23457e+100")) + 2 * frame + 4 +
                      margins.left() + margins.right() + 2;
    edit->setMinimumWidth(qMax(edit->minimumWidth(), width));
}

// Any value above the threshold, including positive infinity, counts as undefined. NaN compares
// false, so it does not count.
bool KDSIsUndefinedFloat(float value) { return value > 2.99e38f; }
