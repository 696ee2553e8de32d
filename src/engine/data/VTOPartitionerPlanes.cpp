// Partitioning by planes.
#include "VTOPartitionerPlanes.h"

#include "VTOArray.h"

// ===========================================================================
// VTPartitionPlane

VTPartitionPlane::VTPartitionPlane() : m_iID(-1), m_plane(0.0f, 0.0f, 1.0f, 0.0f), m_acceptedSides(0), m_required(0) {
    // The default plane is z = 0 with no accepted sides, so it rejects every point; SetPlaneAt
    // uses such planes to fill the slots it adds.
    SetClassTag("VTPartitionPlane");
}

// Only the four plane fields are copied; the VTObject base is built fresh, so the class tag is set
// again here.
VTPartitionPlane::VTPartitionPlane(const VTPartitionPlane& other)
    : VTObject(),
      m_iID(other.m_iID),
      m_plane(other.m_plane),
      m_acceptedSides(other.m_acceptedSides),
      m_required(other.m_required) {
    SetClassTag("VTPartitionPlane");
}

VTPartitionPlane& VTPartitionPlane::operator=(const VTPartitionPlane& other) {
    m_iID = other.m_iID;
    m_plane = other.m_plane;
    m_acceptedSides = other.m_acceptedSides;
    m_required = other.m_required;
    return *this;
}

// Side bits are ORed over all nodes, so a mixed result counts as on the plane. For example, nodes
// at +1 and −1 give 1 | 4 = 5, which becomes ON, and the polygon passes only if the plane accepts
// ON. Every node index must lie within points, because none is checked.
bool VTPartitionPlane::TestPolygon(const VTVectorArray& points, const int* nodes, int numNodes) const {
    if (!nodes || numNodes <= 0) return false;
    VTubyte sides = 0;
    for (int i = 0; i < numNodes; i++) sides |= GetPointSide(points[nodes[i]]);
    VTubyte side = (sides == VT_PARTITION_SIDE_POSITIVE || sides == VT_PARTITION_SIDE_NEGATIVE)
                       ? sides
                       : static_cast<VTubyte>(VT_PARTITION_SIDE_ON);
    return (side & m_acceptedSides) != 0;
}

bool VTPartitionPlane::TestPointSet(const VTVectorArray& points) const {
    const int n = points.GetNumItems();
    // Starting at NEGATIVE lets an empty array take the negative side without entering the loop.
    VTubyte side = VT_PARTITION_SIDE_NEGATIVE;
    if (n > 0) {
        VTubyte sides = 0;
        for (int i = 0; i < n; i++) sides |= GetPointSide(points[i]);
        side = (sides == VT_PARTITION_SIDE_POSITIVE || sides == VT_PARTITION_SIDE_NEGATIVE)
                   ? sides
                   : static_cast<VTubyte>(VT_PARTITION_SIDE_ON);
    }
    return (side & m_acceptedSides) != 0;
}

// ===========================================================================
// VTPartitionerPlanes

VTPartitionerPlanes::VTPartitionerPlanes() : m_iRequiredCount(-1) { SetClassTag("VTPartitionerPlanes"); }

VTPartitionerPlanes::~VTPartitionerPlanes() {}

// The array owns the heap copy. If Add fails, the copy is deleted so that nothing is orphaned.
int VTPartitionerPlanes::AddPlane(const VTPartitionPlane& plane) {
    VTPartitionPlane* copy = VTNew<VTPartitionPlane>(plane);
    if (!copy) {
        VTAllocError("VTOArray::SetSize()", VTO_TEMPLATE_ARRAY_FILE, VTO_ARRAY_LINE_GROW);
        return -1;
    }
    int index = m_planes.Add(copy);
    if (index < 0) delete copy;
    return index;
}

bool VTPartitionerPlanes::SetPlaneAt(int index, const VTPartitionPlane& plane) {
    if (index < 0) return false;
    if (index < m_planes.GetNumItems()) {
        *m_planes[index] = plane;
        return true;
    }
    // Planes are held by value: the slots up to index all get a plane.
    const int oldCount = m_planes.GetNumItems();
    for (int i = oldCount; i <= index; i++) {
        if (AddPlane(i == index ? plane : VTPartitionPlane()) < 0) {
            m_planes.SetSize(oldCount);
            return false;
        }
    }
    return true;
}

