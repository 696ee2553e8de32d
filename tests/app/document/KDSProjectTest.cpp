// The document: opening result and model files through the companion
// library stand-in, the checks of what the library hands over, the surface
// geometry, the result identifiers and the metadata.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KDSBoundaryConditionList.h"
#include "KDSNodeSetList.h"
#include "KDSPartAttributes.h"
#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "TestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODatabaseMetaData.h"
#include "VTOAlloc.h"
#include "VornCompanionTest.h"

namespace {

using documenttest::kPlateAndBeam;
using documenttest::kTwoElements;

// Exposes the opening steps and lets a test give the document arrays.
class TestProject : public KDSProject {
public:
    using KDSProject::InitFem;
    using KDSProject::InitRaf;

    // Allocates at least one element, so an empty vector still yields a non-null array. The
    // project takes the pointer as its own.
    template <class T>
    static T* Copy(const std::vector<T>& values) {
        T* p = new T[values.size() ? values.size() : 1]();
        for (size_t i = 0; i < values.size(); ++i) p[i] = values[i];
        return p;
    }
    // Fixed-width names of `length` characters, blank-padded.
    static char* Names(const std::vector<std::string>& names, int length) {
        // Each name fills exactly `length` characters. The trailing byte keeps the block
        // NUL-ended.
        char* p = new char[names.size() * static_cast<size_t>(length) + 1]();
        for (size_t i = 0; i < names.size(); ++i) {
            std::string padded = names[i];
            padded.resize(static_cast<size_t>(length), ' ');
            std::copy(padded.begin(), padded.end(), p + i * static_cast<size_t>(length));
        }
        return p;
    }
};

// The global unit count is put back to 20 around each test, so one test's value cannot leak into
// another.
class KDSProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        VornTestReset();
        KDSModelWorkAreaUnits = 20;
    }
    void TearDown() override {
        VornTestReset();
        KDSModelWorkAreaUnits = 20;
    }
    static std::string Log() { return VornTestCallLog(); }
    static bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }
};

