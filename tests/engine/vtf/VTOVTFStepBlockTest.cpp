// The DArire step blocks: text and binary first passes, loading, the step in
// effect for a state, hostile counts, and round trips in the three forms.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfstepblocktest {

// Looks up the block with this type number and ID in the parsed file and casts it to Block without
// a check, so the caller must pair each type number with its class, as in 9 with the scalar block
// and 7 with the geometry block. A missing block comes back as null, which the callers test for
// with ASSERT_NE where it matters.
template <class Block>
Block* StepBlock(ParserFixture& f, int type, int id = 1) {
    return static_cast<Block*>(f.parser->FindBlock(type, id));
}

// Copies the GetNumItems() integers that start at GetData() into a std::vector, so gtest can
// compare a whole ID list with one EXPECT_EQ and print both sides when they differ.
std::vector<int> StepIDValues(const VTIntArray& ids) {
    return std::vector<int>(ids.GetData(), ids.GetData() + ids.GetNumItems());
}

// Step numbers are known after the first pass, before ReadBlock. The binary tests compare this
// list before and after loading to see what the first pass alone knows.
std::vector<int> StepNumberList(VTFStepBlockBase& block) {
    VTIntArray numbers;
    block.GetStepNumbers(numbers);
    return StepIDValues(numbers);
}

// Matches on a substring of the text half of each message pair, so a test can look for a warning
// without knowing its full wording or where it sits in the list.
bool StepHasMessage(ParserFixture& f, const std::string& text) {
    for (const auto& m : f.Messages().messages)
        if (m.second.find(text) != std::string::npos) return true;
    return false;
}

// A step record of the result blocks with the state (96 bytes) and its IDs.
std::string StepResultRecord(const BinaryFile& file, int number, const std::string& name, float time, int state,
                         const std::vector<int>& ids) {
    // Fields go in this order: number, an 80-byte name, time, ID count and state, each other field
    // being 4 bytes. That fixed part is 4+80+4+4+4 = 96 bytes, so the ID count starts at byte 88,
    // which the tests for hostile and failing counts overwrite.
    BinaryFile r = file.Fields();
    r.Int(number).Text80(name).Float(time).Int(static_cast<int>(ids.size())).Int(state);
    for (int id : ids) r.Int(id);
    return r.Get();
}

// A geometry step record: 104 bytes, the state and geometry ID when given.
std::string StepGeometryRecord(const BinaryFile& file, int number, const std::vector<int>& elements,
                           const std::vector<int>& faceSets, const int* state, const int* geometryID) {
    // The fixed part holds seven fields of 4+80+4+4+4+4+4 = 104 bytes: number, an empty name,
    // FLT_MAX as the time, the element count and the face set count, then 0 and -1 as given.
    BinaryFile r = file.Fields();
    r.Int(number).Text80("").Float(FLT_MAX).Int(static_cast<int>(elements.size()));
    r.Int(static_cast<int>(faceSets.size())).Int(0).Int(-1);
    // State and geometry ID are written only when their pointers are non-null, so a caller must
    // match the block header. A short header takes plain 104-byte records, and a header with extra
    // fields takes records that carry both.
    if (state) r.Int(*state);
    if (geometryID) r.Int(*geometryID);
    // Element IDs come before face set IDs, in the same order as the two counts in the fixed part.
    for (int id : elements) r.Int(id);
    for (int id : faceSets) r.Int(id);
    return r.Get();
}

}  // namespace vtfstepblocktest

using namespace vtfstepblocktest;

// ---------------------------------------------------------------------------
// Text first pass and loading
// ---------------------------------------------------------------------------

