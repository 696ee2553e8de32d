// "Part Attributes": the chosen part's attributes in the controls, written
// control by control with Auto Apply or all together with Apply.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSPartAttributesDialog.h"
#include "ShellTestSupport.h"
#include "VTOFrameSetPartAttributes.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace partattributestest {

struct PartAttributesApp : WindowApp {
    KDSPartAttributesDialog* Open() {
        Invoke("slot_ShowPartAttributesDialog");
        return qobject_cast<KDSPartAttributesDialog*>(window->GetModelessDialog("KDSPartAttributesDialog"));
    }
    VTFrameSetPartAttributes* Record(int i) { return KDSGetCurrentFrameSet()->GetPartAttributes(i); }
    void ClearLines() {
        lines.messages.clear();
        lines.errors.clear();
    }
    // The messages without the frame generator's report.
    std::vector<std::string> Reported() const {
        std::vector<std::string> reported;
        for (const std::string& line : lines.messages)
            if (line.rfind("Display model generated.", 0) != 0) reported.push_back(line);
        return reported;
    }
};

// The attributes the dialog writes, to tell whether anything changed.
struct PartState {
    bool visible, smooth, transparent;
    int alpha;
    VTColorUbyte color;
    explicit PartState(const VTFrameSetPartAttributes* r)
        : visible(r->GetVisible()),
          smooth(r->GetGeneral().smooth),
          transparent(r->GetTransparent()),
          alpha(r->GetMaterial().alphaFront),
          color(r->GetMaterial().diffuseFront.ToUbyte()) {}
    bool operator==(const PartState& o) const {
        return visible == o.visible && smooth == o.smooth && transparent == o.transparent && alpha == o.alpha &&
               color == o.color;
    }
};

void Release(QSlider* slider, int value) {
    slider->setValue(value);
    emit slider->sliderReleased();
}

}  // namespace partattributestest

using namespace partattributestest;

