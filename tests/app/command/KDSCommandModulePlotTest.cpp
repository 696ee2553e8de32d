// The plot commands on the sample: finding entries, item checks, filling
// the current plots, the lists, saving, and the command-log lines.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "CommandModuleTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSDynamicPlot.h"
#include "KDSHistoryPlot.h"
#include "KDSMainWindow.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "KDSVerMatPlot.h"
#include "TestSupport.h"
#include "VTOAlloc.h"

using commandtest::SampleTest;

namespace {

// Fixture with a main window, the sample open, a plot manager present and the command log writing
// to a file in a temporary folder; TearDown stops the log before dropping the window.
class PlotTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        window.reset(new KDSMainWindow());
        ASSERT_TRUE(OpenSample());
        ASSERT_NE(KDSGetPlotManager(), nullptr);
        // Starting the log here means each LogLines check sees only what this test wrote.
        ASSERT_TRUE(Handler()->StartCommandLog(VTString(logFile.c_str())));
    }
    void TearDown() override {
        Handler()->StopCommandLog();
        window.reset();
        SampleTest::TearDown();
    }
    // The command-log lines written so far.
    std::vector<std::string> LogLines() {
        // Splits the log text on newlines and keeps the non-empty lines that do not start with
        // '#'; a last line without a newline is still kept. Example: "# head\nplot save a\n" gives
        // {"plot save a"}.
        std::vector<std::string> lines;
        const std::string text = vorntest::ReadFile(logFile);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            // When no newline is left, end is npos and substr takes the rest of the text.
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line[0] != '#') lines.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }
    std::vector<float> Values(const VTFloatArray& a) {
        std::vector<float> v;
        for (int i = 0; i < a.GetNumItems(); ++i) v.push_back(a[i]);
        return v;
    }

    // dir must be declared before logFile: members are initialised in declaration order, and
    // logFile's initialiser calls dir.File.
    vorntest::TempDir dir;
    std::string logFile = dir.File("commands.log");
    std::unique_ptr<KDSMainWindow> window;
};

}  // namespace

TEST_F(PlotTest, FindPlotIndexByNumberOrName) {
    VTStringArray names;
    for (const char* name : {"time", "global load", "global displacement", "node displacement"})
        names.Set(names.GetNumItems(), VTString(name));
    // Numbers are 1-based ("2" gives index 1, "4" gives 3) and "0" or "5" give -1; text matches
    // case-insensitively as part of a name and the first match wins, so "DISPLACEMENT" gives 2
    // ("global displacement") before "node displacement".
    const struct {
        const char* text;
        int index;
    } cases[] = {{"2", 1}, {"4", 3}, {"5", -1}, {"0", -1}, {"DISPLACEMENT", 2}, {"load", 1}, {"none", -1}};
    for (const auto& c : cases) EXPECT_EQ(KDSCommandModulePlot::FindPlotIndex(c.text, names), c.index) << c.text;
}

