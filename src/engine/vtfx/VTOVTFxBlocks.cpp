// VTFxBlock: entry name, descriptor writing and opening; the block factory;
// the word tables of result types, mappings, components, state reference
// types, precomputed item types and cross-section types.
#include "VTOVTFxBlocks.h"

#include <new>

#include "VTOVTFxAccess.h"

namespace {

// Every error recorded in this file names "VTOVTFxBlocks" as its source, along with the function
// and line passed in.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxBlocks", function, line); }

// As a macro, __LINE__ expands at the call site, so the recorded line is the line of the SetError
// call and not this one.
#define VT_LOC(function) Location(function, __LINE__)

// A word table: words[i] stands for code first + i.
struct WordTable {
    // The table does not own the words; they point at the static arrays below.
    const char* const* words;
    // This must equal the length of the array, because WordOf's bounds check trusts it.
    int count;
    // This is the code of words[0]. The mapping table starts at 1 and every other table starts at
    // 0.
    int first;
};

// The code is shifted by first, and an index outside 0 .. count - 1 yields otherWord. Example: in
// the mapping table (first 1), code 3 gives i = 2, "Surface"; code 0 gives i = -1, "Unknown".
VTString WordOf(const WordTable& table, int code, const char* otherWord) {
    const int i = code - table.first;
    return VTString(i >= 0 && i < table.count ? table.words[i] : otherWord);
}

// Whole-word comparison of the upper-cased text with the upper-cased words.
int CodeOf(const WordTable& table, const VTString& text, int otherCode) {
    // The match ignores case, so "node" gives 1 in the mapping table. Surrounding blanks are not
    // removed here; only GetTypeFromText trims its text first.
    const VTString upper = text.Upper();
    for (int i = 0; i < table.count; ++i) {
        // The scan returns the code of the first word that matches.
        if (upper.Compare(VTString(table.words[i]).Upper()) == 0) return table.first + i;
    }
    // Each caller picks its own fallback; some pick a code that the matching WordOf turns back
    // into "Unknown".
    return otherCode;
}

const char* const kResultTypes[] = {"Scalar", "Vector", "Displacement", "Visibility", "Tensor", "Element"};
const WordTable kResultTypeTable = {kResultTypes, 6, 0};

const char* const kMappings[] = {"Node", "Element", "ElementNode", "Surface", "SurfaceNode", "Polygon", "PolygonNode"};
const WordTable kMappingTable = {kMappings, 7, 1};

const char* const kComponents[] = {
    "None",          "X Component",   "Y Component",   "Z Component",          "Magnitude",
    "XX Component",  "YY Component",  "ZZ Component",  "XY Component",         "YZ Component",
    "ZX Component",  "Von Mises",     "1st Principal", "2nd Principal",        "3rd Principal",
    "1st Principal Vector", "2nd Principal Vector", "3rd Principal Vector", "Displacement Vector"};
// There are 19 words, so the codes run 0 .. 18.
const WordTable kComponentTable = {kComponents, 19, 0};

// The read table lacks "Other", so GetRefTypeFromText turns any unmatched text into 3. That is the
// code "Other" has in the written table, so code 3 writes as "Other" and reads back as 3.
const char* const kRefTypesRead[] = {"Time", "Frequency", "LoadCase"};
const WordTable kRefTypeReadTable = {kRefTypesRead, 3, 0};
const char* const kRefTypesWritten[] = {"Time", "Frequency", "LoadCase", "Other"};
const WordTable kRefTypeWrittenTable = {kRefTypesWritten, 4, 0};

const char* const kItemTypes[] = {"Cutplane", "IsoSurface", "IsoVolume", "CutSurface", "ParticleTrace"};
const WordTable kItemTypeTable = {kItemTypes, 5, 0};

const char* const kCrossSectionTypes[] = {"IORH", "PIPE", "BOX", "CYLINDER", "L", "CHANNEL", "BAR", "UNSYMMETRIC_I",
                                          "CONE"};
// The codes run 0 .. 8.
const WordTable kCrossSectionTable = {kCrossSectionTypes, 9, 0};

}  // namespace

// ---------------------------------------------------------------------------
// VTFxBlock

VTFxBlock::VTFxBlock(VTFxDatabase* database, int id)
    : m_iID(id),
      m_iBlockType(VTFX_INVALID_BLOCK_TYPE),
      m_pDatabase(database),
      m_bDataLoaded(false),
      m_bMetaDataRead(false) {
    // The block type starts as VTFX_INVALID_BLOCK_TYPE until a derived class calls SetBlockType.
    SetClassTag("VTFxBlock");
}

