// The integration methods on small blocks of hexahedra: where a step goes
// from inside an element, from a face, an edge and a boundary, the element
// step's length, the massed particle's forces and steps, and the methods'
// property groups.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "../data/ElementModels.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataFEMElements.h"
#include "VTODisplayNodes.h"
#include "VTOElementQueries.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOParticleTraceMethod.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace particlemethodstest {

// A block of nx x ny x nz unit cells (optionally scaled), a uniform
// velocity at every node and the context the methods step in.
class Block {
public:
    Block(int nx, int ny, int nz, const VTVector& velocity, float scale = 1.0f) : part(0) {
        elements = new VTDataFEMElements();
        nodes = new VTNodes();
        VTRefCountClass::AddRef(elements);
        VTRefCountClass::AddRef(nodes);
        elementmodels::HexBlock(nx, ny, nz, elements, nodes);
        for (int i = 0; i < nodes->GetNumNodes(); ++i) (*nodes->GetCoordinates())[i] *= scale;
        EXPECT_TRUE(elements->ComputeNeighbourInformation());
        display.SetNodes(nodes);
        SetVelocity(velocity);
        context.part = &part;
        context.elements = elements;
        context.nodes = &display;
        context.coordinates = nodes->GetCoordinates();
        context.traceVectors = &velocities;
    }
    ~Block() {
        display.SetNodes(nullptr);
        VTRefCountClass::Release(elements);
        VTRefCountClass::Release(nodes);
    }
    void SetVelocity(const VTVector& v) {
        velocities.Free();
        for (int i = 0; i < nodes->GetNumNodes(); ++i) velocities.Set(i, v);
    }
    // The face of the element whose centroid is the point.
    int FaceAt(int element, const VTVector& centre) const {
        for (int f = 0; f < elements->GetNumElementFaces(element); ++f) {
            VTVector c;
            elements->GetElementSurfaceCentroid(element, VTubyte(f), *nodes->GetCoordinates(), &c, nullptr);
            if ((c - centre).GetLength() < 1e-5f) return f;
        }
        ADD_FAILURE() << "no face at the point";
        return -1;
    }
    VTParticleState State(const VTVector& position, int element, int face = -1) const {
        VTParticleState s;
        s.position = position;
        s.time = 0.0f;
        s.SetLocation(0, element, face);
        return s;
    }

    VTPart part;
    VTDataFEMElements* elements;
    VTNodes* nodes;
    VTDisplayNodes display;
    VTVectorArray velocities;
    VTParticleTraceContext context;
};

// The two massless methods share every geometric rule.
class MasslessMethods : public ::testing::TestWithParam<int> {
protected:
    VTBasicParticle* Make() {
        if (GetParam() == 0) return &basic;
        return &step;
    }
    VTBasicParticle basic;
    VTElementStepParticle step;
};

TEST_P(MasslessMethods, ZeroVelocityStopsAtTheStart) {
    Block block(1, 1, 1, VTVector(0.0f, 0.0f, 0.0f));
    const VTParticleState in = block.State(VTVector(0.5f, 0.5f, 0.5f), 0);
    VTParticleState out;
    ASSERT_TRUE(Make()->Step(block.context, false, in, &out));
    EXPECT_EQ(out.status, 3);
    EXPECT_EQ(out.position, in.position);
    EXPECT_EQ(out.element, 0);
}

