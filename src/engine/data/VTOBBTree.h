// Bounding-box trees: a binary tree of axis-aligned boxes over a set of
// leaves, built top-down by splitting each node's box at its centre along its
// longest axis. VTAABBFEMPartElementsTree is the tree over the elements of one
// finite-element part (one leaf per element), which the part keeps as its
// element search tree to find the element that holds a point.
//
// Small ranges of leaves are collapsed into leaf groups that list their
// elements in ascending order, so that a query ends in short linear scans.
#pragma once

#include <cmath>

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOVector.h"

class VTDataFEMElements;
class VTDataFEMPart;

// A box as centre and half extents. The empty box has centre (0, 0, 0) and
// half extents -1e30; any box whose first half extent is negative is empty.
struct VTAABBTreeBox {
    VTVector center;
    VTVector halfExtent;

    VTAABBTreeBox() : center(0.0f, 0.0f, 0.0f), halfExtent(-1e30f, -1e30f, -1e30f) {}
    VTAABBTreeBox(const VTVector& c, const VTVector& h) : center(c), halfExtent(h) {}

    bool IsEmpty() const { return halfExtent.x < 0.0f; }
    void SetEmpty() {
        center.Set(0.0f, 0.0f, 0.0f);
        halfExtent.Set(-1e30f, -1e30f, -1e30f);
    }
    // From the corners: centre = min + half, half = (max - min) * 0.5.
    void SetFromMinMax(const VTVector& min, const VTVector& max) {
        for (int i = 0; i < 3; i++) {
            halfExtent[i] = HalfWidth(min[i], max[i]);
            center[i] = min[i] + halfExtent[i];
        }
    }
    // (max - min) * 0.5; for finite bounds so far apart that their distance
    // overflows a float (coordinates are data), max * 0.5 - min * 0.5, so
    // that the box still holds what lies between them.
    static float HalfWidth(float min, float max) {
        const float h = (max - min) * 0.5f;
        if (std::isinf(h) && std::isfinite(min) && std::isfinite(max)) return max * 0.5f - min * 0.5f;
        return h;
    }
    // Bounds included.
    bool Contains(const VTVector& p) const {
        return center.x - halfExtent.x <= p.x && p.x <= center.x + halfExtent.x &&
               center.y - halfExtent.y <= p.y && p.y <= center.y + halfExtent.y &&
               center.z - halfExtent.z <= p.z && p.z <= center.z + halfExtent.z;
    }
    // Widens this box to hold the other one (an empty box takes the other).
    void Include(const VTAABBTreeBox& other);
};

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

class VTAABBTreeNode {
public:
    enum { LEAF = 1, INTERNAL = 2, LEAF_GROUP = 3 };

    explicit VTAABBTreeNode(VTubyte kind) : m_iKind(kind) { SetEmptyBox(); }
    virtual ~VTAABBTreeNode() {}
    VTAABBTreeNode(const VTAABBTreeNode&) = delete;
    VTAABBTreeNode& operator=(const VTAABBTreeNode&) = delete;

    VTubyte GetKind() const { return m_iKind; }
    bool IsInternal() const { return m_iKind == INTERNAL; }

    // The node's box, with the rules of VTAABBTreeBox.
    bool IsEmptyBox() const { return m_afHalf[0] < 0.0f; }
    void SetEmptyBox() { SetBox(VTAABBTreeBox()); }
    void SetBoxFromMinMax(const VTVector& min, const VTVector& max) {
        VTAABBTreeBox box;
        box.SetFromMinMax(min, max);
        SetBox(box);
    }
    VTAABBTreeBox GetBox() const {
        return VTAABBTreeBox(VTVector(m_afCentre[0], m_afCentre[1], m_afCentre[2]),
                             VTVector(m_afHalf[0], m_afHalf[1], m_afHalf[2]));
    }
    void SetBox(const VTAABBTreeBox& box) {
        for (int i = 0; i < 3; i++) {
            m_afCentre[i] = box.center[i];
            m_afHalf[i] = box.halfExtent[i];
        }
    }
    // Bounds included.
    bool BoxContains(const VTVector& p) const { return GetBox().Contains(p); }
    // Widens this node's box to hold the other node's box.
    void IncludeBox(const VTAABBTreeNode& other);

    VTubyte m_iKind;
    float m_afCentre[3];
    float m_afHalf[3];
};

// Children are owned by the tree: VTAABBTree::Clear deletes internal nodes and
// leaf groups through the tree and the leaves through the leaves array.
class VTAABBTreeNodeInternal : public VTAABBTreeNode {
public:
    VTAABBTreeNodeInternal() : VTAABBTreeNode(INTERNAL), m_pLeft(nullptr), m_pRight(nullptr) {}

    VTAABBTreeNode* m_pLeft;
    VTAABBTreeNode* m_pRight;
};

class VTAABBTreeNodeLeaf : public VTAABBTreeNode {
public:
    VTAABBTreeNodeLeaf() : VTAABBTreeNode(LEAF), m_iElement(-1) {}

    int m_iElement;
};

