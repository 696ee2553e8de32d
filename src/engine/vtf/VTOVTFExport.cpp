/*
 * Writes the selected states, models, geometries, results, transformations and sets of a database
 * into one VTF file through the single VTFParser writer that the exporter owns. Export creates the
 * file and writes an info block, then ExportData writes node, element, face-set, result,
 * transformation and set blocks straight away, and WriteMetaBlocks writes the step blocks last.
 * The geometry, state-info and per-result step blocks are collected in members until that final
 * write. Block IDs come from member counters: each geometry part gets consecutive IDs, and the
 * table from geometry ID to first part block ID, rebuilt by WriteGeometry, is how results,
 * transformations and sets refer to those part blocks. Step blocks and counters persist between
 * exports until Clear, so a second export without Clear merges its steps into the kept blocks by
 * step number.
 */
#include "VTOVTFExport.h"

#include <ctime>

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOElementExpansion.h"
#include "VTODataInterface.h"
#include "VTODataSets.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTONumeric.h"
#include "VTOProgress.h"
#include "VTOVTFElementBlock.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOVTFStepBlocks.h"

namespace {

// Every error setter in this file receives this tag, which combines the class name, the function
// text and the caller's __LINE__.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFExport", function, line); }

// The element type that this file treats as Unknown. A part whose single common type is this gets
// no element group, and element-mapped scalars skip elements of this type.
constexpr int kUnknownElementType = 21;

// A null string counts as blank, because the loop never runs. Only space, tab, newline and
// carriage return count as blank, so " \t" is blank and " x" is not.
bool IsBlank(const VTString& text) {
    for (const char* p = text.GetStr(); p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
    return true;
}

// Linear scan, so each call costs time proportional to the array length.
bool ContainsID(const VTIntArray& ids, int id) {
    for (int i = 0; i < ids.GetNumItems(); ++i)
        if (ids[i] == id) return true;
    return false;
}

// The model passes the model filter (an empty filter passes all).
bool ModelSelected(const VTIntArray& modelIDs, const VTDataFEMModel* model) {
    // A null model never passes, even when the filter is empty.
    return model && (modelIDs.GetNumItems() == 0 || ContainsID(modelIDs, model->GetID()));
}

// Group entries are skipped. The first non-group info with the matching ID wins, and null comes
// back when none matches.
const VTDataResultInfo* FindResultInfo(const VTDataResultInfoINPArray& infos, int id) {
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        const VTDataResultInfo* info = infos[i];
        if (info && !info->m_bGroup && info->m_iID == id) return info;
    }
    return nullptr;
}

// One geometry info may cover several geometry IDs. The first info that contains the ID is
// returned.
const VTDataFEMGeometryInfo* FindGeometryInfo(const VTDatabaseMetaData& metaData, int geometryID) {
    for (int i = 0; i < metaData.m_apFEMGeometryInfo.GetNumItems(); ++i) {
        const VTDataFEMGeometryInfo* info = metaData.m_apFEMGeometryInfo[i];
        if (info && info->ContainsID(geometryID)) return info;
    }
    return nullptr;
}

// A null geometry info gives null. Otherwise the first part info whose ID matches is returned.
const VTDataFEMPartInfo* FindPartInfo(const VTDataFEMGeometryInfo* info, int partID) {
    if (!info) return nullptr;
    for (int i = 0; i < info->m_apPartInfo.GetNumItems(); ++i)
        if (info->m_apPartInfo[i] && info->m_apPartInfo[i]->m_iID == partID) return info->m_apPartInfo[i];
    return nullptr;
}

// A part is written as an element block when it has elements or no face set.
bool IsElementPart(const VTDataFEMPart& part) { return part.GetNumElements() > 0 || !part.GetFaceSet(); }

// Copies the state's name and reference value onto a step record.
void NameStep(VTFDArireStep& step, const VTDataState& state, const VTDatabaseMetaData* metaData) {
    // The state ID is always copied. Name and reference time are copied only when the metadata
    // holds an info for the state; otherwise the step keeps its defaults.
    step.m_iState = state.GetID();
    if (const VTDataStateInfo* info = state.FindStateInfo(metaData)) {
        step.m_name = info->m_sName;
        step.m_fTime = info->m_fRefValue;
    }
}

// Adds the step to a step block kept across exports. A second export
// without Clear finds the step numbers of the first one taken; its IDs are
// then appended to the kept step of that number.
bool AddOrMergeStep(VTErrorBase& errors, const VTString& location, VTFDArireStepBlock& block,
                    std::unique_ptr<VTFDArireStep> step) {
    // Steps are matched only by step number, so the same state index in two exports lands on the
    // same kept step.
    const int index = block.FindStep(step->m_iStepNumber);
    if (index < 0) {
        // A new step number hands the step to the block through release. When AddStep fails, the
        // error is taken from the block with code 1002.
        if (block.AddStep(step.release())) return true;
        return errors.SetErrorFrom(location, block, 1002, "%s", "");
    }
    // An empty source succeeds without touching the target. Otherwise SetValues writes at offset
    // to.GetNumItems(), which appends; kept {3,4} plus new {7} gives {3,4,7}.
    auto append = [](VTIntArray& to, const VTIntArray& from) {
        return from.GetNumItems() == 0 || to.SetValues(from.GetData(), from.GetNumItems(), to.GetNumItems());
    };
    VTFDArireStep* kept = block.GetStepRecord(index);
    bool ok = append(kept->m_ids, step->m_ids);
    // Geometry steps also merge their element and face-set reference lists. When only one of the
    // two steps is a geometry step, only the plain ID lists are merged.
    auto* keptGeometry = dynamic_cast<VTFDArireGeometryStep*>(kept);
    auto* newGeometry = dynamic_cast<VTFDArireGeometryStep*>(step.get());
    if (keptGeometry && newGeometry)
        ok = ok && append(keptGeometry->m_elementIDs, newGeometry->m_elementIDs) &&
             append(keptGeometry->m_ifsIDs, newGeometry->m_ifsIDs);
    // Any failed append is reported as an allocation error. The new step object is freed when
    // `step` goes out of scope, because only its IDs were taken.
    return ok || errors.SetAllocError(location);
}

}  // namespace

// Converts the engine's result mapping code into the VTF result mapping. For example, 6 becomes
// PER_FACE and 3 becomes PER_ELEMENT_NODE; any code not listed gives -1.
int VTFResultMappingFromEngine(int engineMapping) {
    switch (engineMapping) {
        case 1: return VTFResultBlock::PER_NODE;
        case 2: return VTFResultBlock::PER_ELEMENT;
        case 6: return VTFResultBlock::PER_FACE;
        case 3: return VTFResultBlock::PER_ELEMENT_NODE;
        case 4: return VTFResultBlock::PER_ELEMENT_FACE;
        case 5: return VTFResultBlock::PER_ELEMENT_FACE_NODE;
        default: return -1;
    }
}

// ===========================================================================
// VTFExportSettings
// ===========================================================================

void VTFExportSettings::Reset() {
    // The defaults are binary and uncompressed output, with geometry, results, transformations,
    // sets and textures on.
    fileName = "DArire.vtf";
    binary = 1;
    compressed = 0;
    textures = 1;
    animationRunning = 0;
    geometry = 1;
    results = 1;
    transformations = 1;
    sets = 1;
    setsFromDataInterface = 0;
    elementExpansions = 0;
    elementProperties = 0;
    // Empty ID lists mean "everything": GetExportedStates and the select lambdas only filter when
    // a list has items.
    stateIDs.Truncate(0);
    modelIDs.Truncate(0);
    scalarResultIDs = VTResultIDArray();
    vectorResultIDs = VTResultIDArray();
    displacementResultIDs.Truncate(0);
    transformationResultIDs.Truncate(0);
    loadOnDemand = 0;
}

// Takes the state, model and result selections from the frame generator, so the export covers what
// it shows. The content flags in the settings are left as they are, and the call always reports
// success.
bool VTFExportSettings::GetFromFrameSet(const VTFrameGenerator& generator) {
    generator.GetStateIDs(stateIDs);
    generator.GetFEMModelIDs(modelIDs);
    // The fringe and contour scalars and those of the cut and iso tools.
    generator.GetUsedScalarResultIDs(scalarResultIDs, true, true, true);
    generator.GetVectorResultIDs(vectorResultIDs);
    generator.GetDisplacementResultIDs(displacementResultIDs);
    generator.GetTransformationResultIDs(transformationResultIDs);
    return true;
}

