// GLSL programs on the software renderer of the off-screen context: assembly,
// compile and link reports, uniforms, use, error collection and the list of
// programs.
#include "VTOShaderProgram.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "GLTestSupport.h"
#include "VTOGLExtensions.h"

namespace {

// The HALO define selects the constant green branch. Otherwise the colour is tint times brightness
// plus float(unit) * 0.001. With unit 0 that extra term is zero, so tint (0,0,1) and brightness 1
// give exactly (0,0,255).
const char* const kFragment =
    "uniform float brightness;\n"
    "uniform vec3 tint;\n"
    "uniform int unit;\n"
    "void main() {\n"
    "#ifdef HALO\n"
    "    gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
    "#else\n"
    "    gl_FragColor = vec4(tint * brightness, 1.0) + vec4(float(unit) * 0.001);\n"
    "#endif\n"
    "}\n";

// DrawQuad loads identity matrices, so this shader leaves the rectangle at ±1 covering the whole
// viewport.
const char* const kVertex =
    "void main() {\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
    "}\n";

// Each test runs on an 8x8 off-screen context made current in SetUp. Programs made by MakeProgram
// stay in m_programs until TearDown disbands them.
class ShaderTest : public ::testing::Test {
public:
    // Public rather than protected because the captureless lambdas in FailuresReportTheirMessages
    // get only a ShaderTest& and must reach the context through it.
    VTRenderContext* Rc() { return &m_gl.Context(); }

protected:
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_TRUE(m_gl.MakeCurrent());
        // Every test here uses GLSL, so a context below OpenGL 2.0 stops the test at once.
        ASSERT_TRUE(VTOGLExtensions::IsGL20(Rc()->GetExtensions())) << "the software renderer offers OpenGL 2.0";
    }
    void TearDown() override {
        // A test may have replaced the GL error source or left another context current. Disbanding
        // needs the context the programs were assembled in (see ContextChecks), so m_gl is made
        // current again first.
        VTSetGLErrorSource(nullptr);
        m_gl.MakeCurrent();
        m_programs.DisbandAll(Rc());
        VTReleaseCurrentRenderContext();
    }

    // A program "P" with the given sources, kept in the list.
    VTShaderProgram* MakeProgram(const char* vertex, const char* fragment, int id = 1) {
        VTShaderProgram* program = new VTShaderProgram(id, "P");
        // The program goes into the list before its sources are set, so TearDown reaches it even
        // when a later assertion fails.
        m_programs.Add(program);
        // A null source leaves that stage unset; a fragment-only program still assembles.
        if (vertex) {
            VTShaderSource* source = new VTShaderSource(VTShaderSource::VERTEX, "V");
            source->SetSourceCode(vertex);
            program->SetVertexShaderSource(source);
        }
        if (fragment) {
            VTShaderSource* source = new VTShaderSource(VTShaderSource::FRAGMENT, "F");
            source->SetSourceCode(fragment);
            program->SetFragmentShaderSource(source);
        }
        return program;
    }

    // Draws a full-viewport quad in white and reads the centre pixel.
    vorntest::RGB DrawQuad() {
        // The 8x8 viewport matches m_gl, and (4,4) is its centre pixel. With no program in use,
        // the fixed pipeline draws the white rectangle, so the pixel reads (255,255,255).
        glViewport(0, 0, 8, 8);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glRectf(-1, -1, 1, 1);
        // The frame is finished before the pixel is read back.
        glFinish();
        return m_gl.Pixel(4, 4);
    }

    // Keeps the provoked failure reports out of the test output for the whole fixture.
    vorntest::ConsoleCapture m_console;  // the reports of the provoked failures
    vorntest::OffscreenGL m_gl{8, 8};
    VTShaderProgramINPArray m_programs;
};

}  // namespace

