// The cross-sections block: first pass, loading and writing.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "VTOVTFBlocks.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFCrossSectionBlock", function, line); }

// The binary header that the writer emits holds three ints: header size, data size and section
// count, which makes 12 bytes.
const int kCrossSectionHeaderSize = 12;
// A full section record holds five ints: record size, type code, parameter count, eccentricity
// count and offsets flag.
const int kSectionRecordSize = 20;
// The smallest section record the reader accepts (without the eccentricity
// count and the offsets flag).
const int kMinSectionRecordSize = 12;

// Each entry pairs a keyword with the number of words that the text first pass requires on every
// parameter line of that type.
struct SectionKind {
    const char* keyword;
    // The values a parameter line must hold.
    int values;
};

// Indexed by the type codes 0 to 8.
const SectionKind kSectionKinds[] = {{"IORH", 7},    {"PIPE", 2}, {"BOX", 6},           {"CYLINDER", 5}, {"L", 6},
                                     {"CHANNEL", 6}, {"BAR", 4},  {"UNSYMMETRIC_I", 9}, {"CONE", 2}};
// This must equal the length of kSectionKinds, since it bounds every index into that table.
const int kNumSectionKinds = 9;

// Zero is tested exactly, so a vector counts as zero only when all three components are exactly
// zero.
bool IsZero(const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// Up to `n` numbers of a line into `values` (missing ones 0).
void ScanNumbers(const VTString& line, float* values, int n) {
    // Parsing uses strtof from the start of the line. For example, the line "1 2" with n = 9 gives
    // 1, 2 and seven zeros.
    const char* p = line.GetStr();
    for (int i = 0; i < n; ++i) values[i] = 0.0f;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // When no number could be parsed, scanning stops, so the rest of the line is ignored and
        // the remaining values stay 0.
        if (end == p) break;
        values[i] = v;
        p = end;
    }
}

}  // namespace

VTFCrossections::VTFCrossections(VTFParser* parser, int id) : VTFBlock(parser, id), m_iNumSections(0) {
    SetBlockType(27);
    SetClassTag("VTFCrossections");
}

// The keyword is compared as given, and the text reader upper-cases it first. Any word not in the
// table gives NONE.
int VTFCrossections::GetTypeFromKeyword(const VTString& word) {
    for (int type = 0; type < kNumSectionKinds; ++type)
        if (IsWord(word, kSectionKinds[type].keyword)) return type;
    return NONE;
}

const char* VTFCrossections::GetTypeKeyword(int type) {
    // Any out-of-range type, NONE included, is written back as "NONE".
    return type >= 0 && type < kNumSectionKinds ? kSectionKinds[type].keyword : "NONE";
}

// A negative count is refused. Sections that already exist are kept, and new ones are
// default-constructed.
bool VTFCrossections::SetNumSections(int n) {
    if (n < 0) return false;
    m_sections.resize(static_cast<size_t>(n));
    return true;
}

bool VTFCrossections::SetParameters(const VTFloatArray& parameters, int i) {
    VTFloatArray& target = Section(i).m_parameters;
    // The parameters are cleared first, so an empty input leaves the section with none.
    target.Truncate(0);
    if (parameters.GetNumItems() > 0 && !target.SetValuesFromArray(parameters))
        return SetAllocError(Location("VTFCrossections::SetParameters()", __LINE__));
    return true;
}

void VTFCrossections::SetEccentricities(const float* first, const float* second, const float* third, int i) {
    // A null vector pointer stores a zero vector.
    const float* vectors[3] = {first, second, third};
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) Section(i).m_eccentricities[v][c] = vectors[v] ? vectors[v][c] : 0.0f;
}

VTVector VTFCrossections::GetEccentricity(int vector, int i) const {
    const float* v = m_sections[static_cast<size_t>(i)].m_eccentricities[vector];
    return VTVector(v[0], v[1], v[2]);
}

void VTFCrossections::SetOffsets(float y, float z, int i) {
    Section(i).m_fOffsetY = y;
    Section(i).m_fOffsetZ = z;
}

