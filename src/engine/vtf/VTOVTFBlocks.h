// The block classes that the block factory makes. Those not built yet are
// framed as the unknown block frames its block (positions, header and data
// sizes, the end marker checked) until their own first pass, reader and
// writer are built in their place.
#pragma once

#include "VTOVTFBlock.h"
#include "VTOVector.h"

class VTPartIFS;

// The node block (*NODES): the coordinates of one part's nodes, optionally
// with a node ID per node. The first pass records whether the block has IDs
// and how many nodes it holds; ReadBlock loads the coordinates and IDs and
// builds the ID lookup.
class VTFNodeBlock : public VTFBlock {
public:
    VTFNodeBlock(VTFParser* parser, int id);
    ~VTFNodeBlock() override;

    // Appends "\nNum nodes: %d\nWith ID: %d".
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_coordinates.GetNumItems(); }
    void FreeBlock() override;

    // Room for n nodes (and n IDs), both arrays empty; false for n < 1
    // (without a message) and on a failed allocation (1002).
    bool Allocate(int n, bool withIDs);
    // Appends a node to the room made by Allocate; an ID below 0 stores none.
    bool AddNode(const VTVector& position, int id);
    // n coordinates from x, y, z triples (and n IDs when given) from index 0.
    bool SetNodes(const float* xyz, int n, const int* ids);
    // While parsed and not loaded the first pass's flag; else whether the ID
    // array holds or has room for IDs.
    bool HasIDs() const;
    // The number of nodes the first pass found.
    int GetNodeCount() const { return m_iNodeCount; }
    VTVectorArray& GetCoordinates() { return m_coordinates; }
    VTIntArray& GetIDs() { return m_ids; }
    // With IDs the index of the node with that ID; without, the value as an
    // index when it lies within the nodes held; -1 otherwise.
    int GetNodeIndex(int value);

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    // The loading steps of ReadBlock; a failure leaves the arrays to the caller.
    bool LoadNodes();
    bool ReadTextNodes();
    void DropIDLookup();

    bool m_bWithIDs;
    int m_iNodeCount;
    VTVectorArray m_coordinates;
    VTIntArray m_ids;
    VTSortIndex* m_pIDLookup;
};

// The colour, material and description blocks.
class VTFColorBlock : public VTFUnknownBlock {
public:
    VTFColorBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 2, "VTFColorBlock") {}
};
class VTFMaterialBlock : public VTFUnknownBlock {
public:
    VTFMaterialBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 3, "VTFMaterialBlock") {}
};
class VTFDescriptionBlock : public VTFUnknownBlock {
public:
    VTFDescriptionBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 4, "VTFDescriptionBlock") {}
};

// The indexed-face-set block (*INDEXEDFACESET): the polygons of a
// surface-only part as references into one node block, with optional polygon
// IDs, a name, a description, a part ID and an optional colour.
class VTFIndexedFaceSetBlock : public VTFBlock {
public:
    // How the references of a block are read.
    enum { MAP_NODE_INDICES = 0, MAP_NODE_IDS = 1, MAP_NOT_GIVEN = 255 };

    VTFIndexedFaceSetBlock(VTFParser* parser, int id);
    ~VTFIndexedFaceSetBlock() override;

    // Appends "\nName: %s\nPart ID: %d".
    VTString& GetInfoString(VTString& text) override;
    bool ParseBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override { return m_polygonStarts.GetNumItems(); }
    void FreeBlock() override;

