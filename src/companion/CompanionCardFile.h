// Model files in the card-based finite-element interface format (the subset
// described in docs/companion-card-format.md): the reader, the exterior-face
// surface the library delivers for a read model, and the writer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CompanionFile.h"
#include "CompanionSession.h"

namespace vorncompanion {

// VornWhatModelFormat of the two model forms VornOpenFem reads: a card file
// is input the analysis reads as it is; a VORNSTD file without steps has to
// be written as a card file before an analysis.
constexpr int kCardModelFormat = 1;
constexpr int kStdModelFormat = 3;

// Fixed layout of a card: the record name in columns 1 to 8, then at most four
// fields of 16 columns.
constexpr int kCardNameColumns = 8;
constexpr int kCardFieldColumns = 16;
constexpr int kCardFieldsPerCard = 4;

enum class CardShape { Beam, Triangle, Quadrilateral, Tetrahedron, Pentahedron, Hexahedron };

// One element type of the format the library reads: its number, name, the
// nodes a GELMNT1 record lists and which of them (1-based positions) are the
// corners. The corners are the element ends the library delivers.
struct CardElementType {
    int number;
    const char* name;
    CardShape shape;
    CompanionElementType kind;  // the element type of the result format
    int nodeCount;
    int cornerCount;
    int corners[8];
};

// The type of that number, or null.
const CardElementType* FindCardElementType(int number);
// The linear type the writer uses for an element of another file: by the
// result format's element type and number of ends; null when there is none.
const CardElementType* CardTypeForKind(CompanionElementType kind, int ends);

struct CardNode {
    int id = 0;                 // external node number (the node ID)
    int dofCount = 6;           // GNODE NDOF and ODOF, kept for writing
    int dofOrder = 123456;
    double x = 0, y = 0, z = 0;
};

struct CardElement {
    int id = 0;                 // external element number (the element ID)
    int type = 0;               // the format's type number
    int typeAdd = 0;            // GELMNT1 ELTYAD, kept for writing
    std::vector<int> nodes;     // node indices (0-based), every node of the type
};

struct CardBoundary {
    int node = 0;               // node index (0-based)
    int codes[6] = {0, 0, 0, 0, 0, 0};
};

enum CardSetType { kCardNodeSet = 1, kCardElementSet = 2 };

struct CardSet {
    int id = 0;                 // ISREF
    int type = kCardNodeSet;
    std::string name;           // empty when no TDSETNAM names it
    std::vector<int> members;   // node or element indices (0-based), no repeats
};

// A read card file, in file order.
struct CardModel {
    std::vector<CardNode> nodes;
    std::vector<CardElement> elements;
    std::vector<CardBoundary> boundaries;
    std::vector<CardSet> sets;
    int skippedRecords = 0;     // records of other kinds, skipped with their continuation cards
};

// Parses `size` bytes of a card file named `fileName`. On failure false, the
// model left empty and `error` filled: kUnknownFormat when the text does not
// start like a card file, kFileContent with the record name and line for a
// broken one, kOutOfMemory.
bool ParseCardText(const char* data, std::size_t size, const std::string& fileName, CardModel& model,
                   CompanionError& error);

// Fills `file` (nodes, elements with their corner nodes, parts, polygons,
// element groups, node sets, boundary conditions, lookups) from a read card
// model: the exterior faces of solids, one polygon per shell, one two-vertex
// polygon per beam. False with a message when nothing of the model can be
// drawn.
bool BuildCardSurface(const CardModel& model, const std::string& fileName, CompanionFile& file,
                      std::string& problem);

// The card model of a model read from a VORNSTD file; false with a message
// when an element has no form in the card subset.
bool CardModelFromFile(const CompanionFile& file, CardModel& model, std::string& problem);

// The text of a card file holding `model` (LF line ends, C-locale numbers).
std::string FormatCardFile(const CardModel& model);

// Writes `model` to `path`: into a new file beside it that is then renamed
// onto the path, so the path never holds a half-written file. kOk, or
// kWriteFailed with the error filled.
int WriteCardFile(const std::string& path, const CardModel& model, CompanionError& error);

// What an open card file keeps for the query handlers and the writer.
struct CardFileData : CompanionFileData {
    CardModel card;
};

}  // namespace vorncompanion
