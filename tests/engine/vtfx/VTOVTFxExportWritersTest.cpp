// The VTFx exporter's block writers: values picked through index lists,
// normalised, displacements, visibility and element results, and the element
// groups of drawn surfaces. Each writes into an archive on disk that is then
// parsed and read back.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxXml.h"

namespace vtfxexportwriterstest {

// One database folder written by an exporter and parsed back.
class ExportArchive {
public:
    // Members are built in declaration order, so `dir` exists before `path` is taken from it, and
    // `writeAccess` exists before `writer` is bound to it. The archive is opened for creation, the
    // main VTF.xml document is written, and the database and its table of contents are created,
    // all before any test writes a block. Passing `text` true makes the writer store blocks as
    // ASCII, which lets a test read an entry back as plain text.
    explicit ExportArchive(bool text = false) : path(dir.File("export.vtfx")), writer(&writeAccess) {
        EXPECT_TRUE(writeAccess.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        VTFxXmlDocument main(true);
        EXPECT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
        EXPECT_TRUE(writeAccess.WriteXmlFile("VTF.xml", &main, false));
        EXPECT_TRUE(writer.Create("Model", 1, "src"));
        EXPECT_TRUE(writer.CreateTOC());
        writer.SetWriteASCII(text);
    }
    // This must be called once, after every block has been written and before `Read`. It writes
    // the table of contents and closes the writing side, which completes the archive on disk. It
    // then reopens the same path read-only and parses the database document through the separate
    // reader.
    VTFxDatabase& Reopen() {
        EXPECT_TRUE(writer.WriteTOC());
        EXPECT_TRUE(writeAccess.Close());
        EXPECT_TRUE(readAccess.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(reader.Parse("Database001\\Database.xml", nullptr));
        return reader;
    }
    template <class Block>
    Block* Read(int type, int id) {
        Block* block = dynamic_cast<Block*>(reader.GetBlock(type, id));
        EXPECT_NE(block, nullptr) << type << " " << id;
        if (block) {
            EXPECT_TRUE(block->ReadBlock());
        }
        return block;
    }
    std::string Entry(const std::string& zipName) {
        // The raw bytes of one zip entry are printed by the external `unzip -p`. Callers check
        // `HaveTool("unzip")` first, and the entry name is single-quoted for the shell.
        return vtfxtest::RunCommand("unzip -p " + path + " '" + zipName + "'").output;
    }

    // Declaration order matters because the constructor's initialisers depend on it. `path` reads
    // `dir`, `writer` points at `writeAccess`, and `reader` points at `readAccess`.
    vorntest::TempDir dir;
    std::string path;
    VTFxAccess writeAccess;
    VTFxDatabase writer;
    VTFxAccess readAccess;
    // It is bound to `readAccess`, which stays closed until `Reopen` opens it. Nothing can be
    // parsed before that call.
    VTFxDatabase reader{&readAccess};
};

// The holder's current error is copied out and its text returned, so tests can search the text for
// expected phrases.
std::string Message(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return error.GetText(false, -1).GetStr();
}

// This gives the numeric code of the same error, which the failure tests compare with 1007.
int Code(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return error.GetCode();
}

VTIntArray Ints(const std::vector<int>& values) {
    VTIntArray a;
    for (int v : values) a.Add(v);
    return a;
}

std::vector<float> Floats(const VTFloatArray& a) {
    return std::vector<float>(a.GetData(), a.GetData() + a.GetNumItems());
}

std::vector<int> IntsOf(const VTIntArray& a) {
    // An empty array gives an empty vector without its data pointer being read.
    return a.GetNumItems() ? std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()) : std::vector<int>();
}

// The returned result carries one reference from `AddRef`, so every caller must `Release` it.
// Value i goes to index i under the given mapping.
VTDataPartScalarResult* Scalars(int mapping, const std::vector<float>& values) {
    auto* r = new VTDataPartScalarResult();
    VTRefCountClass::AddRef(r);
    r->SetMapping(mapping);
    r->SetNumResults(static_cast<int>(values.size()), false);
    for (size_t i = 0; i < values.size(); ++i) r->SetValue(static_cast<int>(i), values[i]);
    return r;
}

// This is the largest finite float, which the blocks hold for undefined entries when read back.
const float kUndefined = 3.4028235e38f;

}  // namespace vtfxexportwriterstest

using namespace vtfxexportwriterstest;

// ---------------------------------------------------------------------------
// Scalars, vectors, displacements, visibility

TEST(VTFxExportWriters, ScalarsPickedThroughAListOutsideTheValuesAreUndefined) {
    ExportArchive archive;
    VTFxExport exporter;
    VTDataPartScalarResult* result = Scalars(1, {10, 20, 30});
    const VTIntArray list = Ints({2, 0, 7, -1});
    // Each list entry picks an index into the three values. 2 gives 30 and 0 gives 10. 7 lies past
    // the end and -1 lies before the start, so both come back undefined. Block 4 is written to map
    // to block 9.
    ASSERT_TRUE(exporter.Write1DResults(&archive.writer, *result, 4, 9, VTFloatRange(0, 1), &list, 99))
        << Message(exporter);
    VTRefCountClass::Release(result);
    archive.Reopen();
    auto* block = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetMapToBlockID(), 9);
    EXPECT_EQ(Floats(block->GetValues()), (std::vector<float>{30, 10, kUndefined, kUndefined}));
}