// ===========================================================================
// VTFExport: driver
// ===========================================================================

VTFExport::VTFExport()
    : m_pWriter(VTNew<VTFParser>(nullptr, VTString())),
      m_iPropertyBlockCounter(1),
      m_iPartBlockCounter(1),
      m_iResultBlockCounter(1),
      m_iFirstStepNumber(1),
      m_iCrossSectionCounter(1),
      m_iDirectionCounter(1),
      m_iElementPropertyCounter(1),
      m_iTextureCounter(1) {
    // Clear here resets the writer and sets the counters again to the same start values of 1.
    SetClassTag("VTFExport");
    Clear();
}

VTFExport::~VTFExport() {
    // The file is closed first, so its buffered bytes are written before Clear resets the writer
    // and drops the kept blocks. Only then is the writer deleted.
    if (m_pWriter) m_pWriter->CloseOutputFile();
    Clear();
    delete m_pWriter;
}

bool VTFExport::Export(VTDatabase& database, VTProgress* progress) {
    // Without a writer nothing can be written: fail before touching a file.
    if (!m_pWriter) return SetAllocError(Location("VTFExport::Export()", __LINE__));
    // Short-circuit order: file and info block first, then the data blocks, then the kept step
    // blocks. The first stage that fails stops the rest and has already set the error text.
    const bool ok = CreateVTFFile() && ExportData(database, progress) && WriteMetaBlocks();
    if (!ok) {
        // On failure the file is closed, and the error set by the failing stage is kept.
        CloseFile();
        return false;
    }
    // The last buffered bytes reach the file here: a failed flush fails the
    // export.
    if (!m_pWriter->CloseOutputFile())
        return SetErrorFrom(Location("VTFExport::Export()", __LINE__), *m_pWriter, 1106, "%s", "File write error");
    return true;
}

bool VTFExport::CreateVTFFile() {
    const VTString location = Location("VTFExport::CreateVTFFile()", __LINE__);
    // A file name that is null or all whitespace fails with 1103 before any file is touched.
    if (IsBlank(m_settings.fileName)) {
        SetErrorText(location, 1103, VTString());
        return false;
    }
    // Closes any file left open by an earlier run before the writer gets the new name.
    CloseFile();
    m_pWriter->SetOutputFileName(m_settings.fileName);
    // The binary flag is turned into a bool, while the compression setting is passed on as it is.
    // A failed create takes its error code from the writer.
    if (!m_pWriter->CreateOutputFile(m_settings.binary != 0, m_settings.compressed)) {
        SetErrorFromCode(location, *m_pWriter, "%s", "");
        return false;
    }
    // The info block is written right after creation, so it is the first block of the file.
    WriteExportInfo();
    return true;
}

