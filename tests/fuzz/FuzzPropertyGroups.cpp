// libFuzzer target: a frame set's property groups (see PropertyGroupsRoad.h).
// A finding other than a sanitizer report is a wrong answer: it is printed
// and ends the run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PropertyGroupsRoad.h"
#include "ViewGroupsRoad.h"
#include "VTOObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        VTSetErrorLogging(false);
        return true;
    }();
    (void)quiet;
    std::string finding = vornfuzz::RunPropertyGroupsRoad(data, size);
    if (finding.empty()) finding = vornfuzz::RunViewGroupsRoad(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
