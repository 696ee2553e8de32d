// Pointer arrays of the engine.
//
// VTOArray<T*, T*> is a growable array of item pointers that never touches
// its items. VTAEX fixes two policies in the type: what happens to an item
// that leaves the array (VTARC: its counted reference is released; VTANRC: it
// is deleted) and whether an inserted item is told the array's owner (VTAP)
// or not (VTANP). VTAIP adds lookup and removal by the items' integer IDs;
// VTAINP is the further ID-array form. Everything is header code; only the
// destructor of the policy forms is virtual.
//
// Containers never throw: a failed allocation logs an "ALLOC ERROR", leaves
// the array as it was and makes the operation return false (or -1).
// Positions are trusted: they are not range-checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "VTOAlloc.h"
#include "VTOObject.h"

// Source location used when the arrays report an allocation failure.
#define VTO_TEMPLATE_ARRAY_FILE "VTOTemplateArray"
enum { VTO_ARRAY_LINE_FIRST_ALLOC = 649, VTO_ARRAY_LINE_GROW = 699 };

// ---------------------------------------------------------------------------
template <class T, class TArg = T>
class VTOArray {
public:
    VTOArray() : m_pData(nullptr), m_iCount(0), m_iCapacity(0), m_iGrowBy(0) {}
    ~VTOArray() { VTMemFree(m_pData); }
    VTOArray(const VTOArray&) = delete;
    VTOArray& operator=(const VTOArray&) = delete;

    // Makes the count n. growBy -1 keeps the stored growth step (0 means
    // automatic: an eighth of the count, 4..1024); any other value is stored.
    // Slots added below n are null. Shrinking keeps the capacity.
    bool SetSize(int n, int growBy = -1) {
        if (growBy != -1) m_iGrowBy = growBy;
        if (n <= 0) {
            VTMemFree(m_pData);
            m_pData = nullptr;
            m_iCount = m_iCapacity = 0;
            return true;
        }
        if (!m_pData) {
            T* data = static_cast<T*>(VTMemAlloc(static_cast<size_t>(n) * sizeof(T)));
            if (!data)
                return VTAllocError("VTOArray::SetSize()", VTO_TEMPLATE_ARRAY_FILE,
                                    VTO_ARRAY_LINE_FIRST_ALLOC);
            std::memset(static_cast<void*>(data), 0, static_cast<size_t>(n) * sizeof(T));
            m_pData = data;
            m_iCapacity = n;
        } else if (n <= m_iCapacity) {
            if (n > m_iCount)
                std::memset(static_cast<void*>(m_pData + m_iCount), 0,
                            static_cast<size_t>(n - m_iCount) * sizeof(T));
        } else {
            int step = m_iGrowBy;
            if (step == 0) {
                step = m_iCount / 8;
                if (step < 4) step = 4;
                if (step > 1024) step = 1024;
            }
            long long wanted = static_cast<long long>(m_iCapacity) + step;
            int capacity = (wanted > n && wanted <= INT32_MAX) ? static_cast<int>(wanted) : n;
            if (!Reallocate(capacity, "VTOArray::SetSize()")) return false;
            std::memset(static_cast<void*>(m_pData + m_iCount), 0, static_cast<size_t>(n - m_iCount) * sizeof(T));
        }
        m_iCount = n;
        return true;
    }

    // Makes room for n items in all without changing the count or the growth
    // step, so that n appends copy the array no more; a capacity already that
    // large stays. False, with the array as it was, when the buffer cannot be
    // had.
    bool Reserve(int n) { return n <= m_iCapacity || Reallocate(n, "VTOArray::Reserve()"); }

    // Appends item; its index, or -1 when the array cannot grow.
    int Add(TArg item) {
        if (!SetSize(m_iCount + 1)) return -1;
        m_pData[m_iCount - 1] = item;
        return m_iCount - 1;
    }

    // Stores item in the n slots from index. Below the count the following
    // slots move up by n; at or past the count the array grows to index + n
    // and the slots between the old count and index are null.
    bool InsertAt(int index, TArg item, int n = 1) {
        if (n < 1) return true;
        const int oldCount = m_iCount;
        if (index < oldCount) {
            if (!SetSize(oldCount + n)) return false;
            std::memmove(static_cast<void*>(m_pData + index + n), m_pData + index,
                         static_cast<size_t>(oldCount - index) * sizeof(T));
        } else {
            if (!SetSize(index + n)) return false;
        }
        for (int i = 0; i < n; ++i) m_pData[index + i] = item;
        return true;
    }

