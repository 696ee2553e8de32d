/*
 * Adds two keys to the console: '?' lists the commands matching the command line, and Tab
 * completes the line. After every key, the status bar shows the syntax hint for the command being
 * typed. All three read the command line without its prompt and ask the command handler:
 * FindMatches builds the list, and Complete picks the command for the hint.
 */
#include "KDSCommandWindow.h"

#include <QKeyEvent>
#include <QTextCursor>

#include "KDSGUIServices.h"
#include "VTOCommandHandler.h"
#include "VTOCommandItem.h"

VTString KDSFormatCommandHint(const VTCommandItem* item) {
    if (!item) return VTString("");
    return VTStringFormat("%s %s --- %s", item->GetKeyword().GetStr(), item->GetSyntax().GetStr(),
                          item->GetDescription().GetStr());
}

KDSCommandWindow::KDSCommandWindow(VTCommandHandlerBase* commandHandler, QWidget* parent)
    : KDSCommandWindowBase(commandHandler, parent) {}

KDSCommandWindow::~KDSCommandWindow() {}

void KDSCommandWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Question)
        ListMatches();
    else if (event->key() == Qt::Key_Tab)
        CompleteCommand(event);
    else
        KDSCommandWindowBase::keyPressEvent(event);
    // This runs after every key, '?' and Tab included, so the hint follows each edit; the hint is
    // empty while the line names no single command.
    KDSGUIServices::ShowStatusMessage(KDSGetGUIServices(), GetSyntaxHint());
}

void KDSCommandWindow::ListMatches() {
    if (!m_pCommandHandler) return;
    VTString line;
    GetCommandLine(line, false);
    // The typed line is taken out before the list is appended and put back after the new prompt,
    // so the list sits above the line being edited.
    DeleteLastLine();
    VTIntStringArrayPair candidates;
    m_pCommandHandler->FindMatches(line, candidates);
    if (candidates.GetNumItems() == 0) {
        AppendColoured(VTString("No matching commands."), Qt::magenta);
    } else {
        AppendColoured(VTString("Matching commands:"), Qt::magenta);
        for (int i = 0; i < candidates.GetNumItems(); ++i) {
            const int index = candidates.GetID(i);
            // A negative ID stands for a keyword that only leads on to sub commands; it has no
            // item, so only its text is shown.
            if (index < 0) {
                AppendColoured(VTStringFormat("%s   HAS SUB COMMANDS", candidates.GetText(i).GetStr()), Qt::magenta);
                continue;
            }
            const VTCommandItem* item = m_pCommandHandler->GetItem(index);
            if (item) AppendColoured(KDSFormatCommandHint(item), Qt::magenta);
        }
    }
    ShowPrompt(false);
    SetCommandLine(line);
}

VTString KDSCommandWindow::GetSyntaxHint() {
    if (!m_pCommandHandler) return VTString("");
    VTString line;
    GetCommandLine(line, false);
    VTString completion;
    const int result = m_pCommandHandler->Complete(line, completion, nullptr);
    // A negative result means no single command was found, so there is no hint.
    if (result < 0) return VTString("");
    return KDSFormatCommandHint(m_pCommandHandler->GetItem(result));
}
