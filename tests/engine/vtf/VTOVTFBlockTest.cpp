// The block base (keywords, ID lists, header checks, counting), the record
// readers in both forms and the block table.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFTestFiles.h"
#include "VTOVTFBlocks.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;

namespace vtfblocktest {

// A block that only tells when it is deleted; the parse is a plain mark.
class CountedBlock : public VTFBlock {
public:
    // Setting the type makes the block table file this block under that type.
    CountedBlock(VTFParser* parser, int id, int type, bool* deleted) : VTFBlock(parser, id), m_deleted(deleted) {
        SetBlockType(type);
    }
    // The flag is set only when a pointer was given; the table test passes null for blocks whose
    // deletion it does not check.
    ~CountedBlock() override {
        if (m_deleted) *m_deleted = true;
    }
    bool ParseBlock() override { return true; }
    bool ReadBlock() override { return true; }
    bool WriteBlock() override { return false; }
    int GetNumItems() override { return 0; }
    void FreeBlock() override {}

private:
    // This is not owned by the block, so the flag must outlive the block.
    bool* m_deleted;
};

std::vector<int> Values(const VTIntArray& a) { return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()); }

// The text the parser writes for an ID list.
std::string WrittenIDList(int n) {
    // The list is written through a parser whose output goes to a temporary file, and the file is
    // read back after closing.
    vorntest::TempDir folder;
    const std::string path = folder.File("ids.vtf");
    VTFParser parser(nullptr, VTString(""));
    parser.SetOutputFileName(VTString(path.c_str()));
    parser.CreateOutputFile(false, 0);
    VTFUnknownBlock block(&parser, 1, 16);
    VTIntArray ids;
    for (int i = 1; i <= n; ++i) ids.Add(i);
    block.WriteIDList(ids);
    parser.CloseOutputFile();
    // Drops as many leading characters as "*VTF-1.00\n\n" has, leaving only the lines written for
    // the list.
    return vorntest::ReadFile(path).substr(std::string("*VTF-1.00\n\n").size());
}

// A parsed text file whose first block, one that is passed over, is
// positioned for reading.
VTFBlock* TextBlockAt(ParserFixture& f, const std::string& body) {
    // The *PARTATTRIBUTES block is filed as an unknown block. Moving the parser to that block's
    // stored position lets the block's own readers consume the body lines. The result is null if
    // the parse fails or no such block exists.
    if (!f.Parse("*VTF-1.00\n*PARTATTRIBUTES 1\n" + body)) return nullptr;
    VTFBlock* block = f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 1);
    if (block) f.parser->SetFilePos(block->GetFilePos());
    return block;
}

}  // namespace vtfblocktest

using namespace vtfblocktest;

TEST(VTFBlockBase, Keywords) {
    // Types out of range give "*UNKNOWN".
    EXPECT_STREQ(VTFBlock::GetKeyword(-1).GetStr(), "*UNKNOWN");
    EXPECT_STREQ(VTFBlock::GetKeyword(37).GetStr(), "*UNKNOWN");
    EXPECT_STREQ(VTFBlock::GetKeyword(0).GetStr(), "*NODES");
    EXPECT_STREQ(VTFBlock::GetKeyword(35).GetStr(), "*PROPERTIES_NEW");
    // The match is case sensitive: "*nodes" is not matched and yields 36. "*ELEMENTPROPERTIES" is
    // also accepted and yields 34.
    EXPECT_EQ(VTFBlock::GetTypeFromKeyword("*nodes"), 36);
    EXPECT_EQ(VTFBlock::GetTypeFromKeyword("*NODES"), 0);
    EXPECT_EQ(VTFBlock::GetTypeFromKeyword("*ELEMENTPROPERTIES"), 34);
    for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type)
        EXPECT_EQ(VTFBlock::GetTypeFromKeyword(VTFBlock::GetKeyword(type)), type);
}

