/*
 * Implements the display objects of the result tools: a list of owned parts that passes range
 * queries, picks, colour updates and drawing on to each part, and a cut-plane object that adds a
 * regular point grid and a resultant vector. ComputeGrid builds the grid from the settings copy.
 * VTPlaneRotations maps model points into plane coordinates, where the plane is z = 0, and
 * VTPlaneBoxExtent finds the plane's extent inside a box; grid points are laid out there and
 * mapped back. Each point is tested against the parts' polygons and given inverse-distance values
 * from that polygon's corner nodes. Draw draws the parts, then the grid (lines, vectors, labels)
 * and the resultant, which stays hidden until ComputeResultant has set it.
 */
#include "VTODisplayTools.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>

#include "VTOColorLegend.h"
#include "VTOCutPlanePartAttributes.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOGeometryMath.h"
#include "VTOIFSGeometry.h"
#include "VTONumeric.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"
#include "VTOVectorDrawer.h"
#include "VTOViewSettings.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPick.h"

// ---------------------------------------------------------------------------
// VTDisplayToolParts

VTDisplayToolParts::VTDisplayToolParts() : m_iSettingsID(-1), m_iSettingsChangeCount(0) {
    SetClassTag("VTDisplayToolParts");
}

// Reset deletes the owned parts, so a part must not be deleted elsewhere once AddPart has accepted
// it.
VTDisplayToolParts::~VTDisplayToolParts() { Reset(); }

void VTDisplayToolParts::Reset() {
    // Null slots are allowed here, since delete of a null pointer does nothing.
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) delete m_apParts[i];
    m_apParts.SetSize(0);
}

// Every part gets the same value, the item's own index, and it is also kept for GetItemIndex; this
// overwrites the array positions that AddPart gave the parts.
void VTDisplayToolParts::SetPartIndex(int index) {
    m_iItemIndex = index;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->SetIndex(index);
}

// A null part is stored too and gets an index, but SetIndex is not called on it.
int VTDisplayToolParts::AddPart(VTPart* part) {
    const int index = m_apParts.Add(part);
    // A negative index means the array did not grow; the part's index is then left untouched.
    if (index >= 0 && part) part->SetIndex(index);
    return index;
}

// The range is not cleared here, so the parts' ranges are added to whatever the caller passed in;
// the template wrapper empties it first.
bool VTDisplayToolParts::GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTIndexedFloatRange own;
        if (VTGetPartScalarRange(m_apParts[i], id, &own, false)) {
            range->Include(own);
            any = true;
        }
    }
    // False when no part reported a range, even if the caller's range already held values.
    return any;
}

bool VTDisplayToolParts::GetVectorRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTIndexedFloatRange own;
        if (VTGetPartVectorRange(m_apParts[i], id, &own)) {
            range->Include(own);
            any = true;
        }
    }
    return any;
}

// Each part is picked into its own result, using the caller's keep-all mode, so its items can be
// stamped before they are merged.
bool VTDisplayToolParts::Pick(const VTPickRay& ray, VTPickResult* result) {
    if (!result) return false;
    bool hit = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        const VTPart* part = m_apParts[i];
        if (!part) continue;
        VTPickResult own;
        own.SetKeepAll(result->GetKeepAll());
        if (!part->Pick(ray, &own)) continue;
        for (int k = 0; k < own.GetNumItems(); ++k) {
            VTPickItem* item = own.GetItem(k);
            // The stamp is the part's position in this list plus the part's own ID, so the two can
            // be told apart later.
            item->SetPart(i, part->GetPartRef().partID);
            // Only items that the caller's result accepts count as a hit.
            if (result->Add(*item)) hit = true;
        }
    }
    return hit;
}

// The true argument forces each part to recompute its colours.
void VTDisplayToolParts::UpdateFringeColors() {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->UpdateFringeColors(true);
}

void VTDisplayToolParts::UpdateContourLines() {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->UpdateContourLines();
}

// Returns false only when there is no context; the parts' own draw results are not checked.
bool VTDisplayToolParts::DrawParts(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating) {
    if (!dc) return false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->Draw(dc, viewSettings, navigating, true, 0);
    return true;
}

bool VTDisplayToolParts::Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating) {
    return DrawParts(dc, viewSettings, navigating);
}

// ---------------------------------------------------------------------------
// Cut-plane grid, resultant and drawing

