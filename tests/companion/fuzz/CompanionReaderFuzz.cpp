// libFuzzer target of the result-format reader (built with -DVORN_FUZZ=ON and
// clang): bin/fuzz_companion_reader tests/companion/fixtures samples
#include "CompanionReaderFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (!formattest::RunCompanionReaderOnce(data, size)) std::abort();
    return 0;
}
