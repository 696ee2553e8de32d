// The GIF87a writer: the fixed palette, gamma and ordered dither, the file
// structure, the LZW code stream (decoded here code by code, with the widths
// a decoder reads them at) and Pillow's reading of large files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOImageFile.h"
#include "VTOObject.h"

namespace gifwritertest {

// A decoded GIF: the palette, the size, the indices (top row first) and the
// LZW codes with the width each was read at.
struct DecodedGIF {
    int width = 0, height = 0;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> indices;
    std::vector<std::pair<int, int>> codes;  // (code, width)
    int codeSize = 0;
    int blocks = 0;
    bool trailer = false;
};

// A plain GIF decoder (one image, global table, no extensions).
bool DecodeGIF(const std::string& file, DecodedGIF* out, std::string* error) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(file[i]); };
    if (file.size() < 13 + 768 + 11 || file.compare(0, 6, "GIF87a") != 0) {
        *error = "no GIF87a header";
        return false;
    }
    out->width = byte(6) | byte(7) << 8;
    out->height = byte(8) | byte(9) << 8;
    if (byte(10) != 0xF7) {
        *error = "flags";
        return false;
    }
    out->palette.assign(file.begin() + 13, file.begin() + 13 + 768);
    size_t at = 13 + 768;
    if (file[at] != ',' || byte(at + 9) != 0) {
        *error = "descriptor";
        return false;
    }
    at += 10;
    out->codeSize = byte(at++);
    std::vector<uint8_t> data;
    while (at < file.size() && byte(at) != 0) {
        const size_t n = byte(at);
        if (at + 1 + n > file.size()) {
            *error = "block past the end";
            return false;
        }
        data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += 1 + n;
        ++out->blocks;
    }
    if (at + 2 != file.size() || byte(at) != 0 || file[at + 1] != ';') {
        *error = "no end block and trailer";
        return false;
    }
    out->trailer = true;

    const int clear = 1 << out->codeSize, end = clear + 1;
    int width = out->codeSize + 1;
    std::vector<std::vector<uint8_t>> table(4096);
    for (int i = 0; i < clear; ++i) table[i] = {static_cast<uint8_t>(i)};
    int next = clear + 2, prev = -1;
    size_t bit = 0;
    for (;;) {
        if (bit + width > data.size() * 8) {
            *error = "codes past the data";
            return false;
        }
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            if (data[bit / 8] & (1 << (bit % 8))) code |= 1 << k;
        out->codes.push_back({code, width});
        if (code == clear) {
            width = out->codeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        std::vector<uint8_t> entry;
        if (prev < 0) {
            if (code >= clear) {
                *error = "first code not a pixel";
                return false;
            }
            entry = table[code];
        } else {
            if (code < next)
                entry = table[code];
            else if (code == next)
                entry = table[prev], entry.push_back(table[prev][0]);
            else {
                *error = "code beyond the table";
                return false;
            }
            if (next < 4096) {
                table[next] = table[prev];
                table[next].push_back(entry[0]);
                ++next;
            }
        }
        out->indices.insert(out->indices.end(), entry.begin(), entry.end());
        prev = code;
        if (next == (1 << width) && width < 12) ++width;
    }
    return true;
}

class GIFWriterTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.File(name); }
    // Writes the picture (bottom row first) and decodes the file.
    DecodedGIF WriteAndDecode(const std::vector<uint8_t>& pixels, int w, int h, const std::string& name = "p.gif") {
        const int size[2] = {w, h};
        EXPECT_TRUE(VTImageSaveRGBDataToGIF(pixels.data(), size, VTString(Path(name).c_str())));
        DecodedGIF gif;
        std::string error;
        EXPECT_TRUE(DecodeGIF(vorntest::ReadFile(Path(name)), &gif, &error)) << error;
        return gif;
    }

    vorntest::TempDir m_dir;
};

// Pseudo-random colours, so that nearly every pair of pixels is a new string.
std::vector<uint8_t> NoisePicture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
    for (auto& v : pixels) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    return pixels;
}

