// The properties, element-properties and directions blocks: first pass,
// loading and writing.
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "VTOAPIProperties.h"
#include "VTOVTFBlocks.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFPropertyBlocks", function, line); }

const int kPropertiesHeaderSize = 20;
// Each property record starts with four ints: record size, value size, property ID and type code.
const int kPropertyRecordSize = 16;
// The element-properties header is 96 bytes: the two sizes, the count and the element block ID (16
// bytes), then an 80-byte name.
const int kElementPropertiesHeaderSize = 96;
// The directions header is 12 bytes: the two sizes and the count.
const int kDirectionsHeaderSize = 12;

// The value bytes a type code stands for: -1 any number (text), 0 none is
// taken (raw bytes are passed over, codes outside the table too).
int CodeValueSize(int code) {
    // Indexed by type code. For example, code 4 (vector) takes 12 bytes, code 5 (matrix) 64, and
    // code 6 (string) any size.
    static const int sizes[] = {0, 4, 4, 4, 12, 64, -1, 12, 8, 0, 16, 24};
    // A code outside 0 to 11 gives 0, so its value is skipped.
    return code >= 0 && code < static_cast<int>(sizeof sizes / sizeof sizes[0]) ? sizes[code] : 0;
}

// Whether the line starts with an integer (blanks before it allowed).
bool StartsWithInteger(const VTString& line, int& value) {
    const char* start = line.GetStr();
    char* end = nullptr;
    // strtol skips leading whitespace. For example, "  42 x" gives 42 and returns true, while
    // "abc" leaves end at start and returns false.
    const long number = std::strtol(start, &end, 10);
    if (end == start) return false;
    // Values beyond int's range are clamped to INT_MAX or INT_MIN.
    value = number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTFPropertiesBlock
// ---------------------------------------------------------------------------

VTFPropertiesBlock::VTFPropertiesBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iNumProperties(0), m_iClassType(0), m_pGroup(nullptr) {
    // The constructor's RenewGroup creates a group of class 0, since m_iClassType starts at 0.
    SetBlockType(29);
    SetClassTag("VTFPropertiesBl");
    RenewGroup();
}

// Releases the one reference the block holds on its group.
VTFPropertiesBlock::~VTFPropertiesBlock() { VTRefCountClass::Release(m_pGroup); }

bool VTFPropertiesBlock::RenewGroup() {
    // The old group is released before the new one is made. If allocation then fails, m_pGroup is
    // left null, and LoadProperties renews it on the next load.
    VTRefCountClass::Release(m_pGroup);
    m_pGroup = VTNew<VTPropertyGroupAPI>();
    if (!m_pGroup) return SetAllocError(Location("VTFPropertiesBlock::RenewGroup()", __LINE__));
    VTRefCountClass::AddRef(m_pGroup);
    // On failure the new group is still held and m_pGroup points to it, but the call reports an
    // allocation error.
    if (!m_pGroup->SetClassType(m_iClassType)) return SetAllocError(Location("VTFPropertiesBlock::RenewGroup()", __LINE__));
    return true;
}

void VTFPropertiesBlock::SetPropertyGroup(VTPropertyGroupAPI* group) {
    // A null group, or the group already held, is ignored. Otherwise the block takes its own
    // reference on the new group before dropping the old one.
    if (!group || group == m_pGroup) return;
    VTRefCountClass::AddRef(group);
    VTRefCountClass::Release(m_pGroup);
    m_pGroup = group;
}

void VTFPropertiesBlock::FreeBlock() {
    // The new group keeps the class the first pass found, so that the block
    // loads again.
    RenewGroup();
    SetLoaded(false);
}

VTString& VTFPropertiesBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nID: %d", m_iID);
    text += VTStringFormat("\nNum properties: %d", m_iNumProperties);
    // With no group, the text stops after the counts.
    if (!m_pGroup) return text;
    const int classType = m_pGroup->GetClassType();
    text += VTStringFormat("\nClass Type: %s (ID: %d)", VTAPIProperties::GetClassName(classType).GetStr(), classType);
    // Context IDs and values are listed only once the block is loaded. After FreeBlock the group
    // is empty.
    if (!IsLoaded()) return text;
    // Put together in one piece: a group of millions of values takes time in
    // step with its size.
    std::string lines = "\nContext: ";
    for (int i = 0; i < m_pGroup->GetNumUserIDs(); ++i)
        lines += VTStringFormat("[%d]:%d  ", i, m_pGroup->GetUserID(i)).GetStr();
    for (int i = 0; i < m_pGroup->GetNumProperties(); ++i) {
        const VTPropertyValue* value = m_pGroup->GetProperty(i);
        lines += VTStringFormat("\n%s (%d) = %s", VTAPIProperties::LookupPropertyName(value->GetID()).GetStr(),
                                value->GetID(), value->GetText().GetStr())
                     .GetStr();
    }
    text += lines.c_str();
    return text;
}

