// The small blocks of the text form: colours (*COLORS), one material
// (*MATERIALS) and a description text (*DESCRIPTION). Their lines are text
// whatever the form of the file.
#include <climits>
#include <cmath>
#include <new>

#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFTextBlocks", function, line); }

// Clamps to the range 0 to 1: 1.2 gives 1 and -0.5 gives 0. A NaN fails both tests and passes
// through unchanged.
float ClampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// The writers of these blocks write text lines only.
const char* const kTextOnly = "This block can only be written to a VTF file of the text form.";

}  // namespace

// ---------------------------------------------------------------------------
// *COLORS
// ---------------------------------------------------------------------------

VTFColorBlock::VTFColorBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_bWithIDs(false), m_bByteColors(true), m_iColorCount(0) {
    SetBlockType(2);
    SetClassTag("VTFColorBlock");
}

// Only the loaded data is dropped. The count and the two flags from the first pass stay, so a
// later ReadBlock reloads the same number of colours.
void VTFColorBlock::FreeBlock() {
    m_colors.Free();
    m_ids.Free();
    SetLoaded(false);
}

// This is the first pass. It stores the file position for ReadBlock, applies the directives and
// counts the colour lines; the values themselves are read only by LoadColors. A directive governs
// the word-count check of the lines after it.
bool VTFColorBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_iColorCount = 0;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        const std::vector<VTString> words = SplitWords(line);
        if (line.GetStr()[0] == '%') {
            const VTString& word = words.front();
            if (IsWord(word, "%NO_ID"))
                m_bWithIDs = false;
            else if (IsWord(word, "%WITH_ID"))
                m_bWithIDs = true;
            else if (IsWord(word, "%BYTE_COLORS"))
                m_bByteColors = true;
            else if (IsWord(word, "%FLOAT_COLORS"))
                m_bByteColors = false;
            else
                return FileError("Unknown Identifier found in block.");
            continue;
        }
        // In a quick scan, lines are counted without checking how many words they hold.
        if (!m_pParser->IsQuickScan() && words.size() != (m_bWithIDs ? 4u : 3u))
            return FileError(m_bWithIDs ? "Error in colour values. \nEach line must contain an ID and 3 values "
                                          "when using %WITH_ID"
                                        : "Error in colour values. \nEach line must contain 3 values when using "
                                          "%NO_ID (default)");
        // Capping the count at INT_MAX / 3 keeps 3 * n, the size of the float array in LoadColors,
        // within int.
        if (m_iColorCount == INT_MAX / 3) return FileError("Too many colours in block.");
        ++m_iColorCount;
    }
    SetParsed(true);
    return true;
}

bool VTFColorBlock::ReadBlock() {
    return LoadBlock([this] { return LoadColors(); });
}

bool VTFColorBlock::LoadColors() {
    // The arrays are sized from the count of the first pass. The colours are zero-filled so that a
    // short line leaves its missing components at 0.
    const int n = m_iColorCount;
    if (n > 0 && (!m_colors.Alloc(3 * n, -1, true) || (m_bWithIDs && !m_ids.Alloc(n, -1, true))))
        return Error("Error allocating memory for normals");
    m_colors.SetAll(0.0f);
    // One colour per line that is not a directive, as the first pass counted
    // them: [ID] r g b; a value the line lacks reads as 0.
    int read = 0;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        // The directives were already applied in the first pass, so here they are only passed
        // over.
        if (line.GetStr()[0] == '%') continue;
        // Once n colours are read, the loop stops at the next colour line. That line and any after
        // it are not consumed.
        if (read == n) break;
        const std::vector<VTString> words = SplitWords(line);
        size_t w = 0;
        if (m_bWithIDs) m_ids[read] = w < words.size() ? words[w++].ToInt(-1) : -1;
        for (int c = 0; c < 3; ++c, ++w) m_colors[3 * read + c] = w < words.size() ? words[w].ToFloat(0.0f) : 0.0f;
        ++read;
    }
    // Fewer colour lines than the first pass counted is a file error.
    if (read != n) return FileError("Error reading normals values");
    // Stored colours are always unit floats. A byte value of 128 becomes 128 / 255 ≈ 0.502, and a
    // float value of 1.5 is clamped to 1.
    for (int i = 0; i < 3 * n; ++i) {
        float value = m_colors[i];
        if (m_bByteColors) value /= 255.0f;
        m_colors[i] = ClampUnit(value);
    }
    return true;
}

