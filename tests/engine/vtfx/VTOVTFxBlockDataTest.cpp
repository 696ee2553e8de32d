// VTFx blocks written into an archive and read back: the geometry blocks
// (Nodes, Elements, IndexedFaceSet, Geometry in both forms, GeometryInfo) and
// the result blocks (ResultValues, Results, TransformationResultValues,
// TransformationResults, PositionResultValues); hostile descriptors refused
// before memory is reserved; a failed read leaves nothing loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zip.h>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOElementTypeTable.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"

namespace vtfxblockdatatest {

using ArchiveOnDisk = vtfxtest::ArchiveOnDisk;
using FolderInMemory = vtfxtest::MemoryDatabase;

// A test's view of a held error: its code and message.
struct Outcome {
    int code;
    std::string message;
};

// The held error's code and message; the error is cleared.
Outcome TakeError(VTErrorBase& holder) {
    VTError error;
    // true clears the error from the holder as it is taken.
    holder.GetError(error, true);
    return {error.GetCode(), error.GetMessage().GetStr()};
}

std::vector<int> Ints(const VTIntArray& values) {
    // Copied to a vector so EXPECT_EQ can compare and print it.
    return std::vector<int>(values.GetData(), values.GetData() + values.GetNumItems());
}

std::vector<float> Floats(const VTFloatArray& values) {
    return std::vector<float>(values.GetData(), values.GetData() + values.GetNumItems());
}

VTIntArray IntArray(const std::vector<int>& values) {
    VTIntArray array;
    for (int v : values) array.Add(v);
    return array;
}

VTFloatArray FloatArray(const std::vector<float>& values) {
    VTFloatArray array;
    // Set at index GetNumItems appends one value.
    for (float v : values) array.Set(array.GetNumItems(), v);
    return array;
}

// The attribute of the first element of the name in the XML text; "?" when absent.
std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    // Parse errors are not checked: an unparsable text has no elements, and every lookup answers
    // "?".
    TiXmlDocument document;
    document.Parse(xml.c_str());
    const TiXmlElement* found = nullptr;
    std::vector<const TiXmlElement*> stack;
    // The top-level elements are pushed in document order, so the last of them is popped first.
    for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) stack.push_back(e);
    while (!stack.empty() && !found) {
        const TiXmlElement* e = stack.back();
        stack.pop_back();
        if (element == e->Value()) found = e;
        // Children are pushed in order and popped from the end, so siblings are searched from last
        // to first: with two ElementGroup siblings, the second one's attributes are returned.
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) stack.push_back(c);
    }
    const char* value = found ? found->Attribute(name.c_str()) : nullptr;
    return value ? value : "?";
}

int CountOf(const std::string& text, const std::string& piece) {
    int n = 0;
    // The search resumes one past each match, so overlaps count: "aa" in "aaa" gives 2.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

void ExpectArchiveTests(ArchiveOnDisk& archive) {
    // Skipped when unzip is not installed.
    if (!vtfxtest::HaveTool("unzip")) return;
    // unzip -t reads and checks every entry of the closed archive; status 0 means all passed.
    const vtfxtest::CommandResult test = vtfxtest::RunCommand("unzip -t " + archive.path);
    EXPECT_EQ(test.status, 0) << test.output;
}

// The test never deletes the group; it is handed to AddElementGroup. ElementIDs stays empty unless
// ids are given.
VTFxElementGroup* Group(int type, const std::vector<int>& connectivity, int count, const std::vector<int>& ids = {}) {
    VTFxElementGroup* group = new VTFxElementGroup;
    group->Type = type;
    group->NumElements = count;
    group->Connectivity = IntArray(connectivity);
    group->ElementIDs = IntArray(ids);
    return group;
}

}  // namespace vtfxblockdatatest

using vtfxblockdatatest::ArchiveOnDisk;
using vtfxblockdatatest::FolderInMemory;

// ---------------------------------------------------------------------------
// Nodes

TEST(VTFxBlockData, NodesWriteTextEntriesAndReadBack) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(true);
    VTFxNodeBlock nodes(&archive.writer, 1);
    // Three nodes of x, y, z each.
    const float xyz[] = {1, 2, 3, 4.5f, 5, 6, 7, 8, 9.25f};
    const int ids[] = {10, 20, 30};
    ASSERT_TRUE(nodes.SetNodes(xyz, 3, ids));
    ASSERT_TRUE(nodes.WriteBlock()) << ArchiveOnDisk::Message(nodes);
    // No nodes but room for IDs: WithID, no File.
    VTFxNodeBlock empty(&archive.writer, 2);
    // Room for four nodes with IDs, yet no nodes set, so the descriptor keeps WithID and has no
    // File.
    ASSERT_TRUE(empty.Allocate(4, true));
    ASSERT_TRUE(empty.WriteBlock()) << ArchiveOnDisk::Message(empty);
    VTFxDatabase& read = archive.Reopen();

    // Text form: one node per line, coordinates separated by spaces, printed as 4.5 and 9.25
    // without trailing zeros.
    EXPECT_EQ(archive.Entry("Database001/Nodes/Nodes0001.txt"), "1 2 3\n4.5 5 6\n7 8 9.25\n");
    EXPECT_EQ(archive.Entry("Database001/Nodes/Nodes0001-IDs.txt"), "10\n20\n30\n");
    const std::string xml = archive.Entry("Database001/Nodes/Nodes0001.xml");
    EXPECT_EQ(Attribute(xml, "Nodes", "WithID"), "true");
    // Descriptor file names are relative to Database001 and use '\\'.
    EXPECT_EQ(Attribute(xml, "File", "Filename"), "Nodes\\Nodes0001.txt");
    EXPECT_EQ(Attribute(xml, "File", "NumItems"), "3");
    EXPECT_EQ(Attribute(xml, "File", "IDs"), "Nodes\\Nodes0001-IDs.txt");
    const std::string emptyXml = archive.Entry("Database001/Nodes/Nodes0002.xml");
    EXPECT_EQ(Attribute(emptyXml, "Nodes", "WithID"), "true");
    EXPECT_EQ(emptyXml.find("<File"), std::string::npos);
    ExpectWellFormed(archive, "Database001/Nodes/Nodes0001.xml");
    ExpectWellFormed(archive, "Database001/Nodes/Nodes0002.xml");
    ExpectArchiveTests(archive);

    // Read takes the block object from the reader's parsed TOC, then reads its data.
    VTFxNodeBlock* back = archive.Read<VTFxNodeBlock>(VTFX_NODES, 1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetNodes().GetNumItems(), 3);
    EXPECT_FLOAT_EQ(back->GetNodes()[1].x, 4.5f);
    EXPECT_FLOAT_EQ(back->GetNodes()[2].z, 9.25f);
    ASSERT_NE(back->GetNodeIDs(), nullptr);
    EXPECT_EQ(Ints(*back->GetNodeIDs()), (std::vector<int>{10, 20, 30}));
    ASSERT_NE(back->GetNodeIDIndex(), nullptr);
    // The ID index maps ID 20 to its position, 1.
    EXPECT_EQ(back->GetNodeIDIndex()->Find(20), 1);

    VTFxNodeBlock* none = archive.Read<VTFxNodeBlock>(VTFX_NODES, 2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetNodes().GetNumItems(), 0);
    // A block read without File has neither IDs nor an index.
    EXPECT_EQ(none->GetNodeIDs(), nullptr);
    EXPECT_EQ(none->GetNodeIDIndex(), nullptr);
    EXPECT_FALSE(read.HasError());
}

