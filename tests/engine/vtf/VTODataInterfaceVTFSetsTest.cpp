// The VTF reader's element sets, 2D plots and older transformations, over
// small hand-written ASCII files opened through the reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VTFReaderTestFiles.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTODataManager.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOVTFBlocks.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODataSets.h"

namespace vtfsetstest {

// The reader with the geometry of state 1 (geometry ID 1).
class SetReader : public vtfreaderfiles::ReaderFixture {
public:
    // Stays null until Open has opened the text, and then holds one reference of its own; GetSet
    // hands the reader this same geometry, so Open must come first.
    VTDataFEMGeometry* geometry = nullptr;

    // Gives back the reference Open took with AddRef.
    ~SetReader() { VTRefCountClass::Release(geometry); }

    // Reads the geometry with ID 1 for state 1 into a fresh geometry, and returns whether that
    // read succeeds. When OpenText fails, it returns at once and leaves geometry null.
    bool Open(const std::string& content) {
        if (!OpenText(content)) return false;
        geometry = new VTDataFEMGeometry;
        VTRefCountClass::AddRef(geometry);
        VTFEMGeometrySpec wanted;
        wanted.geometryID = 1;
        wanted.stateID = 1;
        return reader->GetGeometry(wanted, geometry, nullptr);
    }
    // Looks the set up by the number given after %SET_ID, not by the *SET block's ID: the tests
    // write *SET 5 with %SET_ID 9 and ask for 9. The one geometry read by Open goes along so the
    // reader can resolve the set's items to that geometry's parts.
    bool GetSet(int setID, VTDataSet& set) {
        VTFEMSetSpec wanted;
        wanted.setID = setID;
        wanted.SetGeometries(&geometry, 1);
        return reader->GetSet(wanted, &set, nullptr);
    }
};

// Six nodes with IDs 1 to 6, and element block 2 of three quads with IDs 101, 105 and 110.
// Geometry 1 lists only that block at step 1, so the geometry has one part. The block has no
// %PART_ID, and the tests find that part numbered 1.
const char* const kSetModel =
    "*VTF-1.00\n"
    "*NODES 1\n%WITH_ID\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 2 0 0\n6 2 1 0\n"
    "*ELEMENTS 2\n%NODES #1\n%WITH_ID\n%QUADS\n101 1 2 3 4\n105 2 5 6 3\n110 1 2 6 4\n"
    "*DARIREGEOMETRY 1\n%STEP 1\n%ELEMENTS\n2\n";

}  // namespace vtfsetstest

using namespace vtfsetstest;

// "%MAP_ITEM_IDS" with element IDs 101, 105, 110 gives element indices 0,
// 1, 2 of the element block's part.
TEST(VTFReaderSets, ElementIDsBecomeIndices) {
    // The set lists the IDs as 110, 101, 105, which are element indices 2, 0, 1. They read back as
    // 0, 1, 2, so the set's items come out ordered by index, not in file order.
    SetReader f;
    ASSERT_TRUE(f.Open(std::string(kSetModel) +
                       "*SET 5\n%SET_ID 9\n%NAME \"Top\"\n%ELEMENT_SET\n%MAP_ITEM_IDS\n%BLOCK #2\n110\n101\n105\n"))
        << f.ErrorText();
    VTDataSet set;
    ASSERT_TRUE(f.GetSet(9, set)) << f.ErrorText();
    EXPECT_EQ(set.GetID(), 9);
    ASSERT_EQ(set.GetNumItems(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.GetItem(i).itemIndex, i);
        // Every item points into geometry 1 and into part 1, the part made from element block 2.
        EXPECT_EQ(set.GetItem(i).part.geometryID, 1);
        EXPECT_EQ(set.GetItem(i).part.partID, 1);
    }
}

