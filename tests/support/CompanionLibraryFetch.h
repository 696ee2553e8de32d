// Reads the whole model of an open work area through the companion library's
// public entry points, as the document does, into the library's model record,
// so that the array validator can check what a caller receives.
#pragma once

#include <string>

#include "CompanionModel.h"

namespace vorntest {

// Calls VornInitiate, VornSizeModel to VornSizeModel4 and VornGetModel to
// VornGetModel4 on the open work area. Returns "" on success, otherwise the
// failing call and the library's message.
std::string FetchCompanionModel(int* iwa, double* rwa, vorncompanion::CompanionModel& model);

// The library's message for a failed status on `iwa` ("" when none).
std::string CompanionMessage(int* iwa, int status);

}  // namespace vorntest
