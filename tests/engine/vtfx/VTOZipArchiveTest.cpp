// VTZipArchive: names, listings, typed entries, pending entries, hostile
// archives, passwords and read-only archives, checked with outside tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOZipArchive.h"

using vorntest::TempDir;

namespace ziparchivetest {

// VTF.xml, Database001\Database.xml and Database001\Nodes\Nodes0001.xml, plus
// the case folders Case001 and Case003.
void WriteLayout(VTZipArchive& archive) {
    const char* xml = "<?xml version=\"1.0\"?>\n<Root/>";
    ASSERT_TRUE(archive.WriteDataRaw("VTF.xml", xml, std::strlen(xml), false));
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\Database.xml", xml, std::strlen(xml), false));
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\Nodes\\Nodes0001.xml", xml, std::strlen(xml), false));
    ASSERT_TRUE(archive.WriteDataRaw("Case001\\Case.xml", xml, std::strlen(xml), false));
    ASSERT_TRUE(archive.WriteDataRaw("Case003\\Case.xml", xml, std::strlen(xml), false));
}

std::vector<std::string> Items(const VTStringArray& array) {
    std::vector<std::string> items;
    for (int i = 0; i < array.GetNumItems(); ++i) items.push_back(array[i].GetStr());
    return items;
}

int ErrorCode(VTZipArchive& archive) { return archive.GetErrorCode(true); }

}  // namespace ziparchivetest

using namespace ziparchivetest;

