// The library's state of one open work area, the status codes and messages,
// and the table of live states found through the work-area header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CompanionModel.h"
#include "VornCompanion.h"

namespace vorncompanion {

// Negative status codes; docs/companion.md has the table with the texts.
enum Status : int {
    kOk = 0,
    kNullArgument = -1,           // a pointer the call needs is null
    kNoHeader = -2,               // the work area holds no header of this library
    kStaleHeader = -3,            // the header names a state that was released
    kForeignHeader = -4,          // the header's check value or layout does not fit
    kBadUnits = -5,               // a work-area size below 1 unit
    kBadPath = -6,                // empty, over-long, cut or zero-holding path
    kCannotOpenFile = -10,        // the file is missing or not a regular file
    kUnknownFormat = -11,         // no reader takes the file
    kFileContent = -12,           // the file is broken (message names the line)
    kBadModel = -13,              // a reader delivered arrays that disagree with its counts
    kNothingPrepared = -20,       // a fetch or size call with no data prepared
    kOtherCode = -21,             // a fetch names another code than the prepared one
    kCountMismatch = -22,         // a count differs from the one reported
    kBufferTooShort = -23,        // a character buffer shorter than its count
    kWrongType = -24,             // the prepared data has no part of that kind
    kUnknownCode = -30,           // the code is not served
    kUnknownStep = -31,           // the step is not in the file
    kUnknownParameter = -32,      // a parameter, count or mode is not served
    kWrongState = -33,            // the work area holds another kind of state
    kCallOrder = -34,             // a call before the one it needs
    kUnknownRequest = -35,        // VornGetDLLInfo with another request than 1
    kCommandSyntax = -40,         // a command text that cannot be interpreted
    kWriteFailed = -41,           // the model could not be written
    kNoWriter = -42,              // no model writer is available
    kOutOfMemory = -50,           // memory ran out
};

// The fixed text of a status code; empty for a code not in the table.
const char* StatusText(int status);

// A failure: status, text, and where it applies the file and line.
struct CompanionError {
    int status = 0;
    std::string text;
    std::string file;
    int line = 0;

    // The message as handed out: the text, then " (file 'f', line n)",
    // " (file 'f')" or " (line n)" where they apply.
    std::string Message() const;
};

// Data prepared by VornExecute (or by the command interpreter) for one code.
struct PreparedData {
    bool valid = false;
    int code = 0;
    int type = 0;  // 2 reals, 3 characters, 23 both
    std::vector<double> reals;
    std::string chars;

    void Clear() { *this = PreparedData(); }
    void SetReals(int theCode, std::vector<double> values);
    void SetChars(int theCode, std::string text);
    void SetMixed(int theCode, std::vector<double> values, std::string text);
    // The count VornSizeData reports: reals, characters, or both for type 23.
    long long Count() const;
};

// One block of the command interpreter, kept as read.
struct CommandBlock {
    std::string keyword;             // upper-case block name, e.g. "HEADING"
    std::vector<std::string> lines;  // body lines without line ends
};

enum class SessionKind { Result, Model, Commands };

// The state of one open work area.
struct Session {
    int32_t handle = 0;
    SessionKind kind = SessionKind::Result;
    int units = 0;           // the work-area size the caller last told
    const int* area = nullptr;  // where the header was last written or found
    std::string path;        // the file opened, empty for the command interpreter
    bool opened = false;     // false when the open failed (the state then only keeps its message)
    bool initiated = false;  // VornInitiate was called
    std::shared_ptr<const CompanionModel> model;
    PreparedData prepared;
    CompanionError lastError;
    // Command interpreter: the accepted blocks in order of arrival.
    std::vector<CommandBlock> commandBlocks;
};

// Work-area header: the first kHeaderWords words of iwa.
constexpr int kHeaderWords = VORN_IWA_HEADER_WORDS;
constexpr int32_t kHeaderMarker = 0x4E524F56;  // the bytes "VORN" on a little-endian machine
constexpr int32_t kHeaderLayout = 1;
// Live states; beyond this many the oldest is released (the application frees
// its work areas without telling the library).
constexpr int kMaxLiveStates = 8;
// A state is also released when a work area is opened that overlaps its own
// (where its header was last found, of the units last told): its area was
// freed and the memory handed out again, since two areas in use never
// overlap. A caller that moves its work area tells the library with
// VornResizeIwa at the new place before it opens another one.

// Result of looking a work area up.
struct Lookup {
    Session* session = nullptr;  // the live state, or null
    int status = kOk;            // kNoHeader, kStaleHeader or kForeignHeader when null
};

// The live states. Every entry point holds the library lock while it uses it.
class Registry {
public:
    static Registry& Instance();

    // The state the header of `iwa` names. A null `iwa` gives kNullArgument.
    Lookup Find(const int* iwa);
    // A new state written into the header of `iwa`; the states ReleaseAt
    // finds are released first; the oldest is released when the table is
    // full.
    Session& Create(int* iwa, SessionKind kind);
    // Releases the state the header of `iwa` names and every state whose
    // work area overlaps the `units` million words at `iwa` (its header
    // alone when `units` is below 1).
    void ReleaseAt(const int* iwa, int units);
    void Release(int32_t handle);
    void ReleaseAll();
    int LiveCount() const { return static_cast<int>(m_sessions.size()); }

    // The message of a failure that has no state to keep it (no header yet).
    CompanionError globalError;

private:
    Registry();
    int32_t CheckValue(int32_t handle) const;

    std::vector<std::unique_ptr<Session>> m_sessions;  // oldest first
    int32_t m_nextHandle = 1;
    uint32_t m_secret = 0;
};

}  // namespace vorncompanion
