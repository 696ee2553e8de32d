// The result block's first pass, writing and ID lookup, and the step-number
// searches of the step-block base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfresulttest {

// Looks up the result block by ID among blocks of kind 8. The default ID 2 matches the *RESULTS 2
// that ParseResults writes.
VTFResultBlock* Results(ParserFixture& f, int id = 2) {
    return static_cast<VTFResultBlock*>(f.parser->FindBlock(8, id));
}

// A node block of three nodes and, after it, the result block's body; the
// quick scan off when `checked`.
bool ParseResults(ParserFixture& f, const std::string& body, bool checked) {
    // The node block has ID 1 and three nodes. A mapping of #1 therefore resolves against it, and
    // the body goes straight after the *RESULTS 2 header.
    f.path = f.File("results.vtf");
    vorntest::WriteFile(f.path, "*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n*RESULTS 2\n" + body);
    f.parser->SetFileName(VTString(f.path.c_str()));
    // With checked set to true, the quick scan is off, so ParseFile resolves references to other
    // blocks. With it false, the scan stays on, which is how the PER_ELEMENT_NODE #5 case below
    // parses in a file that has no block 5.
    f.parser->SetQuickScan(!checked);
    return f.parser->ParseFile(nullptr);
}

// A step block over a list of step numbers.
class NumberedSteps : public VTFStepBlockBase {
public:
    // Stores the steps in the order given, with a null parser and block ID 1. Every list the tests
    // pass is in ascending order, and the insert-position expectations rely on that.
    explicit NumberedSteps(const std::vector<int>& numbers) : VTFStepBlockBase(nullptr, 1) {
        for (int n : numbers) {
            VTFStepHead step;
            step.m_iStepNumber = n;
            m_steps.push_back(step);
        }
    }
    // The read, write and free overrides refuse or do nothing. Only the step storage is exercised,
    // through the base class's searches.
    bool ParseBlock() override { return false; }
    bool ReadBlock() override { return false; }
    bool WriteBlock() override { return false; }
    int GetNumItems() override { return GetNumSteps(); }
    void FreeBlock() override {}
    int GetNumSteps() const override { return static_cast<int>(m_steps.size()); }
    // Both overloads return pointers into m_steps. The vector is never resized after the
    // constructor, so those pointers stay valid for the block's life.
    const VTFStepHead* GetStep(int index) const override { return &m_steps[static_cast<size_t>(index)]; }
    VTFStepHead* GetStep(int index) override { return &m_steps[static_cast<size_t>(index)]; }

private:
    std::vector<VTFStepHead> m_steps;
};

}  // namespace vtfresulttest

using namespace vtfresulttest;

// FindStep gives the index of an exact match and -1 otherwise. With {10, 20, 30}, the number 20
// gives 1. The numbers 15 (between two steps), 1 (below all) and 40 (above all) give -1, as does
// any number in an empty block.
TEST(VTFStepBlockBase, FindStep) {
    struct Case {
        std::vector<int> steps;
        int number;
        int index;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, 1}, {{1, 2, 3}, 3, 2}, {{1, 2, 3}, 4, -1}, {{10, 20, 30}, 20, 1},
        {{10, 20, 30}, 40, -1}, {{10, 20, 30}, 15, -1}, {{10, 20, 30}, 1, -1}, {{}, 1, -1},
    };
    for (const Case& c : cases) {
        NumberedSteps block(c.steps);
        EXPECT_EQ(block.FindStep(c.number), c.index) << c.number;
        VTFStepHead* step = block.GetStepByNumber(c.number);
        // GetStepByNumber must agree with FindStep: null where FindStep gives -1, and otherwise
        // the step holding that very number.
        EXPECT_EQ(step ? step->m_iStepNumber : -1, c.index < 0 ? -1 : c.number);
    }
}

// Insert positions in {10, 20}: 5 gives 0 and 15 gives 1. A number equal to a step goes after it,
// so 10 gives 1 and 20 gives 2, while 25 gives 2 and appends.
TEST(VTFStepBlockBase, InsertPositionsAndNumbers) {
    NumberedSteps block({10, 20});
    for (const auto& c : std::vector<std::pair<int, int>>{{15, 1}, {20, 2}, {5, 0}, {25, 2}, {10, 1}})
        EXPECT_EQ(block.FindStepInsertPos(c.first), c.second) << c.first;
    EXPECT_EQ(block.GetLastStepNumber(), 20);
    // GetStepNumbers appends rather than replaces: the 1 already in the array stays first, giving
    // {1, 10, 20}.
    VTIntArray numbers;
    numbers.Add(1);
    block.GetStepNumbers(numbers);
    EXPECT_EQ(std::vector<int>(numbers.GetData(), numbers.GetData() + numbers.GetNumItems()),
              std::vector<int>({1, 10, 20}));

    // An empty block reports -1 as its last step number, and every number inserts at position 0,
    // negatives included.
    NumberedSteps empty({});
    EXPECT_EQ(empty.GetLastStepNumber(), -1);
    for (int n : {-1, 0, 1, 100}) EXPECT_EQ(empty.FindStepInsertPos(n), 0);
}

