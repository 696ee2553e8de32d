// The data the companion library prepares for each query code of an open
// model: result values and ranges per surface vertex, displacements, mode
// shapes, eigenperiods, heading, master-item displacements, verification
// texts, plot curves and plot ranges.
#pragma once

#include <string>
#include <vector>

#include "CompanionModel.h"

namespace companion {

// Prepared data: type 2 (reals), 3 (characters) or 23 (reals and characters).
struct CompanionData {
    int type = 0;
    std::vector<double> reals;
    std::string chars;
};

// Prepares the data of `code` for `step` with the given parameters (`ints`
// and `reals` may be null when their count is 0). Returns false with a
// message when the code, step, mode, item, ID or a parameter is not in the
// file; `out` is then left empty.
bool PrepareCompanionQuery(const CompanionModel& model, const CompanionModelArrays& arrays, int code, int step,
                           const int* ints, int intCount, const double* reals, int realCount,
                           CompanionData& out, std::string& error);

// Presentation format of a query code: 1 scalar, 2 vector, 3 mass vector for
// the value codes of the result menu, 0 for any other code.
int CompanionPresentationFormat(const CompanionModel& model, int code);

}  // namespace companion
