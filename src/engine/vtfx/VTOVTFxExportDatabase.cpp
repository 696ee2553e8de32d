// The VTFx exporter: precomputed items (cut planes, cut surfaces, iso
// surfaces, iso volumes and particle traces of every frame) and the curves of
// the view's 2D plots, in the case's database or, for a frame set without a
// database, in a plot database of their own.
#include <memory>

#include "VTOAlloc.h"
#include "VTOColorLegend.h"
#include "VTOCutIsoSettings.h"
#include "VTOCutPlanePartAttributes.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODisplayParticleTrace.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONodes.h"
#include "VTOParticleTraceSettings.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPlot.h"
#include "VTOProgress.h"
#include "VTOToolManagers.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxExportParts.h"
#include "VTOView.h"

using namespace vtfxexport;

namespace {

// Builds the error location from the class name, the function and a line, so every failure in this
// file reports under the function that started the step.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxExport", function, line); }

// What differs between the surface items.
struct SurfaceItemKind {
    // Progress text sent when the item type starts, even when the frame set has no manager for it.
    const char* message;
    // Item type written into each PrecomputedItem block: cut planes 0, iso surfaces 1, iso volumes
    // 2, cut surfaces 3 (particle traces use 4 elsewhere in this file).
    int itemType;
    // When true, each piece's nodes are written through the piece's own matrix; cut surfaces keep
    // their nodes untransformed.
    bool transformNodes;
    // When false, contour-lines results are never written for the item type, whatever its settings
    // say.
    bool contourLines;
};

// The item's pieces of one frame: recomputed, then the display object at the
// manager's index.
template <class Display, class Settings>
Display* FrameItem(VTFrame& frame, const VTOArray<Settings*>& settings, int index, VTProgress* progress,
                   bool (VTFrame::*update)(const VTOArray<Settings*>*, bool, VTProgress*),
                   Display* (VTFrame::*get)(int) const) {
    (frame.*update)(&settings, false, progress);
    // The frame's pieces are recomputed from the whole settings list before the display object is
    // read, so the index must match the manager's item index used to build that list.
    return (frame.*get)(index);
}

// Whether the item's settings name a contour-lines result (iso volumes draw
// none).
template <class Settings>
auto ContourLinesResultSet(const Settings& settings) -> decltype(settings.GetContourLinesResultID(), bool()) {
    // This overload exists only for settings types that have GetContourLinesResultID; a result ID
    // of 0 or more counts as set.
    return settings.GetContourLinesResultID().resultID >= 0;
}
// A non-template overload wins over the template for the same argument, so iso volumes always
// answer false here.
inline bool ContourLinesResultSet(const VTIsoVolumeSettings&) { return false; }

// Writes the float values as a ResultValues block of one dimension.
bool WriteFloatValues(VTFxExport& exporter, VTFxDatabase* database, int id, int mapTo, const VTFloatArray& values,
                      const VTString& location) {
    // The values form one column per item, mapped to the block given as mapTo (a node/IFS block
    // ID, or -1 for no block); a failing SetResults is reported as an allocation error and a
    // failing write as error 1106.
    VTFxResultValuesBlock block(database, id);
    block.SetNumDimensions(1);
    block.SetMapToBlockID(mapTo);
    if (!block.SetResults(values, nullptr)) return exporter.SetAllocError(location);
    if (!block.WriteBlock()) return exporter.SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

// Same as WriteFloatValues, but with three dimensions for vector values.
bool WriteVectorValues(VTFxExport& exporter, VTFxDatabase* database, int id, int mapTo, const VTVectorArray& values,
                       const VTString& location) {
    VTFxResultValuesBlock block(database, id);
    block.SetNumDimensions(3);
    block.SetMapToBlockID(mapTo);
    if (!block.SetResults(values, nullptr)) return exporter.SetAllocError(location);
    if (!block.WriteBlock()) return exporter.SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

// An empty point list skips SetNodes yet still writes the block, so a state can name this ID even
// when there are no points.
bool WritePoints(VTFxExport& exporter, VTFxDatabase* database, int id, const VTVectorArray& points,
                 const VTString& location) {
    VTFxNodeBlock block(database, id);
    if (points.GetNumItems() > 0 && !block.SetNodes(points, nullptr)) return exporter.SetAllocError(location);
    if (!block.WriteBlock()) return exporter.SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

}  // namespace

// One surface item type over every frame: a PrecomputedItem block per item
// with a state record per frame and a part record per surface piece.
template <class Display, class Settings, class Attributes>
static bool ExportSurfaceItems(VTFxExport& exporter, VTFxDatabase* database, VTFrameSet* frameSet, int caseID,
                               VTProgress* progress, VTToolManager<Settings, Attributes>* manager,
                               const SurfaceItemKind& kind,
                               bool (VTFrame::*update)(const VTOArray<Settings*>*, bool, VTProgress*),
                               Display* (VTFrame::*get)(int) const, int* nextNode, int* nextValues,
                               int* nextItem) {
    // The location names ExportPrecomputedItems for every surface item type, since they all run
    // under it.
    const VTString location = Location("VTFxExport::ExportPrecomputedItems()", __LINE__);
    VTProgressMessage(progress, "%s", kind.message);
    // No frame set or no manager for the type means nothing to write; that is not an error.
    if (!manager || !frameSet) return true;
    VTOArray<Settings*> settingsList;
    // Collected once and handed to every frame's update, so all frames are recomputed from the
    // same settings.
    manager->GetSettingsList(settingsList);
    for (int item = 0; item < manager->GetNumItems(); ++item) {
        const Settings* settings = manager->GetSettings(item);
        // A null settings entry writes no block and consumes no item ID.
        if (!settings) continue;
        // The item block ID comes from the caller's counter, which is advanced at once, so a
        // failure later still leaves that ID used.
        VTFxPrecomputedItemBlock block(database, (*nextItem)++);
        block.SetItemType(kind.itemType);
        block.SetItemID(settings->GetID());
        block.SetCaseID(caseID);
        const VTFrameSetPartAttributes* attributes = manager->GetPartAttributes(item);
        // Only cut planes (type 0) can be hidden here: they need part attributes that are visible
        // with a draw style other than 7; every other type counts as shown.
        const bool shown = kind.itemType != 0 || (attributes && attributes->GetVisible() &&
                                                  attributes->GetDrawStyle() != 7);
        for (int f = 0; f < frameSet->GetNumFrames(); ++f) {
            VTFrame* frame = frameSet->GetFrame(f);
            if (!frame) continue;
            Display* display = FrameItem(*frame, settingsList, item, progress, update, get);
            // The state is added before the display and visibility checks, so each non-null frame
            // gets a state record, an empty one when the item shows nothing in it.
            VTFxPrecomputedState* state = VTNew<VTFxPrecomputedState>();
            if (!state || !block.AddState(state)) return exporter.SetAllocError(location);
            state->ID = GetExportedStateID(*frame, f);
            // Missing or hidden items leave the state with no part records, and for cut planes
            // also without a grid.
            if (!display || !shown) continue;
            for (int p = 0; p < display->GetNumParts(); ++p) {
                const VTPart* piece = display->GetPart(p);
                if (!piece) continue;
                VTFxPrecomputedPart* record = VTNew<VTFxPrecomputedPart>();
                // The record is freed here only because the list did not take it.
                if (!record || state->Parts.Add(record) < 0) {
                    delete record;
                    return exporter.SetAllocError(location);
                }
                // One ID serves both the node block and the IFS block of the piece; the two block
                // types number independently.
                const int id = (*nextNode)++;
                record->IFSBlockID = id;
                record->NodeBlockID = id;
                // A piece without display nodes passes null nodes on to WriteNodes.
                const VTNodes* nodes = piece->GetDisplayNodes() ? piece->GetDisplayNodes()->GetNodes() : nullptr;
                const VTMatrix4* matrix = kind.transformNodes ? piece->GetOwnMatrix() : nullptr;
                // No node mapping is passed, so nodes and faces are written in the piece's own
                // order.
                if (!exporter.WriteNodes(database, nodes, id, nullptr, matrix) ||
                    !exporter.WriteIndexedFaceSet(database, piece->GetPartIFS(), id, nullptr))
                    return false;

                const VTPartScalarResult* fringes = piece->GetPartScalarResult();
                // Fringes are written only when the piece holds scalar data and the item's
                // settings map a scalar result (result ID 0 or more).
                if (fringes && fringes->GetDataResult() && settings->GetMapScalarResultID().resultID >= 0) {
                    VTResultID legendID = fringes->GetResultID();
                    const VTColorLegend* legend = frameSet->GetColorLegend(VTColorLegend::KIND_RESULT, legendID);
                    // The legend supplies the range written with the values; without one the whole
                    // export stops with error 1007.
                    if (!legend) return exporter.SetError(location, 1007, "%s", "No color legend found for scalar result");
                    // Each result takes the next ResultValues ID and is mapped to the piece's
                    // shared node/IFS ID.
                    const int valuesID = (*nextValues)++;
                    if (!exporter.Write1DResults(database, *fringes->GetDataResult(), valuesID, id, legend->GetRange(),
                                                 nullptr, 99))
                        return false;
                    record->FringesResultBlockID = valuesID;
                    record->FringesResultMapping = fringes->GetDataResult()->GetMapping();
                }
                const VTPartContourLines* contours = piece->GetPartContourLines();
                // Needs all of: an item type that draws contour lines, contour data on the piece,
                // and a contour-lines result named in the settings.
                if (kind.contourLines && contours && contours->GetDataResult() && ContourLinesResultSet(*settings)) {
                    VTResultID legendID = contours->GetResultID();
                    const VTColorLegend* legend = frameSet->GetColorLegend(VTColorLegend::KIND_RESULT, legendID);
                    if (!legend) return exporter.SetError(location, 1007, "%s", "No color legend found for scalar result");
                    const int valuesID = (*nextValues)++;
                    if (!exporter.Write1DResults(database, *contours->GetDataResult(), valuesID, id,
                                                 legend->GetRange(), nullptr, 99))
                        return false;
                    record->ContourLinesResultBlockID = valuesID;
                }
                const VTPartVectorResult* vectors = piece->GetVectorResult(0);
                // Only the first vector result of the piece is looked at.
                if (vectors && vectors->GetDataResult() && settings->GetMapVectorResultID().resultID >= 0) {
                    VTIndexedFloatRange range;
                    frameSet->GetVectorResultRange(&range, vectors->GetResultID());
                    const int valuesID = (*nextValues)++;
                    // The maximum of the frame set's vector range is passed as the largest length;
                    // an invalid range passes 0.
                    if (!exporter.Write3DResults(database, *vectors->GetDataResult(), valuesID, id,
                                                 range.IsValid() ? range.max : 0.0f, nullptr, 99))
                        return false;
                    record->VectorResultBlockID = valuesID;
                }
            }
            // The regular grid of a cut plane.
            const VTDisplayCutPlane* cutPlane = dynamic_cast<const VTDisplayCutPlane*>(display);
            // The cast succeeds only for cut-plane displays, so other item types never write a
            // grid.
            const VTCutPlaneGrid* grid = cutPlane ? cutPlane->GetGrid() : nullptr;
            if (grid && grid->GetNumPoints() > 0) {
                // The grid takes its own ID from the same node counter as the pieces.
                const int gridID = (*nextNode)++;
                state->Grid.NodeBlockID = gridID;
                state->Grid.NumI = grid->nI;
                state->Grid.NumJ = grid->nJ;
                if (!WritePoints(exporter, database, gridID, grid->points, location)) return false;
                VTFloatArray computed;
                // Third argument true as in the other Alloc calls; every entry is then set by the
                // loop below.
                if (!computed.Alloc(grid->GetNumPoints(), -1, true)) return exporter.SetAllocError(location);
                for (int i = 0; i < grid->GetNumPoints(); ++i)
                    computed[i] = i < grid->valid.GetNumItems() && grid->valid[i] ? 1.0f : 0.0f;
                // This and the optional scalar and vector values are mapped to the grid's node
                // block.
                state->Grid.ComputedResultBlockID = (*nextValues)++;
                if (!WriteFloatValues(exporter, database, state->Grid.ComputedResultBlockID, gridID, computed, location))
                    return false;
                if (grid->scalars) {
                    state->Grid.ScalarResultBlockID = (*nextValues)++;
                    if (!WriteFloatValues(exporter, database, state->Grid.ScalarResultBlockID, gridID, *grid->scalars,
                                          location))
                        return false;
                }
                if (grid->vectors) {
                    state->Grid.VectorResultBlockID = (*nextValues)++;
                    if (!WriteVectorValues(exporter, database, state->Grid.VectorResultBlockID, gridID,
                                           *grid->vectors, location))
                        return false;
                }
            }
        }
        // The block is written once, after all frames, so it holds every state record.
        if (!block.WriteBlock()) return exporter.SetErrorFrom(location, block, 1106, "%s", "File write error");
    }
    return true;
}

bool VTFxExport::ExportPrecomputedItems(VTFxDatabase* database, VTFrameSet* frameSet, int caseID,
                                        VTProgress* progress) {
    // Runs in this order and stops at the first failure; the types after it are not written and
    // keep the counters as they were.
    return ExportCutplanes(database, frameSet, caseID, progress) &&
           ExportCutSurfaces(database, frameSet, caseID, progress) &&
           ExportIsoSurfaces(database, frameSet, caseID, progress) &&
           ExportIsoVolumes(database, frameSet, caseID, progress) &&
           ExportParticleTraces(database, frameSet, caseID, progress);
}

// The node-block and ResultValues counters are stored back only when the
// item type was written completely.
#define VTFX_EXPORT_SURFACE_ITEMS(managerGetter, kind, update, get)                                              \
    int nextNode = m_iNextNodeBlockID, nextValues = m_iNextResultValuesBlockID;                                  \
    if (!ExportSurfaceItems(*this, database, frameSet, caseID, progress, frameSet ? frameSet->managerGetter() : nullptr, \
                            kind, update, get, &nextNode, &nextValues, &m_iNextPrecomputedItemBlockID))          \
        return false;                                                                                            \
    m_iNextNodeBlockID = nextNode;                                                                               \
    m_iNextResultValuesBlockID = nextValues;                                                                     \
    return true

bool VTFxExport::ExportCutplanes(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress) {
    // Cut planes: item type 0, nodes transformed by each piece's matrix, contour lines allowed.
    static const SurfaceItemKind kind = {"Exporting cutting planes...", 0, true, true};
    // The node and ResultValues counters are copied, advanced by the item run and stored back only
    // on success, while the item-block counter is advanced in place.
    VTFX_EXPORT_SURFACE_ITEMS(GetCutPlaneManager, kind, &VTFrame::UpdateCutPlanes, &VTFrame::GetCutPlane);
}

bool VTFxExport::ExportCutSurfaces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress) {
    // Cut surfaces: item type 3, nodes left untransformed, contour lines allowed.
    static const SurfaceItemKind kind = {"Exporting cut surfaces...", 3, false, true};
    VTFX_EXPORT_SURFACE_ITEMS(GetCutSurfaceManager, kind, &VTFrame::UpdateCutSurfaces, &VTFrame::GetCutSurface);
}

bool VTFxExport::ExportIsoSurfaces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress) {
    // Iso surfaces: item type 1, nodes transformed, contour lines allowed.
    static const SurfaceItemKind kind = {"Exporting iso surfaces...", 1, true, true};
    VTFX_EXPORT_SURFACE_ITEMS(GetIsoSurfaceManager, kind, &VTFrame::UpdateIsoSurfaces, &VTFrame::GetIsoSurface);
}

bool VTFxExport::ExportIsoVolumes(VTFxDatabase* database, VTFrameSet* frameSet, int caseID, VTProgress* progress) {
    // Iso volumes: item type 2, nodes transformed, contour lines never written.
    static const SurfaceItemKind kind = {"Exporting iso volumes...", 2, true, false};
    VTFX_EXPORT_SURFACE_ITEMS(GetIsoVolumeManager, kind, &VTFrame::UpdateIsoVolumes, &VTFrame::GetIsoVolume);
}

#undef VTFX_EXPORT_SURFACE_ITEMS

bool VTFxExport::ExportParticleTraces(VTFxDatabase* database, VTFrameSet* frameSet, int caseID,
                                      VTProgress* progress) {
    const VTString location = Location("VTFxExport::ExportParticleTraces()", __LINE__);
    VTProgressMessage(progress, "Exporting particle traces...");
    VTParticleTraceManager* manager = frameSet ? frameSet->GetParticleTraceManager() : nullptr;
    // Returns before computing when there is nothing to export, so no trace computation is paid
    // for.
    if (!manager || manager->GetNumItems() == 0) return true;
    // Traces are computed once for the whole frame set, not per frame as the surface items are.
    frameSet->ComputeParticleTraces(nullptr, false, progress);
    // Local counters, stored back only after every item was written.
    int nextNode = m_iNextNodeBlockID;
    int nextValues = m_iNextResultValuesBlockID;
    for (int item = 0; item < manager->GetNumItems(); ++item) {
        const VTParticleTraceSettings* settings = manager->GetSettings(item);
        if (!settings) continue;
        VTFxPrecomputedItemBlock block(database, m_iNextPrecomputedItemBlockID++);
        // Particle traces are item type 4.
        block.SetItemType(4);
        block.SetItemID(settings->GetID());
        block.SetCaseID(caseID);
        VTResultID scalarID = settings->GetMapScalarResultID();
        // A legend is looked up only when a scalar result is mapped; it is used only to normalize
        // scalars below.
        const VTColorLegend* legend =
            scalarID.resultID >= 0 ? frameSet->GetColorLegend(VTColorLegend::KIND_RESULT, scalarID) : nullptr;
        for (int f = 0; f < frameSet->GetNumFrames(); ++f) {
            VTFrame* frame = frameSet->GetFrame(f);
            if (!frame) continue;
            VTFxPrecomputedState* state = VTNew<VTFxPrecomputedState>();
            if (!state || !block.AddState(state)) return SetAllocError(location);
            state->ID = GetExportedStateID(*frame, f);
            // The trace is read at the manager's item index.
            const VTDisplayParticleTrace* trace = frame->GetParticleTrace(item);
            const int nodeID = nextNode++;
            state->ParticleTrace.PositionNodeBlockID = nodeID;
            // The position block is always written, empty when the frame has no trace, so
            // PositionNodeBlockID names a written block in every state.
            if (!WritePoints(*this, database, nodeID, trace ? trace->GetPositions() : VTVectorArray(), location))
                return false;
            // Without a trace the state keeps only its position block.
            if (!trace) continue;
            if (trace->GetTimes()) {
                state->ParticleTrace.TimeResultBlockID = nextValues++;
                // Mapped to -1, i.e. to no block.
                if (!WriteFloatValues(*this, database, state->ParticleTrace.TimeResultBlockID, -1, *trace->GetTimes(),
                                      location))
                    return false;
            }
            if (trace->GetScalars()) {
                VTFloatArray scalars;
                // The scalars are copied so normalizing leaves the trace's own array unchanged; an
                // empty source skips the copy.
                if (trace->GetScalars()->GetNumItems() > 0 && !scalars.SetValuesFromArray(*trace->GetScalars()))
                    return SetAllocError(location);
                // Normalization needs both the switch and a legend; undefined values are kept as
                // they are.
                if (m_settings.m_bNormalizeResults && legend)
                    for (int i = 0; i < scalars.GetNumItems(); ++i)
                        if (!VTValueRules::IsUndefined(scalars[i]))
                            scalars[i] = legend->GetRange().NormalizeValue(scalars[i]);
                state->ParticleTrace.ScalarResultBlockID = nextValues++;
                if (!WriteFloatValues(*this, database, state->ParticleTrace.ScalarResultBlockID, -1, scalars, location))
                    return false;
            }
            if (trace->GetVectors()) {
                state->ParticleTrace.VectorResultBlockID = nextValues++;
                if (!WriteVectorValues(*this, database, state->ParticleTrace.VectorResultBlockID, -1,
                                       *trace->GetVectors(), location))
                    return false;
            }
        }
        // Written after all frames, as for the surface items.
        if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    }
    m_iNextNodeBlockID = nextNode;
    m_iNextResultValuesBlockID = nextValues;
    return true;
}

// ===========================================================================
// 2D plots
// ===========================================================================

bool VTFxExport::Export2DPlotData(VTFxDatabase* database, int* firstPlotBlockID, const VTView* plotView) {
    const VTString location = Location("VTFxExport::Export2DPlotData()", __LINE__);
    // Error 1006 when there is no database to write into.
    if (!database) return SetError(location, 1006, "%s", "No data");
    // Plot IDs start at the current count of 2D-plot blocks; e.g. a database holding 2 such blocks
    // gets its new curves from ID 2 on.
    int next = database->GetNumBlocks(VTFX_PLOT2D);
    // Reported even when no curve is written, so the caller knows where this view's plots would
    // begin.
    if (firstPlotBlockID) *firstPlotBlockID = next;
    // A null plotView runs no iterations and writes no blocks.
    for (int p = 0; plotView && p < plotView->GetNumPlots(); ++p) {
        const VTPlot* plot = plotView->GetPlot(p);
        // Hidden plots are skipped without taking an ID.
        if (!plot || !plot->IsVisible()) continue;
        for (int c = 0; c < plot->GetNumCurves(); ++c) {
            const VTPlotCurve* curve = plot->GetCurve(c);
            if (!curve) continue;
            // One block per curve; the ID advances only for non-null curves.
            VTFx2DPlotDataBlock block(database, next++);
            // Each block holds exactly two variables, X then Y, both with ID -1.
            const char* names[2] = {"X Values", "Y Values"};
            const VTFloatArray* values[2] = {&curve->GetXValues(), &curve->GetYValues()};
            for (int v = 0; v < 2; ++v) {
                VTFx2DPlotVariable* variable = VTNew<VTFx2DPlotVariable>();
                if (!variable) return SetAllocError(location);
                variable->ID = -1;
                variable->Name = names[v];
                // An empty array skips the copy, so the variable is added with no values.
                if ((values[v]->GetNumItems() > 0 && !variable->Values.SetValuesFromArray(*values[v])) ||
                    !block.AddVariable(variable))
                    return SetAllocError(location);
            }
            if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
        }
    }
    return true;
}

bool VTFxExport::WritePlotDatabase(int* databaseID, int caseID, int* firstPlotBlockID, const VTView* plotView,
                                   VTProgress* progress) {
    const VTString location = Location("VTFxExport::WritePlotDatabase()", __LINE__);
    // Needs an open archive and somewhere to return the database ID.
    if (!m_pArchive || !databaseID) return SetError(location, 1006, "%s", "No data");
    // The unique_ptr frees the database object on every return path.
    std::unique_ptr<VTFxDatabase> database(VTNew<VTFxDatabase>(m_pArchive));
    if (!database) return SetAllocError(location);
    // Data files are written as text when the settings ask for it.
    database->SetWriteASCII(m_settings.m_bTextDataFiles);
    // A negative ID asks for a new database; otherwise the named one is extended.
    if (*databaseID < 0) {
        const int id = m_pArchive->GetSubFolders(VTString(), "Database");
        // A negative answer from the archive means no database number could be had (error 1007).
        if (id < 0) return SetErrorFrom(location, *m_pArchive, 1007, "%s", "No free database number");
        // The new database is named after the case, e.g. case 3 gives "PlotDB3".
        if (!database->Create(VTStringFormat("PlotDB%d", caseID), id, VTString()))
            return SetErrorFromCode(location, *database, "%s", "");
        *databaseID = id;
        // A fresh database starts every block counter at 1.
        m_iNextNodeBlockID = m_iNextResultBlockID = m_iNextResultValuesBlockID = m_iNextPrecomputedItemBlockID = 1;
    } else {
        VTFxDatabaseInfo info;
        // The database must already be listed in the archive and parse from its document path.
        if (!m_pArchive->GetDatabaseByID(*databaseID, &info))
            return SetError(location, 1007, "%s", "Cannot read database info");
        if (!database->Parse(info.DocumentPath, nullptr))
            return SetError(location, 1007, "%s", "Error parsing the database");
        VTFxBlock* geometry = database->GetBlock(VTFX_GEOMETRY, 1);
        // Geometry block 1 must exist and be readable, or the database is refused.
        if (!geometry || !geometry->ReadBlock()) return SetError(location, 1007, "%s", "Cannot read geometry block");
        // The counters continue from the block counts found; e.g. 5 node blocks set the next node
        // ID to 5.
        m_iNextNodeBlockID = database->GetNumBlocks(VTFX_NODES);
        m_iNextPrecomputedItemBlockID = database->GetNumBlocks(VTFX_PRECOMPUTED_ITEM);
        m_iNextResultBlockID = database->GetNumBlocks(VTFX_RESULTS);
        m_iNextResultValuesBlockID = database->GetNumBlocks(VTFX_RESULT_VALUES);
    }
    VTProgressSetPercent(progress, 20);
    // Progress sits at 20 while the plot blocks are written.
    if (!Export2DPlotData(database.get(), firstPlotBlockID, plotView)) return false;
    // The table of contents is written after the plot blocks.
    if (!database->WriteTOC()) return SetErrorFromCode(location, *database, "%s", "");
    VTProgressSetPercent(progress, 100);
    return true;
}
