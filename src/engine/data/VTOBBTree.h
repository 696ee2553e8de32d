// Bounding-box trees: a binary tree of axis-aligned boxes over a set of
// leaves, built top-down by splitting each box at its centre along its longest
// axis. VTAABBFEMPartElementsTree is the form over the elements of one
// finite-element part (one leaf per element); small subtrees are collapsed
// into leaf groups that list their elements.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDataFEMPart;

// Boxes are stored as centre and half extents; a negative first half extent
// marks the empty box.
class VTAABBTreeNode {
public:
    enum { LEAF = 1, INTERNAL = 2, LEAF_GROUP = 3 };

    explicit VTAABBTreeNode(VTubyte kind) : m_iKind(kind) {
        for (int i = 0; i < 3; ++i) {
            m_afCentre[i] = 0.0f;
            m_afHalf[i] = -1e30f;
        }
    }
    virtual ~VTAABBTreeNode() {}
    VTAABBTreeNode(const VTAABBTreeNode&) = delete;
    VTAABBTreeNode& operator=(const VTAABBTreeNode&) = delete;

    VTubyte GetKind() const { return m_iKind; }
    bool IsEmptyBox() const { return m_afHalf[0] < 0.0f; }
    // Widens this box to hold the other one.
    void IncludeBox(const VTAABBTreeNode& other);
    bool BoxContains(const VTVector& point) const {
        for (int i = 0; i < 3; ++i) {
            if (point[i] < m_afCentre[i] - m_afHalf[i] || point[i] > m_afCentre[i] + m_afHalf[i]) return false;
        }
        return true;
    }

    VTubyte m_iKind;
    float m_afCentre[3];
    float m_afHalf[3];
};

// Children are owned by the tree, which deletes them from the root down.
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

// Ranges of leaves still to be split, each under its internal node.
struct VTAABBSplitWork {
    VTOArray<VTAABBTreeNodeInternal*> nodes;
    VTOArray<int> ranges;  // lo, hi per node

    bool Push(VTAABBTreeNodeInternal* node, int lo, int hi) {
        if (ranges.Add(lo) < 0) return false;
        if (ranges.Add(hi) >= 0 && nodes.Add(node) >= 0) return true;
        ranges.SetSize(2 * nodes.GetNumItems());
        return false;
    }
};

class VTAABBTree : public VTObject, public VTErrorBase {
public:
    VTAABBTree();
    ~VTAABBTree() override;
    VTAABBTree(const VTAABBTree&) = delete;
    VTAABBTree& operator=(const VTAABBTree&) = delete;

    // Deletes the whole tree.
    virtual void Clear();
    // Fills the leaves (one per item, each with its box).
    virtual bool CreateLeaves() = 0;
    // Memory size of one node object.
    virtual int GetNodeSize(const VTAABBTreeNode* node) const;
    // A group over leaves first..last (deleted, their slots emptied); null on failure.
    virtual VTAABBTreeNode* CreateLeafGroup(int first, int last);

    void SetUseLeafGroups(bool use) { m_bUseLeafGroups = use ? 1 : 0; }
    bool BuildTree();
    int GetTreeSize(const VTAABBTreeNode* node) const;

    const VTAABBTreeNode* GetRoot() const { return m_pRoot; }
    int GetNumLeaves() const { return m_iNumLeaves; }

protected:
    // Takes n leaf slots (all null); false on allocation failure.
    bool AllocLeaves(int n);
    bool Split(VTAABBTreeNodeInternal* node, int lo, int hi, VTAABBSplitWork& pending);

    VTAABBTreeNode** m_ppLeaves;
    int m_iNumLeaves;
    VTAABBTreeNode* m_pRoot;
    VTubyte m_bUseLeafGroups;
    int m_iMaxLeafGroupSize;
    int m_iReserved1;
    int m_iNumBoxTests;
    int m_iReserved2;
};

class VTAABBFEMPartElementsTree : public VTAABBTree {
public:
    VTAABBFEMPartElementsTree();

    void SetPart(VTDataFEMPart* part) { m_pPart = part; }
    VTDataFEMPart* GetPart() const { return m_pPart; }

    // One leaf per element of the part, with the box of the element's nodes.
    bool CreateLeaves() override;

private:
    VTDataFEMPart* m_pPart;  // not owned
};
