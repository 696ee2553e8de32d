// The step range, displacement-scale and mode-shape dialogs: each fills
// itself from the document and applies through the results commands.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <string>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSModeshapeDialog.h"
#include "KDSProject.h"
#include "KDSScaleDisplacementDialog.h"
#include "KDSStepRangeDialog.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "VTOAnimationControl.h"
#include "VTOFrameGenerator.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace resultsettingtest {

// A fixture with twelve steps, which gives the 1-12 limits asserted below.
const std::string kTwelveSteps = std::string(VORN_DIALOG_FIXTURES) + "/twelve-steps.raf";

// Empties both lists so the checks after an Apply see only that Apply's output.
void ClearLines(WindowApp& app) {
    app.lines.errors.clear();
    app.lines.messages.clear();
}

}  // namespace resultsettingtest

using resultsettingtest::ClearLines;

TEST_F(ShellTest, StepRangeDialogShowsAndSetsTheRange) {
    WindowApp app;
    ASSERT_TRUE(app.OpenCopy(resultsettingtest::kTwelveSteps, "twelve.raf"));
    KDSProject* project = KDSGetCurrentProject();
    // A narrower range, so the dialog's initial values can be told apart from the full range.
    ASSERT_TRUE(project->SetStepRange(2, 5));

    // The main window's entry runs it modally.
    QString title;
    // The dialog is never really run. Only its group box title is captured, because that title is
    // built from the available steps.
    dialogs.onExec = [&](QDialog* dialog) {
        if (KDSStepRangeDialog* range = qobject_cast<KDSStepRangeDialog*>(dialog)) title = range->m_pBGStepRange->title();
        return 0;
    };
    app.Invoke("SlotStepRange");
    EXPECT_EQ(title, "Set step range (available 1-12)");

    // Built directly rather than executed, so its buttons can be clicked while it is alive.
    KDSStepRangeDialog dialog(app.window.get());
    EXPECT_EQ(dialog.windowTitle(), "Step Range");
    for (QSpinBox* box : {dialog.m_pSpinBoxFrom, dialog.m_pSpinBoxTo}) {
        EXPECT_EQ(box->minimum(), 1);
        EXPECT_EQ(box->maximum(), 12);
    }
    EXPECT_EQ(dialog.m_pSpinBoxFrom->value(), 2);
    EXPECT_EQ(dialog.m_pSpinBoxTo->value(), 5);
    dialog.m_pBtnFullRange->click();
    EXPECT_EQ(dialog.m_pSpinBoxFrom->value(), 1);
    EXPECT_EQ(dialog.m_pSpinBoxTo->value(), 12);
    // Full range changes only the spin boxes. The project keeps 2-5 until Apply.
    EXPECT_EQ(project->GetLastStep(), 5);  // nothing applied yet

    // Each value is within its own box's limits, so the reversed pair is accepted by the boxes.
    // The steprange command refuses it, and the project keeps 2-5.
    dialog.m_pSpinBoxFrom->setValue(8);
    dialog.m_pSpinBoxTo->setValue(3);
    ClearLines(app);
    dialog.m_pBtnApply->click();
    EXPECT_EQ(app.lines.errors,
              std::vector<std::string>({"results steprange: Invalid step range. Range must be within [1, 12]."}));
    EXPECT_EQ(project->GetFirstStep(), 2);
    EXPECT_EQ(project->GetLastStep(), 5);

    dialog.m_pSpinBoxFrom->setValue(3);
    dialog.m_pSpinBoxTo->setValue(8);
    ClearLines(app);
    dialog.m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_EQ(project->GetFirstStep(), 3);
    EXPECT_EQ(project->GetLastStep(), 8);
}

