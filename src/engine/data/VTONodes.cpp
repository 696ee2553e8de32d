// Node sets and compact normals.
#include "VTONodes.h"

#include <cstdio>
#include <cstring>

#include "VTOAlloc.h"
#include "VTOString.h"
#include "VTOTrace.h"

namespace {

// The source name handed to VTAllocError together with the failing method and line.
const char* const kSource = "VTOGeometry";

// Copies an optional int array into *ppTarget: created when the source has
// one, deleted when it has not. False when the copy cannot be allocated.
bool CopyOptionalArray(const VTIntArray* pSource, VTIntArray** ppTarget) {
    // A source without the array makes the target drop its own, so a copy never keeps IDs or
    // source indices the source lacks.
    if (!pSource) {
        delete *ppTarget;
        *ppTarget = nullptr;
        return true;
    }
    if (!*ppTarget) {
        *ppTarget = VTNew<VTIntArray>();
        if (!*ppTarget) return false;
    }
    **ppTarget = *pSource;
    // Success is judged by the target reaching the source's capacity after the assignment; any
    // other capacity is reported as a failed allocation.
    return (*ppTarget)->GetCapacity() == pSource->GetCapacity();
}

// ID and source arrays may be handed in from outside (SetNodeIDs) with fewer
// items than there are nodes; such nodes read as having none.
inline bool HasItem(const VTIntArray* pArray, int i) { return pArray && i < pArray->GetNumItems(); }

// Grows an optional array by the automatic step when item i does not fit.
bool HasRoomFor(VTArray* pArray, int i) {
    // A null array needs no room, so optional arrays that are absent never stop an append.
    if (!pArray || i < pArray->GetCapacity()) return true;
    // The step is an eighth of the capacity, clamped to 4..1024: capacity 0 grows to i + 4,
    // capacity 100 to i + 12, capacity 16384 to i + 1024.
    int iStep = pArray->GetCapacity() / 8;
    iStep = iStep < 4 ? 4 : (iStep > 1024 ? 1024 : iStep);
    return pArray->Resize(i + iStep, pArray->GetGrowBy(), false);
}

}  // namespace

// ---------------------------------------------------------------------------
// VTNodes

VTNodes::VTNodes(bool bWithNodeIDs, bool bWithSourceIndices)
    : m_pCoordinates(VTNew<VTVectorArray>()),
      m_pNodeIDs(bWithNodeIDs ? VTNew<VTIntArray>() : nullptr),
      m_pSourceIndices(bWithSourceIndices ? VTNew<VTIntArray>() : nullptr) {
    SetClassTag("VTNodes");
    // Marked dirty so that the first GetBoundingBox computes the box from the coordinates.
    m_boundingBox.dirty = 1;
}

VTNodes::~VTNodes() {
    delete m_pCoordinates;
    delete m_pNodeIDs;
    delete m_pSourceIndices;
}

bool VTNodes::SetNumNodes(int n) {
    // Marked dirty before any check, so even a negative or failing call leaves the box to be
    // recomputed.
    m_boundingBox.dirty = 1;
    if (n < 0) return false;
    // Zero frees every array but keeps the array objects, so later appends reuse them.
    if (n == 0) {
        if (m_pCoordinates) m_pCoordinates->Free();
        if (m_pNodeIDs) m_pNodeIDs->Free();
        if (m_pSourceIndices) m_pSourceIndices->Free();
        return true;
    }
    if (!m_pCoordinates) {
        m_pCoordinates = VTNew<VTVectorArray>();
        if (!m_pCoordinates) return false;
    }
    if (!m_pCoordinates->Resize(n, -1, true)) return false;
    if (m_pNodeIDs && !m_pNodeIDs->Resize(n, -1, true)) return false;
    if (m_pSourceIndices && !m_pSourceIndices->Resize(n, -1, true)) return false;
    return true;
}

int VTNodes::AddNode(const VTVector& position, int iNodeID, int iSourceIndex) {
    if (!m_pCoordinates) {
        m_pCoordinates = VTNew<VTVectorArray>();
        if (!m_pCoordinates) return -1;
    }
    // The new node's index is the coordinates' item count; the ID and source arrays are written at
    // the same index.
    const int iIndex = m_pCoordinates->GetNumItems();
    // Make room in all arrays first, so that they stay in step when one of
    // them cannot grow.
    if (!HasRoomFor(m_pCoordinates, iIndex) || !HasRoomFor(m_pNodeIDs, iIndex) ||
        !HasRoomFor(m_pSourceIndices, iIndex)) {
        return -1;
    }
    m_pCoordinates->Set(iIndex, position);
    if (m_pNodeIDs) m_pNodeIDs->Set(iIndex, iNodeID);
    if (m_pSourceIndices) m_pSourceIndices->Set(iIndex, iSourceIndex);
    // The box is widened and still marked dirty: GetCachedBoundingBox already covers the new
    // point, while GetBoundingBox rebuilds it from all coordinates.
    m_boundingBox.Include(position);
    m_boundingBox.dirty = 1;
    return iIndex;
}