// ---------------------------------------------------------------------------
// First pass and loading
// ---------------------------------------------------------------------------

bool VTFPropertiesBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    if (m_pParser->IsAscii())
        return SetError(Location("VTFPropertiesBlock::ParseBlock()", __LINE__), 1200, "%s", "ASCII Settings not supported");
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kPropertiesHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    // After the two sizes, the header holds the class type, the record count and the context size.
    // Together that is 20 bytes.
    const int classType = m_pParser->ReadOneInt();
    const int count = m_pParser->ReadOneInt();
    const int contextSize = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kPropertiesHeaderSize))
        return FileError("Illegal header size found.");
    m_iClassType = classType;
    // The group is replaced as soon as the class is known, so it carries the parsed class before
    // any load.
    if (!RenewGroup()) return false;
    const int contextLength = VTPropertyGroupAPI::GetClassNumUserIDs(classType);
    // Every record takes its 16-byte header at least; a class without a
    // context has no records to read.
    if (!CheckHeaderCount(count, contextLength > 0 ? kPropertyRecordSize : 0, dataSize, "property")) return false;
    m_iNumProperties = count;
    // The context is one count int plus 4 bytes per user ID. For example, a class with 2 user IDs
    // needs 12. The writer writes 4 + 4 * numUserIDs to match.
    if (contextLength > 0 && contextSize != 4 * contextLength + 4) return Error("Illegal context size specified");
    if (!CheckEndOfBlock(dataSize)) return false;
    SetParsed(true);
    return true;
}

bool VTFPropertiesBlock::ReadBlock() {
    if (m_pParser && m_pParser->IsAscii())
        return SetError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__), 1200, "%s", "ASCII Settings not supported");
    return LoadBlock([this] { return LoadProperties(); });
}

bool VTFPropertiesBlock::LoadProperties() {
    if (!SkipHeader()) return FileError("Error skipping header");
    // The group may be null after a failed RenewGroup. It is renewed here before anything is
    // stored in it.
    if (!m_pGroup && !RenewGroup()) return false;
    const int contextLength = VTPropertyGroupAPI::GetClassNumUserIDs(m_iClassType);
    // A class without a context has no data to read.
    if (contextLength < 0) return CheckEndOfBlock(VTFBlock::GetDataSize());
    if (!m_pParser->StartReadDataBlock(VTFBlock::GetDataSize()))
        return SetErrorFromCode(Location("VTFPropertiesBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    const int failures = m_pParser->GetFailureCount();
    const int contexts = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading the context");
    // Only a single context is accepted. WritePropertiesBlock always writes 1.
    if (contexts != 1) return Error("One and only one context per group supported.");
    // A class whose context length is 0 has no valid context, so its data is refused.
    if (contextLength == 0) return Error("Illegal class type specified");
    VTIntArray context;
    if (!context.Alloc(contextLength, -1, true)) return SetAllocError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__));
    for (int i = 0; i < contextLength; ++i) context[i] = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading the context");
    // Properties from an earlier load are removed first, so loading again does not add them twice.
    m_pGroup->RemoveAllProperties();
    m_pGroup->SetID(m_iID);
    if (!m_pGroup->SetUserIDs(context)) return SetAllocError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__));
    // A record adds at most one value: room for as many as the header counts
    // and the section can hold (each record takes its 16-byte header at
    // least) is made at once, so that a large group reads in time in step
    // with its size rather than its square.
    const long long fit = m_pParser->GetMemoryBytesLeft() / kPropertyRecordSize;
    const int room = static_cast<int>(m_iNumProperties < fit ? m_iNumProperties : fit);
    if (!m_pGroup->ReserveProperties(room)) return SetAllocError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__));
    for (int i = 0; i < m_iNumProperties; ++i)
        if (!ReadProperty(*m_pGroup)) return false;
    return true;
}

