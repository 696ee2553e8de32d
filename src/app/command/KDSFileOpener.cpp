/*
 * Chooses the file opener for the application: the installed one if set, else the command
 * handler's file module.
 */
#include "KDSFileOpener.h"

#include "KDSApplication.h"
#include "KDSCommandHandler.h"

namespace {
KDSFileOpener* g_pInstalledOpener = nullptr;
}

KDSFileOpener* KDSGetFileOpener() {
    if (g_pInstalledOpener) return g_pInstalledOpener;
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetFileModule() : nullptr;
}

void KDSSetFileOpener(KDSFileOpener* opener) { g_pInstalledOpener = opener; }
