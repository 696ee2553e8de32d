// The history plot dialog on a result file: its trees, how each axis' inputs
// are set up for the selected item, typed and picked IDs, validation, the
// eight numbers handed to the plot command, the new and the current plot,
// the step the plots follow afterwards, its position and its place in the
// main window and the GUI services.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <qwt_plot_marker.h>

#include "KDSCommandHandler.h"
#include "KDSCurveData.h"
#include "KDSFrameSet.h"
#include "KDSHistoryPlot.h"
#include "KDSHistoryPlotDialog.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "KDSTreeWidgetItem.h"
#include "KDSView.h"
#include "PlotTestSupport.h"
#include "VTOBoundingBox.h"
#include "VTOFrameGenerator.h"

namespace historyplotdialogtest {

// The text of each top-level item, which are the headings, in tree order.
std::vector<std::string> TopLevelTexts(QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return texts;
}

// Every row as "heading/name:plotId:kind:dofs", in tree order.
std::vector<std::string> Rows(QTreeWidget* tree) {
    std::vector<std::string> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* heading = tree->topLevelItem(i);
        for (int j = 0; j < heading->childCount(); ++j) {
            const KDSTreeWidgetItem* item = dynamic_cast<KDSTreeWidgetItem*>(heading->child(j));
            // Children that are not KDSTreeWidgetItem are skipped instead of failing the cast.
            if (!item) continue;
            // For example, "Node/node displacement:4:1:6" is plot ID 4, kind 1 and 6 DOFs under
            // the Node heading.
            rows.push_back(heading->text(0).toStdString() + "/" + item->text(0).toStdString() + ":" +
                           std::to_string(item->GetPlotID()) + ":" + std::to_string(item->GetKind()) + ":" +
                           std::to_string(item->GetDOFCount()));
        }
    }
    return rows;
}

// Every entry of the combo in order, so an empty vector means an empty combo.
std::vector<std::string> ComboTexts(QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i).toStdString());
    return texts;
}

// Unlike the dynamic fixture, the dialog is not opened here, so a test can change the document's
// item codes first; the trees are filled when the dialog is made.
class HistoryPlotDialogTest : public plottest::PlotWindowTest {
protected:
    void SetUp() override {
        PlotWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(OpenCopy(plottest::TenStepsFile(), "ten-steps.raf"));
        ASSERT_TRUE(Handler()->StartCommandLog(VTString(logFile.c_str())));
    }
    void TearDown() override {
        Handler()->StopCommandLog();
        PlotWindowTest::TearDown();
    }
    // The dialog as the Results menu opens it.
    KDSHistoryPlotDialog* Open() {
        // The slot is called by name as the menu does; if no dialog comes of it, the lookup gives
        // null and the callers' ASSERT_NE catches that.
        QMetaObject::invokeMethod(window.get(), "slot_CreateHistoryPlot");
        return qobject_cast<KDSHistoryPlotDialog*>(window->GetModelessDialog("KDSHistoryPlotDialog"));
    }
    // The document's item codes changed so that "time" is a global item
    // and "concrete stress-strain" an integration-point item; the codes
    // stay changed for this test's document only.
    void MakeGlobalAndIntegrationPointItems() {
        KDSProject* project = KDSGetCurrentProject();
        // Row i of the item table starts at i * m_plotItemWidth. Only the first entry of rows 0
        // and 6 changes, and the trees then show time with kind 3 and concrete stress-strain with
        // kind 7; call this before Open, because a dialog that already exists keeps its trees.
        project->m_plotItems[0 * project->m_plotItemWidth] = 13;
        project->m_plotItems[6 * project->m_plotItemWidth] = 77;
    }
    KDSTreeWidgetItem* Find(QTreeWidget* tree, const char* name) {
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : dynamic_cast<KDSTreeWidgetItem*>(found.first());
    }
    void Select(QTreeWidget* tree, const char* name) {
        // value(0) gives null when nothing matches, so a wrong name fails the ASSERT and the name
        // is printed.
        QTreeWidgetItem* item = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_NE(item, nullptr) << name;
        tree->setCurrentItem(item);
    }
    // Types the ID and ends the editing as the line edit does.
    void Type(QLineEdit* edit, const char* text) {
        edit->setText(text);
        // A real line edit only emits editingFinished when its validator accepts the text; the
        // signal is emitted in that case only, so rejected text reaches the dialog as it would
        // from the keyboard.
        if (edit->hasAcceptableInput()) QMetaObject::invokeMethod(edit, "editingFinished");
    }
    std::vector<std::string> LogLines() { return plottest::CommandLogLines(logFile); }
    int DockCount(const char* objectName) {
        return window->findChildren<QDockWidget*>(QString::fromLatin1(objectName)).size();
    }
    // A pick straight down through the middle of the model (the slab).
    bool PickModel(bool hit) {
        KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
        VTBoundingBox box;
        // Gives false with no frame set or no bounding box, which the callers' ASSERT reports.
        if (!frameSet || !KDSGetCurrentView()->GetBoundingBox(&box, true, false, false)) return false;
        const VTVector centre = box.GetCenter();
        VTPickRay ray;
        // For a miss, the ray is moved 1000 along x and y away from the model's centre.
        const float away = hit ? 0.0f : 1000.0f;
        // The ray starts 10 above the top of the bounding box, a little off the centre, and points
        // straight down along -z.
        ray.origin.Set(centre.x + 0.3f + away, centre.y + 0.2f + away, box.max.z + 10.0f);
        ray.direction.Set(0.0f, 0.0f, -1.0f);
        frameSet->PickMasterElement(ray, 0);
        // Tells the GUI services about the pick, which is how an active pick dialog receives it.
        KDSGUIServices::NotifyPick(KDSGetGUIServices());
        // True when the pick's outcome matches the one asked for, so ASSERT_TRUE(PickModel(false))
        // checks that nothing was hit.
        return frameSet->HasMasterElement() == hit;
    }

