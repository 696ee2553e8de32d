#include "CompanionResultFile.h"

#include "CompanionBinaryFile.h"
#include "CompanionPrefault.h"
#include "CompanionThreads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorncompanion {

namespace {

// Thrown inside the parser once the message is set; never leaves this file.
struct ParseFailure {};

// The sections in the order a file must give them.
enum Section {
    kNone = 0,
    kHeading,
    kNodes,
    kElements,
    kParts,
    kPolygons,
    kGroups,
    kNodeSets,
    kBoundary,
    kLoadCases,
    kResults,
    kPlotItems,
    kVerifyItems,
    kVerifyTexts,
    kSteps,
    kEigenModes,
    kHistory,
    kDynamic,
    kCurves,
    kAxisTitles,
    kEnd
};

const char* const kSectionNames[] = {
    "",         "HEADING",    "NODES",     "ELEMENTS", "PARTS",     "POLYGONS",    "GROUPS",
    "NODESETS", "BOUNDARY",   "LOADCASES", "RESULTS",  "PLOTITEMS", "VERIFYITEMS", "VERIFYTEXTS",
    "STEPS",    "EIGENMODES", "HISTORY",   "DYNAMIC",  "CURVES",    "AXISTITLES",  "END"};

Section SectionOf(std::string_view word) {
    // Records start with a number: most lines are told apart at once.
    if (word.empty() || word[0] < 'A' || word[0] > 'Z') return kNone;
    for (int s = kHeading; s <= kEnd; ++s)
        if (word == kSectionNames[s]) return static_cast<Section>(s);
    return kNone;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A record line starts with a digit or a sign (no branch: the passes over
// whole blocks below test every byte).
bool StartsRecord(char c) { return (static_cast<unsigned char>(c - '0') < 10) | (c == '-') | (c == '+'); }

bool IsControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

// Whether the `length` bytes at `text` hold a control byte other than a tab
// (and with `lines`, other than a line feed): sixteen bytes at a time,
// without a branch per byte.
bool HoldsControlByte(const char* text, size_t length, bool lines = false) {
    size_t i = 0;
    bool found = false;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x1f);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8(lines ? '\n' : '\t');
    const __m128i del = _mm_set1_epi8(0x7f);
    __m128i hits = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i allowed = _mm_or_si128(_mm_cmpeq_epi8(c, tab), _mm_cmpeq_epi8(c, lineFeed));
        const __m128i control = _mm_andnot_si128(allowed, _mm_cmpeq_epi8(_mm_min_epu8(c, below), c));
        hits = _mm_or_si128(hits, _mm_or_si128(control, _mm_cmpeq_epi8(c, del)));
    }
    found = _mm_movemask_epi8(hits) != 0;
#endif
    for (; i < length; ++i) found |= IsControlByte(static_cast<unsigned char>(text[i])) & !(lines && text[i] == '\n');
    return found;
}

// The line ends among the 64 bytes at `q`, and whether a line that one of
// them ends is followed by one that does not start as a record does (the
// byte after the 64 is read too).
void LineEndsIn64(const char* q, int& ends, bool& other) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i minus = _mm_set1_epi8('-');
    const __m128i plus = _mm_set1_epi8('+');
    __m128i endCounts = _mm_setzero_si128();  // per byte lane: 0 to 4
    unsigned otherBits = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k + 1));
        const __m128i end = _mm_cmpeq_epi8(bytes, lineFeed);
        const __m128i digit = _mm_sub_epi8(next, zero);
        const __m128i record = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit),
                                            _mm_or_si128(_mm_cmpeq_epi8(next, minus), _mm_cmpeq_epi8(next, plus)));
        endCounts = _mm_sub_epi8(endCounts, end);  // a line feed's lane is -1
        otherBits |= static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(record, end)));
    }
    const __m128i sums = _mm_sad_epu8(endCounts, _mm_setzero_si128());
    ends = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    other = otherBits != 0;
#else
    ends = 0;
    other = false;
    for (size_t k = 0; k < 64; ++k) {
        const bool end = q[k] == '\n';
        ends += end;
        other |= end & !StartsRecord(q[k + 1]);
    }
#endif
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// A token for a message.
std::string Text(std::string_view token) { return std::string(token); }

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The run of digits at `p` appended to `value` (value * 10^digits + the
// run's number, modulo 2^64: exact while `value` holds at most 19 digits);
// the end of the run, which stops at `e`. With `stopped`, the byte at `e` is
// held and is no digit (a line's end), so the run needs no other bound.
const char* AppendDigits(const char* p, const char* e, bool stopped, std::uint64_t& value) {
    if (stopped) {
        for (unsigned d = static_cast<unsigned char>(*p) - '0'; d < 10; d = static_cast<unsigned char>(*p) - '0') {
            value = 10 * value + d;
            ++p;
        }
        return p;
    }
    while (p != e && IsDigit(*p)) value = 10 * value + static_cast<unsigned>(*p++ - '0');
    return p;
}

// Passes over a leading '+', which strtod takes and from_chars does not. A
// number has one sign at most: false for a '+' that another sign follows.
bool PassPlus(const char*& b, const char* e) {
    if (b == e || *b != '+') return true;
    ++b;
    return b == e || (*b != '-' && *b != '+');
}

// std::from_chars for a decimal int, a leading '+' taken too (PassPlus): the
// same value, end and error. A run of one to ten digits, after an optional
// sign, is read here when its number lies within int; no digits, a longer run
// (leading zeros, a number out of range) or a number beyond int's limits is
// left to from_chars, which then gives its error and end as before. `stopped`
// as for AppendDigits.
std::from_chars_result DecimalInt(const char* b, const char* e, bool stopped, int& value) {
    if (!PassPlus(b, e)) return {b, std::errc::invalid_argument};
    const char* p = b;
    const bool negative = p != e && *p == '-';
    p += negative;
    const char* const start = p;
    std::uint64_t v = 0;
    p = AppendDigits(p, e, stopped, v);
    if (p == start || p - start > 10 || v > 2147483647u + static_cast<unsigned>(negative))
        return std::from_chars(b, e, value);
    value = negative ? static_cast<int>(-static_cast<long long>(v)) : static_cast<int>(v);
    return {p, std::errc()};
}

// std::from_chars (general format) for a double, a leading '+' taken too
// (PassPlus): the same value, end and error. A plain decimal of up to 15 significant digits with a small
// exponent is one exact integer times or divided by an exact power of ten,
// a single correctly rounded operation, so it gives the correctly rounded
// value that from_chars gives; every other number is read by from_chars.
// `stopped` as for AppendDigits.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::from_chars_result DecimalReal(const char* b, const char* e, bool stopped, double& value) {
    if (!PassPlus(b, e)) return {b, std::errc::invalid_argument};
    const char* p = b;
    const bool negative = p != e && *p == '-';
    p += negative;
    const char* const start = p;
    std::uint64_t mantissa = 0;
    p = AppendDigits(p, e, stopped, mantissa);
    int digits = static_cast<int>(p - start);
    int exponent = 0;
    if (p != e && *p == '.') {
        const char* const fraction = ++p;
        p = AppendDigits(p, e, stopped, mantissa);
        exponent = -static_cast<int>(p - fraction);
        if (p == fraction)
            digits = 0;  // "1." is left to from_chars
        else if (digits > 0)
            digits += static_cast<int>(p - fraction);
    }
    if (digits < 1 || digits > 15) return std::from_chars(b, e, value, std::chars_format::general);
    if (p != e && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool below = q != e && *q == '-';
        q += (q != e && (*q == '-' || *q == '+'));
        const char* const first = q;
        int power = 0;
        while (q != e && IsDigit(*q) && q - first < 3) power = 10 * power + (*q++ - '0');
        if (q == first || (q != e && IsDigit(*q))) return std::from_chars(b, e, value, std::chars_format::general);
        exponent += below ? -power : power;
        p = q;
    }
    if (exponent < -22 || exponent > 22) return std::from_chars(b, e, value, std::chars_format::general);
    double v = static_cast<double>(mantissa);  // exact: at most 15 digits
    v = exponent < 0 ? v / kPowers[-exponent] : v * kPowers[exponent];
    value = negative ? -v : v;
    return {p, std::errc()};
}

// Reads the numbers of a record line straight from its bytes, as Parser::Int
// and Parser::Real read a token (a leading '+' allowed, the number ending at
// a blank or the line's end). Each read is false where the token would not
// parse; the caller then reads the line token by token to name the fault.
class RecordCursor {
public:
    // `held`: the end of the bytes held after the line; when the line ends
    // before it, the byte at its end (a line end) stops every number.
    RecordCursor(std::string_view line, const char* held)
        : m_p(line.data()), m_e(line.data() + line.size()), m_stopped(m_e < held) {}

    bool Int(int& value) {
        if (m_stopped) {
            // The common number, one to nine digits without a sign, read
            // here at once; any other token as DecimalInt reads it.
            const char* p = m_p;
            while (p != m_e && IsBlank(*p)) ++p;
            const char* const first = p;
            std::uint64_t v = 0;
            p = AppendDigits(p, m_e, true, v);
            if (p != first && p - first <= 9 && (p == m_e || IsBlank(*p))) {
                value = static_cast<int>(v);
                m_p = p;
                return true;
            }
        }
        const char* b = TokenStart();
        return Ends(DecimalInt(b, m_e, m_stopped, value));
    }
    bool Real(double& value) {
        if (m_stopped) {
            // The common number, digits with or without a fraction and an
            // optional '-', up to 15 digits, read here at once as
            // DecimalReal reads it; any other token as DecimalReal reads it.
            const char* p = m_p;
            while (p != m_e && IsBlank(*p)) ++p;
            const bool negative = *p == '-';
            p += negative;
            const char* const first = p;
            std::uint64_t mantissa = 0;
            p = AppendDigits(p, m_e, true, mantissa);
            const char* const point = p;
            if (*p == '.' && p != first) p = AppendDigits(p + 1, m_e, true, mantissa);
            const int fraction = p == point ? 0 : static_cast<int>(p - point) - 1;
            if (p != first && (p == point || fraction > 0) && p - first - (p != point) <= 15 &&
                (p == m_e || IsBlank(*p))) {
                const double v = static_cast<double>(mantissa) / kPowers[fraction];  // exact, one rounding
                value = negative ? -v : v;
                m_p = p;
                return true;
            }
        }
        const char* b = TokenStart();
        return Ends(DecimalReal(b, m_e, m_stopped, value)) && std::isfinite(value);
    }
    bool Word(std::string_view& word) {
        SkipBlanks();
        const char* b = m_p;
        while (m_p != m_e && !IsBlank(*m_p)) ++m_p;
        word = std::string_view(b, static_cast<size_t>(m_p - b));
        return m_p != b;
    }
    bool AtEnd() {
        SkipBlanks();
        return m_p == m_e;
    }

private:
    void SkipBlanks() {
        while (m_p != m_e && IsBlank(*m_p)) ++m_p;
    }
    const char* TokenStart() {
        SkipBlanks();
        return m_p;
    }
    bool Ends(std::from_chars_result r) {
        if (r.ec != std::errc() || r.ptr == m_p || (r.ptr != m_e && !IsBlank(*r.ptr))) return false;
        m_p = r.ptr;
        return true;
    }

    const char* m_p;
    const char* m_e;
    bool m_stopped;
};

