// The integration of a particle through one part: the record that describes
// a particle at one point of its path, what a method needs of the part, and
// the method's base. A method keeps no state between steps; all state
// travels in the particle state and the context.
#pragma once

#include <cfloat>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDataFEMElements;
class VTDisplayNodes;
class VTPart;
class VTParticleTraceSettings;

// One point of a particle path.
struct VTParticleState {
    VTParticleState() { Reset(); }
    void Reset();
    // Start position and the three result references of the settings.
    void SetFromSettings(const VTParticleTraceSettings& settings);
    void SetLocation(int part, int elementIndex, int faceIndex) {
        partIndex = part;
        element = elementIndex;
        face = faceIndex;
    }
    void SetTimeAndStatus(float t, int s) {
        time = t;
        status = s;
    }

    VTVector position;
    float time;
    // 0 running; 1 left the part through a face without neighbour; 2 ended
    // by the tracing loop; 3 stopped; 4 no way on.
    int status;
    VTResultID traceVector;
    VTResultID mapScalar;
    VTResultID mapVector;
    int partIndex;
    int element;
    int face;  // -1 inside the element
    VTVector velocity;
    float scalar;
    VTVector vector;
};

// What a method needs of one part (borrowed references), filled by Prepare.
struct VTParticleTraceContext {
    VTParticleTraceContext() { Reset(); }
    void Reset();
    bool IsComplete() const { return part && elements && nodes && coordinates && traceVectors; }

    const VTPart* part;
    const VTDataFEMElements* elements;
    const VTDisplayNodes* nodes;
    const VTVectorArray* coordinates;
    const VTVectorArray* traceVectors;
    const VTFloatArray* mapScalars;
    const VTVectorArray* mapVectors;
};

// Base of the integration methods (counted).
class VTParticleTraceMethod : public VTRefCountClass {
public:
    explicit VTParticleTraceMethod(int methodType = -1) : m_iMethodType(methodType) {
        SetClassTag("VTParticleTraceMethod");
    }
    int GetMethodType() const { return m_iMethodType; }

    // Fills the context for the part and the start state: the drawn nodes,
    // the elements, the coordinates, the trace vector's per-node values and
    // the mapped ones when present. False when one of the first four is
    // missing.
    virtual bool Prepare(const VTPart* part, const VTParticleState& start, VTParticleTraceContext* context);
    // One step from in to out; false when the context is incomplete. The
    // outcome is out.status.
    virtual bool Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
                      VTParticleState* out) = 0;
    virtual float GetScalar(const VTParticleTraceContext& context, const VTParticleState& state) = 0;
    virtual VTVector GetVector(const VTParticleTraceContext& context, const VTParticleState& state) = 0;
    // Every method of the engine gives the undefined vector.
    virtual VTVector GetAuxVector(const VTParticleTraceContext&, const VTParticleState&) {
        return VTUndefinedVector;
    }
    // A new method of the same class and parameters; null when memory runs out.
    virtual VTParticleTraceMethod* Clone() const = 0;
    // Before the first frame of a trace computation.
    virtual void ResetMethod() {}

protected:
    int m_iMethodType;
};
