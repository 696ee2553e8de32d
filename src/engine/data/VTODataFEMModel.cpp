/*
 * Implements the model's keyed result lists and the state's queries across its models. A model
 * finds each result container by a linear scan for its key and holds a counted reference to its
 * geometry. It can derive a vector result from displacements by subtracting the undeformed node
 * coordinates part by part. A state forwards range, scale-factor and cleanup calls to each model.
 * It resolves a part reference to a model and a part index through that model's geometry, and maps
 * a global part index onto a model by counting the parts of the selected models in order.
 */
#include "VTODataFEMModel.h"

#include "VTODataFEMGeometry.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"

#include "VTODatabase.h"

// Source name passed to VTAllocError, together with __LINE__, at each allocation failure below.
#define VTO_DATA_FEM_MODEL_FILE "VTODataFEMModel"

namespace {

// Index of the first non-null item whose GetID equals the ID, or -1. Empty slots are skipped, so a
// list of only empty slots also gives -1.
template <class A>
int FindByIntID(const A& array, int id) {
    for (int i = 0; i < array.GetNumItems(); ++i) {
        const auto* r = array.GetAt(i);
        if (r && r->GetID() == id) return i;
    }
    return -1;
}

// The same search, with the (result ID, section ID) pair compared by the pair's own equality, so
// both halves must match.
template <class A>
int FindByResultID(const A& array, const VTResultID& id) {
    for (int i = 0; i < array.GetNumItems(); ++i) {
        const auto* r = array.GetAt(i);
        if (r && r->GetResultID() == id) return i;
    }
    return -1;
}

// The largest reference count among the container's per-part objects; 0
// when it has none.
template <class C, class Getter>
int LargestPartRefCount(const C& container, Getter getPart) {
    // Starts at 0, so a container with no parts gives 0. RemoveUnusedResults tests for exactly 1,
    // so such a container is never removed.
    int largest = 0;
    for (int i = 0; i < container.GetNumParts(); ++i) {
        const int count = VTRefCountClass::GetRefCount(getPart(container, i));
        if (count > largest) largest = count;
    }
    return largest;
}

}  // namespace

// ===========================================================================
// VTDataFEMModel
// ===========================================================================

VTDataFEMModel::VTDataFEMModel() : m_iID(-1), m_pGeometry(nullptr) { SetClassTag("VTDataFEMModel"); }

// Every result list is emptied first; the geometry reference is dropped last.
VTDataFEMModel::~VTDataFEMModel() {
    m_displacements.SetSize(0);
    m_scalarResults.SetSize(0);
    m_vectorResults.SetSize(0);
    m_visibilityResults.SetSize(0);
    m_elementResults.SetSize(0);
    m_transformations.SetSize(0);
    VTRefCountClass::Release(m_pGeometry);
}

// Returns early when the geometry is already held. Otherwise it references the new geometry before
// releasing the old, so the model ends with one counted reference to the new one.
void VTDataFEMModel::SetGeometry(VTDataFEMGeometry* geometry) {
    if (geometry == m_pGeometry) return;
    VTRefCountClass::AddRef(geometry);
    VTRefCountClass::Release(m_pGeometry);
    m_pGeometry = geometry;
}

// Part IDs are looked up in the geometry, so the index is also valid for every per-part list of
// this model's results.
int VTDataFEMModel::GetPartIndex(int partID) const { return m_pGeometry ? m_pGeometry->GetPartIndex(partID) : -1; }

// Each finder binds its list to the matching key search: an int ID or a result pair.
int VTDataFEMModel::FindDisplacementsIndex(int id) const { return FindByIntID(m_displacements, id); }
int VTDataFEMModel::FindScalarResultIndex(const VTResultID& id) const { return FindByResultID(m_scalarResults, id); }
int VTDataFEMModel::FindVectorResultIndex(const VTResultID& id) const { return FindByResultID(m_vectorResults, id); }
int VTDataFEMModel::FindVisibilityResultIndex(int id) const { return FindByIntID(m_visibilityResults, id); }
int VTDataFEMModel::FindElementResultIndex(const VTResultID& id) const {
    return FindByResultID(m_elementResults, id);
}
int VTDataFEMModel::FindTransformationsIndex(int id) const { return FindByIntID(m_transformations, id); }

