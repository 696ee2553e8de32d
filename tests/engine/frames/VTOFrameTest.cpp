// The frame: identity, parts, tool items, ranges and boxes.
#include <gtest/gtest.h>

#include <cfloat>

#include "FakeFrameSource.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOMirrorHandler.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOPick.h"
#include "VTOParticleTraceSettings.h"

namespace {

// Each test gets a fresh frame set from the member initializer, and the two static helpers build
// standalone parts with known result ranges or node extents for the range and bounding box tests.
class FrameTest : public ::testing::Test {
protected:
    // SetUp takes a reference on the new set and TearDown releases it, so the set's lifetime is
    // governed by its reference count rather than by a direct delete.
    void SetUp() override { VTRefCountClass::AddRef(frameSet); }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    // A part of the kind whose fringe result `id` runs from lo to hi.
    static VTPart* PartWithRange(VTubyte kind, const VTResultID& id, float lo, float hi) {
        VTPart* part = new VTPart(kind);
        VTPartScalarResult* result = new VTPartScalarResult();
        result->SetResultID(id);
        VTDataPartScalarResult* data = new VTDataPartScalarResult();
        data->SetMapping(1);
        // Two values, stored at index 0 as lo and index 1 as hi, make the part's range exactly lo
        // to hi.
        data->SetNumResults(2, false);
        data->SetValue(0, lo);
        data->SetValue(1, hi);
        result->SetDataResult(data);
        part->SetPartScalarResult(result);
        return part;
    }

    // A part whose display nodes span the box from lo to hi.
    static VTPart* PartWithBox(const VTVector& lo, const VTVector& hi, int partID) {
        VTPart* part = new VTPart(0);
        // Only the last field, the part ID, varies between parts built here; the clone test reads
        // it back through partID.
        part->SetPartRef(VTItemRef(-1, 1, 1, partID));
        VTNodes* nodes = new VTNodes();
        // Two nodes placed at opposite corners make the part's box exactly lo to hi.
        nodes->SetNumNodes(2);
        (*nodes->GetCoordinates())[0] = lo;
        (*nodes->GetCoordinates())[1] = hi;
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        part->SetNodes(display);
        return part;
    }

    VTFrameSet* frameSet = new VTFrameSet();
};

}  // namespace

TEST_F(FrameTest, FrameIDOfModeShapeFramesAddsThePosition) {
    vorntest::Generate(*frameSet, {{1, 1}}, 5);
    VTFrame* frame = frameSet->GetFrame(3);
    // Index 3 is used, so the generated set must hold at least four frames.
    frame->SetFrameID(7);
    EXPECT_EQ(frame->GetFrameID(), 7) << "a state frame: its stored ID";
    frame->SetFrameKind(2);
    // With kind 2 the reported ID is the stored ID plus the frame's index in the set: 7 + 3 = 10.
    EXPECT_EQ(frame->GetFrameID(), 10);
    EXPECT_EQ(frame->GetIndexInFrameSet(), 3);

    // A frame that belongs to no set has index -1, so kind 2 adds nothing and the stored 7 comes
    // back unchanged.
    VTFrame loose;
    loose.SetFrameID(7);
    loose.SetFrameKind(2);
    EXPECT_EQ(loose.GetFrameID(), 7) << "not among the frame set's frames";
    EXPECT_EQ(loose.GetIndexInFrameSet(), -1);
    EXPECT_EQ(loose.GetReferenceValue(), FLT_MAX) << "no state";
}

