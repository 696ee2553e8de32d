// The visibility, transformations, position-result and transformation-result
// blocks: their first passes, readers and writers in the three file forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTFTestFiles.h"
#include "VTOVTFBlocks.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace visibilitytransformationtest {

// Block type codes handed to the parser's FindBlock; each test looks a block up by one of these
// and the ID from the block's header line.
enum { VISIBILITY = 11, TRANSFORMATIONS = 12, POSITIONS = 22, TRANSFORMATIONRESULT = 25 };

// Finds the block of this type and ID and downcasts it, so a null result means either no such
// block or a block of another class; the ASSERT_NE checks after each call catch both.
template <class Block>
Block* Find(ParserFixture& f, int type, int id = 1) {
    return dynamic_cast<Block*>(f.parser->FindBlock(type, id));
}

// Copies the IDs of the step at position index, not step number, into a vector; a count of zero or
// less gives an empty vector without reading the pointer.
std::vector<int> StepIDs(const VTFDArireVisibilityBlock& block, int index) {
    const int n = block.GetNumStepIDs(index);
    const int* ids = block.GetStepIDs(index);
    return n > 0 ? std::vector<int>(ids, ids + n) : std::vector<int>();
}

// Row r of a matrix (four values).
std::vector<float> Row(const VTMatrix4& m, int r) { return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2], m.m[4 * r + 3]}; }

}  // namespace visibilitytransformationtest

using namespace visibilitytransformationtest;

// ---------------------------------------------------------------------------
// *DARIREVISIBILITY
// ---------------------------------------------------------------------------

