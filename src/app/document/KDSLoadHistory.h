// One load-history pair of the analysis set-up: the time-history ID, then
// the load-case ID; both -1 until the creator sets them. Kept in owning lists
// and deleted through the virtual destructor.
#pragma once

class KDSLoadHistory {
public:
    KDSLoadHistory() : m_timeHistoryId(-1), m_loadCaseId(-1) {}
    KDSLoadHistory(int timeHistoryId, int loadCaseId) : m_timeHistoryId(timeHistoryId), m_loadCaseId(loadCaseId) {}
    virtual ~KDSLoadHistory();

    int m_timeHistoryId;
    int m_loadCaseId;
};
