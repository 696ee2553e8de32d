// The settings of a sample view over a VTF model, exported after its data
// and read back through the VTF reader's property groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFReaderTestFiles.h"
#include "VTODataInterfaceVTF.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOImage.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"
#include "VTOVTFExport.h"
#include "VTOView.h"

using namespace vtfreaderfiles;
using namespace vtfblockfiles;

namespace vtfsettingsroundtrip {

// The sample model: two quadrilaterals on six nodes, one part (ID 2), one
// state.
void WriteSampleModel(VTFParser& writer) {
    WriteNodes(writer, 1, 6);
    ElementGroupData quads;
    quads.type = VT_ELEMENT_QUAD;
    quads.connectivity = {0, 1, 4, 3, 1, 2, 5, 4};
    WriteElements(writer, 2, 1, {quads}, 2);
    GeometryStepSpec step;
    step.elements = {2};
    WriteGeometry(writer, {step}, "sample");
}

// The sample model in three states: the same two quadrilaterals in each.
void WriteThreeStateModel(VTFParser& writer) {
    WriteNodes(writer, 1, 6);
    ElementGroupData quads;
    quads.type = VT_ELEMENT_QUAD;
    quads.connectivity = {0, 1, 4, 3, 1, 2, 5, 4};
    WriteElements(writer, 2, 1, {quads}, 2);
    std::vector<GeometryStepSpec> steps(3);
    for (int s = 0; s < 3; ++s) {
        steps[static_cast<size_t>(s)].step = s + 1;
        steps[static_cast<size_t>(s)].elements = {2};
    }
    WriteGeometry(writer, steps, "three states");
}

// A database of an engine instance over the VTF file, as the application
// opens one.
VTDatabase* OpenDatabase(VTDArireAPIInstance& instance, const std::string& path) {
    VTDatabase* database = instance.GetDataManager()->CreateDatabase();
    database->SetID(3);
    if (instance.GetDataManager()->m_apDatabases.Add(database) < 0) {
        delete database;
        return nullptr;
    }
    VTStringArray names;
    names.Set(0, VTString(path.c_str()));
    database->SetFileNames(names);
    return database->Open(nullptr) ? database : nullptr;
}

// A frame set of the instance over database 3, model 1, all its states.
VTFrameSet* AddFrameSet(VTDArireAPIInstance& instance, VTDatabase& database) {
    auto* frameSet = new VTFrameSet();
    frameSet->SetID(11);
    if (instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet) < 0) {
        delete frameSet;
        return nullptr;
    }
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetDatabaseID(3);
    generator->SetFEMModelID(1);
    VTIntArray states;
    for (int i = 0; i < database.GetMetaData()->m_apStateInfo.GetNumItems(); ++i)
        states.Add(database.GetMetaData()->m_apStateInfo.GetAt(i)->GetID());
    generator->SetStateIDs(states);
    return frameSet;
}

// The file opened and shown as the application shows a file: a frame set
// over all its states, with the file's settings applied; null, with a
// failure recorded, when a step fails.
VTFrameSet* ShowWithItsSettings(VTDArireAPIInstance& instance, const std::string& path) {
    VTDatabase* database = OpenDatabase(instance, path);
    VTPropertyGroupAPI settings;
    if (!database || !database->GetDataInterface()->GetProperties(&settings)) {
        ADD_FAILURE() << "the file's settings cannot be read: " << path;
        return nullptr;
    }
    VTFrameSet* frameSet = AddFrameSet(instance, *database);
    if (!frameSet || !frameSet->ApplyAllPropertyGroups(settings)) {
        ADD_FAILURE() << "the file's settings cannot be applied: " << path;
        return nullptr;
    }
    return frameSet;
}

std::vector<int> ListOf(const VTIntArray& a) { return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()); }

// The class types of the sub-groups, in order.
std::vector<int> ClassTypes(const VTPropertyGroup& groups) {
    std::vector<int> types;
    for (int i = 0; i < groups.GetNumSubGroups(); ++i) types.push_back(groups.GetSubGroup(i)->GetClassType());
    return types;
}

