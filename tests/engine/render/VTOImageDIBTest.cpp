// DIB sections: BMP files read without trusting their sizes, written back,
// converted between bit counts, their palettes, the octree quantiser, and a
// section as the bitmap an off-screen render context draws into.
#include "VTOImageDIB.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOAlloc.h"
#include "VTOImage.h"
#include "VTOImageFile.h"
#include "VTOPixelFormat.h"
#include "VTORenderContextWin.h"

namespace dibsectiontest {

// Each test runs with error logging off in its own temporary directory; TearDown turns failure
// injection off and releases any current render context before restoring the logging setting, so
// one test's state does not reach the next.
class DIBSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous setting is kept so TearDown can put it back.
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
    }
    void TearDown() override {
        // Even a test stopped by a failed ASSERT leaves no allocation failures pending.
        VTTestSetAllocFailures(0);
        VTReleaseCurrentRenderContext();
        VTSetErrorLogging(m_logging);
    }
    // Files go into this test's own temporary directory.
    std::string Path(const std::string& name) const { return m_dir.File(name); }
    static VTString V(const std::string& s) { return VTString(s.c_str()); }

    vorntest::TempDir m_dir;

private:
    bool m_logging = true;
};

// Little-endian, low byte first; only the low 16 bits of v are written.
void Put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
// The low half goes at at and the high half two bytes later, so 0x11223344 is stored as 44 33 22
// 11.
void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, v);
    Put16(s, at + 2, v >> 16);
}
// Reads from the highest byte down, shifting each in, so bytes 44 33 22 11 give back 0x11223344.
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// A BMP file as a program would write it: headers, a colour table of
// `colors` entries (entry i = (i, 2i, 3i)), then the rows, each row r of
// bytes value(r, k) padded to 4 bytes.
struct BMPFile {
    // The defaults make a 3 by 2 file of 24 bits with no colour table, 78 bytes in all.
    int width = 3, height = 2, bitCount = 24, colors = 0;
    uint32_t compression = 0;
    // Row r, byte k holds r * 50 + k, so row 1, byte 2 is 52.
    std::function<uint8_t(int, int)> value = [](int r, int k) { return static_cast<uint8_t>(r * 50 + k); };

    std::string Bytes() const {
        // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
        // 3 words, 12 bytes.
        const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
        // 54 bytes of file and info headers, then 4 bytes per colour entry.
        std::string s(54 + 4 * static_cast<size_t>(colors), '\0');
        s[0] = 'B';
        s[1] = 'M';
        // The pixel offset is written before the rows are appended, so it is the headers plus the
        // table.
        Put32(s, 10, static_cast<uint32_t>(s.size()));
        Put32(s, 14, 40);
        Put32(s, 18, static_cast<uint32_t>(width));
        Put32(s, 22, static_cast<uint32_t>(height));
        Put16(s, 26, 1);
        Put16(s, 28, static_cast<uint32_t>(bitCount));
        Put32(s, 30, compression);
        Put32(s, 46, static_cast<uint32_t>(colors));
        // Entries are stored blue, green, red, reserved, so entry i reads as red i, green 2i, blue
        // 3i.
        for (int i = 0; i < colors; ++i) {
            s[54 + 4 * i] = static_cast<char>(3 * i);  // blue
            s[55 + 4 * i] = static_cast<char>(2 * i);
            s[56 + 4 * i] = static_cast<char>(i);
        }
        // A negative height is kept in the header, but the number of rows written is its
        // magnitude.
        const int rows = height < 0 ? -height : height;
        for (int r = 0; r < rows; ++r)
            for (size_t k = 0; k < stride; ++k) s += static_cast<char>(value(r, static_cast<int>(k)));
        // The file size goes in last, once the rows are appended, so it matches the final length;
        // the image size field stays 0.
        Put32(s, 2, static_cast<uint32_t>(s.size()));
        return s;
    }
};

}  // namespace dibsectiontest

using namespace dibsectiontest;