// Types 1, 24 and 36 give no block and error code 1205; every other type gives a block. Types 16
// to 18 report type 36, and type 35 reports 29. Types 17 and 18 get the IDs 1002 and 1001 in place
// of the requested 5. New blocks have data size -1 and are not parsed.
TEST(VTFBlockBase, FactoryMakesEveryListedClass) {
    VTFParser parser(nullptr, VTString(""));
    for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type) {
        VTFBlock* block = parser.CreateBlock(type, 5);
        if (type == 1 || type == 24 || type == 36) {
            EXPECT_EQ(block, nullptr) << type;
            VTError error;
            parser.GetError(error, true);
            EXPECT_EQ(error.GetCode(), 1205);
            continue;
        }
        ASSERT_NE(block, nullptr) << type;
        const int listedAs = (type >= 16 && type <= 18) ? 36 : (type == 35 ? 29 : type);
        EXPECT_EQ(block->GetBlockType(), listedAs) << type;
        EXPECT_EQ(block->GetID(), type == 17 ? 1002 : (type == 18 ? 1001 : 5)) << type;
        EXPECT_EQ(block->GetDataSize(), -1);
        EXPECT_FALSE(block->IsParsed());
        block->Release();
    }
    EXPECT_EQ(parser.CreateBlock(-1, 1), nullptr);
    EXPECT_EQ(parser.CreateBlock(500, 1), nullptr);
}

// The count starts at zero, so the first AddRef returns 1. The Release that brings it back to 0
// deletes the block.
TEST(VTFBlockBase, ReleaseAtOneDeletes) {
    bool deleted = false;
    VTFBlock* block = new CountedBlock(nullptr, 1, 0, &deleted);
    EXPECT_EQ(block->AddRef(), 1);
    EXPECT_EQ(block->AddRef(), 2);
    EXPECT_EQ(block->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(block->Release(), 0);
    EXPECT_TRUE(deleted);
}

// A header size is accepted from the given minimum up to 1024, inclusive: 16 and 1024 pass, 15 and
// 1025 fail. A failure stores an error naming the block keyword and ID.
TEST(VTFBlockBase, HeaderSizeLimits) {
    VTFParser parser(nullptr, VTString(""));
    VTFUnknownBlock block(&parser, 3, 17);
    EXPECT_TRUE(block.CheckHeaderSize(1024, 16));
    EXPECT_TRUE(block.CheckHeaderSize(16, 16));
    EXPECT_FALSE(block.HasError());
    EXPECT_FALSE(block.CheckHeaderSize(1025, 16));
    EXPECT_NE(vtftest::BlockErrorText(block).find("Illegal header size found.\nBlock Type: *UNKNOWN. ID: 3"),
              std::string::npos);
    VTFUnknownBlock low(&parser, 3, 17);
    EXPECT_FALSE(low.CheckHeaderSize(15, 16));
}

// Returns the text after the first quote up to the next quote. Without a closing quote it runs to
// the line end, leaving out the CR and LF. Without any quote it returns an empty string.
TEST(VTFBlockBase, QuotedText) {
    EXPECT_STREQ(VTFBlock::GetQuotedText("%NAME \"Part one\" x\n").GetStr(), "Part one");
    EXPECT_STREQ(VTFBlock::GetQuotedText("%NAME \"open end\r\n").GetStr(), "open end");
    EXPECT_STREQ(VTFBlock::GetQuotedText("%NAME none\n").GetStr(), "");
}

// "a-b" is an inclusive range, a reversed range is empty, and "-2" runs from 0 to 2. Spaces, tabs
// and commas all separate items, and duplicates stay. CountIDList must agree with the number of
// IDs read.
TEST(VTFIDList, ItemsAndCounts) {
    struct Case {
        const char* line;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"3-3", {3}},
        {"7-3", {}},
        {"-2", {0, 1, 2}},
        {"1-5, 7", {1, 2, 3, 4, 5, 7}},
        {"1 2\t7,9", {1, 2, 7, 9}},
        {"4, 4", {4, 4}},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        VTFBlock* block = TextBlockAt(f, std::string(c.line) + "\n*NODES 2\n");
        ASSERT_NE(block, nullptr) << c.line;
        VTIntArray ids;
        EXPECT_TRUE(block->ReadIDList(ids)) << c.line;
        EXPECT_EQ(Values(ids), c.ids) << c.line;
        EXPECT_EQ(VTFBlock::CountIDList(c.line), static_cast<int>(c.ids.size())) << c.line;
        // The block line after the list is pushed back.
        EXPECT_STREQ(f.parser->ReadLine().GetStr(), "*NODES 2\n");
    }
}

