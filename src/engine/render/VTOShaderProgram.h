// GLSL programs of the engine: a named program with an ID that is assembled
// for one render context, and the list of programs each draw context keeps,
// looked up by program ID.
#pragma once

#include "VTODefs.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTRenderContext;

class VTShaderProgram {
public:
    VTShaderProgram(int id, const VTString& name);
    virtual ~VTShaderProgram();
    VTShaderProgram(const VTShaderProgram&) = delete;
    VTShaderProgram& operator=(const VTShaderProgram&) = delete;

    // The type of program; 1 for this class.
    virtual int GetType() const;

    int GetID() const { return m_id; }
    const VTString& GetName() const { return m_name; }

    // Deletes the program's OpenGL objects made in rc; true when there was
    // nothing to delete.
    bool Disband(VTRenderContext* rc);
    bool IsAssembled() const;

protected:
    int m_id;
    VTString m_name;
};

// The draw context's programs, keyed by program ID; removed programs are deleted.
class VTShaderProgramINPArray : public VTTemplateINPArray_NRP<VTShaderProgram*> {
public:
    ~VTShaderProgramINPArray() override;

    // Appends the program; false for null or when the list cannot grow.
    bool Add(VTShaderProgram* program);
    // The first program with the ID, null when none.
    VTShaderProgram* GetByID(int id) const { return FindByID(id); }
    // Disbands every program made in rc; true when all could be disbanded.
    bool DisbandAll(VTRenderContext* rc);
};
