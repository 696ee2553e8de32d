#include "KDSVerMatPlot.h"

#include <new>
#include <vector>

KDSVerMatPlot::KDSVerMatPlot(int kind, QWidget* parent)
    : KDSAbstractPlot(kind, parent), m_parameters{-1, -1, -1, -1, -1} {}

KDSVerMatPlot::~KDSVerMatPlot() {}

bool KDSVerMatPlot::SetData(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                            const VTString& xTitle, const VTString& yTitle) {
    // The copies are made first, so running out of memory keeps the old curves.
    std::vector<KDSCurveData*> copies;
    for (int c = 0; c < curves.GetNumItems(); ++c) {
        KDSCurveData* curve = new (std::nothrow) KDSCurveData(*curves.GetAt(c));
        if (!curve) {
            for (KDSCurveData* made : copies) delete made;
            return false;
        }
        copies.push_back(curve);
    }
    m_curves.RemoveAll();
    for (KDSCurveData* curve : copies)
        if (!m_curves.Add(curve)) return false;
    m_xRange = xRange;
    m_yRange = yRange;
    SetAxisTitles(xTitle, yTitle);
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
