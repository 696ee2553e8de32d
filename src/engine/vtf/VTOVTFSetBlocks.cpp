// The set block and the state-info block: first passes, loading and writing.
#include <cfloat>
#include <climits>

#include "VTOVTFBlocks.h"

namespace {

// Builds the error location passed to SetAllocError and SetErrorFromCode, tagging it with this
// file's tag and the calling method.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFSetBlocks", function, line); }

// Size of the binary set header: header size, data size, set ID, the 80-byte name, set type, map
// flag, item-block count, geometry ID and total item count, which is eight 4-byte words plus 80
// bytes, 112 in all. WriteBlock writes these fields in the order ParseBinaryBlock reads them.
const int kSetHeaderSize = 112;
// Each item list in the data section is preceded by a record of three 4-byte words: its own size,
// the element block ID and the item count.
const int kItemRecordSize = 12;
// Binary state header written by WriteBlock: header size, data size and state count, three 4-byte
// words.
const int kStateHeaderSize = 12;
// A full state record is the size word, a zero word, state ID, step number, the 80-byte name, the
// reference value, reference type, group flag and parent ID: 32 + 80 = 112 bytes.
const int kStateRecordSize = 112;
// The smallest state record the reader accepts.
const int kMinStateRecordSize = 100;

// The word after the directive, or an empty text.
VTString SecondWord(const std::vector<VTString>& words) { return words.size() > 1 ? words[1] : VTString(""); }

}  // namespace

// ---------------------------------------------------------------------------
// VTFSetBlock
// ---------------------------------------------------------------------------

VTFSetBlock::VTFSetBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iSetID(-1), m_iSetType(4), m_mapItemIDs(0), m_iGeometryID(-1), m_iTotalItems(0) {
    SetBlockType(32);
    SetClassTag("VTFSetBlock");
}

// Only 4, the type that "%ELEMENT_SET" selects in the text form, is accepted. Any other value
// leaves the current type unchanged and returns false.
bool VTFSetBlock::SetSetType(int type) {
    if (type != 4) return false;
    m_iSetType = type;
    return true;
}

