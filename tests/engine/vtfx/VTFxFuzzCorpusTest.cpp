// The kept corpus of the VTFx archive fuzz target, replayed through its entry
// function: every case stays answered soundly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VTOVTFxAccess.h"
#include "VtfxArchiveRoad.h"

namespace vtfxcorpustest {

// Both corpus tests read from the vtfx_archive subfolder of the folder the build passes in as
// VORN_FUZZ_CORPUS_DIR.
std::filesystem::path CorpusFolder() { return std::filesystem::path(VORN_FUZZ_CORPUS_DIR) / "vtfx_archive"; }

}  // namespace vtfxcorpustest

TEST(VTFxFuzzCorpus, EveryKeptInputRunsClean) {
    const std::filesystem::path folder = vtfxcorpustest::CorpusFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The entry function answers with a string, and an empty one is the sound outcome; the
        // input's path is streamed so a failing file can be named.
        EXPECT_EQ(vornfuzz::RunVtfxArchive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        replayed++;
    }
    // Keeps a missing or nearly empty corpus from passing with nothing replayed: at least ten
    // files must have run.
    EXPECT_GE(replayed, 10);
}

TEST(VTFxFuzzCorpus, KeptArchivesAnswerAsMade) {
    const std::filesystem::path folder = vtfxcorpustest::CorpusFolder();
    VTFxAccess access;
    ASSERT_TRUE(access.Open(VTString((folder / "signed.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_TRUE(access.CheckDigitalSignature());
    EXPECT_EQ(access.GetNumDatabases(), 1);
    access.Close();

    ASSERT_TRUE(access.Open(VTString((folder / "dotdot.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    VTFxDatabaseInfo info;
    // This archive opens, but its first database is refused with 1256; GetErrorCode(true) clears
    // the error so the next call starts clean.
    EXPECT_FALSE(access.GetDatabase(0, &info));
    EXPECT_EQ(access.GetErrorCode(true), 1256);
    EXPECT_EQ(access.GetSubFolders("", "Case"), -1);
    EXPECT_EQ(access.GetErrorCode(true), 1007);
    access.Close();

    // Each of these three archives opens read-only, yet creating a signature over it fails with
    // 1253.
    for (const char* name : {"bomb.vtfx", "huge.vtfx", "badcrc.vtfx"}) {
        ASSERT_TRUE(access.Open(VTString((folder / name).c_str()), VTZipArchive::MODE_READ_ONLY)) << name;
        VTString signature;
        EXPECT_FALSE(access.CreateDigitalSignature(&signature)) << name;
        EXPECT_EQ(access.GetErrorCode(true), 1253) << name;
        access.Close();
    }
}
