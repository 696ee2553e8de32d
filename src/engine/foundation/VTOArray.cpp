/*
 * Implements the engine's arrays. VTArray holds the shared byte-sized storage routines (alloc,
 * resize, copy-in, remove). The plain-data arrays (int, float, double, byte, vector) forward to
 * them with their item size. VTStringArray keeps its own block routines, because its items need
 * construction, moving and destruction. The paired arrays (result IDs, id/text) keep two parallel
 * arrays of equal count and undo a half-done add. Allocation failure is a false or null result,
 * reported through VTAllocError where a location is given, and it leaves counts consistent.
 */
#include "VTOArray.h"

#include <cfloat>
#include <new>
#include <utility>

#include "VTONumeric.h"
#include "VTOObject.h"
#include "VTOSort.h"

namespace {

// Source file of the allocation-error locations of this topic.
const char* const kSourceFile = "VTOArray";

// Undefined values are skipped by Sum and Scale and turn an interpolated item into FLT_MAX.
inline bool IsUndefinedFloat(float v) { return VTValueRules::IsUndefined(v); }

// Makes `out` as long as `a` and sets each of its items from the items of a
// and b at the same place (b must have at least a's count); out may be a or b.
template <class Array, class Mix>
bool InterpolateItems(Array& out, const Array& a, const Array& b, Mix mix) {
    const int n = a.GetNumItems();
    // Resizing with setCount makes out hold exactly n items. With n of 0 it frees out's storage
    // and still succeeds.
    if (!out.Resize(n, -1, true)) return false;
    if (n < 1) return true;
    // Read only now: resizing may have moved a or b if it is out itself.
    const auto* pa = a.GetData();
    const auto* pb = b.GetData();
    auto* d = out.GetData();
    for (int i = 0; i < n; ++i) mix(pa[i], pb[i], d[i]);
    return true;
}

// Resolves an item count of -1 ("to the end") against a count and a start.
inline int RestOf(int n, int count, int start) { return n < 0 ? count - start : n; }

}  // namespace

// ===========================================================================
// VTArray: storage of the plain-data members

bool VTArray::AllocPlain(int n, int growBy, bool setCount, size_t itemSize) {
    // Only a different capacity reallocates, and then the old items are gone. With the same
    // capacity the buffer and its bytes stay and only the count is reset. A capacity below 1
    // leaves the array freed and returns false.
    if (n != m_iCapacity) {
        FreePlain();
        if (n < 1) return false;
        void* data = VTMemAlloc(size_t(n) * itemSize);
        if (!data) return false;
        m_pData = data;
        m_iCapacity = n;
    }
    m_iGrowBy = growBy;
    m_iNumItems = setCount ? n : 0;
    return true;
}

// A negative n stands for the current count, so Resize(-1) shrinks the capacity to the items held.
// n equal to the capacity only updates the count if asked. n of 0 frees and succeeds.
bool VTArray::ResizePlain(int n, int growBy, bool setCount, size_t itemSize) {
    m_iGrowBy = growBy;
    if (n < 0) n = m_iNumItems;
    if (n == m_iCapacity) {
        if (setCount) m_iNumItems = m_iCapacity;
        return true;
    }
    if (n == 0) {
        FreePlain();
        m_iGrowBy = growBy;
        return true;
    }
    void* data = VTMemAlloc(size_t(n) * itemSize);
    if (!data) return false;
    // The whole old capacity up to n is copied, not just the counted items, so bytes past the
    // count survive too.
    int keep = m_iCapacity < n ? m_iCapacity : n;
    if (keep > 0) std::memcpy(data, m_pData, size_t(keep) * itemSize);
    // A buffer the array does not own (from Attach or SwapStorage) is left to its owner. After the
    // copy the array owns its new block.
    if (!m_bNotOwned) VTMemFree(m_pData);
    m_bNotOwned = false;
    m_pData = data;
    m_iCapacity = n;
    // The count is clamped to the new capacity before setCount may raise it to n.
    if (m_iNumItems > n) m_iNumItems = n;
    if (m_iNumItems < 0) m_iNumItems = 0;
    if (setCount) m_iNumItems = n;
    return true;
}

void VTArray::FreePlain() {
    // Storage the array does not own is only dropped, never freed.
    if (!m_bNotOwned) VTMemFree(m_pData);
    m_pData = nullptr;
    m_iNumItems = 0;
    m_iCapacity = 0;
    m_bNotOwned = false;
}

void VTArray::SwapStorage(VTArray& other) {
    // The ownership flag travels with the buffer, so each side still frees only what it owns.
    std::swap(m_iNumItems, other.m_iNumItems);
    std::swap(m_iCapacity, other.m_iCapacity);
    std::swap(m_iGrowBy, other.m_iGrowBy);
    std::swap(m_bNotOwned, other.m_bNotOwned);
    std::swap(m_pData, other.m_pData);
}

void VTArray::AssignPlain(const VTArray& other, size_t itemSize, bool copyGrowBy) {
    // An empty source empties this array. Otherwise the whole capacity is copied, so the copy has
    // the source's capacity and bytes.
    if (other.m_iCapacity < 1) {
        Free();
        return;
    }
    // The grow step stays this array's own unless copyGrowBy asks for the source's.
    if (!Alloc(other.m_iCapacity, m_iGrowBy, false)) return;
    std::memcpy(m_pData, other.m_pData, size_t(other.m_iCapacity) * itemSize);
    m_iNumItems = other.m_iNumItems;
    if (copyGrowBy) m_iGrowBy = other.m_iGrowBy;
}

