// A material-model plot (kind 2) or a verification plot (kind 3): curves of
// one state with given axis ranges and titles, and the parameters that
// define the plot.
#pragma once

#include "KDSAbstractPlot.h"
#include "VTOTypes.h"

class KDSCurveList;

class KDSVerMatPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    KDSVerMatPlot(int kind, QWidget* parent);
    ~KDSVerMatPlot() override;

    // Shows copies of the curves; false when they cannot all be copied (the
    // plot is then empty).
    bool SetData(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                 const VTString& xTitle, const VTString& yTitle);
    void SetPlotParameters(int plotId, int itemId, int xDof, int yDof, int end);
    const int* GetPlotParameters() const { return m_parameters; }
    const VTFloatRange& GetXRange() const { return m_xRange; }
    const VTFloatRange& GetYRange() const { return m_yRange; }

    // These plots show one state and do not follow the step.
    void StepChanged(int) override {}
    KDSPlotWidget* GetPlotWidget() const override { return m_pPlotWidget; }

    // The name of a force or moment component: 1 "X Force" ... 6 "Z Moment",
    // any other "Illegal Parameter!".
    static VTString GetDofName(int component);

private:
    KDSPlotWidget* m_pPlotWidget;
    VTFloatRange m_xRange;
    VTFloatRange m_yRange;
    int m_parameters[5];
};