namespace {

// Marks an undefined point or vector with FLT_MAX in every coordinate; DefinedVector and the
// 2.99e38 tests elsewhere tell it apart from real data.
const VTVector kUndefinedPoint(FLT_MAX, FLT_MAX, FLT_MAX);

// A component at FLT_MAX (about 3.4e38) fails the test, and so does NaN, because every comparison
// with NaN is false.
bool DefinedVector(const VTVector& v) { return v.x <= 2.99e38f && v.y <= 2.99e38f && v.z <= 2.99e38f; }

// Rotations of Part-0.1 form: about x, y and z by (cos, sin).
VTVector RotateX(const VTVector& p, float c, float s) { return VTVector(p.x, p.y * c - p.z * s, p.y * s + p.z * c); }
// Turns p about y by the angle whose cosine and sine are c and s; passing -s gives the inverse
// turn.
VTVector RotateY(const VTVector& p, float c, float s) { return VTVector(p.x * c + p.z * s, p.y, p.z * c - p.x * s); }
// Turns p about z; ToPlane uses it last, for the in-plane grid rotation.
VTVector RotateZ(const VTVector& p, float c, float s) { return VTVector(p.x * c - p.y * s, p.x * s + p.y * c, p.z); }

// The per-node scalars and vectors of a part the grid reads: own values of
// a per-node result, else node-averaged ones; null when there are none or
// fewer than the part's nodes.
const VTFloatArray* GridNodeScalars(const VTPart& part, int numNodes) {
    // The part's scalar result is used only if it has data behind it.
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part.GetPartScalarResult());
    if (!data) return nullptr;
    // Node-mapped data is used as it is; any other mapping falls back to the values averaged onto
    // the nodes.
    const VTFloatArray* values = data->GetMapping() == VT_MAPPING_NODE ? data->GetValueArray() : data->GetNodeValues();
    // Fewer values than nodes would let corner indices read past the array, so such data is
    // treated as absent.
    return values && values->GetNumItems() >= numNodes ? values : nullptr;
}

const VTVectorArray* GridNodeVectors(const VTPart& part, int numNodes) {
    // Only the first vector result of a part feeds the grid.
    const VTPartVectorResult* result = part.GetNumVectorResults() > 0 ? part.GetVectorResult(0) : nullptr;
    const VTDataPartVectorResult* data = result ? result->GetDataResult() : nullptr;
    if (!data) return nullptr;
    const VTVectorArray* values = data->GetMapping() == VT_MAPPING_NODE ? data->GetVectorArray() : data->GetNodeVectors();
    return values && values->GetNumItems() >= numNodes ? values : nullptr;
}

}  // namespace

VTCutPlaneGrid::~VTCutPlaneGrid() {
    delete scalars;
    delete vectors;
}

bool VTCutPlaneGrid::Create(int numI, int numJ, bool withScalars, bool withVectors) {
    // The product is formed in 64 bits so that it cannot overflow: 50000 x 50000 = 2.5e9 is above
    // INT32_MAX and is refused.
    const int64_t n = int64_t(numI) * numJ;
    if (numI < 1 || numJ < 1 || n > INT32_MAX) return false;
    nI = numI;
    nJ = numJ;
    // If a later step fails, whatever was already allocated stays with the grid and is freed by
    // its destructor when the caller deletes it.
    if (!points.Resize(int(n), -1, true) || !valid.Resize(int(n), -1, true)) return false;
    points.SetAll(kUndefinedPoint);
    // Every point starts invalid; ComputeGrid sets a flag once a polygon covers that point.
    for (int i = 0; i < int(n); ++i) valid[i] = 0;
    if (withScalars) {
        scalars = new (std::nothrow) VTFloatArray();
        if (!scalars || !scalars->Resize(int(n), -1, true)) return false;
        // FLT_MAX marks a scalar that has not been interpolated, the same mark IsGridLabelShown
        // rejects.
        for (int i = 0; i < int(n); ++i) (*scalars)[i] = FLT_MAX;
    }
    if (withVectors) {
        vectors = new (std::nothrow) VTVectorArray();
        if (!vectors || !vectors->Resize(int(n), -1, true)) return false;
        vectors->SetAll(kUndefinedPoint);
    }
    return true;
}

// A zero-length normal is left as it is rather than divided by zero.
VTPlaneRotations VTPlaneRotations::Make(const VTVector& normal, const VTVector& planePoint, float rotation) {
    VTPlaneRotations r;
    VTVector n = normal;
    const float length = n.GetLength();
    if (length > 0.0f) n = n * (1.0f / length);
    // d is the plane's signed distance from the model origin along the unit normal, so origin = n
    // d is the plane point closest to the origin.
    const float d = n.x * planePoint.x + n.y * planePoint.y + n.z * planePoint.z;
    r.origin = n * d;
    // When the normal lies along x, the x-turn is skipped and the y-turn is a quarter turn. For n
    // = (1, 0, 0), cosB = 0 and sinB = -1 map x to z, so the normal lands on +z.
    if (std::fabs(n.y) <= 1e-30f && std::fabs(n.z) <= 1e-30f) {
        r.cosA = 1.0f;
        r.sinA = 0.0f;
        r.cosB = 0.0f;
        r.sinB = n.x > 0.0f ? -1.0f : 1.0f;
    } else {
        // e is the length of the normal's y-z part; cosA = nz / e and sinA = ny / e turn that part
        // onto +z. For n = (0, 1, 0): cosA = 0, sinA = 1, and RotateX sends (0, 1, 0) to (0, 0,
        // 1).
        const double e = std::sqrt(double(n.z) * n.z + double(n.y) * n.y);
        // Clamped because rounding can push the ratio just past ±1, where acos would return NaN.
        const double ca = std::max(-1.0, std::min(1.0, n.z / e));
        r.cosA = float(ca);
        r.sinA = float(std::sin(std::acos(ca)));
        // sin(acos(x)) is never negative, so the sign is taken from ny.
        if (n.y < 0.0f) r.sinA = -r.sinA;
        // e2 is the z component of the normal after the x-turn, so the y-turn needs only e2 and
        // nx. For a unit normal, g = 1.
        const double e2 = double(r.cosA) * n.z + double(r.sinA) * n.y;
        const double g = std::sqrt(e2 * e2 + double(n.x) * n.x);
        const double cb = g > 0.0 ? std::max(-1.0, std::min(1.0, e2 / g)) : 1.0;
        r.cosB = float(cb);
        r.sinB = float(std::sin(std::acos(cb)));
        // The sign is chosen so that the x component becomes zero after RotateY.
        if (n.x > 0.0f) r.sinB = -r.sinB;
    }
    r.cosR = std::cos(rotation);
    r.sinR = std::sin(rotation);
    return r;
}

