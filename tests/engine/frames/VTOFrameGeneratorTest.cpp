// The frame generator against a scripted reader: its settings and property
// group, its change detection and the generation run with its refusals,
// failures, cancel and frame layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FakeDataInterface.h"
#include "TestSupport.h"
#include "FakeFrameSource.h"
#include "../data/ElementModels.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTOCutIsoSettings.h"
#include "VTODisplayTools.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTONodes.h"
#include "VTOProgress.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"
#include "VTOTrace.h"

using vorntest::FakeInterfaceScript;
using vorntest::FakeVTFReaderInstall;

namespace {

// Keeps the kind and text of every message sent to the instance's info handler in two parallel
// vectors, so the kind of a line sits at the same index as the line. The abort test relies on this
// to find the kind of the abort message.
class CaptureInfo : public VTInfoHandler {
public:
    // Sets the inherited debug flag in the constructor, before Build installs the handler, so it
    // applies to every message of the test.
    CaptureInfo() { m_bDebugInfo = true; }
    void Message(int kind, const VTString& text) override {
        kinds.push_back(kind);
        lines.push_back(text.GetStr());
    }
    // Count matches whole lines only. Lines that end in a varying part, such as the time in
    // "Display model generated. Time used: ...", have to be counted with CountPrefix.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    int CountPrefix(const std::string& prefix) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            // compare(0, n, prefix) takes at most the line's own length, so a line shorter than
            // the prefix never matches. An empty prefix matches every line.
            return l.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::vector<int> kinds;
    std::vector<std::string> lines;
};

// A frame set that counts the generator's hooks.
class CountingFrameSet : public VTFrameSet {
public:
    // Records each slot the generator reports as updated, in call order. The layout test expects
    // only the state-frame slots here, for example 0, 3 and 6 for three states with two interstate
    // frames.
    bool OnFrameUpdated(int index, VTFrame*) override {
        updated.push_back(index);
        return true;
    }
    // Counts finished display models. The reuse test expects one per successful Run, including a
    // run that reuses every frame.
    bool OnDisplayModelGenerated() override {
        ++generated;
        return true;
    }
    std::vector<int> updated;
    int generated = 0;
};

// Reports an abort once the database holds the given number of states.
class AbortingProgress : public VTProgress {
public:
    // Abort is tied to loaded data, not to calls. IsAborted polls the database's state count, so
    // with states = 2 the run sees the abort as soon as states 1 and 2 are both in the database,
    // whatever number of progress calls came before.
    AbortingProgress(VTDatabase* database, int states) : m_pDatabase(database), m_iStates(states) {}
    bool IsAborted() override { return m_pDatabase->GetNumStates() >= m_iStates; }

private:
    VTDatabase* m_pDatabase;
    int m_iStates;
};

// A database that reports the states it is not to have as loaded.
class ForgetfulDatabase : public VTDatabase {
public:
    // For the forgotten ID this returns true without calling the base class. The caller sees
    // success, but the state never enters the database. Every other ID is passed through
    // unchanged.
    bool AddState(int stateID, const VTStateLoadRequest& request, bool reload, VTProgress* progress) override {
        if (stateID == forgotten) return true;
        return VTDatabase::AddState(stateID, request, reload, progress);
    }
    int forgotten = -1;
};

// Copies the holder's current error into a fresh VTError, so tests can read its code and message
// as a value.
VTError ErrorOf(VTErrorBase& holder) {
    VTError e;
    holder.GetError(e, true);
    return e;
}

// The messages of an error and its inner chain, outermost first.
std::vector<std::string> Chain(const VTError& error) {
    std::vector<std::string> out;
    // Follows GetInnerError until it returns null. An error with no inner error gives a one-entry
    // vector, so callers assert the size before they index.
    for (const VTError* e = &error; e; e = e->GetInnerError()) out.push_back(e->GetMessage().GetStr());
    return out;
}

// Five states (IDs 1 to 5, geometry = state ID) of model 1, one scalar
// result 10 per node, one set 60; state 1 is a time state at 0.5, state 2 a
// frequency state.
class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { Build(new VTDatabase()); }

    // The fixture fields read by the script lambdas (m_numStates, m_sharedGeometry, m_hexParts,
    // m_withDisplacements) must be set before Build, so subclasses assign them in SetUp first.
    // m_unreadableState is read at each geometry call, so a test may set it after Build.
    void Build(VTDatabase* database) {
        ASSERT_TRUE(m_instance.Init());
        m_info = new CaptureInfo();
        m_instance.SetInfoHandler(m_info);
        m_db = database;
        // ID 3 is what SetDatabaseID(3) at the end of Build looks up. The refusal test renames the
        // database to 5 to make that lookup fail with error 1500.
        m_db->SetID(3);
        ASSERT_GE(m_instance.GetDataManager()->m_apDatabases.Add(m_db), 0);
        VTStringArray names;
        names.Set(0, "result.vtf");
        m_db->SetFileNames(names);

        FakeInterfaceScript& script = m_install.Script();
        // Each state id from 1 to m_numStates gets reference value 0.5 * id (state 3 gets 1.5) and
        // type 0, except id 2, which gets type 1. Its geometry ID is 1 when geometry is shared and
        // the state ID otherwise. Every state uses model 1. Scalar results 10 and 11 and set 60
        // are always present. Displacement 30 is added only when m_withDisplacements is set.
        script.fillMetaData = [this](VTDatabaseMetaData* md, void*) {
            for (int id = 1; id <= m_numStates; ++id) {
                VTDataStateInfo* info = new VTDataStateInfo();
                info->m_iID = id;
                info->m_fRefValue = 0.5f * id;
                info->m_iStateType = id == 2 ? 1 : 0;
                info->m_aiModelIDs.Add(1);
                info->m_aiGeometryIDs.Add(m_sharedGeometry ? 1 : id);
                md->m_apStateInfo.Add(info);
            }
            VTDataFEMModelInfo* model = new VTDataFEMModelInfo();
            model->m_iID = 1;
            model->m_bReadFromInterface = true;
            md->m_apFEMModelInfo.Add(model);
            VTDataResultInfo* scalar = new VTDataResultInfo();
            scalar->m_iID = 10;
            scalar->m_iMapping = 1;
            md->m_apScalarInfo.Add(scalar);
            VTDataResultInfo* second = new VTDataResultInfo();
            second->m_iID = 11;
            second->m_iMapping = 1;
            md->m_apScalarInfo.Add(second);
            VTDataSetInfo* set = new VTDataSetInfo();
            set->m_iID = 60;
            md->m_apSetInfo.Add(set);
            if (m_withDisplacements) {
                VTDataResultInfo* displacement = new VTDataResultInfo();
                displacement->m_iID = 30;
                displacement->m_iMapping = 1;
                md->m_apDisplacementInfo.Add(displacement);
            }
            return true;
        };
        // Node 0 of state s moves by s along x, node 1 stays.
        script.getDisplacement = [](const VTFEMResultSpec& wanted, VTDataDisplacements* target) {
            target->SetID(wanted.resultID.resultID);
            VTNodes* nodes = new VTNodes();
            nodes->SetNumNodes(2);
            (*nodes->GetCoordinates())[0] = VTVector(static_cast<float>(wanted.stateID), 0.0f, 0.0f);
            (*nodes->GetCoordinates())[1] = VTVector(1.0f, 0.0f, 0.0f);
            VTDataPartDisplacements* part = new VTDataPartDisplacements();
            part->SetNodes(nodes);
            return target->AddPartDisplacements(part) >= 0;
        };
        script.getGeometry = [this](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
            // Returning false here is what produces the innermost "Error getting geometry from
            // interface" in the failure chain of the unreadable-state test.
            if (wanted.stateID == m_unreadableState) return false;
            target->SetID(wanted.geometryID);
            VTDataFEMPart* part = new VTDataFEMPart();
            part->SetID(1);
            // The 2 x 1 x 1 hexahedron block gives two elements. Their twelve faces, less the two
            // that face each other, leave the 10 outer quads the part-update tests expect.
            if (m_hexParts) {
                VTDataFEMElements* elements = new VTDataFEMElements();
                VTNodes* nodes = new VTNodes();
                elementmodels::HexBlock(2, 1, 1, elements, nodes);
                part->SetElements(elements);
                part->SetNodes(nodes);
                return target->AddPart(part) >= 0;
            }
            // Without m_hexParts the part gets two nodes and no elements. This is enough for state
            // frames, but it produces no surface.
            VTNodes* nodes = new VTNodes();
            nodes->SetNumNodes(2);
            (*nodes->GetCoordinates())[0] = VTVector(0.0f, 0.0f, 0.0f);
            (*nodes->GetCoordinates())[1] = VTVector(1.0f, 0.0f, 0.0f);
            part->SetNodes(nodes);
            return target->AddPart(part) >= 0;
        };
        // Value 0 is the state ID and value 1 is ten times it, so state 3 yields {3, 30}. The
        // script counts "GetScalar" calls, which the reuse tests compare across runs.
        script.getScalar = [](const VTFEMResultSpec& wanted, VTDataScalarResult* target) {
            VTDataPartScalarResult* part = new VTDataPartScalarResult();
            part->SetMapping(1);
            part->SetNumResults(2, false);
            part->SetValue(0, static_cast<float>(wanted.stateID));
            part->SetValue(1, 10.0f * wanted.stateID);
            return target->AddPartResult(part) >= 0;
        };
        // The default visibility and set callbacks only stamp the ID and add no data. No element
        // is hidden unless a test replaces getVisibility, and set 60 holds nothing.
        script.getVisibility = [](const VTFEMResultSpec& wanted, VTDataVisibilityResult* target) {
            target->SetID(wanted.resultID.resultID);
            return true;
        };
        script.getSet = [](const VTFEMSetSpec& wanted, VTDataSet* target) {
            target->SetID(wanted.setID);
            return true;
        };
        ASSERT_TRUE(m_db->Open(nullptr));

        // MakeFrameSet is virtual so ResultSettingsHooksTest can substitute a HookFrameSet. ID 11
        // is the first user ID the generator's property group carries, and the ID NewGroup passes
        // as the first user ID.
        m_frameSet = MakeFrameSet();
        m_frameSet->SetID(11);
        ASSERT_GE(m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(m_frameSet), 0);
        m_gen = m_frameSet->GetFrameGenerator();
        ASSERT_TRUE(m_gen->SetDatabaseID(3));
        m_gen->SetFEMModelID(1);
    }

    virtual CountingFrameSet* MakeFrameSet() { return new CountingFrameSet(); }

    // An ASSERT inside a void helper returns only from the helper. A refused list marks the test
    // failed, but the calling test body keeps running.
    void SetStates(std::initializer_list<int> ids) {
        VTIntArray list;
        for (int id : ids) list.Add(id);
        ASSERT_TRUE(m_gen->SetStateIDs(list));
    }

    // This reads the generator's current list rather than what was last set, because failed or
    // aborted runs trim the list to the states that were kept.
    std::vector<int> StateIDs() const {
        std::vector<int> out;
        for (int i = 0; i < m_gen->GetStateIDList().GetNumItems(); ++i) out.push_back(m_gen->GetStateIDList()[i]);
        return out;
    }

    // Frame IDs by slot, -2 for an empty slot.
    std::vector<int> FrameIDs() const {
        std::vector<int> out;
        for (int i = 0; i < m_frameSet->GetNumFrames(); ++i) {
            VTFrame* frame = m_frameSet->GetFrame(i);
            out.push_back(frame ? frame->GetFrameID() : -2);
        }
        return out;
    }

    // The second argument -1 is what every run here passes. The refusal test instead passes 4, a
    // state missing from the list, and expects nothing to be loaded.
    bool Run(VTProgress* progress = nullptr) { return m_gen->GenerateDisplayModel(progress, -1, false, false); }

    // Members are destroyed in reverse order. The reader install is declared before the instance,
    // so it outlives the instance and the database the instance holds.
    FakeVTFReaderInstall m_install;
    VTDArireAPIInstance m_instance{1};
    CaptureInfo* m_info = nullptr;
    VTDatabase* m_db = nullptr;
    CountingFrameSet* m_frameSet = nullptr;
    VTFrameGenerator* m_gen = nullptr;
    int m_unreadableState = -1;
    int m_numStates = 5;
    bool m_withDisplacements = false;
    bool m_sharedGeometry = false;
    bool m_hexParts = false;
};

// Two hexahedra per state in one part; the states share geometry 1.
class PartUpdateTest : public GeneratorTest {
protected:
    // This assigns the two fields and calls Build directly, instead of GeneratorTest::SetUp, so
    // the database is opened only once and already with hexahedral, shared geometry.
    void SetUp() override {
        m_sharedGeometry = true;
        m_hexParts = true;
        Build(new VTDatabase());
    }
    // Returns null for an empty slot or a missing part, so callers assert before dereferencing.
    VTPart* Part(int frame, int index = 0) const {
        VTFrame* f = m_frameSet->GetFrame(frame);
        return f ? f->GetPart(index) : nullptr;
    }
};

// Keeps every percentage and message in call order. The tests check the first and last message and
// that every percentage lies within 0 to 100.
class RecordingProgress : public VTProgress {
public:
    void SetProgress(int percent) override { values.push_back(percent); }
    void ShowMessage(const VTString& text) override { messages.push_back(text.GetStr()); }
    std::vector<int> values;
    std::vector<std::string> messages;
};

}  // namespace

// ---------------------------------------------------------------------------
// Settings