// The items may come from this array itself (appending an array to itself,
// copying one range of it over another): the source is then found again in
// the buffer that growing left behind, and the ranges may overlap.
bool VTArray::CopyInPlain(const void* buffer, int n, int index, int capacity, size_t itemSize) {
    const char* source = static_cast<const char*>(buffer);
    const char* data = static_cast<const char*>(m_pData);
    // The source's offset is noted before any resize, because Resize moves the buffer and would
    // leave source pointing into freed memory.
    const bool own = data && source >= data && source < data + size_t(m_iCapacity) * itemSize;
    const size_t offset = own ? size_t(source - data) : 0;
    // capacity is the size the write needs (index + n). The buffer grows only when it is smaller.
    if (capacity > m_iCapacity && !Resize(capacity, m_iGrowBy, false)) return false;
    if (own) source = static_cast<const char*>(m_pData) + offset;
    // memmove, not memcpy: a range copied within the same array may overlap its target.
    std::memmove(static_cast<char*>(m_pData) + size_t(index) * itemSize, source, size_t(n) * itemSize);
    // The count grows to cover the write but never shrinks.
    if (index + n > m_iNumItems) m_iNumItems = index + n;
    return true;
}

bool VTArray::SetValuesPlain(const void* buffer, int n, int index, size_t itemSize) {
    if (n < 1) return true;
    // Rejects an end index past INT_MAX before index + n is formed as an int.
    if (static_cast<long long>(index) + n > INT_MAX) return false;
    return CopyInPlain(buffer, n, index, index + n, itemSize);
}

bool VTArray::SetValuesWhole(const void* buffer, int n, int index, size_t itemSize) {
    // A same-size copy of the whole array is one block, without any other check.
    if (index == 0 && n == m_iNumItems && n > 0) {
        std::memmove(m_pData, buffer, size_t(n) * itemSize);
        return true;
    }
    return SetValuesPlain(buffer, n, index, itemSize);
}

bool VTArray::SetValuesFromPlain(const VTArray& other, int n, int index, int otherStart, size_t itemSize) {
    // With n of -1 the copy takes every item of other from otherStart on.
    n = RestOf(n, other.m_iNumItems, otherStart);
    if (n < 1) return true;
    return SetValuesWhole(static_cast<const char*>(other.m_pData) + size_t(otherStart) * itemSize, n, index, itemSize);
}

bool VTArray::AddGrowPlain(const void* buffer, int n, size_t itemSize, const char* function, int line) {
    if (n < 1) return true;
    // The target capacity comes from the array's growth rule. A negative target is reported as an
    // allocation failure, as is a failed copy.
    const int capacity = GrowTarget(n);
    if (capacity < 0 || !CopyInPlain(buffer, n, m_iNumItems, capacity, itemSize))
        return VTAllocError(function, kSourceFile, line);
    return true;
}

template <class A, class B>
bool VTArray::PermutePair(A& a, B& b, int* index) {
    // The permutation is owned by this call and freed on every path once it is non-null. Callers
    // pass a fresh GetSortIndex result straight in.
    if (!index) return false;
    const int n = a.m_iNumItems;
    A newA;
    B newB;
    if (!newA.Alloc(a.m_iCapacity, a.m_iGrowBy, false) || !newB.Alloc(b.m_iCapacity, b.m_iGrowBy, false)) {
        VTMemFree(index);
        return false;
    }
    // Item i of the result is old item index[i]. With index {2, 0, 1}, a becomes a[2], a[0], a[1],
    // and b is reordered the same way. b must hold at least a's count.
    for (int i = 0; i < n; ++i) {
        newA[i] = std::move(a[index[i]]);
        newB[i] = std::move(b[index[i]]);
    }
    VTMemFree(index);
    newA.m_iNumItems = n;
    newB.m_iNumItems = n;
    // The new storage is swapped in. The old buffers move into newA and newB, which release them
    // on leaving scope. On a failed allocation both arrays stay untouched.
    a.SwapStorage(newA);
    b.SwapStorage(newB);
    return true;
}

void VTArray::RemovePlain(int index, int n, size_t itemSize) {
    n = RestOf(n, m_iNumItems, index);
    if (n < 1) return;
    // Example: with 10 items, removing 2 at index 3 moves the 5 tail items 5..9 down to 3..7 and
    // leaves 8 items. Index and count are not range checked.
    int tail = m_iNumItems - index - n;
    if (tail > 0) {
        char* d = static_cast<char*>(m_pData);
        std::memmove(d + size_t(index) * itemSize, d + size_t(index + n) * itemSize, size_t(tail) * itemSize);
    }
    m_iNumItems -= n;
}

// ===========================================================================
// VTIntArray

VTIntArray::VTIntArray(int a, int b, int c, int d, int e, int f, int g, int h) {
    // a is always added. Each later argument equal to INT_MAX counts as absent. If the first
    // allocation fails the array stays empty.
    if (!Alloc(1, 9, false)) return;
    Add(a);
    const int rest[7] = {b, c, d, e, f, g, h};
    for (int v : rest) {
        if (v != INT_MAX) Add(v);
    }
}

VTIntArray& VTIntArray::operator=(const VTIntArray& other) {
    if (this != &other) AssignPlain(other, sizeof(int), true);
    return *this;
}

bool VTIntArray::operator==(const VTIntArray& other) const {
    if (m_iNumItems != other.m_iNumItems) return false;
    // Only counted items are compared, so arrays with different capacities can still be equal.
    return m_iNumItems == 0 || std::memcmp(m_pData, other.m_pData, size_t(m_iNumItems) * sizeof(int)) == 0;
}

bool VTIntArray::AddGrow(const VTIntArray& other) {
    return AddGrowPlain(other.m_pData, other.m_iNumItems, sizeof(int), "VTIntArray::AddGrow()", 1513);
}

bool VTIntArray::Insert(int i, int value) {
    // Appending at the end goes through Set, which grows as needed. Any other position shifts the
    // tail up one slot after making room. i is not range checked.
    if (i == m_iNumItems) return Set(m_iNumItems, value);
    if (m_iNumItems == m_iCapacity && !GrowForIndex(m_iNumItems)) {
        return VTAllocError("VTIntArray::Insert()", kSourceFile, 1282);
    }
    int* d = GetData();
    std::memmove(d + i + 1, d + i, size_t(m_iNumItems - i) * sizeof(int));
    d[i] = value;
    ++m_iNumItems;
    return true;
}

bool VTIntArray::SetValues(const int* values, int n, int index) {
    return SetValuesWhole(values, n, index, sizeof(int));
}

