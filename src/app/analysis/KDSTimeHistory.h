// One time history of a dynamic set-up: an ID, a name and points (time,
// factor) kept in ascending time by the editing operations, or a switch,
// which carries no points of its own.
#pragma once

#include "KDSCommandPacket.h"
#include "VTOArray.h"

class KDSTimeHistory {
public:
    KDSTimeHistory();
    virtual ~KDSTimeHistory();

    // Appends the point, then sorts the points by time.
    void AddPoint(float time, float factor);
    // Sets the time of a point, then sorts the points by time.
    void SetTime(int index, float time);
    void SetFactor(int index, float factor);
    float GetTime(int index) const { return m_times[index]; }
    float GetFactor(int index) const { return m_factors[index]; }
    int GetNumPoints() const { return m_times.GetNumItems(); }
    void RemovePoint(int index);
    // Replaces the points by copies, in the given order (not sorted). Arrays
    // of different lengths give as many points as the shorter holds.
    void SetPoints(const VTFloatArray& times, const VTFloatArray& factors);
    bool GetPoints(VTFloatArray& times, VTFloatArray& factors) const;
    // Reorders the points by ascending time; each factor stays with its time.
    void SortPoints();
    VTString GetName() const { return m_name; }

    int m_id;
    VTString m_name;
    bool m_switch;

private:
    VTFloatArray m_times;
    VTFloatArray m_factors;
};

typedef VTOArray<KDSTimeHistory*> KDSTimeHistoryList;

// Empties the destination (its entries are not deleted) and appends a new
// copy of every source history, in order.
void KDSCopyTimeHistoryList(KDSTimeHistoryList& destination, const KDSTimeHistoryList& source);

// Deletes the owner's histories and gives it a copy of every source
// history, in order.
void KDSReplaceByCopies(KDSOwnedList<KDSTimeHistory>& owner, const KDSTimeHistoryList& source);
