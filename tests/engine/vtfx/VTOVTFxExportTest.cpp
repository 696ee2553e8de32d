// VTFxExport: the archive made with "VTF.xml", a case of a view's frame set
// with its database and case folders, the snapshot, the description, the
// texture and logo images, the rewritten properties, reusing a database,
// the password and the DigitalSignature.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BoxFrameSet.h"
#include "GLTestSupport.h"
#include "TestSupport.h"
#include "VTFxTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameSetManager.h"
#include "VTOImage.h"
#include "VTOPlot.h"
#include "VTONavigationCube.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxXml.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"

namespace vtfxexporttest {

// Reads the exporter's current error and returns its code and message as a pair, so tests can
// compare both with one expectation or stream the message after a failed assertion. The tests that
// need a clean state afterwards call ClearError themselves.
std::pair<int, std::string> ExportError(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return {error.GetCode(), error.GetMessage().GetStr()};
}

// A small RGB image of the ID and name, one reference held by the caller.
VTRGBImage* NewImage(int id, const char* name, int width, int height) {
    // The image starts with one reference taken here; the caller must release it once the image is
    // no longer used, as the tests do after Close.
    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    image->Alloc(width, height, true);
    // Fills every byte with a pattern truncated to 8 bits, so the bytes differ and a raw copy can
    // be checked with memcmp; for example i = 37 gives 259, stored as 3.
    for (size_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = static_cast<VTubyte>(i * 7);
    image->SetImageID(id);
    image->SetName(name);
    return image;
}

// An engine instance with database 3 (source "/models/plate.vtf") and a frame
// set of one box part drawing it, shown by a view in an off-screen context.
class ExportScene : public ::testing::Test {
protected:
    // Builds the scene that every fixture test exports: the source database, the frame set that
    // draws it, and the view that shows that frame set.
    void SetUp() override {
        ASSERT_TRUE(instance.Init());
        ASSERT_TRUE(gl.IsValid());
        database = new VTDatabase();
        // Source ID 3 is the value that the archive later replaces with its own numbering from 1;
        // ModifyProperiesForExport expects a part's user ID of 3 to become 1.
        database->SetID(3);
        VTStringArray files;
        files.Set(0, "/models/plate.vtf");
        database->SetFileNames(files);
        // This text becomes the database's Name attribute in VTF.xml, where
        // AOnePartModelWithASnapshot expects Name="Plate".
        database->GetMetaData()->m_sText1 = "Plate";
        ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
        frameSet = new VTFrameSet();
        // Frame set ID 11 is the user ID that the property tests give their groups to tie them to
        // this frame set.
        frameSet->SetID(11);
        ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        // The frame set finds its database through the generator's database ID, and the next
        // assertion checks that this lookup gives the database registered above.
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        ASSERT_EQ(frameSet->GetDatabase(), database);
        ASSERT_NE(vorntest::AddBoxPart(frameSet, VTVector(-1, -1, -1), VTVector(1, 1, 1)), nullptr);
        view.SetRenderContext(&gl.Context());
        // The viewport matches the 64 by 48 off-screen context, so rendering the view stays inside
        // the buffer that exists.
        view.SetViewport(0, 0, 64, 48);
        ASSERT_GE(view.AddFrameSet(frameSet), 0);
        // AddCase with frame set index -1 exports the view's current frame set, so a frame
        // position must be set before any case can be added.
        ASSERT_TRUE(view.SetCurrentFramePosition(VTFramePosition(0, 0)));
        view.ResetView(false);
        // Every test writes to this one archive path; Entry and Listing read it back after Close.
        path = dir.File("case.vtfx");
    }
    // Detaches the context and frame sets while all the members still exist. Members are destroyed
    // in the reverse order of declaration, so the view goes before gl, instance and dir.
    void TearDown() override {
        view.DetachRenderContext();
        view.RemoveFrameSets(0);
    }

    // unzip -p writes the entry's bytes to standard output, and the result is an empty string when
    // the entry is missing. The entry name is single-quoted so the shell passes it unchanged.
    std::string Entry(const std::string& zipName) {
        return vtfxtest::RunCommand("unzip -p " + path + " '" + zipName + "'").output;
    }
    // In unzip -l output each entry is on its own line that ends with its name; tests search for "
    // name\n" so a name cannot match as the prefix or suffix of a longer one.
    std::string Listing() { return vtfxtest::RunCommand("unzip -l " + path).output; }

    vorntest::TempDir dir{true};
    VTDArireAPIInstance instance{1};
    vorntest::OffscreenGL gl{64, 48};
    VTDatabase* database = nullptr;
    VTFrameSet* frameSet = nullptr;
    VTView view{1};
    std::string path;
};

}  // namespace vtfxexporttest

using vtfxexporttest::ExportError;
using vtfxexporttest::ExportScene;

// A new exporter's settings and block counters; the fixture tests rely on these defaults, such as
// polygon model and visible parts only, whenever they change nothing.
TEST(VTFxExportSettings, DefaultsAndCounters) {
    VTFxExport exporter;
    const VTFxExportSettings& s = exporter.GetSettings();
    EXPECT_TRUE(s.m_bPolygonModel);
    EXPECT_TRUE(s.m_bVisiblePartsOnly);
    EXPECT_FALSE(s.m_bWriteSnapshot);
    // The default snapshot is 640 by 400; AOnePartModelWithASnapshot asks for 480 so that the
    // height written to the JPEG shows the setting was used.
    EXPECT_EQ(s.m_iSnapshotWidth, 640);
    EXPECT_EQ(s.m_iSnapshotHeight, 400);
    EXPECT_TRUE(s.m_bRawTextureImages);
    EXPECT_EQ(s.m_iCompressionLevel, 6);
    EXPECT_EQ(s.m_iVendorID, -1);
    EXPECT_EQ(exporter.GetNextNodeBlockID(), 1);
    EXPECT_EQ(exporter.GetNextPrecomputedItemBlockID(), 1);
    EXPECT_STREQ(exporter.GetClassTag(), "VTFxExport");
}

TEST_F(ExportScene, AOnePartModelWithASnapshot) {
    VTFxExport exporter;
    VTFxExportSettings& s = exporter.GetSettings();
    s.m_bWriteSnapshot = true;
    s.m_iSnapshotWidth = 640;
    s.m_iSnapshotHeight = 480;
    // The navigation cube and info box are switched on before the export, and the same settings
    // are checked afterwards: rendering the snapshot must leave the view's own settings as they
    // were.
    ASSERT_NE(view.GetNavigationCube(), nullptr);
    view.GetNavigationCube()->SetEnabled(true);
    view.GetSettings()->GetInfoBox()->SetShow(true);
    ASSERT_TRUE(exporter.Create(path.c_str())) << ExportError(exporter).second;
    // AddCase returns the new case's number, counted from 1 within the archive, or -1 on failure.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1) << ExportError(exporter).second;
    EXPECT_TRUE(view.GetNavigationCube()->IsEnabled());
    EXPECT_TRUE(view.GetSettings()->GetInfoBox()->GetShow());
    ASSERT_TRUE(exporter.Close()) << ExportError(exporter).second;
    EXPECT_FALSE(exporter.HasError()) << ExportError(exporter).second;

    const std::string listing = Listing();
    for (const char* name : {"VTF.xml", "Database001/Database.xml", "Database001/Database-TOC.xml", "Case001/Case.xml",
                             "Case001/Properties.xml", "Case001/Snapshot.jpeg"}) {
        EXPECT_NE(listing.find(std::string(" ") + name + "\n"), std::string::npos) << name << "\n" << listing;
    }
    const std::string main = Entry("VTF.xml");
    // Case and database numbers come from the archive, not from the source, so the database with
    // source ID 3 is DatabaseID 1 here, and folder names use three digits.
    EXPECT_NE(main.find("<Case ID=\"1\" Name=\"Case 1\" DatabaseID=\"1\" Folder=\"Case001\""), std::string::npos)
        << main;
    EXPECT_NE(main.find("<Database ID=\"1\" Name=\"Plate\" Folder=\"Database001\""), std::string::npos) << main;
    const std::string caseXml = Entry("Case001/Case.xml");
    EXPECT_NE(caseXml.find("<Snapshot>Snapshot.jpeg</Snapshot>"), std::string::npos) << caseXml;
    EXPECT_NE(caseXml.find("Properties=\"Properties.xml\""), std::string::npos) << caseXml;
    // No description was set, so Case.xml must not name one.
    EXPECT_EQ(caseXml.find("Description"), std::string::npos) << caseXml;

    // The snapshot is a JPEG of the asked size.
    const std::string jpeg = Entry("Case001/Snapshot.jpeg");
    ASSERT_GT(jpeg.size(), 4u);
    // 0xFF 0xD8 is the start-of-image marker that opens every JPEG stream.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    // Its frame header (SOF0) holds height and width.
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // SOF0 lays out its marker (2 bytes), segment length (2), sample precision (1), height (2) and
    // width (2), so bytes up to offset 8 past the marker must exist.
    ASSERT_LT(frame + 9, jpeg.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(jpeg[frame + i]); };
    // Both values are big-endian: a height of 480 is stored as 0x01 0xE0, and 1 * 256 + 224 = 480.
    EXPECT_EQ(byte(5) * 256 + byte(6), 480);
    EXPECT_EQ(byte(7) * 256 + byte(8), 640);
    // The file tool is used only where it is installed; it confirms the same 640x480 size from
    // outside the test.
    if (vtfxtest::HaveTool("file")) {
        const std::string file = dir.File("snapshot.jpeg");
        ASSERT_TRUE(vorntest::WriteFile(file, jpeg));
        EXPECT_NE(vtfxtest::RunCommand("file " + file).output.find("640x480"), std::string::npos);
    }

    // The properties describe the archive and are well-formed.
    const std::string properties = dir.File("Properties.xml");
    ASSERT_TRUE(vorntest::WriteFile(properties, Entry("Case001/Properties.xml")));
    // xmllint --noout prints nothing for a well-formed document and exits with status 0; on
    // failure its output explains why.
    const vtfxtest::CommandResult lint = vtfxtest::RunCommand("xmllint --noout " + properties);
    EXPECT_EQ(lint.status, 0) << lint.output;
}

TEST_F(ExportScene, ViewTextItemsKeepTheirViewAndItemIDs) {
    // Item IDs 0 and 5 are used so the written context list can show that each item keeps its own
    // ID instead of being renumbered.
    for (int id : {0, 5}) {
        VTViewTextItem* item = new VTViewTextItem();
        item->SetID(id);
        ASSERT_GE(view.GetTextManager()->AddItem(item), 0);
    }
    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str())) << ExportError(exporter).second;
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1) << ExportError(exporter).second;
    ASSERT_TRUE(exporter.Close()) << ExportError(exporter).second;

    const std::string text = Entry("Case001/Properties.xml");
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error()) << text;
    std::vector<std::vector<int>> userIDs;
    // Walks only the top-level property groups and keeps those of view text items, in document
    // order, which follows the order in which the items were added.
    for (const TiXmlElement* group = document.RootElement()->FirstChildElement("VTPropertyGroupAPI"); group;
         group = group->NextSiblingElement("VTPropertyGroupAPI")) {
        if (std::string(group->Attribute("VTClassType")) != "VT_CT_VIEW_TEXT") continue;
        std::vector<int> ids;
        const TiXmlElement* context = group->FirstChildElement("Contextlist");
        // Every child of Contextlist holds one integer; a group without a Contextlist gives an
        // empty list.
        for (const TiXmlElement* value = context ? context->FirstChildElement() : nullptr; value;
             value = value->NextSiblingElement())
            ids.push_back(std::stoi(value->GetText()));
        userIDs.push_back(ids);
    }
    // Each text group's context is the view ID (1, from view{1}) followed by the item's own ID.
    EXPECT_EQ(userIDs, (std::vector<std::vector<int>>{{1, 0}, {1, 5}})) << text;
}

