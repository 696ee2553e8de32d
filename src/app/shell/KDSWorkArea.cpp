#include "KDSWorkArea.h"

#include <algorithm>
#include <cstring>
#include <new>

int KDSModelWorkAreaUnits = 20;

KDSWorkArea::KDSWorkArea() : m_pBuffer(nullptr), m_size(0) {}

KDSWorkArea::~KDSWorkArea() { Free(); }

bool KDSWorkArea::Resize(int n) {
    if (n <= 0) return false;
    const uint64_t words = static_cast<uint64_t>(n) * 1000000u;
    int32_t* buffer = new (std::nothrow) int32_t[words];
    if (!buffer) return false;
    if (m_pBuffer) {
        std::memcpy(buffer, m_pBuffer, std::min(m_size, words) * sizeof(int32_t));
        delete[] m_pBuffer;
    }
    m_pBuffer = buffer;
    m_size = words;
    return true;
}

void KDSWorkArea::Free() {
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_size = 0;
}