class Parser {
public:
    // `firstLine`: the lines before `data` (for the blocks of a step read
    // on demand); with `lazySteps` the steps' blocks are only indexed.
    Parser(const char* data, size_t size, const std::string& file, CompanionFile& model, int firstLine = 0,
           bool lazySteps = false)
        : m_data(data), m_size(size), m_have(size), m_file(file), m(model), m_line(firstLine), m_lazySteps(lazySteps) {}
    // Reads the open file `fd` of `size` bytes through a window of blocks,
    // so that only the lines being parsed are held, never the whole file.
    Parser(int fd, size_t size, const std::string& file, CompanionFile& model, bool lazySteps)
        : m_window(new char[kWindowBytes]),
          m_windowRoom(m_window.get()),
          m_data(m_windowRoom),
          m_size(size),
          m_fd(fd),
          m_file(file),
          m(model),
          m_lazySteps(lazySteps) {}
    // Reads the bytes [start, end) of the open file `fd` through the window;
    // `firstLine`: the lines before `start`. `window`: kWindowBytes of room
    // the caller lends for the window (else the parser makes its own).
    Parser(int fd, size_t start, size_t end, int firstLine, const std::string& file, CompanionFile& model,
           char* window = nullptr)
        : m_window(window ? nullptr : new char[kWindowBytes]),
          m_windowRoom(window ? window : m_window.get()),
          m_data(m_windowRoom),
          m_size(end),
          m_base(start),
          m_fd(fd),
          m_file(file),
          m(model),
          m_pos(start),
          m_line(firstLine) {}

    // Reads the blocks of step `index` (0-based) that follow its STEP line.
    void ReadStepBlocks(CompanionStep& step, int index);
    // With `indexed` (the file's step, indexed at open), ReadStepBlocks
    // passes over the displacement records that the open found, reading none
    // of them (a step read for its values alone).
    void SkipDisplacements(const CompanionStep* indexed) { m_skipDisplacements = indexed; }
    // With `chunks`, sections and step blocks of many records read from the
    // open file are shared out over threads (ReadRecordChunks).
    void ReadInChunks(bool chunks) { m_chunks = chunks; }
    // The line blocks this parser summed up, or is to pass over.
    const std::shared_ptr<const CompanionLineBlocks>& LineBlocks() const { return m_blocks; }
    void UseLineBlocks(std::shared_ptr<const CompanionLineBlocks> blocks) { m_blocks = std::move(blocks); }
    // The lines of the file once Run has read it to its end.
    int TotalLines() const { return m_line + (m_endedWithNewline ? 1 : 0); }

    void Run();
    // The section whose keyword line was just read: its count and records.
    void ReadSection(Section s);
    // The section whose keyword line is next, alone (the binary form's
    // text sections); the position after it.
    size_t RunSection();
    const std::string& ErrorText() const { return m_error; }
    int ErrorLine() const { return m_line; }
    bool OtherFormat() const { return m_otherFormat; }

private:
    // --- lines and tokens ---
    [[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReadPhysical();                  // next line into m_text; false at the end
    bool NextLine();                      // next line that is not blank or a comment
    bool NextRecord();                    // NextLine without splitting the line into tokens
    void ExpectRecord(const char* what);  // NextRecord or a truncation error
    void NextVerbatim(const char* what);  // next line as it stands (text blocks)
    void ExpectLine(const char* what);    // NextLine or a truncation error
    void Tokenize();
    size_t Tokens() const { return m_tokens.size(); }
    std::string_view Token(size_t i) const { return m_tokens[i]; }
    std::string Rest(size_t first) const;  // text from token `first` on, trimmed
    // The most lines the bytes after the current line can hold (all but the
    // last end with a line feed): the bound for the counts of records.
    long long Remaining() const { return static_cast<long long>(m_size - m_pos) + 1; }
    size_t LineEnd();  // the end of the line at m_pos, the window moved to hold it
    void Refill();     // the window moved to start at m_pos

    int Int(size_t i, const char* what);
    int IntIn(size_t i, int low, int high, const char* what);
    double Real(size_t i, const char* what);
    int Count(size_t i, const char* what, long long limit);
    std::string Name(size_t first, const char* what, bool required);
    void NeedTokens(size_t low, size_t high, const char* what);
    int NodeIndex(size_t i);
    int ElementIndex(size_t i);

    // --- sections ---
    void ReadHeader();
    void ReadHeading(int n);
    void ReadNodes(int n);
    template <class Record>
    void PrefaultRecords(const std::vector<Record>& records, int n);
    template <class ReadChunk>
    bool ReadRecordChunks(int count, int shortest, ReadChunk read);
    int Chunks(int count, int shortest) const;
    // The records of chunk `c` of the `chunks` that ReadRecordChunks shares
    // `count` records out to.
    static int ChunkRecords(int count, int chunks, int c) { return count / chunks + (c < count % chunks ? 1 : 0); }
    template <class Record, class ReadLine>
    bool ReadPlainRecordChunks(std::vector<Record>& records, int n, int shortest, const char* what, ReadLine readLine);
    static constexpr int kMostChunks = 32;
    bool ReadNodeLine(CompanionNode& node);
    void ReadElements(int n);
    template <class Nodes>
    bool ReadElementLine(CompanionElement& e, double* position, Nodes& nodes);
    bool ElementTypeOfWord(std::string_view word, CompanionElementType& type);
    bool ReadPolygonLine(CompanionPolygon& polygon);
    bool ReadDisplacementChunks(std::vector<double>& out);
    bool ReadValueChunks(const CompanionResultEntry& r, CompanionValues& values, int count);
    void ReadElementTokens(CompanionElement& e, double* position);
    void ReadParts(int n);
    void ReadPolygons(int n);
    void ReadIdLists(int n, bool elements, std::vector<CompanionIdList>& out);
    void ReadBoundary(int n);
    void ReadLoadCases(int n);
    void ReadResults(int n);
    void ReadPlotItems(int n);
    void ReadVerifyItems(int n);
    void ReadVerifyTexts(int n);
    void ReadSteps(int n);
    void ReadDisplacementBlock(std::vector<double>& out, const char* what);
    void ReadValues(CompanionStep& step, int stepNumber);
    int ValueLine(const CompanionResultEntry& r, size_t comps, double* data);
    int ValuesHeader(int stepNumber, int& count);
    void DisplacementsHeader(int index, bool seen);
    bool SkipStepBlocks(CompanionStep& step, int index);
    bool SkipRecords(int count);
    int SkipPlainRecords(int most);
    void SummarizeLineBlocks(size_t leastBytes);
    int JumpRecords(int most);
    bool Hold(size_t from, size_t to);
    // A cursor over the current line's numbers.
    RecordCursor Cursor() const { return RecordCursor(m_text, m_data + m_have); }
    void ReadEigenModes(int n);
    void ReadHistory(int n);
    void ReadDynamic(int n);
    void ReadCurves(int n);
    void ReadAxisTitles(int n);
    std::string ReadTextLines(int count, const char* what);
    void CheckRecordLine(Section section, int index, int count);
    bool PeekKeyword(const char* word);

    // The bytes [m_base, m_base + m_have) of the file are at m_data: all of
    // them when parsing bytes in memory, a window of them when reading `m_fd`.
    static constexpr size_t kWindowBytes = size_t(1) << 18;
    // What a refill reads: 16 KiB (more than any line), doubled by each
    // refill up to the window.
    size_t m_refillBytes = size_t(1) << 14;
    std::unique_ptr<char[]> m_window;  // the window's room when the parser made it
    char* m_windowRoom = nullptr;
    const char* m_data;
    size_t m_size;
    size_t m_base = 0;
    size_t m_have = 0;
    int m_fd = -1;
    bool m_endedWithNewline = false;
    // Whether the bytes held have no control byte but tabs and line feeds:
    // 1 or 0, -1 not looked at yet.
    int m_plainBytes = -1;
    const std::string& m_file;  // the caller's, which outlives the parser
    CompanionFile& m;
    size_t m_pos = 0;
    int m_line = 0;
    bool m_lazySteps = false;
    const CompanionStep* m_skipDisplacements = nullptr;
    bool m_chunks = false;
    std::string_view m_text;  // the current line, in the file's bytes
    std::vector<std::string_view> m_tokens;
    std::vector<size_t> m_tokenStart;
    std::string m_error;
    Section m_section = kNone;
    bool m_otherFormat = false;  // the first line names no VORNSTD file
    std::set<std::pair<int, std::vector<int>>> m_seenSeries;
    std::set<std::tuple<int, int, int, int, int, int>> m_seenCurves;
    std::set<int> m_seenElementTexts, m_seenNodeTexts, m_seenValues;
    // The element type of the last element line and its name.
    CompanionElementType m_lastType = CompanionElementType::Beam;
    std::string_view m_lastTypeName;
    // The bytes as blocks summed up on threads (SummarizeLineBlocks), or
    // those of the open file a step is read from: SkipRecords passes whole
    // blocks of record lines at a time over them. A whole file read in
    // pieces (m_sumLines) is summed up from its first section shared out on
    // (when the threads each have blocks enough: a megabyte or so on eight),
    // the steps of one only indexed from 16 MB.
    static constexpr size_t kLeastSummedStepBytes = size_t(16) << 20;
    bool m_sumLines = false;
    std::shared_ptr<const CompanionLineBlocks> m_blocks;
    std::vector<std::future<void>> m_prefaults;  // last: waited for first when the parser ends
};

void Parser::Fail(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_error = buffer;
    throw ParseFailure();
}

bool Parser::ReadPhysical() {
    if (m_pos >= m_size) return false;
    ++m_line;
    const size_t end = LineEnd();
    const char* line = m_data + (m_pos - m_base);
    size_t length = end - m_pos;
    // CR LF; a CR that ends the bytes with no LF after it is a lone CR.
    if (end < m_size && length > 0 && line[length - 1] == '\r') --length;
    // The byte is looked for only when the line holds one, and the line
    // only when the bytes held hold one (looked for once for all of them).
    if (m_plainBytes < 0) m_plainBytes = !HoldsControlByte(m_data, m_have, true);
    const bool binary = !m_plainBytes && HoldsControlByte(line, length);
    for (size_t i = 0; binary && i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsControlByte(c)) Fail("binary byte 0x%02X; this is not a VORNSTD text file", c);
    }
    if (length > static_cast<size_t>(kMaxTextLineBytes) + 200)
        Fail("line longer than %d bytes", kMaxTextLineBytes + 200);
    m_text = std::string_view(line, length);
    m_endedWithNewline = end < m_size;
    m_pos = end < m_size ? end + 1 : end;
    return true;
}

size_t Parser::LineEnd() {
    while (true) {
        const size_t top = m_base + m_have;
        if (m_pos >= m_base && m_pos <= top) {
            const char* from = m_data + (m_pos - m_base);
            const void* lineFeed = std::memchr(from, '\n', top - m_pos);
            if (lineFeed) return m_pos + static_cast<size_t>(static_cast<const char*>(lineFeed) - from);
            if (top >= m_size) return m_size;
            // A whole window starting at the line holds no line feed: the
            // line is longer than any this format has. A smaller read
            // starting at it is followed by a whole window first, so that a
            // line is taken or refused alike whatever the reads before (and
            // on any number of threads).
            if (m_pos == m_base && m_have > 0) {
                if (m_have >= kWindowBytes) Fail("line longer than %d bytes", kMaxTextLineBytes + 200);
                m_refillBytes = kWindowBytes;
            }
        }
        Refill();
    }
}

void Parser::Refill() {
    if (m_fd < 0) Fail("internal: read outside the bytes given");
    m_base = m_pos;
    m_have = 0;
    // The first reads are small, so that a short section (the binary form's
    // text sections, a small file) does not read and touch the whole window.
    const size_t want = std::min(m_refillBytes, m_size - m_pos);
    m_refillBytes = std::min(2 * m_refillBytes, kWindowBytes);
    if (!CompanionReadAt(m_fd, m_windowRoom, want, m_pos, m_have))
        Fail("cannot read the file: %s", std::strerror(errno));
    // A file that shrank while it was read ends where its bytes end.
    if (m_have < want) m_size = m_pos + m_have;
    m_plainBytes = -1;
}

bool Parser::NextRecord() {
    while (ReadPhysical()) {
        size_t i = 0;
        while (i < m_text.size() && IsBlank(m_text[i])) ++i;
        if (i == m_text.size() || m_text[i] == '#') continue;
        return true;
    }
    return false;
}

bool Parser::NextLine() {
    if (!NextRecord()) return false;
    Tokenize();
    return true;
}

void Parser::NextVerbatim(const char* what) {
    if (!ReadPhysical()) Fail("the file ends inside %s", what);
    if (m_text.size() > static_cast<size_t>(kMaxTextLineBytes))
        Fail("%s line longer than %d bytes", what, kMaxTextLineBytes);
}

void Parser::ExpectLine(const char* what) {
    ExpectRecord(what);
    Tokenize();
}

void Parser::ExpectRecord(const char* what) {
    if (!NextRecord()) Fail("the file ends inside %s (truncated file)", what);
}

void Parser::Tokenize() {
    m_tokens.clear();
    m_tokenStart.clear();
    size_t i = 0;
    while (i < m_text.size()) {
        while (i < m_text.size() && IsBlank(m_text[i])) ++i;
        if (i == m_text.size()) break;
        size_t b = i;
        while (i < m_text.size() && !IsBlank(m_text[i])) ++i;
        m_tokens.push_back(m_text.substr(b, i - b));
        m_tokenStart.push_back(b);
    }
}

std::string Parser::Rest(size_t first) const {
    if (first >= m_tokenStart.size()) return std::string();
    return Trim(m_text.substr(m_tokenStart[first]));
}

int Parser::Int(size_t i, const char* what) {
    if (i >= Tokens()) Fail("missing %s", what);
    int value = 0;
    if (!ReadCompanionInt(Token(i), value)) Fail("bad number '%.40s' for %s", Text(Token(i)).c_str(), what);
    return value;
}

int Parser::IntIn(size_t i, int low, int high, const char* what) {
    const int v = Int(i, what);
    if (v < low || v > high) Fail("%s %d is outside %d to %d", what, v, low, high);
    return v;
}

double Parser::Real(size_t i, const char* what) {
    if (i >= Tokens()) Fail("missing %s", what);
    double value = 0;
    if (!ReadCompanionReal(Token(i), value)) Fail("bad number '%.40s' for %s", Text(Token(i)).c_str(), what);
    return value;
}

// A count of records that follow: not negative and not more than the lines
// left in the file (or `limit`), checked before anything is sized by it.
int Parser::Count(size_t i, const char* what, long long limit) {
    const int n = Int(i, what);
    if (n < 0) Fail("negative %s %d", what, n);
    if (n > Remaining())
        Fail("%s %d is more than the %lld lines the rest of the file can hold (truncated file?)", what, n, Remaining());
    if (n > limit) Fail("%s %d is above the limit %lld", what, n, limit);
    return n;
}

std::string Parser::Name(size_t first, const char* what, bool required) {
    std::string s = Rest(first);
    if (required && s.empty()) Fail("missing %s", what);
    if (s.size() > static_cast<size_t>(kMaxNameBytes)) Fail("%s longer than %d bytes", what, kMaxNameBytes);
    return s;
}

void Parser::NeedTokens(size_t low, size_t high, const char* what) {
    if (Tokens() < low || Tokens() > high) {
        if (low == high) Fail("%s needs %zu values, found %zu", what, low, Tokens());
        Fail("%s needs %zu to %zu values, found %zu", what, low, high, Tokens());
    }
}

int Parser::NodeIndex(size_t i) {
    const int id = Int(i, "node ID");
    const int index = m.FindNode(id);
    if (index < 0) Fail("unknown node %d", id);
    return index;
}

int Parser::ElementIndex(size_t i) {
    const int id = Int(i, "element ID");
    const int index = m.FindElement(id);
    if (index < 0) Fail("unknown element %d", id);
    return index;
}

// The line just read is record `index` of `count`; a section keyword here
// means the count promised more records than the section has.
void Parser::CheckRecordLine(Section section, int index, int count) {
    if (Tokens() > 0 && SectionOf(Token(0)) != kNone)
        Fail("section %s has %d records, its count says %d", kSectionNames[section], index, count);
}

bool Parser::PeekKeyword(const char* word) {
    const size_t pos = m_pos;
    const int line = m_line;
    const bool more = NextLine();
    const bool match = more && Tokens() > 0 && Token(0) == word;
    m_pos = pos;
    m_line = line;
    return match;
}

void Parser::ReadHeader() {
    if (m_size == 0) {
        m_line = 1;
        Fail("the file is empty; expected '%s %d'", kCompanionFormatName, kCompanionFormatVersion);
    }
    ReadPhysical();
    Tokenize();
    if (Tokens() < 1 || Token(0) != kCompanionFormatName) {
        m_otherFormat = true;
        Fail("not a VORNSTD file: the first line must be '%s <version>'", kCompanionFormatName);
    }
    if (Tokens() != 2) Fail("the first line must be '%s <version>'", kCompanionFormatName);
    const int version = Int(1, "format version");
    if (version > kCompanionFormatVersion)
        Fail("%s version %d is newer than version %d, the newest this library reads", kCompanionFormatName, version,
             kCompanionFormatVersion);
    if (version < 1) Fail("unknown %s version %d", kCompanionFormatName, version);
    m.version = version;
}

void Parser::Run() {
    m_sumLines = m_chunks;
    ReadHeader();
    Section last = kNone;
    while (true) {
        if (!NextLine()) Fail("the file ends without its END line (truncated file)");
        const Section s = SectionOf(Token(0));
        if (s == kNone)
            Fail("expected a section keyword, found '%.40s' (more records than the previous count?)",
                 Text(Token(0)).c_str());
        if (s <= last) Fail("section %s out of order or repeated", kSectionNames[s]);
        // The model sections may only be left out when a later one needs none.
        for (int r = kNodes; r <= kPolygons; ++r)
            if (s > r && last < r) Fail("section %s missing before %s", kSectionNames[r], kSectionNames[s]);
        last = s;
        m_section = s;
        if (s == kEnd) {
            if (Tokens() != 1) Fail("END takes no values");
            break;
        }
        ReadSection(s);
    }
    if (NextLine()) Fail("text after END");
}

size_t Parser::RunSection() {
    if (!NextLine()) Fail("expected a section keyword");
    const Section s = SectionOf(Token(0));
    if (s == kNone || s == kEnd) Fail("expected a section keyword, found '%.40s'", Text(Token(0)).c_str());
    ReadSection(s);
    return m_pos;
}

void Parser::ReadSection(Section s) {
    m_section = s;
    NeedTokens(2, 2, kSectionNames[s]);
    const int n = Count(1, "record count", 1 << 30);
    switch (s) {
        case kHeading: ReadHeading(n); break;
        case kNodes: ReadNodes(n); break;
        case kElements: ReadElements(n); break;
        case kParts: ReadParts(n); break;
        case kPolygons: ReadPolygons(n); break;
        case kGroups: ReadIdLists(n, true, m.groups); break;
        case kNodeSets: ReadIdLists(n, false, m.nodeSets); break;
        case kBoundary: ReadBoundary(n); break;
        case kLoadCases: ReadLoadCases(n); break;
        case kResults: ReadResults(n); break;
        case kPlotItems: ReadPlotItems(n); break;
        case kVerifyItems: ReadVerifyItems(n); break;
        case kVerifyTexts: ReadVerifyTexts(n); break;
        case kSteps: ReadSteps(n); break;
        case kEigenModes: ReadEigenModes(n); break;
        case kHistory: ReadHistory(n); break;
        case kDynamic: ReadDynamic(n); break;
        case kCurves: ReadCurves(n); break;
        case kAxisTitles: ReadAxisTitles(n); break;
        default: break;
    }
}

void Parser::ReadHeading(int n) {
    m.heading.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        NextVerbatim("the heading");
        m.heading.emplace_back(m_text);
    }
}

