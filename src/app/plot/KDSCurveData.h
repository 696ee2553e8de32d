// The curves of a plot: a curve is a pair of float arrays of the same length,
// a curve list owns its curves.
#pragma once

#include <memory>
#include <vector>

#include "VTOArray.h"

class KDSCurveData {
public:
    KDSCurveData() {}
    void AddPoint(float x, float y) {
        m_x.Set(m_x.GetNumItems(), x);
        m_y.Set(m_y.GetNumItems(), y);
    }
    int GetNumPoints() const { return m_x.GetNumItems(); }
    const VTFloatArray& GetX() const { return m_x; }
    const VTFloatArray& GetY() const { return m_y; }

private:
    VTFloatArray m_x;
    VTFloatArray m_y;
};

class KDSCurveList {
public:
    // Takes the curve; a null curve is ignored.
    void Add(KDSCurveData* curve) {
        if (curve) m_curves.emplace_back(curve);
    }
    int GetNumCurves() const { return static_cast<int>(m_curves.size()); }
    const KDSCurveData* GetCurve(int index) const {
        return index >= 0 && index < GetNumCurves() ? m_curves[static_cast<size_t>(index)].get() : nullptr;
    }
    void Clear() { m_curves.clear(); }

private:
    std::vector<std::unique_ptr<KDSCurveData>> m_curves;
};
