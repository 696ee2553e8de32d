// Bounding-box tree: building, splitting, leaf groups, box tests and failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ElementModels.h"
#include "VTOAlloc.h"
#include "VTOBBTree.h"
#include "VTODataFEMGeometry.h"
#include "VTOTrace.h"

namespace {

// A tree over boxes given by the test; leaf i holds element i.
class BoxTree : public VTAABBTree {
public:
    std::vector<VTAABBTreeBox> boxes;
    int failGroup = -1;  // the group (counted from 0) that cannot be made
    int groupsMade = 0;

    VTAABBTreeNode* CreateLeafGroup(int iFirst, int iLast) override {
        if (groupsMade++ == failGroup) return nullptr;
        return VTAABBTree::CreateLeafGroup(iFirst, iLast);
    }

    bool CreateLeaves() override {
        if (!AllocLeaves((int)boxes.size(), "BoxTree::CreateLeaves()", 1)) return false;
        for (size_t i = 0; i < boxes.size(); i++) {
            VTAABBTreeNodeLeaf* pLeaf = VTNew<VTAABBTreeNodeLeaf>();
            if (!pLeaf) return SetAllocError(VTErrorLocation("test", "BoxTree::CreateLeaves()", 2));
            pLeaf->m_iElement = (int)i;
            for (int k = 0; k < 3; k++) {
                pLeaf->m_afCentre[k] = boxes[i].center[k];
                pLeaf->m_afHalf[k] = boxes[i].halfExtent[k];
            }
            SetLeaf((int)i, pLeaf);
        }
        return true;
    }
};

VTAABBTreeBox PointBox(float x, float y, float z) { return VTAABBTreeBox(VTVector(x, y, z), VTVector(0, 0, 0)); }
VTAABBTreeBox UnitCube(float x, float y, float z)
{
    return VTAABBTreeBox(VTVector(x + 0.5f, y + 0.5f, z + 0.5f), VTVector(0.5f, 0.5f, 0.5f));
}

// Element indices of every leaf and group below a node, in walk order.
void CollectElements(const VTAABBTreeNode* pNode, std::vector<int>* pOut)
{
    ASSERT_NE(pNode, nullptr);
    switch (pNode->GetKind()) {
        case VTAABBTreeNode::LEAF:
            pOut->push_back(static_cast<const VTAABBTreeNodeLeaf*>(pNode)->m_iElement);
            break;
        case VTAABBTreeNode::LEAF_GROUP: {
            const VTIntArray& ids = static_cast<const VTAABBTreeNodeLeafGroup*>(pNode)->m_elements;
            for (int i = 0; i < ids.GetNumItems(); i++) pOut->push_back(ids[i]);
            break;
        }
        default: {
            const VTAABBTreeNodeInternal* p = static_cast<const VTAABBTreeNodeInternal*>(pNode);
            CollectElements(p->m_pLeft, pOut);
            CollectElements(p->m_pRight, pOut);
        }
    }
}

std::set<int> ElementSet(const VTAABBTreeNode* pNode)
{
    std::vector<int> v;
    CollectElements(pNode, &v);
    return std::set<int>(v.begin(), v.end());
}

const VTAABBTreeNodeInternal* AsInternal(const VTAABBTreeNode* pNode)
{
    EXPECT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetKind(), VTAABBTreeNode::INTERNAL);
    return static_cast<const VTAABBTreeNodeInternal*>(pNode);
}

// Keeps the allocation-error blocks of the failure tests off the console.
class QuietConsole {
public:
    QuietConsole() {
        VTGetConsoleSink(&m_sink, &m_userData);
        VTSetConsoleSink([](const char*, size_t, void*) {}, nullptr);
    }
    ~QuietConsole() { VTSetConsoleSink(m_sink, m_userData); }

private:
    VTConsoleSink m_sink = nullptr;
    void* m_userData = nullptr;
};

}  // namespace

