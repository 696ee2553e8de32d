#include "KDSPlotManager.h"

#include "KDSDynamicPlot.h"
#include "KDSMainWindow.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"

void KDSPlotFormatList::SetFormats(const QStringList& names, const QString& current) {
    m_formats.clear();
    for (const QString& name : names) m_formats.append(name.toLower());
    m_current = current.toLower();
}

bool KDSPlotFormatList::IsDefaultImageFormat(const QString& name) {
    const QString lower = name.toLower();
    return lower == "bmp" || lower == "png" || lower == "xbm" || lower == "xpm";
}

KDSPlotManager::KDSPlotManager(KDSMainWindow* mainWindow)
    : m_pMainWindow(mainWindow), m_defaultFloatingPlotSize(400, 300) {
    KDSSettings settings;
    const int width = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotWidth", 400);
    const int height = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotHeight", 300);
    if (width > 0 && height > 0) m_defaultFloatingPlotSize = QSize(width, height);
    m_imageFormats.SetFormats({"BMP", "PNG", "XBM", "XPM"}, "PNG");
    m_textFormats.SetFormats({"TXT"}, "TXT");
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
    SetCurrentPlot(plot);
}

void KDSPlotManager::CreatePlotDock(const char* title, const char* objectName, KDSAbstractPlot* (*make)(QWidget*)) {
    KDSMainWindow* mainWindow = m_pMainWindow;
    if (!mainWindow) return;
    QDockWidget* dock = new QDockWidget(QString::fromLatin1(title), mainWindow);
    dock->setObjectName(QString::fromLatin1(objectName));
    KDSAbstractPlot* plot = make(dock);
    dock->setWidget(plot);
    mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setFloating(true);
    dock->resize(m_defaultFloatingPlotSize);
    SetCurrentPlot(plot);
}

void KDSPlotManager::CreateMaterialPlotDock() {
    CreatePlotDock("Material Plot", "dockSomeMaterialPlot", [](QWidget* parent) -> KDSAbstractPlot* {
        return new KDSVerMatPlot(KDSAbstractPlot::KIND_MATERIAL, parent);
    });
}

void KDSPlotManager::CreateVerificationPlotDock() {
    CreatePlotDock("Verification Plot", "dockSomeVerificationPlot", [](QWidget* parent) -> KDSAbstractPlot* {
        return new KDSVerMatPlot(KDSAbstractPlot::KIND_VERIFICATION, parent);
    });
}

void KDSPlotManager::SetCurrentPlot(KDSAbstractPlot* plot) {
    m_pCurrentPlot = plot;
    if (!plot) return;
    const int kind = plot->GetPlotKind();
    if (kind < 0 || kind > 3) return;
    QList<QPointer<KDSAbstractPlot>>& list = m_plots[kind];
    for (int i = list.size() - 1; i >= 0; --i)
        if (list[i] == plot || list[i].isNull()) list.removeAt(i);
    list.append(plot);
}

KDSAbstractPlot* KDSPlotManager::LastOfKind(int kind) const {
    const QList<QPointer<KDSAbstractPlot>>& list = m_plots[kind];
    for (int i = list.size() - 1; i >= 0; --i)
        if (!list[i].isNull()) return list[i];
    return nullptr;
}

KDSHistoryPlot* KDSPlotManager::GetCurrentHistoryPlot() const {
    return dynamic_cast<KDSHistoryPlot*>(LastOfKind(KDSAbstractPlot::KIND_HISTORY));
}

KDSDynamicPlot* KDSPlotManager::GetCurrentDynamicPlot() const {
    return dynamic_cast<KDSDynamicPlot*>(LastOfKind(KDSAbstractPlot::KIND_DYNAMIC));
}

KDSVerMatPlot* KDSPlotManager::GetCurrentMaterialPlot() const {
    return dynamic_cast<KDSVerMatPlot*>(LastOfKind(KDSAbstractPlot::KIND_MATERIAL));
}

KDSVerMatPlot* KDSPlotManager::GetCurrentVerificationPlot() const {
    return dynamic_cast<KDSVerMatPlot*>(LastOfKind(KDSAbstractPlot::KIND_VERIFICATION));
}
