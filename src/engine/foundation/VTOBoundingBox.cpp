#include "VTOBoundingBox.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "VTOArray.h"
#include "VTONumeric.h"

// ===========================================================================
// VTPlane

bool VTPlane::SetFromNormalAndPoint(const VTVector& point, const VTVector& normal) {
    VTVector n(normal);
    bool ok = n.Normalize();
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(a * point.x + b * point.y + c * point.z);
    if (!ok) d = 0.0f;
    return ok;
}

void VTPlane::SetFromPoints(const VTVector& p1, const VTVector& p2, const VTVector& p3) {
    VTVector n = (p2 - p1).Cross(p3 - p1);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(a * p1.x + b * p1.y + c * p1.z);
}

float VTPlane::NormalizedDistanceTo(const VTVector& p) const {
    float length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0.0f)) return FLT_MAX;
    return (a * p.x + b * p.y + c * p.z + d) / length;
}

void VTPlane::GetPointNearestOrigin(VTVector& out) const {
    float s = a * a + b * b + c * c;
    float k = s > 0.0f ? -d / s : FLT_MAX;
    // A zero normal gives 0 · FLT_MAX = 0 in every component: the origin.
    out.Set(a * k, b * k, c * k);
}

bool VTPlane::ProjectDirection(const VTVector& direction, VTVector& out) const {
    VTVector n(a, b, c);
    n.Normalize();
    VTVector v(direction);
    if (!v.ProjectOntoPlane(n)) return false;
    out = v;
    return true;
}

bool VTPlane::ProjectPoint(const VTVector& point, VTVector& out) const {
    VTVector f;
    GetPointNearestOrigin(f);
    VTVector projected;
    if (ProjectDirection(point - f, projected)) {
        out = f + projected;
        return true;
    }
    out = f;
    return false;
}

bool VTPlane::GetInPlaneDirection(VTVector& out) const {
    if (VTIsZero(std::fabs(b)) && VTIsZero(std::fabs(c))) {
        out.Set(0.0f, 1.0f, 0.0f);
        return true;
    }
    return ProjectDirection(VTVector(1.0f, 0.0f, 0.0f), out);
}

bool VTPlane::GetIntersectionLine(const VTPlane& other, VTVector& point, VTVector* direction) const {
    VTVector u(a, b, c);
    VTVector w(other.a, other.b, other.c);
    u.Normalize();
    w.Normalize();
    VTVector q = u.Cross(w);
    float qx2 = q.x * q.x;
    float qy2 = q.y * q.y;
    float qz2 = q.z * q.z;
    const float a1 = a, b1 = b, c1 = c, d1 = d;
    const float a2 = other.a, b2 = other.b, c2 = other.c, d2 = other.d;
    // The point goes on the coordinate plane that the line crosses most steeply.
    if (qz2 > qy2 && qz2 > qx2 && !VTIsZero(qz2)) {
        point.Set((b1 * d2 - b2 * d1) / q.z, (a2 * d1 - a1 * d2) / q.z, 0.0f);
    } else if (qy2 > qx2 && !VTIsZero(qy2)) {
        point.Set((c2 * d1 - c1 * d2) / q.y, 0.0f, (a1 * d2 - a2 * d1) / q.y);
    } else if (VTIsZero(qx2)) {
        return false;  // parallel planes
    } else {
        point.Set(0.0f, (c1 * d2 - c2 * d1) / q.x, (b2 * d1 - b1 * d2) / q.x);
    }
    if (direction) {
        *direction = q;
        direction->Normalize();
    }
    return true;
}

bool VTPlane::Transform(const VTMatrix4& matrix) {
    VTVector n(a, b, c);
    n.Normalize();
    VTVector p;
    GetPointNearestOrigin(p);
    n.TransformDirection(matrix);
    p.Transform(matrix);
    bool ok = n.Normalize();
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(a * p.x + b * p.y + c * p.z);
    return ok;
}

// ===========================================================================
// VTBoundingBox

bool VTBoundingBox::Include(const VTBoundingBox& other) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        if (other.min[i] < min[i]) {
            min[i] = other.min[i];
            changed = true;
        }
        if (other.max[i] > max[i]) {
            max[i] = other.max[i];
            changed = true;
        }
    }
    return changed;
}

bool VTBoundingBox::Include(const VTVectorArray& points) {
    const VTVector* p = points.GetData();
    const int n = points.GetNumItems();
    // Four points (twelve reals) at a time into twelve running minima and
    // maxima, one per component and lane, with no branch: the compiler
    // makes vector min and max of them. "a < b ? a : b" passes over NaN as
    // the comparison per point did; the box changed when its corners did (bit
    // for bit).
    float low[12], high[12];
    for (int j = 0; j < 12; ++j) {
        low[j] = min[j % 3];
        high[j] = max[j % 3];
    }
    int i = 0;
    if (n >= 4) {
        const float* values = &p[0].x;
        static_assert(sizeof(VTVector) == 3 * sizeof(float), "points are packed reals");
        for (; i + 4 <= n; i += 4) {
            const float* q = values + 3 * static_cast<size_t>(i);
            for (int j = 0; j < 12; ++j) {
                low[j] = q[j] < low[j] ? q[j] : low[j];
                high[j] = q[j] > high[j] ? q[j] : high[j];
            }
        }
    }
    VTBoundingBox box(*this);
    for (int j = 0; j < 12; ++j) {
        const int c = j % 3;
        if (low[j] < box.min[c]) box.min[c] = low[j];
        if (high[j] > box.max[c]) box.max[c] = high[j];
    }
    for (; i < n; ++i) box.Include(p[i]);
    // Zeros of both signs compare equal, so the runs may end on either: a
    // bound the points moved to zero is the zero of the first point there,
    // as when the points are taken one by one.
    auto firstZero = [&](int c) {
        int k = 0;
        while (!(p[k][c] == 0.0f)) ++k;
        return p[k][c];
    };
    for (int c = 0; c < 3; ++c) {
        if (box.min[c] == 0.0f && box.min[c] < min[c]) box.min[c] = firstZero(c);
        if (box.max[c] == 0.0f && box.max[c] > max[c]) box.max[c] = firstZero(c);
    }
    const bool changed = std::memcmp(&box.min, &min, sizeof min) != 0 || std::memcmp(&box.max, &max, sizeof max) != 0;
    min = box.min;
    max = box.max;
    return changed;
}

