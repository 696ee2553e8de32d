/*
 * Runs a fixed series of consistency checks over a CompanionModel and turns each broken rule into
 * one line of text. ValidateCompanionArrays builds a Checker and calls Run, which calls Counts,
 * Surface, Groups, Menus and Rest in that order. Each of these adds messages through Problem to
 * the shared m_problems list, which stops growing at 50 entries. The helpers Length, Starts,
 * InRange and Names are shared by all of them. Length also returns whether a size matched, so
 * callers can skip loops that would read past an array's end. Checking goes on after a failure, so
 * one run reports as many problems as it can.
 */
#include "CompanionArraysValidator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace vorntest {

namespace {

using vorncompanion::CompanionModel;

// Holds only a reference to the model and the growing problem list; it is built, run once and
// discarded.
class Checker {
public:
    explicit Checker(const CompanionModel& arrays) : a(arrays) {}
    std::vector<std::string> Run();

private:
    // The format attribute lets GCC and Clang check the arguments against the format string; the
    // indices are 2 and 3 because the implicit this is argument 1.
    void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The size is compared as a long long, so an expected value computed from a negative count or
    // width can never match.
    template <class V> bool Length(const char* name, const V& v, long long expected);
    // A start array is 1-based with count+1 entries, and entry i's items run from
    // list[starts[i]-1] to list[starts[i+1]-2]. For example, count 2 over a list of 5 passes with
    // {1,3,6}.
    void Starts(const char* name, const std::vector<int>& starts, int count, size_t listLength);
    void InRange(const char* name, const std::vector<int>& v, int low, int high);
    void Names(const char* name, const std::string& names, int count);
    void Counts();
    void Surface();
    void Groups();
    void Menus();
    void Rest();

    // A reference only, so the model must outlive the Checker.
    const CompanionModel& a;
    std::vector<std::string> m_problems;
};

void Checker::Problem(const char* format, ...)
{
    // Messages past the fiftieth are dropped without a note.
    if (m_problems.size() >= 50) return;  // enough to see what is wrong
    // vsnprintf cuts a longer message to 299 characters plus the terminating zero.
    char buffer[300];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_problems.emplace_back(buffer);
}

template <class V> bool Checker::Length(const char* name, const V& v, long long expected)
{
    if (static_cast<long long>(v.size()) == expected) return true;
    Problem("%s has %zu entries, expected %lld", name, v.size(), expected);
    return false;
}

void Checker::Starts(const char* name, const std::vector<int>& starts, int count, size_t listLength)
{
    // When the size is wrong, Length has already reported it, and the checks below would index
    // past the end.
    if (!Length(name, starts, static_cast<long long>(count) + 1)) return;
    if (starts[0] != 1) Problem("%s starts at %d, not 1", name, starts[0]);
    for (int i = 0; i < count; ++i)
        if (starts[static_cast<size_t>(i) + 1] < starts[static_cast<size_t>(i)])
            Problem("%s decreases at entry %d", name, i + 1);
    // With 1-based starts, the list's last item is at position listLength, so the final start must
    // be one past it.
    if (static_cast<size_t>(starts.back()) != listLength + 1)
        Problem("%s ends at %d, not one past its list of %zu", name, starts.back(), listLength);
}

// Stops at the first bad entry, so a wholly wrong array adds one message, not thousands. The index
// it reports is 0-based.
void Checker::InRange(const char* name, const std::vector<int>& v, int low, int high)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] < low || v[i] > high) {
            Problem("%s entry %zu is %d, outside %d to %d", name, i, v[i], low, high);
            return;
        }
    }
}

// Names are packed as count fields of exactly nameLength characters. For example, 3 names of
// length 8 need 24 characters.
void Checker::Names(const char* name, const std::string& names, int count)
{
    if (!Length(name, names, static_cast<long long>(count) * a.nameLength)) return;
    if (names.find('\0') != std::string::npos) Problem("%s holds a terminating zero (names are blank-padded)", name);
}

