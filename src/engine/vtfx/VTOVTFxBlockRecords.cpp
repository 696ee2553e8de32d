// What each VTFx block class holds in memory: constructors, the setters and
// look-ups the export and the readers use, FreeBlock, and the descriptive
// metadata of the Results and TransformationResults blocks.
#include <climits>
#include <new>

#include "VTOVTFxBlocks.h"

namespace {

// Builds the location string for errors raised in this file, pairing the module name with the
// caller's function and line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxBlocks", function, line); }

// The macro expands __LINE__ where it is used, so the location names the line that raised the
// error, not this helper.
#define VT_LOC(function) Location(function, __LINE__)

// Appends an owned record; the record is deleted when the list cannot grow.
template <class T>
bool AddRecord(VTFxRecordList<T>& list, T* record) {
    // A null record is refused without touching the list, and there is nothing to delete.
    if (!record) return false;
    // Add returns the new index, or a negative value when the list cannot grow. The list owns the
    // record only on success. Otherwise the record is deleted here, so callers must not use it
    // after a false return.
    if (list.Add(record) >= 0) return true;
    delete record;
    return false;
}

// The array becomes a copy of the other (false when it cannot grow).
bool CopyInts(VTIntArray& to, const VTIntArray& from) {
    // The target is emptied first, so copying an empty array over [1, 2] gives [] without calling
    // SetValuesFromArray.
    to.Truncate(0);
    return from.GetNumItems() == 0 || to.SetValuesFromArray(from);
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes

VTFxNodeBlock::VTFxNodeBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    // Sets the block type and class name on the base before any data is stored.
    SetBlockType(VTFX_NODES, "VTFxNodeBlock");
}

// A call made from a destructor binds to this class's FreeBlock, and the qualified name says so.
// The arrays and owned pointers are released when the block goes away.
VTFxNodeBlock::~VTFxNodeBlock() { VTFxNodeBlock::FreeBlock(); }


// The ID index is derived from the IDs, so both are dropped together. Deleting a null pointer does
// nothing, so this works when either one is absent.
void VTFxNodeBlock::DropNodeIDs() {
    delete m_pNodeIDIndex;
    m_pNodeIDIndex = nullptr;
    delete m_pNodeIDs;
    m_pNodeIDs = nullptr;
}

void VTFxNodeBlock::FreeBlock() {
    m_nodes.Free();
    DropNodeIDs();
    // Clears the loaded flag once the node data is gone.
    SetDataLoaded(false);
}

bool VTFxNodeBlock::SetNodes(const float* xyz, int count, const int* ids) {
    const char* function = "VTFxNodeBlock::SetNodes()";
    // Old nodes are cleared first, so a failed call leaves the block with no nodes rather than the
    // previous ones.
    m_nodes.Truncate(0);
    // xyz holds count nodes of three floats each. A null xyz with count > 0 returns false without
    // an allocation report, while a failed copy is reported through AllocFailed.
    if (count > 0 && (!xyz || !m_nodes.SetValuesFromFloats(xyz, count))) {
        return xyz ? AllocFailed(function, __LINE__) : false;
    }
    // Old IDs and their index are dropped even when no new IDs come in, so IDs never outlive the
    // nodes they went with.
    DropNodeIDs();
    // IDs are kept only when given and count > 0. ids must hold at least count ints, since count
    // of them are copied.
    if (ids && count > 0) {
        m_pNodeIDs = new (std::nothrow) VTIntArray;
        if (!m_pNodeIDs || !m_pNodeIDs->SetValues(ids, count)) return AllocFailed(function, __LINE__);
    }
    return true;
}

bool VTFxNodeBlock::SetNodes(const VTVectorArray& nodes, const VTIntArray* ids) {
    const int count = nodes.GetNumItems();
    // IDs shorter than the node list are refused before anything changes. Longer ones are cut to
    // the node count by the call below.
    if (ids && ids->GetNumItems() < count) return false;
    // The first vector's x is passed as the start of a flat float array of 3 * count values. An
    // empty array passes null with a count of 0.
    return SetNodes(count > 0 ? &nodes[0].x : nullptr, count, ids ? ids->GetData() : nullptr);
}

bool VTFxNodeBlock::Allocate(int count, bool withIDs) {
    const char* function = "VTFxNodeBlock::Allocate()";
    // A count of 0 or less is refused without changing the block.
    if (count < 1) return false;
    // Alloc reserves room for count nodes. AddNode then fills them one at a time up to that
    // capacity.
    if (!m_nodes.Alloc(count)) return AllocFailed(function, __LINE__);
    // Old IDs are dropped only after the node allocation succeeded. With withIDs false, the block
    // ends up with no IDs at all.
    DropNodeIDs();
    if (withIDs) {
        m_pNodeIDs = new (std::nothrow) VTIntArray;
        if (!m_pNodeIDs || !m_pNodeIDs->Alloc(count)) return AllocFailed(function, __LINE__);
    }
    return true;
}

bool VTFxNodeBlock::AddNode(const VTVector& node, int id) {
    // A node beyond the capacity set by Allocate is refused, and false is returned.
    if (m_nodes.GetNumItems() >= m_nodes.GetCapacity()) return false;
    m_nodes.Set(m_nodes.GetNumItems(), node);
    // A negative id stores the node without an ID.
    if (id < 0) return true;
    // If the ID array is missing or full, false is returned even though the node itself was
    // already stored.
    if (!m_pNodeIDs || m_pNodeIDs->GetNumItems() >= m_pNodeIDs->GetCapacity()) return false;
    // A new ID makes any cached ID index stale, so the index is dropped and built again when
    // needed.
    delete m_pNodeIDIndex;
    m_pNodeIDIndex = nullptr;
    return m_pNodeIDs->Add(id);
}

// Only the positions are transformed. IDs and their index do not depend on positions and stay as
// they are.
void VTFxNodeBlock::Transform(const VTMatrix4& matrix) { m_nodes.Transform(matrix); }

// ---------------------------------------------------------------------------
// IndexedFaceSet

VTFxIndexedFaceSetBlock::VTFxIndexedFaceSetBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_INDEXED_FACE_SET, "VTFxIndexedFaceSetBlock");
}

