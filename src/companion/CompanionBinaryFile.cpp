#include "CompanionBinaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "CompanionPrefault.h"
#include "CompanionResultFile.h"
#include "CompanionThreads.h"

namespace vorncompanion {

namespace {

// Thrown inside the reader once the message is set; never leaves this file.
struct BinaryFailure {};

// Record sizes in bytes (see the format description).
constexpr size_t kNodeRecord = 4 + 4 * 8;         // ID, x, y, z, label offset
constexpr size_t kElementRecord = 5 * 4 + 3 * 8;  // ID, type, code, label flag, position flag, x, y, z
constexpr size_t kPolygonRecord = 6 * 4;          // part, element ID, four ends
constexpr size_t kVectorRecord = 3 * 8;           // a node's three components
constexpr size_t kMaxLineBytes = 1200;            // a text line, as the text form allows
constexpr int kMaxCount = 1 << 30;
// The fewest records a chunk read on a thread of its own gets.
constexpr int kChunkRecords = 16384;

int32_t I32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return static_cast<int32_t>(v);
}

double F64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Offsets are the file's throughout: the reader reads [start, end) of the
// file's bytes, held in memory or read from an open file through a window.
class BinaryReader {
public:
    // `data`: the file's bytes from offset 0 in memory; with `lazySteps` the
    // steps' blocks are only indexed.
    BinaryReader(const char* data, size_t size, const std::string& file, CompanionFile& model, bool lazySteps)
        : m_memory(data), m_size(size), m_file(file), m(model), m_lazySteps(lazySteps) {}
    // Reads [start, end) of the open file `fd` through a window: only the
    // records being decoded are held, never the file's blocks.
    BinaryReader(int fd, size_t start, size_t end, const std::string& file, CompanionFile& model, bool lazySteps)
        : m_fd(fd), m_size(end), m_file(file), m(model), m_lazySteps(lazySteps), m_pos(start) {}

