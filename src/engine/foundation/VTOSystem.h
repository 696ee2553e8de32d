// Small system services of the engine: a millisecond stopwatch, the system
// time and date, round steps for axes and legends, digit counts, index-list
// conversion, byte order, and the system queries of the details dialog and the
// image export (physical memory, operating-system name, processor, fonts).
#pragma once

#include <cstdint>

#include "VTODefs.h"
#include "VTOString.h"

// Millisecond stopwatch on the monotonic wall clock. Both clock choices read
// the same monotonic clock (never the process CPU time); the multimedia-timer
// choice is kept for callers and its timer-period calls do nothing here.
class VTStopwatch {
public:
    explicit VTStopwatch(bool start = true, bool useMultimediaTimer = false);
    ~VTStopwatch();

    // Milliseconds since the start (32-bit difference, wrapping like the
    // system timer). A stopwatch never started counts from the clock's zero.
    int GetElapsedMs() const;
    float GetElapsedSeconds() const { return static_cast<float>(GetElapsedMs()) / 1000.0f; }
    VTString GetElapsedText() const;  // seconds, "%3.3f"

    void StartLap();
    // Milliseconds since the lap start; with restart, a new lap starts now.
    int GetLapMs(bool restart = false);
    float GetLapSeconds(bool restart = false) { return static_cast<float>(GetLapMs(restart)) / 1000.0f; }

private:
    int m_startClock = 0;
    int m_lapClock = 0;
    bool m_useMultimediaTimer = false;
    int m_startTime = 0;
    int m_lapTime = 0;
};

// Milliseconds of the monotonic clock, cut to 32 bits.
unsigned int VTGetTimeMs();

// Test support: replaces the monotonic millisecond clock (null restores it).
void VTTestSetTimeSource(unsigned int (*source)());

struct VTDateTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // of the month
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Fills the record from the local time (local true) or UTC. False for a null
// record or when the system time cannot be read (the record is then zeroed).
bool VTGetDateTime(VTDateTime* dateTime, bool local);

// x rounded up to 1, 2, 5 or 10 times a power of ten; 0 for zero, negative or
// not-a-number input.
float VTNiceNumber(float x);
// Decimal digits of n read as an unsigned 32-bit number; 0 for 0.
int VTGetNumDigits(int n);
// Subtracts 1 from each value (1-based indices become 0-based).
bool VTDecrementValues(int values[], int count);
// Most significant byte first? (Big-endian machines are refused at build time.)
constexpr bool VTIsBigEndian() { return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; }

// Total physical memory in bytes; 0 when the system does not tell.
uint64_t VTGetTotalPhysicalMemory();

// "PRETTY_NAME of os-release, kernel-name release machine", for example
// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64"; as much of
// it as the system tells, "" when nothing.
VTString VTGetOSName();

// The processor as the details dialog shows it: vendor ("GenuineIntel"),
// name ("Intel(R) Core(TM) ...") and identifier ("x86_64 Family 6 Model 158
// Stepping 10"). A value the system does not tell stays empty; false when no
// processor information could be read at all.
bool VTGetProcessorInfo(VTString* vendor, VTString* name, VTString* identifier);

// Style bits of VTCreateFont.
const unsigned int VT_FONT_BOLD = 1u << 28;
const unsigned int VT_FONT_ITALIC = 1u << 29;
const unsigned int VT_FONT_UNDERLINE = 1u << 30;

// A plain font description that the render layer realises through FreeType
// and fontconfig. The height follows the logical-font convention: negative,
// the character (em) height in pixels; positive, the cell height.
struct VTFontDesc {
    VTString faceName;  // at most 31 characters
    int height = 0;
    int weight = 0;  // 700 bold, 0 the default weight
    bool italic = false;
    bool underline = false;

    bool IsBold() const { return weight >= 700; }
};

// dotsPerInchY stands for the device the font is made for (its vertical
// resolution). A non-zero size in tenths of a point gives the height
// -(int)(|dpi * size / 72| / 10 + 0.5); size 0 takes the pixel height given.
VTFontDesc VTCreateFont(int dotsPerInchY, const char* faceName, int size, int height, unsigned int styleBits);