std::vector<const VTPropertyGroupAPI*> OfClass(const VTPropertyGroup& groups, int classType) {
    std::vector<const VTPropertyGroupAPI*> found;
    for (int i = 0; i < groups.GetNumSubGroups(); ++i) {
        auto* group = dynamic_cast<const VTPropertyGroupAPI*>(groups.GetSubGroup(i));
        if (group && group->GetClassType() == classType) found.push_back(group);
    }
    return found;
}

}  // namespace vtfsettingsroundtrip

using namespace vtfsettingsroundtrip;

TEST(VTFExportSettingsRoundTrip, TheSampleViewReadsBackThroughTheReader) {
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        vorntest::TempDir dir;
        const std::string model = dir.File("sample.vtf");
        WriteVTF(model, form, WriteSampleModel);

        // The sample view: the model's frame set with a textured part and a
        // cut surface.
        VTDArireAPIInstance instance(1);
        ASSERT_TRUE(instance.Init());
        VTDatabase* database = instance.GetDataManager()->CreateDatabase();
        database->SetID(3);
        ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
        VTStringArray names;
        names.Set(0, VTString(model.c_str()));
        database->SetFileNames(names);
        ASSERT_TRUE(database->Open(nullptr));
        ASSERT_GT(database->GetMetaData()->m_apStateInfo.GetNumItems(), 0);
        auto* frameSet = new VTFrameSet();
        frameSet->SetID(11);
        ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        ASSERT_TRUE(generator->SetDatabaseID(3));
        generator->SetFEMModelID(1);
        ASSERT_TRUE(generator->SetStateID(database->GetMetaData()->m_apStateInfo.GetAt(0)->GetID()));
        ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
        ASSERT_GT(frameSet->GetNumPartAttributes(), 0);
        VTRGBImage* image = new VTRGBImage();
        VTRefCountClass::AddRef(image);
        image->Alloc(2, 2, true);
        image->SetImageID(5);
        image->SetName("steel.png");
        ASSERT_GE(instance.GetDataManager()->GetImageManager()->AddImage(image), 0);
        ASSERT_TRUE(frameSet->GetPartAttributes(0)->SetTextureImage(image));

        VTFrame* frame = frameSet->GetFrame(0);
        ASSERT_NE(frame, nullptr);
        VTPart* part = frame->GetPart(0);
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->GetPartIFS(), nullptr);
        const int surfaceIndex = frameSet->GetCutSurfaceManager()->Add(2, false);
        ASSERT_GE(surfaceIndex, 0);
        VTCutSurfaceSettings* surface = frameSet->GetCutSurfaceManager()->GetSettings(surfaceIndex);
        surface->SetSurface(part->GetPartIFS());
        surface->SetNodes(part->GetDisplayNodes()->GetNodes());

        VTView view(1);
        ASSERT_GE(view.AddFrameSet(frameSet), 0);

        const std::string path = dir.File("settings.vtf");
        VTFExport exporter;
        exporter.SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(exporter.GetSettings().GetFromFrameSet(*generator));
        exporter.GetSettings().binary = 1;
        exporter.GetSettings().compressed = form == COMPRESSED_FORM ? 1 : 0;
        exporter.GetSettings().textures = 1;
        ASSERT_TRUE(exporter.CreateVTFFile());
        ASSERT_TRUE(exporter.ExportData(*database, nullptr)) << exporter.GetErrorCode();
        ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << exporter.GetErrorCode();
        exporter.CloseFile();

        VTPropertyGroupAPI viewGroups, frameSetGroups;
        ASSERT_TRUE(view.GetAllPropertyGroups(viewGroups));
        ASSERT_TRUE(frameSet->GetAllPropertyGroups(frameSetGroups));
        std::vector<int> written = ClassTypes(viewGroups);
        for (int type : ClassTypes(frameSetGroups)) written.push_back(type);

        // Read back in an engine instance of its own.
        VTDArireAPIInstance readerInstance(1);
        ASSERT_TRUE(readerInstance.Init());
        VTDataVTFInterface reader(&readerInstance);
        VTStringArray files;
        files.Set(0, VTString(path.c_str()));
        ASSERT_TRUE(reader.Open(files, nullptr)) << reader.GetErrorCode();
        VTPropertyGroupAPI back;
        ASSERT_TRUE(reader.GetProperties(&back)) << reader.GetErrorCode();
        EXPECT_EQ(ClassTypes(back), written);
        for (const VTPropertyGroupAPI* group : OfClass(back, VT_CT_FRAME_GENERATOR_SETTINGS))
            EXPECT_EQ(group->GetInt(VT_PI_FG_FEM_MODEL_IDS, -1), 1);
        // Part attributes name model 1; the frame set, part type and part
        // ID stay (part ID 2 is not a model ID).
        const std::vector<const VTPropertyGroupAPI*> parts = OfClass(back, VT_CT_PART_ATTRIBUTES);
        const std::vector<const VTPropertyGroupAPI*> shown = OfClass(frameSetGroups, VT_CT_PART_ATTRIBUTES);
        ASSERT_EQ(parts.size(), shown.size());
        for (size_t p = 0; p < parts.size(); ++p) {
            EXPECT_EQ(parts[p]->GetUserID(2), 1);
            for (int u : {0, 1, 3}) EXPECT_EQ(parts[p]->GetUserID(u), shown[p]->GetUserID(u)) << u;
        }
        const std::vector<const VTPropertyGroupAPI*> cut = OfClass(back, VT_CT_CUT_SURFACE);
        ASSERT_EQ(cut.size(), 1u);
        const VTPropertyValue* faces = cut[0]->FindProperty(VT_PP_CU_PART_IFS_PTR);
        const VTPropertyValue* nodes = cut[0]->FindProperty(VT_PN_CU_NODES_PTR);
        ASSERT_NE(faces, nullptr);
        ASSERT_NE(nodes, nullptr);
        const auto* faceSet = dynamic_cast<const VTPartIFS*>(faces->GetObject());
        const auto* nodeSet = dynamic_cast<const VTNodes*>(nodes->GetObject());
        ASSERT_NE(faceSet, nullptr);
        ASSERT_NE(nodeSet, nullptr);
        EXPECT_EQ(faceSet->GetNumPolygons(), part->GetPartIFS()->GetNumPolygons());
        EXPECT_EQ(nodeSet->GetNumNodes(), part->GetDisplayNodes()->GetNodes()->GetNumNodes());
        // The texture once in the reader's image manager.
        VTDataImageManager* images = readerInstance.GetDataManager()->GetImageManager();
        ASSERT_NE(images, nullptr);
        int named = 0;
        for (int i = 0; i < images->GetNumImages(); ++i) named += std::string(images->GetImage(i)->GetName().GetStr()) == "steel.png";
        EXPECT_EQ(named, 1);
        view.RemoveFrameSets(0);
        VTRefCountClass::Release(image);
    }
}

