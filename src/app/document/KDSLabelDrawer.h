// A label queue that can draw with a temporary font style and reports the
// pixel rectangle of every box it drew (the detached user labels are moved
// and hit-tested by these rectangles).
#pragma once

#include <vector>

#include "VTOLabels.h"
#include "VTOTypes.h"

class KDSLabelDrawer : public VTLabelDrawer {
public:
    explicit KDSLabelDrawer(VTDrawContext* dc);
    ~KDSLabelDrawer() override;

    // Draws every queued label (whatever its anchor test says) at its anchor's
    // window position, appending each label's box to `rectangles` when given
    // (left, bottom, right, top in viewport pixels; all 0 without a box).
    // `style` (font style flags) replaces the font's style meanwhile.
    bool DrawAll(std::vector<VTIntRect>* rectangles, const int* style);
    // One label as the engine's drawer draws it, with the temporary style.
    bool DrawLabel(const VTLabel& label, VTIntRect* rectangle, const int* style);
};