bool VTIntArray::SetValuesFromArray(const VTIntArray& other, int n, int index, int otherStart) {
    return SetValuesFromPlain(other, n, index, otherStart, sizeof(int));
}

int VTIntArray::Find(int value, int start, bool forward) const {
    const int* d = GetData();
    if (!d) return -1;
    // A start of -1 stands for the last item in either direction. A forward search clamps a
    // negative start to 0, and a backward one clamps a start past the end to the last item.
    if (start == -1) start = m_iNumItems - 1;
    if (forward) {
        for (int i = start < 0 ? 0 : start; i < m_iNumItems; ++i) {
            if (d[i] == value) return i;
        }
    } else {
        for (int i = start < m_iNumItems ? start : m_iNumItems - 1; i >= 0; --i) {
            if (d[i] == value) return i;
        }
    }
    return -1;
}

int VTIntArray::BinarySearch(int value, int start, int end, int* insertPos) const {
    // The items from start to end must be ascending. An end of -1 means the last item.
    if (end == -1) end = m_iNumItems - 1;
    return VTBinarySearch(GetData(), value, start, end, insertPos);
}

bool VTIntArray::AddUnique(int value, bool* added) {
    if (added) *added = false;
    // A value already present is success, with added left false.
    if (Find(value) >= 0) return true;
    if (!Add(value)) return false;
    if (added) *added = true;
    return true;
}

bool VTIntArray::InsertSorted(int value, bool* added, int* pos) {
    if (added) *added = false;
    int insertPos = 0;
    // Keeps the items ascending without duplicates. For a value already held, pos gets its
    // existing position and nothing is inserted.
    int found = BinarySearch(value, 0, -1, &insertPos);
    if (found >= 0) {
        if (pos) *pos = found;
        return true;
    }
    if (!Insert(insertPos, value)) return false;
    if (added) *added = true;
    if (pos) *pos = insertPos;
    return true;
}

bool VTIntArray::InsertSortedAlways(int value) {
    int insertPos = 0;
    // Inserts even when the value is already present, so equal values end up side by side.
    BinarySearch(value, 0, -1, &insertPos);
    return Insert(insertPos, value);
}

bool VTIntArray::RemoveValue(int value) {
    int* d = GetData();
    int kept = 0;
    // Stable one-pass compaction. {3, 1, 3, 2} without 3 becomes {1, 2}. The result tells whether
    // anything was removed.
    for (int i = 0; i < m_iNumItems; ++i) {
        if (d[i] != value) d[kept++] = d[i];
    }
    bool removed = kept != m_iNumItems;
    m_iNumItems = kept;
    return removed;
}

bool VTIntArray::RemoveValues(const VTIntArray& other) {
    if (&other == this) {
        // Every item is one of the values to remove.
        const bool removed = m_iNumItems > 0;
        m_iNumItems = 0;
        return removed;
    }
    // An empty side removes nothing and reports false.
    if (other.m_iNumItems < 1 || m_iNumItems < 1) return false;
    // One pass over the items, looking each up in the other array's sort
    // permutation; without memory for it, one pass per value instead.
    VTSortIndex index(other);
    if (!index.Build()) {
        bool removed = false;
        for (int i = 0; i < other.m_iNumItems; ++i) {
            if (RemoveValue(other[i])) removed = true;
        }
        return removed;
    }
    int* d = GetData();
    int kept = 0;
    for (int i = 0; i < m_iNumItems; ++i) {
        // Each item is looked up by binary search in other's sort permutation, so the pass costs
        // about n log m.
        if (index.Find(d[i]) < 0) d[kept++] = d[i];
    }
    const bool removed = kept != m_iNumItems;
    m_iNumItems = kept;
    return removed;
}

bool VTIntArray::RemoveValues(const int* values, int n) {
    // Always succeeds. It reports nothing about whether any value was found.
    for (int i = 0; i < n; ++i) RemoveValue(values[i]);
    return true;
}

bool VTIntArray::KeepValuesIn(const VTIntArray& other) {
    // Keeping only values from an empty array empties this one. If the permutation cannot be
    // built, the call fails with the items unchanged.
    if (other.m_iNumItems < 1) {
        Free();
        return true;
    }
    VTSortIndex index(other);
    if (!index.Build()) return false;
    int* d = GetData();
    int kept = 0;
    for (int i = 0; i < m_iNumItems; ++i) {
        if (index.Find(d[i]) >= 0) d[kept++] = d[i];
    }
    m_iNumItems = kept;
    return true;
}

void VTIntArray::AddToAll(int delta) {
    if (delta == 0) return;
    int* d = GetData();
    for (int i = 0; i < m_iNumItems; ++i) d[i] += delta;
}

void VTIntArray::Reverse(int start, int end) {
    // Reverses the inclusive range from start to end. An end of -1 means the last item.
    if (end == -1) end = m_iNumItems - 1;
    int* d = GetData();
    while (start < end) {
        int t = d[start];
        d[start++] = d[end];
        d[end--] = t;
    }
}

bool VTIntArray::SetSequence(int n, int first) {
    // Overwrites positions 0..n-1 with first, first + 1, and so on. With n of 3 and first of 5 the
    // result is 5, 6, 7. The count only grows.
    if (n > m_iCapacity && !Resize(n, m_iGrowBy, false)) return false;
    int* d = GetData();
    for (int i = 0; i < n; ++i) d[i] = first + i;
    if (n > m_iNumItems) m_iNumItems = n;
    return true;
}

void VTIntArray::Sort(bool checkFirst) {
    if (m_iNumItems < 1) return;
    if (checkFirst && VTIsSorted(GetData(), m_iNumItems)) return;
    VTSortInts(GetData(), m_iNumItems);
}

int* VTIntArray::GetSortIndex(bool checkFirst) const {
    if (m_iNumItems < 1) return nullptr;
    // The permutation has one entry per item, and index[k] is the position of the k-th smallest.
    // The caller frees it with VTMemFree. An empty array gives null.
    int* index = static_cast<int*>(VTMemAlloc(size_t(m_iNumItems) * sizeof(int)));
    if (!index) return nullptr;
    if (checkFirst && VTIsSorted(GetData(), m_iNumItems)) {
        for (int i = 0; i < m_iNumItems; ++i) index[i] = i;
    } else {
        VTSortIndexInts(GetData(), index, m_iNumItems);
    }
    return index;
}

