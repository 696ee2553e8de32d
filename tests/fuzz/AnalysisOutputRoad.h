// The road of an analysis program's outside bytes through the analysis
// control dialog, for the fuzz target and the replay of its kept corpus: the
// bytes as the run's listing file, searched for its error block
// (KDSAnalysisControl::FindOutputFileErrors), and as one delivery of the
// program's standard output, cleaned for the output pane
// (KDSAnalysisControl::FormatOutputDelivery). Whatever the bytes, the error
// block is the listing from the start of a line on, the first line of which
// has a word with "*" followed by the word "ERROR", and the cleaned output
// holds no backspace or vertical tab and ends in no white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string RunAnalysisOutput(const uint8_t* data, size_t size);

}  // namespace vornfuzz
