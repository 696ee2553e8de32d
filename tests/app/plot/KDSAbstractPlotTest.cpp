// The plot base: the text export, default file names, the save dialogs and
// the files they write, the clipboard, the context menu and the plot size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <qwt_plot.h>

#include "KDSAbstractPlot.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModulePlot.h"
#include "KDSDynamicPlot.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSSizeDialog.h"
#include "PlotTestSupport.h"

namespace abstractplottest {

// Each header label is padded so its value starts at column 21; "# Plot:" is 7 characters plus 13
// spaces. Points follow as x, a tab and y, one per line.
const char kTestPlotText[] =
    "# Plot:             Test\n"
    "# Number of curves: 1\n"
    "# X-Axis:           Time\n"
    "# Y-Axis:           Disp\n"
    "\n"
    "# Curve 1\n"
    "0\t0\n"
    "0.5\t1.25\n";

// The entries of a menu and of its submenus ("Plot Size/..."), separators
// as "-".
QStringList MenuEntries(QMenu* menu, const QString& prefix = QString()) {
    // Submenu entries get the submenu's text and a slash as prefix, recursively; a separator
    // inside "Plot Size" becomes "Plot Size/-".
    QStringList entries;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            entries.append(prefix + "-");
        else if (action->menu())
            entries += MenuEntries(action->menu(), prefix + action->text() + "/");
        else
            entries.append(prefix + action->text());
    }
    return entries;
}

class AbstractPlotTest : public plottest::PlotWindowTest {
protected:
    // A floating dynamic plot holding the test curve.
    KDSDynamicPlot* TestPlot(const char* xTitle = "Time", const char* yTitle = "Disp") {
        // The new dock's plot becomes the manager's current dynamic plot, which is the one
        // returned and filled.
        Manager()->CreateDynamicPlotDock();
        KDSDynamicPlot* plot = Manager()->GetCurrentDynamicPlot();
        VTFloatArray x, y;
        // Two points, (0, 0) and (0.5, 1.25), which are the two data lines of kTestPlotText.
        plottest::FloatArrays({0, 0.5f}, {0, 1.25f}, x, y);
        EXPECT_TRUE(plot->SetCurves(VTString(xTitle), x, VTString(yTitle), y));
        plot->SetPlotTitle(VTString("Test"));
        return plot;
    }
    static std::string Text(KDSAbstractPlot* plot) {
        VTString text;
        plot->GetPlotAsText(text);
        return text.GetStr();
    }
    // The entries of the plot's context menu, which is closed again.
    QStringList ContextMenu(KDSAbstractPlot* plot) {
        QStringList entries;
        // entries is returned right after sendEvent, so it is filled only if this timer fires
        // while sendEvent is still running with the popup active. Closing the menu lets sendEvent
        // return. With no active popup, the list stays empty.
        QTimer::singleShot(0, [&entries]() {
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            entries = MenuEntries(menu);
            menu->close();
        });
        // The event is placed at (20, 20) inside the plot, with the matching global position for
        // the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), plot->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(plot, &event);
        return entries;
    }
};

TEST_F(AbstractPlotTest, TheTextExportListsTitleCurvesAndAxesWithValuesFromColumn21) {
    KDSDynamicPlot* plot = TestPlot();
    EXPECT_EQ(Text(plot), kTestPlotText);

    // Blank titles write no line; an empty curve still gets its own.
    plot->SetPlotTitle(VTString(" \t"));
    VTFloatArray none;
    // The blank X title drops the X-Axis line, and the Y title "Disp" is dropped with it.
    plot->SetCurves(VTString("  "), none, VTString("Disp"), none);
    EXPECT_EQ(Text(plot), "# Number of curves: 1\n\n# Curve 1\n");
    // The Y axis line needs an X axis line.
    plot->GetPlotWidget()->SetAxisTitles(VTString("Time "), VTString(" "));
    // "Time " is trimmed to "Time", while the blank Y title " " writes no line.
    EXPECT_EQ(Text(plot), "# Number of curves: 1\n# X-Axis:           Time\n\n# Curve 1\n");

    // A plot with no curves writes nothing at all, not even the curve count.
    KDSDynamicPlot empty(nullptr);
    EXPECT_EQ(Text(&empty), "");
}

