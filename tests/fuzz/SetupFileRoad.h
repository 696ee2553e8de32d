// The roads of the analysis set-up's outside texts, for the fuzz targets and
// the replay of their kept corpora. Each takes the bytes of one input and
// returns empty when the road was sound, else what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

// The bytes as a ".pfs" set-up file read into a definition. A definition
// that was read is written to a file and read again: the second reading
// must succeed with packets of the same kinds in the same order, which
// write the same text; a failed reading leaves the definition empty.
std::string RunSetupFile(const uint8_t* data, size_t size);

// The bytes as "Vorn_Wizard.pfc": read, then every identifier of the
// wizard looked up (and the same in small letters, which finds nothing). A failed reading leaves no text
// and names its reason.
std::string RunWizardHelp(const uint8_t* data, size_t size);

}  // namespace vornfuzz
