// Reads the bytes of a fuzz input as the values a reader could deliver.
//
// Small values come from one byte each, so that short inputs already make
// meshes; escape bytes bring in the values that break careless code (the int
// limits, -1, infinities, NaN, floats near the limit) and raw 32-bit values.
// Past the end every read gives 0.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vornfuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_pos(0) {}

    bool AtEnd() const { return m_pos >= m_size; }

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    uint32_t Raw32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= (uint32_t)Byte() << (8 * i);
        return v;
    }

    // 0..249 as is; 250 INT_MIN, 251 INT_MAX, 252 -1, 253 minus the next
    // byte, 254 and 255 a raw 32-bit value.
    int Int() {
        const uint8_t b = Byte();
        switch (b) {
            case 250: return INT_MIN;
            case 251: return INT_MAX;
            case 252: return -1;
            case 253: return -(int)Byte();
            case 254:
            case 255: {
                const uint32_t u = Raw32();
                int v;
                std::memcpy(&v, &u, sizeof v);
                return v;
            }
            default: return b;
        }
    }

    // 0..199 as steps of 0.5 from -50; escapes 200.. for the values at and
    // beyond the float limits, otherwise a raw 32-bit float.
    float Float() {
        const uint8_t b = Byte();
        if (b < 200) return (b - 100) * 0.5f;
        switch (b) {
            case 200: return std::numeric_limits<float>::infinity();
            case 201: return -std::numeric_limits<float>::infinity();
            case 202: return std::numeric_limits<float>::quiet_NaN();
            case 203: return 3e38f;
            case 204: return -3e38f;
            case 205: return FLT_MAX;
            case 206: return -FLT_MAX;
            case 207: return 1e-40f;  // subnormal
            case 208: return 1e30f;
            case 209: return -1e30f;
            case 210: return 2.99e38f;
            case 211: return (Byte() - 128) * (1.0f / 64.0f);  // fine steps near 0
            default: {
                const uint32_t u = Raw32();
                float v;
                std::memcpy(&v, &u, sizeof v);
                return v;
            }
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos;
};

}  // namespace vornfuzz
