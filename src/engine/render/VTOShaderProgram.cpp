/*
 * Builds and runs GLSL programs through a render context's OpenGL 2.0 extension table. A
 * VTShaderSource compiles its define lines ahead of its source text into one shader object.
 * VTShaderProgram::Assemble compiles its vertex and fragment sources, attaches and links them, and
 * records the render context it used, which later Disband, BeginUse and EndUse calls must match.
 * BeginUse and EndUse bracket drawing by recording that context in m_inUseIn, and the uniform
 * setters work only between them. Failures go through VTReportShaderError to the trace and usually
 * into m_lastError, and CheckGLErrors drains pending OpenGL errors after each GL step.
 */
#include "VTOShaderProgram.h"

#include <GL/glu.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTORenderContext.h"
#include "VTOTrace.h"

namespace {

// The shader-error trace: on from the start, nothing switches it off.
const bool g_traceShaderErrors = true;

// glGetError is reached through this wrapper because VTGLErrorSource is a plain function pointer
// type that the fallback must fit.
GLenum DefaultErrorSource() { return glGetError(); }
// Read by CheckGLErrors on every check; VTSetGLErrorSource swaps it, for instance for a scripted
// test source.
VTGLErrorSource g_errorSource = DefaultErrorSource;

// More pending errors than OpenGL has error flags means the source never
// clears; reading stops there.
const int kMaxPendingErrors = 32;

// Shared body of VTGetShaderInfoLog and VTGetProgramInfoLog; program picks which OpenGL query
// family is used. A failed GLSL check or a handle of the wrong kind returns the reason as the
// text, so callers cannot tell a log from an error.
VTString FetchLog(VTRenderContext* rc, GLuint object, bool program) {
    VTString message;
    VTOGLExtensions* ext = VTCheckGLSL(rc, &message);
    if (!ext) return message;
    if (program ? !ext->glIsProgram(object) : !ext->glIsShader(object)) {
        return VTStringFormat(program ? "The referenced shader program handle (%d) is not a program!"
                                      : "The referenced shader object handle (%d) is not a shader!",
                              static_cast<int>(object));
    }
    // Stays 0 if the query writes nothing, which the check below turns into an empty result.
    GLint length = 0;
    if (program)
        ext->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        ext->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return VTString();
    // One byte more than the reported length, zeroed, so the text ends with a terminator even if
    // the driver fills all length bytes; for a length of 10, 11 bytes are allocated and buffer[10]
    // is set to 0.
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(length) + 1));
    if (!buffer) return VTString();
    std::memset(buffer, 0, static_cast<size_t>(length) + 1);
    if (program)
        ext->glGetProgramInfoLog(object, length, nullptr, buffer);
    else
        ext->glGetShaderInfoLog(object, length, nullptr, buffer);
    buffer[length] = '\0';
    VTString log(buffer);
    VTMemFree(buffer);
    return log;
}

