// The VTFx exporter: images.
#include "VTOVTFxExport.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "VTOImage.h"
#include "VTOImageJPEG.h"
#include "VTOZipArchive.h"

bool VTFxExport::WriteImage(VTZipArchive& archive, const VTString& name, const VTRGBImage& image) {
    const VTString location = VTErrorLocation("VTOVTFxExport", "VTFxExport::WriteImage()", __LINE__);
    const int dot = name.FindChar('.', -1, false);
    const bool raw = dot >= 0 && name.Mid(dot).CompareNoCase(VTString(".raw")) == 0;
    bool written = false;
    if (raw) {
        int size[2] = {0, 0};
        image.GetSize(size);
        const std::size_t pixels = image.GetDataSize();
        std::vector<unsigned char> buffer;
        try {
            buffer.resize(8 + pixels);
        } catch (...) {
            return archive.SetAllocError(location);
        }
        const std::int32_t header[2] = {size[0], size[1]};
        std::memcpy(buffer.data(), header, 8);
        if (pixels && image.GetData()) std::memcpy(buffer.data() + 8, image.GetData(), pixels);
        written = archive.WriteDataRaw(name, buffer.data(), buffer.size(), true);
    } else {
        int length = 0;
        VTubyte* jpeg = VTJPEGEncodeToMemory(&image, &length);
        if (!jpeg || length <= 0) {
            delete[] jpeg;
            return archive.SetError(location, 1001, "Error encoding JPEG image");
        }
        written = archive.WriteDataRaw(name, jpeg, static_cast<std::uint64_t>(length), true);
        delete[] jpeg;
    }
    if (!written) return archive.SetErrorChained(location, 1106, "Error writing snapshot image to VTFx");
    return true;
}
