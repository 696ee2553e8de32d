/*
 * Builds the archives the VTFx tests work on and runs outside tools over them. MemoryDatabase
 * opens a VTFxAccess on an empty libzip buffer source, puts a Database001 descriptor and TOC into
 * it and parses them, so tests can add entries and read blocks without touching disk.
 * ArchiveOnDisk writes a main document and database 1 into a temporary file; Reopen then writes
 * the TOC, closes the writer and parses the same file through a second, read-only access.
 * RunCommand backs every shell check (unzip, xmllint, tool lookup), while ReadBytes, WriteBytes,
 * FindBytes and the Patch functions let tests change archive bytes directly.
 */
#include "VTFxTestSupport.h"

#include "VTOVTFxXml.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <zip.h>

namespace vtfxtest {

// The header declares access before database, so access is already constructed when database is
// bound to it.
MemoryDatabase::MemoryDatabase() : database(&access) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory source of length zero; the archive is created into it, and m_pSource is
    // kept so the destructor can free it.
    m_pSource = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    // The two descriptor entries must be in the archive before Parse reads Database.xml, hence the
    // order of these steps.
    EXPECT_TRUE(access.Open(m_pSource, VTZipArchive::MODE_CREATE));
    Put("Database001\\Database.xml", "<Database ID=\"1\" Folder=\"Database001\"/>");
    Put("Database001\\Database-TOC.xml", "<DatabaseTOC DatabaseID=\"1\"/>");
    EXPECT_TRUE(database.Parse("Database001\\Database.xml", nullptr));
}

MemoryDatabase::~MemoryDatabase() {
    // The access was opened on m_pSource, so it is closed before the source is freed.
    access.Close();
    zip_source_free(m_pSource);
}

void MemoryDatabase::Put(const std::string& name, const std::string& bytes) {
    // The final true lets a name be put again; the Geometry tests put the same descriptor twice
    // and read each version.
    EXPECT_TRUE(access.WriteDataRaw(VTString(name.c_str()), bytes.data(), bytes.size(), true)) << name;
}

void MemoryDatabase::PutInts(const std::string& name, const std::vector<int>& values) {
    // Stores the ints' raw bytes in host order, sizeof(int) each: {1, 2, 3} becomes a 12-byte
    // entry.
    Put(name, std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(int)));
}

ArchiveOnDisk::ArchiveOnDisk(bool text, int compressionLevel) : path(dir.File("blocks.vtfx")), writer(&writeAccess) {
    EXPECT_TRUE(writeAccess.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    // The default level of -1 leaves the archive's compression as it is; other values set it
    // before any entry is written.
    if (compressionLevel >= 0) writeAccess.SetCompression(compressionLevel, 0, 0, 0);
    VTFxXmlDocument main(true);
    EXPECT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
    // The main document and the database with its TOC are made before any block, and SetWriteASCII
    // picks text or binary entries for all later blocks.
    EXPECT_TRUE(writeAccess.WriteXmlFile("VTF.xml", &main, false));
    EXPECT_TRUE(writer.Create("Model", 1, "src"));
    EXPECT_TRUE(writer.CreateTOC());
    writer.SetWriteASCII(text);
}

VTFxDatabase& ArchiveOnDisk::Reopen() {
    // The TOC is written only here, after every block, and the writer closes so the file is
    // complete before the read-only open.
    EXPECT_TRUE(writer.WriteTOC());
    EXPECT_TRUE(writeAccess.Close());
    EXPECT_TRUE(readAccess.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_TRUE(reader.Parse("Database001\\Database.xml", nullptr));
    return reader;
}

std::string ArchiveOnDisk::Entry(const std::string& zipName) {
    // Zip names use '/' where the library uses '\\'; since RunCommand folds in standard error, a
    // missing entry yields unzip's message rather than an empty string.
    return RunCommand("unzip -p " + path + " '" + zipName + "'").output;
}

std::string ArchiveOnDisk::Message(VTErrorBase& holder) {
    VTError error;
    // Passing false leaves the error held on the holder.
    holder.GetError(error, false);
    return error.GetMessage().GetStr();
}

void ExpectWellFormed(ArchiveOnDisk& archive, const std::string& zipName) {
    // Returns without checking when xmllint is not installed.
    if (!HaveTool("xmllint")) return;
    const std::string file = archive.dir.File("descriptor.xml");
    const std::string text = archive.Entry(zipName);
    ASSERT_FALSE(text.empty()) << zipName;
    // The entry is copied to a file because xmllint is given a path.
    ASSERT_TRUE(WriteBytes(file, std::vector<unsigned char>(text.begin(), text.end())));
    const CommandResult lint = RunCommand("xmllint --noout " + file);
    EXPECT_EQ(lint.status, 0) << zipName << ": " << lint.output;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // 2>&1 folds standard error into the captured output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // When popen fails the result keeps its defaults: status -1 and empty output.
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal, not by exit, reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// command -v exits with 0 only when the shell finds the name.
bool HaveTool(const std::string& tool) { return RunCommand("command -v " + tool).status == 0; }

std::string SevenZip() {
    for (const char* tool : {"7z", "7zz"})
        if (HaveTool(tool)) return tool;
    return std::string();
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or written.
    return static_cast<bool>(file);
}

long FindBytes(const std::vector<unsigned char>& bytes, const std::string& text) {
    // Empty text returns -1, not a match at 0.
    if (text.empty() || bytes.size() < text.size()) return -1;
    for (size_t i = 0; i + text.size() <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, text.data(), text.size()) == 0) return static_cast<long>(i);
    }
    return -1;
}

namespace {

// Sets the 32-bit field at the offset in the central-directory record of the named entry.
bool PatchCentralField(std::vector<unsigned char>& bytes, const std::string& zipName, size_t offset,
                       std::uint32_t value) {
    // i + 46 keeps the fixed 46-byte part of a ZIP central-directory header inside the buffer; the
    // entry name follows it.
    for (size_t i = 0; i + 46 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, "PK\1\2", 4) != 0) continue;
        // The name length is the little-endian 16-bit field at offsets 28 and 29 of that header.
        const unsigned nameLength = bytes[i + 28] | (bytes[i + 29] << 8);
        // A signature match whose name would run past the end is skipped rather than read.
        if (i + 46 + nameLength > bytes.size()) continue;
        if (std::string(reinterpret_cast<const char*>(bytes.data() + i + 46), nameLength) != zipName) continue;
        // Writes the value little-endian, low byte first, at the given offset of the matched
        // record; only the first record with that name changes.
        for (int k = 0; k < 4; ++k) bytes[i + offset + k] = static_cast<unsigned char>(value >> (8 * k));
        return true;
    }
    return false;
}

}  // namespace

bool PatchCentralSize(std::vector<unsigned char>& bytes, const std::string& zipName, std::uint32_t size) {
    // Offset 24 of a central-directory header holds the uncompressed size.
    return PatchCentralField(bytes, zipName, 24, size);
}

bool PatchCentralCompressedSize(std::vector<unsigned char>& bytes, const std::string& zipName, std::uint32_t size) {
    // Offset 20 of a central-directory header holds the compressed size.
    return PatchCentralField(bytes, zipName, 20, size);
}

}  // namespace vtfxtest