TEST_F(ShellTest, ScaleDisplacementDialogAppliesAndShowsTheFactor) {
    WindowApp app;
    // The slot shows the dialog without a modal loop, and the window keeps it.
    app.Invoke("slot_ScaleDisplacementBox");
    KDSScaleDisplacementDialog* dialog = app.window->GetScaleDisplacementDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Scale Displacements");
    // No frame set yet, so there is no factor to show.
    EXPECT_TRUE(dialog->m_pEditFactor->text().isEmpty());  // no frame set

    ASSERT_TRUE(app.OpenSample());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_NE(frameSet, nullptr);
    // Opening a document refreshes the visible dialog to the frame set's scale of 1.
    EXPECT_EQ(dialog->m_pEditFactor->text(), "1");

    // An empty field does nothing; bad factors are refused and kept out.
    dialog->m_pEditFactor->clear();
    // An empty field sends nothing: no error and no message.
    ClearLines(app);
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_TRUE(app.lines.messages.empty());
    // Non-numeric text is reported as factor 0, so "x" fails the same way as "0".
    const struct {
        const char* typed;
        const char* error;
    } refused[] = {{"0", "results scaledisplacements: Illegal displacement scaling factor 0"},
                   {"-2", "results scaledisplacements: Illegal displacement scaling factor -2"},
                   {"x", "results scaledisplacements: Illegal displacement scaling factor 0"}};
    for (const auto& r : refused) {
        dialog->m_pEditFactor->setText(QString::fromLatin1(r.typed));
        ClearLines(app);
        dialog->m_pBtnApply->click();
        EXPECT_EQ(app.lines.errors, std::vector<std::string>({r.error})) << r.typed;
        // The scale stays 1 after each refusal.
        EXPECT_FLOAT_EQ(frameSet->GetDisplacementScale(), 1.0f);
    }

    // Applied factors come back in the general format.
    const struct {
        // Shown text follows %g with six significant digits: 0.00001 shows as "1e-05" and 1234567
        // as "1.23457e+06".
        const char* typed;
        float factor;
        const char* shown;
    } accepted[] = {{"2.5", 2.5f, "2.5"}, {"0.00001", 1e-5f, "1e-05"}, {"1234567", 1234567.0f, "1.23457e+06"},
                    {"1", 1.0f, "1"}};
    for (const auto& a : accepted) {
        dialog->m_pEditFactor->setText(QString::fromLatin1(a.typed));
        dialog->m_pBtnApply->click();
        EXPECT_FLOAT_EQ(frameSet->GetDisplacementScale(), a.factor) << a.typed;
        EXPECT_EQ(dialog->m_pEditFactor->text(), a.shown) << a.typed;
    }
    // A typed command refreshes the visible dialog; an equal text is not
    // written again (the cursor of a typing user stays).
    ASSERT_EQ(app.Handler()->ExecuteCommand("results scaledisplacements 2.5"), 256);
    EXPECT_EQ(dialog->m_pEditFactor->text(), "2.5");
    // With the cursor moved, a refresh that finds the same text leaves the field untouched, so the
    // cursor stays at 1.
    dialog->m_pEditFactor->setCursorPosition(1);
    dialog->UpdateFromView();
    EXPECT_EQ(dialog->m_pEditFactor->cursorPosition(), 1);
}

TEST_F(ShellTest, ModeshapeDialogListsPeriodsAndAnimatesAMode) {
    WindowApp app;
    // Without a document the list is empty and Apply reports the index.
    {
        // Built before any document, so its list is empty. Opening the sample does not fill it,
        // and Apply then sends an index the modeshape command refuses.
        KDSModeshapeDialog empty(app.window.get());
        EXPECT_EQ(empty.m_pPeriodList->count(), 0);
        ASSERT_TRUE(app.OpenSample());
        ClearLines(app);
        empty.m_pBtnApply->click();
        EXPECT_EQ(app.lines.errors, std::vector<std::string>({"results modeshape: Invalid index. Must be 1 or above."}));
    }
    KDSProject* project = KDSGetCurrentProject();
    VTFloatArray periods;
    ASSERT_TRUE(project->GetEigenPeriods(periods));
    app.Invoke("SlotModeShapeDialog");
    KDSModeshapeDialog* dialog = app.window->findChild<KDSModeshapeDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Modeshape/Eigenperiods");
    ASSERT_EQ(dialog->m_pPeriodList->count(), periods.GetNumItems());
    for (int i = 0; i < periods.GetNumItems(); ++i)
        EXPECT_EQ(dialog->m_pPeriodList->item(i)->text().toStdString(), VTStringFormat("%g", double(periods[i])).GetStr());
    // The first period is selected and 10 steps is the default.
    EXPECT_EQ(dialog->m_pPeriodList->currentRow(), 0);
    EXPECT_EQ(dialog->m_pSBSteps->minimum(), 1);
    EXPECT_EQ(dialog->m_pSBSteps->maximum(), 99);
    EXPECT_EQ(dialog->m_pSBSteps->value(), 10);

    VTAnimationControl* control = app.view->GetAnimationControl();
    VTFrameGenerator* generator = KDSGetCurrentFrameSet()->GetFrameGenerator();
    dialog->m_pBtnApply->click();
    // With 10 steps the generator builds 21 frames. With 3 steps it builds 7, one more than twice
    // the steps in both cases.
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 21);
    EXPECT_EQ(control->GetNumAnimationFrames(), 21);
    EXPECT_TRUE(control->IsAnimationRunning());

    // Activating a row (a double click) applies it with the steps set.
    dialog->m_pSBSteps->setValue(3);
    QListWidgetItem* second = dialog->m_pPeriodList->item(1);
    dialog->m_pPeriodList->setCurrentItem(second);
    // Emitting itemActivated stands in for a double click. Row 1 is mode 2, because modes are
    // counted from 1.
    emit dialog->m_pPeriodList->itemActivated(second);
    EXPECT_EQ(generator->GetNumModeShapeFrames(), 7);
    EXPECT_EQ(generator->GetDisplacementResultID(), KDSProject::ModeToDisplacementId(2));
}
