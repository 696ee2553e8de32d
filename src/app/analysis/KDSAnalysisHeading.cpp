/*
 * Reads, checks and writes the analysis heading block. Read gathers the trimmed body lines up to
 * ENDHEADING and then checks them through IsValid, so a failed read always leaves the heading
 * empty.
 */
#include "KDSAnalysisHeading.h"

bool KDSAnalysisHeading::IsValid(VTString* message) const {
    if (!m_heading.IsBlank()) return true;
    if (message) *message += "No analysis heading.\n";
    return false;
}

void KDSAnalysisHeading::WriteBody(VTString& text) const {
    text += m_heading;
    text += "\n";
}

bool KDSAnalysisHeading::Read(VTASCIIFile& file, VTString* errorText) {
    m_heading = "";
    KDSSetupLine line;
    while (ReadBodyLine(file, line)) {
        const VTString text = line.line.Trimmed();
        if (text.IsEmpty()) continue;
        if (!m_heading.IsEmpty()) m_heading += "\n";
        m_heading += text;
    }
    if (IsValid(errorText)) return true;
    m_heading = "";
    return false;
}
