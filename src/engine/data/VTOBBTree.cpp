// Bounding-box trees.
#include "VTOBBTree.h"

#include <cmath>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"
#include "VTOTrace.h"

namespace {

const char* const kSource = "VTOBBTree";

// Explicit stack for walks over a subtree, so that no walk depends on the
// depth of the call stack. Grows through the engine allocator.
class NodeStack {
public:
    NodeStack() : m_pItems(m_fixed), m_iCount(0), m_iCapacity(kFixed) {}
    ~NodeStack() {
        if (m_pItems != m_fixed) VTMemFree(m_pItems);
    }
    NodeStack(const NodeStack&) = delete;
    NodeStack& operator=(const NodeStack&) = delete;

    bool Push(const VTAABBTreeNode* pNode) {
        if (m_iCount == m_iCapacity) {
            const int iNew = m_iCapacity * 2;
            void* p = VTMemAlloc(sizeof(const VTAABBTreeNode*) * (size_t)iNew);
            if (!p) return false;
            std::memcpy(p, m_pItems, sizeof(const VTAABBTreeNode*) * (size_t)m_iCount);
            if (m_pItems != m_fixed) VTMemFree(m_pItems);
            m_pItems = static_cast<const VTAABBTreeNode**>(p);
            m_iCapacity = iNew;
        }
        m_pItems[m_iCount++] = pNode;
        return true;
    }
    bool IsEmpty() const { return m_iCount == 0; }
    const VTAABBTreeNode* Pop() { return m_pItems[--m_iCount]; }

private:
    enum { kFixed = 128 };
    const VTAABBTreeNode* m_fixed[kFixed];
    const VTAABBTreeNode** m_pItems;
    int m_iCount;
    int m_iCapacity;
};

// Whether the element's stretch lies inside the connectivity and every node
// index inside the coordinates; an element of a broken model is passed over
// instead of read out of bounds.
inline bool NodesInRange(const VTDataFEMElements& elements, int iElement, int iNumCoords) {
    const int iStart = elements.GetElementNodeStart(iElement);
    const int n = elements.GetNumElementNodes(iElement);
    if (iStart < 0 || n > elements.GetConnects().GetNumItems() - iStart) return false;
    const int* piNodes = elements.GetElementNodes(iElement);
    for (int k = 0; k < n; k++)
        if ((unsigned)piNodes[k] >= (unsigned)iNumCoords) return false;
    return true;
}

// Walks the leaves and leaf groups below a node, left before right, entering
// a child only when its box holds the point (the node's own box is not
// tested). visit(node) answers true to stop the walk. The result is 1 when a
// visit stopped it, 0 when every such leaf was visited, -1 when the walk ran
// out of memory.
template <class Visit>
int WalkLeavesContaining(const VTVector& point, const VTAABBTreeNode* pNode, Visit visit) {
    NodeStack stack;
    while (pNode) {
        const VTAABBTreeNode* pNext = nullptr;
        if (pNode->IsInternal()) {
            const VTAABBTreeNodeInternal* pInternal = static_cast<const VTAABBTreeNodeInternal*>(pNode);
            const VTAABBTreeNode* pLeft = pInternal->m_pLeft;
            const VTAABBTreeNode* pRight = pInternal->m_pRight;
            const bool bLeft = pLeft && pLeft->BoxContains(point);
            const bool bRight = pRight && pRight->BoxContains(point);
            if (bLeft) {
                pNext = pLeft;
                if (bRight && !stack.Push(pRight)) return -1;
            } else if (bRight) {
                pNext = pRight;
            }
        } else if (visit(pNode)) {
            return 1;
        }
        if (!pNext && !stack.IsEmpty()) pNext = stack.Pop();
        pNode = pNext;
    }
    return 0;
}

}  // namespace

// Ranges of leaves still to be split, each under its internal node.
class VTAABBTree::SplitWork {
public:
    struct Item {
        VTAABBTreeNodeInternal* pNode;
        int lo;
        int hi;
    };
    SplitWork() : m_pItems(nullptr), m_iCount(0), m_iCapacity(0) {}
    ~SplitWork() { VTMemFree(m_pItems); }
    SplitWork(const SplitWork&) = delete;
    SplitWork& operator=(const SplitWork&) = delete;

    bool Push(VTAABBTreeNodeInternal* pNode, int lo, int hi) {
        if (m_iCount == m_iCapacity) {
            const int iNew = m_iCapacity < 64 ? 64 : 2 * m_iCapacity;
            void* p = VTMemRealloc(m_pItems, sizeof(Item) * (size_t)iNew);
            if (!p) return false;
            m_pItems = static_cast<Item*>(p);
            m_iCapacity = iNew;
        }
        m_pItems[m_iCount++] = Item{pNode, lo, hi};
        return true;
    }
    bool IsEmpty() const { return m_iCount == 0; }
    Item Pop() { return m_pItems[--m_iCount]; }

private:
    Item* m_pItems;
    int m_iCount;
    int m_iCapacity;
};

