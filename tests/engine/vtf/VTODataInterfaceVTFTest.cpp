// The VTF reader: opening, the state table, the metadata and the geometry of
// a state, over small hand-written files and files written through the block
// writers in the three forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFReaderTestFiles.h"
#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTOElementExpansion.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOParallel.h"

using namespace vtfblockfiles;
using namespace vtfreaderfiles;

namespace vtfreadertest {

// Block type numbers, which the fixture's Block lookup takes together with a block ID.
enum { NODES = 0, IFS = 5, ELEMENTS = 6, GEOMETRY = 7, CROSSSECTIONS = 27 };

// A hand-written text file: the header line and the blocks.
std::string Text(const std::string& blocks) { return "*VTF-1.00\n" + blocks; }

// n nodes on a line, one per text line.
std::string NodesText(int id, int n) {
    std::string text = "*NODES " + std::to_string(id) + "\n";
    // Node i sits at x = i. A reference counted from 1 in the text form therefore lands at x one
    // less: the face-set test's reference 10 has x = 9.
    for (int i = 0; i < n; ++i) text += std::to_string(i) + " 0 0\n";
    return text;
}

// Three nodes (block 1) and one triangle on them (element block 2).
std::string TriangleText() { return NodesText(1, 3) + "*ELEMENTS 2\n%NODES #1\n%TRIANGLES\n1 2 3\n"; }

// A geometry of one step listing the element blocks.
std::string GeometryText(const std::vector<std::pair<int, std::string>>& steps) {
    // The block ID is always 1. In "*DARIREGEOMETRY 1", the ID digit is character 16, which is why
    // one test replaces character 16 to get a geometry block 2.
    std::string text = "*DARIREGEOMETRY 1\n";
    // Each step gets its %STEP line followed by the caller's lines for it, such as
    // "%ELEMENTS\n2\n".
    for (const auto& step : steps) text += "%STEP " + std::to_string(step.first) + "\n" + step.second;
    return text;
}

std::string Error(VTDataVTFInterface& reader) {
    VTError error;
    reader.GetError(error);
    return error.GetText(false, -1).GetStr();
}

// The state IDs and names of the table.
std::vector<std::pair<int, std::string>> Table(const VTDataVTFInterface& reader) {
    std::vector<std::pair<int, std::string>> table;
    // GetStateEntry is read twice per row, once for the ID and once for the name.
    for (int i = 0; i < reader.GetNumStateEntries(); ++i)
        table.emplace_back(reader.GetStateEntry(i).stateID, reader.GetStateEntry(i).name.GetStr());
    return table;
}

// Node references written from `base` as the part's node indices.
std::vector<int> PartIndices(const std::vector<int>& references, int base) {
    // Subtracting base turns node IDs written from 1000 into 0-based indices. This matches a
    // part's connects only when the part uses every node of the block, so that its node order is
    // the block's.
    std::vector<int> indices;
    for (int r : references) indices.push_back(r - base);
    return indices;
}

// A null array gives an empty vector, so a missing array compares equal to {}.
std::vector<int> Ints(const VTIntArray* values) {
    std::vector<int> out;
    if (values)
        for (int i = 0; i < values->GetNumItems(); ++i) out.push_back((*values)[i]);
    return out;
}

// Geometry of the state, held for the test.
struct StateGeometry {
    // Each instance reads into its own new geometry and records whether GetGeometry succeeded. The
    // geometryID asked for is the ID the geometry then reports: a state read with 101 reports 101.
    explicit StateGeometry(ReaderFixture& f, int stateID, int geometryID = 1) {
        geometry = new VTDataFEMGeometry;
        VTRefCountClass::AddRef(geometry);
        VTFEMGeometrySpec wanted;
        wanted.stateID = stateID;
        wanted.geometryID = geometryID;
        ok = f.reader->GetGeometry(wanted, geometry, nullptr);
    }
    ~StateGeometry() { VTRefCountClass::Release(geometry); }
    VTDataFEMPart* Part(int i) const { return geometry->GetPart(i); }
    std::vector<int> PartIDs() const {
        std::vector<int> ids;
        // -99 stands for a null part, so that a missing part still shows in the compared list.
        for (int i = 0; i < geometry->GetNumParts(); ++i) ids.push_back(Part(i) ? Part(i)->GetID() : -99);
        return ids;
    }
    VTDataFEMGeometry* geometry;
    bool ok;
};

// A model of two triangles on nodes of a shared block: one face set and one
// element block, for the forms.
void WriteSmallModel(VTFParser& writer) {
    // Six nodes. The face set uses references 3, 4 and 5, counted from 0 in the writer's form.
    // Element block 3 holds two triangles on nodes 0, 1, 2 and 1, 2, 4, with part ID 7.
    WriteNodes(writer, 1, 6);
    {
        VTFIndexedFaceSetBlock faces(&writer, 2);
        faces.SetNodeBlockID(1);
        const int references[] = {3, 4, 5};
        const int starts[] = {0};
        ASSERT_TRUE(faces.SetConnectivity(references, 3));
        ASSERT_TRUE(faces.SetPolygonStarts(starts, 1));
        ASSERT_TRUE(faces.WriteBlock()) << vtftest::BlockErrorText(faces);
    }
    WriteElements(writer, 3, 1, {{VT_ELEMENT_TRIANGLE, {0, 1, 2, 1, 2, 4}}}, 7);
    GeometryStepSpec step;
    step.faceSets = {2};
    step.elements = {3};
    // The geometry lists the face set before the elements. The unnumbered face-set part comes out
    // as part 1, and the element part as 7.
    WriteGeometry(writer, {step}, "shell");
}

}  // namespace vtfreadertest

using namespace vtfreadertest;

// ---------------------------------------------------------------------------
// Opening

TEST(VTFReaderOpen, ANonVTFFileFails1109) {
    ReaderFixture f;
    // Text that lacks the VTF header line is refused with 1109, and the reader is not left open.
    EXPECT_FALSE(f.OpenText("solid\nfacet normal 0 0 1\n"));
    EXPECT_EQ(f.ErrorCode(), 1109);
    EXPECT_FALSE(f.reader->IsOpen());
}

TEST(VTFReaderOpen, WithoutGeometryBlockOneTheFileDescribesNothing) {
    ReaderFixture f;
    // The replace applies to GeometryText's string before the concatenation, turning the geometry
    // block's ID 1 into 2.
    ASSERT_TRUE(f.OpenText(Text(NodesText(1, 3) + GeometryText({{1, "%ELEMENTS\n2\n"}}).replace(16, 1, "2"))))
        << f.ErrorText();
    // Block 2 is read and kept, yet with no geometry block 1 the file has no states, no models and
    // no file type. Both info getters fail with 1208.
    ASSERT_NE(f.Block(GEOMETRY, 2), nullptr);
    EXPECT_TRUE(f.reader->IsOpen());
    EXPECT_EQ(f.reader->GetNumStateEntries(), 0);

    VTDatabaseMetaData meta(nullptr);
    EXPECT_TRUE(f.reader->FillMetaData(&meta, nullptr));
    EXPECT_EQ(meta.m_apFEMModelInfo.GetNumItems(), 0);
    EXPECT_EQ(meta.m_apStateInfo.GetNumItems(), 0);
    EXPECT_STREQ(meta.m_sFileType.GetStr(), "");

    VTDataFEMGeometryInfoINPArray geometries;
    EXPECT_FALSE(f.reader->GetGeometryInfo(geometries));
    EXPECT_EQ(f.reader->GetErrorCode(true), 1208);
    VTDataSetInfoINPArray sets;
    EXPECT_FALSE(f.reader->GetSetInfo(sets));
    EXPECT_EQ(f.reader->GetErrorCode(true), 1208);
}

