// Shows the wait cursor for the guard's life, or until Restore.
#pragma once

class KDSWaitCursor {
public:
    KDSWaitCursor();
    ~KDSWaitCursor();
    KDSWaitCursor(const KDSWaitCursor&) = delete;
    KDSWaitCursor& operator=(const KDSWaitCursor&) = delete;
    // Takes the wait cursor away now; the destructor then does nothing.
    void Restore();
    bool IsActive() const { return m_bActive; }

private:
    bool m_bActive;
};
