// The position-result block: results at free positions of one element
// block, scalars or vectors with an arrow style.
#include <cfloat>
#include <climits>
#include <cstdio>

#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

VTString Location(const char* function, int line) {
    return VTErrorLocation("VTOVTFPositionResultBlock", function, line);
}

// The binary header is 52 bytes, thirteen 4-byte values: the header and data sizes, ten ints
// (dimension, map-to flag, element block ID, ID mapping, global positions, global results, result
// count and three colour components), then the scaling factor. The writer emits them in this same
// order.
const int kPositionHeaderSize = 52;

struct ArrowStyle {
    int code;
    const char* name;
};
// Arrow styles by their file code. Names are matched in text files and written back for any vector
// whose style is not 1.
const ArrowStyle kArrowStyles[] = {{1, "NORMAL_ARROW"},
                                   {2, "REVERSE_ARROW"},
                                   {3, "DOUBLE_ARROW"},
                                   {4, "NORMAL_ARROW_OUTLINE"},
                                   {101, "SYMMERRIC_ARROW"},
                                   {102, "SYMMETRICREVERSE_ARROW"},
                                   {103, "SYMMETRIC_DOUBLE_ARROW"},
                                   {104, "SYMMETRIC_LINE"},
                                   {105, "SYMMETRIC_BARRED_LINE"}};

}  // namespace

VTFPositionResultBlock::VTFPositionResultBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id),
      m_iDimension(1),
      m_iNumResults(0),
      m_iMapToElements(-1),
      m_iElementBlockID(-1),
      m_iIDMapping(MAP_NONE),
      m_globalPositions(1),
      m_globalResults(1),
      m_vectorColor{255, 255, 255},
      m_fScalingFactor(1.0f) {
    SetBlockType(22);
    SetClassTag("VTFPositionResultBlock");
}

// A linear search of the table. A code not in it gives "UNKNOWN".
const char* VTFPositionResultBlock::GetArrowStyleName(int code) {
    for (const ArrowStyle& style : kArrowStyles)
        if (style.code == code) return style.name;
    return "UNKNOWN";
}

// Returns -1 when the word names no style, so the caller can try reading the word as a number
// instead.
int VTFPositionResultBlock::GetArrowStyleFromName(const VTString& word) {
    for (const ArrowStyle& style : kArrowStyles)
        if (IsWord(word, style.name)) return style.code;
    return -1;
}

void VTFPositionResultBlock::FreeBlock() {
    m_itemIDs.Free();
    m_positions.Free();
    m_scalars.Free();
    m_vectors.Free();
    m_arrowStyles.Free();
    SetLoaded(false);
}

// n below 1 allocates nothing and leaves the count unchanged, so callers skip the call for an
// empty block. Only the arrays the dimension uses are sized: scalars for 1, vectors and arrow
// styles for 3. The ID array is sized only when asked for. m_iNumResults is set only after every
// allocation has succeeded.
bool VTFPositionResultBlock::Allocate(int n, bool withIDs, bool grow) {
    if (n < 1) return false;
    const int growBy = grow ? -1 : 0;
    if (m_iDimension == 1 && !m_scalars.Alloc(n, growBy, true)) return false;
    if (m_iDimension == 3 && (!m_vectors.Alloc(n, growBy, true) || !m_arrowStyles.Alloc(n, growBy, true))) return false;
    if (withIDs && !m_itemIDs.Alloc(n, growBy, true)) return false;
    if (!m_positions.Alloc(n, growBy, true)) return false;
    m_iNumResults = n;
    return true;
}

bool VTFPositionResultBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Results block not parsed.");
    // The positions belong to the element block that %MAPTO_ELEMENTS names.
    if (m_iMapToElements == 1 && !m_pParser->FindBlock(6, m_iElementBlockID))
        return Error(VTStringFormat("Element block (*ELEMENTS) with id = %d not found in file", m_iElementBlockID));
    return true;
}