// ---------------------------------------------------------------------------
// Elements

TEST(VTFxBlockData, ElementsCountFromOneInTheArchive) {
    using namespace vtfxblockdatatest;
    // Runs once storing zero-based indices shifted and once mapped to node IDs, stored as given.
    for (const bool mapToIDs : {false, true}) {
        ArchiveOnDisk archive(true);
        VTFxElementBlock elements(&archive.writer, 1);
        elements.SetMapToNodeIDs(mapToIDs);
        // Two quads of four nodes: eight values.
        ASSERT_TRUE(elements.AddElementGroup(Group(VT_ELEMENT_QUAD, {0, 1, 2, 3, 1, 4, 5, 2}, 2)));
        // Twelve values: the shift's tail past its blocks of eight.
        ASSERT_TRUE(elements.AddElementGroup(Group(VT_ELEMENT_BEAM, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 7}, 6)));
        ASSERT_TRUE(elements.WriteBlock()) << ArchiveOnDisk::Message(elements);
        // The block keeps its values as they were.
        EXPECT_EQ(Ints(elements.GetElementGroup(0)->Connectivity), (std::vector<int>{0, 1, 2, 3, 1, 4, 5, 2}));
        EXPECT_EQ(Ints(elements.GetElementGroup(1)->Connectivity),
                  (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 7}));
        archive.Reopen();
        const std::string stored = archive.Entry("Database001/Elements/Elements0001-0001.txt");
        // Unmapped, each stored value is the index plus one (0, 1, 2, 3 become 1, 2, 3, 4); mapped
        // to IDs, the values are stored unchanged.
        EXPECT_EQ(stored, mapToIDs ? "0\n1\n2\n3\n1\n4\n5\n2\n" : "1\n2\n3\n4\n2\n5\n6\n3\n");
        EXPECT_EQ(archive.Entry("Database001/Elements/Elements0001-0002.txt"),
                  mapToIDs ? "0\n1\n2\n2\n3\n0\n4\n5\n6\n6\n7\n7\n" : "1\n2\n3\n3\n4\n1\n5\n6\n7\n7\n8\n8\n");
        const std::string xml = archive.Entry("Database001/Elements/Elements0001.xml");
        // (the last group's attributes)
        EXPECT_EQ(Attribute(xml, "ElementGroup", "Type"), "Beam");
        EXPECT_EQ(Attribute(xml, "File", "NumItems"), "6");
        // "?" means the attributes are absent when no cross-section block is set.
        EXPECT_EQ(Attribute(xml, "Elements", "CrossSectionsID"), "?");
        EXPECT_EQ(Attribute(xml, "Elements", "NumEccPerElement"), "?");
        ExpectWellFormed(archive, "Database001/Elements/Elements0001.xml");

        VTFxElementBlock* back = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetNumElementGroups(), 2);
        EXPECT_EQ(back->GetElementGroup(0)->Type, VT_ELEMENT_QUAD);
        EXPECT_EQ(back->GetElementGroup(0)->NumElements, 2);
        // Both forms read back the original zero-based values.
        EXPECT_EQ(Ints(back->GetElementGroup(0)->Connectivity), (std::vector<int>{0, 1, 2, 3, 1, 4, 5, 2}));
        EXPECT_EQ(Ints(back->GetElementGroup(1)->Connectivity),
                  (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 7}));
    }
}

TEST(VTFxBlockData, ElementsUnknownTypesBeamDataAndProperties) {
    using namespace vtfxblockdatatest;
    FolderInMemory folder;
    // An unknown type reads without connectivity; beam children are not
    // read without a cross-section block.
    folder.Put("Database001\\Elements\\Elements0001.xml",
               "<Elements ID=\"1\"><ElementGroup Type=\"quad\"><File Filename=\"c.dat\" NumItems=\"2\"/>"
               "<ElementToCrossSectionMapping Filename=\"missing.dat\" NumItems=\"2\"/></ElementGroup></Elements>");
    // The three ints stay unread because the group's type is unknown.
    folder.PutInts("Database001\\c.dat", {1, 2, 3});
    VTFxElementBlock unknown(&folder.database, 1);
    unknown.SetFileName("Elements\\Elements0001.xml");
    ASSERT_TRUE(unknown.ReadBlock()) << TakeError(unknown).message;
    ASSERT_EQ(unknown.GetNumElementGroups(), 1);
    EXPECT_EQ(unknown.GetElementGroup(0)->Type, VT_ELEMENT_UNKNOWN);
    EXPECT_EQ(unknown.GetElementGroup(0)->Connectivity.GetNumItems(), 0);
    EXPECT_EQ(unknown.GetElementGroup(0)->ElementToCrossSectionMapping.GetNumItems(), 0);

    // Property arrays of sizes 0, 5, 0, 2 keep their numbers; beams with a
    // cross-section block write and read their three entries.
    ArchiveOnDisk archive(false);
    VTFxElementBlock elements(&archive.writer, 1);
    // With a cross-section block set, the beam group's mapping, directions and eccentricities are
    // written as entries.
    elements.SetCrossSectionsID(3);
    elements.SetNumEccPerElement(1);
    VTFxElementGroup* beams = Group(VT_ELEMENT_BEAM, {0, 1, 1, 2}, 2);
    beams->ElementToCrossSectionMapping = IntArray({0, 0});
    beams->Directions.Set(beams->Directions.GetNumItems(), VTVector(0, 0, 1));
    beams->Directions.Set(beams->Directions.GetNumItems(), VTVector(0, 1, 0));
    beams->Eccentricities.Set(beams->Eccentricities.GetNumItems(), VTVector(0.5f, 0, 0));
    beams->Eccentricities.Set(beams->Eccentricities.GetNumItems(), VTVector(0, 0.5f, 0));
    ASSERT_TRUE(elements.AddElementGroup(beams));
    // Arrays sized 0, 5, 0, 2 hold 100 * size + i: the second holds 500 to 504, the fourth 200 and
    // 201.
    for (int size : {0, 5, 0, 2}) {
        VTIntArray properties;
        for (int i = 0; i < size; ++i) properties.Add(100 * size + i);
        ASSERT_TRUE(elements.AddProperties(properties));
    }
    ASSERT_TRUE(elements.WriteBlock()) << ArchiveOnDisk::Message(elements);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/Elements/Elements0001.xml");
    // Only the two non-empty arrays get a Properties element, and their file names keep positions
    // 0002 and 0004.
    EXPECT_EQ(CountOf(xml, "<Properties"), 2);
    EXPECT_NE(xml.find("Elements\\Elements0001-0002-Properties.dat"), std::string::npos);
    EXPECT_NE(xml.find("Elements\\Elements0001-0004-Properties.dat"), std::string::npos);
    EXPECT_EQ(Attribute(xml, "Elements", "CrossSectionsID"), "3");
    EXPECT_EQ(Attribute(xml, "Directions", "Filename"), "Elements\\Elements0001-0001-Directions.dat");

    VTFxElementBlock* back = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(back, nullptr);
    // Read back, the two empty arrays are gone and the others are numbered 0 and 1.
    ASSERT_EQ(back->GetNumProperties(), 2);
    EXPECT_EQ(Ints(*back->GetProperties(0)), (std::vector<int>{500, 501, 502, 503, 504}));
    EXPECT_EQ(Ints(*back->GetProperties(1)), (std::vector<int>{200, 201}));
    const VTFxElementGroup& group = *back->GetElementGroup(0);
    EXPECT_EQ(Ints(group.ElementToCrossSectionMapping), (std::vector<int>{0, 0}));
    ASSERT_EQ(group.Eccentricities.GetNumItems(), 2);
    EXPECT_FLOAT_EQ(group.Eccentricities[1].y, 0.5f);
}

