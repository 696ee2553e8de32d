#include "VTODatabase.h"

#include "VTOAlloc.h"
#include "VTODataSets.h"
#include "VTODatabaseMetaData.h"

VTDatabase::VTDatabase() : VTErrorBase(false), m_iID(-1), m_pMetaData(nullptr), m_pSetManager(nullptr) {
    SetClassTag("VTDatabase");
    // Without memory the database lives without meta data or set manager.
    m_pMetaData = VTNew<VTDatabaseMetaData>(this);
    m_pSetManager = VTNew<VTDataSetManager>(this);
}

VTDatabase::~VTDatabase() {
    delete m_pMetaData;
    delete m_pSetManager;
}

VTDataFEMGeometry* VTDatabase::FindGeometry(int iGeometryID) const {
    // No states are loaded into this database yet, so no geometry is known.
    (void)iGeometryID;
    return nullptr;
}
