// The exported entry points: argument checks, the work-area header, the
// counts, and the dispatch to the readers, the query handlers and the command
// interpreter. No exception leaves an entry point.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "CompanionCall.h"
#include "CompanionCommands.h"
#include "CompanionLoaders.h"
#include "CompanionQueries.h"
#include "CompanionSession.h"
#include "VornCompanion.h"

using namespace vorncompanion;

namespace {

// The version VornGetDLLInfo reports.
constexpr int kLibraryVersion = 312;
// The longest path taken; a longer one is refused, never cut.
constexpr int kMaxPathLength = 4095;

// A shorthand for the registry singleton. It holds each work area's state and the global error
// used when no state is found.
Registry& Reg() { return Registry::Instance(); }

// Records a failure on the state, or globally without one; returns the status.
int Fail(Session* session, int status, const std::string& text, const std::string& file = std::string(),
         int line = 0) {
    // Replaces the whole previous error of the state, or the global one when `session` is null.
    // Returning the status lets callers write `return Fail(...)`.
    CompanionError error;
    error.status = status;
    error.text = text;
    error.file = file;
    error.line = line;
    if (session)
        session->lastError = error;
    else
        Reg().globalError = error;
    return status;
}

// This overload keeps the file and line a reader or the command interpreter filled in.
int Fail(Session* session, const CompanionError& error) {
    if (session)
        session->lastError = error;
    else
        Reg().globalError = error;
    return error.status;
}

// The state of `iwa`, or null with the failure recorded globally.
Session* Use(const int* iwa, int& status) {
    // There is no state to hold these failures, so each one is recorded globally. For any other
    // lookup status, the recorded error says kForeignHeader, while `status` keeps the lookup's own
    // value.
    const Lookup lookup = Reg().Find(iwa);
    status = lookup.status;
    switch (lookup.status) {
    case kOk:
        return lookup.session;
    case kNullArgument:
        Fail(nullptr, kNullArgument, "The work area is a null pointer");
        break;
    case kNoHeader:
        Fail(nullptr, kNoHeader, "The work area holds no state of this library; open a file first");
        break;
    case kStaleHeader:
        Fail(nullptr, kStaleHeader,
             "The work area's state was released (its area was opened again, or its memory handed to "
             "another open, or more than " +
                 std::to_string(kMaxLiveStates) + " work areas were opened after it)");
        break;
    default:
        Fail(nullptr, kForeignHeader, "The work-area header was not written by this library");
        break;
    }
    return nullptr;
}

// A state with an open model (result or model file), or null with the failure recorded.
Session* UseModel(const int* iwa, int& status) {
    Session* session = Use(iwa, status);
    if (!session)
        return nullptr;
    // A state whose open failed still exists, because Open creates it before loading, but it has
    // `opened` false and no model. Both cases are refused here, as is a command interpreter.
    if (session->kind == SessionKind::Commands || !session->opened || !session->model) {
        status = Fail(session, kWrongState,
                      session->kind == SessionKind::Commands ? "The work area holds the command interpreter, not a file"
                                                             : "No file is open in this work area (its open failed)");
        return nullptr;
    }
    return session;
}

// A state with a model whose size queries VornInitiate prepared.
Session* UseInitiated(const int* iwa, int& status) {
    // The size and fetch calls need VornInitiate on top of an open model. VornInitiate sets
    // `initiated`, and a new open replaces the state that held it.
    Session* session = UseModel(iwa, status);
    if (session && !session->initiated) {
        status = Fail(session, kCallOrder, "VornInitiate has not been called for this work area");
        return nullptr;
    }
    return session;
}

// Runs `body`, turning an exception into a failure.
template <class Body>
int Guarded(Body body) {
    // Every escaping exception becomes kOutOfMemory and is recorded globally, even when the body
    // already had a state. That state's lastError therefore keeps whatever it held before.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(nullptr, kOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        return Fail(nullptr, kOutOfMemory, std::string("Internal failure: ") + e.what());
    } catch (...) {
        return Fail(nullptr, kOutOfMemory, "Internal failure");
    }
}

