// A dynamic plot: one dynamic result curve in the time or frequency domain.
#pragma once

#include "KDSAbstractPlot.h"
#include "VTOArray.h"

class KDSDynamicPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    explicit KDSDynamicPlot(QWidget* parent);
    ~KDSDynamicPlot() override;

    // False when the curve cannot be built (the plot is then empty).
    bool SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                   const VTFloatArray& yValues);

    // A dynamic plot does not follow the step.
    void StepChanged(int) override {}
    KDSPlotWidget* GetPlotWidget() const override { return m_pPlotWidget; }

private:
    KDSPlotWidget* m_pPlotWidget;
};
