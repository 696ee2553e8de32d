// Element faces, neighbours and the outer surface of a part.
#include "VTOElementFaces.h"

#include <climits>

#include "VTOAlloc.h"
#include "VTOIFSGeometry.h"
#include "VTOSort.h"
#include "VTOTrace.h"

namespace {

const char* const kSource = "VTODataFEMGeometry";

// The global node indices of one face row of an element; their count.
inline int FaceNodes(const VTubyte* row, const int* piElementNodes, int aiOut[8])
{
    const int n = row[0];
    for (int k = 0; k < n; k++) aiOut[k] = piElementNodes[row[1 + k]];
    return n;
}

// Whether an element's stretch of iNumNodes nodes lies inside the
// connectivity. Starts come from files: an element whose nodes would lie
// beyond the connectivity takes no part in the neighbour search or the
// surface instead of being read past the end.
inline bool StretchInside(const VTDataFEMElements& elements, int iElement, int iNumNodes)
{
    const int iStart = elements.GetElementNodeStart(iElement);
    return iStart >= 0 && iNumNodes <= elements.GetConnects().GetNumItems() - iStart;
}

}  // namespace

bool VTIsSameElementFace(const int* piNodesA, int iNumA, const int* piNodesB, int iNumB)
{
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

bool VTDataFEMElements::GetElementSurface(int iElement, VTubyte iFace, VTIntArray* pNodes) const
{
    if (iFace == VT_NO_FACE) return false;
    const VTElementTypeRecord& record = TypeRecord(GetElementType(iElement));
    if (iFace >= record.iNumFaces || !record.pFaces) return false;
    const VTubyte* row = record.pFaces[iFace];
    const int n = row[0];
    if (!pNodes->Alloc(n, -1, true))
        return VTAllocError("VTDataFEMElements::GetElementSurface()", kSource, __LINE__);
    FaceNodes(row, GetElementNodes(iElement), pNodes->GetData());
    return true;
}

namespace {

int g_iFaceNodeOffsetBuilds = 0;

// An offset summed in 64 bits as an int, -1 when it does not fit.
inline int FitOffset(long long iOffset)
{
    return iOffset >= 0 && iOffset <= INT_MAX ? (int)iOffset : -1;
}

}  // namespace

int VTTestGetFaceNodeOffsetBuilds()
{
    return g_iFaceNodeOffsetBuilds;
}

const int* VTDataFEMElements::FaceNodeOffsets() const
{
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

int VTDataFEMElements::GetElementSurfaceNodeOffset(int iElement, VTubyte iFace) const
{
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

bool VTDataFEMElements::ComputeElementSurfaceNodeStartArray(VTIntArray* pStarts) const
{
    const int iNumElements = GetNumElements();
    if (iNumElements < 1) return true;
    const int iTotal = GetNumElementSurfaceNodes(-1);
    if (iTotal < 1) return true;
    if (!pStarts->Alloc(iTotal, -1, true))
        return VTAllocError("VTDataFEMElements::ComputeElementSurfaceNodeStartArray()", kSource, __LINE__);
    int* pi = pStarts->GetData();
    int g = 0;
    int iOffset = 0;
    for (int e = 0; e < iNumElements; e++) {
        const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
        for (int f = 0; f < record.iNumFaces && g < iTotal; f++) {
            pi[g++] = iOffset;
            iOffset += record.pFaces[f][0];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Neighbours
// ---------------------------------------------------------------------------

void VTDataFEMElements::DeleteNeighbourInformation()
{
    delete m_pNeighbours;
    m_pNeighbours = nullptr;
    delete m_pFaceStarts;
    m_pFaceStarts = nullptr;
}

bool VTDataFEMElements::ComputeNeighbourInformation()
{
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

    // Every face starts with the mark -2 - e of its unmatched element.
    int g = 0;
    for (int e = 0; e < iNumElements; e++) {
        const int iNumFaces = TypeRecord(GetElementType(e)).iNumFaces;
        if (iNumFaces == 0) {
            piFaceStarts[e] = -1;
            continue;
        }
        piFaceStarts[e] = g;
        for (int f = 0; f < iNumFaces; f++) piNeighbours[g++] = -2 - e;
    }
    timer.PrintLapMs("Done creating array", true);

    // Faces of solid elements into buckets by the sum of their node indices.
    const int iNumBuckets = n / 2 > 1 ? n / 2 : 1;
    VTHash hash;
    if (!hash.Init(n, iNumBuckets)) {
        DeleteNeighbourInformation();
        return VTAllocError("VTDataFEMElements::ComputeNeighbourInformation()", kSource, __LINE__);
    }
    for (int e = 0; e < iNumElements; e++) {
        const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
        if (!record.bVolume || record.iNumFaces == 0 || !StretchInside(*this, e, record.iNumNodes)) continue;
        const int* piNodes = GetElementNodes(e);
        for (int f = 0; f < record.iNumFaces; f++) {
            const VTubyte* row = record.pFaces[f];
            long long iSum = 0;
            for (int k = 0; k < row[0]; k++) iSum += piNodes[row[1 + k]];
            int iBucket = (int)(iSum % iNumBuckets);
            if (iBucket < 0) iBucket += iNumBuckets;
            if (!hash.Insert(iBucket, piFaceStarts[e] + f)) {
                DeleteNeighbourInformation();
                return VTAllocError("VTDataFEMElements::ComputeNeighbourInformation()", kSource, __LINE__);
            }
        }
    }
    timer.PrintLapMs("Hashing", true);

    // Within each bucket, from its head (the face inserted last): a face
    // still unmatched is compared with every later unmatched face of another
    // element. It keeps being compared after a match, so a face shared by
    // more than two elements names the last of its matches.
    int aiNodesP[8];
    int aiNodesQ[8];
    for (int b = 0; b < iNumBuckets; b++) {
        const VTHashEntry* pHead = hash.GetBucket(b);
        if (!pHead) continue;
        if (!pHead->next) {
            piNeighbours[pHead->value] = -1;
            continue;
        }
        for (const VTHashEntry* p = pHead; p; p = p->next) {
            const int iMarkP = piNeighbours[p->value];
            if (iMarkP >= -1) continue;
            const int ep = -iMarkP - 2;
            const int iNumP = FaceNodes(TypeRecord(GetElementType(ep)).pFaces[p->value - piFaceStarts[ep]],
                                        GetElementNodes(ep), aiNodesP);
            for (const VTHashEntry* q = p->next; q; q = q->next) {
                const int iMarkQ = piNeighbours[q->value];
                if (iMarkQ >= -1 || iMarkQ == iMarkP) continue;
                const int eq = -iMarkQ - 2;
                const VTubyte* rowQ = TypeRecord(GetElementType(eq)).pFaces[q->value - piFaceStarts[eq]];
                if (rowQ[0] != iNumP) continue;
                const int iNumQ = FaceNodes(rowQ, GetElementNodes(eq), aiNodesQ);
                if (!VTIsSameElementFace(aiNodesP, iNumP, aiNodesQ, iNumQ)) continue;
                piNeighbours[p->value] = eq;
                piNeighbours[q->value] = ep;
            }
        }
    }
    timer.PrintLapMs("Finding neighbours", true);

    for (int i = 0; i < n; i++)
        if (piNeighbours[i] < 0) piNeighbours[i] = -1;
    timer.PrintElapsedMs("Total.");
    return true;
}

bool VTDataFEMElements::GetNeighbour(int iElement, int iFace, int* piNeighbour, int* piNeighbourFace) const
{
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

bool VTDataFEMElements::FindElementsWithNode(int iNode, VTIntArray* pElements) const
{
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

bool VTDataFEMElements::FindElementsWithEdge(int iNodeA, int iNodeB, VTIntArray* pElements) const
{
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
                                  bool bFirstOrder)
{
    if (!ComputeNeighbourInformation())
        return VTDebugError("VTDataFEMElements::CreateIFS", kSource, __LINE__,
                            "Error computing element neighbour information");
    const int iNumElements = GetNumElements();
    if (iNumElements < 1) return true;

    const int* piNeighbours = m_pNeighbours->GetNumItems() > 0 ? m_pNeighbours->GetData() : nullptr;
    const int* piFaceStarts = m_pFaceStarts->GetNumItems() > 0 ? m_pFaceStarts->GetData() : nullptr;
    auto selected = [&](int e) { return !pElementFlags || (pElementFlags[e] & flagMask) == flagValue; };
    // An element whose nodes lie outside the connectivity adds nothing.
    auto emits = [&](int e) {
        return selected(e) && StretchInside(*this, e, TypeRecord(GetElementType(e)).iNumNodes);
    };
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
