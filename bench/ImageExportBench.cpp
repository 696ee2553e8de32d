// The image and animation exporters off screen: rendering and saving a
// 1920 x 1080 view (BMP from the bitmap form, JPEG through the memory
// encoder), a 100-frame 640 x 480 AVI (uncompressed and MJPEG) in frames per
// second, and JPEG encoding of a 1920 x 1080 picture to memory beside
// `cjpeg -quality 100` on the same picture (the cjpeg figure includes its
// start-up and reading the PPM).
//
//   vorn_bench_export [scratch folder]
#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchBlock.h"
#include "VTOAVIWriter.h"
#include "VTOAnimationControl.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOImageJPEG.h"
#include "VTORenderContextWin.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace {

// Draws a shaded gradient and a square that moves with the frame.
class GradientView : public VTView {
public:
    GradientView() : VTView(1) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        // t steps from 0 to 0.99 with the frame index modulo 100, so the white square's left edge
        // slides from -0.8 to 0.19 and starts over every 100 frames; frame 150 gives t = 0.5 and a
        // left edge at -0.3.
        const float t = static_cast<float>(position.iFrameIndex % 100) / 100.0f;
        // Both matrices are pushed and reset to identity so the quad is drawn in normalized device
        // coordinates whatever the view set up; the pops below undo this in reverse order and
        // leave GL_MODELVIEW current.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // With lighting and depth testing off, the vertex colours show as given and the square
        // drawn after the quad always lands on top of it.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glBegin(GL_QUADS);
        glColor3f(1.0f, 0.2f, 0.1f);
        glVertex2f(-0.9f, -0.9f);
        glColor3f(0.1f, 0.9f, 0.2f);
        glVertex2f(0.9f, -0.9f);
        glColor3f(0.2f, 0.3f, 1.0f);
        glVertex2f(0.9f, 0.9f);
        glColor3f(0.9f, 0.9f, 0.1f);
        glVertex2f(-0.9f, 0.9f);
        glEnd();
        glColor3f(1.0f, 1.0f, 1.0f);
        glRectf(-0.8f + t, -0.2f, -0.6f + t, 0.2f);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // The gradient is drawn first, then the base class draws with the same arguments, and its
        // result is returned.
        return VTView::DrawFrameSets(dc, position, flag);
    }
};

