/*
 * Builds the dynamic plot as a single plot widget and fills it with one curve, its axis titles and
 * a title taken from the current document.
 */
#include "KDSDynamicPlot.h"

#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCurveData.h"
#include "KDSPlotWidget.h"

KDSDynamicPlot::KDSDynamicPlot(QWidget* parent) : KDSAbstractPlot(KIND_DYNAMIC, parent), m_pPlotWidget(nullptr) {
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pPlotWidget = new KDSPlotWidget(this);
    layout->addWidget(m_pPlotWidget);
}

KDSDynamicPlot::~KDSDynamicPlot() {}

bool KDSDynamicPlot::SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                               const VTFloatArray& yValues) {
    KDSCurveData curve;
    // On failure the widget is cleared, so the plot is left empty rather than half set up.
    if (!curve.SetValues(xValues, yValues) || !m_pPlotWidget->AddCurve(curve)) {
        m_pPlotWidget->ClearPlot();
        return false;
    }
    m_pPlotWidget->SetAxisTitles(xTitle, yTitle);
    m_pPlotWidget->SetTitle(KDSGetPlotTitleFromProject(KDSGetCurrentProject()));
    m_pPlotWidget->Replot();
    return true;
}