TEST_F(GeneratorTest, NewDatabaseIDResetsSettingsAndClearsTheFrames) {
    // The reference state: two states, set mode 1, three interstate frames, a fringe result and
    // two frames. The second half checks that a new ID clears all of this.
    SetStates({1, 2});
    m_gen->SetSetMode(1);
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(3));
    m_gen->SetFringeResultID(VTResultID(10, -1));
    vorntest::Generate(*m_frameSet, {{1, 1}}, 2);

    // Setting the ID the generator already has returns false and keeps every setting, which the
    // following checks confirm. The rebuild table depends on this and changes to -1 first.
    EXPECT_FALSE(m_gen->SetDatabaseID(3)) << "the current ID";
    EXPECT_EQ(m_gen->GetSetMode(), 1);
    EXPECT_EQ(m_gen->GetNumInterstateFrames(), 3);
    EXPECT_EQ(StateIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(m_frameSet->GetNumFrames(), 2);

    // A different ID resets everything to defaults: set mode 0, no interstate frames, empty state
    // and model lists, fringe (-1, -1), bounce and inner-surface removal on, and item colour
    // source 2. The frames are emptied, but the generator stays tied to the same frame set.
    EXPECT_TRUE(m_gen->SetDatabaseID(4));
    EXPECT_EQ(m_gen->GetDatabaseID(), 4);
    EXPECT_EQ(m_gen->GetSetMode(), 0);
    EXPECT_EQ(m_gen->GetNumInterstateFrames(), 0);
    EXPECT_TRUE(StateIDs().empty());
    EXPECT_TRUE(m_gen->GetFEMModelIDList().GetNumItems() == 0);
    EXPECT_EQ(m_gen->GetFringeResultID(), VTResultID(-1, -1));
    EXPECT_TRUE(m_gen->GetModeShapeBounce());
    EXPECT_TRUE(m_gen->GetRemoveInnerSurfaces());
    EXPECT_EQ(m_gen->GetItemColorSource(), 2);
    EXPECT_EQ(m_frameSet->GetNumFrames(), 0);
    EXPECT_EQ(m_gen->GetFrameSet(), m_frameSet);
}

// Each row first sets mode 1, then the tested mode. Mode 0 stores mask 0 and value 0, and mode 2
// stores mask 4 and value 0. Modes 7 and -1 change nothing, so mode 1's mask 4, value 4 and
// read-back 1 remain.
TEST_F(GeneratorTest, SetModesStoreTheirFilterAndOthersAreIgnored) {
    struct Row {
        int mode;
        int mask;
        int value;
        int readBack;
    };
    // Each row starts from mode 1 (mask 4, value 4).
    const Row rows[] = {{0, 0, 0, 0}, {1, 4, 4, 1}, {2, 4, 0, 2}, {7, 4, 4, 1}, {-1, 4, 4, 1}};
    for (const Row& row : rows) {
        m_gen->SetSetMode(1);
        m_gen->SetSetMode(row.mode);
        EXPECT_EQ(m_gen->GetSetFilterMask(), row.mask) << row.mode;
        EXPECT_EQ(m_gen->GetSetFilterValue(), row.value) << row.mode;
        EXPECT_EQ(m_gen->GetSetMode(), row.readBack) << row.mode;
    }
}

// Adding a set ID already present reports success without adding it again (two entries remain).
// Removing an absent ID reports failure, and -1 empties the list.
TEST_F(GeneratorTest, ListSettersAndNegativeCounts) {
    EXPECT_TRUE(m_gen->SetVisibleSetID(60));
    EXPECT_TRUE(m_gen->AddVisibleSetID(61));
    EXPECT_TRUE(m_gen->AddVisibleSetID(60)) << "present counts as success";
    EXPECT_EQ(m_gen->GetVisibleSetIDList().GetNumItems(), 2);
    EXPECT_TRUE(m_gen->RemoveVisibleSetID(60));
    EXPECT_FALSE(m_gen->RemoveVisibleSetID(60));
    EXPECT_TRUE(m_gen->SetVisibleSetID(-1));
    EXPECT_EQ(m_gen->GetVisibleSetIDList().GetNumItems(), 0);

    m_gen->SetDisplacementResultID(-1);
    VTIntArray ids(5);
    // The getter leaves ids holding exactly the generator's list: no entries after a displacement
    // ID of -1, and the single entry 4 for the visibility result.
    m_gen->GetDisplacementResultIDs(ids);
    EXPECT_EQ(ids.GetNumItems(), 0);
    m_gen->SetVisibilityResultID(4);
    m_gen->GetVisibilityResultIDs(ids);
    ASSERT_EQ(ids.GetNumItems(), 1);
    EXPECT_EQ(ids[0], 4);

    ASSERT_TRUE(m_gen->SetNumInterstateFrames(2));
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(6));
    // A negative count is refused with false, and the earlier 2 and 6 stay.
    EXPECT_FALSE(m_gen->SetNumInterstateFrames(-1));
    EXPECT_FALSE(m_gen->SetNumModeShapeFrames(-5));
    EXPECT_EQ(m_gen->GetNumInterstateFrames(), 2);
    EXPECT_EQ(m_gen->GetNumModeShapeFrames(), 6);
}

// The bound itself is accepted. Then 9 is set as the value that must survive each refused count.
TEST_F(GeneratorTest, ModeShapeCountsNoDisplayCouldUseAreRefusedAndTheEarlierCountStays) {
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(VTFrameGenerator::kMaxModeShapeFrames));
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(9));
    for (int n : {VTFrameGenerator::kMaxModeShapeFrames + 1, 1000000000, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(m_gen->SetNumModeShapeFrames(n));
        EXPECT_EQ(m_gen->GetNumModeShapeFrames(), 9);
        // A file's frame-set settings reach the generator as a property group.
        VTPropertyGroupAPI group;
        group.SetInt(VT_PI_FG_NUM_MODE_SHAPE_FRAMES, n);
        // Applying the group reports success even though the count inside it is refused, so the
        // result of ApplyPropertyGroup cannot detect the refusal. The count must be read back.
        EXPECT_TRUE(m_gen->ApplyPropertyGroup(group));
        EXPECT_EQ(m_gen->GetNumModeShapeFrames(), 9);
    }
}

// Both roads refuse a count above 10000 and keep 2. The setter returns false, and both leave error
// 1005 with the refused value in the message. For INT_MAX the text reads "Number of interstate
// frames 2147483647 is outside 0 to 10000".
TEST_F(GeneratorTest, InterstateCountsNoDisplayCouldUseAreRefusedAndTheEarlierCountStays) {
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(VTFrameGenerator::kMaxInterstateFrames));
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(2));
    EXPECT_EQ(m_gen->GetErrorCode(), 0);
    for (int n : {VTFrameGenerator::kMaxInterstateFrames + 1, 1000000000, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(m_gen->SetNumInterstateFrames(n));
        EXPECT_EQ(m_gen->GetNumInterstateFrames(), 2);
        const VTError error = ErrorOf(*m_gen);
        EXPECT_EQ(error.GetCode(), 1005);
        EXPECT_EQ(std::string(error.GetMessage().GetStr()),
                  "Number of interstate frames " + std::to_string(n) + " is outside 0 to 10000");
        // A file's frame-set settings reach the generator as a property group.
        VTPropertyGroupAPI group;
        group.SetInt(VT_PI_FG_NUM_INTERSTATE_FRAMES, n);
        EXPECT_TRUE(m_gen->ApplyPropertyGroup(group));
        EXPECT_EQ(m_gen->GetNumInterstateFrames(), 2);
        EXPECT_EQ(ErrorOf(*m_gen).GetCode(), 1005);
    }
}

// Settings asking 10^9 frames between each two of three states once sized
// the frame list for two billion frames (16 GB): the count is refused, the
// run makes the three state frames at once. A sane count still applies.
TEST_F(GeneratorTest, SettingsGroupOfAHugeInterstateCountMakesTheStateFramesOnly) {
    // Traced: with 10^9 the count is refused and stays 0, so three states give three frames and
    // state 3 sits in slot 2. With 2, the run has 3 state frames plus 2 frames in each of the two
    // gaps, which is 7, and state 3 sits in slot 6.
    struct Case {
        int interstate;
        int frames;
        int errorCode;
    };
    const Case cases[] = {{1000000000, 3, 1005}, {2, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interstate);
        // Frames and count are reset each pass, so the second case starts from the same clean
        // state as the first.
        m_frameSet->SetNumFrames(0);
        ASSERT_TRUE(m_gen->SetNumInterstateFrames(0));
        VTPropertyGroupAPI group;
        ASSERT_TRUE(group.SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS));
        const VTIntArray states(1, 2, 3);
        group.SetIntArray(VT_PI_FG_STATE_IDS, &states);
        group.SetInt(VT_PI_FG_NUM_INTERSTATE_FRAMES, c.interstate);
        ASSERT_TRUE(m_gen->ApplyPropertyGroup(group));
        EXPECT_EQ(ErrorOf(*m_gen).GetCode(), c.errorCode);
        EXPECT_EQ(StateIDs(), (std::vector<int>{1, 2, 3}));
        ASSERT_TRUE(Run()) << m_gen->GetErrorCode();
        EXPECT_EQ(m_frameSet->GetNumFrames(), c.frames);
        EXPECT_EQ(m_frameSet->GetFrame(c.frames - 1)->GetFrameID(), 3);
    }
}

// A settings group whose state list repeats the IDs of the states a million
// times once made a frame of every entry (three million frames, inserted
// one at a time). A state list may hold as many entries as the frame bound
// or as the database has states, whichever is more; a longer one is refused
// (error 1005) by every road, and the earlier list stays.
TEST_F(GeneratorTest, StateListsLongerThanARunMayShowAreRefusedAndTheEarlierListStays) {
    // With five states, fewer than the bound, the list limit is the frame bound
    // kMaxStateListFrames.
    SetStates({1, 2, 3});
    EXPECT_EQ(m_gen->GetMaxNumStateIDs(), VTFrameGenerator::kMaxStateListFrames);
    VTPropertyGroupAPI group;
    ASSERT_TRUE(group.SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS));
    ASSERT_TRUE(group.ReserveProperties(3000000));
    for (int r = 0; r < 1000000; ++r)
        for (int id : {1, 2, 3}) ASSERT_TRUE(group.SetInt(VT_PI_FG_STATE_IDS, id, false));
    // The group is applied as a whole with success, but the state list inside it is refused with
    // 1005. The list stays {1, 2, 3}, so the run still makes three frames.
    EXPECT_TRUE(m_gen->ApplyPropertyGroup(group));
    VTError error = ErrorOf(*m_gen);
    EXPECT_EQ(error.GetCode(), 1005);
    EXPECT_EQ(std::string(error.GetMessage().GetStr()),
              "A state list of 3000000 entries is more than the 10000 frames a run may show");
    EXPECT_EQ(StateIDs(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(Run()) << m_gen->GetErrorCode();
    EXPECT_EQ(m_frameSet->GetNumFrames(), 3);

    struct Row {
        int entries;
        bool taken;
    };
    // Row order matters. The 10000-entry row leaves a 10000-entry list, and the refused
    // 10001-entry row must leave exactly that. Before each group is applied, the list is reset to
    // {2}, so a refused group leaves one entry.
    for (const Row& row : {Row{10000, true}, Row{10001, false}}) {
        SCOPED_TRACE(row.entries);
        VTIntArray list;
        ASSERT_TRUE(list.Alloc(row.entries));
        // i % 5 + 1 cycles through IDs 1 to 5, so every entry names an existing state and only the
        // length is under test.
        for (int i = 0; i < row.entries; ++i) list.Add(i % 5 + 1);
        EXPECT_EQ(m_gen->SetStateIDs(list), row.taken);
        EXPECT_EQ(m_gen->GetStateIDList().GetNumItems(), row.taken ? row.entries : 10000);
        VTPropertyGroupAPI settings;
        ASSERT_TRUE(settings.SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS));
        ASSERT_TRUE(settings.SetIntArray(VT_PI_FG_STATE_IDS, &list));
        SetStates({2});
        EXPECT_TRUE(m_gen->ApplyPropertyGroup(settings));
        EXPECT_EQ(m_gen->GetStateIDList().GetNumItems(), row.taken ? row.entries : 1);
    }
}

// The other lists of a settings group take what they hold, millions of
// entries too, in time in step with their size: each list grew a bounded
// step at a time, copying itself each time.
TEST_F(GeneratorTest, SettingsListsOfMillionsOfEntriesApplyWhole) {
    // Five million visible set IDs and five million vector result pairs. Both lists must arrive
    // complete and in order (last entry n - 1 = 4999999), and the 20-second limit checks that
    // applying them costs time about in step with n.
    const int n = 5000000;
    VTPropertyGroupAPI group;
    ASSERT_TRUE(group.SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS));
    ASSERT_TRUE(group.ReserveProperties(2 * n));
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(group.SetInt(VT_PI_FG_VISIBLE_SET_IDS, i, false));
        ASSERT_TRUE(group.SetResultID(VT_PR_FG_VECTOR_RESULT_IDS, VTResultID(i, -1), false));
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_gen->ApplyPropertyGroup(group));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(m_gen->GetVisibleSetIDList().GetNumItems(), n);
    EXPECT_EQ(m_gen->GetVisibleSetIDList()[n - 1], n - 1);
    VTResultIDArray vectors;
    ASSERT_TRUE(m_gen->GetVectorResultIDs(vectors));
    ASSERT_EQ(vectors.GetNumItems(), n);
    EXPECT_EQ(vectors.Get(n - 1).resultID, n - 1);
    EXPECT_LT(seconds, 20.0);
}

// A file of more states than the frame bound shows them all.
class MoreStatesThanTheFrameBoundTest : public GeneratorTest {
protected:
    // The state count must be set before the base SetUp, because fillMetaData reads it when the
    // database opens.
    void SetUp() override {
        m_numStates = VTFrameGenerator::kMaxStateListFrames + 2000;
        GeneratorTest::SetUp();
    }
};