bool VTBoundingBox::Include(const VTVector* positions, const int* indices, int count) {
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (Include(positions[indices[i]])) changed = true;
    }
    return changed;
}

namespace {

// The eight corners of a box in a given order. Each entry of the order says
// which corner: bit 0 set takes max.x (else min.x), bit 1 max.y, bit 2 max.z.
void SetCorners(const VTVector& lo, const VTVector& hi, const int (&order)[8], VTVector corners[8]) {
    for (int i = 0; i < 8; ++i) {
        const int k = order[i];
        corners[i].Set((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    }
}

// C0..C7: the four corners of min z counter-clockwise from min, then those of max z.
const int kCornerOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};
// P0..P7, the drawing order: min y from (x0, z1), then the same at max y.
const int kFaceCornerOrder[8] = {4, 5, 1, 0, 6, 7, 3, 2};

}  // namespace

void VTBoundingBox::GetCorners(VTVector corners[8]) const { SetCorners(min, max, kCornerOrder, corners); }

void VTBoundingBox::GetFaces(VTVector corners[8], int* faceIndices, VTVector* normals) const {
    SetCorners(min, max, kFaceCornerOrder, corners);
    static const int kFaces[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 3, 7, 6, 2, 0, 4, 7, 3, 1, 2, 6, 5};
    if (faceIndices) {
        for (int i = 0; i < 24; ++i) faceIndices[i] = kFaces[i];
    }
    if (normals) {
        normals[0].Set(0.0f, -1.0f, 0.0f);
        normals[1].Set(0.0f, 1.0f, 0.0f);
        normals[2].Set(0.0f, 0.0f, 1.0f);
        normals[3].Set(0.0f, 0.0f, -1.0f);
        normals[4].Set(-1.0f, 0.0f, 0.0f);
        normals[5].Set(1.0f, 0.0f, 0.0f);
    }
}

void VTBoundingBox::Transform(const VTMatrix4& matrix) {
    if (!IsValid()) return;
    VTVector corners[8];
    GetCorners(corners);
    VTVector lo(1e30f, 1e30f, 1e30f);
    VTVector hi(-1e30f, -1e30f, -1e30f);
    for (VTVector& p : corners) {
        p.Transform(matrix);
        for (int i = 0; i < 3; ++i) {
            if (p[i] < lo[i]) lo[i] = p[i];
            if (p[i] > hi[i]) hi[i] = p[i];
        }
    }
    min = lo;
    max = hi;
    dirty = 1;
}

bool VTBoundingBox::IntersectRay(const VTVector& origin, const VTVector& direction, float* t, VTVector* hit) const {
    // The quadrant method: find the candidate face plane on each axis, take
    // the farthest plane crossing, and check the crossing point lies on the face.
    float candidate[3] = {0.0f, 0.0f, 0.0f};
    bool between[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        between[i] = false;
        if (min[i] > origin[i]) {
            candidate[i] = min[i];
            inside = false;
        } else if (origin[i] > max[i]) {
            candidate[i] = max[i];
            inside = false;
        } else {
            between[i] = true;
        }
    }
    if (inside) {
        if (hit) *hit = origin;
        if (t) *t = 0.0f;
        return true;
    }
    float tPlane[3];
    for (int i = 0; i < 3; ++i) {
        tPlane[i] = (!between[i] && direction[i] != 0.0f) ? (candidate[i] - origin[i]) / direction[i] : -1.0f;
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
        if (tPlane[i] > tPlane[axis]) axis = i;
    }
    if (tPlane[axis] < 0.0f) return false;
    VTVector point;
    for (int j = 0; j < 3; ++j) {
        if (j == axis) {
            point[j] = candidate[j];
            continue;
        }
        point[j] = origin[j] + tPlane[axis] * direction[j];
        if (point[j] < min[j] || point[j] > max[j]) return false;
    }
    if (hit) *hit = point;
    if (t) *t = tPlane[axis];
    return true;
}

float VTBoundingBox::GetSquaredDistance(const VTVector& point, VTVector* closest) const {
    float sum = 0.0f;
    VTVector near;
    for (int i = 0; i < 3; ++i) {
        float e = (max[i] - min[i]) * 0.5f;
        float c = min[i] + e;
        float o = point[i] - c;
        if (o < -e) {
            float k = o + e;
            sum += k * k;
            near[i] = c - e;
        } else if (o > e) {
            float k = o - e;
            sum += k * k;
            near[i] = c + e;
        } else {
            near[i] = point[i];
        }
    }
    if (closest) *closest = near;
    return sum;
}

float VTBoundingBox::GetDistance(const VTVector& point, VTVector* closest) const {
    return std::sqrt(GetSquaredDistance(point, closest));
}

VTFloatRange VTBoundingBox::GetPlaneDistanceRange(const VTPlane& plane) const {
    VTFloatRange range(1e30f, -1e30f);
    if (!IsValid()) return range;
    VTVector corners[8];
    GetCorners(corners);
    for (const VTVector& p : corners) range.Include(plane.NormalizedDistanceTo(p));
    return range;
}
