// The kept corpus of the image readers' fuzz target, replayed through the
// same entry function: every file is answered soundly (the sanitizers watch
// for reads past the data), and the sound files among them load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageReadersRoad.h"
#include "TestSupport.h"
#include "VTOImage.h"
#include "VTOObject.h"

TEST(ImageReadersFuzzCorpus, EveryKeptInputRunsClean) {
    const bool logging = VTGetErrorLogging();
    VTSetErrorLogging(false);
    vorntest::TempDir scratch;
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "image_readers";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0, loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string path = scratch.File("input");
        EXPECT_EQ("", vornfuzz::RunImageReadersRoad(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path))
            << entry.path();
        VTRGBImage image;
        loaded += image.Load(VTString(path.c_str()), 0, nullptr) ? 1 : 0;
        replayed++;
    }
    VTSetErrorLogging(logging);
    EXPECT_GT(replayed, 20);
    // The BMPs of every bit count (with and without tables) and both SGI forms.
    EXPECT_EQ(loaded, 10);
}