TEST_F(ExportScene, ASnapshotThatCannotBeRenderedAddsNoCase) {
    VTFxExport exporter;
    // A width of zero makes the snapshot render fail, which exercises the error path of AddCase.
    exporter.GetSettings().m_bWriteSnapshot = true;
    exporter.GetSettings().m_iSnapshotWidth = 0;  // no image of that size can be made
    view.GetNavigationCube()->SetEnabled(true);
    view.GetSettings()->GetInfoBox()->SetShow(true);
    ASSERT_TRUE(exporter.Create(path.c_str()));
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), -1);
    // Code 1209 comes with this message; the test compares both so that another failure cannot
    // pass for this one.
    EXPECT_EQ(ExportError(exporter), std::make_pair(1209, std::string("Error rendering snapshot image")));
    // The view settings changed for the snapshot must be restored on the failing path as well.
    EXPECT_TRUE(view.GetNavigationCube()->IsEnabled());
    EXPECT_TRUE(view.GetSettings()->GetInfoBox()->GetShow());
    // A failed case does not spoil the archive: Close still succeeds and VTF.xml lists no case,
    // but the database written before the snapshot failed stays in the listing.
    ASSERT_TRUE(exporter.Close());
    EXPECT_EQ(Entry("VTF.xml").find("<Case "), std::string::npos);
    EXPECT_NE(Listing().find("Database001/Database.xml"), std::string::npos);
}