// ---------------------------------------------------------------------------
// VTAABBTreeBox
// ---------------------------------------------------------------------------

void VTAABBTreeBox::Include(const VTAABBTreeBox& other) {
    if (IsEmpty()) {
        *this = other;
        return;
    }
    for (int i = 0; i < 3; i++) {
        const float fMin1 = center[i] - halfExtent[i];
        const float fMax1 = center[i] + halfExtent[i];
        const float fMin2 = other.center[i] - other.halfExtent[i];
        const float fMax2 = other.center[i] + other.halfExtent[i];
        const float fMin = fMin2 < fMin1 ? fMin2 : fMin1;
        const float fMax = fMax2 > fMax1 ? fMax2 : fMax1;
        halfExtent[i] = HalfWidth(fMin, fMax);
        center[i] = fMin + halfExtent[i];
    }
}

void VTAABBTreeNode::IncludeBox(const VTAABBTreeNode& other) {
    VTAABBTreeBox box = GetBox();
    box.Include(other.GetBox());
    SetBox(box);
}

// ---------------------------------------------------------------------------
// VTAABBTree
// ---------------------------------------------------------------------------

VTAABBTree::VTAABBTree()
    : m_ppLeaves(nullptr),
      m_iNumLeaves(0),
      m_pRoot(nullptr),
      m_bUseLeafGroups(0),
      m_iMaxLeafGroupSize(33),
      m_iReserved1(0),
      m_iNumBoxTests(0),
      m_iReserved2(0) {
    SetClassTag("VTAABBTree");
}

VTAABBTree::~VTAABBTree() {
    // Clear is virtual; the base part is what must go here.
    VTAABBTree::Clear();
}

void VTAABBTree::Clear() {
    // Internal nodes and leaf groups from the root down; leaves live in the
    // leaves array and are deleted from there, once each.
    if (m_pRoot && m_pRoot->GetKind() != VTAABBTreeNode::LEAF) DeleteInnerNodes(m_pRoot);
    m_pRoot = nullptr;
    if (m_ppLeaves) {
        for (int i = 0; i < m_iNumLeaves; i++) delete m_ppLeaves[i];
        VTMemFree(m_ppLeaves);
        m_ppLeaves = nullptr;
    }
    m_iNumLeaves = 0;
}

void VTAABBTree::DeleteInnerNodes(VTAABBTreeNode* pNode) {
    NodeStack stack;
    while (pNode) {
        VTAABBTreeNode* pNext = nullptr;
        if (pNode->IsInternal()) {
            VTAABBTreeNodeInternal* pInternal = static_cast<VTAABBTreeNodeInternal*>(pNode);
            VTAABBTreeNode* apChildren[2] = {pInternal->m_pLeft, pInternal->m_pRight};
            for (VTAABBTreeNode* pChild : apChildren) {
                if (!pChild || pChild->GetKind() == VTAABBTreeNode::LEAF) continue;
                if (!pNext)
                    pNext = pChild;
                else if (!stack.Push(pChild))
                    DeleteInnerNodes(pChild);  // no memory for the stack: go down here
            }
        }
        delete pNode;
        if (!pNext && !stack.IsEmpty()) pNext = const_cast<VTAABBTreeNode*>(stack.Pop());
        pNode = pNext;
    }
}

bool VTAABBTree::AllocLeaves(int n, const char* pszFunction, int iLine) {
    if (m_ppLeaves) {
        for (int i = 0; i < m_iNumLeaves; i++) delete m_ppLeaves[i];
        VTMemFree(m_ppLeaves);
        m_ppLeaves = nullptr;
    }
    m_iNumLeaves = 0;
    if (n < 1) return true;
    m_ppLeaves = static_cast<VTAABBTreeNode**>(VTMemAlloc(sizeof(VTAABBTreeNode*) * (size_t)n));
    if (!m_ppLeaves) return SetAllocError(VTErrorLocation(kSource, pszFunction, iLine));
    std::memset(static_cast<void*>(m_ppLeaves), 0, sizeof(VTAABBTreeNode*) * (size_t)n);
    m_iNumLeaves = n;
    return true;
}

