// The element block: text and binary first passes, loading of the groups,
// the engine's elements, writing and round trips in the three forms.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfelementblocktest {

// Looks up the parser's block of kind 6 with the given ID (2 by default, the ID every test here
// writes) and casts it unchecked, so the result is null just when FindBlock finds nothing.
VTFElementBlock* ElementsOf(ParserFixture& f, int id = 2) {
    return static_cast<VTFElementBlock*>(f.parser->FindBlock(6, id));
}

// Parses the file and reads its element block 2: the elements it then holds,
// or -1 with the reason in `error` when the file or the block is refused (a
// refused block that says it is loaded is refused as such).
int ReadElementCount(const std::string& bytes, std::string* error) {
    ParserFixture f;
    if (!f.Parse(bytes)) {
        *error = "the file was refused: " + f.ErrorText();
        return -1;
    }
    VTFElementBlock* block = ElementsOf(f);
    if (!block) {
        *error = "no element block";
        return -1;
    }
    // The count is read only after ReadBlock, since a binary block learns its element counts from
    // its data section, not from its header.
    if (block->ReadBlock()) return block->GetNumItems();
    *error = vtftest::BlockErrorText(*block) + (block->IsLoaded() ? " (and yet loaded)" : "");
    return -1;
}

// Copies the array into a vector so EXPECT_EQ can compare it and print it on failure; an array of
// no items gives an empty vector.
std::vector<int> ElementValues(const VTIntArray& ids) {
    return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetNumItems());
}

// The header fields after the two sizes: 104 bytes, or 116 with the record
// form, part ID and mapping.
std::string ElementFields(const BinaryFile& file, int nodeBlock, const std::string& text, int flag, int groups,
                          bool full, int form = 1, int partID = 5, int mapping = 0) {
    // Field order: node block ID, an 80-byte text, three floats of -1, the flag and the group
    // count, which is 4 + 80 + 12 + 4 + 4 = 104 bytes; the full form adds three ints for 116.
    BinaryFile fields = file.Fields();
    fields.Int(nodeBlock).Text80(text).Float(-1).Float(-1).Float(-1).Int(flag).Int(groups);
    if (full) fields.Int(form).Int(partID).Int(mapping);
    return fields.Get();
}

// Builds a group of the given type whose element count is derived from the connectivity length: a
// tetrahedron of 4 nodes with 8 values gives 2 elements, and any remainder is dropped by the
// integer division. The IDs may be empty.
VTFElementGroup* NewGroup(int type, const std::vector<int>& nodes, const std::vector<int>& ids) {
    auto* group = new VTFElementGroup;
    group->m_iElementType = type;
    const int k = VTElementTypeTable[type].iNumNodes;
    group->m_iElementCount = static_cast<int>(nodes.size()) / k;
    for (int n : nodes) group->m_connectivity.Add(n);
    for (int id : ids) group->m_ids.Add(id);
    return group;
}

}  // namespace vtfelementblocktest

using namespace vtfelementblocktest;

TEST(VTFElementBlock, TextGroupsAndMapping) {
    ParserFixture f;
    // Two quads, then an empty %TRIANGLES line, then %CROSSECTIONS #3, which attaches to the
    // triangle group opened just before it, followed by one triangle.
    ASSERT_TRUE(
        f.Parse("*VTF-1.00\n*ELEMENTS 2\n%NODES #1\n%NAME \"Plate\"\n%MAP_NODE_INDICES\n%PART_ID 4\n"
                "%QUADS\n1 2 3 4\n5 6 7 8\n%TRIANGLES\n%CROSSECTIONS #3\n1 2 3\n"))
        << f.ErrorText();
    VTFElementBlock* block = ElementsOf(f);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->HasSectionReferences());
    ASSERT_EQ(block->GetNumGroups(), 2);
    EXPECT_EQ(block->GetElementGroup(0)->m_iElementCount, 2);
    EXPECT_EQ(block->GetElementGroup(1)->m_iElementCount, 1);
    // In the text form the counts are known after the first pass alone, before ReadBlock: 2 quads
    // plus 1 triangle.
    EXPECT_EQ(block->GetNumItems(), 3);
    // 2 quads × 4 nodes + 1 triangle × 3 nodes = 11.
    EXPECT_EQ(block->GetNumElementNodes(), 11);
    EXPECT_EQ(block->GetPartID(), 4);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // With %MAP_NODE_INDICES the 1-based node numbers in the file come back 0-based, so 1..8
    // becomes 0..7.
    EXPECT_EQ(ElementValues(block->GetElementGroup(0)->m_connectivity), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ElementValues(block->GetElementGroup(1)->m_connectivity), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(block->GetElementGroup(1)->m_iCrossSectionsID, 3);
    // A group with no cross-section reference keeps -1.
    EXPECT_EQ(block->GetElementGroup(0)->m_iCrossSectionsID, -1);

    VTDataFEMElements* elements = block->GetFEMElements();
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElements(), 3);
    EXPECT_EQ(elements->GetElementType(0), VT_ELEMENT_QUAD);
    EXPECT_EQ(elements->GetElementType(2), VT_ELEMENT_TRIANGLE);
    // Each start is the running sum of the node counts before that element: 0, then 0 + 4, then 4
    // + 4 = 8 for the triangle.
    EXPECT_EQ(ElementValues(elements->GetElementStarts()), std::vector<int>({0, 4, 8}));
    EXPECT_EQ(elements->GetElementNodes(2)[2], 2);
    // No %WITH_ID in the header, so the engine elements carry no ID array.
    EXPECT_EQ(elements->GetElementIDs(), nullptr);
    // The engine elements are reference counted and released here, not deleted.
    VTRefCountClass::Release(elements);
}