TEST_F(ExportScene, CaseNamesDescriptionsAndRefusals) {
    VTFxExport exporter;
    // Without Create there is no archive to write into, so AddCase fails and sets an error.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), -1);  // before Create
    EXPECT_NE(ExportError(exporter).first, 0);
    // The error is cleared so the checks on the next failures read their own error.
    exporter.ClearError();
    ASSERT_TRUE(exporter.Create(path.c_str()));
    VTView empty(2);
    // A view with no frame sets has no current frame set to export.
    EXPECT_EQ(exporter.AddCase(&empty, nullptr, -1, false), -1);  // no current frame set
    // The third argument is an index into the view's frame sets; this view holds only index 0, so
    // 5 is refused.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, 5, false), -1);    // no frame set 5
    EXPECT_NE(ExportError(exporter).first, 0);
    exporter.ClearError();
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1);
    exporter.GetSettings().m_sDescription = "<p>Plate</p>";
    // A description set in the settings applies to the next case added; index 0 picks the same
    // frame set as -1 here.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, 0, false), 2);
    // Resetting to an empty string turns descriptions off again for case 3.
    exporter.GetSettings().m_sDescription = VTString();
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), 3);
    exporter.GetSettings().m_sCaseName = "Named";
    // With no case name set the default is "Case N"; a name set in the settings replaces it, as
    // Case004 shows.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, -1, false), 4);
    ASSERT_TRUE(exporter.Close());

    EXPECT_NE(Entry("Case003/Case.xml").find("Name=\"Case 3\""), std::string::npos);
    EXPECT_NE(Entry("Case004/Case.xml").find("Name=\"Named\""), std::string::npos);
    const std::string listing = Listing();
    EXPECT_EQ(listing.find("Case001/Description.html"), std::string::npos) << listing;
    EXPECT_EQ(Entry("Case001/Case.xml").find("Description"), std::string::npos);
    // rfind with start 0 is a starts-with test: the HTML file must begin with the given
    // description.
    EXPECT_EQ(Entry("Case002/Description.html").rfind("<p>Plate</p>", 0), 0u);
    EXPECT_NE(Entry("Case002/Case.xml").find("<Description>Description.html</Description>"), std::string::npos);
    // Every case has its own database without reuse.
    EXPECT_NE(listing.find("Database004/Database.xml"), std::string::npos) << listing;
}

// The lone frame set goes in at index 1 beside the fixture's frame set, and has no database of its
// own.
TEST_F(ExportScene, AFrameSetWithoutDatabaseOrPlotsAddsNoCase) {
    VTFrameSet* lone = vorntest::MakeBoxFrameSet(VTVector(0, 0, 0), VTVector(1, 1, 1));
    ASSERT_GE(view.AddFrameSet(lone), 0);
    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    EXPECT_EQ(exporter.AddCase(&view, nullptr, 1, false), -1);
    // Code 1007 together with its message; the failed case leaves no Case element in VTF.xml.
    EXPECT_EQ(ExportError(exporter), std::make_pair(1007, std::string("No database associated with the frameset")));
    ASSERT_TRUE(exporter.Close());
    EXPECT_EQ(Entry("VTF.xml").find("<Case "), std::string::npos);
}

TEST(VTFxExportTextures, EntryNamesTakeTheFileNameOnly) {
    // Each row gives an image name, the raw switch and the entry name expected for image ID 7 in
    // folder Case001.
    const struct {
        const char* name;
        bool raw;
        const char* entry;
    } cases[] = {
        {"wood.bmp", true, "Case001\\Textures\\IMG_7_wood.raw"},
        {"wood.bmp", false, "Case001\\Textures\\IMG_7_wood.jpg"},
        {"/data/wood.bmp", true, "Case001\\Textures\\IMG_7_wood.raw"},
        {"..\\..\\wood.bmp", true, "Case001\\Textures\\IMG_7_wood.raw"},
        {"C:\\pictures/dark.wood.png", false, "Case001\\Textures\\IMG_7_dark.wood.jpg"},
    };
    for (const auto& c : cases) {
        VTFxExport exporter;
        exporter.GetSettings().m_bRawTextureImages = c.raw;
        VTRGBImage image;
        image.SetImageID(7);
        image.SetName(c.name);
        // Entry names use backslashes, while unzip shows the same entries with forward slashes, as
        // the fixture tests read them.
        EXPECT_EQ(std::string(exporter.GetTextureEntryName(image, "Case001").GetStr()), c.entry) << c.name;
    }
}

