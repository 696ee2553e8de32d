/*
 * Sorts and searches plain arrays, and keeps VTHash, a table of int values chained in buckets. Int
 * arrays are sorted in place by a quicksort that hands short ranges to an insertion sort. The
 * index sorts fill an index array with 0 to count-1 and let a sorter object reorder it; float
 * index sorts of more than 32 values go through a radix sort on an order-keeping key first. One
 * binary-search template serves the int, indexed and float searches and gives an insertion
 * position on a miss. VTHash takes its entries in order from blocks sized by Init, which must run
 * before Insert.
 */
#include "VTOSort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOObject.h"

namespace {

// Straight insertion sort of values[lo .. hi].
void InsertionSortInts(int* values, int lo, int hi) {
    // Each pass takes values[k] and shifts the larger values of the sorted prefix one place right
    // until the gap is where it belongs; equal values are not passed, so their order stays. For
    // example [3,1,2] becomes [1,3,2] at k=1 and [1,2,3] at k=2.
    for (int k = lo + 1; k <= hi; ++k) {
        const int held = values[k];
        int g = k;
        while (g > lo && values[g - 1] > held) {
            values[g] = values[g - 1];
            --g;
        }
        values[g] = held;
    }
}

// Returns the middle of three values; for (5,1,3) both a<b and a<c fail, and b<c picks c, giving
// 3.
int MedianOfThree(int a, int b, int c) {
    if (a < b) {
        if (b < c) return b;
        return a < c ? c : a;
    }
    if (a < c) return a;
    return b < c ? c : b;
}

void QuickSortInts(int* values, int lo, int hi) {
    while (lo < hi) {
        // Ranges of at most 32 values go to the insertion sort.
        if (hi - lo < 32) {
            InsertionSortInts(values, lo, hi);
            return;
        }
        // The pivot is a value taken from the range itself, so each do-while scan below meets a
        // value that stops it.
        const int pivot = MedianOfThree(values[lo], values[(lo + hi) / 2], values[hi]);
        // Both scans start one place outside the range because the do-while loops step before they
        // compare.
        int i = hi + 1, j = lo - 1;
        for (;;) {
            do {
                --i;
            } while (values[i] > pivot);
            do {
                ++j;
            } while (values[j] < pivot);
            if (j >= i) break;
            const int t = values[i];
            values[i] = values[j];
            values[j] = t;
        }
        // When the scans cross, values[lo..i] are all at most the pivot and values[i+1..hi] at
        // least the pivot, so i is the split point.
        const int p = i;
        // The left part is sorted by a recursive call and the right part by the next turn of the
        // while loop.
        if (lo < p) QuickSortInts(values, lo, p);
        lo = p + 1;
    }
}

// The binary search shared by the int, indexed and float forms. less(k, v)
// says key < value; equal(k, v) whether they match.
template <class Value, class Less, class Equal>
int BinarySearch(Value value, int lo, int hi, int* insertPos, Less less, Equal equal) {
    // The search runs over the inclusive range [lo, hi]; value is an accessor, not a value. A hit
    // returns a matching position, which with duplicates is not necessarily the first; a miss
    // returns -1 and stores where the key would be inserted. For {10,20,30} and key 25: mid 1
    // holds 20, 25 is not less, so lo becomes 2; then lo equals hi, 30 does not match but 25 is
    // less, so *insertPos is 2.
    int mid = (lo + hi) / 2;
    for (;;) {
        if (lo > hi) {
            if (insertPos) *insertPos = lo;
            return -1;
        }
        if (lo == hi) {
            if (equal(value(lo))) {
                if (insertPos) *insertPos = lo;
                return lo;
            }
            // For the last candidate, the key goes before it when smaller and after it otherwise.
            if (insertPos) *insertPos = less(value(lo)) ? lo : lo + 1;
            return -1;
        }
        if (equal(value(mid))) {
            if (insertPos) *insertPos = mid;
            return mid;
        }
        if (less(value(mid)))
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = (lo + hi) / 2;
    }
}

// Unsigned key whose order is the order of the float: the sign bit set for
// non-negative values, all bits flipped for negative ones. Both zeros get one
// key, as they compare equal; NaNs land beyond the infinities of their sign.
inline uint32_t FloatKey(float f) {
    // Zero is caught first because -0.0f has its sign bit set and would otherwise get a key below
    // +0.0f; both get the key that +0.0f gets, only the sign bit set.
    if (f == 0.0f) return 0x80000000u;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    // Setting the sign bit lifts non-negative values above all negative ones; flipping every bit
    // of a negative value reverses the order among negatives, whose bit patterns grow with their
    // magnitude.
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// Stable least-significant-digit radix sort of the permutation of values[]
// by byte of the float key: {key, position} pairs are counted once, then
// moved once per key byte that differs between the values. False when the
// scratch memory (two pairs per value) cannot be had.
bool RadixSortIndexFloats(const float* values, int* index, int count) {
    const size_t n = size_t(count);
    uint64_t* from = static_cast<uint64_t*>(VTMemAlloc(2 * n * sizeof(uint64_t)));
    if (!from) return false;
    uint64_t* to = from + n;
    // All four byte counts are gathered in the same single pass over the values, so no later pass
    // has to count again.
    size_t counts[4][256] = {};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t key = FloatKey(values[i]);
        // The key fills the high 32 bits and the original position the low 32, so moving a whole
        // 64-bit item carries its position along; a shift of 32 plus 8 times the byte number picks
        // one key byte.
        from[i] = (uint64_t(key) << 32) | uint32_t(i);
        ++counts[0][key & 0xffu];
        ++counts[1][(key >> 8) & 0xffu];
        ++counts[2][(key >> 16) & 0xffu];
        ++counts[3][key >> 24];
    }
    for (int byte = 0; byte < 4; ++byte) {
        const int shift = 32 + 8 * byte;
        size_t* c = counts[byte];
        // A byte that all keys share leaves the order as it is.
        if (c[(from[0] >> shift) & 0xffu] == n) continue;
        // The counts become starting offsets: counts of 2 for byte value 0 and 3 for byte value 1
        // give starts 0 and 2.
        size_t start = 0;
        for (int b = 0; b < 256; ++b) {
            const size_t k = c[b];
            c[b] = start;
            start += k;
        }
        // Items are placed in their current order at the next free slot of their byte value, so
        // items with equal bytes keep the order of the previous pass, which is what makes the
        // least-significant-first passes add up to a full sort.
        for (size_t i = 0; i < n; ++i) {
            const uint64_t item = from[i];
            to[c[(item >> shift) & 0xffu]++] = item;
        }
        std::swap(from, to);
    }
    // The low 32 bits of the sorted items are the original positions in ascending order of value.
    for (size_t i = 0; i < n; ++i) index[i] = int(uint32_t(from[i]));
    // After any number of swaps the two pointers are the two halves of one allocation, and the
    // lower one is its start.
    VTMemFree(std::min(from, to));
    return true;
}

template <class Sorter, class T>
void SortIndex(Sorter& sorter, const T* values, int* index, int count) {
    // A count below 1 leaves index untouched; otherwise index starts as the identity before the
    // sorter reorders it.
    if (count < 1) return;
    for (int i = 0; i < count; ++i) index[i] = i;
    sorter.values = const_cast<T*>(values);
    sorter.index = index;
    sorter.Sort(count);
}

}  // namespace

