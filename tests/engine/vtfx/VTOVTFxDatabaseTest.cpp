// VTFxDatabase: a new database folder and its table of contents (checked by
// unzip and xmllint), data entries in the text and the binary form (binary
// checked against Python's struct), reading them back with the counts and
// names from descriptors checked, and parsing a folder into the registry.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"

namespace vtfxdbtest {

// A created archive on disk with the empty main document.
struct NewArchive {
    // dir is declared before path, so it is built first; path's initializer calls dir.File, and
    // reordering these members would call it on a directory not yet constructed.
    vorntest::TempDir dir;
    std::string path;
    // Holds the archive opened in create mode; tests call Close on it before reading entries back
    // with unzip, which reads the finished file on disk.
    VTFxAccess access;

    // Opens db.vtfx for creation and writes the main VTF.xml document first, so each archive
    // starts with that entry. A failure here is recorded by EXPECT, but construction carries on.
    NewArchive() : path(dir.File("db.vtfx")) {
        EXPECT_TRUE(access.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        VTFxXmlDocument main(true);
        EXPECT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
        EXPECT_TRUE(access.WriteXmlFile("VTF.xml", &main, false));
    }
    // Stores bytes verbatim under an archive name written with backslashes, as the database code
    // uses. ASSERT in this void helper returns from the helper only; the calling test keeps
    // running.
    void Put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(access.WriteDataRaw(VTString(name.c_str()), bytes.data(), bytes.size(), true)) << name;
    }
    // Fetches one entry's bytes by piping unzip -p into the command output. The name uses forward
    // slashes and is single-quoted so the shell passes the backslash-free path unchanged.
    std::string Entry(const std::string& zipName) {
        return vtfxtest::RunCommand("unzip -p " + path + " '" + zipName + "'").output;
    }
};

// Copies the ints' in-memory bytes into a string, the form binary .dat entries hold. With 4-byte
// ints, {12, 34} gives 8 bytes.
std::string IntBytes(const std::vector<int>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(int));
}

// The message of the held error (empty when none); the error is cleared.
std::string Message(VTErrorBase& holder) {
    // Passing true to GetError clears the holder, so a test can check one failure's text and then
    // expect a fresh code from the next call.
    VTError error;
    holder.GetError(error, true);
    return error.GetMessage().GetStr();
}

// Minimal descriptor for database ID 1 in folder Database001 with source name "s"; the parse tests
// store it at Database001\Database.xml.
const char* kDatabaseXml = "<Database ID=\"1\" Name=\"D\" Folder=\"Database001\" SourceName=\"s\"/>";

// Wraps block listings in a DatabaseTOC root. For example, TocXml(2, nodes) carries
// DatabaseID="2", which does not match the descriptor's ID 1, so Parse refuses it.
std::string TocXml(int databaseID, const std::string& children) {
    return "<DatabaseTOC DatabaseID=\"" + std::to_string(databaseID) + "\">" + children + "</DatabaseTOC>";
}

// Builds an element with its attributes and optional body, e.g. BlockXml("Nodes", "ID=\"1\"")
// gives <Nodes ID="1"></Nodes>.
std::string BlockXml(const std::string& type, const std::string& idAttribute, const std::string& inner = "") {
    return "<" + type + " " + idAttribute + ">" + inner + "</" + type + ">";
}

}  // namespace vtfxdbtest

// ---------------------------------------------------------------------------
// Creating and writing

