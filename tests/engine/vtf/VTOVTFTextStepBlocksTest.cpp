// The colour, material, description, viewpoint and DArire command blocks:
// their first passes, readers and writers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTFTestFiles.h"
#include "VTOVTFBlocks.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace textstepblockstest {

enum { COLORS = 2, MATERIALS = 3, DESCRIPTION = 4, VIEWPOINTS = 13, COMMANDS = 14 };

// dynamic_cast turns both a missing block (a null from FindBlock) and a block of another class
// into nullptr, so one ASSERT_NE catches either case.
template <class Block>
Block* FindBlockOf(ParserFixture& f, int type, int id = 1) {
    return dynamic_cast<Block*>(f.parser->FindBlock(type, id));
}

// Error messages are matched as substrings, so any extra text the parser adds around them does not
// matter.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Copies the block's flat r, g, b floats into a vector, taking as many floats as the array
// reports; two colours give six floats.
std::vector<float> Colors(const VTFColorBlock& block) {
    const VTFloatArray& rgb = block.GetColors();
    return std::vector<float>(rgb.GetData(), rgb.GetData() + rgb.GetNumItems());
}

// A binary viewpoint step: number, name, time and the nine values base, base + 1, ...
void ViewpointStep(BinaryFile& payload, int number, const std::string& name, float time, float base) {
    // Fields go in the order integer step number, name in an 80-character text field, time, then
    // the nine vector values; base 10 gives the values 10 through 18.
    payload.Int(number).Text80(name).Float(time);
    for (int v = 0; v < 9; ++v) payload.Float(base + float(v));
}

// Builds the text form of one step's three vectors, three values a line, with the same values
// ViewpointStep writes; base 1 gives lines holding 1 2 3, 4 5 6 and 7 8 9, each number printed by
// std::to_string with six decimals.
std::string NineLines(float base) {
    std::string text;
    for (int v = 0; v < 3; ++v)
        text += std::to_string(base + 3 * v) + " " + std::to_string(base + 3 * v + 1) + " " +
                std::to_string(base + 3 * v + 2) + "\n";
    return text;
}

}  // namespace textstepblockstest

using namespace textstepblockstest;

// ---------------------------------------------------------------------------
// *COLORS
// ---------------------------------------------------------------------------

TEST(VTFColorBlock, ComponentsAreBytesUnlessToldOtherwiseAndAreClamped) {
    // body is the text after the "*COLORS 1" line, withIDs is the expected HasIDs result, rgb
    // holds the expected components scaled to [0, 1], and ids holds the expected IDs in line
    // order.
    struct Case {
        const char* body;
        bool withIDs;
        std::vector<float> rgb;
        std::vector<int> ids;
    };
    const Case cases[] = {
        // No directive: bytes 0..255.
        {"255 128 0\n0 0 255\n", false, {1.0f, 128.0f / 255.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {}},
        {"%BYTE_COLORS\n%WITH_ID\n7 255 128 0\n", true, {1.0f, 128.0f / 255.0f, 0.0f}, {7}},
        // Floats are clamped to [0, 1].
        {"%FLOAT_COLORS\n1.7 0.25 -0.5\n", false, {1.0f, 0.25f, 0.0f}, {}},
        // Bytes above 255 clamp too.
        {"510 51 0\n", false, {1.0f, 0.2f, 0.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ParserFixture f;
        f.parser->SetQuickScan(false);
        // A second *COLORS block follows each body, so block 1 ends at the next '*' line and block
        // 2 shows that none of block 1's lines reached it.
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*COLORS 1\n") + c.body + "*COLORS 2\n1 2 3\n")) << f.ErrorText();
        auto* block = FindBlockOf<VTFColorBlock>(f, COLORS);
        ASSERT_NE(block, nullptr);
        // The first pass counts colours, so the item count is the float count divided by three.
        EXPECT_EQ(block->GetNumItems(), int(c.rgb.size() / 3));
        EXPECT_EQ(block->HasIDs(), c.withIDs);
        // The component values are checked only after ReadBlock has loaded them.
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        const std::vector<float> rgb = Colors(*block);
        ASSERT_EQ(rgb.size(), c.rgb.size());
        // The 1e-6 tolerance absorbs the rounding in ratios such as 128 / 255.
        for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(rgb[i], c.rgb[i], 1e-6) << i;
        EXPECT_NEAR(rgb.size() > 1 ? rgb[1] : 0.0f, c.rgb.size() > 1 ? c.rgb[1] : 0.0f, 1e-6);
        // IDs are compared in line order; only the %WITH_ID case has any.
        for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(block->GetIDs()[int(i)], c.ids[i]);
        // The next block is untouched.
        auto* next = FindBlockOf<VTFColorBlock>(f, COLORS, 2);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetNumItems(), 1);
    }
    // 128 / 255 is about 0.502.
    EXPECT_NEAR(128.0f / 255.0f, 0.502f, 1e-3);
}

// Each body is wrong in a way the first pass already sees, so Parse itself fails.
TEST(VTFColorBlock, WrongLinesFailTheFirstPass) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"%RGB\n1 2 3\n", "Unknown Identifier found in block."},
        {"%WITH_ID\n1 2 3\n", "Each line must contain an ID and 3 values"},
        {"1 2\n", "Each line must contain 3 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ParserFixture f;
        f.parser->SetQuickScan(false);
        EXPECT_FALSE(f.Parse(std::string("*VTF-1.00\n*COLORS 1\n") + c.body));
        EXPECT_TRUE(Contains(f.ErrorText(), c.message)) << f.ErrorText();
    }
}