// Each damaged or unsupported file is refused with its code, and nothing is
// read beyond the data (the sanitizers watch).
TEST_F(DIBSectionTest, LoadRefusesWhatItCannotTrust) {
    // The default file, which loads; each case damages a copy of it or builds a file from edited
    // fields.
    const std::string good = BMPFile().Bytes();
    struct Case {
        const char* name;
        std::function<std::string()> make;
        int code;
    };
    // The edit runs on a fresh copy of good at each call, so no case sees another's changes.
    auto edited = [&](std::function<void(std::string&)> edit) {
        return [good, edit]() {
            std::string s = good;
            edit(s);
            return s;
        };
    };
    // Fields edited before Bytes() keep the stride, offset and size fields consistent with them.
    auto file = [](std::function<void(BMPFile&)> edit) {
        return [edit]() {
            BMPFile f;
            edit(f);
            return f.Bytes();
        };
    };
    // Two codes are expected: 1105 in the cases where the bytes run out before the header, table
    // or rows end, 1109 in all the others.
    const Case cases[] = {
        {"size field one byte off", edited([](std::string& s) { Put32(s, 2, static_cast<uint32_t>(s.size() + 1)); }),
         1109},
        {"not BM", edited([](std::string& s) { s[1] = 'A'; }), 1109},
        {"reserved word set", edited([](std::string& s) { s[6] = 1; }), 1109},
        {"run-length coded 8 bits", file([](BMPFile& f) { f.bitCount = 8; f.compression = 1; }), 1109},
        {"bit fields", file([](BMPFile& f) { f.bitCount = 16; f.compression = 3; }), 1109},
        {"core header", edited([](std::string& s) { Put32(s, 14, 12); }), 1109},
        {"two planes", edited([](std::string& s) { Put16(s, 26, 2); }), 1109},
        {"top-down rows", file([](BMPFile& f) { f.height = -2; }), 1109},
        {"width 0", file([](BMPFile& f) { f.width = 0; }), 1109},
        {"negative width", edited([](std::string& s) { Put32(s, 18, 0xfffffffd); }), 1109},
        {"height 0", file([](BMPFile& f) { f.height = 0; }), 1109},
        {"bit count 2", edited([](std::string& s) { Put16(s, 28, 2); }), 1109},
        {"bit count 0", edited([](std::string& s) { Put16(s, 28, 0); }), 1109},
        {"300 colours used", edited([](std::string& s) { Put32(s, 46, 300); }), 1109},
        {"pixel offset beyond the file", edited([](std::string& s) { Put32(s, 10, 0x7ffffff0); }), 1109},
        {"pixel offset at the end", edited([](std::string& s) { Put32(s, 10, static_cast<uint32_t>(s.size())); }),
         1105},
        {"rows cut short",
         edited([](std::string& s) {
             // Five row bytes are cut and the size field set to the new length, so only the short
             // data can cause the refusal.
             s.resize(s.size() - 5);
             Put32(s, 2, static_cast<uint32_t>(s.size()));
         }),
         1105},
        {"colour table cut short",
         []() {
             BMPFile f;
             f.bitCount = 8;
             f.width = 1;
             f.height = 1;
             std::string s = f.Bytes().substr(0, 54 + 100);
             // The size field again matches the length, so the refusal comes from the table, not
             // from the size check.
             Put32(s, 2, static_cast<uint32_t>(s.size()));
             return s;
         },
         1105},
        {"header cut short", edited([](std::string& s) {
             // 30 bytes end inside the 40-byte info header.
             s.resize(30);
             Put32(s, 2, 30);
         }),
         1105},
        {"file header only", edited([](std::string& s) {
             // Only the 14-byte file header remains.
             s.resize(14);
             Put32(s, 2, 14);
         }),
         1105},
        {"sizes beyond 32 bits", edited([](std::string& s) {
             // Both dimensions at 0x7fffffff: the pixel data size cannot fit in 32 bits.
             Put32(s, 18, 0x7fffffff);
             Put32(s, 22, 0x7fffffff);
         }),
         1109},
        {"stride beyond 32 bits", edited([](std::string& s) {
             // 0x40000000 pixels of 32 bits make a single row of 2^32 bytes, one past the 32-bit
             // range.
             Put32(s, 18, 0x40000000);
             Put16(s, 28, 32);
             Put32(s, 22, 1);
         }),
         1109},
        {"empty file", []() { return std::string(); }, 1105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses one file name, overwritten each time.
        ASSERT_TRUE(vorntest::WriteFile(Path("bad.bmp"), c.make()));
        VTDIBSection dib;
        // Load returns 0, keeps the case's code and holds no bits.
        EXPECT_EQ(0, dib.Load(V(Path("bad.bmp"))));
        EXPECT_EQ(c.code, dib.GetErrorCode());
        EXPECT_EQ(nullptr, dib.GetBits());
        // Through the image, the section's own code is passed on.
        VTRGBImage image;
        // nullptr: the detected format is not asked for.
        EXPECT_FALSE(image.Load(V(Path("bad.bmp")), VTRGBImage::FORMAT_BMP, nullptr));
        EXPECT_EQ(c.code, image.GetErrorCode());
    }
    VTDIBSection dib;
    // A file that does not exist has a code of its own.
    EXPECT_EQ(0, dib.Load(V(Path("missing.bmp"))));
    EXPECT_EQ(1104, dib.GetErrorCode());

    // A size field that does not match the length: not taken for a BMP.
    std::string off = good;
    // One byte short in the size field: the content check rejects the file, while the unchanged
    // file is found to be a BMP.
    Put32(off, 2, static_cast<uint32_t>(off.size() - 1));
    ASSERT_TRUE(vorntest::WriteFile(Path("off.bmp"), off));
    EXPECT_FALSE(VTImageIsBMPFile(V(Path("off.bmp"))));
    VTRGBImage image;
    // 0 is what GetFileFormat answers for a file of no known format.
    EXPECT_EQ(0, image.GetFileFormat(V(Path("off.bmp"))));
    ASSERT_TRUE(vorntest::WriteFile(Path("good.bmp"), good));
    EXPECT_EQ(VTRGBImage::FORMAT_BMP, image.GetFileFormat(V(Path("good.bmp"))));
}

TEST_F(DIBSectionTest, EveryBitCountLoadsWithItsPixels) {
    // Two rows of four pixels; what each bit count stores and the colours
    // (R, G, B) the image must show, bottom row first.
    struct Case {
        int bitCount;
        int colors;
        std::vector<uint8_t> rows;  // 2 rows, each padded to 4 bytes
        std::vector<uint8_t> want;  // 8 pixels
    };
    // entry(i) is colour table entry i as BMPFile writes it, here in red, green, blue order.
    auto entry = [](int i) { return std::vector<uint8_t>{static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                                                         static_cast<uint8_t>(3 * i)}; };
    auto pixels = [&](std::initializer_list<int> indices) {
        std::vector<uint8_t> v;
        for (int i : indices) {
            const std::vector<uint8_t> e = entry(i);
            v.insert(v.end(), e.begin(), e.end());
        }
        return v;
    };
    // 1 bit, highest bit first: 0xa0 gives indices 1, 0, 1, 0 and 0x50 gives 0, 1, 0, 1. 4 bits,
    // high nibble first: 0x12 0x3f give 1, 2, 3, 15. 16 bits are little-endian 5-5-5 words: 0x7c00
    // full red, 0x03e0 full green, 0x001f full blue, 0x7fff white, each widened to 255; the second
    // row is black.
    const Case cases[] = {
        {1, 2, {0xa0, 0, 0, 0, 0x50, 0, 0, 0}, pixels({1, 0, 1, 0, 0, 1, 0, 1})},
        {4, 16, {0x12, 0x3f, 0, 0, 0xab, 0xcd, 0, 0}, pixels({1, 2, 3, 15, 10, 11, 12, 13})},
        {8, 5, {0, 1, 2, 3, 4, 3, 2, 1}, pixels({0, 1, 2, 3, 4, 3, 2, 1})},
        {16, 0, {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0},
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        BMPFile f;
        f.width = 4;
        f.height = 2;
        f.bitCount = c.bitCount;
        f.colors = c.colors;
        // Each case gives two rows of equal length, the padded stride for four pixels: 4 bytes up
        // to 8 bits, 8 bytes at 16 bits.
        const size_t stride = c.rows.size() / 2;
        f.value = [&](int r, int k) { return c.rows[static_cast<size_t>(r) * stride + static_cast<size_t>(k)]; };
        ASSERT_TRUE(vorntest::WriteFile(Path("bits.bmp"), f.Bytes()));
        VTRGBImage image;
        int format = -1;
        // Format 0 lets the image detect the format from the content and report what it found.
        ASSERT_TRUE(image.Load(V(Path("bits.bmp")), 0, &format));
        EXPECT_EQ(VTRGBImage::FORMAT_BMP, format);
        ASSERT_EQ(4, image.GetWidth());
        ASSERT_EQ(2, image.GetHeight());
        // The image holds RGB triples, bottom row first, without padding.
        EXPECT_EQ(c.want, std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetDataSize()));
    }
}

TEST_F(DIBSectionTest, ATwentyFourBitFileKeepsItsFourEntryTable) {
    BMPFile f;
    // Four table entries, though 24-bit pixels do not index them.
    f.colors = 4;
    ASSERT_TRUE(vorntest::WriteFile(Path("table.bmp"), f.Bytes()));
    VTDIBSection dib;
    ASSERT_EQ(1, dib.Load(V(Path("table.bmp"))));
    EXPECT_EQ(4, dib.GetColorCount());
    EXPECT_EQ(4u, dib.GetBitmapInfo().bmiHeader.biClrUsed);
    // Entry 3 is red 3, green 6, blue 9.
    EXPECT_EQ(3, dib.GetBitmapInfo().bmiColors[3].rgbRed);
    EXPECT_EQ(9, dib.GetBitmapInfo().bmiColors[3].rgbBlue);
    // The pixels follow the table.
    EXPECT_EQ(0, dib.GetBits()[0]);
    EXPECT_EQ(50 + 2, dib.GetBits()[12 + 2]);
    // 2 rows of 12 bytes.
    EXPECT_EQ(24u, dib.GetBitmapInfo().bmiHeader.biSizeImage);
    // Saved again with its table.
    ASSERT_EQ(1, dib.Save(V(Path("again.bmp"))));
    const std::string again = vorntest::ReadFile(Path("again.bmp"));
    // 54 header bytes, 16 for the four entries and 24 of pixels, so the pixels start at 54 + 16 =
    // 70.
    EXPECT_EQ(54u + 16u + 24u, again.size());
    EXPECT_EQ(70u, Get32(again, 10));
}

TEST_F(DIBSectionTest, SavingAThreeByTwoSection) {
    VTDIBSection dib;
    const int size[2] = {3, 2};
    // Create takes width then height and makes a 24-bit section with positive height, rows stored
    // bottom first.
    ASSERT_EQ(1, dib.Create(size));
    EXPECT_EQ(24, dib.GetBitmapInfo().bmiHeader.biBitCount);
    EXPECT_EQ(2, dib.GetBitmapInfo().bmiHeader.biHeight);
    // Two rows of 12 bytes: 9 pixel bytes and 3 padding bytes each.
    ASSERT_EQ(24u, dib.GetBitsSize());
    // Pixel (x, row) = B x, G row, R 9; padding bytes stay 0.
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x) {
            // Within a pixel the bytes are blue, green, red; rows are 12 bytes apart.
            VTubyte* p = dib.GetBits() + 12 * r + 3 * x;
            p[0] = static_cast<VTubyte>(x);
            p[1] = static_cast<VTubyte>(r);
            p[2] = 9;
        }
    ASSERT_EQ(1, dib.Save(V(Path("three.bmp"))));
    const std::string bmp = vorntest::ReadFile(Path("three.bmp"));
    // 54 header bytes plus 24 pixel bytes.
    ASSERT_EQ(78u, bmp.size());
    EXPECT_EQ(78u, Get32(bmp, 2));
    EXPECT_EQ(54u, Get32(bmp, 10));
    // The image size field at offset 34 is filled in on save.
    EXPECT_EQ(24u, Get32(bmp, 34));
    // Row 1, pixel 2 sits at 54 + 12 + 6: blue 2, green 1, red 9, then the row's three padding
    // zeros.
    EXPECT_EQ(std::string("\x02\x01\x09\x00\x00\x00", 6), bmp.substr(54 + 12 + 6, 6));

    vorntest::ReadPicture read;
    std::string error;
    ASSERT_TRUE(vorntest::ReadWithPillow(Path("three.bmp"), &read, &error)) << error;
    // Pillow's top row is the section's row 1.
    EXPECT_EQ((std::vector<uint8_t>{9, 1, 0, 9, 1, 1, 9, 1, 2, 9, 0, 0, 9, 0, 1, 9, 0, 2}), read.bytes);

    // Nothing to save, or nowhere to save it.
    VTDIBSection empty;
    // An empty section, and a save into a directory that does not exist, each fail with a code of
    // their own.
    EXPECT_EQ(0, empty.Save(V(Path("empty.bmp"))));
    EXPECT_EQ(1006, empty.GetErrorCode());
    EXPECT_EQ(0, dib.Save(V(Path("missing/three.bmp"))));
    EXPECT_EQ(1102, dib.GetErrorCode());
    const int bad[2] = {0, 3};
    // A zero width is refused.
    EXPECT_EQ(0, dib.Create(bad));
}

