// VTFExport's settings: the property groups of a view and its frame sets
// written as *PROPERTIES blocks after being adjusted to the file, cut
// surfaces as face-set and node blocks, part textures as *TEXTURES blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "TestSupport.h"
#include "VTFTestFiles.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAnnotation.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataImageManager.h"
#include "VTODataInterfaceVTF.h"
#include "VTOElementTypeTable.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTOFrameSetManager.h"
#include "VTOImage.h"
#include "VTONavigationCube.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFExport.h"
#include "VTOVTFParser.h"
#include "VTOView.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"

namespace vtfexportsettingstest {

// A small RGB image of the ID and name, one reference held by the caller.
VTRGBImage* NewSettingsImage(int id, const char* name) {
    // Creates a 4x2 RGB image and sets byte i to i * 5, so byte 5 holds 25, the value the textures
    // test checks. The image carries one AddRef, which the caller must Release.
    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    image->Alloc(4, 2, true);
    for (size_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = static_cast<VTubyte>(i * 5);
    image->SetImageID(id);
    image->SetName(name);
    return image;
}

// An engine instance with database 3 and frame set 11 of one box part, shown
// by view 1; an exporter writing a binary file of the folder.
class SettingsScene : public ::testing::Test {
protected:
    // Database 3 is registered with the data manager before the frame generator is pointed at it
    // by ID. Frame set 11 is registered before the box part is added to it, and the view shows it
    // last. The exporter gets only a file name and binary output here, so each test calls
    // CreateVTFFile itself.
    void SetUp() override {
        ASSERT_TRUE(instance.Init());
        database = new VTDatabase();
        database->SetID(3);
        ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
        frameSet = new VTFrameSet();
        frameSet->SetID(11);
        ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        ASSERT_NE(vorntest::AddBoxPart(frameSet, VTVector(-1, -1, -1), VTVector(1, 1, 1)), nullptr);
        ASSERT_GE(view.AddFrameSet(frameSet), 0);
        path = dir.File("settings.vtf");
        exporter.SetFileName(VTString(path.c_str()));
        exporter.GetSettings().binary = 1;
    }
    // Detaches frame set 0 from the view before the members are destroyed in reverse order of
    // declaration: parser, exporter, view, instance and, last, the folder.
    void TearDown() override { view.RemoveFrameSets(0); }

    // Parses the written file (closed first).
    bool ParseWritten() {
        // The exporter's file is closed first so every written block is on disk. A new parser then
        // replaces any earlier one. Block data still needs ReadBlock after ParseFile.
        exporter.CloseFile();
        parser.reset(new VTFParser(nullptr, VTString(path.c_str())));
        return parser->ParseFile(nullptr);
    }
    // The exported property groups of a class, loaded.
    std::vector<VTPropertyGroupAPI*> Groups(int classType) {
        // Walks every type 29 block in file order and skips any that is not a properties block or
        // fails to load. It keeps the groups of the requested class. The groups are read from the
        // parser's blocks, and the tests use them only while that parser lives.
        std::vector<VTPropertyGroupAPI*> groups;
        for (int i = 0; i < parser->GetNumBlocks(29); ++i) {
            auto* block = dynamic_cast<VTFPropertiesBlock*>(parser->GetBlock(29, i));
            if (!block || !block->ReadBlock()) continue;
            VTPropertyGroupAPI* group = block->GetPropertyGroup();
            if (group && group->GetClassType() == classType) groups.push_back(group);
        }
        return groups;
    }
    // Formats the exporter's last error as text for assertion messages.
    std::string ExportErrorText() {
        VTError error;
        exporter.GetError(error);
        return error.GetText(false, -1).GetStr();
    }

    // Declared first, the temporary folder is destroyed last, after the parser and exporter that
    // use files in it.
    vorntest::TempDir dir;
    VTDArireAPIInstance instance{1};
    VTDatabase* database = nullptr;
    VTFrameSet* frameSet = nullptr;
    VTView view{1};
    VTFExport exporter;
    std::string path;
    // Stays null until ParseWritten. Each new parse frees the previous parser through reset.
    std::unique_ptr<VTFParser> parser;
};

}  // namespace vtfexportsettingstest

using vtfexportsettingstest::NewSettingsImage;
using vtfexportsettingstest::SettingsScene;

// Neither a view without frame sets nor a null view is exported. The file still parses and has no
// blocks of type 29 or type 5.
TEST_F(SettingsScene, AViewWithoutFrameSetsWritesNothing) {
    ASSERT_TRUE(exporter.CreateVTFFile());
    VTView empty(2);
    EXPECT_FALSE(exporter.ExportSettings(&empty, nullptr, false));
    EXPECT_FALSE(exporter.ExportSettings(nullptr, nullptr, false));
    ASSERT_TRUE(ParseWritten()) << path;
    EXPECT_EQ(parser->GetNumBlocks(29), 0);
    EXPECT_EQ(parser->GetNumBlocks(5), 0);
}

TEST_F(SettingsScene, ViewAndFrameSetGroupsReferToTheFile) {
    VTRGBImage* logo = NewSettingsImage(40, "logo.png");
    VTRGBImage* face = NewSettingsImage(41, "face.png");
    // The logo and face images are set only to show that the export leaves them out of the written
    // groups while the view keeps them.
    view.GetSettings()->GetLogo()->SetImage(logo);
    ASSERT_NE(view.GetNavigationCube(), nullptr);
    view.GetNavigationCube()->SetFaceImage(1, face);
    ASSERT_TRUE(exporter.CreateVTFFile());
    // Passes true as the third argument, the single-state flag whose effect on the set mode is
    // checked below.
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, true)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());

    // Logo and navigation-cube images are removed.
    const std::vector<VTPropertyGroupAPI*> viewSettings = Groups(VT_CT_VIEW_SETTINGS);
    ASSERT_EQ(viewSettings.size(), 1u);
    // Every property ID from the logo-show ID through the logo y-offset ID must be absent. The
    // loop assumes those IDs are numbered in one run.
    for (int id = VT_PB_VS_LO_LOGO_SHOW; id <= VT_PI_VS_LO_LOGO_YOFFSET; ++id)
        EXPECT_EQ(viewSettings[0]->FindProperty(id), nullptr) << id;
    const std::vector<VTPropertyGroupAPI*> cube = Groups(VT_CT_NAVIGATION_CUBE);
    ASSERT_EQ(cube.size(), 1u);
    // The same range check covers the face images, from the positive-X image ID through the
    // negative-Z image ID.
    for (int id = VT_PG_NC_POS_X_IMAGE; id <= VT_PG_NC_NEG_Z_IMAGE; ++id)
        EXPECT_EQ(cube[0]->FindProperty(id), nullptr) << id;
    // Before the export the view keeps its images.
    EXPECT_EQ(view.GetNavigationCube()->GetFaceImage(1), face);

    // The frame generator names model 1; with the single-state flag the set
    // mode is 0 and the visible sets are gone.
    const std::vector<VTPropertyGroupAPI*> generator = Groups(VT_CT_FRAME_GENERATOR_SETTINGS);
    ASSERT_EQ(generator.size(), 1u);
    EXPECT_EQ(generator[0]->GetInt(VT_PI_FG_FEM_MODEL_IDS, -1), 1);
    EXPECT_EQ(generator[0]->GetInt(VT_PI_FG_SET_MODE, -1), 0);
    EXPECT_EQ(generator[0]->FindProperty(VT_PI_FG_VISIBLE_SET_IDS), nullptr);
    // Each part-attributes group names model 1 at user ID index 2, even though the database has ID
    // 3 and SetUp sets no FEM model on the generator.
    for (VTPropertyGroupAPI* group : Groups(VT_CT_PART_ATTRIBUTES)) EXPECT_EQ(group->GetUserID(2), 1);
    VTRefCountClass::Release(logo);
    VTRefCountClass::Release(face);
}

