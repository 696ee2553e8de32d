// On a display: a live view widget (GLX on the X server) over a frame set,
// with a three-colour background gradient, the fixed axis cross at the bottom
// left, a logo at the top right and one view text item at the top centre;
// the picture is read from the window as the X server shows it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTOViewTextManager.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace viewitemsondisplay {

class CountingItemsView : public VTView {
public:
    CountingItemsView() : VTView(93) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

bool NearRGB(unsigned long p, int r, int g, int b) {
    const int pr = (p >> 16) & 0xff, pg = (p >> 8) & 0xff, pb = p & 0xff;
    return std::abs(pr - r) <= 12 && std::abs(pg - g) <= 12 && std::abs(pb - b) <= 12;
}

class ViewItemsOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_view = new CountingItemsView();
        m_frameSet = Hold(new VTFrameSet());
        VTBoundingBox box;
        box.min.Set(-1, -1, -1);
        box.max.Set(1, 1, 1);
        m_frameSet->SetUserBoundingBox(box);
        m_frameSet->SetNumFrames(1);
        m_view->AddFrameSet(m_frameSet);
        m_view->SetCurrentFramePosition(VTFramePosition(0, 0));

        VTViewSettings* settings = m_view->GetSettings();
        VTBackground* background = settings->GetBackground();
        background->SetType(VTBackground::TOP_MIDDLE_BOTTOM);
        background->SetBottomLeftColor(VTColorUbyte(200, 0, 0));
        background->SetCenterColor(VTColorUbyte(0, 200, 0));
        background->SetTopLeftColor(VTColorUbyte(0, 0, 200));
        settings->GetInfoBox()->SetShow(false);

        VTAxisCross* axes = settings->GetAxisCross();
        axes->SetShowFixedAxis(true);
        axes->SetFixedAxisDraw3D(false);
        axes->SetDimInwardAxes(false);
        axes->SetFixedAnchor(VTAxisCross::BOTTOM_LEFT);
        axes->SetFixedAnchorOffset(45, 45);
        axes->SetFixedAxisSize(90, 90);
        axes->SetAxisColor(0, VTColorUbyte(255, 0, 255));
        axes->SetAxisColor(1, VTColorUbyte(0, 255, 255));
        axes->SetAxisColor(2, VTColorUbyte(255, 255, 255));

        m_image = new VTRGBImage();
        VTRefCountClass::AddRef(m_image);
        ASSERT_TRUE(m_image->Alloc(30, 20, true));
        m_image->Fill(VTColorUbyte(255, 128, 0));
        VTViewLogo* logo = settings->GetLogo();
        logo->SetImage(m_image);
        logo->SetPosition(VTViewLogo::TOP_RIGHT);
        logo->SetXOffset(5);
        logo->SetYOffset(5);
        logo->SetShow(true);

        VTViewTextItem* item = new VTViewTextItem();
        item->m_text = "Note\nsecond line";
        item->m_iPositionBase = 1;
        ASSERT_GE(m_view->GetTextManager()->AddItem(item), 0);

        ASSERT_TRUE(AttachView(m_view));
        m_view->ResetView(false);
    }
    void TearDown() override {
        ViewOnDisplayTest::TearDown();
        if (m_image) VTRefCountClass::Release(m_image);
    }

    // Repaints until two pictures in a row agree and show the gradient's
    // middle (a window nothing was drawn into reads black).
    vornqttest::WindowPicture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const auto& now) {
            return now.width == kWidth && now.height == kHeight &&
                   NearRGB(now.At(kWidth * 3 / 4, kHeight / 2), 0, 200, 0);
        });
    }

    CountingItemsView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
    VTRGBImage* m_image = nullptr;
};

}  // namespace viewitemsondisplay

using namespace viewitemsondisplay;

TEST_F(ViewItemsOnDisplay, GradientAxisCrossLogoAndTextBoxWherePlaced) {
    const vornqttest::WindowPicture picture = Grab();
    ASSERT_EQ(picture.width, kWidth);
    const int column = 300;  // clear of the axis, the logo and the text box
    EXPECT_TRUE(NearRGB(picture.At(column, kHeight - 1), 200, 0, 0)) << std::hex << picture.At(column, kHeight - 1);
    EXPECT_TRUE(NearRGB(picture.At(column, kHeight / 2), 0, 200, 0)) << std::hex << picture.At(column, kHeight / 2);
    EXPECT_TRUE(NearRGB(picture.At(column, 0), 0, 0, 200)) << std::hex << picture.At(column, 0);

    // The axis arrows in their square at the bottom left: 180 x 180 pixels.
    auto magenta = [](unsigned long p) { return p == 0xff00ff; };
    auto cyan = [](unsigned long p) { return p == 0x00ffff; };
    const int squareTop = kHeight - 180;
    EXPECT_GT(CountIn(picture, 0, squareTop, 180, kHeight, magenta), 30);
    EXPECT_GT(CountIn(picture, 0, squareTop, 180, kHeight, cyan), 30);
    EXPECT_EQ(CountIn(picture, 180, 0, kWidth, kHeight, magenta), 0);
    EXPECT_EQ(CountIn(picture, 0, 0, kWidth, squareTop, cyan), 0);

    // The logo: 30 x 20 pixels, 5 from the top right corner.
    auto orange = [](unsigned long p) { return p == 0xff8000; };
    EXPECT_EQ(CountIn(picture, kWidth - 35, 5, kWidth - 5, 25, orange), 30 * 20);
    EXPECT_EQ(CountIn(picture, 0, 0, kWidth, kHeight, orange), 30 * 20);

    // The text box in its yellow at the top centre, with black text in it.
    auto yellow = [](unsigned long p) { return p == 0xffff00; };
    const int boxYellow = CountIn(picture, kWidth / 2 - 60, 0, kWidth / 2 + 60, 50, yellow);
    EXPECT_GT(boxYellow, 300);
    EXPECT_EQ(CountIn(picture, 0, 60, kWidth, kHeight, yellow), 0);
    EXPECT_GT(CountIn(picture, kWidth / 2 - 60, 0, kWidth / 2 + 60, 50, [](unsigned long p) { return p == 0; }), 10);
}