TEST(VTFStepBlockText, StepLinesMakeTheSteps) {
    // body is the text after the block header line, numbers holds the step numbers after the first
    // pass, and ids holds the ID list that each step index has after ReadBlock.
    struct Case {
        const char* body;
        std::vector<int> numbers;
        std::vector<std::vector<int>> ids;
    };
    // Without any %STEP the IDs form step 1. Two %STEP lines in a row at the start leave only the
    // second step, while an empty %STEP 2 between two sections stays as a step with an empty list.
    const Case cases[] = {
        {"1, 2\n", {1}, {{1, 2}}},
        {"%STEP 5\n%STEP 7\n4\n", {7}, {{4}}},
        {"%STEP 1\n4\n%STEP 2\n%STEP 3\n6-8\n", {1, 2, 3}, {{4}, {}, {6, 7, 8}}},
        // Sections whose numbers do not ascend land on the step of their number.
        {"%STEP 3\n30\n%STEP 1\n10\n%STEP 2\n20\n", {1, 2, 3}, {{10}, {20}, {30}}},
        // A repeated step is dropped, and so is its second section.
        {"%STEP 1\n10\n%STEP 2\n20\n%STEP 2\n21\n%STEP 4\n40\n", {1, 2, 4}, {{10}, {20}, {40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ParserFixture f;
        // Each case gets a fresh fixture, so no state from one body reaches the next.
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*DARIRESCALAR 1\n") + c.body)) << f.ErrorText();
        auto* block = StepBlock<VTFDArireScalarBlock>(f, 9);
        ASSERT_NE(block, nullptr);
        // This check comes before ReadBlock, so it tests the first pass only. The ID lists below
        // exist only after loading.
        EXPECT_EQ(StepNumberList(*block), c.numbers);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        for (int i = 0; i < block->GetNumSteps(); ++i) {
            EXPECT_EQ(StepIDValues(block->GetStepRecord(i)->m_ids), c.ids[static_cast<size_t>(i)]) << i;
            // In the text form no state is written, so each step's state comes out equal to its
            // step number.
            EXPECT_EQ(block->GetStepRecord(i)->m_iState, c.numbers[static_cast<size_t>(i)]);
        }
    }
}

TEST(VTFStepBlockText, GeometryListsNamesAndTimes) {
    ParserFixture f;
    // The IDs before the first %STEP and before any list directive go to the indexed face set
    // list. %ELEMENTS then switches the list that the next IDs go to.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIREGEOMETRY 1\n%NAME \"Model\"\n3, 4\n%ELEMENTS\n5\n"
                        "%STEP 2\n%STEPNAME \"Second\"\n%STEPTIME 0.5\n6\n%INDEXEDFACESET\n7\n"))
        << f.ErrorText();
    auto* block = StepBlock<VTFDArireGeometryBlock>(f, 7);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_STREQ(block->GetName().GetStr(), "Model");
    // Two steps are expected: the implicit first step holding {3, 4} and {5}, and step 2.
    ASSERT_EQ(block->GetNumSteps(), 2);
    // The list chosen last carries over into the next step.
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(0)->m_ifsIDs), std::vector<int>({3, 4}));
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(0)->m_elementIDs), std::vector<int>({5}));
    // 6 lands in the element list because step 2 has not chosen a list yet and %ELEMENTS was the
    // last one chosen.
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(1)->m_elementIDs), std::vector<int>({6}));
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(1)->m_ifsIDs), std::vector<int>({7}));
    EXPECT_STREQ(block->GetGeometryStep(1)->m_name.GetStr(), "Second");
    EXPECT_FLOAT_EQ(block->GetGeometryStep(1)->m_fTime, 0.5f);
    EXPECT_FALSE(block->GetGeometryStep(0)->HasTime());
    // Without geometry IDs the steps get 1 .. n, without a warning.
    EXPECT_EQ(block->GetGeometryStep(0)->m_iGeometryID, 1);
    EXPECT_EQ(block->GetGeometryStep(1)->m_iGeometryID, 2);
    EXPECT_FALSE(StepHasMessage(f, "Non-unique"));
    // 2 + 1 + 1 + 1 = 5, the IDs of all four lists over both steps.
    EXPECT_EQ(block->GetNumItems(), 5);
    // The first argument here works as a step index: index 0 has two face sets, index 1 has one
    // element group, and index 2 lies past the last step and gives 0.
    EXPECT_EQ(block->GetNumIFSBlocks(0), 2);
    EXPECT_EQ(block->GetNumElementBlocks(1), 1);
    EXPECT_EQ(block->GetNumIFSBlocks(2), 0);
    EXPECT_EQ(block->GetIFSBlockID(0, 1), 4);
    EXPECT_EQ(block->GetElementBlockID(0, 2), 5);
    // Lookups that miss, including a negative first argument, give -1 and not 0.
    EXPECT_EQ(block->GetElementBlockID(0, 1), -1);
    EXPECT_EQ(block->GetElementBlockID(-1, 2), -1);
    // A freed block reads its lists again.
    block->FreeBlock();
    EXPECT_EQ(block->GetGeometryStep(0)->m_ifsIDs.GetNumItems(), 0);
    ASSERT_TRUE(block->ReadBlock());
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(0)->m_ifsIDs), std::vector<int>({3, 4}));
}

