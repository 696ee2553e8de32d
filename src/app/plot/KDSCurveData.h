// One 2D plot curve: X and Y values in double precision; point i is
// (X[i], Y[i]) and the number of points is the number of X values.
#pragma once

#include "VTOArray.h"

class KDSCurveData {
public:
    KDSCurveData() {}
    KDSCurveData(const KDSCurveData& other) = default;
    KDSCurveData& operator=(const KDSCurveData& other) = default;

    // Appends x to X and y to Y; false only when memory runs out.
    bool AddPoint(double x, double y);

    int GetNumPoints() const { return m_x.GetNumItems(); }
    const VTDoubleArray& GetX() const { return m_x; }
    const VTDoubleArray& GetY() const { return m_y; }

private:
    VTDoubleArray m_x;
    VTDoubleArray m_y;
};