TEST_F(SettingsScene, TwoPartsSharingAnImageGiveOneTexturesBlock) {
    ASSERT_NE(vorntest::AddBoxPart(frameSet, VTVector(2, 2, 2), VTVector(3, 3, 3)), nullptr);
    VTRGBImage* image = NewSettingsImage(7, "wood.png");
    VTDataImageManager* images = instance.GetDataManager()->GetImageManager();
    ASSERT_NE(images, nullptr);
    // The image is registered with the instance's image manager before both parts refer to it.
    ASSERT_GE(images->AddImage(image), 0);
    ASSERT_EQ(frameSet->GetNumPartAttributes(), 2);
    for (int p = 0; p < 2; ++p) ASSERT_TRUE(frameSet->GetPartAttributes(p)->SetTextureImage(image));
    exporter.GetSettings().textures = 1;
    ASSERT_TRUE(exporter.CreateVTFFile());
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    // Both parts point at one image, so the export writes a single type 19 block, not one per
    // part.
    ASSERT_EQ(parser->GetNumBlocks(19), 1);
    auto* texture = dynamic_cast<VTFTextureBlock*>(parser->GetBlock(19, 0));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->ReadBlock());
    EXPECT_EQ(texture->GetWidth(), 4);
    EXPECT_EQ(texture->GetHeight(), 2);
    EXPECT_EQ(texture->GetCategory(), int(VTFTextureBlock::CATEGORY_TEXTURE));
    EXPECT_STREQ(texture->GetName().GetStr(), "wood.png");
    // Byte 5 was filled with 5 * 5 = 25 by NewSettingsImage, so this checks that the pixels are
    // copied in order.
    EXPECT_EQ(texture->GetPixels()[5], 25);
    VTRefCountClass::Release(image);
}

