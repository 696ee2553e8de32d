#include "KDSPlotManager.h"

#include "KDSMainWindow.h"
#include "KDSSettings.h"

KDSPlotManager::KDSPlotManager(KDSMainWindow* mainWindow)
    : m_pMainWindow(mainWindow), m_defaultFloatingPlotSize(400, 300) {
    KDSSettings settings;
    const int width = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotWidth", 400);
    const int height = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotHeight", 300);
    if (width > 0 && height > 0) m_defaultFloatingPlotSize = QSize(width, height);
}

KDSPlotManager::~KDSPlotManager() {}

void KDSPlotManager::CreateMasterHistoryPlotDock() {
    KDSMainWindow* mainWindow = m_pMainWindow;
    if (!mainWindow) return;
    QDockWidget* dock = new QDockWidget(QStringLiteral("Master History Plot"), mainWindow);
    dock->setObjectName(QStringLiteral("dockMasterHistoryPlot"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    KDSHistoryPlot* plot = new KDSHistoryPlot(dock);
    dock->setWidget(plot);
    mainWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
    m_pMasterHistoryPlotDock = dock;
    m_pMasterHistoryPlot = plot;
    m_pCurrentHistoryPlot = plot;
}