    std::string logFile = dir.File("commands.log");
};

TEST_F(HistoryPlotDialogTest, TreesHoldTheDocumentsItemsUnderHeadingsOfThePresentKinds) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Create History Plot");
    EXPECT_EQ(dialog->m_pPlotListX->headerItem()->text(0).toStdString(), "Available Plots");
    // The sample has node and element items only.
    EXPECT_EQ(TopLevelTexts(dialog->m_pPlotListX), (std::vector<std::string>{"Element", "Node"}));
    // Read as heading/name:plotId:kind:dofs, element items have kind 2 and node items kind 1; only
    // node displacement has DOFs.
    EXPECT_EQ(Rows(dialog->m_pPlotListX),
              (std::vector<std::string>{"Element/axial force:5:2:0", "Node/time:1:1:0", "Node/global load:2:1:0",
                                        "Node/global displacement:3:1:0", "Node/node displacement:4:1:6"}));
    // Both axes offer the same items.
    EXPECT_EQ(Rows(dialog->m_pPlotListY), Rows(dialog->m_pPlotListX));
    const KDSTreeWidgetItem* heading = dynamic_cast<KDSTreeWidgetItem*>(dialog->m_pPlotListX->topLevelItem(0));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->IsHeading());
    // Headings carry -1 as both plot ID and kind.
    EXPECT_EQ(heading->GetPlotID(), -1);
    EXPECT_EQ(heading->GetKind(), -1);

    // With every kind the headings come in the order global, element, node,
    // integration-point results; the dialog made anew shows them.
    MakeGlobalAndIntegrationPointItems();
    // The old dialog is deleted so that Open builds new trees from the changed codes.
    window->DeleteModelDialogs();
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TopLevelTexts(dialog->m_pPlotListX),
              (std::vector<std::string>{"Global", "Element", "Node", "IP-Results"}));
    EXPECT_EQ(Rows(dialog->m_pPlotListY),
              (std::vector<std::string>{"Global/time:1:3:0", "Element/axial force:5:2:0", "Node/global load:2:1:0",
                                        "Node/global displacement:3:1:0", "Node/node displacement:4:1:6",
                                        "IP-Results/concrete stress-strain:7:7:0"}));
    EXPECT_EQ(Rows(dialog->m_pPlotListY), Rows(dialog->m_pPlotListX));

    // A document without plot items: empty trees.
    KDSProject* project = KDSGetCurrentProject();
    // The item count is zeroed only while the dialog is built and restored at once, so the rest of
    // the test and teardown see the whole document.
    const int count = project->m_plotItemCount;
    project->m_plotItemCount = 0;
    window->DeleteModelDialogs();
    dialog = Open();
    project->m_plotItemCount = count;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_pPlotListX->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->m_pPlotListY->topLevelItemCount(), 0);
}

