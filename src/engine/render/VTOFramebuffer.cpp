#include "VTOFramebuffer.h"

namespace {
int g_uniqueIDCounter = 0;
}

int VTGetNextUniqueID() {
    // Wraps through unsigned arithmetic; stamps are compared for equality
    // and ordering of recent changes only.
    g_uniqueIDCounter = static_cast<int>(static_cast<unsigned int>(g_uniqueIDCounter) + 1u);
    return g_uniqueIDCounter;
}