TEST(VTFStepBlockText, DirectivesAndTheirFailures) {
    // text follows the version line. message is a substring looked for in the error text only when
    // parses is false.
    struct Case {
        const char* text;
        bool parses;
        const char* message;
    };
    // Each directive is checked against the block type. A repeated step is a parse error in a
    // geometry block, while the scalar cases above drop it and go on.
    const Case cases[] = {
        {"*DARIRESCALAR 1\n%RESULT_ID 12\n1\n", true, ""},
        {"*DARIREDISPLACEMENT 1\n%SCALE_FACTOR 2\n1\n", false, "Illegal directive found."},
        {"*DARIRETRANSFORMATION 1\n%SECTION_ID #2\n1\n", false, "Illegal directive found."},
        {"*DARIREGEOMETRY 1\n%RESULT_ID #2\n1\n", false, "Illegal directive found."},
        {"*DARIREGEOMETRY 1\n%STEP 3\n1\n%STEP 3\n2\n", false, "Step 3 in geometry block (ID 1) already defined"},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(f.Parse(std::string("*VTF-1.00\n") + c.text), c.parses) << c.text;
        if (!c.parses) {
            EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
        }
    }
    ParserFixture f;
    // Four blocks in one file let each flag be read from its own kind of block after a single
    // parse.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIRESCALAR 1\n%RESULT_ID 12\n%SECTION_ID #3\n1\n*DARIRESCALAR 2\n"
                        "%RESULT_ID #12\n%SCALE_FACTOR 2.5\n%OFFSET 1.5\n1\n*DARIREVECTOR 3\n%OFFSET 1 2 3\n"
                        "%YVALUES\n%DEFORMATION\n1\n*DARIREDISPLACEMENT 4\n%RELATIVE\n%RESULT_ID #9\n1\n"))
        << f.ErrorText();
    // %RESULT_ID 12 without '#' leaves the result ID at 0. Only the '#12' form in block 2 sets it.
    EXPECT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 1)->GetResultID(), 0);
    EXPECT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 1)->GetSectionID(), 3);
    EXPECT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 2)->GetResultID(), 12);
    EXPECT_FLOAT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 2)->GetScaleFactor(), 2.5f);
    EXPECT_FLOAT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 2)->GetOffset()[0], 1.5f);
    auto* vector = StepBlock<VTFDArireVectorBlock>(f, 10, 3);
    // A vector offset takes three values, and the third one is read here.
    EXPECT_FLOAT_EQ(vector->GetOffset()[2], 3.0f);
    EXPECT_TRUE(vector->IsYOnly());
    EXPECT_FALSE(vector->IsXOnly());
    EXPECT_TRUE(vector->IsDeformation());
    // Displacement blocks are type 31. %RELATIVE and a result ID given with '#' are both kept.
    auto* displacement = StepBlock<VTFDArireDisplacementBlock>(f, 31, 4);
    EXPECT_TRUE(displacement->IsRelative());
    EXPECT_EQ(displacement->GetResultID(), 9);
}

TEST(VTFStepBlockText, PositionResultSteps) {
    ParserFixture f;
    // A position result block, type 23, whose two steps have a name and a time.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIREPOSITIONRESULT 1\n%NAME \"Points\"\n%RESULT_ID #4\n"
                        "%STEP 2\n%STEPNAME \"a\"\n1, 2\n%STEP 5\n%STEPTIME 1.5\n3-5\n"))
        << f.ErrorText();
    auto* block = StepBlock<VTFDArirePositionResultBlock>(f, 23);
    // This count is taken after the first pass and before ReadBlock.
    EXPECT_EQ(block->GetNumItems(), 2);
    EXPECT_EQ(block->GetResultID(), 4);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(block->GetStepNumber(0), 2);
    EXPECT_EQ(block->GetStepNumber(1), 5);
    EXPECT_STREQ(block->GetStepName(0).GetStr(), "a");
    EXPECT_FLOAT_EQ(block->GetStepTime(1), 1.5f);
    // The range 3-5 expands to 3, 4 and 5, so step index 1 has three IDs and the last of them is
    // 5.
    ASSERT_EQ(block->GetNumStepIDs(1), 3);
    EXPECT_EQ(block->GetStepIDs(1)[2], 5);

    std::string many = "*VTF-1.00\n*DARIREPOSITIONRESULT 1\n";
    // 10001 sections of one ID each. The first pass rejects them, so Parse itself fails and no
    // block is left to load. The test matches the message text as it stands.
    for (int i = 1; i <= 10001; ++i) many += "%STEP " + std::to_string(i) + "\n1\n";
    ParserFixture g;
    EXPECT_FALSE(g.Parse(many));
    EXPECT_NE(g.ErrorText().find("Too many steps in Geometry block"), std::string::npos) << g.ErrorText();
}

// ---------------------------------------------------------------------------
// Binary first pass and loading
// ---------------------------------------------------------------------------

TEST(VTFStepBlockBinary, ShortGeometryHeaderTakesStatesAndIDsFromTheNumbers) {
    BinaryFile file;
    file.Header();
    // Step numbers 4 and 6 are passed with null state and ID pointers, so each record is a plain
    // 104 bytes.
    const std::string payload = StepGeometryRecord(file, 4, {8}, {}, nullptr, nullptr) +
                                StepGeometryRecord(file, 6, {}, {2, 3}, nullptr, nullptr);
    // The header gives only the name and a step count of 2. The blanks around the name are
    // trimmed, as the next checks show.
    file.Block(1008, 1, file.Fields().Text80(" Geo ").Int(2).Get(), payload);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    auto* block = StepBlock<VTFDArireGeometryBlock>(f, 7);
    EXPECT_STREQ(block->GetName().GetStr(), "Geo");
    // The first pass reads only the count, so it numbers the steps 1 and 2. The real numbers 4 and
    // 6 appear once the records are loaded.
    EXPECT_EQ(StepNumberList(*block), std::vector<int>({1, 2}));
    EXPECT_FALSE(block->HasStateFlag());
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(StepNumberList(*block), std::vector<int>({4, 6}));
    for (int i = 0; i < 2; ++i) {
        // With no state or geometry ID in the records, both default to the step number.
        EXPECT_EQ(block->GetGeometryStep(i)->m_iState, block->GetGeometryStep(i)->m_iStepNumber);
        EXPECT_EQ(block->GetGeometryStep(i)->m_iGeometryID, block->GetGeometryStep(i)->m_iStepNumber);
    }
    EXPECT_EQ(StepIDValues(block->GetGeometryStep(1)->m_ifsIDs), std::vector<int>({2, 3}));
    EXPECT_FALSE(StepHasMessage(f, "Non-unique"));
}

