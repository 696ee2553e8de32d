// KDSWriteVTFxFile: the "Eigenperiod" info of mode shapes, one case with a
// 640 x 480 snapshot, the overlays back afterwards, and a failed export that
// leaves nothing under the user's name, nor harms an earlier archive there.
// Also the document's finite-element model exported and read back.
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
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTONavigationCube.h"
#include "VTONodes.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOViewSettings.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace writevtfxfiletest {

// Reads the whole file in chunks of 64 KiB. A file that cannot be opened gives an empty vector,
// just like an empty file, so callers assert non-empty before comparing.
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

// A file counts as existing if it opens for reading. The handle is closed at once, and only
// whether the pointer was null is returned.
bool FileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

// Lists the folder's direct entries and sorts them by name, so comparisons with expected lists do
// not depend on iteration order. directory_iterator throws if the folder does not exist.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The "Eigenperiod" infos of the document, by ID.
std::vector<int> EigenperiodIDs(KDSProject* project) {
    // Null slots are skipped. Each match is also checked for result type 2, mapping 1 and not
    // being a group. These EXPECTs fail the calling test but still collect the ID.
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
    // Starts after the two-byte start marker. Each segment is 0xFF, a marker byte, then a
    // big-endian length that counts its own two bytes. A byte other than 0xFF at a segment start
    // gives 0 x 0. The i + 9 bound keeps reads up to i + 8 inside the data.
    size_t i = 2;
    while (i + 9 < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) != 0xFF) return {0, 0};
        const unsigned char marker = static_cast<unsigned char>(bytes[i + 1]);
        const size_t length = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        // Markers 0xC0 to 0xC2 are start-of-frame headers. Their byte at i + 4 is the sample
        // precision, followed by a two-byte height and then a two-byte width, both big-endian.
        if (marker >= 0xC0 && marker <= 0xC2) {
            const int height = (static_cast<unsigned char>(bytes[i + 5]) << 8) | static_cast<unsigned char>(bytes[i + 6]);
            const int width = (static_cast<unsigned char>(bytes[i + 7]) << 8) | static_cast<unsigned char>(bytes[i + 8]);
            return {width, height};
        }
        // Skips the marker's two bytes plus the length. For example, a segment at 2 with length 16
        // puts the next one at 20.
        i += 2 + length;
    }
    return {0, 0};
}

using VTFxApp = WindowApp;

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
    // The final check compares against this count, so only infos added by the exports matter.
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
    // The cube (when the view has one) and the info box are switched on before the export, so the
    // checks afterwards show that the export turned them back on.
    if (cube) cube->SetEnabled(true);
    infoBox->SetShow(true);
    vorntest::TempDir dir;
    const std::string path = dir.File("sample.vtfx");
    ASSERT_TRUE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), KDSGetCurrentFrameSet(), view));
    if (cube) {
        EXPECT_TRUE(cube->IsEnabled());
    }
    EXPECT_TRUE(infoBox->GetShow());

    VTFxAccess archive;
    ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
    EXPECT_EQ(archive.GetSubFolders(VTString(), "Case"), 2) << "one case folder";
    std::uint64_t size = 0;
    // ReadDataRaw fills in the size and returns a buffer. The test copies it into a string and
    // then releases it with std::free.
    unsigned char* jpeg = archive.ReadDataRaw("Case001\\Snapshot.jpeg", &size);
    ASSERT_NE(jpeg, nullptr);
    const std::string snapshot(reinterpret_cast<const char*>(jpeg), size);
    std::free(jpeg);
    // The snapshot size is read from the JPEG frame header through JpegSize.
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
    // The subfolder "missing" is never created inside the temporary folder, so the export cannot
    // open its target and must leave no file at that path.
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
    // The first export must succeed, so that an archive exists whose bytes the failing export must
    // not touch.
    ASSERT_TRUE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), frameSet, KDSGetCurrentView()));
    const std::vector<unsigned char> before = FileBytes(path);
    ASSERT_FALSE(before.empty());
    // A fringe result the document does not know: the results step fails.
    frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(987654, -1));
    // The failing export must keep the old bytes exactly. The folder listing afterwards also shows
    // that no other file is left beside the archive.
    EXPECT_FALSE(KDSWriteVTFxFile(VTString(path.c_str()), KDSGetCurrentProject(), frameSet, KDSGetCurrentView()));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.vtfx"});
}

