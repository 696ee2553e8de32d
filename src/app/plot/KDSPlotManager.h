// The plot manager of the main window: the default size of new floating
// plots (400 x 300 unless the settings hold a width and a height that are
// both above 0), the export formats, the current plot and the plots of each
// kind (the most recently current last), and the docks of the master
// history plot and of new material-model and verification plots.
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

// Export format names, kept in lower case, and the current one.
class KDSPlotFormatList {
public:
    void SetFormats(const QStringList& names, const QString& current);
    void SetCurrentFormat(const QString& name) { m_current = name.toLower(); }
    const QStringList& GetFormats() const { return m_formats; }
    const QString& GetCurrentFormat() const { return m_current; }
    bool Contains(const QString& name) const { return m_formats.contains(name.toLower()); }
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
    void SetDefaultFloatingPlotSize(const QSize& size) { m_defaultFloatingPlotSize = size; }

    // "BMP", "PNG", "XBM", "XPM" (current "PNG") and "TXT".
    KDSPlotFormatList& GetImageFormats() { return m_imageFormats; }
    KDSPlotFormatList& GetTextFormats() { return m_textFormats; }
    // Whether the name, without regard to case, is one of the image formats.
    bool FindImageFormat(const QString& name) const { return m_imageFormats.Contains(name); }

    // The dock "Master History Plot" ("dockMasterHistoryPlot", left and
    // right) in the main window's left area, holding a new history plot,
    // which becomes the master and the current history plot.
    void CreateMasterHistoryPlotDock();
    // Floating docks "Material Plot" and "Verification Plot" whose new plot
    // becomes the current plot and the current plot of its kind.
    void CreateMaterialPlotDock();
    void CreateVerificationPlotDock();
    KDSHistoryPlot* GetMasterHistoryPlot() const { return m_pMasterHistoryPlot; }
    QDockWidget* GetMasterHistoryPlotDock() const { return m_pMasterHistoryPlotDock; }

    // The current plot (null allowed); a plot moves to the end of the list of
    // its kind.
    void SetCurrentPlot(KDSAbstractPlot* plot);
    KDSAbstractPlot* GetCurrentPlot() const { return m_pCurrentPlot; }
    // The most recently current plot of each kind; null when none.
    KDSHistoryPlot* GetCurrentHistoryPlot() const;
    KDSDynamicPlot* GetCurrentDynamicPlot() const;
    KDSVerMatPlot* GetCurrentMaterialPlot() const;
    KDSVerMatPlot* GetCurrentVerificationPlot() const;

private:
    void CreatePlotDock(const char* title, const char* objectName, KDSAbstractPlot* (*make)(QWidget*));
    KDSAbstractPlot* LastOfKind(int kind) const;

    QPointer<KDSMainWindow> m_pMainWindow;
    QPointer<KDSHistoryPlot> m_pMasterHistoryPlot;
    QPointer<KDSAbstractPlot> m_pCurrentPlot;
    QPointer<QDockWidget> m_pMasterHistoryPlotDock;
    QList<QPointer<KDSAbstractPlot>> m_plots[4];
    KDSPlotFormatList m_imageFormats;
    KDSPlotFormatList m_textFormats;
    QSize m_defaultFloatingPlotSize;
};