TEST(VTFReaderOpen, TheFileFormNamesTheFileType) {
    const struct {
        Form form;
        const char* text;
    } cases[] = {{ASCII_FORM, "VTF ASCII file"},
                 {BINARY_FORM, "VTF Binary file"},
                 {COMPRESSED_FORM, "VTF Binary file [Compressed]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(FormName(c.form));
        ReaderFixture f;
        // Each form writes the same small model, and only the file type text differs.
        ASSERT_TRUE(f.Open(f.WriteForm(c.form, WriteSmallModel))) << f.ErrorText();
        VTDatabaseMetaData meta(nullptr);
        ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
        EXPECT_STREQ(meta.m_sFileType.GetStr(), c.text);
        ASSERT_EQ(meta.m_apFEMModelInfo.GetNumItems(), 1);
        EXPECT_EQ(meta.m_apFEMModelInfo.GetAt(0)->m_iID, 1);
        EXPECT_TRUE(meta.m_apFEMModelInfo.GetAt(0)->m_bReadFromInterface);
        // A state quantity kind of 4 goes with the label "Step", which is what a file without a
        // time-named first state gets.
        EXPECT_EQ(meta.m_iStateQuantityKind, 4);
        EXPECT_STREQ(meta.m_sStateQuantityName.GetStr(), "Step");
    }
}

TEST(VTFReaderOpen, AFirstStateNamedForTimeMakesTheLabelTime) {
    const struct {
        const char* name;
        int kind;
        const char* label;
    } cases[] = {{"TIME 0.5", 1, "Time"}, {"time 2", 1, "Time"}, {"Elapsed tIMe", 1, "Time"}, {"Load 1", 4, "Step"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderFixture f;
        ASSERT_TRUE(f.OpenText(Text(TriangleText() + GeometryText({{1, "%ELEMENTS\n2\n"}}) +
                                    "*DARIRESTATEINFO 3\n%STATE_ID 1\n%STEP 1\n" + "%STATE_NAME \"" + c.name +
                                    "\"\n%STATE_ID 2\n%STEP 1\n%STATE_NAME \"TIME\"\n")))
            << f.ErrorText();
        VTDatabaseMetaData meta(nullptr);
        ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
        EXPECT_EQ(meta.m_iStateQuantityKind, c.kind);
        EXPECT_STREQ(meta.m_sStateQuantityName.GetStr(), c.label);
    }
}

TEST(VTFReaderOpen, OpenAfterCloseOrOpenStartsFromEmptyCaches) {
    ReaderFixture f;
    // The first file has geometry steps 1 and 2. The second has one step, 4, with geometry ID 9.
    const std::string first =
        f.Write(Text(TriangleText() + GeometryText({{1, "%ELEMENTS\n2\n"}, {2, "%ELEMENTS\n2\n"}})), "first.vtf");
    const std::string second =
        f.Write(Text(TriangleText() + GeometryText({{4, "%GEOMETRY_ID 9\n%ELEMENTS\n2\n"}})), "second.vtf");
    ASSERT_TRUE(f.Open(first)) << f.ErrorText();
    EXPECT_EQ(Ints(&f.reader->GetGeometryStepNumbers()), (std::vector<int>{1, 2}));
    // Close empties the state table and the step list, and drops the blocks read.
    ASSERT_TRUE(f.reader->Close());
    EXPECT_FALSE(f.reader->IsOpen());
    EXPECT_EQ(f.reader->GetNumStateEntries(), 0);
    EXPECT_EQ(f.reader->GetGeometryStepNumbers().GetNumItems(), 0);
    EXPECT_EQ(f.Block(GEOMETRY, 1), nullptr);

    ASSERT_TRUE(f.Open(second)) << f.ErrorText();
    EXPECT_EQ(Ints(&f.reader->GetGeometryStepNumbers()), (std::vector<int>{4}));
    EXPECT_EQ(Ints(&f.reader->GetGeometryIDs()), (std::vector<int>{9}));
    // A single geometry step numbered 4 gives four state entries.
    EXPECT_EQ(f.reader->GetNumStateEntries(), 4);

    // A second Open without Close describes the new file only.
    ASSERT_TRUE(f.Open(first)) << f.ErrorText();
    EXPECT_EQ(Ints(&f.reader->GetGeometryStepNumbers()), (std::vector<int>{1, 2}));
    // With no %GEOMETRY_ID, the two steps' geometry IDs come out as 1 and 2.
    EXPECT_EQ(Ints(&f.reader->GetGeometryIDs()), (std::vector<int>{1, 2}));
    EXPECT_EQ(f.reader->GetNumStateEntries(), 2);
}

TEST(VTFReaderOpen, StepsThatGiveNoStateFailAndCloseWhatWasOpened) {
    const struct {
        const char* what;
        std::string steps;
        int code;
    } cases[] = {
        {"no step of 1 or more", GeometryText({{0, "%ELEMENTS\n2\n"}}), 1006},
        {"a step number beyond the limit",
         GeometryText({{1, "%ELEMENTS\n2\n"}}) + "*DARIRESCALAR 4\n%STEP 1\n3\n%STEP 2000000000\n3\n", 1007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderFixture f;
        // The *RESULTS block 3 is what the scalar block's steps point at.
        EXPECT_FALSE(f.OpenText(Text(TriangleText() + "*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n" + c.steps)));
        EXPECT_EQ(f.ErrorCode(), c.code) << f.ErrorText();
        // A failed open leaves the reader closed, with nothing left of what it had read.
        EXPECT_FALSE(f.reader->IsOpen());
        EXPECT_EQ(f.reader->GetNumStateEntries(), 0);
        EXPECT_EQ(f.reader->GetGeometryStepNumbers().GetNumItems(), 0);
        EXPECT_EQ(f.Block(GEOMETRY, 1), nullptr);
    }
}

// ---------------------------------------------------------------------------
// State table

TEST(VTFReaderStates, ALaterStateInfoItemReplacesTheEarlierInPlace) {
    ReaderFixture f;
    // The second *DARIRESTATEINFO block gives state 1 a new step, name and reference value.
    ASSERT_TRUE(f.OpenText(Text(TriangleText() + GeometryText({{1, "%ELEMENTS\n2\n"}}) +
                                "*DARIRESTATEINFO 3\n%STATE_ID 1\n%STEP 1\n%STATE_NAME \"a\"\n"
                                "%STATE_ID 2\n%STEP 2\n%STATE_NAME \"b\"\n"
                                "*DARIRESTATEINFO 4\n%STATE_ID 1\n%STEP 3\n%STATE_NAME \"c\"\n%REF_VALUE 0.5\n")))
        << f.ErrorText();
    // The replaced entry keeps its place at the front, ahead of state 2.
    EXPECT_EQ(Table(*f.reader), (std::vector<std::pair<int, std::string>>{{1, "c"}, {2, "b"}}));
    EXPECT_EQ(f.reader->GetStateEntry(0).stepNumber, 3);
    EXPECT_FLOAT_EQ(f.reader->GetStateEntry(0).refValue, 0.5f);
    // FindStateEntry returns a pointer into the same table that GetStateEntry reads.
    EXPECT_EQ(f.reader->FindStateEntry(2), &f.reader->GetStateEntry(1));
    EXPECT_EQ(f.reader->FindStateEntry(7), nullptr);
}

TEST(VTFReaderStates, WithoutStateInfoTheBlockWithTheMostStepsNamesTheStates) {
    std::string geometry = "*DARIREGEOMETRY 1\n";
    // The geometry block has 10 named steps, and the scalar block below has 12, so the scalar
    // block names the states.
    for (int s = 1; s <= 10; ++s)
        geometry += "%STEP " + std::to_string(s) + "\n%STEPNAME \"g" + std::to_string(s) + "\"\n%ELEMENTS\n2\n";
    std::string scalar = "*DARIRESCALAR 4\n";
    for (int s = 1; s <= 12; ++s) {
        scalar += "%STEP " + std::to_string(s) + "\n";
        // Step 11 gets neither a name nor a time, and each %STEPTIME is s + 0.5.
        if (s != 11) scalar += "%STEPNAME \"s" + std::to_string(s) + "\"\n%STEPTIME " + std::to_string(s) + ".5\n";
        scalar += "3\n";
    }
    ReaderFixture f;
    ASSERT_TRUE(
        f.OpenText(Text(TriangleText() + "*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n" + geometry + scalar)))
        << f.ErrorText();
    ASSERT_EQ(f.reader->GetNumStateEntries(), 12);
    for (int i = 0; i < 12; ++i) {
        const VTDataVTFStateEntry& entry = f.reader->GetStateEntry(i);
        EXPECT_EQ(entry.stepNumber, i + 1);
        EXPECT_EQ(entry.stateID, i + 1);
    }
    EXPECT_STREQ(f.reader->GetStateEntry(0).name.GetStr(), "s1");
    // Entry 9 is step 10, whose %STEPTIME of 10.5 becomes the reference value.
    EXPECT_FLOAT_EQ(f.reader->GetStateEntry(9).refValue, 10.5f);
    // The unnamed step gets a name built from its number.
    EXPECT_STREQ(f.reader->GetStateEntry(10).name.GetStr(), "Step : 11");
    EXPECT_STREQ(f.reader->GetStateEntry(11).name.GetStr(), "s12");

    // A tie keeps the geometry block as the source.
    ReaderFixture tie;
    // One step each is a tie, and the geometry block's name "geo" wins over "scalar".
    ASSERT_TRUE(tie.OpenText(Text(TriangleText() + "*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n" +
                                  "*DARIREGEOMETRY 1\n%STEP 1\n%STEPNAME \"geo\"\n%ELEMENTS\n2\n"
                                  "*DARIRESCALAR 4\n%STEP 1\n%STEPNAME \"scalar\"\n3\n")))
        << tie.ErrorText();
    EXPECT_EQ(Table(*tie.reader), (std::vector<std::pair<int, std::string>>{{1, "geo"}}));
}

// ---------------------------------------------------------------------------
// Metadata

TEST(VTFReaderMetaData, SectionsOfOneResultMakeOneInfoAndSectionInfos) {
    // Node block 1 has three nodes. *RESULTS 3 holds one per-element value for the one triangle,
    // and *RESULTS 8 holds three per-node vectors.
    std::string blocks = TriangleText() + "*RESULTS 3\n%DIMENSION 1\n%PER_ELEMENT #2\n1\n" +
                         "*RESULTS 8\n%DIMENSION 3\n%PER_NODE #1\n1 0 0\n0 1 0\n0 0 1\n" +
                         GeometryText({{1, "%ELEMENTS\n2\n"}});
    // Blocks 11, 12 and 13 are all named "Stress" and all carry result ID 7. Each names a
    // different section, 1 to 3.
    for (int section = 1; section <= 3; ++section)
        blocks += "*DARIRESCALAR " + std::to_string(10 + section) + "\n%NAME \"Stress\"\n%RESULT_ID #7\n%SECTION_ID #" +
                  std::to_string(section) + "\n%STEP 1\n3\n";
    blocks += "*DARIREVECTOR 20\n%NAME \"Velocity\"\n%SECTION_ID #2\n%STEP 1\n8\n";
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(Text(blocks))) << f.ErrorText();
    VTDatabaseMetaData meta(nullptr);
    ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();

    ASSERT_EQ(meta.m_apScalarInfo.GetNumItems(), 1);
    const VTDataResultInfo* scalar = meta.m_apScalarInfo.GetAt(0);
    // The three scalar blocks merge into one info under the %RESULT_ID value 7, and its section
    // list is 1, 2, 3.
    EXPECT_EQ(scalar->m_iID, 7);
    EXPECT_STREQ(scalar->m_sName.GetStr(), "Stress");
    EXPECT_EQ(scalar->m_resultType, 0);
    // This result maps per element and reads 2. The per-node vector result below reads 1.
    EXPECT_EQ(scalar->m_iMapping, 2);
    EXPECT_EQ(Ints(&scalar->m_aiSectionIDs), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(meta.m_apVectorInfo.GetNumItems(), 1);
    // The vector block has no %RESULT_ID, so its info takes the block ID 20.
    EXPECT_EQ(meta.m_apVectorInfo.GetAt(0)->m_iID, 20);
    EXPECT_EQ(meta.m_apVectorInfo.GetAt(0)->m_iMapping, 1);
    ASSERT_EQ(meta.m_apResultSectionInfo.GetNumItems(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(meta.m_apResultSectionInfo.GetAt(i)->m_iID, i + 1);
        // Each section with no name of its own is named "Section " plus its ID.
        EXPECT_EQ(std::string(meta.m_apResultSectionInfo.GetAt(i)->m_sName.GetStr()),
                  "Section " + std::to_string(i + 1));
    }
    // Without displacement blocks the per-node vector block moves the nodes,
    // under its own block ID.
    ASSERT_EQ(meta.m_apDisplacementInfo.GetNumItems(), 1);
    EXPECT_EQ(meta.m_apDisplacementInfo.GetAt(0)->m_iID, 20);
    EXPECT_EQ(meta.m_apDisplacementInfo.GetAt(0)->m_resultType, 2);
    EXPECT_EQ(meta.m_apDisplacementInfo.GetAt(0)->m_iMapping, 1);
}

TEST(VTFReaderMetaData, AVectorBlockPerElementIsNoDisplacement) {
    ReaderFixture f;
    // Block 3 holds one vector per element, which, as the expectations show, gives a vector info
    // but no displacement info.
    ASSERT_TRUE(f.OpenText(Text(TriangleText() + "*RESULTS 3\n%DIMENSION 3\n%PER_ELEMENT #2\n1 0 0\n" +
                                GeometryText({{1, "%ELEMENTS\n2\n"}}) + "*DARIREVECTOR 20\n%STEP 1\n3\n")))
        << f.ErrorText();
    VTDatabaseMetaData meta(nullptr);
    ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
    EXPECT_EQ(meta.m_apVectorInfo.GetNumItems(), 1);
    EXPECT_EQ(meta.m_apDisplacementInfo.GetNumItems(), 0);
}

TEST(VTFReaderMetaData, PartInfosAreNumberedNamedAndColoured) {
    ReaderFixture f;
    // Element block 3 has a name, a part ID and colours. Block 2 has none of these.
    ASSERT_TRUE(f.OpenText(Text(TriangleText() +
                                "*ELEMENTS 3\n%NODES #1\n%NAME \"plate\"\n%PART_ID 30\n%COLORS 0.25 0.5 1\n"
                                "%TRIANGLES\n1 2 3\n" +
                                GeometryText({{1, "%GEOMETRY_ID 4\n%ELEMENTS\n2 3\n"}}))))
        << f.ErrorText();
    VTDatabaseMetaData meta(nullptr);
    ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
    ASSERT_EQ(meta.m_apFEMGeometryInfo.GetNumItems(), 1);
    const VTDataFEMGeometryInfo* geometry = meta.m_apFEMGeometryInfo.GetAt(0);
    EXPECT_EQ(geometry->GetID(), 4);
    ASSERT_EQ(geometry->m_apPartInfo.GetNumItems(), 2);
    const VTDataFEMPartInfo* plain = geometry->m_apPartInfo.GetAt(0);
    // The unnamed block 2 becomes part 1, named "Part 1", and has no part attributes.
    EXPECT_EQ(plain->m_iID, 1);
    EXPECT_STREQ(plain->m_sName.GetStr(), "Part 1");
    EXPECT_EQ(plain->GetPartAttributes(), nullptr);
    const VTDataFEMPartInfo* plate = geometry->m_apPartInfo.GetAt(1);
    EXPECT_EQ(plate->m_iID, 30);
    EXPECT_STREQ(plate->m_sName.GetStr(), "plate");
    const VTFrameSetPartAttributes* attributes = plate->GetPartAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->GetPartID(), 30);
    // The attributes take part ID 30 from %PART_ID. The model ID is 4, which is the geometry
    // step's %GEOMETRY_ID.
    EXPECT_EQ(attributes->GetModelID(), 4);
    const auto& material = attributes->GetMaterial();
    // The one %COLORS triple sets both the ambient and the diffuse front colour.
    for (const VTColor& color : {material.ambientFront, material.diffuseFront}) {
        EXPECT_FLOAT_EQ(color.red, 0.25f);
        EXPECT_FLOAT_EQ(color.green, 0.5f);
        EXPECT_FLOAT_EQ(color.blue, 1.0f);
    }
    // The state's geometry ID is the geometry step's.
    ASSERT_EQ(meta.m_apStateInfo.GetNumItems(), 1);
    EXPECT_EQ(Ints(&meta.m_apStateInfo.GetAt(0)->m_aiGeometryIDs), (std::vector<int>{4}));
    // The state's model ID stays 1 while its geometry ID is 4.
    EXPECT_EQ(Ints(&meta.m_apStateInfo.GetAt(0)->m_aiModelIDs), (std::vector<int>{1}));
}

TEST(VTFReaderMetaData, OnlyAnAnnouncedPrecomputedItemSetsTheFlag) {
    const struct {
        const char* text;
        int flag;
    } cases[] = {{"%CUTPLANE 3 1", 1},   {"%ISOSURFACE 1 0", 1}, {"%PARTICLETRACE 2 0", 1},
                 {"%CUTSURFACE 4 0", 1}, {"%CUTPLANES 3 1", 0},  {"hello %CUTPLANE 3 1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReaderFixture f;
        // The first internal string, which does not match, does not stop the second from being
        // checked.
        ASSERT_TRUE(f.OpenText(Text(TriangleText() + GeometryText({{1, "%ELEMENTS\n2\n"}}) +
                                    "*INTERNALSTRING 5\nother words\n" + "*INTERNALSTRING 6\n" + c.text + "\n")))
            << f.ErrorText();
        VTDatabaseMetaData meta(nullptr);
        ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
        EXPECT_EQ(meta.m_iPrecomputedItems, c.flag);
        // HasPrecomputedItems agrees with the metadata flag.
        EXPECT_EQ(f.reader->HasPrecomputedItems(), c.flag != 0);
    }
}

TEST(VTFReaderMetaData, AFailingGetterLeavesTheMetaDataEmpty) {
    // The states come from the state info, so the scalar block without steps
    // is first read by the scalar getter, after the geometry infos are in.
    ReaderFixture f;
    const std::string path = f.WriteForm(BINARY_FORM, [&](VTFParser& writer) {
        WriteSmallModel(writer);
        VTFDArireStateInfoBlock states(&writer, 5);
        VTFStateInfo state;
        state.m_iStateID = 1;
        state.m_iStepNumber = 1;
        ASSERT_TRUE(states.AddState(state));
        ASSERT_TRUE(states.WriteBlock()) << vtftest::BlockErrorText(states);
    });
    vtftest::BinaryFile empty;
    // Appends a block with code 1010, ID 6, the given header fields and an empty data section,
    // which the reader reports as having no steps.
    empty.Block(1010, 6, empty.Fields().Text80("").Int(0).Int(1).Int(1).Int(1).Get(), "");
    vorntest::WriteFile(path, vorntest::ReadFile(path) + empty.Get());
    ASSERT_TRUE(f.Open(path)) << f.ErrorText();
    VTDatabaseMetaData meta(nullptr);
    EXPECT_FALSE(f.reader->FillMetaData(&meta, nullptr));
    EXPECT_NE(f.ErrorText().find("No steps"), std::string::npos) << f.ErrorText();
    // The geometry infos were already in when the scalar getter failed, yet after the failure the
    // metadata holds none of them.
    EXPECT_EQ(meta.m_apFEMGeometryInfo.GetNumItems(), 0);
    EXPECT_EQ(meta.m_apScalarInfo.GetNumItems(), 0);
    EXPECT_EQ(meta.m_apFEMModelInfo.GetNumItems(), 0);
}

// ---------------------------------------------------------------------------
// Geometry

TEST(VTFReaderGeometry, AStateUsesTheGeometryStepInEffect) {
    std::string scalar = "*DARIRESCALAR 4\n";
    // Six scalar steps give six states. The geometry has steps 1 and 5.
    for (int s = 1; s <= 6; ++s) scalar += "%STEP " + std::to_string(s) + "\n3\n";
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(Text(NodesText(1, 3) + "*ELEMENTS 2\n%NODES #1\n%PART_ID 20\n%TRIANGLES\n1 2 3\n" +
                                "*ELEMENTS 5\n%NODES #1\n%PART_ID 50\n%TRIANGLES\n3 2 1\n" +
                                "*RESULTS 3\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n" +
                                GeometryText({{1, "%ELEMENTS\n2\n"}, {5, "%ELEMENTS\n5\n"}}) + scalar)))
        << f.ErrorText();
    ASSERT_EQ(f.reader->GetNumStateEntries(), 6);
    for (int state = 1; state <= 6; ++state) {
        SCOPED_TRACE(state);
        // States 1 to 4 take geometry step 1, whose part is 20. States 5 and 6 take step 5, whose
        // part is 50. Each geometry reports the ID 100 + state that it was asked for.
        StateGeometry g(f, state, 100 + state);
        ASSERT_TRUE(g.ok) << f.ErrorText();
        EXPECT_EQ(g.geometry->GetID(), 100 + state);
        EXPECT_EQ(g.PartIDs(), (std::vector<int>{state < 5 ? 20 : 50}));
    }
}

TEST(VTFReaderGeometry, AStateInfoStepBeyondTheTableIsServedFromTheStepInEffect) {
    ReaderFixture f;
    // States 11, 12 and 13 point at steps 1, 5 and 10. State 14 has no %STEP line.
    ASSERT_TRUE(f.OpenText(Text(NodesText(1, 3) + "*ELEMENTS 2\n%NODES #1\n%PART_ID 20\n%TRIANGLES\n1 2 3\n" +
                                "*ELEMENTS 5\n%NODES #1\n%PART_ID 50\n%TRIANGLES\n3 2 1\n" +
                                GeometryText({{1, "%ELEMENTS\n2\n"}, {6, "%ELEMENTS\n5\n"}}) +
                                "*DARIRESTATEINFO 3\n%STATE_ID 11\n%STEP 1\n%STATE_ID 12\n%STEP 5\n"
                                "%STATE_ID 13\n%STEP 10\n%STATE_ID 14\n")))
        << f.ErrorText();
    const struct {
        int state;
        bool ok;
        int part;
    } cases[] = {{11, true, 20}, {12, true, 20}, {13, true, 50}, {14, false, 0}, {15, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        StateGeometry g(f, c.state);
        EXPECT_EQ(g.ok, c.ok) << f.ErrorText();
        if (c.ok) {
            EXPECT_EQ(g.PartIDs(), (std::vector<int>{c.part}));
        } else {
            EXPECT_EQ(f.ErrorCode(), 1200);
            EXPECT_NE(f.ErrorText().find("State " + std::to_string(c.state) + " does not exist"), std::string::npos)
                << f.ErrorText();
            // The failed read leaves the caller's geometry without parts.
            EXPECT_EQ(g.geometry->GetNumParts(), 0);
            // Clearing the error lets the next case's ErrorCode report only that case.
            f.reader->ClearError();
        }
    }
}

// The metadata names for each state the geometry GetGeometry serves it: that
// of the geometry step in effect at the state's step number, not at its place
// in the table (the database shares geometry between states by that ID).
TEST(VTFReaderStates, AStateInfoStateNamesTheGeometryOfItsStep) {
    ReaderFixture f;
    ASSERT_TRUE(
        f.OpenText(Text(NodesText(1, 3) + "*ELEMENTS 2\n%NODES #1\n%PART_ID 20\n%TRIANGLES\n1 2 3\n" +
                        "*ELEMENTS 5\n%NODES #1\n%PART_ID 50\n%TRIANGLES\n3 2 1\n" +
                        GeometryText({{1, "%GEOMETRY_ID 7\n%ELEMENTS\n2\n"}, {6, "%GEOMETRY_ID 8\n%ELEMENTS\n5\n"}}) +
                        "*DARIRESTATEINFO 3\n%STATE_ID 11\n%STEP 1\n%STATE_ID 12\n%STEP 5\n"
                        "%STATE_ID 13\n%STEP 10\n%STATE_ID 14\n")))
        << f.ErrorText();
    VTDatabaseMetaData meta(nullptr);
    ASSERT_TRUE(f.reader->FillMetaData(&meta, nullptr)) << f.ErrorText();
    ASSERT_EQ(meta.m_apStateInfo.GetNumItems(), 4);
    // States 11 and 12 (steps 1 and 5) get geometry 7, state 13 (step 10) gets 8, and state 14,
    // which has no step, gets -1.
    const int expected[] = {7, 7, 8, -1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Ints(&meta.m_apStateInfo.GetAt(i)->m_aiGeometryIDs), (std::vector<int>{expected[i]}));
    }
}

TEST(VTFReaderGeometry, FaceSetsComeFirstAndUnnumberedPartsTakeTheirPlace) {
    ReaderFixture f;
    // Four nodes, two face sets (11 and 12), and three element blocks (21 to 23), none with a part
    // ID.
    ASSERT_TRUE(f.OpenText(
        Text(NodesText(1, 4) + "*INDEXEDFACESET 11\n%NODES #1\n1 2 -3\n" + "*INDEXEDFACESET 12\n%NODES #1\n2 3 -4\n" +
             "*ELEMENTS 21\n%NODES #1\n%TRIANGLES\n1 2 3\n" + "*ELEMENTS 22\n%NODES #1\n%TRIANGLES\n2 3 4\n" +
             "*ELEMENTS 23\n%NODES #1\n%TRIANGLES\n1 3 4\n" +
             GeometryText({{1, "%ELEMENTS\n23 21 22\n%INDEXEDFACESET\n12 11\n"}}))))
        << f.ErrorText();
    StateGeometry g(f, 1);
    ASSERT_TRUE(g.ok) << f.ErrorText();
    // The geometry lists face sets 12, 11 and element blocks 23, 21, 22. The parts keep that order
    // within each kind, face sets first, and the unnumbered parts are numbered 1 to 5 by position.
    EXPECT_EQ(g.PartIDs(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Each row gives a part's element block, face set and node block, with -1 where the part has
    // none.
    const int sources[5][3] = {{-1, 12, 1}, {-1, 11, 1}, {23, -1, 1}, {21, -1, 1}, {22, -1, 1}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.Part(i)->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK), sources[i][0]);
        EXPECT_EQ(g.Part(i)->GetSourceBlock(VTF_SOURCE_IFS_BLOCK), sources[i][1]);
        EXPECT_EQ(g.Part(i)->GetSourceBlock(VTF_SOURCE_NODE_BLOCK), sources[i][2]);
        // Source slots 3 and 4 are -1 for every part here.
        EXPECT_EQ(g.Part(i)->GetSourceBlock(3), -1);
        EXPECT_EQ(g.Part(i)->GetSourceBlock(4), -1);
        EXPECT_EQ(g.Part(i)->GetFaceSet() != nullptr, i < 2);
        EXPECT_EQ(g.Part(i)->GetElements() != nullptr, i >= 2);
    }
}

TEST(VTFReaderGeometry, APartHoldsOnlyTheNodesItUses) {
    const struct {
        const char* what;
        bool withIDs;
    } cases[] = {{"node indices", false}, {"node IDs", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderFixture f;
        const std::string path = f.WriteForm(BINARY_FORM, [&](VTFParser& writer) {
            // 1000 nodes. In the second case they carry IDs from 1000, so the references written
            // are 1000 + index.
            WriteNodes(writer, 1, 1000, c.withIDs);
            const int base = c.withIDs ? 1000 : 0;
            // The triangle refers to nodes 10, 3 and 700, in that order.
            WriteElements(writer, 2, 1, {{VT_ELEMENT_TRIANGLE, {base + 10, base + 3, base + 700}}}, -1, c.withIDs);
            GeometryStepSpec step;
            step.elements = {2};
            WriteGeometry(writer, {step});
        });
        ASSERT_TRUE(f.Open(path)) << f.ErrorText();
        StateGeometry g(f, 1);
        ASSERT_TRUE(g.ok) << f.ErrorText();
        const VTDataFEMPart* part = g.Part(0);
        ASSERT_NE(part, nullptr);
        const VTNodes* nodes = part->GetNodes();
        ASSERT_EQ(nodes->GetNumNodes(), 3);
        // The part keeps those three nodes, sorted by source index as 3, 10, 700.
        EXPECT_EQ(Ints(nodes->GetSourceIndices()), (std::vector<int>{3, 10, 700}));
        if (c.withIDs) {
            EXPECT_EQ(Ints(nodes->GetNodeIDs()), (std::vector<int>{1003, 1010, 1700}));
        } else {
            EXPECT_EQ(nodes->GetNodeIDs(), nullptr);
        }
        const VTVector* xyz = nodes->GetCoordinates()->GetData();
        // Node 10 written at (0.5 * 10, 2 * 10, ...) gives x = 5 and y = 20. Node 700 gives z = 3
        // * 700 + 0.25 = 2100.25.
        EXPECT_EQ(xyz[1].x, 5.0f);
        EXPECT_EQ(xyz[1].y, 20.0f);
        EXPECT_EQ(xyz[2].z, 2100.25f);
        // References 10, 3, 700 become positions 1, 0, 2 in the sorted node list.
        EXPECT_EQ(Ints(&part->GetElements()->GetConnects()), (std::vector<int>{1, 0, 2}));
        // The file's element and node data are freed again.
        EXPECT_FALSE(f.Block(ELEMENTS, 2)->IsLoaded());
        EXPECT_FALSE(f.Block(NODES, 1)->IsLoaded());
    }
}

TEST(VTFReaderGeometry, AReferencePastTheNodesFailsAndLeavesNothingLoaded) {
    ReaderFixture f;
    // Both blocks map by node index. Block 3's reference 1001 is one past the 1000 nodes.
    ASSERT_TRUE(f.OpenText(Text(NodesText(1, 1000) + "*ELEMENTS 2\n%NODES #1\n%MAP_NODE_INDICES\n%TRIANGLES\n1 2 3\n" +
                                "*ELEMENTS 3\n%NODES #1\n%MAP_NODE_INDICES\n%TRIANGLES\n1 2 1001\n" +
                                GeometryText({{1, "%ELEMENTS\n2 3\n"}}))))
        << f.ErrorText();
    StateGeometry g(f, 1);
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(
        f.ErrorText().find("Element block 3 with Node block 1 has a reference to node 1001 which does not exist."),
        std::string::npos)
        << f.ErrorText();
    // The caller's geometry stays, without parts.
    EXPECT_EQ(g.geometry->GetNumParts(), 0);
    // Block 2, which was valid, is not left loaded either.
    EXPECT_FALSE(f.Block(ELEMENTS, 2)->IsLoaded());
    EXPECT_FALSE(f.Block(ELEMENTS, 3)->IsLoaded());
    EXPECT_FALSE(f.Block(NODES, 1)->IsLoaded());
}

// Parts of one node block: each gets its own nodes whether it uses every
// node of the block (the last such part takes the block's arrays over, the
// earlier ones copy them) or some; in every form (the compressed file's
// sections expanded ahead, side by side), with node indices or IDs, on one
// thread or several, and again when the geometry is read a second time.
TEST(VTFReaderGeometry, PartsOfOneNodeBlockEachGetTheirNodes) {
    // A chain of n - 1 beams covers all n nodes, once forwards and once backwards.
    const int n = 600;  // sections long enough to be compressed
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM})
        for (bool withIDs : {false, true})
            for (int threads : {1, 4}) {
                SCOPED_TRACE(std::string(FormName(form)) + (withIDs ? ", node IDs, " : ", node indices, ") +
                             std::to_string(threads) + " threads");
                VTSetNumWorkerThreads(threads);
                VTTestSetParallelMinimum(threads > 1 ? 1 : 0);
                const int base = withIDs ? 1000 : 0;
                std::vector<int> forward, backward;
                for (int i = 0; i + 1 < n; ++i) {
                    forward.insert(forward.end(), {base + i, base + i + 1});
                    backward.insert(backward.end(), {base + n - 1 - i, base + n - 2 - i});
                }
                ReaderFixture f;
                const std::string path = f.WriteForm(form, [&](VTFParser& writer) {
                    WriteNodes(writer, 1, n, withIDs);
                    WriteElements(writer, 2, 1, {{VT_ELEMENT_BEAM, forward}}, -1, withIDs);
                    // Block 3 uses only nodes 7 and 3, so its part gets a node list of its own,
                    // sorted.
                    WriteElements(writer, 3, 1, {{VT_ELEMENT_BEAM, {base + 7, base + 3}}}, -1, withIDs);
                    WriteElements(writer, 4, 1, {{VT_ELEMENT_BEAM, backward}}, -1, withIDs);
                    GeometryStepSpec step;
                    step.elements = {2, 3, 4};
                    WriteGeometry(writer, {step});
                });
                ASSERT_TRUE(f.Open(path)) << f.ErrorText();
                // The second pass reads the geometry again from the same open file.
                for (int pass = 0; pass < 2; ++pass) {
                    SCOPED_TRACE(pass);
                    StateGeometry g(f, 1);
                    ASSERT_TRUE(g.ok) << f.ErrorText();
                    for (int p : {0, 2}) {
                        const VTNodes* nodes = g.Part(p)->GetNodes();
                        ASSERT_EQ(nodes->GetNumNodes(), n) << "part " << p;
                        const VTVector* xyz = nodes->GetCoordinates()->GetData();
                        for (int i = 0; i < n; ++i) {
                            ASSERT_EQ((*nodes->GetSourceIndices())[i], i) << "part " << p;
                            ASSERT_EQ(xyz[i], VTVector(0.5f * i, 2.0f * i, 3.0f * i + 0.25f)) << "part " << p;
                            if (withIDs) {
                                ASSERT_EQ((*nodes->GetNodeIDs())[i], 1000 + i) << "part " << p;
                            }
                        }
                        if (!withIDs) {
                            EXPECT_EQ(nodes->GetNodeIDs(), nullptr);
                        }
                        // The coordinates grow with i, so the last node is the bounding box's
                        // maximum.
                        EXPECT_EQ(nodes->GetCachedBoundingBox(nullptr)->max, xyz[n - 1]);
                    }
                    EXPECT_EQ(Ints(&g.Part(0)->GetElements()->GetConnects()), PartIndices(forward, base));
                    EXPECT_EQ(Ints(&g.Part(2)->GetElements()->GetConnects()), PartIndices(backward, base));
                    // Nodes 7 and 3 sort to 3, 7, so the beam's connects read 1, 0.
                    EXPECT_EQ(Ints(g.Part(1)->GetNodes()->GetSourceIndices()), (std::vector<int>{3, 7}));
                    EXPECT_EQ(Ints(&g.Part(1)->GetElements()->GetConnects()), (std::vector<int>{1, 0}));
                    EXPECT_FALSE(f.Block(NODES, 1)->IsLoaded());
                }
            }
    // The thread settings are put back so later tests run with the defaults.
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
}

// A node block whose section of a few hundred bytes says, and does, expand
// to 1 GiB, among the sections of a geometry that are expanded ahead, side
// by side on the threads: it is left out of them and refused when its own
// read comes, and nothing of it is expanded on the way.
TEST(VTFReaderGeometry, ASectionOfAGibibyteAmongThoseExpandedAheadIsRefusedUnexpanded) {
    VTSetNumWorkerThreads(4);
    VTTestSetParallelMinimum(1);
    // The kept reproducer's section: after the file header (24 bytes), the
    // block's code and ID and its 16-byte header, before the end marker.
    const std::string kept = vtftest::CorpusFile("compressed_node_section_of_1_gib");
    // At least 53 bytes are needed, so the substring below holds something between the 48-byte
    // prefix and the 4-byte end marker.
    ASSERT_GT(kept.size(), 52u);
    vtftest::BinaryFile file;
    file.Header(2, 1);
    file.FramedBlock(1001, 1, file.Fields().Int(0).Int(1).Get(), kept.substr(48, kept.size() - 52));
    // Two element blocks of one point each on it, their sections stored as
    // is: the node block's is the first section the geometry's look-ahead
    // expands (the first it takes whatever its size).
    const std::string point =
        file.Fields().Int(20).Int(VTFGetElementCode(VT_ELEMENT_POINT)).Int(1).Int(-1).Int(-1).Int(1).Get();
    for (int id : {2, 3})
        file.Block(
            1007, id,
            file.Fields().Int(1).Text80("").Float(-1).Float(-1).Float(-1).Int(0).Int(1).Int(1).Int(-1).Int(0).Get(),
            point);
    file.Block(1008, 1, file.Fields().Text80("geo").Int(1).Int(1).Int(1).Get(),
               file.Fields().Int(1).Text80("").Float(0).Int(2).Int(0).Int(0).Int(-1).Int(1).Int(1).Int(2).Int(3).Get());
    ReaderFixture f;
    // Only opening must succeed here. The section is refused later, when the geometry is read.
    ASSERT_TRUE(f.Open(f.Write(file.Get()))) << f.ErrorText();
    // The peak is reset, then VmRSS is taken before the read and VmHWM after it, so their
    // difference covers only this read.
    vtftest::ResetPeakResident();
    const double before = vtftest::ResidentMegabytes("VmRSS:");
    {
        StateGeometry g(f, 1);
        EXPECT_FALSE(g.ok);
    }
    const double peak = vtftest::ResidentMegabytes("VmHWM:");
    EXPECT_NE(f.ErrorText().find("The data section says it expands to 1073741824 bytes, more than the 12 its "
                                 "block's counts need"),
              std::string::npos)
        << f.ErrorText();
    // The settings are put back before the skip below, which would otherwise return with them
    // still set.
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
    if (before < 0 || peak < 0) GTEST_SKIP() << "no resident memory figures in /proc";
    // A growth of less than 64 MB shows that nothing near the announced 1 GiB was expanded.
    EXPECT_LT(peak - before, 64.0);
}

// A result of two parts, one *RESULTS block each: the compressed file's
// blocks are expanded ahead side by side, and every form gives each part
// its own values.
TEST(VTFReaderGeometry, AResultOfTwoPartsReadsAlikeInEveryForm) {
    const int n = 1100;  // sections long enough to be compressed
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ReaderFixture f;
        const std::string path = f.WriteForm(form, [&](VTFParser& writer) {
            std::vector<int> beams;
            for (int i = 0; i + 1 < n; ++i) beams.insert(beams.end(), {i, i + 1});
            // Each part gets its own node block, element block and *RESULTS block. The value 100 *
            // p + 0.5 * i tells both the part and the node from a single number.
            for (int p = 0; p < 2; ++p) {
                WriteNodes(writer, 1 + p, n);
                WriteElements(writer, 3 + p, 1 + p, {{VT_ELEMENT_BEAM, beams}});
                VTFResultBlock values(&writer, 10 + p);
                values.SetDimension(1);
                values.SetMapToBlock(1 + p);
                values.SetMapping(VTFResultBlock::PER_NODE);
                VTFloatArray v;
                for (int i = 0; i < n; ++i) v.Set(i, 100.0f * p + 0.5f * i);
                ASSERT_TRUE(values.SetScalarValues(v, nullptr));
                ASSERT_TRUE(values.WriteBlock()) << vtftest::BlockErrorText(values);
            }
            VTFDArireScalarBlock scalar(&writer, 20);
            auto* step = new VTFDArireStep;
            step->m_iStepNumber = 1;
            // The one scalar step lists both *RESULTS blocks, so state 1's scalar has two parts.
            step->m_ids.Add(10);
            step->m_ids.Add(11);
            ASSERT_TRUE(scalar.AddStep(step));
            ASSERT_TRUE(scalar.WriteBlock()) << vtftest::BlockErrorText(scalar);
            GeometryStepSpec geometryStep;
            geometryStep.elements = {3, 4};
            WriteGeometry(writer, {geometryStep});
        });
        ASSERT_TRUE(f.Open(path)) << f.ErrorText();
        StateGeometry g(f, 1);
        ASSERT_TRUE(g.ok) << f.ErrorText();
        VTDataScalarResult* result = new VTDataScalarResult;
        VTRefCountClass::AddRef(result);
        VTFEMResultSpec wanted;
        wanted.stateID = 1;
        wanted.resultID = VTResultID(20, -1);
        wanted.SetGeometry(g.geometry);
        EXPECT_TRUE(f.reader->GetScalar(wanted, result, nullptr)) << f.ErrorText();
        // The loop runs only when both parts came back. The check after it reports the case where
        // they did not.
        for (int p = 0; p < 2 && result->GetNumParts() == 2; ++p) {
            const VTFloatArray* values = result->GetPartResult(p)->GetValueArray();
            ASSERT_EQ(values->GetNumItems(), n) << "part " << p;
            for (int i = 0; i < n; ++i) ASSERT_EQ((*values)[i], 100.0f * p + 0.5f * i) << "part " << p;
        }
        EXPECT_EQ(result->GetNumParts(), 2);
        VTRefCountClass::Release(result);
    }
}

// The references are checked in parts on the threads: the first one past
// the nodes is the one named, wherever the parts split them.
TEST(VTFReaderGeometry, TheFirstReferencePastTheNodesIsNamedOnEveryThreadCount) {
    std::vector<int> beams;
    // 400 beams around a ring of 50 nodes, with node i joined to node (i + 1) mod 50.
    for (int i = 0; i < 400; ++i) beams.insert(beams.end(), {i % 50, (i + 1) % 50});
    // Index 301 is the second node of beam 150. Written as 77 counting from 0, the message names
    // it as node 78.
    beams[301] = 77;  // element 150
    // Beam 300's second node, 99, is also past the nodes, but it lies later in the list, so 78
    // must still be the one named.
    beams[601] = 60;
    beams[602] = 99;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        VTSetNumWorkerThreads(threads);
        VTTestSetParallelMinimum(threads > 1 ? 1 : 0);
        ReaderFixture f;
        const std::string path = f.WriteForm(BINARY_FORM, [&](VTFParser& writer) {
            WriteNodes(writer, 1, 50);
            WriteElements(writer, 2, 1, {{VT_ELEMENT_BEAM, beams}});
            GeometryStepSpec step;
            step.elements = {2};
            WriteGeometry(writer, {step});
        });
        ASSERT_TRUE(f.Open(path)) << f.ErrorText();
        StateGeometry g(f, 1);
        EXPECT_FALSE(g.ok);
        EXPECT_NE(
            f.ErrorText().find("Element block 2 with Node block 1 has a reference to node 78 which does not exist."),
            std::string::npos)
            << f.ErrorText();
    }
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
}

