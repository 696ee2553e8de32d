// The engine database: the container of one loaded result file with its
// states, meta data and data sets.
#pragma once

#include "VTOObject.h"

class VTDataFEMGeometry;
class VTDataSetManager;
class VTDatabaseMetaData;

class VTDatabase : public VTObject, public VTErrorBase {
public:
    VTDatabase();
    ~VTDatabase() override;

    VTDatabase(const VTDatabase&) = delete;
    VTDatabase& operator=(const VTDatabase&) = delete;

    VTDatabaseMetaData* GetMetaData() const { return m_pMetaData; }
    VTDataSetManager* GetDataSetManager() const { return m_pSetManager; }

    // The first geometry with the ID among the geometries of the loaded
    // states (in state and model order); null when none has it.
    VTDataFEMGeometry* FindGeometry(int iGeometryID) const;

private:
    int m_iID;
    VTDatabaseMetaData* m_pMetaData;
    VTDataSetManager* m_pSetManager;
};
