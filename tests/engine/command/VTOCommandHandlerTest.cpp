/*
 * Tests the command handler base through a small handler whose commands run files, record what
 * they saw, or fail, while a recording info handler catches every message the instance emits. The
 * fixture builds the temp directory, the API instance and the handler in declaration order, then
 * plugs the recorder into the instance. Each test drives ExecuteCommand or ExecuteCommandFile and
 * checks the status (256 where all went well, 32 where lookup failed, 16 where a command or file
 * failed), the message texts, the nesting depth and current ID, and the command log that can later
 * be replayed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOCommandHandler.h"

using cmdtest::FillTable;
using cmdtest::RecordingInfoHandler;

namespace {

// A handler whose commands behave like a host's command methods: each opens
// a command scope and reports its ID first.
//   run <file>  runs a command file and logs itself when that succeeded
//   set <text>  records the nesting level and current ID it saw, logs itself
//   fail        fails with a message
class TestHandler : public VTCommandHandlerBase {
public:
    explicit TestHandler(VTDArireAPIInstance* instance) : VTCommandHandlerBase(instance) {
        VTCommandTableBase* table = new VTCommandTableBase;
        // Keeps flag-16 items in the table, so "off" is found and reported as a disabled command
        // instead of an unrecognized one.
        table->SetKeepDisabled(true);
        // Flags as the table test reads them: 1 plain, 4 not on this platform, 8 test-only, 16
        // disabled, 32 obsolete. The two zoom phrases make a bare "zoom" ambiguous.
        FillTable(*table, {{1, "run", 1},
                           {2, "set", 1},
                           {3, "fail", 1},
                           {4, "zoom in", 1},
                           {5, "zoom out", 1},
                           {6, "old", 32},
                           {7, "elsewhere", 4},
                           {8, "probe", 8},
                           {9, "off", 16}});
        SetCommandTable(table);
    }

    // Called by the base once a line has been looked up; the scope object raises the nesting count
    // for this call and lowers it again when the call returns, whichever case returns.
    int Execute(const VTString& line, VTCommandItem* item, const VTString& parameters) override {
        (void)line;
        VTCommandHandlerCount scope(this);
        // Only the level-1 call sets the ID; deeper calls are ignored (see
        // ScopesNestingAndCurrentID), so commands run from a file keep the outer run's ID.
        SetCurrentCommandID(item->GetID());
        VTString text(parameters);
        text.Trim();
        switch (item->GetID()) {
            case 1: {
                const int result = ExecuteCommandFile(text, 1);
                if (result >= 256) LogCommand(text);
                return result;
            }
            case 2:
                // Records the trimmed parameters together with the nesting level and current ID as
                // they stand inside the command, which is what the file and log tests inspect.
                seen.push_back({text.GetStr(), GetNestingCount(), GetCurrentCommandID()});
                LogCommand(text);
                return 256;
            case 3:
                // Gives status 16; the base prefixes the text with the running command's keyword,
                // as LinesCommentsAndLookupFailures expects.
                return ErrorReturnFailure("failed on purpose");
            default:
                // Reached by IDs 4 to 9; an item refused as obsolete, disabled or not on this
                // platform never gets here, so executed lists only the commands that actually ran.
                executed.push_back(item->GetID());
                return 256;
        }
    }

    struct Seen {
        std::string text;
        int nesting;
        int currentID;
    };
    std::vector<Seen> seen;
    std::vector<int> executed;
};

class CommandHandlerTest : public ::testing::Test {
protected:
    CommandHandlerTest() : instance(0), handler(&instance) {
        // Kept as a raw pointer so tests can read the messages after each call.
        recorder = new RecordingInfoHandler;
        instance.SetInfoHandler(recorder);
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& m : recorder->messages) texts.push_back(m.second);
        return texts;
    }

    vorntest::TempDir dir{true};
    VTDArireAPIInstance instance;
    TestHandler handler;
    RecordingInfoHandler* recorder;
};

}  // namespace

TEST_F(CommandHandlerTest, LinesCommentsAndLookupFailures) {
    // Empty and blank lines and lines opened by "#" or "!" are skipped with 256; "#set x" shows
    // that a keyword after the comment marker does not run.
    for (const char* line : {"", "   \t", "# a comment", "  ! another", "#set x"}) {
        EXPECT_EQ(handler.ExecuteCommand(VTString(line)), 256) << line;
    }
    EXPECT_TRUE(recorder->messages.empty());
    EXPECT_TRUE(handler.seen.empty());

    // The surrounding spaces are trimmed, and "zoom" prefixes both zoom phrases, so it is
    // ambiguous; the "%s%n" line checks that the message quotes the line literally instead of
    // using it as a format.
    EXPECT_EQ(handler.ExecuteCommand(VTString("  zoom  ")), 32);
    EXPECT_EQ(handler.ExecuteCommand(VTString("frobnicate %s%n now")), 32);
    EXPECT_EQ(handler.ExecuteCommand(VTString("off")), 32);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ambiguous command: zoom", "Unrecognized command: frobnicate %s%n now",
                                                 "Disabled command: off"}));
    // Kind 0 for lookup failures, against kind 10 for the warnings below.
    EXPECT_EQ(recorder->messages[0].first, 0);

    // Platform and obsolete notices are warnings and count as success; test
    // commands typed in full run.
    recorder->messages.clear();
    // Obsolete and platform-flagged items warn and return 256 but never reach Execute; the
    // test-only "probe" and the abbreviated "z i" (zoom in, ID 4) do run, giving executed {8, 4}.
    EXPECT_EQ(handler.ExecuteCommand(VTString("old")), 256);
    EXPECT_EQ(handler.ExecuteCommand(VTString("elsewhere")), 256);
    EXPECT_EQ(handler.ExecuteCommand(VTString("probe")), 256);
    EXPECT_EQ(handler.ExecuteCommand(VTString("z i")), 256);
    EXPECT_EQ(handler.executed, (std::vector<int>{8, 4}));
    ASSERT_EQ(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages[0], std::make_pair(10, std::string("Command is obsolete and not longer in use!")));
    EXPECT_EQ(recorder->messages[1], std::make_pair(10, std::string("Command not available in WINDOWS version!")));

    // An error of a running command carries its keyword.
    recorder->messages.clear();
    // After the failure the scope has closed, so the current ID is back to -1 and the nesting to
    // 0.
    EXPECT_EQ(handler.ExecuteCommand(VTString("fail")), 16);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"\nERROR in command: \"fail\"\nfail: failed on purpose"}));
    EXPECT_EQ(handler.GetCurrentCommandID(), -1);
    EXPECT_EQ(handler.GetNestingCount(), 0);
}

TEST_F(CommandHandlerTest, ScopesNestingAndCurrentID) {
    // Level 1: the ID set next is taken; at level 2 it is not.
    handler.BeginCommand();
    handler.SetCurrentCommandID(2);
    handler.BeginCommand();
    handler.SetCurrentCommandID(3);  // ignored at level 2
    EXPECT_EQ(handler.GetCurrentCommandID(), 2);
    VTString keyword;
    handler.GetCurrentCommandKeyword(keyword);
    EXPECT_STREQ(keyword.GetStr(), "set");
    handler.EndCommand();
    EXPECT_EQ(handler.GetCurrentCommandID(), 2);
    // Leaving the last level clears the ID to -1, and the keyword query then yields the marker
    // text for no command.
    handler.EndCommand();
    EXPECT_EQ(handler.GetCurrentCommandID(), -1);
    handler.GetCurrentCommandKeyword(keyword);
    EXPECT_STREQ(keyword.GetStr(), "!ILLEGAL_TOKEN");
    {
        VTCommandHandlerCount scope(&handler);
        // 77 is taken at level 1 but names no table item, so the keyword falls back to the same
        // marker.
        handler.SetCurrentCommandID(77);
        handler.GetCurrentCommandKeyword(keyword);
        EXPECT_STREQ(keyword.GetStr(), "!ILLEGAL_TOKEN");
    }
    EXPECT_EQ(handler.GetNestingCount(), 0);

    // The base error text: the details and the error chain on lines of their own.
    VTError error;
    VTErrorBase holder;
    holder.SetError(VTErrorLocation("Src", "Fn()", 12), 1004, "%s", "inner text");
    holder.GetError(error, false);
    // Details holding only spaces are dropped, and the error chain follows on its own line; with
    // details and no error the details take the second line.
    handler.PrintError(VTString("text"), VTString("  "), &error);
    handler.PrintError(VTString("text"), VTString("details"), nullptr);
    ASSERT_EQ(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages[0].second, std::string("text\n") + error.GetText(true, -1).GetStr());
    EXPECT_EQ(recorder->messages[1].second, "text\ndetails");
}

TEST_F(CommandHandlerTest, CommandFilesRunLineByLine) {
    // CRLF endings, a blank line, a comment line and padded spaces: three set commands run per
    // pass, so two passes give 6 entries, with "b" at index 1 and "c" at index 5.
    ASSERT_TRUE(vorntest::WriteFile("ok.pff", "set a\r\n\r\n# note\r\n   set b  \r\nset c"));
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("ok.pff"), 2), 256);
    ASSERT_EQ(handler.seen.size(), 6u);
    EXPECT_EQ(handler.seen[1].text, "b");
    EXPECT_EQ(handler.seen[5].text, "c");
    EXPECT_EQ(handler.seen[0].nesting, 1);  // no command runs the file here
    EXPECT_TRUE(recorder->messages.empty());

    // A failing last line: every earlier line ran, its result is returned.
    handler.seen.clear();
    ASSERT_TRUE(vorntest::WriteFile("last.pff", "set 1\nset 2\nfail\n"));
    // set 1 and set 2 run, fail returns 16 and ends the file; the closing message names the file
    // and the failing line after ">".
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("last.pff"), 1), 16);
    EXPECT_EQ(handler.seen.size(), 2u);
    EXPECT_EQ(Texts().back(), "Error executing command file: last.pff\nCommand: >fail");

    // An ambiguous line stops the file.
    handler.seen.clear();
    recorder->messages.clear();
    ASSERT_TRUE(vorntest::WriteFile("amb.pff", "set 1\nzoom\nset 2\n"));
    // The ambiguous line ends the first of three passes with 32, so "set 2" never runs and no
    // later pass starts.
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("amb.pff"), 3), 32);
    EXPECT_EQ(handler.seen.size(), 1u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ambiguous command: zoom",
                                                 "Error executing command file: amb.pff\nCommand: >zoom"}));

    // Missing files and devices cannot be run; zero passes only open the file.
    recorder->messages.clear();
    handler.seen.clear();
    // Zero passes open the file and run nothing.
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("ok.pff"), 0), 256);
    EXPECT_TRUE(handler.seen.empty());
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("missing.pff"), 1), 16);
    // A device and a directory are refused like a missing file: each call gives 16 and one
    // message, so three messages in all.
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("/dev/zero"), 1), 16);
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("."), 1), 16);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind("Could not find file missing.pff\nFile open error\nError opening file missing.pff", 0), 0u)
        << texts[0];
    EXPECT_EQ(texts[1].rfind("Could not find file /dev/zero\n", 0), 0u) << texts[1];
}

TEST_F(CommandHandlerTest, ScriptsRunFromCommandsAreNotLoggedAndKeepTheOuterID) {
    ASSERT_TRUE(vorntest::WriteFile("inner.pff", "set a\nset b\n"));
    // Opening the log by a relative name; the name is reported back as given.
    ASSERT_TRUE(handler.StartCommandLog(VTString("log.pff")));
    EXPECT_TRUE(handler.IsCommandLogOpen());
    VTString name;
    handler.GetCommandLogFileName(name);
    EXPECT_STREQ(name.GetStr(), "log.pff");

    EXPECT_EQ(handler.ExecuteCommand(VTString("set first")), 256);
    EXPECT_EQ(vorntest::ReadFile("log.pff"), "set first\n");  // flushed at once
    // The abbreviation is logged by its full keyword "run"; the file's own commands run at level 2
    // and are not logged.
    EXPECT_EQ(handler.ExecuteCommand(VTString("r inner.pff")), 256);
    ASSERT_EQ(handler.seen.size(), 3u);
    EXPECT_EQ(handler.seen[1].nesting, 2);
    EXPECT_EQ(handler.seen[1].currentID, 1);  // the file's commands cannot change it
    // Empty parameters are logged as "set " with a trailing space.
    EXPECT_EQ(handler.ExecuteCommand(VTString("set")), 256);
    EXPECT_TRUE(handler.StopCommandLog());
    EXPECT_FALSE(handler.IsCommandLogOpen());
    EXPECT_EQ(vorntest::ReadFile("log.pff"), "set first\nrun inner.pff\nset \n");

    // The log replays.
    handler.seen.clear();
    // The log holds set first, run inner.pff (two sets) and set, so one replay pass records 4
    // commands.
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("log.pff"), 1), 256);
    EXPECT_EQ(handler.seen.size(), 4u);

    // Parameters holding a line break are not logged.
    ASSERT_TRUE(handler.StartCommandLog(VTString("log2.pff")));
    // Opening a level-1 scope with ID 2 makes LogCommand write under the keyword "set"; both texts
    // holding "\n" or "\r" are refused with a kind-10 warning each.
    handler.BeginCommand();
    handler.SetCurrentCommandID(2);
    handler.LogCommand(VTString("x\nrun evil.pff"));
    handler.LogCommand(VTString("x\ry"));
    handler.LogCommand(VTString("fine"));
    handler.EndCommand();
    handler.StopCommandLog();
    EXPECT_EQ(vorntest::ReadFile("log2.pff"), "set fine\n");
    ASSERT_GE(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages.back(),
              std::make_pair(10, std::string("The command \"set\" is not logged: its parameters hold a line break.")));

    // A log that cannot be opened is no log.
    EXPECT_FALSE(handler.StartCommandLog(VTString("no/such/folder/log.pff")));
    EXPECT_FALSE(handler.IsCommandLogOpen());
    handler.GetCommandLogFileName(name);
    EXPECT_STREQ(name.GetStr(), "");
}

TEST_F(CommandHandlerTest, ScriptsThatRunThemselvesEndWithAnError) {
    ASSERT_TRUE(vorntest::WriteFile("self.pff", "set before\nrun self.pff\nset after\n"));
    // "set before" runs, the nested run of the same file is refused, and "set after" never runs;
    // the inner refusal and the outer file's failure each give one message, both under the "run"
    // keyword.
    EXPECT_EQ(handler.ExecuteCommand(VTString("run self.pff")), 16);
    EXPECT_EQ(handler.seen.size(), 1u);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "\nERROR in command: \"run\"\nrun: Command file self.pff is already running; it cannot run itself again.");
    EXPECT_EQ(texts[1], "\nERROR in command: \"run\"\nrun: Error executing command file: self.pff\nCommand: >run self.pff");

    // Two files running each other, reached under another name.
    recorder->messages.clear();
    ASSERT_TRUE(vorntest::WriteFile("a.pff", "run b.pff\n"));
    // "./a.pff" names the same file as "a.pff" by another path, and the test expects it to be
    // caught as a file that is already running.
    ASSERT_TRUE(vorntest::WriteFile("b.pff", "run ./a.pff\n"));
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("a.pff"), 1), 16);
    // The inner run is the outermost command, so the message carries its keyword.
    EXPECT_EQ(Texts().front(),
              "\nERROR in command: \"run\"\nrun: Command file ./a.pff is already running; it cannot run itself again.");
    EXPECT_EQ(handler.GetNestingCount(), 0);

    // A chain deeper than the limit stops at the limit.
    recorder->messages.clear();
    // One more file than the limit plus two; each file records a set and runs the next. chain0 to
    // chain15 open, 16 files, which gives 16 sets, and chain15's run of chain16 is refused, so the
    // message names chain16.pff and the limit, 16.
    const int files = VTCommandHandlerBase::MAX_COMMAND_FILE_NESTING + 3;
    for (int i = 0; i < files; ++i) {
        std::string content = "set " + std::to_string(i) + "\n";
        if (i + 1 < files) content += "run chain" + std::to_string(i + 1) + ".pff\n";
        ASSERT_TRUE(vorntest::WriteFile("chain" + std::to_string(i) + ".pff", content));
    }
    handler.seen.clear();
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("chain0.pff"), 1), 16);
    EXPECT_EQ(handler.seen.size(), size_t(VTCommandHandlerBase::MAX_COMMAND_FILE_NESTING));
    EXPECT_EQ(Texts().front(), "\nERROR in command: \"run\"\nrun: Command file chain16.pff not run: command files may "
                               "run each other at most 16 deep.");

    // Once the files have ended, each may run again.
    handler.seen.clear();
    // chain18 is the last file and runs no other; that it runs twice after the failed chain shows
    // the record of running files was emptied when the chain ended.
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("chain18.pff"), 1), 256);
    EXPECT_EQ(handler.ExecuteCommandFile(VTString("chain18.pff"), 1), 256);
    EXPECT_EQ(handler.seen.size(), 2u);
}

TEST(CommandModuleBase, OutputGoesThroughTheHandler) {
    VTDArireAPIInstance instance(0);
    RecordingInfoHandler* recorder = new RecordingInfoHandler;
    instance.SetInfoHandler(recorder);
    TestHandler handler(&instance);
    VTCommandModuleBase module;
    // Before Init the module has no handler: the call still returns 256 and nothing reaches the
    // recorder.
    EXPECT_EQ(module.PrintMessage("lost %d", 1), 256);  // no handler yet
    module.Init(&instance, &handler);
    EXPECT_EQ(module.GetHandler(), &handler);
    EXPECT_EQ(module.PrintMessage("info %d", 1), 256);
    // The argument "%d" is printed as given and not read as a further format, and warnings have
    // kind 10.
    EXPECT_EQ(module.PrintWarning("warn %s", "%d"), 256);
    EXPECT_EQ(module.PrintError("error %s", "x"), 16);
    VTErrorBase holder;
    holder.SetError(VTErrorLocation("Src", "Fn()", 3), 1006, "empty");
    // The object's error is consumed: its text follows the message on new lines, and the holder no
    // longer has an error.
    EXPECT_EQ(module.PrintErrorWithObjectError(holder, "with %s", "object"), 16);
    EXPECT_FALSE(holder.HasError());
    ASSERT_EQ(recorder->messages.size(), 4u);
    EXPECT_EQ(recorder->messages[0], std::make_pair(0, std::string("info 1")));
    EXPECT_EQ(recorder->messages[1], std::make_pair(10, std::string("warn %d")));
    EXPECT_EQ(recorder->messages[2], std::make_pair(0, std::string("error x")));
    EXPECT_EQ(recorder->messages[3].second.rfind("with object\nNo data\nempty", 0), 0u) << recorder->messages[3].second;
}
