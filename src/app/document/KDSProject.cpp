/*
 * Opens a result or model file through the companion library (the Vorn calls), copies the model
 * into flat arrays, checks them and builds the database metadata; geometry and results are built
 * later, per state, on request. OpenRaf or OpenFem store the path and call Open, which runs
 * InitRaf or InitFem, then InitCommon, then BuildMetaData. Every library call shares m_workArea as
 * its integer and real work area and writes m_status, which CheckStatus turns into a document
 * error when negative. A failed Open ends in FreeModelArrays, which frees everything and calls
 * Reset. The library's numbers are mostly 1-based; the accessors return 0-based indices.
 */
#include "KDSProject.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "KDSBoundaryConditionList.h"
#include "VTOAlloc.h"
#include "KDSLabelManager.h"
#include "KDSNodeSetList.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTOInfoHandler.h"
#include "VTONodes.h"
#include "VornCompanion.h"

// Builds the error location from this source file, the function name the caller passes and the
// line where the macro appears, so each error names the step that failed.
#define KDS_LOC(function) VTErrorLocation(__FILE__, function, __LINE__)

namespace {

// The longest path handed to the library; a longer one is refused rather
// than cut.
const int kMaxPathLength = 4095;

// Category names, indexed by a result ID's category digit minus one. They name the tree nodes and
// are matched by FindResultIdByNames.
const char* const kCategoryNames[4] = {"GLOBAL", "BEAM", "SHELL", "IP-RESULTS"};
// Location names, indexed the same way by the location digit of a result ID.
const char* const kLocationNames[4] = {"NODE", "ELEMENT", "MISC", "VERIFY"};

template <class T>
void FreeArray(T*& p) {
    // The pointer is nulled together with the delete, so the field never keeps a freed address.
    delete[] p;
    p = nullptr;
}

// For AllocArray: an array the library fills in full before anything reads
// it is left unfilled, so that its pages are first written by the fetch (a
// model's node, element and vertex arrays are its largest).
constexpr bool kFilledByFetch = false;

// An array of n items, zero-filled unless `zeroFill` is false; null (and
// true) for n <= 0.
template <class T>
bool AllocArray(T*& p, int64_t n, bool zeroFill = true) {
    p = nullptr;
    if (n <= 0) return true;
    // Counts above INT_MAX are refused to match the int sizes used elsewhere. With std::nothrow, a
    // failed new gives null and the function returns false instead of throwing.
    if (n > INT_MAX) return false;
    p = new (std::nothrow) T[static_cast<size_t>(n)];
    if (!p) return false;
    // T() is zero for the int, double and char arrays allocated here, so this zero-fills them.
    if (zeroFill) std::fill(p, p + n, T());
    return true;
}

// A names array of n names: 2 * n * length bytes, the first n * length
// blanks and a zero after them.
bool AllocNames(char*& p, int64_t n, int64_t length) {
    p = nullptr;
    const int64_t used = n * length;
    if (used <= 0) return true;
    if (2 * used > INT_MAX) return false;
    // Example: 3 names of length 8 give 48 zeroed bytes. Bytes 0..23 become blanks and byte 24
    // stays 0, as does the rest. The size test is on the doubled count, the same product
    // CheckModelCounts checks.
    p = new (std::nothrow) char[static_cast<size_t>(2 * used)]();
    if (!p) return false;
    std::memset(p, ' ', static_cast<size_t>(used));
    p[used] = '\0';
    return true;
}

// Every product a model array is sized with fits in an int.
bool FitsInt(int64_t value) { return value >= 0 && value <= INT_MAX; }

// The first `length` characters (up to a zero byte) as a string.
VTString StringOf(const char* text, int length) {
    VTString s;
    s.Set(text, length);
    return s;
}

// Owns one int array for a scope and deletes it on every return. Ref hands out the pointer itself,
// so AllocArray can fill it in place. Copying is deleted so that two holders never delete the same
// array.
class ArrayHolder {
public:
    explicit ArrayHolder(int* p = nullptr) : m_p(p) {}
    ~ArrayHolder() { delete[] m_p; }
    ArrayHolder(const ArrayHolder&) = delete;
    ArrayHolder& operator=(const ArrayHolder&) = delete;
    int*& Ref() { return m_p; }

private:
    int* m_p;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction, reset and freeing
// ---------------------------------------------------------------------------

KDSProject::KDSProject() {
    // Reset runs first so that every array pointer starts null; the destructor's FreeModelArrays
    // then deletes only what was allocated.
    SetClassTag("KDSProject");
    SetID(PROJECT_DATABASE_ID);
    Reset();
}

KDSProject::~KDSProject() { FreeModelArrays(); }

// Sets every count to 0 and every array pointer to null without deleting anything. In this file it
// runs only at construction and as the last step of FreeModelArrays, after the arrays are freed.
void KDSProject::Reset() {
    m_workArea.Free();
    m_isOpen = false;
    m_status = 0;
    m_nodeCount = m_elementCount = m_groupCount = m_groupMemberCount = m_partCount = m_polygonCount = 0;
    m_vertexCount = m_polygonVertexCount = m_plotItemCount = m_plotItemWidth = m_verifyItemCount = 0;
    m_verifyItemWidth = m_resultEntryCount = m_resultEntryWidth = m_subResultCount = m_subResultWidth = 0;
    m_stepCount = m_nameLength = 0;
    m_loadCaseCount = m_secondListCount = m_partAttributeWidth = m_extraCount = 0;
    // Stays true until InitCommon finds a step count below 1; when it is false, BuildMetaData adds
    // no displacement or result trees.
    m_hasSteps = true;
    m_isResultFile = false;
    m_resultEntries = m_subResults = nullptr;
    m_resultEntryNames = m_subResultNames = nullptr;
    m_plotItems = nullptr;
    m_plotItemNames = nullptr;
    m_verifyItems = nullptr;
    m_verifyItemNames = nullptr;
    m_nodePositions = m_nodeLabelOffsets = m_elementPositions = m_elementLabelOffsets = nullptr;
    m_elementLabelFlags = m_elementCodes = m_nodeIds = m_elementIds = nullptr;
    m_partPolygons = m_partPolygonStart = m_polygonVertices = m_polygonVertexStart = nullptr;
    m_polygonElements = m_polygonPart = m_polygonPartElement = nullptr;
    m_vertexPositions = nullptr;
    m_vertexItems = m_groupMembers = m_groupMemberStart = nullptr;
    m_groupNames = nullptr;
    m_stepNumbers = nullptr;
    m_stepValues = nullptr;
    m_stepNames = nullptr;
    m_loadCaseIds = m_secondListIds = nullptr;
    m_loadCaseNames = m_secondListNames = m_partNames = nullptr;
    m_partAttributeRows = m_nodeExtras = m_extraList = m_elementExtras = nullptr;
    m_isStatic = false;
    m_modelFormat = 0;
    // -1 marks no step range. Open sets 1..n once states exist, and SetStepRange changes it.
    m_firstStep = m_lastStep = -1;
    m_pendingWorkSetElement = -1;
    m_labelManager = nullptr;
    m_boundaryConditions = nullptr;
    m_nodeSets = nullptr;
    m_nodeIdIndex.Clear();
    m_elementIdIndex.Clear();
    m_groupSetIdIndex.Clear();
    m_elementPolygons.Clear();
}

void KDSProject::FreeModelArrays() {
    // The base database is cleared first, then the work area and each model array, then the label
    // manager, boundary conditions and node sets. Reset comes last and nulls every pointer,
    // including the two deleted just before it.
    VTDatabase::Clear();
    m_workArea.Free();
    FreeArray(m_resultEntries);
    FreeArray(m_subResults);
    FreeArray(m_resultEntryNames);
    FreeArray(m_subResultNames);
    FreeArray(m_plotItems);
    FreeArray(m_plotItemNames);
    FreeArray(m_verifyItems);
    FreeArray(m_verifyItemNames);
    FreeArray(m_nodePositions);
    FreeArray(m_nodeLabelOffsets);
    FreeArray(m_elementPositions);
    FreeArray(m_elementLabelOffsets);
    FreeArray(m_elementLabelFlags);
    FreeArray(m_elementCodes);
    FreeArray(m_nodeIds);
    FreeArray(m_elementIds);
    FreeArray(m_partPolygons);
    FreeArray(m_partPolygonStart);
    FreeArray(m_polygonVertices);
    FreeArray(m_polygonVertexStart);
    FreeArray(m_polygonElements);
    FreeArray(m_polygonPart);
    FreeArray(m_polygonPartElement);
    FreeArray(m_vertexPositions);
    FreeArray(m_vertexItems);
    FreeArray(m_groupMembers);
    FreeArray(m_groupMemberStart);
    FreeArray(m_groupNames);
    FreeArray(m_stepNumbers);
    FreeArray(m_stepValues);
    FreeArray(m_stepNames);
    FreeArray(m_loadCaseIds);
    FreeArray(m_loadCaseNames);
    FreeArray(m_secondListIds);
    FreeArray(m_secondListNames);
    FreeArray(m_partNames);
    FreeArray(m_partAttributeRows);
    FreeArray(m_nodeExtras);
    FreeArray(m_extraList);
    FreeArray(m_elementExtras);
    m_eigenPeriods.Free();
    SetLabelManager(nullptr);
    delete m_boundaryConditions;
    delete m_nodeSets;
    m_partAttributes.clear();
    m_groupSetIds.Free();
    Reset();
}

bool KDSProject::IsOpen() { return m_isOpen; }

void KDSProject::Close() { Clear(); }

void KDSProject::Clear() { FreeModelArrays(); }

// The first stored path, which OpenRaf and OpenFem set; empty when no name is stored.
VTString KDSProject::GetFileName() const {
    const VTStringArray& names = GetFileNames();
    return names.GetNumItems() > 0 ? VTString(names[0]) : VTString("");
}

// Names are fixed-width blocks of m_nameLength bytes: with length 8, index 2 reads bytes 16..23,
// and runs of white space are then simplified. The result is empty for a null array, a negative
// index or a name length below 1.
VTString KDSProject::GetName(const char* names, int index) const {
    if (!names || index < 0 || m_nameLength < 1) return VTString("");
    VTString name = StringOf(names + static_cast<size_t>(index) * static_cast<size_t>(m_nameLength), m_nameLength);
    name.SimplifyWhiteSpace();
    return name;
}

// Position is 1-based over the metadata's states. With 3 states, position 3 gives the third
// state's ID, while 0 or 4 give -1, as does a missing metadata object or state record.
int KDSProject::GetStateIdAt(int position) const {
    const int n = m_pMetaData ? m_pMetaData->m_apStateInfo.GetNumItems() : 0;
    if (position < 1 || position > n) return -1;
    const VTDataStateInfo* info = m_pMetaData->m_apStateInfo[position - 1];
    return info ? info->GetID() : -1;
}

// -1 stands for the first step in `first` and the last step in `last`, and 0 is refused. With 10
// states, (-1, -1) sets 1..10 and (3, -1) sets 3..10, while (5, 2) and (2, 11) are refused and
// leave the range unchanged.
bool KDSProject::SetStepRange(int first, int last) {
    const int n = m_pMetaData ? m_pMetaData->m_apStateInfo.GetNumItems() : 0;
    if (n < 1 || first == 0 || first < -1) return false;
    if (last == -1) last = n;
    if (last < 1) return false;
    if (first == -1) first = 1;
    if (first < 1 || first > last || last > n) return false;
    m_firstStep = first;
    m_lastStep = last;
    return true;
}

// Turns the status left by the last library call into a document error with the library's own
// text. The message size is asked first, then a buffer of that size is filled and its trailing
// blanks are trimmed. Without a work area, without a message length, or when the buffer cannot be
// allocated, only the status number is reported.
bool KDSProject::ReportVornError(const VTString& location) {
    int status = m_status;
    // m_status goes back to 0 at once, so a later CheckStatus does not report the same failure
    // again.
    m_status = 0;
    int* iwa = m_workArea.GetBuffer();
    int length = 0;
    if (iwa) VornSizeMessage(iwa, &length, &status);
    if (iwa && length >= 1) {
        char* buffer = new (std::nothrow) char[static_cast<size_t>(length)]();
        if (buffer) {
            int flag = 0;
            VornErrorMessage(iwa, buffer, length, &flag, &status);
            VTString text = StringOf(buffer, length);
            delete[] buffer;
            text.TrimRight();
            return SetError(location, 1001, "Error %d, Flag %d: %s", status, flag, text.GetStr());
        }
    }
    return SetError(location, 1001, "Error %d: No message", status);
}

// A negative status is a library failure; zero and positive values pass. `function` and `line`
// come from the caller, so the error points at the failing call.
bool KDSProject::CheckStatus(const char* function, int line) {
    if (m_status >= 0) return true;
    return ReportVornError(VTErrorLocation(__FILE__, function, line));
}

// Warnings are kept in order in m_openWarnings, which Open empties at its start, and are also
// posted to the info handler.
void KDSProject::Warn(const VTString& text) {
    m_openWarnings.Set(m_openWarnings.GetNumItems(), text);
    VTInfoHandler::Post(GetInfoHandler(), 10, text);
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

bool KDSProject::OpenRaf(const VTString& path, VTErrorBase* errorHolder) {
    // Result files go through InitRaf and model files (OpenFem) through InitFem; either way the
    // path becomes the only stored file name.
    VTStringArray names;
    names.Set(0, path);
    SetFileNames(names);
    return Open(errorHolder, false);
}

bool KDSProject::OpenFem(const VTString& path, VTErrorBase* errorHolder) {
    VTStringArray names;
    names.Set(0, path);
    SetFileNames(names);
    return Open(errorHolder, true);
}

bool KDSProject::Open(VTErrorBase* errorHolder, bool modelFile) {
    // Warnings from an earlier open are dropped, so the list belongs to this file only.
    m_openWarnings.Free();
    // Any failure hands the error over and leaves the document cleared.
    auto fail = [&]() {
        VTError error;
        if (GetError(error, true) && errorHolder)
            errorHolder->SetErrorText(VTErrorLocation(error.GetFile().GetStr(), error.GetFunction().GetStr(),
                                                      error.GetLine()),
                                      error.GetCode(), error.GetMessage());
        // Freeing after the error is handed over leaves no half-built arrays or metadata from the
        // failed step.
        FreeModelArrays();
        return false;
    };
    // The order matters: InitCommon uses the work area the Init call sized, and BuildMetaData
    // reads the arrays InitCommon fetched.
    if (!(modelFile ? InitFem() : InitRaf())) return fail();
    if (!InitCommon()) return fail();
    if (!BuildMetaData()) return fail();
    // After a successful open the step range covers every state; it stays -1 when there are none.
    const int states = m_pMetaData ? m_pMetaData->m_apStateInfo.GetNumItems() : 0;
    m_firstStep = states > 0 ? 1 : -1;
    m_lastStep = states > 0 ? states : -1;
    m_isOpen = true;
    return true;
}

namespace {

// The path as the library gets it: all its bytes, or false when too long.
bool PathForLibrary(const VTString& path, int& length) {
    // Only the length is checked; the library receives the string together with this length. A
    // 5000-character path is refused, with both numbers in the error text.
    length = path.GetLength();
    return length <= kMaxPathLength;
}

}  // namespace

// Opens a result file with a small work area. The library answers how many units it needs, the
// area grows when that is more, and VornResizeIwa tells the library the new size.
bool KDSProject::InitRaf() {
    const char* const function = "KDSProject::InitRaf";
    int units = 5;
    if (!m_workArea.Resize(units)) return SetAllocError(KDS_LOC(function));
    const VTString path = GetFileName();
    int length = 0;
    if (!PathForLibrary(path, length))
        return SetError(KDS_LOC(function), 1004, "The file name is too long (%d characters; at most %d)", length,
                        kMaxPathLength);
    int* iwa = m_workArea.GetBuffer();
    int needed = 0;
    // The same buffer serves as both the integer and the real work area.
    VornOpenRaf(iwa, reinterpret_cast<double*>(iwa), &units, path.GetStr(), length, &needed, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // A need of 0 or less is refused as an error rather than taken as a fit.
    if (needed <= 0)
        return SetError(KDS_LOC(function), 1007, "The library asks for %d work-area units", needed);
    if (needed > units) {
        if (!m_workArea.Resize(needed)) return SetAllocError(KDS_LOC(function));
        VornResizeIwa(m_workArea.GetBuffer(), &needed, &m_status);
        if (!CheckStatus(function, __LINE__)) return false;
    }
    // Marks the document as a result file; InitFem never sets this flag.
    m_isResultFile = true;
    return true;
}

// Opens a model file, starting from KDSModelWorkAreaUnits units. Unlike InitRaf, the area is
// resized to the library's answer whenever it differs, so it can also shrink. The model format is
// asked for afterwards.
bool KDSProject::InitFem() {
    const char* const function = "KDSProject::InitFem";
    int units = KDSModelWorkAreaUnits;
    if (!m_workArea.Resize(units)) return SetAllocError(KDS_LOC(function));
    const VTString path = GetFileName();
    int length = 0;
    if (!PathForLibrary(path, length))
        return SetError(KDS_LOC(function), 1004, "The file name is too long (%d characters; at most %d)", length,
                        kMaxPathLength);
    int* iwa = m_workArea.GetBuffer();
    const int lengthPlusOne = length + 1;
    const int mode = 1;
    int needed = 0;
    VornOpenFem(iwa, reinterpret_cast<double*>(iwa), &units, path.GetStr(), length, &lengthPlusOne, &mode, &needed,
                &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (needed <= 0)
        return SetError(KDS_LOC(function), 1007, "The library asks for %d work-area units", needed);
    if (needed != units) {
        if (!m_workArea.Resize(needed)) return SetAllocError(KDS_LOC(function));
        VornResizeIwa(m_workArea.GetBuffer(), &needed, &m_status);
        if (!CheckStatus(function, __LINE__)) return false;
    }
    int format = 0;
    VornWhatModelFormat(m_workArea.GetBuffer(), &format, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // Library formats 1..5 are stored shifted up by one, so format 3 becomes 4. Any other answer
    // stores 1 and fails the open with code 1109 and no text.
    if (format >= 1 && format <= 5) {
        m_modelFormat = format + 1;
        return true;
    }
    m_modelFormat = 1;
    return SetErrorText(KDS_LOC(function), 1109, VTString(""));
}

// Checks the counts that VornSizeModel, VornSizeModel2 and VornSizeModel3 reported before anything
// is allocated from them. No count may be negative, the name length must be at least 1, row widths
// must cover the columns later code reads, and every array size must fit in an int.
bool KDSProject::CheckModelCounts() {
    const char* const function = "KDSProject::CheckModelCounts";
    struct Count {
        const char* name;
        int value;
    };
    const Count counts[] = {{"group count", m_groupCount},
                            {"group member count", m_groupMemberCount},
                            {"plot item count", m_plotItemCount},
                            {"plot item width", m_plotItemWidth},
                            {"verification item count", m_verifyItemCount},
                            {"verification item width", m_verifyItemWidth},
                            {"result entry count", m_resultEntryCount},
                            {"result entry width", m_resultEntryWidth},
                            {"sub-result count", m_subResultCount},
                            {"sub-result width", m_subResultWidth},
                            {"step count", m_stepCount},
                            {"load case count", m_loadCaseCount},
                            {"second list count", m_secondListCount},
                            {"part attribute width", m_partAttributeWidth},
                            {"extra count", m_extraCount}};
    for (const Count& c : counts)
        if (c.value < 0) return SetError(KDS_LOC(function), 1007, "The model's %s is %d", c.name, c.value);
    if (m_nameLength < 1) return SetError(KDS_LOC(function), 1007, "The model's name length is %d", m_nameLength);
    // A result entry row needs columns 0..4. Column 5, read when an entry has sub-results, is
    // checked row by row in CheckModelArrays.
    if (m_resultEntryCount > 0 && m_resultEntryWidth < 5)
        return SetError(KDS_LOC(function), 1007, "The result entries have %d integers each (at least 5)",
                        m_resultEntryWidth);
    if (m_subResultCount > 0 && m_subResultWidth < 1)
        return SetError(KDS_LOC(function), 1007, "The sub-results have %d integers each (at least 1)",
                        m_subResultWidth);
    // Plot and verification rows hold a parameter count in column 1, so two columns are the
    // minimum.
    if (m_plotItemCount > 0 && m_plotItemWidth < 2)
        return SetError(KDS_LOC(function), 1007, "The plot items have %d integers each (at least 2)",
                        m_plotItemWidth);
    if (m_verifyItemCount > 0 && m_verifyItemWidth < 2)
        return SetError(KDS_LOC(function), 1007, "The verification items have %d integers each (at least 2)",
                        m_verifyItemWidth);
    // InitPartAttributes reads columns 0..6 of each part row.
    if (m_partAttributeWidth < 7)
        return SetError(KDS_LOC(function), 1007, "The part attribute rows have %d integers each (at least 7)",
                        m_partAttributeWidth);
    const int64_t nameLength = m_nameLength;
    // With no steps, one step is still allocated (the static case), so the sizes use at least 1.
    const int steps = m_stepCount > 0 ? m_stepCount : 1;
    struct Size {
        const char* name;
        int64_t value;
    };
    // Sizes are computed as 64-bit products, so an overflow shows up as too large instead of
    // wrapping. For example, a name length of 80 and 20,000,000 parts give 3,200,000,000 name
    // bytes, which is above INT_MAX, so the open fails. Name arrays count twice, as AllocNames
    // allocates them.
    const Size sizes[] = {
        {"result entries", int64_t(m_resultEntryCount) * m_resultEntryWidth},
        {"sub-results", int64_t(m_subResultCount) * m_subResultWidth},
        {"plot items", int64_t(m_plotItemCount) * m_plotItemWidth},
        {"verification items", int64_t(m_verifyItemCount) * m_verifyItemWidth},
        {"node positions", 3 * int64_t(m_nodeCount)},
        {"element positions", 3 * int64_t(m_elementCount)},
        {"element extras", int64_t(m_elementCount) + 1},
        {"polygon elements", 2 * int64_t(m_polygonCount)},
        {"polygon vertex starts", int64_t(m_polygonCount) + 1},
        {"part polygon starts", int64_t(m_partCount) + 1},
        {"group member starts", int64_t(m_groupCount) + 1},
        {"vertex positions", 3 * int64_t(m_vertexCount)},
        {"vertex items", 5 * int64_t(m_vertexCount)},
        {"step numbers", 2 * int64_t(steps)},
        {"part attribute rows", int64_t(m_partCount) * m_partAttributeWidth},
        {"result entry names", 2 * nameLength * m_resultEntryCount},
        {"sub-result names", 2 * nameLength * m_subResultCount},
        {"plot item names", 2 * nameLength * m_plotItemCount},
        {"verification item names", 2 * nameLength * m_verifyItemCount},
        {"group names", 2 * nameLength * m_groupCount},
        {"step names", 2 * nameLength * steps},
        {"load case names", 2 * nameLength * m_loadCaseCount},
        {"second list names", 2 * nameLength * m_secondListCount},
        {"part names", 2 * nameLength * m_partCount},
    };
    for (const Size& s : sizes)
        if (!FitsInt(s.value)) return SetError(KDS_LOC(function), 1007, "The model's %s are too large", s.name);
    return true;
}

// Allocates every model array from the checked counts. The && chain stops at the first failure and
// leaves the arrays made so far in place; Open's failure path frees them through FreeModelArrays.
// Start arrays get one more slot than runs, positions get three values per item and vertex items
// get five.
bool KDSProject::AllocateModelArrays() {
    const int64_t len = m_nameLength;
    const int steps = m_stepCount > 0 ? m_stepCount : 1;
    return AllocArray(m_resultEntries, int64_t(m_resultEntryCount) * m_resultEntryWidth) &&
           AllocArray(m_subResults, int64_t(m_subResultCount) * m_subResultWidth) &&
           AllocNames(m_resultEntryNames, m_resultEntryCount, len) &&
           AllocNames(m_subResultNames, m_subResultCount, len) &&
           AllocArray(m_plotItems, int64_t(m_plotItemCount) * m_plotItemWidth) &&
           AllocNames(m_plotItemNames, m_plotItemCount, len) &&
           AllocArray(m_verifyItems, int64_t(m_verifyItemCount) * m_verifyItemWidth) &&
           AllocNames(m_verifyItemNames, m_verifyItemCount, len) &&
           AllocArray(m_nodePositions, 3 * int64_t(m_nodeCount), kFilledByFetch) &&
           AllocArray(m_nodeLabelOffsets, m_nodeCount, kFilledByFetch) &&
           AllocArray(m_elementPositions, 3 * int64_t(m_elementCount), kFilledByFetch) &&
           AllocArray(m_elementLabelOffsets, m_elementCount, kFilledByFetch) &&
           AllocArray(m_elementLabelFlags, m_elementCount, kFilledByFetch) &&
           AllocArray(m_elementCodes, m_elementCount, kFilledByFetch) &&
           AllocArray(m_nodeIds, m_nodeCount, kFilledByFetch) &&
           AllocArray(m_elementIds, m_elementCount, kFilledByFetch) && AllocArray(m_partPolygons, m_polygonCount) &&
           AllocArray(m_partPolygonStart, int64_t(m_partCount) + 1) &&
           AllocArray(m_polygonVertices, m_polygonVertexCount) &&
           AllocArray(m_polygonVertexStart, int64_t(m_polygonCount) + 1) &&
           AllocArray(m_polygonElements, 2 * int64_t(m_polygonCount)) &&
           AllocArray(m_polygonPart, m_polygonCount) && AllocArray(m_polygonPartElement, m_polygonCount) &&
           AllocArray(m_vertexPositions, 3 * int64_t(m_vertexCount), kFilledByFetch) &&
           AllocArray(m_vertexItems, 5 * int64_t(m_vertexCount), kFilledByFetch) &&
           AllocArray(m_groupMembers, m_groupMemberCount) &&
           AllocArray(m_groupMemberStart, int64_t(m_groupCount) + 1) && AllocNames(m_groupNames, m_groupCount, len) &&
           AllocArray(m_stepNumbers, 2 * int64_t(steps)) && AllocArray(m_stepValues, steps) &&
           AllocNames(m_stepNames, steps, len) && AllocArray(m_loadCaseIds, m_loadCaseCount) &&
           AllocNames(m_loadCaseNames, m_loadCaseCount, len) && AllocArray(m_secondListIds, m_secondListCount) &&
           AllocNames(m_secondListNames, m_secondListCount, len) && AllocArray(m_partNames, m_partCount * len) &&
           AllocArray(m_partAttributeRows, int64_t(m_partCount) * m_partAttributeWidth) &&
           AllocArray(m_nodeExtras, m_nodeCount, kFilledByFetch) && AllocArray(m_extraList, m_extraCount) &&
           AllocArray(m_elementExtras, int64_t(m_elementCount) + 1, kFilledByFetch);
}

namespace {

// A 1-based start array of `count` runs over a list of `listCount` items:
// from 1, non-decreasing (increasing when every run must hold an item), ending
// one past the list.
bool StartsValid(const int* starts, int count, int listCount, bool nonEmptyRuns) {
    // Example: 2 runs over 5 items with starts {1, 3, 6} are valid, with run 0 holding items 1..2
    // and run 1 items 3..5. {1, 3, 3} fails the end check, and with nonEmptyRuns, {1, 1, 6} fails
    // because run 0 is empty.
    if (!starts || starts[0] != 1 || starts[count] != listCount + 1) return false;
    for (int i = 0; i < count; ++i) {
        if (starts[i + 1] < starts[i]) return false;
        if (nonEmptyRuns && starts[i + 1] == starts[i]) return false;
    }
    return true;
}

// Every entry i * stride + offset (i < count) within low..high (or equal to
// `allowed`).
bool EntriesIn(const int* values, int count, int stride, int offset, int low, int high, int allowed = INT_MIN) {
    // With stride 5 and offset 1, this walks the second integer of each 5-integer vertex item.
    for (int i = 0; i < count; ++i) {
        const int v = values[static_cast<size_t>(i) * stride + offset];
        if (v != allowed && (v < low || v > high)) return false;
    }
    return true;
}

}  // namespace

// Checks the fetched arrays before any code indexes with them. It covers the three start arrays,
// the 1-based numbers in the item arrays against their counts, and the per-row counts of result
// entries, plot items and verification items against the row widths. Any failure fails the open.
bool KDSProject::CheckModelArrays() {
    const char* const function = "KDSProject::CheckModelArrays";
    auto bad = [&](const char* name) {
        return SetError(KDS_LOC(function), 1007, "The model array %s is not consistent", name);
    };
    if (!StartsValid(m_partPolygonStart, m_partCount, m_polygonCount, false)) return bad("of part polygon starts");
    if (!StartsValid(m_polygonVertexStart, m_polygonCount, m_polygonVertexCount, true))
        return bad("of polygon vertex starts");
    if (!StartsValid(m_groupMemberStart, m_groupCount, m_groupMemberCount, false))
        return bad("of group member starts");
    if (!EntriesIn(m_partPolygons, m_polygonCount, 1, 0, 1, m_polygonCount)) return bad("of part polygons");
    if (!EntriesIn(m_polygonVertices, m_polygonVertexCount, 1, 0, 1, m_vertexCount))
        return bad("of polygon vertices");
    // A polygon's element number may be -1, meaning no model element; RotateAlternateQuads and the
    // element lookups skip such polygons.
    if (!EntriesIn(m_polygonElements, m_polygonCount, 2, 0, 1, m_elementCount, -1)) return bad("of polygon elements");
    if (!EntriesIn(m_vertexItems, m_vertexCount, 5, 0, 1, m_nodeCount)) return bad("of vertex items (nodes)");
    if (!EntriesIn(m_vertexItems, m_vertexCount, 5, 1, 1, m_elementCount)) return bad("of vertex items (elements)");
    if (!EntriesIn(m_groupMembers, m_groupMemberCount, 1, 0, 1, m_elementCount)) return bad("of group members");
    // Columns 3 and 4 must not be negative. When an entry has sub-results (column 3 at least 1),
    // column 5 is the first sub-result number and the run must end within the sub-results: a first
    // number of 4 with a count of 3 needs at least 6 sub-results. Without sub-results, 5 plus
    // column 4 must fit within the row width.
    for (int i = 0; i < m_resultEntryCount; ++i) {
        const int* row = m_resultEntries + static_cast<size_t>(i) * m_resultEntryWidth;
        if (row[3] < 0 || row[4] < 0) return bad("of result entries");
        if (row[3] >= 1) {
            if (m_resultEntryWidth < 6) return bad("of result entries");
            if (row[5] < 1 || int64_t(row[5]) + row[3] - 1 > m_subResultCount) return bad("of result entries");
        } else if (5 + int64_t(row[4]) > m_resultEntryWidth) {
            return bad("of result entries");
        }
    }
    // Column 1 of each row is its parameter count, and the parameters after the first two columns
    // must fit in the row: a width of 6 allows up to 4.
    for (int i = 0; i < m_plotItemCount; ++i) {
        const int parameters = m_plotItems[static_cast<size_t>(i) * m_plotItemWidth + 1];
        if (parameters < 0 || 2 + int64_t(parameters) > m_plotItemWidth) return bad("of plot items");
    }
    for (int i = 0; i < m_verifyItemCount; ++i) {
        const int parameters = m_verifyItems[static_cast<size_t>(i) * m_verifyItemWidth + 1];
        if (parameters < 0 || 2 + int64_t(parameters) > m_verifyItemWidth) return bad("of verification items");
    }
    return true;
}

// Sizes, checks, allocates and fetches the model, then fills in the rest: part attributes, steps,
// node sets and boundary conditions. The work area must already have been sized by InitRaf or
// InitFem.
bool KDSProject::InitCommon() {
    const char* const function = "KDSProject::InitCommon";
    int* iwa = m_workArea.GetBuffer();
    double* rwa = reinterpret_cast<double*>(iwa);
    VornInitiate(iwa, rwa, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    VornSizeModel(iwa, &m_nodeCount, &m_elementCount, &m_groupCount, &m_groupMemberCount, &m_partCount, &m_polygonCount,
                  &m_vertexCount, &m_polygonVertexCount, &m_plotItemCount, &m_plotItemWidth, &m_verifyItemCount,
                  &m_verifyItemWidth, &m_resultEntryCount, &m_resultEntryWidth, &m_subResultCount, &m_subResultWidth,
                  &m_stepCount, &m_nameLength, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    VornSizeModel2(iwa, &m_loadCaseCount, &m_secondListCount, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    VornSizeModel3(iwa, &m_partAttributeWidth, &m_extraCount, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // A model needs at least one node, element, part, polygon, vertex and polygon vertex;
    // otherwise it fails with code 1006 and no text.
    if (m_nodeCount < 1 || m_elementCount < 1 || m_partCount < 1 || m_polygonCount < 1 || m_vertexCount < 1 ||
        m_polygonVertexCount < 1)
        return SetErrorText(KDS_LOC(function), 1006, VTString(""));
    if (!CheckModelCounts()) return false;
    // From here on, a missing step count means the single static step written below.
    if (m_stepCount < 1) m_hasSteps = false;
    if (!AllocateModelArrays()) return SetAllocError(KDS_LOC(function));

    const int len = m_nameLength;
    // Each name buffer is passed with its used length, the name length times the count, which is
    // the half AllocNames blanked.
    VornGetModel(iwa, rwa, &m_nodeCount, &m_elementCount, &m_groupCount, &m_groupMemberCount, &m_partCount,
                 &m_polygonCount, &m_vertexCount, &m_polygonVertexCount, &m_plotItemCount, &m_plotItemWidth,
                 &m_verifyItemCount, &m_verifyItemWidth, &m_resultEntryCount, &m_resultEntryWidth, &m_subResultCount,
                 &m_subResultWidth, &m_nameLength, &m_stepCount, m_resultEntries, m_subResults, m_resultEntryNames,
                 len * m_resultEntryCount, m_subResultNames, len * m_subResultCount, m_plotItems, m_plotItemNames,
                 len * m_plotItemCount, m_verifyItems, m_verifyItemNames, len * m_verifyItemCount, m_stepNumbers,
                 m_stepValues, m_stepNames, len * m_stepCount, m_nodePositions, m_nodeLabelOffsets,
                 m_elementPositions, m_elementLabelOffsets, m_partPolygons, m_partPolygonStart, m_polygonVertices,
                 m_polygonVertexStart, m_vertexPositions, m_groupMembers, m_groupMemberStart, m_groupNames,
                 len * m_groupCount, m_vertexItems, m_polygonElements, m_elementLabelFlags, m_nodeIds, m_elementIds,
                 m_elementCodes, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // The arrays are checked right after the fetch, before the later fetches or any accessor index
    // with them.
    if (!CheckModelArrays()) return false;

    VornGetModel2(iwa, rwa, &m_nameLength, &m_loadCaseCount, m_loadCaseIds, m_loadCaseNames, len * m_loadCaseCount,
                  &m_secondListCount, m_secondListIds, m_secondListNames, len * m_secondListCount, &m_status);
    if (m_status < 0) {
        // The load cases are not needed to show the model: a warning, and the
        // error does not stay in the document to hide later ones.
        ReportVornError(KDS_LOC(function));
        // ReportVornError has also set m_status back to 0, so VornGetModel3 below is checked on
        // its own status.
        VTError error;
        GetError(error, true);
        Warn(VTStringFormat("Could not read the load cases: %s", error.GetMessage().GetStr()));
    }

    VornGetModel3(iwa, rwa, &m_nameLength, m_partNames, len * m_partCount, m_partAttributeRows, m_nodeExtras,
                  m_extraList, m_elementExtras, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;

    // With no steps, one step is written here: numbers 1 and 1, value 0 and the name "Static
    // case".
    if (!m_hasSteps) {
        m_stepNumbers[0] = 1;
        m_stepNumbers[1] = 1;
        m_stepValues[0] = 0.0;
        static const char kStatic[] = "Static case";
        // The name is cut to the name length, so with length 8 it becomes "Static c". The
        // terminating zero at index n stays inside the 2 * length bytes that AllocNames gave.
        const int n = len < static_cast<int>(sizeof(kStatic) - 1) ? len : static_cast<int>(sizeof(kStatic) - 1);
        std::memcpy(m_stepNames, kStatic, static_cast<size_t>(n));
        m_stepNames[n] = '\0';
        m_isStatic = true;
    } else {
        // A run whose last step value is below 1e-12 also counts as static. Eigenperiods are read
        // only when steps exist.
        m_isStatic = m_stepValues[m_stepCount - 1] < 1e-12;
        if (!BuildEigenPeriodsArray()) return false;
        if (!CheckStatus(function, __LINE__)) return false;
    }
    // Part attributes come after VornGetModel3, which fills the rows they are read from.
    if (!InitPartAttributes()) return false;
    return DiscoverAndLoadModel4Data_BoundaryConditions_NodeSets();
}

// Fills one display record per part from the fetched part rows. A bad_alloc from the vector
// becomes the document's allocation error.
bool KDSProject::InitPartAttributes() {
    try {
        m_partAttributes.assign(static_cast<size_t>(m_partCount), KDSPartAttributes());
    } catch (const std::bad_alloc&) {
        return SetAllocError(KDS_LOC("KDSProject::InitPartAttributes"));
    }
    for (int i = 0; i < m_partCount; ++i) {
        const int* row = m_partAttributeRows + static_cast<size_t>(i) * m_partAttributeWidth;
        KDSPartAttributes& a = m_partAttributes[static_cast<size_t>(i)];
        // Row columns are 0 visible, 1 alpha, 2..4 red, green and blue in the low byte, 5 fringes
        // and 6 smooth. Example: column 3 holding 215 gives 215 / 255 = 0.843137, and column 2
        // holding 511 keeps only its low byte, 255, which gives 1.0.
        a.m_red = static_cast<float>(row[2] & 0xff) / 255.0f;
        a.m_green = static_cast<float>(row[3] & 0xff) / 255.0f;
        a.m_blue = static_cast<float>(row[4] & 0xff) / 255.0f;
        a.m_alpha = static_cast<uint8_t>(row[1] & 0xff);
        a.m_visible = row[0] != 0;
        a.m_fringes = row[5] != 0;
        a.m_smooth = row[6] != 0;
    }
    return true;
}

// Reads the node sets and boundary conditions in four steps: sizes, range checks, one fetch into
// scratch arrays, then conversion. A KDSBoundaryConditionList or KDSNodeSetList is created only
// when it has entries, so either may stay null.
bool KDSProject::DiscoverAndLoadModel4Data_BoundaryConditions_NodeSets() {
    const char* const function = "KDSProject::DiscoverAndLoadModel4Data_BoundaryConditions_NodeSets";
    int* iwa = m_workArea.GetBuffer();
    int setCount = 0, memberCount = 0, conditionCount = 0;
    VornSizeModel4(iwa, &setCount, &memberCount, &conditionCount, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (setCount < 0 || memberCount < 0 || conditionCount < 0)
        return SetError(KDS_LOC(function), 1007, "The model reports %d node sets, %d members, %d conditions", setCount,
                        memberCount, conditionCount);
    // Each condition is 7 integers, a node number followed by six codes. The products are checked
    // in 64 bits before allocation.
    if (!FitsInt(7 * int64_t(conditionCount)) || !FitsInt(int64_t(m_nameLength) * setCount) ||
        !FitsInt(int64_t(setCount) + 1))
        return SetError(KDS_LOC(function), 1007, "The model's node sets or boundary conditions are too large");
    // The int scratch arrays are held by ArrayHolder and freed on every return. The name array is
    // a char array and is deleted by hand on each path below.
    ArrayHolder members, ids, starts, values;
    char* names = nullptr;
    if (!AllocArray(members.Ref(), memberCount) || !AllocArray(ids.Ref(), setCount) ||
        !AllocArray(starts.Ref(), int64_t(setCount) + 1) || !AllocArray(values.Ref(), 7 * int64_t(conditionCount)) ||
        !AllocArray(names, int64_t(m_nameLength) * setCount)) {
        delete[] names;
        return SetAllocError(KDS_LOC(function));
    }
    // The library receives the total number of condition integers, not the condition count.
    const int valueCount = 7 * conditionCount;
    VornGetModel4(iwa, reinterpret_cast<double*>(iwa), &setCount, &memberCount, &valueCount, members.Ref(),
                  ids.Ref(), starts.Ref(), names, m_nameLength * setCount, values.Ref(), &m_status);
    if (!CheckStatus(function, __LINE__)) {
        delete[] names;
        return false;
    }
    // The set arrays are checked only when there are sets, since they are only read then.
    if (setCount > 0 && (!StartsValid(starts.Ref(), setCount, memberCount, false) ||
                         !EntriesIn(members.Ref(), memberCount, 1, 0, 1, m_nodeCount))) {
        delete[] names;
        return SetError(KDS_LOC(function), 1007, "The model array %s is not consistent", "of node sets");
    }
    // Column 0 of each condition is a 1-based node number and must lie within the nodes, because
    // it indexes m_nodeIds below.
    if (conditionCount > 0 && !EntriesIn(values.Ref(), conditionCount, 7, 0, 1, m_nodeCount)) {
        delete[] names;
        return SetError(KDS_LOC(function), 1007, "The model array %s is not consistent", "of boundary conditions");
    }
    bool ok = true;
    try {
        if (conditionCount > 0) {
            m_boundaryConditions = new KDSBoundaryConditionList();
            for (int c = 0; c < conditionCount; ++c) {
                const int* v = values.Ref() + 7 * c;
                KDSBoundaryCondition condition;
                // Each condition is stored both as a 0-based node index and as the node's ID.
                condition.nodeIndex = v[0] - 1;
                condition.nodeId = m_nodeIds[v[0] - 1];
                for (int k = 0; k < 6; ++k) condition.codes[k] = v[1 + k];
                m_boundaryConditions->Append(condition);
            }
        }
        if (setCount > 0) {
            m_nodeSets = new KDSNodeSetList();
            for (int s = 0; s < setCount; ++s) {
                KDSNodeSetList::NodeSet& set = m_nodeSets->Append(ids.Ref()[s]);
                // Each name block is m_nameLength bytes, of which the first m_nameLength - 1 are
                // read; with a name length of 1, the set gets an empty name.
                const int nameChars = m_nameLength - 1;
                if (nameChars > 0) {
                    set.name = StringOf(names + static_cast<size_t>(s) * m_nameLength, nameChars);
                    set.name.SimplifyWhiteSpace();
                } else {
                    set.name = VTString("");
                }
                // Starts are 1-based: starts {1, 4, 4} give set 0 members 0..2 and set 1 none. The
                // member node numbers are stored 0-based.
                for (int k = starts.Ref()[s] - 1; k <= starts.Ref()[s + 1] - 2; ++k)
                    set.nodes.push_back(members.Ref()[k] - 1);
            }
        }
    } catch (const std::bad_alloc&) {
        ok = SetAllocError(KDS_LOC(function));
    }
    delete[] names;
    return ok;
}

// ---------------------------------------------------------------------------
// Eigenperiods
// ---------------------------------------------------------------------------

bool KDSProject::BuildEigenPeriodsArray() {
    // Runs library request 123 for step 1 with no parameters, then asks the size and type of its
    // answer. An answer with no values leaves the list empty and succeeds, while any type other
    // than 2 is an error. The values arrive as doubles and are kept as floats.
    const char* const function = "KDSProject::BuildEigenPeriodsArray";
    m_eigenPeriods.Free();
    int* iwa = m_workArea.GetBuffer();
    double* rwa = reinterpret_cast<double*>(iwa);
    const int code = 123, step = 1, intCount = 0, realCount = 0;
    int intParameters[10] = {0};
    double realParameters[10] = {0.0};
    VornExecute(iwa, rwa, &code, &step, intParameters, &intCount, realParameters, &realCount, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (count < 1) return true;
    if (type != 2) return SetError(KDS_LOC(function), 1007, "Expected type 2, got %d.", type);
    double* values = nullptr;
    if (!AllocArray(values, count)) return SetAllocError(KDS_LOC(function));
    VornGetFloat(iwa, rwa, &code, &count, values, &m_status);
    // On failure the scratch values are deleted before the library error is reported.
    if (m_status < 0) {
        delete[] values;
        m_eigenPeriods.Free();
        return ReportVornError(KDS_LOC(function));
    }
    // Each Set is checked; a failed allocation or Set empties the list and fails.
    bool ok = m_eigenPeriods.Alloc(count);
    for (int i = 0; ok && i < count; ++i) ok = m_eigenPeriods.Set(i, static_cast<float>(values[i]));
    delete[] values;
    if (!ok) {
        m_eigenPeriods.Free();
        return SetAllocError(KDS_LOC(function));
    }
    return true;
}

// False when there are no periods. Otherwise it copies them and gives true when the copy holds
// every period.
bool KDSProject::GetEigenPeriods(VTFloatArray& periods) const {
    if (m_eigenPeriods.GetNumItems() < 1) return false;
    periods = m_eigenPeriods;
    return periods.GetNumItems() == m_eigenPeriods.GetNumItems();
}

// Mode is 1-based, so mode 1 is the first period. Mode 0, or one past the count, gives false and
// leaves `period` unchanged.
bool KDSProject::GetEigenPeriod(float& period, int mode) const {
    if (mode < 1 || mode > m_eigenPeriods.GetNumItems()) return false;
    period = m_eigenPeriods[mode - 1];
    return true;
}

// ---------------------------------------------------------------------------
// Surface geometry and element codes
// ---------------------------------------------------------------------------

void KDSProject::DecodeElementCode(int code, int* endCount, int* tensDigit, int* pointCount, int* sectionCount) {
    // Example: code 20513 gives endCount 3 (the last digit), tensDigit 1, pointCount 2 (from the
    // ten-thousands up) and sectionCount 5 (the hundreds and thousands). With no points, as in
    // 513, the sections are code / 100, here 5. Null outputs are skipped.
    if (endCount) *endCount = code % 10;
    if (tensDigit) *tensDigit = (code % 100) / 10;
    const int points = code / 10000;
    if (pointCount) *pointCount = points;
    if (sectionCount) *sectionCount = points == 0 ? code / 100 : (code % 10000) / 100;
}

namespace {

// Releases a part under construction and its pieces on every early return.
struct PartPieces {
    VTDataFEMPart* part = nullptr;
    VTNodes* nodes = nullptr;
    VTDataFEMElements* elements = nullptr;
    // Counted adds a reference at creation and this destructor releases each piece, so every exit
    // from a loop iteration gives back the creation references, whether the part was finished or
    // not.
    ~PartPieces() {
        VTRefCountClass::Release(part);
        VTRefCountClass::Release(nodes);
        VTRefCountClass::Release(elements);
    }
    template <class T>
    static T* Counted(T* object) {
        VTRefCountClass::AddRef(object);
        return object;
    }
};

}  // namespace

// Builds the surface geometry (ID 1) from the fetched arrays. It makes one part per model part and
// one element per polygon, with nodes only for the vertices each part uses. On any failure the
// geometry is deleted and null is returned with an allocation error set. It also fills
// m_polygonPart and m_polygonPartElement with each polygon's part and element position.
VTDataFEMGeometry* KDSProject::BuildGeometry() {
    const char* const function = "KDSProject::BuildGeometry";
    // The element polygons of the sets are made anew for the new geometry.
    m_elementPolygons.Clear();
    VTDataFEMGeometry* geometry = VTNew<VTDataFEMGeometry>();
    if (!geometry) {
        SetAllocError(KDS_LOC(function));
        return nullptr;
    }
    // Uncounted until the caller takes it: on failure it is deleted here.
    geometry->SetID(1);
    // vertexMap gives each model vertex's node index in the part being built, or -1 while that
    // part has none for it.
    int* vertexMap = nullptr;
    if (!AllocArray(vertexMap, m_vertexCount)) {
        delete geometry;
        SetAllocError(KDS_LOC(function));
        return nullptr;
    }
    for (int v = 0; v < m_vertexCount; ++v) vertexMap[v] = -1;
    bool ok = true;
    for (int i = 0; ok && i < m_partCount; ++i) {
        // Part i owns positions m_partPolygonStart[i] - 1 up to m_partPolygonStart[i + 1] - 2 of
        // m_partPolygons; starts {1, 4} give d = 3 polygons from position 0.
        const int first = m_partPolygonStart[i] - 1;
        const int d = m_partPolygonStart[i + 1] - 1 - first;
        PartPieces pieces;
        pieces.part = PartPieces::Counted(VTNew<VTDataFEMPart>());
        pieces.nodes = PartPieces::Counted(VTNew<VTNodes>(false, true));
        pieces.elements = PartPieces::Counted(VTNew<VTDataFEMElements>());
        // The nodes need both their coordinate and source-index arrays, and 4 * d must fit in an
        // int because it is the connect count allocated below.
        ok = pieces.part && pieces.nodes && pieces.nodes->GetCoordinates() && pieces.nodes->GetSourceIndices() &&
             pieces.elements && FitsInt(4 * int64_t(d));
        // Room for four connects per polygon is allocated; after the loop the connects are trimmed
        // to those written.
        if (ok && d > 0) ok = pieces.elements->Allocate(d, 4 * d, true, false, false, 1, true);
        // Room for the part's nodes at once (at most four per polygon, at
        // most every vertex): grown node by node, a big part's arrays would be
        // copied again every thousand nodes.
        if (ok && d > 0) {
            // Example: 1000 polygons in a model of 2500 vertices reserve 2500 node slots.
            const int room = std::min(4 * d, m_vertexCount);
            VTVectorArray* positions = pieces.nodes->GetCoordinates();
            VTIntArray* sources = pieces.nodes->GetSourceIndices();
            ok = positions->Resize(room, positions->GetGrowBy(), false) &&
                 sources->Resize(room, sources->GetGrowBy(), false);
        }
        int written = 0;
        int* types = ok && d > 0 ? pieces.elements->GetElementTypeArray() : nullptr;
        for (int k = 0; ok && k < d; ++k) {
            // p is 0-based, while the vertex start s stays 1-based and is offset where it is used.
            const int p = m_partPolygons[first + k] - 1;
            const int s = m_polygonVertexStart[p];
            const int size = m_polygonVertexStart[p + 1] - s;
            int type = VT_ELEMENT_BEAM, nodeCount = 2;
            // Four vertices make a quad and three a triangle; any other size makes a 2-node beam.
            if (size == 4) {
                type = VT_ELEMENT_QUAD;
                nodeCount = 4;
            } else if (size == 3) {
                type = VT_ELEMENT_TRIANGLE;
                nodeCount = 3;
            }
            // A polygon of one vertex has no second node: its beam runs from
            // the vertex to itself.
            pieces.elements->GetElementStarts()[k] = written;
            types[k] = type;
            pieces.elements->SetProperty(0, k, p);
            m_polygonPart[p] = i;
            m_polygonPartElement[p] = k;
            for (int n = 0; ok && n < nodeCount; ++n) {
                // Takes the n-th vertex, repeating the last one when the polygon has fewer than
                // nodeCount. Size 1 gives vertex 0 twice, and size 5 gives a beam through its
                // first two vertices.
                const int vertex = m_polygonVertices[s - 1 + (n < size ? n : size - 1)] - 1;
                // A vertex shared by several polygons of the part becomes one node, and its
                // position is narrowed from double to float.
                if (vertexMap[vertex] < 0) {
                    const double* xyz = m_vertexPositions + 3 * static_cast<size_t>(vertex);
                    const int index = pieces.nodes->AddNode(
                        VTVector(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])),
                        -1, vertex);
                    // AddNode reports failure with a negative index, which ends the build.
                    if (index < 0) ok = false;
                    vertexMap[vertex] = index;
                }
                if (ok) pieces.elements->GetConnects()[written++] = vertexMap[vertex];
            }
        }
        // Back to -1 for the next part: only the vertices this part used.
        if (const VTIntArray* sources = pieces.nodes ? pieces.nodes->GetSourceIndices() : nullptr)
            for (int n = 0; n < sources->GetNumItems(); ++n) vertexMap[(*sources)[n]] = -1;
        if (ok && d > 0) {
            pieces.elements->InvalidateFaceNodeOffsets();
            // The connects shrink to the count written, since beams and triangles use fewer than
            // the four reserved per polygon.
            ok = pieces.elements->GetConnects().Resize(written, -1, true);
        }
        if (ok) {
            // RotateAlternateQuads reads property 0, which was set above to each element's polygon
            // index.
            RotateAlternateQuads(pieces.elements);
            // Part IDs are 1-based, matching the part infos that BuildMetaData made.
            pieces.part->SetID(i + 1);
            pieces.part->SetNodes(pieces.nodes);
            pieces.part->SetElements(pieces.elements);
            // Every element end has a vertex of its own; the vertices of one
            // analysis node are one point of the surface for its edges, so
            // the outline is the border of the part, not of each element.
            ok = SetEdgeNodeKeys(pieces.part) && geometry->AddPart(pieces.part) >= 0;
        }
    }
    // vertexMap is freed on success and failure alike; a failed geometry is deleted whole.
    delete[] vertexMap;
    if (!ok) {
        delete geometry;
        SetAllocError(KDS_LOC(function));
        return nullptr;
    }
    return geometry;
}

// Gives each node of the part a key for building its outline. With no source indices or vertex
// items, nothing is set and the call succeeds; only a failed allocation gives false.
bool KDSProject::SetEdgeNodeKeys(VTDataFEMPart* part) const {
    const VTNodes* nodes = part ? part->GetNodes() : nullptr;
    const VTIntArray* sources = nodes ? nodes->GetSourceIndices() : nullptr;
    if (!sources || !m_vertexItems) return true;
    const int count = sources->GetNumItems();
    VTIntArray* keys = VTNew<VTIntArray>();
    if (!keys || (count > 0 && !keys->Alloc(count, -1, true))) {
        delete keys;
        return false;
    }
    // Example: a vertex with node 12 gets key 12, while vertex 7 without a node gets -9 and vertex
    // 0 gets -2, so no negative key is -1 or equals a node index.
    for (int n = 0; n < count; ++n) {
        const int vertex = (*sources)[n];
        const int node = vertex >= 0 && vertex < m_vertexCount ? GetVertexNodeIndex(vertex) : -1;
        // A vertex without a node of the model is a point of its own.
        (*keys)[n] = node >= 0 ? node : -2 - vertex;
    }
    part->SetEdgeNodeKeys(keys);
    return true;
}

// Scans the part's elements in order. When a quad's polygon has a model element whose code % 100
// is 13, it collects the following quads of that same model element. For a run of exactly 16,
// every second quad (run positions 1, 3, ..., 15) is rotated by one corner, so nodes (a, b, c, d)
// become (b, c, d, a). Runs of other lengths are left as they are.
void KDSProject::RotateAlternateQuads(VTDataFEMElements* elements) {
    if (!elements) return;
    const int count = elements->GetNumElements();
    const VTIntArray* property = elements->GetPropertyArray(0);
    if (!property) return;
    auto polygonOf = [&](int e) { return (*property)[e]; };
    int e = 0;
    while (e < count) {
        const int p = polygonOf(e);
        const int element = m_polygonElements[2 * p];
        const int code = m_polygonElements[2 * p + 1];
        // Non-quads, quads without a model element and quads with other codes are skipped one at a
        // time.
        if (elements->GetElementType(e) != VT_ELEMENT_QUAD || element == -1 || code % 100 != 13) {
            ++e;
            continue;
        }
        // A qualifying quad in the last position cannot start a run of 16, so the scan ends.
        if (e == count - 1) break;
        int end = e + 1;
        while (end < count && elements->GetElementType(end) == VT_ELEMENT_QUAD &&
               m_polygonElements[2 * polygonOf(end)] == element)
            ++end;
        if (end - e == 16) {
            // q starts one after the run start and steps by two, so 8 of the 16 quads are rotated.
            for (int q = e + 1; q < end; q += 2) {
                int* nodes = elements->GetElementNodes(q);
                const int firstNode = nodes[0];
                nodes[0] = nodes[1];
                nodes[1] = nodes[2];
                nodes[2] = nodes[3];
                nodes[3] = firstNode;
            }
        }
        e = end;
    }
}

// Reads the vertex's five-integer item: node number, element number, element end, point and
// section. It gives the node and element as 0-based indices and IDs and decodes the polygon's
// element code into the four code outputs. Any output may be null. It gives false only for an
// out-of-range vertex or polygon, or a missing vertex array.
bool KDSProject::GetSurfaceItemInfo(int vertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex,
                                    int* elementId, int* elementEnd, int* endCount, int* tensDigit, int* pointCount,
                                    int* sectionCount, int* point, int* section) const {
    if (vertex < 0 || vertex >= m_vertexCount || polygon < 0 || polygon >= m_polygonCount || !m_vertexItems)
        return false;
    const int* item = m_vertexItems + 5 * static_cast<size_t>(vertex);
    if (nodeIndex) *nodeIndex = item[0] - 1;
    // The IDs are -1 when the ID arrays are missing.
    if (nodeId) *nodeId = m_nodeIds ? m_nodeIds[item[0] - 1] : -1;
    if (elementIndex) *elementIndex = item[1] - 1;
    if (elementId) *elementId = m_elementIds ? m_elementIds[item[1] - 1] : -1;
    if (elementEnd) *elementEnd = item[2];
    DecodeElementCode(m_polygonElements[2 * polygon + 1], endCount, tensDigit, pointCount, sectionCount);
    if (point) *point = item[3];
    if (section) *section = item[4];
    return true;
}

int KDSProject::GetNodeIndex(int nodeId) const { return m_nodeIdIndex.Find(m_nodeIds, m_nodeCount, nodeId); }

int KDSProject::GetElementIndex(int elementId) const {
    return m_elementIdIndex.Find(m_elementIds, m_elementCount, elementId);
}

// Both this and GetElementIntegrationInfo decode the element's code. They give false for a missing
// code array or an index outside 0..count - 1.
bool KDSProject::GetElementEndCount(int elementIndex, int* tensDigit, int* endCount) const {
    if (!m_elementCodes || elementIndex < 0 || elementIndex >= m_elementCount) return false;
    DecodeElementCode(m_elementCodes[elementIndex], endCount, tensDigit, nullptr, nullptr);
    return true;
}

bool KDSProject::GetElementIntegrationInfo(int elementIndex, int* sectionCount, int* pointCount) const {
    if (!m_elementCodes || elementIndex < 0 || elementIndex >= m_elementCount) return false;
    DecodeElementCode(m_elementCodes[elementIndex], nullptr, nullptr, pointCount, sectionCount);
    return true;
}

// Element numbers are the 1-based numbers stored in m_polygonElements. Each call empties the list
// first and scans every polygon.
void KDSProject::GetElementPolygons(int elementNumber, VTIntArray& polygons) const {
    polygons.Free();
    for (int p = 0; m_polygonElements && p < m_polygonCount; ++p)
        if (m_polygonElements[2 * p] == elementNumber) polygons.Add(p);
}

// Lists every polygon of the given polygon's element, the given one included; the list is empty
// for an out-of-range polygon.
void KDSProject::GetPolygonsOfSameElement(int polygon, VTIntArray& polygons) const {
    polygons.Free();
    if (!m_polygonElements || polygon < 0 || polygon >= m_polygonCount) return;
    GetElementPolygons(m_polygonElements[2 * polygon], polygons);
}

// Maps element positions within a part to 0-based model polygon indices. A position is the 0-based
// order of the part's polygons, as BuildGeometry numbered the part's elements. The output is sized
// to the input.
void KDSProject::GetPolygonsOfPartElements(int part, const VTIntArray& elements, VTIntArray& polygons) const {
    const int n = elements.GetNumItems();
    if (n == 0 || !m_partPolygonStart || !m_partPolygons || part < 0 || part >= m_partCount) return;
    if (!polygons.Alloc(n, -1, true)) return;
    // An element outside the part's run of polygons has none (-1).
    const int start = m_partPolygonStart[part];
    const int count = m_partPolygonStart[part + 1] - start;
    // Example: for a part with start 4 and count 3, element 2 maps to m_partPolygons[5] - 1 and
    // element 3 to -1.
    for (int i = 0; i < n; ++i)
        polygons[i] = elements[i] >= 0 && elements[i] < count ? m_partPolygons[start - 1 + elements[i]] - 1 : -1;
}

// Gives the 1-based part ID of the element's first polygon, or -1 when no polygon has the element.
// m_polygonPart is filled by BuildGeometry, so the answer follows the last geometry built.
int KDSProject::GetElementPartId(int elementNumber) const {
    for (int p = 0; m_polygonElements && p < m_polygonCount; ++p)
        if (m_polygonElements[2 * p] == elementNumber) return m_polygonPart[p] + 1;
    return -1;
}

// The group numbers are simply 1..m_groupCount; with no groups the list is empty and the result
// false.
bool KDSProject::GetElementGroupNumbers(VTIntArray& groups) const {
    groups.Free();
    if (m_groupCount < 1) return false;
    for (int g = 1; g <= m_groupCount; ++g) groups.Add(g);
    return true;
}

// The group's 1-based member element numbers are returned as 0-based element indices. An empty
// group succeeds with an empty list.
bool KDSProject::GetGroupElements(VTIntArray& elements, int group) const {
    elements.Free();
    if (!m_groupMemberStart || !m_groupMembers || group < 0 || group >= m_groupCount) return false;
    const int first = m_groupMemberStart[group] - 1;
    const int count = m_groupMemberStart[group + 1] - 1 - first;
    if (count <= 0) return true;
    if (!elements.Alloc(count, -1, true)) return false;
    for (int k = 0; k < count; ++k) elements[k] = m_groupMembers[first + k] - 1;
    return true;
}

// Counts the polygons of every element in the group. Example: members 3 and 5, with element 3 on
// two polygons and element 5 on one, give 3. A table indexed by element number (slot 0 unused)
// makes this one pass over the polygons.
int KDSProject::GetGroupPolygonCount(int group) const {
    if (!m_groupMemberStart || !m_groupMembers || group < 0 || group >= m_groupCount) return 0;
    const int first = m_groupMemberStart[group] - 1;
    const int last = m_groupMemberStart[group + 1] - 1;
    if (last <= first) return 0;
    // Polygons per element number, counted once over all polygons.
    int* perElement = nullptr;
    // When the table cannot be allocated, the count is made by scanning all polygons for each
    // member instead.
    if (!AllocArray(perElement, int64_t(m_elementCount) + 1)) {
        int count = 0;
        for (int k = first; k < last; ++k)
            for (int p = 0; p < m_polygonCount; ++p)
                if (m_polygonElements[2 * p] == m_groupMembers[k]) ++count;
        return count;
    }
    for (int p = 0; p < m_polygonCount; ++p) {
        const int element = m_polygonElements[2 * p];
        if (element >= 1 && element <= m_elementCount) ++perElement[element];
    }
    int64_t count = 0;
    for (int k = first; k < last; ++k) {
        const int member = m_groupMembers[k];
        if (member >= 1 && member <= m_elementCount) count += perElement[member];
    }
    delete[] perElement;
    // The 64-bit sum is capped at INT_MAX.
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// ---------------------------------------------------------------------------
// Result identifiers and metadata
// ---------------------------------------------------------------------------

void KDSProject::DecodeResultId(int id, int* category, int* location, int* entry, int* subResult) {
    // Result IDs hold the category in the ten-millions, the location in the millions, the entry in
    // the thousands and the sub-result in the last three digits. Example: 23004002 gives category
    // 2, location 3, entry 4 and sub-result 2.
    if (category) *category = id / 10000000;
    if (location) *location = (id % 10000000) / 1000000;
    if (entry) *entry = (id % 1000000) / 1000;
    if (subResult) *subResult = id % 1000;
}

// Example: 23004002 gives "BEAM MISC", and the name of entry 4 followed by that of sub-result 2. A
// sub-result of 0, or one beyond the count, keeps the entry name alone. The result is false for
// digits out of range or an entry beyond the entries.
bool KDSProject::GetResultNames(int id, VTString& categoryText, VTString& entryText) const {
    int category = 0, location = 0, entry = 0, subResult = 0;
    DecodeResultId(id, &category, &location, &entry, &subResult);
    if (category < 1 || category > 4 || location < 1 || location > 4 || entry < 1 || entry > m_resultEntryCount)
        return false;
    categoryText.Format("%s %s", kCategoryNames[category - 1], kLocationNames[location - 1]);
    entryText = GetName(m_resultEntryNames, entry - 1);
    if (subResult >= 1 && subResult <= m_subResultCount) {
        const VTString subName = GetName(m_subResultNames, subResult - 1);
        entryText = VTStringFormat("%s %s", entryText.GetStr(), subName.GetStr());
    }
    return true;
}

// Asks the library for the presentation format of the entry's code, which is column 0 of its row.
// Formats 1..3 are returned as they are. Anything else, a bad ID, a missing work area or a library
// error gives 0. BuildMetaData files format 1 as scalar and 2 or 3 as vector.
int KDSProject::GetResultKind(int id) {
    int category = 0, location = 0, entry = 0;
    DecodeResultId(id, &category, &location, &entry, nullptr);
    if (category < 1 || category > 4 || location < 1 || location > 4 || entry < 1 || entry > m_resultEntryCount ||
        !m_workArea.GetBuffer())
        return 0;
    const int code = m_resultEntries[static_cast<size_t>(entry - 1) * m_resultEntryWidth];
    int format = 0;
    VornWhatPresentationFormat(m_workArea.GetBuffer(), &code, &format, &m_status);
    if (m_status < 0) {
        ReportVornError(KDS_LOC("KDSProject::GetResultKind"));
        return 0;
    }
    return format >= 1 && format <= 3 ? format : 0;
}

// Builds a result ID from text, taking the first category, location, entry and sub-result name
// that contains the given text. An entry with sub-results needs a sub-result text that matches one
// of them; otherwise the ID stays the entry's group ID and is refused. The ID is returned only
// when it names a non-group scalar result in the metadata. A blank category, location or entry
// text gives -1.
int KDSProject::FindResultIdByNames(const VTString& categoryText, const VTString& locationText,
                                    const VTString& entryText, const VTString& subResultText) {
    if (categoryText.IsBlank() || locationText.IsBlank() || entryText.IsBlank()) return -1;
    auto contains = [](const VTString& name, const VTString& text) {
        return name.Find(text, 0, true, false) >= 0;
    };
    int category = 0, location = 0, entry = 0;
    for (int c = 0; c < 4 && !category; ++c)
        if (contains(kCategoryNames[c], categoryText)) category = c + 1;
    for (int l = 0; l < 4 && !location; ++l)
        if (contains(kLocationNames[l], locationText)) location = l + 1;
    for (int e = 0; e < m_resultEntryCount && !entry; ++e)
        if (contains(GetName(m_resultEntryNames, e), entryText)) entry = e + 1;
    if (!category || !location || !entry) return -1;
    const int* row = m_resultEntries + static_cast<size_t>(entry - 1) * m_resultEntryWidth;
    int subResult = 0;
    if (row[3] >= 1) {
        if (subResultText.IsBlank()) return -1;
        // Sub-result numbers run from column 5 for as many as column 3 says, and they are 1-based.
        for (int s = row[5]; s < row[5] + row[3]; ++s)
            if (contains(GetName(m_subResultNames, s - 1), subResultText)) {
                subResult = s;
                break;
            }
    }
    // Composed as DecodeResultId reads it: category 2, location 3, entry 4 and sub-result 2 give
    // 23004002.
    int id = category * 10000000 + location * 1000000;
    if (entry <= 999) id += entry * 1000;
    if (subResult > 0) id += subResult;
    const VTDataResultInfo* info = m_pMetaData ? m_pMetaData->m_apScalarInfo.FindByID(id) : nullptr;
    return info && !info->m_bGroup ? id : -1;
}

namespace {

// Appends a record to a metadata list; false (the record deleted) when the
// list cannot grow.
template <class List, class Record>
bool Append(List& list, Record* record) {
    // The record is deleted when the list refuses it, so callers only need to report the error. A
    // null record, from a failed VTNew, also gives false.
    if (!record) return false;
    if (list.Add(record) < 0) {
        delete record;
        return false;
    }
    return true;
}

// Every result node gets mapping 1. The type and group flag come from the caller: type 0 in the
// scalar tree, 1 in the vector tree and 2 for displacements.
VTDataResultInfo* NewResultInfo(int id, int parent, bool group, const VTString& name, int type) {
    VTDataResultInfo* info = VTNew<VTDataResultInfo>();
    if (!info) return nullptr;
    info->m_iID = id;
    info->m_iParentID = parent;
    info->m_bGroup = group;
    info->m_sName = name;
    info->m_resultType = type;
    info->m_iMapping = 1;
    return info;
}

}  // namespace

// Fills the metadata: one model, and one geometry (ID 1) with a part info per part. It adds a
// state per step and, when steps exist, a displacement entry and the scalar and vector result
// trees. It ends with a set info per element group. Every record goes through Append, so a failed
// allocation fails the open.
bool KDSProject::BuildMetaData() {
    const char* const function = "KDSProject::BuildMetaData";
    VTDatabaseMetaData* meta = m_pMetaData;
    if (!meta) return SetAllocError(KDS_LOC(function));

    VTDataFEMModelInfo* modelInfo = VTNew<VTDataFEMModelInfo>();
    if (modelInfo) {
        modelInfo->m_iID = 1;
        modelInfo->m_sName = "Pelar model";
        modelInfo->m_bReadFromInterface = true;
    }
    if (!Append(meta->m_apFEMModelInfo, modelInfo)) return SetAllocError(KDS_LOC(function));

    VTDataFEMGeometryInfo* geometryInfo = VTNew<VTDataFEMGeometryInfo>();
    if (!geometryInfo || !geometryInfo->m_iID.Add(1)) {
        delete geometryInfo;
        return SetAllocError(KDS_LOC(function));
    }
    geometryInfo->m_sName = "Pelar surface geometry";
    geometryInfo->m_sDescription = "Pelar surface geometry visualization model";
    if (!Append(meta->m_apFEMGeometryInfo, geometryInfo)) return SetAllocError(KDS_LOC(function));
    // Part IDs i + 1 match the ones BuildGeometry gives its parts.
    for (int i = 0; i < m_partCount; ++i) {
        VTDataFEMPartInfo* part = VTNew<VTDataFEMPartInfo>();
        if (part) {
            part->m_iID = i + 1;
            part->m_sName = GetPartName(i);
            part->m_sDescription.Format("Part # %d, ID %d", i + 1, i + 1);
        }
        if (!Append(geometryInfo->m_apPartInfo, part)) return SetAllocError(KDS_LOC(function));
    }

    // A run without steps still gets one state, the static step.
    const int steps = m_stepCount > 0 ? m_stepCount : 1;
    for (int s = 0; s < steps; ++s) {
        VTDataStateInfo* state = VTNew<VTDataStateInfo>();
        if (state) {
            state->m_iID = s + 1;
            state->m_iParentID = -1;
            state->m_bGroup = false;
            // State names join the step name and its two step numbers, for example "Static case 1
            // / 1 " for the static step.
            state->m_sName.Format("%s %d / %d ", GetName(m_stepNames, s).GetStr(), m_stepNumbers[2 * s],
                                  m_stepNumbers[2 * s + 1]);
            // Static states get FLT_MAX as reference value and state type 3; other states use the
            // step value and type 0.
            if (m_isStatic) {
                state->m_fRefValue = FLT_MAX;
                state->m_iStateType = 3;
            } else {
                state->m_fRefValue = static_cast<float>(m_stepValues[s]);
                state->m_iStateType = 0;
            }
        }
        if (!Append(meta->m_apStateInfo, state)) return SetAllocError(KDS_LOC(function));
    }

    if (m_hasSteps) {
        // Displacements get the fixed ID 1, which AddState then finds in m_apDisplacementInfo.
        if (!Append(meta->m_apDisplacementInfo, NewResultInfo(1, -1, false, "Displacements", 2)))
            return SetAllocError(KDS_LOC(function));
        // The presentation format of every entry, asked once.
        VTIntArray formats;
        // Formats are asked once per entry here, before the two tree passes that both read them; a
        // library error fails the open.
        for (int e = 0; e < m_resultEntryCount; ++e) {
            const int code = m_resultEntries[static_cast<size_t>(e) * m_resultEntryWidth];
            int format = 0;
            VornWhatPresentationFormat(m_workArea.GetBuffer(), &code, &format, &m_status);
            if (!CheckStatus(function, __LINE__)) return false;
            if (!formats.Add(format)) return SetAllocError(KDS_LOC(function));
        }
        // An entry whose digits or numbers do not make a valid identifier is
        // left out with a warning.
        VTIntArray usable;
        for (int e = 0; e < m_resultEntryCount; ++e) {
            const int* row = m_resultEntries + static_cast<size_t>(e) * m_resultEntryWidth;
            const int category = row[2] / 10, location = row[2] % 10;
            // An entry is usable when column 2 splits into category and location digits of 1..4,
            // its number is at most 999 and its last sub-result number is at most 999. This keeps
            // each field of the result ID within its own digits. Example: column 2 holding 25
            // gives location 5, so the entry is left out with a warning.
            bool ok = row[2] >= 0 && category >= 1 && category <= 4 && location >= 1 && location <= 4 && e + 1 <= 999;
            if (ok && row[3] >= 1 && int64_t(row[5]) + row[3] - 1 > 999) ok = false;
            if (!ok)
                Warn(VTStringFormat("Result \"%s\" left out: its identifier would be invalid (digits %d, entry %d)",
                                    GetName(m_resultEntryNames, e).GetStr(), row[2], e + 1));
            if (!usable.Add(ok ? 1 : 0)) return SetAllocError(KDS_LOC(function));
        }
        // Pass 0 builds the scalar tree from format 1 entries and pass 1 the vector tree from
        // formats 2 and 3. Category and location nodes are made the first time an entry needs
        // them.
        for (int tree = 0; tree < 2; ++tree) {
            VTDataResultInfoINPArray& list = tree == 0 ? meta->m_apScalarInfo : meta->m_apVectorInfo;
            const int type = tree == 0 ? 0 : 1;
            for (int e = 0; e < m_resultEntryCount; ++e) {
                const bool wanted = tree == 0 ? formats[e] == 1 : (formats[e] == 2 || formats[e] == 3);
                if (!wanted || !usable[e]) continue;
                const int* row = m_resultEntries + static_cast<size_t>(e) * m_resultEntryWidth;
                const int category = row[2] / 10, location = row[2] % 10;
                const int categoryId = category * 10000000;
                const int locationId = categoryId + location * 1000000;
                if (!list.FindByID(categoryId)) {
                    VTString name = kCategoryNames[category - 1];
                    // Vector category nodes get names like "BEAM VECTOR".
                    if (tree == 1) name = VTStringFormat("%s VECTOR", name.GetStr());
                    if (!Append(list, NewResultInfo(categoryId, -1, true, name, type)))
                        return SetAllocError(KDS_LOC(function));
                }
                if (!list.FindByID(locationId) &&
                    !Append(list, NewResultInfo(locationId, categoryId, true, kLocationNames[location - 1], type)))
                    return SetAllocError(KDS_LOC(function));
                // Example: entry 4 with column 2 holding 23 and sub-results 2 and 3 adds nodes
                // 20000000 and 23000000, group 23004000, and leaves 23004002 and 23004003.
                const int entryId = locationId + (e + 1) * 1000;
                const bool group = row[3] >= 1;
                if (!Append(list, NewResultInfo(entryId, locationId, group, GetName(m_resultEntryNames, e), type)))
                    return SetAllocError(KDS_LOC(function));
                for (int s = 0; group && s < row[3]; ++s) {
                    const int number = row[5] + s;
                    if (!Append(list, NewResultInfo(entryId + number, entryId, false,
                                                    GetName(m_subResultNames, number - 1), type)))
                        return SetAllocError(KDS_LOC(function));
                }
            }
        }
    }

    // One set per element group. The first word of the group name, read as a decimal integer, is
    // the set ID, or 0 when it is not a number. The text after the character that ends the word
    // becomes the set's name and description.
    m_groupSetIds.Free();
    m_groupSetIdIndex.Clear();
    if (m_groupCount > 0 && !m_groupSetIds.Alloc(m_groupCount)) return SetAllocError(KDS_LOC(function));
    for (int g = 0; g < m_groupCount; ++g) {
        const VTString name = GetName(m_groupNames, g);
        const char* text = name.GetStr();
        int at = 0;
        while (text[at] == ' ' || text[at] == '\t') ++at;
        // Example: "12, deck plates" gives ID 12 and name " deck plates", while "upper deck" gives
        // ID 0 and name "deck".
        const int wordStart = at;
        while (text[at] && text[at] != ' ' && text[at] != '\t' && text[at] != ',') ++at;
        const VTString word = StringOf(text + wordStart, at - wordStart);
        char* end = nullptr;
        long value = strtol(word.GetStr(), &end, 10);
        // A value outside the int range also gives 0.
        const int setId = (end == word.GetStr() || value < INT_MIN || value > INT_MAX) ? 0 : static_cast<int>(value);
        const VTString rest = text[at] ? VTString(text + at + 1) : VTString("");
        VTDataSetInfo* set = VTNew<VTDataSetInfo>();
        if (set) {
            set->m_iID = setId;
            set->m_sName = rest;
            set->m_sDescription = rest;
            set->m_type = 4;
            // The set's item count is its polygon count, not its element count.
            set->m_iNumItems = GetGroupPolygonCount(g);
        }
        if (!Append(meta->m_apSetInfo, set)) return SetAllocError(KDS_LOC(function));
        // m_groupSetIds keeps each group's set ID in group order.
        if (!m_groupSetIds.Add(setId)) return SetAllocError(KDS_LOC(function));
    }
    return true;
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------

bool KDSProject::AddState(int stateID, const VTStateLoadRequest& request, bool reload, VTProgress* progress) {
    (void)progress;
    // Loads a state on demand. The state and its model (ID 1) are created on first use. The
    // geometry is built once and reused unless `reload` is set. Each requested result is built
    // unless it is already held; with `reload`, every requested result is rebuilt and replaces the
    // one held.
    const char* const function = "KDSProject::AddState";
    // Only states that the metadata lists can be loaded.
    if (!m_pMetaData || !m_pMetaData->m_apStateInfo.FindByID(stateID))
        return SetErrorText(KDS_LOC(function), 1505, VTString(""));

    VTDataState* state = GetStateByID(stateID);
    if (!state) {
        state = VTNew<VTDataState>();
        if (!state) return SetAllocError(KDS_LOC(function));
        state->SetID(stateID);
        if (m_apStates.Add(state) < 0) {
            delete state;
            return SetAllocError(KDS_LOC(function));
        }
        DebugMessage("Adding a new state with id: %d", stateID);
    }
    VTDataFEMModel* model = state->GetModelByID(1);
    if (!model) {
        model = VTNew<VTDataFEMModel>();
        if (!model) return SetAllocError(KDS_LOC(function));
        model->SetID(1);
        if (state->AddModel(model) < 0) {
            delete model;
            return SetAllocError(KDS_LOC(function));
        }
    }

    if (!model->GetGeometry() || reload) {
        // Without `reload`, a geometry with ID 1 that is already built is reused instead of being
        // built again.
        VTDataFEMGeometry* shared = reload ? nullptr : FindGeometry(1);
        if (shared) {
            model->SetGeometry(shared);
            DebugMessage("Geometry reused from another state. GeoID: %d", 1);
        } else {
            VTDataFEMGeometry* geometry = BuildGeometry();
            if (!geometry) return SetError(KDS_LOC(function), 1501, "%s", "Error building geometry");
            model->SetGeometry(geometry);
            DebugMessage("Geometry loaded from raf. GeoID: %d", geometry->GetID());
        }
    }
    VTDataFEMGeometry* geometry = model->GetGeometry();

    // Scalars.
    for (int i = 0; request.pScalarResultIDs && i < request.pScalarResultIDs->GetNumItems(); ++i) {
        // Negative result IDs are skipped. An ID missing from the scalar tree fails the whole
        // call, and results added before it stay in place.
        const VTResultID id = request.pScalarResultIDs->Get(i);
        if (id.resultID < 0) continue;
        if (!m_pMetaData->m_apScalarInfo.FindByID(id.resultID))
            return SetError(KDS_LOC(function), 1502, "Could not find scalar result with ID: %d in state ID: %d",
                            id.resultID, stateID);
        if (model->GetScalarResult(id) && !reload) continue;
        VTDataScalarResult* result = BuildScalar(stateID, id.resultID, geometry);
        if (!result) return SetError(KDS_LOC(function), 1502, "%s", "Error getting scalar result");
        result->SetResultID(id);
        result->UpdateRange();
        // A reloaded result replaces the one held.
        model->RemoveScalarResult(id);
        if (model->AddScalarResult(result) < 0) {
            delete result;
            return SetAllocError(KDS_LOC(function));
        }
        DebugMessage("Scalar result loaded from raf. ID: %d, %d", id.resultID, id.sectionID);
    }

    // Vectors.
    for (int i = 0; request.pVectorResultIDs && i < request.pVectorResultIDs->GetNumItems(); ++i) {
        const VTResultID id = request.pVectorResultIDs->Get(i);
        if (id.resultID < 0) continue;
        if (!m_pMetaData->m_apVectorInfo.FindByID(id.resultID))
            return SetError(KDS_LOC(function), 1503, "Could not find vector result with ID: %d in state ID: %d",
                            id.resultID, stateID);
        if (model->GetVectorResult(id) && !reload) continue;
        VTDataVectorResult* result = BuildVector(stateID, id.resultID, geometry);
        if (!result) return SetError(KDS_LOC(function), 1502, "%s", "Error getting vector result");
        result->SetResultID(id);
        result->UpdateRange();
        model->RemoveVectorResult(id);
        if (model->AddVectorResult(result) < 0) {
            delete result;
            return SetAllocError(KDS_LOC(function));
        }
        DebugMessage("Vector result loaded from raf. ID: %d, %d", id.resultID, id.sectionID);
    }

    // Displacements: IDs above 1,000,000 are mode shapes.
    for (int i = 0; request.pDisplacementIDs && i < request.pDisplacementIDs->GetNumItems(); ++i) {
        const int id = (*request.pDisplacementIDs)[i];
        if (id < 0) continue;
        if (!m_pMetaData->m_apDisplacementInfo.FindByID(id) && id < 1000000) {
            // Not an error of the state: a warning, so that the error holder
            // keeps room for a later failure.
            VTString text;
            text.Format("Could not find vector result with ID: %d in state ID: %d", id, stateID);
            VTInfoHandler::Post(GetInfoHandler(), VTInfoHandler::WARNING, text);
            continue;
        }
        if (model->GetDisplacements(id) && !reload) continue;
        // Example: 1000003 builds the shape of mode 3, while ID 1 builds the state's
        // displacements.
        VTDataDisplacements* result = id <= 1000000 ? BuildDisplacements(stateID, geometry)
                                                     : BuildModeShapeDisplacements(id - 1000000, geometry);
        if (!result) return SetError(KDS_LOC(function), 1504, "%s", "Error getting displacement result");
        result->SetID(id);
        // The range is computed only when the model has a geometry.
        if (geometry) result->ComputeRange(*geometry, true);
        model->RemoveDisplacements(id);
        if (model->AddDisplacements(result) < 0) {
            delete result;
            return SetAllocError(KDS_LOC(function));
        }
        DebugMessage("Displacements loaded from raf. ID: %d", id);
    }
    return true;
}

// Gives the ID at a 0-based index, or -1 when the index is out of range or there are no IDs.
int KDSProject::GetElementIdAt(int elementIndex) const {
    return m_elementIds && elementIndex >= 0 && elementIndex < m_elementCount ? m_elementIds[elementIndex] : -1;
}

int KDSProject::GetNodeIdAt(int nodeIndex) const {
    return m_nodeIds && nodeIndex >= 0 && nodeIndex < m_nodeCount ? m_nodeIds[nodeIndex] : -1;
}

// The length is 0 when there is no ID array; the pointer is returned as it is.
const int* KDSProject::GetElementIds(int* length) const {
    if (length) *length = m_elementIds && m_elementCount > 0 ? m_elementCount : 0;
    return m_elementIds;
}

const int* KDSProject::GetNodeIds(int* length) const {
    if (length) *length = m_nodeIds && m_nodeCount > 0 ? m_nodeCount : 0;
    return m_nodeIds;
}

// The short form: the element end, code, point and section outputs are not set.
bool KDSProject::GetSurfaceItemInfo(int vertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex,
                                    int* elementId) const {
    return GetSurfaceItemInfo(vertex, polygon, nodeIndex, nodeId, elementIndex, elementId, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
}
