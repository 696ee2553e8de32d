// The VTF reader through a database of the engine's data manager: the engine
// instance installs it as reader type 1, a .vtf file name finds it, and the
// first state's geometry is built through it; a file read so is written
// again by the VTF export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFReaderTestFiles.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOColorLegend.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOVTFExport.h"

using namespace vtfblockfiles;
using namespace vtfreaderfiles;

namespace vtfreaderdatabasetest {

// Four nodes at the corners of a unit square, one quadrilateral in element block 2 on part 5 whose
// 1-based node references 1 2 4 3 run round the square, and geometry step 1 named "load" that
// lists block 2; the tests below expect one part with ID 5, four nodes and one element from it.
std::string ModelText() {
    return "*VTF-1.00\n*NODES 1\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
           "*ELEMENTS 2\n%NODES #1\n%PART_ID 5\n%QUADS\n1 2 4 3\n"
           "*DARIREGEOMETRY 1\n%STEP 1\n%STEPNAME \"load\"\n%ELEMENTS\n2\n";
}

}  // namespace vtfreaderdatabasetest

using namespace vtfreaderdatabasetest;

TEST(VTFReaderDatabase, TheEngineInstanceRegistersTheReader) {
    vorntest::TempDir folder;
    DatabaseOverFile d(folder.File("none.vtf"));
    VTDataInterface* factory = d.Manager()->GetInterfaceDirectory()->FindFactory(VT_DATA_INTERFACE_VTF);
    ASSERT_NE(dynamic_cast<VTDataVTFInterface*>(factory), nullptr);
    const VTDataInterfaceFileType type = factory->GetFileFilter();
    EXPECT_STREQ(type.name.GetStr(), "VTF");
    EXPECT_STREQ(type.description.GetStr(), "VTF File");
    EXPECT_STREQ(type.pattern.GetStr(), "*.vtf");
}

TEST(VTFReaderDatabase, OpensAFileAndBuildsTheFirstState) {
    vorntest::TempDir folder;
    const std::string path = folder.File("model.vtf");
    vorntest::WriteFile(path, ModelText());
    DatabaseOverFile d(path);
    // Open reads the file's metadata: one state, named from %STEPNAME; the geometry itself is
    // built only by AddFirstState.
    ASSERT_TRUE(d.db->Open(nullptr)) << d.ErrorText();
    EXPECT_TRUE(d.db->IsOpen());
    ASSERT_NE(dynamic_cast<VTDataVTFInterface*>(d.db->GetDataInterface()), nullptr);
    ASSERT_EQ(d.db->GetMetaData()->m_apStateInfo.GetNumItems(), 1);
    EXPECT_STREQ(d.db->GetMetaData()->m_apStateInfo.GetAt(0)->m_sName.GetStr(), "load");
    ASSERT_TRUE(d.db->AddFirstState()) << d.ErrorText();
    ASSERT_EQ(d.db->GetNumStates(), 1);
    const VTDataFEMModel* model = d.db->GetState(0)->GetModel(0);
    ASSERT_NE(model, nullptr);
    const VTDataFEMGeometry* geometry = model->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->GetNumParts(), 1);
    // The part's ID comes from %PART_ID in the element block header, not from the block ID 2.
    EXPECT_EQ(geometry->GetPart(0)->GetID(), 5);
    EXPECT_EQ(geometry->GetPart(0)->GetNumNodes(), 4);
    EXPECT_EQ(geometry->GetPart(0)->GetNumElements(), 1);
}

TEST(VTFReaderDatabase, AVtfNameOfAnotherFileFindsNoReader) {
    vorntest::TempDir folder;
    const std::string path = folder.File("model.vtf");
    // The name ends in .vtf but the text has no *VTF header, so no reader takes the file; the
    // database reports 1302 and stays closed.
    vorntest::WriteFile(path, "solid cube\nendsolid\n");
    DatabaseOverFile d(path);
    EXPECT_FALSE(d.db->Open(nullptr));
    EXPECT_EQ(d.db->GetErrorCode(), 1302);
    EXPECT_FALSE(d.db->IsOpen());
}

TEST(VTFReaderDatabase, ABrokenBlockFailsOpenUnderTheParseMessage) {
    vorntest::TempDir folder;
    const std::string path = folder.File("model.vtf");
    // The element block names no node block: the parse refuses the file.
    vorntest::WriteFile(path, "*VTF-1.00\n*NODES 1\n0 0 0\n*ELEMENTS 2\n%POINTS\n1\n");
    DatabaseOverFile d(path);
    EXPECT_FALSE(d.db->Open(nullptr));
    EXPECT_EQ(d.db->GetErrorCode(), 1200);
    const std::string text = d.ErrorText();
    // The inner message is searched for from the position of the parse message, so the test passes
    // only when the block's message follows the outer parse error in the chained text.
    const size_t parse = text.find("Error parsing VTF file");
    ASSERT_NE(parse, std::string::npos) << text;
    EXPECT_NE(text.find("No valid node block is referenced in the header of *ELEMENTS.", parse), std::string::npos)
        << text;
    EXPECT_FALSE(d.db->IsOpen());
}

