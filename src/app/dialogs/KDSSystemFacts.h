// The facts of the machine that the system details dialog shows: physical
// memory, operating system and processor. The one installed answers; tests
// install their own with fixed values.
#pragma once

#include <cstdint>

#include "VTOString.h"

class KDSSystemFacts {
public:
    virtual ~KDSSystemFacts() {}
    // Total physical memory in bytes; 0 when unknown.
    virtual uint64_t GetPhysicalMemory();
    // The operating system's description; empty when unknown.
    virtual VTString GetOSVersionString();
    // Vendor, name and identifier of the processor (a value not told stays
    // empty); false when nothing could be read.
    virtual bool GetProcessorInfo(VTString* vendor, VTString* name, VTString* identifier);
};

// The provider in use: the installed one, else the system's. Never null.
KDSSystemFacts* KDSGetSystemFacts();
// Installs a provider (not owned); null goes back to the system's.
void KDSSetSystemFacts(KDSSystemFacts* facts);
