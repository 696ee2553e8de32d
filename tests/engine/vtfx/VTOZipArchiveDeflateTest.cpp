// VTZipArchive's own deflating: entries deflated in chunks on the worker
// threads and written by libzip as they stand, read back through libzip,
// Python's zipfile and unzip; the same archive for every thread count.
#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOArray.h"
#include "VTOParallel.h"
#include "VTOZipArchive.h"

using vorntest::TempDir;

namespace ziparchivedeflatetest {

// Bytes that compress in some stretches and not in others, so that the
// chunks differ and back references cross chunk borders.
std::vector<unsigned char> MixedBytes(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        const bool noisy = (i / 40000) % 3 == 1;
        bytes[i] = noisy ? static_cast<unsigned char>(state >> 24) : static_cast<unsigned char>((i / 7) % 251);
    }
    return bytes;
}

// The raw (still deflated) bytes of an entry as the archive holds them.
std::vector<unsigned char> CompressedBytes(const std::string& path, const char* name) {
    std::vector<unsigned char> bytes;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) return bytes;
    zip_stat_t info;
    zip_stat_init(&info);
    zip_file_t* file = nullptr;
    if (zip_stat(archive, name, 0, &info) == 0 && (file = zip_fopen(archive, name, ZIP_FL_COMPRESSED)) != nullptr) {
        bytes.resize(static_cast<std::size_t>(info.comp_size));
        const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
        if (got != static_cast<zip_int64_t>(bytes.size())) bytes.clear();
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

// Python's zipfile reads the entry and finds the bytes of the reference file.
bool PythonReadsSame(const std::string& archive, const char* name, const std::string& reference) {
    const std::string script = "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                               "sys.exit(0 if z.read(sys.argv[2]) == open(sys.argv[3], 'rb').read() else 1)";
    return vtfxtest::RunCommand("python3 -c \"" + script + "\" " + archive + " " + name + " " + reference).status == 0;
}

bool ReadsSame(VTZipArchive& archive, const char* name, const std::vector<unsigned char>& expected) {
    std::uint64_t size = 0;
    unsigned char* raw = archive.ReadDataRaw(name, &size);
    const bool same = raw && size == expected.size() && std::memcmp(raw, expected.data(), expected.size()) == 0;
    std::free(raw);
    return same || (expected.empty() && size == 0);
}

}  // namespace ziparchivedeflatetest

using namespace ziparchivedeflatetest;

// Entries of one, several and partial chunks come back byte for byte, before
// the archive is closed (from the kept chunks) and after, through libzip,
// Python's zipfile and unzip; libzip wrote them without deflating again.
TEST(VTZipArchiveDeflate, ChunkedEntriesReadBackThroughEveryReader) {
    const std::size_t chunk = static_cast<std::size_t>(VT_ZIP_DEFLATE_CHUNK);
    struct SizeCase {
        const char* name;
        std::size_t size;
    };
    const SizeCase cases[] = {
        {"small.dat", 5},
        {"one.dat", chunk},
        {"oneplus.dat", chunk + 1},
        {"several.dat", 3 * chunk + chunk / 3},
    };
    TempDir dir;
    const std::string path = dir.File("chunks.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    archive.SetCompression(6, 7, 65536, 0);
    for (const SizeCase& c : cases) {
        const std::vector<unsigned char> bytes = MixedBytes(c.size);
        ASSERT_TRUE(archive.WriteDataRaw(c.name, bytes.data(), bytes.size(), false)) << c.name;
        EXPECT_EQ(archive.GetFileSize(c.name), static_cast<std::int64_t>(c.size)) << c.name;
        EXPECT_TRUE(ReadsSame(archive, c.name, bytes)) << c.name;
    }
    ASSERT_TRUE(archive.Close());
    EXPECT_EQ(vtfxtest::RunCommand("unzip -tq " + path).status, 0);
    const auto listing = vtfxtest::RunCommand("unzip -v " + path);

    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = MixedBytes(c.size);
        EXPECT_TRUE(ReadsSame(archive, c.name, bytes));
        const std::string reference = dir.File(std::string(c.name) + ".ref");
        ASSERT_TRUE(vtfxtest::WriteBytes(reference, bytes));
        EXPECT_TRUE(PythonReadsSame(path, c.name, reference));
        EXPECT_NE(listing.output.find("Defl:N"), std::string::npos) << listing.output;
        // Deflated once: the stored stream inflates (above), and is smaller than the data.
        const std::vector<unsigned char> compressed = CompressedBytes(path, c.name);
        ASSERT_FALSE(compressed.empty());
        if (c.size > 1000) {
            EXPECT_LT(compressed.size(), c.size);
        }
    }
    EXPECT_FALSE(archive.HasError());
}

