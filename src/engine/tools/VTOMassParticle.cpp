// The massed particle: a sphere dragged by the fluid and pulled by gravity
// less buoyancy, integrated forward with a fixed time step that is cut short
// where the particle reaches a face of its element.
#include <cfloat>
#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOElementQueries.h"
#include "VTOParticleTraceMethod.h"
#include "VTOProperties.h"

namespace {

const float kPi = 3.1415927f;

// True only for values that are positive and at most 2.99e38. NaN fails both comparisons, so it
// counts as out of range.
bool InRange(float value) { return value > 0.0f && value <= 2.99e38f; }

bool IsFiniteVector(const VTVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Defaults are a time step of 0.01, particle density 1, radius 0.1 and gravity along -z.
// ComputeDerived has to run here so that volume, cross-section and mass match the radius before
// IsValid reads them.
VTMassParticle::VTMassParticle()
    : VTBasicParticle(2),
      m_fTimeStep(0.01f),
      m_fParticleDensity(1.0f),
      m_fParticleRadius(0.1f),
      m_gravity(0.0f, 0.0f, -9.81f) {
    SetClassTag("VTMassParticle");
    ComputeDerived();
}

// Cross-section is pi r², and volume is pi r³ / 0.75, which equals 4/3 pi r³. Mass is volume times
// particle density. With radius 0.1 and density 1 this gives a cross-section of 0.0314, a volume
// of 0.00419 and a mass of 0.00419. Any change to radius or density must be followed by this call,
// as ApplyPropertyGroup does.
void VTMassParticle::ComputeDerived() {
    m_fCrossSection = m_fParticleRadius * m_fParticleRadius * kPi;
    m_fVolume = m_fCrossSection * m_fParticleRadius / 0.75f;
    m_fMass = m_fVolume * m_fParticleDensity;
}

// Adds only the fluid results whose ID is 0 or more, density before viscosity, so the count
// returned is 0, 1 or 2.
int VTMassParticle::GetUsedScalarResults(VTResultIDArray& out) const {
    out.Free();
    if (m_fluidDensityResult.resultID >= 0) out.Add(m_fluidDensityResult);
    if (m_fluidViscosityResult.resultID >= 0) out.Add(m_fluidViscosityResult);
    return out.GetNumItems();
}

// After the base preparation, stores per-node density and viscosity arrays in the context, sized
// to its coordinate count. Step will not run without both arrays, so a missing one makes this
// return false.
bool VTMassParticle::Prepare(const VTPart* part, const VTParticleState& start, VTParticleTraceContext* context) {
    if (!VTParticleTraceMethod::Prepare(part, start, context)) return false;
    const int numNodes = context->coordinates->GetNumItems();
    context->fluidDensities = NodeScalars(part, m_fluidDensityResult, numNodes);
    context->fluidViscosities = NodeScalars(part, m_fluidViscosityResult, numNodes);
    return context->fluidDensities && context->fluidViscosities;
}

// Requires every size to be positive and in range, both fluid results to be set and every gravity
// component to be defined. Step checks this on each call, so a bad property makes every step fail.
bool VTMassParticle::IsValid() const {
    return InRange(m_fTimeStep) && InRange(m_fParticleRadius) && InRange(m_fVolume) && InRange(m_fCrossSection) &&
           InRange(m_fMass) && m_fluidDensityResult.resultID >= 0 && m_fluidViscosityResult.resultID >= 0 &&
           !VTValueRules::IsUndefined(m_gravity.x) && !VTValueRules::IsUndefined(m_gravity.y) &&
           !VTValueRules::IsUndefined(m_gravity.z);
}

// Weight less buoyancy: gravity times (particle density − fluid density) times volume. A fluid
// denser than the particle reverses the sign, so the particle rises.
VTVector VTMassParticle::GravityForce(float fluidDensity) const {
    return m_gravity * ((m_fParticleDensity - fluidDensity) * m_fVolume);
}

// Below Re 0.5 the coefficient is 24/Re; above that it is a piecewise fit in x = log10(Re). For
// example, Re = 100 gives x = 2, an exponent of 0.45 − 1.8 + 1.4 = 0.05, and a coefficient of
// about 1.12. Past x = 6.3 the value stays at 10^-0.7, about 0.2.
float VTMassParticle::DragCoefficient(float reynolds) const {
    if (reynolds < 0.5f) return 24.0f / reynolds;
    const double x = std::log10(double(reynolds));
    if (x < 4.0) return float(std::pow(10.0, 0.1125 * x * x - 0.9 * x + 1.4));
    if (x < 5.5) return float(std::pow(10.0, -(0.1 * x * x + x - 2.8)));
    if (x < 6.3) return float(std::pow(10.0, 0.375 * x - 3.0625));
    return float(std::pow(10.0, -0.7));
}

// Drag acts along the relative velocity w = fluid velocity − particle velocity. Its size is Cd · ½
// · fluid density · cross-section · |w|², written here as w scaled by Cd · ½ · ρ · A · |w|.
VTVector VTMassParticle::DragForce(const VTParticleState& state, const VTVector& u, float fluidDensity,
                                   float viscosity) const {
    const VTVector w = u - state.velocity;
    const float c = w.GetLength();
    // Moving with the fluid: no drag (24 / Re would be infinite).
    if (c == 0.0f) return VTVector(0.0f, 0.0f, 0.0f);
    // Re = |w| · ρ · 2r / μ. For example, |w| = 1, ρ = 1000, r = 0.1 and μ = 0.001 give Re = 2e5.
    // The negated test below also sends a NaN Re to the Stokes branch.
    const float reynolds = c * fluidDensity * 2.0f * m_fParticleRadius / viscosity;
    // Below 0.5 the coefficient is 24 / Re: Stokes drag, written without the
    // division by the speed so that a vanishing Re stays finite.
    if (!(reynolds >= 0.5f)) return w * (6.0f * m_fCrossSection * viscosity / m_fParticleRadius);
    return w * (DragCoefficient(reynolds) * 0.5f * fluidDensity * m_fCrossSection * c);
}

// Takes one explicit Euler step. It interpolates fluid velocity, density and viscosity at the
// particle, applies drag and buoyant gravity for one time step, and keeps the full step if the new
// position lies in the start element. Otherwise it shortens the step to the point where the
// particle meets the exit face.
bool VTMassParticle::Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
                          VTParticleState* out) {
    if (!out || !IsValid()) return false;
    *out = in;
    // Massed particles are traced forward only.
    if (backward) {
        out->status = 3;
        return true;
    }
    // Cleared here, so every step that ends the particle after this point reports no face.
    out->face = -1;
    if (!context.IsComplete() || !context.fluidDensities || !context.fluidViscosities) return false;
    VTVector u(0.0f, 0.0f, 0.0f);
    float density = 0.0f, viscosity = 0.0f;
    if (!Interpolate(context, in, nullptr, context.traceVectors, nullptr, &u) ||
        !Interpolate(context, in, context.fluidDensities, nullptr, &density, nullptr) ||
        !Interpolate(context, in, context.fluidViscosities, nullptr, &viscosity, nullptr))
        return false;

    const float dt = m_fTimeStep;
    const VTVector force = GravityForce(density) + DragForce(in, u, density, viscosity);
    // New velocity = old velocity + F·dt/m. With the default mass of about 0.00419 and dt 0.01, a
    // force of 1 changes the velocity by about 2.39.
    VTVector velocity = in.velocity + force * (dt / m_fMass);
    out->velocity = velocity;
    // A force or velocity that is not finite (fluid data or start velocity
    // out of range) ends the particle.
    if (!IsFiniteVector(force) || !IsFiniteVector(velocity) || VTValueRules::IsUndefined(std::fabs(velocity.x)) ||
        VTValueRules::IsUndefined(std::fabs(velocity.y)) || VTValueRules::IsUndefined(std::fabs(velocity.z))) {
        out->status = 3;
        return true;
    }
    // A zero velocity has no direction to search elements along, so the particle ends here.
    if (velocity.x == 0.0f && velocity.y == 0.0f && velocity.z == 0.0f) {
        out->status = 3;
        return true;
    }
    const float speed = velocity.GetLength();
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        out->status = 3;
        return true;
    }
    // This unit direction is what StartElement and FindExitFace search along.
    const VTVector direction = velocity / speed;
    int element = -1, face = -1;
    // If no element holds the particle for this direction, the particle ends with status 4.
    if (!StartElement(context, in, direction, &element, &face)) {
        out->status = 4;
        return true;
    }
    // This is the full-step position, kept only if it still lies inside the start element.
    VTVector position = in.position + velocity * dt;
    int newFace = -1;
    float increment = dt;
    if (element < 0 || element >= context.elements->GetNumElements() ||
        !context.elements->ElementNodesIn(element, context.coordinates->GetNumItems()) ||
        !context.elements->IsPointInElement(element, position, *context.coordinates, &newFace)) {
        // Restarts from the old point; FindExitFace moves position along direction to a face of
        // the element and reports that face.
        position = in.position;
        newFace = face;
        if (!FindExitFace(context, element, direction, &position, &newFace)) {
            out->status = 4;
            return true;
        }
        // The shortened time is distance over the new speed: a distance of 0.005 at speed 2 takes
        // 0.0025 instead of dt 0.01. The velocity is then recomputed for that shorter time.
        increment = (position - in.position).GetLength() / speed;
        out->velocity = in.velocity + force * (increment / m_fMass);
    }
    out->position = position;
    out->element = element;
    out->face = newFace;
    out->status = 0;
    // Time advances only by the part of the step actually used.
    out->time = in.time + increment;
    FinishStep(context, out);
    return true;
}

