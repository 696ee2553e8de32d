// Picks in the 3D view for the tests of the dialogs that take them: a pick
// straight down through the middle of the shown model, and one that misses
// it, each handed on by the GUI services as a Ctrl click on the view is.
#pragma once

#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "VTOBoundingBox.h"
#include "VTOPick.h"

namespace pickdialogtest {

// True when the pick hit an item of the model.
inline bool PickInView(shelltest::WindowApp& app, bool hit) {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTBoundingBox box;
    if (!frameSet || !app.view || !app.view->GetBoundingBox(&box, true, false, false)) return false;
    const VTVector centre = box.GetCenter();
    VTPickRay ray;
    const float aside = hit ? 0.0f : 100.0f * (box.max.x - box.min.x + 1.0f);
    ray.origin.Set(centre.x + aside, centre.y, box.max.z + 10.0f);
    ray.direction.Set(0.0f, 0.0f, -1.0f);
    const bool picked = frameSet->PickMasterElement(ray, 0);
    KDSGUIServices::NotifyPick(app.Services());
    return picked;
}

}  // namespace pickdialogtest