// The chunks depend on the entry's size only: one, three and eight worker
// threads write the same deflated bytes. Each level is marked in the header
// as libzip marks its own (unset: its default, the best compression).
TEST(VTZipArchiveDeflate, ThreadCountsAndLevels) {
    const std::vector<unsigned char> bytes = MixedBytes(5 * static_cast<std::size_t>(VT_ZIP_DEFLATE_CHUNK) / 2);
    TempDir dir;
    std::vector<std::vector<unsigned char>> written;
    for (int threads : {1, 3, 8}) {
        VTSetNumWorkerThreads(threads);
        const std::string path = dir.File("threads" + std::to_string(threads) + ".vtfx");
        VTZipArchive archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        archive.SetCompression(6, 7, 65536, 0);
        ASSERT_TRUE(archive.WriteDataRaw("data.dat", bytes.data(), bytes.size(), false));
        ASSERT_TRUE(archive.Close());
        written.push_back(CompressedBytes(path, "data.dat"));
        ASSERT_FALSE(written.back().empty());
    }
    VTSetNumWorkerThreads(0);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);
    // libzip wrote the chunks as they stand: each border is a sync flush's
    // empty stored block (00 00 FF FF), which one whole deflate would not make.
    // An entry of a few MiB is cut into VT_ZIP_DEFLATE_PIECES chunks, so that
    // it too is deflated on several threads.
    const unsigned char marker[] = {0x00, 0x00, 0xff, 0xff};
    int borders = 0;
    for (std::size_t i = 0; i + 4 <= written[0].size(); ++i) {
        if (std::memcmp(written[0].data() + i, marker, 4) == 0) ++borders;
    }
    EXPECT_GE(borders, static_cast<int>(VT_ZIP_DEFLATE_PIECES) - 1);

    struct LevelCase {
        int level;
        const char* mark;
    };
    const LevelCase levels[] = {{1, "Defl:F"}, {6, "Defl:N"}, {9, "Defl:X"}, {-1, "Defl:X"}};
    for (const LevelCase& c : levels) {
        SCOPED_TRACE(c.level);
        const std::string path = dir.File("level" + std::to_string(c.level + 1) + ".vtfx");
        VTZipArchive archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        archive.SetCompression(c.level, 7, 65536, 0);
        ASSERT_TRUE(archive.WriteDataRaw("data.dat", bytes.data(), bytes.size(), false));
        ASSERT_TRUE(archive.Close());
        const auto listing = vtfxtest::RunCommand("unzip -v " + path);
        EXPECT_NE(listing.output.find(c.mark), std::string::npos) << listing.output;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(ReadsSame(archive, "data.dat", bytes));
    }
}

// A chunked entry under a password: libzip encrypts the deflated stream as
// it stands; 7-Zip and our reader (with the password) get the bytes back.
TEST(VTZipArchiveDeflate, EncryptedChunkedEntry) {
    const std::vector<unsigned char> bytes = MixedBytes(2 * static_cast<std::size_t>(VT_ZIP_DEFLATE_CHUNK) + 77);
    TempDir dir;
    const std::string path = dir.File("secret.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.SetPassword("pw123"));
    ASSERT_TRUE(archive.WriteDataRaw("Case001\\secret.dat", bytes.data(), bytes.size(), false));
    EXPECT_TRUE(ReadsSame(archive, "Case001\\secret.dat", bytes));
    ASSERT_TRUE(archive.Close());

    const std::string sevenZip = vtfxtest::SevenZip();
    ASSERT_FALSE(sevenZip.empty()) << "7-Zip is missing";
    EXPECT_EQ(vtfxtest::RunCommand(sevenZip + " t -ppw123 " + path).status, 0);
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    std::uint64_t size = 0;
    EXPECT_EQ(archive.ReadDataRaw("Case001\\secret.dat", &size), nullptr);
    ASSERT_TRUE(archive.SetPassword("pw123"));
    EXPECT_TRUE(ReadsSame(archive, "Case001\\secret.dat", bytes));
}

// A new archive is written beside its path and renamed over it: an archive
// it replaces keeps its permissions, nothing else is left in the folder, and
// a folder that is not there fails the close with 1106 instead of writing.
TEST(VTZipArchiveDeflate, NewArchiveFileReplacesTheOldOne) {
    TempDir dir;
    const std::string path = dir.File("replaced.vtfx");
    vorntest::WriteFile(path, "an older file, not an archive");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::vector<unsigned char> bytes = MixedBytes(3 * static_cast<std::size_t>(VT_ZIP_DEFLATE_CHUNK) / 2);
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    archive.SetCompression(0, 7, 65536, 0);
    ASSERT_TRUE(archive.WriteDataRaw("stored.dat", bytes.data(), bytes.size(), false));
    archive.SetCompression(6, 7, 65536, 0);
    ASSERT_TRUE(archive.WriteDataRaw("deflated.dat", bytes.data(), bytes.size(), false));
    ASSERT_TRUE(archive.Close());
    EXPECT_EQ(vtfxtest::RunCommand("unzip -tq " + path).status, 0);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    const auto folder = vtfxtest::RunCommand("ls -A " + dir.Path());
    EXPECT_EQ(folder.output, "replaced.vtfx\n");
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_TRUE(ReadsSame(archive, "stored.dat", bytes));
    EXPECT_TRUE(ReadsSame(archive, "deflated.dat", bytes));
    archive.Close();

    const std::string nowhere = dir.File("missing/folder.vtfx");
    ASSERT_TRUE(archive.Open(VTString(nowhere.c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.WriteDataRaw("stored.dat", bytes.data(), 100, false));
    EXPECT_FALSE(archive.Close());
    EXPECT_EQ(archive.GetErrorCode(true), 1106);
    EXPECT_FALSE(vorntest::FileExists(nowhere));
}

// An empty entry that the settings deflate (small entries not stored) reads
// back as no bytes and no error, before the close as after it.
TEST(VTZipArchiveDeflate, EmptyDeflatedEntryReadsBackEmpty) {
    TempDir dir;
    const std::string path = dir.File("empty.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    archive.SetCompression(6, 0, 65536, 0);
    TiXmlDocument empty;
    ASSERT_TRUE(archive.WriteXmlFile("empty.xml", &empty, false));
    auto readsEmpty = [&](const char* when) {
        VTIntArray values;
        EXPECT_TRUE(archive.ReadIntData("empty.xml", &values)) << when;
        EXPECT_EQ(values.GetNumItems(), 0) << when;
        EXPECT_EQ(archive.GetErrorCode(true), 0) << when;
    };
    readsEmpty("before the close");
    ASSERT_TRUE(archive.Close());
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    readsEmpty("after the close");
}
