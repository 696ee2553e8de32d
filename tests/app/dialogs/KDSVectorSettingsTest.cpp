// Vector settings: the defaults a vector result gets when it is first
// shown, and the "Vector Settings" dialog of the results window's current
// vector result.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <string>
#include <vector>

#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSMasterNodeVectorSettingsDialog.h"
#include "KDSProject.h"
#include "KDSResultsWindow.h"
#include "ShellTestSupport.h"
#include "VTOBoundingBox.h"
#include "VTOResultSettings.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace vectorsettingstest {

const char* const kVectorFixture = VORN_DIALOG_FIXTURES "/vectors.raf";

struct VectorApp : WindowApp {
    QTreeWidget* Tree() { return window->GetResultsWindow()->GetTree(); }
    KDSResultTreeWidgetItem* Item(const char* name) {
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if ((*it)->text(0) == QLatin1String(name)) return dynamic_cast<KDSResultTreeWidgetItem*>(*it);
        return nullptr;
    }
    int Id(const char* name) { return Item(name) ? Item(name)->GetResultID() : -1; }
    VTVectorSettings* Settings(const char* name) {
        return KDSGetCurrentFrameSet()->GetVectorSettings(VTResultID(Id(name), -1));
    }
    KDSMasterNodeVectorSettingsDialog* Dialog() {
        return qobject_cast<KDSMasterNodeVectorSettingsDialog*>(
            window->GetModelessDialog("KDSMasterNodeVectorSettingsDialog"));
    }
    bool ActionEnabled() {
        window->SlotVectorSettings_R();
        return Action("Vector &Settings...")->isEnabled();
    }
};

// Whether the settings can be edited; Close always can.
bool Editable(KDSMasterNodeVectorSettingsDialog* d) {
    EXPECT_TRUE(d->m_pBtnClose->isEnabled());
    return d->m_pBGSettings->isEnabled() && d->m_pBtnApply->isEnabled() && d->m_pBtnOK->isEnabled();
}

}  // namespace vectorsettingstest

using namespace vectorsettingstest;

TEST_F(ShellTest, VectorResultsStartWithTheDefaultsOfTheirFormat) {
    VectorApp app;
    ASSERT_TRUE(app.OpenCopy(kVectorFixture, "vectors.raf"));
    KDSProject* project = KDSGetCurrentProject();
    ASSERT_EQ(project->GetResultKind(app.Id("Velocity")), 2);
    ASSERT_EQ(project->GetResultKind(app.Id("Mass force")), 3);
    // The plate spans 3 x 4 (extent 5); the longest velocity is 2, the
    // longest mass force 10.
    VTBoundingBox box;
    ASSERT_TRUE(KDSGetCurrentFrameSet()->GetBoundingBox(&box, 0, false, true, false));
    ASSERT_FLOAT_EQ(box.GetDiagonalLength(), 5.0f);
    const struct {
        const char* name;
        VTColorUbyte color;
        int width;
        int type;
        float factor;
    } cases[] = {
        {"Velocity", VTColorUbyte(255, 0, 255), 1, 1, 0.3f * 5.0f / 2.0f},
        {"Mass force", VTColorUbyte(0, 255, 255), 5, 0, 0.3f * 5.0f / 10.0f},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(app.Handler()->GetResultsModule()->SelectVector(app.Id(c.name), KDSCommandModule::ONOFF_ON), 256)
            << c.name;
        const VTVectorSettings* settings = app.Settings(c.name);
        ASSERT_NE(settings, nullptr) << c.name;
        EXPECT_EQ(settings->GetVectorColor(), c.color) << c.name;
        EXPECT_EQ(settings->GetLineWidth(), c.width) << c.name;
        EXPECT_EQ(settings->GetVectorType(), c.type) << c.name;
        EXPECT_FALSE(settings->GetAutoScale()) << c.name;
        EXPECT_FLOAT_EQ(settings->GetScaleFactor(), c.factor) << c.name;
    }
    // Switched off and on again, a result keeps what the user set.
    app.Settings("Velocity")->SetLineWidth(4);
    ASSERT_EQ(app.Handler()->GetResultsModule()->SelectVector(app.Id("Velocity"), KDSCommandModule::ONOFF_OFF), 256);
    ASSERT_EQ(app.Handler()->GetResultsModule()->SelectVector(app.Id("Velocity"), KDSCommandModule::ONOFF_ON), 256);
    EXPECT_EQ(app.Settings("Velocity")->GetLineWidth(), 4);
}

