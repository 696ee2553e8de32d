// Geometric queries on the elements of a finite-element part.
#include "VTOElementQueries.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTODataFEMGeometry.h"
#include "VTODataSets.h"
#include "VTOElementNodeTest.h"
#include "VTONodes.h"

namespace {

// Trilinear position (1/8) sum (1 +- r)(1 +- s)(1 +- t) Pk over the eight
// corners in the order (-,-,-), (+,-,-), (+,+,-), (-,+,-), (-,-,+), (+,-,+),
// (+,+,+), (-,+,+); aiCorner maps each of the eight onto an element node.
void Trilinear(const VTVector* pCoords, const int* piNodes, const int aiCorner[8], float r, float s, float t,
               VTVector* pOut) {
    static const float kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    VTVector sum(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 8; k++) {
        const float w = (1.0f + kSigns[k][0] * r) * (1.0f + kSigns[k][1] * s) * (1.0f + kSigns[k][2] * t);
        sum += pCoords[piNodes[aiCorner[k]]] * w;
    }
    *pOut = sum * 0.125f;
}

// Bilinear quadrilateral over the corners c0..c3.
void Bilinear(const VTVector* pCoords, const int* piNodes, const int aiCorner[4], float r, float s, VTVector* pOut) {
    const VTVector& p0 = pCoords[piNodes[aiCorner[0]]];
    const VTVector& p1 = pCoords[piNodes[aiCorner[1]]];
    const VTVector& p2 = pCoords[piNodes[aiCorner[2]]];
    const VTVector& p3 = pCoords[piNodes[aiCorner[3]]];
    *pOut = (p0 * ((1.0f - r) * (1.0f - s)) + p1 * ((1.0f + r) * (1.0f - s)) + p2 * ((1.0f + r) * (1.0f + s)) +
             p3 * ((1.0f - r) * (1.0f + s))) *
            0.25f;
}

// Signed, normalised distance of the point to the plane through three nodes
// (FLT_MAX for a degenerate plane).
inline float PlaneDistance(const VTVector& a, const VTVector& b, const VTVector& c, const VTVector& point) {
    VTPlane plane;
    plane.SetFromPoints(a, b, c);
    return plane.NormalizedDistanceTo(point);
}

// Box of the first iNumNodes nodes of an element.
inline void NodesBox(const VTVector* pCoords, const int* piNodes, int iNumNodes, VTBoundingBox* pBox) {
    pBox->Reset();
    for (int i = 0; i < iNumNodes; i++) pBox->Include(pCoords[piNodes[i]]);
}

// Node count of an element as the distance to the next element's start;
// 0 when the starts are out of order or the distance does not fit an int
// (starts that were never checked).
inline int PackedNodeCount(const VTIntArray& starts, int iElement, int iNumElements, int iNumConnects) {
    const long long iEnd = iElement + 1 < iNumElements ? starts[iElement + 1] : iNumConnects;
    const long long n = iEnd - starts[iElement];
    return n > 0 && n <= INT_MAX ? (int)n : 0;
}

// Whether an element's stretch lies inside the connectivity and all its node
// indices inside the coordinates. The searches over all elements check this,
// so that a broken model read from a file cannot make them read out of bounds.
inline bool ElementInRange(const VTIntArray& starts, const int* piConnects, int iNumConnects, int iElement, int n,
                           int iNumCoords) {
    const int iStart = starts[iElement];
    if (iStart < 0 || n > iNumConnects - iStart) return false;
    const int* piNodes = piConnects + iStart;
    for (int k = 0; k < n; k++)
        if ((unsigned)piNodes[k] >= (unsigned)iNumCoords) return false;
    return true;
}

inline bool IsFinite(const VTVector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline bool NodesFinite(const VTVector* pCoords, const int* piNodes, int iNumNodes) {
    for (int i = 0; i < iNumNodes; i++)
        if (!IsFinite(pCoords[piNodes[i]])) return false;
    return true;
}

inline const VTElementTypeRecord* ValidRecord(int iType) {
    return (unsigned)iType < (unsigned)VT_NUM_ELEMENT_TYPES ? &VTElementTypeTable[iType] : nullptr;
}

// Uniform grid over the points to be located, so that each element visits
// only the points near its box. Elements are still taken in element order,
// so every point gets the same element as with a scan over all points.
//
// The box comes from coordinates, which are data: its extent and cell sizes
// are measured in double precision, the grid is made only when they are
// finite and positive where used, and the cell counts are capped, so that a
// broken or hostile node set (infinite coordinates, or finite ones so far
// apart that their distance overflows a float) makes the caller fall back to
// the plain scan instead of sizing the grid from a NaN or a wrapped count.
class PointGrid {
public:
    PointGrid() : m_piCellStart(nullptr), m_piCellPoints(nullptr) {}
    ~PointGrid() {
        VTMemFree(m_piCellStart);
        VTMemFree(m_piCellPoints);
    }
    PointGrid(const PointGrid&) = delete;
    PointGrid& operator=(const PointGrid&) = delete;

    // At most this many cells along an axis, and in all about as many cells
    // as points (never more than kMaxCellsPerPoint per point).
    static const int kMaxCellsPerAxis = 256;
    static const int kMaxCellsPerPoint = 4;

    // Points whose result is not -1 are left out. False when the box is not
    // fit for a grid or the grid cannot be allocated (the caller scans instead).
    bool Build(const VTVector* pPoints, const int* piResult, int iNumPoints, const VTBoundingBox& box) {
        if (iNumPoints < 1) return false;
        double adExtent[3];
        for (int i = 0; i < 3; i++) {
            const double dMin = box.min[i];
            const double dMax = box.max[i];
            if (!std::isfinite(dMin) || !std::isfinite(dMax) || !(dMax >= dMin)) return false;
            m_adMin[i] = dMin;
            adExtent[i] = dMax - dMin;  // exact enough and finite in double
        }
        // About one point per cell, spread over the axes by the box's shape.
        double dVolume = 1.0;
        int iAxes = 0;
        for (int i = 0; i < 3; i++)
            if (adExtent[i] > 0.0) {
                dVolume *= adExtent[i];
                iAxes++;
            }
        const double dCell = iAxes > 0 ? std::pow(dVolume / (double)iNumPoints, 1.0 / iAxes) : 1.0;
        if (!std::isfinite(dCell) || !(dCell > 0.0)) return false;
        long long iCells = 1;
        for (int i = 0; i < 3; i++) {
            int n = 1;
            if (adExtent[i] > 0.0) {
                const double d = adExtent[i] / dCell;
                n = !(d >= 1.0) ? 1 : (d >= (double)kMaxCellsPerAxis ? kMaxCellsPerAxis : (int)d);
            }
            m_aiDim[i] = n;
            iCells *= n;
        }
        // Flat boxes can put many cells on the long axes: halve the largest
        // dimension until the grid is small against the points.
        const long long iCap = (long long)kMaxCellsPerPoint * iNumPoints + 64;
        while (iCells > iCap) {
            int iLargest = 0;
            for (int i = 1; i < 3; i++)
                if (m_aiDim[i] > m_aiDim[iLargest]) iLargest = i;
            if (m_aiDim[iLargest] <= 1) break;
            iCells /= m_aiDim[iLargest];
            m_aiDim[iLargest] = (m_aiDim[iLargest] + 1) / 2;
            iCells *= m_aiDim[iLargest];
        }
        for (int i = 0; i < 3; i++) {
            m_adInvSize[i] = adExtent[i] > 0.0 ? m_aiDim[i] / adExtent[i] : 0.0;
            if (!std::isfinite(m_adInvSize[i])) return false;
        }
        m_iNumCells = (int)iCells;
        m_piCellStart = static_cast<int*>(VTMemAlloc(sizeof(int) * ((size_t)m_iNumCells + 1)));
        m_piCellPoints = static_cast<int*>(VTMemAlloc(sizeof(int) * (size_t)iNumPoints));
        if (!m_piCellStart || !m_piCellPoints) return false;
        for (int c = 0; c <= m_iNumCells; c++) m_piCellStart[c] = 0;
        for (int p = 0; p < iNumPoints; p++)
            if (piResult[p] == -1) m_piCellStart[Cell(pPoints[p]) + 1]++;
        for (int c = 0; c < m_iNumCells; c++) m_piCellStart[c + 1] += m_piCellStart[c];
        // Fill in ascending point order within each cell.
        int* piFill = static_cast<int*>(VTMemAlloc(sizeof(int) * (size_t)m_iNumCells));
        if (!piFill) return false;
        for (int c = 0; c < m_iNumCells; c++) piFill[c] = m_piCellStart[c];
        for (int p = 0; p < iNumPoints; p++)
            if (piResult[p] == -1) m_piCellPoints[piFill[Cell(pPoints[p])]++] = p;
        VTMemFree(piFill);
        return true;
    }

    // Calls f(point index) for every point filed in a cell that the box touches.
    template <class F>
    void ForEachPointNear(const VTBoundingBox& box, F f) const {
        int lo[3], hi[3];
        for (int i = 0; i < 3; i++) {
            lo[i] = Index(box.min[i], i);
            hi[i] = Index(box.max[i], i);
        }
        for (int z = lo[2]; z <= hi[2]; z++)
            for (int y = lo[1]; y <= hi[1]; y++) {
                const int iRow = (z * m_aiDim[1] + y) * m_aiDim[0];
                const int iFirst = m_piCellStart[iRow + lo[0]];
                const int iEnd = m_piCellStart[iRow + hi[0] + 1];
                for (int k = iFirst; k < iEnd; k++) f(m_piCellPoints[k]);
            }
    }

private:
    int Index(float v, int iAxis) const {
        const double f = ((double)v - m_adMin[iAxis]) * m_adInvSize[iAxis];
        // Also catches NaN and values far outside the grid.
        if (!(f >= 0.0)) return 0;
        if (f >= (double)(m_aiDim[iAxis] - 1)) return m_aiDim[iAxis] - 1;
        return (int)f;
    }
    int Cell(const VTVector& p) const {
        return (Index(p.z, 2) * m_aiDim[1] + Index(p.y, 1)) * m_aiDim[0] + Index(p.x, 0);
    }

    double m_adMin[3];
    double m_adInvSize[3];
    int m_aiDim[3];
    int m_iNumCells;
    int* m_piCellStart;
    int* m_piCellPoints;
};

}  // namespace

// ---------------------------------------------------------------------------
// Point in element
// ---------------------------------------------------------------------------

namespace {

// The record of a type whose faces the inside test can use with the given
// node count, or null: the corner-face rows index the element's corners, so
// a shorter node list (inconsistent element starts) would make them read past it.
const VTElementTypeRecord* InsideTestRecord(int iType, int iNumNodes) {
    if (iNumNodes <= 2) return nullptr;
    const VTElementTypeRecord* pRecord = ValidRecord(iType);
    if (!pRecord || pRecord->iNumFaces == 0 || !pRecord->pCornerFaces) return nullptr;
    return iNumNodes < pRecord->iNumCornerNodes ? nullptr : pRecord;
}

// The face tests of the inside test, for a finite point and finite nodes.
bool FacesHoldPoint(const VTVector& point, const VTVector* pCoordinates, const int* piNodes,
                    const VTElementTypeRecord& record, int* piFace) {
    float fLargest = -1e30f;
    float fSmallest = 1e30f;
    int iLargestFace = -1;
    for (int f = 0; f < record.iNumFaces; f++) {
        const VTubyte* row = record.pCornerFaces[f];
        const int n = row[0];
        if (n < 3) return false;
        const VTVector& p0 = pCoordinates[piNodes[row[1]]];
        const VTVector& p2 = pCoordinates[piNodes[row[3]]];
        float d = PlaneDistance(p0, pCoordinates[piNodes[row[2]]], p2, point);
        // Finite nodes so far apart that a plane's normal overflows give no
        // distance to decide on.
        if (!std::isfinite(d)) return false;
        if (n >= 4) {
            const float d2 = PlaneDistance(p0, p2, pCoordinates[piNodes[row[4]]], point);
            if (!std::isfinite(d2)) return false;
            if (d2 < d) d = d2;
        }
        if (d > fLargest) {
            fLargest = d;
            iLargestFace = f;
        }
        if (d < fSmallest) fSmallest = d;
    }
    if (fLargest < 0.0f) return true;
    *piFace = iLargestFace;
    // Distances of far-apart nodes can overflow: an infinite spread says
    // nothing about the point being near a face.
    const float fSpread = fLargest - fSmallest;
    return std::isfinite(fSpread) && fSpread * 1e-4f > std::fabs(fLargest);
}

}  // namespace

bool VTIsPointInElement(const VTVector& point, const VTVector* pCoordinates, const int* piNodes, int iNumNodes,
                        int iType, int* piFace) {
    if (iNumNodes <= 2) return false;
    *piFace = -1;
    const VTElementTypeRecord* pRecord = InsideTestRecord(iType, iNumNodes);
    if (!pRecord) return false;
    // Coordinates are data: an element or a point that is not finite holds
    // nothing (NaN distances would pass every face test).
    if (!IsFinite(point) || !NodesFinite(pCoordinates, piNodes, iNumNodes)) return false;
    return FacesHoldPoint(point, pCoordinates, piNodes, *pRecord, piFace);
}

// ---------------------------------------------------------------------------
// Per-element queries
// ---------------------------------------------------------------------------

bool VTDataFEMElements::ElementNodesIn(int iElement, int iNumNodes) const {
    const int* piNodes = GetElementNodes(iElement);
    const int n = GetNumElementNodes(iElement);
    if (!piNodes || n < 1) return false;
    for (int i = 0; i < n; i++)
        if (piNodes[i] < 0 || piNodes[i] >= iNumNodes) return false;
    return true;
}

void VTDataFEMElements::GetElementCentroid(int iElement, const VTVectorArray& nodes, VTVector* pPoint) const {
    const int n = GetNumElementNodes(iElement);
    const int* piNodes = GetElementNodes(iElement);
    const VTVector* pCoords = nodes.GetData();
    VTVector sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; i++) sum += pCoords[piNodes[i]];
    *pPoint = n > 0 ? sum / (float)n : sum;
}

