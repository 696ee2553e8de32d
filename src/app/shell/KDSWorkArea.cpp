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
    void* buffer = std::realloc(m_pBuffer, words * sizeof(int32_t));
    if (!buffer) return false;
    m_pBuffer = static_cast<int32_t*>(buffer);
    m_size = words;
    return true;
}

void KDSWorkArea::Free() {
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_size = 0;
}
