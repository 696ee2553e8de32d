// The particle state, the method context, the base method's preparation,
// and the basic and element-step methods with the geometric searches they
// share with the massed particle.
#include "VTOParticleTraceMethod.h"

#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOBoundingBox.h"
#include "VTOElementQueries.h"
#include "VTOGeometryMath.h"
#include "VTOFrame.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"

// Every field goes back to its unset marker: FLT_MAX for scalars and time, the undefined vector
// for vectors, -1 for the location indices, and empty result IDs. Status 0 means running, so a
// freshly reset state counts as a running particle.
void VTParticleState::Reset() {
    position = VTUndefinedVector;
    time = FLT_MAX;
    status = 0;
    traceVector = VTResultID();
    mapScalar = VTResultID();
    mapVector = VTResultID();
    partIndex = -1;
    element = -1;
    face = -1;
    velocity = VTUndefinedVector;
    scalar = FLT_MAX;
    vector = VTUndefinedVector;
}

// Only the position and the three result references are overwritten. Time, status, location and
// the sampled values keep whatever they held, so a fresh start state needs Reset (or the
// constructor) before this call.
void VTParticleState::SetFromSettings(const VTParticleTraceSettings& settings) {
    position = settings.GetStartPosition();
    traceVector = settings.GetTraceVectorID();
    mapScalar = settings.GetMapScalarResultID();
    mapVector = settings.GetMapVectorResultID();
}

// Prepare calls this first, so a context left over from another part never keeps stale pointers,
// including the fluid ones that only massed particles fill.
void VTParticleTraceContext::Reset() {
    part = nullptr;
    elements = nullptr;
    nodes = nullptr;
    coordinates = nullptr;
    traceVectors = nullptr;
    mapScalars = nullptr;
    mapVectors = nullptr;
    fluidDensities = nullptr;
    fluidViscosities = nullptr;
}

namespace {

// The per-node vectors of a vector result for the part: the part's own
// result, else the one the frame's state holds for the part; node-averaged
// when the result has another mapping. Null when missing or shorter than
// the node count.
const VTVectorArray* NodeVectors(const VTPart* part, const VTResultID& id, int numNodes) {
    // The part's own vector result is looked up by ID; the frame's per-part result is only a
    // fallback when the part has none.
    const VTPartVectorResult* result = part->GetVectorResult(id);
    VTDataPartVectorResult* data = result ? result->GetDataResult() : nullptr;
    if (!data && part->GetFrame()) data = part->GetFrame()->GetPartVectorResult(part->GetPartRef(), id);
    if (!data) return nullptr;
    // A result with mapping 1 is used as it is. Any other mapping uses the cached node values,
    // which ComputeNodeAverage fills on demand when they are absent and the part has FEM data.
    const VTVectorArray* values = data->GetMapping() == 1 ? data->GetVectorArray() : data->GetNodeVectors();
    if (!values && data->GetMapping() != 1 && part->GetFEMPart() && data->ComputeNodeAverage(*part->GetFEMPart()))
        values = data->GetNodeVectors();
    // This length check is what lets later code index the array by any node of the coordinates
    // without a bounds check.
    return values && values->GetNumItems() >= numNodes ? values : nullptr;
}

}  // namespace

// A part holds a single scalar result, so it counts only when its ID equals id; any other ID goes
// straight to the frame's lookup.
const VTFloatArray* VTParticleTraceMethod::NodeScalars(const VTPart* part, const VTResultID& id, int numNodes) {
    const VTPartScalarResult* own = part->GetPartScalarResult();
    VTDataPartScalarResult* data = own && own->GetResultID() == id ? own->GetDataResult() : nullptr;
    if (!data && part->GetFrame()) data = part->GetFrame()->GetPartScalarResult(part->GetPartRef(), id);
    if (!data) return nullptr;
    const VTFloatArray* values = data->GetMapping() == 1 ? data->GetValueArray() : data->GetNodeValues();
    if (!values && data->GetMapping() != 1 && part->GetFEMPart() && data->ComputeNodeAverage(*part->GetFEMPart()))
        values = data->GetNodeValues();
    return values && values->GetNumItems() >= numNodes ? values : nullptr;
}

