// The model of one open file as the library delivers it: the counts of the
// size calls and the arrays of the fetch calls, in the library's layout
// (1-based numbers inside the arrays, blank-padded names of `nameLength`
// characters, never terminated). A file reader fills one; the size and fetch
// calls copy from it within the counts the caller passes (the node and element
// arrays of a read file are written from its records instead: see
// `nodeElementArraysHeld`).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vorncompanion {

// The caller's node, element and surface-vertex arrays of VornGetModel.
struct NodeElementTargets {
    int* nodeIds;
    double* nodePositions;
    double* nodeLabelOffsets;
    int* elementIds;
    int* elementCodes;
    int* elementLabelFlags;
    double* elementPositions;
    double* elementLabelOffsets;
    double* vertexPositions;
    int* vertexItems;
};

// Data a file reader keeps beside the delivered arrays (results per step,
// plot curves, texts); query handlers find it again with dynamic_cast.
struct ModelExtension {
    virtual ~ModelExtension() = default;
    // Whether the reader writes the model's node, element and surface-vertex
    // arrays straight from its own records into the caller's
    // (WriteNodeElementArrays).
    virtual bool WritesNodeElementArrays() const { return false; }
    virtual void WriteNodeElementArrays(const NodeElementTargets& targets) const;
};

struct CompanionModel {
    // VornSizeModel, in its order.
    int nodeCount = 0;
    int elementCount = 0;
    int groupCount = 0;
    int groupMemberCount = 0;
    int partCount = 0;
    int polygonCount = 0;
    int vertexCount = 0;
    int polygonVertexCount = 0;
    int plotItemCount = 0;
    int plotItemWidth = 0;
    int verifyItemCount = 0;
    int verifyItemWidth = 0;
    int resultEntryCount = 0;
    int resultEntryWidth = 0;
    int subResultCount = 0;
    int subResultWidth = 0;
    int stepCount = 0;
    int nameLength = 0;
    // VornSizeModel2, VornSizeModel3, VornSizeModel4.
    int loadCaseCount = 0;
    int secondListCount = 0;
    int partAttributeWidth = 0;
    int extraCount = 0;
    int nodeSetCount = 0;
    int nodeSetMemberCount = 0;
    int boundaryConditionCount = 0;
    // VornWhatModelFormat: 1 to 5 for model files, 0 for result files.
    int modelFormat = 0;

    // VornGetModel.
    std::vector<int> resultEntries;        // entries x width
    std::vector<int> subResults;           // sub-results x width
    std::string resultEntryNames;          // entries x nameLength
    std::string subResultNames;            // sub-results x nameLength
    std::vector<int> plotItems;            // items x width
    std::string plotItemNames;             // items x nameLength
    std::vector<int> verifyItems;          // items x width
    std::string verifyItemNames;           // items x nameLength
    std::vector<int> stepNumbers;          // 2 x steps
    std::vector<double> stepValues;        // steps
    std::string stepNames;                 // steps x nameLength
    std::vector<double> nodePositions;     // 3 x nodes
    std::vector<double> nodeLabelOffsets;  // nodes
    std::vector<double> elementPositions;  // 3 x elements
    std::vector<double> elementLabelOffsets;  // elements
    std::vector<int> partPolygons;         // polygons
    std::vector<int> partPolygonStart;     // parts + 1
    std::vector<int> polygonVertices;      // polygon-vertex entries
    std::vector<int> polygonVertexStart;   // polygons + 1
    std::vector<double> vertexPositions;   // 3 x vertices
    std::vector<int> groupMembers;         // group-member entries
    std::vector<int> groupMemberStart;     // groups + 1
    std::string groupNames;                // groups x nameLength
    std::vector<int> vertexItems;          // 5 x vertices
    std::vector<int> polygonElements;      // 2 x polygons
    std::vector<int> elementLabelFlags;    // elements
    std::vector<int> nodeIds;              // nodes
    std::vector<int> elementIds;           // elements
    std::vector<int> elementCodes;         // elements
    // VornGetModel2.
    std::vector<int> loadCaseIds;          // load cases
    std::string loadCaseNames;             // load cases x nameLength
    std::vector<int> secondListIds;        // second-list entries
    std::string secondListNames;           // second-list entries x nameLength
    // VornGetModel3.
    std::string partNames;                 // parts x nameLength
    std::vector<int> partAttributeRows;    // parts x partAttributeWidth
    std::vector<int> nodeExtras;           // nodes
    std::vector<int> extraList;            // extraCount
    std::vector<int> elementExtras;        // elements + 1
    // VornGetModel4.
    std::vector<int> nodeSetMembers;       // node-set members
    std::vector<int> nodeSetIds;           // node sets
    std::vector<int> nodeSetStarts;        // node sets + 1
    std::string nodeSetNames;              // node sets x nameLength
    std::vector<int> boundaryConditions;   // 7 x conditions: node number, six DOF codes

    // The reader's own data, for the query handlers.
    std::shared_ptr<ModelExtension> extension;

    // False when the node, element and surface-vertex arrays of VornGetModel
    // (node IDs, positions and label offsets; element IDs, codes, label
    // flags, positions and label offsets; vertex positions and items) are not
    // held here: the extension writes them into the caller's arrays at the
    // fetch from the records it keeps anyway, so that a big model is not held
    // twice.
    bool nodeElementArraysHeld = true;

    // Empty when every count is at least 0 and every array has exactly the
    // length its counts give; otherwise the first disagreement, in words.
    // The fetch calls rely on it: a model that fails it is never opened.
    std::string CheckShape() const;

    // Sum of the array lengths in 32-bit words (a double counts two, four
    // characters one); the unit rule is built on it.
    long long WordCount() const;
};

}  // namespace vorncompanion