// CopyFrom also copies the derived sizes, so the clone needs no ComputeDerived call.
VTParticleTraceMethod* VTMassParticle::Clone() const {
    VTMassParticle* copy = VTNew<VTMassParticle>();
    if (copy) copy->CopyFrom(*this);
    return copy;
}

void VTMassParticle::CopyFrom(const VTParticleTraceMethod& other) {
    VTBasicParticle::CopyFrom(other);
    // When other is not a massed particle, only the base fields are copied.
    const VTMassParticle* mass = dynamic_cast<const VTMassParticle*>(&other);
    if (!mass) return;
    m_fTimeStep = mass->m_fTimeStep;
    m_fParticleDensity = mass->m_fParticleDensity;
    m_fParticleRadius = mass->m_fParticleRadius;
    m_fVolume = mass->m_fVolume;
    m_fCrossSection = mass->m_fCrossSection;
    m_fMass = mass->m_fMass;
    m_fluidDensityResult = mass->m_fluidDensityResult;
    m_fluidViscosityResult = mass->m_fluidViscosityResult;
    m_gravity = mass->m_gravity;
}

// Also compares the derived sizes, so two particles with equal inputs compare equal only if both
// have had ComputeDerived run.
bool VTMassParticle::IsEqual(const VTParticleTraceMethod& other) const {
    const VTMassParticle* mass = dynamic_cast<const VTMassParticle*>(&other);
    return mass && VTBasicParticle::IsEqual(other) && m_fTimeStep == mass->m_fTimeStep &&
           m_fParticleDensity == mass->m_fParticleDensity && m_fParticleRadius == mass->m_fParticleRadius &&
           m_fVolume == mass->m_fVolume && m_fCrossSection == mass->m_fCrossSection && m_fMass == mass->m_fMass &&
           m_fluidDensityResult == mass->m_fluidDensityResult &&
           m_fluidViscosityResult == mass->m_fluidViscosityResult && m_gravity == mass->m_gravity;
}

