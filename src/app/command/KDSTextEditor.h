// The plain-text editing widget of the program: a page of the text editor
// window and the file pages of the analysis run dialogs. It edits one file in
// a fixed-pitch font with the command highlighter, loads and saves files
// (Latin-1 bytes both ways), asks before changes are lost, and helps to write
// input files for the analysis program with its command catalogue:
//
// - Ctrl+Space completes the command word of the cursor line;
// - F2 or Ctrl+Shift+Space opens the command browser, whose choice replaces
//   the cursor line;
// - F1 writes the command's parameter syntax as comment lines above it;
// - a tooltip explains the command word under the mouse;
// - node and element IDs picked in the 3D view, or the IDs of all visible
//   elements, are appended to the command under the cursor in fixed-width
//   columns, when its pick template expects them next.
//
// Lines (blocks of the text field) are numbered from 0. A comment line starts
// with one of "#!'*%"; a command line is one whose first word is a catalogue
// command; a command is a command line with the continuation lines below it;
// a block is a run of command lines of the same command.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOString.h"

class QPlainTextEdit;
class KDSCommandBrowser;
class KDSCommandTableManager;
class KDSFrameSet;
class KDSPelarCommandTable;
class KDSSyntaxHighlighter;
class VTCommandItem;

class KDSTextEditor : public QWidget {
    Q_OBJECT

public:
    // File types: a model file is saved with the model-file filter and gets
    // ".fem" when its name has no extension.
    enum { FILE_TYPE_TEXT = 0, FILE_TYPE_MODEL = 1 };

    // With the application's command catalogue.
    explicit KDSTextEditor(QWidget* parent = nullptr);
    // With the given catalogue (null: none, the editor works without
    // command support).
    KDSTextEditor(QWidget* parent, KDSCommandTableManager* catalogue);
    ~KDSTextEditor() override;

    // --- text and state -------------------------------------------------------

    void SetText(const QString& text);
    // The whole text, lines ended by line feeds.
    QString GetText() const;
    void SetEditorFont(const QFont& font);
    QFont GetEditorFont() const;
    void SetFocusToText();
    bool IsModified() const;
    void SetModified(bool modified);
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    int GetFileType() const { return m_iFileType; }
    void SetFileType(int type) { m_iFileType = type; }
    QPlainTextEdit* GetTextField() const { return m_pTextField; }
    KDSCommandBrowser* GetCommandBrowser() const { return m_pBrowser; }

    // "Courier", 8 pt: the font of new pages when no page is shown.
    static QFont GetDefaultFont();
    // The open dialog's filter.
    static QString GetFileFilter();
    // The whole file as 8-bit characters (Latin-1); false when it cannot be
    // opened.
    static bool ReadTextFile(const QString& path, QString& text);

    int GetNumLines() const;
    // Replaces the whole line n by the text (which may hold line breaks);
    // nothing for a line that does not exist.
    virtual void SetLineText(const VTString& text, int n);
    // The text of line n; empty for a line that does not exist.
    virtual VTString GetLineText(int n) const;
    // Nothing for n < 0; below the line count the text and a line break go
    // in front of line n, else a line break and the text go at the end.
    void InsertLine(const VTString& text, int n);
    // The cursor to the column of line n (at most its end).
    void SetCursor(int n, int column);

    // --- files ------------------------------------------------------------------

    // Saves to the file name, or to a name asked with the title when there
    // is none or `saveAs`. False when cancelled or the file cannot be written
    // (reported in a box).
    bool SaveFile(const QString& dialogTitle, bool saveAs);
    // Loads the file, first offering to save a modified text that belongs to
    // another file. False when cancelled, when that save fails (the text
    // stays) or when the file cannot be read (reported in a box).
    bool LoadFile(const QString& path);
    // Asks whether to save a modified text: true for Yes; false for No and
    // Cancel (which sets `cancelled`); false at once when not modified.
    bool AskSave(bool* cancelled);
    // Asks whether to save, then empties the page. False, keeping the text,
    // when the user cancels or the save after Yes fails.
    bool SaveIfConfirmed();

