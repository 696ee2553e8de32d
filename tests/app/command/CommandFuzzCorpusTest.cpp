// The kept corpus of the catalogue and editor fuzz targets (tests/fuzz/corpus
// catalogue and editor_text), replayed through the targets' entry functions:
// every case stays answered soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandCatalogueRoad.h"
#include "ShellTestSupport.h"

namespace command_fuzz_corpus_test {

// The bytes of every file of a corpus folder, by file name.
std::vector<std::pair<std::string, std::vector<char>>> Corpus(const char* road) {
    std::vector<std::pair<std::string, std::vector<char>>> cases;
    const std::filesystem::path folder = std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / road;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        cases.emplace_back(entry.path().filename().string(),
                           std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    }
    return cases;
}

const uint8_t* Bytes(const std::vector<char>& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// The settings and dialog service of the shell tests; the editor road needs
// an application object too.
class CommandFuzzCorpus : public shelltest::ShellTest {};

}  // namespace command_fuzz_corpus_test

using namespace command_fuzz_corpus_test;

TEST_F(CommandFuzzCorpus, CatalogueCasesRunClean) {
    const auto cases = Corpus("catalogue");
    EXPECT_GE(cases.size(), 8u);
    for (const auto& c : cases) EXPECT_EQ(vornfuzz::RunCatalogueRoad(Bytes(c.second), c.second.size()), "") << c.first;
}

TEST_F(CommandFuzzCorpus, EditorCasesRunClean) {
    shelltest::AppHolder holder;
    const auto cases = Corpus("editor_text");
    EXPECT_GE(cases.size(), 8u);
    for (const auto& c : cases)
        EXPECT_EQ(vornfuzz::RunEditorTextRoad(Bytes(c.second), c.second.size()), "") << c.first;
}
