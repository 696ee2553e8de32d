// The fixture of the plot tests: the application with a main window (its
// plot manager and master history plot dock) and a view, in which a copy of
// a result file is opened as the user opens one, so that the plots follow
// the document as in the program.
#pragma once

#include <QImage>
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "CommandModuleTestSupport.h"
#include "KDSMainWindow.h"
#include "TestSupport.h"

class KDSPlotManager;
class KDSPlotWidget;

namespace plottest {

// The sample with ten load steps (samples/make-beam-frame.py with
// STEPS = 10).
std::string TenStepsFile();

// A curve's values as float arrays.
void FloatArrays(const std::vector<float>& xs, const std::vector<float>& ys, VTFloatArray& x, VTFloatArray& y);

// The canvas position of a plot value.
QPoint CanvasPoint(KDSPlotWidget* widget, double x, double y);

// The command lines of a command-log file, without its "#" comments.
std::vector<std::string> CommandLogLines(const std::string& file);

// Pixels that are clearly red.
int RedPixels(const QImage& image);

class PlotWindowTest : public commandtest::SampleTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a copy of the file, named `name`, through the file command
    // module; false when the open fails.
    bool OpenCopy(const std::string& source, const std::string& name);
    KDSPlotManager* Manager();
    // The "Current step is" lines printed since the last Run.
    std::vector<std::string> StepLines() const;
    // The step the 3D view shows.
    int ShownStep();

    vorntest::TempDir dir;
    std::unique_ptr<KDSMainWindow> window;
};

}  // namespace plottest
