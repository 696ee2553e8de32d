// The node and indexed-face-set blocks: first pass, loading, writing, the
// face-set part, and the counts of hostile headers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTOIFSGeometry.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfgeometrytest {

// Looks up the node block (block type 0) with the given ID in the parsed file. A missing block
// gives nullptr, which the static_cast passes through unchanged, so tests check the result before
// using it.
VTFNodeBlock* Nodes(ParserFixture& f, int id = 1) { return static_cast<VTFNodeBlock*>(f.parser->FindBlock(0, id)); }
// Looks up the indexed face set block (block type 5) with the given ID, the same way Nodes does.
// The default ID of 1 fits files that hold only a face set; where a node block comes first, tests
// ask for ID 2.
VTFIndexedFaceSetBlock* Faces(ParserFixture& f, int id = 1) {
    return static_cast<VTFIndexedFaceSetBlock*>(f.parser->FindBlock(5, id));
}

// Parses a text file with the quick scan off, so that data lines are counted
// and checked.
bool ParseChecked(ParserFixture& f, const std::string& content) {
    // The file is written before SetFileName and ParseFile, so the parse reads this content and
    // not whatever the fixture held before. The order of the calls matters for that reason.
    f.path = f.File("checked.vtf");
    vorntest::WriteFile(f.path, content);
    f.parser->SetFileName(VTString(f.path.c_str()));
    // The quick scan has to be off here. With it on, a short data line such as "1 2" is accepted,
    // as QuickScanAcceptsShortLines shows.
    f.parser->SetQuickScan(false);
    return f.parser->ParseFile(nullptr);
}

// The fields of a binary node header after the two sizes.
std::string NodeFields(const BinaryFile& file, int flag, int count) { return file.Fields().Int(flag).Int(count).Get(); }

// The fields of a binary face-set header after the two sizes, 116 bytes in
// all, or 124 with part ID and map mode.
std::string FaceFields(const BinaryFile& file, int nodeBlock, const std::string& text, int flag, int polygons,
                       int references, bool full, int partID = 4, int mapMode = 0) {
    BinaryFile fields = file.Fields();
    // The fields go in this order: node block ID, an 80-byte text, three floats set to -1, then
    // the flag, polygon count and reference count. A header built from them is 116 bytes, as the
    // comment above says.
    fields.Int(nodeBlock).Text80(text).Float(-1).Float(-1).Float(-1).Int(flag).Int(polygons).Int(references);
    // The part ID and map mode are appended only when full is set. That gives the 124-byte header;
    // without them, the reader falls back to its defaults.
    if (full) fields.Int(partID).Int(mapMode);
    return fields.Get();
}

// Packs each value as one int, in order, through the file's own field writer. The bytes therefore
// follow the same encoding as the header fields.
std::string Ints(const BinaryFile& file, const std::vector<int>& values) {
    BinaryFile out = file.Fields();
    for (int v : values) out.Int(v);
    return out.Get();
}

}  // namespace vtfgeometrytest

using namespace vtfgeometrytest;

// ---------------------------------------------------------------------------
// Node block
// ---------------------------------------------------------------------------

TEST(VTFNodeBlock, TextBlocksWithoutDataHaveNoNodes) {
    // The first content ends right after the block header. The second starts a second node block
    // at once, so block 1 gets no data lines even though the file carries some.
    for (const char* content : {"*VTF-1.00\n*NODES 1\n", "*VTF-1.00\n*NODES 1\n*NODES 2\n1 2 3\n"}) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(content)) << f.ErrorText();
        ASSERT_NE(Nodes(f), nullptr);
        EXPECT_EQ(Nodes(f)->GetNodeCount(), 0) << content;
        // Loading a block with no nodes still succeeds and leaves zero items. An empty node block
        // is therefore not an error at load time.
        EXPECT_TRUE(Nodes(f)->ReadBlock());
        EXPECT_EQ(Nodes(f)->GetNumItems(), 0);
    }
}

// A directive holds for the whole block, but each data line is checked
// against the flag in force where it stands.
TEST(VTFNodeBlock, DataLinesAreCheckedAgainstTheFlagInForce) {
    // Each case gives a node block body and whether the checked parse should accept it. Every
    // rejected body fails with code 1200 and the node values message.
    struct Case {
        const char* body;
        bool parses;
    };
    // The second body fails because its 3-value line stands after %WITH_ID. The third fails
    // because a 4-value line stands before it. The fourth shows %NO_ID switching back within one
    // block, and the fifth is a short line with no directive at all.
    const Case cases[] = {
        {"1 2 3\n%WITH_ID\n7 4 5 6\n", true},
        {"1 2 3\n%WITH_ID\n4 5 6\n", false},
        {"7 1 2 3\n%WITH_ID\n8 4 5 6\n", false},
        {"%WITH_ID\n7 1 2 3\n%NO_ID\n4 5 6\n", true},
        {"1 2\n", false},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(ParseChecked(f, std::string("*VTF-1.00\n*NODES 1\n") + c.body), c.parses) << c.body;
        if (!c.parses) {
            EXPECT_EQ(f.ErrorCode(), 1200) << c.body;
            EXPECT_NE(f.ErrorText().find("Error in node values."), std::string::npos) << f.ErrorText();
            continue;
        }
        // Every accepted body here holds two data lines, so the node count is 2 whichever
        // directive was in force for each line.
        EXPECT_EQ(Nodes(f)->GetNodeCount(), 2);
    }
    ParserFixture f;
    ASSERT_TRUE(ParseChecked(f, "*VTF-1.00\n*NODES 1\n1 2 3\n%WITH_ID\n7 4 5 6\n")) << f.ErrorText();
    // The block reports IDs even though its first line carried none. The directive holds for the
    // whole block.
    EXPECT_TRUE(Nodes(f)->HasIDs());
}

