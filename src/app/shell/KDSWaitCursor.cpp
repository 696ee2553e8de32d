/*
 * Sets the override cursor on construction and restores it once, through Restore or the
 * destructor.
 */
#include "KDSWaitCursor.h"

#include <QApplication>
#include <QCursor>

KDSWaitCursor::KDSWaitCursor() : m_bActive(true) { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

KDSWaitCursor::~KDSWaitCursor() { Restore(); }

void KDSWaitCursor::Restore() {
    // The flag stops a second restore from popping a cursor that another caller set.
    if (!m_bActive) return;
    QApplication::restoreOverrideCursor();
    m_bActive = false;
}
