// libFuzzer target: the catalogue road (see CommandCatalogueRoad.h).
#include "FuzzFinding.h"
#include "CommandCatalogueRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vornfuzz::EndRun(vornfuzz::RunCatalogueRoad(data, size));
}
