// The command window: prompt and output, executing lines, the history, keys,
// completion, the '?' listing, the clipboard, the disabled output, and edits
// over selections that reach into the output.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSCommandWindow.h"
#include "VTOCommandTable.h"

using commandtest::CommandTest;

namespace {

// Sends only a key press, with no release, through sendEvent, so the widget has handled it before
// the call returns; `text` is the character the widget sees as typed, and it may be empty for keys
// such as arrows.
void Key(QWidget& widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
}

void Type(QWidget& widget, const std::string& text) {
    // Every non-blank character is sent as Qt::Key_A carrying its real character as text, so the
    // window must go by the event text and not the key code; "a b" becomes Key_A "a", Key_Space "
    // ", Key_A "b".
    for (char c : text) Key(widget, c == ' ' ? Qt::Key_Space : Qt::Key_A, QString(QChar(c)));
}

// One string per QTextBlock, so a message holding '\n' counts as two paragraphs, and the prompt
// line, being the last block, is always the last element.
std::vector<std::string> Paragraphs(const QTextEdit& edit) {
    std::vector<std::string> lines;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

// Asks the window for its command line text with the flag false; tests compare this against what
// was typed or taken from the history.
std::string CommandLine(KDSCommandWindow& window) {
    VTString line;
    window.GetCommandLine(line, false);
    return line.GetStr();
}

// Ctrl+A goes through the window's key handling, with the control character it produces as text,
// rather than calling selectAll() directly.
void SelectAll(QWidget& widget) { Key(widget, Qt::Key_A, "\x01", Qt::ControlModifier); }

// Selects the text from `from` to `to` (document positions).
void Select(QTextEdit& edit, int from, int to) {
    QTextCursor cursor = edit.textCursor();
    // The anchor is set at `from` first and `to` is kept as the moving end, so from == to gives an
    // empty selection at that position.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void CommitText(QWidget& widget, const QString& text) {
    // Carries a commit string and no preedit text, which is how an input method hands over
    // finished text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&widget, &event);
}

// Text dropped (not from the window itself) at a point of the window.
void Drop(QTextEdit& edit, const QPoint& at, const QString& text) {
    // The mime data lives on the stack for both events; drag-enter is sent before the drop, the
    // order a real drag delivers them, and no source widget is involved.
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
}

QColor ColourOfParagraph(const QTextEdit& edit, int index) {
    QTextBlock block = edit.document()->findBlockByNumber(index);
    // Only the block's first fragment is read, so a later change of colour inside the same
    // paragraph is not checked.
    return block.begin().fragment().charFormat().foreground().color();
}

}  // namespace

class CommandWindowTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // SetOutput points the application's printed output at this window; that is how replies
        // such as "Unrecognized command: ..." reach the paragraphs checked below.
        window.reset(new KDSCommandWindow(Handler(), nullptr));
        App().GetGUIServices()->SetOutput(window.get());
    }
    void TearDown() override {
        // The window is destroyed before the base fixture tears down, the reverse of the order in
        // which SetUp built them.
        window.reset();
        CommandTest::TearDown();
    }
    std::unique_ptr<KDSCommandWindow> window;
};

