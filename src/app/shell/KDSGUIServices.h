// The services through which the command modules, dialogs and engine-side
// code reach the user interface without knowing the main window. The service
// functions take the services record as their first argument (the one of
// KDSGetGUIServices) and accept a null record.
//
// The record also holds the interaction state the view widget consults: the
// pick mode started from the main window, the pending clip side and its keep
// flag, and the two verify-on-pick flags.
//
// Command-window lines reach the user through a receiver; without one they go
// to standard error. Message boxes go through the dialog service
// (KDSGetDialogService), titled with the short application name, so tests
// answer them and nothing modal blocks a program under test.
#pragma once

#include <QColor>
#include <QString>
#include "VTOArray.h"
#include "VTOString.h"

class QAbstractButton;
class QLineEdit;
class QObject;
class QWidget;
class KDSTextEditor;
class VTCommandItem;
class VTError;

class KDSGUIServices {
public:
    // Pick modes of the view (set by the main window's toggles).
    enum { PICK_NONE = 0, PICK_ROTATION_POINT = 1, PICK_RUBBERBAND_ZOOM = 2, PICK_RUBBERBAND_IMAGE = 3,
           PICK_MEASURE_FIRST = 4, PICK_MEASURE_SECOND = 5 };
    // Pending clip sides: the next line dragged clips that side, or the next
    // Ctrl pick removes an element.
    enum { CLIP_NONE = 0, CLIP_LEFT = 1, CLIP_RIGHT = 2, CLIP_TOP = 3, CLIP_BOTTOM = 4, CLIP_REMOVE_ELEMENT = 5 };

    // Receives the services' output.
    class Output {
    public:
        virtual ~Output() {}
        // Command window lines: dark green, light grey, dark red, and red bold.
        virtual void PrintMessage(const char* text) = 0;
        virtual void PrintSecondaryMessage(const char* text) = 0;
        virtual void PrintWarning(const char* text) = 0;
        virtual void PrintError(const char* text) = 0;
        // The critical message box with the text; by default the one of the
        // dialog service on the main window, titled "<short name> Error".
        virtual void ShowErrorBox(const char* text);
    };

    // The first record made is the program's (KDSGetGUIServices) until it
    // is destroyed.
    KDSGUIServices();
    ~KDSGUIServices();
    KDSGUIServices(const KDSGUIServices&) = delete;
    KDSGUIServices& operator=(const KDSGUIServices&) = delete;

    // Installs the receiver (not owned); null goes back to standard error.
    void SetOutput(Output* output) { m_pOutput = output; }
    Output* GetOutput() const { return m_pOutput; }

    // --- interaction state -------------------------------------------------

    int GetPendingClipSide() const { return m_iPendingClipSide; }
    void SetPendingClipSide(int side) { m_iPendingClipSide = side; }
    bool HasPendingClipSide() const { return m_iPendingClipSide != CLIP_NONE; }
    bool GetKeepClipSide() const { return m_bKeepClipSide; }
    void SetKeepClipSide(bool keep) { m_bKeepClipSide = keep; }
    bool GetVerifyNodeOnPick() const { return m_bVerifyNodeOnPick; }
    void SetVerifyNodeOnPick(bool on) { m_bVerifyNodeOnPick = on; }
    bool GetVerifyElementOnPick() const { return m_bVerifyElementOnPick; }
    void SetVerifyElementOnPick(bool on) { m_bVerifyElementOnPick = on; }
    int GetMousePickMode() const { return m_iMousePickMode; }
    void SetMousePickMode(int mode) { m_iMousePickMode = mode; }
    void ClearPickMode() { m_iMousePickMode = PICK_NONE; }
    // Clears the pick mode when it is `mode` (a toggle switched off).
    void ClearPickModeIf(int mode);
    // All five fields back to zero.
    void ResetInteractionState();
    // Sides 1 to 4: the clip module clips that side of the line p-q (window
    // points); other sides clip nothing. Unless the keep flag is set, no side
    // is pending afterwards. True.
    bool ApplyClipSide(const int p[2], const int q[2]);
    // The clip module removes the element with this id.
    void ForwardToClipModule(int elementId);

    // --- output ----------------------------------------------------------------

    // A line in the command window: kind 0 information, 1 debug information,
    // 10 warning; other kinds print nothing.
    static void Print(KDSGUIServices* services, int kind, const VTString& text);
    // A dark red line in the command window.
    static void PrintError(KDSGUIServices* services, const VTString& text);
    // An information line; with `showBox` also the information box.
    static void PrintInfo(KDSGUIServices* services, const VTString& text, bool showBox = false);
    // An information box on the main window with one OK button.
    static void ShowInformationBox(KDSGUIServices* services, const VTString& text);
    // The composed error text as an error line in the command window.
    static void LogError(KDSGUIServices* services, const VTString& text, const VTString& details,
                         const VTError* error, const VTCommandItem* command);
    // The composed error text in a critical message box.
    static void ShowErrorBox(KDSGUIServices* services, const VTString& text, const VTString& details,
                             const VTError* error, const VTCommandItem* command);
    // LogError, then ShowErrorBox: the command handler's error output.
    static void ReportErrorWithDetails(KDSGUIServices* services, const VTString& text, const VTString& details,
                                       const VTError* error, const VTCommandItem* command);
    // ReportErrorWithDetails without details, engine error or command.
    static void ReportError(KDSGUIServices* services, const VTString& text);
    // The main window's status bar shows the text until replaced.
    static void ShowStatusMessage(KDSGUIServices* services, const VTString& text);
    // The critical box of the dialog service, titled "<short name> Error",
    // under an arrow override cursor so a wait cursor does not hide it.
    static void ShowCriticalBox(const QString& text);

