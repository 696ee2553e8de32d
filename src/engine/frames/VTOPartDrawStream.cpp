// Client-array batches of the part's drawing paths.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTOPartDrawCommon.h"
#include "VTORenderContext.h"

namespace vtpartdraw {

namespace {

// Bytes of one vertex: position, float normal (the largest normal form),
// colour and texture coordinate.
const size_t kVertexBytes = 3 * sizeof(float) + 3 * sizeof(float) + 4 + 2 * sizeof(float);

// One buffer per thread serves every stream that is not nested in another;
// drawing many small parts would otherwise allocate and free it per pass.
struct ThreadBuffer {
    void* data = nullptr;
    bool inUse = false;
    ~ThreadBuffer() { VTMemFree(data); }
};
thread_local ThreadBuffer t_buffer;

signed char NormalByte(float f) {
    const float v = std::round(f * 127.0f);
    return static_cast<signed char>(v > 127.0f ? 127.0f : v < -127.0f ? -127.0f : v);
}

VTubyte ColorByte(float f) {
    const float v = std::round(f * 255.0f);
    return static_cast<VTubyte>(v > 255.0f ? 255.0f : v < 0.0f ? 0.0f : v);
}

}  // namespace

VertexStream::VertexStream(VTDrawContext* dc, int attributes, bool byteNormals)
    : m_attributes(attributes), m_byteNormals(byteNormals) {
    const size_t bytes = size_t(kCapacity) * kVertexBytes;
    if (!t_buffer.inUse) {
        if (!t_buffer.data) t_buffer.data = VTMemAlloc(bytes);
        if (t_buffer.data) {
            t_buffer.inUse = true;
            m_buffer = t_buffer.data;
        }
    }
    if (!m_buffer) {
        m_buffer = VTMemAlloc(bytes);
        m_ownsBuffer = m_buffer != nullptr;
    }
    if (!m_buffer) {
        VTAllocError("VertexStream::VertexStream()", __FILE__, __LINE__);
        return;
    }
    char* p = static_cast<char*>(m_buffer);
    m_positions = reinterpret_cast<float*>(p);
    p += kCapacity * 3 * sizeof(float);
    m_floatNormalArray = reinterpret_cast<float*>(p);
    m_byteNormalArray = reinterpret_cast<signed char*>(p);
    p += kCapacity * 3 * sizeof(float);
    m_texCoords = reinterpret_cast<float*>(p);
    p += kCapacity * 2 * sizeof(float);
    m_colors = reinterpret_cast<VTubyte*>(p);

    // Client arrays are read from memory only while no buffer object is
    // bound to the array target (a renderer without buffer objects has no
    // binding to ask for).
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    VTOGLExtensions* ext = rc ? rc->GetExtensions() : nullptr;
    if (VTOGLExtensions::IsVBOSupported(ext)) {
        GLint bound = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        if (bound != 0) ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }

    // The values a vertex takes before any is set: OpenGL's current ones.
    if (m_attributes & NORMALS) {
        GLfloat n[3] = {0.0f, 0.0f, 1.0f};
        glGetFloatv(GL_CURRENT_NORMAL, n);
        for (int i = 0; i < 3; ++i) m_normal[i] = NormalByte(n[i]);
    }
    if (m_attributes & COLORS) {
        GLfloat c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glGetFloatv(GL_CURRENT_COLOR, c);
        for (int i = 0; i < 4; ++i) m_color[i] = ColorByte(c[i]);
    }
    if (m_attributes & TEX_COORDS) {
        GLfloat t[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
        m_texCoord[0] = t[0];
        m_texCoord[1] = t[1];
    }

    glVertexPointer(3, GL_FLOAT, 0, m_positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (m_attributes & NORMALS) {
        if (m_byteNormals)
            glNormalPointer(GL_BYTE, 0, m_byteNormalArray);
        else
            glNormalPointer(GL_FLOAT, 0, m_floatNormalArray);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (m_attributes & COLORS) {
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colors);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    if (m_attributes & TEX_COORDS) {
        glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

VertexStream::~VertexStream() {
    End();
    if (!m_buffer) return;
    glDisableClientState(GL_VERTEX_ARRAY);
    if (m_attributes & NORMALS) glDisableClientState(GL_NORMAL_ARRAY);
    if (m_attributes & COLORS) glDisableClientState(GL_COLOR_ARRAY);
    if (m_attributes & TEX_COORDS) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (m_ownsBuffer)
        VTMemFree(m_buffer);
    else
        t_buffer.inUse = false;
}

void VertexStream::Begin(GLenum mode) {
    if (mode == m_mode) return;
    End();
    if (mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS) m_mode = mode;
}

void VertexStream::End() {
    if (m_mode == GL_NONE) return;
    Flush();
    m_mode = GL_NONE;
    // Arrays leave OpenGL's current values undefined; what follows sees the
    // values the last vertex took, as after glEnd.
    SendCurrent();
}

void VertexStream::SendCurrent() const {
    if (m_attributes & NORMALS) {
        if (m_byteNormals)
            glNormal3bv(reinterpret_cast<const GLbyte*>(m_normal));
        else
            glNormal3f(m_normal[0] / 127.0f, m_normal[1] / 127.0f, m_normal[2] / 127.0f);
    }
    if (m_attributes & COLORS) glColor4ubv(m_color);
    if (m_attributes & TEX_COORDS) glTexCoord2f(m_texCoord[0], m_texCoord[1]);
}

void VertexStream::Immediate(const VTVector& v) const {
    SendCurrent();
    glVertex3fv(&v.x);
}

void VertexStream::Flush() {
    if (m_count > 0 && m_mode != GL_NONE) glDrawArrays(m_mode, 0, m_count);
    m_count = 0;
}

}  // namespace vtpartdraw