// Five entries are written through WriteLayout, then the archive is closed and reopened read-only,
// so every lookup below reads the central directory of the finished file rather than entries still
// waiting to be written.
TEST(VTZipArchive, NamesListingsAndFolderNumbers) {
    TempDir dir;
    const std::string path = dir.File("layout.vtfx");
    {
        VTZipArchive archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        WriteLayout(archive);
        ASSERT_TRUE(archive.Close());
    }
    // unzip lists the stored names. The expected path uses forward slashes and the listing has no
    // backslash at all, so backslash names are converted to slashes on write.
    const auto listing = vtfxtest::RunCommand("unzip -l " + path);
    EXPECT_NE(listing.output.find("Database001/Nodes/Nodes0001.xml"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find('\\'), std::string::npos) << listing.output;

    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    // FindFile returns the entry index. It matches names without regard to case and accepts either
    // separator. Database.xml is index 1 because it was the second entry WriteLayout wrote. A name
    // that is not present gives -1 without setting an error, as the HasError check shows.
    EXPECT_EQ(archive.FindFile("DATABASE001/database.xml"), 1);
    EXPECT_EQ(archive.FindFile("Database001\\Database.xml"), 1);
    EXPECT_EQ(archive.FindFile("Database001\\Missing.xml"), -1);
    EXPECT_FALSE(archive.HasError());

    struct ListCase {
        const char* folder;
        bool recursive;
        bool folders;
        std::vector<std::string> expected;
    };
    // Each case is a folder, a recursive flag, and a choice of files or folders. Results have
    // backslash separators. Root folders come back as Case001, Case003, Database001, which is name
    // order, not the order WriteLayout wrote them. A recursive folder search includes the starting
    // folder itself. "Database00" matches nothing, so a folder must match a whole path part, not a
    // prefix.
    const ListCase cases[] = {
        {"Database001", false, false, {"Database001\\Database.xml"}},
        {"Database001", true, false, {"Database001\\Database.xml", "Database001\\Nodes\\Nodes0001.xml"}},
        {"", false, false, {"VTF.xml"}},
        {"", false, true, {"Case001", "Case003", "Database001"}},
        {"Database001", false, true, {"Database001\\Nodes"}},
        {"Database001", true, true, {"Database001", "Database001\\Nodes"}},
        {"Database00", true, false, {}},
    };
    for (const ListCase& c : cases) {
        VTStringArray found;
        if (c.folders) {
            ASSERT_TRUE(archive.FindFolders(c.folder, c.recursive, &found));
        } else ASSERT_TRUE(archive.FindFiles(c.folder, c.recursive, &found));
        EXPECT_EQ(Items(found), c.expected) << c.folder << " recursive " << c.recursive << " folders " << c.folders;
    }
    // GetSubFolders returns the highest number after the prefix plus one. Case001 and Case003 give
    // 3 + 1 = 4, Database001 gives 2, and with no Result folder it gives 1.
    EXPECT_EQ(archive.GetSubFolders("", "Case"), 4);
    EXPECT_EQ(archive.GetSubFolders("", "Database"), 2);
    EXPECT_EQ(archive.GetSubFolders("", "Result"), 1);
    VTString folder;
    // Index 2 is the third entry written, Database001\Nodes\Nodes0001.xml. Its folder is
    // everything before the last separator, and an index past the end returns false.
    EXPECT_TRUE(archive.GetEntryFolder(2, folder));
    EXPECT_STREQ(folder.GetStr(), "Database001\\Nodes");
    EXPECT_FALSE(archive.GetEntryFolder(99, folder));
}

TEST(VTZipArchive, FolderNumbersThatDoNotFitAnIntAreNotWrapped) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("n.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    // The digits in 99999999999 do not fit an int, so that folder is skipped rather than wrapped
    // to some other number. With no usable Case number the result is 1.
    ASSERT_TRUE(archive.WriteDataRaw("Case99999999999\\a", "x", 1, false));
    EXPECT_EQ(archive.GetSubFolders("", "Case"), 1);
    // 2147483647 fits an int, but adding one would overflow. GetSubFolders then returns -1 and
    // sets error 1007 instead of returning a wrapped value.
    ASSERT_TRUE(archive.WriteDataRaw("Case2147483647\\a", "x", 1, false));
    EXPECT_EQ(archive.GetSubFolders("", "Case"), -1);
    EXPECT_EQ(ErrorCode(archive), 1007);
}

TEST(VTZipArchive, TypedEntriesTakeWholeItems) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("typed.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    // Bytes 0..24, so each byte's value equals its offset and the integers read back can be
    // checked by hand.
    unsigned char bytes[25];
    for (int i = 0; i < 25; ++i) bytes[i] = static_cast<unsigned char>(i);
    // Ten bytes make two whole 4-byte ints, and the last 2 bytes are dropped. Read little-endian,
    // int 1 is bytes 4..7, which is 0x07060504.
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\ints.dat", bytes, 10, false));
    // The 25 bytes read back as 2 whole vectors; the leftover bytes that do not fill an item are
    // ignored.
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\vectors.dat", bytes, 25, false));
    // A null pointer with length 0 makes a valid empty entry. Reading it below clears the array
    // the caller passed in.
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\empty.dat", nullptr, 0, false));
    VTFloatArray floats;
    floats.Set(0, 1.5f);
    floats.Set(1, -2.0f);
    ASSERT_TRUE(archive.WriteDataFloat("Database001\\floats.dat", floats));
    // WriteDataString stores the terminating NUL, so "abc" reads back as 4 bytes and the empty
    // string as 1 byte.
    ASSERT_TRUE(archive.WriteDataString("Database001\\text.txt", "abc"));
    ASSERT_TRUE(archive.WriteDataString("Database001\\none.txt", ""));
    ASSERT_TRUE(archive.Close());
    ASSERT_TRUE(archive.Open(VTString(dir.File("typed.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));

    VTIntArray ints;
    ASSERT_TRUE(archive.ReadIntData("Database001\\ints.dat", &ints));
    ASSERT_EQ(ints.GetNumItems(), 2);
    EXPECT_EQ(ints.GetData()[1], 0x07060504);
    VTVectorArray vectors;
    ASSERT_TRUE(archive.ReadVector("Database001\\vectors.dat", &vectors));
    EXPECT_EQ(vectors.GetNumItems(), 2);
    VTFloatArray back;
    ASSERT_TRUE(archive.ReadFloatData("Database001\\floats.dat", &back));
    ASSERT_EQ(back.GetNumItems(), 2);
    EXPECT_EQ(back.GetData()[0], 1.5f);
    // Putting an item in the array first shows that reading the empty entry resets the array to 0
    // items rather than appending to it.
    ints.Add(5);
    EXPECT_TRUE(archive.ReadIntData("Database001\\empty.dat", &ints));
    EXPECT_EQ(ints.GetNumItems(), 0);
    std::uint64_t size = 0;
    unsigned char* text = archive.ReadDataRaw("Database001\\text.txt", &size);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(text, "abc", 4), 0);
    std::free(text);
    text = archive.ReadDataRaw("Database001\\none.txt", &size);
    EXPECT_EQ(size, 1u);
    std::free(text);
    // A null output array is refused with error 1004. A name that is missing fails with 1105 when
    // typed data is read.
    EXPECT_FALSE(archive.ReadIntData("Database001\\ints.dat", nullptr));
    EXPECT_EQ(ErrorCode(archive), 1004);
    EXPECT_FALSE(archive.ReadIntData("Database001\\absent.dat", &ints));
    EXPECT_EQ(ErrorCode(archive), 1105);
}

TEST(VTZipArchive, PendingEntriesAreServedFromTheArchivesOwnCopy) {
    TempDir dir;
    const std::string path = dir.File("pending.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    TiXmlDocument document;
    // Parse returns an end pointer, so the check passes either way as long as TinyXML recorded no
    // error.
    ASSERT_TRUE(document.Parse("<VTF><Databases/></VTF>") || !document.Error());
    ASSERT_TRUE(archive.WriteXmlFile("VTF.xml", &document, false));
    TiXmlDocument back;
    // The XML entry is read back before Close, so it comes from the pending copy kept inside the
    // archive, not from disk.
    ASSERT_TRUE(archive.ReadXmlFile("VTF.xml", &back));
    ASSERT_NE(back.FirstChildElement("VTF"), nullptr);
    EXPECT_NE(back.FirstChildElement("VTF")->FirstChildElement("Databases"), nullptr);

    // The caller's buffer is freed at once; the archive keeps its own copy.
    {
        // The buffer is deleted right after WriteDataRaw returns. The byte check after reopening
        // then proves the archive copied the data instead of keeping the caller's pointer.
        std::vector<unsigned char>* freed = new std::vector<unsigned char>(100000);
        for (size_t i = 0; i < freed->size(); ++i) (*freed)[i] = static_cast<unsigned char>(i * 7);
        ASSERT_TRUE(archive.WriteDataRaw("Case001\\data.dat", freed->data(), freed->size(), false));
        delete freed;
    }
    VTStringArray files;
    ASSERT_TRUE(archive.FindFiles("Case001", false, &files));
    EXPECT_EQ(files.GetNumItems(), 1);
    VTString folder;
    // FindFile also sees pending entries, so its index can be passed straight to GetEntryFolder.
    EXPECT_TRUE(archive.GetEntryFolder(archive.FindFile("Case001\\data.dat"), folder));
    EXPECT_STREQ(folder.GetStr(), "Case001");

    TiXmlDocument other;
    ASSERT_TRUE(other.Parse("<Other/>") || !other.Error());
    // "vtf.XML" matches the existing VTF.xml if case is ignored, so with replace false the write
    // fails with 1102. The read after it shows the first document is unchanged.
    EXPECT_FALSE(archive.WriteXmlFile("vtf.XML", &other, false));
    EXPECT_EQ(ErrorCode(archive), 1102);
    ASSERT_TRUE(archive.ReadXmlFile("VTF.xml", &back));
    EXPECT_NE(back.FirstChildElement("VTF"), nullptr);
    // With replace true the pending VTF.xml is replaced, not added again. After Close unzip still
    // counts 2 files, and reopening shows the Other root.
    ASSERT_TRUE(archive.WriteXmlFile("VTF.xml", &other, true));
    ASSERT_TRUE(archive.Close());

    const auto listing = vtfxtest::RunCommand("unzip -l " + path);
    EXPECT_NE(listing.output.find("2 files"), std::string::npos) << listing.output;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    std::uint64_t size = 0;
    unsigned char* bytes = archive.ReadDataRaw("Case001\\data.dat", &size);
    ASSERT_EQ(size, 100000u);
    bool same = true;
    // The pattern i * 7 is truncated to a byte, so any offset error or truncation in the 100000
    // bytes would show as a mismatch.
    for (size_t i = 0; i < size; ++i) same = same && bytes[i] == static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(same);
    std::free(bytes);
    ASSERT_TRUE(archive.ReadXmlFile("VTF.xml", &back));
    EXPECT_NE(back.FirstChildElement("Other"), nullptr);
}

TEST(VTZipArchive, EmptyEntryWithReplaceReplacesAndDuplicatesAreRefused) {
    TempDir dir;
    const std::string path = dir.File("dup.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.WriteDataRaw("Case001\\a.txt", "hello", 5, false));
    // The name differs only in case, so it counts as a duplicate and is refused with 1106.
    EXPECT_FALSE(archive.WriteDataRaw("case001\\A.txt", "other", 5, false));
    EXPECT_EQ(ErrorCode(archive), 1106);
    // An empty entry with replace true still replaces the existing a.txt, leaving a single file in
    // the archive.
    ASSERT_TRUE(archive.WriteDataRaw("Case001\\a.txt", nullptr, 0, true));
    ASSERT_TRUE(archive.Close());
    const auto listing = vtfxtest::RunCommand("unzip -l " + path);
    EXPECT_NE(listing.output.find("1 file"), std::string::npos) << listing.output;
}

TEST(VTZipArchive, UnsafeNamesAreRefused) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("names.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    TiXmlDocument document;
    document.Parse("<a/>");
    // Rejected shapes are: parent references, a leading separator of either kind, "." parts, empty
    // parts from a doubled separator, a trailing separator, and a drive prefix. Raw and XML writes
    // both give 1103 for each.
    for (const char* name : {"..\\x", "/x", "\\x", "a\\..\\x", "a\\.\\x", "a\\\\x", "a\\", "C:\\x"}) {
        EXPECT_FALSE(archive.WriteDataRaw(name, "data", 4, false)) << name;
        EXPECT_EQ(ErrorCode(archive), 1103) << name;
        EXPECT_FALSE(archive.WriteXmlFile(name, &document, true)) << name;
        EXPECT_EQ(ErrorCode(archive), 1103) << name;
    }
    // Dots are refused only when they make up a whole path part, so "a..b" and ".x" are accepted.
    EXPECT_TRUE(archive.WriteDataRaw("a..b\\.x", "data", 4, false));
}

TEST(VTZipArchive, ClosedWithoutEntriesWritesNoFile) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("none.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    // Closing a created archive that has no entries succeeds without writing a file. A second
    // Close on the already closed archive also returns true.
    EXPECT_TRUE(archive.Close());
    EXPECT_FALSE(vorntest::FileExists(dir.File("none.vtfx")));
    EXPECT_TRUE(archive.Close());
}

TEST(VTZipArchive, OpeningAndReadOnlyFailures) {
    TempDir dir;
    VTZipArchive archive;
    // SetPassword on an archive that was never opened fails with code 1001 and the message "File
    // is closed".
    EXPECT_FALSE(archive.SetPassword("pw"));
    VTError error;
    archive.GetError(error, true);
    EXPECT_EQ(error.GetCode(), 1001);
    EXPECT_STREQ(error.GetMessage().GetStr(), "File is closed");
    EXPECT_FALSE(archive.Open(VTString(dir.File("missing.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    // A missing file fails with 1101, and the failed Open leaves the archive closed. A file that
    // is not a zip archive fails with 1105 instead.
    EXPECT_EQ(ErrorCode(archive), 1101);
    EXPECT_TRUE(archive.IsClosed());
    vorntest::WriteFile(dir.File("text.vtfx"), "not a zip archive at all");
    EXPECT_FALSE(archive.Open(VTString(dir.File("text.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(ErrorCode(archive), 1105);

    ASSERT_TRUE(archive.Open(VTString(dir.File("ro.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.WriteDataRaw("VTF.xml", "<a/>", 4, false));
    // Opening while another archive is open fails with 1104. The first archive stays open, and its
    // pending VTF.xml is still written by the next Close.
    EXPECT_FALSE(archive.Open(VTString(dir.File("other.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    EXPECT_EQ(ErrorCode(archive), 1104);
    EXPECT_FALSE(archive.IsClosed());
    ASSERT_TRUE(archive.Close());
    ASSERT_TRUE(archive.Open(VTString(dir.File("ro.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    // In read-only mode both raw and XML writes fail with 1254.
    EXPECT_FALSE(archive.WriteDataRaw("x", "abc", 3, false));
    EXPECT_EQ(ErrorCode(archive), 1254);
    TiXmlDocument document;
    document.Parse("<a/>");
    EXPECT_FALSE(archive.WriteXmlFile("y.xml", &document, true));
    EXPECT_EQ(ErrorCode(archive), 1254);
}

namespace ziparchivetest {

// An archive of one stored entry and one deflated entry, as bytes.
std::vector<unsigned char> HostileBase(const TempDir& dir) {
    const std::string path = dir.File("base.vtfx");
    VTZipArchive archive;
    // Return values are not checked here; a failure shows up as an empty byte vector, which every
    // caller asserts against.
    archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE);
    // Compression 0 stores the XML entry as is, so its payload text can be found and patched in
    // the raw bytes. The entry is exactly 35 bytes long.
    archive.SetCompression(0, 7, 65536, 0);
    archive.WriteDataRaw("Database001\\stored.xml", "<Stored>StoredEntryPayload</Stored>", 35, false);
    // The next entry is written with -1 and is deflated. Its 200000 identical bytes shrink to a
    // small stream, so patched sizes can later understate how much it inflates to.
    archive.SetCompression(-1, 7, 65536, 0);
    std::vector<unsigned char> zeros(200000, 'z');
    archive.WriteDataRaw("Database001\\bomb.dat", zeros.data(), zeros.size(), false);
    archive.Close();
    return vtfxtest::ReadBytes(path);
}

}  // namespace ziparchivetest

TEST(VTZipArchive, HostileArchivesFailWithReadErrors) {
    TempDir dir;
    std::vector<unsigned char> base = HostileBase(dir);
    ASSERT_FALSE(base.empty());

    // One changed byte in the stored entry: every reader fails, unzip -t agrees.
    std::vector<unsigned char> crc = base;
    // The stored payload appears verbatim in the archive. Changing its first byte keeps every
    // header valid, so only the CRC check can catch it.
    const long at = vtfxtest::FindBytes(crc, "StoredEntryPayload");
    ASSERT_GE(at, 0);
    crc[static_cast<size_t>(at)] = 'X';
    const std::string crcPath = dir.File("crc.vtfx");
    ASSERT_TRUE(vtfxtest::WriteBytes(crcPath, crc));
    EXPECT_NE(vtfxtest::RunCommand("unzip -t " + crcPath).status, 0);
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(crcPath.c_str()), VTZipArchive::MODE_READ_ONLY));
    // Presetting size to 7, and adding an item to the array, shows that a failed read resets both
    // to zero.
    std::uint64_t size = 7;
    EXPECT_EQ(archive.ReadDataRaw("Database001\\stored.xml", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ErrorCode(archive), 1105);
    VTIntArray ints;
    ints.Add(1);
    EXPECT_FALSE(archive.ReadIntData("Database001\\stored.xml", &ints));
    EXPECT_EQ(ints.GetNumItems(), 0);
    EXPECT_EQ(ErrorCode(archive), 1105);
    VTFloatArray floats;
    EXPECT_FALSE(archive.ReadFloatData("Database001\\stored.xml", &floats));
    EXPECT_EQ(ErrorCode(archive), 1105);
    VTVectorArray vectors;
    EXPECT_FALSE(archive.ReadVector("Database001\\stored.xml", &vectors));
    EXPECT_EQ(ErrorCode(archive), 1105);
    TiXmlDocument document;
    EXPECT_FALSE(archive.ReadXmlFile("Database001\\stored.xml", &document));
    EXPECT_EQ(ErrorCode(archive), 1105);
    EXPECT_EQ(document.FirstChild(), nullptr);
    archive.Close();

    // An entry declaring nearly 4 GiB is refused before memory is reserved.
    std::vector<unsigned char> huge = base;
    // PatchCentralSize changes only the uncompressed size in the central directory, here to just
    // under 4 GiB. The read must fail with 1105 instead of trying to reserve that much memory.
    ASSERT_TRUE(vtfxtest::PatchCentralSize(huge, "Database001/stored.xml", 0xFFFFFFF0u));
    ASSERT_TRUE(vtfxtest::WriteBytes(dir.File("huge.vtfx"), huge));
    ASSERT_TRUE(archive.Open(VTString(dir.File("huge.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(archive.ReadDataRaw("Database001\\stored.xml", &size), nullptr);
    EXPECT_EQ(ErrorCode(archive), 1105);
    archive.Close();

    // A deflated entry that inflates past its declared size stops there.
    std::vector<unsigned char> bomb = base;
    // The real size is 200000 but the central directory now says 1000. Inflating has to stop at
    // the declared size and fail, rather than growing the buffer to fit the data.
    ASSERT_TRUE(vtfxtest::PatchCentralSize(bomb, "Database001/bomb.dat", 1000));
    ASSERT_TRUE(vtfxtest::WriteBytes(dir.File("bomb.vtfx"), bomb));
    ASSERT_TRUE(archive.Open(VTString(dir.File("bomb.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(archive.ReadDataRaw("Database001\\bomb.dat", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ErrorCode(archive), 1105);
    // The archive stays open for its sound entries.
    EXPECT_FALSE(archive.IsClosed());
    // After the failed read the archive is still open, and the sound 35-byte stored entry reads in
    // full.
    std::free(archive.ReadDataRaw("Database001\\stored.xml", &size));
    EXPECT_EQ(size, 35u);
    archive.Close();

    // An entry declared empty that holds data is no empty entry.
    std::vector<unsigned char> hidden = base;
    // A declared size of 0 must not take the empty-entry path that would return success. The
    // deflated data is still there, so raw and typed reads both fail with 1105 and leave the array
    // empty.
    ASSERT_TRUE(vtfxtest::PatchCentralSize(hidden, "Database001/bomb.dat", 0));
    ASSERT_TRUE(vtfxtest::WriteBytes(dir.File("hidden.vtfx"), hidden));
    ASSERT_TRUE(archive.Open(VTString(dir.File("hidden.vtfx").c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(archive.ReadDataRaw("Database001\\bomb.dat", &size), nullptr);
    EXPECT_EQ(ErrorCode(archive), 1105);
    VTIntArray hiddenInts;
    EXPECT_FALSE(archive.ReadIntData("Database001\\bomb.dat", &hiddenInts));
    EXPECT_EQ(hiddenInts.GetNumItems(), 0);
    EXPECT_EQ(ErrorCode(archive), 1105);
}

TEST(VTZipArchive, DeepXmlIsRefusedWithoutParsing) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("deep.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    std::string deep;
    // 200000 nested elements; ReadXmlFile refuses them with 1105 before any parsing happens.
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    for (int i = 0; i < 200000; ++i) deep += "</a>";
    ASSERT_TRUE(archive.WriteDataRaw("Database001\\deep.xml", deep.data(), deep.size(), false));
    TiXmlDocument document;
    EXPECT_FALSE(archive.ReadXmlFile("Database001\\deep.xml", &document));
    EXPECT_EQ(ErrorCode(archive), 1105);
    // The depth is 2. The '>' inside the quoted attribute and the <c> inside the comment are not
    // counted. b is self-closing and d closes right away, so neither goes deeper than one level
    // below a. The string is 36 bytes long.
    EXPECT_EQ(VTZipArchive::XmlNestingDepth("<a x='>'><b/><!-- <c> --><d></d></a>", 36), 2);
}

TEST(VTZipArchive, XmlEntriesKeepTheirLastByte) {
    TempDir dir;
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("xml.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    // No line break after the root: the last byte is its closing bracket; an
    // element text as the last byte must not be cut either.
    ASSERT_TRUE(archive.WriteDataRaw("a.xml", "<R>x</R>", 8, false));
    // a.xml ends on '>' with no line break, and b.xml ends with one. Both must parse with the text
    // "x", so reading must not drop the final byte.
    ASSERT_TRUE(archive.WriteDataRaw("b.xml", "<R>x</R>\n", 9, false));
    ASSERT_TRUE(archive.WriteDataRaw("c.xml", "<R/><!-- c -->x", 15, false));
    ASSERT_TRUE(archive.WriteDataRaw("e.xml", nullptr, 0, false));
    TiXmlDocument document;
    for (const char* name : {"a.xml", "b.xml"}) {
        ASSERT_TRUE(archive.ReadXmlFile(name, &document)) << name;
        ASSERT_NE(document.FirstChildElement("R"), nullptr);
        EXPECT_STREQ(document.FirstChildElement("R")->GetText(), "x");
    }
    // An empty XML entry is not a valid document. The read fails with 1105 and the message "Could
    // not read Xml file".
    EXPECT_FALSE(archive.ReadXmlFile("e.xml", &document));
    VTError error;
    archive.GetError(error, true);
    EXPECT_EQ(error.GetCode(), 1105);
    EXPECT_STREQ(error.GetMessage().GetStr(), "Could not read Xml file");
}

TEST(VTZipArchive, PasswordEncryptsWithAes) {
    TempDir dir;
    const std::string path = dir.File("secret.vtfx");
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    // The password is set after Open and before the entry is written, so that entry is encrypted.
    // Reading it before Close returns the plain 16 bytes from the pending copy.
    ASSERT_TRUE(archive.SetPassword("pw123"));
    ASSERT_TRUE(archive.WriteDataRaw("Case001\\secret.txt", "very secret text", 16, false));
    std::uint64_t size = 0;
    std::free(archive.ReadDataRaw("Case001\\secret.txt", &size));
    EXPECT_EQ(size, 16u);
    ASSERT_TRUE(archive.Close());
    // Close clears the password, so the read-only Open below starts with none.
    EXPECT_TRUE(archive.GetPassword().IsEmpty());

    const auto info = vtfxtest::RunCommand("zipinfo -v " + path);
    // zipinfo -v prints the extra-field ids of each entry, and the test expects 0x9901 among them.
    EXPECT_NE(info.output.find("0x9901"), std::string::npos) << info.output;
    const std::string sevenZip = vtfxtest::SevenZip();
    ASSERT_FALSE(sevenZip.empty()) << "7-Zip is missing";
    // 7-Zip must verify the archive with the right password and fail with a wrong one, so the
    // encryption follows a format other tools can read.
    EXPECT_EQ(vtfxtest::RunCommand(sevenZip + " t -ppw123 " + path).status, 0);
    EXPECT_NE(vtfxtest::RunCommand(sevenZip + " t -pwrong " + path).status, 0);
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    // Without a password, and then with the wrong one, the read fails with 1105. SetPassword works
    // on an open read-only archive, and the right password then returns the data.
    EXPECT_EQ(archive.ReadDataRaw("Case001\\secret.txt", &size), nullptr);
    EXPECT_EQ(ErrorCode(archive), 1105);
    ASSERT_TRUE(archive.SetPassword("wrong"));
    EXPECT_EQ(archive.ReadDataRaw("Case001\\secret.txt", &size), nullptr);
    EXPECT_EQ(ErrorCode(archive), 1105);
    ASSERT_TRUE(archive.SetPassword("pw123"));
    unsigned char* bytes = archive.ReadDataRaw("Case001\\secret.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "very secret text", 16), 0);
    std::free(bytes);
}

namespace ziparchivetest {

// Several MiB of integers, partly compressible, unique in every 4 bytes.
VTIntArray LargeInts() {
    VTIntArray ints;
    // 3 << 20 ints is 3145728 items, about 12 MiB of data.
    ints.Alloc(3 << 20, -1, true);
    // Multiplying by an odd constant modulo 2^32 maps each index to a different value, so every
    // 4-byte item is unique. This is what lets a 16-byte marker locate one spot in the file.
    for (int i = 0; i < ints.GetNumItems(); ++i) ints[i] = static_cast<int>(static_cast<unsigned>(i) * 2654435761u);
    return ints;
}

bool SameInts(const VTIntArray& a, const VTIntArray& b) {
    return a.GetNumItems() == b.GetNumItems() &&
           std::memcmp(a.GetData(), b.GetData(), sizeof(int) * static_cast<size_t>(a.GetNumItems())) == 0;
}

}  // namespace ziparchivetest

// Large entries are read whole into the array: added ones before closing,
// stored and deflated ones after; a changed byte still fails the CRC.
TEST(VTZipArchive, LargeEntriesReadWholeIntoTheArray) {
    TempDir dir;
    const std::string path = dir.File("large.vtfx");
    const VTIntArray ints = LargeInts();
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    // The same array is written twice: once stored (level 0) and once deflated (level 6). The
    // deflated copy is then read back before Close, from the pending entry.
    archive.SetCompression(0, 7, 65536, 0);
    ASSERT_TRUE(archive.WriteDataInt("Database001\\stored.dat", ints));
    archive.SetCompression(6, 7, 65536, 0);
    ASSERT_TRUE(archive.WriteDataInt("Database001\\deflated.dat", ints));
    VTIntArray back;
    ASSERT_TRUE(archive.ReadIntData("Database001\\deflated.dat", &back));
    EXPECT_TRUE(SameInts(back, ints));
    ASSERT_TRUE(archive.Close());
    // unzip -tq exits with 0 only if every entry passes its own CRC check.
    EXPECT_EQ(vtfxtest::RunCommand("unzip -tq " + path).status, 0);

    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    for (const char* name : {"Database001\\stored.dat", "Database001\\deflated.dat"}) {
        SCOPED_TRACE(name);
        // Truncating the array to 0 makes each pass prove that the read fills the array from
        // empty.
        back.Truncate(0);
        ASSERT_TRUE(archive.ReadIntData(name, &back));
        EXPECT_TRUE(SameInts(back, ints));
        std::uint64_t size = 0;
        unsigned char* raw = archive.ReadDataRaw(name, &size);
        ASSERT_NE(raw, nullptr);
        ASSERT_EQ(size, sizeof(int) * static_cast<std::uint64_t>(ints.GetNumItems()));
        EXPECT_EQ(std::memcmp(raw, ints.GetData(), static_cast<size_t>(size)), 0);
        std::free(raw);
    }
    archive.Close();

    // One byte in the middle of the stored entry changed.
    std::vector<unsigned char> bytes = vtfxtest::ReadBytes(path);
    // Four consecutive ints starting at the middle index 1572864 form the marker. FindBytes
    // returns the first match, which lies in the stored entry because it was written first and
    // holds the ints verbatim.
    const int middle = ints.GetNumItems() / 2;
    const std::string marker(reinterpret_cast<const char*>(ints.GetData() + middle), 16);
    const long at = vtfxtest::FindBytes(bytes, marker);
    ASSERT_GE(at, 0);
    // XOR with 0x5a changes the byte for sure, so the stored CRC no longer matches even though
    // headers and sizes are intact.
    bytes[static_cast<size_t>(at)] ^= 0x5a;
    const std::string broken = dir.File("broken.vtfx");
    ASSERT_TRUE(vtfxtest::WriteBytes(broken, bytes));
    ASSERT_TRUE(archive.Open(VTString(broken.c_str()), VTZipArchive::MODE_READ_ONLY));
    // Adding an item first shows that a failed read leaves the array empty, not holding stale
    // data.
    back.Add(1);
    EXPECT_FALSE(archive.ReadIntData("Database001\\stored.dat", &back));
    EXPECT_EQ(back.GetNumItems(), 0);
    EXPECT_EQ(ErrorCode(archive), 1105);
    std::uint64_t size = 7;
    EXPECT_EQ(archive.ReadDataRaw("Database001\\stored.dat", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ErrorCode(archive), 1105);
    archive.Close();
}

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>

// The AddressSanitizer hook-install function, declared here so the test can watch every malloc
// size. It returns nonzero on success.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));

namespace ziparchivetest {

// The largest block asked of malloc while watching (AddressSanitizer's hooks).
std::atomic<bool> g_watching{false};
// Largest size seen while g_watching is set. It is atomic because the hooks can run on any thread
// that allocates.
std::atomic<std::size_t> g_largest{0};

// The hook keeps a running maximum. On failure compare_exchange_weak reloads seen, so the loop
// ends once size is no longer larger or the swap succeeds. For example, seen 10 and size 20 stores
// 20.
void WatchMalloc(const volatile void*, std::size_t size) {
    if (!g_watching.load()) return;
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}

// The install call takes a free hook as well, but only allocation sizes matter here.
void WatchFree(const volatile void*) {}

}  // namespace ziparchivetest

// A small archive whose entry declares hundreds of MiB (stored, the compressed
// size alike) fails to read without the reader reserving what it declares.
TEST(VTZipArchive, DeclaredSizesBeyondTheArchiveReserveNoMemory) {
    TempDir dir;
    std::vector<unsigned char> bytes = HostileBase(dir);
    ASSERT_FALSE(bytes.empty());
    // 900 << 20 is 943718400 bytes. It is written as both the uncompressed and the compressed
    // size, so neither size can serve as a bound.
    const std::uint32_t declared = 900u << 20;
    ASSERT_TRUE(vtfxtest::PatchCentralSize(bytes, "Database001/stored.xml", declared));
    ASSERT_TRUE(vtfxtest::PatchCentralCompressedSize(bytes, "Database001/stored.xml", declared));
    const std::string path = dir.File("declared.vtfx");
    ASSERT_TRUE(vtfxtest::WriteBytes(path, bytes));

    // The hooks are installed once per process and stay in place after this test.
    static bool installed = false;
    if (!installed) installed = __sanitizer_install_malloc_and_free_hooks(WatchMalloc, WatchFree) != 0;
    ASSERT_TRUE(installed);
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    // The maximum is reset after Open, so only the two reads are measured. Watching stops before
    // free and the checks.
    g_largest = 0;
    g_watching = true;
    std::uint64_t size = 7;
    unsigned char* raw = archive.ReadDataRaw("Database001\\stored.xml", &size);
    const int rawError = ErrorCode(archive);
    VTIntArray ints;
    const bool intsRead = archive.ReadIntData("Database001\\stored.xml", &ints);
    const int intsError = ErrorCode(archive);
    g_watching = false;
    std::free(raw);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(rawError, 1105);
    EXPECT_FALSE(intsRead);
    EXPECT_EQ(ints.GetNumItems(), 0);
    EXPECT_EQ(intsError, 1105);
    // No single allocation during the two reads may reach 16 MiB, far below the 900 MiB the entry
    // declares.
    EXPECT_LT(g_largest.load(), std::size_t(16) << 20);
    archive.Close();
}
#endif
