// The services through which the command modules, dialogs and engine-side
// code reach the user interface without knowing the main window. The service
// functions take the services record as their first argument (the one of
// KDSGetGUIServices) and accept a null record.
//
// Their output reaches the user through a receiver: the command window's
// four kinds of lines and the critical message box. Without a receiver the
// lines go to standard error and no box is shown, so nothing modal can block
// a program that has no window.
#pragma once

#include "VTOString.h"

class VTCommandItem;
class VTError;

class KDSGUIServices {
public:
    // Receives the services' output.
    class Output {
    public:
        virtual ~Output() {}
        // Command window lines: dark green, light grey, dark red, and red bold.
        virtual void PrintMessage(const char* text) = 0;
        virtual void PrintSecondaryMessage(const char* text) = 0;
        virtual void PrintWarning(const char* text) = 0;
        virtual void PrintError(const char* text) = 0;
        // A critical message box with the text (modal in the application).
        virtual void ShowErrorBox(const char* text) = 0;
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

    // A line in the command window: kind 0 information, 1 debug information,
    // 10 warning; other kinds print nothing.
    static void Print(KDSGUIServices* services, int kind, const VTString& text);
    // An information line in the command window. (The information box that
    // may go with it comes with the dialogs.)
    static void PrintInfo(KDSGUIServices* services, const VTString& text) { Print(services, 0, text); }
    // The composed error text as an error line in the command window.
    static void LogError(KDSGUIServices* services, const VTString& text, const VTString& details,
                         const VTError* error, const VTCommandItem* command);
    // The composed error text in a critical message box.
    static void ShowErrorBox(KDSGUIServices* services, const VTString& text, const VTString& details,
                             const VTError* error, const VTCommandItem* command);
    // LogError, then ShowErrorBox: the command handler's error output.
    static void ReportErrorWithDetails(KDSGUIServices* services, const VTString& text, const VTString& details,
                                       const VTError* error, const VTCommandItem* command);

private:
    // The error text, prefixed "<keyword>: " when a command is given, with
    // the details and the engine error's full text on lines of their own.
    static VTString ComposeErrorText(const VTString& text, const VTString& details, const VTError* error,
                                     const VTCommandItem* command);

    Output* m_pOutput;
};

// The program's GUI services record; null when none exists.
KDSGUIServices* KDSGetGUIServices();
