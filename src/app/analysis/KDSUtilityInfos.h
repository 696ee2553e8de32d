// The utility programs described in "Vorn_Utils.pfc", in file order.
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

    // Reads the catalogue file. A file that cannot be opened gives false and
    // leaves the list and the error text as they were; a description without
    // program name or program file refuses the whole file (empty list, the
    // reason in the error text when one is given).
    bool ReadFile(const VTString& path, VTString* errorText);
    // Appends a copy of the description.
    void AddUtility(const KDSUtilityInfo& info);
    // Deletes every description.
    void Clear();
    int GetCount() const { return static_cast<int>(m_infos.size()); }
    // Null for an index outside 0 .. count - 1.
    const KDSUtilityInfo* GetAt(int index) const;

private:
    std::vector<KDSUtilityInfo*> m_infos;
};
