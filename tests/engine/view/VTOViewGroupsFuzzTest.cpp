// The kept corpus of the view-groups road, replayed through its entry
// function: every case stays answered soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ConsoleCapture.h"
#include "ViewGroupsRoad.h"

TEST(ViewGroupsFuzzCorpus, EveryKeptInputRunsClean) {
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "view_groups";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    vorntest::ConsoleCapture quiet;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // Binary mode keeps every byte of the case, line endings included, as it is handed to the
        // road.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // RunViewGroupsRoad must return an empty string; any other text fails the case and is
        // reported with the path of the file that produced it.
        EXPECT_EQ(vornfuzz::RunViewGroupsRoad(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        replayed++;
    }
    // At least 15 cases must have run, so an emptied corpus folder fails.
    EXPECT_GE(replayed, 15);
}
