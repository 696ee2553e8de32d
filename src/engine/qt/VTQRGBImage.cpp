/*
 * Extends the engine RGB image with file input and output through Qt. Format codes 901 to 910 map
 * by position onto Qt format names. Loading decodes through QImage, converts to 32-bit RGB and
 * repacks the pixels as bottom-up packed RGB for SetFromRGBBuffer. Saving rebuilds a QImage from
 * the engine buffer and flips the rows back. Codes outside 900 to 999 go to the base class, and
 * errors are reported through SetErrorText with a numeric code.
 */
#include "VTQRGBImage.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <cstring>
#include <vector>

namespace {

// Order matters: index i is code 901 + i, matching the header's enum, and kNumFormats must equal
// the array's length.
const char* const kFormatNames[] = {"BMP", "JPEG", "MNG", "PBM", "PGM", "PNG", "PPM", "XBM", "XPM", "GIF"};
const int kFirstCode = 901;
const int kNumFormats = 10;

VTString LoadLocation() { return VTErrorLocation("VTQRGBImage", "VTQRGBImage::Load", __LINE__); }

// decodeName converts the 8-bit path using the local file-name encoding.
QString PathToQString(const VTString& path) { return QFile::decodeName(QByteArray(path.GetStr())); }

// Copies a 32-bit RGB image into packed RGB bytes, bottom row first.
void PackBottomUp(const QImage& image, VTubyte* out) {
    const int w = image.width(), h = image.height();
    for (int row = 0; row < h; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - row));
        // The offset is computed in size_t so large images cannot overflow int arithmetic.
        VTubyte* dst = out + static_cast<size_t>(row) * static_cast<size_t>(w) * 3;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<VTubyte>(qRed(line[x]));
            dst[3 * x + 1] = static_cast<VTubyte>(qGreen(line[x]));
            dst[3 * x + 2] = static_cast<VTubyte>(qBlue(line[x]));
        }
    }
}

}  // namespace

VTQRGBImage::VTQRGBImage() {}

VTQRGBImage::~VTQRGBImage() {}

int VTQRGBImage::FormatCodeFromName(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kNumFormats; ++i)
        if (std::strcmp(name, kFormatNames[i]) == 0) return kFirstCode + i;
    return 0;
}

const char* VTQRGBImage::FormatNameFromCode(int code) {
    if (code < kFirstCode || code >= kFirstCode + kNumFormats) return nullptr;
    return kFormatNames[code - kFirstCode];
}

int VTQRGBImage::GetFileFormat(const VTString& path) {
    // The engine's own detection comes first; Qt only checks files the engine does not recognise.
    const int own = VTRGBImage::GetFileFormat(path);
    if (own != FORMAT_UNKNOWN) return own;
    QImageReader reader(PathToQString(path));
    // The name Qt reports is upper-cased to match the table. For example, "png" becomes "PNG",
    // which gives code 906.
    const QByteArray format = reader.format().toUpper();
    if (format.isEmpty()) return 0;
    return FormatCodeFromName(format.constData());
}

bool VTQRGBImage::Load(const VTString& path, int format, int* outFormat) {
    if (format == 0) format = GetFileFormat(path);
    if (format == 0) return SetErrorText(LoadLocation(), 1303, VTString(""));
    if (outFormat) *outFormat = format;
    // The engine's loader receives the code that has already been resolved. Codes 900 and 911 to
    // 999 pass this test but have no name, so they fail below with 1105.
    if (format < 900 || format > 999) return VTRGBImage::Load(path, format, outFormat);
    const char* name = FormatNameFromCode(format);
    QImage image;
    if (!name || !image.load(PathToQString(path), name)) return SetErrorText(LoadLocation(), 1105, path);
    // Converting first gives every source format the 32-bit layout that PackBottomUp reads.
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    std::vector<VTubyte> buffer(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    PackBottomUp(image, buffer.data());
    return SetFromRGBBuffer(buffer.data(), w, h);
}

bool VTQRGBImage::Save(int format, const VTString& path) {
    if (format < 900 || format > 999) return VTRGBImage::Save(format, path);
    const char* name = FormatNameFromCode(format);
    if (!name) return SetErrorText(LoadLocation(), 1805, VTString(""));
    QImage image;
    if (!ToQImage(image)) return SetErrorText(LoadLocation(), 1801, VTString(""));
    // PNG is saved with quality -1, Qt's default, and every other format with 100.
    if (!image.save(PathToQString(path), name, SaveQuality(format))) return SetErrorText(LoadLocation(), 1106, path);
    return true;
}

// Builds a top-down QImage from the engine's bottom-up buffer, taking the first three bytes of
// each pixel whatever the bytes per pixel. It fails only when a non-empty image cannot be
// allocated; a 0x0 image succeeds.
bool VTQRGBImage::ToQImage(QImage& out) const {
    int size[2] = {0, 0};
    GetSize(size);
    QImage image(size[0], size[1], QImage::Format_RGB32);
    if (size[0] > 0 && size[1] > 0 && image.isNull()) return false;
    const VTubyte* pixels = GetData();
    const int bpp = GetBytesPerPixel();
    for (int row = 0; row < size[1]; ++row) {
        // Row 0 of the engine buffer goes to the last scan line.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(size[1] - 1 - row));
        const VTubyte* src = pixels + static_cast<size_t>(row) * static_cast<size_t>(size[0]) * bpp;
        for (int x = 0; x < size[0]; ++x) line[x] = qRgb(src[bpp * x], src[bpp * x + 1], src[bpp * x + 2]);
    }
    out = image;
    return true;
}

bool VTQRGBImage::CanMakePixmap() const {
    QImage image;
    if (!ToQImage(image)) return false;
    // Succeeds only when both the QImage and the pixmap can be made.
    return !QPixmap::fromImage(image).isNull();
}

bool VTQRGBImage::SetFromPixmap(const QPixmap& pixmap) {
    // Allocation is tried first, so a failure returns false before any conversion.
    if (!Alloc(pixmap.width(), pixmap.height(), false)) return false;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<VTubyte> buffer(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 3);
    PackBottomUp(image, buffer.data());
    return SetFromRGBBuffer(buffer.data(), image.width(), image.height());
}

// A null pointer gives an invalid QColor.
QColor VTQColorFromRGB(const VTubyte* rgb) { return rgb ? QColor(rgb[0], rgb[1], rgb[2], 255) : QColor(); }

void VTQColorToRGB(const QColor& color, VTubyte* rgb) {
    if (!rgb) return;
    rgb[0] = static_cast<VTubyte>(color.red());
    rgb[1] = static_cast<VTubyte>(color.green());
    rgb[2] = static_cast<VTubyte>(color.blue());
}
