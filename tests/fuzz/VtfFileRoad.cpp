/*
 * The fuzz bytes are written to one scratch file per process and sent down two roads in turn.
 * First, RunVtfReader has a database of an engine instance open the file through the VTF reader,
 * checks each built part's node references, asks the reader through AskVtfReader, and generates
 * frames from the file's frame-generator settings. Then a VTFParser parses the same file on its
 * own, and each block in its table is read, checked by UseLoadedBlock (which ends in
 * UseLoadedModelBlock) and freed. Each checker returns an empty string when sound, or the first
 * broken rule, and the first non-empty answer ends the run.
 */
#include "VtfFileRoad.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "VTOAPIInstance.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOIFSGeometry.h"
#include "VTOInfoHandler.h"
#include "VTONodes.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOVTFBlock.h"
#include "VTOVTFBlockDB.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"
#include "VtfReaderRoad.h"

namespace vornfuzz {

namespace {

// One scratch file per process in the temporary folder, removed at exit.
std::string g_scratch;

// Registered with atexit when the scratch name is first made; it does nothing while no name is
// held.
void RemoveScratch() {
    if (!g_scratch.empty()) unlink(g_scratch.c_str());
}

const std::string& ScratchFile() {
    if (g_scratch.empty()) {
        const char* folder = std::getenv("TMPDIR");
        // With TMPDIR unset or empty the folder is /tmp, so the name is /tmp/vorn_fuzz_vtf_ with
        // the six X's replaced by mkstemp.
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/vorn_fuzz_vtf_XXXXXX";
        // mkstemp creates the file under a unique name; the descriptor is closed at once because
        // each input is written by path with fopen.
        const int fd = mkstemp(&pattern[0]);
        if (fd >= 0) close(fd);
        g_scratch = pattern;
        // Reached once per process, since g_scratch is no longer empty afterwards, so the exit
        // hook is registered only once.
        std::atexit(RemoveScratch);
    }
    return g_scratch;
}

// The codes with which reading a VTF file may fail.
bool IsReaderCode(int code) {
    // A fixed allow-list shared by the open, the parse and each block read; RunVtfReader accepts
    // 1302 and 1208 on top of it for a failed open.
    switch (code) {
        case 1001: case 1002: case 1006: case 1007: case 1101: case 1104: case 1105: case 1109: case 1200: case 1202: case 1203:
        case 1204: case 1205: case 1206: case 1252: case 1808: case 2001:
            return true;
        default:
            return false;
    }
}

// Copies the holder's current error into a local VTError and returns its code.
int CodeOf(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error);
    return error.GetCode();
}

// What the reader asks of a loaded set, state-info, cross-section, 2D plot,
// properties, element-properties, directions, texture, string, colour,
// material, description, viewpoint or command block; after a failed load,
// that nothing it read stays.
std::string UseLoadedModelBlock(VTFBlock& block) {
    // The branches are tried in order by dynamic_cast, so a block that derives from more than one
    // listed type is checked only by the first match. Most branches pair a failed-load rule
    // (nothing kept) with a loaded rule (held count equals the parsed item count).
    const bool loaded = block.IsLoaded();
    if (auto* set = dynamic_cast<VTFSetBlock*>(&block)) {
        // Only an unloaded set is checked: each of its item blocks must then hold no items.
        for (int b = 0; b < set->GetNumItemBlocks(); ++b)
            if (!loaded && set->GetItemBlock(b).m_items.GetNumItems() != 0) return "a failed set load kept items";
    } else if (auto* states = dynamic_cast<VTFDArireStateInfoBlock*>(&block)) {
        if (!loaded && states->GetNumStates() != 0) return "a failed state-info load kept states";
        // A loaded block with zero states passes; with states, their count must equal the parsed
        // item count.
        if (loaded && states->GetNumStates() > 0 && states->GetNumStates() != states->GetNumItems())
            return "a state-info block loaded another count than it parsed";
    } else if (auto* sections = dynamic_cast<VTFCrossections*>(&block)) {
        if (loaded && sections->GetNumSections() != sections->GetNumItems())
            return "a cross-sections block loaded another count than it parsed";
        for (int i = 0; !loaded && i < sections->GetNumSections(); ++i)
            if (sections->GetParameters(i).GetNumItems() != 0) return "a failed cross-section load kept parameters";
    } else if (auto* properties = dynamic_cast<VTFPropertiesBlock*>(&block)) {
        VTString info;
        // The info string is built only to run that code on fuzzed data; its text is not checked.
        properties->GetInfoString(info);
        VTPropertyGroupAPI* group = properties->GetPropertyGroup();
        if (!loaded && group && group->GetNumProperties() != 0) return "a failed properties load kept values";
        if (loaded && group && group->GetNumProperties() > properties->GetNumItems())
            return "a properties block loaded more values than it parsed";
    } else if (auto* elementProperties = dynamic_cast<VTFElementPropertiesBlock*>(&block)) {
        // References are resolved before the held IDs are counted, so the count reflects the
        // resolved block.
        elementProperties->ResolveReferences();
        const int held = elementProperties->GetPropertyIDs().GetNumItems();
        if (!loaded && held != 0) return "a failed element-properties load kept IDs";
        if (loaded && held != elementProperties->GetNumItems())
            return "an element-properties block loaded another count than it parsed";
    } else if (auto* directions = dynamic_cast<VTFDirections*>(&block)) {
        if (loaded && directions->GetDirections().GetNumItems() > directions->GetNumItems())
            return "a directions block loaded more directions than it parsed";
    } else if (auto* texture = dynamic_cast<VTFTextureBlock*>(&block)) {
        VTString info;
        texture->GetInfoString(info);
        if (!loaded && texture->GetPixels()) return "a failed texture load kept pixels";
    } else if (auto* text = dynamic_cast<VTFInternalStringBlock*>(&block)) {
        VTString info;
        text->GetInfoString(info);
        if (text->GetNumItems() < 0) return "an internal string of negative length";
    } else if (auto* series = dynamic_cast<VTF2DPlotSeriesBlock*>(&block)) {
        VTFloatArray x, y;
        for (int s = 0; s < series->GetNumItems(); ++s) {
            // Each series fetch must succeed exactly when the block is loaded; x and y are reused
            // across series.
            if (series->GetSeries(s, x, y) != loaded) return "2D plot series held against the loaded flag";
            if (loaded && x.GetNumItems() != y.GetNumItems()) return "a 2D plot series of unequal x and y";
        }
    } else if (auto* table = dynamic_cast<VTF2DPlotDataBlock*>(&block)) {
        VTFloatArray first, values;
        for (int v = 0; v < table->GetNumItems(); ++v) {
            if (table->GetVariableValues(v, values) != loaded) return "2D plot data held against the loaded flag";
            // The first column is kept and every later one compared with it; columns of 5, 5 and 4
            // values fail at the third.
            if (v == 0) first = values;
            if (loaded && values.GetNumItems() != first.GetNumItems()) return "2D plot data of unequal columns";
        }
    } else if (auto* colors = dynamic_cast<VTFColorBlock*>(&block)) {
        const VTFloatArray& rgb = colors->GetColors();
        if (!loaded && rgb.GetNumItems() != 0) return "a failed colour load kept colours";
        // Three components per colour, so 4 colours must hold 12 floats.
        if (loaded && rgb.GetNumItems() != 3 * colors->GetNumItems())
            return "a colour block loaded another count than it parsed";
        for (int i = 0; i < rgb.GetNumItems(); ++i)
            if (!(rgb[i] >= 0.0f && rgb[i] <= 1.0f)) return "a colour component outside 0..1";
    } else if (auto* material = dynamic_cast<VTFMaterialBlock*>(&block)) {
        // Exactly one item is required whether the load succeeded or not.
        if (material->GetNumItems() != 1) return "a material block of more than one material";
    } else if (auto* description = dynamic_cast<VTFDescriptionBlock*>(&block)) {
        if (description->GetNumItems() < 0) return "a description of a negative line count";
    } else if (auto* viewpoints = dynamic_cast<VTFViewpointBlock*>(&block)) {
        const int held = viewpoints->GetNumLoadedSteps();
        if (!loaded && held != 0) return "a failed viewpoint load kept steps";
        if (loaded && held != viewpoints->GetNumItems()) return "a viewpoint block loaded another count than it parsed";
        // Step vectors are fetched with 2 as second argument only to run the accessor; a
        // WriteBlock that returns true is a finding.
        for (int s = 0; s < held; ++s) viewpoints->GetStepVector(s, 2);
        if (viewpoints->WriteBlock()) return "a viewpoint block was written";
    } else if (auto* commands = dynamic_cast<VTFDArireCommandBlock*>(&block)) {
        const int held = commands->GetNumLoadedSteps();
        if (!loaded && held != 0) return "a failed command load kept steps";
        // Unlike the other counts, this range holds whether or not the block loaded.
        if (commands->GetNumItems() < 1 || commands->GetNumItems() > VTFDArireCommandBlock::MAX_STEPS)
            return "a command block of a step count outside 1..10000";
        if (loaded && held != commands->GetNumItems()) return "a command block loaded another count than it parsed";
        // GetCommandCounts holds the parsed count per step, indexed like the loaded steps.
        for (int s = 0; s < held; ++s)
            if (static_cast<int>(commands->GetStepCommands(s).size()) != commands->GetCommandCounts()[size_t(s)])
                return "a command step loaded another count than it parsed";
        if (commands->WriteBlock()) return "a command block was written";
    }
    // Block types not listed above pass without checks.
    return "";
}

// What the reader asks of a loaded node, face-set or result block.
std::string UseLoadedBlock(VTFBlock& block) {
    // Unloaded blocks skip the loaded-only checks below and get only the model-block rules.
    if (!block.IsLoaded()) return UseLoadedModelBlock(block);
    if (auto* nodes = dynamic_cast<VTFNodeBlock*>(&block)) {
        const int n = nodes->GetNumItems();
        if (n != nodes->GetNodeCount()) return "a node block loaded another count than it parsed";
        // Probes both ends and one past each; for n = 3 every answer must lie in -1..2.
        for (int value : {-1, 0, n - 1, n}) {
            const int index = nodes->GetNodeIndex(value);
            if (index < -1 || index >= n) return "a node index outside the nodes";
        }
    } else if (auto* faces = dynamic_cast<VTFIndexedFaceSetBlock*>(&block)) {
        VTPartIFS* part = faces->GetIFS();
        // A loaded face set without a part is accepted only with code 1002.
        if (!part) return CodeOf(*faces) == 1002 ? "" : "a loaded face set made no part";
        // A reference is held while the part's counts are compared and dropped before any return.
        VTRefCountClass::AddRef(part);
        const bool same = part->GetNumPolygons() == faces->GetPolygonCount() &&
                          part->GetNumConnects() == faces->GetConnectivityCount();
        VTRefCountClass::Release(part);
        if (!same) return "a face-set part of other counts than its block";
    } else if (auto* results = dynamic_cast<VTFResultBlock*>(&block)) {
        for (int id : {-1, 0, 1, results->GetNumResults()}) {
            const int index = results->GetIndexOfID(id);
            // The upper bound is the item count, or the number of results when no items are held:
            // with 0 items and 4 results, indices must lie in -1..3.
            if (index < -1 || index >= (results->GetNumItems() > 0 ? results->GetNumItems() : results->GetNumResults()))
                return "a result index outside the values";
        }
    } else if (auto* elements = dynamic_cast<VTFElementBlock*>(&block)) {
        VTDataFEMElements* fem = elements->GetFEMElements();
        if (!fem) return CodeOf(*elements) == 1002 ? "" : "a loaded element block made no elements";
        const bool same = fem->GetNumElements() == elements->GetNumItems() &&
                          fem->GetConnects().GetNumItems() == elements->GetNumElementNodes();
        // Released once the counts are compared, with no AddRef of its own, unlike the face-set
        // part above.
        VTRefCountClass::Release(fem);
        if (!same) return "engine elements of other counts than their block";
        VTIntArray ids;
        // A missing element ID array is accepted only with code 1002.
        if (!elements->GetCombinedElementIDArray(ids) && CodeOf(*elements) != 1002) return "no element ID array";
    } else if (auto* positions = dynamic_cast<VTFDArirePositionResultBlock*>(&block)) {
        for (int i = 0; i < positions->GetNumItems(); ++i)
            if (positions->GetNumStepIDs(i) > 0 && !positions->GetStepIDs(i)) return "a position step without IDs";
        if (auto* visibility = dynamic_cast<VTFDArireVisibilityBlock*>(&block)) {
            // Includes INT_MAX to probe far past any step; a count of -1 is allowed, anything
            // lower is not.
            for (int step : {-1, 0, 1, 2, INT_MAX}) {
                const int count = visibility->GetStepIDCount(step);
                if (count < -1) return "a visibility step with a negative count";
                for (int i : {-1, 0, count - 1, count})
                    if (visibility->GetResultBlockID(step, i) != -1 && (i < 0 || i >= count))
                        return "a visibility ID outside its step";
            }
        }
        // References are resolved only after the per-step checks pass.
        positions->ResolveReferences();
    } else if (auto* transformations = dynamic_cast<VTFTransformationBlock*>(&block)) {
        if (!block.IsLoaded() && transformations->GetNumLoadedSteps() != 0)
            return "a failed transformations load kept steps";
        if (block.IsLoaded() && transformations->GetNumLoadedSteps() != transformations->GetNumItems())
            return "a transformations block loaded another count than it parsed";
        transformations->ResolveReferences();
    } else if (auto* points = dynamic_cast<VTFPositionResultBlock*>(&block)) {
        if (!block.IsLoaded() && points->GetPositions().GetNumItems() != 0) return "a failed position load kept items";
        if (block.IsLoaded() && points->GetPositions().GetNumItems() != points->GetNumItems())
            return "a position-result block loaded another count than it parsed";
        points->ResolveReferences();
    } else if (auto* matrix = dynamic_cast<VTFTransformationResultBlock*>(&block)) {
        VTString info;
        matrix->GetInfoString(info);
        // A loaded block must hold a matrix and an unloaded one none.
        if (block.IsLoaded() != (matrix->GetMatrix() != nullptr)) return "a transformation result without its matrix";
        if (const VTMatrix4* m = matrix->GetMatrix())
            if (m->m[3] != 0 || m->m[7] != 0 || m->m[11] != 0 || m->m[15] != 1)
                return "a transformation result with another column 3";
    } else if (auto* steps = dynamic_cast<VTFDArireStepBlock*>(&block)) {
        for (int s : {-1, 0, 1, 2, 1000, INT_MAX - 1}) {
            const int index = steps->FindStepIndex(s);
            // Each probe, from -1 to INT_MAX - 1, must map to -1 or to a valid step index.
            if (index < -1 || index >= steps->GetNumSteps()) return "a step in effect outside the steps";
        }
        if (auto* geometry = dynamic_cast<VTFDArireGeometryBlock*>(&block)) {
            VTString name;
            float rgb[3];
            // The answers are ignored; the calls pass negative and boundary part and step
            // arguments to each accessor.
            for (int k : {-1, 0, 1}) {
                geometry->GetPartName(0, k, name);
                geometry->GetPartID(1, k);
                geometry->GetPartColor(0, k, rgb);
                geometry->GetIFSBlockID(k, 0);
                geometry->GetElementBlockID(k, 1);
            }
        } else if (auto* results = dynamic_cast<VTFDArireResultStepBlock*>(&block)) {
            // Asks the last result ID of steps 0, 1 and 5; a step without IDs passes -1 as the
            // index.
            for (int s : {0, 1, 5}) results->GetResultID(s, results->GetNumResultIDs(s) - 1);
            if (auto* scalar = dynamic_cast<VTFDArireScalarBlock*>(&block)) scalar->HasResultMapping(0, -1);
        }
        steps->ResolveReferences();
    }
    // Loaded blocks also go through the model-block rules after their own checks.
    return UseLoadedModelBlock(block);
}

class SilentVtfInfo : public VTInfoHandler {
public:
    // Every message is discarded, so reader diagnostics do not flood the fuzz output.
    void Message(int, const VTString&) override {}
};

// Every node reference of a part lies within its nodes, and every node of it
// names a place in its node block.
std::string CheckPart(const VTDataFEMPart& part) {
    const int numNodes = part.GetNumNodes();
    const VTNodes* nodes = part.GetNodes();
    const VTIntArray* sources = nodes ? nodes->GetSourceIndices() : nullptr;
    // With at least one node, each node needs a node-block source index, one per node.
    if (numNodes > 0 && (!sources || sources->GetNumItems() != numNodes)) return "part nodes without node-block indices";
    // Sources must rise strictly: 2, 5, 9 passes, 2, 2 fails; with no nodes the loop does not run.
    for (int i = 1; i < numNodes; ++i)
        if ((*sources)[i] <= (*sources)[i - 1]) return "part nodes out of node-block order";
    // The element connectivity and the face set's connectivity are both checked; a missing list is
    // skipped.
    const VTIntArray* lists[2] = {part.GetElements() ? &part.GetElements()->GetConnects() : nullptr,
                                  part.GetFaceSet() && part.GetFaceSet()->GetIFS()
                                      ? &part.GetFaceSet()->GetIFS()->GetConnects()
                                      : nullptr};
    for (const VTIntArray* connects : lists)
        for (int i = 0; connects && i < connects->GetNumItems(); ++i)
            if ((*connects)[i] < 0 || (*connects)[i] >= numNodes) return "a part refers past its nodes";
    return "";
}

// The file's frame-generator settings applied to a frame set that shows all
// its states, as the application shows an opened file, and the frames made:
// the settings bring the state and result lists and the frame counts. A run
// that succeeds made the frames its settings ask.
std::string GenerateWithSettings(VTDArireAPIInstance& instance, VTDatabase& db, VTDataVTFInterface& reader) {
    VTPropertyGroupAPI* groups = new VTPropertyGroupAPI();
    VTRefCountClass::AddRef(groups);
    reader.GetProperties(groups);
    // Any error from reading the properties is cleared; a missing or failed read just leaves no
    // settings.
    reader.ClearError();
    std::vector<const VTPropertyGroupAPI*> settings;
    for (int i = 0; i < groups->GetNumSubGroups(); ++i) {
        auto* group = dynamic_cast<const VTPropertyGroupAPI*>(groups->GetSubGroup(i));
        // Only frame-generator-settings subgroups are kept, as pointers into groups, which stays
        // referenced until the release at the end.
        if (group && group->GetClassType() == VT_CT_FRAME_GENERATOR_SETTINGS) settings.push_back(group);
    }
    std::string finding;
    // No frame set is made when the file holds no settings.
    VTFrameSet* frameSet = settings.empty() ? nullptr : new VTFrameSet();
    if (frameSet && instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet) < 0) {
        // The frame set is deleted here only when the manager refused it.
        delete frameSet;
        frameSet = nullptr;
    }
    if (frameSet) {
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        generator->SetDatabaseID(db.GetID());
        generator->SetFEMModelID(1);
        VTIntArray states;
        const VTDatabaseMetaData* meta = db.GetMetaData();
        // The state IDs come from every state info in metadata order, so the generator sees all
        // states as an opened file shows them.
        for (int i = 0; i < meta->m_apStateInfo.GetNumItems(); ++i) states.Add(meta->m_apStateInfo.GetAt(i)->GetID());
        generator->SetStateIDs(states);
        for (const VTPropertyGroupAPI* group : settings) generator->ApplyPropertyGroup(*group);
        // The error code is read with its clear flag before generation.
        generator->GetErrorCode(true);
        // Only a successful generation is checked: the frames made must equal the generator's own
        // count of frames to make.
        if (generator->GenerateDisplayModel(nullptr, -1, false, false) &&
            frameSet->GetNumFrames() != generator->GetNumFramesToGenerate())
            finding = "a run made another number of frames than its settings ask";
    }
    VTRefCountClass::Release(groups);
    return finding;
}

