#include "KDSDynamicPlot.h"

KDSDynamicPlot::KDSDynamicPlot(QWidget* parent) : KDSAbstractPlot(KIND_DYNAMIC, parent) {}

KDSDynamicPlot::~KDSDynamicPlot() {}

bool KDSDynamicPlot::SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                               const VTFloatArray& yValues) {
    return SetSingleCurve(xTitle, xValues, yTitle, yValues);
}
