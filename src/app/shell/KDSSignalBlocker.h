// Blocks the signals of the objects given while it lives, for the time a
// dialog or dock window is filled. Objects whose signals were blocked already
// are not recorded and stay blocked; an object deleted while the guard lives
// is skipped when the guard ends.
#pragma once

#include <QPointer>
#include <map>

class QObject;

class KDSSignalBlocker {
public:
    explicit KDSSignalBlocker(QObject* object = nullptr);
    ~KDSSignalBlocker();
    KDSSignalBlocker(const KDSSignalBlocker&) = delete;
    KDSSignalBlocker& operator=(const KDSSignalBlocker&) = delete;

    // Blocks one more object (null is ignored).
    void Add(QObject* object);
    int GetNumRecorded() const { return static_cast<int>(m_objects.size()); }

private:
    // Ordered by pointer, each object once, guarded against deletion.
    std::map<QObject*, QPointer<QObject>> m_objects;
};