// Taking the connectivity gives the same engine elements as copying it; a
// block of one group hands its connectivity over and is left not loaded, a
// block of more groups is copied and stays loaded.
TEST(VTFElementBlock, EngineElementsTakenOrCopiedAlike) {
    // The first body is one group of two quads; the second splits the same two elements into a
    // quad group and a triangle group. With %WITH_ID the first value of each line is the element
    // ID, 11 and 12.
    const char* bodies[] = {
        "%NODES #1\n%WITH_ID\n%MAP_NODE_INDICES\n%QUADS\n11 1 2 3 4\n12 5 6 7 8\n",
        "%NODES #1\n%WITH_ID\n%MAP_NODE_INDICES\n%QUADS\n11 1 2 3 4\n%TRIANGLES\n12 5 6 7\n",
    };
    for (const char* body : bodies) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*ELEMENTS 2\n") + body)) << f.ErrorText();
        VTFElementBlock* block = ElementsOf(f);
        ASSERT_NE(block, nullptr);
        const bool oneGroup = block->GetNumGroups() == 1;
        std::vector<std::vector<int>> made[2];
        // Copying runs first and taking second. ReadBlock is called on each pass because taking
        // from a one-group block leaves it not loaded.
        for (bool take : {false, true}) {
            ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
            VTDataFEMElements* elements = block->GetFEMElements(take);
            ASSERT_NE(elements, nullptr) << body;
            ASSERT_NE(elements->GetElementIDs(), nullptr) << body;
            std::vector<int> types;
            for (int e = 0; e < elements->GetNumElements(); ++e) types.push_back(elements->GetElementType(e));
            // Indexed by the bool: made[0] holds the copied result and made[1] the taken one.
            made[take] = {ElementValues(elements->GetConnects()), ElementValues(elements->GetElementStarts()),
                          ElementValues(*elements->GetElementIDs()), types};
            VTRefCountClass::Release(elements);
            EXPECT_EQ(block->IsLoaded(), !(take && oneGroup)) << body;
        }
        EXPECT_EQ(made[1], made[0]) << body;
        // Connectivity of 4 + 4 nodes for two quads, or 4 + 3 for a quad and a triangle, 0-based
        // after index mapping.
        EXPECT_EQ(made[0][0],
                  oneGroup ? std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}) : std::vector<int>({0, 1, 2, 3, 4, 5, 6}))
            << body;
        EXPECT_EQ(made[0][2], std::vector<int>({11, 12})) << body;
    }
}

