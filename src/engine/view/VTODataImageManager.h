// The engine's images by ID and name: pictures that parts use as textures
// and that the application hands to the engine. The manager keeps one
// reference to each image and writes the image's position in its list into
// the image; its change stamp rises with every addition and removal.
#pragma once

#include "VTOAlloc.h"
#include "VTOImage.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDataImageManager : public VTObject {
public:
    VTDataImageManager() : m_changeStamp(0) { SetClassTag("VTDataImageManager"); }
    ~VTDataImageManager() override { RemoveAll(); }
    VTDataImageManager(const VTDataImageManager&) = delete;
    VTDataImageManager& operator=(const VTDataImageManager&) = delete;

    int GetNumImages() const { return m_images.GetNumItems(); }
    VTRGBImage* GetImage(int index) const {
        return index >= 0 && index < m_images.GetNumItems() ? m_images[index] : nullptr;
    }
    int GetChangeStamp() const { return m_changeStamp; }

    // The index of the new image, or -1 for null, a duplicate ID or name, or
    // a list that cannot grow. An image without ID gets the lowest free one,
    // an unnamed image the name "ID:%d".
    int AddImage(VTRGBImage* image) {
        if (!image) return -1;
        if (image->GetImageID() < 0) image->SetImageID(GetFreeImageID());
        if (image->GetName().IsEmpty()) image->SetName(VTStringFormat("ID:%d", image->GetImageID()));
        if (FindImageByID(image->GetImageID()) || FindImageByName(image->GetName())) return -1;
        const int index = m_images.Add(image);
        if (index < 0) return -1;
        VTRefCountClass::AddRef(image);
        image->SetManagerIndex(index);
        ++m_changeStamp;
        return index;
    }
    VTRGBImage* FindImageByID(int id) const {
        for (int i = 0; i < m_images.GetNumItems(); ++i)
            if (m_images[i] && m_images[i]->GetImageID() == id) return m_images[i];
        return nullptr;
    }
    VTRGBImage* FindImageByName(const VTString& name) const {
        for (int i = 0; i < m_images.GetNumItems(); ++i)
            if (m_images[i] && m_images[i]->GetName().Compare(name) == 0) return m_images[i];
        return nullptr;
    }
    // The lowest ID from 0 on that no image has.
    int GetFreeImageID() const {
        for (int id = 0;; ++id)
            if (!FindImageByID(id)) return id;
    }
    void RemoveAll() {
        if (m_images.GetNumItems() == 0) return;
        for (int i = 0; i < m_images.GetNumItems(); ++i) {
            if (!m_images[i]) continue;
            m_images[i]->SetManagerIndex(-1);
            VTRefCountClass::Release(m_images[i]);
        }
        m_images.SetSize(0);
        ++m_changeStamp;
    }

private:
    VTOArray<VTRGBImage*> m_images;
    int m_changeStamp;
};
