// Intersection surfaces: the iso volume's boundary, the outer faces of the
// region whose values lie in a range, clipped to it as separate triangles.
#include "VTOIntersectionSurfacePasses.h"

namespace VTIntersectionSurface {

// Finds where the bound lies between the two end values and interpolates the position, colour and
// vector with the same fraction. For example, va = 2, vb = 6 and bound = 3 give L = a and t = (3 -
// 2) / 4 = 0.25, so the point is a quarter of the way from a to b.
void InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                            const VTVectorArray& nodes, int element, int nodeA, int nodeB, float bound,
                            const VTFloatArray* colourValues, float* colourOut, const VTVectorArray* vectors,
                            VTVector* vectorOut) {
    // Mapping 1 indexes the values by node and 2 by element; any other mapping gives -1, so every
    // lookup yields FLT_MAX.
    auto valueIndex = [&](int node) { return valueMapping == 1 ? node : valueMapping == 2 ? element : -1; };
    auto lookup = [&](const VTFloatArray* array, int node) {
        const int i = valueIndex(node);
        // A missing array or an index past its end reads as FLT_MAX, which stands for an unknown
        // value.
        return (array && i >= 0 && i < array->GetNumItems()) ? (*array)[i] : FLT_MAX;
    };
    const float va = lookup(&values, nodeA);
    const float vb = lookup(&values, nodeB);
    // L is the end with the smaller value (b when equal), H the other.
    int lo = nodeB, hi = nodeA;
    float vl = vb, vh = va;
    if (va < vb) {
        lo = nodeA, hi = nodeB;
        vl = va, vh = vb;
    }
    // Equal end values (always so for per-element values) give t = 1, which places the point at H,
    // the a node.
    const float t = (vh - vl > 0.0f) ? (bound - vl) / (vh - vl) : 1.0f;
    const VTVector& pl = nodes[lo];
    const VTVector& ph = nodes[hi];
    pointOut = pl + (ph - pl) * t;
    if (colourOut) {
        const float cl = lookup(colourValues, lo), ch = lookup(colourValues, hi);
        *colourOut = (cl >= FLT_MAX || ch >= FLT_MAX) ? FLT_MAX : cl + (ch - cl) * t;
    }
    if (vectorOut) {
        // Vectors are always indexed by node, whatever the value mapping; without both ends the
        // result is VTUndefinedVector.
        if (vectors && lo < vectors->GetNumItems() && hi < vectors->GetNumItems())
            *vectorOut = (*vectors)[lo] + ((*vectors)[hi] - (*vectors)[lo]) * t;
        else
            *vectorOut = VTUndefinedVector;
    }
}

namespace {

// One point of an emitted triangle: a node of the face or a cut point.
struct BoundaryPoint {
    VTVector position;
    float colour;
    VTVector vector;
};

// Holds one boundary computation's inputs and outputs. Node and Cut make the corner points, Clip
// chooses them for one triangle, and Emit appends each triangle as three new points.
class BoundaryBuilder {
public:
    BoundaryBuilder(const VTVectorArray& nodes, int valueMapping, const VTFloatArray& rangeValues,
                    const VTFloatArray* colourValues, const VTVectorArray* vectors, float minimum, float maximum,
                    VTVectorArray& pointsOut, VTFloatArray* colourOut, VTVectorArray* vectorsOut,
                    VTIntArray& elementsOut)
        : m_nodes(nodes),
          m_mapping(valueMapping),
          m_values(rangeValues),
          m_colours(colourValues),
          m_vectors(vectors),
          m_min(minimum),
          m_max(maximum),
          m_points(pointsOut),
          m_colourOut(colourOut),
          m_vectorsOut(vectorsOut),
          m_elementsOut(elementsOut) {}