TEST(VTFxDatabase, CreateWritesTheDescriptorAndRefusesASecondDatabaseOfTheID) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    // ID 7 yields the folder Database007, zero-padded to three digits.
    ASSERT_TRUE(database.Create("Model", 7, "src"));
    EXPECT_EQ(std::string(database.GetFolder().GetStr()), "Database007");
    EXPECT_EQ(database.GetID(), 7);

    // A second object on the same access asks for the existing ID 7. It fails with 1007, and the
    // access still counts one database.
    VTFxDatabase second(&archive.access);
    EXPECT_FALSE(second.Create("Other", 7, "x"));
    EXPECT_EQ(second.GetErrorCode(), 1007);
    EXPECT_EQ(Message(second), "Database with ID=7 already exists");
    EXPECT_EQ(archive.access.GetNumDatabases(), 1);

    // Blocks Nodes 1 and Elements 1, written through the block base, are
    // listed in that order.
    VTFxNodeBlock nodes(&database, 1);
    VTFxElementBlock elements(&database, 1);
    // Each block's document holds a root named after the block type with ID 1; WriteBlockXml
    // stores it as Nodes/Nodes0001.xml or Elements/Elements0001.xml.
    VTXmlDocument nodesXml(true);
    VTXmlElement::CreateChildElement(&nodesXml, "Nodes", 1, VTString());
    VTXmlDocument elementsXml(true);
    VTXmlElement::CreateChildElement(&elementsXml, "Elements", 1, VTString());
    ASSERT_TRUE(nodes.WriteBlockXml(&nodesXml));
    ASSERT_TRUE(elements.WriteBlockXml(&elementsXml));
    // Written after both blocks so the table of contents lists them. Close must follow before
    // Entry can read the archive from disk.
    ASSERT_TRUE(database.WriteTOC());
    ASSERT_TRUE(archive.access.Close());

    const std::string descriptor = archive.Entry("Database007/Database.xml");
    // Attribute order is checked by position. A missing attribute gives npos, the largest size_t,
    // so the ordered comparison fails instead of passing by accident.
    const size_t xmlns = descriptor.find("xmlns=");
    const size_t id = descriptor.find(" ID=\"7\"");
    const size_t name = descriptor.find(" Name=\"Model\"");
    const size_t folder = descriptor.find(" Folder=\"Database007\"");
    const size_t source = descriptor.find(" SourceName=\"src\"");
    ASSERT_NE(source, std::string::npos) << descriptor;
    EXPECT_TRUE(xmlns < id && id < name && name < folder && folder < source) << descriptor;

    // Skipped where xmllint is not installed. Each entry is copied to a temp file; exit status 0
    // from --noout means it parsed as well-formed XML.
    if (vtfxtest::HaveTool("xmllint")) {
        for (const char* entry : {"Database007/Database.xml", "Database007/Database-TOC.xml"}) {
            vorntest::TempDir dir;
            vorntest::WriteFile(dir.File("x.xml"), archive.Entry(entry));
            const vtfxtest::CommandResult lint = vtfxtest::RunCommand("xmllint --noout " + dir.File("x.xml"));
            EXPECT_EQ(lint.status, 0) << entry << ": " << lint.output;
        }
    }
    const std::string toc = archive.Entry("Database007/Database-TOC.xml");
    // The File attribute holds a backslash path with a four-digit ID, while the same entry is
    // fetched through unzip with forward slashes.
    const size_t nodesAt = toc.find("<Nodes ID=\"1\" File=\"Nodes\\Nodes0001.xml\"");
    const size_t elementsAt = toc.find("<Elements ID=\"1\" File=\"Elements\\Elements0001.xml\"");
    ASSERT_NE(nodesAt, std::string::npos) << toc;
    ASSERT_NE(elementsAt, std::string::npos) << toc;
    EXPECT_LT(nodesAt, elementsAt);
    EXPECT_NE(toc.find("DatabaseID=\"7\""), std::string::npos) << toc;
    EXPECT_NE(archive.Entry("Database007/Nodes/Nodes0001.xml").find("<Nodes ID=\"1\""), std::string::npos);
}

TEST(VTFxDatabase, TextIntEntriesFollowTheItemsPerLine) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    // Text mode makes each data entry a .txt file of formatted values.
    database.SetWriteASCII(true);
    VTIntArray values;
    std::string twenty[2];
    // Values run from -3 to 41, 45 in all. twenty[0] gets -3..16 and twenty[1] gets 17..36, each
    // value followed by a space, matching the two full lines of the 20-per-line output.
    for (int i = 0; i < 45; ++i) {
        values.Add(i - 3);
        if (i < 40) twenty[i / 20] += std::to_string(i - 3) + " ";
    }
    ASSERT_TRUE(database.WriteDataInt("ints20", values, 20));
    // 21 per line is above the limit. It fails with 1004, and no ints21 entry is created, as
    // FindFile's negative result confirms.
    EXPECT_FALSE(database.WriteDataInt("ints21", values, 21));
    EXPECT_EQ(database.GetErrorCode(), 1004);
    EXPECT_EQ(Message(database), "Max number of items per line is 20, 21 were requested");
    ASSERT_TRUE(database.WriteDataInt("ints0", values, 0));
    ASSERT_TRUE(database.WriteDataInt("ints1", values, 1));
    EXPECT_LT(archive.access.FindFile("Database001\\ints21.txt"), 0);
    ASSERT_TRUE(archive.access.Close());

    std::string oneEach;
    for (int i = 0; i < 45; ++i) oneEach += std::to_string(i - 3) + "\n";
    // After two full lines of 20, the five leftover values 37..41 are written one per line rather
    // than as a short line. Both 0 and 1 per line give one value on each line.
    EXPECT_EQ(archive.Entry("Database001/ints20.txt"), twenty[0] + "\n" + twenty[1] + "\n37\n38\n39\n40\n41\n");
    EXPECT_EQ(archive.Entry("Database001/ints0.txt"), oneEach);
    EXPECT_EQ(archive.Entry("Database001/ints1.txt"), oneEach);
}

