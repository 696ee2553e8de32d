// The text editor window and its page stack (offscreen): page titles, the
// Window menu, closing pages with their questions, opening and saving, find
// again and the font.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <string>

#include "KDSTextEditFindDialog.h"
#include "KDSTextEditor.h"
#include "KDSTextEditorManager.h"
#include "KDSTextEditorWindow.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace editor_window_test {

class EditorWindowTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        holder.reset(new shelltest::AppHolder());
        window.reset(new KDSTextEditorWindow());
    }
    void TearDown() override {
        window.reset();
        holder.reset();
        ShellTest::TearDown();
    }
    KDSTextEditorManager* Pages() { return window->GetEditorManager(); }
    QStringList MenuTexts() {
        QStringList texts;
        for (QAction* action : window->GetWindowMenu()->actions()) texts << action->text();
        return texts;
    }
    QAction* FileAction(const QString& text) {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }
    // The number of the next untitled page: the counter runs for the whole
    // test program.
    int NextUntitled() {
        Pages()->NewFile(QString());
        const QString title = Pages()->GetTitles().last();
        Pages()->RemoveEditor(Pages()->GetCurrentEditor(), true);
        return title.mid(9, title.size() - 10).toInt() + 1;
    }
    // A page with modified text.
    KDSTextEditor* ModifiedPage(const QString& text) {
        window->NewFile();
        KDSTextEditor* editor = window->GetCurrentEditor();
        editor->SetText(text);
        editor->SetModified(true);
        return editor;
    }

    vorntest::TempDir folder;
    std::unique_ptr<shelltest::AppHolder> holder;
    std::unique_ptr<KDSTextEditorWindow> window;
};

}  // namespace editor_window_test

using namespace editor_window_test;

TEST_F(EditorWindowTest, UntitledPagesAndTheWindowMenu) {
    // No page: the plain title, the Window menu and the page actions off.
    EXPECT_EQ(window->windowTitle(), "Pelar Editor");
    EXPECT_FALSE(window->GetWindowMenu()->isEnabled());
    EXPECT_EQ(window->GetCurrentEditor(), nullptr);
    for (const char* text : {"&Save", "Save &As...", "&Close", "&Find...", "Find &Again...", "Fo&nt..."}) {
        ASSERT_NE(FileAction(text), nullptr) << text;
        EXPECT_FALSE(FileAction(text)->isEnabled()) << text;
    }
    EXPECT_TRUE(FileAction("&New")->isEnabled());
    EXPECT_EQ(FileAction("&New")->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(FileAction("&Save")->toolTip(), "Save file (Ctrl+S)");
    EXPECT_EQ(window->size(), QSize(800, 600));

    const int n = NextUntitled();
    EXPECT_TRUE(window->NewFile());
    EXPECT_TRUE(window->NewFile());
    const QString first = QString("[untitled%1]").arg(n);
    const QString second = QString("[untitled%1]").arg(n + 1);
    EXPECT_EQ(Pages()->GetTitles(), QStringList({first, second}));
    EXPECT_EQ(window->windowTitle(), second);
    EXPECT_TRUE(window->GetCurrentEditor()->GetFileName().isEmpty());
    EXPECT_TRUE(window->GetWindowMenu()->isEnabled());
    EXPECT_EQ(MenuTexts(), QStringList({"&1 " + first, "&2 " + second}));
    EXPECT_TRUE(FileAction("&Save")->isEnabled());

    // The Window menu shows a page.
    window->GetWindowMenu()->actions()[0]->trigger();
    EXPECT_EQ(Pages()->GetCurrentEditor(), Pages()->GetEditors()[0]);
    EXPECT_EQ(window->windowTitle(), first);

    // Closing a page frees no number.
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->GetTitles(), QStringList({second}));
    EXPECT_EQ(window->windowTitle(), second);
    window->NewFile();
    EXPECT_EQ(Pages()->GetTitles().last(), QString("[untitled%1]").arg(n + 2));

    // The last page closed: the plain title again.
    window->SlotEditorCloseFile();
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->count(), 0);
    EXPECT_EQ(window->windowTitle(), "Pelar Editor");
    EXPECT_FALSE(window->GetWindowMenu()->isEnabled());
    EXPECT_FALSE(FileAction("&Close")->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorWindowTest, ClosingAPageAsksAboutChanges) {
    // No: closed without saving.
    ModifiedPage("one");
    dialogs.buttonAnswers = {1};
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->count(), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelar GUI");
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("File '[untitled"));
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith("]' has been modified. Save changes?"));
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_TRUE(dialogs.fileDialogs.empty());

    // Cancel keeps it.
    KDSTextEditor* kept = ModifiedPage("two");
    dialogs.buttonAnswers = {2};
    window->SlotEditorCloseFile();
    ASSERT_EQ(Pages()->count(), 1);
    EXPECT_EQ(Pages()->GetCurrentEditor(), kept);

    // Yes with a cancelled save dialog, or a save that fails, keeps it too.
    dialogs.buttonAnswers = {0};
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->count(), 1);
    dialogs.buttonAnswers = {0};
    dialogs.fileAnswers = {"/no/such/folder/two.txt"};
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->count(), 1);
    EXPECT_EQ(kept->GetText(), "two");

    // Yes with a name: saved and closed.
    const std::string path = folder.File("two.txt");
    dialogs.buttonAnswers = {0};
    dialogs.fileAnswers = {QString::fromStdString(path)};
    window->SlotEditorCloseFile();
    EXPECT_EQ(Pages()->count(), 0);
    EXPECT_EQ(vorntest::ReadFile(path), "two");
}