// An animation through three states, exported with its settings and opened
// again: the frame generator's state list comes back whole (each state is a
// record of its own under the same property ID) and makes the same frames.
TEST(VTFExportSettingsRoundTrip, ThreeStateAnimationKeepsItsThreeStates) {
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        vorntest::TempDir dir;
        const std::string model = dir.File("three.vtf");
        WriteVTF(model, form, WriteThreeStateModel);
        VTDArireAPIInstance instance(1);
        ASSERT_TRUE(instance.Init());
        VTDatabase* database = OpenDatabase(instance, model);
        ASSERT_NE(database, nullptr);
        VTFrameSet* frameSet = AddFrameSet(instance, *database);
        ASSERT_NE(frameSet, nullptr);
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        const std::vector<int> states = ListOf(generator->GetStateIDList());
        ASSERT_EQ(states.size(), 3u);
        ASSERT_TRUE(generator->SetNumInterstateFrames(2));
        ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
        ASSERT_EQ(frameSet->GetNumFrames(), 7);
        VTView view(1);
        ASSERT_GE(view.AddFrameSet(frameSet), 0);

        const std::string path = dir.File("animation.vtf");
        VTFExport exporter;
        exporter.SetFileName(VTString(path.c_str()));
        ASSERT_TRUE(exporter.GetSettings().GetFromFrameSet(*generator));
        exporter.GetSettings().binary = 1;
        exporter.GetSettings().compressed = form == COMPRESSED_FORM ? 1 : 0;
        ASSERT_TRUE(exporter.CreateVTFFile());
        ASSERT_TRUE(exporter.ExportData(*database, nullptr)) << exporter.GetErrorCode();
        ASSERT_TRUE(exporter.ExportSettings(&view, nullptr, false)) << exporter.GetErrorCode();
        ASSERT_TRUE(exporter.WriteMetaBlocks()) << exporter.GetErrorCode();
        exporter.CloseFile();
        view.RemoveFrameSets(0);

        // Imported into an engine instance of its own.
        VTDArireAPIInstance importer(1);
        ASSERT_TRUE(importer.Init());
        VTDatabase* imported = OpenDatabase(importer, path);
        ASSERT_NE(imported, nullptr);
        VTPropertyGroupAPI back;
        ASSERT_TRUE(imported->GetDataInterface()->GetProperties(&back));
        const std::vector<const VTPropertyGroupAPI*> settings = OfClass(back, VT_CT_FRAME_GENERATOR_SETTINGS);
        ASSERT_EQ(settings.size(), 1u);
        VTFrameSet* shown = AddFrameSet(importer, *imported);
        ASSERT_NE(shown, nullptr);
        VTFrameGenerator* again = shown->GetFrameGenerator();
        ASSERT_TRUE(again->SetStateIDs(VTIntArray(states[0])));
        ASSERT_TRUE(again->ApplyPropertyGroup(*settings[0]));
        EXPECT_EQ(ListOf(again->GetStateIDList()), states);
        EXPECT_EQ(again->GetNumInterstateFrames(), 2);
        ASSERT_TRUE(again->GenerateDisplayModel(nullptr, -1, false, false)) << again->GetErrorCode();
        EXPECT_EQ(shown->GetNumFrames(), 7);
    }
}