// A positive declared total wins. A parsed block that is not loaded answers INT_MAX, since its
// item arrays are still empty. Otherwise the held items are summed in 64 bits and clamped; for
// example two blocks of 2,000,000,000 items sum to 4e9 and yield INT_MAX instead of a wrapped
// negative.
int VTFSetBlock::GetNumItems() {
    if (m_iTotalItems > 0) return m_iTotalItems;
    if (IsParsed() && !IsLoaded()) return INT_MAX;
    long long sum = 0;
    for (const VTFSetItemBlock& block : m_itemBlocks) sum += block.m_items.GetNumItems();
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// The loop keeps the last item block whose element block ID matches, so items go to that one. With
// no match, a new item block is appended and targeted. With n == 0 and null items, the call still
// ensures the item block exists and returns true.
bool VTFSetBlock::AddItems(const int* items, int n, int elementBlockID) {
    if (n < 0 || (n > 0 && !items)) return false;
    VTFSetItemBlock* target = nullptr;
    for (VTFSetItemBlock& block : m_itemBlocks)
        if (block.m_iElementBlockID == elementBlockID) target = &block;
    if (!target) {
        VTFSetItemBlock record;
        record.m_iElementBlockID = elementBlockID;
        if (!AddItemBlock(record)) return false;
        // The target pointer is taken after the push_back, because growing the vector can move its
        // elements and would invalidate an earlier pointer.
        target = &m_itemBlocks.back();
    }
    // The start position is the current item count, so the new values follow those already held;
    // with 3 held and n = 2, they land at positions 3 and 4.
    if (n > 0 && !target->m_items.SetValues(items, n, target->m_items.GetNumItems()))
        return SetAllocError(Location("VTFSetBlock::AddItems()", __LINE__));
    return true;
}

// Appends a copy of the record without checking for a duplicate element block ID, so several item
// blocks may name the same element block.
bool VTFSetBlock::AddItemBlock(const VTFSetItemBlock& record) {
    m_itemBlocks.push_back(record);
    return true;
}

// Only the item arrays are released. The item-block records, with their element block IDs and
// first-pass counts, stay so that a later ReadBlock can reload the items.
void VTFSetBlock::FreeBlock() {
    for (VTFSetItemBlock& block : m_itemBlocks) block.m_items.Free();
    SetLoaded(false);
}

// First pass: stores the file position for the later load, drops any earlier records and reads the
// header and per-block counts. The parsed flag is set only when the text or binary pass succeeds.
bool VTFSetBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_itemBlocks.clear();
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// Text first pass: each "%BLOCK" line opens an item-block record, and every following
// non-directive line counts as one item of it. Items are only counted here; ReadTextItems reads
// them. The first empty line from ReadBodyLine ends the body.
bool VTFSetBlock::ParseTextBlock() {
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty()) continue;
        if (line.GetStr()[0] == '%') {
            const VTString& word = words.front();
            if (IsWord(word, "%NAME"))
                m_name = GetQuotedText(line);
            else if (IsWord(word, "%SET_ID"))
                m_iSetID = SecondWord(words).ToInt(-1);
            else if (IsWord(word, "%GEOMETRY_ID"))
                m_iGeometryID = SecondWord(words).ToInt(-1);
            else if (IsWord(word, "%TOTAL_NUM_ITEMS"))
                m_iTotalItems = SecondWord(words).ToInt(0);
            else if (IsWord(word, "%ELEMENT_SET"))
                m_iSetType = 4;
            else if (IsWord(word, "%MAP_ITEM_IDS"))
                m_mapItemIDs = 1;
            else if (IsWord(word, "%MAP_ITEM_INDICES"))
                m_mapItemIDs = 0;
            else if (IsWord(word, "%BLOCK")) {
                VTFSetItemBlock record;
                // The element block ID is the number after '#', or -1 when the line has none.
                record.m_iElementBlockID = GetIDAfterHash(line, -1);
                m_itemBlocks.push_back(record);
            }
            // Unknown directives are passed over without error.
            continue;
        }
        // A data line needs an open record to count against.
        if (m_itemBlocks.empty()) return Error("SetBlock has data before the first %BLOCK identifier.");
        // Stops the per-block counter at INT_MAX so the increment cannot overflow.
        if (m_itemBlocks.back().m_iCount == INT_MAX) return FileError("Too many items in block.");
        m_itemBlocks.back().m_iCount++;
    }
}

// Reads one item record and checks it through the parser's failure count: any read that fails
// raises the count, so comparing it with the value from before the reads catches a failure
// anywhere in the sequence. Bytes beyond the 12 known ones are skipped, so a writer may use longer
// records. On success the parser stands at the first item.
bool VTFSetBlock::ReadItemRecord(int& elementBlockID, int& count) {
    const int failures = m_pParser->GetFailureCount();
    const int size = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading set item block");
    // The size word is checked against the 12-byte minimum before the rest of the record is
    // trusted.
    if (!CheckHeaderSize(size, kItemRecordSize)) return false;
    elementBlockID = m_pParser->ReadOneInt();
    count = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(size - kItemRecordSize))
        return FileError("Error reading set item block");
    // The items must lie within the section before anything is sized.
    if (count < 0 || !m_pParser->CheckBytesLeft(4LL * count))
        return FileError(VTStringFormat("Illegal item count found: %d.", count));
    return true;
}