// A text for the call log, in double quotes: a backslash, a quote and the
// control bytes written as escapes (\n, \r, \t, \xHH). Never throws.
std::string QuotedForLog(const char* text, int length) {
    // Example: the bytes a"b, a newline and 0x01 log as "a\"b\n\x01". A failure while building the
    // string, such as running out of memory, gives a fixed placeholder.
    try {
        std::string out = "\"";
        for (int i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\\' || c == '"') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7f) {
                static const char digits[] = "0123456789abcdef";
                out += "\\x";
                // The high nibble is written first, then the low one, so 0x1f becomes \x1f.
                out += digits[c >> 4];
                out += digits[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    } catch (...) {
        return "(not logged)";
    }
}

// Checks a path passed as bytes and a length; empty on success, else the reason.
std::string CheckPath(const char* path, int length, std::string& out) {
    // The length is checked first, so a null path of length 0 is reported as empty. The pointer is
    // checked before any byte is read, and the upper bound before the copy.
    if (length < 1)
        return "Empty path (length " + std::to_string(length) + ")";
    if (!path)
        return "The path is a null pointer";
    if (length > kMaxPathLength)
        return "Path of " + std::to_string(length) + " bytes; at most " + std::to_string(kMaxPathLength) +
               " are taken";
    out.assign(path, static_cast<size_t>(length));
    // A zero byte inside the given length is refused, because the rest of the path would be lost
    // wherever it is read as a C string.
    if (out.find('\0') != std::string::npos)
        return "The path holds a zero byte within its length";
    return std::string();
}

// The unit rule: one unit, and one more for every full 4 million words of
// the model's arrays (CompanionModel::WordCount). The library keeps its data
// in its own memory, so the area asked for grows with the model but stays a
// fraction of it.
constexpr long long kWordsPerExtraUnit = 4000000;
// Example: 9,500,000 words gives 1 + 2 = 3 units, and 3,999,999 words gives 1. Huge models are
// clamped to INT_MAX.
int UnitsFor(const CompanionModel& model) {
    const long long units = 1 + model.WordCount() / kWordsPerExtraUnit;
    return units > INT_MAX ? INT_MAX : static_cast<int>(units);
}

// The open order is: release the old state, check the arguments, load into a fresh model, create
// the state, check the shape, then report the units. `neededPosition` is the 1-based argument
// place of `neededUnits`: 6 for VornOpenRaf and 8 for VornOpenFem.
int Open(Call& call, SessionKind kind, int* iwa, double* rwa, const int* units, const char* path, int pathLength,
         const int* nameLengthPlusOne, const int* mode, int* neededUnits, int neededPosition) {
    // With no area there is nothing to release or create, so the failure is recorded globally.
    if (!iwa)
        return Fail(nullptr, kNullArgument, "The work area is a null pointer");
    // Any open of an area replaces the state it held, and the states of
    // areas freed where it lies; their memory is then the new model's.
    Reg().ReleaseAt(iwa, units ? *units : 0);
    // The name-length and mode arguments exist only for a model open, so only that kind requires
    // them.
    if (!rwa || !units || !neededUnits || (kind == SessionKind::Model && (!nameLengthPlusOne || !mode)))
        return Fail(nullptr, kNullArgument, "A null argument was passed to the open");
    if (*units < 1)
        return Fail(nullptr, kBadUnits,
                    "Work area of " + std::to_string(*units) + " units; at least 1 is needed");
    LoadRequest request;
    request.kind = kind;
    const std::string pathProblem = CheckPath(path, pathLength, request.path);
    if (!pathProblem.empty())
        return Fail(nullptr, path ? kBadPath : kNullArgument, pathProblem);
    if (kind == SessionKind::Model) {
        if (*mode != 1)
            return Fail(nullptr, kUnknownParameter, "Unknown open mode " + std::to_string(*mode) + "; 1 opens a model");
        // The path length is bounded by now; the caller's value is not.
        if (*nameLengthPlusOne > pathLength + 1)
            return Fail(nullptr, kBadPath,
                        "The file name was cut to " + std::to_string(pathLength) + " of its " +
                            std::to_string(*nameLengthPlusOne - 1) + " bytes",
                        request.path);
    }

    // A shared pointer: the state holds the model only after it has passed both the load and the
    // shape check.
    auto model = std::make_shared<CompanionModel>();
    CompanionError error;
    const int status = LoadModel(request, *model, error);
    // The state is created before the load result is looked at. A failed open therefore still
    // leaves a state in the area, carrying the failure in lastError, and UseModel later reports
    // kWrongState for it.
    Session& session = Reg().Create(iwa, kind);
    session.units = *units;
    session.path = request.path;
    if (status < 0) {
        // Readers that name no file get the opened path, so the message always says which file
        // failed.
        if (error.file.empty())
            error.file = request.path;
        return Fail(&session, error);
    }
    // A non-empty result describes the inconsistency. The model is then dropped, and `opened`
    // stays false.
    const std::string shape = model->CheckShape();
    if (!shape.empty())
        return Fail(&session, kBadModel, "The reader delivered an inconsistent model: " + shape, request.path);
    session.model = model;
    session.opened = true;
    // `needed` goes through TakeForcedUnits before it is written to `neededUnits`.
    int needed = UnitsFor(*model);
    TakeForcedUnits(needed);
    *neededUnits = needed;
    call.ReplaceInt(neededPosition, neededUnits);
    call.Arg("needed", *neededUnits);
    return kOk;
}

// Compares a count the caller passes with the one the library reported.
bool SameCount(Session* session, const char* name, const int* passed, int reported, int& status) {
    // A null count is kNullArgument, and a count that differs from the reported one is
    // kCountMismatch. The first failing count stops the fetch before any array is written.
    if (!passed) {
        status = Fail(session, kNullArgument, std::string("The count ") + name + " is a null pointer");
        return false;
    }
    if (*passed != reported) {
        status = Fail(session, kCountMismatch,
                      std::string("The count ") + name + " is " + std::to_string(*passed) + "; the library reported " +
                          std::to_string(reported));
        return false;
    }
    return true;
}

// The arrays of one fetch call: all are checked before any is written, and
// each is written only within the length its counts give.
class Delivery {
public:
    // Collects a fetch call's arrays and writes them only in Run. The source vectors and strings
    // are referenced, not copied, so they must outlive Run.
    Delivery(Call& call, Session* session) : m_call(call), m_session(session) {}

    // The length to copy is the source's size, and `target` must have room for that many values.
    void Ints(int position, const char* name, int* target, const std::vector<int>& source) {
        m_items.push_back({position, name, target, nullptr, nullptr, -1, &source, nullptr, nullptr});
    }
    void Reals(int position, const char* name, double* target, const std::vector<double>& source) {
        m_items.push_back({position, name, nullptr, target, nullptr, -1, nullptr, &source, nullptr});
    }
    // `bufferLength` must equal the text's size exactly. A shorter buffer is kBufferTooShort, a
    // longer one kCountMismatch.
    void Chars(int position, const char* name, char* target, int bufferLength, const std::string& source) {
        m_items.push_back({position, name, nullptr, nullptr, target, bufferLength, nullptr, nullptr, &source});
    }
    // An array the model's extension writes (NodeElementTargets): checked
    // as the others, then written by `writer` after they are copied.
    void Written(int position, const char* name, int* target, long long length) {
        m_items.push_back({position, name, target, nullptr, nullptr, -1, nullptr, nullptr, nullptr, length});
    }
    void Written(int position, const char* name, double* target, long long length) {
        m_items.push_back({position, name, nullptr, target, nullptr, -1, nullptr, nullptr, nullptr, length});
    }
    // Set only when some arrays are Written ones. Run calls it once, after every check has passed.
    void SetWriter(std::function<void()> writer) { m_writer = std::move(writer); }

    // The first loop checks every item before anything is written, so a failing fetch leaves every
    // caller array untouched. An item whose length is 0 may have a null target.
    int Run() {
        for (const Item& item : m_items) {
            const long long length = item.Length();
            if (item.chars && item.bufferLength != length)
                return Fail(m_session, item.bufferLength < length ? kBufferTooShort : kCountMismatch,
                            std::string("The buffer ") + item.name + " (argument " + std::to_string(item.position) +
                                ") is " + std::to_string(item.bufferLength) + " characters long; its counts give " +
                                std::to_string(length));
            if (length > 0 && !item.Target())
                return Fail(m_session, kNullArgument,
                            std::string("The array ") + item.name + " (argument " + std::to_string(item.position) +
                                ") is a null pointer");
        }
        // The writer runs after all checks and before the copy loop. In that loop, Written items
        // are only passed to the call with their length.
        if (m_writer)
            m_writer();
        for (const Item& item : m_items) {
            const long long length = item.Length();
            if (length <= 0)
                continue;
            // A `written` of 0 or more marks an array the writer filled, so it is not copied over
            // again.
            if (item.written >= 0) {
                if (item.intTarget)
                    m_call.ReplaceEntry(item.position, item.intTarget, length);
                else
                    m_call.ReplaceEntry(item.position, item.realTarget, length);
            } else if (item.ints) {
                // Copies exactly the source's size. The counts checked before guarantee that this
                // is the length the caller sized the array for.
                std::memcpy(item.intTarget, item.ints->data(), static_cast<size_t>(length) * sizeof(int));
                m_call.ReplaceEntry(item.position, item.intTarget, length);
            } else if (item.reals) {
                std::memcpy(item.realTarget, item.reals->data(), static_cast<size_t>(length) * sizeof(double));
                m_call.ReplaceEntry(item.position, item.realTarget, length);
            } else {
                std::memcpy(item.charTarget, item.chars->data(), static_cast<size_t>(length));
                m_call.ReplaceEntry(item.position, item.charTarget, length);
            }
        }
        return kOk;
    }

private:
    // Exactly one target pointer is set per item. At most one source pointer is set, and none for
    // a Written item.
    struct Item {
        int position;
        const char* name;
        int* intTarget;
        double* realTarget;
        char* charTarget;
        int bufferLength;
        const std::vector<int>* ints;
        const std::vector<double>* reals;
        const std::string* chars;
        // -1 marks an item copied from a source; 0 or more is the length of a Written array.
        long long written = -1;  // the length of an array the writer fills

        // For a Written item the given length is used. Otherwise the length is the vector's size,
        // or the text's size when neither vector is set.
        long long Length() const {
            if (written >= 0)
                return written;
            return ints ? static_cast<long long>(ints->size())
                        : reals ? static_cast<long long>(reals->size()) : static_cast<long long>(chars->size());
        }
        // Gives whichever target pointer is set. It is null only when the caller passed a null
        // array.
        const void* Target() const {
            return intTarget ? static_cast<const void*>(intTarget)
                             : realTarget ? static_cast<const void*>(realTarget) : static_cast<const void*>(charTarget);
        }
    };

    Call& m_call;
    Session* m_session;
    std::vector<Item> m_items;
    std::function<void()> m_writer;
};

// The prepared data of `code`, or null with the failure recorded.
const PreparedData* Prepared(Session* session, const int* code, int& status) {
    // Data counts as prepared only while `valid` is set and its code is the one asked for.
    // Example: after VornExecute with code 4, a fetch of code 5 gets kOtherCode.
    if (!code) {
        status = Fail(session, kNullArgument, "The code is a null pointer");
        return nullptr;
    }
    if (!session->prepared.valid) {
        status = Fail(session, kNothingPrepared,
                      "No data prepared for code " + std::to_string(*code) + "; VornExecute prepares it");
        return nullptr;
    }
    if (session->prepared.code != *code) {
        status = Fail(session, kOtherCode,
                      "Data of code " + std::to_string(*code) + " asked; code " +
                          std::to_string(session->prepared.code) + " is prepared");
        return nullptr;
    }
    return &session->prepared;
}

// The message VornSizeMessage and VornErrorMessage hand out for `status`:
// the last failure's message when its status is this one, else the status
// table's text; false when there is none.
bool MessageFor(const int* iwa, int status, std::string& text) {
    // Example: when the state's last failure was -5 and -5 is asked, that failure's own message is
    // given. For any other negative status, the status table's text is used. When `iwa` finds no
    // state, the global error is used instead, and non-negative statuses have no message.
    if (status >= 0)
        return false;
    const Lookup lookup = iwa ? Reg().Find(iwa) : Lookup();
    const CompanionError& last = lookup.session ? lookup.session->lastError : Reg().globalError;
    if (last.status == status && last.status < 0) {
        text = last.Message();
        if (!text.empty())
            return true;
    }
    text = StatusText(status);
    return !text.empty();
}

// Clamps a 64-bit size to INT_MAX before it is handed out as an int.
int Clamped(long long value) { return value > INT_MAX ? INT_MAX : static_cast<int>(value); }

}  // namespace

extern "C" {

VORN_API void VornGetDLLInfo(int* layout, int* request, int* version, int* infoStatus) {
    Call call("VornGetDLLInfo", infoStatus);
    call.Arg("request", request);
    if (call.Injected(nullptr))
        return;
    call.Done(Guarded([&] {
        // All four pointers are checked before any is written.
        if (!layout || !request || !version || !infoStatus)
            return Fail(nullptr, kNullArgument, "A null argument was passed to VornGetDLLInfo");
        // For an unknown request, `layout` and `version` are set to 0 before the failure is
        // reported.
        if (*request != 1) {
            *layout = 0;
            *version = 0;
            return Fail(nullptr, kUnknownRequest,
                        "Unknown information request " + std::to_string(*request) + "; 1 asks for the version");
        }
        *layout = kHeaderLayout;
        int value = kLibraryVersion;
        const TestState& test = GetTestState();
        // A forced test value replaces the library version.
        if (test.versionForced)
            value = test.forcedVersion;
        *version = value;
        // 3 is the 1-based argument place of `version`.
        call.ReplaceInt(3, version);
        call.Arg("version", *version);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornOpenRaf(int* iwa, double* rwa, const int* units, const char* path, int pathLength,
                          int* neededUnits, int* status) {
    Call call("VornOpenRaf", status);
    call.Arg("units", units).Arg("length", pathLength);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        // 6 is the argument place of `neededUnits` in VornOpenRaf.
        return Open(call, SessionKind::Result, iwa, rwa, units, path, pathLength, nullptr, nullptr, neededUnits, 6);
    }));
}

VORN_API void VornOpenFem(int* iwa, double* rwa, const int* units, const char* path, int pathLength,
                          const int* nameLengthPlusOne, const int* mode, int* neededUnits, int* status) {
    Call call("VornOpenFem", status);
    call.Arg("units", units).Arg("length", pathLength).Arg("mode", mode);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        // 8 is the argument place of `neededUnits` in VornOpenFem.
        return Open(call, SessionKind::Model, iwa, rwa, units, path, pathLength, nameLengthPlusOne, mode, neededUnits,
                    8);
    }));
}

