/*
 * Tests the command table: how keyword phrases are normalised, sorted and built into a word tree,
 * and how lookup, completion and match queries resolve typed prefixes word by word. The fixture
 * fills one table with phrases that share prefixes (open and open raf, plot save and savedata, the
 * two rotate phrases), a phrase given twice, flagged items and a phrase with untidy spacing.
 * Lookup gives an item index, -1 where nothing fits and -2 where more than one item does;
 * completion and matching can also filter by availability. Later tests cover kept disabled items,
 * empty and unbuilt tables, and builds under forced allocation failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "ConsoleCapture.h"
#include "VTOAlloc.h"
#include "VTOCommandTable.h"

using cmdtest::Candidates;
using cmdtest::FillTable;

namespace {

class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FillTable(table, {{1, "open", 1},
                                      {2, "open raf", 1},
                                      {3, "open fem", 1},
                                      {10, "zoom in", 1},
                                      {11, "zoom out", 1},
                                      {12, "zoom frame", 1},
                                      {13, "zoom setdefault", 1},
                                      {20, "rotate clockwise", 1},
                                      {21, "rotate counter clockwise", 1},
                                      {30, "plot save", 1},
                                      {31, "plot savedata", 1},
                                      {40, "dup", 1},
                                      {41, "dup", 1},
                                      {42, "dupe more", 1},
                                      {50, "secret", 8},
                                      {51, "retired", 32},
                                      {52, "gone", 16},
                                      {53, "  spaced \t  words  ", 1}}));
    }

    // Exact keyword comparison; -100 cannot collide with the -1 and -2 results checked against it.
    int IndexOf(const char* keyword) {
        for (int i = 0; i < table.GetNumItems(); ++i)
            if (table.GetItem(i)->GetKeyword().Compare(VTString(keyword)) == 0) return i;
        return -100;
    }
    std::string Keyword(int index) {
        // Gives an empty string where GetItem returns null.
        VTCommandItem* item = table.GetItem(index);
        return item ? item->GetKeyword().GetStr() : "";
    }

    VTCommandTableBase table;
};

}  // namespace

// 18 specs give 17 items: "gone" (flag 16) is dropped because this table does not keep disabled
// items, and "spaced words" has lost its padding and inner tabs.
TEST_F(CommandTableTest, ItemsAreSortedNormalisedAndDisabledOnesDropped) {
    std::vector<std::string> keywords;
    std::vector<int> ids;
    for (int i = 0; i < table.GetNumItems(); ++i) {
        keywords.push_back(Keyword(i));
        ids.push_back(table.GetItem(i)->GetID());
    }
    // A phrase sorts before its continuations; equal phrases keep their order.
    EXPECT_EQ(keywords, (std::vector<std::string>{"dup", "dup", "dupe more", "open", "open fem", "open raf",
                                                  "plot save", "plot savedata", "retired", "rotate clockwise",
                                                  "rotate counter clockwise", "secret", "spaced words", "zoom frame",
                                                  "zoom in", "zoom out", "zoom setdefault"}));
    // The two "dup" items keep their fill order, 40 then 41.
    EXPECT_EQ(ids[0], 40);
    EXPECT_EQ(ids[1], 41);
    EXPECT_EQ(table.GetItemByID(52), nullptr);
    ASSERT_NE(table.GetItemByID(21), nullptr);
    EXPECT_STREQ(table.GetItemByID(21)->GetKeyword().GetStr(), "rotate counter clockwise");
    VTString keyword;
    // An ID no item has gives the default text passed in.
    table.GetKeywordByID(keyword, 999, VTString("none"));
    EXPECT_STREQ(keyword.GetStr(), "none");

    // The tree: first words in byte order, "open" a command with children.
    const VTCmdTokenTreeEntry* root = table.GetTokenTree();
    ASSERT_NE(root, nullptr);
    // The root holds no word: depth -1 and no command.
    EXPECT_EQ(root->GetDepth(), -1);
    EXPECT_EQ(root->GetCommand(), -1);
    std::vector<std::string> tokens;
    for (int i = 0; i < root->GetNumChildren(); ++i) tokens.push_back(root->GetChild(i)->GetToken().GetStr());
    // Equal first words of different phrases get separate nodes, which is why "dup" appears twice
    // and "open" sits at child 3.
    EXPECT_EQ(tokens, (std::vector<std::string>{"dup", "dup", "dupe", "open", "plot", "retired", "rotate", "secret",
                                                "spaced", "zoom"}));
    const VTCmdTokenTreeEntry* open = root->GetChild(3);
    EXPECT_EQ(open->GetCommand(), IndexOf("open"));
    EXPECT_EQ(open->GetDepth(), 0);
    ASSERT_EQ(open->GetNumChildren(), 2);
    EXPECT_STREQ(open->GetChild(0)->GetToken().GetStr(), "fem");
    // The second word of a phrase is at depth 1; "fem" sorts before "raf".
    EXPECT_EQ(open->GetChild(1)->GetDepth(), 1);
}

TEST_F(CommandTableTest, LookupMatchesWordByWord) {
    const struct {
        const char* line;
        const char* keyword;  // null: the result below
        int result;
        const char* rest;
    } cases[] = {
        {"op r model.raf", "open raf", 0, "model.raf"},
        {"open", "open", 0, ""},
        {"open model.raf", "open", 0, "model.raf"},
        {"open,raf x", "open raf", 0, "x"},
        {"o f", "open fem", 0, ""},
        {"OPEN", nullptr, -1, ""},
        {"plot save a.png, png", "plot save", 0, "a.png, png"},
        {"plot saved x", "plot savedata", 0, "x"},
        {"plot sav", nullptr, -2, ""},
        {"zoom", nullptr, -2, ""},
        {"z i 2", "zoom in", 0, "2"},
        {"rotate c", nullptr, -2, ""},
        {"rotate cou", "rotate counter clockwise", 0, ""},
        {"rotate counter", "rotate counter clockwise", 0, ""},
        {"dup", nullptr, -2, ""},
        {"dupe", "dupe more", 0, ""},
        {"spaced words", "spaced words", 0, ""},
        {"nothing", nullptr, -1, ""},
        {"", nullptr, -2, ""},
        // Test and obsolete commands are found; availability is the caller's test.
        {"secret", "secret", 0, ""},
        {"ret", "retired", 0, ""},
    };
    for (const auto& c : cases) {
        // Starts as "stale" to show each call overwrites the rest, even when the lookup fails.
        VTString rest("stale");
        const int result = table.Lookup(VTString(c.line), &rest);
        if (c.keyword) {
            EXPECT_EQ(Keyword(result), c.keyword) << c.line;
            // The last found item follows the result: the item on success, null on failure.
            EXPECT_EQ(table.GetLastFoundItem(), table.GetItem(result)) << c.line;
        } else {
            EXPECT_EQ(result, c.result) << c.line;
            EXPECT_EQ(table.GetLastFoundItem(), nullptr) << c.line;
        }
        EXPECT_STREQ(rest.GetStr(), c.rest) << c.line;
    }
}

TEST_F(CommandTableTest, CandidatesCompletionAndMatches) {
    VTIntStringArrayPair list;
    // A branch node that ends no command is listed with index -1 and the phrase so far, here
    // "rotate counter".
    EXPECT_EQ(table.FindMatches(VTString("rotate c"), list, true), -2);
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{
                                    {IndexOf("rotate clockwise"), "rotate clockwise"}, {-1, "rotate counter"}}));
    VTString completion, parameters;
    // An ambiguous line completes to itself with empty parameters.
    EXPECT_EQ(table.Complete(VTString("rotate c"), completion, &parameters, true), -2);
    EXPECT_STREQ(completion.GetStr(), "rotate c");
    EXPECT_STREQ(parameters.GetStr(), "");

    // FindMatches replaces the list: the single entry left from "rotate c" is gone, and the 4 zoom
    // phrases come back sorted.
    EXPECT_EQ(table.FindMatches(VTString("zoom"), list, true), -2);
    EXPECT_EQ(Candidates(list).size(), 4u);
    EXPECT_EQ(list.GetText(0).Compare(VTString("zoom frame")), 0);

    // A found command completes to its keyword, its parameters follow.
    EXPECT_EQ(table.Complete(VTString("op r my file.raf"), completion, &parameters, true), IndexOf("open raf"));
    EXPECT_STREQ(completion.GetStr(), "open raf");
    EXPECT_STREQ(parameters.GetStr(), "my file.raf");
    EXPECT_EQ(table.FindMatches(VTString("op r"), list, true), IndexOf("open raf"));
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{IndexOf("open raf"), "open raf"}}));

    // Nothing found: no completion, the whole prefix is parameters.
    EXPECT_EQ(table.Complete(VTString("xyz 1"), completion, &parameters, true), -1);
    EXPECT_STREQ(completion.GetStr(), "");
    EXPECT_STREQ(parameters.GetStr(), "xyz 1");

    // Same phrase twice: ambiguous, the word being full in two nodes; the
    // keyword query lists both and the longer phrase.
    EXPECT_EQ(table.FindMatches(VTString("dup"), list, true), -2);
    // "dupe" ends no command, so it shows as -1, while the two equal "dup" nodes make the word
    // ambiguous.
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{0, "dup"}, {1, "dup"}, {-1, "dupe"}}));
    EXPECT_EQ(table.Lookup(VTString("dup x"), nullptr), -2);
    list.Free();
    EXPECT_EQ(table.FindByKeyword(VTString("dup"), list, true), -2);
    // The keyword query lists whole phrases of items, so "dupe more" shows with its index.
    EXPECT_EQ(Candidates(list),
              (std::vector<std::pair<int, std::string>>{{0, "dup"}, {1, "dup"}, {2, "dupe more"}}));
    // The keyword query appends; an empty keyword matches every item.
    EXPECT_EQ(table.FindByKeyword(VTString("open r"), list, true), IndexOf("open raf"));
    // The 3 dup entries plus 1 for "open raf": this query appends instead of replacing.
    EXPECT_EQ(list.GetNumItems(), 4);
    list.Free();
    EXPECT_EQ(table.FindByKeyword(VTString(""), list, false), -2);
    EXPECT_EQ(list.GetNumItems(), table.GetNumItems());
    list.Free();
    // Case-sensitive here too.
    EXPECT_EQ(table.FindByKeyword(VTString("Open"), list, false), -1);
}

TEST_F(CommandTableTest, AvailabilityFiltersAndTestCommandsCanBeHidden) {
    VTString completion;
    VTIntStringArrayPair list;
    // Obsolete commands are never offered.
    EXPECT_EQ(table.Complete(VTString("ret"), completion, nullptr, true), -1);
    EXPECT_EQ(table.Complete(VTString("ret"), completion, nullptr, false), IndexOf("retired"));
    // Only "retired" begins with "re", and it is filtered out.
    EXPECT_EQ(table.FindByKeyword(VTString("re"), list, true), -1);

    // Test commands are offered until the table hides them.
    EXPECT_EQ(table.Complete(VTString("sec"), completion, nullptr, true), IndexOf("secret"));
    table.SetHideTestCommands(true);
    EXPECT_EQ(table.Complete(VTString("sec"), completion, nullptr, true), -1);
    EXPECT_STREQ(completion.GetStr(), "");
    EXPECT_EQ(table.FindByKeyword(VTString("secret"), list, true), -1);
    // "s" fits "secret" and "spaced": with the test command gone one candidate
    // is left, "spaced", which ends at no command.
    EXPECT_EQ(table.FindMatches(VTString("s"), list, true), -1);
    EXPECT_EQ(list.GetNumItems(), 0);
    EXPECT_EQ(table.FindMatches(VTString("s"), list, false), -2);
    // Unfiltered, both "secret" and "spaced" fit, so the list has 2 entries and the result is
    // ambiguous.
    EXPECT_EQ(list.GetNumItems(), 2);
    // The plain lookup still finds it, so typing it in full runs it.
    EXPECT_EQ(table.Lookup(VTString("secret"), nullptr), IndexOf("secret"));

    const struct {
        int flags;
        bool allowTest;
        bool available;
        int reason;
    } cases[] = {{0, false, true, -7},  {1, false, true, -7},  {8, true, true, -7},  {8, false, false, 8},
                 {4, true, false, 4},   {32 | 4, true, false, 32}, {16 | 32, true, false, 16},
                 {1 | 8 | 4, true, false, 4}};
    for (const auto& c : cases) {
        VTCommandItem item;
        item.SetFlags(c.flags);
        int reason = -7;
        EXPECT_EQ(item.GetAvailability(&reason, c.allowTest), c.available) << c.flags;
        EXPECT_EQ(reason, c.reason) << c.flags;
        // A null reason pointer gives the same answer.
        EXPECT_EQ(item.GetAvailability(nullptr, c.allowTest), c.available) << c.flags;
    }
}

TEST(CommandTable, DisabledItemsKeptOnRequestAndEmptyTables) {
    VTCommandTableBase keeping;
    keeping.SetKeepDisabled(true);
    // With disabled items kept, "a" is in the table and the plain lookup finds it at index 0, but
    // filtered completion refuses it.
    ASSERT_TRUE(FillTable(keeping, {{1, "a", 16}, {2, "b", 1}}));
    EXPECT_EQ(keeping.GetNumItems(), 2);
    EXPECT_EQ(keeping.Lookup(VTString("a"), nullptr), 0);
    VTString completion;
    EXPECT_EQ(keeping.Complete(VTString("a"), completion, nullptr, true), -1);

    // An empty table builds (with a debug note) and finds nothing.
    vorntest::ConsoleCapture console;
    VTCommandTableBase empty;
    // An empty table still builds and counts as built; the debug note goes to the console captured
    // here.
    ASSERT_TRUE(FillTable(empty, {}));
    EXPECT_NE(console.Text().find("No items in command item array."), std::string::npos);
    EXPECT_TRUE(empty.IsBuilt());
    EXPECT_EQ(empty.Lookup(VTString("open"), nullptr), -1);
    EXPECT_EQ(empty.GetItemByID(1), nullptr);

    // A table not built finds nothing either.
    VTCommandTableBase unbuilt;
    VTOArray<VTCommandItem*> items;
    VTCommandItem* item = new VTCommandItem;
    item->SetKeyword(VTString("open"));
    items.Add(item);
    ASSERT_TRUE(unbuilt.AddItems(items));
    // The table took the item and nulled the array entry; before Build the lookup finds nothing.
    EXPECT_EQ(items[0], nullptr);
    EXPECT_EQ(unbuilt.Lookup(VTString("open"), nullptr), -1);
}

TEST(CommandTable, BuildFailsCleanlyWhenMemoryRunsOut) {
    vorntest::ConsoleCapture console;
    // Each round arms VTTestSetAllocFailures with the round's skip count, 0 to 59, just before
    // Build and disarms it with 0 just after, so only the build is affected.
    for (int skip = 0; skip < 60; ++skip) {
        VTCommandTableBase table;
        VTOArray<VTCommandItem*> items;
        for (const char* keyword : {"open", "open raf", "zoom in", "zoom out"}) {
            VTCommandItem* item = new VTCommandItem;
            item->SetKeyword(VTString(keyword));
            items.Add(item);
        }
        ASSERT_TRUE(table.AddItems(items));
        VTTestSetAllocFailures(1, skip);
        const bool built = table.Build();
        VTTestSetAllocFailures(0);
        // A build that went through may have lost texts, never memory safety.
        if (built) {
            // A build that succeeded is only probed for a lookup that returns without a fault.
            table.Lookup(VTString("z o"), nullptr);
        } else {
            // A failed build reports code 1002 and leaves a table that finds nothing.
            EXPECT_EQ(table.GetErrorCode(), 1002) << skip;
            EXPECT_EQ(table.Lookup(VTString("open"), nullptr), -1) << skip;
        }
    }
}
