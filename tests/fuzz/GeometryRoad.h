// The road that a reader's geometry takes through the data model, driven by
// fuzz input: element types, starts, connectivity and coordinates are checked
// as the database checks them, and an accepted geometry then goes through
// neighbours, outer surface, face sets, element queries and point location,
// the search tree, cut plane, iso surface, iso volume, node averaging and
// resampling.
//
// The same entry functions serve the libFuzzer targets and the tests that
// replay the kept corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VTDataFEMElements;
class VTNodes;
class VTDataFEMPart;

namespace vornfuzz {

class FuzzInput;

// The limits of what one input builds, so that each run stays short.
const int kMaxNodes = 128;
const int kMaxElements = 64;
const int kMaxConnects = 1024;

// Fills a new element set and node set from the input, as a reader would
// (nothing is checked here). Both come back counted once; the caller releases them.
void DecodeGeometry(FuzzInput& in, VTDataFEMElements** elements, VTNodes** nodes);

// Runs the geometry road. Empty when every operation answered soundly (a
// refused geometry included); otherwise what went wrong. Memory faults are
// left to the sanitizers.
std::string RunGeometryRoad(const uint8_t* data, size_t size);

// The database road: a database opened on the scripted reader loads a state
// whose geometry and results the input gives, then the accepted geometry
// takes the road above. Empty or what went wrong, as above.
std::string RunDatabaseRoad(const uint8_t* data, size_t size);

// Runs the geometry road on parts that passed the database's check; the
// parameters of the tools come from the input.
std::string RunRoadOnPart(FuzzInput& in, VTDataFEMPart& part);

}  // namespace vornfuzz
