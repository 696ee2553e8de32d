/*
 * Checks the frame set: part and set records that follow their parts and sets across frame
 * generations, and the merging of result IDs in use. It also covers how attribute changes reach
 * tools, counters and staleness flags, common attributes over index ranges, index bounds, bounding
 * boxes and Dump output. A further group covers construction under failing allocations, the frame
 * set manager's reference handling and the numbering of tool manager items. LoneFrameSet holds the
 * only reference to a WatchedFrameSet. FrameSetWithDatabase registers database 3 and frame set 11
 * with an engine instance so that a record can reach database metadata. WatchedFrameSet counts
 * record creation through its hook.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConsoleCapture.h"
#include "FakeFrameSource.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOClipPlane.h"
#include "VTODataFEMModel.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOFrameSetSetAttributes.h"
#include "VTOMirrorHandler.h"
#include "VTONodes.h"
#include "VTOProperties.h"
#include "VTOResultSettings.h"
#include "VTOSelectionManager.h"
#include "VTOToolManagers.h"
#include "VTOTrace.h"

using vorntest::Generate;
using vorntest::MakeFrame;

namespace {

// Counts newline characters; text without a final newline loses its last line from the count.
int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

// A frame set that remembers its destruction and counts the records it was
// asked to complete.
class WatchedFrameSet : public VTFrameSet {
public:
    // The flag pointer may be null; the frame set only writes through it and does not own it.
    explicit WatchedFrameSet(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~WatchedFrameSet() override {
        if (m_destroyed) *m_destroyed = true;
    }
    // Called for each record the frame set creates, never for records it moves. The counter
    // therefore tells new records from reused ones, and makeTransparent lets a test see that the
    // hook shapes the new records.
    void OnPartAttributesCreated(VTFrameSetPartAttributes* record) override {
        ++created;
        if (makeTransparent) record->SetTransparent(true);
    }
    int created = 0;
    bool makeTransparent = false;

private:
    bool* m_destroyed;
};

// An engine instance with database 3 and a frame set drawing it.
class FrameSetWithDatabase : public ::testing::Test {
protected:
    // The database goes straight into the data manager's list, and the frame set goes through the
    // frame set manager. Setting the generator's database ID to 3 is what lets GetDatabase find
    // it.
    void SetUp() override {
        ASSERT_TRUE(instance.Init());
        database = new VTDatabase();
        database->SetID(3);
        ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
        frameSet = new WatchedFrameSet();
        frameSet->SetID(11);
        ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        ASSERT_EQ(frameSet->GetDatabase(), database);
    }

    // Replaces the metadata's set list with one info per ID in the given order; -1 is kept as an
    // entry like any other ID.
    void SetSetInfos(std::initializer_list<int> ids) {
        database->GetMetaData()->m_apSetInfo.SetSize(0);
        for (int id : ids) {
            auto* info = new VTDataSetInfo;
            info->m_iID = id;
            database->GetMetaData()->m_apSetInfo.Add(info);
        }
    }

    VTDArireAPIInstance instance{1};
    VTDatabase* database = nullptr;
    WatchedFrameSet* frameSet = nullptr;
};

// A frame set held by the test alone.
class LoneFrameSet : public ::testing::Test {
protected:
    // The frame set comes from the member initializer; this reference keeps it alive until
    // TearDown releases it.
    void SetUp() override { VTRefCountClass::AddRef(frameSet); }
    void TearDown() override { VTRefCountClass::Release(frameSet); }
    WatchedFrameSet* frameSet = new WatchedFrameSet();
};

}  // namespace

// Records are matched to parts by the pair of part ID and model ID. A match keeps its settings,
// even when its position changes; only an unmatched key gets a new record, through the creation
// hook.
TEST_F(LoneFrameSet, RecordsFollowPartsByPartAndModelID) {
    // No frames: no records.
    ASSERT_TRUE(frameSet->SetNumPartAttributes(2));
    EXPECT_TRUE(frameSet->UpdatePartAttributes());
    EXPECT_EQ(frameSet->GetNumPartAttributes(), 0);

    Generate(*frameSet, {{1, 1}, {2, 1}}, 2);
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    ASSERT_EQ(frameSet->GetNumPartAttributes(), 2);
    EXPECT_EQ(frameSet->created, 2);
    VTFrameSetPartAttributes* first = frameSet->GetPartAttributes(0);
    EXPECT_EQ(first->GetPartID(), 1);
    EXPECT_EQ(first->GetFrameSet(), frameSet);
    first->SetVisible(false);
    first->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    frameSet->GetPartAttributes(1)->SetMesh(true);

    // The same parts again: nothing changes, not even the objects.
    Generate(*frameSet, {{1, 1}, {2, 1}});
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    EXPECT_EQ(frameSet->GetPartAttributes(0), first);
    EXPECT_EQ(frameSet->created, 2);

    // Reordered: the records move with their parts, copied, not reset.
    Generate(*frameSet, {{2, 1}, {1, 1}});
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    ASSERT_EQ(frameSet->GetNumPartAttributes(), 2);
    EXPECT_EQ(frameSet->created, 2);
    // Part 1 now sits at index 1 and brings its invisibility and blue colour with it; the part 2
    // record keeps its mesh flag and frame set at index 0.
    const VTFrameSetPartAttributes* moved = frameSet->GetPartAttributes(1);
    EXPECT_EQ(moved->GetPartID(), 1);
    EXPECT_FALSE(moved->GetVisible());
    EXPECT_FLOAT_EQ(moved->GetMaterial().diffuseBack.blue, 1.0f);
    EXPECT_TRUE(frameSet->GetPartAttributes(0)->GetGeneral().mesh);
    EXPECT_EQ(frameSet->GetPartAttributes(0)->GetFrameSet(), frameSet);

    // Another model of part 1 is a new part; a null entry gets the defaults.
    frameSet->makeTransparent = true;
    // Part 1 with model 2 does not match the old part 1 with model 1, so it gets a new visible
    // record. The null entry {-1, -1} also gets one, raising the count from 2 to 4.
    Generate(*frameSet, {{1, 2}, {-1, -1}, {2, 1}});
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    ASSERT_EQ(frameSet->GetNumPartAttributes(), 3);
    EXPECT_EQ(frameSet->created, 4);
    EXPECT_TRUE(frameSet->GetPartAttributes(0)->GetVisible());
    EXPECT_TRUE(frameSet->GetPartAttributes(0)->GetTransparent()) << "the hook shapes new records";
    EXPECT_EQ(frameSet->GetPartAttributes(0)->GetModelID(), 2);
    EXPECT_EQ(frameSet->GetPartAttributes(1)->GetPartID(), -1);
    EXPECT_TRUE(frameSet->GetPartAttributes(2)->GetGeneral().mesh);

    // Lookups by reference, with -1 as a wildcard.
    EXPECT_EQ(frameSet->FindPartAttributes(VTItemRef(-1, 1, -1, 2)), 2);
    EXPECT_EQ(frameSet->FindPartAttributes(VTItemRef(-1, -1, -1, 1)), 0);
    EXPECT_EQ(frameSet->GetPartAttributes(VTItemRef(-1, 9, -1, 1)), nullptr);

    // A null first frame cannot be followed.
    frameSet->SetFrame(0, nullptr);
    EXPECT_FALSE(frameSet->UpdatePartAttributes());
    EXPECT_EQ(frameSet->GetNumPartAttributes(), 3);
}

// Part index 17 takes the same green that SetDefaults(17) gives.
TEST_F(LoneFrameSet, NewPartsTakeThePaletteOfTheirIndex) {
    vorntest::PartKeys keys;
    for (int i = 0; i < 18; ++i) keys.push_back({i + 1, 1});
    Generate(*frameSet, keys);
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    ASSERT_EQ(frameSet->GetNumPartAttributes(), 18);
    const VTColor c = frameSet->GetPartAttributes(17)->GetMaterial().ambientFront;
    EXPECT_FLOAT_EQ(c.red, 0.0f);
    EXPECT_FLOAT_EQ(c.green, 1.0f);
    EXPECT_FLOAT_EQ(c.blue, 0.0f);

    VTIntArray partIDs, modelIDs;
    // The range runs from a first index to a last index, with -1 meaning through the end; from 16
    // it yields parts 17 and 18. A last index past the records (18) or before the first (5 after
    // 6) fails.
    ASSERT_TRUE(frameSet->GetPartIDs(16, -1, &partIDs, &modelIDs));
    ASSERT_EQ(partIDs.GetNumItems(), 2);
    EXPECT_EQ(partIDs[0], 17);
    EXPECT_EQ(modelIDs[1], 1);
    EXPECT_FALSE(frameSet->GetPartIDs(5, 18, &partIDs, nullptr));
    EXPECT_FALSE(frameSet->GetPartIDs(6, 5, &partIDs, nullptr));
}

// Part 2's info in the database metadata carries a stored record, so its frame set record starts
// as LINES while part 1 gets the SURFACE default.
TEST_F(FrameSetWithDatabase, PartsWithStoredAttributesStartFromThem) {
    auto* geometry = new VTDataFEMGeometryInfo;
    auto* info = new VTDataFEMPartInfo;
    info->m_iID = 2;
    auto* stored = new VTFrameSetPartAttributes;
    stored->SetDrawStyle(VTFrameSetPartAttributes::LINES);
    info->SetPartAttributes(stored);
    geometry->m_apPartInfo.Add(info);
    database->GetMetaData()->m_apFEMGeometryInfo.Add(geometry);

    Generate(*frameSet, {{1, 1}, {2, 1}});
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    const VTFrameSetPartAttributes* fromFile = frameSet->GetPartAttributes(1);
    EXPECT_EQ(fromFile->GetDrawStyle(), VTFrameSetPartAttributes::LINES);
    EXPECT_EQ(fromFile->GetPartID(), 2) << "the record follows its part";
    EXPECT_EQ(frameSet->GetPartAttributes(0)->GetDrawStyle(), VTFrameSetPartAttributes::SURFACE);

    // Names come from the database of the first frame's state.
    EXPECT_TRUE(frameSet->GetPartName(1).IsEmpty()) << "no state";
    info->m_sName = "Flange";
    VTDataState* state = new VTDataState();
    VTRefCountClass::AddRef(state);
    state->SetParent(database);
    frameSet->GetFrame(0)->SetState(state);
    VTRefCountClass::Release(state);
    EXPECT_EQ(frameSet->GetPartName(1).Compare("Flange"), 0);
    EXPECT_TRUE(frameSet->GetPartName(0).IsEmpty()) << "no info for part 1";
    EXPECT_TRUE(frameSet->GetPartName(2).IsEmpty());
    EXPECT_TRUE(frameSet->GetPartName(-1).IsEmpty());

    // A user change survives the next generation.
    frameSet->GetPartAttributes(1)->SetDrawStyle(VTFrameSetPartAttributes::POINTS);
    // After a regeneration the user's POINTS stays, rather than the stored LINES coming back.
    Generate(*frameSet, {{2, 1}, {1, 1}});
    ASSERT_TRUE(frameSet->UpdatePartAttributes());
    EXPECT_EQ(frameSet->GetPartAttributes(0)->GetDrawStyle(), VTFrameSetPartAttributes::POINTS);
}

// GetSetAttributes looks records up by set ID and GetSetAttributesAt by position. Records of
// unchanged sets are kept as the same objects with their colours.
TEST_F(FrameSetWithDatabase, SetRecordsFollowTheSetsAndKeepTheirColours) {
    SetSetInfos({5, 8});
    ASSERT_TRUE(frameSet->UpdateSetAttributes());
    ASSERT_EQ(frameSet->GetNumSetAttributes(), 2);
    EXPECT_EQ(frameSet->GetSetAttributes(8)->GetColor(), VTColorUbyte(0, 255, 0));
    frameSet->GetSetAttributes(8)->SetColor(VTColorUbyte(1, 2, 3));
    VTFrameSetSetAttributes* kept = frameSet->GetSetAttributes(5);
    ASSERT_TRUE(frameSet->UpdateSetAttributes());
    EXPECT_EQ(frameSet->GetSetAttributes(5), kept) << "unchanged sets keep their records";

    // Set 8 moves to index 0 with its user colour, new set 9 takes green, the -1 entry gets a
    // record, and set 5's record is dropped.
    SetSetInfos({8, 9, -1});
    ASSERT_TRUE(frameSet->UpdateSetAttributes());
    ASSERT_EQ(frameSet->GetNumSetAttributes(), 3);
    EXPECT_EQ(frameSet->GetSetAttributesAt(0)->GetColor(), VTColorUbyte(1, 2, 3));
    EXPECT_EQ(frameSet->GetSetAttributesAt(1)->GetSetID(), 9);
    EXPECT_EQ(frameSet->GetSetAttributesAt(1)->GetColor(), VTColorUbyte(0, 255, 0));
    EXPECT_EQ(frameSet->GetSetAttributesAt(2)->GetSetID(), -1);
    EXPECT_EQ(frameSet->GetSetAttributes(5), nullptr);

    // Without set infos the data sets count, a missing one as -1.
    SetSetInfos({});
    VTDataSetManager* sets = database->GetDataSetManager();
    ASSERT_NE(sets, nullptr);
    auto* set = new VTDataSet;
    set->SetID(9);
    ASSERT_GE(sets->AddSet(set), 0);
    ASSERT_TRUE(frameSet->UpdateSetAttributes());
    ASSERT_EQ(frameSet->GetNumSetAttributes(), 1);
    EXPECT_EQ(frameSet->GetSetAttributesAt(0)->GetColor(), VTColorUbyte(0, 255, 0));

    // Clear keeps the set records and the user box.
    frameSet->SetUserBoundingBox(VTBoundingBox(0, 0, 0, 1, 2, 3));
    Generate(*frameSet, {{1, 1}});
    frameSet->UpdatePartAttributes();
    VTScalarSettings* scalar = new VTScalarSettings;
    ASSERT_TRUE(frameSet->AddScalarSettings(scalar));
    frameSet->GetCutPlaneManager()->Add(-1, false);
    frameSet->GetClipPlaneManager()->AddClipPlane(-1);
    frameSet->GetMirrorHandler()->SetEnabled(true);
    // Clear empties the frames, part records, scalar settings, cut planes and clip planes, and
    // turns the mirror off. It keeps the set records, the user box, the ID and a zero error code.
    frameSet->Clear();
    EXPECT_EQ(frameSet->GetNumSetAttributes(), 1);
    EXPECT_FLOAT_EQ(frameSet->GetUserBoundingBox().max.z, 3.0f);
    EXPECT_EQ(frameSet->GetNumFrames(), 0);
    EXPECT_EQ(frameSet->GetNumPartAttributes(), 0);
    EXPECT_EQ(frameSet->GetNumScalarSettings(), 0);
    EXPECT_EQ(frameSet->GetCutPlaneManager()->GetNumItems(), 0);
    EXPECT_EQ(frameSet->GetClipPlaneManager()->GetNumClipPlanes(), 0);
    EXPECT_FALSE(frameSet->GetMirrorHandler()->IsEnabled());
    EXPECT_EQ(frameSet->GetID(), 11);
    EXPECT_EQ(frameSet->GetErrorCode(), 0);
}

// Scalar IDs in use merge the generator's fringe (1,0) and contour (2,-1), the iso surfaces' (3,0)
// added twice and the cut plane's map scalar (1,0). Each ID counts once, giving 3. The vector IDs
// (7,0) and (8,0) give 2.
TEST_F(FrameSetWithDatabase, UsedResultsMergeGeneratorAndTools) {
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetFringeResultID(VTResultID(1, 0));
    generator->SetContourResultID(VTResultID(2, -1));
    generator->AddVectorResultID(VTResultID(7, 0));
    VTIsoSurfaceManager* iso = frameSet->GetIsoSurfaceManager();
    for (int i = 0; i < 2; ++i) {
        const int index = iso->Add(-1, false);
        ASSERT_GE(index, 0);
        iso->GetSettings(index)->SetIsoScalarResultID(VTResultID(3, 0));
    }
    VTCutPlaneManager* cuts = frameSet->GetCutPlaneManager();
    const int cut = cuts->Add(-1, false);
    cuts->GetSettings(cut)->SetMapScalarResultID(VTResultID(1, 0));
    cuts->GetSettings(cut)->SetMapVectorResultID(VTResultID(8, 0));

    VTResultIDArray ids;
    EXPECT_EQ(frameSet->GetScalarResultIDsInUse(ids), 3);
    EXPECT_GE(ids.Find(VTResultID(3, 0)), 0);
    EXPECT_GE(ids.Find(VTResultID(2, -1)), 0);
    EXPECT_EQ(frameSet->GetVectorResultIDsInUse(ids), 2);
    EXPECT_GE(ids.Find(VTResultID(8, 0)), 0);

    generator->SetFringeResultID(VTUndefinedResultID);
    frameSet->GetResultIDsInUse(ids, false);
    EXPECT_EQ(ids.GetNumItems(), 2);
    frameSet->GetResultIDsInUse(ids, true);
    EXPECT_EQ(ids.GetNumItems(), 3) << "the undefined fringe pair is dropped";

    // The fringe pair stands in for (-1, -1).
    generator->SetFringeResultID(VTResultID(5, 0));
    auto* fringe = new VTScalarSettings;
    fringe->SetResultID(VTResultID(5, 0));
    ASSERT_TRUE(frameSet->AddScalarSettings(fringe));
    auto* duplicate = new VTScalarSettings;
    duplicate->SetResultID(VTResultID(5, 0));
    // A second scalar settings for a result already present is refused. The caller still owns the
    // refused object and must delete it.
    EXPECT_FALSE(frameSet->AddScalarSettings(duplicate));
    delete duplicate;
    // Asking for (-1, -1) is expected to find the settings of the generator's fringe result and to
    // write that ID, (5, 0), back into the argument.
    VTResultID asked(-1, -1);
    EXPECT_EQ(frameSet->GetScalarSettings(asked), fringe);
    EXPECT_EQ(asked, VTResultID(5, 0));
    EXPECT_EQ(frameSet->GetVectorSettings(VTResultID(-1, -1)), nullptr);

    EXPECT_NE(frameSet->GetViewManager(), nullptr);
    EXPECT_EQ(frameSet->GetDataManager(), instance.GetDataManager());
}

// Each row resets the frame boxes, then records the display model count, both cut planes' change
// counts and the trace's change count before reporting a property change. Cut plane 1 is limited
// to visible parts, so some changes reach it and not cut plane 0.
TEST_F(LoneFrameSet, AttributeChangesReachToolsAndCounts) {
    Generate(*frameSet, {{1, 1}, {2, 1}}, 2);
    frameSet->UpdatePartAttributes();
    VTCutPlaneManager* cuts = frameSet->GetCutPlaneManager();
    cuts->Add(-1, false);
    cuts->Add(-1, false);
    cuts->GetSettings(1)->SetVisiblePartsOnly(true);
    VTParticleTraceManager* traces = frameSet->GetParticleTraceManager();
    traces->Add(-1, false, false);

    struct Row {
        int property;
        int countRise;
        int cutRise0, cutRise1, traceRise;
        bool boxesStale;
    };
    // For example, 16001 raises the model count and only cut plane 1. 16003 reaches both cuts and
    // the trace and makes the boxes stale, 16004 does the same without raising the count, and
    // 16006 only takes a new stamp.
    const Row rows[] = {
        {16001, 1, 0, 1, 0, false}, {16003, 1, 1, 1, 1, true}, {16004, 0, 1, 1, 1, true},
        {16005, 1, 0, 0, 0, false}, {16039, 1, 0, 0, 0, false}, {16006, 0, 0, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        for (int f = 0; f < frameSet->GetNumFrames(); ++f) frameSet->GetFrame(f)->SetBoundingBox(VTBoundingBox(0, 0, 0, 1, 1, 1));
        const int count = frameSet->GetDisplayModelCount();
        const int cut0 = cuts->GetSettings(0)->GetChangeCount();
        const int cut1 = cuts->GetSettings(1)->GetChangeCount();
        const int trace = traces->GetSettings(0)->GetChangeCount();
        const unsigned stamp = frameSet->GetModifiedStamp();
        frameSet->OnPartAttributeChanged(row.property);
        EXPECT_EQ(frameSet->GetDisplayModelCount() - count, row.countRise);
        EXPECT_EQ(cuts->GetSettings(0)->GetChangeCount() - cut0, row.cutRise0);
        EXPECT_EQ(cuts->GetSettings(1)->GetChangeCount() - cut1, row.cutRise1);
        EXPECT_EQ(traces->GetSettings(0)->GetChangeCount() - trace, row.traceRise);
        EXPECT_EQ(frameSet->GetFrame(1)->IsBoundingBoxStale(), row.boxesStale);
        EXPECT_NE(frameSet->GetModifiedStamp(), stamp) << "every change takes a new stamp";
    }

    // Fringe colours mark fringe visibility stale only while the fringe
    // result is filtered.
    frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(4, 0));
    auto* fringe = new VTScalarSettings;
    fringe->SetResultID(VTResultID(4, 0));
    frameSet->AddScalarSettings(fringe);
    frameSet->GetPartAttributes(0)->SetDrawFringeColors(true);
    EXPECT_FALSE(frameSet->GetFrame(0)->IsFringeVisibilityStale());
    VTPropertyGroupAPI filter;
    filter.SetClassType(108);
    filter.SetBool(VT_PB_SA_FILTER, true);
    fringe->ApplyPropertyGroup(filter);
    frameSet->GetPartAttributes(0)->SetDrawFringeColors(false);
    EXPECT_TRUE(frameSet->GetFrame(0)->IsFringeVisibilityStale());
    EXPECT_TRUE(frameSet->GetFrame(1)->IsFringeVisibilityStale());
}

// Set reports true only when some record in the range changes, and an unchanged second call leaves
// the model count alone. Get succeeds only when every record in the range agrees; otherwise it
// leaves the output untouched. A last index of -1 runs through the last record.
TEST_F(LoneFrameSet, CommonAttributesOverRanges) {
    Generate(*frameSet, {{1, 1}, {2, 1}, {3, 1}});
    frameSet->UpdatePartAttributes();
    EXPECT_TRUE(frameSet->SetCommonPartAttributeBool(VT_PB_PA_VISIBLE, false, 0, -1));
    const int count = frameSet->GetDisplayModelCount();
    EXPECT_FALSE(frameSet->SetCommonPartAttributeBool(VT_PB_PA_VISIBLE, false, 0, -1));
    EXPECT_EQ(frameSet->GetDisplayModelCount(), count);

    bool visible = true;
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_VISIBLE, &visible, 0, -1));
    EXPECT_FALSE(visible);
    EXPECT_TRUE(frameSet->SetCommonPartAttributeBool(VT_PB_PA_VISIBLE, true, 1, 1));
    bool untouched = true;
    EXPECT_FALSE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_VISIBLE, &untouched, 0, -1));
    EXPECT_TRUE(untouched);
    untouched = false;
    EXPECT_FALSE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_VISIBLE, &untouched, 0, 1));
    EXPECT_FALSE(untouched);

    EXPECT_TRUE(frameSet->SetCommonPartAttributeInt(VT_PI_PA_DRAW_STYLE, 3, 1, 2));
    int style = -1;
    EXPECT_TRUE(frameSet->GetCommonPartAttributeInt(VT_PI_PA_DRAW_STYLE, &style, 1, -1));
    EXPECT_EQ(style, 3);
    // The part colour cannot be read as an int, so the common read fails.
    EXPECT_FALSE(frameSet->GetCommonPartAttributeInt(VT_PC_PA_PART_COLOR, &style, 0, -1)) << "not readable";

    // With no records both calls fail.
    frameSet->SetNumPartAttributes(0);
    EXPECT_FALSE(frameSet->SetCommonPartAttributeBool(VT_PB_PA_VISIBLE, true, 0, -1));
    EXPECT_FALSE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_VISIBLE, &visible, 0, -1));
}

// With one frame and one record, -1, 1 and 1000 are all out of range for frames and records, and
// the item queries fail without writing through their pointers.
TEST_F(LoneFrameSet, IndicesOutsideTheArraysGiveNothing) {
    Generate(*frameSet, {{1, 1}});
    frameSet->UpdatePartAttributes();
    VTSelectItemKey key;
    key.Set(VTItemRef(1, 1, 1, 1), 0, VTSelectItemKey::NO_SUB_INDEX);
    VTVector position;
    float point[3];
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(frameSet->GetFrame(index), nullptr);
        EXPECT_EQ(frameSet->GetPartAttributes(index), nullptr);
        EXPECT_FALSE(frameSet->GetItemPosition(index, 1, key, nullptr, &position));
        EXPECT_FALSE(frameSet->GetItemPoint(index, 1, key, 0, point));
    }
    VTOArray<VTPart*> parts;
    // Frame 0 holds one part and frame 1 does not exist; frame -1 with part 1 in the reference
    // also finds one part.
    EXPECT_EQ(frameSet->GetPartsOfFrames(0, VTItemRef(), parts), 1);
    EXPECT_EQ(frameSet->GetPartsOfFrames(1, VTItemRef(), parts), 0);
    EXPECT_EQ(frameSet->GetPartsOfFrames(-1, VTItemRef(-1, -1, -1, 1), parts), 1);
}

TEST_F(LoneFrameSet, BoxesFromFramesAndUserBox) {
    VTBoundingBox box;
    // With no frames and no user box there is no box to return.
    EXPECT_FALSE(frameSet->GetBoundingBox(&box, 0, false, true, false));
    frameSet->SetUserBoundingBox(VTBoundingBox(-1, -2, -3, 1, 2, 3));
    ASSERT_TRUE(frameSet->GetBoundingBox(&box, 0, false, true, false));
    EXPECT_EQ(box, VTBoundingBox(-1, -2, -3, 1, 2, 3));

    // A frame whose one part spans (0, 0, 0) to (5, 1, 1).
    Generate(*frameSet, {{1, 1}});
    VTNodes* nodes = new VTNodes();
    nodes->SetNumNodes(2);
    (*nodes->GetCoordinates())[0] = VTVector(0, 0, 0);
    (*nodes->GetCoordinates())[1] = VTVector(5, 1, 1);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    frameSet->GetFrame(0)->GetPart(0)->SetNodes(display);
    frameSet->GetFrame(0)->UpdateBoundingBox(true);
    frameSet->UpdateBoundingBoxes(true);
    ASSERT_TRUE(frameSet->GetBoundingBox(&box, 0, false, true, false));
    // The frame box spanning (0, 0, 0) to (5, 1, 1) is merged with the user box, which widens only
    // the x maximum to 5.
    EXPECT_EQ(box, VTBoundingBox(-1, -2, -3, 5, 2, 3));
    ASSERT_TRUE(frameSet->GetBoundingBox(&box, 1, true, false, false));
    EXPECT_EQ(box, VTBoundingBox(-1, -2, -3, 5, 2, 3));

    const int count = frameSet->GetDisplayModelCount();
    // Updating displacements raises the display model count by one and marks frame 0's box stale.
    EXPECT_TRUE(frameSet->UpdateDisplacements(true));
    EXPECT_EQ(frameSet->GetDisplayModelCount(), count + 1);
    EXPECT_TRUE(frameSet->GetFrame(0)->IsBoundingBoxStale());
}

TEST(FrameSet, DumpsTwoLines) {
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    frameSet->SetID(11);
    vorntest::ConsoleCapture capture;
    frameSet->Dump();
    // The dump is exactly a header line and one indented ID line.
    EXPECT_EQ(capture.Text(), ">>>>VTFrameSet\n  m_iID: 11\n");
    VTRefCountClass::Release(frameSet);
}

// Fails one allocation at a time during construction, with a later allocation in each run.
// Whatever is missing, every operation must still return, and the error code must be 1002 exactly
// when a component getter returns null.
TEST(FrameSet, MissingComponentsAreReportedNotFollowed) {
    vorntest::ConsoleCapture quiet;
    // Each run lets another allocation of the construction fail; the
    // operations below use every component but the primitive manager,
    // which nothing here needs.
    int incomplete = 0;
    for (int skip = 0; skip < 40; ++skip) {
        SCOPED_TRACE(skip);
        VTTestSetAllocFailures(1, skip);
        VTFrameSet* frameSet = new VTFrameSet();
        // Failures are switched off right after construction, so only the constructor's
        // allocations can fail.
        VTTestSetAllocFailures(0);
        VTRefCountClass::AddRef(frameSet);
        const bool complete = frameSet->GetCutPlaneManager() && frameSet->GetCutSurfaceManager() &&
                              frameSet->GetIsoSurfaceManager() && frameSet->GetIsoVolumeManager() &&
                              frameSet->GetParticleTraceManager() && frameSet->GetFrameGenerator() &&
                              frameSet->GetSelectionManager() && frameSet->GetMirrorHandler() &&
                              frameSet->GetClipPlaneManager() && frameSet->GetAnnotationManager() &&
                              frameSet->GetColorLegendHandler();
        Generate(*frameSet, {{1, 1}});
        frameSet->UpdatePartAttributes();
        frameSet->OnPartAttributeChanged(16003);
        frameSet->OnPartAttributeChanged(16001);
        frameSet->OnPartAttributeChanged(16038);
        VTResultIDArray ids;
        frameSet->GetUsedScalarResultIDs(ids);
        frameSet->GetUsedVectorResultIDs(ids);
        VTResultID fringe(-1, -1);
        frameSet->GetScalarSettings(fringe);
        const bool displaced = frameSet->UpdateDisplacements(false);
        frameSet->Clear();
        VTCheckOutOfMemory(true);
        const bool toolsMissing = !frameSet->GetCutPlaneManager() || !frameSet->GetCutSurfaceManager() ||
                                  !frameSet->GetIsoSurfaceManager() || !frameSet->GetIsoVolumeManager() ||
                                  !frameSet->GetParticleTraceManager();
        // When any tool manager is missing, UpdateDisplacements must report failure.
        if (toolsMissing) {
            EXPECT_FALSE(displaced);
        }
        EXPECT_EQ(frameSet->GetErrorCode(), complete ? 0 : 1002);
        if (!complete) ++incomplete;
        VTRefCountClass::Release(frameSet);
    }
    // At least ten of the forty runs must leave the frame set incomplete.
    EXPECT_GE(incomplete, 10) << "every component is missing in some run";
}

TEST(FrameSetManager, HoldsReferencesAndDumps) {
    {
        vorntest::ConsoleCapture capture;
        VTFrameSetManager empty(nullptr);
        empty.Dump();
        // An empty manager dumps three lines, starting with its header.
        EXPECT_EQ(CountLines(capture.Text()), 3);
        EXPECT_EQ(capture.Text().rfind(">>>>VTFrameSetManager\n", 0), 0u);
    }

    bool onlyHereDestroyed = false;
    bool sharedDestroyed = false;
    WatchedFrameSet* shared = new WatchedFrameSet(&sharedDestroyed);
    VTRefCountClass::AddRef(shared);  // a view's reference
    {
        VTFrameSetManager manager(nullptr);
        WatchedFrameSet* onlyHere = new WatchedFrameSet(&onlyHereDestroyed);
        // AddFrameSet returns the new index and makes the manager the frame set's parent; indices
        // 2 and -1 return null.
        ASSERT_EQ(manager.AddFrameSet(onlyHere), 0);
        ASSERT_EQ(manager.AddFrameSet(shared), 1);
        EXPECT_EQ(onlyHere->GetParent(), &manager);
        EXPECT_EQ(manager.GetFrameSet(2), nullptr);
        EXPECT_EQ(manager.GetFrameSet(-1), nullptr);
        vorntest::ConsoleCapture capture;
        manager.Dump();
        // Each frame set adds its two dump lines to the manager's three.
        EXPECT_EQ(CountLines(capture.Text()), 3 + 2 * 2);
    }
    // Destroying the manager releases its references. The frame set it alone held is destroyed,
    // and the shared one survives until the test's Release.
    EXPECT_TRUE(onlyHereDestroyed);
    EXPECT_FALSE(sharedDestroyed);
    VTRefCountClass::Release(shared);
    EXPECT_TRUE(sharedDestroyed);
}

// Add returns the new item's index, or -1 when the asked ID is taken. With -1 the manager picks an
// ID; the fourth item gets 2, which the explicit IDs 3 and 1 left free.
TEST(ToolManagers, ItemsIDsAndCurrentItem) {
    VTIsoVolumeManager manager(nullptr);
    EXPECT_EQ(manager.Add(-1, false), 0);
    EXPECT_EQ(manager.Add(3, false), 1);
    EXPECT_EQ(manager.Add(1, false), 2);
    EXPECT_EQ(manager.Add(3, false), -1) << "an ID in use";
    EXPECT_EQ(manager.Add(-1, false), 3);
    EXPECT_EQ(manager.GetItemID(3), 2);
    EXPECT_EQ(manager.GetSettings(4), nullptr);
    EXPECT_EQ(manager.GetSettings(1)->GetDescription().Compare("Iso volume"), 0);
    // Item index 1 is expected to get a green back diffuse and fringe colours on.
    const VTColor c = manager.GetPartAttributes(1)->GetMaterial().diffuseBack;
    EXPECT_FLOAT_EQ(c.green, 1.0f) << "coloured by position";
    EXPECT_TRUE(manager.GetPartAttributes(1)->GetDrawFringeColors());

    // The current item is the last one added; removing it makes the new last item current.
    EXPECT_EQ(manager.GetCurrentIndex(), 3);
    manager.Remove(3);
    EXPECT_EQ(manager.GetCurrentIndex(), 2) << "the new last item";
    manager.SetSetFilter(4, 4);
    const int changes = manager.GetSettings(0)->GetChangeCount();
    // Repeating the same set filter must not raise an item's change count.
    manager.SetSetFilter(4, 4);
    EXPECT_EQ(manager.GetSettings(0)->GetChangeCount(), changes);
    // Remove(-1) removes every item and leaves no current item (-1).
    manager.Remove(-1);
    EXPECT_EQ(manager.GetNumItems(), 0);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
}