TEST(VTFVisibilityBlock, TextStepsAndTheirCounts) {
    // A body to append after the fixed block header, the ID count per step expected from the first
    // pass, and the IDs per step expected once the block is loaded.
    struct Case {
        const char* body;
        std::vector<int> counts;
        std::vector<std::vector<int>> ids;
    };
    // In the first case, step 1 holds 3 and 4 and step 2 holds 5, so the counts are 2 and 1.
    const Case cases[] = {
        {"%STEP 1\n3, 4\n%STEP 2\n5\n", {2, 1}, {{3, 4}, {5}}},
        // IDs before any %STEP go to step 1; the %STEP after them starts step 2.
        {"7 8 9\n%STEP 4\n2\n", {3, 1}, {{7, 8, 9}, {2}}},
        // %STEP lines before the first data line add no step.
        {"%STEP 1\n%STEP 2\n6\n", {1}, {{6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh fixture per case, so no block from an earlier case is found by type and ID.
        ParserFixture f;
        // With quick scan on, the counts are checked straight after Parse, while the IDs are only
        // read after ReadBlock.
        f.parser->SetQuickScan(true);
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*DARIREVISIBILITY 1\n%NAME \"vis\"\n%DEFAULTINVISIBLE\n") +
                            c.body))
            << f.ErrorText();
        auto* block = Find<VTFDArireVisibilityBlock>(f, VISIBILITY);
        ASSERT_NE(block, nullptr);
        // The item count is the number of steps the first pass found, e.g. 2 for the first case
        // and 1 for the third.
        EXPECT_EQ(block->GetNumItems(), static_cast<int>(c.counts.size()));
        for (size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(block->GetParsedStepCount(int(i)), c.counts[i]);
        // The header's %DEFAULTINVISIBLE turns default visibility off for every case.
        EXPECT_FALSE(block->IsDefaultVisible());
        EXPECT_STREQ(block->GetName().GetStr(), "vis");
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        // The index is the step's position, so in the second case step number 4 is read at index
        // 1.
        for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(StepIDs(*block, int(i)), c.ids[i]) << i;
    }
}

TEST(VTFVisibilityBlock, IllegalDirectiveAndMissingResultBlocksFail) {
    ParserFixture f;
    // %RESULT_ID is not accepted in a visibility block, so the whole parse fails with the
    // illegal-directive message.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*DARIREVISIBILITY 1\n%RESULT_ID #3\n%STEP 1\n1\n"));
    EXPECT_NE(f.ErrorText().find("Illegal directive found."), std::string::npos) << f.ErrorText();

    ParserFixture g;
    g.parser->SetQuickScan(true);
    ASSERT_TRUE(g.Parse("*VTF-1.00\n*DARIREVISIBILITY 1\n%STEP 2\n9\n"));
    auto* block = Find<VTFDArireVisibilityBlock>(g, VISIBILITY);
    // Before ReadBlock there are no IDs to check against other blocks, so resolving succeeds.
    EXPECT_TRUE(block->ResolveReferences());  // parsed, not loaded
    ASSERT_TRUE(block->ReadBlock());
    // Once loaded, ID 9 of step 2 must name a *RESULTS block; the file has none, so resolving
    // fails with a message giving both the ID and the step number.
    EXPECT_FALSE(block->ResolveReferences());
    EXPECT_NE(vtftest::BlockErrorText(*block).find(
                  "Results block (*RESULTS) with ID = 9 not found in file. Referenced in step 2"),
              std::string::npos)
        << vtftest::BlockErrorText(*block);
}

TEST(VTFVisibilityBlock, StepsAreFoundByTheirNumber) {
    ParserFixture f;
    f.parser->SetQuickScan(true);
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIREVISIBILITY 1\n%STEP 1\n10 11\n%STEP 3\n20\n%STEP 5\n30 31 32\n"));
    auto* block = Find<VTFDArireVisibilityBlock>(f, VISIBILITY);
    ASSERT_TRUE(block->ReadBlock());
    // GetResultBlockID takes a step number and an index into that step's IDs; step 3 holds only
    // 20.
    EXPECT_EQ(block->GetResultBlockID(3, 0), 20);
    // Step 2 was never declared, so there is no ID and -1 comes back.
    EXPECT_EQ(block->GetResultBlockID(2, 0), -1);
    // Index 1 is past step 3's single ID, which also gives -1 rather than failing.
    EXPECT_EQ(block->GetResultBlockID(3, 1), -1);
    EXPECT_EQ(block->GetResultBlockID(5, 2), 32);
    // Step 6 lies past the last declared step, 5.
    EXPECT_EQ(block->GetResultBlockID(6, 0), -1);
    // GetStepIDCount also goes by step number: step 1 has two IDs, and the undeclared step 4 gives
    // -1, not 0.
    EXPECT_EQ(block->GetStepIDCount(1), 2);
    EXPECT_EQ(block->GetStepIDCount(4), -1);
}

TEST(VTFVisibilityBlock, RoundTripsInEveryForm) {
    // The same block is written and read back in the text, binary and compressed forms.
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string path = f.File("vis.vtf");
        // WriteVTF writes a file at path in the given form, with the callback adding blocks
        // through the writer.
        WriteVTF(path, form, [&](VTFParser& writer) {
            // ID 4, so the lookup after reading must ask for ID 4.
            VTFDArireVisibilityBlock block(&writer, 4);
            block.SetName(VTString("shown"));
            block.SetDefaultVisible(false);
            // Steps 2 and 7 each get the IDs n * 10 and n * 10 + 1, e.g. 70 and 71 for step 7.
            for (int n : {2, 7}) {
                auto* step = new VTFDArireStep();
                step->m_iStepNumber = n;
                // Only step 2 gets a name and a time; step 7 has an empty name and FLT_MAX as its
                // time.
                step->m_name = n == 2 ? "two" : "";
                step->m_fTime = n == 2 ? 0.5f : FLT_MAX;
                step->m_ids.Add(n * 10);
                step->m_ids.Add(n * 10 + 1);
                ASSERT_TRUE(block.AddStep(step));
            }
            EXPECT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // Read back with quick scan on, so the steps need ReadBlock before their data can be
        // checked.
        f.parser->SetQuickScan(true);
        f.parser->SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
        auto* block = Find<VTFDArireVisibilityBlock>(f, VISIBILITY, 4);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetNumItems(), 2);
        EXPECT_STREQ(block->GetName().GetStr(), "shown");
        // The text form does not carry the default visibility.
        EXPECT_EQ(block->IsDefaultVisible(), form == ASCII_FORM);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        // Index 1 is the second step added, whose number is 7.
        EXPECT_EQ(block->GetStepNumber(1), 7);
        EXPECT_STREQ(block->GetStepName(0).GetStr(), "two");
        EXPECT_FLOAT_EQ(block->GetStepTime(0), 0.5f);
        EXPECT_EQ(StepIDs(*block, 1), std::vector<int>({70, 71}));
    }
    VTFDArireVisibilityBlock empty(nullptr, 1);
    ParserFixture f;
    // A block with no steps is refused by WriteBlock with a "No steps in block" message.
    WriteVTF(f.File("empty.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFDArireVisibilityBlock block(&writer, 1);
        EXPECT_FALSE(block.WriteBlock());
        EXPECT_NE(vtftest::BlockErrorText(block).find("No steps in block"), std::string::npos);
    });
}

TEST(VTFVisibilityBlock, ABinaryStepCountBeyondTheDataSectionFails) {
    BinaryFile file;
    file.Header();
    const std::string payload = BinaryFile().Int(1).Text80("").Float(0).Int(1).Int(5).Get();
    // The block header's count of 1000 is far more than the few values in the data section, so
    // Parse must fail instead of reading past the section.
    file.Block(1012, 1, BinaryFile().Text80("v").Int(1).Int(1000).Get(), payload);
    ParserFixture f;
    EXPECT_FALSE(f.Parse(file.Get()));
}

// ---------------------------------------------------------------------------
// *TRANSFORMATIONS
// ---------------------------------------------------------------------------

TEST(VTFTransformationBlock, TextNeedsTheIDLineWithIDs) {
    // Four lines of three values, the 12 values of one matrix, with 5 6 7 on the last line.
    const std::string rows = "1 0 0\n0 1 0\n0 0 1\n5 6 7\n";
    ParserFixture f;
    // With %WITH_ID the block ID must stand on its own line after a block-type directive; here the
    // rows follow %STEP directly, so Parse fails.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n%WITH_ID\n%STEP 1\n" + rows));
    EXPECT_NE(f.ErrorText().find("The block ID must be specifed on a separate line."), std::string::npos)
        << f.ErrorText();

    ParserFixture g;
    g.parser->SetQuickScan(true);
    ASSERT_TRUE(g.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n%WITH_ID\n%STEP 3\n%STEPNAME \"s\"\n%INDEXEDFACESET\n8\n" +
                        rows))
        << g.ErrorText();
    auto* block = Find<VTFTransformationBlock>(g, TRANSFORMATIONS);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumItems(), 1);
    EXPECT_TRUE(block->ResolveReferences());  // parsed, not loaded
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // The entry went under %INDEXEDFACESET, so only the face-set list of step 0 holds it.
    ASSERT_EQ(block->GetIFSEntries(0).size(), 1u);
    EXPECT_TRUE(block->GetElementEntries(0).empty());
    EXPECT_EQ(block->GetStepNumber(0), 3);
    EXPECT_STREQ(block->GetStepName(0).GetStr(), "s");
    const VTFTransformationEntry& entry = block->GetIFSEntries(0)[0];
    EXPECT_EQ(entry.blockID, 8);
    // Each row read gets a fourth column: 0 for the first three rows and 1 for the last, so 1 0 0
    // becomes 1 0 0 0 and 5 6 7 becomes 5 6 7 1.
    EXPECT_EQ(Row(entry.matrix, 0), std::vector<float>({1, 0, 0, 0}));
    EXPECT_EQ(Row(entry.matrix, 3), std::vector<float>({5, 6, 7, 1}));
    // Loaded, the face set 8 must exist.
    EXPECT_FALSE(block->ResolveReferences());
    EXPECT_NE(vtftest::BlockErrorText(*block).find("Indexed face set block (*INDEXEDFACESET) with ID = 8"),
              std::string::npos);

    // Without IDs the data line is row 0 and the ID -1.
    ParserFixture h;
    // Two copies of the rows give 24 values, two matrices in one step.
    ASSERT_TRUE(h.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n%STEP 1\n" + rows + rows)) << h.ErrorText();
    block = Find<VTFTransformationBlock>(h, TRANSFORMATIONS);
    ASSERT_TRUE(block->ReadBlock());
    // With no %WITH_ID and no type directive, both entries go to the element list.
    ASSERT_EQ(block->GetElementEntries(0).size(), 2u);
    EXPECT_EQ(block->GetElementEntries(0)[1].blockID, -1);
    // The second entry's third row, 0 0 1, read with a 0 appended.
    EXPECT_EQ(Row(block->GetElementEntries(0)[1].matrix, 2), std::vector<float>({0, 0, 1, 0}));
}