TEST_F(MoreStatesThanTheFrameBoundTest, TheStateListMayHoldEveryState) {
    const int states = VTFrameGenerator::kMaxStateListFrames + 2000;
    // With 12000 states, more than the 10000 bound, the list limit becomes the state count. One
    // entry more than that is refused with 1005 and the full list stays.
    EXPECT_EQ(m_gen->GetMaxNumStateIDs(), states);
    VTIntArray all;
    ASSERT_TRUE(all.SetSequence(states, 1));
    EXPECT_TRUE(m_gen->SetStateIDs(all));
    EXPECT_EQ(m_gen->GetStateIDList().GetNumItems(), states);
    ASSERT_TRUE(all.Add(1));
    EXPECT_FALSE(m_gen->SetStateIDs(all));
    EXPECT_EQ(ErrorOf(*m_gen).GetCode(), 1005);
    EXPECT_EQ(m_gen->GetStateIDList().GetNumItems(), states);
}

// The settings here are chosen so that lists both with and without entries appear in the written
// group.
TEST_F(GeneratorTest, PropertyGroupWritesTheSettingsInOrder) {
    SetStates({1, 2});
    m_gen->AddVectorResultID(VTResultID(20, -1));
    m_gen->SetSetMode(2);
    m_gen->SetNumInterstateFrames(3);
    VTPropertyGroupAPI group;
    ASSERT_TRUE(m_gen->GetPropertyGroup(group));
    EXPECT_EQ(group.GetClassType(), VT_CT_FRAME_GENERATOR_SETTINGS);
    ASSERT_GE(group.GetNumUserIDs(), 1);
    // The first user ID is the frame set's ID 11 from Build.
    EXPECT_EQ(group.GetUserID(0), 11);

    std::vector<int> order;
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const int id = group.GetProperty(i)->GetID();
        // Consecutive entries with the same ID are collapsed, so a list written as several entries
        // of one property counts once in the order.
        if (order.empty() || order.back() != id) order.push_back(id);
    }
    // Empty lists write nothing: 12003 holds model 1, 12004, 12011 and
    // 12013 are empty.
    EXPECT_EQ(order, (std::vector<int>{12002, 12003, 12005, 12006, 12007, 12008, 12009, 12010, 12012, 12014, 12016,
                                       12017, 12022, 12019, 12020, 12021, 12023}));
    EXPECT_EQ(group.GetInt(VT_PI_FG_SET_MODE, -1), 2);
    EXPECT_EQ(group.GetInt(VT_PI_FG_NUM_INTERSTATE_FRAMES, -1), 3);

    // Applied to another generator: the same settings; an empty list in a
    // group leaves the list as it is.
    VTFrameGenerator other;
    VTIntArray kept(7, 8);
    ASSERT_TRUE(other.SetStateIDs(kept));
    ASSERT_TRUE(other.ApplyPropertyGroup(group));
    EXPECT_EQ(other.GetStateIDList(), m_gen->GetStateIDList());
    EXPECT_EQ(other.GetSetMode(), 2);
    EXPECT_EQ(other.GetNumInterstateFrames(), 3);
    VTResultIDArray vectors;
    ASSERT_TRUE(other.GetVectorResultIDs(vectors));
    EXPECT_EQ(vectors.GetNumItems(), 1);

    // Three cases in one group: the negative mode-shape count is refused and stays 0, the unknown
    // set mode 9 is ignored so mode 2 stays, and the displacement ID 30 is taken.
    VTPropertyGroupAPI partial;
    partial.SetInt(VT_PI_FG_NUM_MODE_SHAPE_FRAMES, -4);
    partial.SetInt(VT_PI_FG_SET_MODE, 9);
    partial.SetInt(VT_PI_FG_DISPLACEMENT_RESULT_ID, 30);
    ASSERT_TRUE(other.ApplyPropertyGroup(partial));
    EXPECT_EQ(other.GetStateIDList(), m_gen->GetStateIDList()) << "no 12002 entries: the list stays";
    EXPECT_EQ(other.GetNumModeShapeFrames(), 0) << "a negative count is refused";
    EXPECT_EQ(other.GetSetMode(), 2);
    EXPECT_EQ(other.GetDisplacementResultID(), 30);
}

// Each tool gets a different result ID, 1 to 7, so the returned order shows the tool order:
// fringe, contour, iso surface, iso volume, cut plane map, cut surface map, particle trace. The
// cut surface's contour pair (-3, 0) is left out.
TEST_F(GeneratorTest, UsedScalarPairsComeInTheToolOrder) {
    m_gen->SetFringeResultID(VTResultID(1, 0));
    m_gen->SetContourResultID(VTResultID(2, 0));
    auto iso = m_frameSet->GetIsoSurfaceManager();
    iso->GetSettings(iso->Add(-1, false))->SetIsoScalarResultID(VTResultID(3, 0));
    auto volume = m_frameSet->GetIsoVolumeManager();
    volume->GetSettings(volume->Add(-1, false))->SetIsoScalarResultID(VTResultID(4, 0));
    auto cut = m_frameSet->GetCutPlaneManager();
    cut->GetSettings(cut->Add(-1, false))->SetMapScalarResultID(VTResultID(5, 0));
    auto surface = m_frameSet->GetCutSurfaceManager();
    auto* cutSurface = surface->GetSettings(surface->Add(-1, false));
    cutSurface->SetMapScalarResultID(VTResultID(6, 0));
    cutSurface->SetContourLinesResultID(VTResultID(-3, 0));
    auto traces = m_frameSet->GetParticleTraceManager();
    traces->GetSettings(traces->Add(-1, false, false))->SetMapScalarResultID(VTResultID(7, 0));

    VTResultIDArray ids;
    m_gen->GetUsedScalarResultIDs(ids, true, true, true);
    std::vector<int> got;
    for (int i = 0; i < ids.GetNumItems(); ++i) got.push_back(ids.Get(i).resultID);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // The list is built again with the fringe pair negative and the second flag false. ID 3 comes
    // first, so neither a fringe nor a contour pair precedes the iso surface.
    m_gen->SetFringeResultID(VTResultID(-1, 5));
    m_gen->GetUsedScalarResultIDs(ids, true, false, true);
    EXPECT_EQ(ids.Get(0).resultID, 3) << "a negative pair is removed";
}

// For four frames the expected factors are cosines. Without bounce they are cos(i * pi / 4) = 1,
// 0.707, 0, -0.707. With bounce, cos(i * pi / 2) = 1, 0, -1, 0. Only-positive without bounce uses
// cos(i * pi / 8) = 1, 0.924, 0.707, 0.383. Only-positive with bounce gives 1, 0.707, 0, 0.707.
TEST(FrameGeneratorModeShapes, FactorsOfFourFrames) {
    struct Row {
        bool bounce;
        bool onlyPositive;
        float factors[4];
    };
    const Row rows[] = {{true, false, {1.0f, 0.0f, -1.0f, 0.0f}},
                        {false, false, {1.0f, 0.707f, 0.0f, -0.707f}},
                        {true, true, {1.0f, 0.707f, 0.0f, 0.707f}},
                        {false, true, {1.0f, 0.924f, 0.707f, 0.383f}}};
    VTFrameGenerator generator;
    ASSERT_TRUE(generator.SetNumModeShapeFrames(4));
    for (const Row& row : rows) {
        generator.SetModeShapeBounce(row.bounce);
        generator.SetModeShapeOnlyPositive(row.onlyPositive);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(generator.GetModeShapeFactor(i), row.factors[i], 1e-3)
                << "bounce " << row.bounce << " positive " << row.onlyPositive << " frame " << i;
    }
}

// ---------------------------------------------------------------------------
// Refusals and failures

TEST_F(GeneratorTest, RefusalsLeaveTheFramesAsTheyWere) {
    // These two frames and the pointer to the first must come through every refusal unchanged.
    vorntest::Generate(*m_frameSet, {{1, 1}}, 2);
    VTFrame* first = m_frameSet->GetFrame(0);

    // No database with the ID.
    m_db->SetID(5);
    SetStates({1});
    EXPECT_FALSE(Run());
    VTError error = ErrorOf(*m_gen);
    EXPECT_EQ(error.GetCode(), 1500);
    EXPECT_EQ(std::string(error.GetMessage().GetStr()), "Database not found: ID: 3");
    m_db->SetID(3);

    struct Row {
        std::vector<int> states;
        int interstate;
        const char* text;
    };
    // Mode-shape runs with 12 frames are refused with 1004 when the list holds two states or none,
    // and when interstate frames are also asked for. The frames are untouched and drawing is not
    // left blocked.
    const Row rows[] = {{{1, 2}, 0, "Mode shape animation requires only one state specified."},
                        {{}, 0, "Mode shape animation requires only one state specified."},
                        {{1}, 2, "Interstate frames is not possible when doing mode shape animation"}};
    for (const Row& row : rows) {
        VTIntArray states;
        for (int id : row.states) states.Add(id);
        m_gen->SetStateIDs(states);
        m_gen->SetNumModeShapeFrames(12);
        m_gen->SetNumInterstateFrames(row.interstate);
        EXPECT_FALSE(Run());
        error = ErrorOf(*m_gen);
        EXPECT_EQ(error.GetCode(), 1004);
        EXPECT_EQ(std::string(error.GetMessage().GetStr()), row.text);
        EXPECT_EQ(m_frameSet->GetNumFrames(), 2);
        EXPECT_EQ(m_frameSet->GetFrame(0), first);
        EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
    }

    // A single state that the list lacks: nothing to do.
    m_gen->SetNumModeShapeFrames(0);
    m_gen->SetNumInterstateFrames(0);
    SetStates({1, 2});
    // Asking for state 4, which is not in {1, 2}, succeeds without reading any geometry and keeps
    // the existing first frame.
    EXPECT_TRUE(m_gen->GenerateDisplayModel(nullptr, 4, false, false));
    EXPECT_EQ(m_frameSet->GetFrame(0), first);
    EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
    EXPECT_EQ(m_install.Script().Count("GetGeometry"), 0);
}

// State 2 fails to load. The run returns false but keeps the frame of state 1 and trims the state
// list to match. The error chain reads from outermost to innermost, and no completion message is
// written.
TEST_F(GeneratorTest, UnreadableStateKeepsTheFirstFrame) {
    SetStates({1, 2, 3});
    m_unreadableState = 2;
    EXPECT_FALSE(Run());
    EXPECT_EQ(FrameIDs(), (std::vector<int>{1}));
    EXPECT_EQ(StateIDs(), (std::vector<int>{1}));
    EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
    VTError error = ErrorOf(*m_gen);
    const std::vector<std::string> chain = Chain(error);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain[0], "Error creating display model");
    EXPECT_EQ(chain[1], "Error reading state ID=2 from DataModel.");
    EXPECT_EQ(chain[2], "Error getting geometry from interface");
    EXPECT_EQ(m_info->CountPrefix("Display model generated."), 0);
}

// The abort is seen once states 1 and 2 are loaded, so geometry is read twice but only state 1's
// frame is kept. The run still returns true, reports the abort once at INFO level, and writes its
// completion line once.
TEST_F(GeneratorTest, AbortBeforeTheThirdStateKeepsOneFrame) {
    SetStates({1, 2, 3, 4});
    AbortingProgress progress(m_db, 2);
    EXPECT_TRUE(Run(&progress));
    EXPECT_EQ(FrameIDs(), (std::vector<int>{1}));
    EXPECT_EQ(StateIDs(), (std::vector<int>{1}));
    EXPECT_EQ(m_info->Count("Animation setup aborted."), 1);
    const auto at = std::find(m_info->lines.begin(), m_info->lines.end(), "Animation setup aborted.");
    EXPECT_EQ(m_info->kinds[at - m_info->lines.begin()], VTInfoHandler::INFO);
    EXPECT_EQ(m_info->CountPrefix("Display model generated. Time used: "), 1);
    EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
    EXPECT_EQ(m_install.Script().Count("GetGeometry"), 2);
}

// The database reports state 2 as loaded without loading it.
class ForgetfulDatabaseTest : public GeneratorTest {
protected:
    void SetUp() override {
        ForgetfulDatabase* forgetful = new ForgetfulDatabase();
        forgetful->forgotten = 2;
        Build(forgetful);
    }
};

// A state that AddState reports as loaded but that the database lacks ends like a read error:
// state 1's frame stays, the list is trimmed to {1}, and the chain starts the same two levels
// deep.
TEST_F(ForgetfulDatabaseTest, StateReportedLoadedButMissingFailsLikeAReadError) {
    SetStates({1, 2, 3});
    EXPECT_FALSE(Run());
    EXPECT_EQ(FrameIDs(), (std::vector<int>{1}));
    EXPECT_EQ(StateIDs(), (std::vector<int>{1}));
    const std::vector<std::string> chain = Chain(ErrorOf(*m_gen));
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain[0], "Error creating display model");
    EXPECT_EQ(chain[1], "Error reading state ID=2 from DataModel.");
    EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
}

// Each count is within its bound, but the run would make more frames than a
// run may: refused before anything changes. At the bound the run is made.
TEST_F(GeneratorTest, InterstateRunOfMoreFramesThanARunMayMakeIsRefusedAndTheFramesStay) {
    // Traced counts: 3 states with 10000 frames in each of 2 gaps make 3 + 20000 = 20003. 101
    // states with 100 frames in each of 100 gaps make 101 + 10000 = 10101. Both are refused with
    // 1005 before any geometry is read.
    struct Case {
        int states;
        int interstate;
        const char* message;
    };
    const Case cases[] = {
        {3, 10000, "3 states with 10000 interstate frames make 20003 frames, more than the 10000 of a run"},
        {101, 100, "101 states with 100 interstate frames make 10101 frames, more than the 10000 of a run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        vorntest::Generate(*m_frameSet, {{1, 1}}, 2);
        VTIntArray states;
        for (int id = 1; id <= c.states; ++id) states.Add(id);
        ASSERT_TRUE(m_gen->SetStateIDs(states));
        ASSERT_TRUE(m_gen->SetNumInterstateFrames(c.interstate));
        EXPECT_FALSE(Run());
        VTError error = ErrorOf(*m_gen);
        EXPECT_EQ(error.GetCode(), 1005);
        EXPECT_EQ(std::string(error.GetMessage().GetStr()), c.message);
        EXPECT_EQ(m_frameSet->GetNumFrames(), 2);
        EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
        EXPECT_EQ(m_install.Script().Count("GetGeometry"), 0);
    }
    // At the limit: 3 + 2 * 4998 = 9999 frames, which is one below kMaxInterstateRunFrames, and
    // the run goes through.
    SetStates({1, 2, 3});
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(4998));
    ASSERT_TRUE(Run()) << m_gen->GetErrorCode();
    EXPECT_EQ(m_frameSet->GetNumFrames(), VTFrameGenerator::kMaxInterstateRunFrames - 1);
}

