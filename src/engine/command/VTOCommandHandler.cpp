/*
 * Runs command lines through an owned command table, runs command files with a guard against a
 * file running itself, tracks the nesting depth and the outermost command's ID, writes a command
 * log that can be run again, and posts messages and errors to the engine instance's information
 * handler. ExecuteCommand trims a line, skips blank and comment lines, looks the command up,
 * checks the item's availability and hands it to the derived class's Execute. RunCommandFile feeds
 * each file line through ExecuteCommand and stops at the first result below 256.
 * VTCommandHandlerCount brackets a running command with BeginCommand and EndCommand, so
 * SetCurrentCommandID, LogCommand and the keyword prefix of PrintError act only for the outermost
 * command. VTCommandModuleBase forwards formatted output to its handler and returns the matching
 * result code even without one.
 */
#include "VTOCommandHandler.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>

#include "VTOAPIInstance.h"
#include "VTOAlloc.h"
#include "VTOInfoHandler.h"

// ---------------------------------------------------------------------------
// VTCommandHandlerBase

VTCommandHandlerBase::VTCommandHandlerBase(VTDArireAPIInstance* instance)
    : m_pAPIInstance(instance),
      m_iCurrentCommandID(-1),
      m_iNestingCount(0),
      m_pCommandTable(nullptr),
      m_pCommandLog(nullptr),
      m_runningFiles(),
      m_iNumRunningFiles(0) {
    SetClassTag("VTCommandHandlerBase");
}

VTCommandHandlerBase::~VTCommandHandlerBase() {
    delete m_pCommandTable;
    m_pCommandTable = nullptr;
    StopCommandLog();
}

void VTCommandHandlerBase::SetCommandTable(VTCommandTableBase* table) {
    // Setting the same table again must not delete it, or the handler would keep a pointer to
    // freed memory.
    if (table == m_pCommandTable) return;
    delete m_pCommandTable;
    m_pCommandTable = table;
}

VTCommandItem* VTCommandHandlerBase::GetItem(int index) const {
    return m_pCommandTable ? m_pCommandTable->GetItem(index) : nullptr;
}

// The line is taken by value, so trimming it leaves the caller's string unchanged.
int VTCommandHandlerBase::ExecuteCommand(VTString line) {
    line.Trim();
    const char first = line.GetStr()[0];
    // Blank lines and lines starting with # or ! count as done, so a command file passes over
    // them.
    if (first == '\0' || first == '#' || first == '!') return VT_CMD_RESULT_DONE;

    VTString rest;
    const int found = m_pCommandTable ? m_pCommandTable->Lookup(line, &rest) : VT_CMD_UNRECOGNIZED;
    // Only a non-negative lookup result names an item; `rest` then holds the parameters after the
    // keyword.
    VTCommandItem* item = found >= 0 ? m_pCommandTable->GetLastFoundItem() : nullptr;
    // Ambiguous and unrecognized commands print an error but return 32 rather than 16; both are
    // below 256, so a command file stops at them.
    if (found == VT_CMD_AMBIGUOUS) {
        ErrorReturnFailure("Ambiguous command: %s", line.GetStr());
        return VT_CMD_RESULT_NOT_MINE;
    }
    if (!item) {
        ErrorReturnFailure("Unrecognized command: %s", line.GetStr());
        return VT_CMD_RESULT_NOT_MINE;
    }
    // Stays 0 when the item is available. Passing true lets test commands run here, so FLAG_TEST
    // never blocks a command at this point.
    int reason = 0;
    if (item->GetAvailability(&reason, true)) return Execute(line, item, rest);
    switch (reason) {
        case VTCommandItem::FLAG_DISABLED:
            ErrorReturnFailure("Disabled command: %s", line.GetStr());
            return VT_CMD_RESULT_NOT_MINE;
        case VTCommandItem::FLAG_NOT_ON_PLATFORM:
            // Platform and obsolete cases only warn and return 256, so a command file goes on past
            // them.
            return WarningReturnSuccess("Command not available in WINDOWS version!");
        case VTCommandItem::FLAG_OBSOLETE:
            return WarningReturnSuccess("Command is obsolete and not longer in use!");
        case 2:
            return WarningReturnSuccess("Command not available in UNIX version!");
        default:
            // A reason no item of this system gives: the command is not run.
            ErrorReturnFailure("Command not available: %s", line.GetStr());
            return VT_CMD_RESULT_NOT_MINE;
    }
}