TEST_F(ExportScene, PartTexturesAreStoredRawOrAsJpeg) {
    // A 4 by 2 image with ID 7 whose name has a directory, so the entry becomes
    // Case001/Textures/IMG_7_wood.
    VTRGBImage* image = vtfxexporttest::NewImage(7, "/data/wood.bmp", 4, 2);
    ASSERT_GE(instance.GetDataManager()->GetImageManager()->AddImage(image), 0);
    ASSERT_TRUE(frameSet->GetPartAttributes(0)->SetTextureImage(image));
    // Each pass makes a fresh exporter and rewrites the same path, so each pass reads back only
    // its own archive.
    for (bool raw : {true, false}) {
        VTFxExport exporter;
        exporter.GetSettings().m_bRawTextureImages = raw;
        ASSERT_TRUE(exporter.Create(path.c_str()));
        ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1) << ExportError(exporter).second;
        ASSERT_TRUE(exporter.Close());
        if (raw) {
            const std::string bytes = Entry("Case001/Textures/IMG_7_wood.raw");
            // The raw entry is an 8-byte header followed by the image data unchanged.
            ASSERT_EQ(bytes.size(), 8u + image->GetDataSize());
            std::int32_t size[2];
            // The header is two 32-bit integers, width then height, here 4 and 2; memcpy avoids
            // reading them through an unaligned pointer.
            std::memcpy(size, bytes.data(), 8);
            EXPECT_EQ(size[0], 4);
            EXPECT_EQ(size[1], 2);
            EXPECT_EQ(std::memcmp(bytes.data() + 8, image->GetData(), image->GetDataSize()), 0);
            // The part's texture property names the entry.
            const std::string properties = Entry("Case001/Properties.xml");
            EXPECT_NE(properties.find("Case001\\Textures\\IMG_7_wood.raw"), std::string::npos) << properties;
            // The property must name the archive entry, and the source path must not remain
            // anywhere in Properties.xml.
            EXPECT_EQ(properties.find("/data/wood.bmp"), std::string::npos) << properties;
        } else {
            const std::string jpeg = Entry("Case001/Textures/IMG_7_wood.jpg");
            ASSERT_GT(jpeg.size(), 2u);
            // Only the second byte is checked, the 0xD8 of the JPEG start marker.
            EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
        }
    }
    VTRefCountClass::Release(image);
}