// A range standing for more IDs than a list may hold is refused, not
// expanded; a caller's count bounds what is read.
TEST(VTFIDList, BoundedRanges) {
    // Reading fails and adds nothing, and the error quotes the range. CountIDList gives -1 for the
    // same text.
    ParserFixture f;
    VTFBlock* block = TextBlockAt(f, "1-2000000000\n");
    ASSERT_NE(block, nullptr);
    VTIntArray ids;
    EXPECT_FALSE(block->ReadIDList(ids));
    EXPECT_EQ(ids.GetNumItems(), 0);
    EXPECT_NE(vtftest::BlockErrorText(*block).find("1-2000000000"), std::string::npos);
    EXPECT_EQ(VTFBlock::CountIDList("1-2000000000"), -1);

    ParserFixture g;
    block = TextBlockAt(g, "1-1000000, 5\n6\n");
    ASSERT_NE(block, nullptr);
    VTIntArray few;
    // With a bound of 10 the million-ID range is not expanded in full, and the read ends with 11
    // items.
    EXPECT_TRUE(block->ReadIDList(few, 10));
    EXPECT_EQ(few.GetNumItems(), 11);
}

// The first line holds nine IDs and each later line ten. Every full line ends in ", " before its
// line end, and an empty list writes nothing.
TEST(VTFIDList, WrittenNineThenTenPerLine) {
    EXPECT_EQ(WrittenIDList(9), "1, 2, 3, 4, 5, 6, 7, 8, 9\n");
    EXPECT_EQ(WrittenIDList(10), "1, 2, 3, 4, 5, 6, 7, 8, 9, \n10\n");
    EXPECT_EQ(WrittenIDList(12), "1, 2, 3, 4, 5, 6, 7, 8, 9, \n10, 11, 12\n");
    EXPECT_EQ(WrittenIDList(20), "1, 2, 3, 4, 5, 6, 7, 8, 9, \n10, 11, 12, 13, 14, 15, 16, 17, 18, 19, \n20\n");
    EXPECT_EQ(WrittenIDList(0), "");
}

// "1-3, 7" expands to four values, so only a count of 4 succeeds. Counts of 5 and 3 both fail with
// the same internal error naming the block.
TEST(VTFReaders, CommaSeparatedData) {
    for (int count : {4, 5, 3}) {
        ParserFixture f;
        VTFBlock* block = TextBlockAt(f, "1-3, 7\n%STEP 2\n");
        ASSERT_NE(block, nullptr);
        int values[5] = {0, 0, 0, 0, 0};
        const bool read = block->ReadCommaSeparatedData(values, count);
        EXPECT_EQ(read, count == 4) << count;
        if (count == 4) {
            EXPECT_EQ(std::vector<int>(values, values + 4), std::vector<int>({1, 2, 3, 7}));
        } else {
            EXPECT_NE(vtftest::BlockErrorText(*block).find("ReadCommaSeparatedData: Internal error. To many values "
                                                           "found.\nBlock Type: *UNKNOWN. ID: 1"),
                      std::string::npos);
        }
    }
}

// One text record of an ID and four values, also at the very end of a file
// without a last line end.
TEST(VTFReaders, TextRecordWithID) {
    // The record reads the same whether or not the file ends with a line end.
    for (const char* body : {"7 1 2 3 4\n", "7 1 2 3 4"}) {
        ParserFixture f;
        VTFBlock* block = TextBlockAt(f, body);
        ASSERT_NE(block, nullptr);
        VTIntArray values, ids;
        ASSERT_TRUE(block->ReadData(values, 4, 1, &ids)) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(Values(ids), std::vector<int>({7}));
        EXPECT_EQ(Values(values), std::vector<int>({1, 2, 3, 4}));
    }
}

