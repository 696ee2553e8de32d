// Surface intersectors and the cut-edge order table.
#include "VTOSurfaceIntersector.h"

#include <cfloat>
#include <cmath>

#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"
#include "VTONumeric.h"

// ===========================================================================
// Cut-edge order table
//
// The row of a mask lists its cut edges in the order in which the builder
// joins their cut points into one polygon. It is derived once from the edge
// and face tables of the element types:
// - two cut edges (a segment through a triangle or a quad): ascending;
// - cut edges forming one closed loop around the element (every face holds
//   none or two of them, and stepping from face to face reaches all): around
//   the loop, from the lowest edge towards its lower-numbered neighbour;
// - more than one loop, or a face with four cut edges: ascending.
// A few rows take a fixed order of their own, set after the rules: pyramid
// rows (the builder re-sorts linear pyramid polygons by angle), loops entered
// from another start or run the other way, and a few rows of several loops.
// The element types agree: no mask needs different rows for two types.

namespace {

struct CutEdgeOverride {
    int mask;
    int edges[VT_CUT_EDGE_COLUMNS];
    int count;
};

const CutEdgeOverride kCutEdgeOverrides[] = {
    // Loops taken from another start or the other way round.
    {1334, {1, 4, 5, 10, 8, 2}, 6},
    {2274, {1, 11, 5, 6, 7}, 5},
    {2408, {3, 11, 5, 6, 8}, 5},
    {3217, {4, 0, 7, 10, 11}, 5},
    // Pyramid masks (the builder re-sorts Pyramid polygons by angle).
    {58, {1, 3, 5, 4}, 4},
    {101, {0, 2, 5, 6}, 4},
    {124, {2, 3, 6, 5, 4}, 5},
    {182, {1, 2, 7, 5, 4}, 5},
    {202, {1, 3, 6, 7}, 4},
    {211, {1, 0, 4, 6, 7}, 5},
    {233, {0, 7, 3, 5, 6}, 5},
    // Several loops or a face with four cut edges, not ascending.
    {95, {0, 1, 2, 3, 6, 4}, 6},
    {175, {0, 1, 7, 2, 3, 5}, 6},
    {207, {0, 1, 7, 2, 3, 6}, 6},
    {247, {0, 1, 2, 7, 6, 5, 4}, 7},
    {249, {0, 4, 5, 6, 7, 3}, 6},
    {407, {0, 1, 2, 7, 8, 4}, 6},
    {3688, {3, 9, 10, 6, 5, 11}, 6},
};

struct CutEdgeTable {
    int rows[VT_CUT_EDGE_ROWS][VT_CUT_EDGE_COLUMNS];

    CutEdgeTable() {
        bool set[VT_CUT_EDGE_ROWS] = {};
        for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
            // Types that share an edge table (the quadratic ones and their
            // linear types) give the same rows: each table is read once.
            bool seen = false;
            for (int u = 0; u < t && !seen; u++)
                seen = VTElementTypeTable[u].pEdges == VTElementTypeTable[t].pEdges &&
                       VTElementTypeTable[u].pCornerFaces == VTElementTypeTable[t].pCornerFaces;
            if (!seen) AddType(VTElementTypeTable[t], set);
        }
        for (const CutEdgeOverride& o : kCutEdgeOverrides) {
            for (int i = 0; i < VT_CUT_EDGE_COLUMNS; i++) rows[o.mask][i] = i < o.count ? o.edges[i] : -1;
            set[o.mask] = true;
        }
        // Rows that no element type reads: the edges in ascending order.
        for (int mask = 0; mask < VT_CUT_EDGE_ROWS; mask++)
            if (!set[mask]) Ascending(mask);
    }

    void Ascending(int mask) {
        int n = 0;
        for (int k = 0; k < VT_CUT_EDGE_COLUMNS; k++)
            if (mask & (1 << k)) rows[mask][n++] = k;
        while (n < VT_CUT_EDGE_COLUMNS) rows[mask][n++] = -1;
    }

