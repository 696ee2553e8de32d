// The engine's data manager: owner of the databases (the application's
// document among them) and of the directory of data-interface readers.
//
// The databases of the data model reach their manager to create readers and
// to read the purge switches, so the manager is defined here in full; the
// data area does not link the view area.
#pragma once

#include "VTOAlloc.h"
#include "VTODataImageManager.h"
#include "VTODataInterface.h"
#include "VTODatabase.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDArireAPIInstance;

class VTDataManager : public VTObject, public VTErrorBase {
public:
    // An empty database list with the manager as parent, both purge switches
    // on, and a reader directory in which the VTF reader (type 1) is
    // registered when it is installed. Without memory the directory is null.
    explicit VTDataManager(VTDArireAPIInstance* instance)
        : VTErrorBase(false),
          m_pInterfaceDirectory(nullptr),
          m_pImageManager(nullptr),
          m_pAPIInstance(instance),
          m_bDeleteUnusedStates(true),
          m_bDeleteUnusedResults(true) {
        SetClassTag("VTDataManager");
        m_apDatabases.SetParent(this);
        m_pImageManager = VTNew<VTDataImageManager>();
        m_pInterfaceDirectory = VTNew<VTDataInterfaceDirectory>(this, instance);
        if (m_pInterfaceDirectory) m_pInterfaceDirectory->AddInterfaceFactory(VT_DATA_INTERFACE_VTF);
    }
    // The directory goes first, then every database.
    ~VTDataManager() override {
        delete m_pImageManager;
        m_pImageManager = nullptr;
        delete m_pInterfaceDirectory;
        m_pInterfaceDirectory = nullptr;
        m_apDatabases.SetSize(0);
    }
    VTDataManager(const VTDataManager&) = delete;
    VTDataManager& operator=(const VTDataManager&) = delete;

    // A new empty database, not yet in the list; null without memory.
    virtual VTDatabase* CreateDatabase() { return VTNew<VTDatabase>(); }

    // A new reader of that type (the caller owns it); null when no
    // registered reader has the type.
    VTDataInterface* CreateDataInterface(int type) {
        return m_pInterfaceDirectory ? m_pInterfaceDirectory->CreateInterface(type) : nullptr;
    }
    // The type of the first registered reader that accepts the files; 0 for
    // an empty list or when none does.
    int FindDataInterfaceType(const VTStringArray& fileNames) {
        if (fileNames.GetNumItems() <= 0 || !m_pInterfaceDirectory) return 0;
        return m_pInterfaceDirectory->FindInterfaceType(fileNames);
    }
    VTDataInterfaceDirectory* GetInterfaceDirectory() const { return m_pInterfaceDirectory; }
    // The engine's images; null when it could not be made.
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