    // --- command assistance -------------------------------------------------------

    // The catalogue command named by the first word of the text (cut to
    // eight characters, upper-cased); with `acceptIncomplete` the first of
    // several that fit. A command found by its full phrase needs a text at
    // least as long as its keyword.
    const VTCommandItem* FindCommand(const VTString& text, bool acceptIncomplete) const;
    // The command of a command line; null for other lines.
    const VTCommandItem* CommandAtLine(int n) const;
    bool IsCommentLine(int n) const;
    // The command line above (or at) n that the line belongs to; -1 when a
    // blank or comment line comes first.
    int FindCommandStart(int n) const;
    // The last continuation line of the command of line n; -1 when the line
    // belongs to no command.
    int FindCommandEnd(int n) const;
    // The first line of the block of command line n; -1 for other lines.
    virtual int FindBlockStart(int n) const;
    // Whether a comment line stands just above the block of command line n.
    virtual bool HasHelpHeader(int n) const;
    // The text as comment lines: each led by "'" and width - 1 fill
    // characters, each ended by CR LF.
    virtual VTString CommentBlock(const VTString& text, char fill, int width) const;
    // Writes the command's syntax as comment lines in front of line n, the
    // text beginning after the keyword column. False for a blank syntax.
    virtual bool InsertCommandHelp(const VTCommandItem* item, int n);
    // The syntax comment above the cursor line's block, for the item or the
    // line's own command; the cursor stays on the same text.
    virtual bool InsertHelpForCurrent(const VTCommandItem* item);
    // Line n becomes the keyword and a blank, the cursor after the blank.
    void SetLineToCommand(const VTString& keyword, int n);
    // Completes the command word of the cursor line (Ctrl+Space); false, the
    // line unchanged, when no single keyword fits.
    virtual bool CompleteCommand();
    // Shows the command browser over the editor (F2); false without
    // categories.
    virtual bool ShowCommandBrowser();

    // Appends the picked node, element or element end of the frame set to
    // the cursor line's command when its template expects that next.
    virtual void InsertPickedItem(KDSFrameSet* frameSet);
    // Appends the ID right-aligned, ending on a column that is a multiple of
    // the field width, to the last line of line n's command, or on a new
    // line when it does not fit or the line holds a comment.
    virtual bool AppendId(int id, int n);
    // Appends the IDs in fields of the field width: the first line filled up
    // to the line length, then eight to a line.
    virtual bool AppendIds(const VTIntArray& ids, int n);
    // Whether the cursor line's command takes a list of `count` element IDs
    // next.
    bool CanAcceptIds(int count) const;
    // Appends the IDs to the cursor line's command when it takes them.
    void AddIds(const VTIntArray& ids);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Ctrl+S: the page asks its owner to save it.
    void SaveContents(KDSTextEditor* editor);
    void modificationChanged(bool modified);

public slots:
    // A command chosen in the browser: it replaces the cursor line unless
    // the line already holds it, and its syntax comment is written.
    void SlotInsertCommand(VTint id);
    void slot_ModificationChanged(bool modified);

private:
    void Build();
    QString LineAt(int n) const;
    int CursorLine() const;
    // The kind and count of the field that comes next in the cursor line's
    // command, from its pick template; false without command or template.
    bool NextPickField(int* kind, int* count) const;
    bool HasCommentCharacter(const QString& line) const;
    // A message box titled with the application's short name; the answer.
    int Ask(const QString& text, bool withCancel);
    void ShowError(const QString& text);

    KDSCommandTableManager* m_pCatalogue;
    KDSPelarCommandTable* m_pCommandTable;
    KDSCommandBrowser* m_pBrowser;
    VTString m_commentCharacters;
    int m_iIdFieldWidth;
    int m_iLineLength;
    QString m_fileName;
    int m_iFileType;
    QPlainTextEdit* m_pTextField;
    KDSSyntaxHighlighter* m_pHighlighter;
};