// The cross-section mapping of a group comes with its directions and
// eccentricities: a mapping without either child is refused with a reason
// and the block keeps no group.
TEST(VTFxBlockData, ElementsMappingWithoutDirectionsOrEccentricitiesFails) {
    using namespace vtfxblockdatatest;
    for (const char* kept : {"Directions", "Eccentricities"}) {
        SCOPED_TRACE(kept);
        // The other of the two vector children, left out of this descriptor.
        const std::string missing = std::string(kept) == "Directions" ? "Eccentricities" : "Directions";
        FolderInMemory folder;
        const std::string vectors = std::string("<") + kept + " Filename=\"v.dat\" NumItems=\"1\"/>";
        folder.Put("Database001\\Elements\\Elements0001.xml",
                   "<Elements ID=\"1\" CrossSectionsID=\"1\" NumEccPerElement=\"1\"><ElementGroup Type=\"Beam\">"
                   "<File Filename=\"c.dat\" NumItems=\"1\"/>"
                   "<ElementToCrossSectionMapping Filename=\"m.dat\" NumItems=\"1\"/>" +
                       vectors + "</ElementGroup></Elements>");
        // One beam with two node indices, mapped to cross section 0.
        folder.PutInts("Database001\\c.dat", {1, 2});
        folder.PutInts("Database001\\m.dat", {0});
        const float vector[3] = {0, 0, 1};
        // One vector of three floats: a 12-byte entry.
        folder.Put("Database001\\v.dat", std::string(reinterpret_cast<const char*>(vector), sizeof vector));
        VTFxElementBlock block(&folder.database, 1);
        block.SetFileName("Elements\\Elements0001.xml");
        EXPECT_FALSE(block.ReadBlock());
        EXPECT_FALSE(block.IsDataLoaded());
        EXPECT_EQ(block.GetNumElementGroups(), 0);
        const Outcome outcome = TakeError(block);
        EXPECT_EQ(outcome.code, 1256);
        // The refusal names the absent child in angle brackets.
        EXPECT_NE(outcome.message.find("<" + missing + ">"), std::string::npos) << outcome.message;
    }
}

// ---------------------------------------------------------------------------
// IndexedFaceSet

TEST(VTFxBlockData, IndexedFaceSetEncodesPolygonEnds) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(false);
    VTFxIndexedFaceSetBlock faces(&archive.writer, 1);
    // A triangle 0, 1, 2 and a quad 2, 3, 4, 5, starting at positions 0 and 3.
    ASSERT_TRUE(faces.SetConnectivity(IntArray({0, 1, 2, 2, 3, 4, 5})));
    ASSERT_TRUE(faces.SetPolygonStarts(IntArray({0, 3})));
    ASSERT_TRUE(faces.WriteBlock()) << ArchiveOnDisk::Message(faces);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/IndexedFaceSet/IndexedFaceSet0001.xml");
    EXPECT_EQ(Attribute(xml, "IndexedFaceSet", "NumPolygons"), "2");
    EXPECT_EQ(Attribute(xml, "File", "NumItems"), "7");
    if (vtfxtest::HaveTool("python3")) {
        const std::string entry = archive.dir.File("ifs.dat");
        const std::string bytes = archive.Entry("Database001/IndexedFaceSet/IndexedFaceSet0001.dat");
        ASSERT_TRUE(vtfxtest::WriteBytes(entry, std::vector<unsigned char>(bytes.begin(), bytes.end())));
        const vtfxtest::CommandResult unpacked = vtfxtest::RunCommand(
            "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
            "print(list(struct.unpack('<%di' % (len(d)//4), d)))\" " +
            entry);
        // Stored as each index plus one, with the last of each polygon negated: 0, 1, 2 become 1,
        // 2, -3 and 2, 3, 4, 5 become 3, 4, 5, -6.
        EXPECT_EQ(unpacked.output, "[1, 2, -3, 3, 4, 5, -6]\n");
    }
    VTFxIndexedFaceSetBlock* back = archive.Read<VTFxIndexedFaceSetBlock>(VTFX_INDEXED_FACE_SET, 1);
    ASSERT_NE(back, nullptr);
    // Reading decodes the ends back into zero-based connectivity and polygon starts.
    EXPECT_EQ(Ints(back->GetConnectivity()), (std::vector<int>{0, 1, 2, 2, 3, 4, 5}));
    EXPECT_EQ(Ints(back->GetPolygonStarts()), (std::vector<int>{0, 3}));

    // Without NumPolygons the values stay as stored.
    FolderInMemory folder;
    folder.Put("Database001\\IndexedFaceSet\\IndexedFaceSet0001.xml",
               "<IndexedFaceSet ID=\"1\" NumPolygons=\"0\"><File Filename=\"c.dat\" NumItems=\"7\"/></IndexedFaceSet>");
    folder.PutInts("Database001\\c.dat", {1, 2, -3, 3, 4, 5, -6});
    VTFxIndexedFaceSetBlock stored(&folder.database, 1);
    stored.SetFileName("IndexedFaceSet\\IndexedFaceSet0001.xml");
    ASSERT_TRUE(stored.ReadBlock()) << TakeError(stored).message;
    EXPECT_EQ(Ints(stored.GetConnectivity()), (std::vector<int>{1, 2, -3, 3, 4, 5, -6}));
    EXPECT_EQ(stored.GetNumPolygons(), 0);
}

