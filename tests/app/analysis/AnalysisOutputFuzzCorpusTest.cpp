// The kept corpus of the analysis output fuzz target, replayed through its
// entry function: every listing and output stays read soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AnalysisOutputRoad.h"

TEST(AnalysisOutputFuzzCorpus, EveryKeptListingRunsClean) {
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "analysis_output";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(vornfuzz::RunAnalysisOutput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        replayed++;
    }
    EXPECT_GE(replayed, 10);
}
