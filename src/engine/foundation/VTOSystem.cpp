/*
 * Implements the small system services on top of POSIX calls. Every time reading goes through
 * VTGetTimeMs, which a test can redirect through g_timeSource; stopwatches keep their readings as
 * ints and subtract them in unsigned arithmetic. The OS name and the processor queries read text
 * files through ForEachLine, whose callback returns false to stop early. Each value is converted
 * from UTF-8 to the Latin-1 VTString. The date, memory and font helpers are standalone conversions
 * of system data.
 */
#include "VTOSystem.h"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VTONumeric.h"

namespace {

// Null selects the monotonic clock. It is set only by VTTestSetTimeSource and is shared by every
// stopwatch and every VTGetTimeMs caller.
unsigned int (*g_timeSource)() = nullptr;

unsigned int MonotonicMs() {
    struct timespec ts;
    // A failed clock read gives 0, so affected readings count from the clock's zero rather than
    // failing.
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    // Cut to 32 bits on purpose: differences wrap like a 32-bit system timer.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<unsigned int>(ms);
}

// The subtraction is unsigned, so a counter wrap between the two readings still gives the short
// forward distance: start 0xFFFFFFF0 (int -16) and now 0x10 give 32.
inline int Since(int start, unsigned int now) {
    return static_cast<int>(now - static_cast<unsigned int>(start));
}

// Calls `line` with every line of a text file (without its line end). False
// when the file cannot be opened.
template <class F>
bool ForEachLine(const char* path, F line) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t n;
    bool go = true;
    while (go && (n = getline(&buffer, &capacity, file)) >= 0) {
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
        // A false return from the callback ends the loop early, yet the result stays true because
        // the file was opened.
        go = line(buffer, static_cast<size_t>(n));
    }
    std::free(buffer);
    std::fclose(file);
    return true;
}

