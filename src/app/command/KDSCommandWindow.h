// The command window: the command line and its output, in the "Command
// Window" dock. So far an empty widget that logs its making (KDSStandInLog).
#pragma once

#include <QWidget>

class KDSCommandHandler;

class KDSCommandWindow : public QWidget {
    Q_OBJECT

public:
    KDSCommandWindow(KDSCommandHandler* commandHandler, QWidget* parent);
    ~KDSCommandWindow() override;

    KDSCommandHandler* GetCommandHandler() const { return m_pCommandHandler; }

private:
    KDSCommandHandler* m_pCommandHandler;
};
