// The independent readers that check the image files we write: Pillow (BMP,
// PPM, SGI, TIFF, GIF), libtiff's tiffinfo (the TIFF directory) and
// Ghostscript (renders EPS). They are required: a missing tool is reported
// as a failure, never skipped.
#pragma once

#include <string>
#include <vector>

namespace vorntest {

// A picture as an independent reader sees it: RGB bytes (or one palette
// index per pixel), top row first, rows not padded.
struct ReadPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
};

// Runs a shell command line; the exit status (-1 when it could not run) and
// what it printed on standard output and standard error.
int RunCommand(const std::string& command, std::string* output);

// Reads the file with Pillow as RGB (indices: the palette indices of a GIF).
// False with the reader's complaint in error when it rejects the file.
bool ReadWithPillow(const std::string& path, ReadPicture* picture, std::string* error, bool indices = false);

// Renders an EPS file with Ghostscript at 72 dots per inch (one PostScript
// unit per pixel) on a page of width x height and reads the result.
bool RenderEPSWithGhostscript(const std::string& path, int width, int height, ReadPicture* picture,
                              std::string* error);

// What tiffinfo prints for the file; false when it rejects the file.
bool DescribeTIFF(const std::string& path, std::string* description);

// The palette index our GIF writer sends for a colour at column x of GIF row
// y (row 0 at the top), worked out from the mapping's definition: gamma 2/3,
// the 4 x 4 Bayer thresholds, 8 red, 8 green and 4 blue levels (index
// r + 8 g + 64 b).
int GIFPaletteIndex(int red, int green, int blue, int x, int y);

// The largest difference of two byte values at the same place; 256 when the
// sizes differ.
int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// The same picture in our images' order (bottom row first, R, G, B) from a
// top-row-first one.
std::vector<unsigned char> BottomUp(const ReadPicture& picture, int bytesPerPixel = 3);

}  // namespace vorntest