VTVector VTPlaneRotations::ToPlane(const VTVector& model) const {
    // The origin is subtracted first, so any point of the plane ends with z = 0 and z is its
    // signed distance from the plane.
    VTVector p = model - origin;
    p = RotateX(p, cosA, sinA);
    p = RotateY(p, cosB, sinB);
    return RotateZ(p, cosR, sinR);
}

VTVector VTPlaneRotations::ToModel(const VTVector& plane) const {
    // Undoes ToPlane step by step: the turns in reverse order with their sines negated, then the
    // origin added back.
    VTVector p = RotateZ(plane, cosR, -sinR);
    p = RotateY(p, cosB, -sinB);
    p = RotateX(p, cosA, -sinA);
    return p + origin;
}

VTVector VTPlaneLineIntersection(const VTVector& normal, const VTVector& planePoint, const VTVector& a,
                                 const VTVector& b) {
    const VTVector ab = b - a;
    float d = normal.x * ab.x + normal.y * ab.y + normal.z * ab.z;
    // For an edge parallel to the plane, the near-zero divisor is replaced to avoid division by
    // zero; the point then lies very far out along the line.
    if (VTFuzzyEqual(d, 0.0f)) d = 1e-30f;
    const float np = normal.x * planePoint.x + normal.y * planePoint.y + normal.z * planePoint.z;
    const float na = normal.x * a.x + normal.y * a.y + normal.z * a.z;
    // t = (n·P - n·a) / (n·(b - a)). For n = (0, 0, 1), P = (0, 0, 2), a = origin and b = (0, 0,
    // 4): t = 2 / 4 = 0.5, giving (0, 0, 2).
    return a + ab * ((np - na) / d);
}

void VTPlaneBoxEdgeExtent(const VTVector& normal, const VTVector& planePoint, const VTPlaneRotations& rotations,
                          const VTVector& a, const VTVector& b, VTVector* min, VTVector* max) {
    const float np = normal.x * planePoint.x + normal.y * planePoint.y + normal.z * planePoint.z;
    const float da = normal.x * a.x + normal.y * a.y + normal.z * a.z - np;
    const float db = normal.x * b.x + normal.y * b.y + normal.z * b.z - np;
    // The ends are classed as below the plane or not, so an end exactly on the plane counts with
    // the positive side. With da = 0 and db = 1, nothing is added.
    if ((da < 0.0f) == (db < 0.0f)) return;
    // Only edges that cross the plane reach this point, so the divisor in the intersection is not
    // zero.
    const VTVector p = rotations.ToPlane(VTPlaneLineIntersection(normal, planePoint, a, b));
    min->x = std::min(min->x, p.x);
    min->y = std::min(min->y, p.y);
    min->z = std::min(min->z, p.z);
    max->x = std::max(max->x, p.x);
    max->y = std::max(max->y, p.y);
    max->z = std::max(max->z, p.z);
}

void VTPlaneBoxExtent(const VTVector& normal, const VTVector& planePoint, const VTPlaneRotations& rotations,
                      const VTVector& boxMin, const VTVector& boxMax, VTVector* min, VTVector* max) {
    // Bit 0 of k picks x, bit 1 picks y and bit 2 picks z, from max or min; corner 5 is (max.x,
    // min.y, max.z).
    VTVector c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = VTVector(k & 1 ? boxMax.x : boxMin.x, k & 2 ? boxMax.y : boxMin.y, k & 4 ? boxMax.z : boxMin.z);
    // Each pair differs in one bit: four edges along x, four along y and four along z.
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) VTPlaneBoxEdgeExtent(normal, planePoint, rotations, c[e[0]], c[e[1]], min, max);
}

// The resultant starts undefined, so DrawResultant draws nothing until ComputeResultant runs; the
// centroid starts at the origin.
VTDisplayCutPlane::VTDisplayCutPlane(VTFrame* frame)
    : m_pFrame(frame), m_resultant(kUndefinedPoint), m_centroid(0.0f, 0.0f, 0.0f) {
    SetClassTag("VTDisplayCutPlane");
}

VTDisplayCutPlane::~VTDisplayCutPlane() { delete m_pGrid; }

