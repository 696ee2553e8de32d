// What a pick on the document's surface gave: the surface vertex index (-1:
// nothing picked), the surface polygon index and the engine's pick item.
#pragma once

#include <cstdint>

#include "VTOPick.h"

class KDSPickResult {
public:
    KDSPickResult();
    ~KDSPickResult();

    int64_t m_index;
    int64_t m_polygon;
    VTPickItem m_item;
};
