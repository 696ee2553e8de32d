// The document's plot, verification, master-item and other queries against
// the companion library stand-in: its fixtures and canned query data.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "TestSupport.h"
#include "VornCompanionTest.h"

namespace {

using documenttest::Ints;
using documenttest::kPlateAndBeam;
using documenttest::kTwoElements;
using documenttest::kWorkSetModel;
using documenttest::Message;

// Copies the array into a std::vector so a whole result can be compared with EXPECT_EQ and printed
// on failure; Names and Points do the same for strings and curve points.
std::vector<float> Values(const VTFloatArray& a) {
    std::vector<float> v;
    for (int i = 0; i < a.GetNumItems(); ++i) v.push_back(a[i]);
    return v;
}

std::vector<std::string> Names(const VTStringArray& a) {
    std::vector<std::string> v;
    for (int i = 0; i < a.GetNumItems(); ++i) v.push_back(a[i].GetStr());
    return v;
}

// Points of a curve as (x, y) pairs.
std::vector<std::pair<double, double>> Points(const KDSCurveData* curve) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < curve->GetNumPoints(); ++i) p.emplace_back(curve->GetX()[i], curve->GetY()[i]);
    return p;
}

class KDSProjectQueriesTest : public ::testing::Test {
protected:
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }
    // Opening is asserted, with the project's message attached, so a test stops before querying a
    // document that did not open.
    void Open(const std::string& path) { ASSERT_TRUE(project.OpenRaf(path.c_str(), nullptr)) << Message(project); }
    // The recorded library calls as one text; the tests search it for "VornExecute" entries to see
    // whether a query reached the library.
    static std::string Log() { return VornTestCallLog(); }
    // Canned reals for a query code.
    static void Deliver(int code, int type, const std::vector<double>& reals, const std::string& chars = "") {
        // Registers the reals and characters, with their counts and type, that the library returns
        // for this query code; the registration must return 0.
        ASSERT_EQ(VornTestSetData(code, type, reals.data(), static_cast<int>(reals.size()), chars.data(),
                                  static_cast<int>(chars.size()), 0),
                  0);
    }
    // Replaces the plot-item menu: rows of {code, parameter count, kinds...}.
    void SetPlotItems(const std::vector<std::vector<int>>& rows, int width) {
        // The old menu array is freed and a zero-filled, row-major one built: entry k of row r is
        // at r * width + k, so with width 12 row 1 starts at index 12, and rows shorter than the
        // width are padded with zeros.
        delete[] project.m_plotItems;
        project.m_plotItemCount = static_cast<int>(rows.size());
        project.m_plotItemWidth = width;
        project.m_plotItems = new int[rows.size() * static_cast<size_t>(width)]();
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t k = 0; k < rows[r].size(); ++k) project.m_plotItems[r * width + k] = rows[r][k];
    }

    KDSProject project;
};

// ---------------------------------------------------------------------------
// Plot items
// ---------------------------------------------------------------------------

TEST_F(KDSProjectQueriesTest, PlotItemKindsAreCountedForResultFilesOnly) {
    // The two-elements result file offers two history items and one item of each other kind.
    Open(kTwoElements);
    EXPECT_EQ(project.GetHistoryPlotItemCount(), 2);
    EXPECT_EQ(project.GetDynamicPlotItemCount(), 1);
    EXPECT_EQ(project.GetVerificationPlotItemCount(), 1);
    EXPECT_EQ(project.GetMaterialPlotItemCount(), 1);

    VTStringArray names;
    VTIntArray ids, kinds, flags;
    ASSERT_TRUE(project.GetHistoryPlotItems(names, ids, kinds, flags));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"time", "node displacement"}));
    EXPECT_EQ(Ints(ids), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ints(kinds), (std::vector<int>{1, 1}));
    EXPECT_EQ(Ints(flags), (std::vector<int>{0, 6}));
    // Member-function pointers let the three getters with the same signature be checked in a
    // single loop.
    struct Kind {
        bool (KDSProject::*get)(VTStringArray&, VTIntArray&) const;
        const char* name;
        int id;
    };
    const Kind others[] = {{&KDSProject::GetDynamicPlotItems, "spectrum", 3},
                           {&KDSProject::GetMaterialPlotItems, "material curve", 4},
                           {&KDSProject::GetVerificationPlotItems, "support check", 5}};
    for (const Kind& k : others) {
        ASSERT_TRUE((project.*k.get)(names, ids));
        EXPECT_EQ(Names(names), (std::vector<std::string>{k.name}));
        EXPECT_EQ(Ints(ids), (std::vector<int>{k.id}));
    }
    VTString name;
    ASSERT_TRUE(project.GetPlotItemName(name, 4));
    EXPECT_STREQ(name.GetStr(), "material curve");

    KDSProject model;
    // A model file opened with OpenFem offers no plot items of any kind.
    ASSERT_TRUE(model.OpenFem(kPlateAndBeam.c_str(), nullptr)) << Message(model);
    EXPECT_EQ(model.GetHistoryPlotItemCount(), 0);
    EXPECT_EQ(model.GetDynamicPlotItemCount(), 0);
    EXPECT_EQ(model.GetVerificationPlotItemCount(), 0);
    EXPECT_EQ(model.GetMaterialPlotItemCount(), 0);
}

