// The test hooks: call log, injected failures, replaced counts and entries,
// forced units.
#include "CompanionFixture.h"

namespace companiontest {
namespace {

// Fetches the small shape's two load cases and one second-list entry into buffers of 16 and 8 name
// characters. The status starts at 99, so a call that never sets it cannot pass for success.
int GetModel2(WorkArea& area) {
    const VornTestModelShape s = SmallShape();
    int nl = s.nameLength, loads = s.loadCaseCount, second = s.secondListCount, status = 99;
    std::vector<int> loadIds(2), secondIds(1);
    std::vector<char> loadNames(16), secondNames(8);
    VornGetModel2(area.iwa(), area.rwa(), &nl, &loads, loadIds.data(), loadNames.data(), 16, &second,
                  secondIds.data(), secondNames.data(), 8, &status);
    return status;
}

TEST_F(CompanionTest, SecondCallOfGetModel2FailsAsInjectedAndTheLogShowsTheCalls) {
    WorkArea area;
    OpenAndInitiate(area);
    // The arguments are the entry, the call number to fail (2), the status it returns, and its
    // message. The log is cleared afterwards, so the calls made while opening stay out of the
    // comparison below.
    ASSERT_EQ(0, VornTestInjectFailure("VornGetModel2", 2, -77, "Load cases unreadable"));
    VornTestClearCallLog();

    EXPECT_EQ(0, GetModel2(area));
    EXPECT_EQ(-77, GetModel2(area));
    int flag = 99;
    EXPECT_EQ("Load cases unreadable", MessageOf(area.iwa(), -77, &flag));
    EXPECT_EQ(0, flag);
    // The failure is tied to the second call, so the third call succeeds again.
    EXPECT_EQ(0, GetModel2(area));  // only the second call

    // MessageOf shows up as a size call and then a message call, both with length 21, which is the
    // character count of "Load cases unreadable".
    EXPECT_EQ(std::string("VornGetModel2 loadCases=2 secondList=1 status=0\n"
                          "VornGetModel2 loadCases=2 secondList=1 injected status=-77\n"
                          "VornSizeMessage status=-77 length=21\n"
                          "VornErrorMessage status=-77 length=21 flag=0\n"
                          "VornGetModel2 loadCases=2 secondList=1 status=0\n"),
              std::string(VornTestCallLog()));
}

// Each call is refused with -1: an unknown entry, call number 0, an injected status of 0, an entry
// that cannot be injected, a null entry for a count, second argument 4 to VornTestSetData (2 is
// accepted later), and a count of 3 with no values.
TEST_F(CompanionTest, InjectionHooksRefuseUnknownEntriesAndBadValues) {
    EXPECT_EQ(-1, VornTestInjectFailure("VornGetModel5", 1, -1, "x"));
    EXPECT_EQ(-1, VornTestInjectFailure("VornGetModel2", 0, -1, "x"));
    EXPECT_EQ(-1, VornTestInjectFailure("VornGetModel2", 1, 0, "x"));
    EXPECT_EQ(-1, VornTestInjectFailure("VornSizeMessage", 1, -1, "x"));
    EXPECT_EQ(-1, VornTestInjectCount(nullptr, 1, 2, 0));
    EXPECT_EQ(-1, VornTestSetData(5, 4, nullptr, 0, nullptr, 0, 0));
    EXPECT_EQ(-1, VornTestSetData(5, 2, nullptr, 3, nullptr, 0, 0));
}

TEST_F(CompanionTest, ForcedUnitsComeBackFromTheNextOpenOnly) {
    WorkArea area(5);
    VornTestForceUnits(7);
    ASSERT_EQ(0, OpenSynthetic(area));
    VornTestModelShape shape = SmallShape();
    VornTestSetModel(&shape);
    int units = 5, needed = 0, status = 99;
    // OpenSynthetic used up the earlier force, so it is set again. It applies to the next open
    // only, and the open after that falls back to the unit rule's 1 for a small model.
    VornTestForceUnits(7);
    VornOpenRaf(area.iwa(), area.rwa(), &units, "a.raf", 5, &needed, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(7, needed);
    VornOpenRaf(area.iwa(), area.rwa(), &units, "a.raf", 5, &needed, &status);
    EXPECT_EQ(1, needed);

    VornTestForceUnits(0);  // drives the application's allocation failure
    int commandUnits = -1;
    VornCommandsSize(&commandUnits);
    EXPECT_EQ(0, commandUnits);
    // A forced value lasts for one call here as well, so the following size is 1 again.
    VornCommandsSize(&commandUnits);
    EXPECT_EQ(1, commandUnits);
}

TEST_F(CompanionTest, ReplacedCountsAndEntriesReachTheCaller) {
    WorkArea area;
    OpenAndInitiate(area);
    const double values[3] = {1.0, 2.0, 3.0};
    // This gives code 202 three double values, which VornGetFloat returns further down.
    ASSERT_EQ(0, VornTestSetData(202, 2, values, 3, nullptr, 0, 0));

    // Argument 2 of VornSizeModel is the node count.
    ASSERT_EQ(0, VornTestInjectCount("VornSizeModel", 1, 2, 0));
    int counts[18] = {0}, status = 99;
    VornSizeModel(area.iwa(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                  &counts[7], &counts[8], &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                  &counts[14], &counts[15], &counts[16], &counts[17], &status);
    EXPECT_EQ(0, status);
    // The node count, normally 4, is replaced by the injected 0. The count after it keeps its
    // reported 3.
    EXPECT_EQ(0, counts[0]);
    EXPECT_EQ(3, counts[1]);

    // The count of VornSizeData (argument 4), and entry 1 of the values of
    // VornGetFloat (argument 5); an entry outside the count is not written.
    ASSERT_EQ(0, Execute(area, 202));
    ASSERT_EQ(0, VornTestInjectCount("VornSizeData", 1, 4, 5));
    ASSERT_EQ(0, VornTestInjectArrayEntry("VornGetFloat", 1, 5, 1, 99.5));
    ASSERT_EQ(0, VornTestInjectArrayEntry("VornGetFloat", 1, 5, 3, 42.0));
    int code = 202, type = 0, count = 0;
    VornSizeData(area.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(5, count);
    // The caller passes 3 and not the injected 5, because the buffer holds three entries; the
    // Guarded wrapper catches any write past them.
    count = 3;
    Guarded<double> fetched(3);
    VornGetFloat(area.iwa(), area.rwa(), &code, &count, fetched.data(), &status);
    EXPECT_EQ(0, status);
    // Entries 0 and 2 keep the values set earlier. Only entry 1 is replaced, and entry 3 is
    // ignored because it lies outside the count of 3.
    EXPECT_EQ(1.0, fetched[0]);
    EXPECT_EQ(99.5, fetched[1]);
    EXPECT_EQ(3.0, fetched[2]);
    EXPECT_TRUE(fetched.Intact());
    const std::string log = VornTestCallLog();
    EXPECT_NE(std::string::npos, log.find("VornGetFloat code=202 count=3 replaced=5[1] outside=5 status=0\n")) << log;
}

// Each logged line takes 46 bytes, so 120000 calls would produce about 5.5 million bytes. The
// checks show the log stops between 1 MiB and 4 MiB, keeps its very first entry at offset 0, and
// ends on a whole line.
TEST_F(CompanionTest, CallLogStaysBoundedInALongSession) {
    int layout = 0, request = 1, version = 0, status = 0;
    for (int k = 0; k < 120000; ++k)
        VornGetDLLInfo(&layout, &request, &version, &status);
    const std::string log = VornTestCallLog();
    EXPECT_LE(log.size(), size_t(4u << 20));
    EXPECT_GT(log.size(), size_t(1u << 20));
    EXPECT_EQ(0u, log.find("VornGetDLLInfo request=1 version=312 status=0\n"));
    EXPECT_EQ('\n', log.back());
}

}  // namespace
}  // namespace companiontest
