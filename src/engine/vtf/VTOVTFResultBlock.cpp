// The result block: first pass, writing, filling and the ID lookup. Its
// values are loaded by the result reader.
#include <climits>
#include <cstring>
#include <new>

#include "VTOVTFBlocks.h"

namespace {

// Builds the location tag handed to SetErrorFromCode and SetAllocError, made of this class tag,
// the calling function's name and the source line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFResultBlock", function, line); }

// Matches the seven int fields that writeHeader in WriteBlock emits; ParseBinaryBlock reads these
// fields and skips any extra bytes a larger stored header size declares.
const int kResultHeaderSize = 28;

// A keyword's position in this table is its mapping code, as kept in m_iMapping and stored
// directly in binary headers. Reordering entries would change what every stored code means.
const char* const kMappingKeywords[] = {"%PER_NODE",         "%PER_ELEMENT",      "%PER_FACE",
                                        "%PER_ELEMENT_NODE", "%PER_ELEMENT_FACE", "%PER_ELEMENT_FACE_NODE"};
// Must equal the number of entries in kMappingKeywords. It bounds the keyword search,
// GetMappingKeyword and the range check in WriteBlock.
const int kNumMappings = 6;

}  // namespace

// Starts as a scalar, per-node result with no IDs and no target block. WriteBlock refuses the
// block until a map-to ID of 0 or more is set.
VTFResultBlock::VTFResultBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id),
      m_bWithIDs(false),
      m_iNumResults(0),
      m_iDimension(1),
      m_iMapToBlockID(-1),
      m_iMapping(PER_NODE),
      m_pIDIndex(nullptr) {
    SetBlockType(8);
    SetClassTag("VTFResultBlock");
}

VTFResultBlock::~VTFResultBlock() { DropIDIndex(); }

// The sort index is built over m_ids, so it must be dropped whenever the IDs change or are freed;
// GetIndexOfID recreates it on demand.
void VTFResultBlock::DropIDIndex() {
    delete m_pIDIndex;
    m_pIDIndex = nullptr;
}

// Codes outside 0..5 give an empty string instead of reading past the table, e.g. code 6 gives "".
VTString VTFResultBlock::GetMappingKeyword(int code) {
    return VTString(code >= 0 && code < kNumMappings ? kMappingKeywords[code] : "");
}

// Only the array matching the dimension is in use; any dimension other than 3 counts the scalars.
int VTFResultBlock::GetNumItems() { return m_iDimension == 3 ? m_vectors.GetNumItems() : m_scalars.GetNumItems(); }

VTString& VTFResultBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nNum dim: %d\nNum results: %d\nMap to block: #%d\nMapping type: %d", m_iDimension,
                           GetNumItems(), m_iMapToBlockID, m_iMapping);
    return text;
}

// Only node and element mappings are checked against the parser's blocks; face and element-node
// mappings pass without a lookup.
bool VTFResultBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Results block not parsed.");
    if (m_iMapping == PER_NODE && !m_pParser->FindBlock(0, m_iMapToBlockID))
        return Error(VTStringFormat("Node block (*NODES) with id = %d not found in file", m_iMapToBlockID));
    if (m_iMapping == PER_ELEMENT && !m_pParser->FindBlock(6, m_iMapToBlockID))
        return Error(VTStringFormat("Element block (*ELEMENTS) with id = %d not found in file", m_iMapToBlockID));
    return true;
}

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFResultBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // Reset so that parsing again does not add to an earlier count.
    m_iNumResults = 0;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// Scans the text body once, applying % directives as they appear and counting value lines; the
