// VTZipArchive's spill file: large entries added to an open archive wait in
// an unnamed file beside it (or in the temporary folder for an archive in
// memory) until it closes, not in memory; they are read back from there
// while pending, the file goes with the close, and where no file can be made
// the entries are kept in memory as before.
#include <gtest/gtest.h>

#include <zip.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOZipArchive.h"

using vorntest::TempDir;

namespace ziparchivespilltest {

const std::size_t kSpillEntry = std::size_t(4) << 20;
const int kSpillEntries = 16;

// Entry k: bytes that hardly compress, different for every entry, filled
// into the buffer (which keeps its memory from one entry to the next).
void FillSpillBytes(int k, std::vector<unsigned char>& bytes) {
    bytes.resize(kSpillEntry);
    std::uint32_t state = 977u + 131u * static_cast<std::uint32_t>(k);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<unsigned char>(state >> 24);
    }
}

std::vector<unsigned char> SpillBytes(int k) {
    std::vector<unsigned char> bytes;
    FillSpillBytes(k, bytes);
    return bytes;
}

std::string SpillName(int k) { return "Database001\\Nodes\\Nodes" + std::to_string(k + 1) + ".dat"; }

double ResidentMB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1.0;
    char line[256];
    double mb = -1.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) mb = std::atof(line + 6) / 1024.0;
    std::fclose(f);
    return mb;
}

// The bytes held by deleted files of this process in the folder (the spill
// file has no name); -1 when there is none.
long long UnnamedFileBytes(const std::string& folder) {
    long long bytes = -1;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return bytes;
    while (dirent* fd = readdir(fds)) {
        const std::string link = std::string("/proc/self/fd/") + fd->d_name;
        char target[4096];
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string name(target, static_cast<std::size_t>(n));
        const std::string deleted = " (deleted)";
        struct stat info;
        if (name.compare(0, folder.size() + 1, folder + "/") == 0 && name.size() > deleted.size() &&
            name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0 && stat(link.c_str(), &info) == 0)
            bytes = (bytes < 0 ? 0 : bytes) + static_cast<long long>(info.st_size);
    }
    closedir(fds);
    return bytes;
}

bool ReadsBack(VTZipArchive& archive, int k) {
    const std::vector<unsigned char> expected = SpillBytes(k);
    std::uint64_t size = 0;
    unsigned char* raw = archive.ReadDataRaw(SpillName(k).c_str(), &size);
    const bool same = raw && size == expected.size() && std::memcmp(raw, expected.data(), size) == 0;
    std::free(raw);
    return same;
}

// Files of this process take no more than the bytes while the object lives,
// as on a disk that is full: a write past them fails (EFBIG) instead of
// raising SIGXFSZ.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_old;
    void (*m_signal)(int);
    bool m_set = false;
};

}  // namespace ziparchivespilltest

using namespace ziparchivespilltest;

// Stored and deflated: 64 MiB added from one reused buffer wait in an unnamed
// file beside the archive; a stored entry is not even copied, so the resident
// memory does not grow with them. Pending entries read back from the file,
// the archive closes whole and nothing is left beside it.
TEST(VTZipArchiveSpill, LargeEntriesWaitBesideTheArchiveNotInMemory) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        TempDir dir;
        const std::string path = dir.File("spill.vtfx");
        VTZipArchive archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        archive.SetCompression(level, 7, 65536, 0);
        ASSERT_TRUE(archive.WriteDataRaw("small.txt", "kept in memory", 14, false));
        EXPECT_EQ(UnnamedFileBytes(dir.Path()), -1);
        std::vector<unsigned char> buffer;
        FillSpillBytes(0, buffer);
        const double before = ResidentMB();
        for (int k = 0; k < kSpillEntries; ++k) {
            FillSpillBytes(k, buffer);
            ASSERT_TRUE(archive.WriteDataRaw(SpillName(k).c_str(), buffer.data(), buffer.size(), false)) << k;
        }
        const double grown = ResidentMB() - before;
        if (level == 0) {
            EXPECT_LT(grown, 24.0) << "the stored entries are held in memory";
        }
        // The bytes (or their hardly smaller deflated form) are in the file.
        EXPECT_GT(UnnamedFileBytes(dir.Path()), static_cast<long long>(kSpillEntries) * (kSpillEntry / 2));
        for (int k : {0, 7, kSpillEntries - 1}) EXPECT_TRUE(ReadsBack(archive, k)) << k;
        ASSERT_TRUE(archive.Close());
        EXPECT_EQ(UnnamedFileBytes(dir.Path()), -1);
        EXPECT_EQ(vtfxtest::RunCommand("ls -A " + dir.Path()).output, "spill.vtfx\n");
        EXPECT_EQ(vtfxtest::RunCommand("unzip -tq " + path).status, 0);
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        for (int k = 0; k < kSpillEntries; ++k) EXPECT_TRUE(ReadsBack(archive, k)) << k;
        std::uint64_t size = 0;
        unsigned char* small = archive.ReadDataRaw("small.txt", &size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(small), size), "kept in memory");
        std::free(small);
    }
}