TEST_F(DIBSectionTest, BMPsThatPillowWritesLoadWithTheirPixels) {
    std::string output;
    // Pillow writes a 24-bit file, a six-colour quantised one and a one-bit one, then reopens each
    // and stores its RGB bytes, so each expectation is Pillow's own reading of the file it wrote.
    const std::string script =
        "from PIL import Image\n"
        "im = Image.new('RGB', (7, 5))\n"
        "im.putdata([(x * 30, y * 50, (x * y * 9) % 256) for y in range(5) for x in range(7)])\n"
        "im.save('" + Path("rgb.bmp") + "')\n"
        "im.quantize(6).save('" + Path("p.bmp") + "')\n"
        "im.convert('1').save('" + Path("one.bmp") + "')\n"
        "for name in ('rgb', 'p', 'one'):\n"
        "    back = Image.open('" + m_dir.Path() + "/' + name + '.bmp').convert('RGB')\n"
        "    open('" + m_dir.Path() + "/' + name + '.raw', 'wb').write(back.tobytes())\n";
    ASSERT_TRUE(vorntest::WriteFile(Path("make.py"), script));
    // A non-zero exit status stops the test and shows the script's output.
    ASSERT_EQ(0, vorntest::RunCommand("/usr/bin/python3 " + Path("make.py"), &output)) << output;
    for (const char* name : {"rgb", "p", "one"}) {
        SCOPED_TRACE(name);
        VTRGBImage image;
        ASSERT_TRUE(image.Load(V(Path(std::string(name) + ".bmp")), 0, nullptr));
        vorntest::ReadPicture expected;
        expected.width = 7;
        expected.height = 5;
        const std::string raw = vorntest::ReadFile(Path(std::string(name) + ".raw"));
        expected.bytes.assign(raw.begin(), raw.end());
        // BottomUp turns Pillow's top-down rows into the image's bottom-up order.
        EXPECT_EQ(vorntest::BottomUp(expected), std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetDataSize()));
    }
}