bool VTFPropertiesBlock::ReadProperty(VTPropertyGroupAPI& group) {
    const int failures = m_pParser->GetFailureCount();
    const int recordSize = m_pParser->ReadOneInt();
    const int valueSize = m_pParser->ReadOneInt();
    const int id = m_pParser->ReadOneInt();
    const int code = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading property record");
    // The record size must cover the 16-byte record header. Any bytes beyond it are skipped before
    // the value.
    if (!CheckHeaderSize(recordSize, kPropertyRecordSize)) return false;
    if (!m_pParser->Skip(recordSize - kPropertyRecordSize)) return FileError("Error reading property record");
    // Every record is passed over by its value size, whatever its type, so
    // that one unknown or ill-sized record leaves the next ones in place.
    if (valueSize < 0 || !m_pParser->CheckBytesLeft(valueSize))
        return FileError(VTStringFormat("Illegal value size %d of property %d.", valueSize, id));
    const int size = CodeValueSize(code);
    // Values are skipped in two cases: codes whose table size is 0 (unknown codes, code 0 and code
    // 9), and fixed-size codes whose stated size differs. For example, code 4 with value size 16
    // is skipped. Strings (size -1) are read at whatever length is stated.
    if (size == 0 || (size > 0 && size != valueSize)) {
        if (!m_pParser->Skip(valueSize)) return FileError("Error reading property value");
        return true;
    }
    // Every record adds a value, also under an ID the group holds already
    // (no reuse): lists (state, model and set IDs, result pairs) are written
    // as one record per item under the same ID.
    const bool reuse = false;
    int ints[6];
    float floats[16];
    bool set = true;
    switch (code) {
        case 1: set = group.SetInt(id, m_pParser->ReadOneInt(), reuse); break;
        case 2: set = group.SetFloat(id, m_pParser->ReadOneFloat(), reuse); break;
        case 3: set = group.SetBool(id, m_pParser->ReadOneInt() != 0, reuse); break;
        case 4:
            for (int i = 0; i < 3; ++i) floats[i] = m_pParser->ReadOneFloat();
            set = group.SetVector(id, VTVector(floats[0], floats[1], floats[2]), reuse);
            break;
        case 5: {
            VTMatrix4 matrix;
            for (float& e : matrix.m) e = m_pParser->ReadOneFloat();
            set = group.SetMatrix(id, matrix, reuse);
            break;
        }
        case 6: {
            // One extra byte holds the terminator, so a value size of 0 gives an empty string.
            std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(valueSize) + 1]);
            if (!buffer) return SetAllocError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__));
            if (valueSize > 0 && !m_pParser->ReadBytes(buffer.get(), valueSize))
                return FileError("Error reading property value");
            buffer[static_cast<size_t>(valueSize)] = '\0';
            set = group.SetString(id, VTString(buffer.get()), reuse);
            break;
        }
        case 7:
            for (int i = 0; i < 3; ++i) ints[i] = m_pParser->ReadOneInt();
            set = group.SetColor(id,
                                 VTColorUbyte(static_cast<VTubyte>(ints[0]), static_cast<VTubyte>(ints[1]),
                                              static_cast<VTubyte>(ints[2])),
                                 reuse);
            break;
        case 8:
            for (int i = 0; i < 2; ++i) ints[i] = m_pParser->ReadOneInt();
            set = group.SetResultID(id, VTResultID(ints[0], ints[1]), reuse);
            break;
        case 10:
            for (int i = 0; i < 4; ++i) floats[i] = m_pParser->ReadOneFloat();
            {
                VTVector4 value;
                value.x = floats[0];
                value.y = floats[1];
                value.z = floats[2];
                value.w = floats[3];
                set = group.SetFloat4(id, value, reuse);
            }
            break;
        case 11: {
            // Model, state, geometry and part ID, then item index and
            // sub-index.
            for (int& value : ints) value = m_pParser->ReadOneInt();
            VTSelectItemKey key;
            // ints[1] (state) is passed first and ints[0] (model) second, the reverse of the order
            // they are read.
            key.part = VTItemRef(ints[1], ints[0], ints[2], ints[3]);
            key.itemIndex = ints[4];
            key.subIndex = static_cast<VTubyte>(ints[5]);
            set = group.SetPartItem(id, key, reuse);
            break;
        }
        default:
            break;
    }
    // Checked once after the switch, so a failed read inside any case is reported here.
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading property value");
    // A false result from the group's setter is reported as an allocation error.
    if (!set) return SetAllocError(Location("VTFPropertiesBlock::ReadBlock()", __LINE__));
    return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int VTFPropertiesBlock::GetTypeCode(int dataType) {
    // Data types in the range from INT to RESULT_ID use their own value as the file code.
    if (dataType >= VT_PROP_TYPE_INT && dataType <= VT_PROP_TYPE_RESULT_ID) return dataType;
    switch (dataType) {
        // These three types get the codes 9, 10 and 11 that follow that range. Any other type
        // gives -1.
        case VT_PROP_TYPE_RAW: return 9;
        case VT_PROP_TYPE_FLOAT4: return 10;
        case VT_PROP_TYPE_PART_ITEM: return 11;
        default: return -1;
    }
}

