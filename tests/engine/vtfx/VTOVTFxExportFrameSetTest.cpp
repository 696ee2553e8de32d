// The VTFx exporter filling a database from a generated frame set: states of
// one geometry of two hexahedra, a node scalar per state, read through the
// scripted data interface; the archive is parsed back and every block read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "../../engine/data/ElementModels.h"
#include "FakeDataInterface.h"
#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOColorLegend.h"
#include "VTOCutIsoSettings.h"
#include "VTOToolManagers.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include "VTOIFSGeometry.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOProperties.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxXml.h"

using vorntest::FakeInterfaceScript;
using vorntest::FakeVTFReaderInstall;

namespace vtfxexportframesettest {

// Fetches the error the holder last recorded and returns its text as a std::string. Tests print it
// when an export step fails and search it for expected phrases.
std::string FramesMessage(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return error.GetText(false, -1).GetStr();
}

// Copies a VTIntArray into a std::vector so gtest can compare and print it. An empty array gives
// an empty vector without building a range from GetData.
std::vector<int> FramesInts(const VTIntArray& a) {
    return a.GetNumItems() ? std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()) : std::vector<int>();
}

// Three states of model 1 sharing geometry 1: one part of two hexahedra
// (12 nodes), a per-node scalar 10 (value = state x 100 + node) and element
// set 60 of the second hexahedron.
class ExportFrameSetTest : public ::testing::Test {
protected:
    // Builds the database, installs the scripted reader hooks, opens the database, then points the
    // frame set's generator at it. The hooks are assigned before Open, so they are in place for
    // every read the database makes from then on.
    void SetUp() override {
        ASSERT_TRUE(m_instance.Init());
        // ID 3 is the ID SetDatabaseID(3) names further down; the generator finds the database by
        // it.
        m_db = new VTDatabase();
        m_db->SetID(3);
        ASSERT_GE(m_instance.GetDataManager()->m_apDatabases.Add(m_db), 0);
        VTStringArray names;
        // The same file name is passed to every VTFxDatabase::Create in this file.
        names.Set(0, "result.vtf");
        m_db->SetFileNames(names);
        FakeInterfaceScript& script = m_install.Script();
        // Meta data of three states, IDs 1 to 3, each named "Step n" with reference value 0.5 x n.
        // For example, state 2 gets "Step 2" and 1.0, which the first test reads back from the
        // state-info block. Every state lists model 1 and geometry 1, so all frames share one
        // geometry.
        script.fillMetaData = [](VTDatabaseMetaData* md, void*) {
            for (int id = 1; id <= 3; ++id) {
                VTDataStateInfo* info = new VTDataStateInfo();
                info->m_iID = id;
                info->m_sName = VTStringFormat("Step %d", id);
                info->m_fRefValue = 0.5f * id;
                info->m_iStateType = 0;
                info->m_aiModelIDs.Add(1);
                info->m_aiGeometryIDs.Add(1);
                md->m_apStateInfo.Add(info);
            }
            // The single model 1. The generator is set to model 1 at the end of the setup.
            VTDataFEMModelInfo* model = new VTDataFEMModelInfo();
            model->m_iID = 1;
            model->m_bReadFromInterface = true;
            md->m_apFEMModelInfo.Add(model);
            // Scalar 10 starts with mapping 1, one value per node, to match getScalar's 12 node
            // values. Several tests overwrite this m_iMapping after setup.
            VTDataResultInfo* scalar = new VTDataResultInfo();
            scalar->m_iID = 10;
            scalar->m_iMapping = 1;
            scalar->m_sName = "Stress";
            md->m_apScalarInfo.Add(scalar);
            // Displacement 20 exists only in the meta data until a test sets it as the generator's
            // displacement result.
            VTDataResultInfo* displacement = new VTDataResultInfo();
            displacement->m_iID = 20;
            displacement->m_iMapping = 1;
            displacement->m_sName = "Shift";
            md->m_apDisplacementInfo.Add(displacement);
            // Set 60 is named here. Its single item comes from getSet below.
            VTDataSetInfo* set = new VTDataSetInfo();
            set->m_iID = 60;
            set->m_sName = "Second";
            md->m_apSetInfo.Add(set);
            return true;
        };
        // The flag is copied at setup time. ExportMixedShellsTest sets it before calling this
        // SetUp, so the hooks see its value and do not depend on later changes.
        const bool shells = m_mixedShells;
        // Every geometry request gets one part, ID 1, on either the 2 x 1 x 1 hexahedron block or
        // the three shells. The geometry takes the ID asked for.
        script.getGeometry = [shells](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
            target->SetID(wanted.geometryID);
            VTDataFEMPart* part = new VTDataFEMPart();
            part->SetID(1);
            VTDataFEMElements* elements = new VTDataFEMElements();
            VTNodes* nodes = new VTNodes();
            if (shells)
                MixedShells(elements, nodes);
            else
                elementmodels::HexBlock(2, 1, 1, elements, nodes);
            part->SetElements(elements);
            part->SetNodes(nodes);
            // The hook reports failure when AddPart returns a negative index.
            return target->AddPart(part) >= 0;
        };
        // Values are built on each request. In shell mode the mapping is read from the database's
        // meta data at call time, so a test may change it before Generate. Otherwise there are 12
        // node values of 100 x state + node; for example, state 2 node 5 gives 205.
        script.getScalar = [this, shells](const VTFEMResultSpec& wanted, VTDataScalarResult* target) {
            VTDataPartScalarResult* part = new VTDataPartScalarResult();
            // MixedShellValues fills the part it is given and returns it, so one call both builds
            // the values and adds them.
            if (shells) return target->AddPartResult(MixedShellValues(m_db->GetMetaData()->m_apScalarInfo[0]->m_iMapping, part)) >= 0;
            part->SetMapping(1);
            // 12 values, one per node of the hexahedron block.
            part->SetNumResults(12, false);
            for (int i = 0; i < 12; ++i) part->SetValue(i, 100.0f * wanted.stateID + i);
            return target->AddPartResult(part) >= 0;
        };
        // Displacement 20: node i of state s moves by (s / 100, i / 10, 0).
        script.getDisplacement = [](const VTFEMResultSpec& wanted, VTDataDisplacements* target) {
            // The displacement takes the result ID of the request, that is, 20 in the tests that
            // ask for it.
            target->SetID(wanted.resultID.resultID);
            VTNodes* nodes = new VTNodes();
            // One vector per node of the 12. For example, state 3 node 4 gives (0.03, 0.4, 0).
            nodes->SetNumNodes(12);
            for (int i = 0; i < 12; ++i)
                (*nodes->GetCoordinates())[i] = VTVector(0.01f * wanted.stateID, 0.1f * i, 0.0f);
            VTDataPartDisplacements* part = new VTDataPartDisplacements();
            part->SetNodes(nodes);
            return target->AddPartDisplacements(part) >= 0;
        };
        // Every set request gives an element set with one key on item 1. The tests read this back
        // as set item 1 in block 1.
        script.getSet = [](const VTFEMSetSpec& wanted, VTDataSet* target) {
            target->SetID(wanted.setID);
            target->SetType(VTDataSet::ELEMENT_SET);
            VTSelectItemKey key;
            key.Set(VTItemRef(-1, 1, 1, 1), 1, VTSelectItemKey::NO_SUB_INDEX);
            return target->Add(key);
        };
        // Opening comes after all hooks are in place.
        ASSERT_TRUE(m_db->Open(nullptr));
        // Frame set 11 is registered with the display manager's frame set manager before its
        // generator is configured.
        m_frameSet = new VTFrameSet();
        m_frameSet->SetID(11);
        ASSERT_GE(m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(m_frameSet), 0);
        // The generator belongs to the frame set. The tests change it through m_gen and rebuild
        // with Generate.
        m_gen = m_frameSet->GetFrameGenerator();
        // States 1 to 3 give three frames, which the first test asserts.
        ASSERT_TRUE(m_gen->SetDatabaseID(3));
        m_gen->SetFEMModelID(1);
        VTIntArray states;
        for (int id = 1; id <= 3; ++id) states.Add(id);
        ASSERT_TRUE(m_gen->SetStateIDs(states));
        // The fringes show scalar 10. ScalarsWithoutMetaDataOrLegendFail1007 replaces it after
        // Generate.
        m_gen->SetFringeResultID(VTResultID(10, -1));
    }

