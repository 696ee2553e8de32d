/*
 * Holds the analysis control block of a Pelar set-up: module, control node and degree of freedom,
 * analysis type, and three owned row lists. Read clears everything, passes each body line to
 * ReadLine up to the end keyword, and checks the result with IsValid; any failure clears the
 * object again. WriteBody emits only the rows that fit the type, and every type gets its load
 * histories.
 */
#include "KDSPelarAnalysisControlDef.h"

#include "VTOFile.h"

namespace {

// The type word written in the block. ReadLine maps the same words back without regard to case,
// but it rejects "None" as an unknown type.
const char* TypeName(int type) {
    switch (type) {
        case KDSPelarAnalysisControlDef::TYPE_STATIC: return "Static";
        case KDSPelarAnalysisControlDef::TYPE_DYNAMIC: return "Dynamic";
        case KDSPelarAnalysisControlDef::TYPE_CYCLIC: return "Cyclic";
        default: return "None";
    }
}

// Appends a new row; false (the row deleted) when the list cannot grow.
template <class T>
bool AppendRow(KDSOwnedList<T>& list, T* row) {
    // Add reports a negative index when the list cannot take the item; the row is then deleted
    // here because no list owns it.
    if (list.Add(row) >= 0) return true;
    delete row;
    return false;
}

// Takes the rows of a hand-over list into an owning list.
template <class T>
bool TakeRows(KDSOwnedList<T>& list, const VTOArray<T*>& rows) {
    // Null entries are skipped. A row that fails does not stop the later rows from being taken; it
    // only makes the result false.
    bool all = true;
    for (int i = 0; i < rows.GetNumItems(); ++i)
        if (rows.GetAt(i) && !AppendRow(list, rows.GetAt(i))) all = false;
    return all;
}

}  // namespace

KDSPelarAnalysisControlDef::KDSPelarAnalysisControlDef()
    : m_controlNode(KDS_UNSET_INT), m_controlDof(KDS_UNSET_INT), m_analysisType(TYPE_NONE) {}

// Clear empties the owning lists, which deletes every row.
KDSPelarAnalysisControlDef::~KDSPelarAnalysisControlDef() { Clear(); }

bool KDSPelarAnalysisControlDef::SetControlNode(int nodeId) {
    m_controlNode = nodeId;
    return true;
}

bool KDSPelarAnalysisControlDef::SetControlDof(int dof) {
    m_controlDof = dof;
    return true;
}

bool KDSPelarAnalysisControlDef::SetAnalysisType(int type) {
    m_analysisType = type;
    return true;
}

void KDSPelarAnalysisControlDef::Clear() {
    m_loadDefinitions.Clear();
    m_simLengths.Clear();
    m_loadVsHistories.Clear();
    m_analysisModule = "";
    m_controlNode = KDS_UNSET_INT;
    m_controlDof = KDS_UNSET_INT;
    m_analysisType = TYPE_NONE;
}

bool KDSPelarAnalysisControlDef::AddLoadDefinition(int loadCaseId, float loadIncrement, float maxLoad,
                                                   float maxDisplacement) {
    KDSLoadDefinition* row = new KDSLoadDefinition;
    row->m_loadCaseId = loadCaseId;
    row->m_loadIncrement = loadIncrement;
    row->m_maxLoad = maxLoad;
    row->m_maxDisplacement = maxDisplacement;
    return AppendRow(m_loadDefinitions, row);
}

bool KDSPelarAnalysisControlDef::AddLoadDefinitions(const KDSLoadDefinitionList& rows) {
    // Appends to the rows already held, unlike SetSimLengths and SetLoadVsHistories, which empty
    // their list first.
    return TakeRows(m_loadDefinitions, rows);
}

bool KDSPelarAnalysisControlDef::AddSimLength(float terminationTime, float timeIncrement,
                                              float resultSaveIncrement) {
    KDSSimLength* row = new KDSSimLength;
    row->m_terminationTime = terminationTime;
    row->m_timeIncrement = timeIncrement;
    row->m_resultSaveIncrement = resultSaveIncrement;
    return AppendRow(m_simLengths, row);
}

bool KDSPelarAnalysisControlDef::SetSimLengths(const KDSSimLengthList& rows) {
    m_simLengths.Clear();
    return TakeRows(m_simLengths, rows);
}

bool KDSPelarAnalysisControlDef::AddLoadVsHistory(int timeHistoryId, int loadCaseId) {
    return AppendRow(m_loadVsHistories, new KDSLoadHistory(timeHistoryId, loadCaseId));
}

bool KDSPelarAnalysisControlDef::SetLoadVsHistories(const KDSLoadHistoryList& rows) {
    m_loadVsHistories.Clear();
    return TakeRows(m_loadVsHistories, rows);
}

bool KDSPelarAnalysisControlDef::IsValid(VTString* message) const {
    // A type outside the three could not be written as a type the reader
    // knows, so it is no valid set-up either.
    if (!m_analysisModule.IsBlank() && KDSIsSet(m_controlNode) && KDSIsSet(m_controlDof) &&
        m_analysisType >= TYPE_STATIC && m_analysisType <= TYPE_CYCLIC)
        return true;
    if (message) *message += "Analysis control definition invalid.\n";
    return false;
}

