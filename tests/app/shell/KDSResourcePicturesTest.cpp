// The pictures of the resource bundle: every action shows the icon of its
// resource path, at 16 and 32 pixels, no two icons alike and each readable on
// light and on dark toolbars; the desktop's icon theme is preferred where a
// freedesktop name fits; the cursors keep their hot spots on their marks; the
// navigation-cube faces carry their labels; and the build tool that renders
// the SVG sources refuses a broken picture with a clear message.
#include <sys/wait.h>

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KDSAPIViewWidget.h"
#include "KDSActionTools.h"
#include "KDSMainWindow.h"
#include "ResourcePicturesSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOImage.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace respicturestest {

using namespace respictures;

// The icon theme of the test: one that does not exist, or one made for the
// test; the theme Qt had is back when the object goes.
class IconThemeForTest {
public:
    IconThemeForTest(const QStringList& searchPaths, const QString& name)
        : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()) {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(name);
    }
    ~IconThemeForTest() {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QStringList m_paths;
    QString m_name;
};

QImage Shown(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

int Luma(QRgb pixel) { return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000; }

// The pixels that stand out from the background: a brightness at least 60
// apart from it (of 255). A readable icon has 6 % of its square so.
int StandingOut(const QImage& picture, const QColor& background) {
    const QImage laid = OverBackground(picture, background);
    const int ground = Luma(background.rgb());
    int count = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            if (std::abs(Luma(laid.pixel(x, y)) - ground) >= 60) ++count;
    return count;
}

bool IsInk(const QImage& picture, int x, int y) {
    const QRgb pixel = picture.pixel(x, y);
    return qAlpha(pixel) == 255 && Luma(pixel) < 64;
}

}  // namespace respicturestest

using namespace respicturestest;

// Every action of the menus and toolbars shows the picture of its resource path, which
// exists at 16 and at 32 pixels; no two pictures of different actions are
// alike at either size (4 % of their pixels differ at least, a stroke's
// worth), and each stands out on a light and on a dark toolbar.
TEST_F(ShellTest, ActionIconsShowTheirOwnPicturesDistinctAndReadable) {
    IconThemeForTest noTheme({}, QStringLiteral("vorn-test-no-theme"));
    AppHolder holder;
    KDSMainWindow window;
    EXPECT_EQ(window.iconSize(), QSize(16, 16));

    std::vector<QImage> small, large;
    for (size_t i = 0; i < kActionPictureCount; ++i) {
        const ActionPicture& row = kActionPictures[i];
        SCOPED_TRACE(row.text);
        QAction* action = window.GetAction(QString::fromLatin1(row.text));
        ASSERT_NE(action, nullptr);
        const QImage picture = LoadPicture(row.path);
        const QImage doubled = LoadPicture(DoubleScalePath(row.path));
        ASSERT_EQ(picture.size(), QSize(16, 16));
        ASSERT_EQ(doubled.size(), QSize(32, 32));
        EXPECT_EQ(DifferingPixels(Shown(action->icon()), picture), 0);
        for (const QImage& image : {picture, doubled}) {
            const int pixels = image.width() * image.height();
            EXPECT_GE(StandingOut(image, QColor(0xef, 0xef, 0xef)), pixels * 6 / 100);
            EXPECT_GE(StandingOut(image, QColor(0x31, 0x36, 0x3b)), pixels * 6 / 100);
        }
        small.push_back(picture);
        large.push_back(doubled);
    }
    for (size_t i = 0; i < small.size(); ++i) {
        for (size_t j = i + 1; j < small.size(); ++j) {
            SCOPED_TRACE(std::string(kActionPictures[i].path) + " and " + kActionPictures[j].path);
            EXPECT_GE(DifferingPixels(small[i], small[j]), 256 / 25);
            EXPECT_GE(DifferingPixels(large[i], large[j]), 1024 / 25);
        }
    }
}

