/*
 * Keeps track of the plot docks in the main window and of which plot of each kind is current. Each
 * kind has a list of guarded pointers, and the last live entry is that kind's current plot.
 * SetCurrentPlot moves a plot to the end of its list, RemovePlot and ResetPlots prune the lists,
 * and each of them ends in UpdateWindowTitles, which marks the last plot of each kind in its dock
 * title. RemovePlot and ResetPlots never remove the master history plot. SetCurrentStep and
 * RefreshHistoryPlots forward to the listed plots, and KDSPlotFormatList holds lower-case export
 * formats and their file filters.
 */
#include "KDSPlotManager.h"

#include <QDockWidget>
#include <QRegExp>

#include "KDSClosablePlotDockWidget.h"
#include "KDSDynamicPlot.h"
#include "KDSMainWindow.h"
#include "KDSPlotWidget.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"

namespace {

// The kinds in the order of GetAllPlots and of the title marks, with their
// marks.
const struct {
    int kind;
    const char* name;
} kMarkOrder[] = {{KDSAbstractPlot::KIND_HISTORY, "History"},
                  {KDSAbstractPlot::KIND_MATERIAL, "Material"},
                  {KDSAbstractPlot::KIND_VERIFICATION, "Verification"},
                  {KDSAbstractPlot::KIND_DYNAMIC, "Dynamic"}};

// m_plots is indexed by kind, and only kinds 0 to 3 are looked up in it.
bool IsKnownKind(int kind) { return kind >= 0 && kind < 4; }

}  // namespace

void KDSPlotFormatList::SetFormats(const QStringList& names, const QString& current) {
    // Names are stored lower-case. For example, {"BMP", "PNG"} with "PNG" gives the formats "bmp"
    // and "png", with "png" current.
    m_formats.clear();
    for (const QString& name : names) m_formats.append(name.toLower());
    m_current = current.toLower();
}

QString KDSPlotFormatList::GetFileFilter() const {
    QStringList filters;
    for (const QString& format : m_formats) filters.append(KDSMakeFileFilter(format));
    // Filters are joined with ";;", the separator Qt file dialogs use between filters.
    return filters.join(QStringLiteral(";;"));
}

QString KDSPlotFormatList::GetCurrentFilter() const { return KDSMakeFileFilter(m_current); }

QString KDSPlotFormatList::GetFormatFromFilter(const QString& filter) const {
    // Formats are matched by filter prefix, ignoring case. An unmatched filter falls back to the
    // first format, and an empty list gives an empty string.
    for (const QString& format : m_formats)
        if (filter.startsWith(format, Qt::CaseInsensitive)) return format;
    return m_formats.isEmpty() ? QString() : m_formats.first();
}

bool KDSPlotFormatList::IsDefaultImageFormat(const QString& name) {
    const QString lower = name.toLower();
    return lower == "bmp" || lower == "png" || lower == "xbm" || lower == "xpm";
}

KDSPlotManager::KDSPlotManager(KDSMainWindow* mainWindow)
    : m_pMainWindow(mainWindow), m_defaultFloatingPlotSize(400, 300) {
    KDSSettings settings;
    // The stored size replaces 400 by 300 only when both sides are positive.
    const int width = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotWidth", 400);
    const int height = KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotHeight", 300);
    if (width > 0 && height > 0) m_defaultFloatingPlotSize = QSize(width, height);
    m_imageFormats.SetFormats({"BMP", "PNG", "XBM", "XPM"}, "PNG");
    m_textFormats.SetFormats({"TXT"}, "TXT");
}

KDSPlotManager::~KDSPlotManager() {}

void KDSPlotManager::SetDefaultFloatingPlotSize(const QSize& size) {
    // Each side is at least 1, so (0, 250) is stored as (1, 250).
    m_defaultFloatingPlotSize = QSize(size.width() < 1 ? 1 : size.width(), size.height() < 1 ? 1 : size.height());
}

namespace {

// A plot in the main window's dock areas keeps a readable size beside the
// other docks; a floating one takes the size its user gives it.
void KeepReadableWhenDocked(QDockWidget* dock, KDSAbstractPlot* plot) {
    KDSPlotWidget* widget = plot ? plot->GetPlotWidget() : nullptr;
    if (!widget) return;
    widget->SetKeepReadable(!dock->isFloating());
    // The setting is updated every time the dock floats or docks again.
    QObject::connect(dock, &QDockWidget::topLevelChanged, widget,
                     [widget](bool floating) { widget->SetKeepReadable(!floating); });
}

}  // namespace

