// The base of the plot windows: its kind (0 history, 1 dynamic, 2 material
// model, 3 verification), the shared mouse behaviour (a left press makes it
// the current plot), the context menu (copy and save as image or text, plot
// settings, plot size), the text export and the image and text files. Each
// plot shows its curves in a KDSPlotWidget; the base forwards to it.
//
// Saving from the menu goes through the plot command module, so that it is
// reported and logged like the typed "plot save" and "plot savedata", which
// call back into SaveImage and SaveAsText.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "VTOString.h"

class KDSPlotWidget;
class KDSProject;
class QContextMenuEvent;
class QMouseEvent;

class KDSAbstractPlot : public QWidget {
    Q_OBJECT

public:
    enum { KIND_HISTORY = 0, KIND_DYNAMIC = 1, KIND_MATERIAL = 2, KIND_VERIFICATION = 3 };

    KDSAbstractPlot(int kind, QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KDSAbstractPlot() override;

    int GetPlotKind() const { return m_kind; }

    // The current result step of the document changed.
    virtual void StepChanged(int step) = 0;
    virtual KDSPlotWidget* GetPlotWidget() const = 0;

    // As the plot widget's operations of the same names.
    void SetPlotTitle(const VTString& title);
    VTString GetXAxisTitle() const;
    VTString GetYAxisTitle() const;
    bool IsXAxisAutoScale() const;
    bool IsYAxisAutoScale() const;
    void GetXAxisRange(double* minimum, double* maximum) const;
    void GetYAxisRange(double* minimum, double* maximum) const;
    void SetXAxisAutoScale();
    void SetYAxisAutoScale();
    void SetXAxisScale(double minimum, double maximum);
    void SetYAxisScale(double minimum, double maximum);
    void Replot();

    // The text export: title, curve count and axis titles as "# " lines
    // whose values start in column 21, then per curve an empty line,
    // "# Curve <n>" and one "x<TAB>y" line per point (printf's %g).
    void GetPlotAsText(VTString& text) const;
    // False, nothing written, for a format that is not one of the plot
    // manager's image formats or a file that cannot be written; a saved
    // format becomes the one the next save dialog preselects.
    bool SaveImage(const VTString& fileName, const VTString& format);
    bool SaveAsText(const VTString& fileName);

    // Resizes the plot's parent so that the plot widget gets the size.
    static void SetPlotAreaSize(KDSAbstractPlot* plot, const QSize& size);

public slots:
    void slot_CopyImageToClipboard();
    void slot_SaveImageToFile();
    void slot_CopyAsText();
    void slot_SaveAsText();
    void slot_PlotSettings();
    void slot_SetFloatingPlotSize();
    void slot_ResizeFloatingToDefaultSize();
    void slot_UseCurrentPlotSizeAsDefault();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_kind;
};

// "PNG (*.png)" for png: the format in upper case, then in lower case.
QString KDSMakeFileFilter(const QString& format);
// "<result file name>_<X title>_vs_<Y title>" with blanks as "_"; "X" or "Y"
// for a blank axis title; without a document only the axis part.
VTString KDSGetDefaultPlotFileName(KDSProject* project, KDSAbstractPlot* plot);
// The folder (when not empty), "/" and the default name, cleaned, with
// native separators.
QString KDSGetDefaultPlotFilePath(KDSProject* project, KDSAbstractPlot* plot, const QString& folder);
// The document's analysis heading up to its first line feed, trimmed; ""
// without a document.
VTString KDSGetPlotTitleFromProject(KDSProject* project);