TEST(VTFNodeBlock, QuickScanAcceptsShortLines) {
    ParserFixture f;
    // f.Parse differs from ParseChecked in leaving the quick scan on. The two-value line is then
    // only counted, not checked, and it still gives one node.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n1 2\n")) << f.ErrorText();
    EXPECT_EQ(Nodes(f)->GetNodeCount(), 1);
}

TEST(VTFNodeBlock, UnknownDirectiveFails) {
    ParserFixture f;
    // %WITH_IDS is one letter off %WITH_ID. An unknown directive fails the first pass rather than
    // being ignored.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*NODES 1\n%WITH_IDS\n1 2 3\n"));
    EXPECT_NE(f.ErrorText().find("Unknown Identifier found in block."), std::string::npos) << f.ErrorText();
}

TEST(VTFNodeBlock, BinaryFlagOtherThanOneMeansNoIDs) {
    // A flag of 2 behaves like 0: only the value 1 turns IDs on.
    for (int flag : {0, 1, 2}) {
        BinaryFile file;
        file.Header();
        // A record holds an int ID plus three floats (16 bytes) only when the flag is 1. Otherwise
        // it holds three floats (12 bytes). The data section is sized to match, so each flag
        // parses.
        const int record = flag == 1 ? 16 : 12;
        file.Block(1001, 1, NodeFields(file, flag, 1), std::string(static_cast<size_t>(record), '\0'));
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        EXPECT_EQ(Nodes(f)->HasIDs(), flag == 1) << flag;
    }
}

TEST(VTFNodeBlock, WritingIDsOfAnotherCountWritesNothing) {
    // The same mismatch is tried in the text, binary and compressed forms, so the refusal is
    // checked in each writer.
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        vorntest::TempDir folder;
        VTFParser* used = nullptr;
        std::string message;
        const std::string file = WriteVTF(folder.File("ids.vtf"), form, [&](VTFParser& writer) {
            VTFNodeBlock block(&writer, 1);
            const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const int ids[] = {5, 6};
            // This gives three nodes but only two IDs. WriteBlock must detect that the counts
            // differ.
            ASSERT_TRUE(block.SetNodes(xyz, 3, nullptr));
            ASSERT_TRUE(block.GetIDs().SetValues(ids, 2));
            EXPECT_FALSE(block.WriteBlock());
            message = vtftest::BlockErrorText(block);
            used = &writer;
        });
        EXPECT_NE(message.find("Num IDs differs from num. nodes"), std::string::npos) << message;
        // A file of exactly the header size proves the failed write left no partial block behind.
        // This holds in every form.
        EXPECT_EQ(file.size(), FileHeaderSize(form)) << FormName(form);
        // `used` is set only inside the callback, so this confirms that WriteVTF actually ran the
        // writer code.
        EXPECT_NE(used, nullptr);
    }
}

TEST(VTFNodeBlock, NodeIndexWithAndWithoutIDs) {
    vorntest::TempDir folder;
    VTFParser parser(nullptr, VTString(""));
    VTFNodeBlock plain(&parser, 1);
    const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(plain.SetNodes(xyz, 3, nullptr));
    struct Case {
        int value;
        int index;
    };
    // Without IDs, the value is taken as a zero-based index and checked against the count of 3. So
    // 0 and 2 map to themselves, while 3, -1 and INT_MIN all give -1.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, -1}, Case{-1, -1}, Case{INT_MIN, -1}})
        EXPECT_EQ(plain.GetNodeIndex(c.value), c.index) << c.value;
    VTFNodeBlock withIDs(&parser, 2);
    // The IDs are not sorted. GetNodeIndex must return the position of the ID (30 at 0, 10 at 1,
    // 20 at 2), not an order derived from the values.
    const int ids[] = {30, 10, 20};
    ASSERT_TRUE(withIDs.SetNodes(xyz, 3, ids));
    // 0 and 3 are not among the IDs and give -1. This holds even though 0 would be a valid index
    // in a block without IDs.
    for (const Case& c : {Case{10, 1}, Case{20, 2}, Case{30, 0}, Case{0, -1}, Case{3, -1}})
        EXPECT_EQ(withIDs.GetNodeIndex(c.value), c.index) << c.value;
}

TEST(VTFNodeBlock, AllocateAndAddNodes) {
    VTFParser parser(nullptr, VTString(""));
    VTFNodeBlock block(&parser, 1);
    // Allocating zero nodes is refused.
    EXPECT_FALSE(block.Allocate(0, true));
    // Allocate reserves room for two nodes and turns IDs on, but it adds no items. The item count
    // stays at 0 until AddNode fills the slots.
    ASSERT_TRUE(block.Allocate(2, true));
    EXPECT_EQ(block.GetNumItems(), 0);
    EXPECT_TRUE(block.HasIDs());
    EXPECT_TRUE(block.AddNode(VTVector(1, 2, 3), 7));
    EXPECT_TRUE(block.AddNode(VTVector(4, 5, 6), 8));
    // The third node exceeds the allocated room of 2 and is refused. The item count stays at 2.
    EXPECT_FALSE(block.AddNode(VTVector(7, 8, 9), 9));
    EXPECT_EQ(block.GetNumItems(), 2);
    EXPECT_EQ(block.GetNodeIndex(8), 1);
}

