#include "KDSCurveList.h"

#include "KDSCurveData.h"

KDSCurveList::~KDSCurveList() { RemoveAll(); }

bool KDSCurveList::Add(KDSCurveData* curve) {
    if (!curve) return false;
    if (m_curves.Add(curve) < 0) {
        delete curve;
        return false;
    }
    return true;
}

void KDSCurveList::RemoveAll() {
    for (int i = 0; i < m_curves.GetNumItems(); ++i) delete m_curves.GetAt(i);
    m_curves.Clear();
}
