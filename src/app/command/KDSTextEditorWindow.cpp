/*
 * Makes a top-level dialog holding a menu bar and the KDSTextEditorManager, through which every
 * file action goes. Menu actions call the manager and then rebuild the Window menu and the enabled
 * state of the actions. The manager's signals set the window title for the shown page, or the
 * fixed title when no page is left. A single find dialog serves every page and is pointed at the
 * shown page's text field each time it is used.
 */
#include "KDSTextEditorWindow.h"

#include <QAction>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "KDSActionTools.h"
#include "KDSDialogService.h"
#include "KDSQStringToVTString.h"
#include "KDSTextEditFindDialog.h"
#include "KDSTextEditor.h"
#include "KDSTextEditorManager.h"

namespace {

// The window title while no page is shown.
const char* const kNoPageTitle = "Pelar Editor";

}  // namespace

// The window has no parent, so it is a top-level window.
KDSTextEditorWindow::KDSTextEditorWindow() : QDialog(nullptr) {
    m_pMenuBar = new QMenuBar(this);
    m_pFileMenu = m_pMenuBar->addMenu("&File");
    m_pEditMenu = m_pMenuBar->addMenu("&Edit");
    m_pWindowMenu = m_pMenuBar->addMenu("&Window");

    m_pActionNew = KDSNewActionWithShortcut(this, "&New", "New file", QKeySequence("Ctrl+N"));
    m_pActionOpen = KDSNewActionWithShortcut(this, "&Open...", "Open file in editor", QKeySequence("Ctrl+O"));
    m_pActionSave = KDSNewActionWithShortcut(this, "&Save", "Save file", QKeySequence("Ctrl+S"));
    m_pActionSaveAs = KDSNewActionWithShortcut(this, "Save &As...", "Save file as", QKeySequence("Shift+Ctrl+S"));
    m_pActionClose = KDSNewAction(this, "&Close", "Close file");
    m_pActionFind =
        KDSNewActionWithShortcut(this, "&Find...", "Search for the specified text", QKeySequence("Ctrl+F"));
    m_pActionFindAgain =
        KDSNewActionWithShortcut(this, "Find &Again...", "Repeat the previous text search", QKeySequence("F3"));
    m_pActionFont = KDSNewAction(this, "Fo&nt...", "Select font");

    connect(m_pActionNew, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorNewFile);
    connect(m_pActionOpen, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorOpenFile);
    connect(m_pActionSave, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorSaveFile);
    connect(m_pActionSaveAs, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorSaveFileAs);
    connect(m_pActionClose, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorCloseFile);
    connect(m_pActionFind, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorFind);
    connect(m_pActionFindAgain, &QAction::triggered, this, &KDSTextEditorWindow::SlotEditorFindAgain);
    connect(m_pActionFont, &QAction::triggered, this, &KDSTextEditorWindow::SlotSelectFont);

    m_pFileMenu->addAction(m_pActionNew);
    m_pFileMenu->addAction(m_pActionOpen);
    m_pFileMenu->addAction(m_pActionSave);
    m_pFileMenu->addAction(m_pActionSaveAs);
    m_pFileMenu->addAction(m_pActionClose);
    m_pFileMenu->addSeparator();
    // Closes every page, with Cancel offered, before the window closes.
    m_pFileMenu->addAction("Close Editor", this, SLOT(SlotClose()), QKeySequence("Alt+F4"));
    m_pEditMenu->addAction(m_pActionFind);
    m_pEditMenu->addAction(m_pActionFindAgain);
    m_pEditMenu->addSeparator();
    m_pEditMenu->addAction(m_pActionFont);

    // A single find dialog is kept and pointed at the shown page when used.
    m_pFindDialog = new KDSTextEditFindDialog(this);
    m_pFindDialog->hide();

    m_pManager = new KDSTextEditorManager(this);
    connect(m_pManager, &KDSTextEditorManager::VisibleEditorChanged, this,
            &KDSTextEditorWindow::SlotVisibleEditorChanged);
    connect(m_pManager, &KDSTextEditorManager::CurrentEditorTitleChanged, this,
            &KDSTextEditorWindow::SlotSetCurrentTitle);
    // This also covers pages that vanish when their widget is destroyed.
    connect(m_pManager, &KDSTextEditorManager::NumEditorsChanged, this, [this]() {
        RefreshTitle();
        RebuildWindowList();
    });

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_pMenuBar);
    layout->addWidget(m_pManager);
    resize(800, 600);
    setWindowTitle(kNoPageTitle);
    // With no pages yet, the page actions start disabled and the Window menu is empty.
    RebuildWindowList();
}

KDSTextEditorWindow::~KDSTextEditorWindow() {
    // The page stack asks about the pages left while this window is whole.
    disconnect(m_pManager, nullptr, this, nullptr);
    delete m_pManager;
    m_pManager = nullptr;
}

