/*
 * Keeps the bookkeeping of one entry-point call. A Call takes the process-wide recursive library
 * lock for its whole lifetime, numbers itself among the earlier calls of the same entry point and
 * builds a log line from its keyed arguments. When it is destroyed it appends that line, with the
 * status if one was set, to the shared TestState log. Test hooks act through the same state:
 * Injected looks for a Fail injection for this entry and call number, and ReplaceInt and
 * ReplaceEntry overwrite outputs. The expected order is: construct, Arg, Injected, the work
 * itself, Done, then the Replace calls, then destruction.
 */
#include "CompanionCall.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "CompanionSession.h"

namespace vorncompanion {

namespace {
// The log is trimmed once it passes 4 MiB.
constexpr size_t kCallLogBound = 4u << 20;
}  // namespace

// A function-local static, so the mutex exists before its first use. Because it is recursive, a
// thread that already holds it, such as a test hook calling an entry point, can lock it again.
std::recursive_mutex& LibraryLock() {
    static std::recursive_mutex lock;
    return lock;
}

TestState& GetTestState() {
    static TestState state;
    return state;
}

// One-shot: the flag is cleared here, so only the first caller after forcing sees the forced
// units.
bool TakeForcedUnits(int& units) {
    TestState& state = GetTestState();
    if (!state.unitsForced)
        return false;
    state.unitsForced = false;
    units = state.forcedUnits;
    return true;
}

// Entry names are compared one by one against the fixed list. Any name outside it, including one
// differing only in case, gives false.
bool IsEntryPoint(const std::string& entry) {
    static const char* const names[] = {
        "VornGetDLLInfo", "VornOpenRaf", "VornOpenFem", "VornResizeIwa", "VornWhatModelFormat", "VornInitiate",
        "VornSizeModel", "VornSizeModel2", "VornSizeModel3", "VornSizeModel4", "VornGetModel", "VornGetModel2",
        "VornGetModel3", "VornGetModel4", "VornWhatPresentationFormat", "VornExecute", "VornSizeData",
        "VornSizeDataFloat", "VornSizeDataChar", "VornGetFloat", "VornGetChar", "VornSizeMessage",
        "VornErrorMessage", "VornWriteModel", "VornCommandsSize", "VornCommandsInit", "VornExecuteCommands"};
    for (const char* name : names)
        if (entry == name)
            return true;
    return false;
}

// m_lock is declared first, so it is locked before the counter below is touched. The per-entry
// count starts at 1, because a new map entry is 0 and is pre-incremented. The third VornExecute
// call therefore has m_number 3, which is what Injection::callNumber is matched against.
Call::Call(const char* entry, int* status) : m_lock(LibraryLock()), m_line(entry), m_entry(entry), m_status(status) {
    m_number = ++GetTestState().calls[m_entry];
}

Call::~Call() {
    // " status=N" is added only when Done ran. A call that returns without Done logs its arguments
    // alone.
    m_line += m_done ? " status=" + std::to_string(m_result) : std::string();
    std::string& log = GetTestState().log;
    log += m_line + "\n";
    // A long session would otherwise grow the log without end: past the
    // bound the older half goes.
    if (log.size() > kCallLogBound) {
        // The cut falls at the first line end at or after the midpoint, so only whole lines
        // remain. If no line end follows the midpoint, the whole log is erased.
        const size_t cut = log.find('\n', log.size() / 2);
        log.erase(0, cut == std::string::npos ? log.size() : cut + 1);
    }
}

Call& Call::Arg(const char* key, const int* value) {
    return value ? Arg(key, *value) : Arg(key, std::string("null"));
}

Call& Call::Arg(const char* key, int value) { return Arg(key, std::to_string(value)); }

Call& Call::Arg(const char* key, const std::string& value) {
    m_line += std::string(" ") + key + "=" + value;
    return *this;
}

// Only the first matching Fail injection is applied. The error goes to the session that `iwa`
// finds; when `iwa` is null or finds no session, it goes to the registry's global error.
bool Call::Injected(const int* iwa) {
    for (const Injection& injection : GetTestState().injections) {
        if (injection.kind != Injection::Fail || injection.entry != m_entry || injection.callNumber != m_number)
            continue;
        CompanionError error;
        error.status = injection.status;
        error.text = injection.message;
        Registry& registry = Registry::Instance();
        Lookup lookup = iwa ? registry.Find(iwa) : Lookup();
        if (lookup.session)
            lookup.session->lastError = error;
        else
            registry.globalError = error;
        m_line += " injected";
        // Done stores the injected status through the caller's pointer, so the entry point can
        // return without doing its work.
        Done(injection.status);
        return true;
    }
    return false;
}

void Call::Done(int status) {
    m_result = status;
    m_done = true;
    if (m_status)
        *m_status = status;
}

// Every matching injection is applied in turn, so the last one wins. The value is clamped to the
// int range before the cast: 3e9 becomes 2147483647, and by the std::min/std::max comparisons a
// NaN also ends at 2147483647.
void Call::ReplaceInt(int argument, int* value) {
    if (!value)
        return;
    for (const Injection& injection : GetTestState().injections)
        if (injection.kind == Injection::ReplaceInt && injection.entry == m_entry && injection.callNumber == m_number &&
            injection.argument == argument) {
            *value = static_cast<int>(std::max(-2147483648.0, std::min(2147483647.0, injection.value)));
            m_line += " replaced=" + std::to_string(argument);
        }
}

namespace {

// Floating types are cast directly. Integer types saturate at their limits: 3e9 as int gives
// INT_MAX, and NaN gives the minimum because `value >= low` is false.
template <class T>
T Converted(double value) {
    if constexpr (std::is_floating_point<T>::value) {
        return static_cast<T>(value);
    } else {
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double high = static_cast<double>(std::numeric_limits<T>::max());
        if (!(value >= low))  // also NaN
            return std::numeric_limits<T>::min();
        if (value > high)
            return std::numeric_limits<T>::max();
        return static_cast<T>(value);
    }
}

// Shared by the three ReplaceEntry overloads. An injection whose index lies outside [0, count)
// changes nothing; it only logs " outside=N", and the call still counts as a success.
template <class T>
void ReplaceIn(const std::string& entry, long long number, int argument, T* array, long long count, std::string& line) {
    if (!array)
        return;
    for (const Injection& injection : GetTestState().injections)
        if (injection.kind == Injection::ReplaceEntry && injection.entry == entry && injection.callNumber == number &&
            injection.argument == argument) {
            if (injection.index < 0 || injection.index >= count) {
                line += " outside=" + std::to_string(argument);
                continue;
            }
            array[injection.index] = Converted<T>(injection.value);
            line += " replaced=" + std::to_string(argument) + "[" + std::to_string(injection.index) + "]";
        }
}

}  // namespace

// The int, double and char overloads differ only in the element type passed to ReplaceIn.
void Call::ReplaceEntry(int argument, int* array, long long count) {
    ReplaceIn(m_entry, m_number, argument, array, count, m_line);
}
void Call::ReplaceEntry(int argument, double* array, long long count) {
    ReplaceIn(m_entry, m_number, argument, array, count, m_line);
}
void Call::ReplaceEntry(int argument, char* array, long long count) {
    ReplaceIn(m_entry, m_number, argument, array, count, m_line);
}

}  // namespace vorncompanion
