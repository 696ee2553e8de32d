// What the VTFx export walks through: exported frames and parts, and value
// picking through index lists.
#include "VTOVTFxExportParts.h"

#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOPart.h"
#include "VTOTypes.h"

namespace vtfxexport {

// Clears frames first. With mode-shape frames, only frame 0 is returned, or none if the set is
// empty. Otherwise every frame is returned in index order, each pointer as GetFrame returns it.
void GetExportedFrames(const VTFrameSet& frameSet, std::vector<VTFrame*>& frames) {
    frames.clear();
    const VTFrameGenerator* generator = frameSet.GetFrameGenerator();
    const bool modeShapes = generator && generator->GetNumModeShapeFrames() > 0;
    const int count = modeShapes ? (frameSet.GetNumFrames() > 0 ? 1 : 0) : frameSet.GetNumFrames();
    for (int i = 0; i < count; ++i) frames.push_back(frameSet.GetFrame(i));
}

bool IsPartExported(const VTPart* part, bool visibleOnly) {
    if (!part) return false;
    if (!visibleOnly) return true;
    const VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
    return attributes && attributes->GetVisible();
}

// Keeps the frame's part order, so the k-th entry is the k-th exported part.
void GetExportedParts(const VTFrame& frame, bool visibleOnly, std::vector<VTPart*>& parts) {
    parts.clear();
    for (int i = 0; i < frame.GetNumParts(); ++i) {
        VTPart* part = frame.GetPart(i);
        if (IsPartExported(part, visibleOnly)) parts.push_back(part);
    }
}

// Example: a frame with ID -1 at position 2 is written as state 3. An ID of 0 or more is used as
// it stands.
int GetExportedStateID(const VTFrame& frame, int position) {
    const int id = frame.GetFrameID();
    return id < 0 ? position + 1 : id;
}

namespace {

// Fills out with one value per index. For example, three values and indices {2, -1, 5} give
// {values[2], undefined, undefined}. An empty index list leaves out empty and succeeds, and only a
// failed Alloc returns false.
template <class Array, class Value>
bool Pick(const Array& values, const VTIntArray& indices, Array& out, const Value& undefined) {
    out.Truncate(0);
    const int n = indices.GetNumItems();
    if (n == 0) return true;
    if (!out.Alloc(n, -1, true)) return false;
    for (int i = 0; i < n; ++i) {
        const int index = indices[i];
        out[i] = index >= 0 && index < values.GetNumItems() ? values[index] : undefined;
    }
    return true;
}

}  // namespace

bool PickValues(const VTFloatArray& values, const VTIntArray& indices, VTFloatArray& out) {
    return Pick(values, indices, out, VTValueRules::UNDEFINED_VALUE);
}

bool PickValues(const VTVectorArray& values, const VTIntArray& indices, VTVectorArray& out) {
    return Pick(values, indices, out, VTUndefinedVector);
}

}  // namespace vtfxexport