// Planes already in this set are kept, and the copies follow them.
void VTPartitionerPlanes::CopyFrom(const VTPartitionerPlanes& other) {
    m_iRequiredCount = other.m_iRequiredCount;
    const int n = other.GetNumPlanes();
    for (int i = 0; i < n; i++) AddPlane(*other.m_planes[i]);
}

// The caller owns the result, which is null when the allocation fails.
VTPartitionerPlanes* VTPartitionerPlanes::Clone() const {
    VTPartitionerPlanes* copy = VTNew<VTPartitionerPlanes>();
    if (copy) copy->CopyFrom(*this);
    return copy;
}

void VTPartitionerPlanes::Transform(const VTMatrix4& matrix) {
    const int n = GetNumPlanes();
    for (int i = 0; i < n; i++) m_planes[i]->GetPlane().Transform(matrix);
}

// For example, the plane (0, 0, 2, −4) accepts z > 2 on its positive side. Its normal length is 2,
// so distance 1 gives d = −2, and the positive side becomes z > 1. A zero normal is left as it is.
void VTPartitionerPlanes::OffsetPlanes(float distance) {
    // Translating the plane a·x + b·y + c·z + d = 0 by t gives d − n·t; with
    // t = −distance·n/|n| that is d + distance·|n|.
    const int n = GetNumPlanes();
    for (int i = 0; i < n; i++) {
        VTPlane& p = m_planes[i]->GetPlane();
        float length = VTVector(p.a, p.b, p.c).GetLength();
        if (length > 0.0f) p.d += distance * length;
    }
}

// The scan stops once `needed` planes have accepted, so a required plane later in the order is
// never consulted. For example, with planes [A, B, C], count 2 and C required, acceptance by A and
// B returns true before C is tested. With no planes the loop never runs, so the result is false.
template <class Accept>
bool VTPartitionerPlanes::Combine(Accept accept, int skipPlane) const {
    const int numPlanes = GetNumPlanes();
    const int needed = m_iRequiredCount < 0 ? numPlanes : m_iRequiredCount;
    int count = 0;
    for (int i = 0; i < numPlanes; i++) {
        const VTPartitionPlane& plane = *m_planes[i];
        if (i == skipPlane || accept(plane)) {
            if (++count >= needed) return true;
        } else if (plane.IsRequired()) {
            return false;
        }
    }
    return false;
}

bool VTPartitionerPlanes::TestPoint(const VTVector& point) const {
    return Combine([&point](const VTPartitionPlane& plane) { return plane.AcceptsPoint(point); });
}

bool VTPartitionerPlanes::TestPointSet(const VTVectorArray& points) const {
    return Combine([&points](const VTPartitionPlane& plane) { return plane.TestPointSet(points); });
}

bool VTPartitionerPlanes::TestPolygon(const VTVectorArray& points, const int* nodes, int numNodes) const {
    return Combine([&](const VTPartitionPlane& plane) { return plane.TestPolygon(points, nodes, numNodes); });
}

// The wrap from the last node back to node 0 closes the polygon. An edge passes when ClipSegment
// finds two points on it inside the region.
bool VTPartitionerPlanes::TestPolygonEdges(const VTVectorArray& points, const int* nodes, int numNodes) const {
    if (!TestPolygon(points, nodes, numNodes)) return false;
    for (int k = 0; k < numNodes; k++) {
        const int next = (k + 1 < numNodes) ? k + 1 : 0;
        if (ClipSegment(points[nodes[k]], points[nodes[next]], nullptr, nullptr)) return true;
    }
    return false;
}

