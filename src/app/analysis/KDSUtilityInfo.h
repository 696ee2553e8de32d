// One utility program that the user can run.
#pragma once

#include "VTOString.h"

class KDSUtilityInfo {
public:
    VTString m_name;
};
