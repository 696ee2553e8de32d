// The value range of a result over all frames of a frame set.
#include "VTOFrame.h"
#include "VTOFrameSet.h"

bool VTFrameSet::GetScalarResultRange(VTFloatRange& range, const VTResultID& id) const {
    bool any = false;
    VTFloatRange all;
    for (int i = 0; i < GetNumFrames(); ++i) {
        const VTFrame* frame = GetFrame(i);
        VTIndexedFloatRange part;
        if (!frame || !frame->GetScalarResultRange(id, &part)) continue;
        if (part.min < all.min) all.min = part.min;
        if (part.max > all.max) all.max = part.max;
        any = true;
    }
    if (any) range = all;
    return any;
}
