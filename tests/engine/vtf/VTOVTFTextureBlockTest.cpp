// The texture, user and internal-string blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VTFBlockFiles.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtftexturetest {

VTFTextureBlock* TextureOf(ParserFixture& f, int id = 1) {
    // static_cast makes no type check, so it counts on type 19 blocks being texture blocks; a
    // missing block still gives nullptr.
    return static_cast<VTFTextureBlock*>(f.parser->FindBlock(19, id));
}

VTFInternalStringBlock* StringOf(ParserFixture& f, int id = 1) {
    // The same lookup for type 21, again with no type check.
    return static_cast<VTFInternalStringBlock*>(f.parser->FindBlock(21, id));
}

// A 2 x 3 image whose bytes all differ.
VTubyte* NewPixels() {
    // 18 bytes are 2 x 3 pixels at three bytes each; 7 * i + 1 runs 1, 8, ... 120, so every byte
    // fits in a byte and differs from the rest.
    VTubyte* pixels = static_cast<VTubyte*>(VTMemAlloc(18));
    for (int i = 0; i < 18; ++i) pixels[i] = static_cast<VTubyte>(7 * i + 1);
    return pixels;
}

}  // namespace vtftexturetest

using namespace vtftexturetest;

TEST(VTFTextureBlock, ShortHeaderLeavesCategoryTexture) {
    // 96 bytes, and 98: the two bytes past the size cannot hold a category,
    // and the data section after them stays in place.
    for (const std::string& padding : {std::string(), std::string("\x05\x00", 2)}) {
        // The trace shows the header size, 96 or 98 bytes.
        SCOPED_TRACE(96 + padding.size());
        BinaryFile file;
        file.Header();
        // Name "wood", width 1 and height 2, so the six data bytes "abcdef" are exactly 1 x 2
        // pixels at three bytes each.
        file.Block(1020, 1, file.Fields().Text80("wood").Int(1).Int(2).Bytes(padding).Get(), "abcdef");
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        VTFTextureBlock* block = TextureOf(f);
        EXPECT_EQ(block->GetCategory(), 0);
        // The item count here is width times height, 1 x 2.
        EXPECT_EQ(block->GetNumItems(), 2);
        VTString info;
        block->GetInfoString(info);
        EXPECT_NE(std::string(info.GetStr()).find("\nName: wood\nSize: 1 x 2\nCategory: Texture (0)"),
                  std::string::npos)
            << info.GetStr();
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        // The data reads back exactly, so the padding bytes were not taken as pixels.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->GetPixels()), 6), "abcdef");
        block->FreeBlock();
        // FreeBlock releases the pixels and leaves a null pointer.
        EXPECT_EQ(block->GetPixels(), nullptr);
    }
}

