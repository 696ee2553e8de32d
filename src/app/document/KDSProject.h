// The document: a database with ID 10 in the engine's data manager that
// holds the opened result or model file and lends its work area to every
// companion-library call. Only its identity, work area and file name are in place,
// and the queries the view reads (placeholders until the document fetches its
// model arrays; see KDSProject.cpp).
#pragma once

#include <memory>

#include "KDSLabelManager.h"
#include "KDSWorkArea.h"
#include "VTOArray.h"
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

    // The user labels; null until labels have been read.
    KDSLabelManager* GetLabelManager() const { return m_labelManager.get(); }
    // Takes the manager, deleting the one before.
    void SetLabelManager(KDSLabelManager* manager) { m_labelManager.reset(manager); }

    // ID - 1,000,000 for an ID above 1,000,000 (a mode shape), else -1.
    static int DisplacementIdToMode(int displacementId);
    // The eigenperiod of a 1-based mode; false for a mode of 0 or less or
    // beyond the eigenperiods known.
    bool GetEigenPeriod(float& period, int mode) const;
    int GetEigenPeriodCount() const { return m_eigenPeriods.GetNumItems(); }
    // The two name lines of a result ID; false when it cannot be decoded.
    bool GetResultNames(int resultId, VTString& firstLine, VTString& secondLine) const;
    // The user number of an element or node index; -1 out of range.
    int GetElementIdAt(int elementIndex) const;
    int GetNodeIdAt(int nodeIndex) const;
    int GetNumElements() const { return m_elementIds.GetNumItems(); }
    // The model item under a picked surface point: node index and ID,
    // element index and ID (each output optional). False when the point
    // describes no item.
    bool GetSurfaceItemInfo(int surfaceVertex, int polygon, int* nodeIndex, int* nodeId, int* elementIndex,
                            int* elementId) const;

    // Placeholder model data, filled by tests until the document reads its
    // model arrays.
    VTIntArray m_elementIds;
    VTIntArray m_nodeIds;
    VTFloatArray m_eigenPeriods;
    // Result ID -> its two name lines (pairs of lines in `m_resultNameLines`).
    VTIntArray m_namedResultIds;
    VTStringArray m_resultNameLines;

private:
    KDSWorkArea m_workArea;
    std::unique_ptr<KDSLabelManager> m_labelManager;
};
