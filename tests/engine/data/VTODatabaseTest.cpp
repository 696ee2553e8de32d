// The database against a scripted reader: opening, state loading, reloading,
// purging and the database-wide operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataModelTestSupport.h"
#include "FakeDataInterface.h"
#include "FuzzInput.h"
#include "GeometryRoad.h"
#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODisplayNodes.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOProgress.h"

using vorntest::FakeInterfaceScript;
using vorntest::FakeVTFReaderInstall;

namespace {

// Keeps every message the engine sends.
class CaptureInfo : public VTInfoHandler {
public:
    // The flag is kept in the inherited m_bDebugInfo. DebugTextsStayAwayWhileDebugInformationIsOff
    // passes false and expects no line at all from Open, so this flag decides whether debug-level
    // messages reach Message.
    explicit CaptureInfo(bool debug) { m_bDebugInfo = debug; }
    // Kind and text go into two parallel vectors, so kinds[i] belongs to lines[i].
    // OpenFillsTheMetaDataAndLoadsNoState walks kinds and expects every entry to be DEBUG_INFO.
    void Message(int kind, const VTString& text) override {
        kinds.push_back(kind);
        lines.push_back(text.GetStr());
    }
    // Whole lines are compared exactly, so punctuation and spacing matter. That is why the
    // expected texts below copy the engine's wording character for character, for example "ID:
    // 70." with its period and "ID: 1  deleted" with two spaces.
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // HasPrefix is for messages with a variable tail, such as the elapsed time after "Database
    // opened. Time used: ". An empty prefix matches any recorded line, but gives false when
    // nothing was recorded.
    bool HasPrefix(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
    }

    std::vector<int> kinds;
    std::vector<std::string> lines;
};

// Every percent handed to SetProgress is kept in call order, repeats included.
// ProgressAdvancesByFixedShares compares the whole sequence, so a second 100 at the end shows up
// as its own entry.
class RecordingProgress : public VTProgress {
public:
    void SetProgress(int percent) override { values.push_back(percent); }
    std::vector<int> values;
};

// A frame set that draws the given scalar results.
class DrawingFrameSet : public VTFrameSet {
public:
    // The return value is the size of ids after adding, not the number added. AddUnique skips IDs
    // already present, so a caller passing a non-empty list gets the combined count.
    int GetScalarResultIDsInUse(VTResultIDArray& ids) override {
        for (int i = 0; i < scalars.GetNumItems(); ++i) ids.AddUnique(scalars.Get(i));
        return ids.GetNumItems();
    }
    int GetVectorResultIDsInUse(VTResultIDArray& ids) override {
        for (int i = 0; i < vectors.GetNumItems(); ++i) ids.AddUnique(vectors.Get(i));
        return ids.GetNumItems();
    }
    VTResultIDArray scalars;
    VTResultIDArray vectors;
};

// A frame set whose list of used scalars is the last thing that gets memory.
class FrameSetBeforeMemoryRunsOut : public DrawingFrameSet {
public:
    // The scalar list is filled first, and only then is the test allocator armed with a count of
    // 1. So the purge gets its list of used scalars, and the allocation failure hits what comes
    // after. PurgeWithoutMemoryForTheUsedResultsKeepsEveryResult resets the count to 0 once the
    // purge returns.
    int GetScalarResultIDsInUse(VTResultIDArray& ids) override {
        const int count = DrawingFrameSet::GetScalarResultIDsInUse(ids);
        VTTestSetAllocFailures(1);
        return count;
    }
};

// A database that drops its states when it is closed, as the application's
// document does.
class ClearingOnClose : public VTDatabase {
public:
    // The base Close runs first and Clear afterwards. ReloadOfADatabaseThatDropsItsStatesOnClose
    // shows what a reload through this override leaves: no states, but meta data refilled with
    // four state infos.
    void Close() override {
        VTDatabase::Close();
        Clear();
    }
};

// One state info of the scripted file: name and ID, and the geometry that
// model 1 uses (-1: no model/geometry map; kOnlyModel9: a map that names
// model 9 only).
const int kOnlyModel9 = -2;

// Fill turns each row into one VTDataStateInfo. geometryOfModel1 >= 0 maps model 1 to that
// geometry, kOnlyModel9 maps model 9 to geometry 7, and -1 (or any other negative value) adds no
// map. group marks a row that AddFirstState passes over.
struct StateRow {
    int id;
    const char* name;
    int geometryOfModel1;
    bool group;
};

// When the line has no space, find returns npos and substr takes the whole line. The result
// reduces a recorded call such as "GetScalar state=2 model=1 ..." to its operation name.
std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

// GetError copies the database's error into a fresh VTError, so a test can check code, message,
// file, function and inner error. GetError's return value is ignored, so with no error set the
// default-constructed VTError comes back.
VTError ErrorOf(VTErrorBase& holder) {
    VTError e;
    holder.GetError(e);
    return e;
}

// The fixture registers a database with ID 3 and the single file "result.vtf" in the instance's
// data manager. The scripted reader builds its answers from fixture fields, read at call time, so
// a test can change m_states, m_numElements, m_undefinedDisplacement or m_visibilityOfState before
// calling Open, UpdateMetaData or AddState.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp stops the test before its body runs, so no test touches managers of
        // an instance that failed to start.
        ASSERT_TRUE(m_instance.Init());
        // The handler is handed over as a raw pointer, and the fixture never deletes it.
        // DebugTextsStayAwayWhileDebugInformationIsOff replaces it the same way.
        m_info = new CaptureInfo(true);
        m_instance.SetInfoHandler(m_info);
        VTDataManager* dataManager = m_instance.GetDataManager();
        m_db = dataManager->CreateDatabase();
        ASSERT_NE(m_db, nullptr);
        // The ID 3 matters later: frame sets whose generator names database 3 count as users in
        // the purge tests, and RemoveByID(3) is what deletes this database.
        m_db->SetID(3);
        // Add returns an index; a negative one means the database was not registered, and the
        // assertion stops the test.
        ASSERT_GE(dataManager->m_apDatabases.Add(m_db), 0);
        VTStringArray names;
        // Set at index 0 builds a one-name list. The reader's error texts in the tests, such as
        // "Bad header in result.vtf", refer to this name.
        names.Set(0, "result.vtf");
        m_db->SetFileNames(names);

