// Checks the model arrays a companion library delivers against every
// invariant the document relies on: counts and widths, 1-based start arrays
// that end one past their lists, polygon sizes, vertex items and numbers in
// range, element codes that agree, fixed-width padded names, result and plot
// menus whose codes and digits are usable.
#pragma once

#include <string>
#include <vector>

#include "CompanionModel.h"

namespace vorntest {

// Every broken invariant as one line of text; empty when all hold.
std::vector<std::string> ValidateCompanionArrays(const vorncompanion::CompanionModel& arrays);

// The same as one text (lines joined), for test messages.
std::string CompanionArrayProblems(const vorncompanion::CompanionModel& arrays);

}  // namespace vorntest
