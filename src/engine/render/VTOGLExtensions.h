// The OpenGL entry points beyond version 1.1, fetched from the context that is
// current, with one capability flag per group of entry points.
//
// Entry points come through the window system's resolver (eglGetProcAddress or
// glXGetProcAddress). Mesa's resolvers hand out a stub for any name, known or
// not, so a non-null entry point proves nothing: whether a group is usable is
// decided by the version and extension strings of the context, and the entry
// points only confirm it.
#pragma once

#include "VTODefs.h"

#include <GL/gl.h>
#include <GL/glext.h>

typedef void (*VTGLProc)();
// Answers the entry point of a name, null when it has none.
typedef VTGLProc (*VTGLProcResolver)(const char* name);

// The resolver of the window system whose context is current on the calling
// thread: GLX when a GLX context is current, else EGL (also for every "egl"
// name).
VTGLProc VTGetGLProcAddress(const char* name);

// Reads "major.minor" from an OpenGL version text (leading and trailing blanks
// ignored): the whole numbers on each side of the first '.'. A side without
// digits reads as 1 (major) or 0 (minor). False, with the outputs untouched,
// when there is no '.' or it is the first or the last character.
bool VTParseGLVersion(const char* text, VTuint* major, VTuint* minor);

// Bit-exact names of the groups, for tests and diagnostics.
enum VTGLExtensionGroup {
    VT_GLX_GROUP_GL12,
    VT_GLX_GROUP_GL13,
    VT_GLX_GROUP_GL14,
    VT_GLX_GROUP_GL15,
    VT_GLX_GROUP_GL20,
    VT_GLX_GROUP_DRAW_RANGE_ELEMENTS,
    VT_GLX_GROUP_OCCLUSION_QUERY,
    VT_GLX_GROUP_VBO,
    VT_GLX_GROUP_FBO,
    VT_GLX_GROUP_PBUFFER,
    VT_GLX_GROUP_PIXEL_FORMAT,
    VT_GLX_NUM_GROUPS
};

class VTOGLExtensions {
public:
    enum { NUM_ENTRY_POINTS = 252 };

    VTOGLExtensions();
    virtual ~VTOGLExtensions();
    VTOGLExtensions(const VTOGLExtensions&) = delete;
    VTOGLExtensions& operator=(const VTOGLExtensions&) = delete;

    // Every flag false (loaded included), every entry null.
    void Reset();
    // Fills the table from the context current on the calling thread, through
    // the given resolver (null: VTGetGLProcAddress). The strings are read with
    // the resolver's glGetString.
    void Load(VTGLProcResolver resolver = nullptr);
    bool IsLoaded() const { return m_loaded; }

    // Capability queries. The static forms may be given a null table and then
    // answer false.
    bool IsGL12() const { return m_gl12; }
    bool IsGL13() const { return m_gl13; }
    bool IsGL14() const { return m_gl14; }
    bool IsGL15() const { return m_gl15; }
    bool IsGL20() const { return m_gl20; }
    bool IsDrawRangeElementsSupported() const { return m_drawRangeElements; }
    bool IsOcclusionQuerySupported() const { return m_occlusionQuery; }
    bool IsVBOSupported() const { return m_vbo; }
    bool IsCubeMapSupported() const { return m_cubeMap; }
    bool IsFloatTextureSupported() const { return m_floatTexture; }
    bool IsPBufferSupported() const { return m_pbuffer; }
    bool IsPixelFormatSupported() const { return m_pixelFormat; }
    bool IsFBOSupported() const { return m_fbo; }
    static bool IsGL12(const VTOGLExtensions* e) { return e && e->m_gl12; }
    static bool IsGL20(const VTOGLExtensions* e) { return e && e->m_gl20; }
    static bool IsVBOSupported(const VTOGLExtensions* e) { return e && e->m_vbo; }
    static bool IsFBOSupported(const VTOGLExtensions* e) { return e && e->m_fbo; }
    static bool IsPBufferSupported(const VTOGLExtensions* e) { return e && e->m_pbuffer; }