TEST_F(DIBSectionTest, TheDefaultPalette) {
    VTDIBSection dib;
    int count = -1;
    // An empty section has no palette, reports 0 entries and cannot make one.
    EXPECT_EQ(nullptr, dib.GetPalette(&count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(dib.MakePalette());
    const int size[2] = {2, 2};
    // A 24-bit section gets the 256-entry default palette.
    ASSERT_EQ(1, dib.Create(size));
    const VTPaletteEntry* palette = dib.GetPalette(&count);
    ASSERT_NE(nullptr, palette);
    ASSERT_EQ(256, count);
    auto rgb = [&](int i) {
        return std::vector<int>{palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
    };
    // Entries 0 to 15 are fixed colours, 16 to 231 a cube stepping by 51 with red changing fastest
    // (17 is one red step, 22 one green step, 231 white), and 232 to 255 a grey ramp from 0 (233
    // is 11) up to white.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(0));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), rgb(1));
    EXPECT_EQ((std::vector<int>{192, 192, 192}), rgb(15));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(16));
    EXPECT_EQ((std::vector<int>{51, 0, 0}), rgb(17));
    EXPECT_EQ((std::vector<int>{0, 51, 0}), rgb(22));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), rgb(231));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(232));
    EXPECT_EQ((std::vector<int>{11, 11, 11}), rgb(233));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), rgb(255));

    // An 8-bit section's palette is its colour table.
    BMPFile f;
    f.bitCount = 8;
    f.colors = 3;
    ASSERT_TRUE(vorntest::WriteFile(Path("p.bmp"), f.Bytes()));
    // Loading an 8-bit file into the same section replaces the default palette with the file's
    // three entries.
    ASSERT_EQ(1, dib.Load(V(Path("p.bmp"))));
    palette = dib.GetPalette(&count);
    ASSERT_EQ(3, count);
    EXPECT_EQ((std::vector<int>{2, 4, 6}), rgb(2));
}

