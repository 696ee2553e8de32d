// The VTFx exporter: results. Every result gets one Results block listing,
// per state, the ResultValues blocks of the exported parts; the values are
// what the frame set shows (or the database's states hold), picked to match
// the exported items and optionally normalised.
#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include "VTOAlloc.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONodes.h"
#include "VTONumeric.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOProgress.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxExportParts.h"

using namespace vtfxexport;

namespace {

// Builds the error location string under the VTOVTFxExport name for the given function and line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxExport", function, line); }

// Linear search for the first non-group info with the given ID. Group entries and null slots are
// passed over, and null is returned when none matches.
const VTDataResultInfo* FindInfo(const VTDataResultInfoINPArray& infos, int id) {
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        const VTDataResultInfo* info = infos[i];
        if (info && !info->m_bGroup && info->m_iID == id) return info;
    }
    return nullptr;
}

// Normalises into [0, 1] of the range; a range of no width, and an undefined
// value, give the undefined value.
float NormalizeToRange(float v, const VTFloatRange& range) {
    // Undefined input passes through unchanged, so missing values stay marked as missing after
    // normalising.
    if (VTValueRules::IsUndefined(v)) return VTValueRules::UNDEFINED_VALUE;
    return range.NormalizeValue(v);
}

// A Results block of the database to extend, or a new one (owned by `made`).
VTFxResultBlock* ReadOrMakeResultBlock(VTFxExport& exporter, VTFxDatabase* database, int type,
                                       const VTResultID& id, int* nextID, std::unique_ptr<VTFxResultBlock>& made,
                                       const char* readError, bool* isNew) {
    const VTString location = Location("VTFxExport::ExportResults()", __LINE__);
    *isNew = false;
    // An existing block of the same type and result ID is read in to be extended. If reading
    // fails, the error is recorded and null returned with isNew left false.
    if (VTFxResultBlock* found = database->FindResultBlock(type, id)) {
        if (!found->ReadBlock()) {
            exporter.SetErrorFrom(location, *found, 1105, "%s", readError);
            return nullptr;
        }
        return found;
    }
    // A new block takes the next Results block ID, and the counter advances before the allocation
    // is checked.
    made.reset(VTNew<VTFxResultBlock>(database, (*nextID)++));
    if (!made) {
        exporter.SetAllocError(location);
        return nullptr;
    }
    made->SetResultType(type);
    made->SetResultID(id);
    *isNew = true;
    return made.get();
}

// Writes the block; a block read from the database is dropped from memory
// again.
bool StoreResultBlock(VTFxExport& exporter, VTFxBlock& block, bool isNew) {
    const bool written = block.WriteBlock();
    // The block is freed after the write attempt, whether or not it succeeded, but only when it
    // came from the database. New blocks stay with the caller's unique_ptr.
    if (!isNew) block.FreeBlock();
    if (!written)
        return exporter.SetErrorFrom(Location("VTFxExport::ExportResults()", __LINE__), block, 1106, "%s",
                                     "File write error");
    return true;
}

}  // namespace

// ===========================================================================
// Value writers
// ===========================================================================