    int GetMapMode() const { return m_mapMode; }
    void SetMapMode(int mode) { m_mapMode = static_cast<VTubyte>(mode); }
    int GetPartID() const { return m_iPartID; }
    void SetPartID(int id) { m_iPartID = id; }
    int GetNodeBlockID() const { return m_iNodeBlockID; }
    void SetNodeBlockID(int id) { m_iNodeBlockID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetDescription() const { return m_description; }
    // The colour (r, g, b) or null.
    const float* GetColor() const { return m_pColor; }
    bool HasIDs() const { return m_bWithIDs; }
    int GetPolygonCount() const { return m_iPolygonCount; }
    int GetConnectivityCount() const { return m_iConnectivityCount; }
    // Copies of 0-based node references and of the polygon starts.
    bool SetConnectivity(const int* references, int n);
    bool SetPolygonStarts(const int* starts, int n);
    bool SetPolygonIDs(const int* ids, int n);
    const VTIntArray& GetConnectivity() const { return m_connectivity; }
    const VTIntArray& GetPolygonStarts() const { return m_polygonStarts; }
    const VTIntArray& GetPolygonIDs() const { return m_polygonIDs; }
    // The name when it is not blank, else the description.
    VTString GetDisplayName() const;
    // Loads the block and makes a new face-set part of it (null on failure).
    VTPartIFS* GetIFS();

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    // The loading steps of ReadBlock; a failure leaves the arrays to the caller.
    bool LoadPolygons();
    bool ReadTextPolygons();
    bool ReadBinaryPolygons();
    bool ConvertReferences();
    // The written form of the reference at index i of the connectivity.
    int WrittenReference(int i) const;
    bool CheckPolygonsForWriting();
    bool SetColor(float r, float g, float b);

    VTString m_name;
    VTString m_description;
    int m_iPartID;
    int m_iNodeBlockID;
    float* m_pColor;
    VTIntArray m_connectivity;
    VTIntArray m_polygonStarts;
    VTIntArray m_polygonIDs;
    bool m_bWithIDs;
    int m_iPolygonCount;
    int m_iConnectivityCount;
    VTubyte m_mapMode;
};

// The first field of the step record of every step block: its number.
struct VTFStepHead {
    int m_iStepNumber = -1;
};

// The base of the blocks organised by result step. The derived block owns its
// step records (each starting with a VTFStepHead) and keeps them in
// increasing step-number order; the base searches them by number.
class VTFStepBlockBase : public VTFBlock {
public:
    VTFStepBlockBase(VTFParser* parser, int id) : VTFBlock(parser, id) {}

    virtual int GetNumSteps() const = 0;
    virtual const VTFStepHead* GetStep(int index) const = 0;
    virtual VTFStepHead* GetStep(int index) = 0;

    // The index of the step with that number, or -1.
    int FindStep(int stepNumber) const;
    VTFStepHead* GetStepByNumber(int stepNumber);
    // Where a new step with that number keeps the order (after equal ones).
    int FindStepInsertPos(int stepNumber) const;
    // -1 without steps.
    int GetLastStepNumber() const;
    // Appends the number of every step, in order.
    void GetStepNumbers(VTIntArray& numbers) const;
};

// The result block (*RESULTS): one array of values of dimension 1 or 3,
// mapped to the items of one node or element block, optionally with an item
// ID per value.
class VTFResultBlock : public VTFBlock {
public:
    // The file's mapping codes.
    enum {
        PER_NODE = 0,
        PER_ELEMENT = 1,
        PER_FACE = 2,
        PER_ELEMENT_NODE = 3,
        PER_ELEMENT_FACE = 4,
        PER_ELEMENT_FACE_NODE = 5
    };

    VTFResultBlock(VTFParser* parser, int id);
    ~VTFResultBlock() override;

    VTString& GetInfoString(VTString& text) override;
    bool ResolveReferences() override;
    bool ParseBlock() override;
    // Until the values are loaded by the result reader: checks the block's
    // frame, as for blocks that are passed over.
    bool ReadBlock() override;
    bool WriteBlock() override;
    int GetNumItems() override;
    void FreeBlock() override;

