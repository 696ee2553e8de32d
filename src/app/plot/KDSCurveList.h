// An ordered list of plot curves that owns them: removing them or destroying
// the list deletes them.
#pragma once

#include "VTOTemplateArray.h"

class KDSCurveData;

class KDSCurveList {
public:
    KDSCurveList() {}
    ~KDSCurveList();
    KDSCurveList(const KDSCurveList&) = delete;
    // Empties the list, then appends a copy of every curve of `other` in
    // order (as many as memory allows).
    KDSCurveList& operator=(const KDSCurveList& other);

    // Appends the curve and takes it over; a null curve is refused (false).
    // When the list cannot grow, the curve is deleted and false returned.
    bool Add(KDSCurveData* curve);
    // Deletes every curve; the list is left empty.
    void RemoveAll();

    int GetNumItems() const { return m_curves.GetNumItems(); }
    KDSCurveData* GetAt(int index) const { return m_curves.GetAt(index); }

private:
    VTOArray<KDSCurveData*, KDSCurveData*> m_curves;
};
