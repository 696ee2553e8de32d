// The text editor's help with input files of the analysis program: command
// lookup by line, completion, the browser, syntax comments, tooltips, and
// picked and listed IDs in fixed-width columns.
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "KDSCommandBrowser.h"
#include "KDSCommandTableManager.h"
#include "KDSFrameSet.h"
#include "KDSPelarCommandTable.h"
#include "KDSTextEditor.h"
#include "KDSTypeNPickItem.h"

namespace {

// The VTString's bytes are read as Latin-1, one character per byte.
QString Latin1(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

VTString ToVTString(const QString& text) {
    // Qt's toLatin1 turns characters outside Latin-1 into '?', so the VTString gets one byte per
    // character.
    const QByteArray bytes = text.toLatin1();
    VTString result;
    result.Set(bytes.constData(), bytes.size());
    return result;
}

// Only these four characters count; other Unicode spaces are kept as text.
bool IsWhiteSpace(QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only the end is trimmed and leading indentation stays, so "  A \t" becomes "  A".
QString WithoutTrailingWhiteSpace(const QString& text) {
    int length = text.length();
    while (length > 0 && IsWhiteSpace(text.at(length - 1))) --length;
    return text.left(length);
}

// True for an empty line and for one made only of the four white-space characters.
bool IsBlank(const QString& text) { return WithoutTrailingWhiteSpace(text).isEmpty(); }

// The ID right-aligned in the width.
QString Field(int id, int width) { return QString("%1").arg(id, width); }

}  // namespace

// --- lines and commands -------------------------------------------------------------

const VTCommandItem* KDSTextEditor::FindCommand(const VTString& text, bool acceptIncomplete) const {
    // Without a command table no text names a command.
    if (!m_pCommandTable) return nullptr;
    VTString upper = text.Upper();
    // Keywords are compared in upper case, using at most the first 8 characters of the first word.
    const VTString word = upper.GetFirstWord().Left(8);
    const int index = m_pCommandTable->Lookup(word, nullptr);
    if (index < 0) {
        // Of the failed lookups, only an ambiguous prefix with acceptIncomplete falls through to
        // the candidate search; every other failure gives null.
        if (index != VT_CMD_AMBIGUOUS || !acceptIncomplete) return nullptr;
        VTIntStringArrayPair candidates;
        m_pCommandTable->FindByKeyword(word, candidates, false);
        // The first candidate is taken, whichever keyword it has.
        return candidates.GetNumItems() > 0 ? m_pCommandTable->GetItem(candidates.GetID(0)) : nullptr;
    }
    const VTCommandItem* item = m_pCommandTable->GetItem(index);
    // The whole given text, not just its first word, must be at least as long as the keyword: with
    // keyword "NODE", "NOD" gives null.
    return item && text.GetLength() >= item->GetKeyword().GetLength() ? item : nullptr;
}

bool KDSTextEditor::HasCommentCharacter(const QString& line) const {
    // A character of m_commentCharacters anywhere in the line counts, so this also finds inline
    // comments.
    const QString characters = Latin1(m_commentCharacters);
    for (const QChar c : line)
        if (characters.contains(c)) return true;
    return false;
}

bool KDSTextEditor::IsCommentLine(int n) const {
    // A negative line is never a comment line, so callers can pass start - 1 for the first line.
    if (n < 0) return false;
    const QString line = LineAt(n);
    // Only the first character decides, so a line with a later comment character is still a
    // command line.
    return !line.isEmpty() && HasCommentCharacter(line.left(1));
}

const VTCommandItem* KDSTextEditor::CommandAtLine(int n) const {
    // Blank and comment lines carry no command; an ambiguous first word is accepted.
    if (IsBlank(LineAt(n)) || IsCommentLine(n)) return nullptr;
    VTString line = GetLineText(n);
    return FindCommand(line.GetFirstWord(), true);
}

int KDSTextEditor::FindCommandStart(int n) const {
    // Walks upward from n, clamped to the last line. Crossing a blank or comment line gives -1, so
    // a command's parameters run on only until the next blank, comment or command line.
    for (int i = std::min(n, GetNumLines() - 1); i >= 0; --i) {
        if (IsCommentLine(i) || IsBlank(LineAt(i))) return -1;
        if (FindCommand(GetLineText(i), true)) return i;
    }
    return -1;
}

int KDSTextEditor::FindCommandEnd(int n) const {
    // Gives -1 when no command starts above n, so the end always belongs to a command that exists.
    if (n < 0 || n >= GetNumLines() || FindCommandStart(n) < 0) return -1;
    int end = n;
    // The end grows over continuation lines and stops before the next blank, comment or command
    // line.
    for (int i = n + 1; i < GetNumLines(); ++i) {
        if (IsCommentLine(i) || IsBlank(LineAt(i)) || FindCommand(GetLineText(i), true)) break;
        end = i;
    }
    return end;
}

int KDSTextEditor::FindBlockStart(int n) const {
    const VTCommandItem* item = CommandAtLine(n);
    if (!item) return -1;
    while (n > 0 && CommandAtLine(n - 1) == item) --n;
    return n;
}

bool KDSTextEditor::HasHelpHeader(int n) const {
    const int start = FindBlockStart(n);
    // A comment line directly above the block counts as its help header.
    return start >= 0 && IsCommentLine(start - 1);
}

// --- syntax comments and the command word --------------------------------------------

VTString KDSTextEditor::CommentBlock(const VTString& text, char fill, int width) const {
    // A quote and then width - 1 fill characters: width 4 with ' ' gives a quote and three spaces,
    // and a width of 0 or 1 gives the quote alone.
    VTString prefix("'");
    for (int i = 1; i < width; ++i) prefix += fill;
    VTString body = text;
    // Trailing white space is cut so that no empty comment lines end the block.
    body.TrimRight();
    VTString result;
    VTString lines = body;
    bool found = true;
    // Each '\n'-separated piece becomes one prefixed line ending in "\r\n". The line is written
    // before found is tested, so the last piece is written too and at least one line results.
    for (VTString line = lines.GetFirstToken('\n', &found);; line = lines.GetNextToken('\n', &found)) {
        result += prefix;
        result += line;
        result += "\r\n";
        if (!found) break;
    }
    return result;
}

bool KDSTextEditor::InsertCommandHelp(const VTCommandItem* item, int n) {
    if (!item || item->GetSyntax().IsBlank()) return false;
    const QTextBlock block = m_pTextField->document()->findBlockByNumber(n);
    if (!block.isValid()) return false;
    // Without a catalogue the width is 0, so each line gets only the quote.
    const int width = m_pCatalogue ? m_pCatalogue->GetKeywordWidth() : 0;
    QTextCursor cursor(block);
    // The cursor sits at the block's start, so the comment lines go above line n.
    cursor.insertText(Latin1(CommentBlock(item->GetSyntax(), ' ', width)));
    m_pTextField->viewport()->update();
    return true;
}

bool KDSTextEditor::InsertHelpForCurrent(const VTCommandItem* item) {
    const QTextCursor cursor = m_pTextField->textCursor();
    const int n = cursor.blockNumber();
    const int column = cursor.positionInBlock();
    // The line count is taken before the insertion, so the growth can move the cursor down later.
    const int lines = GetNumLines();
    if (!item) item = CommandAtLine(n);
    if (!item) return false;
    const int start = FindBlockStart(n);
    if (start < 0 || !InsertCommandHelp(item, start)) return false;
    SetCursor(n + GetNumLines() - lines, column);
    return true;
}

void KDSTextEditor::SetLineToCommand(const VTString& keyword, int n) {
    // The whole line is replaced by the keyword and a space, so any parameters on it are lost.
    SetLineText(keyword + " ", n);
    SetCursor(n, keyword.GetLength() + 1);
}

void KDSTextEditor::SlotInsertCommand(VTint id) {
    const int n = CursorLine();
    const VTCommandItem* chosen = m_pCommandTable ? m_pCommandTable->GetItemByID(id) : nullptr;
    const VTCommandItem* own = CommandAtLine(n);
    // A different command rewrites the line and adds its help. Otherwise help is added only when
    // none is there, so the header is never added twice.
    if (chosen && chosen != own) {
        SetLineToCommand(chosen->GetKeyword(), n);
        InsertHelpForCurrent(chosen);
    } else if (!HasHelpHeader(n)) {
        InsertHelpForCurrent(chosen ? chosen : own);
    }
}

bool KDSTextEditor::CompleteCommand() {
    if (!m_pCommandTable) return false;
    const int n = CursorLine();
    VTString line = GetLineText(n);
    const VTString word = line.GetFirstWord().Upper();
    VTString completion;
    // A non-negative index means the prefix names one command.
    const int index = m_pCommandTable->Complete(word, completion, nullptr, false);
    VTString keyword;
    if (index >= 0) {
        keyword = m_pCommandTable->GetItem(index)->GetKeyword();
    } else if (index == VT_CMD_AMBIGUOUS) {
        VTIntStringArrayPair candidates;
        m_pCommandTable->FindByKeyword(word, candidates, false);
        if (candidates.GetNumItems() == 0) return false;
        std::vector<VTString> keywords;
        for (int i = 0; i < candidates.GetNumItems(); ++i) keywords.push_back(candidates.GetText(i));
        // Sorting puts the least and the greatest keyword at the two ends, so equal ends mean all
        // keywords are equal. "EL" matching ELEM and ELEMLIST completes nothing.
        std::sort(keywords.begin(), keywords.end());
        if (keywords.front().Compare(keywords.back()) != 0) return false;
        keyword = keywords.front();
    } else {
        return false;
    }
    SetLineToCommand(keyword, n);
    return true;
}

bool KDSTextEditor::ShowCommandBrowser() {
    if (!m_pBrowser || !m_pCatalogue || m_pCatalogue->GetNumCategories() == 0) return false;
    // The browser is sized to this editor and placed over it, at the editor's top-left corner on
    // the screen.
    m_pBrowser->resize(size());
    m_pBrowser->move(mapToGlobal(QPoint(0, 0)));
    m_pBrowser->ShowCategories();
    m_pBrowser->show();
    m_pBrowser->setFocus();
    return true;
}

// --- picked and listed IDs -------------------------------------------------------------

bool KDSTextEditor::NextPickField(int* kind, int* count) const {
    const int n = CursorLine();
    // The start, the command and the end describe the command whose lines hold the cursor line.
    const int start = FindCommandStart(n);
    const VTCommandItem* item = start >= 0 ? CommandAtLine(start) : nullptr;
    const int end = FindCommandEnd(n);
    if (!item || end < 0 || !m_pCatalogue) return false;
    VTString joined;
    // The lines are joined with no separator between them.
    for (int i = start; i <= end; ++i) joined += GetLineText(i);
    // The returned word is discarded; only the call's effect on joined is needed before
    // GetRemainder.
    joined.GetFirstWord();
    const VTString parameters = joined.GetRemainder();
    const KDSCommandInfo* info = m_pCatalogue->FindCommandInfo(item->GetID());
    if (!info) return false;
    *kind = info->GetTypeNPick().GetFieldKind(parameters);
    *count = info->GetTypeNPick().GetFieldCount(parameters);
    return true;
}

void KDSTextEditor::InsertPickedItem(KDSFrameSet* frameSet) {
    int kind = 0, count = 0;
    // Nothing happens without a master element or a pick field at the cursor.
    if (!frameSet || !frameSet->HasMasterElement() || !NextPickField(&kind, &count)) return;
    int value = 0;
    switch (kind) {
        case KDSTypeNPickItem::KIND_NODE:
            value = frameSet->GetMasterNodeId();
            break;
        case KDSTypeNPickItem::KIND_ELEMENT:
            value = frameSet->GetMasterElementId();
            break;
        case KDSTypeNPickItem::KIND_ELEMENT_END:
            value = frameSet->GetPickedElementEnd();
            break;
        // Other field kinds take no picked value.
        default:
            return;
    }
    AppendId(value, CursorLine());
}

bool KDSTextEditor::AppendId(int id, int n) {
    const int end = FindCommandEnd(n);
    if (end < 0) return false;
    // The column is measured on the last line of the command, without its trailing white space.
    const QString line = WithoutTrailingWhiteSpace(LineAt(end));
    const int length = line.length();
    const int width = m_iIdFieldWidth;
    // An ID after an inline comment would belong to the comment.
    const bool comment = HasCommentCharacter(line);
    int fieldWidth = width;
    // The first field is widened up to the next multiple of width: with width 8 and length 13, 13
    // % 8 = 5 and the field is 11 wide, so it ends at column 24.
    if (!comment && length % width != 0) fieldWidth = width + (width - length % width);
    const QString formatted = Field(id, fieldWidth) + " ";
    // Room is checked with the plain width. After an inline comment, or without room, the ID goes
    // on a new line inserted after the command's last line.
    if (!comment && length + width <= m_iLineLength) {
        SetLineText(ToVTString(line + formatted), end);
        SetCursor(end, length + formatted.length());
    } else {
        InsertLine(ToVTString(formatted), end + 1);
        SetCursor(end + 1, formatted.length());
    }
    return true;
}

bool KDSTextEditor::AppendIds(const VTIntArray& ids, int n) {
    // An empty list succeeds with no change.
    if (ids.GetNumItems() == 0) return true;
    const int end = FindCommandEnd(n);
    if (end < 0) return false;
    const QString line = WithoutTrailingWhiteSpace(LineAt(end));
    const int used = line.length();
    const int width = m_iIdFieldWidth;
    QString added;
    int next = 0;
    // The IDs start on the next line after an inline comment, which would
    // swallow them.
    if (!HasCommentCharacter(line) && m_iLineLength - used >= width) {
        // pad brings the first field to the column grid: with width 10 and used 23 it is 7, so the
        // field is 17 wide and ends at 40.
        const int pad = used % width == 0 ? 0 : width - used % width;
        added += Field(ids[next++], width + pad);
        if (used + width + pad < m_iLineLength) {
            // The number of further full fields that fit: with line length 80 this is (80 - 10 - 7
            // - 23) / 10 = 4, ending at 80.
            const int more = (m_iLineLength - width - pad - used) / width;
            for (int i = 0; i < more && next < ids.GetNumItems(); ++i) added += Field(ids[next++], width);
        }
    }
    // A newline always follows, so the IDs left over start their own line.
    added += "\n";
    // At least one ID goes on each further line: 80 / 10 gives 8 per line.
    const int perLine = std::max(1, m_iLineLength / width);
    for (int onLine = 0; next < ids.GetNumItems(); ++next) {
        added += Field(ids[next], width);
        if (++onLine == perLine) {
            added += "\n";
            onLine = 0;
        }
    }
    // Trailing newlines are cut, so no empty line is left when every ID fitted, and the text ends
    // in one space.
    added = WithoutTrailingWhiteSpace(added) + " ";
    // The added text, with its newlines, replaces the end line, so that line may become several
    // lines.
    SetLineText(ToVTString(line + added), end);
    return true;
}

bool KDSTextEditor::CanAcceptIds(int count) const {
    int kind = 0, fieldCount = 0;
    if (count <= 0 || !NextPickField(&kind, &fieldCount)) return false;
    // Only element IDs are accepted, and the list must fit the field count unless any count is
    // allowed.
    return kind == KDSTypeNPickItem::KIND_ELEMENT &&
           (fieldCount == KDSTypeNPickItem::ANY_COUNT || fieldCount >= count);
}

void KDSTextEditor::AddIds(const VTIntArray& ids) {
    if (ids.GetNumItems() > 0 && CanAcceptIds(ids.GetNumItems())) AppendIds(ids, CursorLine());
}

// --- events ------------------------------------------------------------------------------

bool KDSTextEditor::event(QEvent* event) {
    // Events other than tooltips get the base handling.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const QHelpEvent* help = static_cast<QHelpEvent*>(event);
    // The help position is in this widget's coordinates and is mapped into the text field's
    // viewport.
    QTextCursor cursor = m_pTextField->cursorForPosition(m_pTextField->viewport()->mapFrom(this, help->pos()));
    cursor.select(QTextCursor::WordUnderCursor);
    const QString word = cursor.selectedText();
    const VTCommandItem* item = word.isEmpty() ? nullptr : FindCommand(ToVTString(word), true);
    // Returning true with the tooltip hidden keeps a stale tip from staying up over a word that is
    // not a command.
    if (!item) {
        QToolTip::hideText();
        return true;
    }
    // The texts are escaped: a syntax such as "<node>" is text, not a tag.
    const QString tip = QString("<table><tr><td><b><pre>%1</pre></b></td><td><font color=\"#0000FF\"><pre>%2</pre>"
                                "</font></td><td><pre>%3</pre></td></tr></table>")
                            .arg(Latin1(item->GetDescription()).toHtmlEscaped(),
                                 Latin1(item->GetKeyword()).toHtmlEscaped(), Latin1(item->GetSyntax()).toHtmlEscaped());
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

bool KDSTextEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the text field are handled; everything else goes to the base filter.
    if (watched != m_pTextField || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const QKeyEvent* key = static_cast<QKeyEvent*>(event);
    // Modifiers are masked to these four, so a key on the keypad still matches the shortcuts.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                                Qt::AltModifier | Qt::MetaModifier);
    if (key->key() == Qt::Key_Space && modifiers == Qt::ControlModifier) {
        CompleteCommand();
        // Each handled shortcut returns true, so the key does not reach the text field and no
        // space or character is typed.
        return true;
    }
    if (key->key() == Qt::Key_Space && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ShowCommandBrowser();
        return true;
    }
    if (key->key() == Qt::Key_S && modifiers == Qt::ControlModifier) {
        // The manager's slot saves the page; the editor does not save itself here.
        emit SaveContents(this);
        return true;
    }
    if (key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        InsertHelpForCurrent(nullptr);
        return true;
    }
    if (key->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        ShowCommandBrowser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