TEST(VTFColorBlock, WrittenColoursReadBackAndOnlyInTheTextForm) {
    // Both the byte and the float output modes are written and read back.
    for (bool bytes : {true, false}) {
        SCOPED_TRACE(bytes ? "bytes" : "floats");
        ParserFixture f;
        const std::string path = f.File("c.vtf");
        const float rgb[6] = {1.0f, 0.5f, 0.0f, 0.25f, 0.75f, 1.0f};
        const int ids[2] = {4, 9};
        WriteVTF(path, ASCII_FORM, [&](VTFParser& writer) {
            // A block with no colours set has nothing to write, so WriteBlock fails.
            VTFColorBlock empty(&writer, 2);
            EXPECT_FALSE(empty.WriteBlock());
            VTFColorBlock block(&writer, 3);
            // The arguments are the colours, the colour count 2, the IDs and the flag choosing
            // byte output.
            ASSERT_TRUE(block.SetColors(rgb, 2, ids, bytes));
            EXPECT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        f.parser->SetQuickScan(false);
        f.parser->SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(f.parser->ParseFile(nullptr)) << f.ErrorText();
        auto* block = FindBlockOf<VTFColorBlock>(f, COLORS, 3);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->ReadBlock());
        const std::vector<float> back = Colors(*block);
        ASSERT_EQ(back.size(), 6u);
        // In byte mode each component is stored to a 1/255 step; the 0.6 / 255 tolerance is a
        // little over half a step, so it holds only if values are rounded to the nearest step
        // (0.25 * 255 = 63.75 goes to 64, off by 0.25 / 255).
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[size_t(i)], rgb[i], bytes ? 0.6f / 255.0f : 1e-6f) << i;
        // The second colour keeps its ID 9 through the round trip.
        EXPECT_EQ(block->GetIDs()[1], 9);
    }
    ParserFixture g;
    // The same colour block set up for the binary form refuses to write.
    WriteVTF(g.File("b.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFColorBlock block(&writer, 1);
        const float rgb[3] = {0, 0, 0};
        ASSERT_TRUE(block.SetColors(rgb, 1, nullptr, true));
        EXPECT_FALSE(block.WriteBlock());
    });
}

// ---------------------------------------------------------------------------
// *MATERIALS
// ---------------------------------------------------------------------------