std::string ErrorText(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return std::string(error.GetMessage().GetStr());
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

TEST_F(KDSProjectTest, NewDocumentIsEmpty) {
    // A fresh document has no file, no step range (-1), no ID lists, and the default ID 10. It
    // still counts as having steps.
    KDSProject project;
    EXPECT_FALSE(project.IsOpen());
    EXPECT_STREQ(project.GetFileName().GetStr(), "");
    EXPECT_EQ(project.GetFirstStep(), -1);
    EXPECT_EQ(project.GetLastStep(), -1);
    EXPECT_TRUE(project.m_hasSteps);
    EXPECT_EQ(project.GetID(), 10);
    EXPECT_EQ(project.GetBoundaryConditions(), nullptr);
    EXPECT_EQ(project.GetNodeSets(), nullptr);
}

// Indices reach the queries from commands and picks: outside their arrays
// (or before anything is open) they give nothing, never a read past them.
TEST_F(KDSProjectTest, ItemQueriesRefuseIndicesOutsideTheModel) {
    KDSProject closed, open;
    VTErrorBase holder;
    ASSERT_TRUE(open.OpenRaf(kTwoElements.c_str(), &holder)) << ErrorText(holder);
    // Both a closed document and the open two-element file must refuse the same out-of-range
    // indices.
    for (KDSProject* project : {&closed, &open}) {
        SCOPED_TRACE(project == &open ? "open" : "closed");
        int a = -7, b = -7;
        // -1 is below the range, 2 is one past the two elements, and 1000000 is far past it.
        for (int element : {-1, 2, 1000000}) {
            EXPECT_FALSE(project->GetElementEndCount(element, &a, &b)) << element;
            EXPECT_FALSE(project->GetElementIntegrationInfo(element, &a, &b)) << element;
            EXPECT_EQ(project->GetElementIdAt(element), -1) << element;
        }
        // Node index 5 is one past the file's five nodes.
        EXPECT_EQ(project->GetNodeIdAt(5), -1);
        VTIntArray polygons, elements;
        for (int polygon : {-1, 2}) {
            project->GetPolygonsOfSameElement(polygon, polygons);
            EXPECT_EQ(polygons.GetNumItems(), 0) << polygon;
        }
        VTIntArray wanted;
        wanted.Add(0);
        wanted.Add(5);
        for (int part : {-1, 2}) {
            // Parts -1 and 2 lie outside the file's two parts, so nothing is listed for them.
            project->GetPolygonsOfPartElements(part, wanted, polygons);
            EXPECT_EQ(polygons.GetNumItems(), 0) << part;
        }
        for (int group : {-1, 2}) {
            EXPECT_FALSE(project->GetGroupElements(elements, group)) << group;
            EXPECT_EQ(project->GetGroupPolygonCount(group), 0) << group;
        }
    }
    // Within the model: element 10 (index 0) and its one polygon; an element
    // past the part's polygons has none.
    EXPECT_EQ(open.GetElementIdAt(0), 10);
    VTIntArray polygons, wanted;
    wanted.Add(0);
    wanted.Add(5);
    open.GetPolygonsOfPartElements(0, wanted, polygons);
    ASSERT_EQ(polygons.GetNumItems(), 2);
    EXPECT_EQ(polygons[0], 0);
    EXPECT_EQ(polygons[1], -1);
}

TEST_F(KDSProjectTest, ResultFileOpensWithCountsAttributesAndLists) {
    KDSProject project;
    VTErrorBase holder;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), &holder)) << ErrorText(holder);
    EXPECT_FALSE(holder.HasError());
    EXPECT_TRUE(project.IsOpen());
    EXPECT_TRUE(project.m_isResultFile);
    EXPECT_EQ(project.m_modelFormat, 0);
    EXPECT_STREQ(project.GetFileName().GetStr(), kTwoElements.c_str());
    EXPECT_EQ(project.GetFirstStep(), 1);
    EXPECT_EQ(project.GetLastStep(), 2);
    EXPECT_FALSE(project.m_isStatic);

    // The 22 counts are those the library reports.
    int* iwa = project.GetWorkArea().GetBuffer();
    int c[18] = {0}, c2[2] = {0}, c3[2] = {0}, status = 0;
    VornSizeModel(iwa, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7], &c[8], &c[9], &c[10], &c[11], &c[12],
                  &c[13], &c[14], &c[15], &c[16], &c[17], &status);
    VornSizeModel2(iwa, &c2[0], &c2[1], &status);
    VornSizeModel3(iwa, &c3[0], &c3[1], &status);
    ASSERT_EQ(status, 0);
    const int counts[22] = {project.m_nodeCount,        project.m_elementCount,       project.m_groupCount,
                            project.m_groupMemberCount, project.m_partCount,          project.m_polygonCount,
                            project.m_vertexCount,      project.m_polygonVertexCount, project.m_plotItemCount,
                            project.m_plotItemWidth,    project.m_verifyItemCount,    project.m_verifyItemWidth,
                            project.m_resultEntryCount, project.m_resultEntryWidth,   project.m_subResultCount,
                            project.m_subResultWidth,   project.m_stepCount,          project.m_nameLength,
                            project.m_loadCaseCount,    project.m_secondListCount,    project.m_partAttributeWidth,
                            project.m_extraCount};
    const int expected[22] = {c[0],  c[1],  c[2],  c[3],  c[4],  c[5],  c[6],  c[7],  c[8],  c[9],  c[10],
                              c[11], c[12], c[13], c[14], c[15], c[16], c[17], c2[0], c2[1], c3[0], c3[1]};
    for (int i = 0; i < 22; ++i) EXPECT_EQ(counts[i], expected[i]) << "count " << i;
    EXPECT_EQ(project.GetNodeCount(), 5);
    EXPECT_EQ(project.GetElementCount(), 2);
    EXPECT_EQ(project.m_partCount, 2);
    EXPECT_EQ(project.m_stepCount, 2);

    // Part attributes from the rows "1 0 200 100 50 1 1" and "1 128 0 0 255 0 0".
    ASSERT_EQ(project.GetNumPartAttributes(), 2);
    const KDSPartAttributes& plate = project.GetPartAttributes(0);
    EXPECT_FLOAT_EQ(plate.m_red, 200 / 255.0f);
    EXPECT_FLOAT_EQ(plate.m_green, 100 / 255.0f);
    EXPECT_FLOAT_EQ(plate.m_blue, 50 / 255.0f);
    EXPECT_EQ(plate.m_alpha, 0);
    EXPECT_TRUE(plate.m_visible && plate.m_fringes && plate.m_smooth);
    const KDSPartAttributes& beam = project.GetPartAttributes(1);
    EXPECT_EQ(beam.m_alpha, 128);
    EXPECT_FLOAT_EQ(beam.m_blue, 1.0f);
    EXPECT_TRUE(beam.m_visible);
    EXPECT_FALSE(beam.m_fringes);
    EXPECT_FALSE(beam.m_smooth);
    EXPECT_STREQ(project.GetPartName(0).GetStr(), "Plate");

    // Node set 5 "Support" of nodes 1 and 4, one boundary condition at node 1.
    ASSERT_NE(project.GetNodeSets(), nullptr);
    ASSERT_EQ(project.GetNodeSets()->GetCount(), 1);
    EXPECT_EQ(project.GetNodeSets()->At(0).id, 5);
    EXPECT_STREQ(project.GetNodeSets()->At(0).name.GetStr(), "Support");
    EXPECT_EQ(project.GetNodeSets()->At(0).nodes, (std::vector<int>{0, 3}));
    ASSERT_NE(project.GetBoundaryConditions(), nullptr);
    ASSERT_EQ(project.GetBoundaryConditions()->GetCount(), 1);
    EXPECT_EQ(project.GetBoundaryConditions()->At(0).nodeIndex, 0);
    EXPECT_EQ(project.GetBoundaryConditions()->At(0).nodeId, 1);

    // Eigenperiods were asked for.
    EXPECT_TRUE(LogHas("VornExecute code=123"));
    EXPECT_EQ(project.GetEigenPeriodCount(), 1);
    float period = 0;
    EXPECT_TRUE(project.GetEigenPeriod(period, 1));
    EXPECT_FLOAT_EQ(period, 0.25f);
    EXPECT_FALSE(project.GetEigenPeriod(period, 2));

    // Close frees the work area and the lists as well as zeroing the counts.
    project.Close();
    EXPECT_FALSE(project.IsOpen());
    EXPECT_EQ(project.GetNodeCount(), 0);
    EXPECT_EQ(project.GetWorkArea().GetBuffer(), nullptr);
    EXPECT_EQ(project.GetNodeSets(), nullptr);
}

// The work area holds units × 1,000,000 integers, so the 7 units asked for give 7,000,000.
TEST_F(KDSProjectTest, WorkAreaGrowsToTheUnitsTheLibraryAsksFor) {
    KDSProject project;
    VornTestForceUnits(7);
    VTErrorBase holder;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), &holder)) << ErrorText(holder);
    EXPECT_EQ(project.GetWorkArea().GetSize(), 7000000u);
    EXPECT_TRUE(LogHas("VornResizeIwa units=7")) << Log();
}