    // Builds the frames from the generator's current settings. Tests call it after changing
    // generator or meta data settings, and before touching frames or part attributes.
    bool Generate() { return m_gen->GenerateDisplayModel(nullptr, -1, false, false); }

    // Runs the geometry, result, set and state-info steps into a new
    // archive, then parses it back.
    bool Export(VTFxExport& exporter, bool sets = false, bool items = false) {
        // Each call writes a new file, frames1.vtfx, frames2.vtfx and so on. Tests that export
        // more than once never reuse an archive, and path names the latest one.
        path = m_dir.File(VTStringFormat("frames%d.vtfx", ++m_exports).GetStr());
        // A new Written per export, so every read that follows goes to this archive.
        m_out.reset(new Written);
        // The mapping is cleared, so after a second export in the same test the fixture's mapping
        // holds only what that export's ExportGeometry filled in.
        mapping = VTFxGeometryMapping();
        VTFxAccess write;
        // The archive setup sequence: open for creation, write the main VTF.xml, create database 1
        // named "Model". ItemsArchive and two tests repeat it.
        EXPECT_TRUE(write.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        VTFxXmlDocument main(true);
        EXPECT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
        EXPECT_TRUE(write.WriteXmlFile("VTF.xml", &main, false));
        VTFxDatabase writer(&write);
        EXPECT_TRUE(writer.Create("Model", 1, "result.vtf"));
        VTFxGeometryBlock geometry(&writer, 1);
        // The steps run in this order and stop at the first failure, because && short-circuits.
        // Sets and precomputed items run only when asked for.
        bool ok = exporter.ExportGeometry(&writer, &geometry, m_frameSet, mapping, nullptr) &&
                  exporter.ExportResults(&writer, &geometry, m_frameSet, nullptr) &&
                  (!sets || exporter.ExportSets(&writer, &geometry, m_frameSet, nullptr)) &&
                  (!items || exporter.ExportPrecomputedItems(&writer, m_frameSet, 1, nullptr)) &&
                  exporter.ExportStateInfo(&writer, m_frameSet, nullptr);
        // The geometry block is written last, after the steps that filled it, and only when every
        // step succeeded.
        ok = ok && geometry.WriteBlock();
        // The TOC is written and the archive closed and parsed even after a failed step, so
        // failure tests can still check what reached the file.
        EXPECT_TRUE(writer.WriteTOC());
        EXPECT_TRUE(write.Close());
        EXPECT_TRUE(m_out->read.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(m_out->reader.Parse("Database001\\Database.xml", nullptr));
        // Only the steps decide the result. Problems with opening or parsing the file show up as
        // EXPECT failures instead.
        return ok;
    }
    // Looks up the block of the given type and ID in the last parsed archive and casts it to the
    // expected class. The result is null when the block is missing, is of another class, or fails
    // ReadBlock.
    template <class Block>
    Block* Read(int type, int id) {
        Block* block = dynamic_cast<Block*>(m_out->reader.GetBlock(type, id));
        if (block && !block->ReadBlock()) return nullptr;
        return block;
    }

    // A part of shells instead: quadrilateral 0 on nodes 0-3, triangle 1 on
    // nodes 4-6, quadrilateral 2 on nodes 7-10, all in the plane z = 0.
    static void MixedShells(VTDataFEMElements* elements, VTNodes* nodes) {
        elementmodels::Fill(elements, {{VT_ELEMENT_QUAD, {0, 1, 2, 3}},
                                       {VT_ELEMENT_TRIANGLE, {4, 5, 6}},
                                       {VT_ELEMENT_QUAD, {7, 8, 9, 10}}});
        elementmodels::FillNodes(nodes, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {2, 0, 0}, {3, 0, 0}, {2, 1, 0},
                                         {4, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0}});
    }
    // The element (mapping 2), element-node (3) or element-face (4) values
    // of the shells: 10 x (element + 1), plus the element node's place for
    // mapping 3.
    static VTDataPartScalarResult* MixedShellValues(int mapping, VTDataPartScalarResult* part) {
        // Node counts per element, in order: quadrilateral, triangle, quadrilateral.
        const int sizes[3] = {4, 3, 4};
        std::vector<float> values;
        for (int e = 0; e < 3; ++e) {
            const int type = sizes[e] == 4 ? VT_ELEMENT_QUAD : VT_ELEMENT_TRIANGLE;
            // Values per element: one for mapping 2, one per node for mapping 3, and otherwise one
            // per face from the element type table. For mapping 3 this gives 10, 11, 12, 13, 20,
            // 21, 22, 30, 31, 32, 33; for mapping 2 it gives 10, 20, 30.
            const int count = mapping == 2 ? 1 : (mapping == 3 ? sizes[e] : VTElementTypeTable[type].iNumFaces);
            for (int k = 0; k < count; ++k) values.push_back(10.0f * (e + 1) + (mapping == 3 ? k : 0));
        }
        // The part's mapping follows the argument, so it always agrees with the meta data that
        // getScalar passed in.
        part->SetMapping(mapping);
        part->SetNumResults(static_cast<int>(values.size()), false);
        for (size_t i = 0; i < values.size(); ++i) part->SetValue(static_cast<int>(i), values[i]);
        return part;
    }

    // Read once by SetUp. Only ExportMixedShellsTest sets it to true.
    bool m_mixedShells = false;
    // Holds the script whose hooks, call log (Count, calls) and Fail are used by the tests.
    FakeVTFReaderInstall m_install;
    VTDArireAPIInstance m_instance{1};
    VTDatabase* m_db = nullptr;
    VTFrameSet* m_frameSet = nullptr;
    VTFrameGenerator* m_gen = nullptr;
    // Every archive of a test goes into this directory.
    vorntest::TempDir m_dir;
    // The file of the latest Export. The xmllint check lists and pipes the entries of this file.
    std::string path;
    // The archive last written, open for reading.
    struct Written {
        VTFxAccess read;
        VTFxDatabase reader{&read};
    };
    std::unique_ptr<Written> m_out;
    // Counter that numbers the Export files.
    int m_exports = 0;
    // Filled by ExportGeometry. The first test expects geometry 1 to map to 1.
    VTFxGeometryMapping mapping;
};

}  // namespace vtfxexportframesettest

using vtfxexportframesettest::ExportFrameSetTest;
using vtfxexportframesettest::FramesInts;
using vtfxexportframesettest::FramesMessage;

