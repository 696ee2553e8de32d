// End to end: the program with the sample and the analysis stand-in of the
// test support first on PATH (as "pelar"): the Pelar analysis control
// dialog is opened from the Analysis menu by keys, the file names are typed,
// Run starts the stand-in, and its result opens in the view; a run that
// crashes shows the listing's error block.
#include "VornOnDisplaySupport.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace vorne2e;

namespace vornanalysise2e {

std::string AnalysisFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The title of the program's main window now.
std::string MainTitle(Display* display, Window window) { return WindowTitle(display, window); }

}  // namespace vornanalysise2e

class VornAnalysisOnDisplay : public VornOnDisplay {};

TEST_F(VornAnalysisOnDisplay, RunsPelarAndOpensItsResultThenReportsACrash) {
    using namespace vornanalysise2e;
    if (sample.empty()) GTEST_SKIP() << "no sample";
    vorntest::TempDir programs;
    vorntest::TempDir config;
    vorntest::TempDir work;
    ASSERT_EQ(symlink(VORN_ANALYSIS_STANDIN, programs.File("pelar").c_str()), 0);
    const std::string jobs = work.Path() + "/jobs";
    ASSERT_EQ(mkdir(jobs.c_str(), 0755), 0);
    ASSERT_TRUE(vorntest::WriteFile(jobs + "/control.fem", "STANDIN RESULT " + sample + "\n"));
    ASSERT_TRUE(vorntest::WriteFile(jobs + "/model.fem", "' model\n"));
    const char* path = std::getenv("PATH");
    const pid_t pid = StartVorn(config, sample, false, {"PATH=" + programs.Path() + ":" + (path ? path : "")},
                                std::string(), work.Path());
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    const Window main = WaitForMainWindow(display, pid);
    ASSERT_NE(main, 0u);
    guard.Watch(display, main);
    ASSERT_FALSE(SettledView(display, main).empty());
    const std::string sampleTitle = MainTitle(display, main);

    // Analysis, Pelar Analysis Control.
    const int windows = ViewableTopLevelWindows(display);
    FocusedKey(display, main, XK_a, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > windows; })) << "no Analysis menu";
    FocusedKey(display, main, XK_c);
    const Window dialog = WaitForNewWindow(display, "Pelar Analysis Control");
    ASSERT_NE(dialog, 0u) << "no analysis control dialog";

    // The names, each field reached by its label's shortcut.
    FocusedKey(display, dialog, XK_n, Mod1Mask);
    FocusedText(display, dialog, jobs + "/control.fem");
    FocusedKey(display, dialog, XK_m, Mod1Mask);
    FocusedText(display, dialog, jobs + "/model.fem");
    FocusedKey(display, dialog, XK_u, Mod1Mask);
    FocusedText(display, dialog, jobs + "/res.raf");
    FocusedKey(display, dialog, XK_r, Mod1Mask);

    // The stand-in got the four answers and the memory, and its result
    // opened in the view.
    const std::string log = jobs + "/res.log";
    const std::string answers = "program:pelar\narg:200\ncontrol:" + jobs + "/control\nmodel:" + jobs +
                                "/model\noptional:\nresult:" + jobs + "/res\n";
    ASSERT_TRUE(WaitUntil([&] { return AnalysisFileText(log) == answers; })) << AnalysisFileText(log);
    const std::string title = "res.raf - Pelar Graphical User Interface";
    ASSERT_TRUE(WaitUntil([&] { return MainTitle(display, main) == title; }))
        << MainTitle(display, main) << " (was " << sampleTitle << ")";
    // Closed, the dialog no longer covers the view, which shows the model.
    FocusedKey(display, dialog, XK_c, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Pelar Analysis Control").empty(); }));
    const std::vector<unsigned long> view = SettledView(display, main);
    ASSERT_FALSE(view.empty());
    EXPECT_GT(ModelPixelCount(view), 100);

    // Opened again, it shows with the names it had.
    const int before = ViewableTopLevelWindows(display);
    FocusedKey(display, main, XK_a, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > before; })) << "no Analysis menu";
    FocusedKey(display, main, XK_c);
    const Window again = WaitForNewWindow(display, "Pelar Analysis Control");
    ASSERT_NE(again, 0u);

    // A run that writes an error block to its listing and crashes.
    ASSERT_TRUE(vorntest::WriteFile(jobs + "/control.fem", "STANDIN LISTING *** ERROR in element 7\n"
                                                           "STANDIN LISTING   negative volume\n"
                                                           "STANDIN MODE crash\n"));
    FocusedKey(display, again, XK_r, Mod1Mask);
    const Window failed = WaitForNewWindow(display, "Analysis failed");
    ASSERT_NE(failed, 0u) << "no Analysis failed box";
    EXPECT_EQ(MainTitle(display, main), title);
    FocusedKey(display, failed, XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Analysis failed").empty(); }));
    EXPECT_EQ(MainTitle(display, main), title);
}
