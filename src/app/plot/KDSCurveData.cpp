#include "KDSCurveData.h"

bool KDSCurveData::AddPoint(double x, double y) {
    if (!m_x.Set(m_x.GetNumItems(), x)) return false;
    if (!m_y.Set(m_y.GetNumItems(), y)) {
        m_x.Truncate(m_x.GetNumItems() - 1);
        return false;
    }
    return true;
}
