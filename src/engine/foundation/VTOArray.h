// Typed value arrays of the engine: growable arrays of plain values on one
// abstract base. They never throw; an allocation failure makes an operation
// return false (or -1, or null) and the appending operations also log an
// ALLOC ERROR. Positions passed in are trusted (callers keep them within
// 0..count), so the accessors are plain inline reads and writes.
//
// Buffers are allocated with VTMemAlloc. Buffers handed out (Detach, the
// sort permutations of GetSortIndex) are released by the caller with
// VTMemFree; a buffer given to Attach must come from VTMemAlloc.
#pragma once

#include <climits>
#include <cstring>

#include "VTOAlloc.h"
#include "VTODefs.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTSortIndex;

class VTArray {
public:
    VTArray() {}
    virtual ~VTArray() {}

    // Makes the capacity precisely n; the contents are kept only when n is
    // already the capacity. False when the buffer cannot be had (the array is
    // then empty) and when n < 1 differs from the capacity.
    virtual bool Alloc(int n, int growBy = -1, bool setCount = false) = 0;
    // Reallocates to precisely n items keeping the contents (n < 0: the
    // count; 0 frees). On failure nothing changes.
    virtual bool Resize(int n, int growBy = -1, bool setCount = false) = 0;
    // Releases the buffer (unless it belongs to someone else).
    virtual void Free() = 0;

    int GetNumItems() const { return m_iNumItems; }
    // Drops the items from n on (the buffer stays); nothing for n outside
    // 0..count.
    void Truncate(int n) {
        if (n >= 0 && n < m_iNumItems) m_iNumItems = n;
    }
    int GetCapacity() const { return m_iCapacity; }
    int GetGrowBy() const { return m_iGrowBy; }

protected:
    // Growth step in items: growBy, or for a negative growBy an eighth of the
    // capacity limited to 4..1024; never below one item.
    int GetGrowStep() const {
        int step = m_iGrowBy;
        if (step < 0) {
            step = m_iCapacity / 8;
            if (step < 4) step = 4;
            if (step > 1024) step = 1024;
        }
        return step < 1 ? 1 : step;
    }

    // Storage of the plain-data members (bitwise copyable items).
    bool AllocPlain(int n, int growBy, bool setCount, size_t itemSize);
    bool ResizePlain(int n, int growBy, bool setCount, size_t itemSize);
    void FreePlain();
    // Makes room for items 0..n-1 by the growth rule (Resize to n - 1 + step)
    // when n exceeds the capacity.
    bool GrowToHold(int n) { return n <= m_iCapacity || GrowForIndex(n - 1); }
    // Makes room for item i by the growth rule (Resize to i + step) when i
    // lies beyond the capacity. The step stops at the largest int; false when
    // growing fails or i + 1 items cannot be counted in an int.
    bool GrowForIndex(int i) {
        if (i < m_iCapacity) return true;
        if (i == INT_MAX) return false;
        const long long wanted = static_cast<long long>(i) + GetGrowStep();
        return Resize(wanted > INT_MAX ? INT_MAX : static_cast<int>(wanted), m_iGrowBy, false);
    }
    // The capacity wanted for count + n items under the growth rule; -1 when
    // count + n items cannot be counted in an int.
    int GrowTarget(int n) const {
        const long long needed = static_cast<long long>(m_iNumItems) + n;
        if (needed > INT_MAX) return -1;
        if (needed <= m_iCapacity) return m_iCapacity;
        const long long wanted = needed + GetGrowStep();
        return wanted > INT_MAX ? INT_MAX : static_cast<int>(wanted);
    }
    // Exchanges the whole storage state with another array of the same type.
    void SwapStorage(VTArray& other);
    // Copies another array of the same plain type (operator= rule).
    void AssignPlain(const VTArray& other, size_t itemSize, bool copyGrowBy);
    // Copies n items from a buffer to position index, growing to index + n.
    bool SetValuesPlain(const void* buffer, int n, int index, size_t itemSize);
    // SetValuesPlain, or one block copy when the n items replace the whole array.
    bool SetValuesWhole(const void* buffer, int n, int index, size_t itemSize);
    // SetValuesWhole from another array of the same type (n = -1: the rest).
    bool SetValuesFromPlain(const VTArray& other, int n, int index, int otherStart, size_t itemSize);
    // Stores item i, growing first by the growth rule when i lies beyond the
    // capacity; the count becomes at least i + 1. The value is a copy taken
    // before growing.
    template <class T>
    bool SetPlain(int i, T value) {
        if (!GrowForIndex(i)) return false;
        static_cast<T*>(m_pData)[i] = value;
        if (i >= m_iNumItems) m_iNumItems = i + 1;
        return true;
    }
    // Writes value into every allocated slot; the count stays.
    template <class T>
    void SetAllPlain(const T& value) {
        T* d = static_cast<T*>(m_pData);
        for (int i = 0; i < m_iCapacity; ++i) d[i] = value;
    }
    // Copies n items to position index after growing to `capacity` items
    // when that is more than the capacity; the items may lie in this array.
    bool CopyInPlain(const void* buffer, int n, int index, int capacity, size_t itemSize);
    // Appends all items of another array, growing first; logs on failure.
    bool AddGrowPlain(const void* buffer, int n, size_t itemSize, const char* function, int line);
    void RemovePlain(int index, int n, size_t itemSize);
    // Puts the items of two parallel arrays of equal count in the order of a
    // permutation (a new buffer, freed here): buffers of the same capacities
    // are filled and replace the old ones. False, with the arrays unchanged,
    // when the permutation or a buffer could not be had.
    template <class A, class B>
    static bool PermutePair(A& a, B& b, int* index);