// Each getter goes through the finder, so when two results share a key, the one added first is
// returned.
VTDataDisplacements* VTDataFEMModel::GetDisplacements(int id) const {
    const int i = FindDisplacementsIndex(id);
    return i >= 0 ? m_displacements.GetAt(i) : nullptr;
}
VTDataScalarResult* VTDataFEMModel::GetScalarResult(const VTResultID& id) const {
    const int i = FindScalarResultIndex(id);
    return i >= 0 ? m_scalarResults.GetAt(i) : nullptr;
}
VTDataVectorResult* VTDataFEMModel::GetVectorResult(const VTResultID& id) const {
    const int i = FindVectorResultIndex(id);
    return i >= 0 ? m_vectorResults.GetAt(i) : nullptr;
}
VTDataVisibilityResult* VTDataFEMModel::GetVisibilityResult(int id) const {
    const int i = FindVisibilityResultIndex(id);
    return i >= 0 ? m_visibilityResults.GetAt(i) : nullptr;
}
VTDataElementResult* VTDataFEMModel::GetElementResult(const VTResultID& id) const {
    const int i = FindElementResultIndex(id);
    return i >= 0 ? m_elementResults.GetAt(i) : nullptr;
}
VTDataTransformations* VTDataFEMModel::GetTransformations(int id) const {
    const int i = FindTransformationsIndex(id);
    return i >= 0 ? m_transformations.GetAt(i) : nullptr;
}

// Starts undefined and widens by the range, for the given mapping, of each matching non-null
// result. A result ID of -1 matches every result whatever its section ID. With no match, the range
// stays undefined.
bool VTDataFEMModel::GetScalarRange(const VTResultID& id, VTIndexedFloatRange& range, int mapping) const {
    range.SetUndefined();
    for (int i = 0; i < m_scalarResults.GetNumItems(); ++i) {
        const VTDataScalarResult* r = m_scalarResults.GetAt(i);
        if (r && (id.resultID == -1 || r->GetResultID() == id)) range.Include(r->GetRange(mapping));
    }
    return VTIsValidRange(range);
}

// Same union over vector results, with the same -1 wildcard on the pair's result ID.
bool VTDataFEMModel::GetVectorRange(const VTResultID& id, VTIndexedFloatRange& range) const {
    range.SetUndefined();
    for (int i = 0; i < m_vectorResults.GetNumItems(); ++i) {
        const VTDataVectorResult* r = m_vectorResults.GetAt(i);
        if (r && (id.resultID == -1 || r->GetResultID() == id)) range.Include(r->GetRange());
    }
    return VTIsValidRange(range);
}

// Here the wildcard is the int ID -1 itself, since displacements carry no section.
bool VTDataFEMModel::GetDisplacementRange(int id, VTIndexedFloatRange& range) const {
    range.SetUndefined();
    for (int i = 0; i < m_displacements.GetNumItems(); ++i) {
        const VTDataDisplacements* r = m_displacements.GetAt(i);
        if (r && (id == -1 || r->GetID() == id)) range.Include(r->GetRange());
    }
    return VTIsValidRange(range);
}

// Does nothing when the model has no geometry or no displacements with the ID. A negative vector
// result ID, or a pair with no stored result, hands null vectors to SetScaleFactor.
void VTDataFEMModel::SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID) {
    VTDataDisplacements* displacements = GetDisplacements(displacementID);
    if (!displacements || !m_pGeometry) return;
    const VTDataVectorResult* vectors = vectorID.resultID >= 0 ? GetVectorResult(vectorID) : nullptr;
    displacements->SetScaleFactor(factor, *m_pGeometry, vectors);
}