    void Run();
    // The blocks of step `index` (0-based), the bytes given being exactly them.
    // With `skip` the blocks are only passed over (indexed); with
    // `skipDisplacements` the displacement block alone is passed over (a
    // step read for its values).
    void ReadStepBlocks(CompanionStep& step, int index, bool skip, bool skipDisplacements = false);
    const std::string& ErrorText() const { return m_error; }
    bool AtEnd() const { return m_pos == m_size; }

private:
    [[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool NextLine();  // next line that is not blank or a comment, split into tokens
    std::string_view Token(size_t i) const { return i < m_tokens.size() ? m_tokens[i] : std::string_view(); }
    void NeedTokens(size_t count, const char* what);
    int Int(size_t i, const char* what);
    double Real(size_t i, const char* what);
    int Count(size_t i, const char* what, int low, int high);
    std::string Name(size_t first, const char* what);
    // The offset of `count` records of `record` bytes each, checked against
    // the bytes left before anything is read or sized by them.
    size_t Block(int count, size_t record, const char* what);
    // The bytes [at, at + length) of the file, valid until the next call;
    // a window moved reads `ahead` bytes on (records: a big window; the
    // lines that open the steps' blocks skipped at open: a small one).
    const char* Bytes(size_t at, size_t length, size_t ahead = kWindowBytes);
    int32_t IntAt(size_t at) { return I32(Bytes(at, 4)); }
    // The real at `at`, of record `record` (1-based) of `block`.
    double Finite(size_t at, const char* block, long long record);
    // `v`, read at `at` as a value of record `record` of `block`, unless it
    // is not a finite number.
    double Finite(double v, size_t at, const char* block, long long record);
    // The `count` reals from `at` on, each checked as by Finite, into `out`;
    // `perRecord` of them make a record.
    void FiniteReals(size_t at, size_t count, double* out, const char* block, size_t perRecord);
    // The same, read in order on this thread.
    void ReadReals(size_t at, size_t count, double* out, const char* block, size_t perRecord);

    void ReadHeader();
    void ReadNodes(int n);
    // Record i of the NODES or POLYGONS block at `block` into the model.
    void DecodeNode(int i, size_t block);
    void DecodePolygon(int i, size_t block);
    // Records [0, n) of the block at `block`, each by `decode`: shared out
    // in chunks, each on a thread with a reader of its own, when they are
    // many; read again in order when a chunk found a fault (which names the
    // first).
    void DecodeRecords(int n, size_t block, void (BinaryReader::*decode)(int, size_t));
    void ReadElements(int n, int references);
    // Record i of the ELEMENTS block at `block` into the model, its position
    // flag into `given`; its number of ends.
    int DecodeElement(int i, size_t block, char* given);
    // The node references of element i, from `at` (the file's offset of its
    // first one) into `nodes`.
    void ReadElementNodes(int i, size_t at, int* nodes);
    // The reference positions of the records whose flag in `given` is set
    // (checked as they were decoded), once every record is decoded.
    void GiveElementPositions(int n, size_t block, const char* given);
    // The records and then the node references shared out in chunks of
    // elements, each on a thread with a reader of its own; false when they
    // are too few to share or a chunk found a fault (the caller then reads
    // them one by one, which names it).
    bool ReadElementChunks(int n, int references, size_t block, size_t ids, char* given);
    // The windows of `chunks` chunk readers, made by the thread that shares
    // the chunks out (CompanionSlotRoom); none when the bytes are in memory
    // or nothing is shared out.
    CompanionSlotRoom ChunkWindows(int chunks) const {
        return CompanionSlotRoom(m_fd < 0 || chunks < 2 ? 0 : static_cast<size_t>(chunks), kWindowBytes);
    }
    // A reader of the same bytes for chunk `c` of records on another thread,
    // through its window among `windows` (else one of its own).
    BinaryReader ChunkReader(const CompanionSlotRoom& windows, int c) const {
        BinaryReader reader = m_fd >= 0 ? BinaryReader(m_fd, 0, m_size, m_file, m, false)
                                        : BinaryReader(m_memory, m_size, m_file, m, false);
        if (char* window = windows.Slot(c)) {
            reader.m_window = window;
            reader.m_windowBytes = kWindowBytes;
        }
        return reader;
    }
    void ReadPolygons(int n);
    void ReadSteps(int n);
    // With `skip` the block is passed over.
    void ReadVectors(std::vector<double>& out, const char* block, bool skip);
    void ReadValues(CompanionStep& step, int index, std::vector<char>& seen, bool skip);
    void ReadModes(int n);
    void ReadTextSection(size_t lineStart);
    void DuplicateIds(bool nodes);

    static constexpr size_t kWindowBytes = size_t(1) << 18;
    const char* m_memory = nullptr;
    int m_fd = -1;
    // Left uninitialised: what is read into it is all that is ever read.
    std::unique_ptr<char[]> m_ownWindow;
    char* m_window = nullptr;
    size_t m_windowBytes = 0;
    size_t m_windowStart = 0, m_windowLength = 0;
    size_t m_size;
    const std::string& m_file;  // the caller's, which outlives the reader
    CompanionFile& m;
    bool m_lazySteps;
    size_t m_pos = 0;
    size_t m_mark = 0;  // where the line or block being read starts
    std::string_view m_line;
    std::vector<std::string_view> m_tokens;
    std::string m_error;
};

void BinaryReader::Fail(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_error = buffer;
    m_error += " (byte offset " + std::to_string(m_mark) + ")";
    throw BinaryFailure();
}

bool BinaryReader::NextLine() {
    while (m_pos < m_size) {
        m_mark = m_pos;
        const size_t left = m_size - m_pos;
        const char* b = Bytes(m_pos, std::min(left, kMaxLineBytes + 1), 4096);
        const void* lineFeed = std::memchr(b, '\n', std::min(left, kMaxLineBytes + 1));
        size_t length = lineFeed ? static_cast<size_t>(static_cast<const char*>(lineFeed) - b) : left;
        if (!lineFeed && left > kMaxLineBytes)
            Fail("expected a text line, found no line end within %zu bytes", kMaxLineBytes);
        m_pos += length + (lineFeed ? 1 : 0);
        if (lineFeed && length > 0 && b[length - 1] == '\r') --length;
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                Fail("byte 0x%02X where a text line was expected (a count that disagrees with its block?)", c);
        }
        m_line = std::string_view(b, length);
        m_tokens.clear();
        for (size_t i = 0; i < length;) {
            while (i < length && IsBlank(b[i])) ++i;
            if (i == length) break;
            const size_t start = i;
            while (i < length && !IsBlank(b[i])) ++i;
            m_tokens.push_back(m_line.substr(start, i - start));
        }
        if (m_tokens.empty() || m_tokens[0][0] == '#') continue;
        return true;
    }
    m_mark = m_pos;
    return false;
}

void BinaryReader::NeedTokens(size_t count, const char* what) {
    if (m_tokens.size() != count) Fail("%s needs %zu values, found %zu", what, count, m_tokens.size());
}

int BinaryReader::Int(size_t i, const char* what) {
    int value = 0;
    if (!ReadCompanionInt(Token(i), value)) Fail("bad number '%.40s' for %s", std::string(Token(i)).c_str(), what);
    return value;
}

double BinaryReader::Real(size_t i, const char* what) {
    double value = 0;
    if (!ReadCompanionReal(Token(i), value)) Fail("bad number '%.40s' for %s", std::string(Token(i)).c_str(), what);
    return value;
}

int BinaryReader::Count(size_t i, const char* what, int low, int high) {
    const int n = Int(i, what);
    if (n < low || n > high) Fail("%s %d is outside %d to %d", what, n, low, high);
    return n;
}

std::string BinaryReader::Name(size_t first, const char* what) {
    if (first >= m_tokens.size()) Fail("missing %s", what);
    const size_t b = static_cast<size_t>(m_tokens[first].data() - m_line.data());
    size_t e = m_line.size();
    while (e > b && IsBlank(m_line[e - 1])) --e;
    if (e - b > static_cast<size_t>(kMaxNameBytes)) Fail("%s longer than %d bytes", what, kMaxNameBytes);
    return std::string(m_line.substr(b, e - b));
}

size_t BinaryReader::Block(int count, size_t record, const char* what) {
    m_mark = m_pos;
    const unsigned long long need = static_cast<unsigned long long>(count) * record;
    if (need > m_size - m_pos)
        Fail("%s block of %d records needs %llu bytes, the file has %zu left (truncated file?)", what, count, need,
             m_size - m_pos);
    const size_t at = m_pos;
    m_pos += static_cast<size_t>(need);
    return at;
}

const char* BinaryReader::Bytes(size_t at, size_t length, size_t ahead) {
    if (m_fd < 0) return m_memory + at;
    if (at >= m_windowStart && at + length <= m_windowStart + m_windowLength) return m_window + (at - m_windowStart);
    const size_t want = std::min(std::max(length, ahead), m_size - at);
    if (m_windowBytes < want) {
        // Made before the old one goes: a failure leaves the reader as it was.
        std::unique_ptr<char[]> window(new char[want]);
        m_ownWindow = std::move(window);
        m_window = m_ownWindow.get();
        m_windowBytes = want;
    }
    size_t got = 0;
    (void)CompanionReadAt(m_fd, m_window, want, at, got);  // an error reads as the file's end
    m_windowStart = at;
    m_windowLength = got;
    if (got < length) {
        m_mark = at;
        Fail("the file ends at byte %zu: it changed while it was read", at + got);
    }
    return m_window;
}

double BinaryReader::Finite(size_t at, const char* block, long long record) {
    return Finite(F64(Bytes(at, 8)), at, block, record);
}

double BinaryReader::Finite(double v, size_t at, const char* block, long long record) {
    if (!std::isfinite(v)) {
        m_mark = at;
        Fail("%s record %lld holds a value that is not a finite number", block, record);
    }
    return v;
}

void BinaryReader::FiniteReals(size_t at, size_t count, double* out, const char* block, size_t perRecord) {
    // A big block in chunks on threads; where one finds a fault, the whole
    // block is read again in order, which names the first.
    constexpr long long kChunkReals = 65536;
    const int chunks = CompanionChunks(static_cast<long long>(count), kChunkReals);
    const CompanionSlotRoom windows = ChunkWindows(chunks);
    if (chunks > 1 &&
        CompanionShareOut(static_cast<long long>(count), chunks, [&](int c, long long first, long long last) {
            ChunkReader(windows, c).ReadReals(at + 8 * static_cast<size_t>(first),
                                              static_cast<size_t>(last - first), out + first, block, perRecord);
        }))
        return;
    ReadReals(at, count, out, block, perRecord);
}

void BinaryReader::ReadReals(size_t at, size_t count, double* out, const char* block, size_t perRecord) {
    // The reals the window holds at a time, not a window lookup per real (a
    // real past the file's end fails in Bytes as when read alone).
    for (size_t k = 0; k < count;) {
        const size_t from = at + 8 * k;
        const char* p = Bytes(from, 8, std::min(kWindowBytes, 8 * (count - k)));
        const size_t n = m_fd < 0 ? count - k : std::min(count - k, (m_windowStart + m_windowLength - from) / 8);
        for (size_t j = 0; j < n; ++j) {
            const size_t i = k + j;
            const double v = Finite(F64(p + 8 * j), at + 8 * i, block, static_cast<long long>(i / perRecord + 1));
            out[i] = v;
        }
        k += n;
    }
}

void BinaryReader::ReadHeader() {
    if (!NextLine() || m_mark != 0 || Token(0) != kCompanionBinaryFormatName)
        Fail("not a %s file: the first line must be '%s <version>'", kCompanionBinaryFormatName,
             kCompanionBinaryFormatName);
    NeedTokens(2, "the first line");
    const int version = Int(1, "format version");
    if (version > kCompanionBinaryFormatVersion)
        Fail("%s version %d is newer than version %d, the newest this library reads", kCompanionBinaryFormatName,
             version, kCompanionBinaryFormatVersion);
    if (version < 1) Fail("unknown %s version %d", kCompanionBinaryFormatName, version);
    m.version = version;
}

void BinaryReader::Run() {
    static const int nodes = CompanionSectionOf("NODES"), elements = CompanionSectionOf("ELEMENTS"),
                     polygons = CompanionSectionOf("POLYGONS"), steps = CompanionSectionOf("STEPS"),
                     modes = CompanionSectionOf("EIGENMODES"), end = CompanionSectionOf("END");
    ReadHeader();
    int last = 0;
    while (true) {
        if (!NextLine()) Fail("the file ends without its END line (truncated file)");
        const int s = CompanionSectionOf(Token(0));
        if (s == 0) Fail("expected a section keyword, found '%.40s'", std::string(Token(0)).c_str());
        if (s <= last) Fail("section %s out of order or repeated", CompanionSectionName(s));
        for (int r = nodes; r <= polygons; ++r)
            if (s > r && last < r)
                Fail("section %s missing before %s", CompanionSectionName(r), CompanionSectionName(s));
        last = s;
        if (s == end) {
            NeedTokens(1, "END");
            break;
        }
        if (s == nodes) {
            NeedTokens(2, "NODES (node count)");
            ReadNodes(Count(1, "node count", 1, kMaxCount));
        } else if (s == elements) {
            NeedTokens(3, "ELEMENTS (element count, node reference count)");
            const int n = Count(1, "element count", 1, kMaxCount);
            ReadElements(n, Count(2, "node reference count", n, static_cast<int>(std::min(9LL * n, 2147483647LL))));
        } else if (s == polygons) {
            NeedTokens(2, "POLYGONS (polygon count)");
            ReadPolygons(Count(1, "polygon count", 1, kMaxCount));
        } else if (s == steps) {
            NeedTokens(2, "STEPS (step count)");
            ReadSteps(Count(1, "step count", 0, kMaxCount));
        } else if (s == modes) {
            NeedTokens(2, "EIGENMODES (mode count)");
            ReadModes(Count(1, "mode count", 0, kMaxCount));
        } else {
            ReadTextSection(m_mark);
        }
    }
    if (NextLine()) Fail("text after END");
}

// A section the binary form keeps as text: read by the text form's reader.
void BinaryReader::ReadTextSection(size_t lineStart) {
    size_t used = 0;  // where the section ends
    int line = 0;
    std::string error;
    if (!ParseCompanionSection(m_memory, m_fd, lineStart, m_size, m_file, m, used, line, error)) {
        m_mark = lineStart;
        Fail("%s section, its line %d: %s", CompanionSectionName(CompanionSectionOf(Token(0))), line, error.c_str());
    }
    m_pos = used;
}

// A repeated node or element ID (the lookups found one): which.
void BinaryReader::DuplicateIds(bool nodes) {
    int id = 0;
    if (m.RepeatedId(nodes, id))
        Fail("%s ID %d given twice in %s", nodes ? "node" : "element", id, nodes ? "NODES" : "ELEMENTS");
}

void BinaryReader::DecodeRecords(int n, size_t block, void (BinaryReader::*decode)(int, size_t)) {
    const int chunks = CompanionChunks(n, kChunkRecords);
    const CompanionSlotRoom windows = ChunkWindows(chunks);
    const bool shared = chunks > 1 && CompanionShareOut(n, chunks, [&](int c, long long first, long long last) {
                            BinaryReader reader = ChunkReader(windows, c);
                            for (long long i = first; i < last; ++i) (reader.*decode)(static_cast<int>(i), block);
                        });
    if (!shared)
        for (int i = 0; i < n; ++i) (this->*decode)(i, block);
}

void BinaryReader::DecodeNode(int i, size_t block) {
    const size_t at = block + kNodeRecord * static_cast<size_t>(i);
    const char* p = Bytes(at, kNodeRecord);
    CompanionNode& node = m.nodes[static_cast<size_t>(i)];
    node.id = I32(p);
    node.x = Finite(F64(p + 4), at + 4, "NODES", i + 1);
    node.y = Finite(F64(p + 12), at + 12, "NODES", i + 1);
    node.z = Finite(F64(p + 20), at + 20, "NODES", i + 1);
    node.labelOffset = Finite(F64(p + 28), at + 28, "NODES", i + 1);
}

void BinaryReader::ReadNodes(int n) {
    const size_t block = Block(n, kNodeRecord, "NODES");
    ResizePrefaulted(m.nodes, static_cast<size_t>(n));
    DecodeRecords(n, block, &BinaryReader::DecodeNode);
    if (!m.BuildNodeLookup()) DuplicateIds(true);
}

int BinaryReader::DecodeElement(int i, size_t block, char* given) {
    const size_t at = block + kElementRecord * static_cast<size_t>(i);
    m_mark = at;
    const char* p = Bytes(at, kElementRecord);
    CompanionElement& e = m.elements[static_cast<size_t>(i)];
    e.id = I32(p);
    const int type = I32(p + 4);
    e.code = I32(p + 8);
    e.labelFlag = I32(p + 12);
    const int position = I32(p + 16);
    if (type < 0 || type > 5)
        Fail("ELEMENTS record %d: element type %d is outside 0 to 5 (BEAM, TRUSS, SHELL, SOLID, SPRING, MASS)", i + 1,
             type);
    e.type = static_cast<CompanionElementType>(type);
    if (e.code < 1 || e.code > 99999999 || e.code % 10 < 1)
        Fail("ELEMENTS record %d: element code %d is outside 1 to 99999999 or has no element ends", i + 1, e.code);
    if (e.labelFlag != 0 && e.labelFlag != 1)
        Fail("ELEMENTS record %d: label flag %d is not 0 or 1", i + 1, e.labelFlag);
    if (position != 0 && position != 1) Fail("ELEMENTS record %d: position flag %d is not 0 or 1", i + 1, position);
    given[i] = static_cast<char>(position);
    e.positionGiven = false;  // until GiveElementPositions
    if (position)
        for (size_t k = 0; k < 3; ++k) (void)Finite(at + 20 + 8 * k, "ELEMENTS", i + 1);
    return e.code % 10;
}

void BinaryReader::GiveElementPositions(int n, size_t block, const char* given) {
    m.givenElementPositions.clear();
    for (int i = 0; i < n; ++i) {
        if (!given[i]) continue;
        const char* p = Bytes(block + kElementRecord * static_cast<size_t>(i) + 20, 24);
        const double xyz[3] = {F64(p), F64(p + 8), F64(p + 16)};
        m.GiveElementPosition(static_cast<size_t>(i), xyz);
    }
}

void BinaryReader::ReadElementNodes(int i, size_t at, int* nodes) {
    CompanionElement& e = m.elements[static_cast<size_t>(i)];
    const int ends = e.code % 10;
    const char* references = Bytes(at, 4 * static_cast<size_t>(ends));
    for (int k = 0; k < ends; ++k) {
        const int id = I32(references + 4 * k);
        nodes[k] = m.FindNode(id);
        if (nodes[k] < 0) {
            m_mark = at + 4 * static_cast<size_t>(k);
            Fail("ELEMENTS record %d (element %d): unknown node %d", i + 1, e.id, id);
        }
    }
}

void BinaryReader::ReadElements(int n, int references) {
    const size_t block = Block(n, kElementRecord, "ELEMENTS");
    const size_t ids = Block(references, 4, "ELEMENTS node reference");
    ResizePrefaulted(m.elements, static_cast<size_t>(n));
    ResizePrefaulted(m.elementNodes, static_cast<size_t>(references));
    std::vector<char> given(static_cast<size_t>(n), 0);
    if (!ReadElementChunks(n, references, block, ids, given.data())) {
        // The records, then their node references: each read in file order.
        int used = 0;
        for (int i = 0; i < n; ++i) {
            const int ends = DecodeElement(i, block, given.data());
            if (ends > references - used)
                Fail("ELEMENTS record %d: its %d node references run past the %d the header gives", i + 1, ends,
                     references);
            used += ends;
        }
        m_mark = ids;
        if (used != references)
            Fail("ELEMENTS: the elements have %d node references, the header gives %d", used, references);
        GiveElementPositions(n, block, given.data());
        used = 0;
        for (int i = 0; i < n; ++i) {
            ReadElementNodes(i, ids + 4 * static_cast<size_t>(used), m.elementNodes.data() + used);
            used += m.elements[static_cast<size_t>(i)].code % 10;
        }
    }
    if (!m.BuildElementLookups()) DuplicateIds(false);
}

bool BinaryReader::ReadElementChunks(int n, int references, size_t block, size_t ids, char* given) {
    const int chunks = CompanionChunks(n, kChunkRecords);
    if (chunks < 2) return false;
    // Each chunk reads through a reader of its own (a window of its own);
    // what it writes, its elements' fields and references, no other chunk
    // writes or reads. The node references of chunk c start at used[c].
    std::vector<int> used(static_cast<size_t>(chunks) + 1, 0);
    const CompanionSlotRoom windows = ChunkWindows(chunks);
    const bool records = CompanionShareOut(n, chunks, [&](int c, long long first, long long last) {
        BinaryReader reader = ChunkReader(windows, c);
        int ends = 0;
        for (long long i = first; i < last; ++i) ends += reader.DecodeElement(static_cast<int>(i), block, given);
        used[static_cast<size_t>(c) + 1] = ends;
    });
    if (!records) return false;
    for (int c = 0; c < chunks; ++c) {
        // At most 9 ends an element: no chunk's sum overflows; the running
        // sum is checked against the header's count as it goes.
        if (used[static_cast<size_t>(c) + 1] > references - used[static_cast<size_t>(c)]) return false;
        used[static_cast<size_t>(c) + 1] += used[static_cast<size_t>(c)];
    }
    if (used[static_cast<size_t>(chunks)] != references) return false;
    GiveElementPositions(n, block, given);
    return CompanionShareOut(n, chunks, [&](int c, long long first, long long last) {
        BinaryReader reader = ChunkReader(windows, c);
        int at = used[static_cast<size_t>(c)];
        for (long long i = first; i < last; ++i) {
            reader.ReadElementNodes(static_cast<int>(i), ids + 4 * static_cast<size_t>(at), m.elementNodes.data() + at);
            at += m.elements[static_cast<size_t>(i)].code % 10;
        }
    });
}

void BinaryReader::DecodePolygon(int i, size_t block) {
    m_mark = block + kPolygonRecord * static_cast<size_t>(i);
    const char* p = Bytes(m_mark, kPolygonRecord);
    CompanionPolygon& polygon = m.polygons[static_cast<size_t>(i)];
    polygon = CompanionPolygon();
    const int parts = static_cast<int>(m.parts.size());
    const int part = I32(p);
    if (part < 1 || part > parts) Fail("POLYGONS record %d: part number %d is outside 1 to %d", i + 1, part, parts);
    polygon.part = part - 1;
    const int id = I32(p + 4);
    polygon.element = m.FindElement(id);
    if (polygon.element < 0) Fail("POLYGONS record %d: unknown element %d", i + 1, id);
    const int ends = m.elements[static_cast<size_t>(polygon.element)].code % 10;
    for (int k = 0; k < 4; ++k) {
        const int end = I32(p + 8 + 4 * k);
        if (end == 0 && k >= 2) {
            if (k == 2 && I32(p + 20) != 0) Fail("POLYGONS record %d: a fourth end after no third", i + 1);
            break;
        }
        if (end < 1 || end > ends) Fail("POLYGONS record %d: element end %d is outside 1 to %d", i + 1, end, ends);
        if (std::find(polygon.ends.begin(), polygon.ends.end(), end) != polygon.ends.end())
            Fail("POLYGONS record %d: element end %d given twice in one polygon", i + 1, end);
        polygon.ends.push_back(end);
    }
}

void BinaryReader::ReadPolygons(int n) {
    const size_t block = Block(n, kPolygonRecord, "POLYGONS");
    ResizePrefaulted(m.polygons, static_cast<size_t>(n));
    DecodeRecords(n, block, &BinaryReader::DecodePolygon);
}

void BinaryReader::ReadSteps(int n) {
    for (int i = 0; i < n; ++i) {
        if (!NextLine()) Fail("the file ends inside STEPS (truncated file)");
        if (Token(0) != "STEP") {
            if (CompanionSectionOf(Token(0)) != 0) Fail("STEPS has %d steps, its count says %d", i, n);
            Fail("expected STEP %d of %d", i + 1, n);
        }
        if (m_tokens.size() < 5) Fail("STEP needs two step numbers, a value and a name");
        CompanionStep step;
        step.number1 = Int(1, "step number");
        step.number2 = Int(2, "step number");
        step.value = Real(3, "step value");
        step.name = Name(4, "step name");
        step.values.resize(m.results.size());
        step.blockStart = static_cast<long long>(m_pos);
        ReadStepBlocks(step, i, m_lazySteps);
        step.blockEnd = static_cast<long long>(m_pos);
        m.steps.push_back(std::move(step));
    }
}

void BinaryReader::ReadStepBlocks(CompanionStep& step, int index, bool skip, bool skipDisplacements) {
    std::vector<char> seenValues(m.results.size(), 0);
    bool seenDisplacements = false;
    while (true) {
        const size_t at = m_pos;
        if (!NextLine()) break;
        if (Token(0) == "DISPLACEMENTS") {
            NeedTokens(2, "DISPLACEMENTS (node count)");
            const int count = Count(1, "displacement count", 0, kMaxCount);
            if (count != static_cast<int>(m.nodes.size()))
                Fail("DISPLACEMENTS count %d differs from the %zu nodes", count, m.nodes.size());
            if (seenDisplacements) Fail("second DISPLACEMENTS block in step %d", index + 1);
            seenDisplacements = true;
            ReadVectors(step.displacements, "DISPLACEMENTS", skip || skipDisplacements);
        } else if (Token(0) == "VALUES") {
            ReadValues(step, index, seenValues, skip);
        } else {
            m_pos = at;
            break;
        }
    }
    step.loaded = !skip;
}

// A node-ordered block of three reals per node.
void BinaryReader::ReadVectors(std::vector<double>& out, const char* block, bool skip) {
    const int nodes = static_cast<int>(m.nodes.size());
    const size_t at = Block(nodes, kVectorRecord, block);
    if (skip) return;
    ResizePrefaulted(out, 3 * static_cast<size_t>(nodes));
    FiniteReals(at, 3 * static_cast<size_t>(nodes), out.data(), block, 3);
}

void BinaryReader::ReadValues(CompanionStep& step, int index, std::vector<char>& seen, bool skip) {
    NeedTokens(3, "VALUES (entry number and record count)");
    const int entry = Count(1, "result entry number", 1, static_cast<int>(m.results.size())) - 1;
    const CompanionResultEntry& r = m.results[static_cast<size_t>(entry)];
    const int count = Count(2, "value record count", 0, m.MappedItemCount(r.mapping));
    if (seen[static_cast<size_t>(entry)]) Fail("second VALUES block of entry %d in step %d", entry + 1, index + 1);
    seen[static_cast<size_t>(entry)] = 1;
    const size_t keys = r.mapping == kMapElementNode ? 2 : 1;
    const size_t comps = static_cast<size_t>(r.Components());
    const size_t block = Block(count, 4 * keys + 8 * comps, "VALUES");
    if (skip) return;
    CompanionValues& values = step.values[static_cast<size_t>(entry)];
    ResizePrefaulted(values.items, static_cast<size_t>(count));
    // The IDs, the ends and the values, each read in file order; the IDs
    // that the window holds at a time.
    for (int i = 0; i < count;) {
        const size_t from = block + 4 * static_cast<size_t>(i);
        const char* ids = Bytes(from, 4, std::min(kWindowBytes, 4 * static_cast<size_t>(count - i)));
        const int held = m_fd < 0 ? count - i
                                  : static_cast<int>(std::min<size_t>(static_cast<size_t>(count - i),
                                                                      (m_windowStart + m_windowLength - from) / 4));
        for (int j = 0; j < held; ++j, ++i) {
            m_mark = block + 4 * static_cast<size_t>(i);
            const int id = I32(ids + 4 * static_cast<size_t>(j));
            const int item = r.mapping == kMapNode ? m.FindNode(id) : m.FindElement(id);
            if (item < 0)
                Fail("VALUES of entry %d, record %d: unknown %s %d", entry + 1, i + 1,
                     r.mapping == kMapNode ? "node" : "element", id);
            values.items[static_cast<size_t>(i)] = item;
        }
    }
    for (int i = 0; i < count; ++i) {
        int& item = values.items[static_cast<size_t>(i)];
        if (r.mapping == kMapElementNode) {
            m_mark = block + 4 * static_cast<size_t>(count + i);
            const int end = IntAt(m_mark);
            const int last = m.elements[static_cast<size_t>(item)].code % 10;
            if (end < 1 || end > last)
                Fail("VALUES of entry %d, record %d: element end %d is outside 1 to %d", entry + 1, i + 1, end, last);
            item = m.ElementNodeStart()[static_cast<size_t>(item)] + end - 1;
        }
        m_mark = block + 4 * static_cast<size_t>(i);
        if (i > 0 && item <= values.items[static_cast<size_t>(i) - 1])
            Fail("VALUES of entry %d, record %d: not after record %d in model order (or the same item)", entry + 1,
                 i + 1, i);
    }
    const size_t data = block + 4 * keys * static_cast<size_t>(count);
    ResizePrefaulted(values.data, static_cast<size_t>(count) * comps);
    FiniteReals(data, values.data.size(), values.data.data(), "VALUES", comps);
}

void BinaryReader::ReadModes(int n) {
    for (int i = 0; i < n; ++i) {
        if (!NextLine()) Fail("the file ends inside EIGENMODES (truncated file)");
        if (Token(0) != "MODE") {
            if (CompanionSectionOf(Token(0)) != 0) Fail("EIGENMODES has %d modes, its count says %d", i, n);
            Fail("expected MODE %d of %d", i + 1, n);
        }
        NeedTokens(4, "MODE (mode number, period, node count)");
        if (Int(1, "mode number") != i + 1)
            Fail("mode %s where mode %d was expected", std::string(Token(1)).c_str(), i + 1);
        CompanionMode mode;
        mode.period = Real(2, "eigenperiod");
        const int count = Count(3, "node count", 0, kMaxCount);
        if (count != static_cast<int>(m.nodes.size()))
            Fail("MODE node count %d differs from the %zu nodes", count, m.nodes.size());
        ReadVectors(mode.shape, "MODE", false);
        m.modes.push_back(std::move(mode));
    }
}

// Reads a file of the binary form from `data` (its bytes in memory) or
// else from the open file `fd` of `size` bytes.
bool Parse(const char* data, int fd, size_t size, const std::string& fileName, CompanionFile& file,
           CompanionError& error, bool lazySteps) {
    file = CompanionFile();
    if (size > kMaxCompanionFileBytes)
        return CompanionReadFailure(error, kFileContent, fileName, 0, "The file is too large");
    std::string text;
    int status = kFileContent;
    try {
        file.fileName = fileName;
        file.binary = true;
        BinaryReader reader = data ? BinaryReader(data, size, fileName, file, lazySteps)
                                   : BinaryReader(fd, 0, size, fileName, file, lazySteps);
        try {
            reader.Run();
            return true;
        } catch (const BinaryFailure&) {
            text = reader.ErrorText();
        }
    } catch (const std::bad_alloc&) {
        status = kOutOfMemory;
        text = "Not enough memory to read the file";
    }
    file = CompanionFile();
    return CompanionReadFailure(error, status, fileName, 0, text);
}

}  // namespace

bool IsCompanionBinary(const char* data, std::size_t size) {
    return data && size >= 8 && std::memcmp(data, "VORNBIN ", 8) == 0;
}

bool IsCompanionBinaryFile(int fd) {
    char head[8];
    ssize_t got = 0;
    do got = ::pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof head) && IsCompanionBinary(head, sizeof head);
}

