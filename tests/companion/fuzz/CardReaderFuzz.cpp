// libFuzzer target of the card-file reader (built with -DVORN_FUZZ=ON and
// clang): bin/fuzz_companion_card_reader CORPUS_DIR
#include <cstdlib>

#include "CardReaderFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (!formattest::RunCardReaderOnce(data, size)) std::abort();
    return 0;
}
