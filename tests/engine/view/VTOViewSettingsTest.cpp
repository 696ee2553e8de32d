// The view settings records: defaults, change marking, the lift factors,
// custom info-box text, the logo image's reference and the background group.
#include <gtest/gtest.h>

#include "VTOAPIPropertyIDs.h"
#include "VTODropShadow.h"
#include "VTOImage.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOStereo.h"
#include "VTOView.h"

namespace {

// Checks the defaults of a newly built view's settings, and that the settings and their stereo,
// drop-shadow and background sub-records point back to their owners.
TEST(ViewSettingsTest, FreshViewDefaults) {
    VTView view(1);
    const VTViewSettings* s = view.GetSettings();
    EXPECT_EQ(s->GetView(), &view);
    const VTAxisCross* axis = s->GetAxisCross();
    EXPECT_TRUE(axis->GetShowFixedAxis());
    EXPECT_TRUE(axis->GetFixedAxisDraw3D());   // 1102
    EXPECT_TRUE(axis->GetOriginAxisDraw3D());  // 1103
    EXPECT_EQ(axis->GetFixedAnchor(), VTAxisCross::BOTTOM_LEFT);
    int x = 0, y = 0;
    axis->GetFixedAnchorOffset(&x, &y);
    EXPECT_EQ(x, 45);
    EXPECT_EQ(y, 45);
    axis->GetFixedAxisSize(&x, &y);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, 90);
    EXPECT_FLOAT_EQ(axis->GetFixed3DShaftRadius(), 0.045f);
    EXPECT_EQ(axis->GetAxisName(2).GetStr(), std::string("z"));
    EXPECT_EQ(axis->GetAxisColor(0), VTColorUbyte(255, 75, 75));
    EXPECT_TRUE(s->GetShowFrameNumber());  // 1019
    EXPECT_TRUE(s->GetShowStateInfo());
    EXPECT_TRUE(s->GetShowLegend());
    EXPECT_EQ(s->GetStateInfoType(), VTViewSettings::STATE_INFO_ALL);
    EXPECT_TRUE(s->GetInfoBox()->GetShow());
    EXPECT_EQ(s->GetInfoBox()->GetWidth(), 160);
    EXPECT_EQ(s->GetInfoBox()->GetBackgroundColor()[3], 170);
    EXPECT_FALSE(s->GetFog()->GetEnabled());
    EXPECT_FLOAT_EQ(s->GetFog()->GetDensity(), 0.35f);
    // The empty-view colour is kept apart from the corner colours; the background test below shows
    // that SetColors leaves it at this grey.
    EXPECT_EQ(s->GetBackground()->GetEmptyViewColor(), VTColorUbyte(128, 128, 128));
    EXPECT_TRUE(s->GetRenderSettings()->GetAutoDetectRenderer());
    EXPECT_TRUE(s->GetRenderSettings()->GetByteNormals());
    EXPECT_EQ(s->GetPartAttributes()->GetDrawStyle(), VTViewPartAttributes::NO_OVERRIDE);
    EXPECT_EQ(s->GetLogo()->GetPosition(), VTViewLogo::TOP_RIGHT);
    EXPECT_EQ(s->GetLogo()->GetImage(), nullptr);
    // ASSERT rather than EXPECT, so the GetOwner calls below never run on a null pointer.
    ASSERT_NE(s->GetStereo(), nullptr);
    ASSERT_NE(s->GetDropShadow(), nullptr);
    EXPECT_EQ(s->GetStereo()->GetOwner(), s);
    EXPECT_EQ(s->GetDropShadow()->GetOwner(), s);
    EXPECT_FALSE(s->GetDropShadow()->IsEnabled());
    EXPECT_EQ(s->GetBackground()->GetOwner(), s);
    EXPECT_EQ(view.GetBackground(), s->GetBackground());
}

