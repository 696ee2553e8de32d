// The text editor widget (offscreen): its files and questions, the find
// dialog, the command browser and highlighter, and the command assistance
// with the small catalogue (SUPPORT, ELSET, NLOAD, RELEASE, PRESSURE).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QCheckBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <memory>
#include <string>

#include "KDSCommandBrowser.h"
#include "KDSCommandTableManager.h"
#include "KDSPelarCommandTable.h"
#include "KDSSyntaxHighlighter.h"
#include "KDSTextEditFindDialog.h"
#include "KDSTextEditor.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace text_editor_test {

// An application object, the small catalogue with its templates, and an
// editor page bound to it.
class EditorTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        holder.reset(new shelltest::AppHolder());
        ASSERT_TRUE(shelltest::WriteSmallCatalogue(folder.Path()));
        VTString error;
        ASSERT_TRUE(catalogue.ReadCommandFile(folder.File("Vorn_Config.pfc").c_str(), &error)) << error.GetStr();
        ASSERT_TRUE(catalogue.ReadTypeNPickFile(folder.File("vorn_typnpick.pfc").c_str(), &error))
            << error.GetStr();
        editor.reset(new KDSTextEditor(nullptr, &catalogue));
    }
    void TearDown() override {
        editor.reset();
        holder.reset();
        ShellTest::TearDown();
    }

    // The lines of the page.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < editor->GetNumLines(); ++i) lines.push_back(editor->GetLineText(i).GetStr());
        return lines;
    }
    void SetLines(const std::string& text) {
        editor->SetText(QString::fromLatin1(text.c_str()));
        editor->SetModified(false);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(editor->GetTextField(), &press);
    }
    int CursorLine() const { return editor->GetTextField()->textCursor().blockNumber(); }
    int CursorColumn() const { return editor->GetTextField()->textCursor().positionInBlock(); }
    const VTCommandItem* Item(int id) { return catalogue.GetCommandTable()->GetItemByID(id); }

    vorntest::TempDir folder;
    std::unique_ptr<shelltest::AppHolder> holder;
    KDSCommandTableManager catalogue;
    std::unique_ptr<KDSTextEditor> editor;
};

// The foreground colour at a position of a highlighted block, as 0xRRGGBB;
// -1 without a format there.
int ColourAt(const QTextBlock& block, int position) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (position >= range.start && position < range.start + range.length)
            return static_cast<int>(range.format.foreground().color().rgb() & 0xffffff);
    return -1;
}

const int kBlue = 0x0000ff;
const int kGreen = 0x008000;

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace text_editor_test

using namespace text_editor_test;

// --- files ----------------------------------------------------------------------------

TEST_F(EditorTest, SavingNamesModelFilesAndReportsFailures) {
    SetLines("SUPPORT 1\n");
    editor->SetFileType(KDSTextEditor::FILE_TYPE_MODEL);
    // A model page saved as "a" is written as "a.fem", also in a folder
    // whose name holds a point; a name with an extension stays.
    const std::string dotted = folder.File("run.1");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dotted)));
    dialogs.fileAnswers = {QString::fromStdString(folder.File("a")), QString::fromStdString(dotted + "/b"),
                           QString::fromStdString(folder.File("c.dat"))};
    for (const std::string& expected : {folder.File("a.fem"), dotted + "/b.fem", folder.File("c.dat")}) {
        editor->SetModified(true);
        ASSERT_TRUE(editor->SaveFile("Save File", true)) << expected;
        EXPECT_EQ(editor->GetFileName().toStdString(), expected);
        EXPECT_EQ(vorntest::ReadFile(expected), "SUPPORT 1\n");
        EXPECT_FALSE(editor->IsModified());
    }
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Save File");
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "FEM Files (*.fem)");
    // Another page keeps the name as typed; the dialog starts at the name.
    editor->SetFileType(KDSTextEditor::FILE_TYPE_TEXT);
    dialogs.fileAnswers = {QString::fromStdString(folder.File("plain"))};
    ASSERT_TRUE(editor->SaveFile("Save As", true));
    EXPECT_EQ(editor->GetFileName().toStdString(), folder.File("plain"));
    EXPECT_EQ(dialogs.fileDialogs.back().folder.toStdString(), folder.File("c.dat"));
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "All Files (*.*)");
    // With a name and no save-as: no dialog.
    const size_t asked = dialogs.fileDialogs.size();
    ASSERT_TRUE(editor->SaveFile("Save File", false));
    EXPECT_EQ(dialogs.fileDialogs.size(), asked);
    // A cancelled dialog is a quiet false; a file that cannot be written is
    // reported and the text stays modified.
    editor->SetModified(true);
    EXPECT_FALSE(editor->SaveFile("Save File", true));
    EXPECT_TRUE(dialogs.boxes.empty());
    dialogs.fileAnswers = {"/no/such/folder/x.txt"};
    EXPECT_FALSE(editor->SaveFile("Save File", true));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::CRITICAL);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, "Can't open file\n'/no/such/folder/x.txt'\nfor writing.");
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(editor->GetFileName().toStdString(), folder.File("plain"));
}

