// "Set Fringe Range": the fields follow the frame set's fringe range, Apply
// hands the typed pair to the results commands.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSFringeRangeDialog.h"
#include "KDSMainWindow.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace fringerangetest {

struct FringeRangeApp : WindowApp {
    KDSFringeRangeDialog* Open() {
        Invoke("slot_FringeRangeBox");
        return window->GetFringeRangeDialog();
    }
    void Apply(KDSFringeRangeDialog* dialog, const char* min, const char* max) {
        dialog->m_pEditMin->setText(QString::fromLatin1(min));
        dialog->m_pEditMax->setText(QString::fromLatin1(max));
        lines.errors.clear();
        lines.messages.clear();
        dialog->m_pBtnApply->click();
    }
};

}  // namespace fringerangetest

using fringerangetest::FringeRangeApp;

TEST_F(ShellTest, FringeRangeDialogWithoutAFile) {
    FringeRangeApp app;
    KDSFringeRangeDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Set Fringe Range");
    EXPECT_TRUE(dialog->m_pEditMin->text().isEmpty());
    EXPECT_TRUE(dialog->m_pEditMax->text().isEmpty());
    app.Apply(dialog, "1", "2");
    EXPECT_EQ(app.lines.errors, std::vector<std::string>({"results fringerange: No current display data"}));
    // Close only hides it; the next use shows the same dialog.
    dialog->m_pBtnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app.Open(), dialog);
}

TEST_F(ShellTest, FringeRangeDialogAppliesAndShowsTheStoredRange) {
    FringeRangeApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSFringeRangeDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    // No fringe result yet.
    app.Apply(dialog, "0", "1");
    EXPECT_EQ(app.lines.errors, std::vector<std::string>({"results fringerange: No fringe result selected"}));
    // Selecting one refreshes the fields from its range.
    ASSERT_EQ(app.Handler()->ExecuteCommand("results fringe GLOBAL, NODE, Displacement length"), 256);
    const VTFloatRange range = KDSGetCurrentFrameSet()->GetUserScalarRange();
    ASSERT_TRUE(range.IsValid());
    EXPECT_EQ(dialog->m_pEditMin->text().toStdString(), VTStringFormat("%g", double(range.min)).GetStr());
    EXPECT_EQ(dialog->m_pEditMax->text().toStdString(), VTStringFormat("%g", double(range.max)).GetStr());

    const struct {
        const char* min;
        const char* max;
        const char* error;
    } refused[] = {
        {"5", "5", "results fringerange: Illegal fringe range specified [5, 5]"},
        {"10", "5", "results fringerange: Illegal fringe range specified [10, 5]"},
        {"abc", "0", "results fringerange: Illegal fringe range specified [0, 0]"},
    };
    for (const auto& r : refused) {
        app.Apply(dialog, r.min, r.max);
        EXPECT_EQ(app.lines.errors, std::vector<std::string>({r.error})) << r.min << " " << r.max;
        // The fields keep what was typed; the range stays.
        EXPECT_EQ(dialog->m_pEditMin->text(), QLatin1String(r.min));
        EXPECT_EQ(KDSGetCurrentFrameSet()->GetUserScalarRange().max, range.max);
    }

    // Accepted: the fields show the stored single-precision values.
    app.Apply(dialog, "1.23456789", "100");
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_EQ(app.lines.messages, std::vector<std::string>({"Fringe range set to [1.23457, 100]"}));
    EXPECT_EQ(dialog->m_pEditMin->text(), "1.23457");
    EXPECT_EQ(dialog->m_pEditMax->text(), "100");

    // One empty field: nothing happens.
    app.Apply(dialog, "", "50");
    EXPECT_TRUE(app.lines.errors.empty());
    EXPECT_TRUE(app.lines.messages.empty());
    EXPECT_FLOAT_EQ(KDSGetCurrentFrameSet()->GetUserScalarRange().max, 100.0f);

    // A typed command updates the open dialog; a hidden one is updated at
    // its next opening.
    ASSERT_EQ(app.Handler()->ExecuteCommand("results fringerange 2, 3"), 256);
    EXPECT_EQ(dialog->m_pEditMin->text(), "2");
    EXPECT_EQ(dialog->m_pEditMax->text(), "3");
    dialog->hide();
    ASSERT_EQ(app.Handler()->ExecuteCommand("results fringerange 4, 6"), 256);
    EXPECT_EQ(dialog->m_pEditMax->text(), "3");
    app.Open();
    EXPECT_EQ(dialog->m_pEditMin->text(), "4");
    EXPECT_EQ(dialog->m_pEditMax->text(), "6");

    // Another file: the dialog survives and shows the new frame set's empty
    // range.
    ASSERT_TRUE(app.OpenSample("again.raf"));
    EXPECT_EQ(app.window->GetFringeRangeDialog(), dialog);
    EXPECT_TRUE(dialog->m_pEditMin->text().isEmpty());
    EXPECT_TRUE(dialog->m_pEditMax->text().isEmpty());
}