TEST_F(CommandWindowTest, PromptAndColouredOutput) {
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"> "}));
    // The prompt "> " is two characters, so on an empty window the editable command line starts at
    // position 2.
    EXPECT_EQ(window->GetPromptEnd(), 2);
    Type(*window, "abc");
    window->PrintMessage("information");
    window->PrintWarning("careful");
    window->PrintError("failed\nsecond line");
    // Output lands above the prompt; the typed text is gone.
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"information", "careful", "failed", "second line", "> "}));
    EXPECT_EQ(ColourOfParagraph(*window, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(ColourOfParagraph(*window, 1), QColor(Qt::darkRed));
    EXPECT_EQ(ColourOfParagraph(*window, 2), QColor(Qt::red));
    // Only the error paragraph is checked for bold; the warning and message are checked for colour
    // alone.
    EXPECT_EQ(window->document()->findBlockByNumber(2).begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(CommandLine(*window), "");
}

TEST_F(CommandWindowTest, ReturnExecutesTheLineAndEmptyLinesDoNothing) {
    // Return on an empty command line prints nothing and adds no history entry.
    Key(*window, Qt::Key_Return);
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"> "}));
    EXPECT_EQ(window->GetHistory().GetNumItems(), 0);

    Type(*window, "nonsense");
    Key(*window, Qt::Key_Return);
    const std::vector<std::string> lines = Paragraphs(*window);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "nonsense");
    // The executed line is echoed in blue as its own paragraph before the handler's reply.
    EXPECT_EQ(ColourOfParagraph(*window, 0), QColor(Qt::blue));
    EXPECT_EQ(lines[1], "Unrecognized command: nonsense");
    EXPECT_EQ(lines.back(), "> ");
    ASSERT_EQ(window->GetHistory().GetNumItems(), 1);
    EXPECT_STREQ(window->GetHistory()[0].GetStr(), "nonsense");
}

TEST_F(CommandWindowTest, HistoryKeepsAHundredLinesAndWalksWithUpAndDown) {
    for (int i = 1; i <= 101; ++i) window->AddToHistory(VTStringFormat("line %d", i));
    ASSERT_EQ(window->GetHistory().GetNumItems(), 100);
    EXPECT_STREQ(window->GetHistory()[0].GetStr(), "line 2");
    window->AddToHistory(VTString("  "));
    EXPECT_EQ(window->GetHistory().GetNumItems(), 100);

    // The first Up gives the newest entry; 120 more Ups stop at the oldest, position 0, instead of
    // wrapping.
    Key(*window, Qt::Key_Up);
    EXPECT_EQ(CommandLine(*window), "line 101");
    for (int i = 0; i < 120; ++i) Key(*window, Qt::Key_Up);
    EXPECT_EQ(CommandLine(*window), "line 2");
    EXPECT_EQ(window->GetHistoryPosition(), 0);
    Key(*window, Qt::Key_Down);
    EXPECT_EQ(CommandLine(*window), "line 3");
    for (int i = 0; i < 99; ++i) Key(*window, Qt::Key_Down);
    EXPECT_EQ(CommandLine(*window), "");
    EXPECT_EQ(window->GetHistoryPosition(), 100);
}

TEST_F(CommandWindowTest, KeysKeepThePrompt) {
    // At the prompt's end, Backspace and Left leave the "> " untouched.
    Key(*window, Qt::Key_Backspace);
    Key(*window, Qt::Key_Left);
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"> "}));
    Type(*window, "ab");
    Key(*window, Qt::Key_Home);
    Key(*window, Qt::Key_Backspace);
    EXPECT_EQ(CommandLine(*window), "a");
    // '?' is never typed; Ctrl+X cuts nothing and is passed on.
    Key(*window, Qt::Key_Question, "?");
    EXPECT_EQ(CommandLine(*window), "a");
    window->selectAll();
    // The event is built by hand so that isAccepted() can be read after sending; false means the
    // window passed Ctrl+X on to its parent.
    QKeyEvent cut(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, "\x18");
    QApplication::sendEvent(window.get(), &cut);
    EXPECT_FALSE(cut.isAccepted());
    EXPECT_EQ(CommandLine(*window), "a");
    // Text typed with the cursor in the output goes to the command line.
    QTextCursor cursor = window->textCursor();
    // Position 0 lies before the prompt; typed text there must still go to the end of the command
    // line.
    cursor.setPosition(0);
    window->setTextCursor(cursor);
    Type(*window, "b");
    EXPECT_EQ(CommandLine(*window), "ab");
}

