// The catalogue of the analysis program's input commands and its pick
// templates: reading the fixed-column catalogue, its messages, the command
// table built from it, and the templates' answers for typed parameters.
#include <gtest/gtest.h>

#include <string>

#include "KDSCommandTableManager.h"
#include "KDSPelarCommandItem.h"
#include "KDSPelarCommandTable.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace catalogue_test {

// Column ranges of the four row fields, counted from 1 and inclusive. Level 3 spans 61 to 72,
// which gives the keyword width of 72 - 61 + 1 = 12 that the first test expects.
const char* const kSettings =
    "BEGINSETTINGS\n"
    "LEVEL1 : 1 20\n"
    "LEVEL2 : 21 60\n"
    "LEVEL3 : 61 72\n"
    "LEVEL4 : 73 100\n"
    "ENDSETTINGS\n";

using shelltest::CatalogueRow;

// A catalogue file in a folder of its own, read into a manager.
struct Catalogue {
    // The file is rewritten at the same path on every call and read into the same manager. Tests
    // rely on this when a second read replaces the first. The error is reset first so a message
    // from an earlier read cannot pass for this one.
    bool Read(const std::string& text) {
        path = folder.File("Vorn_Config.pfc");
        vorntest::WriteFile(path, text);
        error = "";
        return manager.ReadCommandFile(path.c_str(), &error);
    }
    // The manager must already hold a catalogue; without one the read fails (see
    // ReadsPickTemplates).
    bool ReadTemplates(const std::string& text) {
        templatePath = folder.File("vorn_typnpick.pfc");
        vorntest::WriteFile(templatePath, text);
        error = "";
        return manager.ReadTypeNPickFile(templatePath.c_str(), &error);
    }
    // A failed read is expected to leave both no categories and a null table, not merely an empty
    // table.
    bool IsEmpty() const { return manager.GetNumCategories() == 0 && !manager.GetCommandTable(); }

    vorntest::TempDir folder;
    std::string path;
    std::string templatePath;
    VTString error;
    KDSCommandTableManager manager;
};

// Renders each group as "(kind, count)" in order, with no separator, and gives "" for no groups.
// For example, a group of kind 2 with count -1 appends "(2, -1)", so one string compare checks
// order, kinds and counts together.
std::string Kinds(const KDSTypeNPickItemCollection& groups) {
    std::string text;
    for (int i = 0; i < groups.GetNumItems(); ++i)
        text += "(" + std::to_string(groups.GetItem(i)->GetKind()) + ", " +
                std::to_string(groups.GetItem(i)->GetCount()) + ")";
    return text;
}

}  // namespace catalogue_test

using namespace catalogue_test;