TEST(ViewSettingsTest, SettersMarkTheViewChanged) {
    VTView view(1);
    VTViewSettings* s = view.GetSettings();
    unsigned int stamp = view.GetChangeStamp();
    // Compares the stamp with the last one seen and then refreshes it, so each check sees only the
    // changes since the previous check.
    auto changed = [&]() {
        const bool c = view.GetChangeStamp() != stamp;
        stamp = view.GetChangeStamp();
        return c;
    };
    s->SetShowTitle(true);
    EXPECT_TRUE(changed());
    s->GetFog()->SetEnabled(true);
    EXPECT_TRUE(changed());
    s->GetAxisCross()->SetFixedAxisSize(60, 70);
    EXPECT_TRUE(changed());
    s->GetInfoBox()->SetWidth(200);
    EXPECT_TRUE(changed());
    // The exceptions: move-as mode and logo alpha only store.
    s->SetMoveAsMode(VTViewSettings::MOVE_AS_BOX);
    s->GetLogo()->SetAlpha(0.5f);
    EXPECT_FALSE(changed());
    EXPECT_EQ(s->GetMoveAsMode(), VTViewSettings::MOVE_AS_BOX);

    // Before a record knows its view nothing is marked (and nothing breaks).
    VTViewSettings loose;
    loose.SetShowTitle(true);
    loose.GetBackground()->SetColors(VTColorUbyte(1, 2, 3));
    EXPECT_TRUE(loose.GetShowTitle());
}

// Lift-factor setters return whether the stored value changed. A change within the tolerance
// returns false, keeps the old value and leaves the stamp alone.
TEST(ViewSettingsTest, LiftFactorsIgnoreChangesWithinTheTolerance) {
    VTView view(1);
    VTDrawSettings* draw = view.GetSettings()->GetDrawSettings();
    const unsigned int stamp = view.GetChangeStamp();
    // 1.000001 differs from the default 1.0 by 1e-6, which is within the tolerance, so the value
    // is refused.
    EXPECT_FALSE(draw->SetMeshLiftFactor(1.000001f));
    EXPECT_FLOAT_EQ(draw->GetMeshLiftFactor(), 1.0f);
    EXPECT_EQ(view.GetChangeStamp(), stamp);
    EXPECT_TRUE(draw->SetMeshLiftFactor(1.1f));
    EXPECT_NE(view.GetChangeStamp(), stamp);
    // Returns false because the vector-and-label factor already holds 1.0.
    EXPECT_FALSE(draw->SetVectorAndLabelLiftFactor(1.0f));
    // The visual-priority factor does not start at 0.0, so the first set reports a change and the
    // repeated set does not.
    EXPECT_TRUE(draw->SetVisualPriorityLiftFactor(0.0f));
    EXPECT_FALSE(draw->SetVisualPriorityLiftFactor(0.0f));
}

// Custom text is split into lines at each newline, with empty lines kept, and the joined text
// round-trips unchanged.
TEST(ViewSettingsTest, CustomTextKeepsBlankLines) {
    VTInfoBox box;
    // "first\n\nthird" gives three lines with an empty middle one. "trailing\n" gives two lines,
    // the last one empty. A lone "\n" gives two empty lines.
    const char* texts[] = {"first\n\nthird", "one", "trailing\n", "\n"};
    const int lines[] = {3, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(box.SetCustomText(texts[i]));
        EXPECT_EQ(box.GetNumCustomLines(), lines[i]) << texts[i];
        EXPECT_EQ(std::string(box.GetCustomText().GetStr()), texts[i]);
    }
    box.SetCustomText("first\n\nthird");
    EXPECT_TRUE(box.GetCustomLines()[1].IsEmpty());
    EXPECT_EQ(std::string(box.GetCustomLines()[2].GetStr()), "third");
    // An empty string yields zero lines, not one empty line.
    ASSERT_TRUE(box.SetCustomText(""));
    EXPECT_EQ(box.GetNumCustomLines(), 0);
    EXPECT_TRUE(box.AddCustomLine("added"));
    // Growing from one line to three pads with empty lines, which join back as "added\n\n".
    EXPECT_TRUE(box.SetNumCustomLines(3));
    EXPECT_EQ(std::string(box.GetCustomText().GetStr()), "added\n\n");
    EXPECT_FALSE(box.SetNumCustomLines(-1));
}

