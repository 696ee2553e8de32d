// The element block: first pass, loading of the groups, writing and the
// engine's elements.
//
// Group counts from a binary file are checked against the bytes of the data
// section (in 64 bits) before a group is made or sized; a failed load frees
// what it read and leaves the block not loaded.
#include "VTOVTFElementBlock.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFElementBlock", function, line); }

const int kElementHeaderSizeRead = VTFElementBlock::kMinBinaryHeaderSize;
const int kElementHeaderSize = 124;
const int kGroupRecordSize = 20;
// A compressed section that says it expands to more than this many times its
// stored bytes is looked into before it is expanded, through no more than
// its first kLookBytes.
const int64_t kLookRatio = 64;
const int64_t kLookBytes = 1 << 20;
// Elements of no nodes without IDs take no bytes of a binary data section,
// which therefore bounds nothing of their count: a block holds at most this
// many of them.
const int64_t kMaxElementsOfNoBytes = 1 << 24;

// Nodes per element of an engine type; -1 for a type outside the table.
int NodesPerElement(int type) {
    if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) return -1;
    return VTElementTypeTable[type].iNumNodes;
}

bool IsElementKeyword(const VTString& word) { return VTGetElementTypeFromKeyword(word.GetStr()) != VT_ELEMENT_NULL; }

// The bytes that a group record's `count` elements of the engine type take in
// the data section, with an ID each when `withIDs`; -1 when the count is
// refused: below 0, or bringing the elements that take no bytes, summed over
// the block in `ofNoBytes`, beyond kMaxElementsOfNoBytes. The reader and the
// look into a section both go by it.
int64_t GroupElementBytes(int type, int count, bool withIDs, int64_t& ofNoBytes) {
    const int64_t bytes = 4LL * (NodesPerElement(type) + (withIDs ? 1 : 0)) * count;
    if (bytes == 0 && count > 0) ofNoBytes += count;
    if (count < 0 || ofNoBytes > kMaxElementsOfNoBytes) return -1;
    return bytes;
}

}  // namespace

VTFElementBlock::VTFElementBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id),
      m_iDescriptionBlockID(0),
      m_iNodeBlockID(-1),
      m_pColor(nullptr),
      m_recordForm(1),
      m_bWithIDs(false),
      m_iPartID(-1),
      m_mapMode(MAP_NODE_INDICES),
      m_bSectionReferences(false) {
    SetBlockType(6);
    SetClassTag("VTFElementBlock");
}

VTFElementBlock::~VTFElementBlock() { delete[] m_pColor; }

VTString& VTFElementBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nName: %s\nPart ID: %d", m_name.GetStr(), m_iPartID);
    text += VTStringFormat("\nNode Block ID: #%d", m_iNodeBlockID);
    if (IsLoaded()) {
        text += VTStringFormat("\nNum Elements: %d", GetNumItems());
        text += VTStringFormat("\nNum Element Nodes: %d", GetNumElementNodes());
    }
    text += VTStringFormat("\nNum Element Groups: %d", GetNumGroups());
    return text;
}

bool VTFElementBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Element Block not parsed");
    if (m_iNodeBlockID <= 0) return Error("No node block is specified in *ELEMENTS block.");
    if (!m_pParser->FindBlock(0, m_iNodeBlockID))
        return Error(VTStringFormat("Node block (*NODES) with id = %d not found in file", m_iNodeBlockID));
    if (m_iDescriptionBlockID >= 1 && !m_pParser->FindBlock(4, m_iDescriptionBlockID))
        return Error(
            VTStringFormat("Description block (*DESCRIPTION) with id = %d not found in file", m_iDescriptionBlockID));
    return true;
}

int VTFElementBlock::FindElementIndex(int id) const {
    int start = 0;
    for (const auto& group : m_groups) {
        const int index = group->m_ids.Find(id);
        if (index >= 0) return start + index;
        start += group->m_iElementCount;
    }
    return -1;
}

bool VTFElementBlock::SetColor(float r, float g, float b) { return StoreColor(m_pColor, r, g, b); }

