// The element-properties and directions blocks: first passes, reference
// checks, loading and writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfelempropstest {

// Finds the element-properties block of the given ID among the fixture's parsed blocks of type 34.
// It returns null when no such block was parsed. The static_cast assumes that type 34 holds only
// VTFElementPropertiesBlock objects.
VTFElementPropertiesBlock* ElementPropertiesOf(ParserFixture& f, int id = 1) {
    return static_cast<VTFElementPropertiesBlock*>(f.parser->FindBlock(34, id));
}

// Finds the directions block of the given ID among the blocks of type 28, in the same way and with
// the same cast assumption.
VTFDirections* DirectionsOf(ParserFixture& f, int id = 1) {
    return static_cast<VTFDirections*>(f.parser->FindBlock(28, id));
}

// Copies the loaded property IDs into a std::vector so a whole list compares in one EXPECT_EQ. The
// vector is empty once FreeBlock has run.
std::vector<int> PropertyIDs(const VTFElementPropertiesBlock& block) {
    const VTIntArray& ids = block.GetPropertyIDs();
    return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetNumItems());
}

// Copies the loaded directions into a std::vector for whole-list comparison, as PropertyIDs does
// for IDs.
std::vector<VTVector> Directions(const VTFDirections& block) {
    const VTVectorArray& d = block.GetDirections();
    return std::vector<VTVector>(d.GetData(), d.GetData() + d.GetNumItems());
}

// Nodes 1, nine beams in element block 2, then the text.
std::string NineBeamsAnd(const std::string& text) {
    // Node block 1 has two nodes, and element block 2 has one "1 2" line per beam. With the loop
    // below that gives exactly nine elements, the count the reference checks compare a property-ID
    // count with.
    std::string file = "*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n*ELEMENTS 2\n%NODES #1\n%BEAMS\n";
    for (int i = 0; i < 9; ++i) file += "1 2\n";
    return file + text;
}

}  // namespace vtfelempropstest

using namespace vtfelempropstest;

TEST(VTFElementPropertiesBlock, ReferenceChecks) {
    struct Case {
        const char* name;
        std::string file;
        bool resolves;
        const char* message;
    };
    // Ten IDs against nine beams is one too many, so this case expects the count-mismatch message.
    std::string tenIDs = "*ELEMENTPROPERTIES 1\n%ELEMENTS #2\n";
    for (int i = 0; i < 10; ++i) tenIDs += "3\n";
    const Case cases[] = {
        {"no hash", NineBeamsAnd("*ELEMENTPROPERTIES 1\n%ELEMENTS 2\n1\n"), false,
         "No element block is specified in *ELEMENTPROPERTIES block."},
        {"missing block", NineBeamsAnd("*ELEMENTPROPERTIES 1\n%ELEMENTS #4\n1\n"), false,
         "Element block (*ELEMENTS) with ID = 4 not found in file"},
        {"ten over nine", NineBeamsAnd(tenIDs), false,
         "Element block (*ELEMENTS) with ID = 2 has got 9 elements  while element properties block "
         "*ELEMENTPROPERTIES with ID = 1 has got 10 property IDs. These numbers must be equal."},
        {"nine over nine", NineBeamsAnd("*ELEMENTPROPERTIES 1\n%ELEMENTS #2\n1\n2\n3\n4\n5\n6\n7\n8\n9\n"), true, ""},
    };
    // Each case gets a fresh fixture, so the blocks and errors of one case never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserFixture f;
        // Every case must parse. The faults are found only when ResolveReferences runs on the
        // parsed block.
        ASSERT_TRUE(f.Parse(c.file)) << f.ErrorText();
        VTFElementPropertiesBlock* block = ElementPropertiesOf(f);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->ResolveReferences(), c.resolves);
        if (!c.resolves) {
            // Only a substring of the block's error text is matched, so the full message may carry
            // more text around it.
            EXPECT_NE(vtftest::BlockErrorText(*block).find(c.message), std::string::npos)
                << vtftest::BlockErrorText(*block);
        }
    }
    // Without the "#" in "%ELEMENTS 2" the element block ID stays 0. That is why the "no hash"
    // case cannot resolve.
    ParserFixture f;
    ASSERT_TRUE(f.Parse(NineBeamsAnd("*ELEMENTPROPERTIES 1\n%ELEMENTS 2\n1\n")));
    EXPECT_EQ(ElementPropertiesOf(f)->GetElementBlockID(), 0);
}

TEST(VTFElementPropertiesBlock, TextLinesStartingWithANumberCount) {
    ParserFixture f;
    // Only "12 abc" and "7" start with a number, so the block counts two items and loads {12, 7}.
    // The words after the 12 are ignored, and the "x 5" line and the "%OTHER 4" directive add
    // nothing.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*ELEMENTPROPERTIES 1\n%NAME \"steel\"\n%ELEMENTS #2\n12 abc\nx 5\n%OTHER 4\n7\n"))
        << f.ErrorText();
    VTFElementPropertiesBlock* block = ElementPropertiesOf(f);
    EXPECT_EQ(block->GetNumItems(), 2);
    EXPECT_EQ(block->GetElementBlockID(), 2);
    EXPECT_STREQ(block->GetName().GetStr(), "steel");
    // Two passes show that ReadBlock loads the same IDs from the file again after FreeBlock has
    // emptied the array.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(PropertyIDs(*block), std::vector<int>({12, 7}));
        block->FreeBlock();
        EXPECT_TRUE(PropertyIDs(*block).empty());
    }
}

