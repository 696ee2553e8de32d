// One utility program that the user can run, as "Vorn_Utils.pfc" describes
// it.
#pragma once

#include <cstdint>

#include "VTOString.h"

class KDSUtilityInfo {
public:
    KDSUtilityInfo() : m_hasParameter(0) {}

    // All texts empty, no parameter.
    void Clear() {
        m_programName = "";
        m_programFile = "";
        m_manual = "";
        m_description = "";
        m_parameter = "";
        m_parameterInfo = "";
        m_hasParameter = 0;
    }

    VTString m_programName;    // shown in the menu and the list
    VTString m_programFile;    // the executable the run dialog starts
    VTString m_manual;         // the user's manual, a document in the program folder
    VTString m_description;    // lines joined with newlines
    VTString m_parameter;      // default command-line parameters
    VTString m_parameterInfo;  // lines joined with newlines
    int32_t m_hasParameter;    // 1 when a PARAMETER line was read
};