int VTCommandHandlerBase::ExecuteCommandFile(const VTString& fileName, int passes) {
    VTASCIIFile file;
    if (!file.Open(fileName, VT_FILE_READ | VT_FILE_TEXT)) {
        VTError error;
        file.GetError(error, true);
        PrintError(VTStringFormat("Could not find file %s", fileName.GetStr()), VTString(""), &error);
        return VT_CMD_RESULT_FAILED;
    }
    // A file that runs itself, directly or through other files, would never
    // end: a file already running is refused, as is nesting beyond the limit.
    struct stat st;
    // The file is identified by device and inode of the open handle, so the same file reached
    // under another path or through a link is still recognized.
    if (::fstat(fileno(file.GetFile()), &st) != 0)
        return ErrorReturnFailure("Could not read the status of command file %s", fileName.GetStr());
    const RunningFile running = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    for (int i = 0; i < m_iNumRunningFiles; ++i) {
        if (m_runningFiles[i].device == running.device && m_runningFiles[i].inode == running.inode)
            return ErrorReturnFailure("Command file %s is already running; it cannot run itself again.",
                                      fileName.GetStr());
    }
    // Checked after the duplicate scan, so at most 16 distinct files run inside each other.
    if (m_iNumRunningFiles >= MAX_COMMAND_FILE_NESTING)
        return ErrorReturnFailure("Command file %s not run: command files may run each other at most %d deep.",
                                  fileName.GetStr(), static_cast<int>(MAX_COMMAND_FILE_NESTING));

    // Pushed before running and popped after it whatever the result, so the list holds exactly the
    // files still running.
    m_runningFiles[m_iNumRunningFiles++] = running;
    const int result = RunCommandFile(file, fileName, passes);
    --m_iNumRunningFiles;
    file.Close();
    return result;
}

// Reads the file `passes` times, rewinding between passes; with passes 0 or below nothing runs and
// the result is 256. A 3-line file with passes 2 makes 6 ExecuteCommand calls if all succeed.
int VTCommandHandlerBase::RunCommandFile(VTASCIIFile& file, const VTString& fileName, int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        VTString line;
        while (file.ReadLine(line)) {
            line.Trim();
            const int result = ExecuteCommand(line);
            // Any result below 256 (16, 17, 32 or 64) stops the file, and that result is returned
            // unchanged to the caller.
            if (result < VT_CMD_RESULT_DONE) {
                ErrorReturnFailure("Error executing command file: %s\nCommand: >%s", fileName.GetStr(), line.GetStr());
                return result;
            }
        }
        // ReadLine returning false ends the loop both at the end of the file and on a read error,
        // so the error is checked here.
        if (file.HasError()) {
            // A read failure is no end of the file: the rest was not run.
            VTError error;
            file.GetError(error, true);
            PrintError(VTStringFormat("Error reading command file %s", fileName.GetStr()), VTString(""), &error);
            return VT_CMD_RESULT_FAILED;
        }
        file.Rewind();
    }
    return VT_CMD_RESULT_DONE;
}

int VTCommandHandlerBase::Complete(const VTString& prefix, VTString& completion, VTString* parameters) {
    // Without a table there is no completion, and the whole prefix is handed back as parameters.
    if (!m_pCommandTable) {
        completion = "";
        if (parameters) *parameters = prefix;
        return VT_CMD_UNRECOGNIZED;
    }
    return m_pCommandTable->Complete(prefix, completion, parameters, true);
}

int VTCommandHandlerBase::FindMatches(const VTString& line, VTIntStringArrayPair& candidates) {
    // Cleared first, so the caller never sees entries from an earlier search, even when there is
    // no table.
    candidates.Free();
    return m_pCommandTable ? m_pCommandTable->FindMatches(line, candidates, true) : VT_CMD_UNRECOGNIZED;
}

