// The application with the bundled sample opened as the document, its frame
// set in an active view and state 1 generated; the command window's lines
// recorded. The command tests run command lines through its handler.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KDSApplication.h"
#include "KDSGUIServices.h"
#include "ShellTestSupport.h"

class KDSCommandHandler;
class KDSFrameSet;
class KDSProject;
class KDSView;

namespace commandtest {

class Lines : public KDSGUIServices::Output {
public:
    void PrintMessage(const char* text) override { lines.emplace_back("info", text); }
    void PrintSecondaryMessage(const char* text) override { lines.emplace_back("debug", text); }
    void PrintWarning(const char* text) override { lines.emplace_back("warning", text); }
    void PrintError(const char* text) override { lines.emplace_back("error", text); }
    void ShowErrorBox(const char*) override {}
    std::vector<std::pair<std::string, std::string>> lines;
};

class SampleTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the sample (false: no document).
    bool OpenSample();
    // Runs a command line; the lines it printed are in Printed().
    int Run(const std::string& line);
    // The lines of a kind, without the frame generator's report.
    std::vector<std::string> Printed(const char* kind) const;
    // Whether the frames were generated anew.
    bool Regenerated() const;
    std::string AllPrinted() const;

    KDSCommandHandler* Handler();
    KDSProject* Project();
    KDSFrameSet* FrameSet();
    // The element flags of the frame set as a string of '0' and '1'.
    std::string ElementFlags();

    std::unique_ptr<shelltest::AppHolder> holder;
    KDSView* view = nullptr;
    Lines output;
};

}  // namespace commandtest