TEST_F(PlotTest, HistoryPlotsByNameAndTheirItemChecks) {
    KDSHistoryPlot* plot = KDSGetPlotManager()->GetCurrentHistoryPlot();
    ASSERT_NE(plot, nullptr);
    const struct {
        const char* line;
        int result;
        const char* error;
    } failures[] = {
        {"plot history nothing,1,-1,-1,2,1,-1,-1", 16, "plot history: No history plot matching \"nothing\" found."},
        {"plot history time,99,-1,-1,2,1,-1,-1", 16, "plot history: Node 99 doesn't exist"},
        {"plot history time,1,-1,-1,axial,201,0,-1", 16, "plot history: End 0 doesn't exist for element 201"},
        {"plot history time,1,-1,-1,axial,999,1,-1", 16, "plot history: Element 999 doesn't exist"},
        {"plot history time,1,-1,-1,node displacement,1,-1,7", 16,
         "plot history: DOF 7 is invalid for plot node displacement"},
    };
    // Only the start of the first error is compared, since a message may go on after the part
    // given in the table.
    for (const auto& c : failures) {
        EXPECT_EQ(Run(c.line), c.result) << c.line;
        const std::vector<std::string> errors = Printed("error");
        ASSERT_FALSE(errors.empty()) << c.line;
        EXPECT_EQ(errors[0].substr(0, std::string(c.error).size()), c.error) << c.line;
    }
    // None of the refused commands wrote a log line.
    EXPECT_TRUE(LogLines().empty());

    // Number 2 is the second entry; "displacement" matches two entries and
    // takes the first.
    EXPECT_EQ(Run("plot history 1,1,-1,-1,2,1,-1,-1"), 256) << AllPrinted();
    // One command prints "Plot updated" twice.
    EXPECT_EQ(Printed("info"), (std::vector<std::string>{"Plot updated", "Plot updated"}));
    EXPECT_EQ(std::string(plot->GetXAxisTitle().GetStr()), "time");
    EXPECT_EQ(std::string(plot->GetYAxisTitle().GetStr()), "global load");
    const int* items = plot->GetPlotItems();
    // The eight items are stored as typed: entry 1 is "time" on the x axis and entry 2 "global
    // load" on the y axis.
    EXPECT_EQ(std::vector<int>(items, items + 8), (std::vector<int>{1, 1, -1, -1, 2, 1, -1, -1}));
    EXPECT_EQ(Run("plot history time,1,-1,-1,displacement,1,-1,-1"), 256) << AllPrinted();
    EXPECT_EQ(std::string(plot->GetYAxisTitle().GetStr()), "global displacement");
    // Typed, the plot is made inside the command: only the plot dialogs'
    // direct calls write log lines.
    EXPECT_TRUE(LogLines().empty());
    // Called directly with numbers, the method logs a command line that names the entries: 1
    // becomes "time" and 3 "global displacement".
    EXPECT_EQ(Handler()->GetPlotModule()->CreateHistoryPlot(1, 1, -1, -1, 3, 1, -1, -1), 256);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"plot history time,1,-1,-1,global displacement,1,-1,-1"});
}

TEST_F(PlotTest, DynamicPlotsInTimeOrFrequency) {
    KDSDynamicPlot plot(nullptr);
    // The stack plot is made current so the dynamic commands fill it rather than a plot of the
    // manager's own.
    KDSGetPlotManager()->SetCurrentPlot(&plot);
    // "base" matches "base acceleration"; the second parameter "Frequency" gives the frequency
    // axis, while "xfreq", though it contains "freq", gives the time axis.
    EXPECT_EQ(Run("plot dynamic base,Frequency"), 256) << AllPrinted();
    EXPECT_EQ(Printed("info"), (std::vector<std::string>{"Updated current dynamic plot",
                                                         "Updated current dynamic plot with \"base acceleration\""}));
    EXPECT_EQ(std::string(plot.GetXAxisTitle().GetStr()), "Frequency");
    EXPECT_EQ(Run("plot dynamic base,xfreq"), 256) << AllPrinted();
    EXPECT_EQ(std::string(plot.GetXAxisTitle().GetStr()), "Time");
    EXPECT_TRUE(LogLines().empty());
    // The direct calls log the full entry name, with ",frequency" added only when the second
    // argument is true.
    EXPECT_EQ(Handler()->GetPlotModule()->CreateDynamicPlot(6, true), 256);
    EXPECT_EQ(Handler()->GetPlotModule()->CreateDynamicPlot(6, false), 256);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"plot dynamic base acceleration,frequency",
                                                    "plot dynamic base acceleration"}));
    // Direct calls do not go through Run, which is what clears the printed lines, so they are
    // cleared by hand here.
    output.lines.clear();
    // A name of blanks counts as no name at all.
    EXPECT_EQ(Handler()->GetPlotModule()->PlotDynamic(VTString("  "), VTString("")), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot dynamic: No name given"});
    EXPECT_EQ(Run("plot dynamic concrete"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot dynamic: No dynamic plot matching \"concrete\" found."});
}

