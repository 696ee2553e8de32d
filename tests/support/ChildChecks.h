// Checks that must run in a process of their own (a Qt application on the
// X display, whose libraries keep buffers a leak check would report).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vorntest {

// Runs `checks` in a forked child and gives back the failures it returned,
// one a line, followed by "END" (so "END\n" when every check held); a child
// that crashed or ended before it reported gives "the checks crashed\n".
// The child writes its report into a temporary folder and leaves with
// _exit(0), without a leak check.
std::string RunChecksInChild(const std::function<std::vector<std::string>()>& checks);

}  // namespace vorntest