// The room of `n` records the section is about to write in full: its pages
// fault in beside the parse, on a thread of their own where the reader
// may take more than one (CompanionWorkerThreads). Only when the bytes left
// can hold that many lines of the shortest record ("1 0 0 0 0"), so that a
// count the file cannot back up (a broken file) makes no memory resident.
template <class Record>
void Parser::PrefaultRecords(const std::vector<Record>& records, int n) {
    if (static_cast<long long>(n) * 10 <= Remaining() && CompanionWorkerThreads() > 1)
        m_prefaults.push_back(PrefaultPages(records.data(), static_cast<size_t>(n) * sizeof(Record)));
}

// Reads the `count` record lines that follow in chunks of consecutive
// records, each with a parser of its own through its thread's window:
// `read(parser, chunk, first, records)` reads records first to
// first + records - 1 with the chunk's parser, false at a record that is not
// a plain valid one. The chunks' lines are found as SkipRecords passes them;
// threads (CompanionWorkerThreads, this one among them once every chunk is
// found) take the chunks in turn as soon as their lines are known, so that
// more chunks than threads leave little to read after the last one is found.
// False, with the position as it was, when the records are too few to share,
// a line starts as no record does, or a chunk was false: the caller then
// reads the records one by one, which names the fault. Every record is read
// as one by one, so the result is the same for any number of threads.
template <class ReadChunk>
bool Parser::ReadRecordChunks(int count, int shortest, ReadChunk read) {
    const int chunks = Chunks(count, shortest);
    if (chunks < 2) return false;
    if (m_sumLines) {
        // The pieces' lines, this section's and every later one's, are
        // found passing whole blocks of them.
        m_sumLines = false;
        SummarizeLineBlocks(0);
    }
    const size_t pos = m_pos;
    const int line = m_line;
    const bool ended = m_endedWithNewline;
    struct Piece {
        size_t start = 0, end = 0;
        int firstLine = 0, first = 0, records = 0;
    };
    std::vector<Piece> pieces(static_cast<size_t>(chunks));
    std::unique_ptr<std::atomic<bool>[]> plain(new std::atomic<bool>[static_cast<size_t>(chunks)]());
    std::mutex mutex;
    std::condition_variable found;
    int known = 0;      // the chunks whose lines are found
    int taken = 0;      // the chunks a thread took
    bool last = false;  // no more chunks will be found
    // On the library's kept workers (starting threads costs about as much
    // as a piece takes to read); on threads of their own when those are busy.
    const int workers = std::min({8, CompanionWorkerThreads(), chunks});
    const CompanionSlotRoom windows(static_cast<size_t>(workers), kWindowBytes);  // thread t's is Slot(t)
    auto run = [&](int c, int t) {
        const Piece& piece = pieces[static_cast<size_t>(c)];
        bool ok = false;
        try {
            Parser chunk(m_fd, piece.start, piece.end, piece.firstLine, m_file, m, windows.Slot(t));
            ok = read(chunk, c, piece.first, piece.records);
        } catch (...) {
            // A fault or no memory: the records are read one by one.
        }
        plain[static_cast<size_t>(c)] = ok;
    };
    auto work = [&](int t) {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            found.wait(lock, [&] { return taken < known || last; });
            if (taken == known) return;
            const int c = taken++;
            lock.unlock();
            run(c, t);
            lock.lock();
        }
    };
    // This thread finds the pieces' lines and then reads pieces as the
    // others do.
    bool lines = true;
    auto findLines = [&] {
        try {
            for (int c = 0, first = 0; c < chunks && lines; ++c) {
                Piece& piece = pieces[static_cast<size_t>(c)];
                piece.records = ChunkRecords(count, chunks, c);
                piece.start = m_pos;
                piece.firstLine = m_line;
                piece.first = first;
                lines = SkipRecords(piece.records);
                if (!lines) break;
                piece.end = m_pos;
                first += piece.records;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    known = c + 1;
                }
                found.notify_one();
            }
        } catch (...) {
            // A fault passing the lines (a line too long): once the threads
            // end, the records are read one by one, which names the first
            // fault.
            lines = false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            last = true;
            if (!lines) taken = known;  // the records are read one by one anyway
        }
        found.notify_all();
    };
    const std::function<void(int)> share = [&](int t) {
        CompanionSharedWork inside;
        if (t == 0) findLines();
        work(t);
    };
    if (!CompanionPoolRun(workers, share)) {
        std::vector<std::thread> threads;
        try {
            threads.reserve(static_cast<size_t>(workers) - 1);
        } catch (const std::bad_alloc&) {
            // No room for the list: this thread reads every piece.
        }
        for (int t = 1; t < workers && threads.size() < threads.capacity(); ++t) {
            try {
                threads.emplace_back(share, t);
            } catch (const std::system_error&) {
                break;  // fewer threads: this one reads the rest
            }
        }
        share(0);
        for (std::thread& t : threads) t.join();
    }
    bool chunked = lines;
    for (int c = 0; c < chunks && chunked; ++c) chunked = plain[static_cast<size_t>(c)];
    if (!chunked) {
        m_pos = pos;
        m_line = line;
        m_endedWithNewline = ended;
    }
    return chunked;
}

