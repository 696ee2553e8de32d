// The DArire step blocks: first passes, loading of the steps, writing, the
// reference checks and the step in effect for a state.
//
// Step and ID counts from a binary file are checked against the bytes of the
// data section (in 64 bits) before anything is sized; a failed load empties
// what it appended and leaves the block not loaded.
#include "VTOVTFStepBlocks.h"

#include <algorithm>
#include <climits>
#include <new>

#include "VTOVTFElementBlock.h"

namespace {

// Builds the error location for this file's allocation and parser errors.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFStepBlocks", function, line); }

// The integer after the first '#' of a line; 0 without one.
int HashValue(const VTString& line) {
    // For example, "%RESULT_ID #12" gives 12. A line without '#' gives 0.
    const int hash = line.FindChar('#');
    return hash < 0 ? 0 : line.Mid(hash + 1).ToInt(0);
}

// Word i as a float, or 0 when the line has fewer words.
float WordAsFloat(const std::vector<VTString>& words, size_t i) {
    return i < words.size() ? words[i].ToFloat(0.0f) : 0.0f;
}

// Caps the number of steps the text first pass of a position-result block may count.
const int kMaxTextSteps = 10000;

}  // namespace

// ---------------------------------------------------------------------------
// Construction, steps and the step in effect
// ---------------------------------------------------------------------------

VTFDArireStepBlock::VTFDArireStepBlock(VTFParser* parser, int id, int type, const char* classTag)
    : VTFStepBlockBase(parser, id),
      m_iDescriptionBlockID(0),
      m_iFirstStepNumber(1),
      m_iResultID(-1),
      m_iSectionID(-1),
      m_fScaleFactor(1.0f),
      m_afOffset{0.0f, 0.0f, 0.0f},
      m_bXOnly(false),
      m_bYOnly(false),
      m_bZOnly(false),
      m_bDeformation(false),
      m_bRelative(false),
      m_bStateFlag(false),
      m_bGeometryIDFlag(false) {
    // The block type and class tag come from the subclass, and type-dependent code uses the block
    // type to tell the kinds apart.
    SetBlockType(type);
    SetClassTag(classTag);
}

VTFDArireStep* VTFDArireStepBlock::NewStep() const {
    // Geometry blocks get geometry steps. The static_casts to VTFDArireGeometryStep elsewhere in
    // this file rely on this.
    if (IsGeometry()) return VTNew<VTFDArireGeometryStep>();
    return VTNew<VTFDArireStep>();
}

// A geometry step counts its face-set and element-block IDs together; any other step counts its
// single ID list.
int VTFDArireStepBlock::CountIDs(const VTFDArireStep& step) {
    const VTFDArireGeometryStep* geometry = dynamic_cast<const VTFDArireGeometryStep*>(&step);
    if (geometry) return geometry->m_ifsIDs.GetNumItems() + geometry->m_elementIDs.GetNumItems();
    return step.m_ids.GetNumItems();
}

// Ownership is taken at once, so the step is deleted on every failure, including a repeated
// number. A new step is inserted at its sorted place, which keeps the ascending order FindStep
// relies on. A repeated number sets error 1200, with the step and block ID in the geometry
// message.
bool VTFDArireStepBlock::AddStep(VTFDArireStep* step) {
    if (!step) return false;
    std::unique_ptr<VTFDArireStep> owned(step);
    if (FindStep(step->m_iStepNumber) >= 0) {
        if (IsGeometry())
            return SetError(Location("VTFDArireStepBlock::AddStep()", __LINE__), 1200,
                            "Step %d in geometry block (ID %d) already defined", step->m_iStepNumber, GetID());
        return SetError(Location("VTFDArireStepBlock::AddStep()", __LINE__), 1200, "%s", "Step already defined");
    }
    const int pos = FindStepInsertPos(step->m_iStepNumber);
    try {
        m_steps.insert(m_steps.begin() + pos, std::move(owned));
    } catch (const std::bad_alloc&) {
        return SetAllocError(Location("VTFDArireStepBlock::AddStep()", __LINE__));
    }
    return true;
}

// Copies the step numbers in order and looks the state index up among them with VTFFindValueIndex.
// A negative state index or an empty block gives -1.
int VTFDArireStepBlock::FindStepIndex(int stateIndex) const {
    if (stateIndex < 0 || m_steps.empty()) return -1;
    std::vector<int> numbers;
    numbers.reserve(m_steps.size());
    for (const auto& step : m_steps) numbers.push_back(step->m_iStepNumber);
    return VTFFindValueIndex(stateIndex, numbers.data(), static_cast<int>(numbers.size()));
}

// The step that the lookup picks for this state, or null when there is none.
VTFDArireStep* VTFDArireStepBlock::StepInEffect(int stateIndex) const {
    const int index = FindStepIndex(stateIndex);
    return index < 0 ? nullptr : m_steps[static_cast<size_t>(index)].get();
}

// Only the ID lists are released. The step objects, with their numbers, names and times, stay for
// the next load.
void VTFDArireStepBlock::FreeBlock() {
    for (auto& step : m_steps) {
        step->m_ids.Free();
        if (VTFDArireGeometryStep* geometry = dynamic_cast<VTFDArireGeometryStep*>(step.get())) {
            geometry->m_ifsIDs.Free();
            geometry->m_elementIDs.Free();
        }
    }
    SetLoaded(false);
}

// The words used in "No steps in ..." errors, chosen by block type.
const char* VTFDArireStepBlock::KindText() const {
    switch (GetBlockType()) {
        case 7: return "geometry block";
        case 9: return "scalar result block";
        case 10: return "vector result block";
        case 31: return "displacement result block";
        case 26: return "transformation block";
        default: return "block";
    }
}

// ---------------------------------------------------------------------------
// Information and references
// ---------------------------------------------------------------------------