TEST(VTFTransformationBlock, TextCountsMustMakeWholeMatrices) {
    ParserFixture f;
    // Three rows are only 9 values, not a whole matrix of 12, or 13 with an ID.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n%STEP 1\n1 0 0\n0 1 0\n0 0 1\n"));
    EXPECT_NE(f.ErrorText().find("12 or 13 values must be specified for each step."), std::string::npos);
    ParserFixture g;
    // A line of two values fails the per-line check before any matrix count is made.
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n%STEP 1\n1 0\n"));
    EXPECT_NE(g.ErrorText().find("3 values must be specified on each line."), std::string::npos);
}

TEST(VTFTransformationBlock, DataBeforeTheFirstStepStaysInsideTheSteps) {
    // The first pass counts one step; the reader must not step past it.
    const std::string rows = "1 0 0\n0 1 0\n0 0 1\n1 2 3\n";
    ParserFixture f;
    f.parser->SetQuickScan(true);
    // Rows before any %STEP, then %STEP 1 and the rows again: the first pass counts one step, and
    // both matrices belong to it.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*TRANSFORMATIONS 1\n" + rows + "%STEP 1\n" + rows)) << f.ErrorText();
    auto* block = Find<VTFTransformationBlock>(f, TRANSFORMATIONS);
    ASSERT_EQ(block->GetNumItems(), 1);
    ASSERT_TRUE(block->ReadBlock());
    EXPECT_EQ(block->GetNumLoadedSteps(), 1);
    // Both matrices, the one before %STEP and the one after it, land in the single loaded step.
    EXPECT_EQ(block->GetElementEntries(0).size(), 2u);
}

