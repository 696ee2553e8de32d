// The fuzz target's body under the test build (AddressSanitizer): the kept
// inputs (the fixtures, the target's corpus) and the sample are read clean,
// and so are they mutated: cut, spliced and with bytes flipped.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "CompanionTestSupport.h"
#include "TestSupport.h"
#include "fuzz/CompanionReaderFuzzBody.h"

namespace readerfuzztest {

using namespace formattest;

// Each file in the fixtures directory goes through the fuzz body once, then the sample does too.
TEST(CompanionReaderFuzz, EveryKeptInputIsReadClean) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("tests/companion/fixtures"))) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = vorntest::ReadFile(entry.path().string());
        EXPECT_TRUE(RunCompanionReaderOnce(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        ++replayed;
    }
    // At least seven files must be replayed, so an empty or wrongly found fixtures directory
    // cannot pass with nothing read.
    EXPECT_GE(replayed, 7);
    const std::string sample = vorntest::ReadFile(SamplePath());
    EXPECT_TRUE(RunCompanionReaderOnce(reinterpret_cast<const unsigned char*>(sample.data()), sample.size()));
}

TEST(CompanionReaderFuzz, MutatedFilesAreReadClean)
{
    const std::vector<std::string> seeds = {vorntest::ReadFile(FixturePath("two-elements.raf")),
                                            vorntest::ReadFile(SamplePath())};
    static const char* const kTokens[] = {"0", "-1", "1", "2147483647", "-2147483648", "99999999999", "1e308",
                                          "nan", "\n", "\r", "\t", "END\n", "STEP 1 1 1 s\n", "VALUES 1 1\n",
                                          "#", " ", "\x00", "\xff", "CURVE 1\n", "MODE 1 1 1\n"};
    // The fixed seed gives the same mutations on every run, so the run number reported on a
    // failure can be replayed.
    std::mt19937 random(20261212u);
    int accepted = 0;
    for (int run = 0; run < 1500; ++run) {
        // Seeds alternate by run: even runs start from the fixture, odd runs from the sample.
        std::string text = seeds[static_cast<size_t>(run) % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        // One to four edits; the loop stops once the text is empty, since the modulo by its size
        // below would divide by zero.
        for (int k = 0; k < edits && !text.empty(); ++k) {
            const size_t at = random() % text.size();
            switch (random() % 5) {
            case 0: text[at] = static_cast<char>(random() % 256); break;
            case 1: text.erase(at, 1 + random() % 40); break;
            // Cutting at `at` can empty the text when `at` is 0.
            case 2: text.resize(at); break;
            case 3: {
                const char* token = kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
                // The "\x00" token has strlen 0, so a token whose first byte is zero inserts one
                // byte, the NUL itself.
                text.insert(at, token, token[0] ? std::strlen(token) : 1);
                break;
            }
            default: {
                // Replace a number-looking run by a token.
                size_t end = at;
                while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
                // Only the first six tokens are numbers; the run replaced may be empty when `at`
                // sits on a blank or line end.
                text.replace(at, end - at, kTokens[random() % 6]);
                break;
            }
            }
        }
        ASSERT_TRUE(RunCompanionReaderOnce(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
            << "run " << run;
        vorncompanion::CompanionFile file;
        vorncompanion::CompanionError error;
        // The parser's own verdict on the same text counts acceptances, apart from the fuzz body's
        // result.
        accepted += vorncompanion::ParseCompanionText(text.data(), text.size(), "m.raf", file, error) ? 1 : 0;
    }
    // Some mutations keep the file valid (comments, names, values): both
    // paths were exercised.
    EXPECT_GT(accepted, 0);
    // At least one mutation must also be refused, so the error path ran too.
    EXPECT_LT(accepted, 1500);
}

}  // namespace readerfuzztest
