// bzip2 for the data sections of compressed VTF files: block size 9, work
// factor 30, one stream per section.
//
// A large stream is expanded on the worker threads. Its blocks are
// independent: each begins with a 48-bit marker (not byte aligned) followed
// by the block's CRC, and the stream ends with another marker followed by
// the CRC of all blocks. The markers are found by a scan of the stream; each
// block is copied into a stream of its own (the stream header, the block,
// the end marker and, as the CRC of that one-block stream, the block's own
// CRC) and expanded by libbzip2 on a worker thread, which checks the block's
// CRC as usual; the pieces are put together in block order. The stream's
// CRC of all blocks is checked against the block CRCs found. A marker can
// also occur by chance inside a block's data: every irregularity (blocks
// that do not expand, a CRC that differs, a size that differs) sends the
// stream to libbzip2 whole, on the calling thread, which gives the answer.
#include <bzlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "VTOParallel.h"
#include "VTOVTFParser.h"

namespace {

const uint64_t kBlockMarker = 0x314159265359ULL;
const uint64_t kEndMarker = 0x177245385090ULL;
const uint64_t kMarkerMask = (1ULL << 48) - 1;
// Smaller streams are not worth the scan for their blocks (a block is
// 900 kB at most before compression, and a stream of one block is expanded
// whole).
const unsigned int kParallelMinimum = 1u << 14;

struct Marker {
    uint64_t bit;  // position of the marker's first bit in the stream
    bool end;      // the end-of-stream marker
};

// The bits [bit, bit + count) of the stream, count <= 32, most significant
// first; the caller has checked that they lie in the stream.
uint32_t GetBits(const unsigned char* bytes, uint64_t bit, int count) {
    uint64_t value = 0;
    const uint64_t first = bit >> 3;
    const int skip = static_cast<int>(bit & 7);
    const int needed = (skip + count + 7) >> 3;
    for (int i = 0; i < needed; ++i) value = (value << 8) | bytes[first + i];
    value >>= needed * 8 - skip - count;
    return static_cast<uint32_t>(value & ((1ULL << count) - 1));
}

// Appends bits to a buffer, most significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : m_out(out) {}
    void Put(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if ((m_bit & 7) == 0) m_out.push_back(0);
            if ((value >> i) & 1) m_out.back() |= static_cast<unsigned char>(0x80 >> (m_bit & 7));
            ++m_bit;
        }
    }
    // Bits [from, to) of the source, the writer at a byte boundary.
    void Copy(const unsigned char* source, uint64_t from, uint64_t to) {
        const uint64_t count = to - from;
        const size_t start = m_out.size();
        const size_t bytes = static_cast<size_t>((count + 7) >> 3);
        m_out.resize(start + bytes);
        const unsigned char* in = source + (from >> 3);
        const int shift = static_cast<int>(from & 7);
        // The source byte after the last one read is needed only when the
        // shift carries bits from it; the last copied byte is masked below.
        const size_t sourceBytes = static_cast<size_t>(((from & 7) + count + 7) >> 3);
        for (size_t i = 0; i < bytes; ++i) {
            unsigned int value = static_cast<unsigned int>(in[i]) << shift;
            if (shift && i + 1 < sourceBytes) value |= in[i + 1] >> (8 - shift);
            m_out[start + i] = static_cast<unsigned char>(value);
        }
        const int tail = static_cast<int>(count & 7);
        if (tail) m_out.back() &= static_cast<unsigned char>(0xFF << (8 - tail));
        m_bit += count;
    }

private:
    std::vector<unsigned char>& m_out;
    uint64_t m_bit = 0;
};

