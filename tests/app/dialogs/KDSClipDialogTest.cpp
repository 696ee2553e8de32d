// "Clip": the pending side it sets for the view, the clips a drag makes
// while it is open, element removal with undo, the complement, reset, and
// the buttons following typed clip commands.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "KDSClipDialog.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSSettings.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "VTOFrameGenerator.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace clipdialogtest {

struct ClipApp : WindowApp {
    KDSClipDialog* Open() {
        Invoke("slot_ClipDialog");
        return window->GetClipDialog();
    }
    template <class T>
    static T* Child(KDSClipDialog* dialog, const char* name) {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    static QPushButton* Button(KDSClipDialog* dialog, const char* name) { return Child<QPushButton>(dialog, name); }
    int SetMode() { return KDSGetCurrentFrameSet()->GetFrameGenerator()->GetSetMode(); }
    // The elements shown, one '1' or '0' per element.
    std::string Flags() {
        const VTIntArray& visible = KDSGetCurrentFrameSet()->GetElementVisibility();
        std::string flags;
        for (int i = 0; i < visible.GetNumItems(); ++i) flags += visible[i] ? '1' : '0';
        return flags;
    }
    // The last line of the command window (regenerating the model reports
    // its time before).
    std::string LastMessage() const { return lines.messages.empty() ? std::string() : lines.messages.back(); }
    void Clear() {
        lines.messages.clear();
        lines.errors.clear();
    }
};

}  // namespace clipdialogtest

using clipdialogtest::ClipApp;

TEST_F(ShellTest, ClipDialogFirstOpeningMakesTheLeftSidePendingAndClipsEveryDrag) {
    vorntest::OffscreenGL gl(400, 300);
    if (!gl.IsValid()) GTEST_SKIP() << "no off-screen OpenGL";
    ClipApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSView* view = app.view;
    view->SetRenderContext(&gl.Context());
    ASSERT_TRUE(gl.MakeCurrent());
    view->SetViewport(0, 0, 400, 300);
    view->ResetView(false);
    view->SetupProjection(view->GetDrawContext(), true);
    view->SetupModelView(view->GetDrawContext());

    KDSClipDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Clip");
    EXPECT_TRUE(ClipApp::Child<QRadioButton>(dialog, "m_pRBClipLeft")->isChecked());
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_LEFT);
    EXPECT_TRUE(app.Services()->GetKeepClipSide());
    // Nothing clipped: no complement and nothing to undo.
    EXPECT_FALSE(ClipApp::Button(dialog, "m_pBtnShowC")->isEnabled());
    EXPECT_FALSE(ClipApp::Button(dialog, "m_pBtnUndo")->isEnabled());

    // Two drags, as the view hands them on, clip twice with the left side.
    const int p1[2] = {150, 0}, q1[2] = {150, 299};
    app.Clear();
    EXPECT_TRUE(app.Services()->ApplyClipSide(p1, q1));
    EXPECT_EQ(app.LastMessage(), "Performed clipping.");
    const std::string once = app.Flags();
    EXPECT_NE(once, std::string(once.size(), '1'));
    EXPECT_NE(once, std::string(once.size(), '0'));
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_LEFT);
    EXPECT_TRUE(ClipApp::Button(dialog, "m_pBtnShowC")->isEnabled());
    const int p2[2] = {250, 0}, q2[2] = {250, 299};
    app.Clear();
    EXPECT_TRUE(app.Services()->ApplyClipSide(p2, q2));
    EXPECT_EQ(app.LastMessage(), "Performed clipping.");
    EXPECT_NE(app.Flags(), once);
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_LEFT);
    view->DetachRenderContext();
}