bool VTFElementBlock::AddGroup(VTFElementGroup* group) {
    if (!group) return false;
    try {
        m_groups.emplace_back(group);
    } catch (const std::bad_alloc&) {
        delete group;
        return SetAllocError(Location("VTFElementBlock::AddGroup()", __LINE__));
    }
    return true;
}

bool VTFElementBlock::AppendGroup(int type) {
    VTFElementGroup* group = VTNew<VTFElementGroup>();
    if (!group) return SetAllocError(Location("VTFElementBlock::AppendGroup()", __LINE__));
    group->m_iElementType = type;
    return AddGroup(group);
}

int VTFElementBlock::GetNumItems() {
    long long total = 0;
    for (const auto& group : m_groups) total += group->m_iElementCount;
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

int VTFElementBlock::GetNumElementNodes() const {
    long long total = 0;
    for (const auto& group : m_groups) {
        const int k = NodesPerElement(group->m_iElementType);
        if (k > 0) total += static_cast<long long>(k) * group->m_iElementCount;
    }
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFElementBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_mapMode = MAP_NOT_GIVEN;
    m_groups.clear();
    m_bSectionReferences = false;
    m_maxSectionSize = -1;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    if (m_iNodeBlockID < 0) return FileError("No valid node block is referenced in the header of *ELEMENTS.");
    SetParsed(true);
    return true;
}

bool VTFElementBlock::ParseTextBlock() {
    // The header directives, in any order; the first other line ends them.
    VTString line;
    for (;;) {
        line = m_pParser->ReadLine();
        if (line.IsEmpty()) break;
        if (line.GetStr()[0] == '*') {
            m_pParser->PushBackLine();
            return FileError("No data in element block");
        }
        const std::vector<VTString> words = SplitWords(line);
        const VTString word = words.empty() ? VTString("") : words[0];
        if (IsWord(word, "%NODES")) {
            const int hash = line.FindChar('#');
            if (hash < 0) return FileError("No node block ID specified in %NODES. Missing #");
            m_iNodeBlockID = line.Mid(hash + 1).ToInt(0);
        } else if (IsWord(word, "%NAME")) {
            m_name = GetQuotedText(line);
        } else if (IsWord(word, "%DESCRIPTION")) {
            const int hash = line.FindChar('#');
            if (hash >= 0)
                m_iDescriptionBlockID = line.Mid(hash + 1).ToInt(0);
            else
                m_description = GetQuotedText(line);
        } else if (IsWord(word, "%WITH_ID")) {
            m_bWithIDs = true;
        } else if (IsWord(word, "%NO_ID")) {
            m_bWithIDs = false;
        } else if (IsWord(word, "%MAP_NODE_IDS")) {
            m_mapMode = MAP_NODE_IDS;
        } else if (IsWord(word, "%MAP_NODE_INDICES")) {
            m_mapMode = MAP_NODE_INDICES;
        } else if (IsWord(word, "%PART_ID")) {
            m_iPartID = words.size() > 1 ? words[1].ToInt(0) : 0;
        } else if (IsWord(word, "%COLORS")) {
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            for (size_t i = 0; i < 3 && i + 1 < words.size(); ++i) rgb[i] = words[i + 1].ToFloat(0.0f);
            if (!SetColor(rgb[0], rgb[1], rgb[2])) return false;
        } else {
            break;
        }
    }
    // The groups: data lines before any keyword are hexahedra.
    if (!AppendGroup(VT_ELEMENT_HEXAHEDRON)) return false;
    bool groupHasData = false;
    for (; !line.IsEmpty(); line = ReadBodyLine()) {
        VTFElementGroup& group = *m_groups.back();
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const VTString word = words.empty() ? VTString("") : words[0];
            if (IsElementKeyword(word)) {
                if (groupHasData && !AppendGroup(VT_ELEMENT_HEXAHEDRON)) return false;
                m_groups.back()->m_iElementType = VTGetElementTypeFromKeyword(word.GetStr());
                m_groups.back()->m_iElementCount = 0;
                groupHasData = false;
            } else if (IsWord(word, "%CROSSECTIONS") || IsWord(word, "%DIRECTIONS")) {
                m_bSectionReferences = true;
            } else {
                m_pParser->Warning(VTString("Unknown element type identifier found in block."));
                // The message is passed as text, never as a format.
                return FileError(VTString("Unknown element type identifier found in block: ") + word);
            }
            continue;
        }
        if (group.m_iElementCount == INT_MAX) return FileError("Too many elements in element block.");
        if (!m_pParser->IsQuickScan()) {
            const int found = CountWords(line) - (m_bWithIDs ? 1 : 0);
            const int required = NodesPerElement(group.m_iElementType);
            if (found != required)
                return FileError(
                    VTStringFormat("Wrong number of nodes for element: %d found, %d required", found, required));
        }
        group.m_iElementCount++;
        groupHasData = true;
    }
    return true;
}