TEST(VTFxDatabase, TextFloatVectorAndTensorEntriesMarkUndefinedItems) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    database.SetWriteASCII(true);
    VTFloatArray floats;
    floats.Set(0, 1.5f);
    // 3.4028235e38f equals FLT_MAX and is written as UNDEF; 2.99e38 lies below it and comes out as
    // 2.99e+38.
    floats.Set(1, 3.4028235e38f);
    floats.Set(2, 2.99e38f);
    ASSERT_TRUE(database.WriteDataFloat("floats", floats));
    VTVectorArray vectors;
    vectors.Set(0, VTVector(1, 2, 3));
    // One FLT_MAX component makes the whole vector line UNDEF.
    vectors.Set(1, VTVector(1, FLT_MAX, 3));
    ASSERT_TRUE(database.WriteDataVector("vectors", vectors));
    VTFloatArray tensors;
    // Twelve floats form two six-component tensors. Index 7 falls in the second tensor, so its
    // line becomes UNDEF while the first prints all six values.
    for (int i = 0; i < 12; ++i) tensors.Set(i, i == 7 ? FLT_MAX : static_cast<float>(i));
    ASSERT_TRUE(database.WriteDataTensor("tensors", tensors));
    // In text mode GetDataFileName appends .txt to the given base name.
    EXPECT_EQ(std::string(database.GetDataFileName("x").GetStr()), "x.txt");
    ASSERT_TRUE(archive.access.Close());
    EXPECT_EQ(archive.Entry("Database001/floats.txt"), "1.5\nUNDEF\n2.99e+38\n");
    EXPECT_EQ(archive.Entry("Database001/vectors.txt"), "1 2 3\nUNDEF\n");
    EXPECT_EQ(archive.Entry("Database001/tensors.txt"), "0 1 2 3 4 5\nUNDEF\n");
}

TEST(VTFxDatabase, BinaryEntriesMatchPythonStruct) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    VTIntArray ints;
    // 2147483647 is INT_MAX, checking that the largest int survives the binary form unchanged.
    for (int value : {1, -2, 2147483647}) ints.Add(value);
    VTFloatArray floats;
    floats.Set(0, 1.5f);
    floats.Set(1, -0.25f);
    VTVectorArray vectors;
    vectors.Set(0, VTVector(1, 2, 3));
    VTFloatArray tensor;
    for (int i = 0; i < 6; ++i) tensor.Set(i, 0.5f * i);
    ASSERT_TRUE(database.WriteDataInt("i", ints, 20));
    ASSERT_TRUE(database.WriteDataFloat("f", floats));
    ASSERT_TRUE(database.WriteDataVector("v", vectors));
    ASSERT_TRUE(database.WriteDataTensor("t", tensor));
    // Without SetWriteASCII the entries are binary and the name takes .dat.
    EXPECT_EQ(std::string(database.GetDataFileName("x").GetStr()), "x.dat");
    ASSERT_TRUE(archive.access.Close());

    // Compares each .dat entry with little-endian packing ('<'), so it checks plain float and int
    // bytes with no header. It prints True only when all four entries match.
    const std::string script =
        "import struct,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "want={'i':struct.pack('<3i',1,-2,2147483647),'f':struct.pack('<2f',1.5,-0.25),\n"
        "      'v':struct.pack('<3f',1,2,3),'t':struct.pack('<6f',0,0.5,1,1.5,2,2.5)}\n"
        "print(all(z.read('Database001/'+k+'.dat')==b for k,b in want.items()))\n";
    vorntest::TempDir dir;
    vorntest::WriteFile(dir.File("check.py"), script);
    const vtfxtest::CommandResult result = vtfxtest::RunCommand("python3 " + dir.File("check.py") + " " + archive.path);
    EXPECT_EQ(result.output, "True\n");
}

// ---------------------------------------------------------------------------
// Reading entries

TEST(VTFxDatabase, EntryEndingChoosesTheForm) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    // "12\n" read as binary would be one odd int; as text it is 12 and 34.
    const std::string text = "12\n34";
    const std::string binary = IntBytes({12, 34});
    // Any capitalization of a .txt ending selects text. Every other name is read as binary,
    // including a name with no extension and "x.txt\a", where .txt ends a folder part rather than
    // the file name.
    const struct {
        const char* name;
        bool isText;
    } cases[] = {{"a.TXT", true}, {"a.Txt", true}, {"a.txt", true}, {"a.dat", false}, {"a.bin", false},
                 {"a", false},     {"x.txt\\a", false}};
    for (const auto& c : cases) {
        // The archive name carries the Database001 prefix, while ReadDataInt takes the name
        // relative to the database folder.
        archive.Put(std::string("Database001\\") + c.name, c.isText ? text : binary);
        VTIntArray values;
        EXPECT_TRUE(database.ReadDataInt(c.name, values, 2)) << c.name << " " << Message(database);
        ASSERT_EQ(values.GetNumItems(), 2) << c.name;
        EXPECT_EQ(values[0], 12) << c.name;
        EXPECT_EQ(values[1], 34) << c.name;
    }
}

