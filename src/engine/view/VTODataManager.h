// The engine's data manager: owner of the databases (the application's
// document among them), the image manager and the directory of
// data-interface readers.
//
// The databases of the data model reach their manager to create readers and
// to read the purge switches. The manager also keeps the engine's images.
#pragma once

#include "VTOAlloc.h"
#include "VTODataInterface.h"
#include "VTODatabase.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDArireAPIInstance;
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

class VTDataManager : public VTObject, public VTErrorBase {
public:
    // An empty database list with the manager as parent, both purge switches
    // on, an image manager and a reader directory in which the VTF reader
    // (type 1) is registered. Without memory either stays null.
    explicit VTDataManager(VTDArireAPIInstance* instance);
    // The image manager goes first, then the directory, then every database.
    ~VTDataManager() override;
    VTDataManager(const VTDataManager&) = delete;
    VTDataManager& operator=(const VTDataManager&) = delete;

    // A new empty database, not yet in the list; null without memory.
    virtual VTDatabase* CreateDatabase();

    // A new reader of that type (the caller owns it); null when no
    // registered reader has the type.
    VTDataInterface* CreateDataInterface(int type);
    // The type of the first registered reader that accepts the files; 0 for
    // an empty list or when none does.
    int FindDataInterfaceType(const VTStringArray& fileNames);
    VTDataInterfaceDirectory* GetInterfaceDirectory() const { return m_pInterfaceDirectory; }
    VTDataImageManager* GetImageManager() const { return m_pImageManager; }

    // Whether a database may delete the states that nothing else references,
    // and the results that no frame set uses.
    bool GetDeleteUnusedStates() const { return m_bDeleteUnusedStates; }
    bool GetDeleteUnusedResults() const { return m_bDeleteUnusedResults; }

    VTDArireAPIInstance* GetAPIInstance() const { return m_pAPIInstance; }

    // Found and removed by database ID; a removed database is deleted; an
    // inserted one learns this manager.
    VTDatabaseINPArray m_apDatabases;

private:
    VTDataImageManager* m_pImageManager;
    VTDataInterfaceDirectory* m_pInterfaceDirectory;
    VTDArireAPIInstance* m_pAPIInstance;
    bool m_bDeleteUnusedStates;
    bool m_bDeleteUnusedResults;
};

inline VTDatabaseINPArray::~VTDatabaseINPArray() {}
