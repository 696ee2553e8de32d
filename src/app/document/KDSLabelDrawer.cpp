/*
 * Draws the queued labels in passes: anchors are projected, leaders drawn, then each label is
 * drawn in window pixels between the begin and end of the pixel pass, stopping at the first label
 * that fails. The class tag is this class's own while the object lives, and the destructor sets it
 * back to the base tag.
 */
#include "KDSLabelDrawer.h"

#include "VTODrawContext.h"

KDSLabelDrawer::KDSLabelDrawer(VTDrawContext* dc) : VTLabelDrawer(dc) { SetClassTag("KDSLabelDrawer"); }

KDSLabelDrawer::~KDSLabelDrawer() { SetClassTag("VTLabelDrawer"); }

bool KDSLabelDrawer::DrawAll(std::vector<VTIntRect>* rectangles, const int* style) {
    VTDrawContext* dc = GetDrawContext();
    if (GetNumLabels() == 0) return true;
    if (!dc) return false;
    std::vector<bool> projected;
    AnchorPass(dc, &projected);
    LeaderPass(dc);
    bool clipped[6];
    BeginPixelPass(dc, clipped);
    bool ok = true;
    for (int i = 0; ok && i < GetNumLabels(); ++i) {
        VTIntRect rectangle;
        // A label whose anchor does not project has no window position.
        if (projected[static_cast<size_t>(i)]) ok = DrawLabel(*m_labels[i], rectangles ? &rectangle : nullptr, style);
        // A rectangle is appended even for an unprojected label, keeping rectangle n paired with
        // label n.
        if (ok && rectangles) rectangles->push_back(rectangle);
    }
    EndPixelPass(dc, clipped);
    return ok;
}

bool KDSLabelDrawer::DrawLabel(const VTLabel& label, VTIntRect* rectangle, const int* style) {
    return VTLabelDrawer::DrawLabel(GetDrawContext(), label, rectangle, style);
}
