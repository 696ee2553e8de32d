// OpenGL entry points beyond version 1.1.
// Prototypes of every entry point, so that the forwarders take their types.
#define GL_GLEXT_PROTOTYPES 1
#include "VTOGLExtensions.h"

#include "VTOAlloc.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

using std::string_view;

// Every entry point of the table, group after group.
constexpr string_view kNames[VTOGLExtensions::NUM_ENTRY_POINTS] = {
    // OpenGL 1.2 (4)
    "glCopyTexSubImage3D", "glDrawRangeElements", "glTexImage3D", "glTexSubImage3D",
    // OpenGL 1.3 (46)
    "glActiveTexture", "glClientActiveTexture", "glCompressedTexImage1D", "glCompressedTexImage2D",
    "glCompressedTexImage3D", "glCompressedTexSubImage1D", "glCompressedTexSubImage2D", "glCompressedTexSubImage3D",
    "glGetCompressedTexImage", "glLoadTransposeMatrixd", "glLoadTransposeMatrixf", "glMultTransposeMatrixd",
    "glMultTransposeMatrixf", "glMultiTexCoord1d", "glMultiTexCoord1dv", "glMultiTexCoord1f", "glMultiTexCoord1fv",
    "glMultiTexCoord1i", "glMultiTexCoord1iv", "glMultiTexCoord1s", "glMultiTexCoord1sv", "glMultiTexCoord2d",
    "glMultiTexCoord2dv", "glMultiTexCoord2f", "glMultiTexCoord2fv", "glMultiTexCoord2i", "glMultiTexCoord2iv",
    "glMultiTexCoord2s", "glMultiTexCoord2sv", "glMultiTexCoord3d", "glMultiTexCoord3dv", "glMultiTexCoord3f",
    "glMultiTexCoord3fv", "glMultiTexCoord3i", "glMultiTexCoord3iv", "glMultiTexCoord3s", "glMultiTexCoord3sv",
    "glMultiTexCoord4d", "glMultiTexCoord4dv", "glMultiTexCoord4f", "glMultiTexCoord4fv", "glMultiTexCoord4i",
    "glMultiTexCoord4iv", "glMultiTexCoord4s", "glMultiTexCoord4sv", "glSampleCoverage",
    // OpenGL 1.4 (45)
    "glBlendColor", "glBlendEquation", "glBlendFuncSeparate", "glFogCoordPointer", "glFogCoordd", "glFogCoorddv",
    "glFogCoordf", "glFogCoordfv", "glMultiDrawArrays", "glMultiDrawElements", "glPointParameterf",
    "glPointParameterfv", "glSecondaryColor3b", "glSecondaryColor3bv", "glSecondaryColor3d", "glSecondaryColor3dv",
    "glSecondaryColor3f", "glSecondaryColor3fv", "glSecondaryColor3i", "glSecondaryColor3iv", "glSecondaryColor3s",
    "glSecondaryColor3sv", "glSecondaryColor3ub", "glSecondaryColor3ubv", "glSecondaryColor3ui",
    "glSecondaryColor3uiv", "glSecondaryColor3us", "glSecondaryColor3usv", "glSecondaryColorPointer",
    "glWindowPos2d", "glWindowPos2dv", "glWindowPos2f", "glWindowPos2fv", "glWindowPos2i", "glWindowPos2iv",
    "glWindowPos2s", "glWindowPos2sv", "glWindowPos3d", "glWindowPos3dv", "glWindowPos3f", "glWindowPos3fv",
    "glWindowPos3i", "glWindowPos3iv", "glWindowPos3s", "glWindowPos3sv",
    // OpenGL 1.5 (19)
    "glBeginQuery", "glDeleteQueries", "glEndQuery", "glGenQueries", "glGetQueryObjectiv", "glGetQueryObjectuiv",
    "glGetQueryiv", "glIsQuery", "glBindBuffer", "glBufferData", "glBufferSubData", "glDeleteBuffers",
    "glGenBuffers", "glGetBufferParameteriv", "glGetBufferPointerv", "glGetBufferSubData", "glIsBuffer",
    "glMapBuffer", "glUnmapBuffer",
    // OpenGL 2.0 (93)
    "glAttachShader", "glBindAttribLocation", "glBlendEquationSeparate", "glCompileShader", "glCreateProgram",
    "glCreateShader", "glDeleteProgram", "glDeleteShader", "glDetachShader", "glDisableVertexAttribArray",
    "glDrawBuffers", "glEnableVertexAttribArray", "glGetActiveAttrib", "glGetActiveUniform",
    "glGetAttachedShaders", "glGetAttribLocation", "glGetProgramInfoLog", "glGetProgramiv", "glGetShaderInfoLog",
    "glGetShaderSource", "glGetShaderiv", "glGetUniformLocation", "glGetUniformfv", "glGetUniformiv",
    "glGetVertexAttribPointerv", "glGetVertexAttribdv", "glGetVertexAttribfv", "glGetVertexAttribiv",
    "glIsProgram", "glIsShader", "glLinkProgram", "glShaderSource", "glStencilFuncSeparate",
    "glStencilMaskSeparate", "glStencilOpSeparate", "glUniform1f", "glUniform1fv", "glUniform1i", "glUniform1iv",
    "glUniform2f", "glUniform2fv", "glUniform2i", "glUniform2iv", "glUniform3f", "glUniform3fv", "glUniform3i",
    "glUniform3iv", "glUniform4f", "glUniform4fv", "glUniform4i", "glUniform4iv", "glUniformMatrix2fv",
    "glUniformMatrix3fv", "glUniformMatrix4fv", "glUseProgram", "glValidateProgram", "glVertexAttrib1d",
    "glVertexAttrib1dv", "glVertexAttrib1f", "glVertexAttrib1fv", "glVertexAttrib1s", "glVertexAttrib1sv",
    "glVertexAttrib2d", "glVertexAttrib2dv", "glVertexAttrib2f", "glVertexAttrib2fv", "glVertexAttrib2s",
    "glVertexAttrib2sv", "glVertexAttrib3d", "glVertexAttrib3dv", "glVertexAttrib3f", "glVertexAttrib3fv",
    "glVertexAttrib3s", "glVertexAttrib3sv", "glVertexAttrib4Nbv", "glVertexAttrib4Niv", "glVertexAttrib4Nsv",
    "glVertexAttrib4Nub", "glVertexAttrib4Nubv", "glVertexAttrib4Nuiv", "glVertexAttrib4Nusv", "glVertexAttrib4bv",
    "glVertexAttrib4d", "glVertexAttrib4dv", "glVertexAttrib4f", "glVertexAttrib4fv", "glVertexAttrib4iv",
    "glVertexAttrib4s", "glVertexAttrib4sv", "glVertexAttrib4ubv", "glVertexAttrib4uiv", "glVertexAttrib4usv",
    "glVertexAttribPointer",
    // draw range elements (1)
    "glDrawRangeElementsEXT",
    // occlusion query (8)
    "glGenQueriesARB", "glDeleteQueriesARB", "glIsQueryARB", "glBeginQueryARB", "glEndQueryARB", "glGetQueryivARB",
    "glGetQueryObjectivARB", "glGetQueryObjectuivARB",
    // vertex buffer objects (11)
    "glBindBufferARB", "glDeleteBuffersARB", "glGenBuffersARB", "glIsBufferARB", "glBufferDataARB",
    "glBufferSubDataARB", "glGetBufferSubDataARB", "glMapBufferARB", "glUnmapBufferARB",
    "glGetBufferParameterivARB", "glGetBufferPointervARB",
    // framebuffer objects (17)
    "glIsRenderbufferEXT", "glBindRenderbufferEXT", "glDeleteRenderbuffersEXT", "glGenRenderbuffersEXT",
    "glRenderbufferStorageEXT", "glGetRenderbufferParameterivEXT", "glIsFramebufferEXT", "glBindFramebufferEXT",
    "glDeleteFramebuffersEXT", "glGenFramebuffersEXT", "glCheckFramebufferStatusEXT", "glFramebufferTexture1DEXT",
    "glFramebufferTexture2DEXT", "glFramebufferTexture3DEXT", "glFramebufferRenderbufferEXT",
    "glGetFramebufferAttachmentParameterivEXT", "glGenerateMipmapEXT",
    // p-buffer (5): off-screen surfaces are EGL pbuffers here
    "eglCreatePbufferSurface", "eglQuerySurface", "eglDestroySurface", "eglCreateContext", "eglDestroyContext",
    // pixel format (3): EGL configurations
    "eglGetConfigs", "eglGetConfigAttrib", "eglChooseConfig",
};

