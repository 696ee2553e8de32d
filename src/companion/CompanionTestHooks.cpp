// The test hooks of VornCompanionTest.h: call log, injections, forced values,
// the synthetic model and canned query data.
#include <map>
#include <string>
#include <vector>

#include "CompanionCall.h"
#include "CompanionLoaders.h"
#include "CompanionQueries.h"
#include "CompanionSession.h"
#include "VornCompanionTest.h"

using namespace vorncompanion;

namespace {

// Set by VornTestSetModel when it is given a shape; while it is false, LoadSynthetic answers
// NotMine and leaves the model untouched.
bool g_modelSet = false;
VornTestModelShape g_shape{};

// What VornTestSetData recorded for one code: type 2, 3 or 23, the reals and characters the type
// uses, and the presentation value (0 to 3) that PresentationCanned hands back.
struct CannedData {
    int type = 0;
    std::vector<double> reals;
    std::string chars;
    int presentation = 0;
};
// A function-local static keyed by code, so a later VornTestSetData for the same code replaces the
// earlier entry instead of adding another.
std::map<int, CannedData>& Canned() {
    static std::map<int, CannedData> canned;
    return canned;
}

// Entry k is argument * 1000000 + k, worked in long long and then cast to int; for argument 21 and
// k 4 it is 21000004, so each array's values tell which array and which index they came from.
std::vector<int> PatternInts(int argument, long long count) {
    std::vector<int> values(static_cast<size_t>(count));
    for (long long k = 0; k < count; ++k)
        values[static_cast<size_t>(k)] = static_cast<int>(argument * 1000000LL + k);
    return values;
}

// Entry k is argument * 1000 + k * 0.5; for argument 34 and k 3 it is 34001.5.
std::vector<double> PatternReals(int argument, long long count) {
    std::vector<double> values(static_cast<size_t>(count));
    for (long long k = 0; k < count; ++k)
        values[static_cast<size_t>(k)] = argument * 1000.0 + static_cast<double>(k) * 0.5;
    return values;
}

// Each name is "N<argument>.<j>", padded with spaces or cut to nameLength, and the names are
// joined with no separator; argument 23, j 0 and nameLength 6 give "N23.0 ", and nameLength 0
// gives an empty string.
std::string PatternNames(int argument, long long count, int nameLength) {
    std::string names;
    for (long long j = 0; j < count; ++j) {
        std::string name = "N" + std::to_string(argument) + "." + std::to_string(j);
        name.resize(static_cast<size_t>(nameLength), ' ');
        names += name;
    }
    return names;
}

// Ignores the request, so every file offered to it while a shape is set gets the same synthetic
// model.
LoadOutcome LoadSynthetic(const LoadRequest&, CompanionModel& m, CompanionError& error) {
    if (!g_modelSet)
        return LoadOutcome::NotMine;
    const VornTestModelShape& s = g_shape;
    const int counts[] = {s.nodeCount,        s.elementCount,      s.groupCount,         s.groupMemberCount,
                          s.partCount,        s.polygonCount,      s.vertexCount,        s.polygonVertexCount,
                          s.plotItemCount,    s.plotItemWidth,     s.verifyItemCount,    s.verifyItemWidth,
                          s.resultEntryCount, s.resultEntryWidth,  s.subResultCount,     s.subResultWidth,
                          s.stepCount,        s.nameLength,        s.loadCaseCount,      s.secondListCount,
                          s.partAttributeWidth, s.extraCount,      s.nodeSetCount,       s.nodeSetMemberCount,
                          s.boundaryConditionCount};
    // All 25 counts are checked before any field of m is written, so a single bad count fails the
    // load with kBadModel and nothing is copied; modelFormat is not among them.
    for (int count : counts)
        if (count < 0 || count > 1000000) {
            error.status = kBadModel;
            error.text = "The synthetic model's counts must lie in 0 to 1000000";
            return LoadOutcome::Failed;
        }
    m.nodeCount = s.nodeCount;
    m.elementCount = s.elementCount;
    m.groupCount = s.groupCount;
    m.groupMemberCount = s.groupMemberCount;
    m.partCount = s.partCount;
    m.polygonCount = s.polygonCount;
    m.vertexCount = s.vertexCount;
    m.polygonVertexCount = s.polygonVertexCount;
    m.plotItemCount = s.plotItemCount;
    m.plotItemWidth = s.plotItemWidth;
    m.verifyItemCount = s.verifyItemCount;
    m.verifyItemWidth = s.verifyItemWidth;
    m.resultEntryCount = s.resultEntryCount;
    m.resultEntryWidth = s.resultEntryWidth;
    m.subResultCount = s.subResultCount;
    m.subResultWidth = s.subResultWidth;
    m.stepCount = s.stepCount;
    m.nameLength = s.nameLength;
    m.loadCaseCount = s.loadCaseCount;
    m.secondListCount = s.secondListCount;
    m.partAttributeWidth = s.partAttributeWidth;
    m.extraCount = s.extraCount;
    m.nodeSetCount = s.nodeSetCount;
    m.nodeSetMemberCount = s.nodeSetMemberCount;
    m.boundaryConditionCount = s.boundaryConditionCount;
    m.modelFormat = s.modelFormat;
    const int nl = s.nameLength;
    using LL = long long;
    // Argument positions of the fetch calls (VornGetModel, 2, 3, 4).
    m.resultEntries = PatternInts(21, LL(s.resultEntryCount) * s.resultEntryWidth);
    m.subResults = PatternInts(22, LL(s.subResultCount) * s.subResultWidth);
    m.resultEntryNames = PatternNames(23, s.resultEntryCount, nl);
    m.subResultNames = PatternNames(25, s.subResultCount, nl);
    m.plotItems = PatternInts(27, LL(s.plotItemCount) * s.plotItemWidth);
    m.plotItemNames = PatternNames(28, s.plotItemCount, nl);
    m.verifyItems = PatternInts(30, LL(s.verifyItemCount) * s.verifyItemWidth);
    m.verifyItemNames = PatternNames(31, s.verifyItemCount, nl);
    m.stepNumbers = PatternInts(33, 2LL * s.stepCount);
    m.stepValues = PatternReals(34, s.stepCount);
    m.stepNames = PatternNames(35, s.stepCount, nl);
    // Three reals per node, and likewise three per element and per vertex further down.
    m.nodePositions = PatternReals(37, 3LL * s.nodeCount);
    m.nodeLabelOffsets = PatternReals(38, s.nodeCount);
    m.elementPositions = PatternReals(39, 3LL * s.elementCount);
    m.elementLabelOffsets = PatternReals(40, s.elementCount);
    m.partPolygons = PatternInts(41, s.polygonCount);
    // Start arrays hold one entry more than their count (here partCount + 1), as do the polygon,
    // group, node-set and element-extra ones.
    m.partPolygonStart = PatternInts(42, LL(s.partCount) + 1);
    m.polygonVertices = PatternInts(43, s.polygonVertexCount);
    m.polygonVertexStart = PatternInts(44, LL(s.polygonCount) + 1);
    m.vertexPositions = PatternReals(45, 3LL * s.vertexCount);
    m.groupMembers = PatternInts(46, s.groupMemberCount);
    m.groupMemberStart = PatternInts(47, LL(s.groupCount) + 1);
    m.groupNames = PatternNames(48, s.groupCount, nl);
    // Five ints per vertex, two per polygon, and, further down, seven per boundary condition.
    m.vertexItems = PatternInts(50, 5LL * s.vertexCount);
    m.polygonElements = PatternInts(51, 2LL * s.polygonCount);
    m.elementLabelFlags = PatternInts(52, s.elementCount);
    m.nodeIds = PatternInts(53, s.nodeCount);
    m.elementIds = PatternInts(54, s.elementCount);
    m.elementCodes = PatternInts(55, s.elementCount);
    // From here the pattern arguments are small numbers (4 to 11), and several repeat; for
    // example, loadCaseNames and partAttributeRows both use 6.
    m.loadCaseIds = PatternInts(5, s.loadCaseCount);
    m.loadCaseNames = PatternNames(6, s.loadCaseCount, nl);
    m.secondListIds = PatternInts(9, s.secondListCount);
    m.secondListNames = PatternNames(10, s.secondListCount, nl);
    m.partNames = PatternNames(4, s.partCount, nl);
    m.partAttributeRows = PatternInts(6, LL(s.partCount) * s.partAttributeWidth);
    m.nodeExtras = PatternInts(7, s.nodeCount);
    m.extraList = PatternInts(8, s.extraCount);
    m.elementExtras = PatternInts(9, LL(s.elementCount) + 1);
    m.nodeSetMembers = PatternInts(6, s.nodeSetMemberCount);
    m.nodeSetIds = PatternInts(7, s.nodeSetCount);
    m.nodeSetStarts = PatternInts(8, LL(s.nodeSetCount) + 1);
    m.nodeSetNames = PatternNames(9, s.nodeSetCount, nl);
    m.boundaryConditions = PatternInts(11, 7LL * s.boundaryConditionCount);
    return LoadOutcome::Loaded;
}

// Claims any code that has canned data, except in a command-interpreter state.
bool MatchesCanned(const Session& session, int code) {
    return session.kind != SessionKind::Commands && Canned().count(code) != 0;
}

// The at() lookup relies on MatchesCanned having found the code. Steps run from 1 to the model's
// stepCount, or 1 to 1 when there is no model or it has no steps; with stepCount 0, only step 1
// passes.
int PrepareCanned(Session& session, const QueryRequest& request, PreparedData& out, CompanionError& error) {
    const CannedData& data = Canned().at(request.code);
    const int steps = session.model && session.model->stepCount > 0 ? session.model->stepCount : 1;
    if (request.step < 1 || request.step > steps) {
        error.status = kUnknownStep;
        error.text = "Step " + std::to_string(request.step) + " of code " + std::to_string(request.code) +
                     "; the file has steps 1 to " + std::to_string(steps);
        return error.status;
    }
    // Any type other than 2 or 3 goes to SetMixed; VornTestSetData stores only 2, 3 or 23, so that
    // is type 23.
    if (data.type == 2)
        out.SetReals(request.code, data.reals);
    else if (data.type == 3)
        out.SetChars(request.code, data.chars);
    else
        out.SetMixed(request.code, data.reals, data.chars);
    return kOk;
}

// Answers 0 for a code that has no canned data.
int PresentationCanned(const Session&, int code) {
    auto found = Canned().find(code);
    return found == Canned().end() ? 0 : found->second.presentation;
}

const QueryHandler cannedQuery{"canned test data", 0, MatchesCanned, PrepareCanned, PresentationCanned};

// Returns -1 for a null or unknown entry point or an nth below 1. The target is the entry's calls
// so far plus nth, so nth 1 hits the next call; after 5 calls, nth 2 targets call 7.
int Inject(const char* entry, int nth, const Injection& prototype) {
    if (!entry || !IsEntryPoint(entry) || nth < 1)
        return -1;
    Injection injection = prototype;
    injection.entry = entry;
    TestState& state = GetTestState();
    injection.callNumber = state.calls[injection.entry] + nth;
    state.injections.push_back(injection);
    return 0;
}

}  // namespace