// The file through the VTF reader of an engine instance: a database of the
// data manager opens it, fills the metadata and builds the first state.
std::string RunVtfReader(const std::string& path) {
    VTDArireAPIInstance instance(1);
    // An engine that fails to start is not a finding.
    if (!instance.Init()) return "";
    instance.SetInfoHandler(new SilentVtfInfo);
    VTDataManager* manager = instance.GetDataManager();
    VTDatabase* db = manager->CreateDatabase();
    // When the database cannot be made or added to the manager's list, it is deleted here and the
    // road ends without a finding.
    if (!db || manager->m_apDatabases.Add(db) < 0) {
        delete db;
        return "";
    }
    VTStringArray names;
    names.Set(0, VTString(path.c_str()));
    db->SetFileNames(names);
    if (!db->Open(nullptr)) {
        const int code = CodeOf(*db);
        // A failed open must leave the database closed and carry 1302, 1208 or a reader code.
        if (db->IsOpen()) return "a failed open left the database open";
        if (code != 1302 && code != 1208 && !IsReaderCode(code)) return "open failed with code " + std::to_string(code);
        return "";
    }
    auto* reader = dynamic_cast<VTDataVTFInterface*>(db->GetDataInterface());
    if (!reader) return "a VTF file opened by another reader";
    const VTDatabaseMetaData* meta = db->GetMetaData();
    // The metadata must list one state info per state entry the reader found.
    if (meta->m_apStateInfo.GetNumItems() != reader->GetNumStateEntries()) return "state infos other than the states";
    // A first state that cannot be built ends the road without a finding.
    if (!db->AddFirstState()) return "";
    for (int s = 0; s < db->GetNumStates(); ++s) {
        const VTDataState* state = db->GetState(s);
        for (int m = 0; state && m < state->GetNumModels(); ++m) {
            const VTDataFEMModel* model = state->GetModel(m);
            const VTDataFEMGeometry* geometry = model ? model->GetGeometry() : nullptr;
            for (int p = 0; geometry && p < geometry->GetNumParts(); ++p) {
                if (!geometry->GetPart(p)) continue;
                const std::string finding = CheckPart(*geometry->GetPart(p));
                if (!finding.empty()) return finding;
            }
        }
    }
    // After the geometry is built, no block of type 0 or 6 may stay loaded.
    for (int type : {0, 6})
        for (int b = 0; b < reader->GetParser()->GetNumBlocks(type); ++b)
            if (reader->GetParser()->GetBlock(type, b)->IsLoaded()) return "a geometry left its block data loaded";
    // The first state's requests of everything the metadata lists.
    const VTDataState* first = db->GetNumStates() > 0 ? db->GetState(0) : nullptr;
    const VTDataFEMModel* model = first && first->GetNumModels() > 0 ? first->GetModel(0) : nullptr;
    // Without a first model and its geometry there is nothing to ask the reader.
    if (!model || !model->GetGeometry()) return "";
    const std::string asked = AskVtfReader(*reader, *meta, first->GetID(), model->GetGeometry());
    if (!asked.empty()) return asked;
    // Frames are generated only after every reader request was sound.
    return GenerateWithSettings(instance, *db, *reader);
}

}  // namespace

