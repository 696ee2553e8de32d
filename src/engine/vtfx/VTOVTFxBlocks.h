// The blocks of a VTFx database: the reference-counted base VTFxBlock (entry
// name, writing the descriptor, opening it with its root checked against the
// table of contents), the block factory, the word tables of the codes that
// descriptors store as words, and what every block class holds in memory.
//
// A block made by the parser knows only its descriptor's metadata; ReadBlock
// brings its data into memory (a failed read frees what it read) and
// FreeBlock drops the data again, keeping the descriptive fields.
#pragma once

#include <cfloat>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"
#include "VTOVector.h"

// A list of records the block owns: a record that leaves is deleted.
template <class T>
using VTFxRecordList = VTAEX<T*, VTANRC<T*>, VTADP*, VTANP<T*, VTADP*>>;

// ---------------------------------------------------------------------------
// Base

class VTFxBlock : public VTRefCountClass, public VTErrorBase {
public:
    VTFxBlock(VTFxDatabase* database, int id);
    ~VTFxBlock() override;
    VTFxBlock(const VTFxBlock&) = delete;
    VTFxBlock& operator=(const VTFxBlock&) = delete;

    // Reads the descriptor and the data entries; true at once when loaded.
    virtual bool ReadBlock() = 0;
    // Writes the data entries and the descriptor.
    virtual bool WriteBlock() = 0;
    // Drops the data and clears the loaded flag; the descriptive fields stay.
    virtual void FreeBlock() = 0;
    // Sets the metadata-read flag.
    virtual bool ReadMetaData();

    // Type name, '\', type name and the ID in at least four digits.
    VTString GetEntryName() const;
    bool WriteBlockXml(TiXmlDocument* document);
    // Reads the descriptor named by the file name; its root must be named by
    // the block's type and carry the block's ID. Null (error recorded) else.
    TiXmlElement* GetRootElement(TiXmlDocument* document);

    void SetFileName(const VTString& name) { m_fileName = name; }
    const VTString& GetFileName() const { return m_fileName; }
    int GetID() const { return m_iID; }
    int GetBlockType() const { return m_iBlockType; }
    VTFxDatabase* GetDatabase() const { return m_pDatabase; }
    bool IsDataLoaded() const { return m_bDataLoaded; }
    bool IsMetaDataRead() const { return m_bMetaDataRead; }

protected:
    void SetBlockType(int type, const char* classTag);
    // The frame of every ReadBlock: true at once when loaded; opens the
    // descriptor, runs `load` on its root; a failed load frees the block so
    // that nothing half-read stays, a good one marks it loaded.
    // A descriptor without its root records 1256 over the lookup's error
    // when chainRootError is set.
    template <class Load>
    bool LoadBlock(const char* function, bool chainRootError, Load load);
    // The frame of every WriteBlock: a document with the root element named
    // by the type, with the namespace and the ID (1002 when not made); `fill`
    // sets its attributes, children and data entries; then the descriptor is
    // written and listed (1106 over its error).
    template <class Fill>
    bool StoreBlock(const char* function, Fill fill);
    TiXmlElement* CreateRootElement(TiXmlDocument* document, const char* function);
    bool WriteDescriptor(TiXmlDocument* document, const char* function);
    // Takes the database's error over with the message; false.
    bool TakeDatabaseError(const char* function, int line, const VTString& message);
    // Records 1002 for an operation of the class (location VTOVTFxBlocks).
    bool AllocFailed(const char* function, int line);
    void SetDataLoaded(bool loaded) { m_bDataLoaded = loaded; }
    void SetMetaDataRead(bool read) { m_bMetaDataRead = read; }

private:
    int m_iID;
    int m_iBlockType;
    VTFxDatabase* m_pDatabase;
    VTString m_fileName;
    bool m_bDataLoaded;
    bool m_bMetaDataRead;
};

template <class Load>
bool VTFxBlock::LoadBlock(const char* function, bool chainRootError, Load load) {
    if (m_bDataLoaded) return true;
    VTXmlDocument document(false);
    TiXmlElement* root = GetRootElement(&document);
    if (!root && chainRootError) SetErrorChained(VTErrorLocation("VTOVTFxBlocks", function, __LINE__), 1256, "%s", "");
    if (!root || !load(root)) {
        FreeBlock();
        return false;
    }
    m_bDataLoaded = true;
    return true;
}