// The second read finds the block loaded and leaves the file where it is.
TEST(VTFNodeBlock, ReadTwiceReadsTheFileOnce) {
    for (bool binary : {false, true}) {
        ParserFixture f;
        if (binary) {
            BinaryFile file;
            file.Header();
            // The flag is 1 and the count is 2, so each record is an ID then three floats. The
            // zero ints have the bit pattern of the float 0.0, which gives IDs 4 and 9 at the
            // origin.
            file.Block(1001, 1, NodeFields(file, 1, 2), Ints(file, {4, 0, 0, 0, 9, 0, 0, 0}));
            ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        } else {
            ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n%WITH_ID\n4 1 2 3\n9 4 5 6\n")) << f.ErrorText();
        }
        VTFNodeBlock* block = Nodes(f);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        int64_t before = -1, after = -1;
        // The file position is moved to 0 on purpose. If the second ReadBlock touched the file,
        // the position would no longer be 0.
        ASSERT_EQ(f.parser->SetFilePos(0), 0);
        ASSERT_TRUE(f.parser->GetFilePos(before));
        // A second read of a loaded block returns true without seeking or reading. `after` is
        // therefore still equal to `before`.
        ASSERT_TRUE(block->ReadBlock());
        ASSERT_TRUE(f.parser->GetFilePos(after));
        EXPECT_EQ(after, before);
        EXPECT_EQ(block->GetNumItems(), 2);
        EXPECT_EQ(block->GetNodeIndex(9), 1);
        // Freed, it is read again.
        block->FreeBlock();
        // After FreeBlock the block must load from the file again. This moves the position away
        // from 0, which proves the first comparison was meaningful.
        ASSERT_TRUE(block->ReadBlock());
        ASSERT_TRUE(f.parser->GetFilePos(after));
        EXPECT_NE(after, before);
    }
}

// A load that fails part-way keeps nothing it read.
TEST(VTFNodeBlock, FailedLoadKeepsNothing) {
    ParserFixture f;
    // f.Parse left the file at f.path. Rewriting it below changes what the second pass reads
    // without changing the counts the first pass stored.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n%WITH_ID\n4 1 2 3\n9 4 5 6\n")) << f.ErrorText();
    // The file loses its last line after the first pass.
    vorntest::WriteFile(f.path, "*VTF-1.00\n*NODES 1\n%WITH_ID\n4 1 2 3\n");
    VTFNodeBlock* block = Nodes(f);
    EXPECT_FALSE(block->ReadBlock());
    EXPECT_NE(vtftest::BlockErrorText(*block).find("Error reading node values"), std::string::npos);
    // After the failure the block is not loaded and holds no items. The coordinate and ID arrays
    // also have zero capacity, so a partial read leaves no buffers behind.
    EXPECT_FALSE(block->IsLoaded());
    EXPECT_EQ(block->GetNumItems(), 0);
    EXPECT_EQ(block->GetCoordinates().GetCapacity(), 0);
    EXPECT_EQ(block->GetIDs().GetCapacity(), 0);
}

// ---------------------------------------------------------------------------
// Indexed face set
// ---------------------------------------------------------------------------

TEST(VTFFaceSetBlock, TextBlockWithoutData) {
    ParserFixture f;
    // A face set with only %NODES and %NAME at the end of the file is accepted. It has zero
    // polygons and keeps the name.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*INDEXEDFACESET 1\n%NODES #1\n%NAME \"skin\"\n")) << f.ErrorText();
    EXPECT_EQ(Faces(f)->GetPolygonCount(), 0);
    EXPECT_STREQ(Faces(f)->GetName().GetStr(), "skin");
    ParserFixture g;
    // The same kind of header followed at once by another block is rejected. A face set without
    // data lines is an error when another block comes next.
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*INDEXEDFACESET 1\n%NODES #1\n*NODES 1\n1 2 3\n"));
    EXPECT_NE(g.ErrorText().find("No data in indexed face set block."), std::string::npos) << g.ErrorText();
}

// One small block per error text of the first pass.
TEST(VTFFaceSetBlock, TextErrors) {
    struct Case {
        const char* body;
        const char* message;
    };
    // %NODES without '#' is rejected, and so is an unknown directive. A directive after the data
    // lines, a negative node block ID, and a line that holds only an ID are each rejected with
    // their own message.
    const Case cases[] = {
        {"%NODES 1\n1 2 -3\n", "No node block ID specified in %NODES. Missing #ID."},
        {"%NODES #1\n%SHINY\n1 2 -3\n", "Illegal token found"},
        {"%NODES #1\n1 2 -3\n%WITH_ID\n", "A directive (%XX) was found in the data section."},
        {"%NODES #-2\n1 2 -3\n", "No valid node block is referenced in the header of *INDEXEDFACESET."},
        {"%NODES #1\n%WITH_ID\n5 1 2 -3\n6\n", "A polygon without node references was found."},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_FALSE(f.Parse(std::string("*VTF-1.00\n*INDEXEDFACESET 1\n") + c.body)) << c.body;
        EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
    }
}

