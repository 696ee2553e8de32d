// Basic definitions shared by every engine source.
#pragma once

#include <cstddef>
#include <cstdint>

// The engine reads and writes binary files in little-endian order and keeps
// values in memory as they are on disk; a big-endian machine is not supported.
#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
#error "The engine supports little-endian machines only."
#endif

// Marks a printf-like function so that the compiler checks its calls.
// fmtIndex: 1-based position of the format argument (count `this` for members);
// argIndex: position of the first variadic argument, 0 for a va_list function.
#if defined(__GNUC__)
#define VT_FORMAT_PRINTF(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define VT_FORMAT_PRINTF(fmtIndex, argIndex)
#endif

typedef int VTint;
typedef unsigned char VTubyte;
typedef unsigned short VTushort;
typedef unsigned int VTuint;
// The engine's boolean: one byte, false 0 and true 1.
typedef bool VTbool;
static_assert(sizeof(VTbool) == 1, "VTbool is one byte wide");
