// The text editor: its widgets, its text and its files. The command
// assistance is in KDSTextEditorAssistance.cpp.
#include "KDSTextEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandBrowser.h"
#include "KDSCommandTableManager.h"
#include "KDSDialogService.h"
#include "KDSPelarCommandTable.h"
#include "KDSSyntaxHighlighter.h"

namespace {

// Null when there is no application object, which gives an editor without command support.
KDSCommandTableManager* ApplicationCatalogue() {
    KDSApplication* application = KDSGetApplication();
    return application ? application->GetCommandTableManager() : nullptr;
}

}  // namespace

// Delegates to the two-argument constructor with the application's catalogue.
KDSTextEditor::KDSTextEditor(QWidget* parent) : KDSTextEditor(parent, ApplicationCatalogue()) {}

KDSTextEditor::KDSTextEditor(QWidget* parent, KDSCommandTableManager* catalogue)
    : QWidget(parent),
      m_pCatalogue(catalogue),
      m_pCommandTable(catalogue ? catalogue->GetCommandTable() : nullptr),
      m_pBrowser(nullptr),
      m_commentCharacters("#!'*%"),
      m_iIdFieldWidth(10),
      m_iLineLength(80),
      m_iFileType(FILE_TYPE_TEXT),
      m_pTextField(nullptr),
      m_pHighlighter(nullptr) {
    // Build uses m_pCatalogue and m_pCommandTable, so it must run after the initialiser list has
    // set them.
    Build();
}

KDSTextEditor::~KDSTextEditor() {}

void KDSTextEditor::Build() {
    // The browser stays hidden until it is asked for, and a command picked in it comes back
    // through SlotInsertCommand.
    m_pBrowser = new KDSCommandBrowser(this);
    m_pBrowser->SetCommandTableManager(m_pCatalogue);
    m_pBrowser->hide();
    connect(m_pBrowser, &KDSCommandBrowser::CommandSelected, this, &KDSTextEditor::SlotInsertCommand);

    m_pTextField = new QPlainTextEdit(this);
    m_pTextField->setFont(GetDefaultFont());
    m_pTextField->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The field's modification flag is passed on as this widget's own modificationChanged signal.
    connect(m_pTextField, &QPlainTextEdit::modificationChanged, this, &KDSTextEditor::slot_ModificationChanged);
    // The editor's eventFilter gets the text field's events before the field handles them.
    m_pTextField->installEventFilter(this);
    // The highlighter takes the field's document as its parent. A null table leaves only comment
    // colouring.
    m_pHighlighter = new KDSSyntaxHighlighter(m_pTextField->document(), m_pCommandTable);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTextField);
}

// --- text and state ---------------------------------------------------------------

void KDSTextEditor::SetText(const QString& text) { m_pTextField->setPlainText(text); }

QString KDSTextEditor::GetText() const {
    // The raw text keeps every character as it came (the plain text would
    // turn non-breaking spaces into blanks); blocks end in paragraph
    // separators.
    QString text = m_pTextField->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void KDSTextEditor::SetEditorFont(const QFont& font) { m_pTextField->setFont(font); }

QFont KDSTextEditor::GetEditorFont() const { return m_pTextField->font(); }

void KDSTextEditor::SetFocusToText() { m_pTextField->setFocus(); }

bool KDSTextEditor::IsModified() const { return m_pTextField->document()->isModified(); }

void KDSTextEditor::SetModified(bool modified) { m_pTextField->document()->setModified(modified); }

QFont KDSTextEditor::GetDefaultFont() {
    // Courier may not be installed; the TypeWriter hint lets Qt pick another fixed-pitch font.
    QFont font("Courier", 8);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString KDSTextEditor::GetFileFilter() { return "All Files (*.*);;FEM Files (*.fem);;Text Files (*.txt)"; }

bool KDSTextEditor::ReadTextFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Each byte becomes one character, so no file content fails to load; a UTF-8 character of two
    // bytes shows as two characters.
    text = QString::fromLatin1(file.readAll());
    return true;
}

int KDSTextEditor::GetNumLines() const { return m_pTextField->document()->blockCount(); }

QString KDSTextEditor::LineAt(int n) const {
    // findBlockByNumber returns an invalid block for a negative or too-large number, and that
    // gives the empty string.
    const QTextBlock block = m_pTextField->document()->findBlockByNumber(n);
    return block.isValid() ? block.text() : QString();
}

VTString KDSTextEditor::GetLineText(int n) const {
    const QByteArray bytes = LineAt(n).toLatin1();
    VTString text;
    text.Set(bytes.constData(), bytes.size());
    return text;
}

void KDSTextEditor::SetLineText(const VTString& text, int n) {
    const QTextBlock block = m_pTextField->document()->findBlockByNumber(n);
    if (!block.isValid()) return;
    // Painting is held back during the replacement and requested once afterwards.
    m_pTextField->setUpdatesEnabled(false);
    QTextCursor cursor(block);
    // The cursor is anchored at the block start and stretched to its end, so the whole line text
    // is selected but not its line break. insertText then replaces it, and any "\n" in the text
    // creates new lines.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromLatin1(text.GetStr()));
    m_pTextField->setUpdatesEnabled(true);
    m_pTextField->viewport()->update();
}

void KDSTextEditor::InsertLine(const VTString& text, int n) {
    if (n < 0) return;
    QTextDocument* document = m_pTextField->document();
    const QString line = QString::fromLatin1(text.GetStr());
    if (n < document->blockCount()) {
        QTextCursor cursor(document->findBlockByNumber(n));
        cursor.insertText(line + "\n");
    } else {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("\n" + line);
    }
}

void KDSTextEditor::SetCursor(int n, int column) {
    const QTextBlock block = m_pTextField->document()->findBlockByNumber(n);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // length() counts the block's line break, so length() - 1 is the end of the text: for "ABC",
    // column 10 goes to column 3 and column -2 to column 0.
    cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
    m_pTextField->setTextCursor(cursor);
}

int KDSTextEditor::CursorLine() const { return m_pTextField->textCursor().blockNumber(); }

void KDSTextEditor::slot_ModificationChanged(bool modified) { emit modificationChanged(modified); }

// --- files --------------------------------------------------------------------------

int KDSTextEditor::Ask(const QString& text, bool withCancel) {
    // The answer is the index of the pressed button: Yes 0, No 1 and Cancel 2, which is how
    // LoadFile and AskSave read it.
    QStringList buttons = QStringList() << "Yes" << "No";
    if (withCancel) buttons << "Cancel";
    return KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING,
                                                 QString::fromLatin1(KDSGetShortAppName().GetStr()), text, buttons, 0);
}

