// The command interpreter: set-up blocks in, control-file text out as code 4.
#include "CompanionFixture.h"

namespace companiontest {
namespace {

// Runs set-up text through the command interpreter and reads back the control-file text it
// prepares. Each test starts from a work area sized by VornCommandsSize and set up by
// VornCommandsInit. VornExecuteCommands takes one text per call; a text is either taken whole
// (status 0) or refused whole (-40, with a message naming the line). A WriteAll internal command
// prepares the control-file text, which is fetched with selector 4 as type 3 and dropped again by
// the next command call.
const char kWriteAll[] = "BeginInternalCommands\nWriteAll\nEndInternalCommands\n";

// The dynamic set-up as the generator sends it: each block followed by a line feed.
const char kDynamicSetUp[] =
    "BEGINHEADING\nDynamic example\nENDHEADING\n\n"
    "BEGINTIMEHISTORY\nHistory 1 Points 3 0 0 1 1 10 1 Ramp\nHistory 2 Switch Off\nENDTIMEHISTORY\n\n"
    "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 1203 3\nAnalysisType Dynamic\n"
    "SimLength 10 0.01 0.1\nLoadVsHistory 1 2\nENDANALYSISCONTROL\n\n"
    "BEGINDAMPRATIO\nRatio1 0.01\nRatio2 0.01\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\nENDDAMPRATIO\n\n";

class CommandsTest : public CompanionTest {
protected:
    // The status starts at 99 so a call that never writes it fails the check; init must leave 0.
    void SetUp() override {
        CompanionTest::SetUp();
        int units = 0;
        VornCommandsSize(&units);
        ASSERT_GE(units, 1);
        area = std::make_unique<WorkArea>(units);
        int status = 99;
        VornCommandsInit(area->iwa(), area->rwa(), &units, &status);
        ASSERT_EQ(0, status);
    }
    // The length is passed both by value and through a pointer; the two must agree, or the call
    // gives -22 (see the work-area test below).
    int Run(const std::string& text) {
        const int length = static_cast<int>(text.size());
        int status = 99;
        VornExecuteCommands(area->iwa(), area->rwa(), text.data(), length, &length, &status);
        return status;
    }
    // The control-file text the way the generator fetches it: size with
    // selector 4, then the characters.
    std::string Fetch(int* typeOut = nullptr) {
        // Selector 4 asks for the prepared control-file text; size starts at -1 so an unset size
        // is caught.
        int code = 4, type = 0, size = -1, status = 99;
        VornSizeData(area->iwa(), &code, &type, &size, &status);
        EXPECT_EQ(0, status);
        if (typeOut)
            *typeOut = type;
        // An empty prepared text stops here without calling VornGetChar; the empty-text test
        // depends on this.
        if (size <= 0)
            return std::string();
        Guarded<char> buffer(size_t(size) + 1);
        VornGetChar(area->iwa(), &code, &size, buffer.data(), size, &status);
        EXPECT_EQ(0, status);
        EXPECT_TRUE(buffer.Intact());
        return std::string(buffer.data(), size_t(size));
    }
    std::unique_ptr<WorkArea> area;
};

// The written order is fixed by the writer, not the input: ANALYSIS comes before CONTROLNODE
// although AnalysisType follows ControlDisplacement. "Points 3" takes six values, written as three
// "x y" lines.
TEST_F(CommandsTest, DynamicSetUpThenWriteAllGivesControlFileText) {
    ASSERT_EQ(0, Run(kDynamicSetUp));
    ASSERT_EQ(0, Run(kWriteAll));
    int type = 0;
    EXPECT_EQ(std::string("! Control file written by the Vorn companion library\n"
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
                          "END\n"),
              Fetch(&type));
    EXPECT_EQ(3, type);
}

TEST_F(CommandsTest, StaticSetUpInAnyCaseAndLastBlockOfAKindWins) {
    // Lower-case and mixed-case keywords and CRLF line ends are accepted. The heading given here
    // is replaced by the second call's heading block, so only the last block of a kind counts.
    // Each LoadDefinition becomes one LOADSTEP line, in input order.
    ASSERT_EQ(0, Run("beginanalysiscontrol\r\nAnalysisModule Pelar\r\nAnalysisType static\r\n"
                     "ControlDisplacement 7 2\r\nLoadDefinition 1 0.1 1\r\nLoadDefinition 2 0.2 2\r\n"
                     "EndAnalysisControl\r\nBEGINHEADING\r\n  First heading  \r\n\r\nSecond line\r\nENDHEADING\r\n"));
    ASSERT_EQ(0, Run("BEGINHEADING\nReplaced heading\nENDHEADING\n"));
    ASSERT_EQ(0, Run(kWriteAll));
    EXPECT_EQ(std::string("! Control file written by the Vorn companion library\n"
                          "HEADING Replaced heading\n"
                          "MODULE Pelar\n"
                          "ANALYSIS STATIC\n"
                          "CONTROLNODE 7 2\n"
                          "LOADSTEP 1 0.1 1\n"
                          "LOADSTEP 2 0.2 2\n"
                          "END\n"),
              Fetch());
}

TEST_F(CommandsTest, EmptyTextIsAcceptedAndNothingDefinedGivesEmptyText) {
    EXPECT_EQ(0, Run(""));
    int zero = 0, status = 99;
    // A null text with length zero is accepted like an empty string.
    VornExecuteCommands(area->iwa(), area->rwa(), nullptr, 0, &zero, &status);
    EXPECT_EQ(0, status);
    ASSERT_EQ(0, Run(kWriteAll));
    int type = 0;
    // With no block defined, WriteAll still succeeds and gives an empty text of type 3.
    EXPECT_EQ("", Fetch(&type));
    EXPECT_EQ(3, type);
    // A later command call drops the prepared text.
    ASSERT_EQ(0, Run(""));
    int code = 4, size = 0;
    VornSizeData(area->iwa(), &code, &type, &size, &status);
    // Any later command call, even an empty one, drops the prepared text, so sizing it gives -20.
    EXPECT_EQ(-20, status);
}

TEST_F(CommandsTest, BadCommandTextsNameTheirLine) {
    struct Row {
        const char* text;
        const char* message;
    };
    // Each row pairs a text with a fragment its refusal message must contain. The second row has a
    // complete heading block before its fault, so the check after the loop also shows that a
    // refused text keeps none of its earlier blocks.
    const Row rows[] = {
        {"BEGINHEADING\nTest\n", "'BEGINHEADING' has no 'ENDHEADING' (line 1)"},
        {"BEGINHEADING\nA\nENDHEADING\n\nBEGINANALYSISCONTROL\nAnalysisType Static\n",
         "'BEGINANALYSISCONTROL' has no 'ENDANALYSISCONTROL' (line 5)"},
        {"ENDDAMPRATIO\n", "'ENDDAMPRATIO' without its begin line (line 1)"},
        {"\nBEGINFOO\nENDFOO\n", "Unknown block 'BEGINFOO' (line 2)"},
        {"BEGINANALYSISCONTROL\nAnalysisType Static\nBEGINHEADING\n", "inside the block begun on line 1"},
        {"BEGINANALYSISCONTROL\nControlDisplacement 12 x\nENDANALYSISCONTROL\n",
         "Bad values for 'CONTROLDISPLACEMENT': 'ControlDisplacement 12 x' (line 2)"},
        {"BEGINANALYSISCONTROL\nAnalysisType Explicit\nENDANALYSISCONTROL\n", "Unknown analysis type 'Explicit'"},
        {"BEGINDAMPRATIO\nRatio3 1\nENDDAMPRATIO\n", "Unknown line 'RATIO3' in a DAMPRATIO block"},
        {"BEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1\nENDTIMEHISTORY\n", "Fewer values than 2 points need"},
        {"BEGINTIMEHISTORY\nHistory 1 Curve\nENDTIMEHISTORY\n", "Missing 'Points' or 'Switch'"},
        {"BeginInternalCommands\nWriteEverything\nEndInternalCommands\n",
         "Unknown internal command 'WRITEEVERYTHING' (line 2)"},
        {"Hello\n", "Unknown command 'HELLO' outside a block (line 1)"},
    };
    // A known heading is set first so the final WriteAll can show that none of the refused texts
    // changed the state.
    ASSERT_EQ(0, Run("BEGINHEADING\nKept\nENDHEADING\n"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const int status = Run(row.text);
        EXPECT_EQ(-40, status);
        const std::string message = MessageOf(area->iwa(), status);
        EXPECT_NE(std::string::npos, message.find(row.message)) << message;
    }
    // A refused text changed nothing.
    ASSERT_EQ(0, Run(kWriteAll));
    EXPECT_EQ(std::string("! Control file written by the Vorn companion library\nHEADING Kept\nEND\n"), Fetch());
}

// The set-up writer prints floats with "%g", which gives "inf", "-inf" and
// "nan" for values that are no finite number; they are reals here too.
TEST_F(CommandsTest, RealsAsPrintfWritesNonFiniteValuesAreAccepted) {
    // The tokens come back exactly as written ("-nan INF" stays so), so reals are kept as text and
    // not reformatted.
    ASSERT_EQ(0, Run("BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 1 1\nAnalysisType Cyclic\n"
                     "LoadDefinition 1 -inf nan inf\nENDANALYSISCONTROL\n"
                     "BEGINTIMEHISTORY\nHistory 1 Points 1 -nan INF Odd\nENDTIMEHISTORY\n"));
    ASSERT_EQ(0, Run(kWriteAll));
    const std::string text = Fetch();
    EXPECT_NE(std::string::npos, text.find("LOADSTEP 1 -inf nan inf\n")) << text;
    EXPECT_NE(std::string::npos, text.find("TIMEHISTORY 1 POINTS 1 Odd\n  -nan INF\n")) << text;
}

// The call log shows the command text of each call, escaped.
TEST_F(CommandsTest, CallLogShowsTheCommandText) {
    // The log is cleared first so the search sees only this call. Length 39: 13 for the first
    // line, 9 for the quoted word and space, 2 for the backslash and space, 1 each for the tab and
    // 0x01, 2 for CRLF and 11 for the last line. The log escapes quotes, backslashes, tab, CR, LF
    // and other control bytes such as \x01.
    VornTestClearCallLog();
    ASSERT_EQ(0, Run("BEGINHEADING\n\"Quoted\" \\ \t\x01\r\nENDHEADING\n"));
    EXPECT_NE(std::string::npos,
              std::string(VornTestCallLog())
                  .find("VornExecuteCommands length=39 text=\"BEGINHEADING\\n\\\"Quoted\\\" \\\\ "
                        "\\t\\x01\\r\\nENDHEADING\\n\" status=0"))
        << VornTestCallLog();
}

TEST_F(CommandsTest, InterpreterCallsCheckTheirWorkAreaAndLengths) {
    int length = 5, other = 4, status = 99;
    // The length 5 and the pointed-to length 4 disagree, giving -22.
    VornExecuteCommands(area->iwa(), area->rwa(), "Hello", length, &other, &status);
    EXPECT_EQ(-22, status);
    // A null text with a non-zero length gives -1.
    VornExecuteCommands(area->iwa(), area->rwa(), nullptr, length, &length, &status);
    EXPECT_EQ(-1, status);

    WorkArea model;
    OpenAndInitiate(model);
    // A work area opened for a model, not set up by VornCommandsInit, is refused with -33 and says
    // it has no command interpreter.
    VornExecuteCommands(model.iwa(), model.rwa(), "", 0, &(other = 0), &status);
    EXPECT_EQ(-33, status);
    EXPECT_NE(std::string::npos, MessageOf(model.iwa(), status).find("no command interpreter"));

    int units = 0;
    // Zero units on the model's area gives -5.
    VornCommandsInit(model.iwa(), model.rwa(), &units, &status);
    EXPECT_EQ(-5, status);
    // The interpreter state has no model to size.
    int format = 0;
    // The reverse also holds: a model query on the interpreter's area gives -33.
    VornWhatModelFormat(area->iwa(), &format, &status);
    EXPECT_EQ(-33, status);
}

// Texts put together at random from block keywords, body lines and noise are
// either accepted or refused with a named line; nothing else happens.
TEST_F(CommandsTest, RandomTextsAreAcceptedOrRefusedWithALine) {
    // The last two pieces carry numbers too large for a 32-bit int; pieces such as "" and "BEGIN"
    // test lines that are empty or only partly a keyword.
    const char* const pieces[] = {"BEGINHEADING", "ENDHEADING", "BEGINANALYSISCONTROL", "ENDANALYSISCONTROL",
                                  "BEGINTIMEHISTORY", "ENDTIMEHISTORY", "BEGINDAMPRATIO", "ENDDAMPRATIO",
                                  "BeginInternalCommands", "WriteAll", "EndInternalCommands", "AnalysisType Static",
                                  "LoadDefinition 1 0.5 2", "History 3 Points 2 0 0 1", "History 4 Switch",
                                  "Ratio1 0.1", "TimeHistory x", "SimLength 1 2 3", "", "  ", ",", "\r", "BEGIN",
                                  "History 5 Points 99999999999 1", "ControlDisplacement 2147483648 1"};
    const int count = int(sizeof pieces / sizeof pieces[0]);
    // A fixed seed and a linear congruential step make every run build the same 3000 texts; each
    // draw takes 15 bits, bits 16 to 30 of the state.
    unsigned state = 12345u;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int lines = int(next() % 12);
        for (int k = 0; k < lines; ++k) {
            text += pieces[next() % unsigned(count)];
            // One piece in five gets a random byte appended, which may be NUL or above 127.
            if (next() % 5 == 0)
                text += char(next() & 0xff);
            // One piece in seven gets no line feed and runs into the next piece on the same line.
            if (next() % 7 != 0)
                text += "\n";
        }
        const int status = Run(text);
        if (status == 0) {
            ++accepted;
            continue;
        }
        // Any refusal must be -40 and name a line; no other status is allowed.
        ASSERT_EQ(-40, status) << text;
        ASSERT_NE(std::string::npos, MessageOf(area->iwa(), status).find("(line ")) << text;
    }
    EXPECT_GT(accepted, 0);
    // After all the random texts, whatever they left in place must still write and give type 3.
    ASSERT_EQ(0, Run(kWriteAll));
    int type = 0;
    Fetch(&type);
    EXPECT_EQ(3, type);
}

}  // namespace
}  // namespace companiontest