// The chunks ReadRecordChunks shares `count` records out to: at least
// kChunkRecords each, at most kMostChunks; 1 when not shared (one worker
// thread, CompanionChunks), and when the bytes left cannot hold that many
// lines of `shortest` bytes (a count a broken file cannot back up makes no
// room for its records resident). Chunks of a few hundred records (some
// tens of kilobytes) let a small model's sections use every thread; a chunk
// costs a parser and a few reads of its own.
int Parser::Chunks(int count, int shortest) const {
    constexpr int kChunkRecords = 512;
    if (!m_chunks || m_fd < 0 || static_cast<long long>(count) * shortest > Remaining() ||
        CompanionChunks(count, kChunkRecords) < 2)  // one thread, or records too few to share
        return 1;
    return std::min(kMostChunks, count / kChunkRecords);
}

// The `n` record lines that follow, each a plain valid one that
// `readLine(parser, record)` reads, read into `records` in pieces on
// threads (ReadRecordChunks); false, with `records` empty, when they were
// not read so: the caller then reads them one by one, which names the
// fault.
template <class Record, class ReadLine>
bool Parser::ReadPlainRecordChunks(std::vector<Record>& records, int n, int shortest, const char* what,
                                   ReadLine readLine) {
    if (Chunks(n, shortest) > 1) records.resize(static_cast<size_t>(n));
    const bool chunked = ReadRecordChunks(n, shortest, [&](Parser& p, int, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            p.ExpectRecord(what);
            if (!readLine(p, records[static_cast<size_t>(i)])) return false;
        }
        return true;
    });
    if (!chunked) records.clear();
    return chunked;
}

// The node line just read, parsed straight from its bytes; false when it is
// not a plain valid node line.
bool Parser::ReadNodeLine(CompanionNode& node) {
    RecordCursor c = Cursor();
    return c.Int(node.id) && c.Real(node.x) && c.Real(node.y) && c.Real(node.z) && c.Real(node.labelOffset) &&
           c.AtEnd();
}

void Parser::ReadNodes(int n) {
    if (n < 1) Fail("a model needs at least one node");
    m.nodes.reserve(static_cast<size_t>(n));
    PrefaultRecords(m.nodes, n);
    constexpr int kShortestNode = 10;  // "1 0 0 0 0"
    const bool chunked = ReadPlainRecordChunks(m.nodes, n, kShortestNode, "NODES",
                                               [](Parser& p, CompanionNode& node) { return p.ReadNodeLine(node); });
    for (int i = 0; !chunked && i < n; ++i) {
        ExpectRecord("NODES");
        CompanionNode node;
        if (!ReadNodeLine(node)) {
            // Not a plain node line: token by token, to name the fault.
            Tokenize();
            CheckRecordLine(kNodes, i, n);
            NeedTokens(5, 5, "a node (ID x y z label-offset)");
            node.id = Int(0, "node ID");
            node.x = Real(1, "x");
            node.y = Real(2, "y");
            node.z = Real(3, "z");
            node.labelOffset = Real(4, "label offset");
        }
        m.nodes.push_back(node);
    }
    int repeated = 0;
    if (!m.BuildNodeLookup() && m.RepeatedId(true, repeated)) Fail("node ID %d given twice in NODES", repeated);
}

void Parser::ReadElements(int n) {
    if (n < 1) Fail("a model needs at least one element");
    m.elements.reserve(static_cast<size_t>(n));
    m.elementNodes.reserve(8 * static_cast<size_t>(n));  // untouched beyond the ends read
    PrefaultRecords(m.elements, n);       // not the node indices: their room is the most an element may take
    constexpr int kShortestElement = 13;  // "1 MASS 1 1 0"
    const int chunks = Chunks(n, kShortestElement);
    if (chunks > 1) m.elements.resize(static_cast<size_t>(n));
    // Each chunk's node indices apart, appended in order: a chunk's list
    // goes into the model's as soon as those of the chunks before it are in.
    // A big list is freed then, so that besides the model's list only those
    // of chunks still being read (or waiting for one before them) are held;
    // small lists (under 256 KiB each) are held until the chunks are read.
    const size_t nodesBefore = m.elementNodes.size();
    // A big list's room goes back to the system when it is freed: filled on
    // the workers, it would otherwise stay resident in their heaps.
    using ChunkNodes = std::vector<int, SystemPagesAllocator<int>>;
    std::vector<ChunkNodes> chunkNodes(static_cast<size_t>(kMostChunks));
    // A small list's room is made here (CompanionSlotRoom says why) and
    // freed here once the chunks are read; a big one's, the system's own
    // pages, by the chunk's thread and when its list is in the model's.
    try {
        for (int c = 0; chunks > 1 && c < chunks; ++c) {
            const size_t room = 8 * static_cast<size_t>(ChunkRecords(n, chunks, c));
            if (room * sizeof(int) < SystemPagesAllocator<int>::kLeastBytes)
                chunkNodes[static_cast<size_t>(c)].reserve(room);
        }
    } catch (const std::bad_alloc&) {
        // The chunks not given their room make it themselves.
    }
    std::vector<char> finished(static_cast<size_t>(kMostChunks), 0);
    std::mutex appending;
    size_t appended = 0;  // the chunks whose lists are in the model's
    // The reference positions the lines give (few files give any), set once
    // every element is read.
    struct GivenPosition {
        int element;
        double xyz[3];
    };
    std::vector<GivenPosition> given;
    const bool chunked = ReadRecordChunks(n, kShortestElement, [&](Parser& p, int chunk, int first, int records) {
        // Gathered in a list of this thread's own: the chunks' lists lie side
        // by side, and a list's end written at every node by threads side by
        // side would share their cache lines.
        ChunkNodes nodes;
        nodes.swap(chunkNodes[static_cast<size_t>(chunk)]);  // the room made for it, if any
        nodes.reserve(8 * static_cast<size_t>(records));
        std::vector<GivenPosition> positions;
        for (int i = first; i < first + records; ++i) {
            p.ExpectRecord("ELEMENTS");
            CompanionElement& e = m.elements[static_cast<size_t>(i)];
            GivenPosition position{i, {0, 0, 0}};
            if (!p.ReadElementLine(e, position.xyz, nodes)) return false;
            if (e.positionGiven) positions.push_back(position);
        }
        std::lock_guard<std::mutex> lock(appending);
        given.insert(given.end(), positions.begin(), positions.end());
        chunkNodes[static_cast<size_t>(chunk)].swap(nodes);
        finished[static_cast<size_t>(chunk)] = 1;
        for (; appended < finished.size() && finished[appended]; ++appended) {
            ChunkNodes& done = chunkNodes[appended];
            m.elementNodes.insert(m.elementNodes.end(), done.begin(), done.end());
            // A small list's room is freed by this function's thread.
            if (done.capacity() * sizeof(int) >= SystemPagesAllocator<int>::kLeastBytes)
                ChunkNodes().swap(done);
            else
                done.clear();
        }
        return true;
    });
    std::vector<ChunkNodes>().swap(chunkNodes);
    if (!chunked) {
        m.elements.clear();
        m.elementNodes.resize(nodesBefore);
        given.clear();
    }
    for (int i = 0; !chunked && i < n; ++i) {
        ExpectRecord("ELEMENTS");
        CompanionElement e;
        const size_t first = m.elementNodes.size();
        GivenPosition position{i, {0, 0, 0}};
        if (!ReadElementLine(e, position.xyz, m.elementNodes)) {
            // Not a plain element line: token by token, to name the fault.
            m.elementNodes.resize(first);
            e = CompanionElement();
            Tokenize();
            CheckRecordLine(kElements, i, n);
            ReadElementTokens(e, position.xyz);
        }
        if (e.positionGiven) given.push_back(position);
        m.elements.push_back(std::move(e));
    }
    m.givenElementPositions.clear();
    for (const GivenPosition& g : given) m.GiveElementPosition(static_cast<size_t>(g.element), g.xyz);
    int repeated = 0;
    if (!m.BuildElementLookups() && m.RepeatedId(false, repeated))
        Fail("element ID %d given twice in ELEMENTS", repeated);
}

// The element line just read, parsed straight from its bytes, its node
// indices appended to `nodes`; false when it is not a plain valid element
// line.
template <class Nodes>
bool Parser::ReadElementLine(CompanionElement& e, double* position, Nodes& nodes) {
    RecordCursor c = Cursor();
    std::string_view type;
    if (!(c.Int(e.id) && c.Word(type) && ElementTypeOfWord(type, e.type) && c.Int(e.code))) return false;
    if (e.code < 1 || e.code > 99999999 || e.code % 10 < 1) return false;
    for (int k = e.code % 10; k > 0; --k) {
        int id = 0;
        if (!c.Int(id)) return false;
        const int node = m.FindNode(id);
        if (node < 0) return false;
        nodes.push_back(node);
    }
    if (!c.Int(e.labelFlag) || (e.labelFlag != 0 && e.labelFlag != 1)) return false;
    e.positionGiven = !c.AtEnd();
    return !e.positionGiven || (c.Real(position[0]) && c.Real(position[1]) && c.Real(position[2]) && c.AtEnd());
}

// ElementTypeOfName, the type of the element line before tried first (a
// model's elements are mostly of a few types, in runs).
bool Parser::ElementTypeOfWord(std::string_view word, CompanionElementType& type) {
    if (!m_lastTypeName.empty() && word == m_lastTypeName) {
        type = m_lastType;
        return true;
    }
    if (!ElementTypeOfName(word, type)) return false;
    m_lastType = type;
    m_lastTypeName = ElementTypeName(type);
    return true;
}

// The element line just read and split into tokens; fails with the fault.
void Parser::ReadElementTokens(CompanionElement& e, double* position) {
    if (Tokens() < 3) Fail("an element needs ID, type, code, node IDs and label flag");
    e.id = Int(0, "element ID");
    if (!ElementTypeOfName(Token(1), e.type))
        Fail("unknown element type '%.40s' (BEAM, TRUSS, SHELL, SOLID, SPRING or MASS)", Text(Token(1)).c_str());
    e.code = IntIn(2, 1, 99999999, "element code");
    const int ends = e.code % 10;
    if (ends < 1) Fail("element code %d has no element ends (code %% 10 is 0)", e.code);
    const size_t base = 3 + static_cast<size_t>(ends) + 1;
    if (Tokens() != base && Tokens() != base + 3)
        Fail("element %d with code %d needs %d node IDs and a label flag, optionally x y z; found %zu values", e.id,
             e.code, ends, Tokens());
    for (int k = 0; k < ends; ++k) m.elementNodes.push_back(NodeIndex(3 + static_cast<size_t>(k)));
    e.labelFlag = IntIn(base - 1, 0, 1, "label flag");
    e.positionGiven = Tokens() == base + 3;
    if (e.positionGiven) {
        position[0] = Real(base, "x");
        position[1] = Real(base + 1, "y");
        position[2] = Real(base + 2, "z");
    }
}

void Parser::ReadParts(int n) {
    if (n < 1) Fail("a model needs at least one part");
    m.parts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("PARTS");
        CheckRecordLine(kParts, i, n);
        if (Tokens() < 8) Fail("a part needs visible, transparency, red, green, blue, fringes, smooth and a name");
        CompanionPart p;
        p.attributes[0] = IntIn(0, 0, 1, "visible flag");
        p.attributes[1] = IntIn(1, 0, 255, "transparency");
        p.attributes[2] = IntIn(2, 0, 255, "red");
        p.attributes[3] = IntIn(3, 0, 255, "green");
        p.attributes[4] = IntIn(4, 0, 255, "blue");
        p.attributes[5] = IntIn(5, 0, 1, "fringes flag");
        p.attributes[6] = IntIn(6, 0, 1, "smooth flag");
        p.name = Name(7, "part name", true);
        m.parts.push_back(std::move(p));
    }
}