TEST(VTFTransformationBlock, BinaryReadsInPlainAndCompressedFiles) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        BinaryFile file;
        // The header arguments differ between the plain and the compressed file.
        file.Header(compressed ? 2 : 1, compressed ? 1 : 0);
        BinaryFile payload;
        // A step with number 4, name "first" and time 2.5, followed by 24 floats for two 12-value
        // matrices.
        payload.Int(4).Text80("first").Float(2.5f).Int(1).Int(1);
        for (int entry = 0; entry < 2; ++entry)
            for (int v = 0; v < 12; ++v) payload.Float(static_cast<float>(entry * 100 + v));
        std::string section = payload.Get();
        // The compressed section is framed together with its uncompressed size; the plain section
        // is written as is.
        if (compressed)
            file.FramedBlock(1013, 1, BinaryFile().Text80("T").Int(0).Int(1).Get(),
                             file.CompressedSection(section, static_cast<int>(section.size())));
        else
            file.Block(1013, 1, BinaryFile().Text80("T").Int(0).Int(1).Get(), section);
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        auto* block = Find<VTFTransformationBlock>(f, TRANSFORMATIONS);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(block->GetStepNumber(0), 4);
        EXPECT_STREQ(block->GetStepName(0).GetStr(), "first");
        ASSERT_EQ(block->GetIFSEntries(0).size(), 1u);
        // The face-set entry is the second matrix, whose last row is 109 110 111 with 1 appended;
        // the element entry is the first, whose row 1 is 3 4 5 with 0 appended.
        EXPECT_EQ(Row(block->GetIFSEntries(0)[0].matrix, 3), std::vector<float>({109, 110, 111, 1}));
        EXPECT_EQ(Row(block->GetElementEntries(0)[0].matrix, 1), std::vector<float>({3, 4, 5, 0}));
        // A failed load frees what it read; a second load reads again.
        block->FreeBlock();
        // After FreeBlock no step is loaded.
        EXPECT_EQ(block->GetNumLoadedSteps(), 0);
        ASSERT_TRUE(block->ReadBlock());
        EXPECT_EQ(block->GetNumLoadedSteps(), 1);
    }
}

// WriteBlock always fails for a transformation block, whatever it holds, and reports that it is
// not implemented.
TEST(VTFTransformationBlock, IsNeverWritten) {
    ParserFixture f;
    WriteVTF(f.File("t.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFTransformationBlock block(&writer, 1);
        EXPECT_FALSE(block.WriteBlock());
        EXPECT_NE(vtftest::BlockErrorText(block).find("VTFTransformationBlock::WriteBlock, not implemented yet"),
                  std::string::npos);
    });
}

// ---------------------------------------------------------------------------
// *POSITIONRESULTS
// ---------------------------------------------------------------------------

