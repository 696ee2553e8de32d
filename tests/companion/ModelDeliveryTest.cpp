// Opening, the unit rule, the model counts and the model arrays: every array
// arrives within its counts, and counts that differ from the reported ones are
// refused before anything is written.
#include <memory>

#include "CompanionFixture.h"

namespace companiontest {
namespace {

// The caller arrays of VornGetModel, sized from the reported counts.
struct ModelArrays {
    // Every buffer is sized from the shape: a count times its width or name length, three
    // coordinates per position, two step numbers per step, five items per vertex, two elements per
    // polygon, and one extra entry in each start array. c copies the shape, so a test can change
    // the counts passed without resizing the buffers.
    explicit ModelArrays(const VornTestModelShape& s)
        : c(s),
          resultEntries(size_t(s.resultEntryCount) * s.resultEntryWidth),
          subResults(size_t(s.subResultCount) * s.subResultWidth),
          resultEntryNames(size_t(s.resultEntryCount) * s.nameLength),
          subResultNames(size_t(s.subResultCount) * s.nameLength),
          plotItems(size_t(s.plotItemCount) * s.plotItemWidth),
          plotItemNames(size_t(s.plotItemCount) * s.nameLength),
          verifyItems(size_t(s.verifyItemCount) * s.verifyItemWidth),
          verifyItemNames(size_t(s.verifyItemCount) * s.nameLength),
          stepNumbers(2 * size_t(s.stepCount)),
          stepValues(size_t(s.stepCount)),
          stepNames(size_t(s.stepCount) * s.nameLength),
          nodePositions(3 * size_t(s.nodeCount)),
          nodeLabelOffsets(size_t(s.nodeCount)),
          elementPositions(3 * size_t(s.elementCount)),
          elementLabelOffsets(size_t(s.elementCount)),
          partPolygons(size_t(s.polygonCount)),
          partPolygonStart(size_t(s.partCount) + 1),
          polygonVertices(size_t(s.polygonVertexCount)),
          polygonVertexStart(size_t(s.polygonCount) + 1),
          vertexPositions(3 * size_t(s.vertexCount)),
          groupMembers(size_t(s.groupMemberCount)),
          groupMemberStart(size_t(s.groupCount) + 1),
          groupNames(size_t(s.groupCount) * s.nameLength),
          vertexItems(5 * size_t(s.vertexCount)),
          polygonElements(2 * size_t(s.polygonCount)),
          elementLabelFlags(size_t(s.elementCount)),
          nodeIds(size_t(s.nodeCount)),
          elementIds(size_t(s.elementCount)),
          elementCodes(size_t(s.elementCount)) {}

    // Passes the counts in c by address and each name buffer's length as nl times its count. nl is
    // read from c, so a changed nameLength also changes those lengths. Only the group-names length
    // gets namesLengthChange added, which lets a single buffer length disagree with its count.
    int Get(WorkArea& area) {
        int status = 99;
        const int nl = c.nameLength;
        VornGetModel(area.iwa(), area.rwa(), &c.nodeCount, &c.elementCount, &c.groupCount, &c.groupMemberCount,
                     &c.partCount, &c.polygonCount, &c.vertexCount, &c.polygonVertexCount, &c.plotItemCount,
                     &c.plotItemWidth, &c.verifyItemCount, &c.verifyItemWidth, &c.resultEntryCount,
                     &c.resultEntryWidth, &c.subResultCount, &c.subResultWidth, &c.nameLength, &c.stepCount,
                     resultEntries.data(), subResults.data(), resultEntryNames.data(), nl * c.resultEntryCount,
                     subResultNames.data(), nl * c.subResultCount, plotItems.data(), plotItemNames.data(),
                     nl * c.plotItemCount, verifyItems.data(), verifyItemNames.data(), nl * c.verifyItemCount,
                     stepNumbers.data(), stepValues.data(), stepNames.data(), nl * c.stepCount, nodePositions.data(),
                     nodeLabelOffsets.data(), elementPositions.data(), elementLabelOffsets.data(),
                     partPolygons.data(), partPolygonStart.data(), polygonVertices.data(), polygonVertexStart.data(),
                     vertexPositions.data(), groupMembers.data(), groupMemberStart.data(), groupNames.data(),
                     nl * c.groupCount + namesLengthChange, vertexItems.data(), polygonElements.data(),
                     elementLabelFlags.data(), nodeIds.data(), elementIds.data(), elementCodes.data(), &status);
        return status;
    }