// The two bytes after the first byte that a marker touches are the same for
// every marker at the same bit offset in that byte: a table of the 16 such
// pairs lets the scan pass over most bytes with one look-up.
class MarkerScan {
public:
    MarkerScan() {
        for (uint64_t marker : {kBlockMarker, kEndMarker})
            for (int o = 0; o < 8; ++o) {
                const unsigned int pair = static_cast<unsigned int>(marker >> (24 + o)) & 0xFFFF;
                m_pairs[pair >> 6] |= 1ULL << (pair & 63);
            }
    }
    // The markers whose first bit lies in the bytes [begin, end) of the
    // stream, in stream order.
    void Find(const unsigned char* bytes, size_t length, size_t begin, size_t end, std::vector<Marker>& found) const {
        if (end + 2 > length) end = length >= 2 ? length - 2 : 0;
        for (size_t p = begin; p < end; ++p) {
            const unsigned int pair = static_cast<unsigned int>(bytes[p + 1]) << 8 | bytes[p + 2];
            if (!((m_pairs[pair >> 6] >> (pair & 63)) & 1)) continue;
            uint64_t window = 0;  // bytes [p, p + 8), big-endian, zeros past the end
            for (size_t i = 0; i < 8; ++i) window = (window << 8) | (p + i < length ? bytes[p + i] : 0);
            for (int o = 0; o < 8; ++o) {
                const uint64_t bits = (window >> (16 - o)) & kMarkerMask;
                if (bits == kBlockMarker || bits == kEndMarker)
                    found.push_back({8 * uint64_t(p) + o, bits == kEndMarker});
            }
        }
    }

private:
    uint64_t m_pairs[1024] = {};
};

// libbzip2's memory for one thread's blocks: the block arrays of one block
// are kept for the next instead of going back to the system, which would
// hand them over again page by page.
class BlockMemory {
public:
    BlockMemory() = default;
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;
    ~BlockMemory() {
        for (Kept& kept : m_kept) std::free(kept.pointer);
    }
    static void* Alloc(void* opaque, int items, int size) {
        auto* memory = static_cast<BlockMemory*>(opaque);
        const size_t bytes = static_cast<size_t>(items) * static_cast<size_t>(size);
        for (Kept& kept : memory->m_kept)
            if (!kept.used && kept.bytes == bytes) {
                kept.used = true;
                return kept.pointer;
            }
        void* pointer = std::malloc(bytes);
        if (pointer && memory->m_kept.size() < kMaxKept) {
            memory->m_kept.push_back({pointer, bytes, true});  // capacity reserved below
        }
        return pointer;
    }
    static void Free(void* opaque, void* pointer) {
        auto* memory = static_cast<BlockMemory*>(opaque);
        for (Kept& kept : memory->m_kept)
            if (kept.pointer == pointer) {
                kept.used = false;
                return;
            }
        std::free(pointer);
    }
    void Reserve() { m_kept.reserve(kMaxKept); }

private:
    struct Kept {
        void* pointer;
        size_t bytes;
        bool used;
    };
    static const size_t kMaxKept = 4;  // the decoder's state and its block arrays
    std::vector<Kept> m_kept;
};

// The bytes of one expanded block (not cleared before they are written).
struct Piece {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t capacity = 0;
    // Room for n bytes, the ones written kept; throws std::bad_alloc.
    void Grow(size_t n) {
        std::unique_ptr<char[]> larger(new char[n]);
        if (size) std::memcpy(larger.get(), bytes.get(), size);
        bytes.swap(larger);
        capacity = n;
    }
};

// Expands a one-block stream; false when it does not expand to a whole
// stream or to more than `limit` bytes.
bool ExpandStream(std::vector<unsigned char>& stream, BlockMemory& memory, Piece& out, size_t limit, size_t expected) {
    bz_stream s;
    std::memset(&s, 0, sizeof s);
    s.bzalloc = BlockMemory::Alloc;
    s.bzfree = BlockMemory::Free;
    s.opaque = &memory;
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return false;
    s.next_in = reinterpret_cast<char*>(stream.data());
    s.avail_in = static_cast<unsigned int>(stream.size());
    bool done = false;
    try {
        for (;;) {
            if (out.size == out.capacity) {
                if (out.capacity > limit) break;
                size_t size = out.capacity == 0 ? expected : 2 * out.capacity;
                if (size > limit + 1) size = limit + 1;
                out.Grow(size);
            }
            s.next_out = out.bytes.get() + out.size;
            s.avail_out = static_cast<unsigned int>(out.capacity - out.size);
            const int result = BZ2_bzDecompress(&s);
            out.size = out.capacity - s.avail_out;
            if (result == BZ_STREAM_END) {
                done = out.size <= limit;
                break;
            }
            if (result != BZ_OK || (s.avail_in == 0 && s.avail_out > 0)) break;
        }
    } catch (const std::bad_alloc&) {
        done = false;
    }
    BZ2_bzDecompressEnd(&s);
    return done;
}