TEST(VTFxExportWriters, NormalisedScalarsFollowTheLegendAndAZeroWidthRangeIsUndefined) {
    // With range 10..30, 20 maps to (20-10)/(30-10) = 0.5. An undefined input stays undefined. In
    // the second case min equals max, and every value, even the one equal to 5's neighbours, is
    // expected undefined rather than a division by zero.
    const struct {
        float min, max;
        std::vector<float> expected;
    } cases[] = {
        {10, 30, {0.0f, 0.5f, 1.0f, kUndefined}},
        {5, 5, {kUndefined, kUndefined, kUndefined, kUndefined}},
    };
    for (const auto& c : cases) {
        // A text archive is needed so that the zero-width case can inspect ResultValues0001.txt
        // through `Entry`.
        ExportArchive archive(true);
        VTFxExport exporter;
        exporter.GetSettings().m_bNormalizeResults = true;
        VTDataPartScalarResult* result = Scalars(1, {10, 20, 30, kUndefined});
        ASSERT_TRUE(exporter.Write1DResults(&archive.writer, *result, 1, 1, VTFloatRange(c.min, c.max), nullptr, 99));
        VTRefCountClass::Release(result);
        archive.Reopen();
        auto* block = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Floats(block->GetValues()), c.expected) << c.min << " " << c.max;
        // The file must begin with "UNDEF" and contain no digit anywhere, so each of the four
        // values is written as the UNDEF word.
        if (c.min == c.max && vtfxtest::HaveTool("unzip")) {
            const std::string text = archive.Entry("Database001/ResultValues/ResultValues0001.txt");
            EXPECT_EQ(text.find("UNDEF"), 0u) << text;
            EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << text;
        }
    }
}

