// Bounding-box trees: building by splitting at box centres, leaf groups.
#include "VTOBBTree.h"

#include <algorithm>
#include <utility>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"
#include "VTOTrace.h"

namespace {
const char* const kSourceFile = "VTOBBTree";
}

void VTAABBTreeNode::IncludeBox(const VTAABBTreeNode& other) {
    if (other.IsEmptyBox()) return;
    if (IsEmptyBox()) {
        for (int i = 0; i < 3; ++i) {
            m_afCentre[i] = other.m_afCentre[i];
            m_afHalf[i] = other.m_afHalf[i];
        }
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const float lo = std::min(m_afCentre[i] - m_afHalf[i], other.m_afCentre[i] - other.m_afHalf[i]);
        const float hi = std::max(m_afCentre[i] + m_afHalf[i], other.m_afCentre[i] + other.m_afHalf[i]);
        m_afHalf[i] = (hi - lo) * 0.5f;
        m_afCentre[i] = lo + m_afHalf[i];
    }
}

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

VTAABBTree::~VTAABBTree() { Clear(); }

namespace {

// Deletes the internal nodes and leaf groups below (and with) node; leaves
// are left to the leaf array. Used when the work list cannot grow.
void DeleteSubtree(VTAABBTreeNode* node) {
    if (!node || node->GetKind() == VTAABBTreeNode::LEAF) return;
    if (node->GetKind() == VTAABBTreeNode::INTERNAL) {
        VTAABBTreeNodeInternal* internal = static_cast<VTAABBTreeNodeInternal*>(node);
        DeleteSubtree(internal->m_pLeft);
        DeleteSubtree(internal->m_pRight);
    }
    delete node;
}

}  // namespace

void VTAABBTree::Clear() {
    // Internal nodes and leaf groups from the root down, with a work list so
    // that a deep tree needs no deep recursion; leaves belong to the leaf
    // array and go with it.
    VTOArray<VTAABBTreeNode*> stack;
    if (m_pRoot && m_pRoot->GetKind() != VTAABBTreeNode::LEAF && stack.Add(m_pRoot) < 0) DeleteSubtree(m_pRoot);
    while (stack.GetNumItems() > 0) {
        VTAABBTreeNode* node = stack.GetAt(stack.GetNumItems() - 1);
        stack.RemoveAt(stack.GetNumItems() - 1);
        if (node->GetKind() == VTAABBTreeNode::INTERNAL) {
            VTAABBTreeNodeInternal* internal = static_cast<VTAABBTreeNodeInternal*>(node);
            VTAABBTreeNode* children[2] = {internal->m_pLeft, internal->m_pRight};
            for (VTAABBTreeNode* child : children) {
                if (child && child->GetKind() != VTAABBTreeNode::LEAF && stack.Add(child) < 0) DeleteSubtree(child);
            }
        }
        delete node;
    }
    m_pRoot = nullptr;
    for (int i = 0; i < m_iNumLeaves; ++i) delete m_ppLeaves[i];
    VTMemFree(m_ppLeaves);
    m_ppLeaves = nullptr;
    m_iNumLeaves = 0;
}

bool VTAABBTree::AllocLeaves(int n) {
    if (n < 1) return true;
    m_ppLeaves = static_cast<VTAABBTreeNode**>(VTMemAlloc(size_t(n) * sizeof(VTAABBTreeNode*)));
    if (!m_ppLeaves) return false;
    for (int i = 0; i < n; ++i) m_ppLeaves[i] = nullptr;
    m_iNumLeaves = n;
    return true;
}

int VTAABBTree::GetNodeSize(const VTAABBTreeNode* node) const {
    if (!node) return 0;
    switch (node->GetKind()) {
        case VTAABBTreeNode::INTERNAL:
            return int(sizeof(VTAABBTreeNodeInternal));
        case VTAABBTreeNode::LEAF_GROUP:
            return int(sizeof(VTAABBTreeNodeLeafGroup)) +
                   4 * static_cast<const VTAABBTreeNodeLeafGroup*>(node)->m_elements.GetNumItems();
        default:
            return int(sizeof(VTAABBTreeNodeLeaf));
    }
}

