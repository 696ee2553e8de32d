// The VTF reader's precomputed cut planes, cut surfaces, iso surfaces and
// particle traces, described per state by *INTERNALSTRING blocks.
#include "VTODataInterfaceVTF.h"

bool VTDataVTFInterface::GetCutPlane(VTFrame*, const VTCutPlaneSettings*, int, int, VTDisplayCutPlane*,
                                     VTProgress*) {
    return false;
}
bool VTDataVTFInterface::GetCutSurface(VTFrame*, const VTCutSurfaceSettings*, int, int, VTDisplayCutSurface*,
                                       VTProgress*) {
    return false;
}
bool VTDataVTFInterface::GetIsoSurface(VTFrame*, const VTIsoSurfaceSettings*, int, int, VTDisplayIsoSurface*,
                                       VTProgress*) {
    return false;
}
bool VTDataVTFInterface::GetParticleTrace(VTFrame*, const VTParticleTraceSettings*, int, VTDisplayParticleTrace*,
                                          VTProgress*) {
    return false;
}
