// The application's 3D view: the engine's view, registered with the view
// manager by the view widget. So far only the engine view; the off-screen
// image answers false until the view is drawn off screen.
#pragma once

#include "VTOView.h"

class VTRGBImage;
struct VTIntRect;

class KDSView : public VTView {
public:
    // An engine view with view ID -1.
    KDSView();
    ~KDSView() override;

    // Draws the view off screen into the target image, the whole view or
    // the window rectangle (x0, y0, x1, y1) of it. False when the image
    // could not be made; so far always false.
    virtual bool RenderImage(VTRGBImage* target, const VTIntRect* rectangle);
};