// ---------------------------------------------------------------------------
// Frame layout and rebuilds

TEST_F(GeneratorTest, FrameLayoutOfInterstateAndModeShapeFrames) {
    // Three states with two interstate frames in each of the two gaps make 7 frames. The states
    // sit in slots 0, 3 and 6, the only slots reported through OnFrameUpdated.
    SetStates({1, 2, 3});
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(2));
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_frameSet->GetNumFrames(), 7);
    EXPECT_EQ(m_frameSet->GetFrame(0)->GetFrameID(), 1);
    EXPECT_EQ(m_frameSet->GetFrame(3)->GetFrameID(), 2);
    EXPECT_EQ(m_frameSet->GetFrame(6)->GetFrameID(), 3);
    EXPECT_EQ(m_frameSet->updated, (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(m_frameSet->GetFrame(3)->GetState()->GetID(), 2);

    // Interstate frames are switched off first, since mode shapes together with interstate frames
    // are refused. One state with 12 mode-shape frames fills 12 slots, led by the state's frame.
    m_gen->SetNumInterstateFrames(0);
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(12));
    SetStates({2});
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_frameSet->GetNumFrames(), 12);
    EXPECT_EQ(m_frameSet->GetFrame(0)->GetFrameID(), 2);
}

// Two runs with identical settings. The second run reuses the frame objects and reads no geometry
// or scalar again, yet it still finishes a display model and calls the hook.
TEST_F(GeneratorTest, SecondRunWithUnchangedSettingsReusesTheFrames) {
    SetStates({1, 2});
    m_gen->SetFringeResultID(VTResultID(10, -1));
    ASSERT_TRUE(Run());
    VTFrame* first = m_frameSet->GetFrame(0);
    const int geometryReads = m_install.Script().Count("GetGeometry");
    EXPECT_EQ(geometryReads, 2);
    EXPECT_EQ(m_install.Script().Count("GetScalar"), 2);
    // Right after a run no rebuild is pending. This is the starting point the rebuild table checks
    // before each change.
    EXPECT_FALSE(m_gen->IsRebuildNeeded());

    ASSERT_TRUE(Run());
    EXPECT_EQ(m_frameSet->GetFrame(0), first);
    EXPECT_EQ(m_install.Script().Count("GetGeometry"), geometryReads) << "one state load each";
    EXPECT_EQ(m_install.Script().Count("GetScalar"), 2);
    EXPECT_EQ(m_info->Count("VTFrame created. StateID: 1"), 1);
    EXPECT_EQ(m_info->CountPrefix("Display model generated. Time used: "), 2);
    EXPECT_EQ(m_frameSet->generated, 2);
    EXPECT_FALSE(m_frameSet->IsDrawingBlocked());
}

TEST_F(GeneratorTest, RebuildFlagRisesForTheListedChangesOnly) {
    struct Row {
        const char* name;
        // Optional setup that runs before the reference run, so that the change which follows is
        // measured against it.
        std::function<void()> before;  // set up before the reference run
        std::function<void()> change;
        bool rebuild;
    };
    const std::vector<Row> rows = {
        {"set mode", nullptr, [this]() { m_gen->SetSetMode(1); }, true},
        {"visible sets given", nullptr, [this]() { m_gen->SetVisibleSetID(60); }, true},
        {"visible sets switched", [this]() { m_gen->SetVisibleSetID(60); },
         [this]() { m_gen->SetVisibleSetID(61); }, true},
        {"visible sets dropped", [this]() { m_gen->SetVisibleSetID(60); },
         [this]() { m_gen->SetVisibleSetID(-1); }, true},
        {"data sets changed", [this]() { m_gen->SetVisibleSetID(60); },
         [this]() { m_db->GetDataSetManager()->IncrementChangeCount(); }, true},
        {"data sets changed, no visible sets", nullptr,
         [this]() { m_db->GetDataSetManager()->IncrementChangeCount(); }, false},
        {"visibility result", nullptr, [this]() { m_gen->SetVisibilityResultID(5); }, true},
        {"states with visibility", [this]() { m_gen->SetVisibilityResultID(5); },
         [this]() { SetStates({1}); }, true},
        {"states without visibility", nullptr, [this]() { SetStates({1}); }, false},
        {"fringe filter on",
         [this]() {
             m_gen->SetFringeResultID(VTResultID(10, -1));
             auto* settings = new VTScalarSettings;
             settings->SetResultID(VTResultID(10, -1));
             m_frameSet->AddScalarSettings(settings);
         },
         [this]() {
             // The filter is switched on in the settings that GetScalarSettings returns for the
             // pair (-1, -1). The row expects that alone to call for a rebuild.
             VTResultID fringe(-1, -1);
             VTPropertyGroupAPI filter;
             filter.SetBool(7002, true);  // the scalar filter
             m_frameSet->GetScalarSettings(fringe)->ApplyPropertyGroup(filter);
         },
         true},
        {"remove inner surfaces", nullptr, [this]() { m_gen->SetRemoveInnerSurfaces(false); }, true},
        {"complement mesh", nullptr,
         [this]() { m_frameSet->GetAttributes()->m_bComplementMesh = true; }, true},
        {"fringe result", nullptr, [this]() { m_gen->SetFringeResultID(VTResultID(10, -1)); }, false},
        {"interstate frames", nullptr, [this]() { m_gen->SetNumInterstateFrames(1); }, false},
    };
    for (const Row& row : rows) {
        // Going through -1 makes the switch back to 3 a real change, which resets every generator
        // setting. Setting 3 directly would keep the previous row's settings.
        m_gen->SetDatabaseID(-1);
        m_gen->SetDatabaseID(3);
        m_frameSet->GetAttributes()->m_bComplementMesh = false;
        m_gen->SetFEMModelID(1);
        SetStates({1, 2});
        // The before-step runs ahead of the reference run, so its effect is already built in. Only
        // the change counts toward the rebuild flag.
        if (row.before) row.before();
        ASSERT_TRUE(Run()) << row.name;
        EXPECT_FALSE(m_gen->IsRebuildNeeded()) << row.name << ": right after a run";
        row.change();
        EXPECT_EQ(m_gen->IsRebuildNeeded(), row.rebuild) << row.name;
    }
}

// Five hundred states: one state load each, and a second run loads nothing
// again; progress stays within 0 to 100 and ends at 100.
class ManyStatesTest : public GeneratorTest {
protected:
    void SetUp() override {
        m_numStates = 500;
        GeneratorTest::SetUp();
    }
};

// Every state is loaded once, with one geometry read and one scalar read each. The second run adds
// no reads and no "VTFrame created." lines, so none of the 500 frames is remade.
TEST_F(ManyStatesTest, OneStateLoadEachAndNoReloadOnTheSecondRun) {
    VTIntArray states;
    ASSERT_TRUE(states.SetSequence(500, 1));
    ASSERT_TRUE(m_gen->SetStateIDs(states));
    m_gen->SetFringeResultID(VTResultID(10, -1));
    RecordingProgress progress;
    ASSERT_TRUE(Run(&progress));
    EXPECT_EQ(m_frameSet->GetNumFrames(), 500);
    EXPECT_EQ(m_frameSet->GetFrame(499)->GetFrameID(), 500);
    EXPECT_EQ(m_install.Script().Count("GetGeometry"), 500);
    EXPECT_EQ(m_install.Script().Count("GetScalar"), 500);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 100);
    for (int value : progress.values) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 100);
    }
    EXPECT_EQ(progress.messages.front(), "Generating Display Model...");
    EXPECT_EQ(progress.messages.back(), "Done.");

    ASSERT_TRUE(Run());
    EXPECT_EQ(m_install.Script().Count("GetGeometry"), 500);
    EXPECT_EQ(m_install.Script().Count("GetScalar"), 500);
    EXPECT_EQ(m_info->CountPrefix("VTFrame created."), 500);
}

// ---------------------------------------------------------------------------
// Part update

TEST_F(PartUpdateTest, SecondUpdateKeepsEveryObjectAndStatesShareTheGeometry) {
    // Both states share geometry 1, so their parts share one surface and one display-node object.
    // The surface is built once and reused once. Two hexahedra give 10 outer quads of 4 nodes.
    SetStates({1, 2});
    m_gen->SetFringeResultID(VTResultID(10, -1));
    ASSERT_TRUE(Run());
    VTPart* first = Part(0);
    VTPart* second = Part(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->GetPartIFS(), nullptr);
    EXPECT_EQ(first->GetNumPolygons(), 10);
    EXPECT_EQ(first->GetPartIFS()->GetPolygonSize(), 4);
    EXPECT_EQ(second->GetPartIFS(), first->GetPartIFS()) << "one surface for one geometry";
    EXPECT_EQ(second->GetDisplayNodes(), first->GetDisplayNodes());
    EXPECT_EQ(m_info->CountPrefix("Reusing PartIFS from part ID: 1"), 1);
    VTPartIFS* surface = first->GetPartIFS();
    VTPartScalarResult* scalar = first->GetPartScalarResult();
    ASSERT_NE(scalar, nullptr);

    // The line list is cleared so the checks that follow see only messages from the second run.
    m_info->lines.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(Part(0), first);
    EXPECT_EQ(first->GetPartIFS(), surface);
    EXPECT_EQ(first->GetPartScalarResult(), scalar);
    EXPECT_EQ(m_info->CountPrefix("Part    1: Created"), 0);
    EXPECT_EQ(m_info->CountPrefix("Part    1: New IFS generated."), 0);
    EXPECT_EQ(m_info->CountPrefix("Part    1: VTPartScalarResult created."), 0);
    bool mesh = true;
    bool moved = true;
    bool rebuilt = true;
    // A direct UpdatePart on an unchanged frame reports through its out-parameter that nothing was
    // rebuilt.
    ASSERT_TRUE(m_gen->UpdatePart(m_frameSet->GetFrame(0), m_frameSet->GetFrame(0)->GetState(), 0, 0, false, true,
                                  false, 1.0f, &rebuilt, &mesh, &moved));
    EXPECT_FALSE(rebuilt);

    // Only the fringe result changes: new scalar results, the same surfaces.
    m_gen->SetFringeResultID(VTResultID(11, -1));
    ASSERT_TRUE(Run());
    EXPECT_EQ(first->GetPartIFS(), surface);
    ASSERT_NE(first->GetPartScalarResult(), nullptr);
    EXPECT_NE(first->GetPartScalarResult(), scalar);
    EXPECT_TRUE(first->GetPartScalarResult()->GetResultID() == VTResultID(11, -1));
}

// Every x is mirrored while the elements stay the same. The surface is kept without a new IFS
// message, the display nodes point to the new node object, and the first packed normal component
// changes sign.
TEST_F(PartUpdateTest, NewCoordinatesKeepTheSurfaceAndGetNewNormals) {
    SetStates({1});
    ASSERT_TRUE(Run());
    VTPart* part = Part(0);
    ASSERT_NE(part, nullptr);
    VTPartIFS* surface = part->GetPartIFS();
    VTDataFEMPart* data = part->GetFEMPart();
    ASSERT_NE(data, nullptr);
    // The first component of the first polygon's packed normal. After mirroring in x it must come
    // back negated.
    const signed char before = part->GetDisplayNodes()->GetPolygonNormals()->GetData()[0];
    // The same shape turned: every x becomes -x.
    VTNodes* turned = new VTNodes();
    ASSERT_TRUE(turned->SetNumNodes(data->GetNumNodes()));
    for (int i = 0; i < data->GetNumNodes(); ++i) {
        VTVector p = (*data->GetNodes()->GetCoordinates())[i];
        (*turned->GetCoordinates())[i] = VTVector(-p.x, p.y, p.z);
    }
    data->SetNodes(turned);
    m_info->lines.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(part->GetPartIFS(), surface);
    EXPECT_EQ(m_info->CountPrefix("Part    1: New IFS generated."), 0);
    EXPECT_EQ(part->GetDisplayNodes()->GetNodes(), turned);
    EXPECT_EQ(part->GetDisplayNodes()->GetPolygonNormals()->GetData()[0], -before);
}

// Set 60 holds no data from the script. Mode 1 with that set yields a surface object with 0
// polygons, and mode 2 yields the whole 10-quad surface again.
TEST_F(PartUpdateTest, SetModesGiveAnEmptyOrTheWholeSurface) {
    SetStates({1});
    ASSERT_TRUE(m_gen->SetVisibleSetID(60));
    m_gen->SetSetMode(1);
    ASSERT_TRUE(Run());
    ASSERT_NE(Part(0), nullptr);
    ASSERT_NE(Part(0)->GetPartIFS(), nullptr);
    EXPECT_EQ(Part(0)->GetNumPolygons(), 0);
    m_gen->SetSetMode(2);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Part(0)->GetNumPolygons(), 10);
}