template <class Fill>
bool VTFxBlock::StoreBlock(const char* function, Fill fill) {
    VTXmlDocument document(false);
    TiXmlElement* root = CreateRootElement(&document, function);
    if (!root || !fill(root)) return false;
    return WriteDescriptor(&document, function);
}

// The factory: a new block (reference count 0) of a type that has a class,
// else none.
VTFxBlock* VTFxCreateBlock(int type, VTFxDatabase* database, int id);

// Word tables of the codes stored as words.
VTString VTFxResultTypeText(int type);
int VTFxResultTypeFromText(const VTString& text);
VTString VTFxResultMappingText(int mapping);
int VTFxResultMappingFromText(const VTString& text);
VTString VTFxResultComponentText(int component);
int VTFxResultComponentFromText(const VTString& text);

// ---------------------------------------------------------------------------
// Records

struct VTFxElementGroup {
    int Type = 22;  // the NULL element type
    int NumElements = 0;
    VTIntArray Connectivity;
    VTIntArray ElementIDs;
    VTIntArray ElementToCrossSectionMapping;
    VTVectorArray Directions;
    VTVectorArray Eccentricities;
};

struct VTFxGeometryPart {
    int PartID = -1;
    int BlockID = -1;
    int BlockType = VTFX_ELEMENTS;
    VTString PartName;
    int APIGeometryID = -1;
};

struct VTFxGeometryState {
    int ID = -1;
    int GeometryID = -1;
    VTIntArray DArireAPIGeometryIDs;
    VTFxRecordList<VTFxGeometryPart> Parts;
};

// The parts (PartID, BlockID, block type) of one geometry of a state in the
// VTFx3 form.
struct VTFx3Geometry {
    VTIntArray PartIDs;
    VTIntArray BlockIDs;
    VTIntArray BlockTypes;
};

// A state of the VTFx3 form: one geometry per index 0 .. count - 1.
struct VTFx3GeometryState {
    int ID = -1;
    VTFxRecordList<VTFx3Geometry> Geometries;
};

// The largest GeometryCountPerState the VTFx3 readers accept: a state carries
// a handful of geometries, and the count sizes lists before anything is read.
const int VTFX3_MAX_GEOMETRY_COUNT_PER_STATE = 4096;

// The parts (PartID, PartName) of one geometry index in the VTFx3 form.
struct VTFx3GeometryInfo {
    VTIntArray PartIDs;
    VTStringArray PartNames;
};

// A result in one state: the IDs of the value blocks holding it. An only
// record of ID -1 stands for every state.
struct VTFxResultState {
    int ID = -1;
    VTIntArray ResultValues;
};

struct VTFxExportInfo {
    bool PolygonModel = true;
    bool VisiblePartsOnly = false;
    bool FirstOrderNodesOnly = false;
    VTIntArray VisibleSetIDs;
    VTIntArray PartFlags;
};

struct VTFxStateInfo {
    int ID = -1;
    VTString Name;
    float RefValue = FLT_MAX;
    int RefType = 0;
    int ParentID = -1;
    bool Group = false;
    VTFxExportInfo ExportInfo;
};

struct VTFxPrecomputedPart {
    int IFSBlockID = -1;
    int NodeBlockID = -1;
    int FringesResultBlockID = -1;
    int FringesResultMapping = 1;
    int ContourLinesResultBlockID = -1;
    int VectorResultBlockID = -1;
};

struct VTFxPrecomputedGrid {
    int NodeBlockID = -1;
    int NumI = -1;
    int NumJ = -1;
    int ComputedResultBlockID = -1;
    int ScalarResultBlockID = -1;
    int VectorResultBlockID = -1;
};

struct VTFxPrecomputedParticleTrace {
    int PositionNodeBlockID = -1;
    int TimeResultBlockID = -1;
    int ScalarResultBlockID = -1;
    int VectorResultBlockID = -1;
};

struct VTFxPrecomputedState {
    int ID = -1;
    VTFxPrecomputedGrid Grid;
    VTFxPrecomputedParticleTrace ParticleTrace;
    VTFxRecordList<VTFxPrecomputedPart> Parts;
};

