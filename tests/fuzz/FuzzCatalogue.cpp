// libFuzzer target: the catalogue road (see CommandCatalogueRoad.h). A finding
// other than a sanitizer report is a wrong answer: it is printed and ends the
// run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommandCatalogueRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string finding = vornfuzz::RunCatalogueRoad(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
