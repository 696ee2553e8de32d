// End to end: a copy of the program in a program folder of its own whose
// utility catalogue names the utility stand-in runs the utility from the File
// menu, and saves the system details report from the about box.
#include "VornOnDisplaySupport.h"

#include <sys/stat.h>

#include <fstream>

using namespace vorne2e;

namespace vornutilitiese2e {

// The lines of a file; none when it cannot be read.
std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    return lines;
}

bool CopyProgram(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.close();
    return out.good() && chmod(to.c_str(), 0755) == 0;
}

}  // namespace vornutilitiese2e

class VornUtilitiesOnDisplay : public VornOnDisplay {};

TEST_F(VornUtilitiesOnDisplay, RunsAUtilityAndSavesTheSystemDetails) {
    using namespace vornutilitiese2e;
    vorntest::TempDir programFolder;
    vorntest::TempDir config;
    vorntest::TempDir work;
    const std::string program = programFolder.File("vorn");
    ASSERT_TRUE(CopyProgram(ProgramPath(), program));
    const std::string standIn = VORN_UTILITY_STANDIN;
    ASSERT_TRUE(vorntest::WriteFile(programFolder.File("Vorn_Utils.pfc"),
                                    "BEGINUTILITYTOOL\nPROGRAMNAME Stand-in\nPROGRAMFILE " + standIn +
                                        "\nDESCRIPTION Prints its arguments.\nPARAMETER\nENDUTILITYTOOL\n"));
    const pid_t pid = StartVorn(config, "", false, {}, program, work.Path());
    ASSERT_GT(pid, 0);
    // The program is ended however the test ends.
    ProgramGuard guard(pid);
    const Window main = WaitForMainWindow(display, pid);
    ASSERT_NE(main, 0u);
    guard.Watch(display, main);

    // File, Run Utility, its one entry.
    const int windows = ViewableTopLevelWindows(display);
    FocusedKey(display, main, XK_f, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > windows; }));
    FocusedKey(display, main, XK_u);
    ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > windows + 1; }));
    FocusedKey(display, main, XK_Return);
    const std::string title = "Run Utility - " + standIn;
    const Window run = WaitForNewWindow(display, title);
    ASSERT_NE(run, 0u) << "no window " << title;

    // "a  b" as parameters, Run, No to the folder question: it runs in the
    // program's current folder and gets "a", "" and "b".
    FocusedText(display, run, "a  b");
    FocusedKey(display, run, XK_r, Mod1Mask);
    const Window question = WaitForNewWindow(display, title, {run});
    ASSERT_NE(question, 0u) << "no folder question";
    FocusedKey(display, question, XK_Tab);
    FocusedKey(display, question, XK_space);
    const std::string record = work.File("utility-standin.txt");
    ASSERT_TRUE(WaitUntil([&] { return FileLines(record).size() == 4; })) << "the stand-in did not run";
    char folder[4096];
    ASSERT_NE(realpath(work.Path().c_str(), folder), nullptr);
    EXPECT_EQ(FileLines(record), std::vector<std::string>({"arg:a", "arg:", "arg:b", std::string("folder:") + folder}));

    // "quit" and Apply end it; the finished box shows.
    FocusedText(display, run, "quit");
    FocusedKey(display, run, XK_a, Mod1Mask);
    const Window finished = WaitForNewWindow(display, "Pelar GUI");
    ASSERT_NE(finished, 0u) << "no finished box";
    FocusedKey(display, finished, XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, "Pelar GUI").empty(); }));
    FocusedKey(display, run, XK_c, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return FindWindows(display, title).empty(); }));

    // About, Details, Save To File answered with "details".
    const int before = ViewableTopLevelWindows(display);
    FocusedKey(display, main, XK_h, Mod1Mask);
    ASSERT_TRUE(WaitUntil([&] { return ViewableTopLevelWindows(display) > before; }));
    FocusedKey(display, main, XK_a);
    const Window about = WaitForNewWindow(display, "About Pelar GUI");
    ASSERT_NE(about, 0u);
    FocusedKey(display, about, XK_d, Mod1Mask);
    const Window details = WaitForNewWindow(display, "System Details");
    ASSERT_NE(details, 0u);
    FocusedKey(display, details, XK_s, Mod1Mask);
    const Window save = WaitForNewWindow(display, "Specify File Name");
    ASSERT_NE(save, 0u);
    FocusedKey(display, save, XK_a, ControlMask);
    FocusedText(display, save, "details");
    FocusedKey(display, save, XK_Return);
    const std::string report = work.File("details.txt");
    ASSERT_TRUE(WaitUntil([&] { return !FileLines(report).empty() && FindWindows(display, "Specify File Name").empty(); }));
    const std::vector<std::string> lines = FileLines(report);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "System Details:");
    EXPECT_EQ(lines[1], std::string(49, '='));
    EXPECT_EQ(lines[2], "");
    std::string renderer;
    for (const std::string& line : lines)
        if (line.compare(0, 10, "Renderer: ") == 0) renderer = line;
    EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
    FocusedKey(display, details, XK_Escape);
    FocusedKey(display, about, XK_Escape);
}