// Renumbers the values in 0..maxValue to 0..k-1, keeping their order. {7, 2, 7, 5} marks 2, 5 and
// 7, numbers them 0, 1, 2, and becomes {2, 0, 2, 1} with highest 2. map keeps, for each old value,
// its new number or -1.
bool VTIntArray::CompactIndices(int maxValue, VTIntArray& map, int* highest) {
    if (m_iNumItems < 1) return false;
    int* d = GetData();
    if (maxValue == -1) {
        maxValue = d[0];
        for (int i = 1; i < m_iNumItems; ++i) {
            if (d[i] > maxValue) maxValue = d[i];
        }
    }
    // Without a non-negative item there is nothing to renumber.
    if (maxValue < 0 || maxValue == INT_MAX) return false;
    if (!map.Alloc(maxValue + 1, -1, true)) {
        return VTAllocError("VTIntArray::CompactIndices()", kSourceFile, 1725);
    }
    int* m = map.GetData();
    for (int v = 0; v <= maxValue; ++v) m[v] = -1;
    // Items outside 0..maxValue have no slot in the map; they stay as they are.
    for (int i = 0; i < m_iNumItems; ++i) {
        if (d[i] >= 0 && d[i] <= maxValue) m[d[i]] = 1;
    }
    int next = 0;
    for (int v = 0; v <= maxValue; ++v) {
        if (m[v] == 1) m[v] = next++;
    }
    for (int i = 0; i < m_iNumItems; ++i) {
        if (d[i] >= 0 && d[i] <= maxValue) d[i] = m[d[i]];
    }
    if (highest) *highest = next - 1;
    return true;
}

int VTIntArray::GetNextFreeValue(int start, bool sorted) const {
    if (m_iNumItems < 1) return start;
    const int* d = GetData();
    if (sorted) {
        // Finds the smallest value from start on that is not held. If start is absent it is the
        // answer. Otherwise the walk up the sorted items raises r past each value that is not
        // above it, so duplicates are harmless. {2, 3, 3, 5} from 2 gives 3, 4, 4, then stops at 5
        // and answers 4.
        int pos = BinarySearch(start);
        if (pos < 0) return start;
        int r = start + 1;
        // An INT_MAX item ends the walk, since r = INT_MAX + 1 would overflow.
        for (int i = pos + 1; i < m_iNumItems && d[i] <= r && d[i] != INT_MAX; ++i) r = d[i] + 1;
        return r;
    }
    int* index = GetSortIndex(true);
    if (!index) {
        // No memory for the permutation: answer by plain searches instead.
        if (Find(start) < 0) return start;
        int r = start + 1;
        while (r != INT_MAX && Find(r) >= 0) ++r;
        return r;
    }
    int r = start;
    // The unsorted case runs the same walk as the sorted one, reading the items in the order of
    // their sort permutation.
    int pos = VTBinarySearchIndexed(d, index, start, 0, m_iNumItems - 1, nullptr);
    if (pos >= 0) {
        r = start + 1;
        for (int i = pos + 1; i < m_iNumItems && d[index[i]] <= r && d[index[i]] != INT_MAX; ++i) {
            r = d[index[i]] + 1;
        }
    }
    VTMemFree(index);
    return r;
}

int* VTIntArray::Detach() {
    // Hands the buffer to the caller and leaves the array empty without freeing anything.
    int* data = GetData();
    m_pData = nullptr;
    m_iNumItems = 0;
    m_iCapacity = 0;
    m_bNotOwned = false;
    return data;
}

void VTIntArray::Attach(int* buffer, int n) {
    // After Free the ownership flag is clear, so the array owns the buffer from now on and frees
    // it with VTMemFree. Capacity and count both become n.
    Free();
    m_pData = buffer;
    m_iNumItems = buffer ? n : 0;
    m_iCapacity = buffer ? n : 0;
}

// ===========================================================================
// VTIntIndexArray and VTSortIndex

bool VTIntIndexArray::BuildIndex() {
    DropIndex();
    // An empty array has no permutation, and that counts as success.
    m_pIndex = GetSortIndex(true);
    if (!m_pIndex) return m_iNumItems < 1;
    m_iIndexCount = m_iNumItems;
    return true;
}

int VTIntIndexArray::Find(int value) {
    // The index is built lazily on first use. It reflects the items as they were then, up to
    // m_iIndexCount, so later changes need BuildIndex again. Without memory for it the search is
    // linear.
    if (!m_pIndex && !BuildIndex()) return VTIntArray::Find(value);
    return FindIfIndexed(value);
}

int VTIntIndexArray::FindIfIndexed(int value) const {
    if (!m_pIndex || m_iIndexCount < 1) return -1;
    int pos = VTBinarySearchIndexed(GetData(), m_pIndex, value, 0, m_iIndexCount - 1, nullptr);
    // The permutation entry converts a position in sorted order back to the item's position in the
    // array.
    return pos < 0 ? -1 : m_pIndex[pos];
}

bool VTSortIndex::Build() {
    VTMemFree(m_pIndex);
    m_pIndex = nullptr;
    m_iIndexCount = 0;
    int count = m_pArray->GetNumItems();
    if (count < 1) return true;
    int capacity = m_pArray->GetCapacity();
    // The permutation is sized to the capacity, but only the counted items are sorted into it.
    m_pIndex = static_cast<int*>(VTMemAlloc(size_t(capacity) * sizeof(int)));
    if (!m_pIndex) return false;
    const int* d = m_pArray->GetData();
    if (VTIsSorted(d, count)) {
        for (int i = 0; i < count; ++i) m_pIndex[i] = i;
    } else {
        VTSortIndexInts(d, m_pIndex, count);
    }
    m_iIndexCount = count;
    return true;
}