// Each writer below gets its own exporter, so one error cannot carry into the next check. The
// archive is never reopened, because only the return values and errors are tested.
TEST(VTFxExportWriters, ResultsWithoutValuesInTheMappingFailWithAMessage) {
    ExportArchive archive;
    VTFxExport exporter;
    VTDataPartScalarResult* scalars = Scalars(2, {1, 2});
    // Mapping-2 scalars written with 3 as the last argument are expected to fail with code 1007
    // and a message naming mapping 3.
    EXPECT_FALSE(exporter.Write1DResults(&archive.writer, *scalars, 1, 1, VTFloatRange(0, 1), nullptr, 3));
    EXPECT_EQ(Code(exporter), 1007);
    EXPECT_NE(Message(exporter).find("mapping 3"), std::string::npos) << Message(exporter);
    VTRefCountClass::Release(scalars);

    VTFxExport vectorExporter;
    auto* vectors = new VTDataPartVectorResult();
    VTRefCountClass::AddRef(vectors);
    vectors->SetMapping(2);
    // A vector result that holds no vectors at all is expected to fail with 1007 and some
    // non-empty message.
    EXPECT_FALSE(vectorExporter.Write3DResults(&archive.writer, *vectors, 2, 1, 1.0f, nullptr, 1));
    EXPECT_EQ(Code(vectorExporter), 1007);
    EXPECT_FALSE(Message(vectorExporter).empty());
    VTRefCountClass::Release(vectors);

    VTFxExport displacementExporter;
    auto* displacements = new VTDataPartDisplacements();
    VTRefCountClass::AddRef(displacements);
    // Displacements with no nodes set fail with 1007 and a "no nodes" message.
    EXPECT_FALSE(displacementExporter.WriteDisplacementResults(&archive.writer, *displacements, 3, 1, nullptr, nullptr));
    EXPECT_EQ(Code(displacementExporter), 1007);
    EXPECT_NE(Message(displacementExporter).find("no nodes"), std::string::npos) << Message(displacementExporter);
    VTRefCountClass::Release(displacements);
}

TEST(VTFxExportWriters, VectorsPickedAndNormalisedByTheLargestLength) {
    ExportArchive archive;
    VTFxExport exporter;
    exporter.GetSettings().m_bNormalizeResults = true;
    auto* vectors = new VTDataPartVectorResult();
    VTRefCountClass::AddRef(vectors);
    vectors->SetMapping(1);
    vectors->SetNumVectors(2, false);
    vectors->SetVector(0, VTVector(2, 0, 0));
    vectors->SetVector(1, VTVector(0, 4, 0));
    const VTIntArray list = Ints({1, 5});
    // List entry 1 picks (0,4,0), which is divided by the given largest length 4 to give (0,1,0).
    // Entry 5 lies past the two vectors, so it is undefined.
    ASSERT_TRUE(exporter.Write3DResults(&archive.writer, *vectors, 1, 3, 4.0f, &list, 99)) << Message(exporter);
    VTRefCountClass::Release(vectors);
    archive.Reopen();
    auto* block = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetVectors().GetNumItems(), 2);
    EXPECT_EQ(block->GetVectors()[0], VTVector(0, 1, 0));
    EXPECT_TRUE(block->GetVectors()[1].IsUndefined());
}

TEST(VTFxExportWriters, DisplacementsOfAScaledShapeAreWrittenAtFactorOneUnlessScaledOnesAreAsked) {
    // The same shape is written once at factor one and once with scaled displacements asked for.
    for (bool scaled : {false, true}) {
        ExportArchive archive;
        VTFxExport exporter;
        exporter.GetSettings().m_bWriteScaledDisplacements = scaled;
        VTNodes* undeformed = new VTNodes();
        VTRefCountClass::AddRef(undeformed);
        undeformed->AddNode(VTVector(0, 0, 0));
        undeformed->AddNode(VTVector(1, 0, 0));
        auto* displacements = new VTDataPartDisplacements();
        VTRefCountClass::AddRef(displacements);
        VTNodes* moved = new VTNodes();
        moved->AddNode(VTVector(0, 1, 0));
        moved->AddNode(VTVector(0, 0, 2));
        displacements->SetNodes(moved);
        // Applying factor 3 against the undeformed nodes changes what `GetNodes` returns
        // afterwards.
        ASSERT_TRUE(displacements->SetScaleFactor(3.0f, undeformed, nullptr));
        // The first node is captured after scaling and before `displacements` is released. The
        // scaled case expects exactly this value.
        const VTVector first = (*displacements->GetNodes()->GetCoordinates())[0];
        // Output entry 1 picks node 0 and entry 2 picks node 4, which lies past the two nodes and
        // is read back undefined.
        const VTIntArray list = Ints({1, 0, 4});
        ASSERT_TRUE(exporter.WriteDisplacementResults(&archive.writer, *displacements, 1, 2, undeformed, &list))
            << Message(exporter);
        VTRefCountClass::Release(displacements);
        VTRefCountClass::Release(undeformed);
        archive.Reopen();
        auto* block = archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 1);
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->GetVectors().GetNumItems(), 3);
        // Unscaled output must be the displacement (0,1,0) as given, not the value after the
        // factor 3.
        EXPECT_EQ(block->GetVectors()[1], scaled ? first : VTVector(0, 1, 0)) << scaled;
        EXPECT_TRUE(block->GetVectors()[2].IsUndefined());
    }
}

