// The kept corpus of the cloud reply fuzz target (tests/fuzz/corpus
// cloud_reply), replayed through the target's entry function.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CloudReplyRoad.h"

TEST(CloudReplyFuzzCorpus, EveryKeptReplyRunsClean) {
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "cloud_reply";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(vornfuzz::RunCloudReplyRoad(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path().filename().string();
        ++replayed;
    }
    EXPECT_GE(replayed, 8);
}