// The value count of each data line, with the dimension and flag known
// where the line stands.
TEST(VTFResultBlock, DataLinesAgainstDimensionAndIDs) {
    struct Case {
        const char* body;
        bool parses;
        const char* message;
    };
    // With %WITH_ID, a line holds an ID and then dimension values: "7 1 2 3" is ID 7 plus one
    // 3-vector, while "1 2 3" is one value short. Without IDs, a line holds exactly dimension
    // values, checked against the dimension in force where the line stands. In the third case,
    // "1.5" is read while the dimension is still 1 and "1 2 3" after %DIMENSION 3. The fourth
    // case's "1 2 3" comes before that directive and fails.
    const Case cases[] = {
        {"%WITH_ID\n%DIMENSION 3\n%PER_NODE #1\n7 1 2 3\n", true, ""},
        {"%WITH_ID\n%DIMENSION 3\n%PER_NODE #1\n1 2 3\n", false, "must contain #dim + 1 values when using %WITH_ID"},
        {"%PER_NODE #1\n1.5\n%DIMENSION 3\n1 2 3\n", true, ""},
        {"%PER_NODE #1\n1 2 3\n%DIMENSION 3\n1 2 3\n", false, "must contain #dim values when using %NO_ID"},
        {"%DIMENSION 2\n", false, "Wrong number of dimensions. Only 1 and 3 accepted"},
        {"%PER_ELEMENT 4\n1.5\n", false, "No node block ID specified in %PER_ELEMENT. Missing #ID."},
        {"%PER_ELEMENT_FACE_NODE\n1.5\n", false, "No node block ID specified in %PER_ELEMENT_FACE_NODE. Missing #ID."},
        {"%PER_POLYGON_NODE\n1.5\n", false, "No node block ID specified in %PER_POLYGON_NODE. Missing #ID."},
        {"%PER_POLYGON_NODE #1\n1.5\n", false, "Resultsmapping %PER_POLYGON_NODE is not implemented."},
        {"%PER_NODES #1\n1.5\n", false, "Unknown Identifier found in block."},
    };
    // Every refused body must report error code 1200. Each message is matched as a substring of
    // the error text.
    for (const Case& c : cases) {
        ParserFixture f;
        EXPECT_EQ(ParseResults(f, c.body, true), c.parses) << c.body << f.ErrorText();
        if (!c.parses) {
            EXPECT_EQ(f.ErrorCode(), 1200);
            EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
        }
    }
    ParserFixture f;
    // The quick scan leaves the #5 reference unchecked, so the body parses although the file has
    // no block 5. Its two ID lines give two 3-vector results.
    ASSERT_TRUE(ParseResults(f, "%WITH_ID\n%DIMENSION 3\n%PER_ELEMENT_NODE #5\n7 1 2 3\n8 4 5 6\n", false))
        << f.ErrorText();
    VTFResultBlock* block = Results(f);
    EXPECT_EQ(block->GetDimension(), 3);
    EXPECT_EQ(block->GetNumResults(), 2);
    EXPECT_TRUE(block->HasIDs());
    // GetMapToBlock answers only for the block's own mapping. This block's mapping is
    // PER_ELEMENT_NODE, which these calls number 3, so 3 gives 5 and 0 gives -1.
    EXPECT_EQ(block->GetMapToBlock(3), 5);
    EXPECT_EQ(block->GetMapToBlock(0), -1);
}

TEST(VTFResultBlock, ResolveReferencesByMapping) {
    struct Case {
        const char* mapping;
        bool resolves;
    };
    // With the quick scan off, #1 names the node block and resolves, while #3 names nothing and
    // PER_ELEMENT #1 finds no element block. The test expects PER_ELEMENT_FACE #9 to parse all the
    // same. Each body is three one-value lines, one per node.
    for (const Case& c : {Case{"%PER_NODE #1", true}, Case{"%PER_NODE #3", false}, Case{"%PER_ELEMENT #1", false},
                          Case{"%PER_ELEMENT_FACE #9", true}}) {
        ParserFixture f;
        EXPECT_EQ(ParseResults(f, std::string(c.mapping) + "\n1\n2\n3\n", true), c.resolves) << c.mapping;
        if (!c.resolves) {
            EXPECT_NE(f.ErrorText().find("not found in file"), std::string::npos) << f.ErrorText();
        }
    }
}

