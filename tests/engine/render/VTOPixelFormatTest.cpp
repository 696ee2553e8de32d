// Pixel-format searches on synthetic descriptor lists.
#include "VTOPixelFormat.h"

#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTORenderContextWin.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace {

const VTuint kWindowGL = VT_PFD_DRAW_TO_WINDOW | VT_PFD_SUPPORT_OPENGL;

// Only flags, pixel type, colour bits and depth bits are set; every other descriptor field stays
// zero. The byte casts would truncate values above 255, but every value used here fits.
VTPixelFormatDescriptor Format(VTuint flags, int colorBits, int depthBits, int pixelType = VT_PFD_TYPE_RGBA) {
    VTPixelFormatDescriptor f = {};
    f.nSize = sizeof(f);
    f.nVersion = 1;
    f.dwFlags = flags;
    f.iPixelType = static_cast<VTubyte>(pixelType);
    f.cColorBits = static_cast<VTubyte>(colorBits);
    f.cDepthBits = static_cast<VTubyte>(depthBits);
    return f;
}

// Best offers every index 0..n-1 as a candidate, so its result is a 0-based index into formats, or
// -1 when nothing qualifies. For an empty list it passes a count of 0.
int Best(const std::vector<VTPixelFormatDescriptor>& formats, int depth, int colour) {
    std::vector<int> all;
    for (size_t i = 0; i < formats.size(); i++) all.push_back(static_cast<int>(i));
    return VTFindBestPixelFormat(formats.data(), all.data(), static_cast<int>(all.size()), depth, colour);
}

}  // namespace

// Each case asks for depth 32 and colour 24. The expected results give this ranking: formats below
// 16 depth bits are dropped; an exact depth-and-colour match wins; otherwise the deeper depth
// buffer wins, then the richer colour. For example, in the second case (32c,32d), (24c,32d) and
// (24c,24d) give 1, the exact match.
TEST(VTPixelFormatSearch, BestMatchPrefersExactThenDeepestDepth) {
    struct Case {
        const char* what;
        std::vector<VTPixelFormatDescriptor> formats;
        int expected;
    } cases[] = {
        {"depth 24 wins over depth 16 when 32 is asked",
         {Format(0, 32, 16), Format(0, 32, 24)}, 1},
        {"exact depth and colour wins over a deeper one",
         {Format(0, 32, 32), Format(0, 24, 32), Format(0, 24, 24)}, 1},
        {"depth before colour", {Format(0, 32, 16), Format(0, 16, 24)}, 1},
        {"richer colour at equal depth", {Format(0, 16, 24), Format(0, 32, 24)}, 1},
        {"colour below 16 still taken with depth 16", {Format(0, 8, 16), Format(0, 4, 15)}, 0},
        {"all below 16 depth bits", {Format(0, 24, 8), Format(0, 32, 15), Format(0, 24, 0)}, -1},
        {"empty list", {}, -1},
    };
    // Best(formats, depth, colour): here depth is 32 and colour is 24. The streamed text names the
    // failing case.
    for (const Case& c : cases) EXPECT_EQ(c.expected, Best(c.formats, 32, 24)) << c.what;

    // Only the listed candidates count, in list order.
    std::vector<VTPixelFormatDescriptor> formats = {Format(0, 24, 32), Format(0, 24, 24), Format(0, 24, 24)};
    // Entries 1 and 2 are identical (colour 24, depth 24). Index 0, the exact depth-32 match, is
    // not offered, so it cannot win. Getting 2 shows that a tie goes to the earlier candidate in
    // the list, not to the lower index.
    const int candidates[] = {2, 1};
    EXPECT_EQ(2, VTFindBestPixelFormat(formats.data(), candidates, 2, 32, 24));
}