TEST_F(EditorWindowTest, CloseAllStopsWhereTheUserCancels) {
    KDSTextEditor* first = ModifiedPage("1");
    KDSTextEditor* second = ModifiedPage("2");
    KDSTextEditor* third = ModifiedPage("3");
    QPointer<KDSTextEditor> gone = first;
    // No for the first, Cancel for the second.
    dialogs.buttonAnswers = {1, 2};
    EXPECT_FALSE(window->CloseAllEditors());
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(Pages()->GetEditors(), QList<KDSTextEditor*>({second, third}));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(MenuTexts().size(), 2);
    // Unmodified pages go without a question; No for both modified ones.
    second->SetModified(false);
    dialogs.buttonAnswers = {1};
    EXPECT_TRUE(window->CloseAllEditors());
    EXPECT_EQ(Pages()->count(), 0);
    EXPECT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_FALSE(window->GetWindowMenu()->isEnabled());

    // "Close Editor": closes the window only when all pages went.
    ModifiedPage("4");
    window->show();
    dialogs.buttonAnswers = {2};
    window->SlotClose();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Pages()->count(), 1);
    dialogs.buttonAnswers = {1};
    window->SlotClose();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Pages()->count(), 0);

    // A save after Yes that fails stops as a Cancel does: the page stays.
    KDSTextEditor* unsaved = ModifiedPage("5");
    ModifiedPage("6");
    dialogs.buttonAnswers = {0};
    dialogs.fileAnswers = {"/no/such/folder/5.txt"};
    EXPECT_FALSE(window->CloseAllEditors());
    EXPECT_EQ(Pages()->count(), 2);
    EXPECT_EQ(unsaved->GetText(), "5");
}

TEST_F(EditorWindowTest, TheWindowAsksYesOrNoWhenItGoes) {
    ModifiedPage("a");
    ModifiedPage("b");
    dialogs.buttonAnswers = {1, 1};
    window.reset();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(dialogs.boxes[1].buttons, QStringList({"Yes", "No"}));
}