// Three frames on one geometry should give one geometry state with one part, one Nodes and one
// Elements block, three result states and three state-info entries.
TEST_F(ExportFrameSetTest, FramesSharingAGeometryWriteOneStateAndOnePairPerPart) {
    ASSERT_TRUE(Generate());
    ASSERT_EQ(m_frameSet->GetNumFrames(), 3);
    VTFxExport exporter;
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);

    // The geometry block was written under ID 1 in Export.
    auto* geometry = Read<VTFxGeometryBlock>(VTFX_GEOMETRY, 1);
    ASSERT_NE(geometry, nullptr);
    // One state even with three frames, because every frame uses geometry 1.
    ASSERT_EQ(geometry->GetNumStates(), 1);
    const VTFxGeometryState* state = geometry->GetState(0);
    EXPECT_EQ(state->GeometryID, 1);
    EXPECT_EQ(FramesInts(state->DArireAPIGeometryIDs), std::vector<int>{1});
    ASSERT_EQ(state->Parts.GetNumItems(), 1);
    EXPECT_EQ(state->Parts[0]->BlockID, 1);
    EXPECT_EQ(state->Parts[0]->PartID, 1);
    // These counts, like every GetNumBlocks check in this file, run one above the number of blocks
    // the message names.
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_NODES), 2) << "one Nodes block";
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_ELEMENTS), 2) << "one Elements block";
    EXPECT_EQ(mapping.Find(1), 1);
    // One Nodes block took ID 1, so the exporter's next node block ID is 2.
    EXPECT_EQ(exporter.GetNextNodeBlockID(), 2);

    // The drawn surface: the 12 nodes as the view has them, 10 quadrilaterals
    // on them.
    VTPart* part = m_frameSet->GetFrame(0)->GetPart(0);
    // The default export writes the drawn surface, not the finite elements.
    auto* nodes = Read<VTFxNodeBlock>(VTFX_NODES, 1);
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->GetNodes().GetNumItems(), 12);
    const VTVectorArray& shown = *part->GetDisplayNodes()->GetNodeArray();
    // Exact equality: the written nodes are the displayed node coordinates unchanged.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(nodes->GetNodes()[i], shown[i]) << i;
    auto* elements = Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElementGroups(), 1);
    // 10 quadrilaterals is the outer surface of the two hexahedra: 2 x 6 faces minus the 2 faces
    // they share at the seam.
    EXPECT_EQ(elements->GetElementGroup(0)->Type, 4);
    EXPECT_EQ(elements->GetElementGroup(0)->NumElements, 10);
    const VTIntArray& connects = part->GetPartIFS()->GetConnects();
    // The connectivity is written in the same order as the part's surface connects.
    EXPECT_EQ(FramesInts(elements->GetElementGroup(0)->Connectivity), FramesInts(connects));

    // One state entry per frame, each with the values the view shows.
    VTFxResultBlock* result = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
    // The scalar block is found by result ID 10, the fringe result set in SetUp.
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->ReadBlock());
    EXPECT_STREQ(result->GetName().GetStr(), "Stress");
    ASSERT_EQ(result->GetNumStates(), 3);
    for (int s = 0; s < 3; ++s) {
        // State IDs follow the frames: frame s carries state s + 1.
        EXPECT_EQ(result->GetState(s)->ID, s + 1);
        ASSERT_EQ(result->GetState(s)->ResultValues.GetNumItems(), 1);
        // Each state names its ResultValues block by ID, and Read looks it up under that ID.
        auto* values = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, result->GetState(s)->ResultValues[0]);
        ASSERT_NE(values, nullptr);
        // The values point at block ID 1, the ID the part's blocks got in this export.
        EXPECT_EQ(values->GetMapToBlockID(), 1);
        ASSERT_EQ(values->GetValues().GetNumItems(), 12);
        const VTFloatArray& viewed =
            *m_frameSet->GetFrame(s)->GetPart(0)->GetPartScalarResult()->GetDataResult()->GetValueArray();
        // Each frame's values match what the view holds for that frame's part, value by value.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(values->GetValues()[i], viewed[i]) << s << " " << i;
    }

    // A single state-info block with ID 1, holding an entry per exported frame.
    auto* info = Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetNumStates(), 3);
    EXPECT_STREQ(info->GetState(1)->Name.GetStr(), "Step 2");
    // 0.5 x state ID: state 2 gives 1.0.
    EXPECT_FLOAT_EQ(info->GetState(1)->RefValue, 1.0f);
    // The polygon model is on by default, and the flags give the visible part the word 1.
    // AHiddenPartGetsNoBlocksAndItsFlagWord shows the flags for a hidden part.
    EXPECT_TRUE(info->GetState(0)->ExportInfo.PolygonModel);
    EXPECT_EQ(FramesInts(info->GetState(0)->ExportInfo.PartFlags), std::vector<int>{1});
}

// One state expanded into mode shape frames should export only the first frame: one state-info
// entry and one result state.
TEST_F(ExportFrameSetTest, ModeShapeFramesExportTheFirstFrameOnly) {
    VTIntArray one;
    one.Add(1);
    ASSERT_TRUE(m_gen->SetStateIDs(one));
    // Four mode shape frames for state 1 make more than one frame, which the test asserts before
    // exporting.
    ASSERT_TRUE(m_gen->SetNumModeShapeFrames(4));
    ASSERT_TRUE(Generate());
    ASSERT_GT(m_frameSet->GetNumFrames(), 1);
    VTFxExport exporter;
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
    auto* info = Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetNumStates(), 1);
    VTFxResultBlock* result = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->ReadBlock());
    EXPECT_EQ(result->GetNumStates(), 1);
}

// A hidden part gets no part entry and no Nodes block. Its flag word depends on the draw style: 0
// for surface, 2 for outline.
TEST_F(ExportFrameSetTest, AHiddenPartGetsNoBlocksAndItsFlagWord) {
    const struct {
        int drawStyle;
        int flag;
    } cases[] = {{VTFrameSetPartAttributes::SURFACE, 0}, {VTFrameSetPartAttributes::OUTLINE, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawStyle);
        // The frames are rebuilt for each case, so the attributes of the previous case do not
        // carry over to this one.
        ASSERT_TRUE(Generate());
        // Visibility and draw style are changed after Generate, and the export reads them from the
        // frame set's part attributes.
        m_frameSet->GetPartAttributes(0)->SetVisible(false);
        m_frameSet->GetPartAttributes(0)->SetDrawStyle(c.drawStyle);
        VTFxExport exporter;
        ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
        auto* geometry = Read<VTFxGeometryBlock>(VTFX_GEOMETRY, 1);
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GetNumStates(), 1);
        EXPECT_EQ(geometry->GetState(0)->Parts.GetNumItems(), 0);
        EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_NODES), 1) << "no Nodes block";
        auto* info = Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(FramesInts(info->GetState(0)->ExportInfo.PartFlags), std::vector<int>{c.flag});
    }
}

// With the polygon model off, the export writes the two hexahedra themselves and the visible set
// 60 as a set block.
TEST_F(ExportFrameSetTest, TheFiniteElementModelWritesHexahedraAndTheVisibleSets) {
    // The visible set is chosen before Generate, so the frames are built with it.
    ASSERT_TRUE(m_gen->SetVisibleSetID(60));
    ASSERT_TRUE(Generate());
    VTFxExport exporter;
    exporter.GetSettings().m_bPolygonModel = false;
    // The second argument turns on the sets step in Export.
    ASSERT_TRUE(Export(exporter, true)) << FramesMessage(exporter);
    auto* elements = Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElementGroups(), 1);
    EXPECT_EQ(elements->GetElementGroup(0)->Type, 9);  // Hexahedron
    EXPECT_EQ(elements->GetElementGroup(0)->NumElements, 2);
    auto* set = Read<VTFxSetBlock>(VTFX_SET, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSetID(), 60);
    EXPECT_STREQ(set->GetName().GetStr(), "Second");
    ASSERT_EQ(set->GetNumItemGroups(), 1);
    // The set items refer to block 1, the Elements block of the part. Item 1 is the second
    // hexahedron, from the getSet hook.
    EXPECT_EQ(set->GetItemGroup(0)->BlockID, 1);
    EXPECT_EQ(FramesInts(set->GetItemGroup(0)->Items), std::vector<int>{1});
    auto* info = Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->GetState(0)->ExportInfo.PolygonModel);
    // The state info records both the model form and the visible set IDs.
    EXPECT_EQ(FramesInts(info->GetState(0)->ExportInfo.VisibleSetIDs), std::vector<int>{60});
}