VTFxIndexedFaceSetBlock::~VTFxIndexedFaceSetBlock() { VTFxIndexedFaceSetBlock::FreeBlock(); }


void VTFxIndexedFaceSetBlock::FreeBlock() {
    m_connectivity.Free();
    m_polygonStarts.Free();
    // Polygon IDs are optional and held through a pointer, so they are deleted and the pointer
    // cleared.
    delete m_pPolygonIDs;
    m_pPolygonIDs = nullptr;
    SetDataLoaded(false);
}

bool VTFxIndexedFaceSetBlock::SetConnectivity(const VTIntArray& connectivity) {
    // CopyInts fails only when the target cannot grow, so a false result is reported as an
    // allocation failure.
    if (CopyInts(m_connectivity, connectivity)) return true;
    return AllocFailed("VTFxIndexedFaceSetBlock::SetConnectivity()", __LINE__);
}

bool VTFxIndexedFaceSetBlock::SetPolygonStarts(const VTIntArray& starts) {
    if (CopyInts(m_polygonStarts, starts)) return true;
    return AllocFailed("VTFxIndexedFaceSetBlock::SetPolygonStarts()", __LINE__);
}

// ---------------------------------------------------------------------------
// Elements

VTFxElementBlock::VTFxElementBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_ELEMENTS, "VTFxElementBlock");
}

VTFxElementBlock::~VTFxElementBlock() { VTFxElementBlock::FreeBlock(); }


void VTFxElementBlock::FreeBlock() {
    m_groups.Clear();
    m_properties.Clear();
    SetDataLoaded(false);
}

bool VTFxElementBlock::AddElementGroup(VTFxElementGroup* group) {
    const char* function = "VTFxElementBlock::AddElementGroup()";
    if (!group) return false;
    // A group has IDs exactly when its ElementIDs list is not empty.
    const bool hasIDs = group->ElementIDs.GetNumItems() > 0;
    // The first group decides whether the block has IDs, and each later group must match. A first
    // group with IDs followed by one without is refused with error 1001.
    if (m_groups.GetNumItems() == 0) {
        m_bWithID = hasIDs;
    } else if (hasIDs != m_bWithID) {
        // The refused group is deleted here, as AddRecord would do on failure. Either way the
        // caller never keeps ownership.
        delete group;
        return SetError(VT_LOC(function), 1001, "Either all element groups must have IDs or none. (Element block ID %d)",
                        GetID());
    }
    // If AddRecord fails it has already deleted the group, and the result is whatever AllocFailed
    // returns.
    return AddRecord(m_groups, group) || AllocFailed(function, __LINE__);
}

