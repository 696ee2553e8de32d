// The main window. So far a bare window with its plot manager; it registers
// itself as the program's main window while it exists.
#pragma once

#include <QMainWindow>

#include "KDSPlotManager.h"

class KDSMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit KDSMainWindow(QWidget* parent = nullptr);
    ~KDSMainWindow() override;

    KDSPlotManager& GetPlotManager() { return m_plotManager; }
    // Runs the refresh of every toolbar action (none exist yet).
    void RefreshAllToolbarActions();

private:
    KDSPlotManager m_plotManager;
};

// The program's main window; null when none exists.
KDSMainWindow* KDSGetMainWindow();
