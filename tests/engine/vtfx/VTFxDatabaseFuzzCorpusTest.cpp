// The kept corpus of the VTFx database fuzz target, replayed through its
// entry function: every case stays answered soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VtfxDatabaseRoad.h"

namespace vtfxdbcorpustest {

std::vector<char> ReadCorpusFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace vtfxdbcorpustest

TEST(VTFxDatabaseFuzzCorpus, EveryKeptInputRunsClean) {
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "vtfx_database";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<char> bytes = vtfxdbcorpustest::ReadCorpusFile(entry.path());
        EXPECT_EQ(vornfuzz::RunVtfxDatabase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        replayed++;
    }
    EXPECT_GE(replayed, 40);
}
