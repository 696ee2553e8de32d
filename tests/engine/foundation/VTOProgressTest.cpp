/*
 * Checks the progress free functions against a recorder subclass. Percents and step fractions are
 * mapped into the current range. Ranges nest through push and pop pairs, where each push returns
 * the range that the pop must restore. An abort stops further reports, messages are formatted
 * printf-style, and every function accepts a null reporter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "VTOProgress.h"

namespace {

// Records what the engine reports.
class RecordingProgress : public VTProgress {
public:
    // Each override only records, so a test reads back exactly what the free functions forwarded
    // to the reporter.
    void SetProgress(int percent) override { reported.push_back(percent); }
    bool IsAborted() override { return aborted; }
    void ShowMessage(const VTString& text) override { messages.push_back(text.GetStr()); }

    std::vector<int> reported;
    std::vector<std::string> messages;
    // A test sets this to make IsAborted answer true.
    bool aborted = false;
};

}  // namespace

TEST(VTProgress, InitialRangePassesPercentsThrough) {
    RecordingProgress p;
    EXPECT_STREQ(p.GetClassTag(), "VTProgress");
    EXPECT_EQ(p.GetRange(), VTIntRange(0, 100));
    VTProgressSetPercent(&p, 37);
    EXPECT_EQ(p.reported, (std::vector<int>{37}));

    // Each row is step, count and the expected percent. 3 of 4 gives 3*100/4 = 75, 1 of 3
    // truncates to 33, a zero count gives 100, a negative step gives 100 and step 0 gives 0.
    struct {
        int step, count, percent;
    } steps[] = {{3, 4, 75}, {1, 0, 100}, {1, 3, 33}, {-1, 5, 100}, {0, 5, 0},
                 // step * 100 beyond 32 bits
                 {30000000, 40000000, 75}, {INT_MAX, INT_MAX, 100}};
    // The range is still 0..100 here, so each report is the step percent unmapped. 30000000*100 is
    // 3e9, past INT_MAX, yet the result must be exactly 75.
    for (const auto& s : steps) {
        p.reported.clear();
        VTProgressSetStep(&p, s.step, s.count);
        EXPECT_EQ(p.reported, (std::vector<int>{s.percent})) << s.step << "/" << s.count;
    }
}

TEST(VTProgress, RangesNest) {
    RecordingProgress p;
    // Each push returns the range in effect before it, and passing that back to the matching pop
    // restores it.
    const VTIntRange outer = VTProgressPushRange(&p, 20, 60);
    EXPECT_EQ(outer, VTIntRange(0, 100));
    EXPECT_EQ(p.GetRange(), VTIntRange(20, 60));
    // Nested limits are relative to the current range: 50..100 of 20..60 is 20+40*0.5 = 40 up to
    // 20+40*1.0 = 60.
    const VTIntRange saved = VTProgressPushRange(&p, 50, 100);
    EXPECT_EQ(saved, VTIntRange(20, 60));
    EXPECT_EQ(p.GetRange(), VTIntRange(40, 60));
    EXPECT_EQ(VTProgressGetDepth(&p), 2);

    // Within 40..60, 50% maps to 50, 0% to 40 and 100% to 60.
    VTProgressSetPercent(&p, 50);
    VTProgressSetPercent(&p, 0);
    VTProgressSetPercent(&p, 100);
    EXPECT_EQ(p.reported, (std::vector<int>{50, 40, 60}));

    VTProgressPopRange(&p, saved);
    EXPECT_EQ(p.GetRange(), VTIntRange(20, 60));
    VTProgressPopRange(&p, outer);
    EXPECT_EQ(p.GetRange(), VTIntRange(0, 100));
    EXPECT_EQ(VTProgressGetDepth(&p), 0);

    // Huge step counts stay defined inside a narrowed range.
    const VTIntRange wide = VTProgressPushRange(&p, 0, 50);
    p.reported.clear();
    // INT_MAX of 1 is far above 100%. Mapped into 0..50 it lands above 50, and the test requires
    // only that exactly one report is made.
    VTProgressSetStep(&p, INT_MAX, 1);
    ASSERT_EQ(p.reported.size(), 1u);
    EXPECT_GT(p.reported[0], 50);
    VTProgressPopRange(&p, wide);

    // Rounding: (10, 11) maps 50 to 11 and 49 to 10.
    VTProgressPushRange(&p, 10, 11);
    // The range is 1 wide, so 50% gives 10.5, which rounds to 11, and 49% gives 10.49, which
    // rounds to 10.
    EXPECT_EQ(p.MapPercent(50), 11);
    EXPECT_EQ(p.MapPercent(49), 10);
}

TEST(VTProgress, AbortAndMessages) {
    RecordingProgress p;
    // Without an abort, the percent is reported and false is returned.
    EXPECT_FALSE(VTProgressStepCheckAbort(&p, 10));
    EXPECT_EQ(p.reported, (std::vector<int>{10}));
    p.aborted = true;
    EXPECT_TRUE(VTProgressIsAborted(&p));
    EXPECT_TRUE(VTProgressStepCheckAbort(&p, 20));
    EXPECT_EQ(p.reported, (std::vector<int>{10}));  // nothing reported once aborted

    // The 64-bit argument needs %lld. The text form takes its string as it stands, so "100%" is
    // not read as a format.
    VTProgressMessage(&p, "Reading %s: %d of %lld", "model", 3, 10000000000LL);
    VTProgressMessageText(&p, "100% done");
    EXPECT_EQ(p.messages, (std::vector<std::string>{"Reading model: 3 of 10000000000", "100% done"}));

    // The base class ignores everything.
    VTProgress base;
    VTProgressSetPercent(&base, 5);
    VTProgressMessage(&base, "%d", 1);
    EXPECT_FALSE(VTProgressIsAborted(&base));
}

TEST(VTProgress, FreeFunctionsAcceptNull) {
    VTProgress* none = nullptr;
    VTProgressSetPercent(none, 10);
    VTProgressSetStep(none, 1, 2);
    EXPECT_FALSE(VTProgressStepCheckAbort(none, 10));
    EXPECT_FALSE(VTProgressIsAborted(none));
    VTProgressMessage(none, "%s", "x");
    VTProgressMessageText(none, "x");
    // A null reporter still returns the default 0..100 range, so push and pop pairs work unchanged
    // and the depth stays 0.
    const VTIntRange r = VTProgressPushRange(none, 20, 30);
    EXPECT_EQ(r, VTIntRange(0, 100));
    VTProgressPopRange(none, r);
    EXPECT_EQ(VTProgressGetDepth(none), 0);
}