// With a desktop icon theme that has document-open and zoom-in, the actions
// whose meaning those names give show the theme's icons; an action the theme
// has no icon for (zoom-out), or whose picture no freedesktop name fits,
// keeps the bundled picture.
TEST_F(ShellTest, ActionIconsPreferTheDesktopThemeWhereANameFits) {
    vorntest::TempDir themes;
    const QString folder = QString::fromStdString(themes.File("vorn-test-theme"));
    ASSERT_TRUE(QDir().mkpath(folder + "/16x16/actions"));
    ASSERT_TRUE(vorntest::WriteFile((folder + "/index.theme").toStdString(),
                                    "[Icon Theme]\nName=vorn-test-theme\nDirectories=16x16/actions\n\n"
                                    "[16x16/actions]\nSize=16\nType=Fixed\n"));
    QImage themed(16, 16, QImage::Format_ARGB32);
    themed.fill(QColor(255, 0, 255));
    for (const char* name : {"document-open", "zoom-in"})
        ASSERT_TRUE(themed.save(folder + "/16x16/actions/" + name + ".png"));

    IconThemeForTest theme({QString::fromStdString(themes.Path())}, QStringLiteral("vorn-test-theme"));
    AppHolder holder;
    KDSMainWindow window;
    EXPECT_EQ(Shown(window.GetAction("&Open Pelar Result File...")->icon()), themed);
    EXPECT_EQ(Shown(window.GetAction("Zoom &In")->icon()), themed);
    EXPECT_EQ(Shown(window.GetAction("Zoom &Out")->icon()), LoadPicture(":/zoomout.png"));
    EXPECT_EQ(Shown(window.GetAction("Show as &Surface")->icon()), LoadPicture(":/surface.png"));

    const struct {
        const char* path;
        const char* name;
    } names[] = {{":/fileopen.png", "document-open"},     {":/imageToClip.png", "edit-copy"},
                 {":/exit.png", "application-exit"},      {":/about.png", "help-about"},
                 {":/zoomin.png", "zoom-in"},             {":/zoomout.png", "zoom-out"},
                 {":/squareup.png", "zoom-fit-best"},     {":/rotatecw.png", "object-rotate-right"},
                 {":/rotateccw.png", "object-rotate-left"}, {":/rotateleft.png", ""},
                 {":/imageToClipRubberband.png", ""},     {":/zoom.png", ""}};
    for (const auto& n : names) EXPECT_EQ(KDSThemeIconName(n.path), QString::fromLatin1(n.name)) << n.path;
}

// Each cursor of the view's table keeps its hot spot, and the hot spot lies
// on its picture's mark: the centre pixel of the cross hairs and pan arrows
// (the mark mirrors about it), the tip of the clip pointer and the corner of
// the rubber band (nothing of the mark above or left of it but its rim).
TEST_F(ShellTest, CursorsKeepTheirHotSpotsOnTheirMarks) {
    enum Mark { CENTRED, MIRRORED, TIP };
    const struct {
        int index;
        const char* path;
        int x, y;
        Mark mark;
        int radius;  // of the mirrored part
    } cursors[] = {
        {KDSAPIViewWidget::CURSOR_PAN, ":/Cursors/cur_pan.png", 16, 16, MIRRORED, 15},
        {KDSAPIViewWidget::CURSOR_ZOOM, ":/Cursors/cur_zoom.png", 16, 16, CENTRED, 0},
        {KDSAPIViewWidget::CURSOR_ROTATE, ":/Cursors/cur_rotate.png", 16, 16, CENTRED, 0},
        {KDSAPIViewWidget::CURSOR_RUBBERBAND, ":/Cursors/cur_rubzoom.png", 2, 6, TIP, 0},
        {KDSAPIViewWidget::CURSOR_CLIP, ":/Cursors/cur_clip.png", 3, 4, TIP, 0},
        {KDSAPIViewWidget::CURSOR_PICK_DIALOG, ":/Cursors/cur_pick.png", 16, 17, MIRRORED, 13},
        {KDSAPIViewWidget::CURSOR_ROTATION_POINT, ":/Cursors/cur_pick.png", 16, 17, MIRRORED, 13},
        {KDSAPIViewWidget::CURSOR_MEASURE_FIRST, ":/Cursors/cur_pickMeasurement1.png", 10, 10, MIRRORED, 7},
        {KDSAPIViewWidget::CURSOR_MEASURE_SECOND, ":/Cursors/cur_pickMeasurement2.png", 10, 10, MIRRORED, 7},
    };
    AppHolder holder;
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.path);
        const QImage picture = LoadPicture(c.path);
        ASSERT_EQ(picture.size(), QSize(32, 32));
        const QCursor cursor = KDSGetCursor(c.index);
        EXPECT_EQ(cursor.hotSpot(), QPoint(c.x, c.y));
        EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), picture);
        EXPECT_GE(qAlpha(picture.pixel(c.x, c.y)), 192);
        if (c.mark != TIP) {
            EXPECT_TRUE(IsInk(picture, c.x, c.y));
        }
        if (c.mark == MIRRORED) {
            for (int dy = -c.radius; dy <= c.radius; ++dy)
                for (int dx = -c.radius; dx <= c.radius; ++dx)
                    ASSERT_NEAR(qAlpha(picture.pixel(c.x + dx, c.y + dy)), qAlpha(picture.pixel(c.x - dx, c.y + dy)),
                                64)
                        << dx << " " << dy;
            for (int dy = -c.radius; dy <= c.radius; ++dy)
                for (int dx = -c.radius; dx <= c.radius; ++dx)
                    ASSERT_NEAR(qAlpha(picture.pixel(c.x + dx, c.y + dy)), qAlpha(picture.pixel(c.x + dx, c.y - dy)),
                                64)
                        << dx << " " << dy;
        }
        if (c.mark == TIP) {
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    if (qAlpha(picture.pixel(x, y)) > 32) {
                        ASSERT_GE(x, c.x - 2) << x << " " << y;
                        ASSERT_GE(y, c.y - 2) << x << " " << y;
                    }
        }
    }
}

