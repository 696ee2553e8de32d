// The 2D plot series block and the 2D plot data block: first passes,
// loading and writing.
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "VTOVTFBlocks.h"

namespace {

// Builds the error location passed to SetAllocError, SetError and SetErrorFromCode from this
// unit's tag, the reporting function's name and the source line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTF2DPlotBlocks", function, line); }

// Byte size of the series header as WriteBlock writes it: the header and data size ints, three C80
// texts, six axis floats and the series count. A larger stored header size has its extra bytes
// skipped in ParseBinaryBlock.
const int kSeriesHeaderSize = 276;
// Name, colour and point count of one series in the data section.
const int kSeriesRecordSize = 96;
// Byte size of the data block header as written: the two size ints, the C80 name, and the variable
// and row counts.
const int kDataHeaderSize = 96;
// A written text line stays below this length.
const int kMaxWrittenLine = 8191;

// The order gives each directive's index into m_axis and m_automatic. AxisIndex reads directives
// by this index, and WriteBlock writes them in the same order.
const char* const kAxisDirectives[] = {"%XAXIS_MIN", "%XAXIS_MAX", "%XAXIS_UNIT",
                                       "%YAXIS_MIN", "%YAXIS_MAX", "%YAXIS_UNIT"};

// Gives an empty text when the directive stands alone on its line, so callers need no size check
// of their own.
VTString SecondWord(const std::vector<VTString>& words) { return words.size() > 1 ? words[1] : VTString(""); }

// Returns the m_axis index of an axis directive, or -1 for any other word. ParseTextBlock tests
// this value after the name directives.
int AxisIndex(const VTString& word) {
    for (int i = 0; i < VTF2DPlotSeriesBlock::NUM_AXIS_VALUES; ++i)
        if (VTFBlock::IsWord(word, kAxisDirectives[i])) return i;
    return -1;
}

// The first float of a text, or FLT_MAX when it holds none.
float FloatOrMax(const char*& p) {
    // strtof reports the end of what it parsed in end.
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    // When nothing parses, p is left where it was, so a following call fails too. For "abc" both x
    // and y become FLT_MAX.
    if (end == p) return FLT_MAX;
    // Advancing p lets the next call read the following number. For "1.5 2", x is 1.5, p is left
    // at " 2", and the next call gives 2.
    p = end;
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTF2DPlotSeriesBlock
// ---------------------------------------------------------------------------

VTF2DPlotSeriesBlock::VTF2DPlotSeriesBlock(VTFParser* parser, int id) : VTFBlock(parser, id), m_iNumSeries(0) {
    SetBlockType(15);
    SetClassTag("VTF2DPlotSeries");
    // Every axis starts as automatic with the value 0, so WriteBlock writes no axis directive in
    // text until SetAxisValue is called.
    for (int i = 0; i < NUM_AXIS_VALUES; ++i) {
        m_axis[i] = 0.0f;
        m_automatic[i] = true;
    }
}

// which is not range checked and must lie below NUM_AXIS_VALUES. Clearing the automatic flag makes
// WriteBlock write this value as a text directive.
void VTF2DPlotSeriesBlock::SetAxisValue(int which, float value) {
    m_axis[which] = value;
    m_automatic[which] = false;
}

bool VTF2DPlotSeriesBlock::AddSeries(const VTFloatArray& x, const VTFloatArray& y, const VTString& name,
                                     const VTString& unit, const float* color) {
    // Series whose x and y lengths differ are refused before anything is stored. WriteBlock takes
    // the point count of each series from x alone.
    if (x.GetNumItems() != y.GetNumItems()) return false;
    m_x.push_back(x);
    m_y.push_back(y);
    if (!m_seriesNames.Set(m_iNumSeries, name) || !m_seriesUnits.Set(m_iNumSeries, unit))
        return SetAllocError(Location("VTF2DPlotSeriesBlock::AddSeries()", __LINE__));
    // A null color stores -1 for all three components, the same value LoadSeries fills in before
    // reading.
    for (int c = 0; c < 3; ++c) m_colors.push_back(color ? color[c] : -1.0f);
    m_iNumSeries++;
    return true;
}

bool VTF2DPlotSeriesBlock::GetSeries(int i, VTFloatArray& x, VTFloatArray& y) const {
    // Both vectors are bounds checked, so an index held by only one of them fails instead of
    // reading past the other.
    if (i < 0 || i >= static_cast<int>(m_x.size()) || i >= static_cast<int>(m_y.size())) return false;
    x = m_x[static_cast<size_t>(i)];
    y = m_y[static_cast<size_t>(i)];
    return true;
}

// Only the point arrays and colours are dropped. Names, units, axis values and the series count
// from the first pass stay in place.
void VTF2DPlotSeriesBlock::FreeBlock() {
    m_x.clear();
    m_y.clear();
    m_colors.clear();
    SetLoaded(false);
}

// The first pass: it stores the file position and counts the series without keeping any points.
// The block is marked parsed only if that pass succeeds.
bool VTF2DPlotSeriesBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

bool VTF2DPlotSeriesBlock::ParseTextBlock() {
    // The count starts at one, so points that come before any %SERIES directive belong to the
    // first series.
    m_iNumSeries = 1;
    bool pointSeen = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        // An empty line from ReadBodyLine ends the block.
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty()) continue;
        const VTString& word = words.front();
        // Only the first character of the line is tested, so a directive must start in the first
        // column. An indented one is taken as a data line.
        if (line.GetStr()[0] == '%') {
            const int axis = AxisIndex(word);
            if (IsWord(word, "%NAME")) {
                m_name = GetQuotedText(line);
            } else if (IsWord(word, "%XAXIS_NAME")) {
                m_xAxisName = GetQuotedText(line);
            } else if (IsWord(word, "%YAXIS_NAME")) {
                m_yAxisName = GetQuotedText(line);
            } else if (axis >= 0) {
                SetAxisValue(axis, SecondWord(words).ToFloat(0));
            } else if (IsWord(word, "%SERIES")) {
                // A %SERIES directive opens a new series only after a point has been seen. With
                // "%SERIES 1", points, "%SERIES 2", points, the count is 2, not 3.
                if (pointSeen) {
                    // Stops the count before it can overflow an int.
                    if (m_iNumSeries == INT_MAX) return FileError("Too many series in block.");
                    m_iNumSeries++;
                }
            } else if (!IsWord(word, "%SERIES_NAME") && !IsWord(word, "%SERIES_UNIT") &&
                       !IsWord(word, "%SERIES_COLOR")) {
                // Series names, units and colours are accepted here but only stored in the second
                // pass. Any other unknown directive fails the block.
                return FileError("Illegal directive found.");
            }
            continue;
        }
        // Only the number of words is checked here. The values themselves are parsed by
        // ReadTextSeries.
        if (words.size() != 2) return FileError("2 values (x y) must be specified on each line.");
        pointSeen = true;
    }
}

