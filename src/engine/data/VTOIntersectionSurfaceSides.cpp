// Intersection surfaces: the side of every node, worked out once before the
// elements are classified (see VTOIntersectionSurfacePasses.h).
#include <typeinfo>

#include "VTOIntersectionSurfacePasses.h"

namespace VTIntersectionSurface {

namespace {

// A plane's side of a node (above when the dot product of its normal with
// the node's coordinates exceeds the plane's constant), for one node and for
// eight at a time. With SSE2 the eight take the same products and sums in
// the same order, so their sides are those of one node at a time.
struct PlaneSides {
    VTVector normal;
    float constant;
    const VTVector* coordinates;
    bool operator()(int node) const { return normal.Dot(coordinates[node]) > constant; }
    void Eight(int node, VTubyte* out) const {
#ifdef __SSE2__
        const __m128 nx = _mm_set1_ps(normal.x), ny = _mm_set1_ps(normal.y), nz = _mm_set1_ps(normal.z);
        const __m128 c = _mm_set1_ps(constant);
        __m128i above[2];
        for (int half = 0; half < 2; half++) {
            // Four nodes' coordinates, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3,
            // sorted into the x, y and z of the four.
            const float* f = &coordinates[node + 4 * half].x;
            const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), d = _mm_loadu_ps(f + 8);
            const __m128 x = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 3, 0)),
                                            _mm_shuffle_ps(b, d, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
            const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                            _mm_shuffle_ps(b, d, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 3, 0)), _MM_SHUFFLE(1, 0, 2, 0));
            const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, x), _mm_mul_ps(ny, y)), _mm_mul_ps(nz, z));
            above[half] = _mm_castps_si128(_mm_cmpgt_ps(dot, c));
        }
        // All ones or zero per node, packed to bytes of 1 or 0.
        const __m128i words = _mm_packs_epi32(above[0], above[1]);
        const __m128i bytes = _mm_and_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(1));
        _mm_storel_epi64((__m128i*)out, bytes);
#else
        bool sides[8];
        for (int b = 0; b < 8; b++) sides[b] = (*this)(node + b);
        for (int b = 0; b < 8; b++) out[b] = sides[b] ? 1 : 0;
#endif
    }
};

}  // namespace

template <bool Eight, class IsAbove>
void NodeSides::Fill(const IsAbove& isAbove) {
    // Ranges of 64 nodes at a time that whichever thread is free takes
    // in turn: a thread that starts late or is held up by the machine's
    // other work delays no fixed share.
    const int count = m_count;
    VTubyte* const above = m_above;
    const int parts = VTGetNumParallelParts(count);
    const int lines = (int)(((long long)count + 63) / 64);
    const int tasks = parts * 4 < lines ? parts * 4 : lines;
    VTRunParallelTasks(tasks, parts, [&isAbove, above, count, lines, tasks](int task) {
        // A copy of the test in a local: through the reference every
        // node would reload what it holds.
        const IsAbove test = isAbove;
        const long long lastNode = 64LL * VTParallelPartStart(lines, tasks, task + 1);
        const int last = lastNode < count ? (int)lastNode : count;
        // Eight sides are worked out before they are stored: a byte
        // store could alias the intersector's members and would make
        // every node reload them.
        for (int node = 64 * VTParallelPartStart(lines, tasks, task); node < last; node += 8) {
            const int end = last - node < 8 ? last - node : 8;
            if constexpr (Eight) {
                if (end == 8) {
                    test.Eight(node, above + node);
                    continue;
                }
            }
            bool sides[8];
            for (int b = 0; b < 8; b++) sides[b] = b < end && test(node + b);
            for (int b = 0; b < end; b++) above[node + b] = sides[b] ? 1 : 0;
        }
    });
}

bool NodeSides::Build(const VTSurfaceIntersector& intersector) {
    const VTSurfaceIntersector* base = &intersector;
    if (typeid(*base) == typeid(VTPlaneIntersector)) {
        m_count = intersector.GetNumNodes();
    } else if (typeid(*base) == typeid(VTIsoSurfaceIntersector) && intersector.GetMappingA() == 1) {
        const VTFloatArray* iso = static_cast<const VTIsoSurfaceIntersector&>(intersector).GetIsoValues();
        m_count = iso ? iso->GetNumItems() : 0;
    } else {
        return true;
    }
    if (m_count < 1) return true;
    // One byte per node (0 below, 1 above): an element's corners then
    // cost a load each, no shifts and masks. One more byte, below,
    // stands for every node outside the table.
    m_above = (VTubyte*)VTMemAlloc((size_t)m_count + 1);
    if (!m_above) return false;
    m_above[m_count] = 0;
    if (typeid(*base) == typeid(VTPlaneIntersector)) {
        // The plane and the coordinates in locals: through the
        // intersector every node would reload them.
        const VTPlaneIntersector& plane = static_cast<const VTPlaneIntersector&>(intersector);
        Fill<true>(PlaneSides{plane.GetPlaneNormal(), plane.GetPlaneConstant(), plane.GetCoordinates()->GetData()});
    } else {
        const VTIsoSurfaceIntersector& iso = static_cast<const VTIsoSurfaceIntersector&>(intersector);
        Fill<false>([&iso](int node) { return iso.VTIsoSurfaceIntersector::IsNodeAbove(node, node, node); });
    }
    return true;
}

}  // namespace VTIntersectionSurface
