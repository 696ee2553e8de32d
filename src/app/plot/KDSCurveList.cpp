/*
 * Manages the owned curve pointers: adding takes ownership even when it fails, and assignment
 * copies each curve rather than sharing it.
 */
#include "KDSCurveList.h"

#include <new>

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

KDSCurveList& KDSCurveList::operator=(const KDSCurveList& other) {
    if (this == &other) return *this;
    RemoveAll();
    for (int i = 0; i < other.GetNumItems(); ++i) {
        const KDSCurveData* curve = other.GetAt(i);
        // Copying stops at the first null curve or failed allocation; nothrow new yields null,
        // which Add refuses, and the copies made so far stay in the list.
        if (!curve || !Add(new (std::nothrow) KDSCurveData(*curve))) break;
    }
    return *this;
}
