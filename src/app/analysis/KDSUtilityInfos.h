// The utility programs described in "Vorn_Utils.pfc". Its reader is not
// written yet: it logs its call (KDSStandInLog), accepts any file that can be
// opened, describes no utility, and fails with the text a test sets.
#pragma once

#include <vector>

#include "KDSUtilityInfo.h"
#include "VTOString.h"

class KDSUtilityInfos {
public:
    KDSUtilityInfos();
    virtual ~KDSUtilityInfos();
    KDSUtilityInfos(const KDSUtilityInfos&) = delete;
    KDSUtilityInfos& operator=(const KDSUtilityInfos&) = delete;

    bool ReadFile(const VTString& path, VTString* errorText);
    // Appends a description (the reader fills the list this way).
    void Add(const KDSUtilityInfo& info) { m_infos.push_back(info); }
    int GetCount() const { return static_cast<int>(m_infos.size()); }
    // Null for an index outside 0 .. count - 1.
    const KDSUtilityInfo* GetAt(int index) const;

private:
    std::vector<KDSUtilityInfo> m_infos;
};
