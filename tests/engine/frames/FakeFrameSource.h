// Builds the frames a frame generator would make, without a database: each
// frame holds FE parts with the given (part ID, model ID) references, and a
// null entry where a pair is (-1, -1).
#pragma once

#include <utility>
#include <vector>

#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"

namespace vorntest {

using PartKeys = std::vector<std::pair<int, int>>;

inline VTFrame* MakeFrame(VTFrameSet& frameSet, const PartKeys& keys) {
    VTFrame* frame = frameSet.CreateFrame();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].first < 0 && keys[i].second < 0) {
            frame->SetPart(static_cast<int>(i), nullptr);
            continue;
        }
        VTPart* part = frameSet.CreatePart();
        part->SetPartRef(VTItemRef(1, keys[i].second, 1, keys[i].first));
        frame->SetPart(static_cast<int>(i), part);
    }
    return frame;
}

// Replaces the frame set's frames by one frame per entry, each with the same
// parts: what a regeneration leaves behind.
inline void Generate(VTFrameSet& frameSet, const PartKeys& keys, int numFrames = 1) {
    frameSet.SetNumFrames(0);
    for (int f = 0; f < numFrames; ++f) frameSet.SetFrame(f, MakeFrame(frameSet, keys));
}

}  // namespace vorntest