TEST_F(SettingsScene, ACutSurfaceBecomesAFaceSetAndNodesOfOneID) {
    VTCutSurfaceManager* surfaces = frameSet->GetCutSurfaceManager();
    ASSERT_NE(surfaces, nullptr);
    const int index = surfaces->Add(4, false);
    ASSERT_GE(index, 0);
    VTPart* box = frameSet->GetFrame(0)->GetPart(0);
    VTCutSurfaceSettings* settings = surfaces->GetSettings(index);
    // The box's own face set and nodes serve as the computed cut surface.
    settings->SetSurface(box->GetPartIFS());
    settings->SetNodes(box->GetDisplayNodes()->GetNodes());
    ASSERT_TRUE(exporter.CreateVTFFile());
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    const std::vector<VTPropertyGroupAPI*> cut = Groups(VT_CT_CUT_SURFACE);
    ASSERT_EQ(cut.size(), 1u);
    // The cut-surface group refers to its face set and its nodes by block ID. Both refer to the
    // same ID, so one ID finds the type 5 face-set block and the type 0 node block.
    const int ifsID = cut[0]->GetInt(VT_PP_CU_PART_IFS_PTR, -1);
    EXPECT_EQ(cut[0]->GetInt(VT_PN_CU_NODES_PTR, -2), ifsID);
    auto* faces = dynamic_cast<VTFIndexedFaceSetBlock*>(parser->FindBlock(5, ifsID));
    ASSERT_NE(faces, nullptr);
    auto* nodes = dynamic_cast<VTFNodeBlock*>(parser->FindBlock(0, ifsID));
    ASSERT_NE(nodes, nullptr);
    // The box gives eight corner nodes and six faces.
    EXPECT_EQ(nodes->GetNodeCount(), 8);
    EXPECT_EQ(faces->GetPolygonCount(), 6);
    // The view's surface keeps its objects.
    EXPECT_EQ(settings->GetSurface(), box->GetPartIFS());
}

TEST_F(SettingsScene, ACutSurfaceNotComputedLeavesItsBlocksOut) {
    // Surface 4 has neither face set nor nodes; surface 5 has its face set
    // only. Neither names a block, and the settings read back whole.
    VTCutSurfaceManager* surfaces = frameSet->GetCutSurfaceManager();
    ASSERT_GE(surfaces->Add(4, false), 0);
    const int half = surfaces->Add(5, false);
    ASSERT_GE(half, 0);
    // Surface 5 gets a face set but no nodes, and surface 4 gets neither. The zero counts below
    // show that a surface missing either part writes no blocks at all.
    surfaces->GetSettings(half)->SetSurface(frameSet->GetFrame(0)->GetPart(0)->GetPartIFS());
    ASSERT_TRUE(exporter.CreateVTFFile());
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    EXPECT_EQ(parser->GetNumBlocks(5), 0);
    EXPECT_EQ(parser->GetNumBlocks(0), 0);
    const std::vector<VTPropertyGroupAPI*> cut = Groups(VT_CT_CUT_SURFACE);
    ASSERT_EQ(cut.size(), 2u);
    for (const VTPropertyGroupAPI* group : cut) {
        EXPECT_EQ(group->FindProperty(VT_PP_CU_PART_IFS_PTR), nullptr);
        EXPECT_EQ(group->FindProperty(VT_PN_CU_NODES_PTR), nullptr);
    }
    // The number of properties blocks is taken before the parser is reset, because the reader must
    // return exactly that many subgroups.
    const int written = parser->GetNumBlocks(29);
    // The parser is dropped before a reader in a second engine instance opens the same file.
    parser.reset();

    VTDArireAPIInstance readerInstance(1);
    ASSERT_TRUE(readerInstance.Init());
    VTDataVTFInterface reader(&readerInstance);
    VTStringArray files;
    files.Set(0, VTString(path.c_str()));
    ASSERT_TRUE(reader.Open(files, nullptr)) << reader.GetErrorCode();
    VTPropertyGroupAPI back;
    ASSERT_TRUE(reader.GetProperties(&back)) << reader.GetErrorCode();
    EXPECT_EQ(back.GetNumSubGroups(), written);
}