TEST(VTAABBTreeBox, EmptyUnionAndBoundaryContainment)
{
    VTAABBTreeBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.halfExtent.x, -1e30f);

    box.Include(UnitCube(0, 0, 0));
    EXPECT_FALSE(box.IsEmpty());
    box.Include(UnitCube(2, 0, 0));
    EXPECT_EQ(box.center, VTVector(1.5f, 0.5f, 0.5f));
    EXPECT_EQ(box.halfExtent, VTVector(1.5f, 0.5f, 0.5f));
    // An empty box adds nothing.
    box.Include(VTAABBTreeBox());
    EXPECT_EQ(box.halfExtent, VTVector(1.5f, 0.5f, 0.5f));

    // Bounds belong to the box.
    EXPECT_TRUE(box.Contains(VTVector(0, 0, 0)));
    EXPECT_TRUE(box.Contains(VTVector(3, 1, 1)));
    EXPECT_FALSE(box.Contains(VTVector(3.001f, 1, 1)));
    EXPECT_FALSE(box.Contains(VTVector(1, -0.001f, 0.5f)));
}

TEST(VTAABBTree, ConstructionAndTrivialBuilds)
{
    BoxTree tree;
    EXPECT_STREQ(tree.GetClassTag(), "VTAABBTree");
    EXPECT_FALSE(tree.GetUseLeafGroups());
    EXPECT_EQ(tree.GetMaxLeafGroupSize(), 33);

    // No leaves: success without a root.
    EXPECT_TRUE(tree.BuildTree());
    EXPECT_EQ(tree.GetRoot(), nullptr);

    // One leaf is the root itself.
    tree.boxes = {UnitCube(0, 0, 0)};
    EXPECT_TRUE(tree.BuildTree());
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::LEAF);
    EXPECT_EQ(tree.GetRoot(), tree.GetLeaf(0));

    // Rebuilding starts from scratch; Clear empties the tree.
    tree.boxes = {UnitCube(0, 0, 0), UnitCube(3, 0, 0)};
    EXPECT_TRUE(tree.BuildTree());
    EXPECT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::INTERNAL);
    EXPECT_EQ(tree.GetRoot()->GetBox().center, VTVector(2.0f, 0.5f, 0.5f));
    EXPECT_EQ(tree.GetNumLeaves(), 2);
    tree.Clear();
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetNumLeaves(), 0);
}

// Four point leaves at (0,0,0), (ex,ey,0), (0,ey,ez), (ex,0,ez): each split
// axis sends another set of leaves to the left, so the left child tells the
// axis chosen for the root box (0,0,0)-(ex,ey,ez).
TEST(VTAABBTree, SplitAxisRules)
{
    const std::set<int> kLeftX = {0, 2}, kLeftY = {0, 2, 3}, kLeftZ = {0, 1, 3};
    struct Case {
        float ex, ey, ez;
        std::set<int> left;
    } cases[] = {
        {4, 2, 2, kLeftX},  // x largest
        {2, 4, 2, kLeftY},  // y largest
        {2, 2, 4, kLeftZ},  // z largest
        {2, 2, 1, kLeftX},  // x = y > z: x
        {2, 2, 2, kLeftZ},  // all equal: z
        {2, 1, 2, kLeftZ},  // x = z > y: z
        {1, 2, 2, kLeftZ},  // y = z > x: z
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ex << " " << c.ey << " " << c.ez);
        BoxTree tree;
        tree.boxes = {PointBox(0, 0, 0), PointBox(c.ex, c.ey, 0), PointBox(0, c.ey, c.ez), PointBox(c.ex, 0, c.ez)};
        ASSERT_TRUE(tree.BuildTree());
        const VTAABBTreeNodeInternal* pRoot = AsInternal(tree.GetRoot());
        EXPECT_EQ(ElementSet(pRoot->m_pLeft), c.left);
        // Every leaf sits exactly once in the tree.
        std::vector<int> all;
        CollectElements(pRoot, &all);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, std::vector<int>({0, 1, 2, 3}));
    }
}

TEST(VTAABBTree, CentresOnOneSideSplitAtTheMiddleIndex)
{
    // Equal boxes: no centre lies below the split value.
    BoxTree tree;
    tree.boxes.assign(7, UnitCube(0, 0, 0));
    ASSERT_TRUE(tree.BuildTree());
    const VTAABBTreeNodeInternal* pRoot = AsInternal(tree.GetRoot());
    // lo 0, hi 6: the middle index 3 closes the left range.
    EXPECT_EQ(ElementSet(pRoot->m_pLeft).size(), 4u);
    EXPECT_EQ(ElementSet(pRoot->m_pRight).size(), 3u);
}