int VTSortIndex::Find(int value) {
    // As with VTIntIndexArray, the index is built on first use and falls back to a linear search
    // when it cannot be had.
    if (!m_pIndex && !Build()) return m_pArray->Find(value);
    if (m_iIndexCount < 1) return -1;
    int pos = VTBinarySearchIndexed(m_pArray->GetData(), m_pIndex, value, 0, m_iIndexCount - 1, nullptr);
    return pos < 0 ? -1 : m_pIndex[pos];
}

// ===========================================================================
// VTFloatArray

VTFloatArray& VTFloatArray::operator=(const VTFloatArray& other) {
    if (this != &other) AssignPlain(other, sizeof(float), true);
    return *this;
}

bool VTFloatArray::AddGrow(const VTFloatArray& other) {
    return AddGrowPlain(other.m_pData, other.m_iNumItems, sizeof(float), "VTFloatArray::AddGrow()", 3700);
}

bool VTFloatArray::SetValues(const float* values, int n, int index) {
    return SetValuesWhole(values, n, index, sizeof(float));
}

bool VTFloatArray::SetValuesFromArray(const VTFloatArray& other, int n, int index, int otherStart) {
    return SetValuesFromPlain(other, n, index, otherStart, sizeof(float));
}

int VTFloatArray::FindFuzzy(float x) const {
    const float* d = GetData();
    if (!d) return -1;
    for (int i = 0; i < m_iNumItems; ++i) {
        if (VTFuzzyEqual(d[i], x)) return i;
    }
    return -1;
}

int VTFloatArray::BinarySearch(float x, bool strictOnly, int start, int end, int* insertPos) const {
    if (end == -1) end = m_iNumItems - 1;
    int pos = 0;
    // The exact search runs first. Unless strictOnly is set, a miss then checks the three slots
    // around the insert position with fuzzy equality. A hit there moves insertPos onto the found
    // item.
    int found = VTBinarySearchFloat(GetData(), x, start, end, &pos);
    if (found < 0 && !strictOnly && GetData()) {
        const float* d = GetData();
        for (int i = pos - 1; i <= pos + 1; ++i) {
            if (i >= 0 && i < m_iNumItems && VTFuzzyEqual(d[i], x)) {
                found = i;
                pos = i;
                break;
            }
        }
    }
    if (insertPos) *insertPos = pos;
    return found;
}

VTIndexedFloatRange VTFloatArray::GetRange() const {
    VTIndexedFloatRange range;
    const float* d = GetData();
    // Each item is passed together with its index, so the range can report where its extremes lie.
    for (int i = 0; i < m_iNumItems; ++i) range.Include(d[i], i);
    return range;
}

// Undefined items are skipped. An n of -1 sums from start to the end.
float VTFloatArray::Sum(int start, int n) const {
    n = RestOf(n, m_iNumItems, start);
    const float* d = GetData();
    float sum = 0.0f;
    for (int i = start; i < start + n; ++i) {
        if (!IsUndefinedFloat(d[i])) sum += d[i];
    }
    return sum;
}

void VTFloatArray::Scale(float factor) {
    // A factor of 1 changes nothing, so the loop is skipped. Undefined items stay undefined under
    // any factor.
    if (factor == 1.0f) return;
    float* d = GetData();
    for (int i = 0; i < m_iNumItems; ++i) {
        if (!IsUndefinedFloat(d[i])) d[i] *= factor;
    }
}

bool VTFloatArray::Interpolate(const VTFloatArray& a, const VTFloatArray& b, float t) {
    return InterpolateItems(*this, a, b, [t](float va, float vb, float& out) {
        // t of 0 gives a and t of 1 gives b. With va 2, vb 6 and t 0.25 the result is 3. An
        // undefined side makes the result undefined (FLT_MAX).
        out = (IsUndefinedFloat(va) || IsUndefinedFloat(vb)) ? FLT_MAX : va + (vb - va) * t;
    });
}

int* VTFloatArray::GetSortIndex(bool checkFirst) const {
    // Sized to the capacity like VTSortIndex. Null when there is no storage. The ascending check
    // runs only when checkFirst is set, otherwise the items are always sorted into the
    // permutation.
    if (m_iCapacity < 1) return nullptr;
    int* index = static_cast<int*>(VTMemAlloc(size_t(m_iCapacity) * sizeof(int)));
    if (!index) return nullptr;
    const float* d = GetData();
    bool ascending = checkFirst;
    for (int i = 1; ascending && i < m_iNumItems; ++i) {
        if (d[i - 1] > d[i]) ascending = false;
    }
    if (ascending) {
        for (int i = 0; i < m_iNumItems; ++i) index[i] = i;
    } else {
        VTSortIndexFloats(d, index, m_iNumItems);
    }
    return index;
}

bool VTFloatArray::GetSortIndexArray(VTIntArray& out, bool checkFirst) const {
    if (m_iNumItems < 1) {
        out.Free();
        return true;
    }
    // out's buffer is reused when it already has room. Otherwise it is reallocated, and its old
    // contents are dropped.
    if (out.m_iCapacity < m_iNumItems) {
        if (!out.Alloc(m_iNumItems, out.m_iGrowBy, true)) return false;
    }
    out.m_iNumItems = m_iNumItems;
    const float* d = GetData();
    int* index = out.GetData();
    bool ascending = checkFirst;
    for (int i = 1; ascending && i < m_iNumItems; ++i) {
        if (d[i - 1] > d[i]) ascending = false;
    }
    if (ascending) {
        for (int i = 0; i < m_iNumItems; ++i) index[i] = i;
    } else {
        VTSortIndexFloats(d, index, m_iNumItems);
    }
    return true;
}

// ===========================================================================
// VTDoubleArray

bool VTDoubleArray::SetValuesFromFloatArray(const VTFloatArray& floats, int n, int index, int floatStart) {
    // Each float is widened to a double. The array grows to fit, and its count only grows.
    n = RestOf(n, floats.GetNumItems(), floatStart);
    if (n < 1) return true;
    if (static_cast<long long>(index) + n > INT_MAX) return false;
    if (index + n > m_iCapacity && !Resize(index + n, m_iGrowBy, false)) return false;
    const float* src = floats.GetData() + floatStart;
    double* d = GetData() + index;
    for (int i = 0; i < n; ++i) d[i] = src[i];
    if (index + n > m_iNumItems) m_iNumItems = index + n;
    return true;
}

