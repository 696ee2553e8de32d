// The analysis control of a set-up for the first analysis program: module,
// control node and DOF, analysis type, and the rows of its kind (load
// definitions for static and cyclic analyses, simulation lengths for dynamic
// ones, load-versus-history rows for all). The definition owns its rows.
#pragma once

#include "KDSCommandPacket.h"
#include "KDSLoadDefinition.h"
#include "KDSLoadHistory.h"
#include "KDSSimLength.h"

// The plain lists in which rows are handed over.
typedef VTOArray<KDSLoadDefinition*> KDSLoadDefinitionList;
typedef VTOArray<KDSSimLength*> KDSSimLengthList;
typedef VTOArray<KDSLoadHistory*> KDSLoadHistoryList;

class KDSPelarAnalysisControlDef : public KDSCommandPacket {
public:
    enum AnalysisType { TYPE_NONE = 0, TYPE_STATIC = 1, TYPE_DYNAMIC = 2, TYPE_CYCLIC = 3 };

    KDSPelarAnalysisControlDef();
    ~KDSPelarAnalysisControlDef() override;

    VTString BeginKeyword() const override { return "BEGINANALYSISCONTROL"; }
    VTString EndKeyword() const override { return "ENDANALYSISCONTROL"; }
    bool Read(VTASCIIFile& file, VTString* errorText) override;
    // Module not blank, control node and DOF set, a static, dynamic or
    // cyclic type; else "Analysis control definition invalid.\n".
    bool IsValid(VTString* message) const override;

    bool SetControlNode(int nodeId);
    bool SetControlDof(int dof);
    bool SetAnalysisType(int type);
    // Deletes every row and resets every member.
    void Clear();
    bool AddLoadDefinition(int loadCaseId, float loadIncrement, float maxLoad, float maxDisplacement);
    // Appends the rows and takes them over; rows present stay.
    bool AddLoadDefinitions(const KDSLoadDefinitionList& rows);
    bool AddSimLength(float terminationTime, float timeIncrement, float resultSaveIncrement);
    // Deletes the present rows and takes the given ones over.
    bool SetSimLengths(const KDSSimLengthList& rows);
    bool AddLoadVsHistory(int timeHistoryId, int loadCaseId);
    bool SetLoadVsHistories(const KDSLoadHistoryList& rows);

    int GetControlNode() const { return m_controlNode; }
    int GetControlDof() const { return m_controlDof; }
    int GetAnalysisType() const { return m_analysisType; }
    const KDSOwnedList<KDSLoadDefinition>& GetLoadDefinitions() const { return m_loadDefinitions; }
    const KDSOwnedList<KDSSimLength>& GetSimLengths() const { return m_simLengths; }
    const KDSOwnedList<KDSLoadHistory>& GetLoadVsHistories() const { return m_loadVsHistories; }

    // Set directly by its users.
    VTString m_analysisModule;

protected:
    void WriteBody(VTString& text) const override;

private:
    // Reads one body line; false with the error text on a bad line.
    bool ReadLine(const KDSSetupLine& line, VTString& error);

    int m_controlNode;
    int m_controlDof;
    int m_analysisType;
    KDSOwnedList<KDSLoadDefinition> m_loadDefinitions;
    KDSOwnedList<KDSSimLength> m_simLengths;
    KDSOwnedList<KDSLoadHistory> m_loadVsHistories;
};
