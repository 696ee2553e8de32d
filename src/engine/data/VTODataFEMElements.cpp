// Element connectivity of a finite-element part.
#include "VTODataFEMElements.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOElementExpansion.h"
#include "VTOParallel.h"

namespace {

// Source name passed to VTAllocError with every allocation failure reported in this file.
const char* const kSource = "VTODataFEMGeometry";

// A new int array of n items, or null. With bSetCount its count is n.
VTIntArray* NewIntArray(int n, bool bSetCount) {
    // A failed Alloc deletes the new array, so callers get either null or an array sized to n.
    VTIntArray* pArray = VTNew<VTIntArray>();
    if (pArray && !pArray->Alloc(n, -1, bSetCount)) {
        delete pArray;
        pArray = nullptr;
    }
    return pArray;
}

// A copy of an optional array: true with *ppCopy null for a null source.
bool CopyOptional(const VTIntArray* pSource, VTIntArray** ppCopy) {
    *ppCopy = nullptr;
    if (!pSource) return true;
    // Null source: *ppCopy is already null and true is returned, so an absent optional array
    // copies as absent.
    VTIntArray* pCopy = VTNew<VTIntArray>();
    if (!pCopy) return false;
    *pCopy = *pSource;
    // Assignment reports no failure itself. A capacity that differs from the source's is the sign
    // that it could not allocate, and the partial copy is then deleted so *ppCopy stays null.
    if (pCopy->GetCapacity() != pSource->GetCapacity()) {
        delete pCopy;
        return false;
    }
    *ppCopy = pCopy;
    return true;
}

// operator= of the arrays leaves the target empty when it cannot allocate.
bool CopyArray(const VTIntArray& source, VTIntArray* pTarget) {
    *pTarget = source;
    // Compares capacities, not counts, for the same reason as in CopyOptional.
    return pTarget->GetCapacity() == source.GetCapacity();
}

}  // namespace

// Starts as an empty set with common type NULL and no optional arrays. A face-node offset element
// count of -1 marks the offset cache stale from the start.
VTDataFEMElements::VTDataFEMElements()
    : m_pElementIDs(nullptr),
      m_pSecondArray(nullptr),
      m_piElementTypes(nullptr),
      m_iElementType(VT_ELEMENT_NULL),
      m_pNeighbours(nullptr),
      m_pFaceStarts(nullptr),
      m_apPropertyArrays{nullptr, nullptr, nullptr},
      m_pElementExpansion(nullptr),
      m_piFaceNodeOffsets(nullptr),
      m_iFaceNodeOffsetsCapacity(0),
      m_iFaceNodeOffsetsElements(-1) {
    SetClassTag("VTDataFEMElements");
}

VTDataFEMElements::~VTDataFEMElements() {
    // FreeOwned leaves the expansion table alone so that Clear keeps it; only the destructor
    // deletes it.
    FreeOwned();
    delete m_pElementExpansion;
}

void VTDataFEMElements::FreeOwned() {
    m_connects.Free();
    m_elementStarts.Free();
    delete m_pElementIDs;
    m_pElementIDs = nullptr;
    delete m_pSecondArray;
    m_pSecondArray = nullptr;
    // The type buffer comes from VTMemAlloc, so it goes back through VTMemFree, unlike the
    // VTIntArray objects, which are deleted.
    VTMemFree(m_piElementTypes);
    m_piElementTypes = nullptr;
    delete m_pNeighbours;
    m_pNeighbours = nullptr;
    delete m_pFaceStarts;
    m_pFaceStarts = nullptr;
    for (int i = 0; i < MAX_PROPERTY_ARRAYS; i++) {
        delete m_apPropertyArrays[i];
        m_apPropertyArrays[i] = nullptr;
    }
    // Frees the offset buffer itself, not just the validity mark, so a cleared set holds no cached
    // memory.
    FreeFaceNodeOffsets();
}

// Const because the cache fields are mutable. Unlike InvalidateFaceNodeOffsets it also releases
// the buffer and zeroes its capacity.
void VTDataFEMElements::FreeFaceNodeOffsets() const {
    VTMemFree(m_piFaceNodeOffsets);
    m_piFaceNodeOffsets = nullptr;
    m_iFaceNodeOffsetsCapacity = 0;
    m_iFaceNodeOffsetsElements = -1;
}

