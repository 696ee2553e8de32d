/*
 * Implements the metadata records and the queries of VTDatabaseMetaData. Each record's constructor
 * sets its ID to -1 (where it has one) and its class tag, and each Dump writes the record's fields
 * to the engine trace. The ID queries walk a record array, skip null entries and fill a caller's
 * list that they clear first. FindFEMPartInfo resolves a part through the geometry infos that
 * cover a geometry ID, where an info without IDs covers every geometry. Clear empties every record
 * array, and the destructor relies on it.
 */
#include "VTODatabaseMetaData.h"

#include "VTOFrameSetPartAttributes.h"
#include "VTOTrace.h"

namespace {

// The IDs joined by ", ".
VTString JoinIDs(const VTIntArray& ids) {
    // The text is built by repeated concatenation, with the separator only before the second and
    // later IDs; an empty list gives an empty text. For {3, 7, 12} the result is "3, 7, 12".
    VTString text;
    for (int i = 0; i < ids.GetNumItems(); ++i) {
        if (i > 0) text = text + ", ";
        text = text + VTString(ids[i]);
    }
    return text;
}

template <class A>
void DumpRecords(const char* heading, const A& records) {
    // The heading goes through "%s" so that its characters are never read as format directives.
    // Null entries of the array are skipped, not dumped.
    VTTraceF("%s", heading);
    for (int i = 0; i < records.GetNumItems(); ++i)
        if (auto* record = records.GetAt(i)) record->Dump();
}

}  // namespace

// The record arrays delete their records when they leave.
VTDataFEMModelInfoINPArray::~VTDataFEMModelInfoINPArray() {}
VTDataStateInfoINPArray::~VTDataStateInfoINPArray() {}
VTDataFEMGeometryInfoINPArray::~VTDataFEMGeometryInfoINPArray() {}
VTDataFEMPartInfoINPArray::~VTDataFEMPartInfoINPArray() {}
VTDataResultInfoINPArray::~VTDataResultInfoINPArray() {}
VTDataTransformationInfoINPArray::~VTDataTransformationInfoINPArray() {}
VTDataSetInfoINPArray::~VTDataSetInfoINPArray() {}
VTDataResultSectionInfoINPArray::~VTDataResultSectionInfoINPArray() {}
VTDataElementPropertiesINPArray::~VTDataElementPropertiesINPArray() {}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

VTDataFEMModelInfo::VTDataFEMModelInfo() : m_iID(-1), m_bReadFromInterface(false) {
    SetClassTag("VTDataFEMModelInfo");
}

void VTDataFEMModelInfo::Dump() {
    VTTraceF(">>VTDataFEMModelInfo");
    VTTraceF("  m_iID:                %d", m_iID);
    VTTraceF("  m_sName:              %s", m_sName.GetStr());
    VTTraceF("  m_bReadFromInterface: %d", m_bReadFromInterface ? 1 : 0);
}

// The owned-object slots are value-initialized to null, so the destructor's delete on a slot that
// was never filled does nothing.
VTDataStateInfo::VTDataStateInfo()
    : m_iID(-1), m_iParentID(-1), m_bGroup(false), m_fRefValue(0.0f), m_iStateType(0), m_apOwnedObjects{} {
    SetClassTag("VTDataStateInfo");
}

VTDataStateInfo::~VTDataStateInfo() {
    // Each slot is deleted and then nulled, so a second pass over the slots cannot delete the same
    // object twice.
    for (VTObject*& object : m_apOwnedObjects) {
        delete object;
        object = nullptr;
    }
}

VTString VTDataStateInfo::GetStateTypeText() const {
    // Any state type outside 0 to 2 gives an empty text, not an error.
    switch (m_iStateType) {
        case 0: return VTString("Time");
        case 1: return VTString("Frequency");
        case 2: return VTString("Load case");
        default: return VTString();
    }
}