bool VTFExport::WriteExportInfo() {
    VTString text;
    // The application line appears only when the application info is not blank. The version line
    // always follows it.
    if (!IsBlank(m_applicationInfo)) text.Format(" APP_INFO: %s\n", m_applicationInfo.GetStr());
    VTString version;
    version.Format(" DARIRE_API_VER: %s.%s%s-%s", "2", "4", "Vorn", "21");
    text += version;
    // localtime_r fills `local` with the current local time, so the stamp follows the machine's
    // time zone.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    VTString date;
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1. The format pads to
    // YYYY-MM-DD HH:MM:SS.
    date.Format("\n EXPORT_DATE: %d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
    text += date;

    // The info text goes out as an internal string block with the fixed ID 40001. A failed write
    // is reported with 1209.
    VTFInternalStringBlock block(m_pWriter, 40001);
    block.SetText(text);
    if (!block.WriteBlock()) {
        SetErrorText(Location("VTFExport::WriteExportInfo()", __LINE__), 1209, VTString());
        return false;
    }
    return true;
}

bool VTFExport::WriteEndOfBlockMarker() {
    // Writes the end marker through WriteInt. The result is true whatever the write returned.
    WriteInt(VTF_END_OF_BLOCK);
    return true;
}

void VTFExport::CloseFile() {
    if (m_pWriter) m_pWriter->CloseOutputFile();
}

// Each of the three writers returns false when there is no writer and otherwise passes on the
// writer's result.
bool VTFExport::WriteBytes(const void* bytes, int n) { return m_pWriter && m_pWriter->Write(bytes, n); }
bool VTFExport::WriteFloat(float value) { return m_pWriter && m_pWriter->Write(value); }
bool VTFExport::WriteInt(int value) { return m_pWriter && m_pWriter->Write(value); }

bool VTFExport::ExportData(VTDatabase& database, VTProgress* progress) {
    const VTString location = Location("VTFExport::ExportData()", __LINE__);
    // Geometry reports into the 10–50 band of the caller's progress and results into 50–80.
    // Transformations, sets and state info then set 80, 85 and 100 directly.
    VTIntRange saved = VTProgressPushRange(progress, 10, 50);
    // With load-on-demand and an explicit state list, the states are loaded once here with an
    // empty request. Each result later loads its own data through its own request.
    if (m_settings.loadOnDemand && m_settings.stateIDs.GetNumItems() > 0) {
        VTStateLoadRequest request;
        database.AddStates(m_settings.stateIDs, request, false, progress);
    }
    if (m_settings.geometry) {
        VTProgressMessage(progress, "Exporting Geometries...");
        // Every error path pops the pushed range before returning, so the caller's progress range
        // is restored.
        if (!WriteGeometry(database, progress)) {
            VTProgressPopRange(progress, saved);
            return SetErrorChained(location, 1209, "Error exporting geometry to VTF file");
        }
    }
    VTProgressPopRange(progress, saved);
    saved = VTProgressPushRange(progress, 50, 80);
    if (m_settings.results) {
        VTProgressMessage(progress, "Exporting Results...");
        if (!WriteResults(database, progress)) {
            VTProgressPopRange(progress, saved);
            return SetErrorChained(location, 1209, "Error exporting results to VTF file");
        }
    }
    VTProgressPopRange(progress, saved);
    VTProgressSetPercent(progress, 80);
    if (m_settings.transformations && !WriteTransformations(database))
        return SetErrorChained(location, 1209, "Error exporting transformations to VTF file");
    VTProgressSetPercent(progress, 85);
    // No frame set is passed here, so WriteSets applies no visible-set filter.
    if (m_settings.sets && !WriteSets(database, nullptr, progress))
        return SetErrorChained(location, 1209, "Error exporting sets to VTF file");
    // State info is written on every export, whatever the content flags say.
    if (!WriteStateInfo(database)) return SetErrorChained(location, 1209, "Error exporting state info VTF file");
    VTProgressSetPercent(progress, 100);
    return true;
}

bool VTFExport::WriteMetaBlocks() {
    const VTString location = Location("VTFExport::WriteMetaBlocks()", __LINE__);
    // A null block counts as written. A failed write takes its error from the block with code
    // 1106.
    auto write = [&](VTFBlock* block) {
        if (!block || block->WriteBlock()) return true;
        return SetErrorFrom(location, *block, 1106, "%s", "File write error");
    };
    // Step blocks without steps are not written at all.
    auto writeSteps = [&](VTFDArireStepBlock* block) { return block->GetNumSteps() == 0 || write(block); };
    // The geometry and state-info blocks go first, then the scalar, vector, displacement and
    // transformation step blocks in that order.
    if (!write(m_pGeometryBlock.get()) || !write(m_pStateInfoBlock.get())) return false;
    for (auto& block : m_scalarBlocks)
        if (!writeSteps(block.get())) return false;
    for (auto& block : m_vectorBlocks)
        if (!writeSteps(block.get())) return false;
    for (auto& block : m_displacementBlocks)
        if (!writeSteps(block.get())) return false;
    for (auto& block : m_transformationBlocks)
        if (!writeSteps(block.get())) return false;
    return true;
}

bool VTFExport::Clear() {
    // Resets the writer and drops every kept block, so the next export starts new step blocks
    // instead of merging into the old ones through AddOrMergeStep.
    if (m_pWriter) m_pWriter->Reset();
    m_pGeometryBlock.reset();
    m_pStateInfoBlock.reset();
    m_scalarBlocks.clear();
    m_vectorBlocks.clear();
    m_displacementBlocks.clear();
    m_transformationBlocks.clear();
    // A reused exporter's set blocks must never find the element blocks of
    // an earlier export.
    m_elementBlocks.clear();
    // All counters return to 1. The geometry-to-first-block table is not cleared here;
    // WriteGeometry rebuilds it.
    m_iPropertyBlockCounter = 1;
    m_iPartBlockCounter = 1;
    m_iResultBlockCounter = 1;
    m_iFirstStepNumber = 1;
    m_iCrossSectionCounter = 1;
    m_iDirectionCounter = 1;
    m_iElementPropertyCounter = 1;
    m_iTextureCounter = 1;
    return true;
}

void VTFExport::GetExportedStates(const VTDatabase& database, std::vector<VTDataState*>& states) const {
    // The returned order sets the step numbers: a state at index s gets m_iFirstStepNumber + s.
    // Every stage must therefore see the same list for the numbers to agree.
    states.clear();
    auto keep = [&](VTDataState* state) {
        if (!state) return;
        // With a model filter, a state is kept only when at least one of its models passes the
        // filter.
        if (m_settings.modelIDs.GetNumItems() > 0) {
            bool any = false;
            for (int m = 0; m < state->GetNumModels() && !any; ++m)
                any = ModelSelected(m_settings.modelIDs, state->GetModel(m));
            if (!any) return;
        }
        states.push_back(state);
    };
    if (m_settings.stateIDs.GetNumItems() > 0) {
        // An explicit state list is followed in its own order, and IDs the database does not know
        // are skipped. Without a list, all states are taken in database order.
        for (int i = 0; i < m_settings.stateIDs.GetNumItems(); ++i) keep(database.GetStateByID(m_settings.stateIDs[i]));
    } else {
        for (int i = 0; i < database.GetNumStates(); ++i) keep(database.GetState(i));
    }
}

int VTFExport::FindElementBlockID(int geometryID, int partID) const {
    // Returns the first matching record. The result is -1 when the part got no element block, for
    // example a face-set part or a part that was not written.
    for (const ElementBlockRecord& record : m_elementBlocks)
        if (record.geometryID == geometryID && record.partID == partID) return record.blockID;
    return -1;
}

int VTFExport::GetFirstPartBlockID(int geometryID) const {
    // m_geometryIDs and m_firstPartBlockIDs are parallel, so index i pairs a geometry with its
    // first part block ID.
    for (int i = 0; i < m_geometryIDs.GetNumItems(); ++i)
        if (m_geometryIDs[i] == geometryID) return m_firstPartBlockIDs[i];
    return -1;
}

// ===========================================================================
// VTFExport: geometry
// ===========================================================================

bool VTFExport::WriteGeometry(VTDatabase& database, VTProgress* progress) {
    const VTString location = Location("VTFExport::WriteGeometry()", __LINE__);
    const VTDatabaseMetaData* metaData = database.GetMetaData();
    // Without states or metadata this fails without its own error text, and ExportData reports it
    // as 1209.
    if (database.GetNumStates() == 0 || !metaData) return false;

    VTDataFEMGeometryPtrArray geometries;
    // Only geometries of the selected states and models are fetched.
    database.GetGeometries(geometries, &m_settings.stateIDs, &m_settings.modelIDs);
    m_geometryIDs.Truncate(0);
    m_firstPartBlockIDs.Truncate(0);
    // IDs run on across geometries, one per part slot, and null parts also use up an ID. Starting
    // from 1, a geometry with 3 parts gets 1..3 and the next one with 2 parts gets 4..5, so the
    // table holds (A→1, B→4).
    int id = m_iPartBlockCounter;
    const int numGeometries = geometries.GetNumItems();
    for (int i = 0; i < numGeometries; ++i) {
        VTProgressSetStep(progress, i, numGeometries);
        const VTDataFEMGeometry* geometry = geometries[i];
        // The geometry is recorded before its parts are written. A failure to grow either table
        // aborts as an allocation error.
        if (!m_geometryIDs.Add(geometry->GetID()) || !m_firstPartBlockIDs.Add(id)) return SetAllocError(location);
        const VTDataFEMGeometryInfo* geometryInfo = FindGeometryInfo(*metaData, geometry->GetID());
        for (int k = 0; k < geometry->GetNumParts(); ++k, ++id) {
            const VTDataFEMPart* part = geometry->GetPart(k);
            if (!part) continue;
            // The node block, and the element or face-set block after it, share the part's ID.
            // This is how those blocks refer to their nodes.
            if (!WriteNodes(part->GetNodes(), id, nullptr, nullptr))
                return SetErrorChained(location, 1209, "Error writing nodes to VTF file");
            const VTDataFEMPartInfo* partInfo = FindPartInfo(geometryInfo, part->GetID());
            // A part with elements, or with no face set, becomes an element block, plus optional
            // property blocks. Otherwise it becomes a face-set block.
            if (IsElementPart(*part)) {
                if (!WriteElements(*part, id, partInfo))
                    return SetErrorChained(location, 1209, "Error writing elements to VTF file");
                if (m_settings.elementProperties && !WriteElementProperties(*part, id))
                    return SetErrorChained(location, 1209, "Error writing element properties to VTF file");
            } else if (!WriteIndexedFaceSet(part->GetFaceSet(), part->GetID(), id, partInfo, nullptr)) {
                return SetErrorChained(location, 1209, "Error writing indexed face set to VTF file");
            }
        }
    }

    // The geometry step block is created once and kept until Clear. Its name is taken from the
    // metadata only when it is created.
    if (!m_pGeometryBlock) {
        m_pGeometryBlock.reset(VTNew<VTFDArireGeometryBlock>(m_pWriter, 1));
        if (!m_pGeometryBlock) return SetAllocError(location);
        m_pGeometryBlock->SetName(metaData->m_sText1);
    }

    // A geometry step carries the step number of the state at which it
    // begins, the numbering of the result steps, so that the step in effect
    // for a state (the greatest number not above its own) is the right one.
    std::vector<VTDataState*> states;
    // A step is added only where a state's list of geometry IDs differs from the previous state's.
    // For states with {1},{1},{2} at s=0,1,2, steps m_iFirstStepNumber+0 and +2 are made.
    GetExportedStates(database, states);
    VTIntArray previous;
    bool first = true;
    for (size_t s = 0; s < states.size(); ++s) {
        const VTDataState* state = states[s];
        VTIntArray ids;
        state->GetGeometryIDs(ids, m_settings.modelIDs.GetNumItems() > 0 ? &m_settings.modelIDs : nullptr);
        // The first state always gives a step, because `same` starts false for it.
        bool same = !first && ids.GetNumItems() == previous.GetNumItems();
        for (int i = 0; same && i < ids.GetNumItems(); ++i) same = ids[i] == previous[i];
        if (same) continue;
        first = false;
        previous = ids;

        auto step = std::unique_ptr<VTFDArireGeometryStep>(VTNew<VTFDArireGeometryStep>());
        if (!step) return SetAllocError(location);
        // The step number is the state's index in the exported list, matching the step numbers of
        // the result steps.
        step->m_iStepNumber = m_iFirstStepNumber + static_cast<int>(s);
        NameStep(*step, *state, metaData);
        bool firstModel = true;
        for (int m = 0; m < state->GetNumModels(); ++m) {
            const VTDataFEMModel* model = state->GetModel(m);
            if (!ModelSelected(m_settings.modelIDs, model) || !model->GetGeometry()) continue;
            const VTDataFEMGeometry* geometry = model->GetGeometry();
            // The step's geometry ID comes from the first selected model that has a geometry, even
            // when that geometry was not written.
            if (firstModel) step->m_iGeometryID = geometry->GetID();
            firstModel = false;
            // A geometry that was not written gets no references.
            const int firstID = GetFirstPartBlockID(geometry->GetID());
            if (firstID < 0) continue;
            // Element parts add their block IDs to the element list and the other parts to the
            // face-set list. Each ID is firstID + k, the slot given in the part loop above.
            for (int k = 0; k < geometry->GetNumParts(); ++k)
                if (geometry->GetPart(k) && IsElementPart(*geometry->GetPart(k)) &&
                    !step->m_elementIDs.Add(firstID + k))
                    return SetAllocError(location);
            for (int k = 0; k < geometry->GetNumParts(); ++k)
                if (geometry->GetPart(k) && !IsElementPart(*geometry->GetPart(k)) && !step->m_ifsIDs.Add(firstID + k))
                    return SetAllocError(location);
        }
        // Hands the step over, or merges it into a step kept from an earlier export with the same
        // number.
        if (!AddOrMergeStep(*this, location, *m_pGeometryBlock, std::move(step))) return false;
    }
    // The counter moves past every part slot, so a later export without Clear carries on the
    // numbering.
    m_iPartBlockCounter = id;
    return true;
}

bool VTFExport::WriteNodes(const VTNodes* nodes, int blockID, const VTIntArray* filter, const VTMatrix4* matrix) {
    const VTString location = Location("VTFExport::WriteNodes()", __LINE__);
    VTFNodeBlock block(m_pWriter, blockID);
    // A null node set gives n = 0, and then an empty node block is still written.
    const VTVectorArray* coordinates = nodes ? nodes->GetCoordinates() : nullptr;
    const VTIntArray* ids = nodes ? nodes->GetNodeIDs() : nullptr;
    const int n = coordinates ? coordinates->GetNumItems() : 0;
    // IDs are written only when the ID array covers every coordinate.
    const bool withIDs = ids && ids->GetNumItems() >= n && n > 0;
    // With a filter, only nodes whose filter entry is >= 0 are kept, and nodes beyond the filter's
    // length are dropped. For filter {0,-1,2}, nodes 0 and 2 are written.
    if (n > 0 && filter) {
        int kept = 0;
        for (int i = 0; i < n && i < filter->GetNumItems(); ++i) kept += (*filter)[i] >= 0 ? 1 : 0;
        if (kept > 0) {
            if (!block.Allocate(kept, withIDs)) return SetAllocError(location);
            for (int i = 0; i < n && i < filter->GetNumItems(); ++i)
                if ((*filter)[i] >= 0) block.AddNode((*coordinates)[i], withIDs ? (*ids)[i] : -1);
        }
    } else if (n > 0) {
        // The coordinate array is handed over as a flat float buffer holding n points.
        if (!block.SetNodes(reinterpret_cast<const float*>(coordinates->GetData()), n,
                            withIDs ? ids->GetData() : nullptr))
            return SetAllocError(location);
    }
    // The transform is applied to the block's coordinates after they are set, just before the
    // write.
    if (matrix) block.GetCoordinates().Transform(*matrix);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "");
    return true;
}