// Binary first pass: reads the 112-byte header, checks the item-block count against the data size
// and the input length, then walks the data section storing each record's element block ID and
// count while skipping the items. The end-of-block marker must follow the section.
bool VTFSetBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kSetHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    m_iSetID = m_pParser->ReadOneInt();
    m_name = m_pParser->ReadC80AsString().Trimmed();
    m_iSetType = m_pParser->ReadOneInt();
    // Any nonzero map flag becomes 1, so later tests of m_mapItemIDs == 0 see only the values 0
    // and 1.
    m_mapItemIDs = m_pParser->ReadOneInt() != 0 ? 1 : 0;
    const int numBlocks = m_pParser->ReadOneInt();
    m_iGeometryID = m_pParser->ReadOneInt();
    m_iTotalItems = m_pParser->ReadOneInt();
    // A header longer than 112 bytes has its extra bytes skipped, so readers of this layout accept
    // longer headers.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kSetHeaderSize))
        return FileError("Illegal header size found.");
    // Each item block takes at least a 12-byte record, so the declared count must fit the data
    // size at that rate.
    if (!CheckHeaderCount(numBlocks, kItemRecordSize, dataSize, "item block")) return false;
    // Every item block names an element block of the file, and each of those
    // takes bytes of the file of its own. A few kilobytes of compressed
    // records could declare millions of item blocks, each a record in memory,
    // that no geometry of the file could use: refused before the section is
    // expanded. A writer may give an element block several item blocks; such
    // a set passes as long as the file holds 124 bytes for each of them.
    const long long elementBlocks = m_pParser->GetInputLength() / VTFElementBlock::kMinBinaryBlockBytes;
    if (numBlocks > elementBlocks)
        return FileError(
            VTStringFormat("The set declares %d item blocks, more than the %lld element blocks a file of "
                           "%lld bytes can hold.",
                           numBlocks, elementBlocks, static_cast<long long>(m_pParser->GetInputLength())));
    // The data size is kept so that ReadBinaryItems can reopen the same section on the second
    // pass.
    SetDataSize(dataSize);
    if (numBlocks > 0) {
        if (!m_pParser->StartReadDataBlock(dataSize))
            return SetErrorFromCode(Location("VTFSetBlock::ParseBlock()", __LINE__), *m_pParser, "%s", "");
        bool good = true;
        for (int b = 0; good && b < numBlocks; ++b) {
            VTFSetItemBlock record;
            good = ReadItemRecord(record.m_iElementBlockID, record.m_iCount) &&
                   m_pParser->Skip(4LL * record.m_iCount);
            if (good) m_itemBlocks.push_back(record);
        }
        // Finish is called on both outcomes, so the parser always leaves data-block reading before
        // this method returns.
        m_pParser->FinishReadDataBlock();
        if (!good) {
            // Records kept before a failure are dropped, so a failed pass leaves no item blocks
            // behind.
            m_itemBlocks.clear();
            // An error already set by ReadItemRecord is kept; only a failed Skip gets the generic
            // message.
            return HasError() ? false : FileError("Error reading set item block");
        }
    } else if (!m_pParser->Skip(dataSize)) {
        return FileError("Illegal data size found.");
    }
    const int marker = m_pParser->ReadOneInt();
    if (!m_pParser->IsEndOfBlockMarker(marker)) return FileError("End of block marker not found at expected position.");
    return true;
}

bool VTFSetBlock::ReadBlock() {
    // LoadBlock runs LoadItems as the loading step of the second pass.
    return LoadBlock([this] { return LoadItems(); });
}

// Second pass: releases any loaded items, rereads them in the form of the file and, in index mode
// (m_mapItemIDs == 0), shifts every item down by one. For example, a file item 5 becomes 4, and
// WriteBlock adds the one back. A block with no item-block records loads as empty.
bool VTFSetBlock::LoadItems() {
    if (m_itemBlocks.empty()) return true;
    for (VTFSetItemBlock& block : m_itemBlocks) block.m_items.Free();
    if (!(m_pParser->IsAscii() ? ReadTextItems() : ReadBinaryItems())) return false;
    if (m_mapItemIDs == 0) {
        for (VTFSetItemBlock& block : m_itemBlocks)
            for (int i = 0; i < block.m_items.GetNumItems(); ++i) block.m_items[i] -= 1;
    }
    return true;
}

