// Image file formats: the byte layout of the PPM, BMP, TIFF, EPS and SGI RGB
// writers, every written file read back by an independent reader (Pillow,
// tiffinfo, Ghostscript), and the SGI reader on written and damaged files.
#include "VTOImageFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOImage.h"

namespace imagefiletest {

// A path in the test's folder, handed as it stands to our code (VTString) and
// to the test helpers (std::string).
struct TestPath {
    std::string text;
    // Implicit conversions let one TestPath go straight to the image functions, which take a
    // VTString, and to the vorntest helpers, which take a std::string.
    operator const std::string&() const { return text; }
    operator VTString() const { return VTString(text.c_str()); }
};
// Lets gtest print a path in failure messages, as in the Pillow load check near the end of the SGI
// read-back test.
inline std::ostream& operator<<(std::ostream& out, const TestPath& path) { return out << path.text; }

class ImageFileTest : public ::testing::Test {
protected:
    // The current error-logging setting is saved before it is turned off, so that the many
    // expected failures stay quiet; TearDown puts the saved value back.
    void SetUp() override {
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(false);
    }
    void TearDown() override { VTSetErrorLogging(m_logging); }
    TestPath File(const std::string& name) const { return TestPath{m_dir.File(name)}; }

    // Each test gets its own temporary folder; File joins a name onto it.
    vorntest::TempDir m_dir;

private:
    bool m_logging = true;
};

// A w x h picture, bottom row first, R, G, B: smooth gradients with a few
// flat stretches, so that the SGI rows hold literal pieces and runs.
std::vector<VTubyte> Pattern(int w, int h) {
    // The size is computed in size_t, so a large w * h cannot overflow int.
    std::vector<VTubyte> pixels(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            VTubyte* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
            // Red climbs from 0 to 255 across the row; the guard avoids dividing by zero when w is
            // 1. For example, with w = 5, x = 4 gives 4 * 255 / 4 = 255.
            p[0] = static_cast<VTubyte>(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = static_cast<VTubyte>(y * 255 / (h > 1 ? h - 1 : 1));
            // Blue is a flat 40 in the first third of each row, which gives the SGI coder runs.
            // For w < 3, w / 3 is 0, so there is no flat stretch.
            p[2] = static_cast<VTubyte>(x < w / 3 ? 40 : (x * 7 + y * 13) & 0xff);
        }
    return pixels;
}

uint32_t LE16(const std::string& s, size_t at) {
    // Each char is cast to uint8_t before shifting, so bytes of 0x80 and above do not sign-extend.
    return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}
uint32_t LE32(const std::string& s, size_t at) { return LE16(s, at) | (LE16(s, at + 2) << 16); }
uint32_t BE32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Big-endian, as SGI RGB stores its numbers; the TIFF and BMP readers above are little-endian.
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The entries of the first directory of a little-endian TIFF: tag -> (type,
// count, value or offset).
struct TIFFEntry {
    uint32_t type = 0, count = 0, value = 0;
};
std::map<uint32_t, TIFFEntry> ReadDirectory(const std::string& file) {
    std::map<uint32_t, TIFFEntry> entries;
    // Bytes 4 to 7 hold the offset of the first directory. At that offset a 16-bit entry count is
    // followed by 12-byte entries: tag, type, count and then the value or an offset.
    const uint32_t at = LE32(file, 4);
    const uint32_t n = LE16(file, at);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = at + 2 + 12 * i;
        TIFFEntry entry;
        entry.type = LE16(file, e + 2);
        entry.count = LE32(file, e + 4);
        // Type 3 is SHORT. A single SHORT sits in the first two bytes of the value field, so only
        // 16 bits are read; anything else is read as 32 bits.
        entry.value = entry.type == 3 && entry.count == 1 ? LE16(file, e + 8) : LE32(file, e + 8);
        // If a tag appears twice, the later entry replaces the earlier one in the map.
        entries[LE16(file, e)] = entry;
    }
    return entries;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return lines;
}

}  // namespace imagefiletest

using namespace imagefiletest;

TEST_F(ImageFileTest, BMPOfOnePixelIs58Bytes) {
    const VTubyte pixel[3] = {10, 20, 30};
    const int size[2] = {1, 1};
    ASSERT_TRUE(VTImageSaveRGBDataToBMP(pixel, size, File("one.bmp")));
    const std::string bmp = vorntest::ReadFile(File("one.bmp"));
    // 14 bytes of file header, 40 bytes of info header, then one 3-byte pixel padded to 4 bytes,
    // since BMP rows are padded to a multiple of four.
    ASSERT_EQ(58u, bmp.size());
    EXPECT_EQ("BM", bmp.substr(0, 2));
    EXPECT_EQ(58u, LE32(bmp, 2));
    EXPECT_EQ(54u, LE32(bmp, 10));
    EXPECT_EQ(40u, LE32(bmp, 14));
    EXPECT_EQ(24u, LE16(bmp, 28));
    // Pixel (10, 20, 30) is stored as 0x1e 0x14 0x0a, that is blue first.
    EXPECT_EQ(std::string("\x1e\x14\x0a\x00", 4), bmp.substr(54));  // B, G, R, padding
    EXPECT_TRUE(VTImageIsBMPFile(File("one.bmp")));
}

TEST_F(ImageFileTest, PPMHoldsTheTopRowFirst) {
    // Bottom row: (1,2,3) (4,5,6); top row: (7,8,9) (10,11,12).
    const VTubyte pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const int size[2] = {2, 2};
    ASSERT_TRUE(VTImageSaveRGBDataToPPM(pixels, size, File("two.ppm")));
    const std::string ppm = vorntest::ReadFile(File("two.ppm"));
    const std::vector<std::string> lines = Lines(ppm);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("P6", lines[0]);
    EXPECT_EQ('#', lines[1][0]);
    EXPECT_EQ("2 2", lines[2]);
    EXPECT_EQ("255", lines[3]);
    // The four header lines plus their four newlines; the 2 x 2 x 3 = 12 pixel bytes follow.
    const size_t header = lines[0].size() + lines[1].size() + lines[2].size() + lines[3].size() + 4;
    ASSERT_EQ(header + 12, ppm.size());
    EXPECT_EQ(std::string("\x07\x08\x09\x0a\x0b\x0c\x01\x02\x03\x04\x05\x06", 12), ppm.substr(header));
}

TEST_F(ImageFileTest, TIFFStripsAndDirectory) {
    struct Case {
        int width, height;
        uint32_t rowsPerStrip;
        std::vector<uint32_t> offsets, counts;
        uint32_t directory;
    };
    // The expected numbers match 8192 divided by the row's bytes. For 100 x 50, a row is 300 bytes
    // and 8192 / 300 = 27 rows, so the strips are 8100 and 6900 bytes and the directory is at 8 +
    // 15000. For 10 x 10, 8192 / 30 = 273 rows, more than the picture has. For 1 x 1, the 3 pixel
    // bytes end at 11, and the directory moves to 12.
    const Case cases[] = {
        {100, 50, 27, {8, 8108}, {8100, 6900}, 15008},
        {10, 10, 273, {8}, {300}, 308},
        // Rows wider than a strip: one row per strip.
        {3000, 2, 1, {8, 9008}, {9000, 9000}, 18008},
        // An odd end of the pixels puts the directory on the next word.
        {1, 1, 2730, {8}, {3}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<VTubyte> pixels = Pattern(c.width, c.height);
        const int size[2] = {c.width, c.height};
        const TestPath path = File("strips.tif");
        ASSERT_TRUE(VTImageSaveRGBDataToTIFF(pixels.data(), size, path));
        const std::string tiff = vorntest::ReadFile(path);
        EXPECT_EQ("II", tiff.substr(0, 2));
        EXPECT_EQ(42u, LE16(tiff, 2));
        ASSERT_EQ(c.directory, LE32(tiff, 4));
        std::map<uint32_t, TIFFEntry> dir = ReadDirectory(tiff);
        // Twelve entries; the value area offset below depends on this count.
        ASSERT_EQ(12u, dir.size());
        EXPECT_EQ(c.rowsPerStrip, dir[278].value);
        ASSERT_EQ(c.offsets.size(), dir[273].count);
        ASSERT_EQ(c.counts.size(), dir[279].count);
        for (size_t k = 0; k < c.offsets.size(); ++k) {
            // One strip: the values stand in the entries themselves.
            const uint32_t offset = c.offsets.size() == 1 ? dir[273].value : LE32(tiff, dir[273].value + 4 * k);
            const uint32_t count = c.counts.size() == 1 ? dir[279].value : LE32(tiff, dir[279].value + 4 * k);
            EXPECT_EQ(c.offsets[k], offset);
            EXPECT_EQ(c.counts[k], count);
        }
        // The value area starts right behind the directory.
        EXPECT_EQ(c.directory + 150, dir[258].value);
        EXPECT_EQ(static_cast<uint32_t>(c.width), LE32(tiff, dir[282].value));
        // Tag 282 is a rational: its numerator is expected to equal the width and its denominator
        // to be 1.
        EXPECT_EQ(1u, LE32(tiff, dir[282].value + 4));

        std::string info;
        EXPECT_TRUE(vorntest::DescribeTIFF(path, &info)) << info;
        EXPECT_NE(std::string::npos, info.find("Image Width: " + std::to_string(c.width))) << info;
        EXPECT_NE(std::string::npos, info.find("Rows/Strip: " + std::to_string(c.rowsPerStrip))) << info;
        vorntest::ReadPicture read;
        std::string error;
        ASSERT_TRUE(vorntest::ReadWithPillow(path, &read, &error)) << error;
        // BottomUp reorders the reader's rows to match Pattern's bottom-row-first buffer.
        EXPECT_EQ(pixels, vorntest::BottomUp(read));
    }
}

TEST_F(ImageFileTest, EPSOfThreeByTwo) {
    const std::vector<VTubyte> pixels = Pattern(3, 2);
    const int size[2] = {3, 2};
    ASSERT_TRUE(VTImageSaveRGBDataToEPS(pixels.data(), size, File("small.eps"), 3));
    const std::string eps = vorntest::ReadFile(File("small.eps"));
    EXPECT_EQ(std::string::npos, eps.find('\r'));
    const std::vector<std::string> lines = Lines(eps);
    ASSERT_GT(lines.size(), 44u);
    EXPECT_EQ("%!PS-Adobe-2.0 EPSF-2.0", lines[0]);
    // The box here is 0 0 2 1, one less than the 3 x 2 size in each direction.
    EXPECT_EQ("%%BoundingBox: 0 0 2 1", lines[3]);
    // 9 bytes is one row: three pixels of three bytes.
    EXPECT_EQ("/picstr 9 string def", lines[34]);
    EXPECT_EQ("3 2 scale", lines[36]);
    EXPECT_EQ("3 2 8", lines[38]);
    EXPECT_EQ("[3 0 0 2 0 0]", lines[39]);
    EXPECT_EQ("false 3", lines[41]);
    EXPECT_EQ("colorimage", lines[42]);
    // 18 bytes: 36 hexadecimal digits on one line, in the buffer's order.
    ASSERT_EQ(36u, lines[43].size());
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", pixels[4]);
    // Byte 4 of the buffer is hex digits 8 and 9 of the data line, which shows the bytes are
    // written in buffer order.
    EXPECT_EQ(hex, lines[43].substr(8, 2));
    EXPECT_EQ("", lines[44]);
    EXPECT_EQ("showpage", lines[45]);
    // If the last line that Lines kept is empty, grestore is expected third from the end instead
    // of last.
    EXPECT_EQ("grestore", lines.back().empty() ? lines[lines.size() - 3] : lines.back());
}

// Every format, written from an image, opens in an independent reader with
// the pixels written; EPS as Ghostscript renders it.
TEST_F(ImageFileTest, EveryFormatReadsBackInAnIndependentReader) {
    const int w = 67, h = 41;
    const std::vector<VTubyte> pixels = Pattern(w, h);
    VTRGBImage image;
    ASSERT_TRUE(image.SetFromRGBBuffer(pixels.data(), w, h));
    // The same picture with four bytes per pixel (alpha 99).
    VTRGBAImage rgba;
    // Four bytes per pixel with alpha 99; the RGB readers must see the same colours, so any alpha
    // leaking into the written files would show as a difference.
    ASSERT_TRUE(rgba.Alloc(w, h, true));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgba.SetPixel(x, y, image.GetPixel(x, y));
            rgba.SetAlpha(x, y, 99);
        }

    struct Case {
        const char* name;
        int format;
        bool fourBytes;
    };
    const Case cases[] = {
        {"picture.ppm", VTRGBImage::FORMAT_PPM, false}, {"picture.rgb", VTRGBImage::FORMAT_SGIRGB, false},
        {"picture.tif", VTRGBImage::FORMAT_TIFF, false}, {"picture.bmp", VTRGBImage::FORMAT_BMP, false},
        {"picture.eps", VTRGBImage::FORMAT_EPS, false},  {"rgba.ppm", VTRGBImage::FORMAT_PPM, true},
        {"rgba.rgb", VTRGBImage::FORMAT_SGIRGB, true},   {"rgba.eps", VTRGBImage::FORMAT_EPS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A VTRGBAImage binds to a VTRGBImage reference, so both sources are saved through the
        // same Save call.
        VTRGBImage& source = c.fourBytes ? rgba : image;
        const TestPath path = File(c.name);
        ASSERT_TRUE(source.Save(c.format, path));
        vorntest::ReadPicture read;
        std::string error;
        if (c.format == VTRGBImage::FORMAT_EPS) {
            ASSERT_TRUE(vorntest::RenderEPSWithGhostscript(path, w, h, &read, &error)) << error;
        } else {
            ASSERT_TRUE(vorntest::ReadWithPillow(path, &read, &error)) << error;
        }
        ASSERT_EQ(w, read.width);
        ASSERT_EQ(h, read.height);
        // Ghostscript's colour management may move a value by one.
        EXPECT_LE(vorntest::LargestDifference(pixels, vorntest::BottomUp(read)),
                  c.format == VTRGBImage::FORMAT_EPS ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// SGI RGB

namespace imagefiletest {

// The coded bytes of channel c of row y of a written SGI file.
std::string SGIRow(const std::string& file, int height, int y, int c) {
    // The offset tables are ordered by channel and then by row. With height 6, channel 1 of row 2
    // is entry 8.
    const size_t index = static_cast<size_t>(y + c * height);
    const uint32_t start = BE32(file, 512 + 4 * index);
    // The length table follows the 3 * height start entries.
    const uint32_t length = BE32(file, 512 + 4 * (3 * static_cast<size_t>(height) + index));
    return file.substr(start, length);
}

}  // namespace imagefiletest

TEST_F(ImageFileTest, SGIRunLengthCoding) {
    // Five equal red values: one run.
    {
        std::vector<VTubyte> pixels = Pattern(5, 1);
        for (int x = 0; x < 5; ++x) pixels[3 * x] = 7;
        const int size[2] = {5, 1};
        ASSERT_TRUE(VTImageSaveRGBDataToSGIRGB(pixels.data(), size, File("run.rgb")));
        const std::string sgi = vorntest::ReadFile(File("run.rgb"));
        // The first 16 bits are the SGI magic number 474.
        EXPECT_EQ(474u, BE32(sgi, 0) >> 16);
        // A count byte of 5, the value 7, then a zero byte that ends the row.
        EXPECT_EQ(std::string("\x05\x07\x00", 3), SGIRow(sgi, 1, 0, 0));
    }
    // 130 values without equal neighbours: literal pieces of 126 and 2, two
    // runs of one, the end byte.
    {
        std::vector<VTubyte> pixels(130 * 3);
        // Even x holds x and odd x holds 200, so no two neighbours are equal. The row is a header
        // plus 126 values (127 bytes), a header plus 2 values (3 bytes), two runs of one (4 bytes)
        // and the end byte: 135 bytes in all.
        for (int x = 0; x < 130; ++x) pixels[3 * x] = static_cast<VTubyte>(x % 2 ? 200 : x);
        const int size[2] = {130, 1};
        ASSERT_TRUE(VTImageSaveRGBDataToSGIRGB(pixels.data(), size, File("literal.rgb")));
        const std::string row = SGIRow(vorntest::ReadFile(File("literal.rgb")), 1, 0, 0);
        ASSERT_EQ(135u, row.size());
        EXPECT_EQ(0x80 | 126, static_cast<uint8_t>(row[0]));
        // Row byte 126 is the last value of the first literal piece, pixels[3 * 125].
        EXPECT_EQ(pixels[3 * 125], static_cast<uint8_t>(row[126]));
        EXPECT_EQ(0x80 | 2, static_cast<uint8_t>(row[127]));
        EXPECT_EQ(std::string("\x01", 1) + static_cast<char>(pixels[3 * 128]) + "\x01" +
                      static_cast<char>(pixels[3 * 129]) + std::string("\x00", 1),
                  row.substr(130));
    }
    // Long runs split in pieces of 126.
    {
        std::vector<VTubyte> pixels(300 * 3, 9);
        const int size[2] = {300, 1};
        ASSERT_TRUE(VTImageSaveRGBDataToSGIRGB(pixels.data(), size, File("long.rgb")));
        // Green channel (1): 300 = 126 + 126 + 48, and 0x30 is 48, each count followed by the
        // value 9.
        EXPECT_EQ(std::string("\x7e\x09\x7e\x09\x30\x09\x00", 7),
                  SGIRow(vorntest::ReadFile(File("long.rgb")), 1, 0, 1));
    }
}

TEST_F(ImageFileTest, SGIFilesReadBackPixelForPixel) {
    const int sizes[][2] = {{1, 1}, {2, 3}, {67, 41}, {300, 4}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
        const std::vector<VTubyte> pixels = Pattern(s[0], s[1]);
        ASSERT_TRUE(VTImageSaveRGBDataToSGIRGB(pixels.data(), s, File("back.rgb")));
        EXPECT_TRUE(VTImageIsSGIRGBFile(File("back.rgb")));
        EXPECT_FALSE(VTImageIsBMPFile(File("back.rgb")));
        VTRGBImage image;
        int format = -1;
        ASSERT_TRUE(image.Load(File("back.rgb"), 0, &format));
        EXPECT_EQ(VTRGBImage::FORMAT_SGIRGB, format);
        ASSERT_EQ(s[0], image.GetWidth());
        ASSERT_EQ(s[1], image.GetHeight());
        EXPECT_EQ(pixels, std::vector<VTubyte>(image.GetData(), image.GetData() + image.GetDataSize()));
        // Into an RGBA image: opaque.
        VTRGBAImage rgba;
        // Loading into an RGBA image from a file without alpha has to give full alpha, 255.
        ASSERT_TRUE(rgba.Load(File("back.rgb"), 2, nullptr));
        EXPECT_EQ(image.GetPixel(s[0] - 1, 0).red, rgba.GetPixel(s[0] - 1, 0).red);
        EXPECT_EQ(255, rgba.GetAlpha(0, s[1] - 1));
    }
    // Pillow writes verbatim files: the reader takes them too.
    const TestPath made = File("pillow.rgb");
    std::string output;
    // Pillow makes a 5 x 3 picture whose pixel (x, y), with y counted from the top, is (40x, 90y,
    // 7). A command that fails prints its output.
    ASSERT_EQ(0, vorntest::RunCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (5, 3)); "
                                      "im.putdata([(x * 40, y * 90, 7) for y in range(3) for x in range(5)]); "
                                      "im.save('" + made.text + "', 'SGI')\"",
                                      &output))
        << output;
    VTRGBImage image;
    ASSERT_TRUE(image.Load(made, 0, nullptr)) << made;
    // Pillow's top row is our top row (image row 2).
    EXPECT_EQ(160, image.GetPixel(4, 2).red);
    EXPECT_EQ(0, image.GetPixel(4, 2).green);
    EXPECT_EQ(180, image.GetPixel(0, 0).green);
}

// Damaged SGI files: each is refused cleanly (the sanitizers watch for reads
// past the data).
TEST_F(ImageFileTest, DamagedSGIFilesFailCleanly) {
    const int size[2] = {20, 6};
    const std::vector<VTubyte> pixels = Pattern(20, 6);
    ASSERT_TRUE(VTImageSaveRGBDataToSGIRGB(pixels.data(), size, File("good.rgb")));
    const std::string good = vorntest::ReadFile(File("good.rgb"));
    // For height 6, there are 3 * 6 = 18 start entries from byte 512, and then the length entries.
    const size_t tables = 512, lengths = 512 + 4 * 18;
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    auto put16 = [](std::string& s, size_t at, uint32_t v) {
        s[at] = static_cast<char>(v >> 8);
        s[at + 1] = static_cast<char>(v);
    };
    // The start of row 0 of channel 0, the byte that several damages overwrite.
    const uint32_t firstStart = BE32(good, tables);

    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"only the magic", [](std::string& s) { s.resize(12); }},
        {"cut in the tables", [](std::string& s) { s.resize(600); }},
        {"cut in the rows", [](std::string& s) { s.resize(s.size() - 40); }},
        {"row start beyond the end", [&](std::string& s) { put32(s, tables + 8, 0x7fffffff); }},
        {"row length beyond the end", [&](std::string& s) { put32(s, lengths + 4, 0xfffffff0); }},
        {"run longer than the row",
         [&](std::string& s) {
             s[firstStart] = 0x7f;  // a run of 127 in a row of 20
         }},
        {"literal longer than the coded row",
         [&](std::string& s) {
             // The coded row is cut to 3 bytes, but a literal header of 20 needs 21.
             put32(s, lengths, 3);
             s[firstStart] = static_cast<char>(0x80 | 20);
         }},
        {"no end marker", [&](std::string& s) { put32(s, lengths, 1); s[firstStart] = 0x05; }},
        {"four channels", [&](std::string& s) { put16(s, 10, 4); }},
        {"two bytes per channel", [](std::string& s) { s[3] = 2; }},
        {"unknown storage", [](std::string& s) { s[2] = 2; }},
        {"width 0", [&](std::string& s) { put16(s, 6, 0); }},
        {"height beyond the tables", [&](std::string& s) { put16(s, 8, 65535); }},
        {"huge picture in a small file", [&](std::string& s) { put16(s, 6, 65535); }},
        {"verbatim and too short",
         [](std::string& s) {
             // Storage becomes verbatim, and the file is cut one byte short of 512 header bytes
             // plus 20 * 6 * 3 pixel bytes.
             s[2] = 0;
             s.resize(512 + 20 * 6 * 3 - 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        c.damage(damaged);
        ASSERT_TRUE(vorntest::WriteFile(File("bad.rgb"), damaged));
        VTRGBImage image;
        // Both the general loader and the SGI loader have to refuse each damaged file.
        EXPECT_FALSE(image.Load(File("bad.rgb"), 2, nullptr));
        EXPECT_FALSE(VTImageLoadRGBDataFromSGIRGB(File("bad.rgb"), &image));
    }
    // Not a file at all.
    VTRGBImage image;
    EXPECT_FALSE(VTImageLoadRGBDataFromSGIRGB(File("missing.rgb"), &image));
    EXPECT_FALSE(VTImageIsSGIRGBFile(File("missing.rgb")));
}

TEST_F(ImageFileTest, WritersRefuseWhatTheFormatsCannotHold) {
    const VTubyte pixel[3] = {1, 2, 3};
    const int empty[2] = {0, 1};
    // 65536 does not fit the 16-bit size fields of SGI and GIF.
    const int wide[2] = {65536, 1};
    EXPECT_FALSE(VTImageSaveRGBDataToSGIRGB(pixel, wide, File("wide.rgb")));
    EXPECT_FALSE(VTImageSaveRGBDataToGIF(pixel, wide, File("wide.gif")));
    const int one[2] = {1, 1};
    using Writer = bool (*)(const VTubyte*, const int*, const VTString&);
    for (Writer writer : {Writer(VTImageSaveRGBDataToPPM), Writer(VTImageSaveRGBDataToSGIRGB),
                          Writer(VTImageSaveRGBDataToTIFF), Writer(VTImageSaveRGBDataToBMP),
                          Writer(VTImageSaveRGBDataToGIF)}) {
        // A zero width, a null buffer and a folder that does not exist must each make every writer
        // return false.
        EXPECT_FALSE(writer(pixel, empty, File("empty.x")));
        EXPECT_FALSE(writer(nullptr, one, File("null.x")));
        // A folder that does not exist.
        EXPECT_FALSE(writer(pixel, one, File("missing/x")));
    }
    EXPECT_FALSE(VTImageSaveRGBDataToEPS(pixel, one, File("two.eps"), 2));
}
