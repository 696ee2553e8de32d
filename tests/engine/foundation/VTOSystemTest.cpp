/*
 * Checks the system helpers: stopwatches against both the real clock and a hand-driven one, date
 * and time reading, number helpers, byte order, memory size, OS and processor names, and font
 * descriptions. FakeTime installs FakeClock through VTTestSetTimeSource, and tests then move time
 * by assigning g_fakeNow. The FakeTime object must outlive every stopwatch that reads the fake
 * clock, because its destructor removes the source again. Memory, OS and processor values are
 * compared with what sysconf, uname, /etc/os-release and /proc/cpuinfo report on the host.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "VTOSystem.h"

namespace {

// This is the value FakeClock hands out. It is one global, so only one FakeTime should be alive at
// a time.
unsigned int g_fakeNow = 0;
unsigned int FakeClock() { return g_fakeNow; }

// Installs a hand-driven clock for the lifetime of the object.
struct FakeTime {
    // The start value is stored before the source is installed, so the very first read already
    // sees it.
    explicit FakeTime(unsigned int start) {
        g_fakeNow = start;
        VTTestSetTimeSource(FakeClock);
    }
    // Handing back nullptr takes the fake source out, so later tests such as the wall-time one
    // read a real clock again.
    ~FakeTime() { VTTestSetTimeSource(nullptr); }
};

// When a signal interrupts nanosleep, it writes the time still left into ts, so the loop resumes
// the remaining wait instead of starting over. For example, 100 ms becomes {0, 100000000}.
void SleepMs(int ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace

// Both modes of the second constructor argument are run. The bounds of 90 to 5000 ms are loose on
// purpose, to allow for scheduler delay around the real sleep.
TEST(VTSystem, StopwatchMeasuresWallTimeNotProcessorTime) {
    for (bool multimedia : {false, true}) {
        VTStopwatch watch(true, multimedia);
        SleepMs(100);  // the process sleeps: no processor time passes
        const int ms = watch.GetElapsedMs();
        EXPECT_GE(ms, 90) << multimedia;
        EXPECT_LT(ms, 5000) << multimedia;
        // The seconds value is read a moment after the milliseconds value, hence the 0.05 s
        // tolerance.
        EXPECT_NEAR(watch.GetElapsedSeconds(), ms / 1000.0f, 0.05f);
    }
}

// Time is driven by hand from a start of 1000, so every expected value is an exact difference of
// the values set below.
TEST(VTSystem, StopwatchLapsAndWrapAround) {
    FakeTime time(1000);
    VTStopwatch watch(true, true);
    g_fakeNow = 1250;
    EXPECT_EQ(watch.GetElapsedMs(), 250);
    // Passing true returns the lap and restarts it at 1250, which is why the lap read at 1300 is
    // 50.
    EXPECT_EQ(watch.GetLapMs(true), 250);  // the next lap starts now
    g_fakeNow = 1300;
    EXPECT_EQ(watch.GetLapMs(), 50);
    EXPECT_FLOAT_EQ(watch.GetLapSeconds(), 0.05f);
    // StartLap at 1300 makes the lap at 1310 equal to 10, while elapsed still counts from 1000 and
    // is 310.
    watch.StartLap();
    g_fakeNow = 1310;
    EXPECT_EQ(watch.GetLapMs(), 10);
    EXPECT_EQ(watch.GetElapsedMs(), 310);
    g_fakeNow = 4567;
    // 4567 - 1000 = 3567 ms, which is shown as seconds with three decimals.
    EXPECT_STREQ(watch.GetElapsedText().GetStr(), "3.567");

    // With the first argument false, the start stays 0, so elapsed equals the raw clock value.
    VTStopwatch unstarted(false, false);  // counts from the clock's zero
    EXPECT_EQ(unstarted.GetElapsedMs(), 4567);

    // The 32-bit clock runs over: the difference stays right.
    g_fakeNow = 0xFFFFFF00u;
    VTStopwatch across(true, false);
    g_fakeNow = 0x100u;
    // The unsigned subtraction 0x100 - 0xFFFFFF00 wraps modulo 2^32 to 0x200.
    EXPECT_EQ(across.GetElapsedMs(), 0x200);
    EXPECT_EQ(VTGetTimeMs(), 0x100u);
}

TEST(VTSystem, DateAndTime) {
    VTDateTime utc, local;
    ASSERT_TRUE(VTGetDateTime(&utc, false));
    ASSERT_TRUE(VTGetDateTime(&local, true));
    EXPECT_FALSE(VTGetDateTime(nullptr, true));
    time_t now = time(nullptr);
    struct tm expected;
    gmtime_r(&now, &expected);
    EXPECT_EQ(utc.year, expected.tm_year + 1900);
    EXPECT_EQ(utc.month, expected.tm_mon + 1);
    EXPECT_GE(utc.millisecond, 0);
    EXPECT_LE(utc.millisecond, 999);
    for (const VTDateTime* d : {&utc, &local}) {
        EXPECT_GE(d->month, 1);
        EXPECT_LE(d->month, 12);
        EXPECT_GE(d->day, 1);
        EXPECT_LE(d->day, 31);
        EXPECT_LE(d->hour, 23);
        EXPECT_LE(d->minute, 59);
        // Up to 60 is allowed so that a leap second still passes.
        EXPECT_LE(d->second, 60);
    }
}

// Each case rounds up to 1, 2 or 5 times a power of ten: 120 gives 200, 7 gives 10 and 0.3 gives
// 0.5. Zero, negative, tiny and NaN inputs give 0. 3e38 would round up to 5e38, which is past the
// float range, hence the infinity.
TEST(VTSystem, NiceNumber) {
    struct Case {
        float x, nice;
    } cases[] = {
        {0.3f, 0.5f}, {1.0f, 1.0f}, {120.0f, 200.0f}, {7.0f, 10.0f}, {0.5f, 0.5f}, {2.0f, 2.0f},
        {50.0f, 50.0f}, {9.5f, 10.0f}, {0.2f, 0.5f}, {0.05f, 0.1f}, {1.5f, 2.0f},
        {0.0f, 0.0f}, {-3.0f, 0.0f}, {1e-31f, 0.0f}, {NAN, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(VTNiceNumber(c.x), c.nice) << c.x;
    EXPECT_TRUE(std::isinf(VTNiceNumber(3e38f)));
}

TEST(VTSystem, DigitsIndicesAndByteOrder) {
    struct Case {
        int n, digits;
    } cases[] = {{0, 0}, {7, 1}, {10, 2}, {999, 3}, {-1, 10}, {2147483647, 10}};
    for (const Case& c : cases) EXPECT_EQ(VTGetNumDigits(c.n), c.digits) << c.n;

    int values[] = {1, 5, 0, -2147483647 - 1};
    // A count of 0 succeeds and leaves the array untouched.
    EXPECT_TRUE(VTDecrementValues(values, 0));
    EXPECT_EQ(values[0], 1);
    EXPECT_TRUE(VTDecrementValues(values, 4));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[2], -1);
    // Decrementing the most negative int wraps around to INT_MAX.
    EXPECT_EQ(values[3], 2147483647);
    EXPECT_FALSE(VTDecrementValues(nullptr, 2));
    // A null array and a negative count are both refused.
    EXPECT_FALSE(VTDecrementValues(values, -1));

    // The first stored byte is 0x01 only on a big-endian machine. The next check also requires the
    // test host to be little-endian.
    const unsigned int probe = 0x01020304u;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    EXPECT_EQ(VTIsBigEndian(), first == 0x01);
    EXPECT_FALSE(VTIsBigEndian());
}

TEST(VTSystem, PhysicalMemoryAndSystemNames) {
    const unsigned long long expected =
        static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE));
    EXPECT_EQ(VTGetTotalPhysicalMemory(), expected);
    EXPECT_GT(VTGetTotalPhysicalMemory(), 1ull << 20);  // a 64-bit count, not cut to 32 bits

    VTString os = VTGetOSName();
    ASSERT_FALSE(os.IsEmpty());
    struct utsname system;
    ASSERT_EQ(uname(&system), 0);
    EXPECT_GE(os.Find(system.release), 0) << os.GetStr();
    EXPECT_GE(os.Find(system.machine), 0) << os.GetStr();
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line)) {
        // Only quoted PRETTY_NAME lines without backslash escapes are used, because the value is
        // cut out literally between the quotes. 13 is the length of the PRETTY_NAME=" prefix.
        if (line.rfind("PRETTY_NAME=\"", 0) != 0 || line.find('\\') != std::string::npos) continue;
        std::string pretty = line.substr(13, line.find('"', 13) - 13);
        EXPECT_TRUE(os.StartsWith(pretty.c_str())) << os.GetStr() << " / " << pretty;
        // The ", " separator must come after the pretty name, not inside it.
        EXPECT_GE(os.Find(", "), static_cast<int>(pretty.size()));
    }

    // The outputs are preset to "x" so the test can tell that the call overwrites them even when
    // it reports failure.
    VTString vendor("x"), name("x"), identifier("x");
    bool known = VTGetProcessorInfo(&vendor, &name, &identifier);
    if (known) {
        EXPECT_FALSE(vendor.IsEmpty() && name.IsEmpty() && identifier.IsEmpty());
    }
    EXPECT_NE(vendor.GetPtr(), nullptr);  // set (maybe to ""), never left as it was
    EXPECT_STRNE(vendor.GetStr(), "x");
    std::ifstream cpuinfo("/proc/cpuinfo");
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        EXPECT_NE(std::string(name.GetStr()), "") << line;
        EXPECT_NE(line.find(name.GetStr()), std::string::npos) << line;
        break;
    }
    // Null outputs are accepted, and the result is the same as with real ones.
    EXPECT_TRUE(VTGetProcessorInfo(nullptr, nullptr, nullptr) == known);
}

TEST(VTSystem, FontDescription) {
    // 10 pt at 96 dpi: 96 * 100 / 72 = 133.3 tenths, 13.8 rounds down to 13.
    VTFontDesc f = VTCreateFont(96, "Arial", 100, 55, VT_FONT_BOLD | VT_FONT_UNDERLINE);
    EXPECT_STREQ(f.faceName.GetStr(), "Arial");
    EXPECT_EQ(f.height, -13);
    // Bold gives weight 700, and no style flags give weight 0.
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.IsBold());
    EXPECT_FALSE(f.italic);
    EXPECT_TRUE(f.underline);

    struct Case {
        int dpi, size, height, expected;
    } cases[] = {{96, 120, 0, -16}, {72, 100, 0, -10}, {96, -100, 0, -13}, {96, 0, 22, 22}, {96, 0, -9, -9}, {300, 85, 0, -35}};
    for (const Case& c : cases) EXPECT_EQ(VTCreateFont(c.dpi, "Arial", c.size, c.height, 0).height, c.expected) << c.size;

    VTFontDesc plain = VTCreateFont(96, "An extremely long face name beyond the limit", 0, 12, VT_FONT_ITALIC);
    // A long face name is cut to 31 characters, and a null name gives an empty one.
    EXPECT_EQ(plain.faceName.GetLength(), 31);
    EXPECT_EQ(plain.weight, 0);
    EXPECT_TRUE(plain.italic);
    EXPECT_EQ(VTCreateFont(96, nullptr, 0, 12, 0).faceName.GetLength(), 0);
}