// Generation runs in a fresh current folder with the console captured; the
// trace-timing switch is back off afterwards.
class GenerationTraceTest : public PartUpdateTest {
protected:
    // The trace file is restarted before the base SetUp, so anything Build writes to it is
    // included. TearDown turns timing off and restarts the file, so no test leaves the switch on.
    void SetUp() override {
        VTTestRestartTraceFile();
        PartUpdateTest::SetUp();
    }
    void TearDown() override {
        VTTestSetLogSwitch(VT_TRACE_TIMING, false);
        VTTestRestartTraceFile();
    }
    // Lists only the top level of the temporary folder. Files written inside subfolders would not
    // appear.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Fixture members are built before SetUp runs, so the temporary folder and the console capture
    // are already in place when Build and the runs write anything.
    vorntest::TempDir m_dir{true};
    vorntest::ConsoleCapture m_console;
};

TEST_F(GenerationTraceTest, TimingOffWritesNoTraceFileAndNothingOnTheConsole) {
    ASSERT_FALSE(VTGetLogSwitch(VT_TRACE_TIMING));
    SetStates({1, 2});
    m_gen->SetFringeResultID(VTResultID(10, -1));
    ASSERT_TRUE(Run());
    // Flipping inner-surface removal is one of the changes the rebuild table marks as needing a
    // rebuild, so the second run does real work with timing off.
    m_gen->SetRemoveInnerSurfaces(!m_gen->GetRemoveInnerSurfaces());
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_frameSet->GetNumFrames(), 2);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>());
    EXPECT_EQ(m_console.Text(), "");
}

// Timing on with two state frames: each frame writes a part-loop line and then a total line,
// giving four lines that alternate between the two patterns.
TEST_F(GenerationTraceTest, TimingOnWritesNumberedFrameLinesToTheConsoleAndTheTraceFile) {
    VTTestSetLogSwitch(VT_TRACE_TIMING, true);
    SetStates({1, 2});
    ASSERT_TRUE(Run());

    // Each state frame: its own timer, the part loop's lap then the total.
    const char* const loop = "0: UpdateFrame: part loop: [0-9]+ms";
    const char* const total = "1: UpdateFrame: Total: [0-9]+ms";
    std::vector<std::string> frameLines;
    std::istringstream lines(m_console.Text());
    for (std::string line; std::getline(lines, line);)
        if (line.find("UpdateFrame") != std::string::npos) frameLines.push_back(line);
    ASSERT_EQ(frameLines.size(), 4u) << m_console.Text();
    for (size_t i = 0; i < frameLines.size(); ++i)
        EXPECT_TRUE(vorntest::MatchesWhole(frameLines[i], i % 2 == 0 ? loop : total)) << frameLines[i];

    // The trace file holds the same text after its header.
    const std::string file = vorntest::ReadFile("APItrace.txt");
    ASSERT_GE(file.size(), m_console.Text().size());
    // The 27 compared characters are the 25 of "Trace file from DArireAPI", a newline and the dash
    // that opens the next header line.
    EXPECT_EQ(file.compare(0, 27, "Trace file from DArireAPI\n-"), 0) << file;
    // The file's tail must equal the whole console text, so everything printed went to the file as
    // well, in the same order.
    EXPECT_EQ(file.substr(file.size() - m_console.Text().size()), m_console.Text());
}

// A kind-255 part added after generation takes index 1. After a rebuild the generated kind-0 part
// is back at index 0, and the same foreign object is still at index 1.
TEST_F(PartUpdateTest, PartsOfKind255StayAfterTheGeneratedOnes) {
    SetStates({1});
    ASSERT_TRUE(Run());
    VTPart* foreign = new VTPart(255);
    foreign->SetPartRef(VTItemRef(1, 7, 1, 99));
    ASSERT_EQ(m_frameSet->GetFrame(0)->AddPart(foreign), 1);
    m_gen->SetRemoveInnerSurfaces(!m_gen->GetRemoveInnerSurfaces());
    ASSERT_TRUE(Run());
    VTFrame* frame = m_frameSet->GetFrame(0);
    ASSERT_EQ(frame->GetNumParts(), 2);
    EXPECT_EQ(frame->GetPart(0)->GetKind(), 0);
    EXPECT_EQ(frame->GetPart(1), foreign);
}

// The visibility array holds one flag per element: element 0 is always visible, and element 1 only
// in state 2.
TEST_F(PartUpdateTest, VisibilityKeepsFacesTowardsHiddenElementsAndHidesInnerPairs) {
    // Element 1 is hidden in state 1 and visible in state 2.
    m_install.Script().getVisibility = [](const VTFEMResultSpec& wanted, VTDataVisibilityResult* target) {
        target->SetID(wanted.resultID.resultID);
        VTDataPartVisibilityResult* flags = new VTDataPartVisibilityResult();
        flags->GetVisibilityArray()->Add(1);
        flags->GetVisibilityArray()->Add(wanted.stateID == 1 ? 0 : 1);
        return target->AddPartResult(flags) >= 0;
    };
    SetStates({1, 2});
    m_gen->SetVisibilityResultID(20);
    ASSERT_TRUE(Run());
    VTPart* hidden = Part(0);
    VTPart* shown = Part(1);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    // The face of element 0 towards the element hidden in state 1 stays; the
    // face of element 1 towards its visible neighbour is left out.
    ASSERT_EQ(hidden->GetNumPolygons(), 11);
    int hiddenInState1 = 0;
    int hiddenInState2 = 0;
    for (int p = 0; p < 11; ++p) {
        hiddenInState1 += (hidden->GetPolygonFlag(p) & VTPart::FLAG_INVISIBLE) ? 1 : 0;
        hiddenInState2 += (shown->GetPolygonFlag(p) & VTPart::FLAG_INVISIBLE) ? 1 : 0;
    }
    EXPECT_EQ(hiddenInState1, 5) << "the hidden element's faces only";
    EXPECT_EQ(hiddenInState2, 1) << "the face between two visible elements";
    EXPECT_EQ(shown->GetFlagSummary() & VTPart::FLAG_INVISIBLE, VTPart::FLAG_INVISIBLE);
}

// The data part is given its own quad face set, and the run takes that object as the part's
// surface. After outlines are computed it reports no change.
TEST_F(PartUpdateTest, DataModelSurfaceRefilledFromQuadsToTrianglesGetsSizeAndEdgesAnew) {
    SetStates({1});
    ASSERT_TRUE(Run());
    VTPart* part = Part(0);
    ASSERT_NE(part, nullptr);
    VTDataFEMPart* data = part->GetFEMPart();
    VTPartIFS* faceSet = new VTPartIFS();
    ASSERT_TRUE(data->GetElements()->CreateIFS(faceSet, nullptr, 0, 0, nullptr, true, false));
    data->SetFaceSet(faceSet);
    ASSERT_TRUE(Run());
    ASSERT_EQ(part->GetPartIFS(), faceSet);
    EXPECT_EQ(faceSet->GetPolygonSize(), 4);
    ASSERT_TRUE(part->ComputeOutlines());
    ASSERT_NE(faceSet->GetEdgeTypes(), nullptr);
    EXPECT_FALSE(faceSet->IsChanged());

    // The data model refills the same face set with two triangles.
    VTDataFEMElements triangles;
    // Two triangles over nodes 0, 1, 4 and 1, 2, 4 fill the same face set object. The next run
    // must pick up polygon size 3 and resize the part's polygon flags to match.
    elementmodels::Fill(&triangles, {{VT_ELEMENT_TRIANGLE, {0, 1, 4}}, {VT_ELEMENT_TRIANGLE, {1, 2, 4}}});
    ASSERT_TRUE(triangles.CreateIFS(faceSet, nullptr, 0, 0, nullptr, false, false));
    data->SetFaceSet(faceSet);
    ASSERT_TRUE(Run());
    EXPECT_EQ(faceSet->GetPolygonSize(), 3);
    EXPECT_EQ(part->GetPolygonFlags().GetNumItems(), faceSet->GetNumPolygons());
    // The end of the generation prepared the outlines of the new surface.
    ASSERT_NE(faceSet->GetEdgeTypes(), nullptr);
    EXPECT_FALSE(faceSet->IsChanged()) << "edge types redone";
}

// Frames with 10, 12 and 12 parts are padded to 12 each. The first frame gets null parts in slots
// 10 and 11, and the warning is written once.
TEST_F(GeneratorTest, FramesArePaddedToTheLargestPartCount) {
    vorntest::PartKeys ten;
    vorntest::PartKeys twelve;
    for (int i = 0; i < 12; ++i) {
        if (i < 10) ten.push_back({1, i + 1});
        twelve.push_back({1, i + 1});
    }
    ASSERT_TRUE(m_frameSet->SetFrame(0, vorntest::MakeFrame(*m_frameSet, ten)));
    ASSERT_TRUE(m_frameSet->SetFrame(1, vorntest::MakeFrame(*m_frameSet, twelve)));
    ASSERT_TRUE(m_frameSet->SetFrame(2, vorntest::MakeFrame(*m_frameSet, twelve)));
    ASSERT_TRUE(m_gen->EnsureAllFramesHaveSameNumParts());
    for (int f = 0; f < 3; ++f) EXPECT_EQ(m_frameSet->GetFrame(f)->GetNumParts(), 12);
    EXPECT_EQ(m_frameSet->GetFrame(0)->GetPart(11), nullptr);
    EXPECT_EQ(m_info->Count("Warning: Different number of parts found in the FrameSet's frames. Adding empty parts"),
              1);
}

// ---------------------------------------------------------------------------
// Interstate and mode-shape frames, built from hand-made state frames

namespace {

// Builds a mapping-1 scalar data part with the values in the given order.
VTDataPartScalarResult* ScalarData(std::initializer_list<float> values) {
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    data->SetMapping(1);
    data->SetNumResults(static_cast<int>(values.size()), false);
    int i = 0;
    for (float v : values) data->SetValue(i++, v);
    return data;
}

VTPartScalarResult* Scalar(const VTResultID& id, std::initializer_list<float> values) {
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetResultID(id);
    result->SetDataResult(ScalarData(values));
    return result;
}

// Places the nodes along the x axis, one per value, so each node's x can be checked directly.
VTDisplayNodes* NodesAtX(std::initializer_list<float> xs) {
    VTNodes* nodes = new VTNodes();
    nodes->SetNumNodes(static_cast<int>(xs.size()));
    int i = 0;
    for (float x : xs) (*nodes->GetCoordinates())[i++] = VTVector(x, 0.0f, 0.0f);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    return display;
}

VTPartDisplacements* DisplacedAtX(std::initializer_list<float> xs) {
    VTPartDisplacements* d = new VTPartDisplacements();
    // The ID 7 marks these displacements. The derived frames must carry it over to their own
    // displacement objects.
    d->SetDisplacementID(7);
    d->SetDisplayNodes(NodesAtX(xs));
    return d;
}

// Returns an empty vector when the part, its scalar result or its data is missing, so a missing
// result shows up as a failed comparison rather than a crash.
std::vector<float> Values(const VTPart* part) {
    std::vector<float> out;
    const VTPartScalarResult* s = part ? part->GetPartScalarResult() : nullptr;
    const VTFloatArray* values = s && s->GetDataResult() ? s->GetDataResult()->GetValueArray() : nullptr;
    for (int i = 0; values && i < values->GetNumItems(); ++i) out.push_back((*values)[i]);
    return out;
}

// Returns FLT_MAX when any link is missing. That fails every float comparison in the tests instead
// of dereferencing null.
float DisplacedX(const VTPart* part, int node) {
    const VTPartDisplacements* d = part ? part->GetPartDisplacements() : nullptr;
    const VTDisplayNodes* nodes = d ? d->GetDisplayNodes() : nullptr;
    return nodes && nodes->GetNodes() ? (*nodes->GetNodes()->GetCoordinates())[node].x : FLT_MAX;
}

}  // namespace

// State frames are put in their slots by hand, with parts built in memory. The interpolation and
// mode-shape calls then fill the other slots without reading anything through the script.
class DerivedFramesTest : public GeneratorTest {
protected:
    // A state frame at the slot with one part per entry (null: empty slot).
    VTFrame* StateFrame(int slot, int id, std::vector<VTPart*> parts) {
        VTFrame* frame = m_frameSet->CreateFrame();
        frame->SetFrameID(id);
        EXPECT_TRUE(m_frameSet->SetFrame(slot, frame));
        for (size_t k = 0; k < parts.size(); ++k) {
            // Each step drops any parts from index k + 1 on and then fills index k, so parts from
            // earlier steps are never shifted. A null entry leaves an empty slot.
            frame->RemovePartsFrom(static_cast<int>(k) + 1);
            frame->SetPart(static_cast<int>(k), parts[k]);
            if (parts[k]) parts[k]->SetFrame(frame);
        }
        return frame;
    }
    VTPart* NewPart() {
        VTPart* part = m_frameSet->CreatePart();
        part->SetNodes(NodesAtX({0.0f, 1.0f}));
        return part;
    }
    VTPart* PartAt(int frame, int k = 0) const {
        VTFrame* f = m_frameSet->GetFrame(frame);
        return f ? f->GetPart(k) : nullptr;
    }
    // Two states and three interstate frames make 2 + 3 = 5 slots, with the states in slots 0 and
    // 4.
    void TwoStatesWithThreeInterstateFrames() {
        SetStates({1, 2});
        ASSERT_TRUE(m_gen->SetNumInterstateFrames(3));
        m_frameSet->SetNumFrames(5);
    }
};