TEST(VTFxDatabase, TextEntriesReadLineByLine) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    // Twenty copies of "-2147483648 " at 12 characters each give 240 characters, the widest line
    // the writer makes at 20 items.
    std::string longLine;
    for (int i = 0; i < 20; ++i) longLine += "-2147483648 ";
    ASSERT_EQ(longLine.size(), 240u);
    // kind selects the reader; code 0 means the read must succeed; values lists the expected
    // results flattened to floats, with FLT_MAX marking an undefined item.
    const struct {
        const char* text;
        int kind;  // 0 int, 1 float, 2 vector, 3 tensor
        int count;
        int code;  // 0: read
        std::vector<float> values;
    } cases[] = {
        {"UNDEF\n", 1, 1, 0, {FLT_MAX}},
        {"Unknown", 1, 1, 0, {FLT_MAX}},
        {"  UNDEF\n", 1, 1, 1007, {}},
        {"  1.5\n2.5", 1, 2, 0, {1.5f, 2.5f}},  // no final line feed: read in full
        {"1.5\n\n", 1, 2, 1007, {}},            // an empty line yields no value
        {"1 2 3\nU\n", 2, 2, 0, {1, 2, 3, FLT_MAX, FLT_MAX, FLT_MAX}},
        {"1 2\n3\n", 2, 1, 1007, {}},  // a line's values never come from the next line
        {"1 2 3 4 5 6\nUNDEF\n", 3, 2, 0, {1, 2, 3, 4, 5, 6, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
        {"1 2 3 4 5\n6\n", 3, 1, 1007, {}},
        {"1 2\n3\n4", 0, 4, 0, {1, 2, 3, 4}},
        {"1 2\n\n3\n", 0, 3, 1007, {}},  // an empty line inside an int entry
        {"x\n", 0, 1, 1007, {}},
        {"1\n2\n", 0, 3, 1251, {}},
        {"1\r\n2\r\n", 0, 2, 0, {1, 2}},
    };
    // Each case gets its own entry name, e0.txt, e1.txt and so on, so no case reads another's
    // data.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "e" + std::to_string(n++) + ".txt";
        archive.Put("Database001\\" + name, c.text);
        std::vector<float> got;
        bool read;
        if (c.kind == 0) {
            VTIntArray values;
            read = database.ReadDataInt(name.c_str(), values, c.count);
            // Ints are converted to float so one comparison serves every kind; the small ints used
            // here convert exactly.
            for (int i = 0; i < values.GetNumItems(); ++i) got.push_back(static_cast<float>(values[i]));
        } else if (c.kind == 2) {
            VTVectorArray values;
            read = database.ReadDataVector(name.c_str(), values, c.count);
            // Vectors are flattened as x, y, z to line up with the expected float list.
            for (int i = 0; i < values.GetNumItems(); ++i) got.insert(got.end(), {values[i].x, values[i].y, values[i].z});
        } else {
            VTFloatArray values;
            read = c.kind == 1 ? database.ReadDataFloat(name.c_str(), values, c.count)
                               : database.ReadDataTensor(name.c_str(), values, c.count);
            for (int i = 0; i < values.GetNumItems(); ++i) got.push_back(values[i]);
        }
        EXPECT_EQ(read, c.code == 0) << c.text;
        // A zero code is expected after each successful case, even right after a case that failed.
        EXPECT_EQ(database.GetErrorCode(true), c.code) << c.text;
        if (c.code == 0) {
            EXPECT_EQ(got, c.values) << c.text;
        }
    }

    // The writer's own longest lines (20 values of 11 characters) are read whole.
    archive.Put("Database001\\long.txt", longLine + "\n" + longLine + "\n1\n");
    VTIntArray ints;
    ASSERT_TRUE(database.ReadDataInt("long.txt", ints, 41)) << Message(database);
    EXPECT_EQ(ints[19], INT_MIN);
    EXPECT_EQ(ints[39], INT_MIN);
    EXPECT_EQ(ints[40], 1);
}

