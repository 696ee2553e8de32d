// The clip dialog's refresh: nothing to refresh until the dialog exists.
#include "KDSGUIServices.h"

#include "KDSStandInLog.h"

void KDSGUIServices::RefreshClipDialog(KDSGUIServices* services) {
    (void)services;
    KDSStandInLog::Record("KDSGUIServices::RefreshClipDialog");
}