bool VTF2DPlotSeriesBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kSeriesHeaderSize, headerSize, dataSize)) return false;
    // Parser reads do not report each failure. Comparing the failure count after a group of reads
    // with this snapshot shows whether any of them failed.
    const int failures = m_pParser->GetFailureCount();
    m_name = m_pParser->ReadC80AsString().Trimmed();
    m_xAxisName = m_pParser->ReadC80AsString().Trimmed();
    m_yAxisName = m_pParser->ReadC80AsString().Trimmed();
    for (float& value : m_axis) value = m_pParser->ReadOneFloat();
    const int count = m_pParser->ReadOneInt();
    // Skips any header bytes beyond the fields read above.
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kSeriesHeaderSize))
        return FileError("Illegal header size found.");
    // The count is checked against the data section, at kSeriesRecordSize bytes per series, before
    // it becomes m_iNumSeries.
    if (!CheckHeaderCount(count, kSeriesRecordSize, dataSize, "series")) return false;
    m_iNumSeries = count;
    return CheckEndOfBlock(dataSize);
}

bool VTF2DPlotSeriesBlock::ReadBlock() {
    // The loading itself is done by LoadSeries, run through LoadBlock.
    return LoadBlock([this] { return LoadSeries(); });
}

bool VTF2DPlotSeriesBlock::LoadSeries() {
    // Relies on the count from the first pass. A block with no series cannot be loaded.
    if (m_iNumSeries <= 0) return Error("Error allocating memory");
    if (!m_pParser->IsAscii()) {
        // The section is in memory (expanded when compressed) and holds
        // every series record before the series are sized.
        if (!SkipHeader()) return FileError("Error skipping header");
        if (!m_pParser->StartReadDataBlock(GetDataSize()))
            return SetErrorFromCode(Location("VTF2DPlotSeriesBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        // The product is formed in long long so that a large count cannot overflow. For example,
        // 30,000,000 series need 2,880,000,000 bytes, which is more than an int holds.
        if (!CheckSectionHolds(static_cast<long long>(kSeriesRecordSize) * m_iNumSeries, m_iNumSeries, "series"))
            return false;
    }
    const size_t n = static_cast<size_t>(m_iNumSeries);
    // All containers are reset to the first-pass count before reading, so a block loaded again
    // does not keep series from an earlier load.
    m_x.assign(n, VTFloatArray());
    m_y.assign(n, VTFloatArray());
    m_colors.assign(3 * n, -1.0f);
    m_seriesNames.Free();
    m_seriesUnits.Free();
    if (!m_seriesNames.Alloc(m_iNumSeries, -1, true) || !m_seriesUnits.Alloc(m_iNumSeries, -1, true))
        return Error("Error allocating memory");
    return m_pParser->IsAscii() ? ReadTextSeries() : ReadBinarySeries();
}

bool VTF2DPlotSeriesBlock::ReadTextSeries() {
    // The series index advances by the same rule as in ParseTextBlock, so it stays below the count
    // found there.
    int current = 0;
    bool pointSeen = false;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) return true;
        const std::vector<VTString> words = SplitWords(line);
        if (words.empty()) continue;
        const VTString& word = words.front();
        if (line.GetStr()[0] == '%') {
            if (IsWord(word, "%SERIES")) {
                if (pointSeen) {
                    // Guards the index when the file yields more series now than the first pass
                    // counted.
                    if (current + 1 >= m_iNumSeries) return FileError("More series than the first pass found.");
                    ++current;
                }
            } else if (IsWord(word, "%SERIES_NAME")) {
                // A name or unit applies to the series currently open. Before the first point,
                // that is series 0.
                m_seriesNames[current] = GetQuotedText(line);
            } else if (IsWord(word, "%SERIES_UNIT")) {
                m_seriesUnits[current] = GetQuotedText(line);
            } else if (IsWord(word, "%SERIES_COLOR")) {
                // Missing components become 0. For example, "%SERIES_COLOR 1 0.5" stores 1, 0.5
                // and 0.
                for (int c = 0; c < 3; ++c)
                    m_colors[3 * static_cast<size_t>(current) + c] =
                        static_cast<size_t>(c) + 1 < words.size() ? words[static_cast<size_t>(c) + 1].ToFloat(0) : 0.0f;
            }
            continue;
        }
        const char* p = line.GetStr();
        const float x = FloatOrMax(p);
        const float y = FloatOrMax(p);
        // The point is appended after the last stored one. A field that does not parse as a number
        // is stored as FLT_MAX.
        if (!m_x[static_cast<size_t>(current)].Set(m_x[static_cast<size_t>(current)].GetNumItems(), x) || !m_y[static_cast<size_t>(current)].Set(m_y[static_cast<size_t>(current)].GetNumItems(), y))
            return SetAllocError(Location("VTF2DPlotSeriesBlock::ReadBlock()", __LINE__));
        pointSeen = true;
    }
}