struct VTFxSetItems {
    int BlockID = -1;
    int BlockType = VTFX_ELEMENTS;
    VTIntArray Items;
};

struct VTFx2DPlotVariable {
    int ID = -1;
    VTString Name;
    VTFloatArray Values;
};

// Parameter i is named ParameterNames[i] and has ParameterValues[i].
struct VTFxCrossSection {
    int Type = -999;
    VTFloatArray ParameterValues;
    VTStringArray ParameterNames;
};

// ---------------------------------------------------------------------------
// Block classes

class VTFxNodeBlock : public VTFxBlock {
public:
    VTFxNodeBlock(VTFxDatabase* database, int id);
    ~VTFxNodeBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    // count xyz triples; with IDs the node IDs become a copy, without they go.
    bool SetNodes(const float* xyz, int count, const int* ids);
    bool SetNodes(const VTVectorArray& nodes, const VTIntArray* ids);
    // Room for count nodes (and IDs); false without an error below 1.
    bool Allocate(int count, bool withIDs);
    // Appends a node when there is room. An ID below 0 is not stored; an ID
    // of 0 or more needs room in the node IDs, else false (the node stays).
    bool AddNode(const VTVector& node, int id);
    void Transform(const VTMatrix4& matrix);

    const VTVectorArray& GetNodes() const { return m_nodes; }
    const VTIntArray* GetNodeIDs() const { return m_pNodeIDs; }
    VTSortIndex* GetNodeIDIndex() const { return m_pNodeIDIndex; }

private:
    void DropNodeIDs();

    VTVectorArray m_nodes;
    VTIntArray* m_pNodeIDs = nullptr;
    VTSortIndex* m_pNodeIDIndex = nullptr;
};

class VTFxIndexedFaceSetBlock : public VTFxBlock {
public:
    VTFxIndexedFaceSetBlock(VTFxDatabase* database, int id);
    ~VTFxIndexedFaceSetBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    void SetNodeBlock(int id) { m_iNodeBlock = id; }
    int GetNodeBlock() const { return m_iNodeBlock; }
    bool SetConnectivity(const VTIntArray& connectivity);
    bool SetPolygonStarts(const VTIntArray& starts);
    void SetMapToNodeIDs(bool map) { m_iMapToNodeIDs = map ? 1 : 0; }
    bool GetMapToNodeIDs() const { return m_iMapToNodeIDs != 0; }
    const VTIntArray& GetConnectivity() const { return m_connectivity; }
    const VTIntArray& GetPolygonStarts() const { return m_polygonStarts; }
    int GetNumPolygons() const { return m_polygonStarts.GetNumItems(); }
    const VTIntArray* GetPolygonIDs() const { return m_pPolygonIDs; }

private:
    int m_iNodeBlock = -1;
    VTIntArray m_connectivity;
    VTIntArray m_polygonStarts;
    int m_iMapToNodeIDs = 0;
    VTIntArray* m_pPolygonIDs = nullptr;
};

class VTFxElementBlock : public VTFxBlock {
public:
    VTFxElementBlock(VTFxDatabase* database, int id);
    ~VTFxElementBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    // The block takes ownership of the group, also when it is refused.
    bool AddElementGroup(VTFxElementGroup* group);
    bool AddProperties(const VTIntArray& properties);

    void SetNodeBlock(int id) { m_iNodeBlock = id; }
    int GetNodeBlock() const { return m_iNodeBlock; }
    void SetCrossSectionsID(int id) { m_iCrossSectionsID = id; }
    int GetCrossSectionsID() const { return m_iCrossSectionsID; }
    void SetNumEccPerElement(int n) { m_iNumEccPerElement = n; }
    int GetNumEccPerElement() const { return m_iNumEccPerElement; }
    void SetWithID(bool withID) { m_bWithID = withID; }
    bool GetWithID() const { return m_bWithID; }
    void SetMapToNodeIDs(bool map) { m_bMapToNodeIDs = map; }
    bool GetMapToNodeIDs() const { return m_bMapToNodeIDs; }
    int GetNumElementGroups() const { return m_groups.GetNumItems(); }
    VTFxElementGroup* GetElementGroup(int i) const { return m_groups[i]; }
    int GetNumProperties() const { return m_properties.GetNumItems(); }
    const VTIntArray* GetProperties(int i) const { return m_properties[i]; }

private:
    int m_iNodeBlock = -1;
    int m_iCrossSectionsID = -1;
    int m_iNumEccPerElement = -1;
    bool m_bWithID = false;
    bool m_bMapToNodeIDs = false;
    VTFxRecordList<VTFxElementGroup> m_groups;
    VTFxRecordList<VTIntArray> m_properties;
};