TEST_F(ShellTest, PartAttributesDialogAppliesOnApplyOrAtOnce) {
    PartAttributesApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSPartAttributesDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_GE(frameSet->GetNumPartAttributes(), 2);
    ASSERT_EQ(dialog->m_pListBoxParts->count(), frameSet->GetNumPartAttributes());
    EXPECT_EQ(dialog->m_pListBoxParts->currentRow(), 0);
    EXPECT_EQ(dialog->m_pListBoxParts->item(0)->text(), QString::fromLatin1(frameSet->GetPartName(0).GetStr()));
    EXPECT_FALSE(dialog->m_pCheckBoxAutoApply->isChecked());
    VTFrameSetPartAttributes* first = app.Record(0);
    EXPECT_EQ(dialog->m_pCheckBoxVisible->isChecked(), first->GetVisible());
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor),
              QColor(first->GetMaterial().diffuseFront.ToUbyte().red, first->GetMaterial().diffuseFront.ToUbyte().green,
                     first->GetMaterial().diffuseFront.ToUbyte().blue));
    EXPECT_EQ(dialog->m_pSliderTransparency->value(), 255 - first->GetMaterial().alphaFront);
    EXPECT_EQ(dialog->m_pSliderTransparency->isEnabled(), first->GetTransparent());

    // Auto Apply off: the controls change nothing until Apply.
    ASSERT_TRUE(first->GetVisible());
    const PartState before(first);
    app.ClearLines();
    dialog->m_pCheckBoxVisible->click();
    dialog->m_pCheckBoxSmoothShading->click();
    dialog->m_pCheckBoxTransparent->click();
    EXPECT_EQ(dialog->m_pSliderTransparency->isEnabled(), dialog->m_pCheckBoxTransparent->isChecked());
    Release(dialog->m_pSliderTransparency, 100);
    EXPECT_TRUE(PartState(first) == before);
    EXPECT_TRUE(app.lines.messages.empty());
    // Apply writes them all and sends the unchanged colour too.
    dialog->m_BtnApply->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(first->GetVisible());
    EXPECT_NE(first->GetGeneral().smooth, before.smooth);
    EXPECT_NE(first->GetTransparent(), before.transparent);
    EXPECT_EQ(first->GetMaterial().alphaFront, 155);
    EXPECT_EQ(first->GetMaterial().diffuseFront.ToUbyte(), before.color);
    const std::vector<std::string> applied = app.Reported();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], VTStringFormat("Display of part with ID %d turned off", first->GetPartID()).GetStr());
    EXPECT_EQ(applied[1], VTStringFormat("Part color set to (%d %d %d) for part number 1", before.color.red,
                                         before.color.green, before.color.blue)
                              .GetStr());

    // Auto Apply on: every control acts at once.
    dialog->m_pCheckBoxAutoApply->setChecked(true);
    app.ClearLines();
    dialog->m_pCheckBoxVisible->click();
    EXPECT_TRUE(first->GetVisible());
    EXPECT_EQ(app.Reported(),
              std::vector<std::string>(
                  {VTStringFormat("Display of part with ID %d turned on", first->GetPartID()).GetStr()}));
    dialog->m_pCheckBoxSmoothShading->click();
    EXPECT_EQ(first->GetGeneral().smooth, before.smooth);
    dialog->m_pCheckBoxTransparent->click();
    EXPECT_EQ(first->GetTransparent(), dialog->m_pCheckBoxTransparent->isChecked());
    if (!dialog->m_pCheckBoxTransparent->isChecked()) dialog->m_pCheckBoxTransparent->click();
    ASSERT_TRUE(first->GetTransparent());
    // The slider: 0 is opaque, 255 fully transparent; the record follows
    // only when the handle is released.
    Release(dialog->m_pSliderTransparency, 0);
    EXPECT_EQ(first->GetMaterial().alphaFront, 255);
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), "[0]");
    Release(dialog->m_pSliderTransparency, 255);
    EXPECT_EQ(first->GetMaterial().alphaFront, 0);
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), "[255]");
    // A value set without a release shows in the label but is not applied.
    dialog->m_pSliderTransparency->setValue(40);
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), "[40]");
    EXPECT_EQ(first->GetMaterial().alphaFront, 0);
    emit dialog->m_pSliderTransparency->sliderReleased();
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), "[40]");
    EXPECT_EQ(first->GetMaterial().alphaFront, 215);

    // The colour dialog starts at white; a choice is sent at once,
    // cancelling sends nothing.
    dialogs.colorAnswers = {QColor(10, 20, 30)};
    app.ClearLines();
    dialog->m_pBtnColor->click();
    ASSERT_EQ(dialogs.colorDialogs.size(), 1u);
    EXPECT_EQ(dialogs.colorDialogs[0].first, QColor(Qt::white));
    EXPECT_EQ(dialogs.colorDialogs[0].second, "Part Color");
    EXPECT_EQ(app.Record(0)->GetMaterial().diffuseFront.ToUbyte(), VTColorUbyte(10, 20, 30));
    EXPECT_EQ(app.Reported(), std::vector<std::string>({"Part color set to (10 20 30) for part number 1"}));
    app.ClearLines();
    dialog->m_pBtnColor->click();
    EXPECT_TRUE(app.lines.messages.empty());
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor), QColor(10, 20, 30));

    // Another part refills every control from its record and changes it not.
    const PartState second(app.Record(1));
    dialog->m_pListBoxParts->setCurrentRow(1);
    EXPECT_TRUE(PartState(app.Record(1)) == second);
    EXPECT_EQ(dialog->m_pCheckBoxVisible->isChecked(), second.visible);
    EXPECT_EQ(dialog->m_pCheckBoxSmoothShading->isChecked(), second.smooth);
    EXPECT_EQ(dialog->m_pCheckBoxTransparent->isChecked(), second.transparent);
    EXPECT_EQ(dialog->m_pSliderTransparency->isEnabled(), second.transparent);
    EXPECT_EQ(dialog->m_pSliderTransparency->value(), 255 - second.alpha);
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), QString("[%1]").arg(255 - second.alpha));
    EXPECT_EQ(KDSGetColorButtonColor(dialog->m_pBtnColor),
              QColor(second.color.red, second.color.green, second.color.blue));

    // Close hides it; the next use lists the parts again.
    dialog->m_pBtnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(app.Open(), dialog);
    EXPECT_EQ(dialog->m_pListBoxParts->currentRow(), 0);
}