// Every set of the meta data: set 60, which the database has not loaded, is
// read from the reader once, against the one geometry the states share, and
// written without being kept; a reader that fails gives 1105 with its reason.
TEST_F(ExportFrameSetTest, AllSetsReadTheOnesTheDatabaseLacksFromTheReader) {
    // No visible set is chosen here. Set 60 reaches the file only through m_bExportAllSets.
    ASSERT_TRUE(Generate());
    VTFxExport exporter;
    exporter.GetSettings().m_bPolygonModel = false;
    exporter.GetSettings().m_bExportAllSets = true;
    ASSERT_TRUE(Export(exporter, true)) << FramesMessage(exporter);
    auto* set = Read<VTFxSetBlock>(VTFX_SET, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSetID(), 60);
    EXPECT_STREQ(set->GetName().GetStr(), "Second");
    ASSERT_EQ(set->GetNumItemGroups(), 1);
    EXPECT_EQ(FramesInts(set->GetItemGroup(0)->Items), std::vector<int>{1});
    // One GetSet call for three states, because all of them share geometry 1. The call log records
    // the set and geometry IDs it was asked for.
    EXPECT_EQ(m_install.Script().Count("GetSet"), 1);
    EXPECT_EQ(m_install.Script().calls.back(), "GetSet set=60 geometries=1");
    // The set read for the export is not added to the database's set manager.
    EXPECT_EQ(m_db->GetDataSetManager()->GetNumSets(), 0);

    // From here on GetSet fails with code 1300 and the given text. The second export writes a new
    // archive in the same fixture.
    m_install.Script().Fail("GetSet", 1300, "no sets here");
    VTFxExport failing;
    failing.GetSettings().m_bPolygonModel = false;
    failing.GetSettings().m_bExportAllSets = true;
    EXPECT_FALSE(Export(failing, true));
    const std::string message = FramesMessage(failing);
    // The exporter reports its own code 1105 rather than the reader's 1300. The reader's text is
    // kept inside the message.
    EXPECT_EQ(failing.GetErrorCode(), 1105) << message;
    EXPECT_NE(message.find("Error reading set. ID: 60."), std::string::npos) << message;
    EXPECT_NE(message.find("no sets here"), std::string::npos) << message;
}

// After the frames are built, the fringe result is switched to 99, which the meta data lacks. The
// export should then fail with the quoted message.
TEST_F(ExportFrameSetTest, ScalarsWithoutMetaDataOrLegendFail1007) {
    ASSERT_TRUE(Generate());
    m_gen->SetFringeResultID(VTResultID(99, -1));
    VTFxExport exporter;
    EXPECT_FALSE(Export(exporter));
    EXPECT_NE(FramesMessage(exporter).find("No meta data found for scalar result"), std::string::npos) << FramesMessage(exporter);
}

namespace vtfxexportframesettest {

// Two cut planes across the hexahedra (x = 0.5 and x = 1.5), mapping the
// scalar when asked; the first hidden when asked.
void AddCutPlanes(VTFrameSet& frameSet, bool mapScalar, bool hideFirst) {
    // Cut planes belong to the frame set's cut plane manager, and the items step exports them.
    VTCutPlaneManager* manager = frameSet.GetCutPlaneManager();
    for (int i = 0; i < 2; ++i) {
        // ASSERT_GE inside a void helper only returns from the helper. The calling test keeps
        // running, with the gtest failure recorded.
        const int index = manager->Add(-1, false);
        ASSERT_GE(index, 0);
        VTCutPlaneSettings* settings = manager->GetSettings(index);
        // Plane i sits at x = 0.5 + i with its normal along x, so plane 1 is at x = 0.5 and plane
        // 2 at x = 1.5. The item tests check these x values on the plane nodes.
        settings->SetPosition(VTVector(0.5f + i, 0.5f, 0.5f));
        settings->SetNormal(VTVector(1, 0, 0));
        // Mapping scalar 10 gives each plane a fringe result, which the item tests read through
        // FringesResultBlockID.
        if (mapScalar) settings->SetMapScalarResultID(VTResultID(10, -1));
        // Only plane 0 can be hidden, through the manager's part attributes for that index.
        if (hideFirst && i == 0) manager->GetPartAttributes(index)->SetVisible(false);
    }
}

}  // namespace vtfxexportframesettest

// Two cut planes, the first hidden, should give two precomputed item blocks of three states each.
// The hidden plane's states have no parts, and the visible plane's states have nodes at x = 1.5, a
// face set and node fringes.
TEST_F(ExportFrameSetTest, CutPlanesGiveOneItemBlockPerPlaneWithAStatePerFrame) {
    ASSERT_TRUE(Generate());
    vtfxexportframesettest::AddCutPlanes(*m_frameSet, true, true);
    VTFxExport exporter;
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
    // Items go after the geometry and results of Export: run them on the
    // archive again.
    VTFxAccess write;
    // A second archive holds only the items.
    const std::string file = m_dir.File("items.vtfx");
    ASSERT_TRUE(write.Open(VTString(file.c_str()), VTZipArchive::MODE_CREATE));
    VTFxXmlDocument main(true);
    ASSERT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
    ASSERT_TRUE(write.WriteXmlFile("VTF.xml", &main, false));
    VTFxDatabase writer(&write);
    ASSERT_TRUE(writer.Create("Model", 1, "result.vtf"));
    // The third argument is the case ID that GetCaseID returns below.
    ASSERT_TRUE(exporter.ExportPrecomputedItems(&writer, m_frameSet, 1, nullptr)) << FramesMessage(exporter);
    ASSERT_TRUE(writer.WriteTOC());
    ASSERT_TRUE(write.Close());
    // The reader moves to the items archive, so Read now looks there.
    m_out.reset(new Written);
    ASSERT_TRUE(m_out->read.Open(VTString(file.c_str()), VTZipArchive::MODE_READ_ONLY));
    ASSERT_TRUE(m_out->reader.Parse("Database001\\Database.xml", nullptr));

    for (int id = 1; id <= 2; ++id) {
        SCOPED_TRACE(id);
        auto* item = Read<VTFxPrecomputedItemBlock>(VTFX_PRECOMPUTED_ITEM, id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetItemType(), 0);
        EXPECT_EQ(item->GetCaseID(), 1);
        ASSERT_EQ(item->GetNumStates(), 3);
        for (int s = 0; s < 3; ++s) {
            const VTFxPrecomputedState* state = item->GetState(s);
            EXPECT_EQ(state->ID, s + 1);
            if (id == 1) {
                // A hidden plane still gets a state per frame, but with no parts.
                EXPECT_EQ(state->Parts.GetNumItems(), 0) << "a hidden plane";
                continue;
            }
            ASSERT_GE(state->Parts.GetNumItems(), 1);
            const VTFxPrecomputedPart* part = state->Parts[0];
            // The test expects the face set block and its node block to carry the same ID.
            EXPECT_EQ(part->IFSBlockID, part->NodeBlockID);
            auto* nodes = Read<VTFxNodeBlock>(VTFX_NODES, part->NodeBlockID);
            ASSERT_NE(nodes, nullptr);
            ASSERT_GT(nodes->GetNodes().GetNumItems(), 0);
            for (int n = 0; n < nodes->GetNodes().GetNumItems(); ++n)
                EXPECT_NEAR(nodes->GetNodes()[n].x, 1.5f, 1e-5f);
            ASSERT_NE(Read<VTFxIndexedFaceSetBlock>(VTFX_INDEXED_FACE_SET, part->IFSBlockID), nullptr);
            ASSERT_GE(part->FringesResultBlockID, 1);
            auto* values = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, part->FringesResultBlockID);
            ASSERT_NE(values, nullptr);
            // The fringe values point at the plane's own node block.
            EXPECT_EQ(values->GetMapToBlockID(), part->NodeBlockID);
        }
    }
}