TEST(VTFxDatabase, CountsFromDescriptorsAreCheckedBeforeAnythingIsReserved) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 7, ""));
    // Nine items in each form; asking for 10 fails with 1251, and the message names the
    // folder-qualified entry.
    archive.Put("Database007\\nine.txt", "11\n12\n13\n14\n15\n16\n17\n18\n19\n");
    archive.Put("Database007\\nine.dat", IntBytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const char* name : {"nine.txt", "nine.dat"}) {
        VTIntArray values;
        EXPECT_FALSE(database.ReadDataInt(name, values, 10));
        EXPECT_EQ(database.GetErrorCode(), 1251);
        EXPECT_EQ(Message(database), std::string("Number of specified items (10) does not match number of items (9) in "
                                                 "'Database007\\") + name + "'");
    }

    // twelve.dat holds 12 bytes (three ints or one vector), twelve.txt one line of six values, and
    // odd.dat 13 bytes, which no whole number of 4-byte items fills.
    archive.Put("Database007\\twelve.dat", IntBytes({1, 2, 3}));
    archive.Put("Database007\\twelve.txt", "1 2 3 4 5 6\n");
    archive.Put("Database007\\odd.dat", IntBytes({1, 2, 3}) + "x");
    const struct {
        const char* name;
        int count;
    } refused[] = {{"twelve.dat", INT_MAX}, {"twelve.txt", INT_MAX}, {"twelve.dat", -1}, {"twelve.txt", -1},
                   {"twelve.dat", 2},       {"odd.dat", 3},          {"twelve.txt", 7}};
    for (const auto& c : refused) {
        VTIntArray ints;
        VTVectorArray vectors;
        VTFloatArray tensors;
        EXPECT_FALSE(database.ReadDataInt(c.name, ints, c.count)) << c.name << " " << c.count;
        EXPECT_EQ(database.GetErrorCode(true), 1251) << c.name << " " << c.count;
        // Count 2 becomes 2 vectors, 24 bytes against twelve.dat's 12. For tensors it becomes 1,
        // still 24 bytes against 12.
        EXPECT_FALSE(database.ReadDataVector(c.name, vectors, c.count == 2 ? 2 : c.count)) << c.name;
        EXPECT_EQ(database.GetErrorCode(true), 1251) << c.name << " " << c.count;
        EXPECT_FALSE(database.ReadDataTensor(c.name, tensors, c.count == 2 ? 1 : c.count)) << c.name;
        EXPECT_EQ(database.GetErrorCode(true), 1251) << c.name << " " << c.count;
        // Zero capacity in all three arrays shows each refusal happened before any storage was
        // reserved, even for INT_MAX.
        EXPECT_EQ(ints.GetCapacity() + vectors.GetCapacity() + tensors.GetCapacity(), 0) << c.name << " " << c.count;
    }
    VTVectorArray vectors;
    // Twelve bytes are exactly one vector of three floats, so this count is accepted.
    EXPECT_TRUE(database.ReadDataVector("twelve.dat", vectors, 1));
    EXPECT_EQ(vectors.GetNumItems(), 1);
}

TEST(VTFxDatabase, EntryNamesFromDescriptorsStayInsideTheFolder) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Create("M", 1, ""));
    // An entry at the archive root, outside Database001, is where these escaping names would lead.
    archive.Put("x", IntBytes({1}));
    // Parent steps, leading backslashes or slashes, and forward-slash parents are all refused with
    // 1250. This holds for the File child, for a named child read through ReadFileInfo, and for a
    // direct ReadDataInt.
    for (const char* name : {"..\\..\\x", "\\x", "/x", "a\\..\\..\\x", "../x"}) {
        TiXmlDocument document;
        document.Parse(("<Nodes ID=\"1\"><File Filename=\"" + std::string(name) + "\" NumItems=\"1\"/>"
                        "<More Filename=\"" + std::string(name) + "\" NumItems=\"1\"/></Nodes>").c_str());
        VTString dataName;
        int count = 0;
        EXPECT_FALSE(database.ReadFileElement(document.RootElement(), &dataName, &count, nullptr)) << name;
        EXPECT_EQ(database.GetErrorCode(true), 1250) << name;
        EXPECT_FALSE(database.ReadFileInfo(document.RootElement(), "More", &dataName, &count)) << name;
        EXPECT_EQ(database.GetErrorCode(true), 1250) << name;
        VTIntArray values;
        EXPECT_FALSE(database.ReadDataInt(name, values, 1)) << name;
        EXPECT_EQ(database.GetErrorCode(true), 1250) << name;
    }
    TiXmlDocument ids;
    // The IDs attribute is checked the same way as Filename.
    ids.Parse("<Nodes ID=\"1\"><File Filename=\"a.dat\" IDs=\"..\\x.dat\"/></Nodes>");
    VTString dataName, idName;
    EXPECT_FALSE(database.ReadFileElement(ids.RootElement(), &dataName, nullptr, &idName));
    EXPECT_EQ(database.GetErrorCode(true), 1250);

    TiXmlDocument good;
    good.Parse("<Nodes ID=\"1\"><File Filename=\"Nodes\\Nodes0001.dat\" IDs=\"Nodes\\Nodes0001-IDs.dat\"/></Nodes>");
    // Preset to 5 so the test can see ReadFileElement overwrite it.
    int count = 5;
    ASSERT_TRUE(database.ReadFileElement(good.RootElement(), &dataName, &count, &idName));
    EXPECT_EQ(std::string(dataName.GetStr()), "Nodes\\Nodes0001.dat");
    EXPECT_EQ(std::string(idName.GetStr()), "Nodes\\Nodes0001-IDs.dat");
    EXPECT_EQ(count, -1);  // NumItems missing
    VTIntArray values;
    // The -1 count from the missing NumItems is refused with 1251, as any negative count is.
    EXPECT_FALSE(database.ReadDataInt(dataName, values, count));
    EXPECT_EQ(database.GetErrorCode(true), 1251);
}