    // Close the gap; the items are not touched and the capacity is kept.
    void RemoveAt(int index) { RemoveItems(index, 1); }
    void RemoveItems(int index, int n) {
        const int tail = m_iCount - index - n;
        if (tail > 0)
            std::memmove(static_cast<void*>(m_pData + index), m_pData + index + n,
                         static_cast<size_t>(tail) * sizeof(T));
        m_iCount -= n;
    }

    T GetAt(int index) const { return m_pData[index]; }
    // Overwrites one slot; the item that was there is not touched.
    void SetAt(int index, TArg item) { m_pData[index] = item; }
    T operator[](int index) const { return m_pData[index]; }

    // all: the count; otherwise the number of non-null slots.
    int GetNumItems(bool all = true) const {
        if (all) return m_iCount;
        int n = 0;
        for (int i = 0; i < m_iCount; ++i)
            if (m_pData[i]) ++n;
        return n;
    }
    int GetCapacity() const { return m_iCapacity; }
    int GetGrowBy() const { return m_iGrowBy; }

    void Clear() { SetSize(0); }

protected:
    // A buffer of `capacity` slots in place of the present one, which holds
    // the count's items; false, logged under `function`, with the array as it
    // was when the buffer cannot be had. Slots past the count are not set.
    bool Reallocate(int capacity, const char* function) {
        T* data = static_cast<T*>(VTMemAlloc(static_cast<size_t>(capacity) * sizeof(T)));
        if (!data) return VTAllocError(function, VTO_TEMPLATE_ARRAY_FILE, VTO_ARRAY_LINE_GROW);
        if (m_iCount > 0) std::memcpy(static_cast<void*>(data), m_pData, static_cast<size_t>(m_iCount) * sizeof(T));
        VTMemFree(m_pData);
        m_pData = data;
        m_iCapacity = capacity;
        return true;
    }

    T* m_pData;
    int m_iCount;
    int m_iCapacity;
    int m_iGrowBy;
};

// ---------------------------------------------------------------------------
// Policies

// Parent type of arrays without a parent.
class VTADP {};

// The array holds one counted reference per item (per slot).
template <class T>
struct VTARC;
template <class T>
struct VTARC<T*> {
    static void Take(T* item) { VTRefCountClass::AddRef(item); }
    static void Leave(T* item) { VTRefCountClass::Release(item); }
};

// The array owns its items: an item that leaves is deleted.
template <class T>
struct VTANRC;
template <class T>
struct VTANRC<T*> {
    static void Take(T*) {}
    static void Leave(T* item) {
        static_assert(sizeof(T) > 0, "an owning array deletes its items: the item type must be complete");
        delete item;
    }
};

// How an inserted item learns its owner. Each item type keeps its own back
// pointer; by default the item's SetParent is called, and an item type may
// specialise this link instead.
template <class T, class P>
struct VTArrayParentLink {
    static void Set(T* item, P* parent) { item->SetParent(parent); }
};

// Inserted items are told the array's parent.
template <class T, class P>
struct VTAP;
template <class T, class P>
struct VTAP<T*, P*> {
    static void OnInsert(T* item, P* parent) {
        if (item) VTArrayParentLink<T, P>::Set(item, parent);
    }
};

// Nothing is told to the item.
template <class T, class P>
struct VTANP;
template <class T, class P>
struct VTANP<T*, P*> {
    static void OnInsert(T*, P*) {}
};

// The integer ID of an item of an ID array: by default the item's GetID; an
// item type may specialise this instead. A negative ID means none.
template <class T>
struct VTArrayItemID {
    static int Get(const T* item) { return item->GetID(); }
};

// ---------------------------------------------------------------------------
// Policy form. T is the item pointer type, RC the leave policy, P the parent
// pointer type and PP the parent policy.
template <class T, class RC, class P, class PP>
class VTAEX : public VTOArray<T, T> {
    typedef VTOArray<T, T> Base;

public:
    VTAEX() : m_pParent(nullptr) {}
    // Every item leaves under the policy.
    virtual ~VTAEX() { SetSize(0); }

    void SetParent(P parent) { m_pParent = parent; }
    P GetParent() const { return m_pParent; }

    // The slots from n on leave under the policy first.
    bool SetSize(int n, int growBy = -1) {
        for (int i = n < 0 ? 0 : n; i < this->m_iCount; ++i) LeaveSlot(i);
        return Base::SetSize(n, growBy);
    }
    void Clear() { SetSize(0); }