// ExportSets is expected to fail with code 1007 in two cases: when the part was written as a face
// set, and when the frame set has no database.
TEST_F(ExportFrameSetTest, SetsFailWithAMessageWithoutADatabaseOrOnAFaceSetPart) {
    ASSERT_TRUE(m_gen->SetVisibleSetID(60));
    ASSERT_TRUE(Generate());
    VTFxAccess write;
    const std::string file = m_dir.File("sets.vtfx");
    ASSERT_TRUE(write.Open(VTString(file.c_str()), VTZipArchive::MODE_CREATE));
    VTFxXmlDocument main(true);
    ASSERT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
    ASSERT_TRUE(write.WriteXmlFile("VTF.xml", &main, false));
    VTFxDatabase writer(&write);
    ASSERT_TRUE(writer.Create("Model", 1, "result.vtf"));
    VTFxGeometryBlock geometry(&writer, 1);
    VTFxExport exporter;
    exporter.GetSettings().m_bPolygonModel = false;
    // The geometry step alone fills the geometry block in memory. The block is never written,
    // because the test only needs its part entries.
    ASSERT_TRUE(exporter.ExportGeometry(&writer, &geometry, m_frameSet, mapping, nullptr)) << FramesMessage(exporter);
    // The part written as a face set: its set items cannot be written.
    geometry.GetState(0)->Parts[0]->BlockType = VTFX_INDEXED_FACE_SET;
    EXPECT_FALSE(exporter.ExportSets(&writer, &geometry, m_frameSet, nullptr));
    VTError error;
    exporter.GetError(error, true);
    EXPECT_EQ(error.GetCode(), 1007);
    EXPECT_NE(std::string(error.GetMessage().GetStr()).find("face set"), std::string::npos) << FramesMessage(exporter);

    // A frame set without a database.
    VTFrameSet* alone = new VTFrameSet();
    VTFxExport other;
    EXPECT_FALSE(other.ExportSets(&writer, &geometry, alone, nullptr));
    other.GetError(error, true);
    EXPECT_EQ(error.GetCode(), 1007);
    EXPECT_FALSE(std::string(error.GetMessage().GetStr()).empty());
    VTRefCountClass::Release(alone);
    // The archive is closed without a TOC, and nothing reads it back.
    write.Close();
}

// With the scalar's meta data mapping set to 5 after Generate, and the part's fringes set to show
// results, the export should fail with code 2002 and the quoted message.
TEST_F(ExportFrameSetTest, ElementFaceNodeResultsOfTheDrawnModelFail2002) {
    ASSERT_TRUE(Generate());
    m_db->GetMetaData()->m_apScalarInfo[0]->m_iMapping = 5;
    m_frameSet->GetPartAttributes(0)->SetFringesType(VTPart::FRINGES_RESULT);
    VTFxExport exporter;
    EXPECT_FALSE(Export(exporter));
    VTError error;
    exporter.GetError(error, false);
    EXPECT_EQ(error.GetCode(), 2002) << FramesMessage(exporter);
    EXPECT_NE(FramesMessage(exporter).find("Export of element surface or element surface node results are not supported"),
              std::string::npos)
        << FramesMessage(exporter);
}

// ---------------------------------------------------------------------------
// A part mixing triangles and quadrilaterals: the Elements block has the
// triangle before the quadrilaterals, and every element, element-node and
// element-face value lands on the element it belongs to.

namespace vtfxexportframesettest {

// One parameter set: firstOrder goes to m_bFirstOrderNodesOnly, and mapping is written into the
// scalar meta data before Generate.
struct MixedShellsCase {
    bool firstOrder;
    int mapping;
};

// Each case in a database of its own: results stay cached per state.
class ExportMixedShellsTest : public ExportFrameSetTest, public ::testing::WithParamInterface<MixedShellsCase> {
protected:
    // The flag must be set before the base SetUp, because the base copies it into the geometry and
    // scalar hooks.
    void SetUp() override {
        m_mixedShells = true;
        ExportFrameSetTest::SetUp();
    }
};

}  // namespace vtfxexportframesettest

using vtfxexportframesettest::ExportMixedShellsTest;

// Each of mappings 2, 3 and 4, with and without first-order nodes only: six cases.
INSTANTIATE_TEST_SUITE_P(Cases, ExportMixedShellsTest,
                         ::testing::Values(vtfxexportframesettest::MixedShellsCase{true, 2},
                                           vtfxexportframesettest::MixedShellsCase{true, 3},
                                           vtfxexportframesettest::MixedShellsCase{true, 4},
                                           vtfxexportframesettest::MixedShellsCase{false, 2},
                                           vtfxexportframesettest::MixedShellsCase{false, 3},
                                           vtfxexportframesettest::MixedShellsCase{false, 4}));

// Traces each written polygon node back to its source element and place, then checks that every
// written value belongs to that element.
TEST_P(ExportMixedShellsTest, ResultsFollowTheWrittenElementOrder) {
    const vtfxexportframesettest::MixedShellsCase c = GetParam();
    {
        SCOPED_TRACE(testing::Message() << "first order " << c.firstOrder << ", mapping " << c.mapping);
        // Set before Generate, so getScalar builds values for this mapping when the frames are
        // built.
        m_db->GetMetaData()->m_apScalarInfo[0]->m_iMapping = c.mapping;
        ASSERT_TRUE(Generate());
        // The fringes are set to show the result, so the export writes the per-element values.
        m_frameSet->GetPartAttributes(0)->SetFringesType(VTPart::FRINGES_RESULT);
        VTFxExport exporter;
        exporter.GetSettings().m_bFirstOrderNodesOnly = c.firstOrder;
        ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);

        // The written polygons in block order, each named by its element
        // (nodes 0-3, 4-6, 7-10) and carrying its written nodes.
        auto* nodes = Read<VTFxNodeBlock>(VTFX_NODES, 1);
        // A null block fails the assertions just below, before any dereference.
        auto* elements = Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
        ASSERT_NE(nodes, nullptr);
        ASSERT_NE(elements, nullptr);
        std::vector<int> written;  // source element of each written polygon node
        std::vector<int> places;   // the node's place in its source element
        std::vector<int> polygonElement;
        int polygons = 0;
        std::vector<int> types;
        for (int g = 0; g < elements->GetNumElementGroups(); ++g) {
            const VTFxElementGroup* group = elements->GetElementGroup(g);
            types.push_back(group->Type);
            // Nodes per element in the group, for example 8 connects over 2 quadrilaterals gives
            // 4. An empty group gives 0 and is never divided by zero.
            const int size = group->NumElements > 0 ? group->Connectivity.GetNumItems() / group->NumElements : 0;
            for (int i = 0; i < group->NumElements; ++i, ++polygons)
                for (int k = 0; k < size; ++k) {
                    const VTVector& at = nodes->GetNodes()[group->Connectivity[i * size + k]];
                    // The x coordinate tells the source element apart: below 1.5 is element 0,
                    // below 3.5 is element 1, and the rest is element 2.
                    const int e = at.x < 1.5f ? 0 : (at.x < 3.5f ? 1 : 2);
                    // Index of the element's first node in the source list below.
                    const int base = e == 0 ? 0 : (e == 1 ? 4 : 7);
                    const VTVector source[11] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0},
                                                 {2, 1, 0}, {4, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0}};
                    int place = -1;
                    // Searches from the element's first node. For example, (5, 1, 0) in element 2
                    // is source 9, giving place 9 - 7 = 2. A node that is not found keeps place -1
                    // and fails the value check.
                    for (int n = base; n < 11; ++n)
                        if (source[n] == at) {
                            place = n - base;
                            break;
                        }
                    written.push_back(e);
                    places.push_back(place);
                    // The first node of each polygon names the element for the per-element
                    // mappings.
                    if (k == 0) polygonElement.push_back(e);
                }
        }
        EXPECT_EQ(types, (std::vector<int>{2, 4})) << "the triangle, then the quadrilaterals";
        // At least one polygon per source element.
        ASSERT_GE(polygons, 3);

        VTFxResultBlock* result = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->ReadBlock());
        ASSERT_GE(result->GetNumStates(), 1);
        ASSERT_EQ(result->GetState(0)->ResultValues.GetNumItems(), 1);
        auto* values = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, result->GetState(0)->ResultValues[0]);
        ASSERT_NE(values, nullptr);
        const VTFloatArray& got = values->GetValues();
        // Mapping 3 has one value per written polygon node: 10 x (element + 1) + place, so the
        // triangle's third node gives 22. Mappings 2 and 4 have one value per polygon, for example
        // 20 for the triangle.
        if (c.mapping == 3) {
            ASSERT_EQ(got.GetNumItems(), static_cast<int>(written.size()));
            for (size_t i = 0; i < written.size(); ++i)
                EXPECT_EQ(got[static_cast<int>(i)], 10.0f * (written[i] + 1) + places[i]) << i;
        } else {
            ASSERT_EQ(got.GetNumItems(), polygons);
            for (int i = 0; i < polygons; ++i)
                EXPECT_EQ(got[i], 10.0f * (polygonElement[static_cast<size_t>(i)] + 1)) << i;
        }
    }
}