TEST_F(ShellTest, VectorSettingsDialogFollowsTheCurrentVectorResult) {
    VectorApp app;
    ASSERT_TRUE(app.OpenCopy(kVectorFixture, "vectors.raf"));
    app.Item("Velocity")->setCheckState(0, Qt::Checked);
    app.Item("Mass force")->setCheckState(0, Qt::Checked);

    // A scalar, a group or no current item: the action and the settings are
    // disabled, Close works.
    for (const char* name : {"Temperature", "GLOBAL VECTOR", ""}) {
        app.Tree()->setCurrentItem(*name ? app.Item(name) : nullptr);
        EXPECT_FALSE(app.ActionEnabled()) << name;
        app.window->ShowMasterNodeVectorSettings(true);
        ASSERT_NE(app.Dialog(), nullptr);
        EXPECT_FALSE(Editable(app.Dialog())) << name;
        app.Dialog()->m_pBtnClose->click();
        EXPECT_FALSE(app.Dialog()->isVisible());
    }

    // Moving between drawn vector results refills the dialog, hidden or not.
    KDSMasterNodeVectorSettingsDialog* dialog = app.Dialog();
    app.Tree()->setCurrentItem(app.Item("Velocity"));
    EXPECT_TRUE(app.ActionEnabled());
    EXPECT_TRUE(Editable(dialog));
    EXPECT_EQ(dialog->GetResultID(), app.Id("Velocity"));
    EXPECT_EQ(dialog->m_pEditScaling->text(), "0.75");
    EXPECT_FALSE(dialog->m_pRelativeScalingCheckBox->isChecked());
    EXPECT_EQ(dialog->m_pSpinLineWidth->value(), 1);
    EXPECT_TRUE(dialog->m_pShowArrowHeadsCheckBox->isChecked());
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor), QColor(255, 0, 255));
    EXPECT_FALSE(dialog->m_pFilteringCheckBox->isChecked());
    EXPECT_FALSE(dialog->m_pEditFilteringMin->isEnabled());
    EXPECT_FALSE(dialog->m_pBtnReset->isEnabled());
    app.Tree()->setCurrentItem(app.Item("Mass force"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetResultID(), app.Id("Mass force"));
    EXPECT_EQ(dialog->m_pEditScaling->text(), "0.15");
    EXPECT_EQ(dialog->m_pSpinLineWidth->value(), 5);
    EXPECT_FALSE(dialog->m_pShowArrowHeadsCheckBox->isChecked());
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor), QColor(0, 255, 255));
    // The menu action shows the same dialog.
    app.Invoke("SlotVectorSettings");
    EXPECT_EQ(app.Dialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());

    // The filter fields take no minus sign; the scaling field takes any text.
    QString minus = "-";
    int at = 1;
    EXPECT_EQ(dialog->m_pEditFilteringMin->validator()->validate(minus, at), QValidator::Invalid);
    EXPECT_EQ(dialog->m_pEditFilteringMax->validator(), dialog->m_pEditFilteringMin->validator());
    EXPECT_EQ(dialog->m_pEditScaling->validator(), nullptr);

    // The colour dialog starts at white.
    dialogs.colorAnswers = {QColor(10, 20, 30)};
    dialog->m_pBtnColor->click();
    ASSERT_EQ(dialogs.colorDialogs.size(), 1u);
    EXPECT_EQ(dialogs.colorDialogs[0].first, QColor(Qt::white));
    EXPECT_EQ(dialogs.colorDialogs[0].second, "Vector Color");
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor), QColor(10, 20, 30));
    // Cancelled: the button keeps its colour.
    dialog->m_pBtnColor->click();
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor), QColor(10, 20, 30));

    // An illegal filtering range applies nothing, and OK still closes.
    VTVectorSettings* mass = app.Settings("Mass force");
    dialog->m_pFilteringCheckBox->setChecked(true);
    EXPECT_TRUE(dialog->m_pEditFilteringMin->isEnabled());
    EXPECT_TRUE(dialog->m_pBtnReset->isEnabled());
    dialog->m_pEditFilteringMin->setText("2");
    dialog->m_pEditFilteringMax->setText("1");
    dialog->m_pSpinLineWidth->setValue(7);
    dialog->m_pBtnOK->click();
    EXPECT_EQ(app.lines.errors, std::vector<std::string>({"Illegal filtering range."}));
    EXPECT_EQ(app.lines.errorBoxes, std::vector<std::string>({"Illegal filtering range."}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(mass->GetLineWidth(), 5);
    EXPECT_EQ(mass->GetVectorColor(), VTColorUbyte(0, 255, 255));
    EXPECT_FALSE(mass->GetFilter());

    // A legal one applies everything.
    dialog->m_pEditFilteringMin->setText("6");
    dialog->m_pEditFilteringMax->setText("9.5");
    dialog->m_pBtnApply->click();
    EXPECT_EQ(mass->GetLineWidth(), 7);
    EXPECT_EQ(mass->GetVectorColor(), VTColorUbyte(10, 20, 30));
    EXPECT_TRUE(mass->GetFilter());
    EXPECT_FLOAT_EQ(mass->GetVisibleRange().min, 6.0f);
    EXPECT_FLOAT_EQ(mass->GetVisibleRange().max, 9.5f);
    EXPECT_FALSE(mass->GetAutoScale());
    EXPECT_FLOAT_EQ(mass->GetScaleFactor(), 0.15f);
    // Filtering off keeps the stored visible range.
    dialog->m_pFilteringCheckBox->setChecked(false);
    dialog->m_pEditFilteringMin->setText("1");
    dialog->m_pBtnApply->click();
    EXPECT_FALSE(mass->GetFilter());
    EXPECT_FLOAT_EQ(mass->GetVisibleRange().min, 6.0f);
    // The next load shows the result's full range (none here: the frames
    // hold no scalar range of a vector result), and so does Reset.
    VTFloatRange full;
    const bool hasFull = KDSGetCurrentFrameSet()->GetScalarResultRange(full, VTResultID(app.Id("Mass force"), -1));
    const QString fullMin = hasFull ? QString::fromLatin1(VTStringFormat("%g", double(full.min)).GetStr()) : "";
    app.window->ShowMasterNodeVectorSettings(false);
    EXPECT_EQ(dialog->m_pEditFilteringMin->text(), fullMin);
    dialog->m_pFilteringCheckBox->setChecked(true);
    dialog->m_pEditFilteringMin->setText("3");
    dialog->m_pBtnReset->click();
    EXPECT_EQ(dialog->m_pEditFilteringMin->text(), hasFull ? fullMin : QString("3"));
    dialog->m_pFilteringCheckBox->setChecked(false);

    // Relative 0.2 sets the ratio and leaves the user factor; absolute 1
    // sets the factor.
    dialog->m_pRelativeScalingCheckBox->setChecked(true);
    dialog->m_pEditScaling->setText("0.2");
    dialog->m_pBtnApply->click();
    EXPECT_TRUE(mass->GetAutoScale());
    EXPECT_FLOAT_EQ(mass->GetMaxVectorModelExtentRatio(), 0.2f);
    EXPECT_FLOAT_EQ(mass->GetScaleFactor(), 0.15f);
    dialog->m_pRelativeScalingCheckBox->setChecked(false);
    dialog->m_pEditScaling->setText("1");
    dialog->m_pShowArrowHeadsCheckBox->setChecked(true);
    dialog->m_pBtnApply->click();
    EXPECT_FALSE(mass->GetAutoScale());
    EXPECT_FLOAT_EQ(mass->GetScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(mass->GetMaxVectorModelExtentRatio(), 0.2f);
    EXPECT_EQ(mass->GetVectorType(), 1);
    // Text that is no number counts as 0.
    dialog->m_pEditScaling->setText("much");
    dialog->m_pBtnApply->click();
    EXPECT_FLOAT_EQ(mass->GetScaleFactor(), 0.0f);
}

// A result id whose settings the frame set lacks is shown as no result: the
// dialog is disabled and Apply touches nothing.
TEST_F(ShellTest, VectorSettingsDialogRefusesAResultWithoutSettings) {
    VectorApp app;
    ASSERT_TRUE(app.OpenCopy(kVectorFixture, "vectors.raf"));
    app.window->ShowMasterNodeVectorSettings(true);
    KDSMasterNodeVectorSettingsDialog* dialog = app.Dialog();
    ASSERT_NE(dialog, nullptr);
    const int before = KDSGetCurrentFrameSet()->GetNumVectorSettings();
    dialog->LoadSettings(KDSGetCurrentFrameSet(), app.Id("Velocity"));
    EXPECT_FALSE(Editable(dialog));
    dialog->SlotApply();
    dialog->SlotResetFilteringRange();
    dialog->SlotOK();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(KDSGetCurrentFrameSet()->GetNumVectorSettings(), before);
    EXPECT_TRUE(app.lines.errors.empty());
}
