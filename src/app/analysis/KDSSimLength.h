// One simulation-length row of a dynamic analysis; all unset when new.
#pragma once

#include "KDSCommandPacket.h"

class KDSSimLength {
public:
    float m_terminationTime = KDS_UNSET_FLOAT;
    float m_timeIncrement = KDS_UNSET_FLOAT;
    float m_resultSaveIncrement = KDS_UNSET_FLOAT;
};