bool VTFxElementBlock::AddProperties(const VTIntArray& properties) {
    const char* function = "VTFxElementBlock::AddProperties()";
    // The block stores its own copy, so the caller's array can change or go away afterwards.
    VTIntArray* copy = new (std::nothrow) VTIntArray;
    if (!copy || !CopyInts(*copy, properties)) {
        // Deleting null does nothing, so this one path covers both a failed new and a failed copy.
        delete copy;
        return AllocFailed(function, __LINE__);
    }
    return AddRecord(m_properties, copy) || AllocFailed(function, __LINE__);
}

// ---------------------------------------------------------------------------
// Geometry

VTFxGeometryBlock::VTFxGeometryBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_GEOMETRY, "VTFxGeometryBlock");
}

VTFxGeometryBlock::~VTFxGeometryBlock() { VTFxGeometryBlock::FreeBlock(); }


void VTFxGeometryBlock::FreeBlock() {
    m_states.Clear();
    // The VTFx3 object is reference counted, so it is released rather than deleted. The pointer is
    // then cleared so a later FreeBlock, such as the destructor's, does not release it twice.
    VTRefCountClass::Release(m_pVTFx3);
    m_pVTFx3 = nullptr;
    SetDataLoaded(false);
}

bool VTFxGeometryBlock::AddState(VTFxGeometryState* state) {
    // A null state returns false with no allocation report. Only a failed append of a real state
    // is reported.
    return AddRecord(m_states, state) || (state && AllocFailed("VTFxGeometryBlock::AddState()", __LINE__));
}

// Linear search that returns the first state whose DArireAPIGeometryIDs compares equal to ids, or
// null.
VTFxGeometryState* VTFxGeometryBlock::FindStateByAPIGeometryIDs(const VTIntArray& ids) const {
    for (int i = 0; i < m_states.GetNumItems(); ++i) {
        if (m_states[i]->DArireAPIGeometryIDs == ids) return m_states[i];
    }
    return nullptr;
}

// Walks every state's parts in order and returns the first match's BlockID, storing its type when
// blockType is given. With no match it returns -1 and blockType is left untouched.
int VTFxGeometryBlock::FindPart(int apiGeometryID, int partID, int* blockType) const {
    for (int i = 0; i < m_states.GetNumItems(); ++i) {
        const VTFxRecordList<VTFxGeometryPart>& parts = m_states[i]->Parts;
        for (int j = 0; j < parts.GetNumItems(); ++j) {
            if (parts[j]->APIGeometryID == apiGeometryID && parts[j]->PartID == partID) {
                if (blockType) *blockType = parts[j]->BlockType;
                return parts[j]->BlockID;
            }
        }
    }
    return -1;
}

int VTFxGeometryBlock::GetNextGeometryID() const {
    // An empty block starts numbering at 1.
    if (m_states.GetNumItems() == 0) return 1;
    // The search starts at INT_MIN so negative IDs count too: IDs -5 and -2 give -1.
    int largest = INT_MIN;
    for (int i = 0; i < m_states.GetNumItems(); ++i) {
        if (m_states[i]->GeometryID > largest) largest = m_states[i]->GeometryID;
    }
    // The result is capped rather than overflowing, so a largest ID of INT_MAX returns INT_MAX
    // itself.
    return largest == INT_MAX ? INT_MAX : largest + 1;
}

VTFxGeometryBlock_VTFx3::VTFxGeometryBlock_VTFx3(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    // Uses the same block type, VTFX_GEOMETRY, as VTFxGeometryBlock, and only the class name
    // differs.
    SetBlockType(VTFX_GEOMETRY, "VTFxGeometryBlock_VTFx3");
}

VTFxGeometryBlock_VTFx3::~VTFxGeometryBlock_VTFx3() { VTFxGeometryBlock_VTFx3::FreeBlock(); }