TEST(VTFTextureBlock, RefusedFiles) {
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    BinaryFile huge;
    huge.Header();
    // 65536 x 65536 pixels at three bytes come to 12,884,901,888 bytes, set against a data section
    // of three.
    huge.Block(1020, 1, huge.Fields().Text80("huge").Int(65536).Int(65536).Int(0).Get(), "abc");
    BinaryFile hugeCompressed;
    hugeCompressed.Header(2, 1);
    // With the compressed header the same size is still refused on the first pass.
    hugeCompressed.Block(1020, 1, hugeCompressed.Fields().Text80("huge").Int(65536).Int(65536).Int(0).Get(), "abc");
    // Three bytes a pixel of these sides (the 3 x width of 5,307,704,391
    // times the height) are beyond 64 bits.
    BinaryFile overflowing;
    overflowing.Header();
    overflowing.Block(1020, 1, overflowing.Fields().Text80("wide").Int(1769234797).Int(1948282479).Int(0).Get(), "abc");
    BinaryFile negative;
    negative.Header();
    // A width of -1 is refused with the same message as an oversized image.
    negative.Block(1020, 1, negative.Fields().Text80("odd").Int(-1).Int(3).Int(0).Get(), "abc");
    const Case cases[] = {
        {"text form", "*VTF-1.00\n*TEXTURES 1\n", "ASCII version of Textures Block is not implemented yet."},
        {"65536 x 65536", huge.Get(), "more than the data section holds"},
        {"65536 x 65536 compressed", hugeCompressed.Get(), "more than the data section holds"},
        {"1769234797 x 1948282479", overflowing.Get(), "more than the data section holds"},
        {"negative width", negative.Get(), "more than the data section holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserFixture f;
        EXPECT_FALSE(f.Parse(c.file));
        EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
    }
}

// In a compressed file the header's size can only be checked against the
// expanded section when loading; a short section fails and keeps no pixels.
TEST(VTFTextureBlock, ShortSectionFailsToLoadAndKeepsNothing) {
    BinaryFile file;
    file.Header(2, 1);
    // 2 x 2 pixels need 12 bytes, but the section holds only 6.
    file.Block(1020, 1, file.Fields().Text80("short").Int(2).Int(2).Int(0).Get(), "abcdef");
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFTextureBlock* block = TextureOf(f);
    EXPECT_FALSE(block->ReadBlock());
    EXPECT_FALSE(block->IsLoaded());
    EXPECT_EQ(block->GetPixels(), nullptr);
    EXPECT_NE(vtftest::BlockErrorText(*block).find("Error reading texture values"), std::string::npos);
}

TEST(VTFTextureBlock, RoundTripInBinaryForms) {
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        // WriteVTF returns the written file's contents, which are parsed again below under the
        // same file name.
        const std::string file = WriteVTF(f.File("tex.vtf"), form, [&](VTFParser& writer) {
            VTFTextureBlock block(&writer, 2);
            EXPECT_FALSE(block.WriteBlock());  // no pixels yet
            block.SetName(VTString("snap"));
            block.SetSize(2, 3);
            block.SetCategory(VTFTextureBlock::CATEGORY_SNAPSHOT);
            // The test frees only the copy it compares against; the buffer given to SetPixels is
            // not freed here.
            block.SetPixels(NewPixels());
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(file, "tex.vtf")) << f.ErrorText();
        VTFTextureBlock* block = TextureOf(f, 2);
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(block->GetName().GetStr(), "snap");
        EXPECT_EQ(block->GetWidth(), 2);
        EXPECT_EQ(block->GetHeight(), 3);
        // CATEGORY_SNAPSHOT reads back as category 1.
        EXPECT_EQ(block->GetCategory(), 1);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        VTubyte* expected = NewPixels();
        // All 18 bytes must match the pattern NewPixels makes.
        EXPECT_EQ(std::memcmp(block->GetPixels(), expected, 18), 0);
        VTMemFree(expected);
    }
    ParserFixture f;
    WriteVTF(f.File("tex.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFTextureBlock block(&writer, 2);
        block.SetSize(2, 3);
        block.SetPixels(NewPixels());
        EXPECT_FALSE(block.WriteBlock());
        EXPECT_NE(vtftest::BlockErrorText(block).find("Cannot write ascii texture values"), std::string::npos);
    });
}

TEST(VTFInternalStringBlock, RoundTripInEveryForm) {
    // The text holds '%' and '#', which mark directives and comments in the text form, so a round
    // trip must keep them as text.
    const std::string text = "first line\nsecond, with % and #\n";
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("text.vtf"), form, [&](VTFParser& writer) {
            VTFInternalStringBlock block(&writer, 3);
            block.SetText(VTString(text.c_str()));
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
            // A node block written after the string block must still be found, so parsing has to
            // get past the string block.
            VTFNodeBlock nodes(&writer, 1);
            const float xyz[3] = {1, 2, 3};
            ASSERT_TRUE(nodes.SetNodes(xyz, 1, nullptr));
            ASSERT_TRUE(nodes.WriteBlock());
        });
        ASSERT_TRUE(f.Parse(file, "text.vtf")) << f.ErrorText();
        VTFInternalStringBlock* block = StringOf(f, 3);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(std::string(block->GetText().GetStr()), text);
        // The item count is the character count, 32 for this text.
        EXPECT_EQ(block->GetNumItems(), static_cast<int>(text.size()));
        ASSERT_NE(f.parser->FindBlock(0, 1), nullptr);
    }
}

TEST(VTFUserBlock, PassedOverBetweenNodeBlocksInEveryForm) {
    const std::string nodeFields = BinaryFile().Int(0).Int(1).Get();
    const std::string node = BinaryFile().Float(1).Float(2).Float(3).Get();
    struct Case {
        const char* name;
        std::string file;
    };
    BinaryFile binary;
    binary.Header();
    // A user block with ID 5 sits between node blocks 1 and 2, with a header field and bytes the
    // parser has no use for.
    binary.Block(1001, 1, nodeFields, node)
        .Block(1021, 5, binary.Fields().Int(99).Get(), "opaque bytes")
        .Block(1001, 2, nodeFields, node);
    BinaryFile compressed;
    compressed.Header(2, 1);
    // In the compressed file the user block has an empty header.
    compressed.Block(1001, 1, nodeFields, node).Block(1021, 5, "", "opaque").Block(1001, 2, nodeFields, node);
    const Case cases[] = {
        {"ascii", "*VTF-1.00\n*NODES 1\n1 2 3\n*USER 5\nanything 1 2\n%DIRECTIVE\n*NODES 2\n4 5 6\n"},
        {"binary", binary.Get()},
        {"compressed", compressed.Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserFixture f;
        ASSERT_TRUE(f.Parse(c.file)) << f.ErrorText();
        VTFBlock* user = f.parser->FindBlock(20, 5);
        ASSERT_NE(user, nullptr);
        // A user block counts no items, and reading it still succeeds.
        EXPECT_EQ(user->GetNumItems(), 0);
        EXPECT_TRUE(user->ReadBlock()) << vtftest::BlockErrorText(*user);
        // Both node blocks read back one node each, so skipping the user block left the block
        // after it intact.
        for (int id : {1, 2}) {
            VTFBlock* nodes = f.parser->FindBlock(0, id);
            ASSERT_NE(nodes, nullptr) << id;
            EXPECT_TRUE(nodes->ReadBlock()) << id;
            EXPECT_EQ(nodes->GetNumItems(), 1);
        }
    }
}