int VTCommandHandlerBase::FindByKeyword(const VTString& keyword, VTIntStringArrayPair& candidates) {
    candidates.Free();
    return m_pCommandTable ? m_pCommandTable->FindByKeyword(keyword, candidates, true) : VT_CMD_UNRECOGNIZED;
}

void VTCommandHandlerBase::BeginCommand() { ++m_iNestingCount; }

void VTCommandHandlerBase::EndCommand() {
    // Checked before the decrement: leaving level 1 clears the ID, so errors printed after the
    // command no longer name it.
    if (m_iNestingCount == 1) m_iCurrentCommandID = -1;
    --m_iNestingCount;
}

int VTCommandHandlerBase::GetNestingCount() const { return m_iNestingCount; }

void VTCommandHandlerBase::SetCurrentCommandID(int id) {
    // Nested commands keep the outer ID, so logs and error prefixes name the command the user
    // gave.
    if (m_iNestingCount == 1) m_iCurrentCommandID = id;
}

int VTCommandHandlerBase::GetCurrentCommandID() const { return m_iCurrentCommandID; }

void VTCommandHandlerBase::GetCurrentCommandKeyword(VTString& keyword) {
    const VTString illegal("!ILLEGAL_TOKEN");
    if (!m_pCommandTable) {
        keyword = illegal;
        return;
    }
    m_pCommandTable->GetKeywordByID(keyword, m_iCurrentCommandID, illegal);
}

bool VTCommandHandlerBase::StartCommandLog(const VTString& fileName) {
    // Only one log is kept; a previous log is closed even when the new one then fails to open.
    StopCommandLog();
    VTASCIIFile* log = VTNew<VTASCIIFile>(fileName, VT_FILE_WRITE);
    if (!log) return false;
    if (!log->Open()) {
        // A log that never opened is no log: nothing would be written.
        delete log;
        return false;
    }
    m_pCommandLog = log;
    return true;
}

bool VTCommandHandlerBase::StopCommandLog() {
    if (m_pCommandLog) m_pCommandLog->Close();
    delete m_pCommandLog;
    m_pCommandLog = nullptr;
    return true;
}

bool VTCommandHandlerBase::IsCommandLogOpen() const { return m_pCommandLog != nullptr; }

void VTCommandHandlerBase::LogCommand(const VTString& parameters) {
    // Only outermost commands are logged; commands that another command runs itself would
    // otherwise run twice on replay.
    if (!m_pCommandLog || m_iNestingCount != 1) return;
    VTString keyword;
    GetCurrentCommandKeyword(keyword);
    if (parameters.FindChar('\n') >= 0 || parameters.FindChar('\r') >= 0) {
        // Replaying the log must not run a command that was never given.
        PrintMessage(10, VTStringFormat("The command \"%s\" is not logged: its parameters hold a line break.",
                                        keyword.GetStr()));
        return;
    }
    m_pCommandLog->WriteLine(VTStringFormat("%s %s", keyword.GetStr(), parameters.GetStr()));
    // Flushed after each line, so the log is complete up to the last command even if the program
    // stops.
    m_pCommandLog->Flush();
}

void VTCommandHandlerBase::GetCommandLogFileName(VTString& fileName) const {
    fileName = m_pCommandLog ? m_pCommandLog->GetFileName() : VTString("");
}

void VTCommandHandlerBase::PrintMessage(int kind, const VTString& text) {
    VTInfoHandler::Post(m_pAPIInstance ? m_pAPIInstance->GetInfoHandler() : nullptr, kind, text);
}

void VTCommandHandlerBase::PrintError(const VTString& text, const VTString& details, const VTError* error) {
    VTString message;
    // An ID of 0 or more means an outermost command is running. With keyword "LOAD" and text
    // "bad", the message is "\nERROR in command: \"LOAD\"\nLOAD: bad".
    if (m_iCurrentCommandID >= 0) {
        VTString keyword;
        GetCurrentCommandKeyword(keyword);
        message.Format("\nERROR in command: \"%s\"\n%s: %s", keyword.GetStr(), keyword.GetStr(), text.GetStr());
    } else {
        message = text;
    }
    AppendErrorDetails(message, details, error);
    VTInfoHandler::Post(m_pAPIInstance ? m_pAPIInstance->GetInfoHandler() : nullptr, VTInfoHandler::INFO, message);
}