// Only a stored 1 counts as visible. Through list {2,0,1,3}, index 2 holds 2 and gives 0, index 0
// gives 1, and index 1 gives 0. Index 3 lies outside the three entries and is undefined. Without a
// list, 1,0,2 becomes 1,0,0.
TEST(VTFxExportWriters, VisibilityIsOneForVisibleElementsAndListsOutsideAreUndefined) {
    ExportArchive archive;
    VTFxExport exporter;
    auto* visibility = new VTDataPartVisibilityResult();
    VTRefCountClass::AddRef(visibility);
    visibility->GetVisibilityArray()->Add(1);
    visibility->GetVisibilityArray()->Add(0);
    visibility->GetVisibilityArray()->Add(2);
    const VTIntArray list = Ints({2, 0, 1, 3});
    ASSERT_TRUE(exporter.WriteVisibilityResult(&archive.writer, *visibility, 1, 1, &list));
    ASSERT_TRUE(exporter.WriteVisibilityResult(&archive.writer, *visibility, 2, 1, nullptr));
    VTRefCountClass::Release(visibility);
    archive.Reopen();
    EXPECT_EQ(Floats(archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 1)->GetValues()),
              (std::vector<float>{0, 1, 0, kUndefined}));
    EXPECT_EQ(Floats(archive.Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, 2)->GetValues()),
              (std::vector<float>{1, 0, 0}));
}

// ---------------------------------------------------------------------------
// Element results

namespace vtfxexportwriterstest {

// A part of `elements` two-node beams with a 1D element result of one
// record per entry of `records` (natural coordinates as given).
struct ElementResultPart {
    // For N elements there are N+1 nodes along x. Element e joins nodes e and e+1, and its nodes
    // start at 2e in the table. All elements share type 0. Record r holds two values, 10+r at 0.5
    // and 20+r at 0.25. The record count is taken from `records`, not from `elements`, so tests
    // can build a mismatch.
    explicit ElementResultPart(int elements, const std::vector<bool>& records) : part(0) {
        fem = new VTDataFEMPart();
        VTRefCountClass::AddRef(fem);
        VTNodes* nodes = new VTNodes();
        for (int i = 0; i <= elements; ++i) nodes->AddNode(VTVector(static_cast<float>(i), 0, 0));
        fem->SetNodes(nodes);
        auto* table = new VTDataFEMElements();
        table->Allocate(elements, 2 * elements, false, false, false, 0, true);
        table->SetElementType(0);
        for (int e = 0; e < elements; ++e) {
            const int n[2] = {e, e + 1};
            table->SetElementNodeStart(e, 2 * e);
            table->SetElementNodes(e, n);
        }
        fem->SetElements(table);
        part.SetDataPart(fem);
        data = new VTDataPartElementResult();
        data->SetNumElements1D(static_cast<int>(records.size()));
        for (size_t r = 0; r < records.size(); ++r) {
            auto* record = new VTDataElementResult1D();
            record->SetNaturalCoordinates(records[r]);
            record->AddValue(VTVector(0.5f, 0, 0), 10.0f + r);
            record->AddValue(VTVector(0.25f, 0, 0), 20.0f + r);
            data->SetElementResult1D(static_cast<int>(r), record);
        }
        result = new VTPartElementResult();
        VTRefCountClass::AddRef(result);
        result->SetDataResult(data);
    }
    // The result's reference is dropped first. The FEM data is then detached from `part` before
    // the constructor's single reference to it is released.
    ~ElementResultPart() {
        VTRefCountClass::Release(result);
        part.SetDataPart(nullptr);
        VTRefCountClass::Release(fem);
    }
    VTPart part;
    // `fem` and `result` each hold the one reference taken in the constructor. `data` gets no
    // reference of its own and is handed to `result`.
    VTDataFEMPart* fem = nullptr;
    VTDataPartElementResult* data = nullptr;
    VTPartElementResult* result = nullptr;
};

}  // namespace vtfxexportwriterstest