// The six faces of the navigation cube: pictures of the proportions of the
// band they cover, white where the face's colour is to show, with a dark
// label of sign and axis. The faces of one axis share the letter and differ
// in the sign (the plus has a stroke across the bar, the minus none); the
// letters of the three axes differ. The engine receives each picture whole.
TEST_F(ShellTest, NavigationCubeFacesCarryTheirLabels) {
    const struct {
        const char* positive;
        const char* negative;
    } axes[] = {{":/NavCube/navcube_posx.png", ":/NavCube/navcube_negx.png"},
                {":/NavCube/navcube_posy.png", ":/NavCube/navcube_negy.png"},
                {":/NavCube/navcube_posz.png", ":/NavCube/navcube_negz.png"}};
    AppHolder holder;
    KDSAPIViewWidget widget(nullptr);
    std::vector<QImage> letters;
    for (const auto& axis : axes) {
        QImage faces[2];
        for (int sign = 0; sign < 2; ++sign) {
            const char* path = sign == 0 ? axis.positive : axis.negative;
            SCOPED_TRACE(path);
            const QImage face = LoadPicture(path);
            ASSERT_FALSE(face.isNull());
            EXPECT_NEAR(double(face.width()) / face.height(), 1.0 / 0.65, 0.02);
            int white = 0, ink = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    if (face.pixel(x, y) == qRgb(255, 255, 255)) ++white;
                    if (IsInk(face, x, y)) ++ink;
                }
            const int pixels = face.width() * face.height();
            EXPECT_GE(white, pixels * 7 / 10);
            EXPECT_GE(ink, pixels / 20);

            VTRGBImage* engineImage = widget.LoadEngineImage(QString::fromLatin1(path));
            ASSERT_NE(engineImage, nullptr);
            EXPECT_EQ(engineImage->GetWidth(), face.width());
            EXPECT_EQ(engineImage->GetHeight(), face.height());
            int differing = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const VTColorUbyte pixel = engineImage->GetPixel(x, face.height() - 1 - y);
                    const QRgb expected = face.pixel(x, y);
                    if (pixel.red != qRed(expected) || pixel.green != qGreen(expected) ||
                        pixel.blue != qBlue(expected))
                        ++differing;
                }
            EXPECT_EQ(differing, 0);
            VTRefCountClass::Release(engineImage);
            faces[sign] = face;
        }
        // The sign stands left of 47 % of the width, the letter right of it.
        const int split = faces[0].width() * 47 / 100;
        const QRect signPart(0, 0, split, faces[0].height());
        const QRect letterPart(split, 0, faces[0].width() - split, faces[0].height());
        EXPECT_EQ(DifferingPixels(faces[0].copy(letterPart), faces[1].copy(letterPart)), 0) << axis.positive;
        EXPECT_GT(DifferingPixels(faces[0].copy(signPart), faces[1].copy(signPart)), 100) << axis.positive;
        const int signColumn = faces[0].width() * 32 / 100, aboveBar = faces[0].height() * 40 / 100;
        EXPECT_TRUE(IsInk(faces[0], signColumn, aboveBar)) << axis.positive;
        EXPECT_EQ(qRgb(255, 255, 255), faces[1].pixel(signColumn, aboveBar)) << axis.negative;
        letters.push_back(faces[0].copy(letterPart));
    }
    const int letterPixels = letters[0].width() * letters[0].height();
    EXPECT_GT(DifferingPixels(letters[0], letters[1]), letterPixels / 20);
    EXPECT_GT(DifferingPixels(letters[0], letters[2]), letterPixels / 20);
    EXPECT_GT(DifferingPixels(letters[1], letters[2]), letterPixels / 20);
}