// The result is the position of the last non-zero vector plus one, so only trailing zero vectors
// are dropped. For example, with vectors (0,0,0), (1,0,0), (0,0,0) the count is 2.
int VTFCrossections::EccentricityCount(const VTFCrossSection& section) {
    int count = 0;
    for (int v = 0; v < 3; ++v)
        if (!IsZero(section.m_eccentricities[v])) count = v + 1;
    return count;
}

bool VTFCrossections::HasOffsets(const VTFCrossSection& section) {
    // Offsets with a magnitude below 1e-30 count as absent, so the writer leaves them out.
    return std::fabs(section.m_fOffsetY) >= 1e-30f || std::fabs(section.m_fOffsetZ) >= 1e-30f;
}

// ---------------------------------------------------------------------------
// First pass
// ---------------------------------------------------------------------------

bool VTFCrossections::ParseBlock() {
    // Parsing fails without a parser or when the file position cannot be stored.
    if (!m_pParser || !StoreFilePos()) return false;
    // The count and the sections are reset, so parsing again does not append to an earlier pass.
    m_iNumSections = 0;
    m_sections.clear();
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// The first pass only counts the sections, records each section's type and checks the word counts
// on parameter lines. The first empty line from ReadBodyLine ends the block.
bool VTFCrossections::ParseTextBlock() {
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty()) continue;
        const VTString& word = words.front();
        // Only the raw first character marks a directive, so a line that starts with whitespace
        // before '%' is treated as data.
        if (line.GetStr()[0] == '%') {
            if (IsWord(word, "%TYPE")) {
                if (m_iNumSections == INT_MAX) return FileError("Too many sections in block.");
                m_iNumSections++;
                m_sections.emplace_back();
                // A %TYPE line without a keyword gets an empty keyword, which gives the type NONE.
                const VTString keyword = words.size() > 1 ? words[1].Trimmed().Upper() : VTString("");
                m_sections.back().m_iType = GetTypeFromKeyword(keyword);
            } else if (IsWord(word, "%ECCENTRICITIES") || IsWord(word, "%CENTER_YZ")) {
                // The data line after these directives is consumed here, so it is not checked as a
                // parameter line. An end of block in its place ends the pass normally.
                const VTString next = ReadBodyLine();
                if (next.IsEmpty()) return true;
            } else {
                m_pParser->Warning("Unknown identifier found in cross section result block.", "");
            }
            continue;
        }
        if (m_sections.empty()) return FileError("No %TYPE identifier in block");
        const int type = m_sections.back().m_iType;
        // In a quick scan, or for an unknown type, the check is skipped. Otherwise every parameter
        // line must hold exactly the table's count; for example, a PIPE line needs 2 words.
        if (!m_pParser->IsQuickScan() && type >= 0 && type < kNumSectionKinds &&
            static_cast<int>(words.size()) != kSectionKinds[type].values)
            return FileError(VTStringFormat("Error in %s cross section. \n%d values must be provided on the first line.",
                                            kSectionKinds[type].keyword, kSectionKinds[type].values));
    }
}