    int m_iNumItems = 0;
    int m_iCapacity = 0;
    int m_iGrowBy = -1;
    bool m_bNotOwned = false;
    void* m_pData = nullptr;

    friend class VTResultIDArray;
    friend class VTIntStringArrayPair;
};

// ---------------------------------------------------------------------------

class VTIntArray : public VTArray {
public:
    VTIntArray() {}
    // One to eight values; trailing arguments of 2147483647 mean "no value".
    explicit VTIntArray(int a, int b = INT_MAX, int c = INT_MAX, int d = INT_MAX, int e = INT_MAX,
                        int f = INT_MAX, int g = INT_MAX, int h = INT_MAX);
    VTIntArray(const VTIntArray& other) { *this = other; }
    ~VTIntArray() override { FreePlain(); }
    VTIntArray& operator=(const VTIntArray& other);
    bool operator==(const VTIntArray& other) const;
    bool operator!=(const VTIntArray& other) const { return !(*this == other); }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(int));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(int));
    }
    void Free() override { FreePlain(); }

    int* GetData() { return static_cast<int*>(m_pData); }
    const int* GetData() const { return static_cast<const int*>(m_pData); }
    int& operator[](int i) { return static_cast<int*>(m_pData)[i]; }
    int operator[](int i) const { return static_cast<const int*>(m_pData)[i]; }

    bool Set(int i, int value) { return SetPlain<int>(i, value); }
    bool Add(int value) { return Set(m_iNumItems, value); }
    bool AddGrow(const VTIntArray& other);
    bool Insert(int i, int value);
    void SetAll(int value) { SetAllPlain(value); }
    bool SetValues(const int* values, int n, int index = 0);
    bool SetValuesFromArray(const VTIntArray& other, int n = -1, int index = 0, int otherStart = 0);

    int Find(int value, int start = 0, bool forward = true) const;
    int BinarySearch(int value, int start = 0, int end = -1, int* insertPos = nullptr) const;
    bool AddUnique(int value, bool* added = nullptr);
    bool InsertSorted(int value, bool* added = nullptr, int* pos = nullptr);
    bool InsertSortedAlways(int value);
    bool RemoveValue(int value);
    void Remove(int index, int n = 1) { RemovePlain(index, n, sizeof(int)); }
    bool RemoveValues(const VTIntArray& other);
    // Removes every item found among values[0..n-1]; always true.
    bool RemoveValues(const int* values, int n);
    bool KeepValuesIn(const VTIntArray& other);
    void AddToAll(int delta);
    void Swap(int i, int j) {
        int* d = static_cast<int*>(m_pData);
        int t = d[i];
        d[i] = d[j];
        d[j] = t;
    }
    void Reverse(int start = 0, int end = -1);
    bool SetSequence(int n, int first = 0);

    void Sort(bool checkFirst = true);
    // New buffer of count entries (VTMemFree), null when empty or out of memory.
    int* GetSortIndex(bool checkFirst = true) const;
    bool CompactIndices(int maxValue, VTIntArray& map, int* highest);
    int GetNextFreeValue(int start, bool sorted) const;

    // Exchanges the whole storage (items, capacity, buffer) with the other array.
    void SwapContents(VTIntArray& other) { SwapStorage(other); }
    // Hands the buffer to the caller (VTMemFree); the array is left empty.
    int* Detach();
    // Takes ownership of a VTMemAlloc buffer of n items.
    void Attach(int* buffer, int n);
    // Appends without a capacity check: the caller guarantees room.
    void AppendNoGrow(const VTIntArray& other) { AppendNoGrow(other.GetData(), other.m_iNumItems); }
    void AppendNoGrow(const int* values, int n) {
        if (n > 0) std::memcpy(static_cast<int*>(m_pData) + m_iNumItems, values, size_t(n) * sizeof(int));
        if (n > 0) m_iNumItems += n;
    }

    friend class VTFloatArray;
};

