// Turns an analysis definition into control-file text through the companion
// library: the definition's blocks go to its command interpreter, "WriteAll"
// makes it write out what it holds, and the text is fetched as selector 4,
// type 3. One generator serves one generation; it keeps the first error.
#pragma once

#include "KDSWorkArea.h"
#include "VTOObject.h"
#include "VTOString.h"

class KDSAnalysisDefinition;

class KDSControlFileTextGenerator : public VTErrorBase {
public:
    // Sizes the library may report that no text or message comes near.
    static constexpr int kMaxTextSize = 1 << 28;
    static constexpr int kMaxMessageLength = 1 << 20;

    KDSControlFileTextGenerator();
    ~KDSControlFileTextGenerator() override;

    // True: text holds the control-file text (left as passed when the
    // library delivers none). False: the error is held here.
    bool GenerateControlFileText(const KDSAnalysisDefinition& definition, VTString& text);
    // A freshly sized and initialised work area for the command interpreter.
    bool AllocateAndInitializeNewWorkArea();
    // Lets the library interpret the text as input commands.
    bool ExecuteCommands(VTString text);
    // Records the library's message for a failing status; false.
    bool ReportVornError(const VTString& location, int status);

private:
    KDSWorkArea m_workArea;
};
