// The two blocks of per-part matrices: the older *TRANSFORMATIONS block
// (read only) and the *TRANSFORMATIONRESULT block of the exporter.
#include <new>

#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

// Builds the location passed to SetAllocError from this file's module tag plus the caller's
// function name and line.
VTString Location(const char* function, int line) {
    return VTErrorLocation("VTOVTFTransformationBlocks", function, line);
}

// Row r (0-2 rotation, 3 translation) of three values into the matrix;
// column 3 is 0 for rows 0-2 and 1 for row 3.
void SetMatrixRow(VTMatrix4& matrix, int r, const float* values) {
    // The matrix is stored row by row in m, so row r starts at m[4*r]. For r = 3 and values (1, 2,
    // 3), entries m[12] to m[15] become 1, 2, 3, 1.
    float* row = matrix.m + 4 * r;
    row[0] = values[0];
    row[1] = values[1];
    row[2] = values[2];
    // Column 3 is never read from a file but rebuilt here, which is why WriteBlock below emits
    // only three values per row.
    row[3] = r == 3 ? 1.0f : 0.0f;
}

// The first three words of a text line as floats (0 when missing or
// unreadable).
void LineValues(const std::vector<VTString>& words, float* values) {
    // Words past the third are ignored, so the line "1 2" gives (1, 2, 0).
    for (size_t i = 0; i < 3; ++i) values[i] = i < words.size() ? words[i].ToFloat(0.0f) : 0.0f;
}

// Checked at each %STEP before the count grows, so LoadSteps never sizes m_steps from an unbounded
// text count.
const int kMaxTextSteps = 10000;

}  // namespace

// ---------------------------------------------------------------------------
// *TRANSFORMATIONS
// ---------------------------------------------------------------------------

VTFTransformationBlock::VTFTransformationBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_bWithIDs(false), m_iNumSteps(0) {
    SetBlockType(12);
    SetClassTag("VTFTransformationBlock");
}

bool VTFTransformationBlock::WriteBlock() { return Error("VTFTransformationBlock::WriteBlock, not implemented yet"); }

void VTFTransformationBlock::FreeBlock() {
    // Only the entries are dropped; the parsed step count and name stay, so ReadBlock can load the
    // steps again without a new parse.
    m_steps.clear();
    SetLoaded(false);
}

// With no IDs no entry names a block, and an unloaded block has no entries, so both cases succeed
// without lookups.
bool VTFTransformationBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Block not parsed.");
    if (!IsLoaded() || !m_bWithIDs) return true;
    for (const Step& step : m_steps) {
        // Face set entries must name a block of type 5 and element entries one of type 6; the
        // first missing one ends the check with an error.
        for (const VTFTransformationEntry& entry : step.faceSets)
            if (!m_pParser->FindBlock(5, entry.blockID))
                return Error(VTStringFormat("Indexed face set block (*INDEXEDFACESET) with ID = %d not found in file.",
                                            entry.blockID));
        for (const VTFTransformationEntry& entry : step.elements)
            if (!m_pParser->FindBlock(6, entry.blockID))
                return Error(
                    VTStringFormat("Element block (*ELEMENTS) with ID = %d not found in file.", entry.blockID));
    }
    return true;
}

bool VTFTransformationBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // Reset so that parsing the same block again counts its steps afresh instead of adding to the
    // old count.
    m_iNumSteps = 0;
    // Text blocks must be walked line by line to count steps, while binary blocks carry the count
    // in their header.
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFTransformationBlock::ParseTextBlock() {
    // Data values seen since the last %STEP, with each ID line counting as one; it is 64-bit so a
    // very long step cannot overflow it.
    long long values = 0;
    // The values of the step before must make whole matrices.
    auto wholeMatrices = [&](bool first, const char* message) {
        // With IDs a matrix is an ID line plus four rows (13 values); without IDs it is 12. At the
        // first %STEP with IDs, first is true, so lines ahead of it are not measured.
        const bool ok = m_bWithIDs ? (first || values % 13 == 0) : values % 12 == 0;
        return ok || FileError(message);
    };
    for (;;) {
        const VTString line = ReadBodyLine();
        // ReadBodyLine returns an empty string at the end of the block body, which ends the count.
        if (line.IsEmpty()) break;
        const std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            const VTString& word = words.front();
            if (IsWord(word, "%NAME")) {
                m_name = GetQuotedText(line);
            } else if (IsWord(word, "%WITH_ID")) {
                // These switches only change how the following data lines are counted;
                // ReadTextSteps later uses whichever value the last of them left.
                m_bWithIDs = true;
            } else if (IsWord(word, "%NO_ID")) {
                m_bWithIDs = false;
            } else if (IsWord(word, "%STEP")) {
                // The step that just ended is checked before the new one is counted.
                if (!wholeMatrices(m_iNumSteps == 0, "12 or 13 values must be specified for matrix in each step."))
                    return false;
                if (m_iNumSteps >= kMaxTextSteps) return FileError("Too many steps in block.");
                ++m_iNumSteps;
                values = 0;
            } else if (!IsWord(word, "%INDEXEDFACESET") && !IsWord(word, "%ELEMENTS") &&
                       !IsWord(word, "%STEPNAME") && !IsWord(word, "%STEPTIME")) {
                // The four directives tested above are accepted and passed over in this count;
                // LoadSteps acts on them.
                return FileError("Illegal directive found.");
            }
            continue;
        }
        // With IDs, a count that is a multiple of 13 means the previous matrix ended, so this line
        // must be a lone ID. For example the count goes 0 → 1 (ID) → 4, 7, 10, 13 (rows), and at
        // 13 an ID is expected again.
        if (m_bWithIDs && values % 13 == 0) {
            if (words.size() != 1) return FileError("The block ID must be specifed on a separate line.");
            values += 1;
        } else {
            if (words.size() != 3) return FileError("3 values must be specified on each line.");
            values += 3;
        }
    }
    // The last step has no closing %STEP, so it is checked here. Because first is false, even a
    // block with IDs and no %STEP must end on whole matrices.
    return wholeMatrices(false, "12 or 13 values must be specified for each step.");
}