TEST_F(ExportScene, PropertiesAreRewrittenForTheArchive) {
    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    // Both images carry ID -1; they are released only after Close, at the end of the test.
    VTRGBImage* logo = vtfxexporttest::NewImage(-1, "logo", 4, 4);
    VTRGBImage* face = vtfxexporttest::NewImage(-1, "face", 2, 2);
    VTPropertyGroupAPI properties;
    // Adds a subgroup of the given class with user IDs in order from slot 0 and returns it, so the
    // test can check it after ModifyProperiesForExport has changed it in place.
    auto add = [&](int type, std::initializer_list<int> userIDs) {
        VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
        EXPECT_TRUE(group->SetClassType(type));
        int i = 0;
        for (int id : userIDs) group->SetUserID(i++, id);
        EXPECT_TRUE(properties.AddSubGroupAutoID(group));
        return group;
    };
    // User ID 11 ties the generator settings to the fixture's frame set.
    VTPropertyGroupAPI* generator = add(VT_CT_FRAME_GENERATOR_SETTINGS, {11});
    VTIntArray models;
    models.Add(3);
    models.Add(4);
    generator->SetIntArray(VT_PI_FG_FEM_MODEL_IDS, &models);
    generator->SetInt(VT_PI_FG_SET_MODE, 2);
    generator->SetIntArray(VT_PI_FG_VISIBLE_SET_IDS, &models);
    // The third user ID, 3, is the source database ID that the export must replace.
    VTPropertyGroupAPI* part = add(VT_CT_PART_ATTRIBUTES, {11, 1, 3});
    VTPropertyGroupAPI* settings = add(VT_CT_VIEW_SETTINGS, {0});
    settings->SetBool(VT_PB_VS_LO_LOGO_SHOW, true);
    settings->SetObject(VT_PG_VS_LO_LOGO_IMAGE, logo);
    settings->SetInt(VT_PI_VS_LO_LOGO_POSITION, 2);
    settings->SetFloat(VT_PF_VS_LO_LOGO_XSCALE, 0.5f);
    settings->SetInt(VT_PI_VS_LO_LOGO_YOFFSET, 9);
    // Alpha is set next to the logo settings to show that the export removes only some of the
    // settings group's properties.
    settings->SetFloat(VT_PF_VS_LO_LOGO_ALPHA, 0.25f);  // not a logo placement: stays
    VTPropertyGroupAPI* cube = add(VT_CT_NAVIGATION_CUBE, {0});
    cube->SetObject(VT_PG_NC_POS_X_IMAGE, face);
    // A navigation cube face with no image, to check that a null object becomes an empty name
    // instead of an entry.
    cube->SetObject(VT_PG_NC_NEG_Z_IMAGE, nullptr);
    add(VT_CT_COLOR_LEGEND_LEVEL, {11, 2, 0});  // a part legend level: removed
    add(VT_CT_COLOR_LEGEND_LEVEL, {11, 0, 0});  // a scalar legend level: kept
    add(VT_CT_EMBEDDED_2D_PLOT, {0, 1});
    add(VT_CT_EMBEDDED_2D_PLOT_CURVE, {0, 1, 0});

    // The same group is passed twice, first with 2D plots on and block ID 5, then with plots off
    // and block -1. Groups are changed in place, so the second pass works on the first pass's
    // result.
    for (bool plots : {true, false}) {
        exporter.GetSettings().m_bExport2DPlots = plots;
        VTXmlDocument document(false);
        TiXmlElement* root = VTXmlElement::CreateChildElement(&document, "Case", 1, VTString());
        ASSERT_TRUE(exporter.ModifyProperiesForExport(properties, &view, frameSet, root, "Case001",
                                                      VTFxGeometryMapping(), plots ? 5 : -1))
            << ExportError(exporter).second;
        // The second pass is checked only after the loop, where both plot group types must be
        // gone.
        if (!plots) break;
        std::vector<int> modelIDs;
        // Collects every value stored under the model IDs property, so a list holding just 1 means
        // both 3 and 4 were replaced by the single archive database.
        for (int i = 0; i < generator->GetNumProperties(); ++i) {
            const VTPropertyValue* value = generator->GetProperty(i);
            if (value->GetID() == VT_PI_FG_FEM_MODEL_IDS) modelIDs.push_back(value->GetInt());
        }
        EXPECT_EQ(modelIDs, std::vector<int>({1}));
        // Set mode 2 becomes 0, and the visible set list is removed altogether.
        EXPECT_EQ(generator->GetInt(VT_PI_FG_SET_MODE, -1), 0);
        EXPECT_EQ(generator->FindProperty(VT_PI_FG_VISIBLE_SET_IDS), nullptr);
        EXPECT_EQ(part->GetUserID(2), 1);
        // None of the property IDs from 1401 to 1407 may remain in the settings group, while
        // alpha, checked next, stays.
        for (int id = 1401; id <= 1407; ++id) EXPECT_EQ(settings->FindProperty(id), nullptr) << id;
        EXPECT_NE(settings->FindProperty(VT_PF_VS_LO_LOGO_ALPHA), nullptr);
        // The logo is moved out of the properties into a Logo element under the case root, with
        // the entry name for its image and its placement values.
        const TiXmlElement* element = root->FirstChildElement("Logo");
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(element->Attribute("ImageFilename"), "Case001\\Logo.jpeg");
        EXPECT_STREQ(element->Attribute("Position"), "2");
        EXPECT_STREQ(element->Attribute("OffsetY"), "9");
        EXPECT_EQ(std::string(cube->FindProperty(VT_PG_NC_POS_X_IMAGE)->GetString().GetStr()),
                  "Case001\\Textures\\NavCube_PosX.jpg");
        // The face without an image becomes an empty string, not a texture entry.
        EXPECT_EQ(std::string(cube->FindProperty(VT_PG_NC_NEG_Z_IMAGE)->GetString().GetStr()), "");
        int levels = 0, plotGroups = 0;
        for (int g = 0; g < properties.GetNumSubGroups(); ++g) {
            const int type = properties.GetSubGroup(g)->GetClassType();
            // Of the two legend levels only the one with user IDs {11, 0, 0} stays, so one level
            // is expected.
            levels += type == VT_CT_COLOR_LEGEND_LEVEL;
            plotGroups += type == VT_CT_EMBEDDED_2D_PLOT || type == VT_CT_EMBEDDED_2D_PLOT_CURVE;
            if (type == VT_CT_EMBEDDED_2D_PLOT_CURVE) {
                // Each curve group now names the plot block passed in, 5, and variable index 1 for
                // Y.
                EXPECT_EQ(properties.GetSubGroup(g)->GetInt(VT_PI_EC_2DPLOT_BLOCK_ID, -1), 5);
                EXPECT_EQ(properties.GetSubGroup(g)->GetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, -1), 1);
            }
        }
        EXPECT_EQ(levels, 1);
        EXPECT_EQ(plotGroups, 2);
    }
    // After the pass with plots off and block -1, no plot or curve group may remain.
    for (int g = 0; g < properties.GetNumSubGroups(); ++g) {
        const int type = properties.GetSubGroup(g)->GetClassType();
        EXPECT_NE(type, VT_CT_EMBEDDED_2D_PLOT);
        EXPECT_NE(type, VT_CT_EMBEDDED_2D_PLOT_CURVE);
    }
    ASSERT_TRUE(exporter.Close());
    const std::string listing = Listing();
    // The logo and the cube face are in the archive once it is closed, under the names the
    // properties gave them.
    EXPECT_NE(listing.find("Case001/Logo.jpeg"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Case001/Textures/NavCube_PosX.jpg"), std::string::npos) << listing;
    VTRefCountClass::Release(logo);
    VTRefCountClass::Release(face);
}

TEST_F(ExportScene, ReusingADatabase) {
    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    VTFxExportSettings& s = exporter.GetSettings();
    // Both switches are off from the first case on, so the second case asks for a database with
    // the same switches.
    s.m_bPolygonModel = s.m_bVisiblePartsOnly = false;
    // The last argument lets AddCase reuse an existing database of the same source.
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, true), 1);
    // Without switches, a database of the same source is extended.
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, true), 2) << ExportError(exporter).second;
    // With other switches it is not: a new folder.
    s.m_bPolygonModel = true;
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, true), 3) << ExportError(exporter).second;
    ASSERT_TRUE(exporter.Close());
    // Case 2 refers to database 1, so no folder was written for it.
    EXPECT_NE(Entry("Case002/Case.xml").find("DatabaseID=\"1\""), std::string::npos);
    // Turning the polygon model on gives case 3 a new database, numbered 2; there is never a
    // third.
    EXPECT_NE(Entry("Case003/Case.xml").find("DatabaseID=\"2\""), std::string::npos);
    const std::string listing = Listing();
    EXPECT_NE(listing.find("Database002/Database.xml"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Database003"), std::string::npos) << listing;
}

TEST_F(ExportScene, APasswordProtectsEveryEntryAndIsWrittenNowhere) {
    const std::string password = "Pw-7f3kQ";
    // Captures the standard error stream (descriptor 2) during the export, so the test can check
    // that the password was not printed.
    vorntest::CaptureFd console(2);
    {
        VTFxExport exporter;
        exporter.GetSettings().m_bUsePassword = true;
        exporter.GetSettings().m_sPassword = password.c_str();
        exporter.GetSettings().m_bWriteSnapshot = true;
        ASSERT_TRUE(exporter.Create(path.c_str()));
        ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1) << ExportError(exporter).second;
        ASSERT_TRUE(exporter.Close());
    }
    const std::string output = console.Text();
    EXPECT_EQ(output.find(password), std::string::npos);
    const std::string sevenZip = vtfxtest::SevenZip();
    // 7-Zip can test and extract an archive with a password, which unzip -p cannot do here.
    ASSERT_FALSE(sevenZip.empty()) << "7-Zip is missing";
    // "t" tests every entry; status 0 with the right password and nonzero with a wrong one show
    // that the entries are protected.
    const vtfxtest::CommandResult test = vtfxtest::RunCommand(sevenZip + " t -p'" + password + "' " + path);
    EXPECT_EQ(test.status, 0) << test.output;
    EXPECT_NE(vtfxtest::RunCommand(sevenZip + " t -pwrong " + path).status, 0);
    // "x -so" extracts every entry to standard output, so one search covers the case and database
    // files; the password must not be in any of them.
    const std::string all = vtfxtest::RunCommand(sevenZip + " x -so -p'" + password + "' " + path).output;
    EXPECT_NE(all.find("<Case "), std::string::npos);
    EXPECT_EQ(all.find(password), std::string::npos);
    // Trace files written in the test folder must not hold the password either.
    EXPECT_EQ(vorntest::ReadFile(dir.File("APItrace.txt")).find(password), std::string::npos);
    EXPECT_EQ(vorntest::ReadFile(dir.File("DArireAPI.txt")).find(password), std::string::npos);
}