// An existing (d, -1) result counts as success unless replace is set. With replace, the existing
// result is refilled in place and is not added again.
bool VTDataFEMModel::CreateVectorResult(int displacementID, bool keepDisplacements, bool replace) {
    VTDataDisplacements* displacements = GetDisplacements(displacementID);
    if (!displacements || !m_pGeometry) return false;

    const VTResultID pair(displacementID, -1);
    VTDataVectorResult* vectors = GetVectorResult(pair);
    if (vectors && !replace) return true;
    // Only a result made in this call is owned here and may be deleted on failure.
    const bool created = !vectors;
    if (created) {
        vectors = VTNew<VTDataVectorResult>();
        if (!vectors) return VTAllocError("VTDataFEMModel::CreateVectorResult()", VTO_DATA_FEM_MODEL_FILE, __LINE__);
    }
    // A result made here and not yet added is dropped on every failure.
    auto fail = [&]() {
        if (created) delete vectors;
        return false;
    };

    // Sizing to the geometry's part count makes slot j of the result line up with part j of the
    // geometry.
    vectors->SetResultID(pair);
    const int numParts = m_pGeometry->GetNumParts();
    if (!vectors->SetNumParts(numParts)) return fail();

    const int numDisplaced = displacements->GetNumParts();
    // Runs to the smaller of the two part counts. A part beyond the displacements' count, an empty
    // part slot, or missing nodes on either side gets no SetPartResult call.
    for (int j = 0; j < numParts && j < numDisplaced; ++j) {
        const VTNodes* displaced = VTDataPartDisplacements::GetNodes(displacements->GetPartDisplacements(j));
        const VTDataFEMPart* part = m_pGeometry->GetPart(j);
        const VTNodes* undeformed = part ? part->GetNodes() : nullptr;
        if (!displaced || !undeformed) continue;

        VTDataPartVectorResult* partResult = VTNew<VTDataPartVectorResult>();
        if (!partResult) {
            VTAllocError("VTDataFEMModel::CreateVectorResult()", VTO_DATA_FEM_MODEL_FILE, __LINE__);
            return fail();
        }
        const int numNodes = part->GetNumNodes();
        // Sized to the part's own node count, so out[k] below is written for every node index of
        // the part.
        if (!partResult->SetNumVectors(numNodes, false)) {
            delete partResult;
            VTAllocError("VTDataFEMModel::CreateVectorResult()", VTO_DATA_FEM_MODEL_FILE, __LINE__);
            return fail();
        }
        if (numNodes > 0) {
            const VTVectorArray* d = displaced->GetCoordinates();
            const VTVectorArray* u = undeformed->GetCoordinates();
            // Only nodes present in both sets are differenced. n is the displaced count capped at
            // the part's node count, or 0 when the displaced set has no coordinates. For example,
            // 100 part nodes with 80 displaced give 80 differences and 20 undefined vectors.
            const int n = d ? std::min(d->GetNumItems(), numNodes) : 0;
            VTVector* out = partResult->GetVectorArray()->GetData();
            const VTVector* dv = n > 0 ? d->GetData() : nullptr;
            const VTVector* uv = u->GetData();
            for (int k = 0; k < n; ++k) {
                // An undefined position on either side gives an undefined vector. Otherwise the
                // result is displaced minus undeformed: (1,2,3) minus (1,1,1) gives (0,1,2).
                if (dv[k].IsUndefined() || uv[k].IsUndefined())
                    out[k] = VTUndefinedVector;
                else
                    out[k] = VTVector(dv[k].x - uv[k].x, dv[k].y - uv[k].y, dv[k].z - uv[k].z);
            }
            // Nodes that the displaced set lacks have no displacement.
            for (int k = n; k < numNodes; ++k) out[k] = VTUndefinedVector;
        }
        vectors->SetPartResult(j, partResult);
    }

    // Run after all parts are filled, so the range covers every part result.
    vectors->UpdateRange();
    // Only a new result is added, and a failed add deletes it. The displacements are removed only
    // after the vector result is in place, so on any earlier failure they remain.
    if (created && m_vectorResults.Add(vectors) < 0) return fail();
    if (!keepDisplacements) RemoveDisplacements(displacementID);
    return true;
}

