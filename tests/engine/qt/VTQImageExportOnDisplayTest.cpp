// A live GLX view widget on the display: its view is exported off screen as
// a 1920 x 1080 image and as a 3-step AVI while the window keeps showing the
// picture it showed before, pixel for pixel, as read from the X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include <GL/gl.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAVIWriter.h"
#include "VTOAnimationControl.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOView.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
#include "VTQApplication.h"
// Includes Xlib, whose macros clash with ordinary names: last.
#include "QtDisplayTestSupport.h"

namespace imageexportondisplay {

// Fills the middle of the view with the colour of its current frame set.
class StepView : public VTView {
public:
    StepView() : VTView(78) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        // One colour per frame set index (0 red, 1 green, 2 blue); an index outside 0..2 falls
        // back to red, so the first frame set shows red.
        static const VTubyte colors[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        const int index = position.iFrameSetIndex >= 0 && position.iFrameSetIndex < 3 ? position.iFrameSetIndex : 0;
        // Identity projection and modelview put the rectangle in normalized device coordinates, so
        // it covers the middle half of each axis whatever the camera or image size: in the 120 x
        // 90 window that is about x 30..90, y 22..67, which holds the centre pixel the test
        // checks.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Without lighting, glColor gives the pixel colour directly, so red reads back as exactly
        // 0xff0000 and 255, 0, 0.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3ubv(colors[index]);
        glRectf(-0.5f, -0.5f, 0.5f, 0.5f);
        // Pops in reverse order of the pushes and ends in GL_MODELVIEW mode, so the base class
        // draws with the matrices it set.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

class ImageExportOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    // Both the settled read and WindowPixels compare against this window size.
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 90;

    // Away from where the other display tests' windows open.
    ImageExportOnDisplay() : ViewOnDisplayTest(kWidth, kHeight, 900, 600) {}

    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_view = new StepView();
        // Three one-frame frame sets give the animation control three steps, asserted below; the
        // AVI's frame count of 3 rests on this.
        for (VTFrameSet*& frameSet : m_frameSets) {
            frameSet = Hold(new VTFrameSet());
            frameSet->SetNumFrames(1);
            m_view->AddFrameSet(frameSet);
        }
        m_view->SetCurrentFramePosition(VTFramePosition(0, 0));
        m_view->GetSettings()->GetBackground()->SetCenterColor(VTColorUbyte(30, 40, 60));
        m_view->GetSettings()->SetShowTitle(false);
        m_view->GetSettings()->SetShowStateInfo(false);
        m_view->GetSettings()->SetShowFrameNumber(false);
        // The fixed axis cross, 90 pixels square, would cover the middle of
        // so small a window.
        m_view->GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
        ASSERT_TRUE(AttachView(m_view));
        ASSERT_TRUE(m_view->GetAnimationControl()->CreateDefaultAnimationFrames());
        ASSERT_EQ(m_view->GetAnimationControl()->GetNumAnimationSteps(), 3);
    }

    // What the X server shows in the window, top row first.
    std::vector<unsigned long> WindowPixels() {
        const vornqttest::WindowPicture picture = ReadWindow();
        // A read of any other size counts as nothing shown, so SettledWindow keeps waiting instead
        // of comparing partial pictures.
        if (picture.width != kWidth || picture.height != kHeight) return {};
        return picture.pixels;
    }

    // Repaints until the window shows the red square in two equal grabs.
    std::vector<unsigned long> SettledWindow() {
        // Repaints and reads the window until its centre pixel is pure red and equals the previous
        // read; returns an empty vector once vornqttest::kDeadlineMs passes, which the test
        // reports as the window never showing the picture.
        std::vector<unsigned long> shown, previous;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < vornqttest::kDeadlineMs) {
            m_widget->update();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            shown = WindowPixels();
            // The centre pixel: for 120 x 90 the index is 45 * 120 + 60 = 5460.
            const bool red = !shown.empty() && shown[(kHeight / 2) * kWidth + kWidth / 2] == 0xff0000;
            if (red && shown == previous) return shown;
            previous = shown;
        }
        return {};
    }

    vorntest::TempDir m_dir;
    StepView* m_view = nullptr;
    VTFrameSet* m_frameSets[3] = {nullptr, nullptr, nullptr};
};

}  // namespace imageexportondisplay

using namespace imageexportondisplay;

TEST_F(ImageExportOnDisplay, AFullHDImageAndAnAVIAreMadeWithoutTouchingTheWindow) {
    const std::vector<unsigned long> before = SettledWindow();
    ASSERT_FALSE(before.empty()) << "the window never showed the picture";
    // Kept to check that neither export leaves the view on another render context.
    VTRenderContext* windowContext = m_view->GetDrawContext()->GetRenderContext();

    {
        VTImageExporter exporter;
        // 1920 x 1080 is far larger than the 120 x 90 window, so the image cannot come from the
        // window's framebuffer; the red centre pixel at (960, 540) shows the square drawn at that
        // size.
        ASSERT_TRUE(exporter.SetImageSize(1920, 1080));
        ASSERT_TRUE(exporter.AttachView(m_view));
        const std::string path = m_dir.File("full.bmp");
        VTRGBImage image;
        ASSERT_TRUE(exporter.RenderImage(&image));
        ASSERT_EQ(image.GetWidth(), 1920);
        ASSERT_EQ(image.GetHeight(), 1080);
        const VTColorUbyte centre = image.GetPixel(960, 540);
        EXPECT_EQ(centre.red, 255);
        EXPECT_EQ(centre.green, 0);
        ASSERT_TRUE(exporter.SaveImage(4, path.c_str(), false, nullptr));
        vorntest::ReadPicture picture;
        std::string error;
        // An independent reader confirms the saved file holds the full size.
        ASSERT_TRUE(vorntest::ReadWithPillow(path, &picture, &error)) << error;
        EXPECT_EQ(picture.width, 1920);
        EXPECT_EQ(picture.height, 1080);
    }
    // After the exporter's scope ends, the view is back on the window's context and the window
    // still shows the same pixels.
    EXPECT_EQ(m_view->GetDrawContext()->GetRenderContext(), windowContext);
    EXPECT_EQ(WindowPixels(), before);

    {
        VTAnimationExporter exporter;
        ASSERT_TRUE(exporter.SetImageSize(160, 120));
        ASSERT_TRUE(exporter.AttachView(m_view));
        // The exporter is scoped so that it is gone before ffprobe reads the file and before the
        // window is checked again.
        ASSERT_TRUE(VTCreateAVIFromAnimation(nullptr, m_dir.File("steps.avi").c_str(), &exporter, 10, 24, nullptr, true,
                                             ""));
    }
    std::string output;
    // ffprobe decodes the video stream and prints width, height and decoded frame count as one
    // comma-separated line.
    ASSERT_EQ(vorntest::RunCommand("ffprobe -v error -count_frames -select_streams v -show_entries "
                                   "stream=width,height,nb_read_frames -of csv=p=0 '" +
                                       m_dir.File("steps.avi") + "'",
                                   &output),
              0)
        << output;
    // Trailing newlines are cut before comparing; 3 frames means one per animation step.
    EXPECT_EQ(output.substr(0, output.find_last_not_of("\n") + 1), "160,120,3");
    EXPECT_EQ(m_view->GetDrawContext()->GetRenderContext(), windowContext);
    EXPECT_EQ(WindowPixels(), before);
    int width = 0, height = 0;
    // Exports at 1920 x 1080 and 160 x 120 must not leave the view's viewport at their sizes.
    m_view->GetViewportSize(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}