// Entry counts of the groups in enumeration order. Each count must match the names listed under
// that group's heading in kNames, because a group's slice is found only by summing these counts.
constexpr int kGroupSize[VT_GLX_NUM_GROUPS] = {4, 46, 45, 19, 93, 1, 8, 11, 17, 5, 3};

// Start index of group g is the sum of the sizes of all groups before it. For example, group 2
// (OpenGL 1.4) starts at 4 + 46 = 50. Usable both at compile time and at run time; g is not
// range-checked here.
constexpr int GroupFirst(int g) {
    int first = 0;
    for (int i = 0; i < g; i++) first += kGroupSize[i];
    return first;
}
// Summing up to one past the last group gives the table size, so a count in kGroupSize that does
// not add up stops the build.
static_assert(GroupFirst(VT_GLX_NUM_GROUPS) == VTOGLExtensions::NUM_ENTRY_POINTS, "groups fill the table");

// Linear search by exact, case-sensitive match, returning -1 when the name is absent. If a name
// appeared twice, the first would win, so each name should appear once.
constexpr int Index(string_view name) {
    for (int i = 0; i < VTOGLExtensions::NUM_ENTRY_POINTS; i++)
        if (kNames[i] == name) return i;
    return -1;
}

// Index of a forwarded entry point, checked at compile time.
#define VT_GLX_INDEX(name)                                            \
    ([] {                                                             \
        constexpr int i = Index(#name);                               \
        static_assert(i >= 0, "entry point not in the table: " #name); \
        return i;                                                     \
    }())

// Extension names of the context that set a flag, in the order they are tried.
struct ExtensionName {
    // The extension string to look for, compared against the context's words as a whole word,
    // ignoring case.
    const char* name;
    // Member pointer to the flag a match sets. Several names may share one flag, as both cube-map
    // names do.
    bool VTOGLExtensions::*flag;
};

// Word by word over a string: words end at a blank, tab or comma.
template <class F>
void ForEachWord(const char* text, F f) {
    // A null string calls f for no word at all.
    if (!text) return;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == '\n' || *p == '\r') p++;
        // Reaching the terminator right after separators ends the walk, so trailing separators
        // never produce an empty word.
        if (!*p) return;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != ',' && *p != '\n' && *p != '\r') p++;
        // f gets a pointer into text plus the word's length. The word is not null-terminated,
        // since a separator or the terminator follows it. Newlines and carriage returns separate
        // words as well.
        f(start, static_cast<size_t>(p - start));
    }
}