class VTFxGeometryBlock_VTFx3;

class VTFxGeometryBlock : public VTFxBlock {
public:
    VTFxGeometryBlock(VTFxDatabase* database, int id);
    ~VTFxGeometryBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }
    // The block takes ownership of the record, also when it is refused.
    bool AddState(VTFxGeometryState* state);
    int GetNumStates() const { return m_states.GetNumItems(); }
    VTFxGeometryState* GetState(int i) const { return m_states[i]; }
    // The first state whose engine geometry IDs equal the array.
    VTFxGeometryState* FindStateByAPIGeometryIDs(const VTIntArray& ids) const;
    // BlockID of the first part with this engine geometry and part ID, over
    // all states in order, its block type in `blockType`; -1 when none.
    int FindPart(int apiGeometryID, int partID, int* blockType) const;
    // The largest GeometryID plus one; 1 without states.
    int GetNextGeometryID() const;
    VTFxGeometryBlock_VTFx3* GetVTFx3Delegate() const { return m_pVTFx3; }

private:
    bool ReadStates(const TiXmlElement* root);

    VTString m_name;
    VTFxRecordList<VTFxGeometryState> m_states;
    VTFxGeometryBlock_VTFx3* m_pVTFx3 = nullptr;
};

// The geometry per state in the VTFx3 form; made only by the reading of a
// VTFxGeometryBlock whose descriptor has this form.
class VTFxGeometryBlock_VTFx3 : public VTFxBlock {
public:
    VTFxGeometryBlock_VTFx3(VTFxDatabase* database, int id);
    ~VTFxGeometryBlock_VTFx3() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    void SetGeometryCountPerState(int n) { m_iGeometryCountPerState = n; }
    int GetGeometryCountPerState() const { return m_iGeometryCountPerState; }
    // The block takes ownership of the record, also when it is refused.
    bool AddState(VTFx3GeometryState* state);
    int GetNumStates() const { return m_states.GetNumItems(); }
    VTFx3GeometryState* GetState(int i) const { return m_states[i]; }

private:
    int m_iGeometryCountPerState = 1;
    VTFxRecordList<VTFx3GeometryState> m_states;
};

// The geometry information of the VTFx3 form; read only.
class VTFxGeometryInfoBlock_VTFx3 : public VTFxBlock {
public:
    VTFxGeometryInfoBlock_VTFx3(VTFxDatabase* database, int id);
    ~VTFxGeometryInfoBlock_VTFx3() override;
    bool ReadBlock() override;
    // Writes nothing.
    bool WriteBlock() override { return false; }
    void FreeBlock() override;

    int GetNumGeometryInfos() const { return m_infos.GetNumItems(); }
    VTFx3GeometryInfo* GetGeometryInfo(int i) const { return m_infos[i]; }

private:
    VTFxRecordList<VTFx3GeometryInfo> m_infos;
};

class VTFxResultValuesBlock : public VTFxBlock {
public:
    VTFxResultValuesBlock(VTFxDatabase* database, int id);
    ~VTFxResultValuesBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    void SetMapToBlockID(int id) { m_iMapToBlockID = id; }
    int GetMapToBlockID() const { return m_iMapToBlockID; }
    void SetMapToBlockType(int type) { m_iMapToBlockType = type; }
    int GetMapToBlockType() const { return m_iMapToBlockType; }
    void SetNumDimensions(int n) { m_iNumDimensions = n; }
    int GetNumDimensions() const { return m_iNumDimensions; }

    // Only with one dimension (vectors: three); false without an error else.
    bool SetResults(const VTFloatArray& values, const VTIntArray* ids);
    bool SetResults(const VTVectorArray& vectors, const VTIntArray* ids);
    bool Allocate(int count, bool withIDs, bool setCount);
    // The float at `index` (dimension 1 or 6) and the ID of its item.
    bool SetScalarValue(int index, float value, int id);
    bool SetVectorValue(int index, const VTVector& vector, int id);
    void Normalize(const VTFloatRange& range);
    int GetNumItems() const;

