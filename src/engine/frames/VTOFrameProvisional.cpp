// Least forms of frame operations whose full forms are built with the frame
// drawing, the frame's tool items and its result colours; each is replaced
// by its full form. Until then a frame draws nothing, keeps its tool items
// and leaves its fringe colours as they are.
#include "VTOFrame.h"

bool VTFrame::UpdateCutPlanes(const VTOArray<VTCutPlaneSettings*>&, bool, VTProgress*) { return false; }

bool VTFrame::UpdateCutSurfaces(const VTOArray<VTCutSurfaceSettings*>&, bool, VTProgress*) { return false; }

bool VTFrame::UpdateIsoSurfaces(const VTOArray<VTIsoSurfaceSettings*>&, bool, VTProgress*) { return false; }

bool VTFrame::UpdateIsoVolumes(const VTOArray<VTIsoVolumeSettings*>&, bool, VTProgress*) { return false; }