// ===========================================================================
// VTUbyteArray

bool VTUbyteArray::operator==(const VTUbyteArray& other) const {
    if (m_iNumItems != other.m_iNumItems) return false;
    // Bytes are compared directly, since the item size is one.
    return m_iNumItems == 0 || std::memcmp(m_pData, other.m_pData, size_t(m_iNumItems)) == 0;
}

bool VTUbyteArray::AddGrow(const VTUbyteArray& other) {
    return AddGrowPlain(other.m_pData, other.m_iNumItems, 1, "VTUbyteArray::AddGrow()", 6798);
}

void VTUbyteArray::SetBits(VTubyte mask, int start, int n) {
    n = RestOf(n, m_iNumItems, start);
    VTubyte* d = GetData();
    // ORs the mask into each byte of the range. 0x01 over {0x02, 0x03} gives {0x03, 0x03}. An n of
    // -1 means to the end.
    for (int i = start; i < start + n; ++i) d[i] |= mask;
}

void VTUbyteArray::ClearBits(VTubyte mask, int start, int n) {
    n = RestOf(n, m_iNumItems, start);
    VTubyte* d = GetData();
    // Only the mask's bits are cleared. The other bits of each byte are kept.
    VTubyte keep = VTubyte(~mask);
    for (int i = start; i < start + n; ++i) d[i] &= keep;
}

VTubyte VTUbyteArray::GetBitsOr(int start, int n) const {
    n = RestOf(n, m_iNumItems, start);
    const VTubyte* d = GetData();
    VTubyte bits = 0;
    // Gives the union of the bits set in any byte of the range, and 0 for an empty range.
    for (int i = start; i < start + n; ++i) bits |= d[i];
    return bits;
}

// ===========================================================================
// VTStringArray

VTString* VTStringArray::NewBlock(int n) {
    // Raw memory from VTMemAlloc, so failure is a null result rather than an exception. Each slot
    // is then constructed as an empty string. DeleteBlock destroys exactly n strings before
    // freeing.
    VTString* block = static_cast<VTString*>(VTMemAlloc(size_t(n) * sizeof(VTString)));
    if (!block) return nullptr;
    for (int i = 0; i < n; ++i) new (block + i) VTString();
    return block;
}

void VTStringArray::DeleteBlock(VTString* block, int n) {
    if (!block) return;
    for (int i = 0; i < n; ++i) block[i].~VTString();
    VTMemFree(block);
}

VTStringArray& VTStringArray::operator=(const VTStringArray& other) {
    if (this == &other) return *this;
    // Copies every slot up to the source's capacity, texts past its count included. The grow step
    // stays this array's own.
    if (other.m_iCapacity < 1) {
        Free();
        return *this;
    }
    if (!Alloc(other.m_iCapacity, m_iGrowBy, false)) return *this;
    VTString* d = GetData();
    const VTString* s = other.GetData();
    for (int i = 0; i < other.m_iCapacity; ++i) d[i] = s[i];
    m_iNumItems = other.m_iNumItems;
    return *this;
}

bool VTStringArray::Alloc(int n, int growBy, bool setCount) {
    // As in AllocPlain, a new capacity discards the old texts. The same capacity keeps the block
    // and its texts and only resets the count.
    if (n != m_iCapacity) {
        Free();
        if (n < 1) return false;
        VTString* block = NewBlock(n);
        if (!block) return false;
        m_pData = block;
        m_iCapacity = n;
    }
    m_iGrowBy = growBy;
    m_iNumItems = setCount ? n : 0;
    return true;
}

bool VTStringArray::Resize(int n, int growBy, bool setCount) {
    if (n < 0) n = m_iNumItems;
    if (n == m_iCapacity) {
        if (setCount) m_iNumItems = m_iCapacity;
        return true;
    }
    if (n == 0) {
        Free();
        return true;
    }
    VTString* block = NewBlock(n);
    if (!block) return false;
    VTString* old = GetData();
    int keep = m_iCapacity < n ? m_iCapacity : n;
    // Texts are moved, not copied, into the new block. Only the old block's own strings are
    // destroyed, and only if the array owns it.
    for (int i = 0; i < keep; ++i) block[i] = std::move(old[i]);
    if (!m_bNotOwned) DeleteBlock(old, m_iCapacity);
    m_bNotOwned = false;
    m_pData = block;
    m_iCapacity = n;
    m_iGrowBy = growBy;
    if (m_iNumItems > n) m_iNumItems = n;
    if (setCount) m_iNumItems = n;
    return true;
}

void VTStringArray::Free() {
    if (!m_bNotOwned) DeleteBlock(GetData(), m_iCapacity);
    m_pData = nullptr;
    m_iNumItems = 0;
    m_iCapacity = 0;
    m_bNotOwned = false;
}

bool VTStringArray::SetGrowing(int i, const VTString& text) {
    // Copied first: growing moves the items, and the text may be one of them.
    VTString copy(text);
    if (!GrowForIndex(i)) return false;
    static_cast<VTString*>(m_pData)[i] = std::move(copy);
    if (i >= m_iNumItems) m_iNumItems = i + 1;
    return true;
}

void VTStringArray::Remove(int index, int n) {
    n = RestOf(n, m_iNumItems, index);
    if (n < 1) return;
    VTString* d = GetData();
    // The texts move down without copying; the vacated slots are left empty.
    for (int i = index + n; i < m_iNumItems; ++i) d[i - n] = std::move(d[i]);
    // The vacated tail slots are reset to empty strings, so they hold no leftover text.
    for (int i = m_iNumItems - n; i < m_iNumItems; ++i) d[i] = VTString();
    m_iNumItems -= n;
}