void KDSPlotManager::CreateMasterHistoryPlotDock() {
    KDSMainWindow* mainWindow = m_pMainWindow;
    if (!mainWindow) return;
    // Unlike CreatePlotDock, the master uses a plain QDockWidget and starts docked on the left,
    // not floating.
    QDockWidget* dock = new QDockWidget(QStringLiteral("Master History Plot"), mainWindow);
    dock->setObjectName(QStringLiteral("dockMasterHistoryPlot"));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    KDSHistoryPlot* plot = new KDSHistoryPlot(dock);
    dock->setWidget(plot);
    KeepReadableWhenDocked(dock, plot);
    mainWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // These are kept so that RemovePlot and ResetPlots can spare the master.
    m_pMasterHistoryPlotDock = dock;
    m_pMasterHistoryPlot = plot;
    SetCurrentPlot(plot);
}

void KDSPlotManager::CreatePlotDock(const char* title, const char* objectName, KDSAbstractPlot* (*make)(QWidget*)) {
    KDSMainWindow* mainWindow = m_pMainWindow;
    if (!mainWindow) return;
    KDSClosablePlotDockWidget* dock = new KDSClosablePlotDockWidget(QString::fromLatin1(title), mainWindow);
    dock->setObjectName(QString::fromLatin1(objectName));
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // The other plots open floating, and their plot area, not the dock, gets the stored default
    // size.
    dock->setFloating(true);
    KDSAbstractPlot* plot = make(dock);
    dock->setWidget(plot);
    KeepReadableWhenDocked(dock, plot);
    mainWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->show();
    KDSAbstractPlot::SetPlotAreaSize(plot, m_defaultFloatingPlotSize);
    SetCurrentPlot(plot);
}