// A model file has no steps. The document makes one static case in their place, with step numbers
// 1 to 1, value 0 and the name "Static case". It sends no eigenperiod query.
TEST_F(KDSProjectTest, ModelFileWithoutStepsShrinksTheWorkAreaAndGetsAStaticCase) {
    KDSProject project;
    VornTestForceUnits(3);
    VTErrorBase holder;
    ASSERT_TRUE(project.OpenFem(kPlateAndBeam.c_str(), &holder)) << ErrorText(holder);
    EXPECT_EQ(project.GetWorkArea().GetSize(), 3000000u);
    EXPECT_TRUE(LogHas("VornResizeIwa units=3")) << Log();
    EXPECT_FALSE(project.m_isResultFile);
    EXPECT_GE(project.m_modelFormat, 2);
    EXPECT_LE(project.m_modelFormat, 6);
    EXPECT_FALSE(project.m_hasSteps);
    EXPECT_TRUE(project.m_isStatic);
    EXPECT_EQ(project.m_stepNumbers[0], 1);
    EXPECT_EQ(project.m_stepNumbers[1], 1);
    EXPECT_EQ(project.m_stepValues[0], 0.0);
    EXPECT_STREQ(project.GetName(project.m_stepNames, 0).GetStr(), "Static case");
    EXPECT_FALSE(LogHas("code=123")) << Log();
    EXPECT_EQ(project.GetEigenPeriodCount(), 0);

    // One state, static: undefined reference value, kind 3.
    VTDatabaseMetaData* meta = project.GetMetaData();
    ASSERT_EQ(meta->m_apStateInfo.GetNumItems(), 1);
    EXPECT_STREQ(meta->m_apStateInfo.GetAt(0)->m_sName.GetStr(), "Static case 1 / 1 ");
    EXPECT_EQ(meta->m_apStateInfo.GetAt(0)->m_fRefValue, FLT_MAX);
    EXPECT_EQ(meta->m_apStateInfo.GetAt(0)->m_iStateType, 3);
    // No results without steps.
    EXPECT_EQ(meta->m_apScalarInfo.GetNumItems(), 0);
    EXPECT_EQ(meta->m_apVectorInfo.GetNumItems(), 0);
    EXPECT_EQ(meta->m_apDisplacementInfo.GetNumItems(), 0);
    EXPECT_EQ(project.GetFirstStep(), 1);
    EXPECT_EQ(project.GetLastStep(), 1);
}

// Writes a copy of the model file without the BNBCD, GSETMEMB and TDSETNAM cards, so neither list
// has anything to read.
TEST_F(KDSProjectTest, ModelWithoutConditionsOrNodeSetsLeavesBothListsNull) {
    vorntest::TempDir dir;
    const std::string path = dir.File("bare.fem");
    {
        std::ifstream in(kPlateAndBeam);
        std::ofstream out(path);
        std::string line;
        bool skipping = false;
        while (std::getline(in, line)) {
            // A line starting with a non-blank begins a card. Each card resets `skipping`, so the
            // indented lines after a card share its fate. rfind(prefix, 0) == 0 is a prefix test.
            const bool card = !line.empty() && line[0] != ' ';
            if (card) skipping = line.rfind("BNBCD", 0) == 0 || line.rfind("GSETMEMB", 0) == 0 ||
                                 line.rfind("TDSETNAM", 0) == 0;
            if (!skipping) out << line << "\n";
        }
    }
    KDSProject project;
    VTErrorBase holder;
    ASSERT_TRUE(project.OpenFem(path.c_str(), &holder)) << ErrorText(holder);
    EXPECT_EQ(project.GetBoundaryConditions(), nullptr);
    EXPECT_EQ(project.GetNodeSets(), nullptr);
}

TEST_F(KDSProjectTest, OverlongPathFailsClearly) {
    KDSProject project;
    VTErrorBase holder;
    // 5000 characters of path are refused with 1004 and a "too long" message, leaving the document
    // closed.
    const std::string path = "/tmp/" + std::string(5000, 'a') + ".raf";
    EXPECT_FALSE(project.OpenRaf(path.c_str(), &holder));
    EXPECT_EQ(holder.GetErrorCode(), 1004);
    EXPECT_NE(ErrorText(holder).find("too long"), std::string::npos);
    EXPECT_FALSE(project.IsOpen());
}

// The failures of opening: every one leaves the document cleared and the
// error in the caller's holder.
struct FailureCase {
    // `inject` sets up one library failure before the open. `message` must occur in the error
    // text; an empty one checks only the code.
    const char* label;
    const char* file;  // "raf" or "fem"
    void (*inject)();
    int code;
    const char* message;  // a part of the message
};

// For the count injections, the third argument matches the 1-based argument position of the size
// call above. For VornSizeModel, 2 is the node count, 7 the polygon count, 15 the result-entry
// width and 19 the name length. 0x40000000 nodes is refused as too large.
const FailureCase kFailures[] = {
    {"open fails with a message", "raf", [] { VornTestInjectFailure("VornOpenRaf", 1, -10, "no such file"); }, 1001,
     "Error -10, Flag 0: no such file"},
    {"open fails without a message", "raf", [] { VornTestInjectFailure("VornOpenRaf", 1, -99, ""); }, 1001,
     "Error -99: No message"},
    {"resize refused", "raf",
     [] {
         // Forcing 7 units makes the open ask for a resize, so the refused resize is reached.
         VornTestForceUnits(7);
         VornTestInjectFailure("VornResizeIwa", 1, -5, "bad size");
     },
     1001, "bad size"},
    {"library asks for no units", "raf", [] { VornTestInjectCount("VornOpenRaf", 1, 6, 0); }, 1007, "0 work-area"},
    {"model format 7", "fem", [] { VornTestInjectCount("VornWhatModelFormat", 1, 2, 7); }, 1109, ""},
    {"initiate fails", "raf", [] { VornTestInjectFailure("VornInitiate", 1, -34, "out of order"); }, 1001,
     "out of order"},
    {"no nodes", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 2, 0); }, 1006, ""},
    {"no polygons", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 7, 0); }, 1006, ""},
    {"negative group count", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 4, -1); }, 1007, "group count"},
    {"name length 0", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 19, 0); }, 1007, "name length"},
    {"narrow result entries", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 15, 4); }, 1007, "result entries"},
    {"narrow part attributes", "raf", [] { VornTestInjectCount("VornSizeModel3", 1, 2, 6); }, 1007,
     "part attribute"},
    {"huge counts", "raf", [] { VornTestInjectCount("VornSizeModel", 1, 2, 0x40000000); }, 1007, "too large"},
    {"part polygon start past its count", "raf",
     [] { VornTestInjectArrayEntry("VornGetModel", 1, 42, 2, 9); }, 1007, "part polygon starts"},
    {"part polygon start not from 1", "raf",
     [] { VornTestInjectArrayEntry("VornGetModel", 1, 42, 0, 2); }, 1007, "part polygon starts"},
    {"empty polygon", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 44, 1, 1); }, 1007,
     "polygon vertex starts"},
    {"polygon vertex out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 43, 0, 99); }, 1007,
     "polygon vertices"},
    {"polygon element out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 51, 0, 3); }, 1007,
     "polygon elements"},
    {"vertex node out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 50, 0, 0); }, 1007,
     "vertex items"},
    {"group member out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 46, 0, 7); }, 1007,
     "group members"},
    {"sub-results outside the menu", "raf", [] { VornTestInjectArrayEntry("VornGetModel", 1, 21, 2 * 6 + 5, 9); },
     1007, "result entries"},
    {"model fetch fails", "raf", [] { VornTestInjectFailure("VornGetModel", 1, -22, "count mismatch"); }, 1001,
     "count mismatch"},
    {"node set member out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel4", 1, 6, 0, 6); }, 1007,
     "node sets"},
    {"condition node out of range", "raf", [] { VornTestInjectArrayEntry("VornGetModel4", 1, 11, 0, 0); }, 1007,
     "boundary conditions"},
    {"eigenperiods fail", "raf", [] { VornTestInjectFailure("VornExecute", 1, -30, "unknown code"); }, 1001,
     "unknown code"},
};

