// The plot manager: floating docks by kind, the title marks of the current
// plots, removing a closed plot, the reset when a file opens, and the
// default floating size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <string>

#include <qwt_plot.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "KDSDynamicPlot.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"
#include "PlotTestSupport.h"
#include "ShellTestSupport.h"

namespace plotmanagertest {

QString DockTitle(KDSAbstractPlot* plot) { return plot->parentWidget()->windowTitle(); }

void LeftPress(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class PlotManagerTest : public plottest::PlotWindowTest {
protected:
    // Opens the sample with its history items renamed and has "plot
    // history" show the two in the master plot, the main window on the
    // screen at its minimum size; the master plot, null on failure.
    KDSHistoryPlot* MasterPlotOfItems(const std::string& xName, const std::string& yName) {
        const std::string source = dir.File("renamed-source.raf");
        if (!vorntest::WriteFile(source, shelltest::SampleWithHistoryItemNames(xName, yName))) return nullptr;
        if (!OpenCopy(source, "renamed.raf")) return nullptr;
        if (Run("plot history time,1,-1,-1,global displacement,1,-1,-1") != 256) return nullptr;
        window->show();
        QApplication::processEvents();
        window->resize(window->minimumSize());
        QApplication::processEvents();
        return Manager()->GetMasterHistoryPlot();
    }
    static QString ShownAxisTitle(KDSPlotWidget* widget, int axis) { return widget->GetPlot()->axisTitle(axis).text(); }
    static QString AxisToolTip(KDSPlotWidget* widget, int axis) {
        return widget->GetPlot()->axisWidget(axis)->toolTip();
    }
};

TEST_F(PlotManagerTest, FloatingDocksByKindGetTheDefaultPlotArea) {
    window->show();
    const struct {
        void (KDSPlotManager::*create)();
        const char* objectName;
        const char* title;
        int kind;
    } kinds[] = {{&KDSPlotManager::CreateHistoryPlotDock, "dockSomeHistoryPlot", "History Plot", 0},
                 {&KDSPlotManager::CreateDynamicPlotDock, "dockSomeDynamicPlot", "Dynamic Plot", 1},
                 {&KDSPlotManager::CreateMaterialPlotDock, "dockSomeMaterialPlot", "Material Plot", 2},
                 {&KDSPlotManager::CreateVerificationPlotDock, "dockSomeVerificationPlot", "Verification Plot", 3}};
    for (const auto& k : kinds) {
        (Manager()->*k.create)();
        QApplication::processEvents();
        KDSAbstractPlot* plot = Manager()->GetCurrentPlot();
        ASSERT_NE(plot, nullptr) << k.title;
        EXPECT_EQ(plot->GetPlotKind(), k.kind);
        QDockWidget* dock = qobject_cast<QDockWidget*>(plot->parentWidget());
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->objectName(), QString(k.objectName));
        EXPECT_TRUE(dock->isFloating());
        EXPECT_TRUE(dock->isVisible());
        EXPECT_FALSE(dock->toggleViewAction()->isEnabled());
        EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        EXPECT_TRUE(DockTitle(plot).startsWith(k.title)) << DockTitle(plot).toStdString();
        EXPECT_EQ(plot->GetPlotWidget()->GetPlotSize(), QSize(400, 300)) << k.title;
    }
    EXPECT_NE(Manager()->GetCurrentHistoryPlot(), Manager()->GetMasterHistoryPlot());
    EXPECT_NE(Manager()->GetCurrentMaterialPlot(), nullptr);
    EXPECT_NE(Manager()->GetCurrentVerificationPlot(), nullptr);
    EXPECT_EQ(Manager()->GetAllPlots().size(), 5);
    // The master dock keeps its toggle.
    EXPECT_TRUE(Manager()->GetMasterHistoryPlotDock()->toggleViewAction()->isEnabled());
}

TEST_F(PlotManagerTest, TitlesMarkTheCurrentPlotAndTheMostRecentOfEachKind) {
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <CURRENT History Plot>"));
    Manager()->CreateHistoryPlotDock();
    KDSAbstractPlot* history = Manager()->GetCurrentPlot();
    Manager()->CreateDynamicPlotDock();
    KDSAbstractPlot* dynamic = Manager()->GetCurrentPlot();
    EXPECT_EQ(DockTitle(dynamic), QString("Dynamic Plot <CURRENT Dynamic Plot>"));
    EXPECT_EQ(DockTitle(history), QString("History Plot <Current History Plot>"));
    EXPECT_EQ(DockTitle(master), QString("Master History Plot"));

    // A left click on the master makes it current.
    LeftPress(master);
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <CURRENT History Plot>"));
    EXPECT_EQ(DockTitle(history), QString("History Plot"));
    EXPECT_EQ(DockTitle(dynamic), QString("Dynamic Plot <Current Dynamic Plot>"));
    EXPECT_EQ(Manager()->GetCurrentHistoryPlot(), master);
}

TEST_F(PlotManagerTest, ClosingAPlotMakesTheOlderOneOrTheMasterCurrent) {
    window->show();
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    Manager()->CreateDynamicPlotDock();
    QPointer<KDSAbstractPlot> older = Manager()->GetCurrentPlot();
    Manager()->CreateDynamicPlotDock();
    QPointer<KDSAbstractPlot> newer = Manager()->GetCurrentPlot();
    Manager()->CreateHistoryPlotDock();
    QPointer<KDSAbstractPlot> history = Manager()->GetCurrentPlot();
    Manager()->SetCurrentPlot(newer);

    // Closing a plot that is not current only re-marks the titles.
    history->parentWidget()->close();
    EXPECT_EQ(Manager()->GetCurrentPlot(), newer);
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <Current History Plot>"));

    newer->parentWidget()->close();
    EXPECT_EQ(Manager()->GetCurrentPlot(), older);
    EXPECT_EQ(DockTitle(older), QString("Dynamic Plot <CURRENT Dynamic Plot>"));
    // The dock goes from the event loop.
    EXPECT_FALSE(newer.isNull());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(newer.isNull());
    EXPECT_TRUE(history.isNull());

    older->parentWidget()->close();
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    EXPECT_EQ(Manager()->GetCurrentDynamicPlot(), nullptr);
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <CURRENT History Plot>"));
    // The master is never removed.
    Manager()->RemovePlot(master);
    Manager()->RemovePlot(nullptr);
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
}

TEST_F(PlotManagerTest, ResetRemovesEveryPlotButTheMasterAtOnce) {
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    Manager()->CreateHistoryPlotDock();
    QPointer<KDSAbstractPlot> history = Manager()->GetCurrentPlot();
    Manager()->CreateMaterialPlotDock();
    QPointer<KDSAbstractPlot> material = Manager()->GetCurrentPlot();
    Manager()->ResetPlots();
    EXPECT_TRUE(history.isNull());
    EXPECT_TRUE(material.isNull());
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    EXPECT_EQ(Manager()->GetAllPlots(), QList<KDSAbstractPlot*>{master});
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <CURRENT History Plot>"));

    // Opening a result file does the same.
    Manager()->CreateDynamicPlotDock();
    QPointer<KDSAbstractPlot> dynamic = Manager()->GetCurrentPlot();
    ASSERT_TRUE(OpenCopy(VORN_SAMPLES_DIR "/beam-frame.raf", "sample.raf"));
    EXPECT_TRUE(dynamic.isNull());
    EXPECT_EQ(Manager()->GetCurrentPlot(), master);
    EXPECT_EQ(DockTitle(master), QString("Master History Plot <CURRENT History Plot>"));
}

// Item names may be 200 bytes long. The master dock with two such names
// keeps the main window within the screen and itself within its share of it
// (at most half the screen, leaving the rest to the 3D view and the command
// window); its axes show the titles elided, each with the whole title as its
// tool tip, while the plot keeps the whole titles for export.
TEST_F(PlotManagerTest, LongAxisTitlesKeepTheMainWindowOnTheScreen) {
    const std::string xName = shelltest::LongItemName("time");
    const std::string yName = shelltest::LongItemName("global displacement");
    KDSHistoryPlot* master = MasterPlotOfItems(xName, yName);
    ASSERT_NE(master, nullptr) << AllPrinted();
    KDSPlotWidget* widget = master->GetPlotWidget();
    ASSERT_STREQ(master->GetXAxisTitle().GetStr(), xName.c_str());
    ASSERT_STREQ(master->GetYAxisTitle().GetStr(), yName.c_str());

    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->minimumSize().width(), screen.width());
    EXPECT_LE(window->minimumSize().height(), screen.height());
    const QSize dock = Manager()->GetMasterHistoryPlotDock()->minimumSizeHint();
    EXPECT_LE(dock.width(), screen.width() / 2);
    EXPECT_LE(dock.height(), screen.height() / 2);

