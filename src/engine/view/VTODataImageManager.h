// The images of the engine (textures, logos) by ID and name.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTIntArray;
class VTRGBImage;

// The images of the engine (textures, logos), each held with one counted
// reference. Every managed image knows its index in the list; the indices are
// rewritten after every change and set to -1 when an image leaves.
class VTDataImageManager : public VTObject {
public:
    VTDataImageManager();
    // Releases every image.
    ~VTDataImageManager() override;
    VTDataImageManager(const VTDataImageManager&) = delete;
    VTDataImageManager& operator=(const VTDataImageManager&) = delete;

    // An image without ID gets the lowest free one, an image without name
    // "ID:<id>"; refused (-1) for an ID or a name already present or when the
    // list cannot grow. The image keeps the ID and name it was given here
    // also when refused. The new index.
    int AddImage(VTRGBImage* image);
    // False for an index out of range.
    bool RemoveImage(int index);
    // The images with the listed IDs (IDs not present are skipped); every
    // image for null. True.
    bool RemoveImages(const VTIntArray* ids);

    VTRGBImage* FindImageByID(int id) const;
    VTRGBImage* FindImageByName(const VTString& name) const;
    int FindImageIndexByName(const VTString& name) const;
    // The lowest non-negative ID no image carries.
    int GetFreeImageID() const;

    int GetNumImages() const { return m_images.GetNumItems(); }
    VTRGBImage* GetImage(int index) const;
    int GetChangeCounter() const { return m_iChangeCounter; }

    void Dump() override;

private:
    void RewriteIndices();

    VTOArray<VTRGBImage*> m_images;
    int m_iChangeCounter;
};