TEST_F(FrameTest, AddPartRefusesAKeyThatMatchesByWildcard) {
    // The frame's single part is keyed {2, -1}; the -1 lets it match any ref whose part ID is 2.
    VTFrame* frame = vorntest::MakeFrame(*frameSet, {{2, -1}});
    frameSet->SetFrame(0, frame);
    VTPart* duplicate = frameSet->CreatePart();
    duplicate->SetPartRef(VTItemRef(1, 5, 1, 2));
    // A refused part keeps index -1 and stays with the caller, which is why the test deletes it.
    EXPECT_EQ(frame->AddPart(duplicate), -1);
    EXPECT_EQ(duplicate->GetIndex(), -1);
    EXPECT_EQ(frame->GetNumParts(), 1);
    delete duplicate;

    VTPart* other = frameSet->CreatePart();
    other->SetPartRef(VTItemRef(1, 5, 1, 3));
    // Part ID 3 matches no key, so the part lands at index 1 and gets its back pointer to the
    // frame.
    EXPECT_EQ(frame->AddPart(other), 1);
    EXPECT_EQ(other->GetFrame(), frame);

    // Accessors outside the arrays answer null.
    EXPECT_EQ(frame->GetPart(2), nullptr);
    EXPECT_EQ(frame->GetPart(-1), nullptr);
    EXPECT_EQ(frame->GetCutPlane(0), nullptr);
    EXPECT_EQ(frame->GetCutSurface(-1), nullptr);
    EXPECT_EQ(frame->GetIsoSurface(3), nullptr);
    EXPECT_EQ(frame->GetIsoVolume(0), nullptr);
    EXPECT_EQ(frame->GetParticleTrace(1), nullptr);

    // Shrinking deletes, growing adds empty slots.
    EXPECT_TRUE(frame->RemovePartsFrom(1));
    EXPECT_EQ(frame->GetNumParts(), 1);
    EXPECT_TRUE(frame->RemovePartsFrom(3));
    EXPECT_EQ(frame->GetNumParts(), 3);
    EXPECT_EQ(frame->GetPart(2), nullptr);
}

TEST_F(FrameTest, CloneKeepsIdentityAndStateButNoToolItems) {
    // The middle {-1, -1} entry yields an empty slot at index 1, which the clone must keep as
    // null.
    VTFrame* frame = vorntest::MakeFrame(*frameSet, {{1, 1}, {-1, -1}, {2, 1}});
    frameSet->SetFrame(0, frame);
    frame->SetFrameID(4);
    frame->SetFrameKind(1);
    VTDataState* state = new VTDataState();
    // The test takes its own reference so the state survives SetState(nullptr) and can be released
    // at the end.
    VTRefCountClass::AddRef(state);
    frame->SetState(state);
    ASSERT_TRUE(frame->AddCutPlane(new VTDisplayCutPlane()));
    ASSERT_TRUE(frame->AddParticleTrace(new VTDisplayParticleTrace()));
    // The count is read after SetState so that the clone's extra reference can be checked in
    // isolation.
    const int references = VTRefCountClass::GetRefCount(state);

    // The clone shares the state, adds one reference to it and points to the same set. It copies
    // no cut planes or traces but gives each part a new object whose frame and index point into
    // the copy.
    VTFrame* copy = frame->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFrameID(), 4);
    EXPECT_EQ(copy->GetFrameKind(), 1);
    EXPECT_EQ(copy->GetState(), state);
    EXPECT_EQ(VTRefCountClass::GetRefCount(state), references + 1);
    EXPECT_EQ(copy->GetFrameSet(), frameSet);
    EXPECT_EQ(copy->GetNumCutPlanes(), 0);
    EXPECT_EQ(copy->GetNumParticleTraces(), 0);
    ASSERT_EQ(copy->GetNumParts(), 3);
    EXPECT_EQ(copy->GetPart(1), nullptr);
    ASSERT_NE(copy->GetPart(2), nullptr);
    EXPECT_NE(copy->GetPart(2), frame->GetPart(2));
    EXPECT_EQ(copy->GetPart(2)->GetPartRef().partID, 2);
    EXPECT_EQ(copy->GetPart(2)->GetFrame(), copy);
    EXPECT_EQ(copy->GetPart(2)->GetIndex(), 2);
    delete copy;
    // Deleting the copy drops the one reference it took on the state.
    EXPECT_EQ(VTRefCountClass::GetRefCount(state), references);
    frame->SetState(nullptr);
    VTRefCountClass::Release(state);
}