VTString& VTFDArireStepBlock::GetInfoString(VTString& text) {
    // The base block's text comes first; the name, step count and up to three steps are appended.
    VTFBlock::GetInfoString(text);
    const int type = GetBlockType();
    // At most the first three steps are detailed.
    const int shown = std::min(GetNumSteps(), 3);
    if (IsGeometry()) {
        text += VTStringFormat("\nName: %s\nNum Steps: %d", m_name.GetStr(), GetNumSteps());
        // The step details need loaded ID lists.
        if (!IsLoaded()) return text;
        for (int i = 0; i < shown; ++i) {
            const VTFDArireGeometryStep& step = *static_cast<const VTFDArireGeometryStep*>(m_steps[i].get());
            text += VTStringFormat("\nSTEP Idx:%d - Geo:%d, State:%d, StepNum:%d, Name:%s", i + 1, step.m_iGeometryID,
                                   step.m_iState, step.m_iStepNumber, step.m_name.GetStr());
            if (step.m_ifsIDs.GetNumItems() > 0) text += "\n%INDEXEDFACESET\n";
            AppendIDs(text, step.m_ifsIDs);
            if (step.m_elementIDs.GetNumItems() > 0) text += "\n%ELEMENTS\n";
            AppendIDs(text, step.m_elementIDs);
        }
        return text;
    }
    text += VTStringFormat("\nName: %s", m_name.GetStr());
    if (type == 9 || type == 10) {
        text += VTStringFormat("\nResultID: %d, SectionID: %d", m_iResultID, m_iSectionID);
        text += VTStringFormat("\nNum Steps: %d", GetNumSteps());
    } else if (type == 31) {
        text += VTStringFormat("\nResultID: %d", m_iResultID);
        text += VTStringFormat("\nDefault Scale Factor: %f", m_fScaleFactor);
        text += VTStringFormat("\nRelative results: %d", m_bRelative ? 1 : 0);
        text += VTStringFormat("\nNum Steps: %d", GetNumSteps());
    } else {
        text += VTStringFormat("\nNum Steps: %d", GetNumSteps());
        text += VTStringFormat("\nResult ID: %d", m_iResultID);
    }
    if (!IsLoaded()) return text;
    for (int i = 0; i < shown; ++i) {
        const VTFDArireStep& step = *m_steps[i];
        // The transformation block's step lines start without the "%" of the other kinds.
        if (type == 26)
            text += VTStringFormat("\nSTEP Idx:%d, State:%d, StepNum:%d, Name:%s\n", i + 1, step.m_iState,
                                   step.m_iStepNumber, step.m_name.GetStr());
        else
            text += VTStringFormat("\n%%STEP Idx:%d - State:%d, StepNum:%d, Name:%s\n", i + 1, step.m_iState,
                                   step.m_iStepNumber, step.m_name.GetStr());
        AppendIDs(text, step.m_ids);
    }
    return text;
}