TEST(VTFFaceSetBlock, ShortBinaryHeaderLeavesPartIDAndMapMode) {
    BinaryFile file;
    file.Header();
    // The node block has flag 0 and three nodes, so its data is 36 bytes: three records of 12 zero
    // bytes each.
    file.Block(1001, 1, NodeFields(file, 0, 3), std::string(36, '\0'));
    // The false argument gives the short 116-byte header, with no part ID and no map mode. The
    // data is the single triangle 1, 2, -3.
    file.Block(1006, 2, FaceFields(file, 1, "Skin", 0, 1, 3, false), Ints(file, {1, 2, -3}));
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFIndexedFaceSetBlock* faces = Faces(f, 2);
    // Without the two trailing fields, the part ID defaults to -1 and the map mode to 255.
    EXPECT_EQ(faces->GetPartID(), -1);
    EXPECT_EQ(faces->GetMapMode(), 255);
    EXPECT_EQ(faces->GetColor(), nullptr);
    EXPECT_STREQ(faces->GetDescription().GetStr(), "Skin");
    // With no name set, the display name is the 80-byte text ("Skin"). Once SetName is called, the
    // name takes over ("Hull").
    EXPECT_STREQ(faces->GetDisplayName().GetStr(), "Skin");
    faces->SetName(VTString("Hull"));
    EXPECT_STREQ(faces->GetDisplayName().GetStr(), "Hull");
    // Map mode 255 over a node block without IDs: the references are indices.
    ASSERT_TRUE(faces->ReadBlock()) << vtftest::BlockErrorText(*faces);
    // The references are one-based, and the last one in a polygon is negative. So 1, 2, -3 are
    // stored as indices 0, 1, 2.
    EXPECT_EQ(std::vector<int>(faces->GetConnectivity().GetData(), faces->GetConnectivity().GetData() + 3),
              std::vector<int>({0, 1, 2}));
}

// A header that ends inside the part ID or the map mode holds neither: the
// reader takes only whole fields and goes on at the end of the header.
TEST(VTFFaceSetBlock, HeaderEndingInsideAFieldSkipsTheField) {
    struct Case {
        int extraBytes;
        int partID;
        int mapMode;
    } cases[] = {{2, -1, 255}, {4, 9, 255}, {6, 9, 255}, {8, 9, 1}};
    for (const Case& c : cases) {
        BinaryFile file;
        file.Header();
        file.Block(1001, 1, NodeFields(file, 0, 3), std::string(36, '\0'));
        std::string fields = FaceFields(file, 1, "Skin", 0, 1, 3, false);
        const std::string tail = file.Fields().Int(9).Int(1).Get();
        // substr cuts the packed tail to the case's byte count. The header size recorded by
        // file.Block then includes the partial field.
        fields += tail.substr(0, static_cast<size_t>(c.extraBytes));
        file.Block(1006, 2, fields, Ints(file, {1, 2, -3}));
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << c.extraBytes << ": " << f.ErrorText();
        VTFIndexedFaceSetBlock* faces = Faces(f, 2);
        EXPECT_EQ(faces->GetPartID(), c.partID) << c.extraBytes;
        EXPECT_EQ(faces->GetMapMode(), c.mapMode) << c.extraBytes;
        ASSERT_TRUE(faces->ReadBlock()) << c.extraBytes << ": " << vtftest::BlockErrorText(*faces);
        // All three references are read in every case. The data section is found at the header's
        // end, not after the last whole field read.
        EXPECT_EQ(faces->GetConnectivity().GetNumItems(), 3) << c.extraBytes;
    }
}

TEST(VTFFaceSetBlock, PolygonLineReadsAndWritesBack) {
    ParserFixture f;
    // The three nodes carry no IDs and the mode is %MAP_NODE_INDICES, so the triangle's one-based
    // references load as 0, 1, 2.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n*INDEXEDFACESET 2\n%NODES #1\n"
                        "%MAP_NODE_INDICES\n1 2 -3\n"))
        << f.ErrorText();
    VTFIndexedFaceSetBlock* faces = Faces(f, 2);
    ASSERT_TRUE(faces->ReadBlock()) << vtftest::BlockErrorText(*faces);
    EXPECT_EQ(std::vector<int>(faces->GetConnectivity().GetData(), faces->GetConnectivity().GetData() + 3),
              std::vector<int>({0, 1, 2}));
    // The loaded arrays are written to a new text file by a fresh block that has only the node
    // block ID and the arrays set.
    const std::string file = WriteVTF(f.File("back.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFIndexedFaceSetBlock out(&writer, 2);
        out.SetNodeBlockID(1);
        ASSERT_TRUE(out.SetConnectivity(faces->GetConnectivity().GetData(), 3));
        // A single start entry (0) makes all three references one polygon.
        ASSERT_TRUE(out.SetPolygonStarts(faces->GetPolygonStarts().GetData(), 1));
        ASSERT_TRUE(out.WriteBlock());
    });
    // The writer emits %NAME "" and %NO_ID and spells out %MAP_NODE_INDICES. It turns the
    // zero-based references back into one-based ones with the last one negated. Each polygon line
    // ends in a space, and the block ends with an empty line.
    EXPECT_EQ(file.substr(FileHeaderSize(ASCII_FORM)),
              "*INDEXEDFACESET 2\n%NODES #1\n%NAME \"\"\n%NO_ID\n%MAP_NODE_INDICES\n1 2 -3 \n\n");
}