// A curve with fewer Y than X values writes only its complete points.
TEST_F(AbstractPlotTest, TheTextExportNeverReadsPastTheYValues) {
    KDSDynamicPlot plot(nullptr);
    VTFloatArray x, y;
    plottest::FloatArrays({1, 2, 3, 4}, {10, 20}, x, y);
    ASSERT_TRUE(plot.SetCurves(VTString("A"), x, VTString("B"), y));
    // Four X and two Y values give two lines; the last two X values are dropped.
    EXPECT_EQ(Text(&plot), "# Number of curves: 1\n# X-Axis:           A\n# Y-Axis:           B\n\n# Curve 1\n"
                           "1\t10\n2\t20\n");
}

TEST_F(AbstractPlotTest, DefaultFileNamesComeFromTheResultFileAndTheAxisTitles) {
    KDSDynamicPlot* plot = TestPlot("Time", "Global Disp");
    // Without a project the name is the axis titles joined by "_vs_", with spaces turned into
    // underscores.
    EXPECT_STREQ(KDSGetDefaultPlotFileName(nullptr, plot).GetStr(), "Time_vs_Global_Disp");
    ASSERT_TRUE(OpenCopy(VORN_SAMPLES_DIR "/beam-frame.raf", "frame test.raf"));
    plot = TestPlot("Time", "Global Disp");
    // The copied result file's base name "frame test" becomes the prefix "frame_test_".
    EXPECT_STREQ(KDSGetDefaultPlotFileName(Project(), plot).GetStr(), "frame_test_Time_vs_Global_Disp");
    plot->GetPlotWidget()->SetAxisTitles(VTString(" "), VTString(""));
    // A blank or empty axis title falls back to "X" or "Y".
    EXPECT_STREQ(KDSGetDefaultPlotFileName(Project(), plot).GetStr(), "frame_test_X_vs_Y");
    // The folder is normalized, so "/a/b/../c" gives "/a/c"; an empty folder gives the bare name.
    EXPECT_EQ(KDSGetDefaultPlotFilePath(Project(), plot, "/a/b/../c"), QString("/a/c/frame_test_X_vs_Y"));
    EXPECT_EQ(KDSGetDefaultPlotFilePath(Project(), plot, ""), QString("frame_test_X_vs_Y"));
    // A unit such as "m/s" in a title is part of the name, not a folder.
    plot->GetPlotWidget()->SetAxisTitles(VTString("Time"), VTString("Velocity m/s"));
    EXPECT_EQ(KDSGetDefaultPlotFilePath(Project(), plot, "/a"), QString("/a/frame_test_Time_vs_Velocity_m_s"));
    // The sample's heading, up to its first line.
    EXPECT_STREQ(KDSGetPlotTitleFromProject(Project()).GetStr(), "Beam frame sample");
    // Without a project the title is empty.
    EXPECT_STREQ(KDSGetPlotTitleFromProject(nullptr).GetStr(), "");
}

TEST_F(AbstractPlotTest, FormatListsGiveFiltersAndFormats) {
    KDSPlotFormatList& images = Manager()->GetImageFormats();
    EXPECT_EQ(KDSMakeFileFilter("png"), QString("PNG (*.png)"));
    // The filter lists the image formats in alphabetical order, and PNG is the current filter
    // before any save.
    EXPECT_EQ(images.GetFileFilter(), QString("BMP (*.bmp);;PNG (*.png);;XBM (*.xbm);;XPM (*.xpm)"));
    EXPECT_EQ(images.GetCurrentFilter(), QString("PNG (*.png)"));
    // Filter lookup ignores case, so "xpm" finds XPM, and an unknown filter falls back to "bmp".
    EXPECT_EQ(images.GetFormatFromFilter("xpm (*.xpm)"), QString("xpm"));
    EXPECT_EQ(images.GetFormatFromFilter("GIF (*.gif)"), QString("bmp"));
    EXPECT_EQ(Manager()->GetTextFormats().GetFileFilter(), QString("TXT (*.txt)"));
    // Format lookup ignores case too, and jpg is not among the image formats.
    EXPECT_TRUE(Manager()->FindImageFormat("XpM"));
    EXPECT_FALSE(Manager()->FindImageFormat("jpg"));
}

