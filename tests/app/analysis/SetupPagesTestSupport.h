// The fixture of the wizard page tests: an application with its main window
// (no document until a test opens the sample) and a record of every
// Validated signal the pages send, also those sent while a page is being
// constructed, before anything can be connected to it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ShellTestSupport.h"

class QWidget;

namespace setuppagestest {

// (step, valid) of one Validated emission.
typedef std::pair<int, bool> Emission;
typedef std::vector<Emission> Emissions;

// Records the Validated emissions of every page while it exists (one at a
// time), through Qt's signal-spy hook, which sees signals without receivers.
class ValidatedRecorder {
public:
    ValidatedRecorder();
    ~ValidatedRecorder();
    // The emissions since the last call.
    Emissions Take();

private:
    Emissions m_emissions;
    friend void RecordValidated(ValidatedRecorder*, const Emission&);
};

class SetupPagesTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // "Vorn_Wizard.pfc" with the text becomes the application's wizard help.
    void LoadHelp(const std::string& text);
    // Runs the list's "Delete line" context menu: the action's enabled
    // state; triggers the action when asked (and enabled).
    bool RunDeleteLineMenu(QWidget* list, bool trigger);

    std::unique_ptr<shelltest::WindowApp> app;
};

}  // namespace setuppagestest
