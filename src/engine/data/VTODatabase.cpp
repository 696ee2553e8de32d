/*
 * Keeps one opened result database: a reader (data interface), the meta data it fills, the loaded
 * states with their models, geometries and results, and the data sets. The data manager picks the
 * reader type from the file names; Open opens the files and fills the meta data, and AddState and
 * AddSets then read contents through the reader on request. Without a reader those two calls do
 * nothing and report success. States have the database as parent, and releasing or removing one
 * clears that link because a frame may still hold it. Reload builds a new reader and new meta data
 * first and swaps them in only on success, then finds each state's info again by name.
 * Displacement scale factors live in two parallel arrays and are passed on to every state.
 */
#include "VTODatabase.h"

#include <cfloat>
#include <cstdarg>
#include <new>
#include <vector>

#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterface.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"
#include "VTONumeric.h"
#include "VTOProgress.h"
#include "VTOScopedRef.h"
#include "VTOSystem.h"

#define VTO_DATABASE_FILE "VTODatabase"
// Expands where it is used, so __LINE__ names the line of the failing check.
#define VTO_DATABASE_LOC(function) VTErrorLocation(VTO_DATABASE_FILE, function, __LINE__)

// The state list releases its states; a state is complete here.
VTDataStateIPArray::~VTDataStateIPArray() {}

