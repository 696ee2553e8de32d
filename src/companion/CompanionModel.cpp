/*
 * Checks and measures a CompanionModel filled by a reader. CheckShape first rejects any negative
 * count, then compares each array's length with the length its counts give. Those lengths are
 * computed in 64-bit, and only the first disagreement is reported. Arrays the model does not hold
 * must be empty, and the model must either hold them or have an extension that writes them.
 * WordCount sums the lengths in 32-bit words and adds what the unheld arrays will deliver at the
 * fetch.
 */
#include "CompanionModel.h"

#include <cstdint>

namespace vorncompanion {

namespace {

// Keeps only the first problem: once it is set, every later Count and Length leaves it as it is,
// so the text names the earliest failing check in call order.
struct ShapeCheck {
    std::string problem;

    // Returns false whenever any problem is recorded, including an earlier one, which lets
    // CheckShape stop at the first negative count.
    bool Count(const char* name, int value) {
        if (problem.empty() && value < 0)
            problem = std::string("negative count ") + name + " = " + std::to_string(value);
        return problem.empty();
    }
    template <class Array>
    void Length(const char* name, const Array& array, int64_t expected) {
        if (!problem.empty())
            return;
        // For example, nodeCount 4 with an 11-entry nodePositions gives "nodePositions holds 11
        // entries, its counts give 12".
        if (static_cast<int64_t>(array.size()) != expected)
            problem = std::string(name) + " holds " + std::to_string(array.size()) + " entries, its counts give " +
                      std::to_string(expected);
    }
};

// Multiplies in 64-bit so products of large counts do not overflow int: 50000 x 50000 = 2500000000
// fits int64_t but not int.
int64_t Times(int a, int b) { return static_cast<int64_t>(a) * static_cast<int64_t>(b); }

}  // namespace

// The default writes nothing; only an extension that overrides it and answers true to
// WritesNodeElementArrays supplies the arrays.
void ModelExtension::WriteNodeElementArrays(const NodeElementTargets&) const {}

std::string CompanionModel::CheckShape() const {
    ShapeCheck c;
    const std::pair<const char*, int> counts[] = {
        {"nodeCount", nodeCount}, {"elementCount", elementCount}, {"groupCount", groupCount},
        {"groupMemberCount", groupMemberCount}, {"partCount", partCount}, {"polygonCount", polygonCount},
        {"vertexCount", vertexCount}, {"polygonVertexCount", polygonVertexCount},
        {"plotItemCount", plotItemCount}, {"plotItemWidth", plotItemWidth},
        {"verifyItemCount", verifyItemCount}, {"verifyItemWidth", verifyItemWidth},
        {"resultEntryCount", resultEntryCount}, {"resultEntryWidth", resultEntryWidth},
        {"subResultCount", subResultCount}, {"subResultWidth", subResultWidth}, {"stepCount", stepCount},
        {"nameLength", nameLength}, {"loadCaseCount", loadCaseCount}, {"secondListCount", secondListCount},
        {"partAttributeWidth", partAttributeWidth}, {"extraCount", extraCount},
        {"nodeSetCount", nodeSetCount}, {"nodeSetMemberCount", nodeSetMemberCount},
        {"boundaryConditionCount", boundaryConditionCount}};
    // All counts are checked before any length, so no expected length is built from a negative
    // count.
    for (const auto& count : counts)
        if (!c.Count(count.first, count.second))
            return c.problem;

    if (!nodeElementArraysHeld && !(extension && extension->WritesNodeElementArrays()))
        return "the node, element and vertex arrays are neither held nor written by the reader";
    // Arrays the extension writes at the fetch are not held.
    auto NodeElementLength = [this](ShapeCheck& check, const char* name, const auto& array, int64_t expected) {
        // When the arrays are not held, the expected length is 0, so they must be empty: nodeCount
        // 1000 with nodeElementArraysHeld false still requires a 0-entry nodePositions.
        check.Length(name, array, nodeElementArraysHeld ? expected : 0);
    };
    const int nl = nameLength;
    c.Length("resultEntries", resultEntries, Times(resultEntryCount, resultEntryWidth));
    c.Length("subResults", subResults, Times(subResultCount, subResultWidth));
    c.Length("resultEntryNames", resultEntryNames, Times(resultEntryCount, nl));
    c.Length("subResultNames", subResultNames, Times(subResultCount, nl));
    c.Length("plotItems", plotItems, Times(plotItemCount, plotItemWidth));
    c.Length("plotItemNames", plotItemNames, Times(plotItemCount, nl));
    c.Length("verifyItems", verifyItems, Times(verifyItemCount, verifyItemWidth));
    c.Length("verifyItemNames", verifyItemNames, Times(verifyItemCount, nl));
    c.Length("stepNumbers", stepNumbers, Times(stepCount, 2));
    c.Length("stepValues", stepValues, stepCount);
    c.Length("stepNames", stepNames, Times(stepCount, nl));
    NodeElementLength(c, "nodePositions", nodePositions, Times(nodeCount, 3));
    NodeElementLength(c, "nodeLabelOffsets", nodeLabelOffsets, nodeCount);
    NodeElementLength(c, "elementPositions", elementPositions, Times(elementCount, 3));
    NodeElementLength(c, "elementLabelOffsets", elementLabelOffsets, elementCount);
    c.Length("partPolygons", partPolygons, polygonCount);
    // Start arrays carry one entry per part plus a final one: partCount 3 needs 4 entries. The +1
    // is done in 64-bit, so a count of INT_MAX does not overflow.
    c.Length("partPolygonStart", partPolygonStart, int64_t(partCount) + 1);
    c.Length("polygonVertices", polygonVertices, polygonVertexCount);
    c.Length("polygonVertexStart", polygonVertexStart, int64_t(polygonCount) + 1);
    NodeElementLength(c, "vertexPositions", vertexPositions, Times(vertexCount, 3));
    c.Length("groupMembers", groupMembers, groupMemberCount);
    c.Length("groupMemberStart", groupMemberStart, int64_t(groupCount) + 1);
    c.Length("groupNames", groupNames, Times(groupCount, nl));
    NodeElementLength(c, "vertexItems", vertexItems, Times(vertexCount, 5));
    c.Length("polygonElements", polygonElements, Times(polygonCount, 2));
    NodeElementLength(c, "elementLabelFlags", elementLabelFlags, elementCount);
    NodeElementLength(c, "nodeIds", nodeIds, nodeCount);
    NodeElementLength(c, "elementIds", elementIds, elementCount);
    NodeElementLength(c, "elementCodes", elementCodes, elementCount);
    c.Length("loadCaseIds", loadCaseIds, loadCaseCount);
    c.Length("loadCaseNames", loadCaseNames, Times(loadCaseCount, nl));
    c.Length("secondListIds", secondListIds, secondListCount);
    c.Length("secondListNames", secondListNames, Times(secondListCount, nl));
    c.Length("partNames", partNames, Times(partCount, nl));
    c.Length("partAttributeRows", partAttributeRows, Times(partCount, partAttributeWidth));
    // nodeExtras, like the other VornGetModel3 arrays, is checked as held whatever
    // nodeElementArraysHeld says.
    c.Length("nodeExtras", nodeExtras, nodeCount);
    c.Length("extraList", extraList, extraCount);
    // elementExtras has one entry per element plus a final one, like the start arrays.
    c.Length("elementExtras", elementExtras, int64_t(elementCount) + 1);
    c.Length("nodeSetMembers", nodeSetMembers, nodeSetMemberCount);
    c.Length("nodeSetIds", nodeSetIds, nodeSetCount);
    c.Length("nodeSetStarts", nodeSetStarts, int64_t(nodeSetCount) + 1);
    c.Length("nodeSetNames", nodeSetNames, Times(nodeSetCount, nl));
    // Seven ints per condition: a node number and six DOF codes.
    c.Length("boundaryConditions", boundaryConditions, Times(boundaryConditionCount, 7));
    return c.problem;
}

long long CompanionModel::WordCount() const {
    long long ints = 0, doubles = 0, chars = 0;
    for (const auto* a : {&resultEntries, &subResults, &plotItems, &verifyItems, &stepNumbers, &partPolygons,
                          &partPolygonStart, &polygonVertices, &polygonVertexStart, &groupMembers, &groupMemberStart,
                          &vertexItems, &polygonElements, &elementLabelFlags, &nodeIds, &elementIds, &elementCodes,
                          &loadCaseIds, &secondListIds, &partAttributeRows, &nodeExtras, &extraList, &elementExtras,
                          &nodeSetMembers, &nodeSetIds, &nodeSetStarts, &boundaryConditions})
        ints += static_cast<long long>(a->size());
    for (const auto* a : {&stepValues, &nodePositions, &nodeLabelOffsets, &elementPositions, &elementLabelOffsets,
                          &vertexPositions})
        doubles += static_cast<long long>(a->size());
    for (const auto* a : {&resultEntryNames, &subResultNames, &plotItemNames, &verifyItemNames, &stepNames,
                          &groupNames, &loadCaseNames, &secondListNames, &partNames, &nodeSetNames})
        chars += static_cast<long long>(a->size());
    // After a passing CheckShape, the unheld arrays are empty, so these additions are not counted
    // twice. For example, 10 nodes, 4 elements and 2 vertices add 10+12+10 = 32 ints and 40+16+6 =
    // 62 doubles.
    if (!nodeElementArraysHeld) {
        // Counted as delivered: node IDs; element IDs, codes and label flags;
        // node positions and label offsets; element positions and label
        // offsets; vertex items and positions.
        ints += nodeCount + 3LL * elementCount + 5LL * vertexCount;
        doubles += 4LL * nodeCount + 4LL * elementCount + 3LL * vertexCount;
    }
    // A double counts two words, and characters are rounded up to whole words: 32 ints, 62 doubles
    // and 5 characters give 32 + 124 + (5+3)/4 = 158.
    return ints + 2 * doubles + (chars + 3) / 4;
}

}  // namespace vorncompanion