    // True only when the guards of every one of the twenty-nine buffers are intact.
    bool AllIntact() const {
        return resultEntries.Intact() && subResults.Intact() && resultEntryNames.Intact() && subResultNames.Intact() &&
               plotItems.Intact() && plotItemNames.Intact() && verifyItems.Intact() && verifyItemNames.Intact() &&
               stepNumbers.Intact() && stepValues.Intact() && stepNames.Intact() && nodePositions.Intact() &&
               nodeLabelOffsets.Intact() && elementPositions.Intact() && elementLabelOffsets.Intact() &&
               partPolygons.Intact() && partPolygonStart.Intact() && polygonVertices.Intact() &&
               polygonVertexStart.Intact() && vertexPositions.Intact() && groupMembers.Intact() &&
               groupMemberStart.Intact() && groupNames.Intact() && vertexItems.Intact() && polygonElements.Intact() &&
               elementLabelFlags.Intact() && nodeIds.Intact() && elementIds.Intact() && elementCodes.Intact();
    }
    // Checks Untouched on five buffers only: the first and last arrays, plus one each of the
    // double and char arrays.
    bool AllUntouched() const {
        return resultEntries.Untouched() && nodePositions.Untouched() && groupNames.Untouched() &&
               elementCodes.Untouched() && stepValues.Untouched();
    }