// Checks that every block this one refers to is present in the file. A geometry block checks its
// description block (when the ID is 1 or more) and, once loaded, each step's face sets (type 5)
// and element blocks (type 6). Transformation blocks check type 25 blocks, and the others check
// results blocks (type 8).
bool VTFDArireStepBlock::ResolveReferences() {
    if (!IsParsed()) return Error(IsGeometry() ? "Geometry block not parsed." : "Block not parsed.");
    if (IsGeometry() && m_iDescriptionBlockID >= 1 && !m_pParser->FindBlock(4, m_iDescriptionBlockID))
        return Error(VTStringFormat("Description block (*DESCRIPTION) with ID = %d not found in file.",
                                    m_iDescriptionBlockID));
    if (!IsLoaded()) return true;
    // Stops at the first missing ID and returns false through Error, naming the ID and the step.
    auto check = [this](const VTIntArray& ids, int type, const char* text, int stepNumber) {
        for (int j = 0; j < ids.GetNumItems(); ++j)
            if (!m_pParser->FindBlock(type, ids[j]))
                return Error(VTStringFormat("%s%d not found in file. Referenced in step %d", text, ids[j], stepNumber));
        return true;
    };
    for (const auto& step : m_steps) {
        if (IsGeometry()) {
            const VTFDArireGeometryStep& g = *static_cast<const VTFDArireGeometryStep*>(step.get());
            if (!check(g.m_ifsIDs, 5, "Indexed face set (*INDEXEDFACESET) with ID = ", g.m_iStepNumber) ||
                !check(g.m_elementIDs, 6, "Element block (*ELEMENTS) with ID = ", g.m_iStepNumber))
                return false;
        } else if (GetBlockType() == 26) {
            if (!check(step->m_ids, 25, "Transformation results block (*TRANSFORMATIONRESULT) with ID = ",
                       step->m_iStepNumber))
                return false;
        } else if (!check(step->m_ids, 8, "Results block (*RESULTS) with ID = ", step->m_iStepNumber)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFDArireStepBlock::ParseBlock() {
    // First pass: stores the position for the load and makes the step objects. The text and binary
    // passes decide the steps and header fields.
    if (!m_pParser || !StoreFilePos()) return false;
    m_steps.clear();
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// Handles one block-level directive of the text form and returns false for a word it does not
// know, which the caller turns into an error. The step-level words are accepted here without
// action, because ReadTextSteps reads them.
bool VTFDArireStepBlock::ParseDirective(const VTString& word, const VTString& line,
                                        const std::vector<VTString>& words) {
    const int type = GetBlockType();
    const bool scalarOrVector = type == 9 || type == 10;
    if (IsWord(word, "%NAME")) {
        m_name = GetQuotedText(line);
    } else if (IsWord(word, "%DESCRIPTION")) {
        // In geometry, scalar and vector blocks, a "%DESCRIPTION" with '#' names a description
        // block by ID; otherwise its quoted text is kept.
        if ((IsGeometry() || scalarOrVector) && line.FindChar('#') >= 0)
            m_iDescriptionBlockID = HashValue(line);
        else
            m_description = GetQuotedText(line);
    } else if (IsWord(word, "%STEPNAME") || IsWord(word, "%STEPTIME")) {
        // Read in the second pass.
    } else if (IsGeometry()) {
        // A geometry block accepts only these per-step words beyond the ones above.
        return IsWord(word, "%GEOMETRY_ID") || IsWord(word, "%INDEXEDFACESET") || IsWord(word, "%ELEMENTS");
    } else if (IsWord(word, "%RESULT_ID")) {
        m_iResultID = HashValue(line);
    } else if (scalarOrVector && IsWord(word, "%SECTION_ID")) {
        m_iSectionID = HashValue(line);
    } else if (scalarOrVector && IsWord(word, "%SCALE_FACTOR")) {
        m_fScaleFactor = WordAsFloat(words, 1);
    } else if (scalarOrVector && IsWord(word, "%OFFSET")) {
        // One offset for a scalar block, three for a vector block.
        for (size_t i = 0; i < (type == 10 ? 3u : 1u); ++i) m_afOffset[i] = WordAsFloat(words, i + 1);
    } else if (type == 10 && (IsWord(word, "%XVALUES") || IsWord(word, "%YVALUES") || IsWord(word, "%ZVALUES"))) {
        // Exactly one of the three component flags ends up set, the one for the word read.
        m_bXOnly = IsWord(word, "%XVALUES");
        m_bYOnly = IsWord(word, "%YVALUES");
        m_bZOnly = IsWord(word, "%ZVALUES");
    } else if (type == 10 && (IsWord(word, "%DEFORMATION") || IsWord(word, "%VECTOR_VALUES"))) {
        m_bDeformation = IsWord(word, "%DEFORMATION");
    } else if (type == 31 && (IsWord(word, "%RELATIVE") || IsWord(word, "%ABSOLUTE"))) {
        m_bRelative = IsWord(word, "%RELATIVE");
    } else {
        return false;
    }
    return true;
}

// Text first pass: makes the steps without reading IDs. A first step numbered 1 exists from the
// start. A "%STEP" before any data renumbers that step, and each "%STEP" after data adds a step.
// For example, "%STEP 5", data, "%STEP 6", data gives steps 5 and 6.
bool VTFDArireStepBlock::ParseTextBlock() {
    VTFDArireStep* first = NewStep();
    if (!first) return SetAllocError(Location("VTFDArireStepBlock::ParseBlock()", __LINE__));
    // The state starts equal to the step number.
    first->m_iStepNumber = first->m_iState = 1;
    if (!AddStep(first)) return false;
    bool data = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        if (line.GetStr()[0] != '%') {
            data = true;
            continue;
        }
        const std::vector<VTString> words = SplitWords(line);
        const VTString word = words.empty() ? VTString("") : words[0];
        if (IsWord(word, "%STEP")) {
            const int number = words.size() > 1 ? words[1].ToInt(0) : 0;
            if (!data) {
                // Before data the one step there is takes the number.
                first->m_iStepNumber = first->m_iState = number;
                continue;
            }
            // Caps the step count at VTF_MAX_ID_LIST.
            if (GetNumSteps() >= VTF_MAX_ID_LIST) return FileError("Too many steps in block.");
            VTFDArireStep* step = NewStep();
            if (!step) return SetAllocError(Location("VTFDArireStepBlock::ParseBlock()", __LINE__));
            step->m_iStepNumber = step->m_iState = number;
            // A repeated step is fatal only in the geometry block; elsewhere
            // it is dropped and its error stays on the block.
            if (!AddStep(step) && IsGeometry()) return false;
            continue;
        }
        // Every other directive goes to ParseDirective, and one it does not know fails the pass.
        if (!ParseDirective(word, line, words)) return FileError("Illegal directive found.");
    }
    // The first section's number is kept because sorting may put other steps ahead of it. With
    // "%STEP 5", data, "%STEP 2", the steps are 2 and 5, and ReadTextSteps must begin at 5.
    m_iFirstStepNumber = first->m_iStepNumber;
    // The writer of the text form names a result's section in its name: a
    // name that ends in the block's own section is read without it, so that
    // it comes back as it was given and the next export writes what this one
    // did (it grew by a section on every round trip, and a result of several
    // sections took the first one's in its name).
    if ((GetBlockType() == 9 || GetBlockType() == 10) && m_iSectionID >= 0) {
        const VTString suffix = SectionSuffix();
        const int n = suffix.GetLength();
        // Only a name strictly longer than the suffix is shortened, so a name equal to the suffix
        // stays whole.
        if (m_name.GetLength() > n && m_name.Right(n).Compare(suffix) == 0)
            m_name = m_name.Left(m_name.GetLength() - n);
    }
    return true;
}

// Size of the full binary header by block type: 92 bytes of sizes, name and count, plus the type's
// fields. Types 9 and 10 add result ID, section ID and state flag (104). Type 31 adds result ID,
// state flag, scale and relative flag (108). Types 11 and 23 add one word (96). Others, type 7
// included, add two (100).
int VTFDArireStepBlock::FullHeaderSize() const {
    switch (GetBlockType()) {
        case 9:
        case 10: return 104;
        case 31: return 108;
        case 11:
        case 23: return 96;
        default: return 100;
    }
}

// Size of a step record before its IDs. The base is step number, name, time and ID count (92). A
// geometry step has element and face-set counts and two reserved words (104), plus 4 bytes each
// for the state and geometry ID when their flags are set; with both flags that makes 112.
int VTFDArireStepBlock::FixedRecordSize() const {
    if (IsPositionResult() || GetBlockType() == 11) return 92;
    if (IsGeometry()) return 104 + (m_bStateFlag ? 4 : 0) + (m_bGeometryIDFlag ? 4 : 0);
    return 92 + (m_bStateFlag ? 4 : 0);
}

// Binary first pass. ResetBytesRead makes GetBytesRead count from here, and present() reads a
// field only while the header, up to the full size, still has bytes left. Fields a shorter header
// does not reach keep their constructor defaults.
bool VTFDArireStepBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(92, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    VTString name = m_pParser->ReadC80AsString();
    const int count = m_pParser->ReadOneInt();
    const int full = FullHeaderSize();
    const int known = std::min(headerSize, full);
    auto present = [&] { return m_pParser->GetBytesRead() < known; };
    const int type = GetBlockType();
    if (present() && type != 7) m_iResultID = m_pParser->ReadOneInt();
    if (type == 7) {
        if (present()) m_bStateFlag = m_pParser->ReadOneInt() != 0;
        if (present()) m_bGeometryIDFlag = m_pParser->ReadOneInt() != 0;
    } else if (type == 9 || type == 10) {
        if (present()) m_iSectionID = m_pParser->ReadOneInt();
        if (present()) m_bStateFlag = m_pParser->ReadOneInt() != 0;
    } else if (type == 31) {
        if (present()) m_bStateFlag = m_pParser->ReadOneInt() != 0;
        if (present()) m_fScaleFactor = m_pParser->ReadOneFloat();
        if (present()) m_bRelative = m_pParser->ReadOneInt() != 0;
    } else if (present()) {
        m_bStateFlag = m_pParser->ReadOneInt() != 0;
    }
    // Bytes of a header longer than the full size are stepped over.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - full))
        return FileError("Illegal header size found.");
    name.Trim();
    m_name = name;
    // Every step has its fixed record in the data section, which must hold
    // them all before the steps are made.
    if (!CheckHeaderCount(count, FixedRecordSize(), dataSize, "step") ||
        !CheckFirstPassSection(static_cast<long long>(count) * FixedRecordSize(), count, dataSize, "step"))
        return false;
    // Reserving ahead means the emplace_back calls below do not reallocate, and allocation failure
    // becomes an error instead of an exception.
    try {
        m_steps.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return SetAllocError(Location("VTFDArireStepBlock::ParseBlock()", __LINE__));
    }
    for (int i = 0; i < count; ++i) {
        VTFDArireStep* step = NewStep();
        if (!step) return SetAllocError(Location("VTFDArireStepBlock::ParseBlock()", __LINE__));
        // Steps are numbered 1 to count for now; ReadBinarySteps replaces the numbers with those
        // of the records.
        step->m_iStepNumber = step->m_iState = i + 1;
        m_steps.emplace_back(step);
    }
    return CheckEndOfBlock(dataSize);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool VTFDArireStepBlock::ReadBlock() {
    // An already loaded block is not read again. A parsed block without steps is an error named by
    // KindText.
    if (IsLoaded()) return true;
    if (IsParsed() && m_steps.empty()) {
        if (IsGeometry()) return Error("No steps in geometry block");
        return Error(VTStringFormat("No steps in %s", KindText()));
    }
    return LoadBlock([this] { return LoadSteps(); });
}

// In a geometry block, repeated geometry IDs are replaced after the steps are read.
bool VTFDArireStepBlock::LoadSteps() {
    if (!(m_pParser->IsAscii() ? ReadTextSteps() : ReadBinarySteps())) return false;
    return !IsGeometry() || MakeGeometryIDsUnique();
}

// Text second pass: walks the sections in file order, sending ID lines to the current step, to its
// face-set or element list in a geometry block. A section whose step is missing or already read
// goes to a scratch list that is dropped.
bool VTFDArireStepBlock::ReadTextSteps() {
    // Each "%STEP" after data selects the step of its number; a section for
    // a number that is missing or already read is passed over.
    std::vector<bool> read(m_steps.size(), false);
    int current = FindStep(m_iFirstStepNumber);
    // When the first number is not found, the first step in order takes the first section.
    if (current < 0) current = 0;
    read[static_cast<size_t>(current)] = true;
    bool data = false;
    // ID lines are face sets until "%ELEMENTS" is seen. The choice carries over into later steps
    // until another of the two words changes it.
    bool faceSets = true;
    VTIntArray passedOver;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        VTFDArireStep* step = current < 0 ? nullptr : m_steps[static_cast<size_t>(current)].get();
        VTFDArireGeometryStep* geometry = IsGeometry() ? static_cast<VTFDArireGeometryStep*>(step) : nullptr;
        if (line.GetStr()[0] != '%') {
            data = true;
            m_pParser->PushBackLine();
            // Passed-over lines are still read, into the scratch list, so that they are consumed.
            VTIntArray& ids = !step ? passedOver
                                    : (geometry ? (faceSets ? geometry->m_ifsIDs : geometry->m_elementIDs) : step->m_ids);
            if (!ReadIDList(ids)) return false;
            passedOver.Free();
            continue;
        }
        const std::vector<VTString> words = SplitWords(line);
        const VTString word = words.empty() ? VTString("") : words[0];
        if (IsWord(word, "%STEP")) {
            // A "%STEP" before any data belongs to the first section, which is already selected.
            if (!data) continue;
            current = FindStep(words.size() > 1 ? words[1].ToInt(0) : 0);
            // A second section for a step already read is passed over.
            if (current >= 0 && read[static_cast<size_t>(current)]) current = -1;
            if (current >= 0) read[static_cast<size_t>(current)] = true;
        } else if (!step) {
            // A section that is passed over.
        } else if (IsWord(word, "%STEPNAME")) {
            step->m_name = GetQuotedText(line);
        } else if (IsWord(word, "%STEPTIME")) {
            step->m_fTime = WordAsFloat(words, 1);
        } else if (geometry && IsWord(word, "%GEOMETRY_ID")) {
            geometry->m_iGeometryID = words.size() > 1 ? words[1].ToInt(0) : 0;
        } else if (IsWord(word, "%INDEXEDFACESET") || IsWord(word, "%ELEMENTS")) {
            faceSets = IsWord(word, "%INDEXEDFACESET");
        }
    }
}

// Appends count IDs to those held. With 3 held and a count of 4, the array grows to 7 and the IDs
// land at positions 3 to 6. The count must fit the section's bytes left at 4 each before anything
// is sized.
bool VTFDArireStepBlock::ReadStepIDs(VTIntArray& ids, int count) {
    // The IDs must lie in what is left of the section.
    if (count < 0 || 4LL * count > m_pParser->GetMemoryBytesLeft())
        return FileError(VTStringFormat("Illegal ID count %d found in step.", count));
    if (count == 0) return true;
    const int held = ids.GetNumItems();
    // The array is resized before reading so that ReadRecords can write straight into its storage
    // after the held IDs.
    if (!ids.Resize(held + count, -1, true)) return SetAllocError(Location("VTFDArireStepBlock::ReadBlock()", __LINE__));
    const int failures = m_pParser->GetFailureCount();
    if (!m_pParser->ReadRecords(nullptr, ids.GetData() + held, 1, count) ||
        m_pParser->GetFailureCount() != failures)
        return FileError("Error reading the IDs of a step.");
    return true;
}

// Binary second pass: for each step, reads the fixed record, replaces the provisional number with
// the record's, then reads its IDs. The state word is present only when the header's state flag is
// set; otherwise the state equals the step number.
bool VTFDArireStepBlock::ReadBinarySteps() {
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!m_pParser->StartReadDataBlock(GetDataSize()))
        return SetAllocError(Location("VTFDArireStepBlock::ReadBlock()", __LINE__));
    const int fixed = FixedRecordSize();
    for (auto& step : m_steps) {
        // The whole fixed record must lie in the section before any of it is read.
        if (m_pParser->GetMemoryBytesLeft() < fixed)
            return FileError(VTStringFormat("The data section ends inside the record of step %d.", step->m_iStepNumber));
        const int failures = m_pParser->GetFailureCount();
        step->m_iStepNumber = m_pParser->ReadOneInt();
        step->m_name = m_pParser->ReadC80AsString();
        step->m_fTime = m_pParser->ReadOneFloat();
        int state = -1;
        if (IsGeometry()) {
            VTFDArireGeometryStep& geometry = static_cast<VTFDArireGeometryStep&>(*step);
            const int elements = m_pParser->ReadOneInt();
            const int faceSets = m_pParser->ReadOneInt();
            m_pParser->ReadOneInt();  // reserved
            m_pParser->ReadOneInt();  // reserved
            if (m_bStateFlag) state = m_pParser->ReadOneInt();
            // Without the geometry-ID flag, the step number serves as the geometry ID.
            geometry.m_iGeometryID = m_bGeometryIDFlag ? m_pParser->ReadOneInt() : step->m_iStepNumber;
            if (m_pParser->GetFailureCount() != failures) return FileError("Error reading a step record.");
            // Element-block IDs are read before face-set IDs, the order of the counts in the
            // record and of WriteBlock.
            if (!ReadStepIDs(geometry.m_elementIDs, elements) || !ReadStepIDs(geometry.m_ifsIDs, faceSets))
                return false;
        } else {
            const int count = m_pParser->ReadOneInt();
            // Position-result records carry no state word.
            if (m_bStateFlag && !IsPositionResult()) state = m_pParser->ReadOneInt();
            if (m_pParser->GetFailureCount() != failures) return FileError("Error reading a step record.");
            if (!ReadStepIDs(step->m_ids, count)) return false;
        }
        step->m_iState = state < 0 ? step->m_iStepNumber : state;
    }
    return true;
}

// Sorts a copy of the geometry IDs and, when any two are equal, renumbers every step 1, 2, 3 ...
// in step order. For IDs 3, 3 and 7, the steps get 1, 2 and 3. The warning is given only when some
// ID was 0 or more; repeats among negative IDs are replaced without a warning.
bool VTFDArireStepBlock::MakeGeometryIDsUnique() {
    std::vector<int> ids;
    try {
        // Reserving first turns an allocation failure into an error before any push_back.
        ids.reserve(m_steps.size());
    } catch (const std::bad_alloc&) {
        return SetAllocError(Location("VTFDArireStepBlock::MakeGeometryIDsUnique()", __LINE__));
    }
    bool anyGiven = false;
    for (const auto& step : m_steps) {
        const int id = static_cast<const VTFDArireGeometryStep&>(*step).m_iGeometryID;
        ids.push_back(id);
        anyGiven = anyGiven || id >= 0;
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) == ids.end()) return true;
    if (anyGiven) m_pParser->Warning(VTString("Non-unique Geometry IDs used. IDs are reassigned."), VTString(""));
    int next = 1;
    for (auto& step : m_steps) static_cast<VTFDArireGeometryStep&>(*step).m_iGeometryID = next++;
    return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void VTFDArireStepBlock::WriteHeaderRecord(int dataSize) {
    // Writes the binary header in the order ParseBinaryBlock reads it, starting with the full size
    // for the type. Position-result blocks put their result ID before the name, and the visibility
    // block puts its default visibility before the count.
    const int type = GetBlockType();
    const int count = GetNumSteps();
    m_pParser->Write(FullHeaderSize());
    m_pParser->Write(dataSize);
    if (IsPositionResult()) {
        m_pParser->Write(m_iResultID);
        m_pParser->WriteC80(m_name.Left(79));
        m_pParser->Write(count);
        return;
    }
    m_pParser->WriteC80(m_name.Left(79));
    if (type == 11) {
        // The visibility block: the default visibility before the count.
        const auto* visibility = static_cast<const VTFDArireVisibilityBlock*>(this);
        m_pParser->Write(visibility->IsDefaultVisible() ? 1 : 0);
        m_pParser->Write(count);
        return;
    }
    m_pParser->Write(count);
    if (type == 7) {
        // The state and geometry-ID flags are both written as 1, since WriteBlock always writes
        // both words in each record.
        for (int value : {1, 1}) m_pParser->Write(value);
    } else if (type == 9 || type == 10) {
        // Result ID, section ID and a state flag of 1.
        for (int value : {m_iResultID, m_iSectionID, 1}) m_pParser->Write(value);
    } else if (type == 31) {
        for (int value : {m_iResultID, 1}) m_pParser->Write(value);
        m_pParser->Write(m_fScaleFactor);
        m_pParser->Write(m_bRelative ? 1 : 0);
    } else {
        for (int value : {m_iResultID, 1}) m_pParser->Write(value);
    }
}

// Writes the steps. The text form writes block directives, then for each step its number, name,
// time and ID lists. The binary form writes a data section of fixed records and IDs, then the
// header through WriteHeaderRecord. A block without steps is refused.
bool VTFDArireStepBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_steps.empty()) return Error("No steps in block");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    const int type = GetBlockType();
    if (m_pParser->IsAscii()) {
        if (!m_name.IsBlank()) {
            // The text form names the section in the result's name.
            WriteQuotedLine("%NAME",
                            (type == 9 || type == 10) && m_iSectionID >= 0 ? m_name + SectionSuffix() : m_name);
        }
        // IsPositionResult decides whether a "%DESCRIPTION" line is written.
        if (IsPositionResult() && !m_description.IsBlank()) WriteQuotedLine("%DESCRIPTION", m_description);
        if (type == 31) m_pParser->WriteLine(m_bRelative ? "%RELATIVE" : "%ABSOLUTE");
        if (!IsGeometry() && m_iResultID >= 0) m_pParser->WriteLineFormat("%%RESULT_ID #%d", m_iResultID);
        if ((type == 9 || type == 10) && m_iSectionID >= 0) m_pParser->WriteLineFormat("%%SECTION_ID #%d", m_iSectionID);
        for (const auto& step : m_steps) {
            m_pParser->WriteLineFormat("%%STEP %d", step->m_iStepNumber);
            if (!step->m_name.IsBlank()) WriteQuotedLine("%STEPNAME", step->m_name);
            if (step->HasTime()) m_pParser->WriteLineFormat("%%STEPTIME %g", step->m_fTime);
            if (!IsGeometry()) {
                WriteIDList(step->m_ids);
                continue;
            }
            const VTFDArireGeometryStep& geometry = static_cast<const VTFDArireGeometryStep&>(*step);
            if (geometry.m_iGeometryID >= 0) m_pParser->WriteLineFormat("%%GEOMETRY_ID %d", geometry.m_iGeometryID);
            if (geometry.m_ifsIDs.GetNumItems() > 0) {
                m_pParser->WriteLine("%INDEXEDFACESET");
                WriteIDList(geometry.m_ifsIDs);
            }
            if (geometry.m_elementIDs.GetNumItems() > 0) {
                m_pParser->WriteLine("%ELEMENTS");
                WriteIDList(geometry.m_elementIDs);
            }
        }
        return WriteBlockEnd();
    }
    // Binary: the records carry the state (and the geometry ID).
    m_bStateFlag = m_bGeometryIDFlag = true;
    const int fixed = FixedRecordSize();
    long long payload = 0;
    // For example, a geometry block of two steps with 3 IDs each takes 2 × (112 + 12) = 248 bytes.
    for (const auto& step : m_steps) payload += fixed + 4LL * CountIDs(*step);
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTFDArireStepBlock::WriteBlock()", __LINE__));
    auto writeIDs = [this](const VTIntArray& ids) {
        for (int j = 0; j < ids.GetNumItems(); ++j) m_pParser->Write(ids[j]);
    };
    for (const auto& step : m_steps) {
        m_pParser->Write(step->m_iStepNumber);
        m_pParser->WriteC80(step->m_name.Left(79));
        m_pParser->Write(step->m_fTime);
        if (IsGeometry()) {
            const VTFDArireGeometryStep& geometry = static_cast<const VTFDArireGeometryStep&>(*step);
            // Element count, face-set count, the two reserved words (0 and -1), state and geometry
            // ID, matching what ReadBinarySteps reads.
            for (int value : {geometry.m_elementIDs.GetNumItems(), geometry.m_ifsIDs.GetNumItems(), 0, -1,
                              step->m_iState, geometry.m_iGeometryID})
                m_pParser->Write(value);
            writeIDs(geometry.m_elementIDs);
            writeIDs(geometry.m_ifsIDs);
            continue;
        }
        m_pParser->Write(step->m_ids.GetNumItems());
        // Position-result and visibility records have no state word, which matches their 92-byte
        // fixed size.
        if (!IsPositionResult() && type != 11) m_pParser->Write(step->m_iState);
        writeIDs(step->m_ids);
    }
    // The header is written with the section's size once the data is complete.
    if (!WriteDataSection([this](int dataSize) { WriteHeaderRecord(dataSize); })) return false;
    return WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// Geometry block
// ---------------------------------------------------------------------------

int VTFDArireGeometryBlock::GetNumItems() {
    // 0 until the first pass has made the steps; after that, the sum of all steps' face-set and
    // element IDs, clamped to INT_MAX.
    if (!IsParsed()) return 0;
    long long total = 0;
    for (const auto& step : m_steps) total += CountIDs(*step);
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

void VTFDArireGeometryBlock::FreeBlock() { VTFDArireStepBlock::FreeBlock(); }

// k is a step index here, not a state; an out-of-range k gives 0.
int VTFDArireGeometryBlock::GetNumIFSBlocks(int k) const {
    return k < 0 || k >= GetNumSteps() ? 0 : Step(k)->m_ifsIDs.GetNumItems();
}

// Appends one ID per step, falling back to the step number when the geometry ID is negative, and
// fails on the first Add that fails.
bool VTFDArireGeometryBlock::GetGeometryIDs(VTIntArray& ids) const {
    for (int k = 0; k < GetNumSteps(); ++k) {
        const VTFDArireGeometryStep& step = *Step(k);
        if (!ids.Add(step.m_iGeometryID >= 0 ? step.m_iGeometryID : step.m_iStepNumber)) return false;
    }
    return true;
}

// The first step in order that lists the element block gives the answer; with no such step the
// result is -1.
int VTFDArireGeometryBlock::FindGeometryIDOfElementBlock(int elementBlockID) const {
    for (int k = 0; k < GetNumSteps(); ++k) {
        const VTFDArireGeometryStep& step = *Step(k);
        if (step.m_elementIDs.Find(elementBlockID) >= 0)
            return step.m_iGeometryID >= 0 ? step.m_iGeometryID : step.m_iStepNumber;
    }
    return -1;
}

int VTFDArireGeometryBlock::GetNumElementBlocks(int k) const {
    return k < 0 || k >= GetNumSteps() ? 0 : Step(k)->m_elementIDs.GetNumItems();
}

// The face-set ID at position i of the step in effect for the state, or -1.
int VTFDArireGeometryBlock::GetIFSBlockID(int stateIndex, int i) const {
    const int index = FindStepIndex(stateIndex);
    if (index < 0) return -1;
    const VTIntArray& ids = Step(index)->m_ifsIDs;
    return i < 0 || i >= ids.GetNumItems() ? -1 : ids[i];
}

// Parts are numbered face sets first, then element blocks. With 2 face sets and 3 element blocks,
// part 3 is element index 1, while parts 0 and 1 give -1 here.
int VTFDArireGeometryBlock::GetElementBlockID(int stateIndex, int part) const {
    const int index = FindStepIndex(stateIndex);
    if (index < 0) return -1;
    const VTFDArireGeometryStep& step = *Step(index);
    const int i = part - step.m_ifsIDs.GetNumItems();
    return i < 0 || i >= step.m_elementIDs.GetNumItems() ? -1 : step.m_elementIDs[i];
}

// Finds the block of a part in step k, using the same numbering of face sets first. A negative k
// picks the step with the most parts. faceSet reports which kind was found, so callers know which
// class to cast the block to.
VTFBlock* VTFDArireGeometryBlock::FindPartBlock(int part, int k, bool& faceSet) const {
    faceSet = false;
    const int count = GetNumSteps();
    if (count < 1) return nullptr;
    if (k < 0) {
        // The step with the most parts, the first one on a tie.
        k = 0;
        for (int i = 1; i < count; ++i)
            if (CountIDs(*m_steps[static_cast<size_t>(i)]) > CountIDs(*m_steps[static_cast<size_t>(k)])) k = i;
    }
    if (k >= count || part < 0) return nullptr;
    const VTFDArireGeometryStep& step = *Step(k);
    const int faceSets = step.m_ifsIDs.GetNumItems();
    if (part < faceSets) {
        faceSet = true;
        return m_pParser->FindBlock(5, step.m_ifsIDs[part]);
    }
    if (part - faceSets >= step.m_elementIDs.GetNumItems()) return nullptr;
    return m_pParser->FindBlock(6, step.m_elementIDs[part - faceSets]);
}

bool VTFDArireGeometryBlock::GetPartName(int part, int k, VTString& name) {
    bool faceSet = false;
    VTFBlock* block = FindPartBlock(part, k, faceSet);
    name = "";
    if (!block) return false;
    // The cast follows faceSet: type 5 blocks are face sets and type 6 blocks are element blocks.
    name = faceSet ? static_cast<VTFIndexedFaceSetBlock*>(block)->GetDisplayName()
                   : static_cast<VTFElementBlock*>(block)->GetDisplayName();
    return true;
}

int VTFDArireGeometryBlock::GetPartID(int part, int k) {
    bool faceSet = false;
    VTFBlock* block = FindPartBlock(part, k, faceSet);
    if (!block) return -1;
    return faceSet ? static_cast<VTFIndexedFaceSetBlock*>(block)->GetPartID()
                   : static_cast<VTFElementBlock*>(block)->GetPartID();
}

bool VTFDArireGeometryBlock::GetPartColor(int part, int k, float* rgb) {
    bool faceSet = false;
    VTFBlock* block = FindPartBlock(part, k, faceSet);
    if (!block || !rgb) return false;
    const float* color = faceSet ? static_cast<VTFIndexedFaceSetBlock*>(block)->GetColor()
                                 : static_cast<VTFElementBlock*>(block)->GetColor();
    if (!color) return false;
    // Only the first three components are copied.
    for (int i = 0; i < 3; ++i) rgb[i] = color[i];
    return true;
}

// ---------------------------------------------------------------------------
// Result step blocks
// ---------------------------------------------------------------------------

int VTFDArireResultStepBlock::GetNumResultIDs(int stateIndex) const {
    // -1 means no step is in effect; a step with no IDs gives 0.
    const VTFDArireStep* step = StepInEffect(stateIndex);
    return step ? step->m_ids.GetNumItems() : -1;
}

int VTFDArireResultStepBlock::GetResultID(int stateIndex, int i) const {
    const VTFDArireStep* step = StepInEffect(stateIndex);
    if (!step || i < 0 || i >= step->m_ids.GetNumItems()) return -1;
    return step->m_ids[i];
}

bool VTFDArireScalarBlock::HasResultMapping(int mapping, int stateIndex) const {
    // True when any results block (type 8) listed in the step has the given mapping; IDs whose
    // block is missing are passed over.
    auto stepHas = [&](const VTFDArireStep& step) {
        for (int j = 0; j < step.m_ids.GetNumItems(); ++j) {
            VTFBlock* block = m_pParser->FindBlock(8, step.m_ids[j]);
            if (block && static_cast<VTFResultBlock*>(block)->GetMapping() == mapping) return true;
        }
        return false;
    };
    // -1: every step of the list.
    if (stateIndex == -1) {
        for (const auto& step : m_steps)
            if (stepHas(*step)) return true;
        return false;
    }
    const VTFDArireStep* step = StepInEffect(stateIndex);
    return step && stepHas(*step);
}

// ---------------------------------------------------------------------------
// Position-result step block
// ---------------------------------------------------------------------------

VTFDArirePositionResultBlock::VTFDArirePositionResultBlock(VTFParser* parser, int id)
    : VTFDArireStepBlock(parser, id, 23, "VTFDArirePositionResultBlock"), m_iNumReadSteps(0) {}

// Lets a subclass pass its own type and class tag; the visibility block uses 11.
VTFDArirePositionResultBlock::VTFDArirePositionResultBlock(VTFParser* parser, int id, int type,
                                                           const char* classTag)
    : VTFDArireStepBlock(parser, id, type, classTag), m_iNumReadSteps(0) {}

// The ID count the text first pass found for the step at this index. The binary pass fills no
// counts, so such a block answers -1.
int VTFDArirePositionResultBlock::GetParsedStepCount(int index) const {
    if (index < 0 || index >= static_cast<int>(m_readCounts.size())) return -1;
    return m_readCounts[static_cast<size_t>(index)];
}

// Falls back to the block's own ID when no result ID was read.
int VTFDArirePositionResultBlock::GetResultID() const { return m_iResultID < 0 ? GetID() : m_iResultID; }

int VTFDArirePositionResultBlock::GetNumStepIDs(int index) const {
    if (index < 0 || index >= static_cast<int>(m_readIDs.size())) return 0;
    return m_readIDs[static_cast<size_t>(index)].GetNumItems();
}

const int* VTFDArirePositionResultBlock::GetStepIDs(int index) const {
    if (index < 0 || index >= static_cast<int>(m_readIDs.size())) return nullptr;
    return m_readIDs[static_cast<size_t>(index)].GetData();
}

// Checks every loaded ID against the block type ListedBlockType gives, naming the read step number
// of the first missing one.
bool VTFDArirePositionResultBlock::ResolveReferences() {
    if (!IsParsed()) return Error("Block not parsed.");
    if (!IsLoaded()) return true;
    for (size_t i = 0; i < m_readIDs.size(); ++i)
        for (int j = 0; j < m_readIDs[i].GetNumItems(); ++j)
            if (!m_pParser->FindBlock(ListedBlockType(), m_readIDs[i][j]))
                return Error(VTStringFormat("%s with ID = %d not found in file. Referenced in step %d",
                                            ListedBlockText(), m_readIDs[i][j], m_readNumbers[i]));
    return true;
}

// The loaded lists are dropped. The first-pass counts and step count stay for the next load.
void VTFDArirePositionResultBlock::FreeBlock() {
    m_readIDs.clear();
    m_readNames.clear();
    m_readTimes.clear();
    m_readNumbers.clear();
    SetLoaded(false);
}

bool VTFDArirePositionResultBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_readCounts.clear();
    m_iNumReadSteps = 0;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// Text first pass: counts the IDs of each step. The first slot exists from the start, and a
// "%STEP" after data opens the next. Allocation failure in the vector is caught and reported.
bool VTFDArirePositionResultBlock::ParseTextBlock() {
    std::vector<int> counts;
    try {
        counts.push_back(0);
        bool data = false;
        for (;;) {
            const VTString line = ReadBodyLine();
            if (line.IsEmpty()) break;
            if (line.GetStr()[0] != '%') {
                data = true;
                const int ids = CountIDList(line);
                // Written as a subtraction so the sum cannot overflow. With a step already holding
                // VTF_MAX_ID_LIST - 2 IDs, a line of 5 is refused.
                if (ids < 0 || ids > VTF_MAX_ID_LIST - counts.back()) return FileError("Too many IDs in step.");
                counts.back() += ids;
                continue;
            }
            const std::vector<VTString> words = SplitWords(line);
            const VTString word = words.empty() ? VTString("") : words[0];
            if (IsWord(word, "%STEP")) {
                if (!data) continue;
                if (static_cast<int>(counts.size()) >= kMaxTextSteps)
                    return FileError("Too many steps in Geometry block");
                counts.push_back(0);
            } else if (!IsWord(word, "%STEPNAME") && !IsWord(word, "%STEPTIME") &&
                       !ParseTextDirective(word, line)) {
                return false;
            }
        }
        m_readCounts = counts;
    } catch (const std::bad_alloc&) {
        return Error("Error Allocation memory");
    }
    // The number of steps is the number of slots counted.
    m_iNumReadSteps = static_cast<int>(m_readCounts.size());
    return true;
}

// The name and description handling shared by the position-result and visibility directive
// handlers; returns false for any other word.
bool VTFDArirePositionResultBlock::ParseNameOrDescription(const VTString& word, const VTString& line) {
    if (IsWord(word, "%NAME")) {
        m_name = GetQuotedText(line);
    } else if (IsWord(word, "%DESCRIPTION")) {
        if (line.FindChar('#') >= 0)
            m_iDescriptionBlockID = HashValue(line);
        else
            m_description = GetQuotedText(line);
    } else {
        return false;
    }
    return true;
}

bool VTFDArirePositionResultBlock::ParseTextDirective(const VTString& word, const VTString& line) {
    if (ParseNameOrDescription(word, line)) {
    } else if (IsWord(word, "%RESULT_ID")) {
        m_iResultID = HashValue(line);
    } else {
        // An unknown directive is both reported as a warning and set as the block's error.
        m_pParser->Warning(VTString("Unknown directive found."));
        return FileError("Unknown directive found.");
    }
    return true;
}

// Binary first pass: the 96-byte header holds the sizes, result ID, name and step count. Each step
// needs at least a 92-byte record in the data section.
bool VTFDArirePositionResultBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(96, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    const int resultID = m_pParser->ReadOneInt();
    VTString name = m_pParser->ReadC80AsString();
    const int count = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 96))
        return FileError("Illegal header size found.");
    name.Trim();
    m_name = name;
    m_iResultID = resultID;
    if (!CheckHeaderCount(count, 92, dataSize, "step")) return false;
    m_iNumReadSteps = count;
    return CheckEndOfBlock(dataSize);
}