// Matches each "%BLOCK" section to the first-pass record at the same position, refreshes the
// element block ID from the line and reads that record's counted items. Data lines of a record
// whose count is below 1 are passed over.
bool VTFSetBlock::ReadTextItems() {
    int current = -1;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            if (!words.empty() && IsWord(words.front(), "%BLOCK")) {
                // The index may not run past the records the first pass made, so a section it did
                // not see is refused.
                if (current + 1 >= static_cast<int>(m_itemBlocks.size()))
                    return FileError("More item blocks than the first pass found.");
                ++current;
                m_itemBlocks[static_cast<size_t>(current)].m_iElementBlockID = GetIDAfterHash(line, -1);
            }
            continue;
        }
        if (current < 0) return Error("SetBlock has data before the first %BLOCK identifier.");
        VTFSetItemBlock& block = m_itemBlocks[static_cast<size_t>(current)];
        if (block.m_iCount < 1) continue;
        // The data line is pushed back so that ReadData starts with it.
        m_pParser->PushBackLine();
        // The array is emptied first, so the record gets exactly the values ReadData reads now.
        block.m_items.Truncate(0);
        // ReadData asks for m_iCount values, the number of lines the first pass counted for this
        // section.
        if (!ReadData(block.m_items, 1, block.m_iCount, nullptr)) return FileError("Error reading set items");
    }
}

// Skips to the data section and rereads the records in first-pass order, taking the element block
// ID and item count from the file again before reading the items into each record.
bool VTFSetBlock::ReadBinaryItems() {
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!m_pParser->StartReadDataBlock(GetDataSize()))
        return SetErrorFromCode(Location("VTFSetBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    for (VTFSetItemBlock& block : m_itemBlocks) {
        int count = 0;
        if (!ReadItemRecord(block.m_iElementBlockID, count)) return false;
        block.m_iCount = count;
        if (count > 0 && !ReadData(block.m_items, 1, count, nullptr)) return FileError("Error reading set items");
    }
    return true;
}

// Writes the set in the parser's form. The text form writes directives followed by one value per
// line in each "%BLOCK" section. The binary form writes the data section first and hands the
// header to WriteDataSection. At least one item block is required.
bool VTFSetBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_itemBlocks.empty()) return Error("No item blocks in block");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    // In index mode, items are written one higher, undoing the decrement in LoadItems; an
    // in-memory index 0 is written as 1.
    const int offset = m_mapItemIDs == 0 ? 1 : 0;
    if (m_pParser->IsAscii()) {
        if (!m_name.IsEmpty()) WriteQuotedLine("%NAME", m_name);
        if (m_iSetID >= 0) m_pParser->WriteLineFormat("%%SET_ID %d", m_iSetID);
        if (m_iGeometryID >= 0) m_pParser->WriteLineFormat("%%GEOMETRY_ID %d", m_iGeometryID);
        // The total comes from GetNumItems, which prefers a positive declared total over the held
        // item count.
        m_pParser->WriteLineFormat("%%TOTAL_NUM_ITEMS %d", GetNumItems());
        m_pParser->WriteLine("%ELEMENT_SET");
        // The map flag written here picks the same offset LoadItems applies when the file is read
        // back.
        m_pParser->WriteLine(m_mapItemIDs ? "%MAP_ITEM_IDS" : "%MAP_ITEM_INDICES");
        for (const VTFSetItemBlock& block : m_itemBlocks) {
            m_pParser->WriteLineFormat("%%BLOCK #%d", block.m_iElementBlockID);
            for (int i = 0; i < block.m_items.GetNumItems(); ++i)
                m_pParser->WriteLineFormat("%d", block.m_items[i] + offset);
        }
        return WriteBlockEnd();
    }
    long long payload = 0;
    // Each item block costs a 12-byte record plus 4 bytes per item, summed in 64 bits. For
    // example, blocks of 3 and 5 items give (12+12) + (12+20) = 56 bytes.
    for (const VTFSetItemBlock& block : m_itemBlocks) payload += kItemRecordSize + 4LL * block.m_items.GetNumItems();
    // The size is checked against the section limit before the cast to int, so a large sum cannot
    // be truncated.
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTFSetBlock::WriteBlock()", __LINE__));
    for (const VTFSetItemBlock& block : m_itemBlocks) {
        // The record fields are written in the order ReadItemRecord reads them, with the size word
        // set to 12.
        for (int value : {kItemRecordSize, block.m_iElementBlockID, block.m_items.GetNumItems()})
            m_pParser->Write(value);
        for (int i = 0; i < block.m_items.GetNumItems(); ++i) m_pParser->Write(block.m_items[i] + offset);
    }
    // The total is taken outside the header callback.
    const int total = GetNumItems();
    // WriteDataSection passes the callback the data size the section ends up with, and the
    // callback writes the 112-byte header with it.
    const bool written = WriteDataSection([&](int dataSize) {
        m_pParser->Write(kSetHeaderSize);
        m_pParser->Write(dataSize);
        m_pParser->Write(m_iSetID);
        // The name is cut to 79 characters for the 80-byte name field.
        m_pParser->WriteC80(m_name.Left(79));
        // Set type, map flag, item-block count, geometry ID and total follow in the order
        // ParseBinaryBlock reads them.
        for (int value : {m_iSetType, static_cast<int>(m_mapItemIDs), static_cast<int>(m_itemBlocks.size()),
                          m_iGeometryID, total})
            m_pParser->Write(value);
    });
    return written && WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// VTFDArireStateInfoBlock