// The In searches return 1-based format numbers, as the trailing comments count them, and 0 for
// none. The two booleans are double buffering and then stereo.
TEST(VTPixelFormatSearch, HardwareSearch) {
    const VTuint db = VT_PFD_DOUBLEBUFFER;
    std::vector<VTPixelFormatDescriptor> formats = {
        VTPixelFormatDescriptor{},                               // 1: could not be described
        Format(kWindowGL | db | VT_PFD_GENERIC_FORMAT, 24, 32),  // 2: generic
        Format(kWindowGL | db, 24, 16),                          // 3
        Format(kWindowGL, 24, 24),                               // 4: single-buffered
        Format(kWindowGL | db, 24, 24, VT_PFD_TYPE_COLORINDEX),  // 5: colour index
        Format(VT_PFD_SUPPORT_OPENGL | db, 24, 24),              // 6: not for windows
        Format(kWindowGL | db, 24, 24),                          // 7
    };
    // Double buffering with depth 32 drops 1 (empty), 2 (generic), 4 (single-buffered), 5 (colour
    // index) and 6 (no window flag). That leaves 3 (depth 16) and 7 (depth 24), and the deeper 7
    // wins.
    const int n = static_cast<int>(formats.size());
    EXPECT_EQ(7, VTFindHardwarePixelFormatIn(formats.data(), n, 32, 24, true, false));
    // With single buffering and depth 24 asked, the single-buffered format 4 is the one expected.
    EXPECT_EQ(4, VTFindHardwarePixelFormatIn(formats.data(), n, 24, 24, false, false));
    // Stereo asked but not offered: a format without stereo, no failure.
    EXPECT_EQ(7, VTFindHardwarePixelFormatIn(formats.data(), n, 32, 24, true, true));
    // Stereo asked and offered: only stereo formats are considered.
    formats.push_back(Format(kWindowGL | db | VT_PFD_STEREO, 24, 16));  // 8
    // Format 8 has only 16 depth bits, yet it wins over the deeper 7 because it is the only stereo
    // format offered.
    EXPECT_EQ(8, VTFindHardwarePixelFormatIn(formats.data(), n + 1, 32, 24, true, true));
    // Without stereo asked, format 7's deeper buffer beats format 8's 16 bits.
    EXPECT_EQ(7, VTFindHardwarePixelFormatIn(formats.data(), n + 1, 32, 24, true, false));

    // Only shallow depth buffers, or only generic formats: nothing.
    std::vector<VTPixelFormatDescriptor> shallow = {Format(kWindowGL | db, 24, 8), Format(kWindowGL | db, 32, 15)};
    // Depths 8 and 15 are both under the 16-bit minimum.
    EXPECT_EQ(0, VTFindHardwarePixelFormatIn(shallow.data(), 2, 32, 24, true, false));
    // Only the first two entries are searched: the empty descriptor and the generic one.
    EXPECT_EQ(0, VTFindHardwarePixelFormatIn(formats.data(), 2, 32, 24, true, false));
    // A null list with a count of 0 returns 0.
    EXPECT_EQ(0, VTFindHardwarePixelFormatIn(nullptr, 0, 32, 24, true, false));
}

// The boolean is double buffering. The expected results show that the software search takes only
// generic, RGBA formats without the generic-accelerated flag, with a matching buffering mode, and
// with at least one of draw-to-window or OpenGL support.
TEST(VTPixelFormatSearch, SoftwareSearch) {
    const VTuint generic = VT_PFD_GENERIC_FORMAT;
    std::vector<VTPixelFormatDescriptor> formats = {
        Format(kWindowGL | VT_PFD_DOUBLEBUFFER, 24, 32),                                  // 1: not generic
        Format(kWindowGL | generic | VT_PFD_GENERIC_ACCELERATED | VT_PFD_DOUBLEBUFFER, 24, 32),  // 2
        Format(VT_PFD_DRAW_TO_WINDOW | generic, 24, 32),                                  // 3: single
        Format(VT_PFD_SUPPORT_OPENGL | generic | VT_PFD_DOUBLEBUFFER, 24, 32),            // 4: double
        Format(VT_PFD_DRAW_TO_BITMAP | generic | VT_PFD_DOUBLEBUFFER, 24, 32),            // 5: neither flag
        Format(kWindowGL | generic | VT_PFD_DOUBLEBUFFER, 24, 32, VT_PFD_TYPE_COLORINDEX),  // 6
    };
    const int n = static_cast<int>(formats.size());
    // Format 2 is generic and double-buffered but carries the accelerated flag, so format 4 is
    // chosen even though it lacks draw-to-window.
    EXPECT_EQ(4, VTFindSoftwarePixelFormatIn(formats.data(), n, 32, 24, true));
    EXPECT_EQ(3, VTFindSoftwarePixelFormatIn(formats.data(), n, 32, 24, false));
    // Single buffering refuses double-buffered formats and the other way round.
    EXPECT_EQ(0, VTFindSoftwarePixelFormatIn(formats.data() + 3, 1, 32, 24, false));
    // data() + 2 starts at format 3, which is single-buffered, while double buffering is asked.
    EXPECT_EQ(0, VTFindSoftwarePixelFormatIn(formats.data() + 2, 1, 32, 24, true));
    std::vector<VTPixelFormatDescriptor> shallow = {Format(kWindowGL | generic, 24, 8)};
    // A depth of 8 is below the minimum even though the format is generic.
    EXPECT_EQ(0, VTFindSoftwarePixelFormatIn(shallow.data(), 1, 32, 24, false));
}