TEST_F(ExportScene, TheDigestSwitchSignsTheArchive) {
    VTFxExport exporter;
    exporter.GetSettings().m_bCreateDigitalSignature = true;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1);
    ASSERT_TRUE(exporter.Close());
    // The switch adds a DigitalSignature reference to VTF.xml.
    EXPECT_NE(Entry("VTF.xml").find("DigitalSignature"), std::string::npos);
    VTFxAccess reader;
    // Reads the archive back and checks the signature against its contents.
    ASSERT_TRUE(reader.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_TRUE(reader.CheckDigitalSignature());
    reader.Close();
}

TEST_F(ExportScene, AnnotationAnchorsReferToTheExportedGeometry) {
    VTFxExport exporter;
    // The polygon model is off, so part items keep their geometry references and the mapping below
    // decides the exported model.
    exporter.GetSettings().m_bPolygonModel = false;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    VTPropertyGroupAPI properties;
    VTPropertyGroupAPI* distance = new VTPropertyGroupAPI();
    ASSERT_TRUE(distance->SetClassType(VT_CT_ANNOTATION));
    // User ID 0 is the frame set, 11; user ID 2 is set to 2.
    distance->SetUserID(0, 11);
    distance->SetUserID(2, 2);
    VTSelectItemKey start;
    start.Set(VTItemRef(4, 3, 5, 9), 17, VTSelectItemKey::NO_SUB_INDEX);
    VTSelectItemKey end = start;
    // The end key is a copy of the start key with geometry 6, which the mapping below does not
    // contain.
    end.part.geometryID = 6;  // not exported
    distance->SetInt(VT_PI_AN_DIST_ANCSTART_TYPE, 1);
    distance->SetPartItem(VT_PA_AN_DIST_ANCSTART_PART_ITEM, start);
    distance->SetInt(VT_PI_AN_DIST_ANCEND_TYPE, 1);
    distance->SetPartItem(VT_PA_AN_DIST_ANCEND_PART_ITEM, end);
    ASSERT_TRUE(properties.AddSubGroupAutoID(distance));
    // The mapping sends geometry 5 to model 2. Adding the same key again leaves the first value,
    // so Find(5) still gives 2.
    VTFxGeometryMapping mapping;
    VTIntArray geometries;
    geometries.Add(5);
    ASSERT_TRUE(mapping.Add(geometries, 2));
    ASSERT_TRUE(mapping.Add(geometries, 3));  // a key is added once
    EXPECT_EQ(mapping.Find(5), 2);

    VTXmlDocument document(false);
    TiXmlElement* root = VTXmlElement::CreateChildElement(&document, "Case", 1, VTString());
    // Plot block -1 is passed since this test has no plots.
    ASSERT_TRUE(exporter.ModifyProperiesForExport(properties, &view, frameSet, root, "Case001", mapping, -1));
    const VTSelectItemKey a = distance->FindProperty(VT_PA_AN_DIST_ANCSTART_PART_ITEM)->GetPartItem();
    // The start anchor's geometry is in the mapping, so its model becomes 2 while the item index
    // 17 is kept.
    EXPECT_EQ(a.part.modelID, 2);
    EXPECT_EQ(a.part.partID, 1);
    EXPECT_EQ(a.itemIndex, 17);
    const VTSelectItemKey b = distance->FindProperty(VT_PA_AN_DIST_ANCEND_PART_ITEM)->GetPartItem();
    // The end anchor's geometry is not in the mapping, so its model becomes -1; the part ID is 1
    // for both anchors.
    EXPECT_EQ(b.part.modelID, -1);
    EXPECT_EQ(b.part.partID, 1);
    ASSERT_TRUE(exporter.Close());
}