bool VTFElementBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kElementHeaderSizeRead, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    const int nodeBlockID = m_pParser->ReadOneInt();
    const VTString text = m_pParser->ReadC80AsString();
    float rgb[3] = {-1.0f, -1.0f, -1.0f};
    m_pParser->ReadOneVector(rgb);
    const int flag = m_pParser->ReadOneInt();
    const int groups = m_pParser->ReadOneInt();
    const int known = headerSize < kElementHeaderSize ? headerSize : kElementHeaderSize;
    int recordForm = 0, partID = -1, mapMode = MAP_NOT_GIVEN;
    if (m_pParser->GetBytesRead() < known) recordForm = m_pParser->ReadOneInt();
    if (m_pParser->GetBytesRead() < known) partID = m_pParser->ReadOneInt();
    if (m_pParser->GetBytesRead() < known) mapMode = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kElementHeaderSize))
        return FileError("Illegal header size found.");
    m_iNodeBlockID = nodeBlockID;
    m_description = text;
    m_bWithIDs = flag == 1;
    m_recordForm = recordForm == 1 ? 1 : 0;
    m_iPartID = partID;
    m_mapMode = static_cast<VTubyte>(mapMode & 0xFF);
    if (rgb[0] >= 0.0f && !SetColor(rgb[0], rgb[1], rgb[2])) return false;
    // Every group has its record in the data section, which must hold them
    // all before the groups are made.
    const int recordSize = m_recordForm ? kGroupRecordSize : 8;
    if (!CheckHeaderCount(groups, recordSize, dataSize, "element group") ||
        !CheckFirstPassSection(static_cast<long long>(groups) * recordSize, groups, dataSize, "element group"))
        return false;
    for (int i = 0; i < groups; ++i)
        if (!AppendGroup(VT_ELEMENT_NULL)) return false;
    return CheckEndOfBlock(dataSize);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool VTFElementBlock::ReadBlock() {
    return LoadBlock([this] { return LoadGroups(); });
}

bool VTFElementBlock::LoadGroups() {
    if (m_groups.empty()) return m_pParser->IsAscii() || SkipHeader();
    return m_pParser->IsAscii() ? ReadTextGroups() : ReadBinaryGroups();
}

bool VTFElementBlock::ReadTextGroups() {
    size_t current = 0;
    bool dataRead = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const VTString word = words.empty() ? VTString("") : words[0];
            const int hash = line.FindChar('#');
            const int value = hash < 0 ? 0 : line.Mid(hash + 1).ToInt(0);
            if (IsWord(word, "%CROSSECTIONS")) {
                if (current < m_groups.size()) m_groups[current]->m_iCrossSectionsID = value;
            } else if (IsWord(word, "%DIRECTIONS")) {
                if (current < m_groups.size()) m_groups[current]->m_iDirectionsID = value;
            } else if (IsElementKeyword(word) && dataRead) {
                ++current;
                dataRead = false;
            }
            continue;
        }
        m_pParser->PushBackLine();
        // Never more groups than the first pass found.
        if (current >= m_groups.size()) return FileError("Internal error. Wrong number of element groups.");
        VTFElementGroup& group = *m_groups[current];
        if (!ReadElements(group)) return false;
        dataRead = true;
        // Elements without nodes have nothing to read: their lines are passed over.
        if (NodesPerElement(group.m_iElementType) < 1 || group.m_iElementCount < 1) SkipDataLines();
    }
}

