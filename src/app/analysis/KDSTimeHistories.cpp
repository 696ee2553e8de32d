/*
 * Holds the time histories of a command packet, in list order. Read empties the list and passes
 * each "HISTORY" body line to ReadHistory, which parses the line, builds one history and hands it
 * to AddTimeHistory; AddTimeHistory refuses an ID already in the list. The first bad line stops
 * the reading, gives its error text and leaves the list empty. WriteBody writes each history back
 * as one line, with its words in the order ReadHistory reads them.
 */
#include "KDSTimeHistories.h"

KDSTimeHistories::KDSTimeHistories() {}

KDSTimeHistories::~KDSTimeHistories() { m_histories.Clear(); }

bool KDSTimeHistories::IsValid(VTString*) const {
    for (int i = 0; i < m_histories.GetNumItems(); ++i) {
        const KDSTimeHistory* history = m_histories.GetAt(i);
        // A switch carries no points, so only a history that is no switch and has no points makes
        // the list invalid.
        if (!history->m_switch && history->GetNumPoints() < 1) return false;
    }
    return true;
}

bool KDSTimeHistories::AddTimeHistory(KDSTimeHistory* history) {
    if (!history) return false;
    // On a duplicate ID the history is not taken over, so the caller must still delete it.
    for (int i = 0; i < m_histories.GetNumItems(); ++i)
        if (m_histories.GetAt(i)->m_id == history->m_id) return false;
    return m_histories.Add(history) >= 0;
}

bool KDSTimeHistories::SetTimeHistories(const KDSTimeHistoryList* histories) {
    if (!histories || histories->GetNumItems() == 0) return false;
    // The current histories are deleted first; the given list and its entries stay the caller's.
    KDSReplaceByCopies(m_histories, *histories);
    return true;
}

void KDSTimeHistories::WriteBody(VTString& text) const {
    for (int i = 0; i < m_histories.GetNumItems(); ++i) {
        const KDSTimeHistory* history = m_histories.GetAt(i);
        // The line form is "History <id> Switch <name>" or "History <id> Points <n> t1 f1 ... tn
        // fn <name>", e.g. "History 3 Points 2 0 1 0.5 2 Ramp".
        text += VTStringFormat("History %d", history->m_id);
        if (history->m_switch) {
            text += " Switch";
        } else {
            text += VTStringFormat(" Points %d", history->GetNumPoints());
            for (int k = 0; k < history->GetNumPoints(); ++k)
                text += VTString(" ") + KDSFormatFloat(history->GetTime(k)) + " " + KDSFormatFloat(history->GetFactor(k));
        }
        text += VTString(" ") + history->m_name + "\n";
    }
}

bool KDSTimeHistories::ReadHistory(const KDSSetupLine& line, VTString& error) {
    VTString words = line.value;
    const int id = words.GetFirstWord().ToInt(0);
    // Upper-cased, so the keyword matches in any letter case.
    const VTString form = words.GetNextWord().Upper();
    const bool isSwitch = form.Compare("SWITCH") == 0;
    if (!isSwitch && form.Compare("POINTS") != 0)
        return KDSSetupError(error, "Error: Missing 'Points' or 'Switch' keyword: '%s'", line.line.GetStr());
    VTFloatArray times;
    VTFloatArray factors;
    if (!isSwitch) {
        const int count = words.GetNextWord().ToInt(0);
        if (count < 1) return KDSSetupError(error, "Error: No points: '%s'", line.line.GetStr());
        // Only the last number of the points may be missing (it reads as
        // 0); a count the line cannot hold is refused, not filled with
        // zeros.
        VTString rest = words.GetRemainder();
        // Counting runs on the copy `rest`, so the position in `words` stays before the first
        // time. It stops at 2 * count, and the 2LL keeps that product from overflowing int for a
        // huge count.
        long long available = 0;
        for (VTString word = rest.GetFirstWord(); !word.IsEmpty() && available < 2LL * count;
             word = rest.GetNextWord())
            ++available;
        // E.g. count 2 with "0 1 0.5" gives 3 words, which is enough, and the last factor reads as
        // 0; "0 1" gives 2 words, fewer than 3, and is refused.
        if (available < 2LL * count - 1)
            return KDSSetupError(error, "Error: More points than the line holds: '%s'", line.line.GetStr());
        if (!times.Alloc(count) || !factors.Alloc(count))
            return KDSSetupError(error, "Error: Too many points: '%s'", line.line.GetStr());
        for (int k = 0; k < count; ++k) {
            times.Set(k, KDSTextToFloat(words.GetNextWord()));
            factors.Set(k, KDSTextToFloat(words.GetNextWord()));
        }
    }
    // A switch gets the two empty arrays, so it has no points.
    KDSTimeHistory* history = new KDSTimeHistory;
    history->m_id = id;
    history->m_switch = isSwitch;
    // The name is whatever follows the last point's factor.
    history->m_name = words.GetRemainder().Trimmed();
    history->SetPoints(times, factors);
    // AddTimeHistory did not take the history over, so it is deleted here.
    if (!AddTimeHistory(history)) {
        delete history;
        return KDSSetupError(error, "A time history with ID %d exists already.", id);
    }
    return true;
}

bool KDSTimeHistories::Read(VTASCIIFile& file, VTString* errorText) {
    m_histories.Clear();
    VTString error;
    KDSSetupLine line;
    bool ok = true;
    // Body lines with other keywords are skipped.
    while (ok && ReadBodyLine(file, line))
        if (line.Is("HISTORY")) ok = ReadHistory(line, error);
    if (ok) return true;
    if (errorText) *errorText = error;
    // On failure the list is emptied, so no partly read histories remain.
    m_histories.Clear();
    return false;
}
