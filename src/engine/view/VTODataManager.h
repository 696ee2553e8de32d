// The engine's data manager: owner of the databases (the application's
// document among them), the image manager and the directory of
// data-interface readers.
//
// The databases of the data model reach their manager to create readers and
// to read the purge switches. The manager also keeps the engine's images.
#pragma once

#include "VTOAlloc.h"
#include "VTODataImageManager.h"
#include "VTODataInterface.h"
#include "VTODatabase.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDArireAPIInstance;
class VTRGBImage;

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
    VTDataInterfaceDirectory* m_pInterfaceDirectory;
    VTDataImageManager* m_pImageManager;
    VTDArireAPIInstance* m_pAPIInstance;
    bool m_bDeleteUnusedStates;
    bool m_bDeleteUnusedResults;
};

inline VTDatabaseINPArray::~VTDatabaseINPArray() {}