void Parser::ReadPolygons(int n) {
    if (n < 1) Fail("a model needs at least one polygon");
    m.polygons.reserve(static_cast<size_t>(n));
    constexpr int kShortestPolygon = 8;  // "1 1 1 2"
    const bool chunked =
        ReadPlainRecordChunks(m.polygons, n, kShortestPolygon, "POLYGONS",
                              [](Parser& p, CompanionPolygon& polygon) { return p.ReadPolygonLine(polygon); });
    for (int i = 0; !chunked && i < n; ++i) {
        ExpectRecord("POLYGONS");
        CompanionPolygon p;
        if (ReadPolygonLine(p)) {
            m.polygons.push_back(std::move(p));
            continue;
        }
        // Not a plain polygon line: token by token, to name the fault.
        Tokenize();
        CheckRecordLine(kPolygons, i, n);
        NeedTokens(4, 6, "a polygon (part, element ID and 2 to 4 element ends)");
        p.part = IntIn(0, 1, static_cast<int>(m.parts.size()), "part number") - 1;
        p.element = ElementIndex(1);
        const int ends = m.elements[static_cast<size_t>(p.element)].code % 10;
        for (size_t k = 2; k < Tokens(); ++k) {
            const int end = IntIn(k, 1, ends, "element end");
            if (std::find(p.ends.begin(), p.ends.end(), end) != p.ends.end())
                Fail("element end %d given twice in one polygon", end);
            p.ends.push_back(end);
        }
        m.polygons.push_back(std::move(p));
    }
}

// The polygon line just read, parsed straight from its bytes; false when it
// is not a plain valid polygon line.
bool Parser::ReadPolygonLine(CompanionPolygon& polygon) {
    RecordCursor c = Cursor();
    int part = 0, id = 0;
    if (!c.Int(part) || part < 1 || part > static_cast<int>(m.parts.size()) || !c.Int(id)) return false;
    const int element = m.FindElement(id);
    if (element < 0) return false;
    const int ends = m.elements[static_cast<size_t>(element)].code % 10;
    int corners[4];
    int count = 0;
    while (!c.AtEnd()) {
        int end = 0;
        if (count == 4 || !c.Int(end) || end < 1 || end > ends ||
            std::find(corners, corners + count, end) != corners + count)
            return false;
        corners[count++] = end;
    }
    if (count < 2) return false;
    polygon.part = part - 1;
    polygon.element = element;
    for (int k = 0; k < count; ++k) polygon.ends.push_back(corners[k]);
    return true;
}

void Parser::ReadIdLists(int n, bool elements, std::vector<CompanionIdList>& out) {
    const int items = static_cast<int>(elements ? m.elements.size() : m.nodes.size());
    const char* what = elements ? "GROUPS" : "NODESETS";
    std::vector<int> stamp(static_cast<size_t>(items), -1);
    std::set<int> setIds;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine(what);
        CheckRecordLine(m_section, i, n);
        if (Tokens() < 3) Fail("a set needs its set ID, member count and name");
        CompanionIdList list;
        list.setId = IntIn(0, 1, 2147483646, "set ID");
        if (!setIds.insert(list.setId).second) Fail("set ID %d given twice", list.setId);
        // Members may share a line: bounded by the items, not by the lines.
        const int count = IntIn(1, 0, items, "member count");
        list.name = Name(2, "set name", true);
        list.members.reserve(static_cast<size_t>(count));
        while (static_cast<int>(list.members.size()) < count) {
            ExpectLine(what);
            CheckRecordLine(m_section, i, n);
            if (list.members.size() + Tokens() > static_cast<size_t>(count))
                Fail("set %d lists more members than its count %d", list.setId, count);
            for (size_t k = 0; k < Tokens(); ++k) {
                const int index = elements ? ElementIndex(k) : NodeIndex(k);
                if (stamp[static_cast<size_t>(index)] == i)
                    Fail("member %s given twice in set %d", Text(Token(k)).c_str(), list.setId);
                stamp[static_cast<size_t>(index)] = i;
                list.members.push_back(index);
            }
        }
        out.push_back(std::move(list));
    }
}

void Parser::ReadBoundary(int n) {
    m.boundaries.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("BOUNDARY");
        CheckRecordLine(kBoundary, i, n);
        NeedTokens(7, 7, "a boundary condition (node ID and six codes)");
        CompanionBoundary b;
        b.node = NodeIndex(0);
        for (int k = 0; k < 6; ++k) b.codes[k] = IntIn(1 + static_cast<size_t>(k), 0, 99, "degree-of-freedom code");
        m.boundaries.push_back(b);
    }
}

void Parser::ReadLoadCases(int n) {
    m.loadCases.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("LOADCASES");
        CheckRecordLine(kLoadCases, i, n);
        if (Tokens() < 2) Fail("a load case needs its ID and name");
        CompanionLoadCase l;
        l.id = Int(0, "load case ID");
        l.name = Name(1, "load case name", true);
        m.loadCases.push_back(std::move(l));
    }
}

void Parser::ReadResults(int n) {
    if (n > kMaxMenuEntries) Fail("%d result entries; at most %d", n, kMaxMenuEntries);
    m.results.reserve(static_cast<size_t>(n));
    int subTotal = 0;
    for (int i = 0; i < n; ++i) {
        ExpectLine("RESULTS");
        CheckRecordLine(kResults, i, n);
        if (Tokens() < 6) Fail("a result entry needs category, location, format, mapping, sub-result count and name");
        CompanionResultEntry r;
        r.category = IntIn(0, 1, 4, "category digit");
        r.location = IntIn(1, 1, 4, "location digit");
        r.format = IntIn(2, 1, 3, "presentation format");
        const std::string_view mapping = Token(3);
        if (mapping == "NODE")
            r.mapping = kMapNode;
        else if (mapping == "ELEMENT")
            r.mapping = kMapElement;
        else if (mapping == "ELEMENTNODE")
            r.mapping = kMapElementNode;
        else
            Fail("unknown mapping '%.40s' (NODE, ELEMENT or ELEMENTNODE)", Text(mapping).c_str());
        const int subs = Count(4, "sub-result count", kMaxMenuEntries - subTotal);
        if (subs > 0 && r.format != 1) Fail("a vector result entry has no sub-results");
        r.name = Name(5, "result name", true);
        subTotal += subs;
        for (int s = 0; s < subs; ++s) {
            ExpectLine("the sub-results");
            CheckRecordLine(kResults, i, n);
            r.subResults.push_back(Name(0, "sub-result name", true));
        }
        m.results.push_back(std::move(r));
    }
}

void Parser::ReadPlotItems(int n) {
    m.plotItems.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("PLOTITEMS");
        CheckRecordLine(kPlotItems, i, n);
        if (Tokens() < 3) Fail("a plot item needs its code, parameter count, parameter kinds and name");
        CompanionPlotItem p;
        p.code = IntIn(0, 1, 99999999, "plot item code");
        if (p.Kind() < 1 || p.Kind() > 7) Fail("plot item code %d has kind %d; kinds are 1 to 7", p.code, p.Kind());
        const int params = IntIn(1, 0, kMaxPlotParameters, "plot item parameter count");
        if (Tokens() < 3 + static_cast<size_t>(params)) Fail("plot item needs %d parameter kinds and a name", params);
        for (int k = 0; k < params; ++k)
            p.parameterKinds.push_back(IntIn(2 + static_cast<size_t>(k), 1, 5, "parameter kind"));
        p.name = Name(2 + static_cast<size_t>(params), "plot item name", true);
        m.plotItems.push_back(std::move(p));
    }
}

void Parser::ReadVerifyItems(int n) {
    m.verifyItems.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("VERIFYITEMS");
        CheckRecordLine(kVerifyItems, i, n);
        if (Tokens() < 3) Fail("a verification item needs its code, parameter count, parameter kinds and name");
        CompanionVerifyItem v;
        v.code = IntIn(0, 1, 99999999, "verification item code");
        const int params = IntIn(1, 0, kMaxVerifyParameters, "verification item parameter count");
        if (Tokens() < 3 + static_cast<size_t>(params))
            Fail("verification item needs %d parameter kinds and a name", params);
        for (int k = 0; k < params; ++k)
            v.parameterKinds.push_back(IntIn(2 + static_cast<size_t>(k), 1, 4, "parameter kind"));
        v.name = Name(2 + static_cast<size_t>(params), "verification item name", true);
        m.verifyItems.push_back(std::move(v));
    }
}

std::string Parser::ReadTextLines(int count, const char* what) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        NextVerbatim(what);
        if (k > 0) text += '\n';
        text += m_text;
    }
    return text;
}

void Parser::ReadVerifyTexts(int n) {
    for (int i = 0; i < n; ++i) {
        ExpectLine("VERIFYTEXTS");
        CheckRecordLine(kVerifyTexts, i, n);
        NeedTokens(3, 3, "a verification text (ELEMENT, NODE or ITEM, its ID or number, line count)");
        const std::string_view kind = Token(0);
        const int lines = Count(2, "text line count", 1000);
        if (lines < 1) Fail("a verification text needs at least one line");
        if (kind == "ELEMENT") {
            const int e = ElementIndex(1);
            if (!m_seenElementTexts.insert(e).second) Fail("second text for element %s", Text(Token(1)).c_str());
            m.elementTexts.emplace_back(e, ReadTextLines(lines, "a verification text"));
        } else if (kind == "NODE") {
            const int node = NodeIndex(1);
            if (!m_seenNodeTexts.insert(node).second) Fail("second text for node %s", Text(Token(1)).c_str());
            m.nodeTexts.emplace_back(node, ReadTextLines(lines, "a verification text"));
        } else if (kind == "ITEM") {
            const int item = IntIn(1, 1, static_cast<int>(m.verifyItems.size()), "verification item number") - 1;
            CompanionVerifyItem& v = m.verifyItems[static_cast<size_t>(item)];
            if (v.hasText) Fail("second text for verification item %d", item + 1);
            v.text = ReadTextLines(lines, "a verification text");
            v.hasText = true;
        } else {
            Fail("unknown verification text kind '%.40s' (ELEMENT, NODE or ITEM)", Text(kind).c_str());
        }
    }
}

void Parser::ReadDisplacementBlock(std::vector<double>& out, const char* what) {
    const size_t nodes = m.nodes.size();
    const bool keep = !m_skipDisplacements;
    if (keep) {
        AssignPrefaulted(out, 3 * nodes, kUndefinedValue);
    }
    if (ReadDisplacementChunks(out)) return;
    if (keep) AssignPrefaulted(out, 3 * nodes, kUndefinedValue);
    std::vector<char> seen(nodes, 0);
    for (size_t i = 0; i < nodes; ++i) {
        ExpectRecord(what);
        {
            RecordCursor c = Cursor();
            int id = 0;
            double d[3];
            if (c.Int(id) && c.Real(d[0]) && c.Real(d[1]) && c.Real(d[2]) && c.AtEnd()) {
                const int node = m.FindNode(id);
                if (node >= 0 && !seen[static_cast<size_t>(node)]) {
                    seen[static_cast<size_t>(node)] = 1;
                    if (keep) std::copy(d, d + 3, out.begin() + 3 * static_cast<long>(node));
                    continue;
                }
            }
        }
        // Not a plain node vector: token by token, to name the fault.
        Tokenize();
        if (Tokens() > 0 && (SectionOf(Token(0)) != kNone || Token(0) == "STEP" || Token(0) == "VALUES" ||
                             Token(0) == "DISPLACEMENTS" || Token(0) == "MODE"))
            Fail("%s has %zu node lines; every one of the %zu nodes needs one", what, i, nodes);
        NeedTokens(4, 4, "a node vector (node ID dx dy dz)");
        const int node = NodeIndex(0);
        if (seen[static_cast<size_t>(node)]) Fail("node %s given twice in %s", Text(Token(0)).c_str(), what);
        seen[static_cast<size_t>(node)] = 1;
        for (size_t k = 0; k < 3; ++k) {
            const double v = Real(1 + k, "component");
            if (keep) out[3 * static_cast<size_t>(node) + k] = v;
        }
    }
}