bool VTFPositionResultBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // The count is rebuilt from zero on every first pass, so parsing twice does not add the two
    // counts together.
    m_iNumResults = 0;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFPositionResultBlock::ParseTextBlock() {
    for (;;) {
        const VTString line = ReadBodyLine();
        // An empty line from ReadBodyLine ends the first pass, whether the body is empty or fully
        // read.
        if (line.IsEmpty()) return true;
        std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            const VTString& word = words.front();
            if (IsWord(word, "%DIMENSION")) {
                const int dimension = words.size() > 1 ? words[1].ToInt(0) : 0;
                if (dimension != 1 && dimension != 3)
                    return FileError("Wrong number of dimensions. Only 1 and 3 accepted");
                m_iDimension = dimension;
            } else if (IsWord(word, "%MAPTO_ELEMENTS")) {
                if (line.FindChar('#') < 0)
                    return FileError("No element block ID specified in %MAPTO_ELEMENTS. Missing #ID.");
                m_iElementBlockID = GetIDAfterHash(line, -1);
                m_iMapToElements = 1;
            } else if (IsWord(word, "%MAP_NONE")) {
                m_iIDMapping = MAP_NONE;
            } else if (IsWord(word, "%MAP_ID")) {
                m_iIDMapping = MAP_ID;
            } else if (IsWord(word, "%MAP_INDEX")) {
                m_iIDMapping = MAP_INDEX;
            } else if (IsWord(word, "%GLOBAL_POSITIONS") || IsWord(word, "%LOCAL_POSITIONS")) {
                // Both keywords share one branch: the global form sets 1 and the local form sets
                // 0.
                m_globalPositions = IsWord(word, "%GLOBAL_POSITIONS") ? 1 : 0;
            } else if (IsWord(word, "%GLOBAL_RESULTS") || IsWord(word, "%LOCAL_RESULTS")) {
                m_globalResults = IsWord(word, "%GLOBAL_RESULTS") ? 1 : 0;
            } else if (IsWord(word, "%SCALINGFACTOR")) {
                // The factor is read from the text after the keyword. A value that cannot be read
                // becomes 1.
                m_fScalingFactor = line.Mid(word.GetLength()).ToFloat(1.0f);
            } else if (IsWord(word, "%VECTORCOLOR")) {
                int rgb[3] = {255, 255, 255};
                // Any of the three components that sscanf does not read keeps its default of 255.
                std::sscanf(line.GetStr() + word.GetLength(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
                for (int i = 0; i < 3; ++i) m_vectorColor[i] = static_cast<VTubyte>(rgb[i]);
            } else {
                m_pParser->Warning(VTString("Unknown identifier found in block."));
            }
            continue;
        }
        // In a quick scan, data lines are counted without checking how many words they hold.
        if (!m_pParser->IsQuickScan()) {
            // A vector may end in its arrow style, as a keyword or a number.
            int n = static_cast<int>(words.size());
            // For example, a vector block with IDs wants 3 + 3 + 1 = 7 words. A line of 8 words is
            // taken as 7 values plus an arrow style.
            const int wanted = m_iDimension + 3 + (WithIDs() ? 1 : 0);
            if (m_iDimension == 3 && n == wanted + 1) --n;
            if (WithIDs() && n != wanted)
                return FileError(
                    "Error in results values. \nEach line must contain #dim + 4 values when using %WITH_ID");
            if (!WithIDs() && n != wanted)
                return FileError(
                    "Error in results values. \nEach line must contain #dim + 3 values when using %NO_ID (default)");
        }
        // Guards the counter from overflowing int on a very long body.
        if (m_iNumResults == INT_MAX) return FileError("Too many results in block.");
        ++m_iNumResults;
    }
}

bool VTFPositionResultBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kPositionHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    int fields[10];
    for (int& field : fields) field = m_pParser->ReadOneInt();
    const float factor = m_pParser->ReadOneFloat();
    // Any failed read changes the parser's failure count. Header bytes beyond the 52 known ones
    // are skipped, so a larger header still leaves the reader at the data.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kPositionHeaderSize))
        return FileError("Illegal header size found.");
    m_iDimension = fields[0];
    m_iMapToElements = fields[1];
    m_iElementBlockID = fields[2];
    m_iIDMapping = fields[3];
    // Any value other than 1 counts as local.
    m_globalPositions = fields[4] == 1 ? 1 : 0;
    m_globalResults = fields[5] == 1 ? 1 : 0;
    for (int i = 0; i < 3; ++i) m_vectorColor[i] = static_cast<VTubyte>(fields[7 + i]);
    m_fScalingFactor = factor;
    if (m_iDimension != 1 && m_iDimension != 3) return FileError("Wrong number of dimensions. Only 1 and 3 accepted");
    // The count is checked against the data section size, using the record size, before it is
    // kept. This stops an oversized count from sizing arrays later.
    if (!CheckHeaderCount(fields[6], GetRecordSize(), dataSize, "result")) return false;
    m_iNumResults = fields[6];
    return CheckEndOfBlock(dataSize);
}

