// Renders one SVG picture to a PNG file at the picture's own size times a
// whole scale, on a transparent ground:
//
//   vorn_svg_to_png PICTURE.svg OUT.png [SCALE]
//
// The build makes every picture of the program's resource bundle this way.
// Whatever the SVG reader complains of (a broken file, an element or
// attribute it does not draw) fails the run, so that a faulty picture stops
// the build instead of quietly drawing less.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray g_complaints;

void CollectComplaint(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_complaints += message.toLocal8Bit() + '\n';
}

int Fail(const char* file, const QByteArray& reason) {
    std::fprintf(stderr, "vorn_svg_to_png: %s: %s\n", file, reason.trimmed().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: vorn_svg_to_png PICTURE.svg OUT.png [SCALE]\n");
        return 2;
    }
    const char* input = argv[1];
    const char* output = argv[2];
    char* end = nullptr;
    const long scale = argc == 4 ? std::strtol(argv[3], &end, 10) : 1;
    if (argc == 4 && (*end != '\0' || scale < 1 || scale > 16)) return Fail(input, "the scale must be 1 to 16");

    qInstallMessageHandler(CollectComplaint);
    QFile file(QString::fromLocal8Bit(input));
    if (!file.open(QIODevice::ReadOnly)) return Fail(input, "cannot be read");
    const QByteArray text = file.readAll();
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) return Fail(input, g_complaints.isEmpty() ? "not an SVG picture" : g_complaints);
    if (!g_complaints.isEmpty()) return Fail(input, g_complaints);
    // The picture gives its own size; the reader would take 100 x 100 for
    // one that does not.
    QXmlStreamReader root(text);
    const bool sized = root.readNextStartElement() && root.attributes().hasAttribute(QStringLiteral("width")) &&
                       root.attributes().hasAttribute(QStringLiteral("height"));
    const QSize size = renderer.defaultSize();
    if (!sized || size.isEmpty() || size.width() > 1024 || size.height() > 1024)
        return Fail(input, "the picture needs a width and a height of 1 to 1024");

    QImage image(size * static_cast<int>(scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!g_complaints.isEmpty()) return Fail(input, g_complaints);

    const QString outPath = QString::fromLocal8Bit(output);
    if (!QFileInfo(outPath).dir().mkpath(QStringLiteral(".")) ||
        !image.convertToFormat(QImage::Format_ARGB32).save(outPath, "PNG"))
        return Fail(output, "cannot be written");
    return 0;
}