TEST_F(EditorTest, LatinOneBytesComeBackUnchanged) {
    std::string bytes;
    for (int c = 32; c < 256; ++c) {
        bytes += static_cast<char>(c);
        if (c % 40 == 0) bytes += '\n';
    }
    bytes += "\n\n";
    const std::string path = folder.File("bytes.txt");
    ASSERT_TRUE(vorntest::WriteFile(path, bytes));
    ASSERT_TRUE(editor->LoadFile(QString::fromStdString(path)));
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(editor->GetFileName().toStdString(), path);
    // The non-breaking space (160) and every other byte stay as they were.
    EXPECT_EQ(editor->GetText().toLatin1().toStdString(), bytes);
    ASSERT_TRUE(editor->SaveFile("Save File", false));
    EXPECT_EQ(vorntest::ReadFile(path), bytes);
}

TEST_F(EditorTest, LoadingAsksBeforeChangesAreLost) {
    const std::string first = folder.File("first.txt");
    const std::string second = folder.File("second.txt");
    vorntest::WriteFile(first, "first\n");
    vorntest::WriteFile(second, "second\n");
    EXPECT_FALSE(editor->LoadFile(QString()));
    ASSERT_TRUE(editor->LoadFile(QString::fromStdString(first)));
    editor->SetText("changed");
    editor->SetModified(true);

    // Cancel: nothing is loaded, the text stays.
    dialogs.buttonAnswers = {2};
    EXPECT_FALSE(editor->LoadFile(QString::fromStdString(second)));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelar GUI");
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "The file '" + first + "' has been changed. Would you like to save the changes?");
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 0);
    EXPECT_EQ(editor->GetText(), "changed");
    // The same file again is loaded without a question.
    ASSERT_TRUE(editor->LoadFile(QString::fromStdString(first)));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(editor->GetText(), "first\n");

    // Yes: saved, then loaded.
    editor->SetText("saved first");
    editor->SetModified(true);
    dialogs.buttonAnswers = {0};
    ASSERT_TRUE(editor->LoadFile(QString::fromStdString(second)));
    EXPECT_EQ(vorntest::ReadFile(first), "saved first");
    EXPECT_EQ(editor->GetText(), "second\n");
    EXPECT_EQ(editor->GetFileName().toStdString(), second);

    // A file that cannot be read.
    dialogs.boxes.clear();
    EXPECT_FALSE(editor->LoadFile("/no/such/file.txt"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, "Can't open file '/no/such/file.txt' for reading.");
    EXPECT_EQ(editor->GetText(), "second\n");
}