// The test holds its own reference on the image, so it can read the count after the view is gone
// and then release the image last.
TEST(ViewSettingsTest, LogoImageHoldsOneReference) {
    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    {
        VTView view(1);
        VTViewLogo* logo = view.GetSettings()->GetLogo();
        logo->SetImage(image);
        const unsigned int stamp = view.GetChangeStamp();
        // Setting the same image again neither adds a reference (the count stays 2) nor marks the
        // view changed.
        logo->SetImage(image);
        EXPECT_EQ(VTRefCountClass::GetRefCount(image), 2);
        EXPECT_EQ(view.GetChangeStamp(), stamp);
        logo->SetImage(nullptr);
        EXPECT_EQ(VTRefCountClass::GetRefCount(image), 1);
        EXPECT_NE(view.GetChangeStamp(), stamp);
        // The image is left set so that destroying the view at the end of the scope must drop this
        // reference.
        logo->SetImage(image);
    }
    // The view's settings released it.
    EXPECT_EQ(VTRefCountClass::GetRefCount(image), 1);
    VTRefCountClass::Release(image);
}

TEST(ViewSettingsTest, BackgroundColoursAndGroup) {
    // The view id 4 becomes the user id of the group exported below.
    VTView view(4);
    VTBackground* bg = view.GetBackground();
    // A single colour fills the centre and every corner, so the background counts as
    // single-coloured.
    bg->SetColors(VTColorUbyte(10, 20, 30));
    EXPECT_EQ(bg->GetCenterColor(), VTColorUbyte(10, 20, 30));
    EXPECT_EQ(bg->GetTopRightColor(), VTColorUbyte(10, 20, 30));
    EXPECT_EQ(bg->GetBottomLeftColor(), VTColorUbyte(10, 20, 30));
    EXPECT_EQ(bg->GetEmptyViewColor(), VTColorUbyte(128, 128, 128));
    EXPECT_TRUE(bg->IsSingleColor());

    // The type alone does not mark the view changed.
    const unsigned int stamp = view.GetChangeStamp();
    // The group carries only a type property; applying it changes the type but not the stamp.
    VTPropertyGroup typeOnly(0, VT_CT_BACKGROUND);
    typeOnly.SetInt(VT_PI_BG_TYPE, VTBackground::TOP_BOTTOM);
    EXPECT_TRUE(bg->ApplyPropertyGroup(&typeOnly));
    EXPECT_EQ(bg->GetType(), VTBackground::TOP_BOTTOM);
    EXPECT_EQ(view.GetChangeStamp(), stamp);

    VTPropertyGroupAPI group;
    // Exports seven properties, with the type first and the bottom-right colour last, tagged with
    // user id 4.
    ASSERT_TRUE(bg->GetPropertyGroup(&group, 4));
    EXPECT_EQ(group.GetClassType(), VT_CT_BACKGROUND);
    EXPECT_EQ(group.GetUserID(0), 4);
    ASSERT_EQ(group.GetNumProperties(), 7);
    EXPECT_EQ(group.GetProperty(0)->GetID(), VT_PI_BG_TYPE);
    EXPECT_EQ(group.GetProperty(6)->GetID(), VT_PC_BG_BOTTOM_RIGHT_COLOR);

    // Applying the exported group to a second view copies both the type and the colours across.
    VTView other(5);
    EXPECT_TRUE(other.GetBackground()->ApplyPropertyGroup(&group));
    EXPECT_EQ(other.GetBackground()->GetType(), VTBackground::TOP_BOTTOM);
    EXPECT_EQ(other.GetBackground()->GetBottomRightColor(), VTColorUbyte(10, 20, 30));
}

}  // namespace
