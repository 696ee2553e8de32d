#include "KDSUtilityInfos.h"

#include <cstring>

#include "VTOFile.h"

namespace {

// The keyword of a line: its first word, upper-cased, after leading blanks
// and tabs, up to the next blank, tab or comma (the word's first character
// always belongs to it) and never holding a line end. `value` gets the rest
// behind the one delimiter that ended the word, trimmed.
VTString SplitCatalogueLine(const VTString& line, VTString* value) {
    const char* text = line.GetStr();
    const int length = line.GetLength();
    int start = 0;
    while (start < length && (text[start] == ' ' || text[start] == '\t')) ++start;
    int end = start;
    if (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    while (end < length && !std::strchr(" \t,\r\n", text[end])) ++end;
    const VTString keyword = line.Mid(start, end - start).Upper();
    // The delimiter that ended the word is no part of the value.
    const int valueStart = end < length ? end + 1 : end;
    *value = line.Mid(valueStart).Trimmed();
    return keyword;
}

// Appends a line to a text of several lines.
void AppendLine(VTString& text, const VTString& line) {
    if (!text.IsBlank()) text += "\n";
    text += line;
}

}  // namespace

KDSUtilityInfos::KDSUtilityInfos() {}

KDSUtilityInfos::~KDSUtilityInfos() { Clear(); }

void KDSUtilityInfos::AddUtility(const KDSUtilityInfo& info) { m_infos.push_back(new KDSUtilityInfo(info)); }

void KDSUtilityInfos::Clear() {
    for (KDSUtilityInfo* info : m_infos) delete info;
    m_infos.clear();
}

const KDSUtilityInfo* KDSUtilityInfos::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_infos[static_cast<size_t>(index)];
}

bool KDSUtilityInfos::ReadFile(const VTString& path, VTString* errorText) {
    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_READ)) return false;
    Clear();
    KDSUtilityInfo current;
    VTString line;
    while (file.ReadLine(line)) {
        VTString value;
        const VTString keyword = SplitCatalogueLine(line, &value);
        if (keyword.Compare("BEGINUTILITYTOOL") == 0) {
            current.Clear();
        } else if (keyword.Compare("ENDUTILITYTOOL") == 0) {
            if (current.m_programName.IsBlank() || current.m_programFile.IsBlank()) {
                file.Close();
                if (errorText)
                    *errorText =
                        "Insufficient utility description.\nAt least 'ProgramName' and 'ProgramFile' must exist.";
                Clear();
                return false;
            }
            AddUtility(current);
        } else if (keyword.Compare("PROGRAMNAME") == 0) {
            current.m_programName = value;
        } else if (keyword.Compare("PROGRAMFILE") == 0) {
            current.m_programFile = value;
        } else if (keyword.Compare("MANUAL") == 0) {
            current.m_manual = value;
        } else if (keyword.Compare("DESCRIPTION") == 0) {
            AppendLine(current.m_description, value);
        } else if (keyword.Compare("PARAMETER") == 0) {
            current.m_parameter = value;
            current.m_hasParameter = 1;
        } else if (keyword.Compare("PARAMETERINFO") == 0) {
            AppendLine(current.m_parameterInfo, value);
        }
    }
    file.Close();
    return true;
}
