// Provisional bodies of the view items the view's drawing calls, until each
// item draws itself: they draw nothing.
#include "VTODrawContext.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"

void VTBackground::Draw(VTDrawContext*) {}

void VTFog::Apply(VTDrawContext*, float, const VTBackground*) {}

void VTInfoBox::UpdateTexts(VTFrameSet*, int) {}

void VTInfoBox::Draw(VTDrawContext*) {}

void VTAxisCross::DrawOriginAxis(VTDrawContext*, VTView*, const VTColorUbyte&) {}

void VTAxisCross::DrawFixedAxis(VTDrawContext*, VTView*, const VTColorUbyte&) {}

void VTViewLogo::Draw(VTDrawContext*, VTView*) {}

void VTViewTextManager::Draw(VTDrawContext*) {}
