// The console in which command lines are typed and every message of the
// program appears. Its last paragraph always holds the prompt ("> ") and the
// line being typed; everything above is output. Return runs the line through
// the command handler, Up and Down walk a history of 100 lines. Messages
// arrive in colours by kind: information dark green, secondary information
// light grey, warnings dark red, errors red and bold; executed lines are
// echoed in blue. It is the GUI services' output once the main window
// installs it.
//
// Nothing before the prompt end is ever edited: every road that changes the
// text -- keys, cut, paste, a drop, the input method -- first cuts the
// selection to its part on the command line (KeepEditOnCommandLine), and a
// drag of a selection that reaches into the output only copies it.
#pragma once

#include <QColor>
#include <QTextEdit>
#include <list>

#include "KDSGUIServices.h"
#include "VTOArray.h"
#include "VTOString.h"

class QDragEnterEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPoint;
class VTCommandHandlerBase;

class KDSCommandWindowBase : public QTextEdit, public KDSGUIServices::Output {
    Q_OBJECT

public:
    KDSCommandWindowBase(VTCommandHandlerBase* commandHandler, QWidget* parent);
    ~KDSCommandWindowBase() override;

    // The text after the prompt, trimmed; unless `keepPrompt`, the first
    // occurrence of the prompt text in it is removed (a pasted console line).
    virtual void GetCommandLine(VTString& text, bool keepPrompt = false);
    // Tab: completes the command words of the command line.
    virtual void CompleteCommand(QKeyEvent* event);
    virtual void ShowPrompt(bool newLineFirst = false);
    // Appends the text as a paragraph in the colour, leaving the prompt alone.
    virtual void AppendColoured(const VTString& text, const QColor& colour);
    virtual void SetCommandLine(const VTString& text);
    virtual void SetPrompt(const VTString& text);
    // Echoes, executes and remembers the line; a blank text means the
    // command line. False without a handler or with nothing to execute.
    virtual bool ExecuteLine(VTString text);
    // The clipboard text split into trimmed non-blank lines; false for none.
    virtual bool GetClipboardLines(std::list<VTString>& lines);
    virtual int GetCursorPosition();
    virtual bool IsCursorAtEnd();
    virtual void MoveCursorToEnd();
    // A message above the prompt (the line being typed is lost); nothing
    // while output is disabled.
    virtual void Print(const VTString& text, const QColor& colour, bool bold);
    virtual void RestorePrompt();
    virtual void AddToHistory(const VTString& text);
    virtual void StepHistory(int direction);
    virtual void PrepareForPaste();

    // The GUI services' output.
    void PrintMessage(const char* text) override;
    void PrintSecondaryMessage(const char* text) override;
    void PrintWarning(const char* text) override;
    void PrintError(const char* text) override;
    // Removes the last paragraph with the paragraph break before it.
    void DeleteLastLine();

    VTCommandHandlerBase* GetCommandHandler() const { return m_pCommandHandler; }
    const VTStringArray& GetHistory() const { return m_history; }
    int GetHistoryPosition() const { return m_iHistoryPosition; }
    const VTString& GetPrompt() const { return m_prompt; }
    int GetPromptEnd() const { return m_iPromptEnd; }
    bool IsOutputDisabled() const { return m_bOutputDisabled; }

public slots:
    virtual void slotShowContextMenu(const QPoint& point);
    virtual void slotSelectAll();
    virtual void slotCopy();
    virtual void slotPaste();
    virtual void slotPasteAndExecute();
    virtual void slotClear();
    virtual void slotDisabled();

    // The context menu with its entries and their states (the caller owns it).
    QMenu* CreateContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Paste (any key or menu), the X11 selection's middle-click paste and
    // drops land on the command line.
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // A drag started from a selection that reaches into the output offers
    // only a copy, here and to other windows.
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Before an edit: the selection keeps only its part after the prompt
    // end; a cursor before the prompt end, or a selection wholly before it,
    // goes to the end of the command line. False when the selection lay
    // wholly before the prompt end: a deleting key then has nothing to do.
    bool KeepEditOnCommandLine();
    // A new paragraph (or the first one of an empty document) in the format.
    void AppendParagraph(const QString& text, const QColor& colour, bool bold);

    VTStringArray m_history;
    int m_iHistoryCapacity;
    int m_iHistoryPosition;
    VTString m_prompt;
    int m_iPromptEnd;
    bool m_bOutputDisabled;
    VTCommandHandlerBase* m_pCommandHandler;

private:
    // Set while a mouse move that may start a drag from a selection reaching
    // into the output is handled read-only, until the drag enters the window
    // again (a copy may drop onto the command line).
    bool m_bCopyOnlyDrag;
};