// Gives the file's size in millions of bytes, or 0 when it cannot be opened; a 2,000,000-byte file
// gives 2.0.
double FileMB(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0.0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "/tmp";
    char scratch[4096];
    // mkdtemp needs the path to end in XXXXXX, replaces them in place with a unique suffix and
    // creates the folder, so scratch then holds the real path.
    std::snprintf(scratch, sizeof scratch, "%s/vorn-export-bench-XXXXXX", folder.c_str());
    if (!mkdtemp(scratch)) {
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", folder.c_str());
        return 1;
    }
    const std::string dir = scratch;

    VTRenderContextWin context;
    // This context only has to be current for the views to draw; the picture sizes are set on each
    // exporter below.
    if (!context.CreatePBuffer(64, 48)) {
        std::fprintf(stderr, "no off-screen OpenGL context\n");
        return 1;
    }
    GradientView view;
    view.SetRenderContext(&context);
    view.SetViewport(0, 0, 64, 48);
    view.GetSettings()->SetShowTitle(false);
    view.GetSettings()->SetShowStateInfo(false);
    // The one reference added here keeps the frame set alive until it is released after
    // RemoveFrameSets at the end.
    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    frameSet->SetNumFrames(100);
    view.AddFrameSet(frameSet);
    view.SetCurrentFramePosition(VTFramePosition(0, 0));
    view.GetAnimationControl()->CreateDefaultAnimationFrames();
    // One 1920 x 1080 RGB picture is 6,220,800 bytes, 6.22 MB, the amount every MB/s figure below
    // is measured against.
    const double pictureMB = 1920.0 * 1080.0 * 3.0 / 1e6;

    // 1920 x 1080 rendered and saved.
    {
        VTImageExporter exporter;
        exporter.SetUsePBuffer(false);
        exporter.SetImageSize(1920, 1080);
        exporter.AttachView(&view);
        // Each figure is the mean of five runs: the total seconds divided by runs.
        const int runs = 5;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) exporter.SaveImage(4, (dir + "/full.bmp").c_str(), true, nullptr);
        const double bmp = vornbench::Seconds(start) / runs;
        VTRGBImage image;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            exporter.RenderImage(&image);
            int length = 0;
            // The encoder hands back a new[] buffer and its length, freed with delete[] after
            // writing; if fopen fails the encoding is still timed.
            VTubyte* jpeg = VTJPEGEncodeToMemory(&image, &length);
            FILE* f = std::fopen((dir + "/full.jpg").c_str(), "wb");
            if (f) {
                std::fwrite(jpeg, 1, static_cast<size_t>(length), f);
                std::fclose(f);
            }
            delete[] jpeg;
        }
        const double jpg = vornbench::Seconds(start) / runs;
        std::printf("render and save 1920 x 1080 BMP : %7.1f ms  %7.1f MB/s of picture\n", bmp * 1e3, pictureMB / bmp);
        std::printf("render and save 1920 x 1080 JPEG: %7.1f ms  %7.1f MB/s of picture\n", jpg * 1e3, pictureMB / jpg);

        // The same picture to memory, beside cjpeg on a PPM of it.
        image.Save(1, (dir + "/full.ppm").c_str());
        // The image holds the last render of the JPEG loop, so this timing and cjpeg work on the
        // same pixels, without rendering or writing a file.
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            int length = 0;
            delete[] VTJPEGEncodeToMemory(&image, &length);
        }
        const double memory = vornbench::Seconds(start) / runs;
        std::printf("JPEG 1920 x 1080 to memory      : %7.1f ms  %7.1f MB/s\n", memory * 1e3, pictureMB / memory);
        const std::string command = "cjpeg -quality 100 -outfile '" + dir + "/cjpeg.jpg' '" + dir + "/full.ppm'";
        start = std::chrono::steady_clock::now();
        bool ran = true;
        // The loop stops at the first non-zero exit status, so a missing cjpeg costs one try and
        // its time is not printed.
        for (int i = 0; i < runs && ran; ++i) ran = std::system(command.c_str()) == 0;
        const double cjpeg = vornbench::Seconds(start) / runs;
        if (ran)
            std::printf("cjpeg -quality 100 (same picture): %6.1f ms  %7.1f MB/s\n", cjpeg * 1e3, pictureMB / cjpeg);
        else
            std::printf("cjpeg -quality 100: not available\n");
    }

    // 100 frames of 640 x 480 as an AVI.
    for (bool mjpeg : {false, true}) {
        VTAnimationExporter exporter;
        exporter.SetUsePBuffer(false);
        exporter.SetImageSize(640, 480);
        exporter.AttachView(&view);
        const std::string path = dir + (mjpeg ? "/mjpeg.avi" : "/raw.avi");
        const auto start = std::chrono::steady_clock::now();
        // The flag picks the file name, the "MJPG" string and the argument before it; uncompressed
        // runs first, then MJPEG.
        const bool written =
            VTCreateAVIFromAnimation(nullptr, path.c_str(), &exporter, 25, 24, nullptr, !mjpeg, mjpeg ? "MJPG" : "");
        // The rate is 100 frames over the whole call's time, file writing included; FileMB reports
        // 0 if no file was made.
        const double seconds = vornbench::Seconds(start);
        std::printf("100-frame 640 x 480 AVI %-12s: %s %6.1f frames/s, %6.1f MB\n", mjpeg ? "MJPEG" : "uncompressed",
                    written ? "" : "FAILED", 100.0 / seconds, FileMB(path));
    }

    // The frame set is removed from the view before its reference is dropped, then the context is
    // detached and the scratch folder deleted.
    view.RemoveFrameSets(0);
    VTRefCountClass::Release(frameSet);
    view.DetachRenderContext();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
