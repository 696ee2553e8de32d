// Results on demand against the companion-library stand-in: scalar, vector
// and displacement results fetched per state, once unless reloaded, spread
// over the part nodes by their surface vertices; the checks of what the
// library delivers; the value range and the query parameters of a result.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"
#include "VornCompanionTest.h"

namespace {

using documenttest::kTwoElements;

// Allocates a value-initialized array, copies the values into it and hands it to the caller. The
// fixture stores the pointer in the project, which then holds it in place of the array deleted
// just before. An empty vector still gives a valid zero-length array.
template <class T>
T* CopyOf(const std::vector<T>& values) {
    T* p = new T[values.size()]();
    for (size_t i = 0; i < values.size(); ++i) p[i] = values[i];
    return p;
}

// Packs the names end to end at a stride of `length`. Each name is blank-padded, or cut if longer.
// One extra zero byte ends the block. For example, {"s1"} with length 16 gives "s1", 14 blanks and
// a NUL, 17 bytes in all.
char* NamesOf(const std::vector<std::string>& names, int length) {
    char* p = new char[names.size() * size_t(length) + 1]();
    for (size_t i = 0; i < names.size(); ++i) {
        std::string padded = names[i];
        padded.resize(size_t(length), ' ');
        std::copy(padded.begin(), padded.end(), p + i * size_t(length));
    }
    return p;
}

// The opened two-element file with a result menu of the test's own: entry 1
// a scalar (value code 901, range code 905), entry 2 a vector (904), entry 3
// with sub-results 5 and 6 (903), entry 4 asking for 11 parameters (906).
class ProjectResultsTest : public ::testing::Test {
protected:
    // Result IDs here are category × 10^7 + location × 10^6 + entry × 1000 + sub-result. The
    // entry's code column gives the first two digits, so 11001000 is entry 1, whose code column is
    // 11. 12002000 is entry 2, whose code column is 12.
    static const int kScalar = 11001000;
    static const int kVector = 12002000;

    // Every code the tests fetch is given data through the test hooks first. The file's own menu
    // is then swapped for four entries. Last, the metadata is rebuilt from that menu.
    void SetUp() override {
        VornTestReset();
        ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), nullptr));
        vertices = project.GetVertexCount();
        ASSERT_GT(vertices, 0);
        const double none = 0;
        VornTestSetData(903, 2, &none, 1, nullptr, 0, 1);
        VornTestSetData(906, 2, &none, 1, nullptr, 0, 1);
        // The counts are exact at first: one scalar and three vector components per vertex. Tests
        // shrink or grow these later to reach the size check.
        SetScalarData(vertices);
        SetVectorData(3 * vertices);
        std::vector<double> displacements;
        // Vertex v moves by (0.5·v, 1, 0). The displacement test adds this to the node coordinates
        // to see which vertex each node came from.
        for (int v = 0; v < vertices; ++v) displacements.insert(displacements.end(), {0.5 * v, 1.0, 0.0});
        VornTestSetData(202, 2, displacements.data(), int(displacements.size()), nullptr, 0, 2);
        VornTestSetData(238, 2, displacements.data(), int(displacements.size()), nullptr, 0, 2);
        // This two-value range is what GetResultValuesRange reports for entry 1, whose second
        // column names code 905.
        const double range[2] = {-2.0, 7.5};
        VornTestSetData(905, 2, range, 2, nullptr, 0, 1);

        // These arrays came from opening the file. They are freed before the fixture's own arrays
        // take their place, so the project owns only the new ones.
        delete[] project.m_resultEntries;
        delete[] project.m_resultEntryNames;
        delete[] project.m_subResults;
        delete[] project.m_subResultNames;
        const int nameLength = 16;
        project.m_resultEntryCount = 4;
        project.m_resultEntryWidth = 7;
        // As the query test reads these rows, column 4 of a row is its integer-parameter count and
        // column 5 the first value. Entry 1 asks for one integer, 42. For entry 3, column 3 is the
        // sub-result count (2) and column 5 the first sub-result (5).
        project.m_resultEntries = CopyOf(std::vector<int>{901, 905, 11, 0, 1, 42, 0,   //
                                                          904, 0, 12, 0, 0, 0, 0,      //
                                                          903, 0, 21, 2, 0, 5, 0,      //
                                                          906, 0, 11, 0, 11, 0, 0});
        // This must equal the stride NamesOf padded to. Names are read back at
        // m_nameLength-character steps.
        project.m_nameLength = nameLength;
        project.m_resultEntryNames = NamesOf({"Temperature", "Velocity", "Axial force", "Too many"}, nameLength);
        project.m_subResultCount = 6;
        project.m_subResultWidth = 1;
        // Each sub-result's value equals its index, so sub-result 6 (index 5) passes the integer
        // 5.
        project.m_subResults = CopyOf(std::vector<int>{0, 1, 2, 3, 4, 5});
        project.m_subResultNames = NamesOf({"s1", "s2", "s3", "s4", "first", "second"}, nameLength);
        // Clearing first means the result trees hold only what the new menu yields, not leftovers
        // of the file's menu.
        project.GetMetaData()->Clear();
        ASSERT_TRUE(project.BuildMetaData());
        // The log is emptied so that the calls made while opening are not counted by the tests.
        VornTestClearCallLog();
    }
    void TearDown() override { VornTestReset(); }

    // Vertex v gets 10 + v, so a node's value shows which surface vertex it was taken from.
    void SetScalarData(int count) {
        std::vector<double> values;
        for (int v = 0; v < count; ++v) values.push_back(10.0 + v);
        VornTestSetData(901, 2, values.data(), count, nullptr, 0, 1);
    }
    // Component k of vertex v is 100 + 3v + k. For example, the y of vertex 2 is 107.
    void SetVectorData(int count) {
        std::vector<double> values;
        for (int v = 0; v < count; ++v) values.push_back(100.0 + v);
        VornTestSetData(904, 2, values.data(), count, nullptr, 0, 2);
    }
    // Counts every occurrence of text in the call log. The search resumes one character after each
    // hit, so overlapping matches count too.
    static int Count(const std::string& text) {
        const std::string log = VornTestCallLog();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Assumes the state was added; model 1 is the only model the project builds.
    VTDataFEMModel* Model(int state) { return project.GetStateByID(state)->GetModelByID(1); }
    std::string ErrorText() {
        VTError error;
        project.GetError(error, false);
        return error.GetMessage().GetStr();
    }

    KDSProject project;
    int vertices = 0;
};

