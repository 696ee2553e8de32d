// States and finite-element models.
//
// A state is one moment of a result file (a time step, a frequency, a load
// case); it belongs to one database and holds the models loaded for it, found
// by model ID. A model holds its geometry and six keyed lists of result
// containers: displacements, scalar, vector, visibility and element results
// and transformations. Scalar, vector and element results are keyed by the
// pair (result ID, section ID), the others by one int ID. Lookups are linear:
// a model holds a few results of each kind.
#pragma once

#include "VTOArray.h"
#include "VTODataResults.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDatabase;
class VTDatabaseMetaData;
class VTDataFEMGeometry;
class VTDataFEMPart;
class VTDataStateInfo;

// ---------------------------------------------------------------------------
// VTDataFEMModel
// ---------------------------------------------------------------------------

class VTDataFEMModel : public VTRefCountClass {
public:
    VTDataFEMModel();
    ~VTDataFEMModel() override;
    VTDataFEMModel(const VTDataFEMModel&) = delete;
    VTDataFEMModel& operator=(const VTDataFEMModel&) = delete;

    int GetID() const { return m_iID; }
    // -1 for a null model.
    static int GetID(const VTDataFEMModel* model) { return model ? model->m_iID : -1; }
    void SetID(int id) { m_iID = id; }

    VTDataFEMGeometry* GetGeometry() const { return m_pGeometry; }
    void SetGeometry(VTDataFEMGeometry* geometry);
    // The part's index in the geometry; -1 without geometry.
    int GetPartIndex(int partID) const;

    // Each kind: the index of the first result with the key (-1 when
    // absent); the result of the key (null when absent); removal at an index
    // (false for an empty slot) or by key (false when absent), releasing the
    // result; add (takes a reference, appends without a key check, returns
    // the index or -1).
    int GetNumDisplacements() const { return m_displacements.GetNumItems(); }
    VTDataDisplacements* GetDisplacementsAt(int i) const { return m_displacements.GetAt(i); }
    int FindDisplacementsIndex(int id) const;
    VTDataDisplacements* GetDisplacements(int id) const;
    int AddDisplacements(VTDataDisplacements* r) { return m_displacements.Add(r); }
    bool RemoveDisplacementsAt(int i) { return RemoveAt(m_displacements, i); }
    bool RemoveDisplacements(int id) { return RemoveAt(m_displacements, FindDisplacementsIndex(id)); }

    int GetNumScalarResults() const { return m_scalarResults.GetNumItems(); }
    VTDataScalarResult* GetScalarResultAt(int i) const { return m_scalarResults.GetAt(i); }
    int FindScalarResultIndex(const VTResultID& id) const;
    VTDataScalarResult* GetScalarResult(const VTResultID& id) const;
    int AddScalarResult(VTDataScalarResult* r) { return m_scalarResults.Add(r); }
    bool RemoveScalarResultAt(int i) { return RemoveAt(m_scalarResults, i); }
    bool RemoveScalarResult(const VTResultID& id) { return RemoveAt(m_scalarResults, FindScalarResultIndex(id)); }

    int GetNumVectorResults() const { return m_vectorResults.GetNumItems(); }
    VTDataVectorResult* GetVectorResultAt(int i) const { return m_vectorResults.GetAt(i); }
    int FindVectorResultIndex(const VTResultID& id) const;
    VTDataVectorResult* GetVectorResult(const VTResultID& id) const;
    int AddVectorResult(VTDataVectorResult* r) { return m_vectorResults.Add(r); }
    bool RemoveVectorResultAt(int i) { return RemoveAt(m_vectorResults, i); }
    bool RemoveVectorResult(const VTResultID& id) { return RemoveAt(m_vectorResults, FindVectorResultIndex(id)); }

    int GetNumVisibilityResults() const { return m_visibilityResults.GetNumItems(); }
    VTDataVisibilityResult* GetVisibilityResultAt(int i) const { return m_visibilityResults.GetAt(i); }
    int FindVisibilityResultIndex(int id) const;
    VTDataVisibilityResult* GetVisibilityResult(int id) const;
    int AddVisibilityResult(VTDataVisibilityResult* r) { return m_visibilityResults.Add(r); }
    bool RemoveVisibilityResultAt(int i) { return RemoveAt(m_visibilityResults, i); }
    bool RemoveVisibilityResult(int id) { return RemoveAt(m_visibilityResults, FindVisibilityResultIndex(id)); }

    int GetNumElementResults() const { return m_elementResults.GetNumItems(); }
    VTDataElementResult* GetElementResultAt(int i) const { return m_elementResults.GetAt(i); }
    int FindElementResultIndex(const VTResultID& id) const;
    VTDataElementResult* GetElementResult(const VTResultID& id) const;
    int AddElementResult(VTDataElementResult* r) { return m_elementResults.Add(r); }
    bool RemoveElementResultAt(int i) { return RemoveAt(m_elementResults, i); }
    bool RemoveElementResult(const VTResultID& id) { return RemoveAt(m_elementResults, FindElementResultIndex(id)); }

    int GetNumTransformations() const { return m_transformations.GetNumItems(); }
    VTDataTransformations* GetTransformationsAt(int i) const { return m_transformations.GetAt(i); }
    int FindTransformationsIndex(int id) const;
    VTDataTransformations* GetTransformations(int id) const;
    int AddTransformations(VTDataTransformations* r) { return m_transformations.Add(r); }
    bool RemoveTransformationsAt(int i) { return RemoveAt(m_transformations, i); }
    bool RemoveTransformations(int id) { return RemoveAt(m_transformations, FindTransformationsIndex(id)); }

