// The wizard help file: blocks, look-ups and the reader's errors.
#include <gtest/gtest.h>

#include "KDSWizardHelp.h"
#include "TestSupport.h"

namespace wizardhelptest {

// Each test gets its own temporary folder and one help object, which every Read call in that test
// reuses, so a later read shows what an earlier one left behind.
class WizardHelpTest : public ::testing::Test {
protected:
    // Writes the text into the folder as "Vorn_Wizard.pfc" and reads it into the help object. The
    // error text starts as "untouched", so a test can tell whether ReadFile wrote an error at all.
    // The return value is ReadFile's result.
    bool Read(const std::string& text, std::string* error = nullptr) {
        const std::string path = dir.File("Vorn_Wizard.pfc");
        vorntest::WriteFile(path, text);
        VTString errorText = "untouched";
        const bool ok = help.ReadFile(path.c_str(), &errorText);
        if (error) *error = errorText.GetStr();
        return ok;
    }
    std::string TextOf(const char* identifier) {
        VTString text = "<none>";
        help.GetText(identifier, text);
        return text.GetStr();
    }
    vorntest::TempDir dir;
    KDSWizardHelp help;
};

TEST_F(WizardHelpTest, BlocksGiveTheirLinesWithLineEnds) {
    // Per the expectations below: lines outside blocks are skipped, and the begin and end tags
    // match in any case and after leading spaces. Words after a comma on a begin line are ignored,
    // CRLF ends come back as "\n", and the last block is dropped because it has no end line.
    ASSERT_TRUE(Read("Comment before the blocks\n"
                     "*BEGIN GENERAL_INFO\n"
                     "First line of help.\n"
                     "  Second line, indented.\n"
                     "*END\n"
                     "\n"
                     "Text between blocks.\n"
                     "  *begin   STATIC_ANALYSIS, ignored words\r\n"
                     "Static.\r\n"
                     "*End\r\n"
                     "*BEGIN DYNAMIC_DAMPING\n"
                     "Dropped: no end line.\n"));
    EXPECT_EQ(help.GetNumTexts(), 2);
    EXPECT_EQ(TextOf("GENERAL_INFO"), "First line of help.\n  Second line, indented.\n");
    EXPECT_EQ(TextOf("STATIC_ANALYSIS"), "Static.\n");
    EXPECT_EQ(help.FindIndex("GENERAL_INFO"), 0);
    EXPECT_EQ(help.FindIndex("STATIC_ANALYSIS"), 1);
    // Identifier look-up is case-sensitive, even though the tags themselves are not.
    EXPECT_EQ(help.FindIndex("general_info"), -1);
    EXPECT_EQ(TextOf("general_info"), "<none>");
    EXPECT_EQ(TextOf("DYNAMIC_DAMPING"), "<none>");
}

TEST_F(WizardHelpTest, TwoBeginLinesStoreUnderTheSecond) {
    // The second begin line takes over the open block, so only SECOND gets stored and FIRST is
    // never stored.
    ASSERT_TRUE(Read("*BEGIN FIRST\n*BEGIN SECOND\nThe text.\n*END\n"));
    EXPECT_EQ(help.GetNumTexts(), 1);
    EXPECT_EQ(TextOf("SECOND"), "The text.\n");
    EXPECT_EQ(help.FindIndex("FIRST"), -1);
}

TEST_F(WizardHelpTest, BadBlocksFailAndLeaveNoText) {
    // Each case pairs a bad file with the exact error text that ReadFile must give back for it.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"*BEGIN GENERAL_INFO\n  \n\t\n *END  \n", "Error: Missing begin tag of identifier or missing text: '*END'"},
        {"Some text\n*END\n", "Error: Missing begin tag of identifier or missing text: '*END'"},
        {"*BEGIN A\nOne.\n*END\n*BEGIN A\nTwo.\n*END\n", "Error: Identifier already exists: 'A'"},
        {"*BEGIN A\nOne.\n*END\n  *BEGIN   \nTwo.\n*END\n", "Error: Missing identifier: '*BEGIN'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A good read comes first in every case, so the zero count checked at the end shows that a
        // failed read also drops texts read earlier.
        ASSERT_TRUE(Read("*BEGIN KEPT\nKept.\n*END\n"));
        std::string error;
        EXPECT_FALSE(Read(c.text, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(help.GetNumTexts(), 0);
    }
}

// When a file cannot be opened, ReadFile fails without writing the error text, and it also accepts
// a null error pointer.
TEST_F(WizardHelpTest, AFileThatCannotBeOpenedFailsWithoutText) {
    ASSERT_TRUE(Read("*BEGIN KEPT\nKept.\n*END\n"));
    VTString error = "untouched";
    EXPECT_FALSE(help.ReadFile(dir.File("missing.pfc").c_str(), &error));
    EXPECT_STREQ(error.GetStr(), "untouched");
    EXPECT_FALSE(help.ReadFile(dir.Path().c_str(), nullptr));  // a folder
    // Clear empties the help object; the count of zero is checked after it.
    help.Clear();
    EXPECT_EQ(help.GetNumTexts(), 0);
}

}  // namespace wizardhelptest
