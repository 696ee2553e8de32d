// The VTF container: file headers written and checked, the error codes of
// broken files, the first pass over the blocks of all three forms.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "TestSupport.h"
#include "VTFTestFiles.h"
#include "VTOProgress.h"
#include "VTOVTFBlocks.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;

namespace vtfparsertest {

// A block of a binary file with an empty 16-byte node header.
std::string NodeHeader(const BinaryFile& file, int count = 0) { return file.Fields().Int(0).Int(count).Get(); }

// A progress object that cancels when asked the n-th time.
class CancellingProgress : public VTProgress {
public:
    // Holds the number of the call that first reports an abort; every call from that one on also
    // reports it.
    explicit CancellingProgress(int after) : m_after(after) {}
    // The counter is raised before the comparison, so with after = 3 the first two calls return
    // false, the third returns true, and each later call stays true because the counter keeps
    // growing.
    bool IsAborted() override { return ++m_asked >= m_after; }
    int m_after;
    int m_asked = 0;
};

}  // namespace vtfparsertest

using namespace vtfparsertest;

// The first bytes the writer puts into each form.
TEST(VTFParserWrite, FileHeaderOfEachForm) {
    vorntest::TempDir folder;
    struct Case {
        bool binary;
        int compression;
        std::string expected;
    };
    // The twelve leading bytes shared by both binary cases; the cases differ only in the values
    // that follow them.
    const std::string magic("\x68\x87\x03\x00\x99\x8B\xFD\xFF\x87\xD5\x03\x00", 12);
    // Uncompressed binary is 12 + 4 = 16 bytes, four values; compressed is 12 + 12 = 24 bytes, six
    // values. So in the check below only the compressed binary header and the text header are
    // expected to be recognised.
    const Case cases[] = {
        {true, 0, magic + std::string("\x01\x00\x00\x00", 4)},
        {true, 1, magic + std::string("\x02\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00", 12)},
        {false, 0, "*VTF-1.00\n\n"},
    };
    for (const Case& c : cases) {
        // Every pass writes to the same path, and the read-back after closing compares whatever
        // that pass left there.
        const std::string path = folder.File("out.vtf");
        VTFParser parser(nullptr, VTString(""));
        parser.SetOutputFileName(VTString(path.c_str()));
        ASSERT_TRUE(parser.CreateOutputFile(c.binary, c.compression));
        // The output is closed before the read-back, so the comparison sees the finished file.
        ASSERT_TRUE(parser.CloseOutputFile());
        EXPECT_EQ(vorntest::ReadFile(path), c.expected) << c.binary << c.compression;
        // Recognised as a VTF file (a binary one needs six values to be told).
        EXPECT_EQ(parser.IsVTFFile(VTString(path.c_str())), !c.binary || c.expected.size() >= 24);
    }
}

TEST(VTFParserWrite, CreateWithoutNameOrInMissingFolder) {
    VTFParser parser(nullptr, VTString(""));
    // No output name was set, so creation fails with code 1103.
    EXPECT_FALSE(parser.CreateOutputFile(true, 0));
    VTError error;
    parser.GetError(error);
    EXPECT_EQ(error.GetCode(), 1103);

    VTFParser other(nullptr, VTString(""));
    // The folder does not exist, so the open fails with 1102. The message names the mode it tried,
    // which is "w" for this text-form request.
    other.SetOutputFileName("/nonexistent-folder/x.vtf");
    EXPECT_FALSE(other.CreateOutputFile(false, 0));
    other.GetError(error);
    EXPECT_EQ(error.GetCode(), 1102);
    EXPECT_NE(std::string(error.GetMessage().GetStr()).find("(mode: w)"), std::string::npos);
}