// ReadDisplacementBlock's records in chunks (ReadRecordChunks); a node met
// twice makes the chunk that meets it second false, and only the chunk that
// marks a node first writes its vector.
bool Parser::ReadDisplacementChunks(std::vector<double>& out) {
    const size_t nodes = m.nodes.size();
    const bool keep = !m_skipDisplacements;
    constexpr int kShortest = 8;  // "1 0 0 0"
    if (nodes > static_cast<size_t>(std::numeric_limits<int>::max()) || Chunks(static_cast<int>(nodes), kShortest) < 2)
        return false;
    std::unique_ptr<std::atomic<unsigned char>[]> seen(new std::atomic<unsigned char>[nodes]());
    return ReadRecordChunks(static_cast<int>(nodes), kShortest, [&](Parser& p, int, int, int records) {
        for (int i = 0; i < records; ++i) {
            p.ExpectRecord("DISPLACEMENTS");
            RecordCursor c = p.Cursor();
            int id = 0;
            double d[3];
            if (!(c.Int(id) && c.Real(d[0]) && c.Real(d[1]) && c.Real(d[2]) && c.AtEnd())) return false;
            const int node = m.FindNode(id);
            if (node < 0 || seen[static_cast<size_t>(node)].exchange(1, std::memory_order_relaxed)) return false;
            if (keep) std::copy(d, d + 3, out.begin() + 3 * static_cast<long>(node));
        }
        return true;
    });
}

// The VALUES line just read: its entry (0-based) and record count.
int Parser::ValuesHeader(int stepNumber, int& count) {
    NeedTokens(3, 3, "VALUES (entry number and record count)");
    const int entry = IntIn(1, 1, static_cast<int>(m.results.size()), "result entry number") - 1;
    const CompanionResultEntry& r = m.results[static_cast<size_t>(entry)];
    count = Count(2, "value record count", m.MappedItemCount(r.mapping));
    if (!m_seenValues.insert(entry).second) Fail("second VALUES block of entry %d in step %d", entry + 1, stepNumber);
    return entry;
}

// The value record just read, parsed straight from its bytes: its item,
// its `comps` values written to `data`; -1 when it is not a plain valid
// record (`data` may then hold some of its values).
int Parser::ValueLine(const CompanionResultEntry& r, size_t comps, double* data) {
    RecordCursor c = Cursor();
    int id = 0;
    if (!c.Int(id)) return -1;
    int item = r.mapping == kMapNode ? m.FindNode(id) : m.FindElement(id);
    if (item < 0) return -1;
    if (r.mapping == kMapElementNode) {
        int end = 0;
        if (!c.Int(end) || end < 1 || end > m.elements[static_cast<size_t>(item)].code % 10) return -1;
        item = m.ElementNodeStart()[static_cast<size_t>(item)] + end - 1;
    }
    for (size_t k = 0; k < comps; ++k)
        if (!c.Real(data[k])) return -1;
    return c.AtEnd() ? item : -1;
}

// ReadValues' records in chunks (ReadRecordChunks), when they give their
// items in ascending order: each at its place in `values`, left empty when
// false.
bool Parser::ReadValueChunks(const CompanionResultEntry& r, CompanionValues& values, int count) {
    const size_t comps = static_cast<size_t>(r.Components());
    const int shortest = static_cast<int>(std::min<size_t>(2 + 2 * comps, 1 << 20));  // "1 0"
    if (Chunks(count, shortest) < 2) return false;
    ResizePrefaulted(values.items, static_cast<size_t>(count));
    ResizePrefaulted(values.data, static_cast<size_t>(count) * comps);
    const size_t pos = m_pos;
    const int line = m_line;
    const bool ended = m_endedWithNewline;
    bool chunked = ReadRecordChunks(count, shortest, [&](Parser& p, int, int first, int records) {
        for (int i = first; i < first + records; ++i) {
            p.ExpectRecord("VALUES");
            const int item = p.ValueLine(r, comps, values.data.data() + static_cast<size_t>(i) * comps);
            if (item < 0 || (i > first && item <= values.items[static_cast<size_t>(i) - 1])) return false;
            values.items[static_cast<size_t>(i)] = item;
        }
        return true;
    });
    // The chunks' first items after the ones before them; if not, the
    // records are read again one by one.
    for (size_t i = 1; chunked && i < values.items.size(); ++i)
        if (values.items[i] <= values.items[i - 1]) {
            chunked = false;
            m_pos = pos;
            m_line = line;
            m_endedWithNewline = ended;
        }
    if (!chunked) {
        values.items.clear();
        values.data.clear();
    }
    return chunked;
}

void Parser::ReadValues(CompanionStep& step, int stepNumber) {
    int count = 0;
    const int entry = ValuesHeader(stepNumber, count);
    const CompanionResultEntry& r = m.results[static_cast<size_t>(entry)];
    CompanionValues& values = step.values[static_cast<size_t>(entry)];
    const size_t comps = static_cast<size_t>(r.Components());
    const size_t keys = r.mapping == kMapElementNode ? 2 : 1;
    // The records go straight into the step's arrays; only records that are
    // not in ascending item order are sorted afterwards.
    values.items.reserve(static_cast<size_t>(count));
    values.data.reserve(static_cast<size_t>(count) * comps);
    if (ReadValueChunks(r, values, count)) return;
    bool ascending = true;
    ResizePrefaulted(values.data, static_cast<size_t>(count) * comps);  // each record's values read in place
    for (int i = 0; i < count; ++i) {
        ExpectRecord("VALUES");
        double* const record = values.data.data() + static_cast<size_t>(i) * comps;
        int item = ValueLine(r, comps, record);
        if (item < 0) {
            // Not a plain value record: token by token, to name the fault.
            Tokenize();
            if (Tokens() > 0 && (SectionOf(Token(0)) != kNone || Token(0) == "STEP" || Token(0) == "VALUES" ||
                                 Token(0) == "DISPLACEMENTS"))
                Fail("VALUES of entry %d has %d records, its count says %d", entry + 1, i, count);
            NeedTokens(keys + comps, keys + comps, "a value record");
            if (r.mapping == kMapNode) {
                item = NodeIndex(0);
            } else {
                const int e = ElementIndex(0);
                item = e;
                if (r.mapping == kMapElementNode) {
                    const int ends = m.elements[static_cast<size_t>(e)].code % 10;
                    item = m.ElementNodeStart()[static_cast<size_t>(e)] + IntIn(1, 1, ends, "element end") - 1;
                }
            }
            for (size_t k = 0; k < comps; ++k) record[k] = Real(keys + k, "value");
        }
        if (!values.items.empty() && item <= values.items.back()) {
            if (item == values.items.back()) Fail("VALUES of entry %d gives one item twice", entry + 1);
            ascending = false;
        }
        values.items.push_back(item);
    }
    if (ascending) return;
    std::vector<std::pair<int, size_t>> order;
    order.reserve(values.items.size());
    for (size_t i = 0; i < values.items.size(); ++i) order.emplace_back(values.items[i], i);
    std::sort(order.begin(), order.end());
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i].first == order[i - 1].first) Fail("VALUES of entry %d gives one item twice", entry + 1);
    std::vector<double> sorted;
    sorted.reserve(values.data.size());
    for (size_t i = 0; i < order.size(); ++i) {
        values.items[i] = order[i].first;
        const auto from = values.data.begin() + static_cast<long>(order[i].second * comps);
        sorted.insert(sorted.end(), from, from + static_cast<long>(comps));
    }
    values.data = std::move(sorted);
}

void Parser::ReadSteps(int n) {
    m.steps.reserve(static_cast<size_t>(n));
    if (m_lazySteps && !m_blocks) SummarizeLineBlocks(kLeastSummedStepBytes);
    for (int i = 0; i < n; ++i) {
        ExpectLine("STEPS");
        if (Tokens() < 1 || Token(0) != "STEP") {
            CheckRecordLine(kSteps, i, n);
            Fail("expected STEP %d of %d", i + 1, n);
        }
        if (Tokens() < 5) Fail("STEP needs two step numbers, a value and a name");
        CompanionStep step;
        step.number1 = Int(1, "step number");
        step.number2 = Int(2, "step number");
        step.value = Real(3, "step value");
        step.name = Name(4, "step name", true);
        step.values.resize(m.results.size());
        if (m_lazySteps) {
            const size_t start = m_pos;
            const int line = m_line;
            if (SkipStepBlocks(step, i)) {
                step.loaded = false;
                step.blockStart = static_cast<long long>(start);
                step.blockEnd = static_cast<long long>(m_pos);
                step.blockLine = line;
                m.steps.push_back(std::move(step));
                continue;
            }
            // A count that disagrees with its records: read the blocks to
            // name the fault.
            m_pos = start;
            m_line = line;
        }
        ReadStepBlocks(step, i);
        m.steps.push_back(std::move(step));
    }
}

// The DISPLACEMENTS line of step `index` (0-based) read and checked: its
// count must be the node count; `seen`: the step had one already.
void Parser::DisplacementsHeader(int index, bool seen) {
    NextLine();
    NeedTokens(2, 2, "DISPLACEMENTS (node count)");
    const int count = Count(1, "displacement count", 1 << 30);
    if (count != static_cast<int>(m.nodes.size()))
        Fail("DISPLACEMENTS count %d differs from the %zu nodes", count, m.nodes.size());
    if (seen) Fail("second DISPLACEMENTS block in step %d", index + 1);
}

void Parser::ReadStepBlocks(CompanionStep& step, int index) {
    m_seenValues.clear();
    bool seenDisplacements = false;
    while (true) {
        if (PeekKeyword("DISPLACEMENTS")) {
            DisplacementsHeader(index, seenDisplacements);
            seenDisplacements = true;
            const CompanionStep* indexed = m_skipDisplacements;
            if (indexed && indexed->displacementLines > 0 &&
                static_cast<long long>(m_pos) == indexed->displacementsStart) {
                // The records' lines as the open found them, the last one
                // ended by a line feed (the step's end follows).
                m_pos = static_cast<size_t>(indexed->displacementsEnd);
                m_line += indexed->displacementLines;
                m_endedWithNewline = true;
                continue;
            }
            ReadDisplacementBlock(step.displacements, "DISPLACEMENTS");
        } else if (PeekKeyword("VALUES")) {
            NextLine();
            ReadValues(step, index + 1);
        } else {
            break;
        }
    }
    step.loaded = true;
}

// Passes over the blocks of a step that is read when first asked for: the
// block lines are checked as when reading, their records only counted.
// False when a record line starts as no record does (a count that disagrees
// with its records).
bool Parser::SkipStepBlocks(CompanionStep& step, int index) {
    m_seenValues.clear();
    bool displacements = false;
    while (true) {
        if (PeekKeyword("DISPLACEMENTS")) {
            DisplacementsHeader(index, displacements);
            displacements = true;
            const size_t start = m_pos;
            const int line = m_line;
            if (!SkipRecords(static_cast<int>(m.nodes.size()))) return false;
            step.displacementsStart = static_cast<long long>(start);
            step.displacementsEnd = static_cast<long long>(m_pos);
            step.displacementLines = m_line - line;
        } else if (PeekKeyword("VALUES")) {
            NextLine();
            int count = 0;
            ValuesHeader(index + 1, count);
            if (!SkipRecords(count)) return false;
        } else {
            return true;
        }
    }
}