// ---------------------------------------------------------------------------

void VTSortInts(int* values, int count) {
    // A null array or a count below 1 does nothing; otherwise the whole array is sorted ascending.
    if (count < 1 || !values) return;
    QuickSortInts(values, 0, count - 1);
}

bool VTIsSorted(const int* values, int count) {
    // Counts of 0 or 1 give true; equal neighbours are allowed.
    for (int i = 0; i + 1 < count; ++i)
        if (values[i] > values[i + 1]) return false;
    return true;
}

int VTBinarySearch(const int* values, int key, int lo, int hi, int* insertPos) {
    // A null array reports insertion position 0.
    if (!values) {
        if (insertPos) *insertPos = 0;
        return -1;
    }
    return BinarySearch([values](int k) { return values[k]; }, lo, hi, insertPos,
                        [key](int v) { return key < v; }, [key](int v) { return v == key; });
}

int VTBinarySearchIndexed(const int* values, const int* index, int key, int lo, int hi, int* insertPos) {
    // The values are searched in the order given by index, so index must be sorted by value, as
    // VTSortIndexInts leaves it; the result is a position in index. Null arrays return -1 without
    // setting *insertPos.
    if (!values || !index) return -1;
    return BinarySearch([values, index](int k) { return values[index[k]]; }, lo, hi, insertPos,
                        [key](int v) { return key < v; }, [key](int v) { return v == key; });
}