TEST_F(SettingsScene, NoteAnchorsMapToThePolygonPart) {
    // Polygon i of the box stands for element 10 + i.
    VTPart* box = frameSet->GetFrame(0)->GetPart(0);
    auto* elements = new VTIntArray();
    // Element IDs 10 to 15 stand for polygons 0 to 5, so an element anchor can map back to a
    // polygon index: element 12 gives polygon 2.
    for (int i = 0; i < 6; ++i) elements->Add(10 + i);
    box->GetPartIFS()->SetPolygonElementArray(elements);

    struct Case {
        int anchorType;
        int itemIndex;
        int expectedType;
        int expectedIndex;
    };
    // Element 12 is polygon 2; a node keeps its index through the mapping of
    // the box (all nodes used); an element outside the mapping gives -1; a
    // node outside it leaves the anchor as it was.
    const Case cases[] = {{4, 12, 4, 2}, {1, 3, 1, 3}, {4, 99, 4, -1}, {1, 50, 1, 50}};
    VTAnnotationManager* annotations = frameSet->GetAnnotationManager();
    ASSERT_NE(annotations, nullptr);
    for (const Case& c : cases) {
        auto* note = new VTAnnotationNote();
        note->anchor.type = c.anchorType;
        // Each key holds the box's part reference and an item index. NO_SUB_INDEX marks anchors on
        // whole elements or nodes.
        note->anchor.key.Set(box->GetPartRef(), c.itemIndex, VTSelectItemKey::NO_SUB_INDEX);
        ASSERT_GE(annotations->AddAnnotation(note), 0);
    }
    ASSERT_TRUE(exporter.CreateVTFFile());
    // Notes are exported with the third argument true, as in the view-settings test.
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, true)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    const std::vector<VTPropertyGroupAPI*> notes = Groups(VT_CT_ANNOTATION);
    ASSERT_EQ(notes.size(), 4u);
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const VTPropertyValue* item = notes[i]->FindProperty(VT_PA_AN_NOTE_ANC_PART_ITEM);
        ASSERT_NE(item, nullptr);
        const VTSelectItemKey key = item->GetPartItem();
        EXPECT_EQ(key.itemIndex, cases[i].expectedIndex);
        EXPECT_EQ(notes[i]->GetInt(VT_PI_AN_NOTE_ANC_TYPE, -1), cases[i].expectedType);
        // An anchor left as it was keeps its model too.
        EXPECT_EQ(key.part.modelID, i == 3 ? box->GetPartRef().modelID : 1);
    }
}

