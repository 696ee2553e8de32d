// The entry-point table: version and extension parsing, group fetching with
// an injected resolver, and the behaviour of an unloaded table.
#include "VTOGLExtensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A fake OpenGL driver for the resolver: chosen strings, every name found
// unless listed as missing, and two entry points that answer recognisably.
struct FakeDriver {
    // Returned by the fake glGetString for GL_VERSION.
    std::string version;
    // Returned for every other glGetString name.
    std::string extensions;
    // Names the resolver reports as not found.
    std::set<std::string> missing;
};
// Global because the resolver is a plain function with no user data; LoadFake replaces it before
// each Load, which also replaces the strings FakeGetString points into.
FakeDriver g_driver;

// Any name other than GL_VERSION gets the extension string; the pointer stays valid only until
// g_driver is next reassigned.
const GLubyte* APIENTRY FakeGetString(GLenum name) {
    const std::string& s = name == GL_VERSION ? g_driver.version : g_driver.extensions;
    return reinterpret_cast<const GLubyte*>(s.c_str());
}
// Returned for every name without a fake of its own, so every name not listed as missing resolves
// to non-null.
void FakeEntry() {}
// Answers 7 so a forwarded call can be told apart from the unloaded answer -1.
GLint APIENTRY FakeGetUniformLocation(GLuint, const GLchar*) { return 7; }
// Writes 42, 43, ... so a forwarded call is recognisable against the buffers' initial values.
void APIENTRY FakeGenBuffers(GLsizei n, GLuint* buffers) {
    for (GLsizei i = 0; i < n; i++) buffers[i] = 42u + static_cast<GLuint>(i);
}

// The missing list is checked first, so any name, glGetString included, can be made unresolvable.
VTGLProc FakeResolver(const char* name) {
    if (g_driver.missing.count(name)) return nullptr;
    if (!strcmp(name, "glGetString")) return reinterpret_cast<VTGLProc>(FakeGetString);
    if (!strcmp(name, "glGetUniformLocation")) return reinterpret_cast<VTGLProc>(FakeGetUniformLocation);
    if (!strcmp(name, "glGenBuffersARB")) return reinterpret_cast<VTGLProc>(FakeGenBuffers);
    return FakeEntry;
}

void LoadFake(VTOGLExtensions& ext, const std::string& version, const std::string& extensions,
              std::set<std::string> missing = {}) {
    // The whole driver is replaced, so a name missing in an earlier load is found again unless
    // listed anew.
    g_driver = FakeDriver{version, extensions, std::move(missing)};
    ext.Load(FakeResolver);
}

// True when every entry of a group is null (false: every entry is set).
bool GroupIsNull(const VTOGLExtensions& ext, VTGLExtensionGroup group, bool expectNull) {
    // A group occupies contiguous table indices from GetGroupFirst; the loop returns false at the
    // first entry whose nullness differs from expectNull.
    const int first = VTOGLExtensions::GetGroupFirst(group);
    for (int i = first; i < first + VTOGLExtensions::GetGroupSize(group); i++)
        if ((ext.GetEntryPoint(i) == nullptr) != expectNull) return false;
    return true;
}

}  // namespace

TEST(VTOGLExtensions, ParsesVersionAsWholeNumbersAroundTheFirstDot) {
    struct Case {
        const char* text;
        bool ok;
        VTuint major, minor;
    } cases[] = {
        {"2.1.2", true, 2, 1},
        {"4.6.0", true, 4, 6},
        {"1.5", true, 1, 5},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
        {"10.12 vendor", true, 10, 12},
        {"  3.3  ", true, 3, 3},
        {"OpenGL ES 3.2 Mesa", true, 3, 2},
        {"x.y", true, 1, 0},  // sides without digits take the defaults
        {"2", false, 0, 0},
        {".5", false, 0, 0},
        {"5.", false, 0, 0},
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    // Text before the number ("OpenGL ES ") and after the minor number is skipped; no dot ("2"), a
    // number on one side only (".5", "5."), empty text and null all fail, while "x.y" is accepted
    // with 1 and 0.
    for (const Case& c : cases) {
        // Both outputs start at 99 so a failed parse can be shown to leave them untouched.
        VTuint major = 99, minor = 99;
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.ok, VTParseGLVersion(c.text, &major, &minor));
        EXPECT_EQ(c.ok ? c.major : 99u, major);
        EXPECT_EQ(c.ok ? c.minor : 99u, minor);
    }
}

