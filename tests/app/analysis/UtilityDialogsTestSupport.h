// The fixture of the utility dialog tests: an application whose program
// folder holds a catalogue naming the utility stand-in of the test support,
// its main window, the dialog service that answers at once and every
// command-window line recorded.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace utilitydialogstest {

// Processes events until the condition holds or 20 s have passed; whether
// it holds.
bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 20000);

// The catalogue of the fixture: "Stand-in" (the stand-in by absolute path,
// with a parameter, a description and a manual), "Plain" (the stand-in,
// without parameter or manual), and the entries a test adds.
std::string StandInCatalogue(const std::string& extraBlocks = std::string());

class UtilityDialogsTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the application with the catalogue text in its program folder.
    void StartApplication(const std::string& catalogue);

    shelltest::RecordedOutput lines;
    std::unique_ptr<vorntest::TempDir> programFolder;
    std::unique_ptr<shelltest::AppHolder> holder;
    std::unique_ptr<KDSMainWindow> window;
};

}  // namespace utilitydialogstest
