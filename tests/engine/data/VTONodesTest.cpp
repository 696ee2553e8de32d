/*
 * Exercises node sets, byte-packed normals, display nodes and parts through their public calls. A
 * node set holds coordinates plus optional ID and source-index arrays, and caches a bounding box
 * that edits must refresh. Normals store each component in one signed byte. Display nodes and
 * parts hold what they are given by counted reference, so these tests mix AddRef/Release with
 * plain delete according to who holds the last reference.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include <cfloat>
#include <string>

#include "DataTestSupport.h"
#include "TestSupport.h"
#include "VTODisplayNodes.h"
#include "VTONodes.h"
#include "VTOPart.h"

namespace {

// Node i sits at (i, 2i, -1) with ID 10+i and source index 20+i, and each AddNode must return the
// new node's index, i; the caller owns the returned set.
VTNodes* NewNodes(int n, bool ids, bool sources)
{
    VTNodes* nodes = new VTNodes(ids, sources);
    for (int i = 0; i < n; i++) EXPECT_EQ(nodes->AddNode(VTVector((float)i, 2.0f * i, -1.0f), 10 + i, 20 + i), i);
    return nodes;
}

// Trace lines go to the console and to "APItrace.txt" in the current folder.
struct TraceFixture : testing::Test {
    // The trace test later reads APItrace.txt from this directory, so trace output from the
    // current folder lands here.
    vorntest::TempDir dir{true};
    datatest::ConsoleCapture console;
};

}  // namespace

TEST(VTNodes, EmptySetHasNoBoundingBox) {
    VTNodes nodes;
    EXPECT_STREQ(nodes.GetClassTag(), "VTNodes");
    EXPECT_EQ(nodes.GetNumNodes(), 0);
    EXPECT_EQ(nodes.GetNodeIDs(), nullptr);
    VTBoundingBox box(VTVector(1, 2, 3), VTVector(4, 5, 6));
    // The box is preloaded with known corners so the checks below prove that a null result leaves
    // it unwritten.
    EXPECT_EQ(nodes.GetBoundingBox(&box), nullptr);
    EXPECT_EQ(nodes.GetCachedBoundingBox(&box), nullptr);
    EXPECT_EQ(box.min, VTVector(1, 2, 3));
    EXPECT_EQ(box.max, VTVector(4, 5, 6));
    EXPECT_EQ(nodes.FindNodeByID(3), -1);
}

TEST(VTNodes, AddReadAndFindNodes) {
    VTNodes* nodes = NewNodes(4, true, true);
    // Taking a reference means the set is ended with Release below rather than delete.
    VTRefCountClass::AddRef(nodes);
    VTNodeRecord rec;
    nodes->GetNode(2, &rec);
    EXPECT_EQ(rec.iNodeID, 12);
    EXPECT_EQ(rec.iSourceIndex, 22);
    // Node 2 lies at (2, 2*2, -1).
    EXPECT_EQ(rec.x, 2.0f);
    EXPECT_EQ(rec.y, 4.0f);
    EXPECT_EQ(nodes->FindNodeByID(13), 3);
    EXPECT_EQ(nodes->FindNodeByID(99), -1);

    VTBoundingBox box;
    // x spans 0..3, y spans 2*0..2*3 and z is -1 for every node.
    ASSERT_NE(nodes->GetBoundingBox(&box), nullptr);
    EXPECT_EQ(box.min, VTVector(0, 0, -1));
    EXPECT_EQ(box.max, VTVector(3, 6, -1));

    // Changing a node marks the box for recomputation.
    nodes->SetNode(1, VTNodeRecord{-1, -5.0f, 1.0f, 7.0f, -1});
    // The record order is ID, x, y, z, source, so node 1 moves to (-5, 1, 7); that widens min.x to
    // -5 and max.z to 7, while y keeps its range.
    ASSERT_NE(nodes->GetBoundingBox(&box), nullptr);
    EXPECT_EQ(box.min, VTVector(-5, 0, -1));
    EXPECT_EQ(box.max, VTVector(3, 6, 7));
    nodes->GetNode(1, &rec);
    EXPECT_EQ(rec.iNodeID, 11);  // -1 leaves the ID alone
    // A source of -1 is likewise left alone, keeping 20+1.
    EXPECT_EQ(rec.iSourceIndex, 21);
    VTRefCountClass::Release(nodes);

    // Without an ID array only the coordinates (and a present source) change.
    VTNodes plain(false, true);
    plain.AddNode(VTVector(0, 0, 0), 3, 4);
    plain.SetNode(0, VTNodeRecord{5, 1.0f, 2.0f, 3.0f, 6});
    plain.GetNode(0, &rec);
    // With no ID array, 5 is dropped and reads come back as -1.
    EXPECT_EQ(rec.iNodeID, -1);
    EXPECT_EQ(rec.iSourceIndex, 6);
    EXPECT_EQ(rec.z, 3.0f);
}

TEST(VTNodes, SetNumNodesAndOwnershipOfArrays) {
    VTNodes nodes(true, false);
    ASSERT_TRUE(nodes.SetNumNodes(10));
    EXPECT_EQ(nodes.GetNumNodes(), 10);
    EXPECT_EQ(nodes.GetNodeIDs()->GetNumItems(), 10);
    ASSERT_TRUE(nodes.SetNumNodes(0));
    EXPECT_EQ(nodes.GetNumNodes(), 0);
    // Shrinking to zero frees the ID storage but keeps the array object.
    EXPECT_EQ(nodes.GetNodeIDs()->GetCapacity(), 0);

    VTVectorArray* coords = new VTVectorArray(VTVector(1, 1, 1));
    nodes.SetCoordinates(coords);
    nodes.SetCoordinates(coords);  // the same array stays
    // The count now follows the single vector in the coordinate array.
    EXPECT_EQ(nodes.GetNumNodes(), 1);
    VTBoundingBox box;
    ASSERT_NE(nodes.GetBoundingBox(&box), nullptr);
    EXPECT_EQ(box.max, VTVector(1, 1, 1));

    VTVectorArray more;
    more.Set(0, VTVector(2, 2, 2));
    more.Set(1, VTVector(3, 3, 3));
    // Set at indices 0 and 1 grew the array to two items, and the copy brings the node count to
    // two.
    ASSERT_TRUE(nodes.CopyCoordinates(more));
    EXPECT_EQ(nodes.GetNumNodes(), 2);
    ASSERT_NE(nodes.GetBoundingBox(&box), nullptr);
    // The box is recomputed from the copied points, not kept from the old (1,1,1).
    EXPECT_EQ(box.min, VTVector(2, 2, 2));
}

TEST(VTNodes, ShortIdArraysAreNotReadPastTheirEnd) {
    // IDs handed in from outside may be fewer than the nodes.
    VTNodes* nodes = NewNodes(4, false, false);
    nodes->SetNodeIDs(new VTIntArray(70, 71));
    nodes->SetSourceIndices(new VTIntArray(5));
    VTNodeRecord rec;
    nodes->GetNode(1, &rec);
    // Two IDs for four nodes: node 1 still finds the second one.
    EXPECT_EQ(rec.iNodeID, 71);
    EXPECT_EQ(rec.iSourceIndex, -1);
    nodes->GetNode(3, &rec);
    EXPECT_EQ(rec.iNodeID, -1);
    nodes->SetNode(3, VTNodeRecord{9, 0, 0, 0, 9});  // nothing to write the ID to
    // The short ID array is not grown to make room.
    EXPECT_EQ(nodes->GetNodeIDs()->GetNumItems(), 2);
    EXPECT_EQ(nodes->FindNodeByID(9), -1);
    datatest::ConsoleCapture console;
    vorntest::TempDir dir(true);
    // Arguments are start index and count, so nodes 2 and 3 print, and node 3 shows -1 for both
    // missing values.
    nodes->Dump(2, 2);
    EXPECT_NE(console.Text().find("3: id=-1  src=-1   coord="), std::string::npos);
    delete nodes;
}

TEST(VTNodes, CopyAndInterpolate) {
    VTNodes* first = NewNodes(3, true, false);
    VTNodes* second = NewNodes(4, false, false);
    (*second->GetCoordinates())[0] = VTVector(10, 10, 10);
    (*second->GetCoordinates())[1].x = FLT_MAX;

    VTNodes copy(false, true);
    ASSERT_TRUE(copy.Copy(*first));
    EXPECT_EQ(copy.GetNumNodes(), 3);
    ASSERT_NE(copy.GetNodeIDs(), nullptr);
    EXPECT_EQ(copy.GetSourceIndices(), nullptr);  // the other has none
    EXPECT_EQ(copy.FindNodeByID(12), 2);

    VTNodes mid;
    ASSERT_TRUE(mid.CreateInterpolatedNodes(*first, *second, 0.5f, true));
    EXPECT_EQ(mid.GetNumNodes(), 3);
    // Node 0 blends (0,0,-1) and (10,10,10) at 0.5, giving (5,5,4.5); node 1 stays undefined
    // because one input is; node 2 is equal in both sets. The count comes from the first set.
    EXPECT_EQ((*mid.GetCoordinates())[0], VTVector(5, 5, 4.5f));
    EXPECT_TRUE((*mid.GetCoordinates())[1].IsUndefined());
    EXPECT_EQ((*mid.GetCoordinates())[2], VTVector(2, 4, -1));
    ASSERT_NE(mid.GetNodeIDs(), nullptr);
    // The true flag copies IDs from the first set.
    EXPECT_EQ((*mid.GetNodeIDs())[1], 11);
    VTBoundingBox box;
    ASSERT_NE(mid.GetCachedBoundingBox(&box), nullptr);
    EXPECT_EQ(box.dirty, 0);

    ASSERT_TRUE(mid.CreateInterpolatedNodes(*first, *second, 0.0f, false));
    EXPECT_EQ(mid.GetNodeIDs(), nullptr);

    // A second set with fewer nodes would be read past its end.
    EXPECT_FALSE(mid.CreateInterpolatedNodes(*second, *first, 0.5f, false));
    delete first;
    delete second;
}

TEST(VTNodes, CopyFailureIsReported) {
    datatest::ConsoleCapture console;
    VTNodes* source = NewNodes(3, true, true);
    VTNodes target;
    {
        datatest::AllocFailures fail(1);
        // The first allocation inside Copy fails, so Copy returns false and reports the failure on
        // the console.
        EXPECT_FALSE(target.Copy(*source));
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_NE(console.Text().find("VTNodes::Copy()"), std::string::npos);
    EXPECT_NE(console.Text().find("VTOGeometry"), std::string::npos);
    delete source;
}

TEST_F(TraceFixture, DumpWritesTheRequestedRange) {
    VTNodes* nodes = NewNodes(5, true, false);
    (*nodes->GetCoordinates())[3].y = FLT_MAX;

    // A count of -1 dumps every node; node 3's FLT_MAX y prints as UNDEF, and no src column
    // appears because there are no source indices.
    nodes->Dump(0, -1);
    std::string all = console.Text();
    EXPECT_NE(all.find(">>>>VTNodes   total num nodes = 5\n"), std::string::npos);
    EXPECT_EQ(all.find("ERROR"), std::string::npos);
    EXPECT_NE(all.find(">>>>dumping range 0 to 4 (num nodes 5)\n>>>>-----------------------------------------------\n"),
              std::string::npos);
    EXPECT_NE(all.find("0: id=10   coord=0.000000  0.000000  -1.000000  \n"), std::string::npos);
    EXPECT_NE(all.find("3: id=13   coord=3.000000  UNDEF  -1.000000  \n"), std::string::npos);
    EXPECT_NE(all.find("4: id=14 "), std::string::npos);

    console.Clear();
    // Start 7 is past the last index, 4; an error is printed and only node 4 is dumped.
    nodes->Dump(7, -1);
    std::string past = console.Text();
    EXPECT_NE(past.find(">>>>ERROR in requested range (iStartIdx)\n"), std::string::npos);
    EXPECT_EQ(past.find("3: id"), std::string::npos);
    EXPECT_NE(past.find("4: id=14"), std::string::npos);

    console.Clear();
    // 3 plus 10 runs past the end, so the count is cut back to cover nodes 3 and 4.
    nodes->Dump(3, 10);
    std::string longer = console.Text();
    EXPECT_NE(longer.find(">>>>ERROR in requested range (iNumNodes)\n"), std::string::npos);
    EXPECT_NE(longer.find(">>>>dumping range 3 to 4"), std::string::npos);
    EXPECT_EQ(longer.find("2: id"), std::string::npos);
    // The trace file gets the same lines.
    EXPECT_NE(vorntest::ReadFile(dir.File("APItrace.txt")).find(">>>>ERROR in requested range (iNumNodes)"),
              std::string::npos);
    delete nodes;

    console.Clear();
    VTNodes empty(false, true);
    empty.Dump();
    EXPECT_NE(console.Text().find("total num nodes = 0"), std::string::npos);
    // With no nodes the range ends at -1 and no node lines follow.
    EXPECT_NE(console.Text().find(">>>>dumping range 0 to -1 (num nodes 0)"), std::string::npos);
    EXPECT_EQ(console.Text().find("coord="), std::string::npos);
}

TEST(VTNormals, ByteEncoding) {
    VTNormals normals;
    EXPECT_STREQ(normals.GetClassTag(), "VTNormals");
    ASSERT_TRUE(normals.SetNumNormals(2));
    normals.Set(0, VTVector(0.0f, -1.0f, 1.0f));
    const signed char* bytes = normals.GetData();
    EXPECT_EQ(bytes[0], 0);
    // The cases fit scaling by 128 and saturating to [-128,127]: -1 gives -128, 1 gives 128, which
    // saturates to 127, and 0.5 gives 64.
    EXPECT_EQ(bytes[1], -128);
    EXPECT_EQ(bytes[2], 127);
    VTVector back;
    normals.Get(0, &back);
    EXPECT_EQ(back.x, 0.0f);
    // Decoding divides by 127, so -128 comes back slightly below -1.
    EXPECT_FLOAT_EQ(back.y, -128.0f / 127.0f);
    EXPECT_FLOAT_EQ(back.z, 1.0f);

    struct Case {
        float c;
        int byte;
    } cases[] = {{0.5f, 64}, {-0.5f, -64}, {0.001f, 0}, {-0.001f, 0}, {0.707f, 90}, {-0.707f, -90}, {1.5f, 127}, {-2.0f, -128},
                 // Normals of polygons with undefined nodes can overflow:
                 // infinities saturate, NaN stores 0.
                 {INFINITY, 127}, {-INFINITY, -128}, {NAN, 0}, {FLT_MAX, 127}, {-FLT_MAX, -128}};
    for (const Case& c : cases) EXPECT_EQ(VTNormals::EncodeComponent(c.c), c.byte) << c.c;

    EXPECT_FALSE(normals.IsUndefined(0));
    normals.SetUndefined(1);
    EXPECT_TRUE(normals.IsUndefined(1));
    signed char* raw = normals.GetData();
    // The undefined mark is a byte pattern over the three components; rewriting it to the same
    // values still reads as undefined, and changing one byte (y to 126) makes it a real normal.
    raw[3] = 127, raw[4] = 127, raw[5] = 0;
    EXPECT_TRUE(normals.IsUndefined(1));
    raw[4] = 126;
    EXPECT_FALSE(normals.IsUndefined(1));

    normals.SetAll(VTVector(1, 0, 0));
    // SetAll overwrites every normal, including the one marked undefined; normal 1 occupies bytes
    // 3 to 5.
    EXPECT_EQ(normals.GetData()[3], 127);
    EXPECT_EQ(normals.GetData()[5], 0);
}

TEST(VTNormals, SizingKeepsOrDiscards) {
    VTNormals normals;
    ASSERT_TRUE(normals.SetNumNormals(3));
    normals.Set(2, VTVector(0, 0, 1));
    const signed char* before = normals.GetData();
    ASSERT_TRUE(normals.SetNumNormals(3));  // same count: kept
    EXPECT_EQ(normals.GetData(), before);
    // Byte 8 is z of normal 2, so the data survived resizing to the same count.
    EXPECT_EQ(normals.GetData()[8], 127);
    ASSERT_TRUE(normals.SetNumNormals(0));
    EXPECT_EQ(normals.GetNumNormals(), 0);
    EXPECT_EQ(normals.GetData(), nullptr);
    {
        datatest::AllocFailures fail(1);
        EXPECT_FALSE(normals.SetNumNormals(5));
    }
    // A failed allocation leaves the set empty rather than half sized.
    EXPECT_EQ(normals.GetNumNormals(), 0);
}

TEST(VTDisplayNodes, NodesAndNormals) {
    VTDisplayNodes* display = new VTDisplayNodes;
    VTRefCountClass::AddRef(display);
    EXPECT_EQ(display->GetNumNodes(), 0);
    EXPECT_EQ(display->GetNodeArray(), nullptr);
    EXPECT_EQ(display->GetNodeCoordinates(), nullptr);
    // Without nodes constant normals mean none.
    EXPECT_TRUE(display->SetConstantNormals(VTVector(0, 0, 1), 4));
    EXPECT_EQ(display->GetVertexNormals(), nullptr);

    VTNodes* nodes = NewNodes(3, false, false);
    display->SetNodes(nodes);
    display->SetNodes(nodes);
    // Setting the same nodes twice keeps one reference, not two.
    EXPECT_EQ(VTRefCountClass::GetRefCount(nodes), 1);
    EXPECT_EQ(display->GetNumNodes(), 3);
    // Coordinates are a flat x,y,z float array, so index 3 is x of node 1, which is 1.
    EXPECT_EQ(display->GetNodeCoordinates()[3], 1.0f);

    ASSERT_TRUE(display->SetConstantNormals(VTVector(0, 0, -1), 2));
    ASSERT_NE(display->GetVertexNormals(), nullptr);
    // Vertex normals follow the node count, 3, while polygon normals take the count passed, 2;
    // byte 5 is z of polygon 1, encoded -1.
    EXPECT_EQ(display->GetVertexNormals()->GetNumNormals(), 3);
    EXPECT_EQ(display->GetPolygonNormals()->GetNumNormals(), 2);
    EXPECT_EQ(display->GetPolygonNormals()->GetData()[5], -128);
    ASSERT_TRUE(display->AllocVertexNormals(3));  // same count keeps them
    EXPECT_EQ(display->GetVertexNormals()->GetData()[2], -128);
    ASSERT_TRUE(display->SetConstantNormals(VTVector(0, 0, 1), 0));
    // A polygon count of zero drops vertex normals as well as polygon normals.
    EXPECT_EQ(display->GetVertexNormals(), nullptr);
    EXPECT_EQ(display->GetPolygonNormals(), nullptr);
    ASSERT_TRUE(display->AllocPolygonNormals(6));
    display->DeleteNormals();
    EXPECT_EQ(display->GetPolygonNormals(), nullptr);

    // A part holds its display nodes by counted reference.
    VTPart* part = new VTPart(2);
    EXPECT_EQ(part->GetKind(), 2);
    EXPECT_EQ(part->GetNumNodes(), 0);
    part->SetNodes(display);
    // One reference is the test's own AddRef and one is held by the part.
    EXPECT_EQ(VTRefCountClass::GetRefCount(display), 2);
    EXPECT_EQ(part->GetNumNodes(), 3);
    VTRefCountClass::Release(display);
    delete part;  // releases the display nodes, which release the node set
}