TEST(VTOGLExtensions, VersionSetsTheVersionGroups) {
    struct Case {
        const char* version;
        bool gl12, gl13, gl14, gl15, gl20;
    } cases[] = {
        {"1.1.0", false, false, false, false, false}, {"1.2", true, false, false, false, false},
        {"1.3.1", true, true, false, false, false},   {"1.4", true, true, true, false, false},
        {"1.5", true, true, true, true, false},       {"2.1.2", true, true, true, true, true},
        {"4.6.0", true, true, true, true, true},      {"0.9", false, false, false, false, false},
        {"unknown", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A fresh table per case, so no earlier load's results carry over.
        VTOGLExtensions ext;
        // An empty extension string leaves the version as the only source of the groups.
        LoadFake(ext, c.version, "");
        EXPECT_EQ(c.gl12, ext.IsGL12());
        EXPECT_EQ(c.gl13, ext.IsGL13());
        EXPECT_EQ(c.gl14, ext.IsGL14());
        EXPECT_EQ(c.gl15, ext.IsGL15());
        EXPECT_EQ(c.gl20, ext.IsGL20());
        // A group the version does not grant has every entry null; a granted one has every entry
        // set, since the fake resolver finds every name.
        EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_GL12, !c.gl12));
        EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_GL20, !c.gl20));
        // Loaded is true even for "unknown", whose version fails to parse.
        EXPECT_TRUE(ext.IsLoaded());
    }
}

TEST(VTOGLExtensions, ExtensionNamesMatchWholeWordsInAnyCase) {
    struct Case {
        const char* extensions;
        bool fbo, vbo, cube, floatTex, dre, occlusion;
    } cases[] = {
        {"GL_EXT_framebuffer_objectX", false, false, false, false, false, false},
        {"GL_EXT_framebuffer_object_more GL_ARB_vertex_buffer", false, false, false, false, false, false},
        {"gl_ext_framebuffer_object", true, false, false, false, false, false},
        {"GL_ARB_vertex_buffer_object,GL_EXT_texture_cube_map\tGL_ARB_texture_float", false, true, true, true,
         false, false},
        {"  GL_EXT_draw_range_elements GL_ARB_occlusion_query  ", false, false, false, false, true, true},
        {"GL_ARB_texture_cube_map GL_EXT_framebuffer_object", true, false, true, false, false, false},
    };
    // Names match only as whole words: a trailing X, an added _more or the shorter
    // GL_ARB_vertex_buffer match nothing. Case is ignored, spaces, commas and tabs all separate
    // names, and cube maps follow either the EXT or the ARB name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        VTOGLExtensions ext;
        // Version 1.1 grants no version group, so each capability comes only from the listed
        // names.
        LoadFake(ext, "1.1", c.extensions);
        EXPECT_EQ(c.fbo, ext.IsFBOSupported());
        EXPECT_EQ(c.vbo, ext.IsVBOSupported());
        EXPECT_EQ(c.cube, ext.IsCubeMapSupported());
        EXPECT_EQ(c.floatTex, ext.IsFloatTextureSupported());
        EXPECT_EQ(c.dre, ext.IsDrawRangeElementsSupported());
        EXPECT_EQ(c.occlusion, ext.IsOcclusionQuerySupported());
        EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_FBO, !c.fbo));
        EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_VBO, !c.vbo));
    }
}

TEST(VTOGLExtensions, AMissingEntryPointNullsOnlyItsGroup) {
    VTOGLExtensions ext;
    // With glUseProgram missing, the 2.0 flag is false and that whole group is nulled, while the
    // other version groups and both listed extensions keep every entry.
    LoadFake(ext, "2.1.2", "GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object", {"glUseProgram"});
    EXPECT_FALSE(ext.IsGL20());
    EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_GL20, true));
    EXPECT_TRUE(ext.IsGL12() && ext.IsGL13() && ext.IsGL14() && ext.IsGL15());
    for (VTGLExtensionGroup g : {VT_GLX_GROUP_GL12, VT_GLX_GROUP_GL13, VT_GLX_GROUP_GL14, VT_GLX_GROUP_GL15,
                                 VT_GLX_GROUP_VBO, VT_GLX_GROUP_FBO})
        EXPECT_TRUE(GroupIsNull(ext, g, false)) << g;
    EXPECT_TRUE(ext.IsVBOSupported() && ext.IsFBOSupported());

    // Listed but not all found: the capability is false too.
    LoadFake(ext, "1.5", "GL_EXT_framebuffer_object", {"glGenerateMipmapEXT"});
    // Loading again into the same table replaces the earlier results: FBO, true before, turns
    // false because one of its names is missing, and every FBO entry is null.
    EXPECT_FALSE(ext.IsFBOSupported());
    EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_FBO, true));
    EXPECT_TRUE(ext.IsGL15());
}