bool VTFxGeometryBlock_VTFx3::AddState(VTFx3GeometryState* state) {
    return AddRecord(m_states, state) || (state && AllocFailed("VTFxGeometryBlock_VTFx3::AddState()", __LINE__));
}

void VTFxGeometryBlock_VTFx3::FreeBlock() {
    m_states.Clear();
    SetDataLoaded(false);
}

VTFxGeometryInfoBlock_VTFx3::VTFxGeometryInfoBlock_VTFx3(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_GEOMETRY_INFO, "VTFxGeometryInfoBlock_VTFx3");
}

VTFxGeometryInfoBlock_VTFx3::~VTFxGeometryInfoBlock_VTFx3() { VTFxGeometryInfoBlock_VTFx3::FreeBlock(); }


void VTFxGeometryInfoBlock_VTFx3::FreeBlock() {
    m_infos.Clear();
    SetDataLoaded(false);
}

// ---------------------------------------------------------------------------
// ResultValues

VTFxResultValuesBlock::VTFxResultValuesBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_RESULT_VALUES, "VTFxResultValuesBlock");
}

VTFxResultValuesBlock::~VTFxResultValuesBlock() { VTFxResultValuesBlock::FreeBlock(); }


void VTFxResultValuesBlock::DropResultIDs() {
    delete m_pResultIDIndex;
    m_pResultIDIndex = nullptr;
    delete m_pResultIDs;
    m_pResultIDs = nullptr;
}

void VTFxResultValuesBlock::FreeBlock() {
    m_values.Free();
    m_vectors.Free();
    DropResultIDs();
    SetDataLoaded(false);
}

int VTFxResultValuesBlock::GetNumItems() const {
    // The item count depends on the dimension. Scalars count floats, vectors count VTVectors, and
    // 6-component items take six floats each, so 18 floats give 3 items. Any other dimension gives
    // 0.
    switch (m_iNumDimensions) {
    case 1: return m_values.GetNumItems();
    case 3: return m_vectors.GetNumItems();
    case 6: return m_values.GetNumItems() / 6;
    default: return 0;
    }
}

// A null ids leaves the existing IDs as they are. Otherwise the cached index is dropped and the
// IDs are replaced.
bool VTFxResultValuesBlock::SetIDs(const VTIntArray* ids, const char* function, int line) {
    if (!ids) return true;
    delete m_pResultIDIndex;
    m_pResultIDIndex = nullptr;
    // The ID array is created on first use and reused by later calls.
    if (!m_pResultIDs) m_pResultIDs = new (std::nothrow) VTIntArray;
    if (!m_pResultIDs || !CopyInts(*m_pResultIDs, *ids)) return AllocFailed(function, line);
    return true;
}

bool VTFxResultValuesBlock::SetResults(const VTFloatArray& values, const VTIntArray* ids) {
    const char* function = "VTFxResultValuesBlock::SetResults()";
    // Scalar arrays are accepted only by 1-dimensional blocks. 6-component blocks are filled
    // through Allocate and SetScalarValue instead.
    if (m_iNumDimensions != 1) return false;
    // The values are cleared before copying, so an empty array leaves the block with no results.
    m_values.Truncate(0);
    if (values.GetNumItems() > 0 && !m_values.SetValuesFromArray(values)) return AllocFailed(function, __LINE__);
    return SetIDs(ids, function, __LINE__);
}

bool VTFxResultValuesBlock::SetResults(const VTVectorArray& vectors, const VTIntArray* ids) {
    const char* function = "VTFxResultValuesBlock::SetResults()";
    if (m_iNumDimensions != 3) return false;
    m_vectors.Truncate(0);
    // The vector overload mirrors the scalar one and accepts only 3-dimensional blocks.
    if (vectors.GetNumItems() > 0 && !m_vectors.SetValuesFrom(vectors)) return AllocFailed(function, __LINE__);
    return SetIDs(ids, function, __LINE__);
}