// Round trip: the two hexahedra with the node scalar, displacement 20 and two
// cut planes written into one archive and read back block by block.
TEST_F(ExportFrameSetTest, ScalarDisplacementAndCutPlanesReadBackTogether) {
    // Set before Generate, so the frames carry displacement 20.
    m_gen->SetDisplacementResultID(20);
    ASSERT_TRUE(Generate());
    vtfxexportframesettest::AddCutPlanes(*m_frameSet, true, false);
    VTFxExport exporter;
    // The third argument runs the items step inside Export, before the state info, so everything
    // lands in one archive.
    ASSERT_TRUE(Export(exporter, false, true)) << FramesMessage(exporter);

    VTPart* part = m_frameSet->GetFrame(0)->GetPart(0);
    auto* nodes = Read<VTFxNodeBlock>(VTFX_NODES, 1);
    ASSERT_NE(nodes, nullptr);
    const VTVectorArray& shown = *part->GetDisplayNodes()->GetNodeArray();
    ASSERT_EQ(nodes->GetNodes().GetNumItems(), 12);
    // The written nodes still equal the displayed nodes with the displacement on.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(nodes->GetNodes()[i], shown[i]) << i;
    auto* elements = Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElementGroups(), 1);
    EXPECT_EQ(FramesInts(elements->GetElementGroup(0)->Connectivity), FramesInts(part->GetPartIFS()->GetConnects()));

    VTFxResultBlock* scalar = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
    VTFxResultBlock* displacement = m_out->reader.FindResultBlock(2, VTResultID(20, -1));
    ASSERT_NE(scalar, nullptr);
    ASSERT_NE(displacement, nullptr);
    ASSERT_TRUE(scalar->ReadBlock());
    ASSERT_TRUE(displacement->ReadBlock());
    ASSERT_EQ(scalar->GetNumStates(), 3);
    ASSERT_EQ(displacement->GetNumStates(), 3);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        VTPart* at = m_frameSet->GetFrame(s)->GetPart(0);
        auto* values = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, scalar->GetState(s)->ResultValues[0]);
        ASSERT_NE(values, nullptr);
        const VTFloatArray& viewed = *at->GetPartScalarResult()->GetDataResult()->GetValueArray();
        ASSERT_EQ(values->GetValues().GetNumItems(), 12);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(values->GetValues()[i], viewed[i]) << i;
        auto* shifts = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, displacement->GetState(s)->ResultValues[0]);
        ASSERT_NE(shifts, nullptr);
        // The displacement values point at block 1, the part's Nodes and Elements ID.
        EXPECT_EQ(shifts->GetMapToBlockID(), 1);
        ASSERT_EQ(shifts->GetVectors().GetNumItems(), 12);
        for (int i = 0; i < 12; ++i) {
            // x is 0.01 x state ID (state 3 gives 0.03), and y is 0.1 x node, as the
            // getDisplacement hook builds them.
            EXPECT_FLOAT_EQ(shifts->GetVectors()[i].x, 0.01f * (s + 1)) << i;
            EXPECT_FLOAT_EQ(shifts->GetVectors()[i].y, 0.1f * i) << i;
            EXPECT_FLOAT_EQ(shifts->GetVectors()[i].z, 0.0f) << i;
        }
    }

    for (int id = 1; id <= 2; ++id) {
        SCOPED_TRACE(id);
        auto* item = Read<VTFxPrecomputedItemBlock>(VTFX_PRECOMPUTED_ITEM, id);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->GetNumStates(), 3);
        for (int s = 0; s < 3; ++s) {
            ASSERT_GE(item->GetState(s)->Parts.GetNumItems(), 1);
            const VTFxPrecomputedPart* cut = item->GetState(s)->Parts[0];
            // Each plane state refers to node blocks of its own, never block 1.
            EXPECT_NE(cut->NodeBlockID, 1) << "the plane's nodes are blocks of their own";
            auto* cutNodes = Read<VTFxNodeBlock>(VTFX_NODES, cut->NodeBlockID);
            ASSERT_NE(cutNodes, nullptr);
            ASSERT_GT(cutNodes->GetNodes().GetNumItems(), 0);
            for (int n = 0; n < cutNodes->GetNodes().GetNumItems(); ++n)
                EXPECT_NEAR(cutNodes->GetNodes()[n].x, id - 0.5f, 1e-5f);
            auto* faces = Read<VTFxIndexedFaceSetBlock>(VTFX_INDEXED_FACE_SET, cut->IFSBlockID);
            ASSERT_NE(faces, nullptr);
            auto* fringes = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, cut->FringesResultBlockID);
            ASSERT_NE(fringes, nullptr);
            // One fringe value per plane node.
            EXPECT_EQ(fringes->GetValues().GetNumItems(), cutNodes->GetNodes().GetNumItems());
        }
    }

    // Every descriptor is well-formed XML.
    if (!vtfxtest::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    // unzip -Z1 lists one entry name per line.
    const vtfxtest::CommandResult listing = vtfxtest::RunCommand("unzip -Z1 '" + path + "'");
    int checked = 0;
    std::istringstream entries(listing.output);
    for (std::string entry; std::getline(entries, entry);) {
        // Names shorter than 4 characters are skipped first, because compare would throw
        // out_of_range on a start position past the end.
        if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".xml") != 0) continue;
        const vtfxtest::CommandResult lint =
            vtfxtest::RunCommand("unzip -p '" + path + "' '" + entry + "' | xmllint --noout -");
        EXPECT_EQ(lint.status, 0) << entry << ": " << lint.output;
        ++checked;
    }
    // More than five XML entries must have been checked, so an empty listing cannot pass.
    EXPECT_GT(checked, 5);
}

// The displacement block's default scale factor: the database's factor, or 1
// when the scaled displacements are written.
TEST_F(ExportFrameSetTest, ScaledDisplacementsGiveDefaultScaleFactorOne) {
    // Displacement scale factor 5 on result 20. Unscaled export keeps 5 as the block's default,
    // and writing scaled displacements gives 1.
    m_gen->SetDisplacementResultID(20);
    m_db->SetDisplacementScaleFactor(5.0f, 20, VTResultID());
    ASSERT_TRUE(Generate());
    // Generate runs once, and each export goes to its own archive.
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        VTFxExport exporter;
        exporter.GetSettings().m_bWriteScaledDisplacements = scaled;
        ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
        VTFxResultBlock* displacement = m_out->reader.FindResultBlock(2, VTResultID(20, -1));
        ASSERT_NE(displacement, nullptr);
        ASSERT_TRUE(displacement->ReadBlock());
        EXPECT_FLOAT_EQ(displacement->GetDefaultScaleFactor(), scaled ? 1.0f : 5.0f);
    }
}

// ---------------------------------------------------------------------------
// Precomputed items that cannot be finished: the step ends with false and no
// item block names a block that was never written.

namespace vtfxexportframesettest {

// A fresh archive with one database for the items alone.
struct ItemsArchive {
    // Same setup as Export: main document, then database 1 named "Model". Items can then be
    // written with writer and read back with Reopen.
    explicit ItemsArchive(const std::string& file) : path(file) {
        EXPECT_TRUE(write.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE));
        VTFxXmlDocument main(true);
        EXPECT_TRUE(main.CreateMainDocument("Vorn", "Vendor", 7));
        EXPECT_TRUE(write.WriteXmlFile("VTF.xml", &main, false));
        EXPECT_TRUE(writer.Create("Model", 1, "result.vtf"));
    }
    // Writes the TOC, closes the archive and parses it back.
    VTFxDatabase& Reopen() {
        EXPECT_TRUE(writer.WriteTOC());
        EXPECT_TRUE(write.Close());
        EXPECT_TRUE(read.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        EXPECT_TRUE(reader.Parse("Database001\\Database.xml", nullptr));
        return reader;
    }
    // Member order matters for construction: write comes before writer and read before reader,
    // since each database takes the address of the access object above it.
    std::string path;
    VTFxAccess write;
    VTFxDatabase writer{&write};
    VTFxAccess read;
    VTFxDatabase reader{&read};
};

}  // namespace vtfxexportframesettest

