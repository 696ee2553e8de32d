// Data sections and the binary primitives: compression thresholds, bzip2
// streams that an independent tool expands, the sizes a file may ask for,
// reads and writes beyond a section, text lines.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFBlockFiles.h"
#include "VTFTestFiles.h"
#include "VTOAlloc.h"
#include "VTOParallel.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;

namespace vtfsectiontest {

struct Written {
    int dataSize = 0;
    int storedSize = 0;
};

// Writes a binary file holding one node block whose data section is the
// payload, through the parser's primitives as a block writer does.
// With `noSecondBuffer`, the allocation of the second compression buffer fails.
Written WriteSectionFile(const std::string& path, bool compressed, const std::string& payload,
                         bool noSecondBuffer = false) {
    Written written;
    VTFParser writer(nullptr, VTString(""));
    writer.SetOutputFileName(VTString(path.c_str()));
    EXPECT_TRUE(writer.CreateOutputFile(true, compressed ? 1 : 0));
    writer.Write(1001);
    writer.Write(1);
    EXPECT_TRUE(writer.StartWriteDataBlock(static_cast<int>(payload.size())));
    EXPECT_TRUE(writer.Write(payload.data(), static_cast<int>(payload.size())));
    if (noSecondBuffer) VTTestSetAllocFailures(1, 1);  // the 1.1 x N buffer is had, the 4 x N one not
    EXPECT_TRUE(writer.FinishWriteDataBlock(written.dataSize));
    VTTestSetAllocFailures(0);
    written.storedSize = writer.GetUncompressedSize();
    for (int value : {16, written.dataSize, 0, 0}) writer.Write(value);
    EXPECT_TRUE(writer.WriteDataBlock());
    writer.WriteEndOfBlockMarker();
    EXPECT_TRUE(writer.CloseOutputFile());
    return written;
}

// The payload as the parser loads it again.
std::string LoadSection(ParserFixture& f, const std::string& content) {
    if (!f.Parse(content)) return "parse failed: " + f.ErrorText();
    VTFBlock* block = f.parser->FindBlock(0, 1);
    if (!block || f.parser->SetFilePos(block->GetFilePos()) != 0 || !block->SkipHeader()) return "no block";
    int n = 0;
    if (!f.parser->StartReadDataBlock(block->GetDataSize(), &n)) return "load failed: " + f.ErrorText();
    std::string bytes(static_cast<size_t>(n), '\0');
    f.parser->ReadBytes(&bytes[0], n);
    f.parser->FinishReadDataBlock();
    return bytes;
}

std::string RandomBytes(int n) {
    std::mt19937 random(7);
    std::string bytes(static_cast<size_t>(n), '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string PatternBytes(int n) {
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>("vorn"[i % 4] + i / 1000);
    return bytes;
}

// The file's section as stored: U, then the stored bytes.
void SplitSection(const std::string& file, int dataSize, int& stored, std::string& bytes) {
    // magic (12), version, extension size, flag; code, ID; 16-byte header.
    const size_t at = 24 + 8 + 16;
    std::memcpy(&stored, file.data() + at, 4);
    bytes = file.substr(at + 4, static_cast<size_t>(dataSize - 4));
}

// One block of a binary file of this machine's byte order, taken apart: its
// code and ID, the header fields after the two sizes, the data section.
struct Frame {
    int code = 0;
    int id = 0;
    std::string fields;
    std::string payload;
};

// The blocks of a plain binary file (16-byte file header).
std::vector<Frame> TakeApart(const std::string& file) {
    std::vector<Frame> frames;
    auto value = [&](size_t at) {
        int32_t v = 0;
        if (at + 4 <= file.size()) std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    for (size_t at = 16; at + 16 <= file.size();) {
        Frame frame;
        frame.code = value(at);
        frame.id = value(at + 4);
        const size_t header = static_cast<size_t>(value(at + 8));
        const size_t data = static_cast<size_t>(value(at + 12));
        frame.fields = file.substr(at + 16, header - 8);
        frame.payload = file.substr(at + 8 + header, data);
        frames.push_back(frame);
        at += 8 + header + data + 4;
    }
    return frames;
}

}  // namespace vtfsectiontest

using namespace vtfsectiontest;

TEST(VTFDataSection, StoredRawBelowTheThreshold) {
    ParserFixture f;
    const std::string path = f.File("raw.vtf");
    const std::string payload = PatternBytes(4096);
    const Written w = WriteSectionFile(path, true, payload);
    EXPECT_EQ(w.dataSize, 4100);
    EXPECT_EQ(w.storedSize, -1);
    int stored = 0;
    std::string bytes;
    SplitSection(vorntest::ReadFile(path), w.dataSize, stored, bytes);
    EXPECT_EQ(stored, -1);
    EXPECT_EQ(bytes, payload);
    EXPECT_EQ(LoadSection(f, vorntest::ReadFile(path)), payload);

    // Without compression the section is the payload alone.
    ParserFixture g;
    const Written plain = WriteSectionFile(g.File("plain.vtf"), false, payload);
    EXPECT_EQ(plain.dataSize, 4096);
    EXPECT_EQ(LoadSection(g, vorntest::ReadFile(g.File("plain.vtf"))), payload);
}

// At the threshold the section is one bzip2 stream, which Python's bz2
// module expands to the payload; data bzip2 cannot shrink takes the second,
// four times larger buffer and is still stored compressed.
TEST(VTFDataSection, CompressedFromTheThresholdOn) {
    const std::string payloads[] = {PatternBytes(4097), RandomBytes(4097)};
    for (const std::string& payload : payloads) {
        const bool random = &payload == &payloads[1];
        ParserFixture f;
        const std::string path = f.File("packed.vtf");
        const Written w = WriteSectionFile(path, true, payload);
        EXPECT_EQ(w.storedSize, 4097);
        int stored = 0;
        std::string stream;
        SplitSection(vorntest::ReadFile(path), w.dataSize, stored, stream);
        EXPECT_EQ(stored, 4097);
        if (random)
            EXPECT_GT(stream.size(), 4097u * 11 / 10) << "did not need the second buffer";
        else
            EXPECT_LT(stream.size(), 4097u);

        ASSERT_TRUE(vorntest::WriteFile(f.File("stream.bz2"), stream));
        const std::string command =
            "python3 -c \"import bz2,sys; open(sys.argv[2],'wb').write(bz2.decompress("
            "open(sys.argv[1],'rb').read()))\" " +
            f.File("stream.bz2") + " " + f.File("expanded");
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(vorntest::ReadFile(f.File("expanded")), payload);
        EXPECT_EQ(LoadSection(f, vorntest::ReadFile(path)), payload);
    }
}

// When not even the second buffer can be had, the section goes out raw.
TEST(VTFDataSection, FailedSecondCompressionStoresRaw) {
    ParserFixture f;
    const std::string path = f.File("fallback.vtf");
    const std::string payload = RandomBytes(4097);
    const Written w = WriteSectionFile(path, true, payload, true);
    EXPECT_EQ(w.storedSize, -1);
    EXPECT_EQ(w.dataSize, 4097 + 4);
    EXPECT_EQ(LoadSection(f, vorntest::ReadFile(path)), payload);
}

// Sizes from the file that cannot be right fail as read errors and leave no
// section open.
TEST(VTFDataSection, SizesTheFileCannotHold) {
    BinaryFile file;
    file.Header(2, 1);
    const std::string node = file.Fields().Int(0).Int(0).Get();
    const std::string payload = PatternBytes(5000);
    struct Case {
        const char* name;
        std::string section;
        int dataSize;        // 0: the section's own size
        bool refusedUnread;  // refused before any buffer is asked for
    };
    const Case cases[] = {
        {"data size beyond the end of the file", file.Fields().Int(-1).Bytes("abcd").Get(), 1 << 30, true},
        {"stored size 2^31 - 1", file.Fields().Int(INT_MAX).Bytes("abcd").Get(), 0, true},
        {"stream expands to stored size + 1", file.CompressedSection(payload, 4999), 0, false},
        {"stream expands to stored size - 1", file.CompressedSection(payload, 5001), 0, false},
        {"section shorter than its size field", "ab", 0, true},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        BinaryFile content(file);
        content.FramedBlock(1001, 1, node, c.section);
        ASSERT_TRUE(f.Parse(content.Get())) << c.name << f.ErrorText();
        VTFBlock* block = f.parser->FindBlock(0, 1);
        ASSERT_EQ(f.parser->SetFilePos(block->GetFilePos()), 0);
        ASSERT_TRUE(block->SkipHeader());
        const int dataSize = c.dataSize ? c.dataSize : block->GetDataSize();
        EXPECT_FALSE(f.parser->StartReadDataBlock(dataSize)) << c.name;
        EXPECT_EQ(f.ErrorCode(), 1105) << c.name << f.ErrorText();
        EXPECT_NE(f.ErrorText().find("Error reading data section of a block into memory"), std::string::npos);
        EXPECT_FALSE(f.parser->IsMemoryMode()) << c.name;
        EXPECT_EQ(f.parser->GetMemoryBytesLeft(), 0);
        if (!c.refusedUnread) continue;
        // Again with the next allocation made to fail: a buffer asked for
        // would show as 1002. (The error record exists already; only the
        // message's text may be lost.)
        f.parser->ClearError();
        ASSERT_EQ(f.parser->SetFilePos(block->GetFilePos()), 0);
        ASSERT_TRUE(block->SkipHeader());
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(f.parser->StartReadDataBlock(dataSize)) << c.name;
        VTTestSetAllocFailures(0);
        EXPECT_EQ(f.ErrorCode(), 1105) << c.name;
    }
}

// A stream of many bzip2 blocks expands block by block on the worker
// threads: the same bytes on every thread count, and libbzip2's own answer
// for a damaged block, a destination one byte short and bytes after the
// stream that hold a block marker.
TEST(VTFDataSection, LargeStreamsExpandAlikeOnEveryThreadCount) {
    // Blocks of noise, a run that expands far beyond a block's 900 kB, noise.
    const std::string payload = RandomBytes(1500000) + std::string(6000000, 'z') + RandomBytes(600000);
    std::string packed(payload.size() * 11 / 10 + 600, '\0');
    unsigned int packedLength = static_cast<unsigned int>(packed.size());
    ASSERT_TRUE(
        VTFBZ2Compress(&packed[0], &packedLength, payload.data(), static_cast<unsigned int>(payload.size()), nullptr));
    packed.resize(packedLength);
    ASSERT_GT(packed.size(), 2000000u);
    std::string damaged = packed;
    damaged[damaged.size() / 2] ^= 0x10;
    const char marker[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    const std::string trailing = packed + std::string(marker, sizeof marker) + RandomBytes(300);
    struct Case {
        const char* name;
        const std::string* stream;
        size_t room;
        bool expands;
    };
    const Case cases[] = {
        {"the stream", &packed, payload.size(), true},
        {"room to spare", &packed, payload.size() + 100, true},
        {"one byte short", &packed, payload.size() - 1, false},
        {"a damaged block", &damaged, payload.size(), false},
        {"a block marker after the stream", &trailing, payload.size(), true},
    };
    for (int threads : {1, 2, 5}) {
        VTSetNumWorkerThreads(threads);
        for (const Case& c : cases) {
            std::string out(c.room, '\0');
            unsigned int length = static_cast<unsigned int>(c.room);
            const bool expanded =
                VTFBZ2Decompress(&out[0], &length, c.stream->data(), static_cast<unsigned int>(c.stream->size()));
            EXPECT_EQ(expanded, c.expands) << c.name << " on " << threads << " threads";
            if (!expanded || !c.expands) continue;
            EXPECT_EQ(length, payload.size()) << c.name << " on " << threads << " threads";
            EXPECT_TRUE(out.compare(0, payload.size(), payload) == 0) << c.name << " on " << threads << " threads";
        }
    }
    VTSetNumWorkerThreads(0);
}

// Streams expanded side by side (the blocks of long streams and short
// streams whole, shared out to the threads together) give each what it
// gives alone: its bytes, or a failure for a damaged block or too little
// room that leaves the other streams whole.
TEST(VTFDataSection, StreamsExpandSideBySideAsEachAlone) {
    auto pack = [](const std::string& payload) {
        std::string packed(payload.size() * 11 / 10 + 600, '\0');
        unsigned int length = static_cast<unsigned int>(packed.size());
        EXPECT_TRUE(
            VTFBZ2Compress(&packed[0], &length, payload.data(), static_cast<unsigned int>(payload.size()), nullptr));
        packed.resize(length);
        return packed;
    };
    const std::string large = RandomBytes(2000000) + PatternBytes(700000);
    const std::string small = PatternBytes(300000);
    const std::string noise = RandomBytes(100000);  // one block, longer to expand than its size says
    const std::string packedLarge = pack(large), packedSmall = pack(small), packedNoise = pack(noise);
    std::string damaged = packedLarge;
    damaged[damaged.size() / 3] ^= 0x04;
    struct Case {
        const char* name;
        const std::string* payload;
        const std::string* stream;
        size_t room;
        bool expands;
    };
    const Case cases[] = {
        {"a long stream", &large, &packedLarge, large.size(), true},
        {"a short stream", &small, &packedSmall, small.size(), true},
        {"a damaged block", &large, &damaged, large.size(), false},
        {"noise", &noise, &packedNoise, noise.size(), true},
        {"one byte short", &small, &packedSmall, small.size() - 1, false},
        {"room to spare", &large, &packedLarge, large.size() + 9, true},
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    for (int threads : {1, 2, 5}) {
        VTSetNumWorkerThreads(threads);
        std::vector<std::string> out;
        std::vector<VTFBZ2Stream> streams;
        for (const Case& c : cases) out.emplace_back(c.room, '\0');
        for (int i = 0; i < count; ++i)
            streams.push_back({&out[static_cast<size_t>(i)][0], static_cast<unsigned int>(cases[i].room),
                               cases[i].stream->data(), static_cast<unsigned int>(cases[i].stream->size()), false});
        VTFBZ2DecompressStreams(streams.data(), count);
        for (int i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(threads) + " threads");
            EXPECT_EQ(streams[static_cast<size_t>(i)].expanded, c.expands);
            if (!c.expands || !streams[static_cast<size_t>(i)].expanded) continue;
            EXPECT_EQ(streams[static_cast<size_t>(i)].destinationLength, c.payload->size());
            EXPECT_TRUE(out[static_cast<size_t>(i)].compare(0, c.payload->size(), *c.payload) == 0);
        }
    }
    VTSetNumWorkerThreads(0);
}

// Counts that the 1 GiB section limit allows but the section, expanded,
// does not hold fail before an object is made for each record: in the
// first pass for blocks that make their records there, on loading for the
// others.
TEST(VTFDataSection, CountsBeyondWhatTheExpandedSectionHoldsFailFirst) {
    const int n = 1000000;
    BinaryFile file;
    file.Header(2, 1);
    const std::string name(80, '\0');
    struct Case {
        const char* name;
        int code;
        std::string fields;
        bool failsParsing;
        const char* what;
    };
    const Case cases[] = {
        {"element groups", 1007,
         file.Fields().Int(1).Text80("").Float(-1).Float(-1).Float(-1).Int(0).Int(n).Int(1).Int(1).Int(0).Get(), true,
         "element group"},
        {"geometry steps", 1008, file.Fields().Text80("").Int(n).Int(1).Int(1).Get(), true, "step"},
        {"result steps", 1010, file.Fields().Text80("").Int(n).Int(7).Int(-1).Int(1).Get(), true, "step"},
        {"visibility steps", 1012, file.Fields().Text80("").Int(1).Int(n).Get(), false, "step"},
        {"transformation steps", 1013, file.Fields().Text80("").Int(1).Int(n).Get(), false, "step"},
        {"positioned results", 1023,
         file.Fields().Int(1).Int(1).Int(5).Int(0).Int(1).Int(1).Int(n).Int(255).Int(255).Int(255).Float(1).Get(),
         false, "result"},
        {"cross sections", 1028, file.Fields().Int(n).Get(), false, "section"},
        {"plot series", 1016,
         file.Fields().Bytes(std::string(240, '\0')).Float(0).Float(0).Float(0).Float(0).Float(0).Float(0).Int(n).Get(),
         false, "series"},
        {"plot rows", 1034, file.Fields().Text80("").Int(1).Int(n).Get(), false, "row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The section expands to a few hundred bytes.
        BinaryFile content(file);
        content.FramedBlock(c.code, 1, c.fields, file.CompressedSection(std::string(200, '\0'), 200));
        ParserFixture f;
        const std::string message =
            std::string("The ") + c.what + " count " + std::to_string(n) + " is more than the data section holds.";
        const bool parsed = f.Parse(content.Get());
        EXPECT_EQ(parsed, !c.failsParsing) << f.ErrorText();
        if (!parsed) {
            EXPECT_NE(f.ErrorText().find(message), std::string::npos) << f.ErrorText();
            continue;
        }
        VTFBlock* block = f.parser->FindBlock(VTFGetBlockTypeFromCode(c.code), 1);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(block->ReadBlock());
        EXPECT_FALSE(block->IsLoaded());
        EXPECT_NE(vtftest::BlockErrorText(*block).find(message), std::string::npos) << vtftest::BlockErrorText(*block);
    }
}

// A section in memory and one read in place where it stands in the file
// give the same values, end at the same place and refuse the same reads
// beyond their end.
// The kept reproducers, a node block of one node, an element block of 1000
// groups and one block of each other kind whose header fixes what its
// section needs, with a record or two, whose compressed sections of a few
// hundred bytes say, and do, expand to 1 GiB: the element block's first
// pass looks no further into its section than its groups' records need, and
// each block, expanded ahead or read, is refused before anything of its
// section is expanded.
TEST(VTFDataSection, SectionsOfAGibibyteFromAFewHundredBytesAreRefusedUnexpanded) {
    const struct {
        const char* file;
        int type;
        const char* message;
    } cases[] = {
        {"compressed_node_section_of_1_gib", 0,
         "The data section says it expands to 1073741824 bytes, more than the 12 its block's counts need"},
        // Its first group's record, of size 0, is as far as its reader goes.
        {"compressed_element_section_of_1_gib", 6,
         "The data section says it expands to 1073741824 bytes, more than the 4 its block's counts need"},
        // Three bytes a pixel.
        {"compressed_texture_section_of_1_gib", 19,
         "The data section says it expands to 1073741824 bytes, more than the 3 its block's counts need"},
        // A state's record is at most as long as a header may be.
        {"compressed_state_info_section_of_1_gib", 30,
         "The data section says it expands to 1073741824 bytes, more than the 1024 its block's counts need"},
        {"compressed_viewpoint_section_of_1_gib", 13,
         "The data section says it expands to 1073741824 bytes, more than the 124 its block's counts need"},
        // The variable's name and type, and its value in the row.
        {"compressed_2d_plot_data_section_of_1_gib", 33,
         "The data section says it expands to 1073741824 bytes, more than the 88 its block's counts need"},
        {"compressed_element_properties_section_of_1_gib", 34,
         "The data section says it expands to 1073741824 bytes, more than the 4 its block's counts need"},
        {"compressed_directions_section_of_1_gib", 28,
         "The data section says it expands to 1073741824 bytes, more than the 12 its block's counts need"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ParserFixture f;
        vtftest::ResetPeakResident();
        const double before = vtftest::ResidentMegabytes("VmRSS:");
        ASSERT_TRUE(f.Parse(vtftest::CorpusFile(c.file))) << f.ErrorText();
        VTFBlock* block = f.parser->GetBlock(c.type, 0);
        ASSERT_NE(block, nullptr);
        // Not taken ahead either: the read meets the section as it stands.
        f.parser->PrefetchSections(&block, 1);
        EXPECT_FALSE(block->ReadBlock());
        EXPECT_FALSE(block->IsLoaded());
        EXPECT_NE(vtftest::BlockErrorText(*block).find(c.message), std::string::npos)
            << vtftest::BlockErrorText(*block);
        const double peak = vtftest::ResidentMegabytes("VmHWM:");
        if (before < 0 || peak < 0) GTEST_SKIP() << "no resident memory figures in /proc";
        EXPECT_LT(peak - before, 64.0);
    }
}

// Each block kind whose first pass fixes what its binary data section holds
// reads a compressed section of just that, and refuses, before expanding
// it, one that says it holds a few bytes more.
TEST(VTFDataSection, EachBlockKindTakesASectionOfWhatItsCountsNeedAndNoMore) {
    const int n = 700;  // payloads long enough to be compressed
    const struct {
        const char* name;
        int type;
        std::function<void(VTFParser&)> write;
    } cases[] = {
        {"nodes with IDs", 0, [&](VTFParser&) {}},
        {"face set with IDs", 5,
         [&](VTFParser& writer) {
             VTFIndexedFaceSetBlock faces(&writer, 2);
             faces.SetNodeBlockID(1);
             std::vector<int> references, starts, ids;
             for (int p = 0; p < n; ++p) {
                 references.insert(references.end(), {p % n, (p + 1) % n, (p + 2) % n});
                 starts.push_back(3 * p);
                 ids.push_back(50 + p);
             }
             ASSERT_TRUE(faces.SetConnectivity(references.data(), 3 * n));
             ASSERT_TRUE(faces.SetPolygonStarts(starts.data(), n));
             ASSERT_TRUE(faces.SetPolygonIDs(ids.data(), n));
             ASSERT_TRUE(faces.WriteBlock()) << vtftest::BlockErrorText(faces);
         }},
        {"vector results with IDs", 8,
         [&](VTFParser& writer) {
             VTFResultBlock values(&writer, 2);
             values.SetDimension(3);
             values.SetMapToBlock(1);
             values.SetMapping(VTFResultBlock::PER_NODE);
             VTVectorArray v;
             VTIntArray ids;
             for (int i = 0; i < n; ++i) {
                 v.Set(i, VTVector(0.5f * i, 1.0f, -2.0f * i));
                 ids.Set(i, 1000 + i);
             }
             ASSERT_TRUE(values.SetVectorValues(v, &ids));
             ASSERT_TRUE(values.WriteBlock()) << vtftest::BlockErrorText(values);
         }},
        {"position results", 22,
         [&](VTFParser& writer) {
             VTFPositionResultBlock block(&writer, 2);
             block.SetDimension(3);
             block.SetIDMapping(VTFPositionResultBlock::MAP_ID);
             block.SetElementBlockID(3);
             ASSERT_TRUE(block.Allocate(n, true, false));
             for (int i = 0; i < n; ++i) {
                 block.GetItemIDs()[i] = 10 + i;
                 block.GetPositions()[i] = VTVector(float(i), 0, 0);
                 block.GetVectors()[i] = VTVector(0, float(i), 0);
                 block.GetArrowStyles()[i] = 101;
             }
             ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
         }},
        {"texture", 19,
         [&](VTFParser& writer) {
             VTFTextureBlock texture(&writer, 2);
             texture.SetSize(n, 1);
             auto* pixels = static_cast<VTubyte*>(VTMemAlloc(3 * static_cast<size_t>(n)));
             ASSERT_NE(pixels, nullptr);
             for (int i = 0; i < 3 * n; ++i) pixels[i] = static_cast<VTubyte>(i);
             texture.SetPixels(pixels);
             ASSERT_TRUE(texture.WriteBlock()) << vtftest::BlockErrorText(texture);
         }},
        {"2D plot table", 33,
         [&](VTFParser& writer) {
             VTF2DPlotDataBlock table(&writer, 2);
             VTFloatArray values;
             for (int r = 0; r < 3; ++r) values.Set(r, 0.5f * r);
             for (int v = 0; v < n; ++v) ASSERT_TRUE(table.AddVariable(VTString("v"), 0, VTString(""), values));
             ASSERT_TRUE(table.WriteBlock()) << vtftest::BlockErrorText(table);
         }},
        {"element properties", 34,
         [&](VTFParser& writer) {
             VTFElementPropertiesBlock properties(&writer, 2);
             VTIntArray ids;
             for (int i = 0; i < n; ++i) ids.Set(i, 7 + i % 5);
             ASSERT_TRUE(properties.SetPropertyIDs(ids));
             ASSERT_TRUE(properties.WriteBlock()) << vtftest::BlockErrorText(properties);
         }},
        {"directions", 28,
         [&](VTFParser& writer) {
             VTFDirections directions(&writer, 2);
             ASSERT_TRUE(directions.SetNumDirections(n));
             for (int i = 0; i < n; ++i) directions.SetDirection(VTVector(1.0f, float(i), 0.0f), i);
             ASSERT_TRUE(directions.WriteBlock()) << vtftest::BlockErrorText(directions);
         }},
    };
    for (const auto& c : cases) {
        // The blocks written plain, then framed again with each section
        // compressed, the last one's with `extra` zero bytes more.
        vorntest::TempDir folder;
        const std::string plain =
            vtfblockfiles::WriteVTF(folder.File("plain.vtf"), vtfblockfiles::BINARY_FORM, [&](VTFParser& writer) {
                std::vector<float> xyz(3 * n, 0.25f);
                std::vector<int> ids;
                for (int i = 0; i < n; ++i) ids.push_back(100 + i);
                VTFNodeBlock nodes(&writer, 1);
                ASSERT_TRUE(nodes.SetNodes(xyz.data(), n, ids.data()));
                ASSERT_TRUE(nodes.WriteBlock());
                c.write(writer);
            });
        const std::vector<Frame> frames = TakeApart(plain);
        ASSERT_FALSE(frames.empty());
        for (int extra : {0, 4}) {
            SCOPED_TRACE(std::string(c.name) + (extra ? ", 4 bytes more" : ""));
            BinaryFile file;
            file.Header(2, 1);
            for (size_t i = 0; i < frames.size(); ++i) {
                const std::string payload = frames[i].payload + std::string(i + 1 == frames.size() ? extra : 0, '\0');
                file.FramedBlock(frames[i].code, frames[i].id, frames[i].fields,
                                 file.CompressedSection(payload, static_cast<int>(payload.size())));
            }
            ParserFixture f;
            ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
            VTFBlock* block = f.parser->GetBlock(c.type, 0);
            ASSERT_NE(block, nullptr);
            const int need = static_cast<int>(frames.back().payload.size());
            EXPECT_EQ(block->GetMaxSectionSize(), need);
            if (extra == 0) {
                EXPECT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
                EXPECT_EQ(block->GetNumItems(), n);
                continue;
            }
            EXPECT_FALSE(block->ReadBlock());
            const std::string message = "The data section says it expands to " + std::to_string(need + extra) +
                                        " bytes, more than the " + std::to_string(need) + " its block's counts need";
            EXPECT_NE(vtftest::BlockErrorText(*block).find(message), std::string::npos)
                << vtftest::BlockErrorText(*block);
        }
    }
}

TEST(VTFDataSection, ReadsAndWritesBeyondTheSection) {
    BinaryFile file;
    file.Header();
    file.Block(1001, 1, file.Fields().Int(0).Int(0).Get(), file.Fields().Int(5).Int(6).Int(7).Int(8).Int(9).Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get()));
    VTFBlock* block = f.parser->FindBlock(0, 1);
    int64_t ends[2] = {-1, -2};
    for (bool inPlace : {false, true}) {
        f.parser->ClearError();
        f.parser->SetFilePos(block->GetFilePos());
        block->SkipHeader();
        int held = 0;
        ASSERT_TRUE(f.parser->StartReadDataBlock(block->GetDataSize(), &held, inPlace));
        EXPECT_EQ(held, 20);
        EXPECT_EQ(f.parser->ReadOneInt(), 5);
        int id = 0, value = 0, two[2] = {0, 0};
        EXPECT_TRUE(f.parser->ReadRecords(&id, &value, 1, 1));
        EXPECT_EQ(id, 6);
        EXPECT_EQ(value, 7);
        EXPECT_TRUE(f.parser->Skip(4));
        EXPECT_EQ(f.parser->GetMemoryBytesLeft(), 4);
        EXPECT_FALSE(f.parser->ReadRecords(nullptr, two, 1, 2)) << inPlace;
        EXPECT_EQ(f.parser->ReadOneInt(), 9);
        bool end = false;
        EXPECT_EQ(f.parser->ReadOneInt(&end), 0);
        EXPECT_EQ(f.ErrorCode(), 1105);
        EXPECT_FALSE(f.parser->Skip(1));
        f.parser->FinishReadDataBlock();
        EXPECT_FALSE(f.parser->IsMemoryMode());
        EXPECT_EQ(f.parser->GetMemoryBytesLeft(), 0);
        ASSERT_TRUE(f.parser->GetFilePos(ends[inPlace]));
    }
    EXPECT_EQ(ends[1], ends[0]);
    // A section left early ends where it ends all the same.
    f.parser->SetFilePos(block->GetFilePos());
    block->SkipHeader();
    ASSERT_TRUE(f.parser->StartReadDataBlock(block->GetDataSize(), nullptr, true));
    EXPECT_EQ(f.parser->ReadOneInt(), 5);
    f.parser->FinishReadDataBlock();
    int64_t early = -3;
    ASSERT_TRUE(f.parser->GetFilePos(early));
    EXPECT_EQ(early, ends[0]);

    VTFParser writer(nullptr, VTString(""));
    writer.SetOutputFileName(VTString(f.File("w.vtf").c_str()));
    ASSERT_TRUE(writer.CreateOutputFile(true, 0));
    ASSERT_TRUE(writer.StartWriteDataBlock(4));
    EXPECT_TRUE(writer.Write(1));
    EXPECT_FALSE(writer.Write(2));
    VTError error;
    writer.GetError(error);
    EXPECT_EQ(error.GetCode(), 1106);
}

TEST(VTFPrimitives, EndOfFileWithAndWithoutFlag) {
    BinaryFile file;
    file.Header();
    file.Block(1001, 1, file.Fields().Int(0).Int(0).Get(), "");
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get()));
    ASSERT_EQ(f.parser->SetFilePos(static_cast<int64_t>(file.Get().size())), 0);
    bool end = false;
    EXPECT_EQ(f.parser->ReadOneInt(&end), 0);
    EXPECT_TRUE(end);
    EXPECT_FALSE(f.parser->HasError());
    EXPECT_EQ(f.parser->ReadC80AsString(&end).GetLength(), 0);
    EXPECT_TRUE(end);
    EXPECT_EQ(f.parser->ReadOneInt(), 0);
    EXPECT_EQ(f.ErrorCode(), 1105);
    // Skipping nothing or backwards moves nothing.
    int64_t before = 0, after = 0;
    f.parser->GetFilePos(before);
    EXPECT_TRUE(f.parser->Skip(0));
    EXPECT_TRUE(f.parser->Skip(-8));
    f.parser->GetFilePos(after);
    EXPECT_EQ(before, after);
}

TEST(VTFPrimitives, LongNameKeepsItsFirst80Characters) {
    ParserFixture f;
    const std::string name(95, 'N');
    const std::string path = f.File("name.vtf");
    VTFParser writer(nullptr, VTString(""));
    writer.SetOutputFileName(VTString(path.c_str()));
    ASSERT_TRUE(writer.CreateOutputFile(true, 0));
    // A block that is passed over carries the text field.
    for (int value : {1017, 1, 88, 0}) writer.Write(value);
    ASSERT_TRUE(writer.WriteC80(VTString(name.c_str())));
    writer.WriteEndOfBlockMarker();
    ASSERT_TRUE(writer.CloseOutputFile());
    f.parser->SetFileName(VTString(path.c_str()));
    ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
    VTFBlock* block = f.parser->FindBlock(VTF_BLOCK_UNKNOWN, 1);
    f.parser->SetFilePos(block->GetFilePos());
    f.parser->Skip(8);
    EXPECT_EQ(std::string(f.parser->ReadC80AsString().GetStr()), name.substr(0, 80));
}

TEST(VTFLines, LongLinesAreWholeUpToTheLimit) {
    ParserFixture f;
    const std::string data(9000, '7');
    ASSERT_TRUE(f.Parse("*VTF-1.00\r\n*NODES 1\r\n" + data + "\r\n")) << f.ErrorText();
    VTFBlock* block = f.parser->FindBlock(0, 1);
    ASSERT_EQ(f.parser->SetFilePos(block->GetFilePos()), 0);
    EXPECT_EQ(std::string(f.parser->ReadLine().GetStr()), data + "\r\n");
    EXPECT_EQ(f.parser->ReadLine().GetLength(), 0);

    ParserFixture g;
    const std::string endless(static_cast<size_t>(VTF_MAX_LINE_LENGTH) + 1, '8');
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*NODES 1\n" + endless + "\n"));
    EXPECT_EQ(g.ErrorCode(), 1105);
    EXPECT_NE(g.ErrorText().find("longer than"), std::string::npos);
    EXPECT_EQ(g.TotalBlocks(), 0);
}

TEST(VTFLines, CommentsBlanksAndPushBack) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n# c\n   \t\r\n! x\n;y\n1 2 3"));
    VTFBlock* block = f.parser->FindBlock(0, 1);
    f.parser->SetFilePos(block->GetFilePos());
    EXPECT_STREQ(f.parser->ReadLine().GetStr(), "1 2 3");
    f.parser->PushBackLine();
    EXPECT_STREQ(f.parser->ReadLine().GetStr(), "1 2 3");
    EXPECT_TRUE(f.parser->ReadLine().IsEmpty());
}