namespace {

// True only when all three components are finite. A NaN or infinite component fails the test.
bool IsFinite(const VTVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The element's type record when the element exists and every node of it
// indexes the coordinates; null otherwise.
const VTElementTypeRecord* UsableElement(const VTParticleTraceContext& context, int element) {
    const VTDataFEMElements* elements = context.elements;
    if (!elements || !context.coordinates || element < 0 || element >= elements->GetNumElements()) return nullptr;
    const int type = elements->GetElementType(element);
    if (type < 0 || type >= VT_NUM_ELEMENT_TYPES) return nullptr;
    // After this check, every coordinates[elementNodes[i]] of the element is in range, which the
    // face and interpolation code relies on.
    if (!elements->ElementNodesIn(element, context.coordinates->GetNumItems())) return nullptr;
    return &VTElementTypeTable[type];
}

// The global corner nodes of a face of a usable element; their count, 0 for
// no such face.
int FaceCorners(const VTParticleTraceContext& context, int element, int face, int corners[8]) {
    // Each face row stores a count at row[0], then local node indices. For example, a row {4, a,
    // b, c, d} yields four corners. A count above 8 reads as 0, so the 8-slot buffer never
    // overflows. A local index beyond the element's node count also returns 0, though some corners
    // may already have been written.
    const VTElementTypeRecord* record = UsableElement(context, element);
    if (!record || !record->pCornerFaces || face < 0 || face >= record->iNumFaces) return 0;
    const VTubyte* row = record->pCornerFaces[face];
    const int n = row[0] <= 8 ? row[0] : 0;
    const int* nodes = context.elements->GetElementNodes(element);
    for (int i = 0; i < n; ++i) {
        if (row[1 + i] >= record->iNumNodes) return 0;
        corners[i] = nodes[row[1 + i]];
    }
    return n;
}

// Whether the point lies on the polygon edge k -> k+1 of the corners.
int EdgeHolding(const VTVector* coordinates, const int* corners, int n, const VTVector& point) {
    // The modulo closes the polygon. With n = 4, k = 3 tests the edge from corners[3] back to
    // corners[0]. The first matching edge wins.
    for (int k = 0; k < n; ++k)
        if (VTPointOnSegment(coordinates[corners[k]], coordinates[corners[(k + 1) % n]], point)) return k;
    return -1;
}

bool FaceHasNode(const int* corners, int n, int node) {
    for (int i = 0; i < n; ++i)
        if (corners[i] == node) return true;
    return false;
}

// An edge matches in either direction along the face outline.
bool FaceHasEdge(const int* corners, int n, int a, int b) {
    for (int i = 0; i < n; ++i) {
        const int c = corners[i], d = corners[(i + 1) % n];
        if ((c == a && d == b) || (c == b && d == a)) return true;
    }
    return false;
}

}  // namespace

// The base method needs no results beyond the settings: the output is emptied and the count is 0.
int VTParticleTraceMethod::GetUsedScalarResults(VTResultIDArray& out) const {
    out.Free();
    return 0;
}

int VTParticleTraceMethod::GetUsedVectorResults(VTResultIDArray& out) const {
    out.Free();
    return 0;
}

// The class type is always set. The user IDs are written only when the group has more than two
// slots, and the result is true either way.
bool VTParticleTraceMethod::GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const {
    group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
    if (group.GetNumUserIDs() > 2) {
        group.SetUserID(0, userID0);
        group.SetUserID(1, userID1);
        group.SetUserID(2, m_iMethodType);
    }
    return true;
}

bool VTParticleTraceMethod::Prepare(const VTPart* part, const VTParticleState& start,
                                    VTParticleTraceContext* context) {
    if (!context) return false;
    context->Reset();
    if (!part) return false;
    context->part = part;
    context->nodes = part->GetCurrentNodes(nullptr);
    VTDataFEMPart* data = part->GetFEMPart();
    VTDataFEMElements* elements = data ? data->GetElements() : nullptr;
    // The steps cross faces through the neighbour table.
    if (elements && !elements->GetNeighbours()) elements->ComputeNeighbourInformation();
    context->elements = elements;
    context->coordinates = context->nodes ? context->nodes->GetNodeArray() : nullptr;
    // A false return here or below can leave part, nodes, elements and coordinates set while
    // traceVectors is null, so IsComplete stays false. The frame is required because the result
    // lookups fall back to it.
    if (!context->nodes || !context->elements || !context->coordinates || !part->GetFrame()) return false;
    const int numNodes = context->coordinates->GetNumItems();
    context->traceVectors = NodeVectors(part, start.traceVector, numNodes);
    if (!context->traceVectors) return false;
    // Mapped results are looked up only when their ID is set. A missing or short mapped result
    // leaves the pointer null without failing Prepare.
    if (start.mapVector.resultID >= 0) context->mapVectors = NodeVectors(part, start.mapVector, numNodes);
    if (start.mapScalar.resultID >= 0) context->mapScalars = NodeScalars(part, start.mapScalar, numNodes);
    return true;
}

// ---------------------------------------------------------------------------
// Basic particle

int VTBasicParticle::GetInterpolationNodes(const VTParticleTraceContext& context, const VTParticleState& state,
                                           int nodes[20]) const {
    const VTElementTypeRecord* record = UsableElement(context, state.element);
    if (!record) return 0;
    // On a face with surface-only interpolation, only the face corners count. A bad face gives 0
    // nodes, which makes Interpolate fail.
    if (state.face >= 0 && m_bOnlySurfaceVertices) {
        int corners[8];
        const int n = FaceCorners(context, state.element, state.face, corners);
        for (int i = 0; i < n; ++i) nodes[i] = corners[i];
        return n;
    }
    const int n = context.elements->GetNumElementNodes(state.element);
    // Elements with more than 20 nodes are rejected so the caller's 20-slot buffer cannot
    // overflow.
    if (n < 1 || n > 20) return 0;
    const int* elementNodes = context.elements->GetElementNodes(state.element);
    for (int i = 0; i < n; ++i) nodes[i] = elementNodes[i];
    return n;
}

bool VTBasicParticle::Interpolate(const VTParticleTraceContext& context, const VTParticleState& state,
                                  const VTFloatArray* scalars, const VTVectorArray* vectors, float* scalar,
                                  VTVector* vector) const {
    int nodes[20];
    const int n = GetInterpolationNodes(context, state, nodes);
    if (n < 1) return false;
    // The lengths are checked again because the value arrays passed in need not be the ones
    // Prepare validated.
    const int count = context.coordinates->GetNumItems();
    if ((scalars && scalars->GetNumItems() < count) || (vectors && vectors->GetNumItems() < count)) return false;
    VTInterpolateInverseDistance(context.coordinates->GetData(), nodes, n, scalars ? scalars->GetData() : nullptr,
                                 vectors ? vectors->GetData() : nullptr, m_iInterpolationNorm, &state.position,
                                 scalar, vector);
    return true;
}

// Both a missing map result and a failed interpolation give FLT_MAX, the same marker Reset uses
// for "no value".
float VTBasicParticle::GetScalar(const VTParticleTraceContext& context, const VTParticleState& state) {
    float value = FLT_MAX;
    if (!context.IsComplete() || !context.mapScalars) return FLT_MAX;
    return Interpolate(context, state, context.mapScalars, nullptr, &value, nullptr) ? value : FLT_MAX;
}

VTVector VTBasicParticle::GetVector(const VTParticleTraceContext& context, const VTParticleState& state) {
    VTVector value = VTUndefinedVector;
    if (!context.IsComplete() || !context.mapVectors) return VTUndefinedVector;
    return Interpolate(context, state, nullptr, context.mapVectors, nullptr, &value) ? value : VTUndefinedVector;
}

// When there is no neighbour, the particle stays on the outgoing face of its old element with
// status 1.
void VTBasicParticle::CrossToNeighbour(const VTParticleTraceContext& context, VTParticleState* out) {
    int neighbour = -1, neighbourFace = -1;
    if (!context.elements->GetNeighbour(out->element, out->face, &neighbour, &neighbourFace) || neighbour < 0 ||
        neighbourFace < 0) {
        out->status = 1;
        return;
    }
    out->element = neighbour;
    out->face = neighbourFace;
}

void VTBasicParticle::FinishStep(const VTParticleTraceContext& context, VTParticleState* out) {
    // Mapped values are taken before the crossing, so they are interpolated from the element and
    // face the move reached, not from the neighbour's entry face.
    if (out->mapScalar.resultID >= 0 && context.mapScalars) out->scalar = GetScalar(context, *out);
    if (out->mapVector.resultID >= 0 && context.mapVectors) out->vector = GetVector(context, *out);
    // The crossing only happens when the move succeeded and ended on a face. With status 3 or 4,
    // element and face stay as they are.
    if (out->status == 0 && out->face >= 0) CrossToNeighbour(context, out);
}

bool VTBasicParticle::Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
                           VTParticleState* out) {
    if (!out || !context.IsComplete()) return false;
    *out = in;
    // The face is cleared before the move. If the velocity is unusable, the state returns as
    // interior with in's position.
    out->face = -1;
    VTVector v(0.0f, 0.0f, 0.0f);
    // The velocity is interpolated at in's location, so with surface-only interpolation a particle
    // on a face takes only that face's corners.
    if (!Interpolate(context, in, nullptr, context.traceVectors, nullptr, &v)) return false;
    const float speed = v.GetLength();
    // A particle at rest, or in a field without a usable value, stays.
    if ((v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) || !IsFinite(v) || !(speed > 0.0f) || !std::isfinite(speed)) {
        out->status = 3;
        return true;
    }
    // The unit direction makes ray parameters equal distances. Reversing it traces backward in
    // space while time decreases below.
    VTVector direction = v / speed;
    if (backward) direction = -direction;
    Advance(context, direction, in, out);
    // The elapsed time uses the start speed for the whole move. For example, a move of 0.5 at
    // speed 2 gives dt = 0.25. When Advance fails, the position is unchanged, so dt is 0.
    const float dt = (out->position - in.position).GetLength() / speed;
    out->time = backward ? in.time - dt : in.time + dt;
    // This also runs for status 4, so mapped values are refreshed at the unchanged position while
    // the crossing is skipped.
    FinishStep(context, out);
    return true;
}

