// The indexed-face-set block: first pass, loading, conversion of the node
// references, the face-set part and writing.
//
// The polygon and reference counts of the first pass size the arrays; the
// loaders never store beyond them, and the references are checked against
// the node block once they are node indices.
#include <climits>
#include <cstring>
#include <new>

#include "VTOIFSGeometry.h"
#include "VTOVTFBlocks.h"

namespace {

// Reads and writes an indexed face set: polygons given as runs of node references, with the last
// reference of each polygon carried negative in the file. ParseBlock makes a first pass that only
// records the header and counts polygons and references. ReadBlock later sizes the connectivity,
// start and ID arrays from those counts and fills them from text or binary data. It then turns
// one-based node indices into zero-based ones checked against the referenced node block, unless
// node IDs are kept. GetIFS copies the loaded arrays into a face-set part, and WriteBlock checks
// the arrays before writing the block in text or binary form.
VTString Location(const char* function, int line) {
    return VTErrorLocation("VTOVTFIndexedFaceSetBlock", function, line);
}

// The binary header up to and including the reference count: two size words, the node block ID, 80
// characters of text, three colour floats, the flag and the two counts, 8 + 4 + 80 + 12 + 12 = 116
// bytes.
const int kIFSHeaderSizeRead = 116;
// The header WriteBlock writes: those 116 bytes plus the part ID and the map mode, 4 bytes each.
const int kIFSHeaderSize = 124;

}  // namespace

// A part ID of -1 means none, and WriteBlock then leaves out %PART_ID; ParseBlock replaces the map
// mode set here.
VTFIndexedFaceSetBlock::VTFIndexedFaceSetBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id),
      m_iPartID(-1),
      m_iNodeBlockID(0),
      m_pColor(nullptr),
      m_bWithIDs(false),
      m_iPolygonCount(0),
      m_iConnectivityCount(0),
      m_mapMode(MAP_NODE_INDICES) {
    SetBlockType(5);
    SetClassTag("VTFIndexedFaceS");
}

VTFIndexedFaceSetBlock::~VTFIndexedFaceSetBlock() { delete[] m_pColor; }

VTString& VTFIndexedFaceSetBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nName: %s\nPart ID: %d", m_name.GetStr(), m_iPartID);
    return text;
}

bool VTFIndexedFaceSetBlock::SetColor(float r, float g, float b) { return StoreColor(m_pColor, r, g, b); }