bool VTFxResultValuesBlock::Allocate(int count, bool withIDs, bool setCount) {
    const char* function = "VTFxResultValuesBlock::Allocate()";
    if (count < 1) return false;
    bool allocated;
    // With setCount the arrays report count items at once, which lets the setters below write any
    // index right away.
    if (m_iNumDimensions == 1) {
        allocated = m_values.Alloc(count, -1, setCount);
    } else if (m_iNumDimensions == 6) {
        // A count above INT_MAX / 6 is refused before multiplying, since 6 * count would overflow
        // int. Count 10 allocates 60 floats.
        allocated = count <= INT_MAX / 6 && m_values.Alloc(6 * count, -1, setCount);
    } else {
        // Every other dimension, 3 included, allocates vectors.
        allocated = m_vectors.Alloc(count, -1, setCount);
    }
    if (!allocated) return AllocFailed(function, __LINE__);
    if (withIDs) {
        delete m_pResultIDIndex;
        m_pResultIDIndex = nullptr;
        if (!m_pResultIDs) m_pResultIDs = new (std::nothrow) VTIntArray;
        // IDs are sized per item, not per float, so a 6-component block of count 10 gets 10 IDs.
        if (!m_pResultIDs || !m_pResultIDs->Alloc(count, -1, setCount)) return AllocFailed(function, __LINE__);
    }
    return true;
}

bool VTFxResultValuesBlock::SetScalarValue(int index, float value, int id) {
    if (m_iNumDimensions != 1 && m_iNumDimensions != 6) return false;
    // For 6-component blocks, index counts floats, not items.
    if (index < 0 || index >= m_values.GetNumItems()) return false;
    m_values[index] = value;
    if (id < 0) return true;
    // The ID slot is the item that holds this float. With 6 components, index 13 belongs to item
    // 2.
    const int item = index / m_iNumDimensions;
    // A missing or too short ID array returns false, even though the value was already stored.
    if (!m_pResultIDs || item >= m_pResultIDs->GetNumItems()) return false;
    (*m_pResultIDs)[item] = id;
    return true;
}

bool VTFxResultValuesBlock::SetVectorValue(int index, const VTVector& vector, int id) {
    if (m_iNumDimensions != 3) return false;
    if (index < 0 || index >= m_vectors.GetNumItems()) return false;
    m_vectors[index] = vector;
    if (id < 0) return true;
    // Each vector is one item, so the vector index is also its ID slot.
    if (!m_pResultIDs || index >= m_pResultIDs->GetNumItems()) return false;
    (*m_pResultIDs)[index] = id;
    return true;
}

void VTFxResultValuesBlock::Normalize(const VTFloatRange& range) {
    // Only m_values is mapped, so vector results are left unchanged.
    for (int i = 0; i < m_values.GetNumItems(); ++i) m_values[i] = range.NormalizeValue(m_values[i]);
}

// ---------------------------------------------------------------------------
// Results and TransformationResults

bool VTFxResultStateList::AddState(VTFxResultState* state) { return AddRecord(m_states, state); }

VTFxResultState* VTFxResultStateList::FindState(int stateID) const {
    // A list holding a single state with ID -1 returns that state for any stateID, so FindState(7)
    // finds it.
    if (m_states.GetNumItems() == 1 && m_states[0]->ID == -1) return m_states[0];
    for (int i = 0; i < m_states.GetNumItems(); ++i) {
        if (m_states[i]->ID == stateID) return m_states[i];
    }
    return nullptr;
}

VTFxResultBlock::VTFxResultBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_RESULTS, "VTFxResultBlock");
}

VTFxResultBlock::~VTFxResultBlock() { VTFxResultBlock::FreeBlock(); }


void VTFxResultBlock::FreeBlock() {
    m_states.Clear();
    SetDataLoaded(false);
}

bool VTFxResultBlock::AddState(VTFxResultState* state) {
    return m_states.AddState(state) || (state && AllocFailed("VTFxResultBlock::AddState()", __LINE__));
}

// The metadata-read flag is set first and stays set: a failed call is not
// repeated.
bool VTFxResultBlock::ReadMetaData() {
    if (IsMetaDataRead()) return true;
    // The base call is made only for its effect on the flag, and its result is not used.
    VTFxBlock::ReadMetaData();
    VTXmlDocument document(false);
    const TiXmlElement* root = GetRootElement(&document);
    // Without a root this returns false, with the metadata flag already set.
    if (!root) return false;
    ReadDescription(root);
    return true;
}