int VTStringArray::Find(const VTString& text, int start, bool strict) const {
    const VTString* d = GetData();
    for (int i = start < 0 ? 0 : start; i < m_iNumItems; ++i) {
        // strict compares bytes. Otherwise the comparison ignores case.
        if (strict ? std::strcmp(d[i].GetStr(), text.GetStr()) == 0 : d[i].CompareNoCase(text, -1) == 0) {
            return i;
        }
    }
    return -1;
}

VTString VTStringArray::Join(const VTString& separator) const {
    VTString result("");
    if (m_iNumItems < 1) return result;
    const VTString* d = GetData();
    // Sums the separators, the item lengths and one more, so the result buffer is reserved once
    // before the appends. "a", "bc", "d" with ", " gives 1 + 2 × 2 + 4 = 9.
    long long total = 1 + static_cast<long long>(separator.GetLength()) * (m_iNumItems - 1);
    for (int i = 0; i < m_iNumItems; ++i) total += d[i].GetLength();
    // A text longer than a string can hold leaves the string empty, as a
    // string whose buffer cannot be had.
    if (total > INT_MAX) return VTString();
    result.SetBufferSize(static_cast<int>(total));
    for (int i = 0; i < m_iNumItems; ++i) {
        if (i > 0) result += separator;
        result += d[i];
    }
    return result;
}

bool VTStringArray::SetFromString(const VTString& text, const VTString& separators, bool trim, bool keepBlank) {
    // Copies of both: either may be an item of this array, which growing moves.
    VTString source(text);
    const VTString separator(separators);
    // Tokens are appended after the existing items. The loop ends on a blank token with no
    // separator after it. A blank token is tested before trimming and dropped unless keepBlank is
    // set.
    for (;;) {
        bool found = false;
        VTString token = source.GetNextToken(separator, &found);
        bool blank = token.IsBlank();
        if (blank && !found) break;
        if (trim) token.Trim(false);
        if (blank && !keepBlank) continue;
        if (!Set(m_iNumItems, token)) return false;
    }
    return true;
}

bool VTStringArray::IsSorted() const {
    const VTString* d = GetData();
    for (int i = 1; i < m_iNumItems; ++i) {
        // The order is that of the strings' > operator, the same one VTSortStrings is expected to
        // produce.
        if (d[i - 1] > d[i]) return false;
    }
    return true;
}

void VTStringArray::Sort(bool checkFirst) {
    if (m_iNumItems < 2) return;
    if (checkFirst && IsSorted()) return;
    VTSortStrings(GetData(), m_iNumItems);
}

int* VTStringArray::GetSortIndex(bool checkFirst) const {
    if (m_iCapacity < 1) return nullptr;
    int* index = static_cast<int*>(VTMemAlloc(size_t(m_iCapacity) * sizeof(int)));
    if (!index) return nullptr;
    if (checkFirst && IsSorted()) {
        for (int i = 0; i < m_iNumItems; ++i) index[i] = i;
    } else {
        VTSortIndexStrings(GetData(), index, m_iNumItems);
    }
    return index;
}

// ===========================================================================
// VTVectorArray

static_assert(sizeof(VTVector) == 3 * sizeof(float), "vector arrays copy x, y, z triples as blocks");

// Set at index 0 grows the empty array to hold the one vector.
VTVectorArray::VTVectorArray(const VTVector& v) { Set(0, v); }

bool VTVectorArray::AddGrow(const VTVectorArray& other) {
    return AddGrowPlain(other.m_pData, other.m_iNumItems, sizeof(VTVector), "VTVectorArray::AddGrow()", 9532);
}

// n counts vectors, so xyz must hold 3 × n floats.
bool VTVectorArray::AddGrow(const float* xyz, int n) {
    return AddGrowPlain(xyz, n, sizeof(VTVector), "VTVectorArray::AddGrow()", 9561);
}

bool VTVectorArray::SetValues(const VTVector* values, int n, int index) {
    return SetValuesWhole(values, n, index, sizeof(VTVector));
}

bool VTVectorArray::SetValuesFromFloats(const float* xyz, int n, int index) {
    // Unlike SetValues, this never takes the whole-array fast path. It always goes through the
    // range check and grows as needed.
    return SetValuesPlain(xyz, n, index, sizeof(VTVector));
}

bool VTVectorArray::SetValuesFrom(const VTVectorArray& other, int n, int index, int otherStart) {
    return SetValuesFromPlain(other, n, index, otherStart, sizeof(VTVector));
}

int VTVectorArray::Find(const VTVector& v, bool strict, int start) const {
    const VTVector* d = GetData();
    for (int i = start < 0 ? 0 : start; i < m_iNumItems; ++i) {
        // strict compares the components exactly. Otherwise VTVector::IsEqual decides.
        if (strict ? (d[i].x == v.x && d[i].y == v.y && d[i].z == v.z) : d[i].IsEqual(v)) return i;
    }
    return -1;
}

int VTVectorArray::FindUndefined(int start) const {
    const VTVector* d = GetData();
    for (int i = start < 0 ? 0 : start; i < m_iNumItems; ++i) {
        if (d[i].IsUndefined()) return i;
    }
    return -1;
}

void VTVectorArray::Translate(float dx, float dy, float dz) {
    VTVector* d = GetData();
    for (int i = 0; i < m_iNumItems; ++i) {
        // Undefined points are left undefined rather than shifted.
        if (d[i].IsUndefined()) continue;
        d[i].x += dx;
        d[i].y += dy;
        d[i].z += dz;
    }
}

void VTVectorArray::Transform(const VTMatrix4& matrix, int start, int n) {
    // Any n below 1 (not only -1) means from start to the end.
    if (n < 1) n = m_iNumItems - start;
    VTVector* d = GetData();
    for (int i = start; i < start + n; ++i) d[i].Transform(matrix);
}

void VTVectorArray::TransformDirections(const VTMatrix4& matrix, int start, int n) {
    if (n < 1) n = m_iNumItems - start;
    VTVector* d = GetData();
    for (int i = start; i < start + n; ++i) d[i].TransformDirection(matrix);
}

