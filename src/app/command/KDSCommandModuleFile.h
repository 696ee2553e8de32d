// The file command module: the built-in commands with IDs 1 to 6. Its
// commands are not in place yet; it takes no typed command. Its opening
// operations, called directly by the application, log their calls
// (KDSStandInLog) and answer with the result code a test sets; without one,
// result and model files are opened as the document, other files report
// that they cannot be opened yet.
#pragma once

#include "KDSCommandModule.h"

class KDSCommandModuleFile : public KDSCommandModule {
public:
    KDSCommandModuleFile();
    ~KDSCommandModuleFile() override;

    int Execute(VTCommandItem* item, VTParamParser* parser) override;

    // Opens by extension (".raf" result file, ".fem" model file, anything
    // else a command file); `openedDocument`, when given, tells whether a
    // result or model file was opened. Result codes of 256 and above are
    // successes.
    int Open(const VTString& path, bool* openedDocument = nullptr);
    int OpenRaf(const VTString& path, bool keepView);
    int OpenFem(const VTString& path);

    // Whether `Open` takes the path's road of a script file, which it runs
    // as commands: the upper-cased name holds ".PFF" but neither ".RAF",
    // ".FEM" nor ".STD".
    static bool IsScriptFileName(const VTString& path);

private:
    int OpenStandIn(const char* operation, const VTString& path);
    // Closes the current document and opens a result or model file as the
    // new one, with its frame set in the view, state 1 generated.
    int OpenDocument(const VTString& path, bool modelFile);

public:
    // "save viewattributes", "load viewattributes" and "load labels" with
    // the file path, called directly by the main window.
    int SaveViewAttributes(const VTString& path);
    int LoadViewAttributes(const VTString& path);
    int LoadLabels(const VTString& path);
};