void VTDisplayCutPlane::Reset() {
    // The grid goes with the parts because its points and values were taken from them.
    VTDisplayToolParts::Reset();
    SetGrid(nullptr);
}

void VTDisplayCutPlane::SetGrid(VTCutPlaneGrid* grid) {
    // Passing the current grid again must not delete it.
    if (grid == m_pGrid) return;
    delete m_pGrid;
    m_pGrid = grid;
}

VTFrameSet* VTDisplayCutPlane::GetFrameSet() const {
    // The frame's set is preferred; otherwise the first part that has one is used.
    if (m_pFrame && m_pFrame->GetFrameSet()) return m_pFrame->GetFrameSet();
    for (int i = 0; i < GetNumParts(); ++i)
        if (GetPart(i) && GetPart(i)->GetFrameSet()) return GetPart(i)->GetFrameSet();
    return nullptr;
}

bool VTDisplayCutPlane::ComputeGrid(float spacing, bool relativeSpacing, float offsetI, float offsetJ,
                                    float rotation, const VTBoundingBox& box) {
    // The old grid is dropped first, so every false return below leaves the object with no grid.
    SetGrid(nullptr);
    const VTVector normal = m_settings.GetNormal();
    const VTVector position = m_settings.GetPosition();
    const VTPlaneRotations rotations = VTPlaneRotations::Make(normal, position, rotation);
    bool anyScalars = false, anyVectors = false;
    for (int i = 0; i < GetNumParts(); ++i) {
        const VTPart* part = GetPart(i);
        if (!part) continue;
        // Value arrays are allocated when any part has results, even if other parts have none.
        anyScalars = anyScalars || part->GetPartScalarResult();
        anyVectors = anyVectors || part->GetNumVectorResults() > 0;
    }

    // If no box edge crosses the plane, min stays at 1e30 and max at -1e30, the extents come out
    // negative, and the next test refuses the grid.
    VTVector min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
    VTPlaneBoxExtent(normal, position, rotations, box.min, box.max, &min, &max);
    // In float as the settings are, so that 0.1 of 10 is a spacing of 1.
    const float extentI = max.x - min.x;
    const float extentJ = max.y - min.y;
    // Written as !(x > 0) so that NaN is refused as well.
    if (!(std::max(extentI, extentJ) > 0.0f)) return false;
    float step = spacing;
    if (relativeSpacing) step *= std::max(extentI, extentJ);
    if (!(step > 0.0f) || !std::isfinite(step)) return false;
    // Counts include both ends. For extentI = 10.5 and a step of 1: floor(10.5) + 1 = 11 points
    // along i.
    const double countI = std::floor(double(extentI / step)) + 1.0;
    const double countJ = std::floor(double(extentJ / step)) + 1.0;
    // Tested in double before the int conversion so that huge counts cannot overflow; NaN fails
    // the comparison too.
    if (!(countI * countJ <= double(MAX_GRID_POINTS))) return false;
    const int nI = int(countI), nJ = int(countJ);
    VTCutPlaneGrid* grid = new (std::nothrow) VTCutPlaneGrid();
    if (!grid || !grid->Create(nI, nJ, anyScalars, anyVectors)) {
        delete grid;
        // The failure is reported through VTAllocError, and its result is returned.
        return VTAllocError("VTDisplayCutPlane::ComputeGrid()", "VTODisplayTools", __LINE__);
    }
    // The grid is stored before it is filled, so parts skipped below leave their points invalid
    // but the grid remains.
    m_pGrid = grid;
    // One grid line in a direction steps by the spacing.
    const float sI = nI > 1 ? extentI / float(nI - 1) : step;
    const float sJ = nJ > 1 ? extentJ / float(nJ - 1) : step;
    // Point (i, j) sits at plane coordinate min + (i + offset) x spacing on z = 0, stored row by
    // row at j x nI + i.
    for (int j = 0; j < nJ; ++j)
        for (int i = 0; i < nI; ++i)
            grid->points[j * nI + i] = rotations.ToModel(
                VTVector(min.x + (float(i) + offsetI) * sI, min.y + (float(j) + offsetJ) * sJ, 0.0f));

    // The tests below run in the plane's own frame, where the polygons are flat with normal +z.
    const VTVector planeNormal(0.0f, 0.0f, 1.0f);
    for (int p = 0; p < GetNumParts(); ++p) {
        const VTPart* part = GetPart(p);
        const VTDisplayNodes* display = part ? part->GetDisplayNodes() : nullptr;
        const VTVectorArray* nodes = display ? display->GetNodeArray() : nullptr;
        const VTPartIFS* surface = part ? part->GetPartIFS() : nullptr;
        if (!nodes || nodes->GetNumItems() < 1 || !surface || surface->GetNumPolygons() < 1) continue;
        const int numNodes = nodes->GetNumItems();
        VTMatrix4 matrix, inverse;
        // Nodes are in the part's local frame. The matrix moves them into the model for the plane
        // mapping, and its inverse brings grid points back for interpolation against the local
        // nodes.
        const bool transformed = part->GetOwnMatrix() != nullptr;
        if (transformed) {
            matrix = *part->GetOwnMatrix();
            // A part whose matrix cannot be inverted is skipped.
            if (!matrix.Invert(inverse)) continue;
        }
        VTVectorArray gridNodes;
        if (!gridNodes.Resize(numNodes, -1, true)) continue;
        for (int n = 0; n < numNodes; ++n) {
            VTVector x = (*nodes)[n];
            if (transformed) x.Transform(matrix);
            const VTVector q = rotations.ToPlane(x);
            // Node positions are converted to grid units, so grid point i lies at x = i + offsetI.
            // A node at min.x + 2.5 x sI gets x = 2.5.
            gridNodes[n] = VTVector((q.x - min.x) / sI, (q.y - min.y) / sJ, 0.0f);
        }
        // Part values are looked up only when the grid has somewhere to store them.
        const VTFloatArray* scalars = grid->scalars ? GridNodeScalars(*part, numNodes) : nullptr;
        const VTVectorArray* vectors = grid->vectors ? GridNodeVectors(*part, numNodes) : nullptr;
        const int* connects = surface->GetConnects().GetData();
        for (int poly = 0; poly < surface->GetNumPolygons(); ++poly) {
            int start = 0, count = 0;
            // Polygons with fewer than three corners cannot contain a point and are skipped.
            if (!surface->GetPolygonRange(poly, &start, &count) || count < 3) continue;
            const int* corner = connects + start;
            double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
            bool usable = true;
            for (int k = 0; k < count && usable; ++k) {
                // A corner index outside the node array makes the whole polygon unusable, rather
                // than letting it read out of bounds.
                usable = corner[k] >= 0 && corner[k] < numNodes;
                if (!usable) break;
                const VTVector& g = gridNodes[corner[k]];
                usable = std::isfinite(g.x) && std::isfinite(g.y);
                xmin = std::min(xmin, double(g.x));
                xmax = std::max(xmax, double(g.x));
                ymin = std::min(ymin, double(g.y));
                ymax = std::max(ymax, double(g.y));
            }
            if (!usable) continue;
            // The grid points inside the polygon's box: i + offsetI in [xmin, xmax].
            // Clamped to the grid before they become indices: the offsets
            // come from files and may lie far beyond it.
            const double fi0 = std::max(0.0, std::floor(xmin - offsetI));
            // Example: xmin = 2.3, xmax = 4.7, offsetI = 0.5 gives floor(1.8) = 1 to ceil(4.2) =
            // 5, so the points at 1.5 to 5.5 are tested before the clamp to nI - 1.
            const double fi1 = std::min(double(nI - 1), std::ceil(xmax - offsetI));
            const double fj0 = std::max(0.0, std::floor(ymin - offsetJ));
            const double fj1 = std::min(double(nJ - 1), std::ceil(ymax - offsetJ));
            // Skips polygons whose box lies wholly off the grid; NaN bounds also fail this test.
            if (!(fi0 <= fi1 && fj0 <= fj1)) continue;
            const int i0 = int(fi0), i1 = int(fi1), j0 = int(fj0), j1 = int(fj1);
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    const int at = j * nI + i;
                    // A point already claimed by an earlier polygon, or by an earlier part, keeps
                    // that polygon's values.
                    if (grid->valid[at]) continue;
                    const VTVector g(float(i + offsetI), float(j + offsetJ), 0.0f);
                    bool inside = VTPointInPolygon(planeNormal, gridNodes.GetData(), corner, count, g);
                    // The boundary belongs to the first polygon that has it.
                    for (int k = 0; k < count && !inside; ++k)
                        inside = VTPointOnSegment(gridNodes[corner[k]], gridNodes[corner[(k + 1) % count]], g);
                    if (!inside) continue;
                    VTVector local = grid->points[at];
                    if (transformed) local.Transform(inverse);
                    // Interpolation uses at most the first 16 corners of a polygon.
                    const int used = std::min(count, 16);
                    if (scalars) {
                        bool defined = true;
                        // A single undefined corner value leaves the point's scalar undefined
                        // rather than mixing FLT_MAX into the average.
                        for (int k = 0; k < used; ++k) defined = defined && (*scalars)[corner[k]] <= 2.99e38f;
                        float value = FLT_MAX;
                        if (defined)
                            VTInterpolateInverseDistance(nodes->GetData(), corner, used, scalars->GetData(), nullptr,
                                                         1, &local, &value, nullptr);
                        (*grid->scalars)[at] = value;
                    }
                    if (vectors) {
                        bool defined = true;
                        for (int k = 0; k < used; ++k) defined = defined && DefinedVector((*vectors)[corner[k]]);
                        VTVector value = kUndefinedPoint;
                        if (defined)
                            VTInterpolateInverseDistance(nodes->GetData(), corner, used, nullptr, vectors->GetData(),
                                                         1, &local, nullptr, &value);
                        (*grid->vectors)[at] = value;
                    }
                    // The point is marked valid even when its values stayed undefined; label
                    // drawing filters those by value.
                    grid->valid[at] = 1;
                }
            }
        }
    }
    return true;
}