// ---------------------------------------------------------------------------

VTFStateInfo::VTFStateInfo() : m_fRefValue(FLT_MAX) {}

// The declared count is 0 until ParseBlock counts the states.
VTFDArireStateInfoBlock::VTFDArireStateInfoBlock(VTFParser* parser, int id) : VTFBlock(parser, id), m_iDeclaredCount(0) {
    SetBlockType(30);
    SetClassTag("VTFDArireStateInfoBlock");
}

// Before loading, the count from the first pass is reported. After loading, the held states are
// counted.
int VTFDArireStateInfoBlock::GetNumItems() {
    return m_states.empty() ? m_iDeclaredCount : static_cast<int>(m_states.size());
}

// Appends a copy without checking for a repeated state ID; FindState then finds the first of equal
// IDs.
bool VTFDArireStateInfoBlock::AddState(const VTFStateInfo& state) {
    m_states.push_back(state);
    return true;
}

// The pointer refers into the state vector, so a later AddState that grows it can invalidate the
// pointer.
VTFStateInfo* VTFDArireStateInfoBlock::FindState(int stateID) {
    for (VTFStateInfo& state : m_states)
        if (state.m_iStateID == stateID) return &state;
    return nullptr;
}

// Tries one past the state count first, then the lowest unused ID from 0 upward. For states 1, 2
// and 3 it answers 4; for states 0, 1 and 4 it answers 2, because 4 is taken and 0 and 1 are in
// use.
int VTFDArireStateInfoBlock::GetFreeStateID() const {
    // An empty block answers 1, the first ID after none.
    const int count = static_cast<int>(m_states.size());
    auto used = [this](int id) {
        for (const VTFStateInfo& state : m_states)
            if (state.m_iStateID == id) return true;
        return false;
    };
    if (!used(count + 1)) return count + 1;
    for (int id = 0; id < count; ++id)
        if (!used(id)) return id;
    return -1;
}

// The declared count is kept, so a later ReadBlock still knows how many states to load.
void VTFDArireStateInfoBlock::FreeBlock() {
    m_states.clear();
    SetLoaded(false);
}

// First pass: the text form counts "%STATE_ID" lines, and the binary form takes the count from the
// header. ParseCountHeader is given the 100-byte minimum record size.
bool VTFDArireStateInfoBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_iDeclaredCount = 0;
    if (m_pParser->IsAscii()) {
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) break;
            const std::vector<VTString> words = SplitWords(line);
            if (!words.empty() && IsWord(words.front(), "%STATE_ID")) {
                // Stops at INT_MAX so the count cannot overflow.
                if (m_iDeclaredCount == INT_MAX) return FileError("Too many states in block.");
                m_iDeclaredCount++;
            }
        }
    } else {
        if (!ParseCountHeader(kMinStateRecordSize, "state", m_iDeclaredCount)) return false;
    }
    SetParsed(true);
    return true;
}