void VTBasicParticle::Advance(const VTParticleTraceContext& context, const VTVector& direction,
                              const VTParticleState& in, VTParticleState* out) {
    // Status 4 is set first so that every early return reports "no way on" with out still holding
    // in's position.
    out->status = 4;
    int element = -1, face = -1;
    if (!StartElement(context, in, direction, &element, &face)) return;
    VTVector position = in.position;
    // The face from StartElement is excluded, so a particle entering through a face does not exit
    // through that same face at distance zero.
    if (!FindExitFace(context, element, direction, &position, &face)) return;
    out->position = position;
    out->element = element;
    out->face = face;
    out->status = 0;
}

bool VTBasicParticle::FindExitFace(const VTParticleTraceContext& context, int element, const VTVector& direction,
                                   VTVector* position, int* face) {
    // On entry, *face carries the face to exclude. It is reused as the output slot.
    const int excluded = *face;
    *face = -1;
    const VTElementTypeRecord* record = UsableElement(context, element);
    if (!record || record->iNumFaces < 3 || !record->pCornerFaces) return false;
    const VTVector* coordinates = context.coordinates->GetData();
    const VTVector origin = *position;
    int corners[8];
    // First pass: the first face in table order whose polygon the ray hits at t > 0 wins.
    for (int f = 0; f < record->iNumFaces; ++f) {
        if (f == excluded) continue;
        const int n = FaceCorners(context, element, f, corners);
        if (n < 3) continue;
        VTVector hit;
        float t = 0.0f;
        if (VTRayHitsPolygon(coordinates, corners, n, origin, direction, &hit, &t) && t > 0.0f) {
            *face = f;
            *position = hit;
            return true;
        }
    }
    // Rays through an edge or a corner may miss every triangle: the planes,
    // with the meeting point on an edge of the face.
    double best = -DBL_MAX;
    for (int f = 0; f < record->iNumFaces; ++f) {
        if (f == excluded) continue;
        const int n = FaceCorners(context, element, f, corners);
        if (n < 3) continue;
        VTVector normal;
        VTComputeFaceNormal(corners, n, coordinates, &normal);
        const VTVector& p0 = coordinates[corners[0]];
        const double nd = double(normal.x) * direction.x + double(normal.y) * direction.y +
                          double(normal.z) * direction.z;
        if (std::fabs(nd) < 1e-60) continue;
        // t is the ray parameter where the ray meets the face's plane: ((p0 - origin)·normal) /
        // (normal·direction). Because direction is a unit vector, t is also the distance.
        const double t = ((double(p0.x) - origin.x) * normal.x + (double(p0.y) - origin.y) * normal.y +
                          (double(p0.z) - origin.z) * normal.z) /
                         nd;
        if (t > 0.0) {
            const VTVector meet = origin + direction * float(t);
            if (EdgeHolding(coordinates, corners, n, meet) >= 0) {
                *face = f;
                *position = meet;
                return true;
            }
        }
        // When the origin lies in the face's plane, the face with the largest normal·direction is
        // remembered without moving the position. A later edge hit still overrides it.
        if (std::fabs(t) < 1e-30 && nd > best) {
            best = nd;
            *face = f;
        }
    }
    return *face >= 0;
}

