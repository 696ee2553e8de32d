// The engine database: the container of one loaded result file.
//
// A database holds the states loaded so far (each with its finite-element
// models, geometry and results), the meta data that describes everything
// that could be loaded, the data sets, and the reader through which it loads
// on demand. Opening reads the meta data only; states are filled later, one
// request at a time, and a geometry loaded for one state is shared by every
// state that names the same geometry ID. The database belongs to the data
// manager of the engine instance, which also tells it which reader fits its
// files and whether unused states and results may be purged.
//
// The application's document derives from VTDatabase and fills it from its
// own library instead of a reader; the virtual operations are its hooks.
#pragma once

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDataFEMGeometry;
class VTDataFEMModel;
class VTDataInterface;
class VTDataManager;
class VTDataSet;
class VTDataSetManager;
class VTDataState;
class VTDatabaseMetaData;
class VTProgress;

// What VTDatabase::AddState loads with a state besides the geometry. Every
// pointer is borrowed from the caller. A null result list loads nothing of
// that kind; a null model list loads every model of the meta data. Entries
// with a negative ID in the six result lists are skipped.
class VTStateLoadRequest {
public:
    VTStateLoadRequest() { Clear(); }

    void Clear() {
        pModelIDs = nullptr;
        pScalarResultIDs = nullptr;
        pVectorResultIDs = nullptr;
        pElementResultIDs = nullptr;
        pDisplacementIDs = nullptr;
        pTransformationIDs = nullptr;
        pVisibilityIDs = nullptr;
        iGeometryOption = 0;
        pSetIDs = nullptr;
    }

    const VTIntArray* pModelIDs;
    const VTResultIDArray* pScalarResultIDs;
    const VTResultIDArray* pVectorResultIDs;
    const VTResultIDArray* pElementResultIDs;
    const VTIntArray* pDisplacementIDs;
    const VTIntArray* pTransformationIDs;
    const VTIntArray* pVisibilityIDs;
    // Passed unchanged into the geometry request.
    int iGeometryOption;
    // Passed into the geometry request.
    const VTIntArray* pSetIDs;
};

// Pointer list filled by the geometry and model queries (no references taken).
typedef VTOArray<VTDataFEMGeometry*> VTDataFEMGeometryPtrArray;
typedef VTOArray<VTDataFEMModel*> VTDataFEMModelPtrArray;

class VTDatabase : public VTObject, public VTErrorBase {
public:
    VTDatabase();
    ~VTDatabase() override;
    VTDatabase(const VTDatabase&) = delete;
    VTDatabase& operator=(const VTDatabase&) = delete;

    void DebugHook() override {}
    void Dump() override {}

    // The reader's open flag; false without reader.
    virtual bool IsOpen();
    // Creates the reader when there is none, opens it and fills the meta
    // data; no state is loaded.
    virtual bool Open(VTProgress* progress);
    // Closes the reader; states and meta data stay.
    virtual void Close();
    // Opens the files again with a new reader and keeps the loaded states
    // whose state names are still present.
    virtual bool Reload(VTProgress* progress);
    virtual bool UpdateMetaData(void* updateArg);
    // Loads (or completes) the state with the ID: the geometry of every
    // requested model and the requested results.
    virtual bool AddState(int stateID, const VTStateLoadRequest& request, bool reload, VTProgress* progress);
    virtual bool AddStates(const VTIntArray& stateIDs, const VTStateLoadRequest& request, bool reload,
                           VTProgress* progress);
    // The first state of the meta data that is not a group, geometry only.
    virtual bool AddFirstState();
    // Drops the states and results that no frame set uses; always true.
    virtual bool RemoveUnusedStatesAndResults();
    // Loads every set of the list the set manager lacks, through ReadSet.
    virtual bool AddSets(const VTIntArray& setIDs);
    // A new set (the caller's) read from the reader, resolved against every
    // distinct geometry of the loaded states, under the asked ID also when
    // the reader leaves the set's own ID unset; the set manager is not
    // touched. Null with the error recorded.
    VTDataSet* ReadSet(int setID);
    // Releases every state, clears the meta data and removes every set; the
    // reader, the file names and the scale factors stay.
    virtual void Clear();

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // The owning data manager (set by the creator).
    VTDataManager* GetDataManager() const { return m_pDataManager; }
    void SetDataManager(VTDataManager* dataManager) { m_pDataManager = dataManager; }

