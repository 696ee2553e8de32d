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
class VTPropertyGroup;
class VTPropertyGroupAPI;
class VTResultIDArray;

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
// Every value array holds at least one item per node of the coordinates.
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
    // Massed particles only.
    const VTFloatArray* fluidDensities;
    const VTFloatArray* fluidViscosities;
};

// Base of the integration methods (counted). Methods are made by the
// particle-trace manager, shared by reference count between copies of the
// trace settings and configured by property groups of class 124.
class VTParticleTraceMethod : public VTRefCountClass {
public:
    explicit VTParticleTraceMethod(int methodType = -1) : m_iMethodType(methodType) {
        SetClassTag("VTParticleTraceMethod");
    }
    int GetMethodType() const { return m_iMethodType; }

    // Empty out and add the scalar (vector) results the method needs besides
    // those of the trace settings; the count.
    virtual int GetUsedScalarResults(VTResultIDArray& out) const;
    virtual int GetUsedVectorResults(VTResultIDArray& out) const;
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
    virtual void CopyFrom(const VTParticleTraceMethod&) {}
    virtual bool IsEqual(const VTParticleTraceMethod& other) const { return m_iMethodType == other.m_iMethodType; }
    virtual bool ApplyPropertyGroup(const VTPropertyGroup&) { return true; }
    // Class 124: user IDs 0 and 1 as given, user ID 2 the method type.
    virtual bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const;
    // Before the first frame of a trace computation.
    virtual void ResetMethod() {}

protected:
    // The per-node values of a scalar result for the part: the part's own
    // result, else the one its frame's state holds for it; node-averaged for
    // other mappings. Null when missing or shorter than the node count.
    static const VTFloatArray* NodeScalars(const VTPart* part, const VTResultID& id, int numNodes);

    int m_iMethodType;
};

// Moves a massless particle with the interpolated velocity straight to the
// face where it leaves its element, and on into the neighbour.
class VTBasicParticle : public VTParticleTraceMethod {
public:
    VTBasicParticle() : VTBasicParticle(0) { SetClassTag("VTBasicParticle"); }

    bool Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
              VTParticleState* out) override;
    float GetScalar(const VTParticleTraceContext& context, const VTParticleState& state) override;
    VTVector GetVector(const VTParticleTraceContext& context, const VTParticleState& state) override;
    VTParticleTraceMethod* Clone() const override;
    void CopyFrom(const VTParticleTraceMethod& other) override;
    bool IsEqual(const VTParticleTraceMethod& other) const override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const override;
    // Moves the particle from in along the unit direction; out.status 0 when
    // it moved, 4 when there is no way on.
    virtual void Advance(const VTParticleTraceContext& context, const VTVector& direction,
                         const VTParticleState& in, VTParticleState* out);

    // 1 weighs by the inverse squared distance, any other value by the
    // inverse fourth power.
    int GetInterpolationNorm() const { return m_iInterpolationNorm; }
    void SetInterpolationNorm(int norm) { m_iInterpolationNorm = norm; }
    bool GetOnlySurfaceVertices() const { return m_bOnlySurfaceVertices; }
    void SetOnlySurfaceVertices(bool on) { m_bOnlySurfaceVertices = on; }

    // The nodes a state's values are interpolated from: the corners of its
    // face (with onlySurfaceVertices) or all nodes of its element. Their
    // count, 1 to 20, or 0 when the element or its nodes are not usable.
    int GetInterpolationNodes(const VTParticleTraceContext& context, const VTParticleState& state,
                              int nodes[20]) const;
    // The face of the element through which the ray from position along the
    // direction leaves it, the incoming face (in face) excluded; position
    // becomes the exit point. False (face -1) when there is none, and for
    // elements with fewer than three faces.
    static bool FindExitFace(const VTParticleTraceContext& context, int element, const VTVector& direction,
                             VTVector* position, int* face);
    // The element and face to continue from for a particle on a face of its
    // element: inside the face the element itself or, moving outward, the
    // neighbour; on a corner node or an edge the sharing element whose
    // centre lies furthest ahead. Both -1 when nothing fits.
    static void ResolveFaceCrossing(const VTParticleTraceContext& context, const VTParticleState& state,
                                    const VTVector& direction, int* element, int* face);