// An int array with a cached ascending permutation for value lookups. The
// permutation is dropped when the buffer is reallocated or freed; after
// changing values in place the owner calls BuildIndex again.
class VTIntIndexArray : public VTIntArray {
public:
    VTIntIndexArray() {}
    VTIntIndexArray(const VTIntIndexArray&) = delete;
    VTIntIndexArray& operator=(const VTIntIndexArray&) = delete;
    ~VTIntIndexArray() override { DropIndex(); }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        DropIndex();
        return VTIntArray::Alloc(n, growBy, setCount);
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        DropIndex();
        return VTIntArray::Resize(n, growBy, setCount);
    }
    void Free() override {
        DropIndex();
        VTIntArray::Free();
    }

    bool BuildIndex();
    // Position of the value in the array, or -1; builds the permutation first
    // when there is none.
    int Find(int value);
    // As Find, but -1 when no permutation is cached.
    int FindIfIndexed(int value) const;

private:
    void DropIndex() {
        VTMemFree(m_pIndex);
        m_pIndex = nullptr;
        m_iIndexCount = 0;
    }
    int* m_pIndex = nullptr;
    int m_iIndexCount = 0;  // entries of m_pIndex (the count when it was built)
};

// Lookup of values in an unsorted int array through a lazily built
// ascending permutation. Refers to the array without owning it.
class VTSortIndex {
public:
    explicit VTSortIndex(const VTIntArray& array) : m_pArray(&array) {}
    VTSortIndex(const VTSortIndex&) = delete;
    VTSortIndex& operator=(const VTSortIndex&) = delete;
    ~VTSortIndex() { VTMemFree(m_pIndex); }

    bool Build();
    int Find(int value);

private:
    const VTIntArray* m_pArray;
    int* m_pIndex = nullptr;
    int m_iIndexCount = 0;
};

// ---------------------------------------------------------------------------

class VTFloatArray : public VTArray {
public:
    VTFloatArray() {}
    VTFloatArray(const VTFloatArray& other) { *this = other; }
    ~VTFloatArray() override { FreePlain(); }
    VTFloatArray& operator=(const VTFloatArray& other);

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(float));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(float));
    }
    void Free() override { FreePlain(); }

    float* GetData() { return static_cast<float*>(m_pData); }
    const float* GetData() const { return static_cast<const float*>(m_pData); }
    float& operator[](int i) { return static_cast<float*>(m_pData)[i]; }
    float operator[](int i) const { return static_cast<const float*>(m_pData)[i]; }

    bool Set(int i, float value) { return SetPlain<float>(i, value); }
    bool AddGrow(const VTFloatArray& other);
    void SetAll(float value) { SetAllPlain(value); }
    bool SetValues(const float* values, int n, int index = 0);
    bool SetValuesFromArray(const VTFloatArray& other, int n = -1, int index = 0, int otherStart = 0);
    void Remove(int index, int n = 1) { RemovePlain(index, n, sizeof(float)); }

    int FindFuzzy(float x) const;
    int BinarySearch(float x, bool strictOnly = true, int start = 0, int end = -1, int* insertPos = nullptr) const;
    VTIndexedFloatRange GetRange() const;
    float Sum(int start = 0, int n = -1) const;
    void Scale(float factor);
    bool Interpolate(const VTFloatArray& a, const VTFloatArray& b, float t);
    // New buffer of capacity entries (VTMemFree); null when the capacity is 0.
    int* GetSortIndex(bool checkFirst = true) const;
    bool GetSortIndexArray(VTIntArray& out, bool checkFirst = true) const;
};