// The wanted descriptor's flags must all be present, but extra flags are allowed.
TEST(VTPixelFormatSearch, SystemChoiceNeedsEveryFlagAsked) {
    const VTuint db = VT_PFD_DOUBLEBUFFER;
    std::vector<VTPixelFormatDescriptor> formats = {
        Format(VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL, 24, 32),
        Format(kWindowGL, 24, 32),
        Format(kWindowGL | db, 24, 16),
        Format(kWindowGL | db | VT_PFD_STEREO, 24, 24),
    };
    VTPixelFormatDescriptor wanted = Format(kWindowGL | db, 24, 32);
    // Format 1 lacks draw-to-window and format 2 lacks double buffering. Formats 3 (depth 16) and
    // 4 (stereo, depth 24) both qualify, and 4 is expected.
    EXPECT_EQ(4, VTChoosePixelFormatFromDescriptor(formats.data(), 4, wanted));
    wanted = Format(VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL, 24, 32);
    EXPECT_EQ(1, VTChoosePixelFormatFromDescriptor(formats.data(), 4, wanted));
    wanted = Format(kWindowGL | VT_PFD_STEREO, 24, 32);
    // Only format 4 has stereo. Its unrequested double-buffer flag does not disqualify it.
    EXPECT_EQ(4, VTChoosePixelFormatFromDescriptor(formats.data(), 4, wanted));
    wanted = Format(kWindowGL, 24, 32, VT_PFD_TYPE_COLORINDEX);
    // No format is colour index, so the pixel type must match too.
    EXPECT_EQ(0, VTChoosePixelFormatFromDescriptor(formats.data(), 4, wanted));
}