bool VTFPositionResultBlock::ReadBlock() {
    return LoadBlock([this] { return LoadItems(); });
}

bool VTFPositionResultBlock::LoadItems() {
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!m_pParser->IsAscii()) {
        // The section is in memory (expanded when compressed) and holds
        // every result before the arrays are sized.
        if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
            return SetErrorFromCode(Location("VTFPositionResultBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        // The product is formed in long long so that a large count times the record size cannot
        // overflow int before the check.
        if (!CheckSectionHolds(static_cast<long long>(m_iNumResults) * GetRecordSize(), m_iNumResults, "result"))
            return false;
    }
    // An empty block skips allocation, because Allocate refuses a count below 1.
    if (m_iNumResults > 0 && !Allocate(m_iNumResults, WithIDs(), true))
        return Error("Error allocating memory for results");
    return m_pParser->IsAscii() ? ReadTextItems() : ReadBinaryItems();
}

bool VTFPositionResultBlock::ReadTextItems() {
    int item = 0;
    for (;;) {
        const VTString line = m_pParser->ReadLine();
        if (line.IsEmpty()) break;
        // A '*' line starts the next block. It is pushed back so the parser reads it again as that
        // block's header.
        if (line.GetStr()[0] == '*') {
            m_pParser->PushBackLine();
            break;
        }
        if (line.GetStr()[0] == '%') break;
        // Once every counted slot is filled, further lines are read but ignored, until the block
        // ends.
        if (item >= m_iNumResults) continue;
        const std::vector<VTString> words = SplitWords(line);
        const size_t first = WithIDs() ? 1 : 0;
        const size_t needed = first + 3 + static_cast<size_t>(m_iDimension);
        if (words.size() < needed) continue;
        bool numbers = true;
        float v[6] = {0, 0, 0, 0, 0, 0};
        for (size_t i = first; i < needed; ++i) {
            // FLT_MAX marks a word that is not a number, so the whole line can be rejected.
            const float value = words[i].ToFloat(FLT_MAX);
            numbers = numbers && value != FLT_MAX;
            v[i - first] = value;
        }
        if (!numbers) continue;
        if (WithIDs()) m_itemIDs[item] = words[0].ToInt(0);
        m_positions[item] = VTVector(v[0], v[1], v[2]);
        if (m_iDimension == 1) {
            m_scalars[item] = v[3];
        } else {
            m_vectors[item] = VTVector(v[3], v[4], v[5]);
            // The style after a vector: a keyword or a number; 1 without one.
            int style = 1;
            if (words.size() > needed) {
                style = GetArrowStyleFromName(words[needed]);
                // A word that is not a style name is read as a number. If it is not a number
                // either, it gives style 1.
                if (style < 0) style = words[needed].ToInt(1);
            }
            m_arrowStyles[item] = style;
        }
        ++item;
    }
    // Lines that gave too few values took no slot.
    if (item < m_iNumResults) {
        m_iNumResults = item;
        // Arrays the dimension or ID setting does not use are truncated to 0, not to the item
        // count.
        m_itemIDs.Truncate(WithIDs() ? item : 0);
        m_positions.Truncate(item);
        m_scalars.Truncate(m_iDimension == 1 ? item : 0);
        m_vectors.Truncate(m_iDimension == 3 ? item : 0);
        m_arrowStyles.Truncate(m_iDimension == 3 ? item : 0);
    }
    return true;
}

bool VTFPositionResultBlock::ReadBinaryItems() {
    const int failures = m_pParser->GetFailureCount();
    // Each binary record holds: an optional int ID, three position floats, then either one scalar
    // or three vector floats and an int arrow style. This matches the order WriteBlock writes.
    for (int i = 0; i < m_iNumResults; ++i) {
        if (WithIDs()) m_itemIDs[i] = m_pParser->ReadOneInt();
        m_pParser->ReadOneVector(&m_positions[i].x);
        if (m_iDimension == 1) {
            m_scalars[i] = m_pParser->ReadOneFloat();
        } else {
            m_pParser->ReadOneVector(&m_vectors[i].x);
            m_arrowStyles[i] = m_pParser->ReadOneInt();
        }
    }
    // Failures are counted across the whole loop. One bad read fails the block only after every
    // record has been attempted.
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading position results.");
    return true;
}

bool VTFPositionResultBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_iNumResults <= 0) return Error("No results in block");
    if (m_iDimension != 1 && m_iDimension != 3) return Error("Result has illegal dimension.");
    if (m_iElementBlockID < 0) return Error("No map to block ID (element) specified.");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (WithIDs() && m_itemIDs.GetNumItems() != m_iNumResults) return Error("Num IDs differs from num. results");
    const int n = m_iNumResults;
    static const char* const kMappings[] = {"%MAP_NONE", "%MAP_ID", "%MAP_INDEX"};
    const bool vectors = m_iDimension == 3;
    if (m_pParser->IsAscii()) {
        m_pParser->WriteLineFormat("%%DIMENSION %d", m_iDimension);
        m_pParser->WriteLineFormat("%%MAPTO_ELEMENTS #%d", m_iElementBlockID);
        // A mapping outside 0 to 2 is written as %MAP_NONE.
        m_pParser->WriteLine(m_iIDMapping >= 0 && m_iIDMapping <= 2 ? kMappings[m_iIDMapping] : kMappings[0]);
        m_pParser->WriteLine(m_globalPositions ? "%GLOBAL_POSITIONS" : "%LOCAL_POSITIONS");
        m_pParser->WriteLine(m_globalResults ? "%GLOBAL_RESULTS" : "%LOCAL_RESULTS");
        if (vectors) {
            m_pParser->WriteLineFormat("%%VECTORCOLOR %d %d %d", m_vectorColor[0], m_vectorColor[1], m_vectorColor[2]);
            // The factor is written only when it differs from 1, the value the reader assumes when
            // the keyword is absent.
            if (m_fScalingFactor != 1.0f) m_pParser->WriteLineFormat("%%SCALINGFACTOR %g", m_fScalingFactor);
        }
        for (int i = 0; i < n; ++i) {
            VTString line = WithIDs() ? VTStringFormat("%d ", m_itemIDs[i]) : VTString("");
            const VTVector& p = m_positions[i];
            line += VTStringFormat("%g %g %g", p.x, p.y, p.z);
            if (!vectors) {
                line += VTStringFormat(" %g", m_scalars[i]);
            } else {
                const VTVector& v = m_vectors[i];
                line += VTStringFormat(" %g %g %g", v.x, v.y, v.z);
                // Style 1 is left out because the reader gives a vector without a style word style
                // 1.
                if (m_arrowStyles[i] != 1) line += VTStringFormat(" %s", GetArrowStyleName(m_arrowStyles[i]));
            }
            m_pParser->WriteLine(line);
        }
        return WriteBlockEnd();
    }
    // The record data is written first. The header is then written through WriteDataSection's
    // callback, once the section's final data size is known.
    if (!m_pParser->StartWriteDataBlock(n * GetRecordSize()))
        return SetAllocError(Location("VTFPositionResultBlock::WriteBlock()", __LINE__));
    for (int i = 0; i < n; ++i) {
        if (WithIDs()) m_pParser->Write(m_itemIDs[i]);
        m_pParser->Write(&m_positions[i].x);
        if (vectors) {
            m_pParser->Write(&m_vectors[i].x);
            m_pParser->Write(m_arrowStyles[i]);
        } else {
            m_pParser->Write(m_scalars[i]);
        }
    }
    // The field order matches what ParseBinaryBlock reads: 52, the data size, then fields[0] to
    // fields[9], then the float factor.
    const bool written = WriteDataSection([&](int dataSize) {
        for (int value :
             {kPositionHeaderSize, dataSize, m_iDimension, m_iMapToElements, m_iElementBlockID, m_iIDMapping,
              m_globalPositions ? 1 : 0, m_globalResults ? 1 : 0, n, static_cast<int>(m_vectorColor[0]),
              static_cast<int>(m_vectorColor[1]), static_cast<int>(m_vectorColor[2])})
            m_pParser->Write(value);
        m_pParser->Write(m_fScalingFactor);
    });
    if (!written) return false;
    return WriteBlockEnd();
}