    const VTFloatArray& GetValues() const { return m_values; }
    const VTVectorArray& GetVectors() const { return m_vectors; }
    const VTIntArray* GetResultIDs() const { return m_pResultIDs; }
    VTSortIndex* GetResultIDIndex() const { return m_pResultIDIndex; }

private:
    bool SetIDs(const VTIntArray* ids, const char* function, int line);
    void DropResultIDs();

    int m_iMapToBlockID = -1;
    int m_iMapToBlockType = VTFX_NODES;
    int m_iNumDimensions = 1;
    VTFloatArray m_values;
    VTVectorArray m_vectors;
    VTIntArray* m_pResultIDs = nullptr;
    VTSortIndex* m_pResultIDIndex = nullptr;
};

// The states of a result or transformation result, with the find rule.
class VTFxResultStateList {
public:
    // The list takes ownership of the record, also when it is refused.
    bool AddState(VTFxResultState* state);
    // The only record when there is precisely one and its ID is -1, else the
    // first record with the ID.
    VTFxResultState* FindState(int stateID) const;
    int GetNumStates() const { return m_states.GetNumItems(); }
    VTFxResultState* GetState(int i) const { return m_states[i]; }
    void Clear() { m_states.Clear(); }
    // The State children of a descriptor; false when memory runs out.
    bool Write(TiXmlElement* root) const;
    bool Read(const TiXmlElement* root);

private:
    VTFxRecordList<VTFxResultState> m_states;
};

class VTFxResultBlock : public VTFxBlock {
public:
    VTFxResultBlock(VTFxDatabase* database, int id);
    ~VTFxResultBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;
    bool ReadMetaData() override;

    bool AddState(VTFxResultState* state);
    VTFxResultState* FindState(int stateID) const { return m_states.FindState(stateID); }
    int GetNumStates() const { return m_states.GetNumStates(); }
    VTFxResultState* GetState(int i) const { return m_states.GetState(i); }

    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }
    void SetDescription(const VTString& text) { m_description = text; }
    const VTString& GetDescription() const { return m_description; }
    void SetResultType(int type) { m_iResultType = type; }
    int GetResultType() const { return m_iResultType; }
    void SetResultMapping(int mapping) { m_iResultMapping = mapping; }
    int GetResultMapping() const { return m_iResultMapping; }
    void SetResultID(const VTResultID& id) { m_resultID = id; }
    const VTResultID& GetResultID() const { return m_resultID; }
    void SetDefaultScaleFactor(float factor) { m_fDefaultScaleFactor = factor; }
    float GetDefaultScaleFactor() const { return m_fDefaultScaleFactor; }
    void SetBaseResultID(int id) { m_iBaseResultID = id; }
    int GetBaseResultID() const { return m_iBaseResultID; }
    void SetBaseResultType(int type) { m_iBaseResultType = type; }
    int GetBaseResultType() const { return m_iBaseResultType; }
    void SetDeriveOperation(int operation) { m_iDeriveOperation = operation; }
    int GetDeriveOperation() const { return m_iDeriveOperation; }

private:
    void ReadDescription(const TiXmlElement* root);

    VTString m_name;
    VTString m_description;
    int m_iResultType = 0;
    int m_iResultMapping = 99;
    VTResultID m_resultID;
    float m_fDefaultScaleFactor = 1.0f;
    int m_iBaseResultID = -1;
    int m_iBaseResultType = 6;
    int m_iDeriveOperation = 0;
    VTFxResultStateList m_states;
};

class VTFxTransformationResultValuesBlock : public VTFxBlock {
public:
    VTFxTransformationResultValuesBlock(VTFxDatabase* database, int id);
    ~VTFxTransformationResultValuesBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // Nothing to drop: the matrix stays, and so does the loaded flag.
    void FreeBlock() override {}