int VTBinarySearchFloat(const float* values, float key, int lo, int hi, int* insertPos) {
    if (!values) {
        if (insertPos) *insertPos = 0;
        return -1;
    }
    VTSorterFloat sorter;
    // The order test goes through the sorter's IsLess, the same test the float sorter is given,
    // while a match needs ==.
    return BinarySearch([values](int k) { return values[k]; }, lo, hi, insertPos,
                        [&sorter, key](float v) { return sorter.IsLess(key, v); },
                        [key](float v) { return v == key; });
}

int VTFindNth(const int* values, int count, int key, int n) {
    // n counts from 1: for {4,7,4}, key 4 and n 2, the first 4 leaves n at 1 and the second
    // returns position 2.
    if (n < 1 || !values) return -1;
    for (int i = 0; i < count; ++i)
        if (values[i] == key && --n == 0) return i;
    return -1;
}

int VTFindNthChar(const char* chars, int length, char ch, int n) {
    // Exactly length characters are scanned; a terminating zero does not end the scan.
    if (n < 1 || !chars) return -1;
    for (int i = 0; i < length; ++i)
        if (chars[i] == ch && --n == 0) return i;
    return -1;
}

void VTSortIndexInts(const int* values, int* index, int count) {
    VTSorterInt sorter;
    SortIndex(sorter, values, index, count);
}

void VTSortIndexFloats(const float* values, int* index, int count) {
    // Up to 32 values the insertion sort is quicker and just as stable.
    if (count > 32 && RadixSortIndexFloats(values, index, count)) return;
    VTSorterFloat sorter;
    SortIndex(sorter, values, index, count);
}

void VTSortIndexVectors(const VTVector* values, int* index, int count, const int order[3]) {
    VTSorterVector sorter;
    // The three entries of order are copied into the sorter before sorting.
    for (int k = 0; k < 3; ++k) sorter.order[k] = order[k];
    SortIndex(sorter, values, index, count);
}

void VTSortIndexStrings(const VTString* values, int* index, int count) {
    VTSorterString sorter;
    SortIndex(sorter, values, index, count);
}

void VTSortStrings(VTString* strings, int count) {
    // The strings themselves are reordered, not an index; fewer than two leave nothing to do.
    if (count < 2) return;
    VTSorterString sorter;
    sorter.data = strings;
    sorter.Sort(count);
}

// ---------------------------------------------------------------------------
// VTHash

namespace {
// Passed as the third argument of VTAllocError to tell the three allocation failures of Init
// apart.
const int HASH_LINE_BUCKETS = 2489;
const int HASH_LINE_BLOCK_LIST = 2499;
const int HASH_LINE_BLOCK = 2519;
}  // namespace

// A new table has no buckets, so Insert fails until Init has succeeded; blocks hold 10000 entries.
VTHash::VTHash()
    : m_ppBuckets(nullptr),
      m_iBlockSize(10000),
      m_iUsed(0),
      m_iNumBuckets(0),
      m_iNumItems(0),
      m_iCurrentBlock(-1),
      m_iCurrentUsed(0),
      m_iLastBlockCapacity(0) {}

VTHash::~VTHash() { Clear(); }

// Every entry block and the bucket array are freed and the counters reset, so a later Init or the
// destructor does not free them again.
void VTHash::Clear() {
    for (int i = 0; i < m_blocks.GetNumItems(true); ++i) VTMemFree(m_blocks.GetAt(i));
    m_blocks.SetSize(0);
    VTMemFree(m_ppBuckets);
    m_ppBuckets = nullptr;
    m_iUsed = m_iNumBuckets = m_iNumItems = 0;
    m_iCurrentBlock = -1;
    m_iCurrentUsed = 0;
    m_iLastBlockCapacity = 0;
}

