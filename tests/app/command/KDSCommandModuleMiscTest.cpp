// The miscellaneous commands: verification texts into the information
// dock, the test commands and quit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QTextEdit>
#include <memory>

#include "CommandModuleTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSInfoWindow.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "VornCompanionTest.h"

using commandtest::SampleTest;

namespace {

// Fixture that adds a KDSMainWindow to SampleTest, so the verify commands have an information dock
// to write into and quit has a window to close; TearDown drops the window before
// SampleTest::TearDown, the reverse of the order in SetUp.
class MiscTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        window.reset(new KDSMainWindow());
    }
    void TearDown() override {
        window.reset();
        SampleTest::TearDown();
    }
    // Reads the dock's whole plain text, so texts from two verify commands come back joined by a
    // newline, as the last check of the first test shows.
    std::string InfoText() {
        return window->GetInfoWindow()->GetTextEdit()->toPlainText().toStdString();
    }
    std::unique_ptr<KDSMainWindow> window;
};

}  // namespace

TEST_F(MiscTest, VerifyTextsGoToTheInformationDock) {
    // Without a project each verify kind prints only "No project." as info and still returns 256.
    for (const char* line : {"verify node 1", "verify element 201", "verify general 1"}) {
        EXPECT_EQ(Run(line), 256) << line;
        EXPECT_EQ(Printed("info"), std::vector<std::string>{"No project."}) << line;
    }
    ASSERT_TRUE(OpenSample());
    // An unknown ID returns 16 with one error line, and the dock stays empty.
    EXPECT_EQ(Run("verify node 99999"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"verify node: Node with ID 99999 doesn't exist."});
    EXPECT_EQ(Run("verify element 99999"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"verify element: Element with ID 99999 doesn't exist."});
    EXPECT_EQ(InfoText(), "");

    // A verify that succeeds prints nothing on the command output; its text goes to the dock only,
    // and a second verify appends to it rather than replacing it.
    EXPECT_EQ(Run("verify node 1"), 256) << AllPrinted();
    EXPECT_TRUE(output.lines.empty());
    EXPECT_EQ(InfoText(), "Slab corner on column 1");
    EXPECT_EQ(Run("verify element 201"), 256) << AllPrinted();
    EXPECT_EQ(InfoText(), "Slab corner on column 1\nColumn 201: HEA 200, S355\nUtilisation 0.41 in step 4");
}

TEST_F(MiscTest, VerifyGeneralPassesMinusOneForWhatIsNotGiven) {
    ASSERT_TRUE(OpenSample());
    // Entry 1 takes a node and a degree of freedom: given alone, the library
    // is asked for node -1 and refuses it.
    VornTestClearCallLog();
    EXPECT_EQ(Run("verify general 1"), 16);
    // Searches the library's call log for the execute call and prints the whole log when it is
    // missing.
    EXPECT_NE(std::string(VornTestCallLog()).find("VornExecute code=3 step=1 ints=10"), std::string::npos)
        << VornTestCallLog();
    const std::vector<std::string> errors = Printed("error");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 is a prefix test: the fixed message comes first and the library's own
    // reason follows it.
    EXPECT_EQ(errors[0].rfind("verify general: Couldn't get general verification info.", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("unknown node -1"), std::string::npos) << errors[0];
    EXPECT_EQ(InfoText(), "");

    // With all five values given, the same entry succeeds and its text lands in the dock.
    EXPECT_EQ(Run("verify general 1,-1,-1,1,3"), 256) << AllPrinted();
    EXPECT_EQ(InfoText(), "Node 1, degree of freedom 3: within limits at step 1");
}

TEST_F(MiscTest, TestCommands) {
    ASSERT_TRUE(OpenSample());
    EXPECT_EQ(Run("sptest cd"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"sptest: Unknown parameters."});
    EXPECT_EQ(Run("pchtest anything"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"pchtest: Unknown parameters."});
    char folder[4096];
    // The expected message is built from the test's own working directory, so the check holds
    // wherever the tests run.
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    EXPECT_EQ(Run("sptest pwd"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{std::string("Working directory is: ") + folder});

    // The keyword ignores case and surrounding blanks: "  CLOSE " closes the project, and both the
    // current project and frame set become null.
    EXPECT_EQ(Run("sptest  CLOSE "), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Current project closed."});
    EXPECT_EQ(KDSGetCurrentProject(), nullptr);
    EXPECT_EQ(KDSGetCurrentFrameSet(), nullptr);
}

TEST_F(MiscTest, QuitClosesTheMainWindow) {
    window->show();
    // Events are processed after show and after quit, so visibility is checked once queued window
    // events have run.
    QApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(Run("quit"), 256);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}