bool WordEquals(const char* word, size_t length, const char* name) {
    // Length is compared first, so a word like "GL_ARB_texture" does not match
    // "GL_ARB_texture_float". strncasecmp then makes the comparison case-insensitive.
    return strlen(name) == length && strncasecmp(word, name, length) == 0;
}

}  // namespace

// Picks the loader by name. Anything not starting with lowercase "egl" goes to GLX while a GLX
// context is current; every other case, including every egl name, goes to EGL's loader.
VTGLProc VTGetGLProcAddress(const char* name) {
    // A null name resolves to null without asking either loader.
    if (!name) return nullptr;
    if (strncmp(name, "egl", 3) != 0 && glXGetCurrentContext() != nullptr)
        return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    return reinterpret_cast<VTGLProc>(eglGetProcAddress(name));
}

// Reads the first dotted number pair of a version string. Returns false, leaving major and minor
// unwritten, for null text, or when the trimmed text has no dot, starts with one, or ends with
// one.
bool VTParseGLVersion(const char* text, VTuint* major, VTuint* minor) {
    if (!text) return false;
    while (*text && isspace(static_cast<unsigned char>(*text))) text++;
    // length stops before trailing whitespace, so "2. " is judged to end at the dot and is
    // refused.
    size_t length = strlen(text);
    while (length > 0 && isspace(static_cast<unsigned char>(text[length - 1]))) length--;
    // Only the first dot counts. In "2.1.3" the minor digits stop at the second dot, giving 2.1.
    const char* dot = static_cast<const char*>(memchr(text, '.', length));
    if (!dot || dot == text || dot == text + length - 1) return false;

    // The whole numbers on each side of the dot ("4.6.0" is 4.6, "10.2" is 10.2).
    const char* p = dot;
    while (p > text && isdigit(static_cast<unsigned char>(p[-1]))) p--;
    // With no digit directly before the dot, as in "v.5", the major number falls back to 1, so
    // that text reads as 1.5.
    VTuint ma = 1;
    if (p < dot) {
        ma = 0;
        for (; p < dot; p++) ma = ma * 10 + static_cast<VTuint>(*p - '0');
    }
    // Minor stays 0 when no digit follows the dot, so "3.x" reads as 3.0.
    VTuint mi = 0;
    for (p = dot + 1; p < text + length && isdigit(static_cast<unsigned char>(*p)); p++)
        mi = mi * 10 + static_cast<VTuint>(*p - '0');
    *major = ma;
    *minor = mi;
    return true;
}

