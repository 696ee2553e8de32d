// libFuzzer target: the geometry road (see GeometryRoad.h).
#include "FuzzFinding.h"
#include "GeometryRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vornfuzz::EndRun(vornfuzz::RunGeometryRoad(data, size));
}