TEST(VTFMaterialBlock, OnlyTheGivenValuesChange) {
    ParserFixture f;
    // Block 1 sets only %ALPHA; block 2 sets %DIFFUSE twice, with %SHININESS between the two.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*MATERIALS 1\n%ALPHA 0.5\n*MATERIALS 2\n%DIFFUSE 1 0 0\n%SHININESS 40\n"
                        "%DIFFUSE 0 1 0\n"))
        << f.ErrorText();
    auto* block = FindBlockOf<VTFMaterialBlock>(f, MATERIALS);
    ASSERT_NE(block, nullptr);
    // The values are already known after the first pass, before any ReadBlock.
    EXPECT_FLOAT_EQ(block->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(block->GetShininess(), 0.0f);
    // Unset colours keep their defaults, 0.2 for index 0, 0.8 for index 1 and zero for indices 2
    // and 3, which is the order ambient, diffuse, specular, emissive in which WritesWhatItParsed
    // finds them written.
    const float defaults[4][3] = {{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}, {0, 0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(block->GetColor(c)[k], defaults[c][k]) << c << k;
    // A material block counts as one item, whatever directives it holds.
    EXPECT_EQ(block->GetNumItems(), 1);
    EXPECT_TRUE(block->ReadBlock());
    EXPECT_TRUE(block->IsLoaded());

    // Later directives overwrite earlier ones.
    auto* second = FindBlockOf<VTFMaterialBlock>(f, MATERIALS, 2);
    ASSERT_NE(second, nullptr);
    // The second %DIFFUSE 0 1 0 replaces the first 1 0 0 component by component.
    EXPECT_FLOAT_EQ(second->GetColor(VTFMaterialBlock::DIFFUSE)[0], 0.0f);
    EXPECT_FLOAT_EQ(second->GetColor(VTFMaterialBlock::DIFFUSE)[1], 1.0f);
    EXPECT_FLOAT_EQ(second->GetShininess(), 40.0f);
}

TEST(VTFMaterialBlock, WrongDirectivesFail) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"%SHININESS 1 2\n", "%SHININESS"},
        {"%ALPHA\n", "%ALPHA"},
        {"%AMBIENT 1 2\n", "Not 3 parameters to %AMBIENT section"},
        {"%EMISSIVE 1 2 3 4\n", "Not 3 parameters to %EMISSIVE section"},
        {"0.5 0.5 0.5\n", "Unknown Identifier found in block."},
        {"%COLOR 1 1 1\n", "Unknown Identifier found in block."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ParserFixture f;
        EXPECT_FALSE(f.Parse(std::string("*VTF-1.00\n*MATERIALS 1\n") + c.body));
        EXPECT_TRUE(Contains(f.ErrorText(), c.message)) << f.ErrorText();
    }
}

TEST(VTFMaterialBlock, WritesWhatItParsed) {
    ParserFixture f;
    WriteVTF(f.File("fresh.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        // A block that never went through a parse has no values and reports "Block not parsed".
        VTFMaterialBlock fresh(&writer, 1);
        EXPECT_FALSE(fresh.WriteBlock());
        EXPECT_TRUE(Contains(vtftest::BlockErrorText(fresh), "Block not parsed"));
    });
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*MATERIALS 5\n%SPECULAR 0.1 0.2 0.3\n%ALPHA 0.25\n"));
    const std::string path = f.File("w.vtf");
    // A second parser reads the file the fixture just parsed, so its block 5 holds parsed values,
    // and writes them to a new output file.
    VTFParser writer(nullptr, VTString(f.path.c_str()));
    ASSERT_TRUE(writer.ParseFile(nullptr));
    writer.SetOutputFileName(VTString(path.c_str()));
    ASSERT_TRUE(writer.CreateOutputFile(false, 0));
    auto* block = dynamic_cast<VTFMaterialBlock*>(writer.FindBlock(MATERIALS, 5));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->WriteBlock());
    ASSERT_TRUE(writer.CloseOutputFile());
    const std::string written = vorntest::ReadFile(path);
    // Every value is written, defaults included, in the fixed order ambient, diffuse, specular,
    // emissive, shininess, alpha, with numbers in short form such as 0.2 rather than six decimals.
    EXPECT_TRUE(Contains(written, "*MATERIALS 5\n%AMBIENT 0.2 0.2 0.2\n%DIFFUSE 0.8 0.8 0.8\n"
                                  "%SPECULAR 0.1 0.2 0.3\n%EMISSIVE 0 0 0\n%SHININESS 0\n%ALPHA 0.25\n"))
        << written;
}

// ---------------------------------------------------------------------------
// *DESCRIPTION
// ---------------------------------------------------------------------------