// The indices the writer must send for a picture (GIF rows from the top).
std::vector<uint8_t> ExpectedIndices(const std::vector<uint8_t>& pixels, int w, int h) {
    std::vector<uint8_t> indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
            indices.push_back(static_cast<uint8_t>(vorntest::GIFPaletteIndex(p[0], p[1], p[2], x, y)));
        }
    return indices;
}

}  // namespace gifwritertest

using namespace gifwritertest;

TEST_F(GIFWriterTest, PaletteIsTheThreeThreeTwoCube) {
    const DecodedGIF gif = WriteAndDecode(std::vector<uint8_t>(3, 0), 1, 1);
    ASSERT_EQ(768u, gif.palette.size());
    const int levels[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(levels[i % 8], gif.palette[3 * i]) << i;
        EXPECT_EQ(levels[(i / 8) % 8], gif.palette[3 * i + 1]) << i;
        EXPECT_EQ(85 * (i / 64), gif.palette[3 * i + 2]) << i;
    }
}

TEST_F(GIFWriterTest, WhiteBlackAndGreyPictures) {
    const int w = 8, h = 8;
    const DecodedGIF white = WriteAndDecode(std::vector<uint8_t>(w * h * 3, 255), w, h, "white.gif");
    EXPECT_EQ(std::vector<uint8_t>(w * h, 255), white.indices);
    const DecodedGIF black = WriteAndDecode(std::vector<uint8_t>(w * h * 3, 0), w, h, "black.gif");
    EXPECT_EQ(std::vector<uint8_t>(w * h, 0), black.indices);

    // Mid grey 128 is 161 after the gamma correction: red and green levels 4
    // or 5 and blue levels 1 or 2, by the place in the 4 x 4 pattern.
    const DecodedGIF grey = WriteAndDecode(std::vector<uint8_t>(w * h * 3, 128), w, h, "grey.gif");
    ASSERT_EQ(static_cast<size_t>(w * h), grey.indices.size());
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int t = bayer[x % 4][y % 4];
            // 161 * 113 / 255 = 71 = 4 * 16 + 7 (red, green); 161 * 49 / 255 = 30 = 16 + 14 (blue).
            const int rg = 4 + (7 > t ? 1 : 0), b = 1 + (14 > t ? 1 : 0);
            const int index = grey.indices[static_cast<size_t>(y) * w + x];
            EXPECT_EQ(rg, index % 8) << x << "," << y;
            EXPECT_EQ(rg, (index / 8) % 8) << x << "," << y;
            EXPECT_EQ(b, index / 64) << x << "," << y;
        }
}

TEST_F(GIFWriterTest, OnePixelFile) {
    const std::vector<uint8_t> pixel = {255, 255, 255};
    const DecodedGIF gif = WriteAndDecode(pixel, 1, 1);
    const std::string file = vorntest::ReadFile(Path("p.gif"));
    // Header and screen (13), palette (768), descriptor (10), code size,
    // one block of 4 bytes, the end block and the trailer.
    ASSERT_EQ(13u + 768u + 10u + 1u + 5u + 2u, file.size());
    EXPECT_EQ(8, gif.codeSize);
    EXPECT_EQ(1, gif.blocks);
    EXPECT_EQ(4, static_cast<uint8_t>(file[792]));
    const std::vector<std::pair<int, int>> codes = {{256, 9}, {255, 9}, {257, 9}};
    EXPECT_EQ(codes, gif.codes);
    EXPECT_EQ(std::string("\0;", 2), file.substr(file.size() - 2));
}

