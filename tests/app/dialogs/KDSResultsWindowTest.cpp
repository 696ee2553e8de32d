// The "Results" dock: the tree built from the document's result metadata,
// its check boxes and fringe icon, and the results commands it sends.
#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSMasterNodeVectorSettingsDialog.h"
#include "KDSProject.h"
#include "KDSResultsWindow.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace resultswindowtest {

// The tree in depth-first order, two blanks per level, "[ ]" or "[x]" after
// an item with a check box and " *" after one with an icon.
std::vector<std::string> TreeLines(QTreeWidget* tree) {
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        std::string line;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) line += "  ";
        line += (*it)->text(0).toStdString();
        const QVariant check = (*it)->data(0, Qt::CheckStateRole);
        if (check.isValid()) line += check.toInt() == Qt::Checked ? " [x]" : " [ ]";
        if (!(*it)->icon(0).isNull()) line += " *";
        lines.push_back(line);
    }
    return lines;
}

KDSResultTreeWidgetItem* Named(QTreeWidget* tree, const char* name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == QLatin1String(name)) return dynamic_cast<KDSResultTreeWidgetItem*>(*it);
    return nullptr;
}

VTDataResultInfo* NewInfo(int id, int parent, bool group, const char* name) {
    VTDataResultInfo* info = new VTDataResultInfo();
    info->m_iID = id;
    info->m_iParentID = parent;
    info->m_bGroup = group;
    info->m_sName = name;
    return info;
}

const char* const kFixture = VORN_DIALOG_FIXTURES "/vectors.raf";

struct ResultsApp : WindowApp {
    KDSResultsWindow* Results() { return window->GetResultsWindow(); }
    QTreeWidget* Tree() { return Results()->GetTree(); }
    KDSResultTreeWidgetItem* Item(const char* name) { return Named(Tree(), name); }
    VTResultIDArray DrawnVectors() {
        VTResultIDArray ids;
        KDSGetCurrentFrameSet()->GetFrameGenerator()->GetVectorResultIDs(ids);
        return ids;
    }
    int FringeResult() { return KDSGetCurrentFrameSet()->GetFrameGenerator()->GetFringeResultID().resultID; }
};

}  // namespace resultswindowtest

using namespace resultswindowtest;