// Fills the cached metadata fields, each with a default when its attribute is missing, so a
// missing DefaultScaleFactor reads as 1.0.
void VTFxResultBlock::ReadDescription(const TiXmlElement* root) {
    m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
    m_description = VTXmlElement::GetAttribute(root, "Description", VTString());
    m_iResultType = VTFxResultTypeFromText(VTXmlElement::GetAttribute(root, "ResultType", VTString()));
    // BaseResultType and DeriveOperation default to the texts "Unknown" and "None". ResultType and
    // ResultMapping hand empty text to their FromText mapping.
    m_iBaseResultType = VTFxResultTypeFromText(VTXmlElement::GetAttribute(root, "BaseResultType", "Unknown"));
    m_iResultMapping = VTFxResultMappingFromText(VTXmlElement::GetAttribute(root, "ResultMapping", VTString()));
    // ResultID and SectionID are combined into one VTResultID, and each defaults to -1.
    m_resultID = VTResultID(VTXmlElement::GetAttribute(root, "ResultID", -1),
                            VTXmlElement::GetAttribute(root, "SectionID", -1));
    m_fDefaultScaleFactor = VTXmlElement::GetAttribute(root, "DefaultScaleFactor", 1.0f);
    m_iBaseResultID = VTXmlElement::GetAttribute(root, "BaseResultID", -1);
    m_iDeriveOperation = VTFxResultComponentFromText(VTXmlElement::GetAttribute(root, "DeriveOperation", "None"));
}

VTFxTransformationResultsBlock::VTFxTransformationResultsBlock(VTFxDatabase* database, int id)
    : VTFxBlock(database, id) {
    SetBlockType(VTFX_TRANSFORMATION_RESULTS, "VTFxTransformationResultsBlock");
}

VTFxTransformationResultsBlock::~VTFxTransformationResultsBlock() { VTFxTransformationResultsBlock::FreeBlock(); }


void VTFxTransformationResultsBlock::FreeBlock() {
    m_states.Clear();
    SetDataLoaded(false);
}

bool VTFxTransformationResultsBlock::AddState(VTFxResultState* state) {
    return m_states.AddState(state) || (state && AllocFailed("VTFxTransformationResultsBlock::AddState()", __LINE__));
}

bool VTFxTransformationResultsBlock::ReadMetaData() {
    if (IsMetaDataRead()) return true;
    VTFxBlock::ReadMetaData();
    VTXmlDocument document(false);
    const TiXmlElement* root = GetRootElement(&document);
    // Unlike the Results block, a missing root here is reported as error 1256, chained onto the
    // earlier error.
    if (!root) return SetErrorChained(VT_LOC("VTFxTransformationResultsBlock::ReadMetaData()"), 1256, "%s", "");
    ReadDescription(root);
    return true;
}

void VTFxTransformationResultsBlock::ReadDescription(const TiXmlElement* root) {
    m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
    m_iResultID = VTXmlElement::GetAttribute(root, "ResultID", -1);
}

VTFxTransformationResultValuesBlock::VTFxTransformationResultValuesBlock(VTFxDatabase* database, int id)
    : VTFxBlock(database, id) {
    SetBlockType(VTFX_TRANSFORMATION_RESULT_VALUES, "VTFxTransformationResultValuesBlock");
}

// The defaulted destructor makes no FreeBlock call.
VTFxTransformationResultValuesBlock::~VTFxTransformationResultValuesBlock() = default;


// ---------------------------------------------------------------------------
// StateInfo and PrecomputedItem

VTFxStateInfoBlock::VTFxStateInfoBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_STATE_INFO, "VTFxStateInfoBlock");
}

VTFxStateInfoBlock::~VTFxStateInfoBlock() { VTFxStateInfoBlock::FreeBlock(); }

void VTFxStateInfoBlock::FreeBlock() {
    m_states.Clear();
    SetDataLoaded(false);
}

bool VTFxStateInfoBlock::AddState(VTFxStateInfo* state) {
    return AddRecord(m_states, state) || (state && AllocFailed("VTFxStateInfoBlock::AddState()", __LINE__));
}

