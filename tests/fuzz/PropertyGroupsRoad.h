// The road of a frame set's property groups, driven by fuzz input: the bytes
// are decoded into typed groups of the particle-trace classes (117, 118,
// 124) and the frame set's own attributes (107), applied to a fresh frame
// set, written back and applied again; then every trace the groups made is
// traced through a short channel of hexahedra, and its method steps through
// a context whose fluid values come from the input, so that hostile budgets,
// step counts, radii and densities meet the tracing code.
//
// The same entry function serves the libFuzzer target and the test that
// replays the kept corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when every operation answered soundly; otherwise what went wrong.
// Memory faults are left to the sanitizers.
std::string RunPropertyGroupsRoad(const uint8_t* data, size_t size);

}  // namespace vornfuzz
