// Sorting, searching and the block-allocated chained hash of the engine.
//
// The engine sorts its own arrays: a quicksort for plain int arrays, sorter
// classes that sort ints, floats, vectors or strings in place or through an
// index permutation, binary searches that also report where a missing value
// would go, and a hash of int values whose entries come from large blocks.
// All routines work on caller-owned memory; only the hash allocates.
#pragma once

#include <utility>

#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOVector.h"

// ---------------------------------------------------------------------------
// Plain int routines (ranges are inclusive)

// Sorts values[0 .. count-1] ascending in place (not stable).
void VTSortInts(int* values, int count);
// No value greater than its successor; true for count < 2.
bool VTIsSorted(const int* values, int count);
// Searches key in the ascending values[lo .. hi]. Returns its position or -1;
// insertPos (when not null) receives the position where inserting key keeps
// the range sorted. A null array gives -1 with insertPos 0.
int VTBinarySearch(const int* values, int key, int lo, int hi, int* insertPos);
// The same over values[index[lo]] .. values[index[hi]]; the result and
// insertPos are positions in index. A null array gives -1, insertPos untouched.
int VTBinarySearchIndexed(const int* values, const int* index, int key, int lo, int hi, int* insertPos);
// Index of the n-th occurrence (n from 1) of key, or -1.
int VTFindNth(const int* values, int count, int key, int n);
int VTFindNthChar(const char* chars, int length, char ch, int n);

// As VTBinarySearch on floats (exact match, no tolerance).
int VTBinarySearchFloat(const float* values, float key, int lo, int hi, int* insertPos);

// ---------------------------------------------------------------------------
// Sorters

// Sorts data[] in place, or (when index is set) the permutation index[] of
// values[]. Up to 32 items are sorted by insertion and keep equal items in
// their input order; larger sorts are quicksorts that do not.
template <class T>
class VTSorterTemplate {
public:
    virtual bool IsGreater(const T& a, const T& b) const = 0;
    virtual bool IsLess(const T& a, const T& b) const = 0;

    T* data = nullptr;     // sorted in place when index is null
    T* values = nullptr;   // looked up through index
    int* index = nullptr;  // the permutation being sorted, or null
    int order[3] = {0, 1, 2};

protected:
    VTSorterTemplate() = default;
    ~VTSorterTemplate() = default;

    // The sort itself, written against the concrete sorter so that its
    // comparisons are called directly in the inner loops.
    template <class Sorter>
    static void SortImpl(Sorter& s, int count) {
        if (count < 2) return;
        const int hi = count - 1;
        if (hi >= 32) {
            int p = Partition(s, 0, hi);
            if (p > 0) QuickSort(s, 0, p);
            if (p + 1 < hi) QuickSort(s, p + 1, hi);
        } else {
            InsertionSort(s, 0, hi);
        }
    }

private:
    const T& Item(int k) const { return index ? values[index[k]] : data[k]; }

    void Swap(int a, int b) {
        if (index) {
            int t = index[a];
            index[a] = index[b];
            index[b] = t;
        } else {
            T t(std::move(data[a]));
            data[a] = std::move(data[b]);
            data[b] = std::move(t);
        }
    }

    template <class Sorter>
    static int Partition(Sorter& s, int lo, int hi) {
        const T pivot(s.Item((lo + hi) / 2));
        int i = hi + 1, j = lo - 1;
        for (;;) {
            do {
                --i;
            } while (s.Sorter::IsGreater(s.Item(i), pivot));
            do {
                ++j;
            } while (s.Sorter::IsLess(s.Item(j), pivot));
            if (j >= i) return i;
            s.Swap(i, j);
        }
    }

    template <class Sorter>
    static void QuickSort(Sorter& s, int lo, int hi) {
        while (lo < hi) {
            if (hi - lo < 32) {
                InsertionSort(s, lo, hi);
                return;
            }
            int p = Partition(s, lo, hi);
            if (lo < p) QuickSort(s, lo, p);
            lo = p + 1;
        }
    }

    template <class Sorter>
    static void InsertionSort(Sorter& s, int lo, int hi) {
        if (s.index) {
            for (int k = lo + 1; k <= hi; ++k) {
                const int held = s.index[k];
                int g = k;
                while (g > lo && s.Sorter::IsGreater(s.values[s.index[g - 1]], s.values[held])) {
                    s.index[g] = s.index[g - 1];
                    --g;
                }
                s.index[g] = held;
            }
        } else {
            for (int k = lo + 1; k <= hi; ++k) {
                T held(std::move(s.data[k]));
                int g = k;
                while (g > lo && s.Sorter::IsGreater(s.data[g - 1], held)) {
                    s.data[g] = std::move(s.data[g - 1]);
                    --g;
                }
                s.data[g] = std::move(held);
            }
        }
    }
};