bool VTFDArirePositionResultBlock::ReadBlock() {
    return LoadBlock([this] { return LoadSteps(); });
}

// Second pass. The binary form opens the data section and checks that it holds 92 bytes per step.
// The lists are sized for the first-pass step count with defaults: numbers 1 to n, empty names, no
// time (FLT_MAX), and time 0 for the first step.
bool VTFDArirePositionResultBlock::LoadSteps() {
    if (!m_pParser->IsAscii()) {
        // The section is in memory (expanded when compressed) and holds
        // every step record before the steps are sized.
        if (!SkipHeader()) return FileError("Error skipping header");
        if (!m_pParser->StartReadDataBlock(GetDataSize()))
            return SetAllocError(Location("VTFDArirePositionResultBlock::ReadBlock()", __LINE__));
        if (!CheckSectionHolds(92LL * m_iNumReadSteps, m_iNumReadSteps, "step")) return false;
    }
    const size_t n = static_cast<size_t>(m_iNumReadSteps);
    try {
        m_readIDs.assign(n, VTIntArray());
        m_readNames.assign(n, VTString(""));
        m_readTimes.assign(n, FLT_MAX);
        m_readNumbers.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return Error("Error allocating memory");
    }
    for (size_t i = 0; i < n; ++i) m_readNumbers[i] = static_cast<int>(i) + 1;
    if (n > 0) m_readTimes[0] = 0.0f;
    return m_pParser->IsAscii() ? ReadTextSteps() : ReadBinarySteps();
}

