// The export commands: "export vtf" over the sample document, all states or
// the current one, read back with the VTF parser; a failing write; "export
// vtfx" while the archive writer is not in the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CommandModuleTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOFrameGenerator.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOVTFxAccess.h"
#include "../document/VTFReadBackCheck.h"

using commandtest::SampleTest;

namespace exportcommandtest {

enum { STATEINFO_BLOCK = 30 };

std::vector<int> Ids(const VTIntArray& a) { return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()); }

class ExportCommandTest : public SampleTest {
protected:
    // The state IDs of the exported file's state-info records.
    bool ReadStateInfo(const std::string& path, std::vector<int>& states) {
        VTFParser parser(holder->App().GetAPIInstance(), VTString(path.c_str()));
        if (!parser.ParseFile(nullptr) || !parser.ResolveReferences(nullptr)) return false;
        auto* block = static_cast<VTFDArireStateInfoBlock*>(parser.FindBlock(STATEINFO_BLOCK, 1));
        if (!block || !block->ReadBlock()) return false;
        for (int i = 0; i < block->GetNumStates(); ++i) states.push_back(block->GetState(i).m_iStateID);
        return true;
    }
    VTFrameGenerator* Generator() { return FrameSet()->GetFrameGenerator(); }
    vorntest::TempDir folder;
};

}  // namespace exportcommandtest

using namespace exportcommandtest;

TEST_F(ExportCommandTest, AllStatesByDefaultAndTheFramesComeBackToTheFirstShownState) {
    ASSERT_TRUE(OpenSample());
    std::vector<int> all;
    for (int position = Project()->GetFirstStep(); position <= Project()->GetLastStep(); ++position)
        all.push_back(Project()->GetStateIdAt(position));
    ASSERT_GE(all.size(), 2u);
    // Two states on screen before the export: afterwards the first of them.
    VTIntArray shown;
    shown.Add(all[1]);
    shown.Add(all[0]);
    Generator()->SetStateIDs(shown);
    ASSERT_TRUE(Generator()->GenerateDisplayModel(nullptr, -1, true, false));

    for (const char* which : {"", ", all", ", anything"}) {
        const std::string path = folder.File("all" + std::to_string(std::string(which).size()) + ".vtf");
        EXPECT_EQ(Run("export vtf " + path + which), 256) << AllPrinted();
        EXPECT_EQ(Printed("info"), std::vector<std::string>{"Exported all states to file " + path + "."}) << which;
        EXPECT_TRUE(Printed("error").empty()) << AllPrinted();
        EXPECT_EQ(Ids(Generator()->GetStateIDList()), std::vector<int>{all[1]}) << which;
        std::vector<int> states;
        ASSERT_TRUE(ReadStateInfo(path, states)) << which;
        EXPECT_EQ(states, all) << which;
    }
}

// The file the command writes (all states, the frame generator's selection)
// reads back through the VTF reader with the document's geometry, state
// names, results and sets, value for value.
TEST_F(ExportCommandTest, TheWrittenFileReadsBackThroughTheVTFReader) {
    ASSERT_TRUE(OpenSample());
    KDSProject* project = Project();
    const VTDatabaseMetaData* meta = project->GetMetaData();
    VTIntArray setIDs;
    for (int i = 0; i < meta->m_apSetInfo.GetNumItems(); ++i) setIDs.Add(meta->m_apSetInfo.GetAt(i)->GetID());
    ASSERT_TRUE(project->AddSets(setIDs));
    ASSERT_GT(project->GetDataSetManager()->GetNumSets(), 0);
    // A fringe, the vectors and the displacement on screen: the selection
    // the command exports.
    VTResultIDArray scalars, vectors;
    VTIntArray displacements;
    meta->GetScalarResultIDs(scalars);
    meta->GetVectorResultIDs(vectors);
    meta->GetDisplacementIDs(displacements);
    ASSERT_TRUE(scalars.GetNumItems() > 0 && vectors.GetNumItems() > 0 && displacements.GetNumItems() > 0);
    Generator()->SetFringeResultID(scalars.Get(0));
    ASSERT_TRUE(Generator()->SetVectorResultIDs(vectors));
    Generator()->SetDisplacementResultID(displacements[0]);
    VTIntArray all;
    for (int position = project->GetFirstStep(); position <= project->GetLastStep(); ++position)
        all.Add(project->GetStateIdAt(position));
    const std::string path = folder.File("command.vtf");
    ASSERT_EQ(Run("export vtf " + path), 256) << AllPrinted();
    vtfreadback::CheckReadBack(*project, all, path, false);
}

TEST_F(ExportCommandTest, CurrentExportsTheStateOnScreenWithoutRegenerating) {
    ASSERT_TRUE(OpenSample());
    const int shown = Generator()->GetStateIDList()[0];
    for (const char* which : {"current", "CuRrEnT"}) {
        const std::string path = folder.File(std::string(which) + ".vtf");
        EXPECT_EQ(Run("export vtf " + path + ", " + which), 256) << AllPrinted();
        EXPECT_FALSE(Regenerated());
        EXPECT_EQ(Printed("info"), std::vector<std::string>{"Exported current state to file " + path + "."});
        std::vector<int> states;
        ASSERT_TRUE(ReadStateInfo(path, states));
        EXPECT_EQ(states, std::vector<int>{shown});
    }
}

TEST_F(ExportCommandTest, AFailedVtfWriteIsReportedWithTheExportersError) {
    EXPECT_EQ(Run("export vtf " + folder.File("none.vtf")), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"No project."});
    ASSERT_TRUE(OpenSample());
    // A folder the program cannot write into; as root, permissions do not
    // stop a write, so there the "folder" is a plain file.
    std::string locked = folder.File("locked");
    if (geteuid() == 0) {
        ASSERT_TRUE(vorntest::WriteFile(locked, "a file"));
    } else {
        ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    }
    const std::string path = locked + "/out.vtf";
    EXPECT_EQ(Run("export vtf " + path + ", current"), 16);
    EXPECT_TRUE(Printed("info").empty()) << AllPrinted();
    const std::vector<std::string> errors = Printed("error");
    ASSERT_EQ(errors.size(), 1u) << AllPrinted();
    EXPECT_EQ(errors[0].rfind("export vtf: Error exporting to VTF file " + path, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find('\n'), std::string::npos) << "no error chain: " << errors[0];
    EXPECT_FALSE(vorntest::FileExists(path));
}

TEST_F(ExportCommandTest, VtfxNeedsADocumentAndWritesTheArchive) {
    const std::string path = folder.File("out.vtfx");
    EXPECT_EQ(Run("export vtfx " + path), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"No project."});
    ASSERT_TRUE(OpenSample());
    // A folder that is not there: the error, and no file.
    const std::string missing = folder.File("missing/out.vtfx");
    EXPECT_EQ(Run("export vtfx " + missing), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"export vtfx: Error exporting to VTFx file: " + missing});
    EXPECT_FALSE(vorntest::FileExists(missing));
    EXPECT_EQ(Run("export vtfx " + path), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Exported VTFx to file " + path + "."});
    EXPECT_TRUE(VTFxAccess::IsVTFxFile(VTString(path.c_str())));
}