int VTAABBTree::GetTreeSize(const VTAABBTreeNode* node) const {
    int size = 0;
    VTOArray<const VTAABBTreeNode*> stack;
    if (node) stack.Add(node);
    while (stack.GetNumItems() > 0) {
        const VTAABBTreeNode* n = stack.GetAt(stack.GetNumItems() - 1);
        stack.RemoveAt(stack.GetNumItems() - 1);
        size += GetNodeSize(n);
        if (n->GetKind() == VTAABBTreeNode::INTERNAL) {
            const VTAABBTreeNodeInternal* internal = static_cast<const VTAABBTreeNodeInternal*>(n);
            if (internal->m_pLeft) stack.Add(internal->m_pLeft);
            if (internal->m_pRight) stack.Add(internal->m_pRight);
        }
    }
    return size;
}

VTAABBTreeNode* VTAABBTree::CreateLeafGroup(int first, int last) {
    VTAABBTreeNodeLeafGroup* group = VTNew<VTAABBTreeNodeLeafGroup>();
    if (!group) return nullptr;
    if (!group->m_elements.Alloc(last - first + 1)) {
        delete group;
        return nullptr;
    }
    for (int i = first; i <= last; ++i) {
        const VTAABBTreeNode* leaf = m_ppLeaves[i];
        group->IncludeBox(*leaf);
        group->m_elements.Add(static_cast<const VTAABBTreeNodeLeaf*>(leaf)->m_iElement);
    }
    group->m_elements.Sort();
    for (int i = first; i <= last; ++i) {
        delete m_ppLeaves[i];
        m_ppLeaves[i] = nullptr;
    }
    return group;
}

bool VTAABBTree::Split(VTAABBTreeNodeInternal* node, int lo, int hi, VTAABBSplitWork& pending) {
    const float* h = node->m_afHalf;
    int axis;
    if (h[0] > h[1] && h[0] > h[2])
        axis = 0;
    else if (h[1] > h[0] && h[1] > h[2])
        axis = 1;
    else if (h[0] > h[2])
        axis = 0;
    else
        axis = 2;
    const float split = node->m_afCentre[axis];
    int i = lo;
    int j = hi;
    while (i < j) {
        if (m_ppLeaves[i]->m_afCentre[axis] < split) {
            ++i;
        } else {
            std::swap(m_ppLeaves[i], m_ppLeaves[j]);
            --j;
        }
    }
    int m = j;
    if (m == lo || m == hi) m = (lo + hi) / 2;

    VTAABBTreeNode** sides[2] = {&node->m_pLeft, &node->m_pRight};
    const int ranges[2][2] = {{lo, m}, {m + 1, hi}};
    for (int side = 0; side < 2; ++side) {
        const int a = ranges[side][0];
        const int b = ranges[side][1];
        if (a == b) {
            *sides[side] = m_ppLeaves[a];
        } else if (m_bUseLeafGroups && b - a + 1 < m_iMaxLeafGroupSize) {
            // A group that cannot be made leaves a null child.
            *sides[side] = CreateLeafGroup(a, b);
        } else {
            VTAABBTreeNodeInternal* child = VTNew<VTAABBTreeNodeInternal>();
            if (!child) return false;
            *sides[side] = child;
            for (int k = a; k <= b; ++k) child->IncludeBox(*m_ppLeaves[k]);
            // Split later from the work list rather than by recursion.
            if (!pending.Push(child, a, b)) return false;
        }
    }
    return true;
}

