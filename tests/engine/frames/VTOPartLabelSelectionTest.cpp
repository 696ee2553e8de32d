#include <gtest/gtest.h>

#include <vector>

#include "VTOPartLabelSelection.h"

namespace {

struct Items {
    VTIntArray tested;
    VTUbyteArray inView;
    std::vector<float> distances;

    // Items first .. first + n - 1; the in-view test and distance per item.
    Items(int first, int n, bool (*view)(int) = nullptr, float (*distance)(int) = nullptr) {
        for (int i = 0; i < n; i++) {
            tested.Add(first + i);
            inView.Add(view ? view(i) : 1);
            distances.push_back(distance ? distance(i) : float(i));
        }
    }
    std::vector<int> Select(int draw, int sort) const {
        VTIntArray out;
        EXPECT_TRUE(VTSelectLabelItems(tested, inView, distances.data(), draw, sort, &out));
        std::vector<int> r;
        for (int i = 0; i < out.GetNumItems(); i++) r.push_back(out[i]);
        return r;
    }
};

}  // namespace

TEST(VTPartLabelSelection, BudgetIsThePartsShareOfTheFrame) {
    // Parts of 10 and 990 nodes share the default limits 233 and 1000.
    EXPECT_EQ(VTPartLabelBudget(233, 10, 1000), 2);
    EXPECT_EQ(VTPartLabelBudget(233, 990, 1000), 230);
    EXPECT_EQ(VTPartLabelBudget(1000, 10, 1000), 10);
    // A frame without items or parts gives no budget (never a division by 0).
    EXPECT_EQ(VTPartLabelBudget(233, 0, 0), 0);
    EXPECT_EQ(VTPartLabelBudget(233, 10, 0), 0);
    EXPECT_EQ(VTPartLabelBudget(0, 10, 10), 0);
    // Per-element values divide the limits by the number of parts.
    EXPECT_EQ(VTPartLabelBudget(233, 1, 3), 77);
    // Large models do not overflow.
    EXPECT_EQ(VTPartLabelBudget(233, 2000000000LL, 4000000000LL), 116);
}

TEST(VTPartLabelSelection, SelectionRuleByCandidateCount) {
    // Two labels for the small part: the two nearest of its ten nodes.
    Items small(0, 10, nullptr, [](int i) { return float(10 - i); });
    EXPECT_EQ(small.Select(2, 10), (std::vector<int>{9, 8}));
    // Not more candidates than the draw budget: all, in view only.
    Items some(100, 6, [](int i) { return i % 2 == 0; });
    EXPECT_EQ(some.Select(5, 10), (std::vector<int>{100, 102, 104}));
    // No candidates or no budget: nothing.
    Items none(0, 5, [](int) { return false; });
    EXPECT_TRUE(none.Select(5, 10).empty());
    EXPECT_TRUE(some.Select(0, 10).empty());
    EXPECT_TRUE(some.Select(-3, 10).empty());
    Items empty(0, 0);
    EXPECT_TRUE(empty.Select(233, 1000).empty());
}

TEST(VTPartLabelSelection, ManyCandidatesAreThinnedEvenlyWithoutViewTest) {
    // 990 nodes, every third out of view; 660 candidates exceed the sort
    // share 300: every k-th tested node, k = 990 / 230 + 1 = 5.
    Items big(0, 990, [](int i) { return i % 3 != 0; });
    std::vector<int> chosen = big.Select(230, 300);
    ASSERT_EQ(chosen.size(), 198u);
    for (size_t i = 0; i < chosen.size(); i++) EXPECT_EQ(chosen[i], int(i) * 5);
    int outside = 0;
    for (int c : chosen) outside += c % 3 == 0;
    EXPECT_GT(outside, 0);  // labels may stand outside the view
    // Between the budgets: the nearest candidates, sorted by distance.
    Items mid(0, 50, nullptr, [](int i) { return float((i * 37) % 50); });
    std::vector<int> nearest = mid.Select(3, 100);
    ASSERT_EQ(nearest.size(), 3u);
    EXPECT_EQ(nearest[0], 0);
    EXPECT_EQ((nearest[1] * 37) % 50, 1);
    EXPECT_EQ((nearest[2] * 37) % 50, 2);
}

TEST(VTPartLabelSelection, ThinningByGroupTakesWholeGroups) {
    // 30 items in groups of three (an element's values): 30 candidates exceed
    // the sort budget 12, k = 30 / 10 + 1 = 4, so groups 0, 4 and 8 whole.
    Items items(0, 30);
    std::vector<int> groups;
    for (int i = 0; i < 30; i++) groups.push_back(i / 3);
    VTIntArray out;
    ASSERT_TRUE(VTSelectLabelItems(items.tested, items.inView, items.distances.data(), 10, 12, &out, groups.data()));
    std::vector<int> chosen;
    for (int i = 0; i < out.GetNumItems(); i++) chosen.push_back(out[i]);
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 12, 13, 14, 24, 25, 26}));
    // Below the sort budget groups play no part: the nearest candidates.
    out.Free();
    ASSERT_TRUE(VTSelectLabelItems(items.tested, items.inView, items.distances.data(), 4, 40, &out, groups.data()));
    EXPECT_EQ(out.GetNumItems(), 4);
}
