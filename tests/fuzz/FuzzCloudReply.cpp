// libFuzzer target: the cloud reply road (see CloudReplyRoad.h).
#include "CloudReplyRoad.h"
#include "FuzzFinding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vornfuzz::EndRun(vornfuzz::RunCloudReplyRoad(data, size));
}