// For each plane, the corner furthest along the normal is chosen; a normal of (1, −1, 0), for
// instance, picks max.x and min.y. If even that corner has a negative distance, every corner does,
// and the box is outside.
bool VTPartitionerPlanes::TestBox(const VTBoundingBox& box) const {
    const int n = GetNumPlanes();
    for (int i = 0; i < n; i++) {
        const VTPlane& p = m_planes[i]->GetPlane();
        VTVector far(p.a > 0.0f ? box.max.x : box.min.x, p.b > 0.0f ? box.max.y : box.min.y,
                     p.c > 0.0f ? box.max.z : box.min.z);
        if (p.DistanceTo(far) < 0.0f) return false;
    }
    return true;
}

// The ends come first and the crossings follow in plane order. The search stops as soon as two
// points are known.
bool VTPartitionerPlanes::ClipSegment(const VTVector& p0, const VTVector& p1, VTVector* out0, VTVector* out1) const {
    VTVector found[2];
    int numFound = 0;
    if (TestPoint(p0)) found[numFound++] = p0;
    if (TestPoint(p1)) found[numFound++] = p1;

    if (numFound < 2) {
        const VTVector dir = p1 - p0;
        const int n = GetNumPlanes();
        for (int i = 0; i < n && numFound < 2; i++) {
            const VTPlane& p = m_planes[i]->GetPlane();
            const float denom = p.a * dir.x + p.b * dir.y + p.c * dir.z;
            if (denom == 0.0f) continue;  // parallel: the segment never crosses this plane
            const float t = -p.DistanceTo(p0) / denom;
            // The negated comparison also drops a NaN t, such as one coming from an infinite
            // distance.
            if (!(t >= 0.0f && t <= 1.0f)) continue;
            // Skipping plane i avoids testing x's side against that plane itself, where rounding
            // could put x slightly off it.
            const VTVector x = p0 + dir * t;
            // x lies on plane i, which therefore counts as accepting.
            if (Combine([&x](const VTPartitionPlane& plane) { return plane.AcceptsPoint(x); }, i))
                found[numFound++] = x;
        }
    }
    if (numFound < 2) return false;
    if (out0) *out0 = found[0];
    if (out1) *out1 = found[1];
    return true;
}

bool VTPartitionerPlanes::SetFrustum(const VTFloatRect& rect, float nearDistance, float farDistance,
                                     const VTMatrix4& matrix, bool orthographic) {
    // Perspective divides by nearDistance, and in an orthographic frustum equal distances would
    // make the near and far planes coincide.
    if (orthographic ? nearDistance == farDistance : nearDistance == 0.0f) return false;

    // The far rect grows with the distance in perspective only.
    const float k = orthographic ? 1.0f : farDistance / nearDistance;
    const float x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    const VTVector n00(x0, y0, -nearDistance), n10(x1, y0, -nearDistance);
    const VTVector n01(x0, y1, -nearDistance), n11(x1, y1, -nearDistance);
    const VTVector f00(x0 * k, y0 * k, -farDistance), f10(x1 * k, y0 * k, -farDistance);
    const VTVector f01(x0 * k, y1 * k, -farDistance), f11(x1 * k, y1 * k, -farDistance);

    VTPlane planes[6];
    // Each plane passes through three corners of the frustum. The order of the three points fixes
    // which side is positive, and the positive-only flag below relies on that.
    planes[0].SetFromPoints(n00, f00, f01);  // left
    planes[1].SetFromPoints(n11, f11, f10);  // right
    planes[2].SetFromPoints(n11, n01, f01);  // top
    planes[3].SetFromPoints(n00, n10, f10);  // bottom
    planes[4].SetFromPoints(n10, n00, n01);  // near
    planes[5].SetFromPoints(f11, f01, f00);  // far

    for (const VTPlane& p : planes) {
        VTPartitionPlane plane;
        plane.SetPlane(p);
        plane.SetSideFlags(VT_PARTITION_SIDE_POSITIVE);
        plane.SetRequired(true);
        AddPlane(plane);
    }

    // A singular matrix stays as it is (not reported).
    VTMatrix4 inverse = matrix;
    // The inverse carries every plane in the set, not just the six new ones.
    inverse.Invert();
    Transform(inverse);
    // If the set already held planes, any six accepting planes now satisfy the count, although a
    // required plane that rejects still fails the test.
    m_iRequiredCount = 6;
    return true;
}