// Applies base properties first, then this class's IDs in group order, so a later duplicate wins.
// Unknown IDs are ignored. The method returns true even for out-of-range values; IsValid rejects
// those when stepping.
bool VTMassParticle::ApplyPropertyGroup(const VTPropertyGroup& group) {
    VTBasicParticle::ApplyPropertyGroup(group);
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PF_TM_M_TIME_STEP: m_fTimeStep = value->GetFloat(); break;
            case VT_PF_TM_M_PARTICLE_DENSITY: m_fParticleDensity = value->GetFloat(); break;
            case VT_PF_TM_M_PARTICLE_RADIUS: m_fParticleRadius = value->GetFloat(); break;
            case VT_PR_TM_M_FLUID_DENS_RES_ID: m_fluidDensityResult = value->GetResultID(); break;
            case VT_PR_TM_M_FLUID_VISC_RES_ID: m_fluidViscosityResult = value->GetResultID(); break;
            case VT_PV_TM_M_GRAVITY: m_gravity = value->GetVector(); break;
            default: break;
        }
    }
    ComputeDerived();
    return true;
}

// Stops at the first setter that fails, leaving later values unset, and returns false.
bool VTMassParticle::GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const {
    return VTBasicParticle::GetPropertyGroup(group, userID0, userID1) &&
           group.SetFloat(VT_PF_TM_M_TIME_STEP, m_fTimeStep) &&
           group.SetFloat(VT_PF_TM_M_PARTICLE_DENSITY, m_fParticleDensity) &&
           group.SetFloat(VT_PF_TM_M_PARTICLE_RADIUS, m_fParticleRadius) &&
           group.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, m_fluidDensityResult) &&
           group.SetResultID(VT_PR_TM_M_FLUID_VISC_RES_ID, m_fluidViscosityResult) &&
           group.SetVector(VT_PV_TM_M_GRAVITY, m_gravity);
}