TEST_F(EditorTest, AFailedSaveAfterYesKeepsTheText) {
    // The page's file has become unwritable: its folder is gone.
    const std::string gone = folder.File("gone");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(gone)));
    const std::string file = gone + "/page.txt";
    vorntest::WriteFile(file, "old\n");
    const std::string other = folder.File("other.txt");
    vorntest::WriteFile(other, "other\n");
    ASSERT_TRUE(editor->LoadFile(QString::fromStdString(file)));
    editor->SetText("unsaved work");
    editor->SetModified(true);
    ASSERT_TRUE(QDir(QString::fromStdString(gone)).removeRecursively());

    // Loading another file: Yes, the save fails, nothing is loaded.
    dialogs.buttonAnswers = {0};
    EXPECT_FALSE(editor->LoadFile(QString::fromStdString(other)));
    EXPECT_EQ(editor->GetText(), "unsaved work");
    EXPECT_EQ(editor->GetFileName().toStdString(), file);
    EXPECT_TRUE(editor->IsModified());

    // Emptying the page: Yes, the save fails, the text stays.
    dialogs.buttonAnswers = {0};
    EXPECT_FALSE(editor->SaveIfConfirmed());
    EXPECT_EQ(editor->GetText(), "unsaved work");
    EXPECT_EQ(editor->GetFileName().toStdString(), file);
}

TEST_F(EditorTest, SaveIfConfirmedEmptiesThePage) {
    // Not modified: emptied without a question.
    SetLines("text");
    editor->SetFileName("/some/file");
    EXPECT_TRUE(editor->SaveIfConfirmed());
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_TRUE(editor->GetFileName().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
    // Cancel keeps it; No drops the changes.
    editor->SetText("changed");
    editor->SetModified(true);
    dialogs.buttonAnswers = {2, 1};
    EXPECT_FALSE(editor->SaveIfConfirmed());
    EXPECT_EQ(editor->GetText(), "changed");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "The text has been changed. Would you like to save the changes?");
    EXPECT_TRUE(editor->SaveIfConfirmed());
    EXPECT_EQ(editor->GetText(), "");
    EXPECT_FALSE(editor->IsModified());
    // Yes saves first.
    const std::string path = folder.File("kept.txt");
    editor->SetFileName(QString::fromStdString(path));
    editor->SetText("kept");
    editor->SetModified(true);
    dialogs.buttonAnswers = {0};
    EXPECT_TRUE(editor->SaveIfConfirmed());
    EXPECT_EQ(dialogs.boxes.back().text.toStdString(),
              path + " has been changed. Would you like to save the changes?");
    EXPECT_EQ(vorntest::ReadFile(path), "kept");
    EXPECT_EQ(editor->GetText(), "");
    // AskSave alone.
    bool cancelled = false;
    EXPECT_FALSE(editor->AskSave(&cancelled));
    EXPECT_FALSE(cancelled);
}

// --- find dialog ------------------------------------------------------------------------

TEST_F(EditorTest, FindSelectsAndKeepsOneHistoryEntry) {
    SetLines("alpha beta gamma\nbeta two\n");
    KDSTextEditFindDialog find(nullptr);
    find.SetTarget(editor->GetTextField());
    find.GetTextBox()->setEditText("beta");
    find.slotFindNext();
    QTextCursor cursor = editor->GetTextField()->textCursor();
    // The found text and the blanks up to the next word.
    EXPECT_EQ(cursor.selectedText(), "beta ");
    EXPECT_EQ(cursor.selectionStart(), 6);
    find.slotFindNext();
    cursor = editor->GetTextField()->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 17);
    EXPECT_EQ(cursor.selectedText(), "beta ");
    EXPECT_EQ(find.GetTextBox()->count(), 1);
    // Not found: a box, the selection stays.
    find.GetTextBox()->setEditText("Beta");
    find.GetCaseSensitiveBox()->setChecked(true);
    find.slotFindNext();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Find");
    EXPECT_EQ(dialogs.boxes[0].text, "Could not find text : Beta");
    EXPECT_EQ(editor->GetTextField()->textCursor().selectionStart(), 17);
    EXPECT_EQ(editor->GetTextField()->textCursor().selectedText(), "beta ");
    EXPECT_EQ(find.GetTextBox()->count(), 2);
    // Backward and whole words.
    find.GetCaseSensitiveBox()->setChecked(false);
    find.GetBackwardBox()->setChecked(true);
    find.GetWholeWordsBox()->setChecked(true);
    find.GetTextBox()->setEditText("alpha");
    find.slotFindNext();
    EXPECT_EQ(editor->GetTextField()->textCursor().selectionStart(), 0);
    find.GetTextBox()->setEditText("alp");
    find.slotFindNext();
    EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// --- browser and highlighter ---------------------------------------------------------

