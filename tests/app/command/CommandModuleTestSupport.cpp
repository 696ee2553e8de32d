/*
 * Supplies the command tests' fixture. SetUp starts the application and its API instance, sends
 * command-window output into output, and adds an active view with ID 20. OpenSample shows the
 * beam-frame sample in that view at frame position (0,0). Run clears the recorded lines and
 * executes one command line. Printed, Regenerated and AllPrinted then read back only what that
 * command printed. TearDown detaches the output before deleting the API instance.
 */
#include "CommandModuleTestSupport.h"

#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTOViewManager.h"

namespace commandtest {

void SampleTest::SetUp() {
    ShellTest::SetUp();
    holder.reset(new shelltest::AppHolder());
    ASSERT_TRUE(holder->App().CreateAPIInstance());
    ASSERT_TRUE(holder->App().Init());
    holder->App().GetGUIServices()->SetOutput(&output);
    view = new KDSView();
    view->SetViewID(20);
    VTViewManager* views = holder->App().GetAPIInstance()->GetDisplayManager()->GetViewManager();
    // The test takes a negative result from AddView as failure.
    ASSERT_GE(views->AddView(view), 0);
    view->SetActive(true);
}

void SampleTest::TearDown() {
    if (holder) {
        holder->App().GetGUIServices()->SetOutput(nullptr);
        holder->App().DeleteAPIInstance();
        holder.reset();
    }
    ShellTest::TearDown();
}

bool SampleTest::OpenSample() {
    KDSFrameSet* frameSet =
        shelltest::ShowResultFile(holder->App().GetAPIInstance(), view, VORN_SAMPLES_DIR "/beam-frame.raf");
    if (!frameSet) return false;
    view->SetCurrentFramePosition(VTFramePosition(0, 0));
    // Lines printed while the sample loads are cleared, so they do not count later.
    output.lines.clear();
    // True only when the current frame set and project are the ones that were just shown.
    return KDSGetCurrentFrameSet() == frameSet && KDSGetCurrentProject() == frameSet->GetProject();
}

int SampleTest::Run(const std::string& line) {
    output.lines.clear();
    // Clearing first means the Printed helpers see only this command's lines.
    return Handler()->ExecuteCommand(VTString(line.c_str()));
}

std::vector<std::string> SampleTest::Printed(const char* kind) const {
    std::vector<std::string> lines;
    for (const auto& line : output.lines)
        if (line.first == kind && line.second.rfind("Display model generated.", 0) != 0) lines.push_back(line.second);
    return lines;
}

bool SampleTest::Regenerated() const {
    for (const auto& line : output.lines)
        if (line.second.rfind("Display model generated.", 0) == 0) return true;
    return false;
}

std::string SampleTest::AllPrinted() const {
    std::string text;
    // One "kind:text" line per recorded line.
    for (const auto& line : output.lines) text += line.first + ":" + line.second + "\n";
    return text;
}

KDSCommandHandler* SampleTest::Handler() { return holder->App().GetCommandHandler(); }
KDSProject* SampleTest::Project() { return KDSGetCurrentProject(); }
KDSFrameSet* SampleTest::FrameSet() { return KDSGetCurrentFrameSet(); }

std::string SampleTest::ElementFlags() {
    std::string flags;
    const VTIntArray& visible = FrameSet()->GetElementVisibility();
    // One character per element: visibility {1, 0, 1} gives "101".
    for (int i = 0; i < visible.GetNumItems(); ++i) flags += visible[i] ? '1' : '0';
    return flags;
}

}  // namespace commandtest