    void SetMatrix(const VTMatrix4& matrix) { m_matrix = matrix; }
    const VTMatrix4& GetMatrix() const { return m_matrix; }
    void SetMapToBlockID(int id) { m_iMapToBlockID = id; }
    int GetMapToBlockID() const { return m_iMapToBlockID; }
    void SetMapToBlockType(int type) { m_iMapToBlockType = type; }
    int GetMapToBlockType() const { return m_iMapToBlockType; }

private:
    VTMatrix4 m_matrix;
    int m_iMapToBlockID = -1;
    int m_iMapToBlockType = VTFX_INVALID_BLOCK_TYPE;
};

class VTFxTransformationResultsBlock : public VTFxBlock {
public:
    VTFxTransformationResultsBlock(VTFxDatabase* database, int id);
    ~VTFxTransformationResultsBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;
    bool ReadMetaData() override;

    bool AddState(VTFxResultState* state);
    VTFxResultState* FindState(int stateID) const { return m_states.FindState(stateID); }
    int GetNumStates() const { return m_states.GetNumStates(); }
    VTFxResultState* GetState(int i) const { return m_states.GetState(i); }

    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }
    void SetResultID(int id) { m_iResultID = id; }
    int GetResultID() const { return m_iResultID; }

private:
    void ReadDescription(const TiXmlElement* root);

    VTString m_name;
    int m_iResultID = -1;
    VTFxResultStateList m_states;
};

class VTFxStateInfoBlock : public VTFxBlock {
public:
    VTFxStateInfoBlock(VTFxDatabase* database, int id);
    ~VTFxStateInfoBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    // The block takes ownership of the record, also when it is refused.
    bool AddState(VTFxStateInfo* state);
    // The first state with the ID, or none.
    VTFxStateInfo* FindState(int id) const;
    int GetNumStates() const { return m_states.GetNumItems(); }
    VTFxStateInfo* GetState(int i) const { return m_states[i]; }

    static VTString GetRefTypeText(int type);
    static int GetRefTypeFromText(const VTString& text);

private:
    VTFxRecordList<VTFxStateInfo> m_states;
};

class VTFxPrecomputedItemBlock : public VTFxBlock {
public:
    VTFxPrecomputedItemBlock(VTFxDatabase* database, int id);
    ~VTFxPrecomputedItemBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    bool AddState(VTFxPrecomputedState* state);
    int GetNumStates() const { return m_states.GetNumItems(); }
    VTFxPrecomputedState* GetState(int i) const { return m_states[i]; }

    void SetItemType(int type) { m_iItemType = type; }
    int GetItemType() const { return m_iItemType; }
    void SetItemID(int id) { m_iItemID = id; }
    int GetItemID() const { return m_iItemID; }
    void SetCaseID(int id) { m_iCaseID = id; }
    int GetCaseID() const { return m_iCaseID; }

    static VTString GetItemTypeText(int type);
    static int GetItemTypeFromText(const VTString& text);

private:
    int m_iItemType = 5;
    int m_iItemID = -1;
    int m_iCaseID = -1;
    VTFxRecordList<VTFxPrecomputedState> m_states;
};

class VTFxSetBlock : public VTFxBlock {
public:
    VTFxSetBlock(VTFxDatabase* database, int id);
    ~VTFxSetBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    // Empties the items of every group; the groups stay.
    void FreeBlock() override;
    bool ReadMetaData() override;

    // Accepts only 4 (element sets).
    bool SetItemType(int type);
    int GetItemType() const { return m_iItemType; }
    // Appends the values to the group of the block ID (made when absent).
    bool AddItems(const int* items, int count, int blockID);
    // TotalNumItems when set; else 2147483647 when neither data nor groups
    // are there; else the sum of the groups' items.
    int GetTotalNumItems() const;

    void SetSetID(int id) { m_iSetID = id; }
    int GetSetID() const { return m_iSetID; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }
    void SetItemsSpecifiedAsIDs(bool ids) { m_bItemsSpecifiedAsIDs = ids; }
    bool GetItemsSpecifiedAsIDs() const { return m_bItemsSpecifiedAsIDs; }
    void SetTotalNumItems(int n) { m_iTotalNumItems = n; }
    int GetNumItemGroups() const { return m_groups.GetNumItems(); }
    VTFxSetItems* GetItemGroup(int i) const { return m_groups[i]; }

private:
    // The set description of the root (shared by ReadMetaData and
    // ReadBlock): 1251 for anything but an element set.
    bool DoReadMetaData(const TiXmlElement* root, const char* function);