// Builds a run of n copies of c for the trace rulers, e.g. Repeated('=', 72) gives 72 '=' signs; n
// of 0 or less gives an empty string.
VTString Repeated(char c, int n) {
    VTString text;
    for (int i = 0; i < n; ++i) text += c;
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

void VTReportShaderError(VTString* out, const char* fmt, ...) {
    // Formats first, then traces, then copies to out, so the trace always gets the message even
    // when out is null.
    VTString message;
    va_list args;
    va_start(args, fmt);
    message.FormatV(fmt, args);
    va_end(args);
    if (g_traceShaderErrors) VTTraceString(message);
    if (out) *out = message;
}

// Checks in order: a null context, a context that is not current, then missing OpenGL 2.0; the
// first failure is the reported reason. A null out still traces the reason but keeps it nowhere.
VTOGLExtensions* VTCheckGLSL(VTRenderContext* rc, VTString* out) {
    if (!rc) {
        VTReportShaderError(out, "RenderContext is NULL.");
        return nullptr;
    }
    if (!rc->IsCurrent()) {
        VTReportShaderError(out, "RenderContext is not current.");
        return nullptr;
    }
    VTOGLExtensions* ext = rc->GetExtensions();
    if (!VTOGLExtensions::IsGL20(ext)) {
        VTReportShaderError(out, "GLSL not supported (requires OpenGL 2.0).");
        return nullptr;
    }
    return ext;
}

VTString VTGetShaderInfoLog(VTRenderContext* rc, GLuint shader) { return FetchLog(rc, shader, false); }

VTString VTGetProgramInfoLog(VTRenderContext* rc, GLuint program) { return FetchLog(rc, program, true); }

// Unlike VTCheckGLSL this does not require the context to be current; it only asks whether its
// extension table offers OpenGL 2.0.
bool VTIsGLSLSupported(const VTDrawContext* dc) {
    if (!dc) return false;
    const VTRenderContext* rc = dc->GetRenderContext();
    return rc && VTOGLExtensions::IsGL20(rc->GetExtensions());
}

// A null source restores the glGetError wrapper, so g_errorSource is never null.
void VTSetGLErrorSource(VTGLErrorSource source) { g_errorSource = source ? source : DefaultErrorSource; }

// ---------------------------------------------------------------------------
// VTShaderSource

VTShaderSource::VTShaderSource(int kind, const VTString& name) : m_kind(kind), m_name(name) {
    // Tags the instance with its class name through the reference-counted base class.
    SetClassTag("VTShaderSource");
}

VTShaderSource::~VTShaderSource() = default;

bool VTShaderSource::AddDefine(const VTString& name) {
    // Setting at index GetNumItems appends. The trailing newline matters because glShaderSource
    // joins the strings with nothing between them: AddDefine("FOO") gives the line "#define FOO"
    // ahead of the next string.
    return m_defines.Set(m_defines.GetNumItems(), VTString("#define ") + name + "\n");
}

GLuint VTShaderSource::Compile(VTRenderContext* rc, VTString* error) const {
    VTOGLExtensions* ext = VTCheckGLSL(rc, error);
    if (!ext) return 0;

    // A kind other than VERTEX or FRAGMENT leaves type 0 and word empty, so no shader object is
    // created and the creation error is reported with a blank kind.
    GLenum type = 0;
    const char* word = "";
    if (m_kind == VERTEX) {
        type = GL_VERTEX_SHADER;
        word = "vertex";
    } else if (m_kind == FRAGMENT) {
        type = GL_FRAGMENT_SHADER;
        word = "fragment";
    }
    // Empty source is rejected before any OpenGL object exists, so nothing needs deleting on this
    // path.
    if (m_sourceCode.IsEmpty()) {
        VTReportShaderError(error, "Cannot compile %s shader, no source code has been set.", word);
        return 0;
    }
    const GLuint shader = type ? ext->glCreateShader(type) : 0;
    if (!shader) {
        VTReportShaderError(error, "Error creating %s shader object handle.", word);
        return 0;
    }

    // The defines are handed over first, in insertion order, then the source text: with two
    // defines, glShaderSource gets three strings. The null length array means each string is read
    // up to its terminator.
    const int n = m_defines.GetNumItems();
    std::vector<const GLchar*> strings;
    strings.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) strings.push_back(m_defines[i].GetStr());
    strings.push_back(m_sourceCode.GetStr());
    ext->glShaderSource(shader, static_cast<GLsizei>(strings.size()), strings.data(), nullptr);
    ext->glCompileShader(shader);

    GLint status = 0;
    ext->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // On success the caller owns the shader object and must delete it; Assemble keeps it in
    // m_vertexShader or m_fragmentShader.
    if (status) return shader;

    // The log is fetched before the shader is deleted, since deleting it would lose the log.
    const VTString log = VTGetShaderInfoLog(rc, shader);
    if (log.IsEmpty())
        VTReportShaderError(error, "Error compiling %s shader: '%s'", word, m_name.GetStr());
    else
        VTReportShaderError(error, "Error compiling %s shader: '%s'\n  %s", word, m_name.GetStr(), log.GetStr());
    ext->glDeleteShader(shader);
    return 0;
}

// ---------------------------------------------------------------------------
// VTShaderProgram

VTShaderProgram::VTShaderProgram(int id, const VTString& name)
    : m_id(id),
      m_name(name),
      m_vertexSource(nullptr),
      m_fragmentSource(nullptr),
      m_vertexShader(0),
      m_fragmentShader(0),
      m_program(0),
      m_assembledWith(nullptr),
      m_inUseIn(nullptr) {}

// Only the counted source references are dropped here; shader and program objects are deleted only
// by Disband, Assemble's failure paths or DeleteObjects.
VTShaderProgram::~VTShaderProgram() {
    VTRefCountClass::Release(m_vertexSource);
    VTRefCountClass::Release(m_fragmentSource);
}