TEST_F(ProjectResultsTest, ScalarFetchedOnceUnlessReloaded) {
    VTResultIDArray scalars;
    scalars.Add(VTResultID(-5, -1));  // negative IDs are skipped
    scalars.Add(VTResultID(kScalar, -1));
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    // Adding the same state twice without reload must call the library for code 901 only once.
    ASSERT_TRUE(project.AddState(1, request, false, nullptr));
    ASSERT_TRUE(project.AddState(1, request, false, nullptr));
    EXPECT_EQ(Count("VornExecute code=901"), 1);
    EXPECT_NE(VornTestCallLog(), std::string()) << "the parameters of the entry";
    // The log shows the state passed as step 1 and the one integer parameter of entry 1.
    EXPECT_EQ(Count("VornExecute code=901 step=1 ints=1"), 1);

    VTDataFEMGeometry* geometry = Model(1)->GetGeometry();
    const VTDataScalarResult* result = Model(1)->GetScalarResult(VTResultID(kScalar, -1));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetNumParts(), geometry->GetNumParts());
    // Node j of each part carries the value of its source vertex, 10 + vertex. For example, a node
    // from vertex 3 holds 13.
    for (int p = 0; p < geometry->GetNumParts(); ++p) {
        const VTNodes* nodes = geometry->GetPart(p)->GetNodes();
        const VTDataPartScalarResult* part = result->GetPartResult(p);
        ASSERT_EQ(part->GetNumValues(), nodes->GetNumNodes());
        EXPECT_EQ(part->GetMapping(), 1);
        for (int j = 0; j < nodes->GetNumNodes(); ++j)
            EXPECT_FLOAT_EQ((*part->GetValueArray())[j], 10.0f + float((*nodes->GetSourceIndices())[j]));
    }
    EXPECT_TRUE(result->GetRange().IsValid());

    // A reload fetches again and builds a fresh geometry. The scalar result is replaced, not added
    // a second time.
    ASSERT_TRUE(project.AddState(1, request, true, nullptr));
    EXPECT_EQ(Count("VornExecute code=901"), 2);
    EXPECT_NE(Model(1)->GetGeometry(), geometry);
    EXPECT_EQ(Model(1)->GetNumScalarResults(), 1);

    // More values than vertices are accepted; fewer are not.
    SetScalarData(vertices + 3);
    EXPECT_TRUE(project.AddState(1, request, true, nullptr));
    SetScalarData(vertices - 1);
    EXPECT_FALSE(project.AddState(1, request, true, nullptr));
    EXPECT_EQ(project.GetErrorCode(), 1007);
}