TEST_F(EditorWindowTest, OpeningAndSavingPages) {
    const std::string path = folder.File("notes.txt");
    vorntest::WriteFile(path, "first line\nsecond\n");
    // A path is opened as is: no separator is changed.
    EXPECT_TRUE(window->OpenFile(path.c_str()));
    ASSERT_NE(window->GetCurrentEditor(), nullptr);
    EXPECT_EQ(window->GetCurrentEditor()->GetText(), "first line\nsecond\n");
    EXPECT_FALSE(window->GetCurrentEditor()->IsModified());
    EXPECT_EQ(window->GetCurrentEditor()->GetFileName().toStdString(), path);
    EXPECT_EQ(window->windowTitle().toStdString(), path);
    EXPECT_EQ(MenuTexts(), QStringList("&1 " + QString::fromStdString(path)));

    // A file that cannot be read: no page, no message.
    EXPECT_FALSE(window->OpenFile("/no/such/file.txt"));
    EXPECT_EQ(Pages()->count(), 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    // A blank path is asked for.
    dialogs.fileAnswers = {QString::fromStdString(path)};
    window->SlotEditorOpenFile();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Open File in Editor");
    EXPECT_EQ(dialogs.fileDialogs[0].folder, "");
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "All Files (*.*);;FEM Files (*.fem);;Text Files (*.txt)");
    EXPECT_EQ(Pages()->count(), 2);
    window->SlotEditorOpenFile();
    EXPECT_EQ(Pages()->count(), 2);

    // Save As titles the page with its new name.
    const std::string copy = folder.File("copy.txt");
    dialogs.fileAnswers = {QString::fromStdString(copy)};
    window->SlotEditorSaveFileAs();
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Save File");
    EXPECT_EQ(vorntest::ReadFile(copy), "first line\nsecond\n");
    EXPECT_EQ(window->windowTitle().toStdString(), copy);
    EXPECT_EQ(Pages()->GetTitles().last().toStdString(), copy);
    EXPECT_EQ(MenuTexts().last().toStdString(), "&2 " + copy);

    // Ctrl+S in a page saves it through the page stack.
    window->NewFile();
    KDSTextEditor* editor = window->GetCurrentEditor();
    editor->SetText("typed");
    const std::string typed = folder.File("typed.txt");
    dialogs.fileAnswers = {QString::fromStdString(typed)};
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(editor->GetTextField(), &save);
    EXPECT_EQ(vorntest::ReadFile(typed), "typed");
    EXPECT_EQ(window->windowTitle().toStdString(), typed);
    window->SlotEditorSaveFile();
    EXPECT_EQ(dialogs.fileDialogs.size(), 4u);
}

TEST_F(EditorWindowTest, FindAgainAndTheFont) {
    window->NewFile();
    KDSTextEditor* editor = window->GetCurrentEditor();
    EXPECT_EQ(editor->GetEditorFont().family(), "Courier");
    EXPECT_EQ(editor->GetEditorFont().pointSize(), 8);
    editor->SetText("one two one");
    window->SlotEditorFind();
    KDSTextEditFindDialog* find = window->GetFindDialog();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->GetTarget(), editor->GetTextField());
    find->GetTextBox()->setEditText("one");
    find->hide();
    window->SlotEditorFindAgain();
    EXPECT_EQ(editor->GetTextField()->textCursor().selectionStart(), 0);
    window->SlotEditorFindAgain();
    EXPECT_EQ(editor->GetTextField()->textCursor().selectionStart(), 8);
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(find->GetTextBox()->count(), 1);

    // A font chosen for every page; new pages take the shown page's font.
    window->NewFile();
    // A family the dialog lists: the one "Courier" resolves to.
    const QFont chosen(QFontInfo(editor->GetEditorFont()).family(), 14);
    dialogs.onExec = [&chosen](QDialog* dialog) {
        static_cast<QFontDialog*>(dialog)->setCurrentFont(chosen);
        return static_cast<int>(QDialog::Accepted);
    };
    window->SlotSelectFont();
    dialogs.onExec = nullptr;
    for (KDSTextEditor* page : Pages()->GetEditors()) EXPECT_EQ(page->GetEditorFont().pointSize(), 14);
    window->NewFile();
    EXPECT_EQ(window->GetCurrentEditor()->GetEditorFont().pointSize(), 14);
    // Cancelled: no change.
    window->SlotSelectFont();
    EXPECT_EQ(window->GetCurrentEditor()->GetEditorFont().pointSize(), 14);
}
