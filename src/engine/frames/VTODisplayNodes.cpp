// The OpenGL side of the display nodes' normals.
#include "VTODisplayNodes.h"

#include <GL/gl.h>

void VTNormals::GLNormal(int i, bool asBytes) const {
    // An index outside the set, or a set without a normal array, sends no normal to OpenGL.
    if (i < 0 || i >= m_iNumNormals || !m_pcNormals) return;
    const signed char* c = m_pcNormals + 3 * static_cast<size_t>(i);
    if (asBytes) {
        glNormal3bv(reinterpret_cast<const GLbyte*>(c));
    } else {
        // Byte components are scaled to unit range, so 127 becomes 1.0.
        const float k = 1.0f / 127.0f;
        glNormal3f(c[0] * k, c[1] * k, c[2] * k);
    }
}
