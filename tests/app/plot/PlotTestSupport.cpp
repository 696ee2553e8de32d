/*
 * Helpers for the plot tests: float arrays for curve values, the canvas pixel of a plot value, the
 * command lines of a log file, a count of strongly red pixels, and the PlotWindowTest fixture.
 * That fixture builds a main window after the sample fixture is set up and destroys it before that
 * fixture is torn down. OpenCopy copies a source file into the fixture's temporary directory and
 * opens it through the file command module.
 */
#include "PlotTestSupport.h"

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include "KDSCommandHandler.h"
#include "KDSCommandModuleFile.h"
#include "KDSFrameSet.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "VTOFrameGenerator.h"

namespace plottest {

std::string TenStepsFile() { return VORN_PLOT_FIXTURES "/ten-steps.raf"; }

// Each array is filled by index from 0, so x and y keep their own lengths; {0,1,2,3,4} with
// {5,6,7} gives five X and three Y values.
void FloatArrays(const std::vector<float>& xs, const std::vector<float>& ys, VTFloatArray& x, VTFloatArray& y) {
    for (size_t i = 0; i < xs.size(); ++i) x.Set(static_cast<int>(i), xs[i]);
    for (size_t i = 0; i < ys.size(); ++i) y.Set(static_cast<int>(i), ys[i]);
}

// The canvas maps are only meaningful once a replot has laid out the scales; each coordinate is
// rounded to the nearest pixel.
QPoint CanvasPoint(KDSPlotWidget* widget, double x, double y) {
    QwtPlot* plot = widget->GetPlot();
    return QPoint(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)),
                  qRound(plot->canvasMap(QwtPlot::yLeft).transform(y)));
}

std::vector<std::string> CommandLogLines(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = vorntest::ReadFile(file);
    size_t start = 0;
    // A last line without a newline is still taken, since end falls back to text.size();
    // "a\n#c\n\nb" gives {"a", "b"}.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

int RedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red above 200 with green and blue below 80, so anti-aliased edges of a red item may
            // fall outside the count.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++count;
        }
    return count;
}

void PlotWindowTest::SetUp() {
    SampleTest::SetUp();
    window.reset(new KDSMainWindow());
}

void PlotWindowTest::TearDown() {
    window.reset();
    SampleTest::TearDown();
}

bool PlotWindowTest::OpenCopy(const std::string& source, const std::string& name) {
    const std::string path = dir.File(name);
    if (!vorntest::WriteFile(path, vorntest::ReadFile(source))) return false;
    // Cleared after the copy and before the open, so the open's own output is the first captured.
    output.lines.clear();
    return Handler()->GetFileModule()->OpenRaf(VTString(path.c_str()), false) == 256;
}

KDSPlotManager* PlotWindowTest::Manager() { return &window->GetPlotManager(); }

std::vector<std::string> PlotWindowTest::StepLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : Printed("info"))
        if (line.rfind("Current step is", 0) == 0) lines.push_back(line);
    return lines;
}

int PlotWindowTest::ShownStep() {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return -1;
    const VTIntArray& ids = frameSet->GetFrameGenerator()->GetStateIDList();
    // -1 when no frame set is current or when its generator lists other than exactly one state.
    return ids.GetNumItems() == 1 ? ids[0] : -1;
}

}  // namespace plottest