void VTDisplayCutPlane::ComputeCentroid() {
    VTVector sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (int i = 0; i < GetNumParts(); ++i) {
        VTBoundingBox box;
        // Parts without a bounding box are left out of the mean.
        if (!GetPart(i) || !GetPart(i)->GetBoundingBox(&box, 0, false, true)) continue;
        sum = sum + (box.min + box.max) * 0.5f;
        ++count;
    }
    // Example: box centres (0, 0, 0) and (2, 0, 0) give (1, 0, 0); with no boxes at all, the
    // centroid is undefined.
    m_centroid = count > 0 ? sum * (1.0f / float(count)) : kUndefinedPoint;
}

void VTDisplayCutPlane::ComputeResultant(const VTResultID& vectorResultID) {
    VTVector sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < GetNumParts(); ++i) {
        const VTPart* part = GetPart(i);
        const VTPartVectorResult* result = part ? part->GetVectorResult(vectorResultID) : nullptr;
        const VTDataPartVectorResult* data = result ? result->GetDataResult() : nullptr;
        // The result's own array is summed as stored, whatever its mapping, and not the
        // node-averaged values.
        const VTVectorArray* vectors = data ? data->GetVectorArray() : nullptr;
        for (int k = 0; vectors && k < vectors->GetNumItems(); ++k)
            if (DefinedVector((*vectors)[k])) sum = sum + (*vectors)[k];
    }
    // With no parts or no data the resultant is the zero vector, which DrawResultant then skips.
    m_resultant = sum;
}

