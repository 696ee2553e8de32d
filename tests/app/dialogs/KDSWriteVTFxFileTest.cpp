// KDSWriteVTFxFile: the "Eigenperiod" info of mode shapes, one case with a
// 640 x 480 snapshot, the overlays back afterwards, and a failed export that
// leaves nothing under the user's name, nor harms an earlier archive there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "KDSWriteVTFxFile.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTONavigationCube.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxDatabase.h"
#include "VTOViewSettings.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace writevtfxfiletest {

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

bool FileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The "Eigenperiod" infos of the document, by ID.
std::vector<int> EigenperiodIDs(KDSProject* project) {
    std::vector<int> ids;
    const VTDataResultInfoINPArray& infos = project->GetMetaData()->m_apDisplacementInfo;
    for (int i = 0; i < infos.GetNumItems(); ++i)
        if (infos[i] && std::string(infos[i]->m_sName.GetStr()) == "Eigenperiod") {
            ids.push_back(infos[i]->m_iID);
            EXPECT_EQ(infos[i]->m_resultType, 2);
            EXPECT_EQ(infos[i]->m_iMapping, 1);
            EXPECT_FALSE(infos[i]->m_bGroup);
        }
    return ids;
}

// Width and height in the first frame header of a JPEG; 0 x 0 when none.
std::pair<int, int> JpegSize(const std::string& bytes) {
    size_t i = 2;
    while (i + 9 < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) != 0xFF) return {0, 0};
        const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
        const size_t length = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            const int height = (static_cast<unsigned char>(bytes[i + 5]) << 8) | static_cast<unsigned char>(bytes[i + 6]);
            const int width = (static_cast<unsigned char>(bytes[i + 7]) << 8) | static_cast<unsigned char>(bytes[i + 8]);
            return {width, height};
        }
        i += 2 + length;
    }
    return {0, 0};
}

// The shell tests' full malloc stacks deadlock in the unwinder once
// llvmpipe has registered the frames of its JIT code: the snapshot renders
// with Mesa's softpipe, which has no JIT.
struct SoftpipeForVTFx {
    SoftpipeForVTFx() { setenv("GALLIUM_DRIVER", "softpipe", 0); }
};
struct VTFxApp : SoftpipeForVTFx, WindowApp {};

}  // namespace writevtfxfiletest

using namespace writevtfxfiletest;

TEST_F(ShellTest, WriteVTFxFileAddsOneEigenperiodInfoPerModeShape) {
    VTFxApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSProject* project = KDSGetCurrentProject();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTView* view = KDSGetCurrentView();
    ASSERT_TRUE(project && frameSet && view);
    vorntest::TempDir dir;
    const VTString path(dir.File("modes.vtfx").c_str());
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    const int infosBefore = project->GetMetaData()->m_apDisplacementInfo.GetNumItems();
    const struct {
        int displacementID;
        std::vector<int> eigenperiods;
    } steps[] = {{-1, {}}, {1, {}}, {1000003, {1000003}}, {1000003, {1000003}}, {1000001, {1000003, 1000001}}};
    for (const auto& step : steps) {
        generator->SetDisplacementResultID(step.displacementID);
        // Whether the mode's displacements can be had does not matter here.
        KDSWriteVTFxFile(path, project, frameSet, view);
        EXPECT_EQ(EigenperiodIDs(project), step.eigenperiods) << step.displacementID;
    }
    EXPECT_EQ(project->GetMetaData()->m_apDisplacementInfo.GetNumItems(), infosBefore + 2);
}

TEST_F(ShellTest, WriteVTFxFileWritesOneCaseWithASnapshotAndShowsTheOverlaysAgain) {
    VTFxApp app;
    ASSERT_TRUE(app.OpenSample());
    VTView* view = KDSGetCurrentView();
    VTNavigationCube* cube = view->GetNavigationCube();
    VTInfoBox* infoBox = view->GetSettings()->GetInfoBox();
    if (cube) cube->SetEnabled(true);
    infoBox->SetShow(true);
    vorntest::TempDir dir;
    const std::string path = dir.File("sample.vtfx");
    ASSERT_TRUE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), KDSGetCurrentFrameSet(), view));
    if (cube) EXPECT_TRUE(cube->IsEnabled());
    EXPECT_TRUE(infoBox->GetShow());

    VTFxAccess archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(archive.GetSubFolders(VTString(), "Case"), 2) << "one case folder";
    std::uint64_t size = 0;
    unsigned char* jpeg = archive.ReadDataRaw("Case001\\Snapshot.jpeg", &size);
    ASSERT_NE(jpeg, nullptr);
    const std::string snapshot(reinterpret_cast<const char*>(jpeg), size);
    std::free(jpeg);
    EXPECT_EQ(JpegSize(snapshot), std::make_pair(640, 480));
    VTFxDatabase database(&archive);
    ASSERT_TRUE(database.Parse("Database001\\Database.xml", nullptr));
    EXPECT_GE(database.GetNumBlocks(VTFX_NODES), 2) << "at least one part";
    // Nothing is left beside the archive.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"sample.vtfx"});
}

TEST_F(ShellTest, WriteVTFxFileIntoAMissingFolderFailsWithoutAFile) {
    VTFxApp app;
    ASSERT_TRUE(app.OpenSample());
    vorntest::TempDir dir;
    const std::string path = dir.File("missing/sample.vtfx");
    EXPECT_FALSE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), KDSGetCurrentFrameSet(),
                                  KDSGetCurrentView()));
    EXPECT_FALSE(FileExists(path));
}

TEST_F(ShellTest, AFailedVTFxExportLeavesAnEarlierArchiveAsItWas) {
    VTFxApp app;
    ASSERT_TRUE(app.OpenSample());
    vorntest::TempDir dir;
    const std::string path = dir.File("kept.vtfx");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_TRUE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), frameSet, KDSGetCurrentView()));
    const std::vector<unsigned char> before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    // A fringe result the document does not know: the results step fails.
    frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(987654, -1));
    EXPECT_FALSE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), frameSet, KDSGetCurrentView()));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.vtfx"});
}