TEST(VTFStepBlockBinary, StatesAndRepeatedGeometryIDs) {
    BinaryFile file;
    file.Header();
    const int minusOne = -1, five = 5;
    const int four = 4, nine = 9;
    // The records carry state 5 with ID 4, state -1 with ID 4, and state 5 with ID 9. The repeated
    // ID 4 is what the warning checked below reports.
    const std::string geometry = StepGeometryRecord(file, 1, {1}, {}, &five, &four) +
                                 StepGeometryRecord(file, 2, {1}, {}, &minusOne, &four) +
                                 StepGeometryRecord(file, 3, {1}, {}, &five, &nine);
    // The header has three steps followed by two extra fields. With these fields each record
    // carries the state and the geometry ID.
    file.Block(1008, 1, file.Fields().Text80("").Int(3).Int(1).Int(1).Get(), geometry);
    // The scalar header is named empty and has one step, result ID 7 and section 2. Its single
    // record has state -1, which loading turns into its step number, 3.
    file.Block(1010, 2, file.Fields().Text80("").Int(1).Int(7).Int(2).Int(1).Get(),
               StepResultRecord(file, 3, "s", 2.0f, -1, {11}));
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    auto* block = StepBlock<VTFDArireGeometryBlock>(f, 7);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(block->GetGeometryStep(0)->m_iState, 5);
    // The second record's state of -1 is replaced by its step number, 2.
    EXPECT_EQ(block->GetGeometryStep(1)->m_iState, 2);
    // Because ID 4 repeats, every step is renumbered 1, 2, 3 by position, including the step that
    // had the unique ID 9.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block->GetGeometryStep(i)->m_iGeometryID, i + 1);
    EXPECT_TRUE(StepHasMessage(f, "Non-unique Geometry IDs used. IDs are reassigned."));
    auto* scalar = StepBlock<VTFDArireScalarBlock>(f, 9, 2);
    EXPECT_EQ(scalar->GetResultID(), 7);
    EXPECT_EQ(scalar->GetSectionID(), 2);
    ASSERT_TRUE(scalar->ReadBlock()) << vtftest::BlockErrorText(*scalar);
    EXPECT_EQ(scalar->GetStepRecord(0)->m_iState, 3);
    EXPECT_STREQ(scalar->GetStepRecord(0)->m_name.GetStr(), "s");
}

// Counts no data section can hold fail before anything of their size is made.
TEST(VTFStepBlockBinary, HostileCountsFail) {
    // parses tells whether the first pass accepts the file. Counts that pass it must still make
    // ReadBlock fail.
    struct Case {
        const char* name;
        int code;
        std::string fields;
        std::string payload;
        bool parses;
    };
    BinaryFile fields;
    std::vector<Case> cases = {
        {"2^31 - 1 steps", 1010, fields.Fields().Text80("").Int(INT_MAX).Int(-1).Int(-1).Int(1).Get(),
         std::string(96, '\0'), false},
        {"negative steps", 1008, fields.Fields().Text80("").Int(-3).Get(), "", false},
        {"ID count beyond the section", 1010, fields.Fields().Text80("").Int(1).Int(-1).Int(-1).Int(1).Get(),
         StepResultRecord(fields, 1, "", 0.0f, 1, {}).replace(88, 4, fields.Fields().Int(1 << 28).Get()), true},
        {"negative ID count", 1011, fields.Fields().Text80("").Int(1).Int(-1).Int(-1).Int(1).Get(),
         StepResultRecord(fields, 1, "", 0.0f, 1, {}).replace(88, 4, fields.Fields().Int(-2).Get()), true},
        {"element group of 2^31 nodes", 1007,
         fields.Fields().Int(1).Text80("").Float(-1).Float(-1).Float(-1).Int(0).Int(1).Get(),
         fields.Fields().Int(9).Int(1 << 28).Int(1).Int(2).Get(), true},
        {"negative group count", 1007,
         fields.Fields().Int(1).Text80("").Float(-1).Float(-1).Float(-1).Int(0).Int(-1).Get(), "", false},
    };
    for (bool compressed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compressed ? " compressed" : ""));
            BinaryFile file;
            // Each case runs once plain and once with the compressed header arguments, since both
            // paths must reject the same counts.
            file.Header(compressed ? 2 : 1, compressed ? 1 : 0);
            file.Block(c.code, 1, c.fields, c.payload);
            ParserFixture f;
            const bool parsed = f.Parse(file.Get());
            EXPECT_EQ(parsed, c.parses) << f.ErrorText();
            if (!parsed) {
                // Failures at either stage must give error code 1200, so each one is checked
                // against the same code.
                EXPECT_EQ(f.ErrorCode(), 1200) << f.ErrorText();
                continue;
            }
            VTFBlock* block = f.parser->FindBlock(VTFGetBlockTypeFromCode(c.code), 1);
            ASSERT_NE(block, nullptr);
            EXPECT_FALSE(block->ReadBlock());
            EXPECT_EQ(BlockErrorCode(*block), 1200) << vtftest::BlockErrorText(*block);
            // A rejected load must leave the block unloaded, not half filled.
            EXPECT_FALSE(block->IsLoaded());
        }
    }
}