bool VTFCrossections::ParseBinaryBlock() {
    // The binary first pass reads only the section count from the header and requires at least 12
    // bytes per section.
    return ParseCountHeader(kMinSectionRecordSize, "section", m_iNumSections);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool VTFCrossections::ReadBlock() {
    if (IsLoaded()) return true;
    // If loading fails, each section is reset but keeps the type found by the first pass, so no
    // partly read values survive.
    if (LoadBlock([this] { return LoadSections(); })) return true;
    // Nothing half-read stays: the sections keep only their types.
    for (VTFCrossSection& section : m_sections) {
        const int type = section.m_iType;
        section = VTFCrossSection();
        section.m_iType = type;
    }
    return false;
}

bool VTFCrossections::LoadSections() {
    // A load after FreeBlock starts from empty parameters instead of
    // appending to them.
    for (VTFCrossSection& section : m_sections) {
        const int type = section.m_iType;
        section = VTFCrossSection();
        section.m_iType = type;
    }
    return m_pParser->IsAscii() ? ReadTextSections() : ReadBinarySections();
}

// The variable pending records what the next data line means. It is cleared after every data line,
// so a directive applies to only one line.
bool VTFCrossections::ReadTextSections() {
    // Read from the block's first line, so that the lines of a first section
    // without parameters are taken as theirs.
    enum { PENDING_NONE, PENDING_ECCENTRICITIES, PENDING_OFFSETS };
    int current = -1;
    int pending = PENDING_NONE;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty()) continue;
        const VTString& word = words.front();
        if (line.GetStr()[0] == '%') {
            if (IsWord(word, "%TYPE")) {
                // Sections were sized by the first pass, so finding an extra %TYPE here means the
                // two passes disagree.
                if (current + 1 >= static_cast<int>(m_sections.size()))
                    return FileError("More sections than the first pass found.");
                ++current;
                pending = PENDING_NONE;
            } else if (IsWord(word, "%ECCENTRICITIES")) {
                pending = PENDING_ECCENTRICITIES;
            } else if (IsWord(word, "%CENTER_YZ") || IsWord(word, "%OFFSETS_YZ")) {
                // %OFFSETS_YZ is accepted here with the same meaning as %CENTER_YZ.
                pending = PENDING_OFFSETS;
            }
            continue;
        }
        if (current < 0) return FileError("No %TYPE identifier in block");
        VTFCrossSection& section = Section(current);
        if (pending == PENDING_ECCENTRICITIES) {
            // The 3×3 array is filled row by row from up to nine numbers; missing numbers become
            // 0.
            ScanNumbers(line, &section.m_eccentricities[0][0], 9);
        } else if (pending == PENDING_OFFSETS) {
            float offsets[2];
            ScanNumbers(line, offsets, 2);
            section.m_fOffsetY = offsets[0];
            section.m_fOffsetZ = offsets[1];
        } else {
            // Each word is appended to the parameters, and a word that is not a number becomes 0.
            // A section with several parameter lines accumulates all of them.
            for (const VTString& value : words)
                if (!section.m_parameters.Set(section.m_parameters.GetNumItems(), value.ToFloat(0)))
                    return SetAllocError(Location("VTFCrossections::ReadBlock()", __LINE__));
        }
        pending = PENDING_NONE;
    }
}