int VTFPropertiesBlock::GetValueSize(const VTPropertyValue& value) {
    switch (value.GetDataType()) {
        case VT_PROP_TYPE_INT:
        case VT_PROP_TYPE_FLOAT:
        case VT_PROP_TYPE_BOOL: return 4;
        case VT_PROP_TYPE_VECTOR:
        case VT_PROP_TYPE_COLOR: return 12;
        case VT_PROP_TYPE_MATRIX: return 64;
        // One extra byte for the terminator, matching the length + 1 bytes that
        // WritePropertiesBlock writes.
        case VT_PROP_TYPE_STRING: return value.GetString().GetLength() + 1;
        case VT_PROP_TYPE_RESULT_ID: return 8;
        case VT_PROP_TYPE_RAW: {
            int count = 0;
            value.GetRawData(&count);
            return count;
        }
        case VT_PROP_TYPE_FLOAT4: return 16;
        case VT_PROP_TYPE_PART_ITEM: return 24;
        default: return 0;
    }
}

int VTFPropertiesBlock::GetDataSize(const VTPropertyGroupAPI& group) {
    long long size = 0;
    // Each property adds its 16-byte record header plus its value. For example, two int properties
    // give 2 * (16 + 4) = 40. The sum is built in long long and clamped to INT_MAX.
    for (int i = 0; i < group.GetNumProperties(); ++i) size += kPropertyRecordSize + GetValueSize(*group.GetProperty(i));
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

bool VTFPropertiesBlock::WriteBlock() {
    if (!m_pGroup) return Error("No property group in block");
    return WritePropertiesBlock(*m_pGroup);
}

bool VTFPropertiesBlock::WritePropertiesBlock(const VTPropertyGroupAPI& group) {
    if (!m_pParser) return false;
    if (m_pParser->IsAscii())
        return SetError(Location("VTFPropertiesBlock::WritePropertiesBlock()", __LINE__), 1200, "%s",
                        "ASCII Settings not supported");
    const int classType = group.GetClassType();
    if (!group.IsValid())
        return SetError(Location("VTFPropertiesBlock::WritePropertiesBlock()", __LINE__), 1200,
                        "Property block (class: %d) has an illegal context", classType);
    const int numUserIDs = group.GetNumUserIDs();
    // The payload is the context count int, 4 bytes per user ID, and every record. For example, 2
    // user IDs and one int property give 4 + 8 + 20 = 32.
    const long long payload = 4LL + 4LL * numUserIDs + GetDataSize(group);
    if (payload > VTF_MAX_SECTION_SIZE) return Error("The property group is too large to be written");
    const int failures = m_pParser->GetFailureCount();
    // Classes below 125 are written with the code of block type 29, others with the code of block
    // type 35.
    m_pParser->Write(classType < 125 ? VTFGetBlockCode(29) : VTFGetBlockCode(35));
    m_pParser->Write(m_iID);
    if (!m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTFPropertiesBlock::WritePropertiesBlock()", __LINE__));
    m_pParser->Write(1);
    for (int i = 0; i < numUserIDs; ++i) m_pParser->Write(group.GetUserID(i));
    const int numValues = group.GetNumProperties();
    for (int i = 0; i < numValues; ++i) {
        const VTPropertyValue& value = *group.GetProperty(i);
        const int code = GetTypeCode(value.GetDataType());
        // A type without a file code is written with value size 0 and no value bytes. The reader,
        // finding code -1 of table size 0, skips 0 bytes and moves on to the next record.
        const int size = code < 0 ? 0 : GetValueSize(value);
        for (int field : {kPropertyRecordSize, size, value.GetID(), code}) m_pParser->Write(field);
        switch (value.GetDataType()) {
            case VT_PROP_TYPE_INT: m_pParser->Write(value.GetInt()); break;
            case VT_PROP_TYPE_FLOAT: m_pParser->Write(value.GetFloat()); break;
            case VT_PROP_TYPE_BOOL: m_pParser->Write(value.GetBool() ? 1 : 0); break;
            case VT_PROP_TYPE_VECTOR: {
                const VTVector v = value.GetVector();
                m_pParser->Write(&v.x);
                break;
            }
            case VT_PROP_TYPE_MATRIX: {
                const VTMatrix4 matrix = value.GetMatrix();
                for (float e : matrix.m) m_pParser->Write(e);
                break;
            }
            case VT_PROP_TYPE_STRING: {
                const VTString text = value.GetString();
                m_pParser->Write(text.GetStr(), text.GetLength() + 1);
                break;
            }
            case VT_PROP_TYPE_COLOR: {
                const VTColorUbyte color = value.GetColor();
                for (int c : {static_cast<int>(color.red), static_cast<int>(color.green), static_cast<int>(color.blue)})
                    m_pParser->Write(c);
                break;
            }
            case VT_PROP_TYPE_RESULT_ID: {
                const VTResultID result = value.GetResultID();
                m_pParser->Write(result.resultID);
                m_pParser->Write(result.sectionID);
                break;
            }
            case VT_PROP_TYPE_RAW: {
                // The bytes the record announces, so that a reader passing
                // over the value lands on the next record.
                int count = 0;
                const VTubyte* bytes = value.GetRawData(&count);
                if (bytes && count > 0) m_pParser->Write(bytes, count);
                break;
            }
            case VT_PROP_TYPE_FLOAT4: {
                const VTVector4 v = value.GetFloat4();
                for (float e : {v.x, v.y, v.z, v.w}) m_pParser->Write(e);
                break;
            }
            case VT_PROP_TYPE_PART_ITEM: {
                const VTSelectItemKey key = value.GetPartItem();
                for (int field : {key.part.modelID, key.part.stateID, key.part.geometryID, key.part.partID, key.itemIndex,
                                  static_cast<int>(key.subIndex)})
                    m_pParser->Write(field);
                break;
            }
            default:
                break;
        }
    }
    // The 20-byte header is written after the data, once its size is known. Its fields match what
    // ParseBlock reads: sizes, class, count and context size.
    const bool written = WriteDataSection([&](int dataSize) {
        for (int field : {kPropertiesHeaderSize, dataSize, classType, numValues, 4 + 4 * numUserIDs})
            m_pParser->Write(field);
    });
    if (!written) return false;
    m_pParser->WriteEndOfBlockMarker();
    // The failure count covers every write since the block code. Any failed write is reported
    // here, after the end marker.
    if (m_pParser->GetFailureCount() != failures) return FileError("Error writing data block to file");
    return true;
}

// ---------------------------------------------------------------------------
// VTFElementPropertiesBlock
// ---------------------------------------------------------------------------

VTFElementPropertiesBlock::VTFElementPropertiesBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iNumPropertyIDs(0), m_iElementBlockID(-1) {
    SetBlockType(34);
}

bool VTFElementPropertiesBlock::SetPropertyIDs(const VTIntArray& ids) {
    // The old IDs are dropped even if copying the new ones then fails. In that case the count
    // keeps its old value.
    m_propertyIDs.Truncate(0);
    if (ids.GetNumItems() > 0 && !m_propertyIDs.SetValuesFromArray(ids))
        return SetAllocError(Location("VTFElementPropertiesBlock::SetPropertyIDs()", __LINE__));
    m_iNumPropertyIDs = ids.GetNumItems();
    return true;
}

void VTFElementPropertiesBlock::FreeBlock() {
    m_propertyIDs.Truncate(0);
    SetLoaded(false);
}

bool VTFElementPropertiesBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Element propeties block not parsed");
    if (m_iElementBlockID <= 0) return Error("No element block is specified in *ELEMENTPROPERTIES block.");
    VTFBlock* elements = m_pParser->FindBlock(6, m_iElementBlockID);
    if (!elements)
        return Error(VTStringFormat("Element block (*ELEMENTS) with ID = %d not found in file", m_iElementBlockID));
    // For example, an element block of 100 elements with 99 property IDs fails. Each element needs
    // exactly one ID.
    const int numElements = elements->GetNumItems();
    if (numElements != m_iNumPropertyIDs)
        return Error(VTStringFormat("Element block (*ELEMENTS) with ID = %d has got %d elements  while element "
                                    "properties block *ELEMENTPROPERTIES with ID = %d has got %d property IDs. These "
                                    "numbers must be equal.",
                                    m_iElementBlockID, numElements, m_iID, m_iNumPropertyIDs));
    return true;
}

bool VTFElementPropertiesBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_iNumPropertyIDs = 0;
    // A text first pass only counts ID lines (a null array), and also picks up %NAME and
    // %ELEMENTS.
    if (!(m_pParser->IsAscii() ? ReadTextLines(nullptr) : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFElementPropertiesBlock::ReadTextLines(VTIntArray* ids) {
    // The first pass counts the lines that start with a number; the load
    // keeps their numbers.
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            // %NAME and %ELEMENTS are read on both passes. Other '%' lines are passed over without
            // a warning.
            if (IsWord(words.front(), "%NAME"))
                m_name = GetQuotedText(line);
            else if (IsWord(words.front(), "%ELEMENTS"))
                m_iElementBlockID = GetIDAfterHash(line, 0);
            continue;
        }
        int value = 0;
        // Lines that do not start with an integer are passed over on both passes, so the count and
        // the loaded IDs agree.
        if (!StartsWithInteger(line, value)) continue;
        if (ids) {
            if (!ids->Add(value)) return SetAllocError(Location("VTFElementPropertiesBlock::ReadBlock()", __LINE__));
        } else {
            if (m_iNumPropertyIDs == INT_MAX) return FileError("Too many property IDs in block.");
            m_iNumPropertyIDs++;
        }
    }
}

bool VTFElementPropertiesBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kElementPropertiesHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    const int count = m_pParser->ReadOneInt();
    const int elementBlockID = m_pParser->ReadOneInt();
    const VTString name = m_pParser->ReadC80AsString();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kElementPropertiesHeaderSize))
        return FileError("Illegal header size found.");
    // Checked against the data section before the IDs are ever sized.
    if (!CheckHeaderCount(count, 4, dataSize, "property ID")) return false;
    m_iNumPropertyIDs = count;
    m_iElementBlockID = elementBlockID;
    // The 80-byte name field is trimmed of surrounding blanks.
    m_name = name.Trimmed();
    return CheckEndOfBlock(dataSize);
}

