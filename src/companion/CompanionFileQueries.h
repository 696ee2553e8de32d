// The data the companion library prepares for each query code of an open
// model: result values and ranges per surface vertex, displacements, mode
// shapes, eigenperiods, heading, master-item displacements, verification
// texts, plot curves and plot ranges.
#pragma once

#include <string>
#include <vector>

#include "CompanionFile.h"
#include "CompanionSession.h"

namespace vorncompanion {

// Prepared data: type 2 (reals), 3 (characters) or 23 (reals and characters).
struct CompanionData {
    int type = 0;
    std::vector<double> reals;
    std::string chars;
};

// Whether the file's data serve `code`: the fixed codes and the value and
// range codes of its result menu.
bool ServesFileQuery(const CompanionFile& file, int code);

// Prepares the data of `code` for `step` with the given integer parameters
// (`ints` may be null when the count is 0; no query takes real parameters).
// Returns kOk, or a negative status with `error` set when the code
// (kUnknownCode), the step (kUnknownStep), or a mode, item, ID or parameter
// (kUnknownParameter) is not in the file; `out` is then left empty.
// A step not read yet is read first (kFileContent with the file and line
// when its blocks are broken); the range codes read such steps for the range
// alone and keep none of them.
int PrepareFileQuery(CompanionFileData& data, int code, int step, const int* ints, int intCount,
                     CompanionData& out, std::string& error);

// Presentation format of a query code: 1 scalar, 2 vector, 3 mass vector for
// the value codes of the result menu, 0 for any other code.
int FilePresentationFormat(const CompanionFile& file, int code);

}  // namespace vorncompanion