TEST_F(HistoryPlotDialogTest, EachKindSetsUpTheAxisInputs) {
    MakeGlobalAndIntegrationPointItems();
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // At start the six inputs are off and the pick buttons on.
    EXPECT_FALSE(dialog->m_pEditIDX->isEnabled());
    EXPECT_FALSE(dialog->m_pCmbDOFY->isEnabled());
    EXPECT_TRUE(dialog->m_pBtnPickX->isEnabled());
    EXPECT_EQ(dialog->m_pTxtIDX->text().toStdString(), "Element ID");

    // One row per item: the ID label, whether the ID and End inputs are on, the End and DOF
    // labels, the DOF entries and whether the DOF combo is on.
    const struct {
        const char* item;
        const char* idLabel;
        bool idEnabled;
        bool endEnabled;
        const char* endLabel;
        const char* dofLabel;
        std::vector<std::string> dofs;
        bool dofEnabled;
    } cases[] = {
        {"time", "Global", false, false, "End", "DOF", {}, false},
        {"node displacement", "Node ID:", true, false, "End", "DOF", {"1", "2", "3", "4", "5", "6"}, true},
        {"global load", "Node ID:", true, false, "End", "DOF", {}, false},
        {"axial force", "Element ID:", true, true, "End", "DOF", {}, false},
        {"concrete stress-strain", "Element ID:", true, true, "Sec", "Pnt", {}, true},
    };
    // The same table runs for X and then Y, since each axis has its own set of widgets.
    for (int axis = 0; axis < 2; ++axis) {
        QTreeWidget* tree = axis == 0 ? dialog->m_pPlotListX : dialog->m_pPlotListY;
        QLineEdit* edit = axis == 0 ? dialog->m_pEditIDX : dialog->m_pEditIDY;
        QComboBox* end = axis == 0 ? dialog->m_pCmbEndX : dialog->m_pCmbEndY;
        QComboBox* dof = axis == 0 ? dialog->m_pCmbDOFX : dialog->m_pCmbDOFY;
        QLabel* idLabel = axis == 0 ? dialog->m_pTxtIDX : dialog->m_pTxtIDY;
        QLabel* endLabel = axis == 0 ? dialog->m_pTxtEndX : dialog->m_pTxtEndY;
        QLabel* dofLabel = axis == 0 ? dialog->m_pTxtDOFX : dialog->m_pTxtDOFY;
        for (const auto& c : cases) {
            // Setting "12" before each selection shows that every selection in this sequence
            // empties the ID field.
            edit->setText("12");
            Select(tree, c.item);
            EXPECT_EQ(idLabel->text().toStdString(), c.idLabel) << c.item;
            EXPECT_EQ(edit->isEnabled(), c.idEnabled) << c.item;
            EXPECT_EQ(idLabel->isEnabled(), c.idEnabled) << c.item;
            EXPECT_TRUE(edit->text().isEmpty()) << c.item;
            EXPECT_EQ(end->isEnabled(), c.endEnabled) << c.item;
            EXPECT_EQ(endLabel->isEnabled(), c.endEnabled) << c.item;
            EXPECT_EQ(end->count(), 0) << c.item;
            EXPECT_EQ(endLabel->text().toStdString(), c.endLabel) << c.item;
            EXPECT_EQ(dofLabel->text().toStdString(), c.dofLabel) << c.item;
            EXPECT_EQ(ComboTexts(dof), c.dofs) << c.item;
            EXPECT_EQ(dof->isEnabled(), c.dofEnabled) << c.item;
            // A combo that gets DOF entries starts on the first of them.
            if (!c.dofs.empty()) {
                EXPECT_EQ(dof->currentIndex(), 0) << c.item;
            }
        }
    }
}