TEST(VTAABBTree, LeafGroupsHoldUpTo32Leaves)
{
    // n equal boxes split at the middle index: 64 -> 32 + 32 (two groups),
    // 65 -> 33 + 32 (an internal node and a group).
    struct Case {
        int n;
        int leftKind, rightKind;
    } cases[] = {{64, VTAABBTreeNode::LEAF_GROUP, VTAABBTreeNode::LEAF_GROUP},
                 {65, VTAABBTreeNode::INTERNAL, VTAABBTreeNode::LEAF_GROUP},
                 {66, VTAABBTreeNode::INTERNAL, VTAABBTreeNode::INTERNAL},
                 {3, VTAABBTreeNode::LEAF_GROUP, VTAABBTreeNode::LEAF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        BoxTree tree;
        tree.SetUseLeafGroups(true);
        tree.boxes.assign(c.n, UnitCube(0, 0, 0));
        ASSERT_TRUE(tree.BuildTree());
        const VTAABBTreeNodeInternal* pRoot = AsInternal(tree.GetRoot());
        EXPECT_EQ(pRoot->m_pLeft->GetKind(), c.leftKind);
        EXPECT_EQ(pRoot->m_pRight->GetKind(), c.rightKind);
        EXPECT_EQ(ElementSet(pRoot).size(), (size_t)c.n);
        // Grouped leaves are gone from the leaves array.
        int iRemaining = 0;
        for (int i = 0; i < tree.GetNumLeaves(); i++) iRemaining += tree.GetLeaf(i) != nullptr;
        EXPECT_EQ(iRemaining, c.rightKind == VTAABBTreeNode::LEAF ? 1 : 0);
    }
}

TEST(VTAABBTree, GroupsListElementsAscendingWithTheirUnionBox)
{
    BoxTree tree;
    tree.SetUseLeafGroups(true);
    for (int i = 0; i < 20; i++) tree.boxes.push_back(UnitCube((float)(19 - i), 0, 0));
    ASSERT_TRUE(tree.BuildTree());
    const VTAABBTreeNodeInternal* pRoot = AsInternal(tree.GetRoot());
    for (const VTAABBTreeNode* pChild : {pRoot->m_pLeft, pRoot->m_pRight}) {
        ASSERT_EQ(pChild->GetKind(), VTAABBTreeNode::LEAF_GROUP);
        const VTIntArray& ids = static_cast<const VTAABBTreeNodeLeafGroup*>(pChild)->m_elements;
        ASSERT_GT(ids.GetNumItems(), 1);
        float fMin = 1e30f, fMax = -1e30f;
        for (int i = 0; i < ids.GetNumItems(); i++) {
            if (i > 0) {
                EXPECT_LT(ids[i - 1], ids[i]);
            }
            fMin = std::min(fMin, (float)(19 - ids[i]));
            fMax = std::max(fMax, (float)(19 - ids[i]) + 1.0f);
        }
        EXPECT_FLOAT_EQ(pChild->m_afCentre[0] - pChild->m_afHalf[0], fMin);
        EXPECT_FLOAT_EQ(pChild->m_afCentre[0] + pChild->m_afHalf[0], fMax);
    }
    EXPECT_EQ(tree.GetTreeSize(tree.GetRoot()),
              (int)(sizeof(VTAABBTreeNodeInternal) + 2 * sizeof(VTAABBTreeNodeLeafGroup)) + 4 * 20);
    EXPECT_EQ(tree.GetNodeSize(pRoot->m_pLeft),
              (int)sizeof(VTAABBTreeNodeLeafGroup) +
                  4 * static_cast<const VTAABBTreeNodeLeafGroup*>(pRoot->m_pLeft)->m_elements.GetNumItems());
}

TEST(VTAABBTree, CollectLeavesContainingCountsBoundaryPoints)
{
    BoxTree tree;
    for (int i = 0; i < 8; i++) tree.boxes.push_back(UnitCube((float)i, 0, 0));
    ASSERT_TRUE(tree.BuildTree());
    struct Case {
        VTVector point;
        std::set<int> found;
    } cases[] = {
        {VTVector(2.5f, 0.5f, 0.5f), {2}},
        {VTVector(3.0f, 0.5f, 0.5f), {2, 3}},  // on the face shared by two boxes
        {VTVector(8.0f, 1.0f, 1.0f), {7}},     // corner of the root box
        {VTVector(0.0f, 0.0f, 0.0f), {0}},
        {VTVector(8.01f, 0.5f, 0.5f), {}},
        {VTVector(4.5f, 1.5f, 0.5f), {}},
    };
    for (const Case& c : cases) {
        VTAABBTreeNodeList list;
        if (tree.GetRoot()->BoxContains(c.point)) {
            ASSERT_TRUE(tree.CollectLeavesContaining(c.point, tree.GetRoot(), &list));
        }
        std::set<int> found;
        for (int i = 0; i < list.GetNumItems(); i++) found.insert(static_cast<VTAABBTreeNodeLeaf*>(list[i])->m_iElement);
        EXPECT_EQ(found, c.found) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(VTAABBTree, SeparatingAxisTestWithMatrix)
{
    BoxTree tree;
    VTAABBTreeNodeLeaf node;
    node.SetBoxFromMinMax(VTVector(-1.0f, -0.1f, -0.1f), VTVector(1.0f, 0.1f, 0.1f));
    VTMatrix4 identity;
    identity.SetIdentity();

    struct Case {
        VTVector centre, half;
        bool overlap;
    } plain[] = {
        {VTVector(1.5f, 0, 0), VTVector(0.5f, 0.5f, 0.5f), true},
        {VTVector(2.01f, 0, 0), VTVector(1.0f, 1.0f, 1.0f), false},
        {VTVector(0, 0.3f, 0), VTVector(0.25f, 0.25f, 0.25f), true},
        {VTVector(0, 0.36f, 0), VTVector(0.25f, 0.25f, 0.25f), false},
    };
    for (const Case& c : plain) {
        EXPECT_EQ(tree.TestNodeBox(VTAABBTreeBox(c.centre, c.half), &node, identity), c.overlap) << c.centre.x;
    }

    // Rotated by 45 degrees about z, the long thin box runs along (1, 1, 0).
    // A query box off that diagonal overlaps its axis-aligned hull, but not the box.
    VTMatrix4 rotation;
    rotation.SetIdentity();
    const float c45 = std::sqrt(0.5f);
    rotation.m[0] = c45;
    rotation.m[1] = c45;
    rotation.m[4] = -c45;
    rotation.m[5] = c45;
    const VTAABBTreeBox offDiagonal(VTVector(0.7f, -0.7f, 0), VTVector(0.2f, 0.2f, 0.2f));
    const VTAABBTreeBox onDiagonal(VTVector(0.6f, 0.6f, 0), VTVector(0.05f, 0.05f, 0.05f));
    EXPECT_FALSE(tree.TestNodeBox(offDiagonal, &node, rotation));
    EXPECT_TRUE(tree.TestNodeBox(onDiagonal, &node, rotation));
    // Translation moves the node box.
    VTMatrix4 shift;
    shift.SetIdentity();
    shift.m[12] = 10.0f;
    EXPECT_TRUE(tree.TestNodeBox(VTAABBTreeBox(VTVector(10.5f, 0, 0), VTVector(0.1f, 0.1f, 0.1f)), &node, shift));
    EXPECT_FALSE(tree.TestNodeBox(VTAABBTreeBox(VTVector(0.5f, 0, 0), VTVector(0.1f, 0.1f, 0.1f)), &node, shift));
    EXPECT_EQ(tree.GetNumBoxTests(), 8);
}

// A group that cannot be made fails the build with an allocation error and
// leaves no half-built tree behind for a query to walk into.
TEST(VTAABBTree, FailedLeafGroupFailsTheBuild)
{
    QuietConsole quiet;
    for (int failGroup : {0, 1, 3}) {
        SCOPED_TRACE(failGroup);
        BoxTree tree;
        tree.SetUseLeafGroups(true);
        for (int i = 0; i < 100; i++) tree.boxes.push_back(UnitCube((float)(i % 10), (float)(i / 10), 0));
        tree.failGroup = failGroup;
        EXPECT_FALSE(tree.BuildTree());
        EXPECT_EQ(tree.GetErrorCode(), 1002);
        VTError error;
        tree.GetError(error);
        EXPECT_STREQ(error.GetFile().GetStr(), "VTOBBTree");
        EXPECT_STREQ(error.GetFunction().GetStr(), "VTAABBTree::BuildTree()");
        EXPECT_EQ(tree.GetRoot(), nullptr);
        EXPECT_EQ(tree.GetNumLeaves(), 0);
        VTAABBTreeNodeList list;
        EXPECT_TRUE(tree.CollectLeavesContaining(VTVector(0.5f, 0.5f, 0.5f), tree.GetRoot(), &list));
        EXPECT_EQ(list.GetNumItems(), 0);

        // The next build, with the groups made, succeeds.
        tree.failGroup = -1;
        ASSERT_TRUE(tree.BuildTree());
        EXPECT_EQ(ElementSet(tree.GetRoot()).size(), 100u);
    }
    VTCheckOutOfMemory(true);
}

// Nested boxes sharing a corner, listed so that every split peels off one
// leaf: the tree is as deep as it has leaves, which neither the build, the
// queries nor the teardown may pay for with the call stack.
TEST(VTAABBTree, DegenerateDeepTree)
{
    BoxTree tree;
    const int n = 5000;
    for (int k = 0; k < n; k++) {
        const float b = (float)(n - k);
        tree.boxes.push_back(VTAABBTreeBox(VTVector(b * 0.5f, 0.5f, 0.5f), VTVector(b * 0.5f, 0.5f, 0.5f)));
    }
    ASSERT_TRUE(tree.BuildTree());
    int depth = 0;
    for (const VTAABBTreeNode* p = tree.GetRoot(); p && p->IsInternal();
         p = static_cast<const VTAABBTreeNodeInternal*>(p)->m_pLeft)
        depth++;
    EXPECT_GT(depth, n / 2);
    VTAABBTreeNodeList list;
    ASSERT_TRUE(tree.CollectLeavesContaining(VTVector(0.25f, 0.5f, 0.5f), tree.GetRoot(), &list));
    EXPECT_EQ(list.GetNumItems(), n);
    EXPECT_GT(tree.GetTreeSize(tree.GetRoot()), n * (int)sizeof(VTAABBTreeNodeLeaf));
}

TEST(VTAABBTree, EveryAllocationFailureLeavesAnEmptyTree)
{
    QuietConsole quiet;
    // 100 leaves with groups and internal nodes at several levels.
    std::vector<VTAABBTreeBox> boxes;
    for (int i = 0; i < 100; i++) boxes.push_back(UnitCube((float)(i % 10), (float)(i / 10), 0));
    for (int skip = 0;; skip++) {
        BoxTree tree;
        tree.SetUseLeafGroups(true);
        tree.boxes = boxes;
        VTTestSetAllocFailures(1, skip);
        const bool bBuilt = tree.BuildTree();
        VTTestSetAllocFailures(0);
        VTCheckOutOfMemory(true);
        if (bBuilt) {
            EXPECT_EQ(ElementSet(tree.GetRoot()).size(), 100u);
            break;
        }
        EXPECT_EQ(tree.GetRoot(), nullptr) << skip;
        EXPECT_EQ(tree.GetErrorCode(), 1002) << skip;
        ASSERT_LT(skip, 1000);
    }
}

// ---------------------------------------------------------------------------
// The element search tree of a part
// ---------------------------------------------------------------------------

namespace {

// A part holding a fresh element set and node set (released with the part).
VTDataFEMPart* NewPart(VTDataFEMElements** ppElements, VTNodes** ppNodes)
{
    VTDataFEMPart* pPart = new VTDataFEMPart;
    VTRefCountClass::AddRef(pPart);
    *ppElements = new VTDataFEMElements;
    *ppNodes = new VTNodes;
    pPart->SetElements(*ppElements);
    pPart->SetNodes(*ppNodes);
    return pPart;
}

}  // namespace

TEST(VTAABBFEMPartElementsTree, OneElementIsTheRootLeaf)
{
    VTDataFEMElements* pElements;
    VTNodes* pNodes;
    VTDataFEMPart* pPart = NewPart(&pElements, &pNodes);
    // The corner tetrahedron of the unit cube.
    elementmodels::FillNodes(pNodes, {VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1)});
    elementmodels::Fill(pElements, {{VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 3}}});

    VTAABBFEMPartElementsTree tree;
    EXPECT_STREQ(tree.GetClassTag(), "VTAABBFEMElemen");
    EXPECT_TRUE(tree.GetUseLeafGroups());
    tree.SetPart(pPart);
    ASSERT_TRUE(tree.BuildTree());
    ASSERT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::LEAF);
    EXPECT_EQ(static_cast<const VTAABBTreeNodeLeaf*>(tree.GetRoot())->m_iElement, 0);
    EXPECT_EQ(tree.GetRoot()->GetBox().center, VTVector(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(tree.GetRoot()->GetBox().halfExtent, VTVector(0.5f, 0.5f, 0.5f));

    int element = 7;
    EXPECT_TRUE(tree.FindElementContainingPoint(VTVector(0.1f, 0.1f, 0.1f), &element));
    EXPECT_EQ(element, 0);
    EXPECT_TRUE(tree.FindElementContainingPoint(VTVector(0.0f, 0.0f, 0.0f), nullptr));
    // In the box but beyond the slanted face: the element is tested and refuses.
    element = 7;
    EXPECT_FALSE(tree.FindElementContainingPoint(VTVector(0.9f, 0.9f, 0.9f), &element));
    EXPECT_EQ(element, 7);
    // Outside the root box.
    EXPECT_FALSE(tree.FindElementContainingPoint(VTVector(1.5f, 0.1f, 0.1f), &element));
    VTRefCountClass::Release(pPart);
}

TEST(VTAABBFEMPartElementsTree, FindsTheElementOfEveryPointInABlock)
{
    VTDataFEMElements* pElements;
    VTNodes* pNodes;
    VTDataFEMPart* pPart = NewPart(&pElements, &pNodes);
    const int nx = 10, ny = 8, nz = 6;
    elementmodels::HexBlock(nx, ny, nz, pElements, pNodes);
    ASSERT_TRUE(pPart->CreateSearchTree(false));
    const VTAABBFEMPartElementsTree* pTree = pPart->GetSearchTree();
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->GetRoot()->GetKind(), VTAABBTreeNode::INTERNAL);

    // Cell centres and off-centre points: exactly one element holds each.
    for (int k = 0; k < nz; k++)
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++)
                for (float off : {0.5f, 0.1f, 0.93f}) {
                    int element = -1;
                    ASSERT_TRUE(pTree->FindElementContainingPoint(VTVector(i + off, j + 0.5f, k + 1.0f - off), &element));
                    ASSERT_EQ(element, i + nx * (j + ny * k));
                }
    // Points on shared faces and corners, and on the outer boundary, are found
    // in one of the elements that touch them.
    const VTVector boundary[] = {VTVector(5, 4, 3), VTVector(0, 0, 0), VTVector(10, 8, 6), VTVector(3, 0, 2.5f)};
    for (const VTVector& q : boundary) {
        int element = -1, face;
        ASSERT_TRUE(pTree->FindElementContainingPoint(q, &element));
        EXPECT_TRUE(pElements->IsPointInElement(element, q, *pNodes->GetCoordinates(), &face));
    }
    EXPECT_FALSE(pTree->FindElementContainingPoint(VTVector(10.01f, 1, 1), nullptr));
    EXPECT_FALSE(pTree->FindElementContainingPoint(VTVector(5, -0.5f, 1), nullptr));
    VTRefCountClass::Release(pPart);
}