void VTNodes::GetNode(int iIndex, VTNodeRecord* pRecord) const {
    const VTVector& p = (*m_pCoordinates)[iIndex];
    pRecord->x = p.x;
    pRecord->y = p.y;
    pRecord->z = p.z;
    // -1 when the node has no ID, whether the array is absent or shorter than the coordinates.
    pRecord->iNodeID = HasItem(m_pNodeIDs, iIndex) ? (*m_pNodeIDs)[iIndex] : -1;
    pRecord->iSourceIndex = HasItem(m_pSourceIndices, iIndex) ? (*m_pSourceIndices)[iIndex] : -1;
}

void VTNodes::SetNode(int iIndex, const VTNodeRecord& record) {
    m_pCoordinates->SetAt(iIndex, record.x, record.y, record.z);
    m_boundingBox.dirty = 1;
    // A negative ID or source index in the record leaves the stored one as it is; SetNode never
    // grows these arrays.
    if (record.iNodeID >= 0 && HasItem(m_pNodeIDs, iIndex)) (*m_pNodeIDs)[iIndex] = record.iNodeID;
    if (record.iSourceIndex >= 0 && HasItem(m_pSourceIndices, iIndex)) {
        (*m_pSourceIndices)[iIndex] = record.iSourceIndex;
    }
}

void VTNodes::SetCoordinates(VTVectorArray* pCoordinates) {
    // The nodes own the array from here on and delete it in the destructor; handing in the array
    // already held keeps it.
    if (pCoordinates != m_pCoordinates) delete m_pCoordinates;
    m_pCoordinates = pCoordinates;
    m_boundingBox.dirty = 1;
}

void VTNodes::SetNodeIDs(VTIntArray* pNodeIDs) {
    if (pNodeIDs != m_pNodeIDs) delete m_pNodeIDs;
    m_pNodeIDs = pNodeIDs;
}

void VTNodes::SetSourceIndices(VTIntArray* pSourceIndices) {
    if (pSourceIndices != m_pSourceIndices) delete m_pSourceIndices;
    m_pSourceIndices = pSourceIndices;
}

bool VTNodes::CopyCoordinates(const VTVectorArray& coordinates) {
    m_boundingBox.dirty = 1;
    if (!m_pCoordinates) {
        m_pCoordinates = VTNew<VTVectorArray>();
        if (!m_pCoordinates) return false;
    }
    if (coordinates.GetNumItems() < 1) return true;
    return m_pCoordinates->SetValues(coordinates.GetData(), coordinates.GetNumItems(), 0);
}

int VTNodes::FindNodeByID(int iNodeID) const {
    // -1 without an ID array or without nodes; otherwise the answer of the array's Find.
    if (!m_pNodeIDs || GetNumNodes() < 1) return -1;
    return m_pNodeIDs->Find(iNodeID, 0, true);
}

const VTBoundingBox* VTNodes::GetBoundingBox(VTBoundingBox* pBox) {
    if (GetNumNodes() < 1) return nullptr;
    // Recomputed only when dirty, so repeated calls cost nothing between changes.
    if (m_boundingBox.dirty) ComputeBoundingBox();
    if (pBox) *pBox = m_boundingBox;
    return &m_boundingBox;
}

// Returns the box as last kept, without recomputing, so it may lag behind coordinate changes.
const VTBoundingBox* VTNodes::GetCachedBoundingBox(VTBoundingBox* pBox) const {
    if (GetNumNodes() < 1) return nullptr;
    if (pBox) *pBox = m_boundingBox;
    return &m_boundingBox;
}

void VTNodes::ComputeBoundingBox() {
    m_boundingBox.Reset();
    if (m_pCoordinates) m_boundingBox.Include(*m_pCoordinates);
    m_boundingBox.dirty = 0;
}

bool VTNodes::Copy(const VTNodes& other) {
    if (&other == this) return true;
    bool bOk = true;
    // A source without coordinates empties ours instead of deleting the array.
    if (!other.m_pCoordinates) {
        if (m_pCoordinates) m_pCoordinates->Free();
    } else {
        if (!m_pCoordinates) m_pCoordinates = VTNew<VTVectorArray>();
        bOk = m_pCoordinates != nullptr;
        if (bOk) {
            *m_pCoordinates = *other.m_pCoordinates;
            bOk = m_pCoordinates->GetCapacity() == other.m_pCoordinates->GetCapacity();
        }
    }
    bOk = bOk && CopyOptionalArray(other.m_pNodeIDs, &m_pNodeIDs) &&
          CopyOptionalArray(other.m_pSourceIndices, &m_pSourceIndices);
    if (!bOk) {
        m_boundingBox.dirty = 1;
        return VTAllocError("VTNodes::Copy()", kSource, __LINE__);
    }
    // The box, dirty flag included, is taken from the source, so a clean source box needs no
    // recomputation here.
    m_boundingBox = other.m_boundingBox;
    return true;
}

