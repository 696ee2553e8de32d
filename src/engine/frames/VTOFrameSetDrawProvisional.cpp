// Provisional bodies of the frame set's drawing operations, so that views can
// draw frame sets before frame-set drawing itself is in place: nothing is
// drawn. Replaced by the frame-set drawing.
#include "VTOFrameSet.h"

bool VTFrameSet::Draw(VTDrawContext*, VTView*, const VTFramePosition&, bool, bool) { return true; }

bool VTFrameSet::UpdateDisplayLists(VTDrawContext*, bool) { return true; }

bool VTFrameSet::UpdateContextObject(VTDrawContext*) { return true; }

void VTFrameSet::SetCurrentFrame(const VTFramePosition&) {}