bool VTFxExport::Write1DResults(VTFxDatabase* database, const VTDataPartScalarResult& result, int blockID,
                                int mapToBlockID, const VTFloatRange& legendRange, const VTIntArray* indices,
                                int mapping) {
    const VTString location = Location("VTFxExport::Write1DResults()", __LINE__);
    // Mapping 99 means the result's own mapping; any other value asks the result for that
    // mapping's values.
    const int m = mapping == 99 ? result.GetMapping() : mapping;
    const VTFloatArray* values = result.GetValues(m);
    if (!values) return SetError(location, 1007, "The scalar result has no values in mapping %d", m);
    // In a polygon model, mappings 6 and 7 are written whole, so any index list is dropped.
    if (m_settings.m_bPolygonModel && (m == 6 || m == 7)) indices = nullptr;

    VTFxResultValuesBlock block(database, blockID);
    block.SetNumDimensions(1);
    block.SetMapToBlockID(mapToBlockID);
    VTFloatArray picked;
    const VTFloatArray* out = values;
    // Picking runs only when there are source values; with an empty source the unpicked values are
    // written as they are.
    if (indices && values->GetNumItems() > 0) {
        if (!PickValues(*values, *indices, picked)) return SetAllocError(location);
        out = &picked;
    }
    // Normalisation works on the picked copy. When no picking happened, the source values are
    // copied in first, and a failed copy counts as an error only if there was anything to copy.
    if (m_settings.m_bNormalizeResults) {
        if (out == values && !picked.SetValuesFromArray(*values) && values->GetNumItems() > 0)
            return SetAllocError(location);
        for (int i = 0; i < picked.GetNumItems(); ++i) picked[i] = NormalizeToRange(picked[i], legendRange);
        out = &picked;
    }
    // A SetResults failure with a block error is reported as code 1002 from the block; otherwise
    // it is taken as running out of memory.
    if (!block.SetResults(*out, nullptr)) return block.HasError() ? SetErrorFrom(location, block, 1002, "%s", "")
                                                                  : SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::Write3DResults(VTFxDatabase* database, const VTDataPartVectorResult& result, int blockID,
                                int mapToBlockID, float maxLength, const VTIntArray* indices, int mapping) {
    const VTString location = Location("VTFxExport::Write3DResults()", __LINE__);
    const int own = result.GetMapping();
    const int m = mapping == 99 ? own : mapping;
    // Only the result's own mapping, or mapping 1 through GetNodeVectors, can be served. Any other
    // requested mapping yields null and the error below.
    const VTVectorArray* values = m == own ? result.GetVectorArray() : (m == 1 ? result.GetNodeVectors() : nullptr);
    if (!values) return SetError(location, 1007, "The vector result has no values in mapping %d", m);
    if (m_settings.m_bPolygonModel && (m == 6 || m == 7)) indices = nullptr;

    VTFxResultValuesBlock block(database, blockID);
    block.SetNumDimensions(3);
    block.SetMapToBlockID(mapToBlockID);
    VTVectorArray picked;
    const VTVectorArray* out = values;
    // Unlike the scalar writer, an empty index list also skips picking here, so the full source is
    // written.
    if (indices && indices->GetNumItems() > 0 && values->GetNumItems() > 0) {
        if (!PickValues(*values, *indices, picked)) return SetAllocError(location);
        out = &picked;
    }
    // Vectors are divided by maxLength, and a zero maxLength turns normalisation off instead of
    // dividing by zero. Example: maxLength 4 turns (2, 0, 0) into (0.5, 0, 0); undefined vectors
    // are left as they are.
    if (m_settings.m_bNormalizeResults && !VTIsZero(maxLength)) {
        if (out == values && values->GetNumItems() > 0 && !picked.SetValuesFrom(*values))
            return SetAllocError(location);
        for (int i = 0; i < picked.GetNumItems(); ++i)
            if (!picked[i].IsUndefined()) picked[i] = picked[i] / maxLength;
        out = &picked;
    }
    if (!block.SetResults(*out, nullptr)) return block.HasError() ? SetErrorFrom(location, block, 1002, "%s", "")
                                                                  : SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::WriteDisplacementResults(VTFxDatabase* database, const VTDataPartDisplacements& displacements,
                                          int blockID, int mapToBlockID, const VTNodes* nodes,
                                          const VTIntArray* indices) {
    const VTString location = Location("VTFxExport::WriteDisplacementResults()", __LINE__);
    if (!displacements.GetNodes() || !displacements.GetNodes()->GetCoordinates())
        return SetError(location, 1007, "%s", "The displacements hold no nodes");
    // Rescaled to factor 1 from the unscaled displacements the data side
    // keeps, never by dividing by the stored factor (which may be 0).
    const VTVectorArray* vectors = displacements.GetNodes()->GetCoordinates();
    // copy stays null when no rescaling is needed, and vectors then point at the displacements
    // passed in.
    VTDataPartDisplacements* copy = nullptr;
    // A rescaled copy is made only when the stored factor differs from 1 and scaled displacements
    // are not requested. With scaled displacements, the stored vectors are written as they stand.
    if (!VTFuzzyEqual(displacements.GetScaleFactor(), 1.0f) && !m_settings.m_bWriteScaledDisplacements) {
        copy = VTNew<VTDataPartDisplacements>();
        // The copy holds a reference while it is used here and is released on each path out of
        // this method once it exists.
        if (copy) VTRefCountClass::AddRef(copy);
        if (!copy || !copy->Copy(displacements) || !copy->SetScaleFactor(1.0f, nodes, nullptr) ||
            !copy->GetNodes() || !copy->GetNodes()->GetCoordinates()) {
            VTRefCountClass::Release(copy);
            return SetAllocError(location);
        }
        vectors = copy->GetNodes()->GetCoordinates();
    }
    VTFxResultValuesBlock block(database, blockID);
    block.SetNumDimensions(3);
    block.SetMapToBlockID(mapToBlockID);
    VTVectorArray picked;
    bool filled;
    // With an index list the vectors are picked first. Both branches report failure through
    // filled, and any failure is treated as out of memory.
    if (indices && vectors->GetNumItems() > 0)
        filled = PickValues(*vectors, *indices, picked) && block.SetResults(picked, nullptr);
    else
        filled = block.SetResults(*vectors, nullptr);
    // The copy is released once the values are in the block, before the block is written.
    VTRefCountClass::Release(copy);
    if (!filled) return SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::WriteVisibilityResult(VTFxDatabase* database, const VTDataPartVisibilityResult& result,
                                       int blockID, int mapToBlockID, const VTIntArray* indices) {
    const VTString location = Location("VTFxExport::WriteVisibilityResult()", __LINE__);
    const VTUbyteArray& flags = *result.GetVisibilityArray();
    VTFloatArray values;
    // Without an index list each flag is used in order; with one, the list decides the count and
    // order of values.
    const int n = indices ? indices->GetNumItems() : flags.GetNumItems();
    if (n > 0 && !values.Alloc(n, -1, true)) return SetAllocError(location);
    for (int i = 0; i < n; ++i) {
        const int element = indices ? (*indices)[i] : i;
        // Example: flags {1, 0, 2} with indices {2, 0, 7} give {0, 1, undefined}. Only a flag of
        // exactly 1 counts as visible.
        if (element < 0 || element >= flags.GetNumItems())
            values[i] = VTValueRules::UNDEFINED_VALUE;
        else
            values[i] = flags[element] == 1 ? 1.0f : 0.0f;
    }
    VTFxResultValuesBlock block(database, blockID);
    block.SetNumDimensions(1);
    block.SetMapToBlockID(mapToBlockID);
    if (!block.SetResults(values, nullptr)) return SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

// GlobalPositions follows the records: positions in natural (element-local)
// coordinates make it false, and every record must say the same. The records
// carry no local form of their values: GlobalResults stays true.
bool VTFxExport::WriteElementResults(VTFxDatabase* database, const VTPartElementResult& result, int blockID,
                                     int mapToBlockID, const VTPart& part) {
    const VTString location = Location("VTFxExport::WriteElementResults()", __LINE__);
    const VTDataPartElementResult* data = result.GetDataResult();
    if (!data) return SetError(location, 1007, "%s", "The element result holds no data");
    const bool is3D = data->GetNumElements3D() > 0;
    // The 3D records are used whenever any exist, else the 1D records. Their count must equal the
    // part's element count.
    const int records = is3D ? data->GetNumElements3D() : data->GetNumElements1D();
    if (records != part.GetNumElements())
        return SetErrorChained(location, 1007, "%s",
                               "Mismatch between number of elements in the part and in the element result.");
    // local stays -1 until the first non-null record sets it to 1 (natural) or 0. Null records are
    // skipped, so with none at all the positions are written as global.
    int local = -1;
    for (int e = 0; e < records; ++e) {
        const VTObject* record = nullptr;
        bool natural = false;
        if (is3D) {
            const VTDataElementResult3D* r = data->GetElementResult3D(e);
            if (r) natural = r->IsNaturalCoordinates();
            record = r;
        } else {
            const VTDataElementResult1D* r = data->GetElementResult1D(e);
            if (r) natural = r->IsNaturalCoordinates();
            record = r;
        }
        if (!record) continue;
        // A later record whose coordinate kind differs from the first one's aborts the write with
        // an error.
        if (local < 0) local = natural ? 1 : 0;
        else if (local != (natural ? 1 : 0))
            return SetError(location, 1007, "%s",
                            "The element result mixes local and global positions between its records");
    }

    VTFxPositionResultValuesBlock block(database, blockID);
    block.SetDimension(is3D ? 3 : 1);
    // local != 1 gives global positions both for global records and for the case where no record
    // was found.
    block.SetGlobalPositions(local != 1);
    block.SetGlobalResults(true);
    block.SetMapToBlockID(mapToBlockID);
    // The block is sized to the total value count the data reports. at < total stops filling once
    // that many entries are set, even if the records hold more.
    const int total = is3D ? data->GetTotalNumValues3D() : data->GetTotalNumValues1D();
    if (total > 0 && !block.Allocate(total)) return SetAllocError(location);
    int at = 0;
    for (int e = 0; e < records; ++e) {
        if (is3D) {
            const VTDataElementResult3D* r = data->GetElementResult3D(e);
            for (int k = 0; r && k < r->GetNumValues() && at < total; ++k, ++at) {
                // Each entry also carries e, the element it belongs to.
                block.SetPosition(at, r->GetPosition(k), e);
                block.SetVector(at, r->GetVector(k), e);
                block.SetVectorType(at, r->GetIntValue(k), e);
            }
        } else {
            const VTDataElementResult1D* r = data->GetElementResult1D(e);
            for (int k = 0; r && k < r->GetNumValues() && at < total; ++k, ++at) {
                block.SetPosition(at, r->GetPosition(k), e);
                block.SetScalar(at, r->GetValue(k), e);
            }
        }
    }
    // Colour and scaling factor are written only for 3D element results.
    if (is3D) {
        const VTColorUbyte color = data->GetColor();
        block.SetVectorColor(color.red, color.green, color.blue);
        block.SetScalingFactor(result.GetScaleFactor());
    }
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::IsPolygonModelPartWithoutSurface(const VTPart& part) const {
    if (!m_settings.m_bPolygonModel) return false;
    const VTDataFEMPart* fem = part.GetFEMPart();
    // Only in a polygon model: true when the part has no finite-element part, has elements, or has
    // no face set.
    return !fem || fem->GetNumElements() > 0 || !fem->GetFaceSet();
}

// ===========================================================================
// ExportResults
// ===========================================================================

namespace {

// What the index list of a part says.
enum ListOutcome { LIST_FAILED, LIST_WHOLE, LIST_MADE, LIST_SKIP };

}  // namespace

// The list of source indices that picks the values of a polygon-model part's
// exported items; LIST_WHOLE when the part is written whole.
static ListOutcome MakeResultIndexList(VTFxExport& exporter, const VTPart& part, int mapping, bool outline,
                                       bool nodeAverage, VTIntArray& list) {
    // Any list left from an earlier part is cleared first, so LIST_WHOLE and LIST_SKIP always come
    // with an empty list.
    const VTString location = Location("VTFxExport::ExportResults()", __LINE__);
    list.Truncate(0);
    // Parts written as drawn (also those without finite-element data) pick.
    if (part.GetFEMPart() && !exporter.IsPolygonModelPartWithoutSurface(part)) return LIST_WHOLE;
    // With first-order nodes only and no outline, the list comes from GetFirstOrderResultMapping.
    // An empty list means the part is skipped.
    if (exporter.GetSettings().m_bFirstOrderNodesOnly && !outline) {
        if (!exporter.GetFirstOrderResultMapping(part, mapping, &list)) return LIST_FAILED;
        return list.GetNumItems() > 0 ? LIST_MADE : LIST_SKIP;
    }
    bool ok = true;
    // Outline export, mapping 1 and node-averaged fringes all pick through the polygon-node to
    // part-node mapping.
    if (outline || mapping == 1 || nodeAverage) {
        ok = part.GetPolygonNodeToPartNodeMapping(&list, outline, false);
    } else if (mapping == 2 || mapping == 3 || mapping == 4) {
        // The written polygons in written order.
        const VTDataFEMElements* elements = part.GetFEMPart()->GetElements();
        if (!part.GetPartIFS() || !elements) return LIST_SKIP;
        if (!exporter.GetWrittenPolygonResultMapping(*part.GetPartIFS(), &part, *elements, mapping, &list))
            return LIST_FAILED;
    } else if (mapping == 6 || mapping == 7) {
        // Mappings 6 and 7 need no list: the values go out whole when the part has polygons, and
        // the part is skipped otherwise.
        return part.GetNumPolygons() > 0 ? LIST_WHOLE : LIST_SKIP;
    } else {
        exporter.SetError(location, 2002, "%s",
                          "Export of element surface or element surface node results are not supported");
        return LIST_FAILED;
    }
    // Only the polygon-node mapping branch sets ok; the written-polygon branch reports its own
    // failure above.
    if (!ok) {
        exporter.SetAllocError(location);
        return LIST_FAILED;
    }
    return list.GetNumItems() > 0 ? LIST_MADE : LIST_SKIP;
}

namespace {

// The part entry of the k-th exported part of a frame's geometry entry.
const VTFxGeometryPart* PartEntry(const VTFxGeometryState* entry, size_t k) {
    // Returns null when the entry is missing or has no k-th part entry, so such parts are passed
    // over rather than treated as an error.
    if (!entry || static_cast<int>(k) >= entry->Parts.GetNumItems()) return nullptr;
    return entry->Parts[static_cast<int>(k)];
}

}  // namespace

bool VTFxExport::ExportResults(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                               VTProgress* progress) {
    const VTString location = Location("VTFxExport::ExportResults()", __LINE__);
    VTDatabase* engineDatabase = frameSet ? frameSet->GetDatabase() : nullptr;
    // Every section below needs the engine database, its metadata, the frame generator and both
    // target objects; without any of them nothing is written.
    if (!engineDatabase) return SetError(location, 1007, "%s", "No database associated with the frameset");
    const VTDatabaseMetaData* metaData = engineDatabase->GetMetaData();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    if (!metaData || !generator || !database || !geometry)
        return SetError(location, 1006, "%s", "No meta data, frame generator or geometry");

    VTProgressSetPercent(progress, 0);
    const bool outline = IsOutlineExport(frameSet);
    // filtered holds for a polygon model with a fringe result and its filter on. Geometry states
    // are then matched to frames by position instead of by lookup.
    const bool filtered = m_settings.m_bPolygonModel && generator->GetFringeResultID().resultID >= 0 &&
                          generator->IsFringeFilterOn();
    const bool visibleOnly = m_settings.m_bVisiblePartsOnly;
    const VTFrameSetPartAttributes* firstAttributes = frameSet->GetPartAttributes(0);
    // Node averaging is decided from the first part's attributes only and applies to every scalar
    // result.
    const bool nodeAverage =
        firstAttributes && firstAttributes->GetFringesType() == VTPart::FRINGES_NODE_AVERAGE;

    // Block IDs are counted in locals and stored back into the members only at the end.
    int nextResult = m_iNextResultBlockID;
    int nextValues = m_iNextResultValuesBlockID;
    std::vector<VTFrame*> frames;
    // The frame list is computed once and shared by every section, so all result blocks walk the
    // same frames.
    GetExportedFrames(*frameSet, frames);
    std::vector<VTPart*> parts;
    VTIntArray list;

    // The geometry entry of the frame at the position; null (error recorded)
    // when none.
    auto entryOf = [&](VTFrame* frame, int position, const char* message) -> VTFxGeometryState* {
        // Example: with filtered on, the frame at position 2 uses geometry state 2, or fails if
        // the geometry holds only two states.
        VTFxGeometryState* entry = filtered ? (position < geometry->GetNumStates() ? geometry->GetState(position)
                                                                                   : nullptr)
                                            : FindGeometryEntryForFrame(geometry, frame);
        if (!entry) {
            if (message)
                SetError(location, 1007, "%s", message);
            else
                SetError(location, 1007, "Cannot find the geometry state (%d) for the given frame (%d)",
                         frame ? frame->GetFrameID() : -1, position);
        }
        return entry;
    };
    // The state record of the block for the frame; null when the block has
    // one already (the state is skipped) or on failure (failed set).
    auto newState = [&](VTFxResultBlock& block, int stateID, bool* failed) -> VTFxResultState* {
        *failed = false;
        // A state with this ID means the block, read back from the database, already holds this
        // frame, so the frame is left untouched.
        for (int i = 0; i < block.GetNumStates(); ++i)
            if (block.GetState(i)->ID == stateID) return nullptr;
        VTFxResultState* state = VTNew<VTFxResultState>();
        // The ID is set only after the state has been added to the block.
        if (!state || !block.AddState(state)) {
            *failed = true;
            SetAllocError(location);
            return nullptr;
        }
        state->ID = stateID;
        return state;
    };
    const int numFrames = static_cast<int>(frames.size());
    // Per exported frame that the block has no entry for: a state entry, and
    // for each exported part with a part entry the ResultValues block that
    // `write` makes (1 written, 0 nothing for this part, -1 failed).
    using WritePart = std::function<int(VTFrame& frame, const VTPart& part, int blockID, int valuesID)>;
    auto writeStates = [&](VTFxResultBlock& block, int progressOffset, const char* geometryMessage,
                           const WritePart& write) {
        for (int f = 0; f < numFrames; ++f) {
            VTFrame* frame = frames[f];
            // Progress runs over 3 * numFrames steps. Scalars start at step 0, vectors at
            // numFrames and displacements at 2 * numFrames; a negative offset reports nothing.
            if (progressOffset >= 0) VTProgressSetStep(progress, progressOffset + f, 3 * numFrames);
            if (!frame) continue;
            bool failed = false;
            VTFxResultState* state = newState(block, GetExportedStateID(*frame, f), &failed);
            if (failed) return false;
            // A null state means the frame is already in the block, so neither its geometry entry
            // nor its parts are visited.
            if (!state) continue;
            VTFxGeometryState* entry = entryOf(frame, f, geometryMessage);
            if (!entry) return false;
            GetExportedParts(*frame, visibleOnly, parts);
            for (size_t k = 0; k < parts.size(); ++k) {
                // Exported parts and the entry's part entries are paired by index k.
                const VTFxGeometryPart* partEntry = PartEntry(entry, k);
                if (!partEntry) continue;
                // The ResultValues block gets the next free ID and maps onto the part's geometry
                // block. The ID is used up and listed in the state only when write returns 1.
                const int outcome = write(*frame, *parts[k], partEntry->BlockID, nextValues);
                if (outcome < 0) return false;
                if (outcome == 0) continue;
                if (!state->ResultValues.Add(nextValues++)) return SetAllocError(location);
            }
        }
        return true;
    };

    // 1. Scalar results.
    VTResultIDArray scalarIDs;
    // A polygon model writes only the fringe result and, if different, the contour result.
    // Otherwise every scalar result the generator reports as used is written.
    if (m_settings.m_bPolygonModel) {
        if (generator->GetFringeResultID().resultID >= 0) scalarIDs.Add(generator->GetFringeResultID());
        const VTResultID& contour = generator->GetContourResultID();
        if (contour.resultID >= 0 && !(contour == generator->GetFringeResultID())) scalarIDs.Add(contour);
    } else {
        generator->GetUsedScalarResultIDs(scalarIDs, true, true, true);
    }
    for (int r = 0; r < scalarIDs.GetNumItems(); ++r) {
        VTResultID id = scalarIDs.Get(r);
        const VTDataResultInfo* info = FindInfo(metaData->m_apScalarInfo, id.resultID);
        if (!info) return SetError(location, 1007, "%s", "No meta data found for scalar result");
        VTResultID legendID = id;
        const VTColorLegend* legend = frameSet->GetColorLegend(VTColorLegend::KIND_RESULT, legendID);
        if (!legend) return SetError(location, 1007, "%s", "No color legend found for scalar result");
        const VTFloatRange legendRange = legend->GetRange();
        // Node-averaged and outline exports write scalars with mapping 1 whatever the metadata
        // says. The same mapping steers both the index list and the written values.
        const int mapping = (nodeAverage || outline) ? 1 : info->m_iMapping;
        std::unique_ptr<VTFxResultBlock> made;
        bool isNew = false;
        VTFxResultBlock* block =
            ReadOrMakeResultBlock(*this, database, 0, id, &nextResult, made, "Error reading result block", &isNew);
        if (!block) return false;
        // Name and mapping are set only on new blocks; a block read back keeps its own.
        if (isNew) {
            block->SetName(info->m_sName);
            block->SetResultMapping(mapping);
        }
        // isFringe and isContour are fixed per result ID and choose the value source inside
        // writeScalars.
        const bool isFringe = id == generator->GetFringeResultID();
        const bool isContour = id == generator->GetContourResultID();
        const auto writeScalars = [&](VTFrame& frame, const VTPart& part, int blockID, int valuesID) {
            const VTDataPartScalarResult* values = nullptr;
            // The fringe and contour results come from what the part displays; any other scalar
            // result is asked of the frame.
            if (isFringe)
                values = VTPartScalarResult::GetDataResult(part.GetPartScalarResult());
            else if (isContour)
                values = VTPartContourLines::GetDataResult(part.GetPartContourLines());
            else
                values = frame.GetPartScalarResult(part.GetPartRef(), id);
            if (!values) return 0;
            const ListOutcome outcome = MakeResultIndexList(*this, part, mapping, outline, nodeAverage, list);
            // LIST_SKIP writes nothing for this part, while LIST_FAILED aborts the export.
            if (outcome != LIST_MADE && outcome != LIST_WHOLE) return outcome == LIST_FAILED ? -1 : 0;
            return Write1DResults(database, *values, valuesID, blockID, legendRange,
                                  outcome == LIST_MADE ? &list : nullptr, mapping)
                       ? 1
                       : -1;
        };
        if (!writeStates(*block, 0, nullptr, writeScalars)) return false;
        if (!StoreResultBlock(*this, *block, isNew)) return false;
    }

    // 2. Vector results.
    VTResultIDArray vectorIDs;
    VTResultIDArray toolVectorIDs;
    if (m_settings.m_bPolygonModel) {
        generator->GetVectorResultIDs(vectorIDs);
    } else {
        generator->GetUsedVectorResultIDs(vectorIDs, true, true);
        generator->GetUsedVectorResultIDs(toolVectorIDs, false, true);
    }
    for (int r = 0; r < vectorIDs.GetNumItems(); ++r) {
        const VTResultID id = vectorIDs.Get(r);
        const VTDataResultInfo* info = FindInfo(metaData->m_apVectorInfo, id.resultID);
        if (!info) return SetError(location, 1007, "%s", "No meta data found for vector result");
        std::unique_ptr<VTFxResultBlock> made;
        bool isNew = false;
        VTFxResultBlock* block =
            ReadOrMakeResultBlock(*this, database, 1, id, &nextResult, made, "Error reading result block", &isNew);
        if (!block) return false;
        if (isNew) {
            block->SetName(info->m_sName);
            block->SetResultMapping(outline ? 1 : info->m_iMapping);
        }
        VTIndexedFloatRange range;
        frameSet->GetVectorResultRange(&range, id);
        // Without a valid range maxLength is 0, which disables vector normalisation in
        // Write3DResults.
        const float maxLength = range.IsValid() ? range.max : 0.0f;
        bool toolUsed = false;
        // toolUsed holds when the ID is also in the generator's second used-vector list (the
        // false-flag query above).
        for (int t = 0; t < toolVectorIDs.GetNumItems(); ++t) toolUsed = toolUsed || toolVectorIDs.Get(t) == id;
        const int vectorMapping = outline ? 1 : info->m_iMapping;
        const auto writeVectors = [&](VTFrame& frame, const VTPart& part, int blockID, int valuesID) {
            const VTDataPartVectorResult* values = VTPartVectorResult::GetDataResult(part.GetVectorResult(id));
            // Outside a polygon model, a part showing no vectors of this ID falls back to the
            // frame's result when toolUsed.
            if (!values && !m_settings.m_bPolygonModel && toolUsed)
                values = frame.GetPartVectorResult(part.GetPartRef(), id);
            if (!values) return 0;
            const ListOutcome outcome = MakeResultIndexList(*this, part, vectorMapping, outline, false, list);
            if (outcome != LIST_MADE && outcome != LIST_WHOLE) return outcome == LIST_FAILED ? -1 : 0;
            // Outline exports force mapping 1; otherwise 99 lets Write3DResults use the result's
            // own mapping.
            return Write3DResults(database, *values, valuesID, blockID, maxLength,
                                  outcome == LIST_MADE ? &list : nullptr, outline ? 1 : 99)
                       ? 1
                       : -1;
        };
        if (!writeStates(*block, numFrames, nullptr, writeVectors)) return false;
        if (!StoreResultBlock(*this, *block, isNew)) return false;
    }

    // 3. Displacements.
    const int displacementID = generator->GetDisplacementResultID();
    if (displacementID >= 0) {
        // Displacements go into one block of type 2, keyed by the displacement ID with -1 as its
        // second part.
        const VTDataResultInfo* info = FindInfo(metaData->m_apDisplacementInfo, displacementID);
        if (!info) return SetError(location, 1007, "%s", "No meta data found for displacement result");
        std::unique_ptr<VTFxResultBlock> made;
        bool isNew = false;
        VTFxResultBlock* block = ReadOrMakeResultBlock(*this, database, 2, VTResultID(displacementID, -1),
                                                       &nextResult, made, "Error reading result block", &isNew);
        if (!block) return false;
        if (isNew) {
            block->SetName(info->m_sName);
            block->SetResultMapping(info->m_iMapping);
            // The default scale factor is 1 when scaled displacements are written, since the
            // values then already carry the factor. Otherwise it is the database factor, left
            // unset when undefined.
            const float factor = engineDatabase->GetDisplacementScaleFactor(displacementID);
            if (m_settings.m_bWriteScaledDisplacements)
                block->SetDefaultScaleFactor(1.0f);
            else if (!VTValueRules::IsUndefined(factor))
                block->SetDefaultScaleFactor(factor);
        }
        const auto writeDisplacements = [&](VTFrame&, const VTPart& part, int blockID, int valuesID) {
            const VTPartDisplacements* shown = part.GetPartDisplacements();
            const VTDataPartDisplacements* values = shown ? shown->GetDataDisplacements() : nullptr;
            if (!values) return 0;
            // Displacements are always picked with mapping 1, the outline flag as set and no node
            // averaging.
            const ListOutcome outcome = MakeResultIndexList(*this, part, 1, outline, false, list);
            if (outcome != LIST_MADE && outcome != LIST_WHOLE) return outcome == LIST_FAILED ? -1 : 0;
            const VTDataFEMPart* fem = part.GetFEMPart();
            return WriteDisplacementResults(database, *values, valuesID, blockID, fem ? fem->GetNodes() : nullptr,
                                            outcome == LIST_MADE ? &list : nullptr)
                       ? 1
                       : -1;
        };
        if (!writeStates(*block, 2 * numFrames, nullptr, writeDisplacements)) return false;
        if (!StoreResultBlock(*this, *block, isNew)) return false;
    }

    // 4. Transformations.
    VTIntArray transformationIDs;
    generator->GetTransformationResultIDs(transformationIDs);
    if (transformationIDs.GetNumItems() == 0) {
        // Without transformation results, the parts' own matrices are exported instead.
        if (!ExportPartTransformationMatrices(database, frameSet, geometry, filtered)) return false;
    } else {
        // Only the first transformation result ID is written. With onlyWhenNew false, an existing
        // block is extended rather than left alone.
        const int id = transformationIDs[0];
        const VTDataTransformationInfo* info = nullptr;
        for (int i = 0; i < metaData->m_apTransformationInfo.GetNumItems() && !info; ++i)
            if (metaData->m_apTransformationInfo[i] && metaData->m_apTransformationInfo[i]->m_iID == id)
                info = metaData->m_apTransformationInfo[i];
        if (!info) return SetError(location, 1007, "%s", "No meta data found for transformation result");
        if (!WriteTransformationMatrices(*this, database, frameSet, geometry, filtered, id, info->m_sName, false))
            return false;
    }

    // 5. Visibility.
    const int visibilityID = generator->GetVisibilityResultID();
    if (visibilityID >= 0) {
        const VTDataResultInfo* info = FindInfo(metaData->m_apVisibilityResultInfo, visibilityID);
        if (!info) return SetError(location, 1105, "%s", "No meta data found for visibility result");
        std::unique_ptr<VTFxResultBlock> made;
        bool isNew = false;
        VTFxResultBlock* block = ReadOrMakeResultBlock(*this, database, 3, VTResultID(1, -1), &nextResult, made,
                                                       "Error reading result block", &isNew);
        if (!block) return false;
        if (isNew) {
            block->SetName(info->m_sName);
            block->SetResultMapping(info->m_iMapping);
        }
        const auto writeVisibility = [&](VTFrame& frame, const VTPart& part, int blockID, int valuesID) {
            const VTDataPartVisibilityResult* values =
                frame.GetState() ? frame.GetState()->GetPartVisibilityResult(part.GetPartRef(), visibilityID) : nullptr;
            if (!values) return 0;
            // Visibility values are picked with mapping 2, never as an outline and without node
            // averaging.
            const ListOutcome outcome = MakeResultIndexList(*this, part, 2, false, false, list);
            if (outcome != LIST_MADE && outcome != LIST_WHOLE) return outcome == LIST_FAILED ? -1 : 0;
            return WriteVisibilityResult(database, *values, valuesID, blockID, outcome == LIST_MADE ? &list : nullptr)
                       ? 1
                       : -1;
        };
        // No progress steps are reported here, and a missing geometry entry gives the fixed
        // message passed in.
        if (!writeStates(*block, -1, "Cannot find the geometry state for the given frame", writeVisibility))
            return false;
        if (!StoreResultBlock(*this, *block, isNew)) return false;
    }

    // 6. Element results.
    VTResultIDArray elementIDs;
    generator->GetElementResultIDs(elementIDs);
    for (int i = 0; i < elementIDs.GetNumItems(); ++i) {
        const VTResultID id = elementIDs.Get(i);
        // Entries with a negative result ID are skipped, but i still counts them.
        if (id.resultID < 0) continue;
        const VTDataResultInfo* info = FindInfo(metaData->m_apElementResultInfo, id.resultID);
        if (!info) return SetError(location, 1007, "%s", "No meta data found for element result");
        std::unique_ptr<VTFxResultBlock> made;
        bool isNew = false;
        // Element results are stored as type 5 blocks keyed by the result ID with -1, and a read
        // failure has its own message.
        VTFxResultBlock* block = ReadOrMakeResultBlock(*this, database, 5, VTResultID(id.resultID, -1), &nextResult,
                                                       made, "Error reading element result block", &isNew);
        if (!block) return false;
        if (isNew) {
            block->SetName(info->m_sName);
            block->SetResultMapping(info->m_iMapping);
        }
        const auto writeElements = [&](VTFrame&, const VTPart& part, int blockID, int valuesID) {
            // The part's element result is fetched by the position i in the generator's list, not
            // by result ID.
            const VTPartElementResult* values = part.GetElementResult(i);
            if (!values) return 0;
            return WriteElementResults(database, *values, valuesID, blockID, part) ? 1 : -1;
        };
        if (!writeStates(*block, -1, nullptr, writeElements)) return false;
        if (!StoreResultBlock(*this, *block, isNew)) return false;
    }

    // Reached only after every section succeeds; any earlier return leaves the members as they
    // were.
    m_iNextResultBlockID = nextResult;
    m_iNextResultValuesBlockID = nextValues;
    VTProgressSetPercent(progress, 100);
    return true;
}