        FakeInterfaceScript& script = Script();
        // m_states is read when the reader fills the meta data, not when the script is set up.
        // Editing m_states before UpdateMetaData or Reload therefore changes what the database
        // sees.
        script.fillMetaData = [this](VTDatabaseMetaData* md, void*) {
            Fill(*md);
            return true;
        };
        // Each geometry read builds one part with ID 1, two nodes at x = 0 and x = 1, and
        // m_numElements elements. The geometry takes the requested ID, so FindGeometry and GetID
        // checks see 7, 8 or 9 as the state map says.
        script.getGeometry = [this](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
            target->SetID(wanted.geometryID);
            VTDataFEMPart* part = new VTDataFEMPart();
            part->SetID(1);
            VTNodes* nodes = new VTNodes();
            nodes->SetNumNodes(2);
            (*nodes->GetCoordinates())[0] = VTVector(0.0f, 0.0f, 0.0f);
            (*nodes->GetCoordinates())[1] = VTVector(1.0f, 0.0f, 0.0f);
            part->SetNodes(nodes);
            VTDataFEMElements* elements = new VTDataFEMElements();
            // No connectivity is allocated and every start is 0, so each element has zero nodes.
            // CommonVisibilityHidesWhatAnySelectedStateHides raises the count from 3 to 4 to make
            // one state's part disagree with the others.
            elements->SetNumElements(m_numElements);
            // Elements without nodes, each starting at the (empty) connectivity's start.
            for (int e = 0; e < m_numElements; e++) elements->GetElementStarts()[e] = 0;
            part->SetElements(elements);
            return target->AddPart(part) >= 0;
        };
        // The scalar, vector and element-result getters report success without filling anything.
        // The tests only check that a result object with the requested ID lands in the model.
        script.getScalar = [](const VTFEMResultSpec&, VTDataScalarResult*) { return true; };
        script.getVector = [](const VTFEMResultSpec&, VTDataVectorResult*) { return true; };
        script.getElementResult = [](const VTFEMResultSpec&, VTDataElementResult*) { return true; };
        // Transformations copy the requested result ID, so GetTransformations(40) finds the object
        // afterwards.
        script.getTransformations = [](const VTFEMResultSpec& wanted, VTDataTransformations* target) {
            target->SetID(wanted.resultID.resultID);
            return true;
        };
        // Flags come from m_visibilityOfState under the requested state's ID. operator[] inserts
        // an empty list for a state that is not in the map, which gives a part with no flags.
        script.getVisibility = [this](const VTFEMResultSpec& wanted, VTDataVisibilityResult* target) {
            target->SetID(wanted.resultID.resultID);
            VTDataPartVisibilityResult* part = new VTDataPartVisibilityResult();
            for (VTubyte flag : m_visibilityOfState[wanted.stateID]) part->GetVisibilityArray()->Add(flag);
            return target->AddPartResult(part) >= 0;
        };
        // Two displaced nodes are built. With m_undefinedDisplacement set, the second one gets y =
        // FLT_MAX. UndefinedDisplacementsAreRefusedAndTheOldOnesStay expects the database to
        // refuse such a result with 1007.
        script.getDisplacement = [this](const VTFEMResultSpec& wanted, VTDataDisplacements* target) {
            target->SetID(wanted.resultID.resultID);
            VTNodes* nodes = new VTNodes();
            nodes->SetNumNodes(2);
            (*nodes->GetCoordinates())[0] = VTVector(1.0f, 0.0f, 0.0f);
            (*nodes->GetCoordinates())[1] =
                m_undefinedDisplacement ? VTVector(0.0f, FLT_MAX, 0.0f) : VTVector(2.0f, 0.0f, 0.0f);
            VTDataPartDisplacements* part = new VTDataPartDisplacements();
            part->SetNodes(nodes);
            return target->AddPartDisplacements(part) >= 0;
        };
        // Sets only take the requested ID. AddSetsLoadsKnownSetsOnce later replaces this getter
        // with one that leaves the ID unset.
        script.getSet = [](const VTFEMSetSpec& wanted, VTDataSet* target) {
            target->SetID(wanted.setID);
            return true;
        };
    }

    // This returns the live script held by m_install, so changes such as Fail or a new getter
    // apply to the reader's next call.
    FakeInterfaceScript& Script() { return m_install.Script(); }
    // Only operation names are collected, in call order, so whole read sequences can be compared
    // regardless of the arguments.
    std::vector<std::string> Operations() {
        std::vector<std::string> ops;
        for (const std::string& line : m_install.Script().calls) ops.push_back(FirstWord(line));
        return ops;
    }

    // The meta data of the scripted file.
    void Fill(VTDatabaseMetaData& md) {
        // Rows become state infos in row order. The default rows give four infos, the first being
        // the group "Load steps" with ID 100 and no model map.
        for (const StateRow& row : m_states) {
            VTDataStateInfo* info = new VTDataStateInfo();
            info->m_iID = row.id;
            info->m_sName = row.name;
            info->m_bGroup = row.group;
            if (row.geometryOfModel1 >= 0) {
                info->m_aiModelIDs.Add(1);
                info->m_aiGeometryIDs.Add(row.geometryOfModel1);
            } else if (row.geometryOfModel1 == kOnlyModel9) {
                info->m_aiModelIDs.Add(9);
                info->m_aiGeometryIDs.Add(7);
            }
            md.m_apStateInfo.Add(info);
        }
        // Model 1 is marked to be read from the interface and model 2 is not. The tests expect a
        // loaded state to hold model 1 only, with Model(2, 2) returning null.
        auto model = [&](int id, bool read) {
            VTDataFEMModelInfo* info = new VTDataFEMModelInfo();
            info->m_iID = id;
            info->m_bReadFromInterface = read;
            md.m_apFEMModelInfo.Add(info);
        };
        model(1, true);
        model(2, false);
        // Geometry info 7 is what a state without a map falls back on.
        // AddStateWithoutAnyGeometryRecords1501 removes both the map and this info to get error
        // 1501.
        if (m_withGeometryInfo) {
            VTDataFEMGeometryInfo* geometry = new VTDataFEMGeometryInfo();
            geometry->m_iID.Add(7);
            md.m_apFEMGeometryInfo.Add(geometry);
        }
        // The sections and models lists are copied into the info as given. An empty list leaves
        // the info without section or model restrictions.
        auto result = [](VTDataResultInfoINPArray& list, int id, const char* name, std::vector<int> sections,
                         std::vector<int> models) {
            VTDataResultInfo* info = new VTDataResultInfo();
            info->m_iID = id;
            info->m_sName = name;
            for (int s : sections) info->m_aiSectionIDs.Add(s);
            for (int m : models) info->m_aiModelIDs.Add(m);
            list.Add(info);
        };
        // The three scalars drive the section cases below. Result 10 has no sections, result 11
        // has sections 1 and 2, and result 12 names only model 5, so model 1 skips it.
        result(md.m_apScalarInfo, 10, "Stress", {}, {});
        result(md.m_apScalarInfo, 11, "Layered", {1, 2}, {});
        result(md.m_apScalarInfo, 12, "Elsewhere", {}, {5});
        result(md.m_apVectorInfo, 20, "Velocity", {}, {});
        result(md.m_apDisplacementInfo, 30, "Displacement", {}, {});
        // The first displacement info carries m_displacementScale.
        // ScaleFactorsOfTheFileApplyWhenTheyDifferFromOne sets this before opening a fresh
        // database.
        md.m_apDisplacementInfo.GetAt(0)->m_fScaleFactor = m_displacementScale;
        result(md.m_apElementResultInfo, 50, "Beam forces", {}, {});
        VTDataTransformationInfo* transformation = new VTDataTransformationInfo();
        transformation->m_iID = 40;
        md.m_apTransformationInfo.Add(transformation);
        // Section 5 "Top" is known to the meta data but is not among result 11's sections. The
        // error text for (11, 5) therefore names it, while the unknown section 9 gives "Illegal
        // result section specified: 9".
        VTDataResultSectionInfo* section = new VTDataResultSectionInfo();
        section->m_iID = 5;
        section->m_sName = "Top";
        md.m_apResultSectionInfo.Add(section);
        VTDataSetInfo* set = new VTDataSetInfo();
        set->m_iID = 60;
        md.m_apSetInfo.Add(set);
    }

    // The result is null when the state is not loaded or lacks the model. modelID defaults to 1,
    // the only model the reader fills.
    VTDataFEMModel* Model(int stateID, int modelID = 1) const {
        VTDataState* state = m_db->GetStateByID(stateID);
        return state ? state->GetModelByID(modelID) : nullptr;
    }

    // Declared first: the reader's factory must be installed before the data
    // manager registers it, and outlive the instance.
    FakeVTFReaderInstall m_install;
    // Members are built in declaration order and destroyed in reverse, so the instance is
    // constructed after m_install and destroyed before it.
    VTDArireAPIInstance m_instance{1};
    CaptureInfo* m_info = nullptr;
    VTDatabase* m_db = nullptr;
    // A group row followed by three steps that all use geometry 7, so loading several steps can
    // share one geometry object.
    std::vector<StateRow> m_states{
        {100, "Load steps", -1, true}, {1, "Step 1", 7, false}, {2, "Step 2", 7, false}, {3, "Step 3", 7, false}};
    // Switches and inputs read by the scripted reader. Tests change them before the call that
    // should see them.
    bool m_withGeometryInfo = true;
    bool m_undefinedDisplacement = false;
    float m_displacementScale = 1.0f;
    int m_numElements = 3;
    std::map<int, std::vector<VTubyte>> m_visibilityOfState;
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(DatabaseTest, OpenWithoutFilesRecords1302AndCreatesNoReader) {
    // With an empty name list, the test expects Open to fail with 1302 before any reader exists:
    // no interface is created and no "Interface created." line is sent.
    m_db->SetFileNames(VTStringArray());
    EXPECT_FALSE(m_db->Open(nullptr));
    EXPECT_EQ(m_db->GetErrorCode(), 1302);
    EXPECT_EQ(m_db->GetDataInterface(), nullptr);
    EXPECT_FALSE(m_db->IsOpen());
    EXPECT_EQ(Script().interfacesCreated, 0);
    EXPECT_FALSE(m_info->HasPrefix("Interface created."));
}

TEST_F(DatabaseTest, ReaderFailuresCarryTheReadersErrorAndKeepTheReader) {
    // ClearError at the start of each pass makes each pass check only its own failure.
    for (const char* operation : {"Open", "FillMetaData"}) {
        SCOPED_TRACE(operation);
        m_db->ClearError();
        Script().Fail(operation, 1105, "Bad header in result.vtf", 1);
        EXPECT_FALSE(m_db->Open(nullptr));
        // The outer error copies the reader's code 1105 but has an empty message, and names
        // VTDatabase::Open() as its function. The reader's own text is found only in the inner
        // error.
        const VTError e = ErrorOf(*m_db);
        EXPECT_EQ(e.GetCode(), 1105);
        EXPECT_STREQ(e.GetMessage().GetStr(), "");
        EXPECT_STREQ(e.GetFile().GetStr(), "VTODatabase");
        EXPECT_STREQ(e.GetFunction().GetStr(), "VTDatabase::Open()");
        ASSERT_NE(e.GetInnerError(), nullptr);
        EXPECT_EQ(e.GetInnerError()->GetCode(), 1105);
        EXPECT_STREQ(e.GetInnerError()->GetMessage().GetStr(), "Bad header in result.vtf");
        // The reader stays attached after a failed open. That is why interfacesCreated is 1 after
        // both passes.
        EXPECT_NE(m_db->GetDataInterface(), nullptr);
    }
    // The reader created by the first attempt is used again.
    EXPECT_EQ(Script().interfacesCreated, 1);
}

// Open fills the meta data (four state infos) but loads no state and reads no geometry.
TEST_F(DatabaseTest, OpenFillsTheMetaDataAndLoadsNoState) {
    ASSERT_TRUE(m_db->Open(nullptr));
    EXPECT_TRUE(m_db->IsOpen());
    EXPECT_FALSE(m_db->HasError());
    EXPECT_EQ(m_db->GetMetaData()->m_apStateInfo.GetNumItems(), 4);
    EXPECT_EQ(m_db->GetNumStates(), 0);
    EXPECT_EQ(Script().Count("GetGeometry"), 0);
    EXPECT_TRUE(m_info->Has("VTDatabase::Open() called. Database ID: 3"));
    // The test expects this line twice after a single Open, while the script creates one
    // interface, as the check after the second Open confirms.
    EXPECT_EQ(m_info->Count("Interface created. Type: 1"), 2);
    EXPECT_TRUE(m_info->HasPrefix("Database opened. Time used: "));
    for (int kind : m_info->kinds) EXPECT_EQ(kind, VTInfoHandler::DEBUG_INFO);

    // A second open reuses the reader.
    ASSERT_TRUE(m_db->Open(nullptr));
    EXPECT_EQ(Script().interfacesCreated, 1);
}

TEST_F(DatabaseTest, DebugTextsStayAwayWhileDebugInformationIsOff) {
    // A non-debug handler installed before Open receives no lines at all, so every message Open
    // sends is debug-level.
    m_instance.SetInfoHandler(m_info = new CaptureInfo(false));
    ASSERT_TRUE(m_db->Open(nullptr));
    EXPECT_TRUE(m_info->lines.empty());
}