TEST(VTAABBFEMPartElementsTree, PartRebuildsItsTreeOnlyAfterNodesOrElementsChanged)
{
    VTDataFEMElements* pElements;
    VTNodes* pNodes;
    VTDataFEMPart* pPart = NewPart(&pElements, &pNodes);
    elementmodels::HexBlock(4, 1, 1, pElements, pNodes);
    ASSERT_TRUE(pPart->CreateSearchTree(false));
    auto rootMaxX = [&]() {
        const VTAABBTreeNode* pRoot = pPart->GetSearchTree()->GetRoot();
        return pRoot->m_afCentre[0] + pRoot->m_afHalf[0];
    };
    EXPECT_FLOAT_EQ(rootMaxX(), 4.0f);

    // Moving the coordinates in place changes no count: the tree stays.
    VTVectorArray& coords = *pNodes->GetCoordinates();
    for (int i = 0; i < coords.GetNumItems(); i++) coords[i].x *= 2.0f;
    ASSERT_TRUE(pPart->CreateSearchTree(false));
    EXPECT_FLOAT_EQ(rootMaxX(), 4.0f);
    // Forced, or after the nodes were set again, it is built anew.
    ASSERT_TRUE(pPart->CreateSearchTree(true));
    EXPECT_FLOAT_EQ(rootMaxX(), 8.0f);
    for (int i = 0; i < coords.GetNumItems(); i++) coords[i].x *= 0.5f;
    pPart->SetNodes(pNodes);
    ASSERT_TRUE(pPart->CreateSearchTree(false));
    EXPECT_FLOAT_EQ(rootMaxX(), 4.0f);
    int element = -1;
    EXPECT_TRUE(pPart->GetSearchTree()->FindElementContainingPoint(VTVector(3.5f, 0.5f, 0.5f), &element));
    EXPECT_EQ(element, 3);
    VTRefCountClass::Release(pPart);
}