// An archive in memory spills into the temporary folder; where no file can
// be made there, its entries stay in memory and come back all the same.
TEST(VTZipArchiveSpill, InMemoryArchiveSpillsToTheTemporaryFolderOrKeepsTheEntries) {
    TempDir dir;
    struct FolderCase {
        std::string folder;
        bool spills;
    };
    const FolderCase cases[] = {{dir.Path(), true}, {dir.Path() + "/missing", false}};
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.folder);
        vorntest::ScopedEnv temporary("TMPDIR", c.folder);
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_error_fini(&error);
        ASSERT_NE(source, nullptr);
        {
            VTZipArchive archive;
            ASSERT_TRUE(archive.Open(source, VTZipArchive::MODE_CREATE));
            archive.SetCompression(0, 7, 65536, 0);
            for (int k = 0; k < 3; ++k) {
                const std::vector<unsigned char> bytes = SpillBytes(k);
                ASSERT_TRUE(archive.WriteDataRaw(SpillName(k).c_str(), bytes.data(), bytes.size(), false));
            }
            EXPECT_EQ(UnnamedFileBytes(dir.Path()) > 0, c.spills);
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(ReadsBack(archive, k)) << k;
            ASSERT_TRUE(archive.Close());
            EXPECT_EQ(UnnamedFileBytes(dir.Path()), -1);
            ASSERT_TRUE(archive.Open(source, VTZipArchive::MODE_READ_ONLY));
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(ReadsBack(archive, k)) << k;
            archive.Close();
        }
        zip_source_free(source);
    }
}

// A disk that fills while entries are added and the archive is written: the
// entries (stored or deflated) the spill file cannot take stay in memory and
// still read back, but the close fails with an error (also when an error
// from an earlier call is still held), leaves no file or spill behind and an
// earlier archive of that name as it was.
TEST(VTZipArchiveSpill, AFullDiskFailsTheCloseAndLeavesAnEarlierArchiveAsItWas) {
    struct FullCase {
        int level;
        bool heldError;
    };
    for (const FullCase& c : {FullCase{0, false}, FullCase{0, true}, FullCase{1, true}}) {
        const bool heldError = c.heldError;
        SCOPED_TRACE(testing::Message() << "level " << c.level << (heldError ? ", an earlier error held" : ""));
        TempDir dir;
        const std::string path = dir.File("kept.vtfx");
        ASSERT_TRUE(vorntest::WriteFile(path, "an earlier archive"));
        const int numEntries = 6;
        bool closed = true;
        {
            VTZipArchive archive;
            ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
            archive.SetCompression(c.level, 7, 65536, 0);
            ScopedFileSizeLimit full(kSpillEntry * 2 + kSpillEntry / 2);
            ASSERT_TRUE(full.IsSet());
            for (int k = 0; k < numEntries; ++k) {
                const std::vector<unsigned char> bytes = SpillBytes(k);
                ASSERT_TRUE(archive.WriteDataRaw(SpillName(k).c_str(), bytes.data(), bytes.size(), false)) << k;
            }
            for (int k = 0; k < numEntries; ++k) EXPECT_TRUE(ReadsBack(archive, k)) << k;
            ASSERT_FALSE(archive.HasError());
            if (heldError) {
                std::uint64_t size = 0;
                EXPECT_EQ(archive.ReadDataRaw("missing.dat", &size), nullptr);
                ASSERT_TRUE(archive.HasError());
            }
            closed = archive.Close();
            EXPECT_TRUE(archive.IsClosed());
            EXPECT_EQ(archive.GetErrorCode(), 1106);
        }
        EXPECT_FALSE(closed);
        EXPECT_EQ(vorntest::ReadFile(path), "an earlier archive");
        EXPECT_EQ(UnnamedFileBytes(dir.Path()), -1);
        EXPECT_EQ(vtfxtest::RunCommand("ls -A " + dir.Path()).output, "kept.vtfx\n");
    }
}

// An archive opened for change: spilled entries replaced before the close,
// also by one too small to spill, leave only what was added last, stored and
// deflated alike, and the entry the archive had keeps its bytes.
TEST(VTZipArchiveSpill, EntriesReplacedBeforeTheCloseLeaveTheLastBytes) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        TempDir dir;
        const std::string path = dir.File("changed.vtfx");
        VTZipArchive archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        const std::vector<unsigned char> first = SpillBytes(0);
        ASSERT_TRUE(archive.WriteDataRaw(SpillName(0).c_str(), first.data(), first.size(), false));
        ASSERT_TRUE(archive.Close());

        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_UPDATE));
        archive.SetCompression(level, 7, 65536, 0);
        for (int k : {1, 2, 3}) {
            const std::vector<unsigned char> bytes = SpillBytes(k);
            ASSERT_TRUE(archive.WriteDataRaw(SpillName(k).c_str(), bytes.data(), bytes.size(), false)) << k;
        }
        // Entry 2 again with entry 4's bytes, then with entry 5's; entry 3 by a small one.
        for (int k : {4, 5}) {
            const std::vector<unsigned char> bytes = SpillBytes(k);
            ASSERT_TRUE(archive.WriteDataRaw(SpillName(2).c_str(), bytes.data(), bytes.size(), true)) << k;
        }
        std::vector<unsigned char> small(4096 - 1, 'x');
        ASSERT_TRUE(archive.WriteDataRaw(SpillName(3).c_str(), small.data(), small.size(), true));
        ASSERT_TRUE(archive.Close());
        EXPECT_EQ(vtfxtest::RunCommand("unzip -tq " + path).status, 0);
        EXPECT_EQ(vtfxtest::RunCommand("ls -A " + dir.Path()).output, "changed.vtfx\n");

        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(ReadsBack(archive, 0));
        EXPECT_TRUE(ReadsBack(archive, 1));
        std::uint64_t size = 0;
        unsigned char* raw = archive.ReadDataRaw(SpillName(2).c_str(), &size);
        const std::vector<unsigned char> last = SpillBytes(5);
        EXPECT_TRUE(raw && size == last.size() && std::memcmp(raw, last.data(), size) == 0);
        std::free(raw);
        raw = archive.ReadDataRaw(SpillName(3).c_str(), &size);
        EXPECT_TRUE(raw && size == small.size() && std::memcmp(raw, small.data(), size) == 0);
        std::free(raw);
        archive.Close();
    }
}