// The entry table is allocated once per object. Reset then clears it and every flag, so a new
// object reports nothing loaded until Load runs.
VTOGLExtensions::VTOGLExtensions() {
    m_entries = static_cast<VTGLProc*>(VTMemAlloc(sizeof(VTGLProc) * NUM_ENTRY_POINTS));
    // Reset skips the entries when the allocation returned null, leaving every lookup on this
    // object null.
    Reset();
}

// Released with the allocator's matching free; the table is never reallocated in between.
VTOGLExtensions::~VTOGLExtensions() { VTMemFree(m_entries); }

// Clears every flag and, when the table exists, every entry. Load starts with this so an early
// return leaves nothing behind from a previous context.
void VTOGLExtensions::Reset() {
    m_gl12 = m_gl13 = m_gl14 = m_gl15 = m_gl20 = false;
    m_drawRangeElements = m_occlusionQuery = m_vbo = m_cubeMap = m_floatTexture = false;
    m_pbuffer = m_pixelFormat = m_fbo = false;
    m_loaded = false;
    if (m_entries)
        for (int i = 0; i < NUM_ENTRY_POINTS; i++) m_entries[i] = nullptr;
}

// An index outside the table, or a missing table, gives null, just like an entry that was never
// resolved.
VTGLProc VTOGLExtensions::GetEntryPoint(int i) const {
    return (m_entries && i >= 0 && i < NUM_ENTRY_POINTS) ? m_entries[i] : nullptr;
}

// The name comes from the constant table, not from this object. Each string_view views a literal,
// so data() is a null-terminated C string.
const char* VTOGLExtensions::GetEntryPointName(int i) {
    return (i >= 0 && i < NUM_ENTRY_POINTS) ? kNames[i].data() : nullptr;
}

// Returns -1 for a group outside the enumeration; otherwise the sum of the sizes of the groups
// before it.
int VTOGLExtensions::GetGroupFirst(VTGLExtensionGroup group) {
    return (group >= 0 && group < VT_GLX_NUM_GROUPS) ? GroupFirst(group) : -1;
}

