// One load-definition row of a static or cyclic analysis; every field unset
// when new. Static rows leave the max displacement unset.
#pragma once

#include "KDSCommandPacket.h"

class KDSLoadDefinition {
public:
    int m_loadCaseId = KDS_UNSET_INT;
    float m_loadIncrement = KDS_UNSET_FLOAT;
    float m_maxLoad = KDS_UNSET_FLOAT;
    float m_maxDisplacement = KDS_UNSET_FLOAT;
};