bool Parser::SkipRecords(int count) {
    for (int i = 0; i < count;) {
        // The last record is always taken line by line, so a count that is
        // too small meets its next record as a line that is no block line.
        i += JumpRecords(count - 1 - i);
        i += SkipPlainRecords(count - 1 - i);
        if (m_pos >= m_size) return false;
        ++m_line;
        const size_t end = LineEnd();
        const char* line = m_data + (m_pos - m_base);
        const size_t length = end - m_pos;
        m_endedWithNewline = end < m_size;
        m_pos = end < m_size ? end + 1 : end;
        size_t k = 0;
        while (k < length && IsBlank(line[k])) ++k;
        if (k == length || line[k] == '#' || (line[k] == '\r' && k + 1 == length)) continue;
        const char c = line[k];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+')) return false;
        ++i;
    }
    return true;
}

// Passes up to `most` whole lines in the window from m_pos on that each start
// as a record does, 64 bytes at a time: every line end in those bytes counted
// and the byte after it checked, with no call per line. Stops before bytes
// holding more line ends than `most` allows, a line that starts otherwise
// (blank, comment, keyword) or the end of the window; m_pos is then at the
// start of the line after the last one passed. The count of lines passed.
int Parser::SkipPlainRecords(int most) {
    if (most <= 0 || m_pos < m_base || m_pos >= m_base + m_have) return 0;
    const char* const start = m_data + (m_pos - m_base);
    const char* const top = m_data + m_have;
    if (!StartsRecord(*start)) return 0;
    constexpr size_t kBytes = 64;
    const char* q = start;
    int lines = 0;
    // The byte after the last one of a pass is read too: it must be held.
    while (static_cast<size_t>(top - q) > kBytes) {
        int ends = 0;
        bool other = false;
        LineEndsIn64(q, ends, other);
        if (other || ends > most - lines) break;
        lines += ends;
        q += kBytes;
    }
    if (lines == 0) return 0;
    const char* last = static_cast<const char*>(memrchr(start, '\n', static_cast<size_t>(q - start)));
    m_pos += static_cast<size_t>(last - start) + 1;
    m_line += lines;
    m_endedWithNewline = true;
    return lines;
}

// The line summary of the bytes from m_pos to the end of an open file, when
// there are threads to spare and at least `leastBytes` bytes: every whole
// block with a byte after it (the last block is left out). About a thousand
// blocks, of 2 to 64 KiB: a piece's lines are then found passing little more
// than one block's bytes one by one. A block that could not be read is marked
// as holding a line that is no record line, so it is passed as before; when
// the threads could not run, there is no summary.
void Parser::SummarizeLineBlocks(size_t leastBytes) {
    constexpr size_t kLeastBlockBytes = size_t(1) << 11;
    constexpr size_t kMostBlockBytes = size_t(1) << 16;
    constexpr long long kLeastBlocksAThread = 64;
    m_blocks.reset();
    if (m_fd < 0 || m_pos >= m_size || m_size - m_pos < leastBytes) return;
    size_t blockBytes = kLeastBlockBytes;
    while (blockBytes < kMostBlockBytes && blockBytes * 1024 < m_size - m_pos) blockBytes *= 2;
    const long long blocks = static_cast<long long>((m_size - m_pos - 1) / blockBytes);
    // Only when the threads (up to eight) each have blocks enough: starting
    // them costs about what a few hundred kilobytes of lines take to find on
    // one.
    const int chunks = CompanionChunks(blocks, kLeastBlocksAThread);
    if (chunks < 2 || chunks < std::min(CompanionWorkerThreads(), 8)) return;
    std::vector<int> ends(static_cast<size_t>(blocks), 0);
    std::vector<char> other(static_cast<size_t>(blocks), 1);
    const size_t start = m_pos;
    const int fd = m_fd;
    // A thread reads its blocks 64 KiB at a time (and the byte after them).
    const long long spanBlocks = static_cast<long long>(kMostBlockBytes / blockBytes);
    const CompanionSlotRoom buffers(static_cast<size_t>(chunks), kMostBlockBytes + 1);
    if (!buffers.Made()) return;  // no summary: the lines are counted as they are read
    const bool done = CompanionShareOut(blocks, chunks, [&](int chunk, long long first, long long last) {
        char* bytes = buffers.Slot(chunk);
        for (long long j = first; j < last; j += spanBlocks) {
            const long long span = std::min(last - j, spanBlocks);
            size_t got = 0;
            if (!CompanionReadAt(fd, bytes, static_cast<size_t>(span) * blockBytes + 1,
                                 start + static_cast<size_t>(j) * blockBytes, got))
                continue;
            for (long long b = 0; b < span && static_cast<size_t>(b + 1) * blockBytes < got; ++b) {
                const char* block = bytes + static_cast<size_t>(b) * blockBytes;
                int blockEnds = 0;
                bool blockOther = false;
                for (size_t k = 0; k < blockBytes; k += 64) {
                    int e = 0;
                    bool o = false;
                    LineEndsIn64(block + k, e, o);
                    blockEnds += e;
                    blockOther |= o;
                }
                ends[static_cast<size_t>(j + b)] = blockEnds;
                // A block without a line feed lies inside a line longer
                // than any this format has: not passed, so that the lines
                // read one by one refuse it as on one thread.
                other[static_cast<size_t>(j + b)] = blockOther || blockEnds == 0;
            }
        }
    });
    if (!done) return;
    auto blocksMade = std::make_shared<CompanionLineBlocks>();
    blocksMade->blockBytes = blockBytes;
    blocksMade->start = start;
    blocksMade->ends = std::move(ends);
    blocksMade->other = std::move(other);
    m_blocks = std::move(blocksMade);
}

// The window moved, when it must, to hold the bytes [from, to); false when
// it cannot hold them all.
bool Parser::Hold(size_t from, size_t to) {
    if (from >= m_base && to <= m_base + m_have) return true;
    if (to - from > kWindowBytes || to > m_size) return false;
    const size_t pos = m_pos;
    m_pos = from;
    // No more than is asked for (and a few kilobytes): the bytes jumped over
    // are not read.
    m_refillBytes = std::max(to - from, size_t(1) << 14);
    Refill();
    m_pos = pos;
    return to <= m_base + m_have;
}

// Passes up to `most` record lines from m_pos on as SkipPlainRecords does,
// but whole summed-up blocks at a time: the lines up to the next block
// bound, then every block after it whose lines all start as records do and
// whose line feeds the count still allows. Passes none where that does not
// hold for the lines before the bound or the first block; the count of
// lines passed.
int Parser::JumpRecords(int most) {
    if (!m_blocks || most <= 0 || m_pos < m_blocks->start) return 0;
    const size_t blockBytes = m_blocks->blockBytes;
    const std::vector<int>& ends = m_blocks->ends;
    const std::vector<char>& other = m_blocks->other;
    const size_t first = (m_pos - m_blocks->start + blockBytes - 1) / blockBytes;
    // Worth it over passing the lines 64 bytes at a time only when the lines
    // asked for are several blocks' (a jump reads the blocks at its two ends
    // and takes the lines before the first bound one by one).
    if (first >= ends.size() || other[first] || most < 4LL * ends[first]) return 0;
    const size_t bound = m_blocks->start + first * blockBytes;
    if (!Hold(m_pos, bound + 1)) return 0;
    const char* const p = m_data + (m_pos - m_base);
    const char* const top = p + (bound - m_pos);
    if (!StartsRecord(*p)) return 0;
    long long before = 0;  // line feeds before the bound
    for (const char* f = p; (f = static_cast<const char*>(std::memchr(f, '\n', static_cast<size_t>(top - f)))); ++f) {
        if (!StartsRecord(f[1])) return 0;
        ++before;
    }
    long long lines = before;
    size_t last = first;  // blocks [first, last) passed
    while (last < ends.size() && !other[last] && ends[last] <= most - lines) lines += ends[last++];
    if (last == first) return 0;
    const size_t block = m_blocks->start + (last - 1) * blockBytes;
    if (!Hold(block, block + blockBytes)) return 0;
    const char* b = m_data + (block - m_base);
    const char* lineFeed = static_cast<const char*>(memrchr(b, '\n', blockBytes));
    if (!lineFeed) return 0;
    m_pos = block + static_cast<size_t>(lineFeed - b) + 1;
    m_line += static_cast<int>(lines);
    m_endedWithNewline = true;
    return static_cast<int>(lines);
}

void Parser::ReadEigenModes(int n) {
    m.modes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ExpectLine("EIGENMODES");
        if (Tokens() < 1 || Token(0) != "MODE") {
            CheckRecordLine(kEigenModes, i, n);
            Fail("expected MODE %d of %d", i + 1, n);
        }
        NeedTokens(4, 4, "MODE (mode number, period, node count)");
        if (Int(1, "mode number") != i + 1) Fail("mode %s where mode %d was expected", Text(Token(1)).c_str(), i + 1);
        CompanionMode mode;
        mode.period = Real(2, "eigenperiod");
        const int count = Count(3, "node count", 1 << 30);
        if (count != static_cast<int>(m.nodes.size()))
            Fail("MODE node count %d differs from the %zu nodes", count, m.nodes.size());
        ReadDisplacementBlock(mode.shape, "MODE");
        m.modes.push_back(std::move(mode));
    }
}

void Parser::ReadHistory(int n) {
    const int steps = static_cast<int>(m.steps.size());
    for (int i = 0; i < n; ++i) {
        ExpectLine("HISTORY");
        CheckRecordLine(kHistory, i, n);
        if (Tokens() < 2) Fail("a history series needs its plot item, parameters and value count");
        CompanionHistory h;
        h.item = IntIn(0, 1, static_cast<int>(m.plotItems.size()), "plot item number") - 1;
        const CompanionPlotItem& p = m.plotItems[static_cast<size_t>(h.item)];
        const int kind = p.Kind();
        if (kind != 1 && kind != 2 && kind != 3 && kind != 7)
            Fail("plot item %d (kind %d) is not a history item", h.item + 1, kind);
        const size_t params = p.parameterKinds.size();
        NeedTokens(params + 2, params + 2, "a history series (plot item, its parameters, value count)");
        for (size_t k = 0; k < params; ++k) {
            h.parameters.push_back(Int(1 + k, "parameter"));
            if (p.parameterKinds[k] == 1) {
                if (kind == 1)
                    NodeIndex(1 + k);
                else
                    ElementIndex(1 + k);
            }
        }
        if (!m_seenSeries.insert(std::make_pair(h.item, h.parameters)).second)
            Fail("second history series of plot item %d with these parameters", h.item + 1);
        const int count = Count(params + 1, "value count", 1 << 30);
        if (count != steps) Fail("a history series needs one value per step: %d values for %d steps", count, steps);
        h.values.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            ExpectLine("HISTORY");
            CheckRecordLine(kHistory, i, n);
            NeedTokens(1, 1, "a history value");
            h.values.push_back(Real(0, "history value"));
        }
        m.histories.push_back(std::move(h));
    }
}

void Parser::ReadDynamic(int n) {
    for (int i = 0; i < n; ++i) {
        ExpectLine("DYNAMIC");
        CheckRecordLine(kDynamic, i, n);
        NeedTokens(3, 3, "a dynamic series (plot item, TIME or FREQUENCY, pair count)");
        CompanionDynamic d;
        d.item = IntIn(0, 1, static_cast<int>(m.plotItems.size()), "plot item number") - 1;
        if (m.plotItems[static_cast<size_t>(d.item)].Kind() != 5)
            Fail("plot item %d is not a dynamic item (kind 5)", d.item + 1);
        if (Token(1) == "FREQUENCY")
            d.frequency = true;
        else if (Token(1) != "TIME")
            Fail("expected TIME or FREQUENCY, found '%.40s'", Text(Token(1)).c_str());
        for (const auto& other : m.dynamics)
            if (other.item == d.item && other.frequency == d.frequency)
                Fail("second %s series of plot item %d", Text(Token(1)).c_str(), d.item + 1);
        const int count = Count(2, "pair count", 1 << 30);
        if (count < 1) Fail("a dynamic series needs at least one pair");
        d.pairs.reserve(2 * static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            ExpectLine("DYNAMIC");
            CheckRecordLine(kDynamic, i, n);
            NeedTokens(2, 2, "a pair (x y)");
            d.pairs.push_back(Real(0, "x"));
            d.pairs.push_back(Real(1, "y"));
        }
        m.dynamics.push_back(std::move(d));
    }
}

