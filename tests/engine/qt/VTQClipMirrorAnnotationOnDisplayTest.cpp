// On a display: a live view widget (GLX on the X server) showing a frame set
// of a white box beside a mirror plane, given through its property groups a
// clip plane through the box's middle, mirroring about the plane x = 0 and a
// distance annotation; the pictures are read from the window as the X
// server shows it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <memory>

#include "BoxFrameSet.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOFrameSet.h"
#include "VTONavigationHandler.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace clipmirrorondisplay {

class CountingClipView : public VTView {
public:
    CountingClipView() : VTView(95) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

using Picture = vornqttest::WindowPicture;

const VTColorUbyte kClipBackground(0, 0, 160);
const unsigned long kClipBackgroundPixel = 0x0000a0;
bool IsModel(unsigned long p) { return p == 0xffffff; }
// The label box's default fill, (255, 255, 204).
bool IsLabelBox(unsigned long p) { return p == 0xffffcc; }

// Extent of the pixels that pass a test.
struct Extent {
    int count = 0;
    int x0 = 1 << 30, x1 = -1;
};
template <class Test>
Extent Measure(const Picture& picture, Test test) {
    Extent e;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (test(picture.At(x, y))) {
                ++e.count;
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
            }
    return e;
}

VTPropertyGroupAPI* NewClipGroup(int classType) {
    VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
    g->SetClassType(classType);
    return g;
}

class ClipMirrorAnnotationOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_view = new CountingClipView();
        // The box spans x = 1 .. 3, right of the mirror plane x = 0.
        m_frameSet = Hold(vorntest::MakeBoxFrameSet(VTVector(1, -1, -1), VTVector(3, 1, 1)));
        ASSERT_TRUE(ShowFrameSet(m_view, m_frameSet, kClipBackground));
        // Looking along +y at the x-z plane, the whole scene x = -4 .. 4 in view.
        m_view->GetNavigationHandler()->ApplyLookAt(VTVector(0, -12, 0), VTVector(0, 0, 0), VTVector(0, 0, 1));
    }

    // Repaints until two pictures drawn one after the other agree and show
    // the view's background.
    Picture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const Picture& now) {
            return !now.pixels.empty() && now.At(2, 2) == kClipBackgroundPixel;
        });
    }

    CountingClipView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace clipmirrorondisplay

using namespace clipmirrorondisplay;

TEST_F(ClipMirrorAnnotationOnDisplay, ClippedMirroredModelWithItsDistanceLabel) {
    const Picture plain = Grab();
    const Extent box = Measure(plain, IsModel);
    ASSERT_GT(box.count, 500);
    // Right of the centre only.
    ASSERT_GT(box.x0, kWidth / 2);
    EXPECT_EQ(Measure(plain, IsLabelBox).count, 0);

    VTPropertyGroupAPI collection;
    // Keep x <= 2: the outer half of the box goes.
    VTPropertyGroupAPI* clip = NewClipGroup(VT_CT_CLIPPING_SETTINGS);
    clip->SetUserID(1, 0);
    clip->SetFloat(VT_PF_CS_PLANE_A, -1);
    clip->SetFloat(VT_PF_CS_PLANE_D, 2);
    collection.AddSubGroupAutoID(clip);
    // One copy mirrored about x = 0.
    VTPropertyGroupAPI* mirror = NewClipGroup(VT_CT_MIRROR_SETTINGS);
    mirror->SetBool(VT_PB_MI_ENABLE_MIRRORING, true);
    mirror->SetInt(VT_PI_MI_NUM_PASSES, 1);
    collection.AddSubGroupAutoID(mirror);
    // A distance in front of the box, between two fixed points.
    VTPropertyGroupAPI* distance = NewClipGroup(VT_CT_ANNOTATION);
    distance->SetUserID(1, 0);
    distance->SetUserID(2, 2);
    distance->SetInt(VT_PI_AN_DIST_ANCSTART_TYPE, 11);
    distance->SetVector(VT_PV_AN_DIST_ANCSTART_POSITION, VTVector(-2, -2, -2.5f));
    distance->SetInt(VT_PI_AN_DIST_ANCEND_TYPE, 11);
    distance->SetVector(VT_PV_AN_DIST_ANCEND_POSITION, VTVector(2, -2, -2.5f));
    // A red line, so that only the model is white.
    distance->SetColor(VT_PC_AN_DIST_LINE_COLOR, VTColorUbyte(255, 0, 0));
    collection.AddSubGroupAutoID(distance);
    ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));

    const Picture shown = Grab();
    const Extent left = [&] {
        Picture half = shown;
        for (int y = 0; y < half.height; ++y)
            for (int x = half.width / 2; x < half.width; ++x) half.pixels[size_t(y) * half.width + x] = 0;
        return Measure(half, IsModel);
    }();
    const Extent right = [&] {
        Picture half = shown;
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width / 2; ++x) half.pixels[size_t(y) * half.width + x] = 0;
        return Measure(half, IsModel);
    }();
    // Half the box is clipped away: its inner half stays where it was.
    EXPECT_NEAR(right.count, box.count / 2, box.count / 6);
    EXPECT_NEAR(right.x0, box.x0, 2);
    EXPECT_LT(right.x1, box.x1 - (box.x1 - box.x0) / 3);
    // The mirrored copy is clipped alike, mirrored about the centre.
    EXPECT_NEAR(left.count, right.count, right.count / 10 + 10);
    EXPECT_NEAR(kWidth - 1 - left.x1, right.x0, 3);
    // The distance label is there.
    EXPECT_GT(Measure(shown, IsLabelBox).count, 20);
}