// A stream taken apart into its blocks: the markers found, and the blocks'
// expanded bytes put together in block order as they come.
struct StreamPlan {
    VTFBZ2Stream* stream = nullptr;
    int level = 0;
    std::vector<Marker> markers;  // empty: the stream goes to libbzip2 whole
    size_t numBlocks = 0;
    std::vector<Piece> pending;
    std::vector<char> finished;
    size_t placed = 0, offset = 0;
    size_t finishedBytes = 0;  // of all finished blocks: never beyond the destination
    bool failed = false;
};

// The markers of a stream that is worth taking apart (more than one block),
// checked against the stream's CRC of all blocks; false otherwise.
bool PlanStream(StreamPlan& plan) {
    const VTFBZ2Stream& stream = *plan.stream;
    const auto* source = reinterpret_cast<const unsigned char*>(stream.source);
    if (stream.sourceLength < kParallelMinimum || !stream.destination) return false;
    if (source[0] != 'B' || source[1] != 'Z' || source[2] != 'h' || source[3] < '1' || source[3] > '9') return false;
    plan.level = source[3] - '0';
    const size_t length = stream.sourceLength;
    const uint64_t totalBits = 8 * uint64_t(length);
    std::vector<Marker>& markers = plan.markers;
    try {
        // The scan in pieces on the threads, put together in stream order.
        const MarkerScan scan;
        const int pieces = VTGetNumWorkerThreads();
        std::vector<std::vector<Marker>> found(static_cast<size_t>(pieces));
        std::vector<char> scanFailed(static_cast<size_t>(pieces), 0);
        VTRunParallelTasks(pieces, pieces, [&](int piece) {
            const size_t span = length - 4;
            const size_t begin = 4 + span * piece / pieces, end = 4 + span * (piece + 1) / pieces;
            try {
                scan.Find(source, length, begin, end, found[piece]);
            } catch (const std::bad_alloc&) {
                scanFailed[piece] = 1;
            }
        });
        for (char failedPiece : scanFailed)
            if (failedPiece) return false;
        for (const auto& piece : found) markers.insert(markers.end(), piece.begin(), piece.end());
    } catch (const std::bad_alloc&) {
        markers.clear();
        return false;
    }
    // Blocks from bit 32, one end marker after the last with its CRC in the
    // stream; a single block gains nothing from being taken apart.
    if (markers.size() < 3 || markers[0].bit != 32 || markers[0].end || !markers.back().end ||
        markers.back().bit + 80 > totalBits) {
        markers.clear();
        return false;
    }
    const size_t numBlocks = markers.size() - 1;
    uint32_t combined = 0;
    for (size_t b = 0; b < numBlocks; ++b) {
        if (markers[b].end || markers[b + 1].bit < markers[b].bit + 80) {
            markers.clear();
            return false;
        }
        combined = ((combined << 1) | (combined >> 31)) ^ GetBits(source, markers[b].bit + 48, 32);
    }
    if (combined != GetBits(source, markers.back().bit + 48, 32)) {
        markers.clear();
        return false;
    }
    try {
        plan.pending = std::vector<Piece>(numBlocks);
        plan.finished.assign(numBlocks, 0);
    } catch (const std::bad_alloc&) {
        markers.clear();
        return false;
    }
    plan.numBlocks = numBlocks;
    return true;
}

