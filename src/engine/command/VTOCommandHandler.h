// The engine's command interpreter: executes one command line at a time
// through its command table, runs command files line by line, keeps the
// nesting count of running commands and the ID of the outermost one, writes
// the command log (a command file that can be run again) and routes messages
// and errors. A host derives from it, creates and builds the table and
// executes the commands found (Execute).
//
// Result codes of the command language: 256 done (above 256 also success);
// 16 failed with a message printed; 17 failed without a message; 32 not this
// module's command, also an unrecognized, ambiguous or disabled command; 64
// no module took the command. Any value below 256 is a failure, and a command
// file stops at it.
#pragma once

#include "VTOCommandTable.h"
#include "VTOFile.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTDArireAPIInstance;

enum {
    VT_CMD_RESULT_FAILED = 16,
    VT_CMD_RESULT_FAILED_SILENT = 17,
    VT_CMD_RESULT_NOT_MINE = 32,
    VT_CMD_RESULT_NOT_AVAILABLE = 64,
    VT_CMD_RESULT_DONE = 256
};

class VTCommandHandlerBase : public VTObject {
public:
    // Command files running inside each other (a file whose commands run
    // further files) are refused beyond this depth.
    enum { MAX_COMMAND_FILE_NESTING = 16 };

    explicit VTCommandHandlerBase(VTDArireAPIInstance* instance);
    // Deletes the table and closes an open command log.
    ~VTCommandHandlerBase() override;
    VTCommandHandlerBase(const VTCommandHandlerBase&) = delete;
    VTCommandHandlerBase& operator=(const VTCommandHandlerBase&) = delete;

    virtual int ExecuteCommand(VTString line);
    virtual int ExecuteCommandFile(const VTString& fileName, int passes);
    virtual int Complete(const VTString& prefix, VTString& completion, VTString* parameters);
    virtual int FindMatches(const VTString& line, VTIntStringArrayPair& candidates);
    virtual int FindByKeyword(const VTString& keyword, VTIntStringArrayPair& candidates);
    virtual void BeginCommand();
    virtual void EndCommand();
    virtual int GetNestingCount() const;
    // Only the outermost command (nesting level 1) sets the current ID.
    virtual void SetCurrentCommandID(int id);
    virtual int GetCurrentCommandID() const;
    // "!ILLEGAL_TOKEN" when no item has the current ID.
    virtual void GetCurrentCommandKeyword(VTString& keyword);
    // Opens a new log (an existing file is emptied). On failure no log is
    // kept and the result is false.
    virtual bool StartCommandLog(const VTString& fileName);
    virtual bool StopCommandLog();
    virtual bool IsCommandLogOpen() const;
    // Writes "<keyword> <parameters>" for the outermost command, flushed at
    // once. Parameters holding a line break are not logged (a warning says
    // so): each log line is one command.
    virtual void LogCommand(const VTString& parameters);
    virtual void GetCommandLogFileName(VTString& fileName) const;
    // Executes a found command.
    virtual int Execute(const VTString& line, VTCommandItem* item, const VTString& parameters) = 0;
    // Kinds: 0 information, 1 debug information, 10 warning. The base posts
    // to the engine instance's information handler.
    virtual void PrintMessage(int kind, const VTString& text);
    virtual void PrintError(const VTString& text, const VTString& details, const VTError* error);
    // Appends the details and the engine error's full text to an error
    // message, each on lines of its own (nothing for blank details or no error).
    static void AppendErrorDetails(VTString& message, const VTString& details, const VTError* error);

    VTCommandItem* GetItem(int index) const;
    VTCommandTableBase* GetCommandTable() const { return m_pCommandTable; }
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

    int PrintInfoReturnSuccess(const VTString& text);
    int PrintWarningReturnSuccess(const VTString& text);
    int PrintErrorReturnFailure(const VTString& text);
    // Takes the holder's error out of it and prints it with the text.
    int PrintObjectErrorReturnFailure(VTErrorBase& holder, const VTString& text);
    int WarningReturnSuccess(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    int ErrorReturnFailure(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

protected:
    // The handler owns the table from then on (a previous one is deleted).
    void SetCommandTable(VTCommandTableBase* table);

    VTDArireAPIInstance* m_pAPIInstance;
    int m_iCurrentCommandID;
    int m_iNestingCount;
    VTCommandTableBase* m_pCommandTable;
    VTASCIIFile* m_pCommandLog;

private:
    int RunCommandFile(VTASCIIFile& file, const VTString& fileName, int passes);

    // The command files being run, outermost first, by device and inode.
    struct RunningFile {
        unsigned long long device;
        unsigned long long inode;
    };
    RunningFile m_runningFiles[MAX_COMMAND_FILE_NESTING];
    int m_iNumRunningFiles;
};

// The engine base of a host's command modules: the engine instance, the
// handler, and formatted output through the handler.
class VTCommandModuleBase : public VTObject {
public:
    VTCommandModuleBase();
    ~VTCommandModuleBase() override;
    VTCommandModuleBase(const VTCommandModuleBase&) = delete;
    VTCommandModuleBase& operator=(const VTCommandModuleBase&) = delete;

    void Init(VTDArireAPIInstance* instance, VTCommandHandlerBase* handler);
    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }
    VTCommandHandlerBase* GetHandler() const { return m_pHandler; }

    // Information (256), warning (256), error (16).
    int PrintMessage(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    int PrintWarning(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    int PrintError(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    // The error with the holder's error appended (taken out of the holder); 16.
    int PrintErrorWithObjectError(VTErrorBase& holder, const char* fmt, ...) VT_FORMAT_PRINTF(3, 4);
    void LogCommand(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

protected:
    VTDArireAPIInstance* m_pAPIInstance;
    VTCommandHandlerBase* m_pHandler;
};

// The scope of one running command: opened on entry of a command method,
// closed on every exit.
class VTCommandHandlerCount : public VTObject {
public:
    explicit VTCommandHandlerCount(VTCommandHandlerBase* handler);
    ~VTCommandHandlerCount() override;
    VTCommandHandlerCount(const VTCommandHandlerCount&) = delete;
    VTCommandHandlerCount& operator=(const VTCommandHandlerCount&) = delete;

private:
    VTCommandHandlerBase* m_pHandler;
};
