// The work area lent to the companion library: one block of 32-bit words,
// sized in millions of words. Every library call of the document gets it
// both as integer and as real array.
#pragma once

#include <cstdint>

#include "VornCompanion.h"

class KDSWorkArea {
public:
    KDSWorkArea();
    virtual ~KDSWorkArea();
    KDSWorkArea(const KDSWorkArea&) = delete;
    KDSWorkArea& operator=(const KDSWorkArea&) = delete;

    // A block of n million words that keeps the leading words of the old
    // one; a first block starts with its header words cleared, the rest is
    // left uninitialised. False for n <= 0 or without memory; the old block
    // then stays as it was.
    bool Resize(int n);
    // The words at the start of an area where the library keeps its header.
    static constexpr int kHeaderWords = VORN_IWA_HEADER_WORDS;
    // Frees the block; the size becomes 0.
    void Free();

    int32_t* GetBuffer() const { return m_pBuffer; }
    // Words in the block.
    uint64_t GetSize() const { return m_size; }

private:
    int32_t* m_pBuffer;
    uint64_t m_size;
};

// The size of the work area for model files in millions of words; 20 unless
// the command line gives another.
extern int KDSModelWorkAreaUnits;