protected:
    explicit VTBasicParticle(int methodType)
        : VTParticleTraceMethod(methodType), m_iInterpolationNorm(1), m_bOnlySurfaceVertices(true) {}
    // The part of a step after the move: mapped values at the new position
    // and, on a face, the crossing into the neighbour (status 1 at the
    // boundary).
    void FinishStep(const VTParticleTraceContext& context, VTParticleState* out);
    // The values at a state's position; false when the nodes cannot be taken
    // or a value array is too short.
    bool Interpolate(const VTParticleTraceContext& context, const VTParticleState& state, const VTFloatArray* scalars,
                     const VTVectorArray* vectors, float* scalar, VTVector* vector) const;
    static void CrossToNeighbour(const VTParticleTraceContext& context, VTParticleState* out);
    // The element (and the face to exclude) a step from in starts in: the
    // state's element inside it, else the one ResolveFaceCrossing gives;
    // false when that gives none.
    static bool StartElement(const VTParticleTraceContext& context, const VTParticleState& in,
                             const VTVector& direction, int* element, int* face);

    int m_iInterpolationNorm;
    bool m_bOnlySurfaceVertices;
};

// Moves the particle in fixed steps of a fraction of its element's size.
class VTElementStepParticle : public VTBasicParticle {
public:
    VTElementStepParticle() : VTBasicParticle(1), m_iStepsPerElement(20) { SetClassTag("VTElementStepParticle"); }

    VTParticleTraceMethod* Clone() const override;
    void CopyFrom(const VTParticleTraceMethod& other) override;
    bool IsEqual(const VTParticleTraceMethod& other) const override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const override;
    void Advance(const VTParticleTraceContext& context, const VTVector& direction, const VTParticleState& in,
                 VTParticleState* out) override;

    int GetStepsPerElement() const { return m_iStepsPerElement; }
    void SetStepsPerElement(int steps) { m_iStepsPerElement = steps; }

private:
    int m_iStepsPerElement;
};

// A small sphere of given radius and density, dragged by the fluid whose
// velocity is the trace vector and pulled by gravity less buoyancy,
// integrated forward in time with a fixed time step.
class VTMassParticle : public VTBasicParticle {
public:
    VTMassParticle();

    int GetUsedScalarResults(VTResultIDArray& out) const override;
    bool Prepare(const VTPart* part, const VTParticleState& start, VTParticleTraceContext* context) override;
    bool Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
              VTParticleState* out) override;
    VTParticleTraceMethod* Clone() const override;
    void CopyFrom(const VTParticleTraceMethod& other) override;
    bool IsEqual(const VTParticleTraceMethod& other) const override;
    bool ApplyPropertyGroup(const VTPropertyGroup& group) override;
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const override;

    // Parameters in range and both fluid results named.
    virtual bool IsValid() const;
    // The drag of the fluid moving with velocity u relative to the particle.
    virtual VTVector DragForce(const VTParticleState& state, const VTVector& u, float fluidDensity,
                               float viscosity) const;
    virtual float DragCoefficient(float reynolds) const;
    // Weight less buoyancy.
    virtual VTVector GravityForce(float fluidDensity) const;

    float GetTimeStep() const { return m_fTimeStep; }
    float GetParticleDensity() const { return m_fParticleDensity; }
    float GetParticleRadius() const { return m_fParticleRadius; }
    float GetVolume() const { return m_fVolume; }
    float GetCrossSection() const { return m_fCrossSection; }
    float GetMass() const { return m_fMass; }
    const VTResultID& GetFluidDensityResult() const { return m_fluidDensityResult; }
    const VTResultID& GetFluidViscosityResult() const { return m_fluidViscosityResult; }
    const VTVector& GetGravity() const { return m_gravity; }

private:
    // Cross section, volume and mass from the radius and density.
    void ComputeDerived();

    float m_fTimeStep;
    float m_fParticleDensity;
    float m_fParticleRadius;
    float m_fVolume;
    float m_fCrossSection;
    float m_fMass;
    VTResultID m_fluidDensityResult;
    VTResultID m_fluidViscosityResult;
    VTVector m_gravity;
};