void VTDataStateInfo::Dump() {
    VTTraceF(">>VTDataStateInfo");
    VTTraceF("  m_iID:          %d", m_iID);
    VTTraceF("  m_iParentID:    %d", m_iParentID);
    VTTraceF("  m_bGroup:       %d", m_bGroup ? 1 : 0);
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
    // Only as many pairs are printed as the shorter list holds, so a map whose lists differ in
    // length is never read past either end. With 3 model IDs and 2 geometry IDs, 2 lines are
    // printed.
    const int n = m_aiModelIDs.GetNumItems() < m_aiGeometryIDs.GetNumItems() ? m_aiModelIDs.GetNumItems()
                                                                           : m_aiGeometryIDs.GetNumItems();
    for (int i = 0; i < n; ++i) VTTraceF("  Model/Geo map:  Mod: %5d - Geo: %5d", m_aiModelIDs[i], m_aiGeometryIDs[i]);
}

VTDataFEMPartInfo::VTDataFEMPartInfo() : m_iID(-1), m_pPartAttributes(nullptr) { SetClassTag("VTDataFEMPartInfo"); }

VTDataFEMPartInfo::~VTDataFEMPartInfo() { delete m_pPartAttributes; }

void VTDataFEMPartInfo::SetPartAttributes(VTFrameSetPartAttributes* attributes) {
    // Passing the held pointer again returns early. Without this check the attributes would be
    // deleted and the record would keep the dangling pointer. Passing null deletes the held
    // attributes and leaves none.
    if (attributes == m_pPartAttributes) return;
    delete m_pPartAttributes;
    m_pPartAttributes = attributes;
}

void VTDataFEMPartInfo::Dump() {
    VTTraceF("   >>VTDataFEMPartInfo");
    VTTraceF("     m_iID:          %d", m_iID);
    VTTraceF("     m_sName:        %s", m_sName.GetStr());
    VTTraceF("     m_sDescription: %s", m_sDescription.GetStr());
}

VTDataFEMGeometryInfo::VTDataFEMGeometryInfo() : m_iReserved(0) { SetClassTag("VTDataFEMGeometryInfo"); }

bool VTDataFEMGeometryInfo::ContainsID(int geometryID) const {
    // An empty ID list means the info describes every geometry, so it matches any ID. Otherwise
    // Find returns a non-negative index only when the ID is held.
    return m_iID.GetNumItems() == 0 || m_iID.Find(geometryID) >= 0;
}

void VTDataFEMGeometryInfo::Dump() {
    VTTraceF(">>VTDataFEMGeometryInfo");
    VTTraceF("  m_iID:          %s", JoinIDs(m_iID).GetStr());
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
    VTTraceF("  m_sDescription: %s", m_sDescription.GetStr());
    VTTraceF(" ");
    for (int i = 0; i < m_apPartInfo.GetNumItems(); ++i)
        if (VTDataFEMPartInfo* info = m_apPartInfo.GetAt(i)) info->Dump();
}

VTDataResultInfo::VTDataResultInfo()
    : m_iID(-1),
      m_iParentID(-1),
      m_bGroup(false),
      m_resultType(0),
      m_iMapping(99),
      m_fScaleFactor(1.0f),
      m_iScaleFactorFlag(0) {
    SetClassTag("VTDataResultInfo");
}

void VTDataResultInfo::CopyFrom(const VTDataResultInfo& other) {
    // Copying onto itself returns at once. Every field, arrays and texts included, is assigned
    // from the other record.
    if (&other == this) return;
    m_iID = other.m_iID;
    m_iParentID = other.m_iParentID;
    m_bGroup = other.m_bGroup;
    m_sName = other.m_sName;
    m_sOrigName = other.m_sOrigName;
    m_resultType = other.m_resultType;
    m_iMapping = other.m_iMapping;
    m_aiSectionIDs = other.m_aiSectionIDs;
    m_aiModelIDs = other.m_aiModelIDs;
    m_fScaleFactor = other.m_fScaleFactor;
    m_sText = other.m_sText;
    m_iScaleFactorFlag = other.m_iScaleFactorFlag;
}

void VTDataResultInfo::Dump() {
    VTTraceF(">>VTDataResultInfo");
    VTTraceF("  m_iID:          %d", m_iID);
    VTTraceF("  m_iParentID:    %d", m_iParentID);
    VTTraceF("  m_bGroup:       %d", m_bGroup ? 1 : 0);
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
    VTTraceF("  m_sOrigName:    %s", m_sOrigName.GetStr());
    VTTraceF("  m_resultType:   %d", m_resultType);
    // An empty section list is printed as "ALL".
    VTTraceF("  m_aiSectionIDs:   %s",
             m_aiSectionIDs.GetNumItems() > 0 ? JoinIDs(m_aiSectionIDs).GetStr() : "ALL");
}