int VTDataFEMElements::GetElementSurfaceCentroid(int iElement, VTubyte iFace, const VTVectorArray& nodes,
                                                 VTVector* pPoint, const float* pfShrink) const {
    if (iFace == VT_NO_FACE) {
        GetElementCentroid(iElement, nodes, pPoint);
        return 0;
    }
    const VTElementTypeRecord& record = TypeRecord(GetElementType(iElement));
    if (iFace >= record.iNumFaces || !record.pFaces) return 0;
    const VTubyte* row = record.pFaces[iFace];
    const int n = row[0];
    const int* piNodes = GetElementNodes(iElement);
    const VTVector* pCoords = nodes.GetData();
    VTVector centre;
    if (pfShrink) GetElementCentroid(iElement, nodes, &centre);
    VTVector sum(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < n; k++) {
        VTVector p = pCoords[piNodes[row[1 + k]]];
        if (pfShrink) p += (centre - p) * *pfShrink;
        sum += p;
    }
    *pPoint = n > 0 ? sum / (float)n : sum;
    return n;
}

void VTDataFEMElements::GetElementBoundingBox(int iElement, const VTVectorArray& nodes, VTBoundingBox* pBox) const {
    const VTVector* pCoords = nodes.GetData();
    if (iElement < 0) {
        pBox->Include(pCoords, m_connects.GetData(), m_connects.GetNumItems());
        return;
    }
    pBox->Include(pCoords, GetElementNodes(iElement), GetNumElementNodes(iElement));
}