// Each series record holds a C80 name, three colour floats and a point count, followed by that
// many x, y float pairs.
bool VTF2DPlotSeriesBlock::ReadBinarySeries() {
    const int failures = m_pParser->GetFailureCount();
    for (int s = 0; s < m_iNumSeries; ++s) {
        m_seriesNames[s] = m_pParser->ReadC80AsString().Trimmed();
        for (int c = 0; c < 3; ++c) m_colors[3 * static_cast<size_t>(s) + c] = m_pParser->ReadOneFloat();
        const int points = m_pParser->ReadOneInt();
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading 2D plot series");
        // The points must lie within the section before anything is sized.
        if (points < 0 || !m_pParser->CheckBytesLeft(8LL * points))
            return FileError(VTStringFormat("Illegal point count found: %d.", points));
        VTFloatArray& x = m_x[static_cast<size_t>(s)];
        VTFloatArray& y = m_y[static_cast<size_t>(s)];
        // A series with no points keeps the empty arrays set up by LoadSeries.
        if (points == 0) continue;
        if (!x.Alloc(points, -1, true) || !y.Alloc(points, -1, true)) return Error("Error allocating memory");
        for (int p = 0; p < points; ++p) {
            x[p] = m_pParser->ReadOneFloat();
            y[p] = m_pParser->ReadOneFloat();
        }
        if (m_pParser->GetFailureCount() != failures) return FileError("Error reading 2D plot series");
    }
    return true;
}