bool VTFExport::WriteElements(const VTDataFEMPart& part, int blockID, const VTDataFEMPartInfo* info) {
    const VTString location = Location("VTFExport::WriteElements()", __LINE__);
    // The element block uses the same ID as the part's node block and maps by 0-based node index
    // into it.
    VTFElementBlock block(m_pWriter, blockID);
    if (info) block.SetName(info->m_sName);
    block.SetNodeBlockID(blockID);
    block.SetMapMode(VTFElementBlock::MAP_NODE_INDICES);
    block.SetPartID(part.GetID());

    const VTDataFEMElements* elements = part.GetElements();
    const int n = elements ? elements->GetNumElements() : 0;
    if (n > 0) {
        const VTIntArray* ids = elements->GetElementIDs();
        // Element IDs are written only when the ID array covers all n elements.
        const bool withIDs = ids && ids->GetNumItems() >= n;
        // Without a per-element type array every element shares one type, and the whole part
        // becomes one run.
        const bool common = elements->GetElementTypeArray() == nullptr;
        // Runs of consecutive elements of one type; a part of one common type
        // is one run, none when that type is Unknown.
        int start = 0;
        // Splits mixed parts into runs of equal type: types A A B B B A give runs [0,2), [2,5) and
        // [5,6), which means three groups with A appearing twice.
        while (start < n) {
            const int type = elements->GetElementType(start);
            int end = start + 1;
            if (common)
                end = n;
            else
                while (end < n && elements->GetElementType(end) == type) ++end;
            // Only a common Unknown type is left out. Unknown runs in mixed parts keep their
            // groups, and a part left with no groups still writes an empty block.
            if (!(common && type == kUnknownElementType)) {
                auto group = std::unique_ptr<VTFElementGroup>(VTNew<VTFElementGroup>());
                if (!group) return SetAllocError(location);
                group->m_iElementType = type;
                group->m_iElementCount = end - start;
                // The run's connectivity is the slice that starts at its first element's node
                // start and spans the sum of its node counts. Elements' nodes must therefore lie
                // consecutively in element order.
                const int first = elements->GetElementNodeStart(start);
                int count = 0;
                for (int e = start; e < end; ++e) count += elements->GetNumElementNodes(e);
                // Runs with no nodes get no connectivity. A failed copy of nodes or IDs aborts as
                // an allocation error.
                if ((count > 0 && !group->m_connectivity.SetValues(elements->GetConnects().GetData() + first, count)) ||
                    (withIDs && !group->m_ids.SetValues(ids->GetData() + start, end - start)))
                    return SetAllocError(location);
                const VTElementExpansionManager* table = elements->GetElementExpansion();
                // Expansions are written only when enabled and the elements have a table. They are
                // written before the element block, so the group can hold their block IDs.
                if (m_settings.elementExpansions && table && !WriteElementExpansions(*table, *group, start))
                    return SetErrorChained(location, 1106, "Error writing element expansions.");
                if (!block.AddGroup(group.release())) return SetAllocError(location);
            }
            start = end;
        }
    }
    // The part's block is recorded before the write, so WriteSets can find it later through
    // FindElementBlockID.
    m_elementBlocks.push_back({blockID, part.GetGeometryID(), part.GetID()});
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "");
    return true;
}

bool VTFExport::WriteElementExpansions(const VTElementExpansionManager& table, VTFElementGroup& group, int first) {
    const VTString location = Location("VTFExport::WriteElementExpansions()", __LINE__);
    // Only the run's first element is checked. When it has no expansion, the whole run gets no
    // cross-section or direction blocks.
    if (!table.GetByID(first)) return true;
    const int n = group.m_iElementCount;
    // Both counters advance for every run that gets here, giving each run its own pair of block
    // IDs.
    VTFCrossections sections(m_pWriter, m_iCrossSectionCounter++);
    VTFDirections directions(m_pWriter, m_iDirectionCounter++);
    if (!sections.SetNumSections(n) || !directions.SetNumDirections(n)) return SetAllocError(location);
    const float zero[3] = {0, 0, 0};
    VTFloatArray parameters;
    for (int i = 0; i < n; ++i) {
        const int element = first + i;
        const VTElementExpansion* expansion = table.GetByID(element);
        // An element without an expansion gets the marker type -999, zero eccentricities and a
        // zero direction, so the slot count still equals the element count.
        if (!expansion) {
            sections.SetType(-999, i);
            sections.SetEccentricities(zero, zero, zero, i);
            directions.SetDirection(VTVector(0, 0, 0), i);
            continue;
        }
        sections.SetType(expansion->GetTypeCode(), i);
        parameters.Truncate(0);
        expansion->GetValues(&parameters);
        // The parameter list is refilled for each element. A failed copy into the section aborts
        // as an allocation error.
        if (!sections.SetParameters(parameters, i)) return SetAllocError(location);
        const VTVector* e[3];
        // Each element has three offset vectors, passed to the section as three-float pointers.
        for (int k = 0; k < 3; ++k) e[k] = table.GetOffsetVector(element, k);
        sections.SetEccentricities(&e[0]->x, &e[1]->x, &e[2]->x, i);
        const auto* beam = dynamic_cast<const VTBeamCrossSection*>(expansion);
        // Y/Z offsets are set only for beam cross sections whose disabled flag is 0.
        if (beam && expansion->GetDisabled() == 0) sections.SetOffsets(beam->GetOffsetY(), beam->GetOffsetZ(), i);
        directions.SetDirection(*table.GetOrientation(element), i);
    }
    if (!sections.WriteBlock()) return SetErrorFrom(location, sections, 1106, "%s", "");
    if (!directions.WriteBlock()) return SetErrorFrom(location, directions, 1106, "%s", "");
    // The IDs are stored after both blocks were written. WriteElements then writes them with the
    // group in the element block.
    group.m_iCrossSectionsID = sections.GetID();
    group.m_iDirectionsID = directions.GetID();
    return true;
}