// ResultValues ID 1 is filled first through Write1DResults, so the items step fails. It should
// leave the counters unmoved, write no item block, and keep the earlier block.
TEST_F(ExportFrameSetTest, AFailedItemResultWriteEndsTheStepWithoutNamingTheBlock) {
    ASSERT_TRUE(Generate());
    vtfxexportframesettest::AddCutPlanes(*m_frameSet, true, false);
    vtfxexportframesettest::ItemsArchive archive(m_dir.File("taken.vtfx"));
    // ResultValues block 1, the first the cut plane's fringes would take, is
    // there already: the fringes cannot be written under that ID.
    VTFxExport exporter;
    VTDataPartScalarResult* taken = new VTDataPartScalarResult();
    // The reference taken here is dropped by Release once the write is done.
    VTRefCountClass::AddRef(taken);
    taken->SetMapping(1);
    taken->SetNumResults(1, false);
    taken->SetValue(0, 7.0f);
    // One value of 7.0, written straight into ResultValues block 1, so it can be recognised later.
    ASSERT_TRUE(exporter.Write1DResults(&archive.writer, *taken, 1, 1, VTFloatRange(0, 1), nullptr, 99))
        << FramesMessage(exporter);
    VTRefCountClass::Release(taken);

    EXPECT_FALSE(exporter.ExportPrecomputedItems(&archive.writer, m_frameSet, 1, nullptr));
    VTError error;
    exporter.GetError(error, false);
    EXPECT_NE(error.GetCode(), 0);
    // The direct write does not move the counter, and the failed step took none.
    EXPECT_EQ(exporter.GetNextResultValuesBlockID(), 1) << "no values ID taken by the failed step";
    // No node block of the failed planes stays counted.
    EXPECT_EQ(exporter.GetNextNodeBlockID(), 1);

    VTFxDatabase& reader = archive.Reopen();
    EXPECT_EQ(reader.GetNumBlocks(VTFX_PRECOMPUTED_ITEM), 1) << "no PrecomputedItem block";
    EXPECT_EQ(reader.GetNumBlocks(VTFX_RESULT_VALUES), 2) << "only the block written before";
    auto* values = dynamic_cast<VTFxResultValuesBlock*>(reader.GetBlock(VTFX_RESULT_VALUES, 1));
    ASSERT_NE(values, nullptr);
    ASSERT_TRUE(values->ReadBlock());
    ASSERT_EQ(values->GetValues().GetNumItems(), 1);
    EXPECT_EQ(values->GetValues()[0], 7.0f) << "the earlier block is kept";
}

TEST_F(ExportFrameSetTest, ItemsWithoutAColourLegendEndTheStepWithAMessage) {
    ASSERT_TRUE(Generate());
    vtfxexportframesettest::AddCutPlanes(*m_frameSet, true, false);
    // The handler must exist for DeleteAll to empty it.
    ASSERT_NE(m_frameSet->GetColorLegendHandler(), nullptr);
    // With no legend left, the items step cannot colour the mapped scalar.
    m_frameSet->GetColorLegendHandler()->DeleteAll();
    vtfxexportframesettest::ItemsArchive archive(m_dir.File("nolegend.vtfx"));
    VTFxExport exporter;
    EXPECT_FALSE(exporter.ExportPrecomputedItems(&archive.writer, m_frameSet, 1, nullptr));
    VTError error;
    exporter.GetError(error, false);
    EXPECT_EQ(error.GetCode(), 1007);
    EXPECT_NE(FramesMessage(exporter).find("No color legend found for scalar result"), std::string::npos)
        << FramesMessage(exporter);
    VTFxDatabase& reader = archive.Reopen();
    EXPECT_EQ(reader.GetNumBlocks(VTFX_PRECOMPUTED_ITEM), 1) << "no PrecomputedItem block";
    // The failure comes before any block is written.
    EXPECT_EQ(reader.GetNumBlocks(VTFX_RESULT_VALUES), 1) << "no ResultValues block";
}

// An element result of one record for the part of two hexahedra: the results
// step fails with the mismatch message.
TEST_F(ExportFrameSetTest, AnElementResultWithFewerRecordsThanElementsFails) {
    // Element result 30, mapping 2, is added to the open database's meta data after setup.
    VTDataResultInfo* info = new VTDataResultInfo();
    info->m_iID = 30;
    info->m_iMapping = 2;
    info->m_sName = "Forces";
    m_db->GetMetaData()->m_apElementResultInfo.Add(info);
    // The hook gives one 1D record with a single value, while the part has two hexahedra.
    m_install.Script().getElementResult = [](const VTFEMResultSpec& wanted, VTDataElementResult* target) {
        target->SetResultID(wanted.resultID);
        VTDataPartElementResult* part = new VTDataPartElementResult();
        part->SetNumElements1D(1);
        VTDataElementResult1D* record = new VTDataElementResult1D();
        record->AddValue(VTVector(0.5f, 0.5f, 0.5f), 1.0f);
        part->SetElementResult1D(0, record);
        return target->AddPartResult(part) >= 0;
    };
    VTResultIDArray elementIDs;
    elementIDs.Add(VTResultID(30, -1));
    ASSERT_TRUE(m_gen->SetElementResultIDs(elementIDs));
    ASSERT_TRUE(Generate());
    // The generated frames hold the short result, so the mismatch only appears at export.
    ASSERT_NE(m_frameSet->GetFrame(0)->GetPart(0)->GetElementResult(0), nullptr) << "the view holds the result";
    VTFxExport exporter;
    EXPECT_FALSE(Export(exporter));
    VTError error;
    exporter.GetError(error, false);
    EXPECT_EQ(error.GetCode(), 1007) << FramesMessage(exporter);
    EXPECT_NE(FramesMessage(exporter).find("Mismatch between number of elements in the part and in the element result."),
              std::string::npos)
        << FramesMessage(exporter);
}

// A database written for states 1 and 2, then extended with states 1 to 3:
// only state 3 is added, to the result block and to the state information.
TEST_F(ExportFrameSetTest, ExtendingADatabaseAddsOnlyTheStatesItLacks) {
    // A single exporter and file for both rounds. Create and Close bracket the WriteDatabase
    // calls.
    const std::string file = m_dir.File("extended.vtfx");
    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(VTString(file.c_str())));
    int databaseID = -1;
    // The first round writes states 1 and 2, and the second asks for 1 to 3.
    for (int last : {2, 3}) {
        SCOPED_TRACE(last);
        VTIntArray states;
        for (int id = 1; id <= last; ++id) states.Add(id);
        ASSERT_TRUE(m_gen->SetStateIDs(states));
        ASSERT_TRUE(Generate());
        VTPropertyGroupAPI properties;
        VTFxGeometryMapping geometryMapping;
        int firstPlot = -1;
        // databaseID starts at -1, and the first call sets it to 1. The second call receives 1, so
        // it writes into that database instead of a new one.
        ASSERT_TRUE(exporter.WriteDatabase(m_frameSet, &databaseID, properties, last - 1, geometryMapping, &firstPlot,
                                           nullptr, nullptr))
            << FramesMessage(exporter);
        EXPECT_EQ(databaseID, 1);
    }
    ASSERT_TRUE(exporter.Close());

    m_out.reset(new Written);
    ASSERT_TRUE(m_out->read.Open(VTString(file.c_str()), VTZipArchive::MODE_READ_ONLY));
    ASSERT_TRUE(m_out->reader.Parse("Database001\\Database.xml", nullptr));
    VTFxResultBlock* result = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->ReadBlock());
    std::vector<int> ids;
    for (int s = 0; s < result->GetNumStates(); ++s) ids.push_back(result->GetState(s)->ID);
    // One state per ID, with no repeats from the second round.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    for (int s = 0; s < result->GetNumStates(); ++s) {
        ASSERT_EQ(result->GetState(s)->ResultValues.GetNumItems(), 1) << s;
        auto* values = Read<VTFxResultValuesBlock>(VTFX_RESULT_VALUES, result->GetState(s)->ResultValues[0]);
        ASSERT_NE(values, nullptr) << s;
        ASSERT_EQ(values->GetValues().GetNumItems(), 12);
        // The first node value is 100 x state ID, so the values came from the state named.
        EXPECT_EQ(values->GetValues()[0], 100.0f * (s + 1)) << s;
    }
    // Four means three ResultValues blocks: no state was written twice.
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_RESULT_VALUES), 4) << "three ResultValues blocks, none twice";
    auto* info = Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
    ASSERT_NE(info, nullptr);
    ids.clear();
    for (int s = 0; s < info->GetNumStates(); ++s) ids.push_back(info->GetState(s)->ID);
    // The state info also gained only state 3.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
}