bool VTF2DPlotSeriesBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_iNumSeries < 1) return Error("No series in block");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    // Colours are written only when three are held for every series. Otherwise text writes no
    // colour line and binary writes -1.
    const bool withColors = m_colors.size() >= 3 * static_cast<size_t>(m_iNumSeries);
    const int held = static_cast<int>(m_x.size() < m_y.size() ? m_x.size() : m_y.size());
    // The point count comes from x alone, and is 0 for any series beyond the stored arrays.
    auto points = [&](int s) { return s < held ? m_x[static_cast<size_t>(s)].GetNumItems() : 0; };
    if (m_pParser->IsAscii()) {
        if (!m_name.IsBlank()) WriteQuotedLine("%NAME", m_name);
        if (!m_xAxisName.IsBlank()) WriteQuotedLine("%XAXIS_NAME", m_xAxisName);
        if (!m_yAxisName.IsBlank()) WriteQuotedLine("%YAXIS_NAME", m_yAxisName);
        // Only axis values set through SetAxisValue are written in text. The binary header always
        // holds all six.
        for (int a = 0; a < NUM_AXIS_VALUES; ++a)
            if (!m_automatic[a]) m_pParser->WriteLineFormat("%s %f", kAxisDirectives[a], m_axis[a]);
        for (int s = 0; s < m_iNumSeries; ++s) {
            // "%%" writes a literal '%'. Series are numbered from 1.
            m_pParser->WriteLineFormat("%%SERIES %d", s + 1);
            if (s < m_seriesNames.GetNumItems() && !m_seriesNames[s].IsBlank())
                WriteQuotedLine("%SERIES_NAME", m_seriesNames[s]);
            if (s < m_seriesUnits.GetNumItems() && !m_seriesUnits[s].IsBlank())
                WriteQuotedLine("%SERIES_UNIT", m_seriesUnits[s]);
            if (withColors) {
                const float* c = &m_colors[3 * static_cast<size_t>(s)];
                m_pParser->WriteLineFormat("%%SERIES_COLOR %f %f %f", c[0], c[1], c[2]);
            }
            for (int p = 0; p < points(s); ++p)
                m_pParser->WriteLineFormat("%f %f", m_x[static_cast<size_t>(s)][p], m_y[static_cast<size_t>(s)][p]);
        }
        return WriteBlockEnd();
    }
    long long payload = 0;
    // Each series takes its 96-byte record plus 8 bytes per point. For two series with 10 and 5
    // points: 96 + 80 + 96 + 40 = 312.
    for (int s = 0; s < m_iNumSeries; ++s) payload += kSeriesRecordSize + 8LL * points(s);
    // The size is checked against the largest section while still in long long, before it is
    // narrowed to int.
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTF2DPlotSeriesBlock::WriteBlock()", __LINE__));
    for (int s = 0; s < m_iNumSeries; ++s) {
        // Left(79) truncates the name to fit the C80 field.
        m_pParser->WriteC80((s < m_seriesNames.GetNumItems() ? m_seriesNames[s] : VTString("")).Left(79));
        for (int c = 0; c < 3; ++c) m_pParser->Write(withColors ? m_colors[3 * static_cast<size_t>(s) + c] : -1.0f);
        m_pParser->Write(points(s));
        for (int p = 0; p < points(s); ++p) {
            m_pParser->Write(m_x[static_cast<size_t>(s)][p]);
            m_pParser->Write(m_y[static_cast<size_t>(s)][p]);
        }
    }
    // WriteDataSection supplies the data size to this lambda, which writes the header fields in
    // the order ParseBinaryBlock reads them.
    const bool written = WriteDataSection([&](int dataSize) {
        m_pParser->Write(kSeriesHeaderSize);
        m_pParser->Write(dataSize);
        for (const VTString* text : {&m_name, &m_xAxisName, &m_yAxisName}) m_pParser->WriteC80(text->Left(79));
        for (float value : m_axis) m_pParser->Write(value);
        m_pParser->Write(m_iNumSeries);
    });
    return written && WriteBlockEnd();
}

// ---------------------------------------------------------------------------
// VTF2DPlotDataBlock
// ---------------------------------------------------------------------------