void Parser::ReadCurves(int n) {
    const int steps = static_cast<int>(m.steps.size());
    for (int i = 0; i < n; ++i) {
        ExpectLine("CURVES");
        CheckRecordLine(kCurves, i, n);
        if (Tokens() < 2) Fail("a curve set needs its plot item, step, key and curve count");
        CompanionCurveSet c;
        c.item = IntIn(0, 1, static_cast<int>(m.plotItems.size()), "plot item number") - 1;
        const int kind = m.plotItems[static_cast<size_t>(c.item)].Kind();
        size_t keys = 0;
        if (kind == 6) {
            NeedTokens(7, 7, "material curves (item, step, element ID, end, X component, Y component, count)");
            const int e = ElementIndex(2);
            c.key[0] = Int(2, "element ID");
            c.key[1] = IntIn(3, 1, m.elements[static_cast<size_t>(e)].code % 10, "element end");
            c.key[2] = IntIn(4, 0, 999, "X component");
            c.key[3] = IntIn(5, 0, 999, "Y component");
            keys = 4;
        } else if (kind == 4) {
            NeedTokens(5, 5, "verification curves (item, step, node ID, degree of freedom, count)");
            NodeIndex(2);
            c.key[0] = Int(2, "node ID");
            c.key[1] = IntIn(3, 1, 6, "degree of freedom");
            keys = 2;
        } else {
            Fail("plot item %d (kind %d) has no curves; curves belong to kinds 4 and 6", c.item + 1, kind);
        }
        c.step = IntIn(1, 0, std::max(steps, 1), "step");
        if (!m_seenCurves.insert(std::make_tuple(c.item, c.step, c.key[0], c.key[1], c.key[2], c.key[3])).second)
            Fail("second curve set of plot item %d for this step and key", c.item + 1);
        const int curves = Count(2 + keys, "curve count", 1 << 30);
        if (curves < 1) Fail("a curve set needs at least one curve");
        c.curves.reserve(static_cast<size_t>(curves));
        for (int k = 0; k < curves; ++k) {
            ExpectLine("CURVES");
            CheckRecordLine(kCurves, i, n);
            if (Tokens() != 2 || Token(0) != "CURVE") Fail("expected 'CURVE <point count>'");
            const int points = Count(1, "point count", 1 << 30);
            std::vector<double> pairs;
            pairs.reserve(2 * static_cast<size_t>(points));
            for (int q = 0; q < points; ++q) {
                ExpectLine("CURVE");
                CheckRecordLine(kCurves, i, n);
                NeedTokens(2, 2, "a point (x y)");
                pairs.push_back(Real(0, "x"));
                pairs.push_back(Real(1, "y"));
            }
            c.curves.push_back(std::move(pairs));
        }
        m.curveSets.push_back(std::move(c));
    }
}

void Parser::ReadAxisTitles(int n) {
    for (int i = 0; i < n; ++i) {
        ExpectLine("AXISTITLES");
        CheckRecordLine(kAxisTitles, i, n);
        if (Tokens() < 3) Fail("an axis title needs its plot item, X or Y, and the title");
        const int item = IntIn(0, 1, static_cast<int>(m.plotItems.size()), "plot item number") - 1;
        if (m.plotItems[static_cast<size_t>(item)].Kind() != 4)
            Fail("plot item %d is not a verification item (kind 4)", item + 1);
        const bool x = Token(1) == "X";
        if (!x && Token(1) != "Y") Fail("expected X or Y, found '%.40s'", Text(Token(1)).c_str());
        auto it = std::find_if(m.axisTitles.begin(), m.axisTitles.end(),
                               [&](const CompanionAxisTitles& t) { return t.item == item; });
        if (it == m.axisTitles.end()) {
            m.axisTitles.push_back(CompanionAxisTitles());
            it = m.axisTitles.end() - 1;
            it->item = item;
        }
        std::string& title = x ? it->x : it->y;
        if (!title.empty()) Fail("second %s title of plot item %d", Text(Token(1)).c_str(), item + 1);
        title = Name(2, "axis title", true);
    }
}

}  // namespace

std::string CompanionCapitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool CompanionReadFailure(CompanionError& error, int status, const std::string& file, int line, std::string text) {
    error = CompanionError();
    error.status = status;
    error.file = file;
    error.line = line;
    error.text = CompanionCapitalized(std::move(text));
    return false;
}

namespace {

// Parses `size` bytes at `data`, or when `fd` is an open file, its first
// `size` bytes read through the parser's window.
bool ParseText(const char* data, std::size_t size, int fd, const std::string& fileName, CompanionFile& file,
               CompanionError& error, bool lazySteps) {
    file = CompanionFile();
    if (size > kMaxCompanionFileBytes)
        return CompanionReadFailure(error, kFileContent, fileName, 0, "The file is too large");
    int line = 0;
    std::string text;
    int status = kFileContent;
    try {
        file.fileName = fileName;
        Parser parser =
            fd >= 0 ? Parser(fd, size, fileName, file, lazySteps) : Parser(data, size, fileName, file, 0, lazySteps);
        parser.ReadInChunks(true);
        try {
            parser.Run();
            file.lineCount = parser.TotalLines();
            // Kept for the steps read when first asked for.
            if (lazySteps) file.lineBlocks = parser.LineBlocks();
            return true;
        } catch (const ParseFailure&) {
            text = parser.ErrorText();
            line = parser.ErrorLine();
            if (parser.OtherFormat()) status = kUnknownFormat;
        } catch (const std::bad_alloc&) {
            status = kOutOfMemory;
            text = "Not enough memory to read the file";
        }
    } catch (const std::bad_alloc&) {
        status = kOutOfMemory;
        text = "Not enough memory to read the file";
    }
    file = CompanionFile();
    return CompanionReadFailure(error, status, fileName, line, text);
}

// Opens a regular file for reading; -1 with `error` filled when it cannot.
int OpenRegularFile(const std::string& path, long long& size, CompanionError& error) {
    if (path.empty()) return CompanionReadFailure(error, kCannotOpenFile, path, 0, "No file name given"), -1;
    if (path.find('\0') != std::string::npos)
        return CompanionReadFailure(error, kCannotOpenFile, path, 0, "The file name holds a zero byte"), -1;
    // Non-blocking, so that opening a FIFO does not wait for a writer; only
    // regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return CompanionReadFailure(error, kCannotOpenFile, path, 0,
                                    std::string("Cannot open the file: ") + std::strerror(errno)),
               -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CompanionReadFailure(error, kCannotOpenFile, path, 0, "Not a regular file"), -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxCompanionFileBytes) {
        ::close(fd);
        return CompanionReadFailure(error, kFileContent, path, 0, "The file is too large"), -1;
    }
    size = static_cast<long long>(st.st_size);
    return fd;
}

// Reads up to `size` bytes of the open file into `bytes` (a file that shrank
// while read gives what it holds); the count read.
size_t ReadAll(int fd, char* bytes, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, bytes + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

}  // namespace

bool ParseCompanionText(const char* data, std::size_t size, const std::string& fileName, CompanionFile& file,
                        CompanionError& error) {
    if (IsCompanionBinary(data, size)) return ParseCompanionBinary(data, size, fileName, file, error);
    return ParseText(data, size, -1, fileName, file, error, false);
}

bool ReadCompanionFileBytes(const std::string& path, std::string& bytes, CompanionError& error) {
    bytes.clear();
    long long size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return false;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return CompanionReadFailure(error, kOutOfMemory, path, 0, "Not enough memory to read the file");
    }
    bytes.resize(ReadAll(fd, &bytes[0], bytes.size()));
    ::close(fd);
    return true;
}

bool ReadCompanionResultFile(const std::string& path, CompanionFile& file, CompanionError& error) {
    file = CompanionFile();
    long long size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return false;
    // The file stays open for the steps read when first asked for.
    auto source = std::make_shared<CompanionSource>(fd);
    if (IsCompanionBinaryFile(fd)) return ReadCompanionBinaryFile(source, static_cast<size_t>(size), path, file, error);
    (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!ParseText(nullptr, static_cast<size_t>(size), fd, path, file, error, true)) return false;
    for (const CompanionStep& step : file.steps)
        if (!step.loaded) {
            file.source = std::move(source);
            break;
        }
    return true;
}

namespace {

// ReadCompanionStep; with `chunks` a step of the text form is read as the
// file's sections are (ReadRecordChunks), for a step read alone.
bool ReadStep(CompanionFile& file, int index, CompanionStep& read, bool displacements, bool chunks,
              std::string& error) {
    const CompanionStep& step = file.steps[static_cast<size_t>(index)];
    try {
        if (!file.source || !file.source->Unchanged() || step.blockStart < 0 || step.blockEnd < step.blockStart) {
            error = file.fileName + ": step " + std::to_string(index + 1) +
                    " cannot be read: the file changed after it was opened";
            return false;
        }
        // Emptied, their room kept for the next step read into `read`.
        read.values.resize(file.results.size());
        for (CompanionValues& values : read.values) {
            values.items.clear();
            values.data.clear();
        }
        read.displacements.clear();
        if (file.binary) {
            if (!ReadCompanionBinaryStep(file, step, index, read, displacements, error)) return false;
        } else {
            // Through the window: a step's bytes are parsed, never held.
            Parser parser(file.source->Descriptor(), static_cast<size_t>(step.blockStart),
                          static_cast<size_t>(step.blockEnd), step.blockLine, file.fileName, file);
            parser.SkipDisplacements(displacements ? nullptr : &step);
            parser.ReadInChunks(chunks);
            parser.UseLineBlocks(file.lineBlocks);
            try {
                parser.ReadStepBlocks(read, index);
            } catch (const ParseFailure&) {
                error = file.fileName + ", line " + std::to_string(parser.ErrorLine()) + ": " +
                        CompanionCapitalized(parser.ErrorText());
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        error = file.fileName + ": not enough memory to read step " + std::to_string(index + 1);
        return false;
    }
    return true;
}

}  // namespace

bool ReadCompanionStep(CompanionFile& file, int index, CompanionStep& read, bool displacements, std::string& error,
                       bool inPieces) {
    return ReadStep(file, index, read, displacements, inPieces, error);
}

bool LoadCompanionSteps(CompanionFile& file, int first, int last, std::string& error) {
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(file.steps.size()); ++i) {
        CompanionStep& step = file.steps[static_cast<size_t>(i)];
        if (step.loaded) continue;
        CompanionStep read;
        if (!ReadStep(file, i, read, true, true, error)) return false;
        step.displacements = std::move(read.displacements);
        step.values = std::move(read.values);
        step.loaded = true;
    }
    return true;
}

bool ReadCompanionInt(std::string_view token, int& value) {
    const char* b = token.data();
    const char* e = b + token.size();
    const auto r = DecimalInt(b, e, false, value);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

bool ReadCompanionReal(std::string_view token, double& value) {
    const char* b = token.data();
    const char* e = b + token.size();
    const auto r = DecimalReal(b, e, false, value);
    return r.ec == std::errc() && r.ptr == e && b != e && std::isfinite(value);
}

int CompanionSectionOf(std::string_view word) { return SectionOf(word); }

const char* CompanionSectionName(int section) {
    return section > kNone && section <= kEnd ? kSectionNames[section] : "";
}

bool ParseCompanionSection(const char* data, int fd, std::size_t start, std::size_t end, const std::string& fileName,
                           CompanionFile& file, std::size_t& next, int& line, std::string& error) {
    Parser parser =
        data ? Parser(data + start, end - start, fileName, file) : Parser(fd, start, end, 0, fileName, file);
    try {
        next = (data ? start : 0) + parser.RunSection();
        return true;
    } catch (const ParseFailure&) {
        error = parser.ErrorText();
        line = parser.ErrorLine();
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file";
        line = parser.ErrorLine();
    }
    return false;
}

}  // namespace vorncompanion