VORN_API void VornResizeIwa(int* iwa, const int* units, int* status) {
    Call call("VornResizeIwa", status);
    call.Arg("units", units);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        // Any state is accepted, including a failed open or a command interpreter.
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (!units)
            return Fail(session, kNullArgument, "The units are a null pointer");
        if (*units < 1)
            return Fail(session, kBadUnits, "Work area of " + std::to_string(*units) + " units; at least 1 is needed");
        // Only the recorded unit count changes; the model and the prepared data are untouched.
        session->units = *units;
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornWhatModelFormat(int* iwa, int* format, int* status) {
    Call call("VornWhatModelFormat", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        // An open model is needed, but VornInitiate is not.
        Session* session = UseModel(iwa, result);
        if (!session)
            return result;
        if (!format)
            return Fail(session, kNullArgument, "The format is a null pointer");
        *format = session->model->modelFormat;
        call.ReplaceInt(2, format);
        call.Arg("format", *format);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornInitiate(int* iwa, double* rwa, int* status) {
    Call call("VornInitiate", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseModel(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        // This is what UseInitiated checks before the size and fetch calls. Any earlier prepared
        // data is dropped.
        session->initiated = true;
        session->prepared.Clear();
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeModel(int* iwa, int* nodeCount, int* elementCount, int* groupCount, int* groupMemberCount,
                            int* partCount, int* polygonCount, int* vertexCount, int* polygonVertexCount,
                            int* plotItemCount, int* plotItemWidth, int* verifyItemCount, int* verifyItemWidth,
                            int* resultEntryCount, int* resultEntryWidth, int* subResultCount, int* subResultWidth,
                            int* stepCount, int* nameLength, int* status) {
    Call call("VornSizeModel", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        // All 18 pointers are checked before any count is written, so a null one leaves every
        // count untouched.
        int* out[] = {nodeCount,       elementCount,   groupCount,       groupMemberCount, partCount,
                      polygonCount,    vertexCount,    polygonVertexCount, plotItemCount,  plotItemWidth,
                      verifyItemCount, verifyItemWidth, resultEntryCount, resultEntryWidth, subResultCount,
                      subResultWidth,  stepCount,      nameLength};
        for (int* p : out)
            if (!p)
                return Fail(session, kNullArgument, "A count of VornSizeModel is a null pointer");
        const CompanionModel& m = *session->model;
        const int values[] = {m.nodeCount,       m.elementCount,    m.groupCount,       m.groupMemberCount,
                              m.partCount,       m.polygonCount,    m.vertexCount,      m.polygonVertexCount,
                              m.plotItemCount,   m.plotItemWidth,   m.verifyItemCount,  m.verifyItemWidth,
                              m.resultEntryCount, m.resultEntryWidth, m.subResultCount, m.subResultWidth,
                              m.stepCount,       m.nameLength};
        // `out` and `values` must list the counts in the same order. k + 2 is each count's
        // argument place, because nodeCount is the second argument.
        for (int k = 0; k < 18; ++k) {
            *out[k] = values[k];
            call.ReplaceInt(k + 2, out[k]);
        }
        call.Arg("nodes", *nodeCount).Arg("elements", *elementCount).Arg("steps", *stepCount);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeModel2(int* iwa, int* loadCaseCount, int* secondListCount, int* status) {
    Call call("VornSizeModel2", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        // Both pointers are checked before either is written.
        if (!loadCaseCount || !secondListCount)
            return Fail(session, kNullArgument, "A count of VornSizeModel2 is a null pointer");
        *loadCaseCount = session->model->loadCaseCount;
        *secondListCount = session->model->secondListCount;
        call.ReplaceInt(2, loadCaseCount);
        call.ReplaceInt(3, secondListCount);
        call.Arg("loadCases", *loadCaseCount).Arg("secondList", *secondListCount);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeModel3(int* iwa, int* partAttributeWidth, int* extraCount, int* status) {
    Call call("VornSizeModel3", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!partAttributeWidth || !extraCount)
            return Fail(session, kNullArgument, "A count of VornSizeModel3 is a null pointer");
        *partAttributeWidth = session->model->partAttributeWidth;
        *extraCount = session->model->extraCount;
        call.ReplaceInt(2, partAttributeWidth);
        call.ReplaceInt(3, extraCount);
        call.Arg("attributeWidth", *partAttributeWidth).Arg("extras", *extraCount);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeModel4(int* iwa, int* nodeSetCount, int* nodeSetMemberCount, int* boundaryConditionCount,
                             int* status) {
    Call call("VornSizeModel4", status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!nodeSetCount || !nodeSetMemberCount || !boundaryConditionCount)
            return Fail(session, kNullArgument, "A count of VornSizeModel4 is a null pointer");
        *nodeSetCount = session->model->nodeSetCount;
        *nodeSetMemberCount = session->model->nodeSetMemberCount;
        *boundaryConditionCount = session->model->boundaryConditionCount;
        call.ReplaceInt(2, nodeSetCount);
        call.ReplaceInt(3, nodeSetMemberCount);
        call.ReplaceInt(4, boundaryConditionCount);
        call.Arg("nodeSets", *nodeSetCount).Arg("members", *nodeSetMemberCount).Arg("conditions",
                                                                                    *boundaryConditionCount);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornGetModel(int* iwa, double* rwa, const int* nodeCount, const int* elementCount,
                           const int* groupCount, const int* groupMemberCount, const int* partCount,
                           const int* polygonCount, const int* vertexCount, const int* polygonVertexCount,
                           const int* plotItemCount, const int* plotItemWidth, const int* verifyItemCount,
                           const int* verifyItemWidth, const int* resultEntryCount, const int* resultEntryWidth,
                           const int* subResultCount, const int* subResultWidth, const int* nameLength,
                           const int* stepCount, int* resultEntries, int* subResults, char* resultEntryNames,
                           int resultEntryNamesLength, char* subResultNames, int subResultNamesLength, int* plotItems,
                           char* plotItemNames, int plotItemNamesLength, int* verifyItems, char* verifyItemNames,
                           int verifyItemNamesLength, int* stepNumbers, double* stepValues, char* stepNames,
                           int stepNamesLength, double* nodePositions, double* nodeLabelOffsets,
                           double* elementPositions, double* elementLabelOffsets, int* partPolygons,
                           int* partPolygonStart, int* polygonVertices, int* polygonVertexStart,
                           double* vertexPositions, int* groupMembers, int* groupMemberStart, char* groupNames,
                           int groupNamesLength, int* vertexItems, int* polygonElements, int* elementLabelFlags,
                           int* nodeIds, int* elementIds, int* elementCodes, int* status) {
    Call call("VornGetModel", status);
    call.Arg("nodes", nodeCount).Arg("elements", elementCount).Arg("steps", stepCount);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        const CompanionModel& m = *session->model;
        // The entries must stay in the parameter order of the declaration, with nameLength before
        // stepCount, so a mismatch message names the right argument.
        const std::pair<const char*, std::pair<const int*, int>> counts[] = {
            {"nodeCount", {nodeCount, m.nodeCount}},
            {"elementCount", {elementCount, m.elementCount}},
            {"groupCount", {groupCount, m.groupCount}},
            {"groupMemberCount", {groupMemberCount, m.groupMemberCount}},
            {"partCount", {partCount, m.partCount}},
            {"polygonCount", {polygonCount, m.polygonCount}},
            {"vertexCount", {vertexCount, m.vertexCount}},
            {"polygonVertexCount", {polygonVertexCount, m.polygonVertexCount}},
            {"plotItemCount", {plotItemCount, m.plotItemCount}},
            {"plotItemWidth", {plotItemWidth, m.plotItemWidth}},
            {"verifyItemCount", {verifyItemCount, m.verifyItemCount}},
            {"verifyItemWidth", {verifyItemWidth, m.verifyItemWidth}},
            {"resultEntryCount", {resultEntryCount, m.resultEntryCount}},
            {"resultEntryWidth", {resultEntryWidth, m.resultEntryWidth}},
            {"subResultCount", {subResultCount, m.subResultCount}},
            {"subResultWidth", {subResultWidth, m.subResultWidth}},
            {"nameLength", {nameLength, m.nameLength}},
            {"stepCount", {stepCount, m.stepCount}}};
        // The first count that is null or differs stops the call before any array is checked.
        for (const auto& count : counts)
            if (!SameCount(session, count.first, count.second.first, count.second.second, result))
                return result;
        Delivery d(call, session);
        // The node, element and vertex arrays: copied when the model holds
        // them, else written by the reader from its records straight into the
        // caller's.
        const bool held = m.nodeElementArraysHeld;
        auto ints = [&](int position, const char* name, int* target, const std::vector<int>& source,
                        long long length) {
            if (held)
                d.Ints(position, name, target, source);
            else
                d.Written(position, name, target, length);
        };
        auto reals = [&](int position, const char* name, double* target, const std::vector<double>& source,
                         long long length) {
            if (held)
                d.Reals(position, name, target, source);
            else
                d.Written(position, name, target, length);
        };
        // The numbers are each array's 1-based argument place. The gaps skip the name-buffer
        // length arguments that follow each name buffer.
        d.Ints(21, "resultEntries", resultEntries, m.resultEntries);
        d.Ints(22, "subResults", subResults, m.subResults);
        d.Chars(23, "resultEntryNames", resultEntryNames, resultEntryNamesLength, m.resultEntryNames);
        d.Chars(25, "subResultNames", subResultNames, subResultNamesLength, m.subResultNames);
        d.Ints(27, "plotItems", plotItems, m.plotItems);
        d.Chars(28, "plotItemNames", plotItemNames, plotItemNamesLength, m.plotItemNames);
        d.Ints(30, "verifyItems", verifyItems, m.verifyItems);
        d.Chars(31, "verifyItemNames", verifyItemNames, verifyItemNamesLength, m.verifyItemNames);
        d.Ints(33, "stepNumbers", stepNumbers, m.stepNumbers);
        d.Reals(34, "stepValues", stepValues, m.stepValues);
        d.Chars(35, "stepNames", stepNames, stepNamesLength, m.stepNames);
        // The Written lengths follow fixed widths: 3 reals per node, element and vertex position,
        // 5 items per vertex, and 1 value per node or element for the rest. The 3LL and 5LL keep
        // the product in 64 bits.
        reals(37, "nodePositions", nodePositions, m.nodePositions, 3LL * m.nodeCount);
        reals(38, "nodeLabelOffsets", nodeLabelOffsets, m.nodeLabelOffsets, m.nodeCount);
        reals(39, "elementPositions", elementPositions, m.elementPositions, 3LL * m.elementCount);
        reals(40, "elementLabelOffsets", elementLabelOffsets, m.elementLabelOffsets, m.elementCount);
        d.Ints(41, "partPolygons", partPolygons, m.partPolygons);
        d.Ints(42, "partPolygonStart", partPolygonStart, m.partPolygonStart);
        d.Ints(43, "polygonVertices", polygonVertices, m.polygonVertices);
        d.Ints(44, "polygonVertexStart", polygonVertexStart, m.polygonVertexStart);
        reals(45, "vertexPositions", vertexPositions, m.vertexPositions, 3LL * m.vertexCount);
        d.Ints(46, "groupMembers", groupMembers, m.groupMembers);
        d.Ints(47, "groupMemberStart", groupMemberStart, m.groupMemberStart);
        d.Chars(48, "groupNames", groupNames, groupNamesLength, m.groupNames);
        ints(50, "vertexItems", vertexItems, m.vertexItems, 5LL * m.vertexCount);
        d.Ints(51, "polygonElements", polygonElements, m.polygonElements);
        ints(52, "elementLabelFlags", elementLabelFlags, m.elementLabelFlags, m.elementCount);
        ints(53, "nodeIds", nodeIds, m.nodeIds, m.nodeCount);
        ints(54, "elementIds", elementIds, m.elementIds, m.elementCount);
        ints(55, "elementCodes", elementCodes, m.elementCodes, m.elementCount);
        // The writer captures the caller's pointers by reference. Delivery checks them, then calls
        // it inside Run before the copy loop.
        if (!held)
            d.SetWriter([&] {
                m.extension->WriteNodeElementArrays({nodeIds, nodePositions, nodeLabelOffsets, elementIds,
                                                     elementCodes, elementLabelFlags, elementPositions,
                                                     elementLabelOffsets, vertexPositions, vertexItems});
            });
        return d.Run();
    }));
}

VORN_API void VornGetModel2(int* iwa, double* rwa, const int* nameLength, const int* loadCaseCount,
                            int* loadCaseIds, char* loadCaseNames, int loadCaseNamesLength,
                            const int* secondListCount, int* secondListIds, char* secondListNames,
                            int secondListNamesLength, int* status) {
    Call call("VornGetModel2", status);
    call.Arg("loadCases", loadCaseCount).Arg("secondList", secondListCount);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        const CompanionModel& m = *session->model;
        // The three counts are checked in argument order, and the first failing one stops the
        // call.
        if (!SameCount(session, "nameLength", nameLength, m.nameLength, result) ||
            !SameCount(session, "loadCaseCount", loadCaseCount, m.loadCaseCount, result) ||
            !SameCount(session, "secondListCount", secondListCount, m.secondListCount, result))
            return result;
        Delivery d(call, session);
        // Argument places 7 and 11 are the two name-buffer lengths, so the arrays sit at 5, 6, 9
        // and 10.
        d.Ints(5, "loadCaseIds", loadCaseIds, m.loadCaseIds);
        d.Chars(6, "loadCaseNames", loadCaseNames, loadCaseNamesLength, m.loadCaseNames);
        d.Ints(9, "secondListIds", secondListIds, m.secondListIds);
        d.Chars(10, "secondListNames", secondListNames, secondListNamesLength, m.secondListNames);
        return d.Run();
    }));
}

VORN_API void VornGetModel3(int* iwa, double* rwa, const int* nameLength, char* partNames, int partNamesLength,
                            int* partAttributeRows, int* nodeExtras, int* extraList, int* elementExtras,
                            int* status) {
    Call call("VornGetModel3", status);
    call.Arg("nameLength", nameLength).Arg("namesLength", partNamesLength);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        const CompanionModel& m = *session->model;
        // nameLength is the only count this call receives.
        if (!SameCount(session, "nameLength", nameLength, m.nameLength, result))
            return result;
        // The other arrays carry no count in this call: they are written for
        // the counts the size calls reported.
        Delivery d(call, session);
        d.Chars(4, "partNames", partNames, partNamesLength, m.partNames);
        d.Ints(6, "partAttributeRows", partAttributeRows, m.partAttributeRows);
        d.Ints(7, "nodeExtras", nodeExtras, m.nodeExtras);
        d.Ints(8, "extraList", extraList, m.extraList);
        d.Ints(9, "elementExtras", elementExtras, m.elementExtras);
        return d.Run();
    }));
}

VORN_API void VornGetModel4(int* iwa, double* rwa, const int* nodeSetCount, const int* nodeSetMemberCount,
                            const int* conditionValueCount, int* nodeSetMembers, int* nodeSetIds, int* nodeSetStarts,
                            char* nodeSetNames, int nodeSetNamesLength, int* conditionValues, int* status) {
    Call call("VornGetModel4", status);
    call.Arg("nodeSets", nodeSetCount).Arg("members", nodeSetMemberCount).Arg("conditionValues",
                                                                               conditionValueCount);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseInitiated(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        const CompanionModel& m = *session->model;
        if (!SameCount(session, "nodeSetCount", nodeSetCount, m.nodeSetCount, result) ||
            !SameCount(session, "nodeSetMemberCount", nodeSetMemberCount, m.nodeSetMemberCount, result) ||
            !SameCount(session, "conditionValueCount", conditionValueCount, Clamped(7LL * m.boundaryConditionCount),
                       result))
            return result;
        Delivery d(call, session);
        // The conditions come from m.boundaryConditions, delivered under the caller's name
        // conditionValues at place 11.
        d.Ints(6, "nodeSetMembers", nodeSetMembers, m.nodeSetMembers);
        d.Ints(7, "nodeSetIds", nodeSetIds, m.nodeSetIds);
        d.Ints(8, "nodeSetStarts", nodeSetStarts, m.nodeSetStarts);
        d.Chars(9, "nodeSetNames", nodeSetNames, nodeSetNamesLength, m.nodeSetNames);
        d.Ints(11, "conditionValues", conditionValues, m.boundaryConditions);
        return d.Run();
    }));
}

VORN_API void VornWhatPresentationFormat(int* iwa, const int* code, int* format, int* status) {
    Call call("VornWhatPresentationFormat", status);
    call.Arg("code", code);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = UseModel(iwa, result);
        if (!session)
            return result;
        // Both pointers are checked before the lookup, so a null format is never written.
        if (!code || !format)
            return Fail(session, kNullArgument, "A null argument was passed to VornWhatPresentationFormat");
        // A code that no handler serves, or that is no result code, is 0.
        const QueryHandler* handler = FindQueryHandler(*session, *code);
        *format = handler && handler->presentation ? handler->presentation(*session, *code) : 0;
        call.ReplaceInt(3, format);
        call.Arg("format", *format);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornExecute(int* iwa, double* rwa, const int* code, const int* step, const int* intParameters,
                          const int* intCount, const double* realParameters, const int* realCount, int* status) {
    Call call("VornExecute", status);
    call.Arg("code", code).Arg("step", step).Arg("ints", intCount).Arg("reals", realCount);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        // Whatever happens now, the data prepared before is gone.
        session->prepared.Clear();
        // A command interpreter has no model and still passes. Any other state needs a successful
        // open, but VornInitiate is not needed.
        if (session->kind != SessionKind::Commands && (!session->opened || !session->model))
            return Fail(session, kWrongState, "No file is open in this work area (its open failed)");
        if (!rwa || !code || !step || !intCount || !realCount)
            return Fail(session, kNullArgument, "A null argument was passed to VornExecute");
        // Each count must lie between 0 and kMaxQueryParameters, whatever pointers come with it.
        if (*intCount < 0 || *intCount > kMaxQueryParameters || *realCount < 0 || *realCount > kMaxQueryParameters)
            return Fail(session, kUnknownParameter,
                        std::to_string(*intCount) + " integer and " + std::to_string(*realCount) +
                            " real parameters; 0 to " + std::to_string(kMaxQueryParameters) + " of each are taken");
        // A null parameter array is accepted only when its count is 0.
        if ((*intCount > 0 && !intParameters) || (*realCount > 0 && !realParameters))
            return Fail(session, kNullArgument, "The parameters are a null pointer");
        const QueryHandler* handler = FindQueryHandler(*session, *code);
        if (!handler)
            return Fail(session, kUnknownCode, "Code " + std::to_string(*code) + " is not served");
        QueryRequest request;
        request.code = *code;
        request.step = *step;
        request.ints = intParameters;
        request.intCount = *intCount;
        request.reals = realParameters;
        request.realCount = *realCount;
        PreparedData data;
        CompanionError error;
        const int prepared = handler->prepare(*session, request, data, error);
        // When the handler failed, or returned without valid data, the error gets a negative
        // status: the handler's own when it returned one, kUnknownCode otherwise. It also gets a
        // default text naming the query.
        if (prepared < 0 || !data.valid) {
            if (error.status >= 0)
                error.status = prepared < 0 ? prepared : kUnknownCode;
            if (error.text.empty())
                error.text = std::string("The ") + handler->name + " query failed";
            return Fail(session, error);
        }
        // The requested code is stamped on the data, so Prepared can match it in the later calls.
        data.code = *code;
        // The prepared data is replaced only on success; after a failure it stays cleared.
        session->prepared = std::move(data);
        call.Arg("type", session->prepared.type);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeData(int* iwa, const int* code, int* type, int* count, int* status) {
    Call call("VornSizeData", status);
    call.Arg("code", code);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (!type || !count)
            return Fail(session, kNullArgument, "A null argument was passed to VornSizeData");
        // The pointers are checked before the code, so a null `type` is reported even when nothing
        // is prepared.
        const PreparedData* data = Prepared(session, code, result);
        if (!data)
            return result;
        // Counts beyond INT_MAX are refused rather than clamped, because a clamped count would
        // never match a later fetch.
        if (data->Count() > INT_MAX)
            return Fail(session, kOutOfMemory, "The prepared data is too large to count");
        *type = data->type;
        *count = static_cast<int>(data->Count());
        call.ReplaceInt(3, type);
        call.ReplaceInt(4, count);
        call.Arg("type", *type).Arg("count", *count);
        return static_cast<int>(kOk);
    }));
}