// A database is reused only when its state information records the same
// switches, visible sets and part states.
TEST_F(ExportScene, ADatabaseIsReusedWhenItsStatesMatchTheSwitches) {
    // Gives the frame ID 1, the same ID that the state written below carries.
    frameSet->GetFrame(0)->SetFrameID(1);
    const struct {
        bool polygonModel;
        int partFlags;
        bool reused;
    } cases[] = {
        {true, 1, true},    // the same switches, the part visible
        {false, 1, false},  // written without the polygon model
        {true, 3, false},   // the part was drawn as outline
        {true, 0, false},   // the part was hidden
    };
    // For each row a first case writes Database001, a state block is added to it by hand, and a
    // second case asks to reuse it.
    for (const auto& c : cases) {
        VTFxExport exporter;
        ASSERT_TRUE(exporter.Create(path.c_str()));
        ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1);
        {
            // Opens the database just written through the exporter's open archive; the scope
            // closes it before the second AddCase reads the same database.
            VTFxDatabase database(exporter.GetArchive());
            ASSERT_TRUE(database.Parse("Database001\\Database.xml", nullptr));
            // The block holds one reference taken here and is released after it and the table of
            // contents are written.
            VTFxStateInfoBlock* states = new VTFxStateInfoBlock(&database, 1);
            VTRefCountClass::AddRef(states);
            VTFxStateInfo* state = new VTFxStateInfo;
            state->ID = 1;
            state->ExportInfo.PolygonModel = c.polygonModel;
            // Visible parts only matches the default switch; only the polygon model and the part
            // flags differ between rows.
            state->ExportInfo.VisiblePartsOnly = true;
            state->ExportInfo.PartFlags.Add(c.partFlags);
            ASSERT_TRUE(states->AddState(state));
            ASSERT_TRUE(states->WriteBlock());
            // The table of contents is rewritten so the new state block is listed when the second
            // AddCase looks for a database to reuse.
            ASSERT_TRUE(database.WriteTOC());
            VTRefCountClass::Release(states);
        }
        ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, true), 2) << vtfxexporttest::ExportError(exporter).second;
        ASSERT_TRUE(exporter.Close());
        // DatabaseID 1 in case 2 means the first database was reused; any other ID means a new one
        // was written.
        const bool reused = Entry("Case002/Case.xml").find("DatabaseID=\"1\"") != std::string::npos;
        EXPECT_EQ(reused, c.reused) << c.polygonModel << " " << c.partFlags;
    }
}

TEST_F(ExportScene, ResultPropertiesFollowThePolygonModelAndNormalizing) {
    VTFxExport exporter;
    exporter.GetSettings().m_bNormalizeResults = true;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    VTPropertyGroupAPI properties;
    // Every group belongs to frame set 11; user ID 1 tells a scalar legend (0) from a vector
    // legend (1).
    auto add = [&](int type, int legendType) {
        VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
        EXPECT_TRUE(group->SetClassType(type));
        group->SetUserID(0, 11);
        group->SetUserID(1, legendType);
        EXPECT_TRUE(properties.AddSubGroupAutoID(group));
        return group;
    };
    VTPropertyGroupAPI* scalar = add(VT_CT_SCALAR_SETTINGS, 0);
    // Normalizing results needs the automatic full range off, so this true must become false.
    scalar->SetBool(VT_PB_SA_AUTO_FULL_RANGE, true);
    VTPropertyGroupAPI* scalarLegend = add(VT_CT_COLOR_LEGEND_SETTINGS, 0);
    VTPropertyGroupAPI* vectorLegend = add(VT_CT_COLOR_LEGEND_SETTINGS, 1);
    for (VTPropertyGroupAPI* legend : {scalarLegend, vectorLegend}) {
        legend->SetFloat(VT_PF_CL_RANGE_MIN, -5.0f);
        legend->SetFloat(VT_PF_CL_RANGE_MAX, 5.0f);
    }
    VTXmlDocument document(false);
    TiXmlElement* root = VTXmlElement::CreateChildElement(&document, "Case", 1, VTString());
    ASSERT_TRUE(
        exporter.ModifyProperiesForExport(properties, &view, frameSet, root, "Case001", VTFxGeometryMapping(), -1));
    EXPECT_FALSE(scalar->FindProperty(VT_PB_SA_AUTO_FULL_RANGE)->GetBool());
    // A scalar legend range of -5 to 5 becomes 0 to 1 under normalizing, while the vector legend
    // keeps -5.
    EXPECT_EQ(scalarLegend->GetFloat(VT_PF_CL_RANGE_MIN, -1.0f), 0.0f);
    EXPECT_EQ(scalarLegend->GetFloat(VT_PF_CL_RANGE_MAX, -1.0f), 1.0f);
    EXPECT_EQ(vectorLegend->GetFloat(VT_PF_CL_RANGE_MIN, -1.0f), -5.0f);
    ASSERT_TRUE(exporter.Close());
}

TEST_F(ExportScene, ACutSurfaceNotComputedNamesNoBlocks) {
    // Surface 4 is computed from the box; surface 5 has no face set or nodes
    // yet. Only the first gets blocks, and only it names them.
    VTCutSurfaceManager* surfaces = frameSet->GetCutSurfaceManager();
    ASSERT_NE(surfaces, nullptr);
    const int computed = surfaces->Add(4, false);
    ASSERT_GE(computed, 0);
    ASSERT_GE(surfaces->Add(5, false), 0);
    VTPart* box = frameSet->GetFrame(0)->GetPart(0);
    // Only surface 4 gets the box's face set and display nodes; surface 5 is left without them.
    surfaces->GetSettings(computed)->SetSurface(box->GetPartIFS());
    surfaces->GetSettings(computed)->SetNodes(box->GetDisplayNodes()->GetNodes());

    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str())) << ExportError(exporter).second;
    ASSERT_EQ(exporter.AddCase(&view, nullptr, -1, false), 1) << ExportError(exporter).second;
    ASSERT_TRUE(exporter.Close()) << ExportError(exporter).second;

    // Counts the places where the word occurs, including overlapping ones.
    auto count = [](const std::string& text, const std::string& word) {
        int n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    const std::string properties = Entry("Case001/Properties.xml");
    // Each block property is named once, for the computed surface; the other surface names none.
    EXPECT_EQ(count(properties, "\"VT_PP_CU_PART_IFS_PTR\""), 1) << properties;
    EXPECT_EQ(count(properties, "\"VT_PN_CU_NODES_PTR\""), 1) << properties;
    // The named block is in the database, face set and nodes alike.
    const std::string key = "\"VT_PP_CU_PART_IFS_PTR\" Value=\"";
    const size_t at = properties.find(key);
    ASSERT_NE(at, std::string::npos) << properties;
    // Takes the text between the opening quote after Value= and the next quote, the block ID the
    // property names.
    const std::string id = properties.substr(at + key.size(), properties.find('"', at + key.size()) - at - key.size());
    const std::string toc = Entry("Database001/Database-TOC.xml");
    // The same ID must name both an indexed face set and a nodes block in the database's table of
    // contents.
    EXPECT_NE(toc.find("<IndexedFaceSet ID=\"" + id + "\""), std::string::npos) << id << toc;
    EXPECT_NE(toc.find("<Nodes ID=\"" + id + "\""), std::string::npos) << id << toc;
}