// ---------------------------------------------------------------------------

class VTDoubleArray : public VTArray {
public:
    VTDoubleArray() {}
    VTDoubleArray(const VTDoubleArray& other) { *this = other; }
    ~VTDoubleArray() override { FreePlain(); }
    VTDoubleArray& operator=(const VTDoubleArray& other) {
        if (this != &other) AssignPlain(other, sizeof(double), true);
        return *this;
    }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(double));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(double));
    }
    void Free() override { FreePlain(); }

    double* GetData() { return static_cast<double*>(m_pData); }
    const double* GetData() const { return static_cast<const double*>(m_pData); }
    double& operator[](int i) { return static_cast<double*>(m_pData)[i]; }
    double operator[](int i) const { return static_cast<const double*>(m_pData)[i]; }

    bool Set(int i, double value) { return SetPlain<double>(i, value); }
    // Copies n floats of `floats` from floatStart (n = -1: the rest), widened,
    // to position index, growing as needed.
    bool SetValuesFromFloatArray(const VTFloatArray& floats, int n = -1, int index = 0, int floatStart = 0);
};

// ---------------------------------------------------------------------------

class VTUshortArray : public VTArray {
public:
    VTUshortArray() {}
    VTUshortArray(const VTUshortArray&) = delete;
    VTUshortArray& operator=(const VTUshortArray&) = delete;
    ~VTUshortArray() override { FreePlain(); }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(VTushort));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(VTushort));
    }
    void Free() override { FreePlain(); }

    VTushort* GetData() { return static_cast<VTushort*>(m_pData); }
    const VTushort* GetData() const { return static_cast<const VTushort*>(m_pData); }
    VTushort& operator[](int i) { return static_cast<VTushort*>(m_pData)[i]; }
    VTushort operator[](int i) const { return static_cast<const VTushort*>(m_pData)[i]; }

    bool Set(int i, VTushort value) { return SetPlain<VTushort>(i, value); }
};

// ---------------------------------------------------------------------------

class VTUbyteArray : public VTArray {
public:
    VTUbyteArray() {}
    VTUbyteArray(const VTUbyteArray& other) { *this = other; }
    ~VTUbyteArray() override { FreePlain(); }
    VTUbyteArray& operator=(const VTUbyteArray& other) {
        if (this != &other) AssignPlain(other, 1, true);
        return *this;
    }
    bool operator==(const VTUbyteArray& other) const;
    bool operator!=(const VTUbyteArray& other) const { return !(*this == other); }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, 1);
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, 1);
    }
    void Free() override { FreePlain(); }

    VTubyte* GetData() { return static_cast<VTubyte*>(m_pData); }
    const VTubyte* GetData() const { return static_cast<const VTubyte*>(m_pData); }
    VTubyte& operator[](int i) { return static_cast<VTubyte*>(m_pData)[i]; }
    VTubyte operator[](int i) const { return static_cast<const VTubyte*>(m_pData)[i]; }

    bool Set(int i, VTubyte value) { return SetPlain<VTubyte>(i, value); }
    bool Add(VTubyte value) { return Set(m_iNumItems, value); }
    bool AddGrow(const VTUbyteArray& other);
    void SetAll(VTubyte value) {
        if (m_iCapacity > 0) std::memset(m_pData, value, size_t(m_iCapacity));
    }
    bool SetValues(const VTubyte* values, int n, int index = 0) { return SetValuesPlain(values, n, index, 1); }

    // Bit operations on the range start..start+n-1 (n < 0: to the end).
    void SetBits(VTubyte mask, int start = 0, int n = -1);
    void ClearBits(VTubyte mask, int start = 0, int n = -1);
    VTubyte GetBitsOr(int start = 0, int n = -1) const;
};

// ---------------------------------------------------------------------------