// Broken and refused files, each with its code and the message that names
// what went wrong.
TEST(VTFParserRead, ErrorCodesOfBrokenFiles) {
    BinaryFile plain;
    plain.Header();
    const std::string node = NodeHeader(plain);
    struct Case {
        const char* name;
        std::string content;
        int code;
        const char* text;
    };
    // BinaryFile(plain) copies the header-only file, so each binary case appends its own values
    // after the same default header. "bad binary magic" starts from an empty BinaryFile with no
    // header at all.
    const Case cases[] = {
        {"data line where a block should start", "*VTF-1.00\n12 3 4\n", 1200, "Block Not Found."},
        {"newer version", "*VTF-3.00\n*NODES 1\n", 1202, "newer version"},
        {"leading blank", " *VTF-1.00\n*NODES 1\n", 1203, "has an error in the header."},
        {"lower case", "*vtf-1.00\n*NODES 1\n", 1203, "*VTF not found on first line"},
        {"only comments", "*VTF-1.00\n# one\n! two\n; three\n\n", 1204, "No blocks found"},
        {"code 1501", BinaryFile(plain).Int(1501).Int(1).Get(), 1205,
         "Illegal block type found: 1501. Legal range: 1001 - 1500"},
        {"code 999", BinaryFile(plain).Int(999).Int(1).Get(), 1205, "Illegal block type found: 999."},
        {"unknown block without end marker",
         BinaryFile(plain).Int(1400).Int(5).Int(8).Int(4).Int(77).Int(-998).Get(), 1206,
         "Unknown block.\nType: 1400, ID: 5. End marker found: -998."},
        {"bad binary magic", BinaryFile().Int(231272).Int(-160870).Int(251271).Int(1).Get(), 1001,
         "has an error in the header."},
        {"DUMMY1 block", "*VTF-1.00\n*DUMMY1 1\n", 1205, "Illegal VTF block type found"},
        // The node block parsed before the failure does not stay.
        {"DUMMY1 after a node block", "*VTF-1.00\n*NODES 1\n1 2 3\n*DUMMY1 2\n", 1205, "Illegal VTF block"},
        {"extension size beyond 1024", BinaryFile().Header(2, 0, 2000).Get(), 1105, "header extension"},
    };
    // Each case gets a fresh fixture, so no block or message carries over. After every failure the
    // block table must be empty, including the case where a node block was read before the bad
    // one.
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_FALSE(f.Parse(c.content)) << c.name;
        EXPECT_EQ(f.ErrorCode(), c.code) << c.name;
        EXPECT_NE(f.ErrorText().find(c.text), std::string::npos) << c.name << ": " << f.ErrorText();
        EXPECT_EQ(f.TotalBlocks(), 0) << c.name;
    }
}

TEST(VTFParserRead, NoFileNameAndMissingFile) {
    ParserFixture f;
    // Passing nullptr runs the parse without a progress object. With no file name set, it fails
    // with 1101.
    EXPECT_FALSE(f.parser->ParseFile(nullptr));
    EXPECT_EQ(f.ErrorCode(), 1101);
    EXPECT_NE(f.ErrorText().find("VTF Parser: No file specified."), std::string::npos);

    ParserFixture g;
    // The name is set, but the file was never created, so opening it fails with 1104.
    g.parser->SetFileName(VTString(g.File("missing.vtf").c_str()));
    EXPECT_FALSE(g.parser->ParseFile(nullptr));
    EXPECT_EQ(g.ErrorCode(), 1104);
    EXPECT_NE(g.ErrorText().find("Error opening VTF file : "), std::string::npos);
}

// A named pipe is refused at once instead of being waited on.
TEST(VTFParserRead, FifoIsRefusedAtOnce) {
    ParserFixture f;
    const std::string fifo = f.File("pipe.vtf");
    // A named pipe with no writer: a plain blocking open for reading would wait for a writer that
    // never comes.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(f.parser->IsVTFFile(VTString(fifo.c_str())));
    f.parser->SetFileName(VTString(fifo.c_str()));
    EXPECT_FALSE(f.parser->ParseFile(nullptr));
    EXPECT_EQ(f.ErrorCode(), 1104);
    // The bound covers both the recognition call and the parse, so a blocking open in either would
    // hang the test instead of failing this check.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(VTFParserRead, CancelEmptiesTheTable) {
    ParserFixture f;
    // The third IsAborted call cancels the parse.
    vtfparsertest::CancellingProgress progress(3);
    std::string text = "*VTF-1.00\n";
    // Forty node blocks make the file long enough that the parse is cancelled before it finishes.
    // A cancel must then leave error 2001 and an empty table, not the blocks read so far.
    for (int i = 1; i <= 40; ++i) text += "*NODES " + std::to_string(i) + "\n1 2 3\n";
    vorntest::WriteFile(f.File("c.vtf"), text);
    f.parser->SetFileName(VTString(f.File("c.vtf").c_str()));
    EXPECT_FALSE(f.parser->ParseFile(&progress));
    EXPECT_EQ(f.ErrorCode(), 2001);
    EXPECT_EQ(f.TotalBlocks(), 0);
}