TEST(VTFFaceSetBlock, EmptyFaceSetInIndexModeFailsWith1007) {
    ParserFixture f;
    // This face set has no polygon lines, and its first pass still succeeds. The failure shows up
    // only when the block is loaded.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n*INDEXEDFACESET 2\n%NODES #1\n%MAP_NODE_INDICES\n"))
        << f.ErrorText();
    VTFIndexedFaceSetBlock* faces = Faces(f, 2);
    EXPECT_FALSE(faces->ReadBlock());
    // Error code 1007 is the code for this case; the test checks only the number.
    EXPECT_EQ(BlockErrorCode(*faces), 1007);
    EXPECT_FALSE(faces->IsLoaded());
}

TEST(VTFFaceSetBlock, MissingNodeBlockFailsAndKeepsNothing) {
    ParserFixture f;
    // There is no %NODES directive, so the face set refers to node block 0. It parses without
    // error at this stage.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*INDEXEDFACESET 2\n1 2 -3\n")) << f.ErrorText();
    VTFIndexedFaceSetBlock* faces = Faces(f, 2);
    EXPECT_EQ(faces->GetNodeBlockID(), 0);
    EXPECT_FALSE(faces->ReadBlock());
    // Loading looks up node block #0, finds none and fails. The message names both block IDs.
    EXPECT_NE(vtftest::BlockErrorText(*faces).find("IFS block #2 refers to node block #0. The node block is not "
                                                    "found."),
              std::string::npos);
    EXPECT_FALSE(faces->IsLoaded());
    // The failed load releases the connectivity and polygon start arrays. No face set part is
    // built for it.
    EXPECT_EQ(faces->GetConnectivity().GetCapacity(), 0);
    EXPECT_EQ(faces->GetPolygonStarts().GetCapacity(), 0);
    EXPECT_EQ(faces->GetIFS(), nullptr);
}

// References are node IDs in ID mode, or in mode 255 over a node block with
// IDs; otherwise one-based indices checked against the node count.
TEST(VTFFaceSetBlock, ReferencesByMapMode) {
    struct Case {
        const char* nodes;
        const char* mode;
        const char* polygon;
        bool loads;
        std::vector<int> references;
    };
    // The first two cases use an explicit index or ID mode. The third and fourth leave the mode
    // out, so mode 255 picks IDs when the node block has them and indices otherwise: for example 3
    // 2 -1 becomes 2, 1, 0. The last two fail because 4 is beyond 3 nodes and 0 is below the first
    // one-based index.
    const Case cases[] = {
        {"0 0 0\n1 0 0\n0 1 0\n", "%MAP_NODE_INDICES\n", "1 2 -3\n", true, {0, 1, 2}},
        {"%WITH_ID\n10 0 0 0\n20 1 0 0\n30 0 1 0\n", "%MAP_NODE_IDS\n", "10 20 -30\n", true, {10, 20, 30}},
        {"%WITH_ID\n10 0 0 0\n20 1 0 0\n30 0 1 0\n", "", "10 20 -30\n", true, {10, 20, 30}},
        {"0 0 0\n1 0 0\n0 1 0\n", "", "3 2 -1\n", true, {2, 1, 0}},
        {"0 0 0\n1 0 0\n0 1 0\n", "%MAP_NODE_INDICES\n", "1 2 -4\n", false, {}},
        {"0 0 0\n1 0 0\n0 1 0\n", "%MAP_NODE_INDICES\n", "0 1 -2\n", false, {}},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*NODES 1\n") + c.nodes + "*INDEXEDFACESET 2\n%NODES #1\n" + c.mode +
                            c.polygon))
            << f.ErrorText();
        VTFIndexedFaceSetBlock* faces = Faces(f, 2);
        EXPECT_EQ(faces->ReadBlock(), c.loads) << c.polygon;
        if (!c.loads) {
            // A rejected reference fails the load with a message that gives the node count (3) and
            // the node block ID (#1). The connectivity array is freed as well.
            EXPECT_NE(vtftest::BlockErrorText(*faces).find("lies outside the 3 nodes of node block #1"),
                      std::string::npos)
                << vtftest::BlockErrorText(*faces);
            EXPECT_EQ(faces->GetConnectivity().GetCapacity(), 0);
            continue;
        }
        const VTIntArray& references = faces->GetConnectivity();
        EXPECT_EQ(std::vector<int>(references.GetData(), references.GetData() + references.GetNumItems()),
                  c.references)
            << c.polygon;
    }
}