    // Uses the same mapping rule as InterpolateAtEdgeValue, so that Clip's classification and the
    // cut positions read the same values.
    float Value(const VTFloatArray* array, int element, int node) const {
        const int i = m_mapping == 1 ? node : m_mapping == 2 ? element : -1;
        return (array && i >= 0 && i < array->GetNumItems()) ? (*array)[i] : FLT_MAX;
    }
    // NaN fails both comparisons and so counts as outside. FLT_MAX (unknown) is inside only when
    // the maximum is at least FLT_MAX.
    bool Inside(float v) const { return m_min <= v && v <= m_max; }
    // The value of an element when the range values are per element.
    float ElementValue(int element) const { return element < m_values.GetNumItems() ? m_values[element] : FLT_MAX; }

    BoundaryPoint Node(int element, int node) const {
        BoundaryPoint p;
        p.position = m_nodes[node];
        p.colour = Value(m_colours, element, node);
        p.vector = (m_vectors && node < m_vectors->GetNumItems()) ? (*m_vectors)[node] : VTUndefinedVector;
        return p;
    }
    BoundaryPoint Cut(int element, int a, int b, float bound) const {
        BoundaryPoint p;
        InterpolateAtEdgeValue(p.position, m_mapping, m_values, m_nodes, element, a, b, bound, m_colours, &p.colour,
                               m_vectors, &p.vector);
        return p;
    }

    // Keeps the outputs in step: three points (and vectors) per triangle and one element per
    // triangle. Colours are per point, except under mapping 6, where the triangle gets one colour
    // read by element index. A false return leaves a part-written triangle for the caller to roll
    // back.
    bool Emit(int element, const BoundaryPoint& p0, const BoundaryPoint& p1, const BoundaryPoint& p2) {
        const BoundaryPoint* corners[3] = {&p0, &p1, &p2};
        for (const BoundaryPoint* p : corners) {
            if (!Append(m_points, p->position)) return false;
            if (m_colourOut && m_colours && m_mapping != 6 && !Append(*m_colourOut, p->colour)) return false;
            if (m_vectorsOut && m_vectors && !Append(*m_vectorsOut, p->vector)) return false;
        }
        if (m_colourOut && m_colours && m_mapping == 6) {
            const float c = (element < m_colours->GetNumItems()) ? (*m_colours)[element] : FLT_MAX;
            if (!Append(*m_colourOut, c)) return false;
        }
        return Append(m_elementsOut, element);
    }