    // The array takes its reference (or ownership) and tells the item its
    // parent once the slot exists; when the array cannot grow, the item is
    // left as it was and the result is -1.
    int Add(T item) {
        int index = Base::Add(item);
        if (index < 0) return -1;
        RC::Take(item);
        PP::OnInsert(item, m_pParent);
        return index;
    }

    // As VTOArray::InsertAt; every filled slot takes its own reference.
    bool InsertAt(int index, T item, int n = 1) {
        if (!Base::InsertAt(index, item, n)) return false;
        if (item) {
            for (int i = 0; i < n; ++i) RC::Take(item);
            PP::OnInsert(item, m_pParent);
        }
        return true;
    }

    // The items leave under the policy (each slot is cleared before its item
    // leaves), then the gap is closed.
    void RemoveAt(int index) { RemoveItems(index, 1); }
    void RemoveItems(int index, int n) {
        for (int i = index; i < index + n; ++i) LeaveSlot(i);
        Base::RemoveItems(index, n);
    }

protected:
    void LeaveSlot(int i) {
        T item = this->m_pData[i];
        this->m_pData[i] = nullptr;
        if (item) RC::Leave(item);
    }

    P m_pParent;
};

// ---------------------------------------------------------------------------
// ID array: items found and removed by their integer ID (linear search).
template <class T, class RC, class P, class PP>
class VTAIP : public VTAEX<T, RC, P, PP> {
    typedef VTAEX<T, RC, P, PP> Base;
    typedef typename std::remove_pointer<T>::type Item;

public:
    // The first non-null item, in index order, with this ID; null when none.
    T FindByID(int id) const {
        for (int i = 0; i < this->m_iCount; ++i) {
            T item = this->m_pData[i];
            if (item && VTArrayItemID<Item>::Get(item) == id) return item;
        }
        return nullptr;
    }

    // The first item with this ID leaves under the policy; false when none.
    bool RemoveByID(int id) {
        for (int i = 0; i < this->m_iCount; ++i) {
            T item = this->m_pData[i];
            if (item && VTArrayItemID<Item>::Get(item) == id) {
                Base::RemoveAt(i);
                return true;
            }
        }
        return false;
    }

    // The smallest ID >= 0 that no non-null item has (0 .. count).
    int GetNextFreeID() const {
        for (int v = 0;; ++v)
            if (!FindByID(v)) return v;
    }
};

// The further ID-array form; it adds nothing to VTAIP.
template <class T, class RC, class P, class PP>
class VTAINP : public VTAIP<T, RC, P, PP> {};

// ---------------------------------------------------------------------------
// Convenience forms for arrays without a parent.
template <class T, class RC>
using VTTemplateIPArray_NP = VTAIP<T, RC, VTADP*, VTANP<T, VTADP*>>;
template <class T>
using VTTemplateIPArray_NRP = VTAIP<T, VTANRC<T>, VTADP*, VTANP<T, VTADP*>>;
template <class T>
using VTTemplateINPArray_NRP = VTAINP<T, VTANRC<T>, VTADP*, VTANP<T, VTADP*>>;

// ---------------------------------------------------------------------------
// Named instances: each fixes the policies for one item type. The item and
// owner types belong to other parts of the engine, so each destructor is
// defined where its item type is complete (in the owner's source), and the
// owner supplies VTArrayParentLink / VTArrayItemID for its item type when the
// defaults (item->SetParent, item->GetID) do not fit.

#define VTO_NAMED_POINTER_ARRAY(Name, ...)      \
    class Name : public __VA_ARGS__ {           \
    public:                                     \
        ~Name() override;                       \
    }

class VTDatabase;
class VTDataManager;
class VTDataState;
class VTView;
class VTViewManager;
class VTDataSet;
class VTDataSetManager;
class VTFrameSet;
class VTFrameSetManager;
class VTPropertyGroup;
class VTPropertyValue;
class VTViewTextItem;
class VTClipPlane;
class VTFrameSetCtxObj;
class VTContextObject;
class VTAnnotation;
class VTPrimitive;
class VTDataStateInfo;
class VTDataFEMModelInfo;
class VTDataFEMGeometryInfo;
class VTDataFEMPartInfo;
class VTDataResultInfo;
class VTDataResultSectionInfo;
class VTDataTransformationInfo;
class VTDataSetInfo;
class VTDataElementPropertyInfo;
class VTVBOSet;
class VTPartCtxObj;
class VTFlipbookAnimTexture;

// Arrays with a parent.
VTO_NAMED_POINTER_ARRAY(VTDatabaseINPArray, VTAINP<VTDatabase*, VTANRC<VTDatabase*>, VTDataManager*,
                                                   VTAP<VTDatabase*, VTDataManager*>>);