void VTDataFEMElements::Clear() {
    FreeOwned();
    // FreeOwned does not touch the common type, so Clear resets it here to NULL.
    m_iElementType = VT_ELEMENT_NULL;
}

bool VTDataFEMElements::Allocate(int iNumElements, int iNumConnects, bool bElementTypes, bool bElementIDs,
                                 bool bSecondArray, int iNumPropertyArrays, bool bSetCounts) {
    Clear();
    // Zero elements is a valid empty set: the Clear above is the whole result.
    if (iNumElements == 0) return true;
    // Negative counts fail without an allocation error report.
    if (iNumElements < 0) return false;
    // More property arrays than slots are cut to the slot count rather than refused.
    if (iNumPropertyArrays > MAX_PROPERTY_ARRAYS) iNumPropertyArrays = MAX_PROPERTY_ARRAYS;

    bool bOk = true;
    // With fewer than one connect no connectivity buffer is made, which is the case where
    // GetElementNodes returns null.
    if (iNumConnects >= 1) bOk = m_connects.Alloc(iNumConnects, -1, bSetCounts);
    if (bOk) bOk = m_elementStarts.Alloc(iNumElements, -1, bSetCounts);
    if (bOk && bElementTypes) {
        // The type buffer is not initialised here; its contents stay undefined until the caller
        // writes them.
        m_piElementTypes = (int*)VTMemAlloc(sizeof(int) * (size_t)iNumElements);
        bOk = m_piElementTypes != nullptr;
    }
    if (bOk && bElementIDs) bOk = (m_pElementIDs = NewIntArray(iNumElements, bSetCounts)) != nullptr;
    if (bOk && bSecondArray) bOk = (m_pSecondArray = NewIntArray(iNumElements, bSetCounts)) != nullptr;
    for (int i = 0; bOk && i < iNumPropertyArrays; i++) {
        bOk = (m_apPropertyArrays[i] = NewIntArray(iNumElements, bSetCounts)) != nullptr;
    }
    // Clear frees whatever was already allocated, so a failed Allocate leaves an empty set, not a
    // partial one.
    if (!bOk) {
        Clear();
        return VTAllocError("VTDataFEMElements::Allocate()", kSource, __LINE__);
    }
    return true;
}

bool VTDataFEMElements::SetNumElements(int n) {
    // An unchanged count returns before invalidating, so the cached face-node offsets survive.
    if (n == GetNumElements()) return true;
    InvalidateFaceNodeOffsets();
    // Below one element the whole set is cleared, including the common type.
    if (n < 1) {
        Clear();
        return true;
    }
    if (!ReallocNumElementSizeArrays(n)) return false;
    // The capacity is n now: this only sets the count.
    return m_elementStarts.Resize(n, -1, true);
}

bool VTDataFEMElements::ReallocNumElementSizeArrays(int n) {
    // Compares capacity, not count. Reaching the requested capacity is a no-op even when the count
    // differs.
    if (n == m_elementStarts.GetCapacity()) return true;
    if (n < 1) {
        Clear();
        return true;
    }
    InvalidateFaceNodeOffsets();

    bool bOk = true;
    if (m_piElementTypes) {
        // Copies only min(count, n) types and fills the rest with NULL. For example, count 5 with
        // n 8 copies 5 and sets 5..7; count 5 with n 3 copies 3.
        int* piTypes = (int*)VTMemAlloc(sizeof(int) * (size_t)n);
        if (piTypes) {
            int iKeep = GetNumElements();
            if (iKeep > n) iKeep = n;
            if (iKeep > 0) memcpy(piTypes, m_piElementTypes, sizeof(int) * (size_t)iKeep);
            for (int i = iKeep; i < n; i++) piTypes[i] = VT_ELEMENT_NULL;
            VTMemFree(m_piElementTypes);
            m_piElementTypes = piTypes;
        } else {
            bOk = false;
        }
    }
    // The optional per-element arrays follow the same capacity n, with the last argument false as
    // for the starts below.
    if (bOk && m_pElementIDs) bOk = m_pElementIDs->Resize(n, -1, false);
    if (bOk && m_pSecondArray) bOk = m_pSecondArray->Resize(n, -1, false);
    for (int i = 0; bOk && i < MAX_PROPERTY_ARRAYS; i++) {
        if (m_apPropertyArrays[i]) bOk = m_apPropertyArrays[i]->Resize(n, -1, false);
    }
    // The starts are resized last; their capacity is what the early return above and
    // SetElementType check.
    if (bOk) bOk = m_elementStarts.Resize(n, -1, false);
    // Any failure clears the whole set, so the per-element arrays never remain at mixed
    // capacities.
    if (!bOk) {
        Clear();
        return VTAllocError("VTDataFEMElements::ReallocNumElementSizeArrays()", kSource, __LINE__);
    }
    return true;
}