// Each list is walked from the end, so RemoveAt shifts only items already visited. Empty slots are
// skipped, not removed.
int VTDataFEMModel::RemoveUnusedResults(const VTResultIDArray& scalarIDsInUse, const VTResultIDArray& vectorIDsInUse) {
    int removed = 0;
    for (int i = m_scalarResults.GetNumItems() - 1; i >= 0; --i) {
        const VTDataScalarResult* r = m_scalarResults.GetAt(i);
        if (r && scalarIDsInUse.Find(r->GetResultID()) < 0) {
            m_scalarResults.RemoveAt(i);
            ++removed;
        }
    }
    for (int i = m_vectorResults.GetNumItems() - 1; i >= 0; --i) {
        const VTDataVectorResult* r = m_vectorResults.GetAt(i);
        if (r && vectorIDsInUse.Find(r->GetResultID()) < 0) {
            m_vectorResults.RemoveAt(i);
            ++removed;
        }
    }
    for (int i = m_elementResults.GetNumItems() - 1; i >= 0; --i) {
        const VTDataElementResult* r = m_elementResults.GetAt(i);
        // A largest count of 1 means each per-part object is held by this container alone.
        if (r && LargestPartRefCount(*r, [](const VTDataElementResult& c, int k) { return c.GetPartResult(k); }) == 1) {
            m_elementResults.RemoveAt(i);
            ++removed;
        }
    }
    // Same test for displacements, whose per-part objects come from GetPartDisplacements.
    for (int i = m_displacements.GetNumItems() - 1; i >= 0; --i) {
        const VTDataDisplacements* r = m_displacements.GetAt(i);
        if (r && LargestPartRefCount(
                     *r, [](const VTDataDisplacements& c, int k) { return c.GetPartDisplacements(k); }) == 1) {
            m_displacements.RemoveAt(i);
            ++removed;
        }
    }
    return removed;
}

// ===========================================================================
// VTDataState
// ===========================================================================

VTDataState::VTDataState() : m_iID(-1), m_pDatabase(nullptr) { SetClassTag("VTDataState"); }

VTDataState::~VTDataState() { m_models.SetSize(0); }

// First model with the ID, or null.
VTDataFEMModel* VTDataState::GetModelByID(int modelID) const {
    const int i = FindByIntID(m_models, modelID);
    return i >= 0 ? m_models.GetAt(i) : nullptr;
}

// False for an index outside the list or an empty slot. Otherwise the model is released by the
// list.
bool VTDataState::RemoveModel(int index) {
    if (index < 0 || index >= m_models.GetNumItems() || !m_models.GetAt(index)) return false;
    m_models.RemoveAt(index);
    return true;
}

void VTDataState::GetModelIDs(VTIntArray& ids) const {
    // An empty model slot appends -1 through the static GetID.
    for (int i = 0; i < m_models.GetNumItems(); ++i) ids.Add(VTDataFEMModel::GetID(m_models.GetAt(i)));
}

void VTDataState::GetGeometryIDs(VTIntArray& ids, const VTIntArray* modelIDs) const {
    for (int i = 0; i < m_models.GetNumItems(); ++i) {
        const VTDataFEMModel* model = m_models.GetAt(i);
        // Models without a geometry add nothing. With a filter, a model whose ID is not listed is
        // skipped.
        if (!model || !model->GetGeometry()) continue;
        if (modelIDs && modelIDs->Find(model->GetID()) < 0) continue;
        ids.AddUnique(model->GetGeometry()->GetID());
    }
}

namespace {

// 0 for a null model or one without geometry, so such models occupy no global part indices.
int NumPartsOf(const VTDataFEMModel* model) {
    return (model && model->GetGeometry()) ? model->GetGeometry()->GetNumParts() : 0;
}

}  // namespace

int VTDataState::GetNumParts(const VTIntArray* modelIDs) const {
    int total = 0;
    if (modelIDs) {
        // Each filter ID is resolved on its own: an unknown ID adds 0, and an ID listed twice
        // counts its parts twice.
        for (int i = 0; i < modelIDs->GetNumItems(); ++i) total += NumPartsOf(GetModelByID((*modelIDs)[i]));
    } else {
        for (int i = 0; i < m_models.GetNumItems(); ++i) total += NumPartsOf(m_models.GetAt(i));
    }
    return total;
}