TEST(VTFxDatabase, FileElementsCarryTheDataNamesAndCounts) {
    using namespace vtfxdbtest;
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    // Text mode makes AddFile and AddFileInfo append .txt to the base names, as the read-back
    // names show.
    database.SetWriteASCII(true);
    TiXmlDocument document;
    document.Parse("<Elements ID=\"1\"/>");
    ASSERT_TRUE(database.AddFile(document.RootElement(), "Elements\\Elements0001", 12, "Elements\\Elements0001-IDs"));
    ASSERT_TRUE(database.AddFileInfo(document.RootElement(), "Directions", "Elements\\Elements0001-Dir", 3));
    // A null element fails without recording an error, so HasError stays false.
    EXPECT_FALSE(database.AddFile(nullptr, "x", 1, ""));
    EXPECT_FALSE(database.HasError());
    VTString name, ids;
    int count = 0;
    ASSERT_TRUE(database.ReadFileElement(document.RootElement(), &name, &count, &ids));
    EXPECT_EQ(std::string(name.GetStr()), "Elements\\Elements0001.txt");
    EXPECT_EQ(std::string(ids.GetStr()), "Elements\\Elements0001-IDs.txt");
    EXPECT_EQ(count, 12);
    ASSERT_TRUE(database.ReadFileInfo(document.RootElement(), "Directions", &name, &count));
    EXPECT_EQ(std::string(name.GetStr()), "Elements\\Elements0001-Dir.txt");
    EXPECT_EQ(count, 3);
}

// ---------------------------------------------------------------------------
// Parsing

TEST(VTFxDatabase, ParseWithoutTableOfContentsScansTheFolder) {
    using namespace vtfxdbtest;
    NewArchive archive;
    archive.Put("Database001\\Database.xml", kDatabaseXml);
    // Only this entry should register. notes.txt is not .xml, x.xml's root is not a block type,
    // empty.xml has no root, the Sub entries are not registered either, and Database002 is another
    // database's folder.
    archive.Put("Database001\\Nodes\\Nodes0001.xml", BlockXml("Nodes", "ID=\"1\""));
    archive.Put("Database001\\Results\\Results0003.xml",
                BlockXml("Results", "ID=\"3\" Name=\"Stress\" ResultType=\"vector\" ResultID=\"5\""));
    archive.Put("Database001\\Nodes\\notes.txt", "<Nodes ID=\"9\"/>");
    archive.Put("Database001\\Other\\x.xml", "<Something ID=\"1\"/>");
    archive.Put("Database001\\Other\\empty.xml", "<!-- nothing -->");
    archive.Put("Database001\\Sub\\DATABASE.XML", BlockXml("Nodes", "ID=\"5\""));
    archive.Put("Database001\\Sub\\database-toc.xml", BlockXml("Elements", "ID=\"3\""));
    archive.Put("Database002\\Elements\\Elements0001.xml", BlockXml("Elements", "ID=\"1\""));

    VTFxDatabase database(&archive.access);
    ASSERT_TRUE(database.Parse("Database001\\Database.xml", nullptr)) << Message(database);
    EXPECT_EQ(database.GetID(), 1);
    EXPECT_EQ(std::string(database.GetSourceName().GetStr()), "s");
    // One Nodes block and zero Elements confirm that neither Sub\DATABASE.XML nor Database002's
    // Elements file was registered.
    ASSERT_EQ(database.GetBlockDB()->GetNumBlocks(VTFX_NODES), 1);
    EXPECT_EQ(database.GetBlockDB()->GetNumBlocks(VTFX_ELEMENTS), 0);
    VTFxBlock* nodes = database.GetBlock(VTFX_NODES, 1);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(std::string(nodes->GetFileName().GetStr()), "Nodes\\Nodes0001.xml");
    EXPECT_TRUE(nodes->IsMetaDataRead());
    EXPECT_FALSE(nodes->IsDataLoaded());
    // Only the metadata was read; the block reads its descriptor on demand.
    EXPECT_TRUE(nodes->ReadBlock());
    EXPECT_TRUE(nodes->IsDataLoaded());
    nodes->FreeBlock();
    EXPECT_FALSE(nodes->IsDataLoaded());

    // Found by ResultID 5 from the Results descriptor. The same result ID with a first argument of
    // 0 finds nothing.
    VTFxResultBlock* results = database.FindResultBlock(1, VTResultID(5, -1));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(std::string(results->GetName().GetStr()), "Stress");
    EXPECT_EQ(database.FindResultBlock(0, VTResultID(5, -1)), nullptr);

    // The in-memory table of contents lists what was parsed.
    const TiXmlElement* listed = VTXmlElement::FirstChildElement(VTXmlElement::FindFirstChild(database.GetTOC(), "DatabaseTOC"));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::string(listed->Value()), "Nodes");

    // A block root without ID fails, and nothing half-parsed stays.
    archive.Put("Database001\\Elements\\Elements0002.xml", BlockXml("Elements", "Name=\"e\""));
    EXPECT_FALSE(database.Parse("Database001\\Database.xml", nullptr));
    EXPECT_EQ(database.GetErrorCode(), 1250);
    EXPECT_EQ(Message(database), "Invalid ID specified for block (type 'Elements', ID -1)");
    for (int type = 0; type < VTFX_NUM_BLOCK_TYPES; ++type) EXPECT_EQ(database.GetBlockDB()->GetNumBlocks(type), 0);
    EXPECT_EQ(VTXmlElement::FirstChildElement(VTXmlElement::FindFirstChild(database.GetTOC(), "DatabaseTOC")), nullptr);
}