// Text second pass. The slot advances on each "%STEP" after data. A "%STEP" sets the slot's number
// and resets its name and time, so the first step keeps time 0 only when no "%STEP" precedes its
// data. Each ID section fills its slot once with the first-pass count. A slot with no count, one
// already filled or one whose array cannot be allocated reads its lines into a scratch list that
// is dropped.
bool VTFDArirePositionResultBlock::ReadTextSteps() {
    size_t current = 0;
    bool data = false;
    VTIntArray passedOver;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        const VTString word = words.empty() ? VTString("") : words[0];
        const bool inList = current < m_readIDs.size();
        if (line.GetStr()[0] != '%') {
            data = true;
            m_pParser->PushBackLine();
            const int count = inList && current < m_readCounts.size() ? m_readCounts[current] : 0;
            if (count < 1) {
                if (!ReadIDList(passedOver)) return false;
                passedOver.Free();
                continue;
            }
            VTIntArray& ids = m_readIDs[current];
            if (ids.GetNumItems() != 0 || !ids.Alloc(count, -1, true)) {
                passedOver.Free();
                if (!ReadIDList(passedOver)) return false;
                continue;
            }
            // Reads exactly the count the first pass found for this slot.
            if (!ReadCommaSeparatedData(ids.GetData(), count)) return false;
            continue;
        }
        if (IsWord(word, "%STEP")) {
            if (data) ++current;
            if (current < m_readIDs.size()) {
                m_readNumbers[current] = words.size() > 1 ? words[1].ToInt(0) : 0;
                m_readNames[current] = "";
                m_readTimes[current] = FLT_MAX;
            }
        } else if (inList && IsWord(word, "%STEPNAME")) {
            m_readNames[current] = GetQuotedText(line);
        } else if (inList && IsWord(word, "%STEPTIME")) {
            m_readTimes[current] = WordAsFloat(words, 1);
        }
    }
}