bool VTFTransformationBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    // The header size counts its own two size ints, as the {16, 48, ...} header in WriteBlock
    // below shows. The 96 here is those 8 bytes plus the 80-byte name and the two ints read next.
    if (!ReadHeaderSizes(96, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    VTString name = m_pParser->ReadC80AsString();
    const int withIDs = m_pParser->ReadOneInt();
    const int count = m_pParser->ReadOneInt();
    // Comparing failure counts catches any failed read of the three fields, and skipping
    // headerSize - 96 bytes lets a longer header still parse.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 96))
        return FileError("Illegal header size found.");
    name.Trim();
    m_name = name;
    m_bWithIDs = withIDs != 0;
    // A step record is at least 96 bytes (number, name, time, two counts).
    if (!CheckHeaderCount(count, 96, dataSize, "step")) return false;
    // Only the count is kept here; the step records themselves are read by ReadBlock.
    m_iNumSteps = count;
    return CheckEndOfBlock(dataSize);
}

bool VTFTransformationBlock::ReadBlock() {
    return LoadBlock([this] { return LoadSteps(); });
}

bool VTFTransformationBlock::LoadSteps() {
    if (!m_pParser->IsAscii()) {
        // Through the data-section buffer, so that compressed files read
        // too; it holds every step record before the steps are sized.
        if (!SkipHeader()) return FileError("Error skipping header");
        if (!m_pParser->StartReadDataBlock(GetDataSize()))
            return SetAllocError(Location("VTFTransformationBlock::ReadBlock()", __LINE__));
        // Each step record needs at least 96 bytes, so a section shorter than 96 times the count
        // is refused before m_steps is sized from a count taken from the file.
        if (!CheckSectionHolds(96LL * m_iNumSteps, m_iNumSteps, "step")) return false;
    }
    try {
        m_steps.assign(static_cast<size_t>(m_iNumSteps), Step());
    } catch (const std::bad_alloc&) {
        return Error("Error allocating memory");
    }
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // Text steps default to numbers 1, 2, … and a time equal to the zero-based index; binary
        // records overwrite both.
        m_steps[i].number = static_cast<int>(i) + 1;
        m_steps[i].time = static_cast<float>(i);
    }
    return m_pParser->IsAscii() ? ReadTextSteps() : ReadBinarySteps();
}

bool VTFTransformationBlock::ReadTextSteps() {
    size_t current = 0;
    bool data = false;
    bool faceSets = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            // Data lines before the first %STEP belong to step 1; the step
            // never moves past the steps the first pass counted.
            if (ReadStepDirective(line, words, m_steps, current, data)) continue;
            // Matrices go to the element list until %INDEXEDFACESET appears, then to face sets
            // until %ELEMENTS switches back.
            if (IsWord(words.front(), "%INDEXEDFACESET"))
                faceSets = true;
            else if (IsWord(words.front(), "%ELEMENTS"))
                faceSets = false;
            continue;
        }
        VTFTransformationEntry entry;
        // With IDs, the line just read is the ID line, and an unreadable ID becomes -1. Without
        // IDs it is the first matrix row, so it is pushed back for the row loop to read again.
        if (m_bWithIDs)
            entry.blockID = words.empty() ? -1 : words[0].ToInt(-1);
        else
            m_pParser->PushBackLine();
        for (int r = 0; r < 4; ++r) {
            const VTString row = ReadBodyLine();
            // Reaching a directive or the block end before four rows means a partial matrix, which
            // is refused.
            if (row.IsEmpty() || row.GetStr()[0] == '%') return FileError("A matrix must have four rows.");
            float values[3];
            LineValues(SplitWords(row), values);
            SetMatrixRow(entry.matrix, r, values);
        }
        data = true;
        // A block whose parse counted no steps still consumes its matrix lines, but keeps none of
        // them.
        if (m_steps.empty()) continue;
        // faceSets chooses which list of the current step receives the entry.
        try {
            (faceSets ? m_steps[current].faceSets : m_steps[current].elements).push_back(entry);
        } catch (const std::bad_alloc&) {
            return Error("Error allocating memory");
        }
    }
}