TEST(VTFDescriptionBlock, TextLinesBetweenBeginAndEnd) {
    ParserFixture f;
    // Block 1 mixes text with a comment line and an indented line; block 2 has nothing between
    // %BEGIN and %END.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DESCRIPTION 1\n%BEGIN\nfirst line\n# a comment\n  second\nthird\n%END\n"
                        "*DESCRIPTION 2\n%BEGIN\n%END\n"))
        << f.ErrorText();
    auto* block = FindBlockOf<VTFDescriptionBlock>(f, DESCRIPTION);
    ASSERT_NE(block, nullptr);
    // The comment line never reaches the block.
    EXPECT_STREQ(block->GetText().GetStr(), "first line\n  second\nthird\n");
    // The item count is the number of kept text lines, so the comment line is not counted.
    EXPECT_EQ(block->GetNumItems(), 3);
    EXPECT_TRUE(block->ReadBlock());
    EXPECT_STREQ(block->GetText().GetStr(), "first line\n  second\nthird\n");
    auto* empty = FindBlockOf<VTFDescriptionBlock>(f, DESCRIPTION, 2);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumItems(), 0);

    const struct {
        const char* body;
        const char* message;
    } failures[] = {
        {"%BEGIN\ntext\n*NODES 1\n", "No end of description block found. Missing %END"},
        {"%BEGIN\ntext\n", "No end of description block found. Missing %END"},
        {"text\n%END\n", "%BEGIN not found in *DESCRIPTION block"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.body);
        ParserFixture g;
        EXPECT_FALSE(g.Parse(std::string("*VTF-1.00\n*DESCRIPTION 1\n") + c.body));
        EXPECT_TRUE(Contains(g.ErrorText(), c.message)) << g.ErrorText();
    }
}

TEST(VTFDescriptionBlock, WrittenTextParsesAgain) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DESCRIPTION 3\n%BEGIN\nline one\nline two\n%END\n"));
    const std::string path = f.File("d.vtf");
    // A second parser reads the parsed file and writes block 3 to a new file, whose text is then
    // parsed from scratch to show the written form reads back to the same lines.
    VTFParser writer(nullptr, VTString(f.path.c_str()));
    ASSERT_TRUE(writer.ParseFile(nullptr));
    writer.SetOutputFileName(VTString(path.c_str()));
    ASSERT_TRUE(writer.CreateOutputFile(false, 0));
    auto* block = dynamic_cast<VTFDescriptionBlock*>(writer.FindBlock(DESCRIPTION, 3));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->WriteBlock());
    ASSERT_TRUE(writer.CloseOutputFile());

    ParserFixture g;
    ASSERT_TRUE(g.Parse(vorntest::ReadFile(path))) << g.ErrorText();
    auto* back = FindBlockOf<VTFDescriptionBlock>(g, DESCRIPTION, 3);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetText().GetStr(), "line one\nline two\n");
}

// ---------------------------------------------------------------------------
// *VIEWPOINTS
// ---------------------------------------------------------------------------

TEST(VTFViewpointBlock, TwoStepsReadBackInEveryForm) {
    // The same two steps, numbered 3 and 4, are built in the text form and in both binary forms,
    // and each must load identically.
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        std::string content;
        if (form == ASCII_FORM) {
            content = "*VTF-1.00\n*VIEWPOINTS 1\n%STEP 3\n%STEPNAME \"front\"\n%STEPTIME 0.5\n" + NineLines(1) +
                      "%STEP 4\n%STEPNAME \"back\"\n%STEPTIME 1.5\n" + NineLines(10);
        } else {
            BinaryFile file;
            // The compressed form gets its own header values and a framed block holding a
            // compressed section; the plain binary form stores the section as it is.
            file.Header(form == COMPRESSED_FORM ? 2 : 1, form == COMPRESSED_FORM ? 1 : 0);
            BinaryFile payload;
            ViewpointStep(payload, 3, "front", 0.5f, 1);
            ViewpointStep(payload, 4, "back", 1.5f, 10);
            // The block header holds the name in an 80-character field, padded with spaces here,
            // and the step count 2.
            const std::string header = BinaryFile().Text80("  views ").Int(2).Get();
            const std::string& section = payload.Get();
            if (form == COMPRESSED_FORM)
                file.FramedBlock(1014, 1, header, file.CompressedSection(section, int(section.size())));
            else
                file.Block(1014, 1, header, section);
            content = file.Get();
        }
        ParserFixture f;
        ASSERT_TRUE(f.Parse(content)) << f.ErrorText();
        auto* block = FindBlockOf<VTFViewpointBlock>(f, VIEWPOINTS);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetNumItems(), 2);
        if (form != ASCII_FORM) {
            // Only the binary forms carry a name here, and its surrounding spaces are trimmed, so
            // "  views " reads back as "views".
            EXPECT_STREQ(block->GetName().GetStr(), "views");
        }
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        ASSERT_EQ(block->GetNumLoadedSteps(), 2);
        EXPECT_EQ(block->GetStepNumber(0), 3);
        EXPECT_EQ(block->GetStepNumber(1), 4);
        EXPECT_STREQ(block->GetStepName(0).GetStr(), "front");
        EXPECT_STREQ(block->GetStepName(1).GetStr(), "back");
        EXPECT_FLOAT_EQ(block->GetStepTime(0), 0.5f);
        EXPECT_FLOAT_EQ(block->GetStepTime(1), 1.5f);
        const float base[2] = {1, 10};
        // Vector v of step s holds base + 3v, base + 3v + 1 and base + 3v + 2 in x, y and z; step
        // 1, vector 2 has x 16 and z 18.
        for (int s = 0; s < 2; ++s)
            for (int v = 0; v < 3; ++v) {
                const VTVector vector = block->GetStepVector(s, v);
                EXPECT_FLOAT_EQ(vector.x, base[s] + 3 * v) << s << v;
                EXPECT_FLOAT_EQ(vector.z, base[s] + 3 * v + 2) << s << v;
            }
        // Freed and read again.
        block->FreeBlock();
        EXPECT_EQ(block->GetNumLoadedSteps(), 0);
        ASSERT_TRUE(block->ReadBlock());
        EXPECT_EQ(block->GetNumLoadedSteps(), 2);
    }
}