TEST_F(ShaderTest, FragmentOnlyProgramAssemblesAndDraws) {
    VTShaderProgram* program = MakeProgram(nullptr, kFragment);
    ASSERT_TRUE(program->Assemble(Rc())) << program->GetLastError().GetStr();
    EXPECT_TRUE(program->IsAssembled());
    const GLuint first = program->GetProgramObject();

    ASSERT_TRUE(program->BeginUse(Rc()));
    EXPECT_TRUE(program->IsInUse(Rc()));
    EXPECT_TRUE(program->SetUniformFloat("brightness", 1.0f));
    EXPECT_TRUE(program->SetUniformVec3("tint", 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(program->SetUniformInt("unit", 0));
    const vorntest::RGB blue = DrawQuad();
    // Tint (0,0,1) × brightness 1 + unit 0 × 0.001 gives pure blue.
    EXPECT_EQ((vorntest::RGB{0, 0, 255}), blue);
    ASSERT_TRUE(program->EndUse(Rc()));
    EXPECT_EQ((vorntest::RGB{255, 255, 255}), DrawQuad());

    // Assembling again in the same context rebuilds it, now with a define.
    program->GetFragmentShaderSource()->AddDefine("HALO");
    // The define only takes effect when the program is compiled, so the program must be assembled
    // again.
    ASSERT_TRUE(program->Assemble(Rc())) << program->GetLastError().GetStr();
    EXPECT_TRUE(program->IsAssembled());
    ASSERT_TRUE(program->BeginUse(Rc()));
    EXPECT_EQ((vorntest::RGB{0, 255, 0}), DrawQuad());
    ASSERT_TRUE(program->EndUse(Rc()));
    (void)first;

    EXPECT_TRUE(program->Disband(Rc()));
    EXPECT_FALSE(program->IsAssembled());
    // Disbanding a program that is not assembled still reports success.
    EXPECT_TRUE(program->Disband(Rc()));  // nothing left to disband
}

TEST_F(ShaderTest, VertexAndFragmentProgramLinks) {
    VTShaderProgram* program = MakeProgram(kVertex, kFragment);
    ASSERT_TRUE(program->Assemble(Rc())) << program->GetLastError().GetStr();
    ASSERT_TRUE(program->BeginUse(Rc()));
    EXPECT_TRUE(program->SetUniformVec3("tint", 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(program->SetUniformFloat("brightness", 1.0f));
    // Tint (1,0,0) at full brightness gives pure red. The uniform unit is never set, and the
    // result shows it adds nothing.
    EXPECT_EQ((vorntest::RGB{255, 0, 0}), DrawQuad());
    EXPECT_TRUE(program->EndUse(Rc()));
}

// Each case provokes one failure and states the start of the reported text.
TEST_F(ShaderTest, FailuresReportTheirMessages) {
    // run provokes the failure and returns the last error text; message is the prefix that text
    // must start with.
    struct Case {
        const char* name;
        const char* fragment;
        std::string (*run)(ShaderTest&, VTShaderProgram*);
        const char* message;
    };
    const Case cases[] = {
        {"syntax error", "void main() { gl_FragColor = vec4(1.0) }\n",
         [](ShaderTest& t, VTShaderProgram* p) {
             // The missing semicolon makes compilation fail. The driver's log follows the "\n  "
             // and is not compared.
             EXPECT_FALSE(p->Assemble(t.Rc()));
             EXPECT_FALSE(p->IsAssembled());
             return std::string(p->GetLastError().GetStr());
         },
         "Error compiling fragment shader for program 'P'\nError compiling fragment shader: 'F'\n  "},
        {"no source code", "",
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_FALSE(p->Assemble(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "Error compiling fragment shader for program 'P'\nCannot compile fragment shader, no source code has "
         "been set."},
        {"unused uniform", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_TRUE(p->Assemble(t.Rc()));
             EXPECT_TRUE(p->BeginUse(t.Rc()));
             // "u" does not occur in the shader, so its location lookup fails.
             EXPECT_FALSE(p->SetUniformFloat("u", 1.0f));
             EXPECT_TRUE(p->EndUse(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "Could not get location for uniform 'u' in program 'P'"},
        {"uniform while not in use", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_TRUE(p->Assemble(t.Rc()));
             // Outside BeginUse/EndUse, a uniform call gets the same report as a null context.
             EXPECT_FALSE(p->SetUniformInt("unit", 1));
             return std::string(p->GetLastError().GetStr());
         },
         "RenderContext is NULL."},
        {"end use twice", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_TRUE(p->Assemble(t.Rc()));
             EXPECT_TRUE(p->BeginUse(t.Rc()));
             EXPECT_TRUE(p->EndUse(t.Rc()));
             EXPECT_FALSE(p->EndUse(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "Trying to call EndUse, but the program 'P' is not currently in use."},
        {"begin use twice", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_TRUE(p->Assemble(t.Rc()));
             EXPECT_TRUE(p->BeginUse(t.Rc()));
             // While the program is in use, BeginUse, Assemble and Disband are each refused.
             EXPECT_FALSE(p->BeginUse(t.Rc()));
             EXPECT_FALSE(p->Assemble(t.Rc()));
             // The text is saved before Disband replaces the last error.
             const std::string text = p->GetLastError().GetStr();
             EXPECT_FALSE(p->Disband(t.Rc()));
             // Ending use here lets the loop's DisbandAll succeed.
             EXPECT_TRUE(p->EndUse(t.Rc()));
             return text;
         },
         "Cannot assemble program 'P', program is currently in use"},
        {"use before assembly", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_FALSE(p->BeginUse(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "Program 'P' must be assembled before calling BeginUse"},
        {"two pending errors", kFragment,
         [](ShaderTest& t, VTShaderProgram* p) {
             EXPECT_TRUE(p->Assemble(t.Rc()));
             // The counter is static because a captureless lambda cannot capture it, and it is
             // reset for each run. The source yields INVALID_ENUM, then INVALID_VALUE, then
             // NO_ERROR. BeginUse therefore collects both errors, giving "OpenGL errors (2)".
             static int calls;
             calls = 0;
             VTSetGLErrorSource([]() -> GLenum {
                 ++calls;
                 return calls == 1 ? GL_INVALID_ENUM : calls == 2 ? GL_INVALID_VALUE : GL_NO_ERROR;
             });
             EXPECT_FALSE(p->BeginUse(t.Rc()));
             // The real error source is restored before IsInUse queries GL.
             VTSetGLErrorSource(nullptr);
             EXPECT_FALSE(p->IsInUse(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "OpenGL errors (2):\ninvalid enumerant\ninvalid value"},
        {"a percent sign in the name and the log", "void main() { %d %s %n }\n",
         [](ShaderTest& t, VTShaderProgram* p) {
             // Percent conversions in the source must reach the report as text; only the header is
             // compared.
             EXPECT_FALSE(p->Assemble(t.Rc()));
             return std::string(p->GetLastError().GetStr());
         },
         "Error compiling fragment shader for program 'P'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorntest::ConsoleCapture console;
        // Each case uses id 100. Removing it at the end of the case keeps the next case's id
        // unique in the list.
        VTShaderProgram* program = MakeProgram(nullptr, c.fragment, 100);
        const std::string message = c.run(*this, program);
        // A find result of 0 means the message starts with the expected text.
        EXPECT_EQ(0u, message.find(c.message)) << message;
        // Every report also goes to the trace.
        EXPECT_NE(std::string::npos, console.Text().find(c.message)) << console.Text();
        m_programs.DisbandAll(Rc());
        // True shows the program was still in the list.
        EXPECT_TRUE(m_programs.RemoveByID(100));
    }
}

TEST_F(ShaderTest, InfoLogTextIsNeverAFormat) {
    // A log (or name) holding conversions prints them as they stand.
    VTString out;
    // The name and the log are arguments, not the format. Their %s, %n and %d come out unchanged.
    VTReportShaderError(&out, "Error compiling %s shader: '%s'\n  %s", "fragment", "100%s", "0:1(15): error: %n %d");
    EXPECT_STREQ("Error compiling fragment shader: '100%s'\n  0:1(15): error: %n %d", out.GetStr());

    VTShaderProgram* program = MakeProgram(nullptr, "void main() { float x = 1 % 2.0; %s }\n");
    EXPECT_FALSE(program->Assemble(Rc()));
    const std::string message = program->GetLastError().GetStr();
    // The "\n  " separator shows the compiler log was appended after the header.
    EXPECT_NE(std::string::npos, message.find("\n  ")) << message;
}

TEST_F(ShaderTest, SourcesOfTheWrongKindAreRefused) {
    // This program lives on the stack, outside the list, so the test balances the references
    // itself.
    VTShaderProgram program(5, "K");
    VTShaderSource* fragment = new VTShaderSource(VTShaderSource::FRAGMENT, "F");
    VTShaderSource* vertex = new VTShaderSource(VTShaderSource::VERTEX, "V");
    VTRefCountClass::AddRef(fragment);
    VTRefCountClass::AddRef(vertex);
    // A source of the other kind is refused, and its count stays unchanged.
    EXPECT_FALSE(program.SetVertexShaderSource(fragment));
    EXPECT_STREQ("Trying to set vertex shader source form fragment shader source object",
                 program.GetLastError().GetStr());
    EXPECT_FALSE(program.SetFragmentShaderSource(vertex));
    EXPECT_STREQ("Trying to set fragment shader source form vertex shader source object",
                 program.GetLastError().GetStr());
    EXPECT_TRUE(program.SetFragmentShaderSource(fragment));
    // Setting the source takes one reference on top of the test's own AddRef, making 2. Setting
    // null drops it back to 1.
    EXPECT_EQ(2, VTRefCountClass::GetRefCount(fragment));
    EXPECT_TRUE(program.SetFragmentShaderSource(nullptr));
    EXPECT_EQ(1, VTRefCountClass::GetRefCount(fragment));
    VTRefCountClass::Release(fragment);
    VTRefCountClass::Release(vertex);
}

TEST_F(ShaderTest, ContextChecks) {
    VTShaderProgram* program = MakeProgram(nullptr, kFragment);
    VTString out;
    // A null context gives no table and puts a reason in out.
    EXPECT_EQ(nullptr, VTCheckGLSL(nullptr, &out));
    EXPECT_STREQ("RenderContext is NULL.", out.GetStr());

    // A second context, assembled in the first: refused everywhere.
    vorntest::OffscreenGL other(4, 4, false);
    ASSERT_TRUE(other.IsValid());
    // m_gl is made current again so the program is assembled in m_gl's context, not in other's.
    ASSERT_TRUE(m_gl.MakeCurrent());
    ASSERT_TRUE(program->Assemble(Rc()));
    EXPECT_EQ(nullptr, VTCheckGLSL(&other.Context(), &out));
    EXPECT_STREQ("RenderContext is not current.", out.GetStr());

    ASSERT_TRUE(other.MakeCurrent());
    // With other current, every operation on the program is refused. The program stays bound to
    // the context it was assembled in.
    EXPECT_FALSE(program->Assemble(&other.Context()));
    EXPECT_STREQ("Cannot assemble program 'P', program is already assembled using another RenderContext",
                 program->GetLastError().GetStr());
    EXPECT_FALSE(program->BeginUse(&other.Context()));
    EXPECT_STREQ("Called BeginUse on program 'P' with wrong RenderContext", program->GetLastError().GetStr());
    EXPECT_FALSE(program->Disband(&other.Context()));
    EXPECT_STREQ("Cannot disband program 'P', program was assembled using another RenderContext",
                 program->GetLastError().GetStr());
    EXPECT_FALSE(m_programs.DisbandAll(&other.Context()));
    ASSERT_TRUE(m_gl.MakeCurrent());
    // Back in its own context, the list disbands everything.
    EXPECT_TRUE(m_programs.DisbandAll(Rc()));
    EXPECT_FALSE(program->IsAssembled());

    // Info logs of objects that are none.
    EXPECT_STREQ("The referenced shader object handle (12345) is not a shader!",
                 VTGetShaderInfoLog(Rc(), 12345).GetStr());
    EXPECT_STREQ("The referenced shader program handle (12345) is not a program!",
                 VTGetProgramInfoLog(Rc(), 12345).GetStr());
}

TEST_F(ShaderTest, ContextWithoutOpenGL2FailsEveryOperation) {
    VTShaderProgram* program = MakeProgram(nullptr, kFragment);
    // Replace the context's table by one of an OpenGL 1.5 driver.
    static const char* const version = "1.5 Fake";
    // Every name except glGetString resolves as usual, so only the reported version changes.
    Rc()->GetExtensions()->Load([](const char* name) -> VTGLProc {
        if (!strcmp(name, "glGetString"))
            return reinterpret_cast<VTGLProc>(+[](GLenum n) -> const GLubyte* {
                return reinterpret_cast<const GLubyte*>(n == GL_VERSION ? version : "");
            });
        return VTGetGLProcAddress(name);
    });
    // A version of 1.5 is below the 2.0 that GLSL needs.
    ASSERT_FALSE(VTOGLExtensions::IsGL20(Rc()->GetExtensions()));
    EXPECT_FALSE(program->Assemble(Rc()));
    EXPECT_STREQ("GLSL not supported (requires OpenGL 2.0).", program->GetLastError().GetStr());
    EXPECT_FALSE(program->BeginUse(Rc()));
    // The info log query fails the same way and returns the reason as its text.
    EXPECT_STREQ("GLSL not supported (requires OpenGL 2.0).", VTGetShaderInfoLog(Rc(), 1).GetStr());
    // Load without a resolver rebuilds the real table, so assembly works again and TearDown can
    // disband.
    Rc()->GetExtensions()->Load();
    EXPECT_TRUE(program->Assemble(Rc()));
}

TEST_F(ShaderTest, ListFindsAndRemovesByID) {
    // A null program is not added.
    EXPECT_FALSE(m_programs.Add(nullptr));
    VTShaderProgram* a = MakeProgram(nullptr, kFragment, 10001);
    VTShaderProgram* b = MakeProgram(nullptr, kFragment, 10002);
    EXPECT_EQ(a, m_programs.GetByID(10001));
    EXPECT_EQ(b, m_programs.GetByID(10002));
    EXPECT_EQ(nullptr, m_programs.GetByID(3));
    EXPECT_TRUE(m_programs.RemoveByID(10001));
    EXPECT_FALSE(m_programs.RemoveByID(10001));
    // After the removal, b moves to index 0.
    EXPECT_EQ(b, m_programs.GetAt(0));
    EXPECT_EQ(1, b->GetType());
}

TEST_F(ShaderTest, DumpInfoLogsWritesOneBlock) {
    VTShaderProgram* program = MakeProgram(kVertex, kFragment);
    ASSERT_TRUE(program->Assemble(Rc()));
    vorntest::ConsoleCapture console;
    program->DumpInfoLogs(Rc());
    const std::string text = console.Text();
    // The header is underlined by 72 '=' characters. Below it come a section for each shader and
    // for the program, and the block closes with a "===" line.
    EXPECT_NE(std::string::npos, text.find("Info logs for shader program 'P'\n" + std::string(72, '=') + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Vertex shader")) << text;
    EXPECT_NE(std::string::npos, text.find("Fragment shader")) << text;
    EXPECT_NE(std::string::npos, text.find("Shader program")) << text;
    EXPECT_NE(std::string::npos, text.find("\n===\n")) << text;
}
