#include "VTOAPIInstanceOption.h"

namespace {
// A plain process-wide value: the engine runs its code on one thread.
bool g_instanceIsGlobal = true;
}  // namespace

bool VTDArireAPIInstanceIsGlobal() { return g_instanceIsGlobal; }