bool VTFElementPropertiesBlock::ReadBlock() {
    return LoadBlock([this] { return LoadPropertyIDs(); });
}

bool VTFElementPropertiesBlock::LoadPropertyIDs() {
    m_propertyIDs.Truncate(0);
    if (m_pParser->IsAscii()) return ReadTextLines(&m_propertyIDs);
    if (!SkipHeader()) return FileError("Error skipping header");
    // A binary block with no IDs needs no data section read.
    if (m_iNumPropertyIDs < 1) return true;
    if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
        return SetErrorFromCode(Location("VTFElementPropertiesBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    // ReadData checks the section's bytes before it sizes the array.
    if (!ReadData(m_propertyIDs, 1, m_iNumPropertyIDs, nullptr)) return FileError("Error reading data block from file");
    return true;
}

bool VTFElementPropertiesBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const int n = m_propertyIDs.GetNumItems();
    if (m_pParser->IsAscii()) {
        // The name line is written only when the name is not blank, and the element line only for
        // an ID above 0.
        if (!m_name.IsBlank()) WriteQuotedLine("%NAME", m_name);
        if (m_iElementBlockID > 0) m_pParser->WriteLineFormat("%%ELEMENTS #%d", m_iElementBlockID);
        for (int i = 0; i < n; ++i) m_pParser->WriteLineFormat("%d", m_propertyIDs[i]);
    } else {
        if (!m_pParser->StartWriteDataBlock(4 * n))
            return SetAllocError(Location("VTFElementPropertiesBlock::WriteBlock()", __LINE__));
        if (n > 0) m_pParser->Write(m_propertyIDs.GetData(), 4 * n);
        const bool written = WriteDataSection([&](int dataSize) {
            for (int field : {kElementPropertiesHeaderSize, dataSize, n, m_iElementBlockID}) m_pParser->Write(field);
            // At most 79 characters of the name go into the 80-byte name field.
            m_pParser->WriteC80(m_name.Left(79));
        });
        if (!written) return false;
    }
    return WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// VTFDirections
// ---------------------------------------------------------------------------

VTFDirections::VTFDirections(VTFParser* parser, int id) : VTFBlock(parser, id), m_iNumDirections(0) {
    SetBlockType(28);
}

bool VTFDirections::SetNumDirections(int n) {
    // A negative count is refused without touching the array or the count.
    if (n < 0) return false;
    if (!m_directions.Alloc(n, -1, true)) return SetAllocError(Location("VTFDirections::SetNumDirections()", __LINE__));
    m_iNumDirections = n;
    return true;
}

void VTFDirections::SetDirection(const VTVector& direction, int i) {
    // An index outside the allocated array is ignored.
    if (i >= 0 && i < m_directions.GetNumItems()) m_directions[i] = direction;
}

bool VTFDirections::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_iNumDirections = 0;
    const bool parsed =
        m_pParser->IsAscii() ? ParseTextBlock() : ParseCountHeader(12, "direction", m_iNumDirections);
    if (!parsed) return false;
    SetParsed(true);
    return true;
}

bool VTFDirections::ParseTextBlock() {
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        if (line.GetStr()[0] == '%') {
            m_pParser->Warning("Unknown Identifier found in directions block.");
            continue;
        }
        // Outside a quick scan, every data line must hold exactly 3 words.
        if (!m_pParser->IsQuickScan() && SplitWords(line).size() != 3)
            return FileError("Error in direction values. \nEach line must contain 3 values.");
        if (m_iNumDirections == INT_MAX) return FileError("Too many directions in block.");
        m_iNumDirections++;
    }
}