    // Every above/below pattern of the type's corners (a pattern and its
    // complement cut the same edges, so corner 0 stays below).
    void AddType(const VTElementTypeRecord& rec, bool* set) {
        const int corners = rec.iNumCornerNodes;
        const int numEdges = rec.iNumEdges;
        if (!rec.pEdges || numEdges < 2 || numEdges > VT_CUT_EDGE_COLUMNS || corners < 2 || corners > 16) return;
        for (int pattern = 2; pattern < (1 << corners); pattern += 2) {
            int mask = 0, cut = 0;
            for (int k = 0; k < numEdges; k++) {
                if (((pattern >> rec.pEdges[k][0]) ^ (pattern >> rec.pEdges[k][1])) & 1) {
                    mask |= 1 << k;
                    cut++;
                }
            }
            if (cut < 2 || set[mask]) continue;
            if (!LoopRow(rec, mask, rows[mask])) Ascending(mask);
            set[mask] = true;
        }
    }

    // Faces of the type (corner faces) that hold edge k.
    static int EdgeFaces(const VTElementTypeRecord& rec, int k, int faces[2]) {
        const int a = rec.pEdges[k][0], b = rec.pEdges[k][1];
        int n = 0;
        for (int f = 0; f < rec.iNumFaces && rec.pCornerFaces; f++) {
            const VTubyte* row = rec.pCornerFaces[f];
            const int size = row[0];
            for (int i = 0; i < size; i++) {
                const int p = row[1 + i], q = row[1 + (i + 1) % size];
                if ((p == a && q == b) || (p == b && q == a)) {
                    if (n < 2) faces[n] = f;
                    n++;
                    break;
                }
            }
        }
        return n;
    }

    // The cut edge of a face other than edge k (-1 when none).
    static int OtherCutEdgeOnFace(const VTElementTypeRecord& rec, int mask, int face, int k) {
        for (int j = 0; j < rec.iNumEdges; j++) {
            if (j == k || !(mask & (1 << j))) continue;
            int faces[2];
            const int n = EdgeFaces(rec, j, faces);
            for (int i = 0; i < n && i < 2; i++)
                if (faces[i] == face) return j;
        }
        return -1;
    }

    // Fills the row of a mask whose cut edges form one closed loop; false
    // for two cut edges, several loops or a face with four cut edges.
    static bool LoopRow(const VTElementTypeRecord& rec, int mask, int* row) {
        int cut = 0, first = -1;
        for (int k = 0; k < rec.iNumEdges; k++) {
            if (mask & (1 << k)) {
                if (first < 0) first = k;
                cut++;
            }
        }
        if (cut < 3) return false;
        for (int f = 0; f < rec.iNumFaces; f++) {
            int onFace = 0;
            for (int k = 0; k < rec.iNumEdges; k++) {
                int faces[2];
                if (!(mask & (1 << k))) continue;
                const int n = EdgeFaces(rec, k, faces);
                for (int i = 0; i < n && i < 2; i++)
                    if (faces[i] == f) onFace++;
            }
            if (onFace != 0 && onFace != 2) return false;
        }
        // Walk: from the first edge towards its lower neighbour, then always
        // through the face not used to arrive.
        int faces[2];
        if (EdgeFaces(rec, first, faces) != 2) return false;
        const int n0 = OtherCutEdgeOnFace(rec, mask, faces[0], first);
        const int n1 = OtherCutEdgeOnFace(rec, mask, faces[1], first);
        if (n0 < 0 || n1 < 0) return false;
        int face = n0 < n1 ? faces[0] : faces[1];
        int current = first;
        int count = 0;
        do {
            if (count >= cut) return false;
            row[count++] = current;
            const int next = OtherCutEdgeOnFace(rec, mask, face, current);
            if (next < 0) return false;
            int nextFaces[2];
            if (EdgeFaces(rec, next, nextFaces) != 2) return false;
            face = nextFaces[0] == face ? nextFaces[1] : nextFaces[0];
            current = next;
        } while (current != first);
        if (count != cut) return false;
        for (int i = count; i < VT_CUT_EDGE_COLUMNS; i++) row[i] = -1;
        return true;
    }
};

const CutEdgeTable& GetCutEdgeTable() {
    static const CutEdgeTable table;
    return table;
}

}  // namespace

const int* VTSurfaceIntersector::GetCutEdgeRow(int mask) {
    return GetCutEdgeTable().rows[mask & (VT_CUT_EDGE_ROWS - 1)];
}

// ===========================================================================
// VTSurfaceIntersector

VTSurfaceIntersector::VTSurfaceIntersector(VTFloatArray* valuesA, int mappingA, VTVectorArray* vectors,
                                           VTFloatArray* valuesB, int mappingB, VTVectorArray* coordinates,
                                           const VTBoundingBox* box)
    : m_fReserved(FLT_MAX),
      m_reserved1(VTUndefinedVector),
      m_reserved2(VTUndefinedVector),
      m_pValuesA(valuesA),
      m_pValuesB(valuesB),
      m_pVectors(vectors),
      m_iMappingA(mappingA),
      m_iMappingB(mappingB),
      m_pCoordinates(coordinates) {
    if (box)
        m_box = *box;
    else
        m_box.Reset();
}