// ---------------------------------------------------------------------------
// The step in effect
// ---------------------------------------------------------------------------

TEST(VTFStepBlockSteps, StepInEffectForAState) {
    // A block made with no parser is enough for testing AddStep and the step lookups.
    VTFDArireScalarBlock block(nullptr, 1);
    // Steps are added as 5 and then 1. The list below comes back as {1, 5}, so AddStep keeps the
    // steps ordered by number.
    for (int number : {5, 1}) {
        auto* step = new VTFDArireStep;
        step->m_iStepNumber = number;
        for (int i = 0; i < number; ++i) step->m_ids.Add(100 + i);
        ASSERT_TRUE(block.AddStep(step));
    }
    auto* repeated = new VTFDArireStep;
    repeated->m_iStepNumber = 5;
    // A second step numbered 5 is rejected, and the block records an error.
    EXPECT_FALSE(block.AddStep(repeated));
    EXPECT_NE(vtftest::BlockErrorText(block).find("Step already defined"), std::string::npos);
    EXPECT_EQ(StepNumberList(block), std::vector<int>({1, 5}));
    // These results fit a zero-based state s that selects the last step numbered at most s + 1.
    // States 0 to 3 fall on step 1, at index 0. States 4 to 6 fall on step 5, at index 1. For -1
    // no step numbered 0 or lower exists, so the result is -1.
    const int expected[] = {0, 0, 0, 0, 1, 1, 1};
    for (int s = 0; s < 7; ++s) EXPECT_EQ(block.FindStepIndex(s), expected[s]) << s;
    EXPECT_EQ(block.FindStepIndex(-1), -1);
    // State 2 reaches step 1, which has one ID. State 9 reaches step 5, which has five IDs.
    EXPECT_EQ(block.GetNumResultIDs(2), 1);
    EXPECT_EQ(block.GetNumResultIDs(9), 5);
    // State 4 reaches step 5, and its ID at position 4 is 100 + 4. Position 5 lies past its five
    // IDs and gives -1.
    EXPECT_EQ(block.GetResultID(4, 4), 104);
    EXPECT_EQ(block.GetResultID(4, 5), -1);

    VTFDArireTransformationBlock late(nullptr, 2);
    for (int number : {3, 4}) {
        auto* step = new VTFDArireStep;
        step->m_iStepNumber = number;
        step->m_ids.Add(number);
        ASSERT_TRUE(late.AddStep(step));
    }
    // The steps begin at 3. States 0 and 1 reach no step and give -1, while state 2 already
    // reaches step 3.
    EXPECT_EQ(late.GetNumResultIDs(0), -1);
    EXPECT_EQ(late.GetNumResultIDs(1), -1);
    EXPECT_EQ(late.GetResultID(1, 0), -1);
    EXPECT_EQ(late.GetResultID(2, 0), 3);
    EXPECT_EQ(late.GetNumResultIDs(10), 1);
    EXPECT_EQ(late.GetResultID(10, 0), 4);
}