TEST_F(HistoryPlotDialogTest, AHeadingEmptiesOnlyTheDofComboAndAsksWhatToPlot) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Select(dialog->m_pPlotListY, "time");
    Type(dialog->m_pEditIDY, "1");
    Select(dialog->m_pPlotListX, "axial force");
    Type(dialog->m_pEditIDX, "201");
    // Element 201 lists two ends; the second one is then made current.
    ASSERT_EQ(ComboTexts(dialog->m_pCmbEndX), (std::vector<std::string>{"1", "2"}));
    dialog->m_pCmbEndX->setCurrentIndex(1);
    Select(dialog->m_pPlotListX, "node displacement");
    Type(dialog->m_pEditIDX, "1");
    // Node items leave End empty, so the entry added by hand shows what a heading does to the End
    // combo.
    dialog->m_pCmbEndX->addItem("2");

    Select(dialog->m_pPlotListX, "Node");
    EXPECT_EQ(dialog->m_pEditIDX->text().toStdString(), "1");
    EXPECT_EQ(ComboTexts(dialog->m_pCmbEndX), std::vector<std::string>{"2"});
    EXPECT_FALSE(dialog->m_pCmbEndX->isEnabled());
    EXPECT_TRUE(dialog->m_pEditIDX->isEnabled());
    EXPECT_EQ(dialog->m_pCmbDOFX->count(), 0);
    EXPECT_EQ(dialog->m_pTxtEndX->text().toStdString(), "End");
    EXPECT_EQ(dialog->m_pTxtDOFX->text().toStdString(), "DOF");

    QString message;
    // ValidateInput gives false and fills message with the reason.
    EXPECT_FALSE(dialog->ValidateInput(message));
    EXPECT_EQ(message.toStdString(), "Please specify what to plot along the X-axis.");
    // Update and New Plot both show the same box and open no dock.
    for (QPushButton* button : {dialog->m_pBtnApply, dialog->m_pBtnCreate}) {
        // Cleared before each button, so each click is checked on its own.
        dialogs.boxes.clear();
        const int docks = DockCount("dockSomeHistoryPlot");
        button->click();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title.toStdString(), "Insufficient parameters for plotting");
        EXPECT_EQ(dialogs.boxes[0].text.toStdString(), "Please specify what to plot along the X-axis.");
        EXPECT_EQ(dialogs.boxes[0].buttons, QStringList("OK"));
        EXPECT_EQ(DockCount("dockSomeHistoryPlot"), docks);
    }
    // Nothing reached the command log.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(HistoryPlotDialogTest, ValidationNamesWhatEachAxisLacks) {
    MakeGlobalAndIntegrationPointItems();
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QString message;
    EXPECT_FALSE(dialog->ValidateInput(message));
    // With both axes lacking, both lines are given, X first, joined by a newline.
    EXPECT_EQ(message.toStdString(),
              "Please specify what to plot along the X-axis.\nPlease specify what to plot along the Y-axis.");
    Select(dialog->m_pPlotListX, "global load");
    Select(dialog->m_pPlotListY, "axial force");
    EXPECT_FALSE(dialog->ValidateInput(message));
    // With an item chosen but no ID, the message asks for a node or an element according to the
    // item's kind.
    EXPECT_EQ(message.toStdString(),
              "Please select a node for X-axis values.\nPlease select an element for Y-axis values.");
    // Integration-point results of an element without sections: Sec stays
    // empty and off.
    Select(dialog->m_pPlotListY, "concrete stress-strain");
    // For element 101, Pnt lists four points while Sec stays empty and off, which still fails
    // validation.
    Type(dialog->m_pEditIDY, "101");
    EXPECT_FALSE(dialog->m_pCmbEndY->isEnabled());
    EXPECT_EQ(dialog->m_pCmbEndY->count(), 0);
    EXPECT_EQ(ComboTexts(dialog->m_pCmbDOFY), (std::vector<std::string>{"1", "2", "3", "4"}));
    Type(dialog->m_pEditIDX, "1");
    EXPECT_FALSE(dialog->ValidateInput(message));
    EXPECT_EQ(message.toStdString(),
              "Please pick an element and select point and section for Y-axis values.\nNote that if 'Sec' and "
              "'Pnt' are disabled then IP-results don't exist for the selected element.");
    // The global time item needs no ID, so validation passes and leaves message empty.
    Select(dialog->m_pPlotListY, "time");
    EXPECT_TRUE(dialog->ValidateInput(message));
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(HistoryPlotDialogTest, ItemsOfOneKindKeepTheTypedIdUntilTheOtherAxisIsSetUp) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Select(dialog->m_pPlotListX, "time");
    Type(dialog->m_pEditIDX, "1");
    // time and global load share the kind and the DOF count, so the typed ID stays.
    Select(dialog->m_pPlotListX, "global load");
    EXPECT_EQ(dialog->m_pEditIDX->text().toStdString(), "1");
    // Another DOF count is another set-up.
    Select(dialog->m_pPlotListX, "node displacement");
    EXPECT_TRUE(dialog->m_pEditIDX->text().isEmpty());
    Type(dialog->m_pEditIDX, "1");
    dialog->m_pCmbDOFX->setCurrentIndex(2);
    // Choosing on Y alone leaves X's ID, and reselecting node displacement keeps "1".
    Select(dialog->m_pPlotListY, "time");
    Select(dialog->m_pPlotListX, "node displacement");
    EXPECT_EQ(dialog->m_pEditIDX->text().toStdString(), "1");
    Select(dialog->m_pPlotListX, "time");
    Select(dialog->m_pPlotListY, "global load");
    // Here Y was set up between choosing time and typing on X; moving X to global displacement,
    // which matches time's kind and DOF count, now empties the ID.
    Type(dialog->m_pEditIDX, "1");
    Select(dialog->m_pPlotListX, "global displacement");
    EXPECT_TRUE(dialog->m_pEditIDX->text().isEmpty());
}

