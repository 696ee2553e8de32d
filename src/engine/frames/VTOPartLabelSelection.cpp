/*
 * Splits a frame's label limits among its parts and picks each part's labelled items. All in-view
 * candidates are taken when they fit the draw budget, the nearest ones when there are few enough
 * to sort, and otherwise an evenly spaced thinning of the tested list. Picks are gathered in a
 * local array and appended to the output only after every pick is made.
 */
#include "VTOPartLabelSelection.h"

#include <algorithm>
#include <vector>

int VTPartLabelBudget(int iLimit, long long iPartItems, long long iFrameItems) {
    if (iFrameItems <= 0 || iPartItems <= 0 || iLimit <= 0) return 0;
    // Example: limit 100, a part of 30 items in a frame of 120 gives 3000 / 120 = 25; a part of 1
    // item gives 0.83, truncated to 0.
    return (int)((double)iLimit * (double)iPartItems / (double)iFrameItems);
}

bool VTSelectLabelItems(const VTIntArray& tested, const VTUbyteArray& inView, const float* squaredDistances,
                        int iDrawBudget, int iSortBudget, VTIntArray* pOut, const int* groups) {
    if (!pOut) return false;
    const int numTested = std::min(tested.GetNumItems(), inView.GetNumItems());
    int n = 0;
    for (int i = 0; i < numTested; i++) n += inView[i] ? 1 : 0;
    if (n == 0 || iDrawBudget <= 0) return true;

    VTIntArray chosen;
    if (n <= iDrawBudget) {
        for (int i = 0; i < numTested; i++)
            if (inView[i] && !chosen.Add(tested[i])) return false;
    } else if (n > iSortBudget || !squaredDistances) {
        // Example: 10 tested items and a draw budget of 3 give k = 4, so indices 0, 4 and 8 are
        // taken, which is three picks.
        const int k = std::max(1, numTested / iDrawBudget + 1);
        if (groups) {
            for (int i = 0; i < numTested; i++)
                if (groups[i] >= 0 && groups[i] % k == 0 && !chosen.Add(tested[i])) return false;
        } else {
            for (int i = 0; i < numTested; i += k)
                if (!chosen.Add(tested[i])) return false;
        }
    } else {
        std::vector<int> order;
        try {
            order.reserve((size_t)n);
        } catch (...) {
            return false;
        }
        for (int i = 0; i < numTested; i++)
            if (inView[i]) order.push_back(i);
        // The sort is stable, so candidates at equal distance keep their tested order. Because
        // order holds n > iDrawBudget indices, the first iDrawBudget reads stay in range.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return squaredDistances[a] < squaredDistances[b]; });
        for (int i = 0; i < iDrawBudget; i++)
            if (!chosen.Add(tested[order[(size_t)i]])) return false;
    }
    for (int i = 0; i < chosen.GetNumItems(); i++)
        if (!pOut->Add(chosen[i])) return false;
    return true;
}
