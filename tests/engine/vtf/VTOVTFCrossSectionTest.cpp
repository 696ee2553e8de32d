// The cross-sections block: first pass, loading and writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfcrosstest {

// Returns what FindBlock gives for type 27 and the given ID, cast to the cross-sections class; the
// tests assert the result is not null before they use it.
VTFCrossections* SectionsOf(ParserFixture& f, int id = 1) {
    return static_cast<VTFCrossections*>(f.parser->FindBlock(27, id));
}

// Copies a section's parameters into a vector so whole lists can be compared with EXPECT_EQ; a
// section without parameters gives an empty vector.
std::vector<float> Parameters(const VTFCrossections& block, int i) {
    const VTFloatArray& p = block.GetParameters(i);
    return std::vector<float>(p.GetData(), p.GetData() + p.GetNumItems());
}

// Writes the body after a fixed text header that opens one cross-sections block with ID 1, points
// the fixture's parser at that file and runs the first pass. The cases below show that the
// value-count checks on parameter lines run only when quick scan is off.
bool ParseSections(ParserFixture& f, const std::string& body, bool quickScan = true) {
    f.path = f.File("sections.vtf");
    vorntest::WriteFile(f.path, "*VTF-1.00\n*CROSSECTIONS 1\n" + body);
    f.parser->SetFileName(VTString(f.path.c_str()));
    f.parser->SetQuickScan(quickScan);
    return f.parser->ParseFile(nullptr);
}

}  // namespace vtfcrosstest

using namespace vtfcrosstest;

// Keywords match in any letter case. A numeric line after %TYPE belongs to that section, and a
// %TYPE with no line after it still counts as a section. T reads back as NONE, and none of this
// logs a message.
TEST(VTFCrossections, TypeKeywords) {
    ParserFixture f;
    ASSERT_TRUE(ParseSections(f, "%TYPE pipe\n1 2\n%TYPE T\n1 2 3\n%TYPE unsymmetric_i\n%TYPE cone\n")) << f.ErrorText();
    VTFCrossections* block = SectionsOf(f);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumItems(), 4);
    EXPECT_EQ(block->GetType(0), VTFCrossections::PIPE);
    EXPECT_EQ(block->GetType(1), VTFCrossections::NONE);
    EXPECT_EQ(block->GetType(2), VTFCrossections::UNSYMMETRIC_I);
    EXPECT_EQ(block->GetType(3), VTFCrossections::CONE);
    EXPECT_TRUE(f.Messages().messages.empty());
}

// Each case holds the body, the quick-scan setting, whether the first pass succeeds and the text
// its error must contain.
TEST(VTFCrossections, ParameterLineChecks) {
    struct Case {
        const char* body;
        bool quickScan;
        bool parses;
        const char* message;
    };
    // Values may be separated by spaces or commas. A parameter line before any %TYPE fails even in
    // quick scan. BAR needs four values and IORH seven on the first line, while T accepts three.
    // Nine eccentricity values after a complete BAR line are accepted.
    const Case cases[] = {
        {"1 2 3\n%TYPE BAR\n", true, false, "No %TYPE identifier in block"},
        {"%TYPE IORH\n1 2 3 4 5 6\n", false, false, "Error in IORH cross section. \n7 values must be provided on the first line."},
        {"%TYPE IORH\n1 2 3 4 5 6\n", true, true, ""},
        {"%TYPE IORH\n1,2,3,4,5,6,7\n", false, true, ""},
        {"%TYPE BAR\n1 2 3\n", false, false, "Error in BAR cross section. \n4 values must be provided on the first line."},
        {"%TYPE T\n1 2 3\n", false, true, ""},
        {"%TYPE BAR\n1 2 3 4\n%ECCENTRICITIES\n1 2 3 4 5 6 7 8 9\n", false, true, ""},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        // Each case gets a fresh fixture, so an error from one body cannot carry over into the
        // next.
        EXPECT_EQ(ParseSections(f, c.body, c.quickScan), c.parses) << c.body << f.ErrorText();
        if (!c.parses) {
            EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
        }
    }
    // An unknown identifier is only a warning: the parse still succeeds and the parameter line
    // after it is still read.
    ParserFixture f;
    ASSERT_TRUE(ParseSections(f, "%TYPE BAR\n%WIDTH 3\n1 2 3 4\n"));
    EXPECT_TRUE(f.Messages().Has(VTInfoHandler::WARNING, "Unknown identifier found in cross section result block."));
}