// The binary header's text lands in the description, so a block read from binary shows it while
// its name is blank.
VTString VTFIndexedFaceSetBlock::GetDisplayName() const { return m_name.IsBlank() ? m_description : m_name; }

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFIndexedFaceSetBlock::ParseBlock() {
    // Stays not given unless a directive or the binary header sets it; ConvertReferences then
    // follows whether the node block has IDs.
    m_mapMode = MAP_NOT_GIVEN;
    if (!m_pParser || !StoreFilePos()) return false;
    // Restarted so that a repeated first pass does not add to the totals of an earlier one.
    m_iPolygonCount = 0;
    m_iConnectivityCount = 0;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFIndexedFaceSetBlock::ParseTextBlock() {
    // The directives, up to the first data line.
    VTString line;
    for (;;) {
        line = m_pParser->ReadLine();
        // An empty line ends the block; the data loop below then does not run and the block has no
        // polygons.
        if (line.IsEmpty()) break;
        const char first = line.GetStr()[0];
        // A line opening with '*' starts the next block; it is pushed back for the parser to read
        // again, and a block of directives only is refused.
        if (first == '*') {
            m_pParser->PushBackLine();
            return FileError("No data in indexed face set block.");
        }
        // The first line that is not a directive is the first data line; it stays in line for the
        // loop below.
        if (first != '%') break;
        const std::vector<VTString> words = SplitWords(line);
        const VTString& word = words.front();
        if (IsWord(word, "%NO_ID")) {
            m_bWithIDs = false;
        } else if (IsWord(word, "%WITH_ID")) {
            m_bWithIDs = true;
        } else if (IsWord(word, "%NAME")) {
            m_name = GetQuotedText(line);
        } else if (IsWord(word, "%DESCRIPTION")) {
            m_description = GetQuotedText(line);
        } else if (IsWord(word, "%NODES")) {
            const int hash = line.FindChar('#');
            if (hash < 0) return FileError("No node block ID specified in %NODES. Missing #ID.");
            // The text after '#' is the ID, so "%NODES #3" refers to node block 3.
            m_iNodeBlockID = line.Mid(hash + 1).ToInt(0);
        } else if (IsWord(word, "%COLORS")) {
            float rgb[3] = {0.0f, 0.0f, 0.0f};
            // Up to three values follow the keyword and missing ones stay 0: "%COLORS 1 0.5" gives
            // (1, 0.5, 0).
            for (size_t i = 0; i < 3 && i + 1 < words.size(); ++i) rgb[i] = words[i + 1].ToFloat(0.0f);
            if (!SetColor(rgb[0], rgb[1], rgb[2])) return false;
        } else if (IsWord(word, "%PART_ID")) {
            // A %PART_ID without a value gives part 0.
            m_iPartID = words.size() > 1 ? words[1].ToInt(0) : 0;
        } else if (IsWord(word, "%MAP_NODE_IDS")) {
            m_mapMode = MAP_NODE_IDS;
        } else if (IsWord(word, "%MAP_NODE_INDICES")) {
            m_mapMode = MAP_NODE_INDICES;
        } else {
            return FileError("Illegal token found");
        }
    }
    // The data lines: one polygon each.
    for (; !line.IsEmpty(); line = ReadBodyLine()) {
        if (line.GetStr()[0] == '%') return FileError("A directive (%XX) was found in the data section.");
        // The ID word is not a reference: with %WITH_ID the line "7 1 2 -3" counts 3 references.
        const int words = static_cast<int>(SplitWords(line).size()) - (m_bWithIDs ? 1 : 0);
        // As in the binary form, every polygon has one reference at least.
        if (words < 1) return FileError("A polygon without node references was found.");
        // Tested before adding, so both counts stay within int.
        if (m_iPolygonCount == INT_MAX || words > INT_MAX - m_iConnectivityCount)
            return FileError("Too many polygons in indexed face set block.");
        m_iPolygonCount++;
        m_iConnectivityCount += words;
    }
    if (m_iNodeBlockID < 0) return FileError("No valid node block is referenced in the header of *INDEXEDFACESET.");
    return true;
}

bool VTFIndexedFaceSetBlock::ParseBinaryBlock() {
    // The byte counter starts at the block header, so the comparisons with headerSize below
    // measure from there.
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kIFSHeaderSizeRead, headerSize, dataSize)) return false;
    // The reads below do not stop on a failure; a changed failure count afterwards shows that one
    // of them failed.
    const int failures = m_pParser->GetFailureCount();
    const int nodeBlockID = m_pParser->ReadOneInt();
    const VTString text = m_pParser->ReadC80AsString();
    // The -1s stay if the vector read fails, and a negative first value means no colour.
    float rgb[3] = {-1.0f, -1.0f, -1.0f};
    m_pParser->ReadOneVector(rgb);
    const int flag = m_pParser->ReadOneInt();
    const int polygons = m_pParser->ReadOneInt();
    const int references = m_pParser->ReadOneInt();
    // The part ID and the map mode are read where the header holds them
    // whole; the rest of the header is passed over.
    int partID = -1;
    int mapMode = MAP_NOT_GIVEN;
    // A 116-byte header skips both reads, leaving part ID -1 and the map mode not given; a
    // 124-byte header supplies both.
    if (m_pParser->GetBytesRead() + 4 <= headerSize) partID = m_pParser->ReadOneInt();
    if (m_pParser->GetBytesRead() + 4 <= headerSize) mapMode = m_pParser->ReadOneInt();
    // Bytes beyond the fields read are passed over: a 132-byte header skips 8.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - m_pParser->GetBytesRead()))
        return FileError("Illegal header size found.");
    // The members change only once the header has been accepted.
    m_iNodeBlockID = nodeBlockID;
    m_description = text;
    m_iPartID = partID;
    // Only the low byte of the map mode is kept.
    m_mapMode = static_cast<VTubyte>(mapMode & 0xFF);
    if (rgb[0] >= 0.0f && !SetColor(rgb[0], rgb[1], rgb[2])) return false;
    // Only a flag of 1 means each polygon carries an ID.
    m_bWithIDs = flag == 1;
    // Every polygon has at least one reference (and its ID) in the section.
    if (!CheckHeaderCount(references, 4, dataSize, "connectivity") ||
        !CheckHeaderCount(polygons, m_bWithIDs ? 8 : 4, dataSize, "polygon"))
        return false;
    // Each reference and each ID takes 4 bytes: a 40-byte section holds 10 values, so 3 polygons
    // with IDs and 8 references (11 values) are refused. The check is passed over when the parser
    // compresses; LoadPolygons checks the section it gets.
    if (static_cast<long long>(references) + (m_bWithIDs ? polygons : 0) > dataSize / 4 && !m_pParser->GetCompression())
        return FileError("The connectivity count is more than the data section holds.");
    // Each polygon needs one reference at least, so it cannot have more polygons than references.
    if (polygons > references) return FileError("The polygon count is more than the connectivity count.");
    m_iPolygonCount = polygons;
    m_iConnectivityCount = references;
    return CheckEndOfBlock(dataSize);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool VTFIndexedFaceSetBlock::ReadBlock() {
    return LoadBlock([this] { return LoadPolygons(); });
}