TEST_F(EditorTest, HighlighterColoursCommandsAndComments) {
    struct Case {
        const char* line;
        int position;
        int colour;
    } cases[] = {
        {"support 1 2", 0, kBlue},       {"support 1 2", 6, kBlue},      {"support 1 2", 7, -1},
        {"  Nload 5 ! force", 2, kBlue}, {"  Nload 5 ! force", 10, kGreen}, {"  Nload 5 ! force", 16, kGreen},
        {"  Nload 5 ! force", 8, -1},    {"SUPPORTS 1", 0, -1},          {"SUP 1", 0, -1},
        {"x | y", 2, kGreen},            {"x | y", 4, kGreen},           {"x | y", 0, -1},
        {"*SUPPORT", 1, kGreen},         {"% whole line", 0, kGreen},    {"a 'quoted", 2, kGreen},
        {"ELSET#1 2", 0, -1},            {"ELSET#1 2", 5, kGreen},
    };
    for (bool withCatalogue : {true, false}) {
        QTextDocument document;
        KDSSyntaxHighlighter highlighter(&document, withCatalogue ? catalogue.GetCommandTable() : nullptr);
        for (const Case& c : cases) {
            document.setPlainText(c.line);
            highlighter.rehighlight();
            int expected = c.colour;
            // Without a catalogue nothing is blue; comments stay green.
            if (!withCatalogue && expected == kBlue) expected = -1;
            EXPECT_EQ(ColourAt(document.firstBlock(), c.position), expected)
                << c.line << " at " << c.position << (withCatalogue ? "" : " without catalogue");
        }
    }
}

TEST_F(EditorTest, BrowserListsCategoriesThenCommands) {
    KDSCommandBrowser browser(nullptr);
    std::vector<int> selected;
    QObject::connect(&browser, &KDSCommandBrowser::CommandSelected, [&selected](VTint id) { selected.push_back(id); });
    browser.ShowCategories();
    EXPECT_EQ(browser.count(), 0);  // no catalogue yet
    browser.SetCommandTableManager(&catalogue);
    browser.ShowCategories();
    browser.show();
    ASSERT_EQ(browser.count(), 3);
    EXPECT_EQ(browser.windowTitle(), "Command categories");
    EXPECT_EQ(browser.item(0)->text(), "Geometry");
    EXPECT_EQ(browser.item(1)->text(), "Loads");
    EXPECT_EQ(browser.item(0)->background().color(), QColor(255, 255, 200));
    EXPECT_EQ(browser.GetShownCategory(), -1);
    auto key = [&browser](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&browser, &press);
    };
    // Backspace in the category list keeps it.
    key(Qt::Key_Backspace);
    EXPECT_EQ(browser.count(), 3);
    EXPECT_TRUE(browser.isVisible());
    // Return on a category lists its commands; Backspace goes back.
    browser.setCurrentRow(1);
    key(Qt::Key_Return);
    EXPECT_EQ(browser.GetShownCategory(), 1);
    EXPECT_EQ(browser.windowTitle(), "Loads");
    ASSERT_EQ(browser.count(), 3);
    EXPECT_EQ(browser.item(0)->text(), "Nodal load (NLOAD)");
    EXPECT_EQ(browser.item(2)->text(), "Surface pressure (PRESSURE)");
    key(Qt::Key_Backspace);
    EXPECT_EQ(browser.GetShownCategory(), -1);
    EXPECT_EQ(browser.count(), 3);
    // Escape hides without a signal.
    key(Qt::Key_Escape);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(selected.empty());
    // Choosing a command hides the list and reports its id.
    browser.show();
    browser.ShowCategory(1);
    browser.setCurrentRow(1);
    key(Qt::Key_Return);
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(selected, std::vector<int>({4}));
}

// --- command assistance -------------------------------------------------------------------