bool VTVectorArray::Interpolate(const VTVectorArray& a, const VTVectorArray& b, float t) {
    // The same rule as for floats, applied to each component. An undefined end makes all three
    // components FLT_MAX.
    return InterpolateItems(*this, a, b, [t](VTVector va, VTVector vb, VTVector& out) {
        if (va.IsUndefined() || vb.IsUndefined()) {
            out.x = out.y = out.z = FLT_MAX;
        } else {
            out.x = va.x + (vb.x - va.x) * t;
            out.y = va.y + (vb.y - va.y) * t;
            out.z = va.z + (vb.z - va.z) * t;
        }
    });
}

// ===========================================================================
// VTResultIDArray

VTResultIDArray& VTResultIDArray::operator=(const VTResultIDArray& other) {
    if (this != &other) {
        m_resultIDs = other.m_resultIDs;
        m_sectionIDs = other.m_sectionIDs;
        // A failed copy of one side must not leave the sides with different counts.
        if (m_resultIDs.GetNumItems() != m_sectionIDs.GetNumItems()) Free();
    }
    return *this;
}

bool VTResultIDArray::Reserve(int n) {
    // Only grows capacity, never counts. If the second array fails to grow, the first keeps its
    // larger capacity.
    for (VTIntArray* ids : {&m_resultIDs, &m_sectionIDs})
        if (n > ids->GetCapacity() && !ids->Resize(n, ids->GetGrowBy())) return false;
    return true;
}

bool VTResultIDArray::Add(const VTResultID& pair) {
    int n = m_resultIDs.GetNumItems();
    if (!m_resultIDs.Set(n, pair.resultID)) return false;
    // If the section ID cannot be stored, the result ID just added is dropped, so both arrays keep
    // one count.
    if (!m_sectionIDs.Set(n, pair.sectionID)) {
        m_resultIDs.m_iNumItems = n;
        return false;
    }
    return true;
}

bool VTResultIDArray::AddUnique(const VTResultID& pair, bool* added) {
    if (added) *added = false;
    if (Find(pair) >= 0) return true;
    if (!Add(pair)) return false;
    if (added) *added = true;
    return true;
}

bool VTResultIDArray::Merge(const VTResultIDArray& other, bool* anyAdded) {
    // Pairs already present are skipped. anyAdded is only ever set to true, so the caller
    // initialises it. On a failure the pairs merged so far stay.
    int n = other.GetNumItems();
    for (int i = 0; i < n; ++i) {
        bool added = false;
        if (!AddUnique(other.Get(i), &added)) return false;
        if (added && anyAdded) *anyAdded = true;
    }
    return true;
}

int VTResultIDArray::Find(const VTResultID& pair, int start) const {
    const int* r = m_resultIDs.GetData();
    const int* s = m_sectionIDs.GetData();
    int n = GetNumItems();
    for (int i = start < 0 ? 0 : start; i < n; ++i) {
        if (r[i] == pair.resultID && s[i] == pair.sectionID) return i;
    }
    return -1;
}

void VTResultIDArray::Remove(int index, int n) {
    // Both sides use the same range, which keeps the pairs aligned.
    m_resultIDs.RemovePlain(index, n, sizeof(int));
    m_sectionIDs.RemovePlain(index, n, sizeof(int));
}

void VTResultIDArray::RemoveUndefined() {
    int* r = m_resultIDs.GetData();
    int* s = m_sectionIDs.GetData();
    int n = GetNumItems();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // A pair whose result ID is negative counts as undefined and is dropped. The kept pairs
        // stay in order.
        if (r[i] < 0) continue;
        r[kept] = r[i];
        s[kept] = s[i];
        ++kept;
    }
    SetCount(kept);
}

bool VTResultIDArray::IsSorted() const {
    const int* r = m_resultIDs.GetData();
    const int* s = m_sectionIDs.GetData();
    int n = GetNumItems();
    for (int i = 1; i < n; ++i) {
        // Pairs order by result ID, then by section ID within equal result IDs.
        if (r[i - 1] > r[i] || (r[i - 1] == r[i] && s[i - 1] > s[i])) return false;
    }
    return true;
}

bool VTResultIDArray::Sort(bool checkFirst) {
    int n = GetNumItems();
    if (n < 2) return true;
    if (checkFirst && IsSorted()) return true;
    // The result IDs' permutation reorders both sides together. A null permutation (no memory)
    // fails with the pairs unchanged.
    if (!VTArray::PermutePair(m_resultIDs, m_sectionIDs, m_resultIDs.GetSortIndex(false))) return false;
    // Within a run of equal result IDs, order the section IDs ascending.
    int* rd = m_resultIDs.GetData();
    int* sd = m_sectionIDs.GetData();
    bool swapped = true;
    // Equal result IDs can leave their section IDs in any order after the first sort. Repeated
    // neighbour swaps within such runs fix that. Only section IDs need swapping, since their
    // result IDs are equal.
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (rd[i] == rd[i + 1] && sd[i] > sd[i + 1]) {
                std::swap(sd[i], sd[i + 1]);
                swapped = true;
            }
        }
    }
    return true;
}

// ===========================================================================
// VTIntStringArrayPair

bool VTIntStringArrayPair::Add(int id, const VTString& text) {
    int n = m_ids.GetNumItems();
    if (!m_ids.Add(id)) return false;
    // If the text cannot be stored, the id just added is dropped again.
    if (!m_texts.Set(n, text)) {
        // Keep both sides the same length.
        m_ids.m_iNumItems = n;
        return false;
    }
    return true;
}

void VTIntStringArrayPair::Remove(int index, int n) {
    m_ids.RemovePlain(index, n, sizeof(int));
    m_texts.Remove(index, n);
}

bool VTIntStringArrayPair::SortByText(bool checkFirst) {
    int n = m_ids.GetNumItems();
    if (n < 1) return true;
    if (checkFirst && m_texts.IsSorted()) return true;
    // The text order's permutation reorders the ids with their texts, so each id stays paired with
    // its text.
    return VTArray::PermutePair(m_ids, m_texts, m_texts.GetSortIndex(false));
}
