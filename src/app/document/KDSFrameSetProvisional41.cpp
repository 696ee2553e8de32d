// Least bodies of the user's fringe range until the frame set keeps it.
#include "KDSFrameSet.h"

bool KDSFrameSet::GetUserScalarRange(VTFloatRange& range) const {
    range.SetUndefined();
    return false;
}

void KDSFrameSet::SetUserScalarRange(const VTFloatRange& range) { (void)range; }