VTFxBlock::~VTFxBlock() = default;

// The type chosen here names the entry, the descriptor's root element and the root that
// GetRootElement expects.
void VTFxBlock::SetBlockType(int type, const char* classTag) {
    m_iBlockType = type;
    SetClassTag(classTag);
}

// The base reads nothing and only marks the metadata as read; the result, transformation-results
// and set blocks override it.
bool VTFxBlock::ReadMetaData() {
    m_bMetaDataRead = true;
    return true;
}

VTString VTFxBlock::GetEntryName() const {
    const VTString type = VTFxDatabase::GetBlockTypeName(m_iBlockType);
    // %.4d pads the ID to at least four digits. ID 7 gives T<sep>T0007, and ID 12345 keeps all
    // five digits, where T is the type name.
    return VTStringFormat("%s%c%s%.4d", type.GetStr(), VTZipArchive::GetPathSeparator(), type.GetStr(), m_iID);
}

bool VTFxBlock::WriteBlockXml(TiXmlDocument* document) {
    const char* function = "VTFxBlock::WriteBlockXml()";
    if (!m_pDatabase) return SetError(VT_LOC(function), 1004, "Block has no database");
    if (!m_pDatabase->WriteBlock(VTFxDatabase::GetBlockTypeName(m_iBlockType), m_iID, GetEntryName() + ".xml",
                                 document, true)) {
        // The database's error is taken over with an empty message.
        return SetErrorFromCode(VT_LOC(function), *m_pDatabase, "%s", "");
    }
    return true;
}

// The checks run in order: database and archive present, file read, root named by the type, root
// ID equal to m_iID. The file name must have been set before the call.
TiXmlElement* VTFxBlock::GetRootElement(TiXmlDocument* document) {
    const char* function = "VTFxBlock::GetRootElement()";
    if (!m_pDatabase || !m_pDatabase->GetArchive()) {
        SetError(VT_LOC(function), 1004, "Block has no database");
        return nullptr;
    }
    if (!m_pDatabase->ReadXmlFile(m_fileName, document)) {
        // On a read failure the archive's error is copied, not the database's as in WriteBlockXml.
        SetErrorFromCode(VT_LOC(function), *m_pDatabase->GetArchive(), "%s", "");
        return nullptr;
    }
    const VTString type = VTFxDatabase::GetBlockTypeName(m_iBlockType);
    TiXmlElement* root = VTXmlElement::FindFirstChild(document, type);
    if (!root) {
        // A root missing from the document and an ID mismatch both record 1251.
        SetError(VT_LOC(function), 1251, "Illegal root element in %s block Xml '%s'", type.GetStr(),
                 m_fileName.GetStr());
        return nullptr;
    }
    const int id = VTXmlElement::GetID(root);
    if (id != m_iID) {
        SetError(VT_LOC(function), 1251, "%s block ID %d in '%s' does not match ID %d in Database-TOC", type.GetStr(),
                 id, m_fileName.GetStr(), m_iID);
        return nullptr;
    }
    return root;
}

TiXmlElement* VTFxBlock::CreateRootElement(TiXmlDocument* document, const char* function) {
    if (!m_pDatabase) {
        SetError(VT_LOC(function), 1004, "Block has no database");
        return nullptr;
    }
    // The root carries the type name, the block's ID and the VTFx namespace.
    TiXmlElement* root = VTXmlElement::CreateChildElement(document, VTFxDatabase::GetBlockTypeName(m_iBlockType), m_iID,
                                                          VTFX_NAMESPACE_URI);
    // A null root is treated as running out of memory.
    if (!root) SetAllocError(VT_LOC(function));
    return root;
}

bool VTFxBlock::WriteDescriptor(TiXmlDocument* document, const char* function) {
    if (WriteBlockXml(document)) return true;
    // Code 1106 is chained over whatever error WriteBlockXml recorded.
    return SetErrorChained(VT_LOC(function), 1106, "%s", "");
}

// The line is passed in so the location is the caller's line. With no database, 1004 is recorded
// instead of copying an error.
bool VTFxBlock::TakeDatabaseError(const char* function, int line, const VTString& message) {
    if (!m_pDatabase) return SetError(Location(function, line), 1004, "Block has no database");
    return SetErrorFromCode(Location(function, line), *m_pDatabase, "%s", message.GetStr());
}