TEST(VTFViewpointBlock, TextStepsMustHoldThreeVectors) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"%STEP 1\n1 2 3\n4 5 6\n%STEP 2\n1 2 3\n4 5 6\n7 8 9\n", "9 values (3 vectors) must be specified for each step."},
        {"%STEP 1\n1 2 3\n4 5 6\n", "9 values (3 vectors) must be specified for each step."},
        {"%STEP 1\n1 2 3\n4 5 6\n7 8 9\n1 2 3\n", "9 values (3 vectors) must be specified for each step."},
        {"%STEP 1\n1 2\n", "3 values must be specified on each line."},
        {"%STEP 1\n%EYE 1 2 3\n", "Illegal directive found."},
        // Vector lines before the only %STEP: nine values must follow it.
        {"1 2 3\n4 5 6\n7 8 9\n%STEP 1\n1 2 3\n", "9 values (3 vectors) must be specified for each step."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ParserFixture f;
        EXPECT_FALSE(f.Parse(std::string("*VTF-1.00\n*VIEWPOINTS 1\n") + c.body));
        EXPECT_TRUE(Contains(f.ErrorText(), c.message)) << f.ErrorText();
    }
}

TEST(VTFViewpointBlock, VectorsBeforeTheFirstStepStayInsideTheSteps) {
    // The first pass counts one step; the reader must not step past it.
    ParserFixture f;
    // The vectors before %STEP 7 hold 100 and up, and those after it start at 1.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*VIEWPOINTS 1\n" + NineLines(100) + "%STEP 7\n" + NineLines(1))) << f.ErrorText();
    auto* block = FindBlockOf<VTFViewpointBlock>(f, VIEWPOINTS);
    ASSERT_EQ(block->GetNumItems(), 1);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    ASSERT_EQ(block->GetNumLoadedSteps(), 1);
    EXPECT_EQ(block->GetStepNumber(0), 7);
    // x is 1, so step 7's vectors come from the lines after its %STEP and not from the 100s before
    // it.
    EXPECT_FLOAT_EQ(block->GetStepVector(0, 0).x, 1.0f);

    // Without any %STEP the block holds no step and reads without one.
    ParserFixture g;
    ASSERT_TRUE(g.Parse("*VTF-1.00\n*VIEWPOINTS 1\n" + NineLines(1))) << g.ErrorText();
    block = FindBlockOf<VTFViewpointBlock>(g, VIEWPOINTS);
    // Vector lines with no %STEP anywhere count no step and do not fail the parse.
    EXPECT_EQ(block->GetNumItems(), 0);
    EXPECT_TRUE(block->ReadBlock());
    EXPECT_EQ(block->GetNumLoadedSteps(), 0);
}