TEST_F(HistoryPlotDialogTest, TypedIdsAreCheckedAgainstTheDocument) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Select(dialog->m_pPlotListX, "node displacement");
    // There is no node 99 in the document, so the typed text is cleared.
    Type(dialog->m_pEditIDX, "99");
    EXPECT_TRUE(dialog->m_pEditIDX->text().isEmpty());
    Type(dialog->m_pEditIDX, "1");
    EXPECT_EQ(dialog->m_pEditIDX->text().toStdString(), "1");

    Select(dialog->m_pPlotListY, "axial force");
    // An unknown element clears the text and leaves End empty.
    Type(dialog->m_pEditIDY, "999");
    EXPECT_TRUE(dialog->m_pEditIDY->text().isEmpty());
    EXPECT_EQ(dialog->m_pCmbEndY->count(), 0);
    // A known element lists its ends; none was current, so none is.
    Type(dialog->m_pEditIDY, "201");
    EXPECT_EQ(ComboTexts(dialog->m_pCmbEndY), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(dialog->m_pCmbEndY->isEnabled());
    EXPECT_EQ(dialog->m_pCmbEndY->currentIndex(), -1);
    dialog->m_pBtnApply->click();
    // The command gets end 0.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"plot history node displacement,1,-1,1,axial force,201,0,-1"});
    // A second accepted ID keeps the chosen end.
    dialog->m_pCmbEndY->setCurrentIndex(1);
    Type(dialog->m_pEditIDY, "201");
    EXPECT_EQ(dialog->m_pCmbEndY->currentIndex(), 1);
    dialog->m_pBtnApply->click();
    EXPECT_EQ(LogLines().back(), "plot history node displacement,1,-1,1,axial force,201,2,-1") << AllPrinted();
}