VTSurfaceIntersector::~VTSurfaceIntersector() {}

VTVector VTSurfaceIntersector::GetNormal(VTVector& out) const {
    out.SetZero();
    return out;
}

int VTSurfaceIntersector::ClassifyElement(const VTDataFEMElements& elements, int element, int* edgeMaskOut) const {
    if (edgeMaskOut) *edgeMaskOut = 0;
    const int type = elements.GetElementType(element);
    if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) return 0;
    const VTElementTypeRecord& rec = VTElementTypeTable[type];
    const int corners = rec.iNumCornerNodes;
    if (corners <= 0 || !rec.pEdges) return 0;

    const int start = elements.GetElementNodeStart(element);
    const int* nodes = elements.GetConnects().GetData() + start;
    unsigned above = 0;
    int balance = 0;
    for (int i = 0; i < corners; i++) {
        const int node = nodes[i];
        const int indexA = GetValueIndex(m_iMappingA, node, element, start + i);
        const int indexB = GetValueIndex(m_iMappingB, node, element, start + i);
        if (IsNodeAbove(node, indexA, indexB)) {
            above |= 1u << i;
            balance++;
        } else {
            balance--;
        }
    }
    if (balance == corners || balance == -corners) return 0;

    int cut = 0, mask = 0;
    for (int k = 0; k < rec.iNumEdges; k++) {
        if (((above >> rec.pEdges[k][0]) ^ (above >> rec.pEdges[k][1])) & 1u) {
            mask |= 1 << k;
            cut++;
        }
    }
    if (edgeMaskOut) *edgeMaskOut = mask;
    return cut;
}

bool VTSurfaceIntersector::CheckIndexRanges(int maxNode, int maxIndexA, int maxIndexB) const {
    if (!m_pCoordinates || maxNode < 0 || maxNode >= m_pCoordinates->GetNumItems()) return false;
    if (m_pValuesA && (maxIndexA < 0 || maxIndexA >= m_pValuesA->GetNumItems())) return false;
    if (m_pValuesB && (maxIndexB < 0 || maxIndexB >= m_pValuesB->GetNumItems())) return false;
    if (m_pVectors && maxNode >= m_pVectors->GetNumItems()) return false;
    return true;
}

bool VTSurfaceIntersector::GetBoundingBox(VTBoundingBox& out) const {
    if (m_box.IsValid()) {
        out = m_box;
        return true;
    }
    if (!m_pCoordinates) return false;
    out.Reset();
    out.Include(*m_pCoordinates);
    return true;
}

float VTSurfaceIntersector::InterpolateValue(const VTFloatArray* values, int i0, int i1, float t) {
    if (!values || i0 < 0 || i1 < 0 || i0 >= values->GetNumItems() || i1 >= values->GetNumItems()) return FLT_MAX;
    // Both ends on one value (a value per element): that value as it is,
    // since the blend of a value with itself need not round back to it.
    if (i0 == i1) return (*values)[i0];
    return (1.0f - t) * (*values)[i0] + t * (*values)[i1];
}

VTVector VTSurfaceIntersector::InterpolateVector(int node0, int node1, float t) const {
    if (!m_pVectors || node0 < 0 || node1 < 0 || node0 >= m_pVectors->GetNumItems() ||
        node1 >= m_pVectors->GetNumItems())
        return VTUndefinedVector;
    return (*m_pVectors)[node0] * (1.0f - t) + (*m_pVectors)[node1] * t;
}

// ===========================================================================
// VTIsoSurfaceIntersector

VTIsoSurfaceIntersector::VTIsoSurfaceIntersector(const VTIsoSurfaceSettings& settings, VTFloatArray* isoValues,
                                                 VTFloatArray* valuesA, int mappingA, VTVectorArray* vectors,
                                                 VTFloatArray* valuesB, int mappingB, VTVectorArray* coordinates,
                                                 const VTBoundingBox* box)
    : VTSurfaceIntersector(valuesA, mappingA, vectors, valuesB, mappingB, coordinates, box),
      m_fIsoValue(settings.GetIsoValue()),
      m_pIsoValues(isoValues),
      m_idIso(settings.GetIsoScalarResultID()),
      m_normal(0.0f, 0.0f, 0.0f) {
    m_idA = (valuesA && valuesA == isoValues) ? settings.GetIsoScalarResultID() : settings.GetMapScalarResultID();
    m_idB = settings.GetContourLinesResultID();
    m_idVectors = settings.GetMapVectorResultID();
}