VTF2DPlotDataBlock::VTF2DPlotDataBlock(VTFParser* parser, int id)
    : VTFBlock(parser, id), m_iSeparator(' '), m_iNumVariables(0), m_iNumRows(0) {
    SetBlockType(33);
    // The separator starts as a space until a %SEPARATOR directive changes it.
    SetClassTag("VTF2DPlotDataBl");
}

bool VTF2DPlotDataBlock::AddVariable(const VTString& name, int type, const VTString& unit, const VTFloatArray& values) {
    // The row count always follows the first column. Columns of other lengths are kept as they
    // are, and WriteBlock writes 0 where a column runs short.
    m_columns.push_back(values);
    if (!m_names.Set(m_iNumVariables, name) || !m_units.Set(m_iNumVariables, unit) ||
        !m_types.Set(m_iNumVariables, type))
        return SetAllocError(Location("VTF2DPlotDataBlock::AddVariable()", __LINE__));
    m_iNumVariables++;
    m_iNumRows = m_columns.front().GetNumItems();
    return true;
}

bool VTF2DPlotDataBlock::GetVariableValues(int i, VTFloatArray& values) const {
    // Assigns the column only for an index within the stored columns.
    if (i < 0 || i >= static_cast<int>(m_columns.size())) return false;
    values = m_columns[static_cast<size_t>(i)];
    return true;
}

// Only the column values are dropped. Names, units, types and the counts from the first pass are
// kept.
void VTF2DPlotDataBlock::FreeBlock() {
    m_columns.clear();
    SetLoaded(false);
}

// Splits at each separator outside double quotes. The quotes stay in the fields and empty fields
// are kept, so the result always holds at least one field. For 'a,"b,c",d' with ',' the fields are
// a, "b,c" and d.
std::vector<VTString> VTF2DPlotDataBlock::SplitFields(const VTString& line, char separator) {
    std::vector<VTString> fields;
    const char* p = line.GetStr();
    const char* start = p;
    bool quoted = false;
    for (;; ++p) {
        if (*p == '"') quoted = !quoted;
        if (*p == '\0' || (*p == separator && !quoted)) {
            VTString field;
            field.Set(start, static_cast<int>(p - start));
            fields.push_back(field);
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return fields;
}

namespace {

// The number of fields of a names line: a run of separators is one break,
// separators inside double quotes do not count, and a separator after the
// last visible character starts no field.
int CountNameFields(const VTString& line, char separator) {
    // With separator ',', the line "a, ,b" counts 2: the space between the commas never opens a
    // field.
    int count = 0;
    bool inField = false, quoted = false;
    for (const char* p = line.GetStr(); *p; ++p) {
        const char c = *p;
        if (c == '"') quoted = !quoted;
        const bool breaks = (c == separator && !quoted) || c == '\n' || c == '\r';
        if (breaks) {
            inField = false;
        } else if (!inField && !(c == ' ' || c == '\t') ) {
            inField = true;
            ++count;
        }
    }
    return count;
}

// The section a text line belongs to, set by the last %VARIABLE_NAMES, %VARIABLE_TYPES,
// %VARIABLE_UNITS or %DATA directive.
enum PlotSection { SECTION_NONE, SECTION_NAMES, SECTION_TYPES, SECTION_UNITS, SECTION_DATA };

// The section a directive switches to, or -1.
int SectionOf(const VTString& word) {
    if (VTFBlock::IsWord(word, "%VARIABLE_NAMES")) return SECTION_NAMES;
    if (VTFBlock::IsWord(word, "%VARIABLE_TYPES")) return SECTION_TYPES;
    if (VTFBlock::IsWord(word, "%VARIABLE_UNITS")) return SECTION_UNITS;
    if (VTFBlock::IsWord(word, "%DATA")) return SECTION_DATA;
    return -1;
}

}  // namespace

bool VTF2DPlotDataBlock::ParseBlock() {
    if (!m_pParser || !StoreFilePos()) return false;
    if (!(m_pParser->IsAscii() ? ParseTextBlock() : ParseBinaryBlock())) return false;
    SetParsed(true);
    return true;
}

// The first pass counts names and data values, then divides the two to get the row count. Nothing
// is stored except the name and the separator.
bool VTF2DPlotDataBlock::ParseTextBlock() {
    long long variables = 0, values = 0;
    int section = SECTION_NONE;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const VTString word = words.empty() ? VTString("") : words.front();
            const int next = SectionOf(word);
            if (IsWord(word, "%NAME")) {
                m_name = GetQuotedText(line);
            } else if (IsWord(word, "%SEPARATOR")) {
                // The text after the directive may be TAB, SPACE or any single character.
                const VTString text = line.Mid(static_cast<int>(std::strlen("%SEPARATOR"))).Trimmed();
                if (IsWord(text, "TAB"))
                    m_iSeparator = '\t';
                else if (IsWord(text, "SPACE"))
                    m_iSeparator = ' ';
                else if (text.GetLength() == 1)
                    m_iSeparator = static_cast<unsigned char>(text.GetStr()[0]);
                else
                    return FileError("Illegal separator specified");
            } else if (next >= 0) {
                section = next;
            } else {
                // An unknown directive only gives a warning here, where the series block fails.
                m_pParser->Warning("Unknown directive found.", "");
            }
            continue;
        }
        // Names may span several lines; the counts from each line are added up.
        if (section == SECTION_NAMES) variables += CountNameFields(line, static_cast<char>(m_iSeparator));
        // Each data line adds its separator count plus one. For example, "1 2 3" with a space
        // separator adds 3.
        if (section == SECTION_DATA) values += line.CountChar(static_cast<char>(m_iSeparator)) + 1;
        // Caps the totals so that a huge file fails here instead of overflowing later.
        if (variables > INT_MAX || values > (1LL << 40)) return FileError("Too many values in block.");
    }
    m_iNumVariables = static_cast<int>(variables);
    // Integer division: 3 variables and 10 values give 3 rows. ReadTextTable later rejects data
    // that does not end with a whole row.
    const long long rows = variables > 0 ? values / variables : 0;
    // The row count is clamped to INT_MAX when stored.
    m_iNumRows = rows > INT_MAX ? INT_MAX : static_cast<int>(rows);
    return true;
}