TEST_F(FrameTest, ScalarRangeFallsBackToCutPlanesNeverToCutSurfacesOrIsoVolumes) {
    const VTResultID id(10, -1);
    VTFrame* frame = frameSet->CreateFrame();
    frameSet->SetFrame(0, frame);
    VTIndexedFloatRange range;

    // Cut surfaces and iso volumes are not consulted.
    auto* surface = new VTDisplayCutSurface();
    surface->AddPart(PartWithRange(3, id, -5.0f, 5.0f));
    ASSERT_TRUE(frame->AddCutSurface(surface));
    auto* volume = new VTDisplayIsoVolume();
    volume->AddPart(PartWithRange(4, id, -6.0f, 6.0f));
    ASSERT_TRUE(frame->AddIsoVolume(volume));
    // Only a cut surface and an iso volume hold values, and neither is consulted, so the lookup
    // fails.
    EXPECT_FALSE(frame->GetScalarResultRange(id, &range));

    // A cut plane answers for the result it maps.
    auto* cut = new VTDisplayCutPlane();
    VTCutPlaneSettings mapping;
    mapping.SetMapScalarResultID(id);
    cut->CopySettings(mapping);
    cut->AddPart(PartWithRange(2, id, 2.0f, 3.0f));
    // The part for result 11, spanning -100 to 100, does not widen the answer, which stays 2 to 3,
    // so only the mapped result counts.
    cut->AddPart(PartWithRange(2, VTResultID(11, -1), -100.0f, 100.0f));
    ASSERT_TRUE(frame->AddCutPlane(cut));
    ASSERT_TRUE(frame->GetScalarResultRange(id, &range));
    EXPECT_FLOAT_EQ(range.min, 2.0f);
    EXPECT_FLOAT_EQ(range.max, 3.0f);

    // A part with values for the result comes first.
    frame->AddPart(PartWithRange(0, id, 0.5f, 1.5f));
    ASSERT_TRUE(frame->GetScalarResultRange(id, &range));
    EXPECT_FLOAT_EQ(range.min, 0.5f);
    EXPECT_FLOAT_EQ(range.max, 1.5f);

    EXPECT_TRUE(frame->ClearCutPlanes());
    EXPECT_EQ(frame->GetNumCutPlanes(), 0);
}

TEST_F(FrameTest, ParticleTracesSyncAndTheirTimeRange) {
    VTFrame frame;
    auto* trace = new VTDisplayParticleTrace();
    ASSERT_TRUE(trace->Configure(true, false, false, false, 0));
    trace->SetTime(trace->AddPoint(VTVector(0, 0, 0)), 1.0f);
    trace->SetTime(trace->AddPoint(VTVector(1, 0, 0)), 4.0f);
    ASSERT_TRUE(frame.AddParticleTrace(trace));
    VTFloatRange range;
    // The range runs from the earliest point time to the latest: 1 to 4.
    frame.GetParticleTraceRange(&range);
    EXPECT_FLOAT_EQ(range.min, 1.0f);
    EXPECT_FLOAT_EQ(range.max, 4.0f);

    // Matched by settings ID: 5 goes, 7 stays the same object and moves
    // first, 9 is new.
    auto* second = new VTDisplayParticleTrace();
    second->SetSettingsIdentity(7, 3);
    ASSERT_TRUE(frame.AddParticleTrace(second));
    // The first trace is re-tagged with settings ID 5 after adding, so the sync below treats it as
    // stale.
    trace->SetSettingsIdentity(5, 1);
    VTParticleTraceSettings seven, nine;
    seven.SetID(7);
    nine.SetID(9);
    VTOArray<VTParticleTraceSettings*> list;
    list.Add(&seven);
    list.Add(&nine);
    // Against the list {7, 9}, trace 5 is removed and trace 7 keeps the same object at position 0.
    // A new trace for ID 9 is appended with change count 0.
    EXPECT_TRUE(frame.SyncParticleTraces(&list));
    ASSERT_EQ(frame.GetNumParticleTraces(), 2);
    EXPECT_EQ(frame.GetParticleTrace(0), second);
    EXPECT_EQ(frame.GetParticleTrace(1)->GetSettingsID(), 9);
    EXPECT_EQ(frame.GetParticleTrace(1)->GetSettingsChangeCount(), 0);
    // Empties the list before the settings on the stack go out of scope.
    list.SetSize(0);

    // A null list removes every trace, and the range of zero traces is invalid.
    EXPECT_TRUE(frame.SyncParticleTraces(nullptr));
    EXPECT_EQ(frame.GetNumParticleTraces(), 0);
    frame.GetParticleTraceRange(&range);
    EXPECT_FALSE(range.IsValid());
}

