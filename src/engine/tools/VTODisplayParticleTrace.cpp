/*
 * Holds one particle trace's points and their data, and turns the path into tube or ribbon meshes.
 * The emission record works out the times at which particles start. VTDisplayParticleTrace keeps
 * the positions together with optional arrays of the same length (times, scalars, vectors,
 * orientations, color indices). They are filled point by point through Configure, AddPoint and the
 * setters, or all at once through Set, and a time range follows the times as they change. Set
 * drops the color indices when it replaces the scalars, so UpdateColorIndices has to run again
 * before a colored mesh can be built. ComputeTessellatedGeometry passes the positions,
 * orientations and color indices to VTDisplayParticleTraceGeometry::Create, which lays a ring or
 * ribbon section at each point and joins neighbouring ones with quads; NeedsTessellation tells
 * when the stored mesh no longer matches the attributes.
 */
#include "VTODisplayParticleTrace.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "VTOColorLegend.h"
#include "VTONumeric.h"

namespace {

// The source name passed with each allocation error report.
const char* const kFile = "VTODisplayParticleTrace";

// Points reserved when a trace is configured; more room is taken by the
// arrays' growth rule as points arrive.
const int kFirstBlock = 1024;

// The bend that mitres a tube ring at most.
const float kMaxBendAngle = 1.0471976f;
const float kPi = 3.14159265f;

// A component above 2.99e38, close to FLT_MAX, marks a vector as unset; large negative components
// do not count.
bool IsUndefined(const VTVector& v) { return v.x > 2.99e38f || v.y > 2.99e38f || v.z > 2.99e38f; }

// A step under 1e-30 on every axis counts as no step: Create makes no ring for it.
bool IsZeroDirection(const VTVector& d) {
    return std::fabs(d.x) < 1e-30f && std::fabs(d.y) < 1e-30f && std::fabs(d.z) < 1e-30f;
}

// A unit vector perpendicular to v.
VTVector AnyPerpendicular(const VTVector& v) {
    // The x axis is crossed unless v lies within about 26 degrees of it (|x| at least 0.9 of the
    // length), which keeps the cross product away from zero; for v = (1,0,0) the y axis gives
    // (0,0,1).
    VTVector axis = std::fabs(v.x) < 0.9f * v.GetLength() ? VTVector(1, 0, 0) : VTVector(0, 1, 0);
    VTVector p = v.Cross(axis);
    p.Normalize();
    return p;
}

// The part of n perpendicular to unit t, normalised; any perpendicular when
// n is parallel to t.
VTVector Perpendicular(const VTVector& n, const VTVector& t) {
    // Removes n's component along t; when nothing is left, Normalize fails and some perpendicular
    // of t is returned instead.
    VTVector p = n - t * n.Dot(t);
    if (!p.Normalize()) return AnyPerpendicular(t);
    return p;
}

template <class A, class T>
bool Append(A& array, const T& value) {
    // Writes at the index one past the last item, so the array grows by one; Set's result is
    // returned.
    return array.Set(array.GetNumItems(), value);
}

template <class A>
bool MakeArray(A*& array) {
    // An existing array is kept with its contents; only a missing one is created, and false means
    // VTNew gave null.
    if (array) return true;
    array = VTNew<A>();
    return array != nullptr;
}

template <class A>
void DeleteArray(A*& array) {
    // Nulls the pointer, so deleting twice or deleting a missing array does nothing.
    delete array;
    array = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTParticleTraceEmission

void VTParticleTraceEmission::SetSteps(int steps, float rangeStart, float rangeLength) {
    // Fewer than two steps would leave no interval, so 100 are used; dt spreads the range over
    // numSteps - 1 intervals, e.g. 5 steps over a length of 8 give dt = 2 and times start, start +
    // 2, ..., start + 8.
    numSteps = steps >= 2 ? steps : 100;
    start = rangeStart;
    dt = rangeLength / float(numSteps - 1);
}

bool VTParticleTraceEmission::IsEmitted(int k) const {
    // The last step is always emitted, whatever the factor and phase.
    if (k == numSteps - 1) return true;
    const int e = factor < 1 ? 1 : factor;
    int r = (k - phase) % e;
    // C++ gives negative remainders for negative operands: with e = 3 and phase 1, k = 0 gives -1,
    // corrected to 2, so steps 1, 4, 7, ... and the last one are emitted.
    if (r < 0) r += e;
    return r == 0;
}

bool VTParticleTraceEmission::GetTimes(VTFloatArray* out) const {
    if (!out) return false;
    // The output is emptied first; after a failed append it keeps the times appended so far and
    // false is returned.
    out->Free();
    for (int k = 0; k < numSteps; ++k) {
        if (!IsEmitted(k)) continue;
        const float t = start + float(k) * dt;
        // With a positive dt the times rise with k, so the first one past endTime ends the list.
        if (t > endTime) break;
        if (!Append(*out, t)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// VTDisplayParticleTraceGeometry

VTDisplayParticleTraceGeometry::VTDisplayParticleTraceGeometry()
    : m_iRingSize(0), m_iQuadsPerSegment(0), m_pTexCoords(nullptr), m_iStyle(1), m_fRadius(FLT_MAX) {}

// Style and radius survive, so GetStyle and GetRadius still describe the last request after an
// empty or failed Create.
void VTDisplayParticleTraceGeometry::Clear() {
    m_vertices.Free();
    m_normals.Free();
    m_lastIndex.Free();
    m_ringStart.Free();
    m_indices.Free();
    DeleteArray(m_pTexCoords);
}

// Every failure of Create ends here with all arrays freed; Create returns whatever VTAllocError
// gives.
bool VTDisplayParticleTraceGeometry::Fail(int line) {
    Clear();
    return VTAllocError("VTDisplayParticleTraceGeometry::Create()", kFile, line);
}

// Lays count vertices around centre on an ellipse in the plane that bisects the incoming step a
// and the outgoing step b, and updates normal in place so the next ring starts from it.
void VTDisplayParticleTraceGeometry::MakeTubeRing(const VTVector& centre, VTVector& normal, const VTVector& a,
                                                  const VTVector& b, int count, float r, VTVector* vertices,
                                                  VTVector* normals) {
    // t bisects the bend; when a and b cancel, +z is taken.
    VTVector t = a + b;
    if (!t.Normalize()) t.Set(0, 0, 1);
    // A normal parallel to t cannot be projected, so an axis not along t replaces it first.
    if (VTIsZero(normal.Cross(t).GetLength()))
        normal = VTFuzzyEqual(std::fabs(t.x), 1.0f) ? VTVector(0, 1, 0) : VTVector(1, 0, 0);
    normal = Perpendicular(normal, t);

    // B stands square to the bend plane and C lies in it across the path; a straight path (a x b
    // zero) takes the normal as B.
    VTVector B = a.Cross(b);
    if (!B.Normalize()) B = normal;
    const VTVector C = B.Cross(t);
    float beta = a.GetAngle(b);
    if (beta > kMaxBendAngle) beta = kMaxBendAngle;
    // Stretching the ring along C by 1 / cos(beta / 2) mitres it to the joint; capping the bend at
    // kMaxBendAngle, pi/3, keeps the stretch at most about 1.155 r even at sharp turns.
    const float s = r / std::cos(beta * 0.5f);

    // GetAngle is unsigned, so the point at +phi is tested and -phi is used when it misses the
    // normal by more than 0.1 rad, keeping each ring's first vertex on the normal's side.
    const float phi = normal.GetAngle(C);
    const VTVector at = C * (std::cos(phi) * s) + B * (std::sin(phi) * r);
    const float start = at.GetAngle(normal) > 0.1f ? -phi : phi;
    // The ring's angles by rotation: one sine and cosine per ring.
    const double step = 2.0 * double(kPi) / double(count);
    // The step's cosine and sine rotate (c, d) in double precision, which keeps the drift over one
    // full turn small.
    const double cs = std::cos(step), ss = std::sin(step);
    double c = std::cos(double(start)), d = std::sin(double(start));
    for (int k = 0; k < count; ++k) {
        const float ca = float(c), sa = float(d);
        const double next = c * cs - d * ss;
        d = c * ss + d * cs;
        c = next;
        vertices[k] = centre + C * (ca * s) + B * (sa * r);
        // For an ellipse with semi-axes s along C and r along B, the normal at angle a is
        // proportional to (r cos a, s sin a), not to the position; with s = r both agree.
        VTVector n = C * (ca * r) + B * (sa * s);
        n.Normalize();
        normals[k] = n;
    }
}

// Eight vertices of one flat section around P: width w along N, thickness h along S = t x N, with
// t bisecting a and b.
void VTDisplayParticleTraceGeometry::MakeRibbonSection(const VTVector& P, const VTVector& N, const VTVector& a,
                                                       const VTVector& b, float w, float h, VTVector* v,
                                                       VTVector* n) {
    VTVector t = a + b;
    if (!t.Normalize()) t.Set(0, 0, 1);
    VTVector S = t.Cross(N);
    S.Normalize();
    const VTVector W = N * (w * 0.5f), H = S * (h * 0.5f);
    // Each face has its own pair of vertices carrying that face's normal, so corners are
    // duplicated and each face shades flat: pairs 0-1, 2-3, 4-5 and 6-7 face +S, -N, -S and +N.
    v[0] = P + W + H, v[1] = P - W + H;
    n[0] = n[1] = S;
    v[2] = P - W + H, v[3] = P - W - H;
    n[2] = n[3] = N * -1.0f;
    v[4] = P - W - H, v[5] = P + W - H;
    n[4] = n[5] = S * -1.0f;
    v[6] = P + W - H, v[7] = P + W + H;
    n[6] = n[7] = N;
}

bool VTDisplayParticleTraceGeometry::Create(const VTParticleTraceAttributes& attributes, float radius,
                                            const VTVectorArray& positions, const VTVectorArray* orientations,
                                            const VTColorLegend* legend, const VTUshortArray* colorIndices,
                                            const VTVector* startNormal) {
    Clear();
    // Style and radius are stored before any early return, so a path of fewer than two points
    // yields an empty mesh, true, and values NeedsTessellation can still compare.
    m_iStyle = attributes.GetDrawStyle();
    m_fRadius = radius;
    const int n = positions.GetNumItems();
    if (n < 2) return true;
    // Style 3 is the ribbon, with eight vertices and four quads per section; any other style is a
    // tube of at least three segments.
    const bool ribbon = m_iStyle == 3;
    if (ribbon) {
        m_iRingSize = 8;
        m_iQuadsPerSegment = 4;
    } else {
        // A ring needs three vertices to enclose the path.
        const int segments = attributes.GetTubeSegments();
        m_iRingSize = m_iQuadsPerSegment = segments < 3 ? 3 : segments;
    }
    const float width = radius * attributes.GetRibbonRelWidth();
    const float thickness = radius * attributes.GetRibbonRelThickness();
    // Texture coordinates are made only with a legend and a color index for every point.
    const bool withTex = colorIndices && legend && colorIndices->GetNumItems() >= n;

    // The sizes come from the point count and a ring size read from files:
    // computed wide and refused when they do not fit.
    const long long numVertices = static_cast<long long>(n) * m_iRingSize;
    // For example, 1000 points with a ring of 16 give 16000 vertices, 999 x 16 x 4 = 63936 indices
    // and 32000 texture coordinates.
    const long long numIndices = static_cast<long long>(n - 1) * m_iQuadsPerSegment * 4;
    const long long numTex = numVertices * 2;
    if (numVertices > INT_MAX || numIndices > INT_MAX || numTex > INT_MAX) return Fail(__LINE__);
    // Vertices and normals are written through raw pointers at each ring's offset, so they are
    // sized for a ring at every point and trimmed at the end.
    if (!m_vertices.Alloc(int(numVertices), -1, true) || !m_normals.Alloc(int(numVertices), -1, true) ||
        !m_indices.Alloc(int(numIndices)) || !m_lastIndex.Alloc(n, -1, true) || !m_ringStart.Alloc(n, -1, true))
        return Fail(__LINE__);
    if (withTex && (!MakeArray(m_pTexCoords) || !m_pTexCoords->Alloc(int(numTex))))
        return Fail(__LINE__);

    VTVector N = startNormal ? *startNormal : VTVector(1, 0, 0);
    VTVector previous;
    bool havePrevious = false;
    int rings = 0;
    int previousRing = -1;
    VTVector* vertices = m_vertices.GetData();
    VTVector* normals = m_normals.GetData();
    for (int i = 0; i < n; ++i) {
        VTVector d;
        // d is the step to the next point; the last point reuses the previous step.
        if (i + 1 < n)
            d = positions[i + 1] - positions[i];
        else
            d = previous;
        // At the first point previous equals d, so the first ring stands square to the first step.
        if (!havePrevious) previous = d;
        const int current = rings * m_iRingSize;
        // Recorded before the zero-step test: a point that makes no ring takes the start of the
        // next ring made.
        m_ringStart[i] = current;
        if (!IsZeroDirection(d)) {
            const VTVector* orientation = orientations && i < orientations->GetNumItems() ? &(*orientations)[i]
                                                                                          : nullptr;
            // m, the sum of the incoming and outgoing steps, is the direction the ring is set
            // across; steps that cancel fall back to d.
            VTVector m = previous + d;
            if (!m.Normalize()) m = d.GetNormalized();
            // An orientation within 60 degrees of the path (the tracing
            // stores velocities there) gives no up direction: the running
            // normal goes on instead, so that ribbons neither collapse nor
            // turn over.
            VTVector up = orientation && !IsUndefined(*orientation) ? *orientation - m * orientation->Dot(m)
                                                                    : VTVector(0, 0, 0);
            // 0.866 is sin 60 degrees; in the fallback N is projected onto the plane across m,
            // carrying the previous frame along the path.
            if (orientation && up.GetLength() > 0.866f * orientation->GetLength() && up.Normalize())
                N = up;
            else
                N = Perpendicular(N, m);
            if (ribbon)
                MakeRibbonSection(positions[i], N, previous, d, width, thickness, vertices + current,
                                  normals + current);
            else
                MakeTubeRing(positions[i], N, previous, d, m_iRingSize, radius, vertices + current, normals + current);
            if (withTex) {
                float s = 0.0f, t = 0.0f;
                legend->GetTexCoord((*colorIndices)[i], &s, &t);
                // Every vertex of a ring takes the same legend coordinate, so a ring has one color
                // and color changes only along the path.
                for (int k = 0; k < m_iRingSize; ++k) {
                    Append(*m_pTexCoords, s);
                    Append(*m_pTexCoords, t);
                }
            }
            // The first ring has nothing to join; each later ring joins the last one made, passing
            // over points with zero steps.
            if (previousRing >= 0) {
                const int p = previousRing, c = current;
                if (ribbon) {
                    // Each ribbon quad joins the same face pair of the two sections, taking
                    // current, previous, previous + 1 and current + 1.
                    for (int k = 0; k < 4; ++k) {
                        m_indices.Add(c + 2 * k);
                        m_indices.Add(p + 2 * k);
                        m_indices.Add(p + 2 * k + 1);
                        m_indices.Add(c + 2 * k + 1);
                    }
                } else {
                    // The last tube quad wraps to vertex 0: with a ring of 3 the quads are
                    // (c0,p0,p1,c1), (c1,p1,p2,c2) and (c2,p2,p0,c0).
                    const int last = m_iRingSize - 1;
                    for (int j = 0; j < last; ++j) {
                        m_indices.Add(c + j);
                        m_indices.Add(p + j);
                        m_indices.Add(p + j + 1);
                        m_indices.Add(c + j + 1);
                    }
                    m_indices.Add(c + last);
                    m_indices.Add(p + last);
                    m_indices.Add(p);
                    m_indices.Add(c);
                }
            }
            previousRing = current;
            ++rings;
            previous = d;
            havePrevious = true;
        }
        // The last index written through point i, or -1 while there is no quad yet, so each prefix
        // of the path maps to a prefix of m_indices.
        m_lastIndex[i] = m_indices.GetNumItems() - 1;
    }
    // When every step was zero no ring exists and the vertex arrays are emptied; otherwise they
    // are cut to the rings made.
    if (rings == 0) {
        m_vertices.Free();
        m_normals.Free();
    } else {
        m_vertices.Truncate(rings * m_iRingSize);
        m_normals.Truncate(rings * m_iRingSize);
    }
    return true;
}

// ---------------------------------------------------------------------------
// VTDisplayParticleTrace

VTDisplayParticleTrace::VTDisplayParticleTrace()
    : m_iSettingsID(-1),
      m_iSettingsChangeCount(0),
      m_pTimes(nullptr),
      m_pScalars(nullptr),
      m_pVectors(nullptr),
      m_pOrientations(nullptr),
      m_pColorIndices(nullptr),
      m_pGeometry(nullptr),
      m_fVectorScale(1.0f),
      m_pLegend(nullptr) {
    SetClassTag("VTDisplayPartic");
}

VTDisplayParticleTrace::~VTDisplayParticleTrace() { DeleteArrays(); }

void VTDisplayParticleTrace::Compact() {
    const int n = m_positions.GetNumItems();
    m_positions.Resize(n, -1, true);
    if (m_pTimes) m_pTimes->Resize(m_pTimes->GetNumItems(), -1, true);
    if (m_pScalars) m_pScalars->Resize(m_pScalars->GetNumItems(), -1, true);
    if (m_pVectors) m_pVectors->Resize(m_pVectors->GetNumItems(), -1, true);
    if (m_pOrientations) m_pOrientations->Resize(m_pOrientations->GetNumItems(), -1, true);
    if (m_pColorIndices) m_pColorIndices->Resize(m_pColorIndices->GetNumItems(), -1, true);
}

// Deletes the optional arrays and the mesh; FreeArrays below empties the arrays but keeps which
// ones exist, and keeps the mesh.
void VTDisplayParticleTrace::DeleteArrays() {
    m_positions.Free();
    DeleteArray(m_pTimes);
    DeleteArray(m_pScalars);
    DeleteArray(m_pVectors);
    DeleteArray(m_pOrientations);
    DeleteArray(m_pColorIndices);
    delete m_pGeometry;
    m_pGeometry = nullptr;
    m_timeRange.SetUndefined();
}

void VTDisplayParticleTrace::FreeArrays() {
    m_positions.Free();
    if (m_pTimes) m_pTimes->Free();
    if (m_pScalars) m_pScalars->Free();
    if (m_pVectors) m_pVectors->Free();
    if (m_pOrientations) m_pOrientations->Free();
    if (m_pColorIndices) m_pColorIndices->Free();
    m_timeRange.SetUndefined();
}

// The settings identity is taken only when the copy succeeds.
bool VTDisplayParticleTrace::CopySettings(const VTParticleTraceSettings& settings, bool deep) {
    if (!m_settings.CopyFrom(settings, deep)) return false;
    SetSettingsIdentity(settings.GetID(), settings.GetChangeCount());
    return true;
}

void VTDisplayParticleTrace::Reset(const VTParticleTraceSettings& settings, bool keepPoints) {
    // The copy's result is not checked; with keepPoints the point data stays.
    CopySettings(settings, false);
    if (!keepPoints) FreeArrays();
}

bool VTDisplayParticleTrace::Configure(bool withTimes, bool withScalars, bool withVectors, bool withOrientations,
                                       int capacity) {
    // Everything is deleted first, so only the arrays asked for exist afterwards; color indices
    // are left to UpdateColorIndices.
    DeleteArrays();
    if (capacity < 0) return false;
    // At most kFirstBlock points are reserved: a capacity of 5000 reserves 1024, and 0 reserves
    // nothing but still creates the arrays.
    const int room = capacity < kFirstBlock ? capacity : kFirstBlock;
    bool ok = (!withTimes || MakeArray(m_pTimes)) && (!withScalars || MakeArray(m_pScalars)) &&
              (!withVectors || MakeArray(m_pVectors)) && (!withOrientations || MakeArray(m_pOrientations));
    if (ok && room > 0) {
        ok = m_positions.Alloc(room) && (!m_pTimes || m_pTimes->Alloc(room)) &&
             (!m_pScalars || m_pScalars->Alloc(room)) && (!m_pVectors || m_pVectors->Alloc(room)) &&
             (!m_pOrientations || m_pOrientations->Alloc(room));
    }
    if (ok) return true;
    // On any failure every array is deleted before the error is reported.
    DeleteArrays();
    return VTAllocError("VTDisplayParticleTrace::Configure()", kFile, __LINE__);
}

int VTDisplayParticleTrace::AddPoint(const VTVector& position) {
    const int index = m_positions.GetNumItems();
    // Each present array gets a placeholder (FLT_MAX or VTUndefinedVector), so all arrays keep the
    // length of the positions and the returned index holds for each of them.
    const bool ok = Append(m_positions, position) && (!m_pTimes || Append(*m_pTimes, FLT_MAX)) &&
                    (!m_pScalars || Append(*m_pScalars, FLT_MAX)) && (!m_pVectors || Append(*m_pVectors, VTUndefinedVector)) &&
                    (!m_pOrientations || Append(*m_pOrientations, VTUndefinedVector));
    if (ok) return index;
    // A failed append may already have grown some arrays, so all are cut back to index to keep
    // their lengths equal.
    m_positions.Truncate(index);
    if (m_pTimes) m_pTimes->Truncate(index);
    if (m_pScalars) m_pScalars->Truncate(index);
    if (m_pVectors) m_pVectors->Truncate(index);
    if (m_pOrientations) m_pOrientations->Truncate(index);
    return -1;
}

bool VTDisplayParticleTrace::SetTime(int index, float time) {
    if (!m_pTimes || index < 0 || index >= m_pTimes->GetNumItems()) return false;
    (*m_pTimes)[index] = time;
    // Replacing the current minimum or maximum may shrink the range, and only a full scan finds
    // that: with times 1, 2, 3 and time 0 set to 5, the rescan gives 2 at index 1 up to 5 at index
    // 0; any other index can only widen it.
    if (m_timeRange.IsValid() && (index == m_timeRange.minIndex || index == m_timeRange.maxIndex))
        UpdateTimeRange();
    else
        m_timeRange.Include(time, index);
    return true;
}

bool VTDisplayParticleTrace::SetScalar(int index, float value) {
    if (!m_pScalars || index < 0 || index >= m_pScalars->GetNumItems()) return false;
    (*m_pScalars)[index] = value;
    return true;
}

bool VTDisplayParticleTrace::SetVector(int index, const VTVector& vector) {
    if (!m_pVectors || index < 0 || index >= m_pVectors->GetNumItems()) return false;
    (*m_pVectors)[index] = vector;
    return true;
}

bool VTDisplayParticleTrace::SetOrientation(int index, const VTVector& orientation) {
    if (!m_pOrientations || index < 0 || index >= m_pOrientations->GetNumItems()) return false;
    (*m_pOrientations)[index] = orientation;
    return true;
}

bool VTDisplayParticleTrace::UpdateTimeRange() {
    m_timeRange.SetUndefined();
    // A missing or empty time array leaves the range undefined and gives false.
    if (!m_pTimes || m_pTimes->GetNumItems() == 0) return false;
    for (int i = 0; i < m_pTimes->GetNumItems(); ++i) m_timeRange.Include((*m_pTimes)[i], i);
    return m_timeRange.IsValid();
}

bool VTDisplayParticleTrace::GetTimeRange(VTFloatRange* range) const {
    if (!range || !m_timeRange.IsValid()) return false;
    range->Set(m_timeRange.min, m_timeRange.max);
    return true;
}

bool VTDisplayParticleTrace::GetScalarRange(const VTResultID& result, VTIndexedFloatRange* range) const {
    if (!range || !m_pScalars || !(result == m_settings.GetMapScalarResultID())) return false;
    VTIndexedFloatRange own;
    for (int i = 0; i < m_pScalars->GetNumItems(); ++i) own.Include((*m_pScalars)[i], i);
    // The trace's own range is built first, so an empty one leaves the caller's range untouched; a
    // valid one is merged in, letting ranges add up over several traces.
    if (!own.IsValid()) return false;
    range->Include(own);
    return true;
}

bool VTDisplayParticleTrace::GetVectorLengthRange(const VTResultID& result, VTIndexedFloatRange* range) const {
    if (!range || !m_pVectors || !(result == m_settings.GetMapVectorResultID())) return false;
    VTIndexedFloatRange own;
    for (int i = 0; i < m_pVectors->GetNumItems(); ++i) {
        const VTVector& v = (*m_pVectors)[i];
        // Unset vectors are left out of the length range.
        if (!IsUndefined(v)) own.Include(v.GetLength(), i);
    }
    if (!own.IsValid()) return false;
    range->Include(own);
    return true;
}

bool VTDisplayParticleTrace::UpdateColorIndices(const VTColorLegend* legend) {
    // Without scalars there is nothing to color, and old indices are removed.
    if (!m_pScalars) {
        DeleteArray(m_pColorIndices);
        return true;
    }
    const int n = m_pScalars->GetNumItems();
    if (!MakeArray(m_pColorIndices) || !m_pColorIndices->Alloc(n, -1, true)) return false;
    // Without a legend every point takes index 0.
    if (legend)
        legend->GetColorIndex(m_pScalars->GetData(), n, nullptr, n, m_pColorIndices->GetData());
    else
        for (int i = 0; i < n; ++i) (*m_pColorIndices)[i] = 0;
    return true;
}

bool VTDisplayParticleTrace::Set(const VTVectorArray& positions, const VTFloatArray* times,
                                 const VTFloatArray* scalars, const VTVectorArray* vectors) {
    const char* function = "VTDisplayParticleTrace::Set()";
    const int n = positions.GetNumItems();
    m_positions = positions;
    // A count that differs after the assignment means the copy could not allocate.
    if (m_positions.GetNumItems() != n) return VTAllocError(function, kFile, __LINE__);
    // Times of another length would let the current-point search point
    // past the positions: they are refused as scalars and vectors are.
    if ((times && times->GetNumItems() != n) || (scalars && scalars->GetNumItems() != n) ||
        (vectors && vectors->GetNumItems() != n))
        return false;
    if (!times) {
        DeleteArray(m_pTimes);
    } else {
        if (!MakeArray(m_pTimes)) return VTAllocError(function, kFile, __LINE__);
        *m_pTimes = *times;
        if (m_pTimes->GetNumItems() != times->GetNumItems()) return VTAllocError(function, kFile, __LINE__);
    }
    if (!scalars) {
        DeleteArray(m_pScalars);
    } else {
        if (!MakeArray(m_pScalars)) return VTAllocError(function, kFile, __LINE__);
        *m_pScalars = *scalars;
        if (m_pScalars->GetNumItems() != n) return VTAllocError(function, kFile, __LINE__);
        // The color indices came from the old scalars and are dropped.
        DeleteArray(m_pColorIndices);
    }
    if (!vectors) {
        DeleteArray(m_pVectors);
    } else {
        if (!MakeArray(m_pVectors)) return VTAllocError(function, kFile, __LINE__);
        *m_pVectors = *vectors;
        if (m_pVectors->GetNumItems() != n) return VTAllocError(function, kFile, __LINE__);
    }
    // Rebuilt from the new times, or left undefined without them.
    UpdateTimeRange();
    return true;
}

float VTDisplayParticleTrace::GetTubeRadius(const VTParticleTraceAttributes& a, float modelExtent) {
    // A relative size is a multiple of 0.6 % of the model extent: size 2 in a model 100 across
    // gives a radius of 1.2.
    return a.GetRelativeFeatureSize() ? a.GetFeatureSize() * (modelExtent * 0.006f) : a.GetFeatureSize();
}

bool VTDisplayParticleTrace::NeedsTessellation(const VTParticleTraceAttributes* a, float modelExtent) const {
    if (!a) return false;
    const int style = a->GetDrawStyle();
    // With a mesh, style 2, 3D primitives off or a changed style all send it to
    // ComputeTessellatedGeometry to be dropped or rebuilt; otherwise only a radius change beyond
    // fuzz does.
    if (m_pGeometry) {
        if (style == 2 || !a->GetDraw3DPrimitives() || style != m_pGeometry->GetStyle()) return true;
        return !VTFuzzyEqual(GetTubeRadius(*a, modelExtent), m_pGeometry->GetRadius());
    }
    // Without a mesh, styles 2 and 4 never get one; the others get one when 3D primitives are on.
    if (style == 2 || style == 4) return false;
    return a->GetDraw3DPrimitives();
}

bool VTDisplayParticleTrace::ComputeTessellatedGeometry(const VTParticleTraceAttributes* a, float modelExtent,
                                                        const VTColorLegend* legend, const VTVector* startNormal) {
    // Style 2 or 3D primitives off means no mesh: the old one is deleted, and that counts as
    // success.
    if (!a || a->GetDrawStyle() == 2 || !a->GetDraw3DPrimitives()) {
        delete m_pGeometry;
        m_pGeometry = nullptr;
        return true;
    }
    if (!m_pGeometry) {
        m_pGeometry = VTNew<VTDisplayParticleTraceGeometry>();
        if (!m_pGeometry)
            return VTAllocError("VTDisplayParticleTrace::ComputeTessellatedGeometry()", kFile, __LINE__);
    }
    // A failed Create leaves the trace without a mesh, and the method still returns true.
    if (!m_pGeometry->Create(*a, GetTubeRadius(*a, modelExtent), m_positions, m_pOrientations, legend,
                             m_pColorIndices, startNormal)) {
        delete m_pGeometry;
        m_pGeometry = nullptr;
    }
    return true;
}

int VTDisplayParticleTrace::GetCurrentIndex(float time) const {
    const int n = m_pTimes ? m_pTimes->GetNumItems() : 0;
    if (n == 0) return -1;
    const float* t = m_pTimes->GetData();
    // Times before the first point or after the last, beyond fuzzy equality, have no current
    // point.
    if (time < t[0] && !VTFuzzyEqual(time, t[0])) return -1;
    if (time > t[n - 1] && !VTFuzzyEqual(time, t[n - 1])) return -1;
    // The times are sorted: the last point at or before the time.
    int lo = 0, hi = n - 1;
    while (lo < hi) {
        // Rounding mid up lets lo = mid always make progress; for times 0, 1, 2, 3 and 1.5, mid 2
        // is too late (hi = 1), mid 1 fits (lo = 1), and 1 is returned.
        const int mid = (lo + hi + 1) / 2;
        if (t[mid] <= time || VTFuzzyEqual(t[mid], time))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}