// After 3838 new strings (codes 258 to 4095) the next new string sends a
// clear code at 12 bits, and the codes after it are 9 bits wide again.
TEST_F(GIFWriterTest, ClearCodeWhenTheTableIsFull) {
    const int w = 160, h = 120;
    const std::vector<uint8_t> pixels = NoisePicture(w, h, 7);
    const DecodedGIF gif = WriteAndDecode(pixels, w, h);
    EXPECT_EQ(ExpectedIndices(pixels, w, h), gif.indices);
    std::vector<size_t> clears;
    for (size_t i = 0; i < gif.codes.size(); ++i)
        if (gif.codes[i].first == 256) clears.push_back(i);
    ASSERT_GE(clears.size(), 3u);
    EXPECT_EQ(0u, clears[0]);
    EXPECT_EQ(9, gif.codes[0].second);
    for (size_t k = 1; k < clears.size(); ++k) {
        SCOPED_TRACE(k);
        // One code per new string: 3838 that were stored and the one that
        // found the table full.
        EXPECT_EQ(3839u, clears[k] - clears[k - 1] - 1);
        EXPECT_EQ(12, gif.codes[clears[k]].second);
        EXPECT_EQ(9, gif.codes[clears[k] + 1].second);
    }
    // Blocks hold 254 bytes, not 255.
    const std::string file = vorntest::ReadFile(Path("p.gif"));
    EXPECT_EQ(254, static_cast<uint8_t>(file[13 + 768 + 10 + 1]));
}

TEST_F(GIFWriterTest, PillowDecodesALargeFileToTheIndicesWritten) {
    const int w = 640, h = 480;
    std::vector<uint8_t> pixels = NoisePicture(w, h, 99);
    // Smooth stretches as well, so that long strings are found.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x / 3);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 128;
        }
    const DecodedGIF gif = WriteAndDecode(pixels, w, h, "large.gif");
    const std::vector<uint8_t> expected = ExpectedIndices(pixels, w, h);
    EXPECT_EQ(expected, gif.indices);
    int clears = 0;
    for (const auto& code : gif.codes) clears += code.first == 256;
    EXPECT_GT(clears, 5);

    vorntest::ReadPicture read;
    std::string error;
    ASSERT_TRUE(vorntest::ReadWithPillow(Path("large.gif"), &read, &error, true)) << error;
    ASSERT_EQ(w, read.width);
    ASSERT_EQ(h, read.height);
    EXPECT_TRUE(expected == read.bytes);
}

// Each write keeps its own state: writes from two threads at once give two
// sound files.
TEST_F(GIFWriterTest, WritesAtTheSameTimeDoNotMix) {
    const int w = 97, h = 61;
    const std::vector<uint8_t> first = NoisePicture(w, h, 1);
    std::vector<uint8_t> second(first.size());
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i * 5 / 3);
    const int size[2] = {w, h};
    bool ok[2] = {true, true};
    auto run = [&](int k, const std::vector<uint8_t>& pixels) {
        for (int i = 0; i < 15; ++i) {
            const std::string path = Path("thread" + std::to_string(k) + "_" + std::to_string(i) + ".gif");
            ok[k] = VTImageSaveRGBDataToGIF(pixels.data(), size, VTString(path.c_str())) && ok[k];
        }
    };
    std::thread a(run, 0, std::cref(first));
    std::thread b(run, 1, std::cref(second));
    a.join();
    b.join();
    ASSERT_TRUE(ok[0] && ok[1]);
    const std::vector<uint8_t> expected[2] = {ExpectedIndices(first, w, h), ExpectedIndices(second, w, h)};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 15; ++i) {
            DecodedGIF gif;
            std::string error;
            ASSERT_TRUE(DecodeGIF(vorntest::ReadFile(Path("thread" + std::to_string(k) + "_" + std::to_string(i) + ".gif")),
                                  &gif, &error))
                << error;
            EXPECT_TRUE(expected[k] == gif.indices) << k << " " << i;
        }
}

TEST_F(GIFWriterTest, SizesBeyondSixteenBitsAreRefused) {
    const std::vector<uint8_t> row(65536 * 3, 200);
    const int wide[2] = {65536, 1};
    EXPECT_FALSE(VTImageSaveRGBDataToGIF(row.data(), wide, VTString(Path("wide.gif").c_str())));
    EXPECT_FALSE(vorntest::FileExists(Path("wide.gif")));
    const int tall[2] = {1, 65536};
    EXPECT_FALSE(VTImageSaveRGBDataToGIF(row.data(), tall, VTString(Path("tall.gif").c_str())));
    // The largest width the fields hold is written.
    const DecodedGIF gif = WriteAndDecode(std::vector<uint8_t>(row.begin(), row.end() - 3), 65535, 1);
    EXPECT_EQ(65535, gif.width);
}
