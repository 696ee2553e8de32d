// The VTFx exporter: writing images into the archive.
#pragma once

#include "VTOString.h"

class VTRGBImage;
class VTZipArchive;

class VTFxExport {
public:
    // Writes the image as the entry: width, height (int32) and the pixels for
    // a ".raw" name, else a JPEG file. Errors are recorded on the archive.
    static bool WriteImage(VTZipArchive& archive, const VTString& name, const VTRGBImage& image);
};
