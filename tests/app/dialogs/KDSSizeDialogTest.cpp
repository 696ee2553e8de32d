// The size dialog: each side is the field's whole positive number, else 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "KDSSizeDialog.h"

namespace sizedialogtest {

class SizeDialogTest : public ::testing::Test {
protected:
    // Creates the application only when none exists yet. argc and argv are static because
    // QApplication keeps references to them for as long as it lives, so locals would dangle once
    // this function returns.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app.reset(new QApplication(argc, argv));
    }
    // If an application already existed before the suite, app was never set and this reset does
    // nothing, which leaves that application alone.
    static void TearDownTestSuite() { app.reset(); }
    static std::unique_ptr<QApplication> app;
};

std::unique_ptr<QApplication> SizeDialogTest::app;

// One dialog is reused for every case, so each case must set both fields before reading the size
// back.
TEST_F(SizeDialogTest, EachSideIsItsAcceptableNumberOrZero) {
    KDSSizeDialog dialog(nullptr, "Set Plot Size", "Specify size of plot area in pixels:");
    EXPECT_EQ(dialog.windowTitle(), QString("Set Plot Size"));
    const struct {
        const char* width;
        const char* height;
        QSize size;
    } cases[] = {{"800", "600", QSize(800, 600)}, {"", "600", QSize(0, 600)},   {"0", "5", QSize(0, 5)},
                 {"-3", "7", QSize(0, 7)},        {"12", "", QSize(12, 0)},     {"1.5", "2", QSize(0, 2)},
                 {"2147483647", "1", QSize(2147483647, 1)}};
    // Worked cases: "" and "0" give 0, "-3" gives 0 because it is not positive, and "1.5" gives 0
    // because it is not a whole number. "2147483647" is the largest int and is kept as it stands.
    for (const auto& c : cases) {
        dialog.GetWidthEdit()->setText(c.width);
        dialog.GetHeightEdit()->setText(c.height);
        EXPECT_EQ(dialog.GetSize(), c.size) << c.width << " x " << c.height;
    }
    // SetSize writes each side back as plain decimal text, so a size set and then read again comes
    // back unchanged.
    dialog.SetSize(QSize(640, 480));
    EXPECT_EQ(dialog.GetWidthEdit()->text(), QString("640"));
    EXPECT_EQ(dialog.GetHeightEdit()->text(), QString("480"));
    EXPECT_EQ(dialog.GetSize(), QSize(640, 480));
}

TEST_F(SizeDialogTest, TheTextShowsOnlyWhenGivenAndOkIsTheDefault) {
    KDSSizeDialog with(nullptr, "T", "Explanation");
    KDSSizeDialog without(nullptr, "T", "");
    // Only a non-empty explanation adds a label, so the dialog built with text has exactly one
    // more QLabel than the one built without.
    EXPECT_EQ(with.findChildren<QLabel*>().size(), without.findChildren<QLabel*>().size() + 1);
    bool okDefault = false;
    // Buttons are found by their visible text. If two buttons said "OK", the last one found would
    // decide okDefault.
    for (QPushButton* button : with.findChildren<QPushButton*>())
        if (button->text() == "OK") okDefault = button->isDefault();
    EXPECT_TRUE(okDefault);
    for (QPushButton* button : with.findChildren<QPushButton*>())
        if (button->text() == "Cancel") button->click();
    EXPECT_EQ(with.result(), QDialog::Rejected);
    for (QPushButton* button : without.findChildren<QPushButton*>())
        if (button->text() == "OK") button->click();
    EXPECT_EQ(without.result(), QDialog::Accepted);
}

}  // namespace sizedialogtest
