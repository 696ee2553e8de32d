/*
 * Holds the damping block. Read resets all five values to unset, fills those whose keywords
 * appear, and keeps them only when IsValid finds all five set. WriteBody emits one keyword line
 * per value.
 */
#include "KDSDampRatio.h"

bool KDSDampRatio::IsValid(VTString*) const {
    return KDSIsSet(m_ratio1) && KDSIsSet(m_ratio2) && KDSIsSet(m_frequency1) && KDSIsSet(m_frequency2) &&
           KDSIsSet(m_timeHistory);
}

void KDSDampRatio::WriteBody(VTString& text) const {
    text += VTString("Ratio1 ") + KDSFormatFloat(m_ratio1) + "\n";
    text += VTString("Ratio2 ") + KDSFormatFloat(m_ratio2) + "\n";
    text += VTString("Frequency1 ") + KDSFormatFloat(m_frequency1) + "\n";
    text += VTString("Frequency2 ") + KDSFormatFloat(m_frequency2) + "\n";
    text += VTStringFormat("TimeHistory %d\n", m_timeHistory);
}

void KDSDampRatio::Unset() {
    m_ratio1 = m_ratio2 = m_frequency1 = m_frequency2 = KDS_UNSET_FLOAT;
    m_timeHistory = KDS_UNSET_INT;
}

bool KDSDampRatio::Read(VTASCIIFile& file, VTString* errorText) {
    Unset();
    KDSSetupLine line;
    while (ReadBodyLine(file, line)) {
        // A value that is not a single number reads as 0 and so counts as set; a keyword that
        // never appears leaves its value unset and makes the read fail.
        if (line.Is("RATIO1"))
            m_ratio1 = KDSTextToFloat(line.value);
        else if (line.Is("RATIO2"))
            m_ratio2 = KDSTextToFloat(line.value);
        else if (line.Is("FREQUENCY1"))
            m_frequency1 = KDSTextToFloat(line.value);
        else if (line.Is("FREQUENCY2"))
            m_frequency2 = KDSTextToFloat(line.value);
        else if (line.Is("TIMEHISTORY"))
            m_timeHistory = line.value.ToInt(0);
    }
    if (IsValid(nullptr)) return true;
    // Resetting again means a failed read never leaves a partly filled block.
    Unset();
    if (errorText) *errorText = "";
    return false;
}