// A file whose frame-generator settings ask 10^9 frames between each two of
// its three states (shown all, as the application opens a file): the count is
// refused with a clear error and the animation shows the three states at
// once, without sizing anything for two billion frames. A sane count in the
// same place still applies.
TEST(VTFExportSettingsRoundTrip, SettingsOfAHugeInterstateCountShowTheStatesOnly) {
    struct Case {
        int interstate;
        int frames;
        int errorCode;
    };
    const Case cases[] = {{1000000000, 3, 1005}, {2, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interstate);
        vorntest::TempDir dir;
        const std::string path = dir.File("settings.vtf");
        WriteVTF(path, BINARY_FORM, [&](VTFParser& writer) {
            WriteThreeStateModel(writer);
            VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
            VTRefCountClass::AddRef(group);
            ASSERT_TRUE(group->SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS));
            group->SetUserID(0, 11);
            group->SetInt(VT_PI_FG_NUM_INTERSTATE_FRAMES, c.interstate);
            VTFPropertiesBlock block(&writer, 1);
            EXPECT_TRUE(block.WritePropertiesBlock(*group)) << vtftest::BlockErrorText(block);
            VTRefCountClass::Release(group);
        });
        VTDArireAPIInstance instance(1);
        ASSERT_TRUE(instance.Init());
        VTFrameSet* frameSet = ShowWithItsSettings(instance, path);
        ASSERT_NE(frameSet, nullptr);
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        EXPECT_EQ(generator->GetErrorCode(true), c.errorCode);
        ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
        EXPECT_EQ(frameSet->GetNumFrames(), c.frames);
        EXPECT_EQ(generator->GetNumInterstateFrames(), c.errorCode ? 0 : c.interstate);
    }
}

// A kept file (5 kB compressed) whose settings repeat its three states' IDs a
// million times in the state list: opened and shown as the application shows
// a file, the list is refused with a clear error and the three states show,
// where three million frames were inserted one at a time.
TEST(VTFExportSettingsRoundTrip, SettingsOfAStateListOfMillionsShowTheStatesOnly) {
    VTDArireAPIInstance instance(1);
    ASSERT_TRUE(instance.Init());
    VTFrameSet* frameSet =
        ShowWithItsSettings(instance, std::string(VORN_FUZZ_CORPUS_DIR) +
                                          "/vtf_file/compressed_frame_generator_state_list_of_3_million_entries");
    ASSERT_NE(frameSet, nullptr);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTError error;
    generator->GetError(error, true);
    EXPECT_EQ(error.GetCode(), 1005);
    EXPECT_EQ(std::string(error.GetMessage().GetStr()),
              "A state list of 3000000 entries is more than the 10000 frames a run may show");
    EXPECT_EQ(ListOf(generator->GetStateIDList()), std::vector<int>({1, 2, 3}));
    ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, false, false)) << generator->GetErrorCode();
    EXPECT_EQ(frameSet->GetNumFrames(), 3);
}
