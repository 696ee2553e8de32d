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
// Smaller streams are not worth the threads (a block is 900 kB at most
// before compression).
const unsigned int kParallelMinimum = 1u << 18;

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

// The stream expanded block by block on the worker threads into precisely
// *destinationLength bytes; false (the destination's content undefined)
// when the stream is not taken apart cleanly.
bool ExpandOnThreads(char* destination, unsigned int* destinationLength, const unsigned char* source,
                     unsigned int sourceLength) {
    if (sourceLength < kParallelMinimum || VTGetNumWorkerThreads() < 2 || !destination) return false;
    if (source[0] != 'B' || source[1] != 'Z' || source[2] != 'h' || source[3] < '1' || source[3] > '9') return false;
    const int level = source[3] - '0';
    const size_t length = sourceLength;
    const uint64_t totalBits = 8 * uint64_t(length);
    const size_t capacity = *destinationLength;

    std::vector<Marker> markers;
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
        return false;
    }
    // Blocks from bit 32, one end marker after the last with its CRC in the stream.
    if (markers.size() < 2 || markers[0].bit != 32 || markers[0].end || !markers.back().end ||
        markers.back().bit + 80 > totalBits)
        return false;
    const size_t numBlocks = markers.size() - 1;
    uint32_t combined = 0;
    for (size_t b = 0; b < numBlocks; ++b) {
        if (markers[b].end || markers[b + 1].bit < markers[b].bit + 80) return false;
        combined = ((combined << 1) | (combined >> 31)) ^ GetBits(source, markers[b].bit + 48, 32);
    }
    if (combined != GetBits(source, markers.back().bit + 48, 32)) return false;

    // Each block through libbzip2 on its own; a finished block goes into the
    // destination as soon as the blocks before it are there.
    std::vector<Piece> pending(numBlocks);
    std::vector<char> finished(numBlocks, 0);
    std::mutex lock;
    size_t placed = 0, offset = 0;
    size_t finishedBytes = 0;  // of all finished blocks: never beyond the destination
    bool failed = false;
    // Each thread takes the next block in turn and keeps its decoder's
    // memory from block to block.
    int numThreads = VTGetNumWorkerThreads();
    if (static_cast<size_t>(numThreads) > numBlocks) numThreads = static_cast<int>(numBlocks);
    std::vector<BlockMemory> memories;
    try {
        memories = std::vector<BlockMemory>(static_cast<size_t>(numThreads));
        for (BlockMemory& memory : memories) memory.Reserve();
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::atomic<size_t> next{0};
    auto expandBlock = [&](size_t b, BlockMemory& memory) {
        Piece out;
        bool expanded = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (failed) return;
        }
        try {
            std::vector<unsigned char> stream;
            const uint64_t from = markers[b].bit, to = markers[b + 1].bit;
            stream.reserve(static_cast<size_t>((to - from) / 8 + 32));
            BitWriter writer(stream);
            writer.Put('B', 8);
            writer.Put('Z', 8);
            writer.Put('h', 8);
            writer.Put(static_cast<uint64_t>('0' + level), 8);
            writer.Copy(source, from, to);  // marker, CRC, block
            writer.Put(kEndMarker, 48);
            writer.Put(GetBits(source, from + 48, 32), 32);
            expanded = ExpandStream(stream, memory, out, capacity, static_cast<size_t>(level) * 100000 + 1024);
        } catch (const std::bad_alloc&) {
            expanded = false;
        }
        std::lock_guard<std::mutex> guard(lock);
        if (!expanded || out.size > capacity - finishedBytes) failed = true;
        if (failed) return;
        finishedBytes += out.size;
        pending[b] = std::move(out);
        finished[b] = 1;
        while (placed < numBlocks && finished[placed]) {
            Piece& piece = pending[placed];
            if (piece.size > capacity - offset) {
                failed = true;
                return;
            }
            if (piece.size) std::memcpy(destination + offset, piece.bytes.get(), piece.size);
            offset += piece.size;
            piece = Piece();
            ++placed;
        }
    };
    VTRunParallel(numThreads, [&](int thread) {
        for (size_t b = next++; b < numBlocks; b = next++) expandBlock(b, memories[static_cast<size_t>(thread)]);
    });
    if (failed || placed != numBlocks) return false;
    *destinationLength = static_cast<unsigned int>(offset);
    return true;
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
    unsigned int length = *destinationLength;
    if (ExpandOnThreads(destination, &length, reinterpret_cast<const unsigned char*>(source), sourceLength)) {
        *destinationLength = length;
        return true;
    }
    char spare = 0;  // bzip2 wants a buffer even for an empty result
    const int result = BZ2_bzBuffToBuffDecompress(destination ? destination : &spare, destinationLength,
                                                  const_cast<char*>(source), sourceLength, 0, 0);
    return result == BZ_OK;
}