    void SetFileNames(const VTStringArray& fileNames) { m_asFileNames = fileNames; }
    const VTStringArray& GetFileNames() const { return m_asFileNames; }

    VTDataInterface* GetDataInterface() const { return m_pDataInterface; }
    VTDatabaseMetaData* GetMetaData() const { return m_pMetaData; }
    VTDataSetManager* GetDataSetManager() const { return m_pSetManager; }

    int GetNumStates() const { return m_apStates.GetNumItems(); }
    VTDataState* GetState(int index) const { return m_apStates.GetAt(index); }
    VTDataState* GetStateByID(int stateID) const;
    // Releases the state at the index and closes the gap.
    void RemoveStateAt(int index);

    // The stored factor of the displacement ID; FLT_MAX when none is stored.
    float GetDisplacementScaleFactor(int displacementID) const;
    // Applies the factor in every model of every state and stores it.
    void SetDisplacementScaleFactor(float factor, int displacementID, const VTResultID& vectorID);
    // The factors of the displacement infos that differ from 1.
    void ApplyDisplacementScaleFactors();

    // Converts the displacements with the ID into vector results in every
    // model that has them (and a geometry), and enters a vector info for them.
    bool CreateVectorResult(int displacementID, bool keepDisplacements, bool replace);

    // The first geometry with the ID among the geometries of the loaded
    // states (in state and model order); null when none has it.
    VTDataFEMGeometry* FindGeometry(int geometryID) const;
    // Append what the list does not hold yet. A null filter selects all; an
    // empty filter selects all for GetGeometries and nothing for the others.
    void GetGeometries(VTDataFEMGeometryPtrArray& geometries, const VTIntArray* stateIDs,
                       const VTIntArray* modelIDs) const;
    void GetModels(int geometryID, VTDataFEMModelPtrArray& models, const VTIntArray* stateIDs,
                   const VTIntArray* modelIDs) const;
    // The largest part count of one selected state over the selected models;
    // the first state that has it goes to maxState.
    int GetMaxNumParts(const VTIntArray* stateIDs, const VTIntArray* modelIDs, VTDataState** maxState) const;
    // The per-element visibility common to the selected states.
    bool GetCommonVisibility(int visibilityID, const VTIntArray* stateIDs, int geometryID, int partIndex,
                             VTUbyteArray& visibility) const;

    // Formats the text and sends it as debug information to the engine
    // instance's information handler while debug information is on there.
    void DebugMessage(const char* fmt, ...) const VT_FORMAT_PRINTF(2, 3);

protected:
    // The states selected by an ID list (by ID, in list order) or all.
    template <class F>
    void ForEachSelectedState(const VTIntArray* stateIDs, F&& f) const;
    // The models of the state selected by an ID list (by ID, in list order)
    // or all.
    template <class F>
    static void ForEachSelectedModel(const VTDataState* state, const VTIntArray* modelIDs, F&& f);

    // The information handler of the engine instance; null without one.
    class VTInfoHandler* GetInfoHandler() const;
    // A new reader of the type that fits the file names; null with the
    // error recorded.
    VTDataInterface* CreateDataInterface(const char* function, int line);

    int m_iID;
    VTString m_text;
    VTStringArray m_asFileNames;
    VTDataInterface* m_pDataInterface;
    VTDataManager* m_pDataManager;
    VTDatabaseMetaData* m_pMetaData;
    VTDataSetManager* m_pSetManager;
    VTDataStateIPArray m_apStates;
    VTIntArray m_aiDisplacementIDs;
    VTFloatArray m_afScaleFactors;
    int m_iStateCursor;
};

// A database added to a data manager's list learns its manager.
template <>
struct VTArrayParentLink<VTDatabase, VTDataManager> {
    static void Set(VTDatabase* database, VTDataManager* manager) { database->SetDataManager(manager); }
};