// Core geometry counts must be at least 1, and the other counts only non-negative. Widths are
// checked only when their list has entries.
void Checker::Counts()
{
    const struct { const char* name; int value; } basic[] = {
        {"node count", a.nodeCount}, {"element count", a.elementCount}, {"part count", a.partCount},
        {"polygon count", a.polygonCount}, {"vertex count", a.vertexCount},
        {"polygon-vertex count", a.polygonVertexCount}};
    for (const auto& c : basic)
        if (c.value < 1) Problem("%s %d is below 1", c.name, c.value);
    const struct { const char* name; int value; } others[] = {
        {"group count", a.groupCount}, {"group member count", a.groupMemberCount},
        {"plot item count", a.plotItemCount}, {"verification item count", a.verifyItemCount},
        {"result entry count", a.resultEntryCount}, {"sub-result count", a.subResultCount},
        {"step count", a.stepCount}, {"load case count", a.loadCaseCount},
        {"second list count", a.secondListCount}, {"extra count", a.extraCount},
        {"node set count", a.nodeSetCount}, {"node set member count", a.nodeSetMemberCount},
        {"boundary condition count", a.boundaryConditionCount}};
    for (const auto& c : others)
        if (c.value < 0) Problem("%s %d is negative", c.name, c.value);
    if (a.nameLength < 1) Problem("name length %d is below 1", a.nameLength);
    // Rest reads part attribute rows 7 values wide, so any other width would misalign them.
    if (a.partAttributeWidth != 7) Problem("part attribute width %d is not 7", a.partAttributeWidth);
    if (a.resultEntryCount > 999) Problem("%d result entries; at most 999", a.resultEntryCount);
    if (a.subResultCount > 999) Problem("%d sub-results; at most 999", a.subResultCount);
    // Menus reads row[0] to row[5] of each result entry, so a row needs at least 6 values.
    if (a.resultEntryCount > 0 && a.resultEntryWidth < 6) Problem("result entry width %d below 6", a.resultEntryWidth);
    if (a.subResultCount > 0 && a.subResultWidth < 1) Problem("sub-result width %d below 1", a.subResultWidth);
    // A plot row holds a kind and a parameter count, then up to 9 parameters, so 2 to 11 values.
    if (a.plotItemCount > 0 && (a.plotItemWidth < 2 || a.plotItemWidth > 11))
        Problem("plot item width %d outside 2 to 11", a.plotItemWidth);
    // A verification row holds two leading values and up to 8 parameters, so 2 to 10 values.
    if (a.verifyItemCount > 0 && (a.verifyItemWidth < 2 || a.verifyItemWidth > 10))
        Problem("verification item width %d outside 2 to 10", a.verifyItemWidth);
}