// Three cells along x; the particle sits inside the face x = 1 between
// cells 0 and 1 (the face of cell 0).
TEST_P(MasslessMethods, FromInsideAFaceIntoItsElementOnIntoTheNeighbourOrEndsAtTheBoundary) {
    struct Row {
        float vx;
        float x;              // where on the x axis the particle sits
        int startElement;     // the element whose face it is on
        int expectStatus[2];  // basic, element step
        float minX, maxX;     // the range the new position lies in
    };
    const Row rows[] = {
        // Into its element (-x from the face x = 1 of cell 0): stays in 0,
        // the basic method crossing it to the boundary x = 0.
        {-1.0f, 1.0f, 0, {1, 0}, 0.0f, 1.0f},
        // Outward (+x): continues in the neighbour, cell 1.
        {1.0f, 1.0f, 0, {0, 0}, 1.0f, 2.0f},
        // At the boundary face x = 0 of cell 0, moving out: no way on.
        {-1.0f, 0.0f, 0, {4, 4}, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.vx);
        SCOPED_TRACE(row.x);
        Block block(3, 1, 1, VTVector(row.vx, 0.0f, 0.0f));
        const VTVector at(row.x, 0.4f, 0.6f);
        const int face = block.FaceAt(row.startElement, VTVector(row.x, 0.5f, 0.5f));
        const VTParticleState in = block.State(at, row.startElement, face);
        VTParticleState out;
        ASSERT_TRUE(Make()->Step(block.context, false, in, &out));
        const int status = row.expectStatus[GetParam()];
        EXPECT_EQ(out.status, status);
        EXPECT_GE(out.position.x, row.minX - 1e-5f);
        EXPECT_LE(out.position.x, row.maxX + 1e-5f);
        if (status == 4) {
            EXPECT_EQ(out.position, in.position);
            continue;
        }
        EXPECT_NE(out.position, in.position);
        // The element the particle moved through holds the path's midpoint.
        const float mid = 0.5f * (in.position.x + out.position.x);
        const int through = mid < 1.0f ? 0 : 1;
        EXPECT_EQ(through, row.vx < 0.0f ? 0 : 1);
        EXPECT_FLOAT_EQ(out.position.y, 0.4f);
        EXPECT_FLOAT_EQ(out.position.z, 0.6f);
    }
}