bool VTFDArireStateInfoBlock::ReadBlock() {
    return LoadBlock([this] { return LoadStates(); });
}

// Loads the states and fills gaps: a negative state ID takes the step number, and a blank name
// becomes "State <id>" (ID 7 gives "State 7"). A declared count of 0 or less leaves the block as
// it is.
bool VTFDArireStateInfoBlock::LoadStates() {
    if (m_iDeclaredCount <= 0) return true;
    m_states.clear();
    if (!(m_pParser->IsAscii() ? ReadTextStates() : ReadBinaryStates())) return false;
    for (VTFStateInfo& state : m_states) {
        if (state.m_iStateID < 0) state.m_iStateID = state.m_iStepNumber;
        if (state.m_name.IsBlank()) state.m_name.Format("State %d", state.m_iStateID);
    }
    return true;
}

bool VTFDArireStateInfoBlock::ReadTextStates() {
    // The records are made as the "%STATE_ID" lines come, up to the count
    // the first pass found.
    VTFStateInfo* current = nullptr;
    // Maps each per-state directive to a kind number that the switch below acts on.
    struct Directive {
        const char* word;
        int kind;
    };
    static const Directive kDirectives[] = {{"%STEP", 0},     {"%STATE_NAME", 1},    {"%REF_VALUE", 2},
                                            {"%REF_TIME", 3}, {"%REF_FREQUENCY", 4}, {"%REF_LOADCASE", 5},
                                            {"%REF_OTHER", 6}, {"%GROUP", 7},        {"%PARENT", 8}};
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty() || line.GetStr()[0] != '%') continue;
        const VTString& word = words.front();
        // Each "%STATE_ID" line starts a new state record; later directives fill it until the next
        // "%STATE_ID" line.
        if (IsWord(word, "%STATE_ID")) {
            if (static_cast<int>(m_states.size()) >= m_iDeclaredCount)
                return FileError("More states than the first pass found.");
            m_states.emplace_back();
            current = &m_states.back();
            // A missing or unreadable ID becomes 0.
            current->m_iStateID = SecondWord(words).ToInt(0);
            continue;
        }
        int kind = -1;
        for (const Directive& d : kDirectives)
            if (IsWord(word, d.word)) kind = d.kind;
        // Directives outside the table are ignored.
        if (kind < 0) continue;
        // A known directive needs a state to apply to.
        if (!current) return Error(VTStringFormat("STATE_ID not defined before %s", word.GetStr()));
        switch (kind) {
            case 0: current->m_iStepNumber = SecondWord(words).ToInt(0); break;
            case 1: current->m_name = GetQuotedText(line); break;
            case 2: current->m_fRefValue = SecondWord(words).ToFloat(0); break;
            // Kinds 3 to 6 become reference types 0 to 3 (time, frequency, load case, other), the
            // order of kKinds in WriteBlock.
            case 3: case 4: case 5: case 6: current->m_iRefType = kind - 3; break;
            // "%GROUP" only sets the flag; nothing in the text form clears it.
            case 7: current->m_group = 1; break;
            // The remaining kind is 8, "%PARENT".
            default: current->m_iParentID = SecondWord(words).ToInt(0); break;
        }
    }
}

