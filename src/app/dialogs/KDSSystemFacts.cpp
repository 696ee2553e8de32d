/*
 * Answers each fact by forwarding to the system calls, and hands out the installed provider, if
 * any, ahead of a function-local default created on first use.
 */
#include "KDSSystemFacts.h"

#include "VTOSystem.h"

namespace {

KDSSystemFacts* g_pInstalledSystemFacts = nullptr;

}  // namespace

uint64_t KDSSystemFacts::GetPhysicalMemory() { return VTGetTotalPhysicalMemory(); }

VTString KDSSystemFacts::GetOSVersionString() { return VTGetOSName(); }

bool KDSSystemFacts::GetProcessorInfo(VTString* vendor, VTString* name, VTString* identifier) {
    return VTGetProcessorInfo(vendor, name, identifier);
}

KDSSystemFacts* KDSGetSystemFacts() {
    static KDSSystemFacts systemFacts;
    return g_pInstalledSystemFacts ? g_pInstalledSystemFacts : &systemFacts;
}

// Stores the pointer only; the caller keeps the provider alive while it is installed.
void KDSSetSystemFacts(KDSSystemFacts* facts) { g_pInstalledSystemFacts = facts; }
