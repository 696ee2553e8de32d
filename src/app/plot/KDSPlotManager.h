// The plot manager of the main window. So far it keeps the default size of
// new floating plots: 400 x 300 unless the settings hold a width and a
// height that are both above 0.
#pragma once

#include <QPointer>
#include <QSize>

class KDSMainWindow;

class KDSPlotManager {
public:
    // Reads the default floating-plot size from the settings.
    explicit KDSPlotManager(KDSMainWindow* mainWindow);
    ~KDSPlotManager();
    KDSPlotManager(const KDSPlotManager&) = delete;
    KDSPlotManager& operator=(const KDSPlotManager&) = delete;

    QSize GetDefaultFloatingPlotSize() const { return m_defaultFloatingPlotSize; }
    void SetDefaultFloatingPlotSize(const QSize& size) { m_defaultFloatingPlotSize = size; }

private:
    QPointer<KDSMainWindow> m_pMainWindow;
    QSize m_defaultFloatingPlotSize;
};