TEST(VTFPositionResultBlock, BinaryItemSizes) {
    // Dimension, ID mapping and the expected bytes per item in the binary form.
    struct Case {
        int dimension;
        int mapping;
        int bytes;
    };
    // With mapping each item takes 4 more bytes, 28 to 32 and 16 to 20, and dimension 3 takes 12
    // more than dimension 1.
    for (const Case& c : {Case{3, 1, 32}, Case{3, 0, 28}, Case{1, 2, 20}, Case{1, 0, 16}}) {
        // Traces the case as one number, e.g. 31 for dimension 3 with mapping 1.
        SCOPED_TRACE(c.dimension * 10 + c.mapping);
        ParserFixture f;
        const int n = 3;
        const std::string bytes = WriteVTF(f.File("p.vtf"), BINARY_FORM, [&](VTFParser& writer) {
            VTFPositionResultBlock block(&writer, 1);
            block.SetDimension(c.dimension);
            block.SetIDMapping(c.mapping);
            block.SetElementBlockID(2);
            // Item IDs are allocated only when a mapping is set.
            ASSERT_TRUE(block.Allocate(n, c.mapping != 0, false));
            for (int i = 0; i < n; ++i) {
                if (c.mapping != 0) block.GetItemIDs()[i] = 10 + i;
                block.GetPositions()[i] = VTVector(float(i), 0, 0);
                // Dimension 1 fills scalars; dimension 3 fills vectors and arrow styles instead.
                if (c.dimension == 1) {
                    block.GetScalars()[i] = float(i);
                } else {
                    block.GetVectors()[i] = VTVector(0, float(i), 0);
                    block.GetArrowStyles()[i] = 101;
                }
            }
            EXPECT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // File header, block code and ID, 52-byte header, data, end marker.
        EXPECT_EQ(bytes.size(), FileHeaderSize(BINARY_FORM) + 8 + 52 + size_t(n * c.bytes) + 4);
    }
}

TEST(VTFPositionResultBlock, TextLinesAreCountedAgainstTheMapping) {
    ParserFixture f, g, h;
    // Quick scan off, so each data line is checked against the header during Parse.
    for (ParserFixture* p : {&f, &g, &h}) p->parser->SetQuickScan(false);
    // Four values per line are enough for dimension 1 without a mapping.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*POSITIONRESULTS 1\n%DIMENSION 1\n1 2 3 4\n")) << f.ErrorText();
    // With %MAP_INDEX the same four values fall short of the #dim + 4 the message asks for.
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*POSITIONRESULTS 1\n%DIMENSION 1\n%MAP_INDEX\n1 2 3 4\n"));
    EXPECT_NE(g.ErrorText().find("#dim + 4 values"), std::string::npos) << g.ErrorText();
    // Dimension 2 is refused as soon as the header is read.
    EXPECT_FALSE(h.Parse("*VTF-1.00\n*POSITIONRESULTS 1\n%DIMENSION 2\n"));
    EXPECT_NE(h.ErrorText().find("Wrong number of dimensions"), std::string::npos);
}

TEST(VTFPositionResultBlock, ArrowStyleNames) {
    EXPECT_STREQ(VTFPositionResultBlock::GetArrowStyleName(101), "SYMMERRIC_ARROW");
    // A code with no name gives "UNKNOWN" instead of failing.
    EXPECT_STREQ(VTFPositionResultBlock::GetArrowStyleName(5), "UNKNOWN");
    EXPECT_STREQ(VTFPositionResultBlock::GetArrowStyleName(105), "SYMMETRIC_BARRED_LINE");
}

TEST(VTFPositionResultBlock, WhatIsWrittenReadsBackInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string path = f.File("p.vtf");
        WriteVTF(path, form, [&](VTFParser& writer) {
            VTFElementBlock elements(&writer, 2);
            VTFPositionResultBlock block(&writer, 1);
            block.SetDimension(3);
            // Mapping by ID, with the item IDs 7 and 8.
            block.SetIDMapping(VTFPositionResultBlock::MAP_ID);
            block.SetElementBlockID(2);
            ASSERT_TRUE(block.Allocate(2, true, false));
            for (int i = 0; i < 2; ++i) {
                block.GetItemIDs()[i] = 7 + i;
                block.GetPositions()[i] = VTVector(1, 2, float(i));
                block.GetVectors()[i] = VTVector(0.5f, 0, float(i));
                // Item 0 gets style 1 and item 1 gets style 103.
                block.GetArrowStyles()[i] = i == 0 ? 1 : 103;
            }
            EXPECT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        if (form == ASCII_FORM) {
            // The text line of item 1: ID 8, position 1 2 1, vector 0.5 0 1, and its style 103
            // written as a keyword, not a number.
            EXPECT_NE(vorntest::ReadFile(path).find("8 1 2 1 0.5 0 1 SYMMETRIC_DOUBLE_ARROW\n"), std::string::npos)
                << vorntest::ReadFile(path);
        }
        f.parser->SetFileName(VTString(path.c_str()));
        f.parser->SetQuickScan(true);
        ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
        auto* block = Find<VTFPositionResultBlock>(f, POSITIONS);
        ASSERT_NE(block, nullptr);
        // The item count comes from the first pass, before loading.
        EXPECT_EQ(block->GetNumItems(), 2);
        // The element block the positions belong to is not in the file.
        EXPECT_FALSE(block->ResolveReferences());
        EXPECT_NE(vtftest::BlockErrorText(*block).find("Element block (*ELEMENTS) with id = 2"), std::string::npos);
        // Loading still succeeds though the reference to element block 2 could not be resolved.
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(block->GetItemIDs()[1], 8);
        EXPECT_EQ(block->GetArrowStyles()[0], 1);
        EXPECT_EQ(block->GetArrowStyles()[1], 103);
        EXPECT_FLOAT_EQ(block->GetVectors()[1].z, 1.0f);
    }
}

TEST(VTFPositionResultBlock, TextStyleAsKeywordOrNumber) {
    ParserFixture f;
    f.parser->SetQuickScan(false);
    // Three lines: a style keyword, a style number, and no style.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*POSITIONRESULTS 1\n%DIMENSION 3\n"
                        "0 0 0 1 0 0 REVERSE_ARROW\n0 0 0 1 0 0 104\n0 0 0 1 0 0\n"))
        << f.ErrorText();
    auto* block = Find<VTFPositionResultBlock>(f, POSITIONS);
    ASSERT_TRUE(block->ReadBlock());
    ASSERT_EQ(block->GetArrowStyles().GetNumItems(), 3);
    // REVERSE_ARROW reads as 2, 104 stays 104, and the line without a style gets 1.
    EXPECT_EQ(block->GetArrowStyles()[0], 2);
    EXPECT_EQ(block->GetArrowStyles()[1], 104);
    EXPECT_EQ(block->GetArrowStyles()[2], 1);
}

TEST(VTFPositionResultBlock, ABinaryCountBeyondTheDataSectionFails) {
    BinaryFile file;
    file.Header();
    BinaryFile header;
    // Among the header values is a count of 1000, while the data section holds only four floats,
    // so Parse must fail.
    for (int v : {1, 1, 2, 0, 1, 1, 1000, 255, 255, 255}) header.Int(v);
    header.Float(1);
    file.Block(1023, 1, header.Get(), BinaryFile().Float(0).Float(0).Float(0).Float(1).Get());
    ParserFixture f;
    EXPECT_FALSE(f.Parse(file.Get()));
}

// ---------------------------------------------------------------------------
// *TRANSFORMATIONRESULT
// ---------------------------------------------------------------------------

TEST(VTFTransformationResultBlock, RoundTripsWithTheTranslationOnTheFourthRow) {
    VTMatrix4 matrix;
    // The values 1 to 16 in order, so row r holds 4r + 1 to 4r + 4.
    for (int i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(i + 1);
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string path = f.File("t.vtf");
        const std::string bytes = WriteVTF(path, form, [&](VTFParser& writer) {
            VTFTransformationResultBlock block(&writer, 0);
            block.SetIFSBlockID(3);
            ASSERT_TRUE(block.SetMatrix(matrix));
            EXPECT_TRUE(block.WriteBlock());
        });
        if (form == ASCII_FORM) {
            // The text form writes three values per row, leaving out the 4, 8, 12 and 16 of the
            // fourth column.
            EXPECT_NE(bytes.find("%IFS_BLOCK_ID #3\n1 2 3\n5 6 7\n9 10 11\n13 14 15\n"), std::string::npos) << bytes;
        }
        f.parser->SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
        auto* block = Find<VTFTransformationResultBlock>(f, TRANSFORMATIONRESULT, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetIFSBlockID(), 3);
        // No element block was set, so the element ID reads back as -1.
        EXPECT_EQ(block->GetElementBlockID(), -1);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        const VTMatrix4& read = *block->GetMatrix();
        // The fourth column is not carried, so every row reads back with 0, and the last row with
        // 1.
        EXPECT_EQ(Row(read, 3), std::vector<float>({13, 14, 15, 1}));
        // The fourth column, m[3], m[7], m[11] and m[15], reads back as 0 0 0 1 whatever was
        // written.
        EXPECT_EQ((std::vector<float>{read.m[3], read.m[7], read.m[11], read.m[15]}),
                  std::vector<float>({0, 0, 0, 1}));
        VTString info;
        block->GetInfoString(info);
        // The info string shows a line of 1, 5, 9 and 13, the first value of each row.
        EXPECT_NE(std::string(info.GetStr()).find("\n 1.000000  5.000000  9.000000  13.000000\n"), std::string::npos)
            << info.GetStr();
    }
}

TEST(VTFTransformationResultBlock, BothReferencesAreRefusedWithAMessage) {
    ParserFixture f;
    const std::string bytes = WriteVTF(f.File("t.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFTransformationResultBlock both(&writer, 1);
        both.SetIFSBlockID(3);
        both.SetElementBlockID(4);
        ASSERT_TRUE(both.SetMatrix(VTMatrix4()));
        // Setting both a face-set and an element block ID makes WriteBlock fail.
        EXPECT_FALSE(both.WriteBlock());
        EXPECT_NE(vtftest::BlockErrorText(both).find("either an element block or a face set"), std::string::npos)
            << vtftest::BlockErrorText(both);
        VTFTransformationResultBlock none(&writer, 2);
        ASSERT_TRUE(none.SetMatrix(VTMatrix4()));
        // Setting neither is allowed, and the block is written.
        EXPECT_TRUE(none.WriteBlock());
    });
    // Block 2 was written without a reference and block 1 was refused, so no BLOCK_ID directive
    // and no header for block 1 appear.
    EXPECT_EQ(bytes.find("BLOCK_ID"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("*TRANSFORMATIONRESULT 1"), std::string::npos) << bytes;
}

TEST(VTFTransformationResultBlock, ThreeRowsFailInsteadOfTakingTheNextBlock) {
    ParserFixture f;
    // Block 1 has three rows only before block 2's header; block 2 has all four.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*TRANSFORMATIONRESULT 1\n%ELEMENT_BLOCK_ID #2\n1 0 0\n0 1 0\n0 0 1\n"
                        "*TRANSFORMATIONRESULT 2\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n"))
        << f.ErrorText();
    auto* first = Find<VTFTransformationResultBlock>(f, TRANSFORMATIONRESULT, 1);
    // Loading block 1 must not take block 2's first row as its fourth; it fails and leaves no
    // matrix.
    EXPECT_FALSE(first->ReadBlock());
    EXPECT_EQ(first->GetMatrix(), nullptr);
    auto* second = Find<VTFTransformationResultBlock>(f, TRANSFORMATIONRESULT, 2);
    ASSERT_TRUE(second->ReadBlock());
    // Block 2 reads its own four rows, its last row 4 5 6 with 1 appended.
    EXPECT_EQ(Row(*second->GetMatrix(), 3), std::vector<float>({4, 5, 6, 1}));
}

