#include "KDSHistoryPlot.h"

#include "KDSStandInLog.h"

KDSHistoryPlot::KDSHistoryPlot(QWidget* parent)
    : KDSAbstractPlot(KIND_HISTORY, parent), m_items{-1, -1, -1, -1, -1, -1, -1, -1}, m_firstStep(-1),
      m_lastStep(-1) {
    KDSStandInLog::Record("KDSHistoryPlot::KDSHistoryPlot");
}

KDSHistoryPlot::~KDSHistoryPlot() {}

bool KDSHistoryPlot::SetCurves(const VTString& xName, const VTFloatArray& xValues, const VTString& yName,
                               const VTFloatArray& yValues, int firstStep, int lastStep) {
    if (!SetSingleCurve(xName, xValues, yName, yValues)) return false;
    m_firstStep = firstStep;
    m_lastStep = lastStep;
    return true;
}

void KDSHistoryPlot::SetPlotItems(int xItem, int xId, int xEnd, int xDof, int yItem, int yId, int yEnd, int yDof) {
    const int values[8] = {xItem, xId, xEnd, xDof, yItem, yId, yEnd, yDof};
    for (int i = 0; i < 8; ++i) m_items[i] = values[i];
}
