/*
 * Holds the new-file switch, four keep flags and an optional retained view state; the state record
 * is created on its first set and read back only as a copy.
 */
#include "KDSNewFileSettings.h"

KDSNewFileSettings::KDSNewFileSettings() : m_bEnabled(false), m_abKeep{true, true, true, true} {}

void KDSNewFileSettings::GetKeepFlags(bool flags[4]) const {
    for (int i = 0; i < 4; ++i) flags[i] = m_abKeep[i];
}

void KDSNewFileSettings::SetKeepFlags(const bool flags[4]) {
    for (int i = 0; i < 4; ++i) m_abKeep[i] = flags[i];
}

void KDSNewFileSettings::SetRetainedState(const KDSRetainedViewState& state) {
    if (!m_pRetained) m_pRetained.reset(new KDSRetainedViewState());
    m_pRetained->Assign(state);
}

KDSRetainedViewState KDSNewFileSettings::GetRetainedState() const {
    // Without a record the caller gets a default state, whose fringe result ID and step are both
    // -1.
    return m_pRetained ? *m_pRetained : KDSRetainedViewState();
}
