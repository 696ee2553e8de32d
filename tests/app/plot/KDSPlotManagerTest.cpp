// The plot manager: floating docks by kind, the title marks of the current
// plots, removing a closed plot, the reset when a file opens, and the
// default floating size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QPointer>

#include "KDSDynamicPlot.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSSettings.h"
#include "KDSVerMatPlot.h"
#include "PlotTestSupport.h"

namespace plotmanagertest {

QString DockTitle(KDSAbstractPlot* plot) { return plot->parentWidget()->windowTitle(); }

void LeftPress(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class PlotManagerTest : public plottest::PlotWindowTest {};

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
