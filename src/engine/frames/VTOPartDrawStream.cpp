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
    if (f != f) return 0;
    const float v = std::round(f * 127.0f);
    return static_cast<signed char>(v > 127.0f ? 127.0f : v < -127.0f ? -127.0f : v);
}

VTubyte ColorByte(float f) {
    if (f != f) return 0;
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
        // Drawn vertex by vertex instead.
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

    // The caller's arrays and bound buffer come back with the destructor.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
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
    // Arrays the caller left on would be read with these vertices.
    for (GLenum array : {GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY, GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
        glDisableClientState(array);
    auto use = [](GLenum array, bool on) { on ? glEnableClientState(array) : glDisableClientState(array); };
    glVertexPointer(3, GL_FLOAT, 0, m_positions);
    use(GL_VERTEX_ARRAY, true);
    if (m_attributes & NORMALS) {
        if (m_byteNormals)
            glNormalPointer(GL_BYTE, 0, m_byteNormalArray);
        else
            glNormalPointer(GL_FLOAT, 0, m_floatNormalArray);
    }
    use(GL_NORMAL_ARRAY, (m_attributes & NORMALS) != 0);
    if (m_attributes & COLORS) glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colors);
    use(GL_COLOR_ARRAY, (m_attributes & COLORS) != 0);
    if (m_attributes & TEX_COORDS) glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords);
    use(GL_TEXTURE_COORD_ARRAY, (m_attributes & TEX_COORDS) != 0);
}

VertexStream::~VertexStream() {
    End();
    if (!m_buffer) return;
    glPopClientAttrib();
    if (m_ownsBuffer)
        VTMemFree(m_buffer);
    else
        t_buffer.inUse = false;
}

void VertexStream::Begin(GLenum mode) {
    if (m_open && mode == m_mode) return;
    End();
    if (mode != GL_POINTS && mode != GL_LINES && mode != GL_TRIANGLES && mode != GL_QUADS) return;
    LoadCurrent();
    m_mode = mode;
    m_open = true;
    if (!m_positions) glBegin(mode);
}

void VertexStream::End() {
    if (!m_open) return;
    if (m_positions)
        Flush();
    else
        glEnd();
    m_open = false;
    // Arrays leave OpenGL's current values undefined; what follows sees the
    // values the last vertex took, as after glEnd.
    SendSet();
    m_set = 0;
}

void VertexStream::LoadCurrent() {
    const int load = m_attributes & ~m_set;
    if (load & NORMALS) {
        GLfloat n[3] = {0.0f, 0.0f, 1.0f};
        glGetFloatv(GL_CURRENT_NORMAL, n);
        for (int i = 0; i < 3; ++i) m_normal[i] = NormalByte(n[i]);
    }
    if (load & COLORS) {
        GLfloat c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glGetFloatv(GL_CURRENT_COLOR, c);
        for (int i = 0; i < 4; ++i) m_color[i] = ColorByte(c[i]);
    }
    if (load & TEX_COORDS) {
        GLfloat t[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, t);
        m_texCoord[0] = t[0];
        m_texCoord[1] = t[1];
    }
}

void VertexStream::SendSet() const {
    const int send = m_attributes & m_set;
    if (send & NORMALS) {
        if (m_byteNormals)
            glNormal3bv(reinterpret_cast<const GLbyte*>(m_normal));
        else
            glNormal3f(m_normal[0] / 127.0f, m_normal[1] / 127.0f, m_normal[2] / 127.0f);
    }
    if (send & COLORS) glColor4ubv(m_color);
    if (send & TEX_COORDS) glTexCoord2f(m_texCoord[0], m_texCoord[1]);
}

void VertexStream::Immediate(const VTVector& v) const {
    SendSet();
    glVertex3fv(&v.x);
}

void VertexStream::Flush() {
    if (m_count > 0 && m_open) glDrawArrays(m_mode, 0, m_count);
    m_count = 0;
}

}  // namespace vtpartdraw