// ENDCOMMANDS stops the read, so the NEVER row after it adds neither a command nor a category. The
// bare "Loads" row, shorter than the title columns, still starts a category.
TEST(KDSCommandTableManager, CutsCategoriesCommandsAndContinuedTexts) {
    Catalogue catalogue;
    // The text is 13 + 40 + 16 = 69 characters starting at column 73, so it ends at column 141. It
    // is expected whole, not cut at column 100.
    const std::string longText = "<node> <dof> " + std::string(40, 'x') + " past column 100";
    ASSERT_TRUE(catalogue.Read(std::string(kSettings) + "BEGINCOMMANDS\n" +
                               CatalogueRow("Geometry", "", "", "") + "\n" +
                               CatalogueRow("", "Node supports", "SUPPORT", longText) + "\n" +
                               CatalogueRow("", "", "", "  indented more   ") + "\n" +
                               CatalogueRow("", "Element set", "ELSET", "") + "\n" + "Loads\n" +
                               CatalogueRow("", "", "", "goes to the last command") + "\n" + "ENDCOMMANDS\n" +
                               CatalogueRow("", "After the end", "NEVER", "") + "\n"))
        << catalogue.error.GetStr();
    const KDSCommandTableManager& manager = catalogue.manager;
    ASSERT_EQ(manager.GetNumCategories(), 2);
    EXPECT_STREQ(manager.GetCategory(0)->GetName().GetStr(), "Geometry");
    EXPECT_STREQ(manager.GetCategory(1)->GetName().GetStr(), "Loads");
    ASSERT_EQ(manager.GetCategory(0)->GetNumCommands(), 2);
    EXPECT_EQ(manager.GetCategory(1)->GetNumCommands(), 0);
    const KDSCommandInfo* support = manager.GetCategory(0)->GetCommandInfo(0);
    // Command IDs start at 1 and count up in read order across all categories.
    EXPECT_EQ(support->GetID(), 1);
    EXPECT_STREQ(support->GetTitle().GetStr(), "Node supports");
    EXPECT_STREQ(support->GetKeyword().GetStr(), "SUPPORT");
    // The text runs to the end of the row; continued text keeps its
    // indentation and loses trailing blanks.
    EXPECT_EQ(std::string(support->GetText().GetStr()), longText + "\n  indented more");
    const KDSCommandInfo* elset = manager.GetCategory(0)->GetCommandInfo(1);
    EXPECT_EQ(elset->GetID(), 2);
    // A row of a later category continues the last command read.
    EXPECT_STREQ(elset->GetText().GetStr(), "\ngoes to the last command");
    // 72 - 61 + 1 from the level 3 range in kSettings.
    EXPECT_EQ(manager.GetKeywordWidth(), 12);
    EXPECT_EQ(manager.FindCommandInfo(2), elset);
    // IDs run 1 and 2 only, so 3 finds nothing and gives null.
    EXPECT_EQ(manager.FindCommandInfo(3), nullptr);

    // The table: one item per command, looked up like the application's
    // commands.
    KDSPelarCommandTable* table = manager.GetCommandTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetNumItems(), 2);
    VTString rest;
    // The abbreviation SUP is enough to find SUPPORT. The text after the keyword, less the
    // separating blank, comes back in rest.
    const int index = table->Lookup("SUP 1 2", &rest);
    ASSERT_GE(index, 0);
    const KDSPelarCommandItem* item = dynamic_cast<KDSPelarCommandItem*>(table->GetItem(index));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetID(), 1);
    EXPECT_STREQ(item->GetDescription().GetStr(), "Node supports");
    // The item's syntax is the command's whole text, continuation lines included.
    EXPECT_STREQ(item->GetSyntax().GetStr(), support->GetText().GetStr());
    EXPECT_EQ(item->GetCategoryIndex(), 0);
    EXPECT_EQ(item->GetFlags(), 0);
    EXPECT_STREQ(rest.GetStr(), "1 2");
    // Unlike the upper-case abbreviation above, the lower-case keyword is expected to go
    // unrecognized by the table.
    EXPECT_EQ(table->Lookup("support", nullptr), VT_CMD_UNRECOGNIZED);
}

TEST(KDSCommandTableManager, RowShapes) {
    Catalogue catalogue;
    // Text before the settings, lines inside them that set no level, and LEVEL9 are skipped. The
    // keywords match in any case and may be followed by more text. Of the two LEVEL3 lines, the
    // rows below are cut with the later 61 to 72.
    ASSERT_TRUE(catalogue.Read(std::string("\nleading text\n") + "beginsettings\n" + "level1 : 1 20\n" +
                               "LEVEL2 : 21 60\n" + "a comment line\n" + "LEVEL3 : 1 2\n" + "LEVEL3 : 61 72\n" +
                               "LEVEL9 : 1 1\n" + "LEVEL4 : 73 100\n" + "EndSettings, more\n" + "between\n" +
                               "BeginCommands\n" +
                               // A command before any category is dropped.
                               CatalogueRow("", "Orphan", "ORPHAN", "") + "\n" + "Short\n" +
                               // A row that ends inside the keyword columns.
                               CatalogueRow("", "Cut keyword", "", "") + "CUTKE\n" +
                               // A row that starts a category and adds its first command.
                               CatalogueRow("Both", "First of both", "BOTH", "text") + "\n" +
                               // A title without keyword adds nothing.
                               CatalogueRow("", "No keyword", "", "ignored") + "\n" + "   \n"))
        << catalogue.error.GetStr();
    const KDSCommandTableManager& manager = catalogue.manager;
    // The orphan row takes no ID, so CUTKE gets ID 1. The keyword is taken even though the row
    // ends inside its columns. The Both row starts category 1 and adds ID 2. The keywordless row
    // and the blank row add nothing.
    ASSERT_EQ(manager.GetNumCategories(), 2);
    EXPECT_STREQ(manager.GetCategory(0)->GetName().GetStr(), "Short");
    ASSERT_EQ(manager.GetCategory(0)->GetNumCommands(), 1);
    EXPECT_STREQ(manager.GetCategory(0)->GetCommandInfo(0)->GetKeyword().GetStr(), "CUTKE");
    EXPECT_EQ(manager.GetCategory(0)->GetCommandInfo(0)->GetID(), 1);
    EXPECT_STREQ(manager.GetCategory(1)->GetName().GetStr(), "Both");
    ASSERT_EQ(manager.GetCategory(1)->GetNumCommands(), 1);
    EXPECT_STREQ(manager.GetCategory(1)->GetCommandInfo(0)->GetText().GetStr(), "text");
    EXPECT_EQ(manager.GetCategory(1)->GetCommandInfo(0)->GetID(), 2);
}

