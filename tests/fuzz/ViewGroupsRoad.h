// The road of a view's property groups, driven by fuzz input: the bytes are
// decoded into a list of groups of the view classes (settings, background,
// animation, navigation, cube, text items, lighting, embedded plots and
// curves, and a user class), each with user IDs and properties of the
// engine table's IDs with values of their types (NaN, huge and negative
// ones included). The list is applied to a fresh view holding a frame set
// whose fake reader has a 2D-plot block with values from the input (x and
// y of different lengths too); the plots' ranges and layouts are computed,
// and what the view writes must apply to a second view and be written
// again alike.
//
// The same entry function serves the libFuzzer target (fuzz_property_groups
// runs it after the frame-set road) and the test that replays the kept
// corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// Empty when every operation answered soundly; otherwise what went wrong.
// Memory faults are left to the sanitizers.
std::string RunViewGroupsRoad(const uint8_t* data, size_t size);

}  // namespace vornfuzz
