/*
 * Checks trace and error-log output. The VTTrace family writes to the console and to APItrace.txt,
 * and the first write of a run restarts that file with a header. VTLogError blocks go to the
 * console and, when the file switch is on, are appended to DArireAPI.txt. The master and console
 * switches gate that output. The fixture runs each test in a fresh temporary folder, resets the
 * trace-file state before and after, and restores the switches and the time source. VTTraceTimer
 * output is checked against a fake clock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ConsoleCapture.h"
#include "TestSupport.h"
#include "VTOSystem.h"
#include "VTOTrace.h"

namespace {

// Every test runs in a fresh current folder, with the console captured and
// the fixed switches back at their values afterwards.
class TraceTest : public ::testing::Test {
protected:
    void SetUp() override { VTTestRestartTraceFile(); }
    void TearDown() override {
        VTTestSetLogSwitch(VT_LOG_MASTER, true);
        VTTestSetLogSwitch(VT_LOG_CONSOLE, true);
        VTTestSetLogSwitch(VT_LOG_FILE, false);
        VTTestSetLogSwitch(VT_TRACE_TIMING, false);
        VTTestSetTimeSource(nullptr);
        VTTestRestartTraceFile();
    }
    vorntest::TempDir dir{true};
    vorntest::ConsoleCapture console;
};

// This is a regular expression that must match the whole text. The timestamp carries milliseconds.
const char* const kHeaderPattern =
    "Trace file from DArireAPI\n-----------------------\n\n"
    "File generated : [0-9]{4}/[0-9]{1,2}/[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}\\.[0-9]{3}\n\n"
    "Trace output:\n-------------\n\n";

// Builds the exact layout of one error block: a leading newline, 79 dashes, the kind, the text,
// and two line ends.
std::string LogBlock(const std::string& kind, const std::string& text) {
    return "\n" + std::string(79, '-') + "\n!!!" + kind + "  message : \n" + text + "\n\n";
}

unsigned int g_fakeMs = 0;
unsigned int FakeTraceClock() { return g_fakeMs; }

}  // namespace

TEST_F(TraceTest, FirstOutputStartsTheFileWithHeaderLaterOnesAppend) {
    // Content left from an earlier run is replaced by the first trace, not appended to.
    ASSERT_TRUE(vorntest::WriteFile("APItrace.txt", "old run\n"));
    VTTrace("first %d", 1);
    std::string afterFirst = vorntest::ReadFile("APItrace.txt");
    EXPECT_TRUE(vorntest::MatchesWhole(afterFirst, std::string(kHeaderPattern) + "first 1\n")) << afterFirst;

    VTTraceF("%s", "100%d done");  // a percent sign in an argument appears once
    // A VTString is written as is, so its %s is not treated as a format.
    VTTraceString(VTString("as is %s"));
    VTTraceNoNewline("no line end");
    std::string all = vorntest::ReadFile("APItrace.txt");
    EXPECT_EQ(all, afterFirst + "100%d done\nas is %s\nno line end");
    EXPECT_EQ(console.Text(), "first 1\n100%d done\nas is %s\nno line end");

    // Console-only output does not reach the file.
    VTConsolePrintF("console %s", "only");
    // %% formats to a single percent sign.
    VTConsolePrint("%d%%", 5);
    EXPECT_EQ(vorntest::ReadFile("APItrace.txt"), all);
    EXPECT_EQ(console.Text(), "first 1\n100%d done\nas is %s\nno line endconsole only\n5%\n");
}

// Both file names exist as symbolic links to target.txt. Output must not reach the target, and
// opening through a link returns nullptr.
TEST_F(TraceTest, PlantedLinksAreNotFollowed) {
    ASSERT_TRUE(vorntest::WriteFile("target.txt", "keep"));
    ASSERT_EQ(symlink("target.txt", "APItrace.txt"), 0);
    ASSERT_EQ(symlink("target.txt", "DArireAPI.txt"), 0);
    VTTestSetLogSwitch(VT_LOG_FILE, true);
    VTTrace("line");
    VTLogError("ERROR", "text");
    EXPECT_EQ(vorntest::ReadFile("target.txt"), "keep");
    EXPECT_EQ(console.Text(), "line\n" + LogBlock("ERROR", "text") + "\n");  // the console still gets both
    EXPECT_EQ(VTOpenTraceFile(VTString("APItrace.txt"), false), nullptr);

    // Nor are hard links or FIFOs.
    ASSERT_EQ(unlink("APItrace.txt"), 0);
    ASSERT_EQ(link("target.txt", "APItrace.txt"), 0);
    // The restart makes the next trace try to open the file again, this time as a hard link.
    VTTestRestartTraceFile();
    VTTrace("again");
    EXPECT_EQ(vorntest::ReadFile("target.txt"), "keep");
    ASSERT_EQ(unlink("APItrace.txt"), 0);
    ASSERT_EQ(mkfifo("APItrace.txt", 0644), 0);
    VTTrace("fifo");
    EXPECT_EQ(VTOpenTraceFile(VTString("APItrace.txt"), true), nullptr);
    // A name made of a blank is refused as well.
    EXPECT_EQ(VTOpenTraceFile(VTString(" "), true), nullptr);
}

TEST_F(TraceTest, ErrorBlocksGoToConsoleAndWhenSwitchedOnToTheLogFile) {
    VTLogError("ERROR", "line one\nline two");
    EXPECT_EQ(console.Text(), "\n" + std::string(79, '-') + "\n!!!ERROR  message : \nline one\nline two\n\n\n");
    // The error goes to the console even while the file switch is off.
    EXPECT_FALSE(vorntest::FileExists("DArireAPI.txt"));  // the file switch is off
    EXPECT_FALSE(vorntest::FileExists("APItrace.txt"));   // the trace does not get error blocks

    VTTestSetLogSwitch(VT_LOG_FILE, true);
    // Unlike the trace file, the error log keeps earlier content and appends to it.
    ASSERT_TRUE(vorntest::WriteFile("DArireAPI.txt", "earlier\n"));
    VTLogError("DEBUG ERROR", "a");
    VTLogError("ALLOC ERROR", "b");
    EXPECT_EQ(vorntest::ReadFile("DArireAPI.txt"),
              "earlier\n" + LogBlock("DEBUG ERROR", "a") + LogBlock("ALLOC ERROR", "b"));

    // Console off: the file alone; master off: nothing at all.
    console.Clear();
    VTTestSetLogSwitch(VT_LOG_CONSOLE, false);
    VTLogError("ERROR", "c");
    EXPECT_EQ(console.Text(), "");
    // With the master switch off, "d" goes nowhere, so the file still ends with block c.
    VTTestSetLogSwitch(VT_LOG_MASTER, false);
    VTLogError("ERROR", "d");
    EXPECT_EQ(vorntest::ReadFile("DArireAPI.txt"),
              "earlier\n" + LogBlock("DEBUG ERROR", "a") + LogBlock("ALLOC ERROR", "b") + LogBlock("ERROR", "c"));
}

// Timing is off by default. Every timer call is then silent, and the line count stays 0.
TEST_F(TraceTest, TimerWritesNothingWhileTimingIsOff) {
    EXPECT_FALSE(VTGetLogSwitch(VT_TRACE_TIMING));
    VTTraceTimer timer("load");
    timer.Mark("start");
    timer.PrintElapsedMs("x");
    timer.PrintF("%d", 1);
    EXPECT_EQ(timer.GetLineCount(), 0);
    EXPECT_EQ(console.Text(), "");
    EXPECT_FALSE(vorntest::FileExists("APItrace.txt"));
}

TEST_F(TraceTest, TimerNumbersItsLines) {
    VTTestSetLogSwitch(VT_TRACE_TIMING, true);
    VTTestSetTimeSource(&FakeTraceClock);
    g_fakeMs = 1000;
    VTTraceTimer timer("load");
    // FormatPrefix only formats: it prints nothing and does not advance the line number.
    EXPECT_STREQ(timer.FormatPrefix(nullptr).GetStr(), "0: load");
    g_fakeMs = 1250;
    // 250 ms have passed since the timer was built at 1000.
    timer.PrintElapsedMs(nullptr);
    g_fakeMs = 1500;
    timer.PrintElapsedMs("parts");
    // Mark prints its label and starts the lap, so the lap at 1520 is 20 ms.
    timer.Mark("lap");
    g_fakeMs = 1520;
    timer.PrintLapMs("step", true);
    // 520 ms is printed in seconds using the six-decimal %f form.
    timer.PrintElapsedSeconds("all");
    timer.PrintF("%d items", 3);
    EXPECT_EQ(timer.GetLineCount(), 6);
    EXPECT_EQ(console.Text(),
              "0: load: 250ms\n1: load: parts: 500ms\n2: load: lap\n3: load: step: 20ms\n4: load: all: 0.520000s\n"
              "5: load: 3 items\n");

    VTTraceTimer unnamed;
    // A timer without a name has only the label after its line number.
    EXPECT_STREQ(unnamed.FormatPrefix("t").GetStr(), "0: t");
}