// Interstate frame e blends at t = e / 4. The scalars go from {0, 10} to {4, 30}, so frame e holds
// {e, 10 + 5e}; frame 2, for example, holds {2, 20}. Node 0's displaced x goes from 0 to 4, giving
// e. The frames are of kind 1, and slot 4 keeps the original second-state frame.
TEST_F(DerivedFramesTest, InterstateFramesBlendAtQuarterStepsAndTheLastSlotIsTheSecondState) {
    TwoStatesWithThreeInterstateFrames();
    const VTResultID fringe(10, -1);
    m_gen->SetFringeResultID(fringe);
    VTPart* a = NewPart();
    a->SetPartScalarResult(Scalar(fringe, {0.0f, 10.0f}));
    a->SetPartDisplacements(DisplacedAtX({0.0f, 1.0f}));
    VTPart* b = NewPart();
    b->SetPartScalarResult(Scalar(fringe, {4.0f, 30.0f}));
    b->SetPartDisplacements(DisplacedAtX({4.0f, 1.0f}));
    StateFrame(0, 1, {a});
    VTFrame* second = StateFrame(4, 2, {b});

    RecordingProgress progress;
    ASSERT_TRUE(m_gen->CreateInterpolatedFrames(&progress));
    ASSERT_EQ(m_frameSet->GetNumFrames(), 5);
    EXPECT_EQ(m_frameSet->GetFrame(4), second);
    EXPECT_EQ(m_frameSet->GetFrame(0)->GetFrameKind(), 0);
    for (int e = 1; e <= 3; ++e) {
        SCOPED_TRACE(e);
        ASSERT_NE(m_frameSet->GetFrame(e), nullptr);
        EXPECT_EQ(m_frameSet->GetFrame(e)->GetFrameKind(), 1);
        EXPECT_EQ(Values(PartAt(e)), (std::vector<float>{1.0f * e, 10.0f + 5.0f * e}));
        EXPECT_FLOAT_EQ(DisplacedX(PartAt(e), 0), 1.0f * e);
        EXPECT_EQ(PartAt(e)->GetPartDisplacements()->GetDisplacementID(), 7);
    }
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.front(), "Generating interstate frames...");
    EXPECT_EQ(progress.values.back(), 100);
}

// In the first part the second state has no scalar result. In the second part it has three values
// and three nodes, against two. In both cases every interstate frame holds the first state's
// objects themselves, as the pointer comparisons show.
TEST_F(DerivedFramesTest, ResultsMissingOrOfAnotherSizeInOneStateAreClonedFromTheFirst) {
    TwoStatesWithThreeInterstateFrames();
    const VTResultID fringe(10, -1);
    m_gen->SetFringeResultID(fringe);
    VTPart* a0 = NewPart();
    a0->SetPartScalarResult(Scalar(fringe, {1.0f, 2.0f}));
    VTPart* b0 = NewPart();  // no scalar result in the second state
    VTPart* a1 = NewPart();
    a1->SetPartScalarResult(Scalar(fringe, {1.0f, 2.0f}));
    a1->SetPartDisplacements(DisplacedAtX({0.0f, 1.0f}));
    VTPart* b1 = NewPart();  // the geometry changed: three values, three nodes
    b1->SetPartScalarResult(Scalar(fringe, {5.0f, 6.0f, 7.0f}));
    b1->SetPartDisplacements(DisplacedAtX({4.0f, 1.0f, 2.0f}));
    StateFrame(0, 1, {a0, a1});
    StateFrame(4, 2, {b0, b1});

    ASSERT_TRUE(m_gen->CreateInterpolatedFrames(nullptr));
    for (int e = 1; e <= 3; ++e) {
        EXPECT_EQ(PartAt(e, 0)->GetPartScalarResult(), a0->GetPartScalarResult());
        EXPECT_EQ(PartAt(e, 1)->GetPartScalarResult(), a1->GetPartScalarResult());
        EXPECT_EQ(PartAt(e, 1)->GetPartDisplacements(), a1->GetPartDisplacements());
    }
}

// Traced for the middle frame (e = 2): when the contour result equals the fringe result, the
// contour lines use that frame's fringe data object. Otherwise their own data is blended from 100
// to 500, giving 100 + 400 * 0.5 = 300. The contour object is always new.
TEST_F(DerivedFramesTest, InterstateContourLinesFollowTheFringeDataWhenBothShowOneResult) {
    struct Row {
        VTResultID contour;
        bool sharesFringeData;
    };
    for (const Row& row : {Row{VTResultID(10, -1), true}, Row{VTResultID(11, -1), false}}) {
        SCOPED_TRACE(row.contour.resultID);
        TwoStatesWithThreeInterstateFrames();
        m_gen->SetFringeResultID(VTResultID(10, -1));
        m_gen->SetContourResultID(row.contour);
        VTPart* parts[2];
        for (int s = 0; s < 2; ++s) {
            parts[s] = NewPart();
            parts[s]->SetPartScalarResult(Scalar(VTResultID(10, -1), {0.0f + 4 * s, 1.0f}));
            VTPartContourLines* lines = new VTPartContourLines();
            lines->SetResultID(row.contour);
            lines->SetDataResult(ScalarData({100.0f + 400.0f * s, 0.0f}));
            parts[s]->SetPartContourLines(lines);
        }
        StateFrame(0, 1, {parts[0]});
        StateFrame(4, 2, {parts[1]});
        ASSERT_TRUE(m_gen->CreateInterpolatedFrames(nullptr));
        const VTPart* g = PartAt(2);
        ASSERT_NE(g->GetPartContourLines(), nullptr);
        EXPECT_NE(g->GetPartContourLines(), parts[0]->GetPartContourLines());
        const VTDataPartScalarResult* data = g->GetPartContourLines()->GetDataResult();
        ASSERT_NE(data, nullptr);
        if (row.sharesFringeData) {
            EXPECT_EQ(data, g->GetPartScalarResult()->GetDataResult());
        } else {
            EXPECT_FLOAT_EQ((*data->GetValueArray())[0], 300.0f);
        }
    }
}

// A single mode-shape frame is the state frame itself, so no other slot is added.
TEST_F(DerivedFramesTest, OneModeShapeFrameMakesNoOtherFrame) {
    SetStates({1});
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(1));
    m_frameSet->SetNumFrames(1);
    StateFrame(0, 1, {NewPart()});
    ASSERT_TRUE(m_gen->CreateModeShapeFrames(nullptr));
    EXPECT_EQ(m_frameSet->GetNumFrames(), 1);
}

// With bounce and positive-only off, the factors are 1, 0.707, 0 and -0.707. Mode 0 keeps the
// scalar 2 in every frame and shares the state's result object. Mode 1 scales it, for example 2 *
// 0.707 = 1.414 in frame 1. Mode 2 follows the factor's size but never goes negative. Generated
// frames are of kind 2.
TEST_F(DerivedFramesTest, ModeShapeScalarsFollowTheInterpolationMode) {
    struct Row {
        int mode;
        float expected[4];  // first value (2) in frames 0 to 3; factors 1, 0.707, 0, -0.707
    };
    const float c = std::cos(3.14159265f / 4.0f);
    const Row rows[] = {{0, {2.0f, 2.0f, 2.0f, 2.0f}}, {1, {2.0f, 2 * c, 0.0f, -2 * c}}, {2, {2.0f, 2 * c, 0.0f, 2 * c}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        SetStates({1});
        ASSERT_TRUE(m_gen->SetNumModeShapeFrames(4));
        m_gen->SetModeShapeScalarInterpolation(row.mode);
        m_gen->SetModeShapeBounce(false);
        m_gen->SetModeShapeOnlyPositive(false);
        m_frameSet->SetNumFrames(4);
        // Only parts with displacements move and scale their scalars.
        VTPart* part = NewPart();
        part->SetPartScalarResult(Scalar(VTResultID(10, -1), {2.0f, 4.0f}));
        part->SetPartDisplacements(DisplacedAtX({1.0f, 1.0f}));
        StateFrame(0, 1, {part});
        ASSERT_TRUE(m_gen->CreateModeShapeFrames(nullptr));
        ASSERT_EQ(m_frameSet->GetNumFrames(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m_frameSet->GetFrame(i)->GetFrameKind(), i == 0 ? 0 : 2);
            std::vector<float> values = Values(PartAt(i));
            ASSERT_EQ(values.size(), 2u);
            EXPECT_NEAR(values[0], row.expected[i], 1e-5f) << "frame " << i;
            if (row.mode == 2) {
                EXPECT_GE(values[1], 0.0f);
            }
        }
        if (row.mode == 0) {
            EXPECT_EQ(PartAt(3)->GetPartScalarResult(), part->GetPartScalarResult());
        }
    }
}

// The factors are applied to displacement relative to the undeformed nodes at 0 and 1. Node 0
// moved by 2, so it sits at 0 in frame 1 and at -2 in frame 2. Node 1 did not move and stays at 1.
// The part without displacements shares the state's display nodes.
TEST_F(DerivedFramesTest, ModeShapeDisplacementsSwingThroughTheUndeformedShape) {
    SetStates({1});
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(4));
    m_gen->SetModeShapeBounce(true);  // factors 1, 0, -1, 0
    m_frameSet->SetNumFrames(4);
    VTPart* moving = NewPart();
    moving->SetPartDisplacements(DisplacedAtX({2.0f, 1.0f}));
    VTPart* still = NewPart();
    StateFrame(0, 1, {moving, still});
    ASSERT_TRUE(m_gen->CreateModeShapeFrames(nullptr));
    EXPECT_NEAR(DisplacedX(PartAt(1, 0), 0), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(DisplacedX(PartAt(2, 0), 0), -2.0f);
    EXPECT_FLOAT_EQ(DisplacedX(PartAt(2, 0), 1), 1.0f);
    EXPECT_EQ(PartAt(2, 0)->GetPartDisplacements()->GetDisplacementID(), 7);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(PartAt(i, 1)->GetPartDisplacements(), nullptr);
        EXPECT_EQ(PartAt(i, 1)->GetDisplayNodes(), still->GetDisplayNodes());
    }
}

// Displacement 30 moves node 0 of state s by s along x.
class ScaledDisplacementsTest : public GeneratorTest {
protected:
    // Result 30 is chosen after Build, because it exists only once m_withDisplacements has made
    // fillMetaData add it.
    void SetUp() override {
        m_withDisplacements = true;
        Build(new VTDatabase());
        m_gen->SetDisplacementResultID(30);
    }
    // Node 0's displayed x in every frame.
    std::vector<float> NodeZeroX() const {
        std::vector<float> out;
        for (int i = 0; i < m_frameSet->GetNumFrames(); ++i) {
            const VTFrame* frame = m_frameSet->GetFrame(i);
            out.push_back(DisplacedX(frame ? frame->GetPart(0) : nullptr, 0));
        }
        return out;
    }
    // Sets the database factor for displacement 30 and asks the frame set to apply it to frames
    // that already exist.
    void Rescale(float factor) {
        m_db->SetDisplacementScaleFactor(factor, 30, VTResultID());
        m_frameSet->UpdateDisplacements(true);
    }
};

TEST_F(ScaledDisplacementsTest, NewScaleReachesInterstateFramesBetweenTheStates) {
    SetStates({1, 2});
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(3));
    ASSERT_TRUE(Run());
    const std::vector<float> before = NodeZeroX();
    ASSERT_EQ(before.size(), 5u);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(before[i], 1.0f + 0.25f * i, 1e-5f) << "frame " << i;

    Rescale(3.0f);
    const std::vector<float> after = NodeZeroX();
    ASSERT_EQ(after.size(), 5u);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], 3.0f * before[i], 1e-4f) << "frame " << i;
    // The node that does not move stays; the displaced box follows the nodes.
    const VTPart* middle = m_frameSet->GetFrame(2)->GetPart(0);
    EXPECT_FLOAT_EQ(DisplacedX(middle, 1), 1.0f);
    EXPECT_TRUE(m_frameSet->GetFrame(2)->IsBoundingBoxStale());

    // Back to the first scale: every frame as generated.
    Rescale(1.0f);
    const std::vector<float> back = NodeZeroX();
    for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], before[i], 1e-4f) << "frame " << i;
}