namespace {

// Shared by VornSizeDataFloat and VornSizeDataChar: `reals` picks which part of the prepared data
// is counted. No code is passed, so only `valid` is checked.
void SizePart(const char* entry, int* iwa, int* count, int* status, bool reals) {
    Call call(entry, status);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (!count)
            return Fail(session, kNullArgument, "The count is a null pointer");
        if (!session->prepared.valid)
            return Fail(session, kNothingPrepared, "No data prepared; VornExecute prepares it");
        const size_t size = reals ? session->prepared.reals.size() : session->prepared.chars.size();
        if (size > static_cast<size_t>(INT_MAX))
            return Fail(session, kOutOfMemory, "The prepared data is too large to count");
        *count = static_cast<int>(size);
        call.ReplaceInt(2, count);
        call.Arg("count", *count);
        return static_cast<int>(kOk);
    }));
}

}  // namespace

VORN_API void VornSizeDataFloat(int* iwa, int* count, int* status) {
    SizePart("VornSizeDataFloat", iwa, count, status, true);
}

VORN_API void VornSizeDataChar(int* iwa, int* count, int* status) {
    SizePart("VornSizeDataChar", iwa, count, status, false);
}

VORN_API void VornGetFloat(int* iwa, double* rwa, const int* code, const int* count, double* values, int* status) {
    Call call("VornGetFloat", status);
    call.Arg("code", code).Arg("count", count);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (!rwa || !count || !values)
            return Fail(session, kNullArgument, "A null argument was passed to VornGetFloat");
        const PreparedData* data = Prepared(session, code, result);
        if (!data)
            return result;
        // Type 3 holds characters only. Any other type is fetched here as reals.
        if (data->type == 3)
            return Fail(session, kWrongType,
                        "Code " + std::to_string(*code) + " prepared characters only; VornGetChar fetches them");
        const long long prepared = static_cast<long long>(data->reals.size());
        // The count must equal the number of prepared reals exactly; a caller asking for fewer
        // gets kCountMismatch.
        if (*count != prepared)
            return Fail(session, kCountMismatch,
                        "Fetch of " + std::to_string(*count) + " reals of code " + std::to_string(*code) + "; " +
                            std::to_string(prepared) + " are prepared");
        if (prepared > 0)
            std::memcpy(values, data->reals.data(), static_cast<size_t>(prepared) * sizeof(double));
        call.ReplaceEntry(5, values, prepared);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornGetChar(int* iwa, const int* code, const int* count, char* buffer, int bufferLength, int* status) {
    Call call("VornGetChar", status);
    call.Arg("code", code).Arg("count", count).Arg("length", bufferLength);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (!count || !buffer)
            return Fail(session, kNullArgument, "A null argument was passed to VornGetChar");
        const PreparedData* data = Prepared(session, code, result);
        if (!data)
            return result;
        // Type 2 holds reals only. Any other type is fetched here as characters.
        if (data->type == 2)
            return Fail(session, kWrongType,
                        "Code " + std::to_string(*code) + " prepared reals only; VornGetFloat fetches them");
        const long long prepared = static_cast<long long>(data->chars.size());
        if (*count != prepared)
            return Fail(session, kCountMismatch,
                        "Fetch of " + std::to_string(*count) + " characters of code " + std::to_string(*code) + "; " +
                            std::to_string(prepared) + " are prepared");
        // The buffer must hold at least the whole text, and may be longer.
        if (bufferLength < *count)
            return Fail(session, kBufferTooShort,
                        "Buffer of " + std::to_string(bufferLength) + " characters for a text of " +
                            std::to_string(prepared));
        if (prepared > 0)
            std::memcpy(buffer, data->chars.data(), static_cast<size_t>(prepared));
        // A terminating zero is written only when there is room. Example: 5 characters in an
        // 8-character buffer get a zero in the sixth byte; in a 5-character buffer they get none.
        if (bufferLength > prepared)
            buffer[prepared] = '\0';
        call.ReplaceEntry(4, buffer, prepared);
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornSizeMessage(int* iwa, int* length, const int* status) {
    // `status` is an input here, so the call gets no status to report into. A null `length` makes
    // the body return early with nothing written.
    Call call("VornSizeMessage", nullptr);
    call.Arg("status", status);
    if (call.Injected(iwa))
        return;
    Guarded([&] {
        if (!length)
            return static_cast<int>(kNullArgument);
        std::string text;
        *length = status && MessageFor(iwa, *status, text) ? Clamped(static_cast<long long>(text.size())) : 0;
        call.ReplaceInt(2, length);
        call.Arg("length", *length);
        return static_cast<int>(kOk);
    });
}

// Flags: -1 means no message and the buffer untouched, -2 means no usable buffer, 0 means the
// whole message was copied, and 1 means it was cut. Example: a 40-character message into a 30-byte
// buffer copies 30 bytes with no zero after them and sets 1.
VORN_API void VornErrorMessage(int* iwa, char* buffer, int bufferLength, int* flag, const int* status) {
    Call call("VornErrorMessage", nullptr);
    call.Arg("status", status).Arg("length", bufferLength);
    if (call.Injected(iwa))
        return;
    Guarded([&] {
        if (!flag)
            return static_cast<int>(kNullArgument);
        std::string text;
        if (!status || !MessageFor(iwa, *status, text)) {
            *flag = -1;  // no message: the buffer is not touched
        } else if (!buffer || bufferLength < 0) {
            *flag = -2;  // no buffer to copy into
        } else {
            const size_t copied = std::min(text.size(), static_cast<size_t>(bufferLength));
            std::memcpy(buffer, text.data(), copied);
            if (copied < static_cast<size_t>(bufferLength))
                buffer[copied] = '\0';
            *flag = copied < text.size() ? 1 : 0;
        }
        call.ReplaceInt(4, flag);
        call.Arg("flag", *flag);
        return static_cast<int>(kOk);
    });
}

VORN_API void VornWriteModel(int* iwa, double* rwa, const char* fileName, int fileNameLength, int* status) {
    Call call("VornWriteModel", status);
    call.Arg("length", fileNameLength);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        // Writing needs an open model but not VornInitiate.
        Session* session = UseModel(iwa, result);
        if (!session)
            return result;
        if (!rwa)
            return Fail(session, kNullArgument, "The real work area is a null pointer");
        std::string path;
        // The file name gets the same checks as an open's path.
        const std::string problem = CheckPath(fileName, fileNameLength, path);
        if (!problem.empty())
            return Fail(session, fileName ? kBadPath : kNullArgument, problem);
        CompanionError error;
        const int written = WriteModel(*session, path, error);
        if (written < 0) {
            // A writer failure with no negative status of its own takes the returned status.
            if (error.status >= 0)
                error.status = written;
            return Fail(session, error);
        }
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornCommandsSize(int* units) {
    Call call("VornCommandsSize", nullptr);
    if (call.Injected(nullptr))
        return;
    // With a null pointer the call returns without recording any failure.
    if (!units)
        return;
    // The value goes through TakeForcedUnits before it is reported.
    int value = 1;  // the interpreter keeps its blocks in the library's memory
    TakeForcedUnits(value);
    *units = value;
    call.ReplaceInt(1, units);
    call.Arg("units", *units);
}

VORN_API void VornCommandsInit(int* iwa, double* rwa, const int* units, int* status) {
    Call call("VornCommandsInit", status);
    call.Arg("units", units);
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        if (!iwa)
            return Fail(nullptr, kNullArgument, "The work area is a null pointer");
        // As in Open, any state in this area, and the states of areas freed where it lies, are
        // released before the arguments are checked. A failing init therefore leaves no state
        // behind.
        Reg().ReleaseAt(iwa, units ? *units : 0);
        if (!rwa || !units)
            return Fail(nullptr, kNullArgument, "A null argument was passed to VornCommandsInit");
        if (*units < 1)
            return Fail(nullptr, kBadUnits, "Work area of " + std::to_string(*units) + " units; at least 1 is needed");
        Session& session = Reg().Create(iwa, SessionKind::Commands);
        session.units = *units;
        // `opened` is set without a model. VornExecute lets command states through without one, so
        // code 4 can be asked for.
        session.opened = true;
        return static_cast<int>(kOk);
    }));
}

