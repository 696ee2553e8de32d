/*
 * Keeps a time history's points as two parallel float arrays of equal length; index k of both
 * forms point k. AddPoint and SetTime re-sort by time after each change. SetFactor, RemovePoint
 * and SetPoints do not sort. The free functions build deep copies of history lists, and
 * KDSReplaceByCopies hands those copies to an owning list.
 */
#include "KDSTimeHistory.h"

KDSTimeHistory::KDSTimeHistory() : m_id(-1), m_switch(false) {}

KDSTimeHistory::~KDSTimeHistory() {}

void KDSTimeHistory::AddPoint(float time, float factor) {
    const int n = m_times.GetNumItems();
    // If storing the time fails nothing has changed; if storing the factor fails, the time is cut
    // off again so both arrays keep the same length.
    if (!m_times.Set(n, time)) return;
    if (!m_factors.Set(n, factor)) {
        m_times.Truncate(n);
        return;
    }
    SortPoints();
}

void KDSTimeHistory::SetTime(int index, float time) {
    // The index is not checked here and must be that of an existing point.
    m_times[index] = time;
    SortPoints();
}

// A factor does not affect the order, so no sort is needed.
void KDSTimeHistory::SetFactor(int index, float factor) { m_factors[index] = factor; }

void KDSTimeHistory::RemovePoint(int index) {
    m_times.Remove(index);
    m_factors.Remove(index);
}

void KDSTimeHistory::SetPoints(const VTFloatArray& times, const VTFloatArray& factors) {
    m_times = times;
    m_factors = factors;
    // E.g. 3 times and 2 factors give 2 points; the third time is dropped.
    const int n = m_times.GetNumItems() < m_factors.GetNumItems() ? m_times.GetNumItems() : m_factors.GetNumItems();
    m_times.Truncate(n);
    m_factors.Truncate(n);
}

bool KDSTimeHistory::GetPoints(VTFloatArray& times, VTFloatArray& factors) const {
    times = m_times;
    factors = m_factors;
    return true;
}

void KDSTimeHistory::SortPoints() {
    VTIntArray order;
    // E.g. times {2, 0, 1} give the order {1, 2, 0}, and copying by that order gives times {0, 1,
    // 2}, with each factor moved along with its time.
    if (!m_times.GetSortIndexArray(order, true)) return;
    const int n = order.GetNumItems();
    // If the index array does not match the point count, the points are left unchanged.
    if (n != m_times.GetNumItems()) return;
    VTFloatArray times;
    VTFloatArray factors;
    if (!times.Alloc(n) || !factors.Alloc(n)) return;
    for (int i = 0; i < n; ++i) {
        times.Set(i, m_times[order[i]]);
        factors.Set(i, m_factors[order[i]]);
    }
    m_times = times;
    m_factors = factors;
}

void KDSCopyTimeHistoryList(KDSTimeHistoryList& destination, const KDSTimeHistoryList& source) {
    destination.SetSize(0);
    for (int i = 0; i < source.GetNumItems(); ++i) {
        const KDSTimeHistory* from = source.GetAt(i);
        // Null entries are skipped, so the destination can hold fewer entries than the source.
        if (!from) continue;
        KDSTimeHistory* copy = new KDSTimeHistory;
        copy->m_id = from->m_id;
        copy->m_name = from->m_name;
        copy->m_switch = from->m_switch;
        VTFloatArray times;
        VTFloatArray factors;
        from->GetPoints(times, factors);
        copy->SetPoints(times, factors);
        if (destination.Add(copy) < 0) delete copy;
    }
}

void KDSReplaceByCopies(KDSOwnedList<KDSTimeHistory>& owner, const KDSTimeHistoryList& source) {
    owner.Clear();
    // A temporary list that does not own anything; each copy passes to the owner on Add, or is
    // deleted if Add fails.
    KDSTimeHistoryList copies;
    KDSCopyTimeHistoryList(copies, source);
    for (int i = 0; i < copies.GetNumItems(); ++i)
        if (owner.Add(copies.GetAt(i)) < 0) delete copies.GetAt(i);
}
