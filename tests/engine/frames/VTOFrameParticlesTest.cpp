// Particle tracing through a frame's parts with a fake integration method:
// part to part, across gaps by extrapolation, backward points first, end
// times, the checked point budget and the frame set's update.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

#include "../data/ElementModels.h"
#include "ParticleChannels.h"
#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOParticleTraceMethod.h"
#include "VTOParticleTraceSettings.h"
#include "VTOToolManagers.h"

namespace {

const int kFakeType = 7;

// Moves the particle along x by a fixed step (time += step); leaving the
// part's box it stops on the box face with status 1.
class FakeMethod : public VTParticleTraceMethod {
public:
    // With the default step of 0.3, a trace from the centre of a unit cube runs 0.5, 0.8, then 1.1
    // clamped to the face at 1.0 with status 1. That is the {0.5, 0.8, 1.0} several tests expect.
    explicit FakeMethod(float step = 0.3f) : VTParticleTraceMethod(kFakeType), m_step(step) {}
    // Counts each call so a test can see how many rounds were prepared. It returns false for a
    // null part; otherwise the context is reset and bound to that part before any Step reads it.
    bool Prepare(const VTPart* part, const VTParticleState&, VTParticleTraceContext* context) override {
        ++prepares;
        context->Reset();
        context->part = part;
        return part != nullptr;
    }
    bool Step(const VTParticleTraceContext& context, bool backward, const VTParticleState& in,
              VTParticleState* out) override {
        // The output starts as a copy of the input, so fields Step does not touch, such as y, z
        // and scalars, carry over. It fails only when the part gives no bounding box.
        ++steps;
        *out = in;
        VTBoundingBox box;
        if (!context.part->GetBoundingBox(&box, 0, true, true)) return false;
        const float d = backward ? -m_step : m_step;
        out->position.x = in.position.x + d;
        // Time moves by the full step even when x is clamped below. Backward from 0.5 at time 0
        // gives x 0.2 at -0.3, then x 0.0 (from -0.1) at -0.6.
        out->time = in.time + (backward ? -m_step : m_step);
        if (out->position.x > box.max.x || out->position.x < box.min.x) {
            out->position.x = out->position.x > box.max.x ? box.max.x : box.min.x;
            out->status = 1;
        }
        return true;
    }
    // The scalar is simply x, so a mapped scalar result reads back the point's x coordinate, e.g.
    // 0.8 at point 1.
    float GetScalar(const VTParticleTraceContext&, const VTParticleState& s) override { return s.position.x; }
    VTVector GetVector(const VTParticleTraceContext&, const VTParticleState&) override {
        return VTVector(1.0f, 0.0f, 0.0f);
    }
    // The clone has the same step but its own counters starting at zero, so counts on the original
    // do not include work done through a clone.
    VTParticleTraceMethod* Clone() const override { return VTNew<FakeMethod>(m_step); }
    // Counts resets. The frame set test expects exactly one for its single frame.
    void ResetMethod() override { ++resets; }

    int prepares = 0;
    int steps = 0;
    int resets = 0;

private:
    float m_step;
};

// A manager whose method type 7 is the fake method.
class FakeMethodManager : public VTParticleTraceManager {
public:
    explicit FakeMethodManager(VTFrameSet* frameSet = nullptr) : VTParticleTraceManager(frameSet) {}
    // Any type other than kFakeType goes to the base manager. The fake is kept in last as a raw
    // pointer with no reference taken here, so a test must add its own before relying on it.
    VTParticleTraceMethod* CreateMethod(int type) override {
        if (type != kFakeType) return VTParticleTraceManager::CreateMethod(type);
        last = new FakeMethod();
        return last;
    }
    FakeMethod* last = nullptr;
};

class FrameParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame set comes from new in the member initializer. This AddRef is balanced by the
        // Release in TearDown.
        VTRefCountClass::AddRef(frameSet);
        frame = new VTFrame();
        frame->SetFrameSet(frameSet);
        // The frame becomes index 0 of the set, the only frame every trace in these tests runs
        // through.
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        settings.SetDefaults(&fakes);
        ASSERT_TRUE(settings.SetMethod(kFakeType, &fakes));
        // last is read right after SetMethod, so it is the fake just made for these settings.
        method = fakes.last;
        // The fixture's own reference keeps the fake and its counters readable until TearDown,
        // independent of references held by the settings and their copies.
        VTRefCountClass::AddRef(method);
        // The start point is the centre of the cube AddCube places at x0 = 0, forward only, with a
        // budget of 100 points.
        settings.SetStartPosition(VTVector(0.5f, 0.5f, 0.5f));
        settings.SetForward(true);
        settings.SetBackward(false);
        settings.SetMaxNumPoints(100);
    }
    void TearDown() override {
        VTRefCountClass::Release(method);
        VTRefCountClass::Release(frameSet);
    }
    // A unit hexahedron moved by x0 along x.
    VTPart* AddCube(VTFrame* target, float x0) { return particlechannels::AddChannel(frameSet, target, 1, x0); }
    void ExpectXs(const std::vector<float>& expected) const {
        const std::vector<float> xs = Xs();
        // The size is checked first with ASSERT so the loop never indexes past either vector. The
        // streamed index names the failing point.
        ASSERT_EQ(xs.size(), expected.size());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5f) << i;
    }
    std::vector<float> Xs() const {
        std::vector<float> xs;
        // Only x is collected, since the fake method moves particles only along x.
        for (int i = 0; i < trace.GetNumPoints(); ++i) xs.push_back(trace.GetPoint(i).x);
        return xs;
    }

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    FakeMethodManager fakes;
    FakeMethod* method = nullptr;
    VTParticleTraceSettings settings;
    VTDisplayParticleTrace trace;
};

