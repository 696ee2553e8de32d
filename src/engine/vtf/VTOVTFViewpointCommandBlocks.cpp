// Two read-only step blocks: the viewpoints (*VIEWPOINTS, three vectors per
// step, text or binary) and the DArire command lines (*DARIRECOMMANDS, text
// whatever the form of the file).
#include <new>

#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

// Bytes of one binary viewpoint step: number, 80-byte name, time, nine floats.
const int kViewpointStepBytes = 4 + 80 + 4 + 36;

// Shared by the parse and the text load, so a short step gets the same message in both.
const char* const kNineValues = "9 values (3 vectors) must be specified for each step.";

}  // namespace

// ---------------------------------------------------------------------------
// *VIEWPOINTS
// ---------------------------------------------------------------------------

VTFViewpointBlock::VTFViewpointBlock(VTFParser* parser, int id) : VTFBlock(parser, id), m_iNumSteps(0) {
    SetBlockType(13);
    SetClassTag("VTFViewpointBlock");
}

bool VTFViewpointBlock::WriteBlock() { return Error("VTFViewpointBlock::WriteBlock, not implemented yet"); }

// shrink_to_fit releases the step storage as well as clearing it; the step count stays for a later
// ReadBlock.
void VTFViewpointBlock::FreeBlock() {
    m_steps.clear();
    m_steps.shrink_to_fit();
    SetLoaded(false);
}

// Nothing is bounds-checked: step must be below the loaded step count and v in 0-2. The result is
// vectors[3*v] to vectors[3*v+2] of that step.
VTVector VTFViewpointBlock::GetStepVector(int step, int v) const {
    const float* values = m_steps[static_cast<size_t>(step)].vectors + 3 * v;
    return VTVector(values[0], values[1], values[2]);
}

bool VTFViewpointBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // Reset so a repeated parse does not add to the previous count.
    m_iNumSteps = 0;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTFViewpointBlock::ParseTextBlock() {
    int values = 0;
    // Until the first %STEP is seen, lines before it are not checked against the nine-value rule.
    bool stepSeen = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        const std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            const VTString& word = words.front();
            if (IsWord(word, "%STEP")) {
                // For example, a step with four vector lines reaches 12 values and fails here or
                // at the end of the block.
                if (stepSeen && values != 9) return FileError(kNineValues);
                ++m_iNumSteps;
                values = 0;
                stepSeen = true;
            } else if (!IsWord(word, "%STEPNAME") && !IsWord(word, "%STEPTIME")) {
                return FileError("Illegal directive found.");
            }
            continue;
        }
        if (words.size() != 3) return FileError("3 values must be specified on each line.");
        // More than nine values in a step fail at its end; stop counting.
        if (values <= 9) values += 3;
    }
    // The last step has no closing %STEP. A block without data lines also fails, because its count
    // stays 0.
    if (values != 9) return FileError(kNineValues);
    return true;
}

bool VTFViewpointBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    // 92 bytes are the two size ints, the 80-byte name and the step count.
    if (!ReadHeaderSizes(92, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    VTString name = m_pParser->ReadC80AsString();
    const int count = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 92))
        return FileError("Illegal header size found.");
    name.Trim(true);
    m_name = name;
    // Each step takes kViewpointStepBytes (124) bytes, so the count must fit the data size before
    // it is kept.
    if (!CheckHeaderCount(count, kViewpointStepBytes, dataSize, "step")) return false;
    m_iNumSteps = count;
    return CheckEndOfBlock(dataSize);
}

// For example, 10 steps give 1240 bytes. The product is taken in 64 bits so a large count cannot
// overflow int.
int64_t VTFViewpointBlock::GetMaxSectionSize() { return static_cast<int64_t>(m_iNumSteps) * kViewpointStepBytes; }

bool VTFViewpointBlock::ReadBlock() {
    return LoadBlock([this] { return LoadSteps(); });
}

bool VTFViewpointBlock::LoadSteps() {
    if (!m_pParser->IsAscii()) {
        // The section is in memory (expanded when compressed) and its size
        // known before the steps are sized.
        if (!SkipHeader()) return FileError("Error skipping header");
        // The size the steps need is passed along, and CheckSectionHolds then refuses a section
        // too short for them before m_steps is sized.
        if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
            return FileError("Error reading the data section");
        if (!CheckSectionHolds(GetMaxSectionSize(), m_iNumSteps, "step")) return false;
    }
    try {
        m_steps.assign(static_cast<size_t>(m_iNumSteps), Step());
    } catch (const std::bad_alloc&) {
        return Error("Error allocating memory");
    }
    // Default step numbers 1, 2, …; binary records overwrite them.
    for (size_t i = 0; i < m_steps.size(); ++i) m_steps[i].number = static_cast<int>(i) + 1;
    return m_pParser->IsAscii() ? ReadTextSteps() : ReadBinarySteps();
}

