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