void VTDataFEMElements::GetPointAtNaturalCoordinates(int iElement, const VTVector& natural, const VTVectorArray& nodes,
                                                     VTVector* pPoint) const {
    static const int kHex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const int kTet[8] = {0, 1, 2, 2, 3, 3, 3, 3};
    static const int kPenta[8] = {0, 1, 2, 2, 3, 4, 5, 5};
    static const int kQuad[4] = {0, 1, 2, 3};
    static const int kTriangle[4] = {0, 1, 2, 2};

    const float r = natural.x, s = natural.y, t = natural.z;
    const int* piNodes = GetElementNodes(iElement);
    const VTVector* pCoords = nodes.GetData();
    const int iType = GetElementType(iElement);
    switch (iType) {
        case VT_ELEMENT_BEAM:
            *pPoint = (pCoords[piNodes[1]] * (1.0f + r) + pCoords[piNodes[0]] * (1.0f - r)) * 0.5f;
            return;
        case VT_ELEMENT_BEAM_3:
            // The middle node is node 1.
            *pPoint = pCoords[piNodes[0]] * (r * (r - 1.0f) * 0.5f) + pCoords[piNodes[1]] * ((1.0f + r) * (1.0f - r)) +
                      pCoords[piNodes[2]] * (r * (1.0f + r) * 0.5f);
            return;
        case VT_ELEMENT_TRIANGLE:
        case VT_ELEMENT_TRIANGLE_6: Bilinear(pCoords, piNodes, kTriangle, r, s, pPoint); return;
        case VT_ELEMENT_TETRAHEDRON:
        case VT_ELEMENT_TETRAHEDRON_10: Trilinear(pCoords, piNodes, kTet, r, s, t, pPoint); return;
        case VT_ELEMENT_HEXAHEDRON:
        case VT_ELEMENT_HEXAHEDRON_16:
        case VT_ELEMENT_HEXAHEDRON_20:
        case VT_ELEMENT_BRICK:
        case VT_ELEMENT_THICK_SHELL: Trilinear(pCoords, piNodes, kHex, r, s, t, pPoint); return;
        case VT_ELEMENT_PENTAHEDRON:
        case VT_ELEMENT_PENTAHEDRON_15: Trilinear(pCoords, piNodes, kPenta, r, s, t, pPoint); return;
        default: break;
    }
    if (iType >= 0 && iType < VT_ELEMENT_POINT) {
        Bilinear(pCoords, piNodes, kQuad, r, s, pPoint);
        return;
    }
    // Points, pyramids and the codes without nodes: offset from the first
    // node (the origin when there is none).
    const VTVector base = GetNumElementNodes(iElement) > 0 ? pCoords[piNodes[0]] : VTVector();
    *pPoint = base + natural;
}