TEST_F(DIBSectionTest, ConversionsBetweenBitCounts) {
    // A 24-bit section of the default palette's cube colours and a grey.
    const int size[2] = {5, 3};
    VTDIBSection source;
    ASSERT_EQ(1, source.Create(size));
    // Given in RGB order: two cube colours of the default palette, white, black, and a grey 130
    // that lies between table greys.
    const VTubyte colors[5][3] = {{255, 0, 0}, {0, 51, 102}, {255, 255, 255}, {0, 0, 0}, {130, 130, 130}};
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 5; ++x) {
            // GetStride(5, 24) pads the 15 bytes of a row to 16.
            VTubyte* p = source.GetBits() + VTDIBSection::GetStride(5, 24) * r + 3 * x;
            p[0] = colors[x][2];
            p[1] = colors[x][1];
            p[2] = colors[x][0];
        }

    struct Case {
        int bitCount;
        std::vector<std::vector<int>> want;  // RGB of the five columns after the way back
    };
    const Case cases[] = {
        // The halftone table holds every cube colour; grey 130 is nearest to
        // its fixed grey 128 (before the grey 133 of the ramp).
        {8, {{255, 0, 0}, {0, 51, 102}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}}},
        {4, {{255, 0, 0}, {0, 0, 128}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}}},
        // Black and white: pure red is nearer to black, grey 130 to white.
        {1, {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
        // Five bits a channel, widened again.
        {16, {{255, 0, 0}, {0, 49, 99}, {255, 255, 255}, {0, 0, 0}, {132, 132, 132}}},
        {32, {{255, 0, 0}, {0, 51, 102}, {255, 255, 255}, {0, 0, 0}, {130, 130, 130}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        VTDIBSection target;
        ASSERT_EQ(1, target.Convert(&source, c.bitCount, nullptr));
        EXPECT_EQ(c.bitCount, target.GetBitmapInfo().bmiHeader.biBitCount);
        // Counts up to 8 bits get 2^bitCount entries, such as 16 for 4 bits; larger counts have
        // none.
        EXPECT_EQ(c.bitCount <= 8 ? 1 << c.bitCount : 0, target.GetColorCount());
        // The image size is the padded stride times the three rows.
        EXPECT_EQ(VTDIBSection::GetStride(5, c.bitCount) * 3, target.GetBitmapInfo().bmiHeader.biSizeImage);
        // Back to RGB through the image, which converts anything below 16 bits to 24 first.
        VTRGBImage image;
        ASSERT_TRUE(image.Set(&target));
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < 5; ++x) {
                const VTColorUbyte p = image.GetPixel(x, r);
                EXPECT_EQ(c.want[x], (std::vector<int>{p.red, p.green, p.blue})) << x << "," << r;
            }
        // Saved and read back by Pillow.
        ASSERT_EQ(1, target.Save(V(Path("converted.bmp"))));
        vorntest::ReadPicture read;
        std::string error;
        ASSERT_TRUE(vorntest::ReadWithPillow(Path("converted.bmp"), &read, &error)) << error;
        // Pillow's first row, which holds the same five colours as every row, is compared for
        // every bit count but 16.
        if (c.bitCount != 16) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(c.want[x], (std::vector<int>{read.bytes[3 * x], read.bytes[3 * x + 1], read.bytes[3 * x + 2]}));
        }
    }

    // With a given table: the nearest of its entries.
    VTRGBQuad table[256] = {};
    // The other entries stay zero, black; only entries 1 and 2 are set.
    table[1] = VTRGBQuad{0, 0, 200, 0};
    table[2] = VTRGBQuad{255, 255, 255, 0};
    VTDIBSection mapped;
    ASSERT_EQ(1, mapped.Convert(&source, 8, table));
    // One index byte per pixel: the red column maps to entry 1, white to entry 2 and black to
    // entry 0.
    EXPECT_EQ(1, mapped.GetBits()[0]);
    EXPECT_EQ(2, mapped.GetBits()[2]);
    EXPECT_EQ(0, mapped.GetBits()[3]);

    // 0 keeps the bit count; the section itself or an empty one cannot be converted.
    VTDIBSection same;
    // Bit count 0 copies the section at its own 24 bits, byte for byte.
    ASSERT_EQ(1, same.Convert(&source, 0, nullptr));
    EXPECT_EQ(0, std::memcmp(same.GetBits(), source.GetBits(), source.GetBitsSize()));
    // Converting a section into itself, from an empty source, or to 12 bits is refused with 0.
    EXPECT_EQ(0, same.Convert(&same, 8, nullptr));
    VTDIBSection empty;
    EXPECT_EQ(0, mapped.Convert(&empty, 24, nullptr));
    EXPECT_EQ(0, mapped.Convert(&source, 12, nullptr));
}

