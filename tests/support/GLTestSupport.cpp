/*
 * Wraps a pbuffer render context for drawing tests: the constructor creates it and may make it
 * current, ReadPixels and Pixel read the colour buffer back, and DrawOrthographic points a draw
 * context at it with a flat projection.
 */
#include "GLTestSupport.h"

#include <GL/gl.h>

#include "VTODrawContext.h"

namespace vorntest {

OffscreenGL::OffscreenGL(int width, int height, bool makeCurrent) : m_width(width), m_height(height) {
    if (m_context.CreatePBuffer(width, height) && makeCurrent) m_context.MakeCurrent();
}

OffscreenGL::~OffscreenGL() { m_context.Destroy(); }

std::vector<unsigned char> OffscreenGL::ReadPixels() {
    std::vector<unsigned char> pixels;
    if (!m_context.MakeCurrent()) return pixels;
    pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3u);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Packing at 1 keeps rows unpadded. At width 5 a row is 15 bytes, which alignment 4 would pad
    // to 16 and overrun the buffer. The caller's setting is restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return pixels;
}

RGB OffscreenGL::Pixel(int x, int y) {
    RGB p{0, 0, 0};
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_context.MakeCurrent()) return p;
    unsigned char rgb[4] = {0, 0, 0, 0};
    // The four-byte buffer takes one RGBA pixel, and alpha is dropped.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgb);
    p.r = rgb[0];
    p.g = rgb[1];
    p.b = rgb[2];
    return p;
}

bool DrawOrthographic(VTDrawContext& dc, OffscreenGL& gl, float x0, float y0, float x1, float y1) {
    // A non-null return from SetRenderContext counts as failure, and the context must be current
    // before the viewport and projection are set.
    if (!gl.IsValid() || dc.SetRenderContext(&gl.Context()) != nullptr || !dc.MakeCurrent()) return false;
    if (!dc.SetViewport(0, 0, gl.Width(), gl.Height(), 1)) return false;
    if (!dc.SetProjection(-10.0f, 10.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC, VTFloatRect(x0, y0, x1, y1), 1))
        return false;
    dc.UpdateModelViewMatrix();
    dc.SetDepthTest(true);
    return true;
}

}  // namespace vorntest
