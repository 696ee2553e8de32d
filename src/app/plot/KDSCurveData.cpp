/*
 * Fills a curve's X and Y arrays, either whole from float arrays or one point at a time.
 */
#include "KDSCurveData.h"

bool KDSCurveData::SetValues(const VTFloatArray& x, const VTFloatArray& y) {
    m_x.Truncate(0);
    m_y.Truncate(0);
    if (x.GetNumItems() == 0) return true;
    return m_x.SetValuesFromFloatArray(x) && m_y.SetValuesFromFloatArray(y);
}

bool KDSCurveData::AddPoint(double x, double y) {
    if (!m_x.Set(m_x.GetNumItems(), x)) return false;
    if (!m_y.Set(m_y.GetNumItems(), y)) {
        // Drops the X value just appended, so a failed append leaves both arrays as they were.
        m_x.Truncate(m_x.GetNumItems() - 1);
        return false;
    }
    return true;
}
