// GLSL programs of the engine: the text of one vertex or fragment shader with
// its "#define" lines, a named program with an ID that is assembled for one
// render context, switched on and off around drawing and given uniforms, and
// the list of programs each draw context keeps, looked up by program ID.
//
// Every failure is a message written to the engine trace and kept as the
// program's last error; nothing throws. All calls go through the OpenGL 2.0
// entry points of the render context's extension table.
#pragma once

#include <GL/gl.h>

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDrawContext;
class VTOGLExtensions;
class VTRenderContext;

// Formats a message, writes it to the engine trace (the shader-error trace is
// always on) and stores it in out when given. Texts from outside (info logs,
// names) are arguments, never the format.
void VTReportShaderError(VTString* out, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

// The extension table of rc when GLSL can be used on it (rc is current and
// offers OpenGL 2.0); otherwise null with the reason reported to out.
VTOGLExtensions* VTCheckGLSL(VTRenderContext* rc, VTString* out);
// The info log of a shader or program object of rc, or the reason there is
// none.
VTString VTGetShaderInfoLog(VTRenderContext* rc, GLuint shader);
VTString VTGetProgramInfoLog(VTRenderContext* rc, GLuint program);
// Whether the draw context's render context offers OpenGL 2.0.
bool VTIsGLSLSupported(const VTDrawContext* dc);

// Where VTShaderProgram::CheckGLErrors reads pending errors (glGetError by
// default); tests put a scripted source in (null restores glGetError).
typedef GLenum (*VTGLErrorSource)();
void VTSetGLErrorSource(VTGLErrorSource source);

class VTShaderSource : public VTRefCountClass {
public:
    enum { VERTEX = 0, FRAGMENT = 1 };

    // kind 0 vertex, 1 fragment; any other kind cannot be compiled.
    VTShaderSource(int kind, const VTString& name);
    ~VTShaderSource() override;

    int GetKind() const { return m_kind; }
    const VTString& GetName() const { return m_name; }
    const VTString& GetSourceCode() const { return m_sourceCode; }
    void SetSourceCode(const VTString& text) { m_sourceCode = text; }
    // Appends the line "#define <name>".
    bool AddDefine(const VTString& name);
    int GetNumDefines() const { return m_defines.GetNumItems(); }

    // Compiles the defines and the source code in rc; the shader object, or 0
    // with the message in error.
    GLuint Compile(VTRenderContext* rc, VTString* error) const;

private:
    int m_kind;
    VTString m_name;
    VTString m_sourceCode;
    VTStringArray m_defines;
};

class VTShaderProgram {
public:
    VTShaderProgram(int id, const VTString& name);
    // Releases the sources; the OpenGL objects must have been disbanded.
    virtual ~VTShaderProgram();
    VTShaderProgram(const VTShaderProgram&) = delete;
    VTShaderProgram& operator=(const VTShaderProgram&) = delete;

    // The type of program; 1 for this class.
    virtual int GetType() const;

    int GetID() const { return m_id; }
    const VTString& GetName() const { return m_name; }

    // Take a counted reference to a source of the matching kind (null clears).
    bool SetVertexShaderSource(VTShaderSource* source);
    bool SetFragmentShaderSource(VTShaderSource* source);
    VTShaderSource* GetVertexShaderSource() const { return m_vertexSource; }
    VTShaderSource* GetFragmentShaderSource() const { return m_fragmentSource; }

    // Compiles and links the sources in rc (rebuilding a program already
    // assembled there).
    bool Assemble(VTRenderContext* rc);
    // Deletes the program's OpenGL objects made in rc; true when there was
    // nothing to delete.
    bool Disband(VTRenderContext* rc);
    bool BeginUse(VTRenderContext* rc);
    bool EndUse(VTRenderContext* rc);
    bool IsAssembled() const { return m_assembledWith && m_program; }
    bool IsInUse(const VTRenderContext* rc) const { return rc && rc == m_inUseIn; }
    GLuint GetProgramObject() const { return m_program; }

    // Only while the program is in use.
    bool SetUniformFloat(const char* name, float value);
    bool SetUniformVec3(const char* name, float x, float y, float z);
    bool SetUniformInt(const char* name, int value);

    // Reads every pending OpenGL error; true (with the errors reported) when
    // there was any.
    bool CheckGLErrors();
    const VTString& GetLastError() const { return m_lastError; }
    // Writes the info logs of the shaders and the program to the engine trace.
    void DumpInfoLogs(VTRenderContext* rc);

protected:
    // The location of a uniform of the program in use, or -1 (reported).
    GLint GetUniformLocation(const char* name, VTOGLExtensions** ext);
    // Deletes every existing object of the program and forgets them.
    void DeleteObjects(VTOGLExtensions* ext, bool detach);
    bool CheckUse(VTRenderContext* rc, const char* operation);

    int m_id;
    VTString m_name;
    VTShaderSource* m_vertexSource;    // counted reference
    VTShaderSource* m_fragmentSource;  // counted reference
    GLuint m_vertexShader;
    GLuint m_fragmentShader;
    GLuint m_program;
    VTRenderContext* m_assembledWith;  // not owned
    VTRenderContext* m_inUseIn;        // not owned
    VTString m_lastError;
};

// The draw context's programs, keyed by program ID; removed programs are deleted.
class VTShaderProgramINPArray : public VTTemplateINPArray_NRP<VTShaderProgram*> {
public:
    ~VTShaderProgramINPArray() override;

    // Appends the program; false for null or when the list cannot grow.
    bool Add(VTShaderProgram* program);
    // The first program with the ID, null when none.
    VTShaderProgram* GetByID(int id) const { return FindByID(id); }
    // Disbands every program made in rc, reporting and skipping those that
    // cannot be; true when all could be disbanded.
    bool DisbandAll(VTRenderContext* rc);
};
