// libFuzzer target: a VTFx archive in memory (see VtfxArchiveRoad.h). A
// finding other than a sanitizer report is printed and ends the run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "VtfxArchiveRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string finding = vornfuzz::RunVtfxArchive(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