bool VTFCrossections::ReadBinarySections() {
    if (!SkipHeader()) return FileError("Error skipping header");
    if (!m_pParser->StartReadDataBlock(GetDataSize()))
        return SetErrorFromCode(Location("VTFCrossections::ReadBlock()", __LINE__), *m_pParser, "%s", "");
    // The section holds every record before the sections are sized.
    if (!CheckSectionHolds(static_cast<long long>(kMinSectionRecordSize) * m_iNumSections, m_iNumSections, "section"))
        return false;
    if (!SetNumSections(m_iNumSections)) return SetAllocError(Location("VTFCrossections::ReadBlock()", __LINE__));
    // Failed reads raise the parser's failure count, so comparing against this baseline detects
    // any failure after a run of reads.
    const int failures = m_pParser->GetFailureCount();
    for (VTFCrossSection& section : m_sections) {
        const int size = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading cross section");
        if (!CheckHeaderSize(size, kMinSectionRecordSize)) return false;
        section.m_iType = VTFGetCrossSectionType(m_pParser->ReadOneInt());
        const int n = m_pParser->ReadOneInt();
        int eccentricities = 0, offsets = 0;
        // Only records longer than 12 bytes carry the eccentricity count and the offsets flag.
        if (size > kMinSectionRecordSize) {
            eccentricities = m_pParser->ReadOneInt();
            offsets = m_pParser->ReadOneInt();
        }
        // The bytes beyond the known fields are skipped. For example, a 28-byte record reads 20
        // bytes and skips 8.
        const int read = size > kMinSectionRecordSize ? kSectionRecordSize : kMinSectionRecordSize;
        if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(size - read))
            return FileError("Error reading cross section");
        // The parameter count is checked against the bytes left, at 4 per float, before any
        // parameter is read.
        if (n < 0 || !m_pParser->CheckBytesLeft(4LL * n))
            return FileError(VTStringFormat("Illegal parameter count found: %d.", n));
        if (n > 0 && !ReadData(section.m_parameters, n, 1, nullptr)) return FileError("Error reading cross section");
        // Any positive eccentricity count reads all nine floats, which matches the writer's fixed
        // 36 bytes.
        if (eccentricities > 0 && !ReadData(&section.m_eccentricities[0][0], 9, 1, nullptr))
            return FileError("Error reading cross section");
        if (offsets > 0) {
            section.m_fOffsetY = m_pParser->ReadOneFloat();
            section.m_fOffsetZ = m_pParser->ReadOneFloat();
            if (m_pParser->GetFailureCount() != failures) return FileError("Error reading cross section");
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

bool VTFCrossections::WriteBlock() {
    if (!m_pParser) return false;
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (m_pParser->IsAscii()) {
        for (const VTFCrossSection& section : m_sections) {
            m_pParser->WriteLineFormat("%%TYPE %s", GetTypeKeyword(section.m_iType));
            const int n = section.m_parameters.GetNumItems();
            if (n > 0) {
                VTString line;
                // Parameters are written with %f, which keeps six decimals.
                for (int p = 0; p < n; ++p) line += VTStringFormat("%f ", section.m_parameters[p]);
                m_pParser->WriteLine(line);
            }
            const int count = EccentricityCount(section);
            if (count > 0) {
                m_pParser->WriteLine("%ECCENTRICITIES");
                VTString line;
                for (int v = 0; v < count; ++v) {
                    const float* e = section.m_eccentricities[v];
                    // Only the first EccentricityCount vectors are written, all on one line.
                    line += VTStringFormat(v == 0 ? "%g %g %g" : " %g %g %g", e[0], e[1], e[2]);
                }
                m_pParser->WriteLine(line);
            }
            if (HasOffsets(section)) {
                m_pParser->WriteLine("%CENTER_YZ");
                m_pParser->WriteLineFormat("%g %g", section.m_fOffsetY, section.m_fOffsetZ);
            }
        }
        return WriteBlockEnd();
    }
    // The payload is summed before writing because the data block must be started with its size. A
    // section takes 20 bytes, plus 4 per parameter, 36 with eccentricities and 8 with offsets; for
    // example, a PIPE with 2 parameters and offsets takes 36.
    long long payload = 0;
    for (const VTFCrossSection& section : m_sections)
        payload += kSectionRecordSize + 4LL * section.m_parameters.GetNumItems() +
                   (EccentricityCount(section) > 0 ? 36 : 0) + (HasOffsets(section) ? 8 : 0);
    // The payload is capped at VTF_MAX_SECTION_SIZE before it is narrowed to int.
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTFCrossections::WriteBlock()", __LINE__));
    for (const VTFCrossSection& section : m_sections) {
        const int n = section.m_parameters.GetNumItems();
        const int count = EccentricityCount(section);
        const bool offsets = HasOffsets(section);
        // The fields are written in the order the reader expects them: record size, type code,
        // parameter count, eccentricity count and offsets flag.
        for (int value : {kSectionRecordSize, VTFGetCrossSectionType(section.m_iType), n, count, offsets ? 1 : 0})
            m_pParser->Write(value);
        if (n > 0) m_pParser->Write(section.m_parameters.GetData(), 4 * n);
        // All nine floats are written whenever any eccentricity is non-zero, even when the count
        // is below 3.
        if (count > 0) m_pParser->Write(&section.m_eccentricities[0][0], 36);
        if (offsets) {
            m_pParser->Write(section.m_fOffsetY);
            m_pParser->Write(section.m_fOffsetZ);
        }
    }
    const int numSections = static_cast<int>(m_sections.size());
    // The header is written by the callback with the data size that WriteDataSection passes in,
    // together with the section count.
    const bool written = WriteDataSection([&](int dataSize) {
        for (int value : {kCrossSectionHeaderSize, dataSize, numSections}) m_pParser->Write(value);
    });
    return written && WriteBlockEnd();
}
