// The road of a VTF file through the VTF reader and the parser, for the fuzz
// target and the replay of its kept corpus: the bytes become the input file,
// which a database of an engine instance opens through the VTF reader (the
// metadata filled and the first state's geometry built); the file is then
// parsed on its own and every block is read and freed. Whatever the bytes, each step
// ends in success or in an error with one of the VTF reader's codes, never
// with a half-parsed table or a data section left open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunVtfFile(const uint8_t* data, size_t size);

}  // namespace vornfuzz