void VTBasicParticle::ResolveFaceCrossing(const VTParticleTraceContext& context, const VTParticleState& state,
                                          const VTVector& direction, int* element, int* face) {
    *element = -1;
    *face = -1;
    int corners[8];
    const int n = FaceCorners(context, state.element, state.face, corners);
    if (n < 3) return;
    const VTVector* coordinates = context.coordinates->GetData();
    const VTDataFEMElements& elements = *context.elements;
    VTIntArray candidates;
    int node = -1, edgeA = -1, edgeB = -1;
    // A corner counts only when its coordinates are exactly equal to the position; otherwise the
    // edges are tested.
    for (int i = 0; i < n && node < 0; ++i)
        if (coordinates[corners[i]].IsEqual(state.position)) node = corners[i];
    if (node >= 0) {
        elements.FindElementsWithNode(node, &candidates);
    } else {
        const int k = EdgeHolding(coordinates, corners, n, state.position);
        if (k >= 0) {
            edgeA = corners[k];
            edgeB = corners[(k + 1) % n];
            elements.FindElementsWithEdge(edgeA, edgeB, &candidates);
        }
    }
    // With neither a corner nor an edge, the particle is inside the face. After FinishStep's
    // crossing, that face is the entry face, and a direction pointing into the element keeps it.
    if (node < 0 && edgeA < 0) {
        // Inside the face: outward on into the neighbour, else back in.
        VTVector normal;
        VTComputeFaceNormal(corners, n, coordinates, &normal);
        if (normal.Dot(direction) > 0.0f) {
            int neighbour = -1, neighbourFace = -1;
            // Moving outward with no neighbour leaves both outputs at -1, so StartElement fails
            // and the step ends with status 4.
            if (elements.GetNeighbour(state.element, state.face, &neighbour, &neighbourFace) && neighbour >= 0) {
                *element = neighbour;
                *face = neighbourFace;
            }
        } else {
            *element = state.element;
            *face = state.face;
        }
        return;
    }
    // Each candidate is scored by how far its bounding-box centre lies along the direction. For
    // example, centres 1 and -2 ahead pick the first. On ties, the earlier candidate is kept.
    float best = -FLT_MAX;
    int winner = -1;
    for (int i = 0; i < candidates.GetNumItems(); ++i) {
        const int c = candidates[i];
        if (!UsableElement(context, c)) continue;
        VTBoundingBox box;
        box.Reset();
        elements.GetElementBoundingBox(c, *context.coordinates, &box);
        if (!box.IsValid()) continue;
        const float ahead = (box.GetCenter() - state.position).Dot(direction);
        if (ahead > best) {
            best = ahead;
            winner = c;
        }
    }
    if (winner < 0) return;
    // This record cannot be null, because the winner already passed UsableElement in the loop
    // above.
    const VTElementTypeRecord* record = UsableElement(context, winner);
    int found = -1;
    // The first face holding the node (or edge) is taken. A later face whose first corner is the
    // node, or whose first two corners are the edge, replaces it, with the last such face winning.
    for (int f = 0; f < record->iNumFaces; ++f) {
        const int m = FaceCorners(context, winner, f, corners);
        if (m < 3) continue;
        if (found < 0) {
            if (node >= 0 ? FaceHasNode(corners, m, node) : FaceHasEdge(corners, m, edgeA, edgeB)) found = f;
        } else if (node >= 0 ? corners[0] == node
                             : (corners[0] == edgeA && corners[1] == edgeB) ||
                                   (corners[0] == edgeB && corners[1] == edgeA)) {
            found = f;
        }
    }
    if (found < 0) return;
    *element = winner;
    *face = found;
}

