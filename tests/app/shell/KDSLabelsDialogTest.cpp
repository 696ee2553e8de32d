// The labels dialog over the document's label groups.
#include <QListWidget>
#include <QPushButton>

#include "KDSLabel.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSLabelsDialog.h"
#include "KDSProject.h"
#include "ShellTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

// The dialog reads the current document's groups when it is constructed, so the project and its
// labels are in place before the second dialog is built.
TEST_F(ShellTest, LabelsDialogShowsAddsAndClearsGroups) {
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    {
        // Without a document: an empty list, and the slots do nothing.
        KDSLabelsDialog dialog;
        EXPECT_EQ(dialog.objectName(), QString("KDSLabelsDialog_base"));
        EXPECT_EQ(dialog.windowTitle(), QString("Labels"));
        // With no document the list is empty and Show is disabled; both slots are then called to
        // show they do nothing on an empty list.
        EXPECT_EQ(dialog.m_pGroupList->count(), 0);
        EXPECT_FALSE(dialog.m_pBtnShowLabels->isEnabled());
        dialog.SlotShowLabels();
        dialog.SlotClearLabels();
    }

    KDSProject* project = new KDSProject();
    // Added to the data manager's databases so the dialog can find it as the document.
    holder.App().GetAPIInstance()->GetDataManager()->m_apDatabases.Add(project);
    KDSLabelManager* labels = new KDSLabelManager();
    // Three groups, each holding one node label, listed in the order added, so row 1 is Loads.
    for (const char* heading : {"Supports", "Loads", "Notes"}) {
        KDSLabelGroup* group = new KDSLabelGroup();
        group->m_heading = heading;
        KDSLabel* label = new KDSLabel();
        label->m_kind = KDSLabel::KIND_NODE;
        label->m_id = 1;
        label->m_text = "text";
        group->AddLabel(label);
        labels->AddGroup(group);
    }
    project->SetLabelManager(labels);

    KDSLabelsDialog dialog;
    ASSERT_EQ(dialog.m_pGroupList->count(), 3);
    EXPECT_EQ(dialog.m_pGroupList->item(1)->text(), QString("Loads"));
    // With no row selected, both Show and Add are disabled.
    EXPECT_FALSE(dialog.m_pBtnShowLabels->isEnabled());
    EXPECT_FALSE(dialog.m_pBtnAddLabels->isEnabled());

    dialog.m_pGroupList->setCurrentRow(1);
    EXPECT_TRUE(dialog.m_pBtnShowLabels->isEnabled());
    EXPECT_TRUE(dialog.m_pBtnAddLabels->isEnabled());
    // Clear stays disabled while no group is visible.
    EXPECT_FALSE(dialog.m_pBtnClearLabels->isEnabled());

    dialog.m_pBtnShowLabels->click();
    EXPECT_TRUE(labels->GetGroup(1)->m_bVisible);
    EXPECT_EQ(labels->CountVisibleGroups(), 1);
    // Add is disabled once the selected group is already visible, and Clear becomes enabled.
    EXPECT_FALSE(dialog.m_pBtnAddLabels->isEnabled());
    EXPECT_TRUE(dialog.m_pBtnClearLabels->isEnabled());

    // Add shows one more; Show keeps only the selected one.
    dialog.m_pGroupList->setCurrentRow(2);
    dialog.m_pBtnAddLabels->click();
    EXPECT_EQ(labels->CountVisibleGroups(), 2);
    dialog.m_pGroupList->setCurrentRow(0);
    // Show hides the other groups: after Add left two groups visible, Show on row 0 leaves only
    // group 0.
    dialog.m_pBtnShowLabels->click();
    EXPECT_EQ(labels->CountVisibleGroups(), 1);
    EXPECT_TRUE(labels->GetGroup(0)->m_bVisible);

    dialog.m_pBtnClearLabels->click();
    EXPECT_EQ(labels->CountVisibleGroups(), 0);
    // Clear hides every group and then disables itself again.
    EXPECT_FALSE(dialog.m_pBtnClearLabels->isEnabled());
}
