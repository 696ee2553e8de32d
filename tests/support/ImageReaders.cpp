/*
 * Checks written images with outside tools run through the shell. RunCommand captures a command's
 * combined output and status. ReadWithPillow and RenderEPSWithGhostscript leave an intermediate
 * file beside the input, parse it and remove it. The remaining functions compute the expected
 * palette indices, byte differences and row order to compare against.
 */
#include "ImageReaders.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "TestSupport.h"

namespace vorntest {

namespace {

// Wraps the text in single quotes for the shell; each embedded quote closes, escapes and reopens
// the quoting, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Reads "W H\n" and the bytes written by the reader script.
bool ParseDump(const std::string& dump, ReadPicture* picture, std::string* error) {
    // The header ends at the first newline and must hold two integers. Everything after it is
    // taken as the pixel bytes, unchecked against width times height.
    const size_t newline = dump.find('\n');
    if (newline == std::string::npos ||
        std::sscanf(dump.c_str(), "%d %d", &picture->width, &picture->height) != 2) {
        *error = "no picture was read";
        return false;
    }
    picture->bytes.assign(dump.begin() + static_cast<std::ptrdiff_t>(newline) + 1, dump.end());
    return true;
}

}  // namespace

int RunCommand(const std::string& command, std::string* output) {
    output->clear();
    // Standard error is merged in, so a tool's complaint lands in output. A child ended by a
    // signal yields -1, as a failed popen does.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ReadWithPillow(const std::string& path, ReadPicture* picture, std::string* error, bool indices) {
    const std::string dumpPath = path + ".pillow";
    std::string output;
    // Debian's own Python, which has Pillow (python3-pil).
    const int status = RunCommand("/usr/bin/python3 " + Quote(VORN_TEST_SUPPORT_DIR "/read_image.py") + " " +
                                      Quote(path) + " " + Quote(dumpPath) + (indices ? " indices" : " rgb"),
                                  &output);
    if (status != 0) {
        *error = "Pillow rejects the file: " + output;
        return false;
    }
    const bool ok = ParseDump(ReadFile(dumpPath), picture, error);
    // The dump is removed whether or not it parsed.
    std::remove(dumpPath.c_str());
    return ok;
}

bool RenderEPSWithGhostscript(const std::string& path, int width, int height, ReadPicture* picture,
                              std::string* error) {
    const std::string ppm = path + ".gs.ppm";
    std::string output;
    const int status =
        RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dTextAlphaBits=1 -dGraphicsAlphaBits=1 -g" +
                       std::to_string(width) + "x" + std::to_string(height) + " -sOutputFile=" + Quote(ppm) + " " +
                       Quote(path),
                   &output);
    if (status != 0) {
        *error = "Ghostscript rejects the file: " + output;
        return false;
    }
    const bool ok = ReadWithPillow(ppm, picture, error);
    std::remove(ppm.c_str());
    return ok;
}

bool DescribeTIFF(const std::string& path, std::string* description) {
    return RunCommand("tiffinfo " + Quote(path), description) == 0;
}

int GIFPaletteIndex(int red, int green, int blue, int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The threshold table is indexed by column, then row, each modulo 4.
    const int t = bayer[x % 4][y % 4];
    auto level = [&](int v, int levels) {
        const int gamma = static_cast<int>(std::pow(v / 255.0, 2.0 / 3.0) * 255.0 + 0.5);
        int f = gamma * (16 * levels - 15) / 255;
        // Clamping the top keeps a full value on the last level. For 255 with 8 levels, f is 113,
        // becomes 112, and 112 / 16 with remainder 0 gives 7. An input of 0 always gives level 0.
        if (f == 16 * levels - 15) f -= 1;
        return f / 16 + (f % 16 > t ? 1 : 0);
    };
    return level(red, 8) + 8 * level(green, 8) + 64 * level(blue, 4);
}

int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // 256 exceeds any byte difference, so a size mismatch cannot be mistaken for a difference
    // between vectors of matching sizes; two empty vectors give 0.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        if (d > worst) worst = d;
    }
    return worst;
}

std::vector<unsigned char> BottomUp(const ReadPicture& picture, int bytesPerPixel) {
    const size_t row = static_cast<size_t>(picture.width) * static_cast<size_t>(bytesPerPixel);
    std::vector<unsigned char> flipped(picture.bytes.size());
    // Only rows fully present are copied, each into its mirrored position. With height 2 and
    // 6-byte rows, row 0 lands at offset 6 and row 1 at offset 0, and rows missing from a short
    // buffer stay zero.
    for (int y = 0; y < picture.height && row * (static_cast<size_t>(y) + 1) <= picture.bytes.size(); ++y)
        std::memcpy(flipped.data() + row * static_cast<size_t>(picture.height - 1 - y),
                    picture.bytes.data() + row * static_cast<size_t>(y), row);
    return flipped;
}

}  // namespace vorntest