bool VTFExport::WriteElementProperties(const VTDataFEMPart& part, int elementBlockID) {
    const VTString location = Location("VTFExport::WriteElementProperties()", __LINE__);
    const VTDataFEMElements* elements = part.GetElements();
    if (!elements) return true;
    // Each non-empty property array becomes its own property block, tied to the part's element
    // block. Their IDs come from a counter that runs across all parts.
    for (int slot = 0; slot < elements->GetNumPropertyArrays(); ++slot) {
        const VTIntArray* values = elements->GetPropertyArray(slot);
        if (!values || values->GetNumItems() == 0) continue;
        auto block = std::unique_ptr<VTFElementPropertiesBlock>(
            VTNew<VTFElementPropertiesBlock>(m_pWriter, m_iElementPropertyCounter++));
        if (!block) return SetAllocError(location);
        if (!block->SetPropertyIDs(*values)) return SetAllocError(location);
        block->SetElementBlockID(elementBlockID);
        if (!block->WriteBlock()) return SetErrorFrom(location, *block, 1106, "%s", "");
    }
    return true;
}

bool VTFExport::WriteIndexedFaceSet(const VTPartIFS* ifs, int partID, int blockID, const VTDataFEMPartInfo* info,
                                    const VTIntArray* renumbering) {
    const VTString location = Location("VTFExport::WriteIndexedFaceSet()", __LINE__);
    // A part with no face set, or one without face data, writes nothing and counts as success.
    if (!ifs || !ifs->GetIFS()) return true;
    const VTIFS& faces = *ifs->GetIFS();
    VTFIndexedFaceSetBlock block(m_pWriter, blockID);
    if (info) block.SetName(info->m_sName);
    block.SetNodeBlockID(blockID);
    block.SetMapMode(VTFIndexedFaceSetBlock::MAP_NODE_INDICES);
    block.SetPartID(partID);

    // The connectivity is copied so it can be renumbered. A size mismatch after the copy means the
    // copy failed.
    VTIntArray connects(faces.GetConnects());
    if (connects.GetNumItems() != faces.GetNumConnects()) return SetAllocError(location);
    // Only indices inside the renumbering table are mapped, and the others stay as they are. The
    // geometry stage passes no table.
    if (renumbering)
        for (int i = 0; i < connects.GetNumItems(); ++i)
            if (connects[i] >= 0 && connects[i] < renumbering->GetNumItems()) connects[i] = (*renumbering)[connects[i]];
    VTIntArray starts;
    for (int i = 0; i < faces.GetNumPolygons(); ++i)
        if (!starts.Add(faces.GetPolygonStart(i))) return SetAllocError(location);
    // Connectivity, polygon starts and the write share one error, which is taken from the block
    // with code 1106.
    if (!block.SetConnectivity(connects.GetData(), connects.GetNumItems()) ||
        !block.SetPolygonStarts(starts.GetData(), starts.GetNumItems()) || !block.WriteBlock()) {
        SetErrorFrom(location, block, 1106, "%s", "Error writing the IFS block");
        return false;
    }
    return true;
}

// ===========================================================================
// VTFExport: results
// ===========================================================================

bool VTFExport::WriteResults(VTDatabase& database, VTProgress* progress) {
    // Scalars report at 10%, vectors at 45% and displacements at 85% of the band the caller
    // pushed.
    VTProgressSetPercent(progress, 10);
    if (!WriteScalarResults(database)) return false;
    VTProgressSetPercent(progress, 45);
    if (!WriteVectorResults(database)) return false;
    VTProgressSetPercent(progress, 85);
    if (!WriteDisplacementResults(database)) return false;
    VTProgressSetPercent(progress, 100);
    return true;
}

namespace {

// The indices, in element order, of the part's elements that are not of the
// Unknown type; empty when none is Unknown.
bool KnownElementItems(const VTDataFEMPart* part, VTIntArray& items) {
    // An empty list means "all elements", because the part has no Unknown element. For types K U K
    // the list is {0,2}.
    items.Truncate(0);
    const VTDataFEMElements* elements = part ? part->GetElements() : nullptr;
    // A part that is null or has no elements also gives the empty list.
    if (!elements || !elements->HasElementType(kUnknownElementType)) return true;
    for (int e = 0; e < elements->GetNumElements(); ++e)
        if (elements->GetElementType(e) != kUnknownElementType && !items.Add(e)) return false;
    return true;
}

}  // namespace

bool VTFExport::AddResultStep(VTFDArireStepBlock& block, const VTDataState& state, size_t stateIndex,
                              const VTIntArray& ids, const VTDatabaseMetaData* metaData, const VTString& location) {
    // One step per state: the number comes from the state's index, and the IDs are the result
    // blocks written for it.
    auto step = std::unique_ptr<VTFDArireStep>(VTNew<VTFDArireStep>());
    if (!step) return SetAllocError(location);
    step->m_iStepNumber = m_iFirstStepNumber + static_cast<int>(stateIndex);
    NameStep(*step, state, metaData);
    step->m_ids = ids;
    // A count mismatch after the assignment means the copy of the IDs failed.
    if (step->m_ids.GetNumItems() != ids.GetNumItems()) return SetAllocError(location);
    return AddOrMergeStep(*this, location, block, std::move(step));
}

bool VTFExport::WriteResultList(VTDatabase& database, int numResults, const SelectResult& select,
                                const MakeStepBlock& makeBlock, const WriteModelResult& writeModel,
                                const VTString& location) {
    const VTDatabaseMetaData* metaData = database.GetMetaData();
    if (!metaData) return false;
    std::vector<VTDataState*> states;
    // `r` runs over every result of this kind and, through m_iResultBlockCounter, on into the next
    // kind. Scalar blocks might get 1..5, and vector blocks then start at 6.
    int r = m_iResultBlockCounter;
    for (int i = 0; i < numResults; ++i) {
        VTStateLoadRequest request;
        // `select` drops results the settings exclude and points the load request at this one
        // result.
        if (!select(i, request)) continue;
        // With load-on-demand, only this result's data is loaded into the selected states before
        // writing.
        if (m_settings.loadOnDemand) database.AddStates(m_settings.stateIDs, request, false, nullptr);
        // The step block's ID is the result's position + 1 in the full metadata list, so skipped
        // results leave gaps in those IDs.
        VTFDArireStepBlock* block = makeBlock(i, *metaData);
        if (!block) return SetAllocError(location);
        // Per exported state, per selected model with a written geometry:
        // the blocks written for it become the state's step.
        GetExportedStates(database, states);
        for (size_t s = 0; s < states.size(); ++s) {
            const VTDataState* state = states[s];
            VTIntArray ids;
            for (int m = 0; m < state->GetNumModels(); ++m) {
                VTDataFEMModel* model = state->GetModel(m);
                if (!ModelSelected(m_settings.modelIDs, model) || !model->GetGeometry()) continue;
                // A geometry that was not written gets no result references.
                const int firstID = GetFirstPartBlockID(model->GetGeometry()->GetID());
                // `writeModel` writes one result block per part with data. It adds each ID to
                // `ids` and advances `r` itself.
                if (firstID >= 0 && !writeModel(*model, i, firstID, r, ids)) return false;
            }
            // A state for which nothing was written gets no step in this result's block.
            if (ids.GetNumItems() == 0) continue;
            if (!AddResultStep(*block, *state, s, ids, metaData, location)) return false;
        }
    }
    m_iResultBlockCounter = r;
    return true;
}

