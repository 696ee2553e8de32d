// Database metadata: everything a database could load, described before any
// of it is loaded.
//
// A reader fills the records when the database is opened; the database then
// loads states on demand by looking them up (a state's model/geometry map, a
// model's read flag, a result's sections and model filter, a set's item
// count), and the display lists what can be shown from them. Each record is a
// small VTObject with public fields that writers fill directly and that can
// dump itself to the engine trace.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDatabase;
class VTFrameSetPartAttributes;

// The record arrays (VTDataStateInfoINPArray and the others) are the named
// pointer arrays of VTOTemplateArray.h: found by ID, deleting what leaves,
// without parent. Their destructors live in VTODatabaseMetaData.cpp.

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

class VTDataFEMModelInfo : public VTObject {
public:
    VTDataFEMModelInfo();
    void Dump() override;
    int GetID() const { return m_iID; }

    int m_iID;
    VTString m_sName;
    // The database loads a model only when this is set.
    bool m_bReadFromInterface;
};

class VTDataStateInfo : public VTObject {
public:
    enum { NUM_OWNED_OBJECTS = 5 };

    VTDataStateInfo();
    ~VTDataStateInfo() override;
    VTDataStateInfo(const VTDataStateInfo&) = delete;
    VTDataStateInfo& operator=(const VTDataStateInfo&) = delete;
    void Dump() override;
    int GetID() const { return m_iID; }

    // "Time", "Frequency", "Load case"; empty for other types.
    VTString GetStateTypeText() const;

    int m_iID;
    int m_iParentID;
    bool m_bGroup;  // a heading of the state tree, no loadable state
    VTString m_sName;
    float m_fRefValue;  // time, frequency or load value
    int m_iStateType;   // 0 time, 1 frequency, 2 load case
    // Owned objects, deleted with the record.
    VTObject* m_apOwnedObjects[NUM_OWNED_OBJECTS];
    // The model/geometry map: model m_aiModelIDs[i] of this state uses the
    // geometry m_aiGeometryIDs[i]; both lists have the same length.
    VTIntArray m_aiModelIDs;
    VTIntArray m_aiGeometryIDs;
};

class VTDataFEMPartInfo : public VTObject {
public:
    VTDataFEMPartInfo();
    ~VTDataFEMPartInfo() override;
    VTDataFEMPartInfo(const VTDataFEMPartInfo&) = delete;
    VTDataFEMPartInfo& operator=(const VTDataFEMPartInfo&) = delete;
    void Dump() override;
    int GetID() const { return m_iID; }

    // Ownership passes to the record; the held attributes are deleted.
    void SetPartAttributes(VTFrameSetPartAttributes* attributes);
    VTFrameSetPartAttributes* GetPartAttributes() const { return m_pPartAttributes; }

    int m_iID;
    VTString m_sName;
    VTString m_sDescription;

private:
    VTFrameSetPartAttributes* m_pPartAttributes;
};

class VTDataFEMGeometryInfo : public VTObject {
public:
    VTDataFEMGeometryInfo();
    void Dump() override;
    // The first geometry ID described, -1 when the info describes every geometry.
    int GetID() const { return m_iID.GetNumItems() > 0 ? m_iID[0] : -1; }

    // True when m_iID is empty or holds the ID.
    bool ContainsID(int geometryID) const;

    VTIntArray m_iID;  // empty: every geometry
    VTString m_sName;
    VTString m_sDescription;
    VTDataFEMPartInfoINPArray m_apPartInfo;
    int m_iReserved;
};

class VTDataResultInfo : public VTObject {
public:
    VTDataResultInfo();
    void Dump() override;
    int GetID() const { return m_iID; }

    // Every field but the class tag.
    void CopyFrom(const VTDataResultInfo& other);

    int m_iID;
    int m_iParentID;
    bool m_bGroup;  // a heading of the result tree, no loadable result
    VTString m_sName;
    VTString m_sOrigName;
    int m_resultType;
    int m_iMapping;
    VTIntArray m_aiSectionIDs;  // empty: no sections
    VTIntArray m_aiModelIDs;    // empty: all models
    float m_fScaleFactor;
    VTString m_sText;
    int m_iScaleFactorFlag;
};