TEST_P(MasslessMethods, ShellsAndBeamsHaveNoExitFace) {
    struct Row {
        int type;
        std::vector<int> nodes;
    };
    const Row rows[] = {{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_SHELL, {0, 1, 2, 3}}, {VT_ELEMENT_BEAM, {0, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        Block block(1, 1, 1, VTVector(1.0f, 0.0f, 0.0f));
        elementmodels::Fill(block.elements, {{row.type, row.nodes}});
        block.elements->ComputeNeighbourInformation();
        VTParticleState out;
        ASSERT_TRUE(Make()->Step(block.context, false, block.State(VTVector(0.5f, 0.0f, 0.0f), 0), &out));
        EXPECT_EQ(out.status, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(BasicAndElementStep, MasslessMethods, ::testing::Values(0, 1));

// A 2 x 2 x 1 block: the edge x = 1, y = 1 is shared by all four cells.
TEST(ParticleFaceCrossing, OnAnEdgeTheSharingElementFurthestAheadWins) {
    Block block(2, 2, 1, VTVector(1.0f, 1.0f, 0.0f));
    const int face = block.FaceAt(0, VTVector(1.0f, 0.5f, 0.5f));
    const VTParticleState in = block.State(VTVector(1.0f, 1.0f, 0.5f), 0, face);
    struct Row {
        VTVector direction;
        int element;  // cell i + 2 j
    };
    const Row rows[] = {{VTVector(1, 1, 0), 3}, {VTVector(-1, 1, 0), 2}, {VTVector(1, -1, 0), 1}, {VTVector(-1, -1, 0), 0}};
    for (const Row& row : rows) {
        int element = -1, exitFace = -1;
        VTBasicParticle::ResolveFaceCrossing(block.context, in, row.direction.GetNormalized(), &element, &exitFace);
        EXPECT_EQ(element, row.element);
        ASSERT_GE(exitFace, 0);
        // The face returned holds the edge.
        VTIntArray faceNodes;
        ASSERT_TRUE(block.elements->GetElementSurface(element, VTubyte(exitFace), &faceNodes));
        int onEdge = 0;
        for (int i = 0; i < faceNodes.GetNumItems(); ++i) {
            const VTVector& p = (*block.nodes->GetCoordinates())[faceNodes[i]];
            onEdge += p.x == 1.0f && p.y == 1.0f;
        }
        EXPECT_EQ(onEdge, 2);
    }
    // A whole step from the edge moves into cell 3 and leaves it.
    VTBasicParticle method;
    VTParticleState out;
    ASSERT_TRUE(method.Step(block.context, false, in, &out));
    EXPECT_EQ(out.status, 1);
    EXPECT_NEAR(out.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(out.position.y, 2.0f, 1e-5f);
}

TEST(ElementStepParticle, StepsAreTheDiagonalOverTheStepCount) {
    // Cubes of diagonal 1.0; the particle in the third, away from the origin.
    const float edge = 1.0f / std::sqrt(3.0f);
    Block block(3, 1, 1, VTVector(0.0f, 0.0f, 3.0f), edge);
    VTElementStepParticle method;
    method.SetInterpolationNorm(2);
    VTParticleState in = block.State(VTVector(2.5f * edge, 0.5f * edge, 0.1f * edge), 2);
    VTParticleState out;
    ASSERT_TRUE(method.Step(block.context, false, in, &out));
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR((out.position - in.position).GetLength(), 0.05f, 1e-6f);
    EXPECT_NEAR(out.time - in.time, 0.05f / 3.0f, 1e-6f);

    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
    group.SetInt(VT_PI_TM_E_NUM_POINTS_IN_ELT, 10);
    ASSERT_TRUE(method.ApplyPropertyGroup(group));
    EXPECT_EQ(method.GetStepsPerElement(), 10);
    EXPECT_EQ(method.GetInterpolationNorm(), 2);
    ASSERT_TRUE(method.Step(block.context, false, in, &out));
    EXPECT_NEAR((out.position - in.position).GetLength(), 0.1f, 1e-6f);

    // Steps across the whole element: the last one ends on its face.
    int steps = 0;
    VTParticleState state = in;
    while (state.status == 0 && steps < 100) {
        ASSERT_TRUE(method.Step(block.context, false, state, &out));
        state = out;
        ++steps;
    }
    EXPECT_EQ(state.status, 1);
    EXPECT_NEAR(state.position.z, edge, 1e-5f);
    EXPECT_EQ(steps, 6);  // 0.9 of the edge (0.52) in steps of 0.1
}

TEST(ElementStepParticle, AStepCountBelowOneMakesNoStep) {
    Block block(1, 1, 1, VTVector(1.0f, 0.0f, 0.0f));
    VTElementStepParticle method;
    method.SetStepsPerElement(0);
    VTParticleState out;
    ASSERT_TRUE(method.Step(block.context, false, block.State(VTVector(0.5f, 0.5f, 0.5f), 0), &out));
    EXPECT_EQ(out.status, 4);
}

TEST(BasicParticle, IncompleteContextsAndBadElementsFail) {
    Block block(1, 1, 1, VTVector(1.0f, 0.0f, 0.0f));
    VTBasicParticle method;
    VTParticleState out;
    EXPECT_FALSE(method.Step(VTParticleTraceContext(), false, block.State(VTVector(0.5f, 0.5f, 0.5f), 0), &out));
    EXPECT_FALSE(method.Step(block.context, false, block.State(VTVector(0.5f, 0.5f, 0.5f), 5), &out));
    // A trace vector array shorter than the nodes is not read.
    block.velocities.Resize(3, -1, true);
    EXPECT_FALSE(method.Step(block.context, false, block.State(VTVector(0.5f, 0.5f, 0.5f), 0), &out));
    EXPECT_EQ(method.GetScalar(block.context, block.State(VTVector(0.5f, 0.5f, 0.5f), 0)), FLT_MAX);
}

// ---------------------------------------------------------------------------
// Massed particle

// A massed particle with fluid results named and the fluid's density and
// viscosity at every node.
class MassParticleTest : public ::testing::Test {
protected:
    MassParticleTest() : block(1, 1, 1, VTVector(1.0f, 0.0f, 0.0f)) {
        VTPropertyGroupAPI group;
        group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
        group.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, VTResultID(5, 0));
        group.SetResultID(VT_PR_TM_M_FLUID_VISC_RES_ID, VTResultID(6, 0));
        group.SetFloat(VT_PF_TM_M_TIME_STEP, 0.5f);
        // Without gravity unless a test sets it.
        group.SetVector(VT_PV_TM_M_GRAVITY, VTVector(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(method.ApplyPropertyGroup(group));
        SetFluid(1.0f, 1e-3f);
        block.context.fluidDensities = &densities;
        block.context.fluidViscosities = &viscosities;
    }
    void SetFluid(float density, float viscosity) {
        densities.Free();
        viscosities.Free();
        for (int i = 0; i < block.nodes->GetNumNodes(); ++i) {
            densities.Set(i, density);
            viscosities.Set(i, viscosity);
        }
    }
    VTParticleState Moving(const VTVector& position, const VTVector& velocity) const {
        VTParticleState s = block.State(position, 0);
        s.velocity = velocity;
        return s;
    }

    Block block;
    VTMassParticle method;
    VTFloatArray densities, viscosities;
};

TEST(MassParticle, InitialValuesAndDerivedSizes) {
    VTMassParticle method;
    EXPECT_EQ(method.GetMethodType(), 2);
    EXPECT_FALSE(method.IsValid()) << "no fluid results";
    Block block(1, 1, 1, VTVector(1.0f, 0.0f, 0.0f));
    VTParticleState out;
    EXPECT_FALSE(method.Step(block.context, false, block.State(VTVector(0.5f, 0.5f, 0.5f), 0), &out));
    EXPECT_NEAR(method.GetVolume(), 0.0041888f, 1e-7f);
    EXPECT_NEAR(method.GetCrossSection(), 0.0314159f, 1e-7f);

    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
    group.SetFloat(VT_PF_TM_M_PARTICLE_RADIUS, 0.2f);
    ASSERT_TRUE(method.ApplyPropertyGroup(group));
    EXPECT_NEAR(method.GetCrossSection(), 0.1256637f, 1e-7f);
    EXPECT_NEAR(method.GetVolume(), 0.0335103f, 1e-7f);
    EXPECT_NEAR(method.GetMass(), 0.0335103f, 1e-7f);
}

TEST(MassParticle, ForcesAndDragCoefficients) {
    VTMassParticle method;
    const VTVector gravity = method.GravityForce(method.GetParticleDensity());
    EXPECT_EQ(gravity, VTVector(0.0f, 0.0f, 0.0f));
    EXPECT_LT(method.GravityForce(0.0f).z, 0.0f);
    EXPECT_GT(method.GravityForce(2.0f).z, 0.0f) << "buoyancy wins";

    struct Row {
        float reynolds;
        float coefficient;
    };
    const Row rows[] = {{0.4f, 60.0f}, {1e7f, std::pow(10.0f, -0.7f)}, {1.0f, std::pow(10.0f, 1.4f)},
                        {1e5f, std::pow(10.0f, -(0.1f * 25.0f + 5.0f - 2.8f))}, {1e6f, std::pow(10.0f, 0.375f * 6.0f - 3.0625f)}};
    for (const Row& row : rows) EXPECT_NEAR(method.DragCoefficient(row.reynolds), row.coefficient, row.coefficient * 1e-5f);
}

TEST(MassParticle, MovingWithTheFluidFeelsNoDrag) {
    VTMassParticle method;
    VTParticleState state;
    state.velocity = VTVector(1.0f, 2.0f, 3.0f);
    struct Row {
        float density, viscosity;
    };
    // Relative speed 0 gives Re = 0; also with a fluid without density or
    // viscosity.
    const Row rows[] = {{1.0f, 1e-3f}, {0.0f, 1e-3f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const Row& row : rows) {
        const VTVector drag = method.DragForce(state, state.velocity, row.density, row.viscosity);
        EXPECT_EQ(drag, VTVector(0.0f, 0.0f, 0.0f));
    }
    // Slow relative motion: Stokes drag 6 pi mu r w.
    state.velocity = VTVector(0.0f, 0.0f, 0.0f);
    const VTVector drag = method.DragForce(state, VTVector(1e-3f, 0.0f, 0.0f), 1.0f, 1.0f);
    EXPECT_NEAR(drag.x, 6.0f * 3.1415927f * 1.0f * 0.1f * 1e-3f, 1e-9f);
}

TEST_F(MassParticleTest, AStepLeavingTheElementEndsOnItsFaceEarly) {
    // Moving with the fluid: no force, straight on.
    VTParticleState out;
    const VTParticleState in = Moving(VTVector(0.9f, 0.5f, 0.5f), VTVector(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, false, in, &out));
    EXPECT_EQ(out.status, 1) << "left the one-element part";
    EXPECT_NEAR(out.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.time - in.time, 0.1f, 1e-6f);
    EXPECT_LT(out.time - in.time, method.GetTimeStep());
    EXPECT_EQ(out.velocity, VTVector(1.0f, 0.0f, 0.0f));

    // Inside, a whole time step.
    const VTParticleState slow = Moving(VTVector(0.2f, 0.5f, 0.5f), VTVector(1.0f, 0.0f, 0.0f));
    block.SetVelocity(VTVector(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, false, Moving(VTVector(0.2f, 0.5f, 0.5f), VTVector(1.0f, 0.0f, 0.0f)), &out));
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.position.x, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(out.time - slow.time, 0.5f);
}

TEST_F(MassParticleTest, BackwardStopsAtOnce) {
    VTParticleState out;
    const VTParticleState in = Moving(VTVector(0.5f, 0.5f, 0.5f), VTVector(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, true, in, &out));
    EXPECT_EQ(out.status, 3);
    EXPECT_EQ(out.position, in.position);
}

TEST_F(MassParticleTest, ForcesOrVelocitiesThatAreNotFiniteStopTheParticle) {
    VTParticleState out;
    // The fluid at rest and the particle too, without gravity: no force.
    block.SetVelocity(VTVector(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, false, Moving(VTVector(0.5f, 0.5f, 0.5f), VTVector(0, 0, 0)), &out));
    EXPECT_EQ(out.status, 3);
    EXPECT_TRUE(std::isfinite(out.velocity.x) && std::isfinite(out.velocity.z));
    // A fluid far too fast for floats: the drag overflows.
    block.SetVelocity(VTVector(1e30f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, false, Moving(VTVector(0.5f, 0.5f, 0.5f), VTVector(0, 0, 0)), &out));
    EXPECT_EQ(out.status, 3);
    EXPECT_EQ(out.position, VTVector(0.5f, 0.5f, 0.5f));
    // An undefined start velocity.
    block.SetVelocity(VTVector(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(method.Step(block.context, false, Moving(VTVector(0.5f, 0.5f, 0.5f), VTUndefinedVector), &out));
    EXPECT_EQ(out.status, 3);
}

TEST_F(MassParticleTest, MissingFluidValuesFail) {
    VTParticleState out;
    block.context.fluidViscosities = nullptr;
    EXPECT_FALSE(method.Step(block.context, false, Moving(VTVector(0.5f, 0.5f, 0.5f), VTVector(1, 0, 0)), &out));
}

// ---------------------------------------------------------------------------
// Groups, copies and comparisons of the three methods

TEST(ParticleMethodGroups, RoundTripCloneAndCompare) {
    VTBasicParticle basic;
    VTElementStepParticle step;
    VTMassParticle mass;
    VTPropertyGroupAPI settings;
    settings.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
    settings.SetInt(VT_PI_TM_B_INTERPOL_NORM, 2);
    settings.SetBool(VT_PB_TM_B_INTERPOL_ONLY_SURF_VERT, false);
    settings.SetInt(VT_PI_TM_E_NUM_POINTS_IN_ELT, 7);
    settings.SetFloat(VT_PF_TM_M_TIME_STEP, 0.25f);
    settings.SetFloat(VT_PF_TM_M_PARTICLE_DENSITY, 3.0f);
    settings.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, VTResultID(8, 1));
    settings.SetVector(VT_PV_TM_M_GRAVITY, VTVector(1.0f, 0.0f, 0.0f));
    VTParticleTraceMethod* methods[] = {&basic, &step, &mass};
    for (VTParticleTraceMethod* method : methods) {
        SCOPED_TRACE(method->GetMethodType());
        ASSERT_TRUE(method->ApplyPropertyGroup(settings));
        VTPropertyGroupAPI written;
        ASSERT_TRUE(method->GetPropertyGroup(written, 4, 9));
        EXPECT_EQ(written.GetClassType(), VT_CT_PARTICLE_TRACE_METHOD);
        EXPECT_EQ(written.GetUserID(0), 4);
        EXPECT_EQ(written.GetUserID(1), 9);
        EXPECT_EQ(written.GetUserID(2), method->GetMethodType());
        VTParticleTraceMethod* clone = method->Clone();
        ASSERT_NE(clone, nullptr);
        VTRefCountClass::AddRef(clone);
        EXPECT_TRUE(clone->IsEqual(*method));
        EXPECT_EQ(clone->GetMethodType(), method->GetMethodType());
        VTBasicParticle fresh;
        EXPECT_FALSE(fresh.IsEqual(*method));
        // A fresh method of the class given the written group equals it.
        VTParticleTraceMethod* other = method->Clone();
        VTRefCountClass::AddRef(other);
        VTBasicParticle defaults;
        other->CopyFrom(defaults);
        EXPECT_FALSE(other->IsEqual(*method));
        ASSERT_TRUE(other->ApplyPropertyGroup(written));
        EXPECT_TRUE(other->IsEqual(*method));
        VTRefCountClass::Release(other);
        VTRefCountClass::Release(clone);
    }
    EXPECT_EQ(step.GetStepsPerElement(), 7);
    EXPECT_EQ(mass.GetInterpolationNorm(), 2);
    EXPECT_FLOAT_EQ(mass.GetMass(), mass.GetVolume() * 3.0f);

    VTResultIDArray used;
    EXPECT_EQ(basic.GetUsedScalarResults(used), 0);
    EXPECT_EQ(mass.GetUsedScalarResults(used), 1);
    EXPECT_EQ(used.Get(0), VTResultID(8, 1));
    EXPECT_EQ(mass.GetUsedVectorResults(used), 0);
}

}  // namespace particlemethodstest
