// libFuzzer target: a VTFx database folder in memory (see VtfxDatabaseRoad.h).
// A finding other than a sanitizer report is printed and ends the run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VtfxDatabaseRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string finding = vornfuzz::RunVtfxDatabase(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
