// Which view settings survive when another file replaces the current one:
// a switch (off) and four keep flags (on), in this order: scalar result,
// fringe range, step number, viewpoint; and the view state recorded before
// the last document was closed. Kept in memory for one run only.
#pragma once

#include <memory>

#include "KDSRetainedViewState.h"
#include "VTOTypes.h"

class KDSNewFileSettings {
public:
    enum { KEEP_SCALAR_RESULT = 0, KEEP_FRINGE_RANGE = 1, KEEP_STEP_NUMBER = 2, KEEP_VIEWPOINT = 3 };

    KDSNewFileSettings();

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // The four flags at once.
    void GetKeepFlags(bool flags[4]) const;
    void SetKeepFlags(const bool flags[4]);
    bool GetKeepFlag(int which) const { return which >= 0 && which < 4 && m_abKeep[which]; }

    // The view state recorded before a document was closed.
    bool HasRetainedState() const { return m_pRetained != nullptr; }
    // Creates the record on first use, then copies the given one into it.
    void SetRetainedState(const KDSRetainedViewState& state);
    // A copy; an empty record when none.
    KDSRetainedViewState GetRetainedState() const;
    // Frees the record and its camera.
    void ClearRetainedState() { m_pRetained.reset(); }

private:
    bool m_bEnabled;
    bool m_abKeep[4];
    std::unique_ptr<KDSRetainedViewState> m_pRetained;
};