    int m_iSetID = -1;
    VTString m_name;
    int m_iItemType = 4;
    bool m_bItemsSpecifiedAsIDs = false;
    int m_iTotalNumItems = -1;
    VTFxRecordList<VTFxSetItems> m_groups;
};

class VTFx2DPlotDataBlock : public VTFxBlock {
public:
    VTFx2DPlotDataBlock(VTFxDatabase* database, int id);
    ~VTFx2DPlotDataBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    bool AddVariable(VTFx2DPlotVariable* variable);
    int GetNumVariables() const { return m_variables.GetNumItems(); }
    VTFx2DPlotVariable* GetVariable(int i) const { return m_variables[i]; }
    void SetName(const VTString& name) { m_name = name; }
    const VTString& GetName() const { return m_name; }

private:
    VTString m_name;
    VTFxRecordList<VTFx2DPlotVariable> m_variables;
};

class VTFxCrossSectionsBlock : public VTFxBlock {
public:
    VTFxCrossSectionsBlock(VTFxDatabase* database, int id);
    ~VTFxCrossSectionsBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    // Its index, or -1 (the record deleted) when it cannot be added.
    int AddCrossSection(VTFxCrossSection* section);
    int GetNumCrossSections() const { return m_sections.GetNumItems(); }
    VTFxCrossSection* GetCrossSection(int i) const { return m_sections[i]; }

    static VTString GetTypeText(int type);
    static int GetTypeFromText(const VTString& text);

private:
    VTFxRecordList<VTFxCrossSection> m_sections;
};

class VTFxPositionResultValuesBlock : public VTFxBlock {
public:
    VTFxPositionResultValuesBlock(VTFxDatabase* database, int id);
    ~VTFxPositionResultValuesBlock() override;
    bool ReadBlock() override;
    bool WriteBlock() override;
    void FreeBlock() override;

    bool Allocate(int count);
    // Each stores at the index (below the allocated count) and sets the
    // element index there; false for an index outside.
    bool SetPosition(int index, const VTVector& position, int elementIndex);
    bool SetScalar(int index, float value, int elementIndex);
    bool SetVector(int index, const VTVector& vector, int elementIndex);
    bool SetVectorType(int index, int type, int elementIndex);

    void SetDimension(int n) { m_iDimension = n; }
    int GetDimension() const { return m_iDimension; }
    void SetMapToBlockID(int id) { m_iMapToBlockID = id; }
    int GetMapToBlockID() const { return m_iMapToBlockID; }
    void SetGlobalPositions(bool global) { m_bGlobalPositions = global; }
    bool GetGlobalPositions() const { return m_bGlobalPositions; }
    void SetGlobalResults(bool global) { m_bGlobalResults = global; }
    bool GetGlobalResults() const { return m_bGlobalResults; }
    void SetVectorColor(VTubyte r, VTubyte g, VTubyte b) {
        m_vectorColor[0] = r;
        m_vectorColor[1] = g;
        m_vectorColor[2] = b;
    }
    const VTubyte* GetVectorColor() const { return m_vectorColor; }
    void SetScalingFactor(float factor) { m_fScalingFactor = factor; }
    float GetScalingFactor() const { return m_fScalingFactor; }
    const VTIntArray& GetElementIndices() const { return m_elementIndices; }
    const VTVectorArray& GetPositions() const { return m_positions; }
    const VTFloatArray& GetScalarResult() const { return m_scalarResult; }
    const VTVectorArray& GetVectorResult() const { return m_vectorResult; }
    const VTIntArray& GetVectorTypes() const { return m_vectorTypes; }

private:
    bool SetElementIndex(int index, int elementIndex);

    int m_iDimension = 1;
    int m_iMapToBlockID = -1;
    bool m_bGlobalPositions = true;
    bool m_bGlobalResults = true;
    VTubyte m_vectorColor[3] = {255, 255, 255};
    float m_fScalingFactor = 1.0f;
    VTIntArray m_elementIndices;
    VTVectorArray m_positions;
    VTFloatArray m_scalarResult;
    VTVectorArray m_vectorResult;
    VTIntArray m_vectorTypes;
};