    // --- the GUI around documents and results --------------------------------

    // Before a file is opened or the document closed: the model dialogs go,
    // the floating plots too, the master history plot is cleared and the
    // docks emptied.
    static void ClearBeforeModelLoad(KDSGUIServices* services);
    // After a file opened: the floating plots go, a result file's default
    // control plot shows in the master history plot, whose dock is shown and
    // raised, and the docks are refilled.
    static void RefreshAfterModelLoad(KDSGUIServices* services);
    // After a failed open: the master history plot is cleared.
    static void RefreshAfterFailedLoad(KDSGUIServices* services);
    // The clip dialog shows the clipping state anew.
    static void RefreshClipDialog(KDSGUIServices* services);
    // The same, then the side of its checked radio button becomes pending.
    static void RefreshClipDialogAndMode(KDSGUIServices* services);

    // --- the GUI around the display and results commands ----------------------

    static void RefreshAnimationControl(KDSGUIServices* services);
    static void ShowAnimationControl(KDSGUIServices* services);
    // With a document open: a result file's default control plot in the
    // master history plot again, then every history plot reads its data anew
    // (after the step range changed).
    static void RefreshDefaultControlPlot(KDSGUIServices* services);
    // Hides the animation control and moves every plot's step marker to the
    // step.
    static void NotifyCurrentStep(KDSGUIServices* services, int step);
    // After a fringe or vector selection: the results window's marks, the
    // fringe range dialog (shown or not) and the vector settings dialog.
    static void RefreshResultDialogs(KDSGUIServices* services);
    // The fringe range dialog's fields, while it is shown.
    static void RefreshFringeRangeDialog(KDSGUIServices* services);
    // The vector settings dialog loads the results window's current result.
    static void RefreshVectorSettingsDialog(KDSGUIServices* services);
    static void RefreshScaleDisplacementDialog(KDSGUIServices* services);
    static void RefreshPartsWindow(KDSGUIServices* services);

    // --- model, picks and editors -----------------------------------------------

    // Empties the array; false without a current view, KDSFrameSet or
    // document; else the ids of the visible elements in element-index order.
    static bool GetVisibleElements(KDSGUIServices* services, VTIntArray& ids);
    // A visible dialog waits for a pick from the model.
    static bool IsPickDialogActive(KDSGUIServices* services);
    // Hands the current frame set's pick to the dialogs, verifies the master
    // item when asked and redraws the current view.
    static void NotifyPick(KDSGUIServices* services);
    // The editor that takes picks and element lists; null when none.
    static KDSTextEditor* GetActiveEditor(KDSGUIServices* services);
    static void AddElementIdsToEditors(KDSGUIServices* services, const VTIntArray& ids);

private:
    // The error text, prefixed "<keyword>: " when a command is given, with
    // the details and the engine error's full text on lines of their own.
    static VTString ComposeErrorText(const VTString& text, const VTString& details, const VTError* error,
                                     const VTCommandItem* command);

    Output* m_pOutput;
    int m_iPendingClipSide;
    bool m_bKeepClipSide;
    bool m_bVerifyNodeOnPick;
    bool m_bVerifyElementOnPick;
    int m_iMousePickMode;
};

// The program's GUI services record; null when none exists.
KDSGUIServices* KDSGetGUIServices();

// Dialog positions under "widgetPositions/<name>_posx" and "_posy".
void KDSSaveWidgetPosition(QWidget* widget, const QString& name);
void KDSRestoreWidgetPosition(QWidget* dialog, const QString& name, int defaultX, int defaultY);
// Moves the widget to (x, y), taking the default for a coordinate that does
// not lie at least 50 pixels inside the desktop.
void KDSMoveWidgetOnScreen(QWidget* widget, int x, int y, int defaultX, int defaultY);
// The same choice against a given desktop rectangle, as a point.
void KDSChooseWidgetPosition(int left, int top, int width, int height, int x, int y, int defaultX, int defaultY,
                             int* outX, int* outY);

void KDSSetColorButton(QAbstractButton* button, const QColor& color);
QColor KDSGetColorButtonColor(const QAbstractButton* button);
// The first extension of the first pattern of a file-dialog filter ("txt"
// for "Text (*.txt)"); a null string when there is none.
QString KDSExtractFilterExtension(const QString& filter);
// The number in the general format with six significant digits ("%g"), as
// dialogs write numbers into their fields.
QString KDSFormatGeneral(double value);
// Makes a field for such numbers at least wide enough for the widest of
// them ("-1.23457e+100").
void KDSFitNumberField(QLineEdit* edit);
// Above 2.99e38: the undefined value of result arrays.
bool KDSIsUndefinedFloat(float value);
