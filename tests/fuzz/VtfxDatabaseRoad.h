// The road of a VTFx database folder, for the fuzz target and the replay of
// its kept corpus. The input is a flag byte (bit 0: the data entry is in the
// text form) and then up to four parts separated by the line "@@": the
// entries Database001\Database.xml, Database001\Database-TOC.xml (none when
// the part is empty), the block descriptor Database001\Block.xml and the data
// entry Database001\Data.dat or Data.txt. They go into an archive in memory;
// the database is parsed, and every registered block is read and freed, its
// File elements and their data entries read in each form. A parsed database
// whose table of contents is written back parses to the same registry.
// Whatever the bytes, each step ends in success or in a recorded error; a
// failed parse leaves no block, a failed read leaves its block unloaded and a
// good data read holds precisely the declared items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunVtfxDatabase(const uint8_t* data, size_t size);

}  // namespace vornfuzz