TEST(VTFxExportWriters, ElementResultsFollowTheRecordsPositionFlags) {
    for (bool natural : {false, true}) {
        ExportArchive archive;
        VTFxExport exporter;
        // Both records carry the same flag, so the block has one position kind.
        ElementResultPart source(2, {natural, natural});
        ASSERT_TRUE(exporter.WriteElementResults(&archive.writer, *source.result, 5, 3, source.part))
            << Message(exporter);
        archive.Reopen();
        auto* block = archive.Read<VTFxPositionResultValuesBlock>(VTFX_POSITION_RESULT_VALUES, 5);
        ASSERT_NE(block, nullptr);
        // Positions are global only when the records do not use natural coordinates. The results
        // are global in both cases.
        EXPECT_EQ(block->GetGlobalPositions(), !natural);
        EXPECT_TRUE(block->GetGlobalResults());
        EXPECT_EQ(block->GetMapToBlockID(), 3);
        // Each record adds two values, so the indices are 0,0,1,1 and the scalars are 10,20 for
        // record 0 and 11,21 for record 1.
        EXPECT_EQ(IntsOf(block->GetElementIndices()), (std::vector<int>{0, 0, 1, 1}));
        EXPECT_EQ(Floats(block->GetScalarResult()), (std::vector<float>{10, 20, 11, 21}));
    }
}

// Each case sits in its own scope, so its exporter and part are destroyed before the next case is
// built.
TEST(VTFxExportWriters, ElementResultsThatDoNotMatchThePartFail1007) {
    ExportArchive archive;
    {
        VTFxExport exporter;
        // Three elements against two records gives the element-count mismatch.
        ElementResultPart source(3, {false, false});
        EXPECT_FALSE(exporter.WriteElementResults(&archive.writer, *source.result, 1, 1, source.part));
        EXPECT_EQ(Code(exporter), 1007);
        EXPECT_NE(Message(exporter).find("Mismatch between number of elements in the part and in the element result."),
                  std::string::npos)
            << Message(exporter);
    }
    {
        VTFxExport exporter;
        // The counts match, but one record is natural and one is not, which fails with the "local
        // and global" message.
        ElementResultPart source(2, {false, true});
        EXPECT_FALSE(exporter.WriteElementResults(&archive.writer, *source.result, 2, 1, source.part));
        EXPECT_EQ(Code(exporter), 1007);
        EXPECT_NE(Message(exporter).find("local and global"), std::string::npos) << Message(exporter);
    }
}

// ---------------------------------------------------------------------------
// Nodes, elements and drawn surfaces