// Returns 0 for a group outside the enumeration, so a loop over first to first + size does nothing
// for it.
int VTOGLExtensions::GetGroupSize(VTGLExtensionGroup group) {
    return (group >= 0 && group < VT_GLX_NUM_GROUPS) ? kGroupSize[group] : 0;
}

// Run-time form of the compile-time lookup: linear and case-sensitive, with -1 for a null or
// unknown name.
int VTOGLExtensions::FindEntryPoint(const char* name) { return name ? Index(name) : -1; }

// Resolves one group's slice all-or-nothing. With load false, the slice is cleared and true
// returned. With load true, every name goes through resolver, and a single null result clears the
// whole slice and returns false. group is not range-checked, and m_entries must exist; Load checks
// the table before calling this.
bool VTOGLExtensions::FetchGroup(VTGLExtensionGroup group, bool load, VTGLProcResolver resolver) {
    const int first = GroupFirst(group);
    const int last = first + kGroupSize[group];
    bool complete = true;
    for (int i = first; i < last; i++) {
        m_entries[i] = load ? resolver(kNames[i].data()) : nullptr;
        if (!m_entries[i]) complete = false;
    }
    // Clearing the partial results keeps each group's entries either all set or all null.
    if (load && !complete) {
        for (int i = first; i < last; i++) m_entries[i] = nullptr;
        return false;
    }
    return true;
}

// Fills the flags and entries from whatever the resolver reaches, normally the current context.
void VTOGLExtensions::Load(VTGLProcResolver resolver) {
    Reset();
    if (!m_entries) return;
    // A null resolver means the window-system lookup above.
    if (!resolver) resolver = VTGetGLProcAddress;

    typedef const GLubyte*(APIENTRY * GetStringProc)(GLenum);
    // glGetString is resolved like any other entry. Without it, Load returns with every flag false
    // and m_loaded false.
    GetStringProc getString = reinterpret_cast<GetStringProc>(resolver("glGetString"));
    if (!getString) return;

    // Versions.
    VTuint major = 0, minor = 0;
    // A version string that cannot be parsed leaves all five version flags false.
    if (VTParseGLVersion(reinterpret_cast<const char*>(getString(GL_VERSION)), &major, &minor)) {
        // Major 2 or higher sets all five flags. Major 1 goes by minor: "1.4" turns on 1.2, 1.3
        // and 1.4 and leaves 1.5 and 2.0 off. Major 0 sets none.
        if (major >= 2) {
            m_gl12 = m_gl13 = m_gl14 = m_gl15 = m_gl20 = true;
        } else if (major == 1) {
            m_gl12 = minor >= 2;
            m_gl13 = minor >= 3;
            m_gl14 = minor >= 4;
            m_gl15 = minor >= 5;
        }
    }
    struct VersionGroup {
        bool VTOGLExtensions::*flag;
        VTGLExtensionGroup group;
    };
    static const VersionGroup versions[] = {{&VTOGLExtensions::m_gl12, VT_GLX_GROUP_GL12},
                                            {&VTOGLExtensions::m_gl13, VT_GLX_GROUP_GL13},
                                            {&VTOGLExtensions::m_gl14, VT_GLX_GROUP_GL14},
                                            {&VTOGLExtensions::m_gl15, VT_GLX_GROUP_GL15},
                                            {&VTOGLExtensions::m_gl20, VT_GLX_GROUP_GL20}};
    // A version group is fetched only when its flag is set, and any missing entry clears that
    // flag. Groups are judged independently, so 1.4 can stay on after 1.3 has dropped.
    for (const VersionGroup& v : versions)
        if (this->*v.flag && !FetchGroup(v.group, true, resolver)) this->*v.flag = false;

    // Extensions of the context: whole words, any case; the first name that
    // equals a word sets its flag.
    static const ExtensionName extensions[] = {
        {"GL_EXT_draw_range_elements", &VTOGLExtensions::m_drawRangeElements},
        {"GL_ARB_occlusion_query", &VTOGLExtensions::m_occlusionQuery},
        {"GL_ARB_vertex_buffer_object", &VTOGLExtensions::m_vbo},
        {"GL_ARB_texture_cube_map", &VTOGLExtensions::m_cubeMap},
        {"GL_EXT_texture_cube_map", &VTOGLExtensions::m_cubeMap},
        {"GL_ARB_texture_float", &VTOGLExtensions::m_floatTexture},
        {"GL_EXT_framebuffer_object", &VTOGLExtensions::m_fbo},
    };
    // The extension string is read once, and a null string matches nothing. The cube-map and
    // float-texture flags are set here but have no entry points to fetch.
    ForEachWord(reinterpret_cast<const char*>(getString(GL_EXTENSIONS)), [&](const char* word, size_t length) {
        for (const ExtensionName& e : extensions) {
            if (WordEquals(word, length, e.name)) {
                // The names are distinct, so break only spares further comparisons for this word.
                this->*e.flag = true;
                break;
            }
        }
    });
    // Only the four extensions with entry points are fetched. As with versions, a flag drops when
    // its group is incomplete.
    static const VersionGroup extensionGroups[] = {
        {&VTOGLExtensions::m_drawRangeElements, VT_GLX_GROUP_DRAW_RANGE_ELEMENTS},
        {&VTOGLExtensions::m_occlusionQuery, VT_GLX_GROUP_OCCLUSION_QUERY},
        {&VTOGLExtensions::m_vbo, VT_GLX_GROUP_VBO},
        {&VTOGLExtensions::m_fbo, VT_GLX_GROUP_FBO}};
    for (const VersionGroup& v : extensionGroups)
        if (this->*v.flag && !FetchGroup(v.group, true, resolver)) this->*v.flag = false;

    // The window system's side: off-screen contexts are EGL pbuffers, and EGL
    // has pbuffers and configuration choice at its core, so both are there
    // when EGL answers and their entry points are found.
    if (!resolver("eglQueryString")) return;
    // Pbuffer and configuration support follow their groups alone; getting here means
    // eglQueryString resolved.
    m_pbuffer = FetchGroup(VT_GLX_GROUP_PBUFFER, true, resolver);
    m_pixelFormat = FetchGroup(VT_GLX_GROUP_PIXEL_FORMAT, true, resolver);
    // Set even when one or both EGL groups failed. It stays false when eglQueryString cannot be
    // resolved, although the GL flags set above remain.
    m_loaded = true;
}