// Copies n colours (3 * n floats) and, when given, n IDs. It refuses a null array, n < 1 and any n
// whose 3 * n would overflow. The values are stored as given, with no scaling or clamping;
// byteColors only chooses the form WriteBlock writes.
bool VTFColorBlock::SetColors(const float* rgb, int n, const int* ids, bool byteColors) {
    if (!rgb || n < 1 || n > INT_MAX / 3) return false;
    if (!m_colors.Alloc(3 * n, -1, true) || (ids && !m_ids.Alloc(n, -1, true)))
        return SetAllocError(Location("VTFColorBlock::SetColors()", __LINE__));
    for (int i = 0; i < 3 * n; ++i) m_colors[i] = rgb[i];
    if (ids)
        for (int i = 0; i < n; ++i) m_ids[i] = ids[i];
    else
        m_ids.Free();
    // Without IDs the ID array is freed, so the ID flag follows the call and not any earlier
    // parse.
    m_bWithIDs = ids != nullptr;
    m_bByteColors = byteColors;
    m_iColorCount = n;
    return true;
}

bool VTFColorBlock::WriteBlock() {
    if (!m_pParser) return false;
    // The count comes from the colour array, not from m_iColorCount.
    const int n = m_colors.GetNumItems() / 3;
    // When nothing is loaded, the message tells a parsed but unloaded block from an unparsed one.
    if (n < 1) return Error(IsParsed() ? "No colours loaded in block" : "Block not parsed");
    if (!m_pParser->IsAscii()) return Error(kTextOnly);
    if (!WriteBlockHeader()) return Error("Error writing the header");
    if (m_bWithIDs) m_pParser->WriteLine("%WITH_ID");
    // Without the byte flag the reader takes the components as bytes.
    m_pParser->WriteLine(m_bByteColors ? "%BYTE_COLORS" : "%FLOAT_COLORS");
    // IDs are written only when the ID array covers every colour.
    const bool ids = m_bWithIDs && m_ids.GetNumItems() >= n;
    for (int i = 0; i < n; ++i) {
        VTString line = ids ? VTStringFormat("%d ", m_ids[i]) : VTString("");
        const float* c = m_colors.GetData() + 3 * i;
        // Byte form undoes the division made on loading: 0.502 * 255 = 128.01, which lround turns
        // into 128.
        if (m_bByteColors)
            line += VTStringFormat("%d %d %d", static_cast<int>(std::lround(ClampUnit(c[0]) * 255.0f)),
                                   static_cast<int>(std::lround(ClampUnit(c[1]) * 255.0f)),
                                   static_cast<int>(std::lround(ClampUnit(c[2]) * 255.0f)));
        else
            line += VTStringFormat("%g %g %g", c[0], c[1], c[2]);
        m_pParser->WriteLine(line);
    }
    return WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// *MATERIALS
// ---------------------------------------------------------------------------

VTFMaterialBlock::VTFMaterialBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id),
      m_colors{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}, {0, 0, 0}},
      m_fShininess(0.0f),
      m_fAlpha(1.0f) {
    SetBlockType(3);
    SetClassTag("VTFMaterialBlock");
}

// Unlike the colour block, this first pass stores the values themselves. Missing directives keep
// the constructor defaults. A repeated directive overwrites the earlier one.
bool VTFMaterialBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    // The index of a name is the row of m_colors it fills.
    static const char* const kColorNames[4] = {"%AMBIENT", "%DIFFUSE", "%SPECULAR", "%EMISSIVE"};
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        const std::vector<VTString> words = SplitWords(line);
        const VTString& word = words.front();
        int color = -1;
        for (int c = 0; c < 4; ++c)
            if (IsWord(word, kColorNames[c])) color = c;
        if (color >= 0) {
            if (words.size() != 4)
                return FileError(VTStringFormat("Not 3 parameters to %s section", kColorNames[color]));
            // A word that is not a number reads as 0.
            for (int c = 0; c < 3; ++c) m_colors[color][c] = words[1 + c].ToFloat(0.0f);
        } else if (IsWord(word, "%SHININESS") || IsWord(word, "%ALPHA")) {
            if (words.size() != 2)
                return FileError(VTStringFormat("Not 1 parameter to %s section", word.GetStr()));
            (IsWord(word, "%ALPHA") ? m_fAlpha : m_fShininess) = words[1].ToFloat(0.0f);
        } else {
            return FileError("Unknown Identifier found in block.");
        }
    }
    SetParsed(true);
    return true;
}