VTHashEntry* VTHash::NewBlock(int capacity) {
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(VTHashEntry);
    VTHashEntry* block = static_cast<VTHashEntry*>(VTMemAlloc(bytes));
    // Blocks are zeroed so every entry starts with a null next and a value of 0.
    if (block) std::memset(static_cast<void*>(block), 0, bytes);
    return block;
}

// Init drops the old contents first. For 25000 items there are 24999/10000+1 = 3 blocks of 10000,
// 10000 and 24999%10000+1 = 5000 entries; for 20000 items, two full blocks.
bool VTHash::Init(int numItems, int numBuckets) {
    Clear();
    m_iNumBuckets = numBuckets;
    m_iNumItems = numItems;

    if (numBuckets >= 1)
        m_ppBuckets = static_cast<VTHashEntry**>(VTMemAlloc(static_cast<size_t>(numBuckets) * sizeof(VTHashEntry*)));
    // A bucket count below 1 leaves the pointer null, so Init fails the same way as a failed
    // allocation; every failure path clears the table, leaving it empty.
    if (!m_ppBuckets) {
        Clear();
        return VTAllocError("VTHash::Init()", "VTOSort", HASH_LINE_BUCKETS);
    }

    if (numItems >= 1) {
        const int numBlocks = (numItems - 1) / m_iBlockSize + 1;
        // Size the block list once, then fill it from the start without
        // further allocation (emptying it keeps its capacity).
        if (!m_blocks.SetSize(numBlocks)) {
            Clear();
            return VTAllocError("VTHash::Init()", "VTOSort", HASH_LINE_BLOCK_LIST);
        }
        m_blocks.RemoveItems(0, numBlocks);
        for (int i = 0; i < numBlocks; ++i) {
            const int capacity = (i == numBlocks - 1) ? (numItems - 1) % m_iBlockSize + 1 : m_iBlockSize;
            VTHashEntry* block = NewBlock(capacity);
            if (!block) {
                Clear();
                return VTAllocError("VTHash::Init()", "VTOSort", HASH_LINE_BLOCK);
            }
            m_blocks.Add(block);
            m_iLastBlockCapacity = capacity;
        }
    }

    m_iUsed = 0;
    // Null heads mean every chain starts empty.
    std::memset(static_cast<void*>(m_ppBuckets), 0, static_cast<size_t>(numBuckets) * sizeof(VTHashEntry*));
    return true;
}

bool VTHash::Insert(int bucket, int value) {
    // Buckets outside [0, m_iNumBuckets) and calls before a successful Init return false.
    if (!m_ppBuckets || bucket < 0 || bucket >= m_iNumBuckets) return false;
    const int numBlocks = m_blocks.GetNumItems(true);
    // The last block may be smaller than the block size; with no current block (-1) the capacity
    // is 0, so the first Insert moves on to block 0.
    const int capacity = (m_iCurrentBlock < 0) ? 0
                         : (m_iCurrentBlock == numBlocks - 1) ? m_iLastBlockCapacity
                                                              : m_iBlockSize;
    if (m_iCurrentUsed >= capacity) {
        // The current block is full (or there is none yet): move on to the
        // next one, appending a new block when all are used. A failure leaves
        // the table as it was.
        if (m_iCurrentBlock + 1 >= numBlocks) {
            VTHashEntry* block = NewBlock(m_iBlockSize);
            if (!block) return false;
            if (m_blocks.Add(block) < 0) {
                VTMemFree(block);
                return false;
            }
            m_iLastBlockCapacity = m_iBlockSize;
        }
        ++m_iCurrentBlock;
        m_iCurrentUsed = 0;
    }
    VTHashEntry* entry = m_blocks.GetAt(m_iCurrentBlock) + m_iCurrentUsed;
    entry->value = value;
    // The new entry goes in front of its bucket's chain, so a chain lists its values newest first;
    // the same value inserted twice gives two entries.
    entry->next = m_ppBuckets[bucket];
    m_ppBuckets[bucket] = entry;
    ++m_iCurrentUsed;
    ++m_iUsed;
    return true;
}
