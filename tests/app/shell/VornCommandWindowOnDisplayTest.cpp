// End to end: the command window of the program on the X display, driven
// with the keyboard and the mouse as a user drives it. Editing keys over a
// selection of everything act on the command line alone -- the output and
// the prompt stay, and a command typed afterwards runs on Return -- and a
// word dragged from the output onto the command line is copied there. The
// console's text is read through the clipboard (Select All, Copy).
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

// Runs one at a time, like every test that starts the program.
class VornCommandWindowOnDisplay : public VornOnDisplay {};

namespace commandwindowe2e {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The text area of the command window: its left edge and the rows of its
// first and last text lines, in the main window's coordinates.
struct TextArea {
    int left = 0, top = 0, bottom = 0;
};

// Opens the command window from the Window menu (below the view, right of
// the left docks) and clicks into it, which gives it the keyboard; false
// when it did not show.
bool OpenCommandWindow(Display* display, Window window, TextArea* area) {
    int x = 0, y = 0, width = 0, height = 0;
    XWindowAttributes main;
    if (!XGetWindowAttributes(display, window, &main) ||
        !OpenCommandWindowBelowView(display, window, &x, &y, &width, &height))
        return false;
    // The dock's title bar, then the text edit down to the status bar.
    area->left = x + 6;
    area->top = y + height + 32;
    area->bottom = main.height - 34;
    SendClick(display, window, x + width / 2, (area->top + area->bottom) / 2);
    return area->bottom > area->top;
}

// The lines of the console once they pass `wanted` (Select All and Copy,
// then the clipboard, until then); the last lines read when they never do.
// The selection of everything stays.
std::vector<std::string> ConsoleLines(Display* display, Window window,
                                      const std::function<bool(const std::vector<std::string>&)>& wanted) {
    std::vector<std::string> lines;
    WaitUntil([&] {
        SendKey(display, window, XK_a, ControlMask);
        SendKey(display, window, XK_c, ControlMask);
        lines = Lines(ClipboardText(display));
        return wanted(lines);
    });
    return lines;
}

// The output, then the command line `commandLine` after the prompt.
bool OutputThenCommandLine(const std::vector<std::string>& lines, const std::vector<std::string>& output,
                           const std::string& commandLine) {
    return lines.size() == output.size() + 1 && std::equal(output.begin(), output.end(), lines.begin()) &&
           lines.back() == "> " + commandLine;
}

std::string Describe(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "[" + line + "]\n";
    return text;
}

// With the sample opened by the script: its view drawn, the command window
// shown and given the keyboard, and the output lines above the empty prompt;
// false with the reason when any of it did not come.
bool SampleInCommandWindow(Display* display, Window window, TextArea* area, std::vector<std::string>* output,
                           std::string* why) {
    if (SettledView(display, window).empty()) {
        *why = "the sample was not drawn";
        return false;
    }
    if (!OpenCommandWindow(display, window, area)) {
        *why = "the command window did not show";
        return false;
    }
    const std::vector<std::string> lines = ConsoleLines(
        display, window, [](const std::vector<std::string>& l) { return l.size() >= 2 && l.back() == "> "; });
    if (lines.size() < 2) {
        *why = "no output above the prompt:\n" + Describe(lines);
        return false;
    }
    output->assign(lines.begin(), lines.end() - 1);
    return true;
}

}  // namespace commandwindowe2e

using namespace commandwindowe2e;

// Over a selection of everything, Backspace, Delete and Shift+Delete (cut)
// clear the command line only, and typed text replaces only the command
// line: the command typed so runs on Return, below the untouched output.
TEST_F(VornCommandWindowOnDisplay, EditingKeysOverASelectAllKeepTheOutputAndThePrompt) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open raf " + sample + "\n", [&](Window window) {
        // The output of the open, and the empty prompt below it.
        TextArea area;
        std::vector<std::string> output;
        std::string why;
        ASSERT_TRUE(SampleInCommandWindow(display, window, &area, &output, &why)) << why;
        std::vector<std::string> lines;

        const struct {
            const char* road;
            KeySym key;
            unsigned int state;
        } keys[] = {{"Backspace", XK_BackSpace, 0}, {"Delete", XK_Delete, 0}, {"Shift+Delete", XK_Delete, ShiftMask}};
        for (const auto& k : keys) {
            SendKey(display, window, XK_End);
            TypeText(display, window, "abc");
            lines = ConsoleLines(display, window, [&](const std::vector<std::string>& l) {
                return OutputThenCommandLine(l, output, "abc");
            });
            ASSERT_TRUE(OutputThenCommandLine(lines, output, "abc")) << k.road << "\n" << Describe(lines);
            SendKey(display, window, k.key, k.state);
            lines = ConsoleLines(display, window, [&](const std::vector<std::string>& l) {
                return OutputThenCommandLine(l, output, "");
            });
            EXPECT_TRUE(OutputThenCommandLine(lines, output, "")) << k.road << "\n" << Describe(lines);
        }

        // Typed over the selection of everything, then run.
        TypeText(display, window, "results step 2");
        lines = ConsoleLines(display, window, [&](const std::vector<std::string>& l) {
            return OutputThenCommandLine(l, output, "results step 2");
        });
        ASSERT_TRUE(OutputThenCommandLine(lines, output, "results step 2")) << Describe(lines);
        SendKey(display, window, XK_End);
        SendKey(display, window, XK_Return);
        lines = ConsoleLines(display, window, [&](const std::vector<std::string>& l) {
            return l.size() > output.size() + 1 && std::equal(output.begin(), output.end(), l.begin()) &&
                   l[output.size()] == "results step 2" && l.back() == "> ";
        });
        EXPECT_TRUE(lines.size() > output.size() + 1 && std::equal(output.begin(), output.end(), lines.begin()) &&
                    lines[output.size()] == "results step 2" && lines.back() == "> ")
            << Describe(lines);
    });
}

// Output text chosen with the mouse and dragged onto the command line is
// copied there: the output keeps it.
TEST_F(VornCommandWindowOnDisplay, OutputDraggedOntoTheCommandLineIsCopiedThere) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    RunWithScript(display, "open raf " + sample + "\n", [&](Window window) {
        TextArea area;
        std::vector<std::string> output;
        std::string why;
        ASSERT_TRUE(SampleInCommandWindow(display, window, &area, &output, &why)) << why;
        std::string allOutput;
        for (const std::string& line : output) allOutput += line + "\n";

        // The start of the top line shown, which is output, chosen with the
        // mouse; then dragged from its middle to the bottom of the text, on
        // or below the prompt's line.
        SendKey(display, window, XK_End);
        const int row = area.top + 8;
        SendDrag(display, window, area.left + 2, row, area.left + 90, row, 6);
        SendDrag(display, window, area.left + 45, row, area.left + 300, area.bottom - 4, 12);
        const std::vector<std::string> lines = ConsoleLines(display, window, [&](const std::vector<std::string>& l) {
            return l.size() == output.size() + 1 && l.back().size() > 2;
        });
        ASSERT_EQ(lines.size(), output.size() + 1) << Describe(lines);
        EXPECT_TRUE(std::equal(output.begin(), output.end(), lines.begin())) << Describe(lines);
        ASSERT_GT(lines.back().size(), 2u) << Describe(lines);
        EXPECT_EQ(lines.back().substr(0, 2), "> ") << Describe(lines);
        EXPECT_NE(allOutput.find(lines.back().substr(2)), std::string::npos) << Describe(lines);
    });
}
