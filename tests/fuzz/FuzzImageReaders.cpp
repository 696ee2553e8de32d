// libFuzzer target: the image readers (see ImageReadersRoad.h). The input is
// written to a scratch file of this process in the temporary folder. A
// finding other than a sanitizer report is a wrong answer: it is printed and
// ends the run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ImageReadersRoad.h"
#include "VTOObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string scratch = [] {
        const char* folder = std::getenv("TMPDIR");
        VTSetErrorLogging(false);
        return std::string(folder && *folder ? folder : "/tmp") + "/vorn-fuzz-image-" + std::to_string(getpid());
    }();
    const std::string finding = vornfuzz::RunImageReadersRoad(data, size, scratch);
    if (!finding.empty()) {
        std::fprintf(stderr, "finding: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
