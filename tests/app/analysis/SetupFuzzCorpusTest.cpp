// The kept corpora of the set-up file and wizard help fuzz targets, replayed
// through their entry functions: every case stays answered soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SetupFileRoad.h"

namespace setupfuzzcorpustest {

// Replays every file of the corpus folder; the number replayed.
int Replay(const char* corpus, std::string (*road)(const uint8_t*, size_t)) {
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / corpus;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    if (!std::filesystem::is_directory(folder)) return 0;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(road(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << entry.path();
        replayed++;
    }
    return replayed;
}

TEST(SetupFuzzCorpus, EveryKeptSetupFileRunsClean) { EXPECT_GE(Replay("setup_file", vornfuzz::RunSetupFile), 20); }

TEST(SetupFuzzCorpus, EveryKeptWizardHelpFileRunsClean) {
    EXPECT_GE(Replay("wizard_help", vornfuzz::RunWizardHelp), 10);
}

}  // namespace setupfuzzcorpustest