void KDSPelarAnalysisControlDef::WriteBody(VTString& text) const {
    text += VTStringFormat("AnalysisModule %s\n", m_analysisModule.GetStr());
    text += VTStringFormat("ControlDisplacement %d %d\n", m_controlNode, m_controlDof);
    text += VTStringFormat("AnalysisType %s\n", TypeName(m_analysisType));
    // Only cyclic rows add the max displacement. Simulation lengths held by a static or cyclic
    // block, and load definitions held by a dynamic one, are kept but not written.
    if (m_analysisType == TYPE_STATIC || m_analysisType == TYPE_CYCLIC) {
        for (int i = 0; i < m_loadDefinitions.GetNumItems(); ++i) {
            const KDSLoadDefinition* row = m_loadDefinitions.GetAt(i);
            text += VTStringFormat("LoadDefinition %d ", row->m_loadCaseId);
            text += KDSFormatFloat(row->m_loadIncrement) + " " + KDSFormatFloat(row->m_maxLoad);
            if (m_analysisType == TYPE_CYCLIC) text += VTString(" ") + KDSFormatFloat(row->m_maxDisplacement);
            text += "\n";
        }
    } else if (m_analysisType == TYPE_DYNAMIC) {
        for (int i = 0; i < m_simLengths.GetNumItems(); ++i) {
            const KDSSimLength* row = m_simLengths.GetAt(i);
            text += VTString("SimLength ") + KDSFormatFloat(row->m_terminationTime) + " " +
                    KDSFormatFloat(row->m_timeIncrement) + " " + KDSFormatFloat(row->m_resultSaveIncrement) + "\n";
        }
    }
    // Load histories are written for every type, after the rows that belong to the type.
    for (int i = 0; i < m_loadVsHistories.GetNumItems(); ++i) {
        const KDSLoadHistory* row = m_loadVsHistories.GetAt(i);
        text += VTStringFormat("LoadVsHistory %d %d\n", row->m_timeHistoryId, row->m_loadCaseId);
    }
}

bool KDSPelarAnalysisControlDef::ReadLine(const KDSSetupLine& line, VTString& error) {
    // Zero-filled so that slots left unscanned hold defined values; both arrays are indexed by
    // position in the kinds string.
    int ints[4] = {0, 0, 0, 0};
    float floats[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* quoted = line.line.GetStr();
    if (line.Is("ANALYSISMODULE")) {
        // Only the first word is kept; any further words on the line are dropped.
        m_analysisModule = line.value.GetWord(0);
    } else if (line.Is("CONTROLDISPLACEMENT")) {
        if (KDSScanNumbers(line.value, "ii", ints, floats) < 2) return KDSSetupError(error, "Error: '%s'", quoted);
        m_controlNode = ints[0];
        m_controlDof = ints[1];
    } else if (line.Is("ANALYSISTYPE")) {
        const VTString word = line.value.GetWord(0);
        // Upper-casing makes the type word case-insensitive, so "cyclic" and "Cyclic" both select
        // TYPE_CYCLIC.
        const VTString type = word.Upper();
        if (type.Compare("STATIC") == 0)
            m_analysisType = TYPE_STATIC;
        else if (type.Compare("CYCLIC") == 0)
            m_analysisType = TYPE_CYCLIC;
        else if (type.Compare("DYNAMIC") == 0)
            m_analysisType = TYPE_DYNAMIC;
        else
            return KDSSetupError(error, "Error: Unknown analysis type: '%s'", word.GetStr());
    } else if (line.Is("LOADDEFINITION")) {
        // Rows are checked against the type already read, so AnalysisType must come before any
        // LoadDefinition or SimLength line in the block.
        if (m_analysisType == TYPE_NONE) return KDSSetupError(error, "Error: Analysis type must be set before '%s'.", quoted);
        if (m_analysisType == TYPE_DYNAMIC) return KDSSetupError(error, "Error: 'LoadDefinition' is invalid for dynamic analyses.");
        const bool cyclic = m_analysisType == TYPE_CYCLIC;
        const int wanted = cyclic ? 4 : 3;
        // Example: the cyclic line "7 0.5 10 2.5" scans ints[0]=7, floats[1]=0.5, floats[2]=10 and
        // floats[3]=2.5, four values; a line with only three values is an error.
        if (KDSScanNumbers(line.value, cyclic ? "ifff" : "iff", ints, floats) < wanted)
            return KDSSetupError(error, "Error: '%s'", quoted);
        // A static row stores the unset marker as its max displacement.
        AddLoadDefinition(ints[0], floats[1], floats[2], cyclic ? floats[3] : KDS_UNSET_FLOAT);
    } else if (line.Is("SIMLENGTH")) {
        if (m_analysisType == TYPE_NONE) return KDSSetupError(error, "Error: Analysis type must be set before '%s'.", quoted);
        if (m_analysisType != TYPE_DYNAMIC)
            return KDSSetupError(error, "Error: 'SimLength' is invalid for static/cyclic analyses.");
        if (KDSScanNumbers(line.value, "fff", ints, floats) < 3) return KDSSetupError(error, "Error: '%s'", quoted);
        AddSimLength(floats[0], floats[1], floats[2]);
    } else if (line.Is("LOADVSHISTORY")) {
        // Load histories are accepted for any type, even before AnalysisType.
        if (KDSScanNumbers(line.value, "ii", ints, floats) < 2) return KDSSetupError(error, "Error: '%s'", quoted);
        AddLoadVsHistory(ints[0], ints[1]);
    }
    // Lines with any other keyword, blank lines included, are skipped without error.
    return true;
}

bool KDSPelarAnalysisControlDef::Read(VTASCIIFile& file, VTString* errorText) {
    // Clearing first means a read replaces what the object held and never merges into it.
    Clear();
    VTString error;
    KDSSetupLine line;
    bool ok = true;
    while (ok && ReadBodyLine(file, line)) ok = ReadLine(line, error);
    // A line error stops the loop with its own message and leaves the rest of the block unread in
    // the file; IsValid adds its message only when every line was read.
    if (ok && !IsValid(&error)) ok = false;
    if (ok) return true;
    if (errorText) *errorText = error;
    // A failed read leaves the object as Clear makes it, with no partial rows.
    Clear();
    return false;
}