// ---------------------------------------------------------------------------
// Hostile descriptors: refused with 1251 before memory is reserved, and a
// failed read leaves nothing behind.

TEST(VTFxBlockData, HostileCountsAreRefusedBeforeMemoryIsReserved) {
    using namespace vtfxblockdatatest;
    // Each case gives the block type, its descriptor, the ints put in c.dat and the message of the
    // expected 1251 refusal: NumPolygons above NumItems, more negated ends than NumPolygons,
    // GeometryCountPerState outside 0 to 4096, and element counts refused for their type.
    const struct {
        int type;
        const char* xml;
        std::vector<int> data;
        const char* message;
    } cases[] = {
        {VTFX_INDEXED_FACE_SET,
         "<IndexedFaceSet ID=\"1\" NumPolygons=\"2000000000\"><File Filename=\"c.dat\" "
         "NumItems=\"3\"/></IndexedFaceSet>",
         {1, 2, -3},
         "NumPolygons 2000000000 exceeds NumItems 3 (IFS block ID 1)"},
        {VTFX_INDEXED_FACE_SET,
         "<IndexedFaceSet ID=\"1\" NumPolygons=\"1\"><File Filename=\"c.dat\" NumItems=\"6\"/></IndexedFaceSet>",
         {1, 2, -3, 3, 4, -5},
         "More polygon ends than NumPolygons 1 (IFS block ID 1)"},
        {VTFX_INDEXED_FACE_SET,
         "<IndexedFaceSet ID=\"1\" NumPolygons=\"2\"><File Filename=\"c.dat\" NumItems=\"2\"/></IndexedFaceSet>",
         {INT_MIN, -1},
         "More polygon ends than NumPolygons 2 (IFS block ID 1)"},
        {VTFX_GEOMETRY,
         "<Geometry ID=\"1\" GeometryCountPerState=\"-1\"><State ID=\"1\"/></Geometry>",
         {},
         "Invalid GeometryCountPerState -1 (0 to 4096) in Geometry block"},
        {VTFX_GEOMETRY,
         "<Geometry ID=\"1\" GeometryCountPerState=\"2000000000\"><State ID=\"1\"/></Geometry>",
         {},
         "Invalid GeometryCountPerState 2000000000 (0 to 4096) in Geometry block"},
        {VTFX_GEOMETRY,
         "<Geometry ID=\"1\" GeometryCountPerState=\"4097\"><State/></Geometry>",
         {},
         "Invalid GeometryCountPerState 4097 (0 to 4096) in Geometry block"},
        {VTFX_ELEMENTS,
         "<Elements ID=\"1\"><ElementGroup Type=\"Hexahedron_20\"><File Filename=\"c.dat\" NumItems=\"107374183\"/>"
         "</ElementGroup></Elements>",
         {1},
         "Invalid number of elements (107374183) of type 'Hexahedron_20' (Element block ID 1)"},
        {VTFX_ELEMENTS,
         "<Elements ID=\"1\"><ElementGroup Type=\"Quad\"><File Filename=\"c.dat\" NumItems=\"-1\"/>"
         "</ElementGroup></Elements>",
         {1},
         "Invalid number of elements (-1) of type 'Quad' (Element block ID 1)"},
    };
    for (const auto& c : cases) {
        FolderInMemory folder;
        const std::string type = VTFxDatabase::GetBlockTypeName(c.type).GetStr();
        // The entry is named after the block type, such as
        // "IndexedFaceSet\\IndexedFaceSet0001.xml".
        const std::string entry = type + "\\" + type + "0001.xml";
        folder.Put("Database001\\" + entry, c.xml);
        // An empty data list puts a zero-length c.dat.
        folder.PutInts("Database001\\c.dat", c.data);
        VTFxBlock* block = VTFxCreateBlock(c.type, &folder.database, 1);
        // The created block is held for the case and released at its end.
        VTRefCountClass::AddRef(block);
        block->SetFileName(entry.c_str());
        EXPECT_FALSE(block->ReadBlock()) << c.xml;
        EXPECT_FALSE(block->IsDataLoaded()) << c.xml;
        VTError error;
        block->GetError(error, true);
        // The refusal itself, under the errors of the callers that took it over.
        const VTError* innermost = &error;
        // The loop keeps overwriting, so the deepest 1251 in the chain is compared; with none, the
        // outer error is compared and the checks fail.
        for (const VTError* e = &error; e; e = e->GetInnerError()) {
            if (e->GetCode() == 1251) innermost = e;
        }
        EXPECT_EQ(innermost->GetCode(), 1251) << c.xml;
        EXPECT_EQ(std::string(innermost->GetMessage().GetStr()), c.message) << c.xml;
        if (VTFxIndexedFaceSetBlock* faces = dynamic_cast<VTFxIndexedFaceSetBlock*>(block)) {
            EXPECT_EQ(faces->GetConnectivity().GetNumItems(), 0) << c.xml;
            // Capacity 0 shows that no memory was reserved, not just that nothing was filled.
            EXPECT_EQ(faces->GetPolygonStarts().GetCapacity(), 0) << c.xml;
        }
        VTRefCountClass::Release(block);
    }
}

TEST(VTFxBlockData, AFailedReadFreesWhatItRead) {
    using namespace vtfxblockdatatest;
    FolderInMemory folder;
    // The coordinates read, the IDs do not.
    folder.Put("Database001\\Nodes\\Nodes0001.xml",
               "<Nodes ID=\"1\" WithID=\"true\"><File Filename=\"n.dat\" NumItems=\"1\" IDs=\"i.dat\"/></Nodes>");
    // n.dat holds the three coordinates of the one listed node; i.dat holds two ints against
    // NumItems 1.
    folder.PutInts("Database001\\n.dat", {0, 0, 0});
    folder.PutInts("Database001\\i.dat", {1, 2});
    VTFxNodeBlock nodes(&folder.database, 1);
    nodes.SetFileName("Nodes\\Nodes0001.xml");
    EXPECT_FALSE(nodes.ReadBlock());
    EXPECT_EQ(TakeError(nodes).message, "Error reading node IDs");
    EXPECT_FALSE(nodes.IsDataLoaded());
    // The coordinates read before the failure are gone, so the block is left as if never read.
    EXPECT_EQ(nodes.GetNodes().GetNumItems(), 0);
    EXPECT_EQ(nodes.GetNodeIDs(), nullptr);

    // The first group read, the second has no File.
    folder.Put("Database001\\Elements\\Elements0001.xml",
               "<Elements ID=\"1\"><ElementGroup Type=\"Beam\"><File Filename=\"b.dat\" NumItems=\"1\"/></ElementGroup>"
               "<ElementGroup Type=\"Beam\"/></Elements>");
    // b.dat holds one beam's two node indices; the second group has no File.
    folder.PutInts("Database001\\b.dat", {1, 2});
    VTFxElementBlock elements(&folder.database, 1);
    elements.SetFileName("Elements\\Elements0001.xml");
    EXPECT_FALSE(elements.ReadBlock());
    const Outcome outcome = TakeError(elements);
    EXPECT_EQ(outcome.code, 1256);
    EXPECT_EQ(outcome.message, "Cannot get element info from Xml (Element block ID 1)");
    // The group read before the failure is dropped too.
    EXPECT_EQ(elements.GetNumElementGroups(), 0);
    EXPECT_FALSE(elements.IsDataLoaded());
}