TEST_F(SettingsScene, AnElementNodeAnchorBecomesANodeAnchor) {
    // The box's data part: one quadrilateral on the top nodes 4 5 6 7.
    VTPart* box = frameSet->GetFrame(0)->GetPart(0);
    auto* elements = new VTDataFEMElements();
    // The data part has one quadrilateral, whose node list starts at 0.
    ASSERT_TRUE(elements->Allocate(1, 4, false, false, false, 0, true));
    elements->SetElementType(VT_ELEMENT_QUAD);
    ASSERT_TRUE(elements->SetElementNodeStart(0, 0));
    const int top[] = {4, 5, 6, 7};
    // The element uses the box's top nodes 4 to 7, so sub index 2 names node 6.
    ASSERT_TRUE(elements->SetElementNodes(0, top));
    auto* data = new VTDataFEMPart();
    data->SetElements(elements);
    box->SetDataPart(data);

    struct Case {
        int itemIndex;
        int subIndex;
        int expectedType;
        int expectedIndex;
    };
    // Node 2 of element 0 is node 6, which the box's mapping keeps as 6; an
    // element node or element outside the element leaves the anchor as it was.
    const Case cases[] = {{0, 2, 1, 6}, {0, 4, 5, 0}, {3, 0, 5, 3}};
    VTAnnotationManager* annotations = frameSet->GetAnnotationManager();
    for (const Case& c : cases) {
        auto* note = new VTAnnotationNote();
        // Every note starts as anchor type 5. It is written as type 1 with the node index when the
        // element and its node are found, and it stays type 5 with its old index otherwise: sub
        // index 4 is past the quad's four nodes, and element 3 does not exist.
        note->anchor.type = 5;
        note->anchor.key.Set(box->GetPartRef(), c.itemIndex, c.subIndex);
        ASSERT_GE(annotations->AddAnnotation(note), 0);
    }
    ASSERT_TRUE(exporter.CreateVTFFile());
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, true)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    const std::vector<VTPropertyGroupAPI*> notes = Groups(VT_CT_ANNOTATION);
    ASSERT_EQ(notes.size(), 3u);
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const VTPropertyValue* item = notes[i]->FindProperty(VT_PA_AN_NOTE_ANC_PART_ITEM);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetPartItem().itemIndex, cases[i].expectedIndex);
        EXPECT_EQ(notes[i]->GetInt(VT_PI_AN_NOTE_ANC_TYPE, -1), cases[i].expectedType);
    }
}

// Without state information the view still counts one step, frame 0 of the frame set, and step 1
// is past the end so it gives null. Frame set 11 gets one state item ID of -1 for that step. The
// unknown frame set 12 gets an empty list, and the call still returns true.
TEST_F(SettingsScene, StateIDsBeforeAnyStateInformationAreMinusOne) {
    EXPECT_EQ(exporter.CountSteps(&view), 1);
    EXPECT_EQ(exporter.GetFrameOfStep(&view, 0), frameSet->GetFrame(0));
    EXPECT_EQ(exporter.GetFrameOfStep(&view, 1), nullptr);
    VTIntArray ids;
    EXPECT_TRUE(exporter.CollectStateItemIDs(&view, 11, ids));
    ASSERT_EQ(ids.GetNumItems(), 1);
    EXPECT_EQ(ids[0], -1);
    VTIntArray none;
    EXPECT_TRUE(exporter.CollectStateItemIDs(&view, 12, none));
    EXPECT_EQ(none.GetNumItems(), 0);
}

// Text items 0 and 5 are written with user IDs {view ID, item ID}, so view 1 gives {1, 0} and {1,
// 5}, in the order the items were added.
TEST_F(SettingsScene, ViewTextItemsKeepTheirViewAndItemIDs) {
    for (int id : {0, 5}) {
        VTViewTextItem* item = new VTViewTextItem();
        item->SetID(id);
        ASSERT_GE(view.GetTextManager()->AddItem(item), 0);
    }
    ASSERT_TRUE(exporter.CreateVTFFile());
    ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << ExportErrorText();
    ASSERT_TRUE(ParseWritten());
    std::vector<std::vector<int>> userIDs;
    for (VTPropertyGroupAPI* group : Groups(VT_CT_VIEW_TEXT)) {
        std::vector<int> ids;
        for (int u = 0; u < group->GetNumUserIDs(); ++u) ids.push_back(group->GetUserID(u));
        userIDs.push_back(ids);
    }
    EXPECT_EQ(userIDs, (std::vector<std::vector<int>>{{1, 0}, {1, 5}}));
}

// A standalone exporter with no view writes the 2x2 image from ExportSnapshot as the first type 19
// block, with the snapshot category rather than the texture one.
TEST(VTFExportSnapshot, IsWrittenAsASnapshotTexture) {
    vorntest::TempDir dir;
    VTFExport exporter;
    exporter.SetFileName(VTString(dir.File("s.vtf").c_str()));
    exporter.GetSettings().binary = 1;
    ASSERT_TRUE(exporter.CreateVTFFile());
    VTRGBImage small;
    small.Alloc(2, 2, true);
    small.SetName("shot");
    EXPECT_TRUE(exporter.ExportSnapshot(small, 1));
    exporter.CloseFile();
    VTFParser parser(nullptr, VTString(dir.File("s.vtf").c_str()));
    ASSERT_TRUE(parser.ParseFile(nullptr));
    auto* block = dynamic_cast<VTFTextureBlock*>(parser.GetBlock(19, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetCategory(), int(VTFTextureBlock::CATEGORY_SNAPSHOT));
}
