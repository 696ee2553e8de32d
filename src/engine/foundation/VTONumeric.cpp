#include "VTONumeric.h"

unsigned int VTNextPowerOfTwo(unsigned int x) {
    // The exponent is found exactly on the bits rather than through the
    // logarithm, whose last bits decide the result for large values.
    unsigned int n = 0;
    while (n < 32 && (1ull << n) < x) ++n;
    return VTPowerOfTwo(n);
}
