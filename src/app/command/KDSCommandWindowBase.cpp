/*
 * Turns a QTextEdit into a console. Output paragraphs pile up above a last paragraph that starts
 * with the prompt, and only the text from m_iPromptEnd to the end is the editable command line.
 * Printing deletes that last paragraph, appends the message and writes a fresh prompt, so anything
 * typed on the line is dropped. Keys, pastes, input-method text and drags are steered so that
 * edits land on the command line. Return hands the line to the command handler and adds it to a
 * bounded history, which Up and Down walk.
 */
#include "KDSCommandWindowBase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "KDSQStringToVTString.h"
#include "VTOCommandHandler.h"

namespace {

// Converts byte by byte as Latin-1, one character per byte.
QString ToQString(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

}  // namespace

// The history holds at most 100 lines; m_iPromptEnd starts at the length of "> " and is set again
// by the ShowPrompt call below.
KDSCommandWindowBase::KDSCommandWindowBase(VTCommandHandlerBase* commandHandler, QWidget* parent)
    : QTextEdit(parent),
      m_iHistoryCapacity(100),
      m_iHistoryPosition(0),
      m_prompt("> "),
      m_iPromptEnd(2),
      m_bOutputDisabled(false),
      m_pCommandHandler(commandHandler),
      m_bCopyOnlyDrag(false) {
    setMinimumSize(30, 25);
    setMaximumSize(32767, 32767);
    setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
    // With the custom policy, right clicks reach slotShowContextMenu, which builds the console's
    // own menu instead of the QTextEdit one.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(slotShowContextMenu(const QPoint&)));
    ShowPrompt(false);
}

KDSCommandWindowBase::~KDSCommandWindowBase() {
    // The services must not print into a window that is gone.
    KDSGUIServices* services = KDSGetGUIServices();
    if (services && services->GetOutput() == this) services->SetOutput(nullptr);
}

// --- prompt and output -------------------------------------------------------------

void KDSCommandWindowBase::AppendParagraph(const QString& text, const QColor& colour, bool bold) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // Each text becomes a block of its own at the end; the first text reuses the empty initial
    // block, so the document does not start with a blank line.
    if (!document()->isEmpty()) cursor.insertBlock();
    cursor.setCharFormat(format);
    cursor.insertText(text, format);
}

// m_iPromptEnd records the position just after the prompt; everything from there to the end is the
// command line. With newLineFirst, an empty paragraph comes first.
void KDSCommandWindowBase::ShowPrompt(bool newLineFirst) {
    if (newLineFirst) AppendParagraph(QString(), Qt::black, false);
    AppendParagraph(ToQString(m_prompt), Qt::black, false);
    MoveCursorToEnd();
    m_iPromptEnd = GetCursorPosition();
}

void KDSCommandWindowBase::RestorePrompt() { ShowPrompt(false); }

// The prompt line, with any text typed on it, is replaced by the message and a new prompt, so
// messages always appear above the prompt; while output is disabled the message is dropped.
void KDSCommandWindowBase::Print(const VTString& text, const QColor& colour, bool bold) {
    if (m_bOutputDisabled) return;
    DeleteLastLine();
    AppendParagraph(ToQString(text), colour, bold);
    ShowPrompt(false);
    MoveCursorToEnd();
}

// Unlike Print, this appends after the last paragraph and leaves the prompt alone, so callers
// remove and rewrite the prompt around it.
void KDSCommandWindowBase::AppendColoured(const VTString& text, const QColor& colour) {
    if (m_bOutputDisabled) return;
    AppendParagraph(ToQString(text), colour, false);
}