// The part moved by a matrix of its own in every frame: one
// TransformationResults block for all parts, a matrix block per part and
// state, on the part's block.
TEST_F(ExportFrameSetTest, PartMatricesGiveOnePartTransformationResult) {
    ASSERT_TRUE(Generate());
    ASSERT_EQ(m_frameSet->GetNumFrames(), 3);
    // Each frame's part gets a matrix whose element 12 is 1 + frame index.
    for (int f = 0; f < 3; ++f) {
        VTMatrix4 matrix;
        matrix[12] = 1.0f + f;
        m_frameSet->GetFrame(f)->GetPart(0)->SetTransformationMatrix(&matrix);
    }
    VTFxExport exporter;
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_TRANSFORMATION_RESULTS), 2) << "one TransformationResults block";
    // The transformation result is looked up by result ID 1.
    VTFxTransformationResultsBlock* block = m_out->reader.FindTransformationResultBlock(1);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(block->ReadBlock());
    EXPECT_STREQ(block->GetName().GetStr(), "Part transformation result");
    EXPECT_EQ(block->GetResultID(), 1);
    ASSERT_EQ(block->GetNumStates(), 3);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(block->GetState(s)->ID, s + 1);
        ASSERT_EQ(block->GetState(s)->ResultValues.GetNumItems(), 1);
        auto* values =
            Read<VTFxTransformationResultValuesBlock>(VTFX_TRANSFORMATION_RESULT_VALUES, block->GetState(s)->ResultValues[0]);
        ASSERT_NE(values, nullptr);
        // Each matrix block points at the part's Elements block, ID 1.
        EXPECT_EQ(values->GetMapToBlockID(), 1);
        EXPECT_EQ(values->GetMapToBlockType(), VTFX_ELEMENTS);
        // Element 12 of state s is 1 + s, as set on frame s. Element 0 is expected to be 1.
        EXPECT_FLOAT_EQ(values->GetMatrix()[12], 1.0f + s);
        EXPECT_FLOAT_EQ(values->GetMatrix()[0], 1.0f);
    }
    // Three value blocks, one per state, under the count rule of this file.
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_TRANSFORMATION_RESULT_VALUES), 4);
}

// The part drawn as outline: its Elements block holds two-node beams on the
// outline edges only -- the 16 edge segments of the 2 x 1 x 1 box, none of
// the four seam edges at x = 1 between the hexahedra.
TEST_F(ExportFrameSetTest, TheOutlineFormWritesOutlineEdgesAsBeams) {
    // The outline style is set after Generate. IsOutlineExport is asserted first, so the export
    // takes the outline form.
    ASSERT_TRUE(Generate());
    m_frameSet->GetPartAttributes(0)->SetDrawStyle(VTFrameSetPartAttributes::OUTLINE);
    VTFxExport exporter;
    ASSERT_TRUE(exporter.IsOutlineExport(m_frameSet));
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
    auto* nodes = Read<VTFxNodeBlock>(VTFX_NODES, 1);
    auto* elements = Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(nodes, nullptr);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElementGroups(), 1);
    const VTFxElementGroup* beams = elements->GetElementGroup(0);
    EXPECT_EQ(beams->Type, 0) << "two-node beams";
    // Two node indices per beam.
    ASSERT_EQ(beams->Connectivity.GetNumItems(), 2 * beams->NumElements);
    // True when v lies at 0 or at the high bound, to within 1e-5.
    auto onBound = [](float v, float high) { return std::abs(v) < 1e-5f || std::abs(v - high) < 1e-5f; };
    std::set<std::vector<float>> segments;
    for (int b = 0; b < beams->NumElements; ++b) {
        SCOPED_TRACE(b);
        const int n0 = beams->Connectivity[2 * b], n1 = beams->Connectivity[2 * b + 1];
        ASSERT_GE(n0, 0);
        ASSERT_GE(n1, 0);
        ASSERT_LT(n0, nodes->GetNodes().GetNumItems());
        ASSERT_LT(n1, nodes->GetNodes().GetNumItems());
        const VTVector a = nodes->GetNodes()[n0], c = nodes->GetNodes()[n1];
        const VTVector mid((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2);
        // A box edge has its midpoint on at least two bounding planes. The seam edge from (1, 0,
        // 0) to (1, 1, 0) has midpoint (1, 0.5, 0) on one plane only, so it fails the check.
        const int bounds = onBound(mid.x, 2.0f) + onBound(mid.y, 1.0f) + onBound(mid.z, 1.0f);
        EXPECT_GE(bounds, 2) << "a box edge, not a seam: " << mid.x << " " << mid.y << " " << mid.z;
        std::vector<float> key = {a.x, a.y, a.z, c.x, c.y, c.z};
        // The key lists the smaller end first, so a segment and its reverse collapse into one
        // entry.
        if (std::make_tuple(c.x, c.y, c.z) < std::make_tuple(a.x, a.y, a.z)) key = {c.x, c.y, c.z, a.x, a.y, a.z};
        segments.insert(key);
    }
    // The 12 box edges, with the four along x each split at x = 1 into two: 16.
    EXPECT_EQ(segments.size(), 16u) << "every box edge segment";
}

// First-order nodes only, the part's surface emptied: its first-order node
// list is empty, so no state gets a ResultValues block for it.
TEST_F(ExportFrameSetTest, APartWithoutFirstOrderNodesGetsNoResultValues) {
    // The frames are built first, and then every frame's surface is emptied.
    ASSERT_TRUE(Generate());
    for (int f = 0; f < m_frameSet->GetNumFrames(); ++f) {
        VTPartIFS* surface = m_frameSet->GetFrame(f)->GetPart(0)->GetPartIFS();
        ASSERT_NE(surface, nullptr);
        // Allocating zero polygons empties the surface, so no first-order node is left.
        ASSERT_TRUE(surface->GetIFS()->Allocate(0, 0, false, 0, false, false, false));
        ASSERT_EQ(surface->GetNumPolygons(), 0);
    }
    VTFxExport exporter;
    exporter.GetSettings().m_bFirstOrderNodesOnly = true;
    // First-order nodes only, so the empty node list is what the results step sees.
    ASSERT_TRUE(Export(exporter)) << FramesMessage(exporter);
    VTFxResultBlock* result = m_out->reader.FindResultBlock(0, VTResultID(10, -1));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->ReadBlock());
    ASSERT_EQ(result->GetNumStates(), 3);
    // Each state is still listed, but none names a ResultValues block.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(result->GetState(s)->ResultValues.GetNumItems(), 0) << s;
    // No ResultValues block, under the count rule of this file.
    EXPECT_EQ(m_out->reader.GetNumBlocks(VTFX_RESULT_VALUES), 1) << "no ResultValues block";
}
