#include "KDSDynamicPlot.h"

#include <new>

KDSDynamicPlot::KDSDynamicPlot(QWidget* parent) : KDSAbstractPlot(KIND_DYNAMIC, parent) {}

KDSDynamicPlot::~KDSDynamicPlot() {}

bool KDSDynamicPlot::SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                               const VTFloatArray& yValues) {
    KDSCurveData* curve = new (std::nothrow) KDSCurveData();
    if (!curve) return false;
    const int count = xValues.GetNumItems() < yValues.GetNumItems() ? xValues.GetNumItems() : yValues.GetNumItems();
    for (int i = 0; i < count; ++i) curve->AddPoint(xValues[i], yValues[i]);
    m_curves.RemoveAll();
    m_curves.Add(curve);
    SetAxisTitles(xTitle, yTitle);
    return true;
}