    // Clips the triangle of face nodes n[0..2] to the range.
    bool Clip(int element, const int n[3]) {
        int inside[3], above[3], below[3];
        int ni = 0, na = 0, nb = 0;
        // Sorts the corners into inside, above and below. The counts ni + na + nb always total 3
        // and pick the case below.
        for (int i = 0; i < 3; i++) {
            const float v = Value(&m_values, element, n[i]);
            if (v > m_max)
                above[na++] = n[i];
            else if (v < m_min)
                below[nb++] = n[i];
            else if (Inside(v))
                inside[ni++] = n[i];
            else
                above[na++] = n[i];  // NaN: outside
        }
        const float lo = m_min, hi = m_max;
        // All three corners are in range, so the triangle goes out unchanged.
        if (ni == 3) return Emit(element, Node(element, n[0]), Node(element, n[1]), Node(element, n[2]));
        // One corner o is outside, so the kept part is the quadrilateral i0, e0, e1, i1, split
        // into two triangles. For a range [0,5] with values 1, 2 and 9, e0 and e1 lie where each
        // edge to o reaches 5.
        if (ni == 2) {
            const int o = na ? above[0] : below[0];
            const float bound = na ? hi : lo;
            const BoundaryPoint i0 = Node(element, inside[0]), i1 = Node(element, inside[1]);
            const BoundaryPoint e0 = Cut(element, inside[0], o, bound), e1 = Cut(element, inside[1], o, bound);
            return Emit(element, i0, e0, e1) && Emit(element, i0, i1, e1);
        }
        if (ni == 1) {
            const BoundaryPoint i = Node(element, inside[0]);
            // The other two corners are on the same side, so one triangle is kept, from the two
            // cuts at that bound back to the inside corner.
            if (na == 2 || nb == 2) {
                const int* o = na == 2 ? above : below;
                const float bound = na == 2 ? hi : lo;
                return Emit(element, Cut(element, inside[0], o[0], bound), Cut(element, inside[0], o[1], bound), i);
            }
            // One corner is above and one below, so the kept region is a pentagon: i, the I-U cut
            // at max, the D-U cuts at max and min, and the I-D cut at min. It is fanned from i
            // into three triangles.
            const int u = above[0], d = below[0];
            const BoundaryPoint eIUmax = Cut(element, inside[0], u, hi);
            const BoundaryPoint eDUmax = Cut(element, d, u, hi);
            const BoundaryPoint eDUmin = Cut(element, d, u, lo);
            const BoundaryPoint eIDmin = Cut(element, inside[0], d, lo);
            return Emit(element, i, eIUmax, eDUmax) && Emit(element, i, eDUmin, eDUmax) &&
                   Emit(element, i, eIDmin, eDUmin);
        }
        // No corner is in range and all lie on one side, so nothing of this triangle is kept.
        if (na == 0 || nb == 0) return true;  // all on one side
        // Both above and below: G is the single vertex of its side.
        int g, r, s;
        // With none inside, one side has a single corner G. The band between min and max crosses
        // G's two edges as a quadrilateral, emitted as two triangles.
        if (nb == 1) {
            g = below[0], r = above[0], s = above[1];
        } else {
            g = above[0], r = below[0], s = below[1];
        }
        const BoundaryPoint gRmin = Cut(element, g, r, lo), gRmax = Cut(element, g, r, hi);
        const BoundaryPoint gSmin = Cut(element, g, s, lo), gSmax = Cut(element, g, s, hi);
        return Emit(element, gRmin, gRmax, gSmin) && Emit(element, gRmax, gSmax, gSmin);
    }

private:
    const VTVectorArray& m_nodes;
    int m_mapping;
    const VTFloatArray& m_values;
    const VTFloatArray* m_colours;
    const VTVectorArray* m_vectors;
    float m_min, m_max;
    VTVectorArray& m_points;
    VTFloatArray* m_colourOut;
    VTVectorArray* m_vectorsOut;
    VTIntArray& m_elementsOut;
};

}  // namespace