TEST(VTFStepBlockSteps, ResultMappingAndPartsOfTheModel) {
    ParserFixture f;
    // Face set 2 gets part 3 with a colour and the description "Skin". Elements 3 get part 8 and
    // the name "Solid". Results 4 are given per element of 3. The geometry shows only the elements
    // in step 1, then both in step 2.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*NODES 1\n0 0 0\n*INDEXEDFACESET 2\n%NODES #1\n%DESCRIPTION \"Skin\"\n"
                        "%COLORS 0.5 0.25 1\n%PART_ID 3\n1 -1\n*ELEMENTS 3\n%NODES #1\n%NAME \"Solid\"\n"
                        "%PART_ID 8\n%POINTS\n1\n*RESULTS 4\n%DIMENSION 1\n%PER_ELEMENT #3\n1\n"
                        "*DARIREGEOMETRY 5\n%STEP 1\n%ELEMENTS\n3\n%STEP 2\n%INDEXEDFACESET\n2\n%ELEMENTS\n3\n"
                        "*DARIRESCALAR 6\n%STEP 1\n4\n%STEP 3\n4\n"))
        << f.ErrorText();
    auto* scalar = StepBlock<VTFDArireScalarBlock>(f, 9, 6);
    ASSERT_TRUE(scalar->ReadBlock()) << vtftest::BlockErrorText(*scalar);
    // Results 4 are given per element, so only PER_ELEMENT matches, both for state 0 and for -1.
    EXPECT_TRUE(scalar->HasResultMapping(VTFResultBlock::PER_ELEMENT, 0));
    EXPECT_FALSE(scalar->HasResultMapping(VTFResultBlock::PER_NODE, 0));
    EXPECT_TRUE(scalar->HasResultMapping(VTFResultBlock::PER_ELEMENT, -1));
    EXPECT_FALSE(scalar->HasResultMapping(VTFResultBlock::PER_NODE, -1));

    auto* geometry = StepBlock<VTFDArireGeometryBlock>(f, 7, 5);
    ASSERT_TRUE(geometry->ReadBlock()) << vtftest::BlockErrorText(*geometry);
    VTString name;
    // k < 0: the step with the most parts (the second).
    EXPECT_TRUE(geometry->GetPartName(0, -1, name));
    EXPECT_STREQ(name.GetStr(), "Skin");
    EXPECT_TRUE(geometry->GetPartName(1, -1, name));
    EXPECT_STREQ(name.GetStr(), "Solid");
    // Step index 0 shows only the element block, so part 0 is "Solid" and part 1 does not exist.
    EXPECT_TRUE(geometry->GetPartName(0, 0, name));
    EXPECT_STREQ(name.GetStr(), "Solid");
    EXPECT_FALSE(geometry->GetPartName(1, 0, name));
    // In step index 1 the face set part comes first, with ID 3, and the element part second, with
    // ID 8. Index 7 lies past the steps and gives -1.
    EXPECT_EQ(geometry->GetPartID(0, 1), 3);
    EXPECT_EQ(geometry->GetPartID(1, 1), 8);
    EXPECT_EQ(geometry->GetPartID(0, 7), -1);
    float rgb[3] = {0, 0, 0};
    // Only the face set was given %COLORS, so the element part reports no colour.
    EXPECT_TRUE(geometry->GetPartColor(0, 1, rgb));
    EXPECT_FLOAT_EQ(rgb[1], 0.25f);
    EXPECT_FALSE(geometry->GetPartColor(1, 1, rgb));
    EXPECT_TRUE(geometry->ResolveReferences()) << vtftest::BlockErrorText(*geometry);
    EXPECT_TRUE(scalar->ResolveReferences()) << vtftest::BlockErrorText(*scalar);

    ParserFixture g;
    // Step 2 refers to results block 4, which this file does not have. Loading still succeeds, and
    // only ResolveReferences fails, naming the step in its error.
    ASSERT_TRUE(g.Parse("*VTF-1.00\n*DARIRESCALAR 1\n%STEP 2\n4\n")) << g.ErrorText();
    auto* missing = StepBlock<VTFDArireScalarBlock>(g, 9);
    ASSERT_TRUE(missing->ReadBlock());
    EXPECT_FALSE(missing->ResolveReferences());
    EXPECT_NE(vtftest::BlockErrorText(*missing).find(
                  "Results block (*RESULTS) with ID = 4 not found in file. Referenced in step 2"),
              std::string::npos)
        << vtftest::BlockErrorText(*missing);
}

// ---------------------------------------------------------------------------
// Writing and round trips
// ---------------------------------------------------------------------------

namespace vtfstepblocktest {

// The state is set equal to the step number, as the text form would read it back, so the same
// checks fit every form.
VTFDArireStep* NewResultStep(int number, const char* name, float time, const std::vector<int>& ids) {
    auto* step = new VTFDArireStep;
    step->m_iStepNumber = step->m_iState = number;
    step->m_name = name;
    step->m_fTime = time;
    for (int id : ids) step->m_ids.Add(id);
    return step;
}

// Every block in the round trip has two steps. The first is named "first" with time 0.125,
// compared with the value Expected gives for the form. The second has no name and no time.
void CheckRoundTripSteps(Form form, VTFDArireStepBlock& block, const std::vector<int>& numbers) {
    ASSERT_TRUE(block.ReadBlock()) << vtftest::BlockErrorText(block);
    EXPECT_EQ(StepNumberList(block), numbers);
    ASSERT_EQ(block.GetNumSteps(), 2);
    EXPECT_STREQ(block.GetStepRecord(0)->m_name.GetStr(), "first");
    EXPECT_STREQ(block.GetStepRecord(1)->m_name.GetStr(), "");
    EXPECT_EQ(block.GetStepRecord(0)->m_fTime, Expected(form, 0.125f));
    // The second step was given FLT_MAX as its time and reads back as having no time.
    EXPECT_FALSE(block.GetStepRecord(1)->HasTime());
    EXPECT_EQ(block.GetStepRecord(1)->m_iState, numbers[1]);
}

}  // namespace vtfstepblocktest