VTDataStateInfo* VTDataState::FindStateInfo(const VTDatabaseMetaData* metaData) const {
    // Searches the metadata's state info list by this state's ID.
    return metaData ? metaData->m_apStateInfo.FindByID(m_iID) : nullptr;
}

VTDataStateInfo* VTDataState::GetStateInfo() const {
    // Null when the state has no owning database.
    return m_pDatabase ? FindStateInfo(m_pDatabase->GetMetaData()) : nullptr;
}

void VTDataState::SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID) {
    // Forwarded to every model; a model without those displacements or a geometry ignores it.
    for (int i = 0; i < m_models.GetNumItems(); ++i)
        if (VTDataFEMModel* model = m_models.GetAt(i)) model->SetDisplacementScaleFactor(factor, displacementID, vectorID);
}

bool VTDataState::GetScalarRange(int modelID, const VTResultID& id, VTIndexedFloatRange& range, int mapping) const {
    range.SetUndefined();
    VTIndexedFloatRange modelRange;
    for (int i = 0; i < m_models.GetNumItems(); ++i) {
        const VTDataFEMModel* model = m_models.GetAt(i);
        if (!model || (modelID != -1 && model->GetID() != modelID)) continue;
        // modelRange needs no reset between models, since each model call starts it undefined.
        // Only a model whose own union is valid widens the state's range.
        if (model->GetScalarRange(id, modelRange, mapping)) range.Include(modelRange);
    }
    return VTIsValidRange(range);
}

bool VTDataState::GetVectorRange(int modelID, const VTResultID& id, VTIndexedFloatRange& range) const {
    range.SetUndefined();
    VTIndexedFloatRange modelRange;
    for (int i = 0; i < m_models.GetNumItems(); ++i) {
        const VTDataFEMModel* model = m_models.GetAt(i);
        if (!model || (modelID != -1 && model->GetID() != modelID)) continue;
        if (model->GetVectorRange(id, modelRange)) range.Include(modelRange);
    }
    return VTIsValidRange(range);
}

bool VTDataState::GetDisplacementRange(int modelID, int displacementID, VTIndexedFloatRange& range) const {
    range.SetUndefined();
    VTIndexedFloatRange modelRange;
    for (int i = 0; i < m_models.GetNumItems(); ++i) {
        const VTDataFEMModel* model = m_models.GetAt(i);
        if (!model || (modelID != -1 && model->GetID() != modelID)) continue;
        if (model->GetDisplacementRange(displacementID, modelRange)) range.Include(modelRange);
    }
    return VTIsValidRange(range);
}

int VTDataState::RemoveUnusedResults(const VTResultIDArray& scalarIDsInUse, const VTResultIDArray& vectorIDsInUse) {
    int removed = 0;
    for (int i = 0; i < m_models.GetNumItems(); ++i)
        if (VTDataFEMModel* model = m_models.GetAt(i)) removed += model->RemoveUnusedResults(scalarIDsInUse, vectorIDsInUse);
    return removed;
}

bool VTDataState::FindModelAndPart(const VTItemRef& ref, VTDataFEMModel** model, int* partIndex) const {
    *model = GetModelByID(ref.modelID);
    if (!*model) return false;
    *partIndex = (*model)->GetPartIndex(ref.partID);
    return *partIndex >= 0;
}

namespace {

// Null for a null container or an index past its part count. The return type follows the
// container's GetPartResult. Callers pass an index that FindModelAndPart has already found to be
// non-negative.
template <class C>
auto PartOf(const C* container, int partIndex) -> decltype(container->GetPartResult(partIndex)) {
    if (!container || partIndex >= container->GetNumParts()) return nullptr;
    return container->GetPartResult(partIndex);
}

}  // namespace

VTDataPartScalarResult* VTDataState::GetPartScalarResult(const VTItemRef& ref, const VTResultID& id) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    return PartOf(model->GetScalarResult(id), partIndex);
}

VTDataPartVectorResult* VTDataState::GetPartVectorResult(const VTItemRef& ref, const VTResultID& id) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    return PartOf(model->GetVectorResult(id), partIndex);
}