void Checker::Surface()
{
    const long long nodes = a.nodeCount, elements = a.elementCount;
    // A bitwise & is used instead of &&, so every Length call runs and reports even after an
    // earlier one fails; ok is true only when every size matched.
    bool ok = Length("node IDs", a.nodeIds, nodes) & Length("node positions", a.nodePositions, 3 * nodes) &
              Length("node label offsets", a.nodeLabelOffsets, nodes) &
              Length("element IDs", a.elementIds, elements) & Length("element codes", a.elementCodes, elements) &
              Length("element label flags", a.elementLabelFlags, elements) &
              Length("element positions", a.elementPositions, 3 * elements) &
              Length("element label offsets", a.elementLabelOffsets, elements);
    // A set drops duplicates, so a smaller set than the array means some ID repeats.
    std::set<int> ids(a.nodeIds.begin(), a.nodeIds.end());
    if (ids.size() != a.nodeIds.size()) Problem("node IDs are not unique");
    ids = std::set<int>(a.elementIds.begin(), a.elementIds.end());
    if (ids.size() != a.elementIds.size()) Problem("element IDs are not unique");

    Starts("part polygon starts", a.partPolygonStart, a.partCount, a.partPolygons.size());
    Length("part polygons", a.partPolygons, a.polygonCount);
    // Polygon numbers are 1-based indices into the polygon arrays.
    InRange("part polygons", a.partPolygons, 1, a.polygonCount);
    // Together with the length and range checks, uniqueness means every polygon is listed exactly
    // once across all parts.
    std::set<int> polygons(a.partPolygons.begin(), a.partPolygons.end());
    if (polygons.size() != a.partPolygons.size()) Problem("a polygon belongs to two parts");

    Starts("polygon vertex starts", a.polygonVertexStart, a.polygonCount, a.polygonVertices.size());
    Length("polygon vertices", a.polygonVertices, a.polygonVertexCount);
    InRange("polygon vertices", a.polygonVertices, 1, a.vertexCount);
    ok &= Length("polygon elements", a.polygonElements, 2LL * a.polygonCount);
    ok &= Length("vertex items", a.vertexItems, 5LL * a.vertexCount);
    ok &= Length("vertex positions", a.vertexPositions, 3LL * a.vertexCount);
    // The loops below index vertexItems, vertexPositions, nodePositions, elementCodes,
    // polygonElements and polygonVertexStart directly, so they run only when all those sizes are
    // right.
    if (!ok || a.polygonVertexStart.size() != static_cast<size_t>(a.polygonCount) + 1) return;

    for (int v = 0; v < a.vertexCount; ++v) {
        // Each vertex has 5 items, as the messages below read them: node, element, element end,
        // integration point and section, all 1-based.
        const int* item = &a.vertexItems[5 * static_cast<size_t>(v)];
        if (item[0] < 1 || item[0] > a.nodeCount || item[1] < 1 || item[1] > a.elementCount) {
            Problem("vertex %d has node %d and element %d, out of range", v + 1, item[0], item[1]);
            continue;
        }
        // The last decimal digit of the element's code gives its number of ends. For example, code
        // 123 allows ends 1 to 3.
        const int ends = a.elementCodes[static_cast<size_t>(item[1]) - 1] % 10;
        if (item[2] < 1 || item[2] > ends) Problem("vertex %d has element end %d of %d", v + 1, item[2], ends);
        if (item[3] < 1 || item[4] < 1)
            Problem("vertex %d has integration point %d and section %d (1-based)", v + 1, item[3], item[4]);
        // The comparison is exact, so a vertex must carry a bit-identical copy of its node's
        // coordinates.
        for (int k = 0; k < 3; ++k)
            if (a.vertexPositions[3 * static_cast<size_t>(v) + static_cast<size_t>(k)] !=
                a.nodePositions[3 * static_cast<size_t>(item[0] - 1) + static_cast<size_t>(k)])
                Problem("vertex %d is not at its node's position", v + 1);
    }
    for (int p = 0; p < a.polygonCount; ++p) {
        const int first = a.polygonVertexStart[static_cast<size_t>(p)];
        // The size is the difference of consecutive starts. For example, starts 4 and 7 give 3
        // vertices at list positions 4 to 6.
        const int size = a.polygonVertexStart[static_cast<size_t>(p) + 1] - first;
        if (size < 2 || size > 4) Problem("polygon %d has %d vertices (2 to 4)", p + 1, size);
        // polygonElements holds a pair per polygon: the element number, then the code that element
        // should have.
        const int element = a.polygonElements[2 * static_cast<size_t>(p)];
        const int code = a.polygonElements[2 * static_cast<size_t>(p) + 1];
        // -1 marks a polygon without an element, so it skips the element checks.
        if (element == -1) continue;
        if (element < 1 || element > a.elementCount) {
            Problem("polygon %d has element %d out of range", p + 1, element);
            continue;
        }
        if (code != a.elementCodes[static_cast<size_t>(element) - 1])
            Problem("polygon %d has code %d, its element %d has %d", p + 1, code, element,
                    a.elementCodes[static_cast<size_t>(element) - 1]);
        // The polygonVertices size is not part of ok, so each read is bounded here. first is
        // 1-based, hence first - 1 + k.
        for (int k = 0; k < size && first - 1 + k < static_cast<int>(a.polygonVertices.size()); ++k) {
            const int v = a.polygonVertices[static_cast<size_t>(first - 1 + k)];
            // Out-of-range vertex numbers are skipped here because InRange has already reported
            // them.
            if (v >= 1 && v <= a.vertexCount && a.vertexItems[5 * static_cast<size_t>(v - 1) + 1] != element)
                Problem("polygon %d uses vertex %d of another element", p + 1, v);
        }
    }
}

