// One call of an entry point: holds the library lock, counts the call, writes
// its line to the call log ("VornExecute code=202 step=1 ints=0 reals=0
// status=0") and applies the failures and replaced values tests injected.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vorncompanion {

struct Session;

class Call {
public:
    // `status` may be null (then nothing is reported through it).
    Call(const char* entry, int* status);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Key arguments for the log line; a null pointer logs as "null".
    Call& Arg(const char* key, const int* value);
    Call& Arg(const char* key, int value);
    Call& Arg(const char* key, const std::string& value);

    // True when a test made this call fail: the status and message are then
    // set (on the state of `iwa` when it has one, else globally) and the
    // entry point must return at once.
    bool Injected(const int* iwa);

    // Sets the status (when there is a pointer) and keeps it for the log.
    void Done(int status);

    // Replaced values of this call, applied after it succeeded: the int at
    // argument position `argument` (1-based), or entry `index` of the array
    // there, only when it lies within `count` entries.
    void ReplaceInt(int argument, int* value);
    void ReplaceEntry(int argument, int* array, long long count);
    void ReplaceEntry(int argument, double* array, long long count);
    void ReplaceEntry(int argument, char* array, long long count);

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    std::string m_line;
    std::string m_entry;
    int* m_status;
    int m_result = 0;
    bool m_done = false;
    long long m_number = 0;  // this call's number among the calls of its entry point
};

// The library lock, also taken by the test hooks.
std::recursive_mutex& LibraryLock();

// Whether `entry` names an entry point of VornCompanion.h.
bool IsEntryPoint(const std::string& entry);

// Test-hook state: call log, counters, injections, forced values.
struct Injection {
    enum Kind { Fail, ReplaceInt, ReplaceEntry } kind = Fail;
    std::string entry;
    long long callNumber = 0;  // the call of the entry point it applies to
    int status = 0;
    std::string message;
    int argument = 0;
    long long index = 0;
    double value = 0.0;
};

struct TestState {
    std::string log;
    std::string logCopy;  // what VornTestCallLog handed out
    std::map<std::string, long long> calls;
    std::vector<Injection> injections;
    bool unitsForced = false;
    int forcedUnits = 0;
    bool versionForced = false;
    int forcedVersion = 0;
};
TestState& GetTestState();

// The forced units of the next open, once.
bool TakeForcedUnits(int& units);

}  // namespace vorncompanion
