// Partitioning by planes: decides whether points, point sets, polygons, boxes
// and segments lie in a region bounded by planes. Each plane says which of
// its sides it accepts; the set says how many planes must accept. The view
// frustum used for culling is such a set, and so are the user clip planes.
#pragma once

#include "VTOBoundingBox.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTVectorArray;

// Side bits of a plane.
enum {
    VT_PARTITION_SIDE_POSITIVE = 1,  // signed distance > 0
    VT_PARTITION_SIDE_ON = 2,        // |distance| < 1e-30
    VT_PARTITION_SIDE_NEGATIVE = 4   // signed distance < 0
};

// One plane of a partition with the sides it accepts.
class VTPartitionPlane : public VTObject {
public:
    VTPartitionPlane();
    VTPartitionPlane(const VTPartitionPlane& other);
    VTPartitionPlane& operator=(const VTPartitionPlane& other);

    void SetPlane(const VTPlane& plane) { m_plane = plane; }
    void SetPlane(float a, float b, float c, float d) { m_plane = VTPlane(a, b, c, d); }
    const VTPlane& GetPlane() const { return m_plane; }
    VTPlane& GetPlane() { return m_plane; }

    void SetSideFlags(VTubyte bits) { m_acceptedSides = bits; }
    VTubyte GetSideFlags() const { return m_acceptedSides; }

    void SetID(int id) { m_iID = id; }
    int GetID() const { return m_iID; }

    // A required plane that rejects makes the whole test fail at once.
    void SetRequired(bool required) { m_required = required ? 1 : 0; }
    bool IsRequired() const { return m_required != 0; }

    // Side bit of one point.
    VTubyte GetPointSide(const VTVector& point) const {
        float d = m_plane.DistanceTo(point);
        if (d > -1e-30f && d < 1e-30f) return VT_PARTITION_SIDE_ON;
        return d > 0.0f ? VT_PARTITION_SIDE_POSITIVE : VT_PARTITION_SIDE_NEGATIVE;
    }
    bool AcceptsPoint(const VTVector& point) const { return (GetPointSide(point) & m_acceptedSides) != 0; }

    // Side of a polygon: positive (negative) when all its nodes lie on that
    // side, on the plane otherwise. A polygon without nodes is rejected.
    bool TestPolygon(const VTVectorArray& points, const int* nodes, int numNodes) const;
    // The same over every point of the array; an empty array counts as negative.
    bool TestPointSet(const VTVectorArray& points) const;

private:
    int m_iID;
    VTPlane m_plane;
    VTubyte m_acceptedSides;
    VTubyte m_required;
};

// The abstract partition: the set of tests that the display and the result
// tools run against a region.
class VTPartitioner : public VTObject {
public:
    VTPartitioner() {}
    ~VTPartitioner() override {}

    virtual VTPartitioner* Clone() const = 0;
    virtual void Transform(const VTMatrix4& matrix) = 0;
    virtual bool TestPolygon(const VTVectorArray& points, const int* nodes, int numNodes) const = 0;
    virtual bool TestPointSet(const VTVectorArray& points) const = 0;
    virtual bool TestPoint(const VTVector& point) const = 0;
    virtual bool TestPolygonEdges(const VTVectorArray& points, const int* nodes, int numNodes) const = 0;
};

// Owning array of the planes of a set.
class VTPartitionPlaneArray
    : public VTAEX<VTPartitionPlane*, VTANRC<VTPartitionPlane*>, VTADP*, VTANP<VTPartitionPlane*, VTADP*>> {
public:
    ~VTPartitionPlaneArray() override {}
};

class VTPartitionerPlanes : public VTPartitioner {
public:
    VTPartitionerPlanes();
    ~VTPartitionerPlanes() override;
    VTPartitionerPlanes(const VTPartitionerPlanes&) = delete;
    VTPartitionerPlanes& operator=(const VTPartitionerPlanes&) = delete;

    // Appends a copy; its index, or -1 when the array cannot grow.
    int AddPlane(const VTPartitionPlane& plane);
    // Copies into slot index, growing the array to index + 1 (new slots in
    // between hold default planes that accept nothing).
    bool SetPlaneAt(int index, const VTPartitionPlane& plane);
    VTPartitionPlane* GetPlane(int index) const {
        return (index >= 0 && index < m_planes.GetNumItems()) ? m_planes[index] : nullptr;
    }
    int GetNumPlanes() const { return m_planes.GetNumItems(); }
    void RemoveAllPlanes() { m_planes.SetSize(0); }

    // The number of accepting planes needed; -1 means all planes.
    void SetRequiredCount(int count) { m_iRequiredCount = count; }
    int GetRequiredCount() const { return m_iRequiredCount; }

    // Takes the other set's required count and appends copies of its planes.
    void CopyFrom(const VTPartitionerPlanes& other);
    VTPartitionerPlanes* Clone() const override;

    void Transform(const VTMatrix4& matrix) override;
    // Moves every plane by distance against its unit normal, so each positive
    // half-space grows by distance.
    void OffsetPlanes(float distance);

    bool TestPolygon(const VTVectorArray& points, const int* nodes, int numNodes) const override;
    bool TestPointSet(const VTVectorArray& points) const override;
    bool TestPoint(const VTVector& point) const override;
    bool TestPolygonEdges(const VTVectorArray& points, const int* nodes, int numNodes) const override;

    // False when the box lies wholly on the negative side of one plane; the
    // side flags and the count are not used (the culling test of a frustum).
    bool TestBox(const VTBoundingBox& box) const;

    // The part of the segment p0-p1 inside the region: both ends when both
    // pass, else the ends and crossing points that pass, in that order.
    // False when fewer than two points were found.
    bool ClipSegment(const VTVector& p0, const VTVector& p1, VTVector* out0, VTVector* out1) const;

    // Appends the six planes of the viewing frustum (eye looking along -z,
    // rect on the near plane; an orthographic one is a box whose far side is
    // the same rect) and carries every plane of the set by the inverse of
    // matrix into the matrix's source space; six planes are then required.
    // False (nothing changed) when nearDistance is 0 in perspective or both
    // distances are equal.
    bool SetFrustum(const VTFloatRect& rect, float nearDistance, float farDistance, const VTMatrix4& matrix,
                    bool orthographic = false);

private:
    // The plane combination. skipPlane, when not negative, is a plane that
    // counts as accepting without being asked (a point lying on it).
    template <class Accept>
    bool Combine(Accept accept, int skipPlane = -1) const;

    VTPartitionPlaneArray m_planes;
    int m_iRequiredCount;
};
