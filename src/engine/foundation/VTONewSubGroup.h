// Writing a list of property groups: each sub-group is made, filled by its
// writer and appended in one step.
#pragma once

#include "VTOAlloc.h"
#include "VTOProperties.h"

// Appends to `parent` a new group that `fill` (given the group as a
// VTPropertyGroupAPI&) fills; false, with nothing appended, when the group
// cannot be made, filled or added.
template <class Fill>
bool VTAddNewSubGroup(VTPropertyGroup& parent, Fill fill) {
    VTPropertyGroupAPI* group = VTNew<VTPropertyGroupAPI>();
    if (!group) return false;
    VTRefCountClass::AddRef(group);
    const bool added = fill(*group) && parent.AddSubGroupAutoID(group);
    VTRefCountClass::Release(group);
    return added;
}