TEST(VTFxDatabase, ParseThroughTheTableOfContentsRefusesBadListings) {
    using namespace vtfxdbtest;
    // Nodes0001.xml itself is never put into the archive, yet the last case succeeds. A Results
    // listing whose file is missing fails with 1251.
    const std::string nodes = "<Nodes ID=\"1\" File=\"Nodes\\Nodes0001.xml\"/>";
    const struct {
        std::string toc;
        int code;
        std::string message;
    } cases[] = {
        {TocXml(2, nodes), 1250, "Illegal database ID in TOC file"},
        {"<Toc DatabaseID=\"1\"/>", 1250, "Illegal root element in database TOC file"},
        {TocXml(1, nodes + "<Texture ID=\"1\" File=\"Texture\\Texture0001.xml\"/>"), 1250,
         "Error create block (type 'Texture', ID 1)"},
        {TocXml(1, "<Bogus ID=\"1\" File=\"b.xml\"/>"), 1250, "Invalid block type 'Bogus' specified"},
        {TocXml(1, "<Nodes ID=\"1\"/>"), 1250, "No filename specified for block"},
        {TocXml(1, "<Nodes ID=\"-3\" File=\"n.xml\"/>"), 1250, "Invalid ID -3 specified for block"},
        {TocXml(1, "<Nodes ID=\"1\" File=\"..\\..\\x\"/>"), 1250,
         "Illegal file name '..\\..\\x' specified for block (type 'Nodes', ID 1)"},
        {TocXml(1, "<Nodes ID=\"1\" File=\"\\x\"/>"), 1250,
         "Illegal file name '\\x' specified for block (type 'Nodes', ID 1)"},
        {TocXml(1, nodes + "<Results ID=\"2\" File=\"missing.xml\"/>"), 1251, "Error reading block meta data"},
        {TocXml(1, nodes), 0, ""},
    };
    for (const auto& c : cases) {
        NewArchive archive;
        archive.Put("Database001\\Database.xml", kDatabaseXml);
        archive.Put("Database001\\Database-TOC.xml", c.toc);
        VTFxDatabase database(&archive.access);
        // Every failing case leaves zero Nodes blocks, even when the valid Nodes listing came
        // before the bad one.
        EXPECT_EQ(database.Parse("Database001\\Database.xml", nullptr), c.code == 0) << c.toc;
        EXPECT_EQ(database.GetErrorCode(), c.code) << c.toc;
        EXPECT_EQ(Message(database), c.message) << c.toc;
        EXPECT_EQ(database.GetBlockDB()->GetNumBlocks(VTFX_NODES), c.code == 0 ? 1 : 0) << c.toc;
    }
}

TEST(VTFxDatabase, ParseRefusesABadDatabaseDescriptor) {
    using namespace vtfxdbtest;
    const struct {
        const char* xml;
        int code;
        const char* message;
    } cases[] = {
        {"<Case ID=\"1\" Folder=\"Database001\"/>", 1250, "Illegal root element in database.xml file"},
        {"<Database Folder=\"Database001\"/>", 1251, "Invalid Database ID -1 specified"},
        {"<Database ID=\"1\" Folder=\" \"/>", 1251, "Invalid Database Folder, is blank"},
        {"<Database ID=\"1\" Folder=\"..\\Database001\"/>", 1250, "Illegal database folder '..\\Database001'"},
    };
    for (const auto& c : cases) {
        NewArchive archive;
        archive.Put("Database001\\Database.xml", c.xml);
        VTFxDatabase database(&archive.access);
        EXPECT_FALSE(database.Parse("Database001\\Database.xml", nullptr)) << c.xml;
        EXPECT_EQ(database.GetErrorCode(), c.code) << c.xml;
        EXPECT_EQ(Message(database), c.message) << c.xml;
    }
    // A fresh archive without Database001\Database.xml gives the not-found message.
    NewArchive archive;
    VTFxDatabase database(&archive.access);
    EXPECT_FALSE(database.Parse("Database001\\Database.xml", nullptr));
    EXPECT_EQ(Message(database), "Database Xml file not found");
}