TEST_F(CommandWindowTest, TabCompletesAndTheHintNamesTheCommand) {
    Type(*window, "rot");
    Key(*window, Qt::Key_Tab);
    VTString line;
    // Read with the flag true, the command line gives "rotate" without the trailing blank that the
    // paragraph below still shows.
    window->GetCommandLine(line, true);
    EXPECT_STREQ(line.GetStr(), "rotate");
    // The command line keeps its trailing blank.
    const std::vector<std::string> lines = Paragraphs(*window);
    EXPECT_EQ(lines.back(), "> rotate ");

    window->SetCommandLine(VTString("open raf"));
    // Tab on an already complete command only adds a blank; the hint is the syntax, " --- " and
    // the description.
    Key(*window, Qt::Key_Tab);
    EXPECT_EQ(Paragraphs(*window).back(), "> open raf ");
    EXPECT_STREQ(window->GetSyntaxHint().GetStr(), "open raf <file name> --- Open .raf file");
    window->SetCommandLine(VTString("rot"));
    EXPECT_STREQ(window->GetSyntaxHint().GetStr(), "");
    // A null command gives an empty hint.
    EXPECT_STREQ(KDSFormatCommandHint(nullptr).GetStr(), "");
}

TEST_F(CommandWindowTest, QuestionMarkListsTheMatches) {
    Type(*window, "rot");
    // '?' prints the matches above the prompt under a magenta header and leaves "rot" on the
    // command line.
    Key(*window, Qt::Key_Question, "?");
    std::vector<std::string> lines = Paragraphs(*window);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Matching commands:");
    EXPECT_EQ(ColourOfParagraph(*window, 0), QColor(Qt::magenta));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "rotate clockwise [<degrees>] --- Rotate view clockwise"),
              lines.end());
    EXPECT_EQ(lines.back(), "> rot");

    // An empty line lists every first word; words without a command of their
    // own say that they have sub-commands.
    window->slotClear();
    Key(*window, Qt::Key_Question, "?");
    lines = Paragraphs(*window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "rotate   HAS SUB COMMANDS"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "open <file name> --- Open file"), lines.end());
    EXPECT_EQ(lines.back(), "> ");

    window->SetCommandLine(VTString("open r"));
    Key(*window, Qt::Key_Question, "?");
    lines = Paragraphs(*window);
    // The last output paragraph, just above the prompt, holds the single match for "open r".
    EXPECT_EQ(lines[lines.size() - 2], "open raf <file name> --- Open .raf file");

    window->SetCommandLine(VTString("zzz"));
    Key(*window, Qt::Key_Question, "?");
    lines = Paragraphs(*window);
    EXPECT_EQ(lines[lines.size() - 2], "No matching commands.");
    EXPECT_EQ(lines.back(), "> zzz");
}

TEST_F(CommandWindowTest, PastedPromptLinesRunOnlyThroughTheCommandLine) {
    QApplication::clipboard()->setText("> nonsense");
    // Ctrl+V puts it on the command line; Return runs it without the prompt.
    Key(*window, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(CommandLine(*window), "nonsense");
    Key(*window, Qt::Key_Return);
    std::vector<std::string> lines = Paragraphs(*window);
    EXPECT_EQ(lines[0], "nonsense");
    EXPECT_EQ(lines[1], "Unrecognized command: nonsense");

    // "&Paste (and execute)" runs the clipboard lines as they are.
    window->slotClear();
    // The menu path runs "> nonsense" as it stands, skips the empty line and trims "  second  ".
    QApplication::clipboard()->setText("> nonsense\n\n  second  \n");
    std::unique_ptr<QMenu> menu(window->CreateContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text();
    // Separators are skipped, so the list is the menu's actions in order.
    EXPECT_EQ(texts, QStringList({"&Copy", "&Paste", "&Paste (and execute)", "Select &All", "C&lear", "&Disabled"}));
    for (QAction* action : menu->actions())
        if (action->text() == "&Paste (and execute)") action->trigger();
    lines = Paragraphs(*window);
    EXPECT_EQ(lines[0], "> nonsense");
    EXPECT_EQ(lines[1], "Unrecognized command: > nonsense");
    EXPECT_EQ(lines[2], "second");
    // The count is 3 because history survives slotClear: "nonsense" from the Ctrl+V run, then ">
    // nonsense" and "second"; the empty clipboard line adds nothing.
    EXPECT_EQ(window->GetHistory().GetNumItems(), 3);
    QApplication::clipboard()->clear();
}

TEST_F(CommandWindowTest, DisabledOutputRunsCommandsSilently) {
    // slotDisabled toggles: this call disables output, and the second call further down turns it
    // back on.
    window->slotDisabled();
    EXPECT_TRUE(window->IsOutputDisabled());
    EXPECT_TRUE(window->isReadOnly());
    // While output is disabled, a command still executes and enters the history, but neither its
    // echo nor any message is printed.
    EXPECT_TRUE(window->ExecuteLine(VTString("display legend on")));
    window->PrintMessage("hidden");
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"> "}));
    EXPECT_EQ(window->GetHistory().GetNumItems(), 1);
    std::unique_ptr<QMenu> menu(window->CreateContextMenu());
    // The last menu action is "&Disabled", and it shows the current state as checked.
    EXPECT_TRUE(menu->actions().last()->isChecked());
    window->slotDisabled();
    window->PrintMessage("shown");
    EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"shown", "> "}));
}