TEST_F(DatabaseTest, UpdateMetaDataRefillsThroughTheReader) {
    ASSERT_TRUE(m_db->Open(nullptr));
    // Dropping the last row changes what the next refill delivers: three state infos instead of
    // four. The last recorded call, "FillMetaData update", shows the refill went through the
    // reader.
    m_states.pop_back();
    ASSERT_TRUE(m_db->UpdateMetaData(this));
    EXPECT_EQ(m_db->GetMetaData()->m_apStateInfo.GetNumItems(), 3);
    EXPECT_EQ(Script().calls.back(), "FillMetaData update");

    // A failing refill makes UpdateMetaData return false and carry the reader's code, 1300.
    Script().Fail("FillMetaData", 1300, "gone", 1);
    EXPECT_FALSE(m_db->UpdateMetaData(nullptr));
    EXPECT_EQ(m_db->GetErrorCode(), 1300);
}

// ---------------------------------------------------------------------------
// Loading states

TEST_F(DatabaseTest, AddStateWithoutReaderLoadsNothing) {
    // Before Open there is no reader. AddState still returns true but loads nothing, and AddStates
    // with an empty list also returns true.
    VTStateLoadRequest request;
    EXPECT_TRUE(m_db->AddState(1, request, false, nullptr));
    EXPECT_EQ(m_db->GetNumStates(), 0);
    VTIntArray none;
    EXPECT_TRUE(m_db->AddStates(none, request, false, nullptr));
}

// State 99 has no state info in the meta data. The test expects 1505, the function name
// "VTDatabase::AddState", and no state added.
TEST_F(DatabaseTest, AddStateOfAnUnknownStateRecords1505) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    EXPECT_FALSE(m_db->AddState(99, request, false, nullptr));
    const VTError e = ErrorOf(*m_db);
    EXPECT_EQ(e.GetCode(), 1505);
    EXPECT_STREQ(e.GetFunction().GetStr(), "VTDatabase::AddState");
    EXPECT_EQ(m_db->GetNumStates(), 0);
}

TEST_F(DatabaseTest, AddStateWithoutMemoryRecords1002) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    {
        // The allocation failure applies only inside this block. The test expects the state's own
        // allocation to fail with 1002 and leave no partly built state behind.
        modeltest::AllocFailures failures(1, 0);  // the new state
        EXPECT_FALSE(m_db->AddState(1, request, false, nullptr));
    }
    EXPECT_EQ(m_db->GetErrorCode(), 1002);
    EXPECT_EQ(m_db->GetNumStates(), 0);
}

TEST_F(DatabaseTest, AddStateWithoutAnyGeometryRecords1501) {
    // Row 1 is "Step 1". With its map removed and no geometry info, no geometry can be found for
    // it.
    m_states[1].geometryOfModel1 = -1;  // no map: the geometry infos decide
    m_withGeometryInfo = false;
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    EXPECT_FALSE(m_db->AddState(1, request, false, nullptr));
    EXPECT_EQ(m_db->GetErrorCode(), 1501);
}

TEST_F(DatabaseTest, ResultsAreReadInKindOrderWithProgressFrom5To100) {
    ASSERT_TRUE(m_db->Open(nullptr));
    // Clearing the recorded calls after Open leaves only the reads that AddState makes.
    Script().calls.clear();
    VTResultIDArray scalars, vectors, elements;
    scalars.Add(VTResultID(10, -1));
    vectors.Add(VTResultID(20, -1));
    elements.Add(VTResultID(50, -1));
    // Each VTIntArray here holds one ID. The set IDs are not read as sets of their own; they
    // travel with the geometry read, as the recorded "sets=60" shows.
    VTIntArray displacements(30), transformations(40), visibility(70), sets(60);
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    request.pVectorResultIDs = &vectors;
    request.pElementResultIDs = &elements;
    request.pDisplacementIDs = &displacements;
    request.pTransformationIDs = &transformations;
    request.pVisibilityIDs = &visibility;
    request.pSetIDs = &sets;
    RecordingProgress progress;

    ASSERT_TRUE(m_db->AddState(2, request, false, &progress));
    EXPECT_FALSE(m_db->HasError());
    // The order is fixed: geometry first, then scalar, vector, displacement, transformation,
    // visibility and element results.
    const std::vector<std::string> expected{"GetGeometry",        "GetScalar",     "GetVector",       "GetDisplacement",
                                            "GetTransformations", "GetVisibility", "GetElementResult"};
    EXPECT_EQ(Operations(), expected);
    // The geometry ID 7 comes from state 2's map for model 1. The result's section -1 appears as
    // it was requested.
    EXPECT_EQ(Script().calls[0], "GetGeometry geometry=7 state=2 model=1 sets=60");
    EXPECT_EQ(Script().calls[1], "GetScalar state=2 model=1 result=10 section=-1");
    ASSERT_FALSE(progress.values.empty());
    // Progress starts at 5 and ends at 100. A depth of 0 shows that every nested progress level
    // opened during the load was closed again.
    EXPECT_EQ(progress.values.front(), 5);
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(VTProgressGetDepth(&progress), 0);

    // Everything landed in model 1 of state 2; model 2 is not to be read.
    VTDataFEMModel* model = Model(2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Model(2, 2), nullptr);
    ASSERT_NE(model->GetGeometry(), nullptr);
    EXPECT_EQ(model->GetGeometry()->GetID(), 7);
    EXPECT_NE(model->GetScalarResult(VTResultID(10, -1)), nullptr);
    EXPECT_NE(model->GetVectorResult(VTResultID(20, -1)), nullptr);
    EXPECT_NE(model->GetElementResult(VTResultID(50, -1)), nullptr);
    EXPECT_NE(model->GetDisplacements(30), nullptr);
    EXPECT_NE(model->GetTransformations(40), nullptr);
    EXPECT_NE(model->GetVisibilityResult(70), nullptr);
    EXPECT_TRUE(m_info->Has("Adding a new state with id: 2"));
    EXPECT_TRUE(m_info->Has("Geometry loaded from current interface. GeoID: 7"));
    EXPECT_TRUE(m_info->Has("Scalar result loaded from current interface. ID: 10, -1"));
    EXPECT_TRUE(m_info->Has("Displacements loaded from current interface. ID: 30"));
    EXPECT_TRUE(m_info->Has("Transformation Result loaded from current interface. ID: 40"));
    EXPECT_TRUE(m_info->Has("Visibility Result loaded from current interface. ID: 70."));
    EXPECT_TRUE(m_info->Has("Element result loaded from current interface. ID: 50, -1"));

    // Asked again, only what is missing is read; with reload, all again.
    Script().calls.clear();
    // A second AddState without reload finds everything present and calls the reader not at all.
    // With reload, all seven reads happen again and the scalar object is replaced. The count of
    // one scalar shows the old object was removed, not kept beside the new one.
    ASSERT_TRUE(m_db->AddState(2, request, false, nullptr));
    EXPECT_TRUE(Script().calls.empty());
    VTDataScalarResult* old = model->GetScalarResult(VTResultID(10, -1));
    ASSERT_TRUE(m_db->AddState(2, request, true, nullptr));
    EXPECT_EQ(Operations(), expected);
    EXPECT_NE(model->GetScalarResult(VTResultID(10, -1)), old);
    EXPECT_EQ(model->GetNumScalarResults(), 1);
}

// Each read ends its share of the progress bar: geometry to 50 % (100 %
// without results), then equal integer shares of the rest per requested
// result, counted from 5 % when the geometry was not read.
TEST_F(DatabaseTest, ProgressAdvancesByFixedShares) {
    RecordingProgress progress;
    // The getter is captured by value, so wrapping script.getGeometry with itself calls the
    // previous getter instead of recursing.
    auto finishing = [&progress](auto getter) {
        return [getter, &progress](const auto& wanted, auto* target) {
            const bool ok = getter(wanted, target);
            VTProgressSetPercent(&progress, 100);
            return ok;
        };
    };
    FakeInterfaceScript& script = Script();
    script.getGeometry = finishing(script.getGeometry);
    script.getScalar = finishing(script.getScalar);
    script.getVector = finishing(script.getVector);
    script.getDisplacement = finishing(script.getDisplacement);
    script.getTransformations = finishing(script.getTransformations);
    script.getVisibility = finishing(script.getVisibility);
    script.getElementResult = finishing(script.getElementResult);
    ASSERT_TRUE(m_db->Open(nullptr));

    VTResultIDArray scalars, vectors, elements;
    scalars.Add(VTResultID(10, -1));
    vectors.Add(VTResultID(20, -1));
    elements.Add(VTResultID(50, -1));
    VTIntArray displacements(30), transformations(40), visibility(70);
    VTStateLoadRequest all;
    all.pScalarResultIDs = &scalars;
    all.pVectorResultIDs = &vectors;
    all.pElementResultIDs = &elements;
    all.pDisplacementIDs = &displacements;
    all.pTransformationIDs = &transformations;
    all.pVisibilityIDs = &visibility;

    ASSERT_TRUE(m_db->AddState(1, all, false, &progress));
    // Traced for state 1: 5 at the start, the geometry ends at 50, and the remaining 50 split over
    // six results gives 50 / 6 = 8 each. That gives 58, 66, 74, 82, 90 and 98, and 100 when the
    // load finishes.
    EXPECT_EQ(progress.values, (std::vector<int>{5, 50, 58, 66, 74, 82, 90, 98, 100}));

    progress.values.clear();
    // State 2 shares geometry 7, so no geometry read happens and the shares start from 5. 95 / 6 =
    // 15 gives 20, 35, 50, 65, 80 and 95, then 100.
    ASSERT_TRUE(m_db->AddState(2, all, false, &progress));  // the geometry is shared
    EXPECT_EQ(progress.values, (std::vector<int>{5, 20, 35, 50, 65, 80, 95, 100}));

    progress.values.clear();
    VTStateLoadRequest geometryOnly;
    // A geometry-only reload: 5 at the start, the geometry takes the whole bar to 100, and the
    // finish reports 100 once more.
    ASSERT_TRUE(m_db->AddState(3, geometryOnly, true, &progress));
    EXPECT_EQ(progress.values, (std::vector<int>{5, 100, 100}));
    EXPECT_EQ(VTProgressGetDepth(&progress), 0);
}

