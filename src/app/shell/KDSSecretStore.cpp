/*
 * Returns the store installed through KDSSetSecretStore, or else a single keychain store that is
 * created on first use and kept for the rest of the run.
 */
#include "KDSSecretStore.h"

#include "KDSKeychainSecretStore.h"

namespace {
KDSSecretStore* g_pInstalledStore = nullptr;
}

KDSSecretStore* KDSGetSecretStore() {
    if (g_pInstalledStore) return g_pInstalledStore;
    static KDSKeychainSecretStore desktopStore("Vorn3");
    return &desktopStore;
}

void KDSSetSecretStore(KDSSecretStore* store) { g_pInstalledStore = store; }