VTString VTDisplayCutPlane::GetResultantText(const VTVector& r, const VTVector& c) {
    const VTString position = VTStringFormat("Position: [%.3f, %.3f, %.3f]", c.x, c.y, c.z);
    // Example: r = (3, 4, 0) gives a first line of "5.000 [3.000, 4.000, 0.000]", then the
    // position line.
    return VTStringFormat("%.3f [%.3f, %.3f, %.3f]\n%s", r.GetLength(), r.x, r.y, r.z, position.GetStr());
}

bool VTDisplayCutPlane::IsGridLabelShown(float value, const VTScalarSettings* settings) {
    // Undefined values (FLT_MAX) and NaN never get a label.
    if (!(value <= 2.99e38f)) return false;
    if (!settings || !settings->GetFilter()) return true;
    const VTFloatRange& range = settings->GetVisibleRange();
    // Both bounds are inclusive, with fuzzy equality at the ends. For the range [0, 1], 1.5 is
    // hidden unless filtering is inverted.
    const bool inside = (value >= range.min || VTFuzzyEqual(value, range.min)) &&
                        (value <= range.max || VTFuzzyEqual(value, range.max));
    return settings->GetInvertedFiltering() ? !inside : inside;
}

bool VTDisplayCutPlane::Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
                             const VTCutPlaneSettings*) {
    if (!dc) return false;
    VTFrameSet* frameSet = GetFrameSet();
    const VTCutPlaneManager* manager = frameSet ? frameSet->GetCutPlaneManager() : nullptr;
    // The item's attributes are looked up by its position in the tool list, so SetPartIndex must
    // have run.
    const VTCutPlanePartAttributes* attributes = manager ? manager->GetPartAttributes(GetItemIndex()) : nullptr;
    // Polygon offset is applied only in draw style 0 and only when grid lines, grid vectors or
    // vectors will be drawn on the plane, so they are not hidden by the parts' faces.
    const bool offsetWanted = attributes && attributes->GetDrawStyle() == 0 && viewSettings &&
                              viewSettings->GetRenderSettings()->GetPolygonOffset() &&
                              (attributes->GetShowGridLines() || attributes->GetShowGridVectors() ||
                               attributes->GetDrawVectors());
    float vectorScale = 1.0f;
    bool scaleFound = false;
    for (int i = 0; i < GetNumParts(); ++i) {
        VTPart* part = GetPart(i);
        if (!part) continue;
        // The offset is switched on only around each part's own draw, so the grid drawn afterwards
        // is not shifted.
        if (offsetWanted) dc->SetPolygonOffset(true);
        part->Draw(dc, viewSettings, navigating, true, 0);
        if (offsetWanted) dc->SetPolygonOffset(false);
        // The first part with a vector result gives the base scale; the vector settings' factor
        // multiplies it below.
        if (!scaleFound && part->GetNumVectorResults() > 0 && part->GetVectorResult(0)) {
            vectorScale = part->GetVectorResult(0)->GetScale();
            scaleFound = true;
        }
    }

    VTResultID mapScalar = m_settings.GetMapScalarResultID();
    const VTResultID& mapVector = m_settings.GetMapVectorResultID();
    // The grid needs both points and part attributes; without attributes nothing in it is drawn.
    if (m_pGrid && m_pGrid->GetNumPoints() > 0 && attributes) {
        const VTVectorSettings* vectorSettings =
            frameSet && mapVector.resultID >= 0 ? frameSet->GetVectorSettings(mapVector) : nullptr;
        if (vectorSettings) vectorScale *= vectorSettings->GetScaleFactor();
        const VTScalarSettings* scalarSettings =
            frameSet && mapScalar.resultID >= 0 ? frameSet->GetScalarSettings(mapScalar) : nullptr;
        const VTColorLegend* legend =
            frameSet && mapScalar.resultID >= 0 ? frameSet->GetColorLegend(0, mapScalar) : nullptr;
        DrawGrid(dc, viewSettings, navigating, attributes, vectorSettings, scalarSettings, legend, vectorScale);
    }
    // The resultant is drawn whether or not a grid exists, as long as a map vector is set.
    if (m_settings.GetShowResultant() && mapVector.resultID >= 0) DrawResultant(dc);
    return true;
}