    void SetDimension(int n) { m_iDimension = n; }
    int GetDimension() const { return m_iDimension; }
    void SetMapping(int code) { m_iMapping = code; }
    int GetMapping() const { return m_iMapping; }
    void SetMapToBlock(int id) { m_iMapToBlockID = id; }
    // The map-to block ID when `mapping` is the block's mapping, else -1.
    int GetMapToBlock(int mapping) const { return mapping == m_iMapping ? m_iMapToBlockID : -1; }
    // The number of values the first pass found.
    int GetNumResults() const { return m_iNumResults; }
    bool HasIDs() const;
    // Sizes the values of the block's dimension (and the IDs) to n >= 1.
    bool Allocate(int n, bool withIDs, bool grow);
    bool SetScalarValues(const VTFloatArray& values, const VTIntArray* ids);
    bool SetVectorValues(const VTVectorArray& values, const VTIntArray* ids);
    bool SetScalarValue(int index, float value, int id);
    bool SetVectorValue(int index, const VTVector& value, int id);
    // The position of the value with that ID; without IDs the values are
    // numbered 1 to n.
    int GetIndexOfID(int id);
    // The loaded IDs, scalars (dimension 1) or vectors (dimension 3), the
    // block loaded on demand; null when loading fails or they do not exist.
    VTIntArray* GetIDs();
    VTFloatArray* GetScalarResults();
    VTVectorArray* GetVectorResults();
    // Whether the loaded IDs have their lookup index.
    bool HasIDIndex() const { return m_pIDIndex != nullptr; }

    // The mapping keyword of a code 0..5, else empty.
    static VTString GetMappingKeyword(int code);

private:
    bool ParseTextBlock();
    bool ParseBinaryBlock();
    bool LoadValues();
    // Bytes per value in the binary data section.
    int GetRecordSize(bool withIDs) const { return 4 * (m_iDimension + (withIDs ? 1 : 0)); }
    bool SetIDs(const VTIntArray* ids, int n);
    void DropIDIndex();

    VTIntArray m_ids;
    VTFloatArray m_scalars;
    VTVectorArray m_vectors;
    bool m_bWithIDs;
    int m_iNumResults;
    int m_iDimension;
    int m_iMapToBlockID;
    int m_iMapping;
    VTSortIndex* m_pIDIndex;
};

// The visibility and transformations blocks.
class VTFDArireVisibilityBlock : public VTFUnknownBlock {
public:
    VTFDArireVisibilityBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 11, "VTFDArireVisibilityBlock") {}
};
class VTFTransformationBlock : public VTFUnknownBlock {
public:
    VTFTransformationBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 12, "VTFTransformationBlock") {}
};

// The viewpoint and DArire command blocks.
class VTFViewpointBlock : public VTFUnknownBlock {
public:
    VTFViewpointBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 13, "VTFViewpointBlock") {}
};
class VTFDArireCommandBlock : public VTFUnknownBlock {
public:
    VTFDArireCommandBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 14, "VTFDArireCommandBlock") {}
};


// The texture, user and internal-string blocks.
class VTFTextureBlock : public VTFUnknownBlock {
public:
    VTFTextureBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 19, "VTFTextureBlock") {}
};
class VTFUserBlock : public VTFUnknownBlock {
public:
    VTFUserBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 20, "VTFBlock") {}
};
class VTFInternalStringBlock : public VTFUnknownBlock {
public:
    VTFInternalStringBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 21, "VTFBlock") {}
};

// The position-result and transformation-result blocks.
class VTFPositionResultBlock : public VTFUnknownBlock {
public:
    VTFPositionResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 22, "VTFPositionResultBlock") {}
};
class VTFTransformationResultBlock : public VTFUnknownBlock {
public:
    VTFTransformationResultBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 25, "VTFTransformationResultBlock") {}
};

// The directions block.
class VTFDirections : public VTFUnknownBlock {
public:
    VTFDirections(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 28, "VTFDirections") {}
};

// The properties block (type 29 for "*PROPERTIES" and "*PROPERTIES_NEW")
// and the element-properties block.
class VTFPropertiesBlock : public VTFUnknownBlock {
public:
    VTFPropertiesBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 29, "VTFPropertiesBlock") {}
};
class VTFElementPropertiesBlock : public VTFUnknownBlock {
public:
    VTFElementPropertiesBlock(VTFParser* parser, int id) : VTFUnknownBlock(parser, id, 34, "VTFElementPropertiesBlock") {}
};

// The element block, the DArire step blocks and the model blocks (sets,
// state information, cross sections, 2D plots) have headers of their own.
#include "VTOVTFElementBlock.h"
#include "VTOVTFStepBlocks.h"
#include "VTOVTFModelBlocks.h"
