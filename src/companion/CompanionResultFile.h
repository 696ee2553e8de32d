// Reader of the stand-in's own result and model format "VORNSTD" (described
// in docs/companion-result-format.md): a line-oriented, versioned text file
// holding a model (nodes, elements, parts and surface polygons, groups, node
// sets, boundary conditions, load cases), the result, plot and verification
// menus, and optionally steps with displacements and result values, eigenmodes
// and plot data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CompanionFile.h"
#include "CompanionSession.h"

namespace vorncompanion {

// The format name on the first line and the newest version this reader reads.
constexpr const char* kCompanionFormatName = "VORNSTD";
constexpr int kCompanionFormatVersion = 1;

// Files above this size are refused before they are read (also by
// ParseCompanionText): line numbers and the line count, one more than the
// line ends, stay within an int.
constexpr std::size_t kMaxCompanionFileBytes = std::size_t(2147483647) - 1;

// Reads the file at `path` (a regular file only) into `file`; a file of the
// binary form (CompanionBinaryFile.h) is told by its first bytes and read as
// such. On failure returns false, leaves `file` empty and fills `error`:
// kCannotOpenFile for a path that is no readable regular file, kUnknownFormat
// for a file whose first line names another format, kFileContent for broken
// content (both with the line; the binary form gives the byte offset in the
// text instead), kOutOfMemory; the file name is always set.
//
// The steps are indexed: their blocks (displacements and values) are passed
// over, their block lines checked, and read by LoadCompanionSteps when first
// asked for; the file stays open for that as long as `file` holds a step not
// yet read. Opening thus takes the same time for one step as for many.
// Sections and step blocks of many records are read in pieces on threads of
// their own; what is read is the same for any number of threads.
bool ReadCompanionResultFile(const std::string& path, CompanionFile& file, CompanionError& error);

// Reads the blocks of steps first..last (0-based) not read yet. False with a
// message naming the file and the line for a broken block, or when the file
// no longer holds the step's bytes.
// Their blocks are read in pieces on threads as the file's sections are.
bool LoadCompanionSteps(CompanionFile& file, int first, int last, std::string& error);

// Reads the blocks of step `index` (0-based) of a file read from disk into
// `read`, leaving the file's step as it is (for a pass over the steps that
// keeps none of them); without `displacements` the displacement block is
// passed over as the open passed it (its records are read, and checked, when
// the step is loaded) and `read` holds none. False with a message as above.
// Read on the calling thread alone (callers read several steps at once),
// or with `inPieces` a step of the text form in pieces on threads, as the
// file's sections are (for a caller that reads one step at a time).
bool ReadCompanionStep(CompanionFile& file, int index, CompanionStep& read, bool displacements, std::string& error,
                       bool inPieces = false);

// Reads the whole regular file at `path` as bytes; on failure false with
// `error` filled as above (kCannotOpenFile, kFileContent for a file over the
// size limit, kOutOfMemory).
bool ReadCompanionFileBytes(const std::string& path, std::string& bytes, CompanionError& error);

// Parses `size` bytes as a file named `fileName` (of either form), every
// step read at once.
bool ParseCompanionText(const char* data, std::size_t size, const std::string& fileName, CompanionFile& file,
                        CompanionError& error);

// A reader's message with its first letter a capital.
std::string CompanionCapitalized(std::string text);

// Fills `error` with a refused file (status, file name, line or 0, the
// message made CompanionCapitalized); false.
bool CompanionReadFailure(CompanionError& error, int status, const std::string& file, int line, std::string text);

// A token read as the format reads a number (both forms' text lines): a
// decimal 32-bit integer, or a finite real in the C locale, either with an
// optional leading '+'; false when the whole token is not one.
bool ReadCompanionInt(std::string_view token, int& value);
bool ReadCompanionReal(std::string_view token, double& value);

// The text form's sections as the binary form (CompanionBinaryFile.h) shares
// them: the section a keyword names, numbered in file order from 1 (HEADING)
// to 20 (END), 0 for none; and the keyword of a number.
int CompanionSectionOf(std::string_view word);
const char* CompanionSectionName(int section);

// Parses one section of the text form, its keyword line first, from the
// file's bytes [start, end) into `file` (which holds the sections before it):
// `data` holds the file's bytes from offset 0, or is null for reading the
// open file `fd`. True with `next`, the offset after the section; false with
// the message and the line (1 = the keyword line) of the fault.
bool ParseCompanionSection(const char* data, int fd, std::size_t start, std::size_t end, const std::string& fileName,
                           CompanionFile& file, std::size_t& next, int& line, std::string& error);

}  // namespace vorncompanion