TEST(VTFElementPropertiesBlock, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("props.vtf"), form, [&](VTFParser& writer) {
            VTFElementPropertiesBlock block(&writer, 4);
            VTIntArray ids;
            // The unsorted IDs with a repeat (3 1 4 1 5) must come back exactly as given, so the
            // writer neither sorts them nor drops duplicates.
            for (int id : {3, 1, 4, 1, 5}) ids.Add(id);
            ASSERT_TRUE(block.SetPropertyIDs(ids));
            EXPECT_EQ(block.GetNumItems(), 5);
            block.SetName(VTString("plates"));
            block.SetElementBlockID(2);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // The parse alone already gives the count, name and element block ID. The IDs themselves
        // appear only after ReadBlock.
        ASSERT_TRUE(f.Parse(file, "props.vtf")) << f.ErrorText();
        VTFElementPropertiesBlock* block = ElementPropertiesOf(f, 4);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetNumItems(), 5);
        EXPECT_EQ(block->GetElementBlockID(), 2);
        EXPECT_STREQ(block->GetName().GetStr(), "plates");
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(PropertyIDs(*block), std::vector<int>({3, 1, 4, 1, 5}));
    }
}

TEST(VTFDirections, DirectiveLineWarnsOnce) {
    ParserFixture f;
    // The unknown "%UP" line gives the single warning and is skipped. The three vector lines
    // around it still make three directions.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DIRECTIONS 1\n1 0 0\n%UP\n0 1 0\n0 0 1\n*NODES 2\n0 0 0\n")) << f.ErrorText();
    EXPECT_EQ(f.Messages().Count(VTInfoHandler::WARNING), 1);
    EXPECT_TRUE(f.Messages().Has(VTInfoHandler::WARNING, "Unknown Identifier found in directions block."));
    VTFDirections* block = DirectionsOf(f);
    EXPECT_EQ(block->GetNumItems(), 3);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(Directions(*block), std::vector<VTVector>({VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1)}));

    // Freed, the block reads its directions from the file again.
    block->FreeBlock();
    // Overwriting direction 0 with 9 9 9 after FreeBlock proves that the next ReadBlock takes its
    // data from the file, so it returns 1 0 0 again.
    block->SetDirection(VTVector(9, 9, 9), 0);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(Directions(*block)[0], VTVector(1, 0, 0));
}

// A line of two numbers loads as a direction with z = 0, so "1 2" becomes (1, 2, 0). With quick
// scan switched off, the same text makes ParseFile fail.
TEST(VTFDirections, TwoNumberLineNeedsQuickScan) {
    {
        ParserFixture f;
        ASSERT_TRUE(f.Parse("*VTF-1.00\n*DIRECTIONS 1\n1 2\n")) << f.ErrorText();
        VTFDirections* block = DirectionsOf(f);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(Directions(*block), std::vector<VTVector>({VTVector(1, 2, 0)}));
    }
    ParserFixture f;
    // The file is written and named by hand, so that ParseFile runs on the parser configured just
    // above.
    f.parser->SetQuickScan(false);
    f.path = f.File("strict.vtf");
    vorntest::WriteFile(f.path, "*VTF-1.00\n*DIRECTIONS 1\n1 2\n");
    f.parser->SetFileName(VTString(f.path.c_str()));
    EXPECT_FALSE(f.parser->ParseFile(nullptr));
}

TEST(VTFDirections, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("dirs.vtf"), form, [&](VTFParser& writer) {
            VTFDirections block(&writer, 3);
            // SetNumDirections sizes the array before SetDirection writes indices 0 and 1.
            ASSERT_TRUE(block.SetNumDirections(2));
            // The values 0.5 and 0.25 are exact in binary floating point, so exact equality holds
            // even after the ASCII form is written as text and read back.
            block.SetDirection(VTVector(0.5f, 0, 1), 0);
            block.SetDirection(VTVector(0, -1, 0.25f), 1);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(file, "dirs.vtf")) << f.ErrorText();
        VTFDirections* block = DirectionsOf(f, 3);
        EXPECT_EQ(block->GetNumItems(), 2);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(Directions(*block), std::vector<VTVector>({VTVector(0.5f, 0, 1), VTVector(0, -1, 0.25f)}));
    }
}

// Counts from a binary header are checked against the data section before
// anything is sized for them.
TEST(VTFElementPropertiesBlock, HostileCountsFailBeforeAllocating) {
    // Both file header versions are tried. Version 2 passes 1 as the header's second argument and
    // version 1 passes 0.
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        BinaryFile file;
        file.Header(version, version == 2 ? 1 : 0);
        // The first field set opens with 2147483647, the largest int, while only two ints follow.
        // The parse must stop with error 1200 and a message naming the property ID count.
        file.Block(1035, 1, file.Fields().Int(2147483647).Int(2).Text80("big").Get(), file.Fields().Int(1).Int(2).Get());
        ParserFixture f;
        EXPECT_FALSE(f.Parse(file.Get()));
        EXPECT_EQ(f.ErrorCode(), 1200);
        EXPECT_NE(f.ErrorText().find("property ID count"), std::string::npos) << f.ErrorText();

        BinaryFile directions;
        directions.Header(version, version == 2 ? 1 : 0);
        // Version 1 claims 2 directions and version 2 claims 100000000, yet only one vector of
        // three floats follows. Each must fail with a message about the direction count.
        directions.Block(1029, 1, directions.Fields().Int(version == 1 ? 2 : 100000000).Get(),
                         directions.Fields().Float(1).Float(0).Float(0).Get());
        ParserFixture g;
        EXPECT_FALSE(g.Parse(directions.Get()));
        EXPECT_NE(g.ErrorText().find("direction count"), std::string::npos) << g.ErrorText();
    }
}