// The build tool renders a picture at its size times the scale, and refuses
// with a message that names the file, never writing a picture then: a broken
// picture, one without a size, text (a picture must not depend on the fonts
// of the build machine), an element or effect it does not draw, a reference
// to nothing, and a wrong scale.
TEST(ResourcePictureRenderer, RendersPicturesAndRefusesBrokenOnes) {
    vorntest::TempDir dir;
    const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    const std::string sized = open + "width=\"16\" height=\"16\">";
    const struct {
        const char* name;
        std::string text;  // empty: the file is missing
    } files[] = {
        {"good.svg", open + "width=\"16\" height=\"8\" viewBox=\"0 0 16 8\"><rect width=\"8\" height=\"8\" "
                            "fill=\"#ff0000\"/></svg>\n"},
        {"broken.svg", open + "width=\"16\"><path d=\""},
        {"sizeless.svg", open + "><rect width=\"8\" height=\"8\"/></svg>\n"},
        {"missing.svg", ""},
        {"lettered.svg", sized + "<text x=\"2\" y=\"12\">A</text></svg>\n"},
        {"filtered.svg", sized + "<rect width=\"8\" height=\"8\" filter=\"url(#blur)\"/></svg>\n"},
        {"foreign.svg", sized + "<foreignObject/></svg>\n"},
        {"dangling.svg", sized + "<rect width=\"8\" height=\"8\" fill=\"url(#nothing)\"/></svg>\n"},
    };
    for (const auto& f : files) {
        if (!f.text.empty()) {
            ASSERT_TRUE(vorntest::WriteFile(dir.File(f.name), f.text)) << f.name;
        }
    }
    const std::string good = dir.File("good.svg");

    auto run = [&](const std::string& input, const std::string& output, const char* scale, std::string* said) {
        const std::string command = std::string(VORN_SVG_TO_PNG) + " '" + input + "' '" + output + "' " + scale +
                                    " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[512];
        said->clear();
        while (fgets(buffer, sizeof buffer, pipe)) *said += buffer;
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    std::string said;
    const std::string out = dir.File("out/good.png");
    ASSERT_EQ(run(good, out, "2", &said), 0) << said;
    const QImage image(QString::fromStdString(out));
    ASSERT_EQ(image.size(), QSize(32, 16));
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(24, 4)), 0);

    const struct {
        const char* name;
        const char* scale;
        const char* reason;
    } refused[] = {{"broken.svg", "1", ""},
                   {"sizeless.svg", "1", "needs a width and a height"},
                   {"missing.svg", "1", "cannot be read"},
                   {"lettered.svg", "1", "draws text"},
                   {"filtered.svg", "1", "filter is not drawn"},
                   {"foreign.svg", "1", "<foreignObject> is not drawn"},
                   {"dangling.svg", "1", "#nothing"},
                   {"good.svg", "0", "scale"},
                   {"good.svg", "x", "scale"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.name) + " " + r.scale);
        const std::string input = dir.File(r.name), output = dir.File("refused.png");
        EXPECT_EQ(run(input, output, r.scale, &said), 1);
        EXPECT_NE(said.find("vorn_svg_to_png: " + input + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        EXPECT_FALSE(vorntest::FileExists(output));
    }
}
