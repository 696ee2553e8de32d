// The client-array batches of the part's drawing paths keep OpenGL's rules
// of immediate mode: current values between batches, the caller's array
// state, nesting and a fallback without memory. Pixels read back from the
// off-screen context, orthographic, lighting off unless said.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>

#include "GLTestSupport.h"
#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTOPartDrawCommon.h"
#include "VTORenderContext.h"

namespace {

using vorntest::RGB;
using vtpartdraw::VertexStream;

const int kStreamViewSize = 64;

class VertexStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
        ASSERT_TRUE(dc.MakeCurrent());
        glViewport(0, 0, kStreamViewSize, kStreamViewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 10, 0, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { dc.ReleaseRenderContext(); }
    RGB At(float x, float y) {
        glFinish();
        return gl.Pixel(int(x / 10.0f * kStreamViewSize), int(y / 10.0f * kStreamViewSize));
    }
    // A triangle over [x0, x0 + 4] x [1, 9].
    static void Triangle(VertexStream& s, float x0) {
        s.Vertex(VTVector(x0, 1, 0));
        s.Vertex(VTVector(x0 + 4, 1, 0));
        s.Vertex(VTVector(x0 + 2, 9, 0));
    }

    vorntest::OffscreenGL gl{kStreamViewSize, kStreamViewSize};
    VTDrawContext dc;
};

// A normal set between two batches (as the line lighting does before the
// two-node polygons) is the one the next vertices take; a value the stream
// never set stays exactly as it was.
TEST_F(VertexStreamTest, CurrentValuesFollowOpenGLBetweenBatches) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);  // white, from +z
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
    {
        VertexStream s(&dc, VertexStream::NORMALS | VertexStream::COLORS, true);
        s.Begin(GL_TRIANGLES);
        const signed char up[3] = {0, 0, 127};
        s.Normal(up);
        Triangle(s, 0.5f);
        s.End();
        glNormal3f(0.0f, 0.0f, -1.0f);  // facing away: ambient light only
        s.Begin(GL_TRIANGLES);
        Triangle(s, 5.5f);
        s.End();
    }
    glDisable(GL_LIGHTING);
    EXPECT_GT(At(2.5f, 3).r, 150);
    EXPECT_LT(At(7.5f, 3).r, 100) << "the second triangle took the first one's normal";
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 0.3f);
    GLfloat n[3];
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_FLOAT_EQ(n[2], -1.0f);
}

// The caller's bound buffer, enabled arrays and pointers come back, and an
// array the stream does not use is not read with its vertices.
TEST_F(VertexStreamTest, CallersArrayStateIsNeitherReadNorLost) {
    VTOGLExtensions* ext = dc.GetRenderContext()->GetExtensions();
    GLuint buffer = 0;
    if (VTOGLExtensions::IsVBOSupported(ext)) {
        ext->glGenBuffersARB(1, &buffer);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, 64, nullptr, GL_STATIC_DRAW_ARB);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    const GLubyte green[3 * 4] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, green);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (buffer) ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glColor3ub(255, 0, 0);
    {
        VertexStream s(&dc, 0, false);  // as the plain edges: no colours
        s.Begin(GL_TRIANGLES);
        Triangle(s, 1);
        s.End();
    }
    EXPECT_EQ(At(3, 3), (RGB{255, 0, 0}));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<const void*>(green));
    if (buffer) {
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(GLuint(bound), buffer);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        ext->glDeleteBuffersARB(1, &buffer);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Every mode draws, points included (GL_POINTS is 0, the value OpenGL also
// gives GL_NONE), with and without arrays, and a point batch followed by
// another mode is drawn before it.
TEST_F(VertexStreamTest, PointBatchesDrawLikeTheOthers) {
    glPointSize(3.0f);
    for (bool arrays : {true, false}) {
        SCOPED_TRACE(arrays);
        glClear(GL_COLOR_BUFFER_BIT);
        {
            // Without arrays: the thread's buffer is taken by an outer
            // stream and no memory is left for another.
            std::unique_ptr<VertexStream> outer(arrays ? nullptr : new VertexStream(&dc, 0, false));
            if (!arrays) VTTestSetAllocFailures(100);
            VertexStream s(&dc, VertexStream::COLORS, false);
            VTTestSetAllocFailures(0);
            s.Begin(GL_POINTS);
            s.Color(VTColorUbyte(255, 0, 0), 255);
            s.Vertex(VTVector(2, 2, 0));
            s.Begin(GL_POINTS);  // the same batch goes on
            s.Vertex(VTVector(4, 2, 0));
            s.Begin(GL_TRIANGLES);
            s.Color(VTColorUbyte(0, 255, 0), 255);
            Triangle(s, 5.5f);
            s.End();
            s.Begin(GL_POINTS);
            s.Color(VTColorUbyte(0, 0, 255), 255);
            s.Vertex(VTVector(2, 8, 0));
            s.End();
        }
        EXPECT_EQ(At(2, 2), (RGB{255, 0, 0}));
        EXPECT_EQ(At(4, 2), (RGB{255, 0, 0}));
        EXPECT_EQ(At(7.5f, 3), (RGB{0, 255, 0}));
        EXPECT_EQ(At(2, 8), (RGB{0, 0, 255}));
    }
    glPointSize(1.0f);
}

// A stream made while another is open keeps the outer one's gathered
// vertices; one that gets no memory for its arrays still draws.
TEST_F(VertexStreamTest, NestedAndMemorylessStreamsDrawEverything) {
    glColor3ub(255, 255, 255);
    {
        VertexStream outer(&dc, VertexStream::COLORS, false);
        outer.Begin(GL_TRIANGLES);
        outer.Color(VTColorUbyte(255, 0, 0), 255);
        Triangle(outer, 0.5f);  // still gathered
        VTTestSetAllocFailures(100);
        {
            // The thread's buffer is taken by the outer stream, so this one
            // asks for memory and gets none.
            VertexStream inner(&dc, VertexStream::COLORS, false);
            inner.Begin(GL_TRIANGLES);
            inner.Color(VTColorUbyte(0, 0, 255), 255);
            Triangle(inner, 5.5f);
            inner.End();
        }
        VTTestSetAllocFailures(0);
        outer.End();
    }
    EXPECT_EQ(At(2.5f, 3), (RGB{255, 0, 0}));
    EXPECT_EQ(At(7.5f, 3), (RGB{0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

}  // namespace