void VTDataFEMElements::GetScaledNaturalPoint(int iElement, const VTVector& natural, const VTVectorArray& nodes,
                                              float fFactor, VTVector* pPoint) const {
    VTVector scaled;
    for (int i = 0; i < 3; i++) {
        float v = natural[i] * (1.0f - fFactor);
        if (std::fabs(v) > 0.99f) v *= 0.75f;
        scaled[i] = v;
    }
    GetPointAtNaturalCoordinates(iElement, scaled, nodes, pPoint);
}

bool VTDataFEMElements::IsPointInElement(int iElement, const VTVector& point, const VTVectorArray& nodes,
                                         int* piFace) const {
    *piFace = -1;
    const int iType = GetElementType(iElement);
    const VTElementTypeRecord* pRecord = ValidRecord(iType);
    if (!pRecord || !pRecord->bVolume) return false;
    const int n = pRecord->iNumNodes;
    if (n < 3) return false;
    const int* piNodes = GetElementNodes(iElement);
    const VTVector* pCoords = nodes.GetData();
    VTBoundingBox box;
    NodesBox(pCoords, piNodes, n, &box);
    if (!box.Contains(point)) return false;
    return VTIsPointInElement(point, pCoords, piNodes, n, iType, piFace);
}

bool VTDataFEMElements::FindElementContainingPoint(const VTVector& point, const VTVectorArray& nodes, int* piElement,
                                                   int* piFace, float fTolerance, float* pfDistance) const {
    *piElement = -1;
    *piFace = -1;
    const int iNumElements = GetNumElements();
    const int iNumConnects = m_connects.GetNumItems();
    const VTVector* pCoords = nodes.GetData();
    const int iNumCoords = nodes.GetNumItems();
    VTBoundingBox box;

    // First pass: an element that holds the point ends the search. The
    // elements whose box holds the point are the candidates of the second.
    bool bCandidates = false;
    for (int e = 0; e < iNumElements; e++) {
        const int iType = GetElementType(e);
        if (!TypeRecord(iType).bVolume) continue;
        const int n = PackedNodeCount(m_elementStarts, e, iNumElements, iNumConnects);
        if (n <= 0 || !ElementInRange(m_elementStarts, m_connects.GetData(), iNumConnects, e, n, iNumCoords)) continue;
        const int* piNodes = GetElementNodes(e);
        NodesBox(pCoords, piNodes, n, &box);
        if (!box.Contains(point)) continue;
        int iFace = -1;
        if (VTIsPointInElement(point, pCoords, piNodes, n, iType, &iFace)) {
            *piElement = e;
            *piFace = iFace;
            if (pfDistance) *pfDistance = 0.0f;
            return true;
        }
        bCandidates = true;
    }

    // Second pass over the candidates: the face plane nearest to the point,
    // when nearer than the tolerance. Elements or points with coordinates
    // that are not finite have no face to be near to.
    float fBest = FLT_MAX;
    if (bCandidates) {
        for (int e = 0; e < iNumElements && IsFinite(point); e++) {
            const VTElementTypeRecord& record = TypeRecord(GetElementType(e));
            if (!record.bVolume) continue;
            const int n = PackedNodeCount(m_elementStarts, e, iNumElements, iNumConnects);
            if (n < record.iNumCornerNodes ||
                !ElementInRange(m_elementStarts, m_connects.GetData(), iNumConnects, e, n, iNumCoords))
                continue;
            const int* piNodes = GetElementNodes(e);
            NodesBox(pCoords, piNodes, n, &box);
            if (!box.Contains(point) || !NodesFinite(pCoords, piNodes, n)) continue;
            for (int f = 0; f < record.iNumFaces; f++) {
                const VTubyte* row = record.pCornerFaces[f];
                if (row[0] < 3) return false;
                const float d = std::fabs(
                    PlaneDistance(pCoords[piNodes[row[1]]], pCoords[piNodes[row[2]]], pCoords[piNodes[row[3]]], point));
                if (d < fTolerance && d < fBest) {
                    fBest = d;
                    *piElement = e;
                    *piFace = f;
                }
            }
        }
        if (pfDistance) *pfDistance = fBest;
    }
    return *piElement >= 0 && *piFace >= 0;
}

