// The VTFx exporter: the archive, cases, the case folder and its images.
#include "VTOVTFxExport.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "VTOImage.h"
#include "VTOImageJPEG.h"
#include "VTOVTFxAccess.h"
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

// ---------------------------------------------------------------------------
// Geometry mapping

bool VTFxGeometryMapping::Add(const VTIntArray& ids, int index) {
    for (int i = 0; i < ids.GetNumItems(); ++i) {
        if (geometryIDs.Find(ids[i]) >= 0) continue;
        if (!geometryIDs.Add(ids[i])) return false;
        if (!geometryIndices.Add(index)) {
            geometryIDs.Remove(geometryIDs.GetNumItems() - 1);
            return false;
        }
    }
    return true;
}

int VTFxGeometryMapping::Find(int geometryID) const {
    const int i = geometryIDs.Find(geometryID);
    return i >= 0 && i < geometryIndices.GetNumItems() ? geometryIndices[i] : -1;
}

// ---------------------------------------------------------------------------
// Exporter

VTFxExport::VTFxExport() { SetClassTag("VTFxExport"); }

VTFxExport::~VTFxExport() { delete m_pArchive; }

#define VTFX_EXPORT_TODO(name) \
    SetError(VTErrorLocation("VTOVTFxExport", name, __LINE__), 2002, "%s", "")

bool VTFxExport::Create(const VTString&) { return VTFX_EXPORT_TODO("VTFxExport::Create()"); }
int VTFxExport::AddCase(VTView*, VTProgress*, int, bool) { return -1; }
bool VTFxExport::Close() { return VTFX_EXPORT_TODO("VTFxExport::Close()"); }
bool VTFxExport::WriteSnapshot(VTView*, const VTString&) { return VTFX_EXPORT_TODO("VTFxExport::WriteSnapshot()"); }
bool VTFxExport::WriteDatabase(VTFrameSet*, int*, VTPropertyGroupAPI&, int, VTFxGeometryMapping&, int*,
                               const VTView*, VTProgress*) {
    return VTFX_EXPORT_TODO("VTFxExport::WriteDatabase()");
}
bool VTFxExport::WriteCase(VTView*, VTFrameSet*, VTPropertyGroupAPI&, int, int, const VTFxGeometryMapping&, int) {
    return VTFX_EXPORT_TODO("VTFxExport::WriteCase()");
}
int VTFxExport::FindMatchingDatabase(VTFrameSet*) { return -1; }
bool VTFxExport::IsDatabaseCompatible(VTFxDatabase*, VTFrameSet*) { return false; }
bool VTFxExport::HasPartTransformations(VTFrameSet*) const { return false; }
bool VTFxExport::ModifyProperiesForExport(VTPropertyGroupAPI&, VTView*, VTFrameSet*, TiXmlElement*, const VTString&,
                                          const VTFxGeometryMapping&, int) {
    return VTFX_EXPORT_TODO("VTFxExport::ModifyProperiesForExport()");
}
bool VTFxExport::ConvertAnnotationAnchor(VTFrameSet*, VTPropertyGroup&, const VTFxGeometryMapping&, int, int) {
    return VTFX_EXPORT_TODO("VTFxExport::ConvertAnnotationAnchor()");
}
bool VTFxExport::ExportRGBImageProperty(VTPropertyGroup&, int, const VTString&, const VTString&) {
    return VTFX_EXPORT_TODO("VTFxExport::ExportRGBImageProperty()");
}
bool VTFxExport::ExportPartTextures(VTView*, const VTString&) {
    return VTFX_EXPORT_TODO("VTFxExport::ExportPartTextures()");
}
VTString VTFxExport::GetTextureEntryName(const VTRGBImage&, const VTString&) const { return VTString(); }