TEST(VTFElementBlock, TextFirstPassCases) {
    struct Case {
        const char* body;
        bool parses;
        const char* message;
    };
    const Case cases[] = {
        {"%NODES #1\n1 2 3 4 5 6 7 8\n", true, ""},
        {"%NODES 1\n%QUADS\n1 2 3 4\n", false, "No node block ID specified in %NODES. Missing #"},
        {"%NAME \"x\"\n%QUADS\n1 2 3 4\n", false, "No valid node block is referenced in the header of *ELEMENTS."},
        {"%NODES #1\n%QUADS\n1 2 3 4\n%BOGUS\n", false, "Unknown element type identifier found in block: %BOGUS"},
        {"%NODES #1\n*NODES 1\n", false, "No data in element block"},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(f.Parse(std::string("*VTF-1.00\n*ELEMENTS 2\n") + c.body), c.parses) << c.body;
        if (!c.parses) {
            // Messages are matched by substring, since ErrorText may add context around them.
            EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
            continue;
        }
        VTFElementBlock* block = ElementsOf(f);
        ASSERT_EQ(block->GetNumGroups(), 1);
        EXPECT_EQ(block->GetElementGroup(0)->m_iElementType, VT_ELEMENT_HEXAHEDRON);
        EXPECT_EQ(block->GetNumItems(), 1);
    }
    // Quick scan off: the node count of every data line is checked.
    ParserFixture f;
    f.parser->SetQuickScan(false);
    // One line of 3 values under %QUADS, which needs 4.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*ELEMENTS 2\n%NODES #1\n%QUADS\n1 2 3\n"));
    EXPECT_NE(f.ErrorText().find("Wrong number of nodes for element: 3 found, 4 required"), std::string::npos);
}

