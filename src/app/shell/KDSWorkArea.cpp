#include "KDSWorkArea.h"

#include <cstdlib>

int KDSModelWorkAreaUnits = 20;

KDSWorkArea::KDSWorkArea() : m_pBuffer(nullptr), m_size(0) {}

KDSWorkArea::~KDSWorkArea() { Free(); }

bool KDSWorkArea::Resize(int n) {
    if (n <= 0) return false;
    const uint64_t words = static_cast<uint64_t>(n) * 1000000u;
    // realloc keeps the leading words without copying them where it can move
    // the pages instead (the block is large), so that words never written
    // take no memory.
    const bool fresh = !m_pBuffer;
    void* buffer = std::realloc(m_pBuffer, words * sizeof(int32_t));
    if (!buffer) return false;
    m_pBuffer = static_cast<int32_t*>(buffer);
    // The library reads the leading words of every area it is given to find
    // the state it holds there: a fresh block starts with them cleared
    // rather than with whatever the heap held.
    if (fresh)
        for (int i = 0; i < kHeaderWords; ++i) m_pBuffer[i] = 0;
    m_size = words;
    return true;
}

void KDSWorkArea::Free() {
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_size = 0;
}
