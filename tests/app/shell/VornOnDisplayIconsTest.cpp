// The toolbars of the running program show the pictures drawn for their
// actions: with the sample open on the display, every toolbar icon is found
// in a grab of the window, pixel for pixel, once each, in the toolbars'
// order along one row; at double scale (QT_SCALE_FACTOR=2) the icons are the
// 32-pixel pictures, not the small ones enlarged.
// Qt before Xlib, whose macros (Bool, Status) would break it.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <array>
#include <cstdlib>
#include <memory>

#include "ResourcePicturesSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vornicons {

// One way a toolbar picture can show: its pixels that are wholly opaque, as
// (x, y, 0xRRGGBB); the semi-transparent ones blend with the button.
struct Shape {
    int width = 0, height = 0;
    std::vector<std::array<unsigned long, 3>> opaque;
};

Shape ShapeOf(const QImage& picture) {
    Shape shape;
    shape.width = picture.width();
    shape.height = picture.height();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                shape.opaque.push_back({static_cast<unsigned long>(x), static_cast<unsigned long>(y),
                                        static_cast<unsigned long>(picture.pixel(x, y) & 0xffffff)});
    return shape;
}

// The picture as the toolbar shows it for an enabled action, and as Qt's
// style greys it for a disabled one.
std::vector<Shape> Appearances(const QImage& picture) {
    QStyleOption option;
    option.palette = QApplication::palette();
    const QPixmap disabled =
        QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(picture), &option);
    return {ShapeOf(picture), ShapeOf(disabled.toImage().convertToFormat(QImage::Format_ARGB32))};
}

// The top of the window (menu bar and toolbars), as 0xRRGGBB rows.
struct Grab {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    unsigned long At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Grab GrabTop(Display* display, Window window, int height) {
    Grab grab;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return grab;
    grab.width = attributes.width;
    grab.height = std::min(height, attributes.height);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(grab.width),
                              static_cast<unsigned>(grab.height), AllPlanes, ZPixmap);
    if (!image) return Grab();
    grab.pixels.reserve(static_cast<size_t>(grab.width) * grab.height);
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) grab.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return grab;
}

bool Near(unsigned long a, unsigned long b) {
    return std::abs(Red(a) - Red(b)) <= 1 && std::abs(Green(a) - Green(b)) <= 1 && std::abs(Blue(a) - Blue(b)) <= 1;
}

// Every place of the grab where the shape shows, as its top-left corner.
std::vector<std::pair<int, int>> Find(const Grab& grab, const Shape& shape) {
    std::vector<std::pair<int, int>> places;
    if (shape.opaque.empty()) return places;
    const auto& first = shape.opaque.front();
    for (int y = 0; y + shape.height <= grab.height; ++y) {
        for (int x = 0; x + shape.width <= grab.width; ++x) {
            if (!Near(grab.At(x + int(first[0]), y + int(first[1])), first[2])) continue;
            bool all = true;
            for (const auto& p : shape.opaque)
                if (!Near(grab.At(x + int(p[0]), y + int(p[1])), p[2])) {
                    all = false;
                    break;
                }
            if (all) places.emplace_back(x, y);
        }
    }
    return places;
}

// Where each toolbar picture shows in the window (one place each, or the
// count of places found when it shows none or more than once).
struct Finding {
    std::vector<std::pair<int, int>> places;  // one per toolbar picture
    std::string trouble;                      // empty when every picture shows once
};

Finding FindToolbarPictures(const Grab& grab, const std::vector<std::vector<Shape>>& pictures) {
    Finding finding;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<std::pair<int, int>> places;
        for (const Shape& shape : pictures[i]) {
            const auto found = Find(grab, shape);
            places.insert(places.end(), found.begin(), found.end());
        }
        if (places.size() != 1) {
            finding.trouble += std::string(respictures::kToolbarPictures[i]) + " shows " +
                               std::to_string(places.size()) + " times; ";
            finding.places.emplace_back(-1, -1);
        } else {
            finding.places.push_back(places.front());
        }
    }
    return finding;
}

// Starts the program with the sample on the display (with the settings)
// and waits until the top of its window shows every toolbar picture once;
// the places found, in the toolbars' order, or a failure.
void ExpectToolbarPictures(Display* display, const std::string& sample, const std::vector<std::string>& environment,
                           int scale) {
    // The test's own application object greys pictures as the program's
    // style does; it draws nothing.
    std::unique_ptr<QApplication> application;
    int argc = 1;
    char name[] = "vorn-icons-test";
    char* argv[] = {name, nullptr};
    if (!QApplication::instance()) application.reset(new QApplication(argc, argv));

    std::vector<std::vector<Shape>> pictures;
    for (size_t i = 0; i < respictures::kToolbarPictureCount; ++i) {
        const QString path = QString::fromLatin1(respictures::kToolbarPictures[i]);
        const QImage picture = respictures::LoadPicture(scale == 2 ? respictures::DoubleScalePath(path) : path);
        ASSERT_EQ(picture.size(), QSize(16 * scale, 16 * scale)) << respictures::kToolbarPictures[i];
        pictures.push_back(Appearances(picture));
    }

    vorntest::TempDir config;
    const pid_t pid = StartVorn(config, sample, false, environment);
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u) << "no main window appeared";
    guard.Watch(display, window);

    Finding finding;
    const bool shown = WaitUntil([&] {
        finding = FindToolbarPictures(GrabTop(display, window, 120 * scale), pictures);
        return finding.trouble.empty();
    });
    ASSERT_TRUE(shown) << finding.trouble;

    // One row, left to right in the toolbars' order, no two overlapping.
    for (size_t i = 1; i < finding.places.size(); ++i) {
        SCOPED_TRACE(respictures::kToolbarPictures[i]);
        EXPECT_EQ(finding.places[i].second, finding.places[0].second);
        EXPECT_GE(finding.places[i].first, finding.places[i - 1].first + 16 * scale);
    }
}

}  // namespace vornicons

TEST_F(VornOnDisplay, ToolbarsShowTheirOwnIcons) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    // No desktop icon theme: the bundled pictures show.
    vorntest::TempDir noThemes;
    vornicons::ExpectToolbarPictures(display, sample, {"XDG_DATA_DIRS=" + noThemes.Path(), "XDG_CURRENT_DESKTOP="},
                                     1);
}

// At double scale the window needs twice the room: a private server with a
// screen twice as wide as the shared display's holds the toolbars in a row.
TEST_F(VornOnDisplay, ToolbarsShowTheirLargeIconsAtDoubleScale) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    PrivateXServer server("2560x2048");
    if (server.Name().empty()) GTEST_SKIP() << "no private X server (Xvfb) could be started";
    struct Connection {
        Display* display;
        ~Connection() {
            if (display) XCloseDisplay(display);
        }
    } large{XOpenDisplay(server.Name().c_str())};
    ASSERT_NE(large.display, nullptr) << server.Name();
    vorntest::TempDir noThemes;
    vornicons::ExpectToolbarPictures(large.display, sample,
                                     {"DISPLAY=" + server.Name(), "QT_SCALE_FACTOR=2",
                                      "XDG_DATA_DIRS=" + noThemes.Path(), "XDG_CURRENT_DESKTOP="},
                                     2);
}