// Checks the element groups with their names, then the node sets and the boundary conditions.
void Checker::Groups()
{
    Starts("group member starts", a.groupMemberStart, a.groupCount, a.groupMembers.size());
    Length("group members", a.groupMembers, a.groupMemberCount);
    InRange("group members", a.groupMembers, 1, a.elementCount);
    Names("group names", a.groupNames, a.groupCount);
    // A name string of the wrong size cannot be cut into fields; Names has already reported it.
    if (a.groupNames.size() != static_cast<size_t>(a.groupCount) * static_cast<size_t>(a.nameLength)) return;
    for (int g = 0; g < a.groupCount; ++g) {
        const std::string name = a.groupNames.substr(static_cast<size_t>(g) * static_cast<size_t>(a.nameLength),
                                                     static_cast<size_t>(a.nameLength));
        char* end = nullptr;
        // strtol skips leading blanks and parses the leading integer. "12      " and "12 TOP"
        // pass, while "TOP", "12X" and "0 A" fail.
        const long id = std::strtol(name.c_str(), &end, 10);
        // A '\0' end is accepted for a number that fills the whole field, because substr stops at
        // the field's end.
        if (end == name.c_str() || (*end != ' ' && *end != '\0') || id < 1)
            Problem("group %d's name '%s' does not start with its set ID and a blank", g + 1, name.c_str());
    }
    Starts("node set starts", a.nodeSetStarts, a.nodeSetCount, a.nodeSetMembers.size());
    Length("node set IDs", a.nodeSetIds, a.nodeSetCount);
    InRange("node set members", a.nodeSetMembers, 1, a.nodeCount);
    Names("node set names", a.nodeSetNames, a.nodeSetCount);
    // Each boundary condition takes 7 values; only the first, its node number, is checked.
    if (Length("boundary values", a.boundaryConditions, 7LL * a.boundaryConditionCount))
        for (int b = 0; b < a.boundaryConditionCount; ++b) {
            const int node = a.boundaryConditions[7 * static_cast<size_t>(b)];
            if (node < 1 || node > a.nodeCount) Problem("boundary condition %d has node %d", b + 1, node);
        }
}