bool VTDataFEMElements::LocateElements(const VTVectorArray& points, const VTMatrix4* pMatrix, const VTNodes& nodes,
                                       VTIntArray* pElements) const {
    const int iNumPoints = points.GetNumItems();
    if (iNumPoints < 1) {
        pElements->Free();
        return true;
    }
    if (!pElements->Alloc(iNumPoints, -1, true)) return false;
    pElements->SetAll(-1);

    VTVectorArray transformed;
    const VTVectorArray* pPoints = &points;
    if (pMatrix) {
        transformed = points;
        if (transformed.GetNumItems() != iNumPoints) return false;
        transformed.Transform(*pMatrix);
        pPoints = &transformed;
    }
    const VTVector* pP = pPoints->GetData();
    int* piResult = pElements->GetData();

    // Points outside the node box are never tested.
    VTBoundingBox nodeBox;
    const bool bHasBox = nodes.GetCachedBoundingBox(&nodeBox) != nullptr;
    int iRemaining = 0;
    for (int p = 0; p < iNumPoints; p++) {
        if (!bHasBox || !nodeBox.Contains(pP[p]))
            piResult[p] = -999;
        else
            iRemaining++;
    }
    const VTVectorArray* pCoordArray = nodes.GetCoordinates();
    if (iRemaining == 0 || !pCoordArray) return true;

    const VTVector* pCoords = pCoordArray->GetData();
    const int iNumCoords = pCoordArray->GetNumItems();
    const int iNumElements = GetNumElements();
    const int iNumConnects = m_connects.GetNumItems();
    VTBoundingBox box;

    // The inside test of VTIsPointInElement, with its checks made once per
    // element: a point in the box of an element with finite nodes is finite.
    auto test = [&](int p, int e, const VTElementTypeRecord& record, const int* piNodes) {
        int iFace = -1;
        if (piResult[p] == -1 && box.Contains(pP[p]) && FacesHoldPoint(pP[p], pCoords, piNodes, record, &iFace))
            piResult[p] = e;
    };

    PointGrid grid;
    const bool bGrid = iRemaining >= 32 && iNumElements >= 32 && grid.Build(pP, piResult, iNumPoints, nodeBox);
    for (int e = 0; e < iNumElements; e++) {
        const int n = PackedNodeCount(m_elementStarts, e, iNumElements, iNumConnects);
        if (n <= 0 || !ElementInRange(m_elementStarts, m_connects.GetData(), iNumConnects, e, n, iNumCoords)) continue;
        const VTElementTypeRecord* pRecord = InsideTestRecord(GetElementType(e), n);
        const int* piNodes = GetElementNodes(e);
        if (!pRecord || !NodesFinite(pCoords, piNodes, n)) continue;
        NodesBox(pCoords, piNodes, n, &box);
        if (bGrid) {
            grid.ForEachPointNear(box, [&](int p) { test(p, e, *pRecord, piNodes); });
        } else {
            for (int p = 0; p < iNumPoints; p++) test(p, e, *pRecord, piNodes);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Element selection by a node test
// ---------------------------------------------------------------------------

bool VTDataFEMPart::SelectElements(VTElementNodeTest* pNodeTest, VTDataSet* pSet, const VTubyte* pElementFlags,
                                   VTubyte flagMask, VTubyte flagValue) const {
    const VTDataFEMElements* pElements = GetElements();
    const VTNodes* pNodes = GetNodes();
    if (!pElements || !pNodes || !pNodes->GetCoordinates()) return false;
    const VTVectorArray& coords = *pNodes->GetCoordinates();
    const VTItemRef partRef = GetPartRef();
    const int iNumElements = pElements->GetNumElements();
    const VTIntArray& starts = pElements->GetElementStarts();
    const int* piConnects = pElements->GetConnects().GetData();
    const int iNumConnects = pElements->GetConnects().GetNumItems();
    int aiFace[8];
    for (int e = 0; e < iNumElements; e++) {
        if (pElementFlags && (pElementFlags[e] & flagMask) != flagValue) continue;
        const VTElementTypeRecord* pRecord = ValidRecord(pElements->GetElementType(e));
        // The node test reads the coordinates of the nodes it is given: an
        // element of a broken model is passed over.
        if (!pRecord || !ElementInRange(starts, piConnects, iNumConnects, e, pRecord->iNumNodes, coords.GetNumItems()))
            continue;
        const int* piNodes = pElements->GetElementNodes(e);
        bool bSelected = false;
        if (pRecord->iNumFaces >= 2) {
            for (int f = 0; f < pRecord->iNumFaces && !bSelected; f++) {
                const VTubyte* row = pRecord->pFaces[f];
                for (int k = 0; k < row[0]; k++) aiFace[k] = piNodes[row[1 + k]];
                bSelected = pNodeTest->TestNodes(coords, aiFace, row[0]);
            }
        } else {
            bSelected = pNodeTest->TestNodes(coords, piNodes, pRecord->iNumNodes);
        }
        if (bSelected) {
            VTSelectItemKey key;
            key.part.geometryID = partRef.geometryID;
            key.part.partID = partRef.partID;
            key.itemIndex = e;
            pSet->Add(key);
        }
    }
    return true;
}