bool VTFViewpointBlock::ReadTextSteps() {
    size_t current = 0;
    bool data = false;
    // Receives vectors read while no step exists to hold them.
    float scratch[9];
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            // Data lines before the first %STEP belong to step 1; the step
            // never moves past the steps the first pass counted.
            ReadStepDirective(line, words, m_steps, current, data);
            continue;
        }
        // Three vector lines; a block without steps reads them into scratch.
        float* vectors = current < m_steps.size() ? m_steps[current].vectors : scratch;
        // The data line is pushed back so the vector loop reads it as the first of the three.
        m_pParser->PushBackLine();
        for (int v = 0; v < 3; ++v) {
            const VTString row = ReadBodyLine();
            if (row.IsEmpty() || row.GetStr()[0] == '%') return FileError(kNineValues);
            const std::vector<VTString> values = SplitWords(row);
            // Missing values become 0 and extra ones are ignored, as with the transformation rows.
            for (size_t c = 0; c < 3; ++c) vectors[3 * v + c] = c < values.size() ? values[c].ToFloat(0.0f) : 0.0f;
        }
        data = true;
    }
}

bool VTFViewpointBlock::ReadBinarySteps() {
    const int failures = m_pParser->GetFailureCount();
    for (Step& step : m_steps) {
        step.number = m_pParser->ReadOneInt();
        step.name = m_pParser->ReadC80AsString();
        step.time = m_pParser->ReadOneFloat();
        // The failure count from loop entry catches a failed number, name or time in this or any
        // earlier step.
        if (m_pParser->GetFailureCount() != failures || !m_pParser->ReadRecords(nullptr, step.vectors, 9, 1))
            return FileError("Error reading a viewpoint step.");
    }
    return true;
}

// ---------------------------------------------------------------------------
// *DARIRECOMMANDS
// ---------------------------------------------------------------------------

VTFDArireCommandBlock::VTFDArireCommandBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iNumSteps(0), m_bStartup(false) {
    SetBlockType(14);
    SetClassTag("VTFDArireCommandBlock");
}

bool VTFDArireCommandBlock::WriteBlock() { return Error("VTFDArireCommandBlock::WriteBlock, not implemented yet"); }

void VTFDArireCommandBlock::FreeBlock() {
    m_steps.clear();
    m_steps.shrink_to_fit();
    SetLoaded(false);
}

bool VTFDArireCommandBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    try {
        // Starts with one step of zero commands, so a parsed block always has at least one step.
        m_commandCounts.assign(1, 0);
        bool commandSeen = false;
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) break;
            if (line.GetStr()[0] == '%') {
                const VTString word = SplitWords(line).front();
                if (IsWord(word, "%STARTUP")) {
                    m_bStartup = true;
                } else if (IsWord(word, "%NAME")) {
                    m_name = GetQuotedText(line);
                } else if (IsWord(word, "%STEP")) {
                    // A %STEP before any command opens no step, so commands around it go to step
                    // 1. After the first command, every %STEP appends a step, even right after
                    // another. For example, "%STEP, a, %STEP, b, c" gives counts [1, 2].
                    if (!commandSeen) continue;
                    // Checked before the push, so there are never more than MAX_STEPS steps.
                    if (m_commandCounts.size() >= MAX_STEPS)
                        return FileError(VTStringFormat("Too many steps in block. At most %d are allowed.",
                                                        static_cast<int>(MAX_STEPS)));
                    m_commandCounts.push_back(0);
                } else if (!IsWord(word, "%STEPNAME") && !IsWord(word, "%STEPTIME")) {
                    return FileError("Illegal directive found.");
                }
                continue;
            }
            // Every non-directive line is one command of the newest step.
            ++m_commandCounts.back();
            commandSeen = true;
        }
    } catch (const std::bad_alloc&) {
        return Error("Error Allocation memory");
    }
    // Never below 1, because of the initial entry.
    m_iNumSteps = static_cast<int>(m_commandCounts.size());
    SetParsed(true);
    return true;
}

bool VTFDArireCommandBlock::ReadBlock() {
    return LoadBlock([this] { return LoadSteps(); });
}

// There is no binary branch: command lines are read as text whatever the form of the file.
bool VTFDArireCommandBlock::LoadSteps() {
    try {
        m_steps.assign(static_cast<size_t>(m_iNumSteps), Step());
        // Reserving from the parse's counts lets the push_back calls below fill each step without
        // regrowing when the body matches the parse.
        for (size_t i = 0; i < m_steps.size() && i < m_commandCounts.size(); ++i)
            m_steps[i].commands.reserve(static_cast<size_t>(m_commandCounts[i]));
        size_t current = 0;
        bool commandSeen = false;
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) break;
            if (line.GetStr()[0] != '%') {
                // Commands past the last counted step are dropped.
                if (current < m_steps.size()) m_steps[current].commands.push_back(line);
                commandSeen = true;
                continue;
            }
            // %STARTUP, %NAME and other directives are passed over.
            ReadStepDirective(line, SplitWords(line), m_steps, current, commandSeen);
        }
    } catch (const std::bad_alloc&) {
        return Error("Error allocating memory");
    }
    return true;
}
