// Element faces, neighbours and the outer surface of a part.
#include "VTOElementFaces.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <vector>

#include "VTOAlloc.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOSort.h"
#include "VTOTrace.h"

namespace {

const char* const kSource = "VTODataFEMGeometry";

// The global node indices of one face row of an element; their count.
inline int FaceNodes(const VTubyte* row, const int* piElementNodes, int aiOut[8]) {
    const int n = row[0];
    for (int k = 0; k < n; k++) aiOut[k] = piElementNodes[row[1 + k]];
    return n;
}

// Whether an element's stretch of iNumNodes nodes lies inside the
// connectivity. Starts come from files: an element whose nodes would lie
// beyond the connectivity takes no part in the neighbour search or the
// surface instead of being read past the end.
inline bool StretchInside(const VTDataFEMElements& elements, int iElement, int iNumNodes) {
    const int iStart = elements.GetElementNodeStart(iElement);
    return iStart >= 0 && iNumNodes <= elements.GetConnects().GetNumItems() - iStart;
}

}  // namespace

bool VTIsSameElementFace(const int* piNodesA, int iNumA, const int* piNodesB, int iNumB) {
    if (iNumA != iNumB) return false;
    for (int i = 0; i < iNumA; i++) {
        const int v = piNodesA[i];
        int k = 0;
        while (k < iNumB && piNodesB[k] != v) k++;
        if (k == iNumB) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Face node lists and offsets
// ---------------------------------------------------------------------------

bool VTDataFEMElements::GetElementSurface(int iElement, VTubyte iFace, VTIntArray* pNodes) const {
    if (iFace == VT_NO_FACE) return false;
    const VTElementTypeRecord& record = TypeRecord(GetElementType(iElement));
    if (iFace >= record.iNumFaces || !record.pFaces) return false;
    const VTubyte* row = record.pFaces[iFace];
    const int n = row[0];
    if (!pNodes->Alloc(n, -1, true)) return VTAllocError("VTDataFEMElements::GetElementSurface()", kSource, __LINE__);
    FaceNodes(row, GetElementNodes(iElement), pNodes->GetData());
    return true;
}

namespace {

int g_iFaceNodeOffsetBuilds = 0;

// An offset summed in 64 bits as an int, -1 when it does not fit.
inline int FitOffset(long long iOffset) { return iOffset >= 0 && iOffset <= INT_MAX ? (int)iOffset : -1; }

}  // namespace

namespace {
std::atomic<bool> g_bNeighbourFaceTable{false};
}  // namespace

void VTTestSetNeighbourFaceTable(bool on) { g_bNeighbourFaceTable.store(on); }

int VTTestGetFaceNodeOffsetBuilds() { return g_iFaceNodeOffsetBuilds; }

const int* VTDataFEMElements::FaceNodeOffsets() const {
    const int n = GetNumElements();
    if (m_piFaceNodeOffsets && m_iFaceNodeOffsetsElements == n) return m_piFaceNodeOffsets;
    m_iFaceNodeOffsetsElements = -1;
    // A buffer far larger than needed (after the set shrank) is given back.
    if (m_iFaceNodeOffsetsCapacity < n + 1 || m_iFaceNodeOffsetsCapacity / 2 > n + 1) {
        FreeFaceNodeOffsets();
        m_piFaceNodeOffsets = (int*)VTMemAlloc(sizeof(int) * ((size_t)n + 1));
        if (!m_piFaceNodeOffsets) return nullptr;
        m_iFaceNodeOffsetsCapacity = n + 1;
    }
    // Once past INT_MAX every later entry is -1 as well, so the sum stops
    // growing there and cannot overflow.
    long long iOffset = 0;
    for (int e = 0; e < n; e++) {
        m_piFaceNodeOffsets[e] = FitOffset(iOffset);
        if (iOffset <= INT_MAX) iOffset += VTGetElementTotalFaceNodes(TypeRecord(m_piElementTypes[e]).iType);
    }
    m_piFaceNodeOffsets[n] = FitOffset(iOffset);
    m_iFaceNodeOffsetsElements = n;
    g_iFaceNodeOffsetBuilds++;
    return m_piFaceNodeOffsets;
}

int VTDataFEMElements::GetElementSurfaceNodeOffset(int iElement, VTubyte iFace) const {
    if (iElement < 0) return -1;
    long long iOffset = 0;
    if (!m_piElementTypes) {
        iOffset = (long long)iElement * VTGetElementTotalFaceNodes(TypeRecord(m_iElementType).iType);
    } else {
        const int n = GetNumElements();
        if (iElement > n) return -1;
        if (const int* piOffsets = FaceNodeOffsets()) {
            iOffset = piOffsets[iElement];
            if (iOffset < 0) return -1;
        } else {
            // No memory for the table: the same sum, element by element.
            for (int e = 0; e < iElement && iOffset <= INT_MAX; e++)
                iOffset += VTGetElementTotalFaceNodes(TypeRecord(m_piElementTypes[e]).iType);
        }
        // One past the last element has no faces of its own.
        if (iElement == n) return FitOffset(iOffset);
    }
    const VTElementTypeRecord& record = TypeRecord(GetElementType(iElement));
    for (int f = 0; f < iFace && f < record.iNumFaces; f++) iOffset += record.pFaces[f][0];
    return FitOffset(iOffset);
}

bool VTDataFEMElements::ComputeElementSurfaceNodeStartArray(VTIntArray* pStarts) const {
    const int iNumElements = GetNumElements();
    if (iNumElements < 1) return true;
    const int iTotal = GetNumElementSurfaceNodes(-1);
    if (iTotal < 1) return true;
    if (!pStarts->Alloc(iTotal, -1, true))
        return VTAllocError("VTDataFEMElements::ComputeElementSurfaceNodeStartArray()", kSource, __LINE__);
    int* pi = pStarts->GetData();
    int g = 0;
    // Summed wide: a start past the int range fails instead of wrapping.
    long long iOffset = 0;
    for (int e = 0; e < iNumElements; e++) {
        const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
        for (int f = 0; f < record.iNumFaces && g < iTotal; f++) {
            if (iOffset > INT_MAX) {
                pStarts->Free();
                return false;
            }
            pi[g++] = static_cast<int>(iOffset);
            iOffset += record.pFaces[f][0];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Neighbours
// ---------------------------------------------------------------------------

void VTDataFEMElements::DeleteNeighbourInformation() {
    delete m_pNeighbours;
    m_pNeighbours = nullptr;
    delete m_pFaceStarts;
    m_pFaceStarts = nullptr;
}

namespace {

// A face as the sorted list of its global node indices (repeats kept) with a
// well-mixed 64-bit hash of it. Two faces are the same face when their
// sorted lists are equal: the same node count, and each node as often in one
// as in the other.
struct FaceKey {
    int n;
    int v[8];
    unsigned long long hash;
};

inline void SortPair(int& a, int& b) {
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    a = lo;
    b = hi;
}

inline void SortSmall(int* v, int n) {
    if (n == 3) {
        SortPair(v[0], v[1]);
        SortPair(v[1], v[2]);
        SortPair(v[0], v[1]);
        return;
    }
    if (n == 4) {
        SortPair(v[0], v[1]);
        SortPair(v[2], v[3]);
        SortPair(v[0], v[2]);
        SortPair(v[1], v[3]);
        SortPair(v[1], v[2]);
        return;
    }
    for (int i = 1; i < n; i++) {
        const int x = v[i];
        int j = i - 1;
        while (j >= 0 && v[j] > x) {
            v[j + 1] = v[j];
            j--;
        }
        v[j + 1] = x;
    }
}

const unsigned long long kFaceHashMul[8] = {0x9e3779b97f4a7c15ULL, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                                            0xd6e8feb86659fd93ULL, 0xff51afd7ed558ccdULL, 0xc4ceb9fe1a85ec53ULL,
                                            0x94d049bb133111ebULL, 0xbf58476d1ce4e5b9ULL};

// The sorted node list of a face row (the sorting networks above serve
// triangles and quads).
inline int SortedFaceNodes(const VTubyte* row, const int* piElementNodes, int* v) {
    const int n = FaceNodes(row, piElementNodes, v);
    SortSmall(v, n);
    return n;
}

inline void MakeFaceKey(const VTubyte* row, const int* piElementNodes, FaceKey& key) {
    key.n = SortedFaceNodes(row, piElementNodes, key.v);
    unsigned long long h = (unsigned long long)key.n * 0x2545f4914f6cdd1dULL;
    auto term = [&key](int k) { return (unsigned long long)(unsigned)key.v[k] * kFaceHashMul[k]; };
    if (key.n == 4)
        h += term(0) + term(1) + term(2) + term(3);
    else if (key.n == 3)
        h += term(0) + term(1) + term(2);
    else
        for (int k = 0; k < key.n; k++) h += term(k);
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ULL;
    h ^= h >> 32;
    key.hash = h;
}

// Where a face goes: a 32-bit position along the whole table; its
// partition is the share of the position among `parts` partitions, and its
// slot the rest of it scaled to the partition's size.
inline int PartitionOf(unsigned position, int parts) {
    return (int)(((unsigned long long)position * (unsigned)parts) >> 32);
}

inline unsigned SlotOf(unsigned position, int parts, unsigned size) {
    const unsigned long long rest = ((unsigned long long)position * (unsigned)parts) & 0xffffffffULL;
    return (unsigned)((rest * size) >> 32);
}

// The faces a search refers to: an element and the face's row in it, packed
// into one non-negative int as element * 8 + face when every element index
// fits, else the global face index looked up through a face-to-element table.
class FaceRefs {
public:
    FaceRefs(const int* piFaceStarts, const int* piFaceElements)
        : m_piFaceStarts(piFaceStarts), m_piFaceElements(piFaceElements) {}
    static bool Packable(int iNumElements) { return iNumElements <= (0x7fffffff >> 3); }
    int Encode(int e, int f, int g) const { return m_piFaceElements ? g : (e << 3) | f; }
    int Element(int ref) const { return m_piFaceElements ? m_piFaceElements[ref] : ref >> 3; }
    int Face(int ref) const { return m_piFaceElements ? ref : m_piFaceStarts[ref >> 3] + (ref & 7); }
    int Row(int ref) const { return m_piFaceElements ? ref - m_piFaceStarts[m_piFaceElements[ref]] : ref & 7; }

private:
    const int* m_piFaceStarts;
    const int* m_piFaceElements;
};

// The table of one search: partitions of open-addressed slots holding the
// last face seen of each distinct face; the earlier faces of the same face
// are chained through the neighbour array (-1 ends a chain).
struct NeighbourSearch {
    const int* piTypes;  // null for a common type
    int iCommonType;
    const int* piConnects;
    const int* piStarts;
    int iNumConnects;
    int iNumElements;
    int* piNeighbours;
    const int* piFaceStarts;
    const VTubyte* pPartitions;  // per face, null with a single partition
    int iNumPartitions;
    int* piSlots;
    const long long* piRegionStarts;  // iNumPartitions + 1
    FaceRefs refs;
    // Positions by the lowest node of the face, so that the faces of
    // elements near each other in the connectivity meet in nearby slots
    // (lowest node index and span of the node indices), or, when that
    // piles too many faces onto the same slots, by the mixed hash.
    bool bByNode;
    int iLowestNode;
    double dNodeScale;  // 2^32 / span of the node indices
    std::atomic<bool>* pClustered;
    std::atomic<bool>* pFull;
    VTubyte* pTags;  // per slot, 8 bits of the hash of the face in it

    unsigned Position(const FaceKey& key) const {
        if (!bByNode) return (unsigned)(key.hash >> 32);
        const double x = ((double)key.v[0] - iLowestNode) * dNodeScale;
        return x < 4294967295.0 ? (unsigned)x : 0xffffffffu;
    }
    static VTubyte Tag(const FaceKey& key) { return (VTubyte)key.hash; }

    int Type(int e) const { return piTypes ? piTypes[e] : iCommonType; }
    static const VTElementTypeRecord& Record(int iType) {
        return VTElementTypeTable[(unsigned)iType < (unsigned)VT_NUM_ELEMENT_TYPES ? iType : VT_ELEMENT_NULL];
    }
    // Whether the faces of element e take part in the search.
    bool Searched(const VTElementTypeRecord& rec, int e) const {
        if (!rec.bVolume || rec.iNumFaces == 0) return false;
        const int iStart = piStarts[e];
        return iStart >= 0 && rec.iNumNodes <= iNumConnects - iStart;
    }

    bool SameFace(int ref, const FaceKey& key) const {
        const int e = refs.Element(ref);
        const VTubyte* row = Record(Type(e)).pFaces[refs.Row(ref)];
        if (row[0] != key.n) return false;
        int v[8];
        SortedFaceNodes(row, piConnects + piStarts[e], v);
        for (int k = 0; k < key.n; k++)
            if (v[k] != key.v[k]) return false;
        return true;
    }

    // The partition of every searched face of elements [first, last), and
    // the number of faces per partition.
    void Partition(int first, int last, VTubyte* pOut, long long* piCounts) const {
        FaceKey key;
        for (int e = first; e < last; e++) {
            const VTElementTypeRecord& rec = Record(Type(e));
            if (!Searched(rec, e)) continue;
            const int* piNodes = piConnects + piStarts[e];
            const int g = piFaceStarts[e];
            for (int f = 0; f < rec.iNumFaces; f++) {
                MakeFaceKey(rec.pFaces[f], piNodes, key);
                const int p = PartitionOf(Position(key), iNumPartitions);
                pOut[g + f] = (VTubyte)p;
                piCounts[p]++;
            }
        }
    }

    // Inserts the faces of partition p in ascending face order, then gives
    // every face of the partition its neighbour.
    void Search(int p) const {
        const long long iRegion = piRegionStarts[p];
        const unsigned iSize = (unsigned)(piRegionStarts[p + 1] - iRegion);
        int* piRegion = piSlots + iRegion;
        VTubyte* pRegionTags = pTags + iRegion;
        for (unsigned s = 0; s < iSize; s++) piRegion[s] = -1;
        if (iSize == 0) return;

        // Faces are taken in small groups whose slots are fetched ahead.
        const int kAhead = 8;
        FaceKey keys[kAhead];
        int aiRefs[kAhead];
        int aiFaces[kAhead];
        unsigned aiSlots[kAhead];
        int iPending = 0;
        // Past this many probes for one face the slots by node are crowded:
        // the search stops and is run again by the mixed hash.
        const unsigned kMaxProbes = 512;
        bool bCrowded = false;
        // A region filled past 7/8 by distinct faces is too small: the
        // search is run again with twice the slots.
        const unsigned long long iFullAt = (unsigned long long)iSize * 7 / 8;
        unsigned long long iDistinct = 0;
        auto flush = [&]() {
            for (int i = 0; i < iPending && !bCrowded; i++) {
                const FaceKey& key = keys[i];
                unsigned s = aiSlots[i];
                unsigned iProbes = 0;
                const VTubyte tag = Tag(key);
                while (true) {
                    const int ref = piRegion[s];
                    if (ref < 0) break;
                    if (pRegionTags[s] == tag && SameFace(ref, key)) {
                        piNeighbours[aiFaces[i]] = ref;  // chain to the face seen before
                        break;
                    }
                    if (++s == iSize) s = 0;
                    if (bByNode && ++iProbes > kMaxProbes) {
                        bCrowded = true;
                        iPending = 0;
                        pClustered->store(true, std::memory_order_relaxed);
                        return;
                    }
                }
                if (piRegion[s] < 0 && ++iDistinct > iFullAt) {
                    bCrowded = true;
                    iPending = 0;
                    pFull->store(true, std::memory_order_relaxed);
                    return;
                }
                piRegion[s] = aiRefs[i];
                pRegionTags[s] = tag;
            }
            iPending = 0;
        };
        for (int e = 0; e < iNumElements && !bCrowded; e++) {
            const VTElementTypeRecord& rec = Record(Type(e));
            if (!Searched(rec, e)) continue;
            const int g = piFaceStarts[e];
            for (int f = 0; f < rec.iNumFaces && !bCrowded; f++) {
                if (pPartitions && pPartitions[g + f] != p) continue;
                FaceKey& key = keys[iPending];
                MakeFaceKey(rec.pFaces[f], piConnects + piStarts[e], key);
                aiSlots[iPending] = SlotOf(Position(key), iNumPartitions, iSize);
                __builtin_prefetch(piRegion + aiSlots[iPending], 1);
                aiRefs[iPending] = refs.Encode(e, f, g + f);
                aiFaces[iPending] = g + f;
                if (++iPending == kAhead) flush();
            }
        }
        flush();
        if (bCrowded || pClustered->load(std::memory_order_relaxed) || pFull->load(std::memory_order_relaxed)) return;

        // Each slot holds the last of the faces that are one face. The last
        // face names the element of the first face of another element; every
        // face of another element than the last face's names that element;
        // the other faces of the last face's element stay outer (-1).
        for (unsigned s = 0; s < iSize; s++) {
            const int last = piRegion[s];
            if (last < 0) continue;
            const int gLast = refs.Face(last);
            if (piNeighbours[gLast] < 0) continue;  // a face of its own
            int first = last;
            while (piNeighbours[refs.Face(first)] >= 0) first = piNeighbours[refs.Face(first)];
            const int eFirst = refs.Element(first);
            const int eLast = refs.Element(last);
            int ref = last;
            while (ref >= 0) {
                const int g = refs.Face(ref);
                const int next = piNeighbours[g];
                const int e = refs.Element(ref);
                if (eFirst == eLast)
                    piNeighbours[g] = -1;
                else if (ref == last)
                    piNeighbours[g] = eFirst;
                else
                    piNeighbours[g] = e == eLast ? -1 : eLast;
                ref = next;
            }
        }
    }
};

}  // namespace

bool VTDataFEMElements::ComputeNeighbourInformation() {
    if (m_pNeighbours && m_pFaceStarts) return true;
    DeleteNeighbourInformation();
    VTTraceTimer timer("FEMElements::CompNeighbourInfo");

    m_pNeighbours = VTNew<VTIntArray>();
    m_pFaceStarts = VTNew<VTIntArray>();
    if (!m_pNeighbours || !m_pFaceStarts) {
        DeleteNeighbourInformation();
        return false;
    }
    const int n = GetNumElementFaces(-1);
    if (n < 1) return true;

    const int iNumElements = GetNumElements();
    if (!m_pNeighbours->Alloc(n, -1, true) || !m_pFaceStarts->Alloc(iNumElements, -1, true)) {
        DeleteNeighbourInformation();
        return VTAllocError("VTDataFEMElements::ComputeNeighbourInformation()", kSource, __LINE__);
    }
    int* piNeighbours = m_pNeighbours->GetData();
    int* piFaceStarts = m_pFaceStarts->GetData();

    NeighbourSearch search{m_piElementTypes,
                           m_iElementType,
                           m_connects.GetData(),
                           m_elementStarts.GetData(),
                           m_connects.GetNumItems(),
                           iNumElements,
                           piNeighbours,
                           piFaceStarts,
                           nullptr,
                           1,
                           nullptr,
                           nullptr,
                           FaceRefs(piFaceStarts, nullptr),
                           true,
                           0,
                           1.0,
                           nullptr,
                           nullptr,
                           nullptr};

    // Face starts, and the range of the nodes of the searched faces.
    int g = 0;
    long long iNumSearched = 0;
    int iLowest = INT_MAX, iHighest = INT_MIN;
    for (int e = 0; e < iNumElements; e++) {
        const VTElementTypeRecord& record = NeighbourSearch::Record(search.Type(e));
        if (record.iNumFaces == 0) {
            piFaceStarts[e] = -1;
            continue;
        }
        piFaceStarts[e] = g;
        g += record.iNumFaces;
        if (!search.Searched(record, e)) continue;
        iNumSearched += record.iNumFaces;
        const int* piNodes = search.piConnects + search.piStarts[e];
        for (int k = 0; k < record.iNumNodes; k++) {
            if (piNodes[k] < iLowest) iLowest = piNodes[k];
            if (piNodes[k] > iHighest) iHighest = piNodes[k];
        }
    }
    timer.PrintLapMs("Done creating array", true);

    // The work is split into partitions of the table, so that each part
    // owns whole faces; the result depends only on which faces are the same.
    int iParts = VTGetNumParallelParts(iNumSearched);
    if (iParts > 255) iParts = 255;
    VTubyte* pPartitions = nullptr;
    int* piFaceElements = nullptr;
    int* piSlots = nullptr;
    VTubyte* pTags = nullptr;
    long long iNumSlots = 0;
    long long aiRegionStarts[256 + 1];
    std::vector<long long> counts;
    std::atomic<bool> bClustered{false};
    std::atomic<bool> bFull{false};
    auto release = [&]() {
        VTMemFree(pPartitions);
        VTMemFree(piFaceElements);
        VTMemFreeLarge(piSlots, sizeof(int) * (size_t)iNumSlots);
        VTMemFreeLarge(pTags, (size_t)iNumSlots);
    };
    auto fail = [&](int iLine) {
        release();
        DeleteNeighbourInformation();
        return VTAllocError("VTDataFEMElements::ComputeNeighbourInformation()", kSource, iLine);
    };
    if (!FaceRefs::Packable(iNumElements) || g_bNeighbourFaceTable.load()) {
        piFaceElements = (int*)VTMemAlloc(sizeof(int) * (size_t)n);
        if (!piFaceElements) return fail(__LINE__);
        for (int e = 0; e < iNumElements; e++) {
            const int iFaces = NeighbourSearch::Record(search.Type(e)).iNumFaces;
            for (int f = 0; f < iFaces; f++) piFaceElements[piFaceStarts[e] + f] = e;
        }
        search.refs = FaceRefs(piFaceStarts, piFaceElements);
    }
    if (iParts > 1) {
        pPartitions = (VTubyte*)VTMemAlloc((size_t)n);
        if (!pPartitions) return fail(__LINE__);
        try {
            counts.resize((size_t)iParts * iParts);
        } catch (const std::exception&) {
            return fail(__LINE__);
        }
    }
    search.pPartitions = pPartitions;
    search.iNumPartitions = iParts;
    search.piRegionStarts = aiRegionStarts;
    search.iLowestNode = iLowest;
    search.dNodeScale = 4294967296.0 / (iLowest <= iHighest ? (double)iHighest - iLowest + 1.0 : 1.0);
    search.pClustered = &bClustered;
    search.pFull = &bFull;
    timer.PrintLapMs("Hashing", true);

    // Slots first for three quarters of the faces of each partition, which
    // holds the distinct faces of a solid mesh (most faces come in pairs);
    // twice as many when they do not fit. Slots by node first, by the mixed
    // hash when those crowd.
    int iQuarters = 3;
    search.bByNode = true;
    while (true) {
        const long long iWanted = iNumSearched * iQuarters / 4 + 2 * (long long)iParts;
        if (iWanted > iNumSlots) {
            VTMemFreeLarge(piSlots, sizeof(int) * (size_t)iNumSlots);
            VTMemFreeLarge(pTags, (size_t)iNumSlots);
            piSlots = nullptr;
            pTags = nullptr;
            iNumSlots = iWanted;
            piSlots = (size_t)iNumSlots <= SIZE_MAX / sizeof(int)
                          ? (int*)VTMemAllocLarge(sizeof(int) * (size_t)iNumSlots)
                          : nullptr;
            if (!piSlots) return fail(__LINE__);
            pTags = (VTubyte*)VTMemAllocLarge((size_t)iNumSlots);
            if (!pTags) return fail(__LINE__);
        }
        search.piSlots = piSlots;
        search.pTags = pTags;
        bClustered.store(false);
        bFull.store(false);
        // Every face starts outer (-1), the end of its chain.
        VTRunParallel(iParts, [&](int part) {
            const int iFirst = VTParallelPartStart(n, iParts, part), iLast = VTParallelPartStart(n, iParts, part + 1);
            for (int i = iFirst; i < iLast; i++) piNeighbours[i] = -1;
        });
        if (iParts > 1) {
            // Per element range, the count of its faces in every partition.
            std::fill(counts.begin(), counts.end(), 0);
            VTRunParallel(iParts, [&](int part) {
                search.Partition(VTParallelPartStart(iNumElements, iParts, part),
                                 VTParallelPartStart(iNumElements, iParts, part + 1), pPartitions,
                                 counts.data() + (size_t)part * iParts);
            });
            aiRegionStarts[0] = 0;
            for (int p = 0; p < iParts; p++) {
                long long iCount = 0;
                for (int part = 0; part < iParts; part++) iCount += counts[(size_t)part * iParts + p];
                aiRegionStarts[p + 1] = aiRegionStarts[p] + iCount * iQuarters / 4 + 2;
            }
        } else {
            aiRegionStarts[0] = 0;
            aiRegionStarts[1] = iNumSearched * iQuarters / 4 + 2;
        }
        VTRunParallel(iParts, [&](int p) { search.Search(p); });
        if (bClustered.load() && search.bByNode)
            search.bByNode = false;
        else if (bFull.load() && iQuarters < 6)
            iQuarters = 6;
        else
            break;
    }
    release();
    timer.PrintLapMs("Finding neighbours", true);
    timer.PrintElapsedMs("Total.");
    return true;
}

bool VTDataFEMElements::GetNeighbour(int iElement, int iFace, int* piNeighbour, int* piNeighbourFace) const {
    *piNeighbour = -1;
    if (piNeighbourFace) *piNeighbourFace = -1;
    if (!m_pNeighbours || !m_pFaceStarts) return false;
    const int iStart = m_pFaceStarts->GetNumItems() > iElement ? (*m_pFaceStarts)[iElement] : -1;
    if (iStart < 0) return true;
    const int iNeighbour = (*m_pNeighbours)[iStart + iFace];
    *piNeighbour = iNeighbour;
    if (piNeighbourFace && iNeighbour >= 0) {
        const int iOtherStart = (*m_pFaceStarts)[iNeighbour];
        const int iOtherFaces = TypeRecord(GetElementType(iNeighbour)).iNumFaces;
        for (int f = 0; iOtherStart >= 0 && f < iOtherFaces; f++) {
            if ((*m_pNeighbours)[iOtherStart + f] == iElement) {
                *piNeighbourFace = f;
                break;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Searches by node and by edge
// ---------------------------------------------------------------------------

bool VTDataFEMElements::FindElementsWithNode(int iNode, VTIntArray* pElements) const {
    const int iNumElements = GetNumElements();
    const int iNumConnects = m_connects.GetNumItems();
    const int* piConnects = m_connects.GetData();
    int iStart = 0;
    for (int e = 0; e < iNumElements; e++) {
        const int n = TypeRecord(GetElementType(e)).iNumNodes;
        for (int k = 0; k < n && iStart + k < iNumConnects; k++)
            if (piConnects[iStart + k] == iNode && !pElements->Add(e)) return false;
        iStart += n;
    }
    return true;
}

bool VTDataFEMElements::FindElementsWithEdge(int iNodeA, int iNodeB, VTIntArray* pElements) const {
    const int iNumElements = GetNumElements();
    const int iNumConnects = m_connects.GetNumItems();
    const int* piConnects = m_connects.GetData();
    int iStart = 0;
    for (int e = 0; e < iNumElements; e++) {
        const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
        const int n = record.iNumNodes;
        if (record.iNumFaces > 0 && record.pCornerFaces && iStart + n <= iNumConnects) {
            const int* piNodes = piConnects + iStart;
            bool bFound = false;
            for (int f = 0; f < record.iNumFaces && !bFound; f++) {
                const VTubyte* row = record.pCornerFaces[f];
                const int m = row[0];
                for (int k = 0; k < m; k++) {
                    const int a = piNodes[row[1 + k]];
                    const int b = piNodes[row[1 + (k + 1) % m]];
                    if ((a == iNodeA && b == iNodeB) || (a == iNodeB && b == iNodeA)) {
                        bFound = true;
                        break;
                    }
                }
            }
            if (bFound && !pElements->Add(e)) return false;
        }
        iStart += n;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Outer surface
// ---------------------------------------------------------------------------

bool VTDataFEMElements::CreateIFS(VTPartIFS* pPartIFS, const VTubyte* pElementFlags, VTubyte flagMask,
                                  VTubyte flagValue, const VTubyte* pVisibility, bool bOuterFacesOnly,
                                  bool bFirstOrder) {
    if (!ComputeNeighbourInformation())
        return VTDebugError("VTDataFEMElements::CreateIFS", kSource, __LINE__,
                            "Error computing element neighbour information");
    const int iNumElements = GetNumElements();
    if (iNumElements < 1) return true;

    const int* piNeighbours = m_pNeighbours->GetNumItems() > 0 ? m_pNeighbours->GetData() : nullptr;
    const int* piFaceStarts = m_pFaceStarts->GetNumItems() > 0 ? m_pFaceStarts->GetData() : nullptr;
    auto selected = [&](int e) { return !pElementFlags || (pElementFlags[e] & flagMask) == flagValue; };
    // An element whose nodes lie outside the connectivity adds nothing.
    auto emits = [&](int e) { return selected(e) && StretchInside(*this, e, TypeRecord(GetElementType(e)).iNumNodes); };
    // In outer-faces-only mode a face is hidden by a neighbour that is present
    // and selected.
    auto skipped = [&](int e, int f) {
        if (!bOuterFacesOnly || !piNeighbours || !piFaceStarts || piFaceStarts[e] < 0) return false;
        const int nb = piNeighbours[piFaceStarts[e] + f];
        return nb >= 0 && (!pVisibility || (pVisibility[nb] & 1)) && selected(nb);
    };

    // Counting pass.
    long long iNumPolygons = 0;
    long long iNumConnects = 0;
    for (int e = 0; e < iNumElements; e++) {
        if (!emits(e)) continue;
        const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
        if (record.iNumFaces > 0) {
            for (int f = 0; f < record.iNumFaces; f++) {
                if (skipped(e, f)) continue;
                int iPolygons = 0, iNodes = 0;
                VTGetElementSurfacePolygonCounts(record.iType, (VTubyte)f, &iPolygons, &iNodes, bFirstOrder);
                iNumPolygons += iPolygons;
                iNumConnects += iNodes;
            }
        } else {
            iNumPolygons += record.iNumSurfacePolygons;
            iNumConnects += record.iNumSurfaceNodes;
        }
    }
    if (iNumPolygons <= 0 || iNumConnects <= 0) return true;
    if (iNumPolygons > 0x7fffffff || iNumConnects > 0x7fffffff ||
        !pPartIFS->Allocate((int)iNumPolygons, (int)iNumConnects, true, iNumElements, true, false, false))
        return VTAllocError("VTDataFEMElements::CreateIFS", kSource, __LINE__);

    // Filling pass; the flag byte of each element says whether it added any
    // polygon, whether it is visible, and carries its own flags.
    VTubyte* pFlags = pPartIFS->GetElementFlags();
    for (int e = 0; e < iNumElements; e++) {
        const int iBefore = pPartIFS->GetNumPolygons();
        if (emits(e)) {
            const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
            const int* piNodes = GetElementNodes(e);
            if (record.iNumFaces > 0) {
                for (int f = 0; f < record.iNumFaces; f++) {
                    if (skipped(e, f)) continue;
                    if (!VTAddElementSurfacePolygons(record.iType, piNodes, pPartIFS, e, (VTubyte)f, bFirstOrder)) {
                        pPartIFS->Clear();
                        return false;
                    }
                }
            } else if (!VTAddElementSurfacePolygons(record.iType, piNodes, pPartIFS, e, VT_NO_FACE, bFirstOrder)) {
                pPartIFS->Clear();
                return false;
            }
        }
        if (pFlags) {
            VTubyte flag = 0;
            if (pPartIFS->GetNumPolygons() == iBefore) flag |= 1;
            if (pVisibility && pVisibility[e] != 0) flag |= 2;
            if (pElementFlags) flag |= pElementFlags[e];
            pFlags[e] = flag;
        }
    }
    return true;
}
