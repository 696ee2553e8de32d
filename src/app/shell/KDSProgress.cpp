/*
 * Sends engine progress texts to a status bar that may already be gone, and clears its message on
 * destruction.
 */
#include "KDSProgress.h"

KDSProgress::KDSProgress(QStatusBar* statusBar) : m_pStatusBar(statusBar) { SetClassTag("KDSProgress"); }

KDSProgress::~KDSProgress() {
    if (m_pStatusBar) m_pStatusBar->clearMessage();
}

void KDSProgress::ShowMessage(const VTString& text) {
    if (m_pStatusBar) m_pStatusBar->showMessage(QString::fromLatin1(text.GetStr()));
}