TEST(VTFElementBlock, ShortBinaryHeader) {
    BinaryFile file;
    file.Header();
    BinaryFile data = file.Fields();
    // Short records with no leading fields: the element code, the count, then 1-based nodes; this
    // quad is one element on nodes 1 to 4.
    data.Int(VTFGetElementCode(VT_ELEMENT_QUAD)).Int(1).Int(1).Int(2).Int(3).Int(4);
    // Two beams on nodes 1-2 and 2-3, so four node values.
    data.Int(VTFGetElementCode(VT_ELEMENT_BEAM)).Int(2).Int(1).Int(2).Int(2).Int(3);
    // The 104-byte header without record form, part ID or mapping.
    file.Block(1007, 2, ElementFields(file, 1, "Frame", 0, 2, false), data.Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFElementBlock* block = ElementsOf(f);
    // A short header leaves the record form at 0, the part ID at -1 and the map mode at 255.
    EXPECT_EQ(block->GetRecordForm(), 0);
    EXPECT_EQ(block->GetPartID(), -1);
    EXPECT_EQ(block->GetMapMode(), 255);
    EXPECT_STREQ(block->GetDescription().GetStr(), "Frame");
    EXPECT_EQ(block->GetNumGroups(), 2);
    // The counts arrive with the data.
    EXPECT_EQ(block->GetNumItems(), 0);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // 1 quad plus 2 beams.
    EXPECT_EQ(block->GetNumItems(), 3);
    EXPECT_EQ(block->GetElementGroup(1)->m_iElementType, VT_ELEMENT_BEAM);
    EXPECT_EQ(ElementValues(block->GetElementGroup(1)->m_connectivity), std::vector<int>({0, 1, 1, 2}));
}

TEST(VTFElementBlock, AFailedLoadFreesWhatItRead) {
    BinaryFile file;
    file.Header();
    BinaryFile data = file.Fields();
    // A full record: 20, the code, a count of 1, two -1 fields, then three nodes.
    data.Int(20).Int(VTFGetElementCode(VT_ELEMENT_TRIANGLE)).Int(1).Int(-1).Int(-1).Int(1).Int(2).Int(3);
    // The second group says more elements than the section holds.
    data.Int(20).Int(VTFGetElementCode(VT_ELEMENT_TRIANGLE)).Int(5).Int(-1).Int(-1).Int(1).Int(2).Int(3);
    file.Block(1007, 2, ElementFields(file, 1, "", 0, 2, true), data.Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFElementBlock* block = ElementsOf(f);
    EXPECT_FALSE(block->ReadBlock());
    EXPECT_FALSE(block->IsLoaded());
    // The first group had read correctly, yet its connectivity is emptied again when the second
    // group fails.
    EXPECT_EQ(block->GetElementGroup(0)->m_connectivity.GetNumItems(), 0);
}

TEST(VTFElementBlock, ReferencesAndInformation) {
    ParserFixture f;
    // With quick scan off, Parse itself resolves the references, so a missing description block
    // fails the parse rather than a later call.
    f.parser->SetQuickScan(false);
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n*ELEMENTS 2\n%NODES #1\n%DESCRIPTION #0\n%POINTS\n1\n"))
        << f.ErrorText();
    VTFElementBlock* block = ElementsOf(f);
    // The description ID 0 is accepted here, while ID 4 below is refused.
    EXPECT_TRUE(block->ResolveReferences());
    VTString info;
    block->GetInfoString(info);
    // The info string names the referenced node block as "#" and its ID.
    EXPECT_NE(std::string(info.GetStr()).find("Node Block ID: #1"), std::string::npos) << info.GetStr();

    ParserFixture g;
    g.parser->SetQuickScan(false);
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n*ELEMENTS 2\n%NODES #1\n%DESCRIPTION #4\n%POINTS\n1\n"));
    EXPECT_NE(g.ErrorText().find("Description block (*DESCRIPTION) with id = 4 not found in file"), std::string::npos)
        << g.ErrorText();
}

TEST(VTFElementBlock, RoundTripInEveryForm) {
    // Every form is tried with both mappings, giving six write-and-read cycles, each in its own
    // fixture and file.
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        for (int mapping : {VTFElementBlock::MAP_NODE_INDICES, VTFElementBlock::MAP_NODE_IDS}) {
            SCOPED_TRACE(std::string(FormName(form)) + (mapping ? " by ID" : " by index"));
            ParserFixture f;
            // The block is built and written inside the callback while the writer is open; the
            // returned bytes are then parsed back by the fixture.
            const std::string file = WriteVTF(f.File("elements.vtf"), form, [&](VTFParser& writer) {
                VTFElementBlock block(&writer, 2);
                block.SetNodeBlockID(1);
                block.SetName(VTString("Body"));
                block.SetPartID(6);
                block.SetMapMode(mapping);
                // 8 values of a 4-node type give 2 tetrahedra, with IDs 10 and 11.
                ASSERT_TRUE(block.AddGroup(NewGroup(VT_ELEMENT_TETRAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}, {10, 11})));
                VTFElementGroup* beams = NewGroup(VT_ELEMENT_BEAM, {7, 8}, {12});
                beams->m_iCrossSectionsID = 4;
                beams->m_iDirectionsID = 5;
                ASSERT_TRUE(block.AddGroup(beams));
                ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
            });
            ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
            VTFElementBlock* block = ElementsOf(f);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
            EXPECT_TRUE(block->HasIDs());
            EXPECT_EQ(block->GetMapMode(), mapping);
            EXPECT_EQ(block->GetPartID(), 6);
            // The binary form keeps the name in its text field, read as the description.
            EXPECT_STREQ(block->GetDisplayName().GetStr(), "Body");
            if (form != ASCII_FORM) {
                EXPECT_STREQ(block->GetName().GetStr(), "");
            }
            ASSERT_EQ(block->GetNumGroups(), 2);
            EXPECT_EQ(block->GetElementGroup(0)->m_iElementType, VT_ELEMENT_TETRAHEDRON);
            EXPECT_EQ(block->GetElementGroup(1)->m_iElementType, VT_ELEMENT_BEAM);
            EXPECT_EQ(ElementValues(block->GetElementGroup(0)->m_connectivity),
                      std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7}));
            EXPECT_EQ(ElementValues(block->GetElementGroup(1)->m_connectivity), std::vector<int>({7, 8}));
            EXPECT_EQ(ElementValues(block->GetElementGroup(0)->m_ids), std::vector<int>({10, 11}));
            EXPECT_EQ(block->GetElementGroup(1)->m_iCrossSectionsID, 4);
            EXPECT_EQ(block->GetElementGroup(1)->m_iDirectionsID, 5);
            VTIntArray ids;
            ASSERT_TRUE(block->GetCombinedElementIDArray(ids));
            // The combined array joins the groups' IDs in group order: 10, 11 from the tetrahedra,
            // then 12 from the beam.
            EXPECT_EQ(ElementValues(ids), std::vector<int>({10, 11, 12}));
            VTDataFEMElements* elements = block->GetFEMElements();
            ASSERT_NE(elements, nullptr);
            ASSERT_NE(elements->GetElementIDs(), nullptr);
            EXPECT_EQ(ElementValues(*elements->GetElementIDs()), std::vector<int>({10, 11, 12}));
            VTRefCountClass::Release(elements);
        }
    }
}