bool VTFIndexedFaceSetBlock::LoadPolygons() {
    if (!m_pParser->IsAscii()) {
        // The binary header is passed over to reach the data section; the text form is read from
        // the block's start.
        if (!SkipHeader()) return FileError("Error skipping header");
        int held = 0;
        if (!m_pParser->StartReadDataBlock(GetDataSize(), &held, false, GetMaxSectionSize()))
            return SetErrorFromCode(Location("VTFIndexedFaceSetBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        // held is the bytes the section gives: 3 polygons with IDs and 8 references need 44 of
        // them.
        if (static_cast<long long>(m_iConnectivityCount) + (m_bWithIDs ? m_iPolygonCount : 0) > held / 4)
            return Error("The data section holds fewer references than the header says.");
    }
    // The arrays of an earlier load are dropped before sizing anew from the first-pass counts.
    m_connectivity.Free();
    m_polygonStarts.Free();
    m_polygonIDs.Free();
    // A count of 0 skips its allocation and leaves that array empty.
    const bool sized = (m_iConnectivityCount < 1 || m_connectivity.Alloc(m_iConnectivityCount, -1, true)) &&
                       (m_iPolygonCount < 1 || m_polygonStarts.Alloc(m_iPolygonCount, -1, true)) &&
                       (!m_bWithIDs || m_iPolygonCount < 1 || m_polygonIDs.Alloc(m_iPolygonCount, -1, true));
    if (!sized) {
        SetAllocError(Location("VTFIndexedFaceSetBlock::ReadBlock()", __LINE__));
        return Error("Out of memory.");
    }
    if (!(m_pParser->IsAscii() ? ReadTextPolygons() : ReadBinaryPolygons())) return false;
    // Found here so that ConvertReferences can use the node block without testing it for null.
    const VTFBlock* nodes = m_pParser->FindBlock(0, m_iNodeBlockID);
    if (!nodes)
        return Error(VTStringFormat("IFS block #%d refers to node block #%d. The node block is not found.", GetID(),
                                    m_iNodeBlockID));
    return ConvertReferences();
}

bool VTFIndexedFaceSetBlock::ReadTextPolygons() {
    int* references = m_connectivity.GetData();
    int polygons = 0;
    int count = 0;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        // The directive lines at the top of the block are read again here and passed over.
        if (line.GetStr()[0] == '%') continue;
        const std::vector<VTString> words = SplitWords(line);
        // An empty line has no ID word to skip.
        const size_t skip = m_bWithIDs && !words.empty() ? 1 : 0;
        const long long lineReferences = static_cast<long long>(words.size() - skip);
        // The arrays hold what the first pass counted, and not one more.
        if (polygons >= m_iPolygonCount) return FileError("Internal error. Wrong number of polygons.");
        // lineReferences is 64-bit, so the sum cannot overflow.
        if (count + lineReferences > m_iConnectivityCount)
            return FileError("Internal error. Wrong number of connectivities.");
        m_polygonStarts[polygons] = count;
        if (m_bWithIDs) m_polygonIDs[polygons] = words.empty() ? 0 : words[0].ToInt(0);
        for (size_t w = skip; w < words.size(); ++w) references[count++] = words[w].ToInt(0);
        // The file carries the last reference negative, so "1 2 -3" is stored as 1, 2, 3.
        if (lineReferences > 0) references[count - 1] = -references[count - 1];
        polygons++;
    }
    // The file must give the same totals as the first pass did.
    if (polygons != m_iPolygonCount) return FileError("Internal error. Wrong number of polygons.");
    if (count != m_iConnectivityCount) return FileError("Internal error. Wrong number of connectivities.");
    return true;
}

bool VTFIndexedFaceSetBlock::ReadBinaryPolygons() {
    int* references = m_connectivity.GetData();
    const int failures = m_pParser->GetFailureCount();
    int count = 0;
    for (int j = 0; j < m_iPolygonCount; ++j) {
        if (m_bWithIDs) m_polygonIDs[j] = m_pParser->ReadOneInt();
        m_polygonStarts[j] = count;
        for (;;) {
            // Each read is checked against the bytes left in the section, so a polygon without its
            // negative end stops at the section's end.
            if (m_pParser->GetMemoryBytesLeft() < 4)
                return FileError("The data section ends inside a polygon of the indexed face set.");
            const int value = m_pParser->ReadOneInt();
            if (count >= m_iConnectivityCount)
                return FileError("The indexed face set holds more references than its header says.");
            // A value below 1 ends the polygon and is stored as its absolute value: -3 is stored
            // as 3.
            references[count++] = value >= 1 ? value : -value;
            if (value < 1) break;
        }
    }
    // One check after the loop covers all reads, the IDs included.
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading the indexed face set");
    if (count != m_iConnectivityCount)
        return FileError("The indexed face set holds fewer references than its header says.");
    return true;
}

bool VTFIndexedFaceSetBlock::ConvertReferences() {
    const VTFNodeBlock* nodes = static_cast<const VTFNodeBlock*>(m_pParser->FindBlock(0, m_iNodeBlockID));
    // IDs stay as they are when the map mode says so, or when it is not given and the node block
    // carries IDs.
    const bool keepIDs =
        m_mapMode == MAP_NODE_IDS || (m_mapMode == MAP_NOT_GIVEN && const_cast<VTFNodeBlock*>(nodes)->HasIDs());
    if (keepIDs) return true;
    // Index mode needs references to convert; an empty connectivity is refused here.
    if (m_connectivity.GetNumItems() < 1 || !m_connectivity.GetData())
        return SetError(Location("VTFIndexedFaceSetBlock::ReadBlock()", __LINE__), 1007, "%s", "Internal VTF Error!");
    int* references = m_connectivity.GetData();
    const int nodeCount = nodes->GetNodeCount();
    for (int i = 0, n = m_connectivity.GetNumItems(); i < n; ++i) {
        // One-based to zero-based in place: with 8 nodes, reference 1 becomes index 0 and
        // reference 9 becomes 8, which is refused and reported as 9.
        const int index = --references[i];
        if (index < 0 || index >= nodeCount)
            return Error(
                VTStringFormat("Node reference %d of polygon reference %d lies outside the %d nodes of node "
                               "block #%d.",
                               index + 1, i, nodeCount, m_iNodeBlockID));
    }
    return true;
}

// The counts stay, so a later ReadBlock sizes the arrays from them again.
void VTFIndexedFaceSetBlock::FreeBlock() {
    m_connectivity.Free();
    m_polygonStarts.Free();
    m_polygonIDs.Free();
    SetLoaded(false);
}

// ---------------------------------------------------------------------------
// Filling and the face-set part
// ---------------------------------------------------------------------------

bool VTFIndexedFaceSetBlock::SetConnectivity(const int* references, int n) {
    m_connectivity.Truncate(0);
    if (n > 0 && (!references || !m_connectivity.SetValues(references, n, 0)))
        return SetAllocError(Location("VTFIndexedFaceSetBlock::SetConnectivity()", __LINE__));
    // The count follows the array, so n of 0 or less leaves it 0.
    m_iConnectivityCount = m_connectivity.GetNumItems();
    return true;
}

bool VTFIndexedFaceSetBlock::SetPolygonStarts(const int* starts, int n) {
    m_polygonStarts.Truncate(0);
    if (n > 0 && (!starts || !m_polygonStarts.SetValues(starts, n, 0)))
        return SetAllocError(Location("VTFIndexedFaceSetBlock::SetPolygonStarts()", __LINE__));
    m_iPolygonCount = m_polygonStarts.GetNumItems();
    return true;
}

// No count or ID flag is set; WriteBlock writes IDs whenever this array is not empty.
bool VTFIndexedFaceSetBlock::SetPolygonIDs(const int* ids, int n) {
    m_polygonIDs.Truncate(0);
    if (n > 0 && (!ids || !m_polygonIDs.SetValues(ids, n, 0)))
        return SetAllocError(Location("VTFIndexedFaceSetBlock::SetPolygonIDs()", __LINE__));
    return true;
}

VTPartIFS* VTFIndexedFaceSetBlock::GetIFS() {
    // ReadBlock loads the arrays first; the caller gets the new part, or null on any failure.
    if (!ReadBlock()) return nullptr;
    VTPartIFS* part = new (std::nothrow) VTPartIFS;
    VTIntArray* starts = part ? new (std::nothrow) VTIntArray(m_polygonStarts) : nullptr;
    // A start copy with fewer items than the source shows that the copy could not allocate.
    if (!starts || starts->GetNumItems() != m_polygonStarts.GetNumItems() || !part->SetConnects(m_connectivity)) {
        delete starts;
        delete part;
        SetAllocError(Location("VTFIndexedFaceSetBlock::GetIFS()", __LINE__));
        return nullptr;
    }
    // From here on a failure deletes only the part, not the starts array separately.
    part->SetPolygonStartArray(starts);
    if (!part->ComputePolygonSizes()) {
        delete part;
        SetAllocError(Location("VTFIndexedFaceSetBlock::GetIFS()", __LINE__));
        return nullptr;
    }
    return part;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool VTFIndexedFaceSetBlock::CheckPolygonsForWriting() {
    const int polygons = m_polygonStarts.GetNumItems();
    const int count = m_connectivity.GetNumItems();
    // IDs are either absent or one for each polygon.
    if (m_polygonIDs.GetNumItems() > 0 && m_polygonIDs.GetNumItems() != polygons)
        return Error("Num IDs differs from num. polygons");
    // Every polygon has one reference at least, and the starts stay within
    // the connectivity.
    for (int j = 0; j < polygons; ++j) {
        const int start = m_polygonStarts[j];
        const int end = j + 1 < polygons ? m_polygonStarts[j + 1] : count;
        // Polygon j spans from its start up to the next start: starts {0, 3, 5} with 7 references
        // give spans 0-3, 3-5 and 5-7; with 5 references the last span is empty and refused.
        if ((j == 0 && start != 0) || start >= end || end > count)
            return Error(VTStringFormat("Illegal polygon start %d of polygon %d.", start, j));
    }
    if (polygons == 0 && count > 0) return Error("Node references without polygons.");
    // Each reference must be written as 1 or more: index 0 passes as 1, a node ID of 0 is refused.
    for (int i = 0; i < count; ++i)
        if (WrittenReference(i) < 1)
            return Error(VTStringFormat("Illegal node reference %d found.", m_connectivity[i]));
    return true;
}

int VTFIndexedFaceSetBlock::WrittenReference(int i) const {
    // Node IDs are written as they stand, indices one-based.
    const int r = m_connectivity[i];
    if (m_mapMode == MAP_NODE_IDS) return r;
    // INT_MAX gives 0 instead of overflowing, and CheckPolygonsForWriting refuses the 0.
    return r < INT_MAX ? r + 1 : 0;
}

bool VTFIndexedFaceSetBlock::WriteBlock() {
    if (!m_pParser) return false;
    // Checked first, so that a refused block leaves nothing behind.
    if (!CheckPolygonsForWriting()) return false;
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const int polygons = m_polygonStarts.GetNumItems();
    const int count = m_connectivity.GetNumItems();
    // IDs are written whenever the ID array is not empty, whatever the parsed flag was.
    const bool withIDs = m_polygonIDs.GetNumItems() > 0;
    const bool ascii = m_pParser->IsAscii();
    if (ascii) {
        m_pParser->WriteLineFormat("%%NODES #%d", m_iNodeBlockID);
        WriteQuotedLine("%NAME", m_name);
        if (!m_description.IsBlank()) WriteQuotedLine("%DESCRIPTION", m_description);
        m_pParser->WriteLine(withIDs ? "%WITH_ID" : "%NO_ID");
        // A map mode that is not given is written as indices.
        m_pParser->WriteLine(m_mapMode == MAP_NODE_IDS ? "%MAP_NODE_IDS" : "%MAP_NODE_INDICES");
        if (m_iPartID >= 0) m_pParser->WriteLineFormat("%%PART_ID %d", m_iPartID);
    } else if (!m_pParser->StartWriteDataBlock(count * 4 + (withIDs ? polygons * 4 : 0))) {
        return SetAllocError(Location("VTFIndexedFaceSetBlock::WriteBlock()", __LINE__));
    }
    VTString line;
    for (int j = 0; j < polygons; ++j) {
        const int end = j + 1 < polygons ? m_polygonStarts[j + 1] : count;
        if (ascii) {
            line = withIDs ? VTStringFormat("%d ", m_polygonIDs[j]) : VTString("");
            for (int i = m_polygonStarts[j]; i < end; ++i)
                line += VTStringFormat("%d ", i + 1 < end ? WrittenReference(i) : -WrittenReference(i));
            m_pParser->WriteLine(line);
            continue;
        }
        if (withIDs) m_pParser->Write(m_polygonIDs[j]);
        for (int i = m_polygonStarts[j]; i < end; ++i)
            m_pParser->Write(i + 1 < end ? WrittenReference(i) : -WrittenReference(i));
    }
    if (!ascii) {
        // The header is written through this callback with the size of the data section.
        const bool written = WriteDataSection([&](int dataSize) {
            for (int value : {kIFSHeaderSize, dataSize, m_iNodeBlockID}) m_pParser->Write(value);
            // The name is cut to 79 characters for the 80-character field.
            m_pParser->WriteC80(m_name.Left(79));
            // No colour is written: -1s, which the first pass reads as no colour.
            const float noColor[3] = {-1.0f, -1.0f, -1.0f};
            m_pParser->Write(noColor);
            for (int value : {withIDs ? 1 : 0, polygons, count, m_iPartID, static_cast<int>(m_mapMode)})
                m_pParser->Write(value);
        });
        if (!written) return false;
    }
    return WriteBlockEnd();
}