// Without a current row -- the selection cleared, or a frame set without
// parts -- the controls and Apply change no part (a row of -1 would colour
// every part).
TEST_F(ShellTest, PartAttributesDialogWithoutACurrentPartDoesNothing) {
    PartAttributesApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSPartAttributesDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    std::vector<PartState> before;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) before.emplace_back(app.Record(i));
    auto unchanged = [&] {
        for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i)
            if (!(PartState(app.Record(i)) == before[i])) return false;
        return true;
    };
    dialogs.colorAnswers = std::vector<QColor>(4, QColor(1, 2, 3));
    for (bool autoApply : {false, true}) {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0)
                dialog->m_pListBoxParts->setCurrentRow(-1);
            else
                dialog->SetFrameSet(nullptr);
            ASSERT_EQ(dialog->m_pListBoxParts->currentRow(), -1);
            dialog->m_pCheckBoxAutoApply->setChecked(autoApply);
            app.ClearLines();
            dialog->m_pCheckBoxVisible->click();
            dialog->m_pCheckBoxSmoothShading->click();
            dialog->m_pCheckBoxTransparent->click();
            dialog->m_pBtnColor->click();
            Release(dialog->m_pSliderTransparency, 30);
            dialog->m_BtnApply->click();
            EXPECT_TRUE(unchanged()) << autoApply << pass;
            EXPECT_TRUE(app.lines.messages.empty()) << autoApply << pass;
            EXPECT_TRUE(app.lines.errors.empty()) << autoApply << pass;
            dialog->SetFrameSet(frameSet);
        }
    }
}

// At the dialog's opening size the transparency slider is wide enough to
// drag through its 256 values, beside the part list; its label shows the
// value however it changes: keys, page keys, the wheel, a value set.
TEST_F(ShellTest, PartAttributesTransparencySliderIsWideAndItsLabelFollowsTheValue) {
    PartAttributesApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSPartAttributesDialog* dialog = app.Open();
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    QSlider* slider = dialog->m_pSliderTransparency;
    EXPECT_GE(slider->width(), 150);
    EXPECT_GE(dialog->m_pListBoxParts->width(), 100);

    if (!dialog->m_pCheckBoxTransparent->isChecked()) dialog->m_pCheckBoxTransparent->click();
    ASSERT_TRUE(slider->isEnabled());
    const auto key = [slider](int k) {
        return [slider, k] {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(slider, &press);
        };
    };
    const struct {
        const char* road;
        std::function<void()> change;
    } roads[] = {
        {"value set", [slider] { slider->setValue(100); }},
        {"Home", key(Qt::Key_Home)},
        {"Right", key(Qt::Key_Right)},
        {"Page Up", key(Qt::Key_PageUp)},
        {"End", key(Qt::Key_End)},
        {"Left", key(Qt::Key_Left)},
        {"wheel",
         [slider] {
             QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(slider, &wheel);
         }},
    };
    // With Auto Apply a change the user makes (keys, wheel) applies at once,
    // as a released drag does; a value the dialog sets applies nothing.
    const int row = dialog->m_pListBoxParts->currentRow();
    ASSERT_GE(row, 0);
    dialog->m_pCheckBoxAutoApply->setChecked(true);
    int last = slider->value();
    for (const auto& road : roads) {
        const int alpha = app.Record(row)->GetMaterial().alphaFront;
        road.change();
        QApplication::processEvents();
        EXPECT_NE(slider->value(), last) << road.road;
        last = slider->value();
        EXPECT_EQ(dialog->m_pLabelTransparency->text(), QString("[%1]").arg(last)) << road.road;
        EXPECT_EQ(app.Record(row)->GetMaterial().alphaFront, std::string(road.road) == "value set" ? alpha : 255 - last)
            << road.road;
    }
    // Without it a key changes the label only.
    dialog->m_pCheckBoxAutoApply->setChecked(false);
    const int alpha = app.Record(row)->GetMaterial().alphaFront;
    key(Qt::Key_Home)();
    QApplication::processEvents();
    EXPECT_EQ(dialog->m_pLabelTransparency->text(), QStringLiteral("[0]"));
    EXPECT_EQ(app.Record(row)->GetMaterial().alphaFront, alpha);
}