    // Union of the ranges of every result with the pair (all results when
    // the pair's result ID is -1); true when the union is valid.
    bool GetScalarRange(const VTResultID& id, VTIndexedFloatRange& range, int mapping) const;
    bool GetVectorRange(const VTResultID& id, VTIndexedFloatRange& range) const;
    bool GetDisplacementRange(int id, VTIndexedFloatRange& range) const;

    // Applies the factor to the displacements with the ID, with the vector
    // result of the pair when its result ID is not negative.
    void SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID);

    // Makes the vector result (d, -1) of displacement vectors (displaced minus
    // undeformed positions) from the displacements d.
    bool CreateVectorResult(int displacementID, bool keepDisplacements, bool replace);

    // Removes scalar and vector results whose pair is not in use, and element
    // results and displacements whose per-part objects nobody else holds.
    // Returns the number removed.
    int RemoveUnusedResults(const VTResultIDArray& scalarIDsInUse, const VTResultIDArray& vectorIDsInUse);

private:
    template <class A>
    static bool RemoveAt(A& array, int i) {
        if (i < 0 || i >= array.GetNumItems() || !array.GetAt(i)) return false;
        array.RemoveAt(i);
        return true;
    }

    int m_iID;
    VTDataFEMGeometry* m_pGeometry;
    VTDataPartRCArray<VTDataDisplacements> m_displacements;
    VTDataPartRCArray<VTDataScalarResult> m_scalarResults;
    VTDataPartRCArray<VTDataVectorResult> m_vectorResults;
    VTDataPartRCArray<VTDataVisibilityResult> m_visibilityResults;
    VTDataPartRCArray<VTDataElementResult> m_elementResults;
    VTDataPartRCArray<VTDataTransformations> m_transformations;
};

// ---------------------------------------------------------------------------
// VTDataState
// ---------------------------------------------------------------------------

class VTDataState : public VTRefCountClass {
public:
    VTDataState();
    ~VTDataState() override;
    VTDataState(const VTDataState&) = delete;
    VTDataState& operator=(const VTDataState&) = delete;

    int GetID() const { return m_iID; }
    // -1 for a null state.
    static int GetID(const VTDataState* state) { return state ? state->m_iID : -1; }
    void SetID(int id) { m_iID = id; }

    // The owning database, stamped by its state list.
    VTDatabase* GetDatabase() const { return m_pDatabase; }
    void SetParent(VTDatabase* database) { m_pDatabase = database; }

    int GetNumModels() const { return m_models.GetNumItems(); }
    VTDataFEMModel* GetModel(int index) const { return m_models.GetAt(index); }
    VTDataFEMModel* GetModelByID(int modelID) const;
    int AddModel(VTDataFEMModel* model) { return m_models.Add(model); }
    bool RemoveModel(int index);

    // Appends every model's ID (the array is not cleared first).
    void GetModelIDs(VTIntArray& ids) const;
    // Appends, without repetition, the geometry IDs of the models (those in
    // the filter when one is given).
    void GetGeometryIDs(VTIntArray& ids, const VTIntArray* modelIDs) const;
    // Sum of the part counts of the selected models' geometries.
    int GetNumParts(const VTIntArray* modelIDs) const;

    // The first state info with this state's ID in the owner's metadata.
    VTDataStateInfo* GetStateInfo() const;
    // The same in the given metadata (null-safe).
    VTDataStateInfo* FindStateInfo(const VTDatabaseMetaData* metaData) const;

    void SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID);

    // Unions over the model with the ID, or all models for -1.
    bool GetScalarRange(int modelID, const VTResultID& id, VTIndexedFloatRange& range, int mapping) const;
    bool GetVectorRange(int modelID, const VTResultID& id, VTIndexedFloatRange& range) const;
    bool GetDisplacementRange(int modelID, int displacementID, VTIndexedFloatRange& range) const;

    int RemoveUnusedResults(const VTResultIDArray& scalarIDsInUse, const VTResultIDArray& vectorIDsInUse);

    // Per-part objects by part reference (model ID and part ID); null when
    // the model, the part, the result or the per-part object is missing.
    VTDataPartScalarResult* GetPartScalarResult(const VTItemRef& ref, const VTResultID& id) const;
    VTDataPartVectorResult* GetPartVectorResult(const VTItemRef& ref, const VTResultID& id) const;
    VTDataPartElementResult* GetPartElementResult(const VTItemRef& ref, const VTResultID& id) const;
    VTDataPartDisplacements* GetPartDisplacements(const VTItemRef& ref, int displacementID) const;
    VTDataPartVisibilityResult* GetPartVisibilityResult(const VTItemRef& ref, int visibilityID) const;
    const VTMatrix4* GetPartTransformation(const VTItemRef& ref, int transformationID) const;

    // Global part index: the parts of the selected models (filter order, or
    // all models in order) counted one after the other.
    bool FindGlobalPart(int globalIndex, int* localIndex, VTDataFEMModel** model, const VTIntArray* modelIDs) const;
    VTDataFEMModel* GetModelOfGlobalPart(int globalIndex, const VTIntArray* modelIDs) const;
    VTDataFEMPart* GetPartOfGlobalPart(int globalIndex, const VTIntArray* modelIDs) const;
    // All -1 when the index lies beyond the parts.
    VTItemRef GetPartRefOfGlobalPart(VTItemRef* ref, int globalIndex, const VTIntArray* modelIDs) const;

private:
    // The model and part index of a part reference; false when either is missing.
    bool FindModelAndPart(const VTItemRef& ref, VTDataFEMModel** model, int* partIndex) const;

    int m_iID;
    VTDataPartRCArray<VTDataFEMModel> m_models;
    VTDatabase* m_pDatabase;
};