// Each case starts from reset hooks and a new document. The error must end up in the holder, not
// the document. The document must be left with no nodes, no node IDs, no work area and no states.
TEST_F(KDSProjectTest, FailedOpensClearTheDocumentAndHandTheErrorOver) {
    for (const FailureCase& c : kFailures) {
        VornTestReset();
        c.inject();
        KDSProject project;
        VTErrorBase holder;
        // The "fem" cases open the model fixture through OpenFem, and the others open the result
        // fixture through OpenRaf.
        const bool fem = std::string(c.file) == "fem";
        const bool ok = fem ? project.OpenFem(kPlateAndBeam.c_str(), &holder)
                            : project.OpenRaf(kTwoElements.c_str(), &holder);
        EXPECT_FALSE(ok) << c.label;
        EXPECT_EQ(holder.GetErrorCode(), c.code) << c.label << ": " << ErrorText(holder);
        EXPECT_NE(ErrorText(holder).find(c.message), std::string::npos) << c.label << ": " << ErrorText(holder);
        EXPECT_FALSE(project.HasError()) << c.label;
        EXPECT_FALSE(project.IsOpen()) << c.label;
        EXPECT_EQ(project.GetNodeCount(), 0) << c.label;
        EXPECT_EQ(project.m_nodeIds, nullptr) << c.label;
        EXPECT_EQ(project.GetWorkArea().GetBuffer(), nullptr) << c.label;
        EXPECT_EQ(project.GetMetaData()->m_apStateInfo.GetNumItems(), 0) << c.label;
    }
}

// InitFem runs without a holder, so 1109 stays on the project. The unknown format 7 is kept as 1.
TEST_F(KDSProjectTest, UnknownModelFormatIsRecordedAsFormatOne) {
    VornTestInjectCount("VornWhatModelFormat", 1, 2, 7);
    TestProject project;
    VTStringArray names;
    names.Set(0, kPlateAndBeam.c_str());
    // InitFem reads its path from file name 0, so the names must be set first.
    project.SetFileNames(names);
    EXPECT_FALSE(project.InitFem());
    EXPECT_EQ(project.m_modelFormat, 1);
    EXPECT_EQ(project.GetErrorCode(), 1109);
}

// A failing load-case fetch becomes one open warning carrying the library's text. The document
// stays open, with no error and status 0.
TEST_F(KDSProjectTest, FailingLoadCasesGiveAWarningAndAnOpenDocument) {
    VornTestInjectFailure("VornGetModel2", 1, -22, "load cases broken");
    KDSProject project;
    VTErrorBase holder;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), &holder));
    EXPECT_TRUE(project.IsOpen());
    EXPECT_FALSE(project.HasError());
    EXPECT_FALSE(holder.HasError());
    ASSERT_EQ(project.GetOpenWarnings().GetNumItems(), 1);
    EXPECT_NE(std::string(project.GetOpenWarnings()[0].GetStr()).find("load cases broken"), std::string::npos);
    EXPECT_EQ(project.m_status, 0);
}

// Without a holder the failure is dropped, but the document is still closed and left free of
// errors.
TEST_F(KDSProjectTest, WithoutAHolderAFailedOpenStillClears) {
    VornTestInjectFailure("VornOpenRaf", 1, -10, "missing");
    KDSProject project;
    EXPECT_FALSE(project.OpenRaf(kTwoElements.c_str(), nullptr));
    EXPECT_FALSE(project.HasError());
    EXPECT_FALSE(project.IsOpen());
}