TEST_F(HistoryPlotDialogTest, ThePlotCommandGetsTheEightNumbersInOrder) {
    MakeGlobalAndIntegrationPointItems();
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The master plot is made current so that Apply refills it and its stored items can be read.
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    Manager()->SetCurrentPlot(master);
    const struct {
        const char* x;
        const char* xId;
        int xDof;
        const char* y;
        const char* yId;
        int yDof;
        const char* logged;
        // The same eight numbers as the command, with each item name replaced by its plot ID: time
        // 1, global displacement 3, node displacement 4.
        std::vector<int> items;
    } cases[] = {
        {"time", nullptr, -1, "global displacement", "1", -1, "plot history time,-1,-1,-1,global displacement,1,-1,-1",
         {1, -1, -1, -1, 3, 1, -1, -1}},
        {"time", nullptr, -1, "node displacement", "2", 2, "plot history time,-1,-1,-1,node displacement,2,-1,3",
         {1, -1, -1, -1, 4, 2, -1, 3}},
    };
    for (const auto& c : cases) {
        Select(dialog->m_pPlotListX, c.x);
        // time is a global item here, so no ID is typed; a DOF of -1 leaves the combo as it is.
        if (c.xId) Type(dialog->m_pEditIDX, c.xId);
        if (c.xDof >= 0) dialog->m_pCmbDOFX->setCurrentIndex(c.xDof);
        Select(dialog->m_pPlotListY, c.y);
        if (c.yId) Type(dialog->m_pEditIDY, c.yId);
        // DOF index 2 appears as 3 in both the command and the stored items.
        if (c.yDof >= 0) dialog->m_pCmbDOFY->setCurrentIndex(c.yDof);
        dialog->m_pBtnApply->click();
        ASSERT_FALSE(LogLines().empty()) << AllPrinted();
        EXPECT_EQ(LogLines().back(), c.logged);
        const int* items = master->GetPlotItems();
        EXPECT_EQ(std::vector<int>(items, items + 8), c.items) << c.logged;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(HistoryPlotDialogTest, NewPlotOpensADockAndUpdateRefillsTheCurrentPlot) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Select(dialog->m_pPlotListX, "time");
    Type(dialog->m_pEditIDX, "1");
    Select(dialog->m_pPlotListY, "node displacement");
    Type(dialog->m_pEditIDY, "1");
    dialog->m_pCmbDOFY->setCurrentIndex(2);
    ASSERT_EQ(DockCount("dockSomeHistoryPlot"), 0);
    // New Plot opens a dock with a new plot, which becomes current and is not the master.
    dialog->m_pBtnCreate->click();
    ASSERT_EQ(DockCount("dockSomeHistoryPlot"), 1);
    KDSHistoryPlot* plot = Manager()->GetCurrentHistoryPlot();
    ASSERT_NE(plot, Manager()->GetMasterHistoryPlot());
    ASSERT_EQ(plot->GetPlotWidget()->GetCurves().GetNumItems(), 1);
    // The single curve has 10 points for this file.
    EXPECT_EQ(plot->GetPlotWidget()->GetCurves().GetAt(0)->GetNumPoints(), 10);
    // The Y title joins item name, node ID and DOF number: index 2 gives DOF 3.
    EXPECT_EQ(plot->GetYAxisTitle().GetStr(), std::string("node displacement node 1 DOF 3"));

    // Update refills that plot with the new choice.
    dialog->m_pCmbDOFY->setCurrentIndex(0);
    // Apply refills the current plot in place and opens no dock.
    dialog->m_pBtnApply->click();
    EXPECT_EQ(DockCount("dockSomeHistoryPlot"), 1);
    EXPECT_EQ(Manager()->GetCurrentHistoryPlot(), plot);
    EXPECT_EQ(plot->GetYAxisTitle().GetStr(), std::string("node displacement node 1 DOF 1"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"plot history time,1,-1,-1,node displacement,1,-1,3",
                                                    "plot history time,1,-1,-1,node displacement,1,-1,1"}));
}