TEST_F(FrameTest, BoundingBoxWithMirrorCopies) {
    VTFrame* frame = frameSet->CreateFrame();
    frameSet->SetFrame(0, frame);
    frame->AddPart(PartWithBox(VTVector(1, 1, 1), VTVector(2, 2, 2), 1));
    frame->AddPart(PartWithBox(VTVector(1, 0, 1), VTVector(3, 1, 1.5f), 2));
    // Outlines and the box are computed here; GetBoundingBox reads the result.
    frame->ComputeOutlinesAndBoundingBox();
    VTBoundingBox box;
    // The box is the union of both parts: min y 0 comes from the second part and max x 3 also from
    // the second.
    ASSERT_TRUE(frame->GetBoundingBox(&box, 0, false, true, false));
    EXPECT_FLOAT_EQ(box.min.y, 0.0f);
    EXPECT_FLOAT_EQ(box.max.x, 3.0f);

    // Two passes about the default planes x = 0 and z = 0: copy 0 mirrors x,
    // copy 1 mirrors z; with the master plane y = 0 all copies once more
    // mirrored in y.
    VTMirrorHandler* mirror = frameSet->GetMirrorHandler();
    mirror->SetEnabled(true);
    mirror->SetNumPasses(2);
    // Mirroring x turns max x 3 into min x -3 and mirroring z turns max z 2 into min z -2. y is
    // untouched, so min y stays 0.
    ASSERT_TRUE(frame->GetBoundingBox(&box, 0, false, true, true));
    EXPECT_FLOAT_EQ(box.min.x, -3.0f);
    EXPECT_FLOAT_EQ(box.min.z, -2.0f);
    EXPECT_FLOAT_EQ(box.min.y, 0.0f);
    const float master[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    mirror->SetMasterPlane(master);
    // The plane (0, 1, 0, 0) is y = 0; reflecting max y 2 gives min y -2 while max y stays 2.
    ASSERT_TRUE(frame->GetBoundingBox(&box, 0, false, true, true));
    EXPECT_FLOAT_EQ(box.min.y, -2.0f);
    EXPECT_FLOAT_EQ(box.max.y, 2.0f);
    EXPECT_FLOAT_EQ(box.max.x, 3.0f);

    // Picking over tool items finds nothing yet and stamps nothing.
    VTPickRay ray;
    VTPickResult result;
    ray.kind = 6;
    // The frame holds no tool items, so Pick fails and the result stays empty.
    EXPECT_FALSE(frame->Pick(ray, &result));
    EXPECT_EQ(result.GetNumItems(), 0);
}

TEST(MirrorHandler, RotationCopiesAboutTheDefaultPlanes) {
    VTMirrorHandler mirror;
    const VTVector p(1.0f, 2.0f, 3.0f);
    struct Row {
        int copy;
        VTVector expected;
    };
    // Copy 0 mirrors x, copy 1 mirrors z, copies 2 and 3 turn 180 degrees
    // about y.
    const Row rows[] = {{0, VTVector(-1, 2, 3)}, {1, VTVector(1, 2, -3)}, {2, VTVector(-1, 2, -3)},
                        {3, VTVector(-1, 2, -3)}};
    for (const Row& row : rows) {
        VTMatrix4 m;
        ASSERT_TRUE(mirror.GetRotationCopyMatrix(row.copy, &m));
        VTVector q = p;
        q.Transform(m);
        EXPECT_NEAR(q.x, row.expected.x, 1e-5) << row.copy;
        EXPECT_NEAR(q.y, row.expected.y, 1e-5) << row.copy;
        EXPECT_NEAR(q.z, row.expected.z, 1e-5) << row.copy;
    }
    VTMatrix4 m;
    // Without a master plane the call fails but still leaves the matrix as identity.
    EXPECT_FALSE(mirror.GetPlaneMirrorMatrix(&m)) << "no master plane";
    EXPECT_TRUE(m.IsIdentity());
    const float plane[4] = {0.0f, 0.0f, 2.0f, -2.0f};  // z = 1
    mirror.SetMasterPlane(plane);
    ASSERT_TRUE(mirror.GetPlaneMirrorMatrix(&m));
    VTVector q = p;
    q.Transform(m);
    // Reflecting across z = 1 sends z = 3 to 2 * 1 - 3 = -1 and leaves x at 1.
    EXPECT_NEAR(q.z, -1.0f, 1e-5);
    EXPECT_NEAR(q.x, 1.0f, 1e-5);
}
