// The road that a cloud service's reply takes, driven by fuzz input: the
// bytes as the reply body (UTF-8 text) through the scanner of "modelKey",
// "message" and "apiErrorCode" and into the result dialog's HTML of a
// successful and of a failed upload. A finding is a value that is not a
// piece of the body between two quotes, or HTML that holds any markup or
// quote beyond the result text's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornfuzz {

std::string RunCloudReplyRoad(const uint8_t* data, size_t size);

}  // namespace vornfuzz
