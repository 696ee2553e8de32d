// Helpers of the VTFx tests: outside tools run on archives, and archives made
// or changed byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxDatabase.h"

struct zip_source;

namespace vtfxtest {

// An archive in memory holding one parsed database folder, Database001,
// whose entries a test puts one by one.
class MemoryDatabase {
public:
    MemoryDatabase();
    ~MemoryDatabase();
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;
    void Put(const std::string& name, const std::string& bytes);
    // The ints as a binary entry.
    void PutInts(const std::string& name, const std::vector<int>& values);

    VTFxAccess access;
    VTFxDatabase database;

private:
    zip_source* m_pSource = nullptr;
};

// An archive on disk with database 1: blocks are written into it, then it is
// closed and opened again for reading through a parsed database.
class ArchiveOnDisk {
public:
    explicit ArchiveOnDisk(bool text, int compressionLevel = -1);
    // Closes the written archive and parses it again.
    VTFxDatabase& Reopen();
    template <class Block>
    Block* Read(int type, int id) {
        Block* block = dynamic_cast<Block*>(reader.GetBlock(type, id));
        EXPECT_NE(block, nullptr) << type << " " << id;
        if (block) {
            EXPECT_TRUE(block->ReadBlock()) << Message(*block);
        }
        return block;
    }
    // An entry of the closed archive, '/' separated.
    std::string Entry(const std::string& zipName);
    static std::string Message(VTErrorBase& holder);

    vorntest::TempDir dir;
    std::string path;
    VTFxAccess writeAccess;
    VTFxDatabase writer;
    VTFxAccess readAccess;
    VTFxDatabase reader{&readAccess};
};

// Checks a descriptor of the closed archive with xmllint, when it is there.
void ExpectWellFormed(ArchiveOnDisk& archive, const std::string& zipName);

// Runs a shell command; its standard output (and error) and exit status.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);
bool HaveTool(const std::string& tool);
// The 7-Zip program: "7z" (p7zip) or "7zz" (Debian's 7zip); empty when neither is there.
std::string SevenZip();

std::vector<unsigned char> ReadBytes(const std::string& path);
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
// Position of the first occurrence of the text in the bytes; -1 when absent.
long FindBytes(const std::vector<unsigned char>& bytes, const std::string& text);
// Sets the uncompressed size in the central-directory record of the named entry.
bool PatchCentralSize(std::vector<unsigned char>& bytes, const std::string& zipName, std::uint32_t size);
// Sets the compressed size in the central-directory record of the named entry.
bool PatchCentralCompressedSize(std::vector<unsigned char>& bytes, const std::string& zipName, std::uint32_t size);

}  // namespace vtfxtest
