#include "VTOShaderProgram.h"

// ---------------------------------------------------------------------------
// VTShaderProgram

VTShaderProgram::VTShaderProgram(int id, const VTString& name) : m_id(id), m_name(name) {}

VTShaderProgram::~VTShaderProgram() {}

int VTShaderProgram::GetType() const { return 1; }

bool VTShaderProgram::Disband(VTRenderContext* rc) {
    (void)rc;
    // Programs are not assembled yet, so there is nothing to delete.
    return true;
}

bool VTShaderProgram::IsAssembled() const { return false; }

// ---------------------------------------------------------------------------
// VTShaderProgramINPArray

VTShaderProgramINPArray::~VTShaderProgramINPArray() {}

bool VTShaderProgramINPArray::Add(VTShaderProgram* program) {
    if (!program) return false;
    return VTTemplateINPArray_NRP<VTShaderProgram*>::Add(program) >= 0;
}

bool VTShaderProgramINPArray::DisbandAll(VTRenderContext* rc) {
    bool all = true;
    for (int i = 0; i < GetNumItems(); ++i) {
        VTShaderProgram* program = GetAt(i);
        if (program && !program->Disband(rc)) all = false;
    }
    return all;
}