bool VTF2DPlotDataBlock::ParseBinaryBlock() {
    int headerSize = 0, dataSize = 0;
    if (!ReadHeaderSizes(kDataHeaderSize, headerSize, dataSize)) return false;
    const int failures = m_pParser->GetFailureCount();
    m_name = m_pParser->ReadC80AsString().Trimmed();
    const int variables = m_pParser->ReadOneInt();
    const int rows = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures || !m_pParser->Skip(headerSize - kDataHeaderSize))
        return FileError("Illegal header size found.");
    // Each variable has an 84-byte record, a C80 name and an int type, as ReadBinaryTable reads
    // it.
    if (!CheckHeaderCount(variables, 84, dataSize, "variable")) return false;
    if (rows < 0) return FileError(VTStringFormat("Illegal row count found: %d.", rows));
    // Names, types and every row within the section.
    const long long room = m_pParser->GetCompression() ? VTF_MAX_SECTION_SIZE : dataSize;
    // Names and types plus 4 bytes per value must fit. For 2 variables and 100 rows: 168 + 800 =
    // 968 bytes.
    if (84LL * variables + 4LL * variables * rows > room)
        return FileError(VTStringFormat("The row count %d is more than the data section holds.", rows));
    m_iNumVariables = variables;
    m_iNumRows = rows;
    return CheckEndOfBlock(dataSize);
}

bool VTF2DPlotDataBlock::ReadBlock() {
    // A loaded block returns at once. Otherwise it must have been parsed, and reading starts from
    // the file position stored by ParseBlock.
    if (IsLoaded()) return true;
    if (!m_pParser || !IsParsed()) return Error("Block not parsed");
    if (m_pParser->SetFilePos(GetFilePos()) != 0)
        return SetError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__), 1105, "%s", "");
    if (m_iNumVariables < 1) return SetError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__), 1006, "%s", "");
    return LoadBlock([this] { return LoadTable(); });
}