TEST(VTFxDatabase, RegistryKeepsOneBlockPerTypeAndIDInOrder) {
    using namespace vtfxdbtest;
    NewArchive archive;
    archive.Put("Database001\\Database.xml", kDatabaseXml);
    // IDs arrive unsorted as 7, 2, 1, 2; the second ID 2, from d.xml, replaces the first, leaving
    // three blocks.
    archive.Put("Database001\\Database-TOC.xml",
                TocXml(1, "<Nodes ID=\"7\" File=\"a.xml\"/><Nodes ID=\"2\" File=\"b.xml\"/>"
                          "<Nodes ID=\"1\" File=\"c.xml\"/><Nodes ID=\"2\" File=\"d.xml\"/>"));
    VTFxDatabase database(&archive.access);
    EXPECT_EQ(database.GetNumBlocks(VTFX_NODES), 1);  // no registry yet
    ASSERT_TRUE(database.Parse("Database001\\Database.xml", nullptr)) << Message(database);
    VTFxBlockDB* registry = database.GetBlockDB();
    ASSERT_EQ(registry->GetNumBlocks(VTFX_NODES), 3);
    // The registry keeps blocks in ascending ID order: 1, 2, 7.
    EXPECT_EQ(registry->GetBlockAt(VTFX_NODES, 0)->GetID(), 1);
    EXPECT_EQ(registry->GetBlockAt(VTFX_NODES, 2)->GetID(), 7);
    EXPECT_EQ(std::string(database.GetBlock(VTFX_NODES, 2)->GetFileName().GetStr()), "d.xml");
    // The database's count differs from the registry's 3: it is 8 with IDs 1, 2 and 7, and 1 for a
    // type with no blocks, as before Parse.
    EXPECT_EQ(database.GetNumBlocks(VTFX_NODES), 8);
    EXPECT_EQ(database.GetNumBlocks(VTFX_ELEMENTS), 1);
    EXPECT_EQ(database.GetBlock(VTFX_NODES, 3), nullptr);
    // 19 is outside the block types, as the type-name test shows, so the lookup returns null.
    EXPECT_EQ(database.GetBlock(19, 1), nullptr);
    EXPECT_EQ(registry->FindBlockIndex(VTFX_NODES, 7), 2);
    EXPECT_EQ(registry->FindBlockIndex(VTFX_NODES, -1), -1);
    // Returns -1 when the ID is already present (2); otherwise it gives the index that keeps IDs
    // ascending: 5 goes between 2 and 7 at index 2, 0 at the front, and 9 at the end, index 3.
    EXPECT_EQ(registry->GetInsertPosition(VTFX_NODES, 2), -1);
    EXPECT_EQ(registry->GetInsertPosition(VTFX_NODES, 5), 2);
    EXPECT_EQ(registry->GetInsertPosition(VTFX_NODES, 0), 0);
    EXPECT_EQ(registry->GetInsertPosition(VTFX_NODES, 9), 3);

    // A second block of a type and ID replaces the first, which is released.
    VTFxBlock* first = database.GetBlock(VTFX_NODES, 7);
    // The extra reference keeps first alive after the registry lets go, so its count can be
    // checked.
    VTRefCountClass::AddRef(first);
    VTFxBlock* second = VTFxCreateBlock(VTFX_NODES, &database, 7);
    bool replaced = false;
    ASSERT_TRUE(registry->AddBlock(second, &replaced));
    EXPECT_TRUE(replaced);
    // first drops to 1, the test's own reference, so the registry released it on replacement;
    // second ends at 1 inside the registry.
    EXPECT_EQ(VTRefCountClass::GetRefCount(first), 1);
    EXPECT_EQ(database.GetBlock(VTFX_NODES, 7), second);
    EXPECT_EQ(VTRefCountClass::GetRefCount(second), 1);
    VTRefCountClass::Release(first);
    // A null block is refused, and replaced is set to false, not left unchanged.
    EXPECT_FALSE(registry->AddBlock(nullptr, &replaced));
    EXPECT_FALSE(replaced);
}

TEST(VTFxDatabase, BlockTypeNamesAreExact) {
    // Lookup is case-sensitive: lowercase "nodes" and a null name both give 999999.
    EXPECT_EQ(VTFxDatabase::GetBlockTypeFromName("nodes"), 999999);
    EXPECT_EQ(VTFxDatabase::GetBlockTypeFromName(nullptr), 999999);
    EXPECT_EQ(VTFxDatabase::GetBlockTypeFromName("GeometryInfo"), 18);
    // 19 and -1 both map to INVALID_BLOCK, while 18 is GeometryInfo.
    EXPECT_EQ(std::string(VTFxDatabase::GetBlockTypeName(19).GetStr()), "INVALID_BLOCK");
    EXPECT_EQ(std::string(VTFxDatabase::GetBlockTypeName(-1).GetStr()), "INVALID_BLOCK");
    // Name and type convert back and forth exactly for every type in range.
    for (int type = 0; type < VTFX_NUM_BLOCK_TYPES; ++type) {
        EXPECT_EQ(VTFxDatabase::GetBlockTypeFromName(VTFxDatabase::GetBlockTypeName(type).GetStr()), type);
    }
}