VORN_API void VornExecuteCommands(int* iwa, double* rwa, const char* text, int textLength, const int* textLengthIn,
                                  int* status) {
    Call call("VornExecuteCommands", status);
    call.Arg("length", textLength);
    // The text is logged before the checks, quoted, with its control bytes escaped.
    if (text && textLength > 0)
        call.Arg("text", QuotedForLog(text, textLength));
    if (call.Injected(iwa))
        return;
    call.Done(Guarded([&] {
        int result = kOk;
        Session* session = Use(iwa, result);
        if (!session)
            return result;
        if (session->kind != SessionKind::Commands)
            return Fail(session, kWrongState,
                        "The work area holds no command interpreter; VornCommandsInit prepares one");
        // A null text is accepted only when textLength is 0.
        if (!rwa || !textLengthIn || (textLength > 0 && !text))
            return Fail(session, kNullArgument, "A null argument was passed to VornExecuteCommands");
        // The passed length and the one read through `textLengthIn` must agree and must not be
        // negative.
        if (textLength < 0 || *textLengthIn != textLength)
            return Fail(session, kCountMismatch,
                        "Text lengths " + std::to_string(textLength) + " and " + std::to_string(*textLengthIn) +
                            " disagree or are negative");
        CompanionError error;
        const int executed =
            ExecuteCommandText(*session, std::string(text ? text : "", static_cast<size_t>(textLength)), error);
        if (executed < 0)
            return Fail(session, error);
        return static_cast<int>(kOk);
    }));
}

}  // extern "C"
