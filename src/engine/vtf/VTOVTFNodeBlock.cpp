// The node block: first pass, loading, writing and the node lookup.
#include <climits>

#include "VTOVTFBlocks.h"

namespace {

// Reads and writes a block of node positions, each with an optional integer ID, and maps a node ID
// or index to a position in the array. ParseBlock makes a first pass that counts the nodes and
// notes whether IDs are present. ReadBlock later sizes the coordinate and ID arrays from that
// count, reads text or binary records into them and builds a sorted lookup over the IDs. Every
// call that can change the IDs drops the lookup, and GetNodeIndex makes a new one when it is
// missing.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFNodeBlock", function, line); }

// Two size words, the ID flag and the node count, 4 bytes each.
const int kNodeHeaderSize = 16;

}  // namespace

VTFNodeBlock::VTFNodeBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_bWithIDs(false), m_iNodeCount(0), m_pIDLookup(nullptr) {
    SetBlockType(0);
    SetClassTag("VTFNodeBlock");
}

VTFNodeBlock::~VTFNodeBlock() { DropIDLookup(); }

// The pointer is cleared so that a later call, or the destructor, does not delete it again.
void VTFNodeBlock::DropIDLookup() {
    delete m_pIDLookup;
    m_pIDLookup = nullptr;
}

VTString& VTFNodeBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nNum nodes: %d\nWith ID: %d", m_coordinates.GetNumItems(), HasIDs() ? 1 : 0);
    return text;
}

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFNodeBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // Restarted so that a repeated first pass does not add to an earlier count.
    m_iNodeCount = 0;
    m_bWithIDs = false;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFNodeBlock::ParseTextBlock() {
    // The flag of a directive holds for the whole block, but a data line is
    // checked against the flag in force where it stands.
    for (;;) {
        const VTString line = ReadBodyLine();
        // An empty line ends the block.
        if (line.IsEmpty()) return true;
        const char first = line.GetStr()[0];
        if (first == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const VTString& word = words.front();
            if (IsWord(word, "%NO_ID"))
                m_bWithIDs = false;
            else if (IsWord(word, "%WITH_ID"))
                m_bWithIDs = true;
            else
                return FileError("Unknown Identifier found in block.");
            continue;
        }
        // A quick scan counts lines without checking their word counts.
        if (!m_pParser->IsQuickScan()) {
            const int words = CountWords(line);
            if (m_bWithIDs && words != 4)
                return FileError("Error in node values. \nEach line must contain 4 values when using %WITH_ID");
            if (!m_bWithIDs && words != 3)
                return FileError("Error in node values. \nEach line must contain 3 values when using %NO_ID (default)");
        }
        // Tested before incrementing, so the count stays within int.
        if (m_iNodeCount == INT_MAX) return FileError("Too many nodes in block.");
        m_iNodeCount++;
    }
}

bool VTFNodeBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kNodeHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    const int flag = m_pParser->ReadOneInt();
    const int count = m_pParser->ReadOneInt();
    // A header larger than 16 bytes is passed over to the data section.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kNodeHeaderSize))
        return FileError("Illegal header size found.");
    m_bWithIDs = flag == 1;
    // A node takes 16 bytes with an ID (the ID and three floats), 12 without.
    if (!CheckHeaderCount(count, m_bWithIDs ? 16 : 12, dataSize, "node")) return false;
    m_iNodeCount = count;
    return CheckEndOfBlock(dataSize);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool VTFNodeBlock::ReadBlock() {
    return LoadBlock([this] { return LoadNodes(); });
}

