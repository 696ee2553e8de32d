// The command window of the main window's "Command Window" dock: the console
// of KDSCommandWindowBase with '?' listing the commands that match the
// command line, Tab completing it and the status bar showing the syntax of
// the command being typed.
#pragma once

#include "KDSCommandWindowBase.h"

class VTCommandItem;

class KDSCommandWindow : public KDSCommandWindowBase {
    Q_OBJECT

public:
    KDSCommandWindow(VTCommandHandlerBase* commandHandler, QWidget* parent);
    ~KDSCommandWindow() override;

    // '?': the matching commands in magenta, then the prompt with the command
    // line put back.
    void ListMatches();
    // The syntax of the command the command line names; empty for none.
    VTString GetSyntaxHint();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "<keyword> <syntax> --- <description>"; empty for no item.
VTString KDSFormatCommandHint(const VTCommandItem* item);