bool KDSTextEditorWindow::CloseAllEditors() {
    // False when the user cancels, and those pages stay.
    const bool closed = m_pManager->CloseAll(true);
    RebuildWindowList();
    return closed;
}

bool KDSTextEditorWindow::OpenFile(const VTString& path) {
    const bool opened = m_pManager->OpenFile(KDSVTPathToQString(path));
    // The focus and the menus are updated even when nothing was opened.
    m_pManager->FocusCurrent();
    RebuildWindowList();
    return opened;
}

bool KDSTextEditorWindow::NewFile() {
    m_pManager->NewFile(QString());
    m_pManager->FocusCurrent();
    RebuildWindowList();
    return true;
}

KDSTextEditor* KDSTextEditorWindow::GetCurrentEditor() const { return m_pManager->GetCurrentEditor(); }

void KDSTextEditorWindow::RefreshTitle() {
    // While pages exist, the title comes from SlotVisibleEditorChanged.
    if (m_pManager->count() == 0) setWindowTitle(kNoPageTitle);
}

void KDSTextEditorWindow::RebuildWindowList() {
    const bool shown = GetCurrentEditor() != nullptr;
    // The page actions are enabled only when an editor page is shown.
    for (QAction* action : {m_pActionSave, m_pActionSaveAs, m_pActionClose, m_pActionFind, m_pActionFindAgain,
                            m_pActionFont})
        action->setEnabled(shown);
    // The menu is built anew each time. Each entry keeps its page index in its data, and the
    // number prefixed with '&' gives the entry its mnemonic.
    m_pWindowMenu->clear();
    const QStringList titles = m_pManager->GetTitles();
    for (int i = 0; i < titles.size(); ++i) {
        QAction* action = m_pWindowMenu->addAction(QString("&%1 %2").arg(i + 1).arg(titles[i]));
        action->setData(i);
        connect(action, &QAction::triggered, this, &KDSTextEditorWindow::SlotWindowMenuEditorSelected);
    }
    // An empty Window menu is disabled.
    m_pWindowMenu->setEnabled(!m_pWindowMenu->actions().isEmpty());
}

void KDSTextEditorWindow::SlotEditorNewFile() { NewFile(); }

void KDSTextEditorWindow::SlotEditorOpenFile() {
    // A blank path makes the manager ask for a file.
    m_pManager->OpenFile(QString());
    m_pManager->FocusCurrent();
    RebuildWindowList();
}

void KDSTextEditorWindow::SlotEditorSaveFile() { m_pManager->SaveCurrent(false); }

void KDSTextEditorWindow::SlotEditorSaveFileAs() { m_pManager->SaveCurrent(true); }

void KDSTextEditorWindow::SlotEditorCloseFile() {
    m_pManager->CloseCurrent();
    // After a close the manager may show another page, which gets the focus.
    m_pManager->FocusCurrent();
    RefreshTitle();
    RebuildWindowList();
}

void KDSTextEditorWindow::SlotClose() {
    // The window closes only when every page went.
    if (m_pManager->CloseAll(true)) close();
    RebuildWindowList();
}

void KDSTextEditorWindow::SlotEditorFind() {
    KDSTextEditor* editor = GetCurrentEditor();
    if (!editor) return;
    // The dialog is pointed at the shown page before each search.
    m_pFindDialog->SetTarget(editor->GetTextField());
    m_pFindDialog->ShowFind();
}

void KDSTextEditorWindow::SlotEditorFindAgain() {
    KDSTextEditor* editor = GetCurrentEditor();
    if (!editor) return;
    m_pFindDialog->SetTarget(editor->GetTextField());
    m_pFindDialog->slotFindNext();
}

void KDSTextEditorWindow::SlotSelectFont() {
    QFontDialog dialog(m_pManager->GetCurrentFont(), this);
    // The chosen font goes to every page, not only the shown one.
    if (KDSGetDialogService()->ExecDialog(&dialog) == QDialog::Accepted) m_pManager->SetFontOfAll(dialog.currentFont());
}

void KDSTextEditorWindow::SlotVisibleEditorChanged(const QWidget* widget) {
    // A null widget means no page is shown.
    setWindowTitle(widget ? KDSTextEditorManager::GetTitle(widget) : QString(kNoPageTitle));
}

void KDSTextEditorWindow::SlotSetCurrentTitle(const QString& text) {
    setWindowTitle(text);
    // After a save the title, and so the Window menu entry, changes.
    RebuildWindowList();
}

void KDSTextEditorWindow::SlotWindowMenuEditorSelected() {
    const QAction* action = qobject_cast<const QAction*>(sender());
    if (!action) return;
    // The index comes from the entry's data, set when the menu was built.
    m_pManager->SetCurrentIndex(action->data().toInt());
    m_pManager->FocusCurrent();
}
