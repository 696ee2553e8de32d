/*
 * Blocks the signals of each object added and, on destruction, unblocks only the objects it
 * blocked itself.
 */
#include "KDSSignalBlocker.h"

#include <QObject>

KDSSignalBlocker::KDSSignalBlocker(QObject* object) { Add(object); }

KDSSignalBlocker::~KDSSignalBlocker() {
    // A QPointer reads null once its object is deleted, so deleted objects are skipped here.
    for (auto& entry : m_objects)
        if (entry.second) entry.second->blockSignals(false);
}

void KDSSignalBlocker::Add(QObject* object) {
    if (!object || object->signalsBlocked()) return;
    object->blockSignals(true);
    m_objects[object] = QPointer<QObject>(object);
}