namespace writevtfxfiletest {

// A value as a text entry gives it back: printed with "%g", the undefined
// value as "UNDEF".
float AsTextEntry(float value) {
    // An undefined value passes through unchanged. Any other value is printed with "%g", which
    // keeps six significant digits, and read back. For example, 1.2345678f becomes "1.23457" and
    // then 1.23457f, which is what a text entry holds.
    if (VTValueRules::IsUndefined(value)) return VTValueRules::UNDEFINED_VALUE;
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtof(text, nullptr);
}

// The archive's part entry whose block is the ID; null when none.
const VTFxGeometryPart* PartOfBlock(const VTFxGeometryState& state, int blockID) {
    // A linear search that returns the first part entry whose block ID matches.
    for (int k = 0; k < state.Parts.GetNumItems(); ++k)
        if (state.Parts[k]->BlockID == blockID) return state.Parts[k];
    return nullptr;
}

}  // namespace writevtfxfiletest

// The sample exported as the finite-element model, every state with a
// fringe, a vector and the displacements, in binary and in text entries:
// parsed back, every part's nodes and connectivity and every state's values
// equal the document's.
TEST_F(ShellTest, TheSampleRoundTripsAsTheFiniteElementModel) {
    VTFxApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSProject* project = KDSGetCurrentProject();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    VTView* view = KDSGetCurrentView();
    ASSERT_TRUE(project && frameSet && view);
    const VTDatabaseMetaData* meta = project->GetMetaData();
    VTIntArray stateIDs;
    // Only states that are not groups are kept, and their order fixes which frame belongs to which
    // state in the result checks.
    for (int i = 0; i < meta->m_apStateInfo.GetNumItems(); ++i)
        if (!meta->m_apStateInfo[i]->m_bGroup) stateIDs.Add(meta->m_apStateInfo[i]->m_iID);
    ASSERT_EQ(stateIDs.GetNumItems(), 4);
    std::vector<int> scalarIDs, vectorIDs;
    for (int i = 0; i < meta->m_apScalarInfo.GetNumItems(); ++i)
        if (!meta->m_apScalarInfo[i]->m_bGroup) scalarIDs.push_back(meta->m_apScalarInfo[i]->m_iID);
    for (int i = 0; i < meta->m_apVectorInfo.GetNumItems(); ++i)
        if (!meta->m_apVectorInfo[i]->m_bGroup) vectorIDs.push_back(meta->m_apVectorInfo[i]->m_iID);
    // Membrane stress (three), beam forces (two), displacement length; velocity.
    ASSERT_EQ(scalarIDs.size(), 6u);
    ASSERT_EQ(vectorIDs.size(), 1u);
    const VTResultID vectorID(vectorIDs[0], -1);
    const int displacementID = 1;

    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // The generator is set up once with all states, the vector and the displacements. Only the
    // fringe changes between exports.
    ASSERT_TRUE(generator->SetStateIDs(stateIDs));
    generator->AddVectorResultID(vectorID);
    generator->SetDisplacementResultID(displacementID);
    vorntest::TempDir dir;
    // Each scalar once, in binary and text entries by turns; the vector and
    // the displacements in every export.
    for (size_t n = 0; n < scalarIDs.size(); ++n) {
        // Odd n gives text entries, so scalars 0, 2 and 4 are written in binary and 1, 3 and 5 as
        // text.
        const bool text = n % 2 == 1;
        const int scalar = scalarIDs[n];
        SCOPED_TRACE(testing::Message() << (text ? "text" : "binary") << " entries, fringe " << scalar);
        const VTResultID scalarID(scalar, -1);
        generator->SetFringeResultID(scalarID);
        // The display model is regenerated after the fringe changes, so the frames carry the new
        // scalar. There must be four frames, one per state.
        ASSERT_TRUE(generator->GenerateDisplayModel(nullptr, -1, true, false));
        ASSERT_EQ(frameSet->GetNumFrames(), 4);
        const std::string path = dir.File("fem" + std::to_string(n) + ".vtfx");
        {
            VTFxExport exporter;
            // Turning off the polygon model makes the export write the finite-element model, which
            // the checks below compare with the document's geometry.
            exporter.GetSettings().m_bPolygonModel = false;
            exporter.GetSettings().m_bTextDataFiles = text;
            ASSERT_TRUE(exporter.Create(VTString(path.c_str())));
            // AddCase returns a positive value on success. On failure the error code is printed.
            ASSERT_GT(exporter.AddCase(view, nullptr, -1, false), 0) << exporter.GetErrorCode();
            ASSERT_TRUE(exporter.Close());
        }
        VTFxAccess archive;
        ASSERT_TRUE(archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY));
        VTFxDatabase database(&archive);
        ASSERT_TRUE(database.Parse("Database001\\Database.xml", nullptr));
        // Looks up a block by type and ID and reads it. A missing or unreadable block adds a
        // non-fatal failure. The block, possibly null, is returned so callers can ASSERT on it.
        auto read = [&](int type, int id) {
            VTFxBlock* block = database.GetBlock(type, id);
            EXPECT_NE(block, nullptr) << type << " " << id;
            if (block) {
                EXPECT_TRUE(block->ReadBlock()) << type << " " << id;
            }
            return block;
        };
        // The value a written float must have: text entries hold "%g"
        // (six digits), binary ones the float itself.
        auto kept = [text](float value) { return text ? AsTextEntry(value) : value; };

        // Geometry: one state entry (the frames share the geometry), one
        // Nodes/Elements pair per part of the document's geometry.
        auto* geometry = static_cast<VTFxGeometryBlock*>(read(VTFX_GEOMETRY, 1));
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GetNumStates(), 1);
        const VTFxGeometryState& entry = *geometry->GetState(0);
        ASSERT_EQ(entry.Parts.GetNumItems(), 4);
        std::vector<int> elementCounts;
        for (int k = 0; k < entry.Parts.GetNumItems(); ++k) {
            const VTFxGeometryPart& partEntry = *entry.Parts[k];
            SCOPED_TRACE(testing::Message() << "part " << partEntry.PartID);
            ASSERT_EQ(partEntry.BlockType, VTFX_ELEMENTS);
            // The archive's part entry carries the geometry ID and part ID. These find the
            // document's own part, which serves as the reference for the comparison.
            const VTDataFEMGeometry* femGeometry = project->FindGeometry(partEntry.APIGeometryID);
            ASSERT_NE(femGeometry, nullptr);
            const VTDataFEMPart* part = femGeometry->GetPartByID(partEntry.PartID);
            ASSERT_NE(part, nullptr);
            auto* elements = static_cast<VTFxElementBlock*>(read(VTFX_ELEMENTS, partEntry.BlockID));
            ASSERT_NE(elements, nullptr);
            // The node block's ID is taken from the element block rather than the geometry entry,
            // so this also checks that link.
            auto* nodes = static_cast<VTFxNodeBlock*>(read(VTFX_NODES, elements->GetNodeBlock()));
            ASSERT_NE(nodes, nullptr);
            const VTVectorArray& coordinates = *part->GetNodes()->GetCoordinates();
            ASSERT_EQ(nodes->GetNodes().GetNumItems(), coordinates.GetNumItems());
            for (int i = 0; i < coordinates.GetNumItems(); ++i) {
                EXPECT_EQ(nodes->GetNodes()[i].x, kept(coordinates[i].x)) << i;
                EXPECT_EQ(nodes->GetNodes()[i].y, kept(coordinates[i].y)) << i;
                EXPECT_EQ(nodes->GetNodes()[i].z, kept(coordinates[i].z)) << i;
            }
            std::vector<int> connectivity;
            int count = 0;
            // The connectivity of all element groups is joined in order and compared with the
            // part's flat connect array. The element counts are summed per part.
            for (int g = 0; g < elements->GetNumElementGroups(); ++g) {
                const VTFxElementGroup* group = elements->GetElementGroup(g);
                count += group->NumElements;
                for (int i = 0; i < group->Connectivity.GetNumItems(); ++i)
                    connectivity.push_back(group->Connectivity[i]);
            }
            const VTIntArray& connects = part->GetElements()->GetConnects();
            EXPECT_EQ(connectivity, std::vector<int>(connects.GetData(), connects.GetData() + connects.GetNumItems()));
            EXPECT_EQ(count, part->GetNumElements());
            elementCounts.push_back(count);
        }
        // Footings (four solids, drawn as their six faces each), columns,
        // edge beams, slab.
        EXPECT_EQ(elementCounts, (std::vector<int>{24, 12, 8, 12}));

        // Results: per exported state, one ResultValues block per part
        // holding the document's values of that state and part.
        struct Exported {
            int type;
            VTResultID id;
        };
        // Type 0 is the fringe scalar, 1 the vector and 2 the displacements. Each is looked up by
        // type and result ID.
        for (const Exported& result : {Exported{0, scalarID}, Exported{1, vectorID},
                                       Exported{2, VTResultID(displacementID, -1)}}) {
            SCOPED_TRACE(testing::Message() << "result type " << result.type << " ID " << result.id.resultID);
            VTFxResultBlock* block = database.FindResultBlock(result.type, result.id);
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(block->ReadBlock());
            ASSERT_EQ(block->GetNumStates(), 4);
            for (int s = 0; s < 4; ++s) {
                const VTDataState* state = frameSet->GetFrame(s)->GetState();
                ASSERT_NE(state, nullptr);
                // Frame s must show the state with the s-th collected ID, which ties the written
                // state order to those IDs.
                ASSERT_EQ(state, project->GetStateByID(stateIDs[s]));
                const VTDataFEMModel* model = state->GetModel(0);
                const VTFxResultState* written = block->GetState(s);
                ASSERT_EQ(written->ResultValues.GetNumItems(), 4) << "state " << s;
                for (int r = 0; r < written->ResultValues.GetNumItems(); ++r) {
                    auto* values =
                        static_cast<VTFxResultValuesBlock*>(read(VTFX_RESULT_VALUES, written->ResultValues[r]));
                    ASSERT_NE(values, nullptr);
                    // Value blocks point to an element block. PartOfBlock finds its part entry,
                    // and the loop then finds the part's position, because the document's part
                    // results are taken by position rather than by ID.
                    const VTFxGeometryPart* partEntry = PartOfBlock(entry, values->GetMapToBlockID());
                    ASSERT_NE(partEntry, nullptr);
                    const VTDataFEMGeometry* femGeometry = project->FindGeometry(partEntry->APIGeometryID);
                    int index = -1;
                    for (int k = 0; k < femGeometry->GetNumParts(); ++k)
                        if (femGeometry->GetPart(k)->GetID() == partEntry->PartID) index = k;
                    ASSERT_GE(index, 0);
                    SCOPED_TRACE(testing::Message() << "state " << stateIDs[s] << " part " << partEntry->PartID);
                    if (result.type == 0) {
                        const VTDataPartScalarResult* part = model->GetScalarResult(scalarID)->GetPartResult(index);
                        // The scalar values are compared in the part result's own mapping, so
                        // their count must match the written block.
                        const VTFloatArray& own = *part->GetValues(part->GetMapping());
                        ASSERT_EQ(values->GetValues().GetNumItems(), own.GetNumItems());
                        for (int i = 0; i < own.GetNumItems(); ++i)
                            EXPECT_EQ(values->GetValues()[i], kept(own[i])) << i;
                        continue;
                    }
                    // The document's displacements are the displaced node positions.
                    const VTVectorArray& own =
                        result.type == 1 ? *model->GetVectorResult(vectorID)->GetPartResult(index)->GetVectorArray()
                                         : *model->GetDisplacements(displacementID)
                                                ->GetPartResult(index)
                                                ->GetNodes()
                                                ->GetCoordinates();
                    // Vector results and displacements are compared per node, component by
                    // component, through kept.
                    ASSERT_EQ(values->GetVectors().GetNumItems(), own.GetNumItems());
                    for (int i = 0; i < own.GetNumItems(); ++i) {
                        EXPECT_EQ(values->GetVectors()[i].x, kept(own[i].x)) << i;
                        EXPECT_EQ(values->GetVectors()[i].y, kept(own[i].y)) << i;
                        EXPECT_EQ(values->GetVectors()[i].z, kept(own[i].z)) << i;
                    }
                }
            }
        }
    }
}
