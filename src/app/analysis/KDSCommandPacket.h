// One block of an analysis set-up (heading, analysis control, time
// histories, damping): it checks itself, writes itself as text with or
// without its block keywords, and reads its body back from a set-up file.
// The helpers below are the one way the packets read their lines and values.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>

#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTASCIIFile;

// A list that owns its items: an item that leaves it is deleted.
template <class T>
using KDSOwnedList = VTAEX<T*, VTANRC<T*>, VTADP*, VTANP<T*, VTADP*>>;

// Values not given yet.
constexpr int KDS_UNSET_INT = INT_MAX;
constexpr float KDS_UNSET_FLOAT = FLT_MAX;
// A float counts as set when it is not above 2.99e38.
inline bool KDSIsSet(float value) { return !(value > 2.99e38f); }
inline bool KDSIsSet(int value) { return value != KDS_UNSET_INT; }

// One line of a set-up file: the line as read (line end included), the
// first word of the line without white space at its ends, in upper case,
// and the value after that word, trimmed.
struct KDSSetupLine {
    VTString line;
    VTString keyword;
    VTString value;

    // Reads the next line; false at the end of the file or on a read error.
    bool Read(VTASCIIFile& file);
    bool Is(const char* word) const { return keyword.Compare(word) == 0; }
};

// Numbers scanned from the start of a text in the C locale, as sscanf does
// with "%d" ('i') and "%g" ('f') conversions separated by blanks: the
// number of values read before the first that does not read. Integers
// beyond the int range are clamped; floats beyond the float range are
// infinite. `ints` and `floats` are indexed by the position in `kinds`.
int KDSScanNumbers(const VTString& text, const char* kinds, int* ints, float* floats);
// A text that is one number (trailing white space allowed) as a float, else 0.
float KDSTextToFloat(const VTString& word);
// A double as a float; beyond the float range infinite.
inline float KDSDoubleToFloat(double value) {
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}
// Formats the error text and returns false.
bool KDSSetupError(VTString& error, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
// "%g" of a float, in the C locale.
VTString KDSFormatFloat(float value);

class KDSCommandPacket {
public:
    virtual ~KDSCommandPacket();
    virtual VTString BeginKeyword() const = 0;
    virtual VTString EndKeyword() const = 0;
    // Replaces text by the block text: with keywords the begin keyword and a
    // line feed, the body lines, and the end keyword without a line end.
    // False for a packet that is not valid; text then holds its message.
    virtual bool Write(VTString& text, bool withKeywords) const;
    // Reads the block's lines from the file, which stands just after the
    // line that opened the block, up to the end line or the end of the file.
    virtual bool Read(VTASCIIFile& file, VTString* errorText) = 0;
    // Appends a message, when the packet has one, to `message` (may be null).
    virtual bool IsValid(VTString* message) const = 0;

protected:
    // Appends the body lines, each ending in a line feed.
    virtual void WriteBody(VTString& text) const = 0;
    // Reads lines into `line` until the end line of the block (consumed,
    // false) or the end of the file (false); true for every other line.
    bool ReadBodyLine(VTASCIIFile& file, KDSSetupLine& line) const;
};