int VTAABBTree::GetNodeSize(const VTAABBTreeNode* pNode) const {
    if (!pNode) return 0;
    switch (pNode->GetKind()) {
        case VTAABBTreeNode::LEAF: return (int)sizeof(VTAABBTreeNodeLeaf);
        case VTAABBTreeNode::INTERNAL: return (int)sizeof(VTAABBTreeNodeInternal);
        case VTAABBTreeNode::LEAF_GROUP:
            return (int)sizeof(VTAABBTreeNodeLeafGroup) +
                   4 * static_cast<const VTAABBTreeNodeLeafGroup*>(pNode)->m_elements.GetNumItems();
        default: return (int)sizeof(VTAABBTreeNode);
    }
}

int VTAABBTree::GetTreeSize(const VTAABBTreeNode* pNode) const {
    int iSize = 0;
    NodeStack stack;
    while (pNode) {
        iSize += GetNodeSize(pNode);
        const VTAABBTreeNode* pNext = nullptr;
        if (pNode->IsInternal()) {
            const VTAABBTreeNodeInternal* pInternal = static_cast<const VTAABBTreeNodeInternal*>(pNode);
            pNext = pInternal->m_pLeft;
            if (pInternal->m_pRight) {
                if (!pNext)
                    pNext = pInternal->m_pRight;
                else if (!stack.Push(pInternal->m_pRight))
                    iSize += GetTreeSize(pInternal->m_pRight);
            }
        }
        if (!pNext && !stack.IsEmpty()) pNext = stack.Pop();
        pNode = pNext;
    }
    return iSize;
}

bool VTAABBTree::TestNodeBox(const VTAABBTreeBox& queryBox, const VTAABBTreeNode* pNode, const VTMatrix4& matrix) {
    m_iNumBoxTests++;
    const float* m = matrix.m;
    VTVector c(pNode->m_afCentre[0], pNode->m_afCentre[1], pNode->m_afCentre[2]);
    c.Transform(matrix);
    const float* h = pNode->m_afHalf;
    const VTVector& C = queryBox.center;
    const VTVector& H = queryBox.halfExtent;
    const float T[3] = {c.x - C.x, c.y - C.y, c.z - C.z};
    // R[i][j]: component i of the node box's axis j as carried by the matrix.
    float R[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) R[i][j] = m[4 * j + i];

    // Axes of the query box.
    for (int i = 0; i < 3; i++) {
        const float fRadius = std::fabs(R[i][0] * h[0]) + std::fabs(R[i][1] * h[1]) + std::fabs(R[i][2] * h[2]);
        if (std::fabs(T[i]) > fRadius + H[i]) return false;
    }
    // Axes of the node box.
    for (int j = 0; j < 3; j++) {
        const float fProj = T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j];
        const float fRadius = std::fabs(R[0][j] * H[0]) + std::fabs(R[1][j] * H[1]) + std::fabs(R[2][j] * H[2]);
        if (std::fabs(fProj) > fRadius + h[j]) return false;
    }
    return true;
}

VTAABBTreeNode* VTAABBTree::CreateLeafGroup(int iFirst, int iLast) {
    VTAABBTreeNodeLeafGroup* pGroup = VTNew<VTAABBTreeNodeLeafGroup>();
    if (!pGroup) return nullptr;
    const int n = iLast - iFirst + 1;
    if (n > 0 && !pGroup->m_elements.Alloc(n)) {
        delete pGroup;
        return nullptr;
    }
    for (int i = iFirst; i <= iLast; i++) {
        const VTAABBTreeNode* pLeaf = m_ppLeaves[i];
        pGroup->IncludeBox(*pLeaf);
        pGroup->m_elements.AppendNoGrow(&static_cast<const VTAABBTreeNodeLeaf*>(pLeaf)->m_iElement, 1);
    }
    // Insertion sort: groups hold at most a few dozen indices.
    int* pi = pGroup->m_elements.GetData();
    for (int i = 1; i < n; i++) {
        const int v = pi[i];
        int j = i - 1;
        while (j >= 0 && pi[j] > v) {
            pi[j + 1] = pi[j];
            j--;
        }
        pi[j + 1] = v;
    }
    for (int i = iFirst; i <= iLast; i++) {
        delete m_ppLeaves[i];
        m_ppLeaves[i] = nullptr;
    }
    return pGroup;
}

void VTAABBTree::ComputeRangeBox(int lo, int hi, VTAABBTreeNode* pNode) const {
    pNode->SetEmptyBox();
    for (int i = lo; i <= hi; i++) pNode->IncludeBox(*m_ppLeaves[i]);
}

