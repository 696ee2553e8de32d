// The document: a database with ID 10 in the engine's data manager that
// holds the opened result or model file and lends its work area to every
// companion-library call. Only its identity, work area and file name are in place.
#pragma once

#include "KDSWorkArea.h"
#include "VTODatabase.h"

class KDSProject : public VTDatabase {
public:
    enum { PROJECT_DATABASE_ID = 10 };

    KDSProject();
    ~KDSProject() override;

    KDSWorkArea& GetWorkArea() { return m_workArea; }
    // The opened file's path (the first of the database's files); empty
    // when there is none.
    VTString GetFileName() const;

private:
    KDSWorkArea m_workArea;
};