// Item IDs and indices outside the element block fail with 1214 and leave
// the set empty; the announced total sizes nothing beyond the items
// present.
TEST(VTFReaderSets, BadItemsLeaveTheSetEmpty) {
    // body follows %ELEMENT_SET. code is the expected error code, with 0 for success. text must
    // appear in the error text. items is the set's item count afterwards.
    struct Case {
        const char* body;
        int code;
        const char* text;
        int items;
    };
    // The block holds three elements, and the indices count from 1: "1 3" passes, while 4 and -3
    // fail. In the fourth case, %TOTAL_NUM_ITEMS announces a billion items, yet the set still
    // holds only the two listed. %BLOCK #7 names a block the file lacks, which gives 1400 rather
    // than 1214.
    const Case cases[] = {
        {"%MAP_ITEM_IDS\n%BLOCK #2\n101\n999\n", 1214,
         "The set \"Top\" refers an Element with ID=999 in part with ID=1 that does not exist.", 0},
        {"%MAP_ITEM_INDICES\n%BLOCK #2\n1\n4\n", 1214, "refers an Element with index=4", 0},
        {"%MAP_ITEM_INDICES\n%BLOCK #2\n-3\n", 1214, "refers an Element with index=-3", 0},
        {"%MAP_ITEM_INDICES\n%TOTAL_NUM_ITEMS 1000000000\n%BLOCK #2\n1\n3\n", 0, "", 2},
        {"%MAP_ITEM_INDICES\n%BLOCK #7\n1\n", 1400, "Cannot find FEM geometry from element block (7)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SetReader f;
        ASSERT_TRUE(f.Open(std::string(kSetModel) + "*SET 5\n%SET_ID 9\n%NAME \"Top\"\n%ELEMENT_SET\n" + c.body))
            << f.ErrorText();
        VTDataSet set;
        // GetSet reports success only for the case whose expected code is 0.
        EXPECT_EQ(f.GetSet(9, set), c.code == 0);
        EXPECT_EQ(f.ErrorCode(), c.code);
        // For the success case the text is empty, and find("") returns 0, so this check passes
        // there.
        EXPECT_NE(f.ErrorText().find(c.text), std::string::npos) << f.ErrorText();
        EXPECT_EQ(set.GetNumItems(), c.items);
    }
}

// This uses the plain fixture: the file has no geometry block, and the spec gets no geometries.
// Asking for set 9 then fails with 1208, the same code the reader gives when geometry information
// is asked of a file without geometry block 1.
TEST(VTFReaderSets, NoGeometryServesNoSets) {
    vtfreaderfiles::ReaderFixture f;
    ASSERT_TRUE(f.OpenText("*VTF-1.00\n*NODES 1\n0 0 0\n*SET 5\n%SET_ID 9\n%BLOCK #2\n1\n")) << f.ErrorText();
    VTFEMSetSpec wanted;
    wanted.setID = 9;
    VTDataSet set;
    EXPECT_FALSE(f.reader->GetSet(wanted, &set, nullptr));
    EXPECT_EQ(f.ErrorCode(), 1208);
}

// Two *2DPLOTDATA blocks and one *2DPLOTSERIES block give three plots.
TEST(VTFReaderPlots, DataTablesThenSeries) {
    // The two *2DPLOTDATA blocks come first in plot order, then the *2DPLOTSERIES block, so
    // "Curves" is plot 2 although its block ID 5 lies between 4 and 6.
    SetReader f;
    ASSERT_TRUE(f.Open(std::string(kSetModel) +
                       "*2DPLOTDATA 4\n%NAME \"First\"\n%VARIABLE_NAMES\nt u\n%VARIABLE_UNITS\ns m\n%DATA\n0 1\n1 3\n"
                       "*2DPLOTDATA 6\n%NAME \"Second\"\n%VARIABLE_NAMES\na b c\n%DATA\n1 2 3\n"
                       "*2DPLOTSERIES 5\n%NAME \"Curves\"\n%XAXIS_NAME \"Time\"\n%SERIES 2\n%SERIES_NAME \"s1\"\n"
                       "1 2\n3 4\n"))
        << f.ErrorText();
    VTDataVTFInterface& r = *f.reader;
    EXPECT_EQ(r.GetNum2DPlots(), 3);
    EXPECT_STREQ(r.Get2DPlotName(0).GetStr(), "First");
    EXPECT_STREQ(r.Get2DPlotName(2).GetStr(), "Curves");
    EXPECT_EQ(r.Get2DPlotIndex(5), 0);
    EXPECT_EQ(r.Get2DPlotIndex(6), 1);
    // A number that matches no plot gives -1.
    EXPECT_EQ(r.Get2DPlotIndex(77), -1);
    // "Second" has three variable names a, b, c, and reports three X variables. The series plot
    // has one X variable (its %XAXIS_NAME) and one Y variable. Plot index 3 is past the last plot
    // and gives -1.
    EXPECT_EQ(r.Get2DPlotNumXVariables(1), 3);
    EXPECT_EQ(r.Get2DPlotNumXVariables(2), 1);
    EXPECT_EQ(r.Get2DPlotNumYVariables(2), 1);
    EXPECT_EQ(r.Get2DPlotNumXVariables(3), -1);
    const VTStringArray xNames = r.Get2DPlotXVariableNames(2);
    ASSERT_EQ(xNames.GetNumItems(), 1);
    EXPECT_STREQ(xNames[0].GetStr(), "Time");
    // The series gives no X unit, and its single unit comes back as an empty string rather than as
    // no entry.
    const VTStringArray xUnits = r.Get2DPlotXVariableUnits(2);
    ASSERT_EQ(xUnits.GetNumItems(), 1);
    EXPECT_STREQ(xUnits[0].GetStr(), "");
    // The Y unit list of "First" holds both columns' units, s then m, so index 1 is the unit of u.
    EXPECT_STREQ(r.Get2DPlotYVariableUnits(0)[1].GetStr(), "m");

    VTFloatArray x, y;
    // Column 1 of "First" is u, with rows 1 and 3, so y holds two values and y[1] is 3.
    ASSERT_TRUE(r.GetPlotValues(0, 0, 1, &x, &y));
    ASSERT_EQ(y.GetNumItems(), 2);
    EXPECT_FLOAT_EQ(y[1], 3.0f);
    // For the series, the rows "1 2" and "3 4" give x = {1, 3} and y = {2, 4}. The second argument
    // 7 does not stop the read, while 1 as the third argument fails for this plot.
    ASSERT_TRUE(r.GetPlotValues(2, 7, 0, &x, &y));
    EXPECT_FLOAT_EQ(x[1], 3.0f);
    EXPECT_FLOAT_EQ(y[1], 4.0f);
    EXPECT_FALSE(r.GetPlotValues(2, 0, 1, &x, &y));
    // A negative second argument fails for a data table.
    EXPECT_FALSE(r.GetPlotValues(0, -1, 1, &x, &y));
}

// Without "%WITH_ID", part i takes the step's i-th matrix, element-block
// matrices first.
TEST(VTFReaderTransformations, OlderFormByPosition) {
    // Each matrix is four rows of three numbers: three rotation rows, then the translation row.
    SetReader f;
    const std::string rows = "1 0 0\n0 1 0\n0 0 1\n";
    // %NO_ID gives the older form. Step 1 under %ELEMENTS holds one matrix, an identity rotation
    // with translation (2, 0, 0). The single part takes it as the step's first matrix.
    ASSERT_TRUE(f.Open(std::string(kSetModel) + "*TRANSFORMATIONS 8\n%NO_ID\n%STEP 1\n%ELEMENTS\n" + rows +
                       "2 0 0\n"))
        << f.ErrorText();
    VTDataTransformations transformations;
    VTFEMResultSpec wanted;
    wanted.stateID = 1;
    // The result is asked for by the *TRANSFORMATIONS block ID 8, with -1 as the second part of
    // the ID.
    wanted.resultID = VTResultID(8, -1);
    wanted.SetGeometry(f.geometry);
    ASSERT_TRUE(f.reader->GetTransformations(wanted, &transformations, nullptr)) << f.ErrorText();
    ASSERT_EQ(transformations.GetNumMatrices(), 1);
    // The 12 numbers fill a 16-float matrix. The translation's x lands at element 12, so it reads
    // 2.
    EXPECT_FLOAT_EQ(transformations.GetMatrix(0)[12], 2.0f);
    // The transformations carry the block ID they were read from.
    EXPECT_EQ(transformations.GetID(), 8);
}

// Property groups: the view case holds each block's group; a cut-surface
// group comes back holding its face set and node set in place of the two
// block IDs; a part-attributes group's model ID 2 becomes 1.
TEST(VTFReaderProperties, CutSurfaceGroupHoldsItsFaceSetAndNodes) {
    vtfreaderfiles::ReaderFixture f;
    // Node block 1 holds three nodes, and face set 2 holds one triangle on them. The cut-surface
    // group names these two blocks by their IDs in the two integer properties.
    const std::string path = f.WriteForm(vtfblockfiles::BINARY_FORM, [](VTFParser& writer) {
        vtfreaderfiles::WriteNodes(writer, 1, 3);
        vtfreaderfiles::WriteTriangleFaceSet(writer, 2, 1);
        VTPropertyGroupAPI cut;
        ASSERT_TRUE(cut.SetClassType(VT_CT_CUT_SURFACE));
        // User ID 1 is 5 and user ID 1 is 1. When a block is missing, the error text names the cut
        // surface by user ID 1, as the next test shows.
        cut.SetUserID(0, 5);
        cut.SetUserID(1, 1);
        cut.SetInt(VT_PP_CU_PART_IFS_PTR, 2);
        cut.SetInt(VT_PN_CU_NODES_PTR, 1);
        VTFPropertiesBlock first(&writer, 1);
        ASSERT_TRUE(first.WritePropertiesBlock(cut)) << vtftest::BlockErrorText(first);
        VTPropertyGroupAPI attributes;
        ASSERT_TRUE(attributes.SetClassType(VT_CT_PART_ATTRIBUTES));
        // Setting every user ID to 2 makes the one that the reader rewrites stand out.
        for (int u = 0; u < attributes.GetNumUserIDs(); ++u) attributes.SetUserID(u, 2);
        VTFPropertiesBlock second(&writer, 2);
        ASSERT_TRUE(second.WritePropertiesBlock(attributes)) << vtftest::BlockErrorText(second);
    });
    ASSERT_TRUE(f.Open(path)) << f.ErrorText();
    // The reader fills a group that the test owns. The reference taken here is given back at the
    // end.
    VTPropertyGroupAPI* target = new VTPropertyGroupAPI();
    VTRefCountClass::AddRef(target);
    ASSERT_TRUE(f.reader->GetProperties(target)) << f.ErrorText();
    // Both written groups come back as sub-groups of one view-case group with ID 1, in file order.
    EXPECT_EQ(target->GetID(), 1);
    EXPECT_EQ(target->GetClassType(), VT_CT_VIEW_CASE);
    ASSERT_EQ(target->GetNumSubGroups(), 2);
    const VTPropertyGroup* cut = target->GetSubGroup(0);
    ASSERT_EQ(cut->GetClassType(), VT_CT_CUT_SURFACE);
    const VTPropertyValue* faceSet = cut->FindProperty(VT_PP_CU_PART_IFS_PTR);
    const VTPropertyValue* nodes = cut->FindProperty(VT_PN_CU_NODES_PTR);
    ASSERT_TRUE(faceSet && nodes);
    // In place of the two integers, the properties now hold a face set and a node set read from
    // blocks 2 and 1. These casts check that they have those types.
    const auto* ifs = dynamic_cast<const VTPartIFS*>(faceSet->GetObject());
    const auto* nodeSet = dynamic_cast<const VTNodes*>(nodes->GetObject());
    ASSERT_TRUE(ifs && nodeSet);
    EXPECT_EQ(ifs->GetNumPolygons(), 1);
    EXPECT_EQ(nodeSet->GetNumNodes(), 3);
    const auto* attributes = static_cast<const VTPropertyGroupAPI*>(target->GetSubGroup(1));
    // Only the model ID (user ID 2) becomes 1; the others keep their values.
    for (int u = 0; u < attributes->GetNumUserIDs(); ++u) EXPECT_EQ(attributes->GetUserID(u), u == 2 ? 1 : 2) << u;
    VTRefCountClass::Release(target);
}

// A cut-surface group (frame set 11, surface 4) naming blocks the file does
// not hold fails with the surface's ID; one without either block (a surface
// that was not computed) comes back as it was written.
TEST(VTFReaderProperties, CutSurfaceBlocksMissingOrLeftOut) {
    // ifsID 9 names a face set the file lacks, and nodesID 8 names a missing node block. -1 writes
    // neither property, which is a surface that was not computed.
    const struct {
        int ifsID;
        int nodesID;
        const char* message;
    } cases[] = {
        {9, 1, "Not able to read IFS block 9 for cut surface 4"},
        {2, 8, "Not able to read Nodes block 8 for cut surface 4"},
        {-1, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ifsID);
        vtfreaderfiles::ReaderFixture f;
        const std::string path = f.WriteForm(vtfblockfiles::BINARY_FORM, [&](VTFParser& writer) {
            vtfreaderfiles::WriteNodes(writer, 1, 3);
            vtfreaderfiles::WriteTriangleFaceSet(writer, 2, 1);
            VTPropertyGroupAPI cut;
            ASSERT_TRUE(cut.SetClassType(VT_CT_CUT_SURFACE));
            cut.SetUserID(0, 11);
            cut.SetUserID(1, 4);
            cut.SetString(VT_PS_CU_DESCRIPTION, "kept");
            // Both properties are written only together, so the third case has neither.
            if (c.ifsID >= 0) {
                cut.SetInt(VT_PP_CU_PART_IFS_PTR, c.ifsID);
                cut.SetInt(VT_PN_CU_NODES_PTR, c.nodesID);
            }
            VTFPropertiesBlock block(&writer, 1);
            ASSERT_TRUE(block.WritePropertiesBlock(cut)) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Open(path)) << f.ErrorText();
        VTPropertyGroupAPI* target = new VTPropertyGroupAPI();
        VTRefCountClass::AddRef(target);
        const bool read = f.reader->GetProperties(target);
        // A non-empty message marks the cases that must fail.
        if (*c.message) {
            EXPECT_FALSE(read);
            // Both missing-block texts come with code 1200, and both name cut surface 4 (user ID
            // 1), not frame set 11.
            EXPECT_EQ(f.ErrorCode(), 1200);
            EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
        } else {
            ASSERT_TRUE(read) << f.ErrorText();
            ASSERT_EQ(target->GetNumSubGroups(), 1);
            const VTPropertyGroup* cut = target->GetSubGroup(0);
            EXPECT_EQ(cut->GetClassType(), VT_CT_CUT_SURFACE);
            // Neither block property is added when none was written, and the description survives
            // the read.
            EXPECT_EQ(cut->FindProperty(VT_PP_CU_PART_IFS_PTR), nullptr);
            EXPECT_EQ(cut->FindProperty(VT_PN_CU_NODES_PTR), nullptr);
            const VTPropertyValue* description = cut->FindProperty(VT_PS_CU_DESCRIPTION);
            ASSERT_NE(description, nullptr);
            EXPECT_STREQ(description->GetString().GetStr(), "kept");
        }
        VTRefCountClass::Release(target);
    }
}

// The codes of missing blocks.
TEST(VTFReaderSets, MissingSetBlock) {
    // kSetModel has no *SET block at all. Asking for set 9 gives 1210, the code that a geometry's
    // reference to a missing element block also gets.
    SetReader f;
    ASSERT_TRUE(f.Open(kSetModel)) << f.ErrorText();
    VTDataSet set;
    EXPECT_FALSE(f.GetSet(9, set));
    EXPECT_EQ(f.ErrorCode(), 1210);
}

// Two textures of one name put one image into the image manager; a second
// load does nothing until the reader is closed.
TEST(VTFReaderProperties, TexturesReachTheImageManagerOnce) {
    vtfreaderfiles::ReaderFixture f;
    const std::string path = f.WriteForm(vtfblockfiles::BINARY_FORM, [](VTFParser& writer) {
        // Blocks 1 and 2 share the name "wood". Block 3 is "other" and is marked as a snapshot.
        for (int id : {1, 2, 3}) {
            VTFTextureBlock texture(&writer, id);
            texture.SetName(VTString(id == 3 ? "other" : "wood"));
            texture.SetSize(2, 1);
            if (id == 3) texture.SetCategory(VTFTextureBlock::CATEGORY_SNAPSHOT);
            // Six bytes fill the 2 by 1 image.
            VTubyte* pixels = static_cast<VTubyte*>(VTMemAlloc(6));
            for (int i = 0; i < 6; ++i) pixels[i] = static_cast<VTubyte>(40 * i);
            texture.SetPixels(pixels);
            ASSERT_TRUE(texture.WriteBlock()) << vtftest::BlockErrorText(texture);
        }
    });
    // A reader of an initialised engine instance, which has the image manager.
    VTDArireAPIInstance instance(1);
    ASSERT_TRUE(instance.Init());
    VTDataVTFInterface reader(&instance);
    VTStringArray names;
    names.Set(0, VTString(path.c_str()));
    // The reader gets a file list of one name.
    ASSERT_TRUE(reader.Open(names, nullptr));
    VTDataImageManager* images = instance.GetDataManager()->GetImageManager();
    const int before = images->GetNumImages();
    ASSERT_TRUE(reader.LoadTexturesIntoImageManager());
    // The two "wood" textures add one image. The snapshot "other" adds none.
    EXPECT_EQ(images->GetNumImages(), before + 1);
    ASSERT_NE(images->FindImageByName(VTString("wood")), nullptr);
    EXPECT_EQ(images->FindImageByName(VTString("other")), nullptr);
    // Removing "wood" from the manager does not make a second load bring it back: the count
    // returns to the level before the first load.
    images->RemoveImage(images->FindImageIndexByName(VTString("wood")));
    ASSERT_TRUE(reader.LoadTexturesIntoImageManager());
    EXPECT_EQ(images->GetNumImages(), before);
}