TEST_F(HistoryPlotDialogTest, UpdateWithoutAnyHistoryPlotReportsThatNoneIsActive) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Deleting the master's dock removes the only history plot, so none is current.
    delete Manager()->GetMasterHistoryPlotDock();
    ASSERT_EQ(Manager()->GetCurrentHistoryPlot(), nullptr);
    Select(dialog->m_pPlotListX, "time");
    Type(dialog->m_pEditIDX, "1");
    Select(dialog->m_pPlotListY, "global load");
    Type(dialog->m_pEditIDY, "1");
    // Cleared so that Printed("error") sees only what Apply prints.
    output.lines.clear();
    dialog->m_pBtnApply->click();
    // The failure is printed as an error, not shown in a message box.
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"plot history: No active history plot present"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(HistoryPlotDialogTest, PlotsFollowTheOneShownStateAndStayWithSeveral) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    KDSHistoryPlot* master = Manager()->GetMasterHistoryPlot();
    // Putting the results at step 4 places the master's marker there; its position is kept for
    // comparison.
    ASSERT_EQ(Run("results step 4"), 256);
    const QPointF atStep4 = master->GetStepMarker()->value();
    Select(dialog->m_pPlotListX, "time");
    Type(dialog->m_pEditIDX, "1");
    Select(dialog->m_pPlotListY, "global displacement");
    Type(dialog->m_pEditIDY, "1");

    // Several states shown (an animation): every marker stays.
    VTIntArray states;
    // Three states are shown at once, so creating a plot leaves the master's marker at step 4.
    for (int step : {2, 6, 8}) states.Add(step);
    ASSERT_TRUE(KDSGetCurrentFrameSet()->GetFrameGenerator()->SetStateIDs(states));
    dialog->m_pBtnCreate->click();
    EXPECT_EQ(master->GetStepMarker()->value(), atStep4);
    KDSHistoryPlot* plot = Manager()->GetCurrentHistoryPlot();
    ASSERT_NE(plot, master);

    // One state shown: the plots' markers go to it.
    ASSERT_TRUE(KDSGetCurrentFrameSet()->GetFrameGenerator()->SetStateID(7));
    dialog->m_pBtnApply->click();
    const KDSCurveData* curve = master->GetPlotWidget()->GetCurves().GetAt(0);
    ASSERT_NE(curve, nullptr);
    // The marker's curve point index is the step minus the project's first step.
    const int index = 7 - KDSGetCurrentProject()->GetFirstStep();
    EXPECT_EQ(master->GetStepMarker()->value(), QPointF(curve->GetX()[index], curve->GetY()[index]));
}

