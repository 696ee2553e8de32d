#include "ImageReaders.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "TestSupport.h"

namespace vorntest {

namespace {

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

std::vector<unsigned char> BottomUp(const ReadPicture& picture, int bytesPerPixel) {
    const size_t row = static_cast<size_t>(picture.width) * static_cast<size_t>(bytesPerPixel);
    std::vector<unsigned char> flipped(picture.bytes.size());
    for (int y = 0; y < picture.height && row * (static_cast<size_t>(y) + 1) <= picture.bytes.size(); ++y)
        std::memcpy(flipped.data() + row * static_cast<size_t>(picture.height - 1 - y),
                    picture.bytes.data() + row * static_cast<size_t>(y), row);
    return flipped;
}

}  // namespace vorntest