// ---------------------------------------------------------------------------
// Geometry and GeometryInfo

TEST(VTFxBlockData, GeometryPlainFormRoundTripsAndRefusesOtherParts) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(false);
    VTFxGeometryBlock geometry(&archive.writer, 1);
    geometry.SetName("Model");
    VTFxGeometryState* state = new VTFxGeometryState;
    state->ID = 4;
    state->GeometryID = 2;
    // Two IDs under the field name as it stands, read back unchanged below.
    state->DArireAPIGeometryIDs = IntArray({7, 8});
    VTFxGeometryPart* part = new VTFxGeometryPart;
    part->BlockType = VTFX_INDEXED_FACE_SET;
    part->BlockID = 3;
    part->PartID = 5;
    part->PartName = "Skin";
    part->APIGeometryID = 7;
    state->Parts.Add(part);
    ASSERT_TRUE(geometry.AddState(state));
    ASSERT_TRUE(geometry.WriteBlock()) << ArchiveOnDisk::Message(geometry);
    archive.Reopen();
    ExpectWellFormed(archive, "Database001/Geometry/Geometry0001.xml");
    VTFxGeometryBlock* back = archive.Read<VTFxGeometryBlock>(VTFX_GEOMETRY, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->GetName().GetStr()), "Model");
    ASSERT_EQ(back->GetNumStates(), 1);
    EXPECT_EQ(back->GetState(0)->GeometryID, 2);
    EXPECT_EQ(Ints(back->GetState(0)->DArireAPIGeometryIDs), (std::vector<int>{7, 8}));
    ASSERT_EQ(back->GetState(0)->Parts.GetNumItems(), 1);
    EXPECT_EQ(back->GetState(0)->Parts[0]->BlockType, VTFX_INDEXED_FACE_SET);
    EXPECT_EQ(std::string(back->GetState(0)->Parts[0]->PartName.GetStr()), "Skin");

    FolderInMemory folder;
    VTFxGeometryBlock plain(&folder.database, 1);
    plain.SetFileName("Geometry\\Geometry0001.xml");
    folder.Put("Database001\\Geometry\\Geometry0001.xml",
               "<Geometry ID=\"1\"><State><Nodes BlockID=\"1\"/></State></Geometry>");
    // A Nodes part in a plain-form state is refused with 1251.
    EXPECT_FALSE(plain.ReadBlock());
    Outcome outcome = TakeError(plain);
    EXPECT_EQ(outcome.code, 1251);
    EXPECT_EQ(outcome.message, "Only Elements and Indexed face sets are allowed in geometry spec");
    // No state is kept from the refused read.
    EXPECT_EQ(plain.GetNumStates(), 0);
    folder.Put("Database001\\Geometry\\Geometry0001.xml", "<Geometry ID=\"1\"><State/></Geometry>");
    // Put replaced the descriptor, and the same block object reads the new version.
    ASSERT_TRUE(plain.ReadBlock()) << TakeError(plain).message;
    ASSERT_EQ(plain.GetNumStates(), 1);
    // A State with no attributes reads as ID -1 and GeometryID 1.
    EXPECT_EQ(plain.GetState(0)->ID, -1);
    EXPECT_EQ(plain.GetState(0)->GeometryID, 1);
}

TEST(VTFxBlockData, GeometryPerStateFormIsReadByItsOwnBlock) {
    using namespace vtfxblockdatatest;
    FolderInMemory folder;
    VTFxGeometryBlock plain(&folder.database, 1);
    plain.SetFileName("Geometry\\Geometry0001.xml");
    // GeometryCountPerState makes this the per-state form; both inner Geometry elements name Index
    // 0.
    folder.Put(
        "Database001\\Geometry\\Geometry0001.xml",
        "<Geometry ID=\"1\" GeometryCountPerState=\"2\"><State ID=\"3\">"
        "<Geometry Index=\"0\"><Elements BlockID=\"1\" PartID=\"1\"/></Geometry>"
        "<Geometry Index=\"0\"><IndexedFaceSet BlockID=\"2\" PartID=\"9\"/><Elements BlockID=\"4\" PartID=\"8\"/>"
        "</Geometry></State></Geometry>");
    ASSERT_TRUE(plain.ReadBlock()) << TakeError(plain).message;
    // The outer block reports not loaded and holds no states; the data lives in its delegate.
    EXPECT_FALSE(plain.IsDataLoaded());
    EXPECT_EQ(plain.GetNumStates(), 0);
    VTFxGeometryBlock_VTFx3* perState = plain.GetVTFx3Delegate();
    ASSERT_NE(perState, nullptr);
    EXPECT_TRUE(perState->IsDataLoaded());
    EXPECT_EQ(perState->GetGeometryCountPerState(), 2);
    ASSERT_EQ(perState->GetNumStates(), 1);
    const VTFx3GeometryState& state = *perState->GetState(0);
    EXPECT_EQ(state.ID, 3);
    ASSERT_EQ(state.Geometries.GetNumItems(), 2);
    // Slot 0 holds the parts of the second Index 0 element (9, then 8) and slot 1 stays empty, so
    // a later element with the same index replaces an earlier one.
    EXPECT_EQ(Ints(state.Geometries[0]->PartIDs), (std::vector<int>{9, 8}));
    EXPECT_EQ(Ints(state.Geometries[0]->BlockTypes), (std::vector<int>{VTFX_INDEXED_FACE_SET, VTFX_ELEMENTS}));
    EXPECT_EQ(state.Geometries[1]->PartIDs.GetNumItems(), 0);

    // Count "0" is the per-state form, and every inner Geometry is out of range.
    folder.Put("Database001\\Geometry\\Geometry0001.xml",
               "<Geometry ID=\"1\" GeometryCountPerState=\"0\"><State><Geometry Index=\"0\"/></State></Geometry>");
    EXPECT_FALSE(plain.ReadBlock());
    const Outcome outcome = TakeError(plain);
    EXPECT_EQ(outcome.code, 1251);
    // With a count of 0, Index 0 is out of range, refused with 1251 and an empty message.
    EXPECT_EQ(outcome.message, "");
    ASSERT_NE(plain.GetVTFx3Delegate(), nullptr);
    EXPECT_FALSE(plain.GetVTFx3Delegate()->IsDataLoaded());
    plain.FreeBlock();
    // FreeBlock drops the delegate as well as the data.
    EXPECT_EQ(plain.GetVTFx3Delegate(), nullptr);
}

