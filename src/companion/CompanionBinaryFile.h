// Reader of the binary form of the library's own result and model format
// (docs/companion-result-format.md, "The binary form"): the text form's
// sections and keyword lines, with the blocks that grow with the model
// (nodes, elements, polygons, a step's displacements and values, eigenmode
// vectors) as raw little-endian records after their keyword line. Their byte
// lengths follow from the counts, so the steps are indexed at open by
// stepping over their blocks and read when first asked for.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "CompanionFile.h"
#include "CompanionSession.h"

namespace vorncompanion {

// The first line of the binary form is "VORNBIN <version>".
constexpr const char* kCompanionBinaryFormatName = "VORNBIN";
constexpr int kCompanionBinaryFormatVersion = 1;

// True when the bytes (or the open file's first bytes) start as the binary
// form does: "VORNBIN" and a blank.
bool IsCompanionBinary(const char* data, std::size_t size);
bool IsCompanionBinaryFile(int fd);

// Reads the binary form from the open regular file of `source` (`size`
// bytes), its steps indexed and read by LoadCompanionBinarySteps; as
// ReadCompanionResultFile, the message naming the block, the record and the
// byte offset of a fault.
bool ReadCompanionBinaryFile(const std::shared_ptr<const CompanionSource>& source, std::size_t size,
                             const std::string& fileName, CompanionFile& file, CompanionError& error);

// Parses `size` bytes of the binary form, every step read at once.
bool ParseCompanionBinary(const char* data, std::size_t size, const std::string& fileName, CompanionFile& file,
                          CompanionError& error);

// Reads the blocks of step `index` (0-based) of a file of the binary form,
// indexed at open and checked unchanged since, into `read` (its values sized
// to the result entries), for ReadCompanionStep; without `displacements`
// the displacement block is passed over. False with a message naming
// the file, the step, the block, the record and the byte offset.
bool ReadCompanionBinaryStep(CompanionFile& file, const CompanionStep& step, int index, CompanionStep& read,
                             bool displacements, std::string& error);

}  // namespace vorncompanion