void VTCommandHandlerBase::AppendErrorDetails(VTString& message, const VTString& details, const VTError* error) {
    if (!details.IsBlank()) {
        message += "\n";
        message += details;
    }
    if (VTError::IsError(error)) {
        message += "\n";
        message += error->GetText(true, -1);
    }
}

int VTCommandHandlerBase::PrintInfoReturnSuccess(const VTString& text) {
    PrintMessage(VTInfoHandler::INFO, text);
    return VT_CMD_RESULT_DONE;
}

int VTCommandHandlerBase::PrintWarningReturnSuccess(const VTString& text) {
    PrintMessage(VTInfoHandler::WARNING, text);
    return VT_CMD_RESULT_DONE;
}

int VTCommandHandlerBase::PrintErrorReturnFailure(const VTString& text) {
    PrintError(text, VTString(""), nullptr);
    return VT_CMD_RESULT_FAILED;
}

int VTCommandHandlerBase::PrintObjectErrorReturnFailure(VTErrorBase& holder, const VTString& text) {
    VTError error;
    holder.GetError(error, true);
    PrintError(text, VTString(""), &error);
    return VT_CMD_RESULT_FAILED;
}

int VTCommandHandlerBase::WarningReturnSuccess(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    // The argument list is closed before printing, once the text has been formatted from it.
    va_end(args);
    PrintMessage(VTInfoHandler::WARNING, text);
    return VT_CMD_RESULT_DONE;
}

int VTCommandHandlerBase::ErrorReturnFailure(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    PrintError(text, VTString(""), nullptr);
    return VT_CMD_RESULT_FAILED;
}

// ---------------------------------------------------------------------------
// VTCommandModuleBase

VTCommandModuleBase::VTCommandModuleBase() : m_pAPIInstance(nullptr), m_pHandler(nullptr) {
    SetClassTag("VTCommandModuleBase");
}

VTCommandModuleBase::~VTCommandModuleBase() {}

// Until Init is called, the output methods forward nothing and only return their result codes.
void VTCommandModuleBase::Init(VTDArireAPIInstance* instance, VTCommandHandlerBase* handler) {
    m_pAPIInstance = instance;
    m_pHandler = handler;
}

int VTCommandModuleBase::PrintMessage(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    // Without a handler the text is dropped, but the result code is still returned.
    if (m_pHandler) m_pHandler->PrintInfoReturnSuccess(text);
    return VT_CMD_RESULT_DONE;
}

int VTCommandModuleBase::PrintWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    if (m_pHandler) m_pHandler->PrintWarningReturnSuccess(text);
    return VT_CMD_RESULT_DONE;
}

int VTCommandModuleBase::PrintError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    if (m_pHandler) m_pHandler->PrintErrorReturnFailure(text);
    return VT_CMD_RESULT_FAILED;
}

int VTCommandModuleBase::PrintErrorWithObjectError(VTErrorBase& holder, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    if (m_pHandler) m_pHandler->PrintObjectErrorReturnFailure(holder, text);
    return VT_CMD_RESULT_FAILED;
}

void VTCommandModuleBase::LogCommand(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    if (m_pHandler) m_pHandler->LogCommand(text);
}

// ---------------------------------------------------------------------------
// VTCommandHandlerCount

VTCommandHandlerCount::VTCommandHandlerCount(VTCommandHandlerBase* handler) : m_pHandler(handler) {
    SetClassTag("VTCommandHandlerCount");
    // Begin in the constructor and End in the destructor, so every return path of a command method
    // undoes its nesting level.
    if (m_pHandler) m_pHandler->BeginCommand();
}

VTCommandHandlerCount::~VTCommandHandlerCount() {
    if (m_pHandler) m_pHandler->EndCommand();
}