TEST(VTFElementBlock, BinaryLayoutMatchesPythonStruct) {
    vorntest::TempDir folder;
    const std::string file = WriteVTF(folder.File("layout.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFElementBlock block(&writer, 2);
        block.SetNodeBlockID(1);
        block.SetName(VTString("E"));
        block.SetPartID(3);
        ASSERT_TRUE(block.AddGroup(NewGroup(VT_ELEMENT_BEAM, {0, 1}, {})));
        ASSERT_TRUE(block.WriteBlock());
    });
    // Read from the format string: block code and ID; two sizes, 124 and 28, then node block 1;
    // the 80-byte text "E"; three -1 floats; flag 0, 1 group, form 1, part 3, mapping 0; the group
    // record 20, code, count 1, two -1 fields; nodes 1 and 2; and a final integer of -999. The
    // 0-based nodes 0 and 1 are written 1-based. The 28 is the seven ints of that group record and
    // its nodes.
    const std::string expected = PythonPack(folder, "<2i3i80s3f5i5i2ii",
                                            "1007, 2, 124, 28, 1, b'E', -1.0, -1.0, -1.0, 0, 1, 1, 3, 0, "
                                            "20, 1, 1, -1, -1, 1, 2, -999");
    // Only the bytes after the form's file header are compared.
    EXPECT_EQ(file.substr(FileHeaderSize(BINARY_FORM)), expected);
}

// Elements of no nodes are passed over, and the groups after them still read.
TEST(VTFElementBlock, GroupsWithoutNodesArePassedOver) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*ELEMENTS 2\n%NODES #1\n%MAP_NODE_INDICES\n%UNKNOWN\n7\n8\n%POINTS\n3\n"))
        << f.ErrorText();
    VTFElementBlock* block = ElementsOf(f);
    ASSERT_EQ(block->GetNumGroups(), 2);
    EXPECT_EQ(block->GetElementGroup(0)->m_iElementCount, 2);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // Node 3 is stored 0-based as 2.
    EXPECT_EQ(ElementValues(block->GetElementGroup(1)->m_connectivity), std::vector<int>({2}));
    VTDataFEMElements* elements = block->GetFEMElements();
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements->GetNumElements(), 3);
    // Both no-node elements and the point start at offset 0, since no nodes come before the point.
    EXPECT_EQ(ElementValues(elements->GetElementStarts()), std::vector<int>({0, 0, 0}));
    VTRefCountClass::Release(elements);
}

