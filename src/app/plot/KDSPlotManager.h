// The plot manager of the main window: the default size of new floating
// plots (400 x 300 unless the settings hold a width and a height that are
// both above 0), the export formats, the current plot (on which the plot
// commands act) and the plots of each kind, most recently current last; the
// dock of the master history plot and the floating docks of new plots, whose
// titles mark the current plots.
#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "KDSHistoryPlot.h"
#include <QDockWidget>

class KDSAbstractPlot;
class KDSDynamicPlot;
class KDSHistoryPlot;
class KDSMainWindow;
class KDSVerMatPlot;
class QDockWidget;

// Export format names, kept in lower case, and the current one: the one the
// save dialog preselects.
class KDSPlotFormatList {
public:
    void SetFormats(const QStringList& names, const QString& current);
    void SetCurrentFormat(const QString& name) { m_current = name.toLower(); }
    const QStringList& GetFormats() const { return m_formats; }
    const QString& GetCurrentFormat() const { return m_current; }
    bool Contains(const QString& name) const { return m_formats.contains(name.toLower()); }
    // The filters of the formats ("PNG (*.png)"), joined by ";;".
    QString GetFileFilter() const;
    QString GetCurrentFilter() const;
    // The first format the filter text begins with, without regard to case;
    // the first format when none.
    QString GetFormatFromFilter(const QString& filter) const;
    // Whether the name is one of the image formats a new plot manager offers.
    static bool IsDefaultImageFormat(const QString& name);

private:
    QStringList m_formats;
    QString m_current;
};

class KDSPlotManager {
public:
    // Reads the default floating-plot size from the settings.
    explicit KDSPlotManager(KDSMainWindow* mainWindow);
    ~KDSPlotManager();
    KDSPlotManager(const KDSPlotManager&) = delete;
    KDSPlotManager& operator=(const KDSPlotManager&) = delete;

    QSize GetDefaultFloatingPlotSize() const { return m_defaultFloatingPlotSize; }
    // Each side at least 1.
    void SetDefaultFloatingPlotSize(const QSize& size);

    // "BMP", "PNG", "XBM", "XPM" (current "PNG") and "TXT".
    KDSPlotFormatList& GetImageFormats() { return m_imageFormats; }
    KDSPlotFormatList& GetTextFormats() { return m_textFormats; }
    // Whether the name, without regard to case, is one of the image formats.
    bool FindImageFormat(const QString& name) const { return m_imageFormats.Contains(name); }

    // The dock "Master History Plot" ("dockMasterHistoryPlot", left and
    // right) in the main window's left area, holding a new history plot,
    // which becomes the master and the current plot.
    void CreateMasterHistoryPlotDock();
    // Floating docks "History Plot", "Material Plot", "Verification Plot"
    // and "Dynamic Plot" whose new plot area gets the default floating size
    // and whose plot becomes the current plot and the current plot of its
    // kind.
    void CreateHistoryPlotDock();
    void CreateMaterialPlotDock();
    void CreateVerificationPlotDock();
    void CreateDynamicPlotDock();
    KDSHistoryPlot* GetMasterHistoryPlot() const { return m_pMasterHistoryPlot; }
    QDockWidget* GetMasterHistoryPlotDock() const { return m_pMasterHistoryPlotDock; }

    // The current plot (null allowed); a plot moves to the end of the list of
    // its kind; the dock titles are marked anew.
    void SetCurrentPlot(KDSAbstractPlot* plot);
    KDSAbstractPlot* GetCurrentPlot() const { return m_pCurrentPlot; }
    // The most recently current plot of each kind; null when none.
    KDSHistoryPlot* GetCurrentHistoryPlot() const;
    KDSDynamicPlot* GetCurrentDynamicPlot() const;
    KDSVerMatPlot* GetCurrentMaterialPlot() const;
    KDSVerMatPlot* GetCurrentVerificationPlot() const;
    // The history, material, verification and dynamic plots in this order.
    QList<KDSAbstractPlot*> GetAllPlots() const;

    // The dock of the most recent plot of each kind gets " <Current ...
    // Plot>", the current plot's " <CURRENT ... Plot>"; older marks go.
    void UpdateWindowTitles();
    // Removes a plot whose dock was closed (not the master): its dock is
    // deleted from the event loop; when it was current, the most recent
    // plot of its kind, else the master, becomes current.
    void RemovePlot(KDSAbstractPlot* plot);
    // Deletes every plot but the master, which becomes the current plot.
    void ResetPlots();
    // Every plot follows the step.
    void SetCurrentStep(int step);
    // Every history plot reads its data again.
    void RefreshHistoryPlots();

private:
    void CreatePlotDock(const char* title, const char* objectName, KDSAbstractPlot* (*make)(QWidget*));
    KDSAbstractPlot* LastOfKind(int kind) const;

    QPointer<KDSMainWindow> m_pMainWindow;
    QPointer<KDSHistoryPlot> m_pMasterHistoryPlot;
    QPointer<KDSAbstractPlot> m_pCurrentPlot;
    QPointer<QDockWidget> m_pMasterHistoryPlotDock;
    // By kind: 0 history, 1 dynamic, 2 material, 3 verification.
    QList<QPointer<KDSAbstractPlot>> m_plots[4];
    QSize m_defaultFloatingPlotSize;
    KDSPlotFormatList m_imageFormats;
    KDSPlotFormatList m_textFormats;
};