// Linear search that returns the first state with this ID, or null.
VTFxStateInfo* VTFxStateInfoBlock::FindState(int id) const {
    for (int i = 0; i < m_states.GetNumItems(); ++i) {
        if (m_states[i]->ID == id) return m_states[i];
    }
    return nullptr;
}

VTFxPrecomputedItemBlock::VTFxPrecomputedItemBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_PRECOMPUTED_ITEM, "VTFxPrecomputedItemBlock");
}

VTFxPrecomputedItemBlock::~VTFxPrecomputedItemBlock() { VTFxPrecomputedItemBlock::FreeBlock(); }

void VTFxPrecomputedItemBlock::FreeBlock() {
    m_states.Clear();
    SetDataLoaded(false);
}

bool VTFxPrecomputedItemBlock::AddState(VTFxPrecomputedState* state) {
    return AddRecord(m_states, state) || (state && AllocFailed("VTFxPrecomputedItemBlock::AddState()", __LINE__));
}

// ---------------------------------------------------------------------------
// Set

VTFxSetBlock::VTFxSetBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_SET, "VTFxSetBlock");
}

VTFxSetBlock::~VTFxSetBlock() { VTFxSetBlock::FreeBlock(); }

void VTFxSetBlock::FreeBlock() {
    // Only the item arrays are freed. The groups keep their BlockID and type, which is why
    // ReadBlock clears m_groups before rebuilding them.
    for (int i = 0; i < m_groups.GetNumItems(); ++i) m_groups[i]->Items.Free();
    SetDataLoaded(false);
}

bool VTFxSetBlock::SetItemType(int type) {
    // Only item type 4 is accepted, the same type WriteBlock requires.
    if (type != 4) return false;
    m_iItemType = type;
    return true;
}

bool VTFxSetBlock::AddItems(const int* items, int count, int blockID) {
    const char* function = "VTFxSetBlock::AddItems()";
    // A count of 0 with null items is allowed and still creates the group for blockID.
    if (count > 0 && !items) return false;
    VTFxSetItems* group = nullptr;
    // There is at most one group per blockID, so items for a known block are appended to its
    // existing group.
    for (int i = 0; i < m_groups.GetNumItems() && !group; ++i) {
        if (m_groups[i]->BlockID == blockID) group = m_groups[i];
    }
    if (!group) {
        group = new (std::nothrow) VTFxSetItems;
        if (!group) return AllocFailed(function, __LINE__);
        group->BlockID = blockID;
        group->BlockType = VTFX_ELEMENTS;
        // When AddRecord fails it has already deleted the group.
        if (!AddRecord(m_groups, group)) return AllocFailed(function, __LINE__);
    }
    // The current item count is passed as the start index, so new items go after the old ones: 3
    // items and then 2 more give 5.
    if (count > 0 && !group->Items.SetValues(items, count, group->Items.GetNumItems())) {
        return AllocFailed(function, __LINE__);
    }
    return true;
}

int VTFxSetBlock::GetTotalNumItems() const {
    // A stored count of 0 or more, as read from the descriptor, is returned before any summing.
    if (m_iTotalNumItems >= 0) return m_iTotalNumItems;
    // With no data loaded and no groups, the count is unknown and reported as INT_MAX.
    if (!IsDataLoaded() && m_groups.GetNumItems() == 0) return INT_MAX;
    // Summing in 64 bits and then capping means large groups give INT_MAX instead of overflowing
    // int.
    long long sum = 0;
    for (int i = 0; i < m_groups.GetNumItems(); ++i) sum += m_groups[i]->Items.GetNumItems();
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// ---------------------------------------------------------------------------
// Plot2D and CrossSections

VTFx2DPlotDataBlock::VTFx2DPlotDataBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_PLOT2D, "VTFx2DPlotDataBlock");
}

VTFx2DPlotDataBlock::~VTFx2DPlotDataBlock() { VTFx2DPlotDataBlock::FreeBlock(); }

void VTFx2DPlotDataBlock::FreeBlock() {
    m_variables.Clear();
    SetDataLoaded(false);
}

bool VTFx2DPlotDataBlock::AddVariable(VTFx2DPlotVariable* variable) {
    return AddRecord(m_variables, variable) || (variable && AllocFailed("VTFx2DPlotDataBlock::AddVariable()", __LINE__));
}