TEST(VTFReaders, TextRecordsPresetsAndWords) {
    ParserFixture f;
    VTFBlock* block = TextBlockAt(f, "5 1.5 2.5\nnone\n1 2 x 4 5 6 7 8 9 10 11 12\n");
    ASSERT_NE(block, nullptr);
    // Float arrays with IDs and three values: missing ones stay, a line
    // without numbers keeps the presets.
    VTFloatArray values;
    VTIntArray ids;
    // Six slots preset to 9 hold two records of three values. The first line gives only two
    // values, so slot 2 keeps its 9.
    values.Resize(6, -1, true);
    values.SetAll(9.0f);
    ASSERT_TRUE(block->ReadData(values, 3, 2, &ids));
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(values[0], 1.5f);
    EXPECT_EQ(values[1], 2.5f);
    EXPECT_EQ(values[2], 9.0f);
    // The "none" line gives ID -1, and its first slot holds FLT_MAX.
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(values[3], FLT_MAX);
    // Twelve values word by word: a word that is no number is 0.
    VTIntArray twelve;
    ASSERT_TRUE(block->ReadData(twelve, 12, 1, nullptr));
    EXPECT_EQ(Values(twelve), std::vector<int>({1, 2, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Past the last line: a read error taken over by the block.
    VTIntArray more;
    EXPECT_FALSE(block->ReadData(more, 1, 1, nullptr));
    VTError error;
    block->GetError(error);
    EXPECT_EQ(error.GetCode(), 1105);
}

// Reading from a block that was never parsed fails with "Block not parsed". A record count of zero
// fails with "No values in block".
TEST(VTFReaders, EmptyOrUnparsedBlocks) {
    VTFParser parser(nullptr, VTString(""));
    VTFUnknownBlock unparsed(&parser, 1, 16);
    VTIntArray values;
    EXPECT_FALSE(unparsed.ReadData(values, 2, 2, nullptr));
    EXPECT_NE(vtftest::BlockErrorText(unparsed).find("Block not parsed"), std::string::npos);

    ParserFixture f;
    VTFBlock* block = TextBlockAt(f, "1 2 3\n");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->ReadData(values, 3, 0, nullptr));
    EXPECT_NE(vtftest::BlockErrorText(*block).find("No values in block. Cannot read block"), std::string::npos);
}

// Binary records come from the section in one pass; counts beyond what the
// section holds fail before anything is sized.
TEST(VTFReaders, BinaryRecords) {
    // Runs in both byte orders. Each node record is an ID and three floats, and the three records
    // fill the data section exactly. Reading needs this order of calls: set the position, skip the
    // header, start the data block, read, then finish.
    for (bool swapped : {false, true}) {
        BinaryFile file(swapped);
        file.Header(2, 1);
        BinaryFile data = file.Fields();
        for (int node = 0; node < 3; ++node) data.Int(10 + node).Float(node).Float(node + 0.5f).Float(-node);
        file.Block(1001, 1, file.Fields().Int(1).Int(3).Get(), data.Get());
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        VTFBlock* block = f.parser->FindBlock(0, 1);
        ASSERT_EQ(f.parser->SetFilePos(block->GetFilePos()), 0);
        ASSERT_TRUE(block->SkipHeader());
        ASSERT_TRUE(f.parser->StartReadDataBlock(block->GetDataSize()));
        VTVectorArray xyz;
        VTIntArray ids;
        ASSERT_TRUE(block->ReadData(xyz, 3, &ids)) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(Values(ids), std::vector<int>({10, 11, 12}));
        EXPECT_EQ(xyz[2].x, 2.0f);
        EXPECT_EQ(xyz[2].y, 2.5f);
        EXPECT_EQ(xyz[2].z, -2.0f);
        // No bytes remain, so the three records used the whole section.
        EXPECT_EQ(f.parser->GetMemoryBytesLeft(), 0);

        VTIntArray huge;
        // Asking for a hundred million records of eight values fails with code 1105 before the
        // array gets any capacity.
        EXPECT_FALSE(block->ReadData(huge, 8, 100000000, nullptr));
        EXPECT_EQ(huge.GetCapacity(), 0);
        VTError error;
        block->GetError(error);
        EXPECT_EQ(error.GetCode(), 1105);
        f.parser->FinishReadDataBlock();
    }
}

// Each line is an ID followed by up to two three-value vectors; a vector the line lacks leaves its
// slots as preset.
TEST(VTFReaders, ThreeDDataPairs) {
    ParserFixture f;
    VTFBlock* block = TextBlockAt(f, "4 1 2 3 4 5 6\n5 7 8 9\n");
    ASSERT_NE(block, nullptr);
    int ids[2] = {0, 0};
    float first[6] = {0}, second[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(block->Read3DData(ids, first, second, 2));
    EXPECT_EQ(ids[1], 5);
    EXPECT_EQ(first[2], 3.0f);
    EXPECT_EQ(second[0], 4.0f);
    EXPECT_EQ(first[3], 7.0f);
    EXPECT_EQ(second[3], -1.0f);  // the second line lacks the second vector
}

TEST(VTFBlockTable, LookupsAndInsertions) {
    VTFParser parser(nullptr, VTString(""));
    VTFBlockDB table;
    // Each added block is a CountedBlock of the given ID and type; the return value is the table's
    // replaced flag.
    auto add = [&](int id, int type) {
        bool replaced = false;
        EXPECT_TRUE(table.AddBlock(new CountedBlock(&parser, id, type, nullptr), &replaced));
        return replaced;
    };
    for (int id : {3, 1, 2}) EXPECT_FALSE(add(id, 0));
    for (int id : {30, 10, 20}) EXPECT_FALSE(add(id, 6));
    // Blocks inserted as 3, 1, 2 end up in ID order within their type, so ID n sits at index n-1.
    for (int id : {1, 2, 3}) EXPECT_EQ(table.FindBlockIndex(0, id), id - 1);  // the quick path
    EXPECT_EQ(table.FindBlockIndex(6, 10), 0);
    EXPECT_EQ(table.FindBlockIndex(6, 20), 1);
    EXPECT_EQ(table.FindBlockIndex(6, 30), 2);
    EXPECT_EQ(table.FindBlockIndex(6, 25), -1);
    EXPECT_EQ(table.FindBlockIndex(6, -1), -1);
    EXPECT_EQ(table.FindBlock(5, 1), nullptr);
    // The insert position keeps ID order within the type. An ID already present gives -1.
    EXPECT_EQ(table.FindInsertPos(6, 25), 2);
    EXPECT_EQ(table.FindInsertPos(6, 20), -1);
    EXPECT_EQ(table.FindInsertPos(6, 40), 3);
    // Type 6 holds three blocks, and GetBlock with 3 or -1 returns null.
    EXPECT_EQ(table.GetBlock(6, 3), nullptr);
    EXPECT_EQ(table.GetBlock(6, -1), nullptr);

    bool deleted = false;
    EXPECT_TRUE(table.AddBlock(new CountedBlock(&parser, 5, 0, &deleted)));
    VTFBlock* first = table.FindBlock(0, 5);
    // Adding the same type and ID again sets the replaced flag and deletes the old block.
    EXPECT_TRUE(add(5, 0));  // replaces the block of ID 5
    EXPECT_TRUE(deleted);
    EXPECT_NE(table.FindBlock(0, 5), first);
    // Indices run over all blocks, type 0 first. Type 0 holds IDs 1, 2, 3 and 5, so index 4 is the
    // first type 6 block. With seven blocks in total, index 7 is past the end.
    EXPECT_EQ(table.GetBlockByIndex(0)->GetID(), 1);
    EXPECT_EQ(table.GetBlockByIndex(4)->GetBlockType(), 6);
    EXPECT_EQ(table.GetBlockByIndex(7), nullptr);

    // A block held elsewhere outlives its removal from the table.
    VTFBlock* kept = table.FindBlock(0, 1);
    kept->AddRef();
    table.RemoveAll();
    EXPECT_EQ(table.GetNumBlocks(0), 0);
    // The table's release left one reference, so this Release returns 0 and deletes the block.
    EXPECT_EQ(kept->Release(), 0);
}