// Engine strings; items are constructed empty when allocated and destroyed
// when released, and copied one by one.
class VTStringArray : public VTArray {
public:
    VTStringArray() {}
    VTStringArray(const VTStringArray& other) { *this = other; }
    ~VTStringArray() override { Free(); }
    VTStringArray& operator=(const VTStringArray& other);

    bool Alloc(int n, int growBy = -1, bool setCount = false) override;
    bool Resize(int n, int growBy = -1, bool setCount = false) override;
    void Free() override;

    VTString* GetData() { return static_cast<VTString*>(m_pData); }
    const VTString* GetData() const { return static_cast<const VTString*>(m_pData); }
    VTString& operator[](int i) { return static_cast<VTString*>(m_pData)[i]; }
    const VTString& operator[](int i) const { return static_cast<const VTString*>(m_pData)[i]; }

    bool Set(int i, const VTString& text) {
        if (i >= m_iCapacity) return SetGrowing(i, text);
        static_cast<VTString*>(m_pData)[i] = text;
        if (i >= m_iNumItems) m_iNumItems = i + 1;
        return true;
    }
    void Remove(int index, int n = 1);

    // Strict: byte for byte; otherwise without regard to case.
    int Find(const VTString& text, int start = 0, bool strict = true) const;
    VTString Join(const VTString& separator) const;
    // Splits the text at the separator text and appends the tokens.
    bool SetFromString(const VTString& text, const VTString& separators, bool trim = true, bool keepBlank = false);
    bool IsSorted() const;
    void Sort(bool checkFirst = true);
    // New buffer of capacity entries (VTMemFree); null when the capacity is 0.
    int* GetSortIndex(bool checkFirst = true) const;

private:
    // Set beyond the capacity; the text may be an item of this array.
    bool SetGrowing(int i, const VTString& text);
    static VTString* NewBlock(int n);
    static void DeleteBlock(VTString* block, int n);
};

// ---------------------------------------------------------------------------

// Vectors; a vector is undefined when any component is above 2.99e38.
class VTVectorArray : public VTArray {
public:
    VTVectorArray() {}
    explicit VTVectorArray(const VTVector& v);
    VTVectorArray(const VTVectorArray& other) { *this = other; }
    ~VTVectorArray() override { FreePlain(); }
    VTVectorArray& operator=(const VTVectorArray& other) {
        if (this != &other) AssignPlain(other, sizeof(VTVector), false);
        return *this;
    }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(VTVector));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(VTVector));
    }
    void Free() override { FreePlain(); }
    // Exchanges the whole storage (items, capacity, buffer) with the other array.
    void SwapContents(VTVectorArray& other) { SwapStorage(other); }

    VTVector* GetData() { return static_cast<VTVector*>(m_pData); }
    const VTVector* GetData() const { return static_cast<const VTVector*>(m_pData); }
    VTVector& operator[](int i) { return static_cast<VTVector*>(m_pData)[i]; }
    const VTVector& operator[](int i) const { return static_cast<const VTVector*>(m_pData)[i]; }

    // Writes item i without growing.
    void SetAt(int i, float x, float y, float z) {
        VTVector& v = static_cast<VTVector*>(m_pData)[i];
        v.x = x;
        v.y = y;
        v.z = z;
    }
    // The vector is taken as a copy: it may be an item of this array, which
    // growing moves.
    bool Set(int i, const VTVector& value) { return SetPlain<VTVector>(i, value); }
    bool AddGrow(const VTVectorArray& other);
    // Appends n vectors given as x, y, z triples.
    bool AddGrow(const float* xyz, int n);
    void AppendNoGrow(const VTVectorArray& other) { AppendNoGrow(reinterpret_cast<const float*>(other.m_pData), other.m_iNumItems); }
    void AppendNoGrow(const float* xyz, int n) {
        if (n <= 0) return;
        std::memcpy(static_cast<void*>(static_cast<VTVector*>(m_pData) + m_iNumItems), xyz, size_t(n) * sizeof(VTVector));
        m_iNumItems += n;
    }
    void SetAll(const VTVector& value) { SetAllPlain(value); }
    bool SetValues(const VTVector* values, int n, int index = 0);
    bool SetValuesFromFloats(const float* xyz, int n, int index = 0);
    bool SetValuesFrom(const VTVectorArray& other, int n = -1, int index = 0, int otherStart = 0);
    void Remove(int index, int n = 1) { RemovePlain(index, n, sizeof(VTVector)); }

    // Strict: components identical; otherwise VTVector::IsEqual.
    int Find(const VTVector& v, bool strict = true, int start = 0) const;
    int FindUndefined(int start = 0) const;

    void Translate(float dx, float dy, float dz);
    // Items start..start+n-1 (n < 1: to the end) as points or as directions.
    void Transform(const VTMatrix4& matrix, int start = 0, int n = -1);
    void TransformDirections(const VTMatrix4& matrix, int start = 0, int n = -1);
    bool Interpolate(const VTVectorArray& a, const VTVectorArray& b, float t);
};