bool VTFExport::WriteScalarResults(VTDatabase& database) {
    const VTString location = Location("VTFExport::WriteScalarResults()", __LINE__);
    VTResultIDArray list, one;
    // Without metadata the list stays empty and no scalar is written.
    if (database.GetMetaData()) database.GetMetaData()->GetScalarResultIDs(list);
    auto select = [&](int i, VTStateLoadRequest& request) {
        const VTResultIDArray& chosen = m_settings.scalarResultIDs;
        // When a list of chosen scalars is given, a result not in it is skipped.
        if (chosen.GetNumItems() > 0 && chosen.Find(list.Get(i)) < 0) return false;
        // `one` is rebuilt as a one-entry list. The request only points at it, and it lives until
        // the end of the function.
        one = VTResultIDArray();
        one.Add(list.Get(i));
        request.pScalarResultIDs = &one;
        return true;
    };
    auto makeBlock = [&](int i, const VTDatabaseMetaData& metaData) -> VTFDArireStepBlock* {
        // Reuses a block kept from an earlier export with the same result and section ID, or
        // creates one with ID i + 1.
        VTFDArireScalarBlock* block = CreateScalarBlock(list.Get(i), true, i + 1);
        const VTDataResultInfo* info = FindResultInfo(metaData.m_apScalarInfo, list.Get(i).resultID);
        if (block && info) block->SetName(info->m_sName);
        return block;
    };
    auto writeModel = [&](VTDataFEMModel& model, int i, int firstID, int& r, VTIntArray& ids) {
        const VTDataScalarResult* result = model.GetScalarResult(list.Get(i));
        for (int k = 0; result && k < result->GetNumParts(); ++k) {
            const VTDataPartScalarResult* part = result->GetPartResult(k);
            if (!part) continue;
            VTIntArray items;
            // Only element-mapped scalars, mapping code 2, are filtered down to the part's
            // elements that are not Unknown.
            if (part->GetMapping() == 2 && !KnownElementItems(model.GetGeometry()->GetPart(k), items))
                return SetAllocError(location);
            // 99 tells Write1DResults to use the result's own mapping. A null item list writes all
            // values.
            if (!Write1DResults(*part, r, firstID + k, items.GetNumItems() > 0 ? &items : nullptr, 99, false))
                return SetErrorChained(location, 1209, "Error writing scalar results to VTF file");
            // Each written part's block ID joins the state's step, and `r` moves on by one.
            if (!ids.Add(r++)) return SetAllocError(location);
        }
        return true;
    };
    return WriteResultList(database, list.GetNumItems(), select, makeBlock, writeModel, location);
}

bool VTFExport::WriteVectorResults(VTDatabase& database) {
    const VTString location = Location("VTFExport::WriteVectorResults()", __LINE__);
    VTResultIDArray list, one;
    if (database.GetMetaData()) database.GetMetaData()->GetVectorResultIDs(list);
    auto select = [&](int i, VTStateLoadRequest& request) {
        const VTResultIDArray& chosen = m_settings.vectorResultIDs;
        if (chosen.GetNumItems() > 0 && chosen.Find(list.Get(i)) < 0) return false;
        one = VTResultIDArray();
        one.Add(list.Get(i));
        request.pVectorResultIDs = &one;
        return true;
    };
    auto makeBlock = [&](int i, const VTDatabaseMetaData& metaData) -> VTFDArireStepBlock* {
        VTFDArireVectorBlock* block = CreateVectorBlock(list.Get(i), true, i + 1);
        const VTDataResultInfo* info = FindResultInfo(metaData.m_apVectorInfo, list.Get(i).resultID);
        if (block && info) block->SetName(info->m_sName);
        return block;
    };
    auto writeModel = [&](VTDataFEMModel& model, int i, int firstID, int& r, VTIntArray& ids) {
        const VTDataVectorResult* result = model.GetVectorResult(list.Get(i));
        for (int k = 0; result && k < result->GetNumParts(); ++k) {
            const VTDataPartVectorResult* part = result->GetPartResult(k);
            // Parts without vectors write nothing and take no block ID.
            if (!part || part->GetNumVectors() == 0) continue;
            if (!Write3DResults(*part, r, firstID + k, nullptr, false))
                return SetErrorChained(location, 1209, "Error writing vector results to VTF file");
            if (!ids.Add(r++)) return SetAllocError(location);
        }
        return true;
    };
    return WriteResultList(database, list.GetNumItems(), select, makeBlock, writeModel, location);
}

bool VTFExport::WriteDisplacementResults(VTDatabase& database) {
    const VTString location = Location("VTFExport::WriteDisplacementResults()", __LINE__);
    VTIntArray list, one;
    if (database.GetMetaData()) database.GetMetaData()->GetDisplacementIDs(list);
    auto select = [&](int i, VTStateLoadRequest& request) {
        const VTIntArray& chosen = m_settings.displacementResultIDs;
        if (chosen.GetNumItems() > 0 && !ContainsID(chosen, list[i])) return false;
        one.Truncate(0);
        one.Add(list[i]);
        request.pDisplacementIDs = &one;
        return true;
    };
    auto makeBlock = [&](int i, const VTDatabaseMetaData& metaData) -> VTFDArireStepBlock* {
        VTFDArireDisplacementBlock* block = CreateDisplacementBlock(database, list[i], true, i + 1);
        const VTDataResultInfo* info = FindResultInfo(metaData.m_apDisplacementInfo, list[i]);
        if (block && info) block->SetName(info->m_sName);
        return block;
    };
    auto writeModel = [&](VTDataFEMModel& model, int i, int firstID, int& r, VTIntArray& ids) {
        const VTDataDisplacements* result = model.GetDisplacements(list[i]);
        for (int k = 0; result && k < result->GetNumParts(); ++k) {
            const VTDataPartDisplacements* part = result->GetPartResult(k);
            // Parts without displacement nodes are skipped. The geometry part's nodes are passed
            // along for rescaling.
            if (!part || !part->GetNodes() || part->GetNodes()->GetNumNodes() == 0) continue;
            const VTDataFEMPart* femPart = model.GetGeometry()->GetPart(k);
            if (!WriteDisplacementResults(*part, r, firstID + k, femPart ? femPart->GetNodes() : nullptr, nullptr))
                return SetErrorChained(location, 1209, "Error writing displacement results to VTF file");
            if (!ids.Add(r++)) return SetAllocError(location);
        }
        return true;
    };
    return WriteResultList(database, list.GetNumItems(), select, makeBlock, writeModel, location);
}

namespace {

// Fills the block with the values, or with values[items[i]] when an item
// list is given; an item at or beyond the value count fails with 1007.
template <class Array, class Set>
bool FillResultValues(VTErrorBase& errors, const VTString& location, const Array& values, const VTIntArray* items,
                      Set&& set) {
    // Without items, or with no values, the values go in unchanged. Values {a,b,c} with items
    // {0,2} give {a,c}.
    if (!items || values.GetNumItems() == 0) return set(values);
    Array picked;
    // The picked array is sized to the item count before it is filled.
    if (!picked.Alloc(items->GetNumItems(), -1, true)) return errors.SetAllocError(location);
    for (int i = 0; i < items->GetNumItems(); ++i) {
        const int item = (*items)[i];
        // An item outside the values, for example 3 with three values, fails with 1007 and leaves
        // the block unset.
        if (item < 0 || item >= values.GetNumItems())
            return errors.SetError(location, 1007, "Item %d is outside the %d values", item, values.GetNumItems());
        picked[i] = values[item];
    }
    return set(picked);
}

}  // namespace

bool VTFExport::Write1DResults(const VTDataPartScalarResult& result, int blockID, int mapToBlockID,
                               const VTIntArray* items, int mapping, bool polygons) {
    const VTString location = Location("VTFExport::Write1DResults()", __LINE__);
    // 99 means "use the result's own mapping"; any other code is used as given.
    int m = mapping == 99 ? result.GetMapping() : mapping;
    // Values are fetched with the mapping as chosen, before the face-set remap below.
    const VTFloatArray* values = result.GetValues(m);
    if (!values) return false;
    // For face sets, codes 6 and 7 become 2 and 3, and the item filter is dropped.
    if (polygons) {
        if (m == 6) m = 2;
        else if (m == 7) m = 3;
        items = nullptr;
    }
    VTFResultBlock block(m_pWriter, blockID);
    block.SetDimension(1);
    block.SetMapping(VTFResultMappingFromEngine(m));
    block.SetMapToBlock(mapToBlockID);
    // When FillResultValues already set an error, such as 1007, that error is kept. Otherwise the
    // setter failed and the failure is reported as an allocation error.
    if (!FillResultValues(*this, location, *values, items,
                          [&](const VTFloatArray& v) { return block.SetScalarValues(v, nullptr); }))
        return HasError() ? false : SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "");
    return true;
}