// With no states, even the full range is refused. Once there are 12 states, (-1, -1) selects 1 to
// 12.
TEST_F(KDSProjectTest, StepRangeChecksItsBounds) {
    KDSProject project;
    EXPECT_FALSE(project.SetStepRange(-1, -1));  // no states
    for (int i = 0; i < 12; ++i) {
        VTDataStateInfo* info = new VTDataStateInfo();
        info->m_iID = i + 1;
        project.GetMetaData()->m_apStateInfo.Add(info);
    }
    EXPECT_TRUE(project.SetStepRange(-1, -1));
    EXPECT_EQ(project.GetFirstStep(), 1);
    EXPECT_EQ(project.GetLastStep(), 12);
    struct Range {
        int first, last;
        bool ok;
    };
    // Refused ranges are a first step of 0 or below -1, a reversed range, a last step past 12, and
    // a last step of 0. A first step of -1 with a real last step is accepted.
    const Range cases[] = {{0, 5, false}, {5, 3, false}, {-2, 5, false}, {1, 13, false}, {3, 0, false},
                           {2, 2, true},  {-1, 4, true}};
    for (const Range& r : cases) {
        // Restoring 1 to 12 before each case lets a refused range be checked as leaving the old
        // one in place.
        project.SetStepRange(-1, -1);
        EXPECT_EQ(project.SetStepRange(r.first, r.last), r.ok) << r.first << ", " << r.last;
        if (!r.ok) {
            EXPECT_EQ(project.GetFirstStep(), 1);
            EXPECT_EQ(project.GetLastStep(), 12);
        }
    }
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

// A document with one part of the given polygons over numbered vertices
// (1-based), each polygon of `element` with `code`.
void GiveSurface(TestProject& p, const std::vector<std::vector<int>>& polygons, int vertexCount, int element = -1,
                 int code = 0) {
    // All the arrays are 1-based. For {{1,2,3,4},{2,5,3}}, the vertex starts are {1,5,8} and the
    // vertices {1,2,3,4,2,5,3}. The part starts are {1,3}, and each polygon gets an (element,
    // code) pair. Vertex v sits at (v, 2v, 0). Polygon part and part-element start at -1 and are
    // filled by BuildGeometry.
    p.m_partCount = 1;
    p.m_polygonCount = static_cast<int>(polygons.size());
    p.m_vertexCount = vertexCount;
    std::vector<int> starts{1}, vertices, partPolygons, polygonElements;
    for (size_t i = 0; i < polygons.size(); ++i) {
        for (int v : polygons[i]) vertices.push_back(v);
        starts.push_back(static_cast<int>(vertices.size()) + 1);
        partPolygons.push_back(static_cast<int>(i) + 1);
        polygonElements.push_back(element);
        polygonElements.push_back(code);
    }
    p.m_polygonVertexCount = static_cast<int>(vertices.size());
    p.m_polygonVertexStart = TestProject::Copy(starts);
    p.m_polygonVertices = TestProject::Copy(vertices);
    p.m_partPolygons = TestProject::Copy(partPolygons);
    p.m_partPolygonStart = TestProject::Copy(std::vector<int>{1, p.m_polygonCount + 1});
    p.m_polygonElements = TestProject::Copy(polygonElements);
    p.m_polygonPart = TestProject::Copy(std::vector<int>(polygons.size(), -1));
    p.m_polygonPartElement = TestProject::Copy(std::vector<int>(polygons.size(), -1));
    std::vector<double> positions;
    for (int v = 0; v < vertexCount; ++v) {
        positions.push_back(v);
        positions.push_back(2.0 * v);
        positions.push_back(0.0);
    }
    p.m_vertexPositions = TestProject::Copy(positions);
}

// Holds one reference to the built geometry and releases it when the test scope ends.
struct Built {
    VTDataFEMGeometry* geometry;
    explicit Built(VTDataFEMGeometry* g) : geometry(g) { VTRefCountClass::AddRef(g); }
    ~Built() { VTRefCountClass::Release(geometry); }
    VTDataFEMElements* Elements() const { return geometry->GetPart(0)->GetElements(); }
    VTNodes* Nodes() const { return geometry->GetPart(0)->GetNodes(); }
};

TEST_F(KDSProjectTest, QuadAndTriangleShareTheirEdgeNodes) {
    TestProject p;
    // Vertices are numbered into part nodes in first-seen order. Vertices 1 to 4 become nodes 0 to
    // 3 and vertex 5 becomes node 4, so the triangle (2,5,3) gets nodes (1,4,2). The 4 + 3
    // vertices make 7 connects.
    GiveSurface(p, {{1, 2, 3, 4}, {2, 5, 3}}, 5);
    Built built(p.BuildGeometry());
    ASSERT_NE(built.geometry, nullptr);
    EXPECT_EQ(built.geometry->GetID(), 1);
    ASSERT_EQ(built.geometry->GetNumParts(), 1);
    EXPECT_EQ(built.geometry->GetPart(0)->GetID(), 1);
    EXPECT_EQ(built.Nodes()->GetNumNodes(), 5);
    ASSERT_EQ(built.Elements()->GetNumElements(), 2);
    EXPECT_EQ(built.Elements()->GetElementType(0), VT_ELEMENT_QUAD);
    EXPECT_EQ(built.Elements()->GetElementType(1), VT_ELEMENT_TRIANGLE);
    EXPECT_EQ(built.Elements()->GetConnects().GetNumItems(), 7);
    EXPECT_EQ(built.Elements()->GetProperty(0, 1), 1);
    const int* tri = built.Elements()->GetElementNodes(1);
    EXPECT_EQ(tri[0], 1);  // vertex 2 is node 1
    EXPECT_EQ(tri[1], 4);  // vertex 5 is the new node 4
    EXPECT_EQ(tri[2], 2);
    // Part nodes keep their surface vertex numbers (0-based).
    EXPECT_EQ((*built.Nodes()->GetSourceIndices())[4], 4);
    EXPECT_TRUE(built.Elements()->CheckConnectivity(5));
    // BuildGeometry fills these per-polygon arrays: polygon 1 is element 1 of part 0.
    EXPECT_EQ(p.GetPolygonPart(1), 0);
    EXPECT_EQ(p.GetPolygonPartElement(1), 1);
}

TEST_F(KDSProjectTest, OtherPolygonSizesBecomeBeams) {
    TestProject p;
    // Polygons of two or of five vertices both become beams of two nodes each. That makes four
    // connects, and only four of the seven vertices become nodes.
    GiveSurface(p, {{1, 2}, {3, 4, 5, 6, 7}}, 7);
    Built built(p.BuildGeometry());
    ASSERT_NE(built.geometry, nullptr);
    EXPECT_EQ(built.Elements()->GetElementType(0), VT_ELEMENT_BEAM);
    EXPECT_EQ(built.Elements()->GetElementType(1), VT_ELEMENT_BEAM);
    EXPECT_EQ(built.Elements()->GetConnects().GetNumItems(), 4);
    EXPECT_EQ(built.Nodes()->GetNumNodes(), 4);
}

// Only a run of exactly 16 quads of one element, with code 1013, has its odd quads rotated by one
// vertex. For example, quad 1 then starts at node 5 and ends at node 4, where 15 or 17 keep it at
// 4 and 7.
TEST_F(KDSProjectTest, OnlyRunsOfSixteenQuadsOfOneElementAreRotated) {
    for (int run : {15, 16, 17}) {
        TestProject p;
        std::vector<std::vector<int>> quads;
        for (int q = 0; q < run; ++q) quads.push_back({4 * q + 1, 4 * q + 2, 4 * q + 3, 4 * q + 4});
        GiveSurface(p, quads, 4 * run, 1, 1013);
        Built built(p.BuildGeometry());
        ASSERT_NE(built.geometry, nullptr);
        for (int q = 0; q < run; ++q) {
            const int* nodes = built.Elements()->GetElementNodes(q);
            const bool rotated = run == 16 && q % 2 == 1;
            EXPECT_EQ(nodes[0], 4 * q + (rotated ? 1 : 0)) << run << " quad " << q;
            EXPECT_EQ(nodes[3], 4 * q + (rotated ? 0 : 3)) << run << " quad " << q;
        }
    }
}

TEST_F(KDSProjectTest, ElementCodesDecodeByDigits) {
    struct Code {
        int code, ends, tens, points, sections;
    };
    // Ends are code % 10, the next digit is code / 10 % 10, sections are code / 100 % 100 and
    // points are code / 10000. For example, 30712 gives ends 2, 1, sections 7 and points 3.
    const Code codes[] = {{712, 2, 1, 0, 7}, {712 + 30000, 2, 1, 3, 7}, {1013, 3, 1, 0, 10}, {24, 4, 2, 0, 0}};
    for (const Code& c : codes) {
        int ends = -1, tens = -1, points = -1, sections = -1;
        KDSProject::DecodeElementCode(c.code, &ends, &tens, &points, &sections);
        EXPECT_EQ(ends, c.ends) << c.code;
        EXPECT_EQ(tens, c.tens) << c.code;
        EXPECT_EQ(points, c.points) << c.code;
        EXPECT_EQ(sections, c.sections) << c.code;
    }
}

TEST_F(KDSProjectTest, StatesShareOneGeometryBuiltWithoutTheLibrary) {
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), nullptr));
    VTStateLoadRequest request;
    VornTestClearCallLog();
    // States without result requests are built from arrays held since opening, so the call log
    // stays empty. Both states share one geometry.
    ASSERT_TRUE(project.AddState(1, request, false, nullptr));
    ASSERT_TRUE(project.AddState(2, request, false, nullptr));
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(project.GetNumStates(), 2);
    VTDataFEMGeometry* first = project.GetStateByID(1)->GetModelByID(1)->GetGeometry();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(project.GetStateByID(2)->GetModelByID(1)->GetGeometry(), first);
    EXPECT_EQ(first->GetNumParts(), 2);
    EXPECT_EQ(first->GetPart(0)->GetNumElements(), 1);
    // Reload builds a new geometry.
    ASSERT_TRUE(project.AddState(2, request, true, nullptr));
    EXPECT_NE(project.GetStateByID(2)->GetModelByID(1)->GetGeometry(), first);

    // State 3 lies past the file's two steps and is refused with 1505.
    EXPECT_FALSE(project.AddState(3, request, false, nullptr));
    EXPECT_EQ(project.GetErrorCode(), 1505);
}