TEST(VTAABBFEMPartElementsTree, BadInputBuildsWithoutReadingOutOfBounds)
{
    VTDataFEMElements* pElements;
    VTNodes* pNodes;
    VTDataFEMPart* pPart = NewPart(&pElements, &pNodes);
    elementmodels::FillNodes(pNodes, elementmodels::UnitCubeNodes());
    // Node 99 does not exist: it is left out of the element's box.
    elementmodels::Fill(pElements, {{VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 99}},
                                    {VT_ELEMENT_BEAM, {0, 6}}});
    // A third element whose start lies beyond the connectivity.
    ASSERT_TRUE(pElements->SetElementNodeStart(2, 1000));
    ASSERT_TRUE(pElements->SetElementType(2, VT_ELEMENT_TETRAHEDRON));
    ASSERT_EQ(pElements->GetNumElements(), 3);
    VTAABBFEMPartElementsTree tree;
    tree.SetPart(pPart);
    ASSERT_TRUE(tree.BuildTree());
    EXPECT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::INTERNAL);
    // Queries pass over the broken elements.
    EXPECT_FALSE(tree.FindElementContainingPoint(VTVector(0.5f, 0.5f, 0.5f), nullptr));

    // No part, or a part without elements: an empty tree.
    VTAABBFEMPartElementsTree orphan;
    EXPECT_TRUE(orphan.BuildTree());
    EXPECT_EQ(orphan.GetRoot(), nullptr);
    EXPECT_FALSE(orphan.FindElementContainingPoint(VTVector(0, 0, 0), nullptr));
    VTRefCountClass::Release(pPart);
}

TEST(VTAABBFEMPartElementsTree, LeafAllocationFailureIsReported)
{
    elementmodels::QuietConsole quiet;
    VTDataFEMElements* pElements;
    VTNodes* pNodes;
    VTDataFEMPart* pPart = NewPart(&pElements, &pNodes);
    elementmodels::HexBlock(3, 1, 1, pElements, pNodes);
    for (int skip = 0; skip < 2; skip++) {
        VTAABBFEMPartElementsTree tree;
        tree.SetPart(pPart);
        VTTestSetAllocFailures(1, skip);  // the leaves array, then the first leaf
        EXPECT_FALSE(tree.BuildTree());
        VTTestSetAllocFailures(0);
        VTCheckOutOfMemory(true);
        VTError error;
        ASSERT_TRUE(tree.GetError(error));
        EXPECT_EQ(error.GetCode(), 1002);
        EXPECT_STREQ(error.GetFunction().GetStr(), "VTAABBFEMPartElementsTree::CreateLeaves()");
        EXPECT_STREQ(error.GetFile().GetStr(), "VTOBBTree");
        EXPECT_EQ(tree.GetRoot(), nullptr);
    }
    VTRefCountClass::Release(pPart);
}
