// Control-file text through the companion stand-in: the calls, the text, and
// every failure the library can report.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "KDSAnalysisHeading.h"
#include "KDSControlFileTextGenerator.h"
#include "KDSDampRatio.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSTimeHistories.h"
#include "SetupTestSupport.h"
#include "VornCompanionTest.h"

namespace controlfiletexttest {

// The control text expected from the dynamic example that BuildDynamicExample fills in. The first
// test compares the generated text with it character by character, and its strlen is the count
// that the VornSizeData and VornGetChar log lines must show.
const char kControlText[] =
    "! Control file written by the Vorn companion library\n"
    "HEADING Dynamic example\n"
    "MODULE Pelar\n"
    "ANALYSIS DYNAMIC\n"
    "CONTROLNODE 1203 3\n"
    "SIMLENGTH 10 0.01 0.1\n"
    "TIMEHISTORY 1 POINTS 3 Ramp\n"
    "  0 0\n"
    "  1 1\n"
    "  10 1\n"
    "TIMEHISTORY 2 SWITCH Off\n"
    "LOADHISTORY 1 2\n"
    "DAMPING RATIO1 0.01 RATIO2 0.01 FREQUENCY1 0.2 FREQUENCY2 2 TIMEHISTORY 1\n"
    "END\n";

using setuptest::BuildDynamicExample;

// The text as the call log quotes it.
std::string Quoted(const std::string& text) {
    // Newlines become a backslash and n, and quotes and backslashes get a backslash in front, so
    // expected log lines can be built from raw text. For example, a"b followed by a newline
    // becomes "a\"b\n" with the outer quotes added.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Splits the call log into one entry per line. Tests can then compare whole call sequences or look
// only at the last call. getline gives no empty entry after a trailing newline.
std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(VornTestCallLog());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class ControlFileTextTest : public ::testing::Test {
protected:
    // Resetting both before and after each test keeps the failures and counts injected by one test
    // from acting on the next.
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }

    // Generates with a fresh generator; the error text (code and message)
    // when it fails, with its location in `function`.
    bool Generate(const KDSAnalysisDefinition& definition, std::string& text, std::string* error = nullptr,
                  std::string* function = nullptr) {
        KDSControlFileTextGenerator generator;
        VTString out;
        const bool ok = generator.GenerateControlFileText(definition, out);
        text = out.GetStr();
        // The returned flag must agree with HasError, so a failure with no held error, or a
        // success with one, also fails the test.
        EXPECT_EQ(generator.HasError(), !ok);
        VTError held;
        if (generator.GetError(held)) {
            // The error string is the code and the message joined by one space, for example "1001
            // Error -5, Flag 3: Bad block". An empty message still leaves the trailing space, as
            // in "1002 ".
            if (error) *error = VTStringFormat("%d %s", held.GetCode(), held.GetMessage().GetStr()).GetStr();
            if (function) *function = held.GetFunction().GetStr();
        }
        return ok;
    }
};

TEST_F(ControlFileTextTest, TheDynamicExampleGivesTheLibrarysControlText) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    VTString commands;
    // Writing the definition first gives the command text that the generator is expected to send
    // as its first block, so the expected log can quote it verbatim.
    definition.Write(commands, true);
    // Clearing the log after Write means only the generator's own calls are compared.
    VornTestClearCallLog();
    std::string text;
    ASSERT_TRUE(Generate(definition, text));
    EXPECT_EQ(text, kControlText);