TEST_F(KDSProjectTest, GeometryBuildFailsCleanlyWhenMemoryRunsOut) {
    TestProject p;
    GiveSurface(p, {{1, 2, 3, 4}, {2, 5, 3}}, 5);
    bool built = false;
    // With skip rising from 0, the failure moves to each allocation in turn. Every failed build
    // must give null and 1002, until a build needs fewer allocations than skip and succeeds.
    for (int skip = 0; skip < 200 && !built; ++skip) {
        p.ClearError();
        VTTestSetAllocFailures(1, skip);
        VTDataFEMGeometry* geometry = p.BuildGeometry();
        VTTestSetAllocFailures(0);
        if (geometry) {
            built = true;
            // AddRef then Release frees the built geometry, which no project state holds.
            VTRefCountClass::AddRef(geometry);
            VTRefCountClass::Release(geometry);
        } else {
            EXPECT_EQ(p.GetErrorCode(), 1002) << skip;
        }
    }
    EXPECT_TRUE(built);
}

// Two triangles whose element ends have vertices of their own: the part's
// nodes pair their edges by the model node each vertex stands for (a vertex
// without one by a key of its own). A geometry is built with its keys or
// not at all, however short memory runs.
TEST_F(KDSProjectTest, BuiltPartsPairTheirEdgesByModelNode) {
    TestProject p;
    GiveSurface(p, {{1, 2, 3}, {4, 5, 6}}, 6);
    // Vertices 2 and 4 are model node 2, vertices 3 and 5 node 3; vertex 6
    // has no node.
    const std::vector<int> vertexNodes = {1, 2, 3, 3, 2, 0};
    // Each vertex has five item values, and the first is its model node, with 0 meaning none.
    std::vector<int> items;
    for (int node : vertexNodes) items.insert(items.end(), {node, 1, 0, 0, 0});
    p.m_vertexItems = TestProject::Copy(items);
    // Vertices of the same model node share that node's key minus 1, so vertices 3 and 4 both get
    // 2. Vertex 6, with no node, gets -2 minus its index 5, which is -7.
    const std::vector<int> expected = {0, 1, 2, 2, 1, -2 - 5};
    bool built = false;
    for (int skip = 0; skip < 200 && !built; ++skip) {
        SCOPED_TRACE(skip);
        p.ClearError();
        VTTestSetAllocFailures(1, skip);
        Built geometry(p.BuildGeometry());
        VTTestSetAllocFailures(0);
        if (!geometry.geometry) {
            EXPECT_EQ(p.GetErrorCode(), 1002);
            continue;
        }
        built = true;
        const VTIntArray* keys = geometry.geometry->GetPart(0)->GetEdgeNodeKeys();
        ASSERT_NE(keys, nullptr);
        ASSERT_EQ(keys->GetNumItems(), 6);
        for (int n = 0; n < 6; ++n) EXPECT_EQ((*keys)[n], expected[n]) << n;
    }
    EXPECT_TRUE(built);
}

// ---------------------------------------------------------------------------
// Result identifiers and metadata
// ---------------------------------------------------------------------------

