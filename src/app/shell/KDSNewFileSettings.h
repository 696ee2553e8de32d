// Which view settings survive when another file replaces the current one:
// a switch (off) and four keep flags (on), in this order: scalar result,
// fringe range, step number, viewpoint. Kept in memory for one run only.
#pragma once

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

private:
    bool m_bEnabled;
    bool m_abKeep[4];
};