TEST_F(ProjectResultsTest, VectorsMustBeThreePerVertex) {
    VTResultIDArray vectors;
    vectors.Add(VTResultID(kVector, -1));
    VTStateLoadRequest request;
    request.pVectorResultIDs = &vectors;
    ASSERT_TRUE(project.AddState(1, request, false, nullptr));
    const VTDataVectorResult* result = Model(1)->GetVectorResult(VTResultID(kVector, -1));
    ASSERT_NE(result, nullptr);
    const VTNodes* nodes = Model(1)->GetGeometry()->GetPart(0)->GetNodes();
    // The y component of the first node is 100 + 3v + 1, where v is that node's source vertex.
    const int v = (*nodes->GetSourceIndices())[0];
    EXPECT_FLOAT_EQ(result->GetPartResult(0)->GetVector(0).y, 100.0f + 3 * v + 1);

    // One value beyond three per vertex is refused, although more scalars than vertices were
    // accepted above. The message gives both expected and received type and size.
    SetVectorData(3 * vertices + 1);
    EXPECT_FALSE(project.AddState(1, request, true, nullptr));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    char expected[128];
    std::snprintf(expected, sizeof expected, "Expected type 2, got 2; expected size %d, got %d", 3 * vertices,
                  3 * vertices + 1);
    EXPECT_EQ(ErrorText(), expected);

    // Entry 9 does not exist in the four-entry menu, so the request fails with 1503.
    project.ClearError();
    VTResultIDArray unknown;
    unknown.Add(VTResultID(12009000, -1));
    request.pVectorResultIDs = &unknown;
    EXPECT_FALSE(project.AddState(1, request, false, nullptr));
    EXPECT_EQ(project.GetErrorCode(), 1503);
}

TEST_F(ProjectResultsTest, DisplacementsOfStatesAndModes) {
    VTIntArray ids;
    ids.Add(1000003);
    ids.Add(1000000);
    ids.Add(5);  // no displacement info: a warning, the state is still added
    VTStateLoadRequest request;
    request.pDisplacementIDs = &ids;
    ASSERT_TRUE(project.AddState(2, request, false, nullptr));
    // The unknown ID 5 only warns, so no error code is left.
    EXPECT_EQ(project.GetErrorCode(), 0);
    // Each displacement ID is fetched once, with its own code, step and integer count as the log
    // records them.
    EXPECT_EQ(Count("VornExecute code=238 step=1 ints=1"), 1);
    EXPECT_EQ(Count("VornExecute code=202 step=2 ints=0"), 1);
    EXPECT_EQ(Model(2)->GetNumDisplacements(), 2);
    EXPECT_EQ(Model(2)->GetDisplacements(5), nullptr);

    const VTDataDisplacements* mode = Model(2)->GetDisplacements(1000003);
    ASSERT_NE(mode, nullptr);
    const VTNodes* nodes = Model(2)->GetGeometry()->GetPart(0)->GetNodes();
    const VTNodes* displaced = mode->GetPartDisplacements(0)->GetNodes();
    ASSERT_EQ(displaced->GetNumNodes(), nodes->GetNumNodes());
    // Displaced nodes carry only coordinates, no node IDs.
    EXPECT_EQ(displaced->GetNodeIDs(), nullptr);
    const int v = (*nodes->GetSourceIndices())[0];
    // Each displaced coordinate is the node position plus the vertex's (0.5·v, 1, 0).
    EXPECT_FLOAT_EQ((*displaced->GetCoordinates())[0].x, (*nodes->GetCoordinates())[0].x + 0.5f * v);
    EXPECT_FLOAT_EQ((*displaced->GetCoordinates())[0].y, (*nodes->GetCoordinates())[0].y + 1.0f);

    // Held already: not fetched again.
    ASSERT_TRUE(project.AddState(2, request, false, nullptr));
    EXPECT_EQ(Count("VornExecute code=238"), 1);
}

TEST_F(ProjectResultsTest, QueryParametersAreChecked) {
    // The counts start at -1 so the checks show the call wrote them.
    int ints[10], intCount = -1, realCount = -1;
    double reals[10];
    ASSERT_TRUE(project.GetResultQueryParameters(kScalar, ints, &intCount, reals, &realCount));
    EXPECT_EQ(intCount, 1);
    EXPECT_EQ(ints[0], 42);
    EXPECT_EQ(realCount, 0);
    // Sub-result 6 of entry 3 passes its sub-result value, 5.
    ASSERT_TRUE(project.GetResultQueryParameters(21003006, ints, &intCount, reals, &realCount));
    EXPECT_EQ(intCount, 1);
    EXPECT_EQ(ints[0], 5);
    // Entry 3 has only sub-results 5 and 6, so 9 is refused.
    EXPECT_FALSE(project.GetResultQueryParameters(21003009, ints, &intCount, reals, &realCount));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    project.ClearError();
    // Entry 4 asks for 11 integers, and that is refused. BuildScalar for the same ID then gives no
    // result.
    EXPECT_FALSE(project.GetResultQueryParameters(11004000, ints, &intCount, reals, &realCount));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    project.ClearError();
    EXPECT_EQ(project.BuildScalar(1, 11004000, nullptr), nullptr);
}