TEST_F(EditorTest, FindsCommandsByLine) {
    struct Case {
        const char* text;
        const char* keyword;
    } cases[] = {
        {"SUPPORT", "SUPPORT"},      {"support 1 2", "SUPPORT"}, {"SUP", nullptr},
        {"SUP 1 2 3 4", "SUPPORT"},  {"SUPPORTING", nullptr},
        {"  nload,5", "NLOAD"},      {"X", nullptr},
    };
    for (const Case& c : cases) {
        const VTCommandItem* item = editor->FindCommand(c.text, true);
        EXPECT_STREQ(item ? item->GetKeyword().GetStr() : nullptr, c.keyword) << c.text;
    }
    // The command lines of a text.
    SetLines("! heading\nSUPPORT 1\n  2 3\n\nsup 4\nNLOAD 5 ! inline\nRELEASE\n");
    const VTCommandItem* support = Item(1);
    EXPECT_EQ(editor->CommandAtLine(0), nullptr);
    EXPECT_EQ(editor->CommandAtLine(1), support);
    EXPECT_EQ(editor->CommandAtLine(2), nullptr);
    EXPECT_EQ(editor->CommandAtLine(3), nullptr);
    EXPECT_EQ(editor->CommandAtLine(4), nullptr);  // "sup" is shorter than the keyword
    EXPECT_EQ(editor->CommandAtLine(5), Item(3));
    EXPECT_TRUE(editor->IsCommentLine(0));
    EXPECT_FALSE(editor->IsCommentLine(-1));
    EXPECT_FALSE(editor->IsCommentLine(5));
    const int starts[] = {-1, 1, 1, -1, -1, 5, 6, -1};
    const int ends[] = {-1, 2, 2, -1, -1, 5, 6, -1};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(editor->FindCommandStart(n), starts[n]) << n;
        EXPECT_EQ(editor->FindCommandEnd(n), ends[n]) << n;
    }
    // Without a catalogue nothing is a command.
    KDSTextEditor bare(nullptr, nullptr);
    bare.SetText("SUPPORT 1");
    EXPECT_EQ(bare.CommandAtLine(0), nullptr);
    EXPECT_FALSE(bare.CompleteCommand());
    EXPECT_FALSE(bare.ShowCommandBrowser());
    EXPECT_FALSE(bare.CanAcceptIds(1));
}

TEST_F(EditorTest, CtrlSpaceCompletesTheCommandWord) {
    SetLines("xyz 1 2\nsup 1 2\nEL\n");
    editor->SetCursor(0, 2);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Lines()[0], "xyz 1 2");
    // An abbreviation: the whole line becomes the keyword and a blank.
    editor->SetCursor(1, 7);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Lines()[1], "SUPPORT ");
    EXPECT_EQ(CursorLine(), 1);
    EXPECT_EQ(CursorColumn(), 8);
    editor->SetCursor(2, 0);
    EXPECT_TRUE(editor->CompleteCommand());
    EXPECT_EQ(Lines()[2], "ELSET ");
}

TEST_F(EditorTest, F1WritesTheSyntaxAboveTheBlock) {
    SetLines("SUPPORT 1\nSUPPORT 2\nSUPPORT 3\nNLOAD 1\n");
    editor->SetCursor(1, 8);
    Key(Qt::Key_F1);
    const std::string prefix = "'" + Spaces(11);
    const std::vector<std::string> expected = {prefix + "<node> <node> ...", prefix + "  the nodes held fixed",
                                               "SUPPORT 1", "SUPPORT 2", "SUPPORT 3", "NLOAD 1", ""};
    EXPECT_EQ(Lines(), expected);
    // The cursor stays on the same text.
    EXPECT_EQ(CursorLine(), 3);
    EXPECT_EQ(CursorColumn(), 8);
    EXPECT_TRUE(editor->HasHelpHeader(4));
    EXPECT_FALSE(editor->HasHelpHeader(5));
    EXPECT_EQ(editor->FindBlockStart(4), 2);
    EXPECT_EQ(editor->FindBlockStart(5), 5);
    EXPECT_EQ(editor->FindBlockStart(0), -1);
    // No command on the line: nothing.
    editor->SetCursor(0, 0);
    EXPECT_FALSE(editor->InsertHelpForCurrent(nullptr));
    EXPECT_STREQ(editor->CommentBlock("a\nb  \n", '-', 3).GetStr(), "'--a\r\n'--b\r\n");
}