TEST_F(PlotTest, ACurveCutShortByMemoryIsNoPlot) {
    VTFloatArray x, y;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(x.Set(i - 1, float(i)));
        ASSERT_TRUE(y.Set(i - 1, float(10 * i)));
    }
    // The expected text has one tab-separated "x y" row per point, in order.
    const std::string points = "1\t10\n2\t20\n3\t30\n";
    KDSHistoryPlot history(nullptr);
    KDSDynamicPlot dynamic(nullptr);
    // Each allocation in turn fails: a plot that says it took the curve holds all of it.
    for (int skip = 0; skip < 12; ++skip) {
        // The failure setting is reset to 0 right after each SetCurves, so GetPlotAsText and the
        // next call run with normal allocation.
        VTTestSetAllocFailures(1, skip);
        // Both plots are reused across rounds, so a call that reports success must hold the whole
        // curve even after an earlier round failed partway.
        const bool historySet = history.SetCurves(VTString("X"), x, VTString("Y"), y, 1, 3);
        VTTestSetAllocFailures(0);
        VTTestSetAllocFailures(1, skip);
        const bool dynamicSet = dynamic.SetCurves(VTString("X"), x, VTString("Y"), y);
        VTTestSetAllocFailures(0);
        VTString text;
        history.GetPlotAsText(text);
        // A call that returns false may leave any text; only a plot that accepted the curve is
        // checked.
        if (historySet) {
            EXPECT_NE(std::string(text.GetStr()).find(points), std::string::npos) << skip;
        }
        dynamic.GetPlotAsText(text);
        if (dynamicSet) {
            EXPECT_NE(std::string(text.GetStr()).find(points), std::string::npos) << skip;
        }
    }
}

TEST_F(PlotTest, MaterialModelAndVerificationPlotsMakeTheirDocks) {
    // No material plot exists until the first materialmodel command makes one.
    EXPECT_EQ(KDSGetPlotManager()->GetCurrentMaterialPlot(), nullptr);
    EXPECT_EQ(Run("plot materialmodel concrete,101,1,1,2"), 256) << AllPrinted();
    KDSVerMatPlot* material = KDSGetPlotManager()->GetCurrentMaterialPlot();
    ASSERT_NE(material, nullptr);
    // The plot shows the analysis heading in place of the command's title.
    EXPECT_EQ(std::string(material->GetPlotWidget()->GetTitle().GetStr()), "Beam frame sample");
    EXPECT_EQ(std::string(material->GetXAxisTitle().GetStr()), "X Force");
    EXPECT_EQ(std::string(material->GetYAxisTitle().GetStr()), "Y Force");
    const int* parameters = material->GetPlotParameters();
    // "concrete" resolves to ID 7, the "concrete stress-strain (ID = 7)" entry listed below; the
    // stored order differs from the typed one, as the typed 1,1,2 comes back as 1,2,1.
    EXPECT_EQ(std::vector<int>(parameters, parameters + 5), (std::vector<int>{7, 101, 1, 2, 1}));
    // The same command with an unknown element ID returns 16 and creates nothing new.
    EXPECT_EQ(Run("plot materialmodel concrete,999,1,1,2"), 16);
    EXPECT_EQ(Printed("error")[0], "plot materialmodel: Element with ID 999 doesn't exist");

    EXPECT_EQ(Run("plot verification support,1,3"), 256) << AllPrinted();
    KDSVerMatPlot* verification = KDSGetPlotManager()->GetCurrentVerificationPlot();
    ASSERT_NE(verification, nullptr);
    EXPECT_EQ(std::string(verification->GetPlotWidget()->GetTitle().GetStr()), "Beam frame sample");
    parameters = verification->GetPlotParameters();
    // "support" resolves to ID 8, "support check (ID = 8)".
    EXPECT_EQ(std::vector<int>(parameters, parameters + 5), (std::vector<int>{8, 1, 3, 3, -1}));
    EXPECT_TRUE(LogLines().empty());
    // As with the history plot, only these direct calls log, and the log names each entry in full.
    EXPECT_EQ(Handler()->GetPlotModule()->CreateMaterialModelPlot(7, 101, 1, 1, 2), 256);
    EXPECT_EQ(Handler()->GetPlotModule()->CreateVerificationPlot(8, 1, 3), 256);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"plot materialmodel concrete stress-strain,101,1,1,2",
                                                    "plot verification support check,1,3"}));
    EXPECT_STREQ(KDSVerMatPlot::GetDofName(6).GetStr(), "Z Moment");
    // A degree-of-freedom number past the last name gives this fixed text rather than failing.
    EXPECT_STREQ(KDSVerMatPlot::GetDofName(7).GetStr(), "Illegal Parameter!");
}