void KDSTextEditor::ShowError(const QString& text) {
    KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::CRITICAL, "Error", text, QStringList("OK"), 0);
}

bool KDSTextEditor::SaveFile(const QString& dialogTitle, bool saveAs) {
    QString name = m_fileName;
    if (name.isEmpty() || saveAs) {
        // The current name is offered as the starting name in the save dialog.
        const QString filter = m_iFileType == FILE_TYPE_MODEL ? "FEM Files (*.fem)" : "All Files (*.*)";
        name = KDSGetDialogService()->GetSaveFileName(this, dialogTitle, m_fileName, filter);
        if (name.isEmpty()) return false;
    }
    // The extension goes on the file name, whatever the folders are called.
    if (m_iFileType == FILE_TYPE_MODEL && !QFileInfo(name).fileName().contains('.')) name += ".fem";
    QFile file(name);
    const QByteArray bytes = GetText().toLatin1();
    // A short write or a failed flush counts as failure too. The text then stays modified and
    // keeps its old file name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        ShowError(QString("Can't open file\n'%1'\nfor writing.").arg(name));
        return false;
    }
    file.close();
    // Only a complete write clears the modified flag and makes the new name the page's file name.
    SetModified(false);
    m_fileName = name;
    return true;
}

bool KDSTextEditor::LoadFile(const QString& path) {
    if (path.isEmpty()) return false;
    // The question is asked only when the modified text has a file name and a different path is
    // being loaded. A modified unnamed text, or a reload of the same path, is replaced without
    // asking.
    if (!m_fileName.isEmpty() && m_fileName != path && IsModified()) {
        const int answer =
            Ask(QString("The file '%1' has been changed. Would you like to save the changes?").arg(m_fileName), true);
        // Anything but Yes or No, such as Cancel or a closed box, stops the load.
        if (answer != 0 && answer != 1) return false;
        // A save that fails or is cancelled keeps the text.
        if (answer == 0 && !SaveFile("Save File", false)) return false;
    }
    // The native form of the path is used for reading and in the error message, while m_fileName
    // keeps the path as it was given.
    const QString nativePath = QDir::toNativeSeparators(path);
    QString text;
    if (!ReadTextFile(nativePath, text)) {
        ShowError(QString("Can't open file '%1' for reading.").arg(nativePath));
        return false;
    }
    SetText(text);
    // Cleared after SetText so that a freshly loaded file does not count as changed.
    SetModified(false);
    m_fileName = path;
    return true;
}

bool KDSTextEditor::AskSave(bool* cancelled) {
    // Returns false at once, without asking and without touching `cancelled`.
    if (!IsModified()) return false;
    const QString name = m_fileName.isEmpty() ? QString("The text") : m_fileName;
    const int answer = Ask(QString("%1 has been changed. Would you like to save the changes?").arg(name), true);
    if (answer == 0) return true;
    // Any answer other than Yes or No counts as a cancel. A null `cancelled` simply makes Cancel
    // look like No.
    if (answer != 1 && cancelled) *cancelled = true;
    return false;
}

bool KDSTextEditor::SaveIfConfirmed() {
    bool cancelled = false;
    // A save that fails or is cancelled keeps the text.
    if (AskSave(&cancelled) && !SaveFile("Save File", false)) return false;
    if (cancelled) return false;
    // The page becomes a new, unmodified, unnamed text.
    m_pTextField->clear();
    SetModified(false);
    m_fileName.clear();
    return true;
}
