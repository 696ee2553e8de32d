// A live GLX view widget on the display shows a view with a fixture frame set;
// its picture, captured from the window's framebuffer, is saved in each of
// the six image formats and read back by independent readers (Pillow,
// Ghostscript for EPS) as the window shows it, read from the X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ImageReaders.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTORenderContextWin.h"
#include "VTOView.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
#include "VTQApplication.h"
// Includes Xlib, whose macros clash with ordinary names: last.
#include "QtDisplayTestSupport.h"

namespace imagefilesondisplay {

// A view that draws the fixture picture with its frame set: colour bands, a
// smooth gradient (many distinct colours for the quantising formats) and a
// few sharp edges, in window coordinates.
class FixtureView : public VTView {
public:
    FixtureView() : VTView(77) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, 96, 0, 64, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glShadeModel(GL_SMOOTH);
        glBegin(GL_QUADS);
        glColor3ub(255, 0, 0);
        glVertex2i(4, 4);
        glColor3ub(0, 200, 50);
        glVertex2i(92, 4);
        glColor3ub(40, 60, 255);
        glVertex2i(92, 30);
        glColor3ub(250, 250, 0);
        glVertex2i(4, 30);
        glEnd();
        const VTubyte bands[4][3] = {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
        for (int i = 0; i < 4; ++i) {
            glColor3ubv(bands[i]);
            glRecti(8 + 20 * i, 36, 24 + 20 * i, 58);
        }
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

class ImageFilesOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    // Away from the top left corner, where the other display tests' windows
    // open while they run beside this one: a window over this one would
    // change the grabbed pixels.
    ImageFilesOnDisplay() : ViewOnDisplayTest(kWidth, kHeight, 1000, 800) {}

    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        // The fixture frame set (one frame) in a view that draws the fixture picture.
        m_frameSet = Hold(new VTFrameSet());
        m_frameSet->SetNumFrames(1);
        m_view = new FixtureView();
        m_view->AddFrameSet(m_frameSet);
        m_view->SetCurrentFramePosition(VTFramePosition(0, 0));
        m_view->GetSettings()->GetBackground()->SetCenterColor(VTColorUbyte(30, 40, 60));
        ASSERT_TRUE(AttachView(m_view));
    }

    // What the X server shows in the window, bottom row first, R, G, B.
    std::vector<unsigned char> WindowPixels() {
        const vornqttest::WindowPicture picture = ReadWindow();
        if (picture.width != kWidth || picture.height != kHeight) return {};
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long p = picture.At(x, y);
                unsigned char* out = &pixels[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
                out[0] = static_cast<unsigned char>(p >> 16);
                out[1] = static_cast<unsigned char>(p >> 8);
                out[2] = static_cast<unsigned char>(p);
            }
        return pixels;
    }

    vorntest::TempDir m_dir;
    FixtureView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace imagefilesondisplay

using namespace imagefilesondisplay;

TEST_F(ImageFilesOnDisplay, TheWindowsPictureReadsBackFromEveryFormat) {
    // Draw until the window shows the model and two grabs agree.
    std::vector<unsigned char> shown, previous;
    QElapsedTimer clock;
    clock.start();
    bool settled = false;
    while (clock.elapsed() < vornqttest::kDeadlineMs) {
        m_widget->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        shown = WindowPixels();
        bool hasRed = false;
        for (size_t i = 0; i + 2 < shown.size(); i += 3) hasRed = hasRed || (shown[i] > 200 && shown[i + 1] < 50);
        if (hasRed && shown == previous) {
            settled = true;
            break;
        }
        previous = shown;
    }
    ASSERT_TRUE(settled) << "the window never showed the picture";
    EXPECT_GT(m_view->draws, 0);

    // The picture from the window's framebuffer: the back buffer keeps the
    // last drawing swapped to the window (the front buffer of a GLX window on
    // the virtual server reads back black).
    ASSERT_TRUE(m_widget->GetRenderContext()->MakeCurrent());
    glFinish();
    VTRGBImage image;
    const int origin[2] = {0, 0};
    const int size[2] = {kWidth, kHeight};
    ASSERT_TRUE(image.CaptureFramebuffer(origin, size, false));
    ASSERT_EQ(shown, std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetDataSize()));

    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {{"view.ppm", VTRGBImage::FORMAT_PPM}, {"view.rgb", VTRGBImage::FORMAT_SGIRGB},
                          {"view.tif", VTRGBImage::FORMAT_TIFF}, {"view.bmp", VTRGBImage::FORMAT_BMP},
                          {"view.gif", VTRGBImage::FORMAT_GIF},  {"view.eps", VTRGBImage::FORMAT_EPS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.File(c.name);
        ASSERT_TRUE(image.Save(c.format, VTString(path.c_str())));
        vorntest::ReadPicture read;
        std::string error;
        if (c.format == VTRGBImage::FORMAT_GIF) {
            // The indices of the window's colours on the fixed palette.
            ASSERT_TRUE(vorntest::ReadWithPillow(path, &read, &error, true)) << error;
            ASSERT_EQ(static_cast<size_t>(kWidth * kHeight), read.bytes.size());
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned char* p = &shown[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
                    wrong += read.bytes[static_cast<size_t>(y) * kWidth + x] !=
                             vorntest::GIFPaletteIndex(p[0], p[1], p[2], x, y);
                }
            EXPECT_EQ(0, wrong);
            continue;
        }
        if (c.format == VTRGBImage::FORMAT_EPS)
            ASSERT_TRUE(vorntest::RenderEPSWithGhostscript(path, kWidth, kHeight, &read, &error)) << error;
        else
            ASSERT_TRUE(vorntest::ReadWithPillow(path, &read, &error)) << error;
        ASSERT_EQ(kWidth, read.width);
        ASSERT_EQ(kHeight, read.height);
        // Ghostscript's colour management may move a value by one.
        EXPECT_LE(vorntest::LargestDifference(shown, vorntest::BottomUp(read)),
                  c.format == VTRGBImage::FORMAT_EPS ? 1 : 0);
    }
    // Loaded again through the engine's readers, BMP and SGI match exactly.
    for (const char* name : {"view.bmp", "view.rgb"}) {
        VTRGBImage back;
        ASSERT_TRUE(back.Load(VTString(m_dir.File(name).c_str()), 0, nullptr)) << name;
        EXPECT_EQ(shown, std::vector<unsigned char>(back.GetData(), back.GetData() + back.GetDataSize())) << name;
    }
}
