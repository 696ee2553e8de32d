/*
 * Tests the element set of the FEM data model: what Allocate sizes for each flag, reading back
 * elements, resizing, face and node totals, property arrays, copies, the expansion table it owns,
 * the connectivity check, and what allocation failures leave behind. The Fill helper builds a set
 * in the order the readers use: Allocate without setting the count, then a node start, a type and
 * the nodes for each element, and finally SetNumElements. Fill gives node indices that count up
 * from each element's start and wrap at the node count, so later checks can predict them.
 * CountedExpansion counts its deletions in a counter the test owns, which shows when the set
 * deletes the table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "VTODataFEMElements.h"
#include "VTOElementExpansion.h"

namespace {

// A section that counts its deletions.
struct CountedExpansion : VTElementExpansion {
    // Passes type code 3 to the base, which the ownership test later reads back through
    // GetTypeCode.
    explicit CountedExpansion(int* deleted) : VTElementExpansion(3), m_deleted(deleted) {}
    // Counts into a variable the test owns, so the deletion is still visible after this object is
    // gone.
    ~CountedExpansion() override { ++*m_deleted; }
    VTFloatArray* GetValues(VTFloatArray* values) const override { return values; }
    void GetNamesAndValues(VTStringArray*, VTFloatArray*) const override {}
    bool SetValues(const VTFloatArray&) override { return true; }
    float Scale(float) override { return 0.0f; }
    int* m_deleted;
};

// Fills an element set element by element, as the readers do.
void Fill(VTDataFEMElements& elements, const std::vector<int>& types, int numNodes = 1000, bool withIDs = false)
{
    int connects = 0;
    // The connectivity size is the sum of the node counts of the types, e.g. quad 4 + triangle 3 +
    // beam 2 = 9.
    for (int t : types) connects += VTElementTypeTable[t].iNumNodes;
    // Arguments: element count, connectivity size, a type per element, IDs, no second array, no
    // properties. The last flag is false, which leaves the count at 0 until SetNumElements at the
    // end.
    ASSERT_TRUE(elements.Allocate((int)types.size(), connects, true, withIDs, false, 0, false));
    int start = 0;
    for (int e = 0; e < (int)types.size(); e++) {
        ASSERT_TRUE(elements.SetElementNodeStart(e, start));
        ASSERT_TRUE(elements.SetElementType(e, types[e]));
        std::vector<int> nodes(VTElementTypeTable[types[e]].iNumNodes + 1);
        // The indices start at the element's start and wrap at numNodes. With quad, triangle and
        // beam, the triangle starts at 4 and gets nodes 4, 5, 6, and the beam gets 7, 8.
        for (int k = 0; k < (int)nodes.size(); k++) nodes[k] = (start + k) % numNodes;
        ASSERT_TRUE(elements.SetElementNodes(e, nodes.data()));
        // IDs are 100 plus the element index, so GetElementIndex(101) finds element 1.
        if (withIDs) elements.GetElementIDs()->Set(e, 100 + e);
        start += VTElementTypeTable[types[e]].iNumNodes;
    }
    ASSERT_TRUE(elements.SetNumElements((int)types.size()));
}

}  // namespace

TEST(VTDataFEMElements, NewSetIsEmptyWithNullCommonType) {
    VTDataFEMElements elements;
    EXPECT_STREQ(elements.GetClassTag(), "VTDataFEMElemen");  // tags keep 15 characters
    EXPECT_EQ(elements.GetNumElements(), 0);
    EXPECT_EQ(elements.GetCommonElementType(), VT_ELEMENT_NULL);
    // -1 asks for the total over all elements, which is 0 for an empty set.
    EXPECT_EQ(elements.GetNumElementNodes(-1), 0);
    EXPECT_EQ(elements.GetNumPropertyArrays(), 0);
    EXPECT_EQ(elements.GetNumElementFaces(-1), 0);
    // An ID that no element carries gives -1.
    EXPECT_EQ(elements.GetElementIndex(5), -1);
    EXPECT_EQ(elements.GetElementTypeArray(), nullptr);
    EXPECT_EQ(elements.GetElementExpansion(), nullptr);

    // No elements asked for: empty, whatever the other sizes say.
    EXPECT_TRUE(elements.Allocate(0, 40, true, true, true, 3, true));
    EXPECT_EQ(elements.GetNumElements(), 0);
    EXPECT_EQ(elements.GetConnects().GetCapacity(), 0);
    EXPECT_EQ(elements.GetElementIDs(), nullptr);
    EXPECT_EQ(elements.GetElementTypeArray(), nullptr);
    EXPECT_EQ(elements.GetNumPropertyArrays(), 0);
}

TEST(VTDataFEMElements, AllocateSizesWhatIsAskedFor) {
    VTDataFEMElements elements;
    ASSERT_TRUE(elements.Allocate(5, 20, true, true, false, 2, true));
    EXPECT_EQ(elements.GetNumElements(), 5);
    EXPECT_EQ(elements.GetConnects().GetNumItems(), 20);
    ASSERT_NE(elements.GetElementIDs(), nullptr);
    EXPECT_EQ(elements.GetElementIDs()->GetNumItems(), 5);
    EXPECT_EQ(elements.GetSecondElementArray(), nullptr);
    EXPECT_NE(elements.GetElementTypeArray(), nullptr);
    EXPECT_EQ(elements.GetNumPropertyArrays(), 2);

    // Without the count flag the arrays are sized but empty.
    ASSERT_TRUE(elements.Allocate(5, 20, false, false, true, 0, false));
    EXPECT_EQ(elements.GetNumElements(), 0);
    // The starts and connectivity keep their requested capacity even though the count stays 0.
    EXPECT_EQ(elements.GetElementStarts().GetCapacity(), 5);
    EXPECT_EQ(elements.GetConnects().GetCapacity(), 20);
    EXPECT_EQ(elements.GetElementTypeArray(), nullptr);
    EXPECT_EQ(elements.GetElementIDs(), nullptr);
    EXPECT_NE(elements.GetSecondElementArray(), nullptr);
    EXPECT_EQ(elements.GetNumPropertyArrays(), 0);
}

TEST(VTDataFEMElements, FilledElementsReadBack) {
    VTDataFEMElements elements;
    Fill(elements, {VT_ELEMENT_QUAD, VT_ELEMENT_TRIANGLE, VT_ELEMENT_BEAM}, 1000, true);
    ASSERT_EQ(elements.GetNumElements(), 3);
    // The total over all elements: 4 + 3 + 2 = 9.
    EXPECT_EQ(elements.GetNumElementNodes(-1), 9);
    EXPECT_EQ(elements.GetNumElementNodes(1), 3);
    const int* nodes = elements.GetElementNodes(1);
    EXPECT_EQ(nodes[0], 4);
    EXPECT_EQ(nodes[2], 6);
    EXPECT_EQ(elements.GetElementNodes(2)[1], 8);
    EXPECT_EQ(elements.GetElementType(0), VT_ELEMENT_QUAD);
    EXPECT_TRUE(elements.HasElementType(VT_ELEMENT_BEAM));
    EXPECT_FALSE(elements.HasElementType(VT_ELEMENT_HEXAHEDRON));
    EXPECT_EQ(elements.GetElementIndex(101), 1);
    EXPECT_EQ(elements.GetElementIndex(7), -1);
    // The highest node index is 8, so a node count of 9 passes.
    EXPECT_TRUE(elements.CheckConnectivity(9));

    // One common type, no type buffer.
    VTDataFEMElements common;
    ASSERT_TRUE(common.Allocate(2, 8, false, false, false, 0, true));
    // The one-argument setter sets the common type, which then answers for every element index.
    common.SetElementType(VT_ELEMENT_QUAD);
    EXPECT_TRUE(common.HasElementType(VT_ELEMENT_QUAD));
    EXPECT_FALSE(common.HasElementType(VT_ELEMENT_TRIANGLE));
    EXPECT_EQ(common.GetElementType(1), VT_ELEMENT_QUAD);
}

TEST(VTDataFEMElements, GrowingAndShrinkingKeepsTypes) {
    VTDataFEMElements elements;
    ASSERT_TRUE(elements.Allocate(3, 12, true, true, false, 1, true));
    for (int e = 0; e < 3; e++) {
        // QUAD, QUAD + 1 and QUAD + 2 are consecutive type codes, distinct so the checks can tell
        // them apart.
        ASSERT_TRUE(elements.SetElementType(e, VT_ELEMENT_QUAD + e));
        elements.SetProperty(0, e, 10 * e);
    }
    // Growing keeps the existing types and properties, marks the new elements NULL, and grows the
    // IDs and the property array to the new count.
    ASSERT_TRUE(elements.SetNumElements(5));
    EXPECT_EQ(elements.GetNumElements(), 5);
    const int* types = elements.GetElementTypeArray();
    EXPECT_EQ(types[0], VT_ELEMENT_QUAD);
    EXPECT_EQ(types[2], VT_ELEMENT_QUAD + 2);
    EXPECT_EQ(types[3], VT_ELEMENT_NULL);
    EXPECT_EQ(types[4], VT_ELEMENT_NULL);
    EXPECT_EQ(elements.GetProperty(0, 2), 20);
    EXPECT_EQ(elements.GetElementIDs()->GetCapacity(), 5);
    EXPECT_EQ(elements.GetPropertyArray(0)->GetCapacity(), 5);

    // Shrinking keeps the leading elements along with their types and properties.
    ASSERT_TRUE(elements.SetNumElements(2));
    EXPECT_EQ(elements.GetNumElements(), 2);
    EXPECT_EQ(elements.GetElementType(0), VT_ELEMENT_QUAD);
    EXPECT_EQ(elements.GetElementType(1), VT_ELEMENT_QUAD + 1);
    EXPECT_EQ(elements.GetProperty(0, 1), 10);

    // Below one element the set is cleared.
    ASSERT_TRUE(elements.SetNumElements(0));
    EXPECT_EQ(elements.GetElementTypeArray(), nullptr);
    EXPECT_EQ(elements.GetNumPropertyArrays(), 0);
    EXPECT_EQ(elements.GetCommonElementType(), VT_ELEMENT_NULL);
}

TEST(VTDataFEMElements, StartsBeyondTheCapacityGrowEveryPerElementArray) {
    // A builder that does not know its final count: each start past the end
    // grows the type buffer along with the starts (checked by the sanitizer).
    VTDataFEMElements elements;
    // One element and one connectivity entry at first, with the count flag off. Each of the 50
    // point elements then has to grow the arrays.
    ASSERT_TRUE(elements.Allocate(1, 1, true, false, false, 1, false));
    for (int e = 0; e < 50; e++) {
        ASSERT_TRUE(elements.SetElementNodeStart(e, e));
        ASSERT_TRUE(elements.SetElementType(e, VT_ELEMENT_POINT));
        // A point element has one node, so &e supplies its single index, e.
        ASSERT_TRUE(elements.SetElementNodes(e, &e));
    }
    ASSERT_TRUE(elements.SetNumElements(50));
    const int e0 = 0;
    // 50 point elements with one node each.
    EXPECT_EQ(elements.GetNumElementNodes(-1), 50);
    EXPECT_EQ(elements.GetElementNodes(49)[0], 49);
    EXPECT_TRUE(elements.CheckConnectivity(50));
    // A negative index is refused, and so is an element index beyond what the starts have grown.
    EXPECT_FALSE(elements.SetElementType(-1, VT_ELEMENT_POINT));
    EXPECT_FALSE(elements.SetElementNodes(1000, &e0));
}

TEST(VTDataFEMElements, FaceAndSurfaceNodeTotals) {
    struct Case {
        std::vector<int> types;
        bool perElement;
        int faces, surfaceNodes;
    } cases[] = {
        {{VT_ELEMENT_QUAD, VT_ELEMENT_QUAD, VT_ELEMENT_QUAD, VT_ELEMENT_QUAD}, false, 4, 16},
        {{VT_ELEMENT_TETRAHEDRON_10, VT_ELEMENT_QUAD_8}, true, 5, 42},
        {{VT_ELEMENT_HEXAHEDRON_20, VT_ELEMENT_BEAM, VT_ELEMENT_POINT}, true, 6, 48 + 2 + 1},
        {{VT_ELEMENT_UNKNOWN, VT_ELEMENT_NULL}, true, 0, 0},
    };
    // With a type per element, -1 sums the table entries over the elements. With a common type, -1
    // multiplies by the count: four quads give 4 faces and 16 surface nodes. Unknown and NULL add
    // nothing.
    for (const Case& c : cases) {
        VTDataFEMElements elements;
        const int n = (int)c.types.size();
        ASSERT_TRUE(elements.Allocate(n, 0, c.perElement, false, false, 0, true));
        if (c.perElement) {
            for (int e = 0; e < n; e++) elements.SetElementType(e, c.types[e]);
        } else {
            elements.SetElementType(c.types[0]);
        }
        EXPECT_EQ(elements.GetNumElementFaces(-1), c.faces) << c.types[0];
        EXPECT_EQ(elements.GetNumElementSurfaceNodes(-1), c.surfaceNodes) << c.types[0];
        // An index of 0 reads the table entry of the first element's type directly.
        EXPECT_EQ(elements.GetNumElementFaces(0), VTElementTypeTable[c.types[0]].iNumFaces);
        EXPECT_EQ(elements.GetNumElementSurfaceNodes(0), VTElementTypeTable[c.types[0]].iNumSurfaceNodes);
    }
}

TEST(VTDataFEMElements, PropertyArraysMustFitAndAreCopied) {
    VTDataFEMElements elements;
    ASSERT_TRUE(elements.Allocate(3, 0, false, false, false, 0, true));
    // Two values cannot describe three elements, so the array is refused and nothing is added.
    VTIntArray wrong(1, 2);
    EXPECT_FALSE(elements.AddPropertyArray(wrong));
    EXPECT_EQ(elements.GetNumPropertyArrays(), 0);

    VTIntArray values(7, 8, 9);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(elements.AddPropertyArray(values));
        EXPECT_EQ(elements.GetNumPropertyArrays(), i + 1);
    }
    // A fourth array is refused and the count stays at 3.
    EXPECT_FALSE(elements.AddPropertyArray(values));  // a fourth one
    EXPECT_EQ(elements.GetNumPropertyArrays(), 3);

    values[0] = 70;  // the set holds its own copy
    EXPECT_EQ(elements.GetProperty(2, 0), 7);
    elements.SetProperty(1, 2, 90);
    EXPECT_EQ(elements.GetProperty(1, 2), 90);
    // Writing into array 1 leaves array 0 untouched, since every array is its own copy.
    EXPECT_EQ(elements.GetProperty(0, 2), 9);
    EXPECT_EQ(elements.GetPropertyArray(0)->GetNumItems(), 3);
}

TEST(VTDataFEMElements, CopyHasEverythingButTheExpansionTable) {
    VTDataFEMElements elements;
    Fill(elements, {VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_QUAD}, 1000, true);
    VTIntArray props(3, 4);
    ASSERT_TRUE(elements.AddPropertyArray(props));
    VTElementExpansionManager* table = new VTElementExpansionManager(3);
    // Two IDs, neither yet pointing to an expansion, so ID 1 gives null.
    ASSERT_TRUE(table->SetNumItems(2, true));
    elements.SetElementExpansion(table);
    elements.SetElementExpansion(table);  // the same table again stays
    ASSERT_EQ(elements.GetElementExpansion(), table);
    EXPECT_EQ(table->GetByID(1), nullptr);

    // The copy is a new object that the caller deletes.
    VTDataFEMElements* copy = elements.CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetElementExpansion(), nullptr);
    EXPECT_EQ(elements.GetElementExpansion(), table);
    EXPECT_EQ(copy->GetNumElements(), 2);
    EXPECT_EQ(copy->GetConnects(), elements.GetConnects());
    EXPECT_EQ(copy->GetElementStarts(), elements.GetElementStarts());
    EXPECT_EQ(copy->GetElementType(0), VT_ELEMENT_HEXAHEDRON);
    EXPECT_EQ(copy->GetElementType(1), VT_ELEMENT_QUAD);
    // The copy gets its own type buffer rather than sharing the original's.
    EXPECT_NE(copy->GetElementTypeArray(), elements.GetElementTypeArray());
    EXPECT_EQ(copy->GetElementIndex(101), 1);
    EXPECT_EQ(copy->GetProperty(0, 1), 4);
    // Neighbours and face starts are not carried over, so the copy reports none and -1.
    EXPECT_EQ(copy->GetNeighbours(), nullptr);
    EXPECT_EQ(copy->GetElementFaceStartIndex(0), -1);
    // The hexahedron takes nodes 0 to 7, so the quad starts at 8 and its fourth node is 11.
    EXPECT_EQ(copy->GetElementNodes(1)[3], 11);
    delete copy;

    // Replacing the table deletes the old one (the leak check would notice).
    elements.SetElementExpansion(new VTElementExpansionManager(0));
    // Clearing keeps the table.
    elements.Clear();
    EXPECT_NE(elements.GetElementExpansion(), nullptr);
}

TEST(VTDataFEMElements, ExpansionTableIsOwnedBySet) {
    int deleted = 0;
    VTDataFEMElements* elements = new VTDataFEMElements;
    VTElementExpansionManager* table = new VTElementExpansionManager(3);
    ASSERT_TRUE(table->SetNumItems(3, true));
    // AddExpansion returns the section's index; a null section is accepted too and gets index 1.
    EXPECT_EQ(table->AddExpansion(new CountedExpansion(&deleted)), 0);
    EXPECT_EQ(table->AddExpansion(nullptr), 1);
    // Maps ID 2 to section 0 and ID 1 to the null section 1. ID 0 keeps index -1.
    table->SetExpansionIndex(2, 0);
    table->SetExpansionIndex(1, 1);
    table->SetOffsetVector(2, 1, VTVector(1, 2, 3));
    EXPECT_EQ(table->GetByID(0), nullptr);  // index -1
    EXPECT_EQ(table->GetByID(1), nullptr);  // a null section
    ASSERT_NE(table->GetByID(2), nullptr);
    EXPECT_EQ(table->GetByID(2)->GetTypeCode(), 3);
    EXPECT_EQ(*table->GetOffsetVector(2, 1), VTVector(1, 2, 3));
    // An offset that was never set reads as the zero vector.
    EXPECT_EQ(*table->GetOffsetVector(2, 3), VTVector(0, 0, 0));
    elements->SetElementExpansion(table);
    // The last Release deletes the set, which deletes its table, which deletes the counted
    // section, so the counter reaches 1.
    VTRefCountClass::AddRef(elements);
    VTRefCountClass::Release(elements);
    EXPECT_EQ(deleted, 1);
}

TEST(VTDataFEMElements, CheckConnectivityCatchesBadInput) {
    // What readers and the companion library deliver is checked against the
    // node count before anyone follows the indices.
    struct Case {
        const char* what;
        // Each case builds two quads over 12 nodes. Element 0 holds entries 0..3 and element 1
        // holds entries 4..7, out of 8 in total.
        int badElement;  // -1: passes
        void (*spoil)(VTDataFEMElements&);
    } cases[] = {
        {"as filled", -1, [](VTDataFEMElements&) {}},
        {"node index too large", 1, [](VTDataFEMElements& e) { e.GetElementNodes(1)[2] = 12; }},
        {"negative node index", 0, [](VTDataFEMElements& e) { e.GetElementNodes(0)[0] = -1; }},
        {"start before the connectivity", 1, [](VTDataFEMElements& e) { e.GetElementStarts()[1] = -3; }},
        {"short connectivity", 1, [](VTDataFEMElements& e) { e.GetConnects().Resize(6, -1, false); }},
        {"entry after the last element", 1, [](VTDataFEMElements& e) { e.GetConnects().Set(8, 12); }},
        {"entry covered by no stretch", 0, [](VTDataFEMElements& e) {
             // A ninth entry is added and element 1 is moved to start at 5, so entry 4 lies in
             // neither element's stretch. The check blames element 0, the element just before the
             // gap.
             e.GetConnects().Set(8, 0);
             e.GetElementStarts()[1] = 5;
             e.GetConnects()[4] = -1;
         }},
        {"type code 23", 1, [](VTDataFEMElements& e) { e.GetElementTypeArray()[1] = 23; }},
        {"negative type code", 0, [](VTDataFEMElements& e) { e.GetElementTypeArray()[0] = -1; }},
    };
    for (const Case& c : cases) {
        VTDataFEMElements elements;
        Fill(elements, {VT_ELEMENT_QUAD, VT_ELEMENT_QUAD}, 12);
        c.spoil(elements);
        int bad = -7;
        // The result is true only when every element passes. Otherwise the first bad element's
        // index is written to bad, which replaces the -7.
        EXPECT_EQ(elements.CheckConnectivity(12, &bad), c.badElement < 0) << c.what;
        if (c.badElement >= 0) {
            EXPECT_EQ(bad, c.badElement) << c.what;
        }
        // Bad type codes read as NULL instead of indexing past the table.
        EXPECT_GE(elements.GetNumElementFaces(-1), 0) << c.what;
        EXPECT_GE(elements.GetNumElementNodes(1), 0) << c.what;
    }
    // Fewer nodes than the connectivity refers to.
    VTDataFEMElements elements;
    Fill(elements, {VT_ELEMENT_QUAD, VT_ELEMENT_QUAD}, 12);
    int bad = -7;
    // Element 0 uses nodes 0 to 3, which fit within 5 nodes, but element 1 uses 4 to 7, so element
    // 1 is reported. With 8 nodes, the highest index, 7, fits.
    EXPECT_FALSE(elements.CheckConnectivity(5, &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(elements.CheckConnectivity(8));
    // Elements without nodes need no connectivity, but their starts are
    // positions in it all the same: 0 .. connectivity count.
    struct NodelessCase {
        int type;
        int start;
        int connects;
        bool passes;
    } nodeless[] = {
        {VT_ELEMENT_UNKNOWN, 0, 0, true},        {VT_ELEMENT_NULL, 0, 0, true},
        {VT_ELEMENT_NULL, 3, 3, true},           {VT_ELEMENT_UNKNOWN, 1, 0, false},
        {VT_ELEMENT_NULL, 4, 3, false},          {VT_ELEMENT_UNKNOWN, INT_MAX, 0, false},
        {VT_ELEMENT_NULL, INT_MIN, 0, false},    {VT_ELEMENT_UNKNOWN, -1, 3, false},
    };
    // Both elements have no nodes, so only the start of element 1 is checked. It must lie between
    // 0 and the connectivity size: 3 of 3 passes, while 4 of 3, INT_MAX, INT_MIN and -1 fail.
    for (const NodelessCase& c : nodeless) {
        VTDataFEMElements empty;
        ASSERT_TRUE(empty.Allocate(2, c.connects, false, false, false, 0, true));
        // The entries are zeroed so that with a node count of 1 any failure can come only from the
        // start.
        for (int i = 0; i < c.connects; i++) empty.GetConnects()[i] = 0;
        empty.SetElementType(c.type);
        empty.GetElementStarts()[0] = 0;
        empty.GetElementStarts()[1] = c.start;
        int badNodeless = -7;
        EXPECT_EQ(empty.CheckConnectivity(1, &badNodeless), c.passes) << c.type << " start " << c.start;
        if (!c.passes) {
            EXPECT_EQ(badNodeless, 1);
        }
    }
}

TEST(VTDataFEMElements, AllocationFailuresClearTheSetAndAreReported) {
    // Captures console output so the test can check the error text.
    datatest::ConsoleCapture console;
    // Fail each allocation of a full Allocate in turn: IDs, second array and
    // property arrays are objects plus buffers.
    int failures = 0;
    // Each pass makes a different allocation of the full Allocate fail, until a pass in which
    // nothing fails and Allocate succeeds.
    for (int skip = 0; skip < 20; skip++) {
        VTDataFEMElements elements;
        console.Clear();
        bool ok;
        {
            // Fails one allocation, chosen by skip, until this scope ends.
            datatest::AllocFailures fail(1, skip);
            ok = elements.Allocate(4, 16, true, true, true, 3, true);
        }
        if (ok) {
            EXPECT_EQ(elements.GetNumPropertyArrays(), 3);
            break;
        }
        failures++;
        // After a failure the out-of-memory flag is set and the set is fully cleared, with no
        // partial arrays left behind.
        EXPECT_TRUE(VTCheckOutOfMemory(true)) << skip;
        EXPECT_EQ(elements.GetNumElements(), 0) << skip;
        EXPECT_EQ(elements.GetElementIDs(), nullptr) << skip;
        EXPECT_EQ(elements.GetElementTypeArray(), nullptr) << skip;
        EXPECT_EQ(elements.GetNumPropertyArrays(), 0) << skip;
        // The report names the error kind, the method and the source file.
        EXPECT_NE(console.Text().find("ALLOC ERROR"), std::string::npos) << skip;
        EXPECT_NE(console.Text().find("VTDataFEMElements::Allocate()"), std::string::npos) << skip;
        EXPECT_NE(console.Text().find("VTODataFEMGeometry"), std::string::npos) << skip;
    }
    // A full Allocate makes at least eight allocations, and each one's failure was caught.
    EXPECT_GE(failures, 8);

    // Growing: the set is cleared as well.
    VTDataFEMElements elements;
    Fill(elements, {VT_ELEMENT_QUAD, VT_ELEMENT_QUAD}, 12, true);
    console.Clear();
    {
        // The growth fails, which reports false and clears the set instead of leaving it half
        // resized.
        datatest::AllocFailures fail(1);
        EXPECT_FALSE(elements.SetNumElements(100));
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(elements.GetNumElements(), 0);
    EXPECT_EQ(elements.GetElementTypeArray(), nullptr);
    EXPECT_NE(console.Text().find("VTDataFEMElements::ReallocNumElementSizeArrays()"), std::string::npos);

    // A copy that cannot be completed is not handed out.
    Fill(elements, {VT_ELEMENT_QUAD, VT_ELEMENT_QUAD}, 12, true);
    // Making any one of the copy's first six allocations fail returns null, not a partial copy.
    for (int skip = 0; skip < 6; skip++) {
        datatest::AllocFailures fail(1, skip);
        EXPECT_EQ(elements.CreateCopy(), nullptr) << skip;
    }
}
