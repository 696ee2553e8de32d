// The VTF reader's results, transformations, queries, sets, 2D plots,
// textures, properties and precomputed items.
//
// Placeholders until these getters are built: each fails with an error (or
// answers "nothing there"), so a database on a VTF file has geometry and
// metadata but no results yet. ReadElementProperties and HasPrecomputedItems
// are built already (VTODataInterfaceVTFGeometry.cpp, VTODataInterfaceVTF.cpp).
#include "VTODataInterfaceVTF.h"

namespace {
bool NotAvailable(VTErrorBase& holder, const char* function) {
    return holder.SetError(VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, __LINE__), 1001,
                           "%s is not available for VTF files", function);
}
}  // namespace

int VTFResultMappingToEngine(int vtfMapping) {
    static const int engine[] = {1, 2, 6, 3, 4, 5};
    return vtfMapping >= 0 && vtfMapping <= 5 ? engine[vtfMapping] : 99;
}

bool VTDataVTFInterface::GetSet(const VTFEMSetSpec&, VTDataSet*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetSet()");
}
bool VTDataVTFInterface::GetScalar(const VTFEMResultSpec&, VTDataScalarResult*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetScalar()");
}
bool VTDataVTFInterface::GetVector(const VTFEMResultSpec&, VTDataVectorResult*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetVector()");
}
bool VTDataVTFInterface::GetDisplacement(const VTFEMResultSpec&, VTDataDisplacements*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetDisplacement()");
}
bool VTDataVTFInterface::GetVisibility(const VTFEMResultSpec&, VTDataVisibilityResult*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetVisibility()");
}
bool VTDataVTFInterface::GetElementResult(const VTFEMResultSpec&, VTDataElementResult*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetElementResult()");
}
bool VTDataVTFInterface::Query(const VTFEMQuerySpec&, VTDataValueCollection*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::Query()");
}
bool VTDataVTFInterface::GetTransformations(const VTFEMResultSpec&, VTDataTransformations*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetTransformations()");
}
bool VTDataVTFInterface::GetProperties(VTPropertyGroupAPI*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetProperties()");
}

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

int VTDataVTFInterface::GetNum2DPlots() { return 0; }
VTString VTDataVTFInterface::Get2DPlotName(int) { return VTString(); }
int VTDataVTFInterface::Get2DPlotIndex(int) { return -1; }
int VTDataVTFInterface::Get2DPlotNumXVariables(int) { return 0; }
int VTDataVTFInterface::Get2DPlotNumYVariables(int) { return 0; }
VTStringArray VTDataVTFInterface::Get2DPlotXVariableNames(int) { return VTStringArray(); }
VTStringArray VTDataVTFInterface::Get2DPlotYVariableNames(int) { return VTStringArray(); }
VTStringArray VTDataVTFInterface::Get2DPlotXVariableUnits(int) { return VTStringArray(); }
VTStringArray VTDataVTFInterface::Get2DPlotYVariableUnits(int) { return VTStringArray(); }
bool VTDataVTFInterface::GetPlotValues(int, int, int, VTFloatArray*, VTFloatArray*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetPlotValues()");
}

bool VTDataVTFInterface::ApplyScalarResultBlock(VTDataFEMGeometry*, VTFResultBlock*, VTDataScalarResult*) {
    return NotAvailable(*this, "VTDataVTFInterface::ApplyScalarResultBlock()");
}
bool VTDataVTFInterface::ApplyVectorResultBlock(VTDataFEMGeometry*, VTFResultBlock*, VTDataVectorResult*) {
    return NotAvailable(*this, "VTDataVTFInterface::ApplyVectorResultBlock()");
}
bool VTDataVTFInterface::ApplyDisplacementResultBlock(VTDataFEMGeometry*, VTFResultBlock*, VTDataDisplacements*,
                                                      bool) {
    return NotAvailable(*this, "VTDataVTFInterface::ApplyDisplacementResultBlock()");
}
bool VTDataVTFInterface::ApplyElementResultBlock(VTDataFEMGeometry*, VTFPositionResultBlock*,
                                                 VTDataElementResult*) {
    return NotAvailable(*this, "VTDataVTFInterface::ApplyElementResultBlock()");
}
bool VTDataVTFInterface::CreateDisplacementFromVector(const VTFEMResultSpec&, VTDataDisplacements*, VTProgress*) {
    return NotAvailable(*this, "VTDataVTFInterface::CreateDisplacementFromVector()");
}
VTFDArireScalarBlock* VTDataVTFInterface::FindDArireScalarBlock(int, int) const { return nullptr; }
VTFDArireVectorBlock* VTDataVTFInterface::FindDArireVectorBlock(int, int) const { return nullptr; }
VTFDArirePositionResultBlock* VTDataVTFInterface::FindDArirePositionResultBlock(int) const { return nullptr; }
bool VTDataVTFInterface::GetDArireTransformations(VTFDArireTransformationBlock*, int, int, VTDataFEMGeometry*,
                                                  VTDataTransformations*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetDArireTransformations()");
}
bool VTDataVTFInterface::ComputeIndices(VTFEMQuerySpec&) {
    return NotAvailable(*this, "VTDataVTFInterface::ComputeIndices()");
}
bool VTDataVTFInterface::QueryValues(const VTFEMQuerySpec&, VTDataValueCollection*, VTFResultBlock*, int, int) {
    return NotAvailable(*this, "VTDataVTFInterface::QueryValues()");
}
int VTDataVTFInterface::GetPartBlockID(int, int, int) { return -1; }

bool VTDataVTFInterface::LoadTexturesIntoImageManager() {
    return NotAvailable(*this, "VTDataVTFInterface::LoadTexturesIntoImageManager()");
}
VTF2DPlotDataBlock* VTDataVTFInterface::Get2DPlotDataBlock(int) { return nullptr; }
VTF2DPlotSeriesBlock* VTDataVTFInterface::Get2DPlotSeriesBlock(int) { return nullptr; }
bool VTDataVTFInterface::GetOldTransformations(VTFTransformationBlock*, int, int, VTDataFEMGeometry*,
                                               VTDataTransformations*) {
    return NotAvailable(*this, "VTDataVTFInterface::GetOldTransformations()");
}