// ---------------------------------------------------------------------------
// Forwarding operations

#define VT_GLX_CALL(name, ...)                                                   \
    do {                                                                         \
        if (auto f = Entry<decltype(&::name)>(VT_GLX_INDEX(name))) f(__VA_ARGS__); \
    } while (0)
// The result-returning counterpart of the call macro: an unresolved entry yields fallback instead
// of a call.
#define VT_GLX_RETURN(name, fallback, ...)                                        \
    do {                                                                          \
        auto f = Entry<decltype(&::name)>(VT_GLX_INDEX(name));                    \
        return f ? f(__VA_ARGS__) : (fallback);                                   \
    } while (0)

// Uses the OpenGL 1.2 entry, not the EXT one of the draw-range-elements group. When the 1.2 group
// is not loaded, the call is skipped.
void VTOGLExtensions::glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const GLvoid* indices) const {
    VT_GLX_CALL(glDrawRangeElements, mode, start, end, count, type, indices);
}

// The index comes from the compile-time lookup, so a misspelled name fails the build rather than
// reaching a wrong slot.
void VTOGLExtensions::glActiveTexture(GLenum texture) const {
    VT_GLX_CALL(glActiveTexture, texture);
}

// The multi-texture coordinate forwarders also read the 1.3 slice and do nothing when it was not
// loaded.
void VTOGLExtensions::glMultiTexCoord2f(GLenum target, GLfloat s, GLfloat t) const {
    VT_GLX_CALL(glMultiTexCoord2f, target, s, t);
}

