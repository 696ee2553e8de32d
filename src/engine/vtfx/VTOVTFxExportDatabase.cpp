// The VTFx exporter: the steps that fill a database (geometry, sets, state
// information, results, precomputed items and 2D plots). They write nothing
// yet; each succeeds so that a case gets its (empty) database folder.
#include "VTOVTFxExport.h"

bool VTFxExport::ExportGeometry(VTFxDatabase*, VTFxGeometryBlock*, VTFrameSet*, VTFxGeometryMapping&, VTProgress*) {
    return true;
}

bool VTFxExport::WriteNodes(VTFxDatabase*, const VTNodes*, int, const VTIntArray*, const VTMatrix4*) { return true; }

bool VTFxExport::WriteElements(VTFxDatabase*, const VTDataFEMPart&, int) { return true; }

bool VTFxExport::WriteCrossSections(VTFxDatabase*, const VTElementExpansionManager&, int) { return true; }

bool VTFxExport::WriteIndexedFaceSet(VTFxDatabase*, const VTPartIFS*, int, const VTIntArray*) { return true; }

bool VTFxExport::WriteIndexedFaceSet(VTFxDatabase*, const VTPart*, const VTPartIFS&, int, const VTIntArray*, bool) {
    return true;
}

bool VTFxExport::ExportFirstOrderPolys(VTFxDatabase*, VTDatabase*, VTFrameSet*, const VTPart&, int) { return true; }

bool VTFxExport::GetFirstOrderResultMapping(const VTPart&, int, VTIntArray*) { return true; }

bool VTFxExport::ExportSets(VTFxDatabase*, VTFxGeometryBlock*, VTFrameSet*, VTProgress*) { return true; }

bool VTFxExport::ExportStateInfo(VTFxDatabase*, VTFrameSet*, VTProgress*) { return true; }

bool VTFxExport::ExportPartTransformationMatrices(VTFxDatabase*, VTFrameSet*, VTFxGeometryBlock*, bool) {
    return true;
}

bool VTFxExport::IsOutlineExport(VTFrameSet*) const { return false; }

VTFxGeometryState* VTFxExport::FindGeometryEntryForFrame(VTFxGeometryBlock*, VTFrame*) const { return nullptr; }

bool VTFxExport::ExportResults(VTFxDatabase*, VTFxGeometryBlock*, VTFrameSet*, VTProgress*) { return true; }

bool VTFxExport::Write1DResults(VTFxDatabase*, const VTDataPartScalarResult&, int, int, const VTFloatRange&,
                                const VTIntArray*, int) {
    return true;
}

bool VTFxExport::Write3DResults(VTFxDatabase*, const VTDataPartVectorResult&, int, int, float, const VTIntArray*,
                                int) {
    return true;
}

bool VTFxExport::WriteDisplacementResults(VTFxDatabase*, const VTDataPartDisplacements&, int, int, const VTNodes*,
                                          const VTIntArray*) {
    return true;
}

bool VTFxExport::WriteVisibilityResult(VTFxDatabase*, const VTDataPartVisibilityResult&, int, int,
                                       const VTIntArray*) {
    return true;
}

bool VTFxExport::WriteElementResults(VTFxDatabase*, const VTPartElementResult&, int, int, const VTPart&) {
    return true;
}

bool VTFxExport::IsPolygonModelPartWithoutSurface(const VTPart&) const { return false; }

bool VTFxExport::ExportPrecomputedItems(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::ExportCutplanes(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::ExportCutSurfaces(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::ExportIsoSurfaces(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::ExportIsoVolumes(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::ExportParticleTraces(VTFxDatabase*, VTFrameSet*, int, VTProgress*) { return true; }

bool VTFxExport::Export2DPlotData(VTFxDatabase*, int* firstPlotBlockID, const VTView*) {
    if (firstPlotBlockID) *firstPlotBlockID = -1;
    return true;
}

bool VTFxExport::WritePlotDatabase(int*, int, int* firstPlotBlockID, const VTView*, VTProgress*) {
    if (firstPlotBlockID) *firstPlotBlockID = -1;
    return true;
}
