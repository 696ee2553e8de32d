// The plot manager of the main window. So far it keeps the default size of
// new floating plots (400 x 300 unless the settings hold a width and a
// height that are both above 0) and makes the dock of the master history
// plot.
#pragma once

#include <QPointer>
#include <QSize>

#include "KDSHistoryPlot.h"
#include <QDockWidget>

class KDSHistoryPlot;
class KDSMainWindow;
class QDockWidget;

class KDSPlotManager {
public:
    // Reads the default floating-plot size from the settings.
    explicit KDSPlotManager(KDSMainWindow* mainWindow);
    ~KDSPlotManager();
    KDSPlotManager(const KDSPlotManager&) = delete;
    KDSPlotManager& operator=(const KDSPlotManager&) = delete;

    QSize GetDefaultFloatingPlotSize() const { return m_defaultFloatingPlotSize; }
    void SetDefaultFloatingPlotSize(const QSize& size) { m_defaultFloatingPlotSize = size; }

    // The dock "Master History Plot" ("dockMasterHistoryPlot", left and
    // right) in the main window's left area, holding a new history plot,
    // which becomes the master and the current history plot.
    void CreateMasterHistoryPlotDock();
    KDSHistoryPlot* GetMasterHistoryPlot() const { return m_pMasterHistoryPlot; }
    KDSHistoryPlot* GetCurrentHistoryPlot() const { return m_pCurrentHistoryPlot; }
    QDockWidget* GetMasterHistoryPlotDock() const { return m_pMasterHistoryPlotDock; }

private:
    QPointer<KDSMainWindow> m_pMainWindow;
    QPointer<KDSHistoryPlot> m_pMasterHistoryPlot;
    QPointer<KDSHistoryPlot> m_pCurrentHistoryPlot;
    QPointer<QDockWidget> m_pMasterHistoryPlotDock;
    QSize m_defaultFloatingPlotSize;
};