TEST(VTFxBlockData, GeometryInfoFillsTheNamedIndex) {
    using namespace vtfxblockdatatest;
    FolderInMemory folder;
    VTFxGeometryInfoBlock_VTFx3 info(&folder.database, 1);
    info.SetFileName("GeometryInfo\\GeometryInfo0001.xml");
    folder.Put("Database001\\GeometryInfo\\GeometryInfo0001.xml",
               "<GeometryInfo ID=\"1\" GeometryCountPerState=\"2\"><Geometry Index=\"2\"/></GeometryInfo>");
    EXPECT_FALSE(info.ReadBlock());
    Outcome outcome = TakeError(info);
    EXPECT_EQ(outcome.code, 1256);
    EXPECT_EQ(outcome.message, "GeometryInfo::Geometry::Index invalid");
    folder.Put("Database001\\GeometryInfo\\GeometryInfo0001.xml",
               "<GeometryInfo ID=\"1\" GeometryCountPerState=\"2\"><Geometry Index=\"1\">"
               "<Part PartID=\"4\" PartName=\"A\"/><Part PartID=\"6\" PartName=\"B\"/></Geometry></GeometryInfo>");
    ASSERT_TRUE(info.ReadBlock()) << TakeError(info).message;
    ASSERT_EQ(info.GetNumGeometryInfos(), 2);
    // Both slots exist; the one no Geometry names stays empty.
    EXPECT_EQ(info.GetGeometryInfo(0)->PartIDs.GetNumItems(), 0);
    EXPECT_EQ(Ints(info.GetGeometryInfo(1)->PartIDs), (std::vector<int>{4, 6}));
    ASSERT_EQ(info.GetGeometryInfo(1)->PartNames.GetNumItems(), 2);
    EXPECT_EQ(std::string(info.GetGeometryInfo(1)->PartNames[1].GetStr()), "B");
}

// ---------------------------------------------------------------------------
// Results

TEST(VTFxBlockData, ResultValuesDimensions) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(true);
    VTFxResultValuesBlock tensors(&archive.writer, 7);
    tensors.SetNumDimensions(6);
    // Two items of six dimensions: SetScalarValue then fills twelve floats in order.
    ASSERT_TRUE(tensors.Allocate(2, false, true));
    // Each value is i + 0.5, so value 11 is 11.5, given with ID -1.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(tensors.SetScalarValue(i, static_cast<float>(i) + 0.5f, -1));
    ASSERT_TRUE(tensors.WriteBlock()) << ArchiveOnDisk::Message(tensors);
    VTFxResultValuesBlock two(&archive.writer, 8);
    two.SetNumDimensions(2);
    // Two dimensions and no values: the descriptor says NumItems 0, no data entry is written, and
    // reading it back is refused with 1251.
    ASSERT_TRUE(two.WriteBlock()) << ArchiveOnDisk::Message(two);
    VTFxResultValuesBlock scalars(&archive.writer, 9);
    // FLT_MAX is written as UNDEF in the text entry.
    ASSERT_TRUE(scalars.SetResults(FloatArray({1.5f, FLT_MAX}), nullptr));
    ASSERT_TRUE(scalars.WriteBlock()) << ArchiveOnDisk::Message(scalars);
    VTFxDatabase& read = archive.Reopen();

    EXPECT_EQ(Attribute(archive.Entry("Database001/ResultValues/ResultValues0007.xml"), "File", "NumItems"), "2");
    // One line per six-value item: two lines.
    EXPECT_EQ(CountOf(archive.Entry("Database001/ResultValues/ResultValues0007.txt"), "\n"), 2);
    const std::string twoXml = archive.Entry("Database001/ResultValues/ResultValues0008.xml");
    EXPECT_EQ(Attribute(twoXml, "File", "NumItems"), "0");
    EXPECT_LT(archive.readAccess.FindFile("Database001\\ResultValues\\ResultValues0008.txt"), 0);
    EXPECT_EQ(archive.Entry("Database001/ResultValues/ResultValues0009.txt"), "1.5\nUNDEF\n");

    VTFxResultValuesBlock* back = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 7);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetValues().GetNumItems(), 12);
    EXPECT_FLOAT_EQ(back->GetValues()[11], 11.5f);
    VTFxResultValuesBlock* bad = dynamic_cast<VTFxResultValuesBlock*>(read.GetBlock(VTFX_RESULT_VALUES, 8));
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->ReadBlock());
    const Outcome outcome = TakeError(*bad);
    EXPECT_EQ(outcome.code, 1251);
    EXPECT_EQ(outcome.message, "Illegal number of dimensions for result values");
    VTFxResultValuesBlock* undefined = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 9);
    ASSERT_NE(undefined, nullptr);
    EXPECT_EQ(Floats(undefined->GetValues()), (std::vector<float>{1.5f, FLT_MAX}));

    FolderInMemory folder;
    folder.Put("Database001\\ResultValues\\ResultValues0001.xml",
               "<ResultValues ID=\"1\"><File Filename=\"v.dat\" NumItems=\"3\"/></ResultValues>");
    // Twelve zero bytes: three floats.
    folder.Put("Database001\\v.dat", std::string(12, '\0'));
    VTFxResultValuesBlock plain(&folder.database, 1);
    plain.SetFileName("ResultValues\\ResultValues0001.xml");
    ASSERT_TRUE(plain.ReadBlock()) << TakeError(plain).message;
    // Without a Dimension attribute the block reads as one-dimensional.
    EXPECT_EQ(plain.GetNumDimensions(), 1);
    EXPECT_EQ(plain.GetValues().GetNumItems(), 3);
}