bool VTFTransformationBlock::ReadBinarySteps() {
    const int failures = m_pParser->GetFailureCount();
    // A stored matrix is 12 floats (48 bytes), plus a 4-byte block ID when IDs are on, giving 52
    // bytes.
    const int entryBytes = (m_bWithIDs ? 4 : 0) + 48;
    for (Step& step : m_steps) {
        // The fixed part read below is number, 80-byte name, time and two counts: 4 + 80 + 4 + 4 +
        // 4 = 96 bytes.
        if (m_pParser->GetMemoryBytesLeft() < 96) return FileError("The data section ends inside a step record.");
        step.number = m_pParser->ReadOneInt();
        step.name = m_pParser->ReadC80AsString();
        step.time = m_pParser->ReadOneFloat();
        const int numElements = m_pParser->ReadOneInt();
        const int numFaceSets = m_pParser->ReadOneInt();
        // The failure count taken at entry covers every read so far, so a failure in any earlier
        // step or field stops the load here.
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading a step record.");
        // Both counts come from the file, so their bytes must fit what is left before anything is
        // resized. For example, 2 elements and 1 face set with IDs need 3 * 52 = 156 bytes. Adding
        // 0LL keeps the sum from overflowing int.
        if (numElements < 0 || numFaceSets < 0 ||
            static_cast<long long>(numElements + 0LL + numFaceSets) * entryBytes > m_pParser->GetMemoryBytesLeft())
            return FileError(VTStringFormat("Illegal matrix counts %d and %d found in step.", numElements, numFaceSets));
        try {
            step.elements.resize(static_cast<size_t>(numElements));
            step.faceSets.resize(static_cast<size_t>(numFaceSets));
        } catch (const std::bad_alloc&) {
            return Error("Error allocating memory");
        }
        // In each record the element matrices come before the face set matrices, matching the
        // order of the two counts.
        for (auto* list : {&step.elements, &step.faceSets})
            for (VTFTransformationEntry& entry : *list) {
                if (m_bWithIDs) entry.blockID = m_pParser->ReadOneInt();
                float values[12];
                // All 12 floats are read in one call and then split into four rows of three.
                if (!m_pParser->ReadRecords(nullptr, values, 12, 1)) return FileError("Error reading a matrix.");
                for (int r = 0; r < 4; ++r) SetMatrixRow(entry.matrix, r, values + 3 * r);
            }
        // Catches a failed ID read, which ReadRecords does not report.
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading a matrix.");
    }
    return true;
}

// ---------------------------------------------------------------------------
// *TRANSFORMATIONRESULT
// ---------------------------------------------------------------------------

VTFTransformationResultBlock::VTFTransformationResultBlock(VTFParser* parser, int id) : VTFBlock(parser, id) {
    SetBlockType(25);
    SetClassTag("VTFTransformationResultBlock");
}

void VTFTransformationResultBlock::FreeBlock() {
    // The block owns m_pMatrix; once it is null, GetInfoString prints no matrix and WriteBlock
    // returns false.
    delete m_pMatrix;
    m_pMatrix = nullptr;
    SetLoaded(false);
}

VTString& VTFTransformationResultBlock::GetInfoString(VTString& text) {
    VTFBlock::GetInfoString(text);
    text += VTStringFormat("\nIFS block ID: %d", m_iIFSBlockID);
    text += VTStringFormat("\nElement block ID: %d", m_iElementBlockID);
    // Without a loaded matrix, only the two IDs are shown.
    if (!m_pMatrix) return text;
    const float* m = m_pMatrix->m;
    // One line per column k: entry k of rows 0 to 3.
    for (int k = 0; k < 4; ++k) {
        // Newlines go before the first line and between lines, never after the last. Since the
        // translation sits in row 3, it appears as the last number on each of the first three
        // lines.
        if (k == 0) text += "\n";
        text += VTStringFormat(" %8.6f  %8.6f  %8.6f  %8.6f", m[k], m[4 + k], m[8 + k], m[12 + k]);
        if (k < 3) text += "\n";
    }
    return text;
}