VTDataPartElementResult* VTDataState::GetPartElementResult(const VTItemRef& ref, const VTResultID& id) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    return PartOf(model->GetElementResult(id), partIndex);
}

VTDataPartVisibilityResult* VTDataState::GetPartVisibilityResult(const VTItemRef& ref, int visibilityID) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    return PartOf(model->GetVisibilityResult(visibilityID), partIndex);
}

VTDataPartDisplacements* VTDataState::GetPartDisplacements(const VTItemRef& ref, int displacementID) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    // Displacements use their own per-part accessor, so the bounds check is made here instead of
    // in PartOf.
    const VTDataDisplacements* displacements = model->GetDisplacements(displacementID);
    if (!displacements || partIndex >= displacements->GetNumParts()) return nullptr;
    return displacements->GetPartDisplacements(partIndex);
}

const VTMatrix4* VTDataState::GetPartTransformation(const VTItemRef& ref, int transformationID) const {
    VTDataFEMModel* model;
    int partIndex;
    if (!FindModelAndPart(ref, &model, &partIndex)) return nullptr;
    const VTDataTransformations* t = model->GetTransformations(transformationID);
    if (!t || partIndex >= t->GetNumMatrices()) return nullptr;
    // Points at the matrix held in the transformations container, not at a copy.
    return &t->GetMatrix(partIndex);
}

bool VTDataState::FindGlobalPart(int globalIndex, int* localIndex, VTDataFEMModel** model,
                                 const VTIntArray* modelIDs) const {
    // Negative indices fail at once. Each model's part count is subtracted until the index falls
    // inside a model. With models of 3 and 5 parts, index 4 becomes 1 after the first model and
    // resolves to part 1 of the second.
    if (globalIndex < 0) return false;
    const int numModels = modelIDs ? modelIDs->GetNumItems() : m_models.GetNumItems();
    for (int i = 0; i < numModels; ++i) {
        // An unknown filter ID gives a null model, which counts 0 parts and is passed over.
        VTDataFEMModel* m = modelIDs ? GetModelByID((*modelIDs)[i]) : m_models.GetAt(i);
        const int numParts = NumPartsOf(m);
        if (globalIndex < numParts) {
            if (localIndex) *localIndex = globalIndex;
            if (model) *model = m;
            return true;
        }
        globalIndex -= numParts;
    }
    return false;
}

VTDataFEMModel* VTDataState::GetModelOfGlobalPart(int globalIndex, const VTIntArray* modelIDs) const {
    VTDataFEMModel* model = nullptr;
    return FindGlobalPart(globalIndex, nullptr, &model, modelIDs) ? model : nullptr;
}

VTDataFEMPart* VTDataState::GetPartOfGlobalPart(int globalIndex, const VTIntArray* modelIDs) const {
    VTDataFEMModel* model = nullptr;
    int local = -1;
    if (!FindGlobalPart(globalIndex, &local, &model, modelIDs)) return nullptr;
    // FindGlobalPart succeeds only when the index is below a positive part count. NumPartsOf gives
    // that only for a model with a geometry, so both pointers here are set.
    return model->GetGeometry()->GetPart(local);
}

// The state and model IDs come from this state and the found model. The geometry and part IDs come
// from the part's own reference. An empty part slot leaves the default result. The result is both
// returned and, when ref is given, stored there.
VTItemRef VTDataState::GetPartRefOfGlobalPart(VTItemRef* ref, int globalIndex, const VTIntArray* modelIDs) const {
    VTItemRef result;
    VTDataFEMModel* model = nullptr;
    int local = -1;
    if (FindGlobalPart(globalIndex, &local, &model, modelIDs)) {
        if (const VTDataFEMPart* part = model->GetGeometry()->GetPart(local)) {
            const VTItemRef partRef = part->GetPartRef();
            result.geometryID = partRef.geometryID;
            result.partID = partRef.partID;
            result.stateID = m_iID;
            result.modelID = model->GetID();
        }
    }
    if (ref) *ref = result;
    return result;
}