// values themselves are not stored until LoadValues.
bool VTFResultBlock::ParseTextBlock() {
    for (;;) {
        const VTString line = ReadBodyLine();
        // An empty line from ReadBodyLine ends the block successfully.
        if (line.IsEmpty()) return true;
        const char first = line.GetStr()[0];
        if (first == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const VTString& word = words.front();
            if (IsWord(word, "%DIMENSION")) {
                // A missing argument becomes 0, which the check below rejects.
                const int dimension = words.size() > 1 ? words[1].ToInt(0) : 0;
                if (dimension != 1 && dimension != 3)
                    return FileError("Wrong number of dimensions. Only 1 and 3 accepted");
                m_iDimension = dimension;
            } else if (IsWord(word, "%NO_ID")) {
                m_bWithIDs = false;
            } else if (IsWord(word, "%WITH_ID")) {
                m_bWithIDs = true;
            } else if (IsWord(word, "%PER_POLYGON_NODE")) {
                // The mapping is rejected either way; a missing #ID only gets a more specific
                // message.
                if (line.FindChar('#') < 0)
                    return FileError("No node block ID specified in %PER_POLYGON_NODE. Missing #ID.");
                return FileError("Resultsmapping %PER_POLYGON_NODE is not implemented.");
            } else {
                int code = 0;
                while (code < kNumMappings && !IsWord(word, kMappingKeywords[code])) ++code;
                if (code == kNumMappings) return FileError("Unknown Identifier found in block.");
                const int hash = line.FindChar('#');
                if (hash < 0)
                    return FileError(
                        VTStringFormat("No node block ID specified in %s. Missing #ID.", kMappingKeywords[code]));
                m_iMapToBlockID = line.Mid(hash + 1).ToInt(0);
                m_iMapping = code;
            }
            // Directive lines never count as results.
            continue;
        }
        // In quick-scan mode, lines are counted without checking their word counts. Otherwise, a
        // 3D result with IDs needs four words per line, e.g. "17 0.1 0.2 0.3".
        if (!m_pParser->IsQuickScan()) {
            const int words = CountWords(line);
            if (m_bWithIDs && words != m_iDimension + 1)
                return FileError(
                    "Error in results values. \nEach line must contain #dim + 1 values when using %WITH_ID");
            if (!m_bWithIDs && words != m_iDimension)
                return FileError(
                    "Error in results values. \nEach line must contain #dim values when using %NO_ID (default)");
        }
        // Stops the counter from overflowing before the increment.
        if (m_iNumResults == INT_MAX) return FileError("Too many results in block.");
        m_iNumResults++;
    }
}

bool VTFResultBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kResultHeaderSize, headerSize, dataSize)) return false;
    // Failed reads are detected together by comparing the parser's failure counter after all five
    // reads, not by checking each ReadOneInt.
    const int failures = m_pParser->GetFailureCount();
    const int dimension = m_pParser->ReadOneInt();
    const int mapTo = m_pParser->ReadOneInt();
    const int mapping = m_pParser->ReadOneInt();
    const int flag = m_pParser->ReadOneInt();
    const int count = m_pParser->ReadOneInt();
    // Header bytes beyond the fields read here are skipped, so a larger stored header size is
    // accepted.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kResultHeaderSize))
        return FileError("Illegal header size found.");
    if (dimension != 1 && dimension != 3) return FileError("Wrong number of dimensions. Only 1 and 3 accepted");
    m_iDimension = dimension;
    m_iMapToBlockID = mapTo;
    m_iMapping = mapping;
    // Only a flag of exactly 1 means IDs; any other value reads as no IDs.
    m_bWithIDs = flag == 1;
    // The count is checked against the data size using the record size for the chosen ID layout
    // before it is kept.
    if (!CheckHeaderCount(count, GetRecordSize(m_bWithIDs), dataSize, "result")) return false;
    m_iNumResults = count;
    return CheckEndOfBlock(dataSize);
}

bool VTFResultBlock::ReadBlock() {
    return LoadBlock([this] { return LoadValues(); });
}

