// A dynamic plot: one dynamic result curve in the time or frequency domain.
#pragma once

#include "KDSAbstractPlot.h"
#include "VTOArray.h"

class KDSDynamicPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    explicit KDSDynamicPlot(QWidget* parent);
    ~KDSDynamicPlot() override;

    // False, nothing changed, when the curve cannot be built.
    virtual bool SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                           const VTFloatArray& yValues);
};