TEST(VTFxExportWriters, NodesThroughAMappingKeepOnlyTheUsedOnesInOrder) {
    ExportArchive archive;
    VTFxExport exporter;
    VTNodes* nodes = new VTNodes();
    VTRefCountClass::AddRef(nodes);
    for (int i = 0; i < 4; ++i) nodes->AddNode(VTVector(static_cast<float>(i), 0, 0));
    // Node i is written at output position mapping[i], and -1 drops it. Node 1 goes to position 0
    // and node 3 to position 1.
    const VTIntArray mapping = Ints({-1, 0, -1, 1});
    ASSERT_TRUE(exporter.WriteNodes(&archive.writer, nodes, 1, &mapping, nullptr));
    // With null nodes and no mapping, the call still succeeds and writes a node block with zero
    // nodes.
    ASSERT_TRUE(exporter.WriteNodes(&archive.writer, nullptr, 2, nullptr, nullptr));
    VTRefCountClass::Release(nodes);
    archive.Reopen();
    auto* used = archive.Read<VTFxNodeBlock>(VTFX_NODES, 1);
    ASSERT_EQ(used->GetNodes().GetNumItems(), 2);
    EXPECT_EQ(used->GetNodes()[0], VTVector(1, 0, 0));
    EXPECT_EQ(used->GetNodes()[1], VTVector(3, 0, 0));
    EXPECT_EQ(archive.Read<VTFxNodeBlock>(VTFX_NODES, 2)->GetNodes().GetNumItems(), 0);
}

TEST(VTFxExportWriters, MixedSurfacesGroupOtherSizesThenTrianglesThenQuads) {
    ExportArchive archive;
    VTFxExport exporter;
    VTPartIFS* ifs = new VTPartIFS();
    VTRefCountClass::AddRef(ifs);
    const int triangle[3] = {0, 1, 2};
    const int quad[4] = {0, 1, 2, 3};
    // a, ab, b, bc, c, ca
    const int six[6] = {10, 11, 12, 13, 14, 15};
    // Four polygons use 3+6+4+3 = 16 indices.
    ifs->GetIFS()->Allocate(4, 16, false, 0, false, false, false);
    ifs->GetIFS()->AddPolygon(triangle, 3, -1);
    ifs->GetIFS()->AddPolygon(six, 6, -1);
    ifs->GetIFS()->AddPolygon(quad, 4, -1);
    ifs->GetIFS()->AddPolygon(triangle, 3, -1);
    ifs->GetIFS()->ComputePolygonSizes();
    // The block is expected to name node block 7, the same id as the element block.
    ASSERT_TRUE(exporter.WriteIndexedFaceSet(&archive.writer, nullptr, *ifs, 7, nullptr, false)) << Message(exporter);
    VTRefCountClass::Release(ifs);
    archive.Reopen();
    auto* block = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 7);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNodeBlock(), 7);
    ASSERT_EQ(block->GetNumElementGroups(), 3);
    EXPECT_EQ(block->GetElementGroup(0)->Type, 3);  // Triangle_6
    // The six-node polygon, given as a,ab,b,bc,c,ca, is written corners first and then mid-edge
    // nodes: 10,12,14 followed by 11,13,15.
    EXPECT_EQ(IntsOf(block->GetElementGroup(0)->Connectivity), (std::vector<int>{10, 12, 14, 11, 13, 15}));
    EXPECT_EQ(block->GetElementGroup(1)->Type, 2);  // Triangle
    // The two triangles are collected into one group even though the six-node polygon lies between
    // them in the input.
    EXPECT_EQ(block->GetElementGroup(1)->NumElements, 2);
    EXPECT_EQ(IntsOf(block->GetElementGroup(1)->Connectivity), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(block->GetElementGroup(2)->Type, 4);  // Quad
    EXPECT_EQ(block->GetElementGroup(2)->NumElements, 1);
}

TEST(VTFxExportWriters, AnFEPartOfUnknownElementsGivesAnElementsBlockWithoutGroups) {
    ExportArchive archive;
    VTFxExport exporter;
    VTDataFEMPart* fem = new VTDataFEMPart();
    VTRefCountClass::AddRef(fem);
    auto* table = new VTDataFEMElements();
    table->Allocate(2, 2, false, false, false, 0, true);
    // Type 21 is expected to map to no block element type. The write still succeeds and gives an
    // element block with zero groups.
    table->SetElementType(21);
    fem->SetElements(table);
    ASSERT_TRUE(exporter.WriteElements(&archive.writer, *fem, 4)) << Message(exporter);
    VTRefCountClass::Release(fem);
    archive.Reopen();
    auto* block = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumElementGroups(), 0);
}