TEST_F(EditorTest, ABrowserChoiceReplacesTheLine) {
    SetLines("old text\n");
    editor->resize(300, 200);
    ASSERT_TRUE(editor->ShowCommandBrowser());
    KDSCommandBrowser* browser = editor->GetCommandBrowser();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->count(), 3);
    EXPECT_EQ(browser->size(), editor->size());
    browser->ShowCategory(1);
    browser->setCurrentRow(0);
    browser->slot_itemActivated();
    const std::string prefix = "'" + Spaces(11);
    EXPECT_EQ(Lines(), std::vector<std::string>({prefix + "<node> <dof> <value>", "NLOAD ", ""}));
    EXPECT_EQ(CursorLine(), 1);
    EXPECT_EQ(CursorColumn(), 6);
    // The same command again: the help header is there, nothing changes.
    editor->SlotInsertCommand(3);
    EXPECT_EQ(Lines().size(), 3u);
    // An unknown id on a command line without help writes its help.
    SetLines("RELEASE 4\n");
    editor->SlotInsertCommand(999);
    EXPECT_EQ(Lines(), std::vector<std::string>({prefix + "<element> <end>", "RELEASE 4", ""}));
}

TEST_F(EditorTest, PickedIdsEndOnFieldColumns) {
    struct Case {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        // A 13-character line: the ID ends in column 30.
        {"SUPPORT 1 2 3", {"SUPPORT 1 2 3" + Spaces(15) + "17 "}},
        // 20 characters (and trailing blanks, dropped): column 30 too.
        {"SUPPORT 1 2 3 4 5 6    ", {"SUPPORT 1 2 3 4 5 6" + Spaces(9) + "17 "}},
        // 75 characters: a new line, right-aligned in 15 columns.
        {"SUPPORT" + Spaces(66) + "12", {"SUPPORT" + Spaces(66) + "12", Spaces(13) + "17 "}},
        // An inline comment: the next line, in 10 columns.
        {"SUPPORT 1 ! fixed", {"SUPPORT 1 ! fixed", Spaces(8) + "17 "}},
    };
    for (const Case& c : cases) {
        SetLines(c.line + "\nNLOAD 1\n");
        ASSERT_TRUE(editor->AppendId(17, 0)) << c.line;
        std::vector<std::string> expected = c.expected;
        expected.push_back("NLOAD 1");
        expected.push_back("");
        EXPECT_EQ(Lines(), expected) << c.line;
        // The cursor at the end of the ID.
        EXPECT_EQ(CursorLine(), static_cast<int>(c.expected.size()) - 1) << c.line;
        EXPECT_EQ(CursorColumn(), static_cast<int>(c.expected.back().size())) << c.line;
    }
    // A continuation line takes the ID; a line of no command takes none.
    SetLines("SUPPORT 1\n  2\n! note\n");
    ASSERT_TRUE(editor->AppendId(5, 0));
    EXPECT_EQ(Lines()[1], "  2" + Spaces(16) + "5 ");
    EXPECT_FALSE(editor->AppendId(5, 2));
    EXPECT_FALSE(editor->AppendId(5, 3));
}

TEST_F(EditorTest, ListedIdsFillTheLineThenEightALine) {
    VTIntArray ids;
    for (int i = 1; i <= 20; ++i) ids.Add(1000 + i);
    SetLines("GROUPS\n");
    ASSERT_TRUE(editor->AppendIds(ids, 0));
    auto fields = [](int from, int to) {
        std::string text;
        for (int i = from; i <= to; ++i) text += Spaces(6) + std::to_string(1000 + i);
        return text;
    };
    // The first field ends on column 20, six more reach column 80.
    const std::vector<std::string> expected = {"GROUPS" + Spaces(10) + "1001" + fields(2, 7), fields(8, 15),
                                               fields(16, 20) + " ", ""};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(expected[0].size(), 80u);
    // After an inline comment the IDs start on the next line; a full first
    // line starts them there too.
    VTIntArray three;
    three.Add(7);
    three.Add(8);
    three.Add(9);
    for (const std::string& line : {std::string("ELSET a ! comment"), "ELSET" + Spaces(70) + "x"}) {
        SetLines(line + "\n");
        ASSERT_TRUE(editor->AppendIds(three, 0));
        const std::string ids = Spaces(9) + "7" + Spaces(9) + "8" + Spaces(9) + "9 ";
        EXPECT_EQ(Lines(), std::vector<std::string>({line, ids, ""})) << line;
    }
    VTIntArray none;
    EXPECT_TRUE(editor->AppendIds(none, 5));
    EXPECT_FALSE(editor->AppendIds(three, 5));
}

