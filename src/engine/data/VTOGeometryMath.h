// Free geometry functions for picking, normals and node clean-up. Points are
// VTVector; coordinate arrays are flat arrays of points and polygons are node
// indices into them. A ray is an origin O and a direction D (not necessarily
// of unit length); the ray parameter t gives the point O + t*D. Hit points
// and parameters are outputs that may be null.
#pragma once

#include "VTOVector.h"

// Ray and plane. False when the ray runs parallel to the plane; any t,
// negative too, counts as an intersection.
bool VTRayPlaneIntersection(const VTVector& normal, const VTVector& planePoint, const VTVector& origin,
                            const VTVector& direction, VTVector* pHit, float* pT);

// Ray and sphere; with growth > 0 the radius grows by growth per unit of
// distance from the origin to the centre. The hit is the near intersection.
bool VTRayHitsSphere(const VTVector& centre, float fRadius, const VTVector& origin, const VTVector& direction,
                     float fGrowth, VTVector* pHit, float* pT);

// Closest points of the line through p1, p2 (parameter s, not clamped) and the
// ray (parameter t). False for a zero direction or segment, or when parallel.
bool VTClosestPointsSegmentRay(const VTVector& p1, const VTVector& p2, const VTVector& origin,
                               const VTVector& direction, VTVector* pSegmentPoint, VTVector* pRayPoint, float* pS,
                               float* pT);

// Ray passing within the tolerance of the segment p1-p2 (tolerance growing
// with distance when growth > 0). The hit is the point on the segment.
bool VTRayHitsLineSegment(const VTVector& p1, const VTVector& p2, float fTolerance, const VTVector& origin,
                          const VTVector& direction, float fGrowth, VTVector* pHit, float* pT);

// Ray and polygon (fan of triangles from the first node), hits at t >= 0.
bool VTRayHitsPolygon(const VTVector* pCoordinates, const int* piNodes, int iNumNodes, const VTVector& origin,
                      const VTVector& direction, VTVector* pHit, float* pT);
bool VTRayHitsPolygonPoints(const VTVector* pPoints, int iNumPoints, const VTVector& origin,
                            const VTVector& direction, VTVector* pHit, float* pT);

// Crossing-number test in the coordinate plane across the normal's dominant
// axis. A point on an edge shared by two polygons lies in exactly one.
bool VTPointInPolygon(const VTVector& normal, const VTVector* pCoordinates, const int* piNodes, int iNumNodes,
                      const VTVector& point);

// True when the point equals an end (fuzzy) or lies strictly between them.
bool VTPointOnSegment(const VTVector& a, const VTVector& b, const VTVector& point);

// Unit normal of a face (right-hand rule of its corner order); second-order
// faces of 6 and 8 nodes use every second node. (0, 0, 1) when degenerate.
// Without node indices the first iNumNodes coordinates are the face.
void VTComputeFaceNormal(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, VTVector* pNormal);

// (p1 - p0) x (p2 - p0), normalised when asked; (0, 0, 1) and false when
// degenerate.
bool VTComputeTriangleNormal(const int piCorners[3], const VTVector* pCoordinates, VTVector* pNormal,
                             bool bNormalize);
bool VTComputeTriangleNormalFromPoints(const VTVector& p0, const VTVector& p1, const VTVector& p2, VTVector* pNormal,
                                       bool bNormalize);

// Mean of the polygon's points, each node mapped through piNodeMap when given.
void VTComputeCentroid(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, VTVector* pCentre,
                       const int* piNodeMap);

// The node index nearest to the point; -1 when there is none.
int VTNearestPolygonNode(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, const VTVector& point);

// The corner position k of the edge k -> k+1 (the last one closing the
// polygon) whose line is nearest to the point; -1 for an empty polygon.
int VTNearestPolygonEdge(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, const VTVector& point);

// Writes the polygon's nodes to piOut and returns their count, 0 for a
// polygon that collapses to one node. With bCompact consecutive repeats and a
// closing repeat of the first node are dropped. piOut may be piNodes.
int VTCompactPolygonNodes(const int* piNodes, int iNumNodes, bool bCompact, int* piOut);

// Replaces every index of a point by the index of the first point of its run
// of coincident points (fuzzy equality) in coordinate order. The points stay
// as they are. Indices outside the point array are left alone. False (indices
// unchanged) when the work arrays cannot be allocated.
bool VTRemoveDuplicatedNodes(int* piIndices, int iNumIndices, const VTVector* pPoints, int iNumPoints);