// Every editing road over a selection of everything -- output, prompt and
// the typed "abc" -- acts on the command line's part of it alone: the
// output and the prompt stay, and a command typed afterwards runs on Return.
TEST_F(CommandWindowTest, EditsOverASelectAllKeepTheOutputAndThePrompt) {
    // Each road has a name for failure messages, the edit to apply, the expected command line
    // afterwards and the expected clipboard text.
    const struct {
        const char* road;
        std::function<void(KDSCommandWindow&)> edit;
        const char* commandLine;
        // Only a cut changes the clipboard.
        const char* clipboard = "pasted";
    } roads[] = {
        {"Backspace", [](KDSCommandWindow& w) { Key(w, Qt::Key_Backspace, "\b"); }, ""},
        {"Delete", [](KDSCommandWindow& w) { Key(w, Qt::Key_Delete, "\x7f"); }, ""},
        {"Ctrl+Backspace", [](KDSCommandWindow& w) { Key(w, Qt::Key_Backspace, "\b", Qt::ControlModifier); }, ""},
        {"typing", [](KDSCommandWindow& w) { Type(w, "z"); }, "z"},
        {"input method", [](KDSCommandWindow& w) { CommitText(w, "z"); }, "z"},
        {"Shift+Delete (cut)", [](KDSCommandWindow& w) { Key(w, Qt::Key_Delete, QString(), Qt::ShiftModifier); }, "",
         "abc"},
        // Passed on to the main window: nothing is cut.
        {"Ctrl+X", [](KDSCommandWindow& w) { Key(w, Qt::Key_X, "\x18", Qt::ControlModifier); }, "abc"},
        {"Shift+Insert (paste)", [](KDSCommandWindow& w) { Key(w, Qt::Key_Insert, QString(), Qt::ShiftModifier); },
         "pasted"},
        // The console's paste drops the selection and appends.
        {"Ctrl+V", [](KDSCommandWindow& w) { Key(w, Qt::Key_V, "\x16", Qt::ControlModifier); }, "abcpasted"},
        {"drop onto the output", [](KDSCommandWindow& w) { Drop(w, QPoint(5, 5), "dropped"); }, "abcdropped"},
    };
    // The window is sized, shown and given a turn of the event loop so that the drop at (5, 5)
    // lands on laid-out output text.
    window->resize(400, 300);
    window->show();
    QApplication::processEvents();
    for (const auto& road : roads) {
        // Every road starts from the same state: two output lines, "abc" typed, "pasted" on the
        // clipboard, and everything selected.
        window->slotClear();
        window->PrintMessage("information");
        window->PrintWarning("careful");
        Type(*window, "abc");
        QApplication::clipboard()->setText("pasted");
        SelectAll(*window);
        road.edit(*window);
        EXPECT_EQ(Paragraphs(*window),
                  std::vector<std::string>({"information", "careful", "> " + std::string(road.commandLine)}))
            << road.road;
        // "information\ncareful\n> " is 11 + 1 + 7 + 1 + 2 = 22 characters, so the prompt must
        // still end at 22 after the edit.
        EXPECT_EQ(window->GetPromptEnd(), static_cast<int>(std::string("information\ncareful\n> ").size()))
            << road.road;
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), road.clipboard) << road.road;

        // Past a selection that is left, a command typed on runs.
        Key(*window, Qt::Key_End);
        // With an empty command line this gives " nonsense", which is why the expected echo and
        // history entry are trimmed to "nonsense".
        Type(*window, " nonsense");
        Key(*window, Qt::Key_Return);
        const std::string line = std::string(road.commandLine) + " nonsense";
        const std::vector<std::string> lines = Paragraphs(*window);
        ASSERT_GE(lines.size(), 5u) << road.road;
        // Paragraph 2 is the echo, directly below the two output lines that survived the edit.
        EXPECT_EQ(lines[2], VTString(line.c_str()).Trimmed().GetStr()) << road.road;
        EXPECT_EQ(lines.back(), "> ") << road.road;
        ASSERT_GT(window->GetHistory().GetNumItems(), 0) << road.road;
        EXPECT_STREQ(window->GetHistory()[window->GetHistory().GetNumItems() - 1].GetStr(),
                     VTString(line.c_str()).Trimmed().GetStr())
            << road.road;
    }
    // The clipboard is cleared so that "pasted" does not carry over into other tests.
    QApplication::clipboard()->clear();
}