bool VTAABBTree::BuildTree() {
    VTTraceTimer timer("VTAABBTree::BuildTree()");
    Clear();
    if (!CreateLeaves()) return false;
    timer.PrintLapMs("Create leaves", true);
    if (m_iNumLeaves < 1) return true;

    VTAABBTreeNodeInternal global;
    for (int i = 0; i < m_iNumLeaves; ++i) global.IncludeBox(*m_ppLeaves[i]);
    timer.PrintLapMs("Compute global BB", true);
    if (m_iNumLeaves == 1) {
        m_pRoot = m_ppLeaves[0];
        return true;
    }

    VTAABBTreeNodeInternal* root = VTNew<VTAABBTreeNodeInternal>();
    if (!root) return SetAllocError(VTErrorLocation(kSourceFile, "VTAABBTree::BuildTree()", __LINE__));
    root->IncludeBox(global);
    m_pRoot = root;
    VTAABBSplitWork pending;
    bool ok = pending.Push(root, 0, m_iNumLeaves - 1);
    while (ok && pending.nodes.GetNumItems() > 0) {
        const int last = pending.nodes.GetNumItems() - 1;
        VTAABBTreeNodeInternal* node = pending.nodes.GetAt(last);
        const int lo = pending.ranges.GetAt(2 * last);
        const int hi = pending.ranges.GetAt(2 * last + 1);
        pending.nodes.RemoveAt(last);
        pending.ranges.RemoveItems(2 * last, 2);
        ok = Split(node, lo, hi, pending);
    }
    timer.PrintLapMs("BuildTree:", true);
    timer.PrintElapsedMs("Total:");
    timer.PrintF("Tree size: %g MB", GetTreeSize(m_pRoot) / 1e6);
    if (!ok) return SetAllocError(VTErrorLocation(kSourceFile, "VTAABBTree::BuildTree()", __LINE__));
    return true;
}

// ===========================================================================

VTAABBFEMPartElementsTree::VTAABBFEMPartElementsTree() : m_pPart(nullptr) {
    SetClassTag("VTAABBFEMElementsTree");
    m_bUseLeafGroups = 1;
}

bool VTAABBFEMPartElementsTree::CreateLeaves() {
    const VTDataFEMElements* elements = m_pPart ? m_pPart->GetElements() : nullptr;
    const int numElements = elements ? elements->GetNumElements() : 0;
    if (numElements < 1) return true;
    const VTNodes* nodes = m_pPart->GetNodes();
    const int numNodes = nodes ? nodes->GetNumNodes() : 0;
    const VTVector* points = numNodes > 0 ? nodes->GetCoordinates()->GetData() : nullptr;

    if (!AllocLeaves(numElements))
        return SetAllocError(VTErrorLocation(kSourceFile, "VTAABBFEMPartElementsTree::CreateLeaves()", __LINE__));
    for (int e = 0; e < numElements; ++e) {
        VTAABBTreeNodeLeaf* leaf = VTNew<VTAABBTreeNodeLeaf>();
        if (!leaf)
            return SetAllocError(VTErrorLocation(kSourceFile, "VTAABBFEMPartElementsTree::CreateLeaves()", __LINE__));
        leaf->m_iElement = e;
        m_ppLeaves[e] = leaf;
        // The box of the element's nodes; nodes outside the node set are ignored.
        VTVector lo(1e30f, 1e30f, 1e30f);
        VTVector hi(-1e30f, -1e30f, -1e30f);
        const int* elementNodes = elements->GetElementNodes(e);
        const int count = elements->GetNumElementNodes(e);
        for (int k = 0; k < count; ++k) {
            if (unsigned(elementNodes[k]) >= unsigned(numNodes)) continue;
            const VTVector& p = points[elementNodes[k]];
            for (int i = 0; i < 3; ++i) {
                if (p[i] < lo[i]) lo[i] = p[i];
                if (p[i] > hi[i]) hi[i] = p[i];
            }
        }
        if (lo.x <= hi.x) {
            for (int i = 0; i < 3; ++i) {
                leaf->m_afHalf[i] = (hi[i] - lo[i]) * 0.5f;
                leaf->m_afCentre[i] = lo[i] + leaf->m_afHalf[i];
            }
        }
    }
    return true;
}