// A block that cannot be read back is refused before anything is written.
TEST(VTFResultBlock, WritingRefusesWhatNoReaderAccepts) {
    struct Case {
        const char* name;
        int dimension;
        int mapTo;
        int mapping;
        int ids;
        const char* message;
    };
    // Each case breaks one rule. The last passes SetScalarValues, which accepts 2 IDs for 3
    // values, and is only caught when the block is written.
    const Case cases[] = {
        {"dimension 2", 2, 1, 0, 0, "Result has illegal dimension."},
        {"map-to -1", 1, -1, 0, 0, "No map to block ID (node or element) specified."},
        {"mapping -1", 1, 1, -1, 0, "Illegal result mapping -1."},
        {"mapping 6", 1, 1, 6, 0, "Illegal result mapping 6."},
        {"two IDs for three values", 1, 1, 0, 2, "Num IDs differs from num. results"},
    };
    for (const Case& c : cases) {
        // The refusal must happen in all three forms, each written into a fresh temporary folder.
        for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
            vorntest::TempDir folder;
            std::string message;
            const std::string file = WriteVTF(folder.File("refused.vtf"), form, [&](VTFParser& writer) {
                VTFResultBlock block(&writer, 2);
                block.SetDimension(c.dimension);
                block.SetMapToBlock(c.mapTo);
                block.SetMapping(c.mapping);
                VTFloatArray values;
                for (float v : {1.0f, 2.0f, 3.0f}) values.Set(values.GetNumItems(), v);
                VTIntArray ids;
                for (int i = 0; i < c.ids; ++i) ids.Add(i + 1);
                // The values are set under dimension 1 so SetScalarValues accepts them. The case's
                // dimension is then put back so WriteBlock meets the illegal one, for example 2 in
                // the first case.
                block.SetDimension(1);
                ASSERT_TRUE(block.SetScalarValues(values, c.ids ? &ids : nullptr));
                block.SetDimension(c.dimension);
                EXPECT_FALSE(block.WriteBlock()) << c.name;
                message = vtftest::BlockErrorText(block);
            });
            EXPECT_NE(message.find(c.message), std::string::npos) << c.name << message;
            // The file is only the form's bare file header, so the refusal came before any byte of
            // the block was written.
            EXPECT_EQ(file.size(), FileHeaderSize(form)) << c.name << FormName(form);
        }
    }
}

// Without IDs, a value's ID is its 1-based position. Of 4 values, ID 1 gives 0 and ID 4 gives 3,
// while 0, 5 and -3 lie outside and give -1.
TEST(VTFResultBlock, IndexOfIDWithoutIDsNumbersTheValues) {
    VTFParser parser(nullptr, VTString(""));
    VTFResultBlock block(&parser, 1);
    ASSERT_TRUE(block.Allocate(4, false, false));
    struct Case {
        int id;
        int index;
    };
    for (const Case& c : {Case{1, 0}, Case{4, 3}, Case{0, -1}, Case{5, -1}, Case{-3, -1}})
        EXPECT_EQ(block.GetIndexOfID(c.id), c.index) << c.id;
    VTFResultBlock withIDs(&parser, 2);
    ASSERT_TRUE(withIDs.Allocate(3, true, false));
    // IDs 30, 20 and 10 go to indices 0, 1 and 2. Index 3 lies past the three allocated values and
    // is refused.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(withIDs.SetScalarValue(i, 0.5f * i, 30 - 10 * i));
    EXPECT_FALSE(withIDs.SetScalarValue(3, 1.0f, 5));
    EXPECT_FALSE(withIDs.SetVectorValue(0, VTVector(1, 2, 3), 5));
    for (const Case& c : {Case{30, 0}, Case{10, 2}, Case{20, 1}, Case{1, -1}}) EXPECT_EQ(withIDs.GetIndexOfID(c.id), c.index);
    // A changed ID is found at once.
    ASSERT_TRUE(withIDs.SetScalarValue(0, 9.0f, 40));
    EXPECT_EQ(withIDs.GetIndexOfID(40), 0);
    // Once index 0 carries ID 40, the old ID 30 is gone from the lookup.
    EXPECT_EQ(withIDs.GetIndexOfID(30), -1);
}

