// Reader of the stand-in's own result and model format "VORNSTD" (described
// in docs/companion-result-format.md): a line-oriented, versioned text file
// holding a model (nodes, elements, parts and surface polygons, groups, node
// sets, boundary conditions, load cases), the result, plot and verification
// menus, and optionally steps with displacements and result values, eigenmodes
// and plot data.
#pragma once

#include <cstddef>
#include <string>

#include "CompanionModel.h"

namespace companion {

// The format name on the first line and the newest version this reader reads.
constexpr const char* kCompanionFormatName = "VORNSTD";
constexpr int kCompanionFormatVersion = 1;

// Files above this size are refused before they are read.
constexpr std::size_t kMaxCompanionFileBytes = std::size_t(1) << 31;

// Reads the file at `path` (a regular file only) into `model`. On failure
// returns false, leaves `model` empty and sets `error` to a message naming the
// file and, where it applies, the line.
bool ReadCompanionResultFile(const std::string& path, CompanionModel& model, std::string& error);

// Parses `size` bytes as a file named `fileName` (used in messages).
bool ParseCompanionText(const char* data, std::size_t size, const std::string& fileName,
                        CompanionModel& model, std::string& error);

}  // namespace companion