VTDataSetInfo::VTDataSetInfo() : m_iID(-1), m_type(0), m_iNumItems(NUM_ITEMS_UNKNOWN) { SetClassTag("VTDataSetInfo"); }

void VTDataSetInfo::Dump() {
    VTTraceF(">>VTDataSetInfo");
    VTTraceF("  m_iID:          %d", m_iID);
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
    VTTraceF("  m_sDescription: %s", m_sDescription.GetStr());
    VTTraceF("  m_type:\t\t %d", m_type);
    VTTraceF("  m_iNumItems:    %d", m_iNumItems);
}

VTDataTransformationInfo::VTDataTransformationInfo() : m_iID(-1), m_iReserved(0) {
    SetClassTag("VTDataTransformationInfo");
}

void VTDataTransformationInfo::Dump() {
    VTTraceF(">>VTDataTransformationInfo");
    VTTraceF("  m_iID:          %d", m_iID);
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
}

VTDataResultSectionInfo::VTDataResultSectionInfo() : m_iID(-1) { SetClassTag("VTDataResultSectionInfo"); }

void VTDataResultSectionInfo::Dump() {
    VTTraceF(">>VTDataResultSectionInfo");
    VTTraceF("  m_iID:          %d", m_iID);
    VTTraceF("  m_sName:        %s", m_sName.GetStr());
}

VTDataElementPropertyInfo::VTDataElementPropertyInfo() { SetClassTag("VTDataElementPropertyInfo"); }

// ---------------------------------------------------------------------------
// VTDatabaseMetaData
// ---------------------------------------------------------------------------

VTDatabaseMetaData::VTDatabaseMetaData(VTDatabase* database)
    : m_pDatabase(database), m_iStateQuantityKind(1), m_iPrecomputedItems(0) {
    SetClassTag("VTDatabaseMetaData");
}

// Clear deletes the records through their arrays, so they go with the metadata object.
VTDatabaseMetaData::~VTDatabaseMetaData() { Clear(); }

void VTDatabaseMetaData::Clear() {
    m_apFEMModelInfo.SetSize(0);
    m_apStateInfo.SetSize(0);
    m_apFEMGeometryInfo.SetSize(0);
    m_apScalarInfo.SetSize(0);
    m_apVectorInfo.SetSize(0);
    m_apDisplacementInfo.SetSize(0);
    m_apVisibilityResultInfo.SetSize(0);
    m_apTensorInfo.SetSize(0);
    m_apElementResultInfo.SetSize(0);
    m_apTransformationInfo.SetSize(0);
    m_apSetInfo.SetSize(0);
    m_apResultSectionInfo.SetSize(0);
    m_apElementPropertyInfo.SetSize(0);
}

namespace {

// Clears the list, then adds the ID of every record that the filter lets
// through, without repetition.
template <class A, class Filter>
void CollectIDs(const A& records, VTIntArray& ids, Filter keep) {
    // Freeing first means the output holds only this call's IDs. AddUnique keeps the first
    // occurrence in record order, so records with IDs 4, 2, 4 give {4, 2}.
    ids.Free();
    for (int i = 0; i < records.GetNumItems(); ++i) {
        const auto* info = records.GetAt(i);
        if (info && keep(*info)) ids.AddUnique(info->m_iID);
    }
}

}  // namespace

void VTDatabaseMetaData::GetModelIDs(VTIntArray& ids) const {
    // Every non-null model record counts, whatever its read flag.
    CollectIDs(m_apFEMModelInfo, ids, [](const VTDataFEMModelInfo&) { return true; });
}

void VTDatabaseMetaData::GetDisplacementIDs(VTIntArray& ids) const {
    // Group entries are headings of the result tree and carry no loadable displacement, so they
    // are left out.
    CollectIDs(m_apDisplacementInfo, ids, [](const VTDataResultInfo& info) { return !info.m_bGroup; });
}

void VTDatabaseMetaData::GetTransformationIDs(VTIntArray& ids) const {
    CollectIDs(m_apTransformationInfo, ids, [](const VTDataTransformationInfo&) { return true; });
}