TEST(VTFParserRead, VersionsAndComments) {
    struct Case {
        const char* content;
        bool parses;
        int version;
        bool recognised;
    };
    // Trailing text after the version still parses and is recognised, but leaves the version at 0.
    // CRLF line ends parse like plain newlines.
    const Case cases[] = {
        {"*VTF-2.00\n*NODES 1\n", true, 2, true},
        {"*VTF-1.00 x\n*NODES 1\n", true, 0, true},
        {"*VTF-1.00\r\n*NODES 1\r\n1 2 3\r\n", true, 1, true},
        // A comment before the header line: parsed, but not recognised,
        // since recognition looks at the very first line.
        {"# written by hand\n*VTF-1.00\n*NODES 1\n", true, 1, false},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(f.Parse(c.content), c.parses) << c.content << f.ErrorText();
        EXPECT_EQ(f.parser->GetVersion(), c.version) << c.content;
        // Recognition is checked on f.path, the same file the fixture just parsed.
        EXPECT_EQ(f.parser->IsVTFFile(VTString(f.path.c_str())), c.recognised) << c.content;
        // Every case holds exactly one node block, so each parse must reach past its header line.
        EXPECT_EQ(f.parser->GetNumBlocks(0), 1) << c.content;
    }
}

TEST(VTFParserRead, ExtensionOfTwelveBytesIsSkipped) {
    BinaryFile file;
    // A 12-byte header extension, within the 1024 limit that the 2000-byte case in the
    // broken-files test crosses. The parser has to step over it to reach the first block.
    file.Header(2, 0, 12);
    file.Block(1001, 4, NodeHeader(file, 1), file.Fields().Float(1).Float(2).Float(3).Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    EXPECT_EQ(f.parser->GetCompression(), 0);
    ASSERT_NE(f.parser->FindBlock(0, 4), nullptr);
    // Three floats of 4 bytes each give the data size of 12.
    EXPECT_EQ(f.parser->FindBlock(0, 4)->GetDataSize(), 12);
}

// A file written in the other byte order: values come out swapped, 80-byte
// texts as they are.
TEST(VTFParserRead, ByteSwappedFile) {
    for (bool compressed : {false, true}) {
        BinaryFile file(true);
        file.Header(compressed ? 2 : 1, compressed ? 1 : 0);
        const std::string fields = file.Fields().Int(7).Float(1.5f).Float(-2).Float(3).Float(4.25f).Text80("name").Get();
        // A block that is passed over carries the fields.
        file.Block(1017, 3, fields, file.Fields().Int(123456).Float(0.5f).Get());
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        EXPECT_TRUE(f.parser->IsByteSwapped());
        VTFBlock* block = f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 3);
        ASSERT_NE(block, nullptr);
        // SetFilePos returns 0 on success. Reading restarts at the stored position of the listed
        // block.
        ASSERT_EQ(f.parser->SetFilePos(block->GetFilePos()), 0);
        // The header size comes first. The fields take 4 + 4 + 3 × 4 + 80 = 100 bytes, so the
        // expected value is 8 + 100 = 108.
        EXPECT_EQ(f.parser->ReadOneInt(), 8 + static_cast<int>(fields.size()));
        // The stored data size: 8 bytes in the plain form, 12 in the compressed one.
        EXPECT_EQ(f.parser->ReadOneInt(), compressed ? 12 : 8);
        EXPECT_EQ(f.parser->ReadOneInt(), 7);
        EXPECT_EQ(f.parser->ReadOneFloat(), 1.5f);
        float v[3];
        ASSERT_TRUE(f.parser->ReadOneVector(v));
        EXPECT_EQ(v[0], -2.0f);
        EXPECT_EQ(v[1], 3.0f);
        EXPECT_EQ(v[2], 4.25f);
        EXPECT_EQ(std::string(f.parser->ReadC80AsString().GetStr()), "name");
        int payload = 0;
        // The stored size of 8 or 12 is passed in. In both forms the payload handed back is 8
        // bytes: one int and one float.
        ASSERT_TRUE(f.parser->StartReadDataBlock(block->GetDataSize(), &payload));
        EXPECT_EQ(payload, 8);
        EXPECT_EQ(f.parser->ReadOneInt(), 123456);
        EXPECT_EQ(f.parser->ReadOneFloat(), 0.5f);
        // Closes the data read opened by StartReadDataBlock before the next pass builds a new
        // file.
        f.parser->FinishReadDataBlock();
    }
}