// States 1 and 2 both map model 1 to geometry 7. The second state reuses the first one's object,
// with a single GetGeometry call, and FindGeometry(7) returns that object.
TEST_F(DatabaseTest, StatesNamingOneGeometryShareItUnlessReloaded) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    ASSERT_TRUE(m_db->AddState(2, request, false, nullptr));
    EXPECT_EQ(Script().Count("GetGeometry"), 1);
    ASSERT_NE(Model(1)->GetGeometry(), nullptr);
    EXPECT_EQ(Model(1)->GetGeometry(), Model(2)->GetGeometry());
    EXPECT_TRUE(m_info->Has("Geometry reused from another state. GeoID: 7"));
    EXPECT_EQ(m_db->FindGeometry(7), Model(1)->GetGeometry());

    // Reloading state 3 reads geometry 7 again into a new object. The states loaded earlier keep
    // the old object, so two geometries with the same ID exist side by side.
    ASSERT_TRUE(m_db->AddState(3, request, true, nullptr));
    EXPECT_EQ(Script().Count("GetGeometry"), 2);
    EXPECT_NE(Model(3)->GetGeometry(), Model(1)->GetGeometry());
    EXPECT_EQ(Model(3)->GetGeometry()->GetID(), 7);
}

TEST_F(DatabaseTest, ResultsThatCannotBeAskedForFailWithTheirTexts) {
    struct Case {
        // Each case requests one result of one kind and expects AddState to fail with that kind's
        // code and the exact text.
        int kind;  // 0 scalar, 1 vector, 2 element
        VTResultID id;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {0, VTResultID(10, 3), 1502, "Section 3 specified for results with no section information: \"Stress\""},
        {0, VTResultID(11, 5), 1502, "Section \"Top\" not available for result \"Layered\""},
        {0, VTResultID(11, 9), 1502, "Illegal result section specified: 9"},
        {0, VTResultID(99, -1), 1502, "Could not find scalar result with ID: 99 in state ID: 1"},
        {1, VTResultID(99, -1), 1503, "Could not find vector result with ID: 99 in state ID: 1"},
        {1, VTResultID(20, 1), 1503, "Section 1 specified for results with no section information: \"Velocity\""},
        {2, VTResultID(99, -1), 1506, "Could not find element result with ID: 99 in state ID: 1"},
        {2, VTResultID(50, 2), 1506, "Section 2 specified for results with no section information: \"Beam forces\""},
    };
    ASSERT_TRUE(m_db->Open(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_db->ClearError();
        VTResultIDArray list;
        list.Add(c.id);
        // The conditional expression below yields one of the three pointer members as an lvalue,
        // so exactly one list in the request points at `list`.
        VTStateLoadRequest request;
        (c.kind == 0   ? request.pScalarResultIDs
         : c.kind == 1 ? request.pVectorResultIDs
                       : request.pElementResultIDs) = &list;
        EXPECT_FALSE(m_db->AddState(1, request, false, nullptr));
        const VTError e = ErrorOf(*m_db);
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_STREQ(e.GetMessage().GetStr(), c.message);
    }
    // The same results load with sections they have, or none.
    m_db->ClearError();
    VTResultIDArray fine;
    fine.Add(VTResultID(10, -1));
    fine.Add(VTResultID(11, 2));
    // Result 12 names only model 5, so it is skipped for model 1 without an error. The ID -1 is
    // also skipped, which leaves two loaded scalars: 10 and (11, 2).
    fine.Add(VTResultID(12, -1));  // for model 5 only: skipped here
    fine.Add(VTResultID(-1, -1));  // negative IDs are skipped
    VTStateLoadRequest request;
    request.pScalarResultIDs = &fine;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    EXPECT_EQ(Model(1)->GetNumScalarResults(), 2);
    EXPECT_NE(Model(1)->GetScalarResult(VTResultID(11, 2)), nullptr);
}

// Displacement 31 and transformation 41 have no info. The database only sends messages for them,
// continues with the scalar, and never calls GetDisplacement.
TEST_F(DatabaseTest, MissingDisplacementOrTransformationInfoIsSkippedWithoutAnError) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTResultIDArray scalars;
    scalars.Add(VTResultID(10, -1));
    VTIntArray displacements(31), transformations(41);
    VTStateLoadRequest request;
    request.pDisplacementIDs = &displacements;
    request.pTransformationIDs = &transformations;
    request.pScalarResultIDs = &scalars;

    EXPECT_TRUE(m_db->AddState(1, request, false, nullptr));
    EXPECT_FALSE(m_db->HasError());
    EXPECT_TRUE(m_info->Has("Could not find displacement result with ID: 31 in state ID: 1"));
    EXPECT_TRUE(m_info->Has("Could not find transformation result with ID: 41 in state ID: 1"));
    EXPECT_NE(Model(1)->GetScalarResult(VTResultID(10, -1)), nullptr);
    EXPECT_EQ(Script().Count("GetDisplacement"), 0);

    // A later real failure is the one reported.
    Script().Fail("GetScalar", 1300, "read error", 1);
    EXPECT_FALSE(m_db->AddState(1, request, true, nullptr));
    EXPECT_STREQ(ErrorOf(*m_db).GetMessage().GetStr(), "Error getting scalar result");
}

// The first load stores a valid displacement. The reload with FLT_MAX in it fails with 1007 and
// keeps the old object, still the only one in the model.
TEST_F(DatabaseTest, UndefinedDisplacementsAreRefusedAndTheOldOnesStay) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTIntArray displacements(30);
    VTStateLoadRequest request;
    request.pDisplacementIDs = &displacements;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    VTDataDisplacements* old = Model(1)->GetDisplacements(30);
    ASSERT_NE(old, nullptr);

    m_undefinedDisplacement = true;
    EXPECT_FALSE(m_db->AddState(1, request, true, nullptr));
    const VTError e = ErrorOf(*m_db);
    EXPECT_EQ(e.GetCode(), 1007);
    EXPECT_STREQ(e.GetMessage().GetStr(), "Undefined displacement results are not allowed.");
    EXPECT_EQ(Model(1)->GetDisplacements(30), old);
    EXPECT_EQ(Model(1)->GetNumDisplacements(), 1);
}

TEST_F(DatabaseTest, FailingGettersKeepWhatWasLoaded) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTResultIDArray scalars;
    scalars.Add(VTResultID(10, -1));
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    // Pointers from the first load, used to check that failed reloads leave the loaded objects in
    // place.
    VTDataFEMGeometry* geometry = Model(1)->GetGeometry();
    VTDataScalarResult* scalar = Model(1)->GetScalarResult(VTResultID(10, -1));

    struct Case {
        const char* operation;
        const char* message;
    };
    // With reload, the geometry is read before the scalar. A failing geometry stops the load
    // there, while a failing scalar comes after a new geometry has already been read.
    for (const Case& c : {Case{"GetGeometry", "Error getting geometry from interface"},
                          Case{"GetScalar", "Error getting scalar result"}}) {
        SCOPED_TRACE(c.operation);
        m_db->ClearError();
        Script().Fail(c.operation, 1300, "disk error", 1);
        RecordingProgress progress;
        // A depth of 0 after a failure shows the progress levels are closed on the error path too.
        EXPECT_FALSE(m_db->AddState(1, request, true, &progress));
        const VTError e = ErrorOf(*m_db);
        EXPECT_EQ(e.GetCode(), 1300);
        EXPECT_STREQ(e.GetMessage().GetStr(), c.message);
        ASSERT_NE(e.GetInnerError(), nullptr);
        EXPECT_STREQ(e.GetInnerError()->GetMessage().GetStr(), "disk error");
        EXPECT_EQ(VTProgressGetDepth(&progress), 0);
        // The geometry read failed first; the second time it was read anew
        // before the scalar result failed.
        if (std::string(c.operation) == "GetGeometry") {
            EXPECT_EQ(Model(1)->GetGeometry(), geometry);
        }
        EXPECT_EQ(Model(1)->GetScalarResult(VTResultID(10, -1)), scalar);
    }

    // Transformations and visibility name the state.
    m_db->ClearError();
    VTIntArray visibility(70);
    VTStateLoadRequest visible;
    visible.pVisibilityIDs = &visibility;
    // The reader's message is empty. The expected database message names state 1 instead.
    Script().Fail("GetVisibility", 1300, "", 1);
    EXPECT_FALSE(m_db->AddState(1, visible, false, nullptr));
    EXPECT_STREQ(ErrorOf(*m_db).GetMessage().GetStr(), "Error reading visibility result from state with ID: 1.");
}

TEST_F(DatabaseTest, AddStatesStopsAtTheFirstFailureAndAddFirstStateSkipsGroups) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    // For the IDs 1, 99 and 2: state 1 loads, 99 fails with 1505, and state 2 is never attempted,
    // so one state remains.
    VTIntArray ids(1, 99, 2);
    EXPECT_FALSE(m_db->AddStates(ids, request, false, nullptr));
    EXPECT_EQ(m_db->GetNumStates(), 1);
    EXPECT_EQ(m_db->GetErrorCode(), 1505);

    // Clear drops both the loaded states and the state infos. AddFirstState then has nothing to
    // load and returns false. After a refill it loads state 1, passing over the group with ID 100.
    m_db->Clear();
    EXPECT_EQ(m_db->GetNumStates(), 0);
    EXPECT_EQ(m_db->GetMetaData()->m_apStateInfo.GetNumItems(), 0);
    EXPECT_FALSE(m_db->AddFirstState());  // no meta data left
    ASSERT_TRUE(m_db->UpdateMetaData(nullptr));
    EXPECT_TRUE(m_db->AddFirstState());
    ASSERT_EQ(m_db->GetNumStates(), 1);
    EXPECT_EQ(m_db->GetState(0)->GetID(), 1);
    EXPECT_EQ(m_db->GetState(0)->GetDatabase(), m_db);
}

// ---------------------------------------------------------------------------
// Scale factors and vector results from displacements