void VTDatabaseMetaData::GetSetIDs(VTIntArray& ids) const {
    ids.Free();
    const int n = m_apSetInfo.GetNumItems(false);
    // The list stays empty when there are no set records or the allocation fails.
    if (n == 0 || !ids.Alloc(n, -1, true)) return;
    int k = 0;
    // IDs are written by index rather than through AddUnique, so a repeated set ID appears as
    // often as its records do. Null records are skipped without advancing k.
    for (int i = 0; i < m_apSetInfo.GetNumItems(); ++i)
        if (const VTDataSetInfo* info = m_apSetInfo.GetAt(i)) ids[k++] = info->m_iID;
}

void VTDatabaseMetaData::GetResultIDPairs(const VTDataResultInfoINPArray& infos, VTResultIDArray& ids) {
    // Freeing first means the output holds only this call's pairs. The same helper serves the
    // scalar and the vector lists.
    ids.Free();
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        const VTDataResultInfo* info = infos.GetAt(i);
        if (!info || info->m_bGroup) continue;
        // Each non-group info adds one pair per section, or a single pair with section -1 when it
        // lists none. For info 5 with sections {1, 2} and info 6 without sections, the result is
        // (5,1), (5,2), (6,-1). AddUnique drops a pair that an earlier info already added.
        const int numSections = info->m_aiSectionIDs.GetNumItems();
        if (numSections == 0) {
            ids.AddUnique(VTResultID(info->m_iID, -1));
            continue;
        }
        for (int s = 0; s < numSections; ++s) ids.AddUnique(VTResultID(info->m_iID, info->m_aiSectionIDs[s]));
    }
}

void VTDatabaseMetaData::GetScalarResultIDs(VTResultIDArray& ids) const { GetResultIDPairs(m_apScalarInfo, ids); }

void VTDatabaseMetaData::GetVectorResultIDs(VTResultIDArray& ids) const { GetResultIDPairs(m_apVectorInfo, ids); }

VTDataFEMPartInfo* VTDatabaseMetaData::FindFEMPartInfo(int geometryID, int partID) const {
    // Geometry infos are tried in array order, and the first covering info that holds the part
    // wins. A covering info that lacks the part does not end the search. An info with an empty ID
    // list covers every geometry, so it can answer for any geometry ID.
    for (int i = 0; i < m_apFEMGeometryInfo.GetNumItems(); ++i) {
        const VTDataFEMGeometryInfo* geometry = m_apFEMGeometryInfo.GetAt(i);
        if (!geometry || !geometry->ContainsID(geometryID)) continue;
        if (VTDataFEMPartInfo* part = geometry->m_apPartInfo.FindByID(partID)) return part;
    }
    return nullptr;
}

void VTDatabaseMetaData::Dump() {
    VTTraceF(">>VTDatabaseMetaData");
    VTTraceF(">>------------------------------------");
    // Each heading begins with line breaks so that the sections stand apart in the trace. Null
    // records in any array are skipped by DumpRecords.
    DumpRecords("\n#### Dumping m_apFEMModelInfo", m_apFEMModelInfo);
    DumpRecords("\n\n#### Dumping m_apStateInfo", m_apStateInfo);
    DumpRecords("\n\n#### Dumping m_apFEMGeometryInfo", m_apFEMGeometryInfo);
    DumpRecords("\n\n#### Dumping m_apScalarInfo", m_apScalarInfo);
    DumpRecords("\n\n#### Dumping m_apVectorInfo", m_apVectorInfo);
    DumpRecords("\n\n#### Dumping m_apDisplacementInfo", m_apDisplacementInfo);
    DumpRecords("\n\n#### Dumping m_apTransformationInfo", m_apTransformationInfo);
    DumpRecords("\n\n#### Dumping m_apVisibilityResultInfo", m_apVisibilityResultInfo);
    DumpRecords("\n\n#### Dumping m_apTensorInfo", m_apTensorInfo);
    DumpRecords("\n\n#### Dumping m_apElementResultInfo", m_apElementResultInfo);
    DumpRecords("\n\n#### Dumping m_apSetInfo", m_apSetInfo);
    DumpRecords("\n\n#### Dumping m_apResultSectionInfo", m_apResultSectionInfo);
    DumpRecords("\n\n#### Dumping m_apElementPropertyInfo", m_apElementPropertyInfo);
}