TEST_F(ShellTest, ClipDialogRemovesUndoesComplementsAndResets) {
    ClipApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSProject* project = KDSGetCurrentProject();
    KDSClipDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QPushButton* undo = ClipApp::Button(dialog, "m_pBtnUndo");
    QPushButton* complement = ClipApp::Button(dialog, "m_pBtnShowC");
    QPushButton* reset = ClipApp::Button(dialog, "m_pBtnShowEntire");
    QGroupBox* direction = ClipApp::Child<QGroupBox>(dialog, "m_pGrpDirection");
    EXPECT_FALSE(complement->isEnabled());

    // "Pick and remove element": a Ctrl-click in the view forwards the ID.
    ClipApp::Child<QRadioButton>(dialog, "m_pRBPick")->click();
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_REMOVE_ELEMENT);
    app.Clear();
    app.Services()->ForwardToClipModule(101);
    EXPECT_EQ(app.LastMessage(), "Removed element with ID 101.");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(app.Flags()[project->GetElementIndex(101)], '0');
    // A second removal replaces the undo target: undo brings back 109 only.
    app.Services()->ForwardToClipModule(109);
    undo->click();
    EXPECT_EQ(app.Flags()[project->GetElementIndex(109)], '1');
    EXPECT_EQ(app.Flags()[project->GetElementIndex(101)], '0');
    EXPECT_FALSE(undo->isEnabled());
    // The button is disabled now; its slot still answers.
    app.Clear();
    dialog->SlotUndo();
    EXPECT_EQ(app.lines.errors, std::vector<std::string>{"clip undo elementremove: Nothing to undo."});

    // The complement, and back.
    EXPECT_EQ(complement->text(), "Complement");
    EXPECT_TRUE(complement->isEnabled());
    complement->click();
    EXPECT_EQ(app.SetMode(), 2);
    EXPECT_EQ(complement->text(), "Clipped");
    EXPECT_FALSE(direction->isEnabled());
    complement->click();
    EXPECT_EQ(app.SetMode(), 1);
    EXPECT_EQ(complement->text(), "Complement");
    EXPECT_TRUE(direction->isEnabled());

    // Reset from the complement: everything shown, the button's text back.
    app.Services()->ForwardToClipModule(101);
    complement->click();
    ASSERT_EQ(complement->text(), "Clipped");
    app.Clear();
    reset->click();
    EXPECT_EQ(app.LastMessage(), "Clipping was reset.");
    EXPECT_EQ(app.SetMode(), 0);
    EXPECT_FALSE(complement->isEnabled());
    EXPECT_EQ(complement->text(), "Complement");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(direction->isEnabled());
    EXPECT_EQ(app.Flags(), std::string(project->GetElementCount(), '1'));
}

TEST_F(ShellTest, ClipDialogFollowsATypedResetExceptForTheComplementText) {
    ClipApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSClipDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QPushButton* undo = ClipApp::Button(dialog, "m_pBtnUndo");
    QPushButton* complement = ClipApp::Button(dialog, "m_pBtnShowC");
    ASSERT_EQ(app.Handler()->ExecuteCommand("clip remove 101"), 256);
    EXPECT_TRUE(undo->isEnabled());
    ASSERT_EQ(app.Handler()->ExecuteCommand("clip showcomplement"), 256);
    EXPECT_EQ(complement->text(), "Clipped");
    EXPECT_FALSE(dialog->findChild<QGroupBox*>("m_pGrpDirection")->isEnabled());

    ASSERT_EQ(app.Handler()->ExecuteCommand("clip reset"), 256);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(complement->isEnabled());
    EXPECT_TRUE(dialog->findChild<QGroupBox*>("m_pGrpDirection")->isEnabled());
    // Only the dialog's own Reset button puts the text back.
    EXPECT_EQ(complement->text(), "Clipped");
}

TEST_F(ShellTest, ClipDialogClosingStopsClippingAndKeepsItsPlace) {
    ClipApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSClipDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    ClipApp::Child<QRadioButton>(dialog, "m_pRBClipTop")->click();
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_TOP);

    // Closing: nothing pending nor kept, so a left press in the view
    // navigates; the dialog is only hidden and keeps its choice.
    ClipApp::Button(dialog, "m_pBtnClose")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_NONE);
    EXPECT_FALSE(app.Services()->GetKeepClipSide());
    EXPECT_FALSE(app.Services()->HasPendingClipSide());
    // The next opening makes the chosen side pending again.
    EXPECT_EQ(app.Open(), dialog);
    EXPECT_TRUE(ClipApp::Child<QRadioButton>(dialog, "m_pRBClipTop")->isChecked());
    EXPECT_EQ(app.Services()->GetPendingClipSide(), KDSGUIServices::CLIP_TOP);
    EXPECT_TRUE(app.Services()->GetKeepClipSide());

    // Its position is kept under "clipdialog" when it goes with the model.
    dialog->move(140, 160);
    app.window->DeleteModelDialogs();
    EXPECT_EQ(app.window->GetClipDialog(), nullptr);
    {
        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetInt(settings, "widgetPositions/clipdialog_posx", -1), 140);
        EXPECT_EQ(KDSSettingsGetInt(settings, "widgetPositions/clipdialog_posy", -1), 160);
    }
    // A new one starts with "Clip Left" there.
    KDSClipDialog* next = app.Open();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(ClipApp::Child<QRadioButton>(next, "m_pRBClipLeft")->isChecked());
    EXPECT_EQ(next->pos(), QPoint(140, 160));
}