TEST_F(ShellTest, ResultsWindowListsTheVectorHalfFirstDownToTheFourthLevel) {
    ResultsApp app;
    EXPECT_EQ(app.Tree()->headerItem()->text(0), "Results");
    EXPECT_EQ(app.Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(app.Results()->GetCurrentResultID(), -1);
    ASSERT_TRUE(app.OpenCopy(kFixture, "vectors.raf"));
    EXPECT_EQ(TreeLines(app.Tree()),
              std::vector<std::string>({"GLOBAL VECTOR", "  NODE", "    Velocity [ ]", "    Mass force [ ]", "GLOBAL",
                                        "  NODE", "    Temperature", "SHELL", "  VERIFY", "    Stress", "      Sxx",
                                        "      Syy"}));
    // Every item knows its half and whether it is a group.
    EXPECT_TRUE(app.Item("GLOBAL VECTOR")->IsGroup());
    EXPECT_TRUE(app.Item("Velocity")->IsVector());
    EXPECT_FALSE(app.Item("Velocity")->IsGroup());
    EXPECT_FALSE(app.Item("Temperature")->IsVector());
    EXPECT_EQ(app.Results()->FindItem(app.Item("Velocity")->GetResultID(), false), nullptr);

    // Entries added to the metadata: a vector group and a vector result
    // below a result get no box and a box; a fifth level is not shown; an
    // entry whose parent is only in the other half gets no place.
    VTDatabaseMetaData* meta = KDSGetCurrentProject()->GetMetaData();
    const int location = app.Item("Velocity")->GetResultID() / 1000000 * 1000000;
    const int velocity = app.Item("Velocity")->GetResultID();
    meta->m_apVectorInfo.Add(NewInfo(location + 900000, location, true, "Vector group"));
    meta->m_apVectorInfo.Add(NewInfo(velocity + 1, velocity, false, "Velocity part"));
    meta->m_apScalarInfo.Add(
        NewInfo(app.Item("Sxx")->GetResultID() + 500, app.Item("Sxx")->GetResultID(), false, "Too deep"));
    meta->m_apScalarInfo.Add(NewInfo(velocity + 2, velocity, false, "Stray"));
    app.Results()->Refresh();
    EXPECT_EQ(TreeLines(app.Tree()),
              std::vector<std::string>({"GLOBAL VECTOR", "  NODE", "    Velocity [ ]", "      Velocity part [ ]",
                                        "    Mass force [ ]", "    Vector group", "GLOBAL", "  NODE", "    Temperature",
                                        "SHELL", "  VERIFY", "    Stress", "      Sxx", "      Syy"}));
    EXPECT_FALSE(app.Item("Vector group")->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(app.Item("Temperature")->flags() & Qt::ItemIsDragEnabled);

    // Another file empties the tree and fills it anew: one without vector
    // results gives scalar results without boxes.
    ASSERT_TRUE(app.OpenCopy(VORN_DIALOG_FIXTURES "/scalars.raf", "scalars.raf"));
    EXPECT_EQ(TreeLines(app.Tree()), std::vector<std::string>({"GLOBAL", "  NODE", "    Temperature"}));
}

TEST_F(ShellTest, ResultsWindowSelectsFringesAndSwitchesVectorsThroughTheCommands) {
    ResultsApp app;
    ASSERT_TRUE(app.OpenCopy(kFixture, "vectors.raf"));
    QTreeWidget* tree = app.Tree();
    const int velocity = app.Item("Velocity")->GetResultID();
    const int mass = app.Item("Mass force")->GetResultID();

    // A group does nothing.
    app.lines.messages.clear();
    emit tree->itemActivated(app.Item("GLOBAL"), 0);
    emit tree->itemActivated(app.Item("Stress"), 0);
    EXPECT_TRUE(app.lines.messages.empty());
    EXPECT_LT(app.FringeResult(), 0);

    // A scalar result becomes the fringe result and takes the icon.
    emit tree->itemActivated(app.Item("Temperature"), 0);
    EXPECT_EQ(app.FringeResult(), app.Item("Temperature")->GetResultID());
    ASSERT_FALSE(app.lines.messages.empty());
    EXPECT_EQ(app.lines.messages.back(), "Current fringe result is GLOBAL NODE Temperature");
    EXPECT_FALSE(app.Item("Temperature")->icon(0).isNull());
    emit tree->itemActivated(app.Item("Sxx"), 0);
    EXPECT_EQ(app.FringeResult(), app.Item("Sxx")->GetResultID());
    EXPECT_TRUE(app.Item("Temperature")->icon(0).isNull());
    EXPECT_FALSE(app.Item("Sxx")->icon(0).isNull());
    // So does a typed command.
    ASSERT_EQ(app.Handler()->ExecuteCommand("results fringe GLOBAL, NODE, Temperature"), 256);
    EXPECT_FALSE(app.Item("Temperature")->icon(0).isNull());
    EXPECT_TRUE(app.Item("Sxx")->icon(0).isNull());

    // Ticking a vector draws it and its box ends ticked; unticking removes it.
    app.Item("Velocity")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(app.DrawnVectors().Find(VTResultID(velocity, -1)), 0);
    EXPECT_EQ(app.Item("Velocity")->checkState(0), Qt::Checked);
    app.Item("Mass force")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(app.DrawnVectors().GetNumItems(), 2);
    EXPECT_EQ(app.Item("Mass force")->checkState(0), Qt::Checked);
    app.Item("Velocity")->setCheckState(0, Qt::Unchecked);
    EXPECT_LT(app.DrawnVectors().Find(VTResultID(velocity, -1)), 0);
    EXPECT_EQ(app.Item("Velocity")->checkState(0), Qt::Unchecked);
    // Double-clicking toggles the same way.
    emit tree->itemActivated(app.Item("Velocity"), 0);
    EXPECT_GE(app.DrawnVectors().Find(VTResultID(velocity, -1)), 0);
    EXPECT_EQ(app.Item("Velocity")->checkState(0), Qt::Checked);
    // So does the vector command given elsewhere.
    ASSERT_EQ(app.Handler()->GetResultsModule()->SelectVector(mass, KDSCommandModule::ONOFF_OFF), 256);
    EXPECT_EQ(app.Item("Mass force")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(app.Item("Velocity")->checkState(0), Qt::Checked);

    // The current id is that of a drawn vector result only.
    tree->setCurrentItem(app.Item("Temperature"));
    EXPECT_EQ(app.Results()->GetCurrentResultID(), -1);
    tree->setCurrentItem(app.Item("GLOBAL VECTOR"));
    EXPECT_EQ(app.Results()->GetCurrentResultID(), -1);
    tree->setCurrentItem(app.Item("Mass force"));
    EXPECT_EQ(app.Results()->GetCurrentResultID(), -1);
    tree->setCurrentItem(app.Item("Velocity"));
    EXPECT_EQ(app.Results()->GetCurrentResultID(), velocity);
    tree->setCurrentItem(nullptr);
    EXPECT_EQ(app.Results()->GetCurrentResultID(), -1);
}
