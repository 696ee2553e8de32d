#include "VTONavigationCube.h"

#include "VTOImage.h"

VTNavigationCube::~VTNavigationCube() {
    for (VTRGBImage*& image : m_apFaceImages) {
        if (image) VTRefCountClass::Release(image);
        image = nullptr;
    }
}

bool VTNavigationCube::SetFaceImage(int face, VTRGBImage* image) {
    if (face < 1 || face > 6) return false;
    VTRGBImage*& slot = m_apFaceImages[face - 1];
    if (image) VTRefCountClass::AddRef(image);
    if (slot) VTRefCountClass::Release(slot);
    slot = image;
    return true;
}
