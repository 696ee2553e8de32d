// The roads that outside text takes through the command catalogue and the
// text editor, driven by fuzz input:
//
// - the catalogue road reads the bytes as a catalogue of input commands
//   ("Vorn_Config.pfc") and, when that succeeds, the same bytes as its pick
//   templates ("vorn_typnpick.pfc"), then asks the templates about parameter
//   texts taken from the input;
// - the editor road puts the bytes as a Latin-1 page into a text editor with
//   the small catalogue of tests/support/catalogue, so that the highlighter
//   colours it, finds the commands of every line and appends IDs at a cursor
//   line taken from the input's first bytes.
//
// Each returns an empty text, or a finding (a wrong answer). The editor road
// needs an application object (the off-screen platform will do). The same
// entry functions serve the libFuzzer targets and the test that replays the
// kept corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

std::string RunCatalogueRoad(const uint8_t* data, size_t size);

// The first two bytes (little-endian) give the cursor line, modulo the
// page's line count plus one (so one line beyond the last too), the third the
// cursor column; the rest is the page.
std::string RunEditorTextRoad(const uint8_t* data, size_t size);

}  // namespace vornfuzz