void VTFElementBlock::SkipDataLines() {
    for (VTString line = ReadBodyLine(); !line.IsEmpty(); line = ReadBodyLine()) {
        if (line.GetStr()[0] == '%') {
            m_pParser->PushBackLine();
            return;
        }
    }
}

bool VTFElementBlock::ReadBinaryGroups() {
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, true, GetMaxSectionSize()))
        return SetErrorFromCode(Location("VTFElementBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    int64_t ofNoBytes = 0;
    for (auto& group : m_groups) {
        const int failures = m_pParser->GetFailureCount();
        int code = 0, count = 0;
        if (m_recordForm) {
            const int size = m_pParser->ReadOneInt();
            if (m_pParser->GetFailureCount() != failures || !CheckHeaderSize(size, kGroupRecordSize)) return false;
            code = m_pParser->ReadOneInt();
            count = m_pParser->ReadOneInt();
            group->m_iCrossSectionsID = m_pParser->ReadOneInt();
            group->m_iDirectionsID = m_pParser->ReadOneInt();
            m_pParser->Skip(size - kGroupRecordSize);
            if (group->m_iCrossSectionsID >= 0 || group->m_iDirectionsID >= 0) m_bSectionReferences = true;
        } else {
            code = m_pParser->ReadOneInt();
            count = m_pParser->ReadOneInt();
        }
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading element data");
        group->m_iElementType = VTFGetElementTypeFromCode(code);
        // The elements of the group must lie in what is left of the section.
        const int64_t bytes = GroupElementBytes(group->m_iElementType, count, m_bWithIDs, ofNoBytes);
        if (bytes < 0 || bytes > m_pParser->GetMemoryBytesLeft())
            return FileError(VTStringFormat("Illegal element count %d of %d-node elements found.", count,
                                            NodesPerElement(group->m_iElementType)));
        group->m_iElementCount = count;
        if (!ReadElements(*group)) return false;
    }
    // An expanded section holds what it said it expands to, which is no more
    // than its groups need.
    if (m_pParser->IsSectionExpanded() && m_pParser->GetMemoryBytesLeft() > 0)
        return FileError(VTStringFormat("The element data section holds %lld bytes more than its groups need.",
                                        static_cast<long long>(m_pParser->GetMemoryBytesLeft())));
    return true;
}

// A compressed section says itself how far it expands, and the group records
// that say how many bytes the elements take lie in the section. One that
// says it expands to more than kLookRatio times its stored bytes (where its
// expansion costs far more than its reading) is looked into first: its first
// bytes, expanded, are walked group by group, and when every group ends
// within them what they end at is all it may hold. One not looked into, or
// whose groups reach beyond those bytes, is held to its groups as it is read.
int64_t VTFElementBlock::GetMaxSectionSize() {
    if (m_maxSectionSize < 0) m_maxSectionSize = LookAtGroupRecords();
    return m_maxSectionSize;
}

int64_t VTFElementBlock::LookAtGroupRecords() {
    if (!m_pParser || m_pParser->IsAscii() || !IsParsed()) return VTF_MAX_SECTION_SIZE;
    if (m_groups.empty()) return 0;  // the section is not read
    int64_t position = 0;
    if (!m_pParser->GetCompression() || m_pParser->IsMemoryMode() || !m_pParser->GetFilePos(position))
        return VTF_MAX_SECTION_SIZE;
    const int dataSize = GetDataSize();
    int64_t need = VTF_MAX_SECTION_SIZE;
    int64_t held = 0;
    int declared = -1;
    VTFSectionBuffer prefix;
    if (m_pParser->SetFilePos(GetFilePos()) == 0 && SkipHeader() &&
        m_pParser->PeekDataBlock(dataSize, 0, held, declared) &&
        declared > kLookRatio * (static_cast<int64_t>(dataSize) - 4) &&
        m_pParser->PeekDataBlock(dataSize, std::min<int64_t>(declared, kLookBytes), held, declared, &prefix)) {
        const int64_t walked = WalkGroupRecords(prefix.GetData(), held);
        if (walked >= 0) need = walked;
    }
    m_pParser->SetFilePos(position);
    return need;
}

int64_t VTFElementBlock::WalkGroupRecords(const VTubyte* bytes, int64_t available) const {
    const bool swapped = m_pParser->IsByteSwapped();
    auto value = [&](int64_t at, int& out) {
        if (!bytes || at + 4 > available) return false;
        std::memcpy(&out, bytes + at, 4);
        if (swapped) VTSwapBytes(&out, 4, 1);
        return true;
    };
    int64_t at = 0;
    int64_t ofNoBytes = 0;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        int size = 8, code = 0, count = 0;
        if (m_recordForm) {
            if (!value(at, size)) return -1;
            // The reader stops at a record size it refuses.
            if (!IsHeaderSize(size, kGroupRecordSize)) return at + 4;
        }
        const int64_t fields = m_recordForm ? at + 4 : at;
        if (!value(fields, code) || !value(fields + 4, count)) return -1;
        const int64_t bytes = GroupElementBytes(VTFGetElementTypeFromCode(code), count, m_bWithIDs, ofNoBytes);
        // And at a count it refuses, after the whole record.
        if (bytes < 0) return at + size;
        at += size + bytes;
    }
    return at;
}