bool VTBasicParticle::StartElement(const VTParticleTraceContext& context, const VTParticleState& in,
                                   const VTVector& direction, int* element, int* face) {
    *element = in.element;
    *face = -1;
    // Inside an element, nothing is excluded and the element is kept as it is.
    if (in.face < 0) return true;
    ResolveFaceCrossing(context, in, direction, element, face);
    return *element >= 0 && *face >= 0;
}

VTParticleTraceMethod* VTBasicParticle::Clone() const {
    // VTNew can give null; the null is passed on to the caller.
    VTBasicParticle* copy = VTNew<VTBasicParticle>();
    if (copy) copy->CopyFrom(*this);
    return copy;
}

void VTBasicParticle::CopyFrom(const VTParticleTraceMethod& other) {
    // Parameters are copied only from a basic particle or a subclass of it. Any other method
    // leaves this one unchanged.
    const VTBasicParticle* basic = dynamic_cast<const VTBasicParticle*>(&other);
    if (!basic) return;
    m_iInterpolationNorm = basic->m_iInterpolationNorm;
    m_bOnlySurfaceVertices = basic->m_bOnlySurfaceVertices;
}

bool VTBasicParticle::IsEqual(const VTParticleTraceMethod& other) const {
    const VTBasicParticle* basic = dynamic_cast<const VTBasicParticle*>(&other);
    // The base comparison includes the method type, so a basic particle and an element-step
    // particle with equal parameters compare unequal.
    return basic && VTParticleTraceMethod::IsEqual(other) && m_iInterpolationNorm == basic->m_iInterpolationNorm &&
           m_bOnlySurfaceVertices == basic->m_bOnlySurfaceVertices;
}