void VTOGLExtensions::glMultiTexCoord3f(GLenum target, GLfloat s, GLfloat t, GLfloat r) const {
    VT_GLX_CALL(glMultiTexCoord3f, target, s, t, r);
}

void VTOGLExtensions::glMultiTexCoord4f(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q) const {
    VT_GLX_CALL(glMultiTexCoord4f, target, s, t, r, q);
}

// Shader and program forwarders read the 2.0 slice, so with that group absent every call here is
// silently skipped.
void VTOGLExtensions::glAttachShader(GLuint program, GLuint shader) const {
    VT_GLX_CALL(glAttachShader, program, shader);
}

void VTOGLExtensions::glCompileShader(GLuint shader) const {
    VT_GLX_CALL(glCompileShader, shader);
}

// Falls back to 0, the name OpenGL itself returns when no program could be made, so callers need
// only one test.
GLuint VTOGLExtensions::glCreateProgram() const {
    VT_GLX_RETURN(glCreateProgram, 0);
}

// Falls back to the same 0 for shaders; type is forwarded unchecked.
GLuint VTOGLExtensions::glCreateShader(GLenum type) const {
    VT_GLX_RETURN(glCreateShader, 0, type);
}

void VTOGLExtensions::glDeleteProgram(GLuint program) const {
    VT_GLX_CALL(glDeleteProgram, program);
}

void VTOGLExtensions::glDeleteShader(GLuint shader) const {
    VT_GLX_CALL(glDeleteShader, shader);
}

void VTOGLExtensions::glDetachShader(GLuint program, GLuint shader) const {
    VT_GLX_CALL(glDetachShader, program, shader);
}

// When the entry is missing, length and infoLog are not written, so callers should initialise
// them.
void VTOGLExtensions::glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) const {
    VT_GLX_CALL(glGetProgramInfoLog, program, bufSize, length, infoLog);
}

// When the entry is missing, params is left as the caller passed it.
void VTOGLExtensions::glGetProgramiv(GLuint program, GLenum pname, GLint* params) const {
    VT_GLX_CALL(glGetProgramiv, program, pname, params);
}

void VTOGLExtensions::glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) const {
    VT_GLX_CALL(glGetShaderInfoLog, shader, bufSize, length, infoLog);
}

void VTOGLExtensions::glGetShaderiv(GLuint shader, GLenum pname, GLint* params) const {
    VT_GLX_CALL(glGetShaderiv, shader, pname, params);
}

// Falls back to -1, the location OpenGL reports for a name that is not an active uniform; OpenGL
// ignores uniform calls at location -1.
GLint VTOGLExtensions::glGetUniformLocation(GLuint program, const GLchar* name) const {
    VT_GLX_RETURN(glGetUniformLocation, -1, program, name);
}

// Falls back to GL_FALSE, the same answer given for a name that is not a program.
GLboolean VTOGLExtensions::glIsProgram(GLuint program) const {
    VT_GLX_RETURN(glIsProgram, GL_FALSE, program);
}

GLboolean VTOGLExtensions::glIsShader(GLuint shader) const {
    VT_GLX_RETURN(glIsShader, GL_FALSE, shader);
}

void VTOGLExtensions::glLinkProgram(GLuint program) const {
    VT_GLX_CALL(glLinkProgram, program);
}

void VTOGLExtensions::glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) const {
    VT_GLX_CALL(glShaderSource, shader, count, string, length);
}

void VTOGLExtensions::glUniform1f(GLint location, GLfloat v0) const {
    VT_GLX_CALL(glUniform1f, location, v0);
}

void VTOGLExtensions::glUniform1i(GLint location, GLint v0) const {
    VT_GLX_CALL(glUniform1i, location, v0);
}

void VTOGLExtensions::glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) const {
    VT_GLX_CALL(glUniform3f, location, v0, v1, v2);
}

void VTOGLExtensions::glUseProgram(GLuint program) const {
    VT_GLX_CALL(glUseProgram, program);
}