TEST(VTFStepBlockRoundTrip, TheWritableBlocksInEveryForm) {
    std::vector<int> many;
    // 23 IDs, 3, 6, ... 69, form one long list that every form must carry intact.
    for (int i = 1; i <= 23; ++i) many.push_back(i * 3);
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("steps.vtf"), form, [&](VTFParser& writer) {
            VTFDArireGeometryBlock geometry(&writer, 1);
            geometry.SetName(VTString("Model"));
            auto* g1 = new VTFDArireGeometryStep;
            g1->m_iStepNumber = g1->m_iState = 1;
            g1->m_name = "first";
            g1->m_fTime = 0.125f;
            g1->m_iGeometryID = 4;
            for (int id : {2, 5}) g1->m_ifsIDs.Add(id);
            for (int id : many) g1->m_elementIDs.Add(id);
            auto* g2 = new VTFDArireGeometryStep;
            g2->m_iStepNumber = g2->m_iState = 3;
            g2->m_iGeometryID = 9;
            g2->m_elementIDs.Add(7);
            // g2 is added before g1. The read-back order {1, 3} shows that the steps are sorted by
            // number.
            ASSERT_TRUE(geometry.AddStep(g2));
            ASSERT_TRUE(geometry.AddStep(g1));
            ASSERT_TRUE(geometry.WriteBlock()) << vtftest::BlockErrorText(geometry);

            VTFDArireScalarBlock scalar(&writer, 2);
            scalar.SetName(VTString("Stress"));
            scalar.SetResultID(12);
            scalar.SetSectionID(3);
            VTFDArireVectorBlock vector(&writer, 3);
            vector.SetName(VTString("Velocity"));
            vector.SetResultID(13);
            VTFDArireDisplacementBlock displacement(&writer, 4);
            displacement.SetName(VTString("Motion"));
            displacement.SetResultID(14);
            displacement.SetRelative(true);
            VTFDArireTransformationBlock transformation(&writer, 5);
            transformation.SetResultID(15);
            // All four result block kinds take the same two steps, so one check covers them all.
            for (VTFDArireStepBlock* block : std::vector<VTFDArireStepBlock*>{&scalar, &vector, &displacement,
                                                                              &transformation}) {
                ASSERT_TRUE(block->AddStep(NewResultStep(1, "first", 0.125f, many)));
                ASSERT_TRUE(block->AddStep(NewResultStep(2, "", FLT_MAX, {8})));
                ASSERT_TRUE(block->WriteBlock()) << vtftest::BlockErrorText(*block);
            }
        });
        if (form == ASCII_FORM) {
            // A FLT_MAX time is left out of the text instead of being written as a number. A real
            // time is still written.
            EXPECT_EQ(file.find("%STEPTIME 3.40282e+38"), std::string::npos);
            EXPECT_NE(file.find("%STEPTIME 0.125"), std::string::npos);
        }
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        auto* geometry = StepBlock<VTFDArireGeometryBlock>(f, 7, 1);
        ASSERT_NE(geometry, nullptr);
        CheckRoundTripSteps(form, *geometry, {1, 3});
        EXPECT_STREQ(geometry->GetName().GetStr(), "Model");
        // IDs 4 and 9 are distinct, so they survive as written instead of being renumbered.
        EXPECT_EQ(geometry->GetGeometryStep(0)->m_iGeometryID, 4);
        EXPECT_EQ(geometry->GetGeometryStep(1)->m_iGeometryID, 9);
        EXPECT_EQ(StepIDValues(geometry->GetGeometryStep(0)->m_ifsIDs), std::vector<int>({2, 5}));
        EXPECT_EQ(StepIDValues(geometry->GetGeometryStep(0)->m_elementIDs), many);
        EXPECT_EQ(StepIDValues(geometry->GetGeometryStep(1)->m_elementIDs), std::vector<int>({7}));

        const struct {
            int type, id, resultID;
            const char* name;
        } blocks[] = {{9, 2, 12, "Stress"}, {10, 3, 13, "Velocity"}, {31, 4, 14, "Motion"}, {26, 5, 15, ""}};
        for (const auto& b : blocks) {
            SCOPED_TRACE(b.type);
            auto* block = StepBlock<VTFDArireStepBlock>(f, b.type, b.id);
            ASSERT_NE(block, nullptr);
            CheckRoundTripSteps(form, *block, {1, 2});
            EXPECT_EQ(StepIDValues(block->GetStepRecord(0)->m_ids), many);
            EXPECT_EQ(StepIDValues(block->GetStepRecord(1)->m_ids), std::vector<int>({8}));
            EXPECT_EQ(block->GetResultID(), b.resultID);
            // The text form carries the section number in the scalar name
            // too; the reader takes it off again.
            EXPECT_STREQ(block->GetName().GetStr(), b.name);
        }
        // The section number survives every form. In text it travels inside the name as well.
        EXPECT_EQ(StepBlock<VTFDArireScalarBlock>(f, 9, 2)->GetSectionID(), 3);
        if (form == ASCII_FORM) {
            EXPECT_NE(file.find("%NAME \"Stress (Section 3)\""), std::string::npos);
        }
        // The relative flag of the displacement block must survive each form too.
        EXPECT_TRUE(StepBlock<VTFDArireDisplacementBlock>(f, 31, 4)->IsRelative());
    }
}

TEST(VTFStepBlockRoundTrip, ZeroStepsFailReadingAndWriting) {
    for (Form form : {ASCII_FORM, BINARY_FORM}) {
        ParserFixture f;
        WriteVTF(f.File("none.vtf"), form, [&](VTFParser& writer) {
            VTFDArireScalarBlock empty(&writer, 1);
            // Writing with no steps fails, and the error text is checked.
            EXPECT_FALSE(empty.WriteBlock());
            EXPECT_NE(vtftest::BlockErrorText(empty).find("No steps in block"), std::string::npos);
        });
    }
    BinaryFile file;
    file.Header();
    // Both headers give a step count of 0 with an empty payload. The first pass accepts them, and
    // loading then fails with a message that names the block kind.
    file.Block(1008, 1, file.Fields().Text80("").Int(0).Int(1).Int(1).Get(), "");
    file.Block(1010, 2, file.Fields().Text80("").Int(0).Int(1).Int(1).Int(1).Get(), "");
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    auto* geometry = StepBlock<VTFDArireGeometryBlock>(f, 7, 1);
    EXPECT_FALSE(geometry->ReadBlock());
    EXPECT_NE(vtftest::BlockErrorText(*geometry).find("No steps in geometry block"), std::string::npos);
    auto* scalar = StepBlock<VTFDArireScalarBlock>(f, 9, 2);
    EXPECT_FALSE(scalar->ReadBlock());
    EXPECT_NE(vtftest::BlockErrorText(*scalar).find("No steps in scalar result block"), std::string::npos);
}

