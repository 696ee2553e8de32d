// Free geometry functions for picking, normals and node clean-up.
#include "VTOGeometryMath.h"

#include <cmath>

#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOSort.h"

namespace {

inline VTVector Vec(float x, float y, float z) {
    VTVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

inline VTVector Sub(const VTVector& a, const VTVector& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }

inline VTVector Cross(const VTVector& a, const VTVector& b) {
    return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float Dot(const VTVector& a, const VTVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline double DotD(const VTVector& a, const VTVector& b) {
    return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}

inline float Component(const VTVector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

inline bool AllBelow(const VTVector& v, float fLimit) {
    return fabsf(v.x) < fLimit && fabsf(v.y) < fLimit && fabsf(v.z) < fLimit;
}

// Fan test shared by the polygon forms: triangle (0, i, i+1) of the points
// pCoordinates[piNodes[k]].
bool RayHitsFan(const VTVector* pCoordinates, const int* piNodes, int iNumNodes, const VTVector& origin,
                const VTVector& direction, VTVector* pHit, float* pT) {
    // Needs at least three nodes. Fan triangles are tried in order and the first that passes wins,
    // so the hit reported is the first in fan order, not necessarily the nearest along the ray.
    if (iNumNodes < 3) return false;
    for (int i = 1; i + 1 < iNumNodes; i++) {
        const int aiTriangle[3] = {piNodes[0], piNodes[i], piNodes[i + 1]};
        VTVector normal;
        // The normal is left unnormalised because only its direction matters for the plane and the
        // dominant-axis test. A degenerate triangle gives false and is skipped rather than tested
        // against the (0, 0, 1) fallback.
        if (!VTComputeTriangleNormal(aiTriangle, pCoordinates, &normal, false)) continue;
        VTVector hit;
        float t = 0.0f;
        if (!VTRayPlaneIntersection(normal, pCoordinates[aiTriangle[0]], origin, direction, &hit, &t)) continue;
        // The plane test accepts any t, so a plane behind the origin is rejected here.
        if (t < 0.0f) continue;
        if (!VTPointInPolygon(normal, pCoordinates, aiTriangle, 3, hit)) continue;
        if (pHit) *pHit = hit;
        if (pT) *pT = t;
        return true;
    }
    return false;
}

}  // namespace

bool VTRayPlaneIntersection(const VTVector& normal, const VTVector& planePoint, const VTVector& origin,
                            const VTVector& direction, VTVector* pHit, float* pT) {
    const float a = Dot(direction, normal);
    // As a float, a is below 1e-60 only when it is zero, so only an exactly parallel ray is turned
    // away.
    if (fabs((double)a) < 1e-60) return false;
    // t = n·(P - O) / (D·n), with the dot products taken in double. For example, a plane z = 4 (n
    // = (0,0,1), P = (0,0,4)), O = 0 and D = (0,0,2) give t = 4 / 2 = 2 and hit (0,0,4).
    const double t = (DotD(normal, planePoint) - DotD(normal, origin)) / a;
    if (pHit) {
        *pHit = Vec((float)(origin.x + t * direction.x), (float)(origin.y + t * direction.y),
                    (float)(origin.z + t * direction.z));
    }
    if (pT) *pT = (float)t;
    return true;
}

bool VTRayHitsSphere(const VTVector& centre, float fRadius, const VTVector& origin, const VTVector& direction,
                     float fGrowth, VTVector* pHit, float* pT) {
    VTVector unitDir = direction;
    unitDir.Normalize();
    const VTVector w = Sub(centre, origin);
    const float fW2 = Dot(w, w);
    // The added radius is |w| * growth, so a far sphere is easier to hit, as a screen-space pick
    // tolerance would be.
    if (fGrowth > 0.0f) fRadius += sqrtf(fW2) * fGrowth;
    const float e = Dot(w, unitDir);
    // disc is r² minus the squared distance from the centre to the line. For example, centre
    // (0,0,10), r = 1, O = 0 and D = (0,0,2) give w = (0,0,10), e = 10 and disc = 1.
    const float disc = fRadius * fRadius - (fW2 - e * e);
    if (disc < 0.0f) return false;
    // A pure hit test skips the square root and the point.
    if (!pHit && !pT) return true;

    // fNear is measured along the unit direction (9 in the example). It is negative when the
    // origin lies inside the sphere or beyond it.
    const float fNear = e - sqrtf(disc);
    if (pHit) *pHit = Vec(origin.x + fNear * unitDir.x, origin.y + fNear * unitDir.y, origin.z + fNear * unitDir.z);
    // The distance is divided back by |D| so that t matches the caller's direction scale: 9 / 2 =
    // 4.5 in the example.
    if (pT) {
        const float fLen = sqrtf(Dot(direction, direction));
        *pT = fLen != 0.0f ? fNear / fLen : fNear;
    }
    return true;
}

bool VTClosestPointsSegmentRay(const VTVector& p1, const VTVector& p2, const VTVector& origin,
                               const VTVector& direction, VTVector* pSegmentPoint, VTVector* pRayPoint, float* pS,
                               float* pT) {
    const VTVector u = Sub(p2, p1);
    // A zero direction would make a zero, and a zero segment would make the denominator zero.
    if (AllBelow(direction, 1e-30f) || AllBelow(u, 1e-30f)) return false;

    const VTVector w = Sub(p1, origin);
    const double a = DotD(direction, direction);
    const double b = DotD(direction, u);
    const double c = DotD(direction, w);
    // The denominator is |u|²|D|² - (D·u)², which is zero exactly when the line and the ray are
    // parallel.
    const double denom = DotD(u, u) * a - b * b;
    if (fabs(denom) < 1e-30) return false;

    // Example: segment (-1,1,0) to (1,1,0), O = (0,0,-5) and D = (0,0,1) give u = (2,0,0), w =
    // (-1,1,5), a = 1, b = 0, c = 5 and denom = 4. Then s = (0 - (-2)) / 4 = 0.5, so the segment
    // point is (0,1,0).
    const double s = (b * c - DotD(u, w) * a) / denom;
    // r is the ray parameter on D's scale: (0.5*0 + 5) / 1 = 5 in the example, giving the ray
    // point (0,0,0).
    const double r = (s * b + c) / a;
    if (pSegmentPoint) *pSegmentPoint = Vec((float)(p1.x + s * u.x), (float)(p1.y + s * u.y), (float)(p1.z + s * u.z));
    if (pRayPoint) {
        *pRayPoint = Vec((float)(origin.x + r * direction.x), (float)(origin.y + r * direction.y),
                         (float)(origin.z + r * direction.z));
    }
    if (pS) *pS = (float)s;
    if (pT) *pT = (float)r;
    return true;
}

bool VTRayHitsLineSegment(const VTVector& p1, const VTVector& p2, float fTolerance, const VTVector& origin,
                          const VTVector& direction, float fGrowth, VTVector* pHit, float* pT) {
    VTVector segmentPoint, rayPoint;
    float s = 0.0f, r = 0.0f;
    if (!VTClosestPointsSegmentRay(p1, p2, origin, direction, &segmentPoint, &rayPoint, &s, &r)) return false;
    // s is unclamped in the helper, so closest points beyond either end are rejected here.
    if (s < 0.0f || s > 1.0f) return false;

    const float fLen = sqrtf(Dot(direction, direction));
    // r * |D| is the distance travelled along the ray, so the tolerance grows by growth per unit
    // of that distance.
    if (fGrowth > 0.0f) fTolerance += fLen * r * fGrowth;
    const VTVector gap = Sub(segmentPoint, rayPoint);
    // The comparison is written negated so that a NaN gap also fails.
    if (!(fTolerance > sqrtf(Dot(gap, gap)))) return false;

    if (pHit) *pHit = segmentPoint;
    // t is pulled back by the tolerance, in units of D. In the example above with tolerance 1.5,
    // the gap is 1 and t = 5 - 1.5 = 3.5.
    if (pT) *pT = r - fTolerance / fLen;
    return true;
}

bool VTRayHitsPolygon(const VTVector* pCoordinates, const int* piNodes, int iNumNodes, const VTVector& origin,
                      const VTVector& direction, VTVector* pHit, float* pT) {
    return RayHitsFan(pCoordinates, piNodes, iNumNodes, origin, direction, pHit, pT);
}

bool VTRayHitsPolygonPoints(const VTVector* pPoints, int iNumPoints, const VTVector& origin, const VTVector& direction,
                            VTVector* pHit, float* pT) {
    if (iNumPoints < 3) return false;
    // Each fan triangle (0, i, i+1) is tested through local node indices.
    for (int i = 1; i + 1 < iNumPoints; i++) {
        // Each call passes a single triangle, so RayHitsFan runs one iteration, indexing pPoints
        // directly.
        const int aiTriangle[3] = {0, i, i + 1};
        if (RayHitsFan(pPoints, aiTriangle, 3, origin, direction, pHit, pT)) return true;
    }
    return false;
}

bool VTPointInPolygon(const VTVector& normal, const VTVector* pCoordinates, const int* piNodes, int iNumNodes,
                      const VTVector& point) {
    if (iNumNodes < 1) return false;
    const int d = normal.GetMaxAbsComponent();
    // The polygon is projected onto the two other axes, which keeps its area largest. For example,
    // normal (0,0,1) gives d = 2, X = 0 and Y = 1.
    const int X = (d + 1) % 3;
    const int Y = (d + 2) % 3;
    const float px = Component(point, X);
    const float py = Component(point, Y);

    bool bInside = false;
    // Starting from the last node makes the first pair the closing edge.
    const VTVector* pPrev = &pCoordinates[piNodes[iNumNodes - 1]];
    for (int i = 0; i < iNumNodes; i++) {
        const VTVector* pCur = &pCoordinates[piNodes[i]];
        const float x0 = Component(*pPrev, X), y0 = Component(*pPrev, Y);
        const float x1 = Component(*pCur, X), y1 = Component(*pCur, Y);
        // The half-open rule (y >= py counts as above) counts a vertex on the scan line once. It
        // also decides shared edges for exactly one polygon.
        const bool bAbove0 = y0 >= py;
        const bool bAbove1 = y1 >= py;
        if (bAbove0 != bAbove1) {
            const bool bRight0 = x0 >= px;
            const bool bRight1 = x1 >= px;
            // Both ends right of the point means a crossing; both left means none. Only a
            // straddling edge needs the intersection x.
            if (bRight0 == bRight1) {
                if (bRight0) bInside = !bInside;
            } else if (x0 + (py - y0) * (x1 - x0) / (y1 - y0) >= px) {
                bInside = !bInside;
            }
        }
        pPrev = pCur;
    }
    return bInside;
}

bool VTPointOnSegment(const VTVector& a, const VTVector& b, const VTVector& point) {
    // The ends are checked first because a point at an end fails the strict ratio test below.
    if (point.IsEqual(a) || point.IsEqual(b)) return true;
    const VTVector ba = Sub(b, a);
    if (ba.x == 0.0f && ba.y == 0.0f && ba.z == 0.0f) return false;
    const VTVector pa = Sub(point, a);
    if (!pa.IsParallel(ba)) return false;
    // Given parallel vectors, one component with a usable denominator is enough. For example, a =
    // 0, b = (2,0,0) and point (0.5,0,0) give ratio 0.25, which is inside.
    for (int c = 0; c < 3; c++) {
        const float fDen = Component(ba, c);
        if (fabsf(fDen) < 1e-30f) continue;
        const float fRatio = Component(pa, c) / fDen;
        return fRatio > 0.0f && fRatio < 1.0f;
    }
    return false;
}

void VTComputeFaceNormal(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, VTVector* pNormal) {
    if (iNumNodes < 3) {
        *pNormal = Vec(0.0f, 0.0f, 1.0f);
        return;
    }
    // Second-order faces list a mid-side node between each pair of corners.
    const int k = (iNumNodes == 6 || iNumNodes == 8) ? 2 : 1;
    // Without node indices, position i addresses coordinate i directly.
    const VTVector& p0 = pCoordinates[piNodes ? piNodes[0] : 0];
    VTVector best = Vec(0.0f, 0.0f, 0.0f);
    double dBest = -1.0;
    // The loop takes triangles (0, jk, (j+1)k). An 8-node face gives (0,2,4) and (0,4,6); a quad
    // gives (0,1,2) and (0,2,3). The largest cross product wins, which keeps warped or sliver
    // faces stable.
    for (int j = 1; (j + 1) * k < iNumNodes; j++) {
        const VTVector& q = pCoordinates[piNodes ? piNodes[j * k] : j * k];
        const VTVector& r = pCoordinates[piNodes ? piNodes[(j + 1) * k] : (j + 1) * k];
        const VTVector n = Cross(Sub(q, p0), Sub(r, p0));
        const double dLen2 = DotD(n, n);
        // Undefined (FLT_MAX) nodes overflow the product: such a triangle
        // has no direction to offer.
        if (dLen2 > dBest && std::isfinite(dLen2)) {
            dBest = dLen2;
            best = n;
        }
    }
    // Below this squared length every triangle was degenerate or non-finite.
    if (dBest > 1e-80) {
        // Scaled in double: the squared length of a large product does not
        // fit a float.
        const double dInv = 1.0 / std::sqrt(dBest);
        *pNormal = Vec((float)(best.x * dInv), (float)(best.y * dInv), (float)(best.z * dInv));
    } else {
        *pNormal = Vec(0.0f, 0.0f, 1.0f);
    }
}

bool VTComputeTriangleNormal(const int piCorners[3], const VTVector* pCoordinates, VTVector* pNormal, bool bNormalize) {
    return VTComputeTriangleNormalFromPoints(pCoordinates[piCorners[0]], pCoordinates[piCorners[1]],
                                             pCoordinates[piCorners[2]], pNormal, bNormalize);
}

bool VTComputeTriangleNormalFromPoints(const VTVector& p0, const VTVector& p1, const VTVector& p2, VTVector* pNormal,
                                       bool bNormalize) {
    VTVector n = Cross(Sub(p1, p0), Sub(p2, p0));
    // A squared length below 1e-25 counts as degenerate. The negated test also catches NaN.
    if (!(Dot(n, n) > 1e-25f)) {
        *pNormal = Vec(0.0f, 0.0f, 1.0f);
        return false;
    }
    if (bNormalize) n.Normalize();
    *pNormal = n;
    return true;
}

void VTComputeCentroid(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, VTVector* pCentre,
                       const int* piNodeMap) {
    VTVector sum = Vec(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < iNumNodes; i++) {
        const VTVector& p = pCoordinates[piNodeMap ? piNodeMap[piNodes[i]] : piNodes[i]];
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    // An empty polygon yields the zero vector.
    if (iNumNodes > 0) {
        const float f = 1.0f / (float)iNumNodes;
        sum.x *= f;
        sum.y *= f;
        sum.z *= f;
    }
    *pCentre = sum;
}

int VTNearestPolygonNode(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, const VTVector& point) {
    int iBest = -1;
    float fBest = 1e30f;
    for (int i = 0; i < iNumNodes; i++) {
        const VTVector diff = Sub(pCoordinates[piNodes[i]], point);
        const float fDist2 = Dot(diff, diff);
        // The strict comparison keeps the first of equally near nodes. The result is a node index,
        // not a position.
        if (fDist2 < fBest) {
            fBest = fDist2;
            iBest = piNodes[i];
        }
    }
    return iBest;
}

int VTNearestPolygonEdge(const int* piNodes, int iNumNodes, const VTVector* pCoordinates, const VTVector& point) {
    if (iNumNodes < 1) return -1;
    // The closing edge first, then the others in order; a later edge wins
    // only when strictly nearer.
    int iBest = iNumNodes - 1;
    float fBest = VTPointLineSquaredDistance(pCoordinates[piNodes[iNumNodes - 1]], pCoordinates[piNodes[0]], point);
    for (int k = 0; k + 1 < iNumNodes; k++) {
        const float fDist = VTPointLineSquaredDistance(pCoordinates[piNodes[k]], pCoordinates[piNodes[k + 1]], point);
        if (fDist < fBest) {
            fBest = fDist;
            iBest = k;
        }
    }
    return iBest;
}

int VTCompactPolygonNodes(const int* piNodes, int iNumNodes, bool bCompact, int* piOut) {
    // Fewer than two nodes cannot form an edge, and nothing is written.
    if (iNumNodes < 2) return 0;
    if (!bCompact) {
        int i = 1;
        while (i < iNumNodes && piNodes[i] == piNodes[0]) i++;
        if (i == iNumNodes) return 0;
        if (piOut != piNodes) {
            for (int k = 0; k < iNumNodes; k++) piOut[k] = piNodes[k];
        }
        return iNumNodes;
    }
    // In place is safe: the write position never passes the read position.
    int n = 0;
    for (int i = 0; i < iNumNodes; i++) {
        const int iNode = piNodes[i];
        // Example: {5,5,7,7,9,5} becomes {5,7,9,5} here and {5,7,9} after the closing check, so 3
        // is returned. {3,3} compacts to one node and returns 0.
        if (n == 0 || piOut[n - 1] != iNode) piOut[n++] = iNode;
    }
    if (n > 1 && piOut[n - 1] == piOut[0]) n--;
    return n > 1 ? n : 0;
}

bool VTRemoveDuplicatedNodes(int* piIndices, int iNumIndices, const VTVector* pPoints, int iNumPoints) {
    // Nothing to map: the indices stay as they are.
    if (iNumIndices < 1 || iNumPoints < 1) return true;

    int* piOrder = (int*)VTMemAlloc(sizeof(int) * (size_t)iNumPoints);
    int* piMap = piOrder ? (int*)VTMemAlloc(sizeof(int) * (size_t)iNumPoints) : nullptr;
    // piMap is only allocated after piOrder, so freeing piOrder covers both partial states.
    if (!piOrder || !piMap) {
        VTMemFree(piOrder);
        return VTAllocError("VTRemoveDuplicatedNodes()", "VTOGeometryMath", __LINE__);
    }

    const int aiAxisOrder[3] = {0, 1, 2};
    // piOrder receives the point indices ordered by coordinates with axis priority x, y, z, so
    // that coincident points become neighbours.
    VTSortIndexVectors(pPoints, piOrder, iNumPoints, aiAxisOrder);
    for (int i = 0; i < iNumPoints; i++) piMap[i] = -1;

    // Each run of coincident neighbours in sorted order maps to its first point.
    for (int i = 1; i < iNumPoints; i++) {
        const int iPrev = piOrder[i - 1];
        const int iCur = piOrder[i];
        // A point maps to its predecessor's target when that has one, so a run a, b, c maps both b
        // and c to a. The first point of a run keeps -1 and is left alone.
        if (pPoints[iCur].IsEqual(pPoints[iPrev])) piMap[iCur] = piMap[iPrev] >= 0 ? piMap[iPrev] : iPrev;
    }

    // Indices come from outside (files, the companion library): only those
    // that address a point are looked up.
    for (int i = 0; i < iNumIndices; i++) {
        const int iIndex = piIndices[i];
        // -1 in piMap means the point is its own representative.
        if (iIndex >= 0 && iIndex < iNumPoints && piMap[iIndex] >= 0) piIndices[i] = piMap[iIndex];
    }

    VTMemFree(piMap);
    VTMemFree(piOrder);
    return true;
}
