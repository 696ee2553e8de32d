// Tracing a particle through one part with an integration method.
#include <cfloat>

#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOParticleTraceMethod.h"
#include "VTOResultSettings.h"

// Traces a particle from start and appends the visited points after the items already in
// positions. It writes times, scalars, vectors and velocities at the same indices when those
// arrays are given. It returns how many points were stored, or -1 if a step or a store fails.
// Points that were already stored stay in the arrays after a failure.
int VTPart::TraceParticle(VTParticleTraceMethod* method, int maxPoints, float endTime, bool backward,
                          const VTParticleState& start, VTParticleState* end, VTVectorArray* positions,
                          VTFloatArray* times, VTFloatArray* scalars, VTVectorArray* vectors,
                          VTVectorArray* velocities, int* exitElement) const {
    if (!method || !end || !positions) return -1;
    VTParticleTraceContext context;
    if (!method->Prepare(this, start, &context)) return -1;

    // Part coordinates: the position by the inverse matrix, and the vector
    // field too unless its settings say it is given in local coordinates.
    VTMatrix4 matrix, inverse;
    // Stepping happens in part-local coordinates only when the part has a matrix and that matrix
    // can be inverted; otherwise state and vectors stay as given.
    const bool transformed = GetTransformationMatrix(&matrix) && matrix.Invert(inverse);
    VTParticleState state = start;
    VTVectorArray localVectors;
    if (transformed) {
        state.position.Transform(inverse);
        const VTFrameSet* frameSet = GetFrameSet();
        const VTVectorSettings* settings = frameSet ? frameSet->GetVectorSettings(start.traceVector) : nullptr;
        if (context.traceVectors && !(settings && settings->GetLocalCoordinates())) {
            localVectors = *context.traceVectors;
            if (localVectors.GetNumItems() != context.traceVectors->GetNumItems()) return -1;
            for (int i = 0; i < localVectors.GetNumItems(); ++i) localVectors[i].TransformDirection(inverse);
            context.traceVectors = &localVectors;
        }
    }

    // Each store writes index first + count into every array, so all output arrays stay aligned
    // with positions even when they already hold items.
    const int first = positions->GetNumItems();
    int count = 0;
    auto store = [&](const VTParticleState& s) {
        const int i = first + count;
        VTVector p = s.position;
        // Positions are stored back in the caller's coordinates; the local state itself stays
        // untransformed for the next step.
        if (transformed) p.Transform(matrix);
        if (!positions->Set(i, p)) return false;
        if (times && !times->Set(i, s.time)) return false;
        if (scalars && !scalars->Set(i, method->GetScalar(context, s))) return false;
        if (vectors && !vectors->Set(i, method->GetVector(context, s))) return false;
        if (velocities && !velocities->Set(i, method->GetAuxVector(context, s))) return false;
        ++count;
        return true;
    };
    // No points are requested, so end is start in the caller's coordinates and exitElement is left
    // untouched.
    if (maxPoints < 1) {
        *end = start;
        return 0;
    }
    if (!store(state)) return -1;
    // exitElement stays -1 unless the trace ends with status 1.
    if (exitElement) *exitElement = -1;
    // FLT_MAX means no time limit, and the limit is only applied when tracing forward.
    const bool limited = endTime != FLT_MAX;
    while (count < maxPoints) {
        VTParticleState next = state;
        if (!method->Step(context, backward, state, &next)) return -1;
        // The step that passes endTime is dropped, so end is the last stored point at or before
        // endTime.
        if (limited && !backward && next.time > endTime) break;
        const bool moved = !(next.position == state.position);
        state = next;
        // A zero-length step would repeat the same point forever. It is marked with status 3 and
        // is not stored again.
        if (!moved) {
            state.status = 3;
            break;
        }
        if (!store(state)) return -1;
        // Any nonzero status from the method ends the trace after storing that point. For example,
        // with maxPoints 3 and no status, the start point plus two steps are stored and 3 is
        // returned.
        if (state.status != 0) {
            if (state.status == 1 && exitElement) *exitElement = state.element;
            break;
        }
    }
    *end = state;
    if (transformed) end->position.Transform(matrix);
    return count;
}