TEST(KDSProjectPlotItemTest, ParametersFollowTheirKinds) {
    struct Case {
        int itemKind;
        std::vector<int> kinds;
        const char* text;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {1, {1, 2}, "X node 17 DOF 3", {17, 3}},
        {2, {1, 2}, "X elm. 17 DOF 3", {17, 3}},
        {7, {3, 4, 5, 9}, "X end 2 pnt 3 sec 2", {2, 3, 2, 0}},
        {1, {}, "X", {}},
    };
    for (const Case& c : cases) {
        // Slots are prefilled with -5 so a write past the last parameter shows up as a changed
        // value.
        int slots[9];
        for (int& s : slots) s = -5;
        VTString name("X");
        // Traced from the cases, with values 17, 2 and 3: kinds 1 and 2 add " node 17" (or " elm.
        // 17" for item kind 2) and " DOF 3"; kinds 3, 4 and 5 add " end 2", " pnt 3" and " sec 2";
        // kind 9 adds no text but fills its slot with 0; no kinds leave "X" and every slot
        // untouched.
        KDSProject::DescribePlotItemParameters(c.itemKind, static_cast<int>(c.kinds.size()), c.kinds.data(), slots,
                                               name, 17, 2, 3);
        EXPECT_STREQ(name.GetStr(), c.text);
        for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(slots[i], c.slots[i]) << c.text << " slot " << i;
        EXPECT_EQ(slots[c.slots.size()], -5) << c.text;
    }
}

// ---------------------------------------------------------------------------
// History and dynamic data
// ---------------------------------------------------------------------------