// ---------------------------------------------------------------------------
// The quantiser

namespace dibsectiontest {

// A 24-bit section of the colours, one pixel each.
void MakeRow(VTDIBSection& dib, const std::vector<std::vector<int>>& colors) {
    // One row with one pixel per colour, so the stride padding never matters.
    const int size[2] = {static_cast<int>(colors.size()), 1};
    ASSERT_EQ(1, dib.Create(size));
    for (size_t i = 0; i < colors.size(); ++i) {
        // Written in blue, green, red order.
        dib.GetBits()[3 * i] = static_cast<VTubyte>(colors[i][2]);
        dib.GetBits()[3 * i + 1] = static_cast<VTubyte>(colors[i][1]);
        dib.GetBits()[3 * i + 2] = static_cast<VTubyte>(colors[i][0]);
    }
}

std::set<std::vector<int>> TableColors(const VTQuantizer& q) {
    // Room for 256 entries, the most any quantiser here is given; only the first GetColorCount are
    // read.
    std::vector<VTRGBQuad> table(256);
    q.GetColorTable(table.data());
    // A set ignores the table's order and collapses repeats, so comparisons depend only on which
    // colours are present.
    std::set<std::vector<int>> colors;
    for (int i = 0; i < q.GetColorCount(); ++i)
        colors.insert({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue});
    return colors;
}

// A one-pixel 16-bit section with the value and (optionally) bit-field masks.
void Make16(VTDIBSection& dib, uint16_t value, const uint32_t* masks) {
    VTBitmapInfo info{};
    // The info header is filled by hand to get a 16-bit section, with bit fields when masks are
    // given.
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = masks ? VT_BI_BITFIELDS : VT_BI_RGB;
    if (masks)
        for (int i = 0; i < 3; ++i) info.SetMask(i, masks[i]);
    // The value is written little-endian, then two zero bytes pad the row to 4 bytes.
    const uint8_t bits[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0};
    ASSERT_EQ(1, dib.CreateFromBits(&info, bits));
}

}  // namespace dibsectiontest

