// Helpers shared by the foundation tests.
#pragma once

#include <string>

#include "VTOAlloc.h"
#include "VTOString.h"

namespace foundationtest {

// The text of a string up to its first terminator.
inline std::string S(const VTString& s) { return s.GetStr(); }

// Makes sure an injected allocation failure never leaks into the next test.
struct AllocFailureGuard {
    ~AllocFailureGuard() { VTTestSetAllocFailures(0); }
};

}  // namespace foundationtest