bool VTFDirections::ReadBlock() {
    return LoadBlock([this] { return LoadDirections(); });
}

bool VTFDirections::LoadDirections() {
    m_directions.Truncate(0);
    if (m_pParser->IsAscii()) {
        // The count comes from the lines of the file, so its room is bounded
        // by the file's size.
        if (!m_directions.Alloc(m_iNumDirections))
            return SetAllocError(Location("VTFDirections::ReadBlock()", __LINE__));
        m_directions.Truncate(0);
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) return true;
            // Lines beyond the counted number are read but not stored.
            if (line.GetStr()[0] == '%' || m_directions.GetNumItems() >= m_iNumDirections) continue;
            const std::vector<VTString> words = SplitWords(line);
            float xyz[3] = {0, 0, 0};
            // Missing or unreadable words give 0.
            for (size_t c = 0; c < 3 && c < words.size(); ++c) xyz[c] = words[c].ToFloat(0.0f);
            if (!m_directions.Set(m_directions.GetNumItems(), VTVector(xyz[0], xyz[1], xyz[2])))
                return SetAllocError(Location("VTFDirections::ReadBlock()", __LINE__));
        }
    }
    if (!SkipHeader()) return FileError("Error skipping header");
    if (m_iNumDirections < 1) return true;
    if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
        return SetErrorFromCode(Location("VTFDirections::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    // ReadData checks the section's bytes before it sizes the array.
    if (!ReadData(m_directions, m_iNumDirections, nullptr)) return FileError("Error reading direction values");
    return true;
}

bool VTFDirections::WriteBlock() {
    if (!m_pParser) return false;
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const int n = m_directions.GetNumItems();
    const VTVector* xyz = m_directions.GetData();
    if (m_pParser->IsAscii()) {
        // Text output uses %f, six decimals per component.
        for (int i = 0; i < n; ++i) m_pParser->WriteLineFormat("%f %f %f", xyz[i].x, xyz[i].y, xyz[i].z);
    } else {
        // The section is sized as 12 bytes per direction. The 12-byte header follows through the
        // callback once the data size is known.
        if (!m_pParser->StartWriteDataBlock(12 * n))
            return SetAllocError(Location("VTFDirections::WriteBlock()", __LINE__));
        if (n > 0) m_pParser->Write(xyz, n * static_cast<int>(sizeof(VTVector)));
        const bool written = WriteDataSection([&](int dataSize) {
            for (int field : {kDirectionsHeaderSize, dataSize, n}) m_pParser->Write(field);
        });
        if (!written) return false;
    }
    return WriteBlockEnd();
}