// A selection wholly in the output, or a cursor there, gives the deleting
// keys nothing to delete and sends typed text to the end of the command
// line; Ctrl+Backspace after blanks alone stops at the prompt.
TEST_F(CommandWindowTest, EditsInTheOutputLeaveItAlone) {
    const struct {
        const char* road;
        std::function<void(KDSCommandWindow&)> edit;
        const char* commandLine;
    } roads[] = {
        {"Backspace", [](KDSCommandWindow& w) { Key(w, Qt::Key_Backspace, "\b"); }, "abc"},
        {"Delete", [](KDSCommandWindow& w) { Key(w, Qt::Key_Delete, "\x7f"); }, "abc"},
        {"Shift+Delete (cut)", [](KDSCommandWindow& w) { Key(w, Qt::Key_Delete, QString(), Qt::ShiftModifier); },
         "abc"},
        {"typing", [](KDSCommandWindow& w) { Type(w, "z"); }, "abcz"},
        {"Delete without a selection",
         [](KDSCommandWindow& w) {
             // An empty selection at position 3 lies inside "information", so Delete has nothing
             // there to remove.
             Select(w, 3, 3);
             Key(w, Qt::Key_Delete, "\x7f");
         },
         "abc"},
    };
    for (const auto& road : roads) {
        window->slotClear();
        window->PrintMessage("information");
        Type(*window, "abc");
        // Positions 2 to 6 select "form" inside "information", a selection wholly within the
        // output.
        Select(*window, 2, 6);
        road.edit(*window);
        EXPECT_EQ(Paragraphs(*window), std::vector<std::string>({"information", "> " + std::string(road.commandLine)}))
            << road.road;
    }

    window->slotClear();
    Type(*window, "  ");
    // The command line holds only blanks; Ctrl+Backspace removes them and stops at the prompt's
    // end.
    Key(*window, Qt::Key_Backspace, "\b", Qt::ControlModifier);
    EXPECT_EQ(Paragraphs(*window).back(), "> ");
    Type(*window, "nonsense");
    Key(*window, Qt::Key_Return);
    // The echo comes first because the output was cleared, which shows the prompt survived and the
    // line ran.
    EXPECT_EQ(Paragraphs(*window).front(), "nonsense");
}