// Always 1 for this class; the method is virtual so subclasses can return their own value.
int VTShaderProgram::GetType() const { return 1; }

// A null source is allowed and clears the current one; only a non-null source of the wrong kind is
// refused.
bool VTShaderProgram::SetVertexShaderSource(VTShaderSource* source) {
    if (source && source->GetKind() != VTShaderSource::VERTEX) {
        VTReportShaderError(&m_lastError, "Trying to set vertex shader source form fragment shader source object");
        return false;
    }
    // AddRef comes before Release so passing the source already held cannot drop its count to zero
    // and free it in between.
    VTRefCountClass::AddRef(source);
    VTRefCountClass::Release(m_vertexSource);
    m_vertexSource = source;
    return true;
}

bool VTShaderProgram::SetFragmentShaderSource(VTShaderSource* source) {
    if (source && source->GetKind() != VTShaderSource::FRAGMENT) {
        VTReportShaderError(&m_lastError, "Trying to set fragment shader source form vertex shader source object");
        return false;
    }
    VTRefCountClass::AddRef(source);
    VTRefCountClass::Release(m_fragmentSource);
    m_fragmentSource = source;
    return true;
}

// With detach the shaders are first detached from the program, as after a link attempt; callers
// pass false when nothing has been attached yet or when the program is deleted along with its
// shaders. Handles of 0 are skipped, and all three are zeroed afterwards, so IsAssembled turns
// false.
void VTShaderProgram::DeleteObjects(VTOGLExtensions* ext, bool detach) {
    if (detach && m_program) {
        if (m_vertexShader) ext->glDetachShader(m_program, m_vertexShader);
        if (m_fragmentShader) ext->glDetachShader(m_program, m_fragmentShader);
    }
    if (m_vertexShader) ext->glDeleteShader(m_vertexShader);
    if (m_fragmentShader) ext->glDeleteShader(m_fragmentShader);
    if (m_program) ext->glDeleteProgram(m_program);
    m_vertexShader = 0;
    m_fragmentShader = 0;
    m_program = 0;
}

// Order of steps: GLSL check, refuse while in use, reuse or refuse an existing build, create the
// program, compile vertex then fragment, attach, link. m_assembledWith is set only after a
// successful link.
bool VTShaderProgram::Assemble(VTRenderContext* rc) {
    VTOGLExtensions* ext = VTCheckGLSL(rc, &m_lastError);
    if (!ext) return false;
    if (m_inUseIn) {
        VTReportShaderError(&m_lastError, "Cannot assemble program '%s', program is currently in use", m_name.GetStr());
        return false;
    }
    // A program built in this same context is disbanded and rebuilt from the current sources; one
    // built in another context is left untouched.
    if (IsAssembled()) {
        if (m_assembledWith != rc) {
            VTReportShaderError(&m_lastError,
                                "Cannot assemble program '%s', program is already assembled using another "
                                "RenderContext",
                                m_name.GetStr());
            return false;
        }
        if (!Disband(rc)) return false;
    }

    m_program = ext->glCreateProgram();
    if (!m_program) {
        VTReportShaderError(&m_lastError, "Error creating program object handle for program '%s'.", m_name.GetStr());
        return false;
    }
    // message is shared by both compiles; Compile writes it only on failure, so a reported text
    // always belongs to the shader that failed.
    VTString message;
    if (m_vertexSource) {
        m_vertexShader = m_vertexSource->Compile(rc, &message);
        if (!m_vertexShader) {
            // No shader is attached yet, so the objects made so far are deleted without detaching.
            DeleteObjects(ext, false);
            VTReportShaderError(&m_lastError, "Error compiling vertex shader for program '%s'\n%s", m_name.GetStr(),
                                message.GetStr());
            return false;
        }
    }
    if (m_fragmentSource) {
        m_fragmentShader = m_fragmentSource->Compile(rc, &message);
        if (!m_fragmentShader) {
            DeleteObjects(ext, false);
            VTReportShaderError(&m_lastError, "Error compiling fragment shader for program '%s'\n%s", m_name.GetStr(),
                                message.GetStr());
            return false;
        }
    }
    // A program with no sources still gets created and linked; an absent source simply leaves its
    // shader handle 0 and nothing is attached for it.
    if (m_vertexShader) {
        ext->glAttachShader(m_program, m_vertexShader);
        CheckGLErrors();
    }
    if (m_fragmentShader) {
        ext->glAttachShader(m_program, m_fragmentShader);
        CheckGLErrors();
    }
    ext->glLinkProgram(m_program);
    GLint status = 0;
    ext->glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status) {
        m_assembledWith = rc;
        // m_assembledWith is already set here, so the program counts as assembled even when a
        // pending error makes this return false.
        return !CheckGLErrors();
    }

    const VTString log = VTGetProgramInfoLog(rc, m_program);
    if (log.IsEmpty())
        VTReportShaderError(&m_lastError, "Error linking program '%s':", m_name.GetStr());
    else
        VTReportShaderError(&m_lastError, "Error linking program '%s':\n  %s", m_name.GetStr(), log.GetStr());
    // The shaders are attached by now, so they are detached before deletion; m_assembledWith stays
    // null and the program remains unassembled.
    DeleteObjects(ext, true);
    return false;
}

