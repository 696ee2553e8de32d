// VTFxAccess: the main document with databases and cases, the VTFx file
// test, images, streamed entries and the DigitalSignature (checked against
// Python's hashlib).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOImage.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxXml.h"

namespace vtfxaccesstest {

// A created archive with the empty main document.
void CreateMain(VTFxAccess& access, const std::string& path) {
    // Every archive from this helper starts with VTF.xml, made by CreateMainDocument and written
    // before anything else.
    ASSERT_TRUE(access.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    VTFxXmlDocument main(true);
    ASSERT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
    ASSERT_TRUE(access.WriteXmlFile("VTF.xml", &main, false));
}

// A parse error fails the test at once and shows the text.
void ParseInto(TiXmlDocument& document, const char* text) {
    document.Parse(text);
    ASSERT_FALSE(document.Error()) << text;
}

std::string MainText(const std::string& path) {
    // Reads VTF.xml straight from the zip with unzip, apart from the library's own reader.
    return vtfxtest::RunCommand("unzip -p " + path + " VTF.xml").output;
}

std::string StoredSignature(const std::string& path) {
    const std::string text = MainText(path);
    const size_t start = text.find("<DigitalSignature>");
    const size_t end = text.find("</DigitalSignature>");
    if (start == std::string::npos || end == std::string::npos) return std::string();
    // 18 is the length of "<DigitalSignature>", so this is the text between the tags; empty when
    // either tag is absent.
    return text.substr(start + 18, end - start - 18);
}

// The digest an outside tool computes: Database*/Case* entries in archive
// order, then the identity text.
std::string PythonDigest(const std::string& path) {
    // The script hashes, in infolist order, each entry whose folder (the part before the last '/',
    // upper-cased) starts with DATABASE or CASE; root entries such as VTF.xml have an empty folder
    // and are skipped. The identity text goes in last and the hex digest is printed in upper case.
    const std::string script =
        "import hashlib,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1]);h=hashlib.md5()\n"
        "for i in z.infolist():\n"
        "  f=i.filename.rsplit('/',1)[0].upper() if '/' in i.filename else ''\n"
        "  if f.startswith('DATABASE') or f.startswith('CASE'): h.update(z.read(i))\n"
        "h.update(sys.argv[2].encode());print(h.hexdigest().upper())\n";
    vorntest::TempDir dir;
    vorntest::WriteFile(dir.File("digest.py"), script);
    std::string out =
        vtfxtest::RunCommand("python3 " + dir.File("digest.py") + " " + path + " '" + VTFX_IDENTITY_TEXT + "'").output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace vtfxaccesstest

TEST(VTFxAccess, DatabasesAndCasesInTheMainDocument) {
    using namespace vtfxaccesstest;
    vorntest::TempDir dir;
    const std::string path = dir.File("main.vtfx");
    VTFxAccess access;
    CreateMain(access, path);

    TiXmlDocument database;
    // Extra and the Nodes child do not reach the main document: the check after Close expects only
    // ID, Name and Folder.
    ParseInto(database, "<Database ID=\"5\" Name=\"Model\" Folder=\"Database001\" Extra=\"x\"><Nodes/></Database>");
    ASSERT_TRUE(access.AddDatabase(&database, false));
    TiXmlDocument second;
    ParseInto(second, "<Database ID=\"9\" Folder=\"Database002\"/>");
    ASSERT_TRUE(access.AddDatabase(&second, false));
    TiXmlDocument wrongRoot;
    ParseInto(wrongRoot, "<Case ID=\"1\" Folder=\"Database003\"/>");
    // A root element other than Database is refused with 1256, and no descriptor for its folder is
    // written.
    EXPECT_FALSE(access.AddDatabase(&wrongRoot, false));
    EXPECT_EQ(access.GetErrorCode(true), 1256);
    EXPECT_EQ(access.FindFile("Database003\\Database.xml"), -1);
    TiXmlDocument unsafe;
    ParseInto(unsafe, "<Database ID=\"3\" Folder=\"..\"/>");
    EXPECT_FALSE(access.AddDatabase(&unsafe, false));
    EXPECT_EQ(access.GetErrorCode(true), 1256);
    // A null document gives 1006.
    EXPECT_FALSE(access.AddDatabase(nullptr, false));
    EXPECT_EQ(access.GetErrorCode(true), 1006);

    TiXmlDocument caseDocument;
    ParseInto(caseDocument, "<Case ID=\"1\" Name=\"First\" DatabaseID=\"5\" Folder=\"Case001\"/>");
    // AddCase writes the case with FullDatabase="False", as the text check below expects.
    ASSERT_TRUE(access.AddCase(&caseDocument, false));

    EXPECT_EQ(access.GetNumDatabases(), 2);
    VTFxDatabaseInfo info;
    ASSERT_TRUE(access.GetDatabase(0, &info));
    EXPECT_EQ(info.ID, 5);
    EXPECT_STREQ(info.Name.GetStr(), "Model");
    EXPECT_STREQ(info.DocumentPath.GetStr(), "Database001\\Database.xml");
    // Only two databases exist, so index 3 is refused with 1256.
    EXPECT_FALSE(access.GetDatabase(3, &info));
    EXPECT_EQ(access.GetErrorCode(true), 1256);
    ASSERT_TRUE(access.GetDatabaseByID(9, &info));
    EXPECT_STREQ(info.Folder.GetStr(), "Database002");
    // An unknown ID returns false without setting an error, as HasError confirms.
    EXPECT_FALSE(access.GetDatabaseByID(77, &info));
    EXPECT_FALSE(access.HasError());
    ASSERT_TRUE(access.Close());

    const std::string text = MainText(path);
    EXPECT_NE(text.find("<Case ID=\"1\" Name=\"First\" DatabaseID=\"5\" Folder=\"Case001\" FullDatabase=\"False\" />"),
              std::string::npos) << text;
    EXPECT_NE(text.find("<Database ID=\"5\" Name=\"Model\" Folder=\"Database001\" />"), std::string::npos) << text;
    // A database without Name gets an empty Name attribute.
    EXPECT_NE(text.find("<Database ID=\"9\" Name=\"\" Folder=\"Database002\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("Database003"), std::string::npos);
    // The archive is unpacked so xmllint can check VTF.xml as a file.
    ASSERT_EQ(vtfxtest::RunCommand("cd " + dir.Path() + " && unzip -o -q main.vtfx").status, 0);
    EXPECT_EQ(vtfxtest::RunCommand("xmllint --noout " + dir.File("VTF.xml")).status, 0);
    EXPECT_TRUE(VTFxAccess::IsVTFxFile(VTString(path.c_str())));
}

TEST(VTFxAccess, UnreadableMainDocumentsAndFolders) {
    vorntest::TempDir dir;
    const std::string path = dir.File("broken.vtfx");
    VTFxAccess access;
    ASSERT_TRUE(access.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    // The 16 bytes are "<VTF><Databases>" with no closing tags, so the main document cannot be
    // parsed.
    ASSERT_TRUE(access.WriteDataRaw("VTF.xml", "<VTF><Databases>", 16, false));
    TiXmlDocument database;
    database.Parse("<Database ID=\"1\" Folder=\"Database001\"/>");
    EXPECT_FALSE(access.AddDatabase(&database, false));
    // An unreadable main document gives 1252 from AddDatabase and -1 from GetNumDatabases.
    EXPECT_EQ(access.GetErrorCode(true), 1252);
    EXPECT_EQ(access.GetNumDatabases(), -1);
    access.ClearError();
    const std::string main = "<VTF><Databases><Database ID=\"1\" Folder=\"..\\..\\etc\"/><Other/></Databases></VTF>";
    // true replaces the broken VTF.xml with a parsable one.
    ASSERT_TRUE(access.WriteDataRaw("VTF.xml", main.data(), main.size(), true));
    // The count is 2 with one Database and one Other child, so non-Database children of Databases
    // are counted too.
    EXPECT_EQ(access.GetNumDatabases(), 2);
    VTFxDatabaseInfo info;
    EXPECT_FALSE(access.GetDatabase(0, &info));
    EXPECT_EQ(access.GetErrorCode(true), 1256);
}

TEST(VTFxAccess, IsVTFxFileNeedsAZipWithVTFxml) {
    vorntest::TempDir dir;
    vorntest::WriteFile(dir.File("text.vtfx"), "plain text, no archive");
    // Plain text and a missing file both fail the check.
    EXPECT_FALSE(VTFxAccess::IsVTFxFile(VTString(dir.File("text.vtfx").c_str())));
    EXPECT_FALSE(VTFxAccess::IsVTFxFile(VTString(dir.File("missing.vtfx").c_str())));
    // An empty archive: the 22-byte end record alone.
    vorntest::WriteFile(dir.File("empty.vtfx"), std::string("PK\5\6", 4) + std::string(18, '\0'));
    EXPECT_FALSE(VTFxAccess::IsVTFxFile(VTString(dir.File("empty.vtfx").c_str())));
    VTZipArchive archive;
    ASSERT_TRUE(archive.Open(VTString(dir.File("lower.vtfx").c_str()), VTZipArchive::MODE_CREATE));
    ASSERT_TRUE(archive.WriteDataRaw("vtf.xml", "<VTF/>", 6, false));
    ASSERT_TRUE(archive.Close());
    // An archive with only a lower-case vtf.xml is not accepted, so the name is matched with its
    // case.
    EXPECT_FALSE(VTFxAccess::IsVTFxFile(VTString(dir.File("lower.vtfx").c_str())));
}

TEST(VTFxAccess, StreamedEntriesAndImages) {
    vorntest::TempDir dir;
    const std::string path = dir.File("stream.vtfx");
    VTFxAccess access;
    ASSERT_TRUE(access.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
    // Open, write pieces, close: the entry holds the pieces joined, as unzip shows after Close.
    ASSERT_TRUE(access.OpenNewFile("Database001\\values.txt"));
    ASSERT_TRUE(access.WriteNewFile("1.5\n"));
    ASSERT_TRUE(access.WriteNewFile("UNDEF\n"));
    ASSERT_TRUE(access.CloseNewFile());

    VTRGBImage* image = new VTRGBImage();
    // The test holds a reference while it uses the image and releases it afterwards.
    VTRefCountClass::AddRef(image);
    unsigned char pixels[4 * 3 * 3];
    // 4 × 3 pixels of 3 bytes gives 36 bytes, filled with i * 5 (0 to 175).
    for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i * 5);
    ASSERT_TRUE(image->SetFromRGBBuffer(pixels, 4, 3));
    ASSERT_TRUE(VTFxExport::WriteImage(access, "Case001\\Snapshot.raw", *image));
    ASSERT_TRUE(VTFxExport::WriteImage(access, "Case001\\Snapshot.jpg", *image));
    // Writing the same name again replaces the entry, so the archive ends with three files.
    ASSERT_TRUE(VTFxExport::WriteImage(access, "Case001\\Snapshot.jpg", *image));  // replaced
    VTRefCountClass::Release(image);
    std::uint64_t size = 0;
    unsigned char* raw = access.ReadDataRaw("Case001\\Snapshot.raw", &size);
    // The raw form is an 8-byte header with the width at byte 0 and the height at byte 4, then the
    // pixels: 8 + 36 = 44 bytes.
    ASSERT_EQ(size, 8u + sizeof pixels);
    EXPECT_EQ(raw[0], 4);
    EXPECT_EQ(raw[4], 3);
    EXPECT_EQ(std::memcmp(raw + 8, pixels, sizeof pixels), 0);
    // The buffer from ReadDataRaw is released with free.
    std::free(raw);
    ASSERT_TRUE(access.Close());

    EXPECT_EQ(vtfxtest::RunCommand("unzip -p " + path + " Database001/values.txt").output, "1.5\nUNDEF\n");
    const auto kind = vtfxtest::RunCommand("unzip -p " + path + " Case001/Snapshot.jpg | head -c 3 | od -An -tx1");
    // A JPEG stream starts with the bytes FF D8 FF.
    EXPECT_NE(kind.output.find("ff d8 ff"), std::string::npos) << kind.output;
    // values.txt, Snapshot.raw and one Snapshot.jpg.
    EXPECT_NE(vtfxtest::RunCommand("unzip -l " + path).output.find("3 files"), std::string::npos);
}

TEST(VTODigitalSignature, KnownDigests) {
    struct DigestCase {
        std::string input;
        const char* hex;
    };
    const DigestCase cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const DigestCase& c : cases) {
        VTODigitalSignature digest;
        // Fed in two pieces across a block border.
        const size_t half = c.input.size() / 3;
        digest.Update(reinterpret_cast<const unsigned char*>(c.input.data()), static_cast<int>(half));
        // The rest goes through the VTString overload, so both Update forms are used.
        digest.Update(VTString(c.input.substr(half).c_str()));
        EXPECT_STREQ(digest.GetHexDigest().GetStr(), c.hex) << c.input;
    }
    // The identity text that the digest ends with is 47 characters long.
    EXPECT_EQ(std::strlen(VTFX_IDENTITY_TEXT), 47u);
}

TEST(VTFxAccess, DigitalSignatureMatchesAnOutsideDigest) {
    using namespace vtfxaccesstest;
    vorntest::TempDir dir;

    // Only VTF.xml: the digest of the identity text.
    const std::string alone = dir.File("alone.vtfx");
    {
        VTFxAccess access;
        CreateMain(access, alone);
        access.SetCreateDigitalSignature(true);
        ASSERT_TRUE(access.Close());
        // A second Close on the closed access also reports true.
        EXPECT_TRUE(access.Close());
    }
    VTODigitalSignature identity;
    // A fresh VTODigitalSignature's Finish gives the same value as the stored signature here, and
    // so does the Python digest.
    EXPECT_EQ(StoredSignature(alone), identity.Finish().GetStr());
    EXPECT_EQ(StoredSignature(alone), PythonDigest(alone));

    // Textures\x.jpg leaves the digest as it was; Case001\x.jpg changes it.
    const std::string textures = dir.File("textures.vtfx");
    const std::string cased = dir.File("cased.vtfx");
    const std::string plain = dir.File("plain.vtfx");
    // Three archives alike except for one extra jpg entry, placed in Textures or in Case001, or
    // left out.
    for (const std::string* path : {&textures, &cased, &plain}) {
        VTFxAccess access;
        CreateMain(access, *path);
        access.SetCreateDigitalSignature(true);
        ASSERT_TRUE(access.WriteDataRaw("Database001\\b.dat", "second entry", 12, false));
        ASSERT_TRUE(access.WriteDataRaw("Case001\\a.dat", "first", 5, false));
        if (path != &plain) {
            // Textures is neither a DATABASE nor a CASE folder, so only the Case001 jpg enters the
            // digest.
            ASSERT_TRUE(access.WriteDataRaw(path == &textures ? "Textures\\x.jpg" : "Case001\\x.jpg", "jpeg", 4, false));
        }
        ASSERT_TRUE(access.Close());
    }
    EXPECT_EQ(StoredSignature(textures).size(), 32u);
    EXPECT_EQ(StoredSignature(textures), PythonDigest(textures));
    EXPECT_EQ(StoredSignature(cased), PythonDigest(cased));
    // The Textures entry leaves the digest equal to the archive without it; the Case001 one
    // changes it.
    EXPECT_EQ(StoredSignature(textures), StoredSignature(plain));
    EXPECT_NE(StoredSignature(textures), StoredSignature(cased));
    {
        VTFxAccess access;
        ASSERT_TRUE(access.Open(VTString(cased.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(access.CheckDigitalSignature());
    }

    // A read-only close leaves the file as it was.
    const std::string before = vtfxtest::RunCommand("md5sum " + cased).output;
    {
        VTFxAccess access;
        access.SetCreateDigitalSignature(true);
        // Signature creation is asked for before a read-only open, and the md5sum check shows
        // Close still leaves the file unchanged.
        ASSERT_TRUE(access.Open(VTString(cased.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(access.Close());
    }
    EXPECT_EQ(vtfxtest::RunCommand("md5sum " + cased).output, before);

    // One changed entry fails the check.
    {
        VTFxAccess access;
        ASSERT_TRUE(access.Open(VTString(cased.c_str()), VTZipArchive::MODE_UPDATE));
        // The entry is replaced in update mode without asking for a new signature, so the stored
        // one no longer matches and the check fails with 1253.
        ASSERT_TRUE(access.WriteDataRaw("Case001\\a.dat", "FIRST", 5, true));
        ASSERT_TRUE(access.Close());
        ASSERT_TRUE(access.Open(VTString(cased.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_FALSE(access.CheckDigitalSignature());
        EXPECT_EQ(access.GetErrorCode(true), 1253);
    }
}
