// The road of a utility catalogue ("Vorn_Utils.pfc") through its reader, for
// the fuzz target and the replay of its kept corpus: the bytes become the
// file, which is read. Whatever the bytes, the reader either succeeds with
// complete descriptions (program name and file not blank, has-parameter 0
// or 1) or fails with an empty list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunUtilityCatalogue(const uint8_t* data, size_t size);

}  // namespace vornfuzz