std::string RunVtfFile(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write the scratch file " + path;
    // An empty input leaves an empty scratch file, which both roads still read.
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    // The reader road runs first; its finding returns before the parser road starts.
    const std::string read = RunVtfReader(path);
    if (!read.empty()) return read;

    // A separate parser reads the same file, independent of the database opened above.
    VTFParser parser(nullptr, VTString(path.c_str()));
    if (!parser.ParseFile(nullptr)) {
        const int code = CodeOf(parser);
        // A failed parse needs a reader code and must leave no blocks and no data section open.
        if (!IsReaderCode(code)) return "parse failed with code " + std::to_string(code);
        for (int type = 0; type < VTF_NUM_BLOCK_TYPES; ++type)
            if (parser.GetNumBlocks(type) != 0) return "a failed parse kept blocks";
        if (parser.IsMemoryMode()) return "a failed parse left a data section open";
        return "";
    }
    // Blocks are walked by table index until the table answers null.
    for (int n = 0;; ++n) {
        VTFBlock* block = parser.GetBlockDB()->GetBlockByIndex(n);
        if (!block) break;
        if (!block->IsParsed()) return "an unparsed block in the table";
        if (!block->ReadBlock()) {
            // A failed load keeps nothing it read.
            if (block->IsLoaded()) return "a failed read left the block loaded";
            // Types 0 and 5 are the ones held to the no-data rule after a failed read.
            const bool geometry = block->GetBlockType() == 0 || block->GetBlockType() == 5;
            if (geometry && block->GetNumItems() != 0) return "a failed read kept its data";
            const int code = CodeOf(*block);
            // Blocks passed over in a text file have nothing to load.
            const bool framedText = code == 0 && parser.IsAscii() && dynamic_cast<VTFUnknownBlock*>(block);
            // Any other failure must carry a reader code.
            if (!framedText && !IsReaderCode(code))
                return "reading block " + std::to_string(block->GetBlockType()) + " failed with code " +
                       std::to_string(code);
        }
        // Checked whether or not the read succeeded.
        if (parser.IsMemoryMode()) return "a block read left a data section open";
        const std::string used = UseLoadedBlock(*block);
        if (!used.empty()) return used;
        // Each block is freed after its checks, before the next one is read.
        block->FreeBlock();
    }
    return "";
}

}  // namespace vornfuzz