TEST(VTFParserBlocks, UnknownTextBlockWarnsOnceAndIsSkipped) {
    ParserFixture f;
    // Lines after *FOO, including the %X line, are passed over until the next block line. Only the
    // node block enters the table.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*FOO 3\n1 2\n%X\n3 4\n*NODES 1\n1 2 3\n")) << f.ErrorText();
    EXPECT_EQ(f.Messages().Count(VTInfoHandler::WARNING), 1);
    EXPECT_TRUE(f.Messages().Has(VTInfoHandler::WARNING, "An unknown block was found in the file.\nLine: 2: *FOO 3"));
    EXPECT_EQ(f.TotalBlocks(), 1);
    ASSERT_NE(f.parser->FindBlock(0, 1), nullptr);
    EXPECT_TRUE(f.parser->FindBlock(0, 1)->IsParsed());
}

TEST(VTFParserBlocks, UnknownBinaryCodes) {
    BinaryFile plain;
    plain.Header();
    // 1500, framed by header and data sizes: skipped with a warning.
    BinaryFile skipped(plain);
    // 1500 is the top of the legal range 1001–1500, so unlike 1501 it is skipped, not refused. Its
    // two-int header and ten data bytes are passed over to reach the node block.
    skipped.Block(1500, 9, plain.Fields().Int(1).Int(2).Get(), std::string(10, 'x'));
    skipped.Block(1001, 1, NodeHeader(plain), "");
    ParserFixture f;
    ASSERT_TRUE(f.Parse(skipped.Get())) << f.ErrorText();
    EXPECT_TRUE(f.Messages().Has(VTInfoHandler::WARNING, "Block Type: 1500, ID: 9."));
    EXPECT_EQ(f.TotalBlocks(), 1);

    // Code 0: no block, and no message of its own.
    ParserFixture g;
    EXPECT_FALSE(g.Parse(BinaryFile(plain).Int(0).Int(0).Get()));
    EXPECT_EQ(g.ErrorCode(), 1205);
    // The failure is reported only through the error code; the message list stays empty.
    EXPECT_EQ(g.Messages().messages.size(), 0u);

    // A header size below 8 would move the stream backwards: refused.
    ParserFixture h;
    // Type 1300, ID 1, then -100 where the header size belongs.
    EXPECT_FALSE(h.Parse(BinaryFile(plain).Int(1300).Int(1).Int(-100).Int(0).Int(-999).Get()));
    EXPECT_EQ(h.ErrorCode(), 1206);
}

TEST(VTFParserBlocks, DuplicateNodeBlockReplacesTheFirst) {
    for (bool binary : {false, true}) {
        // The second text block has two data lines, so the two blocks differ in content as well as
        // position.
        std::string content = "*VTF-1.00\n*NODES 1\n1 2 3\n*NODES 1\n4 5 6\n7 8 9\n";
        if (binary) {
            BinaryFile file;
            file.Header();
            // The binary pair differs only in its data: empty, then "abcd".
            file.Block(1001, 1, NodeHeader(file), "").Block(1001, 1, NodeHeader(file), "abcd");
            content = file.Get();
        }
        ParserFixture f;
        ASSERT_TRUE(f.Parse(content)) << f.ErrorText();
        EXPECT_EQ(f.parser->GetNumBlocks(0), 1);
        // The replacement is reported as INFO, not as a warning or error.
        EXPECT_TRUE(f.Messages().Has(VTInfoHandler::INFO, "Duplicate block replaced: Blocktype: *NODES, ID: 1"));
        VTFBlock* block = f.parser->FindBlock(0, 1);
        ASSERT_NE(block, nullptr);
        // The second one stays: it lies further into the file.
        EXPECT_GT(block->GetFilePos(), binary ? 40 : 20);
    }
}

