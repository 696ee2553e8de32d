/*
 * Tests the command handler on a bare engine instance with no window. It checks the built-in
 * records and table items against a fixed list, and keyword lookup with per-word abbreviation and
 * ambiguity. It also covers completion and listings that leave out the two test commands, dispatch
 * through the ten modules with their result codes and error texts, and the routing of messages and
 * errors through the GUI services. A last test covers Init under injected allocation failures. The
 * fixture records every output line, and each error line must be followed by a box with the same
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSCommandItem.h"
#include "KDSCommandTable.h"
#include "KDSGUIServices.h"
#include "VTOAPIInstance.h"
#include "VTOAlloc.h"
#include "VTOParamParser.h"
#include "ConsoleCapture.h"

namespace {

// The built-in commands in record order: ID, keyword, flags, minimum
// parameters, syntax, description.
struct Expected {
    int id;
    const char* keyword;
    // 1 for the ordinary commands, 8 for "pchtest" and "sptest", the only ones completion and
    // listings leave out.
    int flags;
    // Below this count the handler reports "Not enough parameters." For example, "open raf" with 1
    // and no file name gets that error.
    int minParams;
    const char* syntax;
    const char* description;
};
// Rows follow GetBuiltinRecords, which is not ID order: hiddenlines (11) precedes surface (7), and
// the isometric IDs run 44, 47, 49, 46, 45, 50, 51, 48. The table sorts its items by keyword, so
// items are compared through GetItemByID rather than by position.
const Expected kExpected[] = {
    {1, "open", 1, 1, "<file name>", "Open file"},
    {2, "open raf", 1, 1, "<file name>", "Open .raf file"},
    {3, "open fem", 1, 1, "<file name>", "Open .fem file"},
    {4, "save viewattributes", 1, 1, "<file name>", "Save view attributes to file"},
    {5, "load viewattributes", 1, 1, "<file name>", "Load view attributes from file"},
    {6, "load labels", 1, 1, "<file name>", "Load user-defined labels from file"},
    {11, "display hiddenlines", 1, 0, "[<from part>, <to part>]", "Show parts as hidden lines"},
    {7, "display surface", 1, 0, "[<from part>, <to part>]", "Show parts as surface"},
    {8, "display lines", 1, 0, "[<from part>, <to part>]", "Show parts as lines"},
    {9, "display points", 1, 0, "[<from part>, <to part>]", "Show parts as points"},
    {10, "display outline", 1, 0, "[<from part>, <to part>]", "Show parts as outline"},
    {12, "display hide", 1, 0, "[<from part>, <to part>]", "Hide parts"},
    {13, "display legend", 1, 0, "[on | off]", "Toggle or set display of legend"},
    {14, "display elementnumbers", 1, 0, "[on | off]", "Toggle or set display of master element numbers"},
    {15, "display nodenumbers", 1, 0, "[on | off]", "Toggle or set display of master node numbers"},
    {16, "display boundaryconditions", 1, 0, "[on | off]", "Toggle or set display of boundary conditions"},
    {17, "display highlightelement", 1, 1, "<element ID> | none", "Highlight master element or turn off highlighting"},
    {18, "display highlightnode", 1, 1, "<node ID> | none", "Highlight master node or turn off highlighting"},
    {19, "display mesh", 1, 0, "[on | off]", "Toggle or set display of mesh"},
    {20, "display bgcolor", 1, 0, "<r g b>", "Set background color"},
    {21, "display meshcolor", 1, 0, "<r g b>", "Set mesh color"},
    {22, "display partcolor", 1, 0, "<r g b>, [<from part>, <to part>]", "Set part color"},
    {23, "display showpart", 1, 0, "<part ID>", "Show part"},
    {24, "display hidepart", 1, 0, "<part ID>", "Hide part"},
    {25, "display showparts", 1, 0, "[<from part> <to part>] ", "Show parts"},
    {26, "display hideparts", 1, 0, "[<from part> <to part>]", "Hide parts"},
    {27, "rotate right", 1, 0, "[<degrees>]", "Rotate view to the right"},
    {28, "rotate left", 1, 0, "[<degrees>]", "Rotate view to the left"},
    {29, "rotate up", 1, 0, "[<degrees>]", "Rotate view up"},
    {30, "rotate down", 1, 0, "[<degrees>]", "Rotate view down"},
    {31, "rotate clockwise", 1, 0, "[<degrees>]", "Rotate view clockwise"},
    {32, "rotate counter clockwise", 1, 0, "[<degrees>]", "Rotate view counter clockwise"},
    {36, "rotate setdefault", 1, 1, "<degrees>", "Set default rotation angle"},
    {33, "zoom in", 1, 0, "[<factor>]", "Zoom in"},
    {34, "zoom out", 1, 0, "[<factor>]", "Zoom out"},
    {37, "zoom frame", 1, 0, "", "Zoom model to fit frame"},
    {35, "zoom setdefault", 1, 1, "<factor>", "Set default zoom factor"},
    {38, "view from x", 1, 0, "", "View model from x-axis"},
    {39, "view from -x", 1, 0, "", "View model from negative x-axis"},
    {40, "view from y", 1, 0, "", "View model from y-axis"},
    {41, "view from -y", 1, 0, "", "View model from negative y-axis"},
    {42, "view from z", 1, 0, "", "View model from z-axis"},
    {43, "view from -z", 1, 0, "", "View model from negative z-axis"},
    {44, "view isometric 1", 1, 0, "", "View model from 1st octant"},
    {47, "view isometric 2", 1, 0, "", "View model from 2nd octant"},
    {49, "view isometric 3", 1, 0, "", "View model from 3rd octant"},
    {46, "view isometric 4", 1, 0, "", "View model from 4th octant"},
    {45, "view isometric 5", 1, 0, "", "View model from 5th octant"},
    {50, "view isometric 6", 1, 0, "", "View model from 6th octant"},
    {51, "view isometric 7", 1, 0, "", "View model from 7th octant"},
    {48, "view isometric 8", 1, 0, "", "View model from 8th octant"},
    {52, "perspective on", 1, 0, "", "Use perspective projection"},
    {53, "perspective off", 1, 0, "", "Use parallell projection"},
    {54, "results step", 1, 1, "<step number>", "Select step"},
    {55, "results steprange", 1, 2, "<from>, <to>", "Set step range"},
    {56, "results showfringes", 1, 0, "[on | off]", "Toggle or set display of fringes"},
    {57, "results fringe", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select fringe result"},
    {58, "results fringerange", 1, 2, "<from>, <to>", "Set fringe range"},
    {59, "results vector", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select vector result"},
    {60, "results showvectors", 1, 0, "[on | off]", "Toggle or set display of vectors"},
    {61, "results displacements", 1, 0, "[on | off]", "Toggle or set displacements"},
    {62, "results scaledisplacements", 1, 1, "<factor>", "Scale displacements"},
    {63, "results list eigenperiods", 1, 0, "", "List eigen periods"},
    {64, "results modeshape", 1, 1, "<eigen period number>[, steps]", "Set up mode shape animation for eigen period given by index"},
    {65, "results animate", 1, 0, "", ""},
    {66, "anim play", 1, 0, "", "Play animation"},
    {67, "anim stop", 1, 0, "", "Stop animation"},
    {68, "anim pause", 1, 0, "", "Pause animation"},
    {69, "anim playbackward", 1, 0, "", "Play animation backward"},
    {70, "anim stepforward", 1, 0, "", "Step animation forward"},
    {71, "anim stepbackward", 1, 0, "", "Step animation backward"},
    {72, "anim maxfps", 1, 1, "<fps>", "Set maximum number of frames per second"},
    {73, "plot history", 1, 8, "<x-name | x-number>, <x-item>, <x-end | x-int.sec>, <x-dof | x-int.pnt>, <y-name | y-number>, <y-item>, <y-end | y-int.sec>, <y-dof | y-int.pnt>", "Create history plot"},
    {74, "plot dynamic", 1, 1, "<name | number>, [freq]", "Create dynamic plot"},
    {75, "plot materialmodel", 1, 1, "<name | number>, <element ID>, <element end>, <x-dof>, <y-dof>", "Create material model plot"},
    {76, "plot verification", 1, 1, "<name | number>, <node ID>, <x-dof>", "Create verification plot"},
    {77, "plot list history", 1, 0, "", "List available history plots"},
    {78, "plot list dynamic", 1, 0, "", "List available dynamic plots"},
    {79, "plot list materialmodel", 1, 0, "", "List available material model plots"},
    {80, "plot list verification", 1, 0, "", "List available verification plots"},
    {81, "plot save", 1, 2, "<filename>, <file type>", "Save plot as image to file"},
    {82, "plot savedata", 1, 1, "<filename>", "Save plot data to text file"},
    {83, "set colors", 1, 0, "[on | off]", "Turn display of set colors on or off"},
    {84, "set list", 1, 0, "", "List available sets"},
    {85, "set show", 1, 0, "[ID]", "Show set given by ID. -1 means all."},
    {86, "set hide", 1, 0, "[ID]", "Hide set given by ID. -1 means all"},
    {87, "set entiremodel", 1, 0, "", "Show the entire model"},
    {88, "clip add", 1, 1, "<element ID>", "Add element to clipped model"},
    {89, "clip remove", 1, 1, "<element ID>", "Clip away element"},
    {90, "clip undo elementremove", 1, 0, "", "Undo last element removal"},
    {91, "clip reset", 1, 0, "", "Reset clipping"},
    {92, "clip showcomplement", 1, 0, "", "Show the complement of the clipped model"},
    {93, "clip showclipped", 1, 0, "", "Show the clipped model"},
    {94, "export vtf", 1, 1, "<filename>, [current | all]", "Export current or all steps to VTF file. Default is all."},
    {95, "export vtfx", 1, 1, "<filename>", "Export currently loaded data to VTFx file."},
    {98, "verify node", 1, 1, "<ID>", "Display verification info for node"},
    {99, "verify element", 1, 1, "<ID>", "Display verification info for element"},
    {100, "verify general", 1, 1, "<text info ID>, <element ID>, <end>, <node ID>, <DOF>, <group ID>", "Display general verification info"},
    {101, "quit", 1, 0, "", "Close the application"},
    {96, "pchtest", 8, 0, "", ""},
    {97, "sptest", 8, 0, "", ""},
};

// Records what the GUI services send to the command window and the box.
class RecordingOutput : public KDSGUIServices::Output {
public:
    void PrintMessage(const char* text) override { lines.emplace_back("info", text); }
    void PrintSecondaryMessage(const char* text) override { lines.emplace_back("secondary", text); }
    void PrintWarning(const char* text) override { lines.emplace_back("warning", text); }
    void PrintError(const char* text) override { lines.emplace_back("error", text); }
    // Error boxes are recorded as lines too, so Errors() can pair each error with its box.
    void ShowErrorBox(const char* text) override { lines.emplace_back("box", text); }
    std::vector<std::pair<std::string, std::string>> lines;
};

class AppCommandTest : public ::testing::Test {
protected:
    // Members are built in declaration order (services, output, instance, handler), so the handler
    // receives an already constructed instance. Connecting the recorder in the body routes all
    // later output to it.
    AppCommandTest() : instance(0), handler(&instance) { services.SetOutput(&output); }
    // Init runs here rather than in the constructor, so a failure can end the test through ASSERT.
    void SetUp() override { ASSERT_TRUE(handler.Init()); }

    VTCommandTableBase* Table() { return handler.GetCommandTable(); }
    std::string Keyword(int index) {
        VTCommandItem* item = handler.GetItem(index);
        // A missing item gives "" instead of a null dereference, so the ordering check still runs.
        return item ? item->GetKeyword().GetStr() : "";
    }
    int IndexOfID(int id) {
        for (int i = 0; i < Table()->GetNumItems(); ++i)
            if (Table()->GetItem(i)->GetID() == id) return i;
        // -100 differs from the lookup codes -1 and -2, so an absent ID never equals an expected
        // lookup result.
        return -100;
    }
    // The error lines and boxes, which must agree.
    std::vector<std::string> Errors() {
        std::vector<std::string> errors;
        for (size_t i = 0; i < output.lines.size(); ++i) {
            if (output.lines[i].first != "error") continue;
            errors.push_back(output.lines[i].second);
            // An error as the last line fails here because its box is missing. Otherwise the next
            // line must be ("box", same text).
            EXPECT_LT(i + 1, output.lines.size());
            if (i + 1 < output.lines.size()) {
                EXPECT_EQ(output.lines[i + 1], std::make_pair(std::string("box"), output.lines[i].second));
            }
        }
        return errors;
    }

    KDSGUIServices services;
    RecordingOutput output;
    VTDArireAPIInstance instance;
    KDSCommandHandler handler;
};

std::vector<std::pair<int, std::string>> Candidates(const VTIntStringArrayPair& list) {
    std::vector<std::pair<int, std::string>> result;
    // The IDs in these lists are table indices, or -1 for a shortened group entry such as "rotate
    // counter".
    for (int i = 0; i < list.GetNumItems(); ++i) result.emplace_back(list.GetID(i), list.GetText(i).GetStr());
    return result;
}

}  // namespace

TEST_F(AppCommandTest, BuiltinRecordsAndItemsMatchTheCommandList) {
    int count = 0;
    const KDSCommandRecord* records = KDSCommandTable::GetBuiltinRecords(&count);
    // 101 records, 101 expected rows and 101 table items must agree before indexing the arrays in
    // parallel.
    ASSERT_EQ(count, 101);
    ASSERT_EQ(sizeof(kExpected) / sizeof(kExpected[0]), 101u);
    EXPECT_EQ(Table()->GetNumItems(), 101);
    for (int i = 0; i < count; ++i) {
        const Expected& e = kExpected[i];
        const KDSCommandRecord& r = records[i];
        EXPECT_EQ(r.id, e.id) << i;
        EXPECT_STREQ(r.keyword, e.keyword) << i;
        EXPECT_EQ(r.flags, e.flags) << e.keyword;
        EXPECT_EQ(r.minParams, e.minParams) << e.keyword;
        EXPECT_STREQ(r.syntax, e.syntax) << e.keyword;
        EXPECT_STREQ(r.description, e.description) << e.keyword;
        // No built-in command carries help text, in the record or in the item.
        EXPECT_STREQ(r.help, "") << e.keyword;

        // GetItemByID returns the base item type, and the cast reaches the flags and minimum count
        // stored on KDSCommandItem.
        const KDSCommandItem* item = dynamic_cast<KDSCommandItem*>(Table()->GetItemByID(e.id));
        ASSERT_NE(item, nullptr) << e.id;
        EXPECT_STREQ(item->GetKeyword().GetStr(), e.keyword);
        EXPECT_EQ(item->GetFlags(), e.flags) << e.keyword;
        EXPECT_EQ(item->GetMinParams(), e.minParams) << e.keyword;
        EXPECT_STREQ(item->GetSyntax().GetStr(), e.syntax) << e.keyword;
        EXPECT_STREQ(item->GetDescription().GetStr(), e.description) << e.keyword;
        EXPECT_STREQ(item->GetHelp().GetStr(), "") << e.keyword;
    }
    // The items are in keyword order.
    for (int i = 1; i < Table()->GetNumItems(); ++i) EXPECT_LT(Keyword(i - 1), Keyword(i));
}

// Each typed word may abbreviate the matching keyword word, and a comma separates words like a
// space ("open,raf"). Matching is case-sensitive, so "OPEN" gives -1. Several fitting commands
// give -2: "v i 8" fits both "verify" and "view". "rotate counter" resolves to 32 because only one
// keyword has "counter".
TEST_F(AppCommandTest, LookupOnTheBuiltinTable) {
    const struct {
        const char* line;
        int id;      // the command found, or the lookup result when negative
        const char* rest;
    } cases[] = {
        {"op r C:/data/model.raf", 2, "C:/data/model.raf"},
        {"op r", 2, ""},
        {"open", 1, ""},
        {"open script.pff", 1, "script.pff"},
        {"open,raf m.raf", 2, "m.raf"},
        {"OPEN", -1, ""},
        {"Open raf x", -1, ""},
        {"plot save pic.png, png", 81, "pic.png, png"},
        {"plot savedata d.txt", 82, "d.txt"},
        {"rotate c", -2, ""},
        {"rotate counter", 32, ""},
        {"perspective", -2, ""},
        {"zoom", -2, ""},
        {"z f", 37, ""},
        {"vi i 8", 48, ""},
        {"v i 8", -2, ""},  // "verify" and "view"
        {"view from -x", 39, ""},
        {"view from x", 38, ""},
        {"res l e", 63, ""},
        {"d b 1 2 3", -2, ""},  // "bgcolor" and "boundaryconditions"
        {"d bo on", 16, "on"},
        {"d bg 1 2 3", 20, "1 2 3"},
        {"display hide 1, 4", 12, "1, 4"},
        {"display hid", -2, ""},
        {"pchtest", 96, ""},
        {"quit now", 101, "now"},
        {"unknown", -1, ""},
    };
    for (const auto& c : cases) {
        VTString rest;
        // On success rest holds the parameter text after the matched words. For "d bg 1 2 3" that
        // is "1 2 3". Unknown and ambiguous lines leave rest empty.
        const int result = Table()->Lookup(VTString(c.line), &rest);
        if (c.id > 0) {
            ASSERT_GE(result, 0) << c.line;
            EXPECT_EQ(Table()->GetItem(result)->GetID(), c.id) << c.line;
        } else {
            EXPECT_EQ(result, c.id) << c.line;
        }
        EXPECT_STREQ(rest.GetStr(), c.rest) << c.line;
    }

    VTIntStringArrayPair list;
    // FindMatches fills the candidate list and returns -2 for an ambiguous prefix. "rotate
    // clockwise" comes with its table index, while the two-word "counter clockwise" command is
    // listed only as "rotate counter" with ID -1.
    EXPECT_EQ(handler.FindMatches(VTString("rotate c"), list), -2);
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{IndexOfID(31), "rotate clockwise"},
                                                                         {-1, "rotate counter"}}));
    VTString completion, parameters;
    // An ambiguous line is not completed: the completion stays the typed text.
    EXPECT_EQ(handler.Complete(VTString("rotate c"), completion, &parameters), -2);
    EXPECT_STREQ(completion.GetStr(), "rotate c");
    EXPECT_EQ(handler.FindMatches(VTString("perspective"), list), -2);
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{IndexOfID(53), "perspective off"},
                                                                         {IndexOfID(52), "perspective on"}}));
    EXPECT_EQ(handler.FindMatches(VTString("zoom"), list), -2);
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{IndexOfID(37), "zoom frame"},
                                                                         {IndexOfID(33), "zoom in"},
                                                                         {IndexOfID(34), "zoom out"},
                                                                         {IndexOfID(35), "zoom setdefault"}}));
    EXPECT_EQ(handler.FindMatches(VTString("view isometric"), list), -2);
    // All eight isometric views match, sorted by keyword, so the eighth entry is "view isometric
    // 8".
    ASSERT_EQ(list.GetNumItems(), 8);
    EXPECT_STREQ(list.GetText(7).GetStr(), "view isometric 8");

    // Completion with parameters.
    EXPECT_EQ(handler.Complete(VTString("op r my model.raf"), completion, &parameters), IndexOfID(2));
    EXPECT_STREQ(completion.GetStr(), "open raf");
    EXPECT_STREQ(parameters.GetStr(), "my model.raf");
}

TEST_F(AppCommandTest, TestCommandsAreHiddenFromCompletionAndListings) {
    VTString completion, parameters;
    // A hidden command is not completed even when typed in full: -1 with an empty completion. A
    // null parameters pointer is accepted.
    EXPECT_EQ(handler.Complete(VTString("pch"), completion, &parameters), -1);
    EXPECT_STREQ(completion.GetStr(), "");
    EXPECT_EQ(handler.Complete(VTString("pchtest"), completion, nullptr), -1);
    VTIntStringArrayPair list;
    EXPECT_EQ(handler.FindMatches(VTString("sptest"), list), -1);
    EXPECT_EQ(list.GetNumItems(), 0);
    // An empty keyword lists every command but the two hidden ones: 101 - 2 = 99.
    EXPECT_EQ(handler.FindByKeyword(VTString(""), list), -2);
    EXPECT_EQ(list.GetNumItems(), 99);
    for (int i = 0; i < list.GetNumItems(); ++i) {
        EXPECT_STRNE(list.GetText(i).GetStr(), "pchtest");
        EXPECT_STRNE(list.GetText(i).GetStr(), "sptest");
    }
    EXPECT_EQ(handler.FindByKeyword(VTString("p"), list), -2);
    EXPECT_EQ(list.GetNumItems(), 12);  // two perspective, ten plot
    // One match returns its index and a one-entry list.
    EXPECT_EQ(handler.FindByKeyword(VTString("quit"), list), IndexOfID(101));
    EXPECT_EQ(Candidates(list), (std::vector<std::pair<int, std::string>>{{IndexOfID(101), "quit"}}));

    // Typed in full it runs: the misc module takes it.
    EXPECT_EQ(handler.ExecuteCommand(VTString("pchtest")), 16);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"pchtest: Unknown parameters."}));
}

// Result codes in these cases: 256 for nothing to report (comments, blank lines), 16 for a command
// error, 32 for an unknown or ambiguous line, and 64 for an unavailable command. Parameter errors
// echo the typed text trimmed; other errors use the full keyword.
TEST_F(AppCommandTest, ExecutionThroughTheModules) {
    const struct {
        const char* line;
        int result;
        const char* error;  // null: no error
    } cases[] = {
        {"# comment", 256, nullptr},
        {"", 256, nullptr},
        {"open raf", 16, "open raf : Not enough parameters."},
        {"  o r  ,  ", 16, "o r  , : Not enough parameters."},
        {"plot history 1", 16, "plot history: No project open"},
        {"results vector 1", 64, "results vector 1 : Command is not available."},
        {"open raf \"a, b.raf\"", 16, "open raf: File 'a, b.raf' does not exist."},
        {"zoom", 32, "Ambiguous command: zoom"},
        {"zoom %s%n", 32, "Unrecognized command: zoom %s%n"},
        {"OPEN x", 32, "Unrecognized command: OPEN x"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so Errors() and the empty check see only this line's output.
        output.lines.clear();
        EXPECT_EQ(handler.ExecuteCommand(VTString(c.line)), c.result) << c.line;
        if (c.error) {
            EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.line;
        } else {
            EXPECT_TRUE(output.lines.empty()) << c.line;
        }
    }
    // Once execution returns, no command is marked as current.
    EXPECT_EQ(handler.GetCurrentCommandID(), -1);

    // The modules in their order; the file module's commands are its own,
    // the others take none of them (nor, so far, any command).
    ASSERT_EQ(handler.GetNumModules(), 10);
    VTParamParser parser(VTString(""));
    for (int i = 0; i < handler.GetNumModules(); ++i) {
        KDSCommandModule* module = handler.GetModule(i);
        EXPECT_EQ(module->GetHandler(), &handler);
        EXPECT_EQ(module->GetAPIInstance(), &instance);
        // Item 7 is "display surface" and item 1 is "open". Each module returns 32, the same code
        // ExecuteCommand gives an unrecognized line.
        EXPECT_EQ(module->Execute(Table()->GetItemByID(i == 0 ? 7 : 1), &parser), 32);
    }
    EXPECT_NE(dynamic_cast<KDSCommandModuleFile*>(handler.GetModule(0)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleDisplay*>(handler.GetModule(1)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleResults*>(handler.GetModule(2)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleAnimation*>(handler.GetModule(3)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModulePlot*>(handler.GetModule(4)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleNavigation*>(handler.GetModule(5)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleSet*>(handler.GetModule(6)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleClip*>(handler.GetModule(7)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleExport*>(handler.GetModule(8)), nullptr);
    EXPECT_NE(dynamic_cast<KDSCommandModuleMisc*>(handler.GetModule(9)), nullptr);
}

TEST_F(AppCommandTest, OutputAndErrorsOfARunningCommand) {
    // Level 0 prints info, 1 secondary and 10 warning; level 5 prints nothing. The text is passed
    // through unformatted, so "%d" stays literal.
    handler.PrintMessage(0, VTString("green %d"));
    handler.PrintMessage(1, VTString("grey"));
    handler.PrintMessage(10, VTString("red"));
    handler.PrintMessage(5, VTString("dropped"));
    EXPECT_EQ(output.lines, (std::vector<std::pair<std::string, std::string>>{
                                {"info", "green %d"}, {"secondary", "grey"}, {"warning", "red"}}));

    // While a command runs, its errors carry its keyword, with the details and
    // the engine error on lines of their own; blank details add no line.
    output.lines.clear();
    VTErrorBase holder;
    // Gives the engine error a location and code, so its GetText output is appended to the first
    // error below.
    holder.SetError(VTErrorLocation("Src", "Fn()", 7), 1105, "%s", "disk gone");
    {
        // The scope marks a command as running. ID 81 makes "plot save" the keyword prefix for
        // errors printed inside it.
        VTCommandHandlerCount scope(&handler);
        handler.SetCurrentCommandID(81);
        VTError error;
        holder.GetError(error, false);
        handler.PrintError(VTString("cannot save"), VTString("the details"), &error);
        // Details of only spaces and tabs add no line, and a null engine error adds none.
        handler.PrintError(VTString("plain"), VTString(" \t"), nullptr);
        EXPECT_EQ(Errors(), (std::vector<std::string>{
                                std::string("plot save: cannot save\nthe details\n") + error.GetText(true, -1).GetStr(),
                                "plot save: plain"}));
    }
    output.lines.clear();
    // Outside a running command the message is printed without any keyword prefix.
    handler.PrintError(VTString("no command"), VTString(""), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"no command"});

    // Without a receiver the lines go to standard error; without services nowhere.
    services.SetOutput(nullptr);
    handler.PrintMessage(0, VTString("to stderr"));
    handler.PrintError(VTString("to stderr"), VTString(""), nullptr);
    // With null services both calls must return without output or a crash.
    KDSGUIServices::Print(nullptr, 0, VTString("nowhere"));
    KDSGUIServices::ReportErrorWithDetails(nullptr, VTString("nowhere"), VTString(""), nullptr, nullptr);
    // The global services object is still the fixture's after these calls.
    EXPECT_EQ(KDSGetGUIServices(), &services);
}

TEST(AppCommandHandler, InitFailsCleanlyWhenMemoryRunsOut) {
    vorntest::ConsoleCapture console;
    int failures = 0;
    // Each pass builds a fresh instance and handler and arms failure injection with a different
    // skip: 0, 7, ... 399, which is 58 passes.
    for (int skip = 0; skip < 400; skip += 7) {
        VTDArireAPIInstance instance(0);
        KDSCommandHandler handler(&instance);
        VTTestSetAllocFailures(1, skip);
        const bool ok = handler.Init();
        // Disarmed right after Init, so the checks and destructors below allocate normally.
        VTTestSetAllocFailures(0);
        // IsInitialized must agree with Init's result, so a failed Init never reports an
        // initialized handler.
        EXPECT_EQ(handler.IsInitialized(), ok);
        if (!ok) ++failures;
    }
    // At least one pass must fail, which shows the injected failures reached Init.
    EXPECT_GT(failures, 0);
}