// Buffer forwarders read the ARB group, not the 1.5 core entries, so they work only when
// GL_ARB_vertex_buffer_object was found and fetched.
void VTOGLExtensions::glBindBufferARB(GLenum target, GLuint buffer) const {
    VT_GLX_CALL(glBindBufferARB, target, buffer);
}

void VTOGLExtensions::glDeleteBuffersARB(GLsizei n, const GLuint* buffers) const {
    VT_GLX_CALL(glDeleteBuffersARB, n, buffers);
}

// When the entry is missing, no names are generated and buffers keeps whatever the caller put
// there.
void VTOGLExtensions::glGenBuffersARB(GLsizei n, GLuint* buffers) const {
    VT_GLX_CALL(glGenBuffersARB, n, buffers);
}

GLboolean VTOGLExtensions::glIsBufferARB(GLuint buffer) const {
    VT_GLX_RETURN(glIsBufferARB, GL_FALSE, buffer);
}

void VTOGLExtensions::glBufferDataARB(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) const {
    VT_GLX_CALL(glBufferDataARB, target, size, data, usage);
}

// Falls back to null, which is also what a failed mapping returns.
void* VTOGLExtensions::glMapBufferARB(GLenum target, GLenum access) const {
    VT_GLX_RETURN(glMapBufferARB, nullptr, target, access);
}

// Falls back to GL_FALSE, which callers cannot tell apart from an unmap that reports lost
// contents.
GLboolean VTOGLExtensions::glUnmapBufferARB(GLenum target) const {
    VT_GLX_RETURN(glUnmapBufferARB, GL_FALSE, target);
}

// Renderbuffer and framebuffer forwarders read the EXT group, which is present only while the
// framebuffer-object flag survived its fetch.
void VTOGLExtensions::glBindRenderbufferEXT(GLenum target, GLuint renderbuffer) const {
    VT_GLX_CALL(glBindRenderbufferEXT, target, renderbuffer);
}

void VTOGLExtensions::glDeleteRenderbuffersEXT(GLsizei n, const GLuint* renderbuffers) const {
    VT_GLX_CALL(glDeleteRenderbuffersEXT, n, renderbuffers);
}

// When the entry is missing, renderbuffers is left unwritten.
void VTOGLExtensions::glGenRenderbuffersEXT(GLsizei n, GLuint* renderbuffers) const {
    VT_GLX_CALL(glGenRenderbuffersEXT, n, renderbuffers);
}

// width and height are forwarded as given; sizes are checked only by OpenGL.
void VTOGLExtensions::glRenderbufferStorageEXT(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) const {
    VT_GLX_CALL(glRenderbufferStorageEXT, target, internalformat, width, height);
}

void VTOGLExtensions::glBindFramebufferEXT(GLenum target, GLuint framebuffer) const {
    VT_GLX_CALL(glBindFramebufferEXT, target, framebuffer);
}

void VTOGLExtensions::glDeleteFramebuffersEXT(GLsizei n, const GLuint* framebuffers) const {
    VT_GLX_CALL(glDeleteFramebuffersEXT, n, framebuffers);
}

// When the entry is missing, framebuffers is left unwritten, so a zeroed array stays zero.
void VTOGLExtensions::glGenFramebuffersEXT(GLsizei n, GLuint* framebuffers) const {
    VT_GLX_CALL(glGenFramebuffersEXT, n, framebuffers);
}

// textarget, texture and level are passed through unchanged to the EXT entry.
void VTOGLExtensions::glFramebufferTexture2DEXT(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) const {
    VT_GLX_CALL(glFramebufferTexture2DEXT, target, attachment, textarget, texture, level);
}

// The last of the EXT framebuffer forwarders; it is skipped, like the rest, when that group was
// not loaded.
void VTOGLExtensions::glFramebufferRenderbufferEXT(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer) const {
    VT_GLX_CALL(glFramebufferRenderbufferEXT, target, attachment, renderbuffertarget, renderbuffer);
}