bool VTNodes::CreateInterpolatedNodes(const VTNodes& first, const VTNodes& second, float fFactor, bool bWithIDs) {
    // The second set comes from elsewhere (another state, a file): a shorter
    // one would be read past its end.
    if (second.GetNumNodes() < first.GetNumNodes()) return false;

    bool bOk = true;
    if (!m_pCoordinates) m_pCoordinates = VTNew<VTVectorArray>();
    if (!m_pCoordinates) {
        bOk = false;
    } else if (first.GetNumNodes() < 1) {
        m_pCoordinates->Free();
    } else {
        bOk = m_pCoordinates->Interpolate(*first.m_pCoordinates, *second.m_pCoordinates, fFactor);
    }
    if (bOk) {
        // IDs and source indices come from the first set only; without bWithIDs both arrays are
        // deleted.
        if (bWithIDs) {
            bOk = CopyOptionalArray(first.m_pNodeIDs, &m_pNodeIDs) &&
                  CopyOptionalArray(first.m_pSourceIndices, &m_pSourceIndices);
        } else {
            SetNodeIDs(nullptr);
            SetSourceIndices(nullptr);
        }
    }
    if (!bOk) {
        m_boundingBox.dirty = 1;
        return VTAllocError("VTNodes::CreateInterpolatedNodes()", kSource, __LINE__);
    }
    // Always recomputed, since the interpolated positions match neither set's box.
    ComputeBoundingBox();
    return true;
}

void VTNodes::Dump() { Dump(0, -1); }

void VTNodes::Dump(int iStartIdx, int iCount) {
    const int iNumNodes = GetNumNodes();
    const int iLast = iNumNodes - 1;
    VTTraceF(">>>>VTNodes   total num nodes = %d", iNumNodes);

    // Start and end are clamped to the nodes: with 10 nodes, start 12 and count 5, the start
    // becomes 9, the end 13 is cut to 9 and one node is dumped.
    if (iStartIdx > iLast) {
        VTTraceF(">>>>ERROR in requested range (iStartIdx)");
        iStartIdx = iLast > 0 ? iLast : 0;
    }
    // With no nodes, iLast is -1, the start becomes 0 and the end stays -1, so nothing is dumped
    // and iDumped is 0.
    if (iStartIdx < 0) iStartIdx = 0;
    int iEnd = iLast;
    // A negative count dumps from the start to the last node.
    if (iCount >= 0) {
        iEnd = iStartIdx + iCount - 1;
        if (iEnd > iLast) {
            VTTraceF(">>>>ERROR in requested range (iNumNodes)");
            iEnd = iLast;
        }
    }
    const int iDumped = iEnd >= iStartIdx ? iEnd - iStartIdx + 1 : 0;
    VTTraceF(">>>>dumping range %d to %d (num nodes %d)", iStartIdx, iEnd, iDumped);
    VTTraceF(">>>>-----------------------------------------------");

    char szPart[64];
    for (int i = iStartIdx; i <= iEnd; i++) {
        VTString line;
        snprintf(szPart, sizeof(szPart), "%d: ", i);
        line += szPart;
        if (m_pNodeIDs) {
            snprintf(szPart, sizeof(szPart), "id=%d  ", HasItem(m_pNodeIDs, i) ? (*m_pNodeIDs)[i] : -1);
            line += szPart;
        }
        if (m_pSourceIndices) {
            snprintf(szPart, sizeof(szPart), "src=%d  ", HasItem(m_pSourceIndices, i) ? (*m_pSourceIndices)[i] : -1);
            line += szPart;
        }
        line += " coord=";
        const VTVector& p = (*m_pCoordinates)[i];
        for (int c = 0; c < 3; c++) {
            // Components with the undefined value print as UNDEF instead of a number.
            if (VTValueRules::IsUndefined(p[c])) {
                line += "UNDEF  ";
            } else {
                snprintf(szPart, sizeof(szPart), "%f  ", (double)p[c]);
                line += szPart;
            }
        }
        VTTraceF("%s", line.GetStr());
    }
}

// ---------------------------------------------------------------------------
// VTNormals

VTNormals::VTNormals() : m_pcNormals(nullptr), m_iNumNormals(0) { SetClassTag("VTNormals"); }

VTNormals::~VTNormals() { VTMemFree(m_pcNormals); }

bool VTNormals::SetNumNormals(int n) {
    // The same count keeps the stored normals; any other count discards them without copying.
    if (n == m_iNumNormals) return true;
    VTMemFree(m_pcNormals);
    m_pcNormals = nullptr;
    m_iNumNormals = 0;
    if (n < 1) return true;
    // Three signed bytes per normal; a failed allocation leaves zero normals and returns false.
    m_pcNormals = (signed char*)VTMemAlloc((size_t)n * 3);
    if (!m_pcNormals) return false;
    m_iNumNormals = n;
    return true;
}

void VTNormals::SetAll(const VTVector& normal) {
    signed char acBytes[3];
    // Encoded once; every normal then gets the same three bytes.
    Encode(normal, acBytes);
    signed char* p = m_pcNormals;
    for (int i = 0; i < m_iNumNormals; i++, p += 3) {
        p[0] = acBytes[0];
        p[1] = acBytes[1];
        p[2] = acBytes[2];
    }
}
