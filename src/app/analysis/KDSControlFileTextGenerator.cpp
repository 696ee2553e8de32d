/*
 * Generates control-file text by driving the companion library's command interpreter over one
 * integer work area. A fresh area is allocated and initialised, then the definition's blocks are
 * executed, followed by a WriteAll internal command. The text is then fetched in two steps, first
 * its size and then its characters. Every library call reports a status, and ReportVornError turns
 * a negative status into the library's message, recorded through VTErrorBase.
 */
#include "KDSControlFileTextGenerator.h"

#include "KDSAnalysisDefinition.h"
#include "VornCompanion.h"

// Builds an error location from this file, the given function name and the line where the macro is
// used.
#define KDS_LOC(function) VTErrorLocation(__FILE__, function, __LINE__)

namespace {

const char kGenerate[] = "KDSControlFileTextGenerator::GenerateControlFileText()";
const char kAllocate[] = "KDSControlFileTextGenerator::AllocateAndInitializeNewWorkArea()";
const char kExecute[] = "KDSControlFileTextGenerator::ExecuteCommands()";

// The selector of the control-file text and its type (characters).
const int kControlTextSelector = 4;
const int kTextType = 3;

}  // namespace

KDSControlFileTextGenerator::KDSControlFileTextGenerator() : VTErrorBase(false) {}

KDSControlFileTextGenerator::~KDSControlFileTextGenerator() { m_workArea.Free(); }

bool KDSControlFileTextGenerator::GenerateControlFileText(const KDSAnalysisDefinition& definition, VTString& text) {
    if (!AllocateAndInitializeNewWorkArea()) return false;
    VTString commands;
    definition.Write(commands, true);
    if (!ExecuteCommands(commands)) return false;
    // WriteAll runs after the definition's commands, so the interpreter writes out what those
    // commands set up.
    if (!ExecuteCommands("BeginInternalCommands\nWriteAll\nEndInternalCommands\n")) return false;

    int* iwa = m_workArea.GetBuffer();
    const int selector = kControlTextSelector;
    int type = 0;
    int size = 0;
    int status = 0;
    VornSizeData(iwa, &selector, &type, &size, &status);
    if (status < 0) return ReportVornError(KDS_LOC(kGenerate), status);
    // A size of zero or less means the library holds no text; the passed text is left unchanged
    // and the call succeeds.
    if (size <= 0) return true;
    if (type != kTextType) return SetError(KDS_LOC(kGenerate), 1007, "Expected type 3, got %d.", type);
    // The size sizes a buffer: one no text comes near is the library's fault.
    if (size > kMaxTextSize)
        return SetError(KDS_LOC(kGenerate), 1007, "The control-file text of %d characters is too long.", size);
    // One extra character holds the terminator; buffer[size] is set before and after the fetch, so
    // the text ends at size characters whatever the library writes.
    if (!text.SetBufferSize(size + 1)) return SetAllocError(KDS_LOC(kGenerate));
    char* buffer = text.GetBuffer();
    buffer[size] = '\0';
    status = 0;
    VornGetChar(iwa, &selector, &size, buffer, size, &status);
    if (status < 0) return ReportVornError(KDS_LOC(kGenerate), status);
    buffer[size] = '\0';
    text.EnsureTerminated();
    return true;
}

bool KDSControlFileTextGenerator::AllocateAndInitializeNewWorkArea() {
    m_workArea.Free();
    int units = 0;
    VornCommandsSize(&units);
    // VornCommandsSize reports how many int units the area needs; a count of zero or less is
    // reported as an allocation failure.
    if (units <= 0 || !m_workArea.Resize(units)) return SetAllocError(KDS_LOC(kAllocate));
    int* iwa = m_workArea.GetBuffer();
    int status = 0;
    // The same buffer is passed both as int storage and as double storage.
    VornCommandsInit(iwa, reinterpret_cast<double*>(iwa), &units, &status);
    if (status < 0) return ReportVornError(KDS_LOC(kAllocate), status);
    return true;
}

bool KDSControlFileTextGenerator::ExecuteCommands(VTString text) {
    const int length = text.GetLength();
    int* iwa = m_workArea.GetBuffer();
    int status = 0;
    VornExecuteCommands(iwa, reinterpret_cast<double*>(iwa), text.GetStr(), length, &length, &status);
    if (status < 0) return ReportVornError(KDS_LOC(kExecute), status);
    return true;
}

bool KDSControlFileTextGenerator::ReportVornError(const VTString& location, int status) {
    int* iwa = m_workArea.GetBuffer();
    int length = 0;
    VornSizeMessage(iwa, &length, &status);
    if (length < 1) return SetError(location, 1001, "Error %d: No message", status);
    // The length sizes a buffer: one no message comes near is the library's fault.
    if (length > kMaxMessageLength)
        return SetError(location, 1007, "The message of status %d has an impossible length of %d characters.",
                        status, length);
    VTString message;
    if (!message.SetBufferSize(length + 1)) return SetAllocError(location);
    char* buffer = message.GetBuffer();
    // The buffer starts as one blank followed by terminators; the library then fills up to length
    // characters into it.
    buffer[0] = ' ';
    for (int i = 1; i <= length; ++i) buffer[i] = '\0';
    int flag = 0;
    VornErrorMessage(iwa, buffer, length, &flag, &status);
    buffer[length] = '\0';
    message.EnsureTerminated();
    return SetError(location, 1001, "Error %d, Flag %d: %s", status, flag, message.GetStr());
}