// Unknown property IDs are ignored and the values are taken without range checks. The result is
// always true.
bool VTBasicParticle::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_TM_B_INTERPOL_NORM: m_iInterpolationNorm = value->GetInt(); break;
            case VT_PB_TM_B_INTERPOL_ONLY_SURF_VERT: m_bOnlySurfaceVertices = value->GetBool(); break;
            default: break;
        }
    }
    return true;
}

bool VTBasicParticle::GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const {
    // The && chain stops at the first setter that fails and reports false.
    return VTParticleTraceMethod::GetPropertyGroup(group, userID0, userID1) &&
           group.SetInt(VT_PI_TM_B_INTERPOL_NORM, m_iInterpolationNorm) &&
           group.SetBool(VT_PB_TM_B_INTERPOL_ONLY_SURF_VERT, m_bOnlySurfaceVertices);
}

// ---------------------------------------------------------------------------
// Element-step particle

void VTElementStepParticle::Advance(const VTParticleTraceContext& context, const VTVector& direction,
                                    const VTParticleState& in, VTParticleState* out) {
    out->status = 4;
    int element = -1, face = -1;
    if (!StartElement(context, in, direction, &element, &face)) return;
    // A step count below 1 ends the step with status 4.
    if (!UsableElement(context, element) || m_iStepsPerElement < 1) return;
    VTBoundingBox box;
    box.Reset();
    context.elements->GetElementBoundingBox(element, *context.coordinates, &box);
    // The step length is the element's bounding-box diagonal divided by the step count. For
    // example, a diagonal of 2 with 20 steps gives h = 0.1.
    const float h = box.IsValid() ? box.GetDiagonalLength() / float(m_iStepsPerElement) : 0.0f;
    if (!(h > 0.0f) || !std::isfinite(h)) return;
    VTVector position = in.position + direction * h;
    int newFace = -1;
    // If the stepped point falls outside the element, the move is cut back to the exit face along
    // the same ray from in's position, so a step never leaves its element.
    if (!context.elements->IsPointInElement(element, position, *context.coordinates, &newFace)) {
        position = in.position;
        newFace = face;
        if (!FindExitFace(context, element, direction, &position, &newFace)) return;
    }
    out->position = position;
    out->element = element;
    out->face = newFace;
    out->status = 0;
}

VTParticleTraceMethod* VTElementStepParticle::Clone() const {
    VTElementStepParticle* copy = VTNew<VTElementStepParticle>();
    if (copy) copy->CopyFrom(*this);
    return copy;
}

void VTElementStepParticle::CopyFrom(const VTParticleTraceMethod& other) {
    // The basic parameters are copied even when other is a plain basic particle. The step count is
    // copied only from another element-step particle.
    VTBasicParticle::CopyFrom(other);
    const VTElementStepParticle* step = dynamic_cast<const VTElementStepParticle*>(&other);
    if (step) m_iStepsPerElement = step->m_iStepsPerElement;
}

bool VTElementStepParticle::IsEqual(const VTParticleTraceMethod& other) const {
    const VTElementStepParticle* step = dynamic_cast<const VTElementStepParticle*>(&other);
    return step && VTBasicParticle::IsEqual(other) && m_iStepsPerElement == step->m_iStepsPerElement;
}

bool VTElementStepParticle::ApplyPropertyGroup(const VTPropertyGroup& group) {
    // The basic properties are applied first. The step count is then looked up directly by its ID.
    VTBasicParticle::ApplyPropertyGroup(group);
    const VTPropertyValue* value = group.FindProperty(VT_PI_TM_E_NUM_POINTS_IN_ELT);
    if (value) m_iStepsPerElement = value->GetInt();
    return true;
}

bool VTElementStepParticle::GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const {
    return VTBasicParticle::GetPropertyGroup(group, userID0, userID1) &&
           group.SetInt(VT_PI_TM_E_NUM_POINTS_IN_ELT, m_iStepsPerElement);
}
