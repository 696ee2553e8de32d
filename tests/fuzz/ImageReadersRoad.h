// The road that an image file from outside takes: the fuzz input is written
// as a file and handed to the BMP and SGI file tests, the DIB section's BMP
// reader, the SGI reader and the image's loading with format detection.
//
// The same entry function serves the libFuzzer target and the test that
// replays the kept corpus (tests/fuzz/corpus/image_readers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Writes the bytes to scratchPath and reads the file with every reader.
// Empty when every reader answered soundly (a refusal included); otherwise
// what went wrong. Memory faults are left to the sanitizers.
std::string RunImageReadersRoad(const uint8_t* data, size_t size, const std::string& scratchPath);

}  // namespace vornfuzz
