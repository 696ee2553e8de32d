// The model and results of one file of the library's own text format, as
// read (CompanionResultFile.h), and how they become the delivered arrays of
// CompanionModel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CompanionModel.h"

namespace vorncompanion {

// The query codes with a fixed meaning served by the file data (code 4, the
// control-file text, belongs to the command interpreter); the value and range
// codes of the result menu are assigned around them.
enum CompanionQueryCode : int {
    kQueryPlotData = 1,
    kQueryPlotRanges = 2,
    kQueryVerificationText = 3,
    kQueryElementVerification = 111,
    kQueryNodeVerification = 112,
    kQueryMasterNodeDispl = 118,
    kQueryMasterElementDispl = 119,
    kQueryEigenPeriods = 123,
    kQueryHeading = 147,
    kQueryDisplacements = 202,
    kQueryModeShapes = 238,
};

// Value code of result entry i is kFirstResultCode + 2 i, its range code the
// next odd number; no assigned code meets a fixed one.
constexpr int kFirstResultCode = 1000;

// The undefined value of the document (FLT_MAX).
constexpr double kUndefinedValue = 3.40282346638528859811704183484516925440e+38;

// Limits of the format; counts beyond them are refused before anything is
// allocated.
constexpr int kMaxNameBytes = 200;          // any single name
constexpr int kMaxTextLineBytes = 1000;     // a heading or text line
constexpr int kMinNameLength = 24;          // the fixed width of delivered names
constexpr int kMaxMenuEntries = 999;        // result entries, sub-results
constexpr int kMaxPlotParameters = 9;
constexpr int kMaxVerifyParameters = 8;
constexpr int kPartAttributeWidth = 7;
constexpr int kVertexItemWidth = 5;

enum CompanionMapping { kMapNode = 0, kMapElement = 1, kMapElementNode = 2 };

struct CompanionNode {
    int id = 0;
    double x = 0, y = 0, z = 0;
    double labelOffset = 0;
};

// An element's type, kept as a one-byte code; the file names it by a word
// (ElementTypeName).
enum class CompanionElementType : unsigned char { Beam, Truss, Shell, Solid, Spring, Mass };
// BEAM, TRUSS, SHELL, SOLID, SPRING or MASS.
const char* ElementTypeName(CompanionElementType type);
// The type the word names; false when it names none.
bool ElementTypeOfName(std::string_view word, CompanionElementType& type);

struct CompanionElement {
    int id = 0;
    int code = 0;               // code % 10 = number of element ends
    int labelFlag = 0;
    CompanionElementType type = CompanionElementType::Beam;
    // The record gives the reference position (CompanionFile::
    // givenElementPositions); otherwise it is the mean of the element's ends'
    // nodes, worked out when asked for (CompanionFile::ElementPosition).
    bool positionGiven = false;
};

struct CompanionIdList {
    int setId = 0;
    std::string name;
    std::vector<int> members;   // element or node indices (0-based)
};

struct CompanionBoundary {
    int node = 0;               // node index (0-based)
    int codes[6] = {0, 0, 0, 0, 0, 0};
};

struct CompanionLoadCase {
    int id = 0;
    std::string name;
};

struct CompanionPart {
    int attributes[kPartAttributeWidth] = {1, 0, 200, 200, 200, 1, 1};
    std::string name;
};

// A polygon's element ends, at most four, held in place: a model has a
// polygon per outer face, and a heap block each would cost more than the
// ends themselves.
class CompanionPolygonEnds {
public:
    static constexpr size_t kCapacity = 4;
    // An end past the fourth is not kept (the readers allow four).
    void push_back(int end) {
        if (m_count < kCapacity) m_ends[m_count++] = end;
    }
    void clear() { m_count = 0; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    int operator[](size_t i) const { return m_ends[i]; }
    const int* begin() const { return m_ends; }
    const int* end() const { return m_ends + m_count; }
    bool operator==(const CompanionPolygonEnds& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    int m_ends[kCapacity] = {0, 0, 0, 0};
    size_t m_count = 0;
};

struct CompanionPolygon {
    int part = 0;               // part index (0-based)
    int element = 0;            // element index (0-based)
    CompanionPolygonEnds ends;  // element ends (1-based), 2 to 4
    // The polygon's corners get surface vertices of their own instead of
    // sharing them with the element's other polygons (so that the faces of
    // a solid stay flat).
    bool ownVertices = false;
};

struct CompanionResultEntry {
    int category = 1;           // 1 to 4
    int location = 1;           // 1 to 4
    int format = 1;             // 1 scalar, 2 vector, 3 mass vector
    CompanionMapping mapping = kMapNode;
    std::string name;
    std::vector<std::string> subResults;
    // Components per mapped item: the sub-result count, 1 for a plain scalar,
    // 3 for a vector.
    int Components() const;
};

// Values of one result entry at one step, kept as the file gives them: the
// mapped items (node, element or element-node index in model order) in
// ascending order, Components() reals each. Items not listed are undefined.
struct CompanionValues {
    std::vector<int> items;
    std::vector<double> data;
    // Index into `items` of a mapped item, -1 when the file gives none.
    int Find(int item) const;
};

struct CompanionStep {
    int number1 = 0, number2 = 0;
    double value = 0;
    std::string name;
    std::vector<double> displacements;              // 3 per node; empty: none
    std::vector<CompanionValues> values;            // per result entry
    // A step of a file read from disk is indexed when the file is opened and
    // its blocks (displacements and values) are read when first asked for:
    // until then `loaded` is false and the blocks lie in the file's bytes
    // [blockStart, blockEnd), starting on line blockLine + 1.
    bool loaded = true;
    long long blockStart = 0, blockEnd = 0;
    int blockLine = 0;
    // In the text form, the lines of the displacement records found then:
    // the bytes [displacementsStart, displacementsEnd), displacementLines
    // lines (0: none found), which a pass over the steps for their values
    // steps over.
    long long displacementsStart = 0, displacementsEnd = 0;
    int displacementLines = 0;
};

// The opened file a reader keeps for steps read on demand.
class CompanionSource {
public:
    // Takes `fd` and notes the file's size and modification time.
    explicit CompanionSource(int fd);
    ~CompanionSource();
    CompanionSource(const CompanionSource&) = delete;
    CompanionSource& operator=(const CompanionSource&) = delete;
    // False when the file was changed (size or modification time) since
    // opened, or could not be opened.
    bool Unchanged() const;
    // The open file, for reads at given offsets (pread).
    int Descriptor() const { return m_fd; }

private:

    int m_fd;
    long long m_size = -1;
    long long m_mtimeSec = 0, m_mtimeNsec = 0;
};

// Reads up to `length` bytes at offset `at` of the open file `fd` into `to`
// (fewer where the file ends), retrying interrupted reads; `got`: the bytes
// read. False on a read error (errno tells which).
bool CompanionReadAt(int fd, char* to, std::size_t length, std::size_t at, std::size_t& got);

struct CompanionMode {
    double period = 0;
    std::vector<double> shape;                      // 3 per node
};

struct CompanionPlotItem {
    int code = 0;               // code % 10 = kind
    std::vector<int> parameterKinds;
    std::string name;
    int Kind() const { return code % 10; }
};

struct CompanionVerifyItem {
    int code = 0;               // code % 10 = 1: a node item
    std::vector<int> parameterKinds;
    std::string name;
    std::string text;           // with {step} and {p1}..{p8} placeholders
    bool hasText = false;
};

// A series of one history item for one set of parameter values: one value per
// step.
struct CompanionHistory {
    int item = 0;               // plot item index (0-based)
    std::vector<int> parameters;
    std::vector<double> values;
};

// Pairs of a dynamic item, in time (frequency = false) or frequency.
struct CompanionDynamic {
    int item = 0;
    bool frequency = false;
    std::vector<double> pairs;  // x0 y0 x1 y1 ...
};

// Curves of a material-model item (key: element ID, end, X component,
// Y component) or a verification item (key: node ID, degree of freedom).
struct CompanionCurveSet {
    int item = 0;
    int step = 0;               // 0: every step
    int key[4] = {0, 0, 0, 0};
    std::vector<std::vector<double>> curves;         // pairs per curve
};

struct CompanionAxisTitles {
    int item = 0;
    std::string x, y;
};

// The line feeds of a text file's bytes summed up per block of `blockBytes`
// from byte `start` on: each block's line feeds, and whether one of them is
// followed by a byte no record starts with (the byte after the block
// included) or it holds none. Made on threads when the file is opened, and
// kept for the steps read later, whose record lines are then found passing
// whole blocks.
struct CompanionLineBlocks {
    size_t blockBytes = 0;
    size_t start = 0;
    std::vector<int> ends;
    std::vector<char> other;
};

// The read file.
class CompanionFile {
public:
    std::string fileName;
    int version = 0;
    int lineCount = 0;                              // lines of the file
    std::shared_ptr<const CompanionSource> source;  // for steps not yet read
    std::shared_ptr<const CompanionLineBlocks> lineBlocks;  // of the text form, when summed up
    bool binary = false;                            // read from the binary form
    std::vector<std::string> heading;
    std::vector<CompanionNode> nodes;
    std::vector<CompanionElement> elements;
    // The node indices (0-based) of every element's ends, element after
    // element: one flat array, not a vector per element.
    std::vector<int> elementNodes;
    // The reference positions the element records give, three per element
    // (those of elements without positionGiven unused); empty when no record
    // gives one, as in most files.
    std::vector<double> givenElementPositions;
    std::vector<CompanionPart> parts;
    std::vector<CompanionPolygon> polygons;         // in file order
    std::vector<CompanionIdList> groups;
    std::vector<CompanionIdList> nodeSets;
    std::vector<CompanionBoundary> boundaries;
    std::vector<CompanionLoadCase> loadCases;
    std::vector<CompanionResultEntry> results;
    std::vector<CompanionPlotItem> plotItems;
    std::vector<CompanionVerifyItem> verifyItems;
    std::vector<std::pair<int, std::string>> elementTexts;  // element index, text
    std::vector<std::pair<int, std::string>> nodeTexts;     // node index, text
    std::vector<CompanionStep> steps;
    std::vector<CompanionMode> modes;
    std::vector<CompanionHistory> histories;
    std::vector<CompanionDynamic> dynamics;
    std::vector<CompanionCurveSet> curveSets;
    std::vector<CompanionAxisTitles> axisTitles;
    // The value range over all steps of (result entry, component) once
    // asked for: steps not read yet are read for it one at a time and not
    // kept, so the range is kept in their stead.
    std::map<std::pair<int, int>, std::pair<double, double>> valueRanges;

    int FindNode(int id) const;      // index or -1
    int FindElement(int id) const;   // index or -1
    // Mapped items of a result entry: nodes, elements or element nodes.
    int MappedItemCount(CompanionMapping mapping) const;
    // First element-node item of each element (elements + 1 entries).
    const std::vector<int>& ElementNodeStart() const { return m_elementNodeStart; }
    // The nodes of element `e`'s ends (code % 10 of them), once the lookups
    // are built.
    const int* ElementNodes(size_t e) const { return elementNodes.data() + m_elementNodeStart[e]; }
    // Element `e`'s reference position (x, y, z into `xyz`): the one its
    // record gives, else the mean of its ends' nodes (once the lookups are
    // built).
    void ElementPosition(size_t e, double* xyz) const;
    // Sets the given reference position of element `e` (allocating
    // givenElementPositions at the first).
    void GiveElementPosition(size_t e, const double* xyz);

    // Builds the ID lookups and the element-node starts; called by the reader
    // once the model section is read. False when a node or an element ID is
    // given twice (the lookups then find one of them). The node lookup alone
    // (read the nodes) and the element lookups alone (then the elements) do
    // the same in two steps.
    bool BuildLookups();
    bool BuildNodeLookup();
    bool BuildElementLookups();
    // The smallest node (`nodes`) or element ID given more than once, for
    // the message when BuildLookups finds one; false when there is none.
    bool RepeatedId(bool nodes, int& id) const;

    // Index of a user ID: a flat table over the ID range when the IDs are
    // dense enough, else sorted (ID, index) pairs.
    class IdTable {
    public:
        // From the IDs in index order; false when an ID repeats.
        template <class Items, class Id> bool Build(const Items& items, Id id);
        int Find(int id) const;  // index or -1

    private:
        long long m_base = 0;
        std::vector<int> m_dense;                      // index of ID base + k, -1 for none
        std::vector<std::pair<int, int>> m_sorted;     // sorted (ID, index)
    };

private:
    IdTable m_nodeIdIndex;
    IdTable m_elementIdIndex;
    std::vector<int> m_elementNodeStart;
};

// Surface vertex v of the delivered arrays: its node and element index
// (0-based) and element end (1-based), for the per-vertex queries.
struct CompanionSurfaceMap {
    std::vector<int> vertexNode, vertexElement, vertexEnd;
};

// What a read file keeps beside the delivered arrays for the query handlers.
struct CompanionFileData : ModelExtension {
    CompanionFile file;
    CompanionSurfaceMap surface;

    bool WritesNodeElementArrays() const override { return true; }
    void WriteNodeElementArrays(const NodeElementTargets& targets) const override;
};

// Fills the delivered arrays of a read file (counts, widths, 1-based start
// arrays and numbers, fixed-width blank-padded names). Returns false with a
// message when the model is too large for the library's int counts. Without
// `holdNodeElementArrays` the node, element and vertex arrays are left to
// CompanionFileData::WriteNodeElementArrays at the fetch.
bool BuildCompanionArrays(const CompanionFile& file, CompanionModel& model, CompanionSurfaceMap& surface,
                          std::string& error, bool holdNodeElementArrays = true);

// Value and range codes of result entry `index` (0-based).
inline int ResultValueCode(int index) { return kFirstResultCode + 2 * index; }
inline int ResultRangeCode(int index) { return kFirstResultCode + 2 * index + 1; }

}  // namespace vorncompanion