VTDataFEMElements* VTDataFEMElements::CreateCopy() const {
    VTDataFEMElements* pCopy = VTNew<VTDataFEMElements>();
    if (!pCopy) return nullptr;

    // The expansion table is not copied; the copy's stays null.
    bool bOk = CopyArray(m_connects, &pCopy->m_connects) && CopyArray(m_elementStarts, &pCopy->m_elementStarts);
    pCopy->m_iElementType = m_iElementType;
    if (bOk && m_piElementTypes) {
        const int iCapacity = m_elementStarts.GetCapacity();
        // At least one int is allocated, so a source with per-element types but zero capacity
        // still gives a non-null buffer. The copy therefore stays in per-element-type mode.
        pCopy->m_piElementTypes = (int*)VTMemAlloc(sizeof(int) * (size_t)(iCapacity > 0 ? iCapacity : 1));
        bOk = pCopy->m_piElementTypes != nullptr;
        // The full capacity is copied, not just the count, matching the buffer size kept by
        // ReallocNumElementSizeArrays.
        if (bOk && iCapacity > 0) memcpy(pCopy->m_piElementTypes, m_piElementTypes, sizeof(int) * (size_t)iCapacity);
    }
    bOk = bOk && CopyOptional(m_pElementIDs, &pCopy->m_pElementIDs) &&
          CopyOptional(m_pSecondArray, &pCopy->m_pSecondArray) && CopyOptional(m_pNeighbours, &pCopy->m_pNeighbours) &&
          CopyOptional(m_pFaceStarts, &pCopy->m_pFaceStarts);
    for (int i = 0; bOk && i < MAX_PROPERTY_ARRAYS; i++) {
        bOk = CopyOptional(m_apPropertyArrays[i], &pCopy->m_apPropertyArrays[i]);
    }
    // Deleting the copy releases everything already copied into it through its destructor.
    if (!bOk) {
        delete pCopy;
        return nullptr;
    }
    return pCopy;
}

bool VTDataFEMElements::SetElementType(int iElement, int iType) {
    const int iCapacity = m_elementStarts.GetCapacity();
    // Bounded by capacity, not count, so types can be set for elements whose starts are not yet
    // counted.
    if (iElement < 0 || iElement >= iCapacity) return false;
    InvalidateFaceNodeOffsets();
    if (!m_piElementTypes) {
        m_piElementTypes = (int*)VTMemAlloc(sizeof(int) * (size_t)iCapacity);
        if (!m_piElementTypes) return VTAllocError("VTDataFEMElements::SetElementType()", kSource, __LINE__);
        // The new buffer starts as the common type, so every other element keeps the type it had.
        for (int i = 0; i < iCapacity; i++) m_piElementTypes[i] = m_iElementType;
    }
    m_piElementTypes[iElement] = iType;
    return true;
}

bool VTDataFEMElements::HasElementType(int iType) const {
    // With a common type only that type is compared, even for a set with no elements.
    if (!m_piElementTypes) return m_iElementType == iType;
    const int n = GetNumElements();
    for (int i = 0; i < n; i++) {
        if (m_piElementTypes[i] == iType) return true;
    }
    return false;
}

// A per-type count of the table, for one element or (negative element)
// summed over all elements.
int VTDataFEMElements::CountOverElements(int iElement, VTubyte VTElementTypeRecord::*count) const {
    // TypeRecord turns an out-of-table code into the NULL row, so a bad type reads as that row's
    // counts.
    if (iElement >= 0) return TypeRecord(GetElementType(iElement)).*count;
    const int n = GetNumElements();
    // With a common type the total is one product: for example, 10 elements of a 6-face type give
    // 60.
    if (!m_piElementTypes) return TypeRecord(m_iElementType).*count * n;
    int iTotal = 0;
    for (int i = 0; i < n; i++) iTotal += TypeRecord(m_piElementTypes[i]).*count;
    return iTotal;
}