// ---------------------------------------------------------------------------

class VTMatrix4Array : public VTArray {
public:
    VTMatrix4Array() {}
    VTMatrix4Array(const VTMatrix4Array&) = delete;
    VTMatrix4Array& operator=(const VTMatrix4Array&) = delete;
    ~VTMatrix4Array() override { FreePlain(); }

    bool Alloc(int n, int growBy = -1, bool setCount = false) override {
        return AllocPlain(n, growBy, setCount, sizeof(VTMatrix4));
    }
    bool Resize(int n, int growBy = -1, bool setCount = false) override {
        return ResizePlain(n, growBy, setCount, sizeof(VTMatrix4));
    }
    void Free() override { FreePlain(); }

    VTMatrix4* GetData() { return static_cast<VTMatrix4*>(m_pData); }
    const VTMatrix4* GetData() const { return static_cast<const VTMatrix4*>(m_pData); }
    VTMatrix4& operator[](int i) { return static_cast<VTMatrix4*>(m_pData)[i]; }
    const VTMatrix4& operator[](int i) const { return static_cast<const VTMatrix4*>(m_pData)[i]; }
};

// ---------------------------------------------------------------------------

// Result-ID pairs kept as two int arrays of equal count.
class VTResultIDArray {
public:
    VTResultIDArray() {}
    VTResultIDArray(const VTResultIDArray& other) { *this = other; }
    VTResultIDArray& operator=(const VTResultIDArray& other);

    int GetNumItems() const { return m_resultIDs.GetNumItems(); }
    VTResultID Get(int i) const { return VTResultID(m_resultIDs[i], m_sectionIDs[i]); }
    const VTIntArray& GetResultIDs() const { return m_resultIDs; }
    const VTIntArray& GetSectionIDs() const { return m_sectionIDs; }

    bool Add(const VTResultID& pair);
    // Room for n pairs in all (a capacity already that large stays), so that
    // appending up to n copies nothing; the count stays. False when the
    // room cannot be had.
    bool Reserve(int n);
    bool AddUnique(const VTResultID& pair, bool* added = nullptr);
    // Adds every pair of other that is absent; anyAdded is set when one was
    // added (never reset).
    bool Merge(const VTResultIDArray& other, bool* anyAdded = nullptr);
    int Find(const VTResultID& pair, int start = 0) const;
    void Remove(int index, int n = 1);
    void RemoveUndefined();
    // Sets both counts; the caller guarantees the capacity.
    void SetCount(int n) {
        m_resultIDs.m_iNumItems = n;
        m_sectionIDs.m_iNumItems = n;
    }
    bool IsSorted() const;
    bool Sort(bool checkFirst = true);
    void Free() {
        m_resultIDs.Free();
        m_sectionIDs.Free();
    }

private:
    VTIntArray m_resultIDs;
    VTIntArray m_sectionIDs;
};

// IDs with texts, kept as an int array and a string array side by side.
class VTIntStringArrayPair {
public:
    VTIntStringArrayPair() {}

    int GetNumItems() const { return m_ids.GetNumItems(); }
    int GetID(int i) const { return m_ids[i]; }
    const VTString& GetText(int i) const { return m_texts[i]; }
    void SetText(int i, const VTString& text) { m_texts[i] = text; }
    const VTIntArray& GetIDs() const { return m_ids; }
    const VTStringArray& GetTexts() const { return m_texts; }

    bool Add(int id, const VTString& text);
    void Remove(int index, int n = 1);
    bool SortByText(bool checkFirst = true);
    void Free() {
        m_ids.Free();
        m_texts.Free();
    }

private:
    VTIntArray m_ids;
    VTStringArray m_texts;
};