bool VTFTransformationResultBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    if (m_pParser->IsAscii()) {
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) break;
            const std::vector<VTString> words = SplitWords(line);
            if (line.GetStr()[0] == '%') {
                // WriteBlock writes IDs as "#n"; -1 is the value given when GetIDAfterHash finds
                // no number.
                if (IsWord(words.front(), "%IFS_BLOCK_ID"))
                    m_iIFSBlockID = GetIDAfterHash(line, -1);
                else if (IsWord(words.front(), "%ELEMENT_BLOCK_ID"))
                    m_iElementBlockID = GetIDAfterHash(line, -1);
                else
                    m_pParser->Warning(VTString("Unknown Identifier found in transformation result block."));
                continue;
            }
            // A quick scan skips the per-line check, so only a full parse confirms that each data
            // line has three values.
            if (!m_pParser->IsQuickScan() && words.size() != 3)
                return FileError("Error in matrix. \nEach line must contain 3 values.");
        }
    } else {
        m_pParser->ResetBytesRead();
        int headerSize = 0, dataSize = 0;
        // 16 bytes of header: the two size ints plus the face set ID and the element block ID,
        // matching WriteBlock's {16, 48, ifs, elements}.
        if (!ReadHeaderSizes(16, headerSize, dataSize)) return false;
        const int failures = m_pParser->GetFailureCount();
        const int ifs = m_pParser->ReadOneInt();
        const int elements = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 16))
            return FileError("Illegal header size found.");
        m_iIFSBlockID = ifs;
        m_iElementBlockID = elements;
        if (!CheckEndOfBlock(dataSize)) return false;
    }
    SetParsed(true);
    return true;
}

bool VTFTransformationResultBlock::ReadBlock() {
    // An already loaded block returns true without reading again.
    if (IsLoaded()) return true;
    if (!m_pParser || !IsParsed()) return Error("Block not parsed");
    if (m_pParser->SetFilePos(m_filePos) != 0) return false;
    if (!SkipHeader()) return FileError("Error skipping header");
    // A matrix left from an earlier load is overwritten in place instead of being allocated again.
    if (!m_pMatrix) m_pMatrix = VTNew<VTMatrix4>();
    if (!m_pMatrix) return SetAllocError(Location("VTFTransformationResultBlock::ReadBlock()", __LINE__));
    float values[12];
    if (m_pParser->IsAscii()) {
        // Four rows inside the block: a block with fewer fails instead of
        // taking the next block's line.
        for (int r = 0; r < 4; ++r) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty() || line.GetStr()[0] == '%') {
                // Freeing drops the matrix and clears the loaded flag, so a failed read never
                // leaves a half-filled matrix visible.
                FreeBlock();
                return FileError("A transformation result must have four rows of three values.");
            }
            LineValues(SplitWords(line), values + 3 * r);
        }
    } else {
        // Plain floats after the header, never a buffered data section.
        const int failures = m_pParser->GetFailureCount();
        for (float& value : values) value = m_pParser->ReadOneFloat();
        if (m_pParser->GetFailureCount() != failures) {
            FreeBlock();
            return FileError("Error reading the matrix.");
        }
    }
    // Both forms fill values as four rows of three, which one loop then turns into the matrix.
    for (int r = 0; r < 4; ++r) SetMatrixRow(*m_pMatrix, r, values + 3 * r);
    SetLoaded(true);
    return true;
}

bool VTFTransformationResultBlock::WriteBlock() {
    if (!m_pParser) return false;
    // At most one ID may be set (>= 0). If both are negative, text output writes no ID directive
    // and binary output stores both as they are.
    if (m_iIFSBlockID >= 0 && m_iElementBlockID >= 0)
        return Error("A transformation result moves either an element block or a face set, not both.");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (!m_pMatrix) return false;
    const float* m = m_pMatrix->m;
    if (m_pParser->IsAscii()) {
        if (m_iIFSBlockID >= 0)
            m_pParser->WriteLineFormat("%%IFS_BLOCK_ID #%d", m_iIFSBlockID);
        else if (m_iElementBlockID >= 0)
            m_pParser->WriteLineFormat("%%ELEMENT_BLOCK_ID #%d", m_iElementBlockID);
        // Only columns 0-2 are written; ReadBlock rebuilds column 3.
        for (int r = 0; r < 4; ++r) m_pParser->WriteLineFormat("%g %g %g", m[4 * r], m[4 * r + 1], m[4 * r + 2]);
    } else {
        // 16 is the header size counting these four ints, and 48 is the data size of the twelve
        // 4-byte floats that follow.
        const int header[4] = {16, 48, m_iIFSBlockID, m_iElementBlockID};
        for (int value : header) m_pParser->Write(value);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) m_pParser->Write(m[4 * r + c]);
    }
    return WriteBlockEnd();
}