VTFxCrossSectionsBlock::VTFxCrossSectionsBlock(VTFxDatabase* database, int id) : VTFxBlock(database, id) {
    SetBlockType(VTFX_CROSS_SECTIONS, "VTFxCrossSectionsBlock");
}

VTFxCrossSectionsBlock::~VTFxCrossSectionsBlock() { VTFxCrossSectionsBlock::FreeBlock(); }

void VTFxCrossSectionsBlock::FreeBlock() {
    m_sections.Clear();
    SetDataLoaded(false);
}

// Returns the new section's index, or -1. On success the block owns the section, and on failure it
// is deleted.
int VTFxCrossSectionsBlock::AddCrossSection(VTFxCrossSection* section) {
    // A null section gives -1 without an allocation report.
    if (!section) return -1;
    const int index = m_sections.Add(section);
    if (index >= 0) return index;
    delete section;
    AllocFailed("VTFxCrossSectionsBlock::AddCrossSection()", __LINE__);
    return -1;
}

// ---------------------------------------------------------------------------
// PositionResultValues

VTFxPositionResultValuesBlock::VTFxPositionResultValuesBlock(VTFxDatabase* database, int id)
    : VTFxBlock(database, id) {
    SetBlockType(VTFX_POSITION_RESULT_VALUES, "VTFxPositionResultValuesBlock");
}

VTFxPositionResultValuesBlock::~VTFxPositionResultValuesBlock() { VTFxPositionResultValuesBlock::FreeBlock(); }


void VTFxPositionResultValuesBlock::FreeBlock() {
    m_elementIndices.Free();
    m_positions.Free();
    m_scalarResult.Free();
    m_vectorResult.Free();
    m_vectorTypes.Free();
    SetDataLoaded(false);
}

bool VTFxPositionResultValuesBlock::Allocate(int count) {
    const char* function = "VTFxPositionResultValuesBlock::Allocate()";
    // The arrays are allocated with their count set, so the setters below can write any index from
    // 0 to count - 1 straight away.
    if (count <= 0) return false;
    // A 1-dimensional block gets scalar results. Any other dimension gets vectors plus one type
    // per vector.
    const bool results = m_iDimension == 1
                             ? m_scalarResult.Alloc(count, -1, true)
                             : m_vectorResult.Alloc(count, -1, true) && m_vectorTypes.Alloc(count, -1, true);
    // Element indices and positions are allocated for every dimension, one per result.
    if (!results || !m_elementIndices.Alloc(count, -1, true) || !m_positions.Alloc(count, -1, true)) {
        return AllocFailed(function, __LINE__);
    }
    return true;
}

bool VTFxPositionResultValuesBlock::SetElementIndex(int index, int elementIndex) {
    // The setters below all end here, so their index is checked again against the element index
    // array.
    if (index < 0 || index >= m_elementIndices.GetNumItems()) return false;
    m_elementIndices[index] = elementIndex;
    return true;
}

bool VTFxPositionResultValuesBlock::SetPosition(int index, const VTVector& position, int elementIndex) {
    if (index < 0 || index >= m_positions.GetNumItems()) return false;
    m_positions[index] = position;
    // The position and its element index are stored at the same index, which ties position i to
    // element elementIndex.
    return SetElementIndex(index, elementIndex);
}

bool VTFxPositionResultValuesBlock::SetScalar(int index, float value, int elementIndex) {
    if (index < 0 || index >= m_scalarResult.GetNumItems()) return false;
    m_scalarResult[index] = value;
    return SetElementIndex(index, elementIndex);
}

bool VTFxPositionResultValuesBlock::SetVector(int index, const VTVector& vector, int elementIndex) {
    if (index < 0 || index >= m_vectorResult.GetNumItems()) return false;
    m_vectorResult[index] = vector;
    return SetElementIndex(index, elementIndex);
}

bool VTFxPositionResultValuesBlock::SetVectorType(int index, int type, int elementIndex) {
    if (index < 0 || index >= m_vectorTypes.GetNumItems()) return false;
    m_vectorTypes[index] = type;
    return SetElementIndex(index, elementIndex);
}