bool VTDisplayCutPlane::DrawGrid(VTDrawContext* dc, const VTViewSettings* viewSettings, bool,
                                 const VTCutPlanePartAttributes* attributes, const VTVectorSettings* vectorSettings,
                                 const VTScalarSettings* scalarSettings, const VTColorLegend* legend,
                                 float vectorScale) {
    if (!dc || !attributes || !m_pGrid) return false;
    // Lines are drawn first, then vectors, then labels, so labels end up on top.
    if (attributes->GetShowGridLines()) DrawGridLines(dc, viewSettings, attributes);
    if (attributes->GetShowGridVectors())
        DrawGridVectors(dc, viewSettings, attributes, vectorSettings, legend, vectorScale);
    if (attributes->GetShowGridLabels()) DrawGridLabels(dc, viewSettings, attributes, scalarSettings, legend);
    return true;
}

void VTDisplayCutPlane::DrawGridLines(VTDrawContext* dc, const VTViewSettings* viewSettings,
                                      const VTCutPlanePartAttributes* attributes) {
    const VTCutPlaneGrid& g = *m_pGrid;
    const VTDrawSettings* draw = viewSettings ? viewSettings->GetDrawSettings() : nullptr;
    const VTColorUbyte color = draw ? draw->GetMeshColor() : VTColorUbyte(0, 0, 0);
    dc->SetLighting(false);
    // LEQUAL lets lines at exactly the depth of the plane's faces pass; LESS is restored at the
    // end.
    dc->SetDepthFunc(GL_LEQUAL);
    dc->SetLineWidth(attributes->GetGeneral().meshLineWidth);
    glColor4ub(color.red, color.green, color.blue, 255);
    VTVector lift;
    // The lines are lifted toward the eye by the mesh lift factor; with no draw settings the
    // factor is 0 and there is no lift.
    dc->GetDepthOffsetVector(draw ? draw->GetMeshLiftFactor() : 0.0f, lift);
    glPushMatrix();
    glTranslatef(lift.x, lift.y, lift.z);
    // Called after the matrix push and again after the pop, to keep the context's stored matrix in
    // step with GL.
    dc->UpdateModelViewMatrix();
    const bool oneAtATime = viewSettings && viewSettings->GetRenderSettings()->GetDrawLinesOneAtATime();
    // One GL_LINES batch unless the render settings ask for a begin/end pair around each segment.
    if (!oneAtATime) glBegin(GL_LINES);
    auto line = [&](int a, int b) {
        if (oneAtATime) glBegin(GL_LINES);
        glVertex3fv(&g.points[a].x);
        glVertex3fv(&g.points[b].x);
        if (oneAtATime) glEnd();
    };
    for (int j = 0; j < g.nJ; ++j) {
        for (int i = 0; i < g.nI; ++i) {
            const int at = j * g.nI + i;
            if (!g.valid[at]) continue;
            // Each valid point links only to its right and upper neighbours, so every segment
            // between two valid points is drawn exactly once.
            if (i < g.nI - 1 && g.valid[at + 1]) line(at, at + 1);
            if (j < g.nJ - 1 && g.valid[at + g.nI]) line(at, at + g.nI);
        }
    }
    if (!oneAtATime) glEnd();
    glPopMatrix();
    dc->UpdateModelViewMatrix();
    dc->SetDepthFunc(GL_LESS);
}

