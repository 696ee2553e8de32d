#include "KDSVerMatPlot.h"

#include <QVBoxLayout>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "KDSPlotWidget.h"

namespace {

// Whether the shown curves are whole copies of the given ones.
bool SameCounts(const KDSCurveList& shown, const KDSCurveList& given) {
    if (shown.GetNumItems() != given.GetNumItems()) return false;
    for (int i = 0; i < given.GetNumItems(); ++i) {
        const KDSCurveData* a = shown.GetAt(i);
        const KDSCurveData* b = given.GetAt(i);
        if (!a || !b || a->GetX().GetNumItems() != b->GetX().GetNumItems() ||
            a->GetY().GetNumItems() != b->GetY().GetNumItems())
            return false;
    }
    return true;
}

}  // namespace

KDSVerMatPlot::KDSVerMatPlot(int kind, QWidget* parent)
    : KDSAbstractPlot(kind, parent), m_pPlotWidget(nullptr), m_parameters{-1, -1, -1, -1, -1} {
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pPlotWidget = new KDSPlotWidget(this);
    layout->addWidget(m_pPlotWidget);
}

KDSVerMatPlot::~KDSVerMatPlot() {}

bool KDSVerMatPlot::SetData(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                            const VTString& xTitle, const VTString& yTitle) {
    m_pPlotWidget->SetCurves(curves);
    if (!SameCounts(m_pPlotWidget->GetCurves(), curves)) {
        m_pPlotWidget->ClearPlot();
        return false;
    }
    m_xRange = xRange;
    m_yRange = yRange;
    m_pPlotWidget->SetAxisTitles(xTitle, yTitle);
    m_pPlotWidget->Replot();
    return true;
}

void KDSVerMatPlot::SetPlotParameters(int plotId, int itemId, int xDof, int yDof, int end) {
    const int values[5] = {plotId, itemId, xDof, yDof, end};
    for (int i = 0; i < 5; ++i) m_parameters[i] = values[i];
}

VTString KDSVerMatPlot::GetDofName(int component) {
    static const char* const names[] = {"X Force", "Y Force", "Z Force", "X Moment", "Y Moment", "Z Moment"};
    return component >= 1 && component <= 6 ? VTString(names[component - 1]) : VTString("Illegal Parameter!");
}
