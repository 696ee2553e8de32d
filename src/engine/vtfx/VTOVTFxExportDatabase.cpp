// The VTFx exporter: the steps that fill a database (geometry, sets, state
// information, results, precomputed items and 2D plots). They write nothing
// yet; each succeeds so that a case gets its (empty) database folder.
#include "VTOVTFxExport.h"

bool VTFxExport::ExportFirstOrderPolys(VTFxDatabase*, VTDatabase*, VTFrameSet*, const VTPart&, int) { return true; }

bool VTFxExport::GetFirstOrderResultMapping(const VTPart&, int, VTIntArray*) { return true; }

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