TEST(VTFViewpointBlock, BinaryStepCountsAreCheckedAgainstTheDataSection) {
    // 2^31 - 1 steps announced with 100 data bytes: the first pass fails.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        BinaryFile file;
        file.Header(compressed ? 2 : 1, compressed ? 1 : 0);
        // INT_MAX steps are announced against 100 zero bytes, in a framed block.
        file.FramedBlock(1014, 1, BinaryFile().Text80("v").Int(INT_MAX).Get(), std::string(100, '\0'));
        ParserFixture f;
        EXPECT_FALSE(f.Parse(file.Get()));
        EXPECT_TRUE(Contains(f.ErrorText(), "The step count 2147483647 is more than the data section holds."))
            << f.ErrorText();
        // A block whose first pass fails is not kept, so no blocks are counted at all.
        EXPECT_EQ(f.TotalBlocks(), 0);
    }
    // In a compressed file the count can only be held against the expanded
    // section when the block is read: it fails there, before the steps are
    // sized, and keeps nothing.
    BinaryFile file;
    file.Header(2, 1);
    BinaryFile payload;
    ViewpointStep(payload, 1, "one", 0, 0);
    // 1000 steps are announced, but the payload holds just one step.
    file.Block(1014, 1, BinaryFile().Text80("v").Int(1000).Get(), payload.Get());
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    auto* block = FindBlockOf<VTFViewpointBlock>(f, VIEWPOINTS);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->ReadBlock());
    EXPECT_TRUE(Contains(vtftest::BlockErrorText(*block), "The step count 1000 is more than the data section holds."))
        << vtftest::BlockErrorText(*block);
    // The failed read leaves the block unloaded with no steps, and the parser out of memory mode.
    EXPECT_FALSE(block->IsLoaded());
    EXPECT_EQ(block->GetNumLoadedSteps(), 0);
    EXPECT_FALSE(f.parser->IsMemoryMode());
}

// ---------------------------------------------------------------------------
// *DARIRECOMMANDS
// ---------------------------------------------------------------------------

TEST(VTFDArireCommandBlock, StepsNumbersAndTimes) {
    ParserFixture f;
    // Block 1 is a named startup block with two commands and no %STEP; block 2 has step 5 with one
    // command and step 6 with a time, a name and two commands.
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIRECOMMANDS 1\n%STARTUP\n%NAME \"cmds\"\nzoom all\nview iso\n"
                        "*DARIRECOMMANDS 2\n%STEP 5\nfirst\n%STEP 6\n%STEPTIME 2.5\n%STEPNAME \"six\"\nsecond\n"
                        "third\n"))
        << f.ErrorText();
    // Without %STEP: one step, number 1, time 0, with every line.
    auto* block = FindBlockOf<VTFDArireCommandBlock>(f, COMMANDS);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumItems(), 1);
    EXPECT_TRUE(block->IsStartup());
    // The name and the startup flag are known from the first pass.
    EXPECT_STREQ(block->GetName().GetStr(), "cmds");
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(block->GetStepNumber(0), 1);
    EXPECT_FLOAT_EQ(block->GetStepTime(0), 0.0f);
    ASSERT_EQ(block->GetStepCommands(0).size(), 2u);
    // Command lines are stored with their newlines.
    EXPECT_STREQ(block->GetStepCommands(0)[1].GetStr(), "view iso\n");

    // Starting with %STEP 5: step 5 has no time until %STEPTIME.
    auto* stepped = FindBlockOf<VTFDArireCommandBlock>(f, COMMANDS, 2);
    ASSERT_NE(stepped, nullptr);
    EXPECT_FALSE(stepped->IsStartup());
    EXPECT_EQ(stepped->GetNumItems(), 2);
    // The first pass records each step's command count, one for step 5 and two for step 6.
    EXPECT_EQ(stepped->GetCommandCounts(), std::vector<int>({1, 2}));
    ASSERT_TRUE(stepped->ReadBlock());
    EXPECT_EQ(stepped->GetStepNumber(0), 5);
    // A step with no %STEPTIME reads back a time of exactly FLT_MAX, so the comparison is exact.
    EXPECT_EQ(stepped->GetStepTime(0), FLT_MAX);
    EXPECT_EQ(stepped->GetStepNumber(1), 6);
    EXPECT_FLOAT_EQ(stepped->GetStepTime(1), 2.5f);
    EXPECT_STREQ(stepped->GetStepName(1).GetStr(), "six");
    EXPECT_EQ(stepped->GetStepCommands(1).size(), 2u);
    stepped->FreeBlock();
    EXPECT_EQ(stepped->GetNumLoadedSteps(), 0);
    // The command counts from the first pass stay after FreeBlock, so a later ReadBlock can size
    // each step again.
    EXPECT_EQ(stepped->GetCommandCounts().size(), 2u);
}