TEST_F(DatabaseTest, ScaleFactorsAreReplacedPerDisplacementID) {
    // An ID with no stored factor gives FLT_MAX. Setting the same ID again replaces the value
    // rather than adding a second entry.
    EXPECT_EQ(m_db->GetDisplacementScaleFactor(7), FLT_MAX);
    m_db->SetDisplacementScaleFactor(2.5f, 7, VTResultID(-1, -1));
    EXPECT_EQ(m_db->GetDisplacementScaleFactor(7), 2.5f);
    m_db->SetDisplacementScaleFactor(4.0f, 7, VTResultID(-1, -1));
    m_db->SetDisplacementScaleFactor(3.0f, 8, VTResultID(-1, -1));
    EXPECT_EQ(m_db->GetDisplacementScaleFactor(7), 4.0f);
    EXPECT_EQ(m_db->GetDisplacementScaleFactor(8), 3.0f);

    // A stored factor is applied to displacements loaded later.
    ASSERT_TRUE(m_db->Open(nullptr));
    // A factor stored after Open and before the load is carried into the part displacements: 0.5
    // instead of the file's 1.
    m_db->SetDisplacementScaleFactor(0.5f, 30, VTResultID(-1, -1));
    VTIntArray displacements(30);
    VTStateLoadRequest request;
    request.pDisplacementIDs = &displacements;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    const VTDataPartDisplacements* part = Model(1)->GetDisplacements(30)->GetPartDisplacements(0);
    EXPECT_EQ(part->GetScaleFactor(), 0.5f);
}

TEST_F(DatabaseTest, ScaleFactorsOfTheFileApplyWhenTheyDifferFromOne) {
    // 1.000001f is a different float from 1.0f, yet the test expects it to be treated like 1. Only
    // 3.0 is stored as a factor and reaches the part; otherwise the part's factor is 1.
    for (float scale : {1.0f, 1.000001f, 3.0f}) {
        SCOPED_TRACE(scale);
        m_displacementScale = scale;
        // A fresh, unregistered database is used in each pass, so its Open sees the scale that
        // this pass wrote into the meta data.
        VTDatabase db;
        db.SetDataManager(m_instance.GetDataManager());
        db.SetFileNames(m_db->GetFileNames());
        ASSERT_TRUE(db.Open(nullptr));
        const bool applied = scale == 3.0f;
        EXPECT_EQ(db.GetDisplacementScaleFactor(30), applied ? 3.0f : FLT_MAX);

        VTIntArray displacements(30);
        VTStateLoadRequest request;
        request.pDisplacementIDs = &displacements;
        ASSERT_TRUE(db.AddState(1, request, false, nullptr));
        const VTDataPartDisplacements* part =
            db.GetStateByID(1)->GetModelByID(1)->GetDisplacements(30)->GetPartDisplacements(0);
        EXPECT_EQ(part->GetScaleFactor(), applied ? 3.0f : 1.0f);
    }
}

TEST_F(DatabaseTest, VectorResultsFromDisplacementsSkipModelsWithoutThem) {
    ASSERT_TRUE(m_db->Open(nullptr));
    // Before any displacements are loaded, CreateVectorResult fails with 1504 and leaves the
    // vector infos unchanged.
    EXPECT_FALSE(m_db->CreateVectorResult(30, false, false));
    EXPECT_EQ(m_db->GetErrorCode(), 1504);
    EXPECT_EQ(m_db->GetMetaData()->m_apVectorInfo.GetNumItems(), 1);
    m_db->ClearError();

    VTIntArray displacements(30);
    VTStateLoadRequest withDisplacements;
    withDisplacements.pDisplacementIDs = &displacements;
    VTStateLoadRequest geometryOnly;
    // State 1 holds only geometry and state 2 holds displacement 30. The conversion acts on state
    // 2 alone: the displacement becomes vector result (30, -1) and is removed from the model.
    ASSERT_TRUE(m_db->AddState(1, geometryOnly, false, nullptr));
    ASSERT_TRUE(m_db->AddState(2, withDisplacements, false, nullptr));

    EXPECT_TRUE(m_db->CreateVectorResult(30, false, false));
    EXPECT_FALSE(m_db->HasError());
    EXPECT_NE(Model(2)->GetVectorResult(VTResultID(30, -1)), nullptr);
    EXPECT_EQ(Model(2)->GetDisplacements(30), nullptr);
    EXPECT_EQ(Model(1)->GetNumVectorResults(), 0);
    const VTDatabaseMetaData& md = *m_db->GetMetaData();
    // The meta data gains a second vector info with ID 30, result type 1 and the name
    // "Displacement", and the displacement info list becomes empty.
    ASSERT_EQ(md.m_apVectorInfo.GetNumItems(), 2);
    EXPECT_EQ(md.m_apVectorInfo.GetAt(1)->m_iID, 30);
    EXPECT_EQ(md.m_apVectorInfo.GetAt(1)->m_resultType, 1);
    EXPECT_STREQ(md.m_apVectorInfo.GetAt(1)->m_sName.GetStr(), "Displacement");
    EXPECT_EQ(md.m_apDisplacementInfo.GetNumItems(), 0);
}

// ---------------------------------------------------------------------------
// Reloading

TEST_F(DatabaseTest, ReloadKeepsStatesByNameUnderTheirNewIDs) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTResultIDArray scalars;
    scalars.Add(VTResultID(10, -1));
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    VTIntArray ids(1, 2, 3);
    ASSERT_TRUE(m_db->AddStates(ids, request, false, nullptr));
    VTDataState* step2 = m_db->GetStateByID(2);
    VTDataScalarResult* scalar = Model(2)->GetScalarResult(VTResultID(10, -1));

    // States are matched by name. "Step 1" is gone, "Step 2" becomes ID 21 on geometry 8, "Step 3"
    // becomes 22 with a map naming only model 9, and "Step 4" is new and is not loaded.
    m_states = {{21, "Step 2", 8, false}, {22, "Step 3", kOnlyModel9, false}, {23, "Step 4", 8, false}};
    Script().calls.clear();
    ASSERT_TRUE(m_db->Reload(nullptr));
    EXPECT_FALSE(m_db->HasError());

    ASSERT_EQ(m_db->GetNumStates(), 2);
    // The kept state is the same object under its new ID. Its scalar result object also survives,
    // and its state info now carries ID 21.
    EXPECT_EQ(m_db->GetState(0), step2);
    EXPECT_EQ(step2->GetID(), 21);
    EXPECT_EQ(m_db->GetState(1)->GetID(), 22);
    EXPECT_EQ(Model(21)->GetGeometry()->GetID(), 8);
    // A model that the state's new map does not name is dropped.
    EXPECT_EQ(m_db->GetState(1)->GetNumModels(), 0);
    EXPECT_EQ(Model(21)->GetScalarResult(VTResultID(10, -1)), scalar);
    EXPECT_EQ(m_db->GetMetaData()->m_apStateInfo.GetNumItems(), 3);
    EXPECT_EQ(step2->GetStateInfo()->m_iID, 21);
    // The new reader opened before the old one was closed; nothing was read
    // again.
    const std::vector<std::string> expected{"IsReadable", "CreateInterface", "Open", "FillMetaData", "Close"};
    EXPECT_EQ(Operations(), expected);
    EXPECT_TRUE(m_db->IsOpen());
}

TEST_F(DatabaseTest, ReloadThatCannotReopenKeepsTheDatabaseAndTellsWhy) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    VTDataInterface* reader = m_db->GetDataInterface();
    VTDatabaseMetaData* metaData = m_db->GetMetaData();

    for (const char* operation : {"Open", "FillMetaData"}) {
        SCOPED_TRACE(operation);
        m_db->ClearError();
        Script().calls.clear();
        // Whether the reopen fails in Open or in FillMetaData, the outer error is 1101 and wraps
        // the reader's 1103. The old reader, meta data and loaded state all remain, and no Close
        // is called.
        Script().Fail(operation, 1103, "Cannot open result.vtf", 1);
        EXPECT_FALSE(m_db->Reload(nullptr));
        const VTError e = ErrorOf(*m_db);
        EXPECT_EQ(e.GetCode(), 1101);
        EXPECT_STREQ(e.GetMessage().GetStr(), "Error reloading database, file not found.");
        ASSERT_NE(e.GetInnerError(), nullptr);
        EXPECT_EQ(e.GetInnerError()->GetCode(), 1103);
        EXPECT_STREQ(e.GetInnerError()->GetMessage().GetStr(), "Cannot open result.vtf");

        EXPECT_EQ(Script().Count("Close"), 0);
        EXPECT_EQ(m_db->GetDataInterface(), reader);
        EXPECT_TRUE(m_db->IsOpen());
        EXPECT_EQ(m_db->GetMetaData(), metaData);
        EXPECT_EQ(metaData->m_apStateInfo.GetNumItems(), 4);
        EXPECT_EQ(m_db->GetNumStates(), 1);
    }

    // Files that no reader accepts any more.
    m_db->ClearError();
    VTStringArray names;
    // With a name no reader accepts, the inner error is 1302, the same code as an Open without
    // files, and the loaded state still remains.
    names.Set(0, "result.gone");
    m_db->SetFileNames(names);
    EXPECT_FALSE(m_db->Reload(nullptr));
    const VTError e = ErrorOf(*m_db);
    EXPECT_EQ(e.GetCode(), 1101);
    ASSERT_NE(e.GetInnerError(), nullptr);
    EXPECT_EQ(e.GetInnerError()->GetCode(), 1302);
    EXPECT_EQ(m_db->GetNumStates(), 1);
}

TEST_F(DatabaseTest, ReloadOfADatabaseThatDropsItsStatesOnClose) {
    ClearingOnClose db;
    db.SetDataManager(m_instance.GetDataManager());
    db.SetFileNames(m_db->GetFileNames());
    ASSERT_TRUE(db.Open(nullptr));
    VTStateLoadRequest request;
    // Two states are loaded. The reload's Close goes through the override, which clears them, and
    // the refilled meta data holds four infos.
    ASSERT_TRUE(db.AddStates(VTIntArray(1, 2), request, false, nullptr));

    ASSERT_TRUE(db.Reload(nullptr));
    EXPECT_EQ(db.GetNumStates(), 0);
    EXPECT_EQ(db.GetMetaData()->m_apStateInfo.GetNumItems(), 4);
}