TEST(VTFxBlockData, ResultsDescriptionAndStates) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(false);
    VTFxResultBlock results(&archive.writer, 2);
    results.SetName("Stress");
    results.SetResultType(1);
    // Type 1 is written as "Vector", and the unset base type as "Unknown", read back as 0.
    results.SetResultMapping(2);
    for (const std::vector<int>& ids : {std::vector<int>{4, 5}, std::vector<int>{}, std::vector<int>{6}}) {
        VTFxResultState* state = new VTFxResultState;
        // States are numbered 1, 2, 3 as they are added.
        state->ID = results.GetNumStates() + 1;
        state->ResultValues = IntArray(ids);
        ASSERT_TRUE(results.AddState(state));
    }
    ASSERT_TRUE(results.WriteBlock()) << ArchiveOnDisk::Message(results);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/Results/Results0002.xml");
    EXPECT_EQ(Attribute(xml, "Results", "BaseResultType"), "Unknown");
    EXPECT_EQ(Attribute(xml, "Results", "ResultType"), "Vector");
    // Three states but two ResultValues elements: the state with no IDs writes none, yet reads
    // back as an empty state.
    EXPECT_EQ(CountOf(xml, "<ResultValues"), 2);
    ExpectWellFormed(archive, "Database001/Results/Results0002.xml");
    VTFxResultBlock* back = archive.Read<VTFxResultBlock>(VTFX_RESULTS, 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBaseResultType(), 0);
    EXPECT_EQ(back->GetResultType(), 1);
    EXPECT_EQ(back->GetResultMapping(), 2);
    ASSERT_EQ(back->GetNumStates(), 3);
    EXPECT_EQ(Ints(back->GetState(0)->ResultValues), (std::vector<int>{4, 5}));
    EXPECT_EQ(back->GetState(1)->ResultValues.GetNumItems(), 0);
    EXPECT_EQ(Ints(back->GetState(2)->ResultValues), (std::vector<int>{6}));

    // The metadata of a missing entry: false once, then true without reading.
    FolderInMemory folder;
    VTFxResultBlock missing(&folder.database, 1);
    missing.SetFileName("Results\\Results0001.xml");
    EXPECT_FALSE(missing.ReadMetaData());
    // The error from the first call is cleared so HasError reflects only the second.
    missing.ClearError();
    EXPECT_TRUE(missing.ReadMetaData());
    EXPECT_FALSE(missing.HasError());
}

TEST(VTFxBlockData, TransformationMatrixStaysLoaded) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(false);
    VTFxTransformationResultValuesBlock values(&archive.writer, 3);
    VTMatrix4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = 0.125f * static_cast<float>(i) - 1.0f + 0.0000004f * static_cast<float>(i);
    values.SetMatrix(matrix);
    values.SetMapToBlockID(1);
    values.SetMapToBlockType(VTFX_ELEMENTS);
    ASSERT_TRUE(values.WriteBlock()) << ArchiveOnDisk::Message(values);
    VTFxTransformationResultsBlock results(&archive.writer, 1);
    results.SetName("Motion");
    VTFxResultState* state = new VTFxResultState;
    // A state with no ID set, pointing at values block 3.
    state->ResultValues = IntArray({3});
    ASSERT_TRUE(results.AddState(state));
    ASSERT_TRUE(results.WriteBlock()) << ArchiveOnDisk::Message(results);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/TransformationResultValues/TransformationResultValues0003.xml");
    for (int row = 1; row <= 4; ++row) {
        const float* m = matrix.m;
        char expected[128];
        // Row r holds m[r-1], m[r+3], m[r+7], m[r+11]: row 1 is m[0], m[4], m[8], m[12], a stride
        // of four.
        std::snprintf(expected, sizeof expected, "<Row%d>%f %f %f %f</Row%d>", row, m[row - 1], m[row + 3], m[row + 7],
                      m[row + 11], row);
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    }
    VTFxTransformationResultValuesBlock* back =
        archive.Read<VTFxTransformationResultValuesBlock>(VTFX_TRANSFORMATION_RESULT_VALUES, 3);
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back->GetMatrix().m[i], matrix.m[i], 5e-7) << i;
    EXPECT_EQ(back->GetMapToBlockType(), VTFX_ELEMENTS);
    back->FreeBlock();
    // The matrix stays loaded after FreeBlock.
    EXPECT_TRUE(back->IsDataLoaded());
    VTFxTransformationResultsBlock* motion =
        archive.Read<VTFxTransformationResultsBlock>(VTFX_TRANSFORMATION_RESULTS, 1);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(std::string(motion->GetName().GetStr()), "Motion");
    ASSERT_EQ(motion->GetNumStates(), 1);
    EXPECT_EQ(Ints(motion->GetState(0)->ResultValues), (std::vector<int>{3}));
}