class VTSorterInt final : public VTSorterTemplate<int> {
public:
    bool IsGreater(const int& a, const int& b) const override { return a > b; }
    bool IsLess(const int& a, const int& b) const override { return a < b; }
    void Sort(int count) { SortImpl(*this, count); }
};

// A NaN compares false both ways.
class VTSorterFloat final : public VTSorterTemplate<float> {
public:
    bool IsGreater(const float& a, const float& b) const override { return a > b; }
    bool IsLess(const float& a, const float& b) const override { return a < b; }
    void Sort(int count) { SortImpl(*this, count); }
};

// Lexicographic over the components in the sorter's order, without tolerance.
class VTSorterVector final : public VTSorterTemplate<VTVector> {
public:
    bool IsGreater(const VTVector& a, const VTVector& b) const override { return IsLess(b, a); }
    bool IsLess(const VTVector& a, const VTVector& b) const override {
        for (int k = 0; k < 3; ++k) {
            const int c = order[k];
            if (a[c] != b[c]) return a[c] < b[c];
        }
        return false;
    }
    void Sort(int count) { SortImpl(*this, count); }
};

// Byte-wise, case-sensitive; empty strings first.
class VTSorterString final : public VTSorterTemplate<VTString> {
public:
    bool IsGreater(const VTString& a, const VTString& b) const override { return a > b; }
    bool IsLess(const VTString& a, const VTString& b) const override { return a < b; }
    void Sort(int count) { SortImpl(*this, count); }
};

// Sort drivers: fill index with 0 .. count-1 and sort it so that
// values[index[0]] <= values[index[1]] <= ...; the values stay in place.
void VTSortIndexInts(const int* values, int* index, int count);
// Floats of any count keep equal values in input order (a radix sort on the
// float bits above 32 values; the quicksort only when its scratch memory of
// 16 bytes per value cannot be had). -0 equals +0. Above 32 values NaNs go
// after +infinity (before -infinity when negative); otherwise they stay
// where the comparisons leave them.
void VTSortIndexFloats(const float* values, int* index, int count);
// order: the component compared first, second and third (e.g. 2, 0, 1: z, x, y).
void VTSortIndexVectors(const VTVector* values, int* index, int count, const int order[3]);
void VTSortIndexStrings(const VTString* values, int* index, int count);
// Reorders the strings themselves.
void VTSortStrings(VTString* strings, int count);

// ---------------------------------------------------------------------------
// VTHash: chains of int values in caller-chosen buckets. Entries come from
// blocks of blockSize entries, handed out in order; entry addresses stay valid
// until Clear. The table does not hash: the caller picks the bucket of each
// value and walks the chain from GetBucket(b) along next.

struct VTHashEntry {
    int value;
    VTHashEntry* next;
};

class VTHash {
public:
    VTHash();
    ~VTHash();
    VTHash(const VTHash&) = delete;
    VTHash& operator=(const VTHash&) = delete;

    // Starts over with numBuckets buckets and entries for numItems values
    // allocated in advance (none when numItems < 1). Further entries are
    // allocated as needed. False (ALLOC ERROR, empty table) on failure.
    bool Init(int numItems, int numBuckets);
    // Puts value at the head of the bucket's chain. False for a bucket out of
    // range and when no entry can be allocated; the table is then left as it
    // was.
    bool Insert(int bucket, int value);
    void Clear();

    VTHashEntry* GetBucket(int bucket) const { return m_ppBuckets[bucket]; }
    int GetNumBuckets() const { return m_iNumBuckets; }
    int GetNumUsed() const { return m_iUsed; }
    int GetNumItems() const { return m_iNumItems; }
    int GetBlockSize() const { return m_iBlockSize; }
    int GetNumBlocks() const { return m_blocks.GetNumItems(true); }

private:
    static VTHashEntry* NewBlock(int capacity);

    VTHashEntry** m_ppBuckets;
    VTOArray<VTHashEntry*> m_blocks;
    int m_iBlockSize;
    int m_iUsed;
    int m_iNumBuckets;
    int m_iNumItems;
    int m_iCurrentBlock;       // block that hands out the next entry, -1 before the first
    int m_iCurrentUsed;        // entries used in that block
    int m_iLastBlockCapacity;  // capacity of the last block (Init sizes it to the remainder)
};