// The whole models of the kept fuzz corpus open in every form and build their
// first state.
TEST(VTFReaderDatabase, TheCorpusModelsOpenInEveryForm) {
    // The three corpus files hold one model in the three forms, so each must give the same two
    // parts: the first with ID 3 and three nodes, the second with four nodes.
    for (const char* name : {"ascii_reader_model", "binary_reader_model", "compressed_reader_model"}) {
        SCOPED_TRACE(name);
        DatabaseOverFile d(std::string(VORN_FUZZ_CORPUS_DIR) + "/vtf_file/" + name);
        ASSERT_TRUE(d.db->Open(nullptr)) << d.ErrorText();
        ASSERT_TRUE(d.db->AddFirstState()) << d.ErrorText();
        const VTDataFEMGeometry* geometry = d.db->GetState(0)->GetModel(0)->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GetNumParts(), 2);
        EXPECT_EQ(geometry->GetPart(0)->GetID(), 3);
        EXPECT_EQ(geometry->GetPart(0)->GetNumNodes(), 3);
        EXPECT_EQ(geometry->GetPart(1)->GetNumNodes(), 4);
    }
}

// A file of another writer whose element block holds a group of unknown
// elements without IDs (beside a quadrilateral, with element properties for
// all three) is read, exported again in every form and read back: every
// element stays, and so do its properties.
TEST(VTFReaderDatabase, UnknownElementsWithoutIDsSurviveAnExportInEveryForm) {
    // Each of the three inputs is exported in each of the three forms, nine round trips, each into
    // its own temporary folder.
    for (const char* input : {"ascii_unknown_elements_without_ids", "binary_unknown_elements_without_ids",
                              "compressed_unknown_elements_without_ids"}) {
        for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
            SCOPED_TRACE(std::string(input) + " written " + FormName(form));
            vorntest::TempDir folder;
            const std::string path = folder.File("again.vtf");
            {
                // The inner scope ends the first database and its engine instance before a second
                // database reads the exported file.
                DatabaseOverFile d(std::string(VORN_FUZZ_CORPUS_DIR) + "/vtf_file/" + input);
                ASSERT_TRUE(d.db->Open(nullptr)) << d.ErrorText();
                ASSERT_TRUE(d.db->AddFirstState()) << d.ErrorText();
                VTFExport exporter;
                exporter.SetFileName(VTString(path.c_str()));
                exporter.GetSettings().binary = form != ASCII_FORM;
                exporter.GetSettings().compressed = form == COMPRESSED_FORM;
                // Element properties are asked for explicitly, since the read-back check at the
                // end needs the property array.
                exporter.GetSettings().elementProperties = 1;
                ASSERT_TRUE(exporter.Export(*d.db, nullptr)) << exporter.GetErrorCode();
            }
            DatabaseOverFile again(path);
            ASSERT_TRUE(again.db->Open(nullptr)) << again.ErrorText();
            ASSERT_TRUE(again.db->AddFirstState()) << again.ErrorText();
            const VTDataFEMGeometry* geometry = again.db->GetState(0)->GetModel(0)->GetGeometry();
            ASSERT_NE(geometry, nullptr);
            ASSERT_EQ(geometry->GetNumParts(), 1);
            const VTDataFEMElements* elements = geometry->GetPart(0)->GetElements();
            ASSERT_NE(elements, nullptr);
            // The quadrilateral and the two unknown elements make three; index 0 must stay a
            // quadrilateral and index 2 unknown, so the group order survives the export.
            ASSERT_EQ(elements->GetNumElements(), 3);
            EXPECT_EQ(elements->GetElementType(0), VT_ELEMENT_QUAD);
            EXPECT_EQ(elements->GetElementType(2), VT_ELEMENT_UNKNOWN);
            ASSERT_EQ(elements->GetNumPropertyArrays(), 1);
            const VTIntArray& properties = *elements->GetPropertyArray(0);
            // The single property array keeps one value per element in element order, unknown
            // elements included.
            EXPECT_EQ(std::vector<int>(properties.GetData(), properties.GetData() + properties.GetNumItems()),
                      std::vector<int>({11, 12, 13}));
        }
    }
}

// A part colour outside 0..1 in a file reaches the parts legend of a frame
// set over the file clamped, never as a wrapped byte.
TEST(VTFReaderDatabase, PartColoursOutsideZeroToOneReachThePartsLegendClamped) {
    DatabaseOverFile d(std::string(VORN_FUZZ_CORPUS_DIR) + "/vtf_file/ascii_part_colors_outside_range");
    ASSERT_TRUE(d.db->Open(nullptr)) << d.ErrorText();
    // The frame set must be registered with the display manager's frame set manager before its
    // generator can find the database through the instance.
    auto* frameSet = new VTFrameSet();
    ASSERT_GE(d.Instance().GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Database ID 1 is the ID DatabaseOverFile gave the database; the state ID is taken from the
    // first state of the metadata rather than assumed.
    ASSERT_TRUE(generator->SetDatabaseID(1));
    generator->SetFEMModelID(1);
    ASSERT_TRUE(generator->SetStateID(d.db->GetMetaData()->m_apStateInfo.GetAt(0)->GetID()));
    ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
    VTColorLegend* legend = nullptr;
    // Every legend is scanned and the last one of the parts kind is kept; a missing parts legend
    // fails the next assertion.
    for (int i = 0; i < frameSet->GetColorLegendHandler()->GetNumLegends(); ++i)
        if (frameSet->GetColorLegendHandler()->GetLegendAt(i)->GetLegendKind() == VTColorLegend::KIND_PARTS)
            legend = frameSet->GetColorLegendHandler()->GetLegendAt(i);
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->GetNumLevels(), 1);
    EXPECT_EQ(legend->GetLevel(0)->levelID, 5);
    // One level for part 5; a colour component outside 0..1 must appear as 0 or 255, not as the
    // byte a wrapped conversion would give.
    EXPECT_EQ(legend->GetLevel(0)->topColor, VTColorUbyte(0, 255, 127));
}