// State 2 with bounce factors 1, 0, -1, 0 puts node 0 at 2, 0, -2 and 0. Scaling by 3 gives 6, 0,
// -6 and 0.
TEST_F(ScaledDisplacementsTest, NewScaleReachesEveryModeShapeFrame) {
    SetStates({2});
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(4));
    m_gen->SetModeShapeBounce(true);  // factors 1, 0, -1, 0
    ASSERT_TRUE(Run());
    const std::vector<float> before = NodeZeroX();
    ASSERT_EQ(before.size(), 4u);
    EXPECT_NEAR(before[0], 2.0f, 1e-5f);
    EXPECT_NEAR(before[2], -2.0f, 1e-5f);

    Rescale(3.0f);
    const std::vector<float> after = NodeZeroX();
    ASSERT_EQ(after.size(), 4u);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], 3.0f * before[i], 1e-4f) << "frame " << i;
    // A frame that unscales its displacements for labels uses the factor
    // its nodes were scaled with.
    ASSERT_NE(m_frameSet->GetPartAttributes(0), nullptr);
    m_frameSet->GetPartAttributes(0)->SetDisplacements(true);
    VTVector trueNode;
    // With displacements switched on in the part attributes, the unscaled coordinate in frame 2
    // divides -6 by the factor 3 the nodes were scaled with, giving -2.
    ASSERT_TRUE(m_frameSet->GetFrame(2)->GetPart(0)->GetNodeCoordinate(&trueNode, 0, false));
    EXPECT_NEAR(trueNode.x, -2.0f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Generated legends, item colours and result settings

namespace {

// A frame set that counts the legend and settings hooks.
class HookFrameSet : public CountingFrameSet {
public:
    // These three counters let the tests check that each legend or settings object is created
    // once, not once per call.
    void OnColorLegendCreated(VTColorLegend*) override { ++legends; }
    bool OnScalarSettingsCreated(VTScalarSettings*) override {
        ++scalars;
        return true;
    }
    void OnVectorSettingsCreated(VTVectorSettings*) override { ++vectors; }
    int legends = 0;
    int scalars = 0;
    int vectors = 0;
};

}  // namespace

class GeneratedLegendsTest : public DerivedFramesTest {
protected:
    VTColorLegend* ResultLegend(int resultID) const {
        return m_frameSet->GetColorLegendHandler()->GetLegend(VTColorLegend::KIND_RESULT, VTResultID(resultID, -1));
    }
    std::string Description(int resultID) const {
        VTColorLegend* legend = ResultLegend(resultID);
        return legend ? legend->GetDescription().GetStr() : "<none>";
    }
    // Renames a scalar result in the database metadata. The legends read the name from there on
    // their next update.
    void Name(int resultID, const char* name) {
        m_db->GetMetaData()->m_apScalarInfo.FindByID(resultID)->m_sName = name;
    }
};

// Result 10 is used by the fringe and by a cut plane, but its description takes only the first
// use, "Frin". The named result 11 gets its name on a second line.
TEST_F(GeneratedLegendsTest, DescriptionsNameTheFirstUseAndTheResultInfo) {
    m_gen->SetItemColorSource(2);
    m_gen->SetFringeResultID(VTResultID(10, -1));
    m_gen->SetContourResultID(VTResultID(11, -1));
    VTCutPlaneManager* cuts = m_frameSet->GetCutPlaneManager();
    ASSERT_GE(cuts->Add(-1, false), 0);
    cuts->GetSettings(0)->SetMapScalarResultID(VTResultID(10, -1));
    Name(11, "Von Mises");
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    EXPECT_EQ(Description(10), "Frin [10]");
    EXPECT_EQ(Description(11), "Cont [11]\nVon Mises");

    // Blank names end after the bracket; a legend without automatic
    // description keeps its text.
    Name(11, "  ");
    ResultLegend(10)->SetAutoDescription(false);
    ResultLegend(10)->SetName("Mine");
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    EXPECT_EQ(Description(10), "Mine");
    EXPECT_EQ(Description(11), "Cont [11]");
}

// One iso-surface tool uses two results. The iso result is described as "Iso" and the mapped
// result as "Iso Map".
TEST_F(GeneratedLegendsTest, ToolPrefixesInTheirOrder) {
    m_gen->SetItemColorSource(2);
    VTIsoSurfaceManager* isos = m_frameSet->GetIsoSurfaceManager();
    ASSERT_GE(isos->Add(-1, false), 0);
    isos->GetSettings(0)->SetIsoScalarResultID(VTResultID(10, -1));
    isos->GetSettings(0)->SetMapScalarResultID(VTResultID(11, -1));
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    EXPECT_EQ(Description(10), "Iso [10]");
    EXPECT_EQ(Description(11), "Iso Map [11]");
}

// The legend is recomputed before the fringe switches from 10 to 11. Afterwards the same object is
// still registered under 10 and marked for update, and 11 gets a legend of its own.
TEST_F(GeneratedLegendsTest, DroppedResultKeepsItsClearedLegend) {
    m_gen->SetItemColorSource(2);
    m_gen->SetFringeResultID(VTResultID(10, -1));
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    VTColorLegend* legend = ResultLegend(10);
    ASSERT_NE(legend, nullptr);
    legend->Recompute();
    m_gen->SetFringeResultID(VTResultID(11, -1));
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    EXPECT_EQ(ResultLegend(10), legend);
    EXPECT_TRUE(legend->IsMarkedForUpdate());
    EXPECT_NE(ResultLegend(11), nullptr);
}

// Five elements carry the property values 7, 3, 7, 5 and 2147483647. The legend holds 3, 5 and 7
// once each and in ascending order, without the largest value.
TEST_F(GeneratedLegendsTest, UserPropertyValuesBecomeSortedDistinctLevels) {
    m_gen->SetItemColorSource(1);
    m_gen->SetItemColorSourceID(0);
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    elementmodels::HexBlock(5, 1, 1, elements, nodes);
    VTIntArray property;
    for (int v : {7, 3, 7, 5, 2147483647}) property.Add(v);
    ASSERT_TRUE(elements->AddPropertyArray(property));
    VTDataFEMPart* data = new VTDataFEMPart();
    data->SetElements(elements);
    data->SetNodes(nodes);
    VTPart* part = NewPart();
    part->SetDataPart(data);
    m_frameSet->SetNumFrames(1);
    StateFrame(0, 1, {part});
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    VTColorLegend* legend = m_frameSet->GetColorLegendHandler()->GetLegend(VTColorLegend::KIND_ITEM_COLORS, VTResultID());
    ASSERT_NE(legend, nullptr);
    EXPECT_STREQ(legend->GetDescription().GetStr(), "User");
    ASSERT_EQ(legend->GetNumLevels(), 3);
    EXPECT_EQ(legend->GetLevel(0)->levelID, 3);
    EXPECT_EQ(legend->GetLevel(1)->levelID, 5);
    EXPECT_EQ(legend->GetLevel(2)->levelID, 7);
}

// Three frames including interstate slot 1, each part with item colours. With source 2, the source
// the test name calls none, the colours are removed from all three parts.
TEST_F(GeneratedLegendsTest, SourceNoneRemovesItemColorsInEveryFrameInterstateOnesIncluded) {
    SetStates({1, 2});
    ASSERT_TRUE(m_gen->SetNumInterstateFrames(1));
    m_frameSet->SetNumFrames(3);
    std::vector<VTPart*> parts;
    for (int f = 0; f < 3; ++f) {
        VTPart* part = NewPart();
        part->SetPartItemColors(new VTPartItemColors());
        parts.push_back(part);
        StateFrame(f, f + 1, {part});
    }
    m_gen->SetItemColorSource(2);
    ASSERT_TRUE(m_gen->UpdateItemColors(nullptr, nullptr));
    for (VTPart* part : parts) EXPECT_EQ(part->GetPartItemColors(), nullptr);
}

// The level count must equal the frame set's set attributes. The level checks run only when at
// least one level exists, so a run with no set attributes passes on the count alone.
TEST_F(GeneratedLegendsTest, SetLegendHasOneLevelPerSetRecordNamedFromTheMetaData) {
    m_gen->SetItemColorSource(0);
    ASSERT_TRUE(Run());
    VTColorLegend* legend = m_frameSet->GetColorLegendHandler()->GetLegend(VTColorLegend::KIND_ITEM_COLORS, VTResultID());
    ASSERT_NE(legend, nullptr);
    EXPECT_STREQ(legend->GetDescription().GetStr(), "Sets");
    ASSERT_EQ(legend->GetNumLevels(), m_frameSet->GetNumSetAttributes());
    if (legend->GetNumLevels() > 0) {
        EXPECT_EQ(legend->GetLevel(0)->levelID, 60);
        EXPECT_STREQ(legend->GetLevel(0)->name.GetStr(), "Set 60");
        EXPECT_TRUE(legend->GetLevel(0)->colorSpecified);
    }
}

class ResultSettingsHooksTest : public GeneratorTest {
protected:
    CountingFrameSet* MakeFrameSet() override { return new HookFrameSet(); }
};

// The two fringe and vector results give one legend hook call. Calling UpdateResultSettings twice
// creates the scalar and vector settings once each, since the second call finds them.
TEST_F(ResultSettingsHooksTest, MissingSettingsAreCreatedOnceWithTheirHooks) {
    HookFrameSet* hooks = static_cast<HookFrameSet*>(m_frameSet);
    m_gen->SetItemColorSource(2);
    m_gen->SetFringeResultID(VTResultID(10, -1));
    m_gen->AddVectorResultID(VTResultID(20, -1));
    ASSERT_TRUE(m_gen->UpdateScalarAndItemColorLegends());
    EXPECT_EQ(hooks->legends, 1);
    ASSERT_TRUE(m_gen->UpdateResultSettings());
    ASSERT_TRUE(m_gen->UpdateResultSettings());
    EXPECT_EQ(hooks->scalars, 1);
    EXPECT_EQ(hooks->vectors, 1);
    EXPECT_GE(hooks->FindScalarSettings(VTResultID(10, -1)), 0);
    EXPECT_GE(hooks->FindVectorSettings(VTResultID(20, -1)), 0);
}

// ---------------------------------------------------------------------------
// Tool items of a frame

namespace {

// The returned array lives until the end of the full expression in which .get() is used, which is
// the span of the update call it is passed to.
template <class S>
std::unique_ptr<VTOArray<S*>> ListOf(std::initializer_list<S*> records) {
    auto list = std::make_unique<VTOArray<S*>>();
    for (S* r : records) list->Add(r);
    return list;
}

}  // namespace

// A single generated frame of the two-hexahedron block, on which the tool updates are tried
// directly.
class FrameToolsTest : public PartUpdateTest {
protected:
    void SetUp() override {
        PartUpdateTest::SetUp();
        SetStates({1});
        ASSERT_TRUE(Run());
        m_frame = m_frameSet->GetFrame(0);
        ASSERT_NE(m_frame, nullptr);
        ASSERT_NE(Part(0), nullptr);
    }
    // A plane through (x, 0.5, 0.5) with normal along +x. The bounding-box check below shows the
    // plane at x = 1.5 cutting the block with both x extremes at 1.5.
    VTCutPlaneSettings* CutAt(VTCutPlaneSettings& s, int id, float x) {
        s.SetID(id);
        s.SetPosition(VTVector(x, 0.5f, 0.5f));
        s.SetNormal(VTVector(1.0f, 0.0f, 0.0f));
        return &s;
    }
    VTFrame* m_frame = nullptr;
};

// The first update computes both planes. The cut parts are of kind 2, with the list position as
// index.
TEST_F(FrameToolsTest, ReorderedCutPlanesSwapTheirItemsWithoutRecomputingAndTakeTheNewIndex) {
    VTCutPlaneSettings a, b;
    CutAt(a, 4, 0.5f);
    CutAt(b, 9, 1.5f);
    ASSERT_TRUE(m_frame->UpdateCutPlanes(ListOf({&a, &b}).get(), false, nullptr));
    ASSERT_EQ(m_frame->GetNumCutPlanes(), 2);
    VTDisplayCutPlane* first = m_frame->GetCutPlane(0);
    VTDisplayCutPlane* second = m_frame->GetCutPlane(1);
    ASSERT_GT(first->GetNumParts(), 0);
    ASSERT_GT(second->GetNumParts(), 0);
    VTPart* secondPart = second->GetPart(0);
    EXPECT_EQ(secondPart->GetKind(), 2);
    EXPECT_EQ(secondPart->GetIndex(), 1);
    VTBoundingBox box;
    ASSERT_TRUE(secondPart->GetBoundingBox(&box, 0, true, false));
    EXPECT_NEAR(box.min.x, 1.5f, 1e-5f);
    EXPECT_NEAR(box.max.x, 1.5f, 1e-5f);

    // Swapping the records swaps the display objects and their parts and updates the indexes. The
    // call returns false because nothing was recomputed.
    EXPECT_FALSE(m_frame->UpdateCutPlanes(ListOf({&b, &a}).get(), false, nullptr));
    EXPECT_EQ(m_frame->GetCutPlane(0), second);
    EXPECT_EQ(m_frame->GetCutPlane(1), first);
    EXPECT_EQ(second->GetPart(0), secondPart);
    EXPECT_EQ(secondPart->GetIndex(), 0);
    EXPECT_EQ(first->GetPart(0)->GetIndex(), 1);

    // Force recomputes; null clears.
    EXPECT_TRUE(m_frame->UpdateCutPlanes(ListOf({&b, &a}).get(), true, nullptr));
    EXPECT_FALSE(m_frame->UpdateCutPlanes(nullptr, false, nullptr));
    EXPECT_EQ(m_frame->GetNumCutPlanes(), 0);
}

// The records stay in place while the first is dropped. The two remaining display objects move up
// one slot, and slot 0 now holds the object of the record with ID 11.
TEST_F(FrameToolsTest, RemovingTheFirstOfThreeIsoSurfacesKeepsTheOthers) {
    VTIsoSurfaceSettings s[3];
    for (int i = 0; i < 3; ++i) {
        s[i].SetID(10 + i);
        s[i].SetIsoValue(1.0f + i);
    }
    ASSERT_TRUE(m_frame->UpdateIsoSurfaces(ListOf({&s[0], &s[1], &s[2]}).get(), false, nullptr));
    VTDisplayIsoSurface* kept[2] = {m_frame->GetIsoSurface(1), m_frame->GetIsoSurface(2)};
    EXPECT_FALSE(m_frame->UpdateIsoSurfaces(ListOf({&s[1], &s[2]}).get(), false, nullptr));
    ASSERT_EQ(m_frame->GetNumIsoSurfaces(), 2);
    EXPECT_EQ(m_frame->GetIsoSurface(0), kept[0]);
    EXPECT_EQ(m_frame->GetIsoSurface(1), kept[1]);
    EXPECT_EQ(kept[0]->GetSettingsID(), 11);
}

// A record still at change count 0 is computed only when forced.
TEST_F(FrameToolsTest, NewRecordWithoutChangesIsComputedOnlyWhenForced) {
    VTIsoVolumeSettings fresh;  // change count 0
    EXPECT_FALSE(m_frame->UpdateIsoVolumes(ListOf({&fresh}).get(), false, nullptr));
    EXPECT_TRUE(m_frame->UpdateIsoVolumes(ListOf({&fresh}).get(), true, nullptr));
}

// With one precomputed item in the metadata, the cut plane comes from the reader callback, called
// once for frame 1 and item 0. The stored part has no display nodes, unlike a computed cut. Iso
// volumes never call the reader.
TEST_F(FrameToolsTest, StoredCutPlaneIsTakenFromTheReaderAndIsoVolumesAreComputed) {
    m_db->GetMetaData()->m_iPrecomputedItems = 1;
    int asked = 0;
    m_install.Script().getCutPlane = [&](VTFrame* frame, const VTCutPlaneSettings*, int frameID, int item,
                                         VTDisplayCutPlane* target) {
        ++asked;
        EXPECT_EQ(frame, m_frame);
        EXPECT_EQ(frameID, 1);
        EXPECT_EQ(item, 0);
        VTPart* stored = new VTPart(2);
        return target->AddPart(stored) >= 0;
    };
    VTCutPlaneSettings cut;
    CutAt(cut, 1, 0.5f);
    ASSERT_TRUE(m_frame->UpdateCutPlanes(ListOf({&cut}).get(), false, nullptr));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(m_frame->GetCutPlane(0)->GetNumParts(), 1);
    EXPECT_EQ(m_frame->GetCutPlane(0)->GetPart(0)->GetDisplayNodes(), nullptr);  // the stored one, not a cut

    VTIsoVolumeSettings volume;
    volume.SetID(2);
    volume.SetMaxIsoValue(5.0f);
    EXPECT_TRUE(m_frame->UpdateIsoVolumes(ListOf({&volume}).get(), false, nullptr));
    EXPECT_EQ(m_install.Script().Count("GetIsoVolume"), 0);
}

// Scalar 10 is x at every node of the 2 x 1 x 1 block, shown as fringes.
class CutSurfaceToolTest : public PartUpdateTest {
protected:
    // The block has 3 x 2 x 2 = 12 nodes. Each gets the value i % 3, which the fixture comment
    // equates with the node's x.
    void SetUp() override {
        PartUpdateTest::SetUp();
        m_install.Script().getScalar = [](const VTFEMResultSpec&, VTDataScalarResult* target) {
            VTDataPartScalarResult* part = new VTDataPartScalarResult();
            part->SetMapping(1);
            part->SetNumResults(12, false);
            for (int i = 0; i < 12; ++i) part->SetValue(i, float(i % 3));
            return target->AddPartResult(part) >= 0;
        };
        SetStates({1});
        m_gen->SetFringeResultID(VTResultID(10, -1));
        ASSERT_TRUE(Run());
        m_frame = m_frameSet->GetFrame(0);
        ASSERT_NE(m_frame, nullptr);
    }
    VTFrame* m_frame = nullptr;
};

TEST_F(CutSurfaceToolTest, CutSurfaceThroughTheBlockCarriesItsResampledValues) {
    VTPartIFS* surface = new VTPartIFS();
    // Room for one polygon of four nodes. The size code is computed after the quad is added, so
    // the surface reports its polygon size.
    ASSERT_TRUE(surface->GetIFS()->Allocate(1, 4, false, 0, false, false, false));
    const int quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(surface->GetIFS()->AddPolygon(quad, 4, -1));
    surface->GetIFS()->ComputePolygonSizeCode();
    VTNodes* nodes = new VTNodes();
    for (const VTVector& p : {VTVector(1.5f, 0.2f, 0.2f), VTVector(1.5f, 0.8f, 0.2f), VTVector(1.5f, 0.8f, 0.8f),
                              VTVector(1.5f, 0.2f, 0.8f)})
        nodes->AddNode(p);
    VTCutSurfaceSettings settings;
    settings.SetID(4);
    settings.SetSurface(surface);
    settings.SetNodes(nodes);
    settings.SetMapScalarResultID(VTResultID(10, -1));
    // A surface at x = 1.5 carries the resampled value 1.5 at each corner. It becomes a kind-3
    // part that uses the given surface object itself.
    ASSERT_TRUE(m_frame->UpdateCutSurfaces(ListOf({&settings}).get(), true, nullptr));
    ASSERT_EQ(m_frame->GetNumCutSurfaces(), 1);
    const VTDisplayCutSurface* item = m_frame->GetCutSurface(0);
    ASSERT_EQ(item->GetNumParts(), 1);
    const VTPart* part = item->GetPart(0);
    EXPECT_EQ(part->GetKind(), 3);
    EXPECT_EQ(part->GetPartIFS(), surface);
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part->GetPartScalarResult());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetNumValues(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(data->GetMappedValue(i), 1.5f, 1e-4f) << i;

    // A record without a surface gives an empty part and no failure.
    VTCutSurfaceSettings empty;
    empty.SetID(5);
    EXPECT_TRUE(m_frame->UpdateCutSurfaces(ListOf({&empty}).get(), true, nullptr));
}

// Packing -1 gives -128 and 1 gives 127, while 0.5 and -0.5 give 64 and -64. Unpacking returns
// each component to within 0.01.
TEST(NormalPacking, ComponentsRoundTowardsTheirByteRange) {
    struct Row {
        float in[3];
        signed char out[3];
    };
    const Row rows[] = {{{0.0f, 0.0f, -1.0f}, {0, 0, -128}}, {{0.5f, -0.5f, 1.0f}, {64, -64, 127}}};
    for (const Row& row : rows) {
        signed char packed[3];
        VTPackNormal(packed, row.in);
        EXPECT_EQ(std::vector<int>(packed, packed + 3), std::vector<int>(row.out, row.out + 3));
        float back[3];
        VTUnpackNormal(back, packed);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], row.in[i], 0.01f);
    }
}