class VTAABBTreeNodeLeafGroup : public VTAABBTreeNode {
public:
    VTAABBTreeNodeLeafGroup() : VTAABBTreeNode(LEAF_GROUP) {}

    VTIntArray m_elements;  // ascending
};

typedef VTOArray<VTAABBTreeNode*> VTAABBTreeNodeList;

// ---------------------------------------------------------------------------
// VTAABBTree
// ---------------------------------------------------------------------------

class VTAABBTree : public VTObject, public VTErrorBase {
public:
    VTAABBTree();
    ~VTAABBTree() override;
    VTAABBTree(const VTAABBTree&) = delete;
    VTAABBTree& operator=(const VTAABBTree&) = delete;

    // Deletes every node; no root, no leaves.
    virtual void Clear();
    // Fills the leaves array (AllocLeaves, SetLeaf); false on failure.
    virtual bool CreateLeaves() = 0;
    // Memory size of one node object (a leaf group counts its indices too).
    virtual int GetNodeSize(const VTAABBTreeNode* pNode) const;
    // Always true.
    virtual bool CanBuild() const { return true; }
    // Counts the test; true when the node's box, carried by the matrix into
    // the frame of the query box, may overlap the query box.
    virtual bool TestNodeBox(const VTAABBTreeBox& queryBox, const VTAABBTreeNode* pNode, const VTMatrix4& matrix);
    // A group over leaves first..last (their union box, their element indices
    // sorted); the leaves are deleted and their slots set null. Null when the
    // group cannot be made (the leaves are then left as they were).
    virtual VTAABBTreeNode* CreateLeafGroup(int iFirst, int iLast);

    // Builds the tree from scratch; false when the leaves or a node cannot be
    // made (the tree is then left empty, the error recorded here).
    bool BuildTree();

    // Sum of GetNodeSize over a subtree.
    int GetTreeSize(const VTAABBTreeNode* pNode) const;

    // Appends the leaves and leaf groups below the node whose boxes hold the
    // point (the node's own box is not tested). False when the list cannot grow.
    bool CollectLeavesContaining(const VTVector& point, const VTAABBTreeNode* pNode, VTAABBTreeNodeList* pList) const;

    void SetUseLeafGroups(bool bUse) { m_bUseLeafGroups = bUse ? 1 : 0; }
    bool GetUseLeafGroups() const { return m_bUseLeafGroups != 0; }
    int GetMaxLeafGroupSize() const { return m_iMaxLeafGroupSize; }

    VTAABBTreeNode* GetRoot() const { return m_pRoot; }
    int GetNumLeaves() const { return m_iNumLeaves; }
    // Slot i of the leaves array; null once the leaf went into a group.
    VTAABBTreeNode* GetLeaf(int i) const { return m_ppLeaves[i]; }
    int GetNumBoxTests() const { return m_iNumBoxTests; }

protected:
    // Replaces the leaves array by n null slots; false (allocation error
    // recorded at the given function) when it cannot be had.
    bool AllocLeaves(int n, const char* pszFunction, int iLine);
    // Stores a leaf in slot i (owned by the tree from now on).
    void SetLeaf(int i, VTAABBTreeNode* pLeaf) { m_ppLeaves[i] = pLeaf; }

private:
    class SplitWork;
    bool SplitNode(VTAABBTreeNodeInternal* pNode, int lo, int hi, SplitWork* pWork);
    // The child over leaves lo..hi: the leaf itself, a leaf group or a new
    // internal node queued to be split. False on failure (error recorded);
    // what was made is still stored in *ppChild.
    bool MakeChild(int lo, int hi, VTAABBTreeNode** ppChild, SplitWork* pWork);
    void DeleteInnerNodes(VTAABBTreeNode* pNode);
    void ComputeRangeBox(int lo, int hi, VTAABBTreeNode* pNode) const;

    VTAABBTreeNode** m_ppLeaves;
    int m_iNumLeaves;
    VTAABBTreeNode* m_pRoot;
    VTubyte m_bUseLeafGroups;
    int m_iMaxLeafGroupSize;
    int m_iReserved1;  // not used by the tree's operations
    int m_iNumBoxTests;
    int m_iReserved2;  // not used by the tree's operations
};

// ---------------------------------------------------------------------------
// VTAABBFEMPartElementsTree
// ---------------------------------------------------------------------------

class VTAABBFEMPartElementsTree : public VTAABBTree {
public:
    VTAABBFEMPartElementsTree();

    // One leaf per element of the part with the element's bounding box.
    bool CreateLeaves() override;

    // The part whose elements the tree covers (not owned).
    void SetPart(VTDataFEMPart* pPart) { m_pPart = pPart; }
    VTDataFEMPart* GetPart() const { return m_pPart; }

    // The first element, in the order of the candidate leaves (left before
    // right, a group's elements ascending), that holds the point.
    bool FindElementContainingPoint(const VTVector& point, int* piElement) const;

private:
    bool SearchSubtree(const VTAABBTreeNode* pNode, const VTVector& point, const VTDataFEMElements& elements,
                       const VTVectorArray& coords, int* piElement) const;

    VTDataFEMPart* m_pPart;
};