// Refuses while in use, succeeds at once when there is nothing built, and refuses a context other
// than the one used to build. Only after those checks is GLSL support checked, with the reason
// traced but not stored in m_lastError.
bool VTShaderProgram::Disband(VTRenderContext* rc) {
    if (m_inUseIn) {
        VTReportShaderError(&m_lastError, "Cannot disband program '%s', program is currently in use", m_name.GetStr());
        return false;
    }
    if (!IsAssembled()) return true;
    if (m_assembledWith != rc) {
        VTReportShaderError(&m_lastError,
                            "Cannot disband program '%s', program was assembled using another RenderContext",
                            m_name.GetStr());
        return false;
    }
    VTOGLExtensions* ext = VTCheckGLSL(rc, nullptr);
    if (!ext) return false;
    DeleteObjects(ext, false);
    m_assembledWith = nullptr;
    return !CheckGLErrors();
}

// Common precondition of BeginUse and EndUse; operation only names the caller in the message. A
// failed GLSL check is traced but not kept in m_lastError.
bool VTShaderProgram::CheckUse(VTRenderContext* rc, const char* operation) {
    if (!VTCheckGLSL(rc, nullptr)) return false;
    if (!IsAssembled()) {
        VTReportShaderError(&m_lastError, "Program '%s' must be assembled before calling %s", m_name.GetStr(),
                            operation);
        return false;
    }
    if (rc != m_assembledWith) {
        VTReportShaderError(&m_lastError, "Called %s on program '%s' with wrong RenderContext", operation,
                            m_name.GetStr());
        return false;
    }
    return true;
}

bool VTShaderProgram::BeginUse(VTRenderContext* rc) {
    if (!CheckUse(rc, "BeginUse")) return false;
    if (m_inUseIn) {
        VTReportShaderError(&m_lastError, "Trying to call BeginUse on program '%s' while it is in use.",
                            m_name.GetStr());
        return false;
    }
    rc->GetExtensions()->glUseProgram(m_program);
    // m_inUseIn is set only when glUseProgram raised no error, so a failed bind does not leave the
    // program marked in use.
    if (CheckGLErrors()) return false;
    m_inUseIn = rc;
    return true;
}

bool VTShaderProgram::EndUse(VTRenderContext* rc) {
    if (!CheckUse(rc, "EndUse")) return false;
    if (m_inUseIn != rc) {
        VTReportShaderError(&m_lastError, "Trying to call EndUse, but the program '%s' is not currently in use.",
                            m_name.GetStr());
        return false;
    }
    // Binding program 0 switches off whatever program is current, not just this one.
    rc->GetExtensions()->glUseProgram(0);
    if (CheckGLErrors()) return false;
    m_inUseIn = nullptr;
    return true;
}

// Works only between BeginUse and EndUse: outside them m_inUseIn is null and VTCheckGLSL fails
// with the null-context message in m_lastError. ext receives the extension table for the caller's
// glUniform call; a null name is looked up as an empty string.
GLint VTShaderProgram::GetUniformLocation(const char* name, VTOGLExtensions** ext) {
    *ext = VTCheckGLSL(m_inUseIn, &m_lastError);
    if (!*ext) return -1;
    const GLint location = (*ext)->glGetUniformLocation(m_program, name ? name : "");
    // OpenGL also answers -1 for a uniform the linked program does not contain, so such a name is
    // reported like any other failure.
    if (location < 0)
        VTReportShaderError(&m_lastError, "Could not get location for uniform '%s' in program '%s'", name ? name : "",
                            m_name.GetStr());
    return location;
}