TEST(VTFDArireCommandBlock, CommandsBeforeTheFirstStepStayInsideTheSteps) {
    // The lines before the first %STEP are a step of their own (number 1,
    // time 0); the reader keeps every line in the step the first pass
    // counted it in and never steps past the last one.
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIRECOMMANDS 1\nzoom all\nview iso\n%STEP 5\nfirst\n%STEP 6\n"
                        "%STEPTIME 2.5\nsecond\nthird\n"))
        << f.ErrorText();
    auto* block = FindBlockOf<VTFDArireCommandBlock>(f, COMMANDS);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumItems(), 3);
    // The two leading lines are one step, then step 5 has one line and step 6 has two.
    EXPECT_EQ(block->GetCommandCounts(), std::vector<int>({2, 1, 2}));
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    ASSERT_EQ(block->GetNumLoadedSteps(), 3);
    const struct {
        int number;
        float time;
        std::vector<std::string> commands;
    } expected[] = {{1, 0.0f, {"zoom all\n", "view iso\n"}}, {5, FLT_MAX, {"first\n"}},
                    {6, 2.5f, {"second\n", "third\n"}}};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(block->GetStepNumber(s), expected[s].number);
        // An exact comparison, because step 5 has no %STEPTIME and reads back FLT_MAX.
        EXPECT_EQ(block->GetStepTime(s), expected[s].time);
        std::vector<std::string> commands;
        for (const VTString& line : block->GetStepCommands(s)) commands.push_back(line.GetStr());
        EXPECT_EQ(commands, expected[s].commands);
    }

    // Directives before any command open no step: the block holds one.
    ParserFixture g;
    // %STEP 3 and %STEP 4 come before any command, so only %STEP 4 opens a step and that step gets
    // the single command.
    ASSERT_TRUE(g.Parse("*VTF-1.00\n*DARIRECOMMANDS 1\n%STEP 3\n%STEP 4\nonly\n")) << g.ErrorText();
    block = FindBlockOf<VTFDArireCommandBlock>(g, COMMANDS);
    ASSERT_EQ(block->GetNumItems(), 1);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    ASSERT_EQ(block->GetNumLoadedSteps(), 1);
    EXPECT_EQ(block->GetStepNumber(0), 4);
    EXPECT_EQ(block->GetStepCommands(0).size(), 1u);
}

TEST(VTFDArireCommandBlock, AtMostTenThousandSteps) {
    // Each step has one command; 10000 steps must parse and 10001 must fail on the first pass.
    for (int steps : {10000, 10001}) {
        SCOPED_TRACE(steps);
        std::string content = "*VTF-1.00\n*DARIRECOMMANDS 1\n";
        for (int s = 1; s <= steps; ++s) content += "%STEP " + std::to_string(s) + "\nstep " + std::to_string(s) + "\n";
        ParserFixture f;
        const bool parsed = f.Parse(content);
        EXPECT_EQ(parsed, steps == 10000) << f.ErrorText();
        if (parsed) {
            auto* block = FindBlockOf<VTFDArireCommandBlock>(f, COMMANDS);
            EXPECT_EQ(block->GetNumItems(), 10000);
            ASSERT_TRUE(block->ReadBlock());
            // The last step, index 9999, keeps its number 10000.
            EXPECT_EQ(block->GetStepNumber(9999), 10000);
        } else {
            EXPECT_TRUE(Contains(f.ErrorText(), "Too many steps in block. At most 10000 are allowed.")) << f.ErrorText();
        }
    }
    ParserFixture g;
    // %WAIT is not a directive the command block accepts.
    EXPECT_FALSE(g.Parse("*VTF-1.00\n*DARIRECOMMANDS 1\n%WAIT 3\n"));
    EXPECT_TRUE(Contains(g.ErrorText(), "Illegal directive found.")) << g.ErrorText();
}

TEST(VTFViewpointAndCommandBlocks, AreNeverWritten) {
    ParserFixture f;
    WriteVTF(f.File("w.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFViewpointBlock viewpoints(&writer, 1);
        EXPECT_FALSE(viewpoints.WriteBlock());
        EXPECT_TRUE(Contains(vtftest::BlockErrorText(viewpoints), "VTFViewpointBlock::WriteBlock, not implemented yet"));
        VTFDArireCommandBlock commands(&writer, 1);
        EXPECT_FALSE(commands.WriteBlock());
        EXPECT_TRUE(
            Contains(vtftest::BlockErrorText(commands), "VTFDArireCommandBlock::WriteBlock, not implemented yet"));
    });
}
