/*
 * Pairs each menu action's text with the resource path of its icon, lists the toolbar pictures in
 * left-to-right order, and provides helpers that load, rename and compare pictures. LoadPicture
 * registers the resource bundle on its first call, then returns every picture at scale 1 in
 * ARGB32. Because all pictures share that format, DifferingPixels can compare their raw pixel
 * values directly. OverBackground flattens a picture's transparency onto a plain colour before
 * such a comparison.
 */
#include "ResourcePicturesSupport.h"

#include <QPainter>

// The resources live in the application library, which registers them when
// the main window is made; tests that look before that register them here.
static void RegisterVornResources() { Q_INIT_RESOURCE(vorn); }

namespace respictures {

// The texts include the '&' mnemonic markers, so each must match an action's text exactly as
// written.
const ActionPicture kActionPictures[] = {
    {"&Open Pelar Result File...", ":/fileopen.png"},
    {"Send to DodudidEzodo", ":/cloud.png"},
    {"Copy I&mage To Clipboard", ":/imageToClip.png"},
    {"Copy &Rubberband Image To Clipboard", ":/imageToClipRubberband.png"},
    {"&Xit Vorn", ":/exit.png"},
    {"&Clip...", ":/clip.png"},
    {"Show as &Surface", ":/surface.png"},
    {"Show as &Lines", ":/lines.png"},
    {"Show as &Points", ":/points.png"},
    {"Show as &Outline", ":/outline.png"},
    {"Show as &Hidden Lines", ":/hiddenline.png"},
    {"&Mesh", ":/mesh.png"},
    {"Show Le&gend", ":/legend.png"},
    {"Vec&tors", ":/vectors.png"},
    {"Verification &Plot..", ":/verifyplot.png"},
    {"Add Distance Measurement", ":/distMeasurementAdd.png"},
    {"Delete All Distance Measurements", ":/distMeasurementDelete.png"},
    {"&Fringes", ":/fringes.png"},
    {"&Eigenmodes...", ":/eigen.png"},
    {"&Animate", ":/animation.png"},
    {"D&ynamic Plot...", ":/dynamicplot.png"},
    {"&History Plot...", ":/historyplot.png"},
    {"&Material Plot...", ":/materialplot.png"},
    {"&Animation Control", ":/animcontrol.png"},
    {"&Command Window", ":/commandwindow.png"},
    {"&About...", ":/about.png"},
    {"&Zoom", ":/zoom.png"},
    {"Zoom &Out", ":/zoomout.png"},
    {"Zoom &In", ":/zoomin.png"},
    {"&Frame", ":/squareup.png"},
    {"&Isometric View", ":/iso.png"},
    {"&View from Z-axis", ":/xysquared.png"},
    {"Set &Rotation Point", ":/setrotpoint.png"},
    {"&Automatic Rotation Point", ":/autorotpoint.png"},
    {"&Show Rotation Point", ":/showrotpoint.png"},
    {"Rotate &Up", ":/rotateup.png"},
    {"Rotate &Down", ":/rotatedown.png"},
    {"Rotate &Right", ":/rotateright.png"},
    {"Rotate &Left", ":/rotateleft.png"},
    {"Rotate &Clockwise", ":/rotatecw.png"},
    {"Rotate C&ounter-clockwise", ":/rotateccw.png"},
    {"&Perspective", ":/perspective.png"},
};
// The count comes from the array itself, so adding a row needs no other change.
const size_t kActionPictureCount = sizeof(kActionPictures) / sizeof(kActionPictures[0]);

const char* const kToolbarPictures[] = {
    // tbFile
    ":/fileopen.png", ":/imageToClipRubberband.png",
    // tbMisc
    ":/clip.png", ":/eigen.png", ":/animation.png", ":/animcontrol.png", ":/commandwindow.png",
    ":/distMeasurementAdd.png", ":/distMeasurementDelete.png",
    // tbDisplay
    ":/surface.png", ":/lines.png", ":/points.png", ":/outline.png", ":/hiddenline.png", ":/mesh.png",
    // tbPlot
    ":/verifyplot.png", ":/historyplot.png", ":/dynamicplot.png", ":/materialplot.png",
    // tbView
    ":/zoom.png", ":/zoomout.png", ":/zoomin.png", ":/squareup.png", ":/iso.png", ":/xysquared.png",
    ":/setrotpoint.png", ":/autorotpoint.png", ":/showrotpoint.png",
    // tbNavigate
    ":/rotateup.png", ":/rotatedown.png", ":/rotateright.png", ":/rotateleft.png", ":/rotatecw.png",
    ":/rotateccw.png", ":/perspective.png",
};
const size_t kToolbarPictureCount = sizeof(kToolbarPictures) / sizeof(kToolbarPictures[0]);

QImage LoadPicture(const QString& path) {
    // A function-local static is initialised only once, so Q_INIT_RESOURCE runs on the first call
    // alone. The comma operator makes the initialiser true.
    static const bool registered = (RegisterVornResources(), true);
    (void)registered;
    QImage image(path);
    // A missing resource returns the null image as it is, without conversion.
    if (image.isNull()) return image;
    // Taken pixel for pixel: Qt marks an "@2x" picture as double scale.
    image.setDevicePixelRatio(1.0);
    // Every picture is converted to one format, so the pixel() values of pictures from different
    // sources compare like with like.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString DoubleScalePath(const QString& path) {
    QString result = path;
    return result.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
}

int DifferingPixels(const QImage& a, const QImage& b) {
    // Pictures of different sizes count every pixel of the first one: 16x16 against 32x32 gives
    // 256.
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

QImage OverBackground(const QImage& picture, const QColor& background) {
    // The result is filled with the colour first. drawImage then blends with the painter's default
    // source-over mode, so transparent parts show the background. end() finishes painting before
    // the image is returned.
    QImage result(picture.size(), QImage::Format_ARGB32);
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    painter.end();
    return result;
}

}  // namespace respictures
