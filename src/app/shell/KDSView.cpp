#include "KDSView.h"

KDSView::KDSView() : VTView(-1) {}

KDSView::~KDSView() {}

bool KDSView::RenderImage(VTRGBImage* target, const VTIntRect* rectangle) {
    (void)target;
    (void)rectangle;
    // Views are not drawn off screen yet.
    return false;
}
