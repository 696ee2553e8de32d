// The inputs of one analysis run: the control, model, optional and result
// file names and the memory size handed to the program (-1 when not set).
// For Gorim the optional file is the KAMELEON FireEx result (KFX) file.
#pragma once

#include "VTOString.h"

class KDSAnalysisFileSet {
public:
    KDSAnalysisFileSet() : m_memory(-1) {}
    KDSAnalysisFileSet(const VTString& control, const VTString& model, const VTString& optional,
                       const VTString& result, int memory)
        : m_control(control), m_model(model), m_optional(optional), m_result(result), m_memory(memory) {}

    VTString GetControlFileName() const { return m_control; }
    VTString GetModelFileName() const { return m_model; }
    VTString GetOptionalFileName() const { return m_optional; }
    VTString GetResultFileName() const { return m_result; }
    int GetMemory() const { return m_memory; }

    void SetControlFileName(const VTString& name) { m_control = name; }
    void SetModelFileName(const VTString& name) { m_model = name; }
    void SetOptionalFileName(const VTString& name) { m_optional = name; }
    void SetResultFileName(const VTString& name) { m_result = name; }

private:
    VTString m_control;
    VTString m_model;
    VTString m_optional;
    VTString m_result;
    int m_memory;
};