// Reads one 92-byte record per step (number, name, time, ID count), then that many IDs. Both the
// record and the IDs must fit the bytes left in the section.
bool VTFDArirePositionResultBlock::ReadBinarySteps() {
    for (size_t i = 0; i < m_readIDs.size(); ++i) {
        if (m_pParser->GetMemoryBytesLeft() < 92)
            return FileError(VTStringFormat("The data section ends inside the record of step %d.", int(i) + 1));
        const int failures = m_pParser->GetFailureCount();
        m_readNumbers[i] = m_pParser->ReadOneInt();
        m_readNames[i] = m_pParser->ReadC80AsString();
        m_readTimes[i] = m_pParser->ReadOneFloat();
        const int count = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading a step record.");
        if (count < 0 || 4LL * count > m_pParser->GetMemoryBytesLeft())
            return FileError(VTStringFormat("Illegal ID count %d found in step.", count));
        if (count == 0) continue;
        if (!m_readIDs[i].Alloc(count, -1, true)) return Error("Error allocating memory");
        if (!m_pParser->ReadRecords(nullptr, m_readIDs[i].GetData(), 1, count) ||
            m_pParser->GetFailureCount() != failures)
            return FileError("Error reading the IDs of a step.");
    }
    return true;
}

// ---------------------------------------------------------------------------
// Visibility step block
// ---------------------------------------------------------------------------