TEST_F(AbstractPlotTest, SaveDialogsWriteInTheChosenFilterFormatAndRememberIt) {
    KDSDynamicPlot* plot = TestPlot();
    const QString folder = QString::fromStdString(dir.Path());
    // No suffix: the filter's extension is added.
    dialogs.fileAnswers = {folder + "/plot1", folder + "/plot1.jpg", folder + "/plot2.xpm", QString()};
    dialogs.filterAnswers = {"PNG (*.png)", "BMP (*.bmp)", "XPM (*.xpm)"};
    plot->slot_SaveImageToFile();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, QString("Save Plot Image"));
    EXPECT_EQ(dialogs.fileDialogs[0].filter, QString("BMP (*.bmp);;PNG (*.png);;XBM (*.xbm);;XPM (*.xpm)"));
    // The dialog starts at the current directory with the default name, in native separators.
    EXPECT_EQ(dialogs.fileDialogs[0].folder, QDir::toNativeSeparators(QDir::currentPath() + "/Time_vs_Disp"));
    EXPECT_EQ(dialogs.preselectedFilters[0], QString("PNG (*.png)"));
    // A PNG file starts with one byte and then "PNG", so characters 1 to 3 are checked.
    EXPECT_EQ(vorntest::ReadFile(dir.File("plot1.png")).substr(1, 3), "PNG");
    EXPECT_EQ(Printed("info"),
              std::vector<std::string>{"Saved current plot to PNG image file '" + dir.File("plot1.png") + "'."});

    // A typed suffix stays; the file has the filter's format.
    plot->slot_SaveImageToFile();
    // Checks the BMP magic "BM" at the start of plot1.jpg.
    EXPECT_EQ(vorntest::ReadFile(dir.File("plot1.jpg")).substr(0, 2), "BM");
    plot->slot_SaveImageToFile();
    EXPECT_NE(vorntest::ReadFile(dir.File("plot2.xpm")).find("XPM"), std::string::npos);
    // The next dialog preselects the last saved format; cancelled, nothing.
    output.lines.clear();
    plot->slot_SaveImageToFile();
    // One preselected filter is recorded per dialog, so the fourth is the one shown after the XPM
    // save.
    ASSERT_EQ(dialogs.preselectedFilters.size(), 4u);
    EXPECT_EQ(dialogs.preselectedFilters[3], QString("XPM (*.xpm)"));
    EXPECT_TRUE(output.lines.empty());

    // The text: LF line ends.
    dialogs.fileAnswers = {folder + "/data"};
    dialogs.filterAnswers = {"TXT (*.txt)"};
    plot->slot_SaveAsText();
    EXPECT_EQ(dialogs.fileDialogs.back().caption, QString("Save Plot Data"));
    // The file equals the text export exactly, so lines end in LF only.
    EXPECT_EQ(vorntest::ReadFile(dir.File("data.txt")), kTestPlotText);

    // Without a current plot the command says so.
    Manager()->SetCurrentPlot(nullptr);
    output.lines.clear();
    // Save returns 16 and prints an error line when no plot is current.
    EXPECT_EQ(Handler()->GetPlotModule()->Save(VTString(dir.File("x.png").c_str()), VTString("png")), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot save: There is no current plot."});
}

