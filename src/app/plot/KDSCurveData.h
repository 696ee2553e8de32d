// One 2D plot curve: X and Y values in double precision; point i is
// (X[i], Y[i]) and the number of points is the number of X values.
#pragma once

#include "VTOArray.h"

class KDSCurveData {
public:
    KDSCurveData() {}
    KDSCurveData(const KDSCurveData& other) = default;
    KDSCurveData& operator=(const KDSCurveData& other) = default;

    // No x values empties both arrays (true); otherwise X and Y become the
    // values of x and y in double precision; false when a copy fails.
    bool SetValues(const VTFloatArray& x, const VTFloatArray& y);
    // Appends x to X and y to Y; false only when memory runs out.
    bool AddPoint(double x, double y);

    int GetNumPoints() const { return m_x.GetNumItems(); }
    // The points that have both values: a curve made from inconsistent
    // data may hold fewer Y than X values, and nothing reads past either.
    int GetNumCompletePoints() const {
        return m_x.GetNumItems() < m_y.GetNumItems() ? m_x.GetNumItems() : m_y.GetNumItems();
    }
    const VTDoubleArray& GetX() const { return m_x; }
    const VTDoubleArray& GetY() const { return m_y; }

private:
    VTDoubleArray m_x;
    VTDoubleArray m_y;
};