// Negative block IDs are IDs like any other: found, and replaced when they
// come twice.
TEST(VTFParserBlocks, NegativeBlockIDsAreFoundAndReplaced) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES -2\n1 2 3\n*NODES 4\n1 2 3\n*NODES -2\n4 5 6\n7 8 9\n"))
        << f.ErrorText();
    // Three blocks are written but only two are kept: IDs -2 and 4, with the second -2 replacing
    // the first.
    EXPECT_EQ(f.parser->GetNumBlocks(0), 2);
    VTFBlock* block = f.parser->FindBlock(0, -2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetID(), -2);
    // The first -2 block starts at byte 10, right after "*VTF-1.00\n". The second starts at 10 +
    // 10 + 6 + 9 + 6 = 41, so a position above 30 means the later block was kept.
    EXPECT_GT(block->GetFilePos(), 30);
    // Lookup is by exact ID; -1 finds nothing even with -2 present.
    EXPECT_EQ(f.parser->FindBlock(0, -1), nullptr);
}

TEST(VTFParserBlocks, SettingsAreListedAsUnknownBlocks) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*SETTINGS 7\nA=1\n*ITEMS 5\n*PARTATTRIBUTES 4\n")) << f.ErrorText();
    EXPECT_EQ(f.parser->GetNumBlocks(VTF_BLOCK_UNKNOWN), 3);
    // The *SETTINGS block written with ID 7 is found under ID 1002, not 7. The other two are
    // looked up under 1001 and 4.
    VTFBlock* settings = f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 1002);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetNumItems(), -1);  // no header, no data size in a text file
    EXPECT_EQ(static_cast<VTFUnknownBlock*>(settings)->GetStandsForType(), 17);
    EXPECT_NE(f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 1001), nullptr);
    EXPECT_NE(f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 4), nullptr);
    VTString info;
    // The info string shows the listed ID 1002, not the one written in the file.
    EXPECT_STREQ(settings->GetInfoString(info).GetStr(), "*UNKNOWN - ID: 1002");
}

TEST(VTFParserBlocks, TwoGeometryBlocksParseWithANote) {
    ParserFixture f;
    // Parse still returns true; the second geometry block only leaves a note in the error state.
    EXPECT_TRUE(f.Parse("*VTF-1.00\n*DARIREGEOMETRY 1\n%STEP 1\n*DARIREGEOMETRY 2\n%STEP 1\n"));
    // Code 1200 and its text stay readable after a successful parse.
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(f.ErrorText().find("More than one *DARIREGEOMETRY block specified."), std::string::npos);
    // Both geometry blocks are kept under type 7.
    EXPECT_EQ(f.parser->GetNumBlocks(7), 2);
}

// Files with a second file header between blocks, and files appended to.
TEST(VTFParserBlocks, AppendedFilesParseAsOne) {
    BinaryFile first;
    first.Header(2, 1);
    first.Block(1001, 1, NodeHeader(first), "");
    BinaryFile second;
    second.Header(2, 1);
    second.Block(1001, 2, NodeHeader(second), "");
    // The text form repeats its header line plus a blank line mid-file. The binary form is two
    // complete files joined byte for byte.
    const std::string concatenated[] = {
        "*VTF-1.00\n*NODES 1\n1 2 3\n*VTF-1.00\n\n*NODES 2\n4 5 6\n",
        first.Get() + second.Get(),
    };
    for (const std::string& content : concatenated) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(content)) << f.ErrorText();
        EXPECT_EQ(f.parser->GetNumBlocks(0), 2);
    }

    // Appending through the parser: the blocks follow without a header.
    for (bool binary : {false, true}) {
        ParserFixture f;
        const std::string path = f.File("appended.vtf");
        VTFParser writer(nullptr, VTString(""));
        writer.SetOutputFileName(VTString(path.c_str()));
        ASSERT_TRUE(writer.CreateOutputFile(binary, binary ? 1 : 0));
        for (int id : {1, 2}) {
            if (id == 2) {
                ASSERT_TRUE(writer.CloseOutputFile());
                // The file is closed and reopened for appending, so the second block goes after
                // the first one written.
                ASSERT_TRUE(writer.AppendFile(VTString(path.c_str())));
            }
            if (binary) {
                writer.Write(1001);
                writer.Write(id);
                int stored = 0;
                // The data block is written first so its stored size is known before the header
                // values that carry it.
                ASSERT_TRUE(writer.StartWriteDataBlock(0));
                ASSERT_TRUE(writer.FinishWriteDataBlock(stored));
                // The header size is 16: the two size values plus the two-int node header, the
                // same 8 + fields rule as in the byte-swapped test. It is followed by the stored
                // data size and the node header's two zeros.
                for (int value : {16, stored, 0, 0}) writer.Write(value);
                ASSERT_TRUE(writer.WriteDataBlock());
                writer.WriteEndOfBlockMarker();
            } else {
                writer.WriteLineFormat("*NODES %d", id);
                writer.WriteLine("1 2 3");
                writer.WriteLine("");
            }
        }
        ASSERT_TRUE(writer.CloseOutputFile());
        f.parser->SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
        EXPECT_EQ(f.parser->GetNumBlocks(0), 2) << binary;
        // The compression read from the single file header at the start applies to the appended
        // block too.
        EXPECT_EQ(f.parser->GetCompression(), binary ? 1 : 0);
    }
}

