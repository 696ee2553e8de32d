// The data manager and its image manager.
#include "VTODataManager.h"

#include <algorithm>
#include <vector>

#include "VTOImage.h"
#include "VTOTrace.h"

// ---------------------------------------------------------------------------
// Images

VTDataImageManager::VTDataImageManager() : m_iChangeCounter(0) { SetClassTag("VTDataImageManager"); }

// Going through the null path drops the one reference held on each image and sets its manager
// index to -1.
VTDataImageManager::~VTDataImageManager() { RemoveImages(nullptr); }

VTRGBImage* VTDataImageManager::GetImage(int index) const {
    if (index < 0 || index >= m_images.GetNumItems()) return nullptr;
    return m_images[index];
}

// Each image learns its current position. This runs after every insertion or removal, because a
// removal shifts all later images down by one.
void VTDataImageManager::RewriteIndices() {
    for (int i = 0; i < m_images.GetNumItems(); ++i)
        if (m_images[i]) m_images[i]->SetManagerIndex(i);
}

// Collects the non-negative IDs in ascending order and returns the first gap. Example: IDs 3, 0
// and 1 sort to 0, 1, 3; the count reaches 2 and stops at 3, so 2 is returned. With no images the
// result is 0.
int VTDataImageManager::GetFreeImageID() const {
    std::vector<int> ids;
    ids.reserve(static_cast<size_t>(m_images.GetNumItems()));
    for (int i = 0; i < m_images.GetNumItems(); ++i)
        if (m_images[i]) ids.push_back(m_images[i]->GetImageID());
    std::sort(ids.begin(), ids.end());
    int count = 0;
    for (int id : ids) {
        if (id < 0) continue;
        if (id != count) break;
        ++count;
    }
    return count;
}

int VTDataImageManager::AddImage(VTRGBImage* image) {
    if (!image) return -1;
    // The ID is settled before the name, so a default name "ID:<id>" carries the newly given ID.
    if (image->GetImageID() < 0) image->SetImageID(GetFreeImageID());
    if (image->GetName().IsBlank()) image->SetName(VTStringFormat("ID:%d", image->GetImageID()));
    if (FindImageByID(image->GetImageID())) return -1;
    if (FindImageIndexByName(image->GetName()) >= 0) return -1;
    // The reference is taken only after Add succeeds, so a refused image keeps just the references
    // its caller holds.
    const int index = m_images.Add(image);
    if (index < 0) return -1;
    VTRefCountClass::AddRef(image);
    RewriteIndices();
    ++m_iChangeCounter;
    return index;
}

bool VTDataImageManager::RemoveImage(int index) {
    if (index < 0 || index >= m_images.GetNumItems()) return false;
    VTRGBImage* image = m_images[index];
    // The entry leaves the list and its index is cleared before Release, because Release may
    // destroy the image.
    m_images.RemoveAt(index);
    if (image) {
        image->SetManagerIndex(-1);
        VTRefCountClass::Release(image);
    }
    RewriteIndices();
    ++m_iChangeCounter;
    return true;
}

bool VTDataImageManager::RemoveImages(const VTIntArray* ids) {
    if (ids) {
        for (int k = 0; k < ids->GetNumItems(); ++k) {
            for (int i = 0; i < m_images.GetNumItems(); ++i) {
                if (m_images[i] && m_images[i]->GetImageID() == (*ids)[k]) {
                    // RemoveImage shifts the later entries, so the scan ends at the first match.
                    // Only one image per listed ID is removed, and each removal raises the change
                    // counter by one.
                    RemoveImage(i);
                    break;
                }
            }
        }
        return true;
    }
    // An empty list returns without raising the change counter.
    if (m_images.GetNumItems() == 0) return true;
    for (int i = 0; i < m_images.GetNumItems(); ++i) {
        VTRGBImage* image = m_images[i];
        if (!image) continue;
        image->SetManagerIndex(-1);
        VTRefCountClass::Release(image);
    }
    // All entries go at once after the references are dropped, so clearing the whole list raises
    // the counter only once.
    m_images.SetSize(0);
    ++m_iChangeCounter;
    return true;
}

VTRGBImage* VTDataImageManager::FindImageByID(int id) const {
    for (int i = 0; i < m_images.GetNumItems(); ++i)
        if (m_images[i] && m_images[i]->GetImageID() == id) return m_images[i];
    return nullptr;
}

int VTDataImageManager::FindImageIndexByName(const VTString& name) const {
    for (int i = 0; i < m_images.GetNumItems(); ++i)
        if (m_images[i] && m_images[i]->GetName().Compare(name) == 0) return i;
    return -1;
}

VTRGBImage* VTDataImageManager::FindImageByName(const VTString& name) const {
    // A name that is not present gives index -1, which GetImage turns into null.
    return GetImage(FindImageIndexByName(name));
}

void VTDataImageManager::Dump() {
    VTTrace(">>>>VTDataImageManager (%d images)", m_images.GetNumItems());
    VTTrace(">>>>------------------------------------");
    for (int i = 0; i < m_images.GetNumItems(); ++i) {
        VTRGBImage* image = m_images[i];
        if (!image) {
            VTTrace("#%d: <NULL>", i);
            continue;
        }
        int size[2] = {0, 0};
        image->GetSize(size);
        VTTrace("#%d: id=%d,  name='%s',  size=%dx%d,  refcount=%d", i, image->GetImageID(),
                image->GetName().GetStr(), size[0], size[1], VTRefCountClass::GetRefCount(image));
    }
}

// ---------------------------------------------------------------------------
// The data manager

VTDataManager::VTDataManager(VTDArireAPIInstance* instance)
    : VTErrorBase(false),
      m_pInterfaceDirectory(nullptr),
      m_pImageManager(nullptr),
      m_pAPIInstance(instance),
      m_bDeleteUnusedStates(true),
      m_bDeleteUnusedResults(true) {
    SetClassTag("VTDataManager");
    // Databases added to the list learn this manager through the parent set here.
    m_apDatabases.SetParent(this);
    m_pImageManager = VTNew<VTDataImageManager>();
    m_pInterfaceDirectory = VTNew<VTDataInterfaceDirectory>(this, instance);
    // The VTF reader is registered only when the directory could be allocated.
    if (m_pInterfaceDirectory) m_pInterfaceDirectory->AddInterfaceFactory(VT_DATA_INTERFACE_VTF);
}

VTDataManager::~VTDataManager() {
    delete m_pImageManager;
    m_pImageManager = nullptr;
    delete m_pInterfaceDirectory;
    m_pInterfaceDirectory = nullptr;
    m_apDatabases.SetSize(0);
}

VTDatabase* VTDataManager::CreateDatabase() { return VTNew<VTDatabase>(); }

VTDataInterface* VTDataManager::CreateDataInterface(int type) {
    return m_pInterfaceDirectory ? m_pInterfaceDirectory->CreateInterface(type) : nullptr;
}

int VTDataManager::FindDataInterfaceType(const VTStringArray& fileNames) {
    // An empty file list or a missing directory gives 0 without asking any reader.
    if (fileNames.GetNumItems() <= 0 || !m_pInterfaceDirectory) return 0;
    return m_pInterfaceDirectory->FindInterfaceType(fileNames);
}
