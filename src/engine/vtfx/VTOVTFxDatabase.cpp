// VTFxDatabase: creating a database folder, its table of contents, data
// entries in the binary and the text form, parsing a folder into blocks;
// VTFxBlockDB, the block registry.
#include "VTOVTFxDatabase.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <tinyxml.h>

#include "VTOProgress.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxXml.h"

// Block type names, one row per type. GetBlockTypeName indexes this table by type while
// GetBlockTypeFromName returns the row's iCode, so each row's iCode must equal its position (0 to
// 18) for the two look-ups to agree.
const VTFxBlockTypeTable VTFX_BLOCK_TYPES[VTFX_NUM_BLOCK_TYPES] = {
    {0, "Nodes"},         {1, "IndexedFaceSet"},  {2, "Elements"},
    {3, "Geometry"},      {4, "ResultValues"},    {5, "Results"},
    {6, "Texture"},       {7, "User"},            {8, "CrossSections"},
    {9, "Directions"},    {10, "StateInfo"},      {11, "Set"},
    {12, "Plot2D"},       {13, "PerElementProperties"}, {14, "TransformationResultValues"},
    {15, "TransformationResults"}, {16, "PrecomputedItem"}, {17, "PositionResultValues"},
    {18, "GeometryInfo"}};

namespace {

// Builds the error location tag for this source, so errors from here report the unit, the function
// and the line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxDatabase", function, line); }

// A macro rather than a function so that __LINE__ is the line where VT_LOC is written, not a line
// inside a helper.
#define VT_LOC(function) Location(function, __LINE__)

const char* const kTOCName = "Database-TOC.xml";
// Upper bound on ints per text line. WriteDataInt rejects larger counts, and ReadTextData takes at
// most this many values from a line.
const int kMaxIntsPerLine = 20;

// Bounds check used before any m_lists[type] or VTFX_BLOCK_TYPES[type] access; type must lie in 0
// to VTFX_NUM_BLOCK_TYPES-1.
bool ValidType(int type) { return type >= 0 && type < VTFX_NUM_BLOCK_TYPES; }

// Bytes per item of a binary entry and floats per item of a text line.
int ItemBytes(int kind) { return kind == 0 || kind == 1 ? 4 : (kind == 2 ? 12 : 24); }

// Kind word for messages. The kind must be 0 to 3 in the order int, float, vector, tensor, the
// same order ItemBytes and the message tables here use.
const char* KindWord(int kind) {
    static const char* const words[] = {"int", "float", "vector", "tensor"};
    return words[kind];
}

// Number of items an array of the kind holds.
int ItemsIn(const VTArray& values, int kind) {
    // Tensors are stored as flat floats, six per item, so 60 floats count as 10 tensors. The other
    // kinds count one array element per item.
    return kind == 3 ? values.GetNumItems() / 6 : values.GetNumItems();
}

// The ending of an entry name upper-cased (".TXT"); empty without one.
VTString UpperEnding(const VTString& name) {
    // The backward search finds the last dot. A backslash after it means the dot belongs to a
    // folder name, so "a.b\\c" has no ending. "Nodes.txt" gives ".TXT".
    const int dot = name.FindChar('.', -1, false);
    if (dot < 0) return VTString();
    const int separator = name.FindChar('\\', -1, false);
    if (separator > dot) return VTString();
    return name.Mid(dot).Upper();
}

// Reads up to `count` floats from the text; the number read.
int ScanFloats(const char* text, float* values, int count) {
    // strtof skips leading whitespace and stops at the first text that is not a number. With "1 2
    // x" and count 3, two values are stored and 2 is returned, which callers treat as a failed
    // line.
    const char* position = text;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const float value = std::strtof(position, &end);
        if (end == position) return i;
        values[i] = value;
        position = end;
    }
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTFxBlockDB

VTFxBlockDB::VTFxBlockDB() { SetClassTag("VTFxBlockDB"); }

// The lists are cleared on destruction, so the blocks are let go with the registry.
VTFxBlockDB::~VTFxBlockDB() { RemoveAll(); }

void VTFxBlockDB::RemoveAll() {
    for (auto& list : m_lists) list.Clear();
}

// Returns 0 for an unknown type instead of failing, so callers may loop over any type value.
int VTFxBlockDB::GetNumBlocks(int type) const { return ValidType(type) ? m_lists[type].GetNumItems() : 0; }

// Returns null for a bad type or an index out of range. GetBlock relies on this when
// FindBlockIndex gives -1.
VTFxBlock* VTFxBlockDB::GetBlockAt(int type, int index) const {
    if (!ValidType(type) || index < 0 || index >= m_lists[type].GetNumItems()) return nullptr;
    return m_lists[type][index];
}

// Each list is kept sorted by ascending, unique ID. This returns the lower-bound slot for a new
// ID, or -1 when the ID is already present or the type is invalid. With IDs 2,5,9 and id 6: the
// middle 5 is below 6 so low becomes 2, then 9 is above 6 so high becomes 1, and slot 2 is
// returned.
int VTFxBlockDB::GetInsertPosition(int type, int id) const {
    if (!ValidType(type)) return -1;
    const BlockList& list = m_lists[type];
    const int n = list.GetNumItems();
    if (n == 0) return 0;
    // These checks put IDs past either end of the list in place without a search, which helps the
    // common case of adding IDs in rising order.
    if (id > list[n - 1]->GetID()) return n;
    if (id < list[0]->GetID()) return 0;
    int low = 0;
    int high = n - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int value = list[middle]->GetID();
        // A duplicate ID yields -1. AddBlock reads this as "replace or ignore", never as an
        // insert.
        if (value == id) return -1;
        if (value < id) low = middle + 1;
        else high = middle - 1;
    }
    return low;
}

