// The widget every 2D plot draws through: a Qwt plot with a fixed look
// (white canvas, gray dotted grid, black curves, fonts from the application
// font) that keeps its own copy of the curves it shows, so that picking and
// export work on the very data that is drawn. Only the bottom (X) and left
// (Y) axes are used; there is no legend.
//
// The plot curves read the entries of the widget's curve list in place; an
// entry lives unchanged as long as its plot curve, and only ClearPlot (which
// deletes the plot curves first) and the destructor remove entries. Setters
// do not redraw: callers end with Replot.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>

#include "KDSCurveList.h"
#include "VTOString.h"

class KDSCurveData;
class QwtPlot;
class QwtPlotCurve;

class KDSPlotWidget : public QWidget {
public:
    explicit KDSPlotWidget(QWidget* parent);
    ~KDSPlotWidget() override;

    QwtPlot* GetPlot() const { return m_pPlot; }
    KDSCurveList& GetCurves() { return m_curves; }
    const KDSCurveList& GetCurves() const { return m_curves; }

    VTString GetTitle() const;
    void SetTitle(const VTString& title);
    // The whole axis titles. An axis shows its title elided when it is
    // longer than the axis, with the whole title as the axis' tool tip.
    VTString GetXAxisTitle() const;
    VTString GetYAxisTitle() const;
    void SetAxisTitles(const VTString& xTitle, const VTString& yTitle);

    bool IsXAxisAutoScale() const;
    bool IsYAxisAutoScale() const;
    // Bounds of the axis' current scale division; null outputs are skipped.
    void GetXAxisRange(double* minimum, double* maximum) const;
    void GetYAxisRange(double* minimum, double* maximum) const;
    void SetXAxisAutoScale();
    void SetYAxisAutoScale();
    // A fixed scale with Qwt's step; automatic scaling off.
    void SetXAxisScale(double minimum, double maximum);
    virtual void SetYAxisScale(double minimum, double maximum);
    void Replot();
    // Canvas, axes and title together.
    QSize GetPlotSize() const;
    // Whether the widget keeps the smallest size at which its titles and
    // tick labels stay readable (a plot docked beside other docks, which
    // would squeeze it), or may be made as small as 50 x 50 (a floating plot
    // that the user sizes). Off at first. However long the axis titles are,
    // the readable size is never more than a docked plot's share of the
    // screen, a third of its available width and height; the titles are
    // elided then.
    void SetKeepReadable(bool on);

    // The curve becomes the only entry; false (the plot then empty) when its
    // copy cannot be made.
    bool AddCurve(const KDSCurveData& curve);
    // The entries become a copy of the list; true.
    bool SetCurves(const KDSCurveList& curves);
    // Removes the plot curves and the entries; axes that scale themselves
    // forget the range of the old data, fixed scales stay.
    void ClearPlot();
    // One black plot curve "Curve <i + 1>" per entry i with points; entries
    // without points keep their number but get no plot curve.
    void UpdateCurves();

    // The visible plot curve with the sample nearest to the position (canvas
    // pixels), however far; on equal distances the earlier curve. Null, with
    // the outputs untouched, when no visible curve has samples.
    QwtPlotCurve* FindClosestCurve(const QPoint& position, int* pointIndex = nullptr, double* distance = nullptr) const;
    // The entry that holds the nearest sample, with its index and the
    // sample's; null (outputs untouched) when there is none.
    KDSCurveData* PickPoint(const QPoint& position, int* curveIndex = nullptr, int* pointIndex = nullptr) const;

    // The plot on white, of GetPlotSize, without the markers (which are
    // shown again afterwards).
    QImage RenderToImage();

protected:
    // The axes' resizes, which elide their titles anew.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The smallest size at which the titles and tick labels stay readable.
    void UpdateMinimumSize();
    // Shows the whole axis titles, or as much of them as the axes hold.
    void ShowAxisTitles();
    void ShowAxisTitle(int axis, const QString& whole);

    QwtPlot* m_pPlot;
    bool m_keepReadable;
    QString m_xAxisTitle;
    QString m_yAxisTitle;
    KDSCurveList m_curves;
    std::map<const QwtPlotCurve*, int> m_curveMap;
};