extern "C" {

// Takes the same recursive lock as the other entry points, then drops every live state, the call
// log, injections, forced values, the synthetic model, the test loader and handler, and all canned
// data.
VORN_API void VornTestReset(void) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    Registry::Instance().ReleaseAll();
    GetTestState() = TestState();
    g_modelSet = false;
    g_shape = VornTestModelShape{};
    SetTestLoader(nullptr);
    SetTestQueryHandler(nullptr);
    Canned().clear();
}

// The log is copied into logCopy so the returned pointer stays valid while the log keeps growing,
// until the next VornTestCallLog or VornTestReset changes logCopy.
VORN_API const char* VornTestCallLog(void) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    TestState& state = GetTestState();
    state.logCopy = state.log;
    return state.logCopy.c_str();
}

VORN_API void VornTestClearCallLog(void) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    GetTestState().log.clear();
}

VORN_API int VornTestLiveStates(void) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    return Registry::Instance().LiveCount();
}

// Only negative statuses are accepted; a null message is stored as an empty one.
VORN_API int VornTestInjectFailure(const char* entry, int nth, int status, const char* message) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    // The calls without a status out cannot report a failure.
    if (status >= 0 || !entry || std::string(entry) == "VornSizeMessage" || std::string(entry) == "VornErrorMessage" ||
        std::string(entry) == "VornCommandsSize")
        return -1;
    Injection injection;
    injection.kind = Injection::Fail;
    injection.status = status;
    injection.message = message ? message : "";
    return Inject(entry, nth, injection);
}