// The opened fixture with a result menu of the test's own: entry 1 "Temperature
// field" (GLOBAL NODE), entry 2 with bad digits, entry 3 (BEAM NODE) with
// sub-results 5 and 6, entry 4 a vector.
class KDSProjectMetaDataTest : public KDSProjectTest {
protected:
    // The result menu is built as in the results tests, but rows are six wide. Group names are
    // added so that a leading number becomes the set ID and the rest its simplified name. "x
    // unreadable" gets ID 0.
    void SetUp() override {
        KDSProjectTest::SetUp();
        ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), nullptr));
        const double none = 0;
        VornTestSetData(901, 2, &none, 1, nullptr, 0, 1);
        VornTestSetData(902, 2, &none, 1, nullptr, 0, 1);
        VornTestSetData(903, 2, &none, 1, nullptr, 0, 1);
        VornTestSetData(904, 2, &none, 1, nullptr, 0, 2);
        const int width = 6, nameLength = 16;
        delete[] project.m_resultEntries;
        delete[] project.m_resultEntryNames;
        delete[] project.m_subResults;
        delete[] project.m_subResultNames;
        delete[] project.m_groupNames;
        project.m_resultEntryCount = 4;
        project.m_resultEntryWidth = width;
        project.m_resultEntries = TestProject::Copy(std::vector<int>{901, 0, 11, 0, 0, 0,  //
                                                                     902, 0, 51, 0, 0, 0,  //
                                                                     903, 0, 21, 2, 0, 5,  //
                                                                     904, 0, 12, 0, 0, 0});
        project.m_nameLength = nameLength;
        project.m_resultEntryNames =
            TestProject::Names({"Temperature", "Bad digits", "Axial force", "Velocity"}, nameLength);
        project.m_subResultCount = 6;
        project.m_subResultWidth = 1;
        project.m_subResults = TestProject::Copy(std::vector<int>{0, 1, 2, 3, 4, 5});
        project.m_subResultNames = TestProject::Names({"s1", "s2", "s3", "s4", "first sub", "second"}, nameLength);
        // The first word of a group name is read as its set ID. "12" gives set 12 named "two
        // words"; "x" is not a number, so that group gets ID 0 and the name "unreadable".
        project.m_groupNames = TestProject::Names({"  12 two\twords", "x unreadable"}, nameLength);
        project.m_nameLength = nameLength;
        Rebuild();
    }
    void Rebuild() {
        project.GetMetaData()->Clear();
        ASSERT_TRUE(project.BuildMetaData());
    }
    VTDataResultInfo* Scalar(int id) { return project.GetMetaData()->m_apScalarInfo.FindByID(id); }

    TestProject project;
};

TEST_F(KDSProjectMetaDataTest, ResultTreesHaveCategoryLocationEntryAndSubResults) {
    struct Info {
        int id, parent;
        bool group;
        const char* name;
    };
    // Category groups sit at c × 10^7, location groups add l × 10^6, entries add e × 1000 and
    // sub-results add s. Entry 3 becomes a group because it has sub-results.
    const Info infos[] = {{10000000, -1, true, "GLOBAL"},     {11000000, 10000000, true, "NODE"},
                          {11001000, 11000000, false, "Temperature"},
                          {20000000, -1, true, "BEAM"},        {21000000, 20000000, true, "NODE"},
                          {21003000, 21000000, true, "Axial force"}, {21003005, 21003000, false, "first sub"},
                          {21003006, 21003000, false, "second"}};
    for (const Info& i : infos) {
        VTDataResultInfo* info = Scalar(i.id);
        ASSERT_NE(info, nullptr) << i.id;
        EXPECT_EQ(info->m_iParentID, i.parent) << i.id;
        EXPECT_EQ(info->m_bGroup, i.group) << i.id;
        EXPECT_STREQ(info->m_sName.GetStr(), i.name) << i.id;
        EXPECT_EQ(info->m_resultType, 0);
        EXPECT_EQ(info->m_iMapping, 1);
    }
    // Eight infos: two categories, two locations, Temperature, the Axial force group and its two
    // sub-results. Entry 902 is missing.
    EXPECT_EQ(project.GetMetaData()->m_apScalarInfo.GetNumItems(), 8);
    // The entry with bad digits is left out with a warning.
    EXPECT_EQ(project.GetOpenWarnings().GetNumItems(), 1);
    // The vector tree.
    VTDataResultInfo* vectorGroup = project.GetMetaData()->m_apVectorInfo.FindByID(10000000);
    ASSERT_NE(vectorGroup, nullptr);
    EXPECT_STREQ(vectorGroup->m_sName.GetStr(), "GLOBAL VECTOR");
    ASSERT_NE(project.GetMetaData()->m_apVectorInfo.FindByID(12004000), nullptr);
    EXPECT_EQ(project.GetMetaData()->m_apVectorInfo.FindByID(12004000)->m_resultType, 1);
    // The groups as sets.
    ASSERT_EQ(project.GetMetaData()->m_apSetInfo.GetNumItems(), 2);
    EXPECT_EQ(project.GetMetaData()->m_apSetInfo.GetAt(0)->m_iID, 12);
    EXPECT_STREQ(project.GetMetaData()->m_apSetInfo.GetAt(0)->m_sName.GetStr(), "two words");
    EXPECT_EQ(project.GetMetaData()->m_apSetInfo.GetAt(1)->m_iID, 0);
    EXPECT_STREQ(project.GetMetaData()->m_apSetInfo.GetAt(1)->m_sName.GetStr(), "unreadable");
    // Displacements.
    ASSERT_EQ(project.GetMetaData()->m_apDisplacementInfo.GetNumItems(), 1);
    EXPECT_STREQ(project.GetMetaData()->m_apDisplacementInfo.GetAt(0)->m_sName.GetStr(), "Displacements");
}