// The value of an os-release assignment: unquoted, or in double or single
// quotes with backslash escapes. Text in the file is UTF-8.
VTString OsReleaseValue(const char* value) {
    VTString raw;
    // Quoting counts only when the first character is a quote. Scanning then stops at the same
    // quote or at the end, so an unclosed quote takes the rest of the line.
    const char quote = (*value == '"' || *value == '\'') ? *value : '\0';
    const char* p = quote ? value + 1 : value;
    for (; *p && *p != quote; ++p) {
        // A backslash makes the next character literal, for example an escaped quote. A backslash
        // that ends the text is kept as it stands.
        if (*p == '\\' && p[1]) ++p;
        raw += *p;
    }
    // Only unquoted values are trimmed, so spaces inside quotes survive.
    if (!quote) raw.TrimRight();
    return VTStringFromUTF8(raw.GetStr(), -1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stopwatch and time

unsigned int VTGetTimeMs() { return g_timeSource ? g_timeSource() : MonotonicMs(); }

void VTTestSetTimeSource(unsigned int (*source)()) { g_timeSource = source; }

// Without start, all four times stay 0, so elapsed and lap times count from the clock's zero.
VTStopwatch::VTStopwatch(bool start, bool useMultimediaTimer) : m_useMultimediaTimer(useMultimediaTimer) {
    // The 1 ms timer period of the multimedia timer has no counterpart here:
    // the monotonic clock always has millisecond resolution or better.
    if (start) {
        const int now = static_cast<int>(VTGetTimeMs());
        if (m_useMultimediaTimer) {
            m_startTime = m_lapTime = now;
        } else {
            m_startClock = m_lapClock = now;
        }
    }
}

VTStopwatch::~VTStopwatch() = default;

int VTStopwatch::GetElapsedMs() const {
    // The flag fixed at construction decides which pair of fields holds the readings; the other
    // pair stays unused.
    return Since(m_useMultimediaTimer ? m_startTime : m_startClock, VTGetTimeMs());
}

VTString VTStopwatch::GetElapsedText() const {
    return VTStringFormat("%3.3f", static_cast<double>(GetElapsedSeconds()));
}

void VTStopwatch::StartLap() {
    const int now = static_cast<int>(VTGetTimeMs());
    if (m_useMultimediaTimer) {
        m_lapTime = now;
    } else {
        m_lapClock = now;
    }
}

int VTStopwatch::GetLapMs(bool restart) {
    int& lap = m_useMultimediaTimer ? m_lapTime : m_lapClock;
    const int ms = Since(lap, VTGetTimeMs());
    // The clock is read a second time here, so the milliseconds between the two reads belong to
    // neither lap.
    if (restart) lap = static_cast<int>(VTGetTimeMs());
    return ms;
}

bool VTGetDateTime(VTDateTime* dateTime, bool local) {
    if (!dateTime) return false;
    *dateTime = VTDateTime();
    struct timespec ts;
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
    struct tm parts;
    const time_t seconds = ts.tv_sec;
    // localtime_r and gmtime_r return null when the seconds cannot be converted.
    if (!(local ? localtime_r(&seconds, &parts) : gmtime_r(&seconds, &parts))) return false;
    dateTime->year = parts.tm_year + 1900;
    dateTime->month = parts.tm_mon + 1;
    dateTime->day = parts.tm_mday;
    dateTime->hour = parts.tm_hour;
    dateTime->minute = parts.tm_min;
    dateTime->second = parts.tm_sec;
    dateTime->millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return true;
}

// ---------------------------------------------------------------------------
// Numbers and index lists

float VTNiceNumber(float x) {
    if (VTIsZero(x) || x < 0.0f || std::isnan(x)) return 0.0f;
    if (std::isinf(x)) return x;
    // The exponent places x within its decade. For x = 37: exponent 1, p = 10, r = 3.7, so the
    // result is 50. For x = 100: r = 1, so the result stays 100.
    const int exponent = static_cast<int>(std::floor(std::log10(x)));  // float overloads
    const double p = std::pow(10.0, exponent);
    const double r = x / p;
    double nice;
    if (r <= 1.0) {
        nice = p;
    } else if (r <= 2.0) {
        nice = p * 2.0;
    } else if (r <= 5.0) {
        nice = p * 5.0;
    } else {
        nice = p * 10.0;
    }
    // Just below FLT_MAX the next round step is beyond the float range.
    if (nice > FLT_MAX) return HUGE_VALF;
    return static_cast<float>(nice);
}

int VTGetNumDigits(int n) {
    // Read as unsigned, negatives count as large numbers: -1 becomes 4294967295, giving 10 digits.
    unsigned int u = static_cast<unsigned int>(n);
    int digits = 0;
    while (u != 0) {
        ++digits;
        u /= 10u;
    }
    return digits;
}

bool VTDecrementValues(int values[], int count) {
    // A count of 0 succeeds and changes nothing.
    if (!values || count < 0) return false;
    for (int i = 0; i < count; ++i) {
        // Wraps like the 32-bit arithmetic it replaces, without overflow faults.
        values[i] = static_cast<int>(static_cast<unsigned int>(values[i]) - 1u);
    }
    return true;
}

// ---------------------------------------------------------------------------
// System queries

uint64_t VTGetTotalPhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // If either query fails or reports no value, the result is 0.
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

VTString VTGetOSName() {
    VTString name;
    // The lambda returns false after the first PRETTY_NAME line so that reading stops; other lines
    // return true to keep going.
    auto readPrettyName = [&name](const char* line, size_t) {
        if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) return true;
        name = OsReleaseValue(line + 12);
        return false;
    };
    // The second file is tried only when the first cannot be opened, not when it lacks
    // PRETTY_NAME.
    if (!ForEachLine("/etc/os-release", readPrettyName)) ForEachLine("/usr/lib/os-release", readPrettyName);
    name.Trim(true);

    struct utsname system;
    if (uname(&system) == 0) {
        VTString kernel = VTStringFormat("%s %s %s", system.sysname, system.release, system.machine);
        kernel.SimplifyWhiteSpace();
        if (!kernel.IsEmpty()) {
            if (!name.IsEmpty()) name += ", ";
            name += kernel;
        }
    }
    // Ensures the result is assigned a text even when neither source gave anything.
    if (!name.GetPtr()) name = "";
    return name;
}

bool VTGetProcessorInfo(VTString* vendor, VTString* name, VTString* identifier) {
    VTString vendorText = "", nameText = "", family, model, stepping;
    auto readLine = [&](const char* line, size_t length) {
        // A blank line ends a processor block. Reading stops at the first blank line once a vendor
        // or name is known; leading blank lines are skipped.
        if (length == 0) return nameText.IsEmpty() && vendorText.IsEmpty();  // end of the first processor
        const char* colon = std::strchr(line, ':');
        if (!colon) return true;
        VTString key;
        // The key is the text before the first colon, trimmed of spaces and tabs.
        key.Set(line, static_cast<int>(colon - line));
        key.Trim(true);
        VTString value = VTStringFromUTF8(colon + 1, -1);
        value.Trim(true);
        value.SimplifyWhiteSpace();
        const char* k = key.GetStr();
        // Several /proc/cpuinfo key spellings feed the same field. Only the first value found is
        // kept, so later processor blocks cannot overwrite it.
        if (std::strcmp(k, "vendor_id") == 0 || std::strcmp(k, "CPU implementer") == 0) {
            if (vendorText.IsEmpty()) vendorText = value;
        } else if (std::strcmp(k, "model name") == 0 || std::strcmp(k, "Processor") == 0 ||
                   std::strcmp(k, "cpu model") == 0 || std::strcmp(k, "cpu") == 0) {
            if (nameText.IsEmpty()) nameText = value;
        } else if (std::strcmp(k, "cpu family") == 0) {
            if (family.IsEmpty()) family = value;
        } else if (std::strcmp(k, "model") == 0) {
            if (model.IsEmpty()) model = value;
        } else if (std::strcmp(k, "stepping") == 0) {
            if (stepping.IsEmpty()) stepping = value;
        }
        return true;
    };
    const bool read = ForEachLine("/proc/cpuinfo", readLine);

    VTString identifierText = "";
    if (!family.IsEmpty() || !model.IsEmpty()) {
        struct utsname system;
        // The identifier is built only when a family or model was found; the machine name falls
        // back to empty if uname fails.
        const char* machine = uname(&system) == 0 ? system.machine : "";
        identifierText.Format("%s Family %s Model %s Stepping %s", machine, family.GetStr(), model.GetStr(),
                              stepping.GetStr());
        identifierText.SimplifyWhiteSpace();
    }
    if (vendor) *vendor = vendorText;
    if (name) *name = nameText;
    if (identifier) *identifier = identifierText;
    // The result is false when the file is unreadable, or when vendor, name and identifier all
    // came out empty.
    return read && !(vendorText.IsEmpty() && nameText.IsEmpty() && identifierText.IsEmpty());
}

VTFontDesc VTCreateFont(int dotsPerInchY, const char* faceName, int size, int height, unsigned int styleBits) {
    VTFontDesc font;
    if (size != 0) {
        // Tenths of a point to pixels: product and quotient in single precision.
        const float pixels = static_cast<float>(dotsPerInchY) * static_cast<float>(size) / 72.0f;
        const double rounded = std::fabs(static_cast<double>(pixels)) / 10.0 + 0.5;
        // Values too large for an int are clamped to -INT_MAX.
        font.height = rounded < static_cast<double>(INT_MAX) ? -static_cast<int>(rounded) : -INT_MAX;
    } else {
        font.height = height;
    }
    font.weight = (styleBits & VT_FONT_BOLD) ? 700 : 0;
    font.italic = (styleBits & VT_FONT_ITALIC) != 0;
    font.underline = (styleBits & VT_FONT_UNDERLINE) != 0;
    // A null face name becomes empty, and longer names are cut to 31 characters.
    font.faceName = VTString(faceName ? faceName : "").Left(31);
    return font;
}