// The file changed between the passes: a line holds more references than
// the first pass counted; the reader stops before storing beyond them.
TEST(VTFFaceSetBlock, TextLinesBeyondTheCountsFail) {
    struct Case {
        const char* changed;
        const char* message;
    };
    const Case cases[] = {
        {"1 2 3 -1\n", "Internal error. Wrong number of connectivities."},
        {"1 -2\n2 -3\n", "Internal error. Wrong number of polygons."},
        {"1 -2\n", "Internal error. Wrong number of connectivities."},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        const std::string head = "*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n*INDEXEDFACESET 2\n%NODES #1\n";
        ASSERT_TRUE(f.Parse(head + "1 2 -3\n")) << f.ErrorText();
        // The rewrite happens between the first pass and ReadBlock, so the counts stored in the
        // first pass no longer fit the file.
        vorntest::WriteFile(f.path, head + c.changed);
        VTFIndexedFaceSetBlock* faces = Faces(f, 2);
        EXPECT_FALSE(faces->ReadBlock()) << c.changed;
        EXPECT_NE(vtftest::BlockErrorText(*faces).find(c.message), std::string::npos) << vtftest::BlockErrorText(*faces);
        EXPECT_EQ(faces->GetConnectivity().GetCapacity(), 0);
    }
}

// Binary data that does not match its header's counts is a format error.
TEST(VTFFaceSetBlock, BinaryDataAgainstTheCounts) {
    struct Case {
        const char* name;
        int polygons;
        int references;
        std::vector<int> data;
        const char* message;
    };
    const Case cases[] = {
        {"last reference missing", 1, 3, {1, 2, 3}, "The data section ends inside a polygon"},
        {"more references than counted", 1, 2, {1, 2, -3}, "holds more references than its header says"},
        {"fewer references than counted", 1, 3, {1, -2, 0}, "holds fewer references than its header says"},
    };
    for (const Case& c : cases) {
        BinaryFile file;
        file.Header();
        file.Block(1001, 1, NodeFields(file, 0, 3), std::string(36, '\0'));
        // The full 124-byte header is used here. Only the counts and data differ between cases.
        file.Block(1006, 2, FaceFields(file, 1, "", 0, c.polygons, c.references, true), Ints(file, c.data));
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << c.name << f.ErrorText();
        VTFIndexedFaceSetBlock* faces = Faces(f, 2);
        EXPECT_FALSE(faces->ReadBlock()) << c.name;
        EXPECT_NE(vtftest::BlockErrorText(*faces).find(c.message), std::string::npos)
            << c.name << vtftest::BlockErrorText(*faces);
        EXPECT_EQ(faces->GetConnectivity().GetCapacity(), 0) << c.name;
        // The parser is checked to be out of memory mode after each of these failed reads.
        EXPECT_FALSE(f.parser->IsMemoryMode());
    }
}

TEST(VTFFaceSetBlock, WritingRefusesBadPolygonStarts) {
    struct Case {
        const char* name;
        std::vector<int> starts;
        std::vector<int> references;
        bool written;
    };
    // A valid write needs the starts to begin at 0 and rise strictly. Each start must also stay
    // inside the connectivity count (7 is past 6 references), and no reference may be negative.
    // "empty polygon" fails because 3 is repeated.
    const Case cases[] = {
        {"two triangles", {0, 3}, {0, 1, 2, 2, 1, 0}, true},
        {"decreasing", {0, 4, 2}, {0, 1, 2, 2, 1, 0}, false},
        {"past the connectivity", {0, 7}, {0, 1, 2, 2, 1, 0}, false},
        {"first start not 0", {1, 3}, {0, 1, 2, 2, 1, 0}, false},
        {"empty polygon", {0, 3, 3}, {0, 1, 2, 2, 1, 0}, false},
        {"negative reference", {0}, {0, -1, 2}, false},
    };
    for (const Case& c : cases) {
        for (Form form : {ASCII_FORM, BINARY_FORM}) {
            vorntest::TempDir folder;
            const std::string file = WriteVTF(folder.File("starts.vtf"), form, [&](VTFParser& writer) {
                VTFIndexedFaceSetBlock block(&writer, 2);
                block.SetNodeBlockID(1);
                ASSERT_TRUE(block.SetConnectivity(c.references.data(), static_cast<int>(c.references.size())));
                ASSERT_TRUE(block.SetPolygonStarts(c.starts.data(), static_cast<int>(c.starts.size())));
                EXPECT_EQ(block.WriteBlock(), c.written) << c.name;
            });
            if (!c.written) {
                // Each refused write leaves a file of exactly the header size in both forms. No
                // partial block is ever written.
                EXPECT_EQ(file.size(), FileHeaderSize(form)) << c.name;
            }
        }
    }
}

TEST(VTFFaceSetBlock, GetIFSMakesTheFaceSetPart) {
    ParserFixture f;
    // Four nodes with two polygons: 1 2 -3 has three references and 1 3 4 -2 has four. That gives
    // 7 connects in all, with the second polygon starting at 3.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n*INDEXEDFACESET 2\n%NODES #1\n"
                        "1 2 -3\n1 3 4 -2\n"))
        << f.ErrorText();
    VTPartIFS* part = Faces(f, 2)->GetIFS();
    ASSERT_NE(part, nullptr);
    // The test takes its own reference on the part while it reads from it, and gives that
    // reference back at the end.
    VTRefCountClass::AddRef(part);
    EXPECT_EQ(part->GetNumPolygons(), 2);
    EXPECT_EQ(part->GetNumConnects(), 7);
    EXPECT_EQ(part->GetPolygonStart(1), 3);
    EXPECT_EQ(part->GetPolygonNumNodes(0), 3);
    EXPECT_EQ(part->GetPolygonNumNodes(1), 4);
    // The third reference of the second polygon is node 4 in one-based terms, stored as index 3.
    EXPECT_EQ(part->GetPolygon(1)[2], 3);
    VTRefCountClass::Release(part);
}