void KDSPlotManager::CreateHistoryPlotDock() {
    CreatePlotDock("History Plot", "dockSomeHistoryPlot",
                   [](QWidget* parent) -> KDSAbstractPlot* { return new KDSHistoryPlot(parent); });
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

void KDSPlotManager::CreateDynamicPlotDock() {
    CreatePlotDock("Dynamic Plot", "dockSomeDynamicPlot",
                   [](QWidget* parent) -> KDSAbstractPlot* { return new KDSDynamicPlot(parent); });
}

void KDSPlotManager::SetCurrentPlot(KDSAbstractPlot* plot) {
    // The current plot changes even for an unknown kind; such a plot is simply not listed.
    m_pCurrentPlot = plot;
    if (plot && IsKnownKind(plot->GetPlotKind())) {
        QList<QPointer<KDSAbstractPlot>>& list = m_plots[plot->GetPlotKind()];
        // Dead pointers are pruned and the plot is moved to the end, so the last entry is this
        // kind's current plot.
        for (int i = list.size() - 1; i >= 0; --i)
            if (list[i] == plot || list[i].isNull()) list.removeAt(i);
        list.append(plot);
    }
    UpdateWindowTitles();
}

KDSAbstractPlot* KDSPlotManager::LastOfKind(int kind) const {
    // Entries whose plot was destroyed are skipped; the result is null when none is alive.
    const QList<QPointer<KDSAbstractPlot>>& list = m_plots[kind];
    for (int i = list.size() - 1; i >= 0; --i)
        if (!list[i].isNull()) return list[i];
    return nullptr;
}

KDSHistoryPlot* KDSPlotManager::GetCurrentHistoryPlot() const {
    return qobject_cast<KDSHistoryPlot*>(LastOfKind(KDSAbstractPlot::KIND_HISTORY));
}

KDSDynamicPlot* KDSPlotManager::GetCurrentDynamicPlot() const {
    return qobject_cast<KDSDynamicPlot*>(LastOfKind(KDSAbstractPlot::KIND_DYNAMIC));
}

KDSVerMatPlot* KDSPlotManager::GetCurrentMaterialPlot() const {
    return qobject_cast<KDSVerMatPlot*>(LastOfKind(KDSAbstractPlot::KIND_MATERIAL));
}

KDSVerMatPlot* KDSPlotManager::GetCurrentVerificationPlot() const {
    return qobject_cast<KDSVerMatPlot*>(LastOfKind(KDSAbstractPlot::KIND_VERIFICATION));
}

QList<KDSAbstractPlot*> KDSPlotManager::GetAllPlots() const {
    QList<KDSAbstractPlot*> plots;
    // Plots are ordered by kind as in kMarkOrder, and within a kind from the oldest to the most
    // recently made current.
    for (const auto& entry : kMarkOrder)
        for (const QPointer<KDSAbstractPlot>& plot : m_plots[entry.kind])
            if (!plot.isNull()) plots.append(plot.data());
    return plots;
}

void KDSPlotManager::UpdateWindowTitles() {
    // This strips the mark added by an earlier call, so marks never pile up.
    const QRegExp mark(QStringLiteral(" <.*$"));
    for (KDSAbstractPlot* plot : GetAllPlots()) {
        QWidget* dock = plot->parentWidget();
        if (!dock) continue;
        QString title = dock->windowTitle();
        const int at = mark.indexIn(title);
        if (at >= 0) title.remove(at, mark.matchedLength());
        dock->setWindowTitle(title);
    }
    for (const auto& entry : kMarkOrder) {
        // A destroyed last plot gives null and gets no mark.
        KDSAbstractPlot* last = m_plots[entry.kind].isEmpty() ? nullptr : m_plots[entry.kind].last().data();
        QWidget* dock = last ? last->parentWidget() : nullptr;
        if (!dock) continue;
        // Every kind's last plot is marked, and the overall current plot's mark is upper-case. For
        // example, "History Plot" becomes "History Plot <CURRENT History Plot>".
        const bool current = last == m_pCurrentPlot;
        dock->setWindowTitle(dock->windowTitle() +
                             QStringLiteral(" <%1 %2 Plot>")
                                 .arg(QString::fromLatin1(current ? "CURRENT" : "Current"),
                                      QString::fromLatin1(entry.name)));
    }
}

void KDSPlotManager::RemovePlot(KDSAbstractPlot* plot) {
    // Null and the master history plot are never removed.
    if (!plot || plot == m_pMasterHistoryPlot) return;
    const bool wasCurrent = plot == m_pCurrentPlot;
    if (wasCurrent) m_pCurrentPlot = nullptr;
    if (QDockWidget* dock = qobject_cast<QDockWidget*>(plot->parentWidget())) {
        if (m_pMainWindow) m_pMainWindow->removeDockWidget(dock);
        // Deletion is deferred, so the plot is still alive for the GetPlotKind call below.
        dock->deleteLater();
    }
    for (QList<QPointer<KDSAbstractPlot>>& list : m_plots)
        for (int i = list.size() - 1; i >= 0; --i)
            if (list[i] == plot || list[i].isNull()) list.removeAt(i);
    if (wasCurrent) {
        // The latest live plot of the same kind becomes current without reordering. If there is
        // none, the master is made current through SetCurrentPlot, which also lists it again.
        KDSAbstractPlot* next = IsKnownKind(plot->GetPlotKind()) ? LastOfKind(plot->GetPlotKind()) : nullptr;
        if (next)
            m_pCurrentPlot = next;
        else
            SetCurrentPlot(m_pMasterHistoryPlot);
    }
    UpdateWindowTitles();
}

void KDSPlotManager::ResetPlots() {
    for (KDSAbstractPlot* plot : GetAllPlots()) {
        if (plot == m_pMasterHistoryPlot) continue;
        // Only the docks the manager made are deleted, with their plots.
        QDockWidget* dock = qobject_cast<QDockWidget*>(plot->parentWidget());
        if (!dock) continue;
        if (m_pMainWindow) m_pMainWindow->removeDockWidget(dock);
        // The dock is deleted at once, unlike in RemovePlot, and the plot goes with it as its
        // child.
        delete dock;
    }
    m_pCurrentPlot = nullptr;
    // All lists are emptied; afterwards only the master, if it still exists, is listed and
    // current.
    for (QList<QPointer<KDSAbstractPlot>>& list : m_plots) list.clear();
    if (m_pMasterHistoryPlot) {
        m_pCurrentPlot = m_pMasterHistoryPlot.data();
        m_plots[KDSAbstractPlot::KIND_HISTORY].append(m_pMasterHistoryPlot.data());
    }
    UpdateWindowTitles();
}

void KDSPlotManager::SetCurrentStep(int step) {
    // Every listed plot is told, in GetAllPlots order.
    for (KDSAbstractPlot* plot : GetAllPlots()) plot->StepChanged(step);
}

void KDSPlotManager::RefreshHistoryPlots() {
    QList<KDSHistoryPlot*> plots;
    // Only live history entries that really are KDSHistoryPlot objects are refreshed.
    for (const QPointer<KDSAbstractPlot>& plot : m_plots[KDSAbstractPlot::KIND_HISTORY])
        if (KDSHistoryPlot* history = qobject_cast<KDSHistoryPlot*>(plot.data())) plots.append(history);
    for (KDSHistoryPlot* plot : plots) plot->Refresh();
}