bool ParseCompanionBinary(const char* data, std::size_t size, const std::string& fileName, CompanionFile& file,
                          CompanionError& error) {
    return Parse(data, -1, size, fileName, file, error, false);
}

bool ReadCompanionBinaryFile(const std::shared_ptr<const CompanionSource>& source, std::size_t size,
                             const std::string& fileName, CompanionFile& file, CompanionError& error) {
    if (!Parse(nullptr, source->Descriptor(), size, fileName, file, error, true)) return false;
    for (const CompanionStep& step : file.steps)
        if (!step.loaded) {
            file.source = source;
            break;
        }
    return true;
}

bool ReadCompanionBinaryStep(CompanionFile& file, const CompanionStep& step, int index, CompanionStep& read,
                             bool displacements, std::string& error) {
    const std::string name = file.fileName + ": step " + std::to_string(index + 1);
    // Through the window: a step's bytes are decoded, never held.
    BinaryReader reader(file.source->Descriptor(), static_cast<size_t>(step.blockStart),
                        static_cast<size_t>(step.blockEnd), file.fileName, file, false);
    try {
        reader.ReadStepBlocks(read, index, false, !displacements);
    } catch (const BinaryFailure&) {
        error = name + ": " + CompanionCapitalized(reader.ErrorText());
        return false;
    }
    // The blocks were indexed at open: what stands there now is another file.
    if (!reader.AtEnd()) {
        error = name + " cannot be read: the file changed after it was opened";
        return false;
    }
    return true;
}

}  // namespace vorncompanion
