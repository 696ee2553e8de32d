// The road of a command text through the companion stand-in's interpreter,
// for the fuzz target and the replay of its kept corpus: the bytes are
// interpreted after a kept heading, then the control-file text is made.
// A refused text names its line and changes nothing; an accepted one
// followed by "WriteAll" prepares the same text that ControlFileText gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunCompanionCommands(const uint8_t* data, size_t size);

}  // namespace vornfuzz