TEST_F(DatabaseTest, StatesThatOutliveTheirPlaceInTheDatabaseForgetIt) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    ASSERT_TRUE(m_db->AddStates(VTIntArray(1, 2, 3), request, false, nullptr));
    VTDataState* removedByReload = m_db->GetStateByID(1);
    VTDataState* cleared = m_db->GetStateByID(2);
    VTDataState* outlivesTheDatabase = m_db->GetStateByID(3);
    // The extra references keep the three state objects alive after the database lets go of them,
    // so their database links can still be checked. The Release calls at the end balance them.
    for (VTDataState* held : {removedByReload, cleared, outlivesTheDatabase}) VTRefCountClass::AddRef(held);

    // After this reload, "Step 1" is removed and detached, while "Step 2" stays in the database
    // under ID 1.
    m_states = {{1, "Step 2", 7, false}, {2, "Step 3", 7, false}};
    ASSERT_TRUE(m_db->Reload(nullptr));
    ASSERT_EQ(m_db->GetNumStates(), 2);
    EXPECT_EQ(removedByReload->GetDatabase(), nullptr);
    EXPECT_EQ(cleared->GetDatabase(), m_db);

    // Clear detaches the remaining states. Deleting the database through the data manager detaches
    // a state loaded afterwards, clearing both its database link and its state info.
    m_db->Clear();
    EXPECT_EQ(cleared->GetDatabase(), nullptr);
    ASSERT_TRUE(m_db->UpdateMetaData(nullptr));
    ASSERT_TRUE(m_db->AddState(2, request, false, nullptr));
    VTDataState* held = m_db->GetStateByID(2);
    VTRefCountClass::AddRef(held);
    ASSERT_TRUE(m_instance.GetDataManager()->m_apDatabases.RemoveByID(3));  // deletes the database
    m_db = nullptr;
    EXPECT_EQ(held->GetDatabase(), nullptr);
    EXPECT_EQ(held->GetStateInfo(), nullptr);

    for (VTDataState* state : {removedByReload, cleared, outlivesTheDatabase, held}) VTRefCountClass::Release(state);
}

// ---------------------------------------------------------------------------
// Purging

TEST_F(DatabaseTest, PurgeDropsStatesAndResultsNoFrameSetUses) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTResultIDArray scalars;
    scalars.Add(VTResultID(10, -1));
    scalars.Add(VTResultID(11, 1));
    VTResultIDArray vectors;
    vectors.Add(VTResultID(20, -1));
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    request.pVectorResultIDs = &vectors;
    VTIntArray ids(1, 2);
    ASSERT_TRUE(m_db->AddStates(ids, request, false, nullptr));

    // A frame set drawing scalar 10 and vector 20 from this database, whose
    // frame holds state 2; and one of another database drawing (11, 1).
    VTFrameSetManager* frameSets = m_instance.GetDisplayManager()->GetFrameSetManager();
    // Only frame sets whose generator names database 3 count as users. The set for database 4
    // draws (11, 1), but GetDatabase returns null for it, so it does not protect that result.
    DrawingFrameSet* drawing = new DrawingFrameSet();
    drawing->GetFrameGenerator()->SetDatabaseID(3);
    drawing->scalars.Add(VTResultID(10, -1));
    drawing->vectors.Add(VTResultID(20, -1));
    ASSERT_GE(frameSets->AddFrameSet(drawing), 0);
    DrawingFrameSet* other = new DrawingFrameSet();
    other->GetFrameGenerator()->SetDatabaseID(4);
    other->scalars.Add(VTResultID(11, 1));
    ASSERT_GE(frameSets->AddFrameSet(other), 0);
    EXPECT_EQ(drawing->GetDatabase(), m_db);
    EXPECT_EQ(other->GetDatabase(), nullptr);
    // The extra reference is the only difference between states 1 and 2. After the purge, state 1
    // is deleted and state 2 stays, losing the scalar (11, 1) that no frame set of this database
    // draws.
    VTDataState* held = m_db->GetStateByID(2);
    VTRefCountClass::AddRef(held);

    EXPECT_TRUE(m_db->RemoveUnusedStatesAndResults());
    ASSERT_EQ(m_db->GetNumStates(), 1);
    EXPECT_EQ(m_db->GetState(0), held);
    EXPECT_TRUE(m_info->Has("State 0, ID: 1  deleted"));
    // The expected messages copy the engine's spacing exactly, because Has compares whole lines.
    EXPECT_TRUE(m_info->Has("State 1, ID 2:  1 results deleted"));
    EXPECT_NE(Model(2)->GetScalarResult(VTResultID(10, -1)), nullptr);
    EXPECT_EQ(Model(2)->GetScalarResult(VTResultID(11, 1)), nullptr);
    EXPECT_NE(Model(2)->GetVectorResult(VTResultID(20, -1)), nullptr);

    VTRefCountClass::Release(held);
}

TEST_F(DatabaseTest, PurgeWithoutMemoryForTheUsedResultsKeepsEveryResult) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTResultIDArray scalars;
    scalars.Add(VTResultID(10, -1));
    scalars.Add(VTResultID(11, 1));
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));
    VTDataState* held = m_db->GetStateByID(1);
    VTRefCountClass::AddRef(held);

    // The frame set arms the allocation failure while the purge is asking for used scalars. The
    // purge still returns true and removes nothing.
    FrameSetBeforeMemoryRunsOut* drawing = new FrameSetBeforeMemoryRunsOut();
    drawing->GetFrameGenerator()->SetDatabaseID(3);
    drawing->scalars.Add(VTResultID(10, -1));
    ASSERT_GE(m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(drawing), 0);

    EXPECT_TRUE(m_db->RemoveUnusedStatesAndResults());
    // Resetting the count to 0 keeps the armed failure from reaching later allocations of this
    // test.
    VTTestSetAllocFailures(0);
    EXPECT_NE(Model(1)->GetScalarResult(VTResultID(10, -1)), nullptr);
    EXPECT_NE(Model(1)->GetScalarResult(VTResultID(11, 1)), nullptr);
    VTRefCountClass::Release(held);
}

TEST(DatabaseWithoutReader, PurgeAndSetsDoNothing) {
    // A default database has ID -1 and meta data but no reader. The purge and AddSets both return
    // true, and no error is set.
    VTDatabase plain;
    EXPECT_EQ(plain.GetID(), -1);
    EXPECT_NE(plain.GetMetaData(), nullptr);
    EXPECT_TRUE(plain.RemoveUnusedStatesAndResults());
    EXPECT_TRUE(plain.AddSets(VTIntArray(1)));
    EXPECT_FALSE(plain.IsOpen());
    EXPECT_FALSE(plain.HasError());
}

// ---------------------------------------------------------------------------
// Sets and queries

TEST_F(DatabaseTest, AddSetsLoadsKnownSetsOnce) {
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    ASSERT_TRUE(m_db->AddState(1, request, false, nullptr));

    // The ID -1 is skipped. Set 60 is read once across both calls, with the call text "GetSet
    // set=60 geometries=1", and the set info's item count is 0 because the reader fills no items.
    EXPECT_TRUE(m_db->AddSets(VTIntArray(60, -1)));
    EXPECT_TRUE(m_db->AddSets(VTIntArray(60)));
    EXPECT_EQ(Script().Count("GetSet"), 1);
    EXPECT_EQ(Script().calls.back(), "GetSet set=60 geometries=1");
    ASSERT_NE(m_db->GetDataSetManager()->GetSet(60), nullptr);
    EXPECT_EQ(m_db->GetMetaData()->m_apSetInfo.GetAt(0)->m_iNumItems, 0);
    EXPECT_TRUE(m_info->Has("Set loaded from current interface. ID: 60"));

    // Set 61 has no set info. The test expects 1007 and "Illegal set ID specified".
    EXPECT_FALSE(m_db->AddSets(VTIntArray(61)));
    const VTError e = ErrorOf(*m_db);
    EXPECT_EQ(e.GetCode(), 1007);
    EXPECT_STREQ(e.GetMessage().GetStr(), "Illegal set ID specified");

    m_db->Clear();
    EXPECT_EQ(m_db->GetDataSetManager()->GetNumSets(), 0);

    // A reader that leaves the set's ID unset: the set is kept under the ID
    // it was asked for, and not read again.
    ASSERT_TRUE(m_db->UpdateMetaData(nullptr));
    // This getter leaves the set's ID unset. The total GetSet count of 2 includes the read made
    // before Clear, so only the first of these two calls reads; the set is stored under 60, and
    // the manager holds one set.
    Script().getSet = [](const VTFEMSetSpec&, VTDataSet*) { return true; };
    m_db->ClearError();
    EXPECT_TRUE(m_db->AddSets(VTIntArray(60)));
    EXPECT_TRUE(m_db->AddSets(VTIntArray(60)));
    EXPECT_EQ(Script().Count("GetSet"), 2);
    ASSERT_NE(m_db->GetDataSetManager()->GetSet(60), nullptr);
    EXPECT_EQ(m_db->GetDataSetManager()->GetNumSets(), 1);
}