// Checks the result menu (entries and sub-results), the plot items and the verification items.
void Checker::Menus()
{
    // Query codes that a result entry must not use.
    static const int kReserved[] = {1, 2, 3, 4, 111, 112, 118, 119, 123, 147, 202, 238};
    std::set<int> codes;
    // As read below, a result row holds two query codes, a two-digit category and location, a
    // sub-result count, a parameter count and a first sub-result. The product is taken in long
    // long.
    if (Length("result entries", a.resultEntries, static_cast<long long>(a.resultEntryCount) * a.resultEntryWidth)) {
        for (int i = 0; i < a.resultEntryCount; ++i) {
            const int* row = &a.resultEntries[static_cast<size_t>(i) * static_cast<size_t>(a.resultEntryWidth)];
            // Both query codes of each entry go into one shared set, so a code may appear only
            // once across all entries.
            for (int c = 0; c < 2; ++c) {
                if (std::find(std::begin(kReserved), std::end(kReserved), row[c]) != std::end(kReserved) ||
                    row[c] < 1)
                    Problem("result entry %d has query code %d that clashes with a fixed code", i + 1, row[c]);
                if (!codes.insert(row[c]).second) Problem("result entry %d reuses query code %d", i + 1, row[c]);
            }
            // The tens and units digits must each be 1 to 4. For example, 23 passes, while 15 and
            // 40 fail.
            if (row[2] / 10 < 1 || row[2] / 10 > 4 || row[2] % 10 < 1 || row[2] % 10 > 4)
                Problem("result entry %d has category and location %d (digits 1 to 4)", i + 1, row[2]);
            if (row[3] < 0) Problem("result entry %d has %d sub-results", i + 1, row[3]);
            // An entry with sub-results takes no parameters, and its sub-results must lie in
            // 1..subResultCount. For example, row[5]=4 with row[3]=3 needs at least 6 sub-results.
            if (row[3] >= 1) {
                if (row[4] != 0) Problem("result entry %d with sub-results has %d parameters", i + 1, row[4]);
                if (row[5] < 1 || row[5] + row[3] - 1 > a.subResultCount)
                    Problem("result entry %d's sub-results %d to %d are outside 1 to %d", i + 1, row[5],
                            row[5] + row[3] - 1, a.subResultCount);
            } else if (row[4] < 0 || row[4] > 10 || 5 + row[4] > a.resultEntryWidth) {
                // Without sub-results, the parameters follow the first five values, so 5 +
                // parameters must fit the width. A width of 8 allows 3.
                Problem("result entry %d has %d parameters in a row of %d", i + 1, row[4], a.resultEntryWidth);
            }
        }
    }
    // A negative width counts as zero, so the expected size never goes negative.
    Length("sub-results", a.subResults, static_cast<long long>(a.subResultCount) * std::max(a.subResultWidth, 0));
    Names("result entry names", a.resultEntryNames, a.resultEntryCount);
    Names("sub-result names", a.subResultNames, a.subResultCount);

    if (Length("plot items", a.plotItems, static_cast<long long>(a.plotItemCount) * a.plotItemWidth)) {
        for (int i = 0; i < a.plotItemCount; ++i) {
            const int* row = &a.plotItems[static_cast<size_t>(i) * static_cast<size_t>(a.plotItemWidth)];
            // The kind is the last decimal digit of the first value and must be 1 to 7.
            if (row[0] % 10 < 1 || row[0] % 10 > 7) Problem("plot item %d has kind %d", i + 1, row[0] % 10);
            if (row[1] < 0 || row[1] > 9 || 2 + row[1] > a.plotItemWidth)
                Problem("plot item %d has %d parameters in a row of %d", i + 1, row[1], a.plotItemWidth);
        }
    }
    Names("plot item names", a.plotItemNames, a.plotItemCount);
    if (Length("verification items", a.verifyItems, static_cast<long long>(a.verifyItemCount) * a.verifyItemWidth)) {
        for (int i = 0; i < a.verifyItemCount; ++i) {
            const int* row = &a.verifyItems[static_cast<size_t>(i) * static_cast<size_t>(a.verifyItemWidth)];
            if (row[1] < 0 || row[1] > 8 || 2 + row[1] > a.verifyItemWidth)
                Problem("verification item %d has %d parameters in a row of %d", i + 1, row[1], a.verifyItemWidth);
        }
    }
    Names("verification item names", a.verifyItemNames, a.verifyItemCount);
}

// Checks only sizes here, plus the range of part attribute values.
void Checker::Rest()
{
    Length("step numbers", a.stepNumbers, 2LL * a.stepCount);
    Length("step values", a.stepValues, a.stepCount);
    Names("step names", a.stepNames, a.stepCount);
    Length("load case IDs", a.loadCaseIds, a.loadCaseCount);
    Names("load case names", a.loadCaseNames, a.loadCaseCount);
    Names("part names", a.partNames, a.partCount);
    // Only attributes 1 to 4 of each 7-value part row are bounded to 0..255.
    if (Length("part attribute rows", a.partAttributeRows, 7LL * a.partCount)) {
        for (int p = 0; p < a.partCount; ++p) {
            const int* row = &a.partAttributeRows[7 * static_cast<size_t>(p)];
            for (int k = 1; k < 5; ++k)
                if (row[k] < 0 || row[k] > 255) Problem("part %d attribute %d is %d (0 to 255)", p + 1, k, row[k]);
        }
    }
    Length("node extras", a.nodeExtras, a.nodeCount);
    // elementExtras holds one more entry than there are elements.
    Length("element extras", a.elementExtras, static_cast<long long>(a.elementCount) + 1);
    Length("extra list", a.extraList, a.extraCount);
}

// Counts runs first, so bad counts are listed before the array problems they cause.
std::vector<std::string> Checker::Run()
{
    Counts();
    Surface();
    Groups();
    Menus();
    Rest();
    return m_problems;
}

}  // namespace

std::vector<std::string> ValidateCompanionArrays(const vorncompanion::CompanionModel& arrays)
{
    return Checker(arrays).Run();
}

// Each problem ends with a newline; the result is empty when no problem was found.
std::string CompanionArrayProblems(const vorncompanion::CompanionModel& arrays)
{
    std::string text;
    for (const std::string& p : ValidateCompanionArrays(arrays)) text += p + "\n";
    return text;
}

}  // namespace vorntest