// A frame set without database and a shown plot of two curves: the curves go
// into a plot database of their own, one Plot2D block per curve, and the
// case's curve properties point at those blocks.
TEST_F(ExportScene, PlotsOfAFrameSetWithoutDatabaseGoIntoAPlotDatabase) {
    // The lone frame set has no database, so only its plots can give the case something to refer
    // to.
    VTFrameSet* lone = vorntest::MakeBoxFrameSet(VTVector(0, 0, 0), VTVector(1, 1, 1));
    ASSERT_GE(view.AddFrameSet(lone), 0);
    VTPlot* plot = new VTPlot();
    for (int c = 0; c < 2; ++c) {
        VTPlotCurve* curve = new VTPlotCurve();
        curve->SetName(VTStringFormat("Curve %d", c + 1));
        const float xs[3] = {0.0f, 1.0f, 2.0f};
        // Curve N gets Y values 10N, 10N + 1 and 10N + 2 over X 0, 1 and 2; curve 2 gives 20, 21
        // and 22.
        const float ys[3] = {10.0f * (c + 1), 10.0f * (c + 1) + 1, 10.0f * (c + 1) + 2};
        VTFloatArray x, y;
        ASSERT_TRUE(x.SetValues(xs, 3));
        ASSERT_TRUE(y.SetValues(ys, 3));
        ASSERT_TRUE(curve->SetData(x, y));
        ASSERT_GE(plot->AddCurve(curve), 0);
    }
    ASSERT_GE(view.AddPlot(plot), 0);
    ASSERT_TRUE(plot->IsVisible());

    VTFxExport exporter;
    ASSERT_TRUE(exporter.Create(path.c_str()));
    // Index 1 picks the lone frame set; the case is added even though that frame set has no
    // database.
    EXPECT_EQ(exporter.AddCase(&view, nullptr, 1, false), 1) << ExportError(exporter).second;
    ASSERT_TRUE(exporter.Close());

    VTFxAccess read;
    ASSERT_TRUE(read.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    VTFxDatabaseInfo info;
    ASSERT_TRUE(read.GetDatabaseByID(1, &info));
    // The plots form a database of their own, with ID 1 and the name "PlotDB1".
    EXPECT_STREQ(info.Name.GetStr(), "PlotDB1");
    VTFxDatabase plots(&read);
    ASSERT_TRUE(plots.Parse(info.DocumentPath, nullptr));
    EXPECT_EQ(plots.GetNumBlocks(VTFX_PLOT2D), 3) << "Plot2D blocks 1 and 2";
    for (int id = 1; id <= 2; ++id) {
        SCOPED_TRACE(id);
        // Block IDs match the curves' order, so block N holds curve N.
        auto* block = dynamic_cast<VTFx2DPlotDataBlock*>(plots.GetBlock(VTFX_PLOT2D, id));
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->ReadBlock());
        ASSERT_EQ(block->GetNumVariables(), 2);
        EXPECT_STREQ(block->GetVariable(0)->Name.GetStr(), "X Values");
        EXPECT_STREQ(block->GetVariable(1)->Name.GetStr(), "Y Values");
        ASSERT_EQ(block->GetVariable(1)->Values.GetNumItems(), 3);
        // The first Y value identifies the curve, 10 for block 1 and 20 for block 2; the third X
        // value is 2 for both.
        EXPECT_EQ(block->GetVariable(1)->Values[0], 10.0f * id);
        EXPECT_EQ(block->GetVariable(0)->Values[2], 2.0f);
    }
    const std::string properties = Entry("Case001/Properties.xml");
    ASSERT_FALSE(properties.empty()) << Listing();
    // Each curve's group names its Plot2D block and the X and Y variables.
    for (int id = 1; id <= 2; ++id) {
        SCOPED_TRACE(id);
        // Finds the group by its curve name, then cuts out the text up to the end of that group.
        const size_t start = properties.find("Value=\"Curve " + std::to_string(id) + "\"");
        ASSERT_NE(start, std::string::npos) << properties;
        const std::string group = properties.substr(start, properties.find("</VTPropertyGroupAPI>", start) - start);
        // The block ID in the group equals the curve's number, with X as variable 0 and Y as
        // variable 1.
        EXPECT_NE(group.find("\"VT_PI_EC_2DPLOT_BLOCK_ID\" Value=\"" + std::to_string(id) + "\""), std::string::npos)
            << group;
        EXPECT_NE(group.find("\"VT_PI_EC_2DPLOT_VARIABLE_IDX_X\" Value=\"0\""), std::string::npos) << group;
        EXPECT_NE(group.find("\"VT_PI_EC_2DPLOT_VARIABLE_IDX_Y\" Value=\"1\""), std::string::npos) << group;
    }
    // The case refers to the plot database as its database.
    EXPECT_NE(Entry("Case001/Case.xml").find("DatabaseID=\"1\""), std::string::npos);
}
