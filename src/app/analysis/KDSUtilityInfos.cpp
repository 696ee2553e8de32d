#include "KDSUtilityInfos.h"

#include "KDSStandInReader.h"

KDSUtilityInfos::KDSUtilityInfos() {}

KDSUtilityInfos::~KDSUtilityInfos() {}

bool KDSUtilityInfos::ReadFile(const VTString& path, VTString* errorText) {
    m_infos.clear();
    return KDSStandInReadFile("KDSUtilityInfos::ReadFile", path, errorText);
}

const KDSUtilityInfo* KDSUtilityInfos::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &m_infos[static_cast<size_t>(index)];
}
