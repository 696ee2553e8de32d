// The road of a VTFx archive held in memory, for the fuzz target and the
// replay of its kept corpus: the bytes are opened read-only, then listed,
// every entry is read through each reader (XML included), the folder numbers
// and the main document's databases and cases are looked up and the
// DigitalSignature is checked. Whatever the bytes, each step ends in success
// or in a recorded error; a failed read leaves its destination empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunVtfxArchive(const uint8_t* data, size_t size);

}  // namespace vornfuzz