    // The titles fit where the scales draw them: along the axis between the
    // scale's border distances.
    const auto room = [widget](int axis) {
        const QwtScaleWidget* scale = widget->GetPlot()->axisWidget(axis);
        const QRect area = scale->contentsRect();
        return (axis == QwtPlot::xBottom ? area.width() : area.height()) - scale->startBorderDist() -
               scale->endBorderDist();
    };
    const struct {
        int axis;
        std::string whole;
    } axes[] = {{QwtPlot::xBottom, xName}, {QwtPlot::yLeft, yName}};
    for (const auto& a : axes) {
        const QString shown = ShownAxisTitle(widget, a.axis);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(QString::fromStdString(a.whole).startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(QFontMetrics(widget->GetPlot()->axisTitle(a.axis).font()).horizontalAdvance(shown), room(a.axis));
        EXPECT_EQ(AxisToolTip(widget, a.axis).toStdString(), a.whole);
    }
}

TEST_F(PlotManagerTest, TheDefaultFloatingSizeIsPositive) {
    {
        KDSSettings settings;
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotWidth", 0);
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotHeight", 500);
    }
    KDSPlotManager stored(nullptr);
    EXPECT_EQ(stored.GetDefaultFloatingPlotSize(), QSize(400, 300));
    stored.SetDefaultFloatingPlotSize(QSize(0, -4));
    EXPECT_EQ(stored.GetDefaultFloatingPlotSize(), QSize(1, 1));
    {
        KDSSettings settings;
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotWidth", 500);
    }
    EXPECT_EQ(KDSPlotManager(nullptr).GetDefaultFloatingPlotSize(), QSize(500, 500));
}

}  // namespace plotmanagertest