namespace {

// A value above this is undefined.
const float kUndefinedLimit = 2.99e38f;

// A null request list counts as 0, so a list the request leaves out adds nothing to the progress
// shares.
int CountOf(const VTIntArray* list) { return list ? list->GetNumItems() : 0; }
int CountOf(const VTResultIDArray* list) { return list ? list->GetNumItems() : 0; }

// The index of the first non-null item with the ID, probing `hint` first.
template <class A>
int FindIndexByID(const A& array, int id, int hint) {
    const int n = array.GetNumItems();
    // With the cursor at its starting value -2 the hint is -1, so the probe is skipped and the
    // scan starts at index 0.
    if (hint >= 0 && hint < n && array.GetAt(hint) && array.GetAt(hint)->GetID() == id) return hint;
    for (int i = 0; i < n; ++i)
        if (array.GetAt(i) && array.GetAt(i)->GetID() == id) return i;
    return -1;
}

// Releases every state of the list. A state that a frame still holds
// outlives the release (and maybe the database): it no longer names the
// database as its owner.
void ReleaseAllStates(VTDataStateIPArray& states) {
    for (int i = 0; i < states.GetNumItems(); ++i)
        if (VTDataState* state = states.GetAt(i)) state->SetParent(nullptr);
    states.SetSize(0);
}

// Restores a pushed progress range also on the early returns.
class ProgressRange {
public:
    ProgressRange(VTProgress* progress, int from, int to)
        : m_pProgress(progress), m_saved(VTProgressPushRange(progress, from, to)) {}
    ~ProgressRange() { VTProgressPopRange(m_pProgress, m_saved); }
    ProgressRange(const ProgressRange&) = delete;
    ProgressRange& operator=(const ProgressRange&) = delete;

private:
    VTProgress* m_pProgress;
    VTIntRange m_saved;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction

VTDatabase::VTDatabase()
    : VTErrorBase(false),
      m_iID(-1),
      m_pDataInterface(nullptr),
      m_pDataManager(nullptr),
      m_pMetaData(nullptr),
      m_pSetManager(nullptr),
      m_iStateCursor(-2) {
    SetClassTag("VTDatabase");
    // States added to the array get the database as parent; ReleaseAllStates and RemoveStateAt
    // clear that link.
    m_apStates.SetParent(this);
    // Without memory the database lives without meta data or set manager.
    m_pMetaData = VTNew<VTDatabaseMetaData>(this);
    // A null pointer here is checked later: Open and UpdateMetaData report an allocation error,
    // and AddSets does the same.
    m_pSetManager = VTNew<VTDataSetManager>(this);
}

VTDatabase::~VTDatabase() {
    delete m_pMetaData;
    m_pMetaData = nullptr;
    delete m_pSetManager;
    m_pSetManager = nullptr;
    delete m_pDataInterface;
    m_pDataInterface = nullptr;
    // States are released last, after the meta data, set manager and reader are gone.
    ReleaseAllStates(m_apStates);
}

// Null when no loaded state has the ID.
VTDataState* VTDatabase::GetStateByID(int stateID) const { return m_apStates.FindByID(stateID); }

void VTDatabase::RemoveStateAt(int index) {
    // A state that a frame still holds outlives its removal (and maybe the
    // database): it no longer names the database as its owner.
    if (VTDataState* state = m_apStates.GetAt(index)) state->SetParent(nullptr);
    m_apStates.RemoveAt(index);
}

// ---------------------------------------------------------------------------
// Messages

VTInfoHandler* VTDatabase::GetInfoHandler() const {
    // Null without a data manager or API instance, and DebugMessage then does nothing.
    VTDArireAPIInstance* instance = m_pDataManager ? m_pDataManager->GetAPIInstance() : nullptr;
    return instance ? instance->GetInfoHandler() : nullptr;
}

void VTDatabase::DebugMessage(const char* fmt, ...) const {
    VTInfoHandler* handler = GetInfoHandler();
    // Returns before formatting, so no text is built when debug information is off.
    if (!handler || !handler->IsDebugInfoEnabled()) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    VTInfoHandler::DebugInfo(handler, text);
}

// ---------------------------------------------------------------------------
// Opening

bool VTDatabase::IsOpen() { return m_pDataInterface && m_pDataInterface->IsOpen(); }

void VTDatabase::Close() {
    // The reader object is kept; Reload deletes it after closing.
    if (m_pDataInterface) m_pDataInterface->Close();
}

VTDataInterface* VTDatabase::CreateDataInterface(const char* function, int line) {
    // Type 0 means there is no data manager or no reader type fits the file names; the error is
    // filed under the caller's function and line.
    const int type = m_pDataManager ? m_pDataManager->FindDataInterfaceType(m_asFileNames) : 0;
    if (type == 0) {
        SetErrorText(VTErrorLocation(VTO_DATABASE_FILE, function, line), 1302, VTString(""));
        return nullptr;
    }
    VTDataInterface* dataInterface = m_pDataManager->CreateDataInterface(type);
    if (!dataInterface) SetAllocError(VTErrorLocation(VTO_DATABASE_FILE, function, line));
    return dataInterface;
}

// Reuses a reader made by an earlier call and opens the files again through it.
bool VTDatabase::Open(VTProgress* progress) {
    const char* const function = "VTDatabase::Open()";
    VTStopwatch stopwatch;
    DebugMessage("VTDatabase::Open() called. Database ID: %d", m_iID);

    if (!m_pDataInterface) {
        m_pDataInterface = CreateDataInterface(function, __LINE__);
        if (!m_pDataInterface) return false;
        DebugMessage("Interface created. Type: %d", m_pDataInterface->GetType());
    }

    if (!m_pDataInterface->Open(m_asFileNames, progress))
        return SetErrorFromCode(VTO_DATABASE_LOC(function), *m_pDataInterface, "%s", "");

    // Meta data missing since construction counts as an allocation failure, even after the files
    // opened.
    if (!m_pMetaData) return SetAllocError(VTO_DATABASE_LOC(function));
    m_pMetaData->Clear();
    if (!m_pDataInterface->FillMetaData(m_pMetaData, nullptr))
        return SetErrorFromCode(VTO_DATABASE_LOC(function), *m_pDataInterface, "%s", "");

    // Scale factors come from the displacement infos, so they are applied only after the meta data
    // is filled.
    ApplyDisplacementScaleFactors();
    DebugMessage("Interface created. Type: %d", m_pDataInterface->GetType());
    DebugMessage("Database opened. Time used: %s", stopwatch.GetElapsedText().GetStr());
    return true;
}

bool VTDatabase::UpdateMetaData(void* updateArg) {
    const char* const function = "VTDatabase::UpdateMetaData()";
    if (!m_pMetaData) return SetAllocError(VTO_DATABASE_LOC(function));
    m_pMetaData->Clear();
    // Without a reader the meta data stays empty.
    if (!m_pDataInterface) return true;
    if (!m_pDataInterface->FillMetaData(m_pMetaData, updateArg))
        return SetErrorFromCode(VTO_DATABASE_LOC(function), *m_pDataInterface, "%s", "");
    // New displacement infos may bring new factors, so they are applied again.
    ApplyDisplacementScaleFactors();
    return true;
}

bool VTDatabase::Reload(VTProgress* progress) {
    const char* const function = "VTDatabase::Reload()";
    const char* const notFound = "Error reloading database, file not found.";

    // The state names, by state index.
    const int numStates = m_apStates.GetNumItems();
    // Names are copied by state index because the match runs after the old meta data is deleted.
    VTStringArray names;
    if (numStates > 0 && !names.Alloc(numStates, -1, true)) return SetAllocError(VTO_DATABASE_LOC(function));
    for (int i = 0; i < numStates; ++i) {
        VTDataState* state = m_apStates.GetAt(i);
        VTDataStateInfo* info = state ? state->GetStateInfo() : nullptr;
        names[i] = info ? info->m_sName : VTString();
    }

    // The files are opened by a new reader and read into new meta data
    // before anything of the loaded database is touched: a reload that
    // fails leaves the database as it was, and reports why the reader
    // failed.
    VTDataInterface* newInterface = CreateDataInterface(function, __LINE__);
    // Errors from this point are chained under error 1101 with the not-found text.
    if (!newInterface) return SetErrorChained(VTO_DATABASE_LOC(function), 1101, "%s", notFound);
    DebugMessage("Interface created. Type: %d", newInterface->GetType());
    if (!newInterface->Open(m_asFileNames, progress)) {
        SetErrorFrom(VTO_DATABASE_LOC(function), *newInterface, 1101, "%s", notFound);
        delete newInterface;
        return false;
    }
    VTDatabaseMetaData* newMetaData = VTNew<VTDatabaseMetaData>(this);
    if (!newMetaData) {
        delete newInterface;
        SetAllocError(VTO_DATABASE_LOC(function));
        // The allocation error is recorded first, then 1101 is chained onto it.
        return SetErrorChained(VTO_DATABASE_LOC(function), 1101, "%s", notFound);
    }
    if (!newInterface->FillMetaData(newMetaData, nullptr)) {
        SetErrorFrom(VTO_DATABASE_LOC(function), *newInterface, 1101, "%s", notFound);
        delete newMetaData;
        delete newInterface;
        return false;
    }

    // Only now the old reader is closed and replaced.
    Close();
    delete m_pDataInterface;
    m_pDataInterface = newInterface;
    delete m_pMetaData;
    m_pMetaData = newMetaData;
    // Info indices in the new meta data may differ, so the cursor goes back to its starting value
    // and the next AddState scans from index 0.
    m_iStateCursor = -2;
    ApplyDisplacementScaleFactors();

    // Each state finds its state info again by name. A derived database may
    // drop its states when it is closed: only the states still held are
    // walked.
    for (int i = numStates - 1; i >= 0; --i) {
        if (i >= m_apStates.GetNumItems()) continue;
        VTDataState* state = m_apStates.GetAt(i);
        if (!state) continue;
        VTDataStateInfo* found = nullptr;
        for (int k = 0; k < m_pMetaData->m_apStateInfo.GetNumItems() && !found; ++k) {
            VTDataStateInfo* info = m_pMetaData->m_apStateInfo.GetAt(k);
            if (info && info->m_sName.Compare(names[i]) == 0) found = info;
        }
        // A state whose name the new meta data lacks is removed from the database.
        if (!found) {
            RemoveStateAt(i);
            continue;
        }
        // The state takes the ID of the matching info, which may differ from its old one.
        state->SetID(found->m_iID);
        // Without a model map in the info, every model and geometry keeps its ID.
        if (found->m_aiModelIDs.GetNumItems() == 0) continue;
        // Backward for the same reason as the states: RemoveModel shifts later models.
        for (int m = state->GetNumModels() - 1; m >= 0; --m) {
            VTDataFEMModel* model = state->GetModel(m);
            if (!model || !model->GetGeometry()) continue;
            // Positions in the model and geometry lists match. Example: model IDs [3,7] and
            // geometry IDs [10,11] give model 7 the geometry ID 11.
            const int at = found->m_aiModelIDs.Find(model->GetID());
            // A model the map lacks, or one with no geometry entry, is removed from the state.
            if (at < 0 || at >= found->m_aiGeometryIDs.GetNumItems()) {
                state->RemoveModel(m);
                continue;
            }
            model->GetGeometry()->SetID(found->m_aiGeometryIDs[at]);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// States

bool VTDatabase::AddStates(const VTIntArray& stateIDs, const VTStateLoadRequest& request, bool reload,
                           VTProgress* progress) {
    // Stops at the first failure; states added before it stay loaded.
    for (int i = 0; i < stateIDs.GetNumItems(); ++i)
        if (!AddState(stateIDs[i], request, reload, progress)) return false;
    return true;
}

// Loads the first info that is not a group, with an empty request; false when there is none or its
// ID is -1.
bool VTDatabase::AddFirstState() {
    if (!m_pMetaData) return false;
    for (int i = 0; i < m_pMetaData->m_apStateInfo.GetNumItems(); ++i) {
        VTDataStateInfo* info = m_pMetaData->m_apStateInfo.GetAt(i);
        if (!info || info->m_bGroup) continue;
        if (info->m_iID == -1) return false;
        VTStateLoadRequest request;
        return AddState(info->m_iID, request, false, nullptr);
    }
    return false;
}

namespace {

// The section check of a scalar, vector or element result: false with the
// message in `message` when the section cannot be asked of the result.
bool CheckSection(const VTDatabaseMetaData& metaData, const VTDataResultInfo& info, int sectionID, VTString& message) {
    // With no sections listed, only -1 passes. Example: for listed sections [2,5], 5 passes, and 3
    // fails with its name if known, or an illegal-section message if not.
    if (info.m_aiSectionIDs.GetNumItems() == 0) {
        if (sectionID == -1) return true;
        message.Format("Section %d specified for results with no section information: \"%s\"", sectionID,
                       info.m_sName.GetStr());
        return false;
    }
    if (info.m_aiSectionIDs.Find(sectionID) >= 0) return true;
    const VTDataResultSectionInfo* section = metaData.m_apResultSectionInfo.FindByID(sectionID);
    if (section)
        message.Format("Section \"%s\" not available for result \"%s\"", section->m_sName.GetStr(),
                       info.m_sName.GetStr());
    else
        message.Format("Illegal result section specified: %d", sectionID);
    return false;
}

// A result info that lists models and does not list this one.
bool FilteredOut(const VTIntArray& modelIDs, int modelID) {
    // An empty model list filters nothing. Example: list [1,4] keeps models 1 and 4 and filters
    // out 2.
    return modelIDs.GetNumItems() > 0 && modelIDs.Find(modelID) < 0;
}

// True when the displaced coordinates of some part hold an undefined vector.
bool HasUndefinedDisplacement(const VTDataDisplacements& displacements) {
    for (int p = 0; p < displacements.GetNumParts(); ++p) {
        const VTNodes* nodes = VTDataPartDisplacements::GetNodes(displacements.GetPartDisplacements(p));
        const VTVectorArray* coordinates = nodes ? nodes->GetCoordinates() : nullptr;
        if (coordinates && coordinates->FindUndefined() >= 0) return true;
    }
    return false;
}

}  // namespace

// Loads or completes one state. For each chosen model it ensures the model exists, gets its
// geometry (kept, shared from another model or read), checks connectivity, then reads each
// requested result kind. Already loaded results are skipped unless reload is set. Progress runs
// from 5 to 100, with the geometry first and equal shares per result.
bool VTDatabase::AddState(int stateID, const VTStateLoadRequest& request, bool reload, VTProgress* progress) {
    const char* const function = "VTDatabase::AddState";
    // Without a reader there is nothing to load, and that counts as success.
    if (!m_pDataInterface) return true;
    VTDataInterface& reader = *m_pDataInterface;

    // The state info, first right after the cursor.
    const int infoIndex = m_pMetaData ? FindIndexByID(m_pMetaData->m_apStateInfo, stateID, m_iStateCursor + 1) : -1;
    if (infoIndex < 0) return SetErrorText(VTO_DATABASE_LOC(function), 1505, VTString(""));
    m_iStateCursor = infoIndex;
    const VTDataStateInfo& stateInfo = *m_pMetaData->m_apStateInfo.GetAt(infoIndex);
    const VTDatabaseMetaData& metaData = *m_pMetaData;

    // The state, first at the index of its info.
    VTDataState* state = nullptr;
    // States are usually added in info order, so the state with info index i is probed at index i
    // first.
    const int stateIndex = FindIndexByID(m_apStates, stateID, infoIndex);
    if (stateIndex >= 0) {
        state = m_apStates.GetAt(stateIndex);
    } else {
        state = VTNew<VTDataState>();
        if (!state) return SetAllocError(VTO_DATABASE_LOC(function));
        state->SetID(stateID);
        // A new state joins the array before any model is read, so it stays loaded even when a
        // later step fails.
        if (m_apStates.Add(state) < 0) {
            delete state;
            return SetAllocError(VTO_DATABASE_LOC(function));
        }
        DebugMessage("Adding a new state with id: %d", stateID);
    }

    VTIntArray modelIDs;
    if (request.pModelIDs) {
        modelIDs = *request.pModelIDs;
        // A copy with fewer items than the source means it could not allocate.
        if (modelIDs.GetNumItems() != request.pModelIDs->GetNumItems())
            return SetAllocError(VTO_DATABASE_LOC(function));
    } else {
        metaData.GetModelIDs(modelIDs);
    }

    // Counts every entry, including negative IDs and entries skipped later, and the same total is
    // used for every model.
    const int numResults = CountOf(request.pScalarResultIDs) + CountOf(request.pVectorResultIDs) +
                           CountOf(request.pDisplacementIDs) + CountOf(request.pTransformationIDs) +
                           CountOf(request.pVisibilityIDs) + CountOf(request.pElementResultIDs);

    for (int mi = 0; mi < modelIDs.GetNumItems(); ++mi) {
        const int modelID = modelIDs[mi];

        // The geometry ID: from the state's model/geometry map, else the
        // first geometry info's.
        int geometryID = -1;
        if (stateInfo.m_aiModelIDs.GetNumItems() > 0) {
            const int at = stateInfo.m_aiModelIDs.Find(modelID);
            // A model that the state's map lacks is not part of this state and is skipped.
            if (at < 0) continue;
            if (at < stateInfo.m_aiGeometryIDs.GetNumItems()) geometryID = stateInfo.m_aiGeometryIDs[at];
        } else {
            const VTDataFEMGeometryInfo* geometryInfo =
                metaData.m_apFEMGeometryInfo.GetNumItems() > 0 ? metaData.m_apFEMGeometryInfo.GetAt(0) : nullptr;
            if (!geometryInfo) return SetErrorText(VTO_DATABASE_LOC(function), 1501, VTString(""));
            geometryID = geometryInfo->GetID();
        }
        // Also reached when the map names the model but has no geometry entry at that position.
        if (geometryID < 0) return SetErrorText(VTO_DATABASE_LOC(function), 1501, VTString(""));

        const VTDataFEMModelInfo* modelInfo = metaData.m_apFEMModelInfo.FindByID(modelID);
        // Models the meta data lacks, or ones not read from the reader, are skipped without an
        // error.
        if (!modelInfo || !modelInfo->m_bReadFromInterface) continue;

        VTDataFEMModel* model = state->GetModelByID(modelID);
        if (!model) {
            model = VTNew<VTDataFEMModel>();
            if (!model) return SetAllocError(VTO_DATABASE_LOC(function));
            model->SetID(modelID);
            if (state->AddModel(model) < 0) {
                delete model;
                return SetAllocError(VTO_DATABASE_LOC(function));
            }
        }

        VTProgressSetPercent(progress, 5);

        // The geometry: kept, shared with another state, or read.
        int current = 5;
        VTDataFEMGeometry* geometry = model->GetGeometry();
        // Cases: reload always reads anew; a model that already has a geometry with this ID keeps
        // it; otherwise one with this ID from any loaded model is shared; failing that, it is
        // read.
        const bool keep = !reload && geometry && geometry->GetID() == geometryID;
        VTDataFEMGeometry* shared = (keep || reload) ? nullptr : FindGeometry(geometryID);
        if (shared) {
            model->SetGeometry(shared);
            DebugMessage("Geometry reused from another state. GeoID: %d", geometryID);
        } else if (!keep) {
            // The scoped reference frees the new geometry on every early return.
            VTScopedRef<VTDataFEMGeometry> newGeometry(VTNew<VTDataFEMGeometry>());
            if (!newGeometry) return SetAllocError(VTO_DATABASE_LOC(function));
            VTFEMGeometrySpec wanted;
            wanted.geometryID = geometryID;
            wanted.stateID = stateID;
            wanted.modelID = modelID;
            wanted.geometryOption = request.iGeometryOption;
            // Failure to copy the set ID list is reported as an allocation error.
            if (!wanted.SetSetIDs(request.pSetIDs)) return SetAllocError(VTO_DATABASE_LOC(function));
            // The geometry gets 5 to 50 when results follow, or 5 to 100 when it is the only read.
            const int end = numResults > 0 ? 50 : 100;
            {
                // Scoped to this block so that the range is popped before the connectivity check.
                ProgressRange range(progress, 5, end);
                if (!reader.GetGeometry(wanted, newGeometry.Get(), progress))
                    return SetErrorFromCode(VTO_DATABASE_LOC(function), reader, "%s",
                                            "Error getting geometry from interface");
            }
            // Connectivity comes from a file: every node index must name a node
            // of its part before anything draws or searches the elements.
            for (int p = 0; p < newGeometry.Get()->GetNumParts(); ++p) {
                const VTDataFEMPart* part = newGeometry.Get()->GetPart(p);
                const VTDataFEMElements* elements = part ? part->GetElements() : nullptr;
                int bad = -1;
                // On failure, bad holds the offending element for the message.
                if (elements && !elements->CheckConnectivity(part->GetNumNodes(), &bad))
                    return SetError(VTO_DATABASE_LOC(function), 1007,
                                    "Element %d of part %d refers to a node that the part does not have",
                                    bad, part->GetID());
            }
            DebugMessage("Geometry loaded from current interface. GeoID: %d", geometryID);
            // Attached to the model before the scoped reference is dropped at the end of the
            // block.
            model->SetGeometry(newGeometry.Get());
            current = end;
        }
        // Read again because the shared and read branches replaced the model's geometry.
        geometry = model->GetGeometry();

        // Every result read gets an equal share of the rest.
        const int step = numResults > 0 ? (100 - current) / numResults : 0;

        // Reads one result into a new container; the container's creator
        // reference is dropped by the caller's VTScopedRef.
        auto read = [&](auto getter, auto* target, const VTResultID& key) -> bool {
            VTFEMResultSpec wanted;
            wanted.SetGeometry(geometry);
            wanted.resultID = key;
            wanted.stateID = stateID;
            wanted.modelID = modelID;
            ProgressRange range(progress, current, current + step);
            // getter is a pointer to a reader member, so one lambda serves every result kind.
            const bool ok = (reader.*getter)(wanted, target, progress);
            // current moves only on success; on failure the caller returns at once.
            if (ok) current += step;
            return ok;
        };

        // Scalar results.
        for (int i = 0; i < CountOf(request.pScalarResultIDs); ++i) {
            const VTResultID key = request.pScalarResultIDs->Get(i);
            // Negative IDs mark unused entries and are skipped without an error.
            if (key.resultID < 0) continue;
            const VTDataResultInfo* info = metaData.m_apScalarInfo.FindByID(key.resultID);
            if (!info)
                return SetError(VTO_DATABASE_LOC(function), 1502,
                                "Could not find scalar result with ID: %d in state ID: %d", key.resultID, stateID);
            VTString message;
            if (!CheckSection(metaData, *info, key.sectionID, message))
                return SetErrorText(VTO_DATABASE_LOC(function), 1502, message);
            if (FilteredOut(info->m_aiModelIDs, modelID)) continue;
            // Without reload, a result already on the model is kept.
            if (!reload && model->GetScalarResult(key)) continue;
            VTScopedRef<VTDataScalarResult> result(VTNew<VTDataScalarResult>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            if (!read(&VTDataInterface::GetScalar, result.Get(), key))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader, "%s", "Error getting scalar result");
            DebugMessage("Scalar result loaded from current interface. ID: %d, %d", key.resultID, key.sectionID);
            // Averages need the geometry and are only computed when the reader asks for them.
            if (reader.GetComputeNodeAverages() && geometry) result.Get()->ComputeNodeAverages(*geometry);
            result.Get()->SetResultID(key);
            result.Get()->UpdateRange();
            // The old result with the same key is dropped first, so the model holds one result per
            // key.
            model->RemoveScalarResult(key);
            if (model->AddScalarResult(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
        }

        // Vector results.
        for (int i = 0; i < CountOf(request.pVectorResultIDs); ++i) {
            const VTResultID key = request.pVectorResultIDs->Get(i);
            if (key.resultID < 0) continue;
            const VTDataResultInfo* info = metaData.m_apVectorInfo.FindByID(key.resultID);
            if (!info)
                return SetError(VTO_DATABASE_LOC(function), 1503,
                                "Could not find vector result with ID: %d in state ID: %d", key.resultID, stateID);
            VTString message;
            if (!CheckSection(metaData, *info, key.sectionID, message))
                return SetErrorText(VTO_DATABASE_LOC(function), 1503, message);
            if (FilteredOut(info->m_aiModelIDs, modelID)) continue;
            if (!reload && model->GetVectorResult(key)) continue;
            VTScopedRef<VTDataVectorResult> result(VTNew<VTDataVectorResult>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            if (!read(&VTDataInterface::GetVector, result.Get(), key))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader, "%s", "Error getting vector result");
            DebugMessage("Vector result loaded from current interface. ID: %d, %d", key.resultID, key.sectionID);
            if (reader.GetComputeNodeAverages() && geometry) result.Get()->ComputeNodeAverages(*geometry);
            result.Get()->SetResultID(key);
            result.Get()->UpdateRange();
            model->RemoveVectorResult(key);
            if (model->AddVectorResult(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
        }

        // Displacements. An entry the meta data lacks is skipped; it is
        // reported as debug information, not as an error, since the load
        // goes on and succeeds (a held error would hide every later failure).
        for (int i = 0; i < CountOf(request.pDisplacementIDs); ++i) {
            const int id = (*request.pDisplacementIDs)[i];
            if (id < 0) continue;
            const VTDataResultInfo* info = metaData.m_apDisplacementInfo.FindByID(id);
            if (!info) {
                DebugMessage("Could not find displacement result with ID: %d in state ID: %d", id, stateID);
                continue;
            }
            if (FilteredOut(info->m_aiModelIDs, modelID)) continue;
            if (!reload && model->GetDisplacements(id)) continue;
            VTScopedRef<VTDataDisplacements> result(VTNew<VTDataDisplacements>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            // Displacement IDs carry no section, so the key uses section -1.
            if (!read(&VTDataInterface::GetDisplacement, result.Get(), VTResultID(id, -1)))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader, "%s", "Error getting displacement result");
            DebugMessage("Displacements loaded from current interface. ID: %d", id);
            // Checked after the read and before the result joins the model; the scoped reference
            // then frees it.
            if (HasUndefinedDisplacement(*result.Get()))
                return SetError(VTO_DATABASE_LOC(function), 1007, "%s",
                                "Undefined displacement results are not allowed.");
            model->RemoveDisplacements(result.Get()->GetID());
            if (model->AddDisplacements(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
            const float factor = GetDisplacementScaleFactor(result.Get()->GetID());
            // An ID with no stored factor returns FLT_MAX, which is above 2.99e38, so only factors
            // actually set are applied.
            if (factor <= kUndefinedLimit)
                model->SetDisplacementScaleFactor(factor, result.Get()->GetID(), VTResultID(-1, -1));
        }

        // Transformations; a missing info is skipped as for displacements.
        for (int i = 0; i < CountOf(request.pTransformationIDs); ++i) {
            const int id = (*request.pTransformationIDs)[i];
            if (id < 0) continue;
            const VTDataTransformationInfo* info = metaData.m_apTransformationInfo.FindByID(id);
            if (!info) {
                DebugMessage("Could not find transformation result with ID: %d in state ID: %d", id, stateID);
                continue;
            }
            if (FilteredOut(info->m_aiModelIDs, modelID)) continue;
            if (!reload && model->GetTransformations(id)) continue;
            VTScopedRef<VTDataTransformations> result(VTNew<VTDataTransformations>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            if (!read(&VTDataInterface::GetTransformations, result.Get(), VTResultID(id, -1)))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader,
                                        "Error reading transformations from state with ID: %d.", stateID);
            DebugMessage("Transformation Result loaded from current interface. ID: %d", id);
            model->RemoveTransformations(result.Get()->GetID());
            if (model->AddTransformations(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
        }

        // Visibility results have no infos.
        for (int i = 0; i < CountOf(request.pVisibilityIDs); ++i) {
            const int id = (*request.pVisibilityIDs)[i];
            if (id < 0) continue;
            if (!reload && model->GetVisibilityResult(id)) continue;
            VTScopedRef<VTDataVisibilityResult> result(VTNew<VTDataVisibilityResult>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            if (!read(&VTDataInterface::GetVisibility, result.Get(), VTResultID(id, -1)))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader,
                                        "Error reading visibility result from state with ID: %d.", stateID);
            DebugMessage("Visibility Result loaded from current interface. ID: %d.", id);
            model->RemoveVisibilityResult(result.Get()->GetID());
            if (model->AddVisibilityResult(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
        }

        // Element results.
        for (int i = 0; i < CountOf(request.pElementResultIDs); ++i) {
            const VTResultID key = request.pElementResultIDs->Get(i);
            if (key.resultID < 0) continue;
            const VTDataResultInfo* info = metaData.m_apElementResultInfo.FindByID(key.resultID);
            if (!info)
                return SetError(VTO_DATABASE_LOC(function), 1506,
                                "Could not find element result with ID: %d in state ID: %d", key.resultID, stateID);
            VTString message;
            if (!CheckSection(metaData, *info, key.sectionID, message))
                return SetErrorText(VTO_DATABASE_LOC(function), 1506, message);
            if (FilteredOut(info->m_aiModelIDs, modelID)) continue;
            if (!reload && model->GetElementResult(key)) continue;
            VTScopedRef<VTDataElementResult> result(VTNew<VTDataElementResult>());
            if (!result) return SetAllocError(VTO_DATABASE_LOC(function));
            if (!read(&VTDataInterface::GetElementResult, result.Get(), key))
                return SetErrorFromCode(VTO_DATABASE_LOC(function), reader, "%s", "Error getting element result");
            DebugMessage("Element result loaded from current interface. ID: %d, %d", key.resultID, key.sectionID);
            result.Get()->SetResultID(key);
            model->RemoveElementResult(key);
            if (model->AddElementResult(result.Get()) < 0) return SetAllocError(VTO_DATABASE_LOC(function));
        }
    }

    // Reached only when every model succeeded.
    VTProgressSetPercent(progress, 100);
    return true;
}

bool VTDatabase::RemoveUnusedStatesAndResults() {
    // Without a reader or data manager nothing is purged, and that counts as success.
    if (!m_pDataInterface || !m_pDataManager) return true;
    const bool deleteStates = m_pDataManager->GetDeleteUnusedStates();
    const bool deleteResults = m_pDataManager->GetDeleteUnusedResults();

    // The results that the frame sets drawing from this database use.
    // Without memory for these lists no result is purged: an incomplete list
    // would make results in use look unused.
    VTResultIDArray scalarIDs;
    VTResultIDArray vectorIDs;
    bool usedListsComplete = true;
    if (deleteResults) {
        VTDArireAPIInstance* instance = m_pDataManager->GetAPIInstance();
        VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
        VTFrameSetManager* frameSets = display ? display->GetFrameSetManager() : nullptr;
        // Only frame sets drawing from this database add to the lists of results in use.
        for (int i = 0; frameSets && i < frameSets->GetNumFrameSets(); ++i) {
            VTFrameSet* frameSet = frameSets->GetFrameSet(i);
            if (!frameSet || frameSet->GetDatabase() != this) continue;
            VTResultIDArray used;
            frameSet->GetScalarResultIDsInUse(used);
            if (!scalarIDs.Merge(used)) usedListsComplete = false;
            // Emptied before the vector IDs are gathered into the same array.
            used.Free();
            frameSet->GetVectorResultIDsInUse(used);
            if (!vectorIDs.Merge(used)) usedListsComplete = false;
        }
    }

    // Walked backward so that RemoveStateAt does not shift states still to be visited.
    for (int i = m_apStates.GetNumItems() - 1; i >= 0; --i) {
        VTDataState* state = m_apStates.GetAt(i);
        if (!state) continue;
        // A count of exactly 1 makes the state a candidate for deletion; otherwise only its unused
        // results may go.
        if (VTRefCountClass::GetRefCount(state) == 1) {
            if (deleteStates) {
                const int stateID = state->GetID();
                RemoveStateAt(i);
                DebugMessage("State %d, ID: %d  deleted", i, stateID);
            }
        } else if (deleteResults && usedListsComplete) {
            const int removed = state->RemoveUnusedResults(scalarIDs, vectorIDs);
            if (removed > 0) DebugMessage("State %d, ID %d:  %d results deleted", i, state->GetID(), removed);
        }
    }
    return true;
}

bool VTDatabase::AddSets(const VTIntArray& setIDs) {
    const char* const function = "VTDatabase::AddSets()";
    if (!m_pDataInterface) return true;
    if (!m_pSetManager || !m_pMetaData) return SetAllocError(VTO_DATABASE_LOC(function));

    for (int i = 0; i < setIDs.GetNumItems(); ++i) {
        const int setID = setIDs[i];
        // Negative IDs and sets already held by the manager are skipped.
        if (setID < 0 || m_pSetManager->GetSet(setID)) continue;
        VTDataSetInfo* info = m_pMetaData->m_apSetInfo.FindByID(setID);
        // Sets read before this ID stay in the manager.
        if (!info) return SetError(VTO_DATABASE_LOC(function), 1007, "%s", "Illegal set ID specified");
        VTDataSet* set = ReadSet(setID);
        // ReadSet has already recorded the error.
        if (!set) return false;
        // The item count is filled in from the first read when the meta data did not know it.
        if (info->m_iNumItems == VTDataSetInfo::NUM_ITEMS_UNKNOWN) info->m_iNumItems = set->GetNumItems();
        DebugMessage("Set loaded from current interface. ID: %d", setID);
        if (m_pSetManager->AddSet(set) < 0) {
            // The manager did not take the set, so it is freed here.
            delete set;
            return SetAllocError(VTO_DATABASE_LOC(function));
        }
    }
    return true;
}

VTDataSet* VTDatabase::ReadSet(int setID) {
    const char* const function = "VTDatabase::ReadSet()";
    if (!m_pDataInterface) {
        SetError(VTO_DATABASE_LOC(function), 1007, "Set %d cannot be read without a data interface", setID);
        return nullptr;
    }
    VTDataFEMGeometryPtrArray geometries;
    // Every loaded geometry, from all states and models, goes to the reader with the request.
    GetGeometries(geometries, nullptr, nullptr);
    VTFEMSetSpec wanted;
    wanted.setID = setID;
    // push_back may throw std::bad_alloc; it is turned into the usual allocation error.
    try {
        std::vector<VTDataFEMGeometry*> list;
        for (int g = 0; g < geometries.GetNumItems(); ++g) list.push_back(geometries[g]);
        if (!list.empty() && !wanted.SetGeometries(list.data(), static_cast<int>(list.size()))) {
            SetAllocError(VTO_DATABASE_LOC(function));
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        SetAllocError(VTO_DATABASE_LOC(function));
        return nullptr;
    }
    VTDataSet* set = VTNew<VTDataSet>();
    if (!set) {
        SetAllocError(VTO_DATABASE_LOC(function));
        return nullptr;
    }
    if (!m_pDataInterface->GetSet(wanted, set, nullptr)) {
        delete set;
        SetErrorFromCode(VTO_DATABASE_LOC(function), *m_pDataInterface, "Error reading set. ID: %d.", setID);
        return nullptr;
    }
    // A set the reader left without an ID takes the requested one.
    if (set->GetID() < 0) set->SetID(setID);
    return set;
}

void VTDatabase::Clear() {
    // States are detached and released, the meta data is emptied and the manager's set count goes
    // to 0; the reader stays.
    ReleaseAllStates(m_apStates);
    if (m_pMetaData) m_pMetaData->Clear();
    if (m_pSetManager) m_pSetManager->SetNumSets(0);
}

// ---------------------------------------------------------------------------
// Displacement scale factors

float VTDatabase::GetDisplacementScaleFactor(int displacementID) const {
    const int at = m_aiDisplacementIDs.Find(displacementID);
    // FLT_MAX means no factor has been stored for the ID.
    return at >= 0 ? m_afScaleFactors[at] : FLT_MAX;
}

void VTDatabase::SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID) {
    // Every loaded state gets the factor before it is stored here.
    for (int i = 0; i < m_apStates.GetNumItems(); ++i)
        if (VTDataState* state = m_apStates.GetAt(i))
            state->SetDisplacementScaleFactor(factor, displacementID, vectorID);

    const int at = m_aiDisplacementIDs.Find(displacementID);
    if (at >= 0) {
        // A known ID has its factor replaced in place.
        m_afScaleFactors[at] = factor;
        return;
    }
    // Both arrays grow together or not at all.
    if (!m_aiDisplacementIDs.Add(displacementID)) return;
    // If the factor cannot be appended, the new ID is taken back so the two arrays stay in step.
    if (!m_afScaleFactors.Set(m_afScaleFactors.GetNumItems(), factor)) m_aiDisplacementIDs.RemoveValue(displacementID);
}

void VTDatabase::ApplyDisplacementScaleFactors() {
    if (!m_pMetaData) return;
    for (int i = 0; i < m_pMetaData->m_apDisplacementInfo.GetNumItems(); ++i) {
        const VTDataResultInfo* info = m_pMetaData->m_apDisplacementInfo.GetAt(i);
        // Factors fuzzily equal to 1 are not stored.
        if (info && !VTFuzzyEqual(info->m_fScaleFactor, 1.0f))
            SetDisplacementScaleFactor(info->m_fScaleFactor, info->m_iID, VTResultID(-1, -1));
    }
}

// ---------------------------------------------------------------------------
// Vector results from displacements

bool VTDatabase::CreateVectorResult(int displacementID, bool keepDisplacements, bool replace) {
    // Turns the displacements with this ID into vector results in every loaded model that has them
    // and has a geometry. It then adds a copy of the displacement info to the vector infos, and
    // drops the displacement info unless it is kept. Error 1504 is raised when no model held them.
    const char* const function = "VTDatabase::CreateVectorResult()";

    // Models without those displacements or without geometry have nothing to
    // convert and are passed over; a model that has both and still fails
    // is out of memory.
    int converted = 0;
    for (int s = 0; s < m_apStates.GetNumItems(); ++s) {
        const VTDataState* state = m_apStates.GetAt(s);
        for (int m = 0; state && m < state->GetNumModels(); ++m) {
            VTDataFEMModel* model = state->GetModel(m);
            if (!model || !model->GetGeometry() || !model->GetDisplacements(displacementID)) continue;
            if (!model->CreateVectorResult(displacementID, keepDisplacements, replace))
                return SetAllocError(VTO_DATABASE_LOC(function));
            ++converted;
        }
    }
    if (converted == 0)
        return SetError(VTO_DATABASE_LOC(function), 1504, "No loaded model holds displacement results with ID: %d",
                        displacementID);

    if (!m_pMetaData) return true;
    // Index of the displacement info with this ID, or -1.
    const int at = [&] {
        for (int i = 0; i < m_pMetaData->m_apDisplacementInfo.GetNumItems(); ++i) {
            const VTDataResultInfo* info = m_pMetaData->m_apDisplacementInfo.GetAt(i);
            if (info && info->m_iID == displacementID) return i;
        }
        return -1;
    }();
    // Without a matching info the models are converted, but no vector info is added.
    if (at < 0) return true;
    VTDataResultInfo* vectorInfo = VTNew<VTDataResultInfo>();
    if (!vectorInfo) return SetAllocError(VTO_DATABASE_LOC(function));
    // The copy keeps the displacement info's fields except the result type.
    vectorInfo->CopyFrom(*m_pMetaData->m_apDisplacementInfo.GetAt(at));
    vectorInfo->m_resultType = 1;
    if (m_pMetaData->m_apVectorInfo.Add(vectorInfo) < 0) {
        delete vectorInfo;
        return SetAllocError(VTO_DATABASE_LOC(function));
    }
    if (!keepDisplacements) m_pMetaData->m_apDisplacementInfo.RemoveAt(at);
    return true;
}

// ---------------------------------------------------------------------------
// Queries

VTDataFEMGeometry* VTDatabase::FindGeometry(int geometryID) const {
    // First match over states in order, then models; models may share one geometry object.
    for (int s = 0; s < m_apStates.GetNumItems(); ++s) {
        const VTDataState* state = m_apStates.GetAt(s);
        for (int m = 0; state && m < state->GetNumModels(); ++m) {
            const VTDataFEMModel* model = state->GetModel(m);
            VTDataFEMGeometry* geometry = model ? model->GetGeometry() : nullptr;
            if (geometry && geometry->GetID() == geometryID) return geometry;
        }
    }
    return nullptr;
}

// A null list visits each non-null state in array order; a list visits states by ID in list order,
// skips unknown IDs, and visits a repeated ID again.
template <class F>
void VTDatabase::ForEachSelectedState(const VTIntArray* stateIDs, F&& f) const {
    if (!stateIDs) {
        for (int s = 0; s < m_apStates.GetNumItems(); ++s)
            if (VTDataState* state = m_apStates.GetAt(s)) f(state);
        return;
    }
    for (int i = 0; i < stateIDs->GetNumItems(); ++i)
        if (VTDataState* state = m_apStates.FindByID((*stateIDs)[i])) f(state);
}

// Same rules as the state walk, with models found by ID within the given state.
template <class F>
void VTDatabase::ForEachSelectedModel(const VTDataState* state, const VTIntArray* modelIDs, F&& f) {
    if (!modelIDs) {
        for (int m = 0; m < state->GetNumModels(); ++m)
            if (VTDataFEMModel* model = state->GetModel(m)) f(model);
        return;
    }
    for (int i = 0; i < modelIDs->GetNumItems(); ++i)
        if (VTDataFEMModel* model = state->GetModelByID((*modelIDs)[i])) f(model);
}

void VTDatabase::GetGeometries(VTDataFEMGeometryPtrArray& geometries, const VTIntArray* stateIDs,
                               const VTIntArray* modelIDs) const {
    // Here an empty filter selects everything.
    if (stateIDs && stateIDs->GetNumItems() == 0) stateIDs = nullptr;
    if (modelIDs && modelIDs->GetNumItems() == 0) modelIDs = nullptr;
    ForEachSelectedState(stateIDs, [&](VTDataState* state) {
        ForEachSelectedModel(state, modelIDs, [&](VTDataFEMModel* model) {
            VTDataFEMGeometry* geometry = model->GetGeometry();
            if (!geometry) return;
            // Duplicates are found by pointer, including geometries already in the array before
            // the call.
            for (int i = 0; i < geometries.GetNumItems(); ++i)
                if (geometries[i] == geometry) return;
            geometries.Add(geometry);
        });
    });
}

void VTDatabase::GetModels(int geometryID, VTDataFEMModelPtrArray& models, const VTIntArray* stateIDs,
                           const VTIntArray* modelIDs) const {
    ForEachSelectedState(stateIDs, [&](VTDataState* state) {
        ForEachSelectedModel(state, modelIDs, [&](VTDataFEMModel* model) {
            // A negative geometry ID accepts any model; otherwise the model needs a geometry with
            // that ID.
            if (geometryID >= 0 && (!model->GetGeometry() || model->GetGeometry()->GetID() != geometryID)) return;
            for (int i = 0; i < models.GetNumItems(); ++i)
                if (models[i] == model) return;
            models.Add(model);
        });
    });
}

// The first state visited is always taken, so when every count is 0 it is the one returned; ties
// keep the earlier state, and with no states the result is 0 and null.
int VTDatabase::GetMaxNumParts(const VTIntArray* stateIDs, const VTIntArray* modelIDs, VTDataState** maxState) const {
    int maxParts = 0;
    VTDataState* best = nullptr;
    ForEachSelectedState(stateIDs, [&](VTDataState* state) {
        // A model list selects by ID; a model it names that the state lacks
        // counts nothing.
        const int parts = state->GetNumParts(modelIDs);
        if (!best || parts > maxParts) {
            maxParts = parts;
            best = state;
        }
    });
    if (maxState) *maxState = best;
    return maxParts;
}

// Combines, across the selected states, the visibility of one part: an element stays visible only
// if bit 0 is set in every matching part result. False when the array cannot be allocated or
// element counts differ; with no match the array is left untouched and true is returned.
bool VTDatabase::GetCommonVisibility(int visibilityID, const VTIntArray* stateIDs, int geometryID, int partIndex,
                                     VTUbyteArray& visibility) const {
    bool first = true;
    bool ok = true;
    ForEachSelectedState(stateIDs, [&](VTDataState* state) {
        for (int m = 0; ok && m < state->GetNumModels(); ++m) {
            const VTDataFEMModel* model = state->GetModel(m);
            const VTDataFEMGeometry* geometry = model ? model->GetGeometry() : nullptr;
            if (!geometry || geometry->GetID() != geometryID) continue;
            if (partIndex < 0 || partIndex >= geometry->GetNumParts()) continue;
            const VTDataFEMPart* part = geometry->GetPart(partIndex);
            const int numElements = part ? part->GetNumElements() : 0;
            if (numElements <= 0) continue;
            const VTDataVisibilityResult* result = model->GetVisibilityResult(visibilityID);
            if (!result || partIndex >= result->GetNumParts()) continue;
            const VTDataPartVisibilityResult* partResult = result->GetPartResult(partIndex);
            if (!partResult) continue;
            if (first) {
                // The first match sizes the array to the part's element count and starts every
                // element visible.
                if (!visibility.Alloc(numElements, -1, true)) {
                    ok = false;
                    return;
                }
                for (int k = 0; k < numElements; ++k) visibility[k] = 1;
                first = false;
            } else if (visibility.GetNumItems() != numElements) {
                ok = false;
                return;
            }
            const VTUbyteArray& flags = *partResult->GetVisibilityArray();
            // Flags beyond the shorter array are ignored. Example: with 3 flags for 5 elements,
            // elements 3 and 4 keep their value.
            const int n = flags.GetNumItems() < numElements ? flags.GetNumItems() : numElements;
            for (int k = 0; k < n; ++k)
                if ((flags[k] & 1) == 0) visibility[k] = 0;
        }
    });
    return ok;
}