// The whole stream through libbzip2 into precisely its destination.
bool ExpandWhole(VTFBZ2Stream& stream) {
    char spare = 0;  // bzip2 wants a buffer even for an empty result
    unsigned int length = stream.destinationLength;
    const bool ok = BZ2_bzBuffToBuffDecompress(stream.destination ? stream.destination : &spare, &length,
                                               const_cast<char*>(stream.source), stream.sourceLength, 0, 0) == BZ_OK;
    if (ok) stream.destinationLength = length;
    return ok;
}

// Expands one block of a planned stream on the calling thread and places
// what is finished in order.
void ExpandBlock(StreamPlan& plan, size_t b, BlockMemory& memory, std::mutex& lock) {
    const auto* source = reinterpret_cast<const unsigned char*>(plan.stream->source);
    const size_t capacity = plan.stream->destinationLength;
    Piece out;
    bool expanded = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (plan.failed) return;
    }
    try {
        std::vector<unsigned char> stream;
        const uint64_t from = plan.markers[b].bit, to = plan.markers[b + 1].bit;
        stream.reserve(static_cast<size_t>((to - from) / 8 + 32));
        BitWriter writer(stream);
        writer.Put('B', 8);
        writer.Put('Z', 8);
        writer.Put('h', 8);
        writer.Put(static_cast<uint64_t>('0' + plan.level), 8);
        writer.Copy(source, from, to);  // marker, CRC, block
        writer.Put(kEndMarker, 48);
        writer.Put(GetBits(source, from + 48, 32), 32);
        expanded = ExpandStream(stream, memory, out, capacity, static_cast<size_t>(plan.level) * 100000 + 1024);
    } catch (const std::bad_alloc&) {
        expanded = false;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!expanded || out.size > capacity - plan.finishedBytes) plan.failed = true;
    if (plan.failed) return;
    plan.finishedBytes += out.size;
    plan.pending[b] = std::move(out);
    plan.finished[b] = 1;
    while (plan.placed < plan.numBlocks && plan.finished[plan.placed]) {
        Piece& piece = plan.pending[plan.placed];
        if (piece.size > capacity - plan.offset) {
            plan.failed = true;
            return;
        }
        if (piece.size) std::memcpy(plan.stream->destination + plan.offset, piece.bytes.get(), piece.size);
        plan.offset += piece.size;
        piece = Piece();
        ++plan.placed;
    }
}

}  // namespace

bool VTFBZ2Compress(char* destination, unsigned int* destinationLength, const char* source, unsigned int sourceLength,
                    bool* outputFull) {
    if (outputFull) *outputFull = false;
    if (!destination || !destinationLength || (!source && sourceLength > 0)) return false;
    const int result =
        BZ2_bzBuffToBuffCompress(destination, destinationLength, const_cast<char*>(source), sourceLength, 9, 0, 30);
    if (result == BZ_OUTBUFF_FULL && outputFull) *outputFull = true;
    return result == BZ_OK;
}

bool VTFBZ2Decompress(char* destination, unsigned int* destinationLength, const char* source,
                      unsigned int sourceLength) {
    if (!destinationLength || (!source && sourceLength > 0)) return false;
    VTFBZ2Stream stream{destination, *destinationLength, source, sourceLength, false};
    VTFBZ2DecompressStreams(&stream, 1);
    if (stream.expanded) *destinationLength = stream.destinationLength;
    return stream.expanded;
}

bool VTFBZ2ExpandPrefix(char* destination, unsigned int* destinationLength, const char* source,
                        unsigned int sourceLength) {
    if (!destinationLength || (!source && sourceLength > 0)) return false;
    const size_t wanted = *destinationLength;
    size_t produced = 0;
    if (wanted == 0) return true;
    bz_stream s;
    std::memset(&s, 0, sizeof s);
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return false;
    s.next_in = const_cast<char*>(source);
    s.avail_in = sourceLength;
    // Without a destination the bytes go through a small window and are only counted.
    std::unique_ptr<char[]> window(destination ? nullptr : new (std::nothrow) char[1 << 16]);
    bool ok = destination || window;
    while (ok && produced < wanted) {
        const size_t room = destination ? wanted - produced : std::min<size_t>(wanted - produced, 1 << 16);
        s.next_out = destination ? destination + produced : window.get();
        s.avail_out = static_cast<unsigned int>(room);
        const int result = BZ2_bzDecompress(&s);
        produced += room - s.avail_out;
        if (result == BZ_STREAM_END) break;
        // A stream that stops giving bytes before its end is broken.
        ok = result == BZ_OK && !(s.avail_in == 0 && s.avail_out > 0);
    }
    BZ2_bzDecompressEnd(&s);
    if (ok) *destinationLength = static_cast<unsigned int>(produced);
    return ok;
}