// The block is loaded, checked and freed twice, which shows that FreeBlock leaves the block ready
// for ReadBlock to load the same values again.
TEST(VTFCrossections, TextLoadAndReloadAfterFree) {
    ParserFixture f;
    ASSERT_TRUE(ParseSections(f, "%TYPE BOX\n1 2 3 4 5 6\n%ECCENTRICITIES\n1 2 3\n%CENTER_YZ\n0.5 -0.5\n"
                                 "%TYPE PIPE\n7, 8\n"))
        << f.ErrorText();
    VTFCrossections* block = SectionsOf(f);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(Parameters(*block, 0), std::vector<float>({1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(Parameters(*block, 1), std::vector<float>({7, 8}));
        EXPECT_EQ(block->GetEccentricity(0, 0), VTVector(1, 2, 3));
        // The first argument picks one of the three vectors and the second picks the section. Only
        // three eccentricity values were given, so the second vector of section 0 stays zero.
        EXPECT_EQ(block->GetEccentricity(1, 0), VTVector(0, 0, 0));
        // The two values after %CENTER_YZ become the Y and Z offsets of the section they follow.
        EXPECT_FLOAT_EQ(block->GetOffsetY(0), 0.5f);
        EXPECT_FLOAT_EQ(block->GetOffsetZ(0), -0.5f);
        block->FreeBlock();
        EXPECT_FALSE(block->IsLoaded());
    }
}

// The lines of a first section without a parameter line belong to it.
TEST(VTFCrossections, FirstSectionWithoutParameters) {
    ParserFixture f;
    ASSERT_TRUE(ParseSections(f, "%TYPE NONE\n%ECCENTRICITIES\n1 2 3\n%CENTER_YZ\n4 5\n%TYPE BAR\n1 2 3 4\n"));
    VTFCrossections* block = SectionsOf(f);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // A NONE section takes no parameter line, so its list is empty, yet the eccentricities and
    // offsets that follow its %TYPE are kept for it.
    EXPECT_TRUE(Parameters(*block, 0).empty());
    EXPECT_EQ(block->GetEccentricity(0, 0), VTVector(1, 2, 3));
    EXPECT_FLOAT_EQ(block->GetOffsetY(0), 4.0f);
    EXPECT_FLOAT_EQ(block->GetOffsetZ(0), 5.0f);
    EXPECT_EQ(Parameters(*block, 1), std::vector<float>({1, 2, 3, 4}));
}

TEST(VTFCrossections, SecondEccentricityOnly) {
    const float zero[3] = {0, 0, 0};
    const float second[3] = {1.5f, 2, 3};
    for (Form form : {ASCII_FORM, BINARY_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        // WriteVTF runs the lambda against a writer of the given form and returns the file's
        // contents; an ASSERT inside the lambda leaves only the lambda.
        const std::string file = WriteVTF(f.File("ecc.vtf"), form, [&](VTFParser& writer) {
            VTFCrossections block(&writer, 1);
            ASSERT_TRUE(block.SetNumSections(1));
            block.SetType(VTFCrossections::CHANNEL, 0);
            block.SetEccentricities(zero, second, zero, 0);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        // In text, the eccentricity line ends after the second vector, and the all-zero third
        // vector is not written.
        if (form == ASCII_FORM) {
            EXPECT_NE(file.find("%TYPE CHANNEL\n%ECCENTRICITIES\n0 0 0 1.5 2 3\n"), std::string::npos) << file;
        } else {
            // Record: size 20, type 5, no parameters, count 2, no offsets; then
            // all three vectors.
            const std::string expected = vtftest::BinaryFile()
                                             .Int(20).Int(5).Int(0).Int(2).Int(0)
                                             .Float(0).Float(0).Float(0).Float(1.5f).Float(2).Float(3)
                                             .Float(0).Float(0).Float(0)
                                             .Get();
            // The record is searched for rather than compared, because it sits after the file and
            // block headers.
            EXPECT_NE(file.find(expected), std::string::npos);
        }
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTFCrossections* block = SectionsOf(f);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        EXPECT_EQ(block->GetType(0), VTFCrossections::CHANNEL);
        EXPECT_EQ(block->GetEccentricity(1, 0), VTVector(1.5f, 2, 3));
    }
}

TEST(VTFCrossections, BinaryRecords) {
    // A 12-byte record without eccentricities and offsets, a code outside the
    // table, and a record with its offsets.
    vtftest::BinaryFile data;
    data.Int(12).Int(6).Int(2).Float(1).Float(2);
    data.Int(20).Int(12).Int(0).Int(0).Int(1).Float(3).Float(4);
    vtftest::BinaryFile file;
    // The block's header field holds the section count, 2, and the last argument is its data
    // section.
    file.Header().Block(1028, 1, vtftest::BinaryFile().Int(2).Get(), data.Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFCrossections* block = SectionsOf(f);
    EXPECT_EQ(block->GetNumItems(), 2);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    // The first record reads back as BAR with parameters 1 and 2, and its eccentricity and offsets
    // are zero. The second record's code is outside the table, so it reads as NONE, yet it keeps
    // its offsets 3 and 4.
    EXPECT_EQ(block->GetType(0), VTFCrossections::BAR);
    EXPECT_EQ(Parameters(*block, 0), std::vector<float>({1, 2}));
    EXPECT_EQ(block->GetEccentricity(0, 0), VTVector(0, 0, 0));
    EXPECT_FLOAT_EQ(block->GetOffsetY(0), 0.0f);
    EXPECT_EQ(block->GetType(1), VTFCrossections::NONE);
    EXPECT_FLOAT_EQ(block->GetOffsetY(1), 3.0f);
    EXPECT_FLOAT_EQ(block->GetOffsetZ(1), 4.0f);

    // Counts the data section cannot hold fail before anything is sized;
    // a failed load keeps nothing.
    struct Case {
        int sections;
        std::string data;
        bool parses;
    };
    // A count of a billion or a negative count fails the first pass. A huge parameter count, a
    // record size too small for its fields, and a second record claiming five parameters with one
    // float behind it all pass the first pass but must fail ReadBlock.
    const Case cases[] = {
        {1000000000, vtftest::BinaryFile().Int(12).Int(6).Int(0).Get(), false},
        {-1, "", false},
        {1, vtftest::BinaryFile().Int(12).Int(6).Int(2000000000).Float(1).Get(), true},
        {1, vtftest::BinaryFile().Int(8).Int(6).Int(0).Get(), true},
        {2, vtftest::BinaryFile().Int(12).Int(6).Int(1).Float(7).Int(12).Int(6).Int(5).Float(1).Get(), true},
    };
    for (const Case& c : cases) {
        vtftest::BinaryFile broken;
        broken.Header().Block(1028, 1, vtftest::BinaryFile().Int(c.sections).Get(), c.data);
        ParserFixture g;
        EXPECT_EQ(g.Parse(broken.Get()), c.parses) << c.sections << g.ErrorText();
        // Only blocks that the first pass accepted can be loaded.
        if (!c.parses) continue;
        VTFCrossections* sections = SectionsOf(g);
        EXPECT_FALSE(sections->ReadBlock());
        EXPECT_FALSE(sections->IsLoaded());
        // After a failed load every section's parameter list is empty, so nothing of the partly
        // read data is kept.
        for (int i = 0; i < sections->GetNumSections(); ++i) EXPECT_TRUE(Parameters(*sections, i).empty());
    }
}

TEST(VTFCrossections, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const float first[3] = {0.123456789f, 2, 3};
        const float third[3] = {7, 8, 9};
        const float zero[3] = {0, 0, 0};
        const std::string file = WriteVTF(f.File("round.vtf"), form, [&](VTFParser& writer) {
            VTFCrossections block(&writer, 1);
            ASSERT_TRUE(block.SetNumSections(3));
            VTFloatArray values;
            // Setting at index GetNumItems appends, which builds the seven IORH values in order.
            for (float v : {0.1234567f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f}) values.Set(values.GetNumItems(), v);
            block.SetType(VTFCrossections::IORH, 0);
            ASSERT_TRUE(block.SetParameters(values, 0));
            block.SetEccentricities(first, zero, third, 0);
            block.SetOffsets(0.25f, 1e-3f, 0);
            // Truncate(2) keeps the first two values, so the CONE section gets 0.1234567 and 2.5.
            values.Truncate(2);
            block.SetType(VTFCrossections::CONE, 1);
            ASSERT_TRUE(block.SetParameters(values, 1));
            // The third section gets a type only, and its empty parameter list must survive the
            // round trip.
            block.SetType(VTFCrossections::NONE, 2);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTFCrossections* block = SectionsOf(f);
        EXPECT_EQ(block->GetNumItems(), 3);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        // After loading, the section count must match the item count seen in the first pass.
        ASSERT_EQ(block->GetNumSections(), 3);
        EXPECT_EQ(block->GetType(0), VTFCrossections::IORH);
        EXPECT_EQ(block->GetType(1), VTFCrossections::CONE);
        EXPECT_EQ(block->GetType(2), VTFCrossections::NONE);
        // The text form rounds 0.1234567 to 0.123457, while the binary and compressed forms give
        // the float back unchanged.
        const float p0 = form == ASCII_FORM ? 0.123457f : 0.1234567f;
        EXPECT_EQ(Parameters(*block, 0), std::vector<float>({p0, 2.5f, 3, 4, 5, 6, 7}));
        EXPECT_EQ(Parameters(*block, 1), std::vector<float>({p0, 2.5f}));
        EXPECT_TRUE(Parameters(*block, 2).empty());
        EXPECT_FLOAT_EQ(block->GetEccentricity(0, 0).x, Expected(form, first[0]));
        EXPECT_EQ(block->GetEccentricity(2, 0), VTVector(7, 8, 9));
        EXPECT_FLOAT_EQ(block->GetOffsetY(0), 0.25f);
        EXPECT_FLOAT_EQ(block->GetOffsetZ(0), 1e-3f);
    }
}