VTO_NAMED_POINTER_ARRAY(VTDataStateIPArray, VTAIP<VTDataState*, VTARC<VTDataState*>, VTDatabase*,
                                                  VTAP<VTDataState*, VTDatabase*>>);
VTO_NAMED_POINTER_ARRAY(VTViewIPArray,
                        VTAIP<VTView*, VTANRC<VTView*>, VTViewManager*, VTAP<VTView*, VTViewManager*>>);
VTO_NAMED_POINTER_ARRAY(VTDataSetIPArray, VTAIP<VTDataSet*, VTANRC<VTDataSet*>, VTDataSetManager*,
                                                VTAP<VTDataSet*, VTDataSetManager*>>);
VTO_NAMED_POINTER_ARRAY(VTFrameSetIPArray, VTAIP<VTFrameSet*, VTARC<VTFrameSet*>, VTFrameSetManager*,
                                                 VTAP<VTFrameSet*, VTFrameSetManager*>>);

// Arrays without a parent.
VTO_NAMED_POINTER_ARRAY(VTFrameSetIPNoParentArray, VTTemplateIPArray_NP<VTFrameSet*, VTARC<VTFrameSet*>>);
VTO_NAMED_POINTER_ARRAY(VTPropertyGroupIPArray,
                        VTTemplateIPArray_NP<VTPropertyGroup*, VTARC<VTPropertyGroup*>>);
VTO_NAMED_POINTER_ARRAY(VTPropertyValueIPArray, VTTemplateIPArray_NRP<VTPropertyValue*>);
VTO_NAMED_POINTER_ARRAY(VTViewTextItemIDArray, VTTemplateIPArray_NRP<VTViewTextItem*>);
VTO_NAMED_POINTER_ARRAY(VTClipPlaneIPArray, VTTemplateIPArray_NRP<VTClipPlane*>);
VTO_NAMED_POINTER_ARRAY(VTFrameSetCtxObjIPArray, VTTemplateIPArray_NRP<VTFrameSetCtxObj*>);
VTO_NAMED_POINTER_ARRAY(VTContextObjectINPArray, VTTemplateINPArray_NRP<VTContextObject*>);
VTO_NAMED_POINTER_ARRAY(VTAnnotationINPArray, VTTemplateINPArray_NRP<VTAnnotation*>);
VTO_NAMED_POINTER_ARRAY(VTPrimitiveINPArray, VTTemplateINPArray_NRP<VTPrimitive*>);
VTO_NAMED_POINTER_ARRAY(VTDataStateInfoINPArray, VTTemplateINPArray_NRP<VTDataStateInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataFEMModelInfoINPArray, VTTemplateINPArray_NRP<VTDataFEMModelInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataFEMGeometryInfoINPArray, VTTemplateINPArray_NRP<VTDataFEMGeometryInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataFEMPartInfoINPArray, VTTemplateINPArray_NRP<VTDataFEMPartInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataResultInfoINPArray, VTTemplateINPArray_NRP<VTDataResultInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataResultSectionInfoINPArray, VTTemplateINPArray_NRP<VTDataResultSectionInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataTransformationInfoINPArray, VTTemplateINPArray_NRP<VTDataTransformationInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataSetInfoINPArray, VTTemplateINPArray_NRP<VTDataSetInfo*>);
VTO_NAMED_POINTER_ARRAY(VTDataElementPropertiesINPArray, VTTemplateINPArray_NRP<VTDataElementPropertyInfo*>);

// Policy arrays without ID lookup and without a parent.
VTO_NAMED_POINTER_ARRAY(VTVBOSetPtrArray, VTAEX<VTVBOSet*, VTANRC<VTVBOSet*>, VTADP*, VTANP<VTVBOSet*, VTADP*>>);
VTO_NAMED_POINTER_ARRAY(VTPartCtxObjPtrArray,
                        VTAEX<VTPartCtxObj*, VTANRC<VTPartCtxObj*>, VTADP*, VTANP<VTPartCtxObj*, VTADP*>>);
VTO_NAMED_POINTER_ARRAY(VTFlipbookAnimTexturePtrArray,
                        VTAEX<VTFlipbookAnimTexture*, VTANRC<VTFlipbookAnimTexture*>, VTADP*,
                              VTANP<VTFlipbookAnimTexture*, VTADP*>>);

#undef VTO_NAMED_POINTER_ARRAY
