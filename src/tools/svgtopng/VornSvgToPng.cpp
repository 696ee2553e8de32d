// Renders one SVG picture to a PNG file at the picture's own size times a
// whole scale, on a transparent ground:
//
//   vorn_svg_to_png PICTURE.svg OUT.png [SCALE]
//
// The build makes every picture of the program's resource bundle this way.
// A picture that would not come out as written fails the run with a message
// naming the file, so that it stops the build instead of quietly drawing
// less: a broken file, one without its own width and height, an element or
// effect the SVG reader does not draw, text (whose look would depend on the
// fonts of the build machine; letters are drawn as paths), and whatever the
// reader complains of (a reference to nothing, for one).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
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

// Why the picture cannot be drawn as written; empty when it can.
QByteArray CheckPicture(const QByteArray& text) {
    static const QSet<QString> drawn = {"svg",      "g",       "defs",  "path",           "rect",
                                        "circle",   "ellipse", "line",  "polyline",       "polygon",
                                        "use",      "stop",    "title", "linearGradient", "radialGradient",
                                        "desc"};
    static const QSet<QString> writing = {"text", "tspan", "textArea"};
    static const char* const effects[] = {"filter", "mask", "clip-path"};
    QXmlStreamReader reader(text);
    bool root = true;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = reader.name().toString();
        if (root) {
            if (name != QLatin1String("svg")) return "not an SVG picture";
            if (!reader.attributes().hasAttribute(QStringLiteral("width")) ||
                !reader.attributes().hasAttribute(QStringLiteral("height")))
                return "the picture needs a width and a height of 1 to 1024";
            root = false;
        }
        if (writing.contains(name)) return "draws text, whose look depends on the fonts; draw the letters as paths";
        if (!drawn.contains(name)) return "the element <" + name.toLatin1() + "> is not drawn";
        for (const char* effect : effects)
            if (reader.attributes().hasAttribute(QLatin1String(effect)))
                return QByteArray("the effect ") + effect + " is not drawn";
    }
    if (reader.hasError()) return reader.errorString().toLocal8Bit();
    return root ? "not an SVG picture" : QByteArray();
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
    const QByteArray fault = CheckPicture(text);
    if (!fault.isEmpty()) return Fail(input, fault);
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) return Fail(input, g_complaints.isEmpty() ? "not an SVG picture" : g_complaints);
    if (!g_complaints.isEmpty()) return Fail(input, g_complaints);
    const QSize size = renderer.defaultSize();
    if (size.isEmpty() || size.width() > 1024 || size.height() > 1024)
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