TEST_F(HistoryPlotDialogTest, PickButtonsExcludeEachOtherAndPicksFillThePickingAxis) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    KDSGUIServices* services = KDSGetGUIServices();
    Select(dialog->m_pPlotListX, "node displacement");
    Select(dialog->m_pPlotListY, "axial force");
    // No pick button is on yet, so no dialog is waiting for picks.
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(services));

    dialog->m_pBtnPickX->click();
    EXPECT_TRUE(dialog->IsPickX());
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(services));
    // Turning on Y's pick turns X's off, so at most one axis waits for a pick.
    dialog->m_pBtnPickY->click();
    EXPECT_TRUE(dialog->IsPickY());
    EXPECT_FALSE(dialog->IsPickX());
    EXPECT_FALSE(dialog->m_pBtnPickX->isChecked());
    EXPECT_TRUE(dialog->m_pBtnPickY->isChecked());
    // A hidden dialog takes no picks.
    dialog->hide();
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(services));
    dialog->show();
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(services));

    // A pick that hits nothing keeps the pick mode.
    ASSERT_TRUE(PickModel(false));
    EXPECT_TRUE(dialog->IsPickY());
    EXPECT_TRUE(dialog->m_pEditIDY->text().isEmpty());

    // A pick on an element: its ID, its ends with the picked one current,
    // and the pick mode ends.
    ASSERT_TRUE(PickModel(true));
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    EXPECT_EQ(dialog->m_pEditIDY->text().toInt(), frameSet->GetMasterElementId());
    // More than one end is required so that the checks on the End combo below mean something.
    ASSERT_GT(frameSet->GetPickedEndCount(), 1);
    EXPECT_EQ(dialog->m_pCmbEndY->count(), frameSet->GetPickedEndCount());
    EXPECT_TRUE(dialog->m_pCmbEndY->isEnabled());
    // Ends are numbered from 1, so the current index is the picked end minus one.
    EXPECT_EQ(dialog->m_pCmbEndY->currentIndex(), frameSet->GetPickedElementEnd() - 1);
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPickY->isChecked());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(services));
    // A pick for Y leaves X's ID untouched.
    EXPECT_TRUE(dialog->m_pEditIDX->text().isEmpty());

    // A node item takes the picked node; clicking the button again ends.
    dialog->m_pBtnPickX->click();
    // A second click on the same button ends the pick mode; a third starts it again.
    dialog->m_pBtnPickX->click();
    EXPECT_FALSE(dialog->IsPickActive());
    dialog->m_pBtnPickX->click();
    ASSERT_TRUE(PickModel(true));
    // node displacement is a node item, so the pick fills in the picked node's ID.
    EXPECT_EQ(dialog->m_pEditIDX->text().toInt(), frameSet->GetMasterNodeId());

    // Closing the dialog ends the pick mode; its inputs stay.
    dialog->m_pBtnPickX->click();
    ASSERT_TRUE(dialog->IsPickX());
    // Closing hides the dialog and keeps the same instance, so reopening finds it with its inputs.
    dialog->m_pBtnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsPickActive());
    EXPECT_FALSE(dialog->m_pBtnPickX->isChecked());
    EXPECT_FALSE(dialog->m_pEditIDX->text().isEmpty());
    EXPECT_EQ(window->GetModelessDialog("KDSHistoryPlotDialog"), dialog);
}

TEST_F(HistoryPlotDialogTest, PicksForIntegrationPointResultsFillSectionAndPoint) {
    MakeGlobalAndIntegrationPointItems();
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Select(dialog->m_pPlotListX, "concrete stress-strain");
    dialog->m_pBtnPickX->click();
    ASSERT_TRUE(PickModel(true));
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    EXPECT_EQ(dialog->m_pEditIDX->text().toInt(), frameSet->GetMasterElementId());
    // The picked section and point counts are compared with std::max(count, 0), so a count below
    // zero must leave the combo empty.
    EXPECT_EQ(dialog->m_pCmbEndX->count(), std::max(frameSet->GetPickedSectionCount(), 0));
    EXPECT_EQ(dialog->m_pCmbDOFX->count(), std::max(frameSet->GetPickedPointCount(), 0));
    // Each combo is on exactly when the pick gave it at least one entry.
    EXPECT_EQ(dialog->m_pCmbDOFX->isEnabled(), frameSet->GetPickedPointCount() > 0);
    EXPECT_EQ(dialog->m_pCmbEndX->isEnabled(), frameSet->GetPickedSectionCount() > 0);
    EXPECT_FALSE(dialog->IsPickActive());
}

TEST_F(HistoryPlotDialogTest, ThePositionIsRestoredAndSaved) {
    KDSHistoryPlotDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // 200,200 is where the dialog opens when the settings hold no saved position.
    EXPECT_EQ(dialog->pos(), QPoint(200, 200));
    dialog->move(240, 260);
    // Deleting the dialogs writes the position under the historyplotdialog keys, and Open reads it
    // back.
    window->DeleteModelDialogs();
    const std::string settings = SettingsFileText();
    EXPECT_NE(settings.find("historyplotdialog_posx=240"), std::string::npos) << settings;
    EXPECT_NE(settings.find("historyplotdialog_posy=260"), std::string::npos) << settings;
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pos(), QPoint(240, 260));
}

}  // namespace historyplotdialogtest