    VornTestModelShape c;  // the counts passed
    int namesLengthChange = 0;  // added to the group-names buffer length passed
    // The buffers are listed in the order of VornGetModel's array arguments.
    Guarded<int> resultEntries, subResults;
    Guarded<char> resultEntryNames, subResultNames;
    Guarded<int> plotItems;
    Guarded<char> plotItemNames;
    Guarded<int> verifyItems;
    Guarded<char> verifyItemNames;
    Guarded<int> stepNumbers;
    Guarded<double> stepValues;
    Guarded<char> stepNames;
    Guarded<double> nodePositions, nodeLabelOffsets, elementPositions, elementLabelOffsets;
    Guarded<int> partPolygons, partPolygonStart, polygonVertices, polygonVertexStart;
    Guarded<double> vertexPositions;
    Guarded<int> groupMembers, groupMemberStart;
    Guarded<char> groupNames;
    Guarded<int> vertexItems, polygonElements, elementLabelFlags, nodeIds, elementIds, elementCodes;
};

TEST_F(CompanionTest, LibraryInfoReportsVersionAndRefusesOtherRequests) {
    int layout = 0, request = 1, version = 0, status = 99;
    VornGetDLLInfo(&layout, &request, &version, &status);
    EXPECT_EQ(0, status);
    // The real version is at least 310. Layout 1 is reported, and the request comes back
    // unchanged.
    EXPECT_GE(version, 310);
    EXPECT_EQ(1, layout);
    EXPECT_EQ(1, request);

    request = 2;
    // An unknown request sets a negative status and clears the version. Its message can be read
    // with no work area.
    VornGetDLLInfo(&layout, &request, &version, &status);
    EXPECT_LT(status, 0);
    EXPECT_EQ(0, version);
    EXPECT_NE(std::string::npos, MessageOf(nullptr, status).find("Unknown information request 2"));

    // A forced version is reported as given, even below 310.
    VornTestForceVersion(309);
    request = 1;
    VornGetDLLInfo(&layout, &request, &version, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(309, version);
}

TEST_F(CompanionTest, OpenReportsUnitsAndModelCountsInOrder) {
    WorkArea area(5);
    VornTestModelShape shape = SmallShape();
    VornTestSetModel(&shape);
    int units = 5, needed = 0, status = 99;
    const char path[] = "model.raf";
    VornOpenRaf(area.iwa(), area.rwa(), &units, path, 9, &needed, &status);
    ASSERT_EQ(0, status);
    EXPECT_EQ(1, needed);  // a small model fits one unit

    // The size calls need VornInitiate first.
    int counts[18] = {0};
    VornSizeModel(area.iwa(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                  &counts[7], &counts[8], &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                  &counts[14], &counts[15], &counts[16], &counts[17], &status);
    // Calling a size function before VornInitiate returns -34, and the message names VornInitiate.
    EXPECT_EQ(-34, status);
    EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find("VornInitiate"));

    VornInitiate(area.iwa(), area.rwa(), &status);
    ASSERT_EQ(0, status);
    VornSizeModel(area.iwa(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                  &counts[7], &counts[8], &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                  &counts[14], &counts[15], &counts[16], &counts[17], &status);
    ASSERT_EQ(0, status);
    // These are the small shape's eighteen counts in VornSizeModel's argument order. The first
    // one, 4, is the node count.
    const int expected[18] = {4, 3, 2, 3, 2, 3, 6, 8, 2, 4, 1, 3, 2, 7, 3, 1, 2, 8};
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(expected[k], counts[k]) << "count " << k;

    int a = 0, b = 0, c = 0;
    VornSizeModel2(area.iwa(), &a, &b, &status);
    EXPECT_EQ(0, status);
    // These load-case and second-list counts match the 2 and 1 that VornGetModel2 is given
    // elsewhere.
    EXPECT_EQ(2, a);
    EXPECT_EQ(1, b);
    VornSizeModel3(area.iwa(), &a, &b, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(7, a);
    EXPECT_EQ(2, b);
    VornSizeModel4(area.iwa(), &a, &b, &c, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, b);
    EXPECT_EQ(2, c);
    int format = 0;
    VornWhatModelFormat(area.iwa(), &format, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(3, format);
}

TEST_F(CompanionTest, UnitRuleGrowsWithTheModel) {
    WorkArea area;
    VornTestModelShape shape = SmallShape();
    shape.nodeCount = 800000;  // 4 doubles and 2 ints per node: 8 million words
    VornTestSetModel(&shape);
    // A double counts as two words, so 800000 nodes take 800000 × (4×2 + 2) = 8,000,000 words.
    // That is two full blocks of 4 million, plus the base unit, giving 3. The open still returns 0
    // with only one unit available.
    int units = 1, needed = 0, status = 99;
    VornOpenRaf(area.iwa(), area.rwa(), &units, "m", 1, &needed, &status);
    ASSERT_EQ(0, status);
    EXPECT_EQ(3, needed);  // one unit, and one per full 4 million words
}

TEST_F(CompanionTest, ModelArraysArriveWithinTheirCounts) {
    WorkArea area;
    OpenAndInitiate(area);
    ModelArrays arrays(SmallShape());
    ASSERT_EQ(0, arrays.Get(area));
    EXPECT_TRUE(arrays.AllIntact());
    // The synthetic pattern: int entry k at argument a is a * 1000000 + k,
    // double entry a * 1000 + k / 2, name j "N<a>.<j>" padded.
    EXPECT_EQ(21000000, arrays.resultEntries[0]);
    EXPECT_EQ(21000013, arrays.resultEntries[13]);
    EXPECT_EQ(55000002, arrays.elementCodes[2]);
    EXPECT_DOUBLE_EQ(37005.5, arrays.nodePositions[11]);
    EXPECT_EQ(std::string("N48.1   "), std::string(arrays.groupNames.data() + 8, 8));
    EXPECT_EQ(std::string("N35.0   N35.1   "), std::string(arrays.stepNames.data(), 16));

    // VornGetModel2, 3 and 4.
    const VornTestModelShape s = SmallShape();
    // The same pattern applies here. loadIds is argument 5, so entry 1 is 5000001, and secondNames
    // is argument 10.
    Guarded<int> loadIds(2), secondIds(1);
    Guarded<char> loadNames(16), secondNames(8);
    int nl = s.nameLength, loads = 2, second = 1, status = 99;
    VornGetModel2(area.iwa(), area.rwa(), &nl, &loads, loadIds.data(), loadNames.data(), 16, &second,
                  secondIds.data(), secondNames.data(), 8, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(5000001, loadIds[1]);
    EXPECT_EQ(std::string("N10.0   "), std::string(secondNames.data(), 8));
    EXPECT_TRUE(loadIds.Intact() && secondIds.Intact() && loadNames.Intact() && secondNames.Intact());

    Guarded<char> partNames(16);
    Guarded<int> rows(14), nodeExtras(4), extras(2), elementExtras(4);
    // rows is argument 6 and elementExtras argument 9, giving 6000013 at entry 13 and 9000003 at
    // entry 3.
    VornGetModel3(area.iwa(), area.rwa(), &nl, partNames.data(), 16, rows.data(), nodeExtras.data(), extras.data(),
                  elementExtras.data(), &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(6000013, rows[13]);
    EXPECT_EQ(9000003, elementExtras[3]);
    EXPECT_TRUE(partNames.Intact() && rows.Intact() && nodeExtras.Intact() && extras.Intact() &&
                elementExtras.Intact());

    Guarded<int> members(3), ids(2), starts(3), conditions(14);
    Guarded<char> setNames(16);
    int sets = 2, memberCount = 3, values = 14;
    // starts is argument 8 and conditions argument 11.
    VornGetModel4(area.iwa(), area.rwa(), &sets, &memberCount, &values, members.data(), ids.data(), starts.data(),
                  setNames.data(), 16, conditions.data(), &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(11000013, conditions[13]);
    EXPECT_EQ(8000002, starts[2]);
    EXPECT_TRUE(members.Intact() && ids.Intact() && starts.Intact() && conditions.Intact() && setNames.Intact());
}

TEST_F(CompanionTest, ModelWithoutOptionalArraysTakesNullPointersForThem) {
    // The application allocates an array only when its length is positive.
    VornTestModelShape shape = SmallShape();
    shape.plotItemCount = 0;
    shape.verifyItemCount = 0;
    shape.loadCaseCount = 0;
    shape.secondListCount = 0;
    shape.nodeSetCount = 0;
    shape.nodeSetMemberCount = 0;
    shape.boundaryConditionCount = 0;
    WorkArea area;
    OpenAndInitiate(area, shape);
    int nl = shape.nameLength, zero = 0, status = 99;
    // With every count at zero, null pointers and zero name lengths are accepted.
    VornGetModel2(area.iwa(), area.rwa(), &nl, &zero, nullptr, nullptr, 0, &zero, nullptr, nullptr, 0, &status);
    EXPECT_EQ(0, status);
    VornGetModel4(area.iwa(), area.rwa(), &zero, &zero, &zero, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                  &status);
    EXPECT_EQ(-1, status);  // the start array has one entry even without node sets
    Guarded<int> starts(1);
    // A one-entry start array is enough, and the call does not write past it.
    VornGetModel4(area.iwa(), area.rwa(), &zero, &zero, &zero, nullptr, nullptr, starts.data(), nullptr, 0, nullptr,
                  &status);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(starts.Intact());
}

// Counts and buffer lengths that differ from the reported ones are refused
// before any array is written.
TEST_F(CompanionTest, ModelFetchRefusesCountsThatDifferFromTheReportedOnes) {
    // Each row names a case, changes the arguments, and gives the expected status and part of the
    // expected message.
    struct Row {
        const char* what;
        void (*change)(ModelArrays&);
        int status;
        const char* message;
    };
    // The reported counts include 4 nodes and 6 vertices. A group-names buffer one character short
    // returns -23, while one character long returns the same -22 as the changed counts. The name
    // length of 9 also changes every name-buffer length passed.
    const Row rows[] = {
        {"more nodes", [](ModelArrays& a) { a.c.nodeCount = 5; }, -22, "nodeCount is 5; the library reported 4"},
        {"fewer vertices", [](ModelArrays& a) { a.c.vertexCount = 5; }, -22, "vertexCount"},
        {"other name length", [](ModelArrays& a) { a.c.nameLength = 9; }, -22, "nameLength"},
        {"other steps", [](ModelArrays& a) { a.c.stepCount = 0; }, -22, "stepCount"},
        {"short names buffer", [](ModelArrays& a) { a.namesLengthChange = -1; }, -23, "groupNames"},
        {"long names buffer", [](ModelArrays& a) { a.namesLengthChange = 1; }, -22, "groupNames"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The test state is reset for each row so that nothing set by one row carries into the
        // next.
        VornTestReset();
        WorkArea area;
        OpenAndInitiate(area);
        ModelArrays arrays(SmallShape());
        row.change(arrays);
        const int status = arrays.Get(area);
        EXPECT_EQ(row.status, status);
        EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find(row.message)) << MessageOf(area.iwa(), status);
        // The buffers keep the SmallShape sizes while the counts or lengths passed differ. These
        // checks confirm the refusal comes before any of the sampled arrays is written.
        EXPECT_TRUE(arrays.AllUntouched());
    }
}

}  // namespace
}  // namespace companiontest