void VTDisplayCutPlane::DrawGridVectors(VTDrawContext* dc, const VTViewSettings* viewSettings,
                                        const VTCutPlanePartAttributes* attributes,
                                        const VTVectorSettings* settings, const VTColorLegend* legend,
                                        float vectorScale) {
    const VTCutPlaneGrid& g = *m_pGrid;
    if (!g.vectors || g.GetNumPoints() < 1 || !settings) return;
    // The drawer is stored in the draw context under this key and reused on later draws, so its
    // setup is repeated on every call.
    const int key = 200;
    VTVectorDrawer* drawer = static_cast<VTVectorDrawer*>(dc->GetContextObject(key, VTVectorDrawer::TYPE_CODE));
    if (!drawer) {
        drawer = new (std::nothrow) VTVectorDrawer(key, "VD_CUTPLANEGRID");
        // If the context will not take the drawer, it is deleted here and no vectors are drawn.
        if (!drawer || !dc->AddContextObject(drawer)) {
            delete drawer;
            return;
        }
    }
    drawer->SetFilter(settings->GetFilter());
    drawer->SetFilterRange(settings->GetVisibleRange().min, settings->GetVisibleRange().max);
    drawer->SetClamp(settings->GetClamp());
    drawer->SetClampRange(settings->GetClampRange().min, settings->GetClampRange().max);
    drawer->SetScaleFactor(settings->GetAutoScale() ? settings->GetAutoScaleFactor() : vectorScale);
    // The threshold setting is relative; it is scaled by the model radius.
    drawer->SetNullVectorThreshold(dc->GetModelRadius() * settings->GetNullVectorThreshold());
    drawer->SetNullVectorPoints(settings->GetNullVectorPoints(), settings->GetNullVectorPointSize());
    drawer->ApplyVectorSettings(*settings, attributes->GetVectors().drawArrowHeads, dc);
    // Colour by scalar needs grid scalars and a legend; otherwise one colour, set once, is used
    // for all vectors.
    const bool byScalar = g.scalars && legend && settings->GetColorMode() == VTVectorSettings::COLOR_SCALAR;
    if (!byScalar) {
        const VTColorUbyte c = settings->GetVectorColor();
        glColor4ub(c.red, c.green, c.blue, 255);
    }
    // If Begin fails, the method returns without calling End.
    if (!drawer->Begin(dc, VTVectorDrawer::MODE_AUTO)) return;
    // Arrows lying in the plane are lifted toward the eye as labels are, so
    // that the plane's own polygons do not hide them.
    const VTDrawSettings* draw = viewSettings ? viewSettings->GetDrawSettings() : nullptr;
    VTVector lift;
    dc->GetDepthOffsetVector(draw ? draw->GetVectorAndLabelLiftFactor() : 0.0f, lift);
    for (int k = 0; k < g.GetNumPoints(); ++k) {
        if (!g.valid[k]) continue;
        VTVector out;
        // Points whose vector the drawer rejects are skipped, so their colour is not set
        // needlessly.
        if (!drawer->ComputeDrawVector((*g.vectors)[k], out)) continue;
        if (byScalar) {
            VTColorUbyte c;
            legend->GetIndexColor(legend->GetValueColorIndex((*g.scalars)[k]), &c);
            glColor4ub(c.red, c.green, c.blue, 255);
        }
        drawer->DrawVector(dc, g.points[k] + lift, (*g.vectors)[k]);
    }
    drawer->End(dc);
}

void VTDisplayCutPlane::DrawGridLabels(VTDrawContext* dc, const VTViewSettings* viewSettings,
                                       const VTCutPlanePartAttributes* attributes,
                                       const VTScalarSettings* scalarSettings, const VTColorLegend* legend) {
    const VTCutPlaneGrid& g = *m_pGrid;
    if (!g.scalars || g.GetNumPoints() < 1) return;
    const VTDrawSettings* draw = viewSettings ? viewSettings->GetDrawSettings() : nullptr;
    VTVector lift;
    dc->GetDepthOffsetVector(draw ? draw->GetVectorAndLabelLiftFactor() : 0.0f, lift);
    // rgb is filled only when colouring is on, and a null colour is passed otherwise.
    const bool colored = attributes->GetFringes().numericFringeColors && legend;
    for (int k = 0; k < g.GetNumPoints(); ++k) {
        const float value = (*g.scalars)[k];
        if (!g.valid[k] || !IsGridLabelShown(value, scalarSettings)) continue;
        VTubyte rgb[3];
        if (colored) {
            VTColorUbyte c;
            legend->GetIndexColor(legend->GetValueColorIndex(value), &c);
            rgb[0] = c.red;
            rgb[1] = c.green;
            rgb[2] = c.blue;
        }
        dc->AddValueLabel(value, g.points[k] + lift, colored ? rgb : nullptr);
    }
    // Labels are queued for every point and then drawn in one pass, and the queue is cleared so
    // they do not carry over into the next draw.
    dc->DrawQueuedLabels();
    dc->ClearQueuedLabels();
}

void VTDisplayCutPlane::DrawResultant(VTDrawContext* dc) {
    // Nothing is drawn until both vectors are defined, and a zero or NaN magnitude is rejected
    // next.
    if (!DefinedVector(m_centroid) || !DefinedVector(m_resultant)) return;
    const float magnitude = m_resultant.GetLength();
    if (!(magnitude > 0.0f)) return;
    const VTVector direction = m_resultant * (1.0f / magnitude);
    // The arrow's length is a tenth of the model radius, whatever the resultant's magnitude.
    const float length = dc->GetModelRadius() / 10.0f;
    dc->SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
    dc->SetColorMaterial(true);
    dc->SetLighting(true);
    dc->SetSmoothShading(true);
    glColor4ub(255, 0, 255, 255);
    // Shaft radius 0.03 of the length over 0.8 of it, a cone of twice that
    // radius over the last 0.2.
    VTDrawSolidArrowBetween(m_centroid, m_centroid + direction * length, 0.03f * length, 0.2f, 2.0f, 30, true, true);
    // The label sits just beyond the arrow tip, at 1.02 of its length.
    dc->AddTextLabel(m_centroid + direction * (length * 1.02f), GetResultantText(m_resultant, m_centroid), nullptr);
}