    const int size = static_cast<int>(strlen(kControlText));
    const std::string writeAll = "BeginInternalCommands\nWriteAll\nEndInternalCommands\n";
    // The expected order is: size and init of the work area, the definition's commands, the fixed
    // WriteAll block, then the size query and the fetch of the characters, whose count equals the
    // length of kControlText.
    const std::vector<std::string> expected = {
        "VornCommandsSize units=1",
        "VornCommandsInit units=1 status=0",
        "VornExecuteCommands length=" + std::to_string(commands.GetLength()) + " text=" +
            Quoted(commands.GetStr()) + " status=0",
        "VornExecuteCommands length=" + std::to_string(writeAll.size()) + " text=" + Quoted(writeAll) +
            " status=0",
        "VornSizeData code=4 type=3 count=" + std::to_string(size) + " status=0",
        "VornGetChar code=4 count=" + std::to_string(size) + " length=" + std::to_string(size) + " status=0",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(ControlFileTextTest, AnEmptyDefinitionStillSendsBothTexts) {
    KDSPelarAnalysisDefinition definition;
    KDSAnalysisHeading* blank = new KDSAnalysisHeading;  // not valid: not sent
    definition.SetHeading(blank);
    VornTestClearCallLog();
    std::string text = "unused";
    ASSERT_TRUE(Generate(definition, text));
    EXPECT_EQ(text, "");  // the library has no blocks: a text of size 0
    const std::vector<std::string> lines = LogLines();
    // Five calls are expected: the two set-up calls, an empty command block, the WriteAll block
    // and the size query. No VornGetChar follows a size of 0.
    ASSERT_EQ(lines.size(), 5u) << VornTestCallLog();
    EXPECT_EQ(lines[2], "VornExecuteCommands length=0 status=0");
    // 51 is the length of the WriteAll block used in the first test: 22 characters for the first
    // line, 9 for WriteAll and 20 for the last line.
    EXPECT_EQ(lines[3].find("VornExecuteCommands length=51 text=\"BeginInternalCommands"), 0u) << lines[3];
    EXPECT_EQ(lines[4], "VornSizeData code=4 type=3 count=0 status=0");
}

TEST_F(ControlFileTextTest, FailuresOfTheLibrary) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    const std::string generate = "KDSControlFileTextGenerator::GenerateControlFileText()";
    const std::string execute = "KDSControlFileTextGenerator::ExecuteCommands()";
    const std::string allocate = "KDSControlFileTextGenerator::AllocateAndInitializeNewWorkArea()";
    // error is the whole code-and-message string, function is the location held with it, lastCall
    // is the prefix the last log line must start with, and writeAllSent says whether any logged
    // call mentions WriteAll.
    struct Case {
        const char* name;
        std::function<void()> inject;
        const char* error;
        std::string function;
        const char* lastCall;  // the last call made
        bool writeAllSent;
    } cases[] = {
        {"the set-up commands fail",
         [] {
             // The first VornExecuteCommands call, the one carrying the definition's commands,
             // fails, so WriteAll is never sent. The 3 injected for VornErrorMessage shows up as
             // "Flag 3" in the error.
             VornTestInjectFailure("VornExecuteCommands", 1, -5, "Bad block");
             VornTestInjectCount("VornErrorMessage", 1, 4, 3);
         },
         "1001 Error -5, Flag 3: Bad block", execute, "VornErrorMessage", false},
        {"the set-up commands fail without a message",
         [] {
             VornTestInjectFailure("VornExecuteCommands", 1, -5, "");
             // With an empty message and a size of 0 from VornSizeMessage, the error reads "No
             // message" with no Flag part, and VornSizeMessage is the last call made.
             VornTestInjectCount("VornSizeMessage", 1, 2, 0);
         },
         "1001 Error -5: No message", execute, "VornSizeMessage", false},
        {"WriteAll fails", [] { VornTestInjectFailure("VornExecuteCommands", 2, -40, "No WriteAll"); },
         "1001 Error -40, Flag 0: No WriteAll", execute, "VornErrorMessage", true},
        {"the init fails", [] { VornTestInjectFailure("VornCommandsInit", 1, -7, "No room"); },
         "1001 Error -7, Flag 0: No room", allocate, "VornErrorMessage", false},
        {"no units", [] { VornTestForceUnits(0); }, "1002 ", allocate, "VornCommandsSize", false},
        {"size data fails", [] { VornTestInjectFailure("VornSizeData", 1, -20, "Nothing prepared"); },
         "1001 Error -20, Flag 0: Nothing prepared", generate, "VornErrorMessage", true},
        {"get char fails", [] { VornTestInjectFailure("VornGetChar", 1, -21, "Lost"); },
         "1001 Error -21, Flag 0: Lost", generate, "VornErrorMessage", true},
        {"type 2", [] { VornTestInjectCount("VornSizeData", 1, 3, 2); }, "1007 Expected type 3, got 2.", generate,
         "VornSizeData", true},
        // Sizes that would size a buffer are checked first.
        {"an absurd text size", [] { VornTestInjectCount("VornSizeData", 1, 4, 2147483647); },
         "1007 The control-file text of 2147483647 characters is too long.", generate, "VornSizeData", true},
        {"an absurd message length",
         [] {
             // This is the first case's failure again, but with an impossible message length. It
             // is rejected as 1007 at VornSizeMessage, so no message is fetched.
             VornTestInjectFailure("VornExecuteCommands", 1, -5, "Bad block");
             VornTestInjectCount("VornSizeMessage", 1, 2, 2147483647);
         },
         "1007 The message of status -5 has an impossible length of 2147483647 characters.", execute,
         "VornSizeMessage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset, so only its own injection is active and the log holds
        // only its calls.
        VornTestReset();
        c.inject();
        std::string text, error, function;
        EXPECT_FALSE(Generate(definition, text, &error, &function));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(function, c.function);
        const std::vector<std::string> lines = LogLines();
        ASSERT_FALSE(lines.empty());
        // A find result of 0 means the last line starts with the call name; the arguments and
        // status after it are ignored.
        EXPECT_EQ(lines.back().find(c.lastCall), 0u) << lines.back();
        bool writeAllSent = false;
        // WriteAll is searched for in every line, which catches it inside the quoted text of the
        // second VornExecuteCommands call.
        for (const std::string& line : lines)
            if (line.find("WriteAll") != std::string::npos) writeAllSent = true;
        EXPECT_EQ(writeAllSent, c.writeAllSent);
    }
}

TEST_F(ControlFileTextTest, ASizeOfZeroIsSuccessWithTheTextAsItWas) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    // A size of 0 ends generation as a success before any characters are fetched.
    VornTestInjectCount("VornSizeData", 1, 4, 0);
    KDSControlFileTextGenerator generator;
    VTString text = "as it was";
    // The generator is called directly, not through Generate, so the string passed in keeps its
    // earlier contents and they can be checked.
    EXPECT_TRUE(generator.GenerateControlFileText(definition, text));
    EXPECT_STREQ(text.GetStr(), "as it was");
    EXPECT_FALSE(generator.HasError());
}

TEST_F(ControlFileTextTest, TheTextEndsAtAZeroByte) {
    KDSPelarAnalysisDefinition definition;
    BuildDynamicExample(definition);
    // The injected zero entry cuts the fetched characters short. The result "! Con" is the first
    // five characters of kControlText.
    VornTestInjectArrayEntry("VornGetChar", 1, 4, 5, 0);
    std::string text;
    ASSERT_TRUE(Generate(definition, text));
    EXPECT_EQ(text, "! Con");
}

}  // namespace controlfiletexttest