TEST(VTFStepBlockRoundTrip, BinaryLayoutMatchesPythonStruct) {
    vorntest::TempDir folder;
    const std::string file = WriteVTF(folder.File("layout.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFDArireGeometryBlock geometry(&writer, 3);
        geometry.SetName(VTString("Geo"));
        auto* step = new VTFDArireGeometryStep;
        step->m_iStepNumber = 2;
        step->m_iState = 5;
        step->m_name = "S";
        step->m_fTime = 1.5f;
        step->m_iGeometryID = 6;
        step->m_ifsIDs.Add(11);
        step->m_elementIDs.Add(21);
        step->m_elementIDs.Add(22);
        ASSERT_TRUE(geometry.AddStep(step));
        ASSERT_TRUE(geometry.WriteBlock());
    });
    // The expected bytes come from Python's struct.pack with a little-endian format. In them the
    // state 5 and geometry ID 6 follow the seven fixed step fields, and element IDs 21, 22 come
    // before face set ID 11, the same layout that StepGeometryRecord builds.
    const std::string expected = PythonPack(
        folder, "<2i2i80s3ii80sf6i3ii",
        "1008, 3, 100, 112 + 12, b'Geo', 1, 1, 1, 2, b'S', 1.5, 2, 1, 0, -1, 5, 6, 21, 22, 11, -999");
    // Only the bytes after the file header are compared, so the header's own fields stay out of
    // the check.
    EXPECT_EQ(file.substr(FileHeaderSize(BINARY_FORM)), expected);
}

// The sound model of the kept fuzz corpus loads every block in each form.
TEST(VTFStepBlockCorpus, SoundModelsLoadEveryBlock) {
    for (const char* name : {"ascii_steps_elements", "binary_steps_elements", "compressed_steps_elements"}) {
        SCOPED_TRACE(name);
        ParserFixture f;
        // Quick scan is turned off before parsing the corpus files.
        f.parser->SetQuickScan(false);
        ASSERT_TRUE(f.Parse(vorntest::ReadFile(std::string(VORN_FUZZ_CORPUS_DIR) + "/vtf_file/" + name)))
            << f.ErrorText();
        // Each corpus file holds nine blocks, one of each type below, and GetBlock(type, 0) takes
        // the first block of its type.
        EXPECT_EQ(f.TotalBlocks(), 9);
        for (int type : {0, 6, 8, 7, 9, 10, 31, 26, 23}) {
            VTFBlock* block = f.parser->GetBlock(type, 0);
            ASSERT_NE(block, nullptr) << type;
            EXPECT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        }
        auto* scalar = static_cast<VTFDArireScalarBlock*>(f.parser->GetBlock(9, 0));
        // For the scalar block, state 0 with position 0 gives 3, which the corpus model also
        // defines, as the successful ResolveReferences call shows.
        EXPECT_EQ(scalar->GetResultID(0, 0), 3);
        EXPECT_TRUE(scalar->ResolveReferences()) << vtftest::BlockErrorText(*scalar);
        auto* geometry = static_cast<VTFDArireGeometryBlock*>(f.parser->GetBlock(7, 0));
        EXPECT_EQ(geometry->GetElementBlockID(0, 0), 2);
        EXPECT_TRUE(geometry->ResolveReferences()) << vtftest::BlockErrorText(*geometry);
    }
}

// A load that fails in a later step keeps none of the IDs it read before.
TEST(VTFStepBlockBinary, AFailedLoadFreesWhatItRead) {
    for (bool compressed : {false, true}) {
        BinaryFile file;
        file.Header(compressed ? 2 : 1, compressed ? 1 : 0);
        // The second record declares 50 IDs at byte 88 but has none after it, so the load fails on
        // step 2, after step 1 has already read {4, 5, 6}.
        std::string second = StepResultRecord(file, 2, "", 0.0f, 2, {});
        second.replace(88, 4, file.Fields().Int(50).Get());
        file.Block(1010, 1, file.Fields().Text80("").Int(2).Int(-1).Int(-1).Int(1).Get(),
                   StepResultRecord(file, 1, "", 0.0f, 1, {4, 5, 6}) + second);
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        auto* block = StepBlock<VTFDArireScalarBlock>(f, 9);
        EXPECT_FALSE(block->ReadBlock());
        EXPECT_FALSE(block->IsLoaded());
        // The IDs of step 1 are cleared too. State 0 still reaches step 1, so the count is 0 and
        // not -1.
        EXPECT_EQ(block->GetStepRecord(0)->m_ids.GetNumItems(), 0);
        EXPECT_EQ(block->GetNumResultIDs(0), 0);
    }
}