TEST(VTFParserBlocks, BlockReadsAndFreesThroughItsPosition) {
    BinaryFile file;
    file.Header(2, 1);
    file.Block(1001, 1, NodeHeader(file), std::string(20, 'n'));
    // Code 1018 is written for *SETTINGS; it is found below under ID 1002, not 77.
    file.Block(1018, 77, file.Fields().Int(3).Get(), std::string(5, 's'));  // *SETTINGS
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFBlock* settings = f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 1002);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetNumItems(), 12 + 9);  // header 12, data 4 + 5
    // Each listed block must read itself back from its recorded file position, report loaded, and
    // release its data.
    for (int n = 0; n < 2; ++n) {
        VTFBlock* block = f.parser->GetBlockDB()->GetBlockByIndex(n);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_TRUE(block->IsLoaded());
        block->FreeBlock();
    }
    // The node block is listed first: type order.
    EXPECT_EQ(f.parser->GetBlockDB()->GetBlockByIndex(0)->GetBlockType(), 0);
}

// Element-type codes, block codes and the step lookup.
TEST(VTFParserCodes, CodeTables) {
    EXPECT_EQ(VTFGetBlockCode(0), 1001);
    struct CodeCase {
        int code, type;
    };
    // Codes outside 1001–1500 give 500. Both 1037 and 1500 give 36, while 1001 and 1036 give 0 and
    // 35.
    for (const CodeCase& c : {CodeCase{1001, 0}, CodeCase{1036, 35}, CodeCase{1037, 36}, CodeCase{1500, 36},
                              CodeCase{1501, 500}, CodeCase{1000, 500}, CodeCase{0, 500}, CodeCase{-999, 500}})
        EXPECT_EQ(VTFGetBlockTypeFromCode(c.code), c.type) << c.code;
    // Element types 0 to 20 survive the trip to a code and back; type 21 is checked apart below.
    for (int type = 0; type < 21; ++type) EXPECT_EQ(VTFGetElementTypeFromCode(VTFGetElementCode(type)), type);
    // Code 17 maps to type 0, and code 23 to type 21, whose own code is 999.
    EXPECT_EQ(VTFGetElementTypeFromCode(17), 0);
    EXPECT_EQ(VTFGetElementTypeFromCode(23), 21);
    EXPECT_EQ(VTFGetElementCode(21), 999);
    EXPECT_EQ(VTFGetElementCode(6), 19);
    EXPECT_EQ(VTFGetCrossSectionType(8), 8);
    // Cross-section type 8 passes through, while 9 gives -999.
    EXPECT_EQ(VTFGetCrossSectionType(9), -999);

    const int steps[] = {1, 3, 7};
    const int unordered[] = {5, 2, 9};
    struct StepCase {
        int index;
        const int* list;
        int count;
        int expected;
    };
    // With {1, 3, 7}, indexes 0 and 1 give 0, 2 gives 1, 6 and 100 give 2, and -1 gives -1. A null
    // list or a zero count gives -1. With {5, 2, 9}, index 1 gives 1 and index 0 gives -1.
    for (const StepCase& c : {StepCase{0, steps, 3, 0}, StepCase{1, steps, 3, 0}, StepCase{2, steps, 3, 1},
                              StepCase{6, steps, 3, 2}, StepCase{100, steps, 3, 2}, StepCase{-1, steps, 3, -1},
                              StepCase{0, nullptr, 3, -1}, StepCase{0, steps, 0, -1}, StepCase{1, unordered, 3, 1},
                              StepCase{0, unordered, 3, -1}})
        EXPECT_EQ(VTFFindValueIndex(c.index, c.list, c.count), c.expected) << c.index;
    const int late[] = {3, 5};
    // When the first step is 3, index 0 comes before every step and gives -1.
    EXPECT_EQ(VTFFindValueIndex(0, late, 2), -1);
}