// ---------------------------------------------------------------------------
// Frame-set property groups

namespace {

// User IDs are written only up to the count the class type allows, so extra IDs are dropped
// without failure. An empty list leaves the defaults.
VTPropertyGroupAPI* NewGroup(int classType, std::initializer_list<int> userIDs) {
    VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
    group->SetClassType(classType);
    int i = 0;
    for (int id : userIDs) {
        if (i < group->GetNumUserIDs()) group->SetUserID(i, id);
        ++i;
    }
    return group;
}

// Class types of the subgroups in collection order, for comparing which groups were written and in
// what order.
std::vector<int> ClassesOf(const VTPropertyGroup& collection) {
    std::vector<int> out;
    for (int i = 0; i < collection.GetNumSubGroups(); ++i) out.push_back(collection.GetSubGroup(i)->GetClassType());
    return out;
}

}  // namespace

class FrameSetGroupsTest : public ResultSettingsHooksTest {};

// The level group comes before its legend group. It still lands, naming level 1 of the legend for
// result 12, which already had three levels before the collection was applied.
TEST_F(FrameSetGroupsTest, LevelGroupBeforeItsLegendIsAppliedInTheSecondPass) {
    VTPropertyGroupAPI collection;
    VTPropertyGroupAPI* level = NewGroup(VT_CT_COLOR_LEGEND_LEVEL, {11, 0, 12, -1, 1});
    level->SetString(VT_PS_LL_LEVEL_NAME, "second");
    VTPropertyGroupAPI* legend = NewGroup(VT_CT_COLOR_LEGEND_SETTINGS, {11, 0, 12, -1});
    ASSERT_TRUE(collection.AddSubGroupAutoID(level));
    ASSERT_TRUE(collection.AddSubGroupAutoID(legend));
    // The legend needs its levels before the level group can land.
    VTColorLegend* made = m_frameSet->CreateColorLegend();
    made->SetKind(0);
    made->SetResultID(VTResultID(12, -1));
    made->SetNumLevels(3, false);
    ASSERT_GE(m_frameSet->GetColorLegendHandler()->AddLegend(made), 0);
    ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));
    EXPECT_STREQ(made->GetLevel(1)->name.GetStr(), "second");
}

// Two identical scalar-settings groups for the pair (5, 0) create the settings once, with the
// filter on. A group carrying only the frame set ID is refused with 1001.
TEST_F(FrameSetGroupsTest, ScalarSettingsGroupsCreateOnceAndNeedTheirResultID) {
    HookFrameSet* hooks = static_cast<HookFrameSet*>(m_frameSet);
    VTPropertyGroupAPI collection;
    for (int copy = 0; copy < 2; ++copy) {
        VTPropertyGroupAPI* group = NewGroup(VT_CT_SCALAR_SETTINGS, {11, 5, 0});
        group->SetBool(VT_PB_SA_FILTER, true);
        ASSERT_TRUE(collection.AddSubGroupAutoID(group));
    }
    ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));
    EXPECT_EQ(hooks->scalars, 1);
    VTResultID pair(5, 0);
    ASSERT_NE(m_frameSet->GetScalarSettings(pair), nullptr);
    EXPECT_TRUE(m_frameSet->GetScalarSettings(pair)->GetFilter());

    VTPropertyGroupAPI broken;
    ASSERT_TRUE(broken.AddSubGroupAutoID(NewGroup(VT_CT_SCALAR_SETTINGS, {11})));
    EXPECT_FALSE(m_frameSet->ApplyAllPropertyGroups(broken));
    const VTError error = ErrorOf(*m_frameSet);
    EXPECT_EQ(error.GetCode(), 1001);
    EXPECT_STREQ(error.GetMessage().GetStr(), "Illegal context for Scalar Settings");
}

// One part-attributes group for model 1, part 9 appends one record. Its front diffuse colour
// equals the defaults for its position, before.
TEST_F(FrameSetGroupsTest, PartAttributesGroupAppendsARecordWithThePaletteColourOfItsPosition) {
    const int before = m_frameSet->GetNumPartAttributes();
    VTPropertyGroupAPI collection;
    ASSERT_TRUE(collection.AddSubGroupAutoID(NewGroup(VT_CT_PART_ATTRIBUTES, {11, 0, 1, 9})));
    ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));
    ASSERT_EQ(m_frameSet->GetNumPartAttributes(), before + 1);
    const VTFrameSetPartAttributes* record = m_frameSet->GetPartAttributes(before);
    EXPECT_EQ(record->GetPartID(), 9);
    EXPECT_EQ(record->GetModelID(), 1);
    VTFrameSetPartAttributes expected;
    expected.SetDefaults(before);
    EXPECT_EQ(record->GetMaterial().diffuseFront.red, expected.GetMaterial().diffuseFront.red);
    EXPECT_EQ(record->GetMaterial().diffuseFront.green, expected.GetMaterial().diffuseFront.green);
    EXPECT_EQ(record->GetMaterial().diffuseFront.blue, expected.GetMaterial().diffuseFront.blue);
}

// The view-settings group and the class-600 group are passed over, and the attributes group
// applies: labels set to 77 and the user box minimum changed while its maximum stays. Applied
// directly, a class-600 group is refused.
TEST_F(FrameSetGroupsTest, ForeignClassesAreIgnoredOrRefusedAndTheRestApplied) {
    VTPropertyGroupAPI collection;
    ASSERT_TRUE(collection.AddSubGroupAutoID(NewGroup(VT_CT_VIEW_SETTINGS, {1})));
    ASSERT_TRUE(collection.AddSubGroupAutoID(NewGroup(600, {})));
    VTPropertyGroupAPI* attributes = NewGroup(VT_CT_FRAME_SET_ATTRIBUTES, {11});
    attributes->SetInt(VT_PI_FS_MAX_NUM_LABELS_TO_DRAW, 77);
    attributes->SetVector(VT_PV_FS_USER_BOUNDING_BOX_MIN, VTVector(-1.0f, -2.0f, -3.0f));
    ASSERT_TRUE(collection.AddSubGroupAutoID(attributes));
    const VTVector maxBefore = m_frameSet->GetUserBoundingBox().max;
    ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));
    EXPECT_EQ(m_frameSet->GetAttributes()->m_iMaxNumLabelsToDraw, 77);
    EXPECT_EQ(m_frameSet->GetUserBoundingBox().min, VTVector(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(m_frameSet->GetUserBoundingBox().max, maxBefore);
    VTPropertyGroup refused(1, 600);
    EXPECT_FALSE(m_frameSet->ApplyAttributesPropertyGroup(refused));
}

// A frame set with no frames or tools writes exactly three groups, in this order.
TEST_F(FrameSetGroupsTest, NewFrameSetWritesAttributesMirrorAndGeneratorOnly) {
    VTFrameSet fresh;
    VTPropertyGroupAPI collection;
    ASSERT_TRUE(fresh.GetAllPropertyGroups(collection));
    EXPECT_EQ(ClassesOf(collection), (std::vector<int>{107, 120, 114}));
}

// Groups written after a run with a filter and a legend-row setting, applied to a fresh frame set
// with the same ID, produce the same group classes when written again. They also give the same
// counts of scalar settings, part attributes and set attributes, and keep the filter.
TEST_F(FrameSetGroupsTest, WrittenGroupsAppliedToAFreshFrameSetReproduceEveryRecord) {
    m_gen->SetFringeResultID(VTResultID(10, -1));
    SetStates({1, 2});
    ASSERT_TRUE(Run());
    m_frameSet->GetAttributes()->m_iMinNumLegendRows = 13;
    VTResultID pair(10, -1);
    ASSERT_NE(m_frameSet->GetScalarSettings(pair), nullptr);
    m_frameSet->GetScalarSettings(pair)->SetFilter(true);
    VTPropertyGroupAPI written;
    ASSERT_TRUE(m_frameSet->GetAllPropertyGroups(written));

    VTFrameSet copy;
    copy.SetID(11);
    ASSERT_TRUE(copy.ApplyAllPropertyGroups(written));
    VTPropertyGroupAPI again;
    ASSERT_TRUE(copy.GetAllPropertyGroups(again));
    EXPECT_EQ(ClassesOf(again), ClassesOf(written));
    EXPECT_EQ(copy.GetAttributes()->m_iMinNumLegendRows, 13);
    EXPECT_EQ(copy.GetNumScalarSettings(), m_frameSet->GetNumScalarSettings());
    EXPECT_EQ(copy.GetNumPartAttributes(), m_frameSet->GetNumPartAttributes());
    EXPECT_EQ(copy.GetNumSetAttributes(), m_frameSet->GetNumSetAttributes());
    ASSERT_NE(copy.GetScalarSettings(pair), nullptr);
    EXPECT_TRUE(copy.GetScalarSettings(pair)->GetFilter());
}