TEST(VTOGLExtensions, OffscreenGroupsNeedTheWindowSystem) {
    VTOGLExtensions ext;
    // With every name found, the pbuffer and pixel-format groups are present although no extension
    // is listed.
    LoadFake(ext, "2.0", "");
    EXPECT_TRUE(ext.IsLoaded());
    EXPECT_TRUE(ext.IsPBufferSupported());
    EXPECT_TRUE(ext.IsPixelFormatSupported());

    // Without the window system's query the load stops: not loaded, so the
    // next creation loads again.
    LoadFake(ext, "2.0", "", {"eglQueryString"});
    EXPECT_FALSE(ext.IsLoaded());
    EXPECT_FALSE(ext.IsPBufferSupported());
    EXPECT_FALSE(ext.IsPixelFormatSupported());
    // The GL version groups are still fetched when the load stops.
    EXPECT_TRUE(ext.IsGL20());

    LoadFake(ext, "2.0", "", {"eglCreatePbufferSurface"});
    // Missing only the pbuffer creation call nulls just the pbuffer group; the load completes and
    // pixel formats stay supported.
    EXPECT_TRUE(ext.IsLoaded());
    EXPECT_FALSE(ext.IsPBufferSupported());
    EXPECT_TRUE(GroupIsNull(ext, VT_GLX_GROUP_PBUFFER, true));
    EXPECT_TRUE(ext.IsPixelFormatSupported());
}

TEST(VTOGLExtensions, UnloadedTableAnswersFalseAndForwardsNothing) {
    VTOGLExtensions ext;
    // A default-constructed table reports nothing loaded and every capability false.
    EXPECT_FALSE(ext.IsLoaded());
    EXPECT_FALSE(ext.IsGL12() || ext.IsGL13() || ext.IsGL14() || ext.IsGL15() || ext.IsGL20());
    EXPECT_FALSE(ext.IsVBOSupported() || ext.IsFBOSupported() || ext.IsPBufferSupported() ||
                 ext.IsPixelFormatSupported() || ext.IsCubeMapSupported() || ext.IsFloatTextureSupported() ||
                 ext.IsDrawRangeElementsSupported() || ext.IsOcclusionQuerySupported());
    // Every one of the NUM_ENTRY_POINTS entries is null before a load.
    for (int i = 0; i < VTOGLExtensions::NUM_ENTRY_POINTS; i++) ASSERT_EQ(nullptr, ext.GetEntryPoint(i)) << i;

    // The static checks take a table pointer and answer false for null.
    const VTOGLExtensions* none = nullptr;
    EXPECT_FALSE(VTOGLExtensions::IsGL12(none));
    EXPECT_FALSE(VTOGLExtensions::IsGL20(none));
    EXPECT_FALSE(VTOGLExtensions::IsVBOSupported(none));
    EXPECT_FALSE(VTOGLExtensions::IsFBOSupported(none));
    EXPECT_FALSE(VTOGLExtensions::IsPBufferSupported(none));

    // With no entry point loaded each forwarder returns a neutral value: -1 for a uniform
    // location, 0 for created names, GL_FALSE for queries, null for a mapped buffer.
    EXPECT_EQ(-1, ext.glGetUniformLocation(1, "u"));
    EXPECT_EQ(0u, ext.glCreateProgram());
    EXPECT_EQ(0u, ext.glCreateShader(GL_VERTEX_SHADER));
    EXPECT_EQ(GL_FALSE, ext.glIsProgram(1));
    EXPECT_EQ(GL_FALSE, ext.glIsShader(1));
    EXPECT_EQ(GL_FALSE, ext.glIsBufferARB(1));
    EXPECT_EQ(GL_FALSE, ext.glUnmapBufferARB(GL_ARRAY_BUFFER));
    EXPECT_EQ(nullptr, ext.glMapBufferARB(GL_ARRAY_BUFFER, GL_READ_ONLY));
    GLuint buffers[2] = {5, 5};
    ext.glGenBuffersARB(2, buffers);  // does nothing
    EXPECT_EQ(5u, buffers[0]);
    // The status stays 9, so the unloaded forwarder writes nothing.
    GLint status = 9;
    ext.glGetShaderiv(1, GL_COMPILE_STATUS, &status);
    EXPECT_EQ(9, status);
    // Forwarders with no result only have to return without calling anything.
    ext.glUseProgram(1);
    ext.glActiveTexture(GL_TEXTURE0);
    ext.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 1);

    // Reset after a load empties the table again.
    LoadFake(ext, "2.1", "GL_ARB_vertex_buffer_object");
    EXPECT_TRUE(ext.IsGL20());
    // Reset drops the loaded entries and flags, and the forwarders go back to their unloaded
    // answers.
    ext.Reset();
    EXPECT_FALSE(ext.IsGL20() || ext.IsVBOSupported() || ext.IsLoaded());
    EXPECT_EQ(-1, ext.glGetUniformLocation(1, "u"));
}

