/*
 * Checks how a finite-element geometry keeps its parts and how each part holds its nodes,
 * elements, face set, edge keys, level-of-detail parts and search tree. Counted objects are passed
 * in with no reference of their own unless the test must reach them later. In that case the test
 * takes an extra AddRef, and the test's own Release at the end shows whether the holder kept or
 * dropped its reference. FillStrip supplies a strip of quads whose x extent is known, so the
 * search tree's root box can be checked. CollectTreeElements walks the tree and gathers the
 * element indices it holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DataTestSupport.h"
#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"

namespace {

// A counted object held for the test's lifetime.
template <class T>
struct Held {
    // Taking the reference at once makes the Release in the destructor the last one, so the object
    // is freed when the test scope ends.
    Held() : p(new T) { VTRefCountClass::AddRef(p); }
    ~Held() { VTRefCountClass::Release(p); }
    T* operator->() const { return p; }
    T* p;
};

// The part comes back with no reference taken, so whatever it is handed to becomes its owner.
VTDataFEMPart* NewPartWithID(int id) {
    VTDataFEMPart* part = new VTDataFEMPart;
    part->SetID(id);
    return part;
}

// A strip of n unit quads along x: element e uses nodes 2e, 2e+2, 2e+3, 2e+1.
void FillStrip(VTNodes& nodes, VTDataFEMElements& elements, int n) {
    // The strip has n + 1 columns of two nodes each. For n = 40 that is 82 nodes, spanning x from
    // 0 to 40.
    for (int i = 0; i <= n; ++i) {
        nodes.AddNode(VTVector((float)i, 0, 0));
        nodes.AddNode(VTVector((float)i, 1, 0));
    }
    // Room is made for n elements of four node slots each, and element e starts at slot 4e.
    ASSERT_TRUE(elements.Allocate(n, 4 * n, false, false, false, 0, false));
    elements.SetElementType(VT_ELEMENT_QUAD);
    for (int e = 0; e < n; ++e) {
        const int quad[4] = {2 * e, 2 * e + 2, 2 * e + 3, 2 * e + 1};
        ASSERT_TRUE(elements.SetElementNodeStart(e, 4 * e));
        ASSERT_TRUE(elements.SetElementNodes(e, quad));
    }
    // The element count is set only after all the nodes are filled in.
    ASSERT_TRUE(elements.SetNumElements(n));
}

// Every element index reachable from the node, in tree order.
void CollectTreeElements(const VTAABBTreeNode* node, std::vector<int>& out) {
    if (!node) return;
    // Only the two leaf kinds are named here. Any other kind is read as an internal node, and both
    // of its children are walked.
    switch (node->GetKind()) {
        case VTAABBTreeNode::LEAF:
            out.push_back(static_cast<const VTAABBTreeNodeLeaf*>(node)->m_iElement);
            break;
        case VTAABBTreeNode::LEAF_GROUP: {
            const VTIntArray& elements = static_cast<const VTAABBTreeNodeLeafGroup*>(node)->m_elements;
            for (int i = 0; i < elements.GetNumItems(); ++i) out.push_back(elements[i]);
            break;
        }
        default: {
            const VTAABBTreeNodeInternal* internal = static_cast<const VTAABBTreeNodeInternal*>(node);
            CollectTreeElements(internal->m_pLeft, out);
            CollectTreeElements(internal->m_pRight, out);
        }
    }
}

}  // namespace

// A geometry refuses a second part with an ID it already holds. The refused part stays unattached
// and gets -1 as its geometry ID and its index.
TEST(VTDataFEMGeometry, PartIDsAreUnique) {
    Held<VTDataFEMGeometry> geometry;
    geometry->SetID(4);
    VTDataFEMPart* first = NewPartWithID(3);
    VTDataFEMPart* twin = NewPartWithID(3);
    // The twin is refused by AddPart, so no one else holds it. The test keeps its own reference
    // and releases it at the end.
    VTRefCountClass::AddRef(twin);
    EXPECT_EQ(geometry->AddPart(first), 0);
    EXPECT_EQ(geometry->AddPart(twin), -1);
    EXPECT_EQ(geometry->GetNumParts(), 1);
    EXPECT_EQ(twin->GetGeometry(), nullptr);
    // Replacing with the part that is already there, or another part of the
    // same ID, is refused too.
    EXPECT_FALSE(geometry->SetPart(0, first));
    // The twin has the same ID 3 as the part in slot 0, so SetPart refuses it as well.
    EXPECT_FALSE(geometry->SetPart(0, twin));
    EXPECT_EQ(geometry->GetPart(0), first);

    EXPECT_EQ(first->GetGeometryID(), 4);
    const VTItemRef ref = first->GetPartRef();
    EXPECT_EQ(ref.geometryID, 4);
    EXPECT_EQ(ref.partID, 3);
    EXPECT_EQ(twin->GetPartRef().geometryID, -1);
    EXPECT_EQ(twin->GetPartRef().partID, 3);
    // A refused part reports -1 as its index, yet its part reference still carries its own ID 3.
    EXPECT_EQ(twin->GetIndexInGeometry(), -1);

    VTDataFEMPart* second = NewPartWithID(8);
    EXPECT_EQ(geometry->AddPart(second), 1);
    EXPECT_EQ(second->GetIndexInGeometry(), 1);
    EXPECT_EQ(geometry->GetPartByID(8), second);
    EXPECT_EQ(geometry->GetPartIndex(9), -1);
    EXPECT_EQ(geometry->GetPartByID(9), nullptr);

    // A part that is replaced no longer names the geometry as its holder.
    VTRefCountClass::AddRef(first);
    // An AddRef was taken on the first part just before this line, so it outlives the swap. A
    // count of 1 after the swap shows the geometry dropped its reference.
    VTDataFEMPart* replacement = NewPartWithID(5);
    EXPECT_TRUE(geometry->SetPart(0, replacement));
    EXPECT_EQ(geometry->GetPart(0), replacement);
    EXPECT_EQ(replacement->GetGeometry(), geometry.p);
    EXPECT_EQ(first->GetGeometry(), nullptr);
    EXPECT_EQ(VTRefCountClass::GetRefCount(first), 1);
    VTRefCountClass::Release(first);

    // This removes slot 1 and everything after it, leaving only the replacement.
    EXPECT_TRUE(geometry->RemovePartsFrom(1));
    EXPECT_EQ(geometry->GetNumParts(), 1);
    // A start past the end removes nothing and still reports success.
    EXPECT_TRUE(geometry->RemovePartsFrom(5));
    EXPECT_EQ(geometry->GetNumParts(), 1);
    VTRefCountClass::Release(twin);
}

// Releasing a geometry while one of its parts is still held elsewhere detaches that part instead
// of destroying it.
TEST(VTDataFEMGeometry, PartStillReferencedOutlivesItsGeometry) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
    VTRefCountClass::AddRef(geometry);
    geometry->SetID(2);
    VTDataFEMPart* part = NewPartWithID(1);
    VTRefCountClass::AddRef(part);  // held elsewhere, e.g. by a drawable part
    ASSERT_EQ(geometry->AddPart(part), 0);
    ASSERT_EQ(geometry->AddPart(NewPartWithID(2)), 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(part), 2);

    // The geometry's count drops to zero here. The part's count falls from 2 to 1, and it keeps
    // the live marker.
    VTRefCountClass::Release(geometry);
    // The part lives on with no holder; asking for its reference is safe.
    EXPECT_EQ(part->GetMarker(), VTObject::LIVE_MARKER);
    EXPECT_EQ(part->GetGeometry(), nullptr);
    EXPECT_EQ(part->GetPartRef().geometryID, -1);
    EXPECT_EQ(part->GetIndexInGeometry(), -1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(part), 1);
    VTRefCountClass::Release(part);
}

// Every call to a setter raises its change count, even when the object passed in is the same one.
TEST(VTDataFEMPart, SettersCountChangesAndHoldReferences) {
    Held<VTDataFEMPart> part;
    VTNodes* nodes = new VTNodes;
    VTDataFEMElements* elements = new VTDataFEMElements;
    VTPartIFS* faceSet = new VTPartIFS;
    part->SetNodes(nodes);
    // The node count rises to 2, but the reference count stays at 1, so setting the same object
    // again takes no second reference.
    part->SetNodes(nodes);  // the same object again still counts
    part->SetElements(elements);
    part->SetFaceSet(faceSet);
    EXPECT_EQ(part->GetNodeChangeCount(), 2);
    EXPECT_EQ(part->GetElementChangeCount(), 1);
    EXPECT_EQ(part->GetFaceSetChangeCount(), 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(nodes), 1);
    EXPECT_EQ(part->GetFaceSet(), faceSet);
    part->SetFaceSet(nullptr);  // releases (deletes) the face set
    EXPECT_EQ(part->GetFaceSet(), nullptr);
    EXPECT_EQ(part->GetFaceSetChangeCount(), 2);
    // A new part has -1 in every source block slot.
    for (int i = 0; i < VTDataFEMPart::NUM_SOURCE_BLOCKS; ++i) EXPECT_EQ(part->GetSourceBlock(i), -1);
}

// The edge keys belong to the nodes they were given for: kept while those
// nodes stay (moved in place and set again), dropped when other nodes, even
// as many, take their place.
TEST(VTDataFEMPart, EdgeNodeKeysGoWithTheirNodes) {
    // Edge node keys stay only while the part keeps the very same node object.
    Held<VTDataFEMPart> part;
    Held<VTNodes> nodes;
    for (int i = 0; i < 3; ++i) nodes->AddNode(VTVector(float(i), 0, 0));
    part->SetNodes(nodes.p);
    VTIntArray* keys = new VTIntArray;
    const int values[] = {7, 8, 7};
    ASSERT_TRUE(keys->SetValues(values, 3));
    part->SetEdgeNodeKeys(keys);
    EXPECT_EQ(part->GetEdgeNodeKeys(), keys);
    (*nodes->GetCoordinates())[0].x = -1.0f;
    // The first node has moved, but this is the same object, so the keys are kept.
    part->SetNodes(nodes.p);
    EXPECT_EQ(part->GetEdgeNodeKeys(), keys);

    VTNodes* others = new VTNodes;
    for (int i = 0; i < 3; ++i) others->AddNode(VTVector(0, float(i), 0));
    // A different node object with the same count of 3 still drops the keys.
    part->SetNodes(others);
    EXPECT_EQ(part->GetEdgeNodeKeys(), nullptr);
    // Setting the first nodes back does not bring the keys back. Once they are dropped, they stay
    // gone.
    part->SetNodes(nodes.p);
    EXPECT_EQ(part->GetEdgeNodeKeys(), nullptr);
}

// GetNode on a part with no nodes returns false and prints a console message that names the
// method.
TEST(VTDataFEMPart, GetNodeWithoutNodesIsADebugError) {
    datatest::ConsoleCapture console;
    Held<VTDataFEMPart> part;
    VTNodeRecord record;
    EXPECT_FALSE(part->GetNode(0, &record));
    EXPECT_NE(console.Text().find("No elements or nodes available"), std::string::npos);
    EXPECT_NE(console.Text().find("VTDataFEMPart::GetNode()"), std::string::npos);

    // The node is added with ID 42, and GetNode copies that ID and the coordinates into the
    // record.
    VTNodes* nodes = new VTNodes(true, false);
    nodes->AddNode(VTVector(1, 2, 3), 42);
    part->SetNodes(nodes);
    ASSERT_TRUE(part->GetNode(0, &record));
    EXPECT_EQ(record.iNodeID, 42);
    EXPECT_EQ(record.z, 3.0f);
    // The part has only one node, so index 1 is out of range and GetNode returns false.
    EXPECT_FALSE(part->GetNode(1, &record));
}

// CreateSearchTree builds a tree over the part's elements and reuses it until nodes or elements
// are set again.
TEST(VTDataFEMPart, SearchTreeIsRebuiltWhenNodesOrElementsWereSetAgain) {
    Held<VTDataFEMPart> part;
    VTNodes* nodes = new VTNodes;
    VTDataFEMElements* elements = new VTDataFEMElements;
    FillStrip(*nodes, *elements, 40);
    part->SetNodes(nodes);
    part->SetElements(elements);
    EXPECT_EQ(part->GetNumElements(), 40);
    // For 40 quads the strip has 2 × 41 = 82 nodes.
    EXPECT_EQ(part->GetNumNodes(), 82);

    ASSERT_TRUE(part->CreateSearchTree(false));
    const VTAABBFEMPartElementsTree* tree = part->GetSearchTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->GetClassTag(), "VTAABBFEMElemen");
    EXPECT_EQ(tree->GetRoot()->GetKind(), VTAABBTreeNode::INTERNAL);
    // The strip runs from x = 0 to x = 40, so the root box has a half-width of 20 in x.
    EXPECT_FLOAT_EQ(tree->GetRoot()->m_afHalf[0], 20.0f);
    std::vector<int> found;
    CollectTreeElements(tree->GetRoot(), found);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 40u);
    for (int e = 0; e < 40; ++e) EXPECT_EQ(found[e], e);
    EXPECT_GT(tree->GetTreeSize(tree->GetRoot()), 0);

    // Unchanged: the tree is kept.
    ASSERT_TRUE(part->CreateSearchTree(false));
    // Nothing was set in between, so the same tree object comes back.
    EXPECT_EQ(part->GetSearchTree(), tree);

    // Coordinates changed in place and the same node set set again: rebuilt.
    (*nodes->GetCoordinates())[0].x = -10.0f;
    part->SetNodes(nodes);
    ASSERT_TRUE(part->CreateSearchTree(false));
    // Node 0 now sits at x = −10, so the strip spans 50 and the rebuilt root's half-width is 25.
    EXPECT_FLOAT_EQ(part->GetSearchTree()->GetRoot()->m_afHalf[0], 25.0f);
}

// A tree built straight from a part must hold every element once, whatever the element count.
// Clear then empties the tree.
TEST(VTAABBTree, SmallTrees) {
    for (int n : {1, 2, 32, 33}) {
        Held<VTDataFEMPart> part;
        VTNodes* nodes = new VTNodes;
        VTDataFEMElements* elements = new VTDataFEMElements;
        FillStrip(*nodes, *elements, n);
        part->SetNodes(nodes);
        part->SetElements(elements);
        VTAABBFEMPartElementsTree tree;
        tree.SetPart(part.p);
        ASSERT_TRUE(tree.BuildTree()) << n;
        ASSERT_NE(tree.GetRoot(), nullptr);
        std::vector<int> found;
        CollectTreeElements(tree.GetRoot(), found);
        EXPECT_EQ((int)found.size(), n);
        // With a single element the root is that element's leaf and has no internal node above it.
        if (n == 1) {
            EXPECT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::LEAF);
        } else {
            EXPECT_EQ(tree.GetRoot()->GetKind(), VTAABBTreeNode::INTERNAL);
        }
        // Clear leaves no root and no leaves, so the same tree object could be built again.
        tree.Clear();
        EXPECT_EQ(tree.GetRoot(), nullptr);
        EXPECT_EQ(tree.GetNumLeaves(), 0);
    }
    // A part without elements builds an empty tree.
    Held<VTDataFEMPart> empty;
    // A part with no elements still builds successfully, giving a tree with no root.
    VTAABBFEMPartElementsTree tree;
    tree.SetPart(empty.p);
    EXPECT_TRUE(tree.BuildTree());
    EXPECT_EQ(tree.GetRoot(), nullptr);
}

// Adding a level-of-detail part takes a reference to it, and releasing those parts gives that
// reference back.
TEST(VTDataFEMPart, LevelOfDetailPartsAreCounted) {
    Held<VTDataFEMPart> part;
    VTDataFEMPart* lod = NewPartWithID(7);
    VTRefCountClass::AddRef(lod);
    EXPECT_EQ(part->AddLODPart(lod), 0);
    EXPECT_EQ(part->GetNumLODParts(), 1);
    EXPECT_EQ(part->GetLODPart(0), lod);
    // The two references are the test's own and the one the owning part took.
    EXPECT_EQ(VTRefCountClass::GetRefCount(lod), 2);
    part->ReleaseLODParts();
    EXPECT_EQ(part->GetLODPart(0), nullptr);
    // After ReleaseLODParts only the test's reference remains, and slot 0 reads as null.
    EXPECT_EQ(VTRefCountClass::GetRefCount(lod), 1);
    VTRefCountClass::Release(lod);
}
