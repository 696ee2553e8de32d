// Axis-aligned bounding box and plane: plain copyable value types for
// culling, picking, cutting and fitting the view. Nothing here allocates,
// throws or records errors; degenerate input gives a false result.
#pragma once

#include "VTODefs.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;
class VTVectorArray;

// The plane a·x + b·y + c·z + d = 0; (a, b, c) is the normal, of unit length
// when set from a normal and a point or transformed.
struct VTPlane {
    float a;
    float b;
    float c;
    float d;

    constexpr VTPlane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    constexpr VTPlane(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}

    // The same plane with the opposite normal.
    void Flip() {
        a = -a;
        b = -b;
        c = -c;
        d = -d;
    }
    bool GetNormal(VTVector& out) const {
        out.Set(a, b, c);
        return out.Normalize();
    }
    // Note the order: the point first. A zero normal gives (0, 0, 0, 0) and false.
    bool SetFromNormalAndPoint(const VTVector& point, const VTVector& normal);
    // Normal (p2 − p1) × (p3 − p1), not normalised.
    void SetFromPoints(const VTVector& p1, const VTVector& p2, const VTVector& p3);
    // Signed; a true distance only for a unit normal.
    float DistanceTo(const VTVector& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Divided by the normal's length; FLT_MAX for a zero normal.
    float NormalizedDistanceTo(const VTVector& p) const;
    void GetPointNearestOrigin(VTVector& out) const;
    // The direction projected into the plane; false (out untouched) when it
    // is zero or parallel to the normal.
    bool ProjectDirection(const VTVector& direction, VTVector& out) const;
    // The orthogonal projection of the point; false when the point lies on
    // the normal through the plane's point nearest the origin.
    bool ProjectPoint(const VTVector& point, VTVector& out) const;
    bool GetInPlaneDirection(VTVector& out) const;
    // A point of the line where the planes meet and, when asked, its unit
    // direction; false (nothing written) for parallel planes.
    bool GetIntersectionLine(const VTPlane& other, VTVector& point, VTVector* direction = nullptr) const;
    bool Transform(const VTMatrix4& matrix);
};

// Box between the corners min and max. The empty (reset) box runs from 1e30
// to −1e30 so that the first point included replaces both corners. dirty is
// 1 when the box's owner must recompute it before use.
struct VTBoundingBox {
    int dirty;
    VTVector min;
    VTVector max;

    VTBoundingBox() : dirty(1) {}
    VTBoundingBox(const VTVector& pmin, const VTVector& pmax) : dirty(1), min(pmin), max(pmax) {}
    VTBoundingBox(float xmin, float ymin, float zmin, float xmax, float ymax, float zmax)
        : dirty(1), min(xmin, ymin, zmin), max(xmax, ymax, zmax) {}
    // A copy is always marked dirty; assignment copies the flag.
    VTBoundingBox(const VTBoundingBox& other) : dirty(1), min(other.min), max(other.max) {}
    VTBoundingBox& operator=(const VTBoundingBox& other) {
        dirty = other.dirty;
        min = other.min;
        max = other.max;
        return *this;
    }
    // Corners only; the dirty flag is not compared.
    bool operator==(const VTBoundingBox& other) const { return min == other.min && max == other.max; }
    bool operator!=(const VTBoundingBox& other) const { return !(*this == other); }

    void Reset() {
        min.Set(1e30f, 1e30f, 1e30f);
        max.Set(-1e30f, -1e30f, -1e30f);
    }
    void Clear() {
        min.SetZero();
        max.SetZero();
    }
    bool IsValid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }

    // Each returns true when the box changed.
    bool Include(const VTVector& point) {
        bool changed = false;
        for (int i = 0; i < 3; ++i) {
            if (point[i] < min[i]) {
                min[i] = point[i];
                changed = true;
            }
            if (point[i] > max[i]) {
                max[i] = point[i];
                changed = true;
            }
        }
        return changed;
    }
    // The other box as it stands, even when invalid (an empty box changes nothing).
    bool Include(const VTBoundingBox& other);
    // Every item as a point, undefined items too.
    bool Include(const VTVectorArray& points);
    // positions[indices[i]] for i < count.
    bool Include(const VTVector* positions, const int* indices, int count);
    void Inflate(float d) {
        min -= VTVector(d, d, d);
        max += VTVector(d, d, d);
    }

    VTVector GetExtent() const { return max - min; }
    float GetMaxExtent() const { return GetExtent().GetMaxComponent(); }
    float GetDiagonalLength() const { return GetExtent().GetLength(); }
    // Half the diagonal.
    float GetRadius() const { return 0.5f * GetExtent().GetLength(); }
    VTVector GetCenter() const {
        return VTVector(min.x + (max.x - min.x) * 0.5f, min.y + (max.y - min.y) * 0.5f,
                        min.z + (max.z - min.z) * 0.5f);
    }
    // The faces belong to the box.
    bool Contains(const VTVector& p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
    }

    // Corners C0..C7: the four of min z counter-clockwise from min, then the
    // same four at max z.
    void GetCorners(VTVector corners[8]) const;
    // Corners P0..P7 in drawing order and, when asked, the 24 face corner
    // indices (four per face) and the six outward face normals.
    void GetFaces(VTVector corners[8], int* faceIndices = nullptr, VTVector* normals = nullptr) const;

    // The box of the eight transformed corners; an invalid box stays as it is.
    void Transform(const VTMatrix4& matrix);
    // Ray test; t is in units of the direction. An origin inside the box hits
    // at t = 0.
    bool IntersectRay(const VTVector& origin, const VTVector& direction, float* t = nullptr,
                      VTVector* hit = nullptr) const;
    // 0 for a point inside; closest receives the box's closest point.
    float GetSquaredDistance(const VTVector& point, VTVector* closest = nullptr) const;
    float GetDistance(const VTVector& point, VTVector* closest = nullptr) const;
    // Signed distances of the corners from the plane; empty for an invalid box.
    VTFloatRange GetPlaneDistanceRange(const VTPlane& plane) const;

    // Drawing (defined by the render area): the screen area in pixels that the
    // box covers, false once a corner lies behind the plane or none projects;
    // and the box as six faces or coloured edges, optionally with rulers.
    bool GetProjectedPixelArea(VTDrawContext& drawContext, const VTPlane& plane, int* pixels) const;
    void Draw(VTDrawContext& drawContext, bool filled, bool withRulers, const VTColorUbyte* colour = nullptr) const;
};