class VTDataSetInfo : public VTObject {
public:
    enum { NUM_ITEMS_UNKNOWN = 0x7fffffff };

    VTDataSetInfo();
    void Dump() override;
    int GetID() const { return m_iID; }

    int m_iID;
    VTString m_sName;
    VTString m_sDescription;
    int m_type;
    int m_iNumItems;  // NUM_ITEMS_UNKNOWN until the set is loaded
};

class VTDataTransformationInfo : public VTObject {
public:
    VTDataTransformationInfo();
    void Dump() override;
    int GetID() const { return m_iID; }

    int m_iID;
    VTString m_sName;
    VTIntArray m_aiModelIDs;  // empty: all models
    int m_iReserved;
};

class VTDataResultSectionInfo : public VTObject {
public:
    VTDataResultSectionInfo();
    void Dump() override;
    int GetID() const { return m_iID; }

    int m_iID;
    VTString m_sName;
};

class VTDataElementPropertyInfo : public VTObject {
public:
    VTDataElementPropertyInfo();
    int GetID() const { return -1; }
};


// ---------------------------------------------------------------------------
// VTDatabaseMetaData
// ---------------------------------------------------------------------------

class VTDatabaseMetaData : public VTObject {
public:
    explicit VTDatabaseMetaData(VTDatabase* database);
    ~VTDatabaseMetaData() override;
    VTDatabaseMetaData(const VTDatabaseMetaData&) = delete;
    VTDatabaseMetaData& operator=(const VTDatabaseMetaData&) = delete;
    void Dump() override;

    VTDatabase* GetDatabase() const { return m_pDatabase; }

    // Deletes every record; the owner, the kind, the texts and the flag stay.
    void Clear();

    // Each clears the output first; IDs are added without repetition.
    void GetModelIDs(VTIntArray& ids) const;
    void GetDisplacementIDs(VTIntArray& ids) const;  // group entries skipped
    void GetTransformationIDs(VTIntArray& ids) const;
    // Every set ID in order, repetitions kept.
    void GetSetIDs(VTIntArray& ids) const;
    // (ID, section) per section, or (ID, -1) without sections; group entries
    // skipped, pairs not repeated.
    void GetScalarResultIDs(VTResultIDArray& ids) const;
    void GetVectorResultIDs(VTResultIDArray& ids) const;

    // The first part info with the part ID in the geometry infos that cover
    // the geometry ID, in order; null when none.
    VTDataFEMPartInfo* FindFEMPartInfo(int geometryID, int partID) const;

    VTDatabase* m_pDatabase;
    int m_iStateQuantityKind;
    VTString m_sText1;
    VTString m_sFileType;
    VTString m_sText3;
    VTString m_sStateQuantityName;
    int m_iPrecomputedItems;

    VTDataFEMModelInfoINPArray m_apFEMModelInfo;
    VTDataStateInfoINPArray m_apStateInfo;
    VTDataFEMGeometryInfoINPArray m_apFEMGeometryInfo;
    VTDataResultInfoINPArray m_apScalarInfo;
    VTDataResultInfoINPArray m_apVectorInfo;
    VTDataResultInfoINPArray m_apDisplacementInfo;
    VTDataResultInfoINPArray m_apVisibilityResultInfo;
    VTDataResultInfoINPArray m_apTensorInfo;
    VTDataResultInfoINPArray m_apElementResultInfo;
    VTDataTransformationInfoINPArray m_apTransformationInfo;
    VTDataSetInfoINPArray m_apSetInfo;
    VTDataResultSectionInfoINPArray m_apResultSectionInfo;
    VTDataElementPropertiesINPArray m_apElementPropertyInfo;

private:
    static void GetResultIDPairs(const VTDataResultInfoINPArray& infos, VTResultIDArray& ids);
};
