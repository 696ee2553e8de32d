// A material-model plot (kind 2) or a verification plot (kind 3): curves of
// one state on axes fixed to given ranges, with given axis titles, and the
// parameters that define the plot, with which it reads its curve again from
// the document whenever the current step changes. The plot title is the
// document's analysis heading.
#pragma once

#include "KDSAbstractPlot.h"
#include "VTOTypes.h"

class KDSCurveList;

class KDSVerMatPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    KDSVerMatPlot(int kind, QWidget* parent);
    ~KDSVerMatPlot() override;

    // Shows copies of the curves on axes fixed to the ranges, with the axis
    // titles and the analysis heading as title; false when the curves cannot
    // all be copied (the plot is then empty and nothing else changes).
    bool SetData(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                 const VTString& xTitle, const VTString& yTitle);
    void SetPlotParameters(int plotId, int itemId, int xDof, int yDof, int end);
    const int* GetPlotParameters() const { return m_parameters; }
    const VTFloatRange& GetXRange() const { return m_xRange; }
    const VTFloatRange& GetYRange() const { return m_yRange; }

    // Reads the curves, ranges and titles of the step with the stored
    // parameters and shows them as SetData does; failed queries show no
    // curves on axes fixed at 0 to 0. A plot not yet filled (parameters -1)
    // asks nothing, not even the heading, and shows that empty picture, a
    // material-model plot with the axis titles of its unset components.
    void StepChanged(int step) override;
    KDSPlotWidget* GetPlotWidget() const override { return m_pPlotWidget; }

    // The name of a force or moment component: 1 "X Force" ... 6 "Z Moment",
    // any other "Illegal Parameter!".
    static VTString GetDofName(int component);

private:
    // SetData, the plot title set to the analysis heading only when asked.
    bool ShowCurves(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                    const VTString& xTitle, const VTString& yTitle, bool headingTitle);

    KDSPlotWidget* m_pPlotWidget;
    VTFloatRange m_xRange;
    VTFloatRange m_yRange;
    int m_parameters[5];
};
