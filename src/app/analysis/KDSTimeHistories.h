// The time histories of a dynamic set-up, with IDs unique within the list.
#pragma once

#include "KDSCommandPacket.h"
#include "KDSTimeHistory.h"

class KDSTimeHistories : public KDSCommandPacket {
public:
    KDSTimeHistories();
    ~KDSTimeHistories() override;

    VTString BeginKeyword() const override { return "BEGINTIMEHISTORY"; }
    VTString EndKeyword() const override { return "ENDTIMEHISTORY"; }
    bool Read(VTASCIIFile& file, VTString* errorText) override;
    // Every history that is not a switch has a point.
    bool IsValid(VTString* message) const override;

    // Takes the history over; false (the caller keeps it) for none or an
    // ID already in the list.
    bool AddTimeHistory(KDSTimeHistory* history);
    // Replaces the histories by copies of the given ones; false, changing
    // nothing, for none or an empty list.
    bool SetTimeHistories(const KDSTimeHistoryList* histories);
    int GetNumTimeHistories() const { return m_histories.GetNumItems(); }
    KDSTimeHistory* GetTimeHistory(int index) const { return m_histories.GetAt(index); }
    const KDSTimeHistoryList& GetTimeHistories() const { return m_histories; }

protected:
    void WriteBody(VTString& text) const override;

private:
    // Reads one "History" line; false with the error text on a bad line.
    bool ReadHistory(const KDSSetupLine& line, VTString& error);

    KDSOwnedList<KDSTimeHistory> m_histories;
};