    // The raw table: entry i (null when not loaded), the name of entry i, the
    // first entry and the size of a group, and the index of a name (-1).
    VTGLProc GetEntryPoint(int i) const;
    static const char* GetEntryPointName(int i);
    static int GetGroupFirst(VTGLExtensionGroup group);
    static int GetGroupSize(VTGLExtensionGroup group);
    static int FindEntryPoint(const char* name);

    // Forwarding operations: call the entry point when it is loaded, otherwise
    // do nothing and return 0 (false, null); glGetUniformLocation returns -1.
    void glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                             const GLvoid* indices) const;
    void glActiveTexture(GLenum texture) const;
    void glMultiTexCoord2f(GLenum target, GLfloat s, GLfloat t) const;
    void glMultiTexCoord3f(GLenum target, GLfloat s, GLfloat t, GLfloat r) const;
    void glMultiTexCoord4f(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q) const;

    void glAttachShader(GLuint program, GLuint shader) const;
    void glCompileShader(GLuint shader) const;
    GLuint glCreateProgram() const;
    GLuint glCreateShader(GLenum type) const;
    void glDeleteProgram(GLuint program) const;
    void glDeleteShader(GLuint shader) const;
    void glDetachShader(GLuint program, GLuint shader) const;
    void glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) const;
    void glGetProgramiv(GLuint program, GLenum pname, GLint* params) const;
    void glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) const;
    void glGetShaderiv(GLuint shader, GLenum pname, GLint* params) const;
    GLint glGetUniformLocation(GLuint program, const GLchar* name) const;
    GLboolean glIsProgram(GLuint program) const;
    GLboolean glIsShader(GLuint shader) const;
    void glLinkProgram(GLuint program) const;
    void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) const;
    void glUniform1f(GLint location, GLfloat v0) const;
    void glUniform1i(GLint location, GLint v0) const;
    void glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) const;
    void glUseProgram(GLuint program) const;

    void glBindBufferARB(GLenum target, GLuint buffer) const;
    void glDeleteBuffersARB(GLsizei n, const GLuint* buffers) const;
    void glGenBuffersARB(GLsizei n, GLuint* buffers) const;
    GLboolean glIsBufferARB(GLuint buffer) const;
    void glBufferDataARB(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) const;
    void* glMapBufferARB(GLenum target, GLenum access) const;
    GLboolean glUnmapBufferARB(GLenum target) const;

    void glBindRenderbufferEXT(GLenum target, GLuint renderbuffer) const;
    void glDeleteRenderbuffersEXT(GLsizei n, const GLuint* renderbuffers) const;
    void glGenRenderbuffersEXT(GLsizei n, GLuint* renderbuffers) const;
    void glRenderbufferStorageEXT(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) const;
    void glBindFramebufferEXT(GLenum target, GLuint framebuffer) const;
    void glDeleteFramebuffersEXT(GLsizei n, const GLuint* framebuffers) const;
    void glGenFramebuffersEXT(GLsizei n, GLuint* framebuffers) const;
    void glFramebufferTexture2DEXT(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                   GLint level) const;
    void glFramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                      GLuint renderbuffer) const;

private:
    // Fetches group g: in load mode asks the resolver for every name and
    // succeeds only when none is missing; in clear mode (or on failure) the
    // group's entries become null.
    bool FetchGroup(VTGLExtensionGroup group, bool load, VTGLProcResolver resolver);
    template <class F>
    F Entry(int i) const {
        return m_entries ? reinterpret_cast<F>(m_entries[i]) : nullptr;
    }

    bool m_gl12 = false;
    bool m_gl13 = false;
    bool m_gl14 = false;
    bool m_gl15 = false;
    bool m_gl20 = false;
    bool m_drawRangeElements = false;
    bool m_occlusionQuery = false;
    bool m_vbo = false;
    bool m_cubeMap = false;
    bool m_floatTexture = false;
    bool m_pbuffer = false;
    bool m_pixelFormat = false;
    bool m_fbo = false;
    bool m_loaded = false;
    VTGLProc* m_entries = nullptr;
};