// ---------------------------------------------------------------------------
// Hostile headers and round trips
// ---------------------------------------------------------------------------

// Counts a header cannot mean fail the first pass before anything is sized;
// the allocation limit the next test runs this under shows that nothing
// large was asked for.
TEST(VTFHostileCounts, CountsBeyondTheSectionFail) {
    struct Case {
        const char* name;
        bool compressed;
        int code;
        std::string fields;
        int dataBytes;
        const char* message;
    };
    BinaryFile plain;
    // The first three cases are node blocks: a negative count, and INT_MAX in plain and compressed
    // form. Two face set cases give counts larger than the data. One gives a negative polygon
    // count, and one has more polygons than references. The code 1009 cases give a result count
    // too large for 8 bytes of data, and a negative one.
    const Case cases[] = {
        {"node count -1", false, 1001, NodeFields(plain, 0, -1), 32, "Illegal node count found: -1."},
        {"node count 2^31 - 1", false, 1001, NodeFields(plain, 1, INT_MAX), 32, "is more than the data section holds"},
        {"compressed node count 2^31 - 1", true, 1001, NodeFields(plain, 0, INT_MAX), 32,
         "is more than the data section holds"},
        {"polygon count beyond D", false, 1006, FaceFields(plain, 1, "", 0, 1000, 1000, true), 8,
         "is more than the data section holds"},
        {"polygon count -5", false, 1006, FaceFields(plain, 1, "", 0, -5, 3, true), 12,
         "Illegal polygon count found: -5."},
        {"polygons beyond references", false, 1006, FaceFields(plain, 1, "", 0, 3, 2, true), 12,
         "The polygon count is more than the connectivity count."},
        {"result count beyond D", false, 1009, plain.Fields().Int(1).Int(1).Int(0).Int(0).Int(1000).Get(), 8,
         "is more than the data section holds"},
        {"result count -1", false, 1009, plain.Fields().Int(3).Int(1).Int(0).Int(1).Int(-1).Get(), 8,
         "Illegal result count found: -1."},
    };
    for (const Case& c : cases) {
        BinaryFile file;
        // Compressed cases get a compressed file header. The node count check must then hold for
        // that form too.
        file.Header(c.compressed ? 2 : 1, c.compressed ? 1 : 0);
        file.Block(c.code, 1, c.fields, std::string(static_cast<size_t>(c.dataBytes), '\0'));
        ParserFixture f;
        // A case that parses is a failure. Its blocks of types 0, 5 and 8 are then loaded, so that
        // any large allocation their counts would cause actually happens under the limit set by
        // the next test.
        if (f.Parse(file.Get())) {
            ADD_FAILURE() << c.name << " parsed";
            // What loading the block would have asked for.
            for (int type : {0, 5, 8})
                if (VTFBlock* block = f.parser->FindBlock(type, 1)) block->ReadBlock();
            continue;
        }
        // Every such header fails the first pass with code 1200 and the case's message, before any
        // block is loaded.
        EXPECT_EQ(f.ErrorCode(), 1200) << c.name << f.ErrorText();
        EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << c.name << f.ErrorText();
    }
}