TEST(VTOGLExtensions, ForwardersCallTheLoadedEntryPoints) {
    VTOGLExtensions ext;
    // The VBO extension is listed so glGenBuffersARB is fetched; version 2.0 brings
    // glGetUniformLocation.
    LoadFake(ext, "2.0", "GL_ARB_vertex_buffer_object");
    // 7 and then 42, 43 come from the fakes, so the forwarders reached the loaded entry points.
    EXPECT_EQ(7, ext.glGetUniformLocation(1, "u"));
    GLuint buffers[2] = {0, 0};
    ext.glGenBuffersARB(2, buffers);
    EXPECT_EQ(42u, buffers[0]);
    EXPECT_EQ(43u, buffers[1]);
}

TEST(VTOGLExtensions, TableLayout) {
    // Each group must start where the previous one ends: the second at 4, the third at 4 + 46 =
    // 50. The sizes follow the group enumeration's order and must add up to NUM_ENTRY_POINTS.
    int total = 0;
    const int sizes[VT_GLX_NUM_GROUPS] = {4, 46, 45, 19, 93, 1, 8, 11, 17, 5, 3};
    for (int g = 0; g < VT_GLX_NUM_GROUPS; g++) {
        EXPECT_EQ(total, VTOGLExtensions::GetGroupFirst(static_cast<VTGLExtensionGroup>(g)));
        EXPECT_EQ(sizes[g], VTOGLExtensions::GetGroupSize(static_cast<VTGLExtensionGroup>(g)));
        total += sizes[g];
    }
    EXPECT_EQ(VTOGLExtensions::NUM_ENTRY_POINTS, total);

    std::set<std::string> names;
    // Collected into a set, the names prove distinct: a duplicate would leave the set smaller than
    // NUM_ENTRY_POINTS.
    for (int i = 0; i < VTOGLExtensions::NUM_ENTRY_POINTS; i++) names.insert(VTOGLExtensions::GetEntryPointName(i));
    EXPECT_EQ(static_cast<size_t>(VTOGLExtensions::NUM_ENTRY_POINTS), names.size());

    // The 1.4 group fetches glBlendColor and glBlendEquation; glPointParameteri is not fetched.
    const int first14 = VTOGLExtensions::GetGroupFirst(VT_GLX_GROUP_GL14);
    // FindEntryPoint gives a name's table index, or -1 when the table has no such name.
    EXPECT_EQ(first14, VTOGLExtensions::FindEntryPoint("glBlendColor"));
    EXPECT_EQ(first14 + 1, VTOGLExtensions::FindEntryPoint("glBlendEquation"));
    EXPECT_EQ(-1, VTOGLExtensions::FindEntryPoint("glPointParameteri"));
    // glDrawRangeElements is the second entry of the 1.2 group.
    EXPECT_EQ(VTOGLExtensions::GetGroupFirst(VT_GLX_GROUP_GL12) + 1,
              VTOGLExtensions::FindEntryPoint("glDrawRangeElements"));
}