bool VTAABBTree::BuildTree() {
    VTTraceTimer timer("VTAABBTree::BuildTree()");
    Clear();
    if (!CreateLeaves()) {
        // Whatever was made stays out of reach of queries.
        Clear();
        return false;
    }
    timer.PrintLapMs("Create leaves", true);
    if (m_iNumLeaves < 1) return true;

    VTAABBTreeNodeInternal globalBox;
    ComputeRangeBox(0, m_iNumLeaves - 1, &globalBox);
    timer.PrintLapMs("Compute global BB", true);

    if (m_iNumLeaves == 1) {
        m_pRoot = m_ppLeaves[0];
        return true;
    }

    VTAABBTreeNodeInternal* pRoot = VTNew<VTAABBTreeNodeInternal>();
    if (!pRoot) {
        SetAllocError(VTErrorLocation(kSource, "VTAABBTree::BuildTree()", __LINE__));
        Clear();
        return false;
    }
    pRoot->IncludeBox(globalBox);
    m_pRoot = pRoot;

    // Ranges still to be split, worked off last first. A list rather than
    // recursion: unusual meshes (nested elements sharing a corner) can make
    // the tree as deep as it has leaves.
    SplitWork work;
    bool bOk = work.Push(pRoot, 0, m_iNumLeaves - 1);
    if (!bOk) SetAllocError(VTErrorLocation(kSource, "VTAABBTree::BuildTree()", __LINE__));
    while (bOk && !work.IsEmpty()) {
        const SplitWork::Item item = work.Pop();
        bOk = SplitNode(item.pNode, item.lo, item.hi, &work);
    }
    timer.PrintLapMs("BuildTree:", true);
    timer.PrintElapsedMs("Total:");
    if (!bOk) {
        // A half-built tree would have null children; no query may meet one.
        Clear();
        return false;
    }
    timer.PrintF("Tree size: %g MB", GetTreeSize(m_pRoot) / 1e6);
    return true;
}

bool VTAABBTree::MakeChild(int lo, int hi, VTAABBTreeNode** ppChild, SplitWork* pWork) {
    if (hi <= lo) {
        *ppChild = m_ppLeaves[lo];
        return true;
    }
    if (m_bUseLeafGroups && hi - lo + 1 < m_iMaxLeafGroupSize) {
        // A missing group would leave a null child behind for queries to
        // follow: the build fails instead.
        *ppChild = CreateLeafGroup(lo, hi);
        if (!*ppChild) return SetAllocError(VTErrorLocation(kSource, "VTAABBTree::BuildTree()", __LINE__));
        return true;
    }
    VTAABBTreeNodeInternal* pNode = VTNew<VTAABBTreeNodeInternal>();
    *ppChild = pNode;
    if (!pNode) return SetAllocError(VTErrorLocation(kSource, "VTAABBTree::BuildTree()", __LINE__));
    ComputeRangeBox(lo, hi, pNode);
    // The node is attached before it is split, so that Clear finds it even
    // when the build stops here.
    if (!pWork->Push(pNode, lo, hi))
        return SetAllocError(VTErrorLocation(kSource, "VTAABBTree::BuildTree()", __LINE__));
    return true;
}

bool VTAABBTree::SplitNode(VTAABBTreeNodeInternal* pNode, int lo, int hi, SplitWork* pWork) {
    const float* h = pNode->m_afHalf;
    int iAxis;
    if (h[0] > h[1] && h[0] > h[2])
        iAxis = 0;
    else if (h[1] > h[0] && h[1] > h[2])
        iAxis = 1;
    else if (h[0] > h[2])
        iAxis = 0;
    else
        iAxis = 2;
    const float s = pNode->m_afCentre[iAxis];

    // In-place partition; the leaf where the two ends meet is not tested and
    // goes to the left.
    int i = lo;
    int j = hi;
    while (i < j) {
        if (m_ppLeaves[i]->m_afCentre[iAxis] < s) {
            i++;
        } else {
            VTAABBTreeNode* t = m_ppLeaves[i];
            m_ppLeaves[i] = m_ppLeaves[j];
            m_ppLeaves[j] = t;
            j--;
        }
    }
    int m = j;
    if (m == lo || m == hi) m = (lo + hi) / 2;

    // The right range is pushed last and so split first; the order of the
    // splits does not change the tree.
    return MakeChild(lo, m, &pNode->m_pLeft, pWork) && MakeChild(m + 1, hi, &pNode->m_pRight, pWork);
}

bool VTAABBTree::CollectLeavesContaining(const VTVector& point, const VTAABBTreeNode* pNode,
                                         VTAABBTreeNodeList* pList) const {
    bool bAdded = true;
    const int iWalk = WalkLeavesContaining(point, pNode, [&](const VTAABBTreeNode* pLeaf) {
        bAdded = pList->Add(const_cast<VTAABBTreeNode*>(pLeaf)) >= 0;
        return !bAdded;
    });
    return iWalk >= 0 && bAdded;
}