int VTDataFEMElements::GetNumElementFaces(int iElement) const {
    return CountOverElements(iElement, &VTElementTypeRecord::iNumFaces);
}

int VTDataFEMElements::GetNumElementSurfaceNodes(int iElement) const {
    return CountOverElements(iElement, &VTElementTypeRecord::iNumSurfaceNodes);
}

bool VTDataFEMElements::SetElementNodeStart(int iElement, int iStart) {
    if (iElement < 0) return false;
    // The per-element arrays share one capacity, so they grow together.
    const int iCapacity = m_elementStarts.GetCapacity();
    if (iElement >= iCapacity) {
        int iStep = iCapacity / 8;
        // The growth step is one eighth of the capacity, kept within 4..1024. Capacity 100 gives
        // 12, so element 100 grows the arrays to 112; capacity 0 gives 4; capacity 16000 gives
        // 1024.
        iStep = iStep < 4 ? 4 : (iStep > 1024 ? 1024 : iStep);
        if (!ReallocNumElementSizeArrays(iElement + iStep)) return false;
    }
    // Setting past the count extends the set.
    if (iElement >= GetNumElements()) InvalidateFaceNodeOffsets();
    return m_elementStarts.Set(iElement, iStart);
}

bool VTDataFEMElements::SetElementNodes(int iElement, const int* piNodes) {
    // Bounded by capacity like SetElementType; the start must already have been written.
    if (iElement < 0 || iElement >= m_elementStarts.GetCapacity()) return false;
    const int n = TypeRecord(GetElementType(iElement)).iNumNodes;
    // A type without nodes succeeds without reading piNodes or the start.
    if (n == 0) return true;
    const int iStart = m_elementStarts[iElement];
    // A negative start would address before the connectivity, so it is refused.
    if (iStart < 0) return false;
    return m_connects.SetValues(piNodes, n, iStart);
}