// Records a ReplaceInt injection that sets the given argument position to value on the nth next
// call of the entry; the return value comes from Inject.
VORN_API int VornTestInjectCount(const char* entry, int nth, int argument, int value) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    Injection injection;
    injection.kind = Injection::ReplaceInt;
    injection.argument = argument;
    injection.value = value;
    return Inject(entry, nth, injection);
}

// Like VornTestInjectCount, but it replaces one entry, at index, of the array at the given
// argument position.
VORN_API int VornTestInjectArrayEntry(const char* entry, int nth, int argument, int index, double value) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    Injection injection;
    injection.kind = Injection::ReplaceEntry;
    injection.argument = argument;
    injection.index = index;
    injection.value = value;
    return Inject(entry, nth, injection);
}

// The flag stays set until VornTestReset; nothing here clears it again.
VORN_API void VornTestForceUnits(int units) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    GetTestState().unitsForced = true;
    GetTestState().forcedUnits = units;
}

VORN_API void VornTestForceVersion(int version) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    GetTestState().versionForced = true;
    GetTestState().forcedVersion = version;
}

// A null shape clears the model and removes the test loader; otherwise the shape is copied, so the
// caller's struct need not outlive the call.
VORN_API void VornTestSetModel(const VornTestModelShape* shape) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    g_modelSet = shape != nullptr;
    g_shape = shape ? *shape : VornTestModelShape{};
    SetTestLoader(shape ? LoadSynthetic : nullptr);
}

// Rejects any type but 2, 3 or 23, negative counts, a null pointer with a nonzero count, and a
// presentation outside 0 to 3, in each case with -1 and nothing stored.
VORN_API int VornTestSetData(int code, int type, const double* reals, int realCount, const char* chars, int charCount,
                             int presentation) {
    std::lock_guard<std::recursive_mutex> lock(LibraryLock());
    if ((type != 2 && type != 3 && type != 23) || realCount < 0 || charCount < 0 || (realCount > 0 && !reals) ||
        (charCount > 0 && !chars) || presentation < 0 || presentation > 3)
        return -1;
    CannedData data;
    data.type = type;
    // Reals are ignored for type 3 and characters for type 2, whatever counts are passed.
    if (type != 3 && realCount > 0)
        data.reals.assign(reals, reals + realCount);
    // Characters are copied by count, so the text may hold zeros and needs no terminator.
    if (type != 2 && charCount > 0)
        data.chars.assign(chars, static_cast<size_t>(charCount));
    data.presentation = presentation;
    Canned()[code] = data;
    // Every successful call installs the canned handler; only VornTestReset removes it.
    SetTestQueryHandler(&cannedQuery);
    return 0;
}

}  // extern "C"