// Walks every face of every element, takes the boundary faces the range mode selects and
// fan-triangulates them. Each triangle is emitted whole or clipped to [minimum, maximum].
bool ComputeIsoVolumeBoundary(const VTDataFEMElements& elements, const VTVectorArray& nodes, int rangeMode,
                              float minimum, float maximum, int valueMapping, const VTFloatArray* rangeValues,
                              const VTFloatArray* colourValues, const VTVectorArray* vectors, VTVectorArray& pointsOut,
                              VTFloatArray* colourOut, VTVectorArray* vectorsOut, VTIntArray& elementsOut) {
    const int n = elements.GetNumElements();
    // Without elements or range values nothing is added; the result only reports whether the
    // outputs already held points.
    if (n < 1 || !rangeValues) return pointsOut.GetNumItems() > 0;
    const int numConnects = elements.GetConnects().GetNumItems();
    // Too few connects for a triangle is reported as false, without an allocation error.
    if (numConnects < 3) return false;

    // A failed allocation is reported and leaves the outputs as they were,
    // so that a caller never takes a partial boundary for a whole one.
    const int firstPoint = pointsOut.GetNumItems();
    const int firstColour = colourOut ? colourOut->GetNumItems() : 0;
    const int firstVector = vectorsOut ? vectorsOut->GetNumItems() : 0;
    const int firstElement = elementsOut.GetNumItems();
    auto fail = [&](int line) {
        pointsOut.Remove(firstPoint, pointsOut.GetNumItems() - firstPoint);
        if (colourOut) colourOut->Remove(firstColour, colourOut->GetNumItems() - firstColour);
        if (vectorsOut) vectorsOut->Remove(firstVector, vectorsOut->GetNumItems() - firstVector);
        // The element output is cut back by Resize rather than Remove.
        if (elementsOut.GetNumItems() > firstElement) elementsOut.Resize(firstElement, elementsOut.GetGrowBy(), true);
        return VTAllocError("VTDataFEMPart::ComputeIsoVolumeBoundary()", "VTODataFEMGeometry", line);
    };

    // Up front it reserves room for one point per element connect and a third as many triangles,
    // with that count (at least 3) as the grow step.
    const int grow = numConnects > 3 ? numConnects : 3;
    if (!pointsOut.Resize(pointsOut.GetNumItems() + numConnects, grow, false)) return fail(__LINE__);
    if (colourOut && !colourOut->Resize(colourOut->GetNumItems() + numConnects, grow, false)) return fail(__LINE__);
    if (vectorsOut && !vectorsOut->Resize(vectorsOut->GetNumItems() + numConnects, grow, false)) return fail(__LINE__);
    if (!elementsOut.Resize(elementsOut.GetNumItems() + numConnects / 3, grow / 3, false)) return fail(__LINE__);

    BoundaryBuilder builder(nodes, valueMapping, *rangeValues, colourValues, vectors, minimum, maximum, pointsOut,
                            colourOut, vectorsOut, elementsOut);
    const int numNodes = nodes.GetNumItems();
    const int* connects = elements.GetConnects().GetData();

    for (int e = 0; e < n; e++) {
        const int type = elements.GetElementType(e);
        // Element types outside the type table are skipped.
        if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) continue;
        const VTElementTypeRecord& rec = VTElementTypeTable[type];
        // Types with at most one face, or with no face table, have no boundary to contribute.
        if (rec.iNumFaces <= 1 || !rec.pFaces) continue;
        const int* elementNodes = connects + elements.GetElementNodeStart(e);
        // In range mode 2 the range values are per element: only elements whose own value is in
        // range contribute.
        const bool rangeInside = rangeMode == 2 && builder.Inside(builder.ElementValue(e));
        if (rangeMode == 2 && !rangeInside) continue;

        for (int f = 0; f < rec.iNumFaces; f++) {
            // -1 for an outer face and without neighbour information.
            int neighbour = -1;
            elements.GetNeighbour(e, f, &neighbour);
            // A face row holds the node count first, then the element-local indices of its nodes.
            const int size = rec.pFaces[f][0];
            int face[8];
            bool valid = size >= 3;
            for (int j = 0; j < size; j++) {
                face[j] = elementNodes[rec.pFaces[f][1 + j]];
                // A face with any node index outside the node array is dropped whole.
                if (face[j] < 0 || face[j] >= numNodes) valid = false;
            }
            if (!valid) continue;

            bool emitAll;
            if (rangeMode == 2) {
                // In mode 2, a face shared with an in-range neighbour is interior. A neighbour
                // index outside [0, n) counts as out of range.
                if (neighbour >= 0 && neighbour < n && builder.Inside(builder.ElementValue(neighbour))) continue;
                emitAll = true;
            } else {
                // Other modes take only faces without a neighbour. Such a face goes out whole when
                // all its nodes are in range; otherwise each triangle is clipped.
                if (neighbour >= 0) continue;
                emitAll = true;
                for (int j = 0; j < size && emitAll; j++)
                    emitAll = builder.Inside(builder.Value(rangeValues, e, face[j]));
            }
            // Fans from face[0]: a quadrilateral 0-1-2-3 gives the triangles (0,1,2) and (0,2,3).
            for (int j = 0; j + 2 < size; j++) {
                const int tri[3] = {face[0], face[j + 1], face[j + 2]};
                bool ok =
                    emitAll ? builder.Emit(e, builder.Node(e, tri[0]), builder.Node(e, tri[1]), builder.Node(e, tri[2]))
                            : builder.Clip(e, tri);
                if (!ok) return fail(__LINE__);
            }
        }
    }
    // Points already in the output before the call also make this true.
    return pointsOut.GetNumItems() > 0;
}

}  // namespace VTIntersectionSurface