bool VTFExport::Write3DResults(const VTDataPartVectorResult& result, int blockID, int mapToBlockID,
                               const VTIntArray* items, bool polygons) {
    const VTString location = Location("VTFExport::Write3DResults()", __LINE__);
    // Vector results use their own mapping. A missing vector array fails without an error text.
    const VTVectorArray* values = result.GetVectorArray();
    if (!values) return false;
    int m = result.GetMapping();
    if (polygons) {
        if (m == 6) m = 2;
        else if (m == 7) m = 3;
        items = nullptr;
    }
    VTFResultBlock block(m_pWriter, blockID);
    block.SetDimension(3);
    block.SetMapping(VTFResultMappingFromEngine(m));
    block.SetMapToBlock(mapToBlockID);
    if (!FillResultValues(*this, location, *values, items,
                          [&](const VTVectorArray& v) { return block.SetVectorValues(v, nullptr); }))
        return HasError() ? false : SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "");
    return true;
}

bool VTFExport::WriteDisplacementResults(const VTDataPartDisplacements& displacements, int blockID, int nodeBlockID,
                                         const VTNodes* nodes, const VTIntArray* items) {
    const VTString location = Location("VTFExport::WriteDisplacementResults()", __LINE__);
    // A missing node set or coordinate array fails without an error text.
    if (!displacements.GetNodes() || !displacements.GetNodes()->GetCoordinates()) return false;
    // Rescaled to factor 1 from the unscaled displacements the data side
    // keeps, never by dividing by the stored factor (which may be 0).
    const VTVectorArray* positions = displacements.GetNodes()->GetCoordinates();
    VTDataPartDisplacements* copy = nullptr;
    // Only a factor that is not about 1 needs the rescaled copy. A factor of 2 gives a copy
    // rescaled to 1, whose coordinates are then written.
    if (!VTFuzzyEqual(displacements.GetScaleFactor(), 1.0f)) {
        copy = VTNew<VTDataPartDisplacements>();
        // The copy is reference-counted. It is released on the failure path, and after the fill
        // otherwise.
        if (copy) VTRefCountClass::AddRef(copy);
        if (!copy || !copy->Copy(displacements) || !copy->SetScaleFactor(1.0f, nodes, nullptr)) {
            VTRefCountClass::Release(copy);
            return SetAllocError(location);
        }
        positions = copy->GetNodes()->GetCoordinates();
    }
    VTFResultBlock block(m_pWriter, blockID);
    block.SetDimension(3);
    // Displacements are always written per node onto the part's node block.
    block.SetMapping(VTFResultBlock::PER_NODE);
    block.SetMapToBlock(nodeBlockID);
    // The fill happens before the release, because `positions` may point into the copy.
    const bool filled = FillResultValues(*this, location, *positions, items,
                                         [&](const VTVectorArray& v) { return block.SetVectorValues(v, nullptr); });
    VTRefCountClass::Release(copy);
    if (!filled) return HasError() ? false : SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "");
    return true;
}

namespace {

template <class Block>
Block* FindOrCreateResultBlock(std::vector<std::unique_ptr<Block>>& blocks, VTFParser* writer, const VTResultID& key,
                               bool create, int blockID) {
    for (auto& block : blocks) {
        // A block is matched by its result ID, or by its block ID when the result ID is negative,
        // together with the section ID.
        const int id = block->GetResultID() >= 0 ? block->GetResultID() : block->GetID();
        if (id == key.resultID && block->GetSectionID() == key.sectionID) return block.get();
    }
    if (!create) return nullptr;
    // A new block gets `blockID` and the key, and belongs to the vector from then on. An existing
    // block keeps its first ID.
    Block* block = VTNew<Block>(writer, blockID);
    if (!block) return nullptr;
    block->SetResultID(key.resultID);
    block->SetSectionID(key.sectionID);
    blocks.emplace_back(block);
    return block;
}

}  // namespace

VTFDArireScalarBlock* VTFExport::CreateScalarBlock(const VTResultID& key, bool create, int blockID) {
    return FindOrCreateResultBlock(m_scalarBlocks, m_pWriter, key, create, blockID);
}

VTFDArireVectorBlock* VTFExport::CreateVectorBlock(const VTResultID& key, bool create, int blockID) {
    return FindOrCreateResultBlock(m_vectorBlocks, m_pWriter, key, create, blockID);
}

VTFDArireDisplacementBlock* VTFExport::CreateDisplacementBlock(const VTDatabase& database, int resultID, bool create,
                                                               int blockID) {
    // Checks first whether the block already existed, so the scale factor is set only on a block
    // created by this call and not on one kept from an earlier export.
    const bool existed = FindOrCreateResultBlock(m_displacementBlocks, m_pWriter, VTResultID(resultID, -1), false,
                                                 blockID) != nullptr;
    VTFDArireDisplacementBlock* block =
        FindOrCreateResultBlock(m_displacementBlocks, m_pWriter, VTResultID(resultID, -1), create, blockID);
    if (block && !existed) {
        const float factor = database.GetDisplacementScaleFactor(resultID);
        // Only factors up to 2.99e38 are copied onto the block; a larger value leaves the block's
        // own.
        if (factor <= 2.99e38f) block->SetScaleFactor(factor);
    }
    return block;
}

// ===========================================================================
// VTFExport: state information
// ===========================================================================

bool VTFExport::WriteStateInfo(VTDatabase& database) {
    const VTString location = Location("VTFExport::WriteStateInfo()", __LINE__);
    // The state-info block is created once and kept until Clear.
    if (!m_pStateInfoBlock) {
        m_pStateInfoBlock.reset(VTNew<VTFDArireStateInfoBlock>(m_pWriter, 1));
        if (!m_pStateInfoBlock) return SetAllocError(location);
    }
    const VTDatabaseMetaData* metaData = database.GetMetaData();
    std::vector<VTDataState*> states;
    GetExportedStates(database, states);
    std::vector<std::pair<int, int>> entries;
    // Each exported state is listed with its step number, in export order.
    for (size_t s = 0; s < states.size(); ++s)
        entries.emplace_back(states[s]->GetID(), m_iFirstStepNumber + static_cast<int>(s));
    // Then each parent ID is listed with step -1, once per child that names it. Two children of
    // one parent add it twice.
    for (const VTDataState* state : states) {
        const VTDataStateInfo* info = state->FindStateInfo(metaData);
        if (info && info->m_iParentID >= 0) entries.emplace_back(info->m_iParentID, -1);
    }
    for (const auto& entry : entries) {
        VTFStateInfo record;
        record.m_iStateID = entry.first;
        record.m_iStepNumber = entry.second;
        const VTDataStateInfo* info = nullptr;
        // The info is looked up by ID in the metadata. An entry without info keeps the record's
        // defaults apart from its ID and step.
        if (metaData)
            for (int i = 0; i < metaData->m_apStateInfo.GetNumItems() && !info; ++i)
                if (metaData->m_apStateInfo[i] && metaData->m_apStateInfo[i]->m_iID == entry.first)
                    info = metaData->m_apStateInfo[i];
        if (info) {
            record.m_name = info->m_sName;
            record.m_fRefValue = info->m_fRefValue;
            record.m_iRefType = info->m_iStateType;
            record.m_group = info->m_bGroup ? 1 : 0;
            record.m_iParentID = info->m_iParentID;
        }
        // A failed add is reported as an allocation error.
        if (!m_pStateInfoBlock->AddState(record)) return SetAllocError(location);
    }
    return true;
}

// ===========================================================================
// VTFExport: transformation results
// ===========================================================================

