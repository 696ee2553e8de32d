// Particle tracing through a frame's parts with the engine's integration
// methods: a straight channel, parts that hand the particle back and forth,
// and a point budget far larger than the trace.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ParticleChannels.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"
#include "VTOToolManagers.h"

namespace frameparticlemethodstest {

const VTResultID kVelocity(1, -1);

class FrameParticleMethods : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        VTRefCountClass::AddRef(frameSet);
        frame = new VTFrame();
        frame->SetFrameSet(frameSet);
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        manager = frameSet->GetParticleTraceManager();
        settings = manager->GetSettings(manager->Add(-1, false, false));
        ASSERT_TRUE(settings->SetMethod(GetParam(), manager));
        settings->SetTraceVectorID(kVelocity);
        settings->SetBackward(false);
    }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    // A part of nx unit cells along x from x0, with a uniform velocity.
    VTPart* AddChannel(int nx, float x0, const VTVector& velocity) {
        return particlechannels::AddChannel(frameSet, frame, nx, x0, &velocity, kVelocity);
    }

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTParticleTraceManager* manager = nullptr;
    VTParticleTraceSettings* settings = nullptr;
    VTDisplayParticleTrace trace;
};

TEST_P(FrameParticleMethods, AChannelIsCrossedInDistanceOverSpeed) {
    AddChannel(4, 0.0f, VTVector(2.0f, 0.0f, 0.0f));
    settings->SetStartPosition(VTVector(0.25f, 0.5f, 0.4f));
    ASSERT_TRUE(frame->ComputeParticleTrace(*settings, nullptr, &trace));
    const int n = trace.GetNumPoints();
    ASSERT_GE(n, 5) << "at least one point per element";
    EXPECT_NEAR(trace.GetPoint(n - 1).x, 4.0f, 1e-5f);
    EXPECT_NEAR((*trace.GetTimes())[n - 1], 3.75f / 2.0f, 1e-5f);
    for (int i = 0; i < n; ++i) {
        const VTVector p = trace.GetPoint(i);
        EXPECT_TRUE(p.x >= 0.25f - 1e-6f && p.x <= 4.0f + 1e-5f && p.y == 0.5f && p.z == 0.4f) << i;
        if (i > 0) {
            EXPECT_GT((*trace.GetTimes())[i], (*trace.GetTimes())[i - 1]) << i;
        }
    }
    int status = -1;
    trace.FreeArrays();
    ASSERT_TRUE(frame->TraceParticle(*settings, &trace, 0, 0, -1, false, &status));
    EXPECT_EQ(status, 2) << "nothing beyond the outlet";
}

TEST_P(FrameParticleMethods, AHugePointBudgetCostsOnlyThePointsTraced) {
    AddChannel(2, 0.0f, VTVector(1.0f, 0.0f, 0.0f));
    settings->SetStartPosition(VTVector(0.5f, 0.5f, 0.5f));
    settings->SetMaxNumPoints(2000000000);
    frameSet->GetErrorCode(true);
    ASSERT_TRUE(frame->ComputeParticleTrace(*settings, nullptr, &trace));
    EXPECT_EQ(frameSet->GetErrorCode(true), 0);
    EXPECT_NEAR(trace.GetPoint(trace.GetNumPoints() - 1).x, 2.0f, 1e-5f);
    EXPECT_LT(trace.GetNumPoints(), 100);
    settings->SetMaxNumPoints(INT_MAX);
    ASSERT_TRUE(frame->ComputeParticleTrace(*settings, nullptr, &trace));
}

// Two parts over the same cell with opposite flows: each hands the particle
// to the other at its face. The trace ends well within its budget.
TEST_P(FrameParticleMethods, PartsHandingTheParticleBackAndForthEndIt) {
    AddChannel(1, 0.0f, VTVector(1.0f, 0.0f, 0.0f));
    AddChannel(1, 0.0f, VTVector(-1.0f, 0.0f, 0.0f));
    settings->SetStartPosition(VTVector(0.5f, 0.5f, 0.5f));
    settings->SetMaxNumPoints(100000);
    int status = -1;
    ASSERT_TRUE(frame->TraceParticle(*settings, &trace, 0, 0, -1, false, &status));
    EXPECT_EQ(status, 2);
    EXPECT_LT(trace.GetNumPoints(), 1000);
}

INSTANTIATE_TEST_SUITE_P(BasicAndElementStep, FrameParticleMethods, ::testing::Values(0, 1));

}  // namespace frameparticlemethodstest