// Finds the list index of an ID, or -1 if absent. Negative IDs are rejected up front, since IDs
// read from files are checked to be at least 0.
int VTFxBlockDB::FindBlockIndex(int type, int id) const {
    if (!ValidType(type) || id < 0) return -1;
    const BlockList& list = m_lists[type];
    const int n = list.GetNumItems();
    if (n == 0) return -1;
    // These fast paths cover IDs numbered densely from 0 or from 1. With IDs 1,2,3 and id 2,
    // list[2] holds 3, so the second probe finds list[1] and returns 1 without a search.
    if (id < n && list[id]->GetID() == id) return id;
    if (id - 1 >= 0 && id - 1 < n && list[id - 1]->GetID() == id) return id - 1;
    int low = 0;
    int high = n - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int value = list[middle]->GetID();
        if (value == id) return middle;
        if (value < id) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

// Registers a block in its type's list at its ID's sorted slot and returns true on insert.
// replaced is set when a different block with the same ID was removed first.
bool VTFxBlockDB::AddBlock(VTFxBlock* block, bool* replaced) {
    if (replaced) *replaced = false;
    if (!block || !ValidType(block->GetBlockType())) return false;
    const int type = block->GetBlockType();
    const int id = block->GetID();
    // The caller's block may be its only reference: hold one while the old
    // block of the same ID leaves.
    VTRefCountClass::AddRef(block);
    int position = GetInsertPosition(type, id);
    // -1 here means the ID is already listed, since the type was validated above.
    if (position < 0) {
        const int index = FindBlockIndex(type, id);
        // The very same block is already registered: nothing changes and true is returned.
        if (index < 0 || m_lists[type][index] == block) {
            VTRefCountClass::Release(block);
            return index >= 0;
        }
        m_lists[type].RemoveAt(index);
        if (replaced) *replaced = true;
        // The slot is computed again after the removal, because the old index is no longer valid.
        position = GetInsertPosition(type, id);
    }
    const bool inserted = position >= 0 && m_lists[type].InsertAt(position, block);
    VTRefCountClass::Release(block);
    return inserted;
}

// ---------------------------------------------------------------------------
// VTFxDatabase: construction, names and types

VTFxDatabase::VTFxDatabase(VTFxAccess* archive) : m_pArchive(archive) { SetClassTag("VTFxDatabase"); }

// The database owns both the registry and the TOC document and deletes them here.
VTFxDatabase::~VTFxDatabase() {
    delete m_pBlockDB;
    delete m_pTOC;
}

VTString VTFxDatabase::GetBlockTypeName(int type) {
    // The lookup goes by position, which relies on the table's iCode order.
    return ValidType(type) ? VTString(VTFX_BLOCK_TYPES[type].pszName) : VTString("INVALID_BLOCK");
}

int VTFxDatabase::GetBlockTypeFromName(const char* name) {
    // A null or unknown name maps to VTFX_INVALID_BLOCK_TYPE. Parse callers test for that value
    // rather than range-checking.
    if (!name) return VTFX_INVALID_BLOCK_TYPE;
    for (const auto& row : VTFX_BLOCK_TYPES) {
        if (std::strcmp(row.pszName, name) == 0) return row.iCode;
    }
    return VTFX_INVALID_BLOCK_TYPE;
}

// Every name from a file (data names, folder, block entry names) passes this check before it is
// joined into an archive path.
bool VTFxDatabase::IsValidEntryName(const VTString& name) { return VTZipArchive::IsSafeEntryName(name); }

VTString VTFxDatabase::GetEntryPath(const VTString& name) const {
    // Entry names are relative to the database folder. For folder "Database007" and name "x.dat"
    // the path is "Database007", the separator, then "x.dat". With no folder set the name is used
    // as given.
    if (m_folder.IsEmpty()) return name;
    return m_folder + VTZipArchive::GetPathSeparator() + name;
}

VTString VTFxDatabase::GetDataFileName(const VTString& name) const {
    // The extension follows the current write mode. AddFile records names through this too, so the
    // mode must not change between writing an entry and listing it.
    return name + (m_bWriteASCII ? ".txt" : ".dat");
}

// Formats the caller's message and records it as this object's error. When an archive exists, its
// error code is taken along with the message. Callers return the result directly as their failure
// value.
bool VTFxDatabase::TakeArchiveError(const char* function, int line, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    VTString message;
    message.FormatV(fmt, args);
    va_end(args);
    if (!m_pArchive) return SetErrorText(Location(function, line), 1004, message);
    return SetErrorFromCode(Location(function, line), *m_pArchive, "%s", message.GetStr());
}

// ---------------------------------------------------------------------------
// Creating and writing

bool VTFxDatabase::Create(const VTString& name, int id, const VTString& sourceName) {
    const char* function = "VTFxDatabase::Create()";
    // Create fails if the ID is in use, then sets the name, ID and folder, registers a database
    // XML with the archive, and starts an empty TOC.
    if (!m_pArchive) return SetError(VT_LOC(function), 1004, "No archive");
    VTFxDatabaseInfo info;
    if (m_pArchive->GetDatabaseByID(id, &info)) {
        return SetError(VT_LOC(function), 1007, "Database with ID=%d already exists", id);
    }
    // Clears any error state the unsuccessful lookup may have left on the archive, so that later
    // archive errors are reported on their own.
    m_pArchive->ClearError();
    m_name = name;
    m_sourceName = sourceName;
    m_iID = id;
    // Folder names take the ID padded to three digits: 7 gives "Database007" and 1234 gives
    // "Database1234".
    m_folder = VTStringFormat("Database%.3d", id);

    VTXmlDocument document(true);
    VTXmlElement* root = VTXmlElement::CreateChildElement(&document, "Database", id, VTFX_NAMESPACE_URI);
    if (!root) return SetAllocError(VT_LOC(function));
    VTXmlElement::SetAttribute(root, "Name", m_name);
    VTXmlElement::SetAttribute(root, "Folder", m_folder);
    VTXmlElement::SetAttribute(root, "SourceName", m_sourceName);
    // The database element goes to the archive before the TOC is created, and CreateTOC reads
    // m_iID, which was set above.
    if (!m_pArchive->AddDatabase(&document, false)) return TakeArchiveError(function, __LINE__, "%s", "");
    return CreateTOC();
}

bool VTFxDatabase::CreateTOC() {
    // Any earlier TOC is discarded. The new one holds only a DatabaseTOC root tagged with this
    // database's ID.
    delete m_pTOC;
    m_pTOC = new (std::nothrow) VTFxXmlDocument(true);
    if (!m_pTOC) return SetAllocError(VT_LOC("VTFxDatabase::CreateTOC()"));
    if (!VTXmlElement::CreateChildElement(m_pTOC, "DatabaseTOC", -1, VTFX_NAMESPACE_URI)) {
        return SetAllocError(VT_LOC("VTFxDatabase::CreateTOC()"));
    }
    VTXmlElement::SetAttribute(VTXmlElement::FirstChildElement(m_pTOC), "DatabaseID", m_iID);
    return true;
}

bool VTFxDatabase::ListInTOC(const VTString& typeName, int id, const VTString& entryName, const char* function) {
    // Adds one element to the TOC, named by the block type and carrying the block's ID and entry
    // name. Parsing and writing both keep the listing this way.
    TiXmlElement* root = VTXmlElement::FindFirstChild(m_pTOC, "DatabaseTOC");
    // Without a DatabaseTOC root there is nothing to list in, and the call succeeds.
    if (!root) return true;
    VTXmlElement* child = VTXmlElement::CreateChildElement(root, typeName, id, VTString());
    if (!child) return SetAllocError(VT_LOC(function));
    VTXmlElement::SetAttribute(child, "File", entryName);
    return true;
}

bool VTFxDatabase::WriteBlock(const VTString& typeName, int blockID, const VTString& entryName,
                              TiXmlDocument* document, bool overwrite) {
    const char* function = "VTFxDatabase::WriteBlock()";
    // The block is listed in the TOC only after its XML was written, so the TOC never names an
    // entry that failed to write.
    if (!WriteXmlFile(entryName, document, overwrite)) {
        return TakeArchiveError(function, __LINE__, "Error writing block xml file (type '%s' ID %d)",
                                typeName.GetStr(), blockID);
    }
    return ListInTOC(typeName, blockID, entryName, function);
}

bool VTFxDatabase::WriteTOC() {
    // The TOC entry is written with overwrite on, so calling this again replaces the earlier
    // listing with the current one.
    if (!m_pTOC) return false;
    if (!m_pArchive || !m_pArchive->WriteXmlFile(GetEntryPath(kTOCName), m_pTOC, true)) {
        if (!m_pArchive) return SetError(VT_LOC("VTFxDatabase::WriteTOC()"), 1106, "Cannot write Database TOC to archive");
        return SetErrorFrom(VT_LOC("VTFxDatabase::WriteTOC()"), *m_pArchive, 1106, "Cannot write Database TOC to archive");
    }
    return true;
}

bool VTFxDatabase::WriteXmlFile(const VTString& name, TiXmlDocument* document, bool overwrite) {
    if (!m_pArchive) return false;
    return m_pArchive->WriteXmlFile(GetEntryPath(name), document, overwrite);
}

bool VTFxDatabase::WriteDataInt(const VTString& name, const VTIntArray& values, int itemsPerLine) {
    // The limit matches kMaxIntsPerLine, which is also the most the text reader takes from a line.
    if (itemsPerLine > kMaxIntsPerLine) {
        return SetError(VT_LOC("VTFxDatabase::WriteDataInt()"), 1004,
                        "Max number of items per line is 20, %d were requested", itemsPerLine);
    }
    return WriteDataEntry(name, DATA_INT, values, itemsPerLine, "VTFxDatabase::WriteDataInt()");
}

bool VTFxDatabase::WriteDataFloat(const VTString& name, const VTFloatArray& values) {
    return WriteDataEntry(name, DATA_FLOAT, values, 0, "VTFxDatabase::WriteDataFloat()");
}

bool VTFxDatabase::WriteDataVector(const VTString& name, const VTVectorArray& values) {
    return WriteDataEntry(name, DATA_VECTOR, values, 0, "VTFxDatabase::WriteDataVector()");
}

bool VTFxDatabase::WriteDataTensor(const VTString& name, const VTFloatArray& values) {
    return WriteDataEntry(name, DATA_TENSOR, values, 0, "VTFxDatabase::WriteDataTensor()");
}

bool VTFxDatabase::WriteDataEntry(const VTString& name, DataKind kind, const VTArray& values, int itemsPerLine,
                                  const char* function) {
    static const char* const binaryFailed[] = {"Could not write new file for binary int data.",
                                               "Error writing binary float data", "Error writing binary vector data",
                                               "Error writing binary tensor data"};
    // Dispatches on the write mode. Binary entries go to the archive's typed writers, and tensors,
    // being flat floats, go through the float writer. The failure messages are indexed by kind.
    if (!m_pArchive) return SetError(VT_LOC(function), 1004, "No archive");
    if (m_bWriteASCII) return WriteTextLines(name, kind, values, itemsPerLine, function);
    // The folder and the extension are added here, so callers pass the bare data name.
    const VTString path = GetEntryPath(GetDataFileName(name));
    bool written;
    if (kind == DATA_INT) written = m_pArchive->WriteDataInt(path, static_cast<const VTIntArray&>(values));
    else if (kind == DATA_VECTOR) written = m_pArchive->WriteDataVector(path, static_cast<const VTVectorArray&>(values));
    else written = m_pArchive->WriteDataFloat(path, static_cast<const VTFloatArray&>(values));
    if (!written) return TakeArchiveError(function, __LINE__, "%s", binaryFailed[kind]);
    return true;
}

bool VTFxDatabase::WriteTextLines(const VTString& name, DataKind kind, const VTArray& values, int itemsPerLine,
                                  const char* function) {
    static const char* const openFailed[] = {
        "Could not open new file for ASCII int data.", "Could not open new file for ASCII float data.",
        "Could not open new file for ASCII vector data.", "Could not open new file for ASCII tensor data."};
    static const char* const writeFailed[] = {"Could not write new file for ASCII int data.",
                                              "Error writing ASCII float value", "Error writing ASCII vector value",
                                              "Error writing ASCII tensor value"};
    // Text output writes one line per item: ints one or itemsPerLine to a line, floats one value,
    // vectors three, tensors six, with "UNDEF" for any item holding an undefined component.
    if (!m_pArchive->OpenNewFile(GetEntryPath(GetDataFileName(name)))) {
        return TakeArchiveError(function, __LINE__, "%s", openFailed[kind]);
    }
    // n counts items, not floats, so each tensor pass moves i by one and reads six floats from
    // offset i*6.
    const int n = ItemsIn(values, kind);
    VTString line;
    bool written = true;
    for (int i = 0; i < n && written;) {
        line = VTString();
        if (kind == DATA_INT) {
            const int* ints = static_cast<const VTIntArray&>(values).GetData();
            // Full lines are written while enough ints remain, then the rest go one per line. With
            // 7 ints and itemsPerLine 3 the lines are "a b c ", "d e f ", then "g".
            if (itemsPerLine <= 1 || n - i < itemsPerLine) {
                line.Format("%d\n", ints[i++]);
            } else {
                for (int k = 0; k < itemsPerLine; ++k) line += VTStringFormat("%d ", ints[i++]);
                line += "\n";
            }
        } else if (kind == DATA_VECTOR) {
            const VTVector& v = static_cast<const VTVectorArray&>(values)[i++];
            // If any component of a vector is undefined, the whole vector is written as "UNDEF",
            // which the reader turns back into three undefined values.
            if (VTValueRules::IsUndefined(v.x) || VTValueRules::IsUndefined(v.y) || VTValueRules::IsUndefined(v.z)) {
                line = "UNDEF\n";
            } else {
                line.Format("%g %g %g\n", v.x, v.y, v.z);
            }
        } else {
            const int k = kind == DATA_TENSOR ? 6 : 1;
            const float* f = static_cast<const VTFloatArray&>(values).GetData() + std::size_t(i++) * k;
            bool undefined = false;
            // A tensor is written as "UNDEF" if any of its six floats is undefined, so defined
            // components of that item are not kept.
            for (int j = 0; j < k; ++j) undefined = undefined || VTValueRules::IsUndefined(f[j]);
            if (undefined) {
                line = "UNDEF\n";
            } else {
                for (int j = 0; j < k; ++j) line += VTStringFormat(j + 1 < k ? "%g " : "%g\n", f[j]);
            }
        }
        // The loop stops at the first failed line. The file is still closed before the error is
        // reported.
        written = m_pArchive->WriteNewFile(line);
    }
    if (!written) {
        m_pArchive->CloseNewFile();
        return TakeArchiveError(function, __LINE__, "%s", writeFailed[kind]);
    }
    if (!m_pArchive->CloseNewFile()) return TakeArchiveError(function, __LINE__, "%s", "");
    return true;
}

bool VTFxDatabase::AddFile(TiXmlElement* blockElement, const VTString& dataName, int numItems,
                           const VTString& idDataName) {
    // Adds a "File" element naming a data entry. The file name gets the extension of the current
    // write mode. IDs is written only when an ID entry name is given.
    if (!blockElement) return false;
    VTXmlElement* file = VTXmlElement::AddChildElement(blockElement, "File", VTString());
    if (!file) return SetAllocError(VT_LOC("VTFxDatabase::AddFile()"));
    VTXmlElement::SetAttribute(file, "Filename", GetDataFileName(dataName));
    VTXmlElement::SetAttribute(file, "NumItems", numItems);
    if (!idDataName.IsBlank()) VTXmlElement::SetAttribute(file, "IDs", GetDataFileName(idDataName));
    return true;
}

bool VTFxDatabase::AddFileInfo(TiXmlElement* blockElement, const VTString& childName, const VTString& dataName,
                               int numItems) {
    if (!blockElement) return false;
    VTXmlElement* file = VTXmlElement::AddChildElement(blockElement, childName, VTString());
    if (!file) return SetAllocError(VT_LOC("VTFxDatabase::AddFileInfo()"));
    VTXmlElement::SetAttribute(file, "Filename", GetDataFileName(dataName));
    VTXmlElement::SetAttribute(file, "NumItems", numItems);
    return true;
}

// ---------------------------------------------------------------------------
// Reading entries

bool VTFxDatabase::ReadXmlFile(const VTString& name, TiXmlDocument* document) {
    // Reads an XML entry relative to the database folder.
    if (!m_pArchive) return false;
    return m_pArchive->ReadXmlFile(GetEntryPath(name), document);
}

bool VTFxDatabase::ReadFileElement(const TiXmlElement* blockElement, VTString* dataName, int* numItems,
                                   VTString* idDataName) {
    // Reads the "File" element's data name and count, then its optional IDs name. A blank IDs
    // value counts as success, and a non-blank one must pass the entry-name check.
    if (!ReadFileInfo(blockElement, "File", dataName, numItems)) return false;
    if (!idDataName) return true;
    *idDataName = VTXmlElement::GetAttribute(VTXmlElement::FirstChildElement(blockElement, "File"), "IDs", VTString());
    if (idDataName->IsBlank() || IsValidEntryName(*idDataName)) return true;
    return SetError(VT_LOC("VTFxDatabase::ReadFileElement()"), 1250, "Illegal data file name '%s'",
                    idDataName->GetStr());
}

bool VTFxDatabase::ReadFileInfo(const TiXmlElement* blockElement, const VTString& childName, VTString* dataName,
                                int* numItems) {
    // A missing element or a blank Filename returns false without setting an error. An unsafe name
    // sets error 1250.
    const TiXmlElement* file = VTXmlElement::FirstChildElement(blockElement, childName);
    if (!file || !dataName) return false;
    *dataName = VTXmlElement::GetAttribute(file, "Filename", VTString());
    // A missing NumItems reads as -1, which ReadDataEntry rejects as an invalid count.
    if (numItems) *numItems = VTXmlElement::GetAttribute(file, "NumItems", -1);
    if (dataName->IsBlank()) return false;
    if (!IsValidEntryName(*dataName)) {
        return SetError(VT_LOC("VTFxDatabase::ReadFileInfo()"), 1250, "Illegal data file name '%s'", dataName->GetStr());
    }
    return true;
}

bool VTFxDatabase::ReadDataInt(const VTString& name, VTIntArray& values, int numItems) {
    return ReadDataEntry(name, DATA_INT, values, numItems, "VTFxDatabase::ReadDataInt()");
}

bool VTFxDatabase::ReadDataFloat(const VTString& name, VTFloatArray& values, int numItems) {
    return ReadDataEntry(name, DATA_FLOAT, values, numItems, "VTFxDatabase::ReadDataFloat()");
}

bool VTFxDatabase::ReadDataVector(const VTString& name, VTVectorArray& values, int numItems) {
    return ReadDataEntry(name, DATA_VECTOR, values, numItems, "VTFxDatabase::ReadDataVector()");
}

bool VTFxDatabase::ReadDataTensor(const VTString& name, VTFloatArray& values, int numItems) {
    return ReadDataEntry(name, DATA_TENSOR, values, numItems, "VTFxDatabase::ReadDataTensor()");
}

bool VTFxDatabase::ReadDataEntry(const VTString& name, DataKind kind, VTArray& values, int numItems,
                                 const char* function) {
    static const char* const binaryFailed[] = {"Could not read binary int data", "Could not read binary float data",
                                               "Could not read binary vector data", "Could not read binary tensor data"};
    const VTString path = GetEntryPath(name);
    values.Truncate(0);
    if (!m_pArchive) return SetError(VT_LOC(function), 1004, "No archive");
    if (!IsValidEntryName(name)) return SetError(VT_LOC(function), 1250, "Illegal data file name '%s'", name.GetStr());
    if (numItems < 0) {
        return SetError(VT_LOC(function), 1251, "Invalid number of items (%d) specified for '%s'", numItems,
                        path.GetStr());
    }
    if (UpperEnding(name).Compare(".TXT") == 0) return ReadTextData(path, kind, values, numItems, function);

    // Binary: the entry's size must be precisely the items' bytes before
    // anything is read.
    const std::int64_t size = m_pArchive->GetFileSize(path);
    // Binary entries hold only raw items: 4 bytes for int and float, 12 for a vector, 24 for a
    // tensor. A 240-byte tensor entry holds 10 items, while a 250-byte one is rejected as not a
    // multiple of 24.
    const std::int64_t itemBytes = ItemBytes(kind);
    // A negative size from the archive skips this pre-check, but the count is still compared after
    // reading.
    if (size >= 0 && (size % itemBytes != 0 || size / itemBytes != numItems)) {
        if (size % itemBytes != 0) {
            return SetError(VT_LOC(function), 1251, "Size of '%s' (%lld bytes) is not a multiple of the %s size (%d)",
                            path.GetStr(), static_cast<long long>(size), KindWord(kind), static_cast<int>(itemBytes));
        }
        return SetError(VT_LOC(function), 1251, "Number of specified items (%d) does not match number of items (%lld) in '%s'",
                        numItems, static_cast<long long>(size / itemBytes), path.GetStr());
    }
    bool read;
    if (kind == DATA_INT) read = m_pArchive->ReadIntData(path, &static_cast<VTIntArray&>(values));
    else if (kind == DATA_VECTOR) read = m_pArchive->ReadVector(path, &static_cast<VTVectorArray&>(values));
    else read = m_pArchive->ReadFloatData(path, &static_cast<VTFloatArray&>(values));
    if (!read) {
        // On a failed read the partial contents are dropped, so callers never see half an entry.
        values.Truncate(0);
        return TakeArchiveError(function, __LINE__, "%s", binaryFailed[kind]);
    }
    const int count = ItemsIn(values, kind);
    if (count != numItems) {
        return SetError(VT_LOC(function), 1251, "Number of specified items (%d) does not match number of items (%d) in '%s'",
                        numItems, count, path.GetStr());
    }
    return true;
}

bool VTFxDatabase::ReadTextData(const VTString& path, DataKind kind, VTArray& values, int numItems,
                                const char* function) {
    static const char* const readFailed[] = {"Could not read ASCII int data", "Could not read ASCII float data",
                                             "Could not read ASCII vector data", "Could not read ASCII tensor data"};
    // Reads the whole entry into memory, then parses it line by line. The buffer is freed with
    // std::free on every path out, including allocation failures in the loop.
    std::uint64_t size = 0;
    unsigned char* bytes = m_pArchive->ReadDataRaw(path, &size);
    // A null buffer with no archive error goes on with size 0, so the loop reads nothing and only
    // numItems 0 can match.
    if (!bytes && m_pArchive->HasError()) return TakeArchiveError(function, __LINE__, "%s", readFailed[kind]);
    // Every item takes at least one character and a separator (the last
    // line needs no line feed): a count beyond that cannot be in the entry.
    if (static_cast<std::uint64_t>(numItems) > (size + 1) / 2) {
        std::free(bytes);
        return SetError(VT_LOC(function), 1251, "Number of specified items (%d) is more than '%s' of %llu bytes can hold",
                        numItems, path.GetStr(), static_cast<unsigned long long>(size));
    }
    const int floatsPerItem = kind == DATA_TENSOR ? 6 : 1;
    // Tensors need six floats each, so numItems 400,000,000 would need 2.4e9 slots, past INT_MAX,
    // and is refused.
    if (static_cast<long long>(numItems) * floatsPerItem > INT_MAX) {
        std::free(bytes);
        return SetError(VT_LOC(function), 1251, "Number of specified items (%d) is too large for '%s'", numItems,
                        path.GetStr());
    }
    // Storage is set up for the expected count, and values are then appended at the current item
    // count.
    if (numItems > 0 && !values.Alloc(numItems * floatsPerItem)) {
        std::free(bytes);
        return SetAllocError(VT_LOC(function));
    }

    bool good = true;
    std::string line;
    const char* text = reinterpret_cast<const char*>(bytes);
    for (std::uint64_t start = 0; start < size && good;) {
        std::uint64_t end = start;
        while (end < size && text[end] != '\n') ++end;
        // Each line is scanned from its own terminated copy: no value comes
        // from the next line and no scan runs past the entry.
        line.assign(text + start, static_cast<std::size_t>(end - start));
        // The next line starts after the line feed. A final line without one ends at size, and a
        // trailing line feed does not make an extra empty line.
        start = end + 1;
        // A carriage return is dropped so that CRLF text parses like LF text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const char* l = line.c_str();
        if (kind == DATA_INT) {
            VTIntArray& ints = static_cast<VTIntArray&>(values);
            int taken = 0;
            const char* position = l;
            // Takes up to kMaxIntsPerLine ints. A value out of int range or a non-number ends the
            // line's scan, and a line giving no int at all, blank lines included, fails the read.
            while (taken < kMaxIntsPerLine) {
                char* next = nullptr;
                errno = 0;
                const long value = std::strtol(position, &next, 10);
                if (next == position || errno == ERANGE || value < INT_MIN || value > INT_MAX) break;
                if (!ints.Add(static_cast<int>(value))) {
                    std::free(bytes);
                    return SetAllocError(VT_LOC(function));
                }
                position = next;
                ++taken;
            }
            if (taken == 0) {
                good = SetError(VT_LOC(function), 1007, "Could not read integer values '%s' from file '%s'", l,
                                path.GetStr());
            }
            continue;
        }
        const int k = kind == DATA_VECTOR ? 3 : floatsPerItem;
        float item[6];
        // A line starting with 'U' is read as an undefined item, matching the "UNDEF" lines the
        // writer produces, and fills all of the item's components.
        if (l[0] == 'U') {
            for (int j = 0; j < k; ++j) item[j] = VTValueRules::UNDEFINED_VALUE;
        } else if (ScanFloats(l, item, k) != k) {
            good = SetError(VT_LOC(function), 1007, "Could not read %s value '%.*s' from file '%s'", KindWord(kind),
                            k == 1 ? 15 : 45, l, path.GetStr());
            break;
        }
        bool added;
        if (kind == DATA_VECTOR) {
            VTVectorArray& vectors = static_cast<VTVectorArray&>(values);
            // Each vector or float group is appended at the current end, so the items keep file
            // order.
            added = vectors.Set(vectors.GetNumItems(), VTVector(item[0], item[1], item[2]));
        } else {
            VTFloatArray& floats = static_cast<VTFloatArray&>(values);
            added = floats.SetValues(item, k, floats.GetNumItems());
        }
        if (!added) {
            std::free(bytes);
            return SetAllocError(VT_LOC(function));
        }
    }
    std::free(bytes);
    if (!good) return false;
    // Each line holds one float item, while int lines may hold several, so the count is compared
    // only after all lines are read.
    const int count = ItemsIn(values, kind);
    if (count != numItems) {
        return SetError(VT_LOC(function), 1251, "Number of specified items (%d) does not match number of items (%d) in '%s'",
                        numItems, count, path.GetStr());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Parsing

bool VTFxDatabase::Parse(const VTString& databaseXmlPath, VTProgress* progress) {
    // Loads the database XML, checks its ID, folder and name, then rebuilds the block registry and
    // the TOC, either from the stored TOC or by scanning the folder.
    const char* function = "VTFxDatabase::Parse()";
    VTProgressMessage(progress, "%s", "Parsing VTFx file...");
    if (!m_pArchive) return SetError(VT_LOC(function), 1004, "No archive");
    VTXmlDocument document(false);
    if (!m_pArchive->ReadXmlFile(databaseXmlPath, &document)) {
        return TakeArchiveError(function, __LINE__, "Database Xml file not found");
    }
    const TiXmlElement* root = VTXmlElement::FindFirstChild(&document, "Database");
    if (!root) return SetError(VT_LOC(function), 1250, "Illegal root element in database.xml file");
    // A missing ID is caught by the m_iID < 0 test below, after all fields are read.
    m_iID = VTXmlElement::GetID(root);
    m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
    m_folder = VTXmlElement::GetAttribute(root, "Folder", VTString());
    m_sourceName = VTXmlElement::GetAttribute(root, "SourceName", VTString());
    if (m_iID < 0) return SetError(VT_LOC(function), 1251, "Invalid Database ID %d specified", m_iID);
    if (m_folder.IsBlank()) return SetError(VT_LOC(function), 1251, "Invalid Database Folder, is blank");
    // The folder prefixes every entry path, so it passes the same name check as data entries.
    if (!IsValidEntryName(m_folder)) {
        return SetError(VT_LOC(function), 1250, "Illegal database folder '%s'", m_folder.GetStr());
    }

    // A fresh registry and TOC replace any from an earlier parse, and AddParsedBlock fills both.
    delete m_pBlockDB;
    m_pBlockDB = new (std::nothrow) VTFxBlockDB;
    if (!m_pBlockDB) return SetAllocError(VT_LOC(function));
    if (!CreateTOC()) return false;

    const VTString tocPath = GetEntryPath(kTOCName);
    // A stored TOC is trusted when present. Without it, every XML entry in the folder is opened to
    // find its blocks.
    const bool parsed = m_pArchive->FindFile(tocPath) >= 0 ? ParseTOC(tocPath) : ParseArchive();
    if (!parsed) {
        // Nothing half-parsed stays: the registry and the listing start empty.
        m_pBlockDB->RemoveAll();
        if (TiXmlElement* listing = VTXmlElement::FindFirstChild(m_pTOC, "DatabaseTOC")) listing->Clear();
    }
    return parsed;
}

bool VTFxDatabase::AddParsedBlock(const char* typeName, int id, const VTString& entryName, bool fromTOC,
                                  const char* function) {
    const int type = GetBlockTypeFromName(typeName);
    // Creates a block of the named type through the factory. The block's ID and entry name are set
    // before ReadMetaData runs, and the block is registered and then listed in the rebuilt TOC.
    VTFxBlock* block = VTFxCreateBlock(type, this, id);
    if (!block) return SetError(VT_LOC(function), 1250, "Error create block (type '%s', ID %d)", typeName, id);
    // The factory's block is held across metadata reading and registration, and the local hold is
    // dropped either way.
    VTRefCountClass::AddRef(block);
    block->SetFileName(entryName);
    bool good = true;
    if (!block->ReadMetaData()) {
        if (fromTOC) {
            // Errors from TOC parsing report no block details, while errors from the folder scan
            // carry the block's own error and its type and ID.
            good = SetError(VT_LOC(function), 1251, "Error reading block meta data");
        } else {
            good = SetErrorFrom(VT_LOC(function), *block, 1251, "Error reading block meta data (type '%s', ID %d)",
                                typeName, id);
        }
    }
    if (good && !m_pBlockDB->AddBlock(block, nullptr)) {
        good = SetError(VT_LOC(function), 1250, "Error adding block (type '%s', ID %d)", typeName, id);
    }
    VTRefCountClass::Release(block);
    // The block is listed only if registration succeeded, so the TOC and the registry name the
    // same blocks.
    return good && ListInTOC(typeName, id, entryName, function);
}

bool VTFxDatabase::ParseTOC(const VTString& tocPath) {
    // Each TOC element becomes one block. Any bad element (blank file, negative ID, unknown type
    // or unsafe name) stops the whole parse, and Parse then clears what was added.
    const char* function = "VTFxDatabase::ParseTOC()";
    if (!m_pArchive || !m_pBlockDB) return SetError(VT_LOC(function), 1004, "Database not parsed");
    VTXmlDocument document(false);
    if (!m_pArchive->ReadXmlFile(tocPath, &document)) {
        return TakeArchiveError(function, __LINE__, "Cannot find database TOC file");
    }
    const TiXmlElement* root = VTXmlElement::FindFirstChild(&document, "DatabaseTOC");
    if (!root) return SetError(VT_LOC(function), 1250, "Illegal root element in database TOC file");
    // The TOC must carry this database's ID, which was read from the database XML just before.
    if (VTXmlElement::GetAttribute(root, "DatabaseID", -1) != m_iID) {
        return SetError(VT_LOC(function), 1250, "Illegal database ID in TOC file");
    }
    for (const TiXmlElement* child = VTXmlElement::FirstChildElement(root); child;
         child = VTXmlElement::NextSiblingElement(child)) {
        const int id = VTXmlElement::GetID(child);
        const VTString file = VTXmlElement::GetAttribute(child, "File", VTString());
        const int type = GetBlockTypeFromName(child->Value());
        if (file.IsBlank()) return SetError(VT_LOC(function), 1250, "No filename specified for block");
        if (id < 0) return SetError(VT_LOC(function), 1250, "Invalid ID %d specified for block", id);
        if (type == VTFX_INVALID_BLOCK_TYPE) {
            return SetError(VT_LOC(function), 1250, "Invalid block type '%s' specified", child->Value());
        }
        if (!IsValidEntryName(file)) {
            return SetError(VT_LOC(function), 1250, "Illegal file name '%s' specified for block (type '%s', ID %d)",
                            file.GetStr(), child->Value(), id);
        }
        if (!AddParsedBlock(child->Value(), id, file, true, function)) return false;
    }
    return true;
}

bool VTFxDatabase::ParseArchive() {
    // Scans the folder's entries for XML files and registers those whose root element names a
    // known block type.
    const char* function = "VTFxDatabase::ParseArchive()";
    if (!m_pArchive || !m_pBlockDB) return SetError(VT_LOC(function), 1004, "Database not parsed");
    VTStringArray entries;
    if (!m_pArchive->FindFiles(m_folder, true, &entries)) return TakeArchiveError(function, __LINE__, "%s", "");
    for (int i = 0; i < entries.GetNumItems(); ++i) {
        const VTString& path = entries[i];
        // Upper-casing makes ".xml", ".XML" and ".Xml" all match.
        if (UpperEnding(path).Trimmed().Compare(".XML") != 0) continue;
        const int separator = path.FindChar('\\', -1, false);
        const VTString fileName = path.Mid(separator + 1).Trimmed().Lowered();
        // The database and TOC files are skipped by name, compared in lower case.
        if (fileName.Compare("database.xml") == 0 || fileName.Compare("database-toc.xml") == 0) continue;
        VTXmlDocument document(false);
        if (!m_pArchive->ReadXmlFile(path, &document)) return TakeArchiveError(function, __LINE__, "%s", "");
        const TiXmlElement* root = VTXmlElement::FirstChildElement(&document);
        // Unlike the TOC path, an XML entry with an unknown root is skipped, not treated as an
        // error.
        if (!root || GetBlockTypeFromName(root->Value()) == VTFX_INVALID_BLOCK_TYPE) continue;
        const int id = VTXmlElement::GetID(root);
        if (id < 0) {
            return SetError(VT_LOC(function), 1250, "Invalid ID specified for block (type '%s', ID %d)", root->Value(),
                            id);
        }
        // Everything up to the first backslash is dropped, so "Database007\\Nodes1.xml" becomes
        // "Nodes1.xml", since GetEntryPath adds the folder back when the block reads it.
        const int first = path.FindChar('\\');
        const VTString entryName = first < 0 ? path : path.Mid(first + 1);
        if (!IsValidEntryName(entryName)) {
            return SetError(VT_LOC(function), 1250, "Illegal file name '%s' specified for block (type '%s', ID %d)",
                            entryName.GetStr(), root->Value(), id);
        }
        if (!AddParsedBlock(root->Value(), id, entryName, false, function)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Registry look-ups

VTFxBlock* VTFxDatabase::GetBlock(int type, int id) const {
    // An unknown ID gives index -1, which GetBlockAt turns into null.
    if (!m_pBlockDB) return nullptr;
    return m_pBlockDB->GetBlockAt(type, m_pBlockDB->FindBlockIndex(type, id));
}

// Returns one more than the largest ID of the type, not the count. IDs 0, 3 and 7 give 8, an empty
// type gives 1, and INT_MAX is returned as is rather than overflowing.
int VTFxDatabase::GetNumBlocks(int type) const {
    const int n = m_pBlockDB ? m_pBlockDB->GetNumBlocks(type) : 0;
    if (n == 0) return 1;
    const int largest = m_pBlockDB->GetBlockAt(type, n - 1)->GetID();
    return largest == INT_MAX ? INT_MAX : largest + 1;
}

VTFxResultBlock* VTFxDatabase::FindResultBlock(int resultType, const VTResultID& resultID) const {
    // Linear scan in ascending ID order, so the lowest-ID block matching both the result type and
    // the result ID is returned. The result is null when there is no registry.
    for (int i = 0, n = m_pBlockDB ? m_pBlockDB->GetNumBlocks(VTFX_RESULTS) : 0; i < n; ++i) {
        auto* block = static_cast<VTFxResultBlock*>(m_pBlockDB->GetBlockAt(VTFX_RESULTS, i));
        if (block->GetResultType() == resultType && block->GetResultID() == resultID) return block;
    }
    return nullptr;
}

VTFxTransformationResultsBlock* VTFxDatabase::FindTransformationResultBlock(int resultID) const {
    // Linear scan in ID order. The first block with the given result ID is returned, or null when
    // none matches.
    for (int i = 0, n = m_pBlockDB ? m_pBlockDB->GetNumBlocks(VTFX_TRANSFORMATION_RESULTS) : 0; i < n; ++i) {
        auto* block = static_cast<VTFxTransformationResultsBlock*>(m_pBlockDB->GetBlockAt(VTFX_TRANSFORMATION_RESULTS, i));
        if (block->GetResultID() == resultID) return block;
    }
    return nullptr;
}

VTFxStateInfoBlock* VTFxDatabase::GetFirstStateInfoBlock() const {
    // Index 0 of the sorted list is the StateInfo block with the lowest ID. The result is null
    // when the type has no blocks or nothing was parsed.
    return m_pBlockDB ? static_cast<VTFxStateInfoBlock*>(m_pBlockDB->GetBlockAt(VTFX_STATE_INFO, 0)) : nullptr;
}