void VTFBZ2DecompressStreams(VTFBZ2Stream* streams, int count) {
    if (!streams || count < 1) return;
    // Every block of a stream that is taken apart, and every other stream
    // whole, is one task for the worker threads, which take them in turn:
    // the whole streams first (most are one block of their own, and none is
    // shorter than a block of another stream).
    std::vector<StreamPlan> plans;
    std::vector<std::pair<int, size_t>> tasks;  // (plan, block), block -1 for a whole stream
    try {
        plans.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            VTFBZ2Stream& stream = streams[i];
            stream.expanded = false;
            plans[static_cast<size_t>(i)].stream = &stream;
            if (!stream.source && stream.sourceLength > 0) continue;
            if (!(VTGetNumWorkerThreads() >= 2 && PlanStream(plans[static_cast<size_t>(i)])))
                tasks.emplace_back(i, static_cast<size_t>(-1));
        }
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < plans[static_cast<size_t>(i)].numBlocks; ++b) tasks.emplace_back(i, b);
    } catch (const std::bad_alloc&) {
        // One stream after the other, each whole.
        for (int i = 0; i < count; ++i)
            streams[i].expanded = (streams[i].source || streams[i].sourceLength == 0) && ExpandWhole(streams[i]);
        return;
    }
    std::mutex lock;
    std::vector<char> whole(static_cast<size_t>(count), 0);
    int numThreads = VTGetNumWorkerThreads();
    if (static_cast<size_t>(numThreads) > tasks.size()) numThreads = static_cast<int>(tasks.size());
    if (numThreads < 1) numThreads = 1;
    // Each thread keeps its decoder's memory from block to block.
    std::vector<BlockMemory> memories;
    bool threads = numThreads > 1;
    try {
        memories = std::vector<BlockMemory>(static_cast<size_t>(numThreads));
        for (BlockMemory& memory : memories) memory.Reserve();
    } catch (const std::bad_alloc&) {
        threads = false;
    }
    std::atomic<size_t> next{0};
    auto run = [&](size_t t, BlockMemory* memory) {
        const StreamPlan& plan = plans[static_cast<size_t>(tasks[t].first)];
        if (tasks[t].second == static_cast<size_t>(-1)) {
            whole[static_cast<size_t>(tasks[t].first)] = ExpandWhole(*plan.stream) ? 1 : 0;
        } else if (memory) {
            ExpandBlock(plans[static_cast<size_t>(tasks[t].first)], tasks[t].second, *memory, lock);
        }
    };
    if (threads) {
        VTRunParallel(numThreads, [&](int thread) {
            for (size_t t = next++; t < tasks.size(); t = next++) run(t, &memories[static_cast<size_t>(thread)]);
        });
    } else {
        for (size_t t = 0; t < tasks.size(); ++t) run(t, nullptr);
    }
    for (int i = 0; i < count; ++i) {
        StreamPlan& plan = plans[static_cast<size_t>(i)];
        VTFBZ2Stream& stream = streams[i];
        if (plan.numBlocks == 0) {
            stream.expanded = whole[static_cast<size_t>(i)] != 0;
        } else if (threads && !plan.failed && plan.placed == plan.numBlocks) {
            stream.destinationLength = static_cast<unsigned int>(plan.offset);
            stream.expanded = true;
        } else {
            // Not taken apart cleanly: libbzip2 gives the answer.
            stream.expanded = ExpandWhole(stream);
        }
    }
}