bool VTFElementBlock::ReadElements(VTFElementGroup& group) {
    const int k = NodesPerElement(group.m_iElementType);
    const int n = group.m_iElementCount;
    if (k < 0 || n < 0) return Error("Error reading element data");
    if (static_cast<long long>(k) * n > INT_MAX) return FileError("Error allocating memory for elements");
    if (k < 1 && n > 0 && m_bWithIDs && !m_pParser->IsAscii()) {
        // Elements without nodes still carry their IDs in the binary records.
        group.m_ids.Free();
        if (!group.m_ids.Alloc(n, -1, true)) {
            SetAllocError(Location("VTFElementBlock::ReadElements()", __LINE__));
            return Error("Error allocating memory for element IDs");
        }
        const int failures = m_pParser->GetFailureCount();
        for (int j = 0; j < n; ++j) group.m_ids[j] = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading element data");
        return true;
    }
    if (k * n < 1) return true;
    group.m_connectivity.Free();
    group.m_ids.Free();
    if (!group.m_connectivity.Alloc(k * n, -1, true)) {
        SetAllocError(Location("VTFElementBlock::ReadElements()", __LINE__));
        return Error("Error allocating memory for elements");
    }
    if (m_bWithIDs && !group.m_ids.Alloc(n, -1, true)) {
        SetAllocError(Location("VTFElementBlock::ReadElements()", __LINE__));
        return Error("Error allocating memory for element IDs");
    }
    if (!ReadData(group.m_connectivity.GetData(), k, n, m_bWithIDs ? group.m_ids.GetData() : nullptr))
        return FileError("Error reading element data");
    bool keep = m_mapMode == MAP_NODE_IDS;
    if (m_mapMode == MAP_NOT_GIVEN) {
        VTFNodeBlock* nodes = static_cast<VTFNodeBlock*>(m_pParser->FindBlock(0, m_iNodeBlockID));
        keep = nodes && nodes->HasIDs();
    }
    if (!keep) {
        int* values = group.m_connectivity.GetData();
        const int count = k * n;
        int i = 0;
        // Runs of 16 let the compiler use vector instructions.
        for (; i + 16 <= count; i += 16)
            for (int j = 0; j < 16; ++j) --values[i + j];
        for (; i < count; ++i) --values[i];
    }
    return true;
}

void VTFElementBlock::FreeBlock() {
    for (auto& group : m_groups) {
        group->m_connectivity.Free();
        group->m_ids.Free();
    }
    SetLoaded(false);
}

// ---------------------------------------------------------------------------
// The engine's elements
// ---------------------------------------------------------------------------

bool VTFElementBlock::WritesIDs() const {
    if (IsParsed()) return m_bWithIDs;
    for (const auto& group : m_groups)
        if (group->m_connectivity.GetNumItems() > 0) return group->m_ids.GetNumItems() > 0;
    return false;
}