TEST_F(DatabaseTest, ModelAndGeometryQueriesFollowTheirFilters) {
    // Row 3 is "Step 3", which now uses geometry 9, so the three loaded states hold two
    // geometries.
    m_states[3].geometryOfModel1 = 9;
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    VTIntArray ids(1, 2, 3);
    ASSERT_TRUE(m_db->AddStates(ids, request, false, nullptr));

    VTDataFEMGeometryPtrArray geometries;
    m_db->GetGeometries(geometries, nullptr, nullptr);
    EXPECT_EQ(geometries.GetNumItems(), 2);
    VTIntArray none;
    geometries.Clear();
    // For GetGeometries an empty filter selects all, like null. For GetModels below, an empty
    // state list selects nothing.
    m_db->GetGeometries(geometries, &none, &none);  // empty selects all here
    EXPECT_EQ(geometries.GetNumItems(), 2);

    VTDataFEMModelPtrArray models;
    // Geometry 7 is used by states 1 and 2, so two models. With -1 and state list {3}, only state
    // 3's model is returned.
    m_db->GetModels(7, models, nullptr, nullptr);
    EXPECT_EQ(models.GetNumItems(), 2);
    models.Clear();
    VTIntArray state3(3);
    m_db->GetModels(-1, models, &state3, nullptr);
    ASSERT_EQ(models.GetNumItems(), 1);
    EXPECT_EQ(models.GetAt(0), Model(3));
    models.Clear();
    m_db->GetModels(-1, models, &none, nullptr);  // empty selects nothing
    EXPECT_EQ(models.GetNumItems(), 0);

    VTDataState* best = nullptr;
    // Each part holds one part, so the maximum is 1 and best is the first state. An empty state
    // filter gives 0 and resets best to null.
    EXPECT_EQ(m_db->GetMaxNumParts(nullptr, nullptr, &best), 1);
    EXPECT_EQ(best, m_db->GetState(0));
    EXPECT_EQ(m_db->GetMaxNumParts(&none, nullptr, &best), 0);
    EXPECT_EQ(best, nullptr);
}

TEST_F(DatabaseTest, CommonVisibilityHidesWhatAnySelectedStateHides) {
    // Bit 0 clear hides; a short list leaves the elements past its end shown.
    m_visibilityOfState = {{1, {1, 0, 3}}, {2, {1, 1}}, {3, {2, 1, 1}}};
    ASSERT_TRUE(m_db->Open(nullptr));
    VTIntArray visibility(70);
    VTStateLoadRequest request;
    request.pVisibilityIDs = &visibility;
    VTIntArray ids(1, 2, 3);
    ASSERT_TRUE(m_db->AddStates(ids, request, false, nullptr));

    // The helper asks for visibility result 70 and passes the state list, geometry ID and output
    // array through. The fixed 0 is passed as it stands.
    auto common = [&](const VTIntArray* states, int geometryID, VTUbyteArray& out) {
        return m_db->GetCommonVisibility(70, states, geometryID, 0, out);
    };
    VTUbyteArray out;
    VTIntArray firstTwo(1, 2);
    // Traced for states 1 and 2, where flag 1 shows and flag 0 hides. Element 0 shows in both,
    // giving 1; element 1 is 0 in state 1, giving 0; element 2 is 3 in state 1 and past state 2's
    // short list, giving 1.
    ASSERT_TRUE(common(&firstTwo, 7, out));
    ASSERT_EQ(out.GetNumItems(), 3);
    EXPECT_EQ(std::vector<int>({out[0], out[1], out[2]}), std::vector<int>({1, 0, 1}));
    // With all states, state 3's flag 2 has bit 0 clear and hides element 0. The result becomes 0,
    // 0, 1.
    ASSERT_TRUE(common(nullptr, 7, out));
    EXPECT_EQ(std::vector<int>({out[0], out[1], out[2]}), std::vector<int>({0, 0, 1}));

    VTUbyteArray untouched;
    // No state uses geometry 8. The call still returns true and leaves the output empty.
    EXPECT_TRUE(common(nullptr, 8, untouched));
    EXPECT_EQ(untouched.GetNumItems(), 0);

    // A state whose part has another element count makes them disagree.
    m_numElements = 4;
    ASSERT_TRUE(m_db->AddState(3, request, true, nullptr));
    EXPECT_FALSE(common(nullptr, 7, out));
}

}  // namespace

// A reader whose connectivity names a node the part does not have is refused
// before anything can index the node arrays with it; a sound one then passes.
TEST_F(DatabaseTest, GeometryWithNodeIndicesOutsideThePartIsRefused) {
    // The beam's second node is taken from secondNode when the reader is called. The part has two
    // nodes, so only 0 and 1 are valid indices.
    int secondNode = 0;
    Script().getGeometry = [&secondNode](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
        target->SetID(wanted.geometryID);
        VTDataFEMPart* part = new VTDataFEMPart();
        part->SetID(4);
        VTNodes* nodes = new VTNodes();
        nodes->SetNumNodes(2);
        part->SetNodes(nodes);
        VTDataFEMElements* elements = new VTDataFEMElements();
        part->SetElements(elements);
        const int beam[2] = {0, secondNode};
        const bool allocated = elements->Allocate(1, 2, false, false, false, 0, true);
        elements->SetElementType(VT_ELEMENT_BEAM);
        const bool filled =
            allocated && elements->SetElementNodeStart(0, 0) && elements->SetElementNodes(0, beam);
        return target->AddPart(part) >= 0 && filled;
    };
    ASSERT_TRUE(m_db->Open(nullptr));
    VTStateLoadRequest request;
    // Both 2 (one past the last node) and -1 are refused with 1007 and the exact text naming
    // element 0 of part 4. The node index 1 then loads.
    for (int bad : {2, -1}) {
        SCOPED_TRACE(bad);
        secondNode = bad;
        m_db->ClearError();
        EXPECT_FALSE(m_db->AddState(1, request, false, nullptr));
        VTError error;
        ASSERT_TRUE(m_db->GetError(error));
        EXPECT_EQ(error.GetCode(), 1007);
        EXPECT_STREQ(error.GetMessage().GetStr(), "Element 0 of part 4 refers to a node that the part does not have");
    }
    secondNode = 1;
    m_db->ClearError();
    EXPECT_TRUE(m_db->AddState(1, request, false, nullptr));
}

// ---------------------------------------------------------------------------
// Geometry from a broken or hostile file

namespace {

// Non-finite values used both as probe coordinates and as node coordinates.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const int kNotFound = -1;  // a point location of -1 or -999, or no element found

// A geometry as a reader delivers it: per-element types and starts, the
// connectivity and the node coordinates.
struct HostileGeometry {
    std::vector<int> types;
    std::vector<int> starts;
    std::vector<int> connects;
    std::vector<VTVector> coords;
};

// A block of 4 x 4 x 2 unit hexahedra (32 elements, enough for the point
// grid of the point location); element i + 4 j + 16 k spans
// [i, i + 1] x [j, j + 1] x [k, k + 1].
HostileGeometry Block()
{
    // Nodes are numbered i + 5(j + 5k), giving 5 x 5 x 3 = 75 nodes. The 32 hexahedra of 8 nodes
    // each give 256 connectivity entries, and element e starts at 8e.
    HostileGeometry g;
    auto node = [](int i, int j, int k) { return i + 5 * (j + 5 * k); };
    for (int k = 0; k <= 2; k++)
        for (int j = 0; j <= 4; j++)
            for (int i = 0; i <= 4; i++) g.coords.push_back(VTVector((float)i, (float)j, (float)k));
    for (int k = 0; k < 2; k++)
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) {
                g.types.push_back(VT_ELEMENT_HEXAHEDRON);
                g.starts.push_back((int)g.connects.size());
                for (int n : {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                              node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                              node(i, j + 1, k + 1)})
                    g.connects.push_back(n);
            }
    return g;
}

// The block with element `at` preceded by an element without nodes.
HostileGeometry BlockWithNodeless(int at, int type, int start)
{
    // The inserted type and start come without connectivity, so every element from `at` on moves
    // up one index and keeps its start.
    HostileGeometry g = Block();
    g.types.insert(g.types.begin() + at, type);
    g.starts.insert(g.starts.begin() + at, start);
    return g;
}

}  // namespace

