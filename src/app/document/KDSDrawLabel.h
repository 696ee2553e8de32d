// The label the overlay uses as the template of every detached user label.
#pragma once

#include "VTOLabels.h"

class KDSDrawLabel : public VTLabel {
public:
    KDSDrawLabel() { SetClassTag("KDSDrawLabel"); }
};