TEST(VTFxBlockData, PositionResultValuesCheckTheirCountsBeforeWriting) {
    using namespace vtfxblockdatatest;
    ArchiveOnDisk archive(false);
    VTFxPositionResultValuesBlock positions(&archive.writer, 1);
    positions.SetMapToBlockID(2);
    ASSERT_TRUE(positions.Allocate(4));
    for (int i = 0; i < 4; ++i) {
        // Positions (i, 0, 0), scalars 10 * i and element index i for i from 0 to 3.
        ASSERT_TRUE(positions.SetPosition(i, VTVector(static_cast<float>(i), 0, 0), i));
        ASSERT_TRUE(positions.SetScalar(i, 10.0f * static_cast<float>(i), i));
    }
    VTFxPositionResultValuesBlock mismatched(&archive.writer, 2);
    mismatched.SetMapToBlockID(2);
    ASSERT_TRUE(mismatched.Allocate(4));
    // Three element indices for four scalars.
    const_cast<VTIntArray&>(mismatched.GetElementIndices()).Truncate(3);
    EXPECT_FALSE(mismatched.WriteBlock());
    Outcome outcome = TakeError(mismatched);
    EXPECT_EQ(outcome.code, 1001);
    EXPECT_EQ(outcome.message, "Num IDs differs from num. results");
    // The refused block left neither its descriptor nor its data entries in the archive.
    EXPECT_LT(archive.writeAccess.FindFile("Database001\\PositionResultValues\\PositionResultValues0002.xml"), 0);
    EXPECT_LT(archive.writeAccess.FindFile("Database001\\PositionResultValues\\PositionResultValues0002-Positions.dat"),
              0);
    ASSERT_TRUE(positions.WriteBlock()) << ArchiveOnDisk::Message(positions);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/PositionResultValues/PositionResultValues0001.xml");
    for (const char* child : {"<Positions", "<ElementIndices", "<ScalarResult"}) {
        EXPECT_NE(xml.find(child), std::string::npos) << child;
    }
    VTFxPositionResultValuesBlock* back = archive.Read<VTFxPositionResultValuesBlock>(VTFX_POSITION_RESULT_VALUES, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Floats(back->GetScalarResult()), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ(Ints(back->GetElementIndices()), (std::vector<int>{0, 1, 2, 3}));

    // Without Dimension the vector children are wanted.
    FolderInMemory folder;
    // No Dimension attribute, so vector children are wanted; with only a scalar child the read
    // fails with 1252.
    folder.Put("Database001\\PositionResultValues\\PositionResultValues0001.xml",
               "<PositionResultValues ID=\"1\"><ElementIndices Filename=\"e.dat\" NumItems=\"1\"/>"
               "<Positions Filename=\"p.dat\" NumItems=\"1\"/><ScalarResult Filename=\"s.dat\" NumItems=\"1\"/>"
               "</PositionResultValues>");
    folder.PutInts("Database001\\e.dat", {0});
    folder.PutInts("Database001\\p.dat", {0, 0, 0});
    folder.PutInts("Database001\\s.dat", {0});
    VTFxPositionResultValuesBlock vectors(&folder.database, 1);
    vectors.SetFileName("PositionResultValues\\PositionResultValues0001.xml");
    EXPECT_FALSE(vectors.ReadBlock());
    outcome = TakeError(vectors);
    EXPECT_EQ(outcome.code, 1252);
    EXPECT_EQ(outcome.message, "No vector values specified for position result values");
}

// ---------------------------------------------------------------------------
// Round trip in every form

TEST(VTFxBlockData, RoundTripInBothEntryFormsStoredAndDeflated) {
    using namespace vtfxblockdatatest;
    // FLT_MAX stands for an undefined value, written as UNDEF in text form.
    const float undefined = FLT_MAX;
    for (const bool text : {false, true}) {
        // Level 0 stores entries and level 6 deflates them, as the trace labels say.
        for (const int level : {0, 6}) {
            SCOPED_TRACE(std::string(text ? "text" : "binary") + (level == 0 ? " stored" : " deflated"));
            ArchiveOnDisk archive(text, level);
            VTFxNodeBlock nodes(&archive.writer, 1);
            // Coordinates that are small, negative, large and fractional.
            const float xyz[] = {0.1f, -2.5e-3f, 7.0f, 1e6f, 3.25f, -0.0625f};
            const int nodeIDs[] = {101, 102};
            ASSERT_TRUE(nodes.SetNodes(xyz, 2, nodeIDs));
            ASSERT_TRUE(nodes.WriteBlock()) << ArchiveOnDisk::Message(nodes);
            VTFxElementBlock elements(&archive.writer, 1);
            // A triangle with ID 11 and two beams with IDs 12 and 13.
            ASSERT_TRUE(elements.AddElementGroup(Group(VT_ELEMENT_TRIANGLE, {0, 1, 0}, 1, {11})));
            ASSERT_TRUE(elements.AddElementGroup(Group(VT_ELEMENT_BEAM, {1, 0, 0, 1}, 2, {12, 13})));
            ASSERT_TRUE(elements.WriteBlock()) << ArchiveOnDisk::Message(elements);
            const std::vector<float> scalars = {1.0f / 3.0f, undefined, -42.5f};
            VTFxResultValuesBlock one(&archive.writer, 1);
            ASSERT_TRUE(one.SetResults(FloatArray(scalars), nullptr));
            ASSERT_TRUE(one.WriteBlock()) << ArchiveOnDisk::Message(one);
            VTFxResultValuesBlock three(&archive.writer, 2);
            three.SetNumDimensions(3);
            VTVectorArray vectors;
            vectors.Set(vectors.GetNumItems(), VTVector(1, 2, 3));
            // A vector with every component undefined.
            vectors.Set(vectors.GetNumItems(), VTVector(undefined, undefined, undefined));
            const VTIntArray vectorIDs = IntArray({5, 6});
            ASSERT_TRUE(three.SetResults(vectors, &vectorIDs));
            ASSERT_TRUE(three.WriteBlock()) << ArchiveOnDisk::Message(three);
            VTFxResultValuesBlock six(&archive.writer, 3);
            six.SetNumDimensions(6);
            // An item with an undefined value is undefined as a whole.
            ASSERT_TRUE(six.Allocate(2, false, true));
            // Item 0 holds 0 to 1.25 by 0.25; every value of item 1 is undefined.
            for (int i = 0; i < 12; ++i) ASSERT_TRUE(six.SetScalarValue(i, i >= 6 ? undefined : 0.25f * i, -1));
            ASSERT_TRUE(six.WriteBlock()) << ArchiveOnDisk::Message(six);
            archive.Reopen();
            ExpectArchiveTests(archive);

            VTFxNodeBlock* nodesBack = archive.Read<VTFxNodeBlock>(VTFX_NODES, 1);
            ASSERT_NE(nodesBack, nullptr);
            ASSERT_EQ(nodesBack->GetNodes().GetNumItems(), 2);
            // Text entries may round, so they get a relative tolerance of 1e-5 (at least 1e-5
            // absolute); binary entries must match exactly.
            const float tolerance = text ? 1e-5f : 0.0f;
            for (int i = 0; i < 6; ++i) {
                // Steps from the first node's x through all six floats of the two nodes.
                EXPECT_NEAR((&nodesBack->GetNodes()[0].x)[i], xyz[i], tolerance * std::max(1.0f, std::abs(xyz[i])));
            }
            EXPECT_EQ(Ints(*nodesBack->GetNodeIDs()), (std::vector<int>{101, 102}));
            VTFxElementBlock* elementsBack = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
            ASSERT_NE(elementsBack, nullptr);
            ASSERT_EQ(elementsBack->GetNumElementGroups(), 2);
            EXPECT_EQ(elementsBack->GetElementGroup(1)->Type, VT_ELEMENT_BEAM);
            EXPECT_EQ(Ints(elementsBack->GetElementGroup(1)->Connectivity), (std::vector<int>{1, 0, 0, 1}));
            EXPECT_EQ(Ints(elementsBack->GetElementGroup(1)->ElementIDs), (std::vector<int>{12, 13}));
            VTFxResultValuesBlock* oneBack = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 1);
            ASSERT_NE(oneBack, nullptr);
            ASSERT_EQ(oneBack->GetValues().GetNumItems(), 3);
            EXPECT_NEAR(oneBack->GetValues()[0], scalars[0], text ? 1e-6 : 0.0);
            EXPECT_EQ(oneBack->GetValues()[1], undefined);
            EXPECT_EQ(oneBack->GetValues()[2], -42.5f);
            VTFxResultValuesBlock* threeBack = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 2);
            ASSERT_NE(threeBack, nullptr);
            ASSERT_EQ(threeBack->GetVectors().GetNumItems(), 2);
            EXPECT_EQ(threeBack->GetVectors()[0].z, 3.0f);
            EXPECT_EQ(threeBack->GetVectors()[1].x, undefined);
            ASSERT_NE(threeBack->GetResultIDIndex(), nullptr);
            // ID 6 is found at position 1.
            EXPECT_EQ(threeBack->GetResultIDIndex()->Find(6), 1);
            VTFxResultValuesBlock* sixBack = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 3);
            ASSERT_NE(sixBack, nullptr);
            // The second item reads back undefined in all six values.
            EXPECT_EQ(Floats(sixBack->GetValues()),
                      (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, undefined, undefined, undefined,
                                          undefined, undefined, undefined}));
        }
    }
}