VTFDArireTransformationBlock* VTFExport::CreateTransformationBlock(int resultID, bool create, int blockID) {
    return FindOrCreateResultBlock(m_transformationBlocks, m_pWriter, VTResultID(resultID, -1), create, blockID);
}

bool VTFExport::WriteTransformations(VTDatabase& database) {
    const VTString location = Location("VTFExport::WriteTransformations()", __LINE__);
    const VTDatabaseMetaData* metaData = database.GetMetaData();
    // Without metadata this fails without its own error text, and ExportData reports it as 1209.
    if (!metaData) return false;
    VTIntArray list, one;
    metaData->GetTransformationIDs(list);
    std::vector<VTDataState*> states;
    // The block IDs start at 0 on every call.
    int j = 0;
    for (int i = 0; i < list.GetNumItems(); ++i) {
        const int c = list[i];
        // When a list of chosen transformations is given, a result not in it is skipped.
        if (m_settings.transformationResultIDs.GetNumItems() > 0 && !ContainsID(m_settings.transformationResultIDs, c))
            continue;
        // With load-on-demand, only this transformation is loaded into the selected states.
        if (m_settings.loadOnDemand) {
            VTStateLoadRequest request;
            one.Truncate(0);
            one.Add(c);
            request.pTransformationIDs = &one;
            database.AddStates(m_settings.stateIDs, request, false, nullptr);
        }
        // The step block's ID is the result's position + 1 in the metadata list.
        VTFDArireTransformationBlock* block = CreateTransformationBlock(c, true, i + 1);
        if (!block) return SetAllocError(location);
        GetExportedStates(database, states);
        for (size_t s = 0; s < states.size(); ++s) {
            const VTDataState* state = states[s];
            VTIntArray ids;
            for (int m = 0; m < state->GetNumModels(); ++m) {
                VTDataFEMModel* model = state->GetModel(m);
                if (!ModelSelected(m_settings.modelIDs, model) || !model->GetGeometry()) continue;
                const VTDataTransformations* result = model->GetTransformations(c);
                if (!result) continue;
                const VTDataFEMGeometry* geometry = model->GetGeometry();
                const int first = GetFirstPartBlockID(geometry->GetID());
                // Matrix l pairs with part slot l. The loop stops at whichever runs out first,
                // matrices or parts.
                for (int l = 0; l < result->GetNumMatrices() && l < geometry->GetNumParts(); ++l) {
                    const VTDataFEMPart* part = geometry->GetPart(l);
                    if (!part) continue;
                    // The kind of block the geometry stage wrote for the part.
                    const bool elements = IsElementPart(*part);
                    // Element parts reference their element block and others their face-set block;
                    // the unused reference is -1.
                    if (!WriteTransformationResult(result->GetMatrix(l), j, elements ? first + l : -1,
                                                   elements ? -1 : first + l))
                        return SetErrorChained(location, 1209, "Error writing transformation results to VTF file");
                    // `j` counts result blocks across all transformations, states and models of
                    // this call.
                    if (!ids.Add(j++)) return SetAllocError(location);
                }
            }
            // Every exported state gets its step, also without matrices.
            if (!AddResultStep(*block, *state, s, ids, metaData, location)) return false;
        }
    }
    return true;
}

bool VTFExport::WriteTransformationResult(const VTMatrix4& matrix, int blockID, int elementBlockID, int ifsBlockID) {
    const VTString location = Location("VTFExport::WriteTransformationResult()", __LINE__);
    // The block is owned by `block` and freed when the function returns.
    std::unique_ptr<VTFTransformationResultBlock> block(VTNew<VTFTransformationResultBlock>(m_pWriter, blockID));
    if (!block) return SetAllocError(location);
    block->SetIFSBlockID(ifsBlockID);
    block->SetElementBlockID(elementBlockID);
    if (!block->SetMatrix(matrix)) return SetAllocError(location);
    if (!block->WriteBlock()) return SetErrorFrom(location, *block, 1106, "%s", "");
    return true;
}

// ===========================================================================
// VTFExport: sets
// ===========================================================================

bool VTFExport::WriteSets(VTDatabase& database, const VTFrameSet* frameSet, VTProgress* progress) {
    const VTString location = Location("VTFExport::WriteSets()", __LINE__);
    const VTDatabaseMetaData* metaData = database.GetMetaData();
    VTDataSetManager* manager = database.GetDataSetManager();
    const bool fromInterface = m_settings.setsFromDataInterface != 0;
    // With no metadata in interface mode, or no set manager otherwise, there is nothing to write
    // and the call succeeds.
    if (fromInterface && !metaData) return true;
    if (!fromInterface && !manager) return true;
    // Interface mode walks the metadata's set infos. The other mode walks the manager's sets by
    // position.
    const int n = fromInterface ? metaData->m_apSetInfo.GetNumItems() : manager->GetNumSets();
    for (int i = 0; i < n; ++i) {
        const VTDataSetInfo* info = nullptr;
        const VTDataSet* set = nullptr;
        // A set loaded here from the data interface goes after its block.
        std::unique_ptr<VTDataSet> loaded;
        // Interface mode prefers a set the manager already holds. Otherwise it reads the set from
        // the database, and that copy is freed at the end of the iteration.
        if (fromInterface) {
            info = metaData->m_apSetInfo[i];
            if (!info) continue;
            set = manager ? manager->GetSet(info->m_iID) : nullptr;
            if (!set) {
                loaded.reset(database.ReadSet(info->m_iID));
                if (!loaded) return SetErrorFrom(location, database, 1105, "%s", "Cannot load set from interface");
                set = loaded.get();
            }
        } else {
            set = manager->GetSetAt(i);
            if (!set) continue;
            info = metaData ? metaData->m_apSetInfo.FindByID(set->GetID()) : nullptr;
            // A frame set limits the export to the sets its generator shows.
            if (frameSet && frameSet->GetFrameGenerator() &&
                !ContainsID(frameSet->GetFrameGenerator()->GetVisibleSetIDList(), set->GetID()))
                continue;
        }
        // Only non-empty sets of type 4 are written. Their geometry is taken from the first item.
        if (set->GetNumItems() == 0 || set->GetType() != 4) continue;
        const int geometryID = set->GetItem(0).part.geometryID;
        const VTDataFEMGeometry* geometry = database.FindGeometry(geometryID);
        if (!geometry) continue;

        VTProgressSetStep(progress, i, n);
        // The set block's ID is the loop index + 1, so skipped sets leave gaps.
        std::unique_ptr<VTFSetBlock> block(VTNew<VTFSetBlock>(m_pWriter, i + 1));
        if (!block) return SetAllocError(location);
        block->SetSetID(set->GetID());
        block->SetGeometryID(geometryID);
        block->SetSetType(4);
        block->SetMapItemIDs(0);
        if (info) block->SetName(info->m_sName);
        // The items in key order, cut into runs of one part.
        std::vector<int> indices;
        // A failed reserve throws bad_alloc, which is turned into an allocation error.
        try {
            indices.reserve(static_cast<size_t>(set->GetNumItems()));
        } catch (const std::bad_alloc&) {
            return SetAllocError(location);
        }
        // Consecutive items with the same part become one run. Parts 5,5,7,5 give three runs and
        // three AddItems calls, with part 5 appearing twice.
        for (int k = 0; k < set->GetNumItems();) {
            const int partID = set->GetItem(k).part.partID;
            indices.clear();
            for (; k < set->GetNumItems() && set->GetItem(k).part.partID == partID; ++k)
                indices.push_back(set->GetItem(k).itemIndex);
            // An item in a part that the geometry lacks fails the whole export with 1209.
            if (!geometry->GetPartByID(partID))
                return SetError(location, 1209, "Set %d has items in part %d, which its geometry lacks", set->GetID(),
                                partID);
            // Each run is tied to its part's element block. The ID is -1 for face-set parts or
            // parts without a recorded block.
            if (!block->AddItems(indices.data(), static_cast<int>(indices.size()),
                                 FindElementBlockID(geometryID, partID)))
                return SetAllocError(location);
        }
        if (!block->WriteBlock()) return SetErrorFrom(location, *block, 1106, "%s", "");
    }
    // The progress ends at the last step even when sets were skipped.
    VTProgressSetStep(progress, n, n);
    return true;
}