// The values came with the first pass, so loading only moves to the block and, in the text form,
// past its header.
bool VTFMaterialBlock::ReadBlock() {
    if (IsLoaded()) return true;
    if (!m_pParser || !IsParsed()) return Error("Block not parsed");
    // A non-zero return from SetFilePos is a failure; it returns false without setting a message
    // here.
    if (m_pParser->SetFilePos(m_filePos) != 0) return false;
    if (m_pParser->IsAscii()) SkipHeader();
    SetLoaded(true);
    return true;
}

bool VTFMaterialBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (!IsParsed()) return Error("Block not parsed");
    if (!m_pParser->IsAscii()) return Error(kTextOnly);
    if (!WriteBlockHeader()) return Error("Error writing the header");
    static const char* const kNames[4] = {"%AMBIENT", "%DIFFUSE", "%SPECULAR", "%EMISSIVE"};
    // All four colours and both scalars are always written, defaults included, so a reread gives
    // the same values.
    for (int c = 0; c < 4; ++c)
        m_pParser->WriteLineFormat("%s %g %g %g", kNames[c], m_colors[c][0], m_colors[c][1], m_colors[c][2]);
    m_pParser->WriteLineFormat("%%SHININESS %g", m_fShininess);
    m_pParser->WriteLineFormat("%%ALPHA %g", m_fAlpha);
    return true;
}

// ---------------------------------------------------------------------------
// *DESCRIPTION
// ---------------------------------------------------------------------------

VTFDescriptionBlock::VTFDescriptionBlock(VTFParser* parser, int id) : VTFBlock(parser, id) {
    SetBlockType(4);
    SetClassTag("VTFDescriptionBlock");
}

// Counts the lines of the text, with a final line that lacks a newline counted too. "a\nb" gives
// 2, "a\nb\n" gives 2 and "" gives 0.
int VTFDescriptionBlock::GetNumItems() {
    const int length = m_text.GetLength();
    if (length == 0) return 0;
    const int ends = m_text.CountChar('\n');
    return m_text.GetStr()[length - 1] == '\n' ? ends : ends + 1;
}

bool VTFDescriptionBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    m_text = "";
    // The first line after the keyword must start with %BEGIN.
    const VTString first = m_pParser->ReadLine();
    if (SplitWords(first).empty() || !IsWord(SplitWords(first).front(), "%BEGIN")) {
        // A line starting with '*' is the keyword of the next block. It is pushed back so the
        // parser reads it as that block.
        if (!first.IsEmpty() && first.GetStr()[0] == '*') m_pParser->PushBackLine();
        return FileError("%BEGIN not found in *DESCRIPTION block");
    }
    for (;;) {
        const VTString line = m_pParser->ReadLine();
        // An empty read or a next-block keyword before %END ends the parse with an error.
        if (line.IsEmpty() || line.GetStr()[0] == '*') {
            if (!line.IsEmpty()) m_pParser->PushBackLine();
            return FileError("No end of description block found. Missing %END");
        }
        const std::vector<VTString> words = SplitWords(line);
        // The %END line itself is not added to the text.
        if (!words.empty() && IsWord(words.front(), "%END")) break;
        m_text += line;
    }
    SetParsed(true);
    return true;
}

// The text was taken in the first pass. This pass walks to %END only so that the file position
// ends past the block.
bool VTFDescriptionBlock::ReadBlock() {
    if (IsLoaded()) return true;
    if (!m_pParser || !IsParsed()) return Error("Block not parsed");
    if (m_pParser->SetFilePos(m_filePos) != 0) return false;
    // The text came with the first pass; the lines are passed over.
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        const std::vector<VTString> words = SplitWords(line);
        if (!words.empty() && IsWord(words.front(), "%END")) break;
    }
    SetLoaded(true);
    return true;
}

bool VTFDescriptionBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (!IsParsed()) return Error("Block not parsed");
    if (!m_pParser->IsAscii()) return Error(kTextOnly);
    if (!WriteBlockHeader()) return Error("Error writing the header");
    // The whole text goes out as one WriteLine between the %BEGIN and %END markers that ParseBlock
    // requires.
    m_pParser->WriteLine("%BEGIN");
    m_pParser->WriteLine(m_text);
    m_pParser->WriteLine("%END");
    return true;
}