bool VTF2DPlotDataBlock::LoadTable() {
    if (!m_pParser->IsAscii()) {
        // The section is in memory (expanded when compressed) and holds the
        // names, types and every row before the table is sized.
        if (!SkipHeader()) return FileError("Error skipping header");
        // Reads the whole data section, limited to GetMaxSectionSize, before any sizing.
        if (!m_pParser->StartReadDataBlock(GetDataSize(), nullptr, false, GetMaxSectionSize()))
            return SetErrorFromCode(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__), *m_pParser, "%s", "");
        if (!CheckSectionHolds(GetMaxSectionSize(), m_iNumRows, "row")) return false;
    }
    const size_t n = static_cast<size_t>(m_iNumVariables);
    m_columns.assign(n, VTFloatArray());
    m_names.Free();
    m_units.Free();
    m_types.Free();
    bool sized = m_names.Alloc(m_iNumVariables, -1, true) && m_units.Alloc(m_iNumVariables, -1, true) &&
                 m_types.Alloc(m_iNumVariables, -1, true);
    // Columns are sized for the first-pass row count. The loop is skipped when there are no rows.
    for (size_t v = 0; sized && v < n && m_iNumRows > 0; ++v) sized = m_columns[v].Alloc(m_iNumRows);
    if (!sized) return SetAllocError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__));
    // Types default to TYPE_NONE, so a block without a types section keeps that value for every
    // variable.
    for (int v = 0; v < m_iNumVariables; ++v) m_types[v] = TYPE_NONE;
    return m_pParser->IsAscii() ? ReadTextTable() : ReadBinaryTable();
}

bool VTF2DPlotDataBlock::ReadTextTable() {
    int section = SECTION_NONE;
    int names = 0, types = 0, units = 0, column = 0;
    VTString lastDataLine;
    for (;;) {
        const VTString line = ReadBodyLine();
        if (line.IsEmpty()) break;
        if (line.GetStr()[0] == '%') {
            const std::vector<VTString> words = SplitWords(line);
            const int next = words.empty() ? -1 : SectionOf(words.front());
            if (next >= 0) section = next;
            continue;
        }
        // Fields are trimmed and their quotes removed before use.
        for (VTString field : SplitFields(line, static_cast<char>(m_iSeparator))) {
            field.Trim(true);
            // An empty field, such as one after a trailing separator, ends the fields of this
            // line.
            if (field.IsEmpty()) break;
            field.RemoveChar('"');
            // Names, types and units beyond the variable count are ignored.
            if (section == SECTION_NAMES && names < m_iNumVariables) {
                m_names[names++] = field;
            } else if (section == SECTION_TYPES && types < m_iNumVariables) {
                const VTString upper = field.Upper();
                // The type is matched after conversion to upper case. Anything other than TIME or
                // STEP gives TYPE_NONE.
                m_types[types++] = IsWord(upper, "TIME") ? TYPE_TIME : (IsWord(upper, "STEP") ? TYPE_STEP : TYPE_NONE);
            } else if (section == SECTION_UNITS && units < m_iNumVariables) {
                m_units[units++] = field;
            } else if (section == SECTION_DATA) {
                if (!m_columns[static_cast<size_t>(column)].Set(m_columns[static_cast<size_t>(column)].GetNumItems(), field.ToFloat(0)))
                    return SetAllocError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__));
                // Values go to the columns in turn and wrap around. With 3 variables the columns
                // are 0, 1, 2, 0 and so on, so a row may span several lines.
                column = (column + 1) % m_iNumVariables;
            }
        }
        if (section == SECTION_DATA) lastDataLine = line;
    }
    // A row may go on over several lines; the data must end with whole rows.
    const int rows = m_columns.front().GetNumItems();
    for (const VTFloatArray& values : m_columns)
        if (values.GetNumItems() != rows)
            return SetError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__), 1252, "Illegal 2D plot line:\n%s",
                            lastDataLine.GetStr());
    return true;
}

// The layout is every C80 name, then every int type, then the values row by row.
bool VTF2DPlotDataBlock::ReadBinaryTable() {
    const int failures = m_pParser->GetFailureCount();
    for (int v = 0; v < m_iNumVariables; ++v) m_names[v] = m_pParser->ReadC80AsString().Trimmed();
    for (int v = 0; v < m_iNumVariables; ++v) m_types[v] = m_pParser->ReadOneInt();
    if (m_pParser->GetFailureCount() != failures ||
        !m_pParser->CheckBytesLeft(4LL * m_iNumVariables * m_iNumRows))
        return FileError("Error reading 2D plot data");
    for (size_t v = 0; v < m_columns.size(); ++v)
        if (m_iNumRows > 0 && !m_columns[v].Alloc(m_iNumRows, -1, true))
            return SetAllocError(Location("VTF2DPlotDataBlock::ReadBlock()", __LINE__));
    // Row-major order: all variables of row 0, then all of row 1, matching WriteBlock.
    for (int r = 0; r < m_iNumRows; ++r)
        for (int v = 0; v < m_iNumVariables; ++v) m_columns[static_cast<size_t>(v)][r] = m_pParser->ReadOneFloat();
    if (m_pParser->GetFailureCount() != failures) return FileError("Error reading 2D plot data");
    return true;
}