bool VTDataFEMElements::CheckConnectivity(int iNumNodes, int* piBadElement) const {
    const int n = GetNumElements();
    // Kept as long long so that start plus node count cannot overflow int in the comparisons
    // below.
    const long long iNumConnects = m_connects.GetNumItems();
    const int* piConnects = m_connects.GetData();
    // The sound case in two straight passes: every element's type and
    // stretch, then every connectivity entry. Only a failure walks the
    // elements' nodes to name the offending element.
    {
        const int* piStarts = m_elementStarts.GetData();
        bool bOk = true;
        if (!m_piElementTypes && n > 0) {
            // One type: the smallest and the largest start bound them all
            // (no branch per element, so vector instructions serve).
            const int iType = m_iElementType;
            bOk = iType >= 0 && iType < VT_NUM_ELEMENT_TYPES;
            int iLow = INT_MAX, iHigh = INT_MIN;
            for (int i = 0; i < n; i++) {
                iLow = piStarts[i] < iLow ? piStarts[i] : iLow;
                iHigh = piStarts[i] > iHigh ? piStarts[i] : iHigh;
            }
            // Every stretch ends at or before the connectivity count. For starts 0, 4, 8 with 4
            // nodes each and 12 connects, 8 + 4 = 12 passes.
            bOk = bOk && iLow >= 0 &&
                  iHigh + static_cast<long long>(VTElementTypeTable[iType].iNumNodes) <= iNumConnects;
        }
        for (int i = 0; m_piElementTypes && bOk && i < n; i++) {
            const int iType = GetElementType(i);
            bOk = iType >= 0 && iType < VT_NUM_ELEMENT_TYPES && piStarts[i] >= 0 &&
                  piStarts[i] + static_cast<long long>(VTElementTypeTable[iType].iNumNodes) <= iNumConnects;
        }
        // A node count of zero or less becomes 0, so every entry then counts as outside.
        const unsigned int uNumNodes = iNumNodes > 0 ? static_cast<unsigned int>(iNumNodes) : 0u;
        // The entries in parts on the worker threads.
        const int iParts = bOk && iNumConnects <= INT_MAX ? VTGetNumParallelParts(iNumConnects) : 1;
        std::atomic<unsigned int> outside{0};
        VTRunParallel(iParts, [&](int iPart) {
            // Each part covers [count*p/parts, count*(p+1)/parts): 100 entries in 3 parts give
            // 0..33, 33..66 and 66..100.
            const long long iEnd = iNumConnects * (iPart + 1) / iParts;
            long long k = iNumConnects * iPart / iParts;
            unsigned int uOutside = 0;
            // Runs of 16 entries let the compiler use vector instructions.
            for (; k + 16 <= iEnd; k += 16) {
                unsigned int uRun = 0;
                for (int j = 0; j < 16; j++)
                    uRun |= static_cast<unsigned int>(static_cast<unsigned int>(piConnects[k + j]) >= uNumNodes);
                uOutside |= uRun;
            }
            for (; k < iEnd; k++)
                uOutside |= static_cast<unsigned int>(static_cast<unsigned int>(piConnects[k]) >= uNumNodes);
            // A part only ever sets the flag, so one part that finds an outside entry fails the
            // whole check.
            if (uOutside) outside.store(1, std::memory_order_relaxed);
        });
        const unsigned int uOutside = outside.load(std::memory_order_relaxed);
        if (bOk && !uOutside) return true;
    }
    // Reached only on failure; walks the elements in order so the first offending element is the
    // one reported.
    for (int i = 0; i < n; i++) {
        const int iType = GetElementType(i);
        // Read as long long so that iStart + iNodes cannot overflow.
        const long long iStart = m_elementStarts[i];
        bool bOk = iType >= 0 && iType < VT_NUM_ELEMENT_TYPES;
        if (bOk) {
            // Elements without nodes (Unknown, NULL) included: their start
            // is still used as a connectivity position (the packed node
            // counts, the element-node values, GetElementNodes).
            const int iNodes = VTElementTypeTable[iType].iNumNodes;
            bOk = iStart >= 0 && iStart + iNodes <= iNumConnects;
            for (int k = 0; bOk && k < iNodes; k++) {
                const int iNode = piConnects[iStart + k];
                bOk = iNode >= 0 && iNode < iNumNodes;
            }
        }
        if (!bOk) {
            if (piBadElement) *piBadElement = i;
            return false;
        }
    }
    // Entries that no element's stretch covers are node indices all the
    // same (the whole connectivity is walked, as by the box of all elements
    // and the searches over packed stretches): the element that such an
    // entry follows is the one reported.
    for (long long k = 0; k < iNumConnects; k++) {
        if (piConnects[k] >= 0 && piConnects[k] < iNumNodes) continue;
        if (piBadElement) {
            int iBad = 0;
            long long iBestStart = -1;
            // Picks the element with the largest start not past the entry, with ties going to the
            // later index. Starts 0, 4, 8 and a bad entry at 6 give element 1; if no start is at
            // or before it, element 0 is reported.
            for (int i = 0; i < n; i++)
                if (m_elementStarts[i] <= k && m_elementStarts[i] >= iBestStart) {
                    iBestStart = m_elementStarts[i];
                    iBad = i;
                }
            *piBadElement = iBad;
        }
        return false;
    }
    return true;
}

int VTDataFEMElements::GetElementIndex(int iElementID) const {
    if (!m_pElementIDs) return -1;
    return m_pElementIDs->Find(iElementID, 0, true);
}

int VTDataFEMElements::GetNumPropertyArrays() const {
    int n = 0;
    while (n < MAX_PROPERTY_ARRAYS && m_apPropertyArrays[n]) n++;
    return n;
}

bool VTDataFEMElements::AddPropertyArray(const VTIntArray& array) {
    const int iSlot = GetNumPropertyArrays();
    // The new array goes into the first free slot after the present ones, keeping the present
    // arrays packed at the front.
    if (array.GetNumItems() != GetNumElements() || iSlot >= MAX_PROPERTY_ARRAYS) return false;
    VTIntArray* pCopy = nullptr;
    if (!CopyOptional(&array, &pCopy)) return false;
    m_apPropertyArrays[iSlot] = pCopy;
    return true;
}

void VTDataFEMElements::SetElementExpansion(VTElementExpansionManager* pExpansion) {
    // Setting the pointer already held keeps it instead of deleting it; the set owns whatever it
    // is given.
    if (m_pElementExpansion != pExpansion) delete m_pElementExpansion;
    m_pElementExpansion = pExpansion;
}