TEST_F(KDSProjectMetaDataTest, NamesKindsAndLookUps) {
    VTString category, entry;
    // The category name joins the category and location, and the entry name joins the entry and
    // sub-result names.
    ASSERT_TRUE(project.GetResultNames(21003005, category, entry));
    EXPECT_STREQ(category.GetStr(), "BEAM NODE");
    EXPECT_STREQ(entry.GetStr(), "Axial force first sub");
    EXPECT_FALSE(project.GetResultNames(51003000, category, entry));
    EXPECT_FALSE(project.GetResultNames(21009000, category, entry));
    // Kinds are 1 for scalar, 2 for vector and 0 for an ID outside the menu.
    EXPECT_EQ(project.GetResultKind(11001000), 1);
    EXPECT_EQ(project.GetResultKind(12004000), 2);
    EXPECT_EQ(project.GetResultKind(15001000), 0);

    struct Find {
        const char *category, *location, *entry, *sub;
        int id;
    };
    // Category and location match by prefix, ignoring case. An entry without sub-results ignores
    // the sub text. An entry with sub-results needs a matching sub-result name, and an empty
    // category matches nothing.
    const Find finds[] = {{"glo", "nod", "Temperature", "", 11001000},
                          {"glo", "nod", "Temperature", "anything", 11001000},
                          {"bea", "nod", "Axial", "", -1},
                          {"bea", "nod", "Axial", "second", 21003006},
                          {"bea", "nod", "Axial", "nothing", -1},
                          {"xyz", "nod", "Temperature", "", -1},
                          {"", "nod", "Temperature", "", -1}};
    for (const Find& f : finds)
        EXPECT_EQ(project.FindResultIdByNames(f.category, f.location, f.entry, f.sub), f.id)
            << f.category << " " << f.location << " " << f.entry << " " << f.sub;

    int c = 0, l = 0, e = 0, s = 0;
    KDSProject::DecodeResultId(21003005, &c, &l, &e, &s);
    // Packs the four decoded digits back so one comparison checks all of them: 2, 1, 3, 5.
    EXPECT_EQ(c * 1000 + l * 100 + e * 10 + s, 2000 + 100 + 30 + 5);
}

TEST_F(KDSProjectMetaDataTest, WithoutStepsThereAreNoResultInfos) {
    // Clearing m_hasSteps and rebuilding removes every result tree, though the menu is unchanged.
    project.m_hasSteps = false;
    Rebuild();
    EXPECT_EQ(project.GetMetaData()->m_apScalarInfo.GetNumItems(), 0);
    EXPECT_EQ(project.GetMetaData()->m_apVectorInfo.GetNumItems(), 0);
    EXPECT_EQ(project.GetMetaData()->m_apDisplacementInfo.GetNumItems(), 0);
}

TEST_F(KDSProjectTest, GroupsBecomeSetsNamedAfterTheirFirstWord) {
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf(kTwoElements.c_str(), nullptr));
    VTDatabaseMetaData* meta = project.GetMetaData();
    // The fixture's two groups become element sets of type 4. m_groupSetIds maps group index to
    // set ID, so group 1 is set 14.
    ASSERT_EQ(meta->m_apSetInfo.GetNumItems(), 2);
    EXPECT_EQ(meta->m_apSetInfo.GetAt(0)->m_iID, 12);
    EXPECT_STREQ(meta->m_apSetInfo.GetAt(0)->m_sName.GetStr(), "Whole model");
    EXPECT_EQ(meta->m_apSetInfo.GetAt(0)->m_type, 4);
    EXPECT_EQ(meta->m_apSetInfo.GetAt(0)->m_iNumItems, 2);
    EXPECT_EQ(meta->m_apSetInfo.GetAt(1)->m_iID, 14);
    EXPECT_STREQ(meta->m_apSetInfo.GetAt(1)->m_sName.GetStr(), "Beams only");
    EXPECT_EQ(meta->m_apSetInfo.GetAt(1)->m_iNumItems, 1);
    ASSERT_EQ(project.m_groupSetIds.GetNumItems(), 2);
    EXPECT_EQ(project.m_groupSetIds[1], 14);
    // The parts, the model and the states.
    ASSERT_EQ(meta->m_apFEMGeometryInfo.GetNumItems(), 1);
    ASSERT_EQ(meta->m_apFEMGeometryInfo.GetAt(0)->m_apPartInfo.GetNumItems(), 2);
    EXPECT_STREQ(meta->m_apFEMGeometryInfo.GetAt(0)->m_apPartInfo.GetAt(1)->m_sDescription.GetStr(),
                 "Part # 2, ID 2");
    ASSERT_EQ(meta->m_apStateInfo.GetNumItems(), 2);
    // State names give the step number and the load case. State 2's reference value is its step
    // value, 1.0.
    EXPECT_STREQ(meta->m_apStateInfo.GetAt(0)->m_sName.GetStr(), "Load step 1 / 0 ");
    EXPECT_FLOAT_EQ(meta->m_apStateInfo.GetAt(1)->m_fRefValue, 1.0f);
    EXPECT_EQ(meta->m_apStateInfo.GetAt(1)->m_iStateType, 0);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

TEST_F(KDSProjectTest, NamesAreSimplified) {
    TestProject p;
    p.m_nameLength = 16;
    char* names = TestProject::Names({"", "  two\twords  "}, 16);
    EXPECT_STREQ(p.GetName(names, 0).GetStr(), "");
    // Names are trimmed, and inner runs of blanks or tabs become one space.
    EXPECT_STREQ(p.GetName(names, 1).GetStr(), "two words");
    delete[] names;
}

TEST(KDSRecordsTest, NodeSetsAndPartAttributes) {
    KDSNodeSetList sets;
    EXPECT_EQ(sets.FindById(3), -1);
    // Append keeps duplicate IDs and returns the new record, so its name can be set in place.
    // FindById gives the first match.
    sets.Append(3);
    sets.Append(4).name = "second";
    sets.Append(3);
    EXPECT_EQ(sets.GetCount(), 3);
    EXPECT_EQ(sets.FindById(3), 0);
    EXPECT_EQ(sets.FindById(4), 1);
    EXPECT_FALSE(sets.HasSelection());
    sets.GetHighlightedSets().push_back(1);
    EXPECT_TRUE(sets.HasSelection());

    // A default part attribute has these colour components, alpha 0, and all three flags set.
    KDSPartAttributes a;
    EXPECT_FLOAT_EQ(a.m_red, 1.0f);
    EXPECT_FLOAT_EQ(a.m_green, 0.843137f);
    EXPECT_FLOAT_EQ(a.m_blue, 0.0f);
    EXPECT_EQ(a.m_alpha, 0);
    EXPECT_TRUE(a.m_visible);
    EXPECT_TRUE(a.m_fringes);
    EXPECT_TRUE(a.m_smooth);
}

}  // namespace