bool VTF2DPlotDataBlock::WriteBlock() {
    if (!m_pParser) return false;
    if (m_iNumVariables < 1) return Error("No series in block");
    if (!WriteBlockHeader()) return Error("Error writing the header");
    // The row count comes from the first column. value() gives 0 for a missing column or a row
    // past a column's end.
    const int rows = m_columns.empty() ? 0 : m_columns.front().GetNumItems();
    const int held = static_cast<int>(m_columns.size());
    auto value = [&](int v, int r) {
        return v < held && r < m_columns[static_cast<size_t>(v)].GetNumItems() ? m_columns[static_cast<size_t>(v)][r]
                                                                               : 0.0f;
    };
    if (m_pParser->IsAscii()) {
        const char separator = static_cast<char>(m_iSeparator);
        // Fields joined by the separator; a line that would grow beyond the
        // longest written line is written out and a new one begun.
        auto writeJoined = [&](int n, const std::function<VTString(int)>& field) {
            VTString line;
            for (int i = 0; i < n; ++i) {
                const VTString text = field(i);
                if (line.GetLength() > 0 && line.GetLength() + 1 + text.GetLength() > kMaxWrittenLine) {
                    m_pParser->WriteLine(line);
                    line = "";
                }
                if (line.GetLength() > 0) line += separator;
                line += text;
            }
            m_pParser->WriteLine(line);
        };
        if (!m_name.IsBlank()) WriteQuotedLine("%NAME", m_name);
        // Tab and space are written by name, so trimming when read back cannot lose them.
        if (separator == '\t')
            m_pParser->WriteLine("%SEPARATOR TAB");
        else if (separator == ' ')
            m_pParser->WriteLine("%SEPARATOR SPACE");
        else
            m_pParser->WriteLineFormat("%%SEPARATOR %c", separator);
        m_pParser->WriteLine("%VARIABLE_NAMES");
        writeJoined(m_iNumVariables, [&](int v) { return v < m_names.GetNumItems() ? m_names[v] : VTString(""); });
        m_pParser->WriteLine("%VARIABLE_TYPES");
        writeJoined(m_iNumVariables, [&](int v) {
            const int type = v < m_types.GetNumItems() ? m_types[v] : TYPE_NONE;
            return VTString(type == TYPE_TIME ? "TIME" : (type == TYPE_STEP ? "STEP" : "NONE"));
        });
        m_pParser->WriteLine("%DATA");
        for (int r = 0; r < rows; ++r)
            writeJoined(m_iNumVariables, [&](int v) { return VTStringFormat("%f", value(v, r)); });
        m_pParser->WriteLine("");
        return true;
    }
    // 84 bytes per variable for the name and type, plus 4 bytes per value. For 3 variables and 100
    // rows: 252 + 1200 = 1452.
    const long long payload = 84LL * m_iNumVariables + 4LL * m_iNumVariables * rows;
    if (payload > VTF_MAX_SECTION_SIZE || !m_pParser->StartWriteDataBlock(static_cast<int>(payload)))
        return SetAllocError(Location("VTF2DPlotDataBlock::WriteBlock()", __LINE__));
    for (int v = 0; v < m_iNumVariables; ++v)
        m_pParser->WriteC80((v < m_names.GetNumItems() ? m_names[v] : VTString("")).Left(79));
    for (int v = 0; v < m_iNumVariables; ++v) m_pParser->Write(v < m_types.GetNumItems() ? m_types[v] : TYPE_NONE);
    // Row-major, in the order ReadBinaryTable reads the values back.
    for (int r = 0; r < rows; ++r)
        for (int v = 0; v < m_iNumVariables; ++v) m_pParser->Write(value(v, r));
    // The header is written in the order ParseBinaryBlock reads it: sizes, name, variable count,
    // row count.
    const bool written = WriteDataSection([&](int dataSize) {
        m_pParser->Write(kDataHeaderSize);
        m_pParser->Write(dataSize);
        m_pParser->WriteC80(m_name.Left(79));
        m_pParser->Write(m_iNumVariables);
        m_pParser->Write(rows);
    });
    if (!written) return false;
    WriteBlockEnd();
    return true;
}