VTDataFEMElements* VTFElementBlock::GetFEMElements(bool takeConnectivity) {
    VTDataFEMElements* elements = VTNew<VTDataFEMElements>();
    if (!elements) {
        SetAllocError(Location("VTFElementBlock::GetFEMElements()", __LINE__));
        return nullptr;
    }
    VTRefCountClass::AddRef(elements);
    const int count = GetNumItems();
    const bool mixed = m_groups.size() > 1;
    const bool withIDs = WritesIDs();
    if (!elements->Allocate(count, GetNumElementNodes(), mixed, withIDs, false, 0, true)) {
        VTRefCountClass::Release(elements);
        SetAllocError(Location("VTFElementBlock::GetFEMElements()", __LINE__));
        return nullptr;
    }
    if (m_groups.size() == 1) elements->SetElementType(m_groups[0]->m_iElementType);
    int* starts = elements->GetElementStarts().GetData();
    int* connects = elements->GetConnects().GetData();
    int* types = mixed ? elements->GetElementTypeArray() : nullptr;
    int* ids = withIDs && elements->GetElementIDs() ? elements->GetElementIDs()->GetData() : nullptr;
    int element = 0, start = 0;
    bool took = false;
    for (const auto& group : m_groups) {
        const int k = NodesPerElement(group->m_iElementType);
        const int* nodes = group->m_connectivity.GetData();
        // A group that is not loaded gives zeros rather than reading beyond its arrays.
        const bool loaded = group->m_connectivity.GetNumItems() >= k * group->m_iElementCount;
        const bool groupIDs = group->m_ids.GetNumItems() >= group->m_iElementCount;
        const int n = group->m_iElementCount < count - element ? group->m_iElementCount : count - element;
        if (n <= 0) continue;
        const size_t references = static_cast<size_t>(k > 0 ? k : 0) * static_cast<size_t>(n);
        if (takeConnectivity && m_groups.size() == 1 && references > 0 && loaded &&
            static_cast<size_t>(group->m_connectivity.GetNumItems()) == references &&
            elements->GetConnects().GetNumItems() == group->m_connectivity.GetNumItems()) {
            const int taken = group->m_connectivity.GetNumItems();
            elements->GetConnects().Attach(group->m_connectivity.Detach(), taken);
            connects = elements->GetConnects().GetData();
            took = true;
        } else if (references > 0 && loaded) {
            std::memcpy(connects + start, nodes, references * sizeof(int));
        } else if (references > 0) {
            std::memset(connects + start, 0, references * sizeof(int));
        }
        for (int j = 0; j < n; ++j) starts[element + j] = start + j * k;
        if (types) std::fill(types + element, types + element + n, group->m_iElementType);
        if (ids && groupIDs)
            std::memcpy(ids + element, group->m_ids.GetData(), static_cast<size_t>(n) * sizeof(int));
        else if (ids)
            std::fill(ids + element, ids + element + n, -1);
        element += n;
        start += k * n;
    }
    elements->SetNumElements(count);
    if (took) FreeBlock();
    return elements;
}