TEST_F(FrameParticlesTest, CrossesAGapOnlyWithExtrapolation) {
    AddCube(frame, 0.0f);
    // The second cube covers 1.1 to 2.1, leaving a 0.1 gap after the first cube's face at 1.0.
    AddCube(frame, 1.1f);
    // Extrapolation steps 0.4 of the last round's move (0.5) ahead: past the
    // 0.1 gap into the second part.
    settings.SetExtrapolateRatio(0.4f);
    settings.SetExtrapolateOutOfPart(true);
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    std::vector<float> xs = Xs();
    ASSERT_FALSE(xs.empty());
    // 2.1 is the far face of the second cube, so the particle got across the gap and ran to the
    // end.
    EXPECT_NEAR(xs.back(), 2.1f, 1e-5f);
    bool inSecond = false;
    // At least one point strictly inside the second cube shows the trace ran through it rather
    // than jumping to its far face.
    for (float x : xs) inSecond = inSecond || (x > 1.1f && x < 2.1f);
    EXPECT_TRUE(inSecond);

    settings.SetExtrapolateOutOfPart(false);
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    // Without extrapolation the trace ends at the first cube's face, and the gap is never crossed.
    ExpectXs({0.5f, 0.8f, 1.0f});
}

TEST_F(FrameParticlesTest, BackwardPointsComeFirstReversed) {
    AddCube(frame, 0.0f);
    settings.SetBackward(true);
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    // Backward 0.5 -> 0.2 -> 0 stored reversed, then forward from 0.5.
    ExpectXs({0.0f, 0.2f, 0.5f, 0.5f, 0.8f, 1.0f});
    // The reversed backward points carry times -0.6, -0.3, 0, so they must rise from point to
    // point.
    for (int i = 1; i < 3; ++i) EXPECT_LT((*trace.GetTimes())[i - 1], (*trace.GetTimes())[i]);
    EXPECT_FLOAT_EQ((*trace.GetTimes())[0], -0.6f);
}

TEST_F(FrameParticlesTest, EndTimeBelowTheStartAddsNoPointAfterTheFirstCall) {
    AddCube(frame, 0.0f);
    // The end time is below the start time of 0, so after the start point nothing is added and
    // only the first round's Prepare runs.
    settings.SetEndTime(-1.0f);
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    ExpectXs({0.5f});
    EXPECT_EQ(method->prepares, 1);
}

TEST_F(FrameParticlesTest, MappedValuesAndStartOutsideEveryPart) {
    AddCube(frame, 0.0f);
    // Asking for a mapped scalar result makes the trace store scalars, which come from
    // FakeMethod::GetScalar.
    settings.SetMapScalarResultID(VTResultID(3, -1));
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    ASSERT_EQ(trace.GetNumPoints(), 3);
    ASSERT_NE(trace.GetScalars(), nullptr);
    EXPECT_FLOAT_EQ((*trace.GetScalars())[1], 0.8f);

    settings.SetStartPosition(VTVector(5.0f, 5.0f, 5.0f));
    // A start outside every part fails the trace and leaves it with no points rather than with the
    // old ones.
    EXPECT_FALSE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    EXPECT_EQ(trace.GetNumPoints(), 0);
}

TEST_F(FrameParticlesTest, PointBudgetFromFilesIsAllocatedChecked) {
    AddCube(frame, 0.0f);
    // The first read discards any earlier code, so the value checked afterwards belongs to the
    // failing TraceParticle call.
    frameSet->GetErrorCode(true);
    elementmodels::QuietConsole quiet;
    // Exactly one allocation is made to fail. The trace's point storage, sized from the settings,
    // is expected to be the one that fails, reported as error code 1002.
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(frame->TraceParticle(settings, &trace, 0, 0, -1, false));
    // Failures are switched back off before the checks, so later allocations in this test and its
    // TearDown succeed.
    VTTestSetAllocFailures(0);
    EXPECT_EQ(frameSet->GetErrorCode(true), 1002);
    EXPECT_EQ(trace.GetNumPoints(), 0);
}