// Each failure, whether a missing keyword or a range that is out of order, below column 1, or
// beyond an int, must give its exact message.
TEST(KDSCommandTableManager, FailuresLeaveAnEmptyCatalogue) {
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "'BeginSettings' keyword not found"},
        {"BEGINSETTINGS\nLEVEL1 : 1 20\n", "'EndSettings' keyword not found"},
        // Level 4 missing.
        {"BEGINSETTINGS\nLEVEL1 : 1 20\nLEVEL2 : 21 60\nLEVEL3 : 61 72\nENDSETTINGS\nBEGINCOMMANDS\n",
         "Error in settings. Invalid range."},
        // The last column before the first.
        {"BEGINSETTINGS\nLEVEL1 : 1 20\nLEVEL2 : 60 21\nLEVEL3 : 61 72\nLEVEL4 : 73 100\nENDSETTINGS\n",
         "Error in settings. Invalid range."},
        // Columns count from 1: a column below 1 is no range.
        {"BEGINSETTINGS\nLEVEL1 : 0 20\nLEVEL2 : 21 60\nLEVEL3 : 61 72\nLEVEL4 : 73 100\nENDSETTINGS\n",
         "Error in settings. Invalid range."},
        {"BEGINSETTINGS\nLEVEL1 : -5 -1\nLEVEL2 : 21 60\nLEVEL3 : 61 72\nLEVEL4 : 73 100\nENDSETTINGS\n",
         "Error in settings. Invalid range."},
        // Columns far beyond any row.
        {"BEGINSETTINGS\nLEVEL1 : 1 20\nLEVEL2 : 21 60\nLEVEL3 : 61 2000000000\nLEVEL4 : 73 100\nENDSETTINGS\n",
         "Error in settings. Invalid range."},
        {"BEGINSETTINGS\nLEVEL1 : 1 20\nLEVEL2 : 21 60\nLEVEL3 : 61 99999999999999999999\nLEVEL4 : 73 100\n"
         "ENDSETTINGS\n",
         "Error in settings. Invalid range."},
        {std::string(kSettings) + "no commands\n", "'BeginCommands' keyword not found"},
    };
    // Each case first reads a good catalogue, so the check shows that a failing read also discards
    // what was read before, including the keyword width.
    for (const Case& c : cases) {
        Catalogue catalogue;
        // A catalogue read before is dropped.
        ASSERT_TRUE(catalogue.Read(shelltest::SmallCatalogue()));
        EXPECT_FALSE(catalogue.Read(c.text)) << c.text;
        EXPECT_STREQ(catalogue.error.GetStr(), c.error) << c.text;
        EXPECT_TRUE(catalogue.IsEmpty()) << c.text;
        EXPECT_EQ(catalogue.manager.GetKeywordWidth(), 0);
    }
    KDSCommandTableManager manager;
    VTString error;
    EXPECT_FALSE(manager.ReadCommandFile("/no/such/Vorn_Config.pfc", &error));
    EXPECT_STREQ(error.GetStr(), "Error opening file /no/such/Vorn_Config.pfc for reading.");
    // A null error pointer is accepted; the read still reports failure.
    EXPECT_FALSE(manager.ReadCommandFile("/no/such/Vorn_Config.pfc", nullptr));
}

