// Provisional bodies of the stereo operations a
// view's drawing calls, until they are in place: they draw nothing and
// report failure where a result is asked.
#include "VTODrawContext.h"
#include "VTOStereo.h"

void VTStereo::BeginEye(bool, VTView*, VTDrawContext*, bool) {}

void VTStereo::EndEye(VTView*, VTDrawContext*) {}

bool VTSideBySideStereo::Allocate(VTRenderContext*, int, int) { return false; }

bool VTSideBySideStereo::Resize(VTRenderContext*, int, int) { return false; }

void VTSideBySideStereo::GetSize(int* width, int* height) const {
    if (width) *width = 0;
    if (height) *height = 0;
}

void VTSideBySideStereo::BeginEye(VTRenderContext*, bool) {}

void VTSideBySideStereo::EndEye(VTRenderContext*) {}

void VTSideBySideStereo::DrawBothEyes(VTRenderContext*) {}