VTFDArireVisibilityBlock::VTFDArireVisibilityBlock(VTFParser* parser, int id)
    : VTFDArirePositionResultBlock(parser, id, 11, "VTFDArireVisibilityBlock"), m_bDefaultVisible(true) {}

// Name and description are shared with the position-result block. The two visibility words set the
// default, and any other word fails the pass.
bool VTFDArireVisibilityBlock::ParseTextDirective(const VTString& word, const VTString& line) {
    if (ParseNameOrDescription(word, line)) {
    } else if (IsWord(word, "%DEFAULTVISIBLE")) {
        m_bDefaultVisible = true;
    } else if (IsWord(word, "%DEFAULTINVISIBLE")) {
        m_bDefaultVisible = false;
    } else {
        return FileError("Illegal directive found.");
    }
    return true;
}

// The visibility header holds the name, the default visibility and the step count, the order
// WriteHeaderRecord writes for type 11, with no result ID.
bool VTFDArireVisibilityBlock::ParseBinaryBlock() {
    m_pParser->ResetBytesRead();
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(96, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    VTString name = m_pParser->ReadC80AsString();
    const int visible = m_pParser->ReadOneInt();
    const int count = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - 96))
        return FileError("Illegal header size found.");
    name.Trim();
    m_name = name;
    m_bDefaultVisible = visible != 0;
    if (!CheckHeaderCount(count, 92, dataSize, "step")) return false;
    m_iNumReadSteps = count;
    return CheckEndOfBlock(dataSize);
}

// Returns an index only when its read step number equals stepNumber exactly, and -1 otherwise.
int VTFDArireVisibilityBlock::FindReadStep(int stepNumber) const {
    const int n = static_cast<int>(m_readNumbers.size());
    const int index = VTFFindValueIndex(stepNumber - 1, m_readNumbers.data(), n);
    return index >= 0 && m_readNumbers[static_cast<size_t>(index)] == stepNumber ? index : -1;
}

// -1 when the step is not found or i is outside its ID list.
int VTFDArireVisibilityBlock::GetResultBlockID(int stepNumber, int i) const {
    const int index = FindReadStep(stepNumber);
    if (index < 0 || i < 0 || i >= GetNumStepIDs(index)) return -1;
    return GetStepIDs(index)[i];
}

// -1 when the step is not found, so it can be told apart from a step with no IDs.
int VTFDArireVisibilityBlock::GetStepIDCount(int stepNumber) const {
    const int index = FindReadStep(stepNumber);
    return index < 0 ? -1 : GetNumStepIDs(index);
}