bool VTShaderProgram::SetUniformFloat(const char* name, float value) {
    VTOGLExtensions* ext = nullptr;
    const GLint location = GetUniformLocation(name, &ext);
    if (location < 0) return false;
    ext->glUniform1f(location, value);
    return !CheckGLErrors();
}

bool VTShaderProgram::SetUniformVec3(const char* name, float x, float y, float z) {
    VTOGLExtensions* ext = nullptr;
    const GLint location = GetUniformLocation(name, &ext);
    if (location < 0) return false;
    ext->glUniform3f(location, x, y, z);
    return !CheckGLErrors();
}

bool VTShaderProgram::SetUniformInt(const char* name, int value) {
    VTOGLExtensions* ext = nullptr;
    const GLint location = GetUniformLocation(name, &ext);
    if (location < 0) return false;
    ext->glUniform1i(location, value);
    return !CheckGLErrors();
}

// Reads at most kMaxPendingErrors codes, stopping at the first GL_NO_ERROR. One error gives
// "OpenGL error: <text>"; two give "OpenGL errors (2):" followed by both texts on separate lines.
bool VTShaderProgram::CheckGLErrors() {
    VTStringArray texts;
    for (int i = 0; i < kMaxPendingErrors; ++i) {
        const GLenum error = g_errorSource();
        if (error == GL_NO_ERROR) break;
        // gluErrorString has no text for codes it does not know; those fall back to the hex code.
        const GLubyte* text = gluErrorString(error);
        const VTString entry = text ? VTString(reinterpret_cast<const char*>(text))
                                    : VTStringFormat("OpenGL error 0x%04x", static_cast<unsigned>(error));
        texts.Set(texts.GetNumItems(), entry);
    }
    const int n = texts.GetNumItems();
    if (n == 0) return false;
    if (n == 1)
        VTReportShaderError(&m_lastError, "OpenGL error: %s", texts[0].GetStr());
    else
        VTReportShaderError(&m_lastError, "OpenGL errors (%d):\n%s", n, texts.Join("\n").GetStr());
    return true;
}

// Writes a header with a ruler of 72 '=' signs, then one block per existing object in the order
// vertex shader, fragment shader, program, and a closing "===" line; objects with handle 0 are
// skipped silently.
void VTShaderProgram::DumpInfoLogs(VTRenderContext* rc) {
    VTTraceString("");
    VTTraceString(VTStringFormat("Info logs for shader program '%s'", m_name.GetStr()));
    VTTraceString(Repeated('=', 72));
    struct Entry {
        GLuint object;
        bool program;
        const char* empty;
        const char* title;
    };
    const Entry entries[3] = {{m_vertexShader, false, "Vertex shader:   <log empty>", "Vertex shader:"},
                              {m_fragmentShader, false, "Fragment shader: <log empty>", "Fragment shader:"},
                              {m_program, true, "Shader program:  <log empty>", "Shader program:"}};
    for (const Entry& e : entries) {
        if (!e.object) continue;
        // The program entry needs the program log query, the shader entries the shader log query;
        // a wrong-kind or unsupported context would show its reason as the log text.
        const VTString log = e.program ? VTGetProgramInfoLog(rc, e.object) : VTGetShaderInfoLog(rc, e.object);
        if (log.IsEmpty()) {
            VTTraceString(e.empty);
        } else {
            VTTraceString("");
            VTTraceString(e.title);
            VTTraceString(Repeated('-', 39));
            VTTraceString(log);
            VTTraceString("");
        }
    }
    VTTraceString("===");
}

// ---------------------------------------------------------------------------
// VTShaderProgramINPArray

VTShaderProgramINPArray::~VTShaderProgramINPArray() {}

// Null is refused before reaching the base Add, which signals failure with a negative index.
bool VTShaderProgramINPArray::Add(VTShaderProgram* program) {
    if (!program) return false;
    return VTTemplateINPArray_NRP<VTShaderProgram*>::Add(program) >= 0;
}

// Keeps going after a failure so every program gets its chance; each refusal is recorded in that
// program's own m_lastError, and the result is false if any one failed.
bool VTShaderProgramINPArray::DisbandAll(VTRenderContext* rc) {
    bool all = true;
    for (int i = 0; i < GetNumItems(); ++i) {
        VTShaderProgram* program = GetAt(i);
        if (program && !program->Disband(rc)) all = false;
    }
    return all;
}