// ---------------------------------------------------------------------------
// Both result blocks
// ---------------------------------------------------------------------------

TEST(VTFPositionAndTransformationResultBlocks, AHeaderToTheEndOfTheFileFailsWithItsReason) {
    // The first pass takes a block of header lines only; loading it finds no
    // line after them, which must fail with an error that says so.
    struct Case {
        const char* text;
        int type;
    };
    const Case cases[] = {{"*POSITIONRESULTS 1\n%DIMENSION 3\n%MAPTO_ELEMENTS #7\n", POSITIONS},
                          {"*TRANSFORMATIONRESULT 1\n%ELEMENT_BLOCK_ID #7\n", TRANSFORMATIONRESULT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParserFixture f;
        // A header with no data lines still passes the first pass.
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n") + c.text)) << f.ErrorText();
        VTFBlock* block = f.parser->FindBlock(c.type, 1);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(block->ReadBlock());
        // The failed load leaves the block unloaded.
        EXPECT_FALSE(block->IsLoaded());
        VTError error;
        block->GetError(error);
        // The block's error carries code 1200 along with the message checked below.
        EXPECT_EQ(error.GetCode(), 1200);
        EXPECT_NE(vtftest::BlockErrorText(*block).find("Error skipping header"), std::string::npos)
            << vtftest::BlockErrorText(*block);
    }
}