TEST_F(KDSProjectQueriesTest, HistoryFollowsTheStepRange) {
    Open(kWorkSetModel);
    // Six (x, y) pairs for code 1; with the step range 3..5 only pairs 3, 4 and 5 are kept, giving
    // x {3, 4, 5} and y {30, 40, 50}.
    Deliver(1, 2, {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60});
    ASSERT_TRUE(project.SetStepRange(3, 5));
    VTString xName, yName;
    VTFloatArray x, y;
    // The log is cleared so the search below sees only the calls made by this query.
    VornTestClearCallLog();
    ASSERT_TRUE(project.GetHistoryPlotData(3, 17, -1, 3, xName, x, 4, 17, -1, 3, yName, y)) << Message(project);
    EXPECT_EQ(Values(x), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(Values(y), (std::vector<float>{30, 40, 50}));
    EXPECT_STREQ(xName.GetStr(), "node displacement node 17 DOF 3");
    EXPECT_STREQ(yName.GetStr(), "element force elm. 17 DOF 3");
    EXPECT_NE(Log().find("VornExecute code=1 step=1 ints=20 reals=0"), std::string::npos) << Log();

    // Fewer pairs than the last step of the range: refused, nothing read past.
    Deliver(1, 2, {1, 10, 2, 20, 3, 30, 4, 40});
    // The error is cleared before each refused call so the code checked belongs to that call; four
    // pairs cannot reach step 5 of the range, giving 1007.
    project.ClearError();
    EXPECT_FALSE(project.GetHistoryPlotData(1, -1, -1, -1, xName, x, 2, -1, -1, -1, yName, y));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    // Wrong type and no data.
    Deliver(1, 3, {}, "text");
    project.ClearError();
    EXPECT_FALSE(project.GetHistoryPlotData(1, -1, -1, -1, xName, x, 2, -1, -1, -1, yName, y));
    EXPECT_EQ(Message(project), "Expected type 2, got 3");
}

TEST_F(KDSProjectQueriesTest, HistoryFromTheFileSeriesAndDisplacements) {
    Open(kTwoElements);
    VTString xName, yName;
    VTFloatArray x, y;
    // These values come from the result file itself rather than from delivered data; exact float
    // comparison holds because they are compared as floats.
    ASSERT_TRUE(project.GetHistoryPlotData(1, -1, -1, -1, xName, x, 2, 2, -1, 1, yName, y)) << Message(project);
    EXPECT_EQ(Values(x), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(Values(y), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_STREQ(yName.GetStr(), "node displacement node 2 DOF 1");

    ASSERT_TRUE(project.GetDynamicPlotData(3, xName, x, yName, y, false)) << Message(project);
    EXPECT_STREQ(xName.GetStr(), "Time");
    EXPECT_STREQ(yName.GetStr(), "spectrum");
    EXPECT_EQ(Values(x), (std::vector<float>{0.0f, 0.1f}));
    EXPECT_EQ(Values(y), (std::vector<float>{1.0f, 2.0f}));
    // The file has no frequency data: the library's refusal is reported.
    project.ClearError();
    // Asking for frequency data from a file without it fails with code 1001.
    EXPECT_FALSE(project.GetDynamicPlotData(3, xName, x, yName, y, true));
    EXPECT_EQ(project.GetErrorCode(), 1001);
}

TEST_F(KDSProjectQueriesTest, DefaultControlPlotItems) {
    // Static: "global load" against "global displacement", "temperature" in
    // place of a missing "global displacement".
    Open(kWorkSetModel);
    ASSERT_TRUE(project.m_isStatic);
    // The work-set model is static, and the default picks item 2 (Temperature) for x and item 1
    // (Global load) for y, with all six delivered points.
    Deliver(1, 2, {1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60});
    VTString xName, yName;
    VTFloatArray x, y;
    int xItem = 0, yItem = 0;
    ASSERT_TRUE(project.GetDefaultControlPlotData(xName, x, yName, y, &xItem, &yItem)) << Message(project);
    EXPECT_EQ(xItem, 2);
    EXPECT_EQ(yItem, 1);
    EXPECT_STREQ(xName.GetStr(), "Temperature");
    EXPECT_STREQ(yName.GetStr(), "Global load");
    EXPECT_EQ(x.GetNumItems(), 6);

    // Not static, and neither "global displacement" nor "temperature".
    KDSProject dynamic;
    ASSERT_TRUE(dynamic.OpenRaf(kTwoElements.c_str(), nullptr));
    // A result file that is not static and has neither fallback item is refused with 1006.
    EXPECT_FALSE(dynamic.GetDefaultControlPlotData(xName, x, yName, y, &xItem, &yItem));
    EXPECT_EQ(dynamic.GetErrorCode(), 1006);
    EXPECT_EQ(Message(dynamic), "Couldn't find plot data for default control plot");
}

// ---------------------------------------------------------------------------
// Curves, ranges and axis titles
// ---------------------------------------------------------------------------

TEST(KDSProjectCurvesTest, CurveLayoutIsCheckedAgainstTheValues) {
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<int> sizes;  // empty: refused
    };
    const double nan = std::nan("");
    // Read from the cases: the first value is the curve count n, followed by n + 1 one-based
    // positions bounding each curve's (x, y) pairs; in {2, 5, 9, 11, ...} curve 0 runs from
    // position 5 to 9 (two points) and curve 1 from 9 to 11 (one point).
    const Case cases[] = {
        {"two curves", {2, 5, 9, 11, 1, 2, 3, 4, 5, 6}, {2, 1}},
        {"an empty curve", {2, 5, 5, 7, 1, 2}, {0, 1}},
        {"start past the end", {2, 5, 9, 13, 1, 2, 3, 4, 5, 6}, {}},
        {"start before the values", {1, 0, 3, 1, 2}, {}},
        {"decreasing starts", {2, 7, 5, 9, 1, 2, 3, 4}, {}},
        {"half a pair", {1, 4, 5, 1}, {}},
        {"no curves", {0, 1}, {}},
        {"count too large", {1e30, 1, 2}, {}},
        {"count not a number", {nan, 1, 2}, {}},
        {"starts missing", {3, 5}, {}},
    };
    // Each refused layout is a position outside the values, a decreasing or odd-length span, a
    // count of zero, 1e30 or NaN, or too few positions for the count, and each is reported as
    // 1007.
    for (const Case& c : cases) {
        KDSProject project;
        KDSCurveList curves;
        const bool ok = project.BuildCurves(curves, c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(ok, !c.sizes.empty()) << c.what;
        if (!ok) {
            EXPECT_EQ(project.GetErrorCode(), 1007) << c.what;
            continue;
        }
        ASSERT_EQ(curves.GetNumItems(), static_cast<int>(c.sizes.size())) << c.what;
        for (size_t k = 0; k < c.sizes.size(); ++k)
            EXPECT_EQ(curves.GetAt(static_cast<int>(k))->GetNumPoints(), c.sizes[k]) << c.what;
    }
    KDSProject project;
    KDSCurveList curves;
    const std::vector<double> v{2, 5, 9, 11, 1.5, 2.5, 3, 4, 5, 6};
    ASSERT_TRUE(project.BuildCurves(curves, v.data(), static_cast<int>(v.size())));
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Points(curves.GetAt(0)), (P{{1.5, 2.5}, {3, 4}}));
    EXPECT_EQ(Points(curves.GetAt(1)), (P{{5, 6}}));
}

TEST_F(KDSProjectQueriesTest, MaterialAndVerificationCurvesFromTheFile) {
    Open(kTwoElements);
    using P = std::vector<std::pair<double, double>>;
    KDSCurveList material;
    // Material item 4 yields two curves from the file; verification item 5 yields one curve of two
    // points.
    ASSERT_TRUE(project.GetMaterialPlotData(material, 4, 1, 10, 2, 1, 2)) << Message(project);
    ASSERT_EQ(material.GetNumItems(), 2);
    EXPECT_EQ(Points(material.GetAt(0)), (P{{0, 0}, {1, 10}}));
    EXPECT_EQ(Points(material.GetAt(1)), (P{{2, 20}}));
    KDSCurveList verification;
    ASSERT_TRUE(project.GetVerificationPlotData(verification, 5, 1, 3, 2)) << Message(project);
    ASSERT_EQ(verification.GetNumItems(), 1);
    EXPECT_EQ(Points(verification.GetAt(0)), (P{{0, 0}, {0.5, -1}}));

    VTString xTitle, yTitle;
    ASSERT_TRUE(project.GetVerificationPlotAxisTitles(xTitle, yTitle, 5, 1, 3, 2)) << Message(project);
    EXPECT_STREQ(xTitle.GetStr(), "Displacement");
    EXPECT_STREQ(yTitle.GetStr(), "Force");
    VTFloatRange xRange, yRange;
    // Each range is the minimum and maximum of the curve's x and y values, as (0, 0) to (0.5, -1)
    // shows.
    ASSERT_TRUE(project.GetVerificationPlotRanges(xRange, yRange, 5, 3, 2, 2)) << Message(project);
    EXPECT_FLOAT_EQ(xRange.min, 0.0f);
    EXPECT_FLOAT_EQ(xRange.max, 0.5f);
    EXPECT_FLOAT_EQ(yRange.min, -1.0f);
    EXPECT_FLOAT_EQ(yRange.max, 0.0f);
}

TEST_F(KDSProjectQueriesTest, RangesAndTitlesCheckTypeAndSize) {
    Open(kTwoElements);
    struct Case {
        const char* what;
        int type;
        std::vector<double> reals;
        const char* chars;
        const char* error;  // null: accepted
    };
    // Type 2 or 23 is accepted only with exactly four reals, read as x min, x max, y min and y
    // max; any other count or type is refused with 1007.
    const Case cases[] = {
        {"type 23, four reals", 23, {-1, 2, -3, 4}, "X\nY", nullptr},
        {"type 2, four reals", 2, {-1, 2, -3, 4}, "", nullptr},
        {"three reals", 23, {-1, 2, -3}, "X\nY", "Wrong size of data for plot ranges"},
        {"five reals", 2, {-1, 2, -3, 4, 5}, "", "Wrong size of data for plot ranges"},
        {"characters only", 3, {}, "X", "Expected type 2 or 23, got 3"},
    };
    for (const Case& c : cases) {
        Deliver(2, c.type, c.reals, c.chars);
        project.ClearError();
        VTFloatRange x, y;
        const bool ok = project.GetMaterialPlotRanges(x, y, 4, 10, 2, 1, 2);
        EXPECT_EQ(ok, c.error == nullptr) << c.what;
        if (c.error) {
            EXPECT_EQ(project.GetErrorCode(), 1007) << c.what;
            EXPECT_EQ(Message(project), c.error) << c.what;
        } else {
            EXPECT_EQ(x.min, -1.0f);
            EXPECT_EQ(x.max, 2.0f);
            EXPECT_EQ(y.min, -3.0f);
            EXPECT_EQ(y.max, 4.0f);
        }
    }
    // Titles split at the first line feed.
    Deliver(2, 23, {0, 1, 0, 1}, "Top\nBottom\nmore");
    VTString xTitle, yTitle;
    ASSERT_TRUE(project.GetVerificationPlotAxisTitles(xTitle, yTitle, 5, 1, 3, 2));
    EXPECT_STREQ(xTitle.GetStr(), "Top");
    EXPECT_STREQ(yTitle.GetStr(), "Bottom\nmore");
    Deliver(2, 2, {0, 1, 0, 1});
    project.ClearError();
    EXPECT_FALSE(project.GetVerificationPlotAxisTitles(xTitle, yTitle, 5, 1, 3, 2));
    EXPECT_EQ(Message(project), "Expected type 23, got 2");
    Deliver(2, 23, {0, 1, 0, 1});
    project.ClearError();
    EXPECT_FALSE(project.GetVerificationPlotAxisTitles(xTitle, yTitle, 5, 1, 3, 2));
    EXPECT_EQ(Message(project), "No verification plot axis titles");
}

TEST_F(KDSProjectQueriesTest, PlotItemIdsAndParameterCountsAreChecked) {
    Open(kTwoElements);
    VTString a, b;
    VTFloatArray x, y;
    VTFloatRange xr, yr;
    KDSCurveList curves;
    // IDs 0, -1 and 6 lie outside the file's items 1..5; every query refuses them with 1004, and
    // no VornExecute appears in the log, so the check comes before any library call.
    for (int item : {0, -1, 6}) {
        VornTestClearCallLog();
        project.ClearError();
        EXPECT_FALSE(project.GetPlotItemName(a, item)) << item;
        EXPECT_FALSE(project.GetHistoryPlotData(item, 1, 1, 1, a, x, 1, 1, 1, 1, b, y)) << item;
        EXPECT_FALSE(project.GetHistoryPlotData(1, 1, 1, 1, a, x, item, 1, 1, 1, b, y)) << item;
        EXPECT_FALSE(project.GetDynamicPlotData(item, a, x, b, y, false)) << item;
        EXPECT_FALSE(project.GetPlotData(curves, 1, 4, item, 1, 3, 0, 2, 0)) << item;
        EXPECT_FALSE(project.GetPlotRanges(xr, yr, 1, 4, item, 3, 0, 2, 2)) << item;
        EXPECT_FALSE(project.GetVerificationPlotAxisTitles(a, b, item, 1, 3, 2)) << item;
        EXPECT_EQ(project.GetErrorCode(), 1004) << item;
        EXPECT_EQ(Log().find("VornExecute"), std::string::npos) << item;
    }
    // Ten parameters do not fit the nine slots of an item's description.
    SetPlotItems({{1, 0}, {11, 10, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}}, 12);
    project.ClearError();
    EXPECT_FALSE(project.GetHistoryPlotData(1, 1, 1, 1, a, x, 2, 1, 1, 1, b, y));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    EXPECT_NE(Message(project).find("10 parameters"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

TEST_F(KDSProjectQueriesTest, HeadingAndVerificationTexts) {
    Open(kTwoElements);
    // "old" is replaced, not appended to; the heading's two lines are joined by a line feed.
    VTString text("old");
    ASSERT_TRUE(project.GetAnalysisHeading(text)) << Message(project);
    EXPECT_STREQ(text.GetStr(), "Two elements\nsecond heading line");
    ASSERT_TRUE(project.GetElementVerificationInfo(text, 20)) << Message(project);
    EXPECT_EQ(std::string(text.GetStr()).find("Beam 20"), 0u);
    project.ClearError();
    // An unknown node is refused with the library's error 1001.
    EXPECT_FALSE(project.GetNodeVerificationInfo(text, 999));
    EXPECT_EQ(project.GetErrorCode(), 1001);

    VTStringArray names;
    VTIntArray ids, codes;
    // The ID and code arrays are optional; null pointers are accepted.
    ASSERT_TRUE(project.GetVerificationInfoItems(names, &ids, &codes));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Check node"}));
    EXPECT_EQ(Ints(ids), (std::vector<int>{1}));
    EXPECT_EQ(Ints(codes), (std::vector<int>{21}));
    ASSERT_TRUE(project.GetVerificationInfoItems(names, nullptr, nullptr));

    // Entry 1 is a node entry (code 21) with a node and a degree of freedom.
    ASSERT_TRUE(project.GetVerificationTextInfo(text, 1, 2, 10, 1, 3, 2, 0)) << Message(project);
    EXPECT_EQ(std::string(text.GetStr()).find("Node 3 dof 2 at step 2"), 0u) << text.GetStr();
    // A degree of freedom of -1 is not given (as the verification dialog
    // sends it): the text covers all; 0 and a node of -1 are refused.
    ASSERT_TRUE(project.GetVerificationTextInfo(text, 1, 2, 10, 1, 3, -1, 0)) << Message(project);
    EXPECT_EQ(std::string(text.GetStr()).find("Node 3 dof all at step 2"), 0u) << text.GetStr();
    EXPECT_FALSE(project.GetVerificationTextInfo(text, 1, 2, 10, 1, 3, 0, 0));
    EXPECT_FALSE(project.GetVerificationTextInfo(text, 1, 2, 10, 1, -1, -1, 0));

    // The file has a single verification entry, so entries 0 and 2 are refused with 1004.
    for (int entry : {0, 2}) {
        project.ClearError();
        EXPECT_FALSE(project.GetVerificationTextInfo(text, entry, 1, 10, 1, 3, 2, 0)) << entry;
        EXPECT_EQ(project.GetErrorCode(), 1004) << entry;
    }
    // Nine parameters are refused with their count.
    delete[] project.m_verifyItems;
    // One row of width 11: code 21 followed by a parameter count of 9, which is refused before any
    // library call.
    project.m_verifyItemWidth = 11;
    project.m_verifyItems = new int[11]{21, 9, 1, 2, 3, 4, 1, 2, 3, 4, 1};
    project.ClearError();
    VornTestClearCallLog();
    EXPECT_FALSE(project.GetVerificationTextInfo(text, 1, 1, 10, 1, 3, 2, 0));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    EXPECT_EQ(Message(project), "Illegal number of parameters for general verification info: 9");
    EXPECT_EQ(Log().find("VornExecute"), std::string::npos);

    // No heading: an empty text and true.
    KDSProject plain;
    // The work-set model has no heading, so the text becomes empty and the call still succeeds.
    ASSERT_TRUE(plain.OpenRaf(kWorkSetModel.c_str(), nullptr));
    text = "old";
    ASSERT_TRUE(plain.GetAnalysisHeading(text)) << Message(plain);
    EXPECT_STREQ(text.GetStr(), "");
}

// ---------------------------------------------------------------------------
// Master items
// ---------------------------------------------------------------------------

TEST_F(KDSProjectQueriesTest, MasterNodesFromTheFile) {
    Open(kTwoElements);
    VTVectorArray vectors;
    VTFloatArray offsets;
    // Five node positions, the last at (2, 1), with an offset of 0.5 in entry 0; the displacements
    // at step 2 come from the file.
    ASSERT_TRUE(project.GetMasterNodePositions(vectors, offsets));
    ASSERT_EQ(vectors.GetNumItems(), 5);
    EXPECT_EQ(vectors[4].x, 2.0f);
    EXPECT_EQ(vectors[4].y, 1.0f);
    EXPECT_EQ(offsets[0], 0.5f);
    ASSERT_TRUE(project.GetMasterNodeDispl(2, vectors)) << Message(project);
    ASSERT_EQ(vectors.GetNumItems(), 5);
    EXPECT_FLOAT_EQ(vectors[2].x, 0.2f);
    EXPECT_FLOAT_EQ(vectors[2].y, 0.4f);
    ASSERT_TRUE(project.GetMasterElementDispl(2, vectors)) << Message(project);
    ASSERT_EQ(vectors.GetNumItems(), 2);
    EXPECT_FALSE(vectors[1].IsUndefined());
}

TEST_F(KDSProjectQueriesTest, MasterElementsOutsideTheFiltersStayUndefined) {
    Open(kWorkSetModel);
    // Element index 2 has label flag 0; index 4 gets code 0 here.
    project.m_elementCodes[4] = 0;
    VTVectorArray vectors;
    VTFloatArray offsets;
    ASSERT_TRUE(project.GetMasterElementPositions(vectors, offsets));
    ASSERT_EQ(vectors.GetNumItems(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(vectors[i].IsUndefined(), i == 2 || i == 4) << i;
    EXPECT_FLOAT_EQ(vectors[0].x, 0.5f);  // the centroid of element 101

    // Eight included elements take three values each, in order.
    std::vector<double> delivered;
    // Eight included elements take three values each in index order; index 3 is the third included
    // one and gets values 6..8, index 5 the fourth (9..11), and index 9 the last (21..23).
    for (int v = 0; v < 24; ++v) delivered.push_back(v);
    Deliver(119, 2, delivered);
    ASSERT_TRUE(project.GetMasterElementDispl(1, vectors)) << Message(project);
    ASSERT_EQ(vectors.GetNumItems(), 10);
    EXPECT_TRUE(vectors[2].IsUndefined());
    EXPECT_TRUE(vectors[4].IsUndefined());
    EXPECT_EQ(vectors[3].x, 6.0f);
    EXPECT_EQ(vectors[5].x, 9.0f);
    EXPECT_EQ(vectors[9].z, 23.0f);

    // A short delivery is refused before anything is taken.
    delivered.pop_back();
    // 23 values cannot fill eight triples; the call fails with 1007, and afterwards every entry
    // reads undefined.
    Deliver(119, 2, delivered);
    project.ClearError();
    EXPECT_FALSE(project.GetMasterElementDispl(1, vectors));
    EXPECT_EQ(project.GetErrorCode(), 1007);
    EXPECT_EQ(Message(project), "Expected type 2, got 2; expected size 24, got 23");
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(vectors[i].IsUndefined()) << i;
}

// ---------------------------------------------------------------------------
// Load cases, part attributes, writing the model
// ---------------------------------------------------------------------------

TEST_F(KDSProjectQueriesTest, LoadCasesAndPartAttributes) {
    Open(kWorkSetModel);
    EXPECT_EQ(project.GetLoadCaseCount(), 2);
    VTIntArray ids;
    // The 99 added beforehand is gone after the call, so the result replaces the array's contents.
    ids.Add(99);
    ASSERT_TRUE(project.GetLoadCaseIds(ids));
    EXPECT_EQ(Ints(ids), (std::vector<int>{7, 8}));
    VTStringArray names;
    ASSERT_TRUE(project.GetLoadCaseNames(names));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Dead load", "Live load"}));

    KDSPartAttributes attributes;
    ASSERT_TRUE(project.GetPartAttributes(1, attributes));
    // Colour channels are scaled from 0..255 to 0..1; part -1 and part 2 are refused.
    EXPECT_NEAR(attributes.m_red, 100 / 255.0f, 1e-6);
    EXPECT_FALSE(project.GetPartAttributes(-1, attributes));
    EXPECT_FALSE(project.GetPartAttributes(2, attributes));

    KDSProject closed;
    EXPECT_EQ(closed.GetLoadCaseCount(), 0);
    // A project with no document fails every query and leaves the arrays unchanged: ids still
    // holds 7, 8 and 5.
    ids.Add(5);
    EXPECT_FALSE(closed.GetLoadCaseIds(ids));
    EXPECT_FALSE(closed.GetLoadCaseNames(names));
    EXPECT_EQ(ids.GetNumItems(), 3);
    EXPECT_FALSE(closed.GetPartAttributes(0, attributes));
}

TEST_F(KDSProjectQueriesTest, WritingTheModelNeedsAnOpenDocument) {
    vorntest::TempDir folder;
    const std::string path = folder.Path() + "/written.fem";
    KDSProject closed;
    VornTestClearCallLog();
    // Without an open document nothing is written and no library call is logged.
    EXPECT_FALSE(closed.WriteModelToFile(path.c_str()));
    EXPECT_EQ(Log(), "");

    Open(kTwoElements);
    ASSERT_TRUE(project.WriteModelToFile(path.c_str())) << Message(project);
    std::ifstream written(path);
    EXPECT_TRUE(written.good());
    project.ClearError();
    // A path into a folder that does not exist is refused with the library's error 1001.
    EXPECT_FALSE(project.WriteModelToFile((folder.Path() + "/missing/folder/x.fem").c_str()));
    EXPECT_EQ(project.GetErrorCode(), 1001);
}

}  // namespace