bool VTFElementBlock::GetCombinedElementIDArray(VTIntArray& ids) {
    const int count = GetNumItems();
    if (count > 0 && !ids.Alloc(count))
        return SetAllocError(Location("VTFElementBlock::GetCombinedElementIDArray()", __LINE__));
    for (const auto& group : m_groups)
        for (int j = 0; j < group->m_ids.GetNumItems(); ++j)
            if (!ids.Add(group->m_ids[j]))
                return SetAllocError(Location("VTFElementBlock::GetCombinedElementIDArray()", __LINE__));
    return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int VTFElementBlock::WriteOffset() const {
    if (m_mapMode == MAP_NODE_INDICES) return 1;
    if (m_mapMode == MAP_NOT_GIVEN) {
        VTFNodeBlock* nodes = static_cast<VTFNodeBlock*>(m_pParser->FindBlock(0, m_iNodeBlockID));
        return nodes && nodes->HasIDs() ? 0 : 1;
    }
    return 0;
}

bool VTFElementBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_iNodeBlockID < 0) return Error("No node block defined");
    // Every group's arrays must hold what its count says.
    for (const auto& group : m_groups) {
        const int k = NodesPerElement(group->m_iElementType);
        if (k < 0 || group->m_iElementCount < 0 ||
            static_cast<long long>(k) * group->m_iElementCount != group->m_connectivity.GetNumItems())
            return Error("The connectivity of an element group differs from its element count.");
    }
    const bool withIDs = WritesIDs();
    for (const auto& group : m_groups)
        if (withIDs && group->m_ids.GetNumItems() != group->m_iElementCount)
            return Error("Num IDs differs from num. elements");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const int offset = WriteOffset();
    const bool ascii = m_pParser->IsAscii();
    const int groups = GetNumGroups();
    auto writeHeader = [&](int dataSize) {
        for (int value : {kElementHeaderSize, dataSize, m_iNodeBlockID}) m_pParser->Write(value);
        m_pParser->WriteC80(m_name.Left(79));
        const float noColor[3] = {-1.0f, -1.0f, -1.0f};
        m_pParser->Write(noColor);
        for (int value : {withIDs ? 1 : 0, groups, 1, m_iPartID, static_cast<int>(m_mapMode)}) m_pParser->Write(value);
    };
    if (ascii) {
        m_pParser->WriteLineFormat("%%NODES #%d", m_iNodeBlockID);
        if (!m_name.IsEmpty()) WriteQuotedLine("%NAME", m_name);
        m_pParser->WriteLine(withIDs ? "%WITH_ID" : "%NO_ID");
        // Numbers written unchanged read back as node IDs.
        m_pParser->WriteLine(offset == 0 ? "%MAP_NODE_IDS" : "%MAP_NODE_INDICES");
        if (m_iPartID >= 0) m_pParser->WriteLineFormat("%%PART_ID %d", m_iPartID);
        // The reader needs a line after the header: a block without groups
        // gets an empty group of unknown elements, which holds no element.
        if (m_groups.empty()) m_pParser->WriteLine(VTGetElementTypeKeyword(VT_ELEMENT_UNKNOWN));
    } else {
        long long payload = 0;
        for (const auto& group : m_groups)
            payload += kGroupRecordSize + 4LL * group->m_connectivity.GetNumItems() +
                       (withIDs ? 4LL * group->m_ids.GetNumItems() : 0);
        if (payload > VTF_MAX_SECTION_SIZE) return SetAllocError(Location("VTFElementBlock::WriteBlock()", __LINE__));
        if (!StartDataSection(static_cast<int>(payload), writeHeader)) return false;
    }
    VTString line;
    for (const auto& group : m_groups) {
        const int k = NodesPerElement(group->m_iElementType);
        if (ascii) {
            m_pParser->WriteLine(VTGetElementTypeKeyword(group->m_iElementType));
            if (group->m_iCrossSectionsID >= 0)
                m_pParser->WriteLineFormat("%%CROSSECTIONS #%d", group->m_iCrossSectionsID);
            if (group->m_iDirectionsID >= 0) m_pParser->WriteLineFormat("%%DIRECTIONS #%d", group->m_iDirectionsID);
        } else {
            for (int value : {kGroupRecordSize, VTFGetElementCode(group->m_iElementType), group->m_iElementCount,
                              group->m_iCrossSectionsID, group->m_iDirectionsID})
                m_pParser->Write(value);
        }
        const int* nodes = group->m_connectivity.GetData();
        if (!ascii) {
            // Each element's record: its ID (when written), then its nodes.
            if (!m_pParser->WriteRecords(withIDs ? group->m_ids.GetData() : nullptr, nodes, 4 * k,
                                         group->m_iElementCount, offset)) {
                m_pParser->FinishReadDataBlock();  // drops an open section
                return FileError("Error writing data block to file");
            }
            continue;
        }
        for (int j = 0; j < group->m_iElementCount; ++j) {
            line = withIDs ? VTStringFormat("%d ", group->m_ids[j]) : VTString("");
            for (int v = 0; v < k; ++v) line += VTStringFormat("%d ", nodes[j * k + v] + offset);
            // An element of no nodes without an ID still needs a line, which
            // a blank one (passed over by the reader) is not: a lone
            // separator, a line of no values.
            m_pParser->WriteLine(line.IsEmpty() ? VTString(",") : line);
        }
    }
    if (!ascii && !FinishDataSection(writeHeader)) return false;
    return WriteBlockEnd();
}
