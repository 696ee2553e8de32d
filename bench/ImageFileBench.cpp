// Image files: writing a 1920 x 1080 and a 4096 x 4096 picture in each of the
// six formats and reading the BMP and SGI files back, in MB/s of picture
// (width x height x 3 bytes), beside ImageMagick's convert writing the same
// picture in the same formats (from a PPM of it; the figure includes convert
// reading that PPM and starting up).
//
//   vorn_bench_images [largest side] [scratch folder]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchBlock.h"
#include "VTOImage.h"
#include "VTOImageDIB.h"
#include "VTOImageFile.h"
#include "VTOObject.h"

namespace {

// ImageMagick's command (Debian installs it as convert-im6.q16 as well).
std::string FindConvert() {
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/magick", "/usr/bin/convert"})
        if (access(candidate, X_OK) == 0) return candidate;
    return std::string();
}

// A picture with gradients, flat areas and noise, as a rendered view has.
void MakePicture(VTRGBImage& image, int w, int h) {
    image.Alloc(w, h, true);
    VTubyte* p = image.GetData();
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const bool flat = ((x / 64) + (y / 64)) % 3 == 0;
            p[0] = flat ? 40 : static_cast<VTubyte>(x * 255 / w);
            p[1] = flat ? 60 : static_cast<VTubyte>(y * 255 / h);
            p[2] = flat ? 90 : static_cast<VTubyte>((seed >> 24) & 0x3f);
        }
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 4096;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    VTSetErrorLogging(false);
    const std::string convert = FindConvert();
    struct Format {
        const char* name;
        int code;
        const char* extension;  // also ImageMagick's format name
    };
    const Format formats[] = {{"PPM", VTRGBImage::FORMAT_PPM, "ppm"}, {"SGI RGB", VTRGBImage::FORMAT_SGIRGB, "sgi"},
                              {"TIFF", VTRGBImage::FORMAT_TIFF, "tiff"}, {"BMP", VTRGBImage::FORMAT_BMP, "bmp"},
                              {"GIF", VTRGBImage::FORMAT_GIF, "gif"},    {"EPS", VTRGBImage::FORMAT_EPS, "eps"}};
    const int sizes[][2] = {{1920, 1080}, {4096, 4096}};
    std::printf("%-12s %-8s %12s %12s %14s\n", "picture", "format", "write MB/s", "read MB/s", "convert MB/s");
    for (const auto& size : sizes) {
        if (size[0] > largest) continue;
        VTRGBImage image;
        MakePicture(image, size[0], size[1]);
        const double megabytes = size[0] * static_cast<double>(size[1]) * 3.0 / 1e6;
        const std::string source = folder + "/vorn-bench-source.ppm";
        image.Save(VTRGBImage::FORMAT_PPM, VTString(source.c_str()));
        for (const Format& f : formats) {
            const std::string path = folder + "/vorn-bench." + f.extension;
            auto start = std::chrono::steady_clock::now();
            const bool written = image.Save(f.code, VTString(path.c_str()));
            const double write = vornbench::Seconds(start);
            std::string read = "-";
            if (f.code == VTRGBImage::FORMAT_BMP || f.code == VTRGBImage::FORMAT_SGIRGB) {
                VTRGBImage back;
                start = std::chrono::steady_clock::now();
                const bool loaded = back.Load(VTString(path.c_str()), f.code, nullptr);
                const double seconds = vornbench::Seconds(start);
                char text[32];
                std::snprintf(text, sizeof text, "%.0f", megabytes / seconds);
                read = loaded ? text : "failed";
            }
            std::string other = "-";
            if (!convert.empty()) {
                const std::string out = folder + "/vorn-bench-im." + f.extension;
                const std::string command = convert + " " + source + " " + f.extension + ":" + out + " 2>/dev/null";
                start = std::chrono::steady_clock::now();
                const int status = std::system(command.c_str());
                const double seconds = vornbench::Seconds(start);
                char text[32];
                std::snprintf(text, sizeof text, "%.0f", megabytes / seconds);
                other = status == 0 ? text : "failed";
                std::remove(out.c_str());
            }
            std::printf("%5d x %-5d %-8s %12s %12s %14s\n", size[0], size[1], f.name,
                        written ? std::to_string(static_cast<int>(megabytes / write + 0.5)).c_str() : "failed",
                        read.c_str(), other.c_str());
            std::remove(path.c_str());
        }
        std::remove(source.c_str());
    }
    return 0;
}