TEST_F(DIBSectionTest, QuantiserKeepsAtMostTheMaximum) {
    std::vector<std::vector<int>> many;
    // 300 colours from the multipliers, enough to force merging under a limit of 256.
    for (int i = 0; i < 300; ++i) many.push_back({(i * 37) % 256, (i * 91) % 256, (i * 13) % 256});
    VTDIBSection dib;
    MakeRow(dib, many);
    // The first argument is the most colours the table keeps.
    VTQuantizer q(256, 6);
    ASSERT_TRUE(q.ProcessImage(&dib));
    EXPECT_LE(q.GetColorCount(), 256);
    // More than 100 of the 300 remain, so merging does not fall far below the limit.
    EXPECT_GT(q.GetColorCount(), 100);
    // A second picture adds to the same tree.
    ASSERT_TRUE(q.ProcessImage(&dib));
    EXPECT_LE(q.GetColorCount(), 256);

    std::vector<std::vector<int>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({i * 25, 255 - i * 20, (i * 77) % 256});
    MakeRow(dib, ten);
    // Ten distinct colours under a limit of 256 come back exactly with a second argument of 8.
    VTQuantizer exact(256, 8);
    ASSERT_TRUE(exact.ProcessImage(&dib));
    EXPECT_EQ(10, exact.GetColorCount());
    EXPECT_EQ(std::set<std::vector<int>>(ten.begin(), ten.end()), TableColors(exact));

    // Two colours at most: the averages of what was merged.
    VTQuantizer two(2, 8);
    // With two colours allowed, the near blacks and the near whites merge into their averages: (0
    // + 2) / 2 = 1 and (255 + 251) / 2 = 253.
    MakeRow(dib, {{0, 0, 0}, {2, 2, 2}, {255, 255, 255}, {251, 251, 251}});
    ASSERT_TRUE(two.ProcessImage(&dib));
    EXPECT_EQ((std::set<std::vector<int>>{{1, 1, 1}, {253, 253, 253}}), TableColors(two));
}

TEST_F(DIBSectionTest, QuantiserReadsEveryBitCount) {
    // 16 bits 5-5-5 red 31: 248, no widening (the image widens it to 255).
    VTDIBSection dib;
    // 31 << 10 is full red in 5-5-5; the quantiser takes it as 31 << 3 = 248.
    Make16(dib, 31u << 10, nullptr);
    VTQuantizer q(16, 8);
    ASSERT_TRUE(q.ProcessImage(&dib));
    EXPECT_EQ((std::set<std::vector<int>>{{248, 0, 0}}), TableColors(q));
    VTRGBImage image;
    ASSERT_TRUE(image.Set(&dib));
    EXPECT_EQ(255, image.GetPixel(0, 0).red);

    // Bit fields 5-6-5.
    const uint32_t masks565[3] = {0xf800, 0x7e0, 0x1f};
    // 63 << 5 is full green under the 5-6-5 masks, taken as 63 << 2 = 252.
    Make16(dib, 63u << 5, masks565);
    VTQuantizer green(16, 8);
    ASSERT_TRUE(green.ProcessImage(&dib));
    EXPECT_EQ((std::set<std::vector<int>>{{0, 252, 0}}), TableColors(green));

    // A mask wider than 8 bits keeps its highest 8 bits.
    const uint32_t wide[3] = {0xfff0, 0x0c, 0x03};
    // Red fills its 12-bit mask and gives 255 from the top 8 bits; green fills its 2-bit mask, 3
    // placed in the top two bits of a byte, 192; blue's bits are clear.
    Make16(dib, 0xfff0 | 0x0c, wide);
    VTQuantizer clamped(16, 8);
    ASSERT_TRUE(clamped.ProcessImage(&dib));
    EXPECT_EQ((std::set<std::vector<int>>{{255, 192, 0}}), TableColors(clamped));

    // 8 bits through the colour table, 32 bits, 1 bit.
    BMPFile f;
    f.width = 2;
    f.height = 1;
    f.bitCount = 8;
    f.colors = 6;
    // Indices 5 and 2, then padding; through the table they are (5, 10, 15) and (2, 4, 6).
    f.value = [](int, int k) { return static_cast<uint8_t>(k == 0 ? 5 : k == 1 ? 2 : 0); };
    ASSERT_TRUE(vorntest::WriteFile(Path("p.bmp"), f.Bytes()));
    ASSERT_EQ(1, dib.Load(V(Path("p.bmp"))));
    VTQuantizer indexed(16, 8);
    ASSERT_TRUE(indexed.ProcessImage(&dib));
    EXPECT_EQ((std::set<std::vector<int>>{{5, 10, 15}, {2, 4, 6}}), TableColors(indexed));
    VTDIBSection wide32;
    const int size[2] = {3, 1};
    // dib is reused as a new 3 by 1 section, all black.
    ASSERT_EQ(1, dib.Create(size));
    ASSERT_EQ(1, wide32.Convert(&dib, 32, nullptr));
    // The first pixel's bytes are blue 10, green 20, red 30, read back as (30, 20, 10); the other
    // two pixels stay black.
    wide32.GetBits()[0] = 10;
    wide32.GetBits()[1] = 20;
    wide32.GetBits()[2] = 30;
    VTQuantizer q32(16, 8);
    ASSERT_TRUE(q32.ProcessImage(&wide32));
    EXPECT_EQ((std::set<std::vector<int>>{{30, 20, 10}, {0, 0, 0}}), TableColors(q32));
    VTDIBSection mono;
    // At one bit both colours turn black, so a single table colour remains.
    ASSERT_EQ(1, mono.Convert(&wide32, 1, nullptr));
    VTQuantizer q1(16, 8);
    ASSERT_TRUE(q1.ProcessImage(&mono));
    EXPECT_EQ((std::set<std::vector<int>>{{0, 0, 0}}), TableColors(q1));
}