// Each case: the database refuses the geometry with 1007, or accepts it and
// every operation of the road answers from inside its arrays (the sanitizers
// watch) and soundly: points in untouched elements find them, non-finite
// points and elements with non-finite or overflowing coordinates find
// nothing, and element-node values of elements without nodes are undefined.
TEST_F(DatabaseTest, HostileGeometryIsRefusedOrAnsweredSoundly) {
    struct Probe {
        VTVector point;
        int element;  // kNotFound: none
    };
    // Points inside elements 1 and 5 and 30, which no case touches, and
    // points that find nothing.
    const std::vector<Probe> probes = {
        {{1.5f, 0.5f, 0.5f}, 1},           {{1.25f, 1.75f, 0.5f}, 5},      {{2.5f, 3.5f, 1.5f}, 30},
        {{kNaN, 0.5f, 0.5f}, kNotFound},   {{kInf, 0.5f, 0.5f}, kNotFound}, {{-kInf, -kInf, -kInf}, kNotFound},
        {{3e38f, 0.5f, 0.5f}, kNotFound},  {{9.0f, 9.0f, 9.0f}, kNotFound},
    };
    // 4 + 5(4 + 5 * 2) = 74, the node at (4, 4, 2). Together with node 0 at the origin, it is the
    // node the cases move.
    const int last = 74;  // the block's last node
    struct Case {
        const char* what;
        HostileGeometry geometry;
        bool accepted;
        int shift;  // elements before element 1 that have no nodes
    };
    // g is taken by value, so each case moves nodes of its own copy of the block.
    auto moved = [](HostileGeometry g, std::vector<std::pair<int, VTVector>> nodes) {
        for (const auto& n : nodes) g.coords[n.first] = n.second;
        return g;
    };
    // Node 0 belongs only to element 0 and node 74 only to element 31, so moving them leaves
    // elements 1, 5 and 30 intact. From -3e38 to 3e38 the box width exceeds FLT_MAX. A start of
    // 256 equals the connectivity's size and is accepted, while 257 is refused.
    const Case cases[] = {
        {"regular block", Block(), true, 0},
        {"box width overflows along x", moved(Block(), {{0, {-3e38f, 0, 0}}, {last, {3e38f, 4, 2}}}), true, 0},
        {"box width overflows along every axis",
         moved(Block(), {{0, {-3e38f, -3e38f, -3e38f}}, {last, {3e38f, 3e38f, 3e38f}}}), true, 0},
        {"infinite coordinates", moved(Block(), {{0, {-kInf, 0, 0}}, {last, {kInf, 4, 2}}}), true, 0},
        {"NaN coordinates", moved(Block(), {{0, {kNaN, 0, 0}}, {last, {4, kNaN, 2}}}), true, 0},
        {"node-less element starting at INT_MIN", BlockWithNodeless(1, VT_ELEMENT_NULL, INT_MIN), false, 0},
        {"node-less element starting at INT_MAX", BlockWithNodeless(1, VT_ELEMENT_UNKNOWN, INT_MAX), false, 0},
        {"node-less element starting past the connectivity", BlockWithNodeless(32, VT_ELEMENT_NULL, 257), false, 0},
        {"node-less elements without connectivity", HostileGeometry{{VT_ELEMENT_NULL, VT_ELEMENT_UNKNOWN}, {0, 1}, {}, {}},
         false, 0},
        {"node-less elements at valid starts", BlockWithNodeless(1, VT_ELEMENT_NULL, 8), true, 1},
        {"node-less element at the connectivity's end", BlockWithNodeless(32, VT_ELEMENT_UNKNOWN, 256), true, 0},
    };

    // The getter captures the pointer by reference, so it reads the case set just before each
    // AddState.
    const HostileGeometry* current = nullptr;
    Script().getGeometry = [&current](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
        target->SetID(wanted.geometryID);
        VTDataFEMPart* part = new VTDataFEMPart();
        part->SetID(4);
        VTNodes* nodes = new VTNodes();
        VTVectorArray coords;
        for (const VTVector& p : current->coords) coords.Set(coords.GetNumItems(), p);
        nodes->CopyCoordinates(coords);
        part->SetNodes(nodes);
        VTDataFEMElements* elements = new VTDataFEMElements();
        part->SetElements(elements);
        const int n = (int)current->types.size();
        // When Allocate fails, the fill loops do nothing but AddPart still runs, and the read
        // reports failure.
        bool ok = elements->Allocate(n, (int)current->connects.size(), true, false, false, 0, true);
        for (int e = 0; ok && e < n; e++) {
            elements->SetElementType(e, current->types[e]);
            elements->GetElementStarts()[e] = current->starts[e];
        }
        for (size_t i = 0; ok && i < current->connects.size(); i++) elements->GetConnects()[(int)i] = current->connects[i];
        return target->AddPart(part) >= 0 && ok;
    };
    ASSERT_TRUE(m_db->Open(nullptr));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        current = &c.geometry;
        m_db->ClearError();
        VTStateLoadRequest request;
        // Reload forces a new geometry read in each case. Without it, state 1 would keep the
        // geometry of the previous case.
        const bool loaded = m_db->AddState(1, request, true, nullptr);
        ASSERT_EQ(loaded, c.accepted);
        if (!c.accepted) {
            VTError error;
            ASSERT_TRUE(m_db->GetError(error));
            EXPECT_EQ(error.GetCode(), 1007);
            continue;
        }
        VTDataFEMPart* part = Model(1)->GetGeometry()->GetPart(0);
        VTDataFEMElements& elements = *part->GetElements();
        VTNodes& nodes = *part->GetNodes();
        const VTVectorArray& coords = *nodes.GetCoordinates();
        // The bounding box is computed before point location runs.
        nodes.ComputeBoundingBox();
        auto expected = [&](const Probe& p) { return p.element == kNotFound ? kNotFound : p.element + c.shift; };

        // Point location, with enough points for its grid.
        VTVectorArray points;
        // The eight probes are repeated four times, giving 32 points. Index i % 8 maps each point
        // back to its probe.
        for (int r = 0; r < 4; r++)
            for (const Probe& p : probes) points.Set(points.GetNumItems(), p.point);
        VTIntArray located;
        ASSERT_TRUE(elements.LocateElements(points, nullptr, nodes, &located));
        ASSERT_EQ(located.GetNumItems(), points.GetNumItems());
        for (int i = 0; i < points.GetNumItems(); i++) {
            const Probe& p = probes[i % probes.size()];
            if (p.element == kNotFound)
                EXPECT_LT(located[i], 0) << i;
            else
                EXPECT_EQ(located[i], expected(p)) << i;
        }

        // The element search, the search tree and the element-node values.
        ASSERT_TRUE(part->CreateSearchTree(true));
        for (const Probe& p : probes) {
            // Starting at -2 keeps an out-value the search never wrote apart from the -1 of
            // kNotFound.
            int element = -2, face = -2;
            const bool found = elements.FindElementContainingPoint(p.point, coords, &element, &face, 0.0f, nullptr);
            EXPECT_EQ(found ? element : kNotFound, expected(p)) << p.point.x;
            int inTree = -2;
            const bool foundInTree = part->GetSearchTree()->FindElementContainingPoint(p.point, &inTree);
            EXPECT_EQ(foundInTree ? inTree : kNotFound, expected(p)) << p.point.x;
        }
        // Mapping 3 is used with one value per connectivity entry, each value equal to its index,
        // so a value read shows the position it was read from.
        VTDataPartScalarResult perCorner;
        perCorner.SetMapping(3);
        VTFloatArray values;
        for (int i = 0; i < elements.GetConnects().GetNumItems(); i++) values.Set(i, (float)i);
        perCorner.CopyValues(values);
        for (int e = 0; e < elements.GetNumElements(); e++) {
            const int nodeCount = elements.GetNumElementNodes(e);
            // 0, 7 and 255 are the first local node, the last of a hexahedron and the largest
            // VTubyte. The position is summed in long long so a start near INT_MAX cannot
            // overflow. Traced for element 31 of the block: start 248 plus 7 gives value 255, and
            // 248 + 255 = 503 is past 256, giving FLT_MAX.
            for (int k : {0, 7, 255}) {
                const float value = perCorner.GetElementNodeValue(e, (VTubyte)k, elements, nullptr);
                const long long position = (long long)elements.GetElementNodeStart(e) + k;
                // Per element node the value is read at start + local node
                // (also for an element without nodes), undefined past the values.
                if (position >= values.GetNumItems())
                    EXPECT_EQ(value, FLT_MAX) << e << " " << k;
                else
                    EXPECT_EQ(value, values[(int)position]) << e << " " << k;
            }
            VTVector centroid;
            elements.GetElementCentroid(e, coords, &centroid);
            // An element without nodes is expected to give a centroid at the origin.
            if (nodeCount == 0) {
                EXPECT_TRUE(centroid.x == 0 && centroid.y == 0 && centroid.z == 0) << e;
            }
        }

        // Resampling a per-node result at the probes: found points get a
        // value, the others keep the undefined one.
        VTDataPartScalarResult* perNode = new VTDataPartScalarResult;
        VTRefCountClass::AddRef(perNode);
        perNode->SetMapping(1);
        VTFloatArray nodeValues;
        for (int i = 0; i < coords.GetNumItems(); i++) nodeValues.Set(i, 1.0f);
        perNode->CopyValues(nodeValues);
        // The first pass gives no displaced nodes. The second gives a reference-counted copy of
        // the coordinates as displaced nodes.
        for (bool withTree : {true, false}) {
            VTNodes* displaced = nullptr;
            if (!withTree) {
                displaced = new VTNodes;
                VTRefCountClass::AddRef(displaced);
                displaced->CopyCoordinates(coords);
            }
            // unique_ptr owns the target part, which receives the display nodes, which in turn
            // receive the probe nodes.
            std::unique_ptr<VTPart> target(new VTPart(1));
            VTDisplayNodes* display = new VTDisplayNodes;
            VTNodes* probeNodes = new VTNodes;
            VTVectorArray probePoints;
            for (const Probe& p : probes) probePoints.Set(probePoints.GetNumItems(), p.point);
            probeNodes->CopyCoordinates(probePoints);
            display->SetNodes(probeNodes);
            target->SetNodes(display);
            EXPECT_TRUE(part->ResampleResults(target.get(), nullptr, perNode, nullptr, nullptr, displaced));
            VTDataPartScalarResult* sampled = VTPartScalarResult::GetDataResult(target->GetPartScalarResult());
            ASSERT_NE(sampled, nullptr);
            for (size_t i = 0; i < probes.size(); i++) {
                // A probe that finds no element keeps the undefined FLT_MAX. A found one gets the
                // per-node value 1.
                if (probes[i].element == kNotFound)
                    EXPECT_EQ(sampled->GetMappedValue((int)i), FLT_MAX) << withTree << " " << i;
                else
                    EXPECT_FLOAT_EQ(sampled->GetMappedValue((int)i), 1.0f) << withTree << " " << i;
            }
            VTRefCountClass::Release(displaced);
        }
        VTRefCountClass::Release(perNode);

        // And the whole road, with its own checks.
        vornfuzz::FuzzInput none(nullptr, 0);
        EXPECT_EQ(vornfuzz::RunRoadOnPart(none, *part), "");
    }
}

// The kept fuzz corpus: every case stays answered soundly.
TEST(FuzzCorpus, EveryKeptInputRunsClean) {
    int replayed = 0;
    for (const char* road : {"geometry_road", "database_road"}) {
        // VORN_FUZZ_CORPUS_DIR must be defined at compile time. Each road's folder must exist, or
        // the test stops.
        const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / road;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            // istreambuf_iterator reads the file's raw bytes, whitespace included, up to its end.
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
            // The folder name picks the replay function. Each returns an empty string when it
            // finds nothing.
            const std::string finding = std::string(road) == "geometry_road"
                                            ? vornfuzz::RunGeometryRoad(data, bytes.size())
                                            : vornfuzz::RunDatabaseRoad(data, bytes.size());
            EXPECT_EQ(finding, "") << entry.path();
            replayed++;
        }
    }
    // Requiring more than 20 replayed files makes an emptied or wrong corpus folder fail the test
    // instead of passing with nothing checked.
    EXPECT_GT(replayed, 20);
}