VTIsoSurfaceIntersector::~VTIsoSurfaceIntersector() {}

VTVector VTIsoSurfaceIntersector::GetNormal(VTVector& out) const {
    out = m_normal;
    return out;
}

void VTIsoSurfaceIntersector::InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1,
                                                VTVector* positionOut, float* valueAOut, VTVector* vectorOut,
                                                float* valueBOut, VTVector* normalOut, float* tOut) const {
    const float v0 = IsoValueAt(a0);
    float delta = IsoValueAt(a1) - v0;
    if (VTIsZero(delta)) delta = 1e-30f;
    const float t = (m_fIsoValue - v0) / delta;
    const VTVector& p0 = NodePoint(node0);
    const VTVector& p1 = NodePoint(node1);

    if (positionOut) *positionOut = p0 + (p1 - p0) * t;
    if (normalOut) *normalOut = delta > 0.0f ? p1 - p0 : p0 - p1;
    if (valueAOut) {
        if (m_pValuesA && m_pValuesA == m_pIsoValues)
            *valueAOut = m_fIsoValue;
        else
            *valueAOut = InterpolateValue(m_pValuesA, a0, a1, t);
    }
    if (valueBOut) {
        if (m_pValuesB && m_pValuesB == m_pIsoValues)
            *valueBOut = m_fIsoValue;
        else
            *valueBOut = InterpolateValue(m_pValuesB, b0, b1, t);
    }
    if (vectorOut) *vectorOut = InterpolateVector(node0, node1, t);
    if (tOut) *tOut = t;
}

bool VTIsoSurfaceIntersector::CheckIndexRanges(int maxNode, int maxIndexA, int maxIndexB) const {
    if (!m_pValuesA || !m_pIsoValues) return false;
    if (maxIndexA < 0 || maxIndexA >= m_pValuesA->GetNumItems() || maxIndexA >= m_pIsoValues->GetNumItems())
        return false;
    return VTSurfaceIntersector::CheckIndexRanges(maxNode, maxIndexA, maxIndexB);
}

// ===========================================================================
// VTPlaneIntersector

VTPlaneIntersector::VTPlaneIntersector(const VTCutPlaneSettings& settings, VTFloatArray* valuesA, int mappingA,
                                       VTVectorArray* vectors, VTFloatArray* valuesB, int mappingB,
                                       VTVectorArray* coordinates, const VTBoundingBox* box)
    : VTSurfaceIntersector(valuesA, mappingA, vectors, valuesB, mappingB, coordinates, box),
      m_planePoint(settings.GetPosition()),
      m_planeNormal(settings.GetNormal()),
      m_fPlaneConstant(settings.GetPosition().Dot(settings.GetNormal())) {
    m_idA = settings.GetMapScalarResultID();
    m_idB = settings.GetContourLinesResultID();
    m_idVectors = settings.GetMapVectorResultID();
}

VTPlaneIntersector::~VTPlaneIntersector() {}

VTVector VTPlaneIntersector::GetNormal(VTVector& out) const {
    out = m_planeNormal;
    return out;
}

void VTPlaneIntersector::InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1, VTVector* positionOut,
                                           float* valueAOut, VTVector* vectorOut, float* valueBOut, VTVector* normalOut,
                                           float* tOut) const {
    const VTVector& p0 = NodePoint(node0);
    const VTVector& p1 = NodePoint(node1);
    const VTVector edge = p1 - p0;
    float o = m_planeNormal.Dot(edge);
    if (VTIsZero(o)) o = 1e-30f;
    const float t = (m_fPlaneConstant - m_planeNormal.Dot(p0)) / o;

    if (positionOut) *positionOut = p0 + edge * t;
    if (valueAOut) *valueAOut = InterpolateValue(m_pValuesA, a0, a1, t);
    if (valueBOut) *valueBOut = InterpolateValue(m_pValuesB, b0, b1, t);
    if (vectorOut) *vectorOut = InterpolateVector(node0, node1, t);
    if (normalOut) *normalOut = m_planeNormal;
    if (tOut) *tOut = t;
}