TEST_F(FrameParticlesTest, PartsHandingTheParticleBackAndForthEndWithinTheBudget) {
    // Two cubes over the same space: every round leaves one part at its face
    // and finds the other one there.
    AddCube(frame, 0.0f);
    AddCube(frame, 0.0f);
    settings.SetExtrapolateOutOfPart(false);
    // The 1e-3 threshold decides when a point counts as lying on a surface. The check is only that
    // the endless handing over is cut off within the 40-point budget and still gives at least the
    // three points of one pass.
    settings.SetPointOnSurfaceThreshold(1e-3f);
    settings.SetMaxNumPoints(40);
    ASSERT_TRUE(frame->ComputeParticleTrace(settings, nullptr, &trace));
    EXPECT_LE(trace.GetNumPoints(), 40);
    EXPECT_GE(trace.GetNumPoints(), 3);
}

TEST_F(FrameParticlesTest, FrameSetTracesEveryFrameAndFollowsTheChangeCount) {
    AddCube(frame, 0.0f);
    VTParticleTraceManager* manager = frameSet->GetParticleTraceManager();
    ASSERT_NE(manager, nullptr);
    // Adds one settings record, at index 0, which GetSettings(0) then reads.
    ASSERT_GE(manager->Add(-1, false, false), 0);
    VTParticleTraceSettings* record = manager->GetSettings(0);
    // CopyFrom would overwrite the record with the fixture settings. The record's own ID is saved
    // and put back so it stays the manager's record.
    const int id = record->GetID();
    ASSERT_TRUE(record->CopyFrom(settings, false));
    record->SetID(id);
    record->SetBackward(false);
    // Bumping the change count is what makes the frame set see this record as changed and trace
    // it.
    record->IncrementChangeCount();
    EXPECT_TRUE(frameSet->ComputeParticleTraces(nullptr, false, nullptr));
    ASSERT_EQ(frame->GetNumParticleTraces(), 1);
    VTDisplayParticleTrace* shown = frame->GetParticleTrace(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetNumPoints(), 3);
    // The stored change count is what the next ComputeParticleTraces compares against to decide
    // there is nothing to redo.
    EXPECT_EQ(shown->GetSettingsChangeCount(), record->GetChangeCount());
    EXPECT_EQ(method->resets, 1);  // the copy shares the method, reset for frame 0
    // Nothing changed: nothing is traced again.
    const int steps = method->steps;
    // A false return with an unchanged step count shows the second pass skipped tracing entirely.
    EXPECT_FALSE(frameSet->ComputeParticleTraces(nullptr, false, nullptr));
    EXPECT_EQ(method->steps, steps);
    // Without traces the frames' traces go.
    manager->Remove(-1);
    frameSet->ComputeParticleTraces(nullptr, false, nullptr);
    EXPECT_EQ(frame->GetNumParticleTraces(), 0);
}

TEST(ParticleTraceSettingsTest, CopiesShareOrCloneTheMethod) {
    FakeMethodManager fakes;
    VTParticleTraceSettings settings;
    ASSERT_TRUE(settings.SetMethod(kFakeType, &fakes));
    FakeMethod* method = fakes.last;
    // Only the settings hold the fake at first, since the manager takes no reference.
    EXPECT_EQ(VTRefCountClass::GetRefCount(method), 1);
    {
        VTParticleTraceSettings copy;
        ASSERT_TRUE(copy.CopyFrom(settings, false));
        EXPECT_EQ(copy.GetMethod(), method);
        // A copy made with false shares the same method object and adds one reference to it.
        EXPECT_EQ(VTRefCountClass::GetRefCount(method), 2);
    }
    // The copy's destruction at the end of the block gives its reference back.
    EXPECT_EQ(VTRefCountClass::GetRefCount(method), 1);
    VTParticleTraceSettings* shared = settings.Clone(false);
    VTParticleTraceSettings* cloned = settings.Clone(true);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(shared->GetMethod(), method);
    // Clone(true) gets a separate method through FakeMethod::Clone, while Clone(false) shares the
    // original like CopyFrom did.
    EXPECT_NE(cloned->GetMethod(), method);
    EXPECT_NE(cloned->GetMethod(), nullptr);
    EXPECT_EQ(cloned->GetChangeCount(), settings.GetChangeCount());
    delete shared;
    delete cloned;
    // Deleting both clones leaves only the original settings' reference. The cloned method's
    // reference is therefore held apart from the original's.
    EXPECT_EQ(VTRefCountClass::GetRefCount(method), 1);
}

}  // namespace
