// Numeric helpers shared by every value type, array and algorithm of the
// engine: near-zero tests, fuzzy comparisons, guarded divisions, powers of two,
// clamps. Free functions without state; nothing here allocates or fails.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>

// A float is zero below 1e-30 in magnitude, a double below 1e-60.
inline bool VTIsZero(float x) { return std::fabs(x) < 1e-30f; }
inline bool VTIsZero(double x) { return std::fabs(x) < 1e-60; }

// a / b, or +DBL_MAX when b is 0 (whatever the sign of a).
inline double VTSafeDiv(double a, double b) { return b == 0.0 ? DBL_MAX : a / b; }

// a / b in single precision, truncated toward zero; INT_MAX when |b| < 1e-30.
// A quotient outside the int range saturates (INT_MAX or INT_MIN) and a NaN
// quotient gives 0, so the conversion is always defined.
inline int VTSafeDivInt(float a, float b) {
    if (std::fabs(b) < 1e-30f) return INT_MAX;
    float q = a / b;
    if (q != q) return 0;
    if (q >= 2147483648.0f) return INT_MAX;
    if (q < -2147483648.0f) return INT_MIN;
    return static_cast<int>(q);
}

// -1 for a negative value, else 1 (zero gives 1).
inline int VTSign(float x) { return x < 0.0f ? -1 : 1; }

// Powers of two. Shift counts are taken modulo 32.
// Smallest power of two not below x: 1 -> 1, 3 -> 4, 1024 -> 1024. 0 gives 1;
// above 2^31 the count 32 wraps to 0 and the result is 1.
unsigned int VTNextPowerOfTwo(unsigned int x);
inline unsigned int VTPowerOfTwo(unsigned int n) { return 1u << (n & 31u); }
inline bool VTIsPowerOfTwo(unsigned int x) { return x != 0 && (x & (x - 1u)) == 0; }

// Fuzzy equality with a relative tolerance of 1e-5: the value of smaller
// magnitude divided by the larger one, sign included, must lie in
// [0.99999, 1.00001]. Against 0 itself a magnitude below 1e-30 is equal.
inline bool VTFuzzyEqual(float a, float b) {
    if (a == b) return true;
    float r = b;
    float s = a;
    if (std::fabs(a) > std::fabs(b)) {
        r = a;
        s = b;
    }
    if (!(std::fabs(r) > 0.0f)) return true;
    if (s == 0.0f) return std::fabs(r) < 1e-30f;
    float q = s / r;
    return q >= 0.99999f && q <= 1.00001f;
}
inline bool VTFuzzyLess(float a, float b) { return !VTFuzzyEqual(a, b) && a < b; }
inline bool VTFuzzyGreater(float a, float b) { return !VTFuzzyEqual(a, b) && a > b; }
inline bool VTFuzzyLessOrEqual(float a, float b) { return VTFuzzyEqual(a, b) || !(a > b); }
inline bool VTFuzzyGreaterOrEqual(float a, float b) { return VTFuzzyEqual(a, b) || !(a < b); }

// Range test, clamps (lo tested first, so lo > hi yields lo) and swaps.
inline bool VTIsInRange(int value, int lo, int hi) { return lo <= value && value <= hi; }
// Whether index addresses one of count items.
inline bool VTIsValidIndex(int index, int count) { return index >= 0 && index < count; }
template <class T>
inline bool VTClampValue(T& value, T lo, T hi) {
    if (value < lo) {
        value = lo;
        return true;
    }
    if (value > hi) {
        value = hi;
        return true;
    }
    return false;
}
inline bool VTClamp(int& value, int lo, int hi) { return VTClampValue(value, lo, hi); }
inline bool VTClamp(float& value, float lo, float hi) { return VTClampValue(value, lo, hi); }
template <class T>
inline void VTSwapValues(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}
inline void VTSwapInt(int& a, int& b) { VTSwapValues(a, b); }
inline void VTSwapFloat(float& a, float& b) { VTSwapValues(a, b); }