bool VTFNodeBlock::LoadNodes() {
    const int n = m_iNodeCount;
    // With no nodes nothing is read, and the arrays stay as they are.
    if (n < 1) return true;
    if (!SkipHeader()) return FileError("Error skipping header");
    int held = 0;
    if (!m_pParser->IsAscii()) {
        if (!m_pParser->StartReadDataBlock(GetDataSize(), &held, true, GetMaxSectionSize()))
            return SetErrorFromCode(Location("VTFNodeBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        // The section must hold every record before the arrays are sized.
        if (static_cast<long long>(n) * (m_bWithIDs ? 16 : 12) > held)
            return Error("The node data section holds fewer nodes than its header says.");
    }
    if (!m_coordinates.Alloc(n, -1, true) || (m_bWithIDs && !m_ids.Alloc(n, -1, true)))
        return SetAllocError(Location("VTFNodeBlock::ReadBlock()", __LINE__));
    if (!(m_pParser->IsAscii() ? ReadTextNodes() : ReadData(m_coordinates, n, m_bWithIDs ? &m_ids : nullptr)))
        return FileError("Error reading node values");
    // The lookup is built only after the IDs are read, since it is made from them.
    if (m_bWithIDs) {
        m_pIDLookup = new (std::nothrow) VTSortIndex(m_ids);
        if (!m_pIDLookup || !m_pIDLookup->Build())
            return SetAllocError(Location("VTFNodeBlock::ReadBlock()", __LINE__));
    }
    return true;
}

bool VTFNodeBlock::ReadTextNodes() {
    // Directive lines may stand among the data lines; each data line is one
    // record.
    VTVector* xyz = m_coordinates.GetData();
    for (int r = 0; r < m_iNodeCount;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty())
            return m_pParser->RaiseReadError(VTStringFormat("The block ends after %d of %d nodes", r, m_iNodeCount));
        if (line.GetStr()[0] == '%') continue;
        // The line is pushed back so that Read3DData reads it again as the r-th record.
        m_pParser->PushBackLine();
        if (!Read3DData(m_bWithIDs ? m_ids.GetData() + r : nullptr, &xyz[r].x, nullptr, 1)) return false;
        ++r;
    }
    return true;
}

void VTFNodeBlock::FreeBlock() {
    DropIDLookup();
    m_coordinates.Free();
    m_ids.Free();
    SetLoaded(false);
}

// ---------------------------------------------------------------------------
// Filling and lookup
// ---------------------------------------------------------------------------

bool VTFNodeBlock::Allocate(int n, bool withIDs) {
    // Fewer than one node is refused and leaves the arrays untouched.
    if (n < 1) return false;
    DropIDLookup();
    m_ids.Free();
    if (!m_coordinates.Alloc(n) || (withIDs && !m_ids.Alloc(n)))
        return SetAllocError(Location("VTFNodeBlock::Allocate()", __LINE__));
    // Capacity stays reserved while the item counts go to 0, so AddNode fills up to n nodes.
    m_coordinates.Truncate(0);
    m_ids.Truncate(0);
    return true;
}

bool VTFNodeBlock::AddNode(const VTVector& position, int id) {
    const int n = m_coordinates.GetNumItems();
    if (n >= m_coordinates.GetCapacity()) return false;
    // A node with an ID needs room in the ID array as well; a negative id adds a node without one.
    if (id >= 0 && m_ids.GetNumItems() >= m_ids.GetCapacity()) return false;
    m_coordinates.Set(n, position);
    if (id >= 0) {
        // A new ID makes any built lookup stale.
        DropIDLookup();
        m_ids.Add(id);
    }
    return true;
}

bool VTFNodeBlock::SetNodes(const float* xyz, int n, const int* ids) {
    if (!xyz || n < 0) return false;
    DropIDLookup();
    // Without ids the existing ID array is left as it was.
    if (!m_coordinates.SetValuesFromFloats(xyz, n, 0) || (ids && !m_ids.SetValues(ids, n, 0)))
        return SetAllocError(Location("VTFNodeBlock::SetNodes()", __LINE__));
    return true;
}

bool VTFNodeBlock::HasIDs() const {
    // Before loading, the first pass's flag answers; after that, the arrays do.
    if (IsParsed() && !IsLoaded()) return m_bWithIDs;
    // Reserved capacity counts, so a block after Allocate with IDs has IDs before any AddNode.
    return m_ids.GetNumItems() > 0 || m_ids.GetCapacity() > 0;
}

int VTFNodeBlock::GetNodeIndex(int value) {
    if (m_ids.GetNumItems() > 0) {
        // The lookup is made on first use; if it cannot be allocated, a search of the ID array is
        // used instead.
        if (!m_pIDLookup) m_pIDLookup = new (std::nothrow) VTSortIndex(m_ids);
        return m_pIDLookup ? m_pIDLookup->Find(value) : m_ids.Find(value);
    }
    // Without IDs a value is its own index: with 5 nodes, 4 gives 4 and 5 gives -1.
    return value >= 0 && value < m_coordinates.GetNumItems() ? value : -1;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool VTFNodeBlock::WriteBlock() {
    if (!m_pParser) return false;
    const int n = m_coordinates.GetNumItems();
    const bool withIDs = m_ids.GetNumItems() > 0;
    // Checked before anything is written, so that a refused block leaves
    // nothing behind.
    if (withIDs && m_ids.GetNumItems() != n) return Error("Num IDs differs from num. nodes");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const VTVector* xyz = m_coordinates.GetData();
    if (m_pParser->IsAscii()) {
        // Only %WITH_ID is written; a block without it is read as having no IDs.
        if (withIDs) m_pParser->WriteLine("%WITH_ID");
        for (int i = 0; i < n; ++i) {
            if (withIDs)
                m_pParser->WriteLineFormat("%d %g %g %g", m_ids[i], xyz[i].x, xyz[i].y, xyz[i].z);
            else
                m_pParser->WriteLineFormat("%g %g %g", xyz[i].x, xyz[i].y, xyz[i].z);
        }
    } else {
        auto writeHeader = [&](int dataSize) {
            for (int value : {kNodeHeaderSize, dataSize, withIDs ? 1 : 0, n}) m_pParser->Write(value);
        };
        // The expected size is 16 or 12 bytes per node, and the same header callback goes to the
        // start and the finish of the section.
        if (!StartDataSection(n * (withIDs ? 16 : 12), writeHeader)) return false;
        // Each node's record: its ID (when written), then its coordinates.
        const int vectorBytes = static_cast<int>(sizeof(VTVector));
        if (!m_pParser->WriteRecords(withIDs ? m_ids.GetData() : nullptr, xyz, vectorBytes, n)) {
            m_pParser->FinishReadDataBlock();  // drops an open section
            return FileError("Error writing data block to file");
        }
        if (!FinishDataSection(writeHeader)) return false;
    }
    return WriteBlockEnd();
}
