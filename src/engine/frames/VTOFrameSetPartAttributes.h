// Display attributes of one part.
//
// The frame set keeps one record per part index; the database metadata keeps
// the defaults that a file gives for a part. Only the construction and the
// virtual destruction of a record are declared so far; the attributes
// themselves join with the frame-set work.
#pragma once

#include "VTOObject.h"

class VTFrameSetPartAttributes : public VTObject {
public:
    VTFrameSetPartAttributes() { SetClassTag("VTFrameSetPartAttributes"); }
    ~VTFrameSetPartAttributes() override {}
    VTFrameSetPartAttributes(const VTFrameSetPartAttributes&) = delete;
    VTFrameSetPartAttributes& operator=(const VTFrameSetPartAttributes&) = delete;
};