TEST_F(PlotTest, ListsOfTheResultFile) {
    EXPECT_EQ(Run("plot list history"), 256);
    EXPECT_EQ(Printed("info"), (std::vector<std::string>{"Found 5 history plots", " 1. time [node]",
                                                         " 2. global load [node]", " 3. global displacement [node]",
                                                         " 4. node displacement [node] [DOF]",
                                                         " 5. axial force [element] [end]"}));
    EXPECT_EQ(Run("plot list dynamic"), 256);
    EXPECT_EQ(Printed("info"), (std::vector<std::string>{"Found 1 dynamic plots", " 1. base acceleration"}));
    EXPECT_EQ(Run("plot list materialmodel"), 256);
    EXPECT_EQ(Printed("info"),
              (std::vector<std::string>{"Found 1 material model plots", " 1. concrete stress-strain (ID = 7)"}));
    EXPECT_EQ(Run("plot list verification"), 256);
    EXPECT_EQ(Printed("info"), (std::vector<std::string>{"Found 1 verification plots", " 1. support check (ID = 8)"}));

    // The count is zeroed to force an empty history list and restored afterwards, so the rest of
    // the test and TearDown see the project as it was loaded.
    const int count = Project()->m_plotItemCount;
    Project()->m_plotItemCount = 0;
    EXPECT_EQ(Run("plot list history"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Found 0 history plots"});
    Project()->m_plotItemCount = count;
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(PlotTest, SaveTheCurrentPlot) {
    KDSPlotManager* manager = KDSGetPlotManager();
    ASSERT_NE(manager->GetCurrentPlot(), nullptr);
    const std::string image = dir.File("plot.png");
    // The type is trimmed and read without regard to case: "  png " saves a PNG, and the message
    // names the type in capitals.
    EXPECT_EQ(Run("plot save " + image + ",  png "), 256) << AllPrinted();
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Saved current plot to PNG image file '" + image + "'."});
    EXPECT_TRUE(QFile::exists(QString::fromStdString(image)));
    EXPECT_EQ(Run("plot save " + dir.File("plot.gif") + ",gif"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot save: Invalid file type for export from plot: gif"});

    const std::string text = dir.File("plot.txt");
    EXPECT_EQ(Run("plot savedata " + text), 256) << AllPrinted();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(text)));
    // Saving data into a folder that does not exist returns 16.
    EXPECT_EQ(Run("plot savedata " + dir.File("no/such/folder/plot.txt")), 16);
    // The log keeps only the file names, without their folders, with the type in capitals; the
    // refused gif save and the failed savedata wrote no lines.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"plot save plot.png,PNG", "plot savedata plot.txt"}));

    // With no current plot, savedata reports an error instead of writing a file.
    manager->SetCurrentPlot(nullptr);
    EXPECT_EQ(Run("plot savedata " + text), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot savedata: There is no current plot."});
}

// A plot module that belongs to no handler (as a dialog or menu may reach
// one) and calls without a parser report or decline; nothing is dereferenced.
TEST_F(PlotTest, AModuleWithoutHandlerOrParserNeverCrashes) {
    // The module is built on its own, so GetHandler returns null, as the assertion requires.
    KDSCommandModulePlot module;
    ASSERT_EQ(module.GetHandler(), nullptr);
    // With a null parser, every ID from 73 to 82 is declined with VT_CMD_RESULT_NOT_MINE, and so
    // is a null item.
    for (int id = 73; id <= 82; ++id) {
        VTCommandItem item;
        item.SetID(id);
        EXPECT_EQ(module.Execute(&item, nullptr), VT_CMD_RESULT_NOT_MINE) << id;
    }
    EXPECT_EQ(module.Execute(nullptr, nullptr), VT_CMD_RESULT_NOT_MINE);
    const std::string image = dir.File("alone.png");
    // The direct methods still act without a handler: Save writes the image file and the plot
    // methods return 256.
    EXPECT_EQ(module.Save(VTString(image.c_str()), VTString("png")), 256);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(image)));
    EXPECT_EQ(module.SaveData(VTString(dir.File("alone.txt").c_str())), 256);
    EXPECT_EQ(module.CreateHistoryPlot(1, 1, -1, -1, 2, 1, -1, -1), 256);
    EXPECT_EQ(module.PlotHistory(VTString("time"), 1, -1, -1, VTString("load"), 1, -1, -1), 256);
    EXPECT_EQ(module.CreateMaterialModelPlot(7, 101, 1, 1, 2), 256);
    EXPECT_EQ(module.CreateVerificationPlot(8, 1, 3), 256);
    // Unlike the run under a handler, PlotDynamic with "base" returns 16 here.
    EXPECT_EQ(module.PlotDynamic(VTString("base"), VTString("time")), 16);
    EXPECT_EQ(module.ListHistory(), 256);
}