TEST_F(EditorTest, TemplatesDecideWhichIdsAreTaken) {
    struct Case {
        const char* text;
        int count;
        bool accepts;
    } cases[] = {
        {"ELSET beams", 20, true},  {"ELSET", 1, false},        {"ELSET beams 1 2", 1000, true},
        {"SUPPORT", 1, false},      {"NLOAD 5", 1, false},      {"PRESSURE EL", 3, true},
        {"PRESSURE NODE", 1, false}, {"RELEASE", 1, true},      {"RELEASE", 2, false},
        {"ELSET beams", 0, false},  {"! ELSET beams", 1, false}, {"ELSET\n  beams", 4, true},
    };
    for (const Case& c : cases) {
        SetLines(c.text);
        editor->SetCursor(editor->GetNumLines() - 1, 0);
        EXPECT_EQ(editor->CanAcceptIds(c.count), c.accepts) << c.text << " " << c.count;
    }
    // AddIds appends only what the line takes.
    VTIntArray ids;
    ids.Add(11);
    ids.Add(12);
    SetLines("RELEASE");
    editor->AddIds(ids);
    EXPECT_EQ(Lines()[0], "RELEASE");
    SetLines("ELSET b");
    editor->AddIds(ids);
    EXPECT_EQ(Lines()[0], "ELSET b" + Spaces(11) + "11" + Spaces(8) + "12 ");
}

TEST_F(EditorTest, TooltipsShowTheCommandAsText) {
    SetLines("PRESSURE EL 5\nnothing here\n");
    editor->resize(400, 200);
    editor->show();
    const QRect first = editor->GetTextField()->cursorRect(QTextCursor(editor->GetTextField()->document()));
    const QPoint onKeyword = editor->GetTextField()->viewport()->mapTo(editor.get(), first.center() + QPoint(8, 0));
    QHelpEvent help(QEvent::ToolTip, onKeyword, editor->mapToGlobal(onKeyword));
    EXPECT_TRUE(editor->event(&help));
    ASSERT_TRUE(QToolTip::isVisible());
    const QString tip = QToolTip::text();
    // The syntax "ELEMENT <element> ..." is shown as text, not read as a tag.
    EXPECT_TRUE(tip.contains("<pre>ELEMENT &lt;element&gt; ...</pre>")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("<b><pre>Surface pressure</pre></b>")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("<font color=\"#0000FF\"><pre>PRESSURE</pre></font>")) << tip.toStdString();
    EXPECT_FALSE(tip.contains("<element>"));
    // A word that is no command hides the tip.
    const QRect second = editor->GetTextField()->cursorRect(
        QTextCursor(editor->GetTextField()->document()->findBlockByNumber(1)));
    const QPoint onText = editor->GetTextField()->viewport()->mapTo(editor.get(), second.center() + QPoint(8, 0));
    QHelpEvent other(QEvent::ToolTip, onText, editor->mapToGlobal(onText));
    EXPECT_TRUE(editor->event(&other));
    // The tip fades out.
    QElapsedTimer waited;
    waited.start();
    while (QToolTip::isVisible() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QToolTip::isVisible());
    editor->hide();
}

TEST_F(EditorTest, CtrlSAsksTheOwnerToSave) {
    std::vector<KDSTextEditor*> saved;
    QObject::connect(editor.get(), &KDSTextEditor::SaveContents,
                     [&saved](KDSTextEditor* page) { saved.push_back(page); });
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, std::vector<KDSTextEditor*>({editor.get()}));
    // Other keys reach the text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(editor->GetTextField(), &press);
    EXPECT_EQ(editor->GetText(), "a");
    EXPECT_TRUE(editor->IsModified());
}