TEST(KDSCommandTableManager, EmptyCommandsAndLineEnds) {
    Catalogue catalogue;
    // The file ends right after BEGINCOMMANDS with no line end. This is still a success, and it
    // builds a non-null table with no items, unlike the null table a failure leaves.
    ASSERT_TRUE(catalogue.Read(std::string(kSettings) + "BEGINCOMMANDS"));
    EXPECT_EQ(catalogue.manager.GetNumCategories(), 0);
    ASSERT_NE(catalogue.manager.GetCommandTable(), nullptr);
    EXPECT_EQ(catalogue.manager.GetCommandTable()->GetNumItems(), 0);
    EXPECT_EQ(catalogue.manager.GetCommandTable()->Lookup("SUPPORT", nullptr), VT_CMD_UNRECOGNIZED);

    // A file with CR LF line ends reads as one with LF.
    std::string crlf;
    // Every LF becomes CR LF, so no CR may survive into names or texts.
    for (char c : shelltest::SmallCatalogue()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_TRUE(catalogue.Read(crlf));
    ASSERT_EQ(catalogue.manager.GetNumCategories(), 3);
    EXPECT_STREQ(catalogue.manager.GetCategory(0)->GetCommandInfo(0)->GetText().GetStr(),
                 "<node> <node> ...\n  the nodes held fixed");
    EXPECT_STREQ(catalogue.manager.GetCategory(1)->GetName().GetStr(), "Loads");
}

// "<name>" picks a named kind, in any case and with outer blanks ignored. "<>n" is kind 0 with n
// fields: n must be at least 1 and fit an int, and characters after the digits are ignored. ":k"
// allows only k from 1 to 3 with count 1. ":k:?" gives count -1, and "?" is accepted only in the
// second place.
TEST(KDSTypeNPickItem, FieldTokens) {
    struct Case {
        const char* token;
        bool accepted;
        int kind;
        int count;
    } cases[] = {
        {"<NODE>", true, 4, 1},     {"<node>", true, 4, 1},   {" <ELEMENT> ", true, 5, 1},
        {"<>2", true, 0, 2},        {"<>1x", true, 0, 1},     {"<>0", false, 0, 0},
        {"<>-3", false, 0, 0},      {"<>", false, 0, 0},      {"<>99999999999", false, 0, 0},
        {":1", true, 1, 1},         {":2:?", true, 2, -1},    {":3", true, 3, 1},
        {":?:3", false, 0, 0},      {":1x:?", true, 1, -1},   {":4", false, 0, 0},
        {":0", false, 0, 0},        {"NODE", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int kind = 0, count = 0;
        EXPECT_EQ(KDSTypeNPickItem::ParseFieldToken(kind, count, c.token), c.accepted) << c.token;
        // The outputs are compared only for accepted tokens.
        if (!c.accepted) continue;
        EXPECT_EQ(kind, c.kind) << c.token;
        EXPECT_EQ(count, c.count) << c.token;
    }
}

TEST(KDSTypeNPickItemCollection, NextFieldOfTypedParameters) {
    KDSTypeNPickItemCollection groups;
    // Templates parse into groups (4,1)(1,1)(0,2)(2,-1); a rejected token would make Parse return
    // false.
    ASSERT_TRUE(groups.Parse("<NODE> :1 <>2 :2:?"));
    EXPECT_EQ(Kinds(groups), "(4, 1)(1, 1)(0, 2)(2, -1)");
    struct Case {
        const char* parameters;
        bool matches;
        int kind;
        int count;
    } cases[] = {
        {"", true, 4, 1},
        {"NO 17", true, 0, 2},
        {"1 17", true, 0, 2},
        {"n,17", true, 0, 2},
        {"N 17 A", true, 0, 2},
        {"N 17 A B", true, 2, -1},
        {"N 17 A B 5 6 7", true, 2, -1},
        {"NODE", true, 1, 1},
        {"ELEM 17", false, 0, 1},
        {"NODES 17", false, 0, 1},
        {"2 17", false, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groups.Matches(c.parameters), c.matches) << c.parameters;
        EXPECT_EQ(groups.GetFieldKind(c.parameters), c.kind) << c.parameters;
        EXPECT_EQ(groups.GetFieldCount(c.parameters), c.count) << c.parameters;
    }
    // After the last group: free fields, one at a time.
    KDSTypeNPickItemCollection closed;
    // A comma separates template tokens as well as typed fields.
    ASSERT_TRUE(closed.Parse("<ELEMENT>,:2"));
    // Fields past the last group are free, so extra values still match.
    EXPECT_TRUE(closed.Matches("e 5 9 9"));
    EXPECT_TRUE(closed.Matches("2"));
    EXPECT_FALSE(closed.Matches("NODE"));
    // "EL" fills <ELEMENT>, so :2 is next; once that is filled, "EL 5" is past every group and
    // gives kind 0 with count 1.
    EXPECT_EQ(closed.GetFieldKind("EL"), 2);
    EXPECT_EQ(closed.GetFieldKind("EL 5"), 0);
    EXPECT_EQ(closed.GetFieldCount("EL 5"), 1);
    // A rejected token ends the parse; the groups before it stay until
    // cleared.
    KDSTypeNPickItemCollection broken;
    // ":4" is rejected, so ":2" is never parsed.
    EXPECT_FALSE(broken.Parse(":1 :4 :2"));
    EXPECT_EQ(Kinds(broken), "(1, 1)");
    broken.Clear();
    EXPECT_EQ(broken.GetNumItems(), 0);
}

TEST(KDSCommandTableManager, ReadsPickTemplates) {
    Catalogue catalogue;
    // With no catalogue yet, templates cannot attach to commands, and the read fails with this
    // message.
    EXPECT_FALSE(catalogue.ReadTemplates("SUPPORT :1:?\n"));
    EXPECT_STREQ(catalogue.error.GetStr(), "Command info must have been built before type 'n' pick info.");
    ASSERT_TRUE(catalogue.Read(shelltest::SmallCatalogue()));
    // Unknown commands and comments are skipped; lines of one command append;
    // a line may name its command abbreviated, in any case.
    ASSERT_TRUE(catalogue.ReadTemplates("! comment\n\nUNKNOWN :1\nsupport :1\nSUP :2:?\nELSET <>1 :2:?\r\n"
                                        "nload :1,<>2\n"))
        << catalogue.error.GetStr();
    const KDSCommandTableManager& manager = catalogue.manager;
    // Both "support" and "SUP" name ID 1, so their groups append in line order.
    EXPECT_EQ(Kinds(manager.FindCommandInfo(1)->GetTypeNPick()), "(1, 1)(2, -1)");
    // The ELSET line ends in CR LF; the CR is expected not to change its groups.
    EXPECT_EQ(Kinds(manager.FindCommandInfo(2)->GetTypeNPick()), "(0, 1)(2, -1)");
    EXPECT_EQ(Kinds(manager.FindCommandInfo(3)->GetTypeNPick()), "(1, 1)(0, 2)");
    // ID 4 is named by no line and keeps no groups.
    EXPECT_EQ(Kinds(manager.FindCommandInfo(4)->GetTypeNPick()), "");

    KDSCommandTableManager missing;
    VTString error;
    // A second manager reads the same catalogue, so only the template file is missing here.
    ASSERT_TRUE(missing.ReadCommandFile(catalogue.path.c_str(), &error));
    EXPECT_FALSE(missing.ReadTypeNPickFile("/no/such/vorn_typnpick.pfc", &error));
    EXPECT_STREQ(error.GetStr(), "Error opening file /no/such/vorn_typnpick.pfc for reading.");
}

TEST(KDSCommandTableManager, ABadTemplateStopsTheRead) {
    // Both the zero count and the kind above 3 must stop the read in the same way.
    for (const char* token : {"<>0", ":4"}) {
        Catalogue catalogue;
        ASSERT_TRUE(catalogue.Read(shelltest::SmallCatalogue()));
        const std::string bad = std::string("SUPPORT :2 ") + token + " :1";
        EXPECT_FALSE(catalogue.ReadTemplates("NLOAD :1\nSUPPORT :1\n" + bad + "\nRELEASE :2 :3\n"));
        // The failing line is counted from 1 and quoted whole after the file path.
        EXPECT_EQ(std::string(catalogue.error.GetStr()),
                  "Parse error in line 3 in file '" + catalogue.templatePath + "':\n" + bad);
        // The templates before the line stay; the failing command's are
        // cleared and the lines after it are not read.
        EXPECT_EQ(Kinds(catalogue.manager.FindCommandInfo(3)->GetTypeNPick()), "(1, 1)");
        EXPECT_EQ(Kinds(catalogue.manager.FindCommandInfo(1)->GetTypeNPick()), "");
        EXPECT_EQ(Kinds(catalogue.manager.FindCommandInfo(4)->GetTypeNPick()), "");
        // A template failure leaves the catalogue itself in place.
        EXPECT_TRUE(catalogue.manager.HasCommands());
    }
}