// Fills the arrays from the block's data, sized by the count found in the first pass.
bool VTFResultBlock::LoadValues() {
    const int n = m_iNumResults;
    // A block with no results loads with nothing allocated.
    if (n < 1) return true;
    if (!SkipHeader()) return FileError("Error skipping header");
    const bool scalar = m_iDimension == 1;
    int held = 0;
    if (!m_pParser->IsAscii()) {
        if (!m_pParser->StartReadDataBlock(GetDataSize(), &held, true, GetMaxSectionSize()))
            return SetErrorFromCode(Location("VTFResultBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        // The section must hold every value before the arrays are sized.
        if (static_cast<long long>(n) * GetRecordSize(m_bWithIDs) > held)
            return Error("The result data section holds fewer values than its header says.");
    }
    if (!(scalar ? m_scalars.Alloc(n, -1, true) : m_vectors.Alloc(n, -1, true)) ||
        (m_bWithIDs && !m_ids.Alloc(n, -1, true)))
        return SetAllocError(Location("VTFResultBlock::ReadBlock()", __LINE__));
    // IDs are read into m_ids alongside the values only when the block has them.
    VTIntArray* ids = m_bWithIDs ? &m_ids : nullptr;
    if (scalar ? !ReadData(m_scalars, 1, n, ids) : !ReadData(m_vectors, n, ids))
        return FileError(scalar ? "Error reading 1D results from VTF file" : "Error reading 3D results from VTF file");
    if (m_bWithIDs) {
        // The nothrow form lets a failed allocation be reported through SetAllocError. The index
        // is built here, so lookups after loading can use it at once.
        m_pIDIndex = new (std::nothrow) VTSortIndex(m_ids);
        if (!m_pIDIndex || !m_pIDIndex->Build())
            return SetAllocError(Location("VTFResultBlock::ReadBlock()", __LINE__));
    }
    return true;
}

VTIntArray* VTFResultBlock::GetIDs() {
    // Returns null both when loading fails and when the block has no IDs.
    if (!ReadBlock() || m_ids.GetNumItems() < 1) return nullptr;
    return &m_ids;
}

VTFloatArray* VTFResultBlock::GetScalarResults() {
    // The dimension is checked first, so asking for the wrong kind of result never triggers a
    // load.
    if (m_iDimension != 1 || !ReadBlock()) return nullptr;
    return &m_scalars;
}

VTVectorArray* VTFResultBlock::GetVectorResults() {
    if (m_iDimension != 3 || !ReadBlock()) return nullptr;
    return &m_vectors;
}

void VTFResultBlock::FreeBlock() {
    DropIDIndex();
    m_ids.Free();
    m_scalars.Free();
    m_vectors.Free();
    // Clearing the loaded flag makes HasIDs and GetIndexOfID fall back to the parsed header
    // fields.
    SetLoaded(false);
}

// ---------------------------------------------------------------------------
// Filling and lookup
// ---------------------------------------------------------------------------

bool VTFResultBlock::HasIDs() const {
    // Before the values are loaded, the parsed flag decides. After that, stored or reserved IDs
    // decide: capacity counts too, so IDs reserved by Allocate report true before any ID is set.
    if (IsParsed() && !IsLoaded()) return m_bWithIDs;
    return m_ids.GetNumItems() > 0 || m_ids.GetCapacity() > 0;
}

bool VTFResultBlock::Allocate(int n, bool withIDs, bool grow) {
    // Sizes only the array for the current dimension, so the dimension must be set before this
    // call. Requests for fewer than one item are refused.
    if (n < 1) return false;
    // The old index would describe IDs that are about to be replaced.
    DropIDIndex();
    const bool sized =
        (m_iDimension == 3 ? m_vectors.Alloc(n, grow ? -1 : 0, true) : m_scalars.Alloc(n, grow ? -1 : 0, true)) &&
        (!withIDs || m_ids.Alloc(n, grow ? -1 : 0, true));
    if (!sized) return SetAllocError(Location("VTFResultBlock::Allocate()", __LINE__));
    return true;
}

bool VTFResultBlock::SetIDs(const VTIntArray* ids, int n) {
    DropIDIndex();
    m_ids.Truncate(0);
    // A null array leaves the block without IDs; otherwise n IDs are copied.
    if (!ids) return true;
    if (!m_ids.SetValuesFromArray(*ids, n, 0)) return SetAllocError(Location("VTFResultBlock::SetIDs()", __LINE__));
    return true;
}

bool VTFResultBlock::SetScalarValues(const VTFloatArray& values, const VTIntArray* ids) {
    // A dimension mismatch returns false without recording an error.
    if (m_iDimension != 1) return false;
    m_scalars.Truncate(0);
    if (values.GetNumItems() > 0 && !m_scalars.SetValuesFromArray(values))
        return SetAllocError(Location("VTFResultBlock::SetScalarValues()", __LINE__));
    // IDs are always replaced, so passing null drops any IDs set earlier.
    return SetIDs(ids, ids ? ids->GetNumItems() : 0);
}

bool VTFResultBlock::SetVectorValues(const VTVectorArray& values, const VTIntArray* ids) {
    if (m_iDimension != 3) return false;
    m_vectors.Truncate(0);
    if (values.GetNumItems() > 0 && !m_vectors.SetValuesFrom(values))
        return SetAllocError(Location("VTFResultBlock::SetVectorValues()", __LINE__));
    return SetIDs(ids, ids ? ids->GetNumItems() : 0);
}

bool VTFResultBlock::SetScalarValue(int index, float value, int id) {
    if (m_iDimension != 1 || index < 0 || index >= m_scalars.GetNumItems()) return false;
    // A negative id leaves the ID untouched. A non-negative id needs an existing ID slot at index.
    if (id >= 0 && index >= m_ids.GetNumItems()) return false;
    m_scalars[index] = value;
    if (id >= 0) {
        // Changing even one ID invalidates the sorted index.
        DropIDIndex();
        m_ids[index] = id;
    }
    return true;
}

bool VTFResultBlock::SetVectorValue(int index, const VTVector& value, int id) {
    if (m_iDimension != 3 || index < 0 || index >= m_vectors.GetNumItems()) return false;
    if (id >= 0 && index >= m_ids.GetNumItems()) return false;
    m_vectors[index] = value;
    if (id >= 0) {
        DropIDIndex();
        m_ids[index] = id;
    }
    return true;
}

// Returns the zero-based position of id, or -1 when it is not found.
int VTFResultBlock::GetIndexOfID(int id) {
    // Same rule as HasIDs, except that after loading only stored IDs count, not reserved capacity.
    const bool withIDs = IsParsed() && !IsLoaded() ? m_bWithIDs : m_ids.GetNumItems() > 0;
    if (withIDs) {
        // A block parsed with IDs but not yet loaded has no IDs in memory, so the lookup fails.
        if (m_ids.GetNumItems() < 1) return -1;
        if (!m_pIDIndex) m_pIDIndex = new (std::nothrow) VTSortIndex(m_ids);
        // Falls back to a linear m_ids.Find when the index cannot be allocated.
        return m_pIDIndex ? m_pIDIndex->Find(id) : m_ids.Find(id);
    }
    const int n = IsParsed() && !IsLoaded() ? m_iNumResults : GetNumItems();
    // Without IDs, IDs are the 1-based positions: with 5 results, id 5 gives 4, and id 0 or 6
    // gives -1.
    return id >= 1 && id <= n ? id - 1 : -1;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool VTFResultBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_iDimension != 1 && m_iDimension != 3) return Error("Result has illegal dimension.");
    if (m_iMapToBlockID < 0) return Error("No map to block ID (node or element) specified.");
    // A mapping no reader accepts is refused before anything is written.
    if (m_iMapping < 0 || m_iMapping >= kNumMappings)
        return Error(VTStringFormat("Illegal result mapping %d. Only 0 to 5 accepted.", m_iMapping));
    const int n = GetNumItems();
    // IDs are written only when some are present, and then there must be one per result.
    const bool withIDs = m_ids.GetNumItems() > 0;
    if (withIDs && m_ids.GetNumItems() != n) return Error("Num IDs differs from num. results");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const float* scalars = m_scalars.GetData();
    const VTVector* vectors = m_vectors.GetData();
    const bool scalar = m_iDimension == 1;
    if (m_pParser->IsAscii()) {
        // The dimension line precedes the values because the text parser checks each value line's
        // word count against the dimension seen so far.
        m_pParser->WriteLine(withIDs ? "%WITH_ID" : "%NO_ID");
        m_pParser->WriteLineFormat("%%DIMENSION %d", m_iDimension);
        m_pParser->WriteLineFormat("%s #%d", kMappingKeywords[m_iMapping], m_iMapToBlockID);
        for (int i = 0; i < n; ++i) {
            // The ID prefix ends with a space, e.g. ID 7 with scalar 1.5 writes "7 1.5".
            const VTString id = withIDs ? VTStringFormat("%d ", m_ids[i]) : VTString("");
            if (scalar)
                m_pParser->WriteLineFormat("%s%g", id.GetStr(), scalars[i]);
            else
                m_pParser->WriteLineFormat("%s%g %g %g", id.GetStr(), vectors[i].x, vectors[i].y, vectors[i].z);
        }
    } else {
        // Passed to both StartDataSection and FinishDataSection. It writes the seven ints in the
        // order ParseBinaryBlock reads them: header size and data size first, then dimension,
        // map-to ID, mapping, ID flag and count.
        auto writeHeader = [&](int dataSize) {
            for (int value :
                 {kResultHeaderSize, dataSize, m_iDimension, m_iMapToBlockID, m_iMapping, withIDs ? 1 : 0, n})
                m_pParser->Write(value);
        };
        if (!StartDataSection(n * GetRecordSize(withIDs), writeHeader)) return false;
        // Each record: the item's ID (when written), then its value.
        if (!m_pParser->WriteRecords(withIDs ? m_ids.GetData() : nullptr,
                                     scalar ? static_cast<const void*>(scalars) : static_cast<const void*>(vectors),
                                     GetRecordSize(false), n)) {
            m_pParser->FinishReadDataBlock();  // drops an open section
            return FileError("Error writing data block to file");
        }
        if (!FinishDataSection(writeHeader)) return false;
    }
    return WriteBlockEnd();
}
