// Parts and geometry of a finite-element model.
#include "VTODataFEMGeometry.h"

#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTOIFSGeometry.h"

namespace {
// Source name passed to VTAllocError and VTDebugError by the part methods.
const char* const kSourceFile = "VTODataFEMGeometry";

// Replaces a counted reference (the new one is taken before the old one goes).
template <class T>
void ReplaceCounted(T*& member, T* object) {
    // The same object leaves the reference untouched; the callers' change counters still advance.
    if (object == member) return;
    VTRefCountClass::AddRef(object);
    VTRefCountClass::Release(member);
    member = object;
}
}  // namespace

// ===========================================================================
// VTDataFEMPart

VTDataFEMPart::VTDataFEMPart()
    : m_iPartID(-1),
      m_pGeometry(nullptr),
      m_pElements(nullptr),
      m_pNodes(nullptr),
      m_pFaceSet(nullptr),
      m_iNodeChangeCount(0),
      m_iElementChangeCount(0),
      m_iFaceSetChangeCount(0),
      m_pSearchTree(nullptr),
      m_iTreeNodeChangeCount(-1),
      m_iTreeElementChangeCount(-1) {
    SetClassTag("VTDataFEMPart");
    // Every source block starts as -1.
    for (int& block : m_aiSourceBlocks) block = -1;
}

VTDataFEMPart::~VTDataFEMPart() {
    VTRefCountClass::Release(m_pElements);
    VTRefCountClass::Release(m_pNodes);
    VTRefCountClass::Release(m_pFaceSet);
    // The edge-node keys and the search tree are owned outright and deleted; elements, nodes and
    // face set are counted references and are released.
    delete m_pEdgeNodeKeys;
    delete m_pSearchTree;
    m_lodParts.Clear();
}

void VTDataFEMPart::SetEdgeNodeKeys(VTIntArray* keys) {
    // Takes ownership and deletes the previous keys, unless the same array is given again.
    if (keys == m_pEdgeNodeKeys) return;
    delete m_pEdgeNodeKeys;
    m_pEdgeNodeKeys = keys;
}

const VTIntArray* VTDataFEMPart::GetEdgeNodeKeys() const {
    // Keys whose count no longer equals the node count are hidden as null, but they are kept.
    return m_pEdgeNodeKeys && m_pEdgeNodeKeys->GetNumItems() == GetNumNodes() ? m_pEdgeNodeKeys : nullptr;
}

void VTDataFEMPart::SetElements(VTDataFEMElements* elements) {
    ReplaceCounted(m_pElements, elements);
    // Counts up even when the same elements are set again, so CreateSearchTree then rebuilds.
    ++m_iElementChangeCount;
}

void VTDataFEMPart::SetNodes(VTNodes* nodes) {
    // Keys stand for the nodes they were given for, not for others in their place.
    if (nodes != m_pNodes) SetEdgeNodeKeys(nullptr);
    ReplaceCounted(m_pNodes, nodes);
    ++m_iNodeChangeCount;
}

void VTDataFEMPart::SetFaceSet(VTPartIFS* faceSet) {
    ReplaceCounted(m_pFaceSet, faceSet);
    ++m_iFaceSetChangeCount;
}

int VTDataFEMPart::GetNumElements() const { return m_pElements ? m_pElements->GetNumElements() : 0; }

bool VTDataFEMPart::GetNode(int index, VTNodeRecord* record) const {
    if (!m_pNodes)
        return VTDebugError("VTDataFEMPart::GetNode()", kSourceFile, __LINE__, "No elements or nodes available");
    // A bad index or a null record returns false without an error report.
    if (index < 0 || index >= m_pNodes->GetNumNodes() || !record) return false;
    m_pNodes->GetNode(index, record);
    return true;
}

int VTDataFEMPart::GetGeometryID() const { return m_pGeometry ? m_pGeometry->GetID() : -1; }

VTItemRef VTDataFEMPart::GetPartRef() const {
    VTItemRef ref;
    ref.geometryID = GetGeometryID();
    ref.partID = m_iPartID;
    return ref;
}

int VTDataFEMPart::GetIndexInGeometry() const { return m_pGeometry ? m_pGeometry->GetPartIndex(m_iPartID) : -1; }

bool VTDataFEMPart::CreateSearchTree(bool rebuild) {
    // The existing tree is kept only when it was built for the current node and element change
    // counts.
    if (m_pSearchTree && !rebuild && m_iTreeNodeChangeCount == m_iNodeChangeCount &&
        m_iTreeElementChangeCount == m_iElementChangeCount)
        return true;
    delete m_pSearchTree;
    m_pSearchTree = VTNew<VTAABBFEMPartElementsTree>();
    if (!m_pSearchTree) return VTAllocError("VTDataFEMPart::CreateSearchTree()", kSourceFile, __LINE__);
    m_pSearchTree->SetPart(this);
    m_pSearchTree->SetUseLeafGroups(true);
    // On a failed build the counts are not recorded, so the next call rebuilds even without
    // rebuild.
    if (!m_pSearchTree->BuildTree()) return VTAllocError("VTDataFEMPart::CreateSearchTree()", kSourceFile, __LINE__);
    m_iTreeNodeChangeCount = m_iNodeChangeCount;
    m_iTreeElementChangeCount = m_iElementChangeCount;
    return true;
}

void VTDataFEMPart::ReleaseLODParts() {
    const int n = m_lodParts.GetNumItems();
    // Empties the list, then restores the former number of slots.
    m_lodParts.Clear();
    m_lodParts.SetSize(n);
}

// ===========================================================================
// VTDataFEMGeometry

VTDataFEMGeometry::~VTDataFEMGeometry() {
    for (int i = 0; i < m_parts.GetNumItems(); ++i) Disown(m_parts.GetAt(i));
    m_parts.Clear();
}

int VTDataFEMGeometry::AddPart(VTDataFEMPart* part) {
    // A null part, or one whose ID is already present, is refused with -1.
    if (!part || GetPartIndex(part->GetID()) >= 0) return -1;
    const int index = m_parts.Add(part);
    // The part's geometry is set only when the add succeeded.
    if (index >= 0) part->SetGeometry(this);
    return index;
}

bool VTDataFEMGeometry::SetPart(int index, VTDataFEMPart* part) {
    if (!part || index < 0 || index >= m_parts.GetNumItems()) return false;
    // Any part whose ID is already present is refused, including one with the same ID as the part
    // at index.
    if (GetPartIndex(part->GetID()) >= 0) return false;
    // Room is there: the removed slot is filled again at once.
    Disown(m_parts.GetAt(index));
    m_parts.RemoveAt(index);
    m_parts.InsertAt(index, part);
    part->SetGeometry(this);
    return true;
}

bool VTDataFEMGeometry::SetNumParts(int n) {
    if (n < 0) n = 0;
    // Shrinking, or keeping the size, goes through RemovePartsFrom so removed parts are disowned;
    // growing only resizes.
    if (n <= m_parts.GetNumItems()) return RemovePartsFrom(n);
    return m_parts.SetSize(n);
}

bool VTDataFEMGeometry::RemovePartsFrom(int first) {
    if (first < 0) first = 0;
    if (first >= m_parts.GetNumItems()) return true;
    // Disowns the parts beyond first before the list is cut back.
    for (int i = first; i < m_parts.GetNumItems(); ++i) Disown(m_parts.GetAt(i));
    return m_parts.SetSize(first);
}