bool VTFxBlock::AllocFailed(const char* function, int line) { return SetAllocError(Location(function, line)); }

// ---------------------------------------------------------------------------
// Factory

VTFxBlock* VTFxCreateBlock(int type, VTFxDatabase* database, int id) {
    // With nothrow, a failed allocation returns null just like an unknown type, so a caller cannot
    // tell the two apart. VTFX_GEOMETRY_INFO gives the VTFx3 info block, and no case makes a
    // VTFxGeometryBlock_VTFx3.
    switch (type) {
    case VTFX_NODES: return new (std::nothrow) VTFxNodeBlock(database, id);
    case VTFX_INDEXED_FACE_SET: return new (std::nothrow) VTFxIndexedFaceSetBlock(database, id);
    case VTFX_ELEMENTS: return new (std::nothrow) VTFxElementBlock(database, id);
    case VTFX_GEOMETRY: return new (std::nothrow) VTFxGeometryBlock(database, id);
    case VTFX_RESULT_VALUES: return new (std::nothrow) VTFxResultValuesBlock(database, id);
    case VTFX_RESULTS: return new (std::nothrow) VTFxResultBlock(database, id);
    case VTFX_CROSS_SECTIONS: return new (std::nothrow) VTFxCrossSectionsBlock(database, id);
    case VTFX_STATE_INFO: return new (std::nothrow) VTFxStateInfoBlock(database, id);
    case VTFX_SET: return new (std::nothrow) VTFxSetBlock(database, id);
    case VTFX_PLOT2D: return new (std::nothrow) VTFx2DPlotDataBlock(database, id);
    case VTFX_TRANSFORMATION_RESULT_VALUES: return new (std::nothrow) VTFxTransformationResultValuesBlock(database, id);
    case VTFX_TRANSFORMATION_RESULTS: return new (std::nothrow) VTFxTransformationResultsBlock(database, id);
    case VTFX_PRECOMPUTED_ITEM: return new (std::nothrow) VTFxPrecomputedItemBlock(database, id);
    case VTFX_POSITION_RESULT_VALUES: return new (std::nothrow) VTFxPositionResultValuesBlock(database, id);
    case VTFX_GEOMETRY_INFO: return new (std::nothrow) VTFxGeometryInfoBlock_VTFx3(database, id);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Word tables

VTString VTFxResultTypeText(int type) { return WordOf(kResultTypeTable, type, "Unknown"); }
// The fallback 0 is the code of "Scalar", so unmatched text reads as a scalar result.
int VTFxResultTypeFromText(const VTString& text) { return CodeOf(kResultTypeTable, text, 0); }

VTString VTFxResultMappingText(int mapping) { return WordOf(kMappingTable, mapping, "Unknown"); }
// The fallback 99 lies outside 1 .. 7, so it writes back as "Unknown".
int VTFxResultMappingFromText(const VTString& text) { return CodeOf(kMappingTable, text, 99); }

VTString VTFxResultComponentText(int component) { return WordOf(kComponentTable, component, "Unknown"); }
// The fallback 99 lies beyond 0 .. 18, so it writes back as "Unknown".
int VTFxResultComponentFromText(const VTString& text) { return CodeOf(kComponentTable, text, 99); }

VTString VTFxStateInfoBlock::GetRefTypeText(int type) { return WordOf(kRefTypeWrittenTable, type, "Unknown"); }
int VTFxStateInfoBlock::GetRefTypeFromText(const VTString& text) { return CodeOf(kRefTypeReadTable, text, 3); }

VTString VTFxPrecomputedItemBlock::GetItemTypeText(int type) { return WordOf(kItemTypeTable, type, "Unknown"); }
// The fallback 5 is one past the last item code, so it writes back as "Unknown".
int VTFxPrecomputedItemBlock::GetItemTypeFromText(const VTString& text) { return CodeOf(kItemTypeTable, text, 5); }

VTString VTFxCrossSectionsBlock::GetTypeText(int type) { return WordOf(kCrossSectionTable, type, "UNKNOWN"); }
int VTFxCrossSectionsBlock::GetTypeFromText(const VTString& text) {
    // Only cross-section text is trimmed before matching. The fallback -999 also lies outside 0 ..
    // 8, so it writes back as "UNKNOWN".
    return CodeOf(kCrossSectionTable, text.Trimmed(), -999);
}