TEST_F(AbstractPlotTest, CopyPutsTheImageOrTheTextOnTheClipboard) {
    KDSDynamicPlot* plot = TestPlot();
    QApplication::processEvents();
    plot->slot_CopyAsText();
    // Copy as text gives the same text as the export and the saved file.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kTestPlotText);
    plot->slot_CopyImageToClipboard();
    const QImage image = QApplication::clipboard()->image();
    // The copied image has the plot area's size.
    EXPECT_EQ(image.size(), plot->GetPlotWidget()->GetPlotSize());
    EXPECT_FALSE(image.isNull());
}

TEST_F(AbstractPlotTest, TheContextMenuMakesThePlotCurrentAndOffersSizesOnlyWhenFloating) {
    window->show();
    KDSDynamicPlot* floating = TestPlot();
    // The master history plot is docked, while TestPlot's plot floats and is current.
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    ASSERT_EQ(Manager()->GetCurrentPlot(), floating);
    const QStringList common = {"Copy", "Save to Image File...", "-", "Copy as Text", "Save as Text...", "-",
                                "Plot Settings..."};
    const QStringList docked = common + QStringList{"Plot Size/Use Current Size as Default for New Plots"};
    // A docked plot offers only the default-size entry under Plot Size, and opening its menu makes
    // it current.
    EXPECT_EQ(ContextMenu(master), docked);
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    const QStringList floats = common + QStringList{"Plot Size/Set Plot Size...",
                                                    "Plot Size/Resize to Default Size (400 x 300)", "Plot Size/-",
                                                    "Plot Size/Use Current Size as Default for New Plots"};
    // A floating plot adds setting and resetting its size, then a separator before the
    // default-size entry.
    EXPECT_EQ(ContextMenu(floating), floats);
    EXPECT_EQ(Manager()->GetCurrentPlot(), floating);
}

TEST_F(AbstractPlotTest, SetPlotSizeResizesThePlotAreaAndRefusesAZeroSide) {
    KDSDynamicPlot* plot = TestPlot();
    QApplication::processEvents();
    // A new floating plot area starts at the default 400 x 300.
    EXPECT_EQ(plot->GetPlotWidget()->GetPlotSize(), QSize(400, 300));
    struct Answer {
        const char* width;
        const char* height;
    } answer = {"300", "200"};
    QString title;
    QSize preset;
    // Answers every dialog exec. A size dialog has its title and preset recorded, gets the current
    // answer and is accepted; any other dialog is rejected.
    dialogs.onExec = [&](QDialog* dialog) {
        KDSSizeDialog* size = qobject_cast<KDSSizeDialog*>(dialog);
        if (!size) return int(QDialog::Rejected);
        title = size->windowTitle();
        preset = size->GetSize();
        size->GetWidthEdit()->setText(answer.width);
        size->GetHeightEdit()->setText(answer.height);
        return int(QDialog::Accepted);
    };
    plot->slot_SetFloatingPlotSize();
    QApplication::processEvents();
    EXPECT_EQ(title, QString("Set Plot Size"));
    EXPECT_EQ(preset, QSize(400, 300));
    EXPECT_EQ(plot->GetPlotWidget()->GetPlotSize(), QSize(300, 200));

    // Reported as an error (the fixture's output takes the error box).
    answer = {"0", "250"};
    output.lines.clear();
    plot->slot_SetFloatingPlotSize();
    QApplication::processEvents();
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"Both width and height must be greater than 0."});
    // The refused answer leaves the size from the previous step.
    EXPECT_EQ(plot->GetPlotWidget()->GetPlotSize(), QSize(300, 200));

    plot->slot_ResizeFloatingToDefaultSize();
    QApplication::processEvents();
    // Resizing to default brings back 400 x 300.
    EXPECT_EQ(plot->GetPlotWidget()->GetPlotSize(), QSize(400, 300));

    // A plot area of height 0 is stored as height 1.
    plot->GetPlotWidget()->GetPlot()->resize(120, 0);
    plot->slot_UseCurrentPlotSizeAsDefault();
    EXPECT_EQ(Manager()->GetDefaultFloatingPlotSize(), QSize(120, 1));
}

}  // namespace abstractplottest