// ---------------------------------------------------------------------------
// VTAABBFEMPartElementsTree
// ---------------------------------------------------------------------------

VTAABBFEMPartElementsTree::VTAABBFEMPartElementsTree() : m_pPart(nullptr) {
    SetClassTag("VTAABBFEMElementsTree");
    SetUseLeafGroups(true);
}

bool VTAABBFEMPartElementsTree::CreateLeaves() {
    const VTDataFEMElements* pElements = m_pPart ? m_pPart->GetElements() : nullptr;
    const int iNumElements = pElements ? pElements->GetNumElements() : 0;
    if (iNumElements < 1) return true;
    const VTNodes* pNodes = m_pPart->GetNodes();
    const int iNumNodes = pNodes ? pNodes->GetNumNodes() : 0;
    const VTVector* pCoords = iNumNodes > 0 ? pNodes->GetCoordinates()->GetData() : nullptr;
    const int iNumConnects = pElements->GetConnects().GetNumItems();

    if (!AllocLeaves(iNumElements, "VTAABBFEMPartElementsTree::CreateLeaves()", __LINE__)) return false;
    for (int e = 0; e < iNumElements; e++) {
        VTAABBTreeNodeLeaf* pLeaf = VTNew<VTAABBTreeNodeLeaf>();
        if (!pLeaf)
            return SetAllocError(VTErrorLocation(kSource, "VTAABBFEMPartElementsTree::CreateLeaves()", __LINE__));
        pLeaf->m_iElement = e;
        SetLeaf(e, pLeaf);
        // The box of the element's nodes; an index outside the node set (bad
        // input) is passed over rather than read. An element with a node
        // that is not finite holds no point: its leaf keeps an empty box, so
        // that an infinite or NaN bound cannot spoil the boxes above it.
        VTBoundingBox box;
        box.Reset();
        const int iStart = pElements->GetElementNodeStart(e);
        const int n = pElements->GetNumElementNodes(e);
        if (iStart >= 0 && n <= iNumConnects - iStart) {
            const int* piNodes = pElements->GetElementNodes(e);
            bool bFinite = true;
            for (int k = 0; k < n && bFinite; k++) {
                if ((unsigned)piNodes[k] >= (unsigned)iNumNodes) continue;
                const VTVector& p = pCoords[piNodes[k]];
                bFinite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                box.Include(p);
            }
            if (!bFinite) box.Reset();
        }
        pLeaf->SetBoxFromMinMax(box.min, box.max);
    }
    return true;
}

bool VTAABBFEMPartElementsTree::FindElementContainingPoint(const VTVector& point, int* piElement) const {
    const VTAABBTreeNode* pRoot = GetRoot();
    if (!pRoot || !m_pPart || !pRoot->BoxContains(point)) return false;
    const VTDataFEMElements* pElements = m_pPart->GetElements();
    const VTNodes* pNodes = m_pPart->GetNodes();
    if (!pElements || !pNodes || !pNodes->GetCoordinates()) return false;
    return SearchSubtree(pRoot, point, *pElements, *pNodes->GetCoordinates(), piElement);
}

bool VTAABBFEMPartElementsTree::SearchSubtree(const VTAABBTreeNode* pNode, const VTVector& point,
                                              const VTDataFEMElements& elements, const VTVectorArray& coords,
                                              int* piElement) const {
    // The candidates in the order in which CollectLeavesContaining lists
    // them, a group's elements ascending; the first hit ends the search.
    const int iNumCoords = coords.GetNumItems();
    int iFace;
    auto holds = [&](int e) {
        return NodesInRange(elements, e, iNumCoords) && elements.IsPointInElement(e, point, coords, &iFace);
    };
    int iFound = -1;
    const int iWalk = WalkLeavesContaining(point, pNode, [&](const VTAABBTreeNode* pLeaf) {
        if (pLeaf->GetKind() == VTAABBTreeNode::LEAF) {
            const int e = static_cast<const VTAABBTreeNodeLeaf*>(pLeaf)->m_iElement;
            if (holds(e)) iFound = e;
        } else {
            const VTIntArray& ids = static_cast<const VTAABBTreeNodeLeafGroup*>(pLeaf)->m_elements;
            for (int i = 0; i < ids.GetNumItems() && iFound < 0; i++)
                if (holds(ids[i])) iFound = ids[i];
        }
        return iFound >= 0;
    });
    if (iWalk <= 0) return false;
    if (piElement) *piElement = iFound;
    return true;
}