// A group of elements of no nodes without IDs keeps its elements in every
// form: a line of no values each in the text form (which the strict check
// of the node counts takes), nothing in the binary records.
TEST(VTFElementBlock, ElementsOfNoNodesWithoutIDsRoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("elements.vtf"), form, [&](VTFParser& writer) {
            // A 4-node block is written first so that the strict parse below can check references
            // against real nodes.
            VTFNodeBlock nodes(&writer, 1);
            const float xyz[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
            ASSERT_TRUE(nodes.SetNodes(xyz, 4, nullptr));
            ASSERT_TRUE(nodes.WriteBlock());
            VTFElementBlock block(&writer, 2);
            block.SetNodeBlockID(1);
            block.SetMapMode(VTFElementBlock::MAP_NODE_INDICES);
            auto* unknown = new VTFElementGroup;
            unknown->m_iElementType = VT_ELEMENT_UNKNOWN;
            // The count is set directly, since no connectivity exists to derive it from.
            unknown->m_iElementCount = 2;
            ASSERT_TRUE(block.AddGroup(unknown));
            ASSERT_TRUE(block.AddGroup(NewGroup(VT_ELEMENT_QUAD, {0, 1, 2, 3}, {})));
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // Quick scan is turned off before the parse, so the strict per-line node count check runs
        // on the written file.
        f.parser->SetQuickScan(false);
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTFElementBlock* block = ElementsOf(f);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        ASSERT_EQ(block->GetNumGroups(), 2);
        EXPECT_EQ(block->GetElementGroup(0)->m_iElementType, VT_ELEMENT_UNKNOWN);
        EXPECT_EQ(block->GetElementGroup(0)->m_iElementCount, 2);
        EXPECT_EQ(ElementValues(block->GetElementGroup(1)->m_connectivity), std::vector<int>({0, 1, 2, 3}));
        // 2 elements of no nodes plus 1 quad.
        EXPECT_EQ(block->GetNumItems(), 3);
    }
}

// Elements of no nodes without IDs take no bytes of a binary data section,
// which therefore bounds nothing of their count: a block holds at most
// 2^24 of them, in one group or over several, before anything is sized
// for them.
TEST(VTFElementBlock, BinaryElementsOfNoBytesAreCountedAgainstALimit) {
    const int unknown = VTFGetElementCode(VT_ELEMENT_UNKNOWN);
    const struct {
        const char* name;
        std::vector<int> counts;
        const char* message;
    } cases[] = {
        {"2^24 in one group", {1 << 24}, nullptr},
        {"2^24 over two groups", {1 << 23, 1 << 23}, nullptr},
        {"one more in one group", {(1 << 24) + 1}, "Illegal element count 16777217 of 0-node elements found."},
        {"one more over two groups", {1 << 23, (1 << 23) + 1}, "Illegal element count 8388609 of 0-node elements"},
        {"2^31 - 1", {2147483647}, "Illegal element count 2147483647 of 0-node elements found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryFile file;
        file.Header();
        BinaryFile data = file.Fields();
        // Each group is a full record, 20, the code, the count and two -1 fields, with no node
        // values after it.
        for (int count : c.counts) data.Int(20).Int(unknown).Int(count).Int(-1).Int(-1);
        file.Block(1007, 2, ElementFields(file, 1, "", 0, static_cast<int>(c.counts.size()), true), data.Get());
        std::string error;
        const int read = ReadElementCount(file.Get(), &error);
        if (!c.message) {
            // Both accepted cases read back 2^24 elements in all.
            EXPECT_EQ(read, 1 << 24) << error;
            continue;
        }
        EXPECT_EQ(read, -1);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A compressed element section holds no more than its groups need. One that
// says it expands far beyond its stored bytes is looked into before it is
// expanded and refused there when its groups end sooner (in either byte
// order, with either form of group record); one that does not expand so far
// is refused once its groups are read; sections of just what the groups
// need read, however far they expand and whether or not the look reaches
// their end.
TEST(VTFElementBlock, CompressedSectionsHoldNoMoreThanTheirGroupsNeed) {
    // A fixed seed, so the noise bytes are the same on every run.
    std::mt19937 random(11);
    std::string noise(2000, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    const struct {
        const char* name;
        bool swapped;
        bool shortRecords;
        int points;  // a group of points on node 1, else one quadrilateral
        std::string after;
        const char* message;
    } cases[] = {
        {"zeros after the group", false, false, 0, std::string(65536, '\0'),
         "The data section says it expands to 65572 bytes, more than the 36 its block's counts need"},
        {"zeros after the group, other byte order", true, false, 0, std::string(65536, '\0'),
         "The data section says it expands to 65572 bytes, more than the 36 its block's counts need"},
        {"zeros after the group, short records", false, true, 0, std::string(65536, '\0'),
         "The data section says it expands to 65560 bytes, more than the 24 its block's counts need"},
        {"noise after the group", false, false, 0, noise,
         "The element data section holds 2000 bytes more than its groups need."},
        {"points on one node", false, false, 5000, "", nullptr},
        {"points on one node beyond the look", false, false, 300000, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag writes the file in the other byte order.
        BinaryFile file(c.swapped);
        file.Header(2, 1);
        BinaryFile data = file.Fields();
        const int code = VTFGetElementCode(c.points ? VT_ELEMENT_POINT : VT_ELEMENT_QUAD);
        if (!c.shortRecords) data.Int(20);
        data.Int(code).Int(c.points ? c.points : 1);
        if (!c.shortRecords) data.Int(-1).Int(-1);
        if (c.points)
            for (int e = 0; e < c.points; ++e) data.Int(1);
        else
            data.Int(1).Int(2).Int(3).Int(4);
        data.Bytes(c.after);
        const std::string payload = data.Get();
        // The declared expanded size is the payload's real length, so any surplus lies in the
        // payload itself and not in a false size.
        file.FramedBlock(1007, 2, ElementFields(file, 1, "", 0, 1, !c.shortRecords),
                         file.CompressedSection(payload, static_cast<int>(payload.size())));
        std::string error;
        const int read = ReadElementCount(file.Get(), &error);
        if (!c.message) {
            // An accepted case reads back as many elements as it holds points.
            EXPECT_EQ(read, c.points) << error;
            continue;
        }
        EXPECT_EQ(read, -1);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