TEST(VTPixelFormatSearch, DeviceContextWithoutFormats) {
    // A default-constructed context has no formats. The count is preset to 7 so that the reset to
    // 0 is visible.
    VTDeviceContext none;
    int count = 7;
    EXPECT_EQ(nullptr, VTGetAvailablePixelFormats(&none, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, VTFindHardwarePixelFormat(&none, 32, 24, true, false));
    EXPECT_EQ(0, VTFindSoftwarePixelFormat(&none, 32, 24, true));
    EXPECT_EQ(0, VTChoosePixelFormat(&none, 32, 24, true, true, false, false));
    EXPECT_EQ(0, VTFindHardwarePixelFormat(nullptr, 32, 24, true, false));

    // A window device context without a display has no formats either.
    VTDeviceContext window;
    // A window target with a null display.
    window.SetWindow(nullptr, 12345);
    EXPECT_EQ(nullptr, VTGetAvailablePixelFormats(&window, &count));

    // Rows of a bitmap are padded to 4 bytes.
    VTDeviceContext bitmap;
    unsigned char bits[4];
    bitmap.SelectBitmap(bits, 5, 1, 24);
    EXPECT_EQ(16u, bitmap.GetRowStride());
    bitmap.SelectBitmap(bits, 4, 1, 24);
    EXPECT_EQ(12u, bitmap.GetRowStride());
}

namespace {

// The synthetic list the enumerator hands out.
std::vector<VTPixelFormatDescriptor> g_formats;

// The enumerator sets the count even when the list is empty, and returns null in that case.
// Otherwise it hands out a new VTMemAlloc copy on each call, so edits to g_formats show in the
// next search.
VTPixelFormatDescriptor* SyntheticFormats(VTDeviceContext*, int* count) {
    *count = static_cast<int>(g_formats.size());
    if (g_formats.empty()) return nullptr;
    auto* copy = static_cast<VTPixelFormatDescriptor*>(VTMemAlloc(g_formats.size() * sizeof(VTPixelFormatDescriptor)));
    memcpy(copy, g_formats.data(), g_formats.size() * sizeof(VTPixelFormatDescriptor));
    return copy;
}

// SetUp installs the synthetic enumerator and silences error logging. TearDown removes the
// enumerator, empties the list and restores logging, so later tests see the defaults again.
class SyntheticDeviceContext : public ::testing::Test {
protected:
    void SetUp() override {
        VTSetPixelFormatEnumerator(SyntheticFormats);
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
    }
    void TearDown() override {
        VTSetPixelFormatEnumerator(nullptr);
        g_formats.clear();
        VTSetErrorLogging(m_logging);
    }
    VTDeviceContext m_dc;
    bool m_logging = true;
};

}  // namespace

TEST_F(SyntheticDeviceContext, ChoiceForADeviceContext) {
    const VTuint db = VT_PFD_DOUBLEBUFFER;
    g_formats = {
        Format(VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL | VT_PFD_GENERIC_FORMAT, 24, 32),  // 1
        Format(kWindowGL | db | VT_PFD_GENERIC_FORMAT, 24, 16),                                // 2
        Format(kWindowGL | db, 24, 24),                                                        // 3
        Format(kWindowGL | db | VT_PFD_STEREO, 24, 16),                                        // 4
    };
    // A window: the hardware search, stereo when asked.
    EXPECT_EQ(3, VTChoosePixelFormat(&m_dc, 32, 24, true, true, false, false));
    EXPECT_EQ(4, VTChoosePixelFormat(&m_dc, 32, 24, true, true, false, true));
    EXPECT_EQ(3, VTFindHardwarePixelFormat(&m_dc, 32, 24, true, false));
    // A bitmap target takes the system choice and ignores stereo.
    EXPECT_EQ(1, VTChoosePixelFormat(&m_dc, 32, 24, false, true, false, true));
    EXPECT_EQ(1, VTChooseSystemPixelFormat(&m_dc, 32, 24, false, false, false));
    // The system choice asked for a window.
    EXPECT_EQ(4, VTChoosePixelFormat(&m_dc, 32, 24, true, true, true, true));
    // The system choice for a window without stereo gives 3, the same as the hardware search.
    EXPECT_EQ(3, VTChoosePixelFormat(&m_dc, 32, 24, true, true, true, false));

    // Without hardware formats the software search follows.
    g_formats[2].dwFlags |= VT_PFD_GENERIC_FORMAT;
    g_formats[3].dwFlags |= VT_PFD_GENERIC_FORMAT;
    EXPECT_EQ(0, VTFindHardwarePixelFormat(&m_dc, 32, 24, true, false));
    EXPECT_EQ(3, VTChoosePixelFormat(&m_dc, 32, 24, true, true, false, false));
    EXPECT_EQ(3, VTFindSoftwarePixelFormat(&m_dc, 32, 24, true));

    // With no formats at all, every path yields 0.
    g_formats.clear();
    EXPECT_EQ(0, VTChoosePixelFormat(&m_dc, 32, 24, true, true, false, false));
}

// The acceleration values expected are 1 for a format without the generic flag, -1 for generic
// plus generic-accelerated, and 0 for plain generic.
TEST_F(SyntheticDeviceContext, PixelFormatInfo) {
    g_formats = {
        Format(kWindowGL | VT_PFD_DOUBLEBUFFER | VT_PFD_STEREO, 24, 24),
        Format(kWindowGL | VT_PFD_GENERIC_FORMAT | VT_PFD_GENERIC_ACCELERATED, 32, 16),
        Format(VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL | VT_PFD_GENERIC_FORMAT, 24, 32),
    };
    struct Case {
        int format;
        int depth, colour;
        bool doubleBuffer;
        signed char acceleration;
        bool bitmap, stereo;
    } cases[] = {
        {1, 24, 24, true, 1, false, true},
        {2, 16, 32, false, -1, false, false},
        {3, 32, 24, false, 0, true, false},
    };
    for (const Case& c : cases) {
        int depth = -1, colour = -1;
        // Each output is preset to the opposite of the expected value, or to 9 for acceleration,
        // so that an unwritten output fails the check.
        bool doubleBuffer = !c.doubleBuffer, bitmap = !c.bitmap, stereo = !c.stereo;
        signed char acceleration = 9;
        ASSERT_TRUE(VTRenderContextWin::GetPixelFormatInfo(&m_dc, c.format, &depth, &colour, &doubleBuffer,
                                                           &acceleration, &bitmap, &stereo));
        EXPECT_EQ(c.depth, depth) << c.format;
        EXPECT_EQ(c.colour, colour) << c.format;
        EXPECT_EQ(c.doubleBuffer, doubleBuffer) << c.format;
        EXPECT_EQ(c.acceleration, acceleration) << c.format;
        EXPECT_EQ(c.bitmap, bitmap) << c.format;
        EXPECT_EQ(c.stereo, stereo) << c.format;
    }
    // Only the outputs given are written; unknown formats cannot be described.
    signed char acceleration = 9;
    // Only the acceleration pointer is given; the other outputs are null.
    EXPECT_TRUE(VTRenderContextWin::GetPixelFormatInfo(&m_dc, 2, nullptr, nullptr, nullptr, &acceleration));
    EXPECT_EQ(-1, acceleration);
    int depth = 5;
    // Index 4 is past the three formats and index 0 is below the 1-based range. Both fail, and
    // depth keeps its 5.
    EXPECT_FALSE(VTRenderContextWin::GetPixelFormatInfo(&m_dc, 4, &depth));
    EXPECT_FALSE(VTRenderContextWin::GetPixelFormatInfo(&m_dc, 0, &depth));
    EXPECT_EQ(5, depth);
}