TEST(VTFReaderGeometry, BrokenReferencesOfAPartFailWithTheirTexts) {
    const struct {
        const char* what;
        std::string blocks;
        int code;
        const char* text;
    } cases[] = {
        {"missing element block", GeometryText({{1, "%ELEMENTS\n9\n"}}), 1210,
         "The geometry refers to an Element block with ID: 9, which does not exist."},
        {"missing face set", GeometryText({{1, "%INDEXEDFACESET\n9\n"}}), 1210,
         "The geometry refers to an IFS block with ID: 9, which does not exist."},
        {"element block with missing node block",
         "*ELEMENTS 2\n%NODES #4\n%TRIANGLES\n1 2 3\n" + GeometryText({{1, "%ELEMENTS\n2\n"}}), 1200,
         "Element block 2 has a reference to Node block 4 which does not exist."},
        {"face set with missing node block",
         "*INDEXEDFACESET 2\n%NODES #4\n1 2 -3\n" + GeometryText({{1, "%INDEXEDFACESET\n2\n"}}), 1200,
         "IFS block 2 has a reference to Node block 4 which does not exist."},
        {"face-set node ID not in the block",
         "*NODES 5\n%WITH_ID\n10 0 0 0\n20 1 0 0\n30 0 1 0\n*INDEXEDFACESET 2\n%NODES #5\n%MAP_NODE_IDS\n10 20 -40\n" +
             GeometryText({{1, "%INDEXEDFACESET\n2\n"}}),
         1200, "IFS block 2 with Node block 5 has a reference to node 40 which does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderFixture f;
        // A failed open skips to the next case instead of ending the test, so the remaining cases
        // still run.
        if (!f.OpenText(Text(NodesText(1, 3) + c.blocks))) {
            ADD_FAILURE() << f.ErrorText();
            continue;
        }
        StateGeometry g(f, 1);
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(f.ErrorCode(), c.code);
        EXPECT_NE(f.ErrorText().find(c.text), std::string::npos) << f.ErrorText();
        // Each failure leaves the geometry without parts.
        EXPECT_EQ(g.geometry->GetNumParts(), 0);
    }
}

TEST(VTFReaderGeometry, AFaceSetPartIsRenumberedToTheNodesItUses) {
    const struct {
        const char* what;
        std::string blocks;
    } cases[] = {
        {"node indices", NodesText(1, 10) + "*INDEXEDFACESET 2\n%NODES #1\n%PART_ID 6\n4 8 -10\n10 4 -8\n"},
        {"node IDs", "*NODES 1\n%WITH_ID\n" +
                         [] {
                             std::string text;
                             for (int i = 0; i < 10; ++i)
                                 text += std::to_string(100 + i) + " " + std::to_string(i) + " 0 0\n";
                             return text;
                         }() +
                         "*INDEXEDFACESET 2\n%NODES #1\n%PART_ID 6\n%MAP_NODE_IDS\n103 107 -109\n109 103 -107\n"},
        {"node IDs read as indices",
         NodesText(1, 10) + "*INDEXEDFACESET 2\n%NODES #1\n%PART_ID 6\n%MAP_NODE_IDS\n3 7 -9\n9 3 -7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderFixture f;
        ASSERT_TRUE(f.OpenText(Text(c.blocks + GeometryText({{1, "%INDEXEDFACESET\n2\n"}})))) << f.ErrorText();
        StateGeometry g(f, 1);
        ASSERT_TRUE(g.ok) << f.ErrorText();
        const VTDataFEMPart* part = g.Part(0);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetID(), 6);
        EXPECT_EQ(part->GetElements(), nullptr);
        EXPECT_EQ(Ints(part->GetNodes()->GetSourceIndices()), (std::vector<int>{3, 7, 9}));
        EXPECT_EQ(part->GetNodes()->GetCoordinates()->GetData()[2].x, 9.0f);
        ASSERT_NE(part->GetFaceSet(), nullptr);
        // The two triangles on nodes 3, 7, 9 and 9, 3, 7 become 0, 1, 2 and 2, 0, 1 in the part's
        // own numbering.
        EXPECT_EQ(Ints(&part->GetFaceSet()->GetIFS()->GetConnects()), (std::vector<int>{0, 1, 2, 2, 0, 1}));
    }
}

TEST(VTFReaderGeometry, EveryAllocationFailureOfAPartIsReported) {
    const struct {
        const char* what;
        std::string blocks;
        int type;
    } cases[] = {
        {"face set", NodesText(1, 10) + "*INDEXEDFACESET 2\n%NODES #1\n4 8 -10\n", IFS},
        {"element block", NodesText(1, 10) + "*ELEMENTS 2\n%NODES #1\n%TRIANGLES\n4 8 10\n", ELEMENTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderFixture f;
        ASSERT_TRUE(f.OpenText(Text(c.blocks + GeometryText({{1, "%ELEMENTS\n9\n"}})))) << f.ErrorText();
        VTFBlock* block = f.Block(c.type, 2);
        int failures = 0, allocation = 0;
        // Each pass frees both blocks so they are loaded again, then sets the failure hook with a
        // growing second argument before building one part.
        for (int skip = 0; skip < 80; ++skip) {
            SCOPED_TRACE(skip);
            block->FreeBlock();
            f.Block(NODES, 1)->FreeBlock();
            VTTestSetAllocFailures(1, skip);
            // The block is handed to the CreateFEMPart for its own kind.
            VTDataFEMPart* part = c.type == IFS
                                      ? f.reader->CreateFEMPart(static_cast<VTFIndexedFaceSetBlock*>(block), 6)
                                      : f.reader->CreateFEMPart(static_cast<VTFElementBlock*>(block), 6);
            VTTestSetAllocFailures(0);
            if (part) {
                VTRefCountClass::Release(part);  // the reference CreateFEMPart hands over
                continue;
            }
            // No part comes back without the reason.
            ++failures;
            EXPECT_TRUE(f.reader->HasError());
            allocation += f.ErrorText().find("Allocation failed") != std::string::npos;
            f.reader->ClearError();
        }
        // More than three passes must fail, and more than three of those must say "Allocation
        // failed".
        EXPECT_GT(failures, 3);
        EXPECT_GT(allocation, 3);
    }
}

TEST(VTFReaderGeometry, CrossSectionsReachTheBeams) {
    ReaderFixture f;
    const std::string path = f.WriteForm(BINARY_FORM, [&](VTFParser& writer) {
        WriteNodes(writer, 1, 21);
        std::vector<int> beams;
        // 20 beams that share nodes in a chain from 0 to 20.
        for (int e = 0; e < 20; ++e) beams.insert(beams.end(), {e, e + 1});
        // A group of 20 beams with one PIPE section, then two beams with an L
        // section whose orientation is 2.9, and a short IORH list, then
        // three sections for two beams.
        WriteElements(
            writer, 2, 1,
            {{VT_ELEMENT_BEAM, beams, 30}, {VT_ELEMENT_BEAM, {0, 1, 1, 2}, 31}, {VT_ELEMENT_BEAM, {2, 3, 3, 4}, 32}});
        VTFCrossections pipe(&writer, 30);
        ASSERT_TRUE(pipe.SetNumSections(1));
        pipe.SetType(VTFCrossections::PIPE, 0);
        VTFloatArray values;
        values.Set(0, 0.5f);
        values.Set(1, 0.05f);
        ASSERT_TRUE(pipe.SetParameters(values, 0));
        // e2 and e3 are (0, 1, 0) and (0, 0, 1), and the loop below reads them back as the offset
        // vectors 1 and 2.
        const float e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0}, e3[3] = {0, 0, 1};
        pipe.SetEccentricities(e1, e2, e3, 0);
        pipe.SetOffsets(0.25f, -0.25f, 0);
        ASSERT_TRUE(pipe.WriteBlock()) << vtftest::BlockErrorText(pipe);
        VTFCrossections sections(&writer, 31);
        ASSERT_TRUE(sections.SetNumSections(2));
        sections.SetType(VTFCrossections::L_SECTION, 0);
        VTFloatArray l;
        for (float v : {1.0f, 2.0f, 0.1f, 0.2f, 2.9f}) l.Set(l.GetNumItems(), v);
        ASSERT_TRUE(sections.SetParameters(l, 0));
        sections.SetType(VTFCrossections::NONE, 1);
        ASSERT_TRUE(sections.WriteBlock()) << vtftest::BlockErrorText(sections);
        VTFCrossections extra(&writer, 32);
        ASSERT_TRUE(extra.SetNumSections(3));
        VTFloatArray one;
        one.Set(0, 3.0f);
        for (int i = 0; i < 3; ++i) {
            extra.SetType(i == 2 ? VTFCrossections::BAR : VTFCrossections::IORH, i);
            ASSERT_TRUE(extra.SetParameters(one, i));
        }
        ASSERT_TRUE(extra.WriteBlock()) << vtftest::BlockErrorText(extra);
        GeometryStepSpec step;
        step.elements = {2};
        WriteGeometry(writer, {step});
    });
    ASSERT_TRUE(f.Open(path)) << f.ErrorText();
    StateGeometry g(f, 1);
    ASSERT_TRUE(g.ok) << f.ErrorText();
    const VTElementExpansionManager* manager = g.Part(0)->GetElements()->GetElementExpansion();
    ASSERT_NE(manager, nullptr);
    // Counts the 24 beams of the three groups.
    ASSERT_EQ(manager->GetNumElements(), 24);
    const auto* pipe = dynamic_cast<const VTBeamCrossSectionPipe*>(manager->GetByID(0));
    ASSERT_NE(pipe, nullptr);
    EXPECT_FLOAT_EQ(pipe->GetParam(0), 0.5f);
    EXPECT_FLOAT_EQ(pipe->GetParam(1), 0.05f);
    EXPECT_FLOAT_EQ(pipe->GetOffsetY(), 0.25f);
    EXPECT_FLOAT_EQ(pipe->GetOffsetZ(), -0.25f);
    for (int e = 0; e < 20; ++e) {
        SCOPED_TRACE(e);
        // All 20 beams share the one pipe object.
        EXPECT_EQ(manager->GetByID(e), pipe);
        EXPECT_EQ(manager->GetOffsetVector(e, 1)->y, 1.0f);
        EXPECT_EQ(manager->GetOffsetVector(e, 2)->z, 1.0f);
    }
    const auto* l = dynamic_cast<const VTBeamCrossSectionL*>(manager->GetByID(20));
    ASSERT_NE(l, nullptr);
    // The L section's fifth parameter, 2.9, reads back as orientation code 2.
    EXPECT_EQ(l->GetOrientationCode(), 2);
    EXPECT_FLOAT_EQ(l->GetParam(3), 0.2f);
    // A NONE section is an empty entry of the list, named by its element.
    EXPECT_EQ(manager->GetByID(21), nullptr);
    // The list holds the pipe, the L, the empty NONE entry at position 2, and block 32's three
    // sections, which makes six.
    EXPECT_EQ(manager->GetNumItems(), 6);
    EXPECT_EQ(manager->GetAt(2), nullptr);
    // Parameters the section does not hold are 0; a third section past the
    // last element is listed but names no element.
    const auto* iorh = dynamic_cast<const VTBeamCrossSectionIORH*>(manager->GetByID(22));
    ASSERT_NE(iorh, nullptr);
    EXPECT_FLOAT_EQ(iorh->GetParam(0), 3.0f);
    // IORH parameters 1 to 5 were never written and read as 0.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(iorh->GetParam(i), 0.0f);
    // Beam 23 takes block 32's second section. The third section, the bar, is listed at position 5
    // but belongs to no beam.
    EXPECT_NE(dynamic_cast<const VTBeamCrossSectionIORH*>(manager->GetByID(23)), nullptr);
    EXPECT_NE(dynamic_cast<const VTBeamCrossSectionBar*>(manager->GetAt(5)), nullptr);
}

TEST(VTFReaderGeometry, ElementPropertiesReachTheElements) {
    ReaderFixture f;
    ASSERT_TRUE(
        f.OpenText(Text(NodesText(1, 4) + "*ELEMENTS 2\n%NODES #1\n%TRIANGLES\n1 2 3\n2 3 4\n" +
                        "*ELEMENTPROPERTIES 3\n%ELEMENTS #2\n7\n8\n" + "*ELEMENTPROPERTIES 4\n%ELEMENTS #9\n1\n" +
                        "*ELEMENTPROPERTIES 5\n%ELEMENTS #2\n70\n80\n" + GeometryText({{1, "%ELEMENTS\n2\n"}}))))
        << f.ErrorText();
    StateGeometry g(f, 1);
    ASSERT_TRUE(g.ok) << f.ErrorText();
    const VTDataFEMElements* elements = g.Part(0)->GetElements();
    // The two property arrays keep the file order of blocks 3 and 5.
    ASSERT_EQ(elements->GetNumPropertyArrays(), 2);
    EXPECT_EQ(Ints(elements->GetPropertyArray(0)), (std::vector<int>{7, 8}));
    EXPECT_EQ(Ints(elements->GetPropertyArray(1)), (std::vector<int>{70, 80}));
}

TEST(VTFReaderGeometry, TheThreeFormsGiveTheSameGeometry) {
    std::vector<std::vector<float>> coordinates;
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ReaderFixture f;
        ASSERT_TRUE(f.Open(f.WriteForm(form, WriteSmallModel))) << f.ErrorText();
        StateGeometry g(f, 1);
        ASSERT_TRUE(g.ok) << f.ErrorText();
        // The face-set part is numbered 1 and the element part is 7.
        ASSERT_EQ(g.PartIDs(), (std::vector<int>{1, 7}));
        EXPECT_EQ(Ints(g.Part(0)->GetNodes()->GetSourceIndices()), (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(Ints(&g.Part(0)->GetFaceSet()->GetIFS()->GetConnects()), (std::vector<int>{0, 1, 2}));
        // The element part uses nodes 0, 1, 2 and 4, so its second triangle's node 4 becomes
        // position 3.
        EXPECT_EQ(Ints(g.Part(1)->GetNodes()->GetSourceIndices()), (std::vector<int>{0, 1, 2, 4}));
        EXPECT_EQ(Ints(&g.Part(1)->GetElements()->GetConnects()), (std::vector<int>{0, 1, 2, 1, 2, 3}));
        std::vector<float> xyz;
        for (int p = 0; p < 2; ++p) {
            const VTVectorArray& c = *g.Part(p)->GetNodes()->GetCoordinates();
            for (int i = 0; i < c.GetNumItems(); ++i) xyz.insert(xyz.end(), {c[i].x, c[i].y, c[i].z});
        }
        coordinates.push_back(xyz);
    }
    // Exact equality: the binary and compressed forms must give the same floats as the text form.
    EXPECT_EQ(coordinates[0], coordinates[1]);
    EXPECT_EQ(coordinates[1], coordinates[2]);
}
