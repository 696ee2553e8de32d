// The road of a VTF file through the VTF reader, after the parser's road:
// the reader opens the file, fills the metadata, builds the first state's
// geometry and is asked for everything the metadata lists for that state
// (results, visibility, transformations, sets, queries, plots, properties
// and precomputed items). Each request ends in success or in an error with
// one of the reader's codes, and a failed request leaves its target empty.
#pragma once

#include <string>

namespace vornfuzz {

// Empty when the road was sound, else what went wrong.
std::string AskVtfReader(const std::string& path);

}  // namespace vornfuzz