void KDSCommandWindowBase::DeleteLastLine() {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    // The separator before the block is taken too, so no empty line is left: for blocks "out" and
    // "> x", the selection runs from just after "out" to the end and leaves "out".
    if (cursor.selectionStart() > 0) cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void KDSCommandWindowBase::PrintMessage(const char* text) { Print(VTString(text), Qt::darkGreen, false); }

void KDSCommandWindowBase::PrintSecondaryMessage(const char* text) { Print(VTString(text), Qt::lightGray, false); }

void KDSCommandWindowBase::PrintWarning(const char* text) { Print(VTString(text), Qt::darkRed, false); }

void KDSCommandWindowBase::PrintError(const char* text) { Print(VTString(text), Qt::red, true); }

// --- the command line ------------------------------------------------------------------

void KDSCommandWindowBase::GetCommandLine(VTString& text, bool keepPrompt) {
    QTextCursor cursor(document());
    // qMin keeps the position inside the document, whose characterCount includes one trailing
    // paragraph separator.
    cursor.setPosition(qMin(m_iPromptEnd, document()->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QString line = cursor.selectedText();
    // selectedText marks block breaks with U+2029.
    line.replace(QChar(0x2029), QChar('\n'));
    if (!keepPrompt) {
        // The first copy of the prompt text anywhere in the line is removed: with prompt "> ", the
        // line "a > b" becomes "a b".
        const int at = line.indexOf(ToQString(m_prompt));
        if (at >= 0) line.remove(at, ToQString(m_prompt).size());
    }
    text = KDSQStringToVTString(line.trimmed());
}

void KDSCommandWindowBase::SetCommandLine(const VTString& text) {
    QTextCursor cursor(document());
    // The whole command line after the prompt is replaced with plain black text, and the cursor is
    // left at its end.
    cursor.setPosition(qMin(m_iPromptEnd, document()->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(Qt::black);
    format.setFontWeight(QFont::Normal);
    cursor.insertText(ToQString(text), format);
    setTextCursor(cursor);
}

// Takes effect at the next ShowPrompt; the prompt already shown and m_iPromptEnd stay as they are.
void KDSCommandWindowBase::SetPrompt(const VTString& text) { m_prompt = text; }

int KDSCommandWindowBase::GetCursorPosition() { return textCursor().position(); }

bool KDSCommandWindowBase::IsCursorAtEnd() { return textCursor().atEnd(); }

void KDSCommandWindowBase::MoveCursorToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

bool KDSCommandWindowBase::ExecuteLine(VTString text) {
    if (!m_pCommandHandler) return false;
    // A blank argument means the typed command line; false when there is no handler or nothing to
    // run.
    if (text.IsBlank()) GetCommandLine(text, false);
    if (text.IsBlank()) return false;
    DeleteLastLine();
    // The echo and the new prompt come before the handler runs, so whatever it prints lands above
    // the new prompt.
    AppendColoured(text, Qt::blue);
    ShowPrompt(false);
    m_pCommandHandler->ExecuteCommand(text);
    MoveCursorToEnd();
    AddToHistory(text);
    return true;
}

// --- history -------------------------------------------------------------------------

void KDSCommandWindowBase::AddToHistory(const VTString& text) {
    if (text.IsBlank()) return;
    // At capacity the oldest line is dropped; the position then moves past the newest line, so the
    // next Up shows the newest.
    if (m_history.GetNumItems() >= m_iHistoryCapacity) m_history.Remove(0, 1);
    m_history.Set(m_history.GetNumItems(), text);
    m_iHistoryPosition = m_history.GetNumItems();
}

void KDSCommandWindowBase::StepHistory(int direction) {
    const int count = m_history.GetNumItems();
    if (count == 0 || direction == 0) return;
    m_iHistoryPosition += direction < 0 ? -1 : 1;
    if (m_iHistoryPosition < 0) m_iHistoryPosition = 0;
    if (m_iHistoryPosition < count) {
        SetCommandLine(m_history[m_iHistoryPosition]);
    } else {
        m_iHistoryPosition = count;
        SetCommandLine(VTString(""));
    }
}

// --- keys -------------------------------------------------------------------------------

void KDSCommandWindowBase::keyPressEvent(QKeyEvent* event) {
    // Keys that would move the cursor or edit before the prompt end are dropped or redirected
    // here.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Backspace:
            if (!textCursor().hasSelection()) {
                // Without a selection, a Backspace at the prompt end would eat into the prompt.
                if (GetCursorPosition() <= m_iPromptEnd) return;
                // Ctrl+Backspace deletes back to the start of the word, which
                // after nothing but blanks is the prompt's: the word is
                // selected first and cut to the command line like any
                // selection.
                if (event->matches(QKeySequence::DeleteStartOfWord)) {
                    QTextCursor cursor = textCursor();
                    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
                    setTextCursor(cursor);
                }
            }
            // A selection that reaches into the output is cut back to its command-line part; one
            // lying wholly in the output is not deleted.
            if (!KeepEditOnCommandLine()) return;
            QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Left:
            // Left stops at the prompt end; Home is swallowed below because it would move before
            // the prompt.
            if (GetCursorPosition() <= m_iPromptEnd) return;
            QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: ExecuteLine(VTString("")); return;
        case Qt::Key_Home: return;
        case Qt::Key_Up: StepHistory(-1); return;
        case Qt::Key_Down: StepHistory(1); return;
        default: break;
    }
    // Ctrl combined with Alt is not taken as a shortcut and falls through as typed text.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        switch (event->key()) {
            case Qt::Key_A: slotSelectAll(); return;
            case Qt::Key_C: slotCopy(); return;
            case Qt::Key_V: slotPaste(); return;
            default:
                // Not the console's: Qt passes it on to the parents.
                event->ignore();
                return;
        }
    }
    // Delete and the other cut key (Shift+Delete) act on the command line's
    // part of a selection, or on nothing; typed text goes to the command
    // line (pastes by key reach insertFromMimeData).
    if (event->key() == Qt::Key_Delete || event->matches(QKeySequence::Cut)) {
        if (!KeepEditOnCommandLine()) return;
    } else if (!event->text().isEmpty()) {
        // The result is ignored here: typing over a selection in the output moves the cursor to
        // the end, and the text is appended there.
        KeepEditOnCommandLine();
    }
    QTextEdit::keyPressEvent(event);
}

bool KDSCommandWindowBase::KeepEditOnCommandLine() {
    QTextCursor cursor = textCursor();
    const int promptEnd = qMin(m_iPromptEnd, document()->characterCount() - 1);
    if (cursor.selectionStart() >= promptEnd) return true;
    const bool hadSelection = cursor.hasSelection();
    if (hadSelection && cursor.selectionEnd() > promptEnd) {
        // The cursor stays at its end of the selection.
        const int end = cursor.selectionEnd();
        const bool cursorAtEnd = cursor.position() == end;
        // The anchor is set first and the position second, so the cursor keeps the side of the
        // selection it was on.
        cursor.setPosition(cursorAtEnd ? promptEnd : end);
        cursor.setPosition(cursorAtEnd ? end : promptEnd, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        return true;
    }
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    return !hadSelection;
}

void KDSCommandWindowBase::insertFromMimeData(const QMimeData* source) {
    // Pasted text goes to the command line, as typed text does.
    KeepEditOnCommandLine();
    QTextEdit::insertFromMimeData(source);
}

void KDSCommandWindowBase::inputMethodEvent(QInputMethodEvent* event) {
    // Input-method text, whether still being composed or committed, is kept to the command line
    // like typed keys.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) KeepEditOnCommandLine();
    QTextEdit::inputMethodEvent(event);
}

void KDSCommandWindowBase::mouseMoveEvent(QMouseEvent* event) {
    // The text edit offers to move a dragged selection only while it is
    // editable, and a move takes the dragged text away once dropped (here
    // or in another window): while a drag from a selection that reaches
    // into the output may start, it is read-only.
    const QTextCursor cursor = textCursor();
    m_bCopyOnlyDrag = (event->buttons() & Qt::LeftButton) && cursor.hasSelection() &&
                      cursor.selectionStart() < m_iPromptEnd && !isReadOnly();
    if (m_bCopyOnlyDrag) setReadOnly(true);
    QTextEdit::mouseMoveEvent(event);
    if (m_bCopyOnlyDrag) setReadOnly(false);
    m_bCopyOnlyDrag = false;
}

void KDSCommandWindowBase::dragEnterEvent(QDragEnterEvent* event) {
    // The copy drag from here may still drop onto the command line.
    if (m_bCopyOnlyDrag) {
        // Once the flag is cleared, mouseMoveEvent leaves the read-only state alone when the drag
        // ends.
        m_bCopyOnlyDrag = false;
        setReadOnly(false);
    }
    QTextEdit::dragEnterEvent(event);
}

// --- completion -------------------------------------------------------------------------

void KDSCommandWindowBase::CompleteCommand(QKeyEvent* event) {
    (void)event;
    // A result of -1 puts back the line as read (trimmed, without the prompt). Any other result
    // writes the completion followed by the handler's parameters, or by one blank when the result
    // names a command; other negative results write the completion alone.
    if (!m_pCommandHandler) return;
    VTString line;
    GetCommandLine(line, false);
    if (line.IsBlank()) return;
    VTString completion, parameters;
    const int result = m_pCommandHandler->Complete(line, completion, &parameters);
    if (result == -1) {
        SetCommandLine(line);
        return;
    }
    VTString newLine = completion;
    if (!parameters.IsBlank()) {
        newLine += " ";
        newLine += parameters;
    } else if (result >= 0) {
        newLine += " ";
    }
    SetCommandLine(newLine);
}

// --- clipboard and context menu --------------------------------------------------------

void KDSCommandWindowBase::PrepareForPaste() {
    // The paste goes to the end of the command line in black and normal weight, not into a
    // selection or the last output colour.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    setTextColor(Qt::black);
    setFontWeight(QFont::Normal);
}

// Splits at '\n', trims each piece and keeps the non-blank ones, so "a\r\n\n b " gives "a" and
// "b"; false for a blank clipboard.
bool KDSCommandWindowBase::GetClipboardLines(std::list<VTString>& lines) {
    lines.clear();
    QString text = QApplication::clipboard()->text();
    if (text.trimmed().isEmpty()) return false;
    text += QChar('\n');
    const QStringList pieces = text.split(QChar('\n'));
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) lines.push_back(KDSQStringToVTString(trimmed));
    }
    return !lines.empty();
}

void KDSCommandWindowBase::slotSelectAll() { selectAll(); }

void KDSCommandWindowBase::slotCopy() { copy(); }

void KDSCommandWindowBase::slotPaste() {
    PrepareForPaste();
    paste();
}

void KDSCommandWindowBase::slotPasteAndExecute() {
    PrepareForPaste();
    std::list<VTString> lines;
    if (!GetClipboardLines(lines)) return;
    // Each line runs as its own command, in order, and is echoed and stored in the history; any
    // text typed on the command line is lost when the first line is echoed.
    for (const VTString& line : lines) ExecuteLine(line);
}

void KDSCommandWindowBase::slotClear() {
    // The history is kept; the new prompt resets m_iPromptEnd.
    clear();
    ShowPrompt(false);
}

void KDSCommandWindowBase::slotDisabled() {
    // A toggle: while it is on, Print and AppendColoured drop their text and the window is
    // read-only, but prompts are still written.
    m_bOutputDisabled = !m_bOutputDisabled;
    setReadOnly(m_bOutputDisabled);
}

QMenu* KDSCommandWindowBase::CreateContextMenu() {
    QMenu* menu = new QMenu(this);
    // Copy needs a selection, the two pastes need clipboard text, and Select All and Clear need
    // some text; the caller owns the returned menu.
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    const bool hasText = !document()->isEmpty();
    QAction* copyAction = menu->addAction(tr("&Copy"), this, SLOT(slotCopy()), QKeySequence(tr("Ctrl+C")));
    copyAction->setEnabled(textCursor().hasSelection());
    QAction* pasteAction = menu->addAction(tr("&Paste"), this, SLOT(slotPaste()), QKeySequence(tr("Ctrl+V")));
    pasteAction->setEnabled(clipboardText);
    QAction* pasteExecute = menu->addAction(tr("&Paste (and execute)"), this, SLOT(slotPasteAndExecute()));
    pasteExecute->setEnabled(clipboardText);
    menu->addSeparator();
    QAction* selectAllAction =
        menu->addAction(tr("Select &All"), this, SLOT(slotSelectAll()), QKeySequence(tr("Ctrl+A")));
    selectAllAction->setEnabled(hasText);
    QAction* clearAction = menu->addAction(tr("C&lear"), this, SLOT(slotClear()));
    clearAction->setEnabled(hasText);
    menu->addSeparator();
    QAction* disabled = menu->addAction(tr("&Disabled"), this, SLOT(slotDisabled()));
    disabled->setCheckable(true);
    disabled->setChecked(m_bOutputDisabled);
    return menu;
}

void KDSCommandWindowBase::slotShowContextMenu(const QPoint& point) {
    QMenu* menu = CreateContextMenu();
    // exec blocks until the menu closes, so the menu can be deleted right after.
    menu->exec(mapToGlobal(point));
    delete menu;
}