TEST_F(ProjectResultsTest, ValueRangeAndEigenPeriods) {
    const VTFloatRange range = project.GetResultValuesRange(kScalar);
    EXPECT_FLOAT_EQ(range.min, -2.0f);
    EXPECT_FLOAT_EQ(range.max, 7.5f);
    // An ID outside the menu yields an empty range, with min above max.
    const VTFloatRange none = project.GetResultValuesRange(99001000);
    EXPECT_GT(none.min, none.max);

    // A file without an eigen analysis: no data for the periods.
    ASSERT_EQ(VornTestSetData(123, 2, nullptr, 0, nullptr, 0, 2), 0);
    ASSERT_TRUE(project.BuildEigenPeriodsArray());
    EXPECT_EQ(project.GetEigenPeriodCount(), 0);
    float period = -1.0f;
    EXPECT_FALSE(project.GetEigenPeriod(period, 1));
    VTFloatArray periods;
    EXPECT_FALSE(project.GetEigenPeriods(periods));
}

// The stand-in sample serves every result its menu lists: a displacement,
// a scalar and a vector of the first step come through and reach each part;
// the sample written in the format's binary form likewise.
void ExpectFirstStepShowsScalarsVectorsAndDisplacements(const std::string& path) {
    // Each sample is opened fresh. The first non-group scalar, the first non-group vector if there
    // is one, and displacement 1 are asked for in the first state.
    SCOPED_TRACE(path);
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf(path.c_str(), nullptr));
    const VTDatabaseMetaData* meta = project.GetMetaData();
    ASSERT_GT(meta->m_apStateInfo.GetNumItems(), 0);
    const int state = meta->m_apStateInfo.GetAt(0)->GetID();
    // Returns the ID of the first info that is not a group, or -1 when all are groups or the list
    // is empty.
    auto firstLoadable = [](const VTDataResultInfoINPArray& infos) {
        for (int i = 0; i < infos.GetNumItems(); ++i)
            if (!infos.GetAt(i)->m_bGroup) return infos.GetAt(i)->GetID();
        return -1;
    };
    VTResultIDArray scalars, vectors;
    scalars.Add(VTResultID(firstLoadable(meta->m_apScalarInfo), -1));
    ASSERT_GE(scalars.Get(0).resultID, 0);
    const int vector = firstLoadable(meta->m_apVectorInfo);
    if (vector >= 0) vectors.Add(VTResultID(vector, -1));
    VTIntArray displacements;
    displacements.Add(1);
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    request.pVectorResultIDs = &vectors;
    request.pDisplacementIDs = &displacements;
    ASSERT_TRUE(project.AddState(state, request, false, nullptr)) << project.GetErrorCode();
    VTDataFEMModel* model = project.GetStateByID(state)->GetModelByID(1);
    const int parts = model->GetGeometry()->GetNumParts();
    ASSERT_GT(parts, 0);
    const VTDataScalarResult* scalar = model->GetScalarResult(scalars.Get(0));
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->GetNumParts(), parts);
    if (vector >= 0) {
        EXPECT_NE(model->GetVectorResult(vectors.Get(0)), nullptr);
    }
    ASSERT_NE(model->GetDisplacements(1), nullptr);
    EXPECT_EQ(model->GetDisplacements(1)->GetNumParts(), parts);
    // These counts belong to the beam-frame sample, in both its text and binary form.
    EXPECT_EQ(project.GetNodeCount(), 64);
    EXPECT_EQ(project.m_stepCount, 4);
    // The reset leaves the hooks clean for the second sample and for later tests.
    VornTestReset();
}

// The same checks run once on the sample text file and once on its binary copy.
TEST(ProjectSampleResults, FirstStepShowsScalarsVectorsAndDisplacements) {
    ExpectFirstStepShowsScalarsVectorsAndDisplacements(std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf");
    ExpectFirstStepShowsScalarsVectorsAndDisplacements(std::string(VORN_COMPANION_FIXTURES) +
                                                       "/beam-frame-binary.raf");
}

}  // namespace
