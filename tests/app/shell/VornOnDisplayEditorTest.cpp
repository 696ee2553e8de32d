// End to end: the text editor of a program whose folder holds a small
// catalogue of input commands with its pick templates, on the X display
// with the bundled sample. A new text file opens the editor; a typed command
// word shows blue and a comment green; a Ctrl+click on the model appends the
// picked node to the command on the cursor line; the view menu's "Add Visible
// Element IDs to Editor" fills in the element IDs; the page's text copied to
// the clipboard holds them in their columns.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ShellTestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vorn_editor_e2e {

// A copy of the program in a folder of its own with the small catalogue;
// empty when it cannot be made.
std::string ProgramCopy(const vorntest::TempDir& folder) {
    const std::string copy = folder.File("vorn");
    {
        std::ifstream in(ProgramPath(), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        if (!in || !out) return std::string();
    }
    if (chmod(copy.c_str(), 0755) != 0 || !shelltest::WriteSmallCatalogue(folder.Path())) return std::string();
    return copy;
}

// Text in the editor's command blue and comment green, told by hue: the
// thin strokes of a small font are blended with the white page.
bool IsCommandBlue(unsigned long p) {
    return Blue(p) - std::max(Red(p), Green(p)) >= 60 && std::abs(Red(p) - Green(p)) <= 30;
}
bool IsCommentGreen(unsigned long p) {
    return Green(p) - std::max(Red(p), Blue(p)) >= 40 && std::abs(Red(p) - Blue(p)) <= 30;
}

// How far the page's text reaches: the rightmost and lowest pixel of text
// in the rows of the white page (the menu bar's rows are grey); -1 without
// text. The blinking cursor moves these by a character at most.
struct TextExtent {
    int right = -1;
    int bottom = -1;
};
TextExtent PageText(Display* display, Window window) {
    TextExtent extent;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return extent;
    const std::vector<unsigned long> pixels = GrabWindow(display, window);
    const int width = attributes.width;
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(attributes.height)) return extent;
    for (int y = 0; y < attributes.height; ++y) {
        const unsigned long* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        int white = 0;
        for (int x = 0; x < width; ++x) white += IsBackground(row[x]) ? 1 : 0;
        if (white < width / 2) continue;
        // Inside the page's frame; ink of any colour, not the light edges of
        // blended strokes.
        for (int x = 5; x < width - 5; ++x) {
            const unsigned long p = row[x];
            if (std::min({Red(p), Green(p), Blue(p)}) < 150) {
                extent.right = std::max(extent.right, x);
                extent.bottom = std::max(extent.bottom, y);
            }
        }
    }
    return extent;
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace vorn_editor_e2e

using namespace vorn_editor_e2e;

TEST_F(VornOnDisplay, TheEditorColoursCommandsAndTakesPickedIds) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir programFolder;
    const std::string program = ProgramCopy(programFolder);
    ASSERT_FALSE(program.empty());
    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, sample, false, {}, program);
    ASSERT_GT(pid, 0);
    // The page keeps unsaved text, whose question would hold a close: the
    // program is stopped at the end.
    ProgramGuard guard(pid);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u) << "no main window appeared";
    int x = 0, y = 0;
    ASSERT_TRUE(!SettledView(display, window).empty() && FindModelPixel(display, window, &x, &y))
        << "the model was not drawn";

    // "&New Text File..." (Ctrl+N) opens the editor with an untitled page.
    FocusWindow(display, window);
    SendKey(display, window, XK_n, ControlMask);
    const Window editor = WaitForWindow(display, "[untitled1]");
    ASSERT_NE(editor, 0u) << "the editor window did not open";

    // A comment and a catalogue command in other case.
    FocusWindow(display, editor);
    TypeText(display, editor, "! supports\nsupport");
    std::vector<unsigned long> page;
    const bool coloured = WaitUntil([&] {
        page = GrabWindow(display, editor);
        return CountPixels(page, IsCommandBlue) >= 10 && CountPixels(page, IsCommentGreen) >= 10;
    });
    EXPECT_TRUE(coloured) << "blue: " << CountPixels(page, IsCommandBlue)
                          << ", green: " << CountPixels(page, IsCommentGreen);

    // A Ctrl+click on the model: SUPPORT takes nodes, the picked one is
    // appended to the cursor line, ending in column 20 (the text reaches
    // about twelve characters further).
    const TextExtent typed = PageText(display, editor);
    ASSERT_GT(typed.right, 0);
    SendCtrlClick(display, window, x, y);
    TextExtent picked;
    EXPECT_TRUE(WaitUntil([&] { return (picked = PageText(display, editor)).right > typed.right + 40; }))
        << "the picked node's ID shows in the page";

    // A command that takes elements, then the view menu's entry (the second,
    // after the copy to the clipboard) once the menu shows.
    FocusWindow(display, editor);
    TypeText(display, editor, "\nelset beams");
    TextExtent named;
    WaitUntil([&] { return (named = PageText(display, editor)).bottom > picked.bottom; });
    const int windows = TopLevelWindowsOf(display, pid);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    SendClick(display, window, attributes.width - 8, attributes.height - 40, Button3, 0);
    ASSERT_TRUE(WaitUntil([&] { return TopLevelWindowsOf(display, pid) > windows; })) << "no view menu showed";
    SendKey(display, window, XK_Down);
    SendKey(display, window, XK_Down);
    SendKey(display, window, XK_Return);
    EXPECT_TRUE(WaitUntil([&] { return PageText(display, editor).right > named.right + 30; }))
        << "the visible elements' IDs show in the page";

    // The page's text, copied to the clipboard: the lines hold the IDs in
    // their columns.
    FocusWindow(display, editor);
    SendKey(display, editor, XK_a, ControlMask);
    SendKey(display, editor, XK_c, ControlMask);
    std::vector<std::string> lines;
    WaitUntil([&] {
        lines = Lines(ClipboardText(display));
        return lines.size() >= 3;
    });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "! supports");
    // The node's ID ends in column 20, a blank after it.
    EXPECT_TRUE(vorntest::MatchesWhole(lines[1], "support {2,12}[1-9][0-9]* ")) << lines[1];
    EXPECT_EQ(lines[1].size(), 21u) << lines[1];
    // The elements: the first ends in column 30, then fields of ten columns,
    // eight to a continuation line.
    EXPECT_TRUE(vorntest::MatchesWhole(lines[2], "elset beams {10,18}[1-9][0-9]*( {1,9}[1-9][0-9]*)* ?"))
        << lines[2];
    int ids = 0;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::istringstream words(i == 2 ? lines[i].substr(11) : lines[i]);
        for (std::string word; words >> word;) ++ids;
        if (i > 2) {
            EXPECT_TRUE(vorntest::MatchesWhole(lines[i], "( {1,9}[1-9][0-9]*){1,8} ?")) << lines[i];
        }
    }
    EXPECT_GT(ids, 0);
}
