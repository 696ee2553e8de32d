// Which items of a part get a label. A frame limits the labels of all its
// parts together (a draw limit and a sort limit); each part gets the share of
// both limits that its item count has in the frame, and chooses its labelled
// items from its candidates by that budget.
#pragma once

#include "VTOArray.h"

// limit x items of the part / items of the frame, in floating point and
// truncated; 0 when the frame holds no items.
int VTPartLabelBudget(int iLimit, long long iPartItems, long long iFrameItems);

// The labelled items, appended to pOut in the order chosen.
// - tested: the items that passed the pass's tests, in their stored order;
// - inView: per tested item, whether it lies inside the view frustum;
// - squaredDistances: per tested item, its squared distance to the eye
//   (only read when the candidates are sorted; may be null otherwise);
// - iDrawBudget, iSortBudget: the part's budgets.
// No candidates or a draw budget below 1: no labels. At most the draw budget
// of candidates: all of them. More candidates than the sort budget: every
// k-th tested item, k = max(1, tested / draw budget + 1), whether in view or
// not. Otherwise the draw budget of nearest candidates. False only when a
// working array cannot be allocated (nothing is appended then).
// With groups (per tested item a non-negative group, such as the element of
// an element-result value) the thinning takes every tested item of every
// k-th group (groups 0, k, 2k, ...) instead of every k-th item.
bool VTSelectLabelItems(const VTIntArray& tested, const VTUbyteArray& inView, const float* squaredDistances,
                        int iDrawBudget, int iSortBudget, VTIntArray* pOut, const int* groups = nullptr);