// Written in every form and parsed back to the same header content.
TEST(VTFResultBlock, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        for (int dimension : {1, 3}) {
            SCOPED_TRACE(std::string(FormName(form)) + " dimension " + std::to_string(dimension));
            ParserFixture f;
            int writtenSize = 0;
            const std::string file = WriteVTF(f.File("round.vtf"), form, [&](VTFParser& writer) {
                VTFResultBlock block(&writer, 2);
                block.SetDimension(dimension);
                block.SetMapToBlock(5);
                // Dimension 1 pairs PER_ELEMENT with three IDs, and dimension 3 pairs
                // PER_ELEMENT_FACE with two vectors and no IDs. So the ID flag and the result
                // count read back differ by dimension.
                block.SetMapping(dimension == 1 ? VTFResultBlock::PER_ELEMENT : VTFResultBlock::PER_ELEMENT_FACE);
                VTIntArray ids;
                for (int id : {10, 20, 30}) ids.Add(id);
                if (dimension == 1) {
                    VTFloatArray values;
                    for (float v : {1.5f, -2.0f, 0.1f}) values.Set(values.GetNumItems(), v);
                    ASSERT_TRUE(block.SetScalarValues(values, &ids));
                } else {
                    VTVectorArray values;
                    values.Set(0, VTVector(1, 2, 3));
                    values.Set(1, VTVector(4, 5, 6));
                    ASSERT_TRUE(block.SetVectorValues(values, nullptr));
                }
                ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
                writtenSize = block.GetDataSize();
            });
            if (form == BINARY_FORM) {
                // In binary, both data sections take 24 bytes: three ID-value pairs of 4 + 4
                // bytes, or two vectors of three 4-byte floats.
                EXPECT_EQ(writtenSize, dimension == 1 ? 24 : 24);
            }
            ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
            VTFResultBlock* block = Results(f);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->GetDimension(), dimension);
            EXPECT_EQ(block->GetNumResults(), dimension == 1 ? 3 : 2);
            EXPECT_EQ(block->HasIDs(), dimension == 1);
            // PER_ELEMENT reads back as mapping 1 and PER_ELEMENT_FACE as 4. GetMapToBlock of the
            // block's own mapping gives back the 5 that was set.
            EXPECT_EQ(block->GetMapping(), dimension == 1 ? 1 : 4);
            EXPECT_EQ(block->GetMapToBlock(block->GetMapping()), 5);
            // The data size is compared only for the two binary forms, against what the writer
            // reported.
            if (form != ASCII_FORM) {
                EXPECT_EQ(block->GetDataSize(), writtenSize);
            }
            // After the first pass, ReadBlock must still load the values in every form and
            // dimension.
            EXPECT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        }
    }
}

// The binary scalar result block against the layout packed by Python's struct.
TEST(VTFBlockLayout, ScalarResultBlockBytes) {
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        vorntest::TempDir folder;
        const std::string file = WriteVTF(folder.File("layout.vtf"), form, [&](VTFParser& writer) {
            VTFResultBlock block(&writer, 3);
            block.SetMapToBlock(12);
            block.SetMapping(VTFResultBlock::PER_ELEMENT);
            VTFloatArray values;
            VTIntArray ids;
            for (float v : {1.5f, -2.25f, 8.0f}) values.Set(values.GetNumItems(), v);
            for (int id : {10, 20, 30}) ids.Add(id);
            ASSERT_TRUE(block.SetScalarValues(values, &ids));
            ASSERT_TRUE(block.WriteBlock());
        });
        const bool compressed = form == COMPRESSED_FORM;
        // After block type 1009 and ID 3, the header size 28 counts seven 4-byte fields: itself,
        // the data size and the five after them. The uncompressed data size 24 is three ID-value
        // pairs of 8 bytes. The compressed form puts one more int, -1, before the pairs, so its
        // data size reads 28. Both end with -999.
        const std::string expected =
            compressed ? PythonPack(folder, "<iiiiiiiii" "i" "ififif" "i",
                                    "1009, 3, 28, 28, 1, 12, 1, 1, 3, -1, 10, 1.5, 20, -2.25, 30, 8.0, -999")
                       : PythonPack(folder, "<iiiiiiiii" "ififif" "i",
                                    "1009, 3, 28, 24, 1, 12, 1, 1, 3, 10, 1.5, 20, -2.25, 30, 8.0, -999");
        // The block must be all that follows the file header. The size is checked first, so a
        // mismatch shows as a length before the bytes are compared.
        ASSERT_EQ(file.size(), FileHeaderSize(form) + expected.size()) << FormName(form);
        EXPECT_EQ(file.substr(FileHeaderSize(form)), expected) << FormName(form);
    }
}
