// An engine RGB image that reads and writes image files through Qt's image
// classes (format codes 901 to 910) and converts to and from QImage and
// QPixmap. Codes below 900 go to the engine's own image files.
#pragma once

#include <QColor>

#include "VTOImage.h"

class QImage;
class QPixmap;

class VTQRGBImage : public VTRGBImage {
public:
    enum {
        FORMAT_QT_BMP = 901,
        FORMAT_QT_JPEG = 902,
        FORMAT_QT_MNG = 903,
        FORMAT_QT_PBM = 904,
        FORMAT_QT_PGM = 905,
        FORMAT_QT_PNG = 906,
        FORMAT_QT_PPM = 907,
        FORMAT_QT_XBM = 908,
        FORMAT_QT_XPM = 909,
        FORMAT_QT_GIF = 910
    };

    VTQRGBImage();
    ~VTQRGBImage() override;

    // The engine's own detection first, then the format Qt reports for the
    // file; 0 when none is recognised.
    int GetFileFormat(const VTString& path) override;
    // Code 0 detects the format (1303 when that fails); a Qt code reads
    // through QImage (1105 when it cannot); the image's rows go bottom first.
    bool Load(const VTString& path, int format, int* outFormat) override;
    // A Qt code writes through QImage: PNG with quality -1, others 100.
    // 1805 for a code without a name, 1801 when no QImage can be made, 1106
    // when writing fails.
    bool Save(int format, const VTString& path) override;
    virtual bool ToQImage(QImage& out) const;
    virtual bool CanMakePixmap() const;
    bool SetFromPixmap(const QPixmap& pixmap);

    // The format name (as Qt names it) of a code, null for none; and the code
    // of a name (case-sensitive), 0 for none.
    static int FormatCodeFromName(const char* name);
    static const char* FormatNameFromCode(int code);

    // The quality a Qt format is saved with.
    static int SaveQuality(int code) { return code == FORMAT_QT_PNG ? -1 : 100; }
};

// QColor from three RGB bytes (alpha 255), and back.
QColor VTQColorFromRGB(const VTubyte* rgb);
void VTQColorToRGB(const QColor& color, VTubyte* rgb);