// Reads the declared number of state records. Each record's size word decides how many of the
// optional fields follow the reference value, and bytes beyond the known fields are skipped.
bool VTFDArireStateInfoBlock::ReadBinaryStates() {
    if (!SkipHeader()) return FileError("Error skipping header");
    // GetMaxSectionSize is passed here as the section limit.
    if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
        return SetErrorFromCode(Location("VTFDArireStateInfoBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    // A single failure count covers every record, so a failed read in any earlier record also
    // fails the checks that follow.
    const int failures = m_pParser->GetFailureCount();
    for (int s = 0; s < m_iDeclaredCount; ++s) {
        const int size = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading state info");
        if (!CheckHeaderSize(size, kMinStateRecordSize)) return false;
        // A record shorter than the full one keeps the defaults of the fields
        // that lie beyond it.
        VTFStateInfo state;
        // This word is read and discarded; WriteBlock writes 0 in its place.
        m_pParser->ReadOneInt();
        state.m_iStateID = m_pParser->ReadOneInt();
        state.m_iStepNumber = m_pParser->ReadOneInt();
        state.m_name = m_pParser->ReadC80AsString();
        state.m_fRefValue = m_pParser->ReadOneFloat();
        if (size >= 104) state.m_iRefType = m_pParser->ReadOneInt();
        if (size >= 108) state.m_group = m_pParser->ReadOneInt() != 0 ? 1 : 0;
        if (size >= 112) state.m_iParentID = m_pParser->ReadOneInt();
        // The bytes of the known fields that were read. For example, a 106-byte record reads
        // through the reference type (104 bytes) and skips 2, and a 112-byte or longer record
        // skips everything past 112.
        const int read = size >= kStateRecordSize ? kStateRecordSize : (size / 4) * 4;
        if (!m_pParser->Skip(size - read) || m_pParser->GetFailureCount() != failures)
            return FileError("Error reading state info");
        m_states.push_back(state);
    }
    return true;
}

// Writes the states: one directive group per state in the text form, or a fixed 112-byte record
// per state behind a 12-byte header in the binary form. An empty block is refused.
bool VTFDArireStateInfoBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_states.empty()) return Error("No state info in block");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    // Indexed by reference type 0 to 3, matching the kinds ReadTextStates maps from these words.
    static const char* const kKinds[] = {"%REF_TIME", "%REF_FREQUENCY", "%REF_LOADCASE", "%REF_OTHER"};
    if (m_pParser->IsAscii()) {
        for (const VTFStateInfo& state : m_states) {
            m_pParser->WriteLineFormat("%%STATE_ID %d", state.m_iStateID);
            if (state.m_iStepNumber > 0) m_pParser->WriteLineFormat("%%STEP %d", state.m_iStepNumber);
            if (!state.m_name.IsEmpty()) WriteQuotedLine("%STATE_NAME", state.m_name);
            // The FLT_MAX default is above this bound, so a state with no reference value writes
            // no "%REF_VALUE" line.
            if (state.m_fRefValue <= 2.99e38f) m_pParser->WriteLineFormat("%%REF_VALUE %g", state.m_fRefValue);
            if (state.m_iRefType >= 0 && state.m_iRefType <= 3) m_pParser->WriteLine(kKinds[state.m_iRefType]);
            if (state.m_group) m_pParser->WriteLine("%GROUP");
            if (state.m_iParentID >= 0) m_pParser->WriteLineFormat("%%PARENT %d", state.m_iParentID);
        }
        return WriteBlockEnd();
    }
    // Every state is written as a full 112-byte record, so the size is the state count times 112,
    // computed in 64 bits.
    const long long payload = static_cast<long long>(kStateRecordSize) * static_cast<long long>(m_states.size());
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTFDArireStateInfoBlock::WriteBlock()", __LINE__));
    for (const VTFStateInfo& state : m_states) {
        // Size word, the zero word that ReadBinaryStates discards, state ID and step number.
        for (int value : {kStateRecordSize, 0, state.m_iStateID, state.m_iStepNumber}) m_pParser->Write(value);
        m_pParser->WriteC80(state.m_name.Left(79));
        m_pParser->Write(state.m_fRefValue);
        for (int value : {state.m_iRefType, static_cast<int>(state.m_group), state.m_iParentID}) m_pParser->Write(value);
    }
    const int count = static_cast<int>(m_states.size());
    const bool written = WriteDataSection([&](int dataSize) {
        // Header size 12, the data size from WriteDataSection and the state count.
        for (int value : {kStateHeaderSize, dataSize, count}) m_pParser->Write(value);
    });
    return written && WriteBlockEnd();
}
