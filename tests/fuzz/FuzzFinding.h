// The end of one run of a fuzz target: a finding (a wrong answer, not a
// sanitizer report) is printed and ends the run, so that libFuzzer keeps the
// input as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornfuzz {

inline int EndRun(const std::string& finding)
{
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}

}  // namespace vornfuzz