// The hostile counts again in a child process whose allocations above 64 MB
// make AddressSanitizer stop it (without the sanitizer the child just passes).
TEST(VTFHostileCounts, NothingLargeIsAllocated) {
    // The test re-runs this very executable through /proc/<pid>/exe, filtered to the hostile
    // counts test. With max_allocation_size_mb=64 and allocator_may_return_null=0, any larger
    // request aborts the child instead of returning null. detect_leaks=0 keeps leak reports from
    // failing it.
    const std::string command = "ASAN_OPTIONS=max_allocation_size_mb=64:allocator_may_return_null=0:detect_leaks=0 "
                                "/proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=VTFHostileCounts.CountsBeyondTheSectionFail > /dev/null 2>&1";
    // A non-zero exit status from the child, for example from an abort on an oversized allocation,
    // fails this test. The child's output is sent to /dev/null.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

namespace vtfgeometrytest {

struct RoundTrip {
    // Twelve floats give four nodes. The values include 1e-7 and 123456.7, which is how the test
    // checks how each form keeps small and large values.
    std::vector<float> xyz = {1.5f, -2.25f, 3.0f, 0.1f, 1e-7f, 123456.7f, -4.0f, 5.5f, 6.0f, 7.0f, 8.0f, 9.0f};
    std::vector<int> nodeIDs = {11, 12, 13, 14};
    // The two starts split the seven zero-based references into a triangle (0, 1, 2) and a quad
    // (3, 2, 1, 0).
    std::vector<int> starts = {0, 3};
    std::vector<int> references = {0, 1, 2, 3, 2, 1, 0};
    std::vector<int> polygonIDs = {101, 102};
};

}  // namespace vtfgeometrytest

TEST(VTFGeometryRoundTrip, NodesAndFaceSetsInEveryForm) {
    const RoundTrip data;
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        for (bool withIDs : {false, true}) {
            SCOPED_TRACE(std::string(FormName(form)) + (withIDs ? " with IDs" : " without IDs"));
            ParserFixture f;
            const std::string file = WriteVTF(f.File("round.vtf"), form, [&](VTFParser& writer) {
                VTFNodeBlock nodes(&writer, 1);
                // IDs are given only in the with-ID pass. The face set below also gets polygon IDs
                // only then, so both blocks switch together.
                ASSERT_TRUE(nodes.SetNodes(data.xyz.data(), 4, withIDs ? data.nodeIDs.data() : nullptr));
                ASSERT_TRUE(nodes.WriteBlock()) << vtftest::BlockErrorText(nodes);
                VTFIndexedFaceSetBlock faces(&writer, 2);
                faces.SetNodeBlockID(1);
                faces.SetName(VTString("Skin"));
                faces.SetPartID(7);
                ASSERT_TRUE(faces.SetConnectivity(data.references.data(), 7));
                ASSERT_TRUE(faces.SetPolygonStarts(data.starts.data(), 2));
                if (withIDs) {
                    ASSERT_TRUE(faces.SetPolygonIDs(data.polygonIDs.data(), 2));
                }
                ASSERT_TRUE(faces.WriteBlock()) << vtftest::BlockErrorText(faces);
            });
            // The text form is read with CRLF line ends as well.
            std::string content = file;
            // Only the text file written with IDs is converted. Each '\n' becomes "\r\n", and the
            // search restarts at at + 2 to step past the newline just inserted. For example "a\nb"
            // becomes "a\r\nb", and the next search starts at 3.
            if (form == ASCII_FORM && withIDs)
                for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 2))
                    content.replace(at, 1, "\r\n");
            ASSERT_TRUE(f.Parse(content)) << f.ErrorText();
            VTFNodeBlock* nodes = Nodes(f);
            ASSERT_NE(nodes, nullptr);
            EXPECT_EQ(nodes->GetNodeCount(), 4);
            EXPECT_EQ(nodes->HasIDs(), withIDs);
            ASSERT_TRUE(nodes->ReadBlock()) << vtftest::BlockErrorText(*nodes);
            ASSERT_EQ(nodes->GetNumItems(), 4);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ((&nodes->GetCoordinates()[0].x)[i], Expected(form, data.xyz[static_cast<size_t>(i)])) << i;
            if (withIDs) {
                // Each written ID must map back to its position 0 to 3.
                for (int i = 0; i < 4; ++i) EXPECT_EQ(nodes->GetNodeIndex(data.nodeIDs[static_cast<size_t>(i)]), i);
            }

            VTFIndexedFaceSetBlock* faces = Faces(f, 2);
            ASSERT_NE(faces, nullptr);
            EXPECT_EQ(faces->GetPolygonCount(), 2);
            EXPECT_EQ(faces->GetConnectivityCount(), 7);
            EXPECT_EQ(faces->GetPartID(), 7);
            // The map mode that was written comes back as 0, and the part ID 7 survives every
            // form.
            EXPECT_EQ(faces->GetMapMode(), 0);
            EXPECT_EQ(faces->HasIDs(), withIDs);
            EXPECT_STREQ(faces->GetDisplayName().GetStr(), "Skin");
            ASSERT_TRUE(faces->ReadBlock()) << vtftest::BlockErrorText(*faces);
            const VTIntArray& references = faces->GetConnectivity();
            EXPECT_EQ(std::vector<int>(references.GetData(), references.GetData() + references.GetNumItems()),
                      data.references);
            // The second polygon starts at 3 after the round trip, right after the three
            // references of the triangle.
            EXPECT_EQ(faces->GetPolygonStarts()[1], 3);
            if (withIDs) {
                EXPECT_EQ(faces->GetPolygonIDs()[1], 102);
            }
        }
    }
}

// The binary node block against the layout packed by Python's struct.
TEST(VTFBlockLayout, NodeBlockBytes) {
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        vorntest::TempDir folder;
        const std::string file = WriteVTF(folder.File("layout.vtf"), form, [&](VTFParser& writer) {
            VTFNodeBlock nodes(&writer, 4);
            const float xyz[] = {1.5f, -2.25f, 3.0f, 4.0f, 5.0f, -6.5f};
            const int ids[] = {7, 9};
            ASSERT_TRUE(nodes.SetNodes(xyz, 2, ids));
            ASSERT_TRUE(nodes.WriteBlock());
        });
        const bool compressed = form == COMPRESSED_FORM;
        // Both layouts are little-endian ints and floats, with each node stored as an ID followed
        // by three floats. The compressed layout has one more int before the node data, and its
        // size field is 36 instead of 32, four bytes larger.
        const std::string expected =
            compressed ? PythonPack(folder, "<iiiiiii" "ifffifff" "i",
                                    "1001, 4, 16, 36, 1, 2, -1, 7, 1.5, -2.25, 3.0, 9, 4.0, 5.0, -6.5, -999")
                       : PythonPack(folder, "<iiiiii" "ifffifff" "i",
                                    "1001, 4, 16, 32, 1, 2, 7, 1.5, -2.25, 3.0, 9, 4.0, 5.0, -6.5, -999");
        // The size is checked first so that a length mismatch is reported on its own before the
        // byte comparison.
        ASSERT_EQ(file.size(), FileHeaderSize(form) + expected.size()) << FormName(form);
        EXPECT_EQ(file.substr(FileHeaderSize(form)), expected) << FormName(form);
    }
}