TEST_F(DIBSectionTest, QuantiserRefusalsKeepTheTree) {
    VTDIBSection dib;
    MakeRow(dib, {{10, 20, 30}, {200, 100, 50}});
    // No colour at all allowed: refused.
    VTQuantizer none(0, 6);
    EXPECT_FALSE(none.ProcessImage(&dib));
    EXPECT_EQ(0, none.GetColorCount());

    VTQuantizer q(256, 8);
    ASSERT_TRUE(q.ProcessImage(&dib));
    const std::set<std::vector<int>> before = TableColors(q);
    // A node that cannot be allocated: false, and the tree as it was.
    MakeRow(dib, {{90, 90, 90}});
    VTTestSetAllocFailures(1, 1);  // the reading buffer, then the first node
    EXPECT_FALSE(q.ProcessImage(&dib));
    VTTestSetAllocFailures(0);
    // The two earlier colours remain and nothing of the failed pass is kept.
    EXPECT_EQ(2, q.GetColorCount());
    EXPECT_EQ(before, TableColors(q));
    // With failures off, the same picture adds its third colour.
    ASSERT_TRUE(q.ProcessImage(&dib));
    EXPECT_EQ(3, q.GetColorCount());

    VTDIBSection empty;
    // An empty section and a null pointer are both refused.
    EXPECT_FALSE(q.ProcessImage(&empty));
    EXPECT_FALSE(q.ProcessImage(nullptr));
}

// The section is the bitmap an off-screen render context draws into: the
// picture lands in its bits when the buffers are swapped.
TEST_F(DIBSectionTest, AnOffscreenContextDrawsIntoTheSection) {
    VTDIBSection dib;
    const int size[2] = {10, 6};
    ASSERT_EQ(1, dib.Create(size));
    VTDeviceContext dc;
    // SelectInto gives the device context the section's bits and bit count, as a bitmap context.
    dib.SelectInto(&dc);
    EXPECT_EQ(VTDeviceContext::VT_DC_BITMAP, dc.GetKind());
    EXPECT_EQ(dib.GetBits(), dc.GetBits());
    EXPECT_EQ(24, dc.GetBitCount());
    VTRenderContextWin rc;
    ASSERT_TRUE(rc.Create(&dc, 32, 24));
    ASSERT_TRUE(rc.MakeCurrent());
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel over the 10 by 6 section, so the rectangle covers columns 0 to 3 of rows
    // 0 and 1.
    glOrtho(0, 10, 0, 6, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRecti(0, 0, 4, 2);  // the lower left corner
    // The drawn picture reaches the section's bits at the swap.
    rc.SwapBuffers(true);

    VTRGBImage image;
    ASSERT_TRUE(image.Set(&dib));
    // (0, 0) lies inside the red rectangle, (9, 5) in the blue background at the opposite corner.
    EXPECT_EQ(255, image.GetPixel(0, 0).red);
    EXPECT_EQ(0, image.GetPixel(0, 0).blue);
    EXPECT_EQ(255, image.GetPixel(9, 5).blue);
    EXPECT_EQ(0, image.GetPixel(9, 5).red);
    // Its BMP is the picture as drawn, bottom row first.
    ASSERT_EQ(1, dib.Save(V(Path("drawn.bmp"))));
    vorntest::ReadPicture read;
    std::string error;
    ASSERT_TRUE(vorntest::ReadWithPillow(Path("drawn.bmp"), &read, &error)) << error;
    // Pillow's rows, flipped to bottom first, equal the image read from the section.
    EXPECT_EQ(std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetDataSize()), vorntest::BottomUp(read));
}
